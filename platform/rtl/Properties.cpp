// The per-class property lists and method tables (built on first use from each class's own
// Publish and Methods functions) and generic access to property values.
#include "platform/rtl/Properties.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"

#include <cassert>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Each class's property record. Own owns the TPropInfo objects this class's Publish created. All
// is the full list: a copy of the parent's pointers, with re-published names replaced in place and
// new names appended. Parent pointers stay valid because records are held by unique_ptr and never
// erased.
struct TClassProps {
  std::vector<std::unique_ptr<TPropInfo>> Own;
  TPropList All;
};

// Guards the property lists, the method tables and the integer-ident registry. It is recursive
// because BuildPropList calls itself for the parent while already holding the lock.
std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Builds a class's list on first request and caches it. Example: the parent publishes Left and
// Align, and the child publishes Align and Caption. The child's list is then Left, the child's
// Align, Caption. The returned reference survives later insertions because the map holds
// unique_ptrs.
const TPropList& BuildPropList(TClass cls) {
  static std::unordered_map<TClass, std::unique_ptr<TClassProps>> lists;
  std::lock_guard lock(RegistryMutex());
  auto found = lists.find(cls);
  if (found != lists.end()) return found->second->All;

  auto props = std::make_unique<TClassProps>();
  // The parent's list is built (or fetched) first, so every ancestor is cached before its
  // descendant.
  if (cls->Parent) props->All = BuildPropList(cls->Parent);
  if (cls->Hooks.Publish) {
    TPublishContext context(cls);
    cls->Hooks.Publish(context);
    for (auto& prop : context.Props()) {
      const TPropInfo* info = prop.get();
      bool replaced = false;
      // Names compare case-insensitively. Replacing in place keeps the parent's position, so form
      // files keep writing properties in the parent's order.
      for (const TPropInfo*& existing : props->All) {
        if (SameText(existing->Name(), info->Name())) {
          existing = info;
          replaced = true;
          break;
        }
      }
      if (!replaced) props->All.push_back(info);
      // The info is owned here even when it replaced a parent entry, so the pointer just stored in
      // All stays valid.
      props->Own.push_back(std::move(prop));
    }
  }
  // Cached only once fully built.
  return lists.emplace(cls, std::move(props)).first->second->All;
}

// Only cls's own handlers; FindMethod and MethodNames walk the Parent chain themselves. A class
// without a Methods hook gets an empty table, which is cached too.
const std::vector<TMethodEntry>& OwnMethods(TClass cls) {
  static std::unordered_map<TClass, std::unique_ptr<std::vector<TMethodEntry>>> tables;
  std::lock_guard lock(RegistryMutex());
  auto found = tables.find(cls);
  if (found != tables.end()) return *found->second;
  TMethodContext context;
  if (cls->Hooks.Methods) cls->Hooks.Methods(context);
  auto entries = std::make_unique<std::vector<TMethodEntry>>(std::move(context.Entries()));
  return *tables.emplace(cls, std::move(entries)).first->second;
}

[[noreturn]] void UnknownProperty(const QString& name) {
  throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
}

[[noreturn]] void KindMismatch(const TPropInfo* prop) {
  throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(PropKindName(prop->Kind())));
}

// Raises for a null object, reported as "nil", and for an object that does not derive from the
// class that published the property.
void CheckObject(const TObject* obj, const TPropInfo* prop) {
  if (!obj || !obj->InheritsFrom(prop->OwnerClass()))
    throw EPropertyError(QStringLiteral("Property %1 is not a property of %2")
                             .arg(prop->Name(), obj ? obj->ClassName() : QStringLiteral("nil")));
}

} // namespace

namespace detail {
void RaiseInvalidPropertyValue() {
  throw EPropertyError(QStringLiteral("Invalid property value"));
}
} // namespace detail

// Indexed by TPropKind, so the order and the count of twelve must match the enum.
QString PropKindName(TPropKind kind) {
  static constexpr const char* names[] = {"Boolean",    "Char",  "Enumeration", "Set",
                                          "Integer",    "Int64", "Float",       "String",
                                          "StringList", "Class", "Component",   "Event"};
  return QString::fromLatin1(names[kind]);
}

// The name must be a valid identifier, which is checked only by the assert. The returned reference
// stays valid as more properties are added, because FProps holds unique_ptrs.
TPropInfo& TPublishContext::Add(const char* name, TPropKind kind) {
  auto info = std::make_unique<TPropInfo>();
  info->FName = QString::fromLatin1(name);
  info->FKind = kind;
  info->FOwnerClass = FClass;
  assert(IsValidIdent(info->FName));
  FProps.push_back(std::move(info));
  return *FProps.back();
}

void TPropInfo::KindError() const {
  KindMismatch(this);
}

void TPropInfo::ReadOnlyError() const {
  throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(FName));
}

// Only ordinal properties get an FGetOrd, so its absence is what detects a wrong kind. The kind is
// checked before the object.
std::int64_t TPropInfo::GetOrd(const TObject* obj) const {
  if (!FGetOrd) KindError();
  CheckObject(obj, this);
  return FGetOrd(obj);
}

// Checks run in this order: kind, read-only, object, value. For a set of 3 elements, allowed is
// 0b111, so mask 8 is refused. With 64 or more elements every bit is allowed, which avoids a shift
// by 64. Other ordinals use the published bounds; unsigned Int64 keeps the full range, so any
// ordinal passes.
void TPropInfo::SetOrd(TObject* obj, std::int64_t value) const {
  if (!IsOrdinal()) KindError();
  if (!FSetOrd) ReadOnlyError();
  CheckObject(obj, this);
  if (FKind == pkSet) {
    const int count = FEnumType->Count();
    const std::uint64_t allowed = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    if (static_cast<std::uint64_t>(value) & ~allowed) detail::RaiseInvalidPropertyValue();
  } else if (value < FMinOrd || value > FMaxOrd) {
    detail::RaiseInvalidPropertyValue();
  }
  FSetOrd(obj, value);
}

double TPropInfo::GetFloat(const TObject* obj) const {
  if (!FGetFloat) KindError();
  CheckObject(obj, this);
  return FGetFloat(obj);
}

// Getters detect the kind by a missing accessor, but setters check FKind. A read-only property of
// the right kind thus raises the read-only error rather than a kind error.
void TPropInfo::SetFloat(TObject* obj, double value) const {
  if (FKind != pkFloat) KindError();
  if (!FSetFloat) ReadOnlyError();
  CheckObject(obj, this);
  FSetFloat(obj, value);
}

QString TPropInfo::GetStr(const TObject* obj) const {
  if (!FGetStr) KindError();
  CheckObject(obj, this);
  return FGetStr(obj);
}

void TPropInfo::SetStr(TObject* obj, const QString& value) const {
  if (FKind != pkString) KindError();
  if (!FSetStr) ReadOnlyError();
  CheckObject(obj, this);
  FSetStr(obj, value);
}

TObject* TPropInfo::GetObject(const TObject* obj) const {
  if (!FGetObject) KindError();
  CheckObject(obj, this);
  return FGetObject(obj);
}

// One accessor pair serves all three object kinds; the published setter itself refuses a value of
// the wrong class.
void TPropInfo::SetObject(TObject* obj, TObject* value) const {
  if (FKind != pkStringList && FKind != pkClass && FKind != pkComponent) KindError();
  if (!FSetObject) ReadOnlyError();
  CheckObject(obj, this);
  FSetObject(obj, value);
}

TMethod TPropInfo::GetMethod(const TObject* obj) const {
  if (!FGetMethod) KindError();
  CheckObject(obj, this);
  return FGetMethod(obj);
}

void TPropInfo::SetMethod(TObject* obj, const TMethod& value) const {
  if (FKind != pkEvent) KindError();
  if (!FSetMethod) ReadOnlyError();
  CheckObject(obj, this);
  FSetMethod(obj, value);
}

// Without a Stored rule every property is stored.
bool TPropInfo::IsStored(const TObject* obj) const {
  return !FStored || FStored(obj);
}

const TPropList& GetPropList(TClass cls) {
  return BuildPropList(cls);
}
// Uses the object's dynamic class, so a derived object's own properties are included.
const TPropList& GetPropList(const TObject* obj) {
  return BuildPropList(obj->ClassType());
}

// Linear and case-insensitive. Because overrides replace entries in place, the first match is the
// most derived declaration.
const TPropInfo* GetPropInfo(TClass cls, const QString& name) {
  for (const TPropInfo* prop : GetPropList(cls))
    if (SameText(prop->Name(), name)) return prop;
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* obj, const QString& name) {
  return GetPropInfo(obj->ClassType(), name);
}

bool IsPublishedProp(const TObject* obj, const QString& name) {
  return GetPropInfo(obj, name) != nullptr;
}

const TPropInfo* FindPropInfo(const TObject* obj, const QString& name) {
  const TPropInfo* prop = GetPropInfo(obj, name);
  if (!prop) UnknownProperty(name);
  return prop;
}

std::int64_t GetOrdProp(const TObject* obj, const TPropInfo* prop) {
  return prop->GetOrd(obj);
}
std::int64_t GetOrdProp(const TObject* obj, const QString& name) {
  return GetOrdProp(obj, FindPropInfo(obj, name));
}
void SetOrdProp(TObject* obj, const TPropInfo* prop, std::int64_t value) {
  prop->SetOrd(obj, value);
}
void SetOrdProp(TObject* obj, const QString& name, std::int64_t value) {
  SetOrdProp(obj, FindPropInfo(obj, name), value);
}

// The kind is checked here because GetOrd alone would accept any ordinal kind.
QString GetEnumProp(const TObject* obj, const TPropInfo* prop) {
  if (prop->Kind() != pkEnumeration && prop->Kind() != pkBoolean) KindMismatch(prop);
  return prop->EnumType()->NameOf(prop->GetOrd(obj));
}
QString GetEnumProp(const TObject* obj, const QString& name) {
  return GetEnumProp(obj, FindPropInfo(obj, name));
}
void SetEnumProp(TObject* obj, const TPropInfo* prop, const QString& value) {
  if (prop->Kind() != pkEnumeration && prop->Kind() != pkBoolean) KindMismatch(prop);
  // ValueOf answers a negative number for an unknown name. SetOrd then still range-checks the
  // known ordinal.
  const int ordinal = prop->EnumType()->ValueOf(value);
  if (ordinal < 0) throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(value));
  prop->SetOrd(obj, ordinal);
}
void SetEnumProp(TObject* obj, const QString& name, const QString& value) {
  SetEnumProp(obj, FindPropInfo(obj, name), value);
}

QString GetSetProp(const TObject* obj, const TPropInfo* prop, bool brackets) {
  if (prop->Kind() != pkSet) KindMismatch(prop);
  return SetToString(prop->EnumType(), static_cast<std::uint64_t>(prop->GetOrd(obj)), brackets);
}
QString GetSetProp(const TObject* obj, const QString& name, bool brackets) {
  return GetSetProp(obj, FindPropInfo(obj, name), brackets);
}
void SetSetProp(TObject* obj, const TPropInfo* prop, const QString& value) {
  if (prop->Kind() != pkSet) KindMismatch(prop);
  // StringToSet builds the mask; SetOrd refuses bits beyond the enumeration's element count.
  prop->SetOrd(obj, static_cast<std::int64_t>(StringToSet(prop->EnumType(), value)));
}
void SetSetProp(TObject* obj, const QString& name, const QString& value) {
  SetSetProp(obj, FindPropInfo(obj, name), value);
}

double GetFloatProp(const TObject* obj, const TPropInfo* prop) {
  return prop->GetFloat(obj);
}
double GetFloatProp(const TObject* obj, const QString& name) {
  return GetFloatProp(obj, FindPropInfo(obj, name));
}
void SetFloatProp(TObject* obj, const TPropInfo* prop, double value) {
  prop->SetFloat(obj, value);
}
void SetFloatProp(TObject* obj, const QString& name, double value) {
  SetFloatProp(obj, FindPropInfo(obj, name), value);
}

QString GetStrProp(const TObject* obj, const TPropInfo* prop) {
  return prop->GetStr(obj);
}
QString GetStrProp(const TObject* obj, const QString& name) {
  return GetStrProp(obj, FindPropInfo(obj, name));
}
void SetStrProp(TObject* obj, const TPropInfo* prop, const QString& value) {
  prop->SetStr(obj, value);
}
void SetStrProp(TObject* obj, const QString& name, const QString& value) {
  SetStrProp(obj, FindPropInfo(obj, name), value);
}

TObject* GetObjectProp(const TObject* obj, const TPropInfo* prop) {
  return prop->GetObject(obj);
}
TObject* GetObjectProp(const TObject* obj, const QString& name) {
  return GetObjectProp(obj, FindPropInfo(obj, name));
}
void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value) {
  prop->SetObject(obj, value);
}
void SetObjectProp(TObject* obj, const QString& name, TObject* value) {
  SetObjectProp(obj, FindPropInfo(obj, name), value);
}

// Only the name. Handlers assigned in code answer an empty string.
QString GetMethodProp(const TObject* obj, const TPropInfo* prop) {
  return prop->GetMethod(obj).Name;
}
QString GetMethodProp(const TObject* obj, const QString& name) {
  return GetMethodProp(obj, FindPropInfo(obj, name));
}

// An empty handler clears the event before any kind check. For a non-event property, SetMethod
// then raises the kind error itself.
void SetMethodProp(TObject* obj, const TPropInfo* prop, TObject* root, const QString& handler) {
  if (handler.isEmpty()) {
    prop->SetMethod(obj, TMethod{});
    return;
  }
  if (prop->Kind() != pkEvent) KindMismatch(prop);
  if (const auto* component = dynamic_cast<const TComponent*>(root);
      component && component->ComponentState().Contains(csDesigning)) {
    // A handler of the designer's own is bound; any other name is kept as it is.
    TObject* host = DesignHandlerHost();
    // With no host, or a host lacking the method, the event keeps only the name. The setter stores
    // such a value as a named event with no callable.
    const TMethodEntry* entry = host ? FindMethod(host->ClassType(), handler) : nullptr;
    // Signatures compare as typeid(void(Args...)), so parameter types must match exactly, with no
    // conversions.
    if (entry && *entry->Signature == *prop->Signature())
      prop->SetMethod(obj, TMethod{entry->Name, entry->Bind(host)});
    else
      prop->SetMethod(obj, TMethod{handler, {}});
    return;
  }
  // A null root cannot supply handlers and is reported as "Method ... not found".
  const TMethodEntry* entry = root ? FindMethod(root->ClassType(), handler) : nullptr;
  if (!entry) throw EPropertyError(QStringLiteral("Method %1 not found").arg(handler));
  if (*entry->Signature != *prop->Signature())
    throw EPropertyError(
        QStringLiteral("Method %1 is incompatible with event %2").arg(handler, prop->Name()));
  // The table's spelling of the name is stored, not the caller's, since look-up ignores case.
  prop->SetMethod(obj, TMethod{entry->Name, entry->Bind(root)});
}

bool IsStoredProp(const TObject* obj, const TPropInfo* prop) {
  return prop->IsStored(obj);
}

// Example: an Integer without a declared default is never default and is always written. An Int64
// without one is default only at 0. A null string list counts as empty.
bool IsDefaultPropValue(const TObject* obj, const TPropInfo* prop) {
  switch (prop->Kind()) {
  case pkBoolean:
  case pkChar:
  case pkEnumeration:
  case pkSet:
  case pkInteger:
    return prop->HasDefault() && prop->GetOrd(obj) == prop->DefaultOrd();
  case pkInt64:
    return prop->GetOrd(obj) == (prop->HasDefault() ? prop->DefaultOrd() : 0);
  case pkFloat:
    return prop->GetFloat(obj) == (prop->HasDefault() ? prop->DefaultFloat() : 0.0);
  case pkString:
    return prop->GetStr(obj) == (prop->HasDefault() ? prop->DefaultStr() : QString());
  case pkStringList: {
    auto* list = static_cast<TStrings*>(prop->GetObject(obj));
    return !list || list->Count() == 0;
  }
  case pkClass:
  case pkComponent:
    return prop->GetObject(obj) == nullptr;
  case pkEvent:
    return !prop->GetMethod(obj).Code.has_value();
  }
  // Reached only for a value outside TPropKind.
  return false;
}

// Most derived first, so a child's handler shadows a parent's of the same name. The returned
// pointer stays valid because tables are never erased.
const TMethodEntry* FindMethod(TClass cls, const QString& name) {
  for (TClass c = cls; c; c = c->Parent)
    for (const TMethodEntry& entry : OwnMethods(c))
      if (SameText(entry.Name, name)) return &entry;
  return nullptr;
}

// A parent's handler whose name a child already listed (ignoring case) is skipped, so each name
// appears once with the child's entry.
QStringList MethodNames(TClass cls, const std::type_info& signature) {
  QStringList names;
  for (TClass c = cls; c; c = c->Parent)
    for (const TMethodEntry& entry : OwnMethods(c))
      if (*entry.Signature == signature && !names.contains(entry.Name, Qt::CaseInsensitive))
        names << entry.Name;
  return names;
}

namespace {
// A plain global, read without RegistryMutex.
TObject* GDesignHandlerHost = nullptr;
} // namespace

void SetDesignHandlerHost(TObject* host) {
  GDesignHandlerHost = host;
}

TObject* DesignHandlerHost() {
  return GDesignHandlerHost;
}

// The first row whose name matches wins.
bool IdentToInt(const QString& ident, std::int64_t& value, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& entry : map) {
    if (SameText(QLatin1String(entry.Name), ident)) {
      value = entry.Value;
      return true;
    }
  }
  return false;
}

// The first row with the value names it, so a value with several names is written as the earliest.
bool IntToIdent(std::int64_t value, QString& ident, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& entry : map) {
    if (entry.Value == value) {
      ident = QLatin1String(entry.Name);
      return true;
    }
  }
  return false;
}

namespace {

// Entries are heap-allocated and never removed, so the references RegisterIntegerConsts hands out
// stay valid as the vector grows.
std::vector<std::unique_ptr<TIntegerIdents>>& IntegerIdentsRegistry() {
  static std::vector<std::unique_ptr<TIntegerIdents>> registry;
  return registry;
}

// The caller must hold RegistryMutex.
TIntegerIdents* FindIntegerIdentsLocked(const QString& typeName) {
  for (auto& idents : IntegerIdentsRegistry())
    if (SameText(idents->TypeName, typeName)) return idents.get();
  return nullptr;
}

} // namespace

// Registering a known name again overwrites the functions in the existing entry. Properties that
// already point at that entry see the new functions.
const TIntegerIdents& RegisterIntegerConsts(const QString& typeName, TIdentToInt identToInt,
                                            TIntToIdent intToIdent) {
  assert(identToInt && intToIdent);
  std::lock_guard lock(RegistryMutex());
  TIntegerIdents* idents = FindIntegerIdentsLocked(typeName);
  if (!idents) {
    IntegerIdentsRegistry().push_back(std::make_unique<TIntegerIdents>());
    idents = IntegerIdentsRegistry().back().get();
    idents->TypeName = typeName;
  }
  idents->IdentToInt = std::move(identToInt);
  idents->IntToIdent = std::move(intToIdent);
  return *idents;
}

const TIntegerIdents* FindIntegerIdents(const QString& typeName) {
  std::lock_guard lock(RegistryMutex());
  return FindIntegerIdentsLocked(typeName);
}

} // namespace platform
