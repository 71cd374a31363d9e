// The viewer's print dialog (see RyxDest.h).
#include "ryxcore/output/RyxDest.h"

#include "ryxcore/output/RyxForms_p.h"
#include "ryxcore/output/RyxPrev.h"
#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Format.h"

namespace ryx {

// Builds every control at fixed client coordinates, with scaling off so those pixel positions
// hold; the captions are left to FormShow, which loads them again on each showing.
TRyxPrintDestination::TRyxPrintDestination(platform::TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("RyxPrintDestination"));
  SetBorderStyle(platform::bsDialog);
  SetFormStyle(platform::fsStayOnTop);
  SetPosition(platform::poScreenCenter);
  SetScaled(false);
  SetClientWidth(323);
  SetClientHeight(176);
  forms::SetArial(*Font(), 12);
  lbCopies = forms::Place<platform::TLabel>(this, this, "lbCopies", 12, 14, 40, 15);
  Copies = forms::Place<platform::TEdit>(this, this, "Copies", 60, 10, 45, 21);
  CollatedCopies = forms::Place<platform::TCheckBox>(this, this, "CollatedCopies", 120, 12, 90, 17);
  rangegroup = forms::Place<platform::TGroupBox>(this, this, "rangegroup", 8, 40, 216, 128);
  rangeAll = forms::Place<platform::TRadioButton>(this, rangegroup, "rangeAll", 12, 20, 120, 17);
  rangeCurrent =
      forms::Place<platform::TRadioButton>(this, rangegroup, "rangeCurrent", 12, 44, 120, 17);
  rangePages = forms::Place<platform::TRadioButton>(this, rangegroup, "rangePages", 12, 68, 80, 17);
  lbFrom = forms::Place<platform::TLabel>(this, rangegroup, "lbFrom", 12, 98, 32, 15);
  StartRange = forms::Place<platform::TEdit>(this, rangegroup, "StartRange", 46, 94, 50, 21);
  lbTo = forms::Place<platform::TLabel>(this, rangegroup, "lbTo", 110, 98, 20, 15);
  EndRange = forms::Place<platform::TEdit>(this, rangegroup, "EndRange", 134, 94, 50, 21);
  btnPrint = forms::Place<platform::TButton>(this, this, "btnPrint", 236, 48, 80, 25);
  btnCancel = forms::Place<platform::TButton>(this, this, "btnCancel", 236, 80, 80, 25);
  printersetup = forms::Place<platform::TButton>(this, this, "printersetup", 236, 136, 80, 25);
  Printsetup = Create<platform::TPrinterSetupDialog>(this);
  Printsetup->SetName(QStringLiteral("Printsetup"));

  // The start state is the one "All" stands for, with both range edits disabled.
  rangeAll->SetChecked(true);
  StartRange->SetEnabled(false);
  EndRange->SetEnabled(false);
  btnPrint->SetDefault(true);
  btnCancel->SetCancel(true);
  // Only Cancel closes by itself; Print has no modal result, so btnPrintClick can check the
  // entries first and keep the dialog open by raising.
  btnCancel->SetModalResult(platform::mrCancel);

  rangeAll->OnClick = platform::TNotifyEvent(this, &TRyxPrintDestination::rangeAllClick);
  rangeCurrent->OnClick = platform::TNotifyEvent(this, &TRyxPrintDestination::rangeCurrentClick);
  rangePages->OnClick = platform::TNotifyEvent(this, &TRyxPrintDestination::rangePagesClick);
  printersetup->OnClick = platform::TNotifyEvent(this, &TRyxPrintDestination::printersetupClick);
  btnPrint->OnClick = platform::TNotifyEvent(this, &TRyxPrintDestination::btnPrintClick);
  OnShow = platform::TNotifyEvent(this, &TRyxPrintDestination::FormShow);
}

void TRyxPrintDestination::FormShow(platform::TObject*) {
  rangeAll->SetCaption(LoadRyxResString(SRyxAll));
  rangePages->SetCaption(LoadRyxResString(SRyxPages));
  rangeCurrent->SetCaption(LoadRyxResString(SRyxCurrentPage));
  lbFrom->SetCaption(LoadRyxResString(SRyxFrom));
  lbTo->SetCaption(LoadRyxResString(SRyxTo));
  btnPrint->SetCaption(LoadRyxResString(SRyxPrint));
  btnCancel->SetCaption(LoadRyxResString(SRyxCancel));
  printersetup->SetCaption(LoadRyxResString(SRyxPrinterSetup));
  lbCopies->SetCaption(LoadRyxResString(SRyxCopies));
  CollatedCopies->SetCaption(LoadRyxResString(SRyxCollate));
  SetCaption(LoadRyxResString(SRyxReportDestination));
  rangegroup->SetCaption(LoadRyxResString(SRyxRange));
  // Without a preview there is no current page to print.
  rangeCurrent->SetEnabled(Preview != nullptr);
  StartRange->SetText(QString());
  EndRange->SetText(QString());
  // Without a setup the copies edit and the check box keep what they held before.
  if (RyxPrinterSetup) {
    Copies->SetText(RyxIntToStr(RyxPrinterSetup->Copies()));
    CollatedCopies->SetChecked(RyxPrinterSetup->CollatedCopies());
  }
  // Reset on each show, so a cancelled dialog answers 0 and 0.
  StartPage = 0;
  EndPage = 0;
}

void TRyxPrintDestination::rangeAllClick(platform::TObject*) {
  // Radio buttons also click when they lose their check.
  if (rangeAll->Checked()) forms::ClearRange(StartRange, EndRange);
}

void TRyxPrintDestination::rangeCurrentClick(platform::TObject*) {
  if (rangeCurrent->Checked()) forms::ClearRange(StartRange, EndRange);
}

void TRyxPrintDestination::rangePagesClick(platform::TObject*) {
  if (!rangePages->Checked()) return;
  // With a preview the edits start with the whole document, 1 to its page count: a 12-page preview
  // gives 1 and 12.
  if (Preview) {
    StartRange->SetText(QStringLiteral("1"));
    EndRange->SetText(RyxIntToStr(Preview->PageCount()));
  } else {
    StartRange->SetText(QString());
    EndRange->SetText(QString());
  }
  StartRange->SetEnabled(true);
  EndRange->SetEnabled(true);
}

void TRyxPrintDestination::printersetupClick(platform::TObject*) {
  forms::ExecuteBelowTopMost(*Printsetup, {Viewer, this});
}

void TRyxPrintDestination::btnPrintClick(platform::TObject*) {
  // Trailing blanks are cut before converting, and a text that is no number raises from StrToInt;
  // a count of 0 or below is refused with its value in the message.
  const int copies = platform::StrToInt(RyxRightTrim(Copies->Text()));
  if (copies < 1)
    throw platform::EConvertError(QStringLiteral("Copies must be 1 or more, not %1").arg(copies));
  int start = 0;
  int end = 0;
  if (rangeCurrent->Checked()) {
    // Without a preview Current Page cannot be chosen, as FormShow disables it, and 0 and 0 would
    // stand for the whole file.
    start = end = Preview ? Preview->Page() : 0;
  } else if (rangePages->Checked()) {
    // An empty edit becomes a visible "0", which stands for an open end: empty to "5" reads as 0
    // to 5, from the first page to page 5.
    for (platform::TEdit* edit : {StartRange, EndRange})
      if (RyxEmpty(edit->Text())) edit->SetText(QStringLiteral("0"));
    start = platform::StrToInt(RyxRightTrim(StartRange->Text()));
    end = platform::StrToInt(RyxRightTrim(EndRange->Text()));
    // Only two non-zero ends are compared: 5 to 3 raises, while 5 to 0 (page 5 to the last) and 0
    // to 3 pass.
    if (start > 0 && end > 0 && start > end)
      throw platform::EConvertError(
          QStringLiteral("The range from page %1 to page %2 is empty").arg(start).arg(end));
    // Only the start is checked against the preview: with 3 pages, 4 to 0 raises naming "from page
    // 4 to the last page" and "3 pages", while 2 to 9 passes.
    if (Preview && start > Preview->PageCount()) {
      const int count = Preview->PageCount();
      const QString range = end > 0 ? QStringLiteral("from page %1 to page %2").arg(start).arg(end)
                                    : QStringLiteral("from page %1 to the last page").arg(start);
      throw platform::EConvertError(
          QStringLiteral("The range %1 holds no page: the file has %2 page%3")
              .arg(range)
              .arg(count)
              .arg(count == 1 ? "" : "s"));
    }
  }
  if (RyxPrinterSetup) {
    // GetData first takes the printer's current settings into the setup, so SetData applies them
    // together with the new copies and collation.
    RyxPrinterSetup->GetData();
    RyxPrinterSetup->SetCollatedCopies(CollatedCopies->Checked());
    RyxPrinterSetup->SetCopies(copies);
    RyxPrinterSetup->SetData();
  }
  // Assigned only after every check passed, so a raised error leaves the values FormShow set.
  StartPage = start;
  EndPage = end;
  ChosenCopies = copies;
  ChosenCollate = CollatedCopies->Checked();
  SetModalResult(platform::mrOk);
}

} // namespace ryx
