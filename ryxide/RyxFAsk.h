// The question the FAST Label Utility asks when a row of dropped labels runs past the printable
// width of the page: wrap the row, shrink the labels, delete the labels that do not fit, ignore
// it, or cancel the drop. Positions and sizes are in px.
#pragma once

#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

namespace ryx {

class TRyxFastAskForm : public platform::TForm {
  RYX_CLASS(TRyxFastAskForm, platform::TForm)
public:
  explicit TRyxFastAskForm(platform::TComponent* AOwner);

  // True unless the dialog was closed with "Ok".
  bool Canceled() const { return FCanceled; }

  void FormCreate(platform::TObject* Sender);
  void OkBtnClick(platform::TObject* Sender);
  void CancelBtnClick(platform::TObject* Sender);

  platform::TLabel* Label1() const { return FLabel1; }
  platform::TLabel* Label2() const { return FLabel2; }
  platform::TRadioButton* Wrap() const { return FWrap; }
  platform::TRadioButton* Shrink() const { return FShrink; }
  platform::TRadioButton* Delete() const { return FDelete; }
  platform::TRadioButton* Ignore() const { return FIgnore; }
  platform::TButton* OkBtn() const { return FOkBtn; }
  platform::TButton* CancelBtn() const { return FCancelBtn; }

private:
  platform::TLabel* FLabel1 = nullptr;
  platform::TLabel* FLabel2 = nullptr;
  platform::TRadioButton* FWrap = nullptr;
  platform::TRadioButton* FShrink = nullptr;
  platform::TRadioButton* FDelete = nullptr;
  platform::TRadioButton* FIgnore = nullptr;
  platform::TButton* FOkBtn = nullptr;
  platform::TButton* FCancelBtn = nullptr;
  bool FCanceled = true;
};

} // namespace ryx
