// TRyxPrintDestination: the dialog in which the viewer asks for copies, collation and the range
// of pages before it prints. It edits a printer setup that its caller owns and answers the range
// in StartPage and EndPage (0: from the first page, respectively to the last).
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

class TRyxPreview;
class TRyxPrinterSetup;

class TRyxPrintDestination : public platform::TForm {
  RYX_CLASS(TRyxPrintDestination, platform::TForm)
public:
  // A dialog box that stays on top, centred on the screen, 323 x 176 client pixels, Arial 12
  // pixels.
  explicit TRyxPrintDestination(platform::TComponent* AOwner);

  // Set by the caller before showing.
  platform::TForm* Viewer = nullptr;
  TRyxPreview* Preview = nullptr;
  TRyxPrinterSetup* RyxPrinterSetup = nullptr;
  // The range chosen (0 and 0 for every page).
  int StartPage = 0;
  int EndPage = 0;
  // The copies and collation chosen, for the print run itself: the setup's copies are what the
  // printer took, and a printer that makes one copy at a time keeps only one.
  int ChosenCopies = 1;
  bool ChosenCollate = true;

  platform::TLabel* lbCopies = nullptr;
  platform::TEdit* Copies = nullptr;
  platform::TCheckBox* CollatedCopies = nullptr;
  platform::TGroupBox* rangegroup = nullptr;
  platform::TRadioButton* rangeAll = nullptr;
  platform::TRadioButton* rangeCurrent = nullptr;
  platform::TRadioButton* rangePages = nullptr;
  platform::TLabel* lbFrom = nullptr;
  platform::TLabel* lbTo = nullptr;
  platform::TEdit* StartRange = nullptr;
  platform::TEdit* EndRange = nullptr;
  platform::TButton* btnPrint = nullptr;
  platform::TButton* btnCancel = nullptr;
  platform::TButton* printersetup = nullptr;
  platform::TPrinterSetupDialog* Printsetup = nullptr;

  // The texts, the setup's copies and collation, empty range edits, StartPage and EndPage 0.
  // "Current Page" is offered only with a preview to take the page from.
  void FormShow(platform::TObject* Sender);
  // All and Current Page: empty, disabled range edits.
  void rangeAllClick(platform::TObject* Sender);
  void rangeCurrentClick(platform::TObject* Sender);
  // Pages: 1 to the preview's page count (empty without a preview), edits enabled.
  void rangePagesClick(platform::TObject* Sender);
  // Runs the printer setup dialog with this dialog and the viewer out of the top-most layer.
  void printersetupClick(platform::TObject* Sender);
  // Reads the printer's settings into the setup, sets copies and collation, applies them, and
  // sets the range. Copies below 1, a range that is not a number, a range whose first page
  // lies after its last and one that starts past the preview's last page raise an error and keep
  // the dialog open.
  void btnPrintClick(platform::TObject* Sender);
};

} // namespace ryx
