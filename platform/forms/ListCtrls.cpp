// List boxes and combo boxes.
#include "platform/forms/ListCtrls.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/StdPublish.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace platform {

namespace {

// Pixels between a row's left edge and its text.
constexpr int RowTextIndent = 2;
// Default row height of the owner-drawn fixed style (px).
constexpr int DefaultItemHeight = 16;
// Marks the line edit of a combo box whose edits reach the control.
constexpr char LineEditConnected[] = "ryxLineEditConnected";

} // namespace

// ---------------------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
  // Sets the default size of 121 by 97 pixels, and the window colour instead of the parent's. Item
  // height starts at 16, which only the owner-drawn styles use.
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FItemHeight = DefaultItemHeight;
  // Every change to the item list goes through ItemsChanged, which keeps the selection flags, the
  // current item, the anchor and the top index within the new item count.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TListBox::~TListBox() {
  // Detaches the handler so nothing the string list raises from here on calls ItemsChanged on the
  // control being destroyed.
  FItems->OnChange = nullptr;
}

void TListBox::ItemsChanged() {
  // Growing the list keeps the existing flags and adds unselected ones. Shrinking it drops the
  // flags of the removed items.
  FSelected.resize(static_cast<std::size_t>(Count()), false);
  if (FItemIndex >= Count()) FItemIndex = -1;
  if (FAnchor >= Count()) FAnchor = -1;
  // With no items the upper bound is max(-1, 0) = 0, so the top index becomes 0.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(Count() - 1, 0));
  Invalidate();
}

void TListBox::SetItemIndex(int Value) {
  // Any out-of-range value means no current item. In multi-select mode, setting the index adds
  // that item to the selection and keeps the items already selected.
  if (Value < -1 || Value >= Count()) Value = -1;
  if (!FMultiSelect) {
    // Only single-select mode skips an unchanged value. Multi-select always goes on, so an item
    // that was deselected is marked selected again.
    if (FItemIndex == Value) return;
  } else if (Value >= 0) {
    FSelected[static_cast<std::size_t>(Value)] = true;
  }
  FItemIndex = Value;
  FAnchor = Value;
  if (Value >= 0) MakeVisible(Value);
  Invalidate();
}

void TListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // Switching modes clears every flag. Entering multi-select carries the current item over as the
  // only selected one.
  std::fill(FSelected.begin(), FSelected.end(), false);
  if (Value && FItemIndex >= 0) FSelected[static_cast<std::size_t>(FItemIndex)] = true;
  Invalidate();
}

bool TListBox::Selected(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  // In single-select mode the only selected item is the current one.
  return FMultiSelect ? FSelected[static_cast<std::size_t>(Index)] : Index == FItemIndex;
}

void TListBox::SetSelected(int Index, bool Value) {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  // In single-select mode, deselecting an item other than the current one changes nothing but the
  // repaint.
  if (FMultiSelect)
    FSelected[static_cast<std::size_t>(Index)] = Value;
  else if (Value)
    FItemIndex = Index;
  else if (FItemIndex == Index)
    FItemIndex = -1;
  Invalidate();
}

int TListBox::SelCount() const {
  // -1 marks single-select mode, where no count is kept.
  if (!FMultiSelect) return -1;
  return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TListBox::ClearSelection() {
  std::fill(FSelected.begin(), FSelected.end(), false);
  // In multi-select mode the current item stays. Only its selection mark is cleared.
  if (!FMultiSelect) FItemIndex = -1;
  Invalidate();
}

void TListBox::SelectAll() {
  if (!FMultiSelect) return;
  std::fill(FSelected.begin(), FSelected.end(), true);
  Invalidate();
}

void TListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

int TListBox::ItemHeight() const {
  // The standard style always measures the font, using text with both an ascender and a descender.
  // The result is at least 1 so that divisions by the height cannot be by zero.
  if (FStyle != lbStandard && FItemHeight > 0) return FItemHeight;
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  return std::max(canvas.TextHeight(QStringLiteral("Wg")), 1);
}

void TListBox::SetItemHeight(int Value) {
  // Zero and negative heights are ignored.
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  Invalidate();
}

void TListBox::SetColumns(int Value) {
  // A negative count becomes 0, meaning one vertical list. Changing the layout scrolls back to the
  // first item.
  Value = std::max(Value, 0);
  if (FColumns == Value) return;
  FColumns = Value;
  FTopIndex = 0;
  Invalidate();
}

void TListBox::SetTopIndex(int Value) {
  Value = std::clamp(Value, 0, std::max(Count() - 1, 0));
  // In column mode the top is rounded down to the start of a column. Example: with 4 rows per
  // page, 10 becomes 10 - 2 = 8.
  if (FColumns > 0) Value -= Value % RowsPerPage();
  if (FTopIndex == Value) return;
  FTopIndex = Value;
  Invalidate();
}

void TListBox::SetSorted(bool Value) {
  FItems->SetSorted(Value);
}

void TListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Realign();
  Invalidate();
}

int TListBox::HeightOf(int Index) const {
  // Only the variable owner-drawn style asks OnMeasureItem. The handler starts from ItemHeight and
  // may change the height, which is then kept at 1 or more. The const_cast lets this const method
  // fire the event.
  if (FStyle != lbOwnerDrawVariable) return ItemHeight();
  int height = ItemHeight();
  const_cast<TListBox*>(this)->OnMeasureItem(const_cast<TListBox*>(this), Index, height);
  return std::max(height, 1);
}

int TListBox::RowsPerPage() const {
  // Counts the whole rows that fit, at least 1. Example: a client height of 100 with 16-pixel rows
  // gives 6.
  return std::max(ClientHeight() / ItemHeight(), 1);
}

TRect TListBox::ItemRect(int Index) const {
  // Items above the top or past the end get an empty rectangle, and Paint stops when it sees one.
  if (Index < FTopIndex || Index >= Count()) return TRect{};
  const TRect client = ClientRect();
  // Items fill a column top to bottom, then the next column. Example: with 6 rows, top 0 and 3
  // columns, item 14 lands in column 2, row 2. An item past the last shown column is empty.
  if (FColumns > 0) {
    const int rows = RowsPerPage();
    const int columnWidth = client.Width() / FColumns;
    const int rel = Index - FTopIndex;
    const int column = rel / rows;
    if (column >= FColumns) return TRect{};
    const int row = rel % rows;
    const int h = ItemHeight();
    return Rect(column * columnWidth, row * h, (column + 1) * columnWidth, (row + 1) * h);
  }
  int y = 0;
  // Adds the heights of the items above this one. Once they reach the bottom, the item is off the
  // page.
  for (int i = FTopIndex; i < Index; ++i) {
    y += HeightOf(i);
    if (y >= client.Bottom) return TRect{};
  }
  return Rect(0, y, client.Right, y + HeightOf(Index));
}

int TListBox::ItemAtPos(TPoint P, bool Existing) const {
  const TRect client = ClientRect();
  // When Existing is true a miss gives -1. Otherwise a miss gives Count(), the slot just past the
  // last item.
  const int past = Existing ? -1 : Count();
  if (P.X < 0 || P.Y < 0 || P.X >= client.Right || P.Y >= client.Bottom) return past;
  int index = past;
  if (FColumns > 0) {
    const int rows = RowsPerPage();
    const int columnWidth = std::max(client.Width() / FColumns, 1);
    // Example: with 16-pixel rows, 6 rows per page and 100-pixel columns, point (250, 40) gives
    // row 2 in column 2. That is index top + 2 * 6 + 2 = top + 14.
    const int row = P.Y / ItemHeight();
    if (row >= rows) return past;
    index = FTopIndex + (P.X / columnWidth) * rows + row;
  } else {
    int y = 0;
    // Returns the first item whose bottom lies below the point. If none does, the result falls
    // through to the miss value.
    for (int i = FTopIndex; i < Count(); ++i) {
      y += HeightOf(i);
      if (P.Y < y) return i;
    }
  }
  return index >= 0 && index < Count() ? index : past;
}

void TListBox::MakeVisible(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // Scrolls by whole columns. Example: with 6 rows, 2 columns shown and column 0 first, item 20 is
  // in column 3. The top becomes (3 - 2 + 1) * 6 = 12, which shows columns 2 and 3.
  if (FColumns > 0) {
    const int rows = RowsPerPage();
    const int column = Index / rows;
    const int top = FTopIndex / rows;
    if (column < top)
      SetTopIndex(column * rows);
    else if (column >= top + FColumns)
      SetTopIndex((column - FColumns + 1) * rows);
    return;
  }
  if (Index < FTopIndex) {
    SetTopIndex(Index);
    return;
  }
  const int height = ClientHeight();
  int top = FTopIndex;
  auto bottomOf = [&](int first) {
    int y = 0;
    for (int i = first; i <= Index; ++i)
      y += HeightOf(i);
    return y;
  };
  // Moves the top down one item at a time until the items from the top through Index fit in the
  // client height. It never moves past Index itself, so an item taller than the client still
  // becomes the top.
  while (top < Index && bottomOf(top) > height)
    ++top;
  SetTopIndex(top);
}

void TListBox::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect client = ClientRect();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  const bool focused = Focused();
  // Sets the brush and font for each item before DrawItem, so an OnDrawItem handler starts with
  // the selection colours already in place. The font is reset for every item because a selected
  // item changes its colour.
  for (int i = FTopIndex; i < Count(); ++i) {
    const TRect r = ItemRect(i);
    // An empty rectangle from ItemRect means this item and all after it are off the page.
    if (r.Width() <= 0 && r.Height() <= 0) break;
    TOwnerDrawState state;
    const bool selected = FMultiSelect ? FSelected[static_cast<std::size_t>(i)] : i == FItemIndex;
    if (selected) state.Include(odSelected);
    if (focused && i == FItemIndex) state.Include(odFocused);
    if (!Enabled()) state.Include(odDisabled);
    canvas.SetFont(Font());
    canvas.Brush()->SetStyle(bsSolid);
    if (selected) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.Font()->SetColor(clHighlightText);
    } else {
      canvas.Brush()->SetColor(Color());
    }
    if (!Enabled()) canvas.Font()->SetColor(clGrayText);
    DrawItem(i, r, state);
  }
}

void TListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // Owner-drawn styles with a handler draw the whole item themselves. Otherwise the brush set by
  // Paint fills the row and the text is drawn inside it.
  if (FStyle != lbStandard && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas& canvas = *Canvas();
  canvas.FillRect(Rect);
  canvas.TextRect(Rect, Rect.Left + RowTextIndent, Rect.Top, FItems->Get(Index));
}

void TListBox::PaintNonClient(TDeviceContext& Dc) {
  // Only the single border style draws the sunken edge.
  if (FBorderStyle == bsSingle) DrawClientEdge(Dc, Width(), Height());
}

void TListBox::UserSelect(int Index, TShiftState Shift) {
  if (Index < 0 || Index >= Count()) return;
  if (!FMultiSelect) {
    FItemIndex = Index;
  } else if (!FExtendedSelect) {
    FSelected[std::size_t(Index)] = !FSelected[std::size_t(Index)];
    FItemIndex = Index;
  } else if (Shift.Contains(ssShift) && FAnchor >= 0) {
    if (!Shift.Contains(ssCtrl)) std::fill(FSelected.begin(), FSelected.end(), false);
    for (int i = std::min(FAnchor, Index); i <= std::max(FAnchor, Index); ++i)
      FSelected[std::size_t(i)] = true;
    FItemIndex = Index;
  } else if (Shift.Contains(ssCtrl)) {
    FSelected[std::size_t(Index)] = !FSelected[std::size_t(Index)];
    FItemIndex = FAnchor = Index;
  } else {
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[std::size_t(Index)] = true;
    FItemIndex = FAnchor = Index;
  }
  // In single-select mode the anchor always follows the current item.
  if (!FMultiSelect) FAnchor = Index;
  MakeVisible(Index);
  Invalidate();
}

void TListBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Count() == 0) return;
  // In column mode Left and Right move one column (a page of rows), and Page Up and Page Down move
  // a full page of columns. In a single list, Left and Right move one item and a page is one row
  // fewer than fit. Example: 6 rows per page gives a page of 5.
  const int rows = FColumns > 0 ? RowsPerPage() : 1;
  const int page = std::max(FColumns > 0 ? rows * FColumns : RowsPerPage() - 1, 1);
  const int current = std::max(FItemIndex, 0);
  int target = -1;
  switch (Key) {
  case VK_UP:
    // With no current item, Up and Down both go to the first item.
    target = FItemIndex < 0 ? 0 : current - 1;
    break;
  case VK_DOWN:
    target = FItemIndex < 0 ? 0 : current + 1;
    break;
  case VK_LEFT:
    target = current - rows;
    break;
  case VK_RIGHT:
    target = current + rows;
    break;
  case VK_PRIOR:
    target = current - page;
    break;
  case VK_NEXT:
    target = current + page;
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = Count() - 1;
    break;
  // Keys not listed here are left untouched for other handlers.
  default:
    return;
  }
  // Marks the key as handled.
  Key = 0;
  target = std::clamp(target, 0, Count() - 1);
  if (target == FItemIndex) return;
  // Ctrl is removed so that keyboard moves never toggle items. Shift still extends the selection
  // from the anchor. Click fires only when the current item actually changes.
  UserSelect(target, Shift - TShiftState{ssCtrl});
  Click();
}

void TListBox::Messages(TMessageMap<TListBox>& M) {
  M.On(WM_LBUTTONDOWN, &TListBox::WMLButtonDown);
  // A double click selects the item in the same way as a single press.
  M.On(WM_LBUTTONDBLCLK, &TListBox::WMLButtonDown);
  M.On(WM_GETDLGCODE, &TListBox::WMGetDlgCode);
}

void TListBox::SelectAtMouse(const TMessage& Message) {
  // Takes the focus before selecting. The index is -1 when the press misses every item.
  if (CanFocus() && HandleAllocated() && !Focused()) SetFocus();
  const TPoint p{LParamX(Message.LParam), LParamY(Message.LParam)};
  const int index = ItemAtPos(p, true);
  // A press on a selected item of a dragged list keeps the selection for the drag.
  const bool keep = DragMode() == dmAutomatic && index >= 0 && Selected(index);
  if (index >= 0 && !keep) UserSelect(index, MouseKeysToShift(Message.WParam));
}

void TListBox::WMLButtonDown(TMessage& Message) {
  SelectAtMouse(Message);
  const TComponentRef<TListBox> self(this);
  // The base handling may run user handlers that destroy the control. The drag starts only if self
  // still resolves and the button is still recorded as down.
  DispatchFrom(TCustomControl::StaticClass(), Message);
  if (self.Get() && DragMode() == dmAutomatic && !IsDesigning() && !Dragging() &&
      ControlState().Contains(csLButtonDown))
    BeginDrag(false);
}

void TListBox::WMGetDlgCode(TMessage& Message) {
  // Arrow keys and characters come to the list rather than being used for dialog navigation.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TListBox::Publish(TPublisher<TListBox>& P) {
  P.Property("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
  P.Property("Columns", &TListBox::Columns, &TListBox::SetColumns).Default(0);
  P.Property("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect)
      .Default(true);
  P.Property("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight)
      .Default(false);
  P.Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight);
  P.Property("Items", &TListBox::Items, &TListBox::SetItems);
  P.Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
  P.Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
  P.Property("Style", &TListBox::Style, &TListBox::SetStyle).Default(lbStandard);
  PublishWinControlBasics(P, true);
  P.Event("OnDrawItem", &TListBox::OnDrawItem);
  P.Event("OnMeasureItem", &TListBox::OnMeasureItem);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
  // Uses the same change hook as the list box. Here the hook keeps the index in line with the text
  // and mirrors the items into the widget.
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TComboBox::~TComboBox() {
  FItems->OnChange = nullptr;
}

QComboBox* TComboBox::Box() const {
  // Null until the handle exists. Setters that run before then change only the fields, and
  // WidgetCreated pushes those fields to the widget later.
  return HandleAllocated() ? static_cast<QComboBox*>(const_cast<TComboBox*>(this)->Handle())
                           : nullptr;
}

void TComboBox::ItemsChanged() {
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  // If the item at the index no longer matches the text, the index is looked up again from the
  // text. The lookup may give -1.
  if (FItemIndex >= 0 && FItems->Get(FItemIndex) != Text()) FItemIndex = FItems->IndexOf(Text());
  PushToBox();
  Invalidate();
}

void TComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  // The text follows the chosen item. With no item, only the drop-down list style clears the text;
  // the editable styles keep what was typed.
  if (Value >= 0)
    TControl::SetText(FItems->Get(Value));
  else if (FStyle == csDropDownList)
    TControl::SetText(QString());
  PushToBox();
  Invalidate();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (FStyle == csDropDownList && FItemIndex < 0) TControl::SetText(QString());
  // Changing whether the box is editable can give it a new line edit, so the connection is made
  // again.
  if (QComboBox* box = Box()) {
    box->setEditable(FStyle != csDropDownList);
    ConnectLineEdit();
  }
  PushToBox();
  Invalidate();
}

void TComboBox::SetText(const QString& Value) {
  const int index = FItems->IndexOf(Value);
  // The drop-down list style accepts only texts that are items and ignores any other text. The
  // editable styles take any text, with the index set to its position in the list or -1.
  if (FStyle == csDropDownList) {
    if (index < 0) return;
    SetItemIndex(index);
    return;
  }
  FItemIndex = index;
  TControl::SetText(Value);
  PushToBox();
  Invalidate();
}

void TComboBox::Clear() {
  FItems->Clear();
  SetItemIndex(-1);
  // Cleared separately because SetItemIndex(-1) keeps the text in the editable styles.
  TControl::SetText(QString());
}

void TComboBox::PushToBox() {
  QComboBox* box = Box();
  // While FSyncing is set, BoxActivated and BoxEdited ignore any calls, so changes made here are
  // not taken for user edits.
  if (!box || FSyncing) return;
  FSyncing = true;
  const QStringList items = FItems->ToStringList();
  QStringList shown;
  for (int i = 0; i < box->count(); ++i)
    shown << box->itemText(i);
  // The widget's list is rebuilt only when it differs from the items. The edit text is written
  // only when it differs from the control's text.
  if (shown != items) {
    box->clear();
    box->addItems(items);
  }
  box->setCurrentIndex(FItemIndex);
  if (box->isEditable() && box->currentText() != Text()) box->setEditText(Text());
  FSyncing = false;
}

void TComboBox::BoxActivated(int Index) {
  // A choice the user made in the widget sets the index and the text, then calls Change.
  // Out-of-range indexes are ignored.
  if (FSyncing || Index < 0 || Index >= FItems->Count()) return;
  FItemIndex = Index;
  TControl::SetText(FItems->Get(Index));
  Change();
}

void TComboBox::BoxEdited(const QString& Text) {
  if (FSyncing) return;
  // Typed text becomes the control's text. The index is its position among the items, or -1.
  FItemIndex = FItems->IndexOf(Text);
  TControl::SetText(Text);
  Change();
}

QWidget* TComboBox::CreateWidget(QWidget* ParentWidget) {
  auto* box = new QComboBox(ParentWidget);
  box->setFocusPolicy(TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  box->setEditable(FStyle != csDropDownList);
  // NoInsert keeps typed text out of the widget's list, so that list only ever holds the items
  // pushed from the control.
  box->setInsertPolicy(QComboBox::NoInsert);
  TComponentRef<TComboBox> self(this);
  // The callback holds a component reference rather than this, so after the control is gone a late
  // signal does nothing.
  QObject::connect(box, &QComboBox::activated, box, [self](int index) {
    GuardedEntry([&] {
      if (self.Get()) self->BoxActivated(index);
    });
  });
  return box;
}

void TComboBox::WidgetCreated() {
  QComboBox* box = Box();
  // The visible row count is kept at 1 or more.
  box->setMaxVisibleItems(std::max(FDropDownCount, 1));
  ConnectLineEdit();
  PushToBox();
}

void TComboBox::ConnectLineEdit() {
  // An editable box gets its line edit when it becomes editable: connect each one once.
  QComboBox* box = Box();
  QLineEdit* line = box ? box->lineEdit() : nullptr;
  // The property marks a line edit as already connected, so each one is connected only once.
  if (!line || line->property(LineEditConnected).toBool()) return;
  line->setProperty(LineEditConnected, true);
  TComponentRef<TComboBox> self(this);
  QObject::connect(line, &QLineEdit::textEdited, box, [self](const QString& text) {
    GuardedEntry([&] {
      if (self.Get()) self->BoxEdited(text);
    });
  });
}

void TComboBox::PaintWindow(TDeviceContext& Dc) {
  TCanvas canvas(&Dc);
  const TRect client = ClientRect();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(client);
  // The button is at most 17 pixels wide and inset 2 pixels from the edges. Example: a client
  // height of 21 gives a width of 17. The text is clipped to the area left of the button.
  const int buttonWidth = std::min(client.Height(), 17);
  TRect button = Rect(client.Right - buttonWidth - 2, 2, client.Right - 2, client.Bottom - 2);
  canvas.SetFont(Font());
  if (!Enabled()) canvas.Font()->SetColor(clGrayText);
  canvas.Brush()->SetStyle(bsClear);
  TRect text = Rect(4, 2, button.Left - 1, client.Bottom - 2);
  canvas.TextRect(text, Text(), TTextFormat{tfSingleLine, tfLeft, tfVerticalCenter, tfNoPrefix});
  Frame3D(canvas, button, clBtnHighlight, cl3DDkShadow, 1);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clBtnFace);
  canvas.FillRect(button);
  // The drop-down arrow: a small downward triangle in the button's middle.
  const int cx = (button.Left + button.Right) / 2;
  const int cy = (button.Top + button.Bottom) / 2;
  const TPoint arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
  canvas.Pen()->SetColor(clBtnText);
  canvas.Brush()->SetColor(clBtnText);
  canvas.Polygon(arrow);
  // Detaches the canvas from the device context before the edge is drawn on that context directly.
  canvas.SetHandle(nullptr);
  DrawClientEdge(Dc, Width(), Height());
}

void TComboBox::Publish(TPublisher<TComboBox>& P) {
  P.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  P.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
  P.Property("Items", &TComboBox::Items, &TComboBox::SetItems);
  P.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
  P.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
  P.Property("Text", &TControl::Text, &TControl::SetText);
  PublishWinControlBasics(P, true);
  P.Event("OnChange", &TComboBox::OnChange);
  P.Event("OnDropDown", &TComboBox::OnDropDown);
}

namespace {

// Form files name these classes.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TListBox::StaticClass(), TComboBox::StaticClass()}), true);

} // namespace

} // namespace platform
