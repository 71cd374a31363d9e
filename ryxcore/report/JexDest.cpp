// The report's destination dialog (see JexDest.h).
#include "ryxcore/report/JexDest.h"

#include "ryxcore/output/RyxForms_p.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/PSetup.h"
#include "ryxcore/resources/RyxConsts.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Edits.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Format.h"

namespace ryx {

TJexReportDestination* JexReportDestination = nullptr;

// All controls are built in code at fixed client-pixel positions, with the form as owner and the
// group box or the form as container; the radio buttons in destgroup and those in rangegroup are
// chosen independently of each other.
TJexReportDestination::TJexReportDestination(platform::TComponent* AOwner) : TForm(AOwner) {
  using platform::TButton;
  using platform::TEdit;
  using platform::TLabel;
  using platform::TRadioButton;
  SetName(QStringLiteral("JexReportDestination"));
  SetBorderStyle(platform::bsDialog);
  SetFormStyle(platform::fsStayOnTop);
  SetPosition(platform::poScreenCenter);
  SetScaled(false);
  SetClientWidth(366);
  SetClientHeight(212);
  forms::SetArial(*Font(), 12);
  destgroup = forms::Place<platform::TGroupBox>(this, this, "destgroup", 8, 3, 143, 76);
  goPrinter = forms::Place<TRadioButton>(this, destgroup, "goPrinter", 13, 21, 112, 20);
  goScreen = forms::Place<TRadioButton>(this, destgroup, "goScreen", 13, 47, 112, 20);
  rangegroup = forms::Place<platform::TGroupBox>(this, this, "rangegroup", 8, 92, 185, 101);
  rangeAll = forms::Place<TRadioButton>(this, rangegroup, "rangeAll", 13, 22, 80, 17);
  rangePages = forms::Place<TRadioButton>(this, rangegroup, "rangePages", 13, 45, 78, 17);
  lbFrom = forms::PlaceFixedLabel(this, rangegroup, "lbFrom", 20, 70, 30, 17);
  StartRange = forms::Place<TEdit>(this, rangegroup, "StartRange", 54, 68, 37, 23);
  lbTo = forms::PlaceFixedLabel(this, rangegroup, "lbTo", 112, 70, 20, 17);
  EndRange = forms::Place<TEdit>(this, rangegroup, "EndRange", 136, 68, 37, 23);
  btnPrint = forms::Place<TButton>(this, this, "btnPrint", 238, 13, 115, 33);
  btnCancel = forms::Place<TButton>(this, this, "btnCancel", 238, 58, 115, 32);
  printersetup = forms::Place<TButton>(this, this, "printersetup", 238, 102, 115, 33);
  lbCopies = forms::PlaceFixedLabel(this, this, "lbCopies", 236, 148, 46, 17);
  Copies = forms::Place<TEdit>(this, this, "Copies", 288, 146, 37, 23);
  CollatedCopies =
      forms::Place<platform::TCheckBox>(this, this, "CollatedCopies", 248, 176, 113, 17);
  Printsetup = Create<platform::TPrinterSetupDialog>(this);
  Printsetup->SetName(QStringLiteral("Printsetup"));
  // The labels end where their edit begins.
  for (TLabel* label : {lbFrom, lbTo, lbCopies})
    label->SetAlignment(platform::taRightJustify);
  // These defaults (screen, whole report, disabled range edits) are what the dialog shows when
  // PageSetup is null, since FormShow then returns before reading any setting.
  goScreen->SetChecked(true);
  rangeAll->SetChecked(true);
  StartRange->SetEnabled(false);
  EndRange->SetEnabled(false);
  // Enter presses btnPrint; Escape presses btnCancel, whose mrCancel ends the modal loop without
  // writing anything into the page setup.
  btnPrint->SetDefault(true);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(platform::mrCancel);

  OnShow = platform::TNotifyEvent(this, &TJexReportDestination::FormShow);
  btnPrint->OnClick = platform::TNotifyEvent(this, &TJexReportDestination::btnPrintClick);
  printersetup->OnClick = platform::TNotifyEvent(this, &TJexReportDestination::printersetupClick);
  rangeAll->OnClick = platform::TNotifyEvent(this, &TJexReportDestination::rangeAllClick);
  rangePages->OnClick = platform::TNotifyEvent(this, &TJexReportDestination::rangePagesClick);
}

// Captions are set on every show, before the PageSetup check, so the dialog is labelled even when
// it has no page setup.
void TJexReportDestination::FormShow(platform::TObject*) {
  const auto s = [](int Id) { return LoadRyxResString(Id); };
  SetCaption(s(SRyxReportDestination));
  destgroup->SetCaption(s(SRyxDestination));
  goPrinter->SetCaption(s(SRyxPrinter));
  goScreen->SetCaption(s(SRyxScreen));
  rangegroup->SetCaption(s(SRyxRange));
  rangeAll->SetCaption(s(SRyxAll));
  rangePages->SetCaption(s(SRyxPages));
  lbFrom->SetCaption(s(SRyxFrom));
  lbTo->SetCaption(s(SRyxTo));
  btnPrint->SetCaption(s(SRyxPrint));
  btnCancel->SetCaption(s(SRyxCancel));
  printersetup->SetCaption(s(SRyxPrinterSetup));
  lbCopies->SetCaption(s(SRyxCopies));
  CollatedCopies->SetCaption(s(SRyxCollate));
  if (!PageSetup) return;
  const bool printers = PageSetup->GetAnyPrinters();
  goPrinter->SetEnabled(printers);
  printersetup->SetEnabled(printers);
  // Without printers only the screen is offered, and chosen.
  if (PageSetup->Destination() == destPrinter && printers)
    goPrinter->SetChecked(true);
  else
    goScreen->SetChecked(true);
  // Both edits are cleared first so that a bound of 0 shows as empty rather than "0". For example,
  // RangeStart 3 and RangeEnd 0 give From "3", an empty To, and rangePages checked.
  StartRange->SetText(QString());
  EndRange->SetText(QString());
  if (PageSetup->RangeStart() > 0) StartRange->SetText(platform::IntToStr(PageSetup->RangeStart()));
  if (PageSetup->RangeEnd() > 0) EndRange->SetText(platform::IntToStr(PageSetup->RangeEnd()));
  if (PageSetup->RangeStart() > 0 || PageSetup->RangeEnd() > 0) {
    rangePages->SetChecked(true);
    // Called directly so the edits are enabled and completed. For example, RangeStart 0 and
    // RangeEnd 5 give From "1" and To "5".
    rangePagesClick(rangePages);
  } else {
    rangeAll->SetChecked(true);
  }
  Copies->SetText(platform::IntToStr(PageSetup->Copies()));
  CollatedCopies->SetChecked(PageSetup->CollatedCopies());
  if (printers) PageSetup->LoadSettings();
}

void TJexReportDestination::rangeAllClick(platform::TObject*) {
  // Radio buttons also click when they lose their check.
  if (rangeAll->Checked()) forms::ClearRange(StartRange, EndRange);
}

void TJexReportDestination::rangePagesClick(platform::TObject*) {
  if (!rangePages->Checked()) return;
  StartRange->SetEnabled(true);
  EndRange->SetEnabled(true);
  // An empty From is filled with "1", the first page, and an existing entry is kept.
  if (StartRange->Text().isEmpty()) StartRange->SetText(QStringLiteral("1"));
  // The report's last page when its last run went through all of them; left empty (to the
  // last page) otherwise.
  auto* page = PageSetup ? dynamic_cast<TJexPage*>(PageSetup->Page()) : nullptr;
  // A page that is not a TJexPage, or a last run that recorded no page count, leaves To empty.
  if (EndRange->Text().isEmpty() && page && page->LastRange().PageCount > 0)
    EndRange->SetText(platform::IntToStr(page->LastRange().PageCount));
}

void TJexReportDestination::printersetupClick(platform::TObject*) {
  // The form is fsStayOnTop, so it is handed along when the printer setup dialog is executed.
  forms::ExecuteBelowTopMost(*Printsetup, {this});
}

void TJexReportDestination::btnPrintClick(platform::TObject*) {
  // Without a page setup the button sets no modal result, so the dialog stays open.
  if (!PageSetup) return;
  const bool printers = PageSetup->GetAnyPrinters();
  // The choice is the destination: a report that would go to a file shows on the screen when
  // the screen is chosen.
  PageSetup->SetDestination(goPrinter->Checked() ? destPrinter : destScreen);
  // A range of 0 to 0 is how the whole report is stored.
  if (rangeAll->Checked()) {
    PageSetup->SetRangeStart(0);
    PageSetup->SetRangeEnd(0);
  } else {
    // An empty edit becomes "0" so that StrToInt does not raise on it. For example, From "2" and
    // an empty To store 2 and 0.
    for (platform::TEdit* edit : {StartRange, EndRange})
      if (JexEmpty(edit->Text())) edit->SetText(QStringLiteral("0"));
    // The destination and RangeStart are already stored when a bad To raises, so they keep their
    // new values while the dialog stays open.
    PageSetup->SetRangeStart(platform::StrToInt(JexRightTrim(StartRange->Text())));
    PageSetup->SetRangeEnd(platform::StrToInt(JexRightTrim(EndRange->Text())));
  }
  if (printers) PageSetup->CopySettings();
  // Copies and collation are stored whether or not a printer exists; only CopySettings and
  // LoadSettings depend on one.
  PageSetup->SetCopies(platform::StrToInt(JexRightTrim(Copies->Text())));
  PageSetup->SetCollatedCopies(CollatedCopies->Checked());
  if (printers) PageSetup->LoadSettings();
  // mrOk ends ShowModal, and only this makes Ask return true.
  SetModalResult(platform::mrOk);
}

// A fresh dialog is built for each question, so FormShow reads this page setup. Cancel, Escape or
// closing the window all give false.
bool TJexReportDestination::Ask(TJexPageSetup* PageSetup) {
  platform::TComponentPtr<TJexReportDestination> dialog(
      Create<TJexReportDestination>(platform::Application()));
  dialog->PageSetup = PageSetup;
  return dialog->ShowModal() == platform::mrOk;
}

} // namespace ryx
