// The help window of the Data Control Center: a fixed text about the Center's lists, commands
// and marks in a read-only memo, with an Exit button that Enter and Esc press. Sizes in px.
#pragma once

#include "platform/forms/Forms.h"

#include <QString>

namespace platform {
class TMemo;
class TPanel;
class TButton;
} // namespace platform

namespace ryx {

class TJexVarHelp : public platform::TForm {
  RYX_CLASS(TJexVarHelp, platform::TForm)
public:
  explicit TJexVarHelp(platform::TComponent* AOwner);

  // Sizes the window to the Exit button's right edge and 440 px high; on a screen of more than
  // 96 pixels per inch the text is set in 7 points and the window is 70 px wider.
  void FormCreate(platform::TObject* Sender);
  void ExitButtonClick(platform::TObject* Sender);

  platform::TMemo* Memo1() const { return FMemo1; }
  platform::TPanel* Panel1() const { return FPanel1; }
  platform::TButton* ExitButton() const { return FExitButton; }

  // The help text, one line per entry.
  static QString HelpText();

private:
  platform::TMemo* FMemo1 = nullptr;
  platform::TPanel* FPanel1 = nullptr;
  platform::TButton* FExitButton = nullptr;
};

} // namespace ryx
