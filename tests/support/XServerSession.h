// A private X server for tests that drive real windows with real input.
//
// TXServerSession starts Xvfb on a display it picks itself (-displayfd, so parallel tests never
// collide), with no window manager: windows sit where the program puts them and keyboard focus
// follows the pointer or the program's own activation. The tests start the program under test
// on it (Launch sets DISPLAY and QT_QPA_PLATFORM=xcb, whatever the test's own environment says)
// and work it only through the X server: xdotool moves the pointer, clicks and types with XTEST,
// so the program sees the same events a person's mouse and keyboard make. Screenshots are taken
// from the server's root window (xwd) and written as PNG files into the folder the session was
// given, normally the test's build folder, to be looked at.
//
// A typical test:
//
//   xtest::TXServerSession x(RYX_TEST_OUTPUT_DIR);
//   if (!x.Start()) GTEST_SKIP() << x.Reason().toStdString();
//   QProcess* viewer = x.Launch(RYX_CLI_PATH, {"view", file});
//   const xtest::TWindow window = x.WaitForWindow("^Report Viewer");
//   ASSERT_TRUE(window.Id) << x.Reason().toStdString();
//   x.Click(window, 40, 12);                  // window-relative pixels
//   x.Key("Escape");
//   x.SaveScreenshot("viewer-after-escape");  // <folder>/viewer-after-escape.png
//   x.Stop();                                 // the display goes away under the program
//
// Every wait has a timeout and answers false (with Reason()) instead of hanging. Programs
// launched are killed when the session ends, and the server and programs are told to quit when
// the test process dies in any way. The X server (xvfb), xdotool and xwd (x11-apps) must be
// installed; Start answers false with the reason when one is missing, and tests skip.
#pragma once

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QProcess;

namespace xtest {

// A top-level window on the server: its X id (0: none) and its place on the screen (pixels).
struct TWindow {
  unsigned long Id = 0;
  QRect Geometry;
};

class TXServerSession {
public:
  // How long a wait lasts when the caller does not say (milliseconds).
  static constexpr int DefaultTimeout = 20000;

  // Screenshots go into ScreenshotDir (created when missing).
  explicit TXServerSession(QString ScreenshotDir);
  TXServerSession(const TXServerSession&) = delete;
  TXServerSession& operator=(const TXServerSession&) = delete;
  ~TXServerSession();

  // Starts the server with one screen of Width x Height pixels, 24-bit colour.
  bool Start(int Width = 1280, int Height = 1024);
  // Stops the server (programs on it lose their display); launched programs stay running.
  void Stop();
  bool Running() const;
  // ":N".
  const QString& Display() const { return FDisplay; }
  // Why the last call that answered false failed.
  const QString& Reason() const { return FReason; }

  // The environment of a program on this server: the test's own, with DISPLAY, QT_QPA_PLATFORM=xcb
  // and no Wayland display.
  QProcessEnvironment Environment() const;
  // Starts Program with Arguments in Folder (empty: the test's own) on the server; its output is
  // kept (see Output). The process belongs to the session and is killed when it ends.
  QProcess* Launch(const QString& Program, const QStringList& Arguments,
                   const QString& Folder = {});
  // Everything the process wrote so far to stdout and stderr (read from it, so kept here).
  QString Output(QProcess* Process);
  // Waits until Process ends; answers its exit code, or -1 when it crashed or did not end in time
  // (it is then killed).
  int WaitForExit(QProcess* Process, int TimeoutMs = DefaultTimeout);

  // Waits for a mapped window whose name matches NamePattern (a regular expression as xdotool
  // takes it) and answers it; Id 0 when none came within the timeout. Among several, the last one
  // xdotool lists (the newest) is taken.
  TWindow WaitForWindow(const QString& NamePattern, int TimeoutMs = DefaultTimeout);
  // The ids of the mapped windows whose names match NamePattern, in xdotool's order.
  QStringList FindWindows(const QString& NamePattern);
  // Where the window is now (screen pixels); empty when it is gone.
  QRect WindowGeometry(unsigned long Id);
  // Waits until no mapped window's name matches NamePattern.
  bool WaitForNoWindow(const QString& NamePattern, int TimeoutMs = DefaultTimeout);
  // The window's current name (its title), empty when it is gone.
  QString WindowName(const TWindow& Window);
  // The names of every mapped window, one per line (for failure messages).
  QString WindowNames();
  // Waits until Window has the keyboard focus, so that keys sent next reach it and not the
  // window that had the focus before it was mapped.
  bool WaitForFocus(const TWindow& Window, int TimeoutMs = DefaultTimeout);
  // Waits until Window is drawn and still: mapped is not yet painted, and under load clicks sent
  // at once can reach a window that is still black. True once two looks a poll apart agree and
  // show more than black at the window's centre.
  bool WaitForSettled(const TWindow& Window, int TimeoutMs = DefaultTimeout);
  // Polls Condition (every 50 ms) until it holds or the timeout passes.
  static bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = DefaultTimeout);
  // Waits for a window as WaitForWindow does, then until it is drawn (more than black at its
  // centre, where it is now): input sent to a window that is mapped but not yet drawn can be
  // lost.
  TWindow WaitForDrawnWindow(const QString& NamePattern, int TimeoutMs = DefaultTimeout);

  // How many times an input is sent before its effect counts as missing, and how long each
  // sending waits for the effect (milliseconds).
  static constexpr int InputAttempts = 3;
  static constexpr int InputWait = 8000;
  // How long an input that starts slow work (a report's run) waits for its effect before it is
  // sent again (milliseconds).
  static constexpr int SlowInputWait = 20000;
  // Sends an input (Send) and waits until Done holds; sends it again only when Done did not come
  // within WaitMs, at most Attempts times. A lost input and one that did nothing then fail alike,
  // but only after the program had every chance to take it: an input is never repeated while
  // its effect is there. False (with Reason) when Send failed or Done never held.
  bool SendUntil(const std::function<bool()>& Send, const std::function<bool()>& Done,
                 int Attempts = InputAttempts, int WaitMs = InputWait);
  // Clicks at (X, Y) on Window (as Click) until a window named like NamePattern shows, and
  // answers it once drawn; Id 0 when none came (see SendUntil).
  TWindow ClickForWindow(const TWindow& Window, int X, int Y, const QString& NamePattern,
                         int Button = 1, int WaitMs = InputWait);
  // Clicks at (X, Y) on Window until no window named like NamePattern is left (a button that
  // closes its window).
  bool ClickForNoWindow(const TWindow& Window, int X, int Y, const QString& NamePattern);
  // Sends Keys to the window that has the keyboard focus until a window named like NamePattern
  // shows, and answers it once drawn; Id 0 when none came.
  TWindow KeyForWindow(const QString& Keys, const QString& NamePattern);
  // Sends Keys until no window named like NamePattern is left (a box answered, a dialog closed).
  bool KeyForNoWindow(const QString& Keys, const QString& NamePattern);

  // Moves the pointer to (X, Y) relative to the window's top-left corner and clicks Button
  // (1 left, 2 middle, 3 right) Count times.
  bool Click(const TWindow& Window, int X, int Y, int Button = 1, int Count = 1);
  // Presses at (X1, Y1) and releases at (X2, Y2) with the left button, moving in steps.
  bool Drag(const TWindow& Window, int X1, int Y1, int X2, int Y2);
  // Moves the pointer to (X, Y) relative to the window.
  bool MoveTo(const TWindow& Window, int X, int Y);
  // Sends key combinations as xdotool names them ("Escape", "ctrl+s", "Tab"), one after another,
  // to the window that has the keyboard focus.
  bool Key(const QStringList& Keys);
  bool Key(const QString& KeyName) { return Key(QStringList{KeyName}); }
  // Types Text to the window that has the keyboard focus.
  bool Type(const QString& Text);
  // Runs xdotool with Arguments on this display; Output (when given) gets what it printed.
  bool Xdotool(const QStringList& Arguments, QString* Output = nullptr);

  // The whole screen now; a null image when it could not be read (see Reason).
  QImage Screenshot();
  // The part of the screen the window covers.
  QImage Screenshot(const TWindow& Window);
  // Writes Image (or the screen now) as <ScreenshotDir>/<Name>.png; answers the file's path,
  // empty when it could not be written.
  QString SaveScreenshot(const QString& Name);
  QString SaveImage(const QImage& Image, const QString& Name);
  // Waits until the window's picture differs from Before (a repaint after input has landed).
  bool WaitForChange(const TWindow& Window, const QImage& Before, int TimeoutMs = DefaultTimeout);

private:
  bool Fail(const QString& Why);
  bool RunTool(const QString& Program, const QStringList& Arguments, QByteArray* Output);

  QString FScreenshotDir;
  QString FDisplay;
  QString FReason;
  std::unique_ptr<QProcess> FServer;
  std::vector<std::unique_ptr<QProcess>> FPrograms;
  std::vector<std::pair<QProcess*, QString>> FOutputs;
};

// Decodes an X window dump (the xwd file format, 24- and 32-bit TrueColor pixels); a null
// image when the data are not such a dump.
QImage DecodeXwd(const QByteArray& Data);

} // namespace xtest
