// Per-class message handler tables and the posted-message queue.
#include "platform/rtl/Messages.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Component.h"

#include <QCoreApplication>
#include <QPointer>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct TPosted {
  std::shared_ptr<const TComponentLink> Target;
  TMessage Message;
};

std::mutex& QueueMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<TPosted>& Queue() {
  static std::deque<TPosted> queue;
  return queue;
}

// The Qt application a delivery call is queued on; null when none is waiting. A queued call dies
// with its application, so a new application gets a call of its own.
QPointer<QCoreApplication>& DeliveryQueuedOn() {
  static QPointer<QCoreApplication> application;
  return application;
}

// Queues one call of DeliverPostedMessages on the Qt application, so that whatever event loop
// runs (QApplication::exec, a dialog's exec, a modal form's loop) delivers the messages after
// the sender's call has returned. One call delivers every message queued by then.
void QueueDelivery() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || DeliveryQueuedOn() == app) return;
  DeliveryQueuedOn() = app;
  QMetaObject::invokeMethod(
      app,
      [] {
        DeliveryQueuedOn() = nullptr;
        DeliverPostedMessages();
      },
      Qt::QueuedConnection);
}

} // namespace

void TMessageContext::Add(unsigned msg, THandler handler) {
  for (TEntry& entry : FEntries) {
    if (entry.Msg == msg) {
      entry.Handler = std::move(handler);
      return;
    }
  }
  FEntries.push_back(TEntry{msg, std::move(handler)});
}

const TMessageContext::THandler* FindOwnMessageHandler(TClass cls, unsigned msg) {
  static std::mutex mutex;
  static std::unordered_map<TClass, std::unique_ptr<TMessageContext>> tables;
  const TMessageContext* table;
  {
    std::lock_guard lock(mutex);
    auto found = tables.find(cls);
    if (found == tables.end()) {
      auto context = std::make_unique<TMessageContext>();
      if (cls->Hooks.Messages) cls->Hooks.Messages(*context);
      found = tables.emplace(cls, std::move(context)).first;
    }
    table = found->second.get();
  }
  for (const auto& entry : table->Entries())
    if (entry.Msg == msg) return &entry.Handler;
  return nullptr;
}

void PostMessage(TComponent* target, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!target) return;
  TPosted posted{target->WeakLink(), TMessage{msg, wParam, lParam, 0}};
  {
    std::lock_guard lock(QueueMutex());
    Queue().push_back(std::move(posted));
  }
  QueueDelivery();
}

std::intptr_t SendMessage(TComponent* target, unsigned msg, std::intptr_t wParam,
                          std::intptr_t lParam) {
  if (!target) return 0;
  return target->Perform(msg, wParam, lParam);
}

int DeliverPostedMessages() {
  int delivered = 0;
  for (;;) {
    TPosted posted;
    {
      std::lock_guard lock(QueueMutex());
      if (Queue().empty()) break;
      posted = std::move(Queue().front());
      Queue().pop_front();
    }
    TComponent* target = posted.Target->Target;
    if (!target || target->ComponentState().Contains(csDestroying)) continue;
    try {
      target->Dispatch(posted.Message);
    } catch (const std::exception& e) {
      Application()->HandleException(e);
    }
    ++delivered;
  }
  return delivered;
}

int PostedMessageCount() {
  std::lock_guard lock(QueueMutex());
  return static_cast<int>(Queue().size());
}

} // namespace platform
