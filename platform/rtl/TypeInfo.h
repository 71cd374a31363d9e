// Names of enumerators and sets of them, the run-time type information that form files and the
// property registry need. An enumeration declared with RYX_ENUM gets its names table once:
//
//   RYX_ENUM(TAlign, alNone, alTop, alBottom)      // at namespace scope
//   platform::TypeInfo<TAlign>()->NameOf(alTop)    // "alTop"
//   platform::TSet<TAlign> sides{alTop, alBottom}; // a set of up to 64 enumerators
//
// Enumerators run from 0 in declaration order (no explicit values), as the framework numbers them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace platform {

// The names of one enumeration type, by ordinal.
class TEnumInfo {
public:
  // typeName as written in the source; names is the enumerator list as one comma-separated text
  // (what RYX_ENUM's stringised arguments give).
  TEnumInfo(const char* typeName, const char* names);
  TEnumInfo(QString typeName, QStringList names);

  const QString& Name() const { return FName; }
  int Count() const { return static_cast<int>(FNames.size()); }
  const QStringList& Names() const { return FNames; }
  // The enumerator's name; empty when value is out of range.
  QString NameOf(std::int64_t value) const;
  // The ordinal of name (compared case-insensitively); -1 when it is not an enumerator.
  int ValueOf(const QString& name) const;

private:
  QString FName;
  QStringList FNames;
};

// The names of the two Boolean values, "False" and "True".
const TEnumInfo* BooleanTypeInfo();
inline const TEnumInfo* RyxEnumInfo(bool) {
  return BooleanTypeInfo();
}

// True for types with a names table: bool and RYX_ENUM enumerations.
template <class E>
concept HasEnumInfo = requires(E e) {
  { RyxEnumInfo(e) } -> std::same_as<const TEnumInfo*>;
};

// The names table of E (found through its RYX_ENUM declaration).
template <HasEnumInfo E> const TEnumInfo* TypeInfo() {
  return RyxEnumInfo(E{});
}

// Name of value in info ("" when out of range) and value of name (-1 when unknown,
// case-insensitive).
QString GetEnumName(const TEnumInfo* info, std::int64_t value);
int GetEnumValue(const TEnumInfo* info, const QString& name);

// Sets as text: "[alTop,alBottom]" (without brackets when brackets is false), in ordinal order.
QString SetToString(const TEnumInfo* info, std::uint64_t mask, bool brackets = true);
// Parses "[a, b]" or "a,b" (blanks allowed, names case-insensitive). An unknown name raises
// EPropertyError "Invalid property element: %s".
std::uint64_t StringToSet(const TEnumInfo* info, const QString& text);

// A set of enumerators of E, held as a 64-bit mask (bit n = ordinal n).
template <class E> class TSet {
  static_assert(std::is_enum_v<E>, "TSet holds enumerators");

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items)
      FMask |= Bit(e);
  }
  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.FMask = mask;
    return s;
  }

  constexpr std::uint64_t Mask() const { return FMask; }
  constexpr bool Empty() const { return FMask == 0; }
  constexpr bool Contains(E e) const { return (FMask & Bit(e)) != 0; }
  constexpr TSet& Include(E e) {
    FMask |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FMask &= ~Bit(e);
    return *this;
  }
  constexpr TSet& operator<<(E e) { return Include(e); }
  constexpr TSet& operator>>(E e) { return Exclude(e); }

  friend constexpr TSet operator+(TSet a, TSet b) { return FromMask(a.FMask | b.FMask); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromMask(a.FMask & ~b.FMask); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromMask(a.FMask & b.FMask); }
  constexpr TSet& operator+=(TSet b) { return *this = *this + b; }
  constexpr TSet& operator-=(TSet b) { return *this = *this - b; }
  friend constexpr bool operator==(TSet a, TSet b) = default;
  // Subset test, as the framework's "<=" on sets.
  constexpr bool SubsetOf(TSet b) const { return (FMask & ~b.FMask) == 0; }

private:
  static constexpr std::uint64_t Bit(E e) {
    return std::uint64_t{1} << static_cast<unsigned>(static_cast<std::underlying_type_t<E>>(e));
  }
  std::uint64_t FMask = 0;
};

} // namespace platform

// Declares the enumeration Type with the given enumerators and its names table. Use it at
// namespace scope; the enumerators are plain (unscoped) names, numbered from 0.
#define RYX_ENUM(Type, ...)                                                                        \
  enum Type : int { __VA_ARGS__ };                                                                 \
  inline const ::platform::TEnumInfo* RyxEnumInfo(Type) {                                          \
    static const ::platform::TEnumInfo info(#Type, #__VA_ARGS__);                                  \
    return &info;                                                                                  \
  }
