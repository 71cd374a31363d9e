// Components: objects with an owner that frees them, a name unique among the owner's components,
// notifications when components come and go, and weak references that clear themselves.
//
// Lifecycle (two-phase, so virtual hooks always see the full dynamic type):
//   auto* b = TComponent::Create<TButton>(form);  // constructs, then inserts into form and
//                                                 // sends opInsert notifications
//   b->Free();  // asks BeforeDestruction (may throw to refuse: nothing changes), calls
//               // Destroying (sets csDestroying on b and its components and calls theirs),
//               // frees b's own components last to first, sends opRemove to free-notification
//               // subscribers and to the owner, leaves the owner, clears every TComponentRef
//               // to b, then deletes b.
// Destroying is called exactly once on every component that is freed, whichever way: Free(),
// its owner's teardown, DestroyComponents or a TComponentPtr; always before the notifications
// and destructors of that component and of the components it owns, so overrides see the full
// dynamic type.
// Components live on the heap; an owner frees its components, a root is freed with Free() or
// held by a TComponentPtr. `delete c` (and a std::unique_ptr) frees c as a TComponentPtr does:
// the whole teardown runs before any destructor, so Destroying and the notifications see the
// full dynamic type and c leaves every list that holds it; only BeforeDestruction is not asked.
// An owner passes the notifications it gets on only to those of its components that may act on
// them: components whose class (or a parent class short of TComponent) declares Notification,
// and components that own components of their own; for the others the call would do nothing.
// While an owner is being freed, it still hears of each component leaving, but passes that on to
// none of the others: a component that asked for FreeNotification of a sibling hears of it
// directly, as from a component of another owner (so a form of many components, many of them
// linked to one data source, frees in linear time). In the same way an owner that is reading a
// form (csReading) does not pass the insertion of the components it reads on to the others.
// An exception from a teardown step goes to Application()->HandleException; when that handler
// throws in turn, the teardown still completes and the outermost Free rethrows the first such
// exception (a teardown without a Free, as by TComponentPtr, writes it to stderr).
#pragma once

#include "platform/rtl/Messages.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/PointerSet.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class TReader;
class TWriter;

RYX_ENUM(TOperation, opInsert, opRemove)
RYX_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning,
         csAncestor, csUpdating, csFixups, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateFlag>;

// The liveness cell a component shares with its weak references: Target turns null when the
// component is freed; the cell itself lives on while references hold it.
struct TComponentLink {
  TComponent* Target;
};

// A reference to a component that turns null when that component is freed. Copies refer to the
// same component; the holder may be anything (it need not be a component). The holder's
// Notification is not called for it: call FreeNotification as well when you need that.
template <class T> class TComponentRef {
public:
  TComponentRef() = default;
  TComponentRef(std::nullptr_t) {}
  TComponentRef(T* component) { Reset(component); }
  TComponentRef& operator=(T* component) {
    Reset(component);
    return *this;
  }
  TComponentRef& operator=(std::nullptr_t) {
    Reset(nullptr);
    return *this;
  }

  T* Get() const { return FLink && FLink->Target ? FPtr : nullptr; }
  operator T*() const { return Get(); }
  T* operator->() const {
    assert(Get());
    return Get();
  }
  void Reset(T* component = nullptr);

private:
  T* FPtr = nullptr;
  std::shared_ptr<const TComponentLink> FLink;
};

// Where the form-file reader and writer plug in (they live in a library above this one).
struct TComponentStreaming {
  void (*ReadState)(TComponent& component, TReader& reader) = nullptr;
  void (*WriteState)(TComponent& component, TWriter& writer) = nullptr;
};
void SetComponentStreaming(const TComponentStreaming& streaming);

class TComponent : public TPersistent {
  RYX_CLASS(TComponent, TPersistent)
public:
  TComponent() = default;
  ~TComponent() override;
  // `delete c` on any component: tears c down while it is whole, then destroys it (see above).
  void operator delete(TComponent* c, std::destroying_delete_t) noexcept;

  // Constructs T from args (with owner first when T has such a constructor, so the constructor
  // can look at the owner, e.g. its csDesigning state), then inserts it into owner and sends
  // the opInsert notifications. When insertion fails the new component is torn down again.
  template <class T = TComponent, class... A> static T* Create(TComponent* owner, A&&... args);

  // Frees this component (see the header comment). A refusal by BeforeDestruction propagates
  // and leaves the component, its owner, name, components and references as they were.
  void Free();
  // Frees c and sets c to null; when Free is refused, c keeps its value.
  template <class T> static void FreeAndNil(T*& c);

  TComponent* Owner() const { return FOwner; }
  const QString& Name() const { return FName; }
  // Renames: a non-empty name must be an identifier (EComponentError "'%s' is not a valid
  // component name") and unique among the owner's components, ignoring case (EComponentError
  // "A component named %s already exists"); the same name in other case is allowed.
  virtual void SetName(const QString& name);
  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }
  // Where the designer shows a non-visual component's icon on its form (see MakeDesignInfo).
  // Form files keep it as "Left" and "Top" values of components that publish no Left of their
  // own (TWriter, TReader).
  std::int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(std::int32_t value) { FDesignInfo = value; }
  TComponentState ComponentState() const { return FComponentState; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at index; a bad index raises EListError "List index out of bounds (%d)".
  TComponent* Components(int index) const;
  // Position in the owner's list (-1 without owner); setting it moves the component there.
  int ComponentIndex() const;
  void SetComponentIndex(int index);
  // The owned component called name, ignoring case; null for "" or none.
  TComponent* FindComponent(const QString& name) const;

  // Makes this component the owner of c (leaving c's previous owner) and sends opInsert. A name
  // clash raises EComponentError "A component named %s already exists", an owner cycle (c is
  // this component or one of its owners) EComponentError "A component cannot be inserted into
  // itself or into one it owns", before anything changes; nil raises "Cannot insert a nil
  // component".
  void InsertComponent(TComponent* c);
  // Sends opRemove and takes c out of this component's list; c is then unowned (the caller
  // becomes responsible for freeing it). A component not owned here raises EComponentError
  // "Cannot remove a component that is not owned here".
  void RemoveComponent(TComponent* c);
  // Frees the owned components, last to first.
  void DestroyComponents();

  // Asks for Notification(c, opRemove) when c is freed, and tells c the same of this component.
  // Between components of the same owner the owner forwards the notifications; asking makes it
  // forward them also while the owner itself is being freed.
  void FreeNotification(TComponent* c);
  void RemoveFreeNotification(TComponent* c);

  // State changes. SetDesigning also sets the owned components unless setChildren is false.
  void SetDesigning(bool value, bool setChildren = true);
  void SetAncestor(bool value);
  void SetInline(bool value);
  void SetDesignInstance(bool value);
  // csLoading, csReading, csWriting, csFixups and csUpdating for the form-file reader and writer;
  // csDestroying is the lifecycle's own.
  void IncludeState(TComponentStateFlag flag);
  void ExcludeState(TComponentStateFlag flag);
  virtual void Updating() { IncludeState(csUpdating); }
  virtual void Updated() { ExcludeState(csUpdating); }

  // Form-file hooks.
  virtual void ReadState(TReader& reader);
  virtual void WriteState(TWriter& writer);
  // Calls proc for each component written as a child of this one when root is being written:
  // by default, when this is root, the owned components that have no parent component.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  // Owner and parent of the children read inside this component's block (null and this).
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  virtual void SetChildOrder(TComponent* child, int order);
  // Called once the component and its components are read and references are fixed up; the
  // default clears csLoading.
  virtual void Loaded();

  TPersistent* GetOwner() const override;
  // The component's name.
  QString GetNamePath() const override;

  // Messages (see Messages.h): the handler of the most derived class that registered one for
  // msg.Msg, else DefaultHandler (which leaves Result alone).
  virtual void Dispatch(TMessage& msg);
  virtual void DefaultHandler(TMessage& msg);
  // Dispatch starting at class from (a handler passes inherited::StaticClass() to reach its
  // parents' handling).
  void DispatchFrom(TClass from, TMessage& msg);
  // Sends a message to this component and answers its Result.
  std::intptr_t Perform(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

  // The liveness cell shared with weak references and posted messages.
  std::shared_ptr<const TComponentLink> WeakLink() const;

  static void Publish(TPublisher<TComponent>& p);

protected:
  // Asked by Free before anything is destroyed; throw (often EAbort) to refuse. Not asked when
  // the component is freed because its owner is (csDestroying is then already set).
  virtual void BeforeDestruction() {}
  // The component is about to be freed and is still its full dynamic type: the place for work
  // that needs the object whole (events, leaving a parent). The default sets csDestroying and
  // calls Destroying on the owned components; overrides call it (inherited::Destroying). Called
  // once per component; an exception from it is reported to the application and the teardown
  // goes on.
  virtual void Destroying();
  // c was inserted into or is being removed from this component's owner tree, or c is freed and
  // this component asked for FreeNotification. The default forwards to the owned components;
  // overrides call it (inherited::Notification).
  virtual void Notification(TComponent* c, TOperation operation);
  // Checks that c (owned by this) may be renamed from curName to newName; raises on a clash.
  virtual void ValidateRename(TComponent* c, const QString& curName, const QString& newName);
  // Sets the name without checks.
  void ChangeName(const QString& name);

private:
  friend struct TComponentDeleter;
  template <class T> friend class TComponentRef;

  void TearDown() noexcept;
  void Dispose() noexcept;
  void BeginDestroying() noexcept;
  void NotifySafely(TComponent* target, TComponent* c, TOperation operation) noexcept;
  // Whether Notification may do more than nothing: the class declares one, or this component
  // owns components to pass it on to.
  bool HearsNotifications() const;
  // Keeps this component's place among its owner's listeners up to date.
  void UpdateListening();
  void RemoveFromFreeList(TComponent* c);
  // Takes c out of the owned list (and the name index).
  void Unlist(TComponent* c);
  void IndexName(TComponent* c);
  void UnindexName(TComponent* c);
  static void CheckStateFlag(TComponentStateFlag flag);

  // Owned components by upper-cased name, made by FindComponent once there are many.
  struct TNameIndex {
    std::unordered_map<QString, TComponent*> Names;
    bool Duplicates = false;
  };

  TComponent* FOwner = nullptr;
  QString FName;
  int FTag = 0;
  std::int32_t FDesignInfo = 0;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;
  // Components to notify when this one is freed (kept both ways).
  TPointerSet<TComponent> FFreeNotifies;
  // The owned components that hear notifications (HearsNotifications), in the order of
  // FComponents while FListenersInOrder holds.
  TPointerSet<TComponent> FListeners;
  bool FListenersInOrder = true;
  mutable std::unique_ptr<TNameIndex> FNameIndex;
  mutable std::shared_ptr<TComponentLink> FLink;
  bool FTornDown = false;
  bool FDestroyingCalled = false;
};

// A DesignInfo value: the left position in the low 16 bits, the top in the high 16 bits (pixels,
// each a signed 16-bit number).
constexpr std::int32_t MakeDesignInfo(int left, int top) {
  return static_cast<std::int32_t>(((static_cast<std::uint32_t>(top) & 0xFFFFu) << 16) |
                                   (static_cast<std::uint32_t>(left) & 0xFFFFu));
}
constexpr int DesignInfoLeft(std::int32_t info) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(info) & 0xFFFFu);
}
constexpr int DesignInfoTop(std::int32_t info) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(info) >> 16);
}

// Frees a root component without asking (for std::unique_ptr).
struct TComponentDeleter {
  void operator()(TComponent* c) const noexcept {
    if (c) c->Dispose();
  }
};
// An owning pointer to a root component.
template <class T> using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

template <class T, class... A> T* TComponent::Create(TComponent* owner, A&&... args) {
  static_assert(std::is_base_of_v<TComponent, T>, "Create makes components");
  T* c;
  if constexpr (std::is_constructible_v<T, TComponent*, A...>) {
    c = new T(owner, std::forward<A>(args)...);
  } else {
    c = new T(std::forward<A>(args)...);
  }
  if (owner) {
    try {
      owner->InsertComponent(c);
    } catch (...) {
      static_cast<TComponent*>(c)->Dispose();
      throw;
    }
  }
  return c;
}

template <class T> void TComponent::FreeAndNil(T*& c) {
  if (!c) return;
  T* freed = c;
  c = nullptr;
  try {
    freed->Free();
  } catch (...) {
    c = freed;
    throw;
  }
}

template <class T> void TComponentRef<T>::Reset(T* component) {
  FPtr = component;
  FLink = component ? static_cast<const TComponent*>(component)->WeakLink() : nullptr;
}

} // namespace platform
