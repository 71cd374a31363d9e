// Check boxes, radio buttons, group boxes and speed buttons.
#include "platform/forms/Buttons.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QImage>
#include <QTest>

using namespace platform;

namespace {

using TCheckBoxTest = TFormTest;

struct TToggleCase {
  const char* Name;
  bool AllowGrayed;
  TCheckBoxState Start;
  std::vector<TCheckBoxState> AfterEachClick;
};

// Each case uses a fresh box and toggles it once per entry of AfterEachClick, expecting OnClick
// once per toggle. In the third case the box starts grayed without AllowGrayed: the mouse toggle
// gives cbUnchecked, the space key then gives cbChecked, and clicks ends at 2.
TEST_F(TCheckBoxTest, UserClicksCycleTheStateAndFireOnClick) {
  const TToggleCase cases[] = {
      {"two states", false, cbUnchecked, {cbChecked, cbUnchecked, cbChecked}},
      {"grayed is the third state", true, cbUnchecked, {cbChecked, cbGrayed, cbUnchecked}},
      {"a grayed box without AllowGrayed unchecks", false, cbGrayed, {cbUnchecked, cbChecked}},
  };
  for (const TToggleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* box = Make<TCheckBox>(Form.get(), Bounds(10, 10, 100, 17));
    box->SetAllowGrayed(c.AllowGrayed);
    box->SetState(c.Start);
    int clicks = 0;
    box->OnClick = [&](TObject* sender) {
      EXPECT_EQ(sender, box);
      ++clicks;
    };
    for (std::size_t i = 0; i < c.AfterEachClick.size(); ++i) {
      // Alternate the mouse and the space bar: both toggle.
      if (i % 2 == 0) {
        ClickAt(box, 5, 5);
      } else {
        // The virtual key code goes in the message's first parameter, as WM_KEYDOWN expects.
        std::uint16_t key = VK_SPACE;
        box->Perform(WM_KEYDOWN, key, 0);
      }
      EXPECT_EQ(box->State(), c.AfterEachClick[i]) << "click " << i;
    }
    // Mouse and key toggles alike must fire OnClick exactly once each.
    EXPECT_EQ(clicks, int(c.AfterEachClick.size()));
    // Freeing the box keeps each case's box the only one at those bounds on the form.
    box->Free();
  }
}

// The second SetChecked(true) changes nothing, so it must not raise the count above 1.
TEST_F(TCheckBoxTest, SettingCheckedInCodeFiresOnClickOnlyOnAChange) {
  auto* box = Make<TCheckBox>(Form.get(), Bounds(10, 10, 100, 17));
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetChecked(true);
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  // A release outside the box is no click.
  SendMouse(box, WM_LBUTTONDOWN, 5, 5);
  // The press at x 5 lands inside the 100-wide box but the release at x 150 lies outside it, so
  // neither the state nor the count may change.
  SendMouse(box, WM_LBUTTONUP, 150, 5);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(TCheckBoxTest, ARealMouseClickOnTheWidgetToggles) {
  Form->SetBounds(0, 0, 200, 100);
  auto* box = Make<TCheckBox>(Form.get(), Bounds(10, 10, 100, 17));
  box->SetCaption(QStringLiteral("Wrap"));
  Form->Show();
  // Unlike ClickAt, this sends a Qt mouse event to the native widget, so the form is shown first
  // and given room for the box.
  QTest::mouseClick(box->Handle(), Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_TRUE(box->Checked());
}

// a and b share the group box while outside sits on the form, so clicking b unchecks a but leaves
// outside checked.
TEST_F(TFormTest, RadioButtonsAreExclusiveWithinTheirParentOnly) {
  auto* group = Make<TGroupBox>(Form.get(), Bounds(0, 0, 150, 100));
  auto* a = Make<TRadioButton>(group, Bounds(5, 20, 100, 17));
  auto* b = Make<TRadioButton>(group, Bounds(5, 40, 100, 17));
  auto* outside = Make<TRadioButton>(Form.get(), Bounds(160, 20, 100, 17));
  outside->SetChecked(true);
  a->SetChecked(true);
  ClickAt(b, 3, 3);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(outside->Checked());
  // Clicking the checked one keeps it checked and fires nothing.
  int clicks = 0;
  // The handler is attached only after the first click on b, so only the repeated click is
  // counted.
  b->OnClick = [&](TObject*) { ++clicks; };
  ClickAt(b, 3, 3);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(clicks, 0);
}

// With a 200 by 120 group, the expected left 2, width 196 and bottom 118 leave a 2-pixel frame on
// the sides and bottom, while the top must clear the caption.
TEST_F(TFormTest, AGroupBoxKeepsAlignedChildrenBelowItsCaption) {
  auto* group = Make<TGroupBox>(Form.get(), Bounds(0, 0, 200, 120));
  group->SetCaption(QStringLiteral("Options"));
  auto* panel = Make<TGroupBox>(group, Bounds(0, 0, 10, 10));
  panel->SetAlign(alClient);
  EXPECT_GT(panel->Top(), 8);
  EXPECT_EQ(panel->Left(), 2);
  EXPECT_EQ(panel->Width(), 196);
  EXPECT_EQ(panel->Top() + panel->Height(), 118);

  // The caption is drawn into the frame's top edge.
  TRecordingDC dc;
  // The recording DC keeps every draw call, so the caption is found by scanning the text records
  // for "Options".
  group->PaintTo(dc, 0, 0);
  bool caption = false;
  for (const TDcRecord& r : dc.DrawRecords())
    caption = caption || r.Text == QStringLiteral("Options");
  EXPECT_TRUE(caption);
}

// --- speed buttons ----------------------------------------------------------------------------

using TSpeedButtonTest = TFormTest;

// AllowAllUp is set on button 0 only, yet the fourth step expects button 1 to rise on a second
// click, so the setting must hold for the whole group.
TEST_F(TSpeedButtonTest, AGroupKeepsAtMostOneButtonDown) {
  struct TStep {
    int Clicked;
    bool AllowAllUp;
    std::array<bool, 3> Down;
  };
  const TStep steps[] = {
      {0, false, {true, false, false}}, {1, false, {false, true, false}},
      {1, false, {false, true, false}}, // without AllowAllUp the down button stays down
      {1, true, {false, false, false}}, // with it, a second click raises it
      {2, true, {false, false, true}},
  };
  std::array<TSpeedButton*, 3> buttons{};
  std::vector<int> clicks;
  for (int i = 0; i < 3; ++i) {
    buttons[i] = Make<TSpeedButton>(Form.get(), Bounds(i * 25, 0, 23, 22));
    buttons[i]->SetGroupIndex(1);
    // buttons is captured by reference so the handler sees the filled array; Down must already be
    // updated when OnClick runs.
    buttons[i]->OnClick = [&clicks, i, &buttons](TObject*) {
      clicks.push_back(i);
      EXPECT_TRUE(buttons[i]->Down() || buttons[i]->AllowAllUp()) << "Down is set before OnClick";
    };
  }
  for (const TStep& s : steps) {
    buttons[0]->SetAllowAllUp(s.AllowAllUp);
    ClickAt(buttons[s.Clicked], 5, 5);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(buttons[i]->Down(), s.Down[i]) << "button " << i << " after clicking " << s.Clicked;
  }
  // Unlike a radio button, a speed button fires OnClick even when a click leaves it down, which is
  // why 1 appears three times.
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 1, 1, 2}));

  // Without a group a button never stays down.
  auto* plain = Make<TSpeedButton>(Form.get(), Bounds(100, 0, 23, 22));
  // With GroupIndex 0, SetDown(true) is refused and the click does not latch either.
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  ClickAt(plain, 5, 5);
  EXPECT_FALSE(plain->Down());
}

// Image i fills columns i*8 to i*8+7 of the strip, so each image has its own colour.
TEST_F(TSpeedButtonTest, TheGlyphImageFollowsTheButtonsState) {
  // Four 8x8 images side by side: red (up), gray (disabled), blue (pressed), green (down).
  const QColor colours[] = {Qt::red, Qt::gray, Qt::blue, Qt::green};
  QImage strip(32, 8, QImage::Format_RGB32);
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        strip.setPixelColor(i * 8 + x, y, colours[i]);
  // The strip's bottom-left pixel is the transparent colour of every image.
  strip.setPixelColor(0, 7, Qt::white);
  auto* button = Make<TSpeedButton>(Form.get(), Bounds(0, 0, 30, 30));
  TBitmap glyph;
  glyph.SetImage(strip);
  button->SetGlyph(&glyph);
  button->SetNumGlyphs(4);
  button->SetGroupIndex(3);

  // Sampling pixel (4,4) of the first image drawn reads the image's centre, well away from the
  // transparent corner pixel.
  auto glyphColour = [&] {
    TRecordingDC dc;
    button->PaintTo(dc, 0, 0);
    for (const TDcRecord& r : dc.Records())
      if (r.Image) return r.Image->pixelColor(4, 4);
    return QColor();
  };
  EXPECT_EQ(glyphColour(), QColor(Qt::red));
  // SetDown is accepted only because GroupIndex 3 was set above.
  button->SetDown(true);
  EXPECT_EQ(glyphColour(), QColor(Qt::green));
  button->SetEnabled(false);
  EXPECT_EQ(glyphColour(), QColor(Qt::gray));
  button->SetEnabled(true);
  // While the mouse is held down the pressed image (blue) is drawn.
  SendMouse(button, WM_LBUTTONDOWN, 5, 5);
  EXPECT_EQ(glyphColour(), QColor(Qt::blue));
  SendMouse(button, WM_LBUTTONUP, 5, 5);
  // After the release the button is still down, since group 3 has no AllowAllUp; with one image
  // the down state falls back to red.
  button->SetNumGlyphs(1);
  EXPECT_EQ(glyphColour(), QColor(Qt::red)) << "missing images fall back to the first";
}

// The "&" of a caption marks its accelerator: it is not drawn, and the text is centred as the
// text without it ("&&" stands for one "&").
TEST_F(TSpeedButtonTest, TheCaptionsAcceleratorMarkIsNotDrawn) {
  auto* button = Make<TSpeedButton>(Form.get(), Bounds(0, 0, 70, 25));
  // Returns the first non-empty text drawn and its first argument, so comparing pairs also checks
  // that "&Close" is placed exactly where "Close" is.
  const auto drawn = [&](const QString& Caption) {
    button->SetCaption(Caption);
    TRecordingDC dc;
    button->PaintTo(dc, 0, 0);
    for (const TDcRecord& r : dc.DrawRecords())
      if (!r.Text.isEmpty()) return std::pair<QString, std::int64_t>{r.Text, r.Args.at(0)};
    return std::pair<QString, std::int64_t>{};
  };
  const auto plain = drawn(QStringLiteral("Close"));
  EXPECT_EQ(plain.first, QStringLiteral("Close"));
  EXPECT_EQ(drawn(QStringLiteral("&Close")), plain);
  // "&&" is drawn as a single "&".
  EXPECT_EQ(drawn(QStringLiteral("R&&D")).first, QStringLiteral("R&D"));
}

// With a Margin the glyph keeps that many pixels from the edge on its side; -1 centres it.
TEST_F(TSpeedButtonTest, AMarginPutsTheGlyphThatFarFromItsEdge) {
  QImage picture(24, 24, QImage::Format_RGB32);
  picture.fill(Qt::red);
  auto* button = Make<TSpeedButton>(Form.get(), Bounds(0, 0, 35, 35));
  TBitmap glyph;
  glyph.SetImage(picture);
  button->SetGlyph(&glyph);
  // StretchDIBits: its first arguments are the destination's left and top (px).
  auto glyphAt = [&] {
    TRecordingDC dc;
    button->PaintTo(dc, 0, 0);
    for (const TDcRecord& r : dc.Records())
      if (r.Image) return std::pair<std::int64_t, std::int64_t>{r.Args.at(0), r.Args.at(1)};
    return std::pair<std::int64_t, std::int64_t>{-100, -100};
  };
  // The 24-pixel glyph in a 35-pixel button leaves 11 pixels free, and centring gives 11/2 = 5 on
  // each axis. blGlyphRight with margin 2 gives 35-2-24 = 9, blGlyphBottom with margin 3 gives
  // 35-3-24 = 8, and the other axis stays at 5.
  struct TCase {
    TButtonLayout Layout;
    int Margin;
    std::pair<std::int64_t, std::int64_t> At;
  };
  const TCase cases[] = {
      {blGlyphLeft, -1, {5, 5}}, {blGlyphLeft, 5, {5, 5}}, {blGlyphLeft, 0, {0, 5}},
      {blGlyphRight, 2, {9, 5}}, {blGlyphTop, 1, {5, 1}},  {blGlyphBottom, 3, {5, 8}},
  };
  for (const TCase& c : cases) {
    button->SetLayout(c.Layout);
    button->SetMargin(c.Margin);
    EXPECT_EQ(glyphAt(), c.At) << "layout " << int(c.Layout) << " margin " << c.Margin;
  }
  // The last case left Margin at 3; any negative value is stored as -1.
  EXPECT_EQ(button->Margin(), 3);
  button->SetMargin(-7);
  EXPECT_EQ(button->Margin(), -1);
}

} // namespace
