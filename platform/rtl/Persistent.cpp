// Assignment between persistent objects, the class registry, and collections.
#include "platform/rtl/Persistent.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <unordered_map>

namespace platform {

// Dispatch goes through the source's AssignTo, so either side's class can implement the copy; a
// null source raises "Cannot assign a nil to a ...".
void TPersistent::Assign(TPersistent* source) {
  if (source)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) {
  // Reached when neither side handles the pair, giving e.g. "Cannot assign a TFont to a TList".
  dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source) {
  const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

void TPersistent::DefineProperties(TFiler&) {}

TPersistent* TPersistent::GetOwner() const {
  return nullptr;
}

QString TPersistent::GetNamePath() const {
  // The owner's path is prepended with a '.', and an owner whose path is empty leaves only the
  // class name.
  QString path = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const QString ownerPath = owner->GetNamePath();
    if (!ownerPath.isEmpty()) path = ownerPath + QLatin1Char('.') + path;
  }
  return path;
}

// ---- class registry

namespace {

struct TClassRegistry {
  std::mutex Mutex;
  // Upper-casing the key makes names match regardless of case, so "tbutton" finds TButton.
  std::unordered_map<QString, TClass> ByName; // keyed by the upper-case name
};

TClassRegistry& Registry() {
  static TClassRegistry registry;
  return registry;
}

} // namespace

void RegisterClass(TClass cls) {
  TClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  auto [it, inserted] = registry.ByName.emplace(UpperCase(cls->ClassName()), cls);
  // Registering the same descriptor twice does nothing; a different class with the same name,
  // compared ignoring case, raises.
  if (!inserted && it->second != cls)
    throw EFilerError(QStringLiteral("A class named %1 already exists").arg(cls->ClassName()));
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass cls : classes)
    RegisterClass(cls);
}

void UnRegisterClass(TClass cls) {
  TClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  auto it = registry.ByName.find(UpperCase(cls->ClassName()));
  // Removes the entry only when it is this very descriptor, so unregistering one class never drops
  // another that holds the name.
  if (it != registry.ByName.end() && it->second == cls) registry.ByName.erase(it);
}

TClass GetClass(const QString& name) {
  TClassRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  auto it = registry.ByName.find(UpperCase(name));
  return it == registry.ByName.end() ? nullptr : it->second;
}

TClass FindClass(const QString& name) {
  TClass cls = GetClass(name);
  // Unlike GetClass, which returns null for an unknown name, this raises.
  if (!cls) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
  return cls;
}

// ---- collection items

void TCollectionItem::SetCollection(TCollection* collection) {
  assert(collection && "an item always belongs to a collection once added");
  if (collection == FCollection) return;
  std::unique_ptr<TCollectionItem> self =
      FCollection ? FCollection->ExtractItem(this) : std::unique_ptr<TCollectionItem>(this);
  collection->InsertItem(std::move(self), collection->Count());
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  // Index is a linear search, so calling it per item over a collection is quadratic.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return static_cast<int>(i);
  return -1;
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  // Does nothing for an item without a collection; MoveItem clamps an index that is out of range.
  if (current < 0 || current == index) return;
  FCollection->MoveItem(current, index);
}

void TCollectionItem::SetDisplayName(const QString&) {
  // The text is ignored; only a change notification for this item is sent.
  Changed(false);
}

QString TCollectionItem::GetDisplayName() const {
  return ClassName();
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

QString TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  // For a collection whose path is "Form1.Columns", the third item gives "Form1.Columns[2]".
  return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
}

void TCollectionItem::Free() {
  if (FCollection) {
    // Delete discards the unique_ptr that ExtractItem returns, which destroys this item.
    FCollection->Delete(Index());
  } else {
    // An unowned item deletes itself, so the pointer must not be used after Free.
    std::unique_ptr<TCollectionItem> self(this);
  }
}

void TCollectionItem::Changed(bool allItems) {
  // Suppressed while an update is open; allItems passes null, which means the whole collection.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

// ---- collections

TCollection::TCollection(TClass itemClass, TPersistent* owner)
    : FItemClass(itemClass), FOwner(owner) {
  assert(itemClass && itemClass->InheritsFrom(TCollectionItem::StaticClass()));
}

TCollection::~TCollection() {
  // The count is never lowered again, and each item's FCollection is cleared before it is
  // destroyed, so its destructor sees no collection.
  ++FUpdateCount; // no Update calls while the items go
  while (!FItems.empty()) {
    std::unique_ptr<TCollectionItem> item = std::move(FItems.back());
    FItems.pop_back();
    item->FCollection = nullptr;
  }
}

TCollectionItem* TCollection::Items(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].get();
}

void TCollection::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TCollectionItem* TCollection::Add() {
  return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  // The factory gets a null owner; abstract classes have a null factory or return null, and both
  // raise AbstractError.
  TObject* made = FItemClass->Factory ? FItemClass->Factory(nullptr) : nullptr;
  if (!made) AbstractError();
  // The static_cast relies on the constructor's check that the item class derives from
  // TCollectionItem.
  std::unique_ptr<TCollectionItem> item(static_cast<TCollectionItem*>(made));
  TCollectionItem* raw = item.get();
  InsertItem(std::move(item), index);
  return raw;
}

void TCollection::InsertItem(std::unique_ptr<TCollectionItem> item, int index) {
  TCollectionItem* raw = item.get();
  raw->FCollection = this;
  // IDs only increase and are never reused in a collection, even after deletes, so FindItemID
  // finds at most one item.
  raw->FID = FNextID++;
  FItems.insert(FItems.begin() + index, std::move(item));
  Added(raw);
  Changed();
}

std::unique_ptr<TCollectionItem> TCollection::ExtractItem(TCollectionItem* item) {
  const int index = item->Index();
  assert(index >= 0);
  return ExtractAt(index);
}

std::unique_ptr<TCollectionItem> TCollection::ExtractAt(int index) {
  TCollectionItem* item = FItems[static_cast<std::size_t>(index)].get();
  // The Deleting hook runs while the item is still in the list.
  Deleting(item);
  // Deleting may have moved items about.
  if (index >= Count() || FItems[static_cast<std::size_t>(index)].get() != item)
    index = item->Index();
  std::unique_ptr<TCollectionItem> owned = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  owned->FCollection = nullptr;
  Changed();
  return owned;
}

void TCollection::MoveItem(int curIndex, int newIndex) {
  // Out-of-range targets are clamped: moving to 10 in a three-item list lands at index 2.
  newIndex = std::clamp(newIndex, 0, Count() - 1);
  std::unique_ptr<TCollectionItem> item = std::move(FItems[static_cast<std::size_t>(curIndex)]);
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, std::move(item));
  Changed();
}

void TCollection::Delete(int index) {
  CheckIndex(index);
  ExtractItem(FItems[static_cast<std::size_t>(index)].get());
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // The update bracket turns the removals into a single Changed at the end; the catch closes the
  // bracket before rethrowing.
  BeginUpdate();
  try {
    // From the end, so each item leaves without a search or a shift of the others.
    while (!FItems.empty())
      ExtractAt(Count() - 1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (const auto& item : FItems)
    if (item->FID == id) return item.get();
  return nullptr;
}

void TCollection::BeginUpdate() {
  ++FUpdateCount;
}

void TCollection::EndUpdate() {
  assert(FUpdateCount > 0);
  // Only the outermost EndUpdate sends the change notification.
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Without this early return, Clear would empty the source before it is copied.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    // Each new item copies the matching source item through its own Assign.
    for (int i = 0; i < other->Count(); ++i)
      Add()->Assign(other->Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QString TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const QString ownerPath = owner->GetNamePath();
  if (ownerPath.isEmpty()) return ClassName();
  // The name comes from the owner's class property that holds this collection, e.g.
  // "Form1.Columns"; without one, only the class name remains.
  for (const TPropInfo* prop : GetPropList(owner))
    if (prop->Kind() == pkClass && prop->GetObject(owner) == this)
      return ownerPath + QLatin1Char('.') + prop->Name();
  return ClassName();
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Added(TCollectionItem*) {}
void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Changed() {
  // A null item tells Update that the whole collection changed.
  if (FUpdateCount == 0) Update(nullptr);
}

} // namespace platform
