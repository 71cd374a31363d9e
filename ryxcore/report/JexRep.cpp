// The report component and the run driver: Run, the passes, the destination question, the status
// window, and the report's design-time box (minimised and restored bounds, streamed values).
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxPSet.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Clipboard.h"
#include "platform/forms/UiServices.h"
#include "platform/forms/WindowMessages.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Lists.h"

namespace ryx {

using namespace platform;

TJexOverrideEvent CustomPreview;
TJexOverridePromptEvent CustomPrompt;
TJexOverrideEvent CustomStatus;
TJexDesignCreate JexDesignCreate;

namespace {

TJexDestinationDialogFactory& DestinationDialog() {
  static TJexDestinationDialogFactory factory;
  return factory;
}

TJexStatusWindowFactory& StatusWindow() {
  static TJexStatusWindowFactory factory;
  return factory;
}

// The seven integers that DefineProperties streams through one reader and writer, selected by
// the component's Tag while each is defined.
constexpr const char* ReportIntegerNames[] = {"PixelsPerInch", "STop", "SLeft", "SWidth",
                                              "SHeight",       "MTop", "MLeft"};
constexpr const char* AlignIdents[] = {"alNone", "alTop",   "alBottom",
                                       "alLeft", "alRight", "alClient"};

} // namespace

void SetJexDestinationDialog(TJexDestinationDialogFactory Factory) {
  DestinationDialog() = std::move(Factory);
}

void SetJexStatusWindow(TJexStatusWindowFactory Factory) {
  StatusWindow() = std::move(Factory);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TJexReport::TJexReport(TComponent* AOwner) : TScrollBox(AOwner) {
  SetBounds(Left(), Top(), 400, 200);
  if (AOwner && AOwner->ComponentState().Contains(csDesigning)) {
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
  }
  FPixelsPerInch = Screen()->PixelsPerInch();
  if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) FPixelsPerInch = form->PixelsPerInch();
  TControl::SetVisible(false);
  if (AOwner && AOwner->ComponentState().Contains(csDesigning) && JexDesignCreate)
    JexDesignCreate(this);
}

TJexReport::~TJexReport() = default;

bool TJexReport::GetAllowDelete() const {
  return !IsDesigning() || ComponentState().Contains(csDestroying) || Parent() == nullptr;
}

void TJexReport::BeforeDestruction() {
  if (!GetAllowDelete()) {
    const int answer = FormApplication()->MessageBox(LoadRyxResString(SJexDeleteReport),
                                                     LoadRyxResString(SJexDeleteCaption), MB_YESNO);
    if (answer != IDYES) Abort();
  }
  FRyxDestroying = true;
}

void TJexReport::Destroying() {
  FRyxDestroying = true;
  inherited::Destroying();
}

void TJexReport::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FPage)
    RemovePage(static_cast<TJexPage*>(AComponent));
  if (Operation == opRemove && FGroupPage == AComponent) FGroupPage = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pages

void TJexReport::InsertPage(TJexPage* pg) {
  if (std::find(FPages.begin(), FPages.end(), pg) == FPages.end()) FPages.push_back(pg);
  pg->SetReport(this);
  FPage = pg;
}

void TJexReport::RemovePage(TJexPage* pg) {
  std::erase(FPages, pg);
  if (FGroupPage == pg) FGroupPage = nullptr;
  FPage = nullptr;
}

void TJexReport::ToolAddPage(TObject*) {
  auto* page = TComponent::Create<TJexGrouppage>(Owner());
  page->SetParent(this);
  // A new page is on the printer's paper: it shows the paper its runs will print on.
  page->PageSetup()->ShowCurrentPaper();
  JexAutoSetComponentName(page, QStringLiteral("ReportPage"), false);
  page->SetCaption(QStringLiteral(" "));
  page->SetOrder(static_cast<int>(FPages.size()));
}

void TJexReport::JexCreatePage(TMessage&) {
  if (!FPage) ToolAddPage(this);
}

void TJexReport::SetParent(TWinControl* AParent) {
  inherited::SetParent(AParent);
  if (IsDesigning() && AParent) PostMessage(this, WM_USER + 3);
}

// ---------------------------------------------------------------------------------------------
// Design-time box

void TJexReport::PositionButtons() {
  if (FRyxDestroying || ComponentState().Contains(csDestroying)) return;
  if (FPage) FPage->SetBounds(0, 0, 0, 0);
  if (IsDesigning()) {
    if (FRepDesign) FRepDesign->RepositionButtons();
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
  }
}

void TJexReport::Redraw() {
  if (IsDesigning()) Invalidate();
}

void TJexReport::ChangeScale(int M, int D) {
  if (IsDesigning()) inherited::ChangeScale(M, D);
}

void TJexReport::SetPixelsPerInchR(int n) {
  if (n == FPixelsPerInch) return;
  FPixelsPerInch = n;
  Invalidate();
  if (FPage) FPage->Redraw();
  Redraw();
}

void TJexReport::Loaded() {
  inherited::Loaded();
  if (IsDesigning()) {
    SetPixelsPerInchR(Screen()->PixelsPerInch());
    if (FRepDesign) FRepDesign->SetMinMax();
    Invalidate();
    return;
  }
  if (FPixelsPerInch != Font()->PixelsPerInch() && !ParentFont()) {
    const int height = Font()->Height();
    Font()->SetPixelsPerInch(FPixelsPerInch);
    Font()->SetHeight(height);
    Perform(CM_FONTCHANGED);
  }
  if (FAutoRun) Run();
}

void TJexReport::SetMinimized(bool v) {
  FMinimized = v;
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
  if (FRepDesign) FRepDesign->SetMinMax();
  if (v) {
    FSLeft = Left();
    FSTop = Top();
    FSWidth = Width();
    FSHeight = Height();
    FSAlign = Align();
    TScrollBox::SetBounds(FMLeft, FMTop, MinimizedWidth, MinimizedHeight);
    SetAlign(alNone);
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
    PositionButtons();
  } else {
    TScrollBox::SetBounds(FSLeft, FSTop, FSWidth, FSHeight);
    SetAlign(FSAlign);
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
  }
  if (FPage) FPage->DesignerModified();
  PositionButtons();
}

void TJexReport::SetBounds(int L, int T, int W, int H) {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    inherited::SetBounds(L, T, W, H);
    return;
  }
  if (FMinimized) {
    inherited::SetBounds(L, T, MinimizedWidth, MinimizedHeight);
    FMLeft = Left();
    FMTop = Top();
  } else {
    inherited::SetBounds(L, T, W, H);
    FSLeft = Left();
    FSTop = Top();
    FSWidth = Width();
    FSHeight = Height();
  }
  PositionButtons();
}

void TJexReport::NoVisibleChange(TMessage&) {
  if (TControl::Visible()) TControl::SetVisible(false);
}

void TJexReport::NoCopyReport(TMessage&) {
  TStringList lines;
  lines.SetText(Clipboard()->AsText());
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines.Strings(i);
    if (line.contains(QLatin1String(": TJexReport")) && line.contains(QLatin1String("object")) &&
        !line.contains(QLatin1String(": TJexReportButton"))) {
      Clipboard()->Clear();
      throw Exception(QStringLiteral("You cannot copy a report."));
    }
  }
}

void TJexReport::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  int* const fields[] = {&FPixelsPerInch, &FSTop, &FSLeft, &FSWidth, &FSHeight, &FMTop, &FMLeft};
  const int savedTag = Tag();
  for (int i = 0; i < 7; ++i) {
    SetTag(i);
    int* field = fields[Tag()];
    Filer.DefineProperty(
        QString::fromLatin1(ReportIntegerNames[i]),
        [field](TReader& R) { *field = R.ReadInteger(); },
        [field](TWriter& W) { W.WriteInteger(*field); }, true);
  }
  SetTag(savedTag);
  Filer.DefineProperty(
      QStringLiteral("SAlign"),
      [this](TReader& R) {
        const QString ident = R.ReadIdent();
        for (int i = 0; i < static_cast<int>(std::size(AlignIdents)); ++i)
          if (ident.compare(QLatin1String(AlignIdents[i]), Qt::CaseInsensitive) == 0)
            FSAlign = static_cast<TAlign>(i);
      },
      [this](TWriter& W) { W.WriteIdent(QString::fromLatin1(AlignIdents[FSAlign])); }, true);
  Filer.DefineProperty(
      QStringLiteral("Version"),
      [this](TReader& R) {
        if (R.ReadIdent().compare(QLatin1String("vRyx1_0"), Qt::CaseInsensitive) == 0)
          FVersion = vRyx1_0;
      },
      [](TWriter& W) { W.WriteIdent(QStringLiteral("vRyx1_0")); }, true);
}

// ---------------------------------------------------------------------------------------------
// The run

void TJexReport::Run() {
  // Runs are one at a time in the process: a run sets up the process-wide printer, reads it back
  // and prints on it, and the engine's other shared state (the printer's description cache, the
  // hooks) is not made for two threads. A run on another thread waits until this one is over;
  // a Run from a handler of this run (the same thread) returns at once, as before.
  const std::scoped_lock runLock(platform::PrinterMutex());
  FExceptionText.clear();
  FRunFailure.clear();
  FWarnings.clear();
  // A handler may free the report while messages are pumped inside the run: the loop stops
  // without touching it again.
  const TComponentRef<TJexReport> self(this);
  try {
    if (InitReport()) {
      while (self && FPrinting) {
        ProcessReport();
        if (self && !FExceptionText.isEmpty()) JexProcessMessages();
      }
    }
  } catch (...) {
    // A refused start, or an exception that no step caught (a handler may throw anything): the
    // report is left ready for the next run, and the caller reads the same text in
    // ExceptionText.
    if (!self) throw;
    FExceptionText = CurrentErrorText();
    if (FPrinting) {
      try {
        EndReport();
      } catch (...) {
        FPrinting = false;
      }
    }
    throw;
  }
  if (!self) return;
  if (FExceptionText.isEmpty()) FExceptionText = FRunFailure;
  if (!FExceptionText.isEmpty()) throw Exception(FExceptionText);
}

void TJexReport::NoteWarning(const QString& Text) {
  if (!FWarnings.contains(Text)) FWarnings.append(Text);
}

void TJexReport::NoteRunFailure(const QString& Text) {
  if (FRunFailure.isEmpty()) FRunFailure = Text;
}

void TJexReport::AbortReport() {
  if (FPrinting && !FPages.empty()) FPages.front()->SetAbortPrinting(true);
}

void TJexReport::UpdateStatus(int) {
  if (!FSuppressStatus) JexProcessMessages();
}

bool TJexReport::InitReport() {
  if (FPrinting) return false;
  FPrinting = true;
  bool answer = false;
  try {
    FGroupPage = FPages.empty() ? nullptr : dynamic_cast<TJexGrouppage*>(FPages.front());
    if (!FGroupPage)
      throw Exception(
          QStringLiteral("The report %1 has no report page.").arg(JexComponentTitle(this)));
    FPrintTo.reset();
    FStatusWin = nullptr;
    FPass = 0;
    FSaveSetup = std::make_unique<TJexPageSetup>();
    FSaveSetup->Assign(FGroupPage->PageSetup());
    FPassCount = FGroupPage->TwoPass() ? 2 : 1;
    TJexPageSetup* setup = FGroupPage->PageSetup();
    if (IsDesigning()) {
      if (!Printer()->Printing()) setup->LoadSettings();
      FSavePrompt = FPrompt;
      FPrompt = !FDesignPreview;
      if (FDesignPreview) setup->SetDestination(destScreen);
    }
    if (Printer()->Printing()) throw EJexRunRefused(LoadRyxResString(SJexPrinterBusy));
    if (FGroupPage->OutputType() == otNormal) {
      try {
        FPrintTo = std::make_unique<TRyxOutput>();
      } catch (const std::exception&) {
        throw EJexRunRefused(LoadRyxResString(SJexCannotRun));
      }
      FPrintTo->SetPixelsPerInchX(FPixelsPerInch);
      FPrintTo->SetPixelsPerInchY(FPixelsPerInch);
    }
    // The run starts from the printer's defaults and the page's own choices, not from a paper
    // an earlier run or the page on show in a preview left on the printer.
    RyxResetPrinter();
    setup->RereadPrinter();
    setup->LoadSettings();
    answer = FPrompt ? PromptPrint(FGroupPage) : true;
    // The last run's pages are known to the question; this run's are not known yet, and a run
    // that is declined or refused makes none.
    FGroupPage->FLastRange = {};
    // The total of pages is known only to the second pass of a two-pass run: a run of one pass
    // (an RTF document always) shows none, not the total of an earlier run.
    FGroupPage->FPageCount = 0;
    // A range that runs backwards holds no page: nothing is made, and no preview opens for it.
    if (const TJexRangeOutcome asked{setup->RangeStart(), setup->RangeEnd()};
        answer && FGroupPage->OutputType() == otNormal && asked.Backwards()) {
      FGroupPage->FLastRange = asked;
      answer = false;
    }
    // A form being designed may come from elsewhere: its RTF document goes to no file the
    // person has not confirmed, and a cancelled question is no run.
    if (answer && IsDesigning() && FGroupPage->OutputType() == otRichText)
      answer = FGroupPage->ConfirmRtfFile();
    if (setup->Size() == psCustom) {
      const double height = setup->Height();
      const double width = setup->Width();
      setup->CopySettings();
      setup->SetSize(psCustom);
      setup->SetHeight(height);
      setup->SetWidth(width);
    } else {
      setup->CopySettings();
    }
    if (FPrintTo) {
      setup->GetRyxPrinterSetup(&FPrintTo->RyxPrinterSetup());
      FPrintTo->RyxPrinterSetup().SetData();
    }
    if (FGroupPage->OutputType() == otRichText) FPassCount = 1;
    if (!answer) EndReport();
  } catch (const EJexRunRefused& e) {
    EndReport();
    throw Exception(e.Message());
  } catch (...) {
    // A failure while the run starts ends it; the message goes to the caller of Run once the
    // run is cleaned up (a silent end would look like an empty report).
    if (!CurrentIsAbort()) FRunFailure = CurrentErrorText();
    EndReport();
    return false;
  }
  return answer;
}

bool TJexReport::PromptPrint(TJexPage* Page) {
  bool result = false;
  if (OnPromptPrint) {
    try {
      OnPromptPrint(Page, result);
    } catch (...) {
      result = false;
    }
    return result;
  }
  if (CustomPrompt) {
    try {
      CustomPrompt(Page, result);
    } catch (...) {
      result = false;
    }
    return result;
  }
  if (!DestinationDialog()) return false;
  // Nobody could answer the dialog: the run fails with the reason instead of waiting for ever.
  if (!JexOnMainThread()) throw Exception(QString::fromLatin1(SJexCannotAskOffMainThread));
  if (!UiServices().CanAsk()) throw Exception(QString::fromLatin1(SJexCannotAskDestination));
  return DestinationDialog()(Page);
}

void TJexReport::BeforePrint() {
  try {
    OnBeforePrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TJexReport::AfterPrint() {
  try {
    OnAfterPrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TJexReport::OpenStatusWindow() {
  TJexPageSetup* setup = FGroupPage->PageSetup();
  const TJexDestination dest = setup->Destination();
  const bool show = FGroupPage->OutputType() == otRichText || dest == destPrinter ||
                    (dest == destScreen && setup->PreviewSettings()->ModalPreview() == mpModal) ||
                    (FGroupPage->TwoPass() && FPass == 1) || dest == destFile;
  if (FSuppressStatus || !show) return;
  if (CustomStatus) {
    CustomStatus(FGroupPage);
    return;
  }
  // The window belongs to the main thread; a run on another thread goes without it.
  if (!StatusWindow() || !JexOnMainThread()) return;
  // The application's handler is kept before the window takes the page's status event over,
  // so that the end of the pass gives back the application's and not the window's.
  FSavedOnUpdateStatus = FGroupPage->OnUpdateStatus;
  FStatusTookOver = true;
  TForm* window = nullptr;
  try {
    window = StatusWindow()(this);
  } catch (...) {
    CloseStatusWindow();
    throw;
  }
  if (!window) {
    CloseStatusWindow();
    return;
  }
  FStatusWin = window;
  window->Show();
  JexProcessMessages();
}

void TJexReport::CloseStatusWindow() {
  if (!FStatusTookOver) return;
  FStatusTookOver = false;
  // The window had the page's status event for the pass; the application's handler comes back.
  if (FGroupPage) FGroupPage->OnUpdateStatus = FSavedOnUpdateStatus;
  FSavedOnUpdateStatus = nullptr;
  // One window a pass: the window goes now, not when its release message comes round, so the
  // next pass's window is the only one (and none stays on screen when messages wait).
  if (TForm* window = FStatusWin) {
    FStatusWin = nullptr;
    window->Close();
    platform::TComponentRef<TForm> left(window);
    if (left.Get()) left->Free();
  }
}

void TJexReport::Process() {
  ++FPass;
  BeforePrint();
  OpenStatusWindow();
  FGroupPage->SetPrintTo(FPrintTo.get());
  // The counting pass lowered the flags of the output's settings page by page: the pass that
  // writes the pages starts again from the page's settings, so that its first page records the
  // copies, collation and colour the form asked for.
  if (FPass > 1 && FPrintTo && FGroupPage->OutputType() == otNormal) {
    FGroupPage->PageSetup()->GetRyxPrinterSetup(&FPrintTo->RyxPrinterSetup());
    FPrintTo->RyxPrinterSetup().SetData();
  }
  FGroupPage->FCountingPass = FGroupPage->TwoPass() && FPass == 1 && FPassCount == 2;
  FGroupPage->PageStart();
  FCancelPrintJob = false;
  if (FGroupPage->OutputType() == otNormal && FPrintTo)
    FPrintTo->SetDestination(FGroupPage->TwoPass() && FPass == 1 ? rdNoWhere : rdRyxFile);
  if (FGroupPage->InitReport()) {
    FGroupPage->BeginDoc();
    FGroupPage->StartReport();
  } else {
    FGroupPage->PageEnd();
    CloseStatusWindow();
    AfterPrint();
    EndReport();
    FPrinting = false;
  }
}

void TJexReport::ProcessReport() {
  if (!FPrinting) return;
  if (!FGroupPage) {
    EndReport();
    return;
  }
  if (FGroupPage->Printing()) {
    try {
      FGroupPage->Process();
    } catch (...) {
      if (FRunFailure.isEmpty() && !CurrentIsAbort()) FRunFailure = CurrentErrorText();
      EndReport();
    }
    return;
  }
  try {
    if (FPass > 0) {
      FGroupPage->EndReport();
      if (FCancelPrintJob && FPrintTo) {
        // A discarded run writes no file: the partial page file must not replace the old one.
        if (TRyxRyxFile* file = FPrintTo->RyxFile()) file->SetCreateFile(false);
        FPrintTo->Abort();
        if (IJexPreviewViewer* viewer = FGroupPage->RyxViewer()) {
          std::unique_ptr<TRyxRyxFile> file = FPrintTo->ReleaseRyxFile();
          viewer->SetOnAbort(nullptr);
          viewer->SetGenerating(false);
          FGroupPage->FRyxViewer = nullptr;
          FGroupPage->FRyxViewerComponent = nullptr;
          viewer->FreeViewer();
        }
      } else {
        FGroupPage->EndDoc();
      }
      FGroupPage->PageEnd();
      CloseStatusWindow();
      if (FCancelPrintJob) FPass = 2;
      AfterPrint();
    }
    // A pass that failed ends the run: after a failed counting pass the page count is short,
    // and a second pass would make pages numbered past their end.
    if (FPass < FPassCount && FRunFailure.isEmpty())
      Process();
    else
      EndReport();
  } catch (...) {
    if (FRunFailure.isEmpty() && !CurrentIsAbort()) FRunFailure = CurrentErrorText();
    EndReport();
  }
}

void TJexReport::EndReport() {
  try {
    CloseStatusWindow();
    if (FSaveSetup && FGroupPage) FGroupPage->PageSetup()->Assign(FSaveSetup.get());
    FSaveSetup.reset();
    if (IsDesigning()) FPrompt = FSavePrompt;
    if (FGroupPage) {
      FGroupPage->UnInitReport();
      FGroupPage->SetPrintTo(nullptr);
    }
    FPrintTo.reset();
  } catch (...) {
    FPrintTo.reset();
    FPrinting = false;
    throw;
  }
  FPrinting = false;
}

// ---------------------------------------------------------------------------------------------
// Published properties and messages

void TJexReport::Publish(TPublisher<TJexReport>& P) {
  P.Property("Minimized", &TJexReport::Minimized, &TJexReport::SetMinimized).Stored(true);
  P.Property("Prompt", &TJexReport::FPrompt).Stored(true);
  P.Property("AutoRun", &TJexReport::FAutoRun).Stored(true);
  P.Property("SuppressStatus", &TJexReport::FSuppressStatus).Stored(true);
  P.Event("OnPromptPrint", &TJexReport::OnPromptPrint);
  P.Event("OnBeforePrint", &TJexReport::OnBeforePrint);
  P.Event("OnAfterPrint", &TJexReport::OnAfterPrint);
}

void TJexReport::Messages(TMessageMap<TJexReport>& M) {
  M.On(WM_USER + 3, &TJexReport::JexCreatePage);
  M.On(WM_USER + 14, &TJexReport::NoCopyReport);
  M.On(CM_VISIBLECHANGED, &TJexReport::NoVisibleChange);
}

} // namespace ryx
