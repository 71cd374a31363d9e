// The string grid: cells and sizes, geometry, selection with OnSelectCell, keys, and drawing.
#include "platform/forms/Grids.h"
#include "platform/gdi/RecordingDC.h"
#include "tests/platform/forms/StdControlsSupport.h"

using namespace platform;

namespace {

// Each test starts from this grid. The fixed row and column are the grid's own defaults, so the
// first non-fixed cell is (1, 1). With 1-pixel lines, a column c of width 40 starts at x = 41 * c.
struct TGridTest : TFormTest {
  TStringGrid* Grid = nullptr;
  void SetUp() override {
    // 4 x 4 cells of 40 x 20 pixels and 1-pixel lines, one fixed row and column.
    Grid = Make<TStringGrid>(Form.get(), Bounds(0, 0, 200, 100));
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
    Grid->SetDefaultColWidth(40);
    Grid->SetDefaultRowHeight(20);
  }
};

// Growing keeps the stored texts and objects and gives new columns the default width. Shrinking to
// 2 columns drops column 2, so reading it throws. 2 fixed columns are refused because the fixed
// count must stay below the column count.
TEST_F(TGridTest, CellsKeepTheirTextsWhenTheGridGrows) {
  Grid->SetCells(2, 3, QStringLiteral("x"));
  TObject marker;
  Grid->SetObjects(1, 1, &marker);
  Grid->SetColCount(6);
  Grid->SetRowCount(8);
  EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("x"));
  EXPECT_EQ(Grid->Objects(1, 1), &marker);
  EXPECT_EQ(Grid->ColWidths(5), 40);
  Grid->SetColCount(2);
  EXPECT_THROW(Grid->Cells(2, 3), EInvalidGridOperation);
  try {
    Grid->SetFixedCols(2);
    ADD_FAILURE();
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Fixed column count must be less than column count"));
  }
}

// With column 1 widened to 60, column 0 covers x 0..40 with its line, column 1 covers 41..101, and
// column 2 starts at 102. Column 3 ends at 183, so x = 190 lies past every cell and gives -1, -1.
// Rows of 20 plus a line start at 0, 21, 42 and 63, so y = 70 is row 3.
TEST_F(TGridTest, MouseToCellAndCellRectAgree) {
  Grid->SetColWidths(1, 60);
  const struct {
    int X, Y, Col, Row;
  } cases[] = {{0, 0, 0, 0},    {40, 5, 0, 0}, {41, 21, 1, 1},  {101, 21, 1, 1},
               {102, 21, 2, 1}, {5, 70, 0, 3}, {190, 5, -1, -1}};
  for (const auto& c : cases) {
    int col = 0, row = 0;
    Grid->MouseToCell(c.X, c.Y, col, row);
    EXPECT_EQ(col, c.Col) << c.X << "," << c.Y;
    EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
  }
  // CellRect's right and bottom are exclusive: column 2 is 40 wide from 102, and row 1 is 20 high
  // from 21.
  EXPECT_EQ(Grid->CellRect(2, 1), Rect(102, 21, 142, 41));
  Grid->SetLeftCol(2);
  EXPECT_EQ(Grid->CellRect(2, 1), Rect(41, 21, 81, 41)) << "scrolled next to the fixed column";
  // A column scrolled out of view has no rectangle, so its CellRect is empty.
  EXPECT_EQ(Grid->CellRect(1, 1), TRect{});
}

// With 40-pixel columns, x = 90 is column 2, x = 130 is column 3 and y = 50 is row 2. OnSelectCell
// is asked about every move to a non-fixed cell, refused ones included, but not about the click on
// the fixed cell. Shift+Up keeps the anchor at (2, 3) and extends the selection up to row 2.
TEST_F(TGridTest, SelectingCellsAsksOnSelectCell) {
  std::vector<std::pair<int, int>> asked;
  Grid->OnSelectCell = [&](TObject*, int col, int row, bool& can) {
    asked.emplace_back(col, row);
    can = col != 3;
  };
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->Row(), 1);
  ClickAt(Grid, 90, 50); // cell (2, 2)
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Grid->Row(), 2);
  ClickAt(Grid, 130, 50); // column 3 is refused
  EXPECT_EQ(Grid->Col(), 2);
  ClickAt(Grid, 5, 5); // fixed cells are not selected
  Grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Grid->Row(), 3);
  Grid->Perform(WM_KEYDOWN, VK_UP, static_cast<std::intptr_t>(TShiftState{ssShift}.Mask()));
  EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 3}));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {2, 3}, {2, 2}}));

  // With goRowSelect the selection spans every non-fixed column of the current row, here columns 1
  // to 3.
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
  Grid->SetRow(1);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 1}));
}

// All 16 cells fit in the 200 x 100 grid and are reported row by row. So index 5 is cell (1, 1),
// and index 15 is (3, 3) at 3 * 41 = 123, 3 * 21 = 63. The fixed cell (0, 0) carries F and the
// current cell (1, 1) carries S.
TEST_F(TGridTest, OwnerDrawingSeesEveryVisibleCellWithItsState) {
  Grid->SetCells(1, 1, QStringLiteral("a"));
  Grid->SetDefaultDrawing(false);
  std::vector<QString> drawn;
  Grid->OnDrawCell = [&](TObject*, int col, int row, TRect r, TGridDrawState state) {
    drawn.push_back(QStringLiteral("%1,%2 %3,%4 %5%6")
                        .arg(col)
                        .arg(row)
                        .arg(r.Left)
                        .arg(r.Top)
                        .arg(state.Contains(gdFixed) ? "F" : "")
                        .arg(state.Contains(gdSelected) ? "S" : ""));
  };
  TRecordingDC dc;
  Grid->PaintTo(dc, 0, 0);
  ASSERT_EQ(drawn.size(), 16u);
  EXPECT_EQ(drawn[0], QStringLiteral("0,0 0,0 F"));
  EXPECT_EQ(drawn[5], QStringLiteral("1,1 41,21 S"));
  EXPECT_EQ(drawn[15], QStringLiteral("3,3 123,63 "));
  // Without default drawing the grid writes no cell text itself.
  for (const TDcRecord& r : dc.DrawRecords())
    EXPECT_NE(r.Text, QStringLiteral("a"));
  // With default drawing back on, the grid writes the cell text itself, and it shows up quoted in
  // the recorded dump.
  Grid->SetDefaultDrawing(true);
  TRecordingDC dc2;
  Grid->PaintTo(dc2, 0, 0);
  EXPECT_TRUE(dc2.Dump().contains(QStringLiteral("\"a\"")));
}

} // namespace
