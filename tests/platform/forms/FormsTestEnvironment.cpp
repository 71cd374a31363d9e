// The Qt application of the forms tests: one QApplication for the whole program (offscreen when
// there is no display), made before any test runs.
#include "platform/forms/FormsBridge.h"

#include <gtest/gtest.h>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override { platform::EnsureWidgetApplication(); }
};

const auto* const QtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace
