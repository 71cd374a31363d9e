// The component lifecycle: ownership, names, notifications, weak links and message dispatch.
#include "platform/rtl/Component.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/MessageLines.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

namespace {

TComponentStreaming& Streaming() {
  static TComponentStreaming streaming;
  return streaming;
}

[[noreturn]] void DuplicateName(const QString& name) {
  throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
}

// Teardowns running on this thread, and the first exception that an exception handler threw
// during them. It travels on from the outermost Free once the teardown is complete.
struct TTeardownErrors {
  int Depth = 0;
  int FreeCalls = 0;
  std::exception_ptr Pending;
};
thread_local TTeardownErrors Teardowns;

void HandOver(const std::exception& e) noexcept {
  try {
    Application()->HandleException(e);
  } catch (...) {
    // The handler itself failed (a scripted UI refusing a question, say): keep the first such
    // failure for the caller of Free instead of ending the process.
    if (!Teardowns.Pending) Teardowns.Pending = std::current_exception();
  }
}

// Runs a teardown step. A freed component cannot stop being freed: an exception from the step is
// reported and the teardown goes on.
template <class F> void RunReporting(F&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    HandOver(e);
  } catch (...) {
    HandOver(Exception(QStringLiteral("Unknown exception")));
  }
}

// Ends a teardown: the outermost one without a Free waiting for it reports a pending failure of
// an exception handler on stderr (there is nobody to throw it to).
void LeaveTeardown() noexcept {
  if (--Teardowns.Depth > 0 || Teardowns.FreeCalls > 0 || !Teardowns.Pending) return;
  std::exception_ptr pending = std::exchange(Teardowns.Pending, nullptr);
  try {
    std::rethrow_exception(pending);
  } catch (const std::exception& e) {
    WriteMessageLine(QStringLiteral("Exception in an exception handler while freeing: %1")
                         .arg(QString::fromUtf8(e.what())));
  } catch (...) {
    std::fprintf(stderr, "Unknown exception in an exception handler while freeing\n");
  }
}

// The key under which an owner indexes a component's name (names compare ignoring ASCII case).
QString NameKey(const QString& name) {
  return UpperCase(name);
}

// Owners with more components than this index their names.
constexpr std::size_t NameIndexThreshold = 16;

} // namespace

void SetComponentStreaming(const TComponentStreaming& streaming) {
  Streaming() = streaming;
}

TComponent::~TComponent() {
  TearDown();
}

void TComponent::Free() {
  assert(!FTornDown && "component freed twice");
  BeforeDestruction();
  ++Teardowns.FreeCalls;
  Dispose();
  --Teardowns.FreeCalls;
  if (Teardowns.Depth == 0 && Teardowns.FreeCalls == 0 && Teardowns.Pending)
    std::rethrow_exception(std::exchange(Teardowns.Pending, nullptr));
}

void TComponent::Dispose() noexcept {
  delete this;
}

void TComponent::operator delete(TComponent* c, std::destroying_delete_t) noexcept {
  // The storage begins at the most derived object, which is c only when TComponent comes first.
  void* storage = dynamic_cast<void*>(c);
  c->TearDown();
  c->~TComponent();
  ::operator delete(storage);
}

void TComponent::Destroying() {
  FComponentState.Include(csDestroying);
  // By index: a component's Destroying may free others (one skipped here gets its call when it
  // is freed).
  for (std::size_t i = 0; i < FComponents.size(); ++i)
    FComponents[i]->BeginDestroying();
}

void TComponent::BeginDestroying() noexcept {
  if (FDestroyingCalled) return;
  FDestroyingCalled = true;
  RunReporting([this] { Destroying(); });
  // An override that failed or skipped the inherited call still leaves the whole tree marked.
  FComponentState.Include(csDestroying);
  for (std::size_t i = 0; i < FComponents.size(); ++i)
    FComponents[i]->BeginDestroying();
}

void TComponent::NotifySafely(TComponent* target, TComponent* c, TOperation operation) noexcept {
  RunReporting([&] { target->Notification(c, operation); });
}

void TComponent::TearDown() noexcept {
  if (FTornDown) return;
  FTornDown = true;
  ++Teardowns.Depth;
  BeginDestroying();
  FNameIndex.reset();
  while (!FComponents.empty())
    FComponents.back()->Dispose();
  while (TComponent* subscriber = FFreeNotifies.TakeLast()) {
    subscriber->RemoveFromFreeList(this);
    // A sibling hears it from the owner, unless the owner is being freed (and passes nothing on).
    if (FOwner && subscriber->FOwner == FOwner && !FOwner->FTornDown) continue;
    NotifySafely(subscriber, this, opRemove);
  }
  if (FOwner) {
    NotifySafely(FOwner, this, opRemove);
    FOwner->Unlist(this);
    FOwner = nullptr;
  }
  if (FLink) FLink->Target = nullptr;
  LeaveTeardown();
}

void TComponent::Unlist(TComponent* c) {
  // From the end: owners free their components last to first.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), c);
  if (it == FComponents.rend()) return;
  FComponents.erase(std::next(it).base());
  FListeners.Remove(c);
  UnindexName(c);
  if (FComponents.empty()) UpdateListening();
}

bool TComponent::HearsNotifications() const {
  if (!FComponents.empty()) return true;
  TClass cls = ClassType();
  // A class derived without a descriptor of its own may declare Notification unseen.
  if (!cls->Hooks.Type || *cls->Hooks.Type != typeid(*this)) return true;
  for (; cls && cls != TComponent::StaticClass(); cls = cls->Parent)
    if (cls->Hooks.OwnNotification) return true;
  return false;
}

void TComponent::UpdateListening() {
  if (!FOwner || FTornDown) return;
  if (!HearsNotifications()) {
    FOwner->FListeners.Remove(this);
  } else if (FOwner->FListeners.Add(this) && FOwner->FComponents.back() != this) {
    FOwner->FListenersInOrder = false;
  }
}

void TComponent::IndexName(TComponent* c) {
  if (!FNameIndex || c->FName.isEmpty()) return;
  // The first of equal names is the one found (ChangeName does not check for clashes).
  if (!FNameIndex->Names.try_emplace(NameKey(c->FName), c).second) FNameIndex->Duplicates = true;
}

void TComponent::UnindexName(TComponent* c) {
  if (!FNameIndex || c->FName.isEmpty()) return;
  auto it = FNameIndex->Names.find(NameKey(c->FName));
  if (it == FNameIndex->Names.end() || it->second != c) return;
  // Another component of the same name may hide behind c: the index is built anew when needed.
  if (FNameIndex->Duplicates)
    FNameIndex.reset();
  else
    FNameIndex->Names.erase(it);
}

void TComponent::ChangeName(const QString& name) {
  if (FOwner) FOwner->UnindexName(this);
  FName = name;
  if (FOwner) FOwner->IndexName(this);
}

void TComponent::RemoveFromFreeList(TComponent* c) {
  FFreeNotifies.Remove(c);
}

std::shared_ptr<const TComponentLink> TComponent::WeakLink() const {
  if (!FLink) {
    FLink = std::make_shared<TComponentLink>(
        TComponentLink{FTornDown ? nullptr : const_cast<TComponent*>(this)});
  }
  return FLink;
}

void TComponent::SetName(const QString& name) {
  if (FName == name) return;
  if (!name.isEmpty() && !IsValidIdent(name))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
  if (FOwner)
    FOwner->ValidateRename(this, FName, name);
  else
    ValidateRename(nullptr, FName, name);
  ChangeName(name);
}

void TComponent::ValidateRename(TComponent* c, const QString& curName, const QString& newName) {
  if (!c || newName.isEmpty() || SameText(curName, newName)) return;
  TComponent* found = FindComponent(newName);
  if (found && found != c) DuplicateName(newName);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  const int current = ComponentIndex();
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (index == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
  FOwner->FListenersInOrder = false;
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  if (!FNameIndex && FComponents.size() > NameIndexThreshold) {
    // Reading a form looks up every name it gives: large owners answer from an index.
    FNameIndex = std::make_unique<TNameIndex>();
    for (TComponent* c : FComponents)
      const_cast<TComponent*>(this)->IndexName(c);
  }
  if (FNameIndex) {
    auto it = FNameIndex->Names.find(NameKey(name));
    return it == FNameIndex->Names.end() ? nullptr : it->second;
  }
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c) throw EComponentError(QStringLiteral("Cannot insert a nil component"));
  if (c->FOwner == this) return;
  // An owner cycle would never end a notification or a teardown.
  for (const TComponent* o = this; o; o = o->FOwner)
    if (o == c)
      throw EComponentError(
          QStringLiteral("A component cannot be inserted into itself or into one it owns"));
  ValidateRename(c, QString(), c->FName);
  if (c->FOwner) c->FOwner->RemoveComponent(c);
  FComponents.push_back(c);
  c->FOwner = this;
  IndexName(c);
  c->UpdateListening();
  // Owning a component makes this one a listener of its own owner.
  if (FComponents.size() == 1) UpdateListening();
  if (FComponentState.Contains(csDesigning)) c->SetDesigning(true);
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  if (!c || c->FOwner != this)
    throw EComponentError(QStringLiteral("Cannot remove a component that is not owned here"));
  Notification(c, opRemove);
  Unlist(c);
  c->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty())
    FComponents.back()->Dispose();
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c) throw EComponentError(QStringLiteral("Cannot ask for notifications of a nil component"));
  if (c == this) return;
  // Kept for siblings too: while their owner lives it passes the removal on (TearDown skips
  // them then), while it is being freed it does not.
  if (FFreeNotifies.Add(c)) c->FFreeNotifies.Add(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  RemoveFromFreeList(c);
  c->RemoveFromFreeList(this);
}

void TComponent::Notification(TComponent* c, TOperation operation) {
  // An owner being freed passes on the removal of none of its components: those that asked for
  // it heard of it directly. Passing every removal to all of them would make freeing a form
  // quadratic in its components.
  if (FTornDown && operation == opRemove && c && c->FOwner == this) return;
  // Likewise an owner reading a form does not pass the insertion of each component it reads to
  // all the others: they all see each other complete when Loaded is called.
  if (operation == opInsert && FComponentState.Contains(csReading) && c && c->FOwner == this)
    return;
  if (!FListenersInOrder && !FListeners.Walking()) {
    FListeners.TakeAll();
    for (TComponent* owned : FComponents)
      if (owned->HearsNotifications()) FListeners.Add(owned);
    FListenersInOrder = true;
  }
  // Last to first, as the owner frees them; those freed on the way are skipped.
  FListeners.ForEachReverse([&](TComponent* listener) { listener->Notification(c, operation); });
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (setChildren)
    for (TComponent* c : FComponents)
      c->SetDesigning(value, true);
}

void TComponent::SetAncestor(bool value) {
  if (value)
    FComponentState.Include(csAncestor);
  else
    FComponentState.Exclude(csAncestor);
  for (TComponent* c : FComponents)
    c->SetAncestor(value);
}

void TComponent::SetInline(bool value) {
  if (value)
    FComponentState.Include(csInline);
  else
    FComponentState.Exclude(csInline);
}

void TComponent::SetDesignInstance(bool value) {
  if (value)
    FComponentState.Include(csDesignInstance);
  else
    FComponentState.Exclude(csDesignInstance);
}

void TComponent::IncludeState(TComponentStateFlag flag) {
  CheckStateFlag(flag);
  FComponentState.Include(flag);
}

void TComponent::ExcludeState(TComponentStateFlag flag) {
  CheckStateFlag(flag);
  FComponentState.Exclude(flag);
}

void TComponent::CheckStateFlag(TComponentStateFlag flag) {
  if (flag == csDestroying)
    throw EComponentError(QStringLiteral("csDestroying is set by freeing the component"));
}

void TComponent::ReadState(TReader& reader) {
  if (!Streaming().ReadState)
    throw EFilerError(QStringLiteral("Component streaming is not available"));
  Streaming().ReadState(*this, reader);
}

void TComponent::WriteState(TWriter& writer) {
  if (!Streaming().WriteState)
    throw EFilerError(QStringLiteral("Component streaming is not available"));
  Streaming().WriteState(*this, writer);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  if (root != this) return;
  for (TComponent* c : std::vector<TComponent*>(FComponents))
    if (!c->HasParent()) proc(c);
}

TComponent* TComponent::GetChildOwner() {
  return nullptr;
}
TComponent* TComponent::GetChildParent() {
  return this;
}
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}
void TComponent::Loaded() {
  FComponentState.Exclude(csLoading);
}

TPersistent* TComponent::GetOwner() const {
  return FOwner;
}
QString TComponent::GetNamePath() const {
  return FName;
}

void TComponent::Dispatch(TMessage& msg) {
  DispatchFrom(ClassType(), msg);
}

void TComponent::DefaultHandler(TMessage&) {}

void TComponent::DispatchFrom(TClass from, TMessage& msg) {
  for (TClass cls = from; cls; cls = cls->Parent) {
    if (const TMessageContext::THandler* handler = FindOwnMessageHandler(cls, msg.Msg)) {
      (*handler)(this, msg);
      return;
    }
  }
  DefaultHandler(msg);
}

std::intptr_t TComponent::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  TMessage message{msg, wParam, lParam, 0};
  Dispatch(message);
  return message.Result;
}

void TComponent::Publish(TPublisher<TComponent>& p) {
  p.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  p.Property("Tag", &TComponent::FTag).Default(0);
}

} // namespace platform
