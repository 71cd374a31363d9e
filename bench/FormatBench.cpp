// Display-format throughput: how many typed values per second a label's format turns into text,
// one benchmark per kind of rule (float and currency formatting, patterns, "HH:MM", masks,
// Boolean pairs, dates). Items per second is values formatted per second.
#include "platform/rtl/FormatSettings.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexFloat.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>

using namespace ryx;

namespace {

constexpr std::array<double, 8> Samples = {0.0,    1.0 / 3,    1234.567, -98765.4321,
                                           0.0625, 45356.5625, 1e12 / 7, -0.5};

// Formats a value of the kind that Setup fills, cycling through the samples.
template <class TValue, class TFormat>
void Run(benchmark::State& State, const QString& DisplayFormat,
         const std::function<void(TValue&, double)>& Setup,
         const std::function<void(TFormat&)>& Configure = {}) {
  platform::DefaultFormatSettings() = platform::TFormatSettings::USEnglish();
  TFormat format;
  format.SetDisplayFormat(DisplayFormat);
  if (Configure) Configure(format);
  std::array<TValue, Samples.size()> values;
  for (std::size_t i = 0; i < Samples.size(); ++i)
    Setup(values[i], Samples[i]);
  std::size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(format.FormatAsString(values[i]));
    i = (i + 1) % values.size();
  }
  State.SetItemsProcessed(State.iterations());
}

// A date-time between 2023 and 2031 with a time of day, from any sample.
double Day(double X) {
  return 45000 + std::fmod(std::fabs(X), 3000.0) + 0.37;
}

void SetFloat(TJexFloat& Value, double X) {
  Value.SetAsFloat(X);
}
void SetCurrency(TJexCurrency& Value, double X) {
  Value.SetAsFloat(X);
}

void FloatGeneral(benchmark::State& State) {
  Run<TJexFloat, TJexFormat>(State, QString(), SetFloat);
}
void FloatNumber(benchmark::State& State) {
  Run<TJexFloat, TJexFloatFormat>(State, QString(), SetFloat);
}
void FloatPattern(benchmark::State& State) {
  Run<TJexFloat, TJexFormat>(State, QStringLiteral("#,##0.00;(#,##0.00);-"), SetFloat);
}
void FloatHoursMinutes(benchmark::State& State) {
  Run<TJexFloat, TJexFormat>(State, QStringLiteral("HH:MM"), SetFloat);
}
void CurrencyNumber(benchmark::State& State) {
  Run<TJexCurrency, TJexFloatFormat>(State, QString(), SetCurrency);
}
void CurrencyLocale(benchmark::State& State) {
  Run<TJexCurrency, TJexFloatFormat>(State, QString(), SetCurrency, [](TJexFloatFormat& F) {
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
  Run<TJexBoolean, TJexFormat>(State, QStringLiteral("Paid;Open"),
                               [](TJexBoolean& V, double X) { V.SetAsBoolean(X > 0); });
}

} // namespace

BENCHMARK(FloatGeneral);
BENCHMARK(FloatNumber);
BENCHMARK(FloatPattern);
BENCHMARK(FloatHoursMinutes);
BENCHMARK(CurrencyNumber);
BENCHMARK(CurrencyLocale);
BENCHMARK(CurrencyPattern);
BENCHMARK(DateText);
BENCHMARK(DatePattern);
BENCHMARK(StringMask);
BENCHMARK(StringUpper);
BENCHMARK(BooleanPair);

BENCHMARK_MAIN();
