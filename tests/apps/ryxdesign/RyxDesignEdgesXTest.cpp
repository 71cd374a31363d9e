// The designer program on a real X server at the edges a person building a report meets, worked
// through the mouse and the keyboard: a band's grab handle sizes the band; a FAST drop near the
// right edge stays inside the printable width, as a label put there from the palette does; a
// backwards range on the screen says so and opens no preview; the designer's Run prints the page
// footer "ryx run" prints, run after run; Ctrl+S in the FAST Label Utility saves the form whose
// tab is shown. Every click and key is checked by what it must change, and sent again only when
// that did not happen. Screenshots are written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

#include <QRegularExpression>

namespace {

using namespace designer_xtest;

// On the example report (from the report's top-left corner, rulers included): an empty spot of
// the Page Header band between its first two headings, and one below its headings.
constexpr QPoint PageHeaderBetweenHeadings(245, 121);
constexpr QPoint PageHeaderBelowHeadings(150, 132);
// The Page Header band's height in the example form, and how far its handle is dragged (pixels).
constexpr int PageHeaderHeight = 58;
constexpr int HandleDrag = 20;
// The visible half of the Page Header band's bottom-left grab handle: its centre lies on the
// band's left edge, where the page's inside begins.
constexpr QPoint PageHeaderBottomLeftHandle(40, 136);
// How far around a handle's centre its picture is looked at (pixels).
constexpr int HandleReach = 4;
// A right margin that leaves the example's A4 page 3.27 inches (314 pixels at 96 pixels per
// inch) of printable width, all of it shown on the report; a drop point near its right edge
// (from the report's top-left corner).
const QString WideRightMargin = QStringLiteral("PageSetup.RightMargin = 4.500000000000000000");
constexpr int NarrowPrintableWidth = 314;
constexpr QPoint NearTheRightEdge(330, 132);
// The FAST Label Utility's title and its first variable row (from its window's top-left corner).
const QString FastTitle = QStringLiteral("^FAST Label Utility$");
constexpr QPoint FirstVariableRow(30, 42);
// A spot of its variable list's third column, which the example's variables leave empty.
constexpr QPoint EmptyListSpot(420, 150);
// The example report's width on its form, and the strip of it, from a little above a drop point
// down, where a dropped label shows (pixels).
constexpr int ReportWidth = 400;
constexpr int DropStripAbove = 4;
constexpr int DropStripHeight = 28;
// The preview's title (the example report's description) and the message of a page range.
const QString PreviewTitle = QStringLiteral("^Orders by city$");
const QString RangeTitle = QStringLiteral("^Page Range$");

// The page footers of an RTF document, in order: "Page 1 of 6" or "Page 1".
QStringList Footers(const QString& Rtf) {
  QStringList out;
  const QRegularExpression footer(QStringLiteral("Page \\d+(?: of \\d+)?"));
  for (auto it = footer.globalMatch(Rtf); it.hasNext();)
    out << it.next().captured(0);
  return out;
}

class RyxDesignEdgesXTest : public TDesignerXFixture {
protected:
  // The report's top-left corner in the designer window.
  QPoint Report() { return FormOrigin() + QPoint(8, 8); }

  // Opens the FAST Label Utility with the report's "Fast" button, selects its first variable
  // and drags it onto the report at P, until a label shows there. Answers the utility's window,
  // Id 0 when that did not happen.
  xtest::TWindow DropFirstVariable(QPoint P) {
    const xtest::TWindow fast = ClickOnFormFor(FastButton, FastTitle);
    if (!fast.Id) return fast;
    const QImage before = X.Screenshot(fast);
    if (!X.SendUntil([&] { return X.Click(fast, FirstVariableRow.x(), FirstVariableRow.y()); },
                     [&] { return X.Screenshot(fast) != before; }))
      return {};
    const QPoint drop = Report() + P - fast.Geometry.topLeft() + Window.Geometry.topLeft();
    // The report's strip at the drop point's height, where the new label shows.
    const auto strip = [&] {
      return X.Screenshot(Window).copy(
          QRect(Report().x(), Report().y() + P.y() - DropStripAbove, ReportWidth, DropStripHeight));
    };
    const QImage empty = strip();
    if (!X.SendUntil(
            [&] {
              return X.Drag(fast, FirstVariableRow.x(), FirstVariableRow.y(), drop.x(), drop.y());
            },
            [&] { return strip() != empty; }))
      return {};
    return fast;
  }

  // Starts the designer on the form and waits until its window and the form on it are drawn;
  // null when they did not come.
  QProcess* Start() {
    QProcess* designer = OpenDesigner();
    EXPECT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
    const bool drawn = Window.Id && X.WaitForSettled(Window) && FormOrigin().x() >= 0;
    EXPECT_TRUE(drawn) << "the form on the surface: " << X.Reason().toStdString();
    return drawn ? designer : nullptr;
  }

  // Ends the designer with Ctrl+Q: it exits cleanly.
  void Quit(QProcess* Designer) {
    ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
    EXPECT_EQ(X.WaitForExit(Designer, 10000), 0) << X.Output(Designer).toStdString();
  }
};

TEST_F(RyxDesignEdgesXTest, ABandsGrabHandleSizesTheBand) {
  QProcess* designer = Start();
  ASSERT_NE(designer, nullptr);
  const QPoint r = Report();
  // The designer's picture around P on the report.
  const auto around = [&](QPoint P) {
    return X.Screenshot(Window).copy(QRect(r + P - QPoint(HandleReach, HandleReach),
                                           QSize(2 * HandleReach + 1, 2 * HandleReach + 1)));
  };

  // The Page Header band selected: its bottom-left grab handle shows (the half of it on the
  // page).
  const QImage unselected = around(PageHeaderBottomLeftHandle);
  ASSERT_TRUE(X.SendUntil(
      [&] {
        return X.Click(Window, r.x() + PageHeaderBetweenHeadings.x(),
                       r.y() + PageHeaderBetweenHeadings.y());
      },
      [&] { return around(PageHeaderBottomLeftHandle) != unselected; }))
      << "no handle";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-band-selected"));

  // Dragged down: the handle follows (dragged again only when it stayed).
  const QPoint from = r + PageHeaderBottomLeftHandle;
  const QPoint to = from + QPoint(0, HandleDrag);
  const QImage below = around(PageHeaderBottomLeftHandle + QPoint(0, HandleDrag));
  ASSERT_TRUE(X.SendUntil(
      [&] { return X.Drag(Window, from.x(), from.y(), to.x(), to.y()); },
      [&] { return around(PageHeaderBottomLeftHandle + QPoint(0, HandleDrag)) != below; }))
      << "the handle did not move";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-band-sized"));

  const QString band = Block(SaveForm(), QStringLiteral("PageHeaderBand"));
  ASSERT_FALSE(band.isEmpty());
  EXPECT_EQ(Property(band, QStringLiteral("Height")), PageHeaderHeight + HandleDrag)
      << band.toStdString();
  Quit(designer);
}

TEST_F(RyxDesignEdgesXTest, AFastDropNearTheRightEdgeStaysInsideThePrintableWidth) {
  AddToPage(QStringLiteral("      %1\n").arg(WideRightMargin));
  QProcess* designer = Start();
  ASSERT_NE(designer, nullptr);
  // Its first variable dragged onto the Page Header near the printable width's right edge.
  ASSERT_NE(DropFirstVariable(NearTheRightEdge).Id, 0u) << "nothing dropped";
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-fast-drop-right-edge"));

  const QString text = SaveForm();
  const QString label = Block(Block(text, QStringLiteral("PageHeaderBand")), "Jexvarlabel");
  ASSERT_FALSE(label.isEmpty()) << "no dropped label:\n" << text.toStdString();
  const int labelLeft = Property(label, QStringLiteral("Left"));
  const int width = Property(label, QStringLiteral("Width"));
  // Where it was let go, it would have run past the edge: it stands at the edge instead.
  ASSERT_LE(width, NarrowPrintableWidth) << label.toStdString();
  EXPECT_EQ(labelLeft + width, NarrowPrintableWidth) << label.toStdString();
  Quit(designer);
}

TEST_F(RyxDesignEdgesXTest, ABackwardsRangeOnTheScreenIsOneMessageAndNoPreview) {
  // The form's own range, pages 3 to 2, is what the destination question offers.
  AddToPage(QStringLiteral("      PageSetup.RangeStart = 3\n      PageSetup.RangeEnd = 2\n"));
  QProcess* designer = Start();
  ASSERT_NE(designer, nullptr);
  const xtest::TWindow dialog =
      ClickOnFormFor(RunButton, QStringLiteral("^Report Destination$"), 3);
  ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-range-backwards-screen-asked"));
  ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Report Destination$")));

  const xtest::TWindow message = X.WaitForWindow(RangeTitle);
  ASSERT_NE(message.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
  EXPECT_TRUE(X.FindWindows(PreviewTitle).isEmpty()) << X.WindowNames().toStdString();
  ASSERT_TRUE(X.WaitForSettled(message)) << X.Reason().toStdString();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-range-backwards-screen"));
  ASSERT_TRUE(X.WaitForFocus(message)) << X.Reason().toStdString();
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), RangeTitle));
  EXPECT_TRUE(X.FindWindows(PreviewTitle).isEmpty()) << X.WindowNames().toStdString();
  Quit(designer);
}

TEST_F(RyxDesignEdgesXTest, TheDesignersRunPrintsTheFooterRyxRunPrintsRunAfterRun) {
  AddToPage(QStringLiteral("      OutputType = otRichText\n      RtfFile = 'orders.rtf'\n"));
  QProcess* designer = Start();
  ASSERT_NE(designer, nullptr);

  const QString byRyx = Elsewhere.filePath(QStringLiteral("ryx.rtf"));
  const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("run"), Form, QStringLiteral("--to"), byRyx});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QStringList expected = Footers(ReadText(byRyx));
  // One pass: the page numbers without the total.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(expected.front(), QStringLiteral("Page 1"));

  for (const char* name : {"first.rtf", "second.rtf"}) {
    SCOPED_TRACE(name);
    const xtest::TWindow question =
        ClickOnFormFor(RunButton, QStringLiteral("^Save RTF document$"));
    ASSERT_NE(question.Id, 0u) << X.Reason().toStdString() << X.WindowNames().toStdString();
    ASSERT_TRUE(X.WaitForFocus(question)) << X.Reason().toStdString();
    const QString document = Elsewhere.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(X.Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(X.Type(document));
    ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Return"), QStringLiteral("^Save RTF document$")));
    ASSERT_TRUE(xtest::TXServerSession::WaitUntil([&] {
      return ReadText(document).endsWith(QLatin1Char('}'));
    })) << X.Output(designer).toStdString();
    EXPECT_EQ(Footers(ReadText(document)), expected);
  }
  Quit(designer);
}

TEST_F(RyxDesignEdgesXTest, CtrlSInTheFastLabelUtilitySavesTheShownForm) {
  QProcess* designer = Start();
  ASSERT_NE(designer, nullptr);
  // A label dropped from the FAST Label Utility changes the form.
  const xtest::TWindow fast = DropFirstVariable(PageHeaderBelowHeadings);
  ASSERT_NE(fast.Id, 0u) << "nothing dropped";

  // A click on the empty part of its list gives the utility the keyboard; Ctrl+S there saves
  // the form and its tab loses the "*".
  ASSERT_TRUE(X.SendUntil([&] { return X.Click(fast, EmptyListSpot.x(), EmptyListSpot.y()); },
                          [&] { return X.WaitForFocus(fast, 100); }))
      << X.Reason().toStdString();
  const QString text = SaveForm(false);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-fast-ctrl-s"));
  EXPECT_FALSE(Block(Block(text, QStringLiteral("PageHeaderBand")), "Jexvarlabel").isEmpty())
      << text.toStdString();
  EXPECT_TRUE(xtest::TXServerSession::WaitUntil([&] {
    return X.WindowName(Window) == QStringLiteral("Ryx Designer - GroupedListForm");
  })) << X.WindowName(Window).toStdString();
  Quit(designer);
}

} // namespace
