// Device-mode record, standard tables, the driver's merge rules, capabilities answers and page
// geometry.
#include "platform/printers/DeviceMode.h"
#include "platform/printers/Capabilities.h"
#include "platform/printers/ScriptedPrinter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that SetFormName copies at most CCHFORMNAME - 1 UTF-16 units into the fixed dmFormName
// array and keeps the last slot for the terminator, so a 40-character name reads back as
// CCHFORMNAME - 1 x's.
TEST(DeviceModeTest, FormNameIsBoundedAndNulTerminated) {
  TDeviceMode dm;
  dm.SetFormName(QStringLiteral("A4"));
  EXPECT_EQ(dm.FormName(), QStringLiteral("A4"));
  // Because the setter leaves DM_FORMNAME out of dmFields, a caller that wants a merge to see the
  // name has to add the flag itself, as the PaperSelection rows do.
  EXPECT_EQ(dm.dmFields, 0u) << "the form name setter leaves the mask alone";

  const QString longName = QString(40, QLatin1Char('x'));
  dm.SetFormName(longName);
  EXPECT_EQ(dm.FormName(), QString(CCHFORMNAME - 1, QLatin1Char('x')));
  // The last element stays zero even though the name filled every slot before it.
  EXPECT_EQ(dm.dmFormName[CCHFORMNAME - 1], 0);

  // A surrogate pair that would straddle the limit is dropped whole.
  const QString pair = QString::fromUcs4(U"\U0001F5A8");
  // CCHFORMNAME - 2 letters leave room for one more unit before the terminator, but the pair needs
  // two; cutting it in half would leave a lone high surrogate, so nothing of it is kept.
  dm.SetFormName(QString(CCHFORMNAME - 2, QLatin1Char('y')) + pair);
  EXPECT_EQ(dm.FormName(), QString(CCHFORMNAME - 2, QLatin1Char('y')));

  // A null QString clears the stored name rather than leaving the previous one in place.
  dm.SetFormName(QString());
  EXPECT_TRUE(dm.FormName().isEmpty());
}

// Table-driven check of StandardPaperSize and StandardPaperName over plain, rotated, reserved,
// user-defined, zero and out-of-range codes.
TEST(DeviceModeTest, StandardPaperTable) {
  struct Row {
    int Code;
    int Width, Length; // tenths of a millimetre; 0 x 0 for no size
    const char* Name;
  };
  constexpr Row rows[] = {
      {DMPAPER_LETTER, 2159, 2794, "Letter"},
      {DMPAPER_LEGAL, 2159, 3556, "Legal"},
      {DMPAPER_A4, 2100, 2970, "A4"},
      {DMPAPER_ENV_10, 1048, 2413, "Envelope #10"},
      {DMPAPER_LEDGER, 4318, 2794, "Ledger"},
      {DMPAPER_A4_EXTRA, 2355, 3223, "A4 Extra"},
      {DMPAPER_PENV_10_ROTATED, 4580, 3240, "PRC Envelope #10 Rotated"},
      {DMPAPER_RESERVED_48, 0, 0, ""},
      {DMPAPER_USER, 0, 0, ""},
      {0, 0, 0, ""},
      {DMPAPER_LAST + 1, 0, 0, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Code);
    const auto size = StandardPaperSize(r.Code);
    // A zero width marks a code with no standard size, for which StandardPaperSize must return an
    // empty optional.
    if (r.Width == 0) {
      EXPECT_FALSE(size.has_value());
    } else {
      // ASSERT rather than EXPECT, so the dereference on the next line never reads an empty
      // optional.
      ASSERT_TRUE(size.has_value());
      EXPECT_EQ(*size, (TPaperSize{r.Width, r.Length}));
    }
    // This also runs for codes without a size, so it requires reserved, user, zero and
    // DMPAPER_LAST + 1 codes to have an empty name as well.
    EXPECT_EQ(StandardPaperName(r.Code), QString::fromLatin1(r.Name));
  }
}

// StandardPaperForSize maps a sheet in tenths of a millimetre back to a code and returns 0 for no
// match. The tolerance lies between 3 tenths (2103 x 2967 still gives A4) and 6 tenths (2106 gives
// 0).
TEST(DeviceModeTest, PaperForSizePrefersThePlainPaper) {
  EXPECT_EQ(StandardPaperForSize({2159, 2794}), DMPAPER_LETTER);
  EXPECT_EQ(StandardPaperForSize({2100, 2970}), DMPAPER_A4);
  EXPECT_EQ(StandardPaperForSize({2103, 2967}), DMPAPER_A4) << "half a millimetre off";
  EXPECT_EQ(StandardPaperForSize({2106, 2970}), 0);
  EXPECT_EQ(StandardPaperForSize({2970, 2100}), 0) << "rotated variants are not chosen by size";
  // Bin names come from their own table; 12 has no entry there, so the answer is an empty string.
  EXPECT_EQ(StandardBinName(DMBIN_MANUAL), QStringLiteral("Manual"));
  EXPECT_EQ(StandardBinName(12), QString());
}

// The office printer of the scripted backend, starting from Letter, one copy, upper bin.
class MergeTest : public ::testing::Test {
protected:
  // Members are initialised in declaration order, so Caps has to be declared before Start, which
  // CompleteDeviceMode builds from those capabilities.
  TPrinterCapabilities Caps = TScriptedPrinterBackend::OfficeCapabilities();
  TDeviceMode Start = CompleteDeviceMode(TDeviceMode(), Caps);

  // Every merge starts from the same completed Start, so each table row stays independent of the
  // rows before it.
  TDeviceMode Merge(const TDeviceMode& in) { return MergeDeviceMode(Start, in, Caps); }
};

// CompleteDeviceMode on an empty record sets the whole DM_ALLFIELDS mask. For the office printer
// it gives Letter 2159 x 2794 under its standard name, 100 % scale, one copy, high quality at 600
// dpi and monochrome.
TEST_F(MergeTest, CompleteDeviceModeHasEveryField) {
  EXPECT_EQ(Start.dmFields, DM_ALLFIELDS);
  EXPECT_EQ(Start.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(Start.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(Start.dmPaperWidth, 2159);
  EXPECT_EQ(Start.dmPaperLength, 2794);
  EXPECT_EQ(Start.FormName(), QStringLiteral("Letter"));
  EXPECT_EQ(Start.dmScale, 100);
  EXPECT_EQ(Start.dmCopies, 1);
  EXPECT_EQ(Start.dmDefaultSource, DMBIN_UPPER);
  // dmPrintQuality holds the DMRES_HIGH code rather than a dpi, while dmYResolution carries the
  // 600.
  EXPECT_EQ(Start.dmPrintQuality, DMRES_HIGH);
  EXPECT_EQ(Start.dmYResolution, 600);
  EXPECT_EQ(Start.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(Start.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Start.dmTTOption, DMTT_DOWNLOAD);
  EXPECT_EQ(Start.dmCollate, DMCOLLATE_TRUE);
}

// Each row sets one field with its flag and checks the merge. Copies are clamped to 1..999 and
// scale to 10..400. Codes that are unknown, or absent from the printer's lists, keep Start's
// value. The result always carries DM_ALLFIELDS.
TEST_F(MergeTest, ScalarFieldsAreClampedOrIgnored) {
  struct Row {
    const char* Name;
    std::uint32_t Field;
    // A pointer to data member lets the single loop write and read whichever int16 field the row
    // names.
    std::int16_t TDeviceMode::*Member;
    int Requested;
    int Expected;
  };
  const Row rows[] = {
      {"copies taken", DM_COPIES, &TDeviceMode::dmCopies, 3, 3},
      {"copies below one", DM_COPIES, &TDeviceMode::dmCopies, 0, 1},
      {"copies above the maximum", DM_COPIES, &TDeviceMode::dmCopies, 5000, 999},
      {"scale below 10", DM_SCALE, &TDeviceMode::dmScale, 5, 10},
      {"scale above 400", DM_SCALE, &TDeviceMode::dmScale, 1000, 400},
      {"landscape", DM_ORIENTATION, &TDeviceMode::dmOrientation, 2, 2},
      {"unknown orientation", DM_ORIENTATION, &TDeviceMode::dmOrientation, 3, 1},
      {"listed bin", DM_DEFAULTSOURCE, &TDeviceMode::dmDefaultSource, DMBIN_MANUAL, 4},
      {"unlisted bin", DM_DEFAULTSOURCE, &TDeviceMode::dmDefaultSource, DMBIN_FORMSOURCE, 1},
      {"draft quality", DM_PRINTQUALITY, &TDeviceMode::dmPrintQuality, DMRES_DRAFT, -1},
      {"listed dpi", DM_PRINTQUALITY, &TDeviceMode::dmPrintQuality, 300, 300},
      {"unlisted dpi", DM_PRINTQUALITY, &TDeviceMode::dmPrintQuality, 1200, DMRES_HIGH},
      {"unknown quality code", DM_PRINTQUALITY, &TDeviceMode::dmPrintQuality, -5, DMRES_HIGH},
      {"colour on a monochrome printer", DM_COLOR, &TDeviceMode::dmColor, 2, 1},
      {"unknown colour", DM_COLOR, &TDeviceMode::dmColor, 3, 1},
      {"long-edge duplex", DM_DUPLEX, &TDeviceMode::dmDuplex, 2, 2},
      {"unknown duplex", DM_DUPLEX, &TDeviceMode::dmDuplex, 7, 1},
      {"TrueType as device font", DM_TTOPTION, &TDeviceMode::dmTTOption, 3, 3},
      {"unknown TrueType option", DM_TTOPTION, &TDeviceMode::dmTTOption, 5, 2},
      {"uncollated", DM_COLLATE, &TDeviceMode::dmCollate, 0, 0},
      {"unknown collation", DM_COLLATE, &TDeviceMode::dmCollate, 2, 1},
      {"value without its flag", 0, &TDeviceMode::dmCopies, 7, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TDeviceMode in;
    // With Field 0, as in the last row, the merge ignores dmCopies = 7 and keeps Start's 1. A
    // value counts only when its flag is in dmFields.
    in.dmFields = r.Field;
    // The cast narrows to the int16 storage; every requested value in the table, including 5000
    // and -5, fits.
    in.*r.Member = static_cast<std::int16_t>(r.Requested);
    const TDeviceMode out = Merge(in);
    EXPECT_EQ(out.*r.Member, r.Expected);
    // Whatever mask came in, the merged record reports every field as set.
    EXPECT_EQ(out.dmFields, DM_ALLFIELDS);
  }
}

// Whether dmPrintQuality holds a named code or a dpi, the merge also fixes dmYResolution.
// DMRES_DRAFT on this printer gives 300, and EffectiveResolution reports 300 x 300; a listed 600
// gives 600 x 600.
TEST_F(MergeTest, PrintQualitySetsTheYResolution) {
  TDeviceMode in;
  in.dmFields = DM_PRINTQUALITY;
  in.dmPrintQuality = DMRES_DRAFT;
  EXPECT_EQ(Merge(in).dmYResolution, 300);
  EXPECT_EQ(EffectiveResolution(Merge(in), Caps), (TResolution{300, 300}));
  in.dmPrintQuality = 600;
  EXPECT_EQ(EffectiveResolution(Merge(in), Caps), (TResolution{600, 600}));
}

// A known form name, matched without regard to case, beats the code, and an unknown name falls
// back to the code. An unlisted code keeps the current paper. A width and length that match no
// listed paper, upright or turned, become DMPAPER_USER "Custom Size", clamped to the custom range:
// 5000 x 500 becomes 2159 x 1270.
TEST_F(MergeTest, PaperSelection) {
  struct Row {
    const char* Name;
    std::uint32_t Fields;
    int PaperSize;
    const char* FormName;
    int Width, Length; // requested dmPaperWidth / dmPaperLength
    int ExpectedCode;
    int ExpectedWidth, ExpectedLength;
    const char* ExpectedForm;
  };
  constexpr Row rows[] = {
      {"listed code", DM_PAPERSIZE, DMPAPER_A4, "", 0, 0, 9, 2100, 2970, "A4"},
      {"unlisted code keeps the paper", DM_PAPERSIZE, DMPAPER_A3, "", 0, 0, 1, 2159, 2794,
       "Letter"},
      {"form name ignoring case", DM_FORMNAME, 0, "legal", 0, 0, 5, 2159, 3556, "Legal"},
      {"form name wins over the code", DM_FORMNAME | DM_PAPERSIZE, DMPAPER_A5, "A4", 0, 0, 9, 2100,
       2970, "A4"},
      {"unknown form name falls back to the code", DM_FORMNAME | DM_PAPERSIZE, DMPAPER_A5, "Nope",
       0, 0, 11, 1480, 2100, "A5"},
      {"user size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, "", 1000, 2000,
       256, 1000, 2000, "Custom Size"},
      {"user size clamped to the printer's range", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH,
       DMPAPER_USER, "", 5000, 500, 256, 2159, 1270, "Custom Size"},
      {"length and width alone make a user size", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, "", 1000, 1500,
       256, 1000, 1500, "Custom Size"},
      {"length and width of the current paper change nothing", DM_PAPERWIDTH | DM_PAPERLENGTH, 0,
       "", 2159, 2794, 1, 2159, 2794, "Letter"},
      {"a paper with its own size turned keeps the paper",
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_A4, "", 2970, 2100, 9, 2100, 2970,
       "A4"},
      {"a paper with another size becomes a user size",
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_A4, "", 2000, 2900, 256, 2000, 2900,
       "Custom Size"},
      {"the custom entry by name", DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH, 0, "Custom Size",
       900, 1400, 256, 900, 1400, "Custom Size"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TDeviceMode in;
    in.dmFields = r.Fields;
    // Narrowing casts into the int16 fields; all table values fit.
    in.dmPaperSize = static_cast<std::int16_t>(r.PaperSize);
    // The name is written on every row, but it only counts on rows that flag DM_FORMNAME.
    in.SetFormName(QString::fromLatin1(r.FormName));
    in.dmPaperWidth = static_cast<std::int16_t>(r.Width);
    in.dmPaperLength = static_cast<std::int16_t>(r.Length);
    const TDeviceMode out = Merge(in);
    EXPECT_EQ(out.dmPaperSize, r.ExpectedCode);
    EXPECT_EQ(out.dmPaperWidth, r.ExpectedWidth);
    EXPECT_EQ(out.dmPaperLength, r.ExpectedLength);
    EXPECT_EQ(out.FormName(), QString::fromLatin1(r.ExpectedForm));
  }
}

// With duplex, collation and custom sizes switched off and a landscape angle of 0, each request
// falls back: duplex to simplex, collation to false, the user size to Start's Letter, and
// landscape to portrait.
TEST_F(MergeTest, PrinterWithoutDuplexCustomSizesOrCollation) {
  Caps.Duplex = false;
  Caps.Collate = false;
  Caps.CustomSizes = false;
  Caps.LandscapeAngle = 0;
  TDeviceMode in;
  in.dmFields =
      DM_DUPLEX | DM_COLLATE | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  in.dmDuplex = DMDUP_HORIZONTAL;
  in.dmCollate = DMCOLLATE_TRUE;
  in.dmPaperSize = DMPAPER_USER;
  in.dmPaperWidth = 1000;
  in.dmPaperLength = 1500;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  const TDeviceMode out = Merge(in);
  EXPECT_EQ(out.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(out.dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(out.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
}

// A queue's own papers found by their sheet: within 5 points on each side (a JIS B5 a driver
// gives as 518 x 727 pt), upright or turned, the upright one when both are there; and a size of
// the user's that is one of them goes as that size on a printer without custom sizes.
TEST_F(MergeTest, APaperIsFoundByItsSheetUprightOrTurned) {
  // Custom sizes are off, so the merges at the end can only land on listed papers. The list is
  // rebuilt so that the search sees only these four.
  Caps.CustomSizes = false;
  Caps.PaperList.clear();
  const auto add = [&](const char* Name, TPaperSize Size) {
    TPaperInfo p;
    // Codes above DMPAPER_USER are made unique from the current list length, giving 257, 258, 259
    // and 260 in order of adding.
    p.Code = DMPAPER_USER + 1 + int(Caps.PaperList.size());
    p.Name = QString::fromLatin1(Name);
    p.Size = Size;
    Caps.PaperList.push_back(p);
  };
  add("B5JIS", {1827, 2565}); // 518 x 727 pt
  add("A5", {1480, 2100});
  add("w162h288", {572, 1016});
  add("w288h162", {1016, 572});
  constexpr struct {
    TPaperSize Wanted;
    const char* Paper; // "" for none
    bool Turned;
  } rows[] = {
      {{1820, 2570}, "B5JIS", false},   // JIS B5
      {{2570, 1820}, "B5JIS", true},    // JIS B5 rotated
      {{2100, 1480}, "A5", true},       // A5 rotated
      {{1480, 2117}, "A5", false},      // 4.8 points longer
      {{1480, 2118}, "", false},        // 5.1 points longer
      {{572, 1016}, "w162h288", false}, // both there: the upright one
      {{1016, 572}, "w288h162", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.Wanted.Width << " x " << r.Wanted.Length);
    // turned starts at the opposite of the expected value, so the later check fails unless
    // PaperForSheet actually writes it.
    bool turned = !r.Turned;
    // 5 pt is 5 / 72 in, about 17.6 tenths of a millimetre. So an A5 length of 2117 (1.7 mm, 4.8
    // pt over) still matches, and 2118 (1.8 mm, 5.1 pt) does not.
    const TPaperInfo* p = Caps.PaperForSheet(r.Wanted, &turned);
    // A null result becomes an empty string, which is what the rows expecting no paper hold.
    EXPECT_EQ(p ? p->Name.toStdString() : std::string(), r.Paper);
    // turned is only compared when a paper was found; after a miss its value is not checked.
    if (p) {
      EXPECT_EQ(turned, r.Turned);
    }
  }
  TDeviceMode in;
  in.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  in.dmPaperSize = DMPAPER_USER;
  in.dmPaperWidth = 2100;
  in.dmPaperLength = 1480;
  // 2100 x 1480 is the listed A5 turned, so the merge keeps DMPAPER_USER with the requested width
  // and length.
  const TDeviceMode out = Merge(in);
  EXPECT_EQ(out.dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(out.dmPaperWidth, 2100);
  EXPECT_EQ(out.dmPaperLength, 1480);
  // A size none of its papers has still leaves the paper alone.
  in.dmPaperWidth = 1000;
  // 1000 x 1480 matches none of the four papers, so the code stays Start's Letter rather than
  // becoming a user size.
  EXPECT_EQ(Merge(in).dmPaperSize, Start.dmPaperSize);
}

// Query answers counts and limits from the office capabilities: 8 papers, 4 bins, 2 resolutions
// and at most 999 copies. It gives -1 for DC_MINEXTENT and for the unknown number 999.
TEST(CapabilitiesTest, DeviceCapabilitiesAnswers) {
  TPrinterCapabilities caps = TScriptedPrinterBackend::OfficeCapabilities();
  EXPECT_EQ(caps.Papers(), (std::vector<int>{1, 5, 7, 9, 11, 20, 27, 256}));
  EXPECT_EQ(caps.PaperNames().front(), QStringLiteral("Letter"));
  EXPECT_EQ(caps.PaperNames().back(), QStringLiteral("Custom Size"));
  // PaperSizes runs in the order of Papers, so index 3 is code 9, A4 at 2100 x 2970.
  EXPECT_EQ(caps.PaperSizes()[3], (TPaperSize{2100, 2970}));
  EXPECT_EQ(caps.Bins(), (std::vector<int>{1, 2, 4, 7}));
  EXPECT_EQ(caps.BinNames()[3], QStringLiteral("Automatically Select"));

  struct Row {
    int Capability;
    int Expected;
  };
  constexpr Row rows[] = {
      {DC_PAPERS, 8},
      {DC_PAPERNAMES, 8},
      {DC_PAPERSIZE, 8},
      {DC_BINS, 4},
      {DC_BINNAMES, 4},
      {DC_ENUMRESOLUTIONS, 2},
      {DC_COPIES, 999},
      {DC_DUPLEX, 1},
      {DC_COLLATE, 1},
      {DC_COLORDEVICE, 0},
      {DC_ORIENTATION, 90},
      {DC_TRUETYPE, DCTT_DOWNLOAD},
      {DC_FIELDS, static_cast<int>(DM_ALLFIELDS)},
      {DC_MINEXTENT, -1},
      {999, -1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(caps.Query(r.Capability), r.Expected) << r.Capability;

  // Names are cut to their slots.
  caps.PaperList[0].Name = QString(70, QLatin1Char('p'));
  caps.BinList[0].Name = QString(30, QLatin1Char('b'));
  // 70 and 30 characters exceed the slots, so each name comes back exactly PaperNameChars or
  // BinNameChars long.
  EXPECT_EQ(caps.PaperNames()[0].size(), PaperNameChars);
  EXPECT_EQ(caps.BinNames()[0].size(), BinNameChars);
}

// PageGeometryFor turns a device mode and the paper's margins into pixel sizes and offsets.
// Asymmetric A4 margins show how landscape turns them, and a smaller scale raises the pixel count.
TEST(CapabilitiesTest, PageGeometry) {
  TPrinterCapabilities caps = TScriptedPrinterBackend::OfficeCapabilities();
  // Asymmetric margins on A4 show how a landscape page turns them.
  caps.PaperList[3].Margins = {/*Left*/ 50, /*Top*/ 100, /*Right*/ 150, /*Bottom*/ 200};
  TDeviceMode dm = CompleteDeviceMode(TDeviceMode(), caps);

  TPageGeometry letter = PageGeometryFor(dm, caps);
  EXPECT_EQ(letter.DpiX, 600);
  // Letter at 600 dpi: 8.5 in x 600 = 5100 and 11 in x 600 = 6600 pixels.
  EXPECT_EQ(letter.PhysicalWidth, 5100);
  EXPECT_EQ(letter.PhysicalHeight, 6600);
  EXPECT_EQ(letter.OffsetX, 99); // 4.2 mm at 600 dpi
  // The printable width loses one offset on each side, 5100 - 2 x 99 = 4902, since the Letter
  // margins here are equal all round.
  EXPECT_EQ(letter.HorzRes, 5100 - 2 * 99);
  EXPECT_EQ(letter.VertRes, 6600 - 2 * 99);
  // 8.5 in x 72 = 612 points.
  EXPECT_DOUBLE_EQ(letter.PageSizePoints().width(), 612.0);

  TDeviceMode in;
  in.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
  in.dmPaperSize = DMPAPER_A4;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmPrintQuality = 300;
  // The merge starts from the completed Letter record, so only paper, orientation and quality
  // change.
  dm = MergeDeviceMode(dm, in, caps);
  const TPageGeometry a4 = PageGeometryFor(dm, caps);
  EXPECT_TRUE(a4.Landscape);
  EXPECT_EQ(a4.PhysicalWidth, 3508);  // 297 mm at 300 dpi
  EXPECT_EQ(a4.PhysicalHeight, 2480); // 210 mm
  // The page's top lies along the paper's left edge.
  EXPECT_EQ(a4.Margins, (TPaperMargins{200, 50, 100, 150}));
  // Turned margins in tenths of a millimetre become pixels at 300 dpi: left 200 is 20 mm x 300 /
  // 25.4 = 236.2, so 236; top 50 gives 59.06, so 59.
  EXPECT_EQ(a4.OffsetX, 236);
  EXPECT_EQ(a4.OffsetY, 59);
  // The right margin of 100 gives 118 pixels, so the printable width is 3508 - 236 - 118 = 3154.
  EXPECT_EQ(a4.HorzRes, 3508 - 236 - 118);

  // Half scale: the same paper holds twice the pixels at the same resolution.
  in.dmFields = DM_SCALE;
  in.dmScale = 50;
  const TPageGeometry half = PageGeometryFor(MergeDeviceMode(dm, in, caps), caps);
  // DpiX stays 300 while PhysicalWidth becomes 3508 x 2 = 7016 and OffsetX becomes 236 x 2 = 472.
  EXPECT_EQ(half.DpiX, 300);
  EXPECT_EQ(half.PhysicalWidth, 7016);
  EXPECT_EQ(half.OffsetX, 472);

  // DeviceCapsFor gives GetDeviceCaps-style values from the geometry; this monochrome printer is
  // expected to report 1 bit per pixel.
  const TDeviceCaps dc = DeviceCapsFor(a4);
  EXPECT_EQ(dc.Technology, DT_RASPRINTER);
  EXPECT_EQ(dc.LogPixelsY, 300);
  EXPECT_EQ(dc.PhysicalOffsetX, 236);
  EXPECT_EQ(dc.BitsPixel, 1);
}

} // namespace
} // namespace platform
