// The design session: loading a form over its ancestor with a data-module reference, editing and
// saving it, deleting (and refusals), copy and paste, the IDesigner operations across two
// modules, the gestures, and pasted text that is not form text.
#include "platform/designer/DesignSession.h"

#include "DesignerTestClasses.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using namespace designertest;

namespace {

const char* const ModuleText = "object DataModule1: TDataModule\n"
                               "  object Customers: TDataSource\n"
                               "  end\n"
                               "  object Orders: TDataSource\n"
                               "  end\n"
                               "end\n";

const char* const BaseText = "object BaseForm: TBaseForm\n"
                             "  Width = 400\n"
                             "  Height = 300\n"
                             "  Caption = 'Base'\n"
                             "  object Panel1: TPanel\n"
                             "    Left = 8\n"
                             "    Top = 8\n"
                             "    Width = 200\n"
                             "    Height = 100\n"
                             "    Caption = 'Base panel'\n"
                             "    object OkButton: TButton\n"
                             "      Left = 10\n"
                             "      Top = 10\n"
                             "      Caption = 'OK'\n"
                             "    end\n"
                             "  end\n"
                             "  object Local: TDataSource\n"
                             "  end\n"
                             "end\n";

const char* const DerivedText = "inherited DerivedForm: TDerivedForm\n"
                                "  Caption = 'Derived'\n"
                                "  inherited Panel1: TPanel\n"
                                "    Caption = 'Derived panel'\n"
                                "  end\n"
                                "  object User1: TDataUser\n"
                                "    Source = DataModule1.Customers\n"
                                "    OnChange = User1Change\n"
                                "  end\n"
                                "end\n";

void WriteFile(const QString& Name, const QString& Text) {
  QFile f(Name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Text.toUtf8());
}

QString ReadFile(const QString& Name) {
  QFile f(Name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

QString ExceptionText(const std::function<void()>& Code) {
  try {
    Code();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(no exception)");
}

// A button that goes only on a panel (as a report's label goes only on a band): any other
// parent is refused with an abort.
class TPanelButton : public TButton {
  RYX_CLASS(TPanelButton, TButton)
public:
  explicit TPanelButton(TComponent* owner) : TButton(owner) {}
  void SetParent(TWinControl* AParent) override {
    if (AParent && !dynamic_cast<TPanel*>(AParent)) throw EAbort();
    inherited::SetParent(AParent);
  }
};

struct DesignSessionTest : TSessionFixture {
  QTemporaryDir Dir;

  void SetUp() override {
    TSessionFixture::SetUp();
    WriteFile(Path("module.rfm"), ModuleText);
    WriteFile(Path("base.rfm"), BaseText);
    WriteFile(Path("derived.rfm"), DerivedText);
    Module = Session->Open(Path("module.rfm"));
    Form = Session->Open(Path("derived.rfm"));
  }
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  TComponent* Root() const { return Form->GetRoot(); }
  template <class T = TComponent> T* Find(const QString& Name) const {
    return dynamic_cast<T*>(Root()->FindComponent(Name));
  }
  TControl* Control(const QString& Name) const { return Find<TControl>(Name); }
};

TEST_F(DesignSessionTest, LoadsOverTheAncestorWithEverythingBeingDesigned) {
  ASSERT_NE(dynamic_cast<TDerivedForm*>(Root()), nullptr);
  EXPECT_EQ(Root()->Name(), "DerivedForm");
  EXPECT_EQ(As<TForm>(Root())->Caption(), "Derived");
  EXPECT_EQ(Control("Panel1")->Left(), 8);
  EXPECT_EQ(Control("Panel1")->Caption(), "Derived panel");
  for (int i = 0; i < Root()->ComponentCount(); ++i)
    EXPECT_TRUE(Root()->Components(i)->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(Root()->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(Control("OkButton")->ComponentState().Contains(csAncestor));
  EXPECT_FALSE(Find("User1")->ComponentState().Contains(csAncestor));
  // The reference across modules is fixed up; the handler is held by name only.
  auto* user = Find<TDataUser>("User1");
  EXPECT_EQ(user->FSource.Get(), Module->GetRoot()->FindComponent("Customers"));
  EXPECT_EQ(user->FOnChange.HandlerName(), "User1Change");
  EXPECT_FALSE(static_cast<bool>(user->FOnChange));
  // The form's designer hook is the session's designer.
  EXPECT_EQ(dynamic_cast<IDesigner*>(As<TForm>(Root())->Designer()), Form);
  EXPECT_FALSE(Form->IsModified());
  // Unchanged, the form saves as it was read.
  EXPECT_EQ(Form->FormText(), "inherited DerivedForm: TDerivedForm\n"
                              "  Caption = 'Derived'\n"
                              "  inherited Panel1: TPanel\n"
                              "    Caption = 'Derived panel'\n"
                              "    inherited OkButton: TButton\n"
                              "    end\n"
                              "  end\n"
                              "  inherited Local: TDataSource\n"
                              "  end\n"
                              "  object User1: TDataUser\n"
                              "    Source = DataModule1.Customers\n"
                              "    OnChange = User1Change\n"
                              "  end\n"
                              "end\n");
}

TEST_F(DesignSessionTest, OpeningReportsTheFileAndTheCause) {
  WriteFile(Path("orphan.rfm"), "inherited Orphan: TDerivedForm\nend\n");
  WriteFile(Path("broken.txt"), "object X: TBaseForm\n  Nonsense = 1\nend\n");
  QDir(Dir.path()).remove("base.rfm");
  EXPECT_EQ(ExceptionText([&] { Session->Open(Path("orphan.rfm")); }),
            Path("orphan.rfm") + ": The ancestor form of TDerivedForm was not found");
  EXPECT_EQ(ExceptionText([&] { Session->Open(Path("broken.txt")); }),
            Path("broken.txt") + ": Line 2: Property Nonsense does not exist");
  EXPECT_EQ(ExceptionText([&] { Session->Open(Path("module.rfm")); }),
            Path("module.rfm") + ": A module named DataModule1 is already open");
  EXPECT_EQ(ExceptionText([&] { Session->OpenText("object X: TNoSuchClass\nend\n"); }),
            "Class TNoSuchClass not found");
  EXPECT_EQ(ExceptionText([&] { Session->OpenText("Caption = 'x'\n"); }),
            "Line 1: object expected");
  EXPECT_EQ(Session->ModuleCount(), 2);
}

TEST_F(DesignSessionTest, RoundTripThroughTheInspectorsEditors) {
  auto edit = [&](TComponent* c, const QString& prop, const QString& value) {
    auto editor = MakePropertyEditor(Form, {c}, GetPropInfo(c, prop));
    editor->SetValue(value);
  };
  edit(Control("OkButton"), "Caption", "Go");
  edit(Root(), "Caption", "Edited");
  edit(Find("User1"), "Color", "clRed");
  edit(Find("User1"), "Source", "DataModule1.Orders");
  edit(Find("User1"), "Other", "Local");
  edit(Find("User1"), "OnChange", "UserChanged");
  EXPECT_TRUE(Form->IsModified());

  TComponent* added =
      Form->CreateComponent(TButton::StaticClass(), Control("Panel1"), 30, 40, 0, 0);
  EXPECT_EQ(added->Name(), "Button1");
  EXPECT_EQ(As<TButton>(added)->Caption(), "Button1");
  EXPECT_EQ(As<TButton>(added)->Parent(), Control("Panel1"));
  TComponent* extra = Form->CreateComponent(TDataSource::StaticClass(), nullptr, 0, 0, 0, 0);
  EXPECT_EQ(extra->Name(), "DataSource1");
  Form->SelectComponent(extra);
  Form->DeleteSelection();
  EXPECT_EQ(Find("DataSource1"), nullptr);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Root()});

  EXPECT_EQ(FormFileName(Root()), Path("derived.rfm")) << "paths the form names start there";
  Session->Save(Form, Path("saved.rfm"));
  EXPECT_EQ(FormFileName(Root()), Path("saved.rfm"));
  Session->Save(Form, Path("derived.rfm"));
  EXPECT_FALSE(Form->IsModified());
  const QString expected = "inherited DerivedForm: TDerivedForm\n"
                           "  Caption = 'Edited'\n"
                           "  inherited Panel1: TPanel\n"
                           "    Caption = 'Derived panel'\n"
                           "    inherited OkButton: TButton\n"
                           "      Caption = 'Go'\n"
                           "    end\n"
                           "    object Button1: TButton\n"
                           "      Left = 30\n"
                           "      Top = 40\n"
                           "      Width = 75\n"
                           "      Height = 25\n"
                           "      Caption = 'Button1'\n"
                           "    end\n"
                           "  end\n"
                           "  inherited Local: TDataSource\n"
                           "  end\n"
                           "  object User1: TDataUser\n"
                           "    Source = DataModule1.Orders\n"
                           "    Other = Local\n"
                           "    Color = clRed\n"
                           "    OnChange = UserChanged\n"
                           "  end\n"
                           "end\n";
  EXPECT_EQ(ReadFile(Path("derived.rfm")), expected);

  // A new session reads back the same form.
  Session = std::make_unique<TDesignSession>();
  Session->Open(Path("module.rfm"));
  TFormDesigner* again = Session->Open(Path("derived.rfm"));
  EXPECT_EQ(again->FormText(), expected);
}

TEST_F(DesignSessionTest, RefusedDeletesChangeNothing) {
  const QString before = Form->FormText();
  Form->SelectComponent(Control("OkButton"));
  EXPECT_EQ(ExceptionText([&] { Form->DeleteSelection(); }),
            "Selection contains a component introduced in an ancestor form which cannot be "
            "deleted");
  // A new control on an inherited panel: deleting the panel would take an ancestor's button.
  Form->CreateComponent(TButton::StaticClass(), Control("Panel1"), 0, 0, 0, 0);
  TDesignerSelectionList list;
  list.Add(Find("Button1"));
  list.Add(Control("Panel1"));
  Form->SetSelections(list);
  EXPECT_EQ(ExceptionText([&] { Form->DeleteSelection(); }),
            "Selection contains a component introduced in an ancestor form which cannot be "
            "deleted");
  EXPECT_NE(Find("Button1"), nullptr);

  auto* stubborn =
      As<TStubborn>(Form->CreateComponent(TStubborn::StaticClass(), nullptr, 0, 0, 0, 0));
  const QString withStubborn = Form->FormText();
  Form->SelectComponent(stubborn);
  EXPECT_EQ(ExceptionText([&] { Form->DeleteSelection(); }), "Stubborn cannot be deleted");
  EXPECT_EQ(Find("Stubborn1"), stubborn);
  EXPECT_EQ(Form->FormText(), withStubborn);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{stubborn});
  stubborn->Stubborn = false;
  Form->DeleteSelection();
  EXPECT_EQ(Find("Stubborn1"), nullptr);
  (void)before;
}

TEST_F(DesignSessionTest, ControlsWithoutOwnerNeverReachTheFile) {
  // What design tools put on the form only for editing (tool buttons, rulers) has no owner.
  const QString before = Form->FormText();
  auto* tool = new TSpeedButton(nullptr);
  tool->SetParent(As<TWinControl>(Control("Panel1")));
  tool->SetCaption("Tool");
  auto* overlay = new TPanel(nullptr);
  overlay->SetParent(As<TWinControl>(Root()));
  EXPECT_EQ(Form->FormText(), before);
  EXPECT_FALSE(Form->SelectionText().contains("Tool"));
  // The form frees them with itself.
  Session.reset();
}

TEST_F(DesignSessionTest, DeletingAContainerTakesTheControlsOnIt) {
  auto* box = As<TPanel>(Form->CreateComponent(TPanel::StaticClass(), nullptr, 220, 8, 100, 80));
  Form->CreateComponent(TButton::StaticClass(), box, 5, 5, 0, 0);
  Form->CreateComponent(TLabel::StaticClass(), box, 5, 40, 0, 0);
  ASSERT_NE(Find("Button1"), nullptr);
  Form->SelectComponent(box);
  Form->DeleteSelection();
  EXPECT_EQ(Find("Panel2"), nullptr);
  EXPECT_EQ(Find("Button1"), nullptr);
  EXPECT_EQ(Find("Label1"), nullptr);
}

TEST_F(DesignSessionTest, CopyAndPasteKeepPropertiesAndGiveNewNames) {
  auto* panel = As<TPanel>(Form->CreateComponent(TPanel::StaticClass(), nullptr, 220, 8, 100, 80));
  auto* edit = Form->CreateComponent(TButton::StaticClass(), panel, 5, 5, 0, 0);
  auto* label = As<TLabel>(Form->CreateComponent(TLabel::StaticClass(), panel, 5, 40, 0, 0));
  label->SetCaption("Name:");
  label->SetFocusControl(As<TWinControl>(edit));
  TDesignerSelectionList list;
  list.Add(panel);
  list.Add(Find("User1"));
  Form->SetSelections(list);
  Form->CopySelection();
  const QString copied = Clipboard()->AsText();
  EXPECT_TRUE(copied.startsWith("object Panel2: TPanel\n  Left = 220\n")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("  object Label1: TLabel\n")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("object User1: TDataUser\n")) << copied.toStdString();

  Form->SelectComponent(Root());
  Form->PasteFromClipboard();
  auto* panel3 = Find<TPanel>("Panel3");
  ASSERT_NE(panel3, nullptr);
  EXPECT_EQ(panel3->Left(), 220);
  auto* label2 = Find<TLabel>("Label2");
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->Caption(), "Name:");
  EXPECT_EQ(label2->Parent(), panel3);
  // The pasted label refers to the pasted button, not to the original.
  EXPECT_EQ(label2->FocusControl(), Find("Button2"));
  auto* user2 = Find<TDataUser>("DataUser1");
  ASSERT_NE(user2, nullptr);
  EXPECT_EQ(user2->FSource.Get(), Module->GetRoot()->FindComponent("Customers"));
  EXPECT_EQ(user2->FOnChange.HandlerName(), "User1Change");
  EXPECT_EQ(Form->Selection(), (std::vector<TComponent*>{panel3, user2}));
  EXPECT_TRUE(user2->ComponentState().Contains(csDesigning));

  // Pasted onto a selected panel: the controls go on it.
  Form->SelectComponent(Control("Panel1"));
  Form->PasteText("object Extra: TButton\n  Left = 3\nend\n");
  EXPECT_EQ(Control("Extra")->Parent(), Control("Panel1"));
  EXPECT_EQ(Control("Extra")->Left(), 3);

  // Into another module whose names are free: names are kept.
  TFormDesigner* other = Session->NewModule(TForm::StaticClass());
  other->PasteText(copied);
  EXPECT_NE(other->GetRoot()->FindComponent("Panel2"), nullptr);
  EXPECT_NE(other->GetRoot()->FindComponent("User1"), nullptr);
}

TEST_F(DesignSessionTest, PastedTextThatIsNotFormTextChangesNothing) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {"", "Pasted text, line 1: object expected"},
      {"hello", "Pasted text, line 1: object expected"},
      {"Caption = 'Hacked'\n", "Pasted text, line 1: object expected"},
      {"object B: TButton\nend\nCaption = 'Hacked'\n", "Pasted text, line 3: object expected"},
      {"object B: TButton\nend\nend\nobject C: TButton\nend\n",
       "Pasted text, line 3: object expected"},
      {"object B: TButton\n  Left = 1\n", "Pasted text, line 3: end expected"},
      {"inherited Panel1: TPanel\nend\n", "Pasted text, line 1: Only new components can be pasted"},
      {"object B: TButton\n  inline X: TButton\n  end\nend\n",
       "Pasted text, line 2: Only new components can be pasted"},
      {"object B:\nend\n", "Pasted text, line 1: Class name expected"},
      {"object B: TNoSuchClass\nend\n", "Pasted text, line 1: Class TNoSuchClass not found"},
      {"object B: TButton\n  Left = 'x'\nend\n", "Pasted text, line 2: Invalid property value"},
      {"object B: TButton\n  Nope = 1\nend\n", "Pasted text, line 2: Property Nope does not exist"},
      {"object B: TButton\n  object C: TButton\n    Left = $\n  end\nend\n",
       "Pasted text, line 3: Invalid property value"},
      {"object L: TLabel\n  FocusControl = Gone\nend\n",
       "Pasted text, line 2: Component Gone not found (the FocusControl of L)"},
  };
  const QString before = Form->FormText();
  const int count = Root()->ComponentCount();
  for (const TCase& c : cases) {
    Form->SelectComponent(Root());
    Form->SetModified(false);
    try {
      Form->PasteText(QString::fromLatin1(c.Text));
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Text;
    }
    EXPECT_EQ(Form->FormText(), before) << c.Text;
    EXPECT_EQ(Root()->ComponentCount(), count) << c.Text;
    EXPECT_FALSE(Form->IsModified()) << c.Text;
  }
}

TEST_F(DesignSessionTest, DesignerOperationsAcrossTwoModules) {
  IDesigner* d = dynamic_cast<IDesigner*>(As<TForm>(Root())->Designer());
  ASSERT_EQ(d, Form);
  EXPECT_EQ(d->GetRoot(), Root());

  QStringList names;
  d->GetComponentNames(TDataSource::StaticClass(), [&](const QString& n) { names << n; });
  EXPECT_EQ(names, (QStringList{"Local", "DataModule1.Customers", "DataModule1.Orders"}));
  names.clear();
  // A form is loaded alone: what is on it is not offered to other modules.
  Module->GetComponentNames(TDataSource::StaticClass(), [&](const QString& n) { names << n; });
  EXPECT_EQ(names, (QStringList{"Customers", "Orders"}));

  TComponent* customers = Module->GetRoot()->FindComponent("Customers");
  EXPECT_EQ(d->GetComponent("datamodule1.CUSTOMERS"), customers);
  EXPECT_EQ(d->GetComponent("Local"), Find("Local"));
  EXPECT_EQ(d->GetComponent("DerivedForm"), Root());
  EXPECT_EQ(d->GetComponent("Nobody"), nullptr);
  EXPECT_EQ(d->GetComponent("Nowhere.Customers"), nullptr);
  EXPECT_EQ(d->GetComponent("DataModule1.Customers.X"), nullptr);
  EXPECT_EQ(d->GetComponentName(customers), "DataModule1.Customers");
  EXPECT_EQ(d->GetComponentName(Find("Local")), "Local");

  // The other open module is reachable; a module loaded outside the session once linked.
  EXPECT_TRUE(d->IsComponentLinkable(customers));
  EXPECT_FALSE(Module->IsComponentLinkable(Find("Local")));
  EXPECT_EQ(Module->GetComponent("DerivedForm.Local"), nullptr);
  EXPECT_FALSE(d->IsComponentLinkable(Find("Local")));
  TComponentPtr<TDataModule> outside(TComponent::Create<TDataModule>(nullptr));
  outside->SetName("Outside");
  auto* far = TComponent::Create<TDataSource>(outside.get());
  far->SetName("Far");
  RegisterModule(outside.get());
  EXPECT_EQ(d->GetComponent("outside.far"), far);
  EXPECT_EQ(d->GetComponentName(far), "Outside.Far");
  EXPECT_FALSE(d->IsComponentLinkable(far));
  d->MakeComponentLinkable(far);
  EXPECT_TRUE(d->IsComponentLinkable(far));

  auto* user = Find<TDataUser>("User1");
  EXPECT_EQ(d->GetMethodName(GetPropInfo(user, "OnChange")->GetMethod(user)), "User1Change");

  // Reverting goes back to the ancestor's value, or to the default without an ancestor.
  d->Revert(Control("Panel1"), GetPropInfo(Control("Panel1"), "Caption"));
  EXPECT_EQ(Control("Panel1")->Caption(), "Base panel");
  As<TForm>(Root())->SetCaption("Changed");
  d->Revert(Root(), GetPropInfo(Root(), "Caption"));
  EXPECT_EQ(As<TForm>(Root())->Caption(), "Base");
  user->FCount = 5;
  d->Revert(user, GetPropInfo(user, "Count"));
  EXPECT_EQ(user->FCount, 0);
  d->Revert(user, GetPropInfo(user, "OnChange"));
  EXPECT_EQ(user->FOnChange.HandlerName(), "");
  EXPECT_TRUE(Form->IsModified());

  // Selection: foreign components are left out; freed ones drop out.
  d->SelectComponent(user);
  TDesignerSelectionList list;
  d->GetSelections(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], user);
  list.Add(customers);
  list.Add(Control("Panel1"));
  d->SetSelections(list);
  d->GetSelections(list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], Control("Panel1"));
  user->Free();
  d->GetSelections(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], Control("Panel1"));
}

TEST_F(DesignSessionTest, GesturesMoveSizeSelectAndInsert) {
  TControl* panel = Control("Panel1");
  TControl* ok = Control("OkButton");
  // Clicking the button through the form's designer hook selects it; dragging moves it.
  ok->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(2, 2));
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{ok});
  ok->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(12, 7));
  // The mouse stays on the same spot of the button, which moved under it.
  ok->Perform(WM_LBUTTONUP, 0, PointToLParam(2, 2));
  EXPECT_EQ(ok->Left(), 20);
  EXPECT_EQ(ok->Top(), 15);
  EXPECT_TRUE(Form->IsModified());
  EXPECT_EQ(Form->DesignRect(ok), Bounds(8 + 20, 8 + 15, 75, 25));

  // The bottom-right handle sizes it.
  const TRect r = Form->DesignRect(ok);
  Form->MouseDown(Root(), TPoint{r.Right, r.Bottom}, {});
  Form->MouseMove(TPoint{r.Right + 5, r.Bottom + 10});
  Form->MouseUp(TPoint{r.Right + 5, r.Bottom + 10});
  EXPECT_EQ(ok->Width(), 80);
  EXPECT_EQ(ok->Height(), 35);

  // Shift-click adds; the keys move and size the whole selection.
  Form->MouseDown(panel, TPoint{20, 100}, TShiftState{ssShift});
  EXPECT_EQ(Form->Selection(), (std::vector<TComponent*>{ok, panel}));
  Form->MoveSelection(1, 0);
  EXPECT_EQ(panel->Left(), 9);
  EXPECT_EQ(ok->Left(), 21);
  Form->SizeSelection(0, -1);
  EXPECT_EQ(panel->Height(), 99);
  EXPECT_EQ(ok->Height(), 34);

  // A rubber band on the form selects what it touches.
  Form->MouseDown(Root(), TPoint{100, 0}, {});
  Form->MouseMove(TPoint{120, 20});
  EXPECT_EQ(Form->RubberBand(), Rect(100, 0, 120, 20));
  Form->MouseUp(TPoint{120, 20});
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{panel});
  EXPECT_TRUE(Form->RubberBand().IsEmpty());

  // With a palette class chosen a press puts a new component there, on the container under it.
  Form->SetInsertClass(TLabel::StaticClass());
  Form->MouseDown(panel, TPoint{9 + 50, 8 + 60}, {});
  auto* label = Find<TLabel>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), panel);
  EXPECT_EQ(label->Left(), 50);
  EXPECT_EQ(label->Top(), 60);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{label});
  EXPECT_EQ(Form->InsertClass(), nullptr);
  EXPECT_EQ(Form->ComponentAt(TPoint{9 + 51, 8 + 61}), label);
}

TEST_F(DesignSessionTest, AControlDroppedOnAnotherContainerMovesIntoItAndStaysInSight) {
  // Panel1 (8, 8, 200 x 100) holds the inherited OkButton; a second panel below it and a button
  // that goes only on panels are placed.
  auto* panel1 = Find<TPanel>("Panel1");
  auto* panel2 =
      dynamic_cast<TPanel*>(Form->CreateComponent(TPanel::StaticClass(), nullptr, 8, 150, 200, 60));
  auto* picky = dynamic_cast<TControl*>(
      Form->CreateComponent(TPanelButton::StaticClass(), panel1, 100, 10, 60, 20));
  auto* plain = dynamic_cast<TControl*>(
      Form->CreateComponent(TButton::StaticClass(), panel1, 100, 50, 60, 20));
  ASSERT_TRUE(panel2 && picky && plain);
  TControl* ok = Control("OkButton");
  TControl* const root = As<TControl>(Root());
  ASSERT_GT(root->ClientHeight(), 230);

  // Each control is taken 10 px right and 5 px down of its top-left corner and let go at
  // (X, Y) of the form (or of the container named).
  struct TCase {
    const char* Control;
    const char* Over; // where X and Y are counted from: a panel, or the form
    int X, Y;
    const char* Parent;
    int Left, Top;
  };
  constexpr TCase cases[] = {
      // Onto the other panel: it goes there, at the spot it was let go.
      {"picky", "Panel2", 40, 20, "Panel2", 30, 15},
      // Partly past its panel's bottom right: back inside (200 x 60 panel, 60 x 20 button).
      {"picky", "Panel2", 195, 58, "Panel2", 140, 40},
      // On the form, which it refuses, and outside the form: it stays on its panel, inside.
      {"picky", "Form", 300, 230, "Panel2", 140, 40},
      {"picky", "Form", -50, 400, "Panel2", 0, 40},
      // A plain button goes onto the form, which scrolls: wherever it is let go.
      {"plain", "Form", 300, 230, "Form", 290, 225},
      // The ancestor's button stays on the ancestor's panel (75 x 25 on 200 x 100), inside.
      {"ok", "Panel2", 20, 20, "Panel1", 10, 75},
  };
  auto named = [&](const QString& Name) -> TControl* {
    if (Name == "Form") return root;
    if (Name == "picky") return picky;
    if (Name == "plain") return plain;
    if (Name == "ok") return ok;
    return Control(Name);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 over %2 at %3, %4")
                     .arg(c.Control, c.Over)
                     .arg(c.X)
                     .arg(c.Y)
                     .toStdString());
    TControl* control = named(c.Control);
    const TRect start = Form->DesignRect(control);
    const TPoint grip{start.Left + 10, start.Top + 5};
    const TRect over =
        c.Over == QLatin1String("Form") ? Bounds(0, 0, 0, 0) : Form->DesignRect(named(c.Over));
    const TPoint drop{over.Left + c.X, over.Top + c.Y};
    Form->MouseDown(control, grip, {});
    Form->MouseMove(drop);
    Form->MouseUp(drop);
    EXPECT_EQ(control->Parent(), named(c.Parent));
    EXPECT_EQ(control->Left(), c.Left);
    EXPECT_EQ(control->Top(), c.Top);
  }
  // Keys keep a control in sight on its panel too.
  Form->SelectComponent(picky);
  Form->MoveSelection(0, 100);
  EXPECT_EQ(picky->Top(), 40);
  EXPECT_EQ(panel1->ControlCount(), 1);
  // The file has the button in its new panel's block.
  const QString text = Form->FormText();
  EXPECT_GT(text.indexOf("object PanelButton1: TPanelButton"),
            text.indexOf("object Panel2: TPanel"))
      << text.toStdString();
}

TEST_F(DesignSessionTest, IconPositionsAreKeptInTheFormFile) {
  // A form written without icon positions: each icon takes the next slot of the top row.
  EXPECT_EQ(Module->DesignRect(Module->GetRoot()->FindComponent("Customers")),
            Bounds(8, 8, TFormDesigner::IconSize, TFormDesigner::IconSize));
  EXPECT_EQ(
      Module->DesignRect(Module->GetRoot()->FindComponent("Orders")),
      Bounds(8 + TFormDesigner::IconSize + 8, 8, TFormDesigner::IconSize, TFormDesigner::IconSize));

  // Placed and moved, an icon's position is written as Left and Top and read back.
  TComponent* source = Form->CreateComponent(TDataSource::StaticClass(), nullptr, 120, 40, 0, 0);
  Form->MoveSelection(-130, 5);
  EXPECT_EQ(Form->DesignRect(source),
            Bounds(-10, 45, TFormDesigner::IconSize, TFormDesigner::IconSize));
  EXPECT_TRUE(Form->FormText().contains("  object DataSource1: TDataSource\n"
                                        "    Left = -10\n"
                                        "    Top = 45\n"
                                        "  end\n"))
      << Form->FormText().toStdString();
  Session->Save(Form, Path("placed.rfm"));
  Session->Close(Form);
  Form = Session->Open(Path("placed.rfm"));
  EXPECT_EQ(Form->DesignRect(Find("DataSource1")),
            Bounds(-10, 45, TFormDesigner::IconSize, TFormDesigner::IconSize));

  // Beside an ancestor that placed its icon, a descendant writes only the coordinate it moved.
  QTemporaryDir other;
  WriteFile(other.filePath("base.rfm"),
            QString::fromLatin1(BaseText).replace(
                "  object Local: TDataSource\n",
                "  object Local: TDataSource\n    Left = 100\n    Top = 20\n"));
  WriteFile(other.filePath("placed.rfm"), "inherited Placed: TDerivedForm\nend\n");
  TFormDesigner* placed = Session->Open(other.filePath("placed.rfm"));
  TComponent* local = placed->GetRoot()->FindComponent("Local");
  EXPECT_EQ(placed->DesignRect(local),
            Bounds(100, 20, TFormDesigner::IconSize, TFormDesigner::IconSize));
  EXPECT_TRUE(placed->FormText().contains("  inherited Local: TDataSource\n  end\n"))
      << placed->FormText().toStdString();
  placed->SelectComponent(local);
  placed->MoveSelection(0, 10);
  EXPECT_TRUE(placed->FormText().contains("  inherited Local: TDataSource\n"
                                          "    Top = 30\n"
                                          "  end\n"))
      << placed->FormText().toStdString();
}

TEST_F(DesignSessionTest, DoubleClickAndContextMenuReachTheComponentEditor) {
  RegisterComponentEditor(TDataUser::StaticClass(), TUserEditor::StaticClass());
  TUserEditor::Log.clear();
  TComponent* user = Find("User1");
  Form->DblClick(user);
  EXPECT_EQ(TUserEditor::Log, (QStringList{"Create User1", "Edit User1"}));
  TComponent* menuFor = nullptr;
  Form->OnContextMenu = [&](TComponent* Target, TPoint) { menuFor = Target; };
  Control("OkButton")->Perform(WM_RBUTTONDOWN, 0, PointToLParam(1, 1));
  Control("OkButton")->Perform(WM_RBUTTONUP, 0, PointToLParam(1, 1));
  EXPECT_EQ(menuFor, Control("OkButton"));
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Control("OkButton")});
  // A double click without coordinates sent to a control (as design tools do to have the
  // designer make a component's editor) reaches the editor through the designer hook.
  RegisterComponentEditor(TPanel::StaticClass(), TUserEditor::StaticClass());
  Control("Panel1")->Perform(WM_LBUTTONDBLCLK);
  EXPECT_EQ(TUserEditor::Log.mid(2), (QStringList{"Create Panel1", "Edit Panel1"}));
}

TEST_F(DesignSessionTest, AControlAnsweringTheHitTestKeepsTheMouse) {
  auto* own =
      As<THandleMouse>(Form->CreateComponent(THandleMouse::StaticClass(), nullptr, 220, 8, 50, 50));
  Form->SelectComponent(Root());
  own->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(5, 5));
  EXPECT_EQ(own->Clicks, 1);
  EXPECT_EQ(Form->Selection(), std::vector<TComponent*>{Root()});
  EXPECT_FALSE(Form->Dragging());
}

TEST_F(DesignSessionTest, ClosingAsksBeforeLosingChanges) {
  Form->Modified();
  Script->ExpectMessageBox(IDCANCEL, "Save changes to DerivedForm (derived.rfm)?");
  EXPECT_FALSE(Session->Close(Form));
  EXPECT_EQ(Session->ModuleCount(), 2);
  TFormDesigner* fresh = Session->NewModule(TForm::StaticClass());
  EXPECT_EQ(fresh->GetRoot()->Name(), "Form1");
  fresh->Modified();
  Script->ExpectMessageBox(IDYES).ExpectFileDialog([&](TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.FileName, "Form1.form");
    EXPECT_EQ(r.DefaultExt, "form");
    r.FileName = Path("fresh.form");
    return true;
  });
  EXPECT_TRUE(Session->Close(fresh));
  EXPECT_TRUE(ReadFile(Path("fresh.form")).startsWith("object Form1: TForm\n"));
  Script->ExpectMessageBox(IDNO);
  EXPECT_TRUE(Session->Close(Form));
  EXPECT_EQ(Session->ModuleCount(), 1);
  EXPECT_EQ(ReadFile(Path("derived.rfm")), DerivedText);
}

TEST_F(DesignSessionTest, AnUntouchedNewModuleGivesWayToTheFormOfItsName) {
  WriteFile(Path("saved.form"), "object Form1: TForm\n  Caption = 'Saved'\nend\n");
  std::vector<TFormDesigner*> closing;
  Session->OnModuleClosing = [&](TFormDesigner* d) { closing.push_back(d); };

  // Touched (changed, or saved once), a new module stays, and the form opens beside it.
  TFormDesigner* fresh = Session->NewModule(TForm::StaticClass());
  fresh->Modified();
  fresh->SetModified(false);
  TFormDesigner* beside = Session->Open(Path("saved.form"));
  EXPECT_TRUE(closing.empty());
  EXPECT_EQ(beside->GetRoot()->Name(), "Form1");
  Session->Close(beside);
  Session->Close(fresh);

  // Untouched, it is closed (the program told first) and the form opens in its place.
  fresh = Session->NewModule(TForm::StaticClass());
  EXPECT_TRUE(fresh->IsUntouchedNew());
  TFormDesigner* opened = Session->Open(Path("saved.form"));
  EXPECT_EQ(closing, std::vector<TFormDesigner*>{fresh});
  EXPECT_EQ(Session->ModuleCount(), 3);
  EXPECT_EQ(Session->FindModule("Form1"), opened);
  EXPECT_EQ(dynamic_cast<TForm*>(opened->GetRoot())->Caption(), "Saved");
  EXPECT_FALSE(opened->IsUntouchedNew());
}

TEST_F(DesignSessionTest, FormsOfOneNameOpenSideBySideButADataModuleNameStaysOne) {
  // Two reports saved from new forms, both called Form1.
  WriteFile(Path("a.form"), "object Form1: TForm\n  Caption = 'A'\nend\n");
  WriteFile(Path("b.form"), "object Form1: TForm\n  Caption = 'B'\nend\n");
  TFormDesigner* a = Session->Open(Path("a.form"));
  TFormDesigner* b = Session->Open(Path("b.form"));
  ASSERT_NE(a, b);
  EXPECT_EQ(Session->ModuleCount(), 4);
  EXPECT_EQ(dynamic_cast<TForm*>(b->GetRoot())->Caption(), "B");
  // A new form takes the next name no open module has.
  EXPECT_EQ(Session->NewModule(TForm::StaticClass())->GetRoot()->Name(), "Form2");
  // Each is changed and saved to its own file.
  dynamic_cast<TForm*>(a->GetRoot())->SetCaption("A2");
  a->Modified();
  Session->Save(a);
  EXPECT_TRUE(ReadFile(Path("a.form")).contains("  Caption = 'A2'\n"));
  EXPECT_EQ(ReadFile(Path("b.form")), "object Form1: TForm\n  Caption = 'B'\nend\n");
  // The question before losing changes says which of them it is about.
  b->Modified();
  Script->ExpectMessageBox(IDNO, "Save changes to Form1 (b.form)?");
  EXPECT_TRUE(Session->Close(b));

  // Other modules name a data module's components by its name ("DataModule1.Customers"): no
  // second module of that name opens, a form no more than a data module.
  WriteFile(Path("module2.rfm"), ModuleText);
  WriteFile(Path("named.form"), "object DataModule1: TForm\nend\n");
  for (const char* file : {"module2.rfm", "named.form"})
    EXPECT_EQ(ExceptionText([&] { Session->Open(Path(file)); }),
              Path(file) + ": A module named DataModule1 is already open");
  // Nor does a data module open beside a form of its name.
  WriteFile(Path("module3.rfm"), QString::fromLatin1(ModuleText).replace("DataModule1", "Form1"));
  EXPECT_EQ(ExceptionText([&] { Session->Open(Path("module3.rfm")); }),
            Path("module3.rfm") + ": A module named Form1 is already open");
  EXPECT_EQ(Session->ModuleCount(), 4);
}

TEST_F(DesignSessionTest, FormsOfEitherExtensionAreReadAndFindTheirAncestors) {
  EXPECT_EQ(QtNameFilters(TDesignSession::FormFileFilter).front(), "Form files (*.form *.rfm)");
  // A ".form" form over an ancestor kept in a ".rfm" file beside it.
  Session->Close(Form);
  WriteFile(Path("derived2.form"), "inherited DerivedForm: TDerivedForm\n  Caption = 'D2'\nend\n");
  TFormDesigner* d = Session->Open(Path("derived2.form"));
  EXPECT_NE(d->GetRoot()->FindComponent("OkButton"), nullptr);
}

} // namespace
