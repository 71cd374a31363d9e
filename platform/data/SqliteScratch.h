// SQLite's own temporary files (the files of its sorts, of GROUP BY and DISTINCT, of temporary
// tables and materialised views) counted against the budget of the data sets' temporary files
// (TDataBounds::ScratchLimit): ScratchVfs is the default VFS of the process, built on SQLite's
// own, and a temporary file that would pass the budget fails to grow with SQLITE_FULL.
#pragma once

struct sqlite3;
struct sqlite3_io_methods;

namespace platform::sqldata {

inline constexpr const char* ScratchVfs = "ryx-scratch";

// The methods of Real, a VFS's table of file methods, with those Customize sets: one table for
// each Real and Customize, made once and kept while the process runs (SQLite's unix VFS uses one
// table for all its database files).
const sqlite3_io_methods* DerivedMethods(const sqlite3_io_methods* Real,
                                         void (*Customize)(sqlite3_io_methods&));

// Registers ScratchVfs as the default VFS once; it must be before the connection opens. False
// when SQLite has no default VFS to build it on.
bool RegisterScratchVfs();
// Whether Db's files go through ScratchVfs (directly, or through a VFS built on it).
bool UsesScratchVfs(sqlite3* Db);
// Whether a temporary file was refused for the budget since the last ClearScratchFull.
bool ScratchFull();
void ClearScratchFull();

} // namespace platform::sqldata
