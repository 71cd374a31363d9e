// Number <-> text conversion and Format; see Format.h. Doubles become decimal digits once
// (DecimalDigits.h) and all rounding for display happens on those digits.
#include "platform/rtl/Format.h"

#include "platform/rtl/DecimalDigits.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace platform {

using detail::TDecimal;

namespace {

// Significant digits a double holds, the most any double conversion shows.
constexpr int kDoublePrecision = 15;
// Decimals accepted by the fixed formats.
constexpr int kMaxDecimals = 18;
// Largest minimum exponent width.
constexpr int kMaxExponentDigits = 4;
// Significant digits of a currency amount (its whole int64).
constexpr int kCurrencyPrecision = 19;
// FormatFloat falls back to general format when the integer part needs more digits than this.
constexpr int kMaxFormatFloatDigits = 18;
// Default precisions of Format's float specifiers.
constexpr int kFormatExponentPrecision = 15;
constexpr int kFormatExponentDigits = 3;
constexpr int kFormatGeneralPrecision = 15;
constexpr int kFormatFixedDecimals = 2;
// Hexadecimal digits of a pointer on this 64-bit platform.
constexpr int kPointerHexDigits = 16;

// Currency layouts: 'C' stands for the currency string, 'N' for the unsigned number.
constexpr std::array<std::string_view, 4> kPositiveCurrencyLayouts = {"CN", "NC", "C N", "N C"};
constexpr std::array<std::string_view, 16> kNegativeCurrencyLayouts = {
    "(CN)", "-CN",  "C-N",  "CN-",  "(NC)", "-NC",  "N-C",   "NC-",
    "-N C", "-C N", "N C-", "C N-", "C -N", "N- C", "(C N)", "(N C)"};

const QString kSignMinus = QStringLiteral("-");

// ---------------------------------------------------------------------------------------------
// Digit helpers

char DigitAt(const TDecimal& D, int Index) {
  // Indexes outside Digits read as '0', so callers can ask for positions before the first or after
  // the last stored digit and get zero-fill. For example, with Digits "12" and Exponent 4,
  // positions 2 and 3 give '0' and IntegerPart yields "1200".
  return Index >= 0 && Index < static_cast<int>(D.Digits.size())
             ? D.Digits[static_cast<std::size_t>(Index)]
             : '0';
}

// The digits left of the decimal point, without grouping; empty when the value is below 1.
QString IntegerPart(const TDecimal& D) {
  QString s;
  // Runs Exponent times, so a value below 1 (Exponent zero or negative) gives an empty string.
  // Positions past the stored digits come back as zeros from DigitAt.
  for (int i = 0; i < D.Exponent; ++i)
    s += QLatin1Char(DigitAt(D, i));
  return s;
}

// Count digits after the decimal point, zero-filled.
QString FractionPart(const TDecimal& D, int Count) {
  QString s;
  // Fraction digit i sits at position Exponent + i. For 0.001 (Digits "1", Exponent -2) and Count
  // 3, positions -2, -1 and 0 give "001".
  for (int i = 0; i < Count; ++i)
    s += QLatin1Char(DigitAt(D, D.Exponent + i));
  return s;
}

// Number of digits after the decimal point that the value really has.
int FractionLength(const TDecimal& D) {
  // For Digits "12345" with Exponent 2 (12.345) this is 3. An Exponent at or beyond the digit
  // count gives 0, so integers show no fraction.
  return std::max(0, static_cast<int>(D.Digits.size()) - D.Exponent);
}

// Puts the separator after a digit when the number of digits still to come is a positive multiple
// of three: "1234567" becomes "1,234,567". The input must be plain digits without sign.
QString GroupThousands(const QString& Digits, QChar Separator) {
  QString s;
  const qsizetype n = Digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    s += Digits[i];
    const qsizetype rest = n - 1 - i;
    if (rest > 0 && rest % 3 == 0) s += Separator;
  }
  return s;
}

// Writes '-' for negative exponents and '+' only when AlwaysSign, then pads the magnitude with
// zeros to MinDigits. For example, (-5, 3, true) gives "-005" and (12, 0, false) gives "12".
QString ExponentText(int Exponent, int MinDigits, bool AlwaysSign) {
  QString s;
  if (Exponent < 0)
    s += QLatin1Char('-');
  else if (AlwaysSign)
    s += QLatin1Char('+');
  QString digits = QString::number(std::abs(Exponent));
  if (digits.size() < MinDigits)
    digits.prepend(QString(MinDigits - digits.size(), QLatin1Char('0')));
  return s + digits;
}

// Number comes in unsigned; the sign is only what the chosen layout shows. A layout index outside
// either table falls back to layout 0.
QString ApplyCurrency(const QString& Number, bool Negative, const TFormatSettings& Settings) {
  const std::string_view layout =
      Negative ? kNegativeCurrencyLayouts[Settings.NegCurrFormat < kNegativeCurrencyLayouts.size()
                                              ? Settings.NegCurrFormat
                                              : 0]
               : kPositiveCurrencyLayouts[Settings.CurrencyFormat < kPositiveCurrencyLayouts.size()
                                              ? Settings.CurrencyFormat
                                              : 0];
  QString s;
  // 'C' becomes the currency string and 'N' the number; any other layout character is copied.
  // Layout "C -N" with "$" and "5.00" gives "$ -5.00".
  for (char c : layout) {
    if (c == 'C')
      s += Settings.CurrencyString;
    else if (c == 'N')
      s += Number;
    else
      s += QLatin1Char(c);
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// FloatToText: D holds the value already limited to Precision significant digits.

QString GeneralText(const TDecimal& D, int Precision, int ExpDigits,
                    const TFormatSettings& Settings) {
  // Zero prints as a bare "0", with no sign, decimals or exponent, whatever the precision.
  if (D.IsZero()) return QStringLiteral("0");
  QString s = D.Negative ? kSignMinus : QString();
  // sciExponent is the power of ten of the first digit. 0.00001 (Digits "1", Exponent -4) has -5
  // and prints "1E-5" with ExpDigits 0. 0.0001 has -4 and stays "0.0001". 1E15 at Precision 15 has
  // 15 and switches to scientific.
  const int sciExponent = D.Exponent - 1;
  if (sciExponent >= Precision || sciExponent < -4) {
    s += QLatin1Char(D.Digits[0]);
    // Only the stored digits are shown, so a single digit gets no separator and no trailing zeros
    // are added.
    if (D.Digits.size() > 1) {
      s += Settings.DecimalSeparator;
      s += QLatin1String(D.Digits.data() + 1, static_cast<qsizetype>(D.Digits.size() - 1));
    }
    s += QLatin1Char('E');
    s += ExponentText(sciExponent, ExpDigits, false);
    return s;
  }
  const QString whole = IntegerPart(D);
  // A value below 1 has an empty integer part, which shows as "0".
  s += whole.isEmpty() ? QStringLiteral("0") : whole;
  const int fraction = FractionLength(D);
  if (fraction > 0) {
    s += Settings.DecimalSeparator;
    s += FractionPart(D, fraction);
  }
  return s;
}

// Always shows Precision digits, one before the separator, padding with zeros through DigitAt. The
// exponent always carries its sign. With Precision 4 and ExpDigits 2, 123.4 gives "1.234E+02".
// Zero gives "0.000E+00".
QString ExponentFormText(const TDecimal& D, int Precision, int ExpDigits,
                         const TFormatSettings& Settings) {
  QString s = D.Negative ? kSignMinus : QString();
  s += QLatin1Char(DigitAt(D, 0));
  if (Precision > 1) {
    s += Settings.DecimalSeparator;
    for (int i = 1; i < Precision; ++i)
      s += QLatin1Char(DigitAt(D, i));
  }
  s += QLatin1Char('E');
  s += ExponentText(D.IsZero() ? 0 : D.Exponent - 1, ExpDigits, true);
  return s;
}

// D is taken by value because the fixed branch rounds it in place.
QString FloatToText(TDecimal D, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings) {
  switch (Format) {
  case ffGeneral:
    return GeneralText(D, Precision, std::clamp(Digits, 0, kMaxExponentDigits), Settings);
  case ffExponent:
    return ExponentFormText(D, Precision, std::clamp(Digits, 0, kMaxExponentDigits), Settings);
  case ffFixed:
  case ffNumber:
  case ffCurrency: {
    // The fixed formats give way to general format when the integer part has more digits than
    // Precision. 1E20 at Precision 15 has Exponent 21 and prints "1E20", with no exponent padding.
    if (D.Exponent > Precision) return GeneralText(D, Precision, 0, Settings);
    const int decimals = std::clamp(Digits, 0, kMaxDecimals);
    // Rounding to the requested decimals works on the decimal digits. This happens after the
    // caller's limit to Precision significant digits, so there is no second trip through binary.
    detail::RoundDecimalsHalfAway(D, decimals);
    QString whole = IntegerPart(D);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    // Only ffNumber and ffCurrency group thousands. ffFixed keeps the plain digits.
    QString number = Format == ffFixed ? whole : GroupThousands(whole, Settings.ThousandSeparator);
    if (decimals > 0) {
      number += Settings.DecimalSeparator;
      number += FractionPart(D, decimals);
    }
    // For currency the layout decides where the sign goes. The other two formats prepend '-'.
    if (Format == ffCurrency) return ApplyCurrency(number, D.Negative, Settings);
    return D.Negative ? kSignMinus + number : number;
  }
  }
  // Reached only for a Format value outside the listed cases; the result is then empty.
  return QString();
}

// NaN and infinities as the framework spells them; empty for finite values.
QString NonFiniteText(double Value) {
  // Callers return this text before any digit conversion, as NaN and infinities have no decimal
  // digits.
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  return QString();
}

// ---------------------------------------------------------------------------------------------
// FormatFloat / FormatCurr

// Splits at ';' outside quoted text.
std::vector<QString> SplitSections(const QString& Fmt) {
  // Starts with one empty section, so an empty Fmt yields one empty section. Quote characters stay
  // in the section text for ReadLayout and RenderSection. An unclosed quote keeps everything after
  // it, including ';', in the current section. "0.00;(0.00);'zero'" gives three sections.
  std::vector<QString> sections(1);
  QChar quote;
  for (QChar c : Fmt) {
    if (!quote.isNull()) {
      // Only the character that opened the quote closes it, so the other quote character inside is
      // plain text.
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char(';')) {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

bool IsExponentAt(const QString& S, qsizetype I) {
  return (S[I] == QLatin1Char('E') || S[I] == QLatin1Char('e')) && I + 1 < S.size() &&
         (S[I + 1] == QLatin1Char('+') || S[I + 1] == QLatin1Char('-'));
}

// What a section asks for, read once before formatting.
struct TSectionLayout {
  int IntegerPlaces = 0;    // placeholders before the decimal point
  int MinIntegerDigits = 0; // from the first '0' before the point
  int Decimals = 0;         // placeholders after the point
  int MinDecimals = 0;      // up to the last '0' after the point
  // Set by a ',' anywhere before the exponent and outside quotes. Its position does not matter.
  bool Thousands = false;
  // Set by the first E+, E-, e+ or e-. Reading stops there.
  bool Scientific = false;
  int ExponentDigits = 0; // '0's after E+ / E-
};

// "#,##0.0#" gives IntegerPlaces 4, MinIntegerDigits 1, Decimals 2, MinDecimals 1 and Thousands
// set.
TSectionLayout ReadLayout(const QString& S) {
  TSectionLayout l;
  bool afterPoint = false;
  int firstZero = -1;
  for (qsizetype i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype end = S.indexOf(c, i + 1);
      // Skips the quoted text. An unclosed quote skips the rest of the section.
      i = end < 0 ? S.size() : end;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (afterPoint) {
        ++l.Decimals;
        // MinDecimals is the position of the last '0', so a '#' before it is also required. ".#0"
        // has MinDecimals 2.
        if (c == QLatin1Char('0')) l.MinDecimals = l.Decimals;
      } else {
        // Every integer placeholder from the first '0' on counts as required, '#' included. "0#"
        // gives MinIntegerDigits 2.
        if (c == QLatin1Char('0') && firstZero < 0) firstZero = l.IntegerPlaces;
        ++l.IntegerPlaces;
      }
    } else if (c == QLatin1Char('.')) {
      // A second '.' changes nothing; the point stays passed.
      afterPoint = true;
    } else if (c == QLatin1Char(',')) {
      l.Thousands = true;
    } else if (IsExponentAt(S, i)) {
      l.Scientific = true;
      qsizetype j = i + 2;
      while (j < S.size() && S[j] == QLatin1Char('0')) {
        ++l.ExponentDigits;
        ++j;
      }
      // Placeholders after the exponent digits do not count towards the layout.
      break;
    }
  }
  if (firstZero >= 0) l.MinIntegerDigits = l.IntegerPlaces - firstZero;
  // Capped at kMaxExponentDigits, the same cap the FloatToStrF formats use.
  l.ExponentDigits = std::min(l.ExponentDigits, kMaxExponentDigits);
  return l;
}

// Writes the section with integer digits Whole (already padded), fraction digits Fraction
// (already trimmed) and, for scientific sections, the exponent text.
QString RenderSection(const QString& S, const TSectionLayout& L, const QString& Whole,
                      const QString& Fraction, int Exponent, const TFormatSettings& Settings) {
  QString out;
  const int wholeLen = static_cast<int>(Whole.size());
  // Scientific sections never group, even with a ','.
  const bool group = L.Thousands && !L.Scientific;
  int integerSeen = 0;
  int fractionSeen = 0;
  bool afterPoint = false;
  bool pointDone = false;
  // Uses the same separator rule as GroupThousands, counting the digits still to come in Whole.
  auto emitWholeDigit = [&](int Index) {
    out += Whole[Index];
    const int rest = wholeLen - 1 - Index;
    if (group && rest > 0 && rest % 3 == 0) out += Settings.ThousandSeparator;
  };
  for (qsizetype i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype end = S.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? S.size() : end;
      out += S.mid(i + 1, stop - i - 1);
      i = stop;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (afterPoint) {
        // Fraction has already been trimmed to MinDecimals, so placeholders past its end print
        // nothing.
        if (fractionSeen < Fraction.size()) out += Fraction[fractionSeen];
        ++fractionSeen;
      } else {
        // Placeholder k shows digit wholeLen - IntegerPlaces + k; the first one also shows the
        // digits that have no placeholder of their own.
        const int index = wholeLen - L.IntegerPlaces + integerSeen;
        // With Whole "12345" and three placeholders, the first placeholder has index 2 and also
        // emits digits 0 and 1, giving "12345". With Whole "5" and "##0", the indexes are -2, -1
        // and 0, so only the last placeholder prints. Whole is already padded to MinIntegerDigits,
        // so a '#' with a negative index stays blank.
        if (integerSeen == 0)
          for (int k = 0; k < index; ++k)
            emitWholeDigit(k);
        if (index >= 0) emitWholeDigit(index);
        ++integerSeen;
      }
    } else if (c == QLatin1Char('.')) {
      // The separator appears only when there are fraction digits. "0.##" shows 5 as "5", and only
      // the first '.' can emit it.
      if (!pointDone && !Fraction.isEmpty()) out += Settings.DecimalSeparator;
      afterPoint = true;
      pointDone = true;
    } else if (c == QLatin1Char(',')) {
      // Only switches grouping on.
    } else if (L.Scientific && IsExponentAt(S, i)) {
      out += c;
      // The minus appears for negative exponents whatever sign the format has; '+' is forced only
      // by E+. The loop then skips the sign and the run of '0's. The final decrement offsets the
      // loop's own increment.
      out += ExponentText(Exponent, L.ExponentDigits, S[i + 1] == QLatin1Char('+'));
      i += 2;
      while (i < S.size() && S[i] == QLatin1Char('0'))
        ++i;
      --i;
    } else {
      // Anything else, such as '%', '-', '(' or spaces, is copied as written.
      out += c;
    }
  }
  return out;
}

// Formats Exact (the value's full decimal) with the sections of Fmt; General formats the value
// when the format has no usable section or the number is too large for a picture.
QString FormatDecimal(const QString& Fmt, const TDecimal& Exact,
                      const std::function<QString()>& General, const TFormatSettings& Settings) {
  const std::vector<QString> sections = SplitSections(Fmt);
  auto usable = [&](std::size_t Index) {
    return Index < sections.size() && !sections[Index].isEmpty();
  };
  // An empty first section, including an empty Fmt, means the general fallback.
  if (!usable(0)) return General();
  std::size_t index = 0;
  // Picks the zero section for an exact zero and the negative section for negatives, but only when
  // that section is non-empty. Otherwise the positive section is used.
  if (Exact.IsZero() && usable(2))
    index = 2;
  else if (Exact.Negative && usable(1))
    index = 1;

  for (;;) {
    const QString& section = sections[index];
    const TSectionLayout layout = ReadLayout(section);
    // Each pass starts again from Exact, so switching sections below does not round twice.
    TDecimal d = Exact;
    int exponent = 0;
    QString whole;
    QString fraction;
    if (layout.Scientific) {
      // At least one integer digit. The value is rounded to integer plus decimal placeholders in
      // significant digits. 12345 with "0.00E+00" keeps "123" (Exponent 5), so the exponent is 4:
      // "1.23E+04". With "00.0E+0" it is "12.3E+3".
      const int integerDigits = std::max(layout.IntegerPlaces, 1);
      detail::RoundSignificantHalfAway(d, integerDigits + layout.Decimals);
      // Zero keeps exponent 0, as it has no meaningful Exponent.
      if (!d.IsZero()) exponent = d.Exponent - integerDigits;
      for (int i = 0; i < integerDigits; ++i)
        whole += QLatin1Char(DigitAt(d, i));
      for (int i = 0; i < layout.Decimals; ++i)
        fraction += QLatin1Char(DigitAt(d, integerDigits + i));
    } else {
      // Non-scientific sections give up on values with more than 18 integer digits and use the
      // general text.
      if (Exact.Exponent > kMaxFormatFloatDigits) return General();
      detail::RoundDecimalsHalfAway(d, layout.Decimals);
      whole = IntegerPart(d);
      fraction = FractionPart(d, layout.Decimals);
      // Whole is empty below 1, so "#.##" shows 0.5 as ".5" while "0.##" pads it to "0.5".
      if (whole.size() < layout.MinIntegerDigits)
        whole.prepend(QString(layout.MinIntegerDigits - whole.size(), QLatin1Char('0')));
    }
    // Trailing zeros are dropped down to MinDecimals. "0.0#" shows 1.50 as "1.5", while "0.00"
    // keeps "1.50".
    while (fraction.size() > layout.MinDecimals && fraction.endsWith(QLatin1Char('0')))
      fraction.chop(1);
    // A value that rounds to zero is shown as zero: by the zero section when there is one,
    // otherwise by the positive section without a sign.
    if (d.IsZero() && index != 2 && !Exact.IsZero()) {
      // The switch ends the loop within three passes: from 1 it moves to 2 or 0, from 0 to 2 or it
      // renders, and at 2 the condition is false.
      if (usable(2)) {
        index = 2;
        continue;
      }
      if (index == 1) {
        index = 0;
        continue;
      }
    }
    QString text = RenderSection(section, layout, whole, fraction, exponent, Settings);
    // Only the positive section gets an automatic minus. A negative or zero section shows a sign
    // only through its own literals, so -5 with "0;0" prints "5".
    if (index == 0 && d.Negative) text.prepend(kSignMinus);
    return text;
  }
}

// ---------------------------------------------------------------------------------------------
// Parsing

bool IsAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Reads an integer: decimal up to MaxDecimalPositive (one more when negative), or hexadecimal up
// to Bits bits, a bit pattern that wraps into the signed range ("$FFFFFFFF" is -1 for 32 bits).
bool ParseInteger(const QString& S, std::uint64_t MaxDecimalPositive, int Bits, std::int64_t& Out) {
  // Only spaces are skipped, and only in front. Trailing blanks or any other character make the
  // text invalid.
  qsizetype i = 0;
  while (i < S.size() && S[i] == QLatin1Char(' '))
    ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == QLatin1Char('+') || S[i] == QLatin1Char('-'))) {
    negative = S[i] == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < S.size() && S[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i + 1 < S.size() && S[i] == QLatin1Char('0') &&
             (S[i + 1] == QLatin1Char('x') || S[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  // Empty text, or a sign or hex prefix with nothing after it, is not a number.
  if (i >= S.size()) return false;
  // Shifting a 64-bit one by 64 is undefined, hence the separate case. For 32 bits the hex limit
  // is 0xFFFFFFFF, whatever the sign.
  const std::uint64_t maxHex =
      Bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << Bits) - 1;
  // A negative decimal may reach one past the positive maximum, so "-2147483648" fits 32 bits
  // while "2147483648" does not.
  const std::uint64_t limit = hex ? maxHex : MaxDecimalPositive + (negative ? 1 : 0);
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  for (; i < S.size(); ++i) {
    const int digit = hex ? HexValue(S[i]) : (IsAsciiDigit(S[i]) ? S[i].unicode() - u'0' : -1);
    if (digit < 0) return false;
    // Tests magnitude * base + digit <= limit without overflowing. With limit 2147483647 and
    // magnitude 214748364, digit 7 passes ((2147483647 - 7) / 10 = 214748364) but digit 8 fails
    // (214748363).
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
  }
  // A negative value is the two's complement of its magnitude, done in unsigned arithmetic.
  std::uint64_t bits = negative ? std::uint64_t{0} - magnitude : magnitude;
  if (Bits < 64) {
    // Keep the low Bits bits and sign-extend them.
    const std::uint64_t mask = (std::uint64_t{1} << Bits) - 1;
    // "$FFFFFFFF" at 32 bits keeps 0xFFFFFFFF and its top bit extends to -1. "-$1" gives all ones
    // and is also -1.
    bits &= mask;
    if (bits & (std::uint64_t{1} << (Bits - 1))) bits |= ~mask;
  }
  Out = static_cast<std::int64_t>(bits);
  return true;
}

[[noreturn]] void RaiseInvalidInteger(const QString& S) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
}

[[noreturn]] void RaiseInvalidFloat(const QString& S) {
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
}

// A decimal number read from text: sign, digits and the power of ten of the last digit.
struct TParsedNumber {
  bool Negative = false;
  std::string Mantissa;  // digits as written, leading zeros included
  int PointPosition = 0; // digits of Mantissa before the decimal separator
  long Exponent = 0;
};

// Exponents beyond this are out of any double's or currency's range; reading stops growing them.
constexpr long kExponentCap = 100000;

// Trims characters up to and including space at both ends, then reads a sign, digits with at most
// one separator, and an optional exponent that needs at least one digit. The whole trimmed text
// must be used. ".5" and "5." pass, while "." and "1E" fail. "-1.25E3" gives Mantissa "125",
// PointPosition 1 and Exponent 3.
bool ParseFloatText(const QString& Text, QChar DecimalSeparator, TParsedNumber& N) {
  qsizetype first = 0;
  qsizetype last = Text.size();
  while (first < last && Text[first].unicode() <= u' ')
    ++first;
  while (last > first && Text[last - 1].unicode() <= u' ')
    --last;
  qsizetype i = first;
  if (i < last && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
    N.Negative = Text[i] == QLatin1Char('-');
    ++i;
  }
  bool seenPoint = false;
  for (; i < last; ++i) {
    if (IsAsciiDigit(Text[i])) {
      N.Mantissa += static_cast<char>(Text[i].unicode());
      if (!seenPoint) ++N.PointPosition;
    } else if (Text[i] == DecimalSeparator && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (N.Mantissa.empty()) return false;
  if (i < last && (Text[i] == QLatin1Char('E') || Text[i] == QLatin1Char('e'))) {
    ++i;
    bool negativeExponent = false;
    if (i < last && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
      negativeExponent = Text[i] == QLatin1Char('-');
      ++i;
    }
    if (i >= last || !IsAsciiDigit(Text[i])) return false;
    for (; i < last && IsAsciiDigit(Text[i]); ++i)
      N.Exponent = std::min(kExponentCap, N.Exponent * 10 + (Text[i].unicode() - u'0'));
    if (negativeExponent) N.Exponent = -N.Exponent;
  }
  return i == last;
}

// Leading zeros move the decimal exponent down and trailing zeros are dropped, so Digits starts
// and ends with a non-zero digit. "0.050" has Mantissa "0050", PointPosition 1 and lead 2, giving
// Digits "5" and Exponent -1, which is 0.5E-1.
TDecimal ToDecimal(const TParsedNumber& N) {
  TDecimal d;
  std::size_t lead = 0;
  while (lead < N.Mantissa.size() && N.Mantissa[lead] == '0')
    ++lead;
  d.Digits = N.Mantissa.substr(lead);
  while (!d.Digits.empty() && d.Digits.back() == '0')
    d.Digits.pop_back();
  // An all-zero mantissa returns the default decimal without a sign. Callers take the sign of zero
  // from the parsed number.
  if (d.Digits.empty()) return d;
  d.Negative = N.Negative;
  d.Exponent = static_cast<int>(N.PointPosition - static_cast<long>(lead) + N.Exponent);
  return d;
}

bool TextToDouble(const QString& S, const TFormatSettings& Settings, double& Value) {
  TParsedNumber n;
  if (!ParseFloatText(S, Settings.DecimalSeparator, n)) return false;
  const TDecimal d = ToDecimal(n);
  if (d.IsZero()) {
    Value = n.Negative ? -0.0 : 0.0;
    return true;
  }
  // Rebuild as "0.DIGITSeEXP" in ASCII so the conversion is exact and locale-free.
  std::string text = "0." + d.Digits + "e" + std::to_string(d.Exponent);
  double magnitude = 0;
  // std::from_chars ignores the C and C++ locales, and d.Exponent counts digits before the point,
  // matching the "0." prefix.
  const std::from_chars_result r =
      std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Too large fails. Too small becomes zero, and the sign is applied below.
  if (r.ec == std::errc::result_out_of_range) {
    if (d.Exponent > 0) return false;
    magnitude = 0; // underflow reads as zero
  } else if (r.ec != std::errc() || std::isinf(magnitude)) {
    return false;
  }
  Value = n.Negative ? -magnitude : magnitude;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Format

class TFormatter {
public:
  // Holds references to its three inputs, so it lives only for one Run call, as Format uses it.
  TFormatter(const QString& Fmt, const TFormatArgs& Args, const TFormatSettings& Settings)
      : FFmt(Fmt), FArgs(Args), FSettings(Settings) {}

  QString Run();

private:
  [[noreturn]] void RaiseInvalid() const {
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FFmt));
  }
  [[noreturn]] void RaiseMissing() const {
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FFmt));
  }
  // FNextArg moves on with each read. An index specifier resets it, and the sequence continues
  // from there.
  const TFormatArg& NextArg() {
    if (FNextArg >= FArgs.size()) RaiseMissing();
    return FArgs[FNextArg++];
  }
  // A number written in the specifier or '*' (taken from the arguments); -1 when neither.
  int ReadNumber(qsizetype& I);
  QString Convert(QChar Type, int Precision);
  QString FloatArg(const TFormatArg& Arg, TFloatFormat Format, int Precision, int Digits);

  const QString& FFmt;
  const TFormatArgs& FArgs;
  const TFormatSettings& FSettings;
  std::size_t FNextArg = 0;
};

int TFormatter::ReadNumber(qsizetype& I) {
  if (I < FFmt.size() && FFmt[I] == QLatin1Char('*')) {
    ++I;
    const TFormatArg& arg = NextArg();
    // Only integer arguments can be counts. The value is clamped to 0..65535.
    if (arg.Kind() != TFormatArg::TKind::Integer && arg.Kind() != TFormatArg::TKind::Int64)
      RaiseInvalid();
    // A negative count from the arguments counts as zero.
    return static_cast<int>(std::clamp<std::int64_t>(arg.AsInt(), 0, 0xFFFF));
  }
  if (I >= FFmt.size() || !IsAsciiDigit(FFmt[I])) return -1;
  int n = 0;
  while (I < FFmt.size() && IsAsciiDigit(FFmt[I])) {
    // Capped at 0xFFFF while reading, so long digit runs cannot overflow int.
    n = std::min(n * 10 + (FFmt[I].unicode() - u'0'), 0xFFFF);
    ++I;
  }
  return n;
}

QString TFormatter::Run() {
  QString out;
  qsizetype i = 0;
  while (i < FFmt.size()) {
    const QChar c = FFmt[i++];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i < FFmt.size() && FFmt[i] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    int width = -1;
    bool left = false;
    // A number followed by ':' is an argument index. "%1:s %s" with arguments a, b, c gives "b c".
    // An index past the end raises the missing-argument error when read.
    int number = ReadNumber(i);
    if (number >= 0 && i < FFmt.size() && FFmt[i] == QLatin1Char(':')) {
      FNextArg = static_cast<std::size_t>(number);
      ++i;
      number = -1;
    }
    // The '-' flag comes only after an index or as the first character, as in "%-5d". A width read
    // first ends the chance for '-'.
    if (number < 0) {
      if (i < FFmt.size() && FFmt[i] == QLatin1Char('-')) {
        left = true;
        ++i;
      }
      number = ReadNumber(i);
    }
    // -1 means no width.
    width = number;
    int precision = -1;
    if (i < FFmt.size() && FFmt[i] == QLatin1Char('.')) {
      ++i;
      precision = ReadNumber(i);
      // A '.' must be followed by digits or '*'.
      if (precision < 0) RaiseInvalid();
    }
    // The specifier ran out before its type character.
    if (i >= FFmt.size()) RaiseInvalid();
    const QString text = Convert(FFmt[i++], precision);
    // Pads with spaces to the width. Longer text is never cut.
    if (width > text.size()) {
      const QString pad(width - text.size(), QLatin1Char(' '));
      out += left ? text + pad : pad + text;
    } else {
      out += text;
    }
  }
  return out;
}

QString TFormatter::FloatArg(const TFormatArg& Arg, TFloatFormat Format, int Precision,
                             int Digits) {
  // Currency with the fixed formats takes the exact decimal route, where Precision plays no part.
  // With 'e' and 'g' it goes through a double. Integer arguments are rejected for all float types.
  if (Arg.Kind() == TFormatArg::TKind::Currency && Format != ffExponent && Format != ffGeneral)
    return CurrToStrF(Arg.AsCurrency(), Format, Digits, FSettings);
  double value = 0;
  if (Arg.Kind() == TFormatArg::TKind::Double)
    value = Arg.AsDouble();
  else if (Arg.Kind() == TFormatArg::TKind::Currency)
    value = Arg.AsCurrency().ToDouble();
  else
    RaiseInvalid();
  return FloatToStrF(value, Format, Precision, Digits, FSettings);
}

QString TFormatter::Convert(QChar Type, int Precision) {
  // Type letters are case-insensitive. The argument is taken before the type is checked, so an
  // unknown type with no arguments left reports a missing argument.
  const char16_t type = QChar::toUpper(Type.unicode());
  const TFormatArg& arg = NextArg();
  const bool isInteger =
      arg.Kind() == TFormatArg::TKind::Integer || arg.Kind() == TFormatArg::TKind::Int64;
  // Precision is a minimum digit count. The sign of %d is not counted, so "%.3d" of -5 gives
  // "-005".
  auto padDigits = [&](QString digits) {
    if (Precision > digits.size())
      digits.prepend(QString(Precision - digits.size(), QLatin1Char('0')));
    return digits;
  };
  // Unsigned view of an integer argument: 32-bit arguments wrap at 32 bits.
  auto unsignedValue = [&]() {
    // A 32-bit -1 prints as 4294967295 with %u and FFFFFFFF with %x. A 64-bit -1 becomes
    // 18446744073709551615.
    return arg.Kind() == TFormatArg::TKind::Integer
               ? std::uint64_t(static_cast<std::uint32_t>(arg.AsInt()))
               : static_cast<std::uint64_t>(arg.AsInt());
  };
  switch (type) {
  case u'D': {
    if (!isInteger) RaiseInvalid();
    const std::int64_t v = arg.AsInt();
    // Negating in unsigned arithmetic also covers the smallest int64, giving a magnitude of
    // 9223372036854775808.
    const std::uint64_t magnitude =
        v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const QString digits = padDigits(QString::number(magnitude));
    return v < 0 ? kSignMinus + digits : digits;
  }
  case u'U':
    if (!isInteger) RaiseInvalid();
    return padDigits(QString::number(unsignedValue()));
  case u'X':
    if (!isInteger) RaiseInvalid();
    return padDigits(QString::number(unsignedValue(), 16).toUpper());
  case u'E':
    return FloatArg(arg, ffExponent, Precision < 0 ? kFormatExponentPrecision : Precision,
                    kFormatExponentDigits);
  case u'F':
    // %f, %n and %m use precision as decimals and keep 15 significant digits. %f and %n default to
    // two decimals.
    return FloatArg(arg, ffFixed, kDoublePrecision,
                    Precision < 0 ? kFormatFixedDecimals : Precision);
  case u'G':
    return FloatArg(arg, ffGeneral, Precision < 0 ? kFormatGeneralPrecision : Precision, 0);
  case u'N':
    return FloatArg(arg, ffNumber, kDoublePrecision,
                    Precision < 0 ? kFormatFixedDecimals : Precision);
  case u'M':
    return FloatArg(arg, ffCurrency, kDoublePrecision,
                    Precision < 0 ? FSettings.CurrencyDecimals : Precision);
  case u'P': {
    if (arg.Kind() != TFormatArg::TKind::Pointer) RaiseInvalid();
    QString hex = QString::number(reinterpret_cast<quintptr>(arg.AsPointer()), 16).toUpper();
    // Pointers print as 16 uppercase hexadecimal digits, zero-padded.
    return QString(kPointerHexDigits - hex.size(), QLatin1Char('0')) + hex;
  }
  case u'S': {
    if (arg.Kind() != TFormatArg::TKind::String) RaiseInvalid();
    // With %s, precision is the largest number of characters kept.
    return Precision >= 0 ? arg.AsString().left(Precision) : arg.AsString();
  }
  default:
    // RaiseInvalid does not return, so the switch needs no return after it.
    RaiseInvalid();
  }
}

} // namespace

// -----------------------------------------------------------------------------------------------

QString Format(const QString& Fmt, const TFormatArgs& Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args, Settings).Run();
}

QString Format(const QString& Fmt, const TFormatArgs& Args) {
  return Format(Fmt, Args, DefaultFormatSettings());
}

QString IntToStr(std::int64_t Value) {
  return QString::number(Value);
}

QString FloatToStr(double Value, const TFormatSettings& Settings) {
  // 15 significant digits, and the exponent is not padded (Digits 0).
  return FloatToStrF(Value, ffGeneral, kDoublePrecision, 0, Settings);
}

QString FloatToStr(double Value) {
  return FloatToStr(Value, DefaultFormatSettings());
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings) {
  const QString special = NonFiniteText(Value);
  if (!special.isEmpty()) return special;
  // Precision outside 1..15 is clamped rather than rejected. The decimal is built once with that
  // many significant digits, and every later rounding works on those digits.
  const int precision = std::clamp(Precision, 1, kDoublePrecision);
  return FloatToText(detail::DecimalFromDouble(Value, precision), Format, precision, Digits,
                     Settings);
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, DefaultFormatSettings());
}

QString FormatFloat(const QString& Fmt, double Value, const TFormatSettings& Settings) {
  const QString special = NonFiniteText(Value);
  if (!special.isEmpty()) return special;
  // The picture works on the value's 15-digit decimal. A format with no usable section, or a value
  // too large for a picture, falls back to FloatToStr's general text.
  return FormatDecimal(
      Fmt, detail::DecimalFromDouble(Value, kDoublePrecision),
      [&] { return FloatToStrF(Value, ffGeneral, kDoublePrecision, 0, Settings); }, Settings);
}

QString FormatFloat(const QString& Fmt, double Value) {
  return FormatFloat(Fmt, Value, DefaultFormatSettings());
}

QString FormatInteger(const QString& Fmt, std::int64_t Value, const TFormatSettings& Settings) {
  // DecimalFromScaled(Value, 0) gives every digit of the integer, so large int64 values are not
  // rounded.
  return FormatDecimal(
      Fmt, detail::DecimalFromScaled(Value, 0), [&] { return IntToStr(Value); }, Settings);
}

QString FormatDecimalText(const QString& Fmt, const QString& Text,
                          const TFormatSettings& Settings) {
  TParsedNumber parsed;
  // The text is always read with '.', whatever the settings. An exponent at the cap may be
  // clipped, so such text goes the double route instead.
  if (!ParseFloatText(Text, QLatin1Char('.'), parsed) || std::abs(parsed.Exponent) >= kExponentCap)
    return FormatFloat(Fmt, Text.toDouble(), Settings);
  const TDecimal exact = ToDecimal(parsed);
  return FormatDecimal(
      Fmt, exact, [&] { return FloatToText(exact, ffGeneral, kDoublePrecision, 0, Settings); },
      Settings);
}

QString CurrToStr(Currency Value, const TFormatSettings& Settings) {
  // General format with unpadded exponents.
  return CurrToStrF(Value, ffGeneral, 0, Settings);
}

QString CurrToStr(Currency Value) {
  return CurrToStr(Value, DefaultFormatSettings());
}

QString CurrToStrF(Currency Value, TFloatFormat Format, int Digits,
                   const TFormatSettings& Settings) {
  // The raw int64 has at most 19 digits, so its integer part never exceeds kCurrencyPrecision. The
  // fixed formats therefore never fall back to general.
  return FloatToText(detail::DecimalFromScaled(Value.Raw(), Currency::Decimals), Format,
                     kCurrencyPrecision, Digits, Settings);
}

QString CurrToStrF(Currency Value, TFloatFormat Format, int Digits) {
  return CurrToStrF(Value, Format, Digits, DefaultFormatSettings());
}

QString FormatCurr(const QString& Fmt, Currency Value, const TFormatSettings& Settings) {
  // The picture and the general fallback both use the exact scaled amount, never a double.
  return FormatDecimal(
      Fmt, detail::DecimalFromScaled(Value.Raw(), Currency::Decimals),
      [&] { return CurrToStrF(Value, ffGeneral, 0, Settings); }, Settings);
}

QString FormatCurr(const QString& Fmt, Currency Value) {
  return FormatCurr(Fmt, Value, DefaultFormatSettings());
}

bool TryStrToInt(const QString& S, int& Value) {
  std::int64_t v = 0;
  // The cast cannot change the value, as ParseInteger has already sign-extended it to 32 bits.
  if (!ParseInteger(S, std::numeric_limits<int>::max(), 32, v)) return false;
  Value = static_cast<int>(v);
  return true;
}

int StrToInt(const QString& S) {
  int v = 0;
  if (!TryStrToInt(S, v)) RaiseInvalidInteger(S);
  return v;
}

int StrToIntDef(const QString& S, int Default) {
  int v = 0;
  return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToInt64(const QString& S, std::int64_t& Value) {
  // Hex of up to 16 digits wraps, so "$FFFFFFFFFFFFFFFF" is -1. Decimal text reaches
  // -9223372036854775808.
  return ParseInteger(S, std::numeric_limits<std::int64_t>::max(), 64, Value);
}

std::int64_t StrToInt64(const QString& S) {
  std::int64_t v = 0;
  if (!TryStrToInt64(S, v)) RaiseInvalidInteger(S);
  return v;
}

std::int64_t StrToInt64Def(const QString& S, std::int64_t Default) {
  std::int64_t v = 0;
  return TryStrToInt64(S, v) ? v : Default;
}

bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings) {
  // Value is written only on success; on failure it keeps what it had.
  return TextToDouble(S, Settings, Value);
}

bool TryStrToFloat(const QString& S, double& Value) {
  return TryStrToFloat(S, Value, DefaultFormatSettings());
}

double StrToFloat(const QString& S, const TFormatSettings& Settings) {
  double v = 0;
  if (!TextToDouble(S, Settings, v)) RaiseInvalidFloat(S);
  return v;
}

double StrToFloat(const QString& S) {
  return StrToFloat(S, DefaultFormatSettings());
}

double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings) {
  double v = 0;
  // Any text that TextToDouble rejects, overflow included, yields Default.
  return TextToDouble(S, Settings, v) ? v : Default;
}

double StrToFloatDef(const QString& S, double Default) {
  return StrToFloatDef(S, Default, DefaultFormatSettings());
}

bool TryStrToCurr(const QString& S, Currency& Value, const TFormatSettings& Settings) {
  TParsedNumber n;
  // Parsed with the settings' separator, just like the float routines, but turned into a decimal
  // without passing through a double.
  if (!ParseFloatText(S, Settings.DecimalSeparator, n)) return false;
  std::int64_t raw = 0;
  // Fails when the amount does not fit; Value is then left unchanged.
  if (!detail::ScaledHalfEven(ToDecimal(n), Currency::Decimals, raw)) return false;
  Value = Currency::FromRaw(raw);
  return true;
}

Currency StrToCurr(const QString& S, const TFormatSettings& Settings) {
  Currency v;
  // The float message is used, as currency text is read with the float rules.
  if (!TryStrToCurr(S, v, Settings)) RaiseInvalidFloat(S);
  return v;
}

Currency StrToCurr(const QString& S) {
  return StrToCurr(S, DefaultFormatSettings());
}

} // namespace platform
