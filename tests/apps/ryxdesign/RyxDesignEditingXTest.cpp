// The designer program on a real X server, worked through the mouse and the keyboard as a person
// works it: a label dragged from its band onto the next one is saved in that band, inside it,
// and a label let go where no band takes it stays inside its own; two saved reports whose forms
// share a name open side by side, each tab with its file, each saved to its own file; Escape
// closes the Band Manager, the FAST Label Utility and the Data Control Center. Screenshots are
// written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QRegularExpression>

namespace {

using namespace designer_xtest;

// On the example report's page (from the report's top-left corner, rulers included): the Page
// Header's "Customer" heading, a spot in the City Header band near its bottom, and a spot of
// the grey beside the form on the designer's surface.
constexpr QPoint CustomerHeading(60, 120);
constexpr QPoint CityHeaderBottom(160, 172);
constexpr QPoint BesideTheForm(500, 150);
// The "City:" label of the City Header band.
constexpr QPoint CityCaptionLabel = CityCaption;
// The FAST Label Utility's variable-selection box (from its window's top-left corner).
constexpr QPoint VariableSelectionBox(120, 14);

class RyxDesignEditingXTest : public TDesignerXFixture {
protected:
  // Drags with the left button from From to To (both from the report's top-left corner).
  bool DragOnReport(QPoint From, QPoint To) {
    const QPoint report = FormOrigin() + QPoint(8, 8);
    return X.Drag(Window, report.x() + From.x(), report.y() + From.y(), report.x() + To.x(),
                  report.y() + To.y());
  }
  // The band whose block holds the label's block in Text, and the label's block.
  static QString BandOf(const QString& Text, const QString& Label) {
    const QRegularExpression band(QStringLiteral("\\n      object (\\w+): TJex\\w*Band\\n"));
    QString found;
    const qsizetype at = Text.indexOf(QStringLiteral("object %1: ").arg(Label));
    for (QRegularExpressionMatchIterator it = band.globalMatch(Text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.capturedStart() < at) found = m.captured(1);
    }
    return found;
  }
};

TEST_F(RyxDesignEditingXTest, ALabelDraggedOntoTheNextBandIsSavedInsideThatBand) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-drag-before"));

  // The Page Header's "Customer" heading, let go near the City Header's bottom so that it
  // would reach past the band: it goes into that band, and inside it. Half way its outline
  // shows over the band it is dragged onto.
  const QPoint report = FormOrigin() + QPoint(8, 8);
  ASSERT_TRUE(X.MoveTo(Window, report.x() + CustomerHeading.x(), report.y() + CustomerHeading.y()));
  ASSERT_TRUE(X.Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
  for (int step = 1; step <= 4; ++step)
    ASSERT_TRUE(X.MoveTo(Window,
                         report.x() + CustomerHeading.x() +
                             (CityHeaderBottom.x() - CustomerHeading.x()) * step / 4,
                         report.y() + CustomerHeading.y() +
                             (CityHeaderBottom.y() - CustomerHeading.y()) * step / 4));
  xtest::TXServerSession::WaitUntil([] { return false; }, 300); // the surface repaints
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-drag-over-band"));
  ASSERT_TRUE(X.Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
  X.WaitUntil([&] { return X.WindowName(Window).endsWith(u'*'); }, 5000);

  // "City:" let go on the grey beside the form, where no band is: it stays on its band.
  ASSERT_TRUE(DragOnReport(CityCaptionLabel, BesideTheForm));
  xtest::TXServerSession::WaitUntil([] { return false; }, 300);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-drag-after"));

  const QString text = SaveForm();
  ASSERT_FALSE(text.isEmpty());
  const int bandHeight = Property(Block(text, QStringLiteral("CityHeaderBand")), "Height");
  ASSERT_GT(bandHeight, 0) << text.toStdString();
  const struct {
    const char* Label;
    const char* Band;
  } expected[] = {{"Heading0", "CityHeaderBand"}, {"CityCaption", "CityHeaderBand"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Label);
    EXPECT_EQ(BandOf(text, e.Label), e.Band) << text.toStdString();
    const QString label = Block(text, e.Label);
    const int top = Property(label, "Top");
    const int height = Property(label, "Height");
    const int left = Property(label, "Left");
    EXPECT_GE(top, 0) << label.toStdString();
    EXPECT_GE(left, 0) << label.toStdString();
    EXPECT_LE(top + height, bandHeight) << label.toStdString();
  }
  // Let go near the band's bottom, the heading sits on it.
  EXPECT_EQ(Property(Block(text, QStringLiteral("Heading0")), "Top"), bandHeight - 16);

  // The saved form runs: the heading prints in each city's header.
  const QString pdf = Elsewhere.filePath(QStringLiteral("dragged.pdf"));
  const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("run"), Form, QStringLiteral("--to"), pdf});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString printed = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out;
  EXPECT_GT(printed.count(QStringLiteral("Customer")), 1) << printed.toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignEditingXTest, TwoSavedFormsOfOneNameOpenSideBySideEachWithItsFile) {
  // Two reports saved from new forms: both forms are called Form1.
  const QString first = Examples.filePath(QStringLiteral("first.form"));
  const QString second = Examples.filePath(QStringLiteral("second.form"));
  for (const auto& [file, example] : {std::pair{first, QStringLiteral("grouped-list.form")},
                                      std::pair{second, QStringLiteral("master-detail.form")}}) {
    QString text = ReadText(Examples.filePath(example));
    text.replace(QRegularExpression(QStringLiteral("^object \\w+: TForm")),
                 QStringLiteral("object Form1: TForm"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }
  Form = first;
  QProcess* designer = OpenDesigner(QStringLiteral("^Ryx Designer - Form1$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";

  const xtest::TWindow dialog =
      KeysToDesignerFor(QStringLiteral("ctrl+o"), QStringLiteral("^Open$"));
  ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
  ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
  ASSERT_TRUE(X.Type(second));
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Open$")))
      << X.Reason().toStdString();
  // No message: the second form is open beside the first, in a tab of its own.
  xtest::TXServerSession::WaitUntil([] { return false; }, 500);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-side-by-side"));
  EXPECT_TRUE(X.FindWindows(QStringLiteral("^Ryx Designer$")).isEmpty())
      << "a message instead of the form: " << X.Output(designer).toStdString();
  EXPECT_FALSE(X.Output(designer).contains(QStringLiteral("already open")))
      << X.Output(designer).toStdString();

  // Each saves to its own file: the second (current) one first, then the first one's tab.
  Form = second;
  const QString savedSecond = SaveForm();
  EXPECT_TRUE(savedSecond.startsWith(QStringLiteral("object Form1: TForm\n")));
  EXPECT_TRUE(savedSecond.contains(QStringLiteral("Caption = 'MasterDetailForm'")));
  ASSERT_TRUE(X.Click(Window, FirstTab.x(), FirstTab.y()));
  xtest::TXServerSession::WaitUntil([] { return false; }, 300);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-side-by-side-first"));
  Form = first;
  const QString savedFirst = SaveForm();
  EXPECT_TRUE(savedFirst.startsWith(QStringLiteral("object Form1: TForm\n")));
  EXPECT_TRUE(savedFirst.contains(QStringLiteral("Caption = 'GroupedListForm'")));
  EXPECT_EQ(ReadText(second), savedSecond);

  // A new form takes the next free name.
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("alt+f")));
  ASSERT_TRUE(X.Key(QStringLiteral("f")));
  EXPECT_NE(X.WaitForWindow(QStringLiteral("^Ryx Designer - Form2$"), 5000).Id, 0u)
      << X.WindowNames().toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignEditingXTest, EscapeClosesTheToolWindows) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  const struct {
    QPoint Button;
    const char* Title;
    QPoint Inside; // a spot of the window to click first, so that it has the keyboard
  } tools[] = {{BandButton, "^Band Manager for ReportPage$", QPoint(200, 150)},
               {FastButton, "^FAST Label Utility$", QPoint(100, 120)},
               {DataButton, "^Data Control Center$", QPoint(200, 150)}};
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.Title);
    // Twice each: closed with Escape, the window comes back at the next press of its button.
    for (int round = 1; round <= 2; ++round) {
      ASSERT_TRUE(ClickOnForm(tool.Button));
      const xtest::TWindow window = X.WaitForWindow(QString::fromLatin1(tool.Title));
      ASSERT_NE(window.Id, 0u) << X.Reason().toStdString();
      ASSERT_TRUE(Drawn(window));
      ASSERT_TRUE(X.Click(window, tool.Inside.x(), tool.Inside.y()));
      ASSERT_TRUE(X.WaitForFocus(window)) << X.Reason().toStdString();
      X.SaveScreenshot(QStringLiteral("ryxdesign-x-escape-%1-%2")
                           .arg(QString::fromLatin1(tool.Title).mid(1, 4))
                           .arg(round));
      EXPECT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QString::fromLatin1(tool.Title)))
          << X.Reason().toStdString();
    }
  }
  // With the list of its variable-selection box open, Escape closes that list first; the next
  // Escape closes the window.
  const xtest::TWindow fast = ClickOnFormFor(FastButton, QStringLiteral("^FAST Label Utility$"));
  ASSERT_NE(fast.Id, 0u) << X.Reason().toStdString();
  ASSERT_TRUE(Drawn(fast));
  ASSERT_TRUE(X.Click(fast, VariableSelectionBox.x(), VariableSelectionBox.y()));
  xtest::TXServerSession::WaitUntil([] { return false; }, 500); // the list opens
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-escape-fast-list"));
  ASSERT_TRUE(X.Key(QStringLiteral("Escape")));
  xtest::TXServerSession::WaitUntil([] { return false; }, 500);
  EXPECT_EQ(X.FindWindows(QStringLiteral("^FAST Label Utility$")).size(), 1)
      << "the first Escape closed the window, not the list";
  EXPECT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^FAST Label Utility$")))
      << X.Reason().toStdString();
  EXPECT_NE(X.WindowName(Window), QString()) << "the designer went";
  // The tools gave the example's data-source guide its automatic variables: saved first.
  EXPECT_FALSE(SaveForm().isEmpty());
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

} // namespace
