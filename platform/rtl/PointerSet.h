// An ordered set of pointers for lists of subscribers (the links of a data source, the components
// that asked for free notifications): adding, finding and removing take constant time on average,
// and a walk over the set visits in order every entry that was there when the walk began and is
// still there when its turn comes, however the callback adds or removes entries on the way.
//
// Removed entries leave a hole; holes are swept out once no walk runs and they outnumber the
// entries, so the cost of every operation stays constant on average. Small sets search their
// entries; larger ones keep an index of the positions.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

template <class T> class TPointerSet {
public:
  TPointerSet() = default;
  TPointerSet(const TPointerSet&) = delete;
  TPointerSet& operator=(const TPointerSet&) = delete;

  std::size_t Size() const { return FLive; }
  bool Empty() const { return FLive == 0; }
  bool Contains(const T* Item) const { return Item && Find(Item) != NotFound; }
  // True while a ForEach or ForEachReverse runs.
  bool Walking() const { return FWalks > 0; }

  // Appends Item; false (and nothing changes) when it is already there.
  bool Add(T* Item) {
    assert(Item);
    if (Contains(Item)) return false;
    FItems.push_back(Item);
    if (FIndex) FIndex->emplace(Item, FItems.size() - 1);
    ++FLive;
    return true;
  }

  // Takes Item out; false when it is not there.
  bool Remove(const T* Item) {
    const std::size_t at = Item ? Find(Item) : NotFound;
    if (at == NotFound) return false;
    FItems[at] = nullptr;
    if (FIndex) FIndex->erase(Item);
    --FLive;
    Sweep();
    return true;
  }

  // Takes out and answers the last entry (null when the set is empty).
  T* TakeLast() {
    for (std::size_t i = FItems.size(); i-- > 0;) {
      if (T* last = FItems[i]) {
        Remove(last);
        return last;
      }
    }
    return nullptr;
  }

  // The entries in order; the set is left empty.
  std::vector<T*> TakeAll() {
    std::vector<T*> all = Items();
    if (FWalks > 0) {
      for (T*& item : FItems)
        item = nullptr;
    } else {
      FItems.clear();
    }
    FIndex.reset();
    FLive = 0;
    return all;
  }

  // The entries in order.
  std::vector<T*> Items() const {
    std::vector<T*> items;
    items.reserve(FLive);
    for (T* item : FItems)
      if (item) items.push_back(item);
    return items;
  }

  // Calls Visit for the entries in order (see the header comment).
  template <class F> void ForEach(F&& Visit) {
    const TWalk walk(this);
    const std::size_t end = FItems.size();
    for (std::size_t i = 0; i < end; ++i)
      if (T* item = FItems[i]) Visit(item);
  }

  // The same from the last entry to the first.
  template <class F> void ForEachReverse(F&& Visit) {
    const TWalk walk(this);
    for (std::size_t i = FItems.size(); i-- > 0;)
      if (T* item = FItems[i]) Visit(item);
  }

private:
  static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
  // Sets with more slots than this find entries through an index.
  static constexpr std::size_t IndexThreshold = 16;

  // Holes stay in place while a walk runs, so positions do not move under it.
  struct TWalk {
    explicit TWalk(TPointerSet* Set) : FSet(Set) { ++FSet->FWalks; }
    ~TWalk() {
      if (--FSet->FWalks == 0) FSet->Sweep();
    }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;
    TPointerSet* FSet;
  };

  std::size_t Find(const T* Item) const {
    // Entries mostly leave last first (owners free their components from the end).
    if (!FItems.empty() && FItems.back() == Item) return FItems.size() - 1;
    if (!FIndex && FItems.size() > IndexThreshold) {
      FIndex = std::make_unique<std::unordered_map<const T*, std::size_t>>();
      for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]) FIndex->emplace(FItems[i], i);
    }
    if (FIndex) {
      const auto it = FIndex->find(Item);
      return it == FIndex->end() ? NotFound : it->second;
    }
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return i;
    return NotFound;
  }

  // Drops trailing holes, and all holes once they outnumber the entries; not during a walk.
  void Sweep() {
    if (FWalks > 0) return;
    while (!FItems.empty() && !FItems.back())
      FItems.pop_back();
    if (FItems.size() - FLive <= FLive) return;
    std::size_t to = 0;
    for (std::size_t from = 0; from < FItems.size(); ++from)
      if (FItems[from]) FItems[to++] = FItems[from];
    FItems.resize(to);
    FIndex.reset();
  }

  std::vector<T*> FItems;
  mutable std::unique_ptr<std::unordered_map<const T*, std::size_t>> FIndex;
  std::size_t FLive = 0;
  int FWalks = 0;
};

} // namespace platform
