// Published properties, events and method tables: the registry that form files, the designer and
// generic code use to read and write an object's settings by name.
//
// A class publishes its properties in declaration order in a static Publish function; the list
// of a class is its parents' list followed by its own (a property published again under a
// parent's name replaces the parent's entry in place, e.g. to change its default):
//
//   static void Publish(platform::TPublisher<TFoo>& p) {
//     p.Property("Left", &TFoo::GetLeft, &TFoo::SetLeft).Default(0);  // getter and setter
//     p.Property("Align", &TFoo::FAlign).Default(alNone);            // a field, read and written
//     p.Property("Font", &TFoo::GetFont, &TFoo::SetFont);             // sub-object
//     p.Property("DataSource", &TFoo::FDataSource);                   // TComponentRef<...>
//     p.Property("Caption", &TFoo::FCaption, &TFoo::SetCaption).Stored(&TFoo::IsCaptionStored);
//     p.Event("OnClick", &TFoo::FOnClick);                            // TNotifyEvent
//   }
//
// The kind follows from the value type: bool, QChar, RYX_ENUM enumerations, TSet<E>, integers
// (32-bit and smaller: Integer; 64-bit: Int64), double/float, QString, pointers to TStrings
// (StringList), to components or TComponentRef (Component, a reference written by name), to
// other objects (Class, a sub-object; a std::unique_ptr field is a read-only sub-object) and
// TEvent (Event).
//
// A root class (a form) names its handler methods so that a form file's "OnClick = Button1Click"
// can be bound:
//
//   static void Methods(platform::TMethodTable<TForm1>& m) {
//     m.Method("Button1Click", &TForm1::Button1Click);
//   }
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <QStringList>
#include <any>
#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

template <class T> class TComponentRef;

// What a published property holds; decides how a form file writes it.
enum TPropKind {
  pkBoolean,     // False/True
  pkChar,        // one UTF-16 code unit
  pkEnumeration, // an enumerator, written by name
  pkSet,         // a set of enumerators, written as [a,b]
  pkInteger,     // 32-bit
  pkInt64,
  pkFloat,      // double
  pkString,     // QString
  pkStringList, // a TStrings sub-object, written as its lines
  pkClass,      // another sub-object (TFont, TCollection...), written through its own properties
  pkComponent,  // a reference to a component, written by name
  pkEvent,      // a handler, written by its method name
};

// "Boolean", "Char", "Enumeration", ... for messages.
QString PropKindName(TPropKind kind);

// A handler bound to an event: the callable plus the name of the method it was bound from
// (empty when set in code). Calling an empty event does nothing.
template <class... Args> class TEvent {
public:
  using TCode = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  // Any callable with the event's parameters, set in code (no handler name).
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, TEvent> &&
           !std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_invocable_v<F&, Args...>)
      TEvent(F&& code)
      : FCode(std::forward<F>(code)) {}
  // A member function of obj.
  template <class C, class D>
  TEvent(C* obj, void (D::*method)(Args...))
      : FCode([obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); }) {}
  TEvent(QString handlerName, TCode code)
      : FHandlerName(std::move(handlerName)), FCode(std::move(code)) {}

  explicit operator bool() const { return static_cast<bool>(FCode); }
  void operator()(Args... args) const {
    if (FCode) FCode(std::forward<Args>(args)...);
  }

  const QString& HandlerName() const { return FHandlerName; }
  const TCode& Code() const { return FCode; }
  void Clear() {
    FHandlerName.clear();
    FCode = nullptr;
  }

private:
  QString FHandlerName;
  TCode FCode;
};

// The framework's plain event: the sender only.
using TNotifyEvent = TEvent<TObject*>;

// The value of an event property seen generically: the handler name and the callable, an
// std::function of the event's signature (empty when the event is not assigned).
struct TMethod {
  QString Name;
  std::any Code;
};

// Names for values of an integer type (clRed for a colour, crHandPoint for a cursor) that form
// files write instead of the number. IdentToInt answers whether ident names a value (and sets
// value); IntToIdent whether value has a name (and sets ident). Identifiers compare
// case-insensitively.
using TIdentToInt = std::function<bool(const QString& ident, std::int64_t& value)>;
using TIntToIdent = std::function<bool(std::int64_t value, QString& ident)>;

struct TIntegerIdents {
  QString TypeName;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// One row of a constant table: an identifier and its value.
struct TIdentMapEntry {
  std::int64_t Value;
  const char* Name;
};

// Look-ups in a constant table; the first row with the value names it.
bool IdentToInt(const QString& ident, std::int64_t& value, std::span<const TIdentMapEntry> map);
bool IntToIdent(std::int64_t value, QString& ident, std::span<const TIdentMapEntry> map);

// Registers the names of the integer type typeName (registering the same name again replaces
// its functions) and answers the entry, which lives as long as the program; publish it with
// TPropBuilder::Idents.
const TIntegerIdents& RegisterIntegerConsts(const QString& typeName, TIdentToInt identToInt,
                                            TIntToIdent intToIdent);
// The names registered for typeName (case-insensitive); null when there are none.
const TIntegerIdents* FindIntegerIdents(const QString& typeName);

class TPropInfo;
using TPropList = std::vector<const TPropInfo*>;

// One published property of a class.
class TPropInfo {
public:
  const QString& Name() const { return FName; }
  TPropKind Kind() const { return FKind; }
  // The class whose Publish declared it.
  TClass OwnerClass() const { return FOwnerClass; }
  // Names of the enumeration (Enumeration, Boolean) or of the set's elements (Set); else null.
  const TEnumInfo* EnumType() const { return FEnumType; }
  // Declared class of a StringList, Class or Component property; else null.
  TClass RefClass() const { return FRefClass; }
  // typeid(void(Args...)) of an Event property; else null.
  const std::type_info* Signature() const { return FSignature; }
  // Names of an Integer or Int64 property's values (see RegisterIntegerConsts); else null.
  const TIntegerIdents* Idents() const { return FIdents; }
  bool IsOrdinal() const { return FKind <= pkInt64; }
  // An Int64 property of an unsigned 64-bit value: its ordinal is the value's bit pattern
  // (values at or above 2^63 are negative ordinals) and form files show it unsigned.
  bool IsUnsigned() const { return FUnsigned; }
  bool IsWritable() const { return FWritable; }

  // The declared default: ordinal kinds compare with DefaultOrd, Float with DefaultFloat,
  // String with DefaultStr. Without one, ordinals are always written, and Int64, Float and
  // String are written unless 0 or empty.
  bool HasDefault() const { return FHasDefault; }
  std::int64_t DefaultOrd() const { return FDefaultOrd; }
  double DefaultFloat() const { return FDefaultFloat; }
  const QString& DefaultStr() const { return FDefaultStr; }

  // Value access; obj must be of OwnerClass (or derived). A kind that does not fit raises
  // EPropertyError "Invalid property type: %s"; writing a read-only property raises
  // EPropertyError "Property %s is read-only"; an out-of-range ordinal, an object of the wrong
  // class or a callable of the wrong signature raises EPropertyError "Invalid property value".
  // Ordinal kinds: Boolean 0/1, Char the code unit, Enumeration the ordinal, Set the mask.
  std::int64_t GetOrd(const TObject* obj) const;
  void SetOrd(TObject* obj, std::int64_t value) const;
  double GetFloat(const TObject* obj) const;
  void SetFloat(TObject* obj, double value) const;
  QString GetStr(const TObject* obj) const;
  void SetStr(TObject* obj, const QString& value) const;
  // StringList, Class and Component kinds.
  TObject* GetObject(const TObject* obj) const;
  void SetObject(TObject* obj, TObject* value) const;
  TMethod GetMethod(const TObject* obj) const;
  void SetMethod(TObject* obj, const TMethod& value) const;
  // The Stored rule (true unless declared otherwise).
  bool IsStored(const TObject* obj) const;

private:
  friend class TPublishContext;
  template <class> friend class TPublisher;
  template <class> friend class TPropBuilder;

  [[noreturn]] void KindError() const;
  [[noreturn]] void ReadOnlyError() const;

  QString FName;
  TPropKind FKind = pkInteger;
  TClass FOwnerClass = nullptr;
  const TEnumInfo* FEnumType = nullptr;
  TClass FRefClass = nullptr;
  const std::type_info* FSignature = nullptr;
  const TIntegerIdents* FIdents = nullptr;
  bool FWritable = false;
  bool FHasDefault = false;
  bool FUnsigned = false;
  std::int64_t FDefaultOrd = 0;
  double FDefaultFloat = 0;
  QString FDefaultStr;
  // Lower and upper bound of ordinal values the property accepts.
  std::int64_t FMinOrd = std::numeric_limits<std::int64_t>::min();
  std::int64_t FMaxOrd = std::numeric_limits<std::int64_t>::max();

  std::function<std::int64_t(const TObject*)> FGetOrd;
  std::function<void(TObject*, std::int64_t)> FSetOrd;
  std::function<double(const TObject*)> FGetFloat;
  std::function<void(TObject*, double)> FSetFloat;
  std::function<QString(const TObject*)> FGetStr;
  std::function<void(TObject*, const QString&)> FSetStr;
  std::function<TObject*(const TObject*)> FGetObject;
  std::function<void(TObject*, TObject*)> FSetObject;
  std::function<TMethod(const TObject*)> FGetMethod;
  std::function<void(TObject*, const TMethod&)> FSetMethod;
  std::function<bool(const TObject*)> FStored;
};

// One class's own properties while its list is being built (see TPublisher).
class TPublishContext {
public:
  explicit TPublishContext(TClass cls) : FClass(cls) {}
  TClass Class() const { return FClass; }
  // A new entry, in declaration order.
  TPropInfo& Add(const char* name, TPropKind kind);
  std::vector<std::unique_ptr<TPropInfo>>& Props() { return FProps; }

private:
  TClass FClass;
  std::vector<std::unique_ptr<TPropInfo>> FProps;
};

namespace detail {

template <class> inline constexpr bool AlwaysFalse = false;

template <class X> struct TSetTraits : std::false_type {};
template <class E> struct TSetTraits<TSet<E>> : std::true_type { using Elem = E; };
template <class X> struct TRefTraits : std::false_type {};
template <class U> struct TRefTraits<TComponentRef<U>> : std::true_type { using Target = U; };
template <class X> struct TOwnedTraits : std::false_type {};
template <class U, class D> struct TOwnedTraits<std::unique_ptr<U, D>> : std::true_type {
  using Target = U;
};
template <class X> struct TEventTraits : std::false_type {};
template <class... A> struct TEventTraits<TEvent<A...>> : std::true_type {
  using Code = std::function<void(A...)>;
  static const std::type_info& Signature() { return typeid(void(A...)); }
};

// How a property is read: a field (V C::*) or a getter member function.
template <class G> struct TGetterTraits {
  static_assert(AlwaysFalse<G>, "a getter is a field pointer or a member function with no "
                                "parameters");
};
template <class C, class V> struct TGetterTraits<V C::*> {
  using Class = C;
  using Stored = V;
  static constexpr bool IsField = true;
};
template <class C, class R> struct TGetterTraits<R (C::*)() const> {
  using Class = C;
  using Stored = std::remove_cvref_t<R>;
  static constexpr bool IsField = false;
};
template <class C, class R> struct TGetterTraits<R (C::*)() const noexcept> {
  using Class = C;
  using Stored = std::remove_cvref_t<R>;
  static constexpr bool IsField = false;
};
template <class C, class R> struct TGetterTraits<R (C::*)()> {
  using Class = C;
  using Stored = std::remove_cvref_t<R>;
  static constexpr bool IsField = false;
};

// The value type a property exposes for what the getter yields: owned and referenced
// sub-objects appear as plain pointers.
template <class V> struct TExposed { using Type = V; };
template <class U, class D> struct TExposed<std::unique_ptr<U, D>> { using Type = U*; };
template <class U> struct TExposed<TComponentRef<U>> { using Type = U*; };

template <class X> constexpr TPropKind KindOf() {
  if constexpr (std::is_same_v<X, bool>) {
    return pkBoolean;
  } else if constexpr (std::is_same_v<X, QChar>) {
    return pkChar;
  } else if constexpr (std::is_enum_v<X>) {
    static_assert(HasEnumInfo<X>, "declare the enumeration with RYX_ENUM");
    return pkEnumeration;
  } else if constexpr (TSetTraits<X>::value) {
    static_assert(HasEnumInfo<typename TSetTraits<X>::Elem>,
                  "declare the set's enumeration with RYX_ENUM");
    return pkSet;
  } else if constexpr (std::is_integral_v<X>) {
    return sizeof(X) < 4 || (sizeof(X) == 4 && std::is_signed_v<X>) ? pkInteger : pkInt64;
  } else if constexpr (std::is_floating_point_v<X>) {
    return pkFloat;
  } else if constexpr (std::is_same_v<X, QString>) {
    return pkString;
  } else if constexpr (std::is_pointer_v<X>) {
    using U = std::remove_cv_t<std::remove_pointer_t<X>>;
    if constexpr (std::is_base_of_v<TComponent, U>) {
      return pkComponent;
    } else if constexpr (std::is_base_of_v<TStrings, U>) {
      return pkStringList;
    } else {
      static_assert(std::is_base_of_v<TObject, U>, "a sub-object property points to a TObject");
      return pkClass;
    }
  } else if constexpr (TEventTraits<X>::value) {
    return pkEvent;
  } else {
    static_assert(AlwaysFalse<X>, "this type cannot be a published property");
    return pkInteger;
  }
}

// Ordinal values of the ordinal kinds.
template <class X> std::int64_t ToOrd(const X& v) {
  if constexpr (std::is_same_v<X, QChar>)
    return v.unicode();
  else if constexpr (TSetTraits<X>::value)
    return static_cast<std::int64_t>(v.Mask());
  else
    return static_cast<std::int64_t>(v);
}
template <class X> X FromOrd(std::int64_t v) {
  if constexpr (std::is_same_v<X, bool>)
    return v != 0;
  else if constexpr (std::is_same_v<X, QChar>)
    return QChar(static_cast<char16_t>(v));
  else if constexpr (TSetTraits<X>::value)
    return X::FromMask(static_cast<std::uint64_t>(v));
  else
    return static_cast<X>(v);
}

template <class X> const TEnumInfo* EnumTypeOf() {
  if constexpr (std::is_same_v<X, bool> || std::is_enum_v<X>)
    return TypeInfo<X>();
  else if constexpr (TSetTraits<X>::value)
    return TypeInfo<typename TSetTraits<X>::Elem>();
  else
    return nullptr;
}

// Reads what the getter yields on obj.
template <class T, class G> decltype(auto) ReadStored(const TObject* obj, G getter) {
  T* self = static_cast<T*>(const_cast<TObject*>(obj));
  if constexpr (TGetterTraits<G>::IsField)
    return (self->*getter);
  else
    return (self->*getter)();
}

// The exposed value of a stored value.
template <class V> typename TExposed<V>::Type Expose(const V& v) {
  if constexpr (TOwnedTraits<V>::value)
    return v.get();
  else if constexpr (TRefTraits<V>::value)
    return v.Get();
  else
    return v;
}

[[noreturn]] void RaiseInvalidPropertyValue();

} // namespace detail

// Settings of the property just published: its default and its Stored rule.
template <class T> class TPropBuilder {
public:
  explicit TPropBuilder(TPropInfo& info) : FInfo(info) {}

  // The value the property has after construction, so a form file leaves it out. For ordinal
  // kinds (including sets and enumerators), floats and strings.
  template <class D> TPropBuilder& Default(const D& value) {
    FInfo.FHasDefault = true;
    if constexpr (std::is_same_v<D, QChar>) {
      // QChar converts to QString implicitly; a Char default is an ordinal.
      FInfo.FDefaultOrd = value.unicode();
      FInfo.FDefaultFloat = static_cast<double>(FInfo.FDefaultOrd);
    } else if constexpr (std::is_convertible_v<const D&, QString>) {
      FInfo.FDefaultStr = QString(value);
    } else if constexpr (std::is_floating_point_v<D>) {
      FInfo.FDefaultFloat = value;
    } else {
      FInfo.FDefaultOrd = detail::ToOrd(value);
      FInfo.FDefaultFloat = static_cast<double>(FInfo.FDefaultOrd);
    }
    return *this;
  }
  // No default: the value is always written (ordinal kinds) or written unless 0/empty.
  TPropBuilder& NoDefault() {
    FInfo.FHasDefault = false;
    return *this;
  }
  TPropBuilder& Stored(bool stored) {
    FInfo.FStored = [stored](const TObject*) { return stored; };
    return *this;
  }
  // A member predicate decides per object.
  template <class C> TPropBuilder& Stored(bool (C::*predicate)() const) {
    static_assert(std::is_base_of_v<C, T>, "the predicate must be a member of the class");
    FInfo.FStored = [predicate](const TObject* obj) {
      return (static_cast<const T*>(obj)->*predicate)();
    };
    return *this;
  }

  // The names a form file writes for the values of an Integer or Int64 property, e.g.
  // .Idents(ColorIdents()).
  TPropBuilder& Idents(const TIntegerIdents& idents) {
    assert(FInfo.FKind == pkInteger || FInfo.FKind == pkInt64);
    FInfo.FIdents = &idents;
    return *this;
  }

  TPropInfo& Info() { return FInfo; }

private:
  TPropInfo& FInfo;
};

// The publishing interface a class's static Publish function receives.
template <class T> class TPublisher {
public:
  explicit TPublisher(TPublishContext& context) : FContext(context) {}

  // getter: a field pointer or a const member function; setter: a field pointer, a member
  // function taking the value, or nothing (a field getter is then also the setter; a member
  // function getter makes the property read-only).
  template <class G, class S = std::nullptr_t>
  TPropBuilder<T> Property(const char* name, G getter, S setter = nullptr);

  // An event property on a TEvent field; same as Property.
  template <class G, class S = std::nullptr_t>
  TPropBuilder<T> Event(const char* name, G getter, S setter = nullptr) {
    static_assert(detail::TEventTraits<typename detail::TGetterTraits<G>::Stored>::value,
                  "an event property holds a TEvent");
    return Property(name, getter, setter);
  }

private:
  TPublishContext& FContext;
};

// A named handler of a root class, bindable to events of the same signature.
struct TMethodEntry {
  QString Name;
  const std::type_info* Signature; // typeid(void(Args...))
  // An std::function<void(Args...)> that calls the method on self (an instance of the class).
  std::function<std::any(TObject* self)> Bind;
};

// One class's own handler methods while its table is being built (see TMethodTable).
class TMethodContext {
public:
  void Add(TMethodEntry entry) { FEntries.push_back(std::move(entry)); }
  std::vector<TMethodEntry>& Entries() { return FEntries; }

private:
  std::vector<TMethodEntry> FEntries;
};

template <class T> class TMethodTable {
public:
  explicit TMethodTable(TMethodContext& context) : FContext(context) {}

  template <class C, class... A> TMethodTable& Method(const char* name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must be a member of the class");
    FContext.Add(TMethodEntry{QString::fromLatin1(name), &typeid(void(A...)),
                              [method](TObject* self) -> std::any {
                                T* obj = static_cast<T*>(self);
                                return std::function<void(A...)>([obj, method](A... args) {
                                  (obj->*method)(std::forward<A>(args)...);
                                });
                              }});
    return *this;
  }

private:
  TMethodContext& FContext;
};

// The published properties of cls: parents' first, in declaration order. Built on first use.
const TPropList& GetPropList(TClass cls);
const TPropList& GetPropList(const TObject* obj);
// The property called name (case-insensitive); null when cls publishes none.
const TPropInfo* GetPropInfo(TClass cls, const QString& name);
const TPropInfo* GetPropInfo(const TObject* obj, const QString& name);
bool IsPublishedProp(const TObject* obj, const QString& name);
// As GetPropInfo, raising EPropertyError "Property %s does not exist" when there is none.
const TPropInfo* FindPropInfo(const TObject* obj, const QString& name);

// Generic access (see TPropInfo for the errors). The forms taking a name look it up first.
std::int64_t GetOrdProp(const TObject* obj, const TPropInfo* prop);
std::int64_t GetOrdProp(const TObject* obj, const QString& name);
void SetOrdProp(TObject* obj, const TPropInfo* prop, std::int64_t value);
void SetOrdProp(TObject* obj, const QString& name, std::int64_t value);
// The enumerator's (or Boolean's) name; setting an unknown name raises EPropertyError
// "Invalid property element: %s".
QString GetEnumProp(const TObject* obj, const TPropInfo* prop);
QString GetEnumProp(const TObject* obj, const QString& name);
void SetEnumProp(TObject* obj, const TPropInfo* prop, const QString& value);
void SetEnumProp(TObject* obj, const QString& name, const QString& value);
// A set as "[a,b]" (the mask itself through GetOrdProp/SetOrdProp).
QString GetSetProp(const TObject* obj, const TPropInfo* prop, bool brackets = true);
QString GetSetProp(const TObject* obj, const QString& name, bool brackets = true);
void SetSetProp(TObject* obj, const TPropInfo* prop, const QString& value);
void SetSetProp(TObject* obj, const QString& name, const QString& value);
double GetFloatProp(const TObject* obj, const TPropInfo* prop);
double GetFloatProp(const TObject* obj, const QString& name);
void SetFloatProp(TObject* obj, const TPropInfo* prop, double value);
void SetFloatProp(TObject* obj, const QString& name, double value);
QString GetStrProp(const TObject* obj, const TPropInfo* prop);
QString GetStrProp(const TObject* obj, const QString& name);
void SetStrProp(TObject* obj, const TPropInfo* prop, const QString& value);
void SetStrProp(TObject* obj, const QString& name, const QString& value);
TObject* GetObjectProp(const TObject* obj, const TPropInfo* prop);
TObject* GetObjectProp(const TObject* obj, const QString& name);
void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value);
void SetObjectProp(TObject* obj, const QString& name, TObject* value);
// The handler name of an event ("" when unassigned or set in code).
QString GetMethodProp(const TObject* obj, const TPropInfo* prop);
QString GetMethodProp(const TObject* obj, const QString& name);
// Binds the event to root's method called handler (from root's class's method tables); an
// empty handler clears the event. When root is being designed (csDesigning) the event keeps the
// handler's name only and nothing is bound or checked: a designer never calls handlers. An unknown
// handler raises EPropertyError "Method %s not found"; one with other parameters raises
// EPropertyError "Method %s is incompatible with event %s".
void SetMethodProp(TObject* obj, const TPropInfo* prop, TObject* root, const QString& handler);

// The Stored rule of prop for obj.
bool IsStoredProp(const TObject* obj, const TPropInfo* prop);
// True when obj's value equals the property's default, so a form file leaves it out: ordinal
// kinds need a declared default; Int64, Float and String compare with it or with 0/empty;
// StringList is empty; Class and Component are null; Event is unassigned.
bool IsDefaultPropValue(const TObject* obj, const TPropInfo* prop);

// The handler method called name of class cls or its parents (case-insensitive); null if none.
const TMethodEntry* FindMethod(TClass cls, const QString& name);
// The names of the handler methods of class cls and its parents that an event of the given
// signature (typeid(void(Args...))) can call, in table order.
QStringList MethodNames(TClass cls, const std::type_info& signature);

// The object whose handlers (its class's method table) the events of components being designed
// are bound to as they are read or set, so that a run in the designer calls them; null (the
// default): those events hold the handler's name only. A designer program sets it to an object
// of its own; it must outlive every form it designs.
void SetDesignHandlerHost(TObject* host);
TObject* DesignHandlerHost();

template <class T>
template <class G, class S>
TPropBuilder<T> TPublisher<T>::Property(const char* name, G getter, S setter) {
  using Getter = detail::TGetterTraits<G>;
  static_assert(std::is_base_of_v<typename Getter::Class, T>,
                "the getter must be a member of the class");
  using V = typename Getter::Stored;
  using X = typename detail::TExposed<V>::Type;
  constexpr TPropKind kind = detail::KindOf<X>();

  TPropInfo& info = FContext.Add(name, kind);
  info.FEnumType = detail::EnumTypeOf<X>();
  if constexpr (std::is_pointer_v<X>) {
    info.FRefClass = std::remove_cv_t<std::remove_pointer_t<X>>::StaticClass();
  }
  if constexpr (kind == pkEvent) info.FSignature = &detail::TEventTraits<X>::Signature();
  if constexpr (kind == pkBoolean || kind == pkEnumeration) {
    info.FMinOrd = 0;
    info.FMaxOrd = info.FEnumType->Count() - 1;
  } else if constexpr (kind == pkChar) {
    info.FMinOrd = 0;
    info.FMaxOrd = 0xFFFF;
  } else if constexpr (kind == pkInteger || kind == pkInt64) {
    if constexpr (sizeof(X) < 8 || std::is_signed_v<X>) {
      info.FMinOrd = static_cast<std::int64_t>(std::numeric_limits<X>::min());
      info.FMaxOrd = static_cast<std::int64_t>(std::numeric_limits<X>::max());
    } else {
      info.FUnsigned = true; // every bit pattern is a value
    }
  }

  auto read = [getter](const TObject* obj) -> X {
    return detail::Expose<V>(detail::ReadStored<T>(obj, getter));
  };
  std::function<void(TObject*, X)> write;
  if constexpr (std::is_same_v<S, std::nullptr_t>) {
    if constexpr (Getter::IsField && !detail::TOwnedTraits<V>::value) {
      write = [getter](TObject* obj, X value) { static_cast<T*>(obj)->*getter = value; };
    }
  } else if constexpr (std::is_member_object_pointer_v<S>) {
    write = [setter](TObject* obj, X value) { static_cast<T*>(obj)->*setter = value; };
  } else {
    static_assert(std::is_member_function_pointer_v<S>, "a setter is a field or a member function");
    write = [setter](TObject* obj, X value) { (static_cast<T*>(obj)->*setter)(value); };
  }
  info.FWritable = static_cast<bool>(write);

  if constexpr (kind <= pkInt64) {
    info.FGetOrd = [read](const TObject* obj) { return detail::ToOrd(read(obj)); };
    if (write) {
      info.FSetOrd = [write](TObject* obj, std::int64_t value) {
        write(obj, detail::FromOrd<X>(value));
      };
    }
  } else if constexpr (kind == pkFloat) {
    info.FGetFloat = [read](const TObject* obj) { return static_cast<double>(read(obj)); };
    if (write) {
      info.FSetFloat = [write](TObject* obj, double value) { write(obj, static_cast<X>(value)); };
    }
  } else if constexpr (kind == pkString) {
    info.FGetStr = read;
    if (write) info.FSetStr = [write](TObject* obj, const QString& value) { write(obj, value); };
  } else if constexpr (kind == pkEvent) {
    info.FGetMethod = [read](const TObject* obj) {
      X event = read(obj);
      return TMethod{event.HandlerName(), event ? std::any(event.Code()) : std::any()};
    };
    if (write) {
      info.FSetMethod = [write](TObject* obj, const TMethod& method) {
        if (!method.Code.has_value()) {
          // A name without code: the handler is only named (a form being designed).
          write(obj, method.Name.isEmpty() ? X() : X(method.Name, {}));
          return;
        }
        using TCode = typename detail::TEventTraits<X>::Code;
        const TCode* code = std::any_cast<TCode>(&method.Code);
        if (!code) detail::RaiseInvalidPropertyValue();
        write(obj, X(method.Name, *code));
      };
    }
  } else {
    using U = std::remove_cv_t<std::remove_pointer_t<X>>;
    info.FGetObject = [read](const TObject* obj) -> TObject* { return const_cast<U*>(read(obj)); };
    if (write) {
      info.FSetObject = [write](TObject* obj, TObject* value) {
        U* typed = nullptr;
        if (value) {
          typed = dynamic_cast<U*>(value);
          if (!typed) detail::RaiseInvalidPropertyValue();
        }
        write(obj, typed);
      };
    }
  }
  return TPropBuilder<T>(info);
}

template <class T> void TClassHookAccess<T>::Publish(TPublishContext& context) {
  TPublisher<T> publisher(context);
  T::Publish(publisher);
}

template <class T> void TClassHookAccess<T>::Methods(TMethodContext& context) {
  TMethodTable<T> table(context);
  T::Methods(table);
}

} // namespace platform
