/*
 * Turns a command's JSON parameters into sheet indexes, ranges, cells and plain values, each
 * reader returning the value or saying that there is none. The location readers take their text
 * through the value readers, divide it with one shared splitter, and check sheet names against the
 * active window's workbook. The value readers rest on a single key lookup, so a missing key and
 * parameters that are not an object look the same to them. The sheet index has to be found before
 * a single cell is read, since that reader compares the cell's sheet prefix with it.
 */
#include "sheet/engine/params.h"

#include <limits>

#include "common/text/split.h"
#include "sheet/core/text.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

namespace {

// The bounds test also covers an empty window list, where index 0 is already out of range. The
// result points into `state.windows`, so it holds only while that list is unchanged.
const WorkbookWindow* active_window_of(const EngineState& state) noexcept {
  if (state.active >= state.windows.size()) return nullptr;
  return &state.windows[state.active];
}

// The window's workbook is dereferenced without a test, so a window in the list must hold one.
const Workbook* active_workbook(const EngineState& state) noexcept {
  const WorkbookWindow* w = active_window_of(state);
  return w == nullptr ? nullptr : &*w->workbook;
}

// The reference text: `range` when it is a string, else `cell` when it is.
std::optional<std::string_view> reference_text(const JsonValue& params) noexcept {
  // A `range` of another JSON type falls through to `cell`, but an empty string is still a string
  // and wins. The view points into `params`.
  if (auto r = param_str(params, "range")) return r;
  return param_str(params, "cell");
}

}  // namespace

// --- availability

std::optional<std::string> workbook_open_available(const EngineState& state) { return requires_workbook(state); }

// The window is tested first, so with neither a workbook nor clipboard content the missing
// workbook is what gets reported. No value means the command is available.
std::optional<std::string> clipboard_available(const EngineState& state) {
  if (active_window_of(state) == nullptr) return std::string(kNoWorkbookOpen);
  if (!state.clipboard.has_value()) return std::string("the clipboard is empty");
  return std::nullopt;
}

// --- reference texts

SheetReference split_sheet_reference(std::string_view text) {
  // Searching from the end keeps a "!" inside a sheet name: "'a!b'!C1" gives the sheet "a!b" and
  // the rest "C1".
  const std::size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return {std::nullopt, text};
  std::string_view part = text.substr(0, bang);
  while (!part.empty() && part.front() == '\'') part.remove_prefix(1);
  while (!part.empty() && part.back() == '\'') part.remove_suffix(1);
  std::string name;
  name.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    name += part[i];
    // Steps over the second apostrophe of a pair: in "It''s" the one at 2 is added and the one at
    // 3 skipped, giving "It's".
    if (part[i] == '\'' && i + 1 < part.size() && part[i + 1] == '\'') ++i;
  }
  // The name is an owned copy because undoubling changes it, while the rest is a view, so the
  // caller's text must outlive the result. "!A1" yields an empty sheet name, which is not the same
  // as having none.
  return {std::move(name), text.substr(bang + 1)};
}

// --- location readers

std::expected<std::size_t, std::string> param_sheet_range(const EngineState& state, const JsonValue& params) {
  const Workbook* book = active_workbook(state);
  if (book == nullptr) return no_workbook();

  // A usable `sheet` decides alone: a sheet prefix in the reference text is then neither looked up
  // nor compared. An unknown name or too large an index is an error and does not fall back to that
  // text.
  if (const JsonValue* sheet = param_value(params, "sheet")) {
    if (sheet->is_string()) {
      const std::string& name = sheet->get_ref<const std::string&>();
      if (auto index = book->sheet_index(name)) return *index;
      return invalid_params("sheet", "no sheet named " + ticked(name));
    }
    // Only a JSON integer that is not negative names a position; 1.0 and
    // -1 are passed over as if absent.
    if (sheet->is_number_unsigned() || (sheet->is_number_integer() && sheet->get<int64_t>() >= 0)) {
      // The index is compared as 64 bits before it is narrowed, so a huge value cannot wrap into a
      // valid position.
      const uint64_t index = sheet->get<uint64_t>();
      if (index < book->sheets.size()) return static_cast<std::size_t>(index);
      return invalid_params("sheet", "no such sheet");
    }
  }

  if (auto text = reference_text(params)) {
    SheetReference ref = split_sheet_reference(*text);
    if (ref.sheet) {
      if (auto index = book->sheet_index(*ref.sheet)) return *index;
      return invalid_params("range", "no sheet named " + ticked(*ref.sheet));
    }
  }
  return static_cast<std::size_t>(book->active_sheet);
}

std::expected<std::vector<RangeRef>, std::string> param_range_or_selection(const EngineState& state,
                                                                          const JsonValue& params) {
  // Only the fallback to the selection needs a window; written ranges are parsed even when no
  // workbook is open.
  auto text = reference_text(params);
  if (!text) {
    const WorkbookWindow* w = active_window_of(state);
    if (w == nullptr) return no_workbook();
    return std::vector<RangeRef>(w->selection.begin(), w->selection.end());
  }
  // The sheet part is dropped here, as `param_sheet_range` is what resolves it. One prefix covers
  // the whole list: "Data!A1:B2,C3" gives A1:B2 and C3.
  std::string_view rest = split_sheet_reference(*text).rest;
  std::vector<RangeRef> ranges;
  // Every item between commas, the empty ones too: "A1,,C3" has an empty
  // middle item, which is an error, not a skipped one.
  for (std::string_view item : split_at(rest, ',')) {
    auto range = parse_range_ref(item);
    if (!range) return invalid_params("range", "not a range: " + ticked(item));
    ranges.push_back(*range);
  }
  return ranges;
}

std::expected<SheetRanges, std::string> param_sheet_and_ranges(const EngineState& state, const JsonValue& params) {
  auto sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  return SheetRanges{*sheet, std::move(*ranges)};
}

std::expected<std::optional<CellRef>, std::string> param_cell_named(const EngineState& state,
                                                                   const JsonValue& params, std::string_view key,
                                                                   std::size_t sheet) {
  const JsonValue* v = param_value(params, key);
  // An absent cell is a success holding an empty optional, so callers must test both layers before
  // using the cell.
  if (v == nullptr || v->is_null()) return std::optional<CellRef>{};
  if (!v->is_string()) {
    return invalid_params("cell",
                          "invalid cell reference " + ticked(json_compact_text(*v)) + " for " + ticked(key));
  }
  const std::string& text = v->get_ref<const std::string&>();
  SheetReference ref = split_sheet_reference(text);
  auto cell = parse_cell_ref(ref.rest);
  if (!cell) return invalid_params("cell", "invalid cell reference " + ticked(text) + " for " + ticked(key));
  // A cell without a prefix is accepted without looking at the workbook or at `sheet`.
  if (!ref.sheet) return std::optional<CellRef>{*cell};
  const Workbook* book = active_workbook(state);
  if (book == nullptr) return no_workbook();
  const Sheet* target = book->sheet(sheet);
  // An index with no sheet behind it ends in the same error as a prefix naming another sheet.
  if (target != nullptr && equals_ascii_caseless(*ref.sheet, target->name)) return std::optional<CellRef>{*cell};
  return invalid_params("cell", ticked(text) + " for " + ticked(key) +
                                    " names a sheet other than the one this command works on");
}

std::expected<CellRef, std::string> require_cell_named(const EngineState& state, const JsonValue& params,
                                                       std::string_view key, std::size_t sheet,
                                                       std::string_view command) {
  auto cell = param_cell_named(state, params, key, sheet);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // Errors have already been returned, so an empty inner optional can only mean that the key is
  // absent or null.
  if (!*cell) return invalid_params(command, missing_param_detail(key));
  return **cell;
}

// --- value readers

const JsonValue* param_value(const JsonValue& params, std::string_view key) noexcept {
  // Asking for an object reference on another JSON type would throw, and inside a noexcept
  // function that ends the program.
  if (!params.is_object()) return nullptr;
  const auto& object = params.get_ref<const JsonValue::object_t&>();
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

// The view points into the string held by `params`, so it must not outlive that value.
std::optional<std::string_view> param_str(const JsonValue& params, std::string_view key) noexcept {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

// Integers are converted too, and beyond 2^53 they may be rounded: 9007199254740993 reads as
// 9007199254740992.
std::optional<double> param_number(const JsonValue& params, std::string_view key) noexcept {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<uint32_t> param_u32(const JsonValue& params, std::string_view key) noexcept {
  auto n = param_u64(params, key);
  if (!n) return std::nullopt;
  // Clamped because a bare cast would wrap, turning 4294967296 into 0.
  return *n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                   : static_cast<uint32_t>(*n);
}

std::optional<uint64_t> param_u64(const JsonValue& params, std::string_view key) noexcept {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return std::nullopt;
  // Tested first because `is_number_integer` also holds for unsigned values, and those above the
  // int64_t maximum would not survive the signed read below.
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer() && v->get<int64_t>() >= 0) return static_cast<uint64_t>(v->get<int64_t>());
  return std::nullopt;
}

// Nothing is coerced: 0, 1 and "true" count as absent.
std::optional<bool> param_bool(const JsonValue& params, std::string_view key) noexcept {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::string ticked(std::string_view text) {
  std::string s = "`";
  s += text;
  s += '`';
  return s;
}

std::string missing_param_detail(std::string_view key) { return "missing " + ticked(key); }

std::expected<std::string_view, std::string> require_str(const JsonValue& params, std::string_view key,
                                                         std::string_view command) {
  auto s = param_str(params, key);
  // Only a zero-length text is refused; one made of spaces passes.
  if (!s || s->empty()) return invalid_params(command, missing_param_detail(key));
  return *s;
}

std::expected<double, std::string> require_number(const JsonValue& params, std::string_view key,
                                                  std::string_view command) {
  auto n = param_number(params, key);
  // Tests presence and not the value, so 0 passes while the string "5" is reported as missing.
  if (!n) return invalid_params(command, missing_param_detail(key));
  return *n;
}

std::string json_compact_text(const JsonValue& value) {
  // Invalid UTF-8 inside a string is replaced rather than thrown about: an
  // error message must never fail to be written.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace tavix
