// The overflow question of the FAST Label Utility.
#include "ryxide/RyxFAsk.h"

namespace ryx {

using namespace platform;

namespace {

// Creates a control of type T with Form as both owner and parent, then sets its name, caption and
// bounds in px, so each control needs only one line in the constructor.
template <class T>
T* Make(TCustomForm* Form, const char* Name, const char* Caption, int Left, int Top, int Width,
        int Height) {
  auto* c = TComponent::Create<T>(Form);
  c->SetName(QLatin1String(Name));
  c->SetParent(Form);
  c->SetCaption(QLatin1String(Caption));
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

} // namespace

TRyxFastAskForm::TRyxFastAskForm(TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("RyxFastAskForm"));
  SetBorderStyle(bsDialog);
  SetCaption(QStringLiteral("Ryx Reporter"));
  Font()->SetName(QStringLiteral("Arial"));
  Font()->SetHeight(-13);
  SetPosition(poScreenCenter);
  SetScaled(false);
  FLabel1 = Make<TLabel>(this, "Label1", "Labels will be placed beyond the printable width.", 16,
                         18, 320, 16);
  FLabel2 = Make<TLabel>(this, "Label2", "Choose one of the following options.", 16, 38, 320, 16);
  FWrap = Make<TRadioButton>(this, "Wrap", "Wrap labels?", 16, 72, 160, 17);
  FShrink = Make<TRadioButton>(this, "Shrink", "Shrink labels to fit?", 16, 96, 160, 17);
  FDelete = Make<TRadioButton>(this, "Delete", "Delete excess labels?", 16, 120, 160, 17);
  FIgnore = Make<TRadioButton>(this, "Ignore", "Ignore?", 16, 144, 160, 17);
  // Wrap starts checked, so the dialog opens with one of the four options already chosen.
  FWrap->SetChecked(true);
  FOkBtn = Make<TButton>(this, "OkBtn", "Ok", 182, 138, 75, 25);
  FOkBtn->SetDefault(true);
  FOkBtn->OnClick = TNotifyEvent(this, &TRyxFastAskForm::OkBtnClick);
  FCancelBtn = Make<TButton>(this, "CancelBtn", "Cancel", 264, 138, 75, 25);
  FCancelBtn->SetCancel(true);
  FCancelBtn->OnClick = TNotifyEvent(this, &TRyxFastAskForm::CancelBtnClick);
  // OnCreate is set after every control exists and before DoCreate, so FormCreate can size the
  // form from the Cancel button's bounds.
  OnCreate = TNotifyEvent(this, &TRyxFastAskForm::FormCreate);
  DoCreate();
}

void TRyxFastAskForm::FormCreate(TObject*) {
  // The client area ends 15 px past the Cancel button. For example, 264 + 75 + 15 gives a width of
  // 354, and 138 + 25 + 15 gives a height of 178.
  SetClientWidth(FCancelBtn->Left() + FCancelBtn->Width() + 15);
  SetClientHeight(FCancelBtn->Top() + FCancelBtn->Height() + 15);
  // Starting as canceled means that any close other than Ok, such as Escape or the title bar,
  // reads as a cancel.
  FCanceled = true;
}

void TRyxFastAskForm::OkBtnClick(TObject*) {
  Close();
  // This is the only place that clears the flag, so Canceled() is false only after Ok.
  FCanceled = false;
}

void TRyxFastAskForm::CancelBtnClick(TObject*) {
  FCanceled = true;
  Close();
}

} // namespace ryx
