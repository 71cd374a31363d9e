// List boxes and combo boxes.
//
// TListBox paints its items itself (so PaintTo records them on any device context): one row per
// item of ItemHeight pixels (lbStandard, lbOwnerDrawFixed) or of the height OnMeasureItem gives
// (lbOwnerDrawVariable), in one column or, with Columns > 0, in Columns columns of equal width
// that fill top to bottom. Owner-drawn styles call OnDrawItem for every visible row with the
// list box's Canvas prepared (font, highlight colours for a selected row); without a handler the
// row is filled and its text drawn. The mouse selects (Ctrl toggles and Shift extends with
// MultiSelect), the arrow keys, Home, End, PgUp and PgDn move the item index; both fire OnClick.
//
// TComboBox keeps Items, ItemIndex and Text; once shown, a QComboBox shows them (editable with
// csDropDown). Choosing an item or typing fires OnChange.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/rtl/Lists.h"

#include <memory>
#include <vector>

class QComboBox;

namespace platform {

RYX_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
RYX_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault)
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

// Control, Index, Rect (client coordinates), State.
using TDrawItemEvent = TEvent<TWinControl*, int, TRect, TOwnerDrawState>;
// Control, Index, var Height (px).
using TMeasureItemEvent = TEvent<TWinControl*, int, int&>;

class TListBox : public TCustomControl {
  RYX_CLASS(TListBox, TCustomControl)
public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  // The items (owned). Changes repaint the list and keep ItemIndex and the selection in range.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(*Value); }
  int Count() const { return FItems->Count(); }
  // -1 when no item is current. Setting it selects that item alone (in a multi-select list
  // the other items keep their selection) and scrolls it into view; it fires nothing.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
  bool Selected(int Index) const;
  void SetSelected(int Index, bool Value);
  int SelCount() const;
  void ClearSelection();
  void SelectAll();
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  // Row height of the fixed styles (px); 0 takes the font's line height.
  int ItemHeight() const;
  void SetItemHeight(int Value);
  // 0: one column; otherwise the number of columns across the client width.
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // The first visible item (a multiple of the rows per column in a multi-column list).
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value);
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // The item at P (client coordinates). Past the last item: -1 when Existing, else Count.
  int ItemAtPos(TPoint P, bool Existing) const;
  // The item's row (client coordinates); empty when it is not visible.
  TRect ItemRect(int Index) const;
  // Visible rows per column.
  int RowsPerPage() const;
  void Clear() { FItems->Clear(); }

  int BorderInset() const override { return FBorderStyle == bsSingle ? 2 : 0; }
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  static void Publish(TPublisher<TListBox>& P);

protected:
  void Paint() override;
  void PaintNonClient(TDeviceContext& Dc) override;
  // Draws one row: OnDrawItem for owner-drawn styles when assigned, else the default row.
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  // A press on a list that drags automatically selects the item under the mouse; the drag starts
  // when the mouse moves past the threshold, and a release before that is a click.
  bool PressStartsAutoDrag() const override { return false; }

private:
  static void Messages(TMessageMap<TListBox>& M);
  void WMLButtonDown(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  // Focuses the list and selects the item under a button press.
  void SelectAtMouse(const TMessage& Message);
  void ItemsChanged();
  int HeightOf(int Index) const;
  void MakeVisible(int Index);
  // The user moved the current item (keys or mouse): select, scroll, fire OnClick.
  void UserSelect(int Index, TShiftState Shift);

  std::unique_ptr<TStringList> FItems;
  std::vector<bool> FSelected;
  int FItemIndex = -1;
  int FAnchor = -1; // where a Shift range starts
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  TListBoxStyle FStyle = lbStandard;
  int FItemHeight = 0;
  int FColumns = 0;
  int FTopIndex = 0;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
};

RYX_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
         csOwnerDrawVariable)

class TComboBox : public TWinControl {
  RYX_CLASS(TComboBox, TWinControl)
public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(*Value); }
  // Setting it shows the item's text (nothing is fired); -1 clears a drop-down list's text.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  TComboBoxStyle Style() const { return FStyle; }
  // csDropDownList: Text is always an item's text (or empty).
  void SetStyle(TComboBoxStyle Value);
  // csDropDown: any text; ItemIndex follows the item with that text (case-insensitive).
  void SetText(const QString& Value) override;
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value) { FItems->SetSorted(Value); }
  void Clear();

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

  static void Publish(TPublisher<TComboBox>& P);

protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void WidgetCreated() override;
  void PaintWindow(TDeviceContext& Dc) override;
  virtual void Change() { OnChange(this); }

private:
  QComboBox* Box() const;
  void ItemsChanged();
  void PushToBox();
  // The user chose Index in the widget.
  void BoxActivated(int Index);
  void BoxEdited(const QString& Text);
  void ConnectLineEdit();

  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  bool FSyncing = false;
};

} // namespace platform
