// Conditional formats as the grid draws them: the engine's result for a
// cell turned into the grid's `CfResult` (fill, font colour, bold and
// italic, colour-scale background, data bar, icon, hidden value), the look
// of each icon-set icon, and the statistics caches kept per block.
//
// Caching. The engine's statistics of a format (the ranks, averages and
// duplicates its rules compare against) cost a pass over every cell the
// format covers; recomputing them every frame would make a sheet with a
// colour scale over a large range cost that pass 60 times a second. Each
// block keeps its `CondFormatStatsCache` between frames only as a cache: it
// is thrown away and made afresh whenever the workbook object, the window's
// change counter (moved by every command and every restore), the sheet
// shown or the sheet object changes, and at least once a minute, so rules
// about today's date follow the clock. Nothing drawn ever depends on the
// cache surviving: without one, a frame evaluates with a fresh cache.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <functional>
#include <unordered_map>

#include "sheet/engine/cf_eval.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"
#include "src/grid/appearance.h"

namespace tavix::grid {

// The grid's view of the engine's result.
CfResult cf_result(const CondFormatResult& result);

// How icon `index` (0 the lowest) of a named icon set is drawn: arrow sets
// as arrows (down to up), triangle sets as down, dash, up; flag sets as
// flags; the rest as circles. Colours run red, yellow, green from the
// lowest icon up; the gray sets are gray; red-to-black runs black to red.
CfResult::Icon icon_look(std::string_view set, uint32_t index);

// The side of the square an icon is drawn in for a cell of `height` pixels.
float icon_side(float height) noexcept;

// An evaluator over a cache the caller keeps for the frame.
CfEvaluator cf_evaluator(CondFormatStatsCache& cache, const Workbook& workbook);

class CfCaches {
 public:
  using Clock = std::chrono::steady_clock;
  // Where a block sits: its page and its index there.
  struct Slot {
    std::size_t page = 0;
    std::size_t block = 0;
    friend bool operator==(const Slot&, const Slot&) = default;
  };
  // The evaluator of one frame of the block at `slot` showing sheet
  // `sheet_index` of the document's workbook; it reads the document, which
  // must not change while the frame draws.
  CfEvaluator evaluator(Slot slot, const doc::CompositeDocument& document, std::size_t sheet_index,
                        Clock::time_point now);
  // How many times a cache was made afresh (for tests).
  uint64_t renewals() const noexcept { return renewals_; }

 private:
  struct Key {
    const Workbook* workbook = nullptr;
    uint64_t version = 0;
    std::size_t sheet_index = 0;
    const Sheet* sheet = nullptr;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key key;
    Clock::time_point made;
    CondFormatStatsCache cache;
  };
  struct SlotHash {
    std::size_t operator()(const Slot& s) const noexcept { return std::hash<std::size_t>()(s.page * 1000003u + s.block); }
  };
  std::unordered_map<Slot, Entry, SlotHash> entries_;
  uint64_t renewals_ = 0;
};

}  // namespace tavix::grid
