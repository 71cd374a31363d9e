// Page setup: the value mappings to and from device-mode codes, paper sizes and orientation,
// units, the exchange with the printer setup, Assign, design refreshes and form files.
#include "ryxcore/report/PSetup.h"

#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"
#include "tests/ryxcore/output/ScriptedPrinterFixture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <set>

namespace ryx {
namespace {

constexpr double MMPerInch = 25.4;

// A report page as the setup sees it: a component that owns its setup, publishes it and counts
// the refreshes of its design view.
class TTestPage : public platform::TComponent, public IJexPageSetupHost {
  RYX_CLASS(TTestPage, platform::TComponent)
public:
  TTestPage() { FPageSetup->SetPage(this); }
  TJexPageSetup* PageSetup() const { return FPageSetup.get(); }
  platform::TComponentState PageState() const override { return ComponentState(); }
  void RefreshPageDesign() override { ++Refreshes; }
  int Refreshes = 0;

private:
  static void Publish(platform::TPublisher<TTestPage>& P) {
    P.Property("PageSetup", &TTestPage::FPageSetup);
  }
  std::unique_ptr<TJexPageSetup> FPageSetup = std::make_unique<TJexPageSetup>();
};

using TPagePtr = platform::TComponentPtr<TTestPage>;

TPagePtr NewPage() {
  return TPagePtr(platform::TComponent::Create<TTestPage>(nullptr));
}

class PSetupTest : public testing::ScriptedPrinterTest {
protected:
  // No printer at all: the setup works on its own values.
  void NoPrinters() { Install({}); }
  // The office printer (600 dpi by default, 4.2 mm unprintable margins).
  void OfficePrinter() { Install({Office()}); }
};

// ---------------------------------------------------------------------------------------------
// Value mappings

TEST(PSetupMappingTest, PaperSizesMapToTheirCodesAndBack) {
  const struct {
    TJexPaperSize Size;
    int Code;
  } named[] = {
      {psLetter, 1},
      {psExecutive, 7},
      {psA4, 9},
      {psCustom, 256},
      {psESheet, 26},
      {psENV_DL, 27},
      {psENV_INVITE, 47},
      {psLETTER_EXTRA, 50},
      {psA6, 70},
      {psLETTER_ROTATED, 75},
      {psA6_ROTATED, 83},
      {psB6_JIS, 88},
      {ps12X11, 90},
      {psP16K, 93},
      {psPENV_1, 96},
      {psPENV_10, 105},
      {psPENV_1_ROTATED, 109},
      {psPENV_10_ROTATED, 118},
  };
  for (const auto& n : named) {
    SCOPED_TRACE(n.Code);
    EXPECT_EQ(PaperSizeDtoW(n.Size), n.Code);
    EXPECT_EQ(PaperSizeWtoD(n.Code), n.Size);
  }

  // Every size but psUseCurrent has its own code and comes back from it.
  std::set<int> codes;
  for (int s = 0; s <= psPENV_10_ROTATED; ++s) {
    if (s == psUseCurrent) continue;
    const int code = PaperSizeDtoW(TJexPaperSize(s));
    EXPECT_EQ(PaperSizeWtoD(code), TJexPaperSize(s)) << s;
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 104u);

  // Codes without an enumerator keep the current paper.
  for (int code : {-1, 0, 48, 49, 71, 72, 73, 74, 84, 85, 86, 87, 91, 92, 106, 107, 108, 119, 255})
    EXPECT_EQ(PaperSizeWtoD(code), psUseCurrent) << code;
  EXPECT_EQ(PaperSizeDtoW(psUseCurrent), 0);
}

TEST(PSetupMappingTest, BinsMapBothWays) {
  const struct {
    TJexPaperSource Source;
    int Code;
  } bins[] = {
      {psUpper, 1},    {psLower, 2},          {psMiddle, 3},         {psManual, 4},
      {psEnvelope, 5}, {psEnvelopeManual, 6}, {psAuto, 7},           {psTractor, 8},
      {psSmallFmt, 9}, {psLargeFmt, 10},      {psLargeCapacity, 11}, {psCassette, 14},
  };
  for (const auto& b : bins) {
    SCOPED_TRACE(b.Code);
    EXPECT_EQ(SourceDtoW(b.Source, 99), b.Code);
    int sourceNum = -5;
    EXPECT_EQ(SourceWtoD(b.Code, sourceNum), b.Source);
    EXPECT_EQ(sourceNum, -5);
  }
  EXPECT_EQ(SourceDtoW(psOverride, 0), 7);
  EXPECT_EQ(SourceDtoW(psOverride, 260), 260);
  for (int code : {12, 13, 15, 260}) {
    int sourceNum = 0;
    EXPECT_EQ(SourceWtoD(code, sourceNum), psOverride);
    EXPECT_EQ(sourceNum, code);
  }
  for (int code : {0, -3}) {
    int sourceNum = 4;
    EXPECT_EQ(SourceWtoD(code, sourceNum), ppsUseCurrent);
    EXPECT_EQ(sourceNum, 4);
  }
}

TEST(PSetupMappingTest, SmallEnumerationsMapBothWays) {
  // Each row: the code an enumerator is pushed as, and the enumerator a code is read back as.
  const struct {
    const char* Name;
    int Pushed;
    int ExpectedCode;
    int ReadBack;
    int Expected;
  } rows[] = {
      {"portrait", OrientationDtoW(poPortrait), 1, OrientationWtoD(1), poPortrait},
      {"landscape", OrientationDtoW(poLandscape), 2, OrientationWtoD(2), poLandscape},
      {"unknown orientation", 0, 0, OrientationWtoD(3), poPortrait},
      {"simplex", DuplexDtoW(pdSimplex), 1, DuplexWtoD(1), pdSimplex},
      {"long edge", DuplexDtoW(pdDuplexLongEdge), 2, DuplexWtoD(2), pdDuplexLongEdge},
      {"short edge", DuplexDtoW(pdDuplexShortEdge), 3, DuplexWtoD(3), pdDuplexShortEdge},
      {"unknown duplex", 0, 0, DuplexWtoD(7), pdSimplex},
      {"high", QualityDtoW(pqHigh), -4, QualityWtoD(-4), pqHigh},
      {"medium", QualityDtoW(pqMedium), -3, QualityWtoD(-3), pqMedium},
      {"low", QualityDtoW(pqLow), -2, QualityWtoD(-2), pqLow},
      {"draft", QualityDtoW(pqDraft), -1, QualityWtoD(-1), pqDraft},
      {"custom quality", QualityDtoW(pqCustom), 0, QualityWtoD(0), pqCustom},
      {"quality in dpi", 0, 0, QualityWtoD(600), pqCustom},
      {"bitmap", TrueTypeDtoW(ttBitmap), 1, TrueTypeWtoD(1), ttBitmap},
      {"download", TrueTypeDtoW(ttDownLoad), 2, TrueTypeWtoD(2), ttDownLoad},
      {"substitute", TrueTypeDtoW(ttSubDev), 3, TrueTypeWtoD(3), ttSubDev},
      {"outline", TrueTypeDtoW(ttDownLoadOutline), 4, TrueTypeWtoD(4), ttDownLoadOutline},
      {"unknown TrueType", 0, 0, TrueTypeWtoD(0), ttDownLoad},
      {"colour", ColorDtoW(true), 2, ColorWtoD(2), true},
      {"monochrome", ColorDtoW(false), 1, ColorWtoD(1), false},
      {"unknown colour", 0, 0, ColorWtoD(0), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Pushed, r.ExpectedCode);
    EXPECT_EQ(r.ReadBack, r.Expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes, orientation, units

TEST_F(PSetupTest, ClassicSizesFollowUnitsAndOrientation) {
  NoPrinters();
  TJexPageSetup setup;
  setup.SetUnits(unitMiliMeters); // no page: only the units change
  setup.SetSize(psA4);
  EXPECT_DOUBLE_EQ(setup.Width(), 210);
  EXPECT_DOUBLE_EQ(setup.Height(), 297);

  setup.SetSize(psLetter);
  EXPECT_DOUBLE_EQ(setup.Width(), 8.5 * MMPerInch);

  TJexPageSetup landscape;
  landscape.SetOrientation(poLandscape);
  landscape.SetUnits(unitMiliMeters);
  landscape.SetSize(psA4);
  EXPECT_DOUBLE_EQ(landscape.Width(), 297);
  EXPECT_DOUBLE_EQ(landscape.Height(), 210);

  TJexPageSetup inches;
  inches.SetSize(psA4);
  EXPECT_NEAR(inches.Width(), 8.2677, 1e-4);
  EXPECT_NEAR(inches.Height(), 11.6929, 1e-4);

  // Sizes without a table entry keep width and height.
  inches.SetSize(psENV_DL);
  EXPECT_NEAR(inches.Width(), 8.2677, 1e-4);
}

TEST_F(PSetupTest, CustomPaperKeepsItsWidthAndHeight) {
  NoPrinters();
  TJexPageSetup setup;
  setup.SetSize(psCustom);
  setup.SetWidth(5);
  setup.SetHeight(7);
  for (TJexPaperOrientation o : {poLandscape, poPortrait, poLandscape, poUseCurrent, poLandscape}) {
    setup.SetOrientation(o);
    EXPECT_DOUBLE_EQ(setup.Width(), 5);
    EXPECT_DOUBLE_EQ(setup.Height(), 7);
  }
  // Switching to a custom paper in landscape turns the width and height it had.
  setup.SetSize(psLetter);
  EXPECT_DOUBLE_EQ(setup.Width(), 11);
  setup.SetSize(psCustom);
  EXPECT_DOUBLE_EQ(setup.Width(), 8.5);
  EXPECT_DOUBLE_EQ(setup.Height(), 11);
}

TEST_F(PSetupTest, AUseCurrentPaperShowsThePrintersPaper) {
  // A printer whose paper is A4: a setup asked shows it (turned for landscape); a chosen size
  // keeps its own.
  platform::TScriptedPrinter a4 = Office();
  a4.Defaults.dmFields = platform::DM_PAPERSIZE;
  a4.Defaults.dmPaperSize = platform::DMPAPER_A4;
  Install({a4});
  TJexPageSetup setup;
  ASSERT_EQ(setup.Size(), psUseCurrent);
  setup.ShowCurrentPaper();
  EXPECT_NEAR(setup.Width(), 210 / MMPerInch, 1e-3);
  EXPECT_NEAR(setup.Height(), 297 / MMPerInch, 1e-3);
  setup.SetWidth(8.5);
  setup.SetHeight(11);
  setup.SetOrientation(poLandscape);
  setup.ShowCurrentPaper();
  EXPECT_NEAR(setup.Width(), 297 / MMPerInch, 1e-3);
  EXPECT_NEAR(setup.Height(), 210 / MMPerInch, 1e-3);
  setup.SetSize(psLetter);
  setup.ShowCurrentPaper();
  EXPECT_DOUBLE_EQ(setup.Width(), 11);
  // Without a printer a setup stays Letter.
  NoPrinters();
  TJexPageSetup alone;
  alone.ShowCurrentPaper();
  EXPECT_DOUBLE_EQ(alone.Width(), 8.5);
  EXPECT_DOUBLE_EQ(alone.Height(), 11);
}

TEST_F(PSetupTest, OrientationReloadsThePrintersPaper) {
  NoPrinters();
  TJexPageSetup setup;
  TRyxPrinterSetup& ps = setup.RyxPrinterSetup();
  ps.SetLength(14);
  ps.SetWidth(8.5);
  setup.SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(setup.Width(), 14);
  EXPECT_DOUBLE_EQ(setup.Height(), 8.5);
  setup.SetOrientation(poPortrait);
  EXPECT_DOUBLE_EQ(setup.Width(), 8.5);
  EXPECT_DOUBLE_EQ(setup.Height(), 14);
}

TEST_F(PSetupTest, UnitsConvertEveryLengthOnlyWithAPage) {
  OfficePrinter();
  TPagePtr page = NewPage();
  TJexPageSetup& setup = *page->PageSetup();
  setup.SetSize(psLetter);
  setup.SetLeftMargin(1);
  setup.CopySettings();
  const double leftPrint = setup.LeftPrint();
  ASSERT_GT(leftPrint, 0);
  const int ppi = setup.GetPixelsPerInch();
  EXPECT_EQ(ppi, 600);

  setup.SetUnits(unitMiliMeters);
  EXPECT_DOUBLE_EQ(setup.Width(), 8.5 * MMPerInch);
  EXPECT_DOUBLE_EQ(setup.Height(), 11 * MMPerInch);
  EXPECT_DOUBLE_EQ(setup.LeftMargin(), MMPerInch);
  EXPECT_DOUBLE_EQ(setup.TopMargin(), 0.5 * MMPerInch);
  EXPECT_NEAR(setup.LeftPrint(), leftPrint * MMPerInch, 1e-9);
  EXPECT_EQ(setup.GetPixelsPerInch(), ppi);
  EXPECT_NEAR(setup.GetPrintWidth(), (8.5 - 1.5) * MMPerInch, 1e-9);
  setup.SetUnits(unitCentiMeters);
  EXPECT_NEAR(setup.Width(), 8.5 * 2.54, 1e-9);
  EXPECT_EQ(setup.GetPixelsPerInch(), ppi);
  setup.SetUnits(unitInches);
  EXPECT_NEAR(setup.Width(), 8.5, 1e-12);
  EXPECT_NEAR(setup.LeftMargin(), 1, 1e-12);

  // Without a page the values are taken to be in the new units already.
  TJexPageSetup alone;
  alone.SetUnits(unitMiliMeters);
  EXPECT_DOUBLE_EQ(alone.LeftMargin(), 0.5);
  EXPECT_EQ(alone.Units(), unitMiliMeters);
}

TEST_F(PSetupTest, ChangesRefreshADesignedPageOnly) {
  NoPrinters();
  TPagePtr page = NewPage();
  TJexPageSetup& setup = *page->PageSetup();
  setup.SetHeight(12);
  EXPECT_EQ(page->Refreshes, 0); // not designing

  page->SetDesigning(true);
  setup.SetHeight(12); // unchanged
  EXPECT_EQ(page->Refreshes, 0);
  setup.SetHeight(13);
  setup.SetLeftMargin(0.7);
  setup.SetCopies(3);
  EXPECT_EQ(page->Refreshes, 3);
  setup.SetTrueTypeOption(ttBitmap);
  setup.SetColor(false);
  setup.SetRangeStart(2);
  EXPECT_EQ(page->Refreshes, 3);

  page->IncludeState(platform::csLoading);
  setup.SetHeight(14);
  EXPECT_EQ(page->Refreshes, 3);
  page->ExcludeState(platform::csLoading);

  setup.SetCopies(20000);
  EXPECT_EQ(setup.Copies(), JexMaxCopies);
  setup.SetCopies(-1);
  EXPECT_EQ(setup.Copies(), 0);
}

// ---------------------------------------------------------------------------------------------
// Exchange with the printer setup

TEST_F(PSetupTest, WriteToAPSPushesChoicesWithoutPrinters) {
  NoPrinters();
  TJexPageSetup setup;
  ASSERT_FALSE(setup.GetAnyPrinters());
  setup.SetCopies(0);
  setup.SetSource(psOverride);
  setup.SetPrintQuality(pqDraft);
  setup.SetDuplex(pdDuplexLongEdge);
  setup.SetTrueTypeOption(ttSubDev);
  setup.SetFormName(QStringLiteral("Invoice"));
  setup.SetColor(false);
  setup.WriteToAPS();

  const TRyxPrinterSetup& ps = setup.RyxPrinterSetup();
  // A use-current paper becomes Letter, whose 11 x 8.5 inches are flagged for the page file.
  EXPECT_EQ(setup.Size(), psLetter);
  EXPECT_EQ(ps.PaperSize(), 1);
  EXPECT_TRUE(ps.PrintSet(rpsPaperLength));
  EXPECT_TRUE(ps.PrintSet(rpsPaperWidth));
  EXPECT_DOUBLE_EQ(ps.Length(), 11);
  EXPECT_FALSE(ps.PrintSet(rpsOrientation));
  EXPECT_FALSE(ps.PrintSet(rpsCopies)); // copies 0 is never pushed
  EXPECT_EQ(ps.Source(), 7);            // override without a bin number: automatic
  EXPECT_EQ(ps.PrintQuality(), -1);
  EXPECT_EQ(ps.Duplex(), 2);
  EXPECT_EQ(ps.TTOption(), 3);
  EXPECT_EQ(ps.FormName(), QStringLiteral("Invoice"));
  EXPECT_EQ(ps.Color(), 1);

  // A custom paper goes in inches, upright: a page 100 mm wide and 200 mm high in landscape is
  // a paper 200 mm wide and 100 mm long, which the printer turns into the page's shape.
  TJexPageSetup custom;
  custom.SetSize(psCustom);
  custom.SetWidth(100);
  custom.SetHeight(200);
  custom.SetUnits(unitMiliMeters);
  custom.SetOrientation(poLandscape);
  custom.WriteToAPS();
  EXPECT_EQ(custom.RyxPrinterSetup().PaperSize(), 256);
  EXPECT_EQ(custom.RyxPrinterSetup().Orientation(), 2);
  EXPECT_DOUBLE_EQ(custom.RyxPrinterSetup().Width(), 200 / MMPerInch);
  EXPECT_DOUBLE_EQ(custom.RyxPrinterSetup().Length(), 100 / MMPerInch);
  double width = 0, length = 0;
  RyxPageSizeInch(custom.RyxPrinterSetup(), width, length);
  EXPECT_DOUBLE_EQ(width, 100 / MMPerInch);
  EXPECT_DOUBLE_EQ(length, 200 / MMPerInch);
  // In portrait the paper is the page.
  custom.SetOrientation(poPortrait);
  custom.WriteToAPS();
  EXPECT_DOUBLE_EQ(custom.RyxPrinterSetup().Width(), 100 / MMPerInch);
  EXPECT_DOUBLE_EQ(custom.RyxPrinterSetup().Length(), 200 / MMPerInch);
}

TEST_F(PSetupTest, ReadFromAPSTakesThePrintersValues) {
  NoPrinters();
  TJexPageSetup setup;
  TRyxPrinterSetup& ps = setup.RyxPrinterSetup();
  setup.SetSize(psA4);
  setup.SetOrientation(poPortrait);
  setup.SetSource(psUpper);
  setup.SetCopies(0);
  ps.SetPaperSize(71); // a paper without an enumerator
  ps.SetLength(9);
  ps.SetWidth(6);
  ps.SetOrientation(2);
  ps.SetSource(15);
  ps.SetCopies(4);
  ps.SetColor(1);
  ps.SetTTOption(4);
  ps.SetFormName(QStringLiteral("Tray form"));
  setup.ReadFromAPS();
  EXPECT_EQ(setup.Size(), psA4);
  EXPECT_DOUBLE_EQ(setup.Height(), 9);
  EXPECT_DOUBLE_EQ(setup.Width(), 6);
  EXPECT_EQ(setup.Orientation(), poLandscape);
  EXPECT_EQ(setup.Source(), psOverride);
  EXPECT_EQ(setup.SourceNum(), 15);
  EXPECT_EQ(setup.Copies(), 0); // copies 0 stays
  EXPECT_FALSE(setup.Color());
  EXPECT_EQ(setup.TrueTypeOption(), ttUseCurrent); // use-current stays
  EXPECT_EQ(setup.FormName(), QStringLiteral("Tray form"));
  EXPECT_EQ(setup.Duplex(), pdUseCurrent);
  EXPECT_DOUBLE_EQ(setup.PixelsPerUnit(), 300); // no printer: unchanged

  // A pushed bin comes back as it went.
  setup.SetSourceNum(0);
  setup.WriteToAPS();
  EXPECT_EQ(ps.Source(), 7);
  setup.ReadFromAPS();
  EXPECT_EQ(setup.Source(), psAuto);
}

// The printer answers with the form name of its paper ("A4"); papers chosen afterwards (pages of
// other sizes, as a report's OnNewPage sets them) are the ones the printer gets, not the paper
// that name names.
TEST_F(PSetupTest, AFormNameReadBackDoesNotOutliveAnotherPaper) {
  OfficePrinter();
  TJexPageSetup setup;
  setup.SetSize(psA4);
  setup.LoadSettings();
  setup.CopySettings();
  ASSERT_EQ(setup.FormName(), QStringLiteral("A4"));
  for (const auto& [size, code] :
       {std::pair{psLegal, platform::DMPAPER_LEGAL}, std::pair{psA5, platform::DMPAPER_A5}}) {
    setup.SetSize(size);
    setup.LoadSettings();
    EXPECT_EQ(setup.RyxPrinterSetup().PaperSize(), code);
    EXPECT_EQ(Prn().GetDeviceMode().dmPaperSize, code);
  }
}

TEST_F(PSetupTest, AdjustMarginRaisesMarginsToThePrintableArea) {
  OfficePrinter();
  TJexPageSetup setup;
  ASSERT_TRUE(setup.GetAnyPrinters());
  const double unprintable = setup.RyxPrinterSetup().LeftPrintArea();
  ASSERT_NEAR(unprintable, 4.2 / MMPerInch, 0.01);
  setup.SetSize(psLetter);
  setup.SetLeftMargin(0.1);
  setup.SetRightMargin(0.1);
  setup.ReadFromAPS();
  EXPECT_DOUBLE_EQ(setup.LeftMargin(), unprintable);
  EXPECT_DOUBLE_EQ(setup.LeftPrint(), unprintable);
  EXPECT_DOUBLE_EQ(setup.RightMargin(), setup.RightPrint());
  EXPECT_DOUBLE_EQ(setup.TopMargin(), 0.5);

  // The setup's paper goes to the printer setup first, as it does when a run loads it.
  setup.SetSize(psCustom);
  setup.SetLeftMargin(0.1);
  setup.WriteToAPS();
  setup.ReadFromAPS();
  EXPECT_EQ(setup.Size(), psCustom);
  EXPECT_DOUBLE_EQ(setup.LeftMargin(), 0.1);

  setup.SetSize(psLetter);
  setup.SetAdjustMargin(false);
  setup.WriteToAPS();
  setup.ReadFromAPS();
  EXPECT_DOUBLE_EQ(setup.LeftMargin(), 0.1);
}

// A page setup made while the printer holds another form's custom paper (a preview on show
// applies its page's paper) saw that paper; read again from the printer back at its defaults, as
// a run does, it gives the printer its own paper, not its paper code with the custom size.
TEST_F(PSetupTest, ASetupReadAgainFromTheResetPrinterForgetsACustomPaperItSaw) {
  OfficePrinter();
  TJexPageSetup custom;
  custom.SetSize(psCustom);
  custom.SetWidth(5);
  custom.SetHeight(8);
  custom.SetOrientation(poLandscape);
  custom.LoadSettings();
  ASSERT_EQ(Prn().GetDeviceMode().dmPaperSize, platform::DMPAPER_USER);
  TJexPageSetup a4;
  a4.SetSize(psA4);
  a4.SetOrientation(poPortrait);
  RyxResetPrinter();
  a4.RereadPrinter();
  a4.LoadSettings();
  const platform::TDeviceMode dm = Prn().GetDeviceMode();
  EXPECT_EQ(dm.dmPaperSize, platform::DMPAPER_A4);
  EXPECT_EQ(dm.dmPaperWidth, 2100);
  EXPECT_EQ(dm.dmPaperLength, 2970);
  EXPECT_EQ(dm.dmOrientation, platform::DMORIENT_PORTRAIT);
}

// ---------------------------------------------------------------------------------------------
// Assign

// Gives every published value of Setup something other than its default.
void SetEveryValue(TJexPageSetup& Setup) {
  Setup.SetOrientation(poLandscape);
  Setup.SetSize(psCustom);
  Setup.SetSource(psOverride);
  Setup.SetSourceNum(260);
  Setup.SetDuplex(pdDuplexShortEdge);
  Setup.SetCopies(3);
  Setup.SetHeight(123);
  Setup.SetWidth(45.5);
  Setup.SetPrintQuality(pqLow);
  Setup.SetTrueTypeOption(ttDownLoadOutline);
  Setup.SetLeftMargin(11);
  Setup.SetRightMargin(12);
  Setup.SetTopMargin(13);
  Setup.SetBottomMargin(14);
  Setup.SetColor(false);
  Setup.SetUnits(unitMiliMeters);
  Setup.SetRangeStart(2);
  Setup.SetRangeEnd(9);
  Setup.SetDestination(destFile);
  Setup.SetAdjustMargin(false);
  Setup.SetTextDriverCompatibility(true);
  Setup.SetDirectPrinter(true);
  Setup.SetCollatedCopies(false);
  Setup.SetFormName(QStringLiteral("Labels"));
  Setup.SetPixelsPerUnit(7620);
  TJexPreviewSettings& preview = *Setup.PreviewSettings();
  preview.SetModalPreview(mpModal);
  preview.SetPreviewOwner(poFormOwned);
  preview.SetFormStyle(pfsStayOnTop);
  preview.SetWindowState(platform::wsNormal);
  preview.SetZoom(rzPage);
}

// Published values that differ between A and B (sub-objects compared property by property).
QStringList Differences(const platform::TObject* A, const platform::TObject* B,
                        const QString& Prefix = QString()) {
  QStringList out;
  for (const platform::TPropInfo* p : platform::GetPropList(A)) {
    const QString name = Prefix + p->Name();
    switch (p->Kind()) {
    case platform::pkFloat:
      if (p->GetFloat(A) != p->GetFloat(B)) out << name;
      break;
    case platform::pkString:
      if (p->GetStr(A) != p->GetStr(B)) out << name;
      break;
    case platform::pkClass:
      out << Differences(p->GetObject(A), p->GetObject(B), name + QLatin1Char('.'));
      break;
    default:
      if (p->GetOrd(A) != p->GetOrd(B)) out << name;
    }
  }
  return out;
}

TEST_F(PSetupTest, AssignCopiesEveryPublishedValueButTheSetupsOwn) {
  NoPrinters();
  TPagePtr page = NewPage();
  TJexPageSetup& source = *page->PageSetup();
  SetEveryValue(source);
  source.RyxPrinterSetup().SetScale(80);

  TJexPageSetup fresh;
  const QStringList changed = Differences(&source, &fresh);
  EXPECT_EQ(changed.size(), 29) << changed.join(QLatin1Char(' ')).toStdString();

  // The bin number, the TrueType option, AdjustMargin, TextDriverCompatibility and the preview's
  // zoom stay the target's own.
  const QStringList own{"SourceNum", "TrueTypeOption", "AdjustMargin", "PreviewSettings.Zoom",
                        "TextDriverCompatibility"};
  TJexPageSetup copy;
  copy.Assign(&source);
  EXPECT_EQ(Differences(&source, &copy), own);
  EXPECT_EQ(Differences(&fresh, &copy, QString())
                .filter(QRegularExpression(
                    QStringLiteral("^(SourceNum|TrueTypeOption|AdjustMargin|"
                                   "PreviewSettings.Zoom|TextDriverCompatibility)$"))),
            QStringList());
  EXPECT_DOUBLE_EQ(copy.PixelsPerUnit(), 7620);
  EXPECT_EQ(copy.Page(), page.get());
  EXPECT_EQ(copy.RyxPrinterSetup().Scale(), 80);

  // A copy of the copy, and a copy over a setup that already had other values.
  TJexPageSetup again;
  again.SetUnits(unitCentiMeters);
  again.SetTrueTypeOption(ttBitmap);
  again.Assign(&copy);
  EXPECT_EQ(Differences(&copy, &again), QStringList{"TrueTypeOption"});
  // Not the copy's use-current value: its own, as the printer setup just read it.
  EXPECT_EQ(again.TrueTypeOption(), ttDownLoad);
}

TEST_F(PSetupTest, AssignKeepsTheUseCurrentTrueTypeOption) {
  NoPrinters();
  TJexPageSetup source;
  TJexPageSetup target;
  source.RyxPrinterSetup().SetTTOption(1);
  target.Assign(&source);
  EXPECT_EQ(target.TrueTypeOption(), ttUseCurrent);
}

TEST_F(PSetupTest, AssignFromAnotherClassIsRefused) {
  NoPrinters();
  TJexPageSetup setup;
  TJexPreviewSettings preview;
  try {
    setup.Assign(&preview);
    FAIL() << "no error";
  } catch (const platform::EConvertError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Cannot assign a TJexPreviewSettings to a TJexPageSetup"));
  }
}

// ---------------------------------------------------------------------------------------------
// Form files

QStringList SetupLines(const QString& Text) {
  QStringList out;
  for (const QString& line : Text.split(QLatin1Char('\n')))
    if (line.trimmed().startsWith(QLatin1String("PageSetup."))) out << line.trimmed();
  return out;
}

TEST_F(PSetupTest, OnlyMarginsOtherThanTheDefaultAreStored) {
  NoPrinters();
  TPagePtr page = NewPage();
  page->SetName(QStringLiteral("Page1"));
  const QStringList paper = {QStringLiteral("PageSetup.Height = 11.0"),
                             QStringLiteral("PageSetup.Width = 8.5")};
  EXPECT_EQ(SetupLines(platform::WriteComponentToText(page.get())), paper);
  page->PageSetup()->SetLeftMargin(0.75);
  EXPECT_EQ(SetupLines(platform::WriteComponentToText(page.get())),
            paper + QStringList{QStringLiteral("PageSetup.LeftMargin = 0.75")});
}

TEST_F(PSetupTest, AMarginKeepsTheValueTypedThroughUnitChanges) {
  NoPrinters();
  TPagePtr page = NewPage();
  page->SetName(QStringLiteral("Page1"));
  TJexPageSetup& setup = *page->PageSetup();
  setup.SetUnits(unitMiliMeters);
  // Typed: kept to a thousandth of a millimetre.
  setup.SetLeftMargin(20);
  setup.SetTopMargin(12.3456789);
  EXPECT_EQ(setup.TopMargin(), 12.346);
  // There and back, in every unit, several times (as each run does through inches).
  for (int trip = 0; trip < 3; ++trip)
    for (const TJexUnits units : {unitInches, unitCentiMeters, unitMiliMeters})
      setup.SetUnits(units);
  EXPECT_EQ(setup.LeftMargin(), 20);
  EXPECT_EQ(setup.TopMargin(), 12.346);
  const QStringList lines = SetupLines(platform::WriteComponentToText(page.get()));
  EXPECT_TRUE(lines.contains(QStringLiteral("PageSetup.LeftMargin = 20.0")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("PageSetup.TopMargin = 12.346")))
      << lines.join(u'\n').toStdString();
}

TEST_F(PSetupTest, FormFileRoundTrip) {
  NoPrinters();
  TPagePtr page = NewPage();
  page->SetName(QStringLiteral("Page1"));
  TJexPageSetup& setup = *page->PageSetup();
  SetEveryValue(setup);
  setup.SetLeftMargin(19.05);
  setup.SetRightMargin(0.5); // the default margin is left out
  setup.SetSize(psA4);
  setup.SetWidth(297);
  setup.SetHeight(210);
  const QString text = platform::WriteComponentToText(page.get());
  const QStringList lines = SetupLines(text);
  EXPECT_TRUE(lines.contains(QStringLiteral("PageSetup.LeftMargin = 19.05"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String("RightMargin")));
  EXPECT_FALSE(text.contains(QLatin1String("PixelsPerUnit")));
  // The margins follow the units they are given in.
  const auto indexOf = [&lines](const char* start) {
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QLatin1String(start))) return i;
    return -1;
  };
  EXPECT_LT(indexOf("PageSetup.Units"), indexOf("PageSetup.LeftMargin"));

  TPagePtr loaded = NewPage();
  loaded->SetDesigning(true);
  platform::ReadComponentFromText(text, loaded.get());
  EXPECT_EQ(Differences(&setup, loaded->PageSetup()), QStringList());
  EXPECT_DOUBLE_EQ(loaded->PageSetup()->LeftMargin(), 19.05);
  EXPECT_DOUBLE_EQ(loaded->PageSetup()->RightMargin(), 0.5);
  EXPECT_DOUBLE_EQ(loaded->PageSetup()->Width(), 297);
  EXPECT_EQ(loaded->Refreshes, 0); // nothing refreshed while loading
}

TEST_F(PSetupTest, OldPixelsPerUnitIsReadAndDropped) {
  NoPrinters();
  const QString text = QStringLiteral("object Page1: TTestPage\n"
                                      "  PageSetup.Units = unitMiliMeters\n"
                                      "  PageSetup.TopMargin = 12.5\n"
                                      "  PageSetup.PixelsPerUnit = 600.0\n"
                                      "end\n");
  TPagePtr page = NewPage();
  platform::ReadComponentFromText(text, page.get());
  const TJexPageSetup& setup = *page->PageSetup();
  EXPECT_DOUBLE_EQ(setup.PixelsPerUnit(), 300);
  EXPECT_EQ(setup.Units(), unitMiliMeters);
  EXPECT_DOUBLE_EQ(setup.TopMargin(), 12.5);
  EXPECT_DOUBLE_EQ(setup.Width(), 8.5); // not converted while reading
}

} // namespace
} // namespace ryx
