// "ryx view" on a real X server, worked only through the server's mouse and keyboard: every
// dialog of the viewer opened and closed (by Escape and by its Cancel or OK button), and after
// each the Next Page and Previous Page buttons still turn the page; then the X server is stopped
// under the running viewer, which ends with one line and exit code 1. Screenshots are written
// next to the test program.
#include "tests/apps/ryx/ProcessRun.h"
#include "tests/support/XServerSession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using process_test::RunProgram;
using process_test::TRun;
using xtest::TWindow;
using xtest::TXServerSession;

// Places in the viewer window (pixels from its top-left corner): the tool bar lies under the
// menu bar, its buttons 25 pixels wide from x = 4; the zoom list (105 wide) and the page number
// (118) take the room their texts need in the test machine's Arial.
constexpr int ToolbarY = 40;
constexpr int OpenButtonX = 16;
constexpr int SaveButtonX = 41;
constexpr int PrintButtonX = 66;
constexpr int PreviousPageX = 303;
constexpr int PageNumberX = 375;
constexpr int NextPageX = 446;
// The page number label ("Page: 1/6") between the Previous and Next buttons.
const QRect PageNumberArea(319, 26, 112, 26);
// An empty place on the tool bar, right of its last button.
constexpr int ToolbarEmptyX = 650;

// A page file of several pages, made once from the examples by "ryx run".
class RyxViewInput : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = new QTemporaryDir;
    ASSERT_TRUE(Folder->isValid());
    const TRun made = RunProgram(QStringLiteral("python3"),
                                 {QStringLiteral(RYX_EXAMPLES_SCRIPT), Folder->path()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    const TRun run = RunProgram(QStringLiteral(RYX_CLI_PATH),
                                {QStringLiteral("run"), QStringLiteral("grouped-list.form"),
                                 QStringLiteral("--to"), QStringLiteral("pages.ryx")},
                                Folder->path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }

  void SetUp() override {
    if (!X.Start()) GTEST_SKIP() << X.Reason().toStdString();
    Viewer = X.Launch(QStringLiteral(RYX_CLI_PATH),
                      {QStringLiteral("view"), Folder->filePath(QStringLiteral("pages.ryx"))});
    Window = X.WaitForDrawnWindow(QStringLiteral("^Orders by city$"));
    ASSERT_NE(Window.Id, 0u) << X.Reason().toStdString() << X.Output(Viewer).toStdString();
  }

  QImage PageNumber() { return X.Screenshot(Window).copy(PageNumberArea); }

  // The viewer answers the tool bar: Next Page shows another page number, Previous Page the
  // first one again (each click sent again only while the number stays).
  void ExpectPagesTurn(const QString& After) {
    const QImage first = PageNumber();
    EXPECT_TRUE(X.SendUntil([&] { return X.Click(Window, NextPageX, ToolbarY); },
                            [&] { return PageNumber() != first; }))
        << "Next Page did nothing after " << After.toStdString() << ": "
        << X.Reason().toStdString();
    X.SaveImage(X.Screenshot(Window), QStringLiteral("ryx-view-after-") + After);
    EXPECT_TRUE(X.SendUntil([&] { return X.Click(Window, PreviousPageX, ToolbarY); },
                            [&] { return PageNumber() == first; }))
        << "Previous Page did nothing after " << After.toStdString() << ": "
        << X.Reason().toStdString();
  }

  // A dialog named like Title came (drawn); it is saved as a screenshot and answers true.
  bool DialogCame(const QString& Title, const QString& Shot, TWindow* Dialog = nullptr) {
    const TWindow dialog = X.WaitForDrawnWindow(Title);
    if (!dialog.Id) return false;
    if (Dialog) *Dialog = dialog;
    X.SaveScreenshot(QStringLiteral("ryx-view-") + Shot);
    return true;
  }

  static inline QTemporaryDir* Folder = nullptr;
  TXServerSession X{QStringLiteral(RYX_TEST_OUTPUT_DIR)};
  QProcess* Viewer = nullptr;
  TWindow Window;
};

TEST_F(RyxViewInput, EveryDialogClosesAndTheViewerStillTurnsPages) {
  ExpectPagesTurn(QStringLiteral("start"));

  // Jump To Page: a double click on the page number; Escape, then its Cancel button.
  const QString jump = QStringLiteral("^Page Movement$");
  for (const bool byButton : {false, true}) {
    ASSERT_TRUE(X.SendUntil([&] { return X.Click(Window, PageNumberX, ToolbarY, 1, 2); },
                            [&] { return !X.FindWindows(jump).isEmpty(); }))
        << X.Reason().toStdString();
    TWindow dialog;
    ASSERT_TRUE(DialogCame(jump, QStringLiteral("jump"), &dialog)) << X.Reason().toStdString();
    ASSERT_TRUE(byButton ? X.ClickForNoWindow(dialog, 167, 76, jump)
                         : X.KeyForNoWindow(QStringLiteral("Escape"), jump))
        << X.Reason().toStdString();
    ExpectPagesTurn(byButton ? QStringLiteral("jump-cancel") : QStringLiteral("jump-escape"));
  }

  // Report Destination: the printer button; Escape, its Cancel button, and its Printer Setup
  // (a dialog over the dialog) closed before the destination itself.
  const QString destination = QStringLiteral("^Report Destination$");
  for (const bool byButton : {false, true}) {
    ASSERT_TRUE(X.SendUntil([&] { return X.Click(Window, PrintButtonX, ToolbarY); },
                            [&] { return !X.FindWindows(destination).isEmpty(); }))
        << X.Reason().toStdString();
    TWindow dialog;
    ASSERT_TRUE(DialogCame(destination, QStringLiteral("destination"), &dialog))
        << X.Reason().toStdString();
    if (byButton) {
      // Printer Setup. Opened from this dialog, its window stays black on this server (it is
      // not painted), so only that it comes is waited for, not that it is drawn.
      ASSERT_TRUE(
          X.SendUntil([&] { return X.Click(dialog, 276, 148); },
                      [&] { return !X.FindWindows(QStringLiteral("^Print Setup$")).isEmpty(); }))
          << X.Reason().toStdString();
      X.SaveScreenshot(QStringLiteral("ryx-view-destination-setup"));
      ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Print Setup$")))
          << X.Reason().toStdString();
      ASSERT_TRUE(X.ClickForNoWindow(dialog, 276, 92, destination)) // Cancel
          << X.Reason().toStdString();
    } else {
      ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), destination))
          << X.Reason().toStdString();
    }
    ExpectPagesTurn(byButton ? QStringLiteral("destination-cancel")
                             : QStringLiteral("destination-escape"));
  }

  // Printer Setup from the File menu, by the keyboard.
  ASSERT_TRUE(X.MoveTo(Window, ToolbarEmptyX, ToolbarY));
  X.Key({QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"),
         QStringLiteral("Down"), QStringLiteral("Return")});
  ASSERT_TRUE(DialogCame(QStringLiteral("^Print Setup$"), QStringLiteral("print-setup")))
      << X.Reason().toStdString();
  ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), QStringLiteral("^Print Setup$")))
      << X.Reason().toStdString();
  ExpectPagesTurn(QStringLiteral("print-setup"));

  // The file dialogs of the Open and Save buttons.
  for (const auto& [x, title] : {std::pair{OpenButtonX, QStringLiteral("^Open")},
                                 std::pair{SaveButtonX, QStringLiteral("^Save")}}) {
    ASSERT_NE(X.ClickForWindow(Window, x, ToolbarY, title).Id, 0u) << X.Reason().toStdString();
    ASSERT_TRUE(DialogCame(title, QStringLiteral("file-dialog-%1").arg(x)))
        << X.Reason().toStdString();
    ASSERT_TRUE(X.KeyForNoWindow(QStringLiteral("Escape"), title)) << X.Reason().toStdString();
    ExpectPagesTurn(QStringLiteral("file-dialog-%1").arg(x));
  }
}

TEST_F(RyxViewInput, TheDisplayGoingAwayEndsTheViewerWithAMessage) {
  X.Stop();
  EXPECT_EQ(X.WaitForExit(Viewer), 1);
  EXPECT_EQ(X.Output(Viewer),
            QStringLiteral("ryx: the display went away (the X server closed the connection)\n"));
}

} // namespace
