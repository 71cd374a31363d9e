// The rows of a query, as many as it has, in bounded memory: rows are appended in blocks of
// BlockRows rows, or fewer when their text and blobs reach BlockBytes (a block ends with the row
// that reaches it); at most CachedBlocks blocks are held in memory (the one being filled and those
// read last), the others are written to a temporary file that has no name (removed as soon as it
// is made, so nothing stays behind) and read back when a row of theirs is asked for. Memory thus
// holds at most CachedBlocks times BlockBytes and one row of values. A result that fits in the
// cached blocks never touches a file. Every row stays reachable, so a data set can go back to its
// first record (a two-pass report reads its data twice) without running its query again. A
// result is bounded: at most MaxRows rows and MaxFileBytes bytes in the file (Full), so that an
// endless query neither fills the disk nor overflows a row number. The row files of the process
// share two budgets besides (see DataBounds.h): their files together hold at most the scratch
// bound (Full), and their values in memory together at most the values' share of the memory
// bound (FitMemory writes a file's other blocks out to keep to it).
#pragma once

#include "platform/data/DBTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class TFileStream;

// The bytes of text, blob and message a value holds (0 for numbers, dates and nulls).
std::int64_t RowValueBytes(const TFieldValue& value);

class TRowFile {
public:
  static constexpr int BlockRows = 1024;
  static constexpr int CachedBlocks = 4;
  static constexpr std::int64_t BlockBytes = std::int64_t(4) << 20;
  static constexpr int MaxRows = 100'000'000;
  static constexpr std::int64_t MaxFileBytes = std::int64_t(4) << 30;

  TRowFile();
  ~TRowFile();
  TRowFile(const TRowFile&) = delete;
  TRowFile& operator=(const TRowFile&) = delete;

  // Drops every row (and the file) and sets the number of columns.
  void Reset(int columns);
  int ColumnCount() const { return FColumns; }
  int RowCount() const { return FRowCount; }
  // Whether the rows have reached the bound (see above): no row is to be appended. The file may
  // pass MaxFileBytes by the block that reached it.
  bool Full() const;
  // Counts RowBytes, the bytes of the row just appended and filled (see RowValueBytes), and
  // writes the blocks but the last out of memory while the values of all row files pass their
  // budget; false when they still do. A row not counted so is counted when the next is appended.
  bool FitMemory(std::int64_t RowBytes);
  // Other bounds than MaxRows and MaxFileBytes: for tests.
  void SetBounds(int Rows, std::int64_t FileBytes) {
    FMaxRows = Rows;
    FMaxFileBytes = FileBytes;
  }
  // Bytes written to the file: for tests.
  std::int64_t FileBytes() const { return FFileSize; }
  // A new row at the end, all null; answers its first value (valid until the next call).
  TFieldValue* AppendRow();
  // The value stays valid until CachedBlocks other blocks have been asked for. A block that cannot
  // be read back raises EDatabaseError.
  const TFieldValue& Value(int row, int column) const;
  // Rows held in memory: for tests and benchmarks.
  int RowsInMemory() const;
  // Bytes of text and blobs held in memory (see RowValueBytes): for tests.
  std::int64_t BytesInMemory() const;

private:
  struct TBlock {
    int FirstRow = 0;
    int Rows = 0;
    std::int64_t Bytes = 0;         // of text and blobs in its counted rows
    std::vector<TFieldValue> Cells; // the rows while InMemory
    bool InMemory = false;
    std::int64_t Offset = -1; // where the block lies in the file; -1 while it is not there
    std::int64_t Size = 0;
    std::uint64_t LastUse = 0;
  };
  // Makes block index resident, writing the least recently used resident block to the file when
  // too many are held.
  TBlock& Resident(int index) const;
  void WriteBlock(TBlock& block) const;
  void ReadBlock(TBlock& block) const;
  // The index of the block that holds row.
  int BlockOf(int row) const;
  // Writes the least recently used resident block but keep out of memory.
  void Evict(int keep) const;
  // Adds Delta to the bytes of values this file holds in memory, and to every file's.
  void CountResident(std::int64_t Delta) const;

  int FColumns = 0;
  int FRowCount = 0;
  mutable std::vector<TBlock> FBlocks;
  mutable std::vector<int> FResident; // indexes of the blocks in memory
  mutable std::unique_ptr<TFileStream> FFile;
  mutable std::int64_t FFileSize = 0;
  mutable std::int64_t FResidentBytes = 0;
  bool FLastRowCounted = false;
  mutable std::uint64_t FClock = 0;
  mutable int FLastBlock = 0; // the block BlockOf answered last
  int FMaxRows = MaxRows;
  std::int64_t FMaxFileBytes = MaxFileBytes;
};

} // namespace platform
