// Lists of the runtime library: TList (a list of untyped pointers) and TStrings/TStringList (a
// list of strings, each with an optional object). Text conversions follow the framework's rules:
// Text joins lines with LineBreak (LF), CommaText/DelimitedText quote items that need it, and
// LoadFromStream detects the encoding from a byte-order mark.
#pragma once

#include "platform/rtl/Object.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

class TStream;

// Raises EListError with the framework's message for a bad index: "List index out of bounds (5)".
[[noreturn]] void ListIndexError(int index);

// A list of pointers it does not own.
class TList : public TObject {
  RYX_CLASS(TList, TObject)
public:
  // <0, 0 or >0 as the first item sorts before, equal to or after the second.
  using TListSortCompare = std::function<int(void* item1, void* item2)>;

  TList() = default;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Removes the first occurrence of item; answers its former index or -1.
  int Remove(void* item);
  // Removes the first occurrence of item and answers it, or null when it is not in the list.
  void* Extract(void* item);
  int IndexOf(void* item) const;
  void Exchange(int index1, int index2);
  // Moves the item at curIndex so that it ends up at newIndex.
  void Move(int curIndex, int newIndex);
  void Clear();
  // Removes the null items.
  void Pack();
  // Stable sort.
  void Sort(const TListSortCompare& compare);

  int Count() const { return static_cast<int>(FList.size()); }
  // A larger count appends null items; a smaller one drops items from the end.
  void SetCount(int newCount);
  int Capacity() const { return static_cast<int>(FList.capacity()); }
  void SetCapacity(int newCapacity);

  void* Items(int index) const;
  void SetItems(int index, void* item);
  // The first and last items; an empty list raises the index error.
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

private:
  void CheckIndex(int index) const;

  std::vector<void*> FList;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Encodings SaveToStream can write. The UTF-16 forms and teUTF8BOM start with a byte-order mark;
// teAnsi is Windows-1252 with '?' for characters it lacks.
enum TTextEncoding { teUTF8, teUTF8BOM, teUTF16LE, teUTF16BE, teAnsi };

// The abstract list of strings; TStringList stores them.
class TStrings : public TObject {
  RYX_CLASS(TStrings, TObject)
public:
  using TChangeEvent = std::function<void(TObject* sender)>;

  virtual int Count() const = 0;
  virtual QString Get(int index) const = 0;
  // Replaces the string at index, keeping its object.
  virtual void Put(int index, const QString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const QString& s) = 0;
  virtual void InsertObject(int index, const QString& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const QString& s);
  virtual int AddObject(const QString& s, TObject* object);
  void AddStrings(const TStrings& strings);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);

  // Searches with CompareStrings (case-insensitive unless the list says otherwise); -1 if absent.
  virtual int IndexOf(const QString& s) const;
  // The first "name=value" line whose name matches; -1 if none.
  int IndexOfName(const QString& name) const;
  int IndexOfObject(const TObject* object) const;

  QString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const QString& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }
  QStringList ToStringList() const;

  // The part of line index before the first NameValueSeparator ("" when there is none).
  QString Names(int index) const;
  // The part after the first NameValueSeparator ("" when there is none).
  QString ValueFromIndex(int index) const;
  // A non-empty value replaces the line's value (a negative index adds a line with an empty
  // name); an empty one deletes the line.
  void SetValueFromIndex(int index, const QString& value);
  QString Values(const QString& name) const;
  // Adds or replaces "name=value"; an empty value removes the line.
  void SetValues(const QString& name, const QString& value);

  // Every line followed by LineBreak.
  QString Text() const;
  // Splits at CR, LF and CR LF; a final line break does not add an empty line.
  virtual void SetText(const QString& text);
  // DelimitedText with ',' and '"' in non-strict mode.
  QString CommaText() const;
  void SetCommaText(const QString& text);
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);

  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar c) { FDelimiter = c; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar c) { FQuoteChar = c; }
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }
  // Strict: only the delimiter separates items and blanks are kept; otherwise blanks and control
  // characters separate items too.
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }
  const QString& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const QString& lineBreak) { FLineBreak = lineBreak; }

  // Replaces the contents with the text from the stream's position to its end. A UTF-8, UTF-16 LE
  // or UTF-16 BE byte-order mark selects that encoding; without one the bytes are UTF-8 when
  // they are valid UTF-8 and Windows-1252 otherwise.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const QString& fileName);
  void SaveToStream(TStream& stream, TTextEncoding encoding = teUTF8) const;
  void SaveToFile(const QString& fileName, TTextEncoding encoding = teUTF8) const;

  // Copies the strings and objects of source, and its delimiters and separators.
  virtual void Assign(const TStrings& source);
  // Same count and the same strings (compared exactly); objects are not compared.
  bool Equals(const TStrings& other) const;

  // Nested; change notifications wait until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

protected:
  // Called when the update count leaves or returns to 0.
  virtual void SetUpdateState(bool updating);
  // <0, 0 or >0; case-insensitive here.
  virtual int CompareStrings(const QString& s1, const QString& s2) const;
  // Replaces line index with s for SetValues/SetValueFromIndex: Put here; a sorted list moves the
  // line to its sorted place instead of refusing.
  virtual void ReplaceString(int index, const QString& s);

private:
  QString GetDelimitedText(QChar delimiter, QChar quote, bool strict) const;
  void SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quote, bool strict);

  int FUpdateCount = 0;
  QChar FDelimiter = QLatin1Char(',');
  QChar FQuoteChar = QLatin1Char('"');
  QChar FNameValueSeparator = QLatin1Char('=');
  bool FStrictDelimiter = false;
  QString FLineBreak = QStringLiteral("\n");
};

// Strings with objects in a vector. A sorted list keeps its order on every Add and finds by
// binary search; Insert, Put, Exchange and Move are not allowed on it. An owning list
// (OwnsObjects) frees the objects of the lines it deletes, clears or is destroyed with; those
// objects must be plain objects, not components (which belong to their owner).
class TStringList : public TStrings {
  RYX_CLASS(TStringList, TStrings)
public:
  // <0, 0 or >0 as line index1 sorts before, equal to or after line index2.
  using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

  TStringList() = default;
  explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
  ~TStringList() override;

  int Count() const override { return static_cast<int>(FList.size()); }
  QString Get(int index) const override;
  void Put(int index, const QString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const QString& s) override;
  void InsertObject(int index, const QString& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const QString& s) override;
  int AddObject(const QString& s, TObject* object) override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  int IndexOf(const QString& s) const override;

  // Binary search of a sorted list: true when s is present, with index at its first occurrence;
  // otherwise index is where s would be inserted.
  bool Find(const QString& s, int& index) const;
  // Sorts with CompareStrings (stable).
  virtual void Sort();
  void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  bool CaseSensitive() const { return FCaseSensitive; }
  // Re-sorts a sorted list.
  void SetCaseSensitive(bool caseSensitive);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool ownsObjects) { FOwnsObjects = ownsObjects; }

  TChangeEvent OnChange;
  TChangeEvent OnChanging;

protected:
  void SetUpdateState(bool updating) override;
  int CompareStrings(const QString& s1, const QString& s2) const override;
  void ReplaceString(int index, const QString& s) override;
  virtual void Changed();
  virtual void Changing();

private:
  struct TStringItem {
    QString String;
    TObject* Object = nullptr;
  };

  void CheckIndex(int index) const;
  void CheckNotSorted() const;
  void InsertItem(int index, const QString& s, TObject* object);
  void FreeObject(TObject* object) const;

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

} // namespace platform
