// The go-to-page dialog (see RyxGoto.h).
#include "ryxcore/output/RyxGoto.h"

#include "ryxcore/output/RyxForms_p.h"

#include "platform/forms/Edits.h"
#include "platform/forms/StdCtrls.h"

namespace ryx {

TRyxGotoPage* RyxGotoPage = nullptr;

namespace {

// Equals the six digit places of PageNum's mask, so the length limit and the mask agree.
constexpr int MaxPageDigits = 6;

} // namespace

TRyxGotoPage::TRyxGotoPage(platform::TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("RyxGotoPage"));
  SetBorderStyle(platform::bsDialog);
  SetBorderIcons({});
  SetPosition(platform::poScreenCenter);
  SetClientWidth(244);
  SetClientHeight(111);
  forms::SetArial(*Font(), 13);
  // The label sits 4 pixels lower than the 22-pixel edit beside it, so the texts of both line up.
  Label1 = forms::Place<platform::TLabel>(this, this, "Label1", 16, 18, 80, 16);
  PageNum = forms::Place<platform::TMaskEdit>(this, this, "PageNum", 104, 14, 120, 22);
  PageNum->SetEditMask(QStringLiteral("999999;0"));
  PageNum->SetMaxLength(MaxPageDigits);
  Button1 = forms::Place<platform::TButton>(this, this, "Button1", 40, 64, 75, 25);
  // Enter presses Button1 and Escape presses Button2; their modal results close the shown-modal
  // dialog as OK or Cancel.
  Button1->SetDefault(true);
  Button1->SetModalResult(platform::mrOk);
  Button2 = forms::Place<platform::TButton>(this, this, "Button2", 130, 64, 75, 25);
  Button2->SetCancel(true);
  Button2->SetModalResult(platform::mrCancel);
  SetActiveControl(PageNum);
}

} // namespace ryx
