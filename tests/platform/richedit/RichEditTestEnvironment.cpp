// Gives the rich-edit tests an application object: fonts and controls need one.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TRichEditEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QApplication::instance()) FApp = std::make_unique<QApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[16] = "RichEditTest";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};

[[maybe_unused]] auto* const Environment =
    ::testing::AddGlobalTestEnvironment(new TRichEditEnvironment);

} // namespace
