// The real-X harness itself: a server starts on a display of its own, programs launched on it see
// that display, the screen and a window are read back, and stopping the server ends it and its
// programs.
#include "tests/support/XServerSession.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(XServerSessionTest, AServerStartsIsReadAndStops) {
  xtest::TXServerSession x(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  if (!x.Start(640, 480)) GTEST_SKIP() << x.Reason().toStdString();
  EXPECT_TRUE(x.Display().startsWith(u':'));
  QProcess* program = x.Launch(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
  EXPECT_EQ(x.WaitForExit(program), 0);
  EXPECT_EQ(x.Output(program).trimmed(), QStringLiteral("640 480"));
  const QImage screen = x.Screenshot();
  EXPECT_EQ(screen.size(), QSize(640, 480)) << x.Reason().toStdString();

  // A window shows where it was placed, and its picture is read back from the screen.
  QProcess* logo = x.Launch(QStringLiteral("xlogo"),
                            {QStringLiteral("-geometry"), QStringLiteral("120x100+30+40")});
  const xtest::TWindow window = x.WaitForWindow(QStringLiteral("^xlogo$"));
  ASSERT_NE(window.Id, 0u) << x.Reason().toStdString();
  EXPECT_EQ(window.Geometry, QRect(30, 40, 120, 100));
  const QImage picture = x.Screenshot(window);
  EXPECT_EQ(picture.size(), QSize(120, 100));
  EXPECT_NE(picture.pixel(2, 2), picture.pixel(60, 50)) << "the logo is drawn on its background";
  x.SaveImage(picture, QStringLiteral("xserver-session-xlogo"));
  EXPECT_TRUE(x.Running());
  x.Stop();
  EXPECT_FALSE(x.Running());
  EXPECT_NE(x.WaitForExit(logo), -1) << "a program loses its display and ends";
}

TEST(XServerSessionTest, WhatIsNotAWindowDumpDecodesToNothing) {
  EXPECT_TRUE(xtest::DecodeXwd(QByteArray()).isNull());
  EXPECT_TRUE(xtest::DecodeXwd(QByteArray(200, '\x01')).isNull());
}

} // namespace
