// Component lifecycle: two-phase create and free, refusals, notifications, weak references,
// ownership and names.
#include "platform/rtl/Component.h"
#include "platform/rtl/Application.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::TComponent;
using platform::TComponentRef;
using platform::TOperation;

// What the components of one test saw, in order.
QStringList gLog;

// Logs the notifications it receives, naming the component's dynamic class and a virtual's answer.
class TWatcher : public TComponent {
  RYX_CLASS(TWatcher, TComponent)
public:
  virtual QString Kind() const { return QStringLiteral("watcher"); }
  // The "~Name" entries let the tests check the order in which destructors run.
  ~TWatcher() override { gLog << QStringLiteral("~") + Name(); }

protected:
  // The inherited call comes first so the base class still handles the operation; the component's
  // own insertion or removal is not logged, and a component that is not a TWatcher logs an empty
  // kind, as in "Form:insert TComponent ".
  void Notification(TComponent* c, TOperation operation) override {
    inherited::Notification(c, operation);
    if (c == this) return;
    const auto* w = dynamic_cast<const TWatcher*>(c);
    gLog << QStringLiteral("%1:%2 %3 %4")
                .arg(Name(), operation == platform::opInsert ? "insert" : "remove", c->ClassName(),
                     w ? w->Kind() : QString());
  }
};

// A derived class whose virtuals must still answer while remove notifications go out.
class TGadget : public TWatcher {
  RYX_CLASS(TGadget, TWatcher)
public:
  QString Kind() const override { return QStringLiteral("gadget"); }
};

// Refuses to be freed on its own while Refuse is set.
class TGuarded : public TWatcher {
  RYX_CLASS(TGuarded, TWatcher)
public:
  bool Refuse = true;

protected:
  // Throwing here makes Free fail before anything changes, as RefusedFreeChangesNothing checks;
  // components freed along with their owner are not stopped by it.
  void BeforeDestruction() override {
    if (Refuse) throw platform::EComponentError(QStringLiteral("refused"));
  }
};

// Logs its Destroying call with a virtual's answer (only right at the full dynamic type).
class TMortal : public TGadget {
  RYX_CLASS(TMortal, TGadget)
public:
  QString Kind() const override { return QStringLiteral("mortal"); }
  bool ThrowFromDestroying = false;

protected:
  // The entry is logged before the optional throw, so a failing call still shows in the log;
  // "mortal" in it proves the call reached the full dynamic type.
  void Destroying() override {
    gLog << QStringLiteral("destroying %1 %2").arg(Name(), Kind());
    if (ThrowFromDestroying) throw platform::Exception(QStringLiteral("destroying failed"));
    inherited::Destroying();
  }
};

// Looks at its owner in its constructor (insertion happens afterwards).
class TOwnerAware : public TComponent {
  RYX_CLASS(TOwnerAware, TComponent)
public:
  // The owner is given to the constructor, so its designing state can be read before the component
  // is inserted into it.
  explicit TOwnerAware(TComponent* owner)
      : OwnerWasDesigning(owner && owner->ComponentState().Contains(platform::csDesigning)) {}
  bool OwnerWasDesigning;
};

// Overrides Notification without a class descriptor of its own (its ClassType is TComponent's).
class TUndeclared : public TComponent {
protected:
  // No class declaration macro here, yet the override still runs: its log line comes first in
  // NotificationsReachEveryComponentThatMayActOnThem.
  void Notification(TComponent* c, TOperation operation) override {
    TComponent::Notification(c, operation);
    if (c != this) gLog << QStringLiteral("Undeclared:%1").arg(c->Name());
  }
};

// Declares itself but leaves Notification to TComponent.
class TQuiet : public TComponent {
  RYX_CLASS(TQuiet, TComponent)
};

// The name is set only after creation has inserted the component, so every insert notification
// sees an empty name.
template <class T> T* Make(TComponent* owner, const QString& name) {
  T* c = TComponent::Create<T>(owner);
  c->SetName(name);
  return c;
}

// gLog is global, so it is cleared before and after each test to keep entries from crossing
// between tests.
class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override { gLog.clear(); }
  void TearDown() override { gLog.clear(); }
};

// "TGadget gadget" shows that the insertion is announced only after the derived constructor has
// finished; Form logs because it owns the new component.
TEST_F(ComponentTest, InsertNotificationSeesTheDerivedClass) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  Make<TGadget>(form.get(), "");
  EXPECT_EQ(gLog, QStringList{"Form:insert TGadget gadget"});
}

// Expected order: subscribers made with FreeNotification, then the owner's other components, then
// the owner itself, then the destructor; the owner is left holding only Sibling.
TEST_F(ComponentTest, FreeSendsRemoveWhileTheObjectIsStillItsDerivedClass) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  platform::TComponentPtr<TWatcher> outsider(Make<TWatcher>(nullptr, "Outsider"));
  TGadget* gadget = Make<TGadget>(form.get(), "Gadget");
  TWatcher* sibling = Make<TWatcher>(form.get(), "Sibling");
  gadget->FreeNotification(outsider.get());
  gLog.clear();

  gadget->Free();

  // The owner forwards the notification to its other components before looking at it itself.
  EXPECT_EQ(gLog, (QStringList{"Outsider:remove TGadget gadget", "Sibling:remove TGadget gadget",
                               "Form:remove TGadget gadget", "~Gadget"}));
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), sibling);
}

// Trace: B goes first as the last component, then A's own component A1, then A, then Form; Form
// hears only of its direct components B and A, so it logs two removals and none for A1.
TEST_F(ComponentTest, OwnerFreesItsComponentsLastToFirstBeforeItself) {
  TWatcher* form = Make<TWatcher>(nullptr, "Form");
  TWatcher* a = Make<TWatcher>(form, "A");
  Make<TWatcher>(a, "A1");
  Make<TWatcher>(form, "B");
  gLog.clear();

  form->Free();

  EXPECT_EQ(gLog.filter(QRegularExpression("^~|^Form:")),
            (QStringList{"Form:remove TWatcher watcher", "~B", "~A1",
                         "Form:remove TWatcher watcher", "~A", "~Form"}));
}

// TGuarded would refuse a Free of its own, but the reference still clears because the owner
// destroys it without asking.
TEST_F(ComponentTest, ComponentsFreedWithTheirOwnerAreNotAsked) {
  TWatcher* form = Make<TWatcher>(nullptr, "Form");
  TGuarded* guarded = Make<TGuarded>(form, "Guarded");
  TComponentRef<TGuarded> ref(guarded);
  form->Free(); // the guarded component is not asked: it goes with its owner
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(gLog.contains("~Guarded"));
}

// A plain delete through std::unique_ptr must run the same teardown as Free.
TEST_F(ComponentTest, DeletingAnOwnerDirectlyStillFreesItsComponents) {
  auto owner = std::make_unique<TWatcher>();
  owner->SetName("Owner");
  TComponentRef<TWatcher> child(Make<TWatcher>(owner.get(), "Child"));
  owner.reset(); // as Free: the child goes first, then the owner's destructors
  EXPECT_EQ(child.Get(), nullptr);
  EXPECT_EQ(gLog.filter(QRegularExpression("^~")), (QStringList{"~Child", "~Owner"}));
}

// Table-driven: each row tears the same tree down one way and compares the Destroying and
// destructor entries, and also checks that the whole tree's Destroying calls come before any
// notification or destructor.
TEST_F(ComponentTest, DestroyingComesOnceAtFullTypeBeforeAnyNotificationOrDestructor) {
  enum class TWay { Free, OwnerFreed, DestroyComponents, ComponentPtr, Delete, DeleteOwner };
  struct TCase {
    const char* Name;
    TWay Way;
    // Destroying calls (+) and destructors (~) in order; each component once.
    const char* Sequence;
    // The Destroying calls made before any notification or destructor.
    const char* Leading;
  };
  // DestroyComponents frees the owner's trees one at a time, last first, so only B's Destroying
  // leads; Form is not destroyed and logs none.
  static constexpr TCase cases[] = {
      {"Free", TWay::Free, "+A +A1 ~A1 ~A", "A A1"},
      {"freed with the owner", TWay::OwnerFreed, "+Form +A +A1 +B ~B ~A1 ~A ~Form", "Form A A1 B"},
      {"DestroyComponents frees one tree after another", TWay::DestroyComponents,
       "+B ~B +A +A1 ~A1 ~A", "B"},
      {"TComponentPtr", TWay::ComponentPtr, "+Form +A +A1 +B ~B ~A1 ~A ~Form", "Form A A1 B"},
      {"delete", TWay::Delete, "+A +A1 ~A1 ~A", "A A1"},
      {"delete of the owner", TWay::DeleteOwner, "+Form +A +A1 +B ~B ~A1 ~A ~Form", "Form A A1 B"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    platform::TComponentPtr<TMortal> form(Make<TMortal>(nullptr, "Form"));
    TMortal* a = Make<TMortal>(form.get(), "A");
    Make<TMortal>(a, "A1");
    Make<TMortal>(form.get(), "B");
    gLog.clear();

    switch (row.Way) {
    case TWay::Free:
      a->Free();
      break;
    case TWay::OwnerFreed:
      // release() hands the object to Free so that the TComponentPtr does not free it again.
      form.release()->Free();
      break;
    case TWay::DestroyComponents:
      form->DestroyComponents();
      break;
    case TWay::ComponentPtr:
      form.reset();
      break;
    case TWay::Delete:
      delete a;
      break;
    case TWay::DeleteOwner:
      // Same as above: release() stops the TComponentPtr from deleting Form a second time.
      delete form.release();
      break;
    }

    // "+X" in a row expands to the line TMortal::Destroying logs for X; destructor steps stay as
    // written.
    QStringList sequence;
    for (const QString& step : QString::fromLatin1(row.Sequence).split(' ')) {
      sequence << (step.startsWith('+') ? QStringLiteral("destroying %1 mortal").arg(step.mid(1))
                                        : step);
    }
    QStringList leading;
    for (const QString& name : QString::fromLatin1(row.Leading).split(' '))
      leading << QStringLiteral("destroying %1 mortal").arg(name);
    EXPECT_EQ(gLog.filter(QRegularExpression("^destroying |^~")), sequence);
    // Checks that the log starts with the leading Destroying calls; the whole log is printed on
    // failure.
    EXPECT_EQ(gLog.mid(0, leading.size()), leading) << gLog.join('\n').toStdString();
    gLog.clear();
  }
}

// An exception from Destroying goes to the application's handler rather than out of Free, and the
// child, the destructors and the owner's list are all still handled.
TEST_F(ComponentTest, AFailingDestroyingIsReportedAndTheTeardownGoesOn) {
  QStringList reported;
  platform::Application()->SetOnException(
      [&](platform::TObject*, const std::exception& e) { reported << e.what(); });
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  TMortal* failing = Make<TMortal>(form.get(), "Failing");
  failing->ThrowFromDestroying = true; // throws before its inherited Destroying
  Make<TMortal>(failing, "Child");
  TComponentRef<TMortal> ref(failing);
  gLog.clear();

  failing->Free();
  // The handler captures a local list by reference, so it is reset before that list goes out of
  // scope.
  platform::Application()->SetOnException(nullptr);

  EXPECT_EQ(reported, QStringList{"destroying failed"});
  EXPECT_EQ(
      gLog.filter(QRegularExpression("^destroying |^~")),
      (QStringList{"destroying Failing mortal", "destroying Child mortal", "~Child", "~Failing"}));
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(form->ComponentCount(), 0);
}

// Before, Guarded and After give Guarded index 1; the empty log shows that the refusal comes
// before any Destroying call in the tree, since Child would have logged one.
TEST_F(ComponentTest, RefusedFreeChangesNothing) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  platform::TComponentPtr<TWatcher> outsider(Make<TWatcher>(nullptr, "Outsider"));
  Make<TWatcher>(form.get(), "Before");
  TGuarded* guarded = Make<TGuarded>(form.get(), "Guarded");
  TWatcher* child = Make<TMortal>(guarded, "Child"); // logs a Destroying call
  Make<TWatcher>(form.get(), "After");
  guarded->FreeNotification(outsider.get());
  TComponentRef<TGuarded> ref(guarded);
  gLog.clear();

  EXPECT_THROW(guarded->Free(), platform::EComponentError);

  EXPECT_TRUE(gLog.isEmpty());
  EXPECT_EQ(ref.Get(), guarded);
  EXPECT_EQ(guarded->Owner(), form.get());
  EXPECT_EQ(guarded->ComponentIndex(), 1);
  EXPECT_EQ(guarded->Name(), QStringLiteral("Guarded"));
  EXPECT_EQ(form->FindComponent("guarded"), guarded);
  EXPECT_EQ(guarded->ComponentCount(), 1);
  EXPECT_EQ(child->Owner(), guarded);
  EXPECT_FALSE(guarded->ComponentState().Contains(platform::csDestroying));
  EXPECT_FALSE(child->ComponentState().Contains(platform::csDestroying));

  // Still subscribed: a later successful free notifies the outsider.
  guarded->Refuse = false;
  gLog.clear();
  guarded->Free();
  EXPECT_TRUE(gLog.contains("Outsider:remove TGuarded watcher"));
  EXPECT_EQ(ref.Get(), nullptr);
}

// FreeAndNil sets the pointer to null only when the free succeeds.
TEST_F(ComponentTest, FreeAndNilKeepsThePointerWhenRefused) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  TGuarded* guarded = Make<TGuarded>(form.get(), "Guarded");
  TGuarded* p = guarded;
  EXPECT_THROW(TComponent::FreeAndNil(p), platform::EComponentError);
  EXPECT_EQ(p, guarded);
  guarded->Refuse = false;
  TComponent::FreeAndNil(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(form->ComponentCount(), 0);
}

// References work in objects that are not components, and a copy and a reference typed as the base
// class are cleared as well.
TEST_F(ComponentTest, ReferencesClearWhenTheTargetIsFreed) {
  struct THolder { // not a component
    TComponentRef<TWatcher> Ref;
  };
  TWatcher* form = Make<TWatcher>(nullptr, "Form");
  TWatcher* child = Make<TWatcher>(form, "Child");
  THolder holder{child};
  TComponentRef<TWatcher> copy = holder.Ref;
  TComponentRef<TComponent> asBase(child);
  EXPECT_EQ(copy.Get(), child);
  EXPECT_EQ(copy->Name(), QStringLiteral("Child"));

  form->Free(); // frees the child with it

  EXPECT_EQ(holder.Ref.Get(), nullptr);
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(asBase.Get(), nullptr);
  EXPECT_FALSE(holder.Ref);
  holder.Ref = nullptr;
  EXPECT_EQ(holder.Ref.Get(), nullptr);
}

// The subscription works both ways: once b is freed, a drops it, so freeing a later logs nothing
// for b; RemoveFreeNotification cancels it, so freeing D is silent in C.
TEST_F(ComponentTest, FreeNotificationWorksBothWaysAndUnsubscribes) {
  platform::TComponentPtr<TWatcher> a(Make<TWatcher>(nullptr, "A"));
  TWatcher* b = Make<TWatcher>(nullptr, "B");
  a->FreeNotification(b);
  b->Free(); // a hears of it, and forgets b
  EXPECT_EQ(gLog, (QStringList{"A:remove TWatcher watcher", "~B"}));
  gLog.clear();
  a.reset(); // must not notify the freed b
  EXPECT_EQ(gLog, QStringList{"~A"});

  TWatcher* c = Make<TWatcher>(nullptr, "C");
  TWatcher* d = Make<TWatcher>(nullptr, "D");
  c->FreeNotification(d);
  c->RemoveFreeNotification(d);
  gLog.clear();
  d->Free();
  c->Free();
  EXPECT_EQ(gLog, (QStringList{"~D", "~C"}));
}

// csDesigning is inherited from the owner during creation.
TEST_F(ComponentTest, ConstructorMaySeeTheOwner) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  form->SetDesigning(true);
  auto* c = TComponent::Create<TOwnerAware>(form.get());
  EXPECT_TRUE(c->OwnerWasDesigning);
  EXPECT_TRUE(c->ComponentState().Contains(platform::csDesigning));
  EXPECT_EQ(c->Owner(), form.get());
}

// The class descriptor's Factory creates the component and inserts it into the given owner.
TEST_F(ComponentTest, FactoryCreatesIntoTheOwner) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  platform::TObject* made = TGadget::StaticClass()->Factory(form.get());
  EXPECT_EQ(made->ClassName(), QStringLiteral("TGadget"));
  EXPECT_EQ(form->Components(0), made);
}

// Duplicates are found regardless of case; a leading digit, a space or a dot is refused, while a
// leading underscore and the empty name are accepted; a refused name keeps the old one. Each row
// frees its "Mine" so the next row can use that name again.
TEST_F(ComponentTest, NamesAreValidatedWithTheFrameworkTexts) {
  struct TCase {
    const char* Name;
    const char* Error; // null: accepted
  };
  static constexpr TCase cases[] = {
      {"Existing", "A component named Existing already exists"},
      {"EXISTING", "A component named EXISTING already exists"},
      {"1Band", "'1Band' is not a valid component name"},
      {"Two Words", "'Two Words' is not a valid component name"},
      {"A.B", "'A.B' is not a valid component name"},
      {"_Fresh9", nullptr},
      {"", nullptr},
  };
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  Make<TComponent>(form.get(), "Existing");
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TComponent* c = Make<TComponent>(form.get(), "Mine");
    if (row.Error) {
      try {
        c->SetName(row.Name);
        ADD_FAILURE() << "accepted";
      } catch (const platform::EComponentError& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(row.Error));
      }
      EXPECT_EQ(c->Name(), QStringLiteral("Mine"));
    } else {
      c->SetName(row.Name);
      EXPECT_EQ(c->Name(), QString::fromLatin1(row.Name));
    }
    c->Free();
  }
}

// Renaming to one's own name in another case is no clash; any number of empty names may coexist,
// and FindComponent("") finds none of them.
TEST_F(ComponentTest, RenameInOtherCaseAndEmptyNamesAreAllowed) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent* band = Make<TComponent>(form.get(), "Band");
  band->SetName("BAND");
  EXPECT_EQ(band->Name(), QStringLiteral("BAND"));
  EXPECT_EQ(form->FindComponent("band"), band);
  Make<TComponent>(form.get(), "");
  Make<TComponent>(form.get(), "");
  EXPECT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->FindComponent(""), nullptr);
}

// A name clash on insertion leaves the component with its old owner; once renamed, insertion moves
// it and takes it off the old owner's list.
TEST_F(ComponentTest, InsertingAClashingNameChangesNothing) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  platform::TComponentPtr<TComponent> other(TComponent::Create(nullptr));
  Make<TComponent>(form.get(), "Label1");
  TComponent* moving = Make<TComponent>(other.get(), "label1");
  try {
    form->InsertComponent(moving);
    ADD_FAILURE() << "accepted";
  } catch (const platform::EComponentError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("A component named label1 already exists"));
  }
  EXPECT_EQ(moving->Owner(), other.get());
  EXPECT_EQ(form->ComponentCount(), 1);

  moving->SetName("Label2");
  form->InsertComponent(moving);
  EXPECT_EQ(moving->Owner(), form.get());
  EXPECT_EQ(other->ComponentCount(), 0);
}

// Moving C to index 0 shifts A to 1 and B to 2; an index past the end throws EListError naming the
// index.
TEST_F(ComponentTest, ComponentIndexMovesWithinTheOwner) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent* a = Make<TComponent>(form.get(), "A");
  TComponent* b = Make<TComponent>(form.get(), "B");
  TComponent* c = Make<TComponent>(form.get(), "C");
  c->SetComponentIndex(0);
  EXPECT_EQ(form->Components(0), c);
  EXPECT_EQ(form->Components(1), a);
  EXPECT_EQ(b->ComponentIndex(), 2);
  try {
    form->Components(3);
    ADD_FAILURE();
  } catch (const platform::EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (3)"));
  }
}

// Throws from its remove notification; the teardown of the freed component must still finish.
class TThrowingWatcher : public TComponent {
  RYX_CLASS(TThrowingWatcher, TComponent)
protected:
  // Throws only for other components' removals, so its own destruction goes through.
  void Notification(TComponent* c, TOperation operation) override {
    inherited::Notification(c, operation);
    if (operation == platform::opRemove && c != this)
      throw platform::Exception(QStringLiteral("notification failed"));
  }
};

// The throwing owner's exception reaches the handler, and the child is still taken off the list
// and its reference cleared.
TEST_F(ComponentTest, ExceptionsFromRemoveNotificationsGoToTheApplication) {
  QStringList reported;
  platform::Application()->SetOnException(
      [&](platform::TObject*, const std::exception& e) { reported << e.what(); });
  platform::TComponentPtr<TThrowingWatcher> form(TComponent::Create<TThrowingWatcher>(nullptr));
  TComponent* child = TComponent::Create(form.get());
  TComponentRef<TComponent> ref(child);
  child->Free();
  platform::Application()->SetOnException(nullptr);
  EXPECT_EQ(reported, QStringList{"notification failed"});
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(ref.Get(), nullptr);
}

// When the handler itself throws, teardown finishes first (all three references clear), and only
// then does the first failure leave Free, with the handler's text wrapped around it.
TEST_F(ComponentTest, AHandlerThrowingDuringATeardownReachesTheCallerOfFreeAfterward) {
  // A handler that throws in turn (as the scripted UI services do on an unexpected question).
  platform::Application()->SetOnException([](platform::TObject*, const std::exception& e) {
    throw platform::Exception(QStringLiteral("handler refused: %1").arg(e.what()));
  });
  TThrowingWatcher* form = TComponent::Create<TThrowingWatcher>(nullptr);
  TComponentRef<TComponent> first(TComponent::Create(form));
  TComponentRef<TComponent> second(TComponent::Create(form));
  TComponentRef<TThrowingWatcher> ref(form);
  QString message;
  try {
    form->Free();
  } catch (const platform::Exception& e) {
    message = e.Message();
  }
  platform::Application()->SetOnException(nullptr);
  EXPECT_EQ(message, "handler refused: notification failed") << "the first failure travels";
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), nullptr);

  // Without a Free to throw from, the teardown completes and the next Free is not disturbed.
  platform::Application()->SetOnException([](platform::TObject*, const std::exception&) {
    throw platform::Exception(QStringLiteral("handler refused"));
  });
  // Here teardown runs from a TComponentPtr's destructor, so the handler's exception has no Free
  // call to leave through and is expected on stderr instead.
  testing::internal::CaptureStderr();
  {
    platform::TComponentPtr<TThrowingWatcher> held(TComponent::Create<TThrowingWatcher>(nullptr));
    TComponent::Create(held.get());
  }
  const std::string written = testing::internal::GetCapturedStderr();
  platform::Application()->SetOnException(nullptr);
  EXPECT_NE(written.find("handler refused"), std::string::npos) << written;
  // A plain Free afterwards must not throw anything left over from the earlier teardown.
  TComponent* quiet = TComponent::Create(nullptr);
  EXPECT_NO_THROW(quiet->Free());
}

// A component cannot be inserted into itself or into one of its own components, directly or
// further down; a null insert, removing a component owned elsewhere and setting csDestroying by
// hand are refused with their own messages, and nothing moves.
TEST_F(ComponentTest, OwnerCyclesAreRefused) {
  platform::TComponentPtr<TComponent> a(TComponent::Create(nullptr));
  TComponent* b = TComponent::Create(a.get());
  TComponent* c = TComponent::Create(b);
  const auto errorOf = [](auto&& f) -> QString {
    try {
      f();
    } catch (const platform::EComponentError& e) {
      return e.Message();
    }
    return {};
  };
  const QString cycle = "A component cannot be inserted into itself or into one it owns";
  EXPECT_EQ(errorOf([&] { a->InsertComponent(a.get()); }), cycle);
  EXPECT_EQ(errorOf([&] { c->InsertComponent(a.get()); }), cycle);
  EXPECT_EQ(errorOf([&] { b->InsertComponent(b); }), cycle);
  EXPECT_EQ(errorOf([&] { c->InsertComponent(nullptr); }), "Cannot insert a nil component");
  EXPECT_EQ(errorOf([&] { c->RemoveComponent(b); }),
            "Cannot remove a component that is not owned here");
  EXPECT_EQ(errorOf([&] { c->IncludeState(platform::csDestroying); }),
            "csDestroying is set by freeing the component");
  // Nothing moved.
  EXPECT_EQ(a->Owner(), nullptr);
  EXPECT_EQ(b->Owner(), a.get());
  EXPECT_EQ(c->Owner(), b);
  // Moving down a branch that is not an owner is fine.
  TComponent* d = TComponent::Create(a.get());
  c->InsertComponent(d);
  EXPECT_EQ(d->Owner(), c);
}

// Freeing Form: Other, Quiet and Watched go before Listener, so Listener hears of Watched and
// nobody else logs; Form hears of all four. A living owner instead tells X when Y is freed.
TEST_F(ComponentTest, AFreedOwnerPassesOnOnlyRemovalsOfWatchedComponents) {
  TWatcher* form = Make<TWatcher>(nullptr, "Form");
  TWatcher* listener = Make<TWatcher>(form, "Listener");
  TWatcher* watched = Make<TWatcher>(form, "Watched");
  Make<TWatcher>(form, "Quiet");
  Make<TWatcher>(form, "Other");
  listener->FreeNotification(watched);
  gLog.clear();
  form->Free();
  // The owner hears of every component; the others hear only of the watched one.
  EXPECT_EQ(gLog.filter(QRegularExpression("^Listener:|^Quiet:|^Other:|^Watched:")),
            QStringList{"Listener:remove TWatcher watcher"});
  EXPECT_EQ(gLog.filter(QRegularExpression("^Form:")).size(), 4);

  // While the owner lives, every component hears of every other.
  TWatcher* owner = Make<TWatcher>(nullptr, "Owner");
  Make<TWatcher>(owner, "X");
  TWatcher* y = Make<TWatcher>(owner, "Y");
  gLog.clear();
  y->Free();
  EXPECT_EQ(gLog,
            (QStringList{"X:remove TWatcher watcher", "Owner:remove TWatcher watcher", "~Y"}));
  owner->Free();
}

// Trace: C moved to the front gives the list C, A, Quiet, Holder, Undeclared, New; notifications
// go from last to first, with TQuiet silent itself but passing them on to Deep, and the owner
// comes last.
TEST_F(ComponentTest, NotificationsReachEveryComponentThatMayActOnThem) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  Make<TWatcher>(form.get(), "A");
  Make<TQuiet>(form.get(), "Quiet");
  TQuiet* holder = Make<TQuiet>(form.get(), "Holder");
  Make<TWatcher>(holder, "Deep"); // reached through the component that owns it
  TComponent::Create<TUndeclared>(form.get());
  TWatcher* c = Make<TWatcher>(form.get(), "C");
  c->SetComponentIndex(0); // the order follows the owner's list
  gLog.clear();
  Make<TComponent>(form.get(), "New");
  // (The name is given after the insertion.)
  EXPECT_EQ(gLog, (QStringList{"Undeclared:", "Deep:insert TComponent ", "A:insert TComponent ",
                               "C:insert TComponent ", "Form:insert TComponent "}));
  gLog.clear();
  form->FindComponent("New")->Free();
  EXPECT_EQ(gLog, (QStringList{"Undeclared:New", "Deep:remove TComponent ", "A:remove TComponent ",
                               "C:remove TComponent ", "Form:remove TComponent "}));
}

// Form frees Late, Bystander, Var2, Var1, Var0 and then Source, so Source is still alive to hear
// of each Var; Late unsubscribed and Bystander never subscribed, so neither logs.
TEST_F(ComponentTest, AFreedOwnerTellsEachComponentOnlyOfThoseItWatches) {
  // Many watchers of one source, as a form's database variables watch their data source.
  TWatcher* form = Make<TWatcher>(nullptr, "Form");
  TWatcher* source = Make<TWatcher>(form, "Source");
  for (int i = 0; i < 3; ++i)
    Make<TWatcher>(form, QStringLiteral("Var%1").arg(i))->FreeNotification(source);
  Make<TWatcher>(form, "Bystander");
  TWatcher* late = Make<TWatcher>(form, "Late");
  late->FreeNotification(source);
  late->RemoveFreeNotification(source);
  gLog.clear();
  form->Free();
  EXPECT_EQ(gLog.filter(QRegularExpression("^(Var|Source|Bystander|Late)")),
            (QStringList{"Source:remove TWatcher watcher", "Source:remove TWatcher watcher",
                         "Source:remove TWatcher watcher"}));
}

// While csReading is set only the owner hears of a new component; once it is cleared, all of them
// do again, last to first, then the owner.
TEST_F(ComponentTest, AnOwnerReadingAFormKeepsInsertionsToItself) {
  platform::TComponentPtr<TWatcher> form(Make<TWatcher>(nullptr, "Form"));
  Make<TWatcher>(form.get(), "First");
  gLog.clear();
  form->IncludeState(platform::csReading);
  Make<TWatcher>(form.get(), "Read");
  form->ExcludeState(platform::csReading);
  Make<TWatcher>(form.get(), "Later");
  EXPECT_EQ(gLog, (QStringList{"Form:insert TWatcher watcher", "Read:insert TWatcher watcher",
                               "First:insert TWatcher watcher", "Form:insert TWatcher watcher"}));
}

// Forty names are looked up regardless of case: after a rename the old name is gone, as it is
// after a free or a removal; a component inserted and then named is found; and a refused rename
// keeps the old name.
TEST_F(ComponentTest, NamesOfManyComponentsAreFoundAfterRenamesAndRemovals) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  std::vector<TComponent*> made;
  for (int i = 0; i < 40; ++i)
    made.push_back(Make<TComponent>(form.get(), QStringLiteral("Label%1").arg(i)));
  EXPECT_EQ(form->FindComponent("LABEL7"), made[7]);
  made[7]->SetName("Renamed");
  EXPECT_EQ(form->FindComponent("Label7"), nullptr);
  EXPECT_EQ(form->FindComponent("renamed"), made[7]);
  made[8]->Free();
  EXPECT_EQ(form->FindComponent("Label8"), nullptr);
  TComponent* other = TComponent::Create(nullptr);
  form->InsertComponent(other);
  other->SetName("Label8");
  EXPECT_EQ(form->FindComponent("label8"), other);
  form->RemoveComponent(other);
  EXPECT_EQ(form->FindComponent("Label8"), nullptr);
  other->Free();
  try {
    made[9]->SetName("Label10");
    ADD_FAILURE() << "a duplicate name was accepted";
  } catch (const platform::EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named Label10 already exists");
  }
  EXPECT_EQ(form->FindComponent("Label9"), made[9]);
}

// Designing and ancestor flags pass down to owned components; SetDesigning(false, false) is
// expected to leave the child designing, and Loaded clears csLoading.
TEST_F(ComponentTest, StateFlagsFollowTheOwnerTree) {
  platform::TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent* child = TComponent::Create(form.get());
  form->SetDesigning(true);
  form->SetAncestor(true);
  EXPECT_EQ(child->ComponentState(),
            (platform::TComponentState{platform::csDesigning, platform::csAncestor}));
  form->SetDesigning(false, false);
  EXPECT_TRUE(child->ComponentState().Contains(platform::csDesigning));
  child->IncludeState(platform::csLoading);
  child->Loaded();
  EXPECT_FALSE(child->ComponentState().Contains(platform::csLoading));
}

} // namespace
