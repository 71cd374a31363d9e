// Paper sizes of the standard paper codes, each in the unit its size is defined in, and the
// inch/millimetre conversions.
#include "ryxcore/output/RyxUtil.h"

#include <array>
#include <utility>

namespace ryx {

namespace {

constexpr double MMPerInch = 25.4;
constexpr int LandscapeOrientation = 2;

// Portrait size of one paper code.
struct TPaperSizeEntry {
  int Code;
  bool InMM; // the size is defined in millimetres (else in inches)
  double Width;
  double Length;
};

constexpr auto Inch(int code, double width, double length) {
  return TPaperSizeEntry{code, false, width, length};
}
constexpr auto MM(int code, double width, double length) {
  return TPaperSizeEntry{code, true, width, length};
}

constexpr std::array PaperSizes{
    Inch(1, 8.5, 11),      Inch(2, 8.5, 11),     Inch(3, 11, 17),        Inch(4, 17, 11),
    Inch(5, 8.5, 14),      Inch(6, 5.5, 8.5),    Inch(7, 7.25, 10.5),    MM(8, 297, 420),
    MM(9, 210, 297),       MM(10, 210, 297),     MM(11, 148, 210),       MM(12, 250, 354),
    MM(13, 182, 257),      Inch(14, 8.5, 13),    MM(15, 215, 275),       Inch(16, 10, 14),
    Inch(17, 11, 17),      Inch(18, 8.5, 11),    Inch(19, 3.875, 8.875), Inch(20, 4.125, 9.5),
    Inch(21, 4.5, 10.375), Inch(22, 4.75, 11),   Inch(23, 5, 11.5),      Inch(24, 17, 22),
    Inch(25, 22, 34),      Inch(26, 34, 44),     MM(27, 110, 220),       MM(28, 162, 229),
    MM(29, 324, 458),      MM(30, 229, 324),     MM(31, 114, 162),       MM(32, 114, 229),
    MM(33, 250, 353),      MM(34, 176, 250),     MM(35, 176, 125),       MM(36, 110, 230),
    Inch(37, 3.875, 7.5),  Inch(38, 3.625, 6.5), Inch(39, 14.875, 11),   Inch(40, 8.5, 12),
    Inch(41, 8.5, 13),     MM(42, 250, 353),     MM(43, 100, 148),       Inch(44, 9, 11),
    Inch(45, 10, 11),      Inch(46, 15, 11),     MM(47, 220, 220),       Inch(50, 9.5, 12),
    Inch(51, 9.5, 15),     Inch(52, 11.69, 18),  Inch(53, 9.27, 12.69),  Inch(54, 8.5, 11),
    MM(55, 210, 297),      Inch(56, 9.5, 12),    MM(57, 227, 356),       MM(58, 305, 487),
    Inch(59, 8.5, 12.69),  MM(60, 210, 330),     MM(61, 148, 210),       MM(62, 182, 257),
    MM(63, 322, 445),      MM(64, 174, 235),     MM(65, 201, 276),       MM(66, 420, 594),
    MM(67, 297, 420),      MM(68, 322, 445),     MM(69, 200, 148),       MM(70, 105, 148),
    Inch(75, 11, 8.5),     MM(76, 420, 297),     MM(77, 297, 210),       MM(78, 210, 148),
    MM(79, 364, 257),      MM(80, 257, 182),     MM(81, 148, 100),       MM(82, 148, 200),
    MM(83, 148, 105),      MM(88, 128, 182),     MM(89, 182, 128),       Inch(90, 12, 11),
    MM(93, 146, 215),      MM(94, 97, 151),      MM(95, 97, 151),        MM(96, 102, 165),
    MM(97, 102, 176),      MM(98, 125, 176),     MM(99, 110, 208),       MM(100, 110, 220),
    MM(101, 120, 230),     MM(102, 160, 230),    MM(103, 120, 309),      MM(104, 229, 324),
    MM(105, 324, 458),     MM(109, 165, 102),    MM(110, 176, 102),      MM(111, 176, 125),
    MM(112, 208, 110),     MM(113, 220, 110),    MM(114, 230, 120),      MM(115, 230, 160),
    MM(116, 309, 120),     MM(117, 324, 229),    MM(118, 458, 324),      Inch(256, 0, 0),
};

const TPaperSizeEntry* FindPaperSize(int paperCode) {
  for (const auto& entry : PaperSizes)
    if (entry.Code == paperCode) return &entry;
  return nullptr;
}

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
  if (const TPaperSizeEntry* entry = FindPaperSize(paperCode)) {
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

} // namespace ryx
