// The page setup of a report page (TJexPageSetup): paper size and orientation, margins,
// measurement units, copies, collation, bin, duplex, print quality, TrueType handling, colour,
// form name, page range, destination and the preview window's options (TJexPreviewSettings).
// Most printer choices have a use-current value that leaves the printer's own setting alone.
//
// The setup owns a TRyxPrinterSetup and translates between its own enumerations and that setup's
// device-mode codes in both directions: WriteToAPS pushes the choices into the printer setup,
// ReadFromAPS takes the printer's actual values back, converted into the setup's units. Lengths
// (paper, margins, the printer's unprintable margins) are kept in the setup's Units; the printer
// setup keeps inches.
//
// Pixels per unit is treated like a length throughout: in millimetres it is the printer's pixels
// per inch times 25.4, so that GetPixelsPerInch answers the printer's resolution in every unit.
//
// Form files store the published values below, and the four margins as defined values
// ("LeftMargin", "RightMargin", "TopMargin", "BottomMargin", in the setup's units, only when not
// exactly 0.5). An older "PixelsPerUnit" value is read and ignored.
#pragma once

#include "ryxcore/output/RyxZoom.h"
#include "ryxcore/report/JexUtil.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Persistent.h"

#include <QString>
#include <memory>

namespace platform {
class TFiler;
}

namespace ryx {

class TRyxPrinterSetup;

RYX_ENUM(TJexPaperOrientation, poPortrait, poLandscape, poUseCurrent)

// Each size stands for the paper code of the same name; psCustom is a user-defined size and
// psUseCurrent keeps the printer's paper. The first 27 (up to psESheet) have a size table.
RYX_ENUM(TJexPaperSize, psLetter, psExecutive, psLegal, psA4, psCustom, psLetterSmall, psTabloid,
         psLedger, psStatement, psA3, psA4Small, psA5, psB4, psB5, psFolio, psQuarto, ps10x14,
         ps11x17, psNote, psEnv_9, psEnv_10, psEnv_11, psEnv_12, psEnv_14, psCSheet, psDSheet,
         psESheet, psUseCurrent, psENV_DL, psENV_C5, psENV_C3, psENV_C4, psENV_C6, psENV_C65,
         psENV_B4, psENV_B5, psENV_B6, psENV_ITALY, psENV_MONARCH, psENV_PERSONAL, psFANFOLD_US,
         psFANFOLD_STD_GERMAN, psFANFOLD_LGL_GERMAN, psISO_B4, psJAPANESE_POSTCARD, ps9X11, ps10X11,
         ps15X11, psENV_INVITE, psLETTER_EXTRA, psLEGAL_EXTRA, psTABLOID_EXTRA, psA4_EXTRA,
         psLETTER_TRANSVERSE, psA4_TRANSVERSE, psLETTER_EXTRA_TRANSVERSE, psA_PLUS, psB_PLUS,
         psLETTER_PLUS, psA4_PLUS, psA5_TRANSVERSE, psB5_TRANSVERSE, psA3_EXTRA, psA5_EXTRA,
         psB5_EXTRA, psA2, psA3_TRANSVERSE, psA3_EXTRA_TRANSVERSE, psDBL_JAPANESE_POSTCARD, psA6,
         psLETTER_ROTATED, psA3_ROTATED, psA4_ROTATED, psA5_ROTATED, psB4_JIS_ROTATED,
         psB5_JIS_ROTATED, psJAPANESE_POSTCARD_ROTATED, psDBL_JAPANESE_POSTCARD_ROTATED,
         psA6_ROTATED, psB6_JIS, psB6_JIS_ROTATED, ps12X11, psP16K, psP32K, psP32KBIG, psPENV_1,
         psPENV_2, psPENV_3, psPENV_4, psPENV_5, psPENV_6, psPENV_7, psPENV_8, psPENV_9, psPENV_10,
         psPENV_1_ROTATED, psPENV_2_ROTATED, psPENV_3_ROTATED, psPENV_4_ROTATED, psPENV_5_ROTATED,
         psPENV_6_ROTATED, psPENV_7_ROTATED, psPENV_8_ROTATED, psPENV_9_ROTATED, psPENV_10_ROTATED)

RYX_ENUM(TJexPaperSource, psUpper, psLower, psAuto, psManual, psEnvelope, psEnvelopeManual,
         psCassette, psMiddle, psSmallFmt, psLargeCapacity, psTractor, psLargeFmt, ppsUseCurrent,
         psOverride)
RYX_ENUM(TJexPaperDuplex, pdSimplex, pdDuplexLongEdge, pdDuplexShortEdge, pdUseCurrent)
RYX_ENUM(TJexPrintQuality, pqHigh, pqMedium, pqLow, pqDraft, pqCustom, pqUseCurrent)
RYX_ENUM(TJexTrueTypeOption, ttBitmap, ttDownLoad, ttSubDev, ttDownLoadOutline, ttUseCurrent)
RYX_ENUM(TJexDestination, destPrinter, destScreen, destFile)
RYX_ENUM(TJexModalPreview, mpModal, mpNonModal, mpDefault)
RYX_ENUM(TJexPreviewOwner, poFormOwned, poAppOwned, poDefault)
RYX_ENUM(TJexFormStyle, pfsNormal, pfsMDIChild, pfsStayOnTop, pfsDefault)

// Copies: 0 leaves the printer's copies alone.
using TJexPaperCopies = int;
inline constexpr TJexPaperCopies JexMaxCopies = 9999;

// ---------------------------------------------------------------------------------------------
// Value mappings between the setup's enumerations and the printer's device-mode codes. A
// use-current value has no code (0); codes without an enumerator map as noted.

// poPortrait 1, poLandscape 2; back: 2 landscape, anything else portrait.
int OrientationDtoW(TJexPaperOrientation Value);
TJexPaperOrientation OrientationWtoD(int Code);
// The paper code of the same name (psCustom 256); back: a code without an enumerator gives
// psUseCurrent.
int PaperSizeDtoW(TJexPaperSize Value);
TJexPaperSize PaperSizeWtoD(int Code);
// The bin code; psOverride pushes SourceNum when above 0, else the automatic bin (7). Back: a
// positive code without its own enumerator gives psOverride and sets SourceNum to it; 0 or a
// negative code gives ppsUseCurrent.
int SourceDtoW(TJexPaperSource Value, int SourceNum);
TJexPaperSource SourceWtoD(int Code, int& SourceNum);
// pdSimplex 1, pdDuplexLongEdge 2, pdDuplexShortEdge 3; back: anything else simplex.
int DuplexDtoW(TJexPaperDuplex Value);
TJexPaperDuplex DuplexWtoD(int Code);
// pqHigh -4, pqMedium -3, pqLow -2, pqDraft -1, pqCustom 0; back: anything else pqCustom.
int QualityDtoW(TJexPrintQuality Value);
TJexPrintQuality QualityWtoD(int Code);
// ttBitmap 1, ttDownLoad 2, ttSubDev 3, ttDownLoadOutline 4; back: anything else ttDownLoad.
int TrueTypeDtoW(TJexTrueTypeOption Value);
TJexTrueTypeOption TrueTypeWtoD(int Code);
// Colour 2, monochrome 1; back: colour only for 2.
int ColorDtoW(bool Value);
bool ColorWtoD(int Code);

// ---------------------------------------------------------------------------------------------

// The options of the viewer window that a report page opens for its preview.
class TJexPreviewSettings : public platform::TPersistent {
  RYX_CLASS(TJexPreviewSettings, platform::TPersistent)
public:
  TJexPreviewSettings() = default;

  // From another preview settings object every value; anything else is refused.
  void Assign(platform::TPersistent* Source) override;

  TJexModalPreview ModalPreview() const { return FModalPreview; }
  void SetModalPreview(TJexModalPreview Value) { FModalPreview = Value; }
  TJexPreviewOwner PreviewOwner() const { return FPreviewOwner; }
  void SetPreviewOwner(TJexPreviewOwner Value) { FPreviewOwner = Value; }
  TJexFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TJexFormStyle Value) { FFormStyle = Value; }
  platform::TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(platform::TWindowState Value) { FWindowState = Value; }
  TRyxZoom Zoom() const { return FZoom; }
  void SetZoom(TRyxZoom Value) { FZoom = Value; }

private:
  static void Publish(platform::TPublisher<TJexPreviewSettings>& P);

  TJexModalPreview FModalPreview = mpDefault;
  TJexPreviewOwner FPreviewOwner = poDefault;
  TJexFormStyle FFormStyle = pfsDefault;
  platform::TWindowState FWindowState = platform::wsMaximized;
  TRyxZoom FZoom = rz100;
};

// What a page setup needs of the report page it belongs to: the page's component state (only a
// page being designed and not loading refreshes its design view; a page being read converts no
// units) and the refresh of its design view (band layout, design buttons, rulers, repaint). The
// report page implements it.
class IJexPageSetupHost {
public:
  virtual platform::TComponentState PageState() const = 0;
  virtual void RefreshPageDesign() = 0;

protected:
  ~IJexPageSetupHost() = default;
};

class TJexPageSetup : public platform::TPersistent {
  RYX_CLASS(TJexPageSetup, platform::TPersistent)
public:
  // The margin a form file leaves out, in the setup's units.
  static constexpr double DefaultMargin = 0.5;

  // Reads the current printer into a new printer setup; Letter-sized 8.5 x 11 inches, margins
  // 0.5, 300 pixels per unit, no printable margins, the published defaults.
  TJexPageSetup();
  ~TJexPageSetup() override;

  // From another page setup: its printer setup (assigned, then read back into this setup), then
  // every published value and its page. The printable margins stay this setup's own, in the
  // copied units. From anything else the assignment error.
  void Assign(platform::TPersistent* Source) override;
  void DefineProperties(platform::TFiler& Filer) override;

  // The page the setup belongs to (set by the page when it creates the setup).
  IJexPageSetupHost* Page() const { return FPage; }
  void SetPage(IJexPageSetupHost* Value) { FPage = Value; }

  // WriteToAPS, then the printer setup applies itself to the printer and reads back.
  virtual void LoadSettings();
  // Reads the printer into the printer setup, then ReadFromAPS.
  virtual void CopySettings();
  // The printer setup starts again from what the printer holds now (a run calls it once the
  // printer is back at its defaults): what it read earlier, such as another form's custom paper
  // that the printer held when this setup was made, does not go back to the printer.
  void RereadPrinter();
  // Pushes the choices into the printer setup (its setters flag what changes).
  void WriteToAPS();
  // With Size psUseCurrent and a printer: width and height := the printer's paper, in the
  // page's orientation, so that a page being designed shows the paper its runs print on.
  void ShowCurrentPaper();
  // Takes the printer setup's values; use-current choices stay, the values behind them are
  // refreshed.
  void ReadFromAPS();
  // The own printer setup assigns ps, then ReadFromAPS.
  void SetRyxPrinterSetup(TRyxPrinterSetup* ps);
  // ps assigns the own printer setup.
  void GetRyxPrinterSetup(TRyxPrinterSetup* ps) const;
  TRyxPrinterSetup& RyxPrinterSetup() const { return *FRyxPrinterSetup; }
  // A printer list that is not empty and a default printer.
  bool GetAnyPrinters() const;
  // Paper minus margins, in the setup's units.
  double GetPrintHeight() const;
  double GetPrintWidth() const;
  // Pixels per unit converted to inches, rounded.
  int GetPixelsPerInch() const;
  // Refreshes the design view of a page that is being designed and not loading.
  void PageRefresh();

  TJexPaperOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TJexPaperOrientation Value);
  TJexPaperSize Size() const { return FSize; }
  virtual void SetSize(TJexPaperSize Value);
  TJexPaperSource Source() const { return FSource; }
  virtual void SetSource(TJexPaperSource Value);
  int SourceNum() const { return FSourceNum; }
  void SetSourceNum(int Value) { FSourceNum = Value; }
  TJexPaperDuplex Duplex() const { return FDuplex; }
  virtual void SetDuplex(TJexPaperDuplex Value);
  TJexPaperCopies Copies() const { return FCopies; }
  // Kept within 0 .. JexMaxCopies.
  virtual void SetCopies(TJexPaperCopies Value);
  double Height() const { return FHeight; }
  virtual void SetHeight(double Value);
  double Width() const { return FWidth; }
  virtual void SetWidth(double Value);
  double PixelsPerUnit() const { return FPixelsPerUnit; }
  virtual void SetPixelsPerUnit(double Value);
  TJexPrintQuality PrintQuality() const { return FPrintQuality; }
  virtual void SetPrintQuality(TJexPrintQuality Value);
  TJexTrueTypeOption TrueTypeOption() const { return FTrueTypeOption; }
  virtual void SetTrueTypeOption(TJexTrueTypeOption Value);
  double LeftMargin() const { return FLeftMargin; }
  virtual void SetLeftMargin(double Value);
  double TopMargin() const { return FTopMargin; }
  virtual void SetTopMargin(double Value);
  double BottomMargin() const { return FBottomMargin; }
  virtual void SetBottomMargin(double Value);
  double RightMargin() const { return FRightMargin; }
  virtual void SetRightMargin(double Value);
  bool Color() const { return FColor; }
  virtual void SetColor(bool Value);
  TJexUnits Units() const { return FUnits; }
  virtual void SetUnits(TJexUnits Value);
  int RangeStart() const { return FRangeStart; }
  void SetRangeStart(int Value) { FRangeStart = Value; }
  int RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(int Value) { FRangeEnd = Value; }
  TJexDestination Destination() const { return FDestination; }
  void SetDestination(TJexDestination Value) { FDestination = Value; }
  // Raise margins to the printer's unprintable margins when reading the printer.
  bool AdjustMargin() const { return FAdjustMargin; }
  void SetAdjustMargin(bool Value) { FAdjustMargin = Value; }
  TJexPreviewSettings* PreviewSettings() const { return FPreviewSettings.get(); }
  // Memo lines of the page's text labels drawn as plain text output.
  bool TextDriverCompatibility() const { return FTextDriverCompatibility; }
  void SetTextDriverCompatibility(bool Value) { FTextDriverCompatibility = Value; }
  bool DirectPrinter() const { return FDirectPrinter; }
  void SetDirectPrinter(bool Value) { FDirectPrinter = Value; }
  bool CollatedCopies() const { return FCollatedCopies; }
  void SetCollatedCopies(bool Value) { FCollatedCopies = Value; }
  const QString& FormName() const { return FFormName; }
  void SetFormName(const QString& Value) { FFormName = Value; }
  // The printer's unprintable margins in the setup's units, as last read.
  double LeftPrint() const { return FLeftPrint; }
  double TopPrint() const { return FTopPrint; }
  double BottomPrint() const { return FBottomPrint; }
  double RightPrint() const { return FRightPrint; }

private:
  static void Publish(platform::TPublisher<TJexPageSetup>& P);

  bool PageReading() const;
  // Length given in inches, in the setup's units.
  double FromInches(double Value) const;
  double ToInches(double Value) const;
  void ReadPrintMargins();

  IJexPageSetupHost* FPage = nullptr;
  TJexPaperOrientation FOrientation = poUseCurrent;
  TJexPaperSize FSize = psUseCurrent;
  TJexPaperSource FSource = ppsUseCurrent;
  int FSourceNum = 0;
  TJexPaperDuplex FDuplex = pdUseCurrent;
  TJexPaperCopies FCopies = 1;
  TJexPrintQuality FPrintQuality = pqUseCurrent;
  TJexTrueTypeOption FTrueTypeOption = ttUseCurrent;
  bool FColor = true;
  bool FCollatedCopies = true;
  QString FFormName;
  TJexUnits FUnits = unitInches;
  int FRangeStart = 0;
  int FRangeEnd = 0;
  TJexDestination FDestination = destScreen;
  bool FAdjustMargin = true;
  bool FTextDriverCompatibility = false;
  bool FDirectPrinter = false;
  double FHeight = 11.0;
  double FWidth = 8.5;
  double FLeftMargin = DefaultMargin;
  double FTopMargin = DefaultMargin;
  double FBottomMargin = DefaultMargin;
  double FRightMargin = DefaultMargin;
  double FPixelsPerUnit = 300.0;
  double FLeftPrint = 0;
  double FTopPrint = 0;
  double FBottomPrint = 0;
  double FRightPrint = 0;
  std::unique_ptr<TJexUnitMaster> FUM;
  std::unique_ptr<TJexPreviewSettings> FPreviewSettings;
  std::unique_ptr<TRyxPrinterSetup> FRyxPrinterSetup;
};

} // namespace ryx
