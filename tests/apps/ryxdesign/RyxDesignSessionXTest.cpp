// The designer program on a real X server, worked through the mouse and the keyboard as a person
// works it: a report form opened from another folder runs from its "Run" button with its
// database found beside the form, the run leaves the form exactly as it was (saved before and
// after, the same text; Exit does not ask), a closed preview gives the keyboard back to the
// designer window, the saved form runs with "ryx run" and opens again; a label cut from one
// band is pasted on another and saved there; the Band Manager and the FAST Label Utility belong
// to the designer window, and File > Exit ends the program while they are open; under a window
// manager the utility, placed at the top of the screen, keeps its title bar on it and stays
// above the designer window; a master-detail report run twice from the designer prints what
// "ryx run" prints (its sub-data band's MasterKeyFilter, its page numbers). Screenshots are
// written next to the test program.
#include "tests/apps/ryxdesign/DesignerXFixture.h"

namespace {

using namespace designer_xtest;

class RyxDesignSessionXTest : public TDesignerXFixture {};

TEST_F(RyxDesignSessionXTest, ARunFromAnotherFolderLeavesTheFormAsItWasAndExitEndsTheProgram) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  const QString before = SaveForm();
  ASSERT_TRUE(before.startsWith(QStringLiteral("object GroupedListForm: TForm")));

  // Run (left button): the two-pass report previews with the rows of the database beside the
  // form, although the designer was started in another folder.
  xtest::TWindow preview = ClickOnFormFor(RunButton, QStringLiteral("^Orders by city$"));
  ASSERT_NE(preview.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-run-preview"));
  EXPECT_EQ(X.WindowName(Window), QStringLiteral("Ryx Designer - GroupedListForm"))
      << "the run marked the form changed";
  // Closed, the preview gives the keyboard back to the designer window without a click (there
  // is no window manager to do it): Ctrl+S saves, and the form is as it was.
  ASSERT_TRUE(X.ClickForNoWindow(preview, PreviewClose.x(), PreviewClose.y(),
                                 QStringLiteral("^Orders by city$")))
      << X.Reason().toStdString();
  EXPECT_EQ(SaveForm(false), before) << "the run changed the form, or the keyboard is gone";

  // The saved form runs on its own, from yet another folder.
  const QString pdf = Elsewhere.filePath(QStringLiteral("work.pdf"));
  const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("run"), Form, QStringLiteral("--to"), pdf},
                              Examples.path() + QStringLiteral("/.."));
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(QFile::exists(pdf));

  // Tool windows belong to the designer window; Exit ends the program with them open.
  const xtest::TWindow manager =
      ClickOnFormFor(BandButton, QStringLiteral("^Band Manager for ReportPage$"));
  ASSERT_NE(manager.Id, 0u) << X.Reason().toStdString();
  const xtest::TWindow fast = ClickOnFormFor(FastButton, QStringLiteral("^FAST Label Utility$"));
  ASSERT_NE(fast.Id, 0u) << X.Reason().toStdString();
  for (const xtest::TWindow& tool : {manager, fast}) {
    const TRun prop = RunProgram(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(tool.Id), QStringLiteral("WM_TRANSIENT_FOR")}, {},
        X.Environment());
    EXPECT_TRUE(prop.Out.contains(QStringLiteral("0x%1").arg(Window.Id, 0, 16)))
        << prop.Out.toStdString();
  }
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-tool-windows"));
  // The Band Manager gave the example's data-source guide its automatic variables: a change,
  // saved before leaving.
  const QString saved = SaveForm();
  EXPECT_TRUE(saved.contains(QStringLiteral(": TJexDBVar")));
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
  EXPECT_TRUE(X.FindWindows(QStringLiteral("^(Band Manager|FAST|Orders by city)")).isEmpty());

  // The saved form opens again.
  FOrigin = QPoint(-1, -1);
  QProcess* again = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(again).toStdString();
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-reopened"));
  // The form's own properties (its size with the scroll bars its report gives it) stay.
  auto ownProperties = [](const QString& Text) {
    return Text.left(Text.indexOf(QStringLiteral("\n  object ")));
  };
  EXPECT_EQ(ownProperties(SaveForm()), ownProperties(saved));
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(again, 10000), 0) << X.Output(again).toStdString();
}

TEST_F(RyxDesignSessionXTest, ALabelCutFromOneBandIsPastedOnAnotherAndSavedThere) {
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  const QPoint report = FormOrigin() + QPoint(8, 8);
  ASSERT_TRUE(X.Click(Window, report.x() + CityCaption.x(), report.y() + CityCaption.y()));
  ASSERT_TRUE(X.Key(QStringLiteral("ctrl+x")));
  ASSERT_TRUE(X.Click(Window, report.x() + EmptyPageHeader.x(), report.y() + EmptyPageHeader.y()));
  ASSERT_TRUE(X.Key(QStringLiteral("ctrl+v")));
  X.WaitUntil([&] { return X.WindowName(Window).endsWith(u'*'); }, 5000);
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-pasted-label"));
  const QString text = SaveForm();
  // The label is in the Page Header's block, where it stood on its old band.
  const qsizetype header = text.indexOf(QStringLiteral("object PageHeaderBand: TJexBand"));
  const qsizetype label = text.indexOf(QStringLiteral("object CityCaption: TJexTextLabel"));
  const qsizetype cityBand = text.indexOf(QStringLiteral("object CityHeaderBand: TJexBand"));
  ASSERT_GE(header, 0) << text.toStdString();
  EXPECT_GT(label, header) << text.toStdString();
  EXPECT_LT(label, cityBand) << text.toStdString();
  EXPECT_TRUE(text.mid(label, 120).contains(QStringLiteral("Top = 6"))) << text.toStdString();
  const TRun run =
      RunProgram(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("run"), Form, QStringLiteral("--to"),
                                                Elsewhere.filePath(QStringLiteral("pasted.pdf"))});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

// Under a window manager (openbox, which frames windows with a title bar and keeps a window
// above the one it belongs to) a window placed at Top 0 keeps its title bar on the screen (the
// FAST Label Utility puts itself at the top, centred), and a click on the designer window does
// not hide the tool window behind it.
TEST_F(RyxDesignSessionXTest,
       UnderAWindowManagerAToolWindowKeepsItsTitleBarOnTheScreenAndStaysAbove) {
  if (!WindowManagerInstalled()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_TRUE(StartWindowManager()) << "the window manager runs";
  QProcess* designer = OpenDesigner();
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  const xtest::TWindow fast = ClickOnFormFor(FastButton, QStringLiteral("^FAST Label Utility$"));
  ASSERT_NE(fast.Id, 0u) << X.Reason().toStdString();
  xtest::TXServerSession::WaitUntil([&] { return X.WindowGeometry(fast.Id).top() > 0; }, 5000);
  // Its inside starts below the title bar, which begins at the top of the screen.
  const QRect inside = X.WindowGeometry(fast.Id);
  EXPECT_GE(inside.top(), 10) << "the title bar is above the screen";
  EXPECT_LT(inside.top(), 60);

  // A click on the designer window leaves the tool window above it.
  ASSERT_TRUE(X.Click(Window, Window.Geometry.width() - 30, Window.Geometry.height() - 40));
  xtest::TXServerSession::WaitUntil([] { return false; }, 500); // the manager restacks
  const TRun list = RunProgram(
      QStringLiteral("xprop"),
      {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, {}, X.Environment());
  QStringList stacking = list.Out.section(u'#', 1).split(u',', Qt::SkipEmptyParts);
  for (QString& id : stacking)
    id = id.trimmed();
  const qsizetype designerAt = stacking.indexOf(QStringLiteral("0x%1").arg(Window.Id, 0, 16));
  const qsizetype fastAt = stacking.indexOf(QStringLiteral("0x%1").arg(fast.Id, 0, 16));
  ASSERT_GE(designerAt, 0) << stacking.join(u' ').toStdString();
  EXPECT_GT(fastAt, designerAt) << "bottom to top: " << stacking.join(u' ').toStdString();
  xtest::TXServerSession::WaitUntil([] { return false; }, 500); // the utility repaints
  X.SaveScreenshot(QStringLiteral("ryxdesign-x-window-manager"));

  // The utility gave the data-source guide its automatic variables: saved before leaving.
  EXPECT_FALSE(SaveForm().isEmpty());
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

TEST_F(RyxDesignSessionXTest, TwoRunsOfAMasterDetailReportPrintWhatRyxRunPrints) {
  // The master-detail example: each customer's orders picked by the sub-data band's
  // MasterKeyFilter, "Page n" in the page footers. Run twice from the designer, each preview
  // saved as a page file through its Save button.
  ASSERT_TRUE(QFile::remove(Form));
  ASSERT_TRUE(QFile::copy(Examples.filePath(QStringLiteral("master-detail.form")), Form));
  QProcess* designer = OpenDesigner(QStringLiteral("^Ryx Designer - MasterDetailForm$"));
  ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
  ASSERT_GE(FormOrigin().x(), 0) << "the form on the surface";
  QStringList runs;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const xtest::TWindow preview =
        ClickOnFormFor(RunButton, QStringLiteral("^Customers and their orders$"));
    ASSERT_NE(preview.Id, 0u) << X.Reason().toStdString() << X.Output(designer).toStdString();
    X.SaveScreenshot(QStringLiteral("ryxdesign-x-master-detail-run%1").arg(run));
    const QString pages = Elsewhere.filePath(QStringLiteral("run%1.ryx").arg(run));
    // Save is offered once the report is generated: clicked until its dialog comes.
    xtest::TWindow dialog;
    for (int attempt = 0; attempt < SaveAttempts * 4 && !dialog.Id; ++attempt) {
      ASSERT_TRUE(X.Click(preview, PreviewSave.x(), PreviewSave.y()));
      dialog = X.WaitForWindow(QStringLiteral("^Save"), 5000);
    }
    ASSERT_NE(dialog.Id, 0u) << X.Reason().toStdString();
    ASSERT_TRUE(X.WaitForFocus(dialog)) << X.Reason().toStdString();
    ASSERT_TRUE(X.Type(pages));
    ASSERT_TRUE(X.Key(QStringLiteral("Return")));
    QString text;
    ASSERT_TRUE(xtest::TXServerSession::WaitUntil(
        [&] {
          text = PageFileText(pages);
          return !text.isEmpty();
        },
        10000))
        << "the preview saved no page file";
    runs << text;
    ASSERT_TRUE(X.ClickForNoWindow(preview, PreviewClose.x(), PreviewClose.y(),
                                   QStringLiteral("^Customers and their orders$")))
        << X.Reason().toStdString();
  }
  const QString pdf = Elsewhere.filePath(QStringLiteral("ryx-run.pdf"));
  const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                              {QStringLiteral("run"), Form, QStringLiteral("--to"), pdf});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString printed = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out;
  ASSERT_TRUE(printed.contains(QStringLiteral("Page 1"))) << printed.toStdString();
  // Both runs print what "ryx run" prints: the same orders under each customer, the same pages
  // with the same numbers.
  EXPECT_EQ(runs[0], printed);
  EXPECT_EQ(runs[1], printed);
  ASSERT_TRUE(KeysToDesigner(QStringLiteral("ctrl+q"))) << X.Reason().toStdString();
  EXPECT_EQ(X.WaitForExit(designer, 10000), 0) << X.Output(designer).toStdString();
}

} // namespace
