// The process's application object: it pumps posted messages (and Qt's events when a Qt
// application exists) and is where exceptions escaping event handlers end up.
#pragma once

#include "platform/rtl/Component.h"

#include <exception>

namespace platform {

class TApplication : public TComponent {
  RYX_CLASS(TApplication, TComponent)
public:
  using TExceptionEvent = TEvent<TObject*, const std::exception&>;

  // Delivers the posted messages (see DeliverPostedMessages), then runs Qt's event loop once
  // when a QCoreApplication exists. Works without one.
  void ProcessMessages();
  // EAbort is silent; otherwise OnException is called when set, else ShowException.
  virtual void HandleException(const std::exception& e);
  // Writes the exception's message to stderr.
  virtual void ShowException(const std::exception& e);

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  bool Terminated() const { return FTerminated; }
  void Terminate() { FTerminated = true; }
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent handler) { FOnException = std::move(handler); }

private:
  QString FTitle;
  bool FTerminated = false;
  TExceptionEvent FOnException;
};

// The process's application object, created on first use and kept for the life of the process.
TApplication* Application();

} // namespace platform
