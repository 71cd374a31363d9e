// The designer's selection list.
#include "platform/designer/Designer.h"

#include "platform/rtl/Lists.h"

#include <algorithm>

namespace platform {

// Keeps selected objects as raw pointers it does not own. Add refuses null and, through IndexOf's
// linear search, duplicates, so the list stays in insertion order without repeats. Remove erases
// every matching pointer, and Items checks bounds before indexing.
TPersistent* TDesignerSelectionList::Items(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

int TDesignerSelectionList::Add(TPersistent* item) {
  if (!item) return -1;
  int index = IndexOf(item);
  if (index >= 0) return index;
  FItems.push_back(item);
  return Count() - 1;
}

int TDesignerSelectionList::IndexOf(const TPersistent* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TDesignerSelectionList::Remove(const TPersistent* item) {
  std::erase(FItems, item);
}

} // namespace platform
