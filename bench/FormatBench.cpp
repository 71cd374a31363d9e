// Display-format throughput: how many typed values per second a label's format turns into text,
// one benchmark per kind of rule (float and currency formatting, patterns, "HH:MM", masks,
// Boolean pairs, dates). Items per second is values formatted per second. Next to each one is a
// baseline (named ..._QtBaseline or ..._ToCharsBaseline): the same values turned into the same
// text by the plainest Qt or standard-library calls (QString::number, QLocale, std::to_chars,
// QDateTime::toString), so bench/ratios.py reports what the display-format rules cost on top.
#include "platform/rtl/FormatSettings.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexFloat.h"

#include <QDateTime>
#include <QLocale>
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <functional>

using namespace ryx;

namespace {

// The eight samples mix zero, a repeating fraction, positive and negative values, a small fraction
// and a very large value, so each benchmark's average covers several signs and magnitudes rather
// than one easy case.
constexpr std::array<double, 8> Samples = {0.0,    1.0 / 3,    1234.567, -98765.4321,
                                           0.0625, 45356.5625, 1e12 / 7, -0.5};

// Formats a value of the kind that Setup fills, cycling through the samples.
template <class TValue, class TFormat>
void Run(benchmark::State& State, const QString& DisplayFormat,
         const std::function<void(TValue&, double)>& Setup,
         const std::function<void(TFormat&)>& Configure = {}) {
  // The format settings are process-wide, so they are reset to US English on every run, before the
  // format is made; this keeps separators and currency text equal to the US English QLocale that
  // the baselines use.
  platform::DefaultFormatSettings() = platform::TFormatSettings::USEnglish();
  TFormat format;
  // The display format is set before Configure runs, so Configure's changes sit on top of it; an
  // empty QString leaves the type's default rule in force.
  format.SetDisplayFormat(DisplayFormat);
  if (Configure) Configure(format);
  // Values are built once, outside the timed loop, so only FormatAsString is measured.
  std::array<TValue, Samples.size()> values;
  for (std::size_t i = 0; i < Samples.size(); ++i)
    Setup(values[i], Samples[i]);
  std::size_t i = 0;
  for (auto _ : State) {
    // DoNotOptimize on the returned string stops the compiler from dropping a call whose result is
    // otherwise unused.
    benchmark::DoNotOptimize(format.FormatAsString(values[i]));
    // The index wraps from 7 back to 0, so all eight samples get formatted in turn.
    i = (i + 1) % values.size();
  }
  State.SetItemsProcessed(State.iterations());
}

// A date-time between 2023 and 2031 with a time of day, from any sample.
double Day(double X) {
  // fabs and fmod keep the offset in [0, 3000), and 0.37 adds a time of day. For example,
  // -98765.4321 gives 98765.4321 - 32 * 3000 = 2765.4321, so the day number is 47765.8021; zero
  // gives 45000.37.
  return 45000 + std::fmod(std::fabs(X), 3000.0) + 0.37;
}

void SetFloat(TJexFloat& Value, double X) {
  Value.SetAsFloat(X);
}
void SetCurrency(TJexCurrency& Value, double X) {
  Value.SetAsFloat(X);
}

void FloatGeneral(benchmark::State& State) {
  // An empty pattern on the generic format gives the general float text; the baselines print it
  // with 15 significant digits.
  Run<TJexFloat, TJexFormat>(State, QString(), SetFloat);
}
void FloatNumber(benchmark::State& State) {
  Run<TJexFloat, TJexFloatFormat>(State, QString(), SetFloat);
}
void FloatPattern(benchmark::State& State) {
  // There are three sections: positives, negatives in parentheses, and zero as "-".
  // FloatPattern_QtBaseline tests them in the order zero, negative, positive.
  Run<TJexFloat, TJexFormat>(State, QStringLiteral("#,##0.00;(#,##0.00);-"), SetFloat);
}
void FloatHoursMinutes(benchmark::State& State) {
  // The value counts days, and the text gives elapsed hours and minutes; see
  // FloatHoursMinutes_ToCharsBaseline for the traced numbers.
  Run<TJexFloat, TJexFormat>(State, QStringLiteral("HH:MM"), SetFloat);
}
void CurrencyNumber(benchmark::State& State) {
  Run<TJexCurrency, TJexFloatFormat>(State, QString(), SetCurrency);
}
void CurrencyLocale(benchmark::State& State) {
  Run<TJexCurrency, TJexFloatFormat>(State, QString(), SetCurrency, [](TJexFloatFormat& F) {
    // With the currency style and currency decimals, the baseline's text is "$" and two decimals,
    // with negatives in parentheses.
    F.SetFloatFormat(platform::ffCurrency);
    F.SetCurrencyDecimals(true);
  });
}
void CurrencyPattern(benchmark::State& State) {
  Run<TJexCurrency, TJexFormat>(State, QStringLiteral("$#,##0.0000"), SetCurrency);
}
void DateText(benchmark::State& State) {
  Run<TJexDateTime, TJexFormat>(State, QString(),
                                [](TJexDateTime& V, double X) { V.SetAsDateTime(Day(X)); });
}
void DatePattern(benchmark::State& State) {
  // Here "nn" means minutes and "mmmm" means the month name; the Qt baseline writes them as "mm"
  // and "MMMM".
  Run<TJexDateTime, TJexFormat>(State, QStringLiteral("dddd, mmmm d, yyyy hh:nn"),
                                [](TJexDateTime& V, double X) { V.SetAsDateTime(Day(X)); });
}
void StringMask(benchmark::State& State) {
  Run<TJexString, TJexFormat>(
      State, QStringLiteral("!\\(999\\) 000-0000;0;_"),
      [](TJexString& V, double X) { V.SetAsString(QString::number(5551234567.0 + X, 'f', 0)); });
}
void StringUpper(benchmark::State& State) {
  Run<TJexString, TJexFormat>(
      State, QString(),
      [](TJexString& V, double X) { V.SetAsString(QStringLiteral("Customer %1").arg(X)); },
      [](TJexFormat& F) { F.SetTextCase(tcUpper); });
}
void BooleanPair(benchmark::State& State) {
  // The first section is the true text. Five of the eight samples are greater than zero, so they
  // show "Paid"; 0.0, -98765.4321 and -0.5 show "Open".
  Run<TJexBoolean, TJexFormat>(State, QStringLiteral("Paid;Open"),
                               [](TJexBoolean& V, double X) { V.SetAsBoolean(X > 0); });
}

// Baselines: the same samples prepared the same way as the values above, each formatted by Format
// to the text the display format gives (checked by hand against the rules' output).
template <class TInput>
void RunBaseline(benchmark::State& State, const std::function<TInput(double)>& Setup,
                 const std::function<QString(const TInput&)>& Format) {
  // Inputs come from the same samples through the same setup as Run's values, so both sides format
  // equal data.
  std::array<TInput, Samples.size()> inputs;
  for (std::size_t i = 0; i < Samples.size(); ++i)
    inputs[i] = Setup(Samples[i]);
  std::size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Format(inputs[i]));
    i = (i + 1) % inputs.size();
  }
  State.SetItemsProcessed(State.iterations());
}

double Same(double X) {
  return X;
}

const QLocale& USEnglish() {
  // This function-local static is built once, on first use, so no benchmark pays for making a
  // QLocale on each call.
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// 15 significant digits, as the general float format shows.
constexpr int GeneralDigits = 15;

// A day number (days since 1899-12-30, fraction = time of day) as a QDateTime.
QDateTime DayToDateTime(double Days) {
  // This is the Julian day of day number 0; it is computed once and then added to each whole day
  // count.
  static const qint64 Epoch = QDate(1899, 12, 30).toJulianDay();
  constexpr double MsPerDay = 86400000.0;
  const double whole = std::floor(Days);
  // floor takes the fraction as Days - whole, in [0, 1). For example, 45000.37 gives whole = 45000
  // and ms = 31968000, which is 08:52:48.
  const int ms = int(std::lround((Days - whole) * MsPerDay));
  return QDateTime(QDate::fromJulianDay(Epoch + qint64(whole)),
                   QTime::fromMSecsSinceStartOfDay(ms));
}

void FloatGeneral_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same,
                      [](const double& X) { return QString::number(X, 'g', GeneralDigits); });
}
void FloatGeneral_ToCharsBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) {
    // 32 chars hold a 15-digit general form with its sign, point and exponent. to_chars writes no
    // terminator, so the length comes from the returned ptr.
    std::array<char, 32> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), X,
                                   std::chars_format::general, GeneralDigits)
                         .ptr;
    return QString::fromLatin1(text.data(), end - text.data());
  });
}
void FloatNumber_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) { return USEnglish().toString(X, 'f', 2); });
}
void FloatPattern_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) {
    if (X == 0) return QStringLiteral("-");
    if (X < 0) return u'(' + USEnglish().toString(-X, 'f', 2) + u')';
    return USEnglish().toString(X, 'f', 2);
  });
}
// Elapsed hours and minutes of a day count, "hours:MM" with at least two hour digits.
void FloatHoursMinutes_ToCharsBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) {
    constexpr double MinutesPerDay = 24 * 60;
    // Rounding happens once, on whole minutes, and the sign is handled apart from it. For example,
    // 1/3 day is 480 minutes, giving "08:00", and 1234.567 days is 1777776 minutes, giving
    // "29629:36".
    const long long minutes = std::llround(std::fabs(X) * MinutesPerDay);
    std::array<char, 32> hours;
    const char* end = std::to_chars(hours.data(), hours.data() + hours.size(), minutes / 60).ptr;
    // The minutes are split into tens and units from minutes % 60; the hours are written by
    // to_chars above.
    const char tail[] = {':', char('0' + minutes % 60 / 10), char('0' + minutes % 10)};
    QString text;
    text.reserve(24);
    // The minus sign is written only when the rounded minutes are nonzero, so a tiny negative does
    // not print "-00:00". The sample -0.5 gives "-12:00".
    if (X < 0 && minutes != 0) text.append(u'-');
    // A single zero is enough padding: below 600 minutes the hour count has exactly one digit.
    if (minutes < 600) text.append(u'0');
    text.append(QLatin1StringView(hours.data(), end - hours.data()));
    text.append(QLatin1StringView(tail, sizeof tail));
    return text;
  });
}
void CurrencyNumber_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) { return USEnglish().toString(X, 'f', 2); });
}
void CurrencyLocale_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) {
    // toCurrencyString gets the absolute value, and the parentheses stand in for the minus sign,
    // as the currency format does.
    if (X < 0) return u'(' + USEnglish().toCurrencyString(-X, QStringLiteral("$"), 2) + u')';
    return USEnglish().toCurrencyString(X, QStringLiteral("$"), 2);
  });
}
void CurrencyPattern_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Same, [](const double& X) {
    // The sign goes before the "$", so -98765.4321 gives "-$98,765.4321".
    return (X < 0 ? QStringLiteral("-$") : QStringLiteral("$")) +
           USEnglish().toString(std::fabs(X), 'f', 4);
  });
}
void DateText_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Day, [](const double& X) {
    return DayToDateTime(X).toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
  });
}
void DatePattern_QtBaseline(benchmark::State& State) {
  RunBaseline<double>(State, Day, [](const double& X) {
    return DayToDateTime(X).toString(QStringLiteral("dddd, MMMM d, yyyy hh:mm"));
  });
}
// "(999) 000-0000" over the ten digits.
void StringMask_QtBaseline(benchmark::State& State) {
  RunBaseline<QString>(
      State, [](double X) { return QString::number(5551234567.0 + X, 'f', 0); },
      [](const QString& Digits) {
        // QStringView slices the ten digits without copying: 3 inside the parentheses, 3 before
        // the dash and 4 after it.
        const QStringView d(Digits);
        QString text;
        text.reserve(14);
        text.append(u'(').append(d.left(3)).append(u") ").append(d.mid(3, 3));
        text.append(u'-').append(d.mid(6));
        return text;
      });
}
void StringUpper_QtBaseline(benchmark::State& State) {
  RunBaseline<QString>(
      State, [](double X) { return QStringLiteral("Customer %1").arg(X); },
      [](const QString& Text) { return Text.toUpper(); });
}
void BooleanPair_QtBaseline(benchmark::State& State) {
  // These are static, so each call returns a copy that shares the same implicitly shared Qt data.
  static const QString Paid = QStringLiteral("Paid"), Open = QStringLiteral("Open");
  RunBaseline<bool>(
      State, [](double X) { return X > 0; }, [](const bool& B) { return B ? Paid : Open; });
}

} // namespace

// Each rule is registered directly before its baselines, so bench/ratios.py can pair each one by
// name.
BENCHMARK(FloatGeneral);
BENCHMARK(FloatGeneral_QtBaseline);
BENCHMARK(FloatGeneral_ToCharsBaseline);
BENCHMARK(FloatNumber);
BENCHMARK(FloatNumber_QtBaseline);
BENCHMARK(FloatPattern);
BENCHMARK(FloatPattern_QtBaseline);
BENCHMARK(FloatHoursMinutes);
BENCHMARK(FloatHoursMinutes_ToCharsBaseline);
BENCHMARK(CurrencyNumber);
BENCHMARK(CurrencyNumber_QtBaseline);
BENCHMARK(CurrencyLocale);
BENCHMARK(CurrencyLocale_QtBaseline);
BENCHMARK(CurrencyPattern);
BENCHMARK(CurrencyPattern_QtBaseline);
BENCHMARK(DateText);
BENCHMARK(DateText_QtBaseline);
BENCHMARK(DatePattern);
BENCHMARK(DatePattern_QtBaseline);
BENCHMARK(StringMask);
BENCHMARK(StringMask_QtBaseline);
BENCHMARK(StringUpper);
BENCHMARK(StringUpper_QtBaseline);
BENCHMARK(BooleanPair);
BENCHMARK(BooleanPair_QtBaseline);

BENCHMARK_MAIN();
