// What the user allows the data sets of the forms a program opens, from the program's command
// line: the options of "ryx run" and of the designer that set the data sets' guards (see
// platform/data/SqlDataSet.h). A form from elsewhere runs its statements only as far as these
// allow, whichever program opens it.
//
//   --db-host HOST[:PORT]        a host (repeatable) that a form's data set may connect to,
//                                besides this computer and PGHOST, and that gets the user's
//                                database credentials at PORT (PGPORT's, else 5432)
//   --allow-cleartext-password   a server may ask for the password in clear text
//   --allow-superuser            a session that could act as a superuser, replicate, or read
//                                and write the server's files may run statements
//   --statement-timeout SECONDS  a statement's time limit (300; 0: no limit)
//   --allow-driver NAME          a Qt SQL driver (repeatable) besides QSQLITE and QPSQL
//   --memory-limit MIB           the memory of the process (512; 0: no limit; see
//                                platform/data/DataBounds.h), a quarter of it for the data sets'
//                                values together and a quarter for SQLite's working memory; a
//                                text value of a form holds at most 1/512 of it in characters, a
//                                picture decodes into at most a quarter of it
//   --scratch-limit MIB          the data sets' temporary files together (4096; 0: no limit)
//   --output-limit MIB           the pages (or the RTF document) of one run (4096; 0: no limit)
#pragma once

#include "platform/data/DataBounds.h"
#include "platform/data/SqlDataSet.h"

#include <cstdint>

#include <QString>
#include <QStringList>

namespace ryx {

struct TDataGuards {
  QStringList DbHosts; // hosts that get the user's database credentials
  bool AllowCleartext = false;
  bool AllowSuperuser = false;
  int StatementTimeout = platform::TSqlDataSet::DefaultStatementTimeout; // seconds, 0: none
  QStringList Drivers = {QStringLiteral("QSQLITE"), QStringLiteral("QPSQL")};
  // Bytes; 0: no limit.
  std::int64_t MemoryLimit = platform::TDataBounds::DefaultMemoryLimit;
  std::int64_t ScratchLimit = platform::TDataBounds::DefaultScratchLimit;
  static constexpr std::int64_t DefaultOutputLimit = std::int64_t(4096) << 20;
  std::int64_t OutputLimit = DefaultOutputLimit;

  // When Args[I] is one of the options above, reads it, and its value (I then stands on the
  // value), and answers true; Error then says what is wrong with it (a missing or bad value),
  // empty when nothing is. False, Error untouched, for any other argument.
  bool TakeOption(const QStringList& Args, int& I, QString& Error);
  // Sets the guards of every data set of the process, and the bounds of its runs. Command is the
  // command line the refusals name as the way to allow what they refuse ("ryx run",
  // "ryxdesign").
  void Apply(const QString& Command) const;
};

} // namespace ryx
