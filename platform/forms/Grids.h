// The string grid: a table of cells with fixed (heading) rows and columns, column widths and
// row heights, a current cell and a selection, painted by the grid (default drawing) and/or by
// an OnDrawCell handler. Cell texts and objects are kept per cell; objects are not owned.
#pragma once

#include "platform/forms/Controls.h"

#include <vector>

namespace platform {

RYX_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
         goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
         goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption>;
RYX_ENUM(TGridDrawStateFlag, gdSelected, gdFocused, gdFixed)
using TGridDrawState = TSet<TGridDrawStateFlag>;

// A block of cells, inclusive: Left and Right are columns, Top and Bottom rows.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// Sender, ACol, ARow, Rect (client pixels), State.
using TDrawCellEvent = TEvent<TObject*, int, int, TRect, TGridDrawState>;
// Sender, ACol, ARow, var CanSelect.
using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;

class TStringGrid : public TCustomControl {
  RYX_CLASS(TStringGrid, TCustomControl)
public:
  explicit TStringGrid(TComponent* AOwner);

  int ColCount() const { return FColCount; }
  // Growing keeps the cells; shrinking drops the cut-off ones. At least FixedCols + 1.
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  // Raises EInvalidGridOperation "Fixed column count must be less than column count".
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);

  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  TObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* Value);

  int DefaultColWidth() const { return FDefaultColWidth; }
  // Resets every column's width.
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int ColWidths(int Index) const;
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const;
  void SetRowHeights(int Index, int Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);

  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }

  // The current cell. Moving it asks OnSelectCell; a refusal leaves it.
  int Col() const { return FCol; }
  void SetCol(int Value) { FocusCell(Value, FRow); }
  int Row() const { return FRow; }
  void SetRow(int Value) { FocusCell(FCol, Value); }
  // The selected block (the current row across the scrolling columns with goRowSelect).
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  // First scrolling row and column shown.
  int TopRow() const { return FTopRow; }
  void SetTopRow(int Value);
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int Value);

  // The cell under (X, Y) in client pixels; -1, -1 outside the cells.
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  // The cell's rectangle in client pixels (empty when it is not visible).
  TRect CellRect(int ACol, int ARow) const;

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;

  static void Publish(TPublisher<TStringGrid>& P);

protected:
  void Paint() override;
  // Paints one cell: with DefaultDrawing the background and the text, then OnDrawCell.
  virtual void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState);
  virtual bool SelectCell(int ACol, int ARow);
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
  static void Messages(TMessageMap<TStringGrid>& M);
  void WMLButtonDown(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void FocusCell(int ACol, int ARow, bool Extend = false);
  void CheckCell(int ACol, int ARow) const;
  void Resize2D();
  // Pixel position of column / row starts in client coordinates (fixed first, then scrolling
  // from LeftCol / TopRow); -1 when not visible.
  int ColumnX(int ACol) const;
  int RowY(int ARow) const;
  void MakeVisible(int ACol, int ARow);

  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  TColor FFixedColor = clBtnFace;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  int FGridLineWidth = 1;
  std::vector<int> FColWidths;
  std::vector<int> FRowHeights;
  std::vector<std::vector<QString>> FCells;    // [col][row]
  std::vector<std::vector<TObject*>> FObjects; // [col][row]
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  bool FDefaultDrawing = true;
  int FCol = 1;
  int FRow = 1;
  int FAnchorCol = 1; // the other corner of the selection
  int FAnchorRow = 1;
  int FTopRow = 1;
  int FLeftCol = 1;
};

RYX_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

} // namespace platform
