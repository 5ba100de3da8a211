/*
 * Edits the levels, hidden flags and collapsed flags held in the active sheet's row and column
 * records. Grouping, ungrouping, hiding and showing detail first turn the params or the current
 * selection into one span of lines on one axis; showing down to a level skips that step and can
 * handle both axes at once. The change itself then runs as a body passed to in_active_sheet,
 * inside one run_edit call. Groups are worked out inside that body, so they match the levels being
 * edited.
 */
#include "sheet/engine/cmd/data_outline.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/outline_groups.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr uint8_t kMaxLevel = 7;

// Zero-based line span with both ends included; `rows` tells which of the sheet's two maps the
// numbers index.
struct OutlineTarget {
  uint32_t start = 0;
  uint32_t end = 0;
  bool rows = true;
};

std::map<uint32_t, LineInfo>& lines_of(Sheet& sheet, bool rows) { return rows ? sheet.rows : sheet.cols; }

// A summary line past the sheet's edge is never recorded.
bool inside(uint64_t line, bool rows) { return line <= (rows ? kMaxRow : kMaxCol); }

// Tries `rows`, then `cols`, then the selection. Text that does not parse as a range is passed
// over like a missing param, so a bad `rows` can still end in `cols` or the selection.
std::expected<OutlineTarget, std::string> resolve_outline_target(const EngineState& state, const JsonValue& params) {
  if (std::optional<std::string_view> t = param_str(params, "rows")) {
    if (std::optional<RangeRef> r = parse_range_ref(*t)) return OutlineTarget{r->start.row, r->end.row, true};
  }
  if (std::optional<std::string_view> t = param_str(params, "cols")) {
    if (std::optional<RangeRef> r = parse_range_ref(*t)) return OutlineTarget{r->start.col, r->end.col, false};
  }
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const RangeRef r = w->selection.empty() ? RangeRef::single(w->active_cell) : w->selection.back();
  const std::string_view by = param_str(params, "by").value_or("");
  bool rows = true;
  if (by == "rows") {
    rows = true;
  } else if (by == "cols" || by == "columns") {
    rows = false;
  } else {
    // Without `by`, a selection of whole columns means columns. The entire sheet also counts as
    // whole columns, so it is excluded here and means rows, as does an ordinary cell range.
    rows = !(r.is_whole_columns() && !(r.start.col == 0 && r.end.col == kMaxCol));
  }
  return rows ? OutlineTarget{r.start.row, r.end.row, true} : OutlineTarget{r.start.col, r.end.col, false};
}

// Reads a level and caps it at `top`, so 12 with a top of 7 gives 7. A negative, fractional or
// non-numeric value counts as absent. The cap is applied in 64 bits, before the narrowing to
// uint8_t could wrap a large number.
std::optional<uint8_t> level_param(const JsonValue& params, std::string_view key, uint8_t top) {
  const auto it = params.find(std::string(key));
  if (it == params.end()) return std::nullopt;
  if (!(it->is_number_unsigned() || (it->is_number_integer() && it->get<int64_t>() >= 0))) return std::nullopt;
  const uint64_t n = it->get<uint64_t>();
  return uint8_t(std::min<uint64_t>(n, top));
}

// Hidden lines count in SUBTOTAL and AGGREGATE, so a body that shows or
// hides lines recalculates the workbook; one that only changes outline
// levels (grouping) leaves every value as it was.
CommandResult in_active_sheet(EngineState& state, auto&& body) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(std::size_t(session.workbook.active_sheet));
    if (sheet == nullptr) return command_message("no such sheet");
    const auto hidden_lines = [](const std::map<uint32_t, LineInfo>& lines) {
      std::vector<uint32_t> out;
      for (const auto& [i, info] : lines) {
        if (info.hidden) out.push_back(i);
      }
      return out;
    };
    const std::vector<uint32_t> rows_before = hidden_lines(sheet->rows), cols_before = hidden_lines(sheet->cols);
    body(*sheet);
    if (hidden_lines(sheet->rows) != rows_before || hidden_lines(sheet->cols) != cols_before) session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult group_lines(EngineState& state, const JsonValue& params, bool group) {
  std::expected<OutlineTarget, std::string> target = resolve_outline_target(state, params);
  if (!target) return std::unexpected(target.error());
  const OutlineTarget t = *target;
  return in_active_sheet(state, [&](Sheet& sheet) {
    if (t.end < t.start) return;
    // At most 1048576 lines are touched, since each one gets a record in the map. The sum is made
    // in 64 bits so that a start near the top of uint32_t cannot wrap.
    const uint32_t last = uint32_t(std::min<uint64_t>(t.end, uint64_t(t.start) + 1048575));
    auto& lines = lines_of(sheet, t.rows);
    for (uint32_t i = t.start;; ++i) {
      LineInfo& info = lines[i];
      if (group) {
        info.outline = uint8_t(std::min<int>(info.outline + 1, kMaxLevel));
      } else {
        info.outline = info.outline == 0 ? 0 : uint8_t(info.outline - 1);
        // A line that ends at level 0 belongs to no group that could show it again, so it is
        // unhidden here.
        if (info.outline == 0) info.hidden = false;
      }
      if (i == last) break;
    }
    if (!group && inside(uint64_t(last) + 1, t.rows)) {
      const std::vector<OutlineGroup> groups = outline_groups(lines);
      const bool still = std::any_of(groups.begin(), groups.end(), [&](const OutlineGroup& g) { return g.last == last; });
      if (!still) {
        if (auto it = lines.find(last + 1); it != lines.end()) it->second.collapsed = false;
      }
    }
  });
}

CommandResult toggle_detail(EngineState& state, const JsonValue& params, bool hide) {
  std::expected<OutlineTarget, std::string> target = resolve_outline_target(state, params);
  if (!target) return std::unexpected(target.error());
  const OutlineTarget t = *target;
  const std::optional<uint8_t> level = level_param(params, "level", kMaxLevel);
  return in_active_sheet(state, [&](Sheet& sheet) {
    auto& lines = lines_of(sheet, t.rows);
    const std::vector<OutlineGroup> groups = outline_groups(lines);
    const auto pick = [&](auto&& qualifies) {
      std::vector<OutlineGroup> chosen;
      for (const OutlineGroup& g : groups) {
        if ((!level || g.level == *level) && qualifies(g)) chosen.push_back(g);
      }
      if (chosen.empty()) return chosen;
      // Only the deepest qualifying level is kept: if groups of levels 1 and 2 both qualify, just
      // the level 2 ones are toggled, so repeated calls do not act on the outer group by accident.
      uint8_t top = 0;
      for (const OutlineGroup& g : chosen) top = std::max(top, g.level);
      std::erase_if(chosen, [&](const OutlineGroup& g) { return g.level != top; });
      return chosen;
    };
    // The groups holding the target's lines, else those summarised by them.
    std::vector<OutlineGroup> chosen =
        pick([&](const OutlineGroup& g) { return group_overlaps_bounds({g.first, g.last}, t.end, t.start); });
    if (chosen.empty()) {
      chosen = pick([&](const OutlineGroup& g) { return line_after_group_in_bounds({g.first, g.last}, t.start, t.end); });
    }
    for (const OutlineGroup& g : chosen) {
      // Nested groups that are themselves collapsed, which showing `g` must leave closed. One
      // ending on the same line as `g` is left out, because both share a summary line and its flag
      // cannot tell them apart.
      std::vector<OutlineGroup> inner;
      for (const OutlineGroup& s : groups) {
        if (s.level <= g.level || s.first < g.first || s.last > g.last || s.last == g.last) continue;
        const auto it = lines.find(s.last + 1);
        if (it != lines.end() && it->second.collapsed) inner.push_back(s);
      }
      for (auto it = lines.lower_bound(g.first); it != lines.end() && it->first <= g.last; ++it) {
        if (hide) {
          it->second.hidden = true;
        } else {
          const uint32_t i = it->first;
          it->second.hidden =
              std::any_of(inner.begin(), inner.end(), [&](const OutlineGroup& s) { return i >= s.first && i <= s.last; });
        }
      }
      if (!inside(uint64_t(g.last) + 1, t.rows)) continue;
      if (hide) {
        // Hiding creates the summary line's record if there is none; showing only clears the flag
        // on an existing one.
        lines[g.last + 1].collapsed = true;
      } else if (auto it = lines.find(g.last + 1); it != lines.end()) {
        it->second.collapsed = false;
      }
    }
  });
}

}  // namespace

CommandResult outline_group_command(EngineState& state, const JsonValue& params) { return group_lines(state, params, true); }
CommandResult outline_ungroup_command(EngineState& state, const JsonValue& params) {
  return group_lines(state, params, false);
}
CommandResult hide_detail_command(EngineState& state, const JsonValue& params) {
  return toggle_detail(state, params, true);
}
CommandResult show_detail_command(EngineState& state, const JsonValue& params) {
  return toggle_detail(state, params, false);
}

CommandResult show_levels_command(EngineState& state, const JsonValue& params) {
  const auto read = [&](std::string_view key) -> std::optional<uint8_t> {
    // The cap is one above kMaxLevel, so that 8 can mean showing everything: no line reaches level
    // 8. Zero is read as 1.
    std::optional<uint8_t> l = level_param(params, key, 8);
    if (l && *l == 0) l = 1;
    return l;
  };
  const std::optional<uint8_t> rows = read("rows");
  const std::optional<uint8_t> cols = read("cols");
  if (!rows && !cols) {
    return invalid_params("data.showLevels",
                          "give `rows` or `cols`: the outline level to show (1 = top-level summaries only)");
  }
  return in_active_sheet(state, [&](Sheet& sheet) {
    for (const bool is_rows : {true, false}) {
      const std::optional<uint8_t> level = is_rows ? rows : cols;
      if (!level) continue;
      auto& lines = lines_of(sheet, is_rows);
      const std::vector<OutlineGroup> groups = outline_groups(lines);
      for (auto& [index, info] : lines) {
        // Level 2 shows lines at level 1 and hides those at 2 or deeper. Lines at level 0 are
        // outside the outline and keep their hidden flag.
        if (info.outline > 0) info.hidden = info.outline >= *level;
      }
      for (const OutlineGroup& g : groups) {
        if (!inside(uint64_t(g.last) + 1, is_rows)) continue;
        // This may insert a record, which is harmless here because the loop runs over the separate
        // list of groups and the walk over `lines` has ended.
        lines[g.last + 1].collapsed = g.level >= *level;
      }
    }
  });
}

}  // namespace tavix
