// Exact decimal text: parsing, rounding and conversion from doubles.
#include "platform/data/DecimalText.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Exponents beyond this are refused so that a short text cannot ask for a huge expansion.
constexpr int MaxExponent = 1000;

// Only ASCII '0' to '9' count as digits, so any other character ends the digit run and the text is
// then refused.
bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Builds the canonical text of sign, digits (no point) and the position of the point counted
// from the left of digits (may be negative or beyond the end).
QString Compose(bool negative, QString digits, qsizetype pointPos) {
  // A point left of the digits is handled by padding zeros in front: digits "12345" with pointPos
  // -2 become "0012345" with the point at 0, which gives "0.0012345".
  if (pointPos < 0) {
    digits.prepend(QString(-pointPos, u'0'));
    pointPos = 0;
  }
  // A point past the end pads zeros at the back, so digits "15" with pointPos 3 give "150".
  if (pointPos > digits.size()) digits.append(QString(pointPos - digits.size(), u'0'));
  QString intPart = digits.left(pointPos);
  QString fracPart = digits.mid(pointPos);
  qsizetype lead = 0;
  while (lead < intPart.size() && intPart[lead] == u'0')
    ++lead;
  intPart = intPart.mid(lead);
  qsizetype end = fracPart.size();
  while (end > 0 && fracPart[end - 1] == u'0')
    --end;
  fracPart.truncate(end);
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  QString result = intPart;
  if (!fracPart.isEmpty()) result += u'.' + fracPart;
  // The minus is kept only for a non-zero result, so "-0.000" comes out as "0".
  if (negative && result != u"0") result.prepend(u'-');
  return result;
}

} // namespace

bool NormalizeDecimal(const QString& text, QString& canonical, QChar decimalSeparator) {
  const QString s = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  QString digits;
  qsizetype pointPos = -1;
  bool anyDigit = false;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    if (IsDigit(c)) {
      digits += c;
      anyDigit = true;
    } else if ((c == decimalSeparator || c == u'.') && pointPos < 0) {
      pointPos = digits.size();
    } else {
      break;
    }
  }
  // A sign or point alone, as "-" or ".", has no digit and is refused, while "5." and ".5" are
  // accepted.
  if (!anyDigit) return false;
  if (pointPos < 0) pointPos = digits.size();
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
      expNegative = s[i] == u'-';
      ++i;
    }
    int exponent = 0;
    bool expDigit = false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      exponent = exponent * 10 + (s[i].unicode() - u'0');
      expDigit = true;
      // Checked inside the loop, so a long run of exponent digits is refused before the int can
      // overflow.
      if (exponent > MaxExponent) return false;
    }
    if (!expDigit) return false;
    // The exponent only moves the point: "1.5e2" has digits "15" and point 1, which becomes 3 and
    // gives "150".
    pointPos += expNegative ? -exponent : exponent;
  }
  // Leftover text such as "12abc" is refused.
  if (i != s.size()) return false;
  canonical = Compose(negative, digits, pointPos);
  return true;
}

int DecimalScale(const QString& canonical) {
  const qsizetype point = canonical.indexOf(u'.');
  // "12.345" has its point at index 2 of 6 characters, so its scale is 6 - 2 - 1 = 3.
  return point < 0 ? 0 : static_cast<int>(canonical.size() - point - 1);
}

QString RoundDecimal(const QString& canonical, int scale) {
  if (scale < 0) scale = 0;
  // Texts that already have few enough decimals come back unchanged, which covers every integer.
  if (DecimalScale(canonical) <= scale) return canonical;
  const bool negative = canonical.startsWith(u'-');
  const QString magnitude = negative ? canonical.mid(1) : canonical;
  const qsizetype point = magnitude.indexOf(u'.');
  QString digits = magnitude.left(point) + magnitude.mid(point + 1, scale);
  // Only the first dropped digit decides, and it is applied to the magnitude, so halves go away
  // from zero: "-2.345" at scale 2 drops "5" and gives "-2.35".
  const bool roundUp = magnitude[point + 1 + scale] >= u'5';
  if (roundUp) {
    qsizetype k = digits.size() - 1;
    // The carry runs through nines: "9.96" at scale 1 keeps digits "99", rounds up to "100", and
    // Compose puts the point at 3 - 1 = 2, which gives "10".
    while (k >= 0 && digits[k] == u'9') {
      digits[k] = u'0';
      --k;
    }
    if (k < 0)
      digits.prepend(u'1');
    else
      digits[k] = QChar(digits[k].unicode() + 1);
  }
  return Compose(negative, digits, digits.size() - scale);
}

bool DoubleToDecimal(double value, QString& canonical) {
  if (!std::isfinite(value)) return false;
  // The 'g' form can use an exponent, such as "1e+20", which NormalizeDecimal expands; its point
  // is always '.', the default separator.
  return NormalizeDecimal(QString::number(value, 'g', 15), canonical);
}

bool DecimalToInt64(const QString& canonical, std::int64_t& value) {
  // toLongLong fails on whole numbers outside the int64 range, such as "9223372036854775808", so
  // ok reports that the value does not fit.
  const QString whole = RoundDecimal(canonical, 0);
  bool ok = false;
  value = whole.toLongLong(&ok);
  return ok;
}

} // namespace platform
