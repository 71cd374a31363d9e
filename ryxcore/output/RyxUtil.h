// Utility functions of the output engine: paper sizes of the standard paper codes with the inch
// and millimetre conversions, and the drawing and device helpers. Each group is a section of its
// own, implemented in its own source file.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QString>
#include <cstdint>

namespace ryx {

// ---------------------------------------------------------------------------------------------
// Paper sizes (RyxUtilPaper.cpp)

// Units of RyxPaperSizeUnit.
inline constexpr std::uint16_t RyxPaperUnitInch = 0;
inline constexpr std::uint16_t RyxPaperUnitMM = 1;

// x inches in millimetres (x times 25.4).
double RyxInchToMM(double x);
// x millimetres in inches (x divided by 25.4).
double RyxMMtoInch(double x);

// The physical size of a paper code (the printer's paper codes: 1 Letter, 9 A4, 256 a
// user-defined size...). Each code's size is defined either in inches or in millimetres; unit
// RyxPaperUnitInch (0) converts millimetre entries to inches, RyxPaperUnitMM (1) converts inch
// entries to millimetres, any other unit gives every entry in the unit it is defined in.
// Orientation 2 (landscape) exchanges the two results; any other orientation gives them
// portrait. A code without a size (256, 0, 48, 49, codes above 118 and negative ones among
// others) gives 0 by 0.
void RyxPaperSizeUnit(int orientation, int paperCode, double& width, double& length,
                      std::uint16_t unit);
// RyxPaperSizeUnit in millimetres.
void RyxPaperSizeMM(int orientation, int paperCode, double& width, double& length);
// RyxPaperSizeUnit in inches.
void RyxPaperSizeInch(int orientation, int paperCode, double& width, double& length);

// ---------------------------------------------------------------------------------------------
// Justified text (RyxUtilText.cpp)

// Draws Text (without its trailing blanks) at (X, Y) on DC. With inner blanks and not
// EndParagraph the text is stretched from X to Rect.Right; otherwise it is drawn in its natural
// width in the DC's horizontal alignment, kept inside FullRect (a wider text has its inner blanks
// narrowed). A centred text is drawn from its left end and leaves the DC left-aligned.
void RyxTextJustify(platform::HDC DC, const platform::TRect& Rect, int X, int Y,
                    const QString& Text, bool EndParagraph, const platform::TRect& FullRect);
// Draws Text at (X, Y) character by character so that it fills Width pixels: its inner blanks
// (those between the first and the last non-blank) share the difference to its natural width,
// each taking an equal part of what is still free (truncated), the last one the rest. The DC's
// text alignment is the same afterwards.
void RyxSetTextJustify(platform::HDC DC, int X, int Y, const QString& Text, int Width);

} // namespace ryx
