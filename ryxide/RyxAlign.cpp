// Label alignment.
#include "ryxide/RyxAlign.h"

#include "platform/designer/Designer.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRep.h"
#include "ryxide/JEXREG.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace ryx {

using namespace platform;

namespace {

// The selected labels lying on the bands of Page, in selection order. A selected label whose
// band is not on a page raises the invalid-cast error.
std::vector<TJexLabel*> AffectedLabels(IDesigner* Designer, TJexPage* Page) {
  TDesignerSelectionList selection;
  Designer->GetSelections(selection);
  std::vector<TJexLabel*> labels;
  for (TPersistent* item : selection) {
    auto* label = dynamic_cast<TJexLabel*>(item);
    if (!label) continue;
    TWinControl* band = label->Parent();
    // A label counts only when its parent's parent is Page, which is the band it sits on being one
    // of Page's; a selected component that is not a TJexLabel is skipped.
    if (As<TJexPage>(band ? band->Parent() : nullptr) == Page) labels.push_back(label);
  }
  return labels;
}

} // namespace

void RyxAlignLabel(TJexPage* Page, int Kind) {
  IDesigner* designer = Page ? FormDesigner(Page) : nullptr;
  if (!designer) return;
  try {
    const std::vector<TJexLabel*> labels = AffectedLabels(designer, Page);
    std::optional<int> r;
    if (Kind == 3 && !labels.empty()) {
      int lmin = std::numeric_limits<int>::max();
      int rmax = std::numeric_limits<int>::min();
      for (TJexLabel* l : labels) {
        lmin = std::min(lmin, l->Left());
        rmax = std::max(rmax, l->Left() + l->Width());
      }
      // r is the shift that centres the selection's span on the page width; e.g. lmin 100, rmax
      // 300, width 800 gives r = 400 - 100 - 100 = 200, and each Left becomes 200 + Left, so the
      // span 300..500 is centred.
      r = Page->getpagewidth() / 2 - (rmax - lmin) / 2 - lmin;
    }
    for (TJexLabel* l : labels) {
      const int o = Kind == 1   ? l->Width() / 2
                    : Kind == 2 ? l->Width()
                    : Kind == 3 ? -l->Left()
                                : 0;
      // For kinds 0 to 2 the first label fixes r as its left edge, centre or right edge; e.g.
      // centres with the first label at Left 40, Width 60 give r = 70, so a label of width 20 gets
      // Left 60.
      if (!r) r = o + l->Left();
      l->SetLeft(*r - o);
    }
  } catch (...) {
    // Labels moved before the failure stay moved, so the form is reported modified before the
    // error goes on.
    designer->Modified();
    throw;
  }
  designer->Modified();
}

} // namespace ryx
