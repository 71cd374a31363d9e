// The process-wide registry of resource string tables.
#include "platform/rtl/ResStrings.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Tables keeps registration order, and LoadResString scans it front to back, so for an id held by
// several tables the earliest registered table wins.
struct TRegistry {
  std::mutex Lock;
  std::vector<std::span<const TResString>> Tables;
};

TRegistry& Registry() {
  // As a function-local static, the registry is built on first call, so tables can register from
  // other static initializers.
  static TRegistry registry;
  return registry;
}

} // namespace

void RegisterResStrings(std::span<const TResString> table) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // A table counts as known only when both its start pointer and length match, so an overlapping
  // or partial span is stored as a separate table.
  const bool known = std::any_of(registry.Tables.begin(), registry.Tables.end(), [&](auto t) {
    return t.data() == table.data() && t.size() == table.size();
  });
  if (!known) registry.Tables.push_back(table);
}

QString LoadResString(int id) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  for (const auto& table : registry.Tables)
    for (const TResString& entry : table)
      if (entry.Id == id) return QString::fromUtf16(entry.Text);
  return QString();
}

} // namespace platform
