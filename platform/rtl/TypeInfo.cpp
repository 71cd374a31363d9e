// Enumeration names tables and the text form of sets.
#include "platform/rtl/TypeInfo.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <cassert>

namespace platform {

namespace {

// Each name is trimmed because the stringised list keeps blanks after commas ("a, b"). The assert
// is checked only in debug builds.
QStringList SplitNames(const char* names) {
  QStringList result;
  for (const QString& part : QString::fromLatin1(names).split(QLatin1Char(','))) {
    QString name = part.trimmed();
    assert(IsValidIdent(name) && "RYX_ENUM takes plain enumerator names");
    result << name;
  }
  return result;
}

[[noreturn]] void InvalidElement(const QString& element) {
  throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(element));
}

} // namespace

TEnumInfo::TEnumInfo(const char* typeName, const char* names)
    : FName(QString::fromLatin1(typeName)), FNames(SplitNames(names)) {}

TEnumInfo::TEnumInfo(QString typeName, QStringList names)
    : FName(std::move(typeName)), FNames(std::move(names)) {}

QString TEnumInfo::NameOf(std::int64_t value) const {
  // The range test comes before the narrowing cast to int, so huge or negative values return an
  // empty name.
  if (value < 0 || value >= Count()) return {};
  return FNames[static_cast<int>(value)];
}

int TEnumInfo::ValueOf(const QString& name) const {
  // Linear search, first match wins; SameText folds only ASCII letters.
  for (int i = 0; i < Count(); ++i)
    if (SameText(FNames[i], name)) return i;
  return -1;
}

const TEnumInfo* BooleanTypeInfo() {
  static const TEnumInfo info(QStringLiteral("Boolean"),
                              {QStringLiteral("False"), QStringLiteral("True")});
  return &info;
}

QString GetEnumName(const TEnumInfo* info, std::int64_t value) {
  return info->NameOf(value);
}

int GetEnumValue(const TEnumInfo* info, const QString& name) {
  return info->ValueOf(name);
}

QString SetToString(const TEnumInfo* info, std::uint64_t mask, bool brackets) {
  QStringList names;
  // Bits beyond 63 cannot be held in the mask, so at most 64 names are considered, in ordinal
  // order.
  for (int i = 0; i < info->Count() && i < 64; ++i)
    if (mask & (std::uint64_t{1} << i)) names << info->NameOf(i);
  QString text = names.join(QLatin1Char(','));
  return brackets ? QLatin1Char('[') + text + QLatin1Char(']') : text;
}

std::uint64_t StringToSet(const TEnumInfo* info, const QString& text) {
  QString body = text.trimmed();
  if (body.startsWith(QLatin1Char('['))) {
    // An opening bracket without a closing one raises the error. "[]" and blank text both give an
    // empty set.
    if (!body.endsWith(QLatin1Char(']'))) InvalidElement(body);
    body = body.mid(1, body.size() - 2).trimmed();
  }
  if (body.isEmpty()) return 0;
  std::uint64_t mask = 0;
  for (const QString& part : body.split(QLatin1Char(','))) {
    const QString name = part.trimmed();
    const int value = info->ValueOf(name);
    // An empty element such as the one in "a,,b" is not an enumerator and raises. Ordinals of 64
    // or more cannot fit in the mask and also raise. A repeated name only sets its bit again.
    if (value < 0 || value >= 64) InvalidElement(name);
    mask |= std::uint64_t{1} << value;
  }
  return mask;
}

} // namespace platform
