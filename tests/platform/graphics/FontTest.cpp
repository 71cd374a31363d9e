// Fonts, pens and brushes: point/pixel conversions, assignment, change events, published
// properties with their defaults, and the descriptions their handles are realised from.
#include "platform/gdi/DeviceContext.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Properties.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform;

namespace {

// One conversion case: the font's resolution, its point size and its pixel height; Name is the
// label SCOPED_TRACE prints when a row fails.
struct TSizeRow {
  const char* Name;
  int PixelsPerInch;
  int Size;
  int Height;
};

// Height = -MulDiv(Size, ppi, 72): products rounded to nearest, halves away from zero.
constexpr TSizeRow SizeToHeight[] = {
    {"8pt@96", 96, 8, -11},     {"9pt@96", 96, 9, -12},     {"10pt@96", 96, 10, -13},
    {"12pt@96", 96, 12, -16},   {"8pt@120", 120, 8, -13},   {"9pt@120", 120, 9, -15},
    {"10pt@120", 120, 10, -17}, {"12pt@120", 120, 12, -20}, {"0pt@96", 96, 0, 0},
};

// Size = -MulDiv(Height, 72, ppi).
constexpr TSizeRow HeightToSize[] = {
    {"-11@96", 96, 8, -11},
    {"-13@96 (9.75)", 96, 10, -13},
    {"-14@96 (10.5 rounds away)", 96, 11, -14},
    {"-15@96 (11.25)", 96, 11, -15},
    {"-13@120 (7.8)", 120, 8, -13},
    {"-17@120 (10.2)", 120, 10, -17},
    {"cell height 16@96 gives a negative size", 96, -12, 16},
};

// Each row gets a fresh font whose resolution is set before the size, so Height is worked out at
// that resolution: 10 pt at 96 ppi is 10*96/72 = 13.33, stored as -13.
TEST(FontTest, SizeSetsHeightAtTheFontsResolution) {
  for (const TSizeRow& row : SizeToHeight) {
    SCOPED_TRACE(row.Name);
    TFont font;
    font.SetPixelsPerInch(row.PixelsPerInch);
    font.SetSize(row.Size);
    EXPECT_EQ(font.Height(), row.Height);
  }
}

// Going back, the size is rounded to nearest with halves away from zero: -14 at 96 ppi is 14*72/96
// = 10.5, read as 11. A positive height goes through the same formula, so 16 gives -12.
TEST(FontTest, HeightGivesSize) {
  for (const TSizeRow& row : HeightToSize) {
    SCOPED_TRACE(row.Name);
    TFont font;
    font.SetPixelsPerInch(row.PixelsPerInch);
    font.SetHeight(row.Height);
    EXPECT_EQ(font.Size(), row.Size);
  }
}

// The default height -11 is the 8 pt default at 96 ppi: 8*96/72 = 10.67, rounded to 11 and
// negated.
TEST(FontTest, NewFontHasTheFrameworkDefaults) {
  TFont font;
  EXPECT_EQ(font.Name(), QString::fromLatin1(DefaultFontName));
  EXPECT_EQ(font.PixelsPerInch(), 96);
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_TRUE(font.Style().Empty());
  EXPECT_EQ(font.Pitch(), fpDefault);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font.Orientation(), 0);
}

// Height is what the font keeps, so a new resolution leaves it at -11 and only the derived Size
// moves, and no change event is counted.
TEST(FontTest, ChangingPixelsPerInchKeepsThePixelHeight) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TObject*) { ++changes; };
  font.SetPixelsPerInch(120);
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 7); // 11 * 72 / 120 = 6.6
  EXPECT_EQ(changes, 0);
}

// The first three calls repeat values a new font already has (8 pt maps back to the default height
// -11), so none fires; the next seven each change a different property, one event each.
TEST(FontTest, SettersFireOnChangeOnlyForRealChanges) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &font);
    ++changes;
  };
  font.SetSize(8); // already 8 points
  font.SetName(QString::fromLatin1(DefaultFontName));
  font.SetStyle({});
  EXPECT_EQ(changes, 0);
  font.SetSize(10);
  font.SetName(QStringLiteral("Arial"));
  font.SetStyle({fsBold});
  font.SetColor(clRed);
  font.SetPitch(fpFixed);
  font.SetCharset(ANSI_CHARSET);
  font.SetOrientation(900);
  EXPECT_EQ(changes, 7);
}

// Assign copies the whole description but reports it as one change, not one per property;
// comparing LogFont checks the realised description as a whole.
TEST(FontTest, AssignCopiesEverythingAndFiresOnce) {
  TFont source;
  source.SetName(QStringLiteral("Courier New"));
  source.SetSize(12);
  source.SetStyle({fsItalic, fsUnderline});
  source.SetColor(clNavy);
  source.SetPitch(fpFixed);
  source.SetCharset(ANSI_CHARSET);
  source.SetOrientation(450);

  TFont target;
  int changes = 0;
  target.OnChange = [&](TObject*) { ++changes; };
  target.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(target.Height(), -16);
  EXPECT_EQ(target.Style(), (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(target.Color(), clNavy);
  EXPECT_EQ(target.Pitch(), fpFixed);
  EXPECT_EQ(target.Charset(), ANSI_CHARSET);
  EXPECT_EQ(target.Orientation(), 450);
  EXPECT_EQ(target.LogFont(), source.LogFont());
}

// Assign carries the point size, not the pixel height: the printer keeps its 600 ppi and works out
// its own height, where copying -13 pixels would leave it near 1.6 pt.
TEST(FontTest, AssignAcrossResolutionsKeepsThePointSize) {
  TFont screen; // 96 ppi
  screen.SetSize(10);
  TFont printer;
  printer.SetPixelsPerInch(600);
  printer.Assign(&screen);
  EXPECT_EQ(printer.PixelsPerInch(), 600);
  EXPECT_EQ(printer.Size(), 10);
  EXPECT_EQ(printer.Height(), -83); // 10 * 600 / 72 = 83.3
}

// Only EConvertError is caught, so any other exception still fails the test; the message names the
// source's class, then the target's.
TEST(FontTest, AssignFromAnotherKindIsRefused) {
  TFont font;
  TPen pen;
  try {
    font.Assign(&pen);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a TPen to a TFont"));
  }
}

// The lists are compared in full, so publishing another TFont property or adding a TFontStyle
// value changes what this test expects.
TEST(FontTest, PublishedPropertiesInTheFrameworksOrder) {
  QStringList names;
  for (const TPropInfo* prop : GetPropList(TFont::StaticClass()))
    names << prop->Name();
  EXPECT_EQ(names, (QStringList{"Charset", "Color", "Height", "Name", "Orientation", "Pitch",
                                "Size", "Style"}));
  EXPECT_EQ(TypeInfo<TFontStyle>()->Name(), QStringLiteral("TFontStyle"));
  EXPECT_EQ(TypeInfo<TFontStyle>()->Names(),
            (QStringList{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
}

// The properties a form file writes: stored and not at their default.
QStringList WrittenProperties(const TObject* Object) {
  QStringList names;
  for (const TPropInfo* prop : GetPropList(Object))
    if (IsStoredProp(Object, prop) && !IsDefaultPropValue(Object, prop)) names << prop->Name();
  return names;
}

// Setting by name goes through the same setters: Size 10 becomes Height -13 at 96 ppi.
TEST(FontTest, FormFileStoresOnlyChangedValues) {
  TFont font;
  EXPECT_TRUE(WrittenProperties(&font).isEmpty());

  SetStrProp(&font, QStringLiteral("Name"), QStringLiteral("Arial"));
  SetSetProp(&font, QStringLiteral("Style"), QStringLiteral("[fsBold, fsStrikeOut]"));
  SetOrdProp(&font, QStringLiteral("Size"), 10);
  EXPECT_EQ(WrittenProperties(&font), (QStringList{"Height", "Name", "Style"}));
  // The set is read with spaces after its commas but given back without them.
  EXPECT_EQ(GetSetProp(&font, QStringLiteral("Style")), QStringLiteral("[fsBold,fsStrikeOut]"));
  EXPECT_EQ(GetOrdProp(&font, QStringLiteral("Height")), -13);
  // Size is not stored, so Height is the value that carries the point size into a form file.
  EXPECT_FALSE(IsStoredProp(&font, GetPropInfo(&font, QStringLiteral("Size"))));

  // fpVariable differs from the default fpDefault, and clRed from clWindowText, so both join the
  // written list.
  SetEnumProp(&font, QStringLiteral("Pitch"), QStringLiteral("fpVariable"));
  SetOrdProp(&font, QStringLiteral("Color"), clRed);
  EXPECT_EQ(WrittenProperties(&font), (QStringList{"Color", "Height", "Name", "Pitch", "Style"}));
}

// A new pen and brush are at every default and write nothing; only the changed Mode, Width and
// Style appear.
TEST(FontTest, PenAndBrushStoreOnlyChangedValues) {
  TPen pen;
  TBrush brush;
  EXPECT_TRUE(WrittenProperties(&pen).isEmpty());
  EXPECT_TRUE(WrittenProperties(&brush).isEmpty());
  pen.SetWidth(3);
  pen.SetMode(pmXor);
  brush.SetStyle(bsCross);
  EXPECT_EQ(WrittenProperties(&pen), (QStringList{"Mode", "Width"}));
  EXPECT_EQ(WrittenProperties(&brush), (QStringList{"Style"}));
}

// The handle is built from the published values: one orientation of 900 fills both escapement and
// orientation, and the four styles become FW_BOLD and the italic, underline and strike-out flags.
TEST(FontTest, HandleRealisesTheDescription) {
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetHeight(-20);
  font.SetStyle({fsBold, fsItalic, fsUnderline, fsStrikeOut});
  font.SetCharset(ANSI_CHARSET);
  font.SetPitch(fpVariable);
  font.SetOrientation(900);

  LOGFONTW lf;
  ASSERT_TRUE(GetLogFont(font.Handle(), lf));
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 900);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
  EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH);
  EXPECT_EQ(lf.FaceName(), QStringLiteral("Arial"));

  // The realised font is cached: asking again gives the same handle, a colour change keeps it, and
  // a height change replaces it.
  const HFONT first = font.Handle();
  EXPECT_EQ(font.Handle(), first); // realised once
  font.SetColor(clRed);            // not part of the realised font
  EXPECT_EQ(font.Handle(), first);
  font.SetHeight(-30);
  ASSERT_TRUE(GetLogFont(font.Handle(), lf));
  EXPECT_EQ(lf.lfHeight, -30);

  // The name Default is realised with DefaultFontName as its face, and without fsBold the weight
  // is FW_NORMAL.
  TFont defaults;
  defaults.SetName(QStringLiteral("Default"));
  EXPECT_EQ(defaults.LogFont().FaceName(), QString::fromLatin1(DefaultFontName));
  EXPECT_EQ(defaults.LogFont().lfWeight, FW_NORMAL);
}

// Realising three objects adds three handles; after the resize the font's old handle is gone once
// the new one is made, and leaving the block deletes all three.
TEST(FontTest, HandlesAreDeletedWithTheirObjects) {
  const int before = GdiObjectCount();
  {
    TFont font;
    TPen pen;
    TBrush brush;
    font.Handle();
    pen.Handle();
    brush.Handle();
    font.SetSize(20); // the old font goes
    font.Handle();
    EXPECT_EQ(GdiObjectCount(), before + 3);
  }
  EXPECT_EQ(GdiObjectCount(), before);
}

// SetHandle takes the handle as its own and reads the description back: FW_BOLD and the italic
// flag become the style set, FIXED_PITCH becomes fpFixed, the escapement the orientation. The
// colour is not in that description and keeps clRed.
TEST(FontTest, SetHandleAdoptsTheFontsDescription) {
  LOGFONTW lf;
  lf.lfHeight = -24;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfCharSet = SYMBOL_CHARSET;
  lf.lfPitchAndFamily = FIXED_PITCH;
  lf.lfEscapement = 450;
  lf.SetFaceName(QStringLiteral("Courier New"));
  const HFONT handle = CreateFontIndirectW(lf);

  TFont font;
  font.SetColor(clRed);
  int changes = 0;
  font.OnChange = [&](TObject*) { ++changes; };
  font.SetHandle(handle);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.Handle(), handle);
  EXPECT_EQ(font.Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(font.Height(), -24);
  EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(font.Charset(), SYMBOL_CHARSET);
  EXPECT_EQ(font.Pitch(), fpFixed);
  EXPECT_EQ(font.Orientation(), 450);
  EXPECT_EQ(font.Color(), clRed);
}

// For every style a pen of width 3 in a system colour is realised; clBtnFace becomes its RGB value
// in the handle.
TEST(FontTest, PenDescriptions) {
  struct TRow {
    TPenStyle Style;
    std::uint32_t Expected;
  };
  constexpr TRow rows[] = {{psSolid, PS_SOLID},
                           {psDash, PS_DASH},
                           {psDot, PS_DOT},
                           {psDashDot, PS_DASHDOT},
                           {psDashDotDot, PS_DASHDOTDOT},
                           {psClear, PS_NULL},
                           {psInsideFrame, PS_INSIDEFRAME}};
  for (const TRow& row : rows) {
    TPen pen;
    pen.SetStyle(row.Style);
    pen.SetWidth(3);
    pen.SetColor(clBtnFace); // a system colour is resolved
    LOGPEN lp;
    ASSERT_TRUE(GetLogPen(pen.Handle(), lp));
    EXPECT_EQ(lp.lopnStyle, row.Expected) << TypeInfo<TPenStyle>()->NameOf(row.Style).toStdString();
    EXPECT_EQ(lp.lopnWidth.X, 3);
    EXPECT_EQ(lp.lopnColor, ColorToRGB(clBtnFace));
  }
  // Pen modes map to raster operation codes through this function, not through the pen handle.
  EXPECT_EQ(PenModeToRop2(pmCopy), R2_COPYPEN);
  EXPECT_EQ(PenModeToRop2(pmXor), R2_XORPEN);
  EXPECT_EQ(PenModeToRop2(pmNotXor), R2_NOTXORPEN);
  EXPECT_EQ(PenModeToRop2(pmBlack), R2_BLACK);
}

// Hatched styles use BS_HATCHED with the pattern in lbHatch; solid and clear brushes leave it 0.
TEST(FontTest, BrushDescriptions) {
  struct TRow {
    TBrushStyle Style;
    std::uint32_t LbStyle;
    std::uintptr_t Hatch;
  };
  constexpr TRow rows[] = {{bsSolid, BS_SOLID, 0},
                           {bsClear, BS_NULL, 0},
                           {bsHorizontal, BS_HATCHED, HS_HORIZONTAL},
                           {bsVertical, BS_HATCHED, HS_VERTICAL},
                           {bsFDiagonal, BS_HATCHED, HS_FDIAGONAL},
                           {bsBDiagonal, BS_HATCHED, HS_BDIAGONAL},
                           {bsCross, BS_HATCHED, HS_CROSS},
                           {bsDiagCross, BS_HATCHED, HS_DIAGCROSS}};
  for (const TRow& row : rows) {
    TBrush brush;
    brush.SetColor(clBlue);
    brush.SetStyle(row.Style);
    const LOGBRUSH lb = brush.LogBrush();
    EXPECT_EQ(lb.lbStyle, row.LbStyle);
    EXPECT_EQ(lb.lbHatch, row.Hatch);
    EXPECT_EQ(lb.lbColor, RGB(0, 0, 255));
  }
  // Setting the colour of a clear brush turns it solid, so the colour shows.
  TBrush brush;
  brush.SetStyle(bsClear);
  brush.SetColor(clYellow); // a colour makes a clear brush solid, as the framework does
  EXPECT_EQ(brush.Style(), bsSolid);
}

} // namespace
