// Helpers of the standard-control tests: a form freed at the end of a test, scripted UI answers
// installed for the test's length, the exceptions reported to the application, and mouse
// messages sent straight to a control.
#pragma once

#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Messages.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {

struct TFormTest : ::testing::Test {
  TComponentPtr<TForm> Form{TComponent::Create<TForm>(nullptr)};
  void TearDown() override { DeliverPostedMessages(); }

  template <class T> T* Make(TWinControl* Parent, TRect Bounds) {
    T* control = TComponent::Create<T>(Form.get());
    control->SetParent(Parent);
    control->SetBoundsRect(Bounds);
    return control;
  }
};

// Installs a TScriptedUiServices for its lifetime; the test queues answers on Ui.
class TScriptedUi {
public:
  TScriptedUi() {
    auto services = std::make_unique<TScriptedUiServices>();
    Ui = services.get();
    FPrevious = SetUiServices(std::move(services));
  }
  ~TScriptedUi() { SetUiServices(std::move(FPrevious)); }
  TScriptedUi(const TScriptedUi&) = delete;
  TScriptedUi& operator=(const TScriptedUi&) = delete;

  TScriptedUiServices* Ui = nullptr;

private:
  std::unique_ptr<IUiServices> FPrevious;
};

// Records what reaches the application's exception handler while it lives.
class TReportedExceptions {
public:
  TReportedExceptions() : FPrevious(Application()->OnException()) {
    Application()->SetOnException(
        [this](TObject*, const std::exception& e) { Messages << QString::fromUtf8(e.what()); });
  }
  ~TReportedExceptions() { Application()->SetOnException(FPrevious); }
  TReportedExceptions(const TReportedExceptions&) = delete;
  TReportedExceptions& operator=(const TReportedExceptions&) = delete;
  QStringList Messages;

private:
  TApplication::TExceptionEvent FPrevious;
};

// Sends a mouse button message to Control at (X, Y) of its client area.
inline void SendMouse(TControl* Control, unsigned Msg, int X, int Y, TShiftState Shift = {}) {
  Control->Perform(Msg, ShiftToMouseKeys(Shift), PointToLParam(X, Y));
}

inline void ClickAt(TControl* Control, int X, int Y, TShiftState Shift = {}) {
  SendMouse(Control, WM_LBUTTONDOWN, X, Y, Shift);
  SendMouse(Control, WM_LBUTTONUP, X, Y, Shift);
}

} // namespace platform
