// What a person does with the FAST Label Utility, for tests: choose an entry of one of its combo
// boxes, select variables in its list, and drag the list onto a band.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/WindowMessages.h"
#include "ryxcore/report/JexRep.h"
#include "ryxide/RyxDrop.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ryxidetest {

inline void Choose(platform::TComboBox* Box, const QString& Text) {
  const int row = Box->Items()->IndexOf(Text);
  ASSERT_GE(row, 0) << Text.toStdString();
  Box->SetItemIndex(row);
  Box->OnChange(Box);
}

// Selects the rows of Names one after another, as clicks do.
inline void Select(ryx::TRyxDropLabels* Fast, const QStringList& Names) {
  platform::TListBox* list = Fast->SList();
  for (const QString& name : Names) {
    const int row = list->Items()->IndexOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    list->SetSelected(row, true);
    Fast->RyxVariableListClick(list);
  }
}

// A drag of Source reaching Band at (X, Y) (band px): the drop, or only the drag over it.
inline std::intptr_t Drag(ryx::TJexBand* Band, platform::TControl* Source, int X, int Y,
                          bool Drop = true) {
  platform::TDragControlObject object(Source);
  platform::TDragRec rec;
  rec.Pos = Band->ClientToScreen(platform::TPoint{X, Y});
  rec.Source = &object;
  return Band->Perform(platform::CM_DRAG, Drop ? platform::dmDragDrop : platform::dmDragMove,
                       reinterpret_cast<std::intptr_t>(&rec));
}

} // namespace ryxidetest
