// Rows in blocks, the blocks beyond the cached few in an unnamed temporary file. A block is
// written as its values one after the other: the alternative's index (one byte), then its bytes
// (integers and doubles as 8 bytes, strings as UTF-16 with their length).
#include "platform/data/RowFile.h"

#include "platform/data/DataBounds.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <QFile>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

const QString TempFilePrefix = QStringLiteral("RyxRows");

// Copies the value's bytes as they lie in memory; TReader::Take reads them back the same way in
// the same process.
template <class T> void Put(QByteArray& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// An 8-byte length comes first, then the bytes; for text the length counts bytes, so "Ann" is
// written as 6 and six bytes.
void PutBytes(QByteArray& out, const void* data, std::int64_t size) {
  const auto length = static_cast<std::int64_t>(size);
  Put(out, length);
  out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

void PutValue(QByteArray& out, const TFieldValue& value) {
  // The index byte must match TReader::Value's cases: 0 null, 1 bool, 2 integer, 3 double, 4
  // Currency, 5 text, 6 bytes, 7 bad value.
  out.append(static_cast<char>(value.index()));
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // A null is its index byte alone.
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, bool>) {
          out.append(v ? '\1' : '\0');
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
          Put(out, v);
        } else if constexpr (std::is_same_v<T, Currency>) {
          // Currency keeps its raw 64-bit integer, which Currency::FromRaw restores exactly.
          Put(out, v.Raw());
        } else if constexpr (std::is_same_v<T, QString>) {
          PutBytes(out, v.constData(), v.size() * std::int64_t(sizeof(QChar)));
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          PutBytes(out, v.constData(), v.size());
        } else {
          static_assert(std::is_same_v<T, TBadValue>);
          // A bad value's message is written like text and read back by Text.
          PutBytes(out, v.Message.constData(), v.Message.size() * std::int64_t(sizeof(QChar)));
        }
      },
      value);
}

// Reads what PutValue wrote; raises EDatabaseError when the bytes end too early.
class TReader {
public:
  // FBytes is held by reference: the array must outlive the reader.
  explicit TReader(const QByteArray& bytes) : FBytes(bytes) {}

  bool AtEnd() const { return FAt >= FBytes.size(); }

  TFieldValue Value() {
    switch (Take<char>()) {
    case 0:
      return std::monostate();
    case 1:
      return Take<char>() != 0;
    case 2:
      return Take<std::int64_t>();
    case 3:
      return Take<double>();
    case 4:
      return Currency::FromRaw(Take<std::int64_t>());
    case 5:
      return Text();
    case 6: {
      const std::int64_t size = Take<std::int64_t>();
      return QByteArray(Span(size), static_cast<qsizetype>(size));
    }
    case 7:
      return TBadValue{Text()};
    default:
      // Fail never returns, so the switch needs no value after it.
      Fail();
    }
  }

private:
  template <class T> T Take() {
    T value;
    // memcpy because a value may start at any byte of the buffer, with no alignment.
    std::memcpy(&value, Span(sizeof value), sizeof value);
    return value;
  }
  QString Text() {
    const std::int64_t size = Take<std::int64_t>();
    const char* data = Span(size);
    // The stored length is in bytes; two bytes make one QChar.
    return QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
  }
  const char* Span(std::int64_t size) {
    // Compared against what is left rather than FAt + size, so a huge or negative length from
    // damaged bytes fails instead of overflowing.
    if (size < 0 || size > FBytes.size() - FAt) Fail();
    const char* data = FBytes.constData() + FAt;
    FAt += static_cast<qsizetype>(size);
    return data;
  }
  [[noreturn]] static void Fail() {
    DatabaseError(QStringLiteral("The rows kept in the temporary file cannot be read back"));
  }

  const QByteArray& FBytes;
  qsizetype FAt = 0;
};

} // namespace

// Text counts two bytes per QChar, so "Ann" gives 6; numbers, dates and nulls give 0.
std::int64_t RowValueBytes(const TFieldValue& value) {
  if (const auto* text = std::get_if<QString>(&value))
    return text->size() * std::int64_t(sizeof(QChar));
  if (const auto* bytes = std::get_if<QByteArray>(&value)) return bytes->size();
  if (const auto* bad = std::get_if<TBadValue>(&value))
    return bad->Message.size() * std::int64_t(sizeof(QChar));
  return 0;
}

TRowFile::TRowFile() = default;

TRowFile::~TRowFile() {
  // Returns this file's memory and scratch counts to the shared totals before the members go.
  Reset(0);
}

bool TRowFile::Full() const {
  // A limit of 0 or less sets no scratch bound.
  const std::int64_t scratch = TDataBounds::ScratchLimit();
  return FRowCount >= FMaxRows || FFileSize >= FMaxFileBytes ||
         (scratch > 0 && TDataBounds::ScratchBytes() >= scratch);
}

void TRowFile::CountResident(std::int64_t Delta) const {
  // The file's own total and the shared one move together, so Reset can take back exactly what
  // this file added.
  FResidentBytes += Delta;
  TDataBounds::AddValueBytes(Delta);
}

bool TRowFile::FitMemory(std::int64_t RowBytes) {
  const int last = static_cast<int>(FBlocks.size()) - 1;
  if (last < 0) return true;
  // Counts the row once; AppendRow then skips it.
  if (!FLastRowCounted) {
    Resident(last).Bytes += RowBytes;
    CountResident(RowBytes);
    FLastRowCounted = true;
  }
  const std::int64_t budget = TDataBounds::ValueBudget();
  if (budget <= 0) return true;
  // Evict(last) keeps the block being filled, so the loop ends with that block alone when it alone
  // passes the budget, and false is answered.
  while (TDataBounds::ValueBytes() > budget && FResident.size() > 1)
    Evict(last);
  return TDataBounds::ValueBytes() <= budget;
}

void TRowFile::Reset(int columns) {
  // Subtracted before the counters are zeroed; afterwards there would be nothing left to subtract.
  CountResident(-FResidentBytes);
  TDataBounds::AddScratch(-FFileSize);
  FColumns = columns;
  FRowCount = 0;
  FBlocks.clear();
  FResident.clear();
  // Closing the unnamed file discards its contents; the offsets that pointed into it went with
  // FBlocks.
  FFile.reset();
  FFileSize = 0;
  FLastBlock = 0;
  FLastRowCounted = false;
}

TFieldValue* TRowFile::AppendRow() {
  // The last block may have been written out while another was read; Resident brings it back.
  int index = static_cast<int>(FBlocks.size()) - 1;
  if (index >= 0) {
    // The row appended before is filled by now: its bytes count.
    TBlock& last = Resident(index);
    if (!FLastRowCounted) {
      // The previous row is the last FColumns cells of the last block.
      const std::size_t first = last.Cells.size() - static_cast<std::size_t>(FColumns);
      std::int64_t bytes = 0;
      for (std::size_t c = first; c < last.Cells.size(); ++c)
        bytes += RowValueBytes(last.Cells[c]);
      last.Bytes += bytes;
      CountResident(bytes);
    }
    // The row that reaches either limit stays; the next starts a block, e.g. row 1024 opens block
    // 1 with FirstRow 1024 when BlockRows is 1024.
    if (last.Rows >= BlockRows || last.Bytes >= BlockBytes) index = -1;
  }
  if (index < 0) {
    FBlocks.emplace_back();
    // FirstRow rises from block to block, which the binary search in BlockOf needs.
    FBlocks.back().FirstRow = FRowCount;
    index = static_cast<int>(FBlocks.size()) - 1;
  }
  FLastRowCounted = false;
  TBlock& block = Resident(index);
  // A copy in the file no longer holds every row.
  block.Offset = -1;
  ++FRowCount;
  ++block.Rows;
  // The new cells are nulls; resizing may move Cells, so an earlier row pointer becomes invalid.
  block.Cells.resize(block.Cells.size() + static_cast<std::size_t>(FColumns));
  return block.Cells.data() + block.Cells.size() - static_cast<std::size_t>(FColumns);
}

int TRowFile::BlockOf(int row) const {
  // Sequential reads stay in the block answered last, which skips the search. With FirstRows 0,
  // 1024 and 2048, row 1500 makes upper_bound point at block 2, so block 1 is answered.
  const TBlock& last = FBlocks[static_cast<std::size_t>(FLastBlock)];
  if (row >= last.FirstRow && row < last.FirstRow + last.Rows) return FLastBlock;
  const auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), row,
                                      [](int r, const TBlock& b) { return r < b.FirstRow; });
  FLastBlock = static_cast<int>(after - FBlocks.begin()) - 1;
  return FLastBlock;
}

const TFieldValue& TRowFile::Value(int row, int column) const {
  assert(row >= 0 && row < FRowCount && column >= 0 && column < FColumns);
  // Resident may read this block back and evict another, invalidating references from earlier
  // Value calls.
  const TBlock& block = Resident(BlockOf(row));
  return block
      .Cells[static_cast<std::size_t>(row - block.FirstRow) * static_cast<std::size_t>(FColumns) +
             static_cast<std::size_t>(column)];
}

std::int64_t TRowFile::BytesInMemory() const {
  std::int64_t bytes = 0;
  // Counted from the cells rather than from TBlock::Bytes, so a row FitMemory has not counted yet
  // is included.
  for (const int index : FResident)
    for (const TFieldValue& value : FBlocks[static_cast<std::size_t>(index)].Cells)
      bytes += RowValueBytes(value);
  return bytes;
}

int TRowFile::RowsInMemory() const {
  std::size_t cells = 0;
  for (const int index : FResident)
    cells += FBlocks[static_cast<std::size_t>(index)].Cells.size();
  // Zero columns would divide by zero.
  return FColumns > 0 ? static_cast<int>(cells / static_cast<std::size_t>(FColumns)) : 0;
}

TRowFile::TBlock& TRowFile::Resident(int index) const {
  TBlock& block = FBlocks[static_cast<std::size_t>(index)];
  // Every access advances the clock; Evict removes the resident block with the smallest LastUse.
  block.LastUse = ++FClock;
  if (block.InMemory) return block;
  // A new block that was never written starts empty and has nothing to read or count.
  if (block.Offset >= 0) {
    ReadBlock(block);
    // A block read back counts as much as it did when it left.
    CountResident(block.Bytes);
  }
  block.InMemory = true;
  FResident.push_back(index);
  // The block just made resident is never the one evicted.
  if (static_cast<int>(FResident.size()) > CachedBlocks) Evict(index);
  // Blocks read back count against the values' budget too.
  const std::int64_t budget = TDataBounds::ValueBudget();
  // Stops at one block, so the requested block stays even when it alone passes the budget.
  while (budget > 0 && TDataBounds::ValueBytes() > budget && FResident.size() > 1)
    Evict(index);
  return block;
}

void TRowFile::Evict(int keep) const {
  // The least recently used other block leaves memory; it is written once, when it first
  // leaves.
  auto oldest = FResident.end();
  for (auto it = FResident.begin(); it != FResident.end(); ++it)
    if (*it != keep &&
        (oldest == FResident.end() || FBlocks[static_cast<std::size_t>(*it)].LastUse <
                                          FBlocks[static_cast<std::size_t>(*oldest)].LastUse))
      oldest = it;
  if (oldest == FResident.end()) return;
  TBlock& leaving = FBlocks[static_cast<std::size_t>(*oldest)];
  // A block that is already in the file and unchanged since is not written again.
  if (leaving.Offset < 0) WriteBlock(leaving);
  // Swapping with an empty vector frees the storage, which clear() would keep.
  std::vector<TFieldValue>().swap(leaving.Cells);
  leaving.InMemory = false;
  CountResident(-leaving.Bytes);
  FResident.erase(oldest);
}

void TRowFile::WriteBlock(TBlock& block) const {
  // The file is made only when the first block leaves, so a result that fits in the cached blocks
  // never makes one.
  if (!FFile) {
    // A file without a name: nothing is left behind however the process ends.
    FFile = CreateUnnamedTempFile(TempFilePrefix);
  }
  QByteArray bytes;
  for (const TFieldValue& value : block.Cells)
    PutValue(bytes, value);
  // Blocks are always appended at FFileSize, never written over.
  FFile->Seek(FFileSize, soBeginning);
  // errno is cleared so that a short write that sets no errno is reported as ENOSPC.
  errno = 0;
  if (FFile->Write(bytes.constData(), bytes.size()) != bytes.size())
    DatabaseError(QStringLiteral("Cannot keep the rows in a temporary file in %1: %2")
                      .arg(TempDirectory(), qt_error_string(errno != 0 ? errno : ENOSPC)));
  // Offset and Size are set only after the write succeeded.
  block.Offset = FFileSize;
  block.Size = bytes.size();
  FFileSize += bytes.size();
  // Counted once written: Full tells the reader of the rows when the budget is spent.
  TDataBounds::AddScratch(bytes.size());
}

void TRowFile::ReadBlock(TBlock& block) const {
  // Left uninitialized because ReadBuffer fills all Size bytes.
  QByteArray bytes(static_cast<qsizetype>(block.Size), Qt::Uninitialized);
  FFile->Seek(block.Offset, soBeginning);
  FFile->ReadBuffer(bytes.data(), block.Size);
  TReader reader(bytes);
  // Values are read until the bytes run out, which gives back exactly the cells that were written.
  while (!reader.AtEnd())
    block.Cells.push_back(reader.Value());
}

} // namespace platform
