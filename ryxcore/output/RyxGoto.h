// TRyxGotoPage: the small dialog in which the viewer asks for a page number. It has no code of
// its own: the viewer sets its texts and reads the number from PageNum (up to six digits).
#pragma once

#include "platform/forms/Forms.h"

namespace platform {
class TButton;
class TLabel;
class TMaskEdit;
} // namespace platform

namespace ryx {

class TRyxGotoPage : public platform::TForm {
  RYX_CLASS(TRyxGotoPage, platform::TForm)
public:
  // A dialog box without border icons, centred on the screen, 244 x 111 client pixels.
  explicit TRyxGotoPage(platform::TComponent* AOwner);

  platform::TLabel* Label1 = nullptr;
  // Digits only, at most six, optional (mask "999999;0"); the active control.
  platform::TMaskEdit* PageNum = nullptr;
  // Default button, modal result OK.
  platform::TButton* Button1 = nullptr;
  // Cancel button, modal result Cancel.
  platform::TButton* Button2 = nullptr;
};

// A go-to-page dialog variable for applications; nothing in the library sets it.
extern TRyxGotoPage* RyxGotoPage;

} // namespace ryx
