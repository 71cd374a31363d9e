// The data sets' guards of a program: read from its command line, set for the whole process.
#include "apps/guards/DataGuards.h"

#include <algorithm>
#include <iterator>

namespace ryx {

bool TDataGuards::TakeOption(const QStringList& Args, int& I, QString& Error) {
  const QString& a = Args[I];
  // The options with a value, then the others.
  constexpr const char* Valued[] = {"--db-host", "--statement-timeout", "--allow-driver"};
  const bool valued = std::any_of(std::begin(Valued), std::end(Valued),
                                  [&](const char* Name) { return a == QLatin1String(Name); });
  if (a == QLatin1String("--allow-cleartext-password")) {
    AllowCleartext = true;
  } else if (a == QLatin1String("--allow-superuser")) {
    AllowSuperuser = true;
  } else if (!valued) {
    return false;
  }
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
    Drivers << v;
  } else {
    bool number = false;
    const int seconds = v.toInt(&number);
    if (!number || seconds < 0)
      Error = QStringLiteral("--statement-timeout takes seconds (0: no limit), not \"%1\"").arg(v);
    else
      StatementTimeout = seconds;
  }
  return true;
}

void TDataGuards::Apply(const QString& Command) const {
  platform::TSqlDataSet::SetUserHosts(DbHosts);
  platform::TSqlDataSet::SetAllowCleartextPassword(AllowCleartext);
  platform::TSqlDataSet::SetAllowSuperuser(AllowSuperuser);
  platform::TSqlDataSet::SetStatementTimeout(StatementTimeout);
  platform::TSqlDataSet::SetAllowedDrivers(Drivers);
  platform::TSqlDataSet::SetGuardCommand(Command);
}

} // namespace ryx
