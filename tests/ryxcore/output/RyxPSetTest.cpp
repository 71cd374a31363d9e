// Printer capabilities and device-mode settings: standard names, the word rule, the printer
// description cache, and which values reach the printer (against the scripted printer backend).
#include "ryxcore/output/RyxPSet.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"

#include <gtest/gtest.h>

namespace ryx {
namespace {

using namespace platform;
using testing::ScriptedPrinterTest;

// ---------------------------------------------------------------------------------------------
// Standard names

struct NameCase {
  int Code;
  const char* Name;
};

// Paper codes and the names GetPaperName must answer. The named codes mix spaced names with
// underscore names. The second half probes the gaps between named runs (48–49, 71–74, 84–87,
// 91–92, 106–108), the values just outside them (0, -1, 119), and 255 and 257 on either side of
// the Custom code 256.
constexpr NameCase PaperNameCases[] = {
    {1, "Letter"},
    {2, "LETTER SMALL"},
    {5, "Legal"},
    {7, "Executive"},
    {9, "A4"},
    {10, "A4 SMALL"},
    {16, "10 14"},
    {20, "ENV 10"},
    {26, "E SHEET"},
    {27, "ENV_DL"},
    {47, "ENV_INVITE"},
    {50, "LETTER_EXTRA"},
    {70, "A6"},
    {75, "LETTER_ROTATED"},
    {83, "A6_ROTATED"},
    {88, "B6_JIS"},
    {90, "12X11"},
    {93, "P16K"},
    {95, "P32KBIG"},
    {96, "PENV_1"},
    {105, "PENV_10"},
    {109, "PENV_1_ROTATED"},
    {118, "PENV_10_ROTATED"},
    {256, "Custom"},
    // Codes without a name of their own.
    {0, "Letter"},
    {-1, "Letter"},
    {48, "Letter"},
    {49, "Letter"},
    {71, "Letter"},
    {74, "Letter"},
    {84, "Letter"},
    {87, "Letter"},
    {91, "Letter"},
    {92, "Letter"},
    {106, "Letter"},
    {108, "Letter"},
    {119, "Letter"},
    {255, "Letter"},
    {257, "Letter"},
};

// Each expectation streams its code, so a failure names the code that produced it.
TEST(RyxPrinterInfoNames, PaperNames) {
  for (const auto& c : PaperNameCases)
    EXPECT_EQ(TRyxPrinterInfo::GetPaperName(c.Code), QString::fromLatin1(c.Name)) << c.Code;
}

// Named bin codes come back by name. Codes without one (12, 0, 256, -3) come back as "Override Bin
// #" followed by the code in decimal, its sign included.
constexpr NameCase BinNameCases[] = {
    {1, "Upper"},
    {2, "Lower"},
    {3, "Middle"},
    {4, "Manual"},
    {5, "Envelope"},
    {6, "Envelope Manual"},
    {7, "Auto"},
    {8, "Tractor"},
    {9, "Small Format"},
    {10, "Large Format"},
    {11, "Large Capacity"},
    {14, "Cassette"},
    {15, "Form Source"},
    {12, "Override Bin #12"},
    {0, "Override Bin #0"},
    {256, "Override Bin #256"},
    {-3, "Override Bin #-3"},
};

TEST(RyxPrinterInfoNames, BinNames) {
  for (const auto& c : BinNameCases)
    EXPECT_EQ(TRyxPrinterInfo::GetBinName(c.Code), QString::fromLatin1(c.Name)) << c.Code;
}

// Wanted is split at blanks into words that are each looked for in Candidate; Matches is the
// answer CompareStrings must give.
struct WordRuleCase {
  const char* Wanted;
  const char* Candidate;
  bool Matches;
};

// Worked cases: "ENV 10" matches "Envelope #10" because a word need only occur as a part ("ENV"
// inside "Envelope", "10" inside "#10"). "LETTER SMALL" fails against "Letter" because "SMALL"
// occurs nowhere. The double blank in "A4  SMALL" yields an empty word between the blanks, so it
// fails.
constexpr WordRuleCase WordRuleCases[] = {
    {"A4 SMALL", "A4 Small (210 x 297 mm)", true},
    {"ENV 10", "Envelope #10", true},
    {"LETTER SMALL", "Letter", false},
    {"LETTER", "Letter Small", true},
    {"a4", "A4 Transverse", true},
    {"A4 ", "A4", true},  // a trailing blank ends the words
    {"", "A4", false},    // an empty word never occurs
    {" A4", "A4", false}, // a leading blank makes an empty word
    {"A4  SMALL", "A4 Small", false},
    {"SMALL A4", "A4 Small", true}, // each word anywhere
    {"\xe9", "\xc9", false},        // only ASCII letters are compared without case
};

// Both strings go through fromLatin1, so each escaped byte in the last case becomes one character
// outside ASCII rather than a multi-byte sequence.
TEST(RyxPrinterInfoNames, WordRule) {
  for (const auto& c : WordRuleCases)
    EXPECT_EQ(TRyxPrinterInfo::CompareStrings(QString::fromLatin1(c.Wanted),
                                              QString::fromLatin1(c.Candidate)),
              c.Matches)
        << c.Wanted << " / " << c.Candidate;
}

// Checks only that the platform layer reports rwvWinNT, the version the test's name ties to
// passing form names.
TEST(RyxPlatform, FormNamesArePassedToThePrinter) {
  EXPECT_EQ(RyxWinVersion(), rwvWinNT);
}

// ---------------------------------------------------------------------------------------------
// Printers with particular papers and bins

TPaperInfo Paper(int code, const QString& name, TPaperSize size) {
  // The two trailing members are value-initialised; these tests look only at code, name and size.
  return TPaperInfo{code, name, size, {}, {}};
}

// An empty bin list is replaced by a single upper bin, so every built printer has one bin.
// Resolutions are always a single 300 x 300 entry, whatever the caller passes.
TScriptedPrinter WithPapers(std::vector<TPaperInfo> papers, std::vector<TBinInfo> bins = {}) {
  TScriptedPrinter p;
  // The static counter gives each built printer its own name ("Special 1", "Special 2", ...) for
  // the whole run. Printer descriptions and defaults are taken once per printer name, so a reused
  // name could hand a test the papers or defaults cached by an earlier one.
  static int counter = 0;
  p.Name = QStringLiteral("Special %1").arg(++counter);
  p.Caps.PaperList = std::move(papers);
  p.Caps.BinList = bins.empty() ? std::vector<TBinInfo>{{DMBIN_UPPER, "Upper", {}}} : bins;
  p.Caps.Resolutions = {{300, 300}};
  return p;
}

constexpr TPaperSize A4Size{2100, 2970};

// Adds nothing to ScriptedPrinterTest; Install and Prn come from there.
class RyxPrinterInfoTest : public ScriptedPrinterTest {};

TEST_F(RyxPrinterInfoTest, DescribesTheCurrentPrinter) {
  // The counts and values below are what the fixture's Office printer is scripted with.
  TScriptedPrinter office = Office();
  const QString name = office.Name;
  Install({office});
  TRyxPrinterInfo info;
  EXPECT_EQ(info.PrinterName(), name);
  EXPECT_EQ(info.Copies(), 999);
  EXPECT_TRUE(info.Duplex());
  EXPECT_EQ(info.TrueType(), DCTT_DOWNLOAD);
  // PaperList and BinList hold pointers, so elements are read through ->.
  ASSERT_EQ(info.PaperList().size(), 8u);
  EXPECT_EQ(info.PaperList()[3]->PaperName, "A4");
  EXPECT_EQ(info.PaperList()[3]->PaperNum, DMPAPER_A4);
  EXPECT_EQ(info.PaperList()[3]->PaperSize, (TPoint{2100, 2970}));
  EXPECT_EQ(info.PaperList()[7]->PaperNum, DMPAPER_USER);
  ASSERT_EQ(info.BinList().size(), 4u);
  EXPECT_EQ(info.BinList()[3]->binName, "Automatically Select");
  EXPECT_EQ(info.BinList()[3]->binNumber, DMBIN_AUTO);
  ASSERT_EQ(info.Resolutions().size(), 2u);
  EXPECT_EQ(info.DeviceMode(), nullptr); // released after reading the capabilities
  EXPECT_FALSE(info.PrinterChanged());

  // The defaults are the device mode as it was on first use.
  EXPECT_TRUE(info.PrinterSettings().PrintSet(rpsCopies));
  EXPECT_EQ(info.PrinterSettings().GetPSProperty(rpsCopies), 1);
  EXPECT_EQ(info.PrinterSettings().GetPSProperty(rpsPaperSize), DMPAPER_LETTER);
  EXPECT_EQ(info.PrinterSettings().FormName(), "Letter");
  // Reading the defaults fills the form name ("Letter") but leaves its flag clear, unlike copies
  // at the line above.
  EXPECT_FALSE(info.PrinterSettings().PrintSet(rpsFormName));
  EXPECT_FALSE(info.PrinterSettings().PrintSet(rpsPaperLength)); // no paper known then

  // Taken once per printer name: later changes of the printer do not alter them.
  Prn().SetCopies(5);
  TRyxPrinterInfo again;
  // A fresh info object for the same printer name still answers 1, the cached first-use value, not
  // the 5 just set.
  EXPECT_EQ(again.PrinterSettings().GetPSProperty(rpsCopies), 1);
}

TEST_F(RyxPrinterInfoTest, LookupsAndResolutionChoice) {
  TScriptedPrinter p = WithPapers(
      {Paper(DMPAPER_A4_TRANSVERSE, "A4 Transverse", {2970, 2100}), Paper(300, "A4", A4Size),
       Paper(DMPAPER_LETTER, "Letter", {2159, 2794})},
      {{DMBIN_UPPER, "Tray 1", {}}, {260, "Form Source Tray", {}}, {261, "Form Source", {}}});
  p.Caps.Resolutions = {{300, 300}, {600, 300}, {600, 600}, {1200, 600}};
  Install({p});
  TRyxPrinterInfo info;
  EXPECT_EQ(info.GetPaperByNum(DMPAPER_LETTER)->PaperName, "Letter");
  // GetPaperByNum matches the code exactly: the A4 paper here carries the code 300, so DMPAPER_A4
  // finds nothing.
  EXPECT_EQ(info.GetPaperByNum(DMPAPER_A4), nullptr);
  EXPECT_EQ(info.GetPaperByName("letter")->PaperNum, DMPAPER_LETTER);
  // GetPaperByName compares whole names without case: "letter" matches, a prefix like "Lett" does
  // not.
  EXPECT_EQ(info.GetPaperByName("Lett"), nullptr);
  // An exact name wins over an earlier paper that only contains the words.
  EXPECT_EQ(info.FindPaperByName("A4")->PaperNum, 300);
  // No paper is named "TRANSVERSE", so the word rule applies and finds it as a word of "A4
  // Transverse".
  EXPECT_EQ(info.FindPaperByName("TRANSVERSE")->PaperNum, DMPAPER_A4_TRANSVERSE);
  EXPECT_EQ(info.FindPaperByName("B5"), nullptr);
  EXPECT_EQ(info.FindBinByNum(DMBIN_UPPER)->binName, "Tray 1");
  // No bin carries the code DMBIN_FORMSOURCE, so the lookup goes by its standard name "Form
  // Source". The exact name, bin 261, wins over bin 260, which only contains the words.
  EXPECT_EQ(info.FindBinByNum(DMBIN_FORMSOURCE)->binNumber, 261);
  // With no exact name, the first bin containing the word wins: 260 comes before 261 in the list.
  EXPECT_EQ(info.FindBinByName("SOURCE")->binNumber, 260);
  // DMBIN_MANUAL is neither listed by code nor matched by any bin's name, so the answer is null.
  EXPECT_EQ(info.FindBinByNum(DMBIN_MANUAL), nullptr);

  // GetResolution picks the last entry whose horizontal and vertical values both reach the
  // request. For 600 x 600, both 600 x 600 and 1200 x 600 qualify and the later one wins. For 0 x
  // 0, every entry qualifies, so the last, 1200 x 600, wins.
  struct {
    int X, Y, WantX, WantY;
  } const resolutionCases[] = {
      {600, 600, 1200, 600}, // the last entry reaching both
      {700, 700, 300, 300},  // none does: the first
      {0, 0, 1200, 600},
  };
  for (const auto& c : resolutionCases) {
    const TRyxResolution* r = info.GetResolution(c.X, c.Y);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->HorzRes, c.WantX) << c.X;
    EXPECT_EQ(r->VertRes, c.WantY) << c.X;
  }
}

TEST_F(RyxPrinterInfoTest, LongNamesAreBoundToTheirSlots) {
  const QString longPaper = QStringLiteral("Paper ").repeated(12); // 72 characters
  TScriptedPrinter p = WithPapers({Paper(DMPAPER_A4, longPaper, A4Size)},
                                  {{DMBIN_UPPER, QStringLiteral("Bin ").repeated(10), {}}});
  Install({p});
  TRyxPrinterInfo info;
  // Paper names are cut to PaperNameChars characters and bin names to BinNameChars when the
  // capabilities are read.
  EXPECT_EQ(info.PaperList()[0]->PaperName, longPaper.left(PaperNameChars));
  EXPECT_EQ(info.BinList()[0]->binName.size(), BinNameChars);

  // The device mode's form name holds 31 units: the paper's name is cut to fit.
  TRyxPrinterSettings s;
  // The cut name is exactly the only paper's stored name, so the form name finds that paper
  // (DMPAPER_A4).
  s.SetFormName(longPaper.left(PaperNameChars));
  s.SetValues(false);
  const TDeviceMode dm = Prn().GetDeviceMode();
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  // CCHFORMNAME - 1 leaves the last unit of the fixed form-name field for the terminating null.
  EXPECT_EQ(dm.FormName(), longPaper.left(CCHFORMNAME - 1));
}

TEST_F(RyxPrinterInfoTest, PrinterChangedFollowsTheSelection) {
  TScriptedPrinter first = Office(), second = Office();
  Install({first, second});
  Prn().SetPrinterIndex(0);
  TRyxPrinterInfo info;
  EXPECT_FALSE(info.PrinterChanged());
  // The same info object now answers true, so PrinterChanged reflects the current selection rather
  // than a flag set at construction.
  Prn().SetPrinterIndex(1);
  EXPECT_TRUE(info.PrinterChanged());
}

TEST_F(RyxPrinterInfoTest, WithoutPrintersEverythingStaysEmpty) {
  Install({});
  EXPECT_EQ(RyxGetPrinterCount(), 0);
  TRyxPrinterInfo info;
  EXPECT_TRUE(info.PaperList().empty());
  EXPECT_FALSE(info.PrinterChanged());
  // With no printer, asking for the device mode leaves it null instead of failing.
  info.GetDeviceMode(false);
  EXPECT_EQ(info.DeviceMode(), nullptr);
  TRyxPrinterSettings s;
  s.SetPSProperty(rpsOrientation, 2);
  s.SetValues(true);
  s.GetValues();
  // With no printer, neither SetValues nor GetValues touches the values held: the orientation set
  // locally survives, and copies were never read, so their flag stays clear.
  EXPECT_EQ(s.GetPSProperty(rpsOrientation), 2);
  EXPECT_FALSE(s.PrintSet(rpsCopies));
  RyxResetPrinter();
}

// ---------------------------------------------------------------------------------------------
// Reading the device mode

TEST_F(RyxPrinterInfoTest, GetValuesReadsTheDeviceModeWithOrientedPaperSize) {
  Install({Office()});
  TDeviceMode want;
  // dmFields marks which members of want the scripted printer takes as valid.
  want.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
  want.dmOrientation = DMORIENT_LANDSCAPE;
  want.dmPaperSize = DMPAPER_A4;
  want.dmCopies = 3;
  want.dmDefaultSource = DMBIN_MANUAL;
  Prn().SetDeviceMode(want);

  TRyxPrinterSettings s;
  s.GetValues();
  EXPECT_EQ(s.GetPSProperty(rpsOrientation), DMORIENT_LANDSCAPE);
  EXPECT_EQ(s.GetPSProperty(rpsPaperSize), DMPAPER_A4);
  EXPECT_EQ(s.GetPSProperty(rpsPaperLength), 2100); // landscape: length is the paper's width
  EXPECT_EQ(s.GetPSProperty(rpsPaperWidth), 2970);
  EXPECT_EQ(s.GetPSProperty(rpsCopies), 3);
  EXPECT_EQ(s.GetPSProperty(rpsDefaultSource), DMBIN_MANUAL);
  EXPECT_EQ(s.FormName(), "A4");
  EXPECT_FALSE(s.PrintSet(rpsFormName));
  // Every setting from rpsOrientation through rpsCollate is flagged after GetValues. The loop
  // relies on those settings being contiguous in the enum.
  for (int i = rpsOrientation; i <= rpsCollate; ++i)
    EXPECT_TRUE(s.PrintSet(static_cast<TRyxPrintSettings>(i))) << i;
  // The paper read is a standard one (A4), so no custom size is recorded.
  EXPECT_FALSE(s.CustomPaperSize());

  Prn().SetOrientation(poPortrait);
  s.GetValues();
  // Back in portrait, the length and width read are A4's own: 2970 long, 2100 wide.
  EXPECT_EQ(s.GetPSProperty(rpsPaperLength), 2970);
  EXPECT_EQ(s.GetPSProperty(rpsPaperWidth), 2100);
}

// ---------------------------------------------------------------------------------------------
// Writing the device mode

class RyxSetValuesTest : public ScriptedPrinterTest {
protected:
  // Writes the settings and answers the printer's device mode afterwards.
  static TDeviceMode Write(TRyxPrinterSettings& s, bool reset = false) {
    // Writes the settings, then hands back the device mode the printer now holds.
    s.SetValues(reset);
    return Prn().GetDeviceMode();
  }
};

TEST_F(RyxSetValuesTest, WritesOnlyValuesThePrinterCanTake) {
  TScriptedPrinter colour = Office(QStringLiteral("Colour"));
  // Colour capability is switched on so that rpsColor can be written at all.
  colour.Caps.Color = true;
  Install({colour});

  struct Case {
    const char* Name;
    TRyxPrintSettings Index;
    int Value;
    // Pointer to the device-mode member each case compares, so one loop checks every field.
    std::int16_t TDeviceMode::*Field;
    int Expected;
  } const cases[] = {
      {"landscape", rpsOrientation, 2, &TDeviceMode::dmOrientation, 2},
      {"orientation 3 left out", rpsOrientation, 3, &TDeviceMode::dmOrientation, 1},
      {"scale", rpsScale, 50, &TDeviceMode::dmScale, 50},
      {"copies", rpsCopies, 4, &TDeviceMode::dmCopies, 4},
      {"listed bin", rpsDefaultSource, DMBIN_MANUAL, &TDeviceMode::dmDefaultSource, 4},
      {"unlisted bin left out", rpsDefaultSource, DMBIN_FORMSOURCE, &TDeviceMode::dmDefaultSource,
       DMBIN_UPPER},
      {"draft quality", rpsPrintQuality, DMRES_DRAFT, &TDeviceMode::dmPrintQuality, -1},
      {"600 dpi never written", rpsPrintQuality, 600, &TDeviceMode::dmPrintQuality, DMRES_HIGH},
      {"monochrome", rpsColor, 1, &TDeviceMode::dmColor, 1},
      {"colour 3 left out", rpsColor, 3, &TDeviceMode::dmColor, 2},
      {"duplex", rpsDuplex, DMDUP_VERTICAL, &TDeviceMode::dmDuplex, 2},
      {"y resolution never written", rpsYResolution, 300, &TDeviceMode::dmYResolution, 600},
      {"TrueType option", rpsTTOption, DMTT_BITMAP, &TDeviceMode::dmTTOption, 1},
      {"collate off", rpsCollate, 0, &TDeviceMode::dmCollate, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSettings s;
    s.SetPSProperty(c.Index, c.Value);
    // Writing with reset starts each case from the driver's defaults. Cases whose value is refused
    // therefore show that default: portrait 1, the upper bin, DMRES_HIGH, colour 2, y resolution
    // 600.
    const TDeviceMode dm = Write(s, true);
    EXPECT_EQ(dm.*c.Field, c.Expected);
  }
}

TEST_F(RyxSetValuesTest, TrueTypeOptionNeedsTheCapability) {
  TScriptedPrinter p = Office();
  // Without the TrueType capability the option is never written, so the driver's DMTT_DOWNLOAD
  // remains.
  p.Caps.TrueType = 0;
  Install({p});
  TRyxPrinterSettings s;
  s.SetPSProperty(rpsTTOption, DMTT_BITMAP);
  EXPECT_EQ(Write(s).dmTTOption, DMTT_DOWNLOAD);
}

TEST_F(RyxSetValuesTest, UnsetValuesTakeThePrintersDefaults) {
  TScriptedPrinter p = Office();
  // Only copies are marked valid in the scripted defaults.
  p.Defaults.dmFields = DM_COPIES;
  p.Defaults.dmCopies = 3;
  Install({p});
  TRyxPrinterSettings s;
  s.SetPSProperty(rpsOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Write(s).dmCopies, 3); // the defaults are taken here

  // Copies are changed on the printer behind the settings object.
  Prn().SetCopies(5);
  const TDeviceMode dm = Write(s);
  // Unset values come from the defaults taken on the first write, not from the printer's current
  // state, so copies stay 3 rather than 5.
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(RyxSetValuesTest, ResetGoesBackToTheDriversDefaultsFirst) {
  Install({Office()});
  TRyxPrinterSettings s;
  s.SetPSProperty(rpsOrientation, DMORIENT_LANDSCAPE);
  Write(s); // takes the defaults (Letter)
  TDeviceMode a5;
  a5.dmFields = DM_PAPERSIZE;
  a5.dmPaperSize = DMPAPER_A5;
  // The printer's paper is moved to A5 outside the settings object.
  Prn().SetDeviceMode(a5);

  // The paper is written only with a paper-size or form-name flag: without Reset it stays.
  EXPECT_EQ(Write(s).dmPaperSize, DMPAPER_A5);
  const TDeviceMode dm = Write(s, true);
  // Reset first restores the driver's defaults (Letter); the flagged orientation is then written
  // on top.
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(RyxSetValuesTest, PaperChoice) {
  const TPaperInfo transverse = Paper(DMPAPER_A4_TRANSVERSE, "A4 Transverse", {2970, 2100});
  const TPaperInfo small = Paper(DMPAPER_A4SMALL, "A4 Small", A4Size);
  const TPaperInfo ownA4 = Paper(300, "A4", A4Size);
  const TPaperInfo letter = Paper(DMPAPER_LETTER, "Letter", {2159, 2794});
  const TPaperInfo legal = Paper(DMPAPER_LEGAL, "Legal", {2159, 3556});
  const TPaperInfo a4 = Paper(DMPAPER_A4, "A4", A4Size);

  // Rules traced by the cases. A form name overrides the code unless it is empty or unknown. For a
  // code the printer does not list, its standard name from GetPaperName is looked for: an exact
  // name first (the printer's own code 300 "A4"), otherwise the first paper whose name holds its
  // words ("A4 Transverse" before "A4 Small").
  struct Case {
    const char* Name;
    std::vector<TPaperInfo> Papers;
    bool SetPaperSize;
    int PaperSize;
    bool SetFormName;
    const char* FormName;
    int ExpectedCode;
    const char* ExpectedFormName;
  } const cases[] = {
      {"by code", {letter, a4}, true, DMPAPER_A4, false, "", DMPAPER_A4, "A4"},
      {"form name ignoring case", {letter, a4}, false, 0, true, "a4", DMPAPER_A4, "A4"},
      {"form name before code", {letter, a4}, true, DMPAPER_LETTER, true, "A4", DMPAPER_A4, "A4"},
      {"empty form name: by code",
       {letter, legal},
       true,
       DMPAPER_LEGAL,
       true,
       "",
       DMPAPER_LEGAL,
       "Legal"},
      {"standard name, exact match first",
       {letter, transverse, ownA4},
       true,
       DMPAPER_A4,
       false,
       "",
       300,
       "A4"},
      {"standard name, first containing its words",
       {letter, transverse, small},
       true,
       DMPAPER_A4,
       false,
       "",
       DMPAPER_A4_TRANSVERSE,
       "A4 Transverse"},
      {"unknown form name falls to the code",
       {letter, legal},
       true,
       DMPAPER_LEGAL,
       true,
       "B5",
       DMPAPER_LEGAL,
       "Legal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case installs a freshly named printer, so no case sees papers cached for an earlier
    // one.
    Install({WithPapers(c.Papers)});
    TRyxPrinterSettings s;
    if (c.SetPaperSize) s.SetPSProperty(rpsPaperSize, c.PaperSize);
    if (c.SetFormName) s.SetFormName(QString::fromLatin1(c.FormName));
    // Written without reset, so only the paper flags drive the paper choice.
    const TDeviceMode dm = Write(s);
    EXPECT_EQ(dm.dmPaperSize, c.ExpectedCode);
    EXPECT_EQ(dm.FormName(), QString::fromLatin1(c.ExpectedFormName));
  }
}

TEST_F(RyxSetValuesTest, UnknownPaperFallsBackToTheDefaultForm) {
  Install({WithPapers({Paper(DMPAPER_LEGAL, "Legal", {2159, 3556}),
                       Paper(DMPAPER_LETTER, "Letter", {2159, 2794})})});
  TRyxPrinterSettings probe;
  probe.SetPSProperty(rpsScale, 100);
  Write(probe); // takes the defaults: Legal, the printer's first paper
  TDeviceMode letter;
  letter.dmFields = DM_PAPERSIZE;
  letter.dmPaperSize = DMPAPER_LETTER;
  Prn().SetDeviceMode(letter);

  TRyxPrinterSettings s;
  s.SetPSProperty(rpsPaperSize, DMPAPER_B5);
  // B5 is neither listed nor found by name. The paper falls to the default form taken on the first
  // write, Legal, not to the Letter the printer currently holds.
  EXPECT_EQ(Write(s).dmPaperSize, DMPAPER_LEGAL);
}

TEST_F(RyxSetValuesTest, CustomPaperSizeWritesLengthAndWidth) {
  Install({Office()});
  TRyxPrinterSettings plain;
  plain.SetPSProperty(rpsPaperSize, DMPAPER_A4);
  plain.SetPSProperty(rpsPaperLength, 2500);
  plain.SetPSProperty(rpsPaperWidth, 1500);
  TDeviceMode dm = Write(plain);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4); // a standard paper: length and width left out
  // The length written is A4's own 2970, not the 2500 held in the settings.
  EXPECT_EQ(dm.dmPaperLength, 2970);

  // A user-defined paper code makes the flagged length and width go to the printer.
  plain.SetPSProperty(rpsPaperSize, DMPAPER_USER);
  dm = Write(plain);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(dm.dmPaperLength, 2500);
  EXPECT_EQ(dm.dmPaperWidth, 1500);

  // Seen on a user-defined paper once, length and width go with every paper.
  TRyxPrinterSettings seen;
  // Reading back the user-defined paper marks these settings as having a custom size and fills
  // length and width (2500, 1500).
  seen.GetValues();
  EXPECT_TRUE(seen.CustomPaperSize());
  EXPECT_EQ(seen.GetPSProperty(rpsPaperLength), 2500);
  seen.SetPSProperty(rpsPaperSize, DMPAPER_A4);
  seen.SetPSProperty(rpsPaperLength, 2000);
  dm = Write(seen);
  EXPECT_TRUE(seen.CustomPaperSize());
  EXPECT_EQ(dm.dmPaperLength, 2000);
  // The width 1500 was read and flagged by GetValues, so it is written together with the new
  // length 2000, though the paper is now the standard A4.
  EXPECT_EQ(dm.dmPaperWidth, 1500);
}

TEST_F(RyxSetValuesTest, SettingsObjectsCopyAndAccumulate) {
  TRyxPrinterSettings a;
  // A settings object holds 14 properties.
  EXPECT_EQ(a.PropCount(), 14);
  a.SetPSProperty(rpsScale, 100);
  EXPECT_TRUE(a.PrintSet(rpsScale)); // raised also without a change of value
  a.SetFormName("A5");
  TRyxPrinterSettings b;
  // Assign copies values, their set flags and the form name; flags that were clear in the source
  // (copies) stay clear.
  b.Assign(&a);
  EXPECT_EQ(b.GetPSProperty(rpsScale), 100);
  EXPECT_TRUE(b.PrintSet(rpsScale));
  EXPECT_TRUE(b.PrintSet(rpsFormName));
  EXPECT_EQ(b.FormName(), "A5");
  EXPECT_FALSE(b.PrintSet(rpsCopies));
}

} // namespace
} // namespace ryx
