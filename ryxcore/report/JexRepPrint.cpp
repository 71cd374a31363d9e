// Printing a page's bands: the print order of the bands, one print list per band, printing a
// band's list and a single band (fixed or in slices), repeats on a new page, and the page itself:
// print position, the page-break test, the page break with its footer, overlays, border and the
// printed page range.
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"

#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>

namespace ryx {

using namespace platform;

namespace {

// Compares by pointer identity only; it is used to test whether a sub-data band is already
// iterating its data.
bool Contains(const std::vector<TJexBand*>& list, const TJexBand* band) {
  return std::find(list.begin(), list.end(), band) != list.end();
}

// Takes bands out of Work one at a time by smallest Order and numbers them 0, 1, 2 ... in that
// order. Among equal orders, TakeLast picks the band later in Work, else the earlier one.
std::vector<TJexBand*> PickByOrder(std::vector<TJexBand*> Work, bool TakeLast) {
  // Work arrives by value, so the caller's vector is left as it was. Selection is a repeated
  // minimum search. For orders A=5, B=3, C=3 with TakeLast set, C is taken first because it ties
  // with B and comes later, then B, then A. They end up with orders 0, 1, 2. With TakeLast false
  // the order is B, C, A.
  std::vector<TJexBand*> result;
  int next = 0;
  while (!Work.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < Work.size(); ++i) {
      const int o = Work[i]->Order();
      const int b = Work[best]->Order();
      if (o < b || (TakeLast && o == b)) best = i;
    }
    TJexBand* band = Work[best];
    Work.erase(Work.begin() + static_cast<std::ptrdiff_t>(best));
    // Rewrites each band's Order to a dense 0-based number within this subset, so a later call
    // starts from gapless orders.
    band->SetOrderDirect(next++);
    result.push_back(band);
  }
  return result;
}

// A band belongs to `to`'s print list only if it is a sub band, a sub-data band or a data
// head/foot band whose owner is `to`. The band itself is excluded, so a band that names itself as
// owner cannot recurse.
bool IsAttachedTo(TJexBand* band, TJexBand* to) {
  return band != to && band->Band() == to &&
         (dynamic_cast<TJexSubBand*>(band) || dynamic_cast<TJexSubDataBand*>(band) ||
          dynamic_cast<TJexDataHeadBand*>(band));
}

// The second test keeps data-foot bands out, so the head and the foot found in one list are never
// the same band.
bool IsDataHead(const TJexBand* band) {
  return dynamic_cast<const TJexDataHeadBand*>(band) &&
         !dynamic_cast<const TJexDataFootBand*>(band);
}

bool IsDataFoot(const TJexBand* band) {
  return dynamic_cast<const TJexDataFootBand*>(band);
}

// Removes the last occurrence of level from the stack of levels being printed.
void RemoveOneLevel(std::vector<TJexLevel*>& stack, TJexLevel* level) {
  // Only the last occurrence goes, because the same level may be pushed once per nested band that
  // shares it. A level that is not on the stack leaves the stack unchanged.
  auto it = std::find(stack.rbegin(), stack.rend(), level);
  if (it != stack.rend()) stack.erase(std::next(it).base());
}

// Pushes Band on the print stack for the length of a scope, also when printing raises.
class TPrintStackEntry {
public:
  // The destructor removes the last occurrence of FBand rather than popping the back. If the list
  // was cleared meanwhile, as Process does after a failure, nothing is removed.
  TPrintStackEntry(std::vector<TJexBand*>& Stack, TJexBand* Band) : FStack(Stack), FBand(Band) {
    FStack.push_back(Band);
  }
  ~TPrintStackEntry() {
    auto it = std::find(FStack.rbegin(), FStack.rend(), FBand);
    if (it != FStack.rend()) FStack.erase(std::next(it).base());
  }
  TPrintStackEntry(const TPrintStackEntry&) = delete;
  TPrintStackEntry& operator=(const TPrintStackEntry&) = delete;

private:
  std::vector<TJexBand*>& FStack;
  TJexBand* FBand;
};

// BandList returns this empty list by reference when no list exists, so callers can loop without
// checking for null.
const std::vector<TJexBand*> NoBands;

} // namespace

// ---------------------------------------------------------------------------------------------
// Band order

void TJexPage::OrderBands() {
  // Ordering is skipped while the component is still being streamed in, while any of the five main
  // bands is missing, and while a band is being inserted. In each case FBands stays as it was.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (FBands.empty() || !FHead || !FPageHead || !FDetail || !FPageFoot || !FFoot) return;
  if (FPageState.Contains(psInsertBand)) return;

  // Groups by level, ties keeping the registry order.
  std::vector<TJexGroup*> work = FGroups;
  // Strict `<` keeps the registry order among equal levels. Levels [2, 0, 2] become g1, g0, g2,
  // renumbered 0, 1, 2.
  std::vector<TJexGroup*> groups;
  while (!work.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < work.size(); ++i)
      if (work[i]->Level() < work[best]->Level()) best = i;
    work[best]->SetLevelDirect(static_cast<int>(groups.size()));
    groups.push_back(work[best]);
    work.erase(work.begin() + static_cast<std::ptrdiff_t>(best));
  }
  FGroups = groups;

  // The resulting order is: report header, page header, group headers from outer to inner, detail,
  // group footers from inner to outer, page footer, report footer, then the overlays that print
  // first and after them the rest.
  std::vector<TJexBand*> bands;
  std::vector<TJexBandHead*> heads;
  AddSubBand(FHead, bands, heads);
  AddSubBand(FPageHead, bands, heads);
  for (TJexGroup* g : FGroups)
    if (g->Header()) AddSubBand(g->Header(), bands, heads);
  AddSubBand(FDetail, bands, heads);
  for (auto it = FGroups.rbegin(); it != FGroups.rend(); ++it)
    if ((*it)->Footer()) AddSubBand((*it)->Footer(), bands, heads);
  AddSubBand(FPageFoot, bands, heads);
  AddSubBand(FFoot, bands, heads);

  std::vector<TJexBand*> firsts, lasts;
  for (TJexBand* band : FOverLayBands) {
    auto* overlay = static_cast<TJexOverlayBand*>(band);
    (overlay->First() ? firsts : lasts).push_back(band);
  }
  for (TJexBand* band : PickByOrder(firsts, true))
    AddBand(band, bands, heads);
  for (TJexBand* band : PickByOrder(lasts, true))
    AddBand(band, bands, heads);

  // AddBand appends only bands already in the old FBands, so the new list holds the same bands
  // regrouped. Any band not yet registered stays out.
  FBands = bands;
  // The designer's band heads are replaced only when every band found its head, which keeps both
  // vectors parallel by index.
  if (IsDesigning() && heads.size() == bands.size()) FBandHeads = heads;
}

// Appends bd together with the head at its old index. After it come the sub-data bands owned by
// bd, ascending by Order with ties in registry order. Each of these brings its own sub bands
// through AddSubBand.
void TJexPage::AddBand(TJexBand* bd, std::vector<TJexBand*>& myBands,
                       std::vector<TJexBandHead*>& myHeads) {
  auto it = std::find(FBands.begin(), FBands.end(), bd);
  if (it != FBands.end()) {
    myBands.push_back(bd);
    const size_t index = static_cast<size_t>(it - FBands.begin());
    if (IsDesigning() && index < FBandHeads.size()) myHeads.push_back(FBandHeads[index]);
  }
  std::vector<TJexBand*> subData;
  for (TJexBand* band : FSubDataBands)
    if (band->Band() == bd) subData.push_back(band);
  for (TJexBand* band : PickByOrder(subData, false))
    AddSubBand(band, myBands, myHeads);
}

// A band's block is laid out as: its data heads (sub-data bands only), its above sub bands, the
// band itself with its sub-data bands (via AddBand), its below sub bands, and finally its data
// foots. AddBand and AddSubBand recurse into each other for nested bands.
void TJexPage::AddSubBand(TJexBand* bd, std::vector<TJexBand*>& myBands,
                          std::vector<TJexBandHead*>& myHeads) {
  if (!bd) return;
  const bool subData = dynamic_cast<TJexSubDataBand*>(bd) != nullptr;
  if (subData)
    for (TJexBand* band : FDataHFBands)
      if (IsDataHead(band) && band->Band() == bd) AddSubBand(band, myBands, myHeads);
  std::vector<TJexBand*> above, below;
  for (TJexBand* band : FSubBands) {
    if (band->Band() != bd) continue;
    (static_cast<TJexSubBand*>(band)->Above() ? above : below).push_back(band);
  }
  for (TJexBand* band : PickByOrder(above, true))
    AddBand(band, myBands, myHeads);
  AddBand(bd, myBands, myHeads);
  for (TJexBand* band : PickByOrder(below, true))
    AddBand(band, myBands, myHeads);
  if (subData)
    for (TJexBand* band : FDataHFBands)
      if (IsDataFoot(band) && band->Band() == bd) AddSubBand(band, myBands, myHeads);
}

// ---------------------------------------------------------------------------------------------
// Print lists

void TJexPage::MakeList() {
  // Rebuilds every print list. MakeBandList gives each band its ListPos. FMainList is only
  // appended to here, and InitReport clears it before calling.
  FPageList->clear();
  std::vector<TJexBand*> mains = {FHead, FPageHead};
  for (TJexGroup* g : FGroups)
    if (g->Header()) mains.push_back(g->Header());
  mains.push_back(FDetail);
  for (TJexGroup* g : FGroups)
    if (g->Footer()) mains.push_back(g->Footer());
  mains.push_back(FPageFoot);
  mains.push_back(FFoot);
  for (TJexBand* band : mains)
    MakeBandList(band);
  FOverLayList.clear();
  for (TJexBand* band : FBands)
    if (dynamic_cast<TJexOverlayBand*>(band)) FOverLayList.push_back(band);
  for (TJexBand* band : FOverLayList)
    MakeBandList(band);
  FMainList.insert(FMainList.end(), mains.begin(), mains.end());
}

// The slot is reserved and its index stored before recursing. The recursive emplace_back calls may
// reallocate FPageList, so the list is written by index, never through a held reference. A detail
// D with an above sub band S gets the list [S, D], and S then gets its own list at a later index.
void TJexPage::MakeBandList(TJexBand* Band) {
  FPageList->emplace_back();
  const size_t index = FPageList->size() - 1;
  Band->SetListPos(static_cast<int>(index));
  std::vector<TJexBand*> list;
  for (TJexBand* band : FBands)
    if (band == Band || IsAttachedTo(band, Band)) list.push_back(band);
  (*FPageList)[index] = list;
  for (TJexBand* band : list)
    if (band != Band) MakeBandList(band);
}

// Returns the empty list before InitReport has built the lists, after UnInitReport has dropped
// them, and for a ListPos outside them.
const std::vector<TJexBand*>& TJexPage::BandList(const TJexBand* Band) const {
  if (!FPageList || !Band) return NoBands;
  const int pos = Band->ListPos();
  if (pos < 0 || pos >= static_cast<int>(FPageList->size())) return NoBands;
  return (*FPageList)[static_cast<size_t>(pos)];
}

// Saves or clears the NewPage flag, or restores it, for the band and everything nested in its
// list. Calls must come in save/restore pairs: a second save would overwrite the saved flag with
// false.
void TJexPage::BandListSaveNewPage(TJexBand* band, bool restore) {
  if (restore)
    band->SetNewPage(band->SaveNewPage());
  else {
    band->SetSaveNewPage(band->NewPage());
    band->SetNewPage(false);
  }
  for (TJexBand* entry : BandList(band))
    if (entry != band) BandListSaveNewPage(entry, restore);
}

// Adds the band's own PHeight to the full nested heights of its list members. A band of 40 with a
// sub band of 10 and a sub-data band whose list totals 25 gives 75.
int TJexPage::GetBandListHeight(TJexBand* bd) const {
  int height = 0;
  for (TJexBand* entry : BandList(bd))
    height += entry == bd ? entry->PHeight() : GetBandListHeight(entry);
  return height;
}

// ---------------------------------------------------------------------------------------------
// Printing a band's list and a band

void TJexPage::PrintBandList(TJexBand* Band, bool PageFootBand) {
  if (!Band) return;
  TPrintStackEntry onStack(FPrintList, Band);
  const std::vector<TJexBand*> list = BandList(Band);
  TJexLevel* level = Band->Updatelevel();
  if (auto* subData = dynamic_cast<TJexSubDataBand*>(Band)) {
    // A band that is already iterating its data (a repeat of its own list) is left alone: a
    // second start would move its cursor back to the first record.
    if (Contains(FPrintDataList, Band)) return;
    TJexBand* head = nullptr;
    TJexBand* foot = nullptr;
    for (TJexBand* entry : list) {
      if (IsDataHead(entry)) head = entry;
      if (IsDataFoot(entry)) foot = entry;
    }
    // The band goes on FPrintDataList only after DataStart. TLeave takes it off on every way out,
    // including an exception.
    subData->DataStart();
    FPrintDataList.push_back(Band);
    struct TLeave {
      std::vector<TJexBand*>& List;
      TJexBand* Band;
      ~TLeave() { std::erase(List, Band); }
    } leave{FPrintDataList, Band};
    // Without records, neither the head nor the foot prints. The level's data and totals are reset
    // so that variables on it show no stale record.
    if (subData->DataIsFinished()) {
      ResetDataLevel(level);
      ResetTotalLevel(level);
      UpdateAtLevelAll(level);
    } else {
      // The data head prints with the first record made current, and the update is undone right
      // after. The loop below then loads that record again through AddUpdateBand.
      if (head) {
        UpdateDataLevel(level);
        PrintBandList(head, false);
        ReverseUpdateDataLevel(level);
      }
      while (!subData->DataIsFinished() && !FAbortPrinting) {
        AddUpdateBand(Band);
        for (TJexBand* entry : list) {
          if (entry == Band) {
            // FirstNewPageFlag stays true while nothing but the page header is on the page. A
            // NewPage band there prints without leaving a page holding only a header.
            if (Band->NewPage() && !FirstNewPageFlag)
              NewPage();
            else
              CheckBandHeight(Band);
            PrintBand(Band, false);
          } else if (entry != head && entry != foot) {
            PrintBandList(entry, false);
          }
        }
        // Totals at the band's level are closed after every record. On abort the cursor is not
        // moved.
        ResetTotalLevel(level);
        UpdateAtLevelAll(level);
        if (!FAbortPrinting) subData->DataSkip();
      }
      if (foot) PrintBandList(foot, false);
    }
    subData->DataFinish();
    return;
  }
  // Sub bands ride on their owner's record and push no level of their own. Every other band loads
  // its level for the length of its list.
  const bool sub = dynamic_cast<TJexSubBand*>(Band) != nullptr;
  if (!sub) AddUpdateBand(Band);
  for (TJexBand* entry : list) {
    if (entry == Band) {
      // A page-footer band never breaks the page or tests its height, because PrintPageFoot places
      // it at a fixed position at the bottom.
      if (!PageFootBand) {
        if (Band->NewPage() && !FirstNewPageFlag)
          NewPage();
        else
          CheckBandHeight(Band);
      }
      PrintBand(Band, PageFootBand);
    } else {
      PrintBandList(entry, PageFootBand);
    }
  }
  if (!sub) {
    ResetTotalLevel(level);
    UpdateAtLevelAll(level);
  }
}

// Overlays never break the page, and a band of zero or negative height triggers no test.
void TJexPage::CheckBandHeight(TJexBand* Band) {
  if (dynamic_cast<TJexOverlayBand*>(Band)) return;
  const int height = Band->PHeight();
  if (height > 0) CheckHeight(height);
}

// The y where the page footer begins, in FyPos's coordinates with the top margin included. Page
// height 1000, top margin 50 and footer 80 give 970. While the report header prints the footer
// counts 0, giving 1050.
int TJexPage::PageBottom() const {
  return getpageheight() + TopMarginPx() - GetPageFootHeight();
}

void TJexPage::PrintBand(TJexBand* Band, bool PageFootBand) {
  const bool overlay = dynamic_cast<TJexOverlayBand*>(Band) != nullptr;
  TJexLevel* level = Band->Updatelevel();
  // A stretching band prints in slices until EndPrint reports it is done. A page-footer band
  // always takes the fixed path.
  if (Band->Stretch() && !PageFootBand) {
    if (Band->GetPrintOk()) {
      if (FGroupPageState.Contains(gpsPrintHead)) PrintedHead = true;
      if (FirstBorder) PrintBorder();
      if (Band != FPageHead && !FContinuous) FirstNewPageFlag = false;
      Band->StartPrint();
      if (!overlay && !FContinuous) {
        // KeepTogether asks SpendHeight for a whole page, so a band that fits on one page is moved
        // whole rather than split. Otherwise the room is what is left above the footer, minus 1.
        // With reserve 20, height 30 and SpendHeight 120, CheckHeight(120) runs.
        const int space = Band->KeepTogether() ? getpageheight() : PageBottom() - FyPos - 1;
        const int h = Band->SpendHeight(this, space);
        const int reserve = Band->ReserveSpace()->Reserve() + Band->Height();
        CheckHeight(reserve >= h ? reserve : h);
      }
      // The level comes off before slicing, so the page breaks between slices no longer undo and
      // reload this band's record. NewPage walks FUpdateBandLevelList.
      RemoveOneLevel(FUpdateBandLevelList, level);
      // A slice that prints nothing on a page that had nothing below its header would break
      // the page again and again; such a band is ended after a fresh page gives it no room.
      int emptyFreshPages = 0;
      while (!Band->EndPrint()) {
        CheckHeight(0);
        // In continuous output no page bottom applies, so -1 is passed in place of a room.
        const int space = FContinuous ? -1 : PageBottom() - FyPos;
        if (FOutputType == otRichText && FRtf) {
          Band->PrintRtf(this, FRtf.get());
          if (Band != FPageHead) FirstNewPageFlag = false;
          continue;
        }
        // A page is fresh when nothing has printed since its header and repeats; NewPage sets
        // FLastPagePos there.
        const bool fresh = FyPos == FLastPagePos;
        const int h = Band->PrintHeight(this, space);
        if (!FContinuous) FyPos += h;
        // The first empty slice on a fresh page is allowed: CheckHeight(0) then does not break,
        // because FyPos <= FLastPagePos. A second empty slice in a row ends the band.
        if (fresh && h <= 0 && !Band->EndPrint()) {
          if (++emptyFreshPages > 1) break;
        } else {
          emptyFreshPages = 0;
        }
        // On abort, a band stops only after a slice that printed nothing.
        if (FAbortPrinting && !Band->EndPrint() && h <= 0) break;
      }
      Band->FinishedPrint();
    }
  } else if (Band->GetPrintOk()) {
    if (FGroupPageState.Contains(gpsPrintHead)) PrintedHead = true;
    if (FirstBorder) PrintBorder();
    if (Band != FPageHead && !FContinuous) FirstNewPageFlag = false;
    // A fixed band breaks the page when its reserve plus its height does not fit above the footer.
    if (!overlay && !PageFootBand) CheckHeight(Band->ReserveSpace()->Reserve() + Band->Height());
    RemoveOneLevel(FUpdateBandLevelList, level);
    if (FOutputType == otRichText && FRtf) {
      Band->PrintRtf(this, FRtf.get());
      if (Band != FPageHead) FirstNewPageFlag = false;
    } else {
      Band->Print(this);
    }
    if (!FContinuous) FyPos += Band->Height();
  }
  // Runs also when GetPrintOk is false, so a band outside the page range still takes its level off
  // the list.
  RemoveOneLevel(FUpdateBandLevelList, level);
}

// ---------------------------------------------------------------------------------------------
// Repeats on a new page

void TJexPage::PrintNewPageRepeats() {
  // Printing repeats can break the page again, and NewPage calls back here. The state flag makes
  // that inner call return at once.
  if (FGroupPageState.Contains(gpsPrintRepeats)) return;
  FGroupPageState.Include(gpsPrintRepeats);
  // Every band is marked continued while its repeat prints. The mark is cleared on both the normal
  // and the exception path.
  for (TJexBand* band : FBands)
    band->SetContinued(true);
  const int groupCount = static_cast<int>(FGroups.size());
  // Headers repeat for groups 0 to FAtGroupLevel from outer to inner, and footers in reverse. A
  // level of -1 repeats no group band.
  const bool inGroups = groupCount > 0 && FAtGroupLevel >= 0 && FAtGroupLevel < groupCount;
  try {
    if (FGroupPageState.Contains(gpsPrintHead)) PrintRepeats(FHead);
    if (inGroups)
      for (int i = 0; i <= FAtGroupLevel; ++i)
        if (FGroups[i]->Header()) PrintRepeats(FGroups[i]->Header());
    if (FGroupPageState.Contains(gpsPrintDetail)) PrintRepeats(FDetail);
    if (inGroups && FGroupPageState.Contains(gpsPrintGroupFoot))
      for (int i = FAtGroupLevel; i >= 0; --i)
        if (FGroups[i]->Footer()) PrintRepeats(FGroups[i]->Footer());
    if (FGroupPageState.Contains(gpsPrintFoot)) PrintRepeats(FFoot);
  } catch (...) {
    for (TJexBand* band : FBands)
      band->SetContinued(false);
    FGroupPageState.Exclude(gpsPrintRepeats);
    throw;
  }
  for (TJexBand* band : FBands)
    band->SetContinued(false);
  FGroupPageState.Exclude(gpsPrintRepeats);
}

// Decides whether Band already printed before the break. If it is innermost on FPrintList (a ==
// n-1), the break came while printing it. Otherwise an above entry deeper on the stack than Band
// means the break came before Band. A band not on the stack, such as an earlier group header,
// counts as printed.
void TJexPage::PrintRepeats(TJexBand* Band) {
  if (!Band) return;
  if (dynamic_cast<TJexSubDataBand*>(Band) && !Contains(FPrintDataList, Band)) return;
  const int n = static_cast<int>(FPrintList.size());
  auto pos = [this](TJexBand* b) {
    auto it = std::find(FPrintList.begin(), FPrintList.end(), b);
    return it == FPrintList.end() ? -1 : static_cast<int>(it - FPrintList.begin());
  };
  const int a = pos(Band);
  const std::vector<TJexBand*> list = BandList(Band);
  // With stack [D, S] and D's list [S, D], a is 0 and n is 2, so printed starts true. S sits at
  // position 1 > 0, which clears it: D has not printed yet.
  bool printed = a != n - 1;
  if (printed && a >= 0) {
    for (TJexBand* entry : list) {
      if (entry == Band) break;
      if (pos(entry) > a) {
        printed = false;
        break;
      }
    }
  }
  if (printed && Band->NewPageRepeat()) {
    RepeatPrintBandList(Band);
    return;
  }
  // Otherwise the list is walked only as far as the innermost band being printed. Repeating
  // entries reprint whole, the others are searched for repeating bands nested in them.
  TJexBand* innermost = FPrintList.empty() ? nullptr : FPrintList.back();
  for (TJexBand* entry : list) {
    if (entry != Band) {
      if (entry->NewPageRepeat())
        RepeatPrintBandList(entry);
      else
        PrintRepeats(entry);
    }
    if (entry == innermost) break;
  }
}

// Reprints a band's list on the new page. A non-sub-data band that is innermost on FPrintList is
// skipped, because it prints itself once the break returns.
void TJexPage::RepeatPrintBandList(TJexBand* Band) {
  const std::vector<TJexBand*> list = BandList(Band);
  TJexLevel* level = Band->Updatelevel();
  auto* subData = dynamic_cast<TJexSubDataBand*>(Band);
  if (!subData) {
    if (!FPrintList.empty() && FPrintList.back() == Band) return;
    const bool sub = dynamic_cast<TJexSubBand*>(Band) != nullptr;
    // Only a repeating band that is neither a sub band nor the detail pushes its own level for the
    // length of its list.
    const bool own = !sub && Band->NewPageRepeat() && Band != FDetail;
    if (own) AddUpdateBand(Band);
    for (TJexBand* entry : list) {
      if (entry == Band) {
        if (Band->NewPageRepeat()) RepeatPrintBand(Band);
      } else {
        RepeatPrintBandList(entry);
      }
    }
    if (own) {
      ResetTotalLevel(level);
      UpdateAtLevelAll(level);
    }
    return;
  }
  TJexBand* head = nullptr;
  TJexBand* foot = nullptr;
  for (TJexBand* entry : list) {
    if (IsDataHead(entry)) head = entry;
    if (IsDataFoot(entry)) foot = entry;
  }
  // A sub-data band that does not repeat is not restarted, but repeating bands nested in its list
  // still reprint.
  if (!Band->NewPageRepeat()) {
    for (TJexBand* entry : list)
      if (entry != Band) RepeatPrintBandList(entry);
    return;
  }
  // The band is iterating its data right now (one of its records broke the page): starting its
  // data again would lose the records still to come. Once its records are done (its data footer
  // broke the page) it repeats like any other.
  if (Contains(FPrintDataList, Band) && !subData->DataIsFinished()) return;
  // A repeating sub-data band restarts its data and prints its head, every record and its foot
  // again on the new page. Each record is tested against the page height.
  subData->DataStart();
  if (subData->DataIsFinished()) {
    ResetDataLevel(level);
    ResetTotalLevel(level);
    UpdateAtLevelAll(level);
    return;
  }
  if (head) {
    AddUpdateBand(Band);
    RepeatPrintBandList(head);
    // The head's level comes off right after the head, so the record loop pushes a fresh one per
    // record.
    RemoveOneLevel(FUpdateBandLevelList, level);
    ReverseUpdateDataLevel(level);
  }
  while (!subData->DataIsFinished() && !FAbortPrinting) {
    AddUpdateBand(Band);
    for (TJexBand* entry : list) {
      if (entry == Band) {
        CheckBandHeight(Band);
        RepeatPrintBand(Band);
      } else if (entry != head && entry != foot) {
        RepeatPrintBandList(entry);
      }
    }
    ResetTotalLevel(level);
    UpdateAtLevelAll(level);
    subData->DataSkip();
  }
  if (foot) RepeatPrintBandList(foot);
}

// Prints one repeated band without touching FirstNewPageFlag, the reserve test or the update level
// list. Its room is measured against FPFHeight as it stands.
void TJexPage::RepeatPrintBand(TJexBand* Band) {
  if (!Band->GetPrintOk()) return;
  if (Band->Stretch()) {
    Band->StartPrint();
    int emptyFreshPages = 0;
    while (!Band->EndPrint()) {
      CheckHeight(0);
      const int space = FContinuous ? -1 : getpageheight() + TopMarginPx() - FyPos - FPFHeight;
      if (FOutputType == otRichText && FRtf) {
        Band->PrintRtf(this, FRtf.get());
        continue;
      }
      const bool fresh = FyPos == FLastPagePos;
      const int h = Band->PrintHeight(this, space);
      FyPos += h;
      // Uses the same rule as PrintBand: a second consecutive empty slice on a fresh page ends the
      // band.
      if (fresh && h <= 0 && !Band->EndPrint()) {
        if (++emptyFreshPages > 1) break;
      } else {
        emptyFreshPages = 0;
      }
    }
    Band->FinishedPrint();
    return;
  }
  CheckBandHeight(Band);
  if (FOutputType == otRichText && FRtf)
    Band->PrintRtf(this, FRtf.get());
  else
    Band->Print(this);
  if (!FContinuous) FyPos += Band->Height();
}

// ---------------------------------------------------------------------------------------------
// Print position, page range and page breaks

void TJexPage::Position(int x, int y) {
  // Converts band-relative coordinates to canvas ones by adding the margins, so (0, 0) is the
  // top-left of the printable area.
  FxPos = x + LeftMarginPx();
  FyPos = y + TopMarginPx();
}

void TJexPage::MoveTo(int x, int y) {
  // Drawing is relative to the current print position. Nothing is drawn on pages outside the range
  // or without a canvas.
  if (GetPrintOk() && FCanvas) FCanvas->MoveTo(x + FxPos, y + FyPos);
}

void TJexPage::LineTo(int x, int y) {
  if (GetPrintOk() && FCanvas) FCanvas->LineTo(x + FxPos, y + FyPos);
}

void TJexPage::FillRect(const TRect& Rect) {
  if (!GetPrintOk() || !FCanvas) return;
  FCanvas->FillRect(
      TRect{Rect.Left + FxPos, Rect.Top + FyPos, Rect.Right + FxPos, Rect.Bottom + FyPos});
}

// For PageCount 7, End 10 and a First() of 5, from is max(5, 8) = 8, giving "pages 8 to 10 are not
// in the report of 7 pages". An End of 0 means an open range.
QString JexMissingPagesText(const TJexRangeOutcome& Outcome) {
  if (Outcome.Backwards())
    return QStringLiteral("the range from page %1 to page %2 runs backwards")
        .arg(Outcome.Start)
        .arg(Outcome.End);
  if (!Outcome.Missing()) return {};
  const int from = std::max(Outcome.First(), Outcome.PageCount + 1);
  const QString report = Outcome.PageCount == 1
                             ? QStringLiteral("the report of 1 page")
                             : QStringLiteral("the report of %1 pages").arg(Outcome.PageCount);
  if (Outcome.End == 0)
    return QStringLiteral("pages from %1 on are not in %2").arg(from).arg(report);
  return QStringLiteral("pages %1 to %2 are not in %3").arg(from).arg(Outcome.End).arg(report);
}

// RangeEnd 0 means no upper limit. A range 3 to 5 holds pages 3, 4 and 5.
bool TJexPage::InRange() {
  const int start = FPageSetup->RangeStart();
  const int end = FPageSetup->RangeEnd();
  return FPgNum >= start && (end == 0 || FPgNum <= end);
}

bool TJexPage::GetPrintOk() {
  // A counting pass draws nothing: it goes through every page so that the second pass knows
  // the report's page count even when only a range of it is printed.
  if (FCountingPass) return true;
  // Pages before the range are generated without drawing. The first page past the end sets the
  // abort flag, which ends the run.
  if (FPgNum < FPageSetup->RangeStart()) return false;
  const int end = FPageSetup->RangeEnd();
  if (end != 0 && FPgNum > end) {
    FAbortPrinting = true;
    return false;
  }
  return true;
}

// Pages built while the report header prints carry no page footer, so no room is held back for it.
int TJexPage::GetPageFootHeight() const {
  return FGroupPageState.Contains(gpsPrintHead) ? 0 : FPFHeight;
}

// `>=` also breaks a band that would end exactly on the footer line. FyPos 900, nH 70, footer 80,
// page 1000 and margin 50 give 1050 >= 1050, so a new page starts.
void TJexPage::CheckHeight(int nH) {
  if (FContinuous) return;
  if (FyPos + nH + GetPageFootHeight() >= getpageheight() + TopMarginPx()) NewPage();
}

// FPagesPrinted counts the page being left only if it was in range. FPgNum always advances, while
// FPageNumber stops once GetPrintOk finds the run past the range.
void TJexPage::CountPage() {
  if (InRange()) ++FPagesPrinted;
  ++FPgNum;
  GetPrintOk();
  if (!FAbortPrinting) ++FPageNumber;
}

void TJexPage::NewPage() {
  // No break happens on a page with nothing below its top content, or while overlays print, since
  // overlays are placed absolutely.
  if (FyPos <= FLastPagePos || FGroupPageState.Contains(gpsPrintOverLays)) return;
  if (OnBeforeNewPage) {
    const int before = FyPos;
    bool doNewPage = true;
    OnBeforeNewPage(this, doNewPage);
    // A handler can cancel the break only by also moving FyPos up.
    if (!doNewPage && FyPos < before) return;
  }
  // Record updates are undone innermost first and reapplied after the page is counted, so the
  // footer and the closing overlays print between the two.
  for (auto it = FUpdateBandLevelList.rbegin(); it != FUpdateBandLevelList.rend(); ++it)
    ReverseUpdateDataLevel(*it);
  PrintPageFoot();
  PrintOverLays(false);
  CountPage();
  Position(0, 0);
  const std::vector<TJexLevel*> levels = FUpdateBandLevelList;
  for (TJexLevel* level : levels)
    UpdateDataLevel(level);
  if (InRange()) {
    // The first in-range page uses the page the document opened with. Each later one ends the
    // previous page, and OnNewPage may reload the printer settings for the next.
    if (FPagesPrinted > 0 && FOutputType == otNormal && FPrintTo) {
      FPrintTo->EndPage();
      FPrintTo->RyxPrinterSetup().ClearSettings();
      if (OnNewPage) {
        try {
          OnNewPage(static_cast<TJexGrouppage*>(this), FPrintTo, FPageNumber);
          FPageSetup->LoadSettings();
          FPageSetup->GetRyxPrinterSetup(&FPrintTo->RyxPrinterSetup());
          FPrintTo->RyxPrinterSetup().SetData();
        } catch (...) {
          // The page starts with the settings applied before the failure.
        }
      }
      FPrintTo->StartPage();
      FPrintTo->SetLoadPercent(FPercentDone);
    }
    PrintOverLays(true);
    PrintBorder();
  }
  UpdateStatus(ssGenerating);
  // The page header is not reprinted from inside itself or during the report header. Repeats
  // follow it.
  if (!FGroupPageState.Contains(gpsPrintPageHead)) {
    if (!FGroupPageState.Contains(gpsPrintHead)) {
      FGroupPageState.Include(gpsPrintPageHead);
      try {
        PrintBandList(FPageHead, false);
      } catch (...) {
        FGroupPageState.Exclude(gpsPrintPageHead);
        throw;
      }
      FGroupPageState.Exclude(gpsPrintPageHead);
    }
    PrintNewPageRepeats();
  }
  // Marks where the page's own content begins, for the blank-page tests in NewPage and in the
  // slicing loops.
  FLastPagePos = FyPos;
}

// Each footer band is placed up from the bottom at page height - FPFHeight + offset. Hidden bands
// add no offset. With bands of 50 and 30 on a 1000 page they land at 920 and 970, plus the top
// margin.
void TJexPage::PrintPageFoot() {
  if (FGroupPageState.Contains(gpsPrintHead) || FGroupPageState.Contains(gpsPrintPageFoot)) return;
  if (!FPageFoot) return;
  FGroupPageState.Include(gpsPrintPageFoot);
  TJexLevel* level = FPageFoot->Updatelevel();
  try {
    if (level)
      for (TJexTotalvar* total : FTotalVars)
        total->ResetMarkedLevel(level);
    UpdateDataLevel(level);
    int offset = 0;
    for (TJexBand* band : BandList(FPageFoot)) {
      Position(0, getpageheight() + offset - FPFHeight);
      if (FOutputType == otRichText && FRtf)
        band->PrintRtf(this, FRtf.get());
      else
        band->Print(this);
      if (band->Visible()) offset += band->Height();
    }
    ResetTotalLevel(level);
    UpdateAtLevelAll(level);
  } catch (...) {
    FGroupPageState.Exclude(gpsPrintPageFoot);
    throw;
  }
  FGroupPageState.Exclude(gpsPrintPageFoot);
}

// Every overlay is positioned, either from the margins or absolutely on the canvas, but only those
// whose First matches print. The position returns to the area's top-left after each overlay.
void TJexPage::PrintOverLays(bool First) {
  if (FGroupPageState.Contains(gpsPrintHead)) return;
  FGroupPageState.Include(gpsPrintOverLays);
  try {
    for (TJexBand* band : FOverLayList) {
      auto* overlay = static_cast<TJexOverlayBand*>(band);
      if (overlay->UseMargins()) {
        Position(overlay->LeftOffset(), overlay->TopOffset());
      } else {
        FxPos = overlay->LeftOffset();
        FyPos = overlay->TopOffset();
      }
      if (overlay->First() == First) PrintBandList(band, false);
      Position(0, 0);
    }
  } catch (...) {
    FGroupPageState.Exclude(gpsPrintOverLays);
    throw;
  }
  FGroupPageState.Exclude(gpsPrintOverLays);
}

void TJexPage::PrintBorder() {
  // FirstBorder is cleared even when no border is drawn, so PrintBand attempts the first border
  // only once.
  FirstBorder = false;
  if (FBorderType != btSingle || FOutputType == otRichText || !FCanvas) return;
  const TRect rect = Bounds(LeftMarginPx(), TopMarginPx(), getpagewidth() - 1, getpageheight());
  JexDrawBorder(*FCanvas, rect, btSingle, false);
}

// ---------------------------------------------------------------------------------------------
// Groups

void TJexPage::PrintGroupHeads(int GroupLevel) {
  if (FGroups.empty()) return;
  FGroupPageState.Include(gpsPrintGroupHead);
  try {
    for (int i = GroupLevel; i < static_cast<int>(FGroups.size()); ++i) {
      FAtGroupLevel = i;
      TJexBand* header = FGroups[i]->Header();
      if (!header) continue;
      const bool suppress = !FGroupPageBreaks && i != GroupLevel;
      if (suppress) BandListSaveNewPage(header, false);
      try {
        PrintBandList(header, false);
      } catch (...) {
        if (suppress) BandListSaveNewPage(header, true);
        throw;
      }
      if (suppress) BandListSaveNewPage(header, true);
    }
  } catch (...) {
    FGroupPageState.Exclude(gpsPrintGroupHead);
    throw;
  }
  FGroupPageState.Exclude(gpsPrintGroupHead);
}

// Footers print from the innermost group out to GroupLevel, lowering FAtGroupLevel after each.
// With 3 groups and GroupLevel 1, footers 2 and 1 print and FAtGroupLevel ends at 0.
void TJexPage::PrintGroupFeet(int GroupLevel) {
  if (FGroups.empty()) return;
  FGroupPageState.Include(gpsPrintGroupFoot);
  try {
    for (int i = static_cast<int>(FGroups.size()) - 1; i >= GroupLevel; --i) {
      if (TJexBand* footer = FGroups[i]->Footer()) PrintBandList(footer, false);
      FAtGroupLevel = i - 1;
    }
  } catch (...) {
    FGroupPageState.Exclude(gpsPrintGroupFoot);
    throw;
  }
  FGroupPageState.Exclude(gpsPrintGroupFoot);
}

} // namespace ryx
