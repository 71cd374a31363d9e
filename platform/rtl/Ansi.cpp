// Windows-1252 conversion tables and loops.
#include "platform/rtl/Ansi.h"

#include <array>

namespace platform {

namespace {

// Only bytes in this range go through the table; every other byte equals its code point.
constexpr unsigned char FirstTableByte = 0x80;
constexpr unsigned char LastTableByte = 0x9F;

// Code points of bytes 0x80-0x9F; the undefined bytes carry the C1 control of their own value.
constexpr std::array<char16_t, LastTableByte - FirstTableByte + 1> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

} // namespace

// For example, 0x80 gives 0x20AC, while 0x41 and 0xE9 come back unchanged.
char16_t AnsiCharToUnicode(unsigned char c) {
  if (c >= FirstTableByte && c <= LastTableByte) return HighControlRange[c - FirstTableByte];
  return c;
}

// Code points below 0x80 or in 0xA0-0xFF map to themselves; the rest are searched in the table.
// For example, 0x20AC gives 0x80 and 0x81 gives 0x81, but 0x85 gives -1 because its slot holds
// 0x2026, and anything above 0xFF not in the table gives -1.
int UnicodeToAnsiChar(char32_t c) {
  if (c < FirstTableByte || (c > LastTableByte && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < HighControlRange.size(); ++i)
    if (HighControlRange[i] == c) return static_cast<int>(FirstTableByte + i);
  return -1;
}

QString AnsiToUnicode(QByteArrayView bytes) {
  // There is one code unit per byte, and the loop writes every unit.
  QString result(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = AnsiCharToUnicode(static_cast<unsigned char>(bytes[i]));
  return result;
}

QByteArray UnicodeToAnsi(QStringView text) {
  QByteArray result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // A valid pair is joined so that one supplementary code point yields one replacement byte, not
    // two. A lone surrogate maps to -1 and becomes '?'.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const int b = UnicodeToAnsiChar(c);
    result.append(b < 0 ? AnsiReplacementChar : static_cast<char>(b));
  }
  return result;
}

} // namespace platform
