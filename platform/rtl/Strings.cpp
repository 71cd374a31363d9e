// Text helpers of the runtime library; see Strings.h.
#include "platform/rtl/Strings.h"

#include <QCollator>
#include <QLocale>
#include <optional>

namespace platform {

namespace {

// The framework's blank rule for trimming: every code unit up to and including the space.
constexpr char16_t kLastBlank = u' ';

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
// Digits may follow the first character but never start an identifier, so "1a" is rejected while
// "_1" is accepted.
bool IsIdentStart(char16_t c) {
  return IsAsciiLetter(c) || c == u'_';
}
bool IsIdentChar(char16_t c) {
  return IsIdentStart(c) || IsAsciiDigit(c);
}

// Only 'a'..'z' move, by the ASCII case distance of 32: 'q' (113) becomes 'Q' (81). Accented and
// other non-ASCII letters stay unchanged.
char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// A code unit of 32 or less is blank, so tab (9), line feed (10) and every other control character
// count. DEL (127) and the non-breaking space (160) do not.
bool IsBlank(QChar c) {
  return c.unicode() <= kLastBlank;
}

// The collator of the current default locale, made once per locale and thread. The C locale
// has no collation of its own (Qt would compare code units): it collates language-neutrally.
const QCollator& Collator(Qt::CaseSensitivity Sensitivity) {
  // Holds one collator per case rule for the locale named in LocaleName. Being thread_local, each
  // thread has its own copy and no locking is needed.
  struct TCache {
    QString LocaleName;
    std::optional<QCollator> Sensitive;
    std::optional<QCollator> Insensitive;
  };
  thread_local TCache cache;
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  // Both collators are rebuilt together on first use or when the default locale's name changes, so
  // the two always follow the same locale.
  if (!cache.Sensitive || cache.LocaleName != locale.name()) {
    cache.LocaleName = locale.name();
    cache.Sensitive.emplace(locale);
    cache.Sensitive->setCaseSensitivity(Qt::CaseSensitive);
    cache.Insensitive.emplace(locale);
    cache.Insensitive->setCaseSensitivity(Qt::CaseInsensitive);
  }
  return Sensitivity == Qt::CaseSensitive ? *cache.Sensitive : *cache.Insensitive;
}

} // namespace

// atStart is true where a new identifier part must begin. Traces: "a.b" is accepted; "a..b" fails
// because the second dot meets IsIdentStart; ".a" fails at once; "a." ends with atStart true and
// fails.
bool IsValidIdent(const QString& Ident, bool AllowDots) {
  if (Ident.isEmpty()) return false;
  bool atStart = true;
  for (QChar qc : Ident) {
    const char16_t c = qc.unicode();
    if (atStart) {
      if (!IsIdentStart(c)) return false;
      atStart = false;
    } else if (c == u'.' && AllowDots) {
      atStart = true;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !atStart; // a trailing dot leaves an empty identifier
}

QString UpperCase(const QString& S) {
  QString r = S;
  for (QChar& c : r)
    c = QChar(AsciiUpper(c.unicode()));
  return r;
}

QString LowerCase(const QString& S) {
  QString r = S;
  for (QChar& c : r)
    c = QChar(AsciiLower(c.unicode()));
  return r;
}

QString AnsiUpperCase(const QString& S) {
  return S.toUpper();
}
QString AnsiLowerCase(const QString& S) {
  return S.toLower();
}

// Returns the difference of the folded code units, not just -1 or 1: "abc" against "ABD" gives 'C'
// (67) minus 'D' (68) = -1. Folding to upper case puts '_' (95) after every letter. When one
// string is a prefix of the other, the shorter sorts first.
int CompareText(const QString& S1, const QString& S2) {
  const qsizetype n = std::min(S1.size(), S2.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int a = AsciiUpper(S1[i].unicode());
    const int b = AsciiUpper(S2[i].unicode());
    if (a != b) return a - b;
  }
  return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameText(const QString& S1, const QString& S2) {
  // The size test is a shortcut: strings of different lengths can never compare equal here.
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int AnsiCompareText(const QString& S1, const QString& S2) {
  if (S1 == S2) return 0;
  return Collator(Qt::CaseInsensitive).compare(S1, S2);
}

int AnsiCompareStr(const QString& S1, const QString& S2) {
  if (S1 == S2) return 0;
  const int r = Collator(Qt::CaseSensitive).compare(S1, S2);
  // When the collation holds two different strings equal, the code-unit order breaks the tie, so 0
  // is returned only for identical strings.
  return r != 0 ? r : S1.compare(S2, Qt::CaseSensitive);
}

bool AnsiSameText(const QString& S1, const QString& S2) {
  return AnsiCompareText(S1, S2) == 0;
}

QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                      TReplaceFlags Flags) {
  // With an empty pattern, indexOf would keep matching at from without advancing, so rfReplaceAll
  // would never end.
  if (OldPattern.isEmpty()) return S;
  const Qt::CaseSensitivity cs =
      Flags.testFlag(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString result;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = S.indexOf(OldPattern, from, cs);
    if (at < 0) break;
    result += QStringView(S).mid(from, at - from);
    result += NewPattern;
    // The search resumes after the matched text and never rescans NewPattern. Replacing every "aa"
    // in "aaa" with "b" gives "ba".
    from = at + OldPattern.size();
    if (!Flags.testFlag(rfReplaceAll)) break;
  }
  // Appends whatever follows the last match, which is all of S when nothing matched.
  result += QStringView(S).mid(from);
  return result;
}

QString Trim(const QString& S) {
  qsizetype first = 0;
  qsizetype last = S.size();
  while (first < last && IsBlank(S[first]))
    ++first;
  // This loop stops at first, so an all-blank string yields an empty result.
  while (last > first && IsBlank(S[last - 1]))
    --last;
  return S.mid(first, last - first);
}

QString TrimLeft(const QString& S) {
  qsizetype first = 0;
  while (first < S.size() && IsBlank(S[first]))
    ++first;
  return S.mid(first);
}

QString TrimRight(const QString& S) {
  qsizetype last = S.size();
  while (last > 0 && IsBlank(S[last - 1]))
    --last;
  return S.left(last);
}

QString QuotedStr(const QString& S) {
  QString r;
  r.reserve(S.size() + 2);
  r += QLatin1Char('\'');
  for (QChar c : S) {
    // Doubling each quote keeps the result parseable: O'Brien becomes 'O''Brien'.
    if (c == QLatin1Char('\'')) r += QLatin1Char('\'');
    r += c;
  }
  r += QLatin1Char('\'');
  return r;
}

QString IntToHex(std::int64_t Value, int Digits) {
  // The unsigned cast gives negatives their two's complement: -1 becomes FFFFFFFFFFFFFFFF.
  QString r = QString::number(static_cast<std::uint64_t>(Value), 16).toUpper();
  // Padding only lengthens the text and never cuts it: 255 with Digits 1 gives "FF".
  if (r.size() < Digits) r.prepend(QString(Digits - r.size(), QLatin1Char('0')));
  return r;
}

} // namespace platform
