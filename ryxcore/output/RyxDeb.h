// The debug status log: a switchable trace window for applications. While the switch is on,
// every status line is appended to the list box "RyxDebugList" on the form "RyxDebugForm"
// (created and shown with the first line); DebugTime adds elapsed-time stamps. A double click
// on the list saves its lines to a file chosen in a save dialog. The switch starts from the
// environment variable "RYXDEBUG" ("YES" in any letter case switches it on). Main thread only.
#pragma once

#include "platform/rtl/Component.h"

#include <QString>

namespace platform {
class TForm;
class TListBox;
} // namespace platform

namespace ryx {

// Adds S as one line when the switch is on (creating the status list on first use, owned by
// the application object).
void DebugStatus(const QString& S);
// Adds "   Elapsed: " and the time since the previous DebugTime (zero on the first call and
// after ResetTime) as "hh:nn:ss:zzz", then the current time in that format, three blanks and
// S. The time stamp moves on also while the switch is off.
void DebugTime(const QString& S);
void ResetTime();
void EnableRyxDebug();
void DisableRyxDebug();
// Inverts the switch and answers the new value.
bool ToggleRyxDebug();
bool IsDebugEnabled();

// The unit's start: switch from "RYXDEBUG", no status list yet, time stamp reset. Runs on first
// use of the unit; tests call it again after changing the environment.
void RyxDebInitialization();

// The log window: a form without owner holding the list box.
class TStatList : public platform::TComponent {
  RYX_CLASS(TStatList, platform::TComponent)
public:
  // Creates the form (CreateForm).
  explicit TStatList(platform::TComponent* AOwner);
  // Frees the list box, then the form.
  ~TStatList() override;

  // Makes the form "RyxDebugForm" with the list box "RyxDebugList" filling its client area
  // (double click: SaveToLog) and shows it.
  void CreateForm();
  // Shows the form (made again when it was freed), appends Text and repaints at once.
  void ShowStatus(const QString& Text);
  // Asks for a file name with a save dialog and saves the lines of Sender (the list box) to
  // it, one per line. A failed write raises the file error.
  void SaveToLog(platform::TObject* Sender);

  platform::TListBox* MyList() const { return FMyList.Get(); }
  platform::TForm* MyForm() const { return FMyForm.Get(); }

private:
  platform::TComponentRef<platform::TListBox> FMyList;
  platform::TComponentRef<platform::TForm> FMyForm;
};

// The status list of the unit (null until the first line was shown, and after it was freed).
TStatList* RyxDebugStatList();

} // namespace ryx
