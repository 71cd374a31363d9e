// Shared pieces of the data-access tests: pinned format settings, a data link that counts what it
// hears, and a small in-memory table.
#pragma once

#include "platform/data/DB.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace datatest {

// Pins the process-wide format settings to United States English for one test.
class TPinnedSettings {
public:
  TPinnedSettings() : FSaved(platform::DefaultFormatSettings()) {
    platform::DefaultFormatSettings() = platform::TFormatSettings::USEnglish();
  }
  ~TPinnedSettings() { platform::DefaultFormatSettings() = FSaved; }

private:
  platform::TFormatSettings FSaved;
};

// Counts the notifications a link receives.
class TCountingLink : public platform::TDataLink {
public:
  int ActiveChanges = 0;
  int EditingChanges = 0;
  int DataSetChanges = 0;
  int Scrolls = 0;
  int ScrollDistance = 0;
  int LayoutChanges = 0;
  std::vector<bool> ActiveSeen;

protected:
  void ActiveChanged() override {
    ++ActiveChanges;
    ActiveSeen.push_back(Active());
  }
  void EditingChanged() override { ++EditingChanges; }
  void DataSetChanged() override { ++DataSetChanges; }
  void DataSetScrolled(int distance) override {
    ++Scrolls;
    ScrollDistance += distance;
  }
  void LayoutChanged() override { ++LayoutChanges; }
};

// An owner for the components of one test, freed at its end.
using TOwnerPtr = platform::TComponentPtr<platform::TComponent>;
inline TOwnerPtr MakeOwner() {
  return TOwnerPtr(platform::TComponent::Create<platform::TComponent>(nullptr));
}

} // namespace datatest
