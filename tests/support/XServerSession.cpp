// A private Xvfb server with xdotool input and xwd screenshots for real-window tests.
#include "tests/support/XServerSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace xtest {

namespace {

// How long a helper tool (xdotool, xwd) may take (milliseconds).
constexpr int ToolTimeout = 15000;
// Top-level windows smaller than this (pixels each way) are the toolkit's own helpers, never
// shown: a screenshot does not dump them.
constexpr int MinDumpedWindow = 4;
// How long the server may take to say which display it took (milliseconds).
constexpr int ServerStartTimeout = 15000;
// Between two looks at the screen or the window list while waiting (milliseconds).
constexpr int PollInterval = 50;
// Pointer steps of a drag, so the program sees the motion past its drag threshold.
constexpr int DragSteps = 8;

// The child ends when the test process ends, however that happens.
void EndWithParent(QProcess& Process) {
  // The modifier runs in the child after it is forked and before the program is started, so
  // PR_SET_PDEATHSIG applies to the started program: the kernel sends it SIGKILL when its parent
  // goes away.
  Process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Reads the unsigned 32-bit value stored most significant byte first at byte offset At. The caller
// must already know that the four bytes from At lie inside Data.
quint32 ReadCard32(const QByteArray& Data, qsizetype At) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(Data.constData() + At));
}

// The 8-bit value of one colour channel given by Mask.
int Channel(quint32 Pixel, quint32 Mask) {
  // A zero mask means the pixel has no such channel. Answering 0 here also keeps the search for
  // the lowest set bit below from running forever.
  if (Mask == 0) return 0;
  // Finds the mask's lowest set bit, then scales the channel from 0..max to 0..255. Example: for
  // Mask 0xF800, shift is 11 and max is 31, so a channel value of 16 gives 16*255/31 = 131 and 31
  // gives 255.
  int shift = 0;
  while (!(Mask & (1u << shift)))
    ++shift;
  const quint32 max = Mask >> shift;
  return static_cast<int>(((Pixel & Mask) >> shift) * 255 / max);
}

} // namespace

// Each header field is four bytes, read by index. The dump must be a version 7 ZPixmap. Pixels
// start after the header and the colour map. Each pixel is built from its bytes in the dump's byte
// order and then split by the red, green and blue masks.
QImage DecodeXwd(const QByteArray& Data) {
  // The fixed header has 25 fields, so data shorter than 100 bytes cannot hold one; empty or
  // cut-off input gives a null image.
  constexpr qsizetype HeaderFields = 25;
  constexpr quint32 ZPixmap = 2;
  constexpr quint32 XwdVersion = 7;
  constexpr qsizetype ColorSize = 12;
  if (Data.size() < HeaderFields * 4) return {};
  const auto field = [&](int Index) { return ReadCard32(Data, Index * 4); };
  // Field 0 is the full header length in bytes, including anything stored after the fixed fields.
  // Pixel data are therefore located from it, not from HeaderFields.
  const quint32 headerSize = field(0);
  if (field(1) != XwdVersion || field(2) != ZPixmap) return {};
  const int width = static_cast<int>(field(4));
  const int height = static_cast<int>(field(5));
  // Field 7 gives the image byte order; 0 means the least significant byte comes first.
  const bool lsbFirst = field(7) == 0;
  const quint32 bitsPerPixel = field(11);
  const qsizetype bytesPerLine = field(12);
  const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16);
  const quint32 colors = field(19);
  // The colour map holds `colors` entries of 12 bytes each. Example: a 120-byte header with 256
  // colours puts the pixels at 120 + 3072 = 3192.
  const qsizetype pixels = headerSize + static_cast<qsizetype>(colors) * ColorSize;
  // Only 24- and 32-bit pixels are decoded. The size check keeps every row read below, at `pixels
  // + y * bytesPerLine`, inside Data.
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || width <= 0 || height <= 0 ||
      pixels + bytesPerLine * height > Data.size())
    return {};
  const int bytes = static_cast<int>(bitsPerPixel / 8);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const uchar*>(Data.constData() + pixels + y * bytesPerLine);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const uchar* p = line + x * bytes;
      quint32 pixel = 0;
      for (int i = 0; i < bytes; ++i)
        pixel |= static_cast<quint32>(p[lsbFirst ? i : bytes - 1 - i]) << (8 * i);
      // Format_RGB32 with qRgb stores every pixel as opaque; any alpha bits in the dump are never
      // read.
      out[x] = qRgb(Channel(pixel, redMask), Channel(pixel, greenMask), Channel(pixel, blueMask));
    }
  }
  return image;
}

TXServerSession::TXServerSession(QString ScreenshotDir)
    : FScreenshotDir(std::move(ScreenshotDir)) {}

// Launched programs that are still running are killed and waited for before the server is stopped.
// Stop on its own leaves them running.
TXServerSession::~TXServerSession() {
  for (auto& program : FPrograms) {
    if (program->state() == QProcess::NotRunning) continue;
    program->kill();
    program->waitForFinished(ToolTimeout);
  }
  Stop();
}

// Stores Why for Reason() and answers false, so a failing call can end with `return Fail(...)`.
bool TXServerSession::Fail(const QString& Why) {
  FReason = Why;
  return false;
}

bool TXServerSession::Start(int Width, int Height) {
  // Each tool is looked up on PATH first, so a missing one gives a readable reason that lets tests
  // skip, not a failed process start.
  for (const char* tool : {"Xvfb", "xdotool", "xwd"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return Fail(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool)));
  FServer = std::make_unique<QProcess>();
  EndWithParent(*FServer);
  // The server writes the display number it took to its stdout (fd 1) once it listens.
  FServer->start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(Width).arg(Height),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
  if (!FServer->waitForStarted(ServerStartTimeout))
    return Fail(QStringLiteral("Xvfb did not start: %1").arg(FServer->errorString()));
  // With -displayfd the server writes the display number followed by a newline. Output can arrive
  // in pieces, so it is gathered until the newline shows up.
  QByteArray said;
  QDeadlineTimer deadline(ServerStartTimeout);
  while (!said.contains('\n')) {
    // The server's stderr is read before Stop, because Stop discards the process and its output
    // with it.
    if (deadline.hasExpired() || FServer->state() == QProcess::NotRunning) {
      const QString err = QString::fromLocal8Bit(FServer->readAllStandardError()).trimmed();
      Stop();
      return Fail(QStringLiteral("Xvfb did not report a display: %1").arg(err));
    }
    FServer->waitForReadyRead(PollInterval);
    said += FServer->readAllStandardOutput();
  }
  // Example: the server writing "3\n" gives the display ":3".
  FDisplay = QLatin1Char(':') + QString::fromLatin1(said).trimmed();
  return true;
}

// Asks the server to end and kills it only if it has not ended within ToolTimeout. Resetting
// FServer makes Running() false and turns a second Stop into a no-op.
void TXServerSession::Stop() {
  if (!FServer) return;
  if (FServer->state() != QProcess::NotRunning) {
    FServer->terminate();
    if (!FServer->waitForFinished(ToolTimeout)) {
      FServer->kill();
      FServer->waitForFinished(ToolTimeout);
    }
  }
  FServer.reset();
}

bool TXServerSession::Running() const {
  return FServer && FServer->state() == QProcess::Running;
}

// Built from the test's own environment on every call, so DISPLAY always names the current server.
// WAYLAND_DISPLAY is removed so no program reaches a Wayland session outside this server.
QProcessEnvironment TXServerSession::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), FDisplay);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

// Merged channels let Output gather stdout and stderr in the order they were written. FPrograms
// owns the process, and FOutputs keeps its text, so the returned pointer stays valid until the
// session ends.
QProcess* TXServerSession::Launch(const QString& Program, const QStringList& Arguments,
                                  const QString& Folder) {
  auto process = std::make_unique<QProcess>();
  EndWithParent(*process);
  process->setProcessEnvironment(Environment());
  process->setProcessChannelMode(QProcess::MergedChannels);
  if (!Folder.isEmpty()) process->setWorkingDirectory(Folder);
  process->start(Program, Arguments);
  process->waitForStarted(ToolTimeout);
  FPrograms.push_back(std::move(process));
  FOutputs.emplace_back(FPrograms.back().get(), QString());
  return FPrograms.back().get();
}

// readAll takes the buffered bytes out of the process, so they are appended to the kept text and
// the whole text is answered. A process not launched by this session gives an empty string.
QString TXServerSession::Output(QProcess* Process) {
  for (auto& [process, text] : FOutputs) {
    if (process != Process) continue;
    text += QString::fromUtf8(Process->readAll());
    return text;
  }
  return {};
}

// Output is collected on both paths, so the process's last writes are kept after it ends. A
// timeout and a crash both answer -1.
int TXServerSession::WaitForExit(QProcess* Process, int TimeoutMs) {
  if (Process->state() != QProcess::NotRunning && !Process->waitForFinished(TimeoutMs)) {
    Process->kill();
    Process->waitForFinished(ToolTimeout);
    Output(Process);
    return -1;
  }
  Output(Process);
  return Process->exitStatus() == QProcess::NormalExit ? Process->exitCode() : -1;
}

// stdout is taken before the exit status is checked, so Output gets what the tool printed even
// when it failed. stderr goes into the reason.
bool TXServerSession::RunTool(const QString& Program, const QStringList& Arguments,
                              QByteArray* Output) {
  QProcess tool;
  EndWithParent(tool);
  tool.setProcessEnvironment(Environment());
  tool.start(Program, Arguments);
  if (!tool.waitForFinished(ToolTimeout)) {
    tool.kill();
    tool.waitForFinished(ToolTimeout);
    return Fail(QStringLiteral("%1 %2 did not finish").arg(Program, Arguments.join(u' ')));
  }
  if (Output) *Output = tool.readAllStandardOutput();
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
    return Fail(QStringLiteral("%1 %2 failed: %3")
                    .arg(Program, Arguments.join(u' '),
                         QString::fromLocal8Bit(tool.readAllStandardError()).trimmed()));
  return true;
}

// Output is set even when the run failed; it is then whatever the tool printed, possibly empty.
bool TXServerSession::Xdotool(const QStringList& Arguments, QString* Output) {
  QByteArray out;
  const bool ok = RunTool(QStringLiteral("xdotool"), Arguments, &out);
  if (Output) *Output = QString::fromUtf8(out).trimmed();
  return ok;
}

// Condition is checked before the clock, so it runs at least once even with a timeout of 0. A wait
// can overrun TimeoutMs by one poll plus one Condition call.
bool TXServerSession::WaitUntil(const std::function<bool()>& Condition, int TimeoutMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (Condition()) return true;
    if (clock.elapsed() > TimeoutMs) return false;
    QThread::msleep(PollInterval);
  }
}

QStringList TXServerSession::FindWindows(const QString& NamePattern) {
  QString ids;
  // xdotool answers 1 when nothing matches: that is "none yet", not a failure.
  Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
           NamePattern},
          &ids);
  // Empty output gives an empty list. The failure reason Xdotool left in FReason stays there.
  return ids.split(u'\n', Qt::SkipEmptyParts);
}

// Parses the KEY=value lines of --shell output; a missing line leaves that value 0. Example: X=30,
// Y=40, WIDTH=120 and HEIGHT=100 give QRect(30, 40, 120, 100).
QRect TXServerSession::WindowGeometry(unsigned long Id) {
  QString shell;
  if (!Xdotool(
          {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(Id)},
          &shell))
    return {};
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
  for (const QString& line : shell.split(u'\n'))
    for (int i = 0; i < 4; ++i)
      if (line.startsWith(QLatin1String(names[i])))
        values[i] = line.mid(static_cast<qsizetype>(qstrlen(names[i]))).toInt();
  return QRect(values[0], values[1], values[2], values[3]);
}

TWindow TXServerSession::WaitForWindow(const QString& NamePattern, int TimeoutMs) {
  TWindow window;
  const bool found = WaitUntil(
      [&] {
        const QStringList ids = FindWindows(NamePattern);
        if (ids.isEmpty()) return false;
        // The last listed id is taken. A window that vanished before its geometry was read has
        // width 0, which counts as not found yet and is tried again.
        window.Id = ids.back().toULong();
        window.Geometry = WindowGeometry(window.Id);
        return window.Geometry.width() > 0;
      },
      TimeoutMs);
  if (!found) {
    Fail(QStringLiteral("no window named like \"%1\" came within %2 ms")
             .arg(NamePattern)
             .arg(TimeoutMs));
    return {};
  }
  return window;
}

bool TXServerSession::WaitForSettled(const TWindow& Window, int TimeoutMs) {
  // `before` starts null, so the first look never counts. Settled needs two consecutive equal
  // screenshots whose centre is not black, which takes at least one poll interval.
  QImage before;
  if (WaitUntil(
          [&] {
            const QImage now = Screenshot(Window);
            const bool settled = !now.isNull() && now == before &&
                                 now.pixel(now.width() / 2, now.height() / 2) != qRgb(0, 0, 0);
            before = now;
            return settled;
          },
          TimeoutMs))
    return true;
  return Fail(QStringLiteral("the window was not drawn and still within %1 ms").arg(TimeoutMs));
}

// TimeoutMs applies to each wait in turn: once for the window to show and once for it to be drawn.
// The whole call can take up to twice as long.
TWindow TXServerSession::WaitForDrawnWindow(const QString& NamePattern, int TimeoutMs) {
  TWindow window = WaitForWindow(NamePattern, TimeoutMs);
  if (!window.Id) return window;
  // The window's own picture, not the screen's: a window manager's frame is dumped without the
  // window inside it. Not "still" as WaitForSettled asks: a dialog's text cursor blinks.
  if (WaitUntil(
          [&] {
            QByteArray dump;
            if (!RunTool(QStringLiteral("xwd"),
                         {QStringLiteral("-id"), QString::number(window.Id),
                          QStringLiteral("-silent"), QStringLiteral("-display"), FDisplay},
                         &dump))
              return false;
            const QImage picture = DecodeXwd(dump);
            return !picture.isNull() &&
                   picture.pixel(picture.width() / 2, picture.height() / 2) != qRgb(0, 0, 0);
          },
          TimeoutMs)) {
    // Where it is now: a window manager places and frames a window after it maps.
    window.Geometry = WindowGeometry(window.Id);
    if (window.Geometry.width() > 0) return window;
  }
  Fail(QStringLiteral("the window named like \"%1\" was not drawn within %2 ms")
           .arg(NamePattern)
           .arg(TimeoutMs));
  return {};
}

// Done is checked before each send, so an effect already there sends nothing. A failing Send stops
// at once. Example: with 3 attempts and Done first holding after the second send, Send runs twice.
bool TXServerSession::SendUntil(const std::function<bool()>& Send,
                                const std::function<bool()>& Done, int Attempts, int WaitMs) {
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    if (Done()) return true;
    if (!Send()) return false;
    if (WaitUntil(Done, WaitMs)) return true;
  }
  return Fail(QStringLiteral("the input was sent %1 times and had no effect within %2 ms each")
                  .arg(Attempts)
                  .arg(WaitMs));
}

TWindow TXServerSession::ClickForWindow(const TWindow& Window, int X, int Y,
                                        const QString& NamePattern, int Button, int WaitMs) {
  if (!SendUntil([&] { return Click(Window, X, Y, Button); },
                 [&] { return !FindWindows(NamePattern).isEmpty(); }, InputAttempts, WaitMs))
    return {};
  // Once the window shows, drawing is awaited with the default timeout, not WaitMs.
  return WaitForDrawnWindow(NamePattern);
}

bool TXServerSession::ClickForNoWindow(const TWindow& Window, int X, int Y,
                                       const QString& NamePattern) {
  return SendUntil([&] { return Click(Window, X, Y); },
                   [&] { return FindWindows(NamePattern).isEmpty(); });
}

TWindow TXServerSession::KeyForWindow(const QString& Keys, const QString& NamePattern) {
  if (!SendUntil([&] { return Key(Keys); }, [&] { return !FindWindows(NamePattern).isEmpty(); }))
    return {};
  return WaitForDrawnWindow(NamePattern);
}

bool TXServerSession::KeyForNoWindow(const QString& Keys, const QString& NamePattern) {
  return SendUntil([&] { return Key(Keys); }, [&] { return FindWindows(NamePattern).isEmpty(); });
}

// Fails only when a matching window is still listed after TimeoutMs; a window gone at the first
// look answers true at once.
bool TXServerSession::WaitForNoWindow(const QString& NamePattern, int TimeoutMs) {
  if (WaitUntil([&] { return FindWindows(NamePattern).isEmpty(); }, TimeoutMs)) return true;
  return Fail(QStringLiteral("a window named like \"%1\" is still there after %2 ms")
                  .arg(NamePattern)
                  .arg(TimeoutMs));
}

QString TXServerSession::WindowName(const TWindow& Window) {
  QString name;
  if (!Xdotool({QStringLiteral("getwindowname"), QString::number(Window.Id)}, &name)) return {};
  return name;
}

// "." matches any name that has a character, so this lists the visible windows. It makes one extra
// xdotool run per window to read each name.
QString TXServerSession::WindowNames() {
  QString names;
  for (const QString& id : FindWindows(QStringLiteral(".")))
    names += WindowName(TWindow{id.toULong(), {}}) + u'\n';
  return names;
}

// The focus is compared with the window id as decimal text. A failed xdotool run counts as "not
// yet" until the timeout.
bool TXServerSession::WaitForFocus(const TWindow& Window, int TimeoutMs) {
  const QString id = QString::number(Window.Id);
  if (WaitUntil(
          [&] {
            QString focus;
            return Xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &focus) &&
                   focus.trimmed() == id;
          },
          TimeoutMs))
    return true;
  return Fail(QStringLiteral("window %1 did not get the keyboard focus within %2 ms")
                  .arg(id)
                  .arg(TimeoutMs));
}

// Window-relative coordinates are turned into screen coordinates with the geometry held in Window,
// so that geometry must still be current.
bool TXServerSession::MoveTo(const TWindow& Window, int X, int Y) {
  // No --sync: it waits for a motion that never comes when the pointer is already there. The
  // server takes XTEST events in order, so a click after the move lands where it should.
  return Xdotool({QStringLiteral("mousemove"), QString::number(Window.Geometry.x() + X),
                  QString::number(Window.Geometry.y() + Y)});
}

bool TXServerSession::Click(const TWindow& Window, int X, int Y, int Button, int Count) {
  if (!MoveTo(Window, X, Y)) return false;
  // Moving first makes the click land at (X, Y). --repeat sends Count clicks, so Count 2 is a
  // double click.
  return Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count),
                  QString::number(Button)});
}

// Intermediate points use integer division. Example: from (10, 10) to (50, 30), step 4 of 8 moves
// to (30, 20), and step 8 reaches (50, 30) exactly.
bool TXServerSession::Drag(const TWindow& Window, int X1, int Y1, int X2, int Y2) {
  if (!MoveTo(Window, X1, Y1) || !Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
    return false;
  for (int step = 1; step <= DragSteps; ++step) {
    if (!MoveTo(Window, X1 + (X2 - X1) * step / DragSteps, Y1 + (Y2 - Y1) * step / DragSteps))
      return false;
  }
  return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// A 30 ms delay between keys gives the program time to handle each combination before the next
// arrives.
bool TXServerSession::Key(const QStringList& Keys) {
  return Xdotool(
      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + Keys);
}

bool TXServerSession::Type(const QString& Text) {
  return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Text});
}

QImage TXServerSession::Screenshot() {
  QByteArray dump;
  if (!RunTool(QStringLiteral("xwd"),
               {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-display"),
                FDisplay},
               &dump))
    return {};
  QImage image = DecodeXwd(dump);
  if (image.isNull()) {
    Fail(QStringLiteral("xwd wrote no picture that could be read"));
    return image;
  }
  // A dump of the root window has been seen to leave a second top-level window (a dialog over
  // its owner) black although it is drawn: each top-level window is dumped on its own and laid
  // over the root's picture, from the bottom of the stack to the top.
  QByteArray tree;
  // Reason() is saved and restored so that the xwininfo run and the per-window dumps, whose
  // failures are skipped, do not replace the reason left by earlier calls.
  const QString reason = FReason;
  if (!RunTool(QStringLiteral("xwininfo"),
               {QStringLiteral("-root"), QStringLiteral("-children"), QStringLiteral("-display"),
                FDisplay},
               &tree))
    return image;
  // "     0x200010 "Save Form1 As": ("ryxdesign" "ryxdesign")  624x412+178+104  +178+104":
  // the id first, the place on the screen last; xwininfo lists the topmost window first.
  static const QRegularExpression child(QStringLiteral(
      R"(^\s+(0x[0-9a-f]+)\s.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)"));
  QStringList lines = QString::fromLocal8Bit(tree).split(u'\n');
  // xwininfo lists the topmost window first, so the list is reversed. Windows then paint bottom to
  // top, and the top one ends up visible.
  std::reverse(lines.begin(), lines.end());
  QPainter painter(&image);
  for (const QString& line : lines) {
    const QRegularExpressionMatch m = child.match(line);
    // Header lines and other text fail the pattern and are skipped, as are windows below the size
    // limit.
    if (!m.hasMatch() || m.captured(2).toInt() < MinDumpedWindow ||
        m.captured(3).toInt() < MinDumpedWindow)
      continue;
    QByteArray window;
    // A window that is not mapped cannot be dumped: it is left out.
    if (!RunTool(QStringLiteral("xwd"),
                 {QStringLiteral("-id"), m.captured(1), QStringLiteral("-silent"),
                  QStringLiteral("-display"), FDisplay},
                 &window))
      continue;
    const QImage picture = DecodeXwd(window);
    // Each window is laid over the screen at the position captured from the last "+x+y" of its
    // line.
    if (!picture.isNull())
      painter.drawImage(QPoint(m.captured(4).toInt(), m.captured(5).toInt()), picture);
  }
  FReason = reason;
  return image;
}

QImage TXServerSession::Screenshot(const TWindow& Window) {
  const QImage screen = Screenshot();
  // Takes the whole screen, overlays included, and crops it to the geometry held in Window.
  return screen.isNull() ? screen : screen.copy(Window.Geometry);
}

QString TXServerSession::SaveScreenshot(const QString& Name) {
  return SaveImage(Screenshot(), Name);
}

QString TXServerSession::SaveImage(const QImage& Image, const QString& Name) {
  // A null image answers an empty path without changing Reason(), so the reason from the failed
  // screenshot is kept.
  if (Image.isNull()) return {};
  QDir().mkpath(FScreenshotDir);
  const QString path = QDir(FScreenshotDir).filePath(Name + QStringLiteral(".png"));
  if (!Image.save(path)) {
    Fail(QStringLiteral("%1 could not be written").arg(path));
    return {};
  }
  return path;
}

bool TXServerSession::WaitForChange(const TWindow& Window, const QImage& Before, int TimeoutMs) {
  // Each poll takes a full screenshot, including a dump per top-level window, so one poll can take
  // much longer than PollInterval.
  return WaitUntil([&] { return Screenshot(Window) != Before; }, TimeoutMs)
             ? true
             : Fail(QStringLiteral("the window did not change within %1 ms").arg(TimeoutMs));
}

} // namespace xtest
