// The Data Control Center's window: its size on small and large screens, the proportional layout
// with the zoom buttons, the guide grid with its check boxes, the marks of used variables and
// unmatched levels, the pop-up menus' entries, drag and drop between the lists, the clicks that
// select in the designer, and a screenshot for a person.
#include "JexVOptTest.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "ryxide/jexvhelp.h"

#include <QTest>
#include <QWidget>

namespace {

using namespace ryx;
using platform::COLORREF;
using platform::TComponent;
using platform::TListBox;

// Adds two closed in-memory sources, Orders with three fields and Customers with two, then has the
// page rebuild its variable list, the Center reload its variables and the lists refill, so each
// test starts with two guide rows.
struct JexVOptWindowTest : ryxidetest::TDataCenterFixture {
  void SetUp() override {
    TDataCenterFixture::SetUp();
    Orders = AddSource("Orders", {"OrderNo", "Amount", "Remarks"});
    Customers = AddSource("Customers", {"CustNo", "City"});
    // The page builds its own guides here; the Center reads the page's state afterwards, so these
    // three calls keep this order.
    Page->UpdateVarList();
    Center->UpdateVars();
    Center->RefreshLists();
  }
  platform::TPanel* Panel(const char* Name) const {
    return Center->Control<platform::TPanel>(QString::fromLatin1(Name));
  }
  platform::TMenuItem* Item(const char* Name) const {
    return Center->Control<platform::TMenuItem>(QString::fromLatin1(Name));
  }
  // Heights of the left column's panels, top to bottom.
  std::vector<int> LeftHeights() const {
    std::vector<int> out;
    for (const char* name : {"DataSourcePanel", "ExprPanel", "totalpanel", "DBVarPanel"})
      out.push_back(Panel(name)->Height());
    return out;
  }
  // True when the button's glyph image is the same as the ZOOMOUT button's, which is how a pressed
  // zoom button looks here.
  bool ShowsZoomOut(const char* Button) const {
    auto* b = Center->Control<platform::TSpeedButton>(QString::fromLatin1(Button));
    auto* out = Center->Control<platform::TSpeedButton>(QStringLiteral("ZOOMOUT"));
    return b->Glyph()->Image() == out->Glyph()->Image();
  }
  // The texts a list draws, each with the text colour it is drawn in.
  static std::vector<std::pair<QString, COLORREF>> Drawn(TListBox* List) {
    platform::TRecordingDC dc;
    List->PaintTo(dc, 0, 0);
    std::vector<std::pair<QString, COLORREF>> out;
    for (const platform::TDcRecord& r : dc.DrawRecords())
      if (!r.Text.isEmpty()) out.emplace_back(r.Text, r.State.TextColor);
    return out;
  }
  platform::TDataSource* Orders = nullptr;
  platform::TDataSource* Customers = nullptr;
};

// Besides the captions, this checks that a new Center picks its client size from the screen width
// when it is created.
TEST_F(JexVOptWindowTest, ControlsAndClientSizeFollowTheScreen) {
  EXPECT_EQ(Center->Caption(), "Data Control Center");
  EXPECT_EQ(Center->BorderIcons(),
            (platform::TBorderIcons{platform::biSystemMenu, platform::biMaximize}));
  EXPECT_EQ(Center->Font()->Name(), "Arial");
  const std::pair<const char*, const char*> captions[] = {
      {"AutoLabel", "Auto"},
      {"DataSourceLabel", "DataSource"},
      {"ExprEventLabel", "OnGetData Event"},
      {"TotalVariableLabel", "Variable"},
      {"DBFieldLabel", "Field"},
      {"Label1", "> Used in Report"},
      {"Label2", "* Unmatched Levels"},
  };
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(Center->Control<platform::TLabel>(QString::fromLatin1(name))->Caption(), caption)
        << name;
  EXPECT_EQ(Panel("Panel1")->Caption(), "Available Fields");
  EXPECT_EQ(Panel("Panel3")->Caption(), "Variables");
  QStringList buttons;
  for (const char* name : {"Button1", "Button2", "Button3", "Button4"}) {
    auto* b = Center->Control<platform::TButton>(QString::fromLatin1(name));
    buttons << b->Caption();
    EXPECT_EQ(b->Width(), 48);
    EXPECT_EQ(b->Height(), 25);
  }
  EXPECT_EQ(buttons, (QStringList{"&Close", "&Help", "&Optimize", "&Print"}));
  // Only the counts and tags are pinned here; the entries themselves are not looked at.
  EXPECT_EQ(Item("ExprAdd")->Count(), 9);
  EXPECT_EQ(Item("Currency1")->Tag(), 9);

  // The screen's size is saved and put back at the end; EXPECT failures do not stop the test, so
  // the restore still runs for later tests.
  platform::TScreen* screen = platform::Screen();
  const int width = screen->Width();
  const int height = screen->Height();
  // Each pass sets the screen before creating a Center, since the size is chosen at creation: 640
  // wide gives 600 by 450, and 1024 gives 700 by 500, with the height held at 768.
  for (auto [screenWidth, client] : {std::pair{640, QSize(600, 450)}, {1024, QSize(700, 500)}}) {
    screen->SetSize(screenWidth, 768);
    auto* center = TComponent::Create<TJexDSVariableOptions>(nullptr);
    EXPECT_EQ(QSize(center->ClientWidth(), center->ClientHeight()), client) << screenWidth;
    center->Free();
  }
  screen->SetSize(width, height);
}

TEST_F(JexVOptWindowTest, ZoomButtonsShareTheHeightProportionally) {
  Center->SetClientWidth(700);
  Center->SetClientHeight(500);
  Center->FormResize(Center);
  // 0.4 H in full, the others their share less one pixel, stacked without gaps.
  EXPECT_EQ(LeftHeights(), (std::vector<int>{200, 99, 99, 99}));
  // With 200 for the first panel and 99 for each of the next two, ExprPanel begins at 200 and
  // DBVarPanel at 200 + 99 + 99 = 398.
  EXPECT_EQ(Panel("ExprPanel")->Top(), 200);
  EXPECT_EQ(Panel("DBVarPanel")->Top(), 398);
  // The left column is 490 of the 700 pixels, and the button panel starts right at 490 and is 209
  // wide.
  EXPECT_EQ(Panel("DataSourcePanel")->Width(), 490);
  // d is the client height left over once the button panel is taken off; the fields panel gets
  // half of it, rounded, less one pixel.
  const int d = 500 - Panel("ButtonPanel")->Height();
  EXPECT_EQ(Panel("FieldsPanel")->Height(), static_cast<int>(platform::Round(0.5 * d)) - 1);
  EXPECT_EQ(Panel("ButtonPanel")->Left(), 490);
  EXPECT_EQ(Panel("ButtonPanel")->Width(), 209);
  // The zoom button sits 20 pixels in from the left column's right edge.
  EXPECT_EQ(Center->Control<platform::TSpeedButton>(QStringLiteral("ExprZoom"))->Left(), 470);

  // Zooming the right column's variables shrinks the fields panel to a tenth of d, rounded, less
  // one pixel, and leaves the left column alone.
  Center->FieldZoomClick(Center->Control<platform::TSpeedButton>(QStringLiteral("VarZoom")));
  const int fieldsZoomedOut = Panel("FieldsPanel")->Height();
  EXPECT_EQ(fieldsZoomedOut, static_cast<int>(platform::Round(0.1 * d)) - 1);

  auto press = [&](const char* Name) {
    Center->DataSourceZoomClick(Center->Control<platform::TSpeedButton>(QString::fromLatin1(Name)));
  };
  press("TotalZoom");
  // With one panel zoomed, the first panel gets 0.1 H = 50 in full, each other one 50 less one
  // pixel = 49, and the zoomed one 0.7 H = 350 less one = 349.
  EXPECT_EQ(LeftHeights(), (std::vector<int>{50, 49, 349, 49}));
  // A second zoom button moves the zoom rather than adding to it, so only one left-column panel
  // counts as zoomed at a time.
  press("DbVarZoom");
  EXPECT_EQ(LeftHeights(), (std::vector<int>{50, 49, 49, 349}));
  EXPECT_TRUE(Center->DBVarZoomed());
  EXPECT_FALSE(Center->TotalZoomed());
  for (const char* b : {"DataSourceZoom", "ExprZoom", "TotalZoom"})
    EXPECT_FALSE(ShowsZoomOut(b)) << b;
  EXPECT_TRUE(ShowsZoomOut("DbVarZoom"));
  // The right column kept its own zoom.
  EXPECT_TRUE(Center->VarZoomed());
  EXPECT_EQ(Panel("FieldsPanel")->Height(), fieldsZoomedOut);
  // Pressing the zoomed panel's button again brings back the even layout and the normal glyph.
  press("DbVarZoom");
  EXPECT_EQ(LeftHeights(), (std::vector<int>{200, 99, 99, 99}));
  EXPECT_FALSE(ShowsZoomOut("DbVarZoom"));
}

TEST_F(JexVOptWindowTest, GuideGridChecksAndItsHitTest) {
  platform::TStringGrid* grid = Center->DataSourceList();
  ASSERT_EQ(Center->DsgList().size(), 2u);
  Center->DataSourcePanelResize(nullptr);
  // The first column is 30 and the third 150 wide, and the middle one takes whatever is left after
  // those 190 pixels.
  EXPECT_EQ(grid->ColWidths(0), 30);
  EXPECT_EQ(grid->ColWidths(2), 150);
  EXPECT_EQ(grid->ColWidths(1), grid->Width() - 190);

  // Painting is what fills in each row's CheckRect, so the grid is painted before any rectangle is
  // read.
  platform::TRecordingDC dc;
  grid->PaintTo(dc, 0, 0);
  const platform::TRect cell = grid->CellRect(0, 1);
  const platform::TRect box = Center->DsgList()[1]->CheckRect;
  // A 12 by 12 box, 5 pixels in and 3 down from the top-left corner of the row's first cell.
  EXPECT_EQ(box, platform::Bounds(cell.Left + 5, cell.Top + 3, 12, 12));
  QStringList texts;
  for (const platform::TDcRecord& r : dc.DrawRecords())
    if (!r.Text.isEmpty()) texts << r.Text;
  EXPECT_TRUE(texts.contains("OrdersSource"));
  EXPECT_TRUE(texts.contains("CustomersSource"));

  // The guide is looked up through the name stored in the row, not through the row index.
  TJexDSGuide* guide = Center->GetDataSourceGuide(Center->DsgList()[1]->DataSourceName);
  struct TClick {
    int X, Y;
    platform::TMouseButton Button;
    bool Switches;
  };
  const TClick clicks[] = {
      {box.Left, box.Top, platform::mbLeft, true},     // border pixels count as inside
      {box.Right, box.Bottom, platform::mbLeft, true}, // both edges
      {box.Right + 1, box.Top, platform::mbLeft, false},
      {box.Left + 3, box.Top + 3, platform::mbRight, false},
      {cell.Left + 1, cell.Top + 1, platform::mbLeft, false},
  };
  // Each click is compared with the state just before it, so the table describes whether a switch
  // happens, not what the value ends up as.
  for (const TClick& c : clicks) {
    const bool before = guide->CreateVariables();
    Center->DataSourceListMouseUp(grid, c.Button, {}, c.X, c.Y);
    EXPECT_EQ(guide->CreateVariables() != before, c.Switches) << c.X << "," << c.Y;
  }
  // The first two clicks each switched it, so it is back where it began.
  EXPECT_TRUE(guide->CreateVariables());

  // The cross is drawn in the boxes of guides that create their variables, and only there.
  auto crossed = [&](const platform::TRect& Box) {
    platform::TRecordingDC paint;
    grid->PaintTo(paint, 0, 0);
    for (const platform::TDcRecord& r : paint.DrawRecords())
      if (r.Op == "LineTo" && r.Args == std::vector<std::int64_t>{Box.Left + 10, Box.Top + 10})
        return true;
    return false;
  };
  EXPECT_TRUE(crossed(box));
  // Switching row 1 off removes its cross, while row 0's cross stays; the next click switches row
  // 1 back.
  Center->DataSourceListMouseUp(grid, platform::mbLeft, {}, box.Left + 1, box.Top + 1);
  EXPECT_FALSE(crossed(box));
  EXPECT_TRUE(crossed(Center->DsgList()[0]->CheckRect));
  Center->DataSourceListMouseUp(grid, platform::mbLeft, {}, box.Left + 1, box.Top + 1);

  // No guides: the first row is blank and a click selects the page.
  for (TJexDSGuide* g : std::vector<TJexDSGuide*>(Page->DataSourceList())) {
    g->SetParent(nullptr);
    g->Free();
  }
  Center->RefreshLists();
  // With no guides the grid still keeps one row, left blank, and a click on it selects the page
  // and empties both field lists.
  EXPECT_EQ(grid->RowCount(), 1);
  EXPECT_EQ(grid->Cells(1, 0), "");
  Center->DataSourceListClick(grid);
  EXPECT_EQ(Selection(), std::vector<TComponent*>{Page});
  EXPECT_TRUE(Rows(Center->clist()).isEmpty());
  EXPECT_TRUE(Rows(Center->flist()).isEmpty());
}

TEST_F(JexVOptWindowTest, CheckBoxesOfAScrolledGridAreHitWhereTheyAreNow) {
  // Fourteen hand-made guides plus the two from setup make sixteen rows, enough to scroll.
  for (int i = 0; i < 14; ++i)
    AddGuide(AddSource(QStringLiteral("More%1").arg(i), {"Id"}));
  Center->RefreshLists();
  platform::TStringGrid* grid = Center->DataSourceList();
  ASSERT_EQ(grid->RowCount(), 16);
  platform::TRecordingDC dc;
  grid->PaintTo(dc, 0, 0);
  // The rectangle is read right after painting, while the first row is still at the top.
  const platform::TRect firstBox = Center->DsgList()[0]->CheckRect;
  ASSERT_FALSE(firstBox.IsEmpty());

  // Scrolled by five rows, not painted since: the box at the top is the sixth row's.
  grid->SetTopRow(5);
  TJexDSGuide* first = Center->GetDataSourceGuide(Center->DsgList()[0]->DataSourceName);
  TJexDSGuide* sixth = Center->GetDataSourceGuide(Center->DsgList()[5]->DataSourceName);
  // The click lands where the first row's box was painted; the handler goes by where the boxes lie
  // now, so the first guide keeps its setting and the sixth row's rectangle is recomputed to that
  // same spot.
  Center->DataSourceListMouseUp(grid, platform::mbLeft, {}, firstBox.Left + 4, firstBox.Top + 4);
  EXPECT_TRUE(first->CreateVariables());
  EXPECT_FALSE(sixth->CreateVariables());
  EXPECT_EQ(Center->DsgList()[5]->CheckRect, firstBox);
}

TEST_F(JexVOptWindowTest, RowsMarkUsedVariablesAndUnmatchedLevels) {
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  CurrentRow("OrdersSource");
  TJexDBVar* amount = Center->GetDbVar(guide, "Amount");
  Show(amount);
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumOfAmount"));
  total->SetParent(Page);
  total->SetVariable(amount);
  // The total updates at the foot's level, which is what makes the total list show a red
  // unmatched-level line.
  total->SetUpdateLevel(Page->Foot()->Updatelevel());
  Show(total);
  Center->AddExprVar(1);
  Center->RefreshLists();
  Center->SetClientWidth(700);
  Center->SetClientHeight(500);
  Center->FormResize(Center);
  // Selections are cleared so the rows are drawn in their plain mark colours, not as selected
  // rows.
  Center->ExprVarList()->ClearSelection();
  Center->TotalVarList()->ClearSelection();

  const COLORREF green = platform::clGreen;
  const COLORREF red = platform::clRed;
  const COLORREF black = platform::clBlack;
  auto drawn = Drawn(Center->clist());
  // Used variables are drawn with a "> " prefix in green; unused fields keep their plain names in
  // black.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::pair{QStringLiteral("> Amount"), green}),
            drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::pair{QStringLiteral("OrderNo"), black}),
            drawn.end());

  drawn = Drawn(Center->TotalVarList());
  const QString level = QStringLiteral("* ") + Page->Foot()->Updatelevel()->Name();
  // The total's row draws three texts: its marked name, the "* " level line in red, and the
  // variable it totals, green because a label shows it.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], (std::pair{QStringLiteral("> SumOfAmount"), green}));
  EXPECT_EQ(drawn[1], (std::pair{level, red}));
  EXPECT_EQ(drawn[2], (std::pair{amount->Name(), green}));

  drawn = Drawn(Center->ExprVarList());
  // The expression row draws four texts; only the first, the variable's name, and the last, its
  // type, are checked.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0], (std::pair{QStringLiteral("ExprVar"), black}));
  EXPECT_EQ(drawn[3], (std::pair{QStringLiteral("String"), black}));
  // The header labels stand over the columns.
  auto* typeLabel = Center->Control<platform::TLabel>(QStringLiteral("ExprTypeLabel"));
  EXPECT_GT(typeLabel->Left(),
            Center->Control<platform::TLabel>(QStringLiteral("ExprEventLabel"))->Left());
  EXPECT_LT(typeLabel->Left(), Center->ExprVarList()->Width());

  // A selected row takes the mark as its background.
  Center->TotalVarList()->SetSelected(0, true);
  platform::TRecordingDC dc;
  Center->TotalVarList()->PaintTo(dc, 0, 0);
  bool greenGround = false;
  for (const platform::TDcRecord& r : dc.DrawRecords())
    if (r.Text == "> SumOfAmount") greenGround = r.State.BkColor == green || greenGround;
  for (const platform::TDcRecord& r : dc.DrawRecords())
    if (r.Op.contains("Rect") && r.State.LogBrush.lbColor == green) greenGround = true;
  EXPECT_TRUE(greenGround);
}

TEST_F(JexVOptWindowTest, PopupEntriesFollowTheSelection) {
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  CurrentRow("OrdersSource");
  auto open = [&](platform::TPopupMenu* Menu) { Center->PopupOpening(Menu); };

  // Automatic creation on: no undefining.
  Select(Center->clist(), {"Amount"});
  open(Center->clistPopup());
  EXPECT_FALSE(Item("Delete1")->Enabled());
  EXPECT_TRUE(Item("SelectAll1")->Enabled());
  bool accept = true;
  // While the guide creates its variables automatically, dragging them back onto the Available
  // Fields is refused too.
  Center->ListDragOver(Center->flist(), Center->clist(), 2, 2, platform::dsDragMove, accept);
  EXPECT_FALSE(accept);

  // This switches the current row's guide off automatic creation, after which Delete follows the
  // selection.
  Center->SwitchCreateVariables(Center->DataSourceList()->Row());
  Center->RefreshLists();
  Select(Center->clist(), {"Amount"});
  open(Center->clistPopup());
  EXPECT_TRUE(Item("Delete1")->Enabled());
  Center->clist()->ClearSelection();
  open(Center->clistPopup());
  EXPECT_FALSE(Item("Delete1")->Enabled());
  // A guide marked as an ancestor allows neither deleting its variables nor adding fields,
  // whatever is selected.
  guide->SetAncestor(true);
  Select(Center->clist(), {"Amount"});
  open(Center->clistPopup());
  EXPECT_FALSE(Item("Delete1")->Enabled());
  Select(Center->flist(), {});
  open(Center->flistpopup());
  EXPECT_FALSE(Item("flistAdd")->Enabled());
  guide->SetAncestor(false);

  // Empty lists: only the "Add" entries.
  open(Center->ExprListPopup());
  EXPECT_FALSE(Item("ExprDelete")->Enabled());
  EXPECT_FALSE(Item("ExprSelectAll")->Enabled());
  EXPECT_TRUE(Item("ExprAdd")->Enabled());
  open(Center->DBListPopup());
  EXPECT_FALSE(Item("DBSelectUnused")->Enabled());
  EXPECT_TRUE(Item("Add1")->Enabled());
  // Once there is an expression variable, Delete and the entry for unused ones are enabled.
  Center->AddExprVar(3);
  open(Center->ExprListPopup());
  EXPECT_TRUE(Item("ExprDelete")->Enabled());
  EXPECT_TRUE(Item("ExprUnused")->Enabled());

  // The guide grid's "Add" lists the data sources left without a guide.
  open(Center->DSListPopup());
  EXPECT_FALSE(Item("AddDsgItem")->Visible());
  Page->NoDsgList() << "Gone"
                    << "AlsoGone";
  // The menu is opened twice and still holds two entries, so each opening rebuilds the submenu
  // instead of adding to it.
  open(Center->DSListPopup());
  open(Center->DSListPopup());
  platform::TMenuItem* add = Item("AddDsgItem");
  EXPECT_TRUE(add->Visible());
  ASSERT_EQ(add->Count(), 2);
  EXPECT_EQ(add->Items(1)->Caption(), "AlsoGone");
  // Clicking an entry takes its name off the page's list of sources without a guide.
  add->Items(0)->Click();
  EXPECT_EQ(Page->NoDsgList(), QStringList{"AlsoGone"});
}

TEST_F(JexVOptWindowTest, DragAndDropBetweenTheLists) {
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  // Automatic creation is turned off first, since otherwise variables could not be undefined by a
  // drop.
  guide->SetCreateVariables(false);
  Center->UpdateDSG(guide);
  CurrentRow("OrdersSource");
  TListBox* flist = Center->flist();
  TListBox* clist = Center->clist();
  TListBox* expr = Center->ExprVarList();
  TListBox* total = Center->TotalVarList();
  TListBox* db = Center->DBVarList();
  for (TListBox* source : {flist, clist, expr, db})
    EXPECT_EQ(source->DragMode(), platform::dmAutomatic) << source->Name().toStdString();
  EXPECT_EQ(total->DragMode(), platform::dmManual);

  struct TDrop {
    TListBox* Target;
    TListBox* Source;
    bool Accepted;
  };
  const TDrop drops[] = {
      {flist, clist, true}, {flist, expr, false}, {clist, flist, true}, {clist, db, false},
      {total, clist, true}, {total, expr, true},  {total, db, true},    {total, flist, false},
      {db, clist, true},    {db, flist, true},    {db, expr, false},    {expr, clist, false},
  };
  for (const TDrop& d : drops) {
    // accept starts as the opposite of the expected answer, so the check proves that ListDragOver
    // wrote it.
    bool accept = !d.Accepted;
    Center->ListDragOver(d.Target, d.Source, 2, 2, platform::dsDragMove, accept);
    EXPECT_EQ(accept, d.Accepted) << d.Source->Name().toStdString() << " onto "
                                  << d.Target->Name().toStdString();
  }

  // Variables dropped on the Available Fields are undefined; fields dropped back are defined.
  EXPECT_EQ(Rows(clist), (QStringList{"OrderNo", "Amount", "Remarks"}));
  Select(clist, {"OrderNo", "Remarks"});
  // ListDragDrop takes the target first and the source second; only the selected rows move.
  Center->ListDragDrop(flist, clist, 2, 2);
  EXPECT_EQ(Rows(clist), QStringList{"Amount"});
  EXPECT_EQ(Rows(flist), (QStringList{"OrderNo", "Remarks"}));
  Select(flist, {"OrderNo"});
  Center->ListDragDrop(clist, flist, 2, 2);
  // A field defined again is added at the end of the list, not at its old place.
  EXPECT_EQ(Rows(clist), (QStringList{"Amount", "OrderNo"}));
  // A variable dropped on the total list gets a total, a field on the database list a variable.
  Select(clist, {"Amount"});
  Center->ListDragDrop(total, clist, 2, 2);
  // The new total is named TotalOf plus the variable's name, and the new database variable DB plus
  // the field's name.
  EXPECT_EQ(Rows(total), QStringList{"TotalOfAmount"});
  Select(flist, {"Remarks"});
  Center->ListDragDrop(db, flist, 2, 2);
  EXPECT_EQ(Rows(db), QStringList{"DBRemarks"});
  // A refused drop does nothing.
  Select(db, {"DBRemarks"});
  // The database list onto the Available Fields is one of the refused pairs above, so the drop
  // leaves the list unchanged.
  Center->ListDragDrop(flist, db, 2, 2);
  EXPECT_EQ(Rows(db), QStringList{"DBRemarks"});
}

TEST_F(JexVOptWindowTest, ClicksSelectInTheDesignerAndClearTheOtherLists) {
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  CurrentRow("OrdersSource");
  Center->DataSourceListClick(Center->DataSourceList());
  EXPECT_EQ(Selection(), std::vector<TComponent*>{guide});

  Center->AddExprVar(2);
  TJexVar* expr = Center->GetVar("ExprVar");
  Select(Center->clist(), {"Amount"});
  // Amount is row 1 of the list, so the item index and the selection point at the same row.
  Center->clist()->SetItemIndex(1);
  Center->clistClick(Center->clist());
  // The click selects that field's database variable in the designer and clears the expression
  // list's selection.
  EXPECT_EQ(Selection(), std::vector<TComponent*>{Center->GetDbVar(guide, "Amount")});
  EXPECT_EQ(Center->ExprVarList()->SelCount(), 0);

  Center->ExprVarList()->SetItemIndex(0);
  Center->VarListClick(Center->ExprVarList());
  EXPECT_EQ(Selection(), std::vector<TComponent*>{expr});
  EXPECT_EQ(Center->clist()->SelCount(), 0);

  // With nothing selected in the Available Fields, a click selects the page itself.
  Select(Center->flist(), {});
  Center->flistClick(Center->flist());
  EXPECT_EQ(Selection(), std::vector<TComponent*>{Page});
  EXPECT_EQ(Center->ExprVarList()->SelCount(), 0);

  // Close only hides; the lists stay.
  Center->Show();
  Center->Control<platform::TButton>(QStringLiteral("Button1"))->Click();
  EXPECT_FALSE(Center->Visible());
  EXPECT_EQ(Center->DsgList().size(), 2u);
}

TEST_F(JexVOptWindowTest, HelpAndPrintButtons) {
  // Help opens a modal help form, checked for its type and answered with OK.
  Script->ExpectShowModal([](platform::TCustomForm& Form) {
    EXPECT_NE(dynamic_cast<TJexVarHelp*>(&Form), nullptr);
    return platform::mrOk;
  });
  Center->Control<platform::TButton>(QStringLiteral("Button2"))->Click();

  // The variable-list report asks where to go; answered no, nothing is printed.
  int asked = 0;
  // The hook gets a page other than the one being designed, since the variable list is printed as
  // its own report; answering false stops the print.
  CustomPrompt = [&](TJexPage* ReportPage, bool& Result) {
    EXPECT_NE(ReportPage, Page);
    ++asked;
    Result = false;
  };
  Center->Control<platform::TButton>(QStringLiteral("Button4"))->Click();
  // The hook is reset so it does not reach later tests.
  CustomPrompt = nullptr;
  EXPECT_EQ(asked, 1);
}

TEST_F(JexVOptWindowTest, ShownWindowWithAMouseClickAndAScreenshot) {
  TJexDSGuide* guide = Center->GetDataSourceGuide("OrdersSource");
  Show(Center->GetDbVar(guide, "Amount"));
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumOfAmount"));
  total->SetParent(Page);
  total->SetVariable(Center->GetDbVar(guide, "Amount"));
  total->SetUpdateLevel(Page->Foot()->Updatelevel());
  Center->AddExprVar(2);
  Center->AddEmptyDBVar();
  Center->Show();
  // Messages are processed so the window is really shown before the grid's geometry is read.
  platform::Application()->ProcessMessages();
  CurrentRow("OrdersSource");
  EXPECT_EQ(Rows(Center->clist()), (QStringList{"OrderNo", "Amount", "Remarks"}));

  // A left click on a row's check box switches its guide.
  platform::TStringGrid* grid = Center->DataSourceList();
  const int row = grid->Row();
  const platform::TRect cell = grid->CellRect(0, row);
  QWidget* widget = grid->Handle();
  ASSERT_NE(widget, nullptr);
  // The point 10 right and 8 down from the cell's corner falls inside the box, which spans 5 to 17
  // and 3 to 15.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + 10, cell.Top + 8));
  platform::Application()->ProcessMessages();
  // The guide started out creating its variables, so the first click turns that off and the second
  // turns it back on.
  EXPECT_FALSE(guide->CreateVariables());
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + 10, cell.Top + 8));
  platform::Application()->ProcessMessages();
  EXPECT_TRUE(guide->CreateVariables());

  // The window is grabbed as an image for a person to look at; only its width and the saving are
  // checked.
  const QImage shot = Center->Handle()->grab().toImage();
  EXPECT_EQ(shot.width(), Center->Width());
  EXPECT_TRUE(shot.save(QStringLiteral(RYX_TEST_OUTPUT_DIR "/data-control-center.png")));
  Center->Hide();
}

} // namespace
