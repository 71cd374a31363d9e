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

TEST(XServerSessionTest, AnInputIsSentAgainOnlyWhileItsEffectIsMissing) {
  xtest::TXServerSession x(QStringLiteral(RYX_TEST_OUTPUT_DIR));
  constexpr int WaitMs = 100;
  int sent = 0;
  const auto send = [&] {
    ++sent;
    return true;
  };
  // Taken the first time: sent once.
  EXPECT_TRUE(x.SendUntil(
      send, [&] { return sent >= 1; }, 3, WaitMs));
  EXPECT_EQ(sent, 1);
  // Already there: not sent at all.
  EXPECT_TRUE(x.SendUntil(
      send, [] { return true; }, 3, WaitMs));
  EXPECT_EQ(sent, 1);
  // Lost once: sent a second time, no more.
  EXPECT_TRUE(x.SendUntil(
      send, [&] { return sent >= 3; }, 3, WaitMs));
  EXPECT_EQ(sent, 3);
  // Never taken: sent as often as allowed, and the reason says so.
  sent = 0;
  EXPECT_FALSE(x.SendUntil(
      send, [] { return false; }, 3, WaitMs));
  EXPECT_EQ(sent, 3);
  EXPECT_EQ(x.Reason(),
            QStringLiteral("the input was sent 3 times and had no effect within 100 ms each"));
  // An input that cannot be sent is not sent again.
  int failed = 0;
  const auto fail = [&] {
    ++failed;
    return false;
  };
  EXPECT_FALSE(x.SendUntil(
      fail, [] { return false; }, 3, WaitMs));
  EXPECT_EQ(failed, 1);
}

TEST(XServerSessionTest, WhatIsNotAWindowDumpDecodesToNothing) {
  EXPECT_TRUE(xtest::DecodeXwd(QByteArray()).isNull());
  EXPECT_TRUE(xtest::DecodeXwd(QByteArray(200, '\x01')).isNull());
}

} // namespace
