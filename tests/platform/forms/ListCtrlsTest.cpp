// List boxes and combo boxes: items and selection, geometry, keys, owner drawing recorded on a
// device context, drag and drop between lists, and the combo box's widget.
#include "platform/forms/ListCtrls.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Application.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace platform;

namespace {

// Owner drawing with fixed rows makes SetItemHeight the row height, and with no border row i
// starts at client y = 10 * i. The geometry tests below rely on this.
struct TListBoxTest : TFormTest {
  // A borderless list of items "i0".."i<n-1>" with 10-pixel rows.
  TListBox* MakeList(int Count, TRect Bounds = platform::Bounds(0, 0, 100, 50)) {
    auto* list = Make<TListBox>(Form.get(), Bounds);
    list->SetBorderStyle(bsNone);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(10);
    for (int i = 0; i < Count; ++i)
      list->Items()->Add(QStringLiteral("i%1").arg(i));
    return list;
  }
};

// Setting an out-of-range index clears the selection instead of throwing, while Selected with a
// bad index raises EListError. Once the list is sorted, the new item "a" goes before "i0" and
// "i1".
TEST_F(TListBoxTest, ItemIndexFollowsTheItems) {
  auto* list = MakeList(3);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  EXPECT_TRUE(list->Selected(2));
  list->SetItemIndex(7);
  EXPECT_EQ(list->ItemIndex(), -1) << "out of range clears";
  list->SetItemIndex(2);
  list->Items()->Delete(2);
  EXPECT_EQ(list->ItemIndex(), -1) << "deleting the current item clears";
  list->SetSorted(true);
  list->Items()->Add(QStringLiteral("a"));
  EXPECT_EQ(list->Items()->Get(0), QStringLiteral("a"));
  EXPECT_THROW(list->Selected(9), EListError);
}

// Columns 0 means a single column. Existing chooses between -1 past the last item (true) and the
// position an append would take (false).
struct TPosCase {
  const char* Name;
  int Columns;
  int TopIndex;
  TPoint P;
  bool Existing;
  int Expected;
};

// With TopIndex 1, y = 15 is visible row 1, so item 2. With 2 columns of 5 rows, x = 60, y = 15 is
// row 1 of column 1, so item 5 + 1 = 6. In that column y = 45 would be item 9, past the 8 items.
TEST_F(TListBoxTest, ItemAtPosInOneAndSeveralColumns) {
  // 100 x 50 pixels: 5 rows of 10; with 2 columns each 50 wide.
  const TPosCase cases[] = {
      {"first row", 0, 0, {5, 0}, true, 0},
      {"third row", 0, 0, {5, 29}, true, 2},
      {"scrolled", 0, 1, {5, 15}, true, 2},
      {"past the last item, existing", 0, 0, {5, 45}, true, -1},
      {"past the last item, append", 0, 0, {5, 45}, false, 4},
      {"outside the client area", 0, 0, {5, 80}, true, -1},
      {"second column", 2, 0, {60, 15}, false, 6},
      {"second column past the items", 2, 0, {60, 45}, true, -1},
  };
  for (const TPosCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Lists with columns get 8 items so the second column has some. One-column lists get 4, which
    // leaves y 40..49 empty.
    auto* list = MakeList(c.Columns > 0 ? 8 : 4);
    list->SetColumns(c.Columns);
    list->SetTopIndex(c.TopIndex);
    const int expected = c.Expected == 4 && c.Columns > 0 ? 8 : c.Expected;
    EXPECT_EQ(list->ItemAtPos(c.P, c.Existing), expected);
    // Each case frees its list so the next one is measured alone.
    list->Free();
  }
  // With 2 columns of 5 rows, item 7 is in column 1, row 2. Item 10 would start a third column
  // beyond the 100-pixel width.
  auto* columns = MakeList(12);
  columns->SetColumns(2);
  EXPECT_EQ(columns->ItemRect(7), Rect(50, 20, 100, 30));
  EXPECT_EQ(columns->ItemRect(10), TRect{}) << "a third column is not shown";
}

// The Ctrl click on item 2 also sets the anchor, so the Shift click selects 2..4 and drops item 0.
// Every click fires OnClick.
TEST_F(TListBoxTest, MouseAndKeysSelect) {
  auto* list = MakeList(6);
  list->SetMultiSelect(true);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  auto selected = [&] {
    std::vector<int> s;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) s.push_back(i);
    return s;
  };
  ClickAt(list, 5, 5);                       // item 0
  ClickAt(list, 5, 25, TShiftState{ssCtrl}); // toggles 2
  EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
  ClickAt(list, 5, 45, TShiftState{ssShift}); // range from the anchor 2 to 4
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(list->ItemIndex(), 4);
  EXPECT_EQ(list->SelCount(), 3);
  EXPECT_EQ(clicks, 3);

  // With single selection, each key that moves the current item fires OnClick too, which takes the
  // count from 3 to 6.
  list->SetMultiSelect(false);
  list->SetItemIndex(0);
  std::uint16_t key = VK_DOWN;
  list->Perform(WM_KEYDOWN, key, 0);
  EXPECT_EQ(list->ItemIndex(), 1);
  // End moves to item 5. With 5 rows visible, the top becomes 1 so that items 1..5 show.
  list->Perform(WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(list->ItemIndex(), 5);
  EXPECT_EQ(list->TopIndex(), 1) << "the current item is scrolled into view";
  list->Perform(WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_EQ(clicks, 6);
}

// A single border takes 2 pixels on each side, which leaves a 30-pixel client area in the 34-pixel
// list.
TEST_F(TListBoxTest, OwnerDrawnRowsAreRecordedWithTheirStates) {
  auto* list = MakeList(4, Bounds(0, 0, 100, 34));
  list->SetBorderStyle(bsSingle); // rows start 2 pixels in
  list->SetItemIndex(1);
  list->SetItemHeight(10);
  list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
    EXPECT_EQ(control, list);
    TCanvas& canvas = *list->Canvas();
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 1, rect.Top,
                   QStringLiteral("%1:%2%3")
                       .arg(index)
                       .arg(list->Items()->Get(index))
                       .arg(state.Contains(odSelected) ? "*" : ""));
  };
  TRecordingDC dc;
  list->PaintTo(dc, 0, 0);
  QStringList texts;
  std::vector<std::int64_t> ys;
  QStringList colours;
  // Only text output is kept. Args[1] is the text's y, and the 14 characters from " color=" hold
  // the colour the canvas had when the row was written.
  for (const TDcRecord& r : dc.DrawRecords()) {
    if (r.Op != QStringLiteral("ExtTextOutW")) continue;
    texts << r.Text;
    ys.push_back(r.Args[1]);
    const QString line = r.ToString();
    colours << line.mid(line.indexOf(QStringLiteral(" color=")), 14);
  }
  // Three rows fit in the 30-pixel client area; the selected one is drawn selected, with the
  // canvas prepared in the highlight colours.
  EXPECT_EQ(texts, (QStringList{"0:i0", "1:i1*", "2:i2"}));
  // The recorded y values are the rows' tops, 0, 10 and 20, without the 2-pixel border.
  EXPECT_EQ(ys, (std::vector<std::int64_t>{0, 10, 20}));
  ASSERT_EQ(colours.size(), 3);
  // Only the selected row is drawn in different colours; the rows on either side share the normal
  // ones.
  EXPECT_NE(colours[1], colours[0]);
  EXPECT_EQ(colours[2], colours[0]);
}

// Measured heights stack: item 0 covers y 0..9, item 1 covers 10..39 and item 2 covers 40..54. So
// y = 35 is item 1 and y = 45 is item 2.
TEST_F(TListBoxTest, VariableRowsTakeTheirMeasuredHeights) {
  auto* list = MakeList(3);
  list->SetStyle(lbOwnerDrawVariable);
  const int heights[] = {10, 30, 15};
  list->OnMeasureItem = [&](TWinControl*, int index, int& height) { height = heights[index]; };
  EXPECT_EQ(list->ItemRect(1), Rect(0, 10, 100, 40));
  EXPECT_EQ(list->ItemAtPos(TPoint{3, 35}, true), 1);
  EXPECT_EQ(list->ItemAtPos(TPoint{3, 45}, true), 2);
}

// The target's OnDragOver accepts only the source list. OnDragDrop moves the source's current item
// to the target row under the drop point, found with Existing false so that a drop below the items
// appends.
TEST_F(TListBoxTest, ItemsAreDraggedFromOneListToAnother) {
  Form->SetBounds(0, 0, 300, 200);
  auto* source = MakeList(3, Bounds(10, 10, 100, 100));
  auto* target = MakeList(2, Bounds(150, 10, 100, 100));
  source->SetDragMode(dmAutomatic);
  target->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState, bool& accept) {
    accept = src == source;
  };
  target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
    auto* from = static_cast<TListBox*>(src);
    ASSERT_GE(from->ItemIndex(), 0);
    const int at = target->ItemAtPos(TPoint{x, y}, false);
    target->Items()->Insert(at, from->Items()->Get(from->ItemIndex()));
    from->Items()->Delete(from->ItemIndex());
  };
  Form->Show();
  QWidget* w = source->Handle();
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 15)); // item 1
  EXPECT_EQ(source->ItemIndex(), 1);
  // The first move takes the mouse far enough from the press point to start the automatic drag.
  QTest::mouseMove(w, QPoint(150, 10));
  // Mouse positions stay in the source's coordinates: (150, 2) is (160, 12) on the form, and the
  // target starts at (150, 10).
  QTest::mouseMove(w, QPoint(150, 2)); // target client (10, 2): on its first item
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(150, 2));
  EXPECT_EQ(source->Items()->ToStringList(), (QStringList{"i0", "i2"}));
  // The drop on row 0 inserts "i1" before the target's own "i0" and "i1".
  EXPECT_EQ(target->Items()->ToStringList(), (QStringList{"i1", "i0", "i1"}));
}

// A press and release without a move on a list that drags automatically is a click: the item
// is selected and OnClick fires, in the order the items were clicked.
TEST_F(TListBoxTest, AClickOnADraggedListSelectsLikeAnyClick) {
  Form->SetBounds(0, 0, 300, 200);
  auto* list = MakeList(4, Bounds(10, 10, 100, 100));
  list->SetDragMode(dmAutomatic);
  QStringList clicked;
  list->OnClick = [&](TObject*) { clicked << list->Items()->Get(list->ItemIndex()); };
  Form->Show();
  // Items are clicked out of order, so the OnClick log checks both the selection and the order.
  for (int item : {2, 0, 3}) {
    const TRect r = list->ItemRect(item);
    // ItemRect is in client coordinates; adding BorderInset turns it into a point on the widget.
    QTest::mouseClick(list->Handle(), Qt::LeftButton, {},
                      QPoint(r.Left + 5 + list->BorderInset(), r.Top + 2 + list->BorderInset()));
    EXPECT_EQ(list->ItemIndex(), item);
    // Nothing moved, so no drag started.
    EXPECT_FALSE(list->Dragging());
  }
  EXPECT_EQ(clicked, (QStringList{"i2", "i0", "i3"}));
}

// --- combo boxes ------------------------------------------------------------------------------

using TComboBoxTest = TFormTest;

// Text and ItemIndex set in code track each other. In csDropDown an unmatched text stays with
// index -1. In csDropDownList the text can only be an item, so "Purple" leaves "Red", and index -1
// empties the text.
TEST_F(TComboBoxTest, TextAndItemIndexFollowEachOtherByStyle) {
  auto* combo = Make<TComboBox>(Form.get(), Bounds(0, 0, 120, 21));
  combo->Items()->SetCommaText(QStringLiteral("Red,Green,Blue"));
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), QStringLiteral("Green"));
  combo->SetText(QStringLiteral("blue"));
  EXPECT_EQ(combo->ItemIndex(), 2) << "the matching item, in any case";
  combo->SetText(QStringLiteral("Purple"));
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), QStringLiteral("Purple"));

  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(0);
  combo->SetText(QStringLiteral("Purple"));
  EXPECT_EQ(combo->Text(), QStringLiteral("Red")) << "a list takes only its items";
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->Text(), QString());
  EXPECT_EQ(changes, 0) << "changes in code fire nothing";
}

// Choices made through the Qt widget fire OnChange, and item changes made in code reach the
// widget, whose count follows Items.
TEST_F(TComboBoxTest, TheUsersChoiceInTheWidgetFiresOnChange) {
  auto* combo = Make<TComboBox>(Form.get(), Bounds(0, 0, 120, 21));
  combo->Items()->SetCommaText(QStringLiteral("Red,Green,Blue"));
  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(0);
  QStringList seen;
  combo->OnChange = [&](TObject*) { seen << combo->Text(); };
  Form->Show();
  auto* box = qobject_cast<QComboBox*>(combo->Handle());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentText(), QStringLiteral("Red"));
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(seen, QStringList{"Green"});

  combo->SetStyle(csDropDown);
  combo->Items()->Add(QStringLiteral("Bluish"));
  EXPECT_EQ(box->count(), 4);
  ASSERT_NE(box->lineEdit(), nullptr);
  box->lineEdit()->clear();
  // Typing goes through the line edit. The final text equals item 2 exactly, so ItemIndex follows
  // it.
  QTest::keyClicks(box->lineEdit(), QStringLiteral("Blue"));
  EXPECT_EQ(combo->Text(), QStringLiteral("Blue"));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(seen.size(), 5);
}

// An OnChange that raises is reported through the application's OnException, and the choice still
// stands. An OnChange that frees the combo leaves its reference null, and its Qt widget goes away
// through a deferred delete.
TEST_F(TComboBoxTest, AChoiceWhoseHandlerFailsOrFreesTheBoxIsSafe) {
  // The application's handler is saved so the last line can put it back for later tests.
  const TApplication::TExceptionEvent previous = Application()->OnException();
  QStringList reported;
  Application()->SetOnException(
      [&](TObject*, const std::exception& e) { reported << QString::fromUtf8(e.what()); });
  auto* combo = Make<TComboBox>(Form.get(), Bounds(0, 0, 120, 21));
  combo->Items()->SetCommaText(QStringLiteral("Red,Green,Blue"));
  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(0);
  combo->OnChange = [](TObject*) { throw Exception(QStringLiteral("choice failed")); };
  Form->Show();
  QPointer<QWidget> box = combo->Handle();
  QTest::keyClick(box.data(), Qt::Key_Down);
  EXPECT_EQ(reported, QStringList{"choice failed"});
  EXPECT_EQ(combo->ItemIndex(), 1);

  // TComponentRef is cleared when the combo is freed, which shows that the free happened inside
  // the handler.
  TComponentRef<TComboBox> ref(combo);
  combo->OnChange = [&](TObject*) { combo->Free(); };
  QTest::keyClick(box.data(), Qt::Key_Down);
  EXPECT_EQ(ref.Get(), nullptr);
  // Sending the posted DeferredDelete events lets the widget's deletion run, so the QPointer turns
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());
  Application()->SetOnException(previous);
}

} // namespace
