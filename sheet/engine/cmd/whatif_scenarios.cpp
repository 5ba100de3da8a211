// Scenarios: named sets of values for a group of cells of one sheet, kept in
// the workbook as the hidden name "_sc_scenarios" (the list as compact JSON,
// cut into string literals of 250 characters joined by "&"), and the
// summary sheet that compares them.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/input.h"
#include "common/text/split.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/names.h"
#include "sheet/engine/detail/scenario_json.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// Commands here add, list, show, delete and compare scenarios, each starting by reading the whole
// list back from one defined name. Adding and deleting change a local copy of that list and then
// rewrite the name inside `run_edit`, so the store is replaced as a unit. Showing a scenario
// writes its values into the real cells, while the summary only tries them out in an evaluation
// context and puts the outcome on a new sheet. A scenario's values pair with its changing cells by
// position, so both must keep the order `parse_whatif_cells` produces.
constexpr std::string_view kStoreName = "_sc_scenarios";
// Checked only when a new scenario is appended, so replacing an existing one still works with the
// list at this size.
constexpr std::size_t kMaxScenarios = 1000;
// Counts distinct cells, after ranges are expanded and repeats dropped. The limit applies when a
// scenario is added and again when its stored cell text is read back.
constexpr std::size_t kMaxScenarioCells = 32;
constexpr std::size_t kMaxSummaryResultCells = 255;
constexpr std::size_t kPieceChars = 250;

bool is_store_name(const DefinedName& n) { return !not_scenario_store_name(n); }

// The contents of every string literal of the formula, concatenated.
std::string decode_literals(std::string_view formula) {
  // A two-state scan: text outside quotes, such as the joining `&`, is dropped, and a doubled
  // quote inside a literal stands for one quote. For example `"ab"&"c""d"` gives `abc"d`. The
  // doubling matters because the JSON is itself full of quotes.
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (!inside) {
      inside = c == '"';
    } else if (c != '"') {
      out += c;
    } else if (i + 1 < formula.size() && formula[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      inside = false;
    }
  }
  return out;
}

// Accepts an entry only when name, sheet and changing are strings and values is an array;
// otherwise the result is none. The values stay raw JSON of whatever type, and their number is not
// compared with the changing cells here, so users of the pairs take the shorter length.
std::optional<Scenario> scenario_from_json(const JsonValue& o) {
  if (!o.is_object()) return std::nullopt;
  // Null covers both an absent key and one of another type. The pointer refers into `o`, so it is
  // copied into the scenario before `o` goes away.
  auto text = [&](const char* key) -> const std::string* {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string* name = text("name");
  const std::string* sheet = text("sheet");
  const std::string* changing = text("changing");
  auto values = o.find("values");
  if (!name || !sheet || !changing || values == o.end() || !values->is_array()) return std::nullopt;
  Scenario s{*name, *sheet, *changing, {}, {}};
  for (const JsonValue& v : *values) s.values.push_back(v);
  // The comment may be absent and is then empty, but a comment that is not a string rejects the
  // entry.
  if (auto c = o.find("comment"); c != o.end()) {
    if (!c->is_string()) return std::nullopt;
    s.comment = c->get<std::string>();
  }
  return s;
}

}  // namespace

// All or nothing: a missing name, unreadable JSON or a single malformed entry gives an empty list,
// not a partial one. Callers therefore can't tell an unreadable store from a workbook without
// scenarios.
std::vector<Scenario> read_scenario_store(const Workbook& workbook) {
  const std::vector<DefinedName>& names = *workbook.names;
  auto it = std::find_if(names.begin(), names.end(), is_store_name);
  if (it == names.end()) return {};
  // The last argument turns parse exceptions off. Bad JSON then yields a discarded value, which
  // fails the array test below.
  const JsonValue list = JsonValue::parse(decode_literals(it->formula), nullptr, false);
  if (!list.is_array()) return {};
  std::vector<Scenario> out;
  for (const JsonValue& o : list) {
    std::optional<Scenario> s = scenario_from_json(o);
    if (!s) return {};
    out.push_back(std::move(*s));
  }
  return out;
}

// The store text: compact JSON cut every 250 characters into literals.
std::optional<std::string> scenario_store_formula(const std::vector<Scenario>& scenarios) {
  // The pieces come back already quoted, so only the separators are added here. None is returned
  // when the list can't be written as JSON.
  std::string json;
  if (!write_scenario_list_json(json, scenarios)) return std::nullopt;
  std::string out;
  for (const std::string& piece : chunk_quoted_texts(json, kPieceChars)) {
    if (!out.empty()) out += '&';
    out += piece;
  }
  return out;
}

// Must run on the workbook of an edit session. The old name is removed before the new one is
// added, so repeated writes don't pile up copies, and an empty list leaves no name behind.
void write_scenario_store(Workbook& workbook, const std::vector<Scenario>& scenarios) {
  std::vector<DefinedName>& names = workbook.names.mut();
  remove_scenario_names(names);
  if (scenarios.empty()) return;
  std::optional<std::string> formula = scenario_store_formula(scenarios);
  if (!formula) return;
  names.push_back(DefinedName{std::string(kStoreName), std::nullopt, std::move(*formula),
                              "Tabellium Scenario Manager data", true});
}

// The form in which commands answer with a scenario. The comment key is present even when the
// comment is empty.
JsonValue scenario_to_json(const Scenario& s) {
  JsonValue values = JsonValue::array();
  for (const JsonValue& v : s.values) values.push_back(v);
  return JsonValue{{"changing", s.changing}, {"comment", s.comment}, {"name", s.name}, {"sheet", s.sheet},
                   {"values", std::move(values)}};
}

// `sheet` is an index into the workbook's sheets and applies to all of `cells`, which are
// zero-based, free of repeats and in the order they were first named.
struct WhatIfCells {
  std::size_t sheet = 0;
  std::vector<CellRef> cells;
};

// Turns a comma-separated list of cells and ranges into single cells, row by row within each
// range. "A1:B2,B2,C1" gives A1, B1, A2, B2, C1: the second B2 is dropped and keeps its first
// position. Empty pieces are skipped, so blank text succeeds with no cells on the active sheet,
// and callers that need a cell must check for that.
std::expected<WhatIfCells, std::string> parse_whatif_cells(const Workbook& workbook, std::string_view text,
                                                          std::string_view command, std::size_t limit) {
  WhatIfCells out{workbook.active_sheet, {}};
  const std::string too_many = "too many cells (at most " + std::to_string(limit) + ")";
  bool first = true;
  for (std::string_view raw : split_at(text, ',')) {
    const std::string_view piece = trim_unicode(raw);
    if (piece.empty()) continue;
    auto range = resolve_range_text(workbook, piece, command);
    if (!range) return std::unexpected(range.error());
    // The first piece that isn't empty fixes the sheet; later pieces must resolve to the same one.
    if (first) {
      out.sheet = range->sheet;
      first = false;
    } else if (range->sheet != out.sheet) {
      return invalid_params(command, "all cells must be on one sheet");
    }
    const RangeRef& r = range->range;
    // Tested before expansion so that a huge range is refused without walking its cells. With a
    // limit of 32, A1:F6 fails here at 36 cells.
    if (r.rows() * r.cols() > limit) return invalid_params(command, too_many);
    for (uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (uint32_t col = r.start.col; col <= r.end.col; ++col) {
        const CellRef c{row, col};
        if (std::find(out.cells.begin(), out.cells.end(), c) == out.cells.end()) out.cells.push_back(c);
      }
    }
    // The running total is tested separately, since several small ranges can pass one by one. It
    // counts distinct cells: A1:A20 with A11:A32 makes 32 and still fits.
    if (out.cells.size() > limit) return invalid_params(command, too_many);
  }
  return out;
}

namespace {

std::string active_sheet_name(const Workbook& book) {
  const Sheet* s = book.sheet(book.active_sheet);
  return s ? s->name : std::string();
}

// Carries the whole stored list, not just the match, so that deletion can erase one entry and
// write the rest back. `index` is a valid position whenever a `Found` is returned.
struct Found {
  std::vector<Scenario> list;
  std::size_t index = 0;
};

// Searches twice, ignoring ASCII case. A match on the active sheet wins; only if there is none
// does the first scenario of that name on another sheet count. The same name may exist on several
// sheets, so merging the two passes could pick the wrong one.
std::expected<Found, std::string> find_scenario(const Workbook& book, const JsonValue& params,
                                                std::string_view command) {
  const std::optional<std::string_view> name = param_str(params, "name");
  if (!name) return invalid_params(command, missing_param_detail("name"));
  Found f{read_scenario_store(book), 0};
  const std::string sheet = active_sheet_name(book);
  for (std::size_t i = 0; i < f.list.size(); ++i) {
    if (equals_ascii_caseless(f.list[i].name, *name) && equals_ascii_caseless(f.list[i].sheet, sheet)) {
      f.index = i;
      return f;
    }
  }
  for (std::size_t i = 0; i < f.list.size(); ++i) {
    if (equals_ascii_caseless(f.list[i].name, *name)) {
      f.index = i;
      return f;
    }
  }
  return invalid_params(command, "no scenario named `" + std::string(*name) + "`");
}

std::string cells_text(const std::vector<CellRef>& cells) {
  std::string out;
  for (const std::string& text : cells_to_texts(cells)) {
    if (!out.empty()) out += ',';
    out += text;
  }
  return out;
}

// A stored JSON value as the value the report computes with.
Value scenario_value(const JsonValue& v, bool date1904) {
  switch (v.type()) {
    case JsonValue::value_t::null: return Value();
    case JsonValue::value_t::boolean: return Value::boolean(v.get<bool>());
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float: {
      const double d = v.get<double>();
      if (!std::isfinite(d)) return Value::error(CellError::Num);
      // Negative zero compares equal to zero, so this turns it into plain zero.
      return Value::number(d == 0 ? 0.0 : d);
    }
    case JsonValue::value_t::string: {
      const std::string& s = v.get_ref<const std::string&>();
      if (s.empty()) return Value();
      return parse_cell_input(s, date1904).value;
    }
    default: return Value::text(json_compact_text(v));
  }
}

// Rows are zero-based internally, so row 4 of column 1 prints as `$B$5`.
std::string absolute_a1(const CellRef& c) { return "$" + column_letters(c.col) + "$" + std::to_string(c.row + 1); }

}  // namespace

// All checks and the new list are finished before `run_edit`, so a refused request never opens an
// edit. Name and sheet together identify a scenario, ignoring ASCII case.
CommandResult scenario_add_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "data.scenarioAdd";
  const std::optional<std::string_view> raw_name = param_str(params, "name");
  const std::string_view name = raw_name ? trim_unicode(*raw_name) : std::string_view();
  if (name.empty()) return invalid_params(kId, missing_param_detail("name"));
  // Counts characters, not bytes, so a name in a multibyte script gets the same room.
  if (utf8::count(name) > 255) return invalid_params(kId, "the name is too long (255 characters max)");
  const std::optional<std::string_view> changing = param_str(params, "changing");
  if (!changing) return invalid_params(kId, missing_param_detail("changing"));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  auto cells = parse_whatif_cells(book, *changing, kId, kMaxScenarioCells);
  if (!cells) return std::unexpected(cells.error());
  if (cells->cells.empty()) return invalid_params(kId, "no changing cells");
  const Sheet* sheet = book.sheet(cells->sheet);
  if (sheet == nullptr) return no_workbook();
  // The cells are stored as a plain list, not as typed: "A1:A2" is kept as single cells. The text
  // carries no sheet, which is why the sheet's name is stored beside it.
  Scenario added{std::string(name), sheet->name, cells_text(cells->cells), {}, {}};
  if (const JsonValue* values = param_value(params, "values"); values && values->is_array()) {
    // The count is compared after repeats are dropped, so "A1,A1,B1" needs two values, not three.
    if (values->size() != cells->cells.size()) {
      return invalid_params(kId, std::to_string(values->size()) + " values for " +
                                     std::to_string(cells->cells.size()) + " changing cells");
    }
    for (const JsonValue& v : *values) added.values.push_back(v);
  } else {
    // Without a values array the scenario captures what the cells show now, using computed results
    // rather than formulas.
    for (const CellRef& c : cells->cells) added.values.push_back(result_value_to_json(sheet->value_at(c.row, c.col)));
  }
  if (auto comment = param_str(params, "comment")) added.comment = std::string(*comment);
  const bool replace = param_bool(params, "replace").value_or(false);
  std::vector<Scenario> list = read_scenario_store(book);
  std::vector<std::pair<std::string, std::string>> stored;
  stored.reserve(list.size());
  for (const Scenario& s : list) stored.emplace_back(s.name, s.sheet);
  const std::optional<std::size_t> same = position_of_pair_caseless(stored, added.name, added.sheet);
  if (same) {
    if (!replace) return command_message("A scenario named '" + added.name + "' already exists on this sheet.");
    // Replacing in place keeps the scenario's position in the list, and with it the column order
    // of the summary. `added` is copied, not moved, because it is also the command's answer.
    list[*same] = added;
  } else {
    if (list.size() >= kMaxScenarios) return invalid_params(kId, "too many scenarios");
    list.push_back(added);
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    write_scenario_store(session.workbook, list);
    return scenario_to_json(added);
  });
}

CommandResult scenario_manager_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  const std::optional<std::string_view> sheet = param_str(params, "sheet");
  // An absent sheet means the active one and "*" means all sheets. An unknown sheet name simply
  // gives an empty list.
  const std::string wanted = sheet ? std::string(*sheet) : active_sheet_name(book);
  JsonValue out = JsonValue::array();
  for (const Scenario& s : read_scenario_store(book)) {
    if (wanted == "*" || equals_ascii_caseless(s.sheet, wanted)) out.push_back(scenario_to_json(s));
  }
  return JsonValue{{"scenarios", std::move(out)}};
}

CommandResult scenario_show_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "data.scenarioShow";
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  auto found = find_scenario(book, params, kId);
  if (!found) return std::unexpected(found.error());
  const Scenario& s = found->list[found->index];
  // The stored cell text names no sheet, so the target comes from the scenario's own sheet name.
  // Using the sheet parsed with the cells would write to the active sheet when the scenario was
  // found on another one.
  const std::optional<std::size_t> sheet = book.sheet_index(s.sheet);
  if (!sheet) return invalid_params(kId, "the scenario's sheet `" + s.sheet + "` no longer exists");
  auto cells = parse_whatif_cells(book, s.changing, kId, kMaxScenarioCells);
  if (!cells) return std::unexpected(cells.error());
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const std::size_t n = std::min(cells->cells.size(), s.values.size());
    for (std::size_t i = 0; i < n; ++i) {
      const CellRef c = cells->cells[i];
      // Each value is turned into text and parsed as an entry at its target position, so the
      // result is either a cell to store or a request to clear it.
      auto entry = parse_cell_entry(value_to_plain_text(s.values[i]), *sheet, c.row, c.col, session.workbook);
      if (!entry) return std::unexpected(entry.error());
      Sheet* target = session.sheet_mut(*sheet);
      if (target == nullptr) return no_workbook();
      // Clearing edits the sheet directly, so the change has to be marked by hand.
      if (entry->remove) {
        target->take_cell(c.row, c.col);
        session.mark_changed(*sheet, c.row, c.col);
      } else {
        session.put_cell(*sheet, c.row, c.col, std::move(entry->cell));
      }
    }
    return scenario_to_json(s);
  });
}

CommandResult scenario_delete_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "data.scenarioDelete";
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto found = find_scenario(*window->workbook, params, kId);
  if (!found) return std::unexpected(found.error());
  // Copied before the erase, which invalidates the element. The answer thus has the stored
  // spelling, which may differ in case from the request.
  const std::string deleted = found->list[found->index].name;
  found->list.erase(found->list.begin() + static_cast<std::ptrdiff_t>(found->index));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    write_scenario_store(session.workbook, found->list);
    return JsonValue{{"deleted", deleted}};
  });
}

// Works in two phases: values for every scenario are computed first, without touching the
// workbook, and only then does an edit build and append the report sheet. The report holds plain
// values, so it does not follow later changes.
CommandResult scenario_summary_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "data.scenarioSummary";
  auto found = active_sheet_view(state);
  if (!found) return std::unexpected(found.error());
  const auto [window, active, sheet] = *found;
  const Workbook& book = *window->workbook;
  std::vector<Scenario> scenarios = scenarios_of_sheet(read_scenario_store(book), *sheet);
  if (scenarios.empty()) return command_message("There are no scenarios on this sheet.");
  std::vector<CellRef> results;
  if (auto text = param_str(params, "resultCells"); text && !trim_unicode(*text).empty()) {
    auto cells = parse_whatif_cells(book, *text, kId, kMaxSummaryResultCells);
    if (!cells) return std::unexpected(cells.error());
    if (cells->sheet != active && !cells->cells.empty()) {
      return invalid_params(kId, "result cells must be on the scenarios' sheet");
    }
    results = std::move(cells->cells);
  }
  const bool date1904 = book.date_system == DateSystem::D1904;
  // The union of all scenarios' changing cells, in order of first appearance; each becomes one
  // report row. `maps[k]` holds only the cells that scenario k sets.
  std::vector<CellRef> changing;
  std::vector<std::vector<std::pair<CellRef, Value>>> maps;
  for (const Scenario& s : scenarios) {
    auto cells = parse_whatif_cells(book, s.changing, kId, kMaxScenarioCells);
    if (!cells) return std::unexpected(cells.error());
    std::vector<std::pair<CellRef, Value>> map;
    const std::size_t n = std::min(cells->cells.size(), s.values.size());
    for (std::size_t i = 0; i < n; ++i) {
      const CellRef c = cells->cells[i];
      if (std::find(changing.begin(), changing.end(), c) == changing.end()) changing.push_back(c);
      map.emplace_back(c, scenario_value(s.values[i], date1904));
    }
    maps.push_back(std::move(map));
  }
  const StyleTable& styles = *book.styles;
  auto format_of = [&](const CellRef& c) { return styles.get(sheet->style_id_at(c.row, c.col)).num_fmt; };

  std::vector<CellKey> result_keys;
  for (const CellRef& c : results) result_keys.push_back({active, c.row, c.col});
  // Indexed by scenario first, then by result cell. Each scenario is evaluated with its own inputs
  // only; the others' values are not passed along.
  std::vector<std::vector<Value>> result_values;
  WhatIfContext context = WhatIfContext::from_window(*window);
  for (const auto& map : maps) {
    std::vector<TrialInput> inputs;
    for (const auto& [c, v] : map) inputs.push_back({{active, c.row, c.col}, v});
    result_values.push_back(evaluate_with_inputs(context, inputs, result_keys));
  }

  std::string name = "Scenario Summary";
  // Tries "Scenario Summary", then "Scenario Summary 2", 3 and so on until no sheet has the name.
  for (int n = 2; book.sheet_index(name); ++n) name = "Scenario Summary " + std::to_string(n);

  std::size_t added = 0;
  auto edited = run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    const StyleId bold = style_with_bold(wb.styles.mut(), 0);
    auto value_style = [&](const CellRef& c) {
      // Starts from style 0 and takes over only the number format, so dates and amounts read as on
      // the source sheet without its fonts or fills.
      Style st = wb.styles->get(0);
      st.num_fmt = format_of(c);
      return wb.styles.mut().intern(st);
    };
    Sheet report(name);
    // Takes one-based rows and columns and converts them. Labels go in column 2, current values in
    // column 3 and scenario k in column 4 + k.
    auto put = [&](uint32_t row, uint32_t col, Value v, StyleId style) {
      report.set_cell(row - 1, col - 1, Cell::from_value(std::move(v), style));
    };
    put(2, 2, Value::text_from_str("Scenario Summary"), bold);
    put(3, 3, Value::text_from_str("Current Values:"), bold);
    const std::vector<std::string> titles = scenario_names(scenarios);
    for (std::size_t k = 0; k < titles.size(); ++k) put(3, uint32_t(4 + k), Value::text_from_str(titles[k]), bold);
    put(4, 2, Value::text_from_str("Changing Cells:"), bold);
    const uint32_t n = uint32_t(changing.size());
    for (uint32_t i = 0; i < n; ++i) {
      const CellRef c = changing[i];
      const StyleId vs = value_style(c);
      const Value current = sheet->value_at(c.row, c.col);
      put(5 + i, 2, Value::text(absolute_a1(c)), 0);
      put(5 + i, 3, current, vs);
      for (std::size_t k = 0; k < maps.size(); ++k) {
        // A cell this scenario doesn't set shows its current value, because the rows cover the
        // cells of all scenarios.
        Value v = current;
        for (const auto& [cell, value] : maps[k]) {
          if (cell == c) v = value;
        }
        put(5 + i, uint32_t(4 + k), std::move(v), vs);
      }
    }
    const uint32_t m = uint32_t(results.size());
    // One blank row precedes the note. With two changing cells and no results they fill rows 5 and
    // 6 and the note is on row 8; with three results the heading is on row 7, the results on 8 to
    // 10 and the note on 12.
    uint32_t note_row = 6 + n;
    if (m > 0) {
      put(5 + n, 2, Value::text_from_str("Result Cells:"), bold);
      for (uint32_t i = 0; i < m; ++i) {
        const CellRef c = results[i];
        const StyleId vs = value_style(c);
        put(6 + n + i, 2, Value::text(absolute_a1(c)), 0);
        put(6 + n + i, 3, sheet->value_at(c.row, c.col), vs);
        for (std::size_t k = 0; k < maps.size(); ++k) put(6 + n + i, uint32_t(4 + k), result_values[k][i], vs);
      }
      note_row = 7 + n + m;
    }
    put(note_row, 2,
        Value::text_from_str("Notes: Current Values column represents values of changing cells at time Scenario "
                             "Summary Report was created."),
        0);
    for (auto [col, width] : {std::pair{1u, 110.0f}, std::pair{2u, 100.0f}}) {
      LineInfo& line = report.cols[col];
      line.size = width;
      line.custom = true;
    }
    wb.sheets.push_back(Shared<Sheet>::make(std::move(report)));
    added = wb.sheets.size() - 1;
    // The sheet is appended whole instead of cell by cell through the session, so a full
    // recalculation is requested with it.
    session.full_recalc = true;
    return JsonValue{{"changing", changing.size()},
                     {"resultCells", results.size()},
                     {"scenarios", scenarios.size()},
                     {"sheet", name}};
  });
  // Must come before the activation: after a failed edit `added` may still be 0, which is the
  // index of the first sheet.
  if (!edited) return edited;
  activate_added_sheet(state, added);
  return edited;
}

}  // namespace tavix
