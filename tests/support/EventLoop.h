// Runs Qt's event loop the way a program's app.exec() does, for tests of code that posts
// messages or starts timers: nothing is pumped by hand, so what only a hand-pumped queue would
// deliver is not delivered here either.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace looptest {

// Runs the event loop until Condition holds or TimeoutMs passes; answers whether it held.
inline bool RunEventLoopUntil(const std::function<bool()>& Condition, int TimeoutMs = 5000) {
  if (Condition()) return true;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  bool held = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    held = Condition();
    if (held || clock.elapsed() > TimeoutMs) loop.quit();
  });
  watch.start(5);
  loop.exec();
  return held;
}

} // namespace looptest
