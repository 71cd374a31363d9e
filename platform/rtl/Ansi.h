// Conversion between UTF-16 text and the "ANSI" code page of stored data, which is always
// Windows-1252. Bytes 0x00-0x7F and 0xA0-0xFF are the same code points in both; 0x80-0x9F map
// through one table. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control of the same value, as the operating system's conversion does, so every
// byte string survives a round trip.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// The character written for a code point that Windows-1252 cannot represent.
inline constexpr char AnsiReplacementChar = '?';

// The UTF-16 code unit of one Windows-1252 byte (every byte has one).
char16_t AnsiCharToUnicode(unsigned char c);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int UnicodeToAnsiChar(char32_t c);

QString AnsiToUnicode(QByteArrayView bytes);

// Unmappable code points (a surrogate pair counts as one) become AnsiReplacementChar.
QByteArray UnicodeToAnsi(QStringView text);

} // namespace platform
