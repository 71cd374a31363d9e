// Exact decimal numbers kept as text ("-1234.5678"), the value form of FMTBcd fields: reading any
// spelling of a decimal into the canonical form, rounding it to a number of decimals, and turning
// doubles into the decimal they print as.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// The canonical form of text: an optional '-', digits without leading zeros (a single "0" before
// the point), and a fraction without trailing zeros ("0", "12.5", "-0.001"). Accepts blanks
// around, a sign, digits with one decimalSeparator and an optional exponent (e/E, sign, digits).
// Answers false for anything else and for exponents beyond +-1000.
bool NormalizeDecimal(const QString& text, QString& canonical, QChar decimalSeparator = u'.');

// canonical rounded to at most scale decimals, halves away from zero (canonical result).
QString RoundDecimal(const QString& canonical, int scale);

// The decimal a double prints as with 15 significant digits, canonical; false for NaN or an
// infinity.
bool DoubleToDecimal(double value, QString& canonical);

// The number of digits after the point of a canonical decimal.
int DecimalScale(const QString& canonical);

// canonical rounded to a whole number (halves away from zero); false when it does not fit.
bool DecimalToInt64(const QString& canonical, std::int64_t& value);

} // namespace platform
