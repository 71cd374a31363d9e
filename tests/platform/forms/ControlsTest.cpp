// Controls: alignment, parenting, notifications, lazy widgets, painting, mouse, keys, the
// designer hook, scrolling and drag and drop.
#include "platform/forms/Controls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/RecordingDC.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Tests for the form controls, covering layout, parent and owner rules, change notifications,
// widget creation, painting, input, the designer hook, scrolling, drag and drop, published idents
// and fonts. Each test builds a small tree with TComponent::Create, where the owner decides who
// frees a control and SetParent decides where it sits and paints. Painting is checked by playing a
// control into a TRecordingDC and reading back the logical drawing records, or by grabbing a shown
// form's widget. Input is sent either as real Qt events through QTest on the widgets a shown form
// creates, or as messages through Perform straight to a control. Most tests share a fixture whose
// form owns every control, so freeing the form frees the whole tree.
TRect BoundsOf(const TControl* c) {
  return c->BoundsRect();
}

// A form freed at the end of the test.
struct TFormFixture : ::testing::Test {
  // The form has no owner, so this pointer is what frees it; every control that lists the form as
  // its owner goes with it.
  TComponentPtr<TForm> Form{TComponent::Create<TForm>(nullptr)};
  // TearDown runs before the fixture's members are destroyed, so messages still posted by the test
  // are delivered while the form and its controls exist.
  void TearDown() override { DeliverPostedMessages(); }
};

// --- alignment -------------------------------------------------------------------------------

struct TChildSpec {
  // Bounds and Visible are applied before the child is parented. Align is applied in a later pass,
  // and Expected is the rect after that pass, in the client coordinates of a borderless 200 x 100
  // panel.
  TAlign Align;
  TRect Bounds;
  bool Visible;
  TRect Expected;
};

// One named scenario; Name goes into SCOPED_TRACE so a failure shows which case it came from.
struct TAlignCase {
  const char* Name;
  std::vector<TChildSpec> Children;
};

TEST(AlignmentTest, ChildrenFollowTheAlignmentRules) {
  // Worked case one: the top child keeps its height 20 at y 0, the bottom child keeps 10 at y 100
  // - 10 = 90, and the client child fills the 100 - 20 - 10 = 70 rows between them. In the bottoms
  // case the child with the larger Top (90) is placed lowest, at 85 with height 15, and the other
  // sits above it at 75. In the left and right case the client width is 200 - 30 - 40 = 130,
  // starting at x 30.
  const std::vector<TAlignCase> cases = {
      {"top, bottom and client share the height",
       {{alTop, Bounds(5, 5, 10, 20), true, Bounds(0, 0, 200, 20)},
        {alBottom, Bounds(0, 0, 10, 10), true, Bounds(0, 90, 200, 10)},
        {alClient, Bounds(0, 0, 10, 10), true, Bounds(0, 20, 200, 70)}}},
      {"tops are stacked by their Top, not by creation",
       {{alTop, Bounds(0, 50, 10, 10), true, Bounds(0, 20, 200, 10)},
        {alTop, Bounds(0, 0, 10, 20), true, Bounds(0, 0, 200, 20)}}},
      {"bottoms stack upwards, the lowest first",
       {{alBottom, Bounds(0, 10, 10, 10), true, Bounds(0, 75, 200, 10)},
        {alBottom, Bounds(0, 90, 10, 15), true, Bounds(0, 85, 200, 15)}}},
      {"left, right and client share the width",
       {{alLeft, Bounds(0, 0, 30, 5), true, Bounds(0, 0, 30, 100)},
        {alRight, Bounds(0, 0, 40, 5), true, Bounds(160, 0, 40, 100)},
        {alClient, Bounds(0, 0, 5, 5), true, Bounds(30, 0, 130, 100)}}},
      {"tops take the full width before lefts",
       {{alLeft, Bounds(0, 0, 30, 5), true, Bounds(0, 20, 30, 80)},
        {alTop, Bounds(0, 0, 5, 20), true, Bounds(0, 0, 200, 20)}}},
      {"a hidden control takes no space and keeps its bounds",
       {{alTop, Bounds(1, 2, 3, 20), false, Bounds(1, 2, 3, 20)},
        {alTop, Bounds(0, 30, 5, 10), true, Bounds(0, 0, 200, 10)}}},
      {"an unaligned control stays put",
       {{alNone, Bounds(7, 8, 9, 10), true, Bounds(7, 8, 9, 10)},
        {alClient, Bounds(0, 0, 5, 5), true, Bounds(0, 0, 200, 100)}}},
  };
  for (const TAlignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh parent for each case; bvNone means no bevel narrows the area, so the expected rects
    // use the full 200 x 100.
    TComponentPtr<TPanel> parent(TComponent::Create<TPanel>(nullptr));
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 200, 100);
    std::vector<TPanel*> children;
    for (const TChildSpec& spec : c.Children) {
      // The children are owned by the parent, so freeing the parent at the end of the loop body
      // frees them too.
      auto* child = TComponent::Create<TPanel>(parent.get());
      child->SetBoundsRect(spec.Bounds);
      child->SetVisible(spec.Visible);
      child->SetParent(parent.get());
      children.push_back(child);
    }
    // Alignment is set only after every child is parented, so each SetAlign call is made with all
    // siblings already in place.
    for (std::size_t i = 0; i < children.size(); ++i)
      children[i]->SetAlign(c.Children[i].Align);
    for (std::size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(BoundsOf(children[i]), c.Children[i].Expected) << "child " << i;
  }
}

// The outer bevel of width 2 plus the border width 3 insets the client by 5 on each side: 200 - 10
// = 190 and 100 - 10 = 90. After resizing to 300 x 50 this gives 290 x 40. An inner bevel adds
// another 2 per side: inset 7, giving 300 - 14 = 286 and 50 - 14 = 36.
TEST(AlignmentTest, ResizingTheParentRealignsAndBevelsShrinkTheArea) {
  TComponentPtr<TPanel> parent(TComponent::Create<TPanel>(nullptr));
  parent->SetBounds(0, 0, 200, 100);
  parent->SetBevelOuter(bvRaised);
  parent->SetBevelWidth(2);
  parent->SetBorderWidth(3);
  auto* client = TComponent::Create<TPanel>(parent.get());
  client->SetParent(parent.get());
  client->SetAlign(alClient);
  EXPECT_EQ(BoundsOf(client), Bounds(5, 5, 190, 90));
  parent->SetBounds(0, 0, 300, 50);
  EXPECT_EQ(BoundsOf(client), Bounds(5, 5, 290, 40));
  parent->SetBevelInner(bvLowered);
  EXPECT_EQ(BoundsOf(client), Bounds(7, 7, 286, 36));
}

// DisableAlign nests as a count. After the first EnableAlign one disable is still open, so the top
// child keeps its unaligned width of 185 rather than the parent's 100. Only the second EnableAlign
// realigns it to the full width.
TEST(AlignmentTest, DisabledAlignmentWaitsForTheLastEnable) {
  TComponentPtr<TPanel> parent(TComponent::Create<TPanel>(nullptr));
  parent->SetBevelOuter(bvNone);
  parent->SetBounds(0, 0, 100, 100);
  auto* top = TComponent::Create<TPanel>(parent.get());
  top->SetParent(parent.get());
  top->SetHeight(10);
  parent->DisableAlign();
  parent->DisableAlign();
  top->SetAlign(alTop);
  parent->EnableAlign();
  EXPECT_EQ(top->Width(), 185);
  parent->EnableAlign();
  EXPECT_EQ(BoundsOf(top), Bounds(0, 0, 100, 10));
}

// --- parenting -------------------------------------------------------------------------------

// Accepts only panels as parents, refusing others silently as a band does.
class TPickyLabel : public TLabel {
  RYX_CLASS(TPickyLabel, TLabel)
public:
  explicit TPickyLabel(TComponent* AOwner) : TLabel(AOwner) {}
  // The check runs before the base call, so a refused parent leaves the control untouched. A null
  // parent is always allowed, so the label can still be removed.
  void SetParent(TWinControl* AParent) override {
    if (AParent && !dynamic_cast<TPanel*>(AParent)) throw EAbort();
    TLabel::SetParent(AParent);
  }
};

// After each refused move the label is still in the panel and the control counts are unchanged.
// The EAbort from SetParentComponent shows it goes through the same SetParent override.
TEST_F(TFormFixture, RefusedParentLeavesTheControlWhereItWas) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  auto* label = TComponent::Create<TPickyLabel>(Form.get());
  label->SetParent(panel);
  EXPECT_THROW(label->SetParent(Form.get()), EAbort);
  EXPECT_EQ(label->Parent(), panel);
  EXPECT_EQ(panel->ControlCount(), 1);
  EXPECT_EQ(Form->ControlCount(), 1);
  EXPECT_THROW(label->SetParentComponent(Form.get()), EAbort);
  EXPECT_EQ(label->Parent(), panel);

  try {
    // A control made its own parent is refused with EInvalidOperation and this exact message.
    panel->SetParent(panel);
    FAIL() << "a control became its own parent";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "A control cannot have itself as its parent");
  }
  auto* inner = TComponent::Create<TPanel>(Form.get());
  inner->SetParent(panel);
  // Parenting a panel to its own child would form a cycle; it is refused and the panel stays on
  // the form.
  EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);
  EXPECT_EQ(panel->Parent(), Form.get());
}

// The unowned child has no owner, so only its parent can free it; the reference becoming null
// shows it went with the panel. The label is owned by the form, so it survives and only loses its
// parent. The form's count drops to 0 because the freed panel leaves it.
TEST_F(TFormFixture, FreeingAParentFreesItsUnownedChildrenAndOwnedOnesLeaveTheirParent) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  auto* unowned = TComponent::Create<TPanel>(nullptr);
  unowned->SetParent(panel);
  TComponentRef<TPanel> watch(unowned);
  auto* owned = TComponent::Create<TLabel>(Form.get());
  owned->SetParent(panel);
  panel->Free();
  EXPECT_EQ(watch.Get(), nullptr);
  EXPECT_EQ(owned->Parent(), nullptr);
  EXPECT_EQ(Form->ControlCount(), 0);
}

// --- notifications ---------------------------------------------------------------------------

// Records the control notifications it receives.
class TRecordingControl : public TGraphicControl {
  RYX_CLASS(TRecordingControl, TGraphicControl)
public:
  explicit TRecordingControl(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // Ids of messages at or above CM_BASE, in the order they arrived, recorded before the base class
  // handles them.
  std::vector<unsigned> Received;
  void WndProc(TMessage& Message) override {
    if (Message.Msg >= CM_BASE) Received.push_back(Message.Msg);
    // Passing every message on keeps the control's normal behaviour, so recording only observes
    // it.
    TGraphicControl::WndProc(Message);
  }
};

TEST_F(TFormFixture, PropertyChangesSendNotificationsAndParentsPassFontAndColourOn) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  auto* c = TComponent::Create<TRecordingControl>(Form.get());
  c->SetParent(panel);
  // A new control starts with its parent's colour.
  EXPECT_EQ(c->Color(), panel->Color());

  struct TStep {
    const char* Name;
    std::function<void()> Change;
    std::vector<unsigned> Expected;
  };
  // The steps share one control and run in order, so each one depends on the state the earlier
  // steps left. Repeating the same caption sends nothing. Setting clRed makes the control stop
  // following its parent's colour, so the panel's blue later sends only CM_PARENTCOLORCHANGED and
  // the colour stays red. Turning ParentFont back on sends CM_PARENTFONTCHANGED followed by
  // CM_FONTCHANGED.
  const std::vector<TStep> steps = {
      {"caption", [&] { c->SetCaption("x"); }, {CM_TEXTCHANGED}},
      {"same caption", [&] { c->SetCaption("x"); }, {}},
      {"visible", [&] { c->SetVisible(false); }, {CM_VISIBLECHANGED}},
      {"enabled", [&] { c->SetEnabled(false); }, {CM_ENABLEDCHANGED}},
      {"own font", [&] { c->Font()->SetSize(20); }, {CM_FONTCHANGED}},
      {"own colour", [&] { c->SetColor(clRed); }, {CM_COLORCHANGED}},
      {"parent font again",
       [&] { c->SetParentFont(true); },
       {CM_PARENTFONTCHANGED, CM_FONTCHANGED}},
      {"parent's font",
       [&] { panel->Font()->SetName("Arial"); },
       {CM_PARENTFONTCHANGED, CM_FONTCHANGED}},
      {"parent's colour while own colour is set",
       [&] { panel->SetColor(clBlue); },
       {CM_PARENTCOLORCHANGED}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    // Received is cleared before each step, so only that step's messages are compared.
    c->Received.clear();
    step.Change();
    EXPECT_EQ(c->Received, step.Expected);
  }
  // The final state: the font follows the panel again, taking its Arial, while the colour stays
  // the control's own red.
  EXPECT_TRUE(c->ParentFont());
  EXPECT_EQ(c->Font()->Name(), "Arial");
  EXPECT_EQ(c->Color(), clRed);
  EXPECT_FALSE(c->ParentColor());
}

// The caption tracks the name only while the caption has not been set to something else. Once it
// is "Totals", a new name leaves it alone.
TEST_F(TFormFixture, ANewNameBecomesTheCaptionUntilTheCaptionIsChanged) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetName("Panel1");
  EXPECT_EQ(panel->Caption(), "Panel1");
  panel->SetName("Panel2");
  EXPECT_EQ(panel->Caption(), "Panel2");
  panel->SetCaption("Totals");
  panel->SetName("Panel3");
  EXPECT_EQ(panel->Caption(), "Totals");
}

// With AutoSize on, a caption shrinks the label from 200 x 50 to the canvas's measured text size,
// keeping the top-left corner at (10, 10).
TEST_F(TFormFixture, AnAutoSizedLabelFitsItsCaptionAndKeepsItsAnchoredEdge) {
  auto* left = TComponent::Create<TLabel>(Form.get());
  left->SetParent(Form.get());
  left->SetBounds(10, 10, 200, 50);
  left->SetCaption("Total");
  const int width = left->Canvas()->TextWidth("Total");
  const int height = left->Canvas()->TextHeight("Total");
  EXPECT_EQ(left->BoundsRect(), Bounds(10, 10, width, height));

  auto* right = TComponent::Create<TLabel>(Form.get());
  right->SetParent(Form.get());
  right->SetAlignment(taRightJustify);
  // A right-justified label keeps its right edge at 100 + 10 = 110 while its caption changes its
  // width.
  right->SetBounds(100, 10, 10, 10);
  right->SetCaption("Total");
  EXPECT_EQ(right->Left() + right->Width(), 110);
  right->SetCaption("Grand Total");
  EXPECT_EQ(right->Left() + right->Width(), 110);
  EXPECT_GT(right->Width(), width);

  // With AutoSize off, a shorter caption leaves the width as it was, still wider than the single
  // "Total".
  right->SetAutoSize(false);
  right->SetCaption("x");
  EXPECT_GT(right->Width(), width);
}

// --- widgets and painting --------------------------------------------------------------------

TEST_F(TFormFixture, ControlsMakeNoWidgetUntilTheirFormIsShown) {
  // Qt's count of all widgets, taken first, so any widget made by the following steps would show
  // up as growth.
  const auto widgetsBefore = QApplication::allWidgets().size();
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  auto* button = TComponent::Create<TButton>(Form.get());
  button->SetParent(panel);
  auto* label = TComponent::Create<TLabel>(Form.get());
  label->SetParent(panel);
  label->SetCaption("Total");
  panel->SetBounds(1, 2, 150, 60);
  panel->Invalidate();
  panel->Repaint();
  TRecordingDC dc;
  // PaintTo draws the whole tree into the recording context, yet no handle or widget is created by
  // it or by the resizing, invalidating and repainting above.
  Form->PaintTo(dc, 0, 0);
  EXPECT_FALSE(dc.DrawRecords().empty());
  EXPECT_FALSE(Form->HandleAllocated());
  EXPECT_FALSE(panel->HandleAllocated());
  EXPECT_FALSE(button->HandleAllocated());
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);

  // Showing the form creates widgets for the whole tree at once, and each widget's geometry
  // matches its control's bounds.
  Form->Show();
  EXPECT_TRUE(Form->HandleAllocated());
  EXPECT_TRUE(panel->HandleAllocated());
  EXPECT_TRUE(button->HandleAllocated());
  EXPECT_EQ(panel->Handle()->geometry(), QRect(1, 2, 150, 60));
  EXPECT_TRUE(Form->Handle()->isVisible());
  Form->Hide();
  EXPECT_FALSE(Form->Handle()->isVisible());
}

// A form in design mode records Visible as true when shown, but creates no widget.
TEST_F(TFormFixture, ADesignedFormDoesNotShow) {
  Form->SetDesigning(true);
  Form->Show();
  EXPECT_TRUE(Form->Visible());
  EXPECT_FALSE(Form->HandleAllocated());
}

// Device position of a drawing record's first point.
TPoint DevicePoint(const TDcRecord& r) {
  // Subtracts the window origin and adds the viewport origin. For example, a point (3, 4) with
  // window origin (1, 1) and viewport origin (10, 20) lands at (12, 23).
  return TPoint{static_cast<int>(r.Args[0]) - r.State.WindowOrg.X + r.State.ViewportOrg.X,
                static_cast<int>(r.Args[1]) - r.State.WindowOrg.Y + r.State.ViewportOrg.Y};
}

TEST_F(TFormFixture, PanelAndPaintBoxPaintOnARecordingContext) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 120, 60);
  panel->SetCaption("Hello");
  auto* box = TComponent::Create<TPaintBox>(Form.get());
  box->SetParent(panel);
  box->SetBounds(20, 30, 40, 20);
  // The handler draws in the box's own coordinates, starting from (0, 0).
  box->OnPaint = [box](TObject*) {
    box->Canvas()->Brush()->SetColor(clRed);
    box->Canvas()->Rectangle(0, 0, 10, 10);
  };
  TRecordingDC dc;
  // The offset (5, 7) places the panel's top-left at that device point.
  panel->PaintTo(dc, 5, 7);
  const auto draws = dc.DrawRecords();
  int fills = 0;
  int polylines = 0;
  bool sawCaption = false;
  bool sawBox = false;
  // Counts over every record of the paint, including the paint box's, which is drawn as part of
  // the panel.
  for (const TDcRecord& r : draws) {
    if (r.Op == "FillRect") ++fills;
    if (r.Op == "Polyline") ++polylines;
    if (r.Text == "Hello") sawCaption = true;
    if (r.Op == "Rectangle") {
      sawBox = true;
      // The box's (0, 0) lands at the panel's origin (5, 7) plus the box's (20, 30).
      EXPECT_EQ(DevicePoint(r), (TPoint{25, 37}));
    }
  }
  // The panel paints its own face (an opaque control is not erased first).
  EXPECT_EQ(fills, 1) << dc.Dump().toStdString();
  EXPECT_EQ(polylines, 2); // the raised bevel's two halves
  EXPECT_TRUE(sawCaption) << dc.Dump().toStdString();
  EXPECT_TRUE(sawBox) << dc.Dump().toStdString();
}

// A bsSingle border is two pixels wide, so the panel's 120 x 60 client area is 116 x 56 and starts
// at (2, 2). Painted at (100, 200), it starts at device (102, 202).
TEST_F(TFormFixture, AWindowDCIsTheClientAreaOfTheControlBeingPainted) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 120, 60);
  panel->SetBorderStyle(bsSingle);
  auto* box = TComponent::Create<TPaintBox>(Form.get());
  box->SetParent(panel);
  box->SetBounds(20, 30, 40, 20);
  box->OnPaint = [panel](TObject*) {
    // Created inside the box's paint handler, during the panel's PaintTo, so it draws into the
    // context being painted.
    TWindowDC window(panel);
    EXPECT_TRUE(window.Painting());
    window.Handle()->Rectangle(0, 0, 5, 5);
  };
  // Outside any paint the window DC reports that it is not painting, but it still gives a handle
  // whose drawing calls succeed.
  TWindowDC idle(panel);
  EXPECT_FALSE(idle.Painting());
  EXPECT_TRUE(idle.Handle()->Rectangle(0, 0, 5, 5));

  TRecordingDC dc;
  panel->PaintTo(dc, 100, 200);
  bool drawn = false;
  for (const TDcRecord& r : dc.DrawRecords()) {
    if (r.Op != "Rectangle") continue;
    drawn = true;
    // The client area starts inside the two-pixel border; the clip is the whole client area.
    EXPECT_EQ(DevicePoint(r), (TPoint{102, 202}));
    EXPECT_TRUE(r.State.HasClip);
    EXPECT_EQ(r.State.Clip.boundingRect(), QRect(102, 202, 116, 56));
  }
  EXPECT_TRUE(drawn) << dc.Dump().toStdString();
  // A depth of 0 shows that every state saved during the paint was restored.
  EXPECT_EQ(dc.SaveDepth(), 0);
}

TEST_F(TFormFixture, AShownFormPaintsThroughItsWidget) {
  Form->SetBounds(100, 100, 200, 120);
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 180, 100);
  panel->SetCaption("Grabbed panel");
  panel->SetBevelInner(bvLowered);
  auto* box = TComponent::Create<TPaintBox>(Form.get());
  box->SetParent(panel);
  box->SetBounds(8, 8, 30, 30);
  box->OnPaint = [box](TObject*) {
    box->Canvas()->Brush()->SetColor(clRed);
    box->Canvas()->FillRect(Rect(0, 0, 30, 30));
  };
  Form->Show();
  // Grabs the widget's rendered pixels; the copy saved to the temp directory lets a failure be
  // inspected.
  const QImage image = Form->Handle()->grab().toImage();
  image.save(QDir::temp().filePath(QStringLiteral("ryx-forms-panel.png")));
  // 33 = panel offset 10 + box offset 8 + half the 30-pixel box, the middle of the red fill.
  EXPECT_EQ(image.pixelColor(10 + 8 + 15, 10 + 8 + 15), QColor(Qt::red));
  // Panel-local (100, 80) is inside the panel but clear of the box. The expected colour is taken
  // from ColorToRGB's value, with the low byte as red, the next as green and the third as blue.
  EXPECT_EQ(image.pixelColor(10 + 100, 10 + 80),
            QColor(ColorToRGB(clBtnFace) & 0xFF, (ColorToRGB(clBtnFace) >> 8) & 0xFF,
                   (ColorToRGB(clBtnFace) >> 16) & 0xFF));
}

// --- mouse and keys ----------------------------------------------------------------------------

TEST_F(TFormFixture, MouseClicksReachTheControlUnderTheMouse) {
  // The first click at form point (55, 30) lands on the box at (50, 20), so the box sees local (5,
  // 10) with Shift held; the left button formats as 0. The click at (5, 5) hits no child, so the
  // form's handler runs. The button is clicked through its own widget.
  Form->SetBounds(0, 0, 200, 100);
  auto* box = TComponent::Create<TPaintBox>(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(50, 20, 40, 40);
  auto* button = TComponent::Create<TButton>(Form.get());
  button->SetParent(Form.get());
  button->SetBounds(100, 20, 75, 25);
  std::vector<QString> events;
  box->OnClick = [&](TObject*) { events.push_back("box click"); };
  box->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    events.push_back(QStringLiteral("box down %1 %2,%3%4")
                         .arg(int(b))
                         .arg(x)
                         .arg(y)
                         .arg(s.Contains(ssShift) ? " shift" : ""));
  };
  box->OnDblClick = [&](TObject*) { events.push_back("box double"); };
  Form->OnClick = [&](TObject*) { events.push_back("form click"); };
  button->OnClick = [&](TObject*) { events.push_back("button click"); };
  Form->Show();
  QWidget* w = Form->Handle();
  QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(55, 30));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(button->Handle(), Qt::LeftButton, {}, QPoint(10, 10));
  // A double click also produces its own downs and clicks, so only the first four events are
  // compared exactly and the double click only has to appear somewhere.
  QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(60, 40));
  const std::vector<QString> expected = {"box down 0 5,10 shift", "box click", "form click",
                                         "button click"};
  // This guards the four-element slice below from reading past the end.
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(std::vector<QString>(events.begin(), events.begin() + 4), expected);
  EXPECT_NE(std::find(events.begin(), events.end(), "box double"), events.end());
}

// The click handler frees the form that owns the button being clicked, while that button's click
// is still being handled.
TEST(FormLifetimeTest, AFormFreedByItsOwnButtonsClickGoesSafely) {
  auto* form = TComponent::Create<TForm>(nullptr);
  TComponentRef<TForm> ref(form);
  auto* button = TComponent::Create<TButton>(form);
  button->SetParent(form);
  button->OnClick = [form](TObject*) { form->Free(); };
  form->Show();
  QPointer<QWidget> buttonWidget(button->Handle());
  QTest::mouseClick(buttonWidget, Qt::LeftButton, {}, QPoint(5, 5));
  // The component reference clears as soon as Free runs.
  EXPECT_EQ(ref.Get(), nullptr);
  // Once deferred deletions are delivered the button's widget is gone, which the QPointer reports
  // as null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(buttonWidget.isNull());
}

// Without key preview only the button sees A, as a key down and then its character. With preview
// the form sees each key down and each key press before the button. For F2 the form's handler sets
// the key to 0, so the button never sees it and no key press follows.
TEST_F(TFormFixture, KeyPreviewLetsTheFormSeeKeysFirst) {
  auto* button = TComponent::Create<TButton>(Form.get());
  button->SetParent(Form.get());
  std::vector<QString> events;
  Form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    events.push_back(QStringLiteral("form %1").arg(key));
    if (key == VK_F2) key = 0;
  };
  Form->OnKeyPress = [&](TObject*, QChar& key) {
    events.push_back(QStringLiteral("form '%1'").arg(key));
  };
  button->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    events.push_back(QStringLiteral("button %1").arg(key));
  };
  button->OnKeyPress = [&](TObject*, QChar& key) {
    events.push_back(QStringLiteral("button '%1'").arg(key));
  };
  Form->Show();
  // This is sent before preview is turned on, so the form hears nothing of A.
  QTest::keyPress(button->Handle(), Qt::Key_A);
  Form->SetKeyPreview(true);
  QTest::keyPress(button->Handle(), Qt::Key_B);
  QTest::keyPress(button->Handle(), Qt::Key_F2);
  const std::vector<QString> expected = {"button 65", "button 'a'", "form 66", "button 66",
                                         "form 'b'",  "button 'b'", "form 113"};
  EXPECT_EQ(events, expected);
}

// SetTabOrder(0) moves Third to the front and shifts the others back, giving Third, First, Second,
// then the panel. Focusing Third enters it. Two Tabs enter First and then Second. The panel is in
// the tab list but the third Tab passes over it and wraps to Third. Shift+Tab goes back to Second,
// which ends up as the active control.
TEST_F(TFormFixture, TabMovesThroughTheTabStopsInTabOrder) {
  std::vector<TButton*> buttons;
  std::vector<QString> entered;
  for (const char* name : {"First", "Second", "Third"}) {
    auto* b = TComponent::Create<TButton>(Form.get());
    b->SetName(name);
    b->SetParent(Form.get());
    b->OnEnter = [&entered, b](TObject*) { entered.push_back(b->Name()); };
    buttons.push_back(b);
  }
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  buttons[2]->SetTabOrder(0);
  EXPECT_EQ(Form->TabList(),
            (std::vector<TWinControl*>{buttons[2], buttons[0], buttons[1], panel}));
  Form->Show();
  buttons[2]->SetFocus();
  QTest::keyClick(Form->Handle(), Qt::Key_Tab);
  QTest::keyClick(Form->Handle(), Qt::Key_Tab);
  QTest::keyClick(Form->Handle(), Qt::Key_Tab);
  QTest::keyClick(Form->Handle(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(entered, (std::vector<QString>{"Third", "First", "Second", "Third", "Second"}));
  EXPECT_EQ(Form->ActiveControl(), buttons[1]);
}

// Return clicks the default button and Escape clicks the cancel button, and each click copies the
// button's ModalResult onto the form.
TEST_F(TFormFixture, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  auto* ok = TComponent::Create<TButton>(Form.get());
  ok->SetParent(Form.get());
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = TComponent::Create<TButton>(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  Form->Show();
  QTest::keyClick(Form->Handle(), Qt::Key_Return);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  QTest::keyClick(Form->Handle(), Qt::Key_Escape);
  EXPECT_EQ(Form->ModalResult(), mrCancel);
}

// A designer that takes every mouse message unless the control asks for it through
// CM_DESIGNHITTEST.
class TFakeDesigner : public IDesignerHook {
public:
  // Counts the mouse messages the designer kept from the control.
  int Taken = 0;
  // Messages outside the mouse range are never taken. A mouse message is first offered back to the
  // control as CM_DESIGNHITTEST with the same WParam and LParam, and any nonzero answer lets the
  // control handle it.
  bool IsDesignMsg(TControl* Sender, TMessage& Message) override {
    if (Message.Msg < WM_MOUSEFIRST || Message.Msg > WM_MOUSELAST) return false;
    if (Sender->Perform(CM_DESIGNHITTEST, Message.WParam, Message.LParam) != 0) return false;
    ++Taken;
    return true;
  }
  void Modified() override {}
  void Notification(TComponent*, TOperation) override {}
  void ValidateRename(TComponent*, const QString&, const QString&) override {}
  // Appends "1" to the base name.
  QString UniqueName(const QString& BaseName) override { return BaseName + "1"; }
  TComponent* GetRoot() override { return nullptr; }
};

// Answers the design hit test for points in its left half.
class THitTestPanel : public TPanel {
  RYX_CLASS(THitTestPanel, TPanel)
public:
  explicit THitTestPanel(TComponent* AOwner) : TPanel(AOwner) {}
  // Starts at (-1, -1) so a test can tell whether a hit test arrived, and where.
  TPoint LastHit{-1, -1};

private:
  static void Messages(TMessageMap<THitTestPanel>& M) {
    M.On(CM_DESIGNHITTEST, &THitTestPanel::CMDesignHitTest);
  }
  void CMDesignHitTest(TMessage& Message) {
    LastHit = LParamToPoint(Message.LParam);
    // With a width of 100, x below 50 answers 1, so the control keeps the message; x of 50 or more
    // answers 0 and leaves it to the designer.
    Message.Result = LastHit.X < Width() / 2 ? 1 : 0;
  }
};

// The point (70, 5) is in the right half, so the designer takes it and OnMouseDown is not called.
// The point (10, 5) is in the left half, so the control gets it and Taken stays at 1.
TEST_F(TFormFixture, DesigningControlsOfferMouseMessagesToTheDesignerFirst) {
  TFakeDesigner designer;
  Form->SetDesigner(&designer);
  auto* panel = TComponent::Create<THitTestPanel>(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(0, 0, 100, 40);
  Form->SetDesigning(true);
  int downs = 0;
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(70, 5));
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(designer.Taken, 1);
  EXPECT_EQ(panel->LastHit, (TPoint{70, 5}));
  panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(10, 5));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(designer.Taken, 1);
  // The designer is a local object, so it is detached before the fixture frees the form.
  Form->SetDesigner(nullptr);
}

// --- scrolling ---------------------------------------------------------------------------------

// A borderless 100 x 100 scroll box on Form, and a panel in it.
TScrollBox* ScrollBoxOn(TForm* Form) {
  // Owned by the form. bsNone means only a scroll bar narrows the client area.
  auto* box = TComponent::Create<TScrollBox>(Form);
  box->SetParent(Form);
  box->SetBorderStyle(bsNone);
  box->SetBounds(0, 0, 100, 100);
  return box;
}

TPanel* PanelIn(TScrollBox* Box, int Left, int Top, int Width, int Height) {
  // The panel is owned by the box's owner, so it is freed with the form rather than depending on
  // the box.
  auto* panel = TComponent::Create<TPanel>(Box->Owner());
  panel->SetParent(Box);
  panel->SetBounds(Left, Top, Width, Height);
  return panel;
}

// The range is the furthest bottom edge of the visible children: 300 + 30 = 330. Moving near to
// 200 gives a bottom of 230, still short of 330. Moving far to 100 makes near's 230 the furthest.
// Hiding near leaves far's 130. Moving far to 400 gives 430. Freeing far leaves only a hidden
// child, so the range is 0.
TEST_F(TFormFixture, AutoRangeFollowsTheChildThatReachesFurthest) {
  TScrollBox* box = ScrollBoxOn(Form.get());
  TPanel* near = PanelIn(box, 0, 120, 50, 30);
  TPanel* far = PanelIn(box, 0, 300, 50, 30);
  TControlScrollBar* bar = box->VertScrollBar();
  EXPECT_EQ(bar->Range(), 330);
  near->SetTop(200); // not the furthest: the range stays
  EXPECT_EQ(bar->Range(), 330);
  far->SetTop(100); // the furthest withdrew: the other one reaches furthest now
  EXPECT_EQ(bar->Range(), 230);
  near->SetVisible(false);
  EXPECT_EQ(bar->Range(), 130);
  far->SetTop(400);
  EXPECT_EQ(bar->Range(), 430);
  far->Free();
  EXPECT_EQ(bar->Range(), 0);
}

// The range 150 + 50 = 200 is more than the 100-pixel height, so the vertical bar shows and takes
// its Size from the client width. Each step starts from the position the previous one left. A line
// down gives 8. A page down stops at 200 - 100 = 100. A line up gives 92. The thumb position
// carries 60 in the high word. Bottom and top give 100 and 0. The child moves up by the position
// each time.
TEST_F(TFormFixture, ScrollMessagesMoveTheChildren) {
  TScrollBox* box = ScrollBoxOn(Form.get());
  TPanel* child = PanelIn(box, 10, 150, 50, 50);
  TControlScrollBar* bar = box->VertScrollBar();
  EXPECT_EQ(bar->Range(), 200);
  EXPECT_TRUE(bar->IsScrollBarVisible());
  EXPECT_EQ(box->ClientWidth(), 100 - TControlScrollBar::Size);
  struct TScroll {
    std::intptr_t WParam;
    int Position;
  };
  const std::vector<TScroll> steps = {{SB_LINEDOWN, 8}, {SB_PAGEDOWN, 100},
                                      {SB_LINEUP, 92},  {SB_THUMBPOSITION | (60 << 16), 60},
                                      {SB_BOTTOM, 100}, {SB_TOP, 0}};
  for (const TScroll& s : steps) {
    box->Perform(WM_VSCROLL, s.WParam);
    EXPECT_EQ(bar->Position(), s.Position);
    EXPECT_EQ(child->Top(), 150 - s.Position);
  }
}

// --- drag and drop -----------------------------------------------------------------------------

TEST_F(TFormFixture, DraggingALabelOntoAPanelDropsItThere) {
  // The label at (10, 10) starts dragging as soon as it is pressed at form (20, 15), because of
  // dmAutomatic. The target at (150, 50) sees (160, 60) as local (10, 10) and (170, 70) as local
  // (20, 20). Its first over reports state 0 and the later ones state 2. The release repeats the
  // over before the drop, and OnEndDrag then reports the target at the same point.
  Form->SetBounds(0, 0, 300, 200);
  auto* source = TComponent::Create<TLabel>(Form.get());
  source->SetParent(Form.get());
  source->SetAutoSize(false);
  source->SetBounds(10, 10, 60, 20);
  source->SetDragMode(dmAutomatic);
  auto* target = TComponent::Create<TPanel>(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(150, 50, 100, 100);
  auto* refuser = TComponent::Create<TPanel>(Form.get());
  refuser->SetParent(Form.get());
  refuser->SetBounds(10, 120, 100, 60);

  std::vector<QString> events;
  target->OnDragOver = [&](TObject*, TObject* src, int x, int y, TDragState state, bool& accept) {
    events.push_back(QStringLiteral("over %1 %2,%3").arg(int(state)).arg(x).arg(y));
    accept = src == source;
  };
  target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
    events.push_back(QStringLiteral("drop %1 %2,%3").arg(src == source).arg(x).arg(y));
  };
  refuser->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
    accept = false;
  };
  source->OnEndDrag = [&](TObject*, TObject* tgt, int x, int y) {
    events.push_back(QStringLiteral("end %1 %2,%3")
                         .arg(tgt == target ? "target"
                              : tgt         ? "other"
                                            : "none")
                         .arg(x)
                         .arg(y));
  };
  Form->Show();
  QWidget* w = Form->Handle();
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 15));
  EXPECT_TRUE(source->Dragging());
  QTest::mouseMove(w, QPoint(160, 60));
  QTest::mouseMove(w, QPoint(170, 70));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(170, 70));
  EXPECT_FALSE(source->Dragging());
  const std::vector<QString> expected = {"over 0 10,10", "over 2 20,20", "over 2 20,20",
                                         "drop 1 20,20", "end target 20,20"};
  EXPECT_EQ(events, expected);

  events.clear();
  // Released over the refuser at (10, 120), form point (30, 130) becomes local (20, 10). Since it
  // refuses, the drag ends with no target and the target hears nothing.
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 15));
  QTest::mouseMove(w, QPoint(30, 130));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(30, 130));
  EXPECT_EQ(events, std::vector<QString>{"end none 20,10"});
}

// BeginDrag(false, 10) marks the control as dragging at once, but holds back drag-over events
// until the mouse has moved past 10 pixels. A 5-pixel move sends none, while the move to (160, 50)
// reaches the target at local (10, 50).
TEST_F(TFormFixture, AManualDragStartsPastTheThresholdAndCanBeCalledOff) {
  Form->SetBounds(0, 0, 300, 200);
  auto* source = TComponent::Create<TPanel>(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(0, 0, 100, 100);
  source->OnMouseDown = [source](TObject*, TMouseButton, TShiftState, int, int) {
    source->BeginDrag(false, 10);
  };
  auto* target = TComponent::Create<TPanel>(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(150, 0, 100, 100);
  int overs = 0;
  // Starts as the source, not null, so the null checked at the end proves OnEndDrag ran and
  // reported no target.
  TObject* ended = source;
  target->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
    ++overs;
    accept = true;
  };
  source->OnEndDrag = [&](TObject*, TObject* tgt, int, int) { ended = tgt; };
  Form->Show();
  source->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(50, 50));
  EXPECT_TRUE(source->Dragging());
  source->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(55, 50));
  EXPECT_EQ(overs, 0) << "started before the threshold";
  source->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(160, 50));
  EXPECT_EQ(overs, 1);
  // Ending with false calls the drag off: the target gets one more over as the drag leaves, and
  // the end reports no target.
  source->EndDrag(false);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(overs, 2) << "the target hears the drag leave";
  EXPECT_EQ(ended, nullptr);
}

// --- named values in form files ----------------------------------------------------------------

TEST_F(TFormFixture, CursorsAndColoursArePublishedWithTheirNames) {
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  // The form and the panel must both point at the same ident tables, which is checked by address.
  for (const TComponent* c :
       {static_cast<TComponent*>(Form.get()), static_cast<TComponent*>(panel)}) {
    SCOPED_TRACE(c->ClassName().toStdString());
    EXPECT_EQ(GetPropInfo(c, QStringLiteral("Cursor"))->Idents(), &CursorIdents());
    EXPECT_EQ(GetPropInfo(c, QStringLiteral("Color"))->Idents(), &ColorIdents());
  }
  struct TCase {
    TCursor Value;
    const char* Name;
  };
  constexpr TCase Cursors[] = {
      {crDefault, "crDefault"}, {crArrow, "crArrow"},     {crHandPoint, "crHandPoint"},
      {crSQLWait, "crSQLWait"}, {crSizeAll, "crSizeAll"},
  };
  // Each cursor's name must match and must turn back into the same value.
  for (const TCase& c : Cursors) {
    QString ident;
    ASSERT_TRUE(CursorIdents().IntToIdent(c.Value, ident));
    EXPECT_EQ(ident.toStdString(), c.Name);
    std::int64_t value = 1;
    ASSERT_TRUE(CursorIdents().IdentToInt(ident, value));
    EXPECT_EQ(value, c.Value);
  }
  QString ident;
  EXPECT_FALSE(CursorIdents().IntToIdent(-5, ident)) << "-5 has no name";
}

// --- fonts ------------------------------------------------------------------------------------

TEST_F(TFormFixture, AWindowShowsItsControlsFontAndChildrenTakeTheirParentsUnlessTheyHaveTheirOwn) {
  // A height of -11 gives a widget pixel size of 11. The panel follows the form's font, while the
  // button keeps its own Arial in bold. HandleNeeded makes the widgets without showing the form.
  // Expected families go through ResolveFaceName, not the literal requested names.
  Form->Font()->SetName(QStringLiteral("Courier New"));
  Form->Font()->SetHeight(-11);
  auto* panel = TComponent::Create<TPanel>(Form.get());
  panel->SetParent(Form.get());
  auto* button = TComponent::Create<TButton>(Form.get());
  button->SetParent(Form.get());
  button->Font()->SetName(QStringLiteral("Arial"));
  button->Font()->SetStyle(TFontStyles{fsBold});
  Form->HandleNeeded();
  const QFont formFont = Form->Handle()->font();
  EXPECT_EQ(formFont.family(), ResolveFaceName(QStringLiteral("Courier New")));
  EXPECT_EQ(formFont.pixelSize(), 11);
  EXPECT_EQ(panel->Handle()->font().family(), formFont.family());
  EXPECT_EQ(button->Handle()->font().family(), ResolveFaceName(QStringLiteral("Arial")));
  EXPECT_TRUE(button->Handle()->font().bold());

  // A later change reaches the window at once, and the children that follow their parent.
  Form->Font()->SetHeight(-15);
  // After the change, the form's widget and the panel's widget both show 15 at once, while the
  // button keeps its own font.
  EXPECT_EQ(Form->Handle()->font().pixelSize(), 15);
  EXPECT_EQ(panel->Handle()->font().pixelSize(), 15);
}

} // namespace
