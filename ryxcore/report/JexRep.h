// The report engine's core: the report component (TJexReport) that an application runs, its page
// (TJexPage / TJexGrouppage: the registry of everything placed on it and the state machine of a
// run), the bands that print as units (TJexBand and its attached kinds), groups (TJexGroup) and the
// page's data-source guides. The run driver lives on the report (Run, passes, the prompt); the
// page carries the phases of a pass (InitReport, BeginDoc, StartReport, one detail record a step,
// EndReport, EndDoc, UnInitReport), page breaks, print lists and repeats.
//
// Lengths inside a run are pixels at the report's pixels per inch (px); the page setup is switched
// to inches for each pass and back at its end.
#pragma once

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxTypes.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/report/RyxDS.h"

#include "platform/data/DataSet.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TFiler;
class TReader;
class TWriter;
class TLabel;
class TCheckBox;
class TPaintBox;
class TPen;
class TBrush;
} // namespace platform

namespace ryx {

class TJexReport;
class TJexPage;
class TJexGrouppage;
class TJexBand;
class TJexSubDataBand;
class TJexGroup;
class TJexLevel;
class TJexVar;
class TJexTotalvar;
class TJexLabel;
class TJexDSGuide;
class TJexPageSetup;
class TJexRtfFile;
class TRyxDataSourceManager;
class TRyxPrinter;
class TRyxViewer;

// ---------------------------------------------------------------------------------------------
// Shared enumerations of the engine

RYX_ENUM(TJexStatus, ssBegin, ssEnd, ssPrinting, ssNoWhere, ssGenerating)
RYX_ENUM(TJexOutputType, otNormal, otRichText)
RYX_ENUM(TJexDataRange, drAllRecords, drSingleRecord)
RYX_ENUM(TJexBorderType, btNone, btSingle, btUnderLine, btSmall)
RYX_ENUM(TJexVersion, vRyx1_0)
RYX_ENUM(TJexPageStateFlag, psArrangeBands, psUpdateVarList, psInsertBand)
using TJexPageState = platform::TSet<TJexPageStateFlag>;
RYX_ENUM(TJexGroupPageStateFlag, gpsPrintHead, gpsPrintPageHead, gpsPrintDetail, gpsPrintPageFoot,
         gpsPrintFoot, gpsPrintRepeats, gpsPrintGroupHead, gpsPrintGroupFoot, gpsPrintOverLays)
using TJexGroupPageState = platform::TSet<TJexGroupPageStateFlag>;
RYX_ENUM(TJexBandStateFlag, bsPrinting)
using TJexBandState = platform::TSet<TJexBandStateFlag>;

// ---------------------------------------------------------------------------------------------
// Events and hooks

using TJexPromptPrintEvent = platform::TEvent<TJexPage*, bool&>;    // Page, var Result
using TJexReportPrintEvent = platform::TEvent<TJexReport*>;         // Report
using TJexOnUpdateStatus = platform::TEvent<TJexPage*, TJexStatus>; // Page, Stat
// Page, the output object (a TRyxOutput), PageNum.
using TJexOnNewPage = platform::TEvent<TJexGrouppage*, platform::TObject*, int>;
using TJexOnBeforeNewPage = platform::TEvent<TJexPage*, bool&>; // Page, var DoNewPage
using TJexPageAfterSkipEvent = platform::TEvent<TJexGrouppage*>;
using TJexBandAfterSkipEvent = platform::TEvent<TJexSubDataBand*>;
using TJexDataFilterEvent = platform::TEvent<platform::TObject*, bool&>; // Sender, var Result
using TJexBandPrintEvent = platform::TEvent<TJexBand*>;
using TJexPrintWhenEvent = platform::TEvent<TJexBand*, bool&>;

// Types of the global hooks: plain procedures.
using TJexOverrideEvent = std::function<void(TJexPage* Page)>;
using TJexOverridePromptEvent = std::function<void(TJexPage* Page, bool& Result)>;
using TJexDesignCreate = std::function<void(TJexReport* R)>;

// Replaces the viewer window of a preview (the hook takes over the output's page file).
extern TJexOverrideEvent CustomPreview;
// Replaces the destination dialog.
extern TJexOverridePromptEvent CustomPrompt;
// Replaces the print-status window.
extern TJexOverrideEvent CustomStatus;
// Creates the design object of a report being designed (set by the design-time package).
extern TJexDesignCreate JexDesignCreate;

// The destination dialog and the print-status window live in units above the report; they plug
// in here (JexRepView.h installs both in every program that links the engine). Without a dialog
// factory a prompt answers "no"; without a status factory no status window opens. Without a
// display where a person could answer the dialog (UiServices().CanAsk() false: the offscreen or
// minimal platform) a prompt that would show it makes Run raise instead of waiting.
using TJexDestinationDialogFactory = std::function<bool(TJexPage* Page)>;
using TJexStatusWindowFactory = std::function<platform::TForm*(TJexReport* Report)>;
void SetJexDestinationDialog(TJexDestinationDialogFactory Factory);
void SetJexStatusWindow(TJexStatusWindowFactory Factory);

// The viewer of a preview, made by the viewer unit (none installed: a preview is generated into a
// page file that the output keeps).
class IJexPreviewViewer {
public:
  virtual ~IJexPreviewViewer() = default;
  virtual platform::TComponent* ViewerComponent() = 0;
  virtual void SetGenerating(bool Value) = 0;
  // Shows the page file while it is generated (the run still owns it).
  virtual void SetRyxFile(TRyxRyxFile* RyxFile) = 0;
  // Takes the finished (or stopped) page file over; it is freed with the viewer.
  virtual void TakeRyxFile(std::unique_ptr<TRyxRyxFile> RyxFile) = 0;
  virtual void UpdatePage() = 0;
  virtual void SetOnAbort(platform::TNotifyEvent Handler) = 0;
  virtual void ShowNonModal() = 0;
  virtual void ShowModalAndFree() = 0;
  // Frees the viewer together with its page file.
  virtual void FreeViewer() = 0;
};
using TJexPreviewViewerFactory = std::function<IJexPreviewViewer*(TJexPage* Page)>;
void SetJexPreviewViewer(TJexPreviewViewerFactory Factory);

// The message a text label posts to its band when it is written to a stream (WM_USER + 13): the
// label travels in the message's LParam, read here as LB.
class TJexTextLabel;
struct TWMJEXLABEL {
  unsigned Msg;
  std::intptr_t WParam;
  TJexTextLabel* LB;
  TJexTextLabel* LB2;
  std::intptr_t Result;

  explicit TWMJEXLABEL(const platform::TMessage& M)
      : Msg(M.Msg), WParam(M.WParam), LB(reinterpret_cast<TJexTextLabel*>(M.LParam)), LB2(LB),
        Result(M.Result) {}
};

// ---------------------------------------------------------------------------------------------
// TJexRptDsgn: the design object of a report. Every operation is empty here; the design-time
// package supplies a subclass through JexDesignCreate.

class TJexRptDsgn : public platform::TObject {
  RYX_CLASS(TJexRptDsgn, platform::TObject)
public:
  virtual void RepositionButtons() {}
  virtual void SetMinMax() {}
  virtual void CreatePageManager() {}
  virtual void RedrawRuler() {}
  virtual void RulerXY(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void RulerUpdate() {}
  virtual void RulerInvalid() {}
  virtual bool JexDropOK(platform::TObject* src) {
    (void)src;
    return false;
  }
  virtual void JexDroplabels(platform::TObject* src, platform::TObject* Sender, int x, int y) {
    (void)src;
    (void)Sender;
    (void)x;
    (void)y;
  }
};

// ---------------------------------------------------------------------------------------------
// TJexReport

class TJexReport : public platform::TScrollBox {
  RYX_CLASS(TJexReport, platform::TScrollBox)
public:
  // Minimised size of the design-time box (px).
  static constexpr int MinimizedWidth = 82;
  static constexpr int MinimizedHeight = 44;

  explicit TJexReport(platform::TComponent* AOwner);
  ~TJexReport() override;

  // --- the run ---
  // Runs the report: one or two passes, asking where the output goes when Prompt is set. Raises
  // the cause when the run fails, once it is cleaned up: a refusal to start (printer busy, no
  // output), a data set that cannot be opened (its own message, nothing delivered), a failure
  // while the run starts (nothing delivered) or while it prints, a question nobody can answer
  // without a display (nothing delivered), the printer back end's error. ExceptionText keeps
  // the same text. A prompt answered "no" ends the run without output and without error. A
  // second Run while one is in progress does nothing.
  void Run();
  // Stops generating; what was printed stays and is delivered.
  void AbortReport();
  // Keeps the first failure that ended a run early; Run raises it once the run is cleaned up.
  void NoteRunFailure(const QString& Text);
  // What the last Run found wrong without stopping, one line each, cleared when Run starts: a
  // database variable whose data set is open but has no field of its DataField ("variable
  // Price names the field "UnitPrise", which data set OrderLines does not have"; the report
  // prints "Unknown type, check to see if field exists." in its place).
  const QStringList& Warnings() const { return FWarnings; }
  // Adds Text to Warnings unless it is there already (a second pass finds the same).
  void NoteWarning(const QString& Text);
  // Lets the message queue run unless SuppressStatus (called on every status change).
  void UpdateStatus(int pg);
  // Answers whether the run goes ahead; prepares output and printer.
  bool InitReport();
  // Starts a pass.
  void Process();
  // One step of the run loop.
  void ProcessReport();
  void EndReport();
  virtual bool PromptPrint(TJexPage* Page);
  virtual void BeforePrint();
  virtual void AfterPrint();

  // --- pages ---
  void InsertPage(TJexPage* pg);
  void RemovePage(TJexPage* pg);
  void ToolAddPage(platform::TObject* Sender);
  const std::vector<TJexPage*>& Pages() const { return FPages; }
  TJexPage* Page() const { return FPage; }

  // --- design time ---
  bool GetAllowDelete() const;
  bool OkDelete() const { return GetAllowDelete(); }
  TJexRptDsgn* RepDesign() const { return FRepDesign; }
  void SetRepDesign(TJexRptDsgn* Value) { FRepDesign = Value; }
  void PositionButtons();
  void Redraw();
  bool Minimized() const { return FMinimized; }
  void SetMinimized(bool v);
  void SetBounds(int L, int T, int W, int H) override;
  void SetParent(platform::TWinControl* AParent) override;
  void ChangeScale(int M, int D) override;
  void Loaded() override;
  void DefineProperties(platform::TFiler& Filer) override;

  // --- properties ---
  bool Prompt() const { return FPrompt; }
  void SetPrompt(bool Value) { FPrompt = Value; }
  bool AutoRun() const { return FAutoRun; }
  void SetAutoRun(bool Value) { FAutoRun = Value; }
  bool SuppressStatus() const { return FSuppressStatus; }
  void SetSuppressStatus(bool Value) { FSuppressStatus = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInchR(int n);
  bool DesignPreview() const { return FDesignPreview; }
  void SetDesignPreview(bool Value) { FDesignPreview = Value; }
  bool CancelPrintJob() const { return FCancelPrintJob; }
  void SetCancelPrintJob(bool Value) { FCancelPrintJob = Value; }
  int STop() const { return FSTop; }
  void SetSTop(int Value) { FSTop = Value; }
  int SLeft() const { return FSLeft; }
  void SetSLeft(int Value) { FSLeft = Value; }
  int SWidth() const { return FSWidth; }
  void SetSWidth(int Value) { FSWidth = Value; }
  int SHeight() const { return FSHeight; }
  void SetSHeight(int Value) { FSHeight = Value; }
  int MTop() const { return FMTop; }
  void SetMTop(int Value) { FMTop = Value; }
  int MLeft() const { return FMLeft; }
  void SetMLeft(int Value) { FMLeft = Value; }
  platform::TAlign SAlign() const { return FSAlign; }
  void SetSAlign(platform::TAlign Value) { FSAlign = Value; }
  TJexVersion Version() const { return FVersion; }
  bool Printing() const { return FPrinting; }
  // The text of the failure the last Run raised (empty after a run that succeeded).
  const QString& ExceptionText() const { return FExceptionText; }
  // Stores a printer back end's error text (raised by Run once the run has ended).
  void SetExceptionText(const QString& Value) { FExceptionText = Value; }
  TRyxOutput* PrintTo() const { return FPrintTo.get(); }
  int Pass() const { return FPass; }
  int PassCount() const { return FPassCount; }
  platform::TForm* StatusWin() const { return FStatusWin; }

  TJexPromptPrintEvent OnPromptPrint;
  TJexReportPrintEvent OnBeforePrint;
  TJexReportPrintEvent OnAfterPrint;

  static void Publish(platform::TPublisher<TJexReport>& P);

protected:
  void BeforeDestruction() override;
  void Destroying() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  static void Messages(platform::TMessageMap<TJexReport>& M);
  void JexCreatePage(platform::TMessage& Message);
  void NoCopyReport(platform::TMessage& Message);
  void NoVisibleChange(platform::TMessage& Message);
  void OpenStatusWindow();
  void CloseStatusWindow();

  TJexRptDsgn* FRepDesign = nullptr;
  std::vector<TJexPage*> FPages;
  TJexPage* FPage = nullptr;
  bool FPrompt = true;
  int FPixelsPerInch = 96;
  bool FAutoRun = false;
  int FSTop = 0;
  int FSLeft = 0;
  int FSWidth = 800;
  int FSHeight = 400;
  int FMTop = 0;
  int FMLeft = 0;
  platform::TAlign FSAlign = platform::alNone;
  bool FMinimized = false;
  TJexVersion FVersion = vRyx1_0;
  bool FCancelPrintJob = false;
  bool FDesignPreview = false;
  bool FSuppressStatus = false;
  bool FPrinting = false;
  TJexGrouppage* FGroupPage = nullptr;
  bool FSavePrompt = false;
  std::unique_ptr<TJexPageSetup> FSaveSetup;
  std::unique_ptr<TRyxOutput> FPrintTo;
  platform::TComponentRef<platform::TForm> FStatusWin;
  // The page's status handler while the status window has taken it over.
  TJexOnUpdateStatus FSavedOnUpdateStatus;
  bool FStatusTookOver = false;
  int FPassCount = 1;
  int FPass = 0;
  QString FExceptionText;
  // The first failure of a run that ended it early; raised by Run after cleanup.
  QString FRunFailure;
  QStringList FWarnings;
  bool FRyxDestroying = false;
};

// ---------------------------------------------------------------------------------------------
// TJexBandHead: the caption panel under each band at design time (never streamed, no owner).

class TJexBandHead : public platform::TPanel {
  RYX_CLASS(TJexBandHead, platform::TPanel)
public:
  explicit TJexBandHead(platform::TComponent* AOwner);
  void ChangeScale(int M, int D) override;

  platform::TLabel* Fnamelabel = nullptr;
  platform::TPaintBox* FArrow = nullptr;
  platform::TCheckBox* Fvisiblecheck = nullptr;
  platform::TCheckBox* FNewPageCheck = nullptr;
  platform::TCheckBox* FNewPageRepeatCheck = nullptr;
  platform::TCheckBox* FStretchCheck = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The page range of a run held against the pages the report has (page numbers from 1).

struct TJexRangeOutcome {
  int Start = 0; // the first page asked for; 0: from the first
  int End = 0;   // the last page asked for; 0: to the last
  // The report's pages, known when the run went through all of them; 0 when it ended before
  // its last page (the range ended it, or it was stopped).
  int PageCount = 0;

  // The range asked for runs backwards: no page can be in it.
  bool Backwards() const { return End > 0 && End < Start; }
  // Some of the pages asked for are not in the report.
  bool Missing() const {
    return Backwards() || (PageCount > 0 && (End > PageCount || Start > PageCount));
  }
  // None of the pages asked for is in the report.
  bool NoneThere() const { return Backwards() || (PageCount > 0 && Start > PageCount); }
  // The pages of the range the report has: First to Last (when not NoneThere).
  int First() const { return Start > 0 ? Start : 1; }
  int Last() const { return End > 0 && (PageCount == 0 || End < PageCount) ? End : PageCount; }
};

// What a caller tells of Outcome: "pages 20 to 25 are not in the report of 14 pages" (the
// pages asked for that are not there), the backwards range, or nothing when every page is there.
QString JexMissingPagesText(const TJexRangeOutcome& Outcome);

// ---------------------------------------------------------------------------------------------
// TJexPage / TJexGrouppage

class TJexPage : public platform::TScrollBox, public IJexPageSetupHost {
  RYX_CLASS(TJexPage, platform::TScrollBox)
public:
  explicit TJexPage(platform::TComponent* AOwner);
  ~TJexPage() override;

  // --- lengths (px at getppi) ---
  int getppi() const;
  int PixelsPerInch() const { return getppi(); }
  int getpagewidth() const;
  int getpageheight() const;
  int PageWidth() const { return getpagewidth(); }
  int PageHeight() const { return getpageheight(); }
  TJexUnits GetUnits() const;
  TJexUnits Units() const { return GetUnits(); }
  TRyxCanvas* GetCanvas() const;
  TRyxCanvas* Canvas() const { return GetCanvas(); }
  // Left and top of the printable area (px).
  int LeftMarginPx() const;
  int TopMarginPx() const;

  // --- design time and housekeeping ---
  bool GetAllowDelete() const;
  bool OkDelete() const { return GetAllowDelete(); }
  bool AllowDelete() const { return FAllowDelete; }
  void SetAllowDelete(bool Value) { FAllowDelete = Value; }
  void SafeDelete();
  void AddMainBands();
  virtual void SetPageName(const QString& Name);
  virtual void SetOrder(int Pos);
  virtual void Redraw();
  void DesignerModified();
  TJexDSGuide* GetDataSourceGuide(const QString& FullDSName) const;
  bool VarUsed(TJexVar* MyVar) const;
  void UpdateData();
  virtual void Run();

  // --- registries (lists of the page) ---
  void InsertLabel(TJexLabel* oLabel);
  void RemoveLabel(TJexLabel* oLabel);
  void InsertVar(TJexVar* oVar);
  void RemoveVar(TJexVar* oVar);
  void InsertLevel(TJexLevel* oLevel);
  void RemoveLevel(TJexLevel* oLevel);
  virtual void InsertBand(TJexBand* band);
  virtual void RemoveBand(TJexBand* band);
  void InsertSubBand(TJexBand* band);
  void RemoveSubBand(TJexBand* band);
  void InsertOverLayBand(TJexBand* band);
  void RemoveOverLayBand(TJexBand* band);
  void InsertSubDataBand(TJexBand* band);
  void RemoveSubDataBand(TJexBand* band);
  void InsertDataHFBand(TJexBand* band);
  void RemoveDataHFBand(TJexBand* band);
  void InsertDataSourceGuide(TJexDSGuide* guide);
  void RemoveDataSourceGuide(TJexDSGuide* guide);
  virtual void InsertGroup(TJexGroup* oGroup);
  virtual void RemoveGroup(TJexGroup* oGroup);
  void DeleteAllGroups();

  // --- design-time upkeep ---
  void SetBandLabels(TJexBand* band, TJexBandHead* head);
  // SetBandLabels for every band with its head, whose check boxes take the band's values.
  void UpdateBandHeads();
  virtual void PaintArrow(platform::TObject* Sender);
  virtual void FlipVisible(platform::TObject* Sender);
  void FlipNewPage(platform::TObject* Sender);
  void FlipNewPageRepeat(platform::TObject* Sender);
  void FlipStretch(platform::TObject* Sender);
  virtual void ArrangeBands();
  virtual void UpdateVars(TJexLevel* L);
  void UpdatePageManager();
  void UpdateDataLists();
  void PostUpdateVarlist();
  virtual void UpdateVarList();
  void VarChanged();
  virtual void AddDataSource(platform::TDataSource* DS);
  platform::TDataSource* GetDataSource() const;
  void SetDataSource(platform::TDataSource* Value);
  platform::TDataSource* DataSource() const { return GetDataSource(); }

  // --- band order and print lists ---
  virtual void OrderBands();
  void AddBand(TJexBand* bd, std::vector<TJexBand*>& myBands, std::vector<TJexBandHead*>& myHeads);
  void AddSubBand(TJexBand* bd, std::vector<TJexBand*>& myBands,
                  std::vector<TJexBandHead*>& myHeads);
  void MakeList();
  void MakeBandList(TJexBand* Band);
  void PrintBandList(TJexBand* Band, bool PageFootBand);
  void PrintBand(TJexBand* Band, bool PageFootBand);
  void CheckBandHeight(TJexBand* Band);
  void BandListSaveNewPage(TJexBand* band, bool restore);
  int GetBandListHeight(TJexBand* bd) const;
  void PrintNewPageRepeats();
  void PrintRepeats(TJexBand* Band);
  void RepeatPrintBandList(TJexBand* Band);
  void RepeatPrintBand(TJexBand* Band);
  // The print list of a band during a run (empty outside one).
  const std::vector<TJexBand*>& BandList(const TJexBand* Band) const;

  // --- page breaks, page footer, overlays, range ---
  void Position(int x, int y);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void FillRect(const platform::TRect& Rect);
  bool GetPrintOk();
  bool PrintOk() { return GetPrintOk(); }
  int GetPageFootHeight() const;
  void CheckHeight(int nH);
  virtual void NewPage();
  void PrintPageFoot();
  virtual void PrintOverLays(bool First);
  void PrintBorder();

  // --- data iteration and levels ---
  platform::TDataSet* GetDataSet() const;
  platform::TDataSet* DataSet() const { return GetDataSet(); }
  void SetDataSet(platform::TDataSet* Value) { FDataSet = Value; }
  bool DoOnDataFilter();
  void DataStart();
  void DoSkip();
  void DataSkip();
  void DataFinish();
  void AfterDataSkip();
  // A skip of the page's or a sub-data band's data raised (called in the catch block, for an
  // exception of any type): the records still to come cannot be reached, so the pass stops where
  // it is (no closing bands), nothing is delivered and Run raises the exception's message. A
  // silent abort only stops the pass.
  void SkipFailed();
  // The data set of a data source that the run opens could not be opened (a missing database, a
  // statement the database refuses): the pass stops, nothing is delivered and Run raises Text,
  // the data set's own message. No message box is shown.
  void DataSourceFailed(const QString& Text);
  // Refuse a run whose pages cannot be made or go nowhere, before any page is (the page setup
  // in inches): a page file without a name, a paper without width or height, margins that
  // leave nothing, and a printable height that cannot hold the page header, one detail band and
  // the page footer.
  void CheckPageSetup() const;
  // Refuse a run of a page that lacks any of its five main bands, naming each one missing.
  void CheckMainBands() const;
  // 56400, the advice for a page without data; for a program (not the designer) it names the
  // page and what to call instead of the designer's buttons.
  QString NoDataSourceText() const;
  void CheckBandsFit() const;
  // All records asked for and nothing to take them from: no data set and no OnDataStart. The run
  // then ends before anything is printed and Run raises 56400; in the designer the message is
  // shown and the preview runs without data.
  bool LacksDataSource() const;
  // Tells the report of each database variable whose open data set lacks its field.
  void NoteMissingFields();
  virtual void AddUpdateBand(TJexBand* Band);
  void UpdateDataLevel(TJexLevel* L);
  void ResetDataLevel(TJexLevel* L);
  void ReverseUpdateDataLevel(TJexLevel* L);
  void ResetTotalLevel(TJexLevel* L);
  void VarMarkUpdate(TJexLevel* L, int Update);
  // Every total variable of the page takes L's current values as its last values.
  void UpdateAtLevelAll(TJexLevel* L);

  // --- groups ---
  void PrintGroupHeads(int GroupLevel);
  void PrintGroupFeet(int GroupLevel);

  // --- run phases ---
  void PageStart();
  void PageEnd();
  bool InitReport();
  // A run at design time writes its RTF document only where the person says: asks for the file,
  // offering RtfFile ("RyxRtf.rtf" when empty; a relative name from the folder of the form's
  // file, the home folder for a form never saved). False when the person cancels; Exception
  // when nobody could answer.
  bool ConfirmRtfFile();
  void BeginDoc();
  void Preview();
  void StartReport();
  void Process();
  void EndReport();
  void EndDoc();
  void UnInitReport();
  virtual void UpdateStatus(TJexStatus Stat);
  void AbortGeneration(platform::TObject* Sender);
  // The page file of the last preview that a preview handler (OnPreview, CustomPreview) took
  // over: the handler sees it through PrintTo()->RyxFile() while it is generated and takes it
  // here once the document has ended.
  std::unique_ptr<TRyxRyxFile> TakeRyxFile();
  void PrintingStatus(platform::TObject* Sender);

  // --- IJexPageSetupHost ---
  platform::TComponentState PageState() const override { return ComponentState(); }
  void RefreshPageDesign() override;

  // --- properties ---
  TJexReport* Report() const { return FReport; }
  void SetReport(TJexReport* Value) { FReport = Value; }
  TJexPageSetup* PageSetup() const { return FPageSetup.get(); }
  void SetPageSetup(TJexPageSetup* Value);
  const std::vector<TJexLabel*>& Labels() const { return FLabels; }
  const std::vector<TJexVar*>& VarList() const { return FVars; }
  const std::vector<TJexTotalvar*>& TotalVars() const { return FTotalVars; }
  const std::vector<TJexBand*>& Bands() const { return FBands; }
  const std::vector<TJexBandHead*>& BandHeads() const { return FBandHeads; }
  const std::vector<TJexLevel*>& Levels() const { return FLevels; }
  const std::vector<TJexBand*>& SubBands() const { return FSubBands; }
  const std::vector<TJexBand*>& SubDataBands() const { return FSubDataBands; }
  const std::vector<TJexBand*>& DataHFBands() const { return FDataHFBands; }
  const std::vector<TJexBand*>& OverLayBands() const { return FOverLayBands; }
  const std::vector<TJexBand*>& OverLayList() const { return FOverLayList; }
  const std::vector<TJexDSGuide*>& DataSourceList() const { return FDataSourceList; }
  const std::vector<TJexGroup*>& Groups() const { return FGroups; }
  const std::vector<TJexBand*>& PrintList() const { return FPrintList; }
  const std::vector<TJexBand*>& PrintDataList() const { return FPrintDataList; }
  const std::vector<TJexLevel*>& UpdateBandLevelList() const { return FUpdateBandLevelList; }
  const std::vector<TJexBand*>& MainList() const { return FMainList; }
  // The print lists of a run; null outside a run.
  const std::vector<std::vector<TJexBand*>>* PageList() const { return FPageList.get(); }
  TRyxOutput* PrintTo() const { return FPrintTo; }
  void SetPrintTo(TRyxOutput* Value) { FPrintTo = Value; }
  int XPos() const { return FxPos; }
  void SetXPos(int Value) { FxPos = Value; }
  int YPos() const { return FyPos; }
  void SetYPos(int Value) { FyPos = Value; }
  int PageNumber() const { return FPageNumber; }
  void SetPageNumber(int Value) { FPageNumber = Value; }
  int PagesPrinted() const { return FPagesPrinted; }
  int PgNum() const { return FPgNum; }
  bool ClipLabels() const { return FClipLabels; }
  void SetClipLabels(bool Value) { FClipLabels = Value; }
  const QString& PageName() const { return FPageName; }
  int Order() const { return FOrder; }
  platform::TForm* PageManager() const { return FPageManager; }
  void SetPageManager(platform::TForm* Value);
  platform::TDateTime StartDateTime() const { return FStartDateTime; }
  void SetStartDateTime(platform::TDateTime Value) { FStartDateTime = Value; }
  bool AbortPrinting() const { return FAbortPrinting; }
  void SetAbortPrinting(bool Value) { FAbortPrinting = Value; }
  TJexPageState PageStateSet() const { return FPageState; }
  void SetPageStateSet(TJexPageState Value) { FPageState = Value; }
  TJexBorderType BorderType() const { return FBorderType; }
  void SetBorderType(TJexBorderType Value) { FBorderType = Value; }
  TJexOutputType OutputType() const { return FOutputType; }
  void SetOutputType(TJexOutputType Value) { FOutputType = Value; }
  double PercentDone() const { return FPercentDone; }
  void SetPercentDone(double Value) { FPercentDone = static_cast<float>(Value); }
  IJexPreviewViewer* RyxViewer() const;
  bool TwoPass() const { return FTwoPass; }
  void SetTwoPass(bool Value) { FTwoPass = Value; }
  const QString& RyxFileName() const { return FRyxFileName; }
  void SetRyxFileName(const QString& Value) { FRyxFileName = Value; }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  int PageCount() const { return FPageCount; }
  // The page range of the last pass held against the pages it made.
  const TJexRangeOutcome& LastRange() const { return FLastRange; }
  int LastPagePos() const { return FLastPagePos; }
  void SetLastPagePos(int Value) { FLastPagePos = Value; }
  int PFHeight() const { return FPFHeight; }
  TJexGroupPageState GroupPageState() const { return FGroupPageState; }
  void SetGroupPageState(TJexGroupPageState Value) { FGroupPageState = Value; }
  int AtGroupLevel() const { return FAtGroupLevel; }
  void SetAtGroupLevel(int Value) { FAtGroupLevel = Value; }
  bool DataIsFinished() const { return FDataIsFinished; }
  void SetDataIsFinished(bool Value) { FDataIsFinished = Value; }
  bool Continuous() const { return FContinuous; }
  TJexRtfFile* Rtf() const { return FRtf.get(); }
  const QString& RtfFile() const { return FRtfFile; }
  void SetRtfFile(const QString& Value) { FRtfFile = Value; }
  std::vector<platform::TDataSource*>& FullDSList() { return FFullDSList; }
  QStringList& FullDSNames() { return FFullDSNames; }
  QStringList& NoDsgList() { return FNoDsgList; }
  bool InUpdateDataLists() const { return FInUpdateDataLists; }
  bool LetUpdateDataList() const { return FLetUpdateDataList; }
  void SetLetUpdateDataList(bool Value) { FLetUpdateDataList = Value; }
  int Records() const { return FRecords; }
  int Skipped() const { return FSkipped; }
  bool Printing() const { return FPrinting; }
  void SetPrinting(bool Value) { FPrinting = Value; }
  TRyxDataSourceManager* DataSourceManager() const { return FDataSourceManager.get(); }
  platform::TDataLink* DataLink() const { return FDataLink.get(); }
  bool CloseDataSet() const { return FCloseDataSet; }
  void SetCloseDataSet(bool Value) { FCloseDataSet = Value; }
  TJexDataRange DataRange() const { return FDataRange; }
  void SetDataRange(TJexDataRange Value) { FDataRange = Value; }
  bool OmitLastPgFt() const { return FOmitLastPgFt; }
  void SetOmitLastPgFt(bool Value) { FOmitLastPgFt = Value; }
  bool CloseDataSources() const { return FCloseDataSources; }
  void SetCloseDataSources(bool Value) { FCloseDataSources = Value; }
  bool NoDataQuit() const { return FNoDataQuit; }
  void SetNoDataQuit(bool Value) { FNoDataQuit = Value; }
  bool NoRecordCount() const { return FNoRecordCount; }
  void SetNoRecordCount(bool Value) { FNoRecordCount = Value; }
  bool GroupPageBreaks() const { return FGroupPageBreaks; }
  void SetGroupPageBreaks(bool Value) { FGroupPageBreaks = Value; }
  bool FirstNewPage() const { return FirstNewPageFlag; }
  void SetFirstNewPage(bool Value) { FirstNewPageFlag = Value; }
  bool PrintedHeadFlag() const { return PrintedHead; }
  // The five main bands.
  TJexBand* Head() const { return FHead; }
  void SetHead(TJexBand* Value) { FHead = Value; }
  TJexBand* Detail() const { return FDetail; }
  void SetDetail(TJexBand* Value) { FDetail = Value; }
  TJexBand* Foot() const { return FFoot; }
  void SetFoot(TJexBand* Value) { FFoot = Value; }
  TJexBand* PageHead() const { return FPageHead; }
  void SetPageHead(TJexBand* Value) { FPageHead = Value; }
  TJexBand* PageFoot() const { return FPageFoot; }
  void SetPageFoot(TJexBand* Value) { FPageFoot = Value; }

  platform::TNotifyEvent OnPreview;
  TJexOnUpdateStatus OnUpdateStatus;
  platform::TNotifyEvent OnUpdate;
  TJexOnNewPage OnNewPage;
  TJexOnBeforeNewPage OnBeforeNewPage;
  TJexPageAfterSkipEvent OnAfterDataSkip;
  platform::TNotifyEvent OnDataStart;
  platform::TNotifyEvent OnDataSkip;
  platform::TNotifyEvent OnDataFinish;
  TJexDataFilterEvent OnDataFilter;
  platform::TNotifyEvent OnNoData;

  void SetParent(platform::TWinControl* AParent) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Loaded() override;
  void DefineProperties(platform::TFiler& Filer) override;

  static void Publish(platform::TPublisher<TJexPage>& P);

protected:
  void BeforeDestruction() override;
  void Destroying() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  friend class TJexReport;
  static void Messages(platform::TMessageMap<TJexPage>& M);
  void GPUpdateVarList(platform::TMessage& Message);
  void JEXAddBands(platform::TMessage& Message);
  void WMSize(platform::TMessage& Message);
  void WMHScroll(platform::TMessage& Message);
  void WMVScroll(platform::TMessage& Message);
  void CreateBandHead(TJexBand* band);
  void FlipCheck(platform::TObject* Sender, int Which);
  int RecordCount() const;
  void ClearRunState();
  bool InRange();
  // Counts a finished page: pages printed, physical counter, range test, page number.
  void CountPage();
  int PageBottom() const;

  TJexReport* FReport = nullptr;
  std::vector<TJexLabel*> FLabels;
  std::vector<TJexVar*> FVars;
  std::vector<TJexTotalvar*> FTotalVars;
  std::vector<TJexBand*> FBands;
  std::vector<TJexBandHead*> FBandHeads;
  std::vector<TJexLevel*> FLevels;
  TRyxOutput* FPrintTo = nullptr;
  int FxPos = 0;
  int FyPos = 0;
  bool FAllowDelete = false;
  bool FClipLabels = false;
  QString FPageName;
  int FOrder = 0;
  platform::TComponentRef<platform::TForm> FPageManager;
  std::unique_ptr<TJexPageSetup> FPageSetup;
  platform::TDateTime FStartDateTime = 0;
  int FPixelsPerInch = 0;
  bool FAbortPrinting = false;
  int FPageNumber = 0;
  int FPagesPrinted = 0;
  int FPgNum = 0;
  TJexPageState FPageState;
  TJexUnits SaveUnits = unitInches;
  TJexBorderType FBorderType = btNone;
  TJexOutputType FOutputType = otNormal;
  float FPercentDone = 0;
  IJexPreviewViewer* FRyxViewer = nullptr;
  std::unique_ptr<TRyxRyxFile> FPreviewRyxFile;
  platform::TComponentRef<platform::TComponent> FRyxViewerComponent;
  bool FTwoPass = false;
  QString FRyxFileName;
  QString FDescription;
  int FPageCount = 0;
  TJexRangeOutcome FLastRange;
  TRyxCanvas* FCanvas = nullptr;
  std::unique_ptr<TRyxPrinter> FRyxPrinter;
  platform::TComponentRef<platform::TDataSet> FDataSet;
  std::unique_ptr<platform::TDataLink> FDataLink;
  TJexBand* FDetail = nullptr;
  TJexBand* FHead = nullptr;
  TJexBand* FFoot = nullptr;
  TJexBand* FPageHead = nullptr;
  TJexBand* FPageFoot = nullptr;
  std::vector<TJexDSGuide*> FDataSourceList;
  std::vector<TJexGroup*> FGroups;
  bool FDataIsFinished = false;
  // Why the start of the page's data failed in an application's run (OnDataStart, the data
  // set's activation or First raised); InitReport ends the run with it.
  QString FDataStartFailure;
  bool FOmitLastPgFt = false;
  TJexDataRange FDataRange = drAllRecords;
  bool FCloseDataSet = false;
  std::unique_ptr<std::vector<std::vector<TJexBand*>>> FPageList;
  std::vector<TJexBand*> FMainList;
  int FPFHeight = 0;
  std::vector<TJexBand*> FSubBands;
  std::vector<TJexBand*> FSubDataBands;
  std::vector<TJexBand*> FDataHFBands;
  std::vector<TJexBand*> FOverLayBands;
  std::vector<TJexBand*> FOverLayList;
  bool FirstNewPageFlag = false;
  bool FirstBorder = false;
  bool PrintedHead = false;
  int FLastPagePos = 0;
  TJexGroupPageState FGroupPageState;
  int FAtGroupLevel = -1;
  std::vector<TJexBand*> FPrintDataList;
  std::vector<TJexBand*> FPrintList;
  std::vector<TJexLevel*> FUpdateBandLevelList;
  bool FContinuous = false;
  std::unique_ptr<TJexRtfFile> FRtf;
  QString FRtfFile;
  // The file the person confirmed for this design-time run (ConfirmRtfFile); empty otherwise.
  QString FConfirmedRtfFile;
  std::vector<platform::TDataSource*> FFullDSList;
  QStringList FFullDSNames;
  QStringList FNoDsgList;
  bool FInUpdateDataLists = false;
  bool FLetUpdateDataList = true;
  int FSkipped = 0;
  int FRecords = 0;
  bool FPrinting = false;
  bool FFirstTime = true;
  bool FInProcess = false;
  bool FNoDataQuit = false;
  bool FNoRecordCount = false;
  std::unique_ptr<TRyxDataSourceManager> FDataSourceManager;
  bool FCloseDataSources = true;
  bool FGroupPageBreaks = false;
  // The first pass of a two-pass run: it counts every page, whatever range is printed later.
  bool FCountingPass = false;
};

class TJexGrouppage : public TJexPage {
  RYX_CLASS(TJexGrouppage, TJexPage)
public:
  explicit TJexGrouppage(platform::TComponent* AOwner) : TJexPage(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// TJexReserveSpace: space (px) kept free below a band when it is fitted on the page.

class TJexReserveSpace : public platform::TPersistent {
  RYX_CLASS(TJexReserveSpace, platform::TPersistent)
public:
  TJexReserveSpace() = default;
  void Assign(platform::TPersistent* Source) override;

  TJexBand* Band() const;
  void SetBand(TJexBand* Value);
  int BandCount() const { return FBandCount; }
  void SetBandCount(int Value) { FBandCount = Value; }
  int Space() const { return FSpace; }
  void SetSpace(int Value) { FSpace = Value; }
  // Band.Height x BandCount + Space with a band, else Space (px).
  int Reserve() const;
  TJexBand* Owner() const { return FOwner; }
  void SetOwner(TJexBand* Value) { FOwner = Value; }

  static void Publish(platform::TPublisher<TJexReserveSpace>& P);

private:
  platform::TComponentRef<TJexBand> FBand;
  int FBandCount = 1;
  int FSpace = 0;
  TJexBand* FOwner = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TJexBand and its kinds

class TJexBand : public platform::TCustomPanel {
  RYX_CLASS(TJexBand, platform::TCustomPanel)
public:
  explicit TJexBand(platform::TComponent* AOwner);
  ~TJexBand() override;

  // --- registration ---
  void InsertLabel(TJexLabel* oLabel);
  void RemoveLabel(TJexLabel* oLabel);
  const std::vector<TJexLabel*>& Labels() const { return FLabels; }
  TJexPage* Page() const { return FPage; }
  TJexReport* GetReport() const;
  TJexReport* Report() const { return GetReport(); }
  int getppi() const;
  int PixelsPerInch() const { return getppi(); }
  virtual TJexBand* GetMainBand();
  TJexBand* MainBand() { return GetMainBand(); }
  bool GetAllowDelete() const;
  bool OkDelete() const { return GetAllowDelete(); }
  bool AllowDelete() const { return FAllowDelete; }
  void SetAllowDelete(bool Value) { FAllowDelete = Value; }
  void SafeDelete();

  // --- properties ---
  // Whether the band prints (apart from the control's own visibility).
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  bool Stretch() const { return FStretch; }
  virtual void SetStretch(bool Value);
  bool NewPage() const { return FNewPage; }
  virtual void SetNewPage(bool Value);
  bool NewPageRepeat() const { return FNewPageRepeat; }
  virtual void SetNewPageRepeat(bool Value);
  TJexBorderType BorderType() const { return FBorderType; }
  virtual void SetBorderType(TJexBorderType Value);
  TRyxShadePercent Shade() const { return FShade; }
  virtual void SetShade(TRyxShadePercent Value);
  int Order() const { return FOrder; }
  virtual void SetOrder(int Value);
  void SetOrderDirect(int n) { FOrder = n; }
  const QString& BandName() const { return FBandName; }
  void SetBandName(const QString& Value);
  TJexLevel* Updatelevel() const;
  void SetUpdatelevel(TJexLevel* Value);
  TJexBand* Band() const;
  void SetBand(TJexBand* Value);
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool Value) { FKeepTogether = Value; }
  TJexReserveSpace* ReserveSpace() const { return FReserveSpace.get(); }
  void SetReserveSpace(TJexReserveSpace* Value) { FReserveSpace->Assign(Value); }
  platform::TBrush* Brush() const { return FBrush.get(); }
  platform::TPen* Pen() const { return FPen.get(); }
  bool EndPrint() const { return FEndPrint; }
  void SetEndPrint(bool Value) { FEndPrint = Value; }
  bool FirstPass() const { return FFirstPass; }
  void SetFirstPass(bool Value) { FFirstPass = Value; }
  TJexBandState BandState() const { return FBandState; }
  bool Continued() const { return FContinued; }
  void SetContinued(bool Value) { FContinued = Value; }
  int ListPos() const { return FListPos; }
  void SetListPos(int Value) { FListPos = Value; }
  bool SaveNewPage() const { return FSaveNewPage; }
  void SetSaveNewPage(bool Value) { FSaveNewPage = Value; }

  // --- run time ---
  bool GetPrintOk();
  bool PrintOk() { return GetPrintOk(); }
  int GetPrintHeight() { return GetPrintOk() ? Height() : 0; }
  int PHeight() { return GetPrintHeight(); }
  void BeforePrint();
  void AfterPrint();
  void Print(TJexPage* oPage);
  void StartPrint();
  void FinishedPrint();
  int SpendHeight(TJexPage* oPage, int Space);
  virtual int PrintHeight(TJexPage* oPage, int Space);
  void PrintRtf(TJexPage* oPage, TJexRtfFile* rtf);
  void PushDest();
  void PopDest();

  TJexPrintWhenEvent OnPrintWhen;
  TJexBandPrintEvent OnBeforePrint;
  TJexBandPrintEvent OnAfterPrint;

  void SetParent(platform::TWinControl* AParent) override;
  void SetName(const QString& NewName) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Loaded() override;

  static void Publish(platform::TPublisher<TJexBand>& P);

protected:
  void BeforeDestruction() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;
  void Paint() override;
  void WndProc(platform::TMessage& Message) override;
  // The registry of the page this kind registers with (sub, overlay, sub-data, data head/foot).
  virtual void RegisterKind(TJexPage* page, bool insert);
  // Attached kinds accept only a TJexGrouppage.
  virtual bool AttachedKind() const { return false; }
  void SetBandRef(TJexBand* Value);
  void UpdateHeadCheck(int Which, bool Value);

private:
  static void Messages(platform::TMessageMap<TJexBand>& M);
  void WMSize(platform::TMessage& Message);
  void WMMove(platform::TMessage& Message);
  void MouseMovement(platform::TMessage& Message);
  void ModifyLabel(platform::TMessage& Message);
  void BandDragOver(platform::TObject* Source, int X, int Y, bool& Accept);
  void BandDragDrop(platform::TObject* Source, int X, int Y);
  TJexRptDsgn* DesignHook() const;
  // Width from the print position to the right edge of the printable area (px).
  int PrintableWidthFromX(TJexPage* oPage) const;
  void DrawBackground(TJexPage* oPage, int height, bool frameAtPageWidth);

  std::vector<TJexLabel*> FLabels;
  bool FVisible = true;
  bool FStretch = false;
  QString FBandName;
  bool FAllowDelete = false;
  TJexPage* FPage = nullptr;
  platform::TComponentRef<TJexLevel> FUpdateLevel;
  bool FEndPrint = false;
  bool FFirstPass = false;
  int FPixelsPerInch = 0;
  int FListPos = -1;
  bool FNewPage = false;
  bool FNewPageRepeat = false;
  TJexBandState FBandState;
  bool FContinued = false;
  std::unique_ptr<platform::TBrush> FBrush;
  std::unique_ptr<platform::TPen> FPen;
  TJexBorderType FBorderType = btNone;
  std::unique_ptr<TJexReserveSpace> FReserveSpace;
  int FOrder = 0;
  platform::TComponentRef<TJexBand> FBand;
  bool FKeepTogether = false;
  bool FSaveNewPage = false;
  TRyxDestination FSaveOutputDest = rdNoWhere;
  TRyxShadePercent FShade = spNone;
};

class TJexSubBand : public TJexBand {
  RYX_CLASS(TJexSubBand, TJexBand)
public:
  explicit TJexSubBand(platform::TComponent* AOwner);
  TJexBand* GetMainBand() override;
  bool Above() const { return FAbove; }
  virtual void SetAbove(bool Value);
  static void Publish(platform::TPublisher<TJexSubBand>& P);

protected:
  void RegisterKind(TJexPage* page, bool insert) override;
  bool AttachedKind() const override { return true; }

private:
  bool FAbove = false;
};

class TJexOverlayBand : public TJexBand {
  RYX_CLASS(TJexOverlayBand, TJexBand)
public:
  explicit TJexOverlayBand(platform::TComponent* AOwner);
  bool First() const { return FFirst; }
  virtual void SetFirst(bool Value);
  int TopOffset() const { return FTopOffset; }
  void SetTopOffset(int Value) { FTopOffset = Value; }
  int LeftOffset() const { return FLeftOffset; }
  void SetLeftOffset(int Value) { FLeftOffset = Value; }
  bool UseMargins() const { return FUseMargins; }
  void SetUseMargins(bool Value) { FUseMargins = Value; }
  static void Publish(platform::TPublisher<TJexOverlayBand>& P);

protected:
  void RegisterKind(TJexPage* page, bool insert) override;
  bool AttachedKind() const override { return true; }

private:
  bool FFirst = true;
  int FTopOffset = 0;
  int FLeftOffset = 0;
  bool FUseMargins = true;
};

class TJexSubDataBand : public TJexBand {
  RYX_CLASS(TJexSubDataBand, TJexBand)
public:
  explicit TJexSubDataBand(platform::TComponent* AOwner);
  ~TJexSubDataBand() override;
  TJexBand* GetMainBand() override;
  void SetNewPageRepeat(bool Value) override;

  platform::TDataSet* GetDataSet() const;
  platform::TDataSet* DataSet() const { return GetDataSet(); }
  platform::TDataSource* DataSource() const;
  void SetDataSource(platform::TDataSource* Value);
  platform::TDataLink* DataLink() const { return FDataLink.get(); }
  bool DataIsFinished() const { return FDataIsFinished; }
  void SetDataIsFinished(bool Value) { FDataIsFinished = Value; }
  TJexDataRange DataRange() const { return FDataRange; }
  void SetDataRange(TJexDataRange Value) { FDataRange = Value; }
  bool CloseDataSet() const { return FCloseDataSet; }
  void SetCloseDataSet(bool Value) { FCloseDataSet = Value; }

  bool DoOnDataFilter();
  void DataStart();
  void DataSkip();
  void DataFinish();
  void AfterDataSkip();

  platform::TNotifyEvent OnDataStart;
  platform::TNotifyEvent OnDataSkip;
  platform::TNotifyEvent OnDataFinish;
  TJexBandAfterSkipEvent OnAfterDataSkip;
  TJexDataFilterEvent OnDataFilter;

  static void Publish(platform::TPublisher<TJexSubDataBand>& P);

protected:
  void RegisterKind(TJexPage* page, bool insert) override;
  bool AttachedKind() const override { return true; }
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  void CheckCurrentRecord();

  platform::TComponentRef<platform::TDataSet> FDataSet;
  std::unique_ptr<platform::TDataLink> FDataLink;
  bool FDataIsFinished = false;
  TJexDataRange FDataRange = drAllRecords;
  bool FCloseDataSet = false;
};

class TJexDataHeadBand : public TJexBand {
  RYX_CLASS(TJexDataHeadBand, TJexBand)
public:
  explicit TJexDataHeadBand(platform::TComponent* AOwner);
  TJexBand* GetMainBand() override;
  static void Publish(platform::TPublisher<TJexDataHeadBand>& P);

protected:
  void RegisterKind(TJexPage* page, bool insert) override;
  bool AttachedKind() const override { return true; }
};

class TJexDataFootBand : public TJexDataHeadBand {
  RYX_CLASS(TJexDataFootBand, TJexDataHeadBand)
public:
  explicit TJexDataFootBand(platform::TComponent* AOwner) : TJexDataHeadBand(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// TJexGroup

class TJexGroup : public platform::TControl {
  RYX_CLASS(TJexGroup, platform::TControl)
public:
  explicit TJexGroup(platform::TComponent* AOwner);
  ~TJexGroup() override;

  bool CheckBroken();
  bool IsBroken() { return CheckBroken(); }
  bool Broken() const { return FBroken; }
  void SetBroken(bool Value) { FBroken = Value; }
  void AddBands(platform::TWinControl* BandParent);
  void DeleteBands();
  void PrintHead(TJexPage* oPage);
  void PrintFoot(TJexPage* oPage);
  bool GetAllowDelete() const;
  bool OkDelete() const { return GetAllowDelete(); }
  bool AllowDelete() const { return FAllowDelete; }
  void SetAllowDelete(bool Value) { FAllowDelete = Value; }
  void SafeDelete();

  TJexVar* Variable() const;
  void SetVariable(TJexVar* Value);
  TJexBand* Header() const;
  void SetHeader(TJexBand* Value);
  TJexBand* Footer() const;
  void SetFooter(TJexBand* Value);
  const QString& GroupName() const { return FGroupName; }
  virtual void SetGroupName(const QString& Name);
  int Level() const { return FLevel; }
  virtual void SetLevel(int Pos);
  void SetLevelDirect(int Pos) { FLevel = Pos; }
  platform::TWinControl* Page() const { return Parent(); }
  bool ShowHead() const { return FShowHead; }
  void SetShowHead(bool Value) { FShowHead = Value; }
  bool ShowFoot() const { return FShowFoot; }
  void SetShowFoot(bool Value) { FShowFoot = Value; }

  platform::TNotifyEvent OnCheckBroken;

  void SetParent(platform::TWinControl* AParent) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetName(const QString& NewName) override;
  void DefineProperties(platform::TFiler& Filer) override;
  void PaintTo(platform::TDeviceContext& Dc, int X, int Y) override;

  static void Publish(platform::TPublisher<TJexGroup>& P);

protected:
  void BeforeDestruction() override;
  void Destroying() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

private:
  platform::TComponentRef<TJexVar> FVariable;
  platform::TComponentRef<TJexBand> FHeader;
  platform::TComponentRef<TJexBand> FFooter;
  bool FShowHead = true;
  bool FShowFoot = true;
  bool FBroken = false;
  int FLevel = 0;
  QString FGroupName;
  bool FAllowDelete = false;
  bool FSafeDeleting = false;
};

// TJexDataSourceGuide: the data-source guide class that pages create and register; everything it
// does is its base's.
class TJexDataSourceGuide : public TJexDSGuide {
  RYX_CLASS(TJexDataSourceGuide, TJexDSGuide)
public:
  using TJexDSGuide::TJexDSGuide;
};

// The report library's classes that a form file may hold: the report, its pages, bands, groups,
// levels, variables, data-source guides and labels, the report button and the viewer's preview
// control and meter, in this order.
const std::vector<platform::TClass>& JexFormClasses();

// Registers every class a report form file may hold with the class registry: the forms and data
// classes of the platform and JexFormClasses. The one registration that programs, the designer
// and tests use.
void RegisterJexRepClasses();

} // namespace ryx
