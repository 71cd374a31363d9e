// TFormPrintStatus: the window that shows the progress of a report run (what it is doing, the
// page number and a percentage meter) and offers to abort it. The report opens it for a pass
// and hands it the page's status event; the window closes itself when the pass ends.
#pragma once

#include "ryxcore/report/JexRep.h"

#include "platform/forms/Forms.h"

namespace platform {
class TButton;
class TLabel;
class TPanel;
} // namespace platform

namespace ryx {

class TRyxMeter;

class TFormPrintStatus : public platform::TForm {
  RYX_CLASS(TFormPrintStatus, platform::TForm)
public:
  // A dialog box centred on the screen, 302 x 131 client pixels, Arial 13 pixels.
  explicit TFormPrintStatus(platform::TComponent* AOwner);

  // The window closes because the run ended (not because the user closed it).
  bool Closing = false;
  // The report being run (set by the creator).
  platform::TComponent* Report = nullptr;

  platform::TPanel* Panel1 = nullptr;
  platform::TLabel* lbWait = nullptr;
  platform::TLabel* lbPage = nullptr;
  platform::TPanel* pagenumber = nullptr;
  platform::TButton* Abortbutton = nullptr;
  TRyxMeter* LoadMeter = nullptr;

  void FormCreate(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  // The page's status event while the window is open: wait text, page number, percentage; at
  // the end of the pass the window lets go of the event and closes.
  void UpdateStatus(TJexPage* Page, TJexStatus Stat);
  // Asks "Abort Report?": Yes discards the report, No keeps what was generated, Cancel goes
  // on.
  void AskAbort();
  void abortbuttonClick(platform::TObject* Sender);
  // Closing by the user asks the abort question and keeps the window; a window whose run has
  // ended (or whose pass died) closes and frees itself.
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);

  // Makes the window for a pass of Report, owned by the application, with the page's status
  // event (the report's status window).
  static TFormPrintStatus* Open(TJexReport* Report);

private:
  TJexReport* RunningReport() const;
};

// A window variable for applications; nothing in the library sets it.
extern TFormPrintStatus* FormPrintStatus;

} // namespace ryx
