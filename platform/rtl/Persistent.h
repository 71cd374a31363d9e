// Objects that can be assigned and streamed (TPersistent), the registry of classes that form files
// may name, and collections of owned items (TCollection, TCollectionItem).
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

class TFiler;

class TPersistent : public TObject {
  RYX_CLASS(TPersistent, TObject)
public:
  // Copies source into this object: source->AssignTo(this), which by default refuses with
  // AssignError. A null source is refused as "nil".
  virtual void Assign(TPersistent* source);
  // Values that are not published properties; a form file reads and writes them through filer.
  virtual void DefineProperties(TFiler& filer);
  // The object this one belongs to, for name paths (a collection's owner, a component's owner).
  virtual TPersistent* GetOwner() const;
  // The object's path as the designer shows it: the class name, after the owner's path and a
  // dot when the owner has one.
  virtual QString GetNamePath() const;

protected:
  // Copies this object into dest; the default refuses with dest->AssignError(this).
  virtual void AssignTo(TPersistent* dest);
  // Raises EConvertError "Cannot assign a %s to a %s" (source's class name, "nil" for null,
  // then this object's class name).
  [[noreturn]] void AssignError(TPersistent* source);
};

// The classes a form file may name. Registering the same class again does nothing; another
// class of the same name raises EFilerError "A class named %s already exists".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// By name, case-insensitive: FindClass raises EClassNotFound "Class %s not found"; GetClass
// answers null.
TClass FindClass(const QString& name);
TClass GetClass(const QString& name);

class TCollection;

// An item of a TCollection. Item classes must be default-constructible; the collection creates
// them (TCollection::Add) and owns them.
class TCollectionItem : public TPersistent {
  RYX_CLASS(TCollectionItem, TPersistent)
public:
  TCollectionItem() = default;
  ~TCollectionItem() override = default;

  TCollection* Collection() const { return FCollection; }
  // Moves the item to the end of another collection, which then owns it.
  void SetCollection(TCollection* collection);
  // Position in the collection, -1 when in none.
  int Index() const;
  virtual void SetIndex(int index);
  // Unique within the collection; given when the item is added.
  int ID() const { return FID; }
  // Shown by editors; the class name unless an item class says otherwise.
  QString DisplayName() const { return GetDisplayName(); }
  virtual void SetDisplayName(const QString& name);

  TPersistent* GetOwner() const override;
  // "<collection path>[<index>]".
  QString GetNamePath() const override;

  // Deletes the item (from its collection when it is in one).
  void Free();

protected:
  virtual QString GetDisplayName() const;
  // Tells the collection that this item (or, with allItems, every item) changed.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

// An ordered list of owned items of one item class.
class TCollection : public TPersistent {
  RYX_CLASS(TCollection, TPersistent)
public:
  // The collection of itemClass (TCollectionItem or a descendant), belonging to owner.
  explicit TCollection(TClass itemClass = TCollectionItem::StaticClass(),
                       TPersistent* owner = nullptr);
  ~TCollection() override;

  TClass ItemClass() const { return FItemClass; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at index; a bad index raises EListError "List index out of bounds (%d)".
  TCollectionItem* Items(int index) const;
  template <class I> I* ItemsAs(int index) const { return As<I>(Items(index)); }

  // A new item of ItemClass at the end (Add) or at index (Insert).
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  template <class I> I* AddAs() { return As<I>(Add()); }
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;

  // Nested; Update(nullptr) runs once when the outermost EndUpdate ends.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // From another collection: the items are cleared, then one new item per source item is
  // assigned from it.
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override { return FOwner; }
  // "<owner path>.<property name>" when the owner publishes this collection; else the class name.
  QString GetNamePath() const override;

protected:
  // Called after item changed (null: the whole collection), unless updates are pending.
  virtual void Update(TCollectionItem* item);
  // Called when an item was added (after) or is about to be deleted or moved out (before).
  virtual void Added(TCollectionItem* item);
  virtual void Deleting(TCollectionItem* item);
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(std::unique_ptr<TCollectionItem> item, int index);
  std::unique_ptr<TCollectionItem> ExtractItem(TCollectionItem* item);
  std::unique_ptr<TCollectionItem> ExtractAt(int index);
  void MoveItem(int curIndex, int newIndex);
  void CheckIndex(int index) const;

  TClass FItemClass;
  TPersistent* FOwner;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};

} // namespace platform
