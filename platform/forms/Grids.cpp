// The string grid.
#include "platform/forms/Grids.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdPublish.h"

#include <algorithm>

namespace platform {

namespace {

// Pixels between a cell's top left corner and its text.
constexpr int CellTextMargin = 2;

} // namespace

// The constructor sets the style, the default bounds, the tab stop and the window colour. It then
// calls Resize2D so that the cell, object and size arrays match the counts the fields start with.
TStringGrid::TStringGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 320, 120);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  Resize2D();
}

void TStringGrid::Resize2D() {
  // Storage is column-major (FCells[col][row]). resize keeps existing entries and gives new ones
  // the default size, an empty string or a null object. Shrinking drops the trailing columns or
  // rows.
  FColWidths.resize(std::size_t(FColCount), FDefaultColWidth);
  FRowHeights.resize(std::size_t(FRowCount), FDefaultRowHeight);
  FCells.resize(std::size_t(FColCount));
  FObjects.resize(std::size_t(FColCount));
  for (auto& column : FCells)
    column.resize(std::size_t(FRowCount));
  for (auto& column : FObjects)
    column.resize(std::size_t(FRowCount), nullptr);
  // std::max keeps lo <= hi, which std::clamp requires. Each cursor and scroll field is held
  // between the first non-fixed index and the last one. Shrinking ColCount from 5 to 3 moves FCol
  // from 4 to 2.
  auto clampCell = [](int& v, int lo, int hi) { v = std::clamp(v, lo, std::max(lo, hi)); };
  clampCell(FCol, FFixedCols, FColCount - 1);
  clampCell(FRow, FFixedRows, FRowCount - 1);
  clampCell(FAnchorCol, FFixedCols, FColCount - 1);
  clampCell(FAnchorRow, FFixedRows, FRowCount - 1);
  clampCell(FLeftCol, FFixedCols, FColCount - 1);
  clampCell(FTopRow, FFixedRows, FRowCount - 1);
  Invalidate();
}

void TStringGrid::SetColCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == FColCount) return;
  // At least one non-fixed column is kept by lowering FixedCols. With FixedCols 2, SetColCount(2)
  // leaves FixedCols at 1, and SetColCount(0) gives one column with no fixed ones.
  if (Value <= FFixedCols) FFixedCols = Value - 1;
  FColCount = Value;
  Resize2D();
}

void TStringGrid::SetRowCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == FRowCount) return;
  // Rows follow the same rule as columns: the fixed rows shrink to leave at least one scrollable
  // row.
  if (Value <= FFixedRows) FFixedRows = Value - 1;
  FRowCount = Value;
  Resize2D();
}

void TStringGrid::SetFixedCols(int Value) {
  // Unlike SetColCount, which adjusts, this throws for anything outside 0..ColCount-1. Resize2D
  // then moves the focused cell out of any newly fixed columns.
  if (Value < 0) throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
  if (Value >= FColCount)
    throw EInvalidGridOperation(
        QStringLiteral("Fixed column count must be less than column count"));
  FFixedCols = Value;
  Resize2D();
}

void TStringGrid::SetFixedRows(int Value) {
  if (Value < 0) throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
  if (Value >= FRowCount)
    throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
  FFixedRows = Value;
  Resize2D();
}

void TStringGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TStringGrid::CheckCell(int ACol, int ARow) const {
  // The indices cover fixed cells too. RowCount and ColCount never drop below 1, so ColWidths and
  // RowHeights can pass 0 as the other index and check only their own.
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
    throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
}

QString TStringGrid::Cells(int ACol, int ARow) const {
  CheckCell(ACol, ARow);
  return FCells[std::size_t(ACol)][std::size_t(ARow)];
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
  CheckCell(ACol, ARow);
  FCells[std::size_t(ACol)][std::size_t(ARow)] = Value;
  Invalidate();
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
  CheckCell(ACol, ARow);
  return FObjects[std::size_t(ACol)][std::size_t(ARow)];
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  CheckCell(ACol, ARow);
  // No repaint is needed here, because DrawCell draws only the text.
  FObjects[std::size_t(ACol)][std::size_t(ARow)] = Value;
}

void TStringGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = std::max(Value, 0);
  // Every existing column takes the new default, which discards widths set through SetColWidths. A
  // negative value becomes 0.
  std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
  Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  FDefaultRowHeight = std::max(Value, 0);
  std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
  Invalidate();
}

int TStringGrid::ColWidths(int Index) const {
  CheckCell(Index, 0);
  return FColWidths[std::size_t(Index)];
}

void TStringGrid::SetColWidths(int Index, int Value) {
  CheckCell(Index, 0);
  FColWidths[std::size_t(Index)] = std::max(Value, 0);
  Invalidate();
}

int TStringGrid::RowHeights(int Index) const {
  CheckCell(0, Index);
  return FRowHeights[std::size_t(Index)];
}

void TStringGrid::SetRowHeights(int Index, int Value) {
  CheckCell(0, Index);
  FRowHeights[std::size_t(Index)] = std::max(Value, 0);
  Invalidate();
}

void TStringGrid::SetGridLineWidth(int Value) {
  FGridLineWidth = std::max(Value, 0);
  Invalidate();
}

void TStringGrid::SetOptions(TGridOptions Value) {
  FOptions = Value;
  // Without range select, the selection collapses onto the focused cell.
  if (!FOptions.Contains(goRangeSelect)) {
    FAnchorCol = FCol;
    FAnchorRow = FRow;
  }
  Invalidate();
}

TGridRect TStringGrid::Selection() const {
  // The rectangle is normalized from the anchor and the focused cell. Anchor (3,4) with cell (1,2)
  // gives Left 1, Top 2, Right 3, Bottom 4.
  TGridRect r{std::min(FAnchorCol, FCol), std::min(FAnchorRow, FRow), std::max(FAnchorCol, FCol),
              std::max(FAnchorRow, FRow)};
  // Row select widens the selection to every non-fixed column.
  if (FOptions.Contains(goRowSelect)) {
    r.Left = FFixedCols;
    r.Right = FColCount - 1;
  }
  return r;
}

void TStringGrid::SetSelection(const TGridRect& Value) {
  CheckCell(Value.Left, Value.Top);
  CheckCell(Value.Right, Value.Bottom);
  // Left and Top become the focused cell, and Right and Bottom become the anchor. Neither
  // OnSelectCell nor MakeVisible is involved.
  FCol = Value.Left;
  FRow = Value.Top;
  FAnchorCol = Value.Right;
  FAnchorRow = Value.Bottom;
  Invalidate();
}

void TStringGrid::SetTopRow(int Value) {
  Value = std::clamp(Value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  if (Value == FTopRow) return;
  FTopRow = Value;
  Invalidate();
}

void TStringGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, FFixedCols, std::max(FFixedCols, FColCount - 1));
  if (Value == FLeftCol) return;
  FLeftCol = Value;
  Invalidate();
}

int TStringGrid::ColumnX(int ACol) const {
  // This finds the left edge of a column in client coordinates, where each earlier column adds its
  // width plus one grid line. Fixed columns sit at the start whatever the scroll. It gives -1 for
  // a column left of FLeftCol or starting at or beyond the client width.
  if (ACol < 0 || ACol >= FColCount) return -1;
  int x = 0;
  if (ACol < FFixedCols) {
    for (int i = 0; i < ACol; ++i)
      x += FColWidths[std::size_t(i)] + FGridLineWidth;
    return x;
  }
  if (ACol < FLeftCol) return -1;
  // After the fixed columns come FLeftCol onward. With widths of 64, a grid line of 1, FixedCols 1
  // and LeftCol 3, column 4 starts at 65 + 65 = 130.
  for (int i = 0; i < FFixedCols; ++i)
    x += FColWidths[std::size_t(i)] + FGridLineWidth;
  for (int i = FLeftCol; i < ACol; ++i)
    x += FColWidths[std::size_t(i)] + FGridLineWidth;
  return x < ClientWidth() ? x : -1;
}

int TStringGrid::RowY(int ARow) const {
  // This is the same rule as ColumnX, for rows, FTopRow and the client height.
  if (ARow < 0 || ARow >= FRowCount) return -1;
  int y = 0;
  if (ARow < FFixedRows) {
    for (int i = 0; i < ARow; ++i)
      y += FRowHeights[std::size_t(i)] + FGridLineWidth;
    return y;
  }
  if (ARow < FTopRow) return -1;
  for (int i = 0; i < FFixedRows; ++i)
    y += FRowHeights[std::size_t(i)] + FGridLineWidth;
  for (int i = FTopRow; i < ARow; ++i)
    y += FRowHeights[std::size_t(i)] + FGridLineWidth;
  return y < ClientHeight() ? y : -1;
}

TRect TStringGrid::CellRect(int ACol, int ARow) const {
  const int x = ColumnX(ACol);
  const int y = RowY(ARow);
  // A hidden cell gives an empty rectangle. The rectangle's size excludes the grid line.
  if (x < 0 || y < 0) return TRect{};
  return Rect(x, y, x + FColWidths[std::size_t(ACol)], y + FRowHeights[std::size_t(ARow)]);
}

void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  ACol = -1;
  ARow = -1;
  for (int c = 0; c < FColCount; ++c) {
    const int x = ColumnX(c);
    // The hit area takes in the grid line right of the column. In the ColumnX example, column 3
    // spans X 65..129 and X 130 falls in column 4.
    if (x >= 0 && X >= x && X < x + FColWidths[std::size_t(c)] + FGridLineWidth) {
      ACol = c;
      break;
    }
  }
  for (int r = 0; r < FRowCount; ++r) {
    const int y = RowY(r);
    if (y >= 0 && Y >= y && Y < y + FRowHeights[std::size_t(r)] + FGridLineWidth) {
      ARow = r;
      break;
    }
  }
  // Both indices are set, or neither: a point outside either axis gives (-1, -1).
  if (ACol < 0 || ARow < 0) ACol = ARow = -1;
}

bool TStringGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  // The OnSelectCell handler may clear can to veto the move.
  OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TStringGrid::FocusCell(int ACol, int ARow, bool Extend) {
  // The target is clamped into the non-fixed area, so keys that step past an edge stop there.
  ACol = std::clamp(ACol, FFixedCols, std::max(FFixedCols, FColCount - 1));
  ARow = std::clamp(ARow, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  // Nothing changes when the cell stays put and either the move extends or the anchor is already
  // on it.
  if (ACol == FCol && ARow == FRow && (Extend || (FAnchorCol == FCol && FAnchorRow == FRow)))
    return;
  // OnSelectCell is asked only when the cell moves. A plain click on the focused cell therefore
  // collapses a range without asking.
  if ((ACol != FCol || ARow != FRow) && !SelectCell(ACol, ARow)) return;
  FCol = ACol;
  FRow = ARow;
  if (!Extend || !FOptions.Contains(goRangeSelect)) {
    FAnchorCol = FCol;
    FAnchorRow = FRow;
  }
  MakeVisible(FCol, FRow);
  Invalidate();
}

void TStringGrid::MakeVisible(int ACol, int ARow) {
  // A row above TopRow becomes the top at once. For a row below, TopRow advances one at a time
  // until the row's bottom fits. A row whose RowY is -1 counts as INT32_MAX, so scrolling
  // continues. With heights of 24, a line of 1, one fixed row, a client height of 100 and ARow 4,
  // TopRow goes from 1 to 2, leaving the bottom at 99.
  if (ARow < FTopRow) {
    FTopRow = ARow;
  } else {
    auto bottom = [&] { return RowY(ARow) < 0 ? INT32_MAX : RowY(ARow) + FRowHeights[ARow]; };
    while (FTopRow < ARow && bottom() > ClientHeight())
      ++FTopRow;
  }
  // Columns follow the same rule as rows, using ColumnX and the client width. MakeVisible does not
  // repaint; FocusCell invalidates afterwards.
  if (ACol < FLeftCol) {
    FLeftCol = ACol;
  } else {
    auto right = [&] { return ColumnX(ACol) < 0 ? INT32_MAX : ColumnX(ACol) + FColWidths[ACol]; };
    while (FLeftCol < ACol && right() > ClientWidth())
      ++FLeftCol;
  }
}

void TStringGrid::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect client = ClientRect();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  const TGridRect sel = Selection();
  const bool focused = Focused();
  for (int r = 0; r < FRowCount; ++r) {
    // Rows scrolled off or past the bottom are skipped. Columns are skipped when ColumnX is -1,
    // while a visible zero-width column is still drawn.
    if (RowY(r) < 0) continue;
    for (int c = 0; c < FColCount; ++c) {
      const TRect rect = CellRect(c, r);
      if (rect.Width() <= 0 && rect.Height() <= 0 && ColumnX(c) < 0) continue;
      TGridDrawState state;
      const bool fixed = c < FFixedCols || r < FFixedRows;
      if (fixed) {
        state.Include(gdFixed);
      } else {
        if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
          state.Include(gdSelected);
        if (focused && c == FCol && r == FRow) state.Include(gdFocused);
      }
      // The font is reset before each cell, because DrawCell changes its colour for highlighted
      // cells.
      canvas.SetFont(Font());
      DrawCell(c, r, rect, state);
      // Grid lines right of and below the cell.
      const bool vert = FOptions.Contains(fixed ? goFixedVertLine : goVertLine);
      const bool horz = FOptions.Contains(fixed ? goFixedHorzLine : goHorzLine);
      if (FGridLineWidth > 0 && (vert || horz)) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(fixed ? clBlack : clSilver);
        if (vert)
          canvas.FillRect(Rect(rect.Right, rect.Top, rect.Right + FGridLineWidth,
                               rect.Bottom + FGridLineWidth));
        if (horz)
          canvas.FillRect(Rect(rect.Left, rect.Bottom, rect.Right + FGridLineWidth,
                               rect.Bottom + FGridLineWidth));
      }
    }
  }
}

void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas& canvas = *Canvas();
  if (FDefaultDrawing) {
    canvas.Brush()->SetStyle(bsSolid);
    // The focused cell inside a selection is drawn unhighlighted, unless goDrawFocusSelected or
    // goRowSelect is set.
    const bool highlight = AState.Contains(gdSelected) &&
                           (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                            FOptions.Contains(goRowSelect));
    if (AState.Contains(gdFixed)) {
      canvas.Brush()->SetColor(FFixedColor);
    } else if (highlight) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.Font()->SetColor(clHighlightText);
    } else {
      canvas.Brush()->SetColor(Color());
    }
    canvas.FillRect(ARect);
    // The text starts CellTextMargin pixels in from the top left and is clipped to the cell.
    canvas.TextRect(ARect, ARect.Left + CellTextMargin, ARect.Top + CellTextMargin,
                    FCells[std::size_t(ACol)][std::size_t(ARow)]);
    if (AState.Contains(gdFixed)) {
      TRect edge = ARect;
      Frame3D(canvas, edge, clBtnHighlight, clBtnShadow, 1);
    }
  }
  // OnDrawCell runs after the default drawing, or on its own when DefaultDrawing is false.
  OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TStringGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // If the inherited KeyDown sets Key to 0, the switch reaches default and nothing moves.
  TCustomControl::KeyDown(Key, Shift);
  const bool extend = Shift.Contains(ssShift);
  const bool rowSelect = FOptions.Contains(goRowSelect);
  int page = 0;
  for (int r = FTopRow; r < FRowCount && RowY(r) >= 0; ++r)
    ++page;
  // A page is the number of visible rows from TopRow, minus one, but at least 1. Four visible rows
  // give a page of 3.
  page = std::max(page - 1, 1);
  switch (Key) {
  case VK_UP:
    FocusCell(FCol, FRow - 1, extend);
    break;
  case VK_DOWN:
    FocusCell(FCol, FRow + 1, extend);
    break;
  case VK_LEFT:
    if (!rowSelect) FocusCell(FCol - 1, FRow, extend);
    break;
  case VK_RIGHT:
    if (!rowSelect) FocusCell(FCol + 1, FRow, extend);
    break;
  case VK_PRIOR:
    FocusCell(FCol, FRow - page, extend);
    break;
  case VK_NEXT:
    FocusCell(FCol, FRow + page, extend);
    break;
  case VK_HOME:
    if (Shift.Contains(ssCtrl))
      FocusCell(FFixedCols, FFixedRows, extend);
    else
      FocusCell(FFixedCols, FRow, extend);
    break;
  case VK_END:
    if (Shift.Contains(ssCtrl))
      FocusCell(FColCount - 1, FRowCount - 1, extend);
    else
      FocusCell(FColCount - 1, FRow, extend);
    break;
  case VK_TAB:
    if (!FOptions.Contains(goTabs)) return;
    // Tab never extends the selection: Shift chooses left instead. At the last column the clamp in
    // FocusCell stops the move, with no wrap. Without goTabs, Key stays as it came.
    FocusCell(FCol + (Shift.Contains(ssShift) ? -1 : 1), FRow);
    break;
  default:
    return;
  }
  // Only keys the grid handled are set to 0, to mark them used.
  Key = 0;
}

void TStringGrid::Messages(TMessageMap<TStringGrid>& M) {
  M.On(WM_LBUTTONDOWN, &TStringGrid::WMLButtonDown);
  M.On(WM_GETDLGCODE, &TStringGrid::WMGetDlgCode);
}

void TStringGrid::WMLButtonDown(TMessage& Message) {
  // Focus is taken before the click moves the cell.
  if (CanFocus() && HandleAllocated() && !Focused()) SetFocus();
  int col = -1;
  int row = -1;
  MouseToCell(LParamX(Message.LParam), LParamY(Message.LParam), col, row);
  // Clicks on fixed cells or outside the cells do not move the focus. Shift held extends the
  // selection.
  if (col >= FFixedCols && row >= FFixedRows)
    FocusCell(col, row, MouseKeysToShift(Message.WParam).Contains(ssShift));
  // Dispatch then continues at TCustomControl's level.
  DispatchFrom(TCustomControl::StaticClass(), Message);
}

void TStringGrid::WMGetDlgCode(TMessage& Message) {
  // Arrow keys are always requested. Tab is requested only with goTabs, so otherwise it stays with
  // the form's focus navigation.
  Message.Result = DLGC_WANTARROWS | (FOptions.Contains(goTabs) ? DLGC_WANTTAB : 0);
}

void TStringGrid::Publish(TPublisher<TStringGrid>& P) {
  // The defaults given here match the values the published properties start at, such as 5 columns
  // and rows, and one fixed column and row.
  P.Property("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Default(5);
  P.Property("DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth)
      .Default(64);
  P.Property("DefaultDrawing", &TStringGrid::DefaultDrawing, &TStringGrid::SetDefaultDrawing)
      .Default(true);
  P.Property("DefaultRowHeight", &TStringGrid::DefaultRowHeight, &TStringGrid::SetDefaultRowHeight)
      .Default(24);
  P.Property("FixedColor", &TStringGrid::FixedColor, &TStringGrid::SetFixedColor)
      .Default(clBtnFace)
      .Idents(ColorIdents());
  P.Property("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols).Default(1);
  P.Property("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows).Default(1);
  P.Property("GridLineWidth", &TStringGrid::GridLineWidth, &TStringGrid::SetGridLineWidth)
      .Default(1);
  P.Property("Options", &TStringGrid::Options, &TStringGrid::SetOptions)
      .Default(
          TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  P.Property("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Default(5);
  PublishWinControlBasics(P, true);
  P.Event("OnDrawCell", &TStringGrid::OnDrawCell);
  P.Event("OnSelectCell", &TStringGrid::OnSelectCell);
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TStringGrid::StaticClass()}), true);

} // namespace

} // namespace platform
