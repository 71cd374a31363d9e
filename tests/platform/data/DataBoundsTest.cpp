// The watchdog of the run's bounds, started as the programs start it: before the program makes
// its application object.
#include "platform/data/DataBounds.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::TDataBounds;

// Samples of the memory the watchdog takes before the application is made.
constexpr int SamplesBeforeTheApplication = 5;

TEST(DataBoundsTest, TheWatchdogLeavesQtsMainThreadToTheProgram) {
  // The designer and "ryx" set the bounds first, then make their application: the watchdog
  // looks at the memory in between. The application must still run on the thread that made
  // it, or Qt wakes another thread for its window events and the program's windows take no
  // input.
  TDataBounds::SetMemoryLimit(TDataBounds::DefaultMemoryLimit);
  std::this_thread::sleep_for(TDataBounds::SamplePeriod * SamplesBeforeTheApplication);
  int argc = 1;
  char name[] = "DataBoundsTest";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  ASSERT_NE(QThread::currentThread()->eventDispatcher(), nullptr);
  EXPECT_EQ(QCoreApplication::eventDispatcher(), QThread::currentThread()->eventDispatcher());
}

} // namespace
