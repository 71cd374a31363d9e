// The designer program on a real X server, as the real-window tests of the designer meet it: the
// example forms made in a folder of their own, the designer started on a copy of the grouped
// list from another folder, the form found on its surface by its title bar's colour, clicks on
// the form and keys to the designer window, saving with Ctrl+S, and a window manager where
// placement matters.
#pragma once

#include "tests/apps/ryx/ProcessRun.h"
#include "tests/support/XServerSession.h"

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace designer_xtest {

using process_test::RunProgram;
using process_test::TRun;

// The title colour of the form drawn on the designer's surface: where the form stands.
inline const QColor FormCaptionColour(0, 0, 128);
// From the top-left corner of that title bar to the inside of the form (pixels).
constexpr int FormCaptionHeight = 23;
// The example report stands at 8, 8 on its form; its tool buttons are 35 pixels square at top 0,
// lefts 70 (Band), 105 (Data), 140 (Fast) and 175 (Run). These are the buttons' centres on the
// form.
constexpr QPoint BandButton(8 + 70 + 17, 8 + 17);
constexpr QPoint DataButton(8 + 105 + 17, 8 + 17);
constexpr QPoint FastButton(8 + 140 + 17, 8 + 17);
constexpr QPoint RunButton(8 + 175 + 17, 8 + 17);
// On the report's page, the City Header's "City:" label and an empty spot of the Page Header
// band (from the report's top-left corner, rulers included).
constexpr QPoint CityCaption(48, 161);
constexpr QPoint EmptyPageHeader(255, 90);
// The first tab of the designer's modules (from the designer window's top-left corner).
constexpr QPoint FirstTab(360, 106);
// The preview's Close and Save buttons, from the preview window's top-left corner.
constexpr QPoint PreviewClose(118, 40);
constexpr QPoint PreviewSave(41, 40);
// How many times Ctrl+S is sent before a save counts as failed.
constexpr int SaveAttempts = 3;

inline QString ReadText(const QString& FileName) {
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of a form text's block of the component Name ("object Name: TClass" to its "end").
inline QString Block(const QString& Text, const QString& Name) {
  const QRegularExpression start(QStringLiteral("\\n( *)object %1: ").arg(Name));
  const QRegularExpressionMatch m = start.match(Text);
  if (!m.hasMatch()) return {};
  const QString end = QLatin1Char('\n') + m.captured(1) + QStringLiteral("end\n");
  const qsizetype to = Text.indexOf(end, m.capturedStart());
  return Text.mid(m.capturedStart() + 1, to - m.capturedStart() + end.size() - 1);
}

// A whole-number property of a block ("  Top = 6"), -1 when the block has none.
inline int Property(const QString& Block, const QString& Name) {
  const QRegularExpression re(QStringLiteral("\\n *%1 = (-?\\d+)\\n").arg(Name));
  const QRegularExpressionMatch m = re.match(Block);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class TDesignerXFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Examples.isValid());
    ASSERT_TRUE(Elsewhere.isValid());
    const TRun made =
        RunProgram(QStringLiteral("python3"), {QStringLiteral(RYX_EXAMPLES_SCRIPT), Examples.path(),
                                               QStringLiteral("--rows"), QStringLiteral("40")});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    Form = Examples.filePath(QStringLiteral("work.form"));
    ASSERT_TRUE(QFile::copy(Examples.filePath(QStringLiteral("grouped-list.form")), Form));
    // Under the leak checker, the programs started here keep D-Bus's process-lifetime
    // allocations (Qt's X11 platform connects to the session bus), as the tests' own do.
    const QString suppressions = Elsewhere.filePath(QStringLiteral("lsan.supp"));
    QFile supp(suppressions);
    ASSERT_TRUE(supp.open(QIODevice::WriteOnly));
    supp.write("leak:libdbus-1.so\nleak:libfontconfig.so\n");
    supp.close();
    qputenv("LSAN_OPTIONS", "suppressions=" + suppressions.toLocal8Bit());
    if (!X.Start()) GTEST_SKIP() << X.Reason().toStdString();
  }

  // Starts the designer on the form from another folder and waits for its window.
  QProcess*
  OpenDesigner(const QString& Title = QStringLiteral("^Ryx Designer - GroupedListForm$")) {
    QProcess* designer = X.Launch(QStringLiteral(RYXDESIGN_PATH), {Form}, Elsewhere.path());
    Window = X.WaitForDrawnWindow(Title);
    return designer;
  }

  // The text of a page file's pages as a PDF reader reads it (through "ryx convert"); empty
  // when the file cannot be read yet.
  QString PageFileText(const QString& PageFile) {
    const QString pdf = PageFile + QStringLiteral(".pdf");
    if (RunProgram(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("convert"), PageFile, pdf})
            .ExitCode != 0)
      return {};
    return RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out;
  }

  static bool WindowManagerInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
  }
  // Starts openbox and answers whether it manages the screen in time.
  bool StartWindowManager() {
    X.Launch(QStringLiteral("openbox"), {});
    return xtest::TXServerSession::WaitUntil([&] {
      return RunProgram(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, {},
                        X.Environment())
          .Out.contains(QStringLiteral("window id"));
    });
  }

  // Where the form's inside begins in the designer window, found by its title bar's colour
  // while nothing covers it (and remembered).
  QPoint FormOrigin() {
    // The designer window may not be drawn yet when it first maps: look until the form shows.
    xtest::TXServerSession::WaitUntil([&] {
      const QImage shot = X.Screenshot(Window);
      for (int y = 0; y < shot.height() && FOrigin.x() < 0; ++y)
        for (int x = 0; x < shot.width() && FOrigin.x() < 0; ++x)
          if (QColor(shot.pixel(x, y)) == FormCaptionColour)
            FOrigin = QPoint(x, y + FormCaptionHeight);
      return FOrigin.x() >= 0;
    });
    return FOrigin;
  }

  // Waits until Window shows more than the black of a window not yet drawn; false when it did
  // not within a few seconds (dialogs have been seen to take input while still black).
  bool Drawn(const xtest::TWindow& Window) {
    return xtest::TXServerSession::WaitUntil(
        [&] {
          const QImage picture = X.Screenshot({Window.Id, X.WindowGeometry(Window.Id)});
          return !picture.isNull() &&
                 picture.pixel(picture.width() / 2, picture.height() / 2) != qRgb(0, 0, 0);
        },
        3000);
  }

  // Sends Key to a box named like BoxTitle that has the keyboard focus until the box is gone,
  // and waits for the window named like NextTitle, drawn. The key is sent again only while the
  // box stays (see TXServerSession::SendUntil).
  xtest::TWindow AnswerBox(const QString& BoxTitle, const QString& Key, const QString& NextTitle) {
    if (!X.KeyForNoWindow(Key, BoxTitle)) return {};
    return X.WaitForDrawnWindow(NextTitle);
  }

  // Clicks at P on the form (its inside).
  bool ClickOnForm(QPoint P, int Button = 1) {
    const QPoint o = FormOrigin();
    return o.x() >= 0 && X.Click(Window, o.x() + P.x(), o.y() + P.y(), Button);
  }

  // Clicks at P on the form until the window named like NamePattern that the click opens shows,
  // and answers it drawn (see TXServerSession::ClickForWindow); Id 0 when none came.
  // A Run waits longer before it is clicked again: a report on a loaded machine can take a while.
  xtest::TWindow ClickOnFormFor(QPoint P, const QString& NamePattern, int Button = 1) {
    const QPoint o = FormOrigin();
    if (o.x() < 0) return {};
    return X.ClickForWindow(Window, o.x() + P.x(), o.y() + P.y(), NamePattern, Button,
                            P == RunButton ? xtest::TXServerSession::SlowInputWait
                                           : xtest::TXServerSession::InputWait);
  }

  // Gives the designer window the keyboard (a click on the grey beside the form, never twice on
  // the same spot so that the pointer always moves) and sends Keys once the window has it: keys
  // sent while the click is still on its way reach the window that had the keyboard before.
  bool KeysToDesigner(const QString& Keys) {
    FGreyClicks = (FGreyClicks + 1) % 8;
    if (!X.Click(Window, Window.Geometry.width() - 30 - 4 * FGreyClicks,
                 Window.Geometry.height() - 40))
      return false;
    // The check that follows the keys tells whether they were taken; a window that never gets
    // the keyboard fails there.
    X.WaitForFocus(Window, xtest::TXServerSession::InputWait);
    return X.Key(Keys);
  }

  // Sends Keys to the designer window (as KeysToDesigner) until the window named like
  // NamePattern shows, and answers it drawn; Id 0 when none came.
  xtest::TWindow KeysToDesignerFor(const QString& Keys, const QString& NamePattern) {
    if (!X.SendUntil([&] { return KeysToDesigner(Keys); },
                     [&] { return !X.FindWindows(NamePattern).isEmpty(); }))
      return {};
    return X.WaitForDrawnWindow(NamePattern);
  }

  // Puts Lines into the form file after its page's destination (before the designer opens it).
  void AddToPage(const QString& Lines) {
    QString text = ReadText(Form);
    const QString destination = QStringLiteral("      PageSetup.Destination = destFile\n");
    ASSERT_TRUE(text.contains(destination));
    text.replace(destination, destination + Lines);
    QFile file(Form);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
  }

  // Saves the form with Ctrl+S (after a click that gives the designer window the keyboard, or
  // to the window that has it) and answers the text written.
  QString SaveForm(bool Click = true) {
    QFile::remove(Form);
    // Ctrl+S is sent again only when no file came (see TXServerSession::SendUntil).
    X.SendUntil(
        [&] {
          return Click ? KeysToDesigner(QStringLiteral("ctrl+s")) : X.Key(QStringLiteral("ctrl+s"));
        },
        [&] { return QFile::exists(Form); }, SaveAttempts);
    return ReadText(Form);
  }

  QTemporaryDir Examples;
  QTemporaryDir Elsewhere;
  QString Form;
  xtest::TXServerSession X{QStringLiteral(RYX_TEST_OUTPUT_DIR)};
  xtest::TWindow Window;
  QPoint FOrigin{-1, -1};
  int FGreyClicks = 0;
};

} // namespace designer_xtest
