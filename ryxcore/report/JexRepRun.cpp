// The page's run phases (prepare a pass, open the document and the preview, print the opening
// bands, one detail record a step, the closing bands, delivery, clean-up, status), the iteration
// of the page's data and of sub-data bands' data, and the level operations through which the
// page tells variables that a new record is current.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/report/RyxDS.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Forms.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/FormFiles.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

TJexPreviewViewerFactory& PreviewViewerFactory() {
  static TJexPreviewViewerFactory factory;
  return factory;
}

// Calls a handler of the application; an exception of any type is shown and the run goes on.
template <class F> void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    HandleCurrentException();
  }
}

// The record-counting rule: a closed data set of a class named "TQUERY" (or derived from one)
// counts 0.
bool IsQueryClass(const TDataSet* ds) {
  for (TClass cls = ds->ClassType(); cls; cls = cls->Parent)
    if (cls->ClassName().toUpper() == QLatin1String("TQUERY")) return true;
  return false;
}

} // namespace

bool JexOnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void JexProcessMessages() {
  if (JexOnMainThread()) Application()->ProcessMessages();
}

void HandleCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    Application()->HandleException(e);
  } catch (...) {
    Application()->HandleException(Exception(QString::fromLatin1(SJexForeignException)));
  }
}

void SetJexPreviewViewer(TJexPreviewViewerFactory Factory) {
  PreviewViewerFactory() = std::move(Factory);
}

IJexPreviewViewer* TJexPage::RyxViewer() const {
  // A viewer the user closed (and so freed) is no longer there.
  return FRyxViewer && FRyxViewerComponent.Get() ? FRyxViewer : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Data of the page

TDataSet* TJexPage::GetDataSet() const {
  if (TDataSource* ds = GetDataSource()) return ds->DataSet();
  return FDataSet.Get();
}

bool TJexPage::DoOnDataFilter() {
  if (!OnDataFilter) return true;
  bool result = false;
  OnDataFilter(this, result);
  return result;
}

int TJexPage::RecordCount() const {
  TDataSet* ds = GetDataSet();
  if (!ds) return 0;
  if (!ds->Active() && IsQueryClass(ds)) return 0;
  return ds->RecordCount();
}

void TJexPage::DataStart() {
  FDataStartFailure.clear();
  FSkipped = 0;
  FRecords = 0;
  FDataIsFinished = false;
  try {
    TDataSet* ds = GetDataSet();
    if (LacksDataSource()) {
      FDataIsFinished = true;
      // In the designer the advice is shown and the layout previews without data; an
      // application's run ends with it (InitReport).
      if (IsDesigning()) throw Exception(NoDataSourceText());
      return;
    }
    if (OnDataStart) {
      OnDataStart(this);
    } else if (ds) {
      if (!FDataSourceManager->ActivateDataSource(GetDataSource()) &&
          !FDataSourceManager->OpenError().isEmpty()) {
        // The run ends with the data set's own message (InitReport raises it); moving on the
        // closed data set would only add a follow-on error.
        FDataIsFinished = true;
        return;
      }
      if (FDataRange == drAllRecords) {
        if (!FNoRecordCount) FRecords = RecordCount();
        ds->First();
        if (ds->Eof()) FDataIsFinished = true;
      }
    }
    if (FDataRange == drSingleRecord && !FDataIsFinished) {
      FSkipped = 1;
      FRecords = 1;
      if (!DoOnDataFilter())
        FDataIsFinished = true;
      else
        AfterDataSkip();
    } else if (FDataRange == drAllRecords && !FDataIsFinished) {
      if (DoOnDataFilter())
        AfterDataSkip();
      else
        DataSkip();
    }
  } catch (...) {
    // The data is finished. In the designer the error is shown and the layout previews;
    // an application's run ends with it (InitReport), for a report that printed without its
    // records would pass for a complete one.
    FDataIsFinished = true;
    if (IsDesigning())
      HandleCurrentException();
    else if (!CurrentIsAbort() && FDataStartFailure.isEmpty())
      FDataStartFailure = CurrentErrorText();
  }
}

void TJexPage::NoteMissingFields() {
  if (!FReport) return;
  for (TJexVar* v : FVars) {
    const auto* db = dynamic_cast<const TJexDBVar*>(v);
    const TDataSource* source = db ? db->DataSource() : nullptr;
    const TDataSet* data = source ? source->DataSet() : nullptr;
    if (!data || !data->Active() || db->FieldNo() >= 0) continue;
    FReport->NoteWarning(
        QStringLiteral("variable %1 names the field \"%2\", which data set %3 does not have")
            .arg(JexComponentTitle(db), db->DataField(), JexComponentTitle(data)));
  }
}

bool TJexPage::LacksDataSource() const {
  return FDataRange == drAllRecords && !GetDataSet() && !OnDataStart;
}

void TJexPage::DoSkip() {
  if (OnDataSkip) {
    OnDataSkip(this);
  } else if (TDataSet* ds = GetDataSet()) {
    ds->Next();
    if (ds->Eof()) FDataIsFinished = true;
  } else {
    FDataIsFinished = true;
  }
  ++FSkipped;
}

void TJexPage::DataSkip() {
  if (FDataRange == drSingleRecord) {
    FDataIsFinished = true;
  } else {
    try {
      DoSkip();
      while (!FDataIsFinished && !DoOnDataFilter())
        DoSkip();
      if (!FDataIsFinished) AfterDataSkip();
    } catch (...) {
      SkipFailed();
    }
  }
  JexProcessMessages();
  if (FRecords > 0) {
    double percent = static_cast<double>(FSkipped) / FRecords * 100.0;
    if (percent >= 100.0) percent = 99;
    FPercentDone = static_cast<float>(percent);
  }
}

void TJexPage::SkipFailed() {
  // A data set that fails to move would fail on every later attempt too, and the records it
  // leaves out would make a report that looks complete: no footer or total may print after it.
  if (CurrentIsAbort()) {
    FDataIsFinished = true;
    FAbortPrinting = true;
    return;
  }
  DataSourceFailed(CurrentErrorText());
}

void TJexPage::DataSourceFailed(const QString& Text) {
  FDataIsFinished = true;
  FAbortPrinting = true;
  if (!FReport) return;
  FReport->NoteRunFailure(Text);
  FReport->SetCancelPrintJob(true);
}

void TJexPage::DataFinish() {
  FSkipped = FRecords;
  Guarded([this] {
    if (OnDataFinish)
      OnDataFinish(this);
    else if (TDataSet* ds = GetDataSet(); ds && FCloseDataSet)
      ds->SetActive(false);
  });
}

void TJexPage::AfterDataSkip() {
  Guarded([this] { OnAfterDataSkip(static_cast<TJexGrouppage*>(this)); });
}

// ---------------------------------------------------------------------------------------------
// Data of a sub-data band

TDataSet* TJexSubDataBand::GetDataSet() const {
  if (TDataSource* ds = DataSource()) return ds->DataSet();
  return nullptr;
}

TDataSource* TJexSubDataBand::DataSource() const {
  return FDataLink->DataSource();
}

void TJexSubDataBand::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

bool TJexSubDataBand::DoOnDataFilter() {
  bool result = false;
  OnDataFilter(this, result);
  return result;
}

void TJexSubDataBand::CheckCurrentRecord() {
  if (OnDataFilter && !DoOnDataFilter())
    DataSkip();
  else
    AfterDataSkip();
}

void TJexSubDataBand::DataStart() {
  FDataIsFinished = false;
  try {
    TDataSet* ds = GetDataSet();
    if (OnDataStart) {
      OnDataStart(this);
      if (!FDataIsFinished) CheckCurrentRecord();
    } else if (ds) {
      if (TJexPage* page = Page()) {
        TRyxDataSourceManager* manager = page->DataSourceManager();
        if (!manager->ActivateDataSource(DataSource()) && !manager->OpenError().isEmpty()) {
          FDataIsFinished = true;
          page->DataSourceFailed(manager->OpenError());
          return;
        }
      }
      if (FDataRange == drSingleRecord) {
        if (ds->Eof())
          FDataIsFinished = true;
        else if (OnDataFilter && !DoOnDataFilter())
          FDataIsFinished = true;
        if (!FDataIsFinished) AfterDataSkip();
      } else {
        ds->First();
        if (ds->Eof())
          FDataIsFinished = true;
        else
          CheckCurrentRecord();
      }
    } else {
      FDataIsFinished = true;
    }
  } catch (...) {
    // As for the page: shown in the designer, the end of an application's run otherwise (the
    // band's records would be missing from a report that looks complete).
    FDataIsFinished = true;
    TJexPage* page = Page();
    if (IsDesigning() || !page)
      HandleCurrentException();
    else
      page->SkipFailed();
  }
}

void TJexSubDataBand::DataSkip() {
  try {
    if (OnDataSkip) {
      OnDataSkip(this);
      if (OnDataFilter)
        while (!FDataIsFinished && !DoOnDataFilter())
          OnDataSkip(this);
      if (!FDataIsFinished) AfterDataSkip();
    } else if (TDataSet* ds = GetDataSet()) {
      if (FDataRange == drSingleRecord) {
        FDataIsFinished = true;
      } else {
        ds->Next();
        if (OnDataFilter) {
          while (!FDataIsFinished && !ds->Eof() && !DoOnDataFilter()) {
            ds->Next();
            if (ds->Eof()) FDataIsFinished = true;
          }
        }
        if (ds->Eof())
          FDataIsFinished = true;
        else
          AfterDataSkip();
      }
    } else {
      FDataIsFinished = true;
    }
  } catch (...) {
    FDataIsFinished = true;
    if (TJexPage* page = Page()) page->SkipFailed();
  }
  JexProcessMessages();
}

void TJexSubDataBand::DataFinish() {
  Guarded([this] {
    if (OnDataFinish)
      OnDataFinish(this);
    else if (TDataSet* ds = GetDataSet(); ds && FCloseDataSet)
      ds->SetActive(false);
  });
}

void TJexSubDataBand::AfterDataSkip() {
  Guarded([this] { OnAfterDataSkip(this); });
}

// ---------------------------------------------------------------------------------------------
// Level operations

namespace {
template <class F> void ForLevel(const std::vector<TJexVar*>& vars, TJexLevel* L, F&& f) {
  // A handler may add or remove variables; walk a copy.
  const std::vector<TJexVar*> copy = vars;
  for (TJexVar* v : copy)
    if (v->UpdateLevel() == L) f(v);
}
} // namespace

void TJexPage::AddUpdateBand(TJexBand* Band) {
  TJexLevel* level = Band->Updatelevel();
  FUpdateBandLevelList.push_back(level);
  UpdateDataLevel(level);
}

void TJexPage::UpdateDataLevel(TJexLevel* L) {
  UpdateVars(L);
  VarMarkUpdate(L, umNeedUpdate);
  ForLevel(FVars, L, [](TJexVar* v) { v->UpdateData(); });
}

void TJexPage::ResetDataLevel(TJexLevel* L) {
  UpdateVars(L);
  VarMarkUpdate(L, umNeedUpdate);
  ForLevel(FVars, L, [](TJexVar* v) { v->ResetData(); });
}

void TJexPage::ReverseUpdateDataLevel(TJexLevel* L) {
  ForLevel(FVars, L, [](TJexVar* v) { v->ReverseUpdate(); });
}

void TJexPage::ResetTotalLevel(TJexLevel* L) {
  if (!L) return;
  for (TJexTotalvar* total : FTotalVars)
    total->ResetLevel(L);
}

void TJexPage::UpdateAtLevelAll(TJexLevel* L) {
  if (!L) return;
  for (TJexTotalvar* total : FTotalVars)
    total->UpdateAtlevel(L);
}

void TJexPage::VarMarkUpdate(TJexLevel* L, int Update) {
  ForLevel(FVars, L,
           [Update](TJexVar* v) { v->SetUpdateMode(static_cast<TJexUpdateMode>(Update)); });
}

// ---------------------------------------------------------------------------------------------
// Run phases

void TJexPage::PageStart() {
  SaveUnits = FPageSetup->Units();
  FPageSetup->SetUnits(unitInches);
}

void TJexPage::PageEnd() {
  UpdateStatus(ssEnd);
  FPageSetup->SetUnits(SaveUnits);
}

void TJexPage::ClearRunState() {
  FPrintDataList.clear();
  FPrintList.clear();
  FUpdateBandLevelList.clear();
  for (TJexBand* band : FBands)
    band->SetContinued(false);
  FAtGroupLevel = -1;
  FLastPagePos = 0;
  FirstNewPageFlag = true;
  FAbortPrinting = false;
  FGroupPageState = {};
  // A run that an exception ended inside a record step left the step's guard set.
  FInProcess = false;
}

bool TJexPage::InitReport() {
  if (FOutputType == otRichText) {
    const QString name = !FConfirmedRtfFile.isEmpty() ? FConfirmedRtfFile
                         : JexEmpty(FRtfFile)         ? QString::fromLatin1(SJexDefaultRtfFile)
                                                      : FRtfFile;
    FRtf = std::make_unique<TJexRtfFile>(name);
    FRtf->SetPageSetup(FPageSetup.get());
    FContinuous = true;
  } else {
    FContinuous = false;
  }
  ClearRunState();
  CheckMainBands();
  OrderBands();
  FPageSetup->SetUnits(unitInches);
  CheckPageSetup();
  const bool listMade = !FPageList;
  if (!FPageList) {
    FPageList = std::make_unique<std::vector<std::vector<TJexBand*>>>();
    FMainList.clear();
    MakeList();
    // A new run: the end of the last run's data must not keep this run's variables from
    // running (a page counter would then count one page before the first).
    FDataIsFinished = false;
  }
  FPFHeight = 0;
  for (TJexBand* band : BandList(FPageFoot))
    if (band->Visible()) FPFHeight += band->Height();
  try {
    CheckBandsFit();
  } catch (...) {
    // The run ends before its data starts: nothing of it is to be finished.
    if (listMade) {
      FPageList.reset();
      FMainList.clear();
    }
    throw;
  }
  Position(0, 0);
  for (size_t i = 0; i < FLevels.size(); ++i)
    FLevels[i]->SetLevel(static_cast<int>(i));
  const std::vector<TJexVar*> vars = FVars;
  for (TJexVar* v : vars) {
    if (dynamic_cast<TJexDBVar*>(v) || dynamic_cast<TJexTotalvar*>(v)) continue;
    if (!FDataIsFinished) v->SetRunning(true);
    v->Initialize();
  }
  DataStart();
  for (TJexVar* v : vars) {
    if (!dynamic_cast<TJexDBVar*>(v) && !dynamic_cast<TJexTotalvar*>(v)) continue;
    if (!FDataIsFinished) v->SetRunning(true);
    v->Initialize();
  }
  NoteMissingFields();
  // A page without data, or a data set of the page or of its variables that could not be
  // opened, ends the run before anything is printed: Run raises the cause.
  QString failure = FDataSourceManager->OpenError();
  if (failure.isEmpty()) failure = FDataStartFailure;
  if (LacksDataSource() && !IsDesigning()) failure = NoDataSourceText();
  if (!failure.isEmpty()) {
    DataSourceFailed(failure);
    FPrinting = false;
    return false;
  }
  if (!FDataIsFinished) return true;
  bool answer = true;
  if (FNoDataQuit) {
    FPrinting = false;
    answer = false;
  }
  if (OnNoData) {
    try {
      OnNoData(this);
    } catch (...) {
      HandleCurrentException();
      FPrinting = false;
      answer = false;
    }
  }
  return answer;
}

namespace {
QString Inches(double Value) {
  return QString::number(Value, 'g', 4);
}
} // namespace

void TJexPage::CheckMainBands() const {
  struct TMainBand {
    TJexBand* Band;
    const char* What;
  };
  const TMainBand bands[] = {{FHead, "report header (SetHead)"},
                             {FPageHead, "page header (SetPageHead)"},
                             {FDetail, "detail (SetDetail)"},
                             {FPageFoot, "page footer (SetPageFoot)"},
                             {FFoot, "report footer (SetFoot)"}};
  QStringList missing;
  for (const TMainBand& b : bands)
    if (!b.Band) missing << QString::fromLatin1(b.What);
  if (missing.isEmpty()) return;
  throw Exception(QStringLiteral("The report page %1 lacks one of its five main bands "
                                 "(report header, page header, detail, page footer, report "
                                 "footer): it has no %2. A band that should not print is "
                                 "hidden (SetVisible(false)).")
                      .arg(JexComponentTitle(this), missing.join(QStringLiteral(", no "))));
}

QString TJexPage::NoDataSourceText() const {
  // The designer's advice points at its own buttons; a program is told what to call.
  const QString text = LoadRyxResString(SJexNoDataSource);
  if (IsDesigning()) return text;
  const qsizetype designerAdvice = text.indexOf(QLatin1String("  Right click"));
  return (designerAdvice < 0 ? text : text.left(designerAdvice)) +
         QStringLiteral("  Page %1 has no data set: give it a data source with a data set "
                        "(SetDataSource), or supply the records in OnDataStart.")
             .arg(JexComponentTitle(this));
}

void TJexPage::CheckPageSetup() const {
  // A page file without a name would be made and then written nowhere.
  if (FOutputType == otNormal && FPageSetup->Destination() == destFile && JexEmpty(FRyxFileName))
    throw Exception(QStringLiteral("Page %1 goes to a page file (destFile), but its "
                                   "RyxFileName names no file")
                        .arg(JexComponentTitle(this)));
  // Lengths of the page setup in inches here (InitReport has switched it).
  const TJexPageSetup& s = *FPageSetup;
  if (!(s.Width() > 0) || !(s.Height() > 0))
    throw Exception(QStringLiteral("The paper of page %1 is %2 x %3 in: a paper needs a width "
                                   "and a height above 0 (PageSetup: Width, Height)")
                        .arg(JexComponentTitle(this), Inches(s.Width()), Inches(s.Height())));
  if (!(s.GetPrintWidth() > 0) || !(s.GetPrintHeight() > 0))
    throw Exception(QStringLiteral("The margins of page %1 leave nothing of its %2 x %3 in paper "
                                   "to print on (left %4, right %5, top %6, bottom %7 in)")
                        .arg(JexComponentTitle(this), Inches(s.Width()), Inches(s.Height()),
                             Inches(s.LeftMargin()), Inches(s.RightMargin()), Inches(s.TopMargin()),
                             Inches(s.BottomMargin())));
}

void TJexPage::CheckBandsFit() const {
  // Every page holds its page header and footer; a page that has no room for one detail band
  // between them would make a page per band for ever after, or pages of nothing but headers.
  if (FContinuous) return;
  int pageHead = 0;
  for (TJexBand* band : BandList(FPageHead))
    if (band->Visible()) pageHead += band->Height();
  const int detail = FDetail->Visible() ? FDetail->Height() : 0;
  const int room = getpageheight();
  if (pageHead + detail + FPFHeight <= room) return;
  throw Exception(QStringLiteral("Page %1 cannot hold its page header (%2, %3 px), one detail "
                                 "band (%4, %5 px) and its page footer (%6, %7 px): they need "
                                 "%8 px, and %9 px (%10 in) lie between its top and bottom "
                                 "margins")
                      .arg(JexComponentTitle(this), JexComponentTitle(FPageHead))
                      .arg(pageHead)
                      .arg(JexComponentTitle(FDetail))
                      .arg(detail)
                      .arg(JexComponentTitle(FPageFoot))
                      .arg(FPFHeight)
                      .arg(pageHead + detail + FPFHeight)
                      .arg(room)
                      .arg(Inches(FPageSetup->GetPrintHeight())));
}

bool TJexPage::ConfirmRtfFile() {
  FConfirmedRtfFile.clear();
  if (!UiServices().CanAsk()) throw Exception(QString::fromLatin1(SJexCannotAskRtfFile));
  const QString name = JexEmpty(FRtfFile) ? QString::fromLatin1(SJexDefaultRtfFile) : FRtfFile;
  // A relative name is the form's, never the designer's working folder.
  const QString formFile = platform::FormFileOf(this);
  platform::TFileDialogRequest request;
  request.Save = true;
  request.Title = QStringLiteral("Save RTF document");
  request.Filter = QStringLiteral("RTF document (*.rtf)|*.rtf|All files (*)|*");
  request.DefaultExt = QStringLiteral("rtf");
  request.FileName = formFile.isEmpty() && QDir::isRelativePath(name)
                         ? QDir::cleanPath(QDir::home().absoluteFilePath(name))
                         : platform::ResolveFormPath(this, name);
  request.OverwritePrompt = true;
  if (!UiServices().ExecuteFileDialog(request) || request.FileName.isEmpty()) return false;
  FConfirmedRtfFile = QFileInfo(request.FileName).absoluteFilePath();
  return true;
}

void TJexPage::BeginDoc() {
  FLastRange = {};
  FPercentDone = 0;
  FPgNum = 1;
  FPageNumber = 1;
  FPagesPrinted = 0;
  if (FOutputType == otNormal && FPrintTo) {
    FCanvas = &FPrintTo->RyxCanvas();
    FPrintTo->SetCreateFile(FPageSetup->Destination() == destFile);
    // In the designer the page file is not written (a run previews); its name is what the
    // preview's Save offers, a relative one from the form file's folder as the form means it.
    FPrintTo->SetFileName(IsDesigning() && !FRyxFileName.isEmpty()
                              ? platform::ResolveFormPath(this, FRyxFileName)
                              : FRyxFileName);
    FPrintTo->SetDescription(FDescription);
    FPrintTo->BeginDoc();
    if (FPrintTo->Destination() == rdRyxFile)
      Preview();
    else if (FPrintTo->Destination() == rdNoWhere)
      FPageCount = 0;
  }
  UpdateStatus(ssBegin);
}

void TJexPage::Preview() {
  if (FPageSetup->Destination() != destScreen) return;
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  if (CustomPreview) {
    CustomPreview(this);
    return;
  }
  if (!PreviewViewerFactory()) return;
  // The viewer is a window: only the main thread shows windows, and without a display nobody
  // sees one (a modal preview would wait for ever, a non-modal one would make the pages for
  // nobody and pass for done).
  const bool modal = FPageSetup->PreviewSettings()->ModalPreview() == mpModal;
  if (!JexOnMainThread()) throw Exception(QString::fromLatin1(SJexCannotShowPreviewOffMainThread));
  if (!UiServices().CanAsk())
    throw Exception(
        QString::fromLatin1(modal ? SJexCannotShowModalPreview : SJexCannotShowPreview));
  IJexPreviewViewer* viewer = PreviewViewerFactory()(this);
  if (!viewer) return;
  FRyxViewer = viewer;
  FRyxViewerComponent = viewer->ViewerComponent();
  viewer->SetRyxFile(FPrintTo ? FPrintTo->RyxFile() : nullptr);
  viewer->SetOnAbort(TNotifyEvent(this, &TJexPage::AbortGeneration));
  viewer->SetGenerating(true);
  if (FPageSetup->PreviewSettings()->ModalPreview() != mpModal) viewer->ShowNonModal();
}

void TJexPage::StartReport() {
  FirstBorder = true;
  PrintedHead = false;
  UpdateStatus(ssGenerating);
  if (!FDataIsFinished) UpdateDataLevel(FDetail->Updatelevel());
  FGroupPageState.Include(gpsPrintHead);
  PrintBandList(FHead, false);
  FGroupPageState.Exclude(gpsPrintHead);
  if (PrintedHead) {
    const bool wasInRange = InRange();
    if (wasInRange) ++FPagesPrinted;
    ++FPgNum;
    GetPrintOk();
    if (!FAbortPrinting) ++FPageNumber;
    Position(0, 0);
    if (!FAbortPrinting && FOutputType == otNormal && FPrintTo && InRange() && FPagesPrinted > 0)
      FPrintTo->NewPage();
    UpdateStatus(ssGenerating);
  }
  if (FAbortPrinting) {
    FPrinting = false;
    return;
  }
  FirstNewPageFlag = true;
  PrintOverLays(true);
  PrintBorder();
  FGroupPageState.Include(gpsPrintPageHead);
  PrintBandList(FPageHead, false);
  FGroupPageState.Exclude(gpsPrintPageHead);
  FLastPagePos = FyPos;
  PrintGroupHeads(0);
  ReverseUpdateDataLevel(FDetail->Updatelevel());
  FGroupPageState.Include(gpsPrintDetail);
  FFirstTime = true;
  FPrinting = true;
  FInProcess = false;
}

void TJexPage::Process() {
  if (FInProcess) return;
  FInProcess = true;
  try {
    if (FFirstTime) {
      FFirstTime = false;
    } else {
      TJexLevel* detail = FDetail->Updatelevel();
      UpdateDataLevel(detail);
      int broken = -1;
      for (size_t i = 0; i < FGroups.size(); ++i) {
        bool isBroken = false;
        try {
          isBroken = FGroups[i]->CheckBroken();
        } catch (...) {
          HandleCurrentException();
          isBroken = FGroups[i]->Broken();
        }
        if (isBroken) {
          broken = static_cast<int>(i);
          break;
        }
      }
      ReverseUpdateDataLevel(detail);
      if (broken >= 0) {
        PrintGroupFeet(broken);
        AddUpdateBand(FDetail);
        PrintGroupHeads(broken);
        auto it = std::find(FUpdateBandLevelList.rbegin(), FUpdateBandLevelList.rend(), detail);
        if (it != FUpdateBandLevelList.rend()) FUpdateBandLevelList.erase(std::next(it).base());
        ReverseUpdateDataLevel(detail);
      }
    }
    if (!FDataIsFinished) {
      if (!FPrintTo) UpdateStatus(ssGenerating);
      PrintBandList(FDetail, false);
      if (!FAbortPrinting) DataSkip();
    }
  } catch (...) {
    // The pass ends with what was printed; the report raises the failure once the run is over.
    FInProcess = false;
    FPrinting = false;
    FPrintList.clear();
    FPrintDataList.clear();
    FUpdateBandLevelList.clear();
    FGroupPageState -= TJexGroupPageState{} << gpsPrintPageFoot << gpsPrintOverLays
                                            << gpsPrintRepeats << gpsPrintGroupHead
                                            << gpsPrintGroupFoot;
    if (FReport && !CurrentIsAbort()) FReport->NoteRunFailure(CurrentErrorText());
    return;
  }
  FPrinting = !(FDataIsFinished || FAbortPrinting);
  FInProcess = false;
}

void TJexPage::EndReport() {
  FGroupPageState.Exclude(gpsPrintDetail);
  if (FAbortPrinting) return;
  PrintGroupFeet(0);
  FGroupPageState.Include(gpsPrintFoot);
  PrintBandList(FFoot, false);
  FGroupPageState.Exclude(gpsPrintFoot);
  if (!FOmitLastPgFt) PrintPageFoot();
  PrintOverLays(false);
}

void TJexPage::EndDoc() {
  FPageCount = FPageNumber;
  // A pass that went through the whole report ends on its last page.
  FLastRange = {FPageSetup->RangeStart(), FPageSetup->RangeEnd(), FAbortPrinting ? 0 : FPgNum};
  FPercentDone = 100;
  if (FOutputType == otRichText || !FPrintTo) {
    FCanvas = nullptr;
    return;
  }
  FPrintTo->EndPage();
  FPrintTo->EndDoc();
  const bool counting = FPrintTo->Destination() == rdNoWhere;
  const TJexDestination dest = FPageSetup->Destination();
  // A range that starts past the last page leaves only the blank page the document opened with:
  // nothing of the range was printed, so nothing goes to the printer.
  const bool printedInRange = FPagesPrinted > 0 || InRange();
  if (dest == destPrinter && !counting && printedInRange) {
    FAbortPrinting = false;
    FPageNumber = 1;
    FPercentDone = 0;
    std::unique_ptr<TRyxRyxFile> file = FPrintTo->ReleaseRyxFile();
    if (file) {
      // Progress counts the pages that go out: with a page range that is fewer than were made.
      FPageCount = file->PageCount();
      FRyxPrinter = std::make_unique<TRyxPrinter>();
      FRyxPrinter->OnStatus = TNotifyEvent(this, &TJexPage::PrintingStatus);
      try {
        file->SendPages(FRyxPrinter.get(), 1, file->PageCount());
      } catch (const std::exception& e) {
        if (FReport) FReport->SetExceptionText(ErrorText(e));
      }
      if (!FRyxPrinter->ExceptionText().isEmpty() && FReport)
        FReport->SetExceptionText(FRyxPrinter->ExceptionText());
      FRyxPrinter.reset();
    }
  } else if (dest == destScreen && !counting && RyxViewer()) {
    // The viewer takes the page file over.
    FRyxViewer->TakeRyxFile(FPrintTo->ReleaseRyxFile());
  } else if (dest == destScreen && !counting && (OnPreview || CustomPreview)) {
    // A preview handler keeps the page file; it takes it with TakeRyxFile.
    FPreviewRyxFile = FPrintTo->ReleaseRyxFile();
  } else {
    FPrintTo->ReleaseRyxFile().reset();
  }
  if (IJexPreviewViewer* viewer = RyxViewer()) {
    viewer->SetOnAbort(nullptr);
    viewer->SetGenerating(false);
    viewer->UpdatePage();
    FRyxViewer = nullptr;
    FRyxViewerComponent = nullptr;
    if (FPageSetup->PreviewSettings()->ModalPreview() == mpModal) viewer->ShowModalAndFree();
  }
  FCanvas = nullptr;
}

void TJexPage::UnInitReport() {
  FCountingPass = false;
  if (FRyxViewer && !FRyxViewerComponent.Get()) FRyxViewer = nullptr;
  // The data is finished only when this run started it.
  if (FPageList) DataFinish();
  const std::vector<TJexVar*> vars = FVars;
  for (TJexVar* v : vars)
    v->SetRunning(false);
  FPageList.reset();
  FMainList.clear();
  FPrintList.clear();
  FPrintDataList.clear();
  FUpdateBandLevelList.clear();
  FGroupPageState = {};
  FRtf.reset();
  FConfirmedRtfFile.clear();
  if (FCloseDataSources) FDataSourceManager->CloseDataSources();
  FCanvas = nullptr;
}

std::unique_ptr<TRyxRyxFile> TJexPage::TakeRyxFile() {
  return std::move(FPreviewRyxFile);
}

void TJexPage::UpdateStatus(TJexStatus Stat) {
  if (FReport) FReport->UpdateStatus(FPageNumber);
  if (IJexPreviewViewer* viewer = RyxViewer()) viewer->UpdatePage();
  if (OnUpdateStatus) {
    TJexStatus reported = Stat;
    if ((Stat == ssPrinting || Stat == ssNoWhere) && FPrintTo &&
        FPrintTo->Destination() == rdNoWhere)
      reported = ssNoWhere;
    Guarded([&] { OnUpdateStatus(this, reported); });
  }
  if (OnUpdate) Guarded([this] { OnUpdate(this); });
}

void TJexPage::PrintingStatus(TObject* Sender) {
  auto* printer = dynamic_cast<TRyxPrinter*>(Sender);
  if (!printer) return;
  if (FAbortPrinting) printer->SetStopPrinting(true);
  if (FReport && FReport->CancelPrintJob()) printer->SetAbortPrinting(true);
  FPageNumber = printer->PageNumber();
  FPercentDone =
      FPageCount == 0 ? 0.0f : static_cast<float>(printer->PageNumber()) / FPageCount * 100.0f;
  UpdateStatus(ssPrinting);
}

void TJexPage::AbortGeneration(TObject*) {
  FAbortPrinting = true;
  OnUpdateStatus = nullptr;
  OnUpdate = nullptr;
  if (FPageSetup->Destination() == destScreen && FPrintTo) {
    std::unique_ptr<TRyxRyxFile> file;
    try {
      FPrintTo->EndDoc();
    } catch (...) {
      HandleCurrentException();
    }
    file = FPrintTo->ReleaseRyxFile();
    if (IJexPreviewViewer* viewer = RyxViewer())
      viewer->TakeRyxFile(std::move(file));
    else if (OnPreview || CustomPreview)
      FPreviewRyxFile = std::move(file);
    FPrintTo->SetDestination(rdNoWhere);
  }
  if (IJexPreviewViewer* viewer = RyxViewer()) viewer->SetOnAbort(nullptr);
  FRyxViewer = nullptr;
  FRyxViewerComponent = nullptr;
}

} // namespace ryx
