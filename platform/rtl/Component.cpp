// The component lifecycle: ownership, names, notifications, weak links and message dispatch.
#include "platform/rtl/Component.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace platform {

namespace {

TComponentStreaming& Streaming() {
  static TComponentStreaming streaming;
  return streaming;
}

[[noreturn]] void DuplicateName(const QString& name) {
  throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
}

// Runs a teardown step. A freed component cannot stop being freed: an exception from the step is
// reported and the teardown goes on.
template <class F> void RunReporting(F&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    Application()->HandleException(e);
  } catch (...) {
    Application()->HandleException(Exception(QStringLiteral("Unknown exception")));
  }
}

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
  Dispose();
}

void TComponent::Dispose() noexcept {
  TearDown();
  delete this;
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
  BeginDestroying();
  while (!FComponents.empty())
    FComponents.back()->Dispose();
  while (!FFreeNotifies.empty()) {
    TComponent* subscriber = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    subscriber->RemoveFromFreeList(this);
    NotifySafely(subscriber, this, opRemove);
  }
  if (FOwner) {
    NotifySafely(FOwner, this, opRemove);
    auto& siblings = FOwner->FComponents;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    FOwner = nullptr;
  }
  if (FLink) FLink->Target = nullptr;
}

void TComponent::RemoveFromFreeList(TComponent* c) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), c);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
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
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  assert(c && c != this);
  if (c->FOwner == this) return;
  ValidateRename(c, QString(), c->FName);
  if (c->FOwner) c->FOwner->RemoveComponent(c);
  FComponents.push_back(c);
  c->FOwner = this;
  if (FComponentState.Contains(csDesigning)) c->SetDesigning(true);
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  assert(c && c->FOwner == this);
  Notification(c, opRemove);
  FComponents.erase(std::find(FComponents.begin(), FComponents.end(), c));
  c->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty())
    FComponents.back()->Dispose();
}

void TComponent::FreeNotification(TComponent* c) {
  assert(c);
  if (c == this || (FOwner && c->FOwner == FOwner)) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), c) != FFreeNotifies.end()) return;
  FFreeNotifies.push_back(c);
  c->FreeNotification(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  RemoveFromFreeList(c);
  c->RemoveFromFreeList(this);
}

void TComponent::Notification(TComponent* c, TOperation operation) {
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    if (i >= ComponentCount()) continue; // a notification may have freed components
    FComponents[static_cast<std::size_t>(i)]->Notification(c, operation);
  }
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
  assert(flag != csDestroying);
  FComponentState.Include(flag);
}

void TComponent::ExcludeState(TComponentStateFlag flag) {
  assert(flag != csDestroying);
  FComponentState.Exclude(flag);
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
