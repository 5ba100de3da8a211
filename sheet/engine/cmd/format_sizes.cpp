// Row heights, column widths, automatic sizes and hiding of the active
// sheet's rows and columns.
//
// Sheet protection is honoured here, although the commands' own rules do
// not ask for it: hidden rows and columns often hide data on purpose, so
// showing or resizing them on a protected sheet needs the protection's
// `format_rows` (row commands) or `format_columns` (column commands, the
// default width included), as sheet protection means everywhere else.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

constexpr float kMaxRowHeight = 546;
constexpr float kMaxColumnWidth = 1800;

// The lines of `rows` or `cols`, or of the selection's ranges.
std::expected<std::vector<LineInterval>, std::string> param_line_spans(const EngineState& state,
                                                                   const JsonValue& params, bool rows) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (auto text = param_str(params, rows ? "rows" : "cols")) return parse_line_spans(*text, rows);
  std::vector<LineInterval> spans;
  for (const RangeRef& range : window->selection)
    spans.push_back(rows ? LineInterval{range.start.row, range.end.row} : LineInterval{range.start.col, range.end.col});
  return spans;
}

// The last line of a span that a command visits: at most `count` lines.
uint32_t span_end(LineInterval span, uint32_t count) {
  const uint64_t capped = uint64_t(span.first) + count - 1;
  return static_cast<uint32_t>(std::min<uint64_t>(span.last, capped));
}

// Visits first..last of every span (spans with last < first are skipped).
template <class Visit>
void for_each_line(const std::vector<LineInterval>& spans, uint32_t count, Visit&& visit) {
  for (const LineInterval& s : spans) {
    if (s.last < s.first) continue;
    const uint32_t end = span_end(s, count);
    for (uint32_t i = s.first;; ++i) {
      visit(i);
      if (i == end) break;
    }
  }
}

std::expected<void, std::string> check_lines_allowed(const EngineState& state, bool rows) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  return check_format_allowed(state, static_cast<std::size_t>(window->workbook->active_sheet),
                              rows ? FormatPermission::Rows : FormatPermission::Columns);
}

// The lines a command names, once sheet protection lets their sizes change.
std::expected<std::vector<LineInterval>, std::string> allowed_line_spans(const EngineState& state,
                                                                     const JsonValue& params, bool rows) {
  auto spans = param_line_spans(state, params, rows);
  if (!spans) return spans;
  if (auto allowed = check_lines_allowed(state, rows); !allowed) return std::unexpected(std::move(allowed.error()));
  return spans;
}

// The lines of a span and the edit of the active sheet's records.
template <class Change>
CommandResult edit_active_sheet(EngineState& state, Change&& change) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(static_cast<std::size_t>(session.workbook.active_sheet));
    if (sheet == nullptr) return command_message("no such sheet");
    change(session, *sheet);
    return JsonValue();
  });
}

// A chars count in screen points: 7 per character and 5 of padding, 12
// per character below one.
double chars_to_points(double c) {
  if (c <= 0) return 0;
  return std::round(c < 1 ? c * 12 : c * 7 + 5);
}

}  // namespace

CommandResult row_height_command(EngineState& state, const JsonValue& params) {
  auto height = param_number(params, "height");
  if (!height) return invalid_params("home.rowHeight", missing_param_detail("height"));
  if (!(*height >= 0 && *height <= kMaxRowHeight)) {
    return command_message("Row height must be between 0 and 409 points.");
  }
  auto spans = allowed_line_spans(state, params, true);
  if (!spans) return std::unexpected(std::move(spans.error()));
  const float h = static_cast<float>(*height);
  return edit_active_sheet(state, [&](EditSession& session, Sheet& sheet) {
    for_each_line(*spans, kRowCount, [&](uint32_t row) {
      LineInfo& info = sheet.rows[row];
      info.size = h;
      info.hidden = h == 0;
      info.custom = true;
    });
    session.full_recalc = true;
  });
}

CommandResult column_width_command(EngineState& state, const JsonValue& params) {
  double width;
  if (auto w = param_number(params, "width")) {
    width = *w;
  } else if (auto chars = param_number(params, "chars")) {
    width = chars_to_points(*chars);
  } else {
    return invalid_params("home.columnWidth", missing_param_detail("width"));
  }
  if (!(width >= 0 && width <= kMaxColumnWidth)) {
    return command_message("Column width must be between 0 and 255 characters.");
  }
  auto spans = allowed_line_spans(state, params, false);
  if (!spans) return std::unexpected(std::move(spans.error()));
  const float w = static_cast<float>(width);
  return edit_active_sheet(state, [&](EditSession&, Sheet& sheet) {
    for_each_line(*spans, kColCount, [&](uint32_t col) {
      LineInfo& info = sheet.cols[col];
      info.size = w;
      info.hidden = w == 0;
    });
  });
}

CommandResult default_width_command(EngineState& state, const JsonValue& params) {
  auto width = param_number(params, "width");
  if (!width) return invalid_params("home.defaultWidth", missing_param_detail("width"));
  if (auto allowed = check_lines_allowed(state, false); !allowed) return std::unexpected(std::move(allowed.error()));
  const float w = static_cast<float>(std::clamp(*width, 0.0, double(kMaxColumnWidth)));
  return edit_active_sheet(state, [&](EditSession&, Sheet& sheet) { sheet.default_col_width = w; });
}

CommandResult hide_lines(EngineState& state, const JsonValue& params, bool rows, bool hide) {
  auto spans = allowed_line_spans(state, params, rows);
  if (!spans) return std::unexpected(std::move(spans.error()));
  if (!hide) {
    // Unhiding one line also shows the hidden lines on both sides of it.
    for (LineInterval& s : *spans) {
      if (s.first == s.last) s = LineInterval{s.first == 0 ? 0 : s.first - 1, s.first + 1};
    }
  }
  return edit_active_sheet(state, [&](EditSession& session, Sheet& sheet) {
    std::map<uint32_t, LineInfo>& lines = rows ? sheet.rows : sheet.cols;
    for_each_line(*spans, kRowCount, [&](uint32_t i) {
      if (hide) {
        lines[i].hidden = true;
        return;
      }
      auto it = lines.find(i);
      if (it == lines.end()) return;
      it->second.hidden = false;
      if (it->second.size && *it->second.size == 0) it->second.size.reset();
    });
    session.full_recalc = true;
  });
}

CommandResult autofit_row_height_command(EngineState& state, const JsonValue& params) {
  auto spans = allowed_line_spans(state, params, true);
  if (!spans) return std::unexpected(std::move(spans.error()));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const std::size_t active = static_cast<std::size_t>(session.workbook.active_sheet);
    Sheet* sheet = session.sheet_mut(active);
    for_each_line(*spans, 100'001, [&](uint32_t row) {
      if (sheet != nullptr) {
        if (auto it = sheet->rows.find(row); it != sheet->rows.end()) {
          it->second.custom = false;
          it->second.hidden = false;
        }
      }
      session.rows_to_fit.push_back(CellKey{active, row, 0});
    });
    session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult autofit_column_width_command(EngineState& state, const JsonValue& params) {
  auto spans = allowed_line_spans(state, params, false);
  if (!spans) return std::unexpected(std::move(spans.error()));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const std::size_t active = static_cast<std::size_t>(session.workbook.active_sheet);
    const Workbook& wb = session.workbook;
    const Sheet* sheet = wb.sheet(active);
    std::vector<std::pair<uint32_t, float>> widths;
    if (sheet != nullptr) {
      if (const std::optional<RangeRef> used = sheet->used_range()) {
        // The columns asked for, measured in one row-major walk over the
        // block they span: walking the stored cells column by column would
        // pass over every other cell of each band once per column.
        std::vector<float> measure(kColCount, -1.0f);  // -1: not asked for
        uint32_t lowest = kMaxCol, highest = 0;
        for_each_line(*spans, kColCount, [&](uint32_t col) {
          measure[col] = 0;
          lowest = std::min(lowest, col);
          highest = std::max(highest, col);
        });
        if (lowest <= highest) {
          const RangeRef block = RangeRef::from_corners(used->start.row, lowest, used->end.row, highest);
          for (const CellEntry e : sheet->cells.iter_range(block)) {
            if (measure[e.col] < 0) continue;
            if (auto merged = sheet->merge_at(e.row, e.col); merged && (merged->rows() > 1 || merged->cols() > 1)) {
              continue;
            }
            const Style& style = wb.styles->get(e.cell.style);
            const std::string text = sheet->show_formulas && e.cell.formula &&
                                             !is_formula_hidden(wb, *sheet, e.row, e.col)
                                         ? "=" + e.cell.formula->text
                                         : cell_display_text(wb, *sheet, e.row, e.col);
            const float extra = sheet->filter_button_width(e.row, e.col) + float(style.align.indent) * 9 + 6;
            for (std::string_view line : cell_text_lines(text)) {
              const float m = extra + estimate_text_width(line, style.font.size, style.font.bold);
              if (m > measure[e.col]) measure[e.col] = m;  // a NaN measure is passed over
            }
          }
          for (uint32_t col = lowest;; ++col) {
            if (measure[col] > 0) widths.emplace_back(col, std::ceil(std::clamp(measure[col], 8.0f, 1785.0f)));
            if (col == highest) break;
          }
        }
      }
    }
    if (widths.empty()) return JsonValue();
    Sheet* target = session.sheet_mut(active);
    if (target == nullptr) return command_message("no such sheet");
    for (const auto& [col, width] : widths) {
      LineInfo& info = target->cols[col];
      info.size = width;
      info.hidden = false;
    }
    return JsonValue();
  });
}

}  // namespace tavix
