// The page setup of a report page: value mappings to and from the printer's device-mode codes,
// the exchange with the printer setup, paper sizes, units and form-file streaming.
#include "ryxcore/report/PSetup.h"

#include "ryxcore/output/RyxSetup.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ryx {

namespace {

constexpr int PortraitCode = 1;
constexpr int LandscapeCode = 2;
constexpr int AutomaticBin = 7;
constexpr int ColorCode = 2;
constexpr int MonochromeCode = 1;

// Paper code of every TJexPaperSize in ordinal order; 0 for psUseCurrent.
constexpr std::array<int, psPENV_10_ROTATED + 1> PaperCodes = {
    1,   7,   5,   9,   256, 2,   3,   4,   6,   8,   10,  11,  12,  13,  14, 15, 16, 17,
    18,  19,  20,  21,  22,  23,  24,  25,  26,  0,   27,  28,  29,  30,  31, 32, 33, 34,
    35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  50,  51, 52, 53, 54,
    55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69, 70, 75, 76,
    77,  78,  79,  80,  81,  82,  83,  88,  89,  90,  93,  94,  95,  96,  97, 98, 99, 100,
    101, 102, 103, 104, 105, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118};

// Bin code of every TJexPaperSource in ordinal order; 0 where the code is not fixed
// (ppsUseCurrent, psOverride).
constexpr std::array<int, psOverride + 1> BinCodes = {1, 2, 7, 4, 5, 6, 14, 3, 9, 11, 8, 10, 0, 0};

constexpr std::array<int, pdUseCurrent> DuplexCodes = {1, 2, 3};
constexpr std::array<int, pqUseCurrent> QualityCodes = {-4, -3, -2, -1, 0};
constexpr std::array<int, ttUseCurrent> TrueTypeCodes = {1, 2, 3, 4};

// Portrait width and height of the classic sizes.
struct TClassicSize {
  TJexPaperSize Size;
  TJexUnits Unit;
  double Width;
  double Height;
};

constexpr std::array ClassicSizes = {
    TClassicSize{psLetter, unitInches, 8.5, 11},
    TClassicSize{psLetterSmall, unitInches, 8.5, 11},
    TClassicSize{psNote, unitInches, 8.5, 11},
    TClassicSize{psExecutive, unitInches, 7.25, 10.5},
    TClassicSize{psLegal, unitInches, 8.5, 14},
    TClassicSize{psA4, unitMiliMeters, 210, 297},
    TClassicSize{psA4Small, unitMiliMeters, 210, 297},
    TClassicSize{psA3, unitMiliMeters, 297, 420},
    TClassicSize{psA5, unitMiliMeters, 148, 210},
    TClassicSize{psB4, unitMiliMeters, 250, 354},
    TClassicSize{psB5, unitMiliMeters, 182, 257},
    TClassicSize{psCSheet, unitInches, 17, 22},
    TClassicSize{psDSheet, unitInches, 22, 34},
    TClassicSize{psESheet, unitInches, 34, 44},
    TClassicSize{psFolio, unitInches, 8.5, 13},
    TClassicSize{psQuarto, unitMiliMeters, 215, 275},
    TClassicSize{ps10x14, unitInches, 10, 14},
    TClassicSize{ps11x17, unitInches, 11, 17},
    TClassicSize{psTabloid, unitInches, 11, 17},
    TClassicSize{psLedger, unitInches, 17, 11},
    TClassicSize{psStatement, unitInches, 5.5, 8.5},
    TClassicSize{psEnv_9, unitInches, 3.875, 8.875},
    TClassicSize{psEnv_10, unitInches, 4.125, 9.5},
    TClassicSize{psEnv_11, unitInches, 4.5, 10.375},
    TClassicSize{psEnv_12, unitInches, 4.75, 11},
    TClassicSize{psEnv_14, unitInches, 5, 11.5},
};

// The index of Code in Codes, or -1.
template <std::size_t N> int IndexOfCode(const std::array<int, N>& Codes, int Code) {
  const auto it = std::find(Codes.begin(), Codes.end(), Code);
  return it == Codes.end() ? -1 : int(it - Codes.begin());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Value mappings

int OrientationDtoW(TJexPaperOrientation Value) {
  switch (Value) {
  case poPortrait:
    return PortraitCode;
  case poLandscape:
    return LandscapeCode;
  case poUseCurrent:
    break;
  }
  return 0;
}

TJexPaperOrientation OrientationWtoD(int Code) {
  return Code == LandscapeCode ? poLandscape : poPortrait;
}

int PaperSizeDtoW(TJexPaperSize Value) {
  return Value >= 0 && Value < int(PaperCodes.size()) ? PaperCodes[Value] : 0;
}

TJexPaperSize PaperSizeWtoD(int Code) {
  if (Code <= 0) return psUseCurrent;
  const int index = IndexOfCode(PaperCodes, Code);
  return index < 0 ? psUseCurrent : TJexPaperSize(index);
}

int SourceDtoW(TJexPaperSource Value, int SourceNum) {
  if (Value == psOverride) return SourceNum > 0 ? SourceNum : AutomaticBin;
  return Value >= 0 && Value < int(BinCodes.size()) ? BinCodes[Value] : 0;
}

TJexPaperSource SourceWtoD(int Code, int& SourceNum) {
  if (Code <= 0) return ppsUseCurrent;
  const int index = IndexOfCode(BinCodes, Code);
  if (index >= 0) return TJexPaperSource(index);
  SourceNum = Code;
  return psOverride;
}

int DuplexDtoW(TJexPaperDuplex Value) {
  return Value >= 0 && Value < int(DuplexCodes.size()) ? DuplexCodes[Value] : 0;
}

TJexPaperDuplex DuplexWtoD(int Code) {
  if (Code == DuplexCodes[pdDuplexLongEdge]) return pdDuplexLongEdge;
  if (Code == DuplexCodes[pdDuplexShortEdge]) return pdDuplexShortEdge;
  return pdSimplex;
}

int QualityDtoW(TJexPrintQuality Value) {
  return Value >= 0 && Value < int(QualityCodes.size()) ? QualityCodes[Value] : 0;
}

TJexPrintQuality QualityWtoD(int Code) {
  const int index = IndexOfCode(QualityCodes, Code);
  return index < 0 ? pqCustom : TJexPrintQuality(index);
}

int TrueTypeDtoW(TJexTrueTypeOption Value) {
  return Value >= 0 && Value < int(TrueTypeCodes.size()) ? TrueTypeCodes[Value] : 0;
}

TJexTrueTypeOption TrueTypeWtoD(int Code) {
  const int index = IndexOfCode(TrueTypeCodes, Code);
  return index < 0 ? ttDownLoad : TJexTrueTypeOption(index);
}

int ColorDtoW(bool Value) {
  return Value ? ColorCode : MonochromeCode;
}

bool ColorWtoD(int Code) {
  return Code == ColorCode;
}

// ---------------------------------------------------------------------------------------------
// TJexPreviewSettings

void TJexPreviewSettings::Publish(platform::TPublisher<TJexPreviewSettings>& P) {
  P.Property("ModalPreview", &TJexPreviewSettings::FModalPreview).Default(mpDefault);
  P.Property("PreviewOwner", &TJexPreviewSettings::FPreviewOwner).Default(poDefault);
  P.Property("FormStyle", &TJexPreviewSettings::FFormStyle).Default(pfsDefault);
  P.Property("WindowState", &TJexPreviewSettings::FWindowState).Default(platform::wsMaximized);
  P.Property("Zoom", &TJexPreviewSettings::FZoom).Default(rz100);
}

void TJexPreviewSettings::Assign(platform::TPersistent* Source) {
  auto* source = dynamic_cast<TJexPreviewSettings*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FModalPreview = source->FModalPreview;
  FPreviewOwner = source->FPreviewOwner;
  FFormStyle = source->FFormStyle;
  FWindowState = source->FWindowState;
  // The zoom stays this object's own.
}

// ---------------------------------------------------------------------------------------------
// TJexPageSetup

void TJexPageSetup::Publish(platform::TPublisher<TJexPageSetup>& P) {
  using S = TJexPageSetup;
  P.Property("Orientation", &S::FOrientation, &S::SetOrientation).Default(poUseCurrent);
  P.Property("Size", &S::FSize, &S::SetSize).Default(psUseCurrent);
  P.Property("Source", &S::FSource, &S::SetSource).Default(ppsUseCurrent);
  P.Property("SourceNum", &S::FSourceNum).Default(0);
  P.Property("Duplex", &S::FDuplex, &S::SetDuplex).Default(pdUseCurrent);
  P.Property("Copies", &S::FCopies, &S::SetCopies).Default(1);
  P.Property("Height", &S::FHeight, &S::SetHeight);
  P.Property("Width", &S::FWidth, &S::SetWidth);
  P.Property("PrintQuality", &S::FPrintQuality).Default(pqUseCurrent);
  P.Property("TrueTypeOption", &S::FTrueTypeOption, &S::SetTrueTypeOption).Default(ttUseCurrent);
  // The margins are streamed by DefineProperties, after Units.
  P.Property("LeftMargin", &S::FLeftMargin, &S::SetLeftMargin).Stored(false);
  P.Property("RightMargin", &S::FRightMargin, &S::SetRightMargin).Stored(false);
  P.Property("TopMargin", &S::FTopMargin, &S::SetTopMargin).Stored(false);
  P.Property("BottomMargin", &S::FBottomMargin, &S::SetBottomMargin).Stored(false);
  P.Property("Color", &S::FColor, &S::SetColor).Default(true);
  P.Property("Units", &S::FUnits, &S::SetUnits).Default(unitInches);
  P.Property("RangeStart", &S::FRangeStart, &S::SetRangeStart).Default(0);
  P.Property("RangeEnd", &S::FRangeEnd, &S::SetRangeEnd).Default(0);
  P.Property("Destination", &S::FDestination).Default(destScreen);
  P.Property("AdjustMargin", &S::FAdjustMargin).Default(true);
  P.Property("PreviewSettings", &S::FPreviewSettings);
  P.Property("TextDriverCompatibility", &S::FTextDriverCompatibility).Default(false);
  P.Property("DirectPrinter", &S::FDirectPrinter).Default(false);
  P.Property("CollatedCopies", &S::FCollatedCopies).Default(true);
  P.Property("FormName", &S::FFormName);
}

TJexPageSetup::TJexPageSetup()
    : FUM(std::make_unique<TJexUnitMaster>()),
      FPreviewSettings(std::make_unique<TJexPreviewSettings>()),
      FRyxPrinterSetup(std::make_unique<TRyxPrinterSetup>()) {
  FRyxPrinterSetup->GetData();
}

void TJexPageSetup::ShowCurrentPaper() {
  if (FSize != psUseCurrent || !GetAnyPrinters()) return;
  const TRyxPrinterSetup& ps = *FRyxPrinterSetup;
  FHeight = FromInches(ps.Length());
  FWidth = FromInches(ps.Width());
  if (FOrientation != poUseCurrent && OrientationDtoW(FOrientation) != ps.Orientation())
    std::swap(FHeight, FWidth);
}

TJexPageSetup::~TJexPageSetup() = default;

bool TJexPageSetup::PageReading() const {
  if (!FPage) return false;
  const platform::TComponentState state = FPage->PageState();
  return state.Contains(platform::csLoading) || state.Contains(platform::csReading);
}

void TJexPageSetup::PageRefresh() {
  if (!FPage) return;
  const platform::TComponentState state = FPage->PageState();
  if (state.Contains(platform::csDesigning) && !state.Contains(platform::csLoading))
    FPage->RefreshPageDesign();
}

double TJexPageSetup::FromInches(double Value) const {
  return FUM->InTo(Value, FUnits);
}

double TJexPageSetup::ToInches(double Value) const {
  return FUM->ToIn(Value, FUnits);
}

void TJexPageSetup::ReadPrintMargins() {
  FLeftPrint = FromInches(FRyxPrinterSetup->LeftPrintArea());
  FTopPrint = FromInches(FRyxPrinterSetup->TopPrintArea());
  FBottomPrint = FromInches(FRyxPrinterSetup->BottomPrintArea());
  FRightPrint = FromInches(FRyxPrinterSetup->RightPrintArea());
}

void TJexPageSetup::Assign(platform::TPersistent* Source) {
  auto* source = dynamic_cast<TJexPageSetup*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  if (source == this) return;
  SetRyxPrinterSetup(source->FRyxPrinterSetup.get());
  // Every value is copied as it is: the lengths are in the source's units, which come along.
  // The bin number, the TrueType option, AdjustMargin and TextDriverCompatibility stay this
  // setup's own (the first two as the printer setup just read them).
  FOrientation = source->FOrientation;
  FSize = source->FSize;
  FSource = source->FSource;
  FCopies = source->FCopies;
  FDuplex = source->FDuplex;
  FHeight = source->FHeight;
  FWidth = source->FWidth;
  FPrintQuality = source->FPrintQuality;
  FColor = source->FColor;
  FPixelsPerUnit = source->FPixelsPerUnit;
  FLeftMargin = source->FLeftMargin;
  FTopMargin = source->FTopMargin;
  FBottomMargin = source->FBottomMargin;
  FRightMargin = source->FRightMargin;
  FUnits = source->FUnits;
  FRangeStart = source->FRangeStart;
  FRangeEnd = source->FRangeEnd;
  FDestination = source->FDestination;
  FCollatedCopies = source->FCollatedCopies;
  FDirectPrinter = source->FDirectPrinter;
  FFormName = source->FFormName;
  FPreviewSettings->Assign(source->FPreviewSettings.get());
  FPage = source->FPage;
  // The printable margins are this setup's printer's, now in the copied units.
  ReadPrintMargins();
  PageRefresh();
}

void TJexPageSetup::DefineProperties(platform::TFiler& Filer) {
  inherited::DefineProperties(Filer);
  const auto defineMargin = [&Filer](const char* Name, double& Field) {
    Filer.DefineProperty(
        QString::fromLatin1(Name), [&Field](platform::TReader& R) { Field = R.ReadFloat(); },
        [&Field](platform::TWriter& W) { W.WriteFloat(Field); }, Field != DefaultMargin);
  };
  defineMargin("LeftMargin", FLeftMargin);
  defineMargin("RightMargin", FRightMargin);
  defineMargin("TopMargin", FTopMargin);
  defineMargin("BottomMargin", FBottomMargin);
  // Older forms stored the resolution; it is read and dropped.
  Filer.DefineProperty(
      QStringLiteral("PixelsPerUnit"), [](platform::TReader& R) { R.ReadFloat(); },
      [](platform::TWriter&) {}, false);
}

void TJexPageSetup::LoadSettings() {
  WriteToAPS();
  FRyxPrinterSetup->SetData();
}

void TJexPageSetup::RereadPrinter() {
  // A fresh setup: a printer's settings object remembers a custom paper once it has seen one
  // and would hand its length and width back with every other paper.
  if (!GetAnyPrinters()) return;
  TRyxPrinterSetup fresh;
  fresh.GetData();
  FRyxPrinterSetup->Assign(&fresh);
}

void TJexPageSetup::CopySettings() {
  FRyxPrinterSetup->GetData();
  ReadFromAPS();
}

void TJexPageSetup::SetRyxPrinterSetup(TRyxPrinterSetup* ps) {
  FRyxPrinterSetup->Assign(ps);
  ReadFromAPS();
}

void TJexPageSetup::GetRyxPrinterSetup(TRyxPrinterSetup* ps) const {
  ps->Assign(FRyxPrinterSetup.get());
}

bool TJexPageSetup::GetAnyPrinters() const {
  return FRyxPrinterSetup->GetPrinterCount() > 0;
}

double TJexPageSetup::GetPrintHeight() const {
  return FHeight - FTopMargin - FBottomMargin;
}

double TJexPageSetup::GetPrintWidth() const {
  return FWidth - FLeftMargin - FRightMargin;
}

int TJexPageSetup::GetPixelsPerInch() const {
  return int(platform::Round(ToInches(FPixelsPerUnit)));
}

void TJexPageSetup::WriteToAPS() {
  TRyxPrinterSetup& ps = *FRyxPrinterSetup;
  const bool anyPrinters = GetAnyPrinters();
  if (!anyPrinters && FSize == psUseCurrent) FSize = psLetter;
  // Every setting the page names (not "use current") is flagged, also when it equals what the
  // setup held: otherwise the printer's own default would print in its place.
  if (FOrientation != poUseCurrent) {
    ps.SetOrientation(OrientationDtoW(FOrientation));
    ps.FlagSetting(rpsOrientation);
  }
  if (FSize != psUseCurrent) {
    ps.SetPaperSize(PaperSizeDtoW(FSize));
    ps.FlagSetting(rpsPaperSize);
    if (FSize == psCustom) {
      // The width and height are the page as it is laid out; the printer takes the paper
      // upright and turns it for landscape, so a landscape page gives its height as the paper's
      // width: the sheet has the shape of the page.
      const bool landscape = ps.Orientation() == LandscapeCode;
      ps.SetLength(ToInches(landscape ? FWidth : FHeight));
      ps.SetWidth(ToInches(landscape ? FHeight : FWidth));
    } else if (!anyPrinters) {
      // Moving through 1 x 1 raises the flags even when the values do not change, so that the
      // page file records the paper.
      ps.SetLength(1.0);
      ps.SetWidth(1.0);
      ps.SetLength(ToInches(FHeight));
      ps.SetWidth(ToInches(FWidth));
    }
  }
  if (FCopies != 0) {
    ps.SetCopies(FCopies);
    ps.FlagSetting(rpsCopies);
  }
  // The bin and sides left to the printer stay so in a page file: the printer that prints it
  // keeps its own, not the one the default printer had while the pages were made.
  if (FSource != ppsUseCurrent) {
    ps.SetSource(SourceDtoW(FSource, FSourceNum));
    ps.FlagSetting(rpsDefaultSource);
  } else {
    ps.LeaveToPrinter(rpsDefaultSource);
  }
  if (FTrueTypeOption != ttUseCurrent) ps.SetTTOption(TrueTypeDtoW(FTrueTypeOption));
  ps.SetCollatedCopies(FCollatedCopies);
  ps.FlagSetting(rpsCollate);
  if (!FFormName.isEmpty()) ps.SetFormName(FFormName);
  if (FPrintQuality != pqUseCurrent) ps.SetPrintQuality(QualityDtoW(FPrintQuality));
  ps.SetColor(ColorDtoW(FColor));
  ps.FlagSetting(rpsColor);
  if (FDuplex != pdUseCurrent) {
    ps.SetDuplex(DuplexDtoW(FDuplex));
    ps.FlagSetting(rpsDuplex);
  } else {
    ps.LeaveToPrinter(rpsDuplex);
  }
}

void TJexPageSetup::ReadFromAPS() {
  const TRyxPrinterSetup& ps = *FRyxPrinterSetup;
  const bool anyPrinters = GetAnyPrinters();
  if (!anyPrinters && FSize == psUseCurrent) FSize = psLetter;
  if (FOrientation != poUseCurrent) FOrientation = OrientationWtoD(ps.Orientation());
  if (FSize != psUseCurrent) {
    const TJexPaperSize size = PaperSizeWtoD(ps.PaperSize());
    if (size != psUseCurrent) FSize = size;
  }
  if (FSize != psCustom) {
    FHeight = FromInches(ps.Length());
    FWidth = FromInches(ps.Width());
  }
  // The job settings as asked for: a printer that makes one copy or prints one side does not
  // take them from the form (the page file, printed elsewhere, keeps them). A bin or sides left
  // to the printer give the printer's value to a page that names its own.
  const auto asked = [&ps](TRyxPrintSettings Index, int PrinterValue) {
    const int value = ps.Asked(Index);
    return value == TRyxPrinterSetup::UseCurrentSetting ? PrinterValue : value;
  };
  if (FSource != ppsUseCurrent)
    FSource = SourceWtoD(asked(rpsDefaultSource, ps.Source()), FSourceNum);
  if (FDuplex != pdUseCurrent) FDuplex = DuplexWtoD(asked(rpsDuplex, ps.Duplex()));
  if (FPrintQuality != pqUseCurrent) FPrintQuality = QualityWtoD(ps.PrintQuality());
  if (anyPrinters) FPixelsPerUnit = double(platform::Round(FromInches(ps.GetXPixels())));
  FColor = ColorWtoD(ps.Asked(rpsColor));
  if (FCopies != 0) FCopies = std::clamp(ps.Asked(rpsCopies), 0, JexMaxCopies);
  if (FTrueTypeOption != ttUseCurrent) FTrueTypeOption = TrueTypeWtoD(ps.TTOption());
  FCollatedCopies = ps.CollatedCopies();
  FFormName = ps.FormName();
  ReadPrintMargins();
  if (FAdjustMargin && FSize != psCustom) {
    if (FLeftMargin < FLeftPrint) SetLeftMargin(FLeftPrint);
    if (FRightMargin < FRightPrint) SetRightMargin(FRightPrint);
    if (FTopMargin < FTopPrint) SetTopMargin(FTopPrint);
    if (FBottomMargin < FBottomPrint) SetBottomMargin(FBottomPrint);
  }
}

void TJexPageSetup::SetOrientation(TJexPaperOrientation Value) {
  if (Value == FOrientation) return;
  // A custom paper keeps the width and height it was given; only the orientation changes.
  if (FSize != psCustom) {
    const TRyxPrinterSetup& ps = *FRyxPrinterSetup;
    FHeight = FromInches(ps.Length());
    FWidth = FromInches(ps.Width());
    if (Value != poUseCurrent && OrientationDtoW(Value) != ps.Orientation())
      std::swap(FHeight, FWidth);
  }
  FOrientation = Value;
  PageRefresh();
}

void TJexPageSetup::SetSize(TJexPaperSize Value) {
  if (Value == FSize) return;
  FSize = Value;
  // A form name names the paper it came with (the printer's answer for the earlier size): pushed
  // with another size it would put that paper back. A form name of its own is set after the size
  // (form files store it later).
  FFormName.clear();
  for (const TClassicSize& entry : ClassicSizes) {
    if (entry.Size != Value) continue;
    FWidth = TJexUnitMaster::UnitToUnit(entry.Width, entry.Unit, FUnits);
    FHeight = TJexUnitMaster::UnitToUnit(entry.Height, entry.Unit, FUnits);
  }
  // The table gives portrait sizes, turned for landscape; a custom paper turns the width and
  // height it had.
  if (FOrientation == poLandscape) std::swap(FWidth, FHeight);
  PageRefresh();
}

namespace {

// The decimals a length keeps in each unit: a hundred-thousandth of an inch, a thousandth of a
// millimetre, a ten-thousandth of a centimetre. Finer than anyone types, coarse enough that a
// length converted to another unit and back is the length it was (20 mm, not 19.999999999999996).
int UnitDecimals(TJexUnits Units) {
  switch (Units) {
  case unitMiliMeters:
    return 3;
  case unitCentiMeters:
    return 4;
  default:
    return 5;
  }
}

double RoundToUnit(double Value, TJexUnits Units) {
  const double scale = std::pow(10.0, UnitDecimals(Units));
  return std::round(Value * scale) / scale;
}

} // namespace

void TJexPageSetup::SetUnits(TJexUnits Value) {
  if (Value == FUnits) return;
  if (FPage && !PageReading()) {
    const TJexUnits from = FUnits;
    for (double* length : {&FWidth, &FHeight, &FLeftMargin, &FTopMargin, &FBottomMargin,
                           &FRightMargin, &FLeftPrint, &FTopPrint, &FBottomPrint, &FRightPrint})
      *length = RoundToUnit(TJexUnitMaster::UnitToUnit(*length, from, Value), Value);
    FPixelsPerUnit = TJexUnitMaster::UnitToUnit(FPixelsPerUnit, from, Value);
  }
  FUnits = Value;
  PageRefresh();
}

namespace {

// Stores Value into Field; true when it changed (doubles compared exactly).
template <class T> bool Store(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

} // namespace

void TJexPageSetup::SetSource(TJexPaperSource Value) {
  if (Store(FSource, Value)) PageRefresh();
}

void TJexPageSetup::SetDuplex(TJexPaperDuplex Value) {
  if (Store(FDuplex, Value)) PageRefresh();
}

void TJexPageSetup::SetCopies(TJexPaperCopies Value) {
  if (Store(FCopies, std::clamp(Value, 0, JexMaxCopies))) PageRefresh();
}

void TJexPageSetup::SetHeight(double Value) {
  if (Store(FHeight, Value)) PageRefresh();
}

void TJexPageSetup::SetWidth(double Value) {
  if (Store(FWidth, Value)) PageRefresh();
}

void TJexPageSetup::SetPixelsPerUnit(double Value) {
  if (Store(FPixelsPerUnit, Value)) PageRefresh();
}

void TJexPageSetup::SetPrintQuality(TJexPrintQuality Value) {
  if (Store(FPrintQuality, Value)) PageRefresh();
}

void TJexPageSetup::SetTrueTypeOption(TJexTrueTypeOption Value) {
  FTrueTypeOption = Value;
}

void TJexPageSetup::SetLeftMargin(double Value) {
  if (Store(FLeftMargin, RoundToUnit(Value, FUnits))) PageRefresh();
}

void TJexPageSetup::SetTopMargin(double Value) {
  if (Store(FTopMargin, RoundToUnit(Value, FUnits))) PageRefresh();
}

void TJexPageSetup::SetBottomMargin(double Value) {
  if (Store(FBottomMargin, RoundToUnit(Value, FUnits))) PageRefresh();
}

void TJexPageSetup::SetRightMargin(double Value) {
  if (Store(FRightMargin, RoundToUnit(Value, FUnits))) PageRefresh();
}

void TJexPageSetup::SetColor(bool Value) {
  FColor = Value;
}

} // namespace ryx
