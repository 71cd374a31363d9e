// Paper sizes of the standard paper codes, each in the unit its size is defined in, the size of
// the page a printer setup describes, and the inch/millimetre conversions. The sizes come from
// the printer layer's paper table, so that the viewer, the converter and the printer agree.
#include "ryxcore/output/RyxUtil.h"

#include "ryxcore/output/RyxSetup.h"

#include "platform/printers/DeviceMode.h"

#include <utility>

namespace ryx {

namespace {

constexpr double MMPerInch = 25.4;
constexpr int LandscapeOrientation = 2;

} // namespace

double RyxInchToMM(double x) {
  return x * MMPerInch;
}

double RyxMMtoInch(double x) {
  return x / MMPerInch;
}

void RyxPaperSizeUnit(int orientation, int paperCode, double& width, double& length,
                      std::uint16_t unit) {
  width = 0;
  length = 0;
  if (const auto entry = platform::StandardPaperDefinition(paperCode)) {
    width = entry->Width;
    length = entry->Length;
    if (unit == RyxPaperUnitMM && !entry->InMM) {
      width = RyxInchToMM(width);
      length = RyxInchToMM(length);
    } else if (unit == RyxPaperUnitInch && entry->InMM) {
      width = RyxMMtoInch(width);
      length = RyxMMtoInch(length);
    }
  }
  if (orientation == LandscapeOrientation) std::swap(width, length);
}

void RyxPaperSizeMM(int orientation, int paperCode, double& width, double& length) {
  RyxPaperSizeUnit(orientation, paperCode, width, length, RyxPaperUnitMM);
}

void RyxPaperSizeInch(int orientation, int paperCode, double& width, double& length) {
  RyxPaperSizeUnit(orientation, paperCode, width, length, RyxPaperUnitInch);
}

void RyxPageSizeInch(const TRyxPrinterSetup& Setup, double& Width, double& Length) {
  RyxPaperSizeInch(Setup.Orientation(), Setup.PaperSize(), Width, Length);
  if (Width > 0 && Length > 0) return;
  Width = Setup.Width();
  Length = Setup.Length();
  if (Setup.Orientation() == LandscapeOrientation) std::swap(Width, Length);
}

} // namespace ryx
