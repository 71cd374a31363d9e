// TList, TStrings and TStringList.
#include "platform/rtl/Lists.h"

#include "platform/rtl/Ansi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <QStringDecoder>
#include <algorithm>
#include <cassert>

namespace platform {

namespace {

const QString SortedListErrorText = QStringLiteral("Operation not allowed on sorted list");
const QString DuplicateStringText = QStringLiteral("String list does not allow duplicates");

// Runs Body between BeginUpdate and EndUpdate. The update also ends when Body throws, so the
// list does not stay "updating" (and silent) for good; Body's exception is the one that travels.
template <class F> void Updating(TStrings& Strings, F&& Body) {
  // The update count is raised before Body runs, so every change Body makes is reported as one
  // batch when the count returns to zero.
  Strings.BeginUpdate();
  try {
    Body();
  } catch (...) {
    // A failure inside EndUpdate while unwinding is swallowed, so the rethrow below carries Body's
    // exception and not the notification's.
    try {
      Strings.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  Strings.EndUpdate();
}

constexpr char Utf8Bom[] = {'\xEF', '\xBB', '\xBF'};
constexpr char Utf16LEBom[] = {'\xFF', '\xFE'};
constexpr char Utf16BEBom[] = {'\xFE', '\xFF'};

// The message takes value through QString::arg in place of %1, e.g. "List count out of bounds
// (%1)" with -3 gives "List count out of bounds (-3)".
[[noreturn]] void ListError(const char* format, int value) {
  throw EListError(QString::fromLatin1(format).arg(value));
}

// Blanks and control characters (code 32 or less): they separate items in non-strict mode.
bool IsBlank(QChar c) {
  // Covers space, tab, CR, LF and NUL alike, since all have codes at or below 32.
  return c.unicode() <= u' ';
}

// Reads a quoted item starting at text[pos] (the quote); a doubled quote stands for one. Stops
// after the closing quote, or at the end of text when it is missing.
QString ExtractQuoted(const QString& text, qsizetype& pos, QChar quote) {
  // Example: text "a""b"x with pos at the first quote gives a"b and leaves pos on x; text "ab with
  // no closing quote gives ab and leaves pos at the end.
  QString result;
  ++pos;
  while (pos < text.size()) {
    if (text[pos] == quote) {
      if (pos + 1 < text.size() && text[pos + 1] == quote) {
        result += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    result += text[pos++];
  }
  return result;
}

QString QuotedItem(const QString& s, QChar quote) {
  // Each quote inside s is doubled so that ExtractQuoted reads it back as one, e.g. a"b becomes
  // "a""b".
  QString result(quote);
  for (QChar c : s) {
    result += c;
    if (c == quote) result += c;
  }
  result += quote;
  return result;
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
  // One code unit per byte pair; the loop stops before a lone trailing byte, so an odd byte count
  // loses its last byte.
  QString result(bytes.size() / 2, Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(result.data());
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out[i / 2] =
        bigEndian ? static_cast<char16_t>((b0 << 8) | b1) : static_cast<char16_t>((b1 << 8) | b0);
  }
  return result;
}

QByteArray EncodeUtf16(const QString& text, bool bigEndian) {
  QByteArray result;
  result.reserve(text.size() * 2);
  // Each QChar is written as one UTF-16 code unit, so surrogate pairs pass through unchanged; e.g.
  // U+00E9 gives E9 00 little-endian and 00 E9 big-endian.
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8);
    const char lo = static_cast<char>(c.unicode() & 0xFF);
    result.append(bigEndian ? hi : lo);
    result.append(bigEndian ? lo : hi);
  }
  return result;
}

QString DecodeText(QByteArrayView bytes) {
  // A byte-order mark wins and is stripped from the decoded text; the three marks differ in their
  // first bytes, so only one can match.
  if (bytes.startsWith(QByteArrayView(Utf8Bom, sizeof Utf8Bom)))
    return QString::fromUtf8(bytes.sliced(sizeof Utf8Bom));
  if (bytes.startsWith(QByteArrayView(Utf16LEBom, sizeof Utf16LEBom)))
    return DecodeUtf16(bytes.sliced(sizeof Utf16LEBom), false);
  if (bytes.startsWith(QByteArrayView(Utf16BEBom, sizeof Utf16BEBom)))
    return DecodeUtf16(bytes.sliced(sizeof Utf16BEBom), true);
  // The stateless decoder reports an error for any invalid sequence in the whole buffer, and only
  // then is the buffer decoded again through AnsiToUnicode.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return AnsiToUnicode(bytes);
}

} // namespace

void ListIndexError(int index) {
  ListError("List index out of bounds (%1)", index);
}

// TList

void TList::CheckIndex(int index) const {
  // Valid indexes run from 0 to Count() - 1; an empty list rejects every index.
  if (index < 0 || index >= Count()) ListIndexError(index);
}

int TList::Add(void* item) {
  // The new item's index is the old count.
  FList.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // Unlike CheckIndex, index may equal Count(), which appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  FList.insert(FList.begin() + index, item);
}

void TList::Delete(int index) {
  CheckIndex(index);
  FList.erase(FList.begin() + index);
}

int TList::Remove(void* item) {
  // Only the first occurrence is removed; later copies of the same pointer stay.
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  // A null item gives null whether or not it was found, so the result cannot tell the two apart.
  return Remove(item) >= 0 ? item : nullptr;
}

int TList::IndexOf(void* item) const {
  const auto it = std::find(FList.begin(), FList.end(), item);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FList[index1], FList[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  // Returning early also skips the index checks, so an equal out-of-range pair raises nothing.
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = FList[curIndex];
  // newIndex counts positions after the removal: [A, B, C] with Move(0, 2) becomes [B, C, A].
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, item);
}

void TList::Clear() {
  FList.clear();
  // Releases the storage too, so Capacity() can drop after Clear.
  FList.shrink_to_fit();
}

void TList::Pack() {
  std::erase(FList, nullptr);
}

void TList::Sort(const TListSortCompare& compare) {
  // The three-way compare is turned into the less-than test std::stable_sort needs; items that
  // compare equal keep their order.
  std::stable_sort(FList.begin(), FList.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::SetCount(int newCount) {
  if (newCount < 0) ListError("List count out of bounds (%1)", newCount);
  FList.resize(static_cast<std::size_t>(newCount), nullptr);
}

void TList::SetCapacity(int newCapacity) {
  if (newCapacity < Count()) ListError("List capacity out of bounds (%1)", newCapacity);
  // reserve can only grow the storage, so a lower capacity is reached by copying into a vector
  // reserved at that size and swapping it in.
  if (newCapacity > Capacity()) {
    FList.reserve(static_cast<std::size_t>(newCapacity));
  } else {
    std::vector<void*> smaller;
    smaller.reserve(static_cast<std::size_t>(newCapacity));
    smaller.assign(FList.begin(), FList.end());
    FList.swap(smaller);
  }
}

void* TList::Items(int index) const {
  CheckIndex(index);
  return FList[index];
}

void TList::SetItems(int index, void* item) {
  CheckIndex(index);
  FList[index] = item;
}

// TStrings

void TStrings::Put(int index, const QString& s) {
  // The object is read before Delete removes the line, then reattached by InsertObject at the same
  // index.
  TObject* object = GetObject(index);
  Updating(*this, [&] {
    Delete(index);
    InsertObject(index, s, object);
  });
}

TObject* TStrings::GetObject(int) const {
  return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const QString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const QString& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const QString& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  Updating(*this, [&] {
    // The count is taken first so that adding a list to itself doubles it once.
    const int count = strings.Count();
    for (int i = 0; i < count; ++i)
      AddObject(strings.Get(i), strings.GetObject(i));
  });
}

void TStrings::Exchange(int index1, int index2) {
  Updating(*this, [&] {
    // The first line's string and object are saved before Put and PutObject overwrite index1.
    const QString s1 = Get(index1);
    TObject* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
  });
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  Updating(*this, [&] {
    const QString s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    // newIndex is applied after the line is removed, as in TList::Move.
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  });
}

int TStrings::IndexOf(const QString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString s = Get(i);
    // Only the first separator splits the line; a line without one never matches any name.
    const qsizetype p = s.indexOf(FNameValueSeparator);
    if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

QStringList TStrings::ToStringList() const {
  QStringList result;
  // reserve takes the count once; the loop still asks Count() on each step.
  result.reserve(Count());
  for (int i = 0; i < Count(); ++i)
    result.append(Get(i));
  return result;
}

QString TStrings::Names(int index) const {
  const QString s = Get(index);
  const qsizetype p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const {
  const QString s = Get(index);
  const qsizetype p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString& value) {
  if (value.isEmpty()) {
    // With a negative index and an empty value nothing changes.
    if (index >= 0) Delete(index);
    return;
  }
  // A negative index gives an empty name, so the added line reads "=value".
  const QString name = index >= 0 ? Names(index) : QString();
  const QString line = name + FNameValueSeparator + value;
  if (index < 0) {
    Add(line);
    return;
  }
  // Goes through ReplaceString so that a sorted list can move the line instead of refusing the
  // change.
  ReplaceString(index, line);
}

QString TStrings::Values(const QString& name) const {
  const int index = IndexOfName(name);
  return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString& name, const QString& value) {
  // The name is matched with CompareStrings, so SetValues("A", ...) replaces a line "a=1" on a
  // case-insensitive list.
  const int index = IndexOfName(name);
  if (value.isEmpty()) {
    if (index >= 0) Delete(index);
    return;
  }
  if (index < 0) {
    Add(name + FNameValueSeparator + value);
    return;
  }
  SetValueFromIndex(index, value);
}

QString TStrings::Text() const {
  QString result;
  for (int i = 0; i < Count(); ++i) {
    result += Get(i);
    // Every line, the last included, is followed by FLineBreak: ["a", "b"] gives "a\nb\n" with the
    // default LF, and an empty list gives "".
    result += FLineBreak;
  }
  return result;
}

void TStrings::SetText(const QString& text) {
  Updating(*this, [&] {
    Clear();
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
      const QChar c = text[pos];
      if (c != u'\r' && c != u'\n') {
        ++pos;
        continue;
      }
      // Example: "a\n\nb" yields "a", "" and "b"; the empty middle line comes from two breaks in a
      // row.
      Add(text.mid(start, pos - start));
      ++pos;
      // CR LF counts as a single break, while LF CR counts as two.
      if (c == u'\r' && pos < text.size() && text[pos] == u'\n') ++pos;
      start = pos;
    }
    if (start < text.size()) Add(text.mid(start));
  });
}

QString TStrings::GetDelimitedText(QChar delimiter, QChar quote, bool strict) const {
  // A lone empty line is written as two quotes so it reads back as one empty item instead of no
  // items; an empty list gives "".
  if (Count() == 1 && Get(0).isEmpty()) return QString(2, quote);
  QString result;
  for (int i = 0; i < Count(); ++i) {
    const QString s = Get(i);
    const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](QChar c) {
      // In non-strict mode a blank would split the item when read back, so items holding one are
      // quoted too.
      return c == quote || c == delimiter || (!strict && IsBlank(c));
    });
    if (i > 0) result += delimiter;
    result += needsQuotes ? QuotedItem(s, quote) : s;
  }
  return result;
}

void TStrings::SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quote,
                                    bool strict) {
  Updating(*this, [&] {
    Clear();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // In strict mode blanks are data and are never skipped.
    auto skipBlanks = [&] {
      if (!strict)
        while (pos < n && IsBlank(text[pos]))
          ++pos;
    };
    skipBlanks();
    while (pos < n) {
      if (text[pos] == quote) {
        Add(ExtractQuoted(text, pos, quote));
      } else {
        const qsizetype start = pos;
        // In non-strict mode a blank ends an unquoted item even without a delimiter, so "a b"
        // reads as "a" and "b".
        while (pos < n && text[pos] != delimiter && (strict || !IsBlank(text[pos])))
          ++pos;
        Add(text.mid(start, pos - start));
      }
      skipBlanks();
      if (pos < n && text[pos] == delimiter) {
        ++pos;
        // A delimiter at the very end adds a final empty item: non-strict a, "b""c", reads as a,
        // b"c and an empty string.
        if (pos == n) Add(QString());
        skipBlanks();
      }
    }
  });
}

QString TStrings::CommaText() const {
  return GetDelimitedText(QLatin1Char(','), QLatin1Char('"'), false);
}

void TStrings::SetCommaText(const QString& text) {
  SetDelimitedTextWith(text, QLatin1Char(','), QLatin1Char('"'), false);
}

QString TStrings::DelimitedText() const {
  return GetDelimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const QString& text) {
  SetDelimitedTextWith(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::LoadFromStream(TStream& stream) {
  // Only the bytes from the current position on are read, and a short Read trims the buffer to
  // what arrived.
  const std::int64_t size = stream.Size() - stream.Position();
  QByteArray bytes;
  if (size > 0) {
    bytes.resize(size);
    bytes.resize(stream.Read(bytes.data(), size));
  }
  SetText(DecodeText(bytes));
}

void TStrings::LoadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TStrings::SaveToStream(TStream& stream, TTextEncoding encoding) const {
  const QString text = Text();
  QByteArray bytes;
  switch (encoding) {
  case teUTF8:
    bytes = text.toUtf8();
    break;
  case teUTF8BOM:
    // The byte-order mark is written only for teUTF8BOM and the UTF-16 forms, matching the marks
    // DecodeText recognizes on load.
    bytes = QByteArray(Utf8Bom, sizeof Utf8Bom) + text.toUtf8();
    break;
  case teUTF16LE:
    bytes = QByteArray(Utf16LEBom, sizeof Utf16LEBom) + EncodeUtf16(text, false);
    break;
  case teUTF16BE:
    bytes = QByteArray(Utf16BEBom, sizeof Utf16BEBom) + EncodeUtf16(text, true);
    break;
  case teAnsi:
    bytes = UnicodeToAnsi(text);
    break;
  }
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TStrings::SaveToFile(const QString& fileName, TTextEncoding encoding) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file, encoding);
}

void TStrings::Assign(const TStrings& source) {
  // Without this guard Clear would empty source before AddStrings could copy it.
  if (&source == this) return;
  Updating(*this, [&] {
    Clear();
    // The separators are copied before the lines, though AddStrings does not depend on them.
    FDelimiter = source.FDelimiter;
    FQuoteChar = source.FQuoteChar;
    FNameValueSeparator = source.FNameValueSeparator;
    FStrictDelimiter = source.FStrictDelimiter;
    FLineBreak = source.FLineBreak;
    AddStrings(source);
  });
}

bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // SetUpdateState runs while the count is still 0, so TStringList::Changing sees no update in
  // progress and fires OnChanging.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  assert(FUpdateCount > 0);
  if (FUpdateCount == 0) return;
  // The count is lowered before SetUpdateState(false), so TStringList::Changed sees 0 and fires
  // OnChange once for the whole update.
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::ReplaceString(int index, const QString& s) {
  Put(index, s);
}

int TStrings::CompareStrings(const QString& s1, const QString& s2) const {
  return AnsiCompareText(s1, s2);
}

// TStringList

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  // The objects are freed only when the list owns them; otherwise they stay with whoever created
  // them.
  if (FOwnsObjects)
    for (const TStringItem& item : FList)
      FreeObject(item.Object);
}

void TStringList::FreeObject(TObject* object) const {
  // Null objects are skipped; the assertion checks that the object's class chain lacks TComponent
  // before deleting it.
  if (!object) return;
  assert(!object->ClassType()->ClassChain().contains(QStringLiteral("TComponent")));
  delete object;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

void TStringList::CheckNotSorted() const {
  if (FSorted) throw EListError(SortedListErrorText);
}

void TStringList::Changed() {
  // While any update is open the notification is held back; SetUpdateState sends one pair when the
  // outermost update begins and ends.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const QString& s1, const QString& s2) const {
  // AnsiCompareStr when case-sensitive, AnsiCompareText otherwise; Find, Sort and IndexOf all go
  // through this choice.
  return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

QString TStringList::Get(int index) const {
  CheckIndex(index);
  return FList[index].String;
}

void TStringList::Put(int index, const QString& s) {
  CheckNotSorted();
  CheckIndex(index);
  Changing();
  FList[index].String = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FList[index].Object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  FList[index].Object = object;
  Changed();
}

void TStringList::ReplaceString(int index, const QString& s) {
  if (!FSorted) {
    Put(index, s);
    return;
  }
  // Put is refused on a sorted list: the line moves to its sorted place, keeping its object.
  CheckIndex(index);
  Changing();
  TStringItem item = std::move(FList[index]);
  FList.erase(FList.begin() + index);
  item.String = s;
  int at = 0;
  Find(s, at);
  FList.insert(FList.begin() + at, std::move(item));
  Changed();
}

void TStringList::InsertItem(int index, const QString& s, TObject* object) {
  Changing();
  // No index or sort checks here; each caller validates first.
  FList.insert(FList.begin() + index, TStringItem{s, object});
  Changed();
}

void TStringList::Insert(int index, const QString& s) {
  InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object) {
  CheckNotSorted();
  if (index < 0 || index > Count()) ListIndexError(index);
  InsertItem(index, s, object);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = FList[index].Object;
  FList.erase(FList.begin() + index);
  // The line is erased before its object is freed, so the list never holds a freed pointer.
  if (FOwnsObjects) FreeObject(object);
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  // The vector is emptied by a swap before any object is freed; an empty list returns early and
  // sends no notifications.
  std::vector<TStringItem> old;
  old.swap(FList);
  if (FOwnsObjects)
    for (const TStringItem& item : old)
      FreeObject(item.Object);
  Changed();
}

int TStringList::Add(const QString& s) {
  return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* object) {
  int index = Count();
  // An unsorted list appends; a sorted one uses Find's position, so dupAccept inserts before the
  // first equal line.
  if (FSorted && Find(s, index)) {
    switch (FDuplicates) {
    case dupIgnore:
      // dupIgnore inserts nothing and stores no object; the answer is the index of the line
      // already there.
      return index;
    case dupError:
      throw EListError(DuplicateStringText);
    case dupAccept:
      break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  CheckNotSorted();
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FList[index1], FList[index2]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckNotSorted();
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Changing();
  TStringItem item = std::move(FList[curIndex]);
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const QString& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index = 0;
  // On a sorted list the binary search yields the first equal line, like the linear search of
  // TStrings::IndexOf.
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString& s, int& index) const {
  // The answer holds only while FList is in the order CompareStrings gives. Example: [a, b, b, c]
  // with "b" gives index 1 and true; with "bb" it gives 3 and false.
  const auto it = std::lower_bound(FList.begin(), FList.end(), s,
                                   [this](const TStringItem& item, const QString& key) {
                                     return CompareStrings(item.String, key) < 0;
                                   });
  index = static_cast<int>(it - FList.begin());
  return it != FList.end() && CompareStrings(it->String, s) == 0;
}

void TStringList::Sort() {
  CustomSort([](TStringList& list, int index1, int index2) {
    return list.CompareStrings(list.FList[index1].String, list.FList[index2].String);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // Lists with fewer than two lines are left as they are and send no notifications.
  if (FList.size() < 2) return;
  Changing();
  // The comparer addresses lines by index: sort a permutation, then apply it.
  std::vector<int> order(FList.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<int>(i);
  // FList is not touched during the sort, so the comparer sees each index at its original line.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (int i : order)
    sorted.push_back(FList[i]);
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (FSorted == sorted) return;
  // Sort runs while FSorted is still false; turning sorting off keeps the present order.
  if (sorted) Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (FCaseSensitive == caseSensitive) return;
  FCaseSensitive = caseSensitive;
  // The order depends on the comparison, so a sorted list is sorted again under the new rule.
  if (FSorted) Sort();
}

} // namespace platform
