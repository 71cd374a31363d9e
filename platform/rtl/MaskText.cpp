// Showing a stored value through an edit mask; see MaskText.h for the mask language.
#include "platform/rtl/MaskText.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr QChar FieldSeparator = QLatin1Char(';');
constexpr QChar EscapeChar = QLatin1Char('\\');
constexpr QChar NoSaveChar = QLatin1Char('0');
constexpr QChar Blank = QLatin1Char(' ');

enum class TCaseMode { None, Upper, Lower };

// One position of the mask proper: a character of the value (a slot) or a literal.
struct TMaskElement {
  bool Slot;
  QChar Literal;
  TCaseMode Case;
};

struct TParsedMask {
  std::vector<TMaskElement> Elements;
  bool LeadingBlanks = false;
  qsizetype SlotCount = 0;
};

bool IsSlotChar(QChar c) {
  switch (c.unicode()) {
  case u'L':
  case u'l':
  case u'A':
  case u'a':
  case u'C':
  case u'c':
  case u'0':
  case u'9':
  case u'#':
    return true;
  default:
    return false;
  }
}

TParsedMask ParseMask(const QString& editMask, const TFormatSettings& settings) {
  TParsedMask mask;
  const qsizetype sep = MaskGetFldSeparator(editMask);
  const qsizetype end = sep < 0 ? editMask.size() : sep;
  TCaseMode mode = TCaseMode::None;
  for (qsizetype i = 0; i < end; ++i) {
    const QChar c = editMask[i];
    switch (c.unicode()) {
    case u'!':
      mask.LeadingBlanks = true;
      break;
    case u'>':
      mode = TCaseMode::Upper;
      break;
    case u'<':
      if (i + 1 < end && editMask[i + 1] == QLatin1Char('>')) {
        mode = TCaseMode::None;
        ++i;
      } else {
        mode = TCaseMode::Lower;
      }
      break;
    case u'\\':
      if (i + 1 < end) {
        ++i;
        mask.Elements.push_back({false, editMask[i], mode});
      }
      break;
    case u':':
      mask.Elements.push_back({false, settings.TimeSeparator, mode});
      break;
    case u'/':
      mask.Elements.push_back({false, settings.DateSeparator, mode});
      break;
    case u'_':
      mask.Elements.push_back({false, Blank, mode});
      break;
    default:
      if (IsSlotChar(c)) {
        mask.Elements.push_back({true, QChar(), mode});
        ++mask.SlotCount;
      } else {
        mask.Elements.push_back({false, c, mode});
      }
      break;
    }
  }
  return mask;
}

QChar ApplyCase(QChar c, TCaseMode mode) {
  switch (mode) {
  case TCaseMode::Upper:
    return c.toUpper();
  case TCaseMode::Lower:
    return c.toLower();
  case TCaseMode::None:
    break;
  }
  return c;
}

// The value holds only the characters for the slots: fill them in order (from the end under
// '!'), blanks where the value runs short.
QString FormatWithoutLiterals(const TParsedMask& mask, const QString& value) {
  const qsizetype n = value.size();
  const qsizetype excess = std::max<qsizetype>(0, n - mask.SlotCount);
  const qsizetype blanks = std::max<qsizetype>(0, mask.SlotCount - n);
  QString result;
  qsizetype next = 0; // next character of the value
  if (mask.LeadingBlanks) {
    result += value.left(excess);
    next = excess;
  }
  qsizetype slot = 0;
  for (const TMaskElement& e : mask.Elements) {
    if (!e.Slot) {
      result += e.Literal;
      continue;
    }
    const bool blank = mask.LeadingBlanks ? slot < blanks : next >= n;
    result += blank ? Blank : ApplyCase(value[next++], e.Case);
    ++slot;
  }
  if (!mask.LeadingBlanks) result += value.mid(next);
  return result;
}

// The value holds the literals too: each run of slots takes the value's characters up to the
// literal that ends the run (or as many as the run holds), padded with blanks to the run's
// length; a literal present in the value is taken over, a missing one inserted.
QString FormatWithLiterals(const TParsedMask& mask, const QString& value) {
  const auto& elements = mask.Elements;
  const qsizetype n = value.size();
  const auto count = static_cast<qsizetype>(elements.size());
  QString result;
  qsizetype pos = 0;
  qsizetype i = 0;
  while (i < count) {
    if (!elements[i].Slot) {
      if (pos < n && value[pos] == elements[i].Literal) ++pos;
      result += elements[i].Literal;
      ++i;
      continue;
    }
    qsizetype runEnd = i;
    while (runEnd < count && elements[runEnd].Slot)
      ++runEnd;
    const qsizetype runLength = runEnd - i;
    const bool hasTerminator = runEnd < count;
    const qsizetype start = pos;
    while (pos < n && pos - start < runLength &&
           !(hasTerminator && value[pos] == elements[runEnd].Literal))
      ++pos;
    const qsizetype taken = pos - start;
    const qsizetype padding = runLength - taken;
    for (qsizetype k = 0; k < runLength; ++k) {
      const qsizetype source = mask.LeadingBlanks ? k - padding : k;
      result += (source >= 0 && source < taken)
                    ? ApplyCase(value[start + source], elements[i + k].Case)
                    : Blank;
    }
    i = runEnd;
  }
  result += value.mid(pos);
  return result;
}

} // namespace

qsizetype MaskGetFldSeparator(const QString& editMask) {
  for (qsizetype i = 0; i < editMask.size(); ++i) {
    if (editMask[i] == EscapeChar)
      ++i;
    else if (editMask[i] == FieldSeparator)
      return i;
  }
  return -1;
}

bool MaskGetMaskSave(const QString& editMask) {
  const qsizetype sep = MaskGetFldSeparator(editMask);
  return !(sep >= 0 && sep + 1 < editMask.size() && editMask[sep + 1] == NoSaveChar);
}

QChar MaskGetMaskBlank(const QString& editMask) {
  const qsizetype sep = MaskGetFldSeparator(editMask);
  if (sep < 0) return DefaultMaskBlank;
  const qsizetype sep2 = editMask.indexOf(FieldSeparator, sep + 1);
  if (sep2 < 0 || sep2 + 1 >= editMask.size()) return DefaultMaskBlank;
  return editMask[sep2 + 1];
}

QString FormatMaskText(const QString& editMask, const QString& value,
                       const TFormatSettings& settings) {
  const TParsedMask mask = ParseMask(editMask, settings);
  if (mask.Elements.empty()) return value;
  return MaskGetMaskSave(editMask) ? FormatWithLiterals(mask, value)
                                   : FormatWithoutLiterals(mask, value);
}

QString FormatMaskText(const QString& editMask, const QString& value) {
  return FormatMaskText(editMask, value, DefaultFormatSettings());
}

} // namespace platform
