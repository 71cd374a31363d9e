// The design overlay on a report dropped on a form being designed: its buttons and rulers, what
// each button does (minimise, Band Manager, run with and without the destination question, label
// alignment; a run opens its data first and stops on the database's own message), the form file
// that leaves it out, and the overlay going with its report.
#include "ryxide/Jexrepds.h"

#include "RyxideFixture.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/forms/WindowMessages.h"
#include "platform/graphics/Graphic.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexStat.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"
#include "ryxide/PAGEMAN.h"
#include "ryxide/RyxAlign.h"

#include <QFile>
#include <QTemporaryDir>
#include <utility>

#include <functional>

namespace {

using namespace ryx;
using platform::TComponent;
using platform::TSpeedButton;

// Each test starts from the base fixture's report form, and this fixture adds the report's design
// overlay as Design. The hooks CustomPreview and CustomPrompt are cleared in TearDown, so a
// counter that one test sets never reaches the next.
struct JexrepdsTest : ryxidetest::TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    // RepDesign is cast to the overlay class. The ASSERT stops SetUp, so no test runs against a
    // null Design.
    Design = dynamic_cast<TJexReportDesign*>(Report->RepDesign());
    ASSERT_NE(Design, nullptr);
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, so they are cleared before the base
    // TearDown can trigger anything that calls them.
    CustomPreview = nullptr;
    CustomPrompt = nullptr;
    TReportFormFixture::TearDown();
  }
  // The control's mouse-up handler with Button.
  static void Click(platform::TControl* C, platform::TMouseButton Button = platform::mbLeft) {
    // The button is chosen through the OnMouseUp argument, because the run button acts differently
    // on left, right and middle. The point (5, 5) lies inside every overlay button.
    C->OnMouseUp(C, Button, {}, 5, 5);
  }
  // Creates the label on the detail band, top 2, height 16.
  TJexvarlabel* MakeLabel(const char* Name, int Left, int Width) {
    auto* l = static_cast<TJexvarlabel*>(
        Form->CreateComponent(TJexvarlabel::StaticClass(), Page->Detail(), Left, 2, Width, 16));
    l->SetName(QString::fromLatin1(Name));
    // SetBounds repeats the requested place and size after creation, so the label starts exactly
    // where the caller asked.
    l->SetBounds(Left, 2, Width, 16);
    return l;
  }

  TJexReportDesign* Design = nullptr;
};

// In the button table the six main buttons are 35 px squares side by side from 0 to 210. The three
// alignment buttons are 17 px squares from 225, tagged 0 to 2, with the page-centre button (tag 3)
// under the centre one. The two report buttons are 50 by 17, stacked at 291.
TEST_F(JexrepdsTest, ButtonsAndRulersStandOnTheReport) {
  struct TRow {
    TSpeedButton* Button;
    const char* Caption;
    const char* Hint;
    platform::TRect Bounds;
    bool Glyph;
    int Tag;
  };
  const TRow rows[] = {
      {Design->MinMaxButton(), "Min", "Minimize/Maximize Report", {0, 0, 35, 35}, false, 0},
      {Design->SelectButton(), "", "Select GroupPage", {35, 0, 70, 35}, true, 0},
      {Design->PageManButton(), "Band", "Band Manager", {70, 0, 105, 35}, false, 0},
      {Design->DataButton(), "Data", "Data Control", {105, 0, 140, 35}, false, 0},
      {Design->AutoLabelButton(), "Fast", "Fast Label Placement", {140, 0, 175, 35}, false, 0},
      {Design->RunButton(), "Run", "Run Report", {175, 0, 210, 35}, false, 0},
      {Design->Rep1Button(), "Overview", "Run Overview Report", {291, 0, 341, 17}, false, 0},
      {Design->Rep2Button(), "Diagnostic", "Run Diagnostic Report", {291, 17, 341, 34}, false, 0},
      {Design->LeftAlignButton(), "", "Align left Edges", {225, 0, 242, 17}, true, 0},
      {Design->CenterAlignButton(), "", "Align horizontal centers", {242, 0, 259, 17}, true, 1},
      {Design->RightAlignButton(), "", "Align right edges", {259, 0, 276, 17}, true, 2},
      {Design->PageCenterButton(), "", "Horizontal page center", {242, 17, 259, 34}, true, 3},
  };
  for (const TRow& row : rows) {
    ASSERT_NE(row.Button, nullptr) << row.Hint;
    EXPECT_EQ(row.Button->Parent(), Report) << row.Hint;
    // No owner, and the form-text check below finds no TSpeedButton, so the buttons are never
    // written with the form.
    EXPECT_EQ(row.Button->Owner(), nullptr) << row.Hint;
    EXPECT_EQ(row.Button->Caption(), row.Caption) << row.Hint;
    EXPECT_EQ(row.Button->Hint(), row.Hint);
    EXPECT_TRUE(row.Button->ShowHint()) << row.Hint;
    EXPECT_EQ(row.Button->BoundsRect(), row.Bounds) << row.Hint;
    // Glyph is true only where the button has a non-empty picture, namely the select and alignment
    // buttons.
    EXPECT_EQ(!row.Button->Glyph()->Empty(), row.Glyph) << row.Hint;
    EXPECT_EQ(row.Button->Tag(), row.Tag) << row.Hint;
    EXPECT_EQ(row.Button->Font()->Name(), "Arial");
    EXPECT_EQ(row.Button->Font()->Size(), 7);
  }
  EXPECT_EQ(Design->SelectButton()->Glyph()->Width(), 24);
  EXPECT_EQ(Design->SelectButton()->Margin(), 5);
  EXPECT_EQ(Design->RunButton()->Margin(), -1);
  EXPECT_EQ(Design->LeftAlignButton()->Glyph()->Width(), 14);

  // The rulers stand above and left of the page.
  TJexRuler* top = Design->TopRuler();
  TJexRulerContainer* column = Design->LeftRuler();
  EXPECT_EQ(top->Parent(), Report);
  EXPECT_EQ(column->Parent(), Report);
  EXPECT_FALSE(top->Vertical());
  // The top ruler's bottom edge meets the page's top edge, and its width equals the page's width.
  EXPECT_EQ(top->Top(), Page->Top() - top->Height());
  EXPECT_EQ(top->Width(), Page->Width());
  // The left ruler's right edge meets the page's left edge.
  EXPECT_EQ(column->Left(), Page->Left() - column->Width());
  EXPECT_EQ(column->Top(), Page->Top());

  // The form file holds the report's own values, none of the overlay.
  const QString text = Form->FormText();
  EXPECT_TRUE(text.contains("TJexReport")) << text.toStdString();
  // Classes of the overlay and of the Band Manager must not be streamed into the form file.
  for (const char* absent : {"TSpeedButton", "TJexRuler", "TJexPageManager", "TJexBandHead"})
    EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
  // These are the report's own streamed values, which must be present.
  for (const char* present : {"PixelsPerInch", "STop", "SWidth", "SHeight", "Version"})
    EXPECT_TRUE(text.contains(QLatin1String(present))) << present;
}

TEST_F(JexrepdsTest, MinimiseButtonReadsMaxWhileMinimised) {
  // The left click minimises, and the caption then offers the opposite action.
  Click(Design->MinMaxButton());
  EXPECT_TRUE(Report->Minimized());
  EXPECT_EQ(Design->MinMaxButton()->Caption(), "Max");
  // The right button restores here, and the caption goes back to Min.
  Click(Design->MinMaxButton(), platform::mbRight);
  EXPECT_FALSE(Report->Minimized());
  EXPECT_EQ(Design->MinMaxButton()->Caption(), "Min");
}

TEST_F(JexrepdsTest, BandButtonMakesTheBandManagerAndShowsIt) {
  EXPECT_EQ(Page->PageManager(), nullptr);
  // The first call makes a hidden manager whose PageDesigner is this form.
  Design->CreatePageManager();
  auto* manager = dynamic_cast<TJexPageManager*>(Page->PageManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->Visible());
  EXPECT_EQ(manager->PageDesigner(), Form);
  // A page that has one keeps it.
  Design->CreatePageManager();
  EXPECT_EQ(Page->PageManager(), manager);
  // After Free the page has no manager, so the button click below must build a new one, and this
  // time it is shown.
  manager->Free();

  Click(Design->PageManButton());
  // The page is read again because the earlier pointer was freed.
  manager = dynamic_cast<TJexPageManager*>(Page->PageManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->Visible());
}

TEST_F(JexrepdsTest, RunButtonPreviewsOnLeftAsksOnRightIgnoresMiddle) {
  // A one-record in-memory data set gives the run data to read.
  auto* rows = TComponent::Create<platform::TMemDataSet>(Form->GetRoot());
  rows->SetName(QStringLiteral("Rows"));
  rows->FieldDefs()->Add(QStringLiteral("A"), platform::ftString, 5);
  rows->CreateDataSet();
  rows->AppendRecord({QStringLiteral("a")});
  auto* source = TComponent::Create<platform::TDataSource>(Form->GetRoot());
  source->SetName(QStringLiteral("RowsSource"));
  source->SetDataSet(rows);
  Page->SetDataSource(source);
  // Prompt is off, yet the right button below still asks, so only the left button follows this
  // flag.
  Report->SetPrompt(false);
  int previews = 0;
  int questions = 0;
  CustomPreview = [&](TJexPage*) { ++previews; };
  // Answering false cancels the run, so no preview follows the question.
  CustomPrompt = [&](TJexPage*, bool& Result) {
    ++questions;
    Result = false;
  };
  // The middle button neither asks nor previews.
  Click(Design->RunButton(), platform::mbMiddle);
  EXPECT_EQ(previews + questions, 0);
  Click(Design->RunButton(), platform::mbRight);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(previews, 0);
  // The refused question leaves the report out of design preview.
  EXPECT_FALSE(Report->DesignPreview());
  // The left button with Prompt off previews at once, with no question, and leaves DesignPreview
  // set.
  Click(Design->RunButton());
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(Report->DesignPreview());
}

TEST_F(JexrepdsTest, ARunLeavesTheFormAsItWasWithOneStatusWindowAPass) {
  auto* rows = TComponent::Create<platform::TMemDataSet>(Form->GetRoot());
  rows->SetName(QStringLiteral("Rows"));
  rows->FieldDefs()->Add(QStringLiteral("A"), platform::ftString, 5);
  rows->CreateDataSet();
  for (const char* v : {"a", "b", "c"})
    rows->AppendRecord({QString::fromLatin1(v)});
  auto* source = TComponent::Create<platform::TDataSource>(Form->GetRoot());
  source->SetName(QStringLiteral("RowsSource"));
  source->SetDataSet(rows);
  Page->SetDataSource(source);
  // Two passes, each with a status window (a modal preview shows one in the second pass too).
  Page->SetTwoPass(true);
  Page->PageSetup()->PreviewSettings()->SetModalPreview(mpModal);
  Report->SetSuppressStatus(false);
  std::vector<platform::TComponentRef<platform::TForm>> windows;
  // Its destructor puts back the default status-window opener even when an ASSERT ends the test
  // early.
  struct TRestoreStatusWindow {
    ~TRestoreStatusWindow() {
      SetJexStatusWindow(
          [](TJexReport* R) -> platform::TForm* { return TFormPrintStatus::Open(R); });
    }
  } restore;
  SetJexStatusWindow([&](TJexReport* R) -> platform::TForm* {
    // Each opened window is kept as a TComponentRef, which reads null once the window is freed, so
    // the checks below can tell it went.
    windows.emplace_back(TFormPrintStatus::Open(R));
    return windows.back().Get();
  });
  int previews = 0;
  CustomPreview = [&](TJexPage*) { ++previews; };
  // Answering true makes the right-button run preview as well, so the two buttons together give
  // previews == 2.
  CustomPrompt = [&](TJexPage*, bool& Result) { Result = true; };
  // The form is marked unchanged and its text saved, so any change a run leaves behind is caught.
  Form->SetModified(false);
  const QString before = Form->FormText();
  for (platform::TMouseButton button : {platform::mbLeft, platform::mbRight}) {
    // Windows from the previous button's run are dropped, so each run is counted alone.
    windows.clear();
    Click(Design->RunButton(), button);
    EXPECT_EQ(windows.size(), 2u) << "one status window a pass";
    for (const auto& w : windows)
      EXPECT_EQ(w.Get(), nullptr) << "each went with its pass";
    EXPECT_FALSE(Report->Printing());
    EXPECT_EQ(Form->FormText(), before) << "the run changed the form";
    EXPECT_FALSE(Form->IsModified()) << "the run marked the form changed";
  }
  EXPECT_EQ(previews, 2);
}

TEST_F(JexrepdsTest, ARunOpensItsDataFirstAndStopsOnTheDatabasesOwnMessage) {
  // The temporary directory and the database in it are removed when dir goes out of scope.
  QTemporaryDir dir;
  const QString db = dir.filePath(QStringLiteral("run.db"));
  QFile empty(db); // an empty file is an empty SQLite database
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // A data set of SQL on an SQLite file, with a source and (for the second) a variable reading it.
  auto sqlData = [&](const QString& Name, const QString& Sql) {
    auto* data = TComponent::Create<platform::TSqlDataSet>(Form->GetRoot());
    data->SetName(Name);
    data->SetDatabaseName(db);
    data->SQL()->SetText(Sql);
    auto* source = TComponent::Create<platform::TDataSource>(Form->GetRoot());
    source->SetName(Name + QStringLiteral("Source"));
    source->SetDataSet(data);
    return std::pair{data, source};
  };
  auto [rows, rowsSource] = sqlData(QStringLiteral("Rows"), QStringLiteral("SELECT 'a' AS a"));
  auto [notes, notesSource] =
      sqlData(QStringLiteral("Notes"), QStringLiteral("SELECT 'n' AS note"));
  Page->SetDataSource(rowsSource);
  // Notes is read only through this variable, not by the page, so the failing case below shows
  // that a variable's data is opened too.
  auto* note = TComponent::Create<TJexDBVar>(Form->GetRoot());
  note->SetName(QStringLiteral("NoteVar"));
  note->SetParent(Page);
  note->SetDataSource(notesSource);
  note->SetDataField(QStringLiteral("note"));
  Report->SetPrompt(false);
  int previews = 0;
  CustomPreview = [&](TJexPage*) { ++previews; };
  Form->SetModified(false);
  const QString before = Form->FormText();

  // Good queries: the run previews, and leaves its data closed as they were designed.
  Click(Design->RunButton());
  EXPECT_EQ(previews, 1);
  // A run opens its data itself and closes it afterwards, so the designed Active state and the
  // form text stay as they were.
  EXPECT_FALSE(rows->Active());
  EXPECT_FALSE(notes->Active());
  EXPECT_EQ(Form->FormText(), before);

  // A query the database refuses, read only by a variable: its message, and no preview.
  notes->SQL()->SetText(QStringLiteral("SELECT 'n' AS note limitx"));
  QString message;
  // The failure reaches the caller as a platform::Exception. If nothing is thrown, message stays
  // empty and the startsWith check fails.
  try {
    Click(Design->RunButton());
  } catch (const platform::Exception& e) {
    message = e.Message();
  }
  // The message starts with the data set's name, followed by the database's own wording.
  EXPECT_TRUE(message.startsWith(QStringLiteral("Notes: near \"limitx\": syntax error")))
      << message.toStdString();
  // No preview happens, printing is over, and both data sets are closed again after the failure.
  EXPECT_EQ(previews, 1);
  EXPECT_FALSE(Report->Printing());
  EXPECT_FALSE(rows->Active());
  EXPECT_FALSE(notes->Active());
}

TEST_F(JexrepdsTest, ALabelCutFromOneBandPastesOnAnotherOrSaysWhyNot) {
  TJexvarlabel* label = MakeLabel("Amount", 30, 60);
  Form->SelectComponent(label);
  // Cutting removes the label from the form, so its name is free for the paste.
  Form->CutSelection();
  EXPECT_EQ(Root->FindComponent("Amount"), nullptr);
  // The selected band takes it, where it stood on its old band.
  Form->SelectComponent(Page->Head());
  // The pasted label keeps its old name and its Left of 30, and it becomes the only selection.
  Form->PasteFromClipboard();
  auto* pasted = dynamic_cast<TJexvarlabel*>(Root->FindComponent("Amount"));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->Parent(), Page->Head());
  EXPECT_EQ(pasted->Left(), 30);
  EXPECT_EQ(Form->Selection(), (std::vector<TComponent*>{pasted}));
  // With a label selected, its band takes the paste.
  Form->SelectComponent(pasted);
  // The name Amount is now taken, so this copy is found under Jexvarlabel1.
  Form->PasteFromClipboard();
  auto* second = dynamic_cast<TJexvarlabel*>(Root->FindComponent("Jexvarlabel1"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Parent(), Page->Head());
  // Anywhere else the paste is refused with the reason, and nothing is added.
  const int count = Root->ComponentCount();
  // Both entries are cast to TComponent* so the braced list has a single element type.
  for (TComponent* place : {static_cast<TComponent*>(Page), static_cast<TComponent*>(Root)}) {
    Form->SelectComponent(place);
    // Refusal runs the paste and returns the refusal text it raised.
    const QString refusal = Refusal([&] { Form->PasteFromClipboard(); });
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Pasted text, line 1: The label ")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral(" cannot be placed on %1 (%2): labels go on bands.")
                                     .arg(place->Name(), place->ClassName())))
        << refusal.toStdString();
    EXPECT_EQ(Root->ComponentCount(), count);
  }
}

TEST_F(JexrepdsTest, ALabelPlacedNearABandsBottomGrowsTheBand) {
  TJexBand* band = Page->Detail();
  const int height = band->Height();
  // A label that ends above the band's bottom leaves the height unchanged.
  Form->CreateComponent(TJexvarlabel::StaticClass(), band, 10, 2, 60, 16);
  EXPECT_EQ(band->Height(), height) << "a label that fits leaves the band as it is";
  auto* low = static_cast<TJexvarlabel*>(
      Form->CreateComponent(TJexvarlabel::StaticClass(), band, 80, height - 4, 60, 16));
  EXPECT_EQ(low->Parent(), band);
  // The band grows to the label's bottom edge. For a 30 px band the label goes at 26 and the band
  // becomes 26 + 16 = 42.
  EXPECT_EQ(band->Height(), height - 4 + 16);
  EXPECT_EQ(low->Top(), height - 4);
}

// On paper narrower than what the form shows of its bands, a label put, moved or sized past the
// printable width is held at its edge: moved and put labels keep their width, a sized one is cut.
TEST_F(JexrepdsTest, ALabelKeepsToThePaperWhenPutMovedOrSized) {
  platform::TControl* root = dynamic_cast<platform::TControl*>(Root);
  ASSERT_NE(root, nullptr);
  // The form and report are made wide, so the band shows well past the 3.0-wide custom paper.
  root->SetBounds(0, 0, 1200, 600);
  Report->SetBounds(8, 8, 1100, 400);
  Page->PageSetup()->SetSize(psCustom);
  Page->PageSetup()->SetWidth(3.0);
  const int printable = Page->getpagewidth();
  ASSERT_GT(printable, 0);
  // The band must show at least 100 px beyond the printable width, so each case below can reach
  // past the paper's edge.
  ASSERT_LT(printable + 100, Form->VisibleArea(Page->Detail()).Width())
      << "the form shows the band past the paper";
  struct TCase {
    const char* What;
    // std::function lets lambdas of different types share one table.
    std::function<TJexvarlabel*()> Act;
    int Left, Width;
  };
  const TCase cases[] = {
      {"put",
       [&] {
         return static_cast<TJexvarlabel*>(Form->CreateComponent(
             TJexvarlabel::StaticClass(), Page->Detail(), printable + 50, 2, 60, 16));
       },
       printable - 60, 60},
      {"moved",
       [&] {
         TJexvarlabel* l = MakeLabel("Moved", 10, 60);
         Form->SelectComponent(l);
         // The move takes the label from 10 to 10 + printable, and it stops with its right edge at
         // printable, at printable - 60.
         Form->MoveSelection(printable, 0);
         return l;
       },
       printable - 60, 60},
      {"sized",
       [&] {
         TJexvarlabel* l = MakeLabel("Sized", 100, 60);
         Form->SelectComponent(l);
         // Sizing makes the width 60 + printable; the left stays at 100 and the width is cut to
         // printable - 100.
         Form->SizeSelection(printable, 0);
         return l;
       },
       100, printable - 100},
  };
  for (const TCase& c : cases) {
    TJexvarlabel* l = c.Act();
    EXPECT_EQ(l->Left(), c.Left) << c.What;
    EXPECT_EQ(l->Width(), c.Width) << c.What;
  }
}

TEST_F(JexrepdsTest, AlignmentButtonsLineUpTheSelectedLabels) {
  TJexvarlabel* first = MakeLabel("First", 10, 50);
  TJexvarlabel* second = MakeLabel("Second", 100, 20);
  platform::TDesignerSelectionList both;
  both.Add(first);
  // Report is selected along with the labels, and the loop checks it is not moved.
  both.Add(Report); // not a label: left alone
  both.Add(second);
  struct TRow {
    TSpeedButton* Button;
    int SecondLeft;
  };
  // The first label (10 .. 60, centre 35) stays put as the reference. The 20 px second label moves
  // to left 10, to 35 - 10 = 25, or to 60 - 20 = 40.
  const TRow rows[] = {{Design->LeftAlignButton(), 10},
                       {Design->CenterAlignButton(), 25},
                       {Design->RightAlignButton(), 40}};
  for (const TRow& row : rows) {
    // The second label is reset and Modified cleared before each button, so every row starts the
    // same and must set Modified itself.
    second->SetLeft(100);
    Form->SetSelections(both);
    Form->SetModified(false);
    Click(row.Button);
    EXPECT_EQ(first->Left(), 10);
    EXPECT_EQ(second->Left(), row.SecondLeft) << row.Button->Hint().toStdString();
    EXPECT_EQ(second->Width(), 20);
    EXPECT_TRUE(Form->IsModified());
  }
  // Centred on the printable width: the common extent 10 .. 120 moves as one.
  second->SetBounds(100, 2, 20, 16);
  Form->SetSelections(both);
  Click(Design->PageCenterButton());
  // The two labels span 10 .. 120, 110 px wide. With a page width of 600 the shift is 300 - 55 -
  // 10 = 235, which puts the span at 245 .. 355, centred on 300.
  const int shift = Page->getpagewidth() / 2 - 110 / 2 - 10;
  EXPECT_EQ(first->Left(), 10 + shift);
  EXPECT_EQ(second->Left(), 100 + shift);

  // Nothing selected: nothing moves, the form is still reported changed.
  Form->SelectComponent(nullptr);
  Form->SetModified(false);
  Click(Design->PageCenterButton());
  EXPECT_EQ(first->Left(), 10 + shift);
  EXPECT_TRUE(Form->IsModified());
}

TEST_F(JexrepdsTest, OverlayGoesWithItsReport) {
  // TComponentRef reads null once the component is freed, which is how the overlay's removal is
  // seen.
  platform::TComponentRef<TSpeedButton> run = Design->RunButton();
  platform::TComponentRef<TJexRuler> top = Design->TopRuler();
  // Deleting a report asks first. The scripted Yes lets the deletion go ahead.
  Script->ExpectMessageBox(platform::IDYES, "Are you sure you want to delete this report?");
  Form->SelectComponent(Report);
  Form->DeleteSelection();
  EXPECT_EQ(run.Get(), nullptr);
  EXPECT_EQ(top.Get(), nullptr);
}

} // namespace
