// The lexer of the text form format (see Parser.h).
#include "platform/rtl/Parser.h"

#include "platform/rtl/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Identifiers are ASCII only, so a non-ASCII letter falls through to a single Char token.
bool IsIdentStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool IsIdentChar(QChar c) {
  return IsIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool IsDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

// For a decimal number outside a double's range: true when its magnitude is too large (rather
// than too small). The value is 0.d1d2... x 10^(m + e), where m counts the integer digits after
// leading zeros (or, negated, the zeros that follow the point) and e is the written exponent.
bool DecimalTooLarge(const QByteArray& text) {
  // Worked example: "1e400" gives whole "1", magnitude 1, exponent 400, and 400 > -1 means too
  // large; "0.0001e-400" gives three zeros after the point, so magnitude -3, and -400 > 3 fails,
  // so too small.
  qsizetype cut = text.indexOf('e');
  if (cut < 0) cut = text.indexOf('E');
  QByteArray mantissa = cut < 0 ? text : text.left(cut);
  if (mantissa.startsWith('-') || mantissa.startsWith('+')) mantissa.remove(0, 1);
  const qsizetype point = mantissa.indexOf('.');
  const QByteArray whole = point < 0 ? mantissa : mantissa.left(point);
  const QByteArray fraction = point < 0 ? QByteArray() : mantissa.mid(point + 1);
  qsizetype leading = 0;
  while (leading < whole.size() && whole[leading] == '0')
    ++leading;
  std::int64_t magnitude = whole.size() - leading;
  if (magnitude == 0) {
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction[zeros] == '0')
      ++zeros;
    // A mantissa of zeros only is zero, which is never too large.
    if (zeros == fraction.size()) return false; // zero
    magnitude = -zeros;
  }
  std::int64_t exponent = 0;
  if (cut >= 0) {
    const char* first = text.constData() + cut + 1;
    const char* last = text.constData() + text.size();
    if (first < last && *first == '+') ++first;
    // A leading '+' is stepped over above; a '-' is read by from_chars as part of the number.
    const auto [ptr, ec] = std::from_chars(first, last, exponent);
    (void)ptr;
    // An exponent beyond int64 puts the value far outside either end.
    if (ec == std::errc::result_out_of_range) return first < last && *first != '-';
  }
  // magnitude + exponent > 0, without overflow: magnitude is bounded by the text's length.
  return exponent > -magnitude;
}

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Compared ignoring case, so "-inf" and "-Inf" also lex as a Float; a bare "INF" stays a Symbol.
const QString NegInfSuffix = QStringLiteral("INF");

// Longest token text an error message quotes before eliding the rest.
constexpr qsizetype MaxQuotedToken = 40;

} // namespace

namespace {

// Function-local statics shared by every TParser in the process, so SetMaxValueLength changes the
// bound for all later reads.
qsizetype& ValueLengthBound() {
  static qsizetype characters = TParser::DefaultMaxValueLength;
  return characters;
}

QString& ValueLengthRaise() {
  static QString raise;
  return raise;
}

} // namespace

void TParser::SetMaxValueLength(qsizetype Characters, const QString& Raise) {
  ValueLengthBound() = Characters;
  ValueLengthRaise() = Raise;
}

qsizetype TParser::MaxValueLength() {
  return ValueLengthBound();
}

// With the default bound the message reads "...more than 1048576 characters...", with "; " and the
// Raise text appended when Raise is not empty.
void TParser::ValueTooLong(int line) const {
  QString message =
      QStringLiteral("A text value holds more than %1 characters, the most a form's value holds")
          .arg(ValueLengthBound());
  if (!ValueLengthRaise().isEmpty()) message += QStringLiteral("; ") + ValueLengthRaise();
  ErrorAt(line, message);
}

TParser::TParser(QString text) : FText(std::move(text)) {
  // The size check runs before any scanning, so an oversized text throws from the constructor and
  // no token is read.
  if (FText.size() > MaxTextLength) ErrorAt(1, QStringLiteral("Form text too large"));
  // Starting FPos at 1 skips the byte-order mark without copying the text.
  if (!FText.isEmpty() && FText.at(0) == QChar(0xFEFF)) FPos = 1;
  // Priming the first token here means Token() is valid as soon as the parser exists.
  NextToken();
}

void TParser::SkipBlanks() {
  while (!AtEnd()) {
    const QChar c = FText.at(FPos);
    // Lines are counted only on '\n'; '\r' is skipped as a blank, so a CRLF pair counts as one
    // line.
    if (c == QLatin1Char('\n')) {
      ++FLine;
    } else if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r')) {
      return;
    }
    ++FPos;
  }
}

TToken TParser::NextToken() {
  SkipBlanks();
  // The line is taken after the blanks are skipped, so errors name the line where the token
  // starts.
  FTokenLine = FLine;
  FTokenString.clear();
  FTokenChar = QChar();
  FTokenHex = false;
  // At the end every further call returns EndOfFile again.
  if (AtEnd()) return FToken = TToken::EndOfFile;

  const QChar c = FText.at(FPos);
  if (IsIdentStart(c)) {
    const qsizetype start = FPos;
    while (!AtEnd() && IsIdentChar(FText.at(FPos)))
      ++FPos;
    FTokenString = FText.mid(start, FPos - start);
    return FToken = TToken::Symbol;
  }
  if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
    ScanString();
    return FToken = TToken::String;
  }
  // A '$' with no hex digit after it becomes a Char token. The '$' stays in FTokenString, and
  // TokenInt steps over it.
  if (c == QLatin1Char('$') && HexValue(Peek(1)) >= 0) {
    const qsizetype start = FPos++;
    while (!AtEnd() && HexValue(FText.at(FPos)) >= 0)
      ++FPos;
    FTokenString = FText.mid(start, FPos - start);
    FTokenHex = true;
    return FToken = TToken::Integer;
  }
  // Negative infinity, as the writer spells it.
  if (c == QLatin1Char('-') &&
      FText.mid(FPos + 1, 3).compare(NegInfSuffix, Qt::CaseInsensitive) == 0 &&
      !IsIdentChar(Peek(4))) {
    // Reached only when no identifier character follows "INF", so "-INFO" lexes as a '-' Char and
    // then a Symbol.
    FTokenString = FText.mid(FPos, 4);
    FPos += 4;
    return FToken = TToken::Float;
  }
  // A '-' must touch its digit: "- 5" gives a '-' Char and then the Integer 5.
  if (IsDigit(c) || (c == QLatin1Char('-') && IsDigit(Peek(1)))) {
    ScanNumber();
    return FToken;
  }
  FTokenChar = c;
  FTokenString = QString(c);
  ++FPos;
  return FToken = TToken::Char;
}

void TParser::ScanString() {
  // Errors here name FLine, the line being scanned, which can differ from the token's start line.
  const auto invalid = [this] { ErrorAt(FLine, QStringLiteral("Invalid string constant")); };
  // Quoted runs and #codes that touch are joined into one token, so 'a'#13#10'b' decodes to a, CR,
  // LF, b; any other character, a blank included, ends the string.
  while (!AtEnd()) {
    const QChar c = FText.at(FPos);
    if (c == QLatin1Char('\'')) {
      ++FPos;
      for (;;) {
        if (AtEnd()) invalid();
        const QChar q = FText.at(FPos);
        // A quoted run cannot cross a line break.
        if (q == QLatin1Char('\n') || q == QLatin1Char('\r')) invalid();
        ++FPos;
        if (q == QLatin1Char('\'')) {
          // A doubled quote stands for one quote: 'it''s' decodes to it's.
          if (Peek() != QLatin1Char('\'')) break;
          ++FPos;
        }
        FTokenString.append(q);
      }
    } else if (c == QLatin1Char('#')) {
      ++FPos;
      std::uint32_t code = 0;
      int digits = 0;
      if (Peek() == QLatin1Char('$')) {
        ++FPos;
        // Because the code is checked after each digit, a long digit run is refused before the
        // uint32 can overflow; "#$0D" and "#13" both give code 13.
        for (int h; (h = HexValue(Peek())) >= 0; ++FPos, ++digits) {
          code = code * 16 + std::uint32_t(h);
          if (code > 0xFFFF) invalid();
        }
      } else {
        for (; IsDigit(Peek()); ++FPos, ++digits) {
          code = code * 10 + std::uint32_t(Peek().unicode() - '0');
          if (code > 0xFFFF) invalid();
        }
      }
      // A '#' or '#$' with no digits after it is refused.
      if (digits == 0) invalid();
      FTokenString.append(QChar(char16_t(code)));
    } else {
      return;
    }
  }
}

void TParser::ScanNumber() {
  const qsizetype start = FPos;
  if (Peek() == QLatin1Char('-')) ++FPos;
  while (IsDigit(Peek()))
    ++FPos;
  FToken = TToken::Integer;
  // A fraction needs a digit after the '.', so "3.x" lexes as Integer 3, then '.' as a Char.
  if (Peek() == QLatin1Char('.') && IsDigit(Peek(1))) {
    FPos += 2;
    while (IsDigit(Peek()))
      ++FPos;
    FToken = TToken::Float;
  }
  const QChar e = Peek();
  if (e == QLatin1Char('e') || e == QLatin1Char('E')) {
    // The exponent is taken only when a digit follows the optional sign; "2e" lexes as Integer 2
    // followed by the Symbol "e".
    qsizetype ahead = 1;
    if (Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) ahead = 2;
    if (IsDigit(Peek(ahead))) {
      FPos += ahead;
      while (IsDigit(Peek()))
        ++FPos;
      FToken = TToken::Float;
    }
  }
  // The token text keeps the sign and the exponent exactly as written.
  FTokenString = FText.mid(start, FPos - start);
}

std::int64_t TParser::TokenInt() const {
  const QByteArray ascii = FTokenString.toLatin1();
  if (FTokenHex) {
    std::uint64_t value = 0;
    // Skips the '$'. Parsing as unsigned and then casting lets $FFFFFFFFFFFFFFFF read as -1.
    const char* first = ascii.constData() + 1;
    const char* last = ascii.constData() + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, 16);
    // Hex values wider than 64 bits make from_chars report out of range, which raises here.
    if (ec != std::errc() || ptr != last) Error(QStringLiteral("Invalid property value"));
    return static_cast<std::int64_t>(value);
  }
  std::int64_t value = 0;
  const char* last = ascii.constData() + ascii.size();
  // A decimal value must fit int64: "-9223372036854775808" is accepted, and one lower is refused.
  const auto [ptr, ec] = std::from_chars(ascii.constData(), last, value, 10);
  if (ec != std::errc() || ptr != last) Error(QStringLiteral("Invalid property value"));
  return value;
}

double TParser::TokenFloat() const {
  // Hex integers go through TokenInt, since the decimal float parse below does not accept '$'.
  if (FToken == TToken::Integer && FTokenHex) return double(TokenInt());
  if (FTokenString.startsWith(QLatin1Char('-')) &&
      FTokenString.mid(1).compare(NegInfSuffix, Qt::CaseInsensitive) == 0)
    return -std::numeric_limits<double>::infinity();
  const QByteArray ascii = FTokenString.toLatin1();
  double value = 0;
  const char* last = ascii.constData() + ascii.size();
  const auto [ptr, ec] = std::from_chars(ascii.constData(), last, value);
  // Too small a magnitude reads as zero; too large a one is no value.
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || ptr != last ||
      std::isinf(value) || (ec == std::errc::result_out_of_range && DecimalTooLarge(ascii)))
    Error(QStringLiteral("Invalid property value"));
  return value;
}

bool TParser::TokenSymbolIs(const QString& symbol) const {
  return FToken == TToken::Symbol && FTokenString.compare(symbol, Qt::CaseInsensitive) == 0;
}

void TParser::CheckChar(char c) const {
  if (!IsChar(c)) ErrorExpected(QStringLiteral("'%1'").arg(QLatin1Char(c)));
}

void TParser::CheckSymbol() const {
  if (FToken != TToken::Symbol) ErrorExpected(QStringLiteral("identifier"));
}

void TParser::CheckSymbolIs(const QString& symbol) const {
  if (!TokenSymbolIs(symbol)) ErrorExpected(QStringLiteral("'%1'").arg(symbol));
}

QString TParser::TokenDescription() const {
  switch (FToken) {
  case TToken::EndOfFile:
    return QStringLiteral("end of file");
  case TToken::String: {
    // Long strings are cut to 40 characters and shown with "...".
    QString shown = FTokenString.left(MaxQuotedToken);
    if (FTokenString.size() > MaxQuotedToken) shown += QStringLiteral("...");
    return QStringLiteral("string '%1'").arg(shown);
  }
  case TToken::Char:
    // Control characters are shown as codes, so a tab appears as #9.
    if (FTokenChar.unicode() < 32) return QStringLiteral("#%1").arg(FTokenChar.unicode());
    return QStringLiteral("'%1'").arg(FTokenChar);
  default: {
    QString shown = FTokenString.left(MaxQuotedToken);
    if (FTokenString.size() > MaxQuotedToken) shown += QStringLiteral("...");
    return QStringLiteral("'%1'").arg(shown);
  }
  }
}

void TParser::Error(const QString& message) const {
  ErrorAt(FTokenLine, message);
}

void TParser::ErrorAt(int line, const QString& message) const {
  // Every lexer and parser error leaves as an EReadError prefixed "Line N: ".
  throw EReadError(QStringLiteral("Line %1: %2").arg(line).arg(message));
}

void TParser::ErrorExpected(const QString& what) const {
  Error(QStringLiteral("%1 expected but %2 found").arg(what, TokenDescription()));
}

QByteArray TParser::ReadBinary() {
  CheckChar('{');
  QByteArray data;
  int high = -1;
  for (;;) {
    // Reads raw characters rather than tokens, since scanning the current '{' already moved FPos
    // past it; that way "0A1B" is not lexed as a number or a symbol.
    SkipBlanks();
    if (AtEnd()) ErrorAt(FLine, QStringLiteral("Invalid binary value"));
    const QChar c = FText.at(FPos);
    if (c == QLatin1Char('}')) break;
    const int nibble = HexValue(c);
    if (nibble < 0) ErrorAt(FLine, QStringLiteral("Invalid binary value"));
    ++FPos;
    if (high < 0) {
      high = nibble;
    } else {
      // Digit pairs form bytes high nibble first: "0A1B" gives 0x0A, 0x1B.
      data.append(char(high * 16 + nibble));
      high = -1;
    }
  }
  // An odd count of hex digits leaves one half-byte over and is refused.
  if (high >= 0) ErrorAt(FLine, QStringLiteral("Invalid binary value"));
  // Steps past '}' and loads the next token, so the caller continues with whatever follows the
  // block.
  ++FPos;
  NextToken();
  return data;
}

} // namespace platform
