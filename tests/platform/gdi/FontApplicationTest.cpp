// Text drawn in a program that ends its Qt application and makes another one (a test program
// that gives every window test an application of its own does): the fonts realized under the
// first application are not used under the second, whose text draws as under the first.
#include "GdiTestUtil.h"

#include "platform/gdi/FontService.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using gditest::InkBox;
using gditest::TSurface;

namespace {

// A Qt application of the test's own for as long as it lives (offscreen unless told otherwise).
class TOwnApplication {
public:
  TOwnApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FApplication = std::make_unique<QGuiApplication>(FArgc, FArgv);
  }

private:
  int FArgc = 1;
  char FName[24] = "FontApplicationTest";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QGuiApplication> FApplication;
};

// 20 px Arial, selected into Dc.
void SelectArial(TDeviceContext& Dc) {
  LOGFONTW f;
  f.lfHeight = -20;
  f.lfWeight = FW_NORMAL;
  f.SetFaceName(QStringLiteral("Arial"));
  Dc.SelectObject(CreateFontIndirectW(f));
  Dc.SetBkMode(TRANSPARENT);
}

// "HHH" drawn at (10, 10) on a fresh surface: the bounding box of its ink.
QRect InkOfText() {
  TSurface s(200, 60);
  SelectArial(*s.Dc);
  s.Dc->TextOutW(10, 10, u"HHH");
  DeleteObject(s.Dc->SelectObject(GetStockObject(SYSTEM_FONT)));
  return InkBox(s.Done());
}

TEST(FontApplication, TextDrawsTheSameUnderASecondApplication) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program makes its own applications";
  QRect first;
  {
    TOwnApplication app;
    first = InkOfText();
  }
  ASSERT_FALSE(first.isEmpty());
  TOwnApplication app;
  EXPECT_EQ(InkOfText(), first);
}

// A context that drew text under the first application draws the same text under the next.
TEST(FontApplication, AContextKeptAcrossApplicationsDrawsItsTextAgain) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program makes its own applications";
  TSurface s(200, 100);
  {
    TOwnApplication app;
    SelectArial(*s.Dc);
    s.Dc->TextOutW(10, 10, u"HHH");
  }
  TOwnApplication app;
  s.Dc->TextOutW(10, 60, u"HHH");
  DeleteObject(s.Dc->SelectObject(GetStockObject(SYSTEM_FONT)));
  const QImage& image = s.Done();
  const QRect first = InkBox(image.copy(0, 0, 200, 50));
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(InkBox(image.copy(0, 50, 200, 50)), first);
}

} // namespace
