// Rows kept in blocks, the older ones in a temporary file: every kind of value reads back as it
// was appended, in any order and more than once, while memory holds only the cached blocks; a
// query with many rows reads twice the same through the SQL data set.
#include "platform/data/RowFile.h"

#include "DataTestSupport.h"

#include "platform/data/SqlDataSet.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// The value of a row and column: each column one kind of value, the row number in it.
TFieldValue Expected(int row, int column) {
  switch (column) {
  case 0:
    return std::int64_t(row) * 1000003;
  case 1:
    return row % 7 == 0 ? TFieldValue() : TFieldValue(QStringLiteral("row %1 ü").arg(row));
  case 2:
    return row * 0.25;
  case 3:
    return Currency::FromRaw(-row);
  case 4:
    return row % 2 == 0;
  case 5:
    return QByteArray(row % 5, char(row));
  default:
    return TBadValue{QStringLiteral("bad %1").arg(row)};
  }
}

TEST(RowFileTest, EveryValueReadsBackInAnyOrderWithinBoundedMemory) {
  constexpr int Columns = 7;
  constexpr int Rows = TRowFile::BlockRows * 10 + 17;
  TRowFile rows;
  rows.Reset(Columns);
  for (int r = 0; r < Rows; ++r) {
    TFieldValue* row = rows.AppendRow();
    for (int c = 0; c < Columns; ++c)
      row[c] = Expected(r, c);
    ASSERT_LE(rows.RowsInMemory(), TRowFile::BlockRows * TRowFile::CachedBlocks);
  }
  EXPECT_EQ(rows.RowCount(), Rows);
  // Forwards twice (a two-pass report), backwards, and jumping between far blocks.
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < Rows; ++r)
      order.push_back(r);
  for (int r = Rows - 1; r >= 0; --r)
    order.push_back(r);
  for (int i = 0; i < 200; ++i)
    order.push_back((i * 7919) % Rows);
  for (const int r : order) {
    for (int c = 0; c < Columns; ++c)
      ASSERT_EQ(rows.Value(r, c), Expected(r, c)) << "row " << r << " column " << c;
    ASSERT_LE(rows.RowsInMemory(), TRowFile::BlockRows * TRowFile::CachedBlocks);
  }
  // A row appended after the last block was read back from the file is kept too.
  rows.AppendRow()[0] = std::int64_t(-1);
  EXPECT_EQ(rows.Value(0, 0), Expected(0, 0));
  EXPECT_EQ(rows.Value(Rows, 0), TFieldValue(std::int64_t(-1)));
  EXPECT_EQ(rows.Value(Rows - 1, 1), Expected(Rows - 1, 1));
}

// Rows of large values end their blocks early: memory holds the cached blocks' bytes, not
// their rows' count, and every value still reads back.
TEST(RowFileTest, LargeRowsKeepMemoryBoundedByBytes) {
  constexpr std::int64_t RowBytes = std::int64_t(1) << 20;
  constexpr int Rows = 40;
  const auto value = [](int Row) { return QByteArray(RowBytes, char('a' + Row % 26)); };
  TRowFile rows;
  rows.Reset(2);
  constexpr std::int64_t MostInMemory = TRowFile::CachedBlocks * (TRowFile::BlockBytes + RowBytes);
  for (int r = 0; r < Rows; ++r) {
    TFieldValue* row = rows.AppendRow();
    row[0] = std::int64_t(r);
    row[1] = value(r);
    ASSERT_LE(rows.BytesInMemory(), MostInMemory) << "row " << r;
  }
  for (const int r : {0, Rows - 1, 7, 21, 3, Rows / 2}) {
    EXPECT_EQ(rows.Value(r, 0), TFieldValue(std::int64_t(r)));
    EXPECT_EQ(rows.Value(r, 1), TFieldValue(value(r))) << "row " << r;
    EXPECT_LE(rows.BytesInMemory(), MostInMemory);
  }
}

// A result is bounded by its rows and by the bytes its file holds, whichever comes first; the
// default bounds leave a report of a million rows of 4 KiB each room.
TEST(RowFileTest, AResultIsFullAtItsBoundOfRowsOrFileBytes) {
  static_assert(TRowFile::MaxRows >= 100 * 1'000'000);
  static_assert(TRowFile::MaxFileBytes >= std::int64_t(1'000'000) * 4096);
  struct TCase {
    const char* Name;
    int MaxRows;
    std::int64_t MaxFileBytes;
    int RowBytes; // of the blob in each row
    int FullAt;   // rows appended when Full first answers true
  };
  constexpr int Blob = 1 << 20;
  constexpr TCase Cases[] = {
      {"rows", 10 * TRowFile::BlockRows + 3, TRowFile::MaxFileBytes, 0,
       10 * TRowFile::BlockRows + 3},
      // Blocks of four 1 MiB rows, four of them in memory: the file holds three blocks, past
      // 12 MiB, once the seventh block is begun by row 25.
      {"file bytes", TRowFile::MaxRows, 12 * std::int64_t(Blob), Blob, 25},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TRowFile rows;
    rows.SetBounds(c.MaxRows, c.MaxFileBytes);
    rows.Reset(2);
    int appended = 0;
    while (!rows.Full()) {
      TFieldValue* row = rows.AppendRow();
      row[0] = std::int64_t(appended++);
      if (c.RowBytes > 0) row[1] = QByteArray(c.RowBytes, 'x');
      ASSERT_LE(appended, c.FullAt);
    }
    EXPECT_EQ(appended, c.FullAt);
    EXPECT_LE(rows.FileBytes(), c.MaxFileBytes + TRowFile::BlockBytes + 2 * Blob);
    EXPECT_EQ(rows.Value(0, 0), TFieldValue(std::int64_t(0)));
    rows.Reset(2);
    EXPECT_FALSE(rows.Full()) << "an emptied file holds nothing";
  }
}

TEST(RowFileTest, ASqlDataSetReadsManyRowsTwiceAndLeavesNoFile) {
  constexpr int Rows = TRowFile::BlockRows * 6 + 5;
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  datatest::TOwnerPtr owner = datatest::MakeOwner();
  auto* ds = TComponent::Create<TSqlDataSet>(owner.get());
  ds->SetDatabaseName(QStringLiteral(":memory:"));
  ds->SQL()->SetText(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < %1) SELECT i AS N, 'name ' || i AS Name FROM n")
          .arg(Rows));
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), Rows);
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
      << "the rows' file has no name";
  TField* n = ds->FieldByName(QStringLiteral("N"));
  TField* name = ds->FieldByName(QStringLiteral("Name"));
  for (int pass = 0; pass < 2; ++pass) {
    int expected = 1;
    for (ds->First(); !ds->Eof(); ds->Next(), ++expected) {
      ASSERT_EQ(n->AsInteger(), expected);
      ASSERT_EQ(name->AsString(), QStringLiteral("name %1").arg(expected));
    }
    EXPECT_EQ(expected, Rows + 1);
  }
  ds->Last();
  ds->Prior();
  EXPECT_EQ(n->AsInteger(), Rows - 1);
  ds->Close();
  if (savedTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", savedTmp);
}

} // namespace
