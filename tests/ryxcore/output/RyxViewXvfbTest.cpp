// The viewer on a real X server: starts Xvfb, shows a page file in the viewer window through the
// xcb platform, grabs the screen from the X server and compares the page area with the same page
// rendered to PNG by "ryx convert" at the screen's 96 dots per inch. Skipped when Xvfb is not
// installed.
#include "ryxcore/output/RyxView.h"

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

TEST(RyxViewXvfbTest, TheShownPageEqualsThePageRenderedByConvert) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps.sh)";
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program makes its own application";

  // A display number nobody uses.
  int display = 90;
  while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
         QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
    ++display;
  QProcess server;
  server.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
                      QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  ASSERT_TRUE(server.waitForStarted(5000));
  for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); ++i)
    QThread::msleep(50);
  struct TStop {
    QProcess& Server;
    ~TStop() {
      Server.terminate();
      Server.waitForFinished(5000);
    }
  } stop{server};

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

  qputenv("DISPLAY", QStringLiteral(":%1").arg(display).toLatin1());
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

} // namespace
} // namespace ryx
