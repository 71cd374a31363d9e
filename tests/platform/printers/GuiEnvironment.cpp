// Gives the printer tests a QGuiApplication: fonts and PDF output need one.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TGuiEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QGuiApplication::instance()) FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[16] = "PrintersTest";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QGuiApplication> FApp;
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

} // namespace
