// The debug status log.
#include "ryxcore/output/RyxDeb.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ListCtrls.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"

namespace ryx {

using namespace platform;

namespace {

// Format of the elapsed and current times of DebugTime.
const QString TimeFormat = QStringLiteral("hh:nn:ss:zzz");

// One state for the whole unit, reached only through State(); a LastTime of 0 is the marker
// DebugTime tests for a missing stamp.
struct TDebugState {
  bool Enabled = false;
  TComponentRef<TStatList> StatList;
  TDateTime LastTime = 0; // 0: no time stamp yet
};

// A function-local static, built on the first call of any function of the unit, so RYXDEBUG is
// read then and no start-up order with other globals matters.
TDebugState& State() {
  static TDebugState state = [] {
    TDebugState s;
    s.Enabled = qEnvironmentVariable("RYXDEBUG").toUpper() == QStringLiteral("YES");
    return s;
  }();
  return state;
}

} // namespace

// Reads the switch again and forgets the status list, so the next shown line creates a new one.
void RyxDebInitialization() {
  TDebugState& state = State();
  state.Enabled = qEnvironmentVariable("RYXDEBUG").toUpper() == QStringLiteral("YES");
  state.StatList = nullptr;
  ResetTime();
}

void DebugStatus(const QString& S) {
  TDebugState& state = State();
  if (!state.Enabled) return;
  // The list is made only when a line is actually shown, so with the switch off no window ever
  // appears.
  if (!state.StatList.Get()) state.StatList = TComponent::Create<TStatList>(Application());
  state.StatList->ShowStatus(S);
}

void DebugTime(const QString& S) {
  TDebugState& state = State();
  const TDateTime now = Now();
  if (state.LastTime == 0) state.LastTime = now;
  DebugStatus(QStringLiteral("   Elapsed: ") + FormatDateTime(TimeFormat, now - state.LastTime));
  DebugStatus(FormatDateTime(TimeFormat, now) + QStringLiteral("   ") + S);
  state.LastTime = now;
}

void ResetTime() {
  State().LastTime = 0;
}

void EnableRyxDebug() {
  State().Enabled = true;
}

void DisableRyxDebug() {
  State().Enabled = false;
}

bool ToggleRyxDebug() {
  TDebugState& state = State();
  state.Enabled = !state.Enabled;
  return state.Enabled;
}

bool IsDebugEnabled() {
  return State().Enabled;
}

TStatList* RyxDebugStatList() {
  return State().StatList.Get();
}

// ---------------------------------------------------------------------------------------------
// TStatList

TStatList::TStatList(TComponent*) {
  CreateForm();
}

// The list box goes first, then the form that holds it; each is freed only while its reference
// still answers.
TStatList::~TStatList() {
  if (TListBox* list = FMyList.Get()) list->Free();
  if (TForm* form = FMyForm.Get()) form->Free();
}

void TStatList::CreateForm() {
  TForm* form = TComponent::Create<TForm>(nullptr);
  form->SetName(QStringLiteral("RyxDebugForm"));
  auto* list = TComponent::Create<TListBox>(form);
  list->SetName(QStringLiteral("RyxDebugList"));
  list->SetParent(form);
  list->SetAlign(alClient);
  list->OnDblClick = TNotifyEvent(this, &TStatList::SaveToLog);
  FMyForm = form;
  FMyList = list;
  form->Show();
}

void TStatList::ShowStatus(const QString& Text) {
  // If either component is gone, a remaining form is freed and both are made anew, so the list
  // always sits on the form that is shown.
  if (!FMyForm.Get() || !FMyList.Get()) {
    if (TForm* form = FMyForm.Get()) form->Free();
    CreateForm();
  }
  FMyForm->Show();
  FMyList->Items()->Add(Text);
  // Update repaints at once, so the line shows even while the caller keeps the thread busy.
  FMyForm->Update();
}

void TStatList::SaveToLog(TObject* Sender) {
  TComponentPtr<TSaveDialog> dialog(TComponent::Create<TSaveDialog>(nullptr));
  if (!dialog->Execute()) return;
  // Only a list-box sender is saved; the dialog is freed on return by its holder.
  if (auto* list = dynamic_cast<TListBox*>(Sender)) list->Items()->SaveToFile(dialog->FileName());
}

} // namespace ryx
