// The locale record every formatting and parsing routine takes explicitly. The process keeps one
// mutable default (the framework's global settings); tests pin their own copy.
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

namespace platform {

struct TFormatSettings {
  // Currency: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; NegCurrFormat 0..15 as the
  // framework numbers its negative currency layouts ("($1)", "-$1", ...).
  QString CurrencyString = QStringLiteral("$");
  std::uint8_t CurrencyFormat = 0;
  std::uint8_t NegCurrFormat = 0;
  std::uint8_t CurrencyDecimals = 2;

  QChar ThousandSeparator = QLatin1Char(',');
  QChar DecimalSeparator = QLatin1Char('.');
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QChar ListSeparator = QLatin1Char(',');

  QString ShortDateFormat = QStringLiteral("M/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
  QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");

  std::array<QString, 12> ShortMonthNames{
      QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
      QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
      QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  std::array<QString, 12> LongMonthNames{
      QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
      QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
      QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
      QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
  // Day names start with Sunday, as the framework's do.
  std::array<QString, 7> ShortDayNames{QStringLiteral("Sun"), QStringLiteral("Mon"),
                                       QStringLiteral("Tue"), QStringLiteral("Wed"),
                                       QStringLiteral("Thu"), QStringLiteral("Fri"),
                                       QStringLiteral("Sat")};
  std::array<QString, 7> LongDayNames{
      QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
      QStringLiteral("Saturday")};

  // Two-digit years are placed within this many years before now (0: always the current century).
  int TwoDigitYearCenturyWindow = 50;

  // United States English, the settings the tests pin unless they say otherwise.
  static TFormatSettings USEnglish() { return {}; }
};

// The process-wide default settings, read by the overloads that take none.
TFormatSettings& DefaultFormatSettings();

} // namespace platform
