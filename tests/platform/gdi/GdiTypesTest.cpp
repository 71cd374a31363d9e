// The description records' stored forms and the colour helpers.
#include "platform/gdi/DeviceContext.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Every multi-byte field is stored little-endian: the height -13 appears as f3ffffff at offset 0,
// the escapement 900 as 84030000 at offset 8, and FW_BOLD (700) as bc020000 at offset 16.
TEST(GdiTypes, LogFontBytesFollowTheStoredLayout) {
  LOGFONTW f;
  f.lfHeight = -13;
  f.lfEscapement = 900;
  f.lfWeight = FW_BOLD;
  f.lfItalic = 1;
  f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  f.SetFaceName(QStringLiteral("Arial"));
  const QByteArray b = LogFontToBytes(f);
  // The stored record is 92 bytes; the face name begins at offset 28.
  ASSERT_EQ(b.size(), 92);
  EXPECT_EQ(b.left(4), QByteArray::fromHex("f3ffffff"));
  EXPECT_EQ(b.mid(8, 4), QByteArray::fromHex("84030000"));
  EXPECT_EQ(b.mid(16, 4), QByteArray::fromHex("bc020000"));
  EXPECT_EQ(b.at(20), 1);
  EXPECT_EQ(b.at(27), char(0x22));
  // The face name is stored as UTF-16 units, low byte first, so "Arial" takes 10 bytes.
  EXPECT_EQ(b.mid(28, 10), QByteArray("A\0r\0i\0a\0l\0", 10));
  EXPECT_EQ(LogFontFromBytes(b), f);
}

// The face array has 32 units, and the last one is kept for the terminator; a longer name is cut
// rather than refused.
TEST(GdiTypes, FaceNamesKeepAtMost31Units) {
  LOGFONTW f;
  f.SetFaceName(QString(40, QLatin1Char('x')));
  EXPECT_EQ(f.FaceName(), QString(31, QLatin1Char('x')));
  EXPECT_EQ(f.lfFaceName[31], u'\0');
}

TEST(GdiTypes, PenAndBrushBytes) {
  const LOGPEN pen{PS_DASH, TPoint{3, 0}, RGB(1, 2, 3)};
  EXPECT_EQ(LogPenToBytes(pen), QByteArray::fromHex("01000000030000000000000001020300"));
  EXPECT_EQ(LogPenFromBytes(LogPenToBytes(pen)), pen);
  const LOGBRUSH brush{BS_HATCHED, RGB(255, 0, 0), HS_CROSS};
  EXPECT_EQ(LogBrushToBytes(brush), QByteArray::fromHex("02000000ff00000004000000"));
  EXPECT_EQ(LogBrushFromBytes(LogBrushToBytes(brush)), brush);
}

// A record of the wrong length is refused even when it is longer (17 bytes for a pen), and the
// message gives the expected size and the actual one.
TEST(GdiTypes, ShortRecordsAreRefused) {
  struct TCase {
    const char* Name;
    void (*Read)();
    const char* Message;
  };
  const TCase cases[] = {
      {"font", [] { LogFontFromBytes(QByteArray(91, '\0')); },
       "LOGFONTW: expected 92 bytes, got 91"},
      {"pen", [] { LogPenFromBytes(QByteArray(17, '\0')); }, "LOGPEN: expected 16 bytes, got 17"},
      {"brush", [] { LogBrushFromBytes(QByteArray()); }, "LOGBRUSH: expected 12 bytes, got 0"},
  };
  for (const TCase& c : cases) {
    try {
      c.Read();
      // This is reached only if the reader returned without throwing.
      ADD_FAILURE() << c.Name;
    } catch (const EGdiError& e) {
      EXPECT_EQ(e.Message().toStdString(), c.Message) << c.Name;
    }
  }
}

TEST(GdiTypes, Colours) {
  // RGB puts red in the low byte, so 0x12, 0x34, 0x56 packs to 0x563412.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  // A system colour such as clBtnFace (0x8000000F) is looked up through GetSysColor rather than
  // read as an RGB value.
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clWindowText), 0u);
  EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu) << "passed through as the framework does";
  // DeviceColor keeps only the low 24 bits, so clNone's 0x1FFFFFFF becomes white.
  EXPECT_EQ(DeviceColor(0x1FFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(DeviceColor(COLORREF(clWindow)), RGB(255, 255, 255));
  EXPECT_EQ(clBtnFace, TColor(0x8000000F));
}

} // namespace
