/*
 * Turns the parameters of the Page Layout commands into changes to the active sheet's stored print
 * settings. A command first reads its parameters into locals, then hands a small lambda to
 * change_print_settings, which opens the edit session, finds the sheet and lets the lambda write
 * the fields. Because reading comes first, a refused range or cell returns before a session is
 * opened. The records at the end tie the functions to their command ids and menu places.
 */
#include "sheet/engine/cmd/print/page_layout.h"

#include <algorithm>
#include <cmath>

#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kNoSuchSheet = "no such sheet";

// Runs `change` on the active sheet's page setup inside an edit session.
template <class F>
CommandResult change_print_settings(EngineState& state, F&& change) {
  // The sheet index is read inside the session, so the change goes to the sheet that is active
  // when the edit runs. The lambdas passed in hold references to their caller's locals, so they
  // must not be kept beyond this call.
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(session.workbook.active_sheet);
    if (sheet == nullptr) return command_message(std::string(kNoSuchSheet));
    return change(sheet->print);
  });
}

// Margins outside 0 to 20 inches are pulled to the nearer limit instead of refused: -1 becomes 0
// and 25 becomes 20.
float clamp_margin(double inches) { return static_cast<float>(std::clamp(inches, 0.0, 20.0)); }

// A non-negative JSON integer capped at 32,767; anything else 0.
uint16_t fit_pages(const JsonValue* v) {
  if (v == nullptr || !v->is_number_integer()) return 0;
  // Unsigned values are taken before the signed read below, because one beyond the int64 range
  // would not survive it. 40000 becomes 32767 here, while -3 becomes 0 below.
  if (v->is_number_unsigned()) return static_cast<uint16_t>(std::min<uint64_t>(v->get<uint64_t>(), 32767));
  const int64_t n = v->get<int64_t>();
  return n < 0 ? 0 : static_cast<uint16_t>(std::min<int64_t>(n, 32767));
}

CommandResult toggle_print_option(EngineState& state, const JsonValue& params, bool PrintSettings::*field) {
  const std::optional<bool> on = param_bool(params, "on");
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    // Without a usable `on` the option flips, and the old value is read inside the edit so that
    // the flip starts from the current state. With an explicit `on` the call can be repeated:
    // sending true twice leaves the option on.
    p.*field = on.value_or(!(p.*field));
    JsonValue out = JsonValue::object();
    out["on"] = p.*field;
    return out;
  });
}

}  // namespace

// The slots run left, right, top, bottom, header, footer, in inches. margins_command overwrites
// them by the same positions, so the order here and in its kKeys must stay the same.
std::optional<std::array<float, 6>> margin_preset(std::string_view name) {
  if (name == "normal") return std::array<float, 6>{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  if (name == "wide") return std::array<float, 6>{1, 1, 1, 1, 0.5f, 0.5f};
  if (name == "narrow") return std::array<float, 6>{0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f};
  return std::nullopt;
}

CommandResult orientation_command(EngineState& state, const JsonValue& params) {
  // Just the exact text "landscape" selects landscape; a missing or different value, "Landscape"
  // included, sets portrait.
  const bool landscape = param_str(params, "orientation") == std::optional<std::string_view>("landscape");
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    p.orientation = landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    return JsonValue();
  });
}

CommandResult paper_size_command(EngineState& state, const JsonValue& params) {
  // Copied into an owned string before the edit and stored as given, without a lookup; a missing
  // name means Letter.
  const std::string paper(param_str(params, "paper").value_or("Letter"));
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    p.paper = paper;
    return JsonValue();
  });
}

CommandResult margins_command(EngineState& state, const JsonValue& params) {
  std::optional<std::array<float, 6>> preset;
  // An unknown preset name leaves `preset` empty, so the command goes on with the single margins
  // alone.
  if (auto name = param_str(params, "preset")) preset = margin_preset(*name);
  static constexpr std::string_view kKeys[] = {"left", "right", "top", "bottom", "header", "footer"};
  std::array<std::optional<float>, 6> given;
  for (size_t i = 0; i < 6; ++i)
    if (auto n = param_number(params, kKeys[i])) given[i] = clamp_margin(*n);
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    // The preset goes in first so that single margins can refine it: "wide" with left 0.5 gives
    // left 0.5, right, top and bottom 1, header and footer 0.5. Swapping the two steps would lose
    // the single values.
    if (preset) p.margins = *preset;
    for (size_t i = 0; i < 6; ++i)
      if (given[i]) p.margins[i] = *given[i];
    return JsonValue();
  });
}

CommandResult print_area_command(EngineState& state, const JsonValue& params) {
  const bool clear = param_bool(params, "clear") == std::optional<bool>(true);
  // The range is resolved even when `clear` is set, so a bad range fails the command in that case
  // too. Where several ranges come back, the first becomes the print area.
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  const RangeRef first = ranges->front();
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    if (clear) {
      p.print_area.reset();
    } else {
      p.print_area = first;
    }
    return JsonValue();
  });
}

CommandResult print_titles_command(EngineState& state, const JsonValue& params) {
  // A text with a sheet name in front is not a range here: it removes the
  // titles like any other text that is not one.
  const auto read = [&](std::string_view key) -> std::optional<RangeRef> {
    auto text = param_str(params, key);
    if (!text || text->find('!') != std::string_view::npos) return std::nullopt;
    return parse_range_ref(*text);
  };
  const std::optional<RangeRef> rows = read("rows");
  const std::optional<RangeRef> cols = read("cols");
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    // Both titles are replaced together: sending `rows` alone also removes the title columns. A
    // caller that wants to keep one of them has to send it again.
    p.title_rows.reset();
    p.title_cols.reset();
    if (rows) p.title_rows = std::pair{rows->start.row, rows->end.row};
    if (cols) p.title_cols = std::pair{cols->start.col, cols->end.col};
    return JsonValue();
  });
}

CommandResult scale_to_fit_command(EngineState& state, const JsonValue& params) {
  const std::optional<double> scale = param_number(params, "scale");
  const JsonValue* width = param_value(params, "width");
  const JsonValue* height = param_value(params, "height");
  const bool fit = params.is_object() && (params.contains("width") || params.contains("height"));
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    if (scale) {
      // The fraction is dropped, not rounded: 99.9 gives 99, while 5 is raised to 10 and 900
      // lowered to 400. Setting a scale ends fitting to pages.
      p.scale = static_cast<uint16_t>(std::trunc(std::clamp(*scale, 10.0, 400.0)));
      p.fit_to.reset();
    }
    // Runs after the scale so that its reset does not undo the fit. The pair is replaced as a
    // whole: width 1 without a height gives {1, 0}, and with scale 80 in the same call both the 80
    // and the pair are stored.
    if (fit) p.fit_to = std::pair{fit_pages(width), fit_pages(height)};
    return JsonValue();
  });
}

CommandResult print_gridlines_command(EngineState& state, const JsonValue& params) {
  return toggle_print_option(state, params, &PrintSettings::gridlines);
}

CommandResult print_headings_command(EngineState& state, const JsonValue& params) {
  return toggle_print_option(state, params, &PrintSettings::headings);
}

CommandResult page_breaks_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto cell = param_cell_named(state, params, "cell", window->workbook->active_sheet);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // Without a `cell` the breaks go at the window's active cell. The cell is checked even for
  // `reset`, which does not use it.
  const CellRef at = cell->value_or(window->active_cell);
  const auto flag = [&](std::string_view key) { return param_bool(params, key) == std::optional<bool>(true); };
  const bool insert = flag("insert"), remove = flag("remove"), reset = flag("reset");
  return change_print_settings(state, [&](PrintSettings& p) -> CommandResult {
    // `reset` wins over the other flags and `insert` wins over `remove`; with no flag set the
    // command inserts.
    if (reset) {
      p.row_breaks.clear();
      p.col_breaks.clear();
    } else if (insert || !remove) {
      const auto add = [](std::vector<uint32_t>& list, uint32_t v) {
        // Index 0 is skipped, as there is nothing before the first row or column to break from. A
        // cell with row 5 and column 0 therefore adds a row break alone. Skipping known values and
        // sorting keeps the list ascending and free of repeats.
        if (v == 0 || std::find(list.begin(), list.end(), v) != list.end()) return;
        list.push_back(v);
        std::sort(list.begin(), list.end());
      };
      add(p.row_breaks, at.row);
      add(p.col_breaks, at.col);
    } else {
      // Removes breaks that sit exactly at the cell's row and column; where there is none, the
      // lists stay as they are.
      std::erase(p.row_breaks, at.row);
      std::erase(p.col_breaks, at.col);
    }
    return JsonValue();
  });
}

std::vector<CommandRecord> page_layout_field_records() {
  const AvailabilityCheck W = workbook_open_available;
  const std::optional<std::string_view> none;
  const std::vector<std::string_view> setup{"Page Layout", "Page Setup"};
  // The parameter text in a record is written by hand, so it must be changed along with the
  // command that reads those parameters.
  return {
      command_record(none, "pageLayout.orientation", "Orientation", setup, "{orientation: portrait|landscape}", W,
                     orientation_command, true, true),
      command_record(none, "pageLayout.size", "Size", setup, "{paper: Letter|Legal|A4|A3|A5|Tabloid|Executive}", W,
                     paper_size_command, true, true),
      command_record(none, "pageLayout.margins", "Margins", setup,
                     "{preset?: normal|wide|narrow, left?, right?, top?, bottom?, header?, footer? (inches)}", W,
                     margins_command, true, true),
      command_record(none, "pageLayout.printArea", "Set Print Area", {"Page Layout", "Page Setup", "Print Area"},
                     "{range?, clear?: bool}", W, print_area_command, true, true),
      command_record(none, "pageLayout.printTitles", "Print Titles", setup, "{rows?: \"1:1\", cols?: \"A:A\"}", W,
                     print_titles_command, true, true),
      command_record(none, "pageLayout.scaleToFit", "Scale to Fit", {"Page Layout", "Scale to Fit"},
                     "{scale?: 100, width?: pages, height?: pages}", W, scale_to_fit_command, true, true),
      command_record(none, "pageLayout.printGridlines", "Print Gridlines", {"Page Layout", "Sheet Options"}, "{on?}",
                     W, print_gridlines_command, true, true),
      command_record(none, "pageLayout.printHeadings", "Print Headings", {"Page Layout", "Sheet Options"}, "{on?}", W,
                     print_headings_command, true, true),
      command_record(none, "pageLayout.breaks", "Breaks", setup,
                     "{insert?: bool, remove?: bool, reset?: bool, cell?}", W, page_breaks_command, true, true),
  };
}

}  // namespace tavix
