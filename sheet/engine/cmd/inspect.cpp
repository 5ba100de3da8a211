// The inspection family: its six records and the handlers of the queries
// that only read (see inspect.h).
#include "sheet/engine/cmd/inspect.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/object_json.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/detail/style_json.h"
#include "sheet/engine/list_helpers.h"

namespace tavix {

namespace {

// Cap on the undo and redo labels `inspect_document` returns, applied to each list separately;
// `list_history` passes the list's own size instead and so returns them all.
constexpr std::size_t kInspectHistoryLabels = 20;

// This text and `kTextTooLarge` spell out their limits by hand, so a change to `kMaxReadCells` or
// `kMaxReadTextBytes` has to be made here too.
constexpr std::string_view kTooLarge = "range larger than 1,000,000 cells; read it in parts";
// The texts of one answer are bounded as its cells are: a long text shared
// by thousands of cells would otherwise be copied into the answer once per
// cell, past any memory.
constexpr std::size_t kMaxReadTextBytes = std::size_t(256) << 20;
constexpr std::string_view kTextTooLarge = "range holds more than 256 MB of text; read it in parts";

// An absent text becomes JSON null rather than a missing key, so answers built with it keep the
// same set of keys for every sheet and cell.
JsonValue optional_text(const std::optional<std::string>& text) {
  return text ? JsonValue(*text) : JsonValue(nullptr);
}

// Text taken from outside the program (a file path) may hold invalid UTF-8,
// which a JSON writer cannot write: each bad byte becomes U+FFFD.
std::string valid_utf8(std::string_view text) {
  // Walks the bytes one sequence at a time: the lead byte gives the expected length and the
  // smallest code point that length may carry, the loop gathers the continuation bytes, and the
  // sequence is copied unchanged only if every check passes.
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    uint32_t min = 0;
    // Lead bytes matched by none of these ranges (0x80 to 0xC1, and 0xF5 upward) leave `len` at 0
    // and are rejected below. 0xC0 and 0xC1 are left out because they could only start overlong
    // two-byte forms.
    if (b < 0x80) {
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, min = 0x10000;
    }
    // The length test comes before the loop, so a sequence cut off at the end of the text is
    // rejected without reading past it.
    bool ok = len > 0 && i + len <= text.size();
    // The shift keeps only the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For E2 82 AC the lead gives 2, the next byte makes it 0x82, and the last
    // makes it 0x20AC.
    uint32_t cp = len == 1 ? b : (b & (0x7F >> len));
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Well-formed bytes can still carry a forbidden code point: E0 80 80 is an overlong form (0 is
    // below 0x800), ED A0 80 is the surrogate 0xD800, and F4 90 80 80 lands at 0x110000, past the
    // last code point.
    if (ok && len > 1 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      // Only one byte is skipped after a failure, so a valid character that follows a broken lead
      // byte is still found. A lone E2 82 at the end therefore yields two replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// The formula text shown for a cell, or none: no formula there, or
// protection hides it.
std::optional<std::string> visible_formula(const Workbook& book, const Sheet& sheet, uint32_t row, uint32_t col) {
  const CellPtr cell = sheet.cell_at(row, col);
  // A cell that merely shows a spilled value has no formula of its own and gives none here;
  // `get_cell` reports its anchor under `spilledFrom`.
  if (!cell || !cell->formula) return std::nullopt;
  if (is_formula_hidden(book, sheet, row, col)) return std::nullopt;
  return "=" + cell->formula->text;
}

// The window and the sheet a reading query works on.
struct Target {
  // These are borrowed pointers into the engine state, good only while the window and its workbook
  // stay as they are; a handler uses them within one call and does not keep them.
  const WorkbookWindow* window;
  const Workbook* book;
  const Sheet* sheet;
  std::size_t index;
};

// Shared opening of `read_range` and `get_cell`: finds the active window first, then resolves the
// `sheet` parameter against it. Callers may use the pointers of a successful result without
// testing them again.
std::expected<Target, std::string> read_target(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  const Workbook* book = window->workbook.get();
  const Sheet* sheet = book->sheet(*index);
  if (!sheet) return no_workbook();
  return Target{window, book, sheet, *index};
}

// A product of sizes that cannot overflow: each factor is at most 2^20.
uint64_t cell_count(const RangeRef& r) {
  // Both corners belong to the range, hence the + 1 on each side: A1:D10 gives 10 * 4 = 40.
  return (uint64_t(r.end.row) - r.start.row + 1) * (uint64_t(r.end.col) - r.start.col + 1);
}

// The newest step is at the back of `steps`, so walking backwards gives the order wanted, and a
// limit keeps the most recent labels and drops the oldest.
JsonValue labels_newest_first(const std::vector<UndoStep>& steps, std::size_t limit) {
  JsonValue out = JsonValue::array();
  for (auto it = steps.rbegin(); it != steps.rend() && out.size() < limit; ++it) out.push_back(it->label);
  return out;
}

// `Empty` leaves the switch and shares the final return, which also gives the function a result
// for a value outside the enumeration.
std::string_view kind_text(ValueKind kind) {
  switch (kind) {
    case ValueKind::Number: return "number";
    case ValueKind::Text: return "text";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Error: return "error";
    case ValueKind::Array: return "array";
    case ValueKind::Empty: break;
  }
  return "empty";
}

using Menu = std::vector<std::string_view>;

CommandRecord query(std::string_view id, std::string_view label, std::string_view params,
                    AvailabilityCheck available, CommandHandler handler) {
  // Queries only read: never logged, never an undo step.
  return CommandRecord{std::nullopt, id, label, Menu{}, params, available, handler, false, false};
}

}  // namespace

// ---------------------------------------------------------------------------
// JSON forms

JsonValue value_to_json(const Value& value) {
  // Has a case for each kind; an array is turned into rows by calling this function again for its
  // elements.
  switch (value.kind()) {
    case ValueKind::Empty: return nullptr;
    case ValueKind::Number: {
      const double d = value.as_number();
      // JSON has no spelling for infinity or NaN, so such a number is reported as null.
      return std::isfinite(d) ? JsonValue(d) : JsonValue(nullptr);
    }
    case ValueKind::Text: return std::string(value.as_text());
    case ValueKind::Bool: return value.as_bool();
    case ValueKind::Error: return JsonValue{{"error", std::string(error_literal(value.as_error()))}};
    case ValueKind::Array: {
      // Arrays never nest, so one level of rows suffices.
      const Array& array = value.as_array();
      JsonValue rows = JsonValue::array();
      for (std::size_t r = 0; r < array.rows; ++r) {
        JsonValue row = JsonValue::array();
        for (std::size_t c = 0; c < array.cols; ++c) {
          // Elements are stored row by row: in a 2 by 3 array, row 1, column 2 is element 1 * 3 +
          // 2 = 5. An array whose data is shorter than its declared size gets null in the gaps,
          // and so does an element that is itself an array, which keeps the recursion to one
          // level.
          const std::size_t at = r * array.cols + c;
          row.push_back(at < array.data.size() && !array.data[at].is_array() ? value_to_json(array.data[at])
                                                                              : JsonValue(nullptr));
        }
        rows.push_back(std::move(row));
      }
      return rows;
    }
  }
  return nullptr;
}

// Texts and booleans only: neither record can fail to convert.
JsonValue comment_to_json(const Comment& comment) { return record_to_json_value(comment).value_or(JsonValue()); }

JsonValue hyperlink_to_json(const Hyperlink& link) { return record_to_json_value(link).value_or(JsonValue()); }

std::string window_file_stem(const WorkbookWindow& window) {
  if (window.path) {
    // Only the last extension goes: a file named budget.v2.xlsx gives budget.v2. A path that ends
    // in a separator has no file name, so the window's title is used instead.
    const std::filesystem::path path(*window.path);
    if (path.has_filename()) return valid_utf8(path.stem().string());
  }
  return valid_utf8(window.title);
}

// ---------------------------------------------------------------------------
// document.inspect

JsonValue describe_sheet(const Sheet& sheet, const Theme& theme) {
  // Longer parts (charts, tables, merges) are described in full, while cells, comments,
  // conditional formats, images, shapes and validations are given as counts only, which keeps the
  // overview small for a large sheet.
  JsonValue charts = chart_descriptions(sheet.charts);
  JsonValue tables = table_descriptions(sheet.tables);
  JsonValue merges = JsonValue::array();
  for (std::string& m : ranges_to_texts(sheet.merges)) merges.push_back(std::move(m));
  const std::optional<RangeRef> used = sheet.used_range();
  std::optional<std::string> tab;
  // The theme is needed because a tab colour is resolved to its hex text against it; `sheet` alone
  // does not hold enough to name the colour.
  if (sheet.tab_color) tab = sheet.tab_color->to_hex(theme);

  JsonValue out = JsonValue::object();
  out["autofilter"] = sheet.autofilter ? JsonValue(sheet.autofilter->range.to_a1()) : JsonValue(nullptr);
  out["cells"] = uint64_t(sheet.cells.len());
  out["charts"] = std::move(charts);
  out["comments"] = uint64_t(sheet.comments.size());
  out["conditionalFormats"] = uint64_t(sheet.cond_formats.size());
  // A freeze of no rows and no columns freezes nothing.
  if (sheet.freeze && (sheet.freeze->first > 0 || sheet.freeze->second > 0)) {
    out["freeze"] = JsonValue::array({sheet.freeze->first, sheet.freeze->second});
  } else {
    out["freeze"] = nullptr;
  }
  out["images"] = uint64_t(sheet.images.size());
  out["merges"] = std::move(merges);
  out["name"] = sheet.name;
  out["protected"] = sheet.protection.has_value();
  out["shapes"] = uint64_t(sheet.shapes.size());
  out["tabColor"] = optional_text(tab);
  out["tables"] = std::move(tables);
  out["usedRange"] = used ? JsonValue(used->to_a1()) : JsonValue(nullptr);
  out["validations"] = uint64_t(sheet.validations.size());
  out["visibility"] = enum_name(sheet.visibility);
  out["zoom"] = uint64_t(sheet.zoom);
  return out;
}

CommandResult inspect_document(EngineState& state, const JsonValue& /*params*/) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const Workbook& book = *window->workbook;
  JsonValue sheets = JsonValue::array();
  // Hidden sheets are listed too, each with its `visibility`, so a position in this array matches
  // the sheet's index in the workbook and `activeSheet` can be used to look it up.
  for (const Shared<Sheet>& sheet : book.sheets) sheets.push_back(describe_sheet(*sheet, book.theme));
  JsonValue names = defined_name_descriptions(*book.names);
  std::string selection = ranges_to_text(window->selection);
  JsonValue out = JsonValue::object();
  out["activeCell"] = window->active_cell.to_a1();
  out["activeSheet"] = book.active_sheet;
  out["calcMode"] = enum_name(book.calc.mode);
  out["dirty"] = window->is_dirty();
  out["mode"] = cell_mode_name(state.cell_mode);
  out["names"] = std::move(names);
  // The stored path may hold bytes that are not UTF-8, and a single one would make the whole
  // answer impossible to write as JSON, so it is repaired like the title.
  out["path"] = window->path ? JsonValue(valid_utf8(*window->path)) : JsonValue(nullptr);
  out["redo"] = labels_newest_first(window->redo, kInspectHistoryLabels);
  out["selection"] = std::move(selection);
  out["sheets"] = std::move(sheets);
  out["theme"] = book.theme.name;
  out["title"] = window_file_stem(*window);
  out["undo"] = labels_newest_first(window->undo, kInspectHistoryLabels);
  return out;
}

// ---------------------------------------------------------------------------
// sheet.read and cell.get

CommandResult read_range(EngineState& state, const JsonValue& params) {
  // Settles the range first, then checks its cell count, and only then reads row by row while
  // keeping a running total of text. Either limit ends the call with an error instead of a
  // shortened answer, so a caller can't mistake a part for the whole.
  auto target = read_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const Workbook& book = *target->book;
  const Sheet& sheet = *target->sheet;
  const std::optional<RangeRef> used = sheet.used_range();

  // The answer for a sheet that uses no cells: a null range and no rows. It carries no `sheet`
  // key, unlike the normal answer.
  const JsonValue empty_result{{"range", nullptr}, {"values", JsonValue::array()}};
  RangeRef range;
  if (param_str(params, "range")) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    // Only the first range is read, even when the parameter names several.
    range = ranges->front();
    if (range.is_whole_columns() || range.is_whole_rows()) {
      // Whole rows or columns read only what the sheet uses; an empty sheet
      // uses nothing, so there is nothing to read (not a range too large).
      if (!used) return empty_result;
      // With A1:D10 in use, B:B reads B1:B10. F:F does not meet the used range at all, so it falls
      // back to the single cell F1 and the answer still has one row.
      range = RangeRef::intersect(range, *used).value_or(RangeRef::single(range.start));
    }
  } else {
    if (!used) return empty_result;
    range = *used;
  }
  // Tested before the row storage is reserved below, so an oversized request costs no memory.
  if (cell_count(range) > kMaxReadCells) return invalid_params("sheet.read", kTooLarge);

  const bool formulas = param_bool(params, "formulas").value_or(false);
  const bool formatted = param_bool(params, "formatted").value_or(false);
  JsonValue rows = JsonValue::array();
  rows.get_ref<JsonValue::array_t&>().reserve(range.end.row - range.start.row + 1);
  std::size_t text_bytes = 0;
  for (uint32_t r = range.start.row; r <= range.end.row; ++r) {
    JsonValue row = JsonValue::array();
    auto& entries = row.get_ref<JsonValue::array_t&>();
    entries.reserve(range.end.col - range.start.col + 1);
    for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
      // Order of preference for one entry: the formula if asked for and visible, then the shown
      // text if asked for, then the value. A hidden formula gives none here and falls through to
      // the other two, so it is handled like a cell without a formula.
      std::optional<std::string> text = formulas ? visible_formula(book, sheet, r, c) : std::nullopt;
      if (!text && formatted) text = grid_cell_text(book, sheet, r, c);
      const Value v = text ? Value() : sheet.value_at(r, c);
      const std::size_t bytes = text ? text->size() : v.is_text() ? v.as_text().size() : 0;
      // Compares with the room that is left rather than adding first. `text_bytes` never exceeds
      // the limit, so the subtraction cannot wrap around. Only texts count; a number, boolean or
      // error adds 0.
      if (bytes > kMaxReadTextBytes - text_bytes) return invalid_params("sheet.read", kTextTooLarge);
      text_bytes += bytes;
      if (text) {
        entries.emplace_back(std::move(*text));
      } else {
        entries.push_back(value_to_json(v));
      }
    }
    rows.push_back(std::move(row));
  }
  JsonValue out = JsonValue::object();
  out["range"] = range.to_a1();
  out["sheet"] = sheet.name;
  out["values"] = std::move(rows);
  return out;
}

// Gathers what the sheet knows about one position. Most of it lives in separate maps keyed by
// cell, so a position with no cell record can still report a comment, a link, a picture or a
// spilled value.
CommandResult get_cell(EngineState& state, const JsonValue& params) {
  auto target = read_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const Workbook& book = *target->book;
  const Sheet& sheet = *target->sheet;
  auto named = param_cell_named(state, params, "cell", target->index);
  if (!named) return std::unexpected(std::move(named.error()));
  // Without a `cell` parameter the active cell's address is used, and it is applied to the sheet
  // chosen by `sheet`, even when that is not the active one.
  const CellRef at = named->value_or(target->window->active_cell);
  const uint32_t row = at.row, col = at.col;

  const Value value = sheet.value_at(row, col);
  const auto picture = sheet.cell_pictures.find(at);
  const bool has_picture = picture != sheet.cell_pictures.end();
  const std::optional<std::string> formula = visible_formula(book, sheet, row, col);
  const CellPtr cell = sheet.cell_at(row, col);

  std::string input;
  // `formula` is empty both for a cell without a formula and for a hidden one; testing the
  // record's own formula as well tells the two apart.
  if (cell && cell->formula && !formula) {
    // The formula is hidden: the input shows what a constant of the same
    // value would show, never the formula.
    input = Cell::from_value(cell->value, cell->style).input_text();
  } else {
    input = sheet.input_text_at(row, col);
  }

  // `spill_ranges` maps an anchor to the range it fills. The anchor itself reports that range
  // under `spill`; any other cell inside it reports the anchor under `spilledFrom`.
  JsonValue spill = nullptr;
  if (auto it = sheet.spill_ranges.find(at); it != sheet.spill_ranges.end()) spill = it->second.to_a1();
  JsonValue spilled_from = nullptr;
  for (const auto& [anchor, range] : sheet.spill_ranges) {
    // The anchor's own range contains it too, so it is excluded here; otherwise the anchor would
    // be reported as spilled from itself.
    if (anchor != at && range.contains(at)) {
      spilled_from = anchor.to_a1();
      break;
    }
  }
  JsonValue picture_json = nullptr;
  if (has_picture) {
    picture_json = image_info_json(*picture->second);
  }
  const auto comment = sheet.comments.find(at);
  const auto link = sheet.hyperlinks.find(at);
  const std::optional<RangeRef> merge = sheet.merge_at(row, col);

  JsonValue out = JsonValue::object();
  out["cell"] = at.to_a1();
  out["comment"] = comment != sheet.comments.end() ? comment_to_json(comment->second) : JsonValue(nullptr);
  out["formula"] = optional_text(formula);
  out["hyperlink"] = link != sheet.hyperlinks.end() ? hyperlink_to_json(link->second) : JsonValue(nullptr);
  // A picture takes the place of typed content: the input is reported as empty and the type as
  // "picture", whatever the cell's record holds, while `value` still gives the stored value.
  out["input"] = has_picture ? std::string() : std::move(input);
  out["merge"] = merge ? JsonValue(merge->to_a1()) : JsonValue(nullptr);
  out["picture"] = std::move(picture_json);
  out["spill"] = std::move(spill);
  out["spilledFrom"] = std::move(spilled_from);
  // The style is looked up by position rather than through `cell`, which is null for a position
  // without a record.
  out["style"] = style_to_json(book.styles->get(sheet.style_id_at(row, col)));
  out["text"] = grid_cell_text(book, sheet, row, col);
  out["type"] = has_picture ? std::string_view("picture") : kind_text(value.kind());
  out["value"] = value_to_json(value);
  return out;
}

// ---------------------------------------------------------------------------
// history.list and app.commands

CommandResult list_history(EngineState& state, const JsonValue& /*params*/) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  JsonValue out = JsonValue::object();
  out["redo"] = labels_newest_first(window->redo, window->redo.size());
  out["undo"] = labels_newest_first(window->undo, window->undo.size());
  return out;
}

CommandResult list_commands(EngineState& state, const JsonValue& params) {
  // Both sides of the search are lowered, in ASCII letters only, so "Undo" finds "undo" but an
  // accented letter has to match exactly. An empty search text is found in every id and so filters
  // nothing.
  const std::optional<std::string> needle =
      param_str(params, "search") ? std::optional(ascii_lower(*param_str(params, "search"))) : std::nullopt;
  JsonValue out = JsonValue::array();
  for (const CommandRecord& record : command_registry()) {
    if (needle && ascii_lower(record.id).find(*needle) == std::string::npos &&
        ascii_lower(record.label).find(*needle) == std::string::npos) {
      continue;
    }
    // The check returns the reason a command cannot run, so no reason means available; a record
    // without a check counts as available too. Unavailable commands stay in the list, along with
    // their reason.
    const std::optional<std::string> reason = record.available ? record.available(state) : std::nullopt;
    out.push_back(command_info_json(record, !reason.has_value(), reason));
  }
  return out;
}

// ---------------------------------------------------------------------------
// The catalogue

std::vector<CommandRecord> inspect_catalog() {
  // `app.commands` is the one query here that does not need a workbook, so the commands can be
  // listed before any is open; the handlers of the others in this file still test for a window
  // themselves.
  const AvailabilityCheck W = requires_workbook;
  return {
      query("document.inspect", "Inspect Workbook",
            "{} \u2192 sheets, selection, names, tables, charts, dirty, history", W, inspect_document),
      query("sheet.read", "Read Range",
            "{range?: \"A1:D10\" (default: used range), sheet?, formulas?: bool, formatted?: bool} \u2192 rows of "
            "values",
            W, read_range),
      query("cell.get", "Get Cell", "{cell?, sheet?} \u2192 value, formula, display text, style, comment, link", W,
            get_cell),
      query("selection.stats", "Selection Statistics", "{} \u2192 count, sum, average, min, max", W,
            selection_stats_command),
      query("history.list", "Undo History", "{} \u2192 undo/redo labels", W, list_history),
      query("app.commands", "List Commands", "{search?} \u2192 ids, labels, params", always_available,
            list_commands),
  };
}

}  // namespace tavix
