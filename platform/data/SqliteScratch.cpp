// The VFS that counts SQLite's temporary files against the data sets' budget.
#include "platform/data/SqliteScratch.h"

#include "platform/data/DataBounds.h"
#include "platform/data/SqliteFence.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace platform::sqldata {

namespace {

// The files SQLite opens for its own scratch work.
constexpr int TemporaryFlags = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                               SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;

// SQLite's default VFS, whose files ScratchVfs's files wrap: each file of ScratchVfs is the
// default VFS's file followed by its size as counted (of a temporary file; -1 for another file).
sqlite3_vfs* RealVfs = nullptr;
// Offset of the counted size inside a file of ScratchVfs: the default VFS's file size rounded up
// to a multiple of the alignment of std::int64_t. The pointer to the real methods follows the
// counted size.
int RealFileBytes = 0;
// Set when a write was refused because the budget ran out; it stays set until ClearScratchFull.
std::atomic<bool> Full{false};

std::int64_t& CountedOf(sqlite3_file* File) {
  return *reinterpret_cast<std::int64_t*>(reinterpret_cast<char*>(File) + RealFileBytes);
}

const sqlite3_io_methods*& RealMethodsOf(sqlite3_file* File) {
  return *reinterpret_cast<const sqlite3_io_methods**>(reinterpret_cast<char*>(File) +
                                                       RealFileBytes + sizeof(std::int64_t));
}

// Only bytes past the counted size are taken from the budget. For example, with 4096 counted, 1024
// bytes at offset 4096 take 1024, while a rewrite inside the first 4096 bytes takes nothing.
int CountedWrite(sqlite3_file* File, const void* Data, int Amount, sqlite3_int64 Offset) {
  std::int64_t& counted = CountedOf(File);
  const std::int64_t end = Offset + Amount;
  if (end > counted) {
    // When the budget refuses, nothing is written and SQLite sees SQLITE_FULL.
    if (!TDataBounds::TakeScratch(end - counted)) {
      Full = true;
      return SQLITE_FULL;
    }
    const std::int64_t before = counted;
    counted = end;
    const int rc = RealMethodsOf(File)->xWrite(File, Data, Amount, Offset);
    // A failed write gives back what it took and restores the count, so the budget matches what
    // was really written.
    if (rc != SQLITE_OK) {
      TDataBounds::AddScratch(before - end);
      counted = before;
    }
    return rc;
  }
  return RealMethodsOf(File)->xWrite(File, Data, Amount, Offset);
}

// The budget gets bytes back only when the truncation succeeds and shrinks the file below its
// counted size; truncating to a larger size changes nothing counted.
int CountedTruncate(sqlite3_file* File, sqlite3_int64 Size) {
  std::int64_t& counted = CountedOf(File);
  const int rc = RealMethodsOf(File)->xTruncate(File, Size);
  if (rc == SQLITE_OK && Size < counted) {
    TDataBounds::AddScratch(Size - counted);
    counted = Size;
  }
  return rc;
}

int CountedClose(sqlite3_file* File) {
  // Gives back every counted byte, and zeroes the count before the real close.
  TDataBounds::AddScratch(-std::exchange(CountedOf(File), 0));
  return RealMethodsOf(File)->xClose(File);
}

// The default VFS's methods of a file with the counting ones above.
const sqlite3_io_methods* CountedMethods(const sqlite3_io_methods* Real) {
  return DerivedMethods(Real, [](sqlite3_io_methods& Methods) {
    Methods.xWrite = &CountedWrite;
    Methods.xTruncate = &CountedTruncate;
    Methods.xClose = &CountedClose;
  });
}

int ScratchOpen(sqlite3_vfs*, const char* Name, sqlite3_file* File, int Flags, int* OutFlags) {
  // Marks the file as not counted before the open, so a file that keeps the real methods is
  // recognisable.
  CountedOf(File) = -1;
  const int rc = RealVfs->xOpen(RealVfs, Name, File, Flags, OutFlags);
  // A failed open, a file without methods, or one that is not temporary (none of TemporaryFlags)
  // keeps the default VFS's methods untouched.
  if (rc != SQLITE_OK || !File->pMethods || !(Flags & TemporaryFlags)) return rc;
  CountedOf(File) = 0;
  RealMethodsOf(File) = File->pMethods;
  File->pMethods = CountedMethods(File->pMethods);
  return rc;
}

} // namespace

// One derived table is kept for each pair of Real and Customize, for the life of the process. Its
// address stays fixed for every open file, even when the vector grows. The mutex serialises
// connections opening files at once.
const sqlite3_io_methods* DerivedMethods(const sqlite3_io_methods* Real,
                                         void (*Customize)(sqlite3_io_methods&)) {
  struct TTable {
    const sqlite3_io_methods* Real;
    void (*Customize)(sqlite3_io_methods&);
    std::unique_ptr<sqlite3_io_methods> Methods;
  };
  static std::mutex guard;
  static std::vector<TTable> tables;
  const std::lock_guard lock(guard);
  for (const TTable& t : tables)
    if (t.Real == Real && t.Customize == Customize) return t.Methods.get();
  auto methods = std::make_unique<sqlite3_io_methods>(*Real);
  Customize(*methods);
  tables.push_back({Real, Customize, std::move(methods)});
  return tables.back().Methods.get();
}

bool RegisterScratchVfs() {
  static const bool registered = [] {
    RealVfs = sqlite3_vfs_find(nullptr);
    if (!RealVfs) return false;
    constexpr int Align = alignof(std::int64_t);
    RealFileBytes = (RealVfs->szOsFile + Align - 1) / Align * Align;
    static sqlite3_vfs vfs = *RealVfs;
    vfs.pNext = nullptr;
    vfs.zName = ScratchVfs;
    vfs.szOsFile =
        RealFileBytes + int(sizeof(std::int64_t)) + int(sizeof(const sqlite3_io_methods*));
    vfs.xOpen = &ScratchOpen;
    // Registered as the default VFS (second argument 1), so connections that name no VFS count
    // their scratch files.
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  }();
  return registered;
}

bool UsesScratchVfs(sqlite3* Db) {
  sqlite3_vfs* vfs = nullptr;
  if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs ||
      !vfs->zName)
    return false;
  // PrivateIndexVfs counts too.
  return std::strcmp(vfs->zName, ScratchVfs) == 0 || std::strcmp(vfs->zName, PrivateIndexVfs) == 0;
}

bool ScratchFull() {
  return Full;
}

void ClearScratchFull() {
  Full = false;
}

} // namespace platform::sqldata
