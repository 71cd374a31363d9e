// The viewer on a real X server: starts Xvfb, shows a page file in the viewer window through the
// xcb platform, grabs the screen from the X server and compares the page area with the same page
// rendered to PNG by "ryx convert" at the screen's 96 dots per inch; and "ryx view" with and
// without a display. The parts that need Xvfb are skipped when it is not installed.
#include "ryxcore/output/RyxView.h"

#include "tests/apps/ryx/ProcessRun.h"
#include "tests/ryxcore/output/ViewerSupport.h"

#include "ryxcore/output/RyxPrev.h"

#include "platform/forms/FormsBridge.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace ryx {
namespace {

// Pixels whose colour channels differ by more than this count as different: the two images are
// drawn by the same painter from the same records, so only the X server's colour handling may
// differ by a step.
constexpr int ChannelTolerance = 2;

bool Same(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) <= ChannelTolerance &&
         std::abs(qGreen(A) - qGreen(B)) <= ChannelTolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= ChannelTolerance;
}

// An X server of its own for the test's life, on a display number nobody uses.
class TXServer {
public:
  TXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    // Tests run side by side: a server that finds its display taken (another test's server
    // started there first) ends at once, and the next display is tried.
    for (int attempt = 0; attempt < 20 && !FRunning; ++attempt, ++FDisplay) {
      while (QFile::exists(Socket()) ||
             QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(FDisplay)))
        ++FDisplay;
      FServer.start(xvfb,
                    {Name(), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"), QStringLiteral("96"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!FServer.waitForStarted(5000)) return;
      for (int i = 0; i < 100 && !QFile::exists(Socket()) && FServer.state() == QProcess::Running;
           ++i)
        QThread::msleep(50);
      FRunning = QFile::exists(Socket()) && FServer.state() == QProcess::Running && OwnsLock();
      if (FRunning) return;
      FServer.kill();
      FServer.waitForFinished(5000);
    }
  }
  ~TXServer() {
    FServer.terminate();
    FServer.waitForFinished(5000);
  }
  bool Running() const { return FRunning; }
  // ":90".
  QString Name() const { return QStringLiteral(":%1").arg(FDisplay); }

private:
  QString Socket() const { return QStringLiteral("/tmp/.X11-unix/X%1").arg(FDisplay); }
  // The display's lock file names this server's process (not another test's server).
  bool OwnsLock() const {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(FDisplay));
    if (!lock.open(QIODevice::ReadOnly)) return false;
    return lock.readAll().trimmed().toLongLong() == FServer.processId();
  }

  QProcess FServer;
  int FDisplay = 90;
  bool FRunning = false;
};

TEST(RyxViewXvfbTest, TheShownPageEqualsThePageRenderedByConvert) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program makes its own application";
  TXServer server;
  if (!server.Running()) GTEST_SKIP() << "no Xvfb (scripts/setup-deps.sh installs it)";

  QTemporaryDir dir;
  viewer_test::TFileOptions o;
  o.Pages = 2;
  o.Description = QStringLiteral("On a real display");
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(o), dir.path(), QStringLiteral("shown.ryx"));
  QProcess convert;
  convert.start(QStringLiteral(RYX_BINARY),
                {QStringLiteral("convert"), file, dir.filePath(QStringLiteral("page.png"))});
  ASSERT_TRUE(convert.waitForFinished(30000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  const QImage expected(dir.filePath(QStringLiteral("page-1.png")));
  ASSERT_FALSE(expected.isNull());

  qputenv("DISPLAY", server.Name().toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "RyxViewXvfbTest";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  platform::SetScreenPixelsPerInch(96);

  platform::TComponentPtr<TRyxViewer> viewer(platform::TComponent::Create<TRyxViewer>(nullptr));
  viewer->SetBounds(0, 0, 900, 1000);
  viewer->LeftPreview->LoadFromFile(file);
  viewer->UpdatePage();
  viewer->SetZoom(rz100);
  viewer->Show();
  for (int i = 0; i < 40; ++i) {
    viewer_test::Pump();
    QThread::msleep(25);
  }
  QWidget* preview = viewer->LeftPreview->Handle();
  // The client area lies inside the preview's border.
  const int inset = viewer->LeftPreview->BorderInset();
  const QPoint origin = preview->mapToGlobal(QPoint(inset, inset));
  const QImage shown =
      QGuiApplication::primaryScreen()
          ->grabWindow(0, origin.x(), origin.y(), viewer->LeftPreview->ClientWidth(),
                       viewer->LeftPreview->ClientHeight())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  viewer_test::SaveScreenshot(shown, QStringLiteral("viewer-xvfb"));
  ASSERT_FALSE(shown.isNull());
  // The page area on show: the top left of the page, as far as the preview shows it.
  const int width = std::min(shown.width(), expected.width());
  const int height = std::min(shown.height(), expected.height());
  ASSERT_GT(width, 300);
  ASSERT_GT(height, 300);
  int different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!Same(shown.pixel(x, y), expected.pixel(x, y))) ++different;
  EXPECT_EQ(different, 0) << "of " << width * height << " pixels";
  // Something was drawn: the frame of the page's box.
  EXPECT_EQ(QColor(shown.pixel(96, 120)), QColor(Qt::black));
}

using process_test::TRun;

TRun RunView(const QStringList& Arguments, const QProcessEnvironment& Environment) {
  return process_test::RunProgram(QStringLiteral(RYX_BINARY),
                                  QStringList{QStringLiteral("view")} + Arguments, {}, Environment);
}

TEST(RyxViewXvfbTest, RyxViewSaysWhenThereIsNoDisplayAndShowsAFileWhenThereIsOne) {
  QTemporaryDir dir;
  const QString file =
      viewer_test::SaveFile(*viewer_test::MakeFile(1), dir.path(), QStringLiteral("one.ryx"));
  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  headless.remove(QStringLiteral("DISPLAY"));
  headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
  headless.remove(QStringLiteral("QT_QPA_PLATFORM"));
  TRun run = RunView({file}, headless);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: the viewer needs a window, and no display is "
                                    "available (set DISPLAY to an X display)\n")
                         .arg(file));
  headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  EXPECT_EQ(RunView({file}, headless).ExitCode, 1) << "an offscreen platform shows nobody";
  run = RunView({}, headless);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("ryx: view takes one page file\nUsage:")));

  TXServer server;
  if (!server.Running()) GTEST_SKIP() << "no Xvfb (scripts/setup-deps.sh installs it)";
  QProcessEnvironment x = headless;
  x.insert(QStringLiteral("DISPLAY"), server.Name());
  x.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QFile junk(QDir(dir.path()).filePath(QStringLiteral("junk.ryx")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a page file");
  junk.close();
  run = RunView({junk.fileName()}, x);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, QStringLiteral("ryx: %1: ERROR: not an RYX file\n").arg(junk.fileName()));
  // A page file opens the viewer, which waits for the user.
  QProcess viewer;
  viewer.setProcessEnvironment(x);
  viewer.start(QStringLiteral(RYX_BINARY), {QStringLiteral("view"), file});
  ASSERT_TRUE(viewer.waitForStarted(5000));
  EXPECT_FALSE(viewer.waitForFinished(2000)) << viewer.readAllStandardError().toStdString();
  viewer.kill();
  viewer.waitForFinished(5000);
}

} // namespace
} // namespace ryx
