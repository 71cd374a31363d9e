// Window-style messages between components: a message record, per-class handler tables and the
// process's posted-message queue. A component class declares its handlers with
//
//   static void Messages(platform::TMessageMap<TFoo>& m) { m.On(WM_REFRESH, &TFoo::WMRefresh); }
//   void WMRefresh(platform::TMessage& msg);
//
// TComponent::Dispatch finds the handler of the most derived class that has one; a handler
// reaches its parents' handling with DispatchFrom(inherited::StaticClass(), msg).
// PostMessage queues a message that is delivered later, never inside the sender's call: by the Qt
// event loop that runs next (any loop: the application's, a dialog's, a modal form's) when a Qt
// application exists, else by Application()->ProcessMessages(). The queue holds the component
// weakly, so a message to a component freed meanwhile is dropped.
#pragma once

#include "platform/rtl/Object.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct TMessage {
  unsigned Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

// The first message number free for an application's own messages.
constexpr unsigned WM_USER = 1024;

// One class's own handlers while its table is being built (see TMessageMap).
class TMessageContext {
public:
  using THandler = std::function<void(TObject* self, TMessage& msg)>;
  struct TEntry {
    unsigned Msg;
    THandler Handler;
  };

  void Add(unsigned msg, THandler handler);
  const std::vector<TEntry>& Entries() const { return FEntries; }

private:
  std::vector<TEntry> FEntries;
};

// The handler table a class fills in its static Messages function.
template <class T> class TMessageMap {
public:
  explicit TMessageMap(TMessageContext& context) : FContext(context) {}

  // Registers handler for msg; a later registration of the same msg in this class replaces it.
  template <class C> TMessageMap& On(unsigned msg, void (C::*handler)(TMessage&)) {
    static_assert(std::is_base_of_v<C, T>, "the handler must be a member of the class");
    FContext.Add(msg,
                 [handler](TObject* self, TMessage& m) { (static_cast<T*>(self)->*handler)(m); });
    return *this;
  }

private:
  TMessageContext& FContext;
};

template <class T> void TClassHookAccess<T>::Messages(TMessageContext& context) {
  TMessageMap<T> map(context);
  T::Messages(map);
}

// The handler that class cls itself registered for msg (parents are not searched); null if none.
const TMessageContext::THandler* FindOwnMessageHandler(TClass cls, unsigned msg);

// Queues msg for target; the next turn of Qt's event loop delivers it (with every message queued
// before it), or Application()->ProcessMessages() when there is no Qt application. A null target
// is ignored. Components belong to one thread: post from that thread (the queue itself is locked).
void PostMessage(TComponent* target, unsigned msg, std::intptr_t wParam = 0,
                 std::intptr_t lParam = 0);
// Dispatches msg to target at once and answers its Result (0 for a null target).
std::intptr_t SendMessage(TComponent* target, unsigned msg, std::intptr_t wParam = 0,
                          std::intptr_t lParam = 0);

// Delivers the queued messages in order, including those posted while delivering, until the
// queue is empty; messages whose target was freed are dropped. An exception escaping a handler
// goes to Application()->HandleException and delivery goes on. Answers how many were delivered.
int DeliverPostedMessages();
// Messages waiting in the queue (including ones for freed targets not yet dropped).
int PostedMessageCount();

} // namespace platform
