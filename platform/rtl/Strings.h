// Text helpers of the runtime library: identifier checks, case mapping, case-insensitive
// comparison, replacing, trimming and quoting. The plain forms (UpperCase, CompareText) treat only
// ASCII letters as letters; the Ansi forms use full Unicode case mapping and the locale's
// collation.
#pragma once

#include <QFlags>
#include <QString>
#include <cstdint>

namespace platform {

enum TReplaceFlag : unsigned { rfReplaceAll = 1u << 0, rfIgnoreCase = 1u << 1 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)

// True when Ident is a letter or underscore followed by letters, digits or underscores (ASCII
// only). With AllowDots, Ident may be several such identifiers joined by single dots.
bool IsValidIdent(const QString& Ident, bool AllowDots = false);

// ASCII case mapping: only 'a'..'z' and 'A'..'Z' change.
QString UpperCase(const QString& S);
QString LowerCase(const QString& S);
// Full Unicode case mapping.
QString AnsiUpperCase(const QString& S);
QString AnsiLowerCase(const QString& S);

// Compares with ASCII letters folded to upper case; <0, 0 or >0 as S1 sorts before, equal to or
// after S2 (by UTF-16 code unit otherwise).
int CompareText(const QString& S1, const QString& S2);
bool SameText(const QString& S1, const QString& S2);
// Compare by the collation of the user's locale (QLocale(); the language-neutral Unicode
// collation when that is the C locale): accented letters sort beside their base letter ("été"
// before "zoo"). AnsiCompareText ignores case as the locale folds it; AnsiCompareStr orders
// lower case before upper case, and orders strings the collation holds equal by code unit, so
// that only equal strings compare 0. <0, 0 or >0.
int AnsiCompareText(const QString& S1, const QString& S2);
int AnsiCompareStr(const QString& S1, const QString& S2);
bool AnsiSameText(const QString& S1, const QString& S2);

// Replaces the first occurrence of OldPattern (every one with rfReplaceAll), matching
// case-insensitively with rfIgnoreCase. An empty OldPattern leaves S unchanged.
QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                      TReplaceFlags Flags = {});

// Remove leading and/or trailing characters whose code is at most 32 (blanks and control chars).
QString Trim(const QString& S);
QString TrimLeft(const QString& S);
QString TrimRight(const QString& S);

// S in single quotes, with each single quote inside doubled.
QString QuotedStr(const QString& S);

// Upper-case hexadecimal digits of Value, left-padded with zeros to at least Digits digits. A
// negative Value shows its 64-bit two's complement (16 digits).
QString IntToHex(std::int64_t Value, int Digits);

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::TReplaceFlags)
