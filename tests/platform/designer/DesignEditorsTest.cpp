// The default property editors (values as text, drop-downs, sub-properties, refused values) and
// the drop-down of a component reference across modules.
#include "platform/designer/DesignEditors.h"

#include "DesignerTestClasses.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/designer/DesignSession.h"
#include "platform/forms/Edits.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace designertest;

namespace {

// A designer's own handlers: one an OnChange can call, one of another kind.
class THandlerHost : public TComponent {
  RYX_CLASS(THandlerHost, TComponent)
public:
  // The owner argument is ignored. The test creates the host with a null owner and holds it in a
  // TComponentPtr, so nothing else frees it.
  explicit THandlerHost(TComponent*) {}
  // Refresh has the shape the OnChange editor accepts, so it is offered and bound. Refreshed
  // counts the calls, which lets the test prove that a bound handler really runs.
  void Refresh(TObject*) { ++Refreshed; }
  // Count takes an int, so it is a handler of another kind. The OnChange editor must refuse it
  // even though the host publishes it under that name.
  void Count(int) {}
  int Refreshed = 0;

private:
  // The names in this table are what the event editor offers. A form's "OnChange = refresh" is
  // matched against them without regard to case, and "refresh" ends up bound to "Refresh".
  static void Methods(TMethodTable<THandlerHost>& m) {
    m.Method("Refresh", &THandlerHost::Refresh);
    m.Method("Count", &THandlerHost::Count);
  }
};

// The data module is opened before the form, so the form's reference editors can reach Data2's
// components under qualified names.
struct DesignEditorsTest : TSessionFixture {
  void SetUp() override {
    TSessionFixture::SetUp();
    // Data2 holds one TDataSource and one TDataUser. They are listed from the form as
    // "Data2.People" and "Data2.User9".
    Module = Session->OpenText("object Data2: TDataModule\n"
                               "  object People: TDataSource\n"
                               "  end\n"
                               "  object User9: TDataUser\n"
                               "  end\n"
                               "end\n");
    // User1's handler name Shared is the only handler name on the form. The event editor later
    // offers it for User2.
    Form = Session->OpenText("object Main: TForm\n"
                             "  object Mine: TDataSource\n"
                             "  end\n"
                             "  object User1: TDataUser\n"
                             "    OnChange = Shared\n"
                             "  end\n"
                             "  object User2: TDataUser\n"
                             "  end\n"
                             "  object Memo1: TMemo\n"
                             "  end\n"
                             "end\n");
  }
  // Find searches only the form's root. Data2's components are reached through the editors by
  // qualified name instead.
  TComponent* Find(const QString& Name) const { return Form->GetRoot()->FindComponent(Name); }
  // The property is looked up on the first selected object only, so every object passed must
  // publish a property of that name.
  std::unique_ptr<TPropertyEditor> Editor(std::vector<TPersistent*> Objects, const char* Prop) {
    return MakePropertyEditor(Form, Objects,
                              GetPropInfo(Objects.front(), QString::fromLatin1(Prop)));
  }
  // The entries are kept in the order GetValues reports them, so the expectations check the order
  // as well as the contents.
  static QStringList Values(TPropertyEditor& E) {
    QStringList out;
    E.GetValues([&](const QString& v) { out << v; });
    return out;
  }
  // Returns the Exception's message, or "(accepted)" when the code does not throw. A missing
  // refusal then fails as a string mismatch. Exceptions of other types still propagate.
  static QString Refusal(const std::function<void()>& Code) {
    try {
      Code();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("(accepted)");
  }
};

// Source only lists data sources: the form's own first, then those of other modules as
// "Module.Name". Other takes any component, so all six are listed.
TEST_F(DesignEditorsTest, ComponentReferenceOffersEveryReachableComponentAcrossModules) {
  auto* user = As<TDataUser>(Find("User1"));
  auto editor = Editor({user}, "Source");
  EXPECT_TRUE(editor->GetAttributes().Contains(paValueList));
  EXPECT_EQ(Values(*editor), (QStringList{"Mine", "Data2.People"}));
  EXPECT_EQ(Values(*Editor({user}, "Other")),
            (QStringList{"Mine", "User1", "User2", "Memo1", "Data2.People", "Data2.User9"}));

  // An unset reference reads as empty text.
  EXPECT_EQ(editor->GetValue(), "");
  TComponent* people = Module->GetRoot()->FindComponent("People");
  // The lower-case text still resolves to People. GetValue then reports the name in its canonical
  // case, "Data2.People".
  editor->SetValue("data2.people");
  EXPECT_EQ(user->FSource.Get(), people);
  EXPECT_EQ(editor->GetValue(), "Data2.People");
  EXPECT_TRUE(Form->IsModified());
  // A data source of a module loaded outside the session is taken by its full name and linked.
  TComponentPtr<TDataModule> outside(TComponent::Create<TDataModule>(nullptr));
  outside->SetName("Outside");
  auto* far = TComponent::Create<TDataSource>(outside.get());
  far->SetName("Far");
  // After RegisterModule the outside module can be found by name but is not linkable. Setting the
  // reference through the editor is what links it.
  RegisterModule(outside.get());
  EXPECT_FALSE(Form->IsComponentLinkable(far));
  editor->SetValue("Outside.Far");
  EXPECT_EQ(user->FSource.Get(), far);
  EXPECT_TRUE(Form->IsComponentLinkable(far));
  // People is restored so the refusals below can be checked against a known value.
  editor->SetValue("Data2.People");

  // A name that is not there, or a component of another class, is refused and changes nothing.
  EXPECT_EQ(Refusal([&] { editor->SetValue("Nobody"); }), "Invalid property value");
  EXPECT_EQ(Refusal([&] { editor->SetValue("User2"); }), "Invalid property value");
  // Neither refused SetValue changed the reference.
  EXPECT_EQ(user->FSource.Get(), people);
  // Empty text clears the reference to null.
  editor->SetValue("");
  EXPECT_EQ(user->FSource.Get(), nullptr);
}

TEST_F(DesignEditorsTest, OrdinalEditorsTakeNamesAndRefuseNonsense) {
  auto* memo = As<TMemo>(Find("Memo1"));
  auto align = Editor({memo}, "Align");
  EXPECT_EQ(align->GetValue(), "alNone");
  EXPECT_EQ(Values(*align).first(), "alNone");
  align->SetValue("alClient");
  EXPECT_EQ(memo->Align(), alClient);
  // An enumeration name that does not exist is refused, and the previous value alClient stays.
  EXPECT_EQ(Refusal([&] { align->SetValue("alMiddle"); }), "Invalid property value");
  EXPECT_EQ(memo->Align(), alClient);

  auto* user = As<TDataUser>(Find("User1"));
  auto count = Editor({user}, "Count");
  // The spaces around the number are trimmed before it is parsed, so " 42 " becomes 42.
  count->SetValue(" 42 ");
  EXPECT_EQ(user->FCount, 42);
  // The refusal quotes the rejected text, and FCount keeps 42.
  EXPECT_EQ(Refusal([&] { count->SetValue("4x"); }), "'4x' is not a valid integer value");
  EXPECT_EQ(user->FCount, 42);

  auto color = Editor({user}, "Color");
  // Color is an integer property, yet it gets the color editor instead of the integer one, so
  // values read as color names.
  EXPECT_EQ(color->ClassType(), TColorProperty::StaticClass());
  EXPECT_EQ(color->GetValue(), "clWindow");
  EXPECT_EQ(Values(*color).first(), "clBlack");
  // A value without a color name is accepted in "$" hex form: $00123456 is 0x123456. It is shown
  // back in the same eight-digit form.
  color->SetValue("$00123456");
  EXPECT_EQ(user->FColor, 0x123456);
  EXPECT_EQ(color->GetValue(), "$00123456");
  // Color names are matched without regard to case and shown canonically, so "clred" reads back as
  // "clRed".
  color->SetValue("clred");
  EXPECT_EQ(color->GetValue(), "clRed");
}

TEST_F(DesignEditorsTest, FontExpandsInPlaceWithItsSetAsTrueFalseRows) {
  auto* memo = As<TMemo>(Find("Memo1"));
  auto font = Editor({memo}, "Font");
  // An object property reads as its class name in parentheses, and its fields are edited through
  // sub-properties.
  EXPECT_EQ(font->GetValue(), "(TFont)");
  EXPECT_TRUE(font->GetAttributes().Contains(paSubProperties));
  std::unique_ptr<TPropertyEditor> style, size;
  // Each sub-editor is handed over by ownership. Only Style and Size are kept; the rest are
  // destroyed when the lambda returns.
  font->GetProperties([&](std::unique_ptr<TPropertyEditor> e) {
    if (e->GetName() == "Style")
      style = std::move(e);
    else if (e->GetName() == "Size")
      size = std::move(e);
  });
  ASSERT_TRUE(style && size);
  // Setting Size writes straight into the memo's own font, in place.
  size->SetValue("14");
  EXPECT_EQ(memo->Font()->Size(), 14);
  EXPECT_EQ(style->GetValue(), "[]");
  std::vector<std::unique_ptr<TPropertyEditor>> elements;
  // A set expands into one True/False element editor per member, with fsBold first.
  style->GetProperties(
      [&](std::unique_ptr<TPropertyEditor> e) { elements.push_back(std::move(e)); });
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0]->GetName(), "fsBold");
  EXPECT_EQ(elements[0]->GetValue(), "False");
  // Setting an element to True adds that member, so the set's text becomes "[fsBold]".
  elements[0]->SetValue("True");
  EXPECT_EQ(style->GetValue(), "[fsBold]");
  // Setting the whole set's text replaces every member. The element editor reads the live set, so
  // fsBold now shows False.
  style->SetValue("[fsItalic]");
  EXPECT_EQ(elements[0]->GetValue(), "False");
  // One unknown member refuses the whole text, and the set stays "[fsItalic]".
  EXPECT_EQ(Refusal([&] { style->SetValue("[fsItalic,fsHuge]"); }), "Invalid property value");
  EXPECT_EQ(style->GetValue(), "[fsItalic]");
}

TEST_F(DesignEditorsTest, SeveralSelectedComponentsAreSetTogether) {
  auto* u1 = As<TDataUser>(Find("User1"));
  auto* u2 = As<TDataUser>(Find("User2"));
  std::vector<std::unique_ptr<TPropertyEditor>> editors;
  // Passing false asks for properties rather than events; the events test passes true.
  GetComponentProperties(Form, {u1, u2}, false, [&](std::unique_ptr<TPropertyEditor> e) {
    editors.push_back(std::move(e));
  });
  QStringList names;
  for (auto& e : editors)
    names << e->GetName();
  EXPECT_FALSE(names.contains("Name")); // a name belongs to one component
  EXPECT_TRUE(names.contains("Count"));
  auto count = Editor({u1, u2}, "Count");
  // FCount is changed after the editor was made. AllEqual compares the components' current values,
  // so it sees the difference.
  u2->FCount = 3;
  EXPECT_FALSE(count->AllEqual());
  // One SetValue writes the value to every selected component.
  count->SetValue("7");
  EXPECT_EQ(u1->FCount, 7);
  EXPECT_EQ(u2->FCount, 7);
  EXPECT_TRUE(count->AllEqual());
  // Only the properties that every selected component publishes itself are offered.
  editors.clear();
  // TDataUser and TMemo share only Tag, so the list shrinks to that one property.
  GetComponentProperties(Form, {u1, Find("Memo1")}, false, [&](std::unique_ptr<TPropertyEditor> e) {
    editors.push_back(std::move(e));
  });
  names.clear();
  for (auto& e : editors)
    names << e->GetName();
  EXPECT_EQ(names, QStringList{"Tag"});
}

TEST_F(DesignEditorsTest, EventsAreHandlerNamesOnly) {
  auto* u2 = As<TDataUser>(Find("User2"));
  std::vector<std::unique_ptr<TPropertyEditor>> events;
  // With true only events are listed, and TDataUser has exactly one, OnChange.
  GetComponentProperties(Form, {u2}, true, [&](std::unique_ptr<TPropertyEditor> e) {
    events.push_back(std::move(e));
  });
  ASSERT_EQ(events.size(), 1u);
  auto& onChange = events.front();
  EXPECT_EQ(onChange->GetName(), "OnChange");
  // The offered names are the handler names already used on the form, here User1's "Shared".
  EXPECT_EQ(Values(*onChange), QStringList{"Shared"});
  onChange->SetValue("Shared");
  EXPECT_EQ(u2->FOnChange.HandlerName(), "Shared");
  EXPECT_EQ(onChange->GetValue(), "Shared");
  // A name that is not a valid identifier is refused, and the previous handler name is kept.
  EXPECT_EQ(Refusal([&] { onChange->SetValue("1st"); }), "'1st' is not a valid method name");
  EXPECT_EQ(u2->FOnChange.HandlerName(), "Shared");
  // Empty text clears the handler name.
  onChange->SetValue("");
  EXPECT_EQ(u2->FOnChange.HandlerName(), "");
}

TEST_F(DesignEditorsTest, StringListsAreEditedInAModalEditor) {
  auto* memo = As<TMemo>(Find("Memo1"));
  // The memo gets a line before the editor is made, so the dialog shows existing content.
  memo->Lines()->Add("old");
  auto lines = Editor({memo}, "Lines");
  EXPECT_EQ(lines->GetValue(), "(TStrings)");
  EXPECT_TRUE(lines->GetAttributes().Contains(paDialog));
  // The scripted dialog receives the editor's form, finds its memo "Memo", replaces the text, and
  // returns mrOk.
  Script->ExpectShowModal([](TCustomForm& f) {
    auto* m = As<TMemo>(f.FindComponent("Memo"));
    // The lines reach the dialog as text ending in a newline.
    EXPECT_EQ(m->Text(), "old\n");
    m->SetText("first\nsecond");
    return mrOk;
  });
  // Edit shows the dialog. On mrOk the memo's text is split back into lines, giving 2.
  lines->Edit();
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "second");
  // Cancelling the dialog named "StringListEditor" leaves both lines as they were.
  Script->ExpectShowModal(mrCancel, "StringListEditor");
  lines->Edit();
  EXPECT_EQ(memo->Lines()->Count(), 2);
}

TEST_F(DesignEditorsTest, RenamingThroughTheNameEditorIsChecked) {
  auto name = Editor({Find("User2")}, "Name");
  name->SetValue("Renamed");
  EXPECT_NE(Find("Renamed"), nullptr);
  // A name another component already has is refused.
  EXPECT_EQ(Refusal([&] { name->SetValue("User1"); }), "A component named User1 already exists");
  // A name with a space is not a valid identifier and is refused.
  EXPECT_EQ(Refusal([&] { name->SetValue("no way"); }), "'no way' is not a valid component name");
  // Both refusals left the rename to "Renamed" in place.
  EXPECT_NE(Find("Renamed"), nullptr);
}

TEST_F(DesignEditorsTest, TheDesignersOwnHandlersAreOfferedBoundAndTheOnlyOnesTaken) {
  TComponentPtr<THandlerHost> host(TComponent::Create<THandlerHost>(nullptr));
  // The host is installed globally. TReset's destructor removes it when the test's scope ends,
  // however it ends.
  SetDesignHandlerHost(host.get());
  struct TReset {
    ~TReset() { SetDesignHandlerHost(nullptr); }
  } reset;
  // A form read now: the designer's handler is bound, another name kept as it is.
  TFormDesigner* read = Session->OpenText("object Other: TForm\n"
                                          "  object Bound: TDataUser\n"
                                          "    OnChange = refresh\n"
                                          "  end\n"
                                          "  object Kept: TDataUser\n"
                                          "    OnChange = Elsewhere\n"
                                          "  end\n"
                                          "end\n");
  auto* bound = As<TDataUser>(read->GetRoot()->FindComponent("Bound"));
  auto* kept = As<TDataUser>(read->GetRoot()->FindComponent("Kept"));
  // "refresh" bound to the host's method and is stored under that method's spelling, "Refresh".
  EXPECT_EQ(bound->FOnChange.HandlerName(), "Refresh");
  // Calling the event runs Refresh on the host.
  bound->FOnChange(bound);
  EXPECT_EQ(host->Refreshed, 1);
  EXPECT_EQ(kept->FOnChange.HandlerName(), "Elsewhere");
  // "Elsewhere" has no handler on the host. The name is kept, but the event holds nothing to call.
  EXPECT_FALSE(kept->FOnChange);

  // The inspector offers the names on the form and the handlers of the event's kind, takes a
  // handler (bound: a run calls it) and refuses a name it has no handler for.
  auto* u2 = As<TDataUser>(Find("User2"));
  auto onChange = Editor({u2}, "OnChange");
  // The host's handler of this kind comes first, then the names used on the form.
  EXPECT_EQ(Values(*onChange), (QStringList{"Refresh", "Shared"}));
  onChange->SetValue("refresh");
  EXPECT_EQ(onChange->GetValue(), "Refresh");
  u2->FOnChange(u2);
  EXPECT_EQ(host->Refreshed, 2);
  // With a host installed, only names it has a handler for are taken. Shared exists only as a
  // name, and Count is of another kind, so neither is listed.
  EXPECT_EQ(Refusal([&] { onChange->SetValue("Shared"); }),
            "The designer has no handler Shared for OnChange; its handlers for OnChange: Refresh");
  EXPECT_EQ(Refusal([&] { onChange->SetValue("Count"); }),
            "The designer has no handler Count for OnChange; its handlers for OnChange: Refresh");
  // After both refusals the event still holds "Refresh".
  EXPECT_EQ(u2->FOnChange.HandlerName(), "Refresh");
  onChange->SetValue("");
  EXPECT_EQ(u2->FOnChange.HandlerName(), "");
}

} // namespace
