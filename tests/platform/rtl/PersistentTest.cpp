// Persistent objects: assignment and its error, the class registry, collections and name paths.
#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

class TPen : public TPersistent {
  RYX_CLASS(TPen, TPersistent)
public:
  int Width = 1;

protected:
  // Copies Width when the destination is a TPen, and leaves every other destination to the base,
  // which raises "Cannot assign a ... to a ...". TPen does not override Assign, so b.Assign(&a)
  // reaches a's AssignTo.
  void AssignTo(TPersistent* dest) override {
    if (auto* pen = dynamic_cast<TPen*>(dest))
      pen->Width = Width;
    else
      inherited::AssignTo(dest);
  }
};

class TBrush : public TPersistent {
  RYX_CLASS(TBrush, TPersistent)
};

class TColumn : public TCollectionItem {
  RYX_CLASS(TColumn, TCollectionItem)
public:
  QString Title;
  // Handles copying on the destination side instead: a TColumn source copies Title, and any other
  // source goes to the base Assign.
  void Assign(TPersistent* source) override {
    if (auto* column = dynamic_cast<TColumn*>(source))
      Title = column->Title;
    else
      inherited::Assign(source);
  }

protected:
  // An empty Title falls back to the class name, e.g. "TColumn".
  QString GetDisplayName() const override { return Title.isEmpty() ? ClassName() : Title; }
};

// Counts the whole-collection updates it receives.
class TColumns : public TCollection {
  RYX_CLASS(TColumns, TCollection)
public:
  explicit TColumns(TPersistent* owner = nullptr) : TCollection(TColumn::StaticClass(), owner) {}
  int Updates = 0;

protected:
  // Counts only calls with a null item, which mark an update of the whole collection; per-item
  // updates are ignored.
  void Update(TCollectionItem* item) override {
    if (!item) ++Updates;
  }
};

class TGrid : public TComponent {
  RYX_CLASS(TGrid, TComponent)
public:
  TColumns* Columns() const { return FColumns.get(); }

private:
  // Publishing the collection under "Columns" is what lets name paths read "Grid1.Columns".
  static void Publish(TPublisher<TGrid>& p) { p.Property("Columns", &TGrid::FColumns); }
  // The collection is created with the grid as its owner, and the grid's unique_ptr frees it.
  std::unique_ptr<TColumns> FColumns = std::make_unique<TColumns>(this);
};

template <class F> QString ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

TEST(PersistentTest, AssignGoesThroughTheSourcesAssignTo) {
  TPen a, b;
  a.Width = 5;
  b.Assign(&a);
  EXPECT_EQ(b.Width, 5);
}

TEST(PersistentTest, AssignErrorNamesBothClasses) {
  TPen pen;
  TBrush brush;
  EXPECT_EQ(ErrorOf([&] { brush.Assign(&pen); }),
            QStringLiteral("Cannot assign a TPen to a TBrush"));
  EXPECT_EQ(ErrorOf([&] { pen.Assign(&brush); }),
            QStringLiteral("Cannot assign a TBrush to a TPen"));
  // A null source is named "nil" in the message.
  EXPECT_EQ(ErrorOf([&] { pen.Assign(nullptr); }), QStringLiteral("Cannot assign a nil to a TPen"));
  EXPECT_THROW(pen.Assign(&brush), EConvertError);
}

TEST(ClassRegistryTest, FindsRegisteredClassesByNameIgnoringCase) {
  RegisterClasses({TPen::StaticClass(), TBrush::StaticClass()});
  // Registering the same class twice has no effect. Lookups ignore case; GetClass answers null for
  // an unknown name, while FindClass throws EClassNotFound.
  RegisterClass(TPen::StaticClass()); // again: no effect
  EXPECT_EQ(FindClass("tpen"), TPen::StaticClass());
  EXPECT_EQ(GetClass("TBRUSH"), TBrush::StaticClass());
  UnRegisterClass(TBrush::StaticClass());
  EXPECT_EQ(GetClass("TBrush"), nullptr);
  EXPECT_EQ(ErrorOf([] { FindClass("TBrush"); }), QStringLiteral("Class TBrush not found"));
  EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
}

namespace other {
// A different descriptor that carries the same class name as the TPen above.
class TPen : public TPersistent {
  RYX_CLASS(TPen, TPersistent)
};
} // namespace other

TEST(ClassRegistryTest, AnotherClassOfTheSameNameIsRefused) {
  // TPen may already be registered by the test above, and re-registering the same class is
  // harmless; the other TPen is refused, and the name keeps resolving to the first one.
  RegisterClass(TPen::StaticClass());
  EXPECT_EQ(ErrorOf([] { RegisterClass(other::TPen::StaticClass()); }),
            QStringLiteral("A class named TPen already exists"));
  EXPECT_EQ(GetClass("TPen"), TPen::StaticClass());
}

TEST(CollectionTest, ItemsKeepOrderIdsAndIndexes) {
  TColumns columns;
  auto* a = columns.AddAs<TColumn>();
  auto* b = columns.AddAs<TColumn>();
  // Insert(0) puts c in front, giving the order c, a, b, while IDs follow creation order, 0, 1, 2,
  // whatever the position.
  auto* c = static_cast<TColumn*>(columns.Insert(0));
  EXPECT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns.Items(0), c);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ((std::vector{a->ID(), b->ID(), c->ID()}), (std::vector{0, 1, 2}));

  // Moving c to index 2 gives a, b, c. Deleting index 0 removes a, and freeing b takes it out of
  // the collection, which leaves only c, now at index 0.
  c->SetIndex(2);
  EXPECT_EQ(columns.Items(2), c);
  columns.Delete(0); // a
  EXPECT_EQ(columns.FindItemID(0), nullptr);
  EXPECT_EQ(columns.FindItemID(2), c);
  b->Free();
  EXPECT_EQ(columns.Count(), 1);
  EXPECT_EQ(c->Index(), 0);
  EXPECT_EQ(columns.AddAs<TColumn>()->ID(), 3); // ids are never reused

  EXPECT_EQ(ErrorOf([&] { columns.Items(2); }), QStringLiteral("List index out of bounds (2)"));
  // Insert accepts positions up to Count, which is 1 here, so 5 is out of bounds.
  EXPECT_EQ(ErrorOf([&] { columns.Insert(5); }), QStringLiteral("List index out of bounds (5)"));
  EXPECT_EQ(c->DisplayName(), QStringLiteral("TColumn"));
  c->Title = "Amount";
  EXPECT_EQ(c->DisplayName(), QStringLiteral("Amount"));
}

TEST(CollectionTest, AssignCopiesItemsAndUpdatesOnce) {
  TColumns source, target;
  source.AddAs<TColumn>()->Title = "A";
  source.AddAs<TColumn>()->Title = "B";
  // The Add may itself count as an update, so the counter is reset afterwards to count only what
  // Assign causes. Assign then replaces the existing item rather than appending, giving 2 items
  // and not 3, in a single whole-collection update.
  target.Add();
  target.Updates = 0;
  target.Assign(&source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.ItemsAs<TColumn>(1)->Title, QStringLiteral("B"));
  EXPECT_EQ(target.Updates, 1);
  TPen pen;
  EXPECT_EQ(ErrorOf([&] { target.Assign(&pen); }),
            QStringLiteral("Cannot assign a TPen to a TColumns"));
}

TEST(CollectionTest, ItemsMoveBetweenCollections) {
  TColumns first, second;
  TCollectionItem* item = first.Add();
  // SetCollection takes the item out of its current collection and appends it to the new one.
  item->SetCollection(&second);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Items(0), item);
  EXPECT_EQ(item->Collection(), &second);
}

TEST(CollectionTest, NamePathsFollowTheOwnersPublishedProperty) {
  TComponentPtr<TGrid> grid(TComponent::Create<TGrid>(nullptr));
  grid->SetName("Grid1");
  grid->Columns()->Add();
  grid->Columns()->Add();
  EXPECT_EQ(grid->Columns()->GetNamePath(), QStringLiteral("Grid1.Columns"));
  EXPECT_EQ(grid->Columns()->Items(1)->GetNamePath(), QStringLiteral("Grid1.Columns[1]"));
  TColumns loose;
  // A collection without an owner, and a plain persistent object, fall back to their class name.
  EXPECT_EQ(loose.GetNamePath(), QStringLiteral("TColumns"));
  TPen pen;
  EXPECT_EQ(pen.GetNamePath(), QStringLiteral("TPen"));
}

} // namespace
