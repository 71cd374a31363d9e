// The viewer's print-status window (see RyxPStat.h).
#include "ryxcore/output/RyxPStat.h"

#include "ryxcore/output/RyxFilePrinter.h"
#include "ryxcore/output/RyxForms_p.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/StdCtrls.h"

namespace ryx {

TRyxPreviewStatus* RyxPreviewStatus = nullptr;

// Builds every control in code at fixed pixel positions, each owned and parented by the window;
// the captions are set last, from the resource strings.
TRyxPreviewStatus::TRyxPreviewStatus(platform::TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("RyxPreviewStatus"));
  SetBorderStyle(platform::bsDialog);
  SetPosition(platform::poScreenCenter);
  SetBounds(0, 0, 309, 130);
  forms::SetArial(*Font(), 13);
  Label1 = forms::Place<platform::TLabel>(this, this, "Label1", 16, 12, 280, 24);
  forms::SetArial(*Label1->Font(), 20);
  lbPage = forms::Place<platform::TLabel>(this, this, "lbPage", 60, 50, 80, 20);
  lbPage->SetAlignment(platform::taRightJustify);
  lbPage->Font()->SetStyle({platform::fsBold});
  PageNumber = forms::Place<platform::TPanel>(this, this, "PageNumber", 150, 46, 90, 24);
  forms::SetArial(*PageNumber->Font(), 17);
  PageNumber->Font()->SetStyle({platform::fsBold});
  PageNumber->SetBevelOuter(platform::bvNone);
  PageNumber->SetCaption(QStringLiteral("1"));
  AbortButton = forms::Place<platform::TButton>(this, this, "AbortButton", 117, 86, 75, 25);
  AbortButton->SetDefault(true);
  // AbortButton is the default button, so Enter in the window also brings up the abort question.
  AbortButton->OnClick = platform::TNotifyEvent(this, &TRyxPreviewStatus::AbortButtonClick);

  Label1->SetCaption(LoadRyxResString(SRyxPrinting));
  AbortButton->SetCaption(LoadRyxResString(SRyxAbort));
  lbPage->SetCaption(LoadRyxResString(SRyxPage));
  SetCaption(LoadRyxResString(SRyxPrintStatus));
}

// Without a preview, or outside a print run (no printer target), the panel keeps the last page
// number it showed.
void TRyxPreviewStatus::UpdateStatus(platform::TObject*) {
  if (!Preview || !Preview->RyxPrinter()) return;
  PageNumber->SetCaption(RyxIntToStr(Preview->RyxPrinter()->PageNumber()));
}

void TRyxPreviewStatus::AbortButtonClick(platform::TObject*) {
  // The question is asked before the printer target is looked up, since the run may end while it
  // is open; the answer is then dropped.
  const int answer = RyxAskAbort();
  if (!Preview || !Preview->RyxPrinter()) return;
  TRyxPrinter& printer = *Preview->RyxPrinter();
  // Yes raises both the stop and the abort flag, No only the stop flag; any other answer changes
  // nothing and the run goes on.
  if (answer == platform::IDYES) {
    printer.SetStopPrinting(true);
    printer.SetAbortPrinting(true);
  } else if (answer == platform::IDNO) {
    printer.SetStopPrinting(true);
  }
}

} // namespace ryx
