// Resource strings: tables of numbered texts that modules register once and look up by id, the
// stand-in for the string tables of executable resources.
#pragma once

#include <QString>
#include <span>

namespace platform {

struct TResString {
  int Id;
  const char16_t* Text;
};

// Adds a table to the registry. The table must live for the whole process (static data); an id
// registered twice keeps its first text. Registering the same table again does nothing.
void RegisterResStrings(std::span<const TResString> table);

// The text of id, or an empty string when no registered table holds it. Thread-safe.
QString LoadResString(int id);

} // namespace platform
