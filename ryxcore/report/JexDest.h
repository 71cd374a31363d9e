// TJexReportDestination: the question a report asks before it runs when Prompt is set and no
// application handler replaces it: printer or screen, the range of pages, copies and collation,
// and the printer setup dialog. Its answers go straight into the page setup it is given.
#pragma once

#include "platform/forms/Forms.h"

namespace platform {
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPrinterSetupDialog;
class TRadioButton;
} // namespace platform

namespace ryx {

class TJexPageSetup;

class TJexReportDestination : public platform::TForm {
  RYX_CLASS(TJexReportDestination, platform::TForm)
public:
  // A dialog box that stays on top, centred on the screen, 366 x 212 client pixels, Arial 12
  // pixels, not scaled.
  explicit TJexReportDestination(platform::TComponent* AOwner);

  // The page setup of the report page (not owned; set before showing).
  TJexPageSetup* PageSetup = nullptr;

  platform::TGroupBox* destgroup = nullptr;
  platform::TRadioButton* goPrinter = nullptr;
  platform::TRadioButton* goScreen = nullptr;
  platform::TGroupBox* rangegroup = nullptr;
  platform::TRadioButton* rangeAll = nullptr;
  platform::TRadioButton* rangePages = nullptr;
  platform::TLabel* lbFrom = nullptr;
  platform::TEdit* StartRange = nullptr;
  platform::TLabel* lbTo = nullptr;
  platform::TEdit* EndRange = nullptr;
  platform::TButton* btnPrint = nullptr;
  platform::TButton* btnCancel = nullptr;
  platform::TButton* printersetup = nullptr;
  platform::TLabel* lbCopies = nullptr;
  platform::TEdit* Copies = nullptr;
  platform::TCheckBox* CollatedCopies = nullptr;
  platform::TPrinterSetupDialog* Printsetup = nullptr;

  // Texts, the page setup's destination, range, copies and collation; the printer is offered
  // only when there is one.
  void FormShow(platform::TObject* Sender);
  // Stores the answers in the page setup; a range or copies that is no number raises the
  // conversion error and keeps the dialog open.
  void btnPrintClick(platform::TObject* Sender);
  void printersetupClick(platform::TObject* Sender);
  void rangeAllClick(platform::TObject* Sender);
  void rangePagesClick(platform::TObject* Sender);

  // Shows the dialog modally for the page's setup; true when confirmed (the report's question).
  static bool Ask(TJexPageSetup* PageSetup);
};

// A dialog variable for applications; nothing in the library sets it.
extern TJexReportDestination* JexReportDestination;

} // namespace ryx
