// The data sets' guards of a program: read from its command line, set for the whole process.
#include "apps/guards/DataGuards.h"

#include "ryxcore/output/RyxStr.h"

#include "platform/rtl/Parser.h"

#include <QImageReader>
#include <algorithm>
#include <iterator>
#include <limits>

namespace ryx {

// The two flags are not in Valued, so an argument that is neither a flag nor in Valued returns
// false before Error is touched.
bool TDataGuards::TakeOption(const QStringList& Args, int& I, QString& Error) {
  const QString& a = Args[I];
  // The options with a value, then the others.
  constexpr const char* Valued[] = {"--db-host",      "--statement-timeout", "--allow-driver",
                                    "--memory-limit", "--scratch-limit",     "--output-limit"};
  const bool valued = std::any_of(std::begin(Valued), std::end(Valued),
                                  [&](const char* Name) { return a == QLatin1String(Name); });
  if (a == QLatin1String("--allow-cleartext-password")) {
    AllowCleartext = true;
  } else if (a == QLatin1String("--allow-superuser")) {
    AllowSuperuser = true;
  } else if (!valued) {
    return false;
  }
  // Error is cleared only once the argument is known to be one of these options, so a caller's
  // Error survives any other argument.
  Error.clear();
  if (!valued) return true;
  if (I + 1 >= Args.size()) {
    Error = QStringLiteral("%1 expects a value").arg(a);
    return true;
  }
  const QString& v = Args[++I];
  if (a == QLatin1String("--db-host")) {
    DbHosts << v;
  } else if (a == QLatin1String("--allow-driver")) {
    // Each --allow-driver adds to the list, which already holds QSQLITE and QPSQL, so those two
    // stay allowed.
    Drivers << v;
  } else if (a != QLatin1String("--statement-timeout")) {
    // Mebibytes, at most what 63 bits hold in bytes.
    constexpr qint64 MaxMib = std::numeric_limits<std::int64_t>::max() >> 20;
    bool number = false;
    const qint64 mib = v.toLongLong(&number);
    if (!number || mib < 0 || mib > MaxMib)
      Error = QStringLiteral("%1 takes mebibytes (0: no limit), not \"%2\"").arg(a, v);
    else
      (a == QLatin1String("--memory-limit")    ? MemoryLimit
       : a == QLatin1String("--scratch-limit") ? ScratchLimit
                                               : OutputLimit) = mib << 20;
  } else {
    bool number = false;
    // toInt also fails on a number beyond int's range, so that value is reported as bad rather
    // than cut.
    const int seconds = v.toInt(&number);
    if (!number || seconds < 0)
      Error = QStringLiteral("--statement-timeout takes seconds (0: no limit), not \"%1\"").arg(v);
    else
      StatementTimeout = seconds;
  }
  return true;
}

// Every setter here is process-wide and static, so Apply affects every data set opened after it.
void TDataGuards::Apply(const QString& Command) const {
  platform::TSqlDataSet::SetUserHosts(DbHosts);
  platform::TSqlDataSet::SetAllowCleartextPassword(AllowCleartext);
  platform::TSqlDataSet::SetAllowSuperuser(AllowSuperuser);
  platform::TSqlDataSet::SetStatementTimeout(StatementTimeout);
  platform::TSqlDataSet::SetAllowedDrivers(Drivers);
  platform::TSqlDataSet::SetGuardCommand(Command);
  // The bounds of a run.
  platform::TDataBounds::SetCommand(Command);
  platform::TDataBounds::SetMemoryLimit(MemoryLimit);
  platform::TDataBounds::SetScratchLimit(ScratchLimit);
  const QString raiseMemory = QStringLiteral("allow more with %1 --memory-limit MIB").arg(Command);
  constexpr std::int64_t CharactersShare = 512;
  // A 512 MiB limit gives 536870912 / 512 = 1048576 characters per text value; with no memory
  // limit the length is unbounded.
  platform::TParser::SetMaxValueLength(MemoryLimit > 0 ? MemoryLimit / CharactersShare
                                                       : std::numeric_limits<qsizetype>::max(),
                                       raiseMemory);
  QImageReader::setAllocationLimit(
      MemoryLimit > 0 ? int(MemoryLimit / platform::TDataBounds::MemoryShare >> 20) : 0);
  ryx::RyxMaximumStreamSize = OutputLimit;
  ryx::RyxStreamSizeMessage =
      QStringLiteral("The pages of the run passed %1 MiB; allow more with %2 --output-limit MIB")
          .arg(OutputLimit >> 20)
          .arg(Command);
  ryx::RyxRtfSizeMessage =
      QStringLiteral("The RTF document of the run passed %1 MiB; allow more with %2 "
                     "--output-limit MIB")
          .arg(OutputLimit >> 20)
          .arg(Command);
}

} // namespace ryx
