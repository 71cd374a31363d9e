// The report's print-status window (see JexStat.h).
#include "ryxcore/report/JexStat.h"

#include "ryxcore/output/RyxForms_p.h"
#include "ryxcore/output/RyxMeter.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"

namespace ryx {

TFormPrintStatus* FormPrintStatus = nullptr;

namespace {

// The name the window's status handler goes by in the page's event: a page whose event has
// another handler has ended the pass.
const QString StatusHandlerName = QStringLiteral("FormPrintStatus.UpdateStatus");

// Sets Arial at the given pixel height, then replaces the whole style set with bold alone, so any
// earlier style is dropped.
void BoldArial(platform::TFont& Font, int Pixels) {
  forms::SetArial(Font, Pixels);
  Font.SetStyle({platform::fsBold});
}

} // namespace

TFormPrintStatus::TFormPrintStatus(platform::TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("FormPrintStatus"));
  SetBorderStyle(platform::bsDialog);
  SetPosition(platform::poScreenCenter);
  // Scaling is off, so the pixel positions and sizes below stay as written whatever the screen
  // density.
  SetScaled(false);
  SetClientWidth(302);
  SetClientHeight(131);
  forms::SetArial(*Font(), 13);
  Panel1 = forms::Place<platform::TPanel>(this, this, "Panel1", 0, 0, 302, 131);
  Panel1->SetAlign(platform::alClient);
  Panel1->SetBevelInner(platform::bvLowered);
  Panel1->SetBevelWidth(2);
  lbWait = forms::PlaceFixedLabel(this, Panel1, "lbWait", 16, 16, 271, 19);
  BoldArial(*lbWait->Font(), 16);
  lbWait->Font()->SetColor(platform::clBlack);
  lbWait->SetCaption(QStringLiteral("Printing Please Wait..."));
  lbPage = forms::PlaceFixedLabel(this, Panel1, "lbPage", 42, 60, 45, 19);
  lbPage->SetAlignment(platform::taRightJustify);
  BoldArial(*lbPage->Font(), 16);
  pagenumber = forms::Place<platform::TPanel>(this, Panel1, "pagenumber", 92, 58, 81, 23);
  pagenumber->SetBevelOuter(platform::bvNone);
  BoldArial(*pagenumber->Font(), 17);
  // Shows "1" until the first status call writes the real page number.
  pagenumber->SetCaption(QStringLiteral("1"));
  Abortbutton = forms::Place<platform::TButton>(this, Panel1, "Abortbutton", 180, 50, 109, 33);
  Abortbutton->SetDefault(true);
  LoadMeter = forms::Place<TRyxMeter>(this, Panel1, "LoadMeter", 16, 90, 271, 29);
  LoadMeter->SetMeterColor(platform::clRed);
  LoadMeter->SetBackGroundColor(platform::clWhite);

  // The handlers are wired only after every control exists, because FormShow and the abort handler
  // use those controls.
  OnCreate = platform::TNotifyEvent(this, &TFormPrintStatus::FormCreate);
  OnShow = platform::TNotifyEvent(this, &TFormPrintStatus::FormShow);
  OnClose = platform::TCloseEvent(this, &TFormPrintStatus::FormClose);
  Abortbutton->OnClick = platform::TNotifyEvent(this, &TFormPrintStatus::abortbuttonClick);
}

void TFormPrintStatus::FormCreate(platform::TObject*) {
  // A close that comes before the pass ends must go to the abort question, so the flag starts
  // false.
  Closing = false;
}

void TFormPrintStatus::FormShow(platform::TObject*) {
  // The captions come from the resource strings each time the window is shown; lbPage has no
  // caption before this.
  lbPage->SetCaption(LoadRyxResString(SRyxPage));
  Abortbutton->SetCaption(LoadRyxResString(SRyxAbort));
  SetCaption(LoadRyxResString(SRyxPrintStatus));
}

TJexReport* TFormPrintStatus::RunningReport() const {
  // Report is only a component, so a report of another class yields null, and AskAbort and
  // FormClose treat that as no run.
  return dynamic_cast<TJexReport*>(Report);
}

void TFormPrintStatus::UpdateStatus(TJexPage* Page, TJexStatus Stat) {
  if (Stat == ssPrinting) lbWait->SetCaption(LoadRyxResString(SRyxPrinting));
  if (Stat == ssGenerating) lbWait->SetCaption(LoadRyxResString(SRyxGenerating));
  pagenumber->SetCaption(platform::IntToStr(Page->PageNumber()));
  // PercentDone is rounded to a whole number for the meter, e.g. 42.6 shows as 43.
  LoadMeter->SetProgress(int(platform::Round(Page->PercentDone())));
  if (Stat == ssEnd) {
    // The event is cleared before Close, so a window being freed gets no later status; Closing
    // makes FormClose free it instead of asking.
    Page->OnUpdateStatus = nullptr;
    Closing = true;
    Close();
  }
}

void TFormPrintStatus::AskAbort() {
  // The answer is taken first; if the report or its page is gone by then, the answer changes
  // nothing.
  const int answer = RyxAskAbort();
  TJexReport* report = RunningReport();
  if (!report || !report->Page()) return;
  if (answer == platform::IDYES) {
    report->SetCancelPrintJob(true);
    report->Page()->SetAbortPrinting(true);
  } else if (answer == platform::IDNO) {
    report->Page()->SetAbortPrinting(true);
  }
}

void TFormPrintStatus::abortbuttonClick(platform::TObject*) {
  AskAbort();
}

void TFormPrintStatus::FormClose(platform::TObject*, platform::TCloseAction& Action) {
  // The report takes its status event back when a pass ends, also one that died without
  // saying so: the window has nothing left to stop.
  const TJexReport* report = RunningReport();
  const bool passOver = !report || !report->Printing() || !report->Page() ||
                        report->Page()->OnUpdateStatus.HandlerName() != StatusHandlerName;
  if (Closing || passOver) {
    // Freeing the window also ends the page event's hold on it.
    Action = platform::caFree;
    return;
  }
  AskAbort();
  // The window stays open; whatever AskAbort set is left for the run to act on.
  Action = platform::caNone;
}

TFormPrintStatus* TFormPrintStatus::Open(TJexReport* Report) {
  // The application owns the window, so it outlives the call; the caller decides when to show it.
  auto* window = TCustomForm::CreateForm<TFormPrintStatus>(platform::Application());
  window->Report = Report;
  if (TJexPage* page = Report->Page()) {
    // The handler reaches the window through ref and does nothing when Get() gives null, rather
    // than keeping a raw pointer to the window.
    platform::TComponentRef<TFormPrintStatus> ref(window);
    // The handler carries StatusHandlerName, so FormClose can tell whether the page's event still
    // belongs to this window.
    page->OnUpdateStatus =
        TJexOnUpdateStatus(StatusHandlerName, [ref](TJexPage* Page, TJexStatus Stat) {
          if (TFormPrintStatus* w = ref.Get()) w->UpdateStatus(Page, Stat);
        });
  }
  return window;
}

} // namespace ryx
