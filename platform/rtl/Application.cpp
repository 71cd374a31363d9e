// The application object: message pump and last-resort exception handling.
#include "platform/rtl/Application.h"

#include "platform/rtl/MessageLines.h"

#include <QCoreApplication>

namespace platform {

void TApplication::ProcessMessages() {
  DeliverPostedMessages();
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void TApplication::HandleException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (FOnException)
    FOnException(this, e);
  else
    ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  WriteMessageLine(QString::fromUtf8(e.what()));
}

TApplication* Application() {
  // Kept for the life of the process: components owned by it may outlive static destructors.
  static TApplication* const application = TComponent::Create<TApplication>(nullptr);
  return application;
}

} // namespace platform
