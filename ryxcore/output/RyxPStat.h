// TRyxPreviewStatus: the window the viewer shows while it prints. It shows the page being
// printed (the preview's printer target calls UpdateStatus after every page) and lets the user
// stop the print run or drop it altogether.
#pragma once

#include "platform/forms/Forms.h"

namespace platform {
class TButton;
class TLabel;
class TPanel;
} // namespace platform

namespace ryx {

class TRyxPreview;

class TRyxPreviewStatus : public platform::TForm {
  RYX_CLASS(TRyxPreviewStatus, platform::TForm)
public:
  // Centred on the screen, 309 x 130 pixels, Arial; the texts come from the resource strings.
  explicit TRyxPreviewStatus(platform::TComponent* AOwner);

  // The preview that prints (set by the caller).
  TRyxPreview* Preview = nullptr;

  platform::TLabel* Label1 = nullptr;
  platform::TLabel* lbPage = nullptr;
  platform::TPanel* PageNumber = nullptr;
  platform::TButton* AbortButton = nullptr;

  // PageNumber shows the page of the preview's printer target.
  void UpdateStatus(platform::TObject* Sender);
  // Asks the abort question: Yes drops the print run, No ends it with the pages printed so far,
  // Cancel goes on.
  void AbortButtonClick(platform::TObject* Sender);
};

// A status window variable for applications; nothing in the library sets it.
extern TRyxPreviewStatus* RyxPreviewStatus;

} // namespace ryx
