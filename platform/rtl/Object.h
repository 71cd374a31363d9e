// The root of the object model: TObject with its class descriptor (TClass), the stand-in for the
// framework's class references. A class declares itself with RYX_CLASS(Self, Parent); that gives
// it a name, a parent, a factory (for the class registry and form files), ClassType(), and hooks
// to the class's own tables when it declares them: published properties
// (`static void Publish(platform::TPublisher<Self>&)`), named handler methods
// (`static void Methods(platform::TMethodTable<Self>&)`) and message handlers
// (`static void Messages(platform::TMessageMap<Self>&)`). The tables live in Properties.h and
// Messages.h; a class that declares none of them needs only this header.
#pragma once

#include <QString>
#include <QStringList>
#include <type_traits>
#include <typeinfo>

namespace platform {

class TObject;
class TComponent;
struct TClassInfo;

// A class reference: one TClassInfo per class for the life of the process.
using TClass = const TClassInfo*;

class TPublishContext;
class TMethodContext;
class TMessageContext;
template <class T> class TPublisher;
template <class T> class TMethodTable;
template <class T> class TMessageMap;

// Entry points to the tables a class declares itself (null when it declares none of that kind;
// the tables of its parents are found through TClassInfo::Parent).
struct TClassHooks {
  void (*Publish)(TPublishContext&) = nullptr;
  void (*Methods)(TMethodContext&) = nullptr;
  void (*Messages)(TMessageContext&) = nullptr;
  // The class declares a Notification of its own (components use it to pass the notifications
  // of their owner only to those that may act on them).
  bool OwnNotification = false;
  // The C++ type the descriptor was declared in (an instance of a class derived without a
  // descriptor of its own answers its parent's).
  const std::type_info* Type = nullptr;
};

// The class of a pointer to member.
template <class M> struct TMemberClass { using Type = void; };
template <class C, class M> struct TMemberClass<M C::*> { using Type = C; };

// Finds the tables T declares itself. RYX_CLASS makes it a friend of T, so the static table
// functions may be private. The thunks are defined in Properties.h and Messages.h.
template <class T> struct TClassHookAccess {
  static void Publish(TPublishContext& context);
  static void Methods(TMethodContext& context);
  static void Messages(TMessageContext& context);

  // A parent's table function has the parent's publisher type, so only T's own one matches.
  static constexpr bool OwnsPublish = requires {
    static_cast<void (*)(TPublisher<T>&)>(&T::Publish);
  };
  static constexpr bool OwnsMethods = requires {
    static_cast<void (*)(TMethodTable<T>&)>(&T::Methods);
  };
  static constexpr bool OwnsMessages = requires {
    static_cast<void (*)(TMessageMap<T>&)>(&T::Messages);
  };

  // A table function of T taking another class's table type would be silently ignored (it
  // looks inherited); these catch it.
  static constexpr bool ForeignPublish = [] {
    if constexpr (OwnsPublish || !requires { &T::Publish; })
      return false;
    else if constexpr (requires { &T::inherited::Publish; })
      return &T::Publish != &T::inherited::Publish;
    else
      return true;
  }();
  static constexpr bool ForeignMethods = [] {
    if constexpr (OwnsMethods || !requires { &T::Methods; })
      return false;
    else if constexpr (requires { &T::inherited::Methods; })
      return &T::Methods != &T::inherited::Methods;
    else
      return true;
  }();
  static constexpr bool ForeignMessages = [] {
    if constexpr (OwnsMessages || !requires { &T::Messages; })
      return false;
    else if constexpr (requires { &T::inherited::Messages; })
      return &T::Messages != &T::inherited::Messages;
    else
      return true;
  }();

  // A Notification found in T is T's own when its member pointer is of T (an inherited one is of
  // the class that declares it).
  static constexpr bool OwnsNotification = [] {
    if constexpr (requires { &T::Notification; })
      return std::is_same_v<typename TMemberClass<decltype(&T::Notification)>::Type, T>;
    else
      return false;
  }();

  static constexpr TClassHooks Hooks() {
    static_assert(!ForeignPublish, "Publish must take platform::TPublisher<its own class>&");
    static_assert(!ForeignMethods, "Methods must take platform::TMethodTable<its own class>&");
    static_assert(!ForeignMessages, "Messages must take platform::TMessageMap<its own class>&");
    TClassHooks hooks;
    if constexpr (OwnsPublish) hooks.Publish = &Publish;
    if constexpr (OwnsMethods) hooks.Methods = &Methods;
    if constexpr (OwnsMessages) hooks.Messages = &Messages;
    hooks.OwnNotification = OwnsNotification;
    hooks.Type = &typeid(T);
    return hooks;
  }
};

struct TClassInfo {
  const char* Name; // ASCII, as written in the source ("TJexReport")
  TClass Parent;    // null only for TObject
  // Makes an instance: components go through two-phase creation with the given owner; other
  // classes ignore it. Null for abstract classes and classes without a default way to construct.
  TObject* (*Factory)(TComponent* owner);
  TClassHooks Hooks = {};

  QString ClassName() const { return QString::fromLatin1(Name); }
  // True when this class is `other` or derives from it.
  bool InheritsFrom(TClass other) const;
  // This class's name, then its parent's, up to "TObject".
  QStringList ClassChain() const;
};

template <class T> TObject* ClassFactory(TComponent* owner);

// Declares the class descriptor of Self. Put it first in the class body.
#define RYX_CLASS(Self, Parent)                                                                    \
public:                                                                                            \
  using inherited = Parent;                                                                        \
  template <class> friend struct ::platform::TClassHookAccess;                                     \
  static ::platform::TClass StaticClass() {                                                        \
    static const ::platform::TClassInfo info{#Self, Parent::StaticClass(),                         \
                                             &::platform::ClassFactory<Self>,                      \
                                             ::platform::TClassHookAccess<Self>::Hooks()};         \
    return &info;                                                                                  \
  }                                                                                                \
  ::platform::TClass ClassType() const override {                                                  \
    return StaticClass();                                                                          \
  }                                                                                                \
                                                                                                   \
private:

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }

  QString ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass cls) const { return ClassType()->InheritsFrom(cls); }
  template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
};

// The framework's "as" cast: null stays null, a wrong class raises EInvalidCast.
template <class T> T* As(TObject* obj);

[[noreturn]] void RaiseInvalidCast();

template <class T> T* As(TObject* obj) {
  if (!obj) return nullptr;
  if (auto* t = dynamic_cast<T*>(obj)) return t;
  RaiseInvalidCast();
}

template <class T> TObject* ClassFactory([[maybe_unused]] TComponent* owner) {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (requires { T::template Create<T>(owner); }) {
    return T::template Create<T>(owner);
  } else if constexpr (std::is_default_constructible_v<T>) {
    return new T();
  } else {
    return nullptr;
  }
}

} // namespace platform
