// TList and TStringList: index errors, sorting and duplicates, delimited text, name=value lines,
// text encodings and change notifications.
#include "platform/rtl/Lists.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs f and returns the EListError message. It returns "<no exception>" when nothing is thrown,
// so a missing throw shows up as a plain mismatch. Other exception types pass through.
template <class F> QString ListErrorOf(F&& f) {
  try {
    f();
  } catch (const EListError& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// Turns the list into a QStringList so that EXPECT_EQ can compare it and print it.
QStringList Lines(const TStrings& s) {
  return s.ToStringList();
}

// --- TList

TEST(ListTest, IndexErrorsNameTheIndex) {
  int a = 1, b = 2;
  TList list;
  list.Add(&a);
  list.Add(&b);
  struct TCase {
    const char* Name;
    std::function<void(TList&)> Op;
    const char* Message;
  };
  // Insert accepts the index Count, which is 2, so 3 is the first insert index that is out of
  // range. Exchange reports whichever index is bad, here the second one, 7. Capacity may not drop
  // below Count.
  const TCase cases[] = {
      {"itemsNegative", [](TList& l) { l.Items(-1); }, "List index out of bounds (-1)"},
      {"itemsCount", [](TList& l) { l.Items(2); }, "List index out of bounds (2)"},
      {"setItems", [](TList& l) { l.SetItems(5, nullptr); }, "List index out of bounds (5)"},
      {"deleteCount", [](TList& l) { l.Delete(2); }, "List index out of bounds (2)"},
      {"insertPastEnd", [](TList& l) { l.Insert(3, nullptr); }, "List index out of bounds (3)"},
      {"exchangeSecond", [](TList& l) { l.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"moveTarget", [](TList& l) { l.Move(0, 2); }, "List index out of bounds (2)"},
      {"capacityBelowCount", [](TList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
      {"negativeCount", [](TList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ListErrorOf([&] { c.Op(list); }), QString::fromLatin1(c.Message));
    // The count must stay 2 after each failure, so a failed operation must leave the list
    // unchanged.
    EXPECT_EQ(list.Count(), 2);
  }
  TList empty;
  // On an empty list, First checks index 0 and Last checks Count-1, which is -1, so the two
  // messages differ.
  EXPECT_EQ(ListErrorOf([&] { empty.First(); }), "List index out of bounds (0)");
  EXPECT_EQ(ListErrorOf([&] { empty.Last(); }), "List index out of bounds (-1)");
}

TEST(ListTest, EditingOperations) {
  int v[5] = {0, 1, 2, 3, 4};
  TList list;
  for (int& x : v)
    list.Add(&x);
  list.Insert(5, &v[0]); // inserting at Count appends
  // Move takes out the item at 0 and inserts it at index 3 of what is left: 0 1 2 3 4 0 becomes 1
  // 2 3 0 4 0.
  list.Move(0, 3);       // 1 2 3 0 4 0
  list.Exchange(0, 1);   // 2 1 3 0 4 0
  auto values = [&] {
    std::vector<int> r;
    for (int i = 0; i < list.Count(); ++i)
      r.push_back(*static_cast<int*>(list.Items(i)));
    return r;
  };
  EXPECT_EQ(values(), (std::vector<int>{2, 1, 3, 0, 4, 0}));
  // Remove deletes only the first match and returns its index, 3. Extract then takes the other
  // match and returns its pointer, and gives nullptr once no match is left.
  EXPECT_EQ(list.Remove(&v[0]), 3);
  EXPECT_EQ(list.Extract(&v[0]), &v[0]);
  EXPECT_EQ(list.Extract(&v[0]), nullptr);
  EXPECT_EQ(list.IndexOf(&v[4]), 3);
  EXPECT_EQ(*static_cast<int*>(list.First()), 2);
  EXPECT_EQ(*static_cast<int*>(list.Last()), 4);

  // Growing the count to 6 adds one entry. Pack then drops it together with the entry at index 1
  // that was just set to null, which leaves 2 3 4. So the new entry must be null.
  list.SetCount(6);
  list.SetItems(1, nullptr);
  list.Pack();
  EXPECT_EQ(values(), (std::vector<int>{2, 3, 4}));
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);
  // Shrinking capacity down to Count keeps every item.
  list.SetCapacity(3);
  EXPECT_EQ(values(), (std::vector<int>{2, 3, 4}));
}

TEST(ListTest, SortIsStable) {
  struct TItem {
    int Key;
    char Tag;
  };
  TItem items[] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
  TList list;
  for (TItem& i : items)
    list.Add(&i);
  // The comparator returns the difference of the keys. A stable sort keeps equal keys in insertion
  // order: 0 gives e, 1 gives b then d, 2 gives a then c, so the tags read "ebdac".
  list.Sort(
      [](void* a, void* b) { return static_cast<TItem*>(a)->Key - static_cast<TItem*>(b)->Key; });
  QString order;
  for (int i = 0; i < list.Count(); ++i)
    order += QLatin1Char(static_cast<TItem*>(list.Items(i))->Tag);
  EXPECT_EQ(order, "ebdac");
}

// --- TStringList: order, duplicates, search

TEST(StringListTest, SortedListsKeepOrderAndHandleDuplicates) {
  TStringList s;
  s.SetSorted(true);
  for (const char* t : {"pear", "Apple", "fig", "apple"})
    s.Add(QString::fromLatin1(t));
  // The default settings drop "apple" because it matches "Apple" without regard to case.
  EXPECT_EQ(Lines(s), QStringList({"Apple", "fig", "pear"})); // dupIgnore, case-insensitive
  // Adding "FIG" adds nothing and returns the index of the existing "fig".
  EXPECT_EQ(s.Add("FIG"), 1);
  EXPECT_EQ(s.IndexOf("PEAR"), 2);
  int at = -1;
  // When Find fails it still sets at to the insertion point: "grape" goes between fig and pear, at
  // 2.
  EXPECT_FALSE(s.Find("grape", at));
  EXPECT_EQ(at, 2);

  s.SetDuplicates(dupError);
  // With dupError, the throw leaves the count at 3.
  EXPECT_EQ(ListErrorOf([&] { s.Add("Fig"); }), "String list does not allow duplicates");
  EXPECT_EQ(s.Count(), 3);

  s.SetDuplicates(dupAccept);
  s.Add("Fig");
  EXPECT_EQ(Lines(s), QStringList({"Apple", "Fig", "fig", "pear"}));

  // Operations that pick a position would break the sort order, so each one throws on a sorted
  // list.
  for (auto op : std::initializer_list<std::function<void()>>{
           [&] { s.Insert(0, "x"); }, [&] { s.Put(0, "x"); }, [&] { s.Exchange(0, 1); },
           [&] { s.Move(0, 1); }})
    EXPECT_EQ(ListErrorOf(op), "Operation not allowed on sorted list");

  // Case-sensitive collation puts lower case first.
  s.SetCaseSensitive(true);
  EXPECT_EQ(Lines(s), QStringList({"Apple", "fig", "Fig", "pear"}));
  // Once the list is case-sensitive, "PEAR" no longer matches "pear".
  EXPECT_EQ(s.IndexOf("PEAR"), -1);
  EXPECT_EQ(s.IndexOf("fig"), 1);
}

TEST(StringListTest, UnsortedSearchAndIndexErrors) {
  TStringList s;
  s.Add("b");
  s.Add("A");
  s.Add("b");
  // An unsorted search ignores case by default and returns the first match, so "B" finds index 0.
  EXPECT_EQ(s.IndexOf("a"), 1);
  EXPECT_EQ(s.IndexOf("B"), 0);
  s.SetCaseSensitive(true);
  EXPECT_EQ(s.IndexOf("a"), -1);
  // Sort orders the lines once but leaves Sorted false, so the Insert and Move calls below are
  // still allowed.
  s.Sort();
  EXPECT_EQ(Lines(s), QStringList({"A", "b", "b"}));
  EXPECT_FALSE(s.Sorted());
  // Inserting at Count appends, which gives A b b z. Once Count is 4, the indexes 4, -1 and 6 are
  // out of range.
  s.Insert(3, "z");
  EXPECT_EQ(ListErrorOf([&] { s.Get(4); }), "List index out of bounds (4)");
  EXPECT_EQ(ListErrorOf([&] { s.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(ListErrorOf([&] { s.Insert(6, "x"); }), "List index out of bounds (6)");
  EXPECT_EQ(ListErrorOf([&] { s.PutObject(4, nullptr); }), "List index out of bounds (4)");
  // Taking A from the front of A b b z and inserting it at 3 gives b b z A.
  s.Move(0, 3);
  EXPECT_EQ(Lines(s), QStringList({"b", "b", "z", "A"}));
}

// --- Text and delimited text

TEST(StringListTest, TextSplitsAtAnyLineBreak) {
  struct TCase {
    const char* Name;
    QString Text;
    QStringList Lines;
  };
  const TCase cases[] = {
      {"empty", "", {}},
      {"mixedBreaks", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"finalBreakAddsNothing", "a\n", {"a"}},
      {"blankLineKept", "a\n\n", {"a", ""}},
      {"crThenLf", "a\r\r\n", {"a", ""}},
      {"onlyBreak", "\r\n", {""}},
  };
  // The same list is reused for every case, so each SetText must replace all earlier lines.
  TStringList s;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    s.SetText(c.Text);
    EXPECT_EQ(Lines(s), c.Lines);
  }
  // Text writes a "\n" after every line, including the last one, whatever break the input used.
  s.SetText("x\r\ny");
  EXPECT_EQ(s.Text(), "x\ny\n");
}

// The quoting test uses both fields in both directions. The reading test only parses Text and
// checks the result against Items.
struct TCommaCase {
  const char* Name;
  QStringList Items;
  QString Text;
};

TEST(StringListTest, CommaTextQuotesWhatNeedsIt) {
  // An item is quoted if it holds a blank, comma, double quote or control character, or if it is
  // the only item and is empty. Quotes inside an item are doubled. An empty item between others
  // and a single quote stay unquoted.
  const TCommaCase cases[] = {
      {"plain", {"a", "b"}, "a,b"},          {"blank", {"a b"}, "\"a b\""},
      {"comma", {"x,y", "z"}, "\"x,y\",z"},  {"quote", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {"quoteOnly", {"a\"b"}, "\"a\"\"b\""}, {"emptyMiddle", {"a", "", "b"}, "a,,b"},
      {"singleEmpty", {""}, "\"\""},         {"none", {}, ""},
      {"control", {"a\tb"}, "\"a\tb\""},     {"singleQuoteIsPlain", {"it's"}, "it's"},
  };
  for (const TCommaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList s;
    for (const QString& item : c.Items)
      s.Add(item);
    EXPECT_EQ(s.CommaText(), c.Text);
    TStringList back;
    back.SetCommaText(c.Text);
    // Parsing each written text must give back the original items.
    EXPECT_EQ(Lines(back), c.Items);
  }
}

TEST(StringListTest, CommaTextReading) {
  // Unquoted blanks split items just as commas do, and blanks around items are dropped. A trailing
  // comma adds an empty item. An unterminated quote runs to the end. Text right after a closing
  // quote starts a new item.
  const TCommaCase cases[] = {
      {"blanksSeparate", {"a", "b", "c"}, "a b,c"},
      {"blanksAroundSkipped", {"a", "b"}, "  a ,  b  "},
      {"trailingComma", {"a", ""}, "a,"},
      {"leadingComma", {"", "a"}, ",a"},
      {"unterminatedQuote", {"ab c"}, "\"ab c"},
      {"textAfterQuote", {"a", "b", "c"}, "\"a\"b,c"},
      {"quotedEmpty", {"", "x"}, "\"\",x"},
  };
  for (const TCommaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList s;
    s.SetCommaText(c.Text);
    EXPECT_EQ(Lines(s), c.Items);
  }
}

TEST(StringListTest, DelimitedTextWithOwnDelimiterAndQuote) {
  TStringList s;
  s.SetDelimiter(QLatin1Char(';'));
  s.SetQuoteChar(QLatin1Char('\''));
  // Outside strict mode a blank still splits items, so "a b" becomes two items. The quote
  // character shields ';', and a doubled quote stands for one quote.
  s.SetDelimitedText("a b;'c;d';'it''s'");
  EXPECT_EQ(Lines(s), QStringList({"a", "b", "c;d", "it's"}));
  EXPECT_EQ(s.DelimitedText(), "a;b;'c;d';'it''s'");

  // In strict mode only the delimiter splits items. Blanks are kept, and the item is written back
  // without quotes.
  s.SetStrictDelimiter(true);
  s.SetDelimitedText(" a b ;c");
  EXPECT_EQ(Lines(s), QStringList({" a b ", "c"}));
  EXPECT_EQ(s.DelimitedText(), " a b ;c");
  // CommaText always uses ',' and '"' in non-strict mode.
  EXPECT_EQ(s.CommaText(), "\" a b \",c");
}

// --- name=value lines

TEST(StringListTest, NamesAndValues) {
  TStringList s;
  s.SetText("Font=Arial\nsize=10\nnoValue\nexpr=a=b\n");
  // A name ends at the first '=', so the value of expr keeps the rest, "a=b". Names are matched
  // without regard to case. A line with no '=' has an empty name and an empty value.
  EXPECT_EQ(s.Values("FONT"), "Arial");
  EXPECT_EQ(s.Values("expr"), "a=b");
  EXPECT_EQ(s.Values("noValue"), "");
  EXPECT_EQ(s.Names(2), "");
  EXPECT_EQ(s.ValueFromIndex(2), "");
  EXPECT_EQ(s.Names(3), "expr");
  EXPECT_EQ(s.IndexOfName("SIZE"), 1);

  // SetValues does four things here: it replaces an existing value, appends a new pair, deletes
  // the Font line when given an empty value, and does nothing for an absent name with an empty
  // value.
  s.SetValues("size", "12");
  s.SetValues("color", "red");
  s.SetValues("Font", "");
  s.SetValues("absent", "");
  EXPECT_EQ(Lines(s), QStringList({"size=12", "noValue", "expr=a=b", "color=red"}));
  // Setting a value on a line with no name gives "=v". The index -1 appends "=w" as a new line.
  s.SetValueFromIndex(1, "v");
  s.SetValueFromIndex(-1, "w");
  EXPECT_EQ(Lines(s), QStringList({"size=12", "=v", "expr=a=b", "color=red", "=w"}));
  s.SetValueFromIndex(0, "");
  EXPECT_EQ(s.Count(), 4);
}

TEST(StringListTest, ValuesOnSortedListsKeepTheOrder) {
  TStringList s;
  s.SetSorted(true);
  // On a sorted list each new pair goes to its sorted place. Changing "a" keeps its place, and an
  // empty value removes b.
  s.SetValues("b", "2");
  s.SetValues("a", "1");
  s.SetValues("c", "3");
  s.SetValues("a", "9"); // "a=9" still sorts first
  s.SetValues("b", "");
  EXPECT_EQ(Lines(s), QStringList({"a=9", "c=3"}));
}

// --- Streams and encodings

struct TBomCase {
  const char* Name;
  QByteArray Bytes;
  QStringList Lines;
};

TEST(StringListTest, LoadFromStreamDetectsEncoding) {
  // A BOM decides the encoding. Without one, bytes that form valid UTF-8 are read as UTF-8, and
  // any other bytes fall back to the ANSI code page. A BOM with nothing after it, and an empty
  // stream, both give no lines.
  const TBomCase cases[] = {
      {"utf8Bom",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\nx",
       {"caf\u00E9", "x"}},
      {"utf8NoBom", "caf\xC3\xA9\n\xE2\x82\xAC", {"caf\u00E9", "\u20AC"}},
      {"ansiFallback", "caf\xE9\n\x80", {"caf\u00E9", "\u20AC"}},
      {"utf16LE",
       QByteArray("\xFF\xFE"
                  "a\0\xAC\x20\n\0b\0",
                  10),
       {"a\u20AC", "b"}},
      {"utf16BE", QByteArray("\xFE\xFF\0a\x20\xAC\0\r\0\n\0b", 12), {"a\u20AC", "b"}},
      {"bomOnly", "\xEF\xBB\xBF", {}},
      {"empty", "", {}},
  };
  for (const TBomCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringStream stream(c.Bytes);
    TStringList s;
    // "old" is added before each load, so the expected lines also show that loading replaces the
    // old content.
    s.Add("old");
    s.LoadFromStream(stream);
    EXPECT_EQ(Lines(s), c.Lines);
  }
}

TEST(StringListTest, LoadFromStreamReadsFromThePosition) {
  TStringStream stream(QByteArray("skip\nkeep\n"));
  // Loading starts at the stream position, so position 5 skips "skip\n".
  stream.SetPosition(5);
  TStringList s;
  s.LoadFromStream(stream);
  EXPECT_EQ(Lines(s), QStringList({"keep"}));
}

TEST(StringListTest, SaveToStreamEncodings) {
  struct TCase {
    const char* Name;
    TTextEncoding Encoding;
    QByteArray Bytes;
  };
  // Every line, the last one too, ends with a single "\n" in each encoding. ANSI writes '?' for a
  // character it cannot encode.
  const TCase cases[] = {
      {"utf8", teUTF8, "\xC3\xA9\n\xD0\x96\n"},
      {"utf8Bom", teUTF8BOM, "\xEF\xBB\xBF\xC3\xA9\n\xD0\x96\n"},
      {"utf16LE", teUTF16LE, QByteArray("\xFF\xFE\xE9\0\n\0\x16\x04\n\0", 10)},
      {"utf16BE", teUTF16BE, QByteArray("\xFE\xFF\0\xE9\0\n\x04\x16\0\n", 10)},
      {"ansi", teAnsi, "\xE9\n?\n"},
  };
  TStringList s;
  s.Add("\u00E9");
  s.Add("\u0416");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringStream out;
    s.SaveToStream(out, c.Encoding);
    EXPECT_EQ(out.Bytes(), c.Bytes);
    // The ANSI case is skipped because its '?' cannot be read back as the original character. The
    // other encodings must load back to an equal list.
    if (c.Encoding != teAnsi) {
      out.SetPosition(0);
      TStringList back;
      back.LoadFromStream(out);
      EXPECT_TRUE(back.Equals(s));
    }
  }
}

TEST(StringListTest, FilesRoundTrip) {
  QTemporaryDir dir;
  const QString name = dir.filePath("lines.txt");
  TStringList s;
  // The list ends with an empty item, and it must survive the trip through a file. A missing file
  // throws EFOpenError.
  s.SetCommaText("one,\"two words\",\"\"");
  s.SaveToFile(name);
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(s));
  EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.txt")), EFOpenError);
}

// --- objects, Assign, notifications

class TCounted : public TObject {
public:
  // Each instance adds one to the referenced counter and takes one off when destroyed, so the
  // counter shows how many are alive.
  explicit TCounted(int& alive) : FAlive(alive) { ++FAlive; }
  ~TCounted() override { --FAlive; }

private:
  int& FAlive;
};

TEST(StringListTest, OwnedObjectsAreFreedWithTheirLines) {
  int alive = 0;
  {
    // The true argument makes the list own its objects: deleting a line frees the object on it,
    // and destroying the list frees the rest.
    TStringList s(true);
    s.AddObject("a", new TCounted(alive));
    s.AddObject("b", new TCounted(alive));
    s.AddObject("c", new TCounted(alive));
    s.Add("d");
    // a b c d becomes b c a d, so Delete(2) removes "a" and frees its object.
    s.Move(0, 2); // moving keeps the object alive
    EXPECT_EQ(alive, 3);
    s.Delete(2);
    EXPECT_EQ(alive, 2);
    s.SetSorted(true); // sorting keeps them too
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(s.IndexOfObject(s.Objects(1)), 1);
  }
  EXPECT_EQ(alive, 0);

  int kept = 0;
  TCounted outside(kept);
  {
    // A list that does not own its objects leaves them alive on Clear, so kept stays 1.
    TStringList s;
    s.AddObject("x", &outside);
    s.Clear();
  }
  EXPECT_EQ(kept, 1);
}

TEST(StringListTest, AssignCopiesLinesObjectsAndSettings) {
  int dummy = 0;
  TCounted obj(dummy);
  TStringList a;
  a.SetDelimiter(QLatin1Char('|'));
  a.AddObject("x", &obj);
  a.Add("y");
  TStringList b;
  b.Add("old");
  // Assign replaces "old" with the lines and the object pointers themselves, and also copies the
  // '|' delimiter.
  b.Assign(a);
  EXPECT_TRUE(b.Equals(a));
  EXPECT_EQ(b.Objects(0), &obj);
  EXPECT_EQ(b.DelimitedText(), "x|y");
  b.Put(1, "Y");
  // Equals compares with case, so "Y" and "y" differ.
  EXPECT_FALSE(b.Equals(a)); // exact comparison
  // Assigning a list to itself keeps its two lines. Adding a list to itself appends only the lines
  // it had beforehand.
  b.Assign(b);
  EXPECT_EQ(b.Count(), 2);
  b.AddStrings(b);
  EXPECT_EQ(Lines(b), QStringList({"x", "Y", "x", "Y"}));
}

TEST(StringListTest, ChangeEventsWaitForEndUpdate) {
  TStringList s;
  int changing = 0, changed = 0;
  s.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &s);
    ++changing;
  };
  s.OnChange = [&](TObject*) { ++changed; };
  // Outside an update, each Add and each Delete fires OnChanging once and OnChange once.
  s.Add("a");
  s.Delete(0);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);

  changing = changed = 0;
  // Updates nest. The notifications wait for the outermost EndUpdate, and then one pair covers
  // both Adds.
  s.BeginUpdate();
  s.BeginUpdate();
  s.Add("a");
  s.Add("b");
  s.EndUpdate();
  EXPECT_EQ(changed, 0);
  s.EndUpdate();
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);

  changing = changed = 0;
  s.SetCommaText("x,y,z"); // one notification for the whole replacement
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
}

TEST(StringListTest, AFailedBulkOperationStillEndsTheUpdate) {
  TStringList twice;
  twice.Add("a");
  twice.Add("a");
  TStringStream stream(QByteArray("b\nb\n"));
  // Each operation adds a duplicate to a sorted dupError list. Every one must throw and still end
  // its update, so the update count goes back to 0 and a later Add fires OnChange again.
  const std::pair<const char*, std::function<void(TStringList&)>> operations[] = {
      {"AddStrings", [&](TStringList& s) { s.AddStrings(twice); }},
      {"Assign", [&](TStringList& s) { s.Assign(twice); }},
      {"SetText", [](TStringList& s) { s.SetText("c\nc"); }},
      {"SetCommaText", [](TStringList& s) { s.SetCommaText("d,d"); }},
      {"LoadFromStream",
       [&](TStringList& s) {
         // The stream is rewound so the load starts from the beginning whatever earlier reads left
         // behind.
         stream.SetPosition(0);
         s.LoadFromStream(stream);
       }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    TStringList s;
    s.SetSorted(true);
    s.SetDuplicates(dupError);
    int changed = 0;
    s.OnChange = [&](TObject*) { ++changed; };
    EXPECT_EQ(ListErrorOf([&] { operation(s); }), "String list does not allow duplicates");
    EXPECT_EQ(s.UpdateCount(), 0);
    changed = 0;
    s.Add("z");
    EXPECT_EQ(changed, 1) << "OnChange fires again";
  }
}

} // namespace
} // namespace platform
