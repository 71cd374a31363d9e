// The FAST Label Utility on a report being designed: the window opened by the overlay's "Fast"
// button, variables dropped onto bands in a row and in a column with captions above, to the left
// and on another band, the overflow question's answers, the labels' kinds and formats, undo, and
// the window going with its report.
#include "ryxide/RyxDrop.h"

#include "RyxDropGestures.h"
#include "RyxideFixture.h"
#include "ScreenshotChecks.h"
#include "platform/data/MemDataSet.h"
#include "platform/forms/WindowMessages.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/Jexrepds.h"
#include "ryxide/RyxFAsk.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

using namespace ryx;
using platform::TComponent;
using platform::TComponentRef;
using ryxidetest::Choose;
using ryxidetest::Drag;
using ryxidetest::Select;

// Each test starts from a report form with an Orders memory data set of five fields, one each of
// string, currency, boolean, graphic and memo, and a data source on it, both owned by Root so that
// variables made by the helpers below can point at them.
struct RyxDropTest : ryxidetest::TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    // The designer must be a TJexReportDesign, since the "Fast" button and the drop window are
    // reached through it; otherwise the test stops here.
    Design = dynamic_cast<TJexReportDesign*>(Report->RepDesign());
    ASSERT_NE(Design, nullptr);
    Orders = TComponent::Create<platform::TMemDataSet>(Root);
    Orders->SetName(QStringLiteral("Orders"));
    platform::TFieldDefs* defs = Orders->FieldDefs();
    defs->Add(QStringLiteral("Customer"), platform::ftString, 20);
    defs->Add(QStringLiteral("Price"), platform::ftCurrency);
    defs->Add(QStringLiteral("Paid"), platform::ftBoolean);
    defs->Add(QStringLiteral("Photo"), platform::ftGraphic);
    defs->Add(QStringLiteral("Notes"), platform::ftMemo);
    // The field definitions are added first because the data set is built from them; later tests
    // expect it to be active after a drop and close it themselves.
    Orders->CreateDataSet();
    Source = TComponent::Create<platform::TDataSource>(Root);
    Source->SetName(QStringLiteral("OrdersSource"));
    Source->SetDataSet(Orders);
  }

  // Makes a variable of kind T, owned by Root and placed on Page, so it shows in the window's
  // lists; Type reaches only expression variables.
  template <class T> T* Var(const char* Name, TJexDataTypes Type = dtypeString) {
    auto* v = TComponent::Create<T>(Root);
    v->SetName(QString::fromLatin1(Name));
    v->SetParent(Page);
    // if constexpr keeps SetDataType from being compiled for the other kinds, which are not shown
    // to have it.
    if constexpr (std::is_same_v<T, TJexExprVar>) v->SetDataType(Type);
    return v;
  }
  // A database variable of the Orders table, as the data tools make them.
  TJexDBVar* DBVar(const char* Name, const char* Field) {
    auto* v = Var<TJexDBVar>(Name);
    v->SetDataSource(Source);
    v->SetDataField(QString::fromLatin1(Field));
    // The automatic id and AutoVar flag put the variable under its data source's entry of the
    // window's filter; ManualPrice in the first test, made with vidDBVar instead, appears under
    // "Manual DB".
    v->SetId(vidAutoDataVar);
    v->SetAutoVar(true);
    return v;
  }
  // Presses "Fast" and answers the window it shows.
  TRyxDropLabels* OpenFast() {
    // A left mouse-up on the button opens the window; the designer then hands it out through
    // DropForm. EXPECT is used because gtest's ASSERT needs a function returning void.
    Design->AutoLabelButton()->OnMouseUp(Design->AutoLabelButton(), platform::mbLeft, {}, 5, 5);
    TRyxDropLabels* fast = Design->DropForm();
    EXPECT_NE(fast, nullptr);
    return fast;
  }
  // Opens the window, shows Choice, selects Names and drops them on Band at (X, Y); Setup may set
  // the layout buttons and caption band first.
  TRyxDropLabels* DropVars(const QStringList& Names, TJexBand* Band, int X, int Y,
                           const std::function<void(TRyxDropLabels*)>& Setup = {},
                           const QString& Choice = QStringLiteral("All")) {
    // The filter is chosen before selecting, because each choice refills the list; Setup runs
    // between them, so layout buttons and caption band are set before the drop reads them.
    TRyxDropLabels* fast = OpenFast();
    Choose(fast->VariableSelection(), Choice);
    if (Setup) Setup(fast);
    Select(fast, Names);
    Drag(Band, fast->SList(), X, Y);
    return fast;
  }
  // A reference that went null because its label was freed shows as "(gone)", so a comparison
  // still lines up row by row.
  static QStringList Names(const TRyxDropLabels::TLabelList& List) {
    QStringList out;
    for (const TComponentRef<TJexLabel>& l : List)
      out << (l ? l->Name() : QStringLiteral("(gone)"));
    return out;
  }
  static int Right(const platform::TControl* C) { return C->Left() + C->Width(); }
  static std::pair<int, int> At(const platform::TControl* C) { return {C->Left(), C->Top()}; }
  static int Bottom(const platform::TControl* C) { return C->Top() + C->Height(); }
  // Names of whatever the form designer has selected, in its own order.
  QStringList Selection() const {
    platform::TDesignerSelectionList list;
    Form->GetSelections(list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
      out << static_cast<TComponent*>(list[i])->Name();
    return out;
  }
  // The overflow question, answered by choosing Option (null: Cancel).
  void Answer(platform::TRadioButton* (TRyxFastAskForm::*Option)() const) {
    // Queues the reply to the next modal form: the chosen radio button is checked before OK, or
    // Cancel is clicked when Option is null. The callback returns mrNone, and the answer the
    // window reads comes from the button clicked, as RyxFAskTest checks for Canceled.
    Script->ExpectShowModal([Option](platform::TCustomForm& F) {
      auto& ask = dynamic_cast<TRyxFastAskForm&>(F);
      if (!Option) {
        ask.CancelBtn()->Click();
      } else {
        (ask.*Option)()->SetChecked(true);
        ask.OkBtn()->Click();
      }
      return platform::mrNone;
    });
  }

  TJexReportDesign* Design = nullptr;
  platform::TMemDataSet* Orders = nullptr;
  platform::TDataSource* Source = nullptr;
};

TEST_F(RyxDropTest, FastButtonShowsTheWindowWithThePagesVariables) {
  Var<TJexExprVar>("Amount", dtypeFloat);
  Var<TJexExprVar>("Remark");
  auto* sum = Var<TJexTotalvar>("AmountSum");
  // VarList's first entry is Amount, the first variable made, so the total runs over Amount.
  sum->SetVariable(Page->VarList().front());
  DBVar("OrdersCustomer", "Customer");
  // Built by hand with vidDBVar and no AutoVar, so it belongs under "Manual DB".
  auto* manual = Var<TJexDBVar>("ManualPrice");
  manual->SetDataSource(Source);
  manual->SetDataField(QStringLiteral("Price"));
  manual->SetId(vidDBVar);

  TRyxDropLabels* fast = OpenFast();
  EXPECT_TRUE(fast->Visible());
  EXPECT_EQ(fast->Caption(), "FAST Label Utility");
  EXPECT_EQ(fast->BorderIcons(), platform::TBorderIcons{platform::biSystemMenu});
  EXPECT_EQ(fast->Owner(), platform::Application());
  EXPECT_EQ(fast->Page(), Page);
  EXPECT_EQ(fast->ClientWidth(), 377 + 70 + 3);
  EXPECT_EQ(fast->Top(), 0);
  // The two accessors reach the same list box.
  EXPECT_EQ(fast->SList(), fast->RyxVariableList());
  EXPECT_TRUE(fast->SList()->MultiSelect());
  EXPECT_EQ(fast->SList()->DragMode(), platform::dmAutomatic);
  EXPECT_EQ(fast->SList()->Columns(), 3);
  EXPECT_TRUE(fast->sbHoriz()->Down());
  EXPECT_TRUE(fast->sbTop()->Down());
  EXPECT_EQ(fast->sbHoriz()->Hint(), "Horizontal Layout");
  EXPECT_EQ(fast->SpeedButton1()->Hint(), "Undo last label drop");

  // Fixed categories come first, then the data source OrdersSource.
  EXPECT_EQ(fast->VariableSelection()->Items()->ToStringList(),
            (QStringList{"All", "Expression", "Total", "System", "Manual DB", "OrdersSource"}));
  // The caption band box starts with "No Text Label", then every band of the page in order; index
  // 0, the default, makes no captions.
  QStringList bands{"No Text Label"};
  for (TJexBand* band : Page->Bands())
    bands << band->Name();
  EXPECT_EQ(fast->TextBand()->Items()->ToStringList(), bands);
  EXPECT_EQ(fast->TextBand()->ItemIndex(), 0);

  struct TRow {
    const char* Choice;
    QStringList Rows;
  };
  const TRow rows[] = {
      {"Expression", {"Amount", "Remark"}},
      {"Total", {"AmountSum"}},
      {"System", {"jvarDateTime", "jvarPage"}},
      {"Manual DB", {"ManualPrice"}},
      // The guide's automatic variables, one per field: pressing "Fast" had the Data Control
      // Center make those the page lacked.
      {"OrdersSource", {"Customer", "Price", "Paid", "Photo", "Notes"}},
  };
  // Each choice replaces the rows with that category's variables only.
  for (const TRow& row : rows) {
    Choose(fast->VariableSelection(), QString::fromLatin1(row.Choice));
    EXPECT_EQ(fast->SList()->Items()->ToStringList(), row.Rows) << row.Choice;
  }
  // A second press keeps the window and the choice.
  EXPECT_EQ(OpenFast(), fast);
  EXPECT_EQ(fast->VariableSelection()->Text(), "OrdersSource");

  // The column buttons stop at 2 and 10.
  for (int i = 0; i < 12; ++i)
    fast->SpeedButton2Click(nullptr);
  EXPECT_EQ(fast->SList()->Columns(), 10);
  for (int i = 0; i < 12; ++i)
    fast->SpeedButton3Click(nullptr);
  EXPECT_EQ(fast->SList()->Columns(), 2);
  EXPECT_EQ(fast->Hint(), "Decreasing the number of columns by one.");
}

TEST_F(RyxDropTest, ADropMakesLabelsInTheOrderTheRowsWereSelected) {
  for (const char* name : {"V0", "V1", "V2", "V3"})
    Var<TJexExprVar>(name);
  // Rows are selected as V3, V1, V2; the labels follow that order, not the list's.
  TRyxDropLabels* fast = DropVars({"V3", "V1", "V2"}, Page->Detail(), 10, 2, {}, "Expression");
  ASSERT_EQ(fast->VarLabelList().size(), 3u);
  EXPECT_EQ(Names(fast->VarLabelList()),
            (QStringList{"Jexvarlabel", "Jexvarlabel1", "Jexvarlabel2"}));
  QStringList shown;
  for (const TComponentRef<TJexLabel>& l : fast->VarLabelList()) {
    auto* label = dynamic_cast<TJexvarlabel*>(l.Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Owner(), Root);
    EXPECT_EQ(label->Parent(), Page->Detail());
    shown << label->Variable()->Name();
  }
  EXPECT_EQ(shown, (QStringList{"V3", "V1", "V2"}));
  // The caption band box was left at "No Text Label", so no captions were made.
  EXPECT_TRUE(fast->TextLabelList().empty());
  // A row from the drop point, 10 px apart; the designer selects them and knows of the change.
  TJexLabel* first = fast->VarLabelList()[0];
  TJexLabel* second = fast->VarLabelList()[1];
  EXPECT_EQ(first->Left(), 10);
  EXPECT_EQ(first->Top(), 2);
  // Each next label starts 10 px after the right edge of the one before, on the same top.
  EXPECT_EQ(second->Left(), Right(first) + 10);
  EXPECT_EQ(second->Top(), 2);
  EXPECT_EQ(Selection(), Names(fast->VarLabelList()));
  EXPECT_TRUE(Form->IsModified());

  // Unselecting a row takes it out; a row deleted since the list was filled is skipped.
  fast->SList()->ClearSelection();
  fast->RyxVariableListClick(fast->SList());
  EXPECT_TRUE(fast->SelectedList().empty());
  Select(fast, {"V0", "V2"});
  TComponent* v0 = Root->FindComponent(QStringLiteral("V0"));
  // V0 is taken off the page and freed after being selected; the next drop must skip it rather
  // than use the freed variable.
  static_cast<platform::TControl*>(v0)->SetParent(nullptr);
  v0->Free();
  Drag(Page->Detail(), fast->SList(), 10, 30);
  // VarLabelList holds only the last drop's labels: three before, one now.
  ASSERT_EQ(fast->VarLabelList().size(), 1u);
  EXPECT_EQ(static_cast<TJexvarlabel*>(fast->VarLabelList()[0].Get())->Variable()->Name(), "V2");

  // A caption band renamed since the list was filled: no captions.
  Choose(fast->TextBand(), QStringLiteral("PageHeaderBand"));
  // The caption band is looked up by the name shown in the box; after the rename none is found, so
  // the labels come alone and TextLabelBand stays null.
  Page->PageHead()->SetName(QStringLiteral("TitleBand"));
  Drag(Page->Detail(), fast->SList(), 10, 60);
  EXPECT_EQ(fast->VarLabelList().size(), 1u);
  EXPECT_TRUE(fast->TextLabelList().empty());
  EXPECT_EQ(fast->TextLabelBand(), nullptr);
}

TEST_F(RyxDropTest, LabelsSuitTheVariablesData) {
  Var<TJexExprVar>("Amount", dtypeFloat);
  Var<TJexExprVar>("Count", dtypeInteger);
  Var<TJexExprVar>("When", dtypeDateTime);
  Var<TJexExprVar>("Memo", dtypeMemo);
  Var<TJexExprVar>("Flag", dtypeBoolean);
  Var<TJexExprVar>("Kind", dtypeCurrency);
  Var<TJexTotalvar>("AmountSum")->SetVariable(Page->VarList().front());
  DBVar("OrdersCustomer", "Customer");
  DBVar("OrdersPrice", "Price");
  DBVar("OrdersPaid", "Paid");
  DBVar("OrdersPhoto", "Photo");
  DBVar("OrdersNotes", "Notes");
  // The field's edit mask is copied into the label's DisplayFormat, as the Customer row below
  // expects.
  Orders->FindField(QStringLiteral("Customer"))->SetEditMask(QStringLiteral(">L<"));
  const QStringList names{"Amount",      "Count",      "When",        "Memo",
                          "Flag",        "Kind",       "AmountSum",   "OrdersCustomer",
                          "OrdersPrice", "OrdersPaid", "OrdersPhoto", "OrdersNotes"};
  // sbVert makes the drop a column, so all twelve labels fit in one band of growing height.
  TRyxDropLabels* fast =
      DropVars(names, Page->Detail(), 0, 0, [](TRyxDropLabels* f) { f->sbVert()->SetDown(true); });
  ASSERT_EQ(fast->VarLabelList().size(), static_cast<std::size_t>(names.size()));
  // Widths below are in inches of the window's ppi: memo labels 2 inches, picture and total labels
  // 1 inch.
  const int ppi = fast->PixelsPerInch();

  struct TRow {
    const char* Class;
    platform::TFloatFormat Float;
    int Digits;
    TJexHorizontalAlign Align;
    const char* DisplayFormat;
    bool Wrap;
  };
  using platform::ffGeneral;
  using platform::ffNumber;
  // Rows are in the order of names. Kind, a currency expression, keeps the default format; Price,
  // a currency field, gets ffCurrency and right alignment.
  const TRow rows[] = {
      {"TJexvarlabel", ffNumber, 2, laRight, "", false},             // Amount
      {"TJexvarlabel", ffNumber, 0, laRight, "", false},             // Count
      {"TJexvarlabel", ffGeneral, 0, laLeft, "ddddd", false},        // When
      {"TJexvarlabel", ffGeneral, 0, laLeft, "", true},              // Memo
      {"TJexCheckLabel", ffGeneral, 0, laLeft, "", false},           // Flag
      {"TJexvarlabel", ffGeneral, 0, laLeft, "", false},             // Kind: unchanged
      {"TJexTotalvarLabel", ffNumber, 2, laRight, "", false},        // AmountSum
      {"TJexvarlabel", ffGeneral, 0, laLeft, ">L<", false},          // Customer
      {"TJexvarlabel", platform::ffCurrency, 0, laRight, "", false}, // Price
      {"TJexCheckLabel", ffGeneral, 0, laLeft, "", false},           // Paid
      {"TJexImageLabel", ffGeneral, 0, laLeft, "", false},           // Photo
      {"TJexvarlabel", ffGeneral, 0, laLeft, "", true},              // Notes
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const TRow& row = rows[i];
    TJexLabel* l = fast->VarLabelList()[i];
    SCOPED_TRACE(names[static_cast<int>(i)].toStdString());
    EXPECT_EQ(l->ClassName(), row.Class);
    EXPECT_EQ(l->AlignHorizontal(), row.Align);
    // Format fields are checked only for labels that are TJexvarlabel.
    if (auto* var = dynamic_cast<TJexvarlabel*>(l)) {
      EXPECT_EQ(var->Variable()->Name(), names[static_cast<int>(i)]);
      EXPECT_EQ(var->DataFormat()->FloatFormat(), row.Float);
      EXPECT_EQ(var->DataFormat()->Digits(), row.Digits);
      EXPECT_EQ(var->DataFormat()->DisplayFormat(), row.DisplayFormat);
      EXPECT_EQ(var->WrapText(), row.Wrap);
      // A wrapping label also stretches.
      EXPECT_EQ(var->Stretch(), row.Wrap);
      if (row.Wrap) {
        EXPECT_EQ(var->Width(), 2 * ppi);
      }
    }
  }
  auto* price = static_cast<TJexvarlabel*>(fast->VarLabelList()[8].Get());
  EXPECT_TRUE(price->DataFormat()->UseCurrencyDecimals());
  auto* flag = static_cast<TJexCheckLabel*>(fast->VarLabelList()[4].Get());
  EXPECT_EQ(flag->BorderType(), btSingle);
  EXPECT_EQ(flag->Width(), 12);
  EXPECT_EQ(flag->Height(), 12);
  auto* photo = static_cast<TJexImageLabel*>(fast->VarLabelList()[10].Get());
  EXPECT_EQ(photo->Variable()->Name(), "OrdersPhoto");
  EXPECT_EQ(photo->Width(), ppi);
  EXPECT_EQ(photo->Height(), ppi);
  auto* sum = static_cast<TJexTotalvarLabel*>(fast->VarLabelList()[6].Get());
  EXPECT_EQ(sum->TotalVariable()->Name(), "AmountSum");
  EXPECT_EQ(sum->Width(), ppi);
  // A database field's label is as wide as the field's display width in X characters.
  auto* customer = fast->VarLabelList()[7].Get();
  auto* price20 = fast->VarLabelList()[8].Get();
  // Widths are proportional to the fields' display widths: Customer counts as 20 characters, its
  // definition's size. If Price shows 10 characters, Customer's label is twice as wide.
  EXPECT_EQ(customer->Width() * Orders->FindField(QStringLiteral("Price"))->DisplayWidth(),
            price20->Width() * 20);
  // Text labels are one band-font line high, plus 6.
  EXPECT_EQ(fast->VarLabelList()[0]->Height(), std::abs(Page->Detail()->Font()->Height()) + 6);
  // The band grew to hold the column.
  EXPECT_GE(Page->Detail()->Height(), Bottom(fast->VarLabelList().back()));
}

TEST_F(RyxDropTest, DatabaseLabelsLeaveTheDataSetAlone) {
  // A variable naming its field in another case than the data set: the open data set gets no
  // field of its own, a closed one no persistent field.
  auto* odd = DBVar("OrdersOdd", "customer");
  const int fields = Orders->FieldCount();
  // The index is set without firing OnChange, unlike Choose; the drop still reads it and makes a
  // caption on the detail band.
  TRyxDropLabels* fast = DropVars({"OrdersOdd"}, Page->Detail(), 0, 0, [](TRyxDropLabels* f) {
    f->TextBand()->SetItemIndex(f->TextBand()->Items()->IndexOf(QStringLiteral("DetailBand")));
  });
  ASSERT_EQ(fast->VarLabelList().size(), 1u);
  // The variable names its field "customer"; the drop found Customer without adding a field or
  // closing the data set.
  EXPECT_EQ(Orders->FieldCount(), fields);
  EXPECT_TRUE(Orders->Active());
  // The caption uses the field's spelling, not the variable's.
  EXPECT_EQ(fast->TextLabelList()[0]->Caption(), "Customer") << "the field's display label";

  Orders->Close();
  // On the closed data set the type comes from the definition, and Field() is a field not yet
  // attached to any data set.
  TMyField field(QStringLiteral("Price"), Orders);
  EXPECT_EQ(field.GetDataType(), dtypeCurrency);
  ASSERT_NE(field.Field(), nullptr);
  EXPECT_EQ(field.Field()->DataSet(), nullptr);
  // Deleting that field leaves the data set with no persistent fields and back on default ones.
  EXPECT_TRUE(field.DeleteField());
  EXPECT_EQ(Orders->FieldCount(), 0);
  EXPECT_TRUE(Orders->DefaultFields());
  // An unknown field or no data set: no definition, no field.
  TMyField missing(QStringLiteral("Nothing"), Orders);
  EXPECT_EQ(missing.FieldDef(), nullptr);
  EXPECT_EQ(missing.GetDataType(), dtypeUnknown);
  TMyField none(QStringLiteral("Price"), nullptr);
  EXPECT_EQ(none.Field(), nullptr);
  (void)odd;
}

// Where the captions go, in a row and in a column.
TEST_F(RyxDropTest, CaptionsAboveLeftOrOnAnotherBand) {
  Var<TJexExprVar>("First");
  Var<TJexExprVar>("Second");
  enum TWhere { Above, Left, OtherBand };
  struct TRow {
    bool Row;
    TWhere Where;
  };
  // Every pairing of row or column with captions above, to the left, or on the page header.
  const TRow rows[] = {{true, Above},  {true, Left},  {true, OtherBand},
                       {false, Above}, {false, Left}, {false, OtherBand}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.Row) + " " + std::to_string(row.Where));
    TRyxDropLabels* fast =
        DropVars({"First", "Second"}, Page->Detail(), 20, 4, [&](TRyxDropLabels* f) {
          (row.Row ? f->sbHoriz() : f->sbVert())->SetDown(true);
          (row.Where == Left ? f->sbLeft() : f->sbTop())->SetDown(true);
          Choose(f->TextBand(), row.Where == OtherBand ? QStringLiteral("PageHeaderBand")
                                                       : QStringLiteral("DetailBand"));
        });
    ASSERT_EQ(fast->VarLabelList().size(), 2u);
    ASSERT_EQ(fast->TextLabelList().size(), 2u);
    TJexLabel* v0 = fast->VarLabelList()[0];
    TJexLabel* v1 = fast->VarLabelList()[1];
    TJexLabel* c0 = fast->TextLabelList()[0];
    TJexLabel* c1 = fast->TextLabelList()[1];
    // Captions are variable labels whose text is the variable's name.
    EXPECT_EQ(c0->ClassName(), "TJexvarlabel");
    EXPECT_EQ(c0->Caption(), "First");
    EXPECT_EQ(c0->Parent(), row.Where == OtherBand ? Page->PageHead() : Page->Detail());
    switch (row.Where) {
    case Above:
      // Above: the caption sits at the drop point and its label 2 px below. In a row the next
      // caption starts 10 px after the wider of the pair, e.g. label 80 and caption 60 give 20 +
      // 80 + 10 = 110; in a column it starts 5 px below the previous label.
      EXPECT_EQ(At(c0), (std::pair{20, 4}));
      EXPECT_EQ(At(v0), (std::pair{20, Bottom(c0) + 2}));
      if (row.Row) {
        EXPECT_EQ(c1->Left(), 20 + std::max(v0->Width(), c0->Width()) + 10);
        EXPECT_EQ(c1->Top(), 4);
      } else {
        EXPECT_EQ(At(c1), (std::pair{20, Bottom(v0) + 5}));
      }
      break;
    case Left:
      // Left: the caption is right-aligned against its label. In a row caption, label and next
      // caption follow with 2 and 10 px gaps; in a column the label keeps the drop x and the
      // caption ends 3 px before it.
      EXPECT_EQ(c0->AlignHorizontal(), laRight);
      EXPECT_EQ(v0->AlignHorizontal(), laLeft);
      EXPECT_EQ(c0->Top(), 4);
      EXPECT_EQ(v0->Top(), 4);
      if (row.Row) {
        EXPECT_EQ(c0->Left(), 20);
        EXPECT_EQ(v0->Left(), Right(c0) + 2);
        EXPECT_EQ(c1->Left(), Right(v0) + 10);
      } else {
        EXPECT_EQ(v0->Left(), 20);
        EXPECT_EQ(Right(c0), 20 - 3) << "may lie left of the band";
        EXPECT_EQ(v1->Top(), Bottom(v0) + 5);
      }
      break;
    case OtherBand:
      // On another band each caption takes its label's position, and that band grows to hold them.
      EXPECT_EQ(At(c0), At(v0));
      EXPECT_EQ(At(c1), At(v1));
      EXPECT_GE(Page->PageHead()->Height(), Bottom(c1));
      break;
    }
    EXPECT_GE(Page->Detail()->Height(), Bottom(v1));
    // Captions on the drop band are selected with the labels; on another band they are not.
    const QStringList selected = Selection();
    // The captions are selected only when they are on the drop band.
    EXPECT_EQ(selected.contains(c0->Name()), row.Where != OtherBand);
    EXPECT_TRUE(selected.contains(v1->Name()));
    // Undo clears this row's labels so the next row drops onto an empty band.
    fast->SpeedButton1Click(nullptr);
  }
}

TEST_F(RyxDropTest, DividersStandBetweenTheLabelsOfARow) {
  Var<TJexExprVar>("First");
  Var<TJexExprVar>("Second");
  Var<TJexExprVar>("Third");
  TRyxDropLabels* fast =
      DropVars({"First", "Second", "Third"}, Page->Detail(), 10, 2, [](TRyxDropLabels* f) {
        // Dividers between labels, with captions on the page header, so both bands get dividers.
        f->sbHorizdiv()->SetDown(true);
        Choose(f->TextBand(), QStringLiteral("PageHeaderBand"));
      });
  ASSERT_EQ(fast->VarDivList().size(), 2u);
  ASSERT_EQ(fast->TextDivList().size(), 2u);
  // The two bands' dividers are made alternately per gap, so the names interleave.
  EXPECT_EQ(Names(fast->VarDivList()), (QStringList{"JexVerticalDivider", "JexVerticalDivider2"}))
      << "the caption band's dividers are named in between";
  EXPECT_EQ(Names(fast->TextDivList()),
            (QStringList{"JexVerticalDivider1", "JexVerticalDivider3"}));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fast->VarDivList()[i]->ClassName(), "TJexVerticalDivider");
    EXPECT_EQ(fast->VarDivList()[i]->Parent(), Page->Detail());
    // Each divider stands 4 px left of the label it precedes, at the same x on both bands.
    EXPECT_EQ(fast->VarDivList()[i]->Left(), fast->VarLabelList()[i + 1]->Left() - 4);
    EXPECT_EQ(fast->TextDivList()[i]->Parent(), Page->PageHead());
    EXPECT_EQ(fast->TextDivList()[i]->Left(), fast->VarLabelList()[i + 1]->Left() - 4);
  }
  // Only what lands on the drop band is selected: labels first, then their dividers.
  EXPECT_EQ(Selection(), Names(fast->VarLabelList()) + Names(fast->VarDivList()));

  // Undo frees what the drop made, but for what the user deleted already.
  const std::size_t before = Page->Labels().size();
  TJexLabel* gone = fast->VarLabelList()[1];
  // A label is deleted by hand before undo, which must skip it.
  gone->SetParent(nullptr);
  gone->Free();
  fast->SpeedButton1Click(nullptr);
  // Three labels, three captions and two dividers on each band come off, ten in all; the label
  // deleted by hand is one of them, the other nine go by undo. Page->Labels() counts dividers too.
  EXPECT_EQ(Page->Labels().size(), before - 3 - 3 - 2 - 2);
  EXPECT_TRUE(fast->VarLabelList().empty());
  EXPECT_TRUE(fast->TextDivList().empty());
}

// A row running past the printable width asks what to do.
TEST_F(RyxDropTest, OverflowQuestionAnswers) {
  Var<TJexExprVar>("First");
  Var<TJexExprVar>("Second");
  Var<TJexExprVar>("Third");
  // The printable width of the page; labels past it bring the question.
  const int pw = Page->getpagewidth();
  using Q = TRyxFastAskForm;
  struct TRow {
    platform::TRadioButton* (Q::*Option)() const;
    const char* Name;
  };
  const TRow rows[] = {{&Q::Wrap, "wrap"},
                       {&Q::Shrink, "shrink"},
                       {&Q::Delete, "delete"},
                       {&Q::Ignore, "ignore"},
                       {nullptr, "cancel"}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Kept to show that a Cancel leaves the band and its labels as they were.
    const int detailHeight = Page->Detail()->Height();
    const std::size_t labels = Page->Labels().size();
    // The answer is queued before the drop, because the drop shows the question modally.
    Answer(row.Option);
    // Starting 200 px from the edge, the three labels with captions and dividers run past it;
    // Pending() being 0 shows the question was asked.
    const int x = pw - 200;
    TRyxDropLabels* fast =
        DropVars({"First", "Second", "Third"}, Page->Detail(), x, 2, [](TRyxDropLabels* f) {
          f->sbHorizdiv()->SetDown(true);
          Choose(f->TextBand(), QStringLiteral("DetailBand"));
        });
    EXPECT_EQ(Script->Pending(), 0);
    const auto& vars = fast->VarLabelList();
    const auto& captions = fast->TextLabelList();
    if (!row.Option) {
      EXPECT_TRUE(vars.empty());
      EXPECT_TRUE(captions.empty());
      EXPECT_EQ(Page->Labels().size(), labels);
      EXPECT_EQ(Page->Detail()->Height(), detailHeight);
      continue;
    }
    ASSERT_GE(vars.size(), 2u);
    ASSERT_EQ(captions.size(), vars.size());
    // The first two labels' widths, used for the Ignore layout.
    const int widths = vars[0]->Width() + vars[1]->Width();
    if (row.Option == &Q::Wrap) {
      ASSERT_EQ(vars.size(), 3u);
      EXPECT_EQ(vars[1]->Top(), vars[0]->Top());
      EXPECT_EQ(captions[2]->Left(), x);
      // Wrap: the third caption starts a new line at the drop x, 5 px below the taller of the
      // first two labels.
      EXPECT_EQ(captions[2]->Top(), std::max(Bottom(vars[0]), Bottom(vars[1])) + 5);
      EXPECT_TRUE(fast->VarDivList().empty()) << "a wrapped row has no dividers";
      EXPECT_GE(Page->Detail()->Height(), Bottom(vars[2]));
    } else if (row.Option == &Q::Shrink) {
      ASSERT_EQ(vars.size(), 3u);
      // Shrink: all three labels end within the width and keep their 10 px gaps and dividers.
      EXPECT_LE(Right(vars[2]), pw);
      EXPECT_EQ(vars[1]->Left(), Right(vars[0]) + 10);
      EXPECT_EQ(captions[1]->Left(), vars[1]->Left());
      EXPECT_EQ(fast->VarDivList().size(), 2u);
    } else if (row.Option == &Q::Delete) {
      ASSERT_EQ(vars.size(), 2u) << "only the labels within the printable width stay";
      EXPECT_LE(Right(vars[1]), pw);
      // Delete: two labels, two captions and the one divider between them remain.
      EXPECT_EQ(Page->Labels().size(), labels + 4 + 1);
    } else {
      ASSERT_EQ(vars.size(), 3u);
      EXPECT_GT(Right(vars[2]), pw);
      // Ignore: positions are kept, e.g. widths of 150 put the third label at x + 170 because of
      // two 10 px gaps.
      EXPECT_EQ(vars[2]->Left(), x + widths + 20);
    }
    // Undo after each answer so the next starts from the same band.
    fast->SpeedButton1Click(nullptr);
  }
}

TEST_F(RyxDropTest, ShrinkingOnlyCheckLabelsGivesEachTheSmallestWidth) {
  for (const char* name : {"A", "B", "C"})
    Var<TJexExprVar>(name, dtypeBoolean);
  Answer(&TRyxFastAskForm::Shrink);
  const int pw = Page->getpagewidth();
  // Three check labels dropped 20 px before the edge, with Shrink queued.
  TRyxDropLabels* fast = DropVars({"A", "B", "C"}, Page->Detail(), pw - 20, 2);
  ASSERT_EQ(fast->VarLabelList().size(), 3u);
  int x = pw - 20;
  for (const TComponentRef<TJexLabel>& l : fast->VarLabelList()) {
    EXPECT_EQ(l->ClassName(), "TJexCheckLabel");
    // Each check label gets half an inch and the next follows 10 px after, so at 96 ppi each Left
    // is 58 px past the last.
    EXPECT_EQ(l->Width(), fast->PixelsPerInch() / 2);
    EXPECT_EQ(l->Left(), x);
    x += l->Width() + 10;
  }
  // A single label never asks.
  TRyxDropLabels* again = DropVars({"A"}, Page->Detail(), pw + 50, 2);
  EXPECT_EQ(again->VarLabelList().size(), 1u);
}

TEST_F(RyxDropTest, OnlyTheVariableListIsAcceptedOverABand) {
  Var<TJexExprVar>("First");
  TRyxDropLabels* fast = OpenFast();
  Choose(fast->VariableSelection(), QStringLiteral("All"));
  Select(fast, {"First"});
  // Dragging over with the variable list returns 1, which the designer's JexDropOK also reports.
  EXPECT_EQ(Drag(Page->Detail(), fast->SList(), 5, 5, false), 1);
  EXPECT_TRUE(Design->JexDropOK(fast->SList()));
  for (platform::TControl* other :
       {static_cast<platform::TControl*>(fast->TextBand()), static_cast<platform::TControl*>(fast),
        static_cast<platform::TControl*>(Page->PageHead())}) {
    // Any other source, whether a control of the window, the window or a band, is refused, and
    // dropping it makes nothing.
    EXPECT_EQ(Drag(Page->Detail(), other, 5, 5, false), 0) << other->Name().toStdString();
    EXPECT_FALSE(Design->JexDropOK(other));
    Drag(Page->Detail(), other, 5, 5);
  }
  EXPECT_FALSE(Design->JexDropOK(nullptr));
  EXPECT_TRUE(fast->VarLabelList().empty());
  Drag(Page->Detail(), fast->SList(), 5, 5);
  EXPECT_EQ(fast->VarLabelList().size(), 1u);
}

TEST_F(RyxDropTest, TheWindowGoesWithItsReportAndAStrayOneRefusesDrops) {
  Var<TJexExprVar>("First");
  // A TComponentRef goes null when its component is freed, which the check after the deletion
  // relies on.
  TComponentRef<TRyxDropLabels> fast = OpenFast();
  // A window made by hand, not through the button, owned by the application and pointed at the
  // same page.
  auto* stray = TComponent::Create<TRyxDropLabels>(platform::Application());
  stray->SetPage(Page);
  stray->FillComboBoxes();
  Select(stray, {"First"});
  // Deleting the report asks for confirmation; the scripted Yes lets it go on.
  Script->ExpectMessageBox(platform::IDYES, "Are you sure you want to delete this report?");
  Form->SelectComponent(Report);
  Form->DeleteSelection();
  // The button's window is freed with its report; the stray one stays but loses its page.
  EXPECT_EQ(fast.Get(), nullptr);
  EXPECT_EQ(stray->Page(), nullptr);
  // Without a page, filling, undo and a drop do nothing and make no labels.
  stray->FillComboBoxes();
  stray->SpeedButton1Click(nullptr);
  stray->DropLabels(nullptr, 0, 0);
  EXPECT_TRUE(stray->VarLabelList().empty());
  // Freed by hand, since the application owns it and would otherwise keep it past the test.
  stray->Free();
}

TEST_F(RyxDropTest, ScreenshotOfTheWindow) {
  for (const char* name : {"CustomerName", "OrderDate", "Amount", "Quantity", "Remark"})
    Var<TJexExprVar>(name);
  DBVar("OrdersCustomer", "Customer");
  DBVar("OrdersPrice", "Price");
  TRyxDropLabels* fast = OpenFast();
  Choose(fast->VariableSelection(), QStringLiteral("All"));
  Select(fast, {"Amount", "Remark"});
  const QString file =
      QCoreApplication::applicationDirPath() + QStringLiteral("/ryxide-fast-label-utility.png");
  QWidget& window = *fast->Handle();
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(shot.save(file)) << file.toStdString();

  // The picture shows a row for every variable: the two chosen ones on the highlight colour with
  // their names in its text colour, the others on the list's colour with their names in its
  // font's colour.
  using ryxidetest::ToRgb;
  platform::TListBox& list = *fast->SList();
  const QRgb highlight = ToRgb(platform::ColorToRGB(platform::clHighlight));
  const QRgb highlightText = ToRgb(platform::ColorToRGB(platform::clHighlightText));
  const QRgb background = ToRgb(platform::ColorToRGB(list.Color()));
  const QRgb text = ToRgb(platform::ColorToRGB(list.Font()->Color()));
  // "All" lists expression, database and system variables, then automatic ones made by "Fast" for
  // the fields that had none.
  EXPECT_EQ(list.Items()->ToStringList(),
            (QStringList{"CustomerName", "OrderDate", "Amount", "Quantity", "Remark",
                         "OrdersCustomer", "OrdersPrice", "jvarDateTime", "jvarPage",
                         "ordersPaidVar", "ordersPhotoVar", "ordersNotesVar"}));
  for (int row = 0; row < list.Count(); ++row) {
    const QString name = list.Items()->Strings(row);
    SCOPED_TRACE(name.toStdString());
    const bool chosen = name == QLatin1String("Amount") || name == QLatin1String("Remark");
    // Each row's rectangle in the window must be inside the grab, else the colour checks would
    // read outside the picture.
    const QRect r = ryxidetest::RowInWindow(list, window, row);
    ASSERT_FALSE(r.isEmpty());
    ASSERT_TRUE(shot.rect().contains(r));
    const QRgb paper = chosen ? highlight : background;
    // Over 60% of a row is its paper colour and more than 10 pixels are its text colour, so the
    // text was really drawn.
    EXPECT_GT(ryxidetest::ColourShare(shot, r, paper), 0.6);
    EXPECT_GT(ryxidetest::CountInk(shot, r, chosen ? highlightText : text, paper), 10);
  }
}

} // namespace
