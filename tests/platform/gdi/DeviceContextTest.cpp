// The context's state machine seen through the recorder: mapping and its rounding, saved states,
// objects and their lifetime, text measuring under a fixed-metrics font service, and the trace.
#include "platform/gdi/FixedFontService.h"
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Fixed metrics: every character advances half the em height.
class RecordingFixture : public ::testing::Test {
protected:
  // Each test gets the fixed-metrics service, and TearDown puts the previous service back.
  void SetUp() override { FOld = SetFontService(CreateFixedFontService(50)); }
  void TearDown() override { SetFontService(std::move(FOld)); }

  // A negative height follows the LOGFONT convention of giving the character (em) height rather
  // than the cell height.
  static LOGFONTW Font(int Height) {
    LOGFONTW f;
    f.lfHeight = Height;
    f.lfWeight = FW_NORMAL;
    f.SetFaceName(QStringLiteral("Arial"));
    return f;
  }

  std::unique_ptr<TFontService> FOld;
};

// A mapping setup and one logical point with the device point it must map to. Zero extents leave
// the mode's own extents in place.
struct TMapCase {
  const char* Name;
  int Mode;
  TSize WinExt, VpExt;
  TPoint WinOrg, VpOrg;
  TPoint Logical, Device;
};

// Worked values: 1440 twips at 96/1440 is 96; 7 twips is 0.47 and 8 is 0.53, rounding to 0 and 1;
// a half (1 x 1/2) rounds away from zero; the flipped y is 10 x -100/100 + 500 = 490; isotropic
// mode gives both axes the smaller scale, 0.5, so 100 maps to 50; at 254 dpi a tenth of a
// millimetre is one pixel, with y pointing up.
const TMapCase MapCases[] = {
    {"text: origins only", MM_TEXT, {1, 1}, {1, 1}, {10, 20}, {3, 4}, {15, 25}, {8, 9}},
    {"twips to 96 dpi", MM_ANISOTROPIC, {1440, 1440}, {96, 96}, {}, {}, {1440, 720}, {96, 48}},
    {"7 twips round down", MM_ANISOTROPIC, {1440, 1440}, {96, 96}, {}, {}, {7, 7}, {0, 0}},
    {"8 twips round up", MM_ANISOTROPIC, {1440, 1440}, {96, 96}, {}, {}, {8, 8}, {1, 1}},
    {"negative rounds away", MM_ANISOTROPIC, {1440, 1440}, {96, 96}, {}, {}, {-8, -7}, {-1, 0}},
    {"halves away from zero", MM_ANISOTROPIC, {2, 2}, {1, 1}, {}, {}, {1, -1}, {1, -1}},
    {"flipped y", MM_ANISOTROPIC, {100, 100}, {100, -100}, {}, {0, 500}, {10, 10}, {10, 490}},
    {"isotropic keeps equal scales",
     MM_ISOTROPIC,
     {100, 100},
     {200, 50},
     {},
     {},
     {100, 100},
     {50, 50}},
    {"low metric at 254 dpi", MM_LOMETRIC, {}, {}, {}, {}, {100, 100}, {100, -100}},
};

TEST_F(RecordingFixture, MappingConvertsWithGdiRounding) {
  for (const TMapCase& c : MapCases) {
    // A fresh context for each case, so no mapping state carries over.
    TRecordingDC dc(TDeviceCaps::Raster(1000, 1000, 254, 254));
    dc.SetMapMode(c.Mode);
    if (c.WinExt.cx) dc.SetWindowExtEx(c.WinExt.cx, c.WinExt.cy);
    if (c.VpExt.cx) dc.SetViewportExtEx(c.VpExt.cx, c.VpExt.cy);
    dc.SetWindowOrgEx(c.WinOrg.X, c.WinOrg.Y);
    dc.SetViewportOrgEx(c.VpOrg.X, c.VpOrg.Y);
    TPoint p = c.Logical;
    dc.LPtoDP(&p, 1);
    EXPECT_EQ(p, c.Device) << c.Name;
  }
}

// In MM_TEXT, SetWindowExtEx reports success but changes nothing: the extent stays 1 x 1. In
// scalable modes a zero extent fails, and an unknown mode returns 0 and keeps the current one.
TEST_F(RecordingFixture, ExtentsApplyOnlyToScalableModes) {
  TRecordingDC dc;
  EXPECT_TRUE(dc.SetWindowExtEx(1440, 1440));
  TSize ext;
  dc.GetWindowExtEx(&ext);
  EXPECT_EQ(ext, (TSize{1, 1}));
  dc.SetMapMode(MM_ANISOTROPIC);
  EXPECT_FALSE(dc.SetWindowExtEx(0, 10));
  EXPECT_EQ(dc.SetMapMode(99), 0);
  EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
}

// A negative argument counts back from the latest save, and a positive one names a save level.
// Restoring level n leaves depth n - 1. Zero, a level deeper than the saves, or a level not yet
// saved fails and leaves the alignment and depth as they were.
TEST_F(RecordingFixture, SaveAndRestoreDepths) {
  struct TCase {
    const char* Name;
    int Restore;
    bool Ok;
    int Align;
    int Depth;
  };
  // Three saves with alignments 1, 2, 3 in effect at each; then alignment 4 is current.
  const TCase cases[] = {
      {"last", -1, true, 3, 2},      {"two back", -2, true, 2, 1}, {"first", 1, true, 1, 0},
      {"third", 3, true, 3, 2},      {"zero", 0, false, 4, 3},     {"too deep", -4, false, 4, 3},
      {"not saved", 4, false, 4, 3},
  };
  for (const TCase& c : cases) {
    TRecordingDC dc;
    for (std::uint32_t a = 1; a <= 3; ++a) {
      // The alignment in effect at save k maps to expected[k], and SaveDC returns the new depth, 1
      // to 3.
      dc.SetTextAlign(a == 3 ? TA_BASELINE : a == 2 ? TA_RIGHT : TA_UPDATECP);
      EXPECT_EQ(dc.SaveDC(), int(a));
    }
    dc.SetTextAlign(TA_CENTER);
    EXPECT_EQ(dc.RestoreDC(c.Restore), c.Ok) << c.Name;
    const std::uint32_t expected[] = {0, TA_UPDATECP, TA_RIGHT, TA_BASELINE, TA_CENTER};
    EXPECT_EQ(dc.GetTextAlign(), expected[c.Align]) << c.Name;
    EXPECT_EQ(dc.SaveDepth(), c.Depth) << c.Name;
  }
}

TEST_F(RecordingFixture, ObjectsFollowGdiLifetimes) {
  // The live object count at the start must match at the end, so every pen and brush created here
  // must be deleted.
  const int before = GdiObjectCount();
  TRecordingDC dc;
  HPEN pen = CreatePen(PS_DOT, 0, RGB(1, 2, 3));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  // SelectObject returns the previous object; a fresh context starts with the stock black pen and
  // white brush.
  EXPECT_EQ(dc.SelectObject(pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc.SelectObject(0xDEAD), 0u);
  // An object selected into a context cannot be deleted.
  EXPECT_FALSE(DeleteObject(pen)) << "selected";
  EXPECT_EQ(dc.SelectObject(GetStockObject(NULL_PEN)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "already gone";
  // Deleting a stock object reports success, but the object remains valid.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);

  LOGBRUSH lb;
  // GetObjectW copies the description and returns its size; with no buffer it returns the size
  // needed, and for a deleted object it returns 0.
  EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), int(sizeof(LOGBRUSH)));
  EXPECT_EQ(lb, (LOGBRUSH{BS_HATCHED, RGB(4, 5, 6), HS_CROSS}));
  EXPECT_EQ(GetObjectW(brush, 0, nullptr), int(sizeof(LOGBRUSH)));
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), 0);
  LOGFONTW lf;
  EXPECT_TRUE(GetLogFont(GetStockObject(DEFAULT_GUI_FONT), lf));
  // Invalid brush descriptions yield a null handle rather than an exception.
  EXPECT_EQ(CreateHatchBrush(9, 0), 0u);
  EXPECT_EQ(CreateBrushIndirect(LOGBRUSH{BS_PATTERN, 0, 0x1234}), 0u);

  // The brush must be deselected before it can be deleted.
  dc.SelectObject(GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GdiObjectCount(), before);
}

// While the context lives, both its selection and its saved state hold the font; destroying the
// context releases both, so the delete then succeeds.
TEST_F(RecordingFixture, DestroyedContextsReleaseTheirObjects) {
  HFONT font = CreateFontIndirectW(Font(-10));
  {
    TRecordingDC dc;
    dc.SelectObject(font);
    dc.SaveDC();
    EXPECT_FALSE(DeleteObject(font));
  }
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(RecordingFixture, TextExtentsUseWholeDevicePixels) {
  // At 1440 twips to 96 pixels, one pixel is 15 twips.
  TRecordingDC dc(TDeviceCaps::Raster(816, 1056, 96, 96));
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(1440, 1440);
  dc.SetViewportExtEx(96, 96);
  // 240 twips / 15 = 16 pixels, and the fixed service advances half of that, 8 pixels, per
  // character.
  HFONT font = CreateFontIndirectW(Font(-240)); // 12 pt in twips: 16 device pixels
  dc.SelectObject(font);
  TSize size;
  ASSERT_TRUE(dc.GetTextExtentPoint32W(u"abc", &size));
  // 3 x 8 = 24 pixels x 15 = 360 twips; 16 pixels high gives 240 twips.
  EXPECT_EQ(size, (TSize{360, 240})) << "3 x 8 pixels, 16 pixels high, in twips";
  TEXTMETRICW tm;
  dc.GetTextMetricsW(&tm);
  EXPECT_EQ(tm.tmAscent, 195) << "13 pixels";
  int fit = 0, dx[3];
  // The running widths are 120, 240 and 360 twips, so two characters fit in 250, yet dx is filled
  // for all three.
  dc.GetTextExtentExPointW(u"abc", 250, &fit, dx, &size);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[2], 360);
  int widths[2];
  dc.GetCharWidth32W('a', 'b', widths);
  EXPECT_EQ(widths[1], 120);
  dc.SelectObject(GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(RecordingFixture, UpdateCpMovesByTheTextWidth) {
  struct TCase {
    const char* Name;
    std::uint32_t Align;
    int EndX;
  };
  const TCase cases[] = {
      {"left", TA_LEFT, 100 + 15},
      {"right", TA_RIGHT, 100 - 15},
      {"center", TA_CENTER, 100},
  };
  for (const TCase& c : cases) {
    TRecordingDC dc;
    // 10 pixels high gives 5 pixels a character, so "abc" is 15 wide.
    HFONT font = CreateFontIndirectW(Font(-10)); // 5 pixels a character
    dc.SelectObject(font);
    dc.SetTextAlign(c.Align | TA_UPDATECP);
    dc.MoveToEx(100, 50);
    // With TA_UPDATECP the coordinates passed are ignored and the text is drawn at the current
    // position. Left alignment moves the position right by the width, right alignment moves it
    // left, and centre alignment leaves it in place.
    dc.TextOutW(0, 0, u"abc");
    dc.TextOutW(0, 0, u"abc");
    TPoint cp;
    dc.GetCurrentPositionEx(&cp);
    // Two draws move twice: left ends at 115, then 130.
    EXPECT_EQ(cp, (TPoint{c.EndX + (c.EndX - 100), 50})) << c.Name;
    const auto draws = dc.DrawRecords();
    ASSERT_EQ(draws.size(), 2u);
    // The second draw starts where the first left the position.
    EXPECT_EQ(draws[1].Args, (std::vector<std::int64_t>{c.EndX, 50})) << c.Name;
    dc.SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST_F(RecordingFixture, TraceShowsCallsAndTheStateTheyUsed) {
  TRecordingDC dc;
  HFONT font = CreateFontIndirectW(Font(-16));
  HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
  dc.SelectObject(font);
  dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOutW(10, 20, u"Abc");
  // An empty text adds neither a trace line nor a draw record.
  dc.TextOutW(10, 20, u""); // an empty text draws nothing
  dc.SelectObject(pen);
  dc.MoveToEx(1, 2);
  dc.LineTo(30, 40);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(2, 2);
  dc.IntersectClipRect(0, 0, 100, 100);
  dc.FillRect(Rect(0, 0, 10, 10), GetStockObject(GRAY_BRUSH));
  const TRect r = Rect(1, 2, 3, 4);
  const int dx[] = {5, 6};
  // The trace shows ETO_CLIPPED as 4 and the clip in device units: with window extents of 2 and
  // viewport extents of 1, the logical clip of 0 to 100 becomes 0 to 50.
  dc.ExtTextOutW(7, 8, ETO_CLIPPED, &r, u"Hi", dx);
  const QStringList expected = {
      QStringLiteral("SelectObject(font=\"Arial\" h=-16 w=400 esc=0)"),
      QStringLiteral("SetTextAlign(TA_RIGHT|TA_BASELINE)"),
      QStringLiteral("SetBkMode(1)"),
      QStringLiteral("TextOutW(10, 20, \"Abc\") font=\"Arial\" h=-16 w=400 esc=0 "
                     "align=TA_RIGHT|TA_BASELINE color=000000 bk=TRANSPARENT"),
      QStringLiteral("SelectObject(pen=PS_DASH/2/0000FF)"),
      QStringLiteral("MoveToEx(1, 2)"),
      QStringLiteral("LineTo(30, 40) pen=PS_DASH/2/0000FF cp=(1,2)"),
      QStringLiteral("SetMapMode(8)"),
      QStringLiteral("SetWindowExtEx(2, 2)"),
      QStringLiteral("IntersectClipRect(0, 0, 100, 100)"),
      QStringLiteral("FillRect(0, 0, 10, 10) map=MM_ANISOTROPIC win=(0,0)/(2,2) vp=(0,0)/(1,1) "
                     "clip=(0,0,50,50)"),
      QStringLiteral("ExtTextOutW(7, 8, 4, 1, 2, 3, 4, \"Hi\", dx=[5,6]) font=\"Arial\" h=-16 "
                     "w=400 esc=0 align=TA_RIGHT|TA_BASELINE color=000000 bk=TRANSPARENT "
                     "map=MM_ANISOTROPIC win=(0,0)/(2,2) vp=(0,0)/(1,1) clip=(0,0,50,50)"),
  };
  // Colours print as the COLORREF value in hex, so RGB(255, 0, 0) shows as 0000FF.
  EXPECT_EQ(dc.Lines(), expected) << dc.Dump().toStdString();
  // The draw records are the "Abc" text, the line and the fill, so index 2 is FillRect.
  const auto fill = dc.DrawRecords()[2];
  EXPECT_EQ(fill.State.LogBrush, (LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0}));
  // The stock objects are put back so the font and pen can be deleted.
  dc.SelectObject(GetStockObject(SYSTEM_FONT));
  dc.SelectObject(GetStockObject(BLACK_PEN));
  DeleteObject(font);
  DeleteObject(pen);
}

TEST_F(RecordingFixture, ClipBoxInLogicalUnits) {
  TRecordingDC dc(TDeviceCaps::Raster(200, 100));
  TRect box;
  // The default clip is the whole 200 x 100 device.
  EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(0, 0, 200, 100));
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(10, 10);
  dc.SetViewportExtEx(1, 1);
  // At 10 logical units per pixel, the logical rect maps to device (10, 10, 50, 30).
  EXPECT_EQ(dc.IntersectClipRect(100, 100, 500, 300), SIMPLEREGION);
  // Cutting a hole out of the middle makes the region complex, but its bounding box is unchanged.
  EXPECT_EQ(dc.ExcludeClipRect(200, 150, 300, 200), COMPLEXREGION);
  dc.GetClipBox(&box);
  EXPECT_EQ(box, Rect(100, 100, 500, 300));
  // Logical (0, 0, 10, 10) is device (0, 0, 1, 1), which misses the current clip and leaves it
  // empty.
  EXPECT_EQ(dc.IntersectClipRect(0, 0, 10, 10), NULLREGION);
  HRGN rgn = CreateRectRgn(5, 5, 15, 25);
  // The region is in device units, so the logical box is 10 times larger: (50, 50, 150, 250).
  EXPECT_EQ(dc.SelectClipRgn(rgn), SIMPLEREGION);
  DeleteObject(rgn);
  dc.GetClipBox(&box);
  EXPECT_EQ(box, Rect(50, 50, 150, 250));
  // A null region resets the clip to the whole device.
  EXPECT_EQ(dc.SelectClipRgn(0), SIMPLEREGION);
}

TEST_F(RecordingFixture, DeviceCaps) {
  TDeviceCaps caps = TDeviceCaps::Raster(4800, 6600, 600, 600, DT_RASPRINTER);
  caps.PhysicalWidth = 5100;
  caps.PhysicalHeight = 6600;
  caps.PhysicalOffsetX = 150;
  TRecordingDC dc(caps);
  const std::pair<int, int> expected[] = {
      {TECHNOLOGY, DT_RASPRINTER},
      {LOGPIXELSX, 600},
      {LOGPIXELSY, 600},
      {HORZRES, 4800},
      {VERTRES, 6600},
      {PHYSICALWIDTH, 5100},
      {PHYSICALHEIGHT, 6600},
      {PHYSICALOFFSETX, 150},
      {PHYSICALOFFSETY, 0},
      {HORZSIZE, 203},
      {VERTSIZE, 279},
      {BITSPIXEL, 32},
      {NUMCOLORS, -1},
      {SIZEPALETTE, 0},
      {12345, 0},
  };
  // HORZSIZE is in millimetres: 4800 / 600 = 8 inches x 25.4 = 203.2, giving 203. VERTSIZE: 11
  // inches gives 279.4, so 279. Unset or unknown indexes give 0.
  for (auto [index, value] : expected)
    EXPECT_EQ(dc.GetDeviceCaps(index), value) << index;
  EXPECT_EQ(TRecordingDC().GetDeviceCaps(PHYSICALWIDTH), 0) << "displays have no paper";
}

// Each call that fails its checks returns false and records nothing, so only the two accepted
// calls appear at the end.
TEST_F(RecordingFixture, DrawingCallsAreCheckedFirst) {
  TRecordingDC dc;
  const TPoint one[] = {{1, 1}};
  EXPECT_FALSE(dc.Polygon(one, 1));
  EXPECT_FALSE(dc.Polyline(nullptr, 3));
  const int counts[] = {3, 1};
  const TPoint four[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The counts split four points into a 3-point polygon and a 1-point one, which is too short.
  EXPECT_FALSE(dc.PolyPolygon(four, counts, 2));
  EXPECT_FALSE(dc.FillRect(Rect(0, 0, 1, 1), 0x7777));
  // A handle of a system colour index plus 1 is taken as that system colour's brush.
  EXPECT_TRUE(dc.FillRect(Rect(0, 0, 1, 1), HBRUSH(COLOR_BTNFACE + 1)));
  EXPECT_EQ(dc.DrawRecords().back().State.LogBrush.lbColor, GetSysColor(COLOR_BTNFACE));
  // BitBlt needs a memory context as its source.
  EXPECT_FALSE(dc.BitBlt(0, 0, 1, 1, &dc, 0, 0, SRCCOPY)) << "the source is no memory context";
  EXPECT_TRUE(dc.PatBlt(0, 0, 1, 1, PATCOPY));
  EXPECT_EQ(dc.DrawRecords().size(), 2u);
}

} // namespace
