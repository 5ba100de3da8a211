#include "sheet/xlsx/detail/row_reader.h"

#include "common/text/ascii.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/xlsx/detail/dates.h"
#include "sheet/xlsx/detail/file_formula.h"

#include "common/text/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix {
namespace {

constexpr uint32_t kRows = 1'048'576;
constexpr uint32_t kCols = 16'384;

constexpr std::string_view kBadNumber = "some numeric cells could not be read";
constexpr std::string_view kMissingString = "some cells refer to missing shared strings";
constexpr std::string_view kBadDate = "some date cells could not be read";
constexpr std::string_view kPictureFormula =
    "formula-generated cell pictures were imported as static pictures; their formulas were not retained";
constexpr std::string_view kBadMetadata =
    "some cells have unsupported or missing value metadata; kept their scalar fallback (cell pictures may be missing)";
constexpr std::string_view kDataTable = "what-if data tables are not supported; kept their values";
constexpr std::string_view kMissingMaster = "a shared formula refers to a missing master cell; kept the cached value";
constexpr std::string_view kSharedTooLarge = "some shared formulas were too large to copy; kept their cached values";

using ascii::is_xml_space;

// A value's text without the white space around it; values seldom have
// any, so the ends are looked at first.
std::string_view trim(std::string_view s) {
  if (!s.empty() && !is_xml_space(s.front()) && !is_xml_space(s.back())) return s;
  return trim_xml_space(s);
}

std::optional<uint64_t> read_index(std::string_view s) { return xml_index(s); }

Value number_value(double d) { return Value::number(d == 0 ? 0.0 : d); }

// Names compared without a library call: every cell's type goes through
// several of them.
bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

Value read_value(const XlsxReadContext& context, const std::vector<Value>& strings, Notices& notices,
                 const RowCellText& c, std::string_view type) {
  const std::optional<std::string_view>& v = c.v;
  if (same_name(type, "str")) return v ? Value::text(decode_underscore_escapes(*v)) : Value{};
  if (same_name(type, "inlineStr")) {
    if (c.is) return Value::text(string_item_text(*c.is));
    return v ? Value::text(decode_underscore_escapes(*v)) : Value{};
  }
  if (!v) return Value{};
  const std::string_view text = trim(*v);
  if (same_name(type, "s")) {
    if (text.empty()) return Value{};
    const auto index = read_index(text);
    if (!index) return Value{};
    if (*index >= strings.size()) {
      push_notice(notices, kMissingString);
      return Value{};
    }
    return strings[*index];
  }
  if (same_name(type, "b")) return Value::boolean(text == "1" || text == "true" || text == "TRUE");
  if (same_name(type, "e")) {
    const auto error = parse_error_literal(text);
    return Value::error(error.value_or(CellError::Value));
  }
  if (same_name(type, "d")) {
    const auto serial = parse_stored_date_text(text, context.date1904);
    if (!serial) {
      push_notice(notices, kBadDate);
      return Value{};
    }
    if (!std::isfinite(*serial)) return Value::error(CellError::Num);
    return number_value(*serial);
  }
  if (text.empty()) return Value{};
  // Nearly every number a file holds is a short decimal: read at once.
  if (const bool negative = text.front() == '-'; const auto exact = ascii::exact_decimal(text.substr(negative)))
    return number_value(negative ? -*exact : *exact);
  double d = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d)) {
    push_notice(notices, kBadNumber);
    return Value{};
  }
  return number_value(d);
}

// The model's text of a formula as the file wrote it: only texts that carry
// something of the file's own spelling are rewritten.
std::string model_formula_text(std::string_view file_text) {
  std::string_view text = trim(file_text);
  // A character XML cannot carry (a sheet name's control character) comes
  // as its _xHHHH_ escape.
  std::string decoded;
  if (text.find("_x") != std::string_view::npos) {
    decoded = decode_underscore_escapes(text);
    text = decoded;
  }
  if (!has_file_spelling(text)) {
    if (text.starts_with('=')) text.remove_prefix(1);
    return std::string(text);
  }
  return normalise_file_formula(text);
}

Shared<Formula> make_formula(Formula f) { return Shared<Formula>::make(std::move(f)); }

// The formula of cell (row, col) from its `f` child; null for none.
Shared<Formula> read_formula(SheetReadState& state, const RowCellText& f, uint32_t row,
                             uint32_t col, bool dynamic) {
  std::string text = model_formula_text(f.f_text);
  const std::string_view kind = f.f_t.value_or("normal");
  const CellRef at{row, col};
  if (kind == "array") {
    if (text.empty()) return {};
    RangeRef area = RangeRef::single(at);
    if (const auto ref = f.f_ref) {
      if (const auto parsed = parse_range_ref(*ref)) area = *parsed;
    }
    if (area.start.row != area.end.row || area.start.col != area.end.col) state.array_areas.add(area);
    std::optional<RangeRef> array;
    if (!dynamic) array = area;
    return make_formula(formula_from_file(std::move(text), at, &state.shapes, array));
  }
  if (kind == "dataTable") {
    push_notice(state.notices, kDataTable);
    return {};
  }
  if (kind == "shared") {
    const auto si = xml_u32(f.f_si);
    if (!si) return {};
    if (!text.empty()) {
      SharedFormulaMaster master;
      if (auto tree = parse_formula(text)) master.tree = std::move(*tree);
      master.text = text;
      master.row = row;
      master.col = col;
      Formula record = formula_from_file(std::move(text), at, &state.shapes);
      master.shape = state.shapes.shape_of(record, at);
      state.shared_formulas.insert_or_assign(*si, std::move(master));
      return make_formula(std::move(record));
    }
    const auto it = state.shared_formulas.find(*si);
    if (it == state.shared_formulas.end()) {
      push_notice(state.notices, kMissingMaster);
      return {};
    }
    const SharedFormulaMaster& master = it->second;
    if (master.text.size() > state.shared_copy_budget) {
      push_notice(state.notices, kSharedTooLarge);
      return {};
    }
    state.shared_copy_budget -= master.text.size();
    if (!master.tree) return make_formula(Formula::from_text(master.text));
    // The dependents of a master share its shape: each costs its anchor and
    // its text written from the shape, with no tree moved, printed or parsed.
    if (master.shape) {
      if (auto copy = state.shapes.copied(master.shape, CellRef{master.row, master.col}, at)) {
        return make_formula(std::move(*copy));
      }
    }
    const FormulaExpr moved =
        shift_references(FormulaExpr(*master.tree), int64_t(row) - int64_t(master.row), int64_t(col) - int64_t(master.col));
    return make_formula(formula_from_file(formula_to_text(moved), at, &state.shapes));
  }
  if (text.empty()) return {};
  return make_formula(formula_from_file(std::move(text), at, &state.shapes));
}

// The picture that value metadata `vm` gives the cell; none, after a notice,
// for metadata that names no picture.
std::shared_ptr<const CellPicture> read_picture(const XlsxReadContext& context, Notices& notices, std::string_view vm) {
  if (vm == "0") return nullptr;
  const auto n = read_index(vm);
  if (n && *n >= 1 && *n <= context.value_metadata.size() && context.value_metadata[*n - 1])
    return context.value_metadata[*n - 1];
  push_notice(notices, kBadMetadata);
  return nullptr;
}

RowRecord row_record(const XlsxReadContext& context, const RowText& row) {
  RowRecord record;
  record.custom_height = xml_flag(row.custom_height).value_or(false);
  if (const auto ht = xml_f64(row.ht); ht && std::isfinite(*ht)) record.ht = *ht;
  LineInfo& info = record.info;
  info.hidden = xml_flag(row.hidden).value_or(false);
  info.collapsed = xml_flag(row.collapsed).value_or(false);
  info.outline = uint8_t(std::min<uint32_t>(xml_u32(row.outline_level).value_or(0), 7));
  if (xml_flag(row.custom_format).value_or(false)) {
    if (const auto s = xml_u32(row.s)) info.style = *s < context.style_ids.size() ? context.style_ids[*s] : 0;
  }
  return record;
}

void store_row_record(Sheet& sheet, const RowRecord& record, uint32_t index) {
  LineInfo info = record.info;
  if (const auto ht = record.ht) {
    const float h = float(std::min(*ht, 409.5) * 4.0 / 3.0);
    if (record.custom_height) {
      info.size = *ht <= 0 ? 0.0f : h;
      info.custom = true;
    } else if (*ht <= 0) {
      if (std::fabs(sheet.default_row_height) > 0.5f) info.size = 0.0f;
    } else if (std::fabs(h - sheet.default_row_height) > 0.5f) {
      info.size = h;
    }
  }
  if (info.custom || info.hidden || info.outline != 0 || info.size || info.style || info.collapsed)
    sheet.rows.insert_or_assign(index, info);
}

}  // namespace

void ArrayAreaIndex::add_span(uint32_t first, uint32_t last, int32_t delta) {
  if (first > last) return;
  for (uint32_t i = first + 1; i <= kCols; i += i & (~i + 1)) counts_[i] += delta;
  for (uint32_t i = last + 2; i <= kCols; i += i & (~i + 1)) counts_[i] -= delta;
}

// Step 0 counts the first row without its top-left cell; step 1 swaps that
// for the whole width; step 2 takes the area away.
void ArrayAreaIndex::apply(const RangeRef& a, uint8_t step) {
  const uint32_t c1 = std::min<uint32_t>(a.start.col, kCols - 1), c2 = std::min<uint32_t>(a.end.col, kCols - 1);
  if (step == 0) add_span(c1 + 1, c2, 1);
  else if (step == 1) {
    add_span(c1 + 1, c2, -1);
    add_span(c1, c2, 1);
  } else {
    // A one-row area never reached step 1.
    add_span(a.start.row == a.end.row ? c1 + 1 : c1, c2, -1);
  }
}

void ArrayAreaIndex::schedule(size_t i) {
  const RangeRef& a = areas_[i];
  const uint64_t start = a.start.row, body = uint64_t(a.start.row) + 1, end = uint64_t(a.end.row) + 1;
  if (start > row_) events_.emplace(uint32_t(start), Event{i, 0});
  if (body > row_ && body <= a.end.row) events_.emplace(uint32_t(body), Event{i, 1});
  if (end > row_ && end < (uint64_t(1) << 32)) events_.emplace(uint32_t(end), Event{i, 2});
}

void ArrayAreaIndex::add(const RangeRef& area) {
  if (counts_.empty()) counts_.assign(kCols + 1, 0);
  areas_.push_back(area);
  const size_t i = areas_.size() - 1;
  // Count it at once where it already covers the current row.
  if (area.start.row == row_) apply(area, 0);
  else if (area.start.row < row_ && area.end.row >= row_) {
    apply(area, 0);
    apply(area, 1);
  }
  schedule(i);
}

// Counts from scratch for `row`: rows read out of order cost one pass over
// the areas.
void ArrayAreaIndex::rebuild(uint32_t row) {
  std::fill(counts_.begin(), counts_.end(), 0);
  events_.clear();
  row_ = row;
  for (size_t i = 0; i < areas_.size(); ++i) {
    const RangeRef& a = areas_[i];
    if (a.start.row == row) apply(a, 0);
    else if (a.start.row < row && a.end.row >= row) {
      apply(a, 0);
      apply(a, 1);
    }
    schedule(i);
  }
}

bool ArrayAreaIndex::covers(uint32_t row, uint32_t col) {
  if (areas_.empty() || col >= kCols) return false;
  if (row < row_) rebuild(row);
  while (!events_.empty() && events_.begin()->first <= row) {
    const auto node = events_.extract(events_.begin());
    apply(areas_[node.mapped().area], node.mapped().step);
  }
  row_ = row;
  int32_t sum = 0;
  for (uint32_t i = col + 1; i > 0; i -= i & (~i + 1)) sum += counts_[i];
  return sum > 0;
}

void place_array_results(Sheet& sheet, SheetReadState& state) {
  std::vector<std::pair<CellRef, Value>>& values = state.array_values;
  if (values.empty() || state.array_areas.empty()) return;
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const RangeRef& area : state.array_areas.areas()) {
    const CellPtr anchor = sheet.cells.get(area.start.row, area.start.col);
    if (!anchor || !anchor->formula) continue;
    const uint64_t rows = uint64_t(area.end.row) - area.start.row + 1, cols = uint64_t(area.end.col) - area.start.col + 1;
    if (rows * cols > kMostSavedArrayCells) continue;
    std::vector<Value> data(size_t(rows * cols));
    data[0] = anchor->value;
    for (uint32_t r = area.start.row; r <= area.end.row; ++r) {
      auto it = std::lower_bound(values.begin(), values.end(), CellRef{r, area.start.col},
                                 [](const auto& v, const CellRef& at) { return v.first < at; });
      for (; it != values.end() && it->first.row == r && it->first.col <= area.end.col; ++it)
        data[size_t((r - area.start.row) * cols + (it->first.col - area.start.col))] = it->second;
      if (r == area.end.row) break;
    }
    place_saved_array_result(sheet, area, std::move(data));
  }
  values.clear();
}

void place_saved_array_result(Sheet& sheet, const RangeRef& area, std::vector<Value> values) {
  if (sheet.spill_ranges.contains(area.start) ||
      std::all_of(values.begin() + (values.empty() ? 0 : 1), values.end(), [](const Value& v) { return v.is_empty(); }))
    return;
  auto array = Array::from_rows(size_t(area.end.row - area.start.row) + 1, size_t(area.end.col - area.start.col) + 1,
                                std::move(values));
  if (!array) return;
  sheet.spills.place(area, Value::from_array(std::move(*array)));
  sheet.spill_ranges.insert_or_assign(area.start, area);
}

namespace {

// The later of a remembered position and `at`.
void note_last(std::optional<CellRef>& last, CellRef at) {
  if (!last || *last < at) last = at;
}

// Where read rows go: straight into the sheet, or kept for it by a read
// ahead (rows that hold no formula and no picture only).
struct IntoSheet {
  Sheet& sheet;
  CellAppender& appender;
  std::optional<CellRef>& last;
  const std::vector<Value>& strings;
  void record(uint32_t index, const RowRecord& record) { store_row_record(sheet, record, index); }
  void cell(uint32_t row, uint32_t col, Cell&& cell) {
    note_last(last, CellRef{row, col});
    appender.append(sheet.cells, row, col, std::move(cell));
  }
  void picture(uint32_t row, uint32_t col, std::shared_ptr<const CellPicture> picture, StyleId style) {
    note_last(last, CellRef{row, col});
    sheet.place_picture(row, col, std::move(picture));
    sheet.set_style_at(row, col, style);
  }
};

// The cells of a run go into a store of its own, which the parse hands to
// the sheet whole.
struct IntoRowsAhead {
  RowsAhead& ahead;
  const std::vector<Value>& strings;
  RowsAhead::Run* run = nullptr;
  CellAppender appender{};
  void record(uint32_t index, const RowRecord& record) {
    if (!record.empty()) ahead.records.push_back({index, record});
  }
  void cell(uint32_t row, uint32_t col, Cell&& cell) {
    const CellRef at{row, col};
    if (!run->first_cell || at < *run->first_cell) run->first_cell = at;
    note_last(run->last_cell, at);
    appender.append(run->cells, row, col, std::move(cell));
  }
  void picture(uint32_t, uint32_t, std::shared_ptr<const CellPicture>, StyleId) {}
};

// Whether `text` is the reference of column `col` (below 16,384: at most
// three letters) in the row whose number is `row_digits`, as "B12".
bool is_reference_of(std::string_view text, uint32_t col, std::string_view row_digits) noexcept {
  char letters[3];
  std::size_t first = 3;
  for (uint32_t c = col + 1; c > 0; c /= 26) letters[--first] = char('A' + (--c) % 26);
  const std::size_t n = 3 - first;
  if (text.size() != n + row_digits.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != letters[first + i]) return false;
  for (std::size_t i = 0; i < row_digits.size(); ++i)
    if (text[n + i] != row_digits[i]) return false;
  return true;
}

// Stores one read row: its record and its cells.
template <class Into>
void store_row(const XlsxReadContext& context, SheetReadState& state, const RowText& row, Into& into) {
  ++state.rows_read;
  uint64_t index = state.next_row;
  if (const auto r = xml_u32(row.r)) {
    if (*r == 0 || *r - 1 >= kRows) {
      ++state.dropped;
      return;
    }
    index = *r - 1;
  }
  if (index >= kRows) {
    ++state.dropped;
    return;
  }
  state.next_row = index + 1;
  into.record(uint32_t(index), row_record(context, row));

  // Files give nearly every cell's reference, and nearly always the cell
  // just after the one before: comparing the text with that cell's costs
  // less than reading it.
  char row_text[8];
  const std::string_view row_digits(row_text, std::size_t(std::to_chars(row_text, row_text + 8, index + 1).ptr - row_text));
  uint32_t column = 0;
  for (const RowCellText& c : row.cells) {
    uint64_t cell_row = index, cell_col = column;
    if (c.r && column < kCols && is_reference_of(*c.r, column, row_digits)) {
      // The cell after the one before.
    } else if (c.r) {
      const auto ref = parse_cell_ref(*c.r);
      if (!ref) {
        ++state.dropped;
        continue;
      }
      cell_row = ref->row;
      cell_col = ref->col;
    }
    if (cell_row >= kRows || cell_col >= kCols) {
      ++state.dropped;
      continue;
    }
    const auto r32 = uint32_t(cell_row), c32 = uint32_t(cell_col);
    StyleId style = 0;
    if (c.s) {  // most cells carry no style: no call for them
      if (const auto s = xml_u32(c.s)) style = *s < context.style_ids.size() ? context.style_ids[*s] : 0;
    }
    Value value = read_value(context, into.strings, state.notices, c, c.t.value_or("n"));
    std::shared_ptr<const CellPicture> picture;
    if (c.vm) picture = read_picture(context, state.notices, *c.vm);
    column = c32 + 1;
    if (picture) {
      if (c.has_f) push_notice(state.notices, kPictureFormula);
      into.picture(r32, c32, std::move(picture), style);
      continue;
    }
    Shared<Formula> formula;
    if (c.has_f) {
      formula = read_formula(state, c, r32, c32, c.cm.has_value());
      if (formula) state.formulas = true;
      if (formula && c.cm) state.dynamic_formulas.push_back(CellRef{r32, c32});
    }
    if (!formula && !state.array_areas.empty() && state.array_areas.covers(r32, c32)) {
      // The array's own cell: its saved value is the formula's, not the cell's.
      if (!value.is_empty()) state.array_values.emplace_back(CellRef{r32, c32}, std::move(value));
      value = Value{};
    }
    into.cell(r32, c32, Cell{std::move(value), std::move(formula), style});
  }
}

// Empties the scratch row, keeping the capacity of its cell list.
void clear_row_text(RowText& row) {
  std::vector<RowCellText> cells = std::move(row.cells);
  cells.clear();
  row = RowText{};
  row.cells = std::move(cells);
}

// Sets `slot` to the attribute's value unless an earlier attribute of the
// same name set it (the tree answers with the first one too).
void take_attribute(std::optional<std::string_view>& slot, std::string_view value, SheetReadState& state) {
  if (slot) return;
  if (value.find('&') == std::string_view::npos) {
    slot = value;
    return;
  }
  slot = state.unescaped.emplace_back(unescape_xml_attribute(value));
}

// The text of the leaf element just opened, up to its end tag; none for
// anything but character data inside.
std::optional<std::string_view> leaf_text(XmlPullCursor& cursor, std::string_view name, SheetReadState& state) {
  using Token = XmlPullCursor::Token;
  Token token = cursor.next();
  std::string_view text;
  if (token == Token::Text) {
    text = cursor.raw();
    token = cursor.next();
  }
  if (token != Token::End || cursor.name() != name) return std::nullopt;
  if (text.find_first_of("&\r") != std::string_view::npos) {
    std::string& out = state.unescaped.emplace_back();
    append_xml_text(out, text);
    return std::string_view(out);
  }
  return text;
}

// Reads one `c` element whose start tag the cursor has just read; false
// when the cell holds anything the text reader leaves to the tree.
bool read_cell_text(XmlPullCursor& cursor, bool empty, RowCellText& cell, SheetReadState& state) {
  using Token = XmlPullCursor::Token;
  std::string_view name, value;
  for (std::size_t i = 0; next_xml_attribute(cursor.raw(), i, name, value);) {
    if (name == "r") take_attribute(cell.r, value, state);
    else if (name == "s") take_attribute(cell.s, value, state);
    else if (name == "t") take_attribute(cell.t, value, state);
    else if (name == "vm") take_attribute(cell.vm, value, state);
    else if (name == "cm") take_attribute(cell.cm, value, state);
  }
  if (empty) return true;
  while (true) {
    const Token token = cursor.next();
    if (token == Token::Text) continue;  // white space between the children
    if (token == Token::End) return cursor.name() == "c";
    if (token != Token::Start && token != Token::Empty) return false;
    const std::string_view child = cursor.name();
    if (child == "v") {
      std::string_view text;
      if (token == Token::Start) {
        const auto read = leaf_text(cursor, "v", state);
        if (!read) return false;
        text = *read;
      }
      if (!cell.v) cell.v = text;
    } else if (child == "f") {
      RowCellText f;
      for (std::size_t i = 0; next_xml_attribute(cursor.raw(), i, name, value);) {
        if (name == "t") take_attribute(f.f_t, value, state);
        else if (name == "ref") take_attribute(f.f_ref, value, state);
        else if (name == "si") take_attribute(f.f_si, value, state);
      }
      if (token == Token::Start) {
        const auto read = leaf_text(cursor, "f", state);
        if (!read) return false;
        f.f_text = *read;
      }
      if (!cell.has_f) {
        cell.has_f = true;
        cell.f_text = f.f_text;
        cell.f_t = f.f_t;
        cell.f_ref = f.f_ref;
        cell.f_si = f.f_si;
      }
    } else {
      return false;
    }
  }
}

}  // namespace

void read_sheet_row(const XlsxReadContext& context, Sheet& sheet, SheetReadState& state, const SheetXmlElement& row) {
  RowText& text = state.row;
  clear_row_text(text);
  text.r = row.attr_text("r");
  text.ht = row.attr_text("ht");
  text.custom_height = row.attr_text("customHeight");
  text.hidden = row.attr_text("hidden");
  text.collapsed = row.attr_text("collapsed");
  text.outline_level = row.attr_text("outlineLevel");
  text.custom_format = row.attr_text("customFormat");
  text.s = row.attr_text("s");
  for (const SheetXmlElement& c : row.children) {
    if (c.name != "c") continue;
    RowCellText& cell = text.cells.emplace_back();
    cell.r = c.attr_text("r");
    cell.s = c.attr_text("s");
    cell.t = c.attr_text("t");
    cell.vm = c.attr_text("vm");
    cell.cm = c.attr_text("cm");
    if (const SheetXmlElement* v = c.child("v")) cell.v = v->text;
    cell.is = c.child("is");
    if (const SheetXmlElement* f = c.child("f")) {
      cell.has_f = true;
      cell.f_text = f->text;
      cell.f_t = f->attr_text("t");
      cell.f_ref = f->attr_text("ref");
      cell.f_si = f->attr_text("si");
    }
  }
  IntoSheet into{sheet, state.appender, state.last_cell, context.shared_string_values};
  store_row(context, state, text, into);
}

namespace {


// The `c` element at `pos` when it is of the form spreadsheet programs
// write, read in one pass: `<c` and attributes `name="value"` (or single
// quotes) with plain letter names and no reference in the value, then `/>`,
// or `>`, at most one `<v>` child of plain text, and `</c>`, nothing in
// between. Gives the offset just past the cell and fills `cell` (a fresh
// one) as read_cell_text would; none for any other form (the cursor then
// reads the cell), with `cell` perhaps partly filled, for the caller to
// drop. The attributes go straight into `cell`: locals of their own were
// cleared for every cell, which cost more than the rest of the reading.
// What the one-pass cell reading looks for in a byte: the classes of
// read_plain_cell, one table lookup a byte instead of a chain of compares.
// kNameByte: what a row attribute's name may hold.
enum : uint8_t { kSpace = 1, kLetter = 2, kStopsValue = 4, kStopsText = 8, kNameByte = 16 };
constexpr std::array<uint8_t, 256> kCellBytes = [] {
  std::array<uint8_t, 256> t{};
  for (const char c : {' ', '\t', '\n', '\r'}) t[uint8_t(c)] |= kSpace;
  for (int c = 'a'; c <= 'z'; ++c) t[uint8_t(c)] |= kLetter | kNameByte;
  for (int c = 'A'; c <= 'Z'; ++c) t[uint8_t(c)] |= kLetter | kNameByte;
  for (int c = '0'; c <= '9'; ++c) t[uint8_t(c)] |= kNameByte;
  for (const char c : {':', '_', '-', '.'}) t[uint8_t(c)] |= kNameByte;
  for (const char c : {'"', '\'', '&', '<'}) t[uint8_t(c)] |= kStopsValue;
  for (const char c : {'&', '<'}) t[uint8_t(c)] |= kStopsText;
  return t;
}();

bool has_class(char c, uint8_t bits) { return (kCellBytes[uint8_t(c)] & bits) != 0; }

// The bytes [from, to) of `doc`, both within it: no check that could throw
// on the way, as substr's.
std::string_view bytes_between(std::string_view doc, std::size_t from, std::size_t to) noexcept {
  return std::string_view(doc.data() + from, to - from);
}

// Whether the four bytes at `at` are `tag` ("</v>", "</c>").
bool four_bytes_at(std::string_view doc, std::size_t at, const char (&tag)[5]) {
  return at + 4 <= doc.size() && std::memcmp(doc.data() + at, tag, 4) == 0;
}

// The closing quote of the value of the attribute whose name ends at `i`,
// where "=" and the opening quote must stand; none when they do not, or
// when the value holds a reference or a "<" (the cursor then reads the
// tag). The other quote is part of the value. Inlined: a call for each
// attribute cost the cell scan half as much again.
[[gnu::always_inline]] inline std::optional<std::size_t> quoted_value_end(std::string_view doc,
                                                                          std::size_t i) noexcept {
  const std::size_t n = doc.size();
  if (i + 1 >= n || doc[i] != '=' || (doc[i + 1] != '"' && doc[i + 1] != '\'')) return std::nullopt;
  const char quote = doc[i + 1];
  for (std::size_t close = i + 2;; ++close) {
    while (close < n && !has_class(doc[close], kStopsValue)) ++close;
    if (close >= n || doc[close] == '&' || doc[close] == '<') return std::nullopt;
    if (doc[close] == quote) return close;
  }
}

std::optional<std::size_t> read_plain_cell(std::string_view doc, std::size_t pos, RowCellText& cell) {
  const std::size_t n = doc.size();
  if (pos + 3 > n || doc[pos] != '<' || doc[pos + 1] != 'c') return std::nullopt;
  std::size_t i = pos + 2;
  bool empty = false;
  while (true) {
    if (i >= n) return std::nullopt;
    if (doc[i] == '>') {
      ++i;
      break;
    }
    if (doc[i] == '/') {
      if (i + 1 >= n || doc[i + 1] != '>') return std::nullopt;
      i += 2;
      empty = true;
      break;
    }
    if (!has_class(doc[i], kSpace)) return std::nullopt;  // attributes are set apart by white space
    while (i < n && has_class(doc[i], kSpace)) ++i;
    if (i >= n || doc[i] == '>' || doc[i] == '/') continue;
    const std::size_t name_start = i;
    while (i < n && has_class(doc[i], kLetter)) ++i;
    const std::size_t name_size = i - name_start;
    if (name_size == 5 && std::memcmp(doc.data() + name_start, "xmlns", 5) == 0) return std::nullopt;
    const auto close = name_size == 0 ? std::nullopt : quoted_value_end(doc, i);
    if (!close) return std::nullopt;
    const std::string_view value = bytes_between(doc, i + 2, *close);
    i = *close + 1;
    const char first = doc[name_start];
    std::optional<std::string_view>* slot = nullptr;
    if (name_size == 1) {
      slot = first == 'r' ? &cell.r : first == 's' ? &cell.s : first == 't' ? &cell.t : nullptr;
    } else if (name_size == 2 && doc[name_start + 1] == 'm') {
      slot = first == 'v' ? &cell.vm : first == 'c' ? &cell.cm : nullptr;
    }
    if (slot && !*slot) *slot = value;  // the first of a name counts, as for the tree
  }
  if (!empty) {
    if (i + 3 <= n && doc[i] == '<' && doc[i + 1] == 'v' && doc[i + 2] == '>') {
      const std::size_t text_start = i + 3;
      std::size_t lt = text_start;
      while (lt < n && !has_class(doc[lt], kStopsText)) ++lt;
      if (!four_bytes_at(doc, lt, "</v>")) return std::nullopt;
      cell.v = bytes_between(doc, text_start, lt);
      i = lt + 4;
    }
    if (!four_bytes_at(doc, i, "</c>")) return std::nullopt;
    i += 4;
  }
  return i;
}

// Where a row attribute of local name `name` goes; null for one the
// reader does not keep.
std::optional<std::string_view>* row_attribute(RowText& row, std::string_view name) noexcept {
  switch (name.size()) {
    case 1: return name[0] == 'r' ? &row.r : name[0] == 's' ? &row.s : nullptr;
    case 2: return same_name(name, "ht") ? &row.ht : nullptr;
    case 6: return same_name(name, "hidden") ? &row.hidden : nullptr;
    case 9: return same_name(name, "collapsed") ? &row.collapsed : nullptr;
    case 12:
      return same_name(name, "customHeight")   ? &row.custom_height
             : same_name(name, "outlineLevel") ? &row.outline_level
             : same_name(name, "customFormat") ? &row.custom_format
                                               : nullptr;
    default: return nullptr;
  }
}

// The `row` start tag at `pos` when it is of the plain form read_plain_cell
// reads, but for names, which may carry a prefix (the local name counts, as
// for the cursor): the offset just past it, `empty` telling "/>", and the
// attributes in `row`; none for any other form (a namespace declaration, a
// reference in a value), with `row` perhaps partly filled.
std::optional<std::size_t> read_plain_row_tag(std::string_view doc, std::size_t pos, RowText& row, bool& empty) {
  const std::size_t n = doc.size();
  if (pos + 5 > n || std::memcmp(doc.data() + pos, "<row", 4) != 0) return std::nullopt;
  std::size_t i = pos + 4;
  while (true) {
    if (i >= n) return std::nullopt;
    if (doc[i] == '>') {
      empty = false;
      return i + 1;
    }
    if (doc[i] == '/') {
      if (i + 1 >= n || doc[i + 1] != '>') return std::nullopt;
      empty = true;
      return i + 2;
    }
    if (!has_class(doc[i], kSpace)) return std::nullopt;
    while (i < n && has_class(doc[i], kSpace)) ++i;
    if (i >= n || doc[i] == '>' || doc[i] == '/') continue;
    const std::size_t name_start = i;
    std::size_t local = i;
    for (; i < n && has_class(doc[i], kNameByte); ++i)
      if (doc[i] == ':') local = i + 1;
    if (i - name_start >= 5 && std::memcmp(doc.data() + name_start, "xmlns", 5) == 0) return std::nullopt;
    const auto close = i == name_start ? std::nullopt : quoted_value_end(doc, i);
    if (!close) return std::nullopt;
    const std::string_view name = bytes_between(doc, local, i);
    if (std::optional<std::string_view>* slot = row_attribute(row, name); slot && !*slot)
      *slot = bytes_between(doc, i + 2, *close);
    i = *close + 1;
  }
}

// Whether `doc` holds "</row>" at `at`.
bool row_end_at(std::string_view doc, std::size_t at) noexcept {
  return at + 6 <= doc.size() && std::memcmp(doc.data() + at, "</row>", 6) == 0;
}

// Reads the text of the `row` element at `start` into `state.row` and
// returns the offset just past it; none for a row left to the tree.
std::optional<std::size_t> read_row_text(SheetReadState& state, std::string_view doc, std::size_t start) {
  using Token = XmlPullCursor::Token;
  RowText& text = state.row;
  clear_row_text(text);
  state.unescaped.clear();
  // The start tag in one pass where it is plain, else through the cursor.
  bool empty = false;
  std::size_t pos = 0;
  if (const auto past = read_plain_row_tag(doc, start, text, empty)) {
    pos = *past;
  } else {
    clear_row_text(text);
    XmlPullCursor cursor(doc, start);
    const Token opened = cursor.next();
    if ((opened != Token::Start && opened != Token::Empty) || cursor.name() != "row") return std::nullopt;
    std::string_view name, value;
    for (std::size_t i = 0; next_xml_attribute(cursor.raw(), i, name, value);) {
      if (std::optional<std::string_view>* slot = row_attribute(text, name)) take_attribute(*slot, value, state);
    }
    empty = opened == Token::Empty;
    pos = cursor.pos();
  }
  if (empty) return pos;
  while (true) {
    // Most cells take the one-pass reading, and the row its plain end tag;
    // the cursor reads the rest.
    if (pos + 1 < doc.size() && doc[pos] == '<') {
      if (doc[pos + 1] == 'c') {
        RowCellText& cell = text.cells.emplace_back();
        if (const auto past = read_plain_cell(doc, pos, cell)) {
          pos = *past;
          continue;
        }
        text.cells.pop_back();
      } else if (row_end_at(doc, pos)) {
        return pos + 6;
      }
    }
    XmlPullCursor cursor(doc, pos);
    const Token token = cursor.next();
    if (token == Token::Text) {
      pos = cursor.pos();
      continue;
    }
    if (token == Token::End) {
      if (cursor.name() != "row") return std::nullopt;
      return cursor.pos();
    }
    if ((token != Token::Start && token != Token::Empty) || cursor.name() != "c") return std::nullopt;
    if (!read_cell_text(cursor, token == Token::Empty, text.cells.emplace_back(), state)) return std::nullopt;
    pos = cursor.pos();
  }
}

constexpr uint64_t kRowUnknown = ~uint64_t(0);

// True when the row just read reads the same whatever came before it: it
// holds no formula (shared formulas, array areas and formula shapes carry
// over between rows) and no picture, and its number does not follow from
// the row before.
bool row_stands_alone(const SheetReadState& state) {
  const RowText& row = state.row;
  if (!xml_u32(row.r) && state.next_row == kRowUnknown) return false;
  return std::none_of(row.cells.begin(), row.cells.end(),
                      [](const RowCellText& c) { return c.has_f || c.vm.has_value(); });
}

}  // namespace

std::optional<std::size_t> next_row_tag(std::string_view doc, std::size_t from) {
  while (true) {
    const std::size_t lt = doc.find('<', from);
    if (lt == std::string_view::npos) return std::nullopt;
    std::size_t end = lt + 1;
    while (end < doc.size() && !is_xml_space(doc[end]) && doc[end] != '>' && doc[end] != '/' && doc[end] != '<') ++end;
    if (end < doc.size() && doc[end] != '<') {
      std::string_view name = doc.substr(lt + 1, end - lt - 1);
      if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
      if (name == "row") return lt;
    }
    from = lt + 1;
  }
}

std::optional<std::size_t> read_sheet_row_text(const XlsxReadContext& context, Sheet& sheet, SheetReadState& state,
                                               std::string_view doc, std::size_t start) {
  const auto past = read_row_text(state, doc, start);
  if (!past) return std::nullopt;
  IntoSheet into{sheet, state.appender, state.last_cell, context.shared_string_values};
  store_row(context, state, state.row, into);
  return past;
}

std::vector<std::size_t> row_cuts(std::string_view doc, std::size_t pieces) {
  std::vector<std::size_t> cuts;
  std::size_t from = 0;
  for (std::size_t k = 0; k < pieces; ++k) {
    const auto at = next_row_tag(doc, std::max(from, std::size_t(double(doc.size()) * double(k) / double(pieces))));
    if (!at) break;
    cuts.push_back(*at);
    from = *at + 1;
  }
  return cuts;
}

RowsAhead read_rows_ahead(const XlsxReadContext& context, const std::vector<Value>& strings, std::string_view doc,
                          std::size_t start, std::size_t limit) {
  RowsAhead ahead;
  IntoRowsAhead into{ahead, strings};
  SheetReadState state;
  const auto skip_space = [&](std::size_t pos) {
    while (pos < doc.size() && is_xml_space(doc[pos])) ++pos;
    return pos;
  };
  for (std::size_t pos = start; pos < limit;) {
    RowsAhead::Run run;
    run.start = run.end = pos;
    run.first_record = ahead.records.size();
    into.run = &run;
    // Nothing but this appender writes the run's store until the run is
    // done: no check a cell that the store's last band is still its own.
    into.appender = CellAppender::sole();
    state.notices.clear();
    state.dropped = state.rows_read = 0;
    state.next_row = kRowUnknown;
    std::optional<std::size_t> resume;
    while (pos < limit) {
      const auto past = read_row_text(state, doc, pos);
      if (!past) {
        // The tree reads this row; the next run begins at the next row
        // tag, which may lie inside what the tree reads.
        resume = next_row_tag(doc, pos + 1);
        break;
      }
      if (!row_stands_alone(state)) {
        resume = skip_space(*past);
        break;
      }
      store_row(context, state, state.row, into);
      run.end = *past;
      pos = skip_space(*past);
    }
    if (run.end > run.start) {
      run.end_record = ahead.records.size();
      run.notices = std::move(state.notices);
      run.dropped = state.dropped;
      run.rows_read = state.rows_read;
      if (state.next_row != kRowUnknown) run.next_row = state.next_row;
      ahead.runs.push_back(std::move(run));
    }
    if (!resume) break;
    pos = *resume;
  }
  return ahead;
}

bool take_rows_ahead(const XlsxReadContext&, Sheet& sheet, SheetReadState& state, RowsAhead& ahead,
                     std::size_t index) {
  // A cell inside an array formula's area read before is emptied: the read
  // ahead could not know of it.
  if (!state.array_areas.empty()) return false;
  RowsAhead::Run& run = ahead.runs[index];
  if (run.first_cell && state.last_cell && *run.first_cell <= *state.last_cell) return false;
  if (!sheet.cells.append_store(std::move(run.cells))) return false;
  if (run.last_cell) note_last(state.last_cell, *run.last_cell);
  for (std::size_t i = run.first_record; i < run.end_record; ++i) {
    store_row_record(sheet, ahead.records[i].record, ahead.records[i].index);
  }
  for (std::string& notice : run.notices) push_notice(state.notices, std::move(notice));
  state.dropped += run.dropped;
  state.rows_read += run.rows_read;
  if (run.next_row) state.next_row = *run.next_row;
  return true;
}

}  // namespace tavix
