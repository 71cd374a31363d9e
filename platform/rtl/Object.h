// The root of the object model: TObject with its class descriptor (TClass), the stand-in for the
// framework's class references. A class declares itself with RYX_CLASS(Self, Parent); that gives
// it a name, a parent, a factory (for the class registry and form files) and ClassType().
#pragma once

#include <QString>
#include <QStringList>
#include <type_traits>

namespace platform {

class TObject;
class TComponent;
struct TClassInfo;

// A class reference: one TClassInfo per class for the life of the process.
using TClass = const TClassInfo*;

struct TClassInfo {
  const char* Name; // ASCII, as written in the source ("TJexReport")
  TClass Parent;    // null only for TObject
  // Makes an instance: components go through two-phase creation with the given owner; other
  // classes ignore it. Null for abstract classes and classes without a default way to construct.
  TObject* (*Factory)(TComponent* owner);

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
  static ::platform::TClass StaticClass() {                                                        \
    static const ::platform::TClassInfo info{#Self, Parent::StaticClass(),                         \
                                             &::platform::ClassFactory<Self>};                     \
    return &info;                                                                                  \
  }                                                                                                \
  ::platform::TClass ClassType() const override { return StaticClass(); }                         \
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
