// Paper sizes of the paper codes in inches and millimetres, with orientation and units.
#include "ryxcore/output/RyxUtil.h"

#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/output/RyxSetup.h"

#include "platform/printers/DeviceMode.h"

#include <gtest/gtest.h>

namespace ryx {
namespace {

constexpr double Tolerance = 1e-9;

struct SizeCase {
  const char* Name;
  int Orientation;
  int Code;
  std::uint16_t Unit;
  double Width;
  double Length;
};

constexpr SizeCase SizeCases[] = {
    {"Letter in mm", 1, 1, RyxPaperUnitMM, 215.9, 279.4},
    {"Letter in inches", 1, 1, RyxPaperUnitInch, 8.5, 11},
    {"A4 landscape in inches", 2, 9, RyxPaperUnitInch, 297 / 25.4, 210 / 25.4},
    {"A4 in mm", 1, 9, RyxPaperUnitMM, 210, 297},
    {"Envelope #10 in mm", 1, 20, RyxPaperUnitMM, 104.775, 241.3},
    {"DL envelope in inches", 1, 27, RyxPaperUnitInch, 110 / 25.4, 220 / 25.4},
    {"PRC envelope 10 rotated in mm", 1, 118, RyxPaperUnitMM, 458, 324},
    {"Letter in its own unit", 1, 1, 2, 8.5, 11},
    {"A4 in its own unit", 1, 9, 7, 210, 297},
    {"A4 landscape in its own unit", 2, 9, 2, 297, 210},
    {"orientation 0 counts as portrait", 0, 5, RyxPaperUnitInch, 8.5, 14},
    {"orientation 3 counts as portrait", 3, 5, RyxPaperUnitInch, 8.5, 14},
    {"user-defined size", 1, 256, RyxPaperUnitInch, 0, 0},
    {"code 0", 1, 0, RyxPaperUnitMM, 0, 0},
    {"code 48 has no size", 1, 48, RyxPaperUnitMM, 0, 0},
    {"code 119", 2, 119, RyxPaperUnitInch, 0, 0},
    {"negative code", 1, -9, RyxPaperUnitMM, 0, 0},
};

TEST(RyxPaperSize, GivesSizeByCodeOrientationAndUnit) {
  for (const auto& c : SizeCases) {
    SCOPED_TRACE(c.Name);
    double width = -1, length = -1;
    RyxPaperSizeUnit(c.Orientation, c.Code, width, length, c.Unit);
    EXPECT_NEAR(width, c.Width, Tolerance);
    EXPECT_NEAR(length, c.Length, Tolerance);
  }
}

TEST(RyxPaperSize, MMAndInchFormsUseTheirUnit) {
  double w = 0, l = 0;
  RyxPaperSizeMM(1, 1, w, l);
  EXPECT_NEAR(w, 215.9, Tolerance);
  EXPECT_NEAR(l, 279.4, Tolerance);
  RyxPaperSizeInch(2, 9, w, l);
  EXPECT_NEAR(w, 11.6929, 1e-4);
  EXPECT_NEAR(l, 8.2677, 1e-4);
  RyxPaperSizeInch(1, 256, w, l);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(l, 0);
  EXPECT_DOUBLE_EQ(RyxInchToMM(2), 50.8);
  EXPECT_DOUBLE_EQ(RyxMMtoInch(50.8), 2);
}

// Every code with a standard name has a size, and the sizes are those the printer layer gives
// its papers (the program has one paper table): codes the printer layer does not know, the
// user-defined one among them, have none.
TEST(RyxPaperSize, NamedCodesHaveSizesAndEverySizeIsThePrinterLayers) {
  for (int code = -1; code <= 300; ++code) {
    SCOPED_TRACE(code);
    double w = 0, l = 0;
    RyxPaperSizeMM(1, code, w, l);
    const bool named = TRyxPrinterInfo::GetPaperName(code) != QStringLiteral("Letter") ||
                       code == platform::DMPAPER_LETTER;
    const bool sized = w > 0 && l > 0;
    if (named && code != platform::DMPAPER_USER) {
      EXPECT_TRUE(sized);
    }
    const auto standard = platform::StandardPaperSize(code);
    EXPECT_EQ(sized, standard.has_value());
    if (!sized || !standard) continue;
    // The printer layer rounds to whole tenths of a millimetre.
    EXPECT_NEAR(w * 10, standard->Width, 0.51);
    EXPECT_NEAR(l * 10, standard->Length, 0.51);
  }
}

// The page of a printer setup: a standard code by the table whatever length and width the setup
// holds, a user-defined paper (or a code without a size) by the setup's own, turned for landscape.
TEST(RyxPaperSize, PageSizeOfASetup) {
  struct TCase {
    const char* Name;
    int Orientation;
    int Code;
    double SetupWidth;
    double SetupLength;
    double Width;
    double Length;
  };
  constexpr TCase Cases[] = {
      {"A4 with Letter's length and width", 1, 9, 8.5, 11, 210 / 25.4, 297 / 25.4},
      {"A4 landscape", 2, 9, 8.5, 11, 297 / 25.4, 210 / 25.4},
      {"Legal", 1, 5, 8.5, 11, 8.5, 14},
      {"user-defined", 1, 256, 5, 7, 5, 7},
      {"user-defined landscape", 2, 256, 5, 7, 7, 5},
      {"a code without a size", 1, 48, 6, 9, 6, 9},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup setup;
    setup.SetOrientation(c.Orientation);
    setup.SetPaperSize(c.Code);
    setup.SetWidth(c.SetupWidth);
    setup.SetLength(c.SetupLength);
    double width = -1, length = -1;
    RyxPageSizeInch(setup, width, length);
    EXPECT_NEAR(width, c.Width, Tolerance);
    EXPECT_NEAR(length, c.Length, Tolerance);
  }
}

} // namespace
} // namespace ryx
