// The designer program on a real X server, worked only through the server's mouse and keyboard,
// from an empty form: a report and a data source dropped from the palette, the report's Data
// Control Center closed and opened again, fields dropped with FAST in the order clicked, the
// report run to the screen, its Overview and Diagnostic reports paged and closed, the form saved.
// After every window the designer opened, it still answers a click. Screenshots are written next
// to the test program.
#include "tests/support/XServerSession.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using xtest::TWindow;
using xtest::TXServerSession;

// Places on the screen (pixels; the designer's window sits at the top-left corner).
constexpr QPoint RyxReporterTab(511, 32);
constexpr QPoint DataAccessTab(413, 32);
constexpr QPoint ReportTool(670, 65);     // the last but two of the RyxReporter page
constexpr QPoint DataSourceTool(308, 65); // the first of the Data Access page
constexpr QPoint ReportDrop(310, 170);
constexpr QPoint DataSourceDrop(350, 405);
constexpr QPoint EmptyFormSpot(600, 410);
// The dropped report's tool buttons.
constexpr QPoint GlassesButton(364, 188);
constexpr QPoint DataButton(434, 188);
constexpr QPoint FastButton(468, 188);
constexpr QPoint RunButton(504, 188);
constexpr QPoint OverviewButton(627, 180);
constexpr QPoint DiagnosticButton(627, 196);
// A spot in the Detail band.
constexpr QPoint DetailBandSpot(450, 327);
// The object inspector's line naming the selected component.
const QRect InspectorSelection(0, 40, 278, 22);
// The form with the dropped report.
const QRect FormArea(298, 151, 400, 283);

// In the Data Control Center: its Close button.
constexpr QPoint CenterClose(515, 483);
// In the FAST Label Utility: its first two variables (jvarDateTime, jvarPage).
constexpr QPoint FastFirstRow(25, 43);
constexpr QPoint FastSecondRow(25, 55);
// In a viewer window: its Close and Next Page buttons, and its page number.
constexpr QPoint ViewerClose(118, 40);
constexpr QPoint ViewerNextPage(446, 40);
const QRect ViewerPageNumber(319, 26, 112, 26);

class RyxDesignInput : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    if (!X.Start()) GTEST_SKIP() << X.Reason().toStdString();
    Designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {}, Folder.path());
    Window = X.WaitForWindow(QStringLiteral("^Ryx Designer - Form1$"));
    ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << Out();
    // Clicks go to the palette only once it is painted.
    ASSERT_TRUE(X.WaitForSettled(Window)) << X.Reason().toStdString();
    FormSelected = Area(InspectorSelection);
  }

  std::string Out() { return X.Output(Designer).toStdString(); }
  QImage Area(const QRect& Rect) { return X.Screenshot().copy(Rect); }
  bool ClickAt(QPoint At, int Count = 1) { return X.Click(Screen, At.x(), At.y(), 1, Count); }
  bool ClickIn(const TWindow& W, QPoint At) { return X.Click(W, At.x(), At.y()); }
  void Shot(const QString& Name) { X.SaveScreenshot(QStringLiteral("ryxdesign-") + Name); }

  // The designer still answers the mouse: the report's glasses select its page in the inspector,
  // and a click on the empty form selects the form again.
  // Each click is sent again only while the inspector does not show what it must.
  void ExpectDesignerAnswers(const QString& After) {
    const auto formSelected = [&] { return Area(InspectorSelection) == FormSelected; };
    ASSERT_TRUE(X.SendUntil([&] { return ClickAt(EmptyFormSpot); }, formSelected))
        << "the form is not selected after " << After.toStdString();
    EXPECT_TRUE(
        X.SendUntil([&] { return ClickAt(GlassesButton); }, [&] { return !formSelected(); }))
        << "the glasses did nothing after " << After.toStdString();
    Shot(QStringLiteral("after-") + After);
    EXPECT_TRUE(X.SendUntil([&] { return ClickAt(EmptyFormSpot); }, formSelected))
        << "a click on the form did nothing after " << After.toStdString();
  }

  // Clicks At on the screen until the window named like Title shows; the window, drawn.
  TWindow ClickForWindow(QPoint At, const QString& Title, int WaitMs = TXServerSession::InputWait) {
    return X.ClickForWindow(Screen, At.x(), At.y(), Title, 1, WaitMs);
  }

  // A viewer window the designer opened: paged forward when it has another page, then closed by
  // its Close button.
  void PageAndCloseViewer(const QString& Title, const QString& Name, bool HasMorePages) {
    const TWindow viewer = X.WaitForDrawnWindow(Title);
    ASSERT_NE(viewer.Id, 0u) << X.Reason().toStdString() << Out();
    if (HasMorePages) {
      const QImage first = X.Screenshot(viewer).copy(ViewerPageNumber);
      EXPECT_TRUE(X.SendUntil([&] { return ClickIn(viewer, ViewerNextPage); },
                              [&] { return X.Screenshot(viewer).copy(ViewerPageNumber) != first; }))
          << Name.toStdString() << ": Next Page did nothing";
    }
    Shot(Name);
    ASSERT_TRUE(X.ClickForNoWindow(viewer, ViewerClose.x(), ViewerClose.y(), Title))
        << X.Reason().toStdString();
  }

  QTemporaryDir Folder;
  TXServerSession X{QStringLiteral(RYX_TEST_OUTPUT_DIR)};
  QProcess* Designer = nullptr;
  TWindow Window;
  // The whole screen, for places given in screen pixels.
  const TWindow Screen{0, QRect(0, 0, 1280, 1024)};
  QImage FormSelected;
};

TEST_F(RyxDesignInput, AReportIsBuiltRunAndSavedByMouseAndKeys) {
  // A report dropped on the form gets its page and bands (made by posted messages).
  const QImage emptyForm = Area(FormArea);
  ASSERT_TRUE(ClickAt(RyxReporterTab) && ClickAt(ReportTool) && ClickAt(ReportDrop));
  ASSERT_TRUE(X.WaitUntil([&] { return Area(FormArea) != emptyForm; })) << Out();
  // The data access page offers a data source (a data set needs a palette entry it lacks yet).
  ASSERT_TRUE(ClickAt(DataAccessTab) && ClickAt(DataSourceTool) && ClickAt(DataSourceDrop));
  ASSERT_TRUE(ClickAt(RyxReporterTab));
  ExpectDesignerAnswers(QStringLiteral("drops"));

  // The Data Control Center opens from the Data button, closes by its Close button and opens
  // again.
  const QString center = QStringLiteral("^Data Control Center$");
  for (int round = 1; round <= 2; ++round) {
    const TWindow window = ClickForWindow(DataButton, center);
    ASSERT_NE(window.Id, 0u) << "round " << round << ": " << X.Reason().toStdString() << Out();
    Shot(QStringLiteral("data-control-center-%1").arg(round));
    ASSERT_TRUE(X.ClickForNoWindow(window, CenterClose.x(), CenterClose.y(), center))
        << X.Reason().toStdString();
  }
  ExpectDesignerAnswers(QStringLiteral("data-control-center"));

  // FAST: two variables clicked (the second with Ctrl) and dragged onto the Detail band.
  TWindow fast = ClickForWindow(FastButton, QStringLiteral("^FAST Label Utility$"));
  ASSERT_NE(fast.Id, 0u) << X.Reason().toStdString() << Out();
  ASSERT_TRUE(ClickIn(fast, FastSecondRow));
  ASSERT_TRUE(X.Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
  ASSERT_TRUE(ClickIn(fast, FastFirstRow));
  ASSERT_TRUE(X.Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
  Shot(QStringLiteral("fast"));
  const QImage beforeDrop = Area(FormArea);
  ASSERT_TRUE(X.Drag(Screen, fast.Geometry.x() + FastFirstRow.x(),
                     fast.Geometry.y() + FastFirstRow.y(), DetailBandSpot.x(), DetailBandSpot.y()));
  EXPECT_TRUE(X.WaitUntil([&] { return Area(FormArea) != beforeDrop; })) << "nothing was dropped";
  // Put aside, as a person would drag it, so it does not cover the report's buttons.
  ASSERT_TRUE(X.Xdotool({QStringLiteral("windowmove"), QString::number(fast.Id),
                         QStringLiteral("700"), QStringLiteral("720")}));
  ExpectDesignerAnswers(QStringLiteral("fast"));

  // Run to the screen: without a data set the designer first says what the page lacks.
  const TWindow question =
      ClickForWindow(RunButton, QStringLiteral("^Ryx Designer$"), TXServerSession::SlowInputWait);
  ASSERT_NE(question.Id, 0u) << X.Reason().toStdString() << Out();
  Shot(QStringLiteral("run-question"));
  ASSERT_TRUE(X.ClickForNoWindow(question, question.Geometry.width() - 60,
                                 question.Geometry.height() - 22, QStringLiteral("^Ryx Designer$")))
      << X.Reason().toStdString(); // OK
  PageAndCloseViewer(QStringLiteral("^Ryx Viewer$"), QStringLiteral("run-preview"), false);
  ExpectDesignerAnswers(QStringLiteral("run"));

  ASSERT_NE(ClickForWindow(OverviewButton, QStringLiteral("^RYX Overview Report$"),
                           TXServerSession::SlowInputWait)
                .Id,
            0u)
      << X.Reason().toStdString() << Out();
  PageAndCloseViewer(QStringLiteral("^RYX Overview Report$"), QStringLiteral("overview"), true);
  ExpectDesignerAnswers(QStringLiteral("overview"));
  ASSERT_NE(ClickForWindow(DiagnosticButton, QStringLiteral("^Ryx Viewer$"),
                           TXServerSession::SlowInputWait)
                .Id,
            0u)
      << X.Reason().toStdString() << Out();
  PageAndCloseViewer(QStringLiteral("^Ryx Viewer$"), QStringLiteral("diagnostic"), false);
  ExpectDesignerAnswers(QStringLiteral("diagnostic"));

  // Saved under a name typed into the file dialog.
  ASSERT_TRUE(X.MoveTo(Screen, EmptyFormSpot.x(), EmptyFormSpot.y()));
  const TWindow saveAs =
      X.KeyForWindow(QStringLiteral("ctrl+s"), QStringLiteral("^Save Form1 As$"));
  ASSERT_NE(saveAs.Id, 0u) << X.Reason().toStdString();
  // Keys typed before the dialog has the focus go to the designer, and the name arrives cut.
  ASSERT_TRUE(X.WaitForFocus(saveAs)) << X.Reason().toStdString();
  const QString path = Folder.filePath(QStringLiteral("report.form"));
  ASSERT_TRUE(X.Key(QStringLiteral("ctrl+a")) && X.Type(path));
  Shot(QStringLiteral("save-as"));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Save Form1 As$")))
      << X.Reason().toStdString();
  // Saved: the title loses its mark of changes.
  if (X.WaitForWindow(QStringLiteral("^Ryx Designer - Form1$")).Id == 0) {
    Shot(QStringLiteral("save-failed"));
    FAIL() << X.Reason().toStdString() << "\nwindows:\n" << X.WindowNames().toStdString() << Out();
  }
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  for (const char* part : {"object JexReport1: TJexReport", "object ReportPage: TJexGrouppage",
                           "Detail = DetailBand", ": TDataSource"})
    EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
  // The labels FAST made, in the order their variables were clicked.
  const qsizetype page = text.indexOf(QLatin1String("Variable = jvarPage"));
  const qsizetype date = text.indexOf(QLatin1String("Variable = jvarDateTime"));
  EXPECT_TRUE(page >= 0 && date > page) << text.toStdString();
}

} // namespace
