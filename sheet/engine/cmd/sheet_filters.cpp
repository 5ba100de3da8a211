// Selections by rectangle and the small checks other command families ask
// of the model.
#include "sheet/engine/cmd/sheet_filters.h"

#include <cmath>

#include "sheet/core/input.h"
#include "sheet/engine/params.h"
#include "sheet/model/chart_kinds.h"

namespace tavix {

namespace {

// Written out rather than RangeRef::contains: a range given with its
// corners out of order must hold nothing, whatever that helper assumes.
bool inside(const RangeRef& r, uint32_t row, uint32_t col) noexcept {
  return r.start.row <= row && row <= r.end.row && r.start.col <= col && col <= r.end.col;
}

}  // namespace

std::vector<CellKey> cells_inside_ranges(const std::vector<CellKey>& cells, const std::vector<SheetArea>& ranges) {
  std::vector<CellKey> out;
  if (ranges.empty()) return out;
  for (const CellKey& cell : cells) {
    for (const SheetArea& area : ranges) {
      if (area.sheet == cell.sheet && inside(area.range, cell.row, cell.col)) {
        out.push_back(cell);
        break;
      }
    }
  }
  return out;
}

std::vector<PlacedPicture> pictures_inside_range(const std::map<CellRef, std::shared_ptr<const CellPicture>>& pictures,
                                                 const RangeRef& range) {
  std::vector<PlacedPicture> out;
  if (range.start.row > range.end.row || range.start.col > range.end.col) return out;
  // The map orders by row first: start at the range's first row and stop
  // after its last, passing over the entries of those rows outside its
  // columns one by one.
  for (auto it = pictures.lower_bound(CellRef{range.start.row, 0}); it != pictures.end(); ++it) {
    const CellRef& at = it->first;
    if (at.row > range.end.row) break;
    if (inside(range, at.row, at.col)) out.emplace_back(at, it->second);
  }
  return out;
}

std::vector<std::size_t> trendline_series(const Chart& chart, std::vector<std::size_t> indexes) {
  std::erase_if(indexes, [&](std::size_t i) {
    ChartType kind = chart.kind;
    if (kind == ChartType::Combo) {
      if (i >= chart.series.size()) return false;
      const std::optional<ChartType>& own = chart.series[i].kind;
      if (!own || *own == ChartType::Combo) return false;
      kind = *own;
    }
    return !chart_kind_has_trendlines(kind);
  });
  return indexes;
}

std::optional<double> solver_goal_value(std::optional<double> number, const JsonValue& params) {
  if (number) return number;
  auto text = param_str(params, "value");
  if (!text) return std::nullopt;
  auto read = parse_number_text(trim_unicode(*text));
  if (!read || !std::isfinite(*read)) return std::nullopt;
  return read;
}

std::optional<bool> toolpak_condition_query(int64_t, int64_t, uint64_t) noexcept { return std::nullopt; }

}  // namespace tavix
