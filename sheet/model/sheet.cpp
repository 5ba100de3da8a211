/*
 * Answers questions about one worksheet and makes its single-cell and range edits. A shown value
 * comes from the stored cell first and falls back to the spilled values, which are only read here.
 * Edits that replace or remove content also update the picture map, so no old picture stays
 * behind. Size, offset and hit-test queries share helpers that walk the sparse row or column
 * records and use the default size for the lines between them.
 */
#include "sheet/model/sheet.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

float effective_size(const std::map<uint32_t, LineInfo>& records, uint32_t index, float fallback) noexcept {
  auto it = records.find(index);
  if (it == records.end()) return fallback;
  if (it->second.hidden) return 0;
  return it->second.size.value_or(fallback);
}

bool hidden_in(const std::map<uint32_t, LineInfo>& records, uint32_t index) noexcept {
  auto it = records.find(index);
  return it != records.end() && it->second.hidden;
}

// Counts every line before the index at the default size, then corrects for the recorded ones, so
// the cost follows the number of records and not the index. With default 20, row 2 at 50 and row 3
// hidden, row 5 starts at 100 + 30 - 20 = 110.
double offset_of(const std::map<uint32_t, LineInfo>& records, uint32_t index, float fallback) noexcept {
  const double d = fallback;
  double offset = static_cast<double>(index) * d;
  for (auto it = records.begin(); it != records.end() && it->first < index; ++it) {
    const float size = it->second.hidden ? 0.0f : it->second.size.value_or(fallback);
    offset += static_cast<double>(size) - d;
  }
  return offset;
}

// An index from a distance counted in whole default sizes. Bad data (a NaN
// distance, a zero or NaN default size) must still give an index in range,
// never a float-to-integer conversion of a value that does not fit.
uint32_t clamp_index(double index, uint32_t limit) noexcept {
  if (!(index > 0)) return 0;
  if (index >= static_cast<double>(limit - 1)) return limit - 1;
  return static_cast<uint32_t>(index);
}

// Walks the records in index order, treating the gaps between them as runs of default size. With
// default 20 and row 2 at 50, that row spans 40 to 90: distance 30 gives floor(30 / 20) = 1, 45
// gives 2, and 95 gives 3 + floor(5 / 20) = 3.
uint32_t index_at_offset(const std::map<uint32_t, LineInfo>& records, double distance, float fallback,
                         uint32_t limit) noexcept {
  if (!(distance > 0)) return 0;
  const double d = fallback;
  double i = 0;  // the index after the last record visited
  double t = 0;  // the distance of that index's top edge
  for (const auto& [k, info] : records) {
    const double begin = t + (static_cast<double>(k) - i) * d;
    if (distance < begin) return clamp_index(i + std::floor((distance - t) / d), limit);
    const float size = info.hidden ? 0.0f : info.size.value_or(fallback);
    const double end = begin + static_cast<double>(size);
    // A hidden line has end equal to begin, so this test cannot pick it.
    if (distance < end) return clamp_index(static_cast<double>(k), limit);
    i = static_cast<double>(k) + 1;
    t = end;
  }
  // With a zero or NaN default the division below has no usable result, so the answer is the index
  // after the last record.
  if (!(d > 0)) return clamp_index(i, limit);
  return clamp_index(i + std::floor((distance - t) / d), limit);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells

Value Sheet::value_at(uint32_t row, uint32_t col) const {
  if (const CellPtr c = cells.get(row, col)) {
    if (!c->value.is_empty()) return c->value;
    // A formula without a result yet shows nothing, not a spilled value.
    if (c->formula) return Value();
  }
  // Also reached by a stored cell that has only a style, so formatting does not cover up a spilled
  // value.
  const Value* spilled = spills.find({row, col});
  return spilled ? *spilled : Value();
}

std::optional<Cell> Sheet::effective_cell(uint32_t row, uint32_t col) const {
  if (const CellPtr c = cells.get(row, col); c && (!c->value.is_empty() || c->formula)) return *c;
  if (const Value* spilled = spills.find({row, col})) return Cell::from_value(*spilled);
  return std::nullopt;
}

std::string Sheet::input_text_at(uint32_t row, uint32_t col) const {
  // The stored value beside a picture is the #VALUE! error, which must not turn up as edit text.
  if (cell_pictures.contains({row, col})) return {};
  const CellPtr c = cells.get(row, col);
  return c ? c->input_text() : std::string();
}

void Sheet::set_cell(uint32_t row, uint32_t col, Cell cell) {
  cell_pictures.erase({row, col});
  cells.put(row, col, std::move(cell));
}

std::optional<Cell> Sheet::take_cell(uint32_t row, uint32_t col) {
  cell_pictures.erase({row, col});
  return cells.remove(row, col);
}

std::vector<PlacedCell> Sheet::clear_range(const RangeRef& range) {
  const RangeRef r = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  std::erase_if(cell_pictures, [&](const auto& entry) { return r.contains(entry.first); });
  return cells.take_range(r);
}

void Sheet::put_value(uint32_t row, uint32_t col, Value value) {
  cell_pictures.erase({row, col});
  // The inherited style is read before the cell is replaced, so an existing cell keeps its style
  // while its formula goes.
  cells.put(row, col, Cell::from_value(std::move(value), inherited_style(row, col)));
}

void Sheet::set_style_at(uint32_t row, uint32_t col, StyleId style) {
  // Works on a copy of the stored cell and leaves cell_pictures alone, since a new style does not
  // change the content.
  const CellPtr old = cells.get(row, col);
  Cell c = old ? *old : Cell();
  c.style = style;
  cells.put(row, col, std::move(c));
}

void Sheet::place_picture(uint32_t row, uint32_t col, std::shared_ptr<const CellPicture> picture) {
  // A picture outside the sheet would sit beside no cell.
  if (row > kMaxRow || col > kMaxCol) return;
  cells.put(row, col, Cell::from_value(Value::error(CellError::Value), inherited_style(row, col)));
  cell_pictures[{row, col}] = std::move(picture);
}

// ---------------------------------------------------------------------------
// Style

StyleId Sheet::style_id_at(uint32_t row, uint32_t col) const noexcept {
  if (const CellPtr c = cells.get(row, col)) return c->style;
  // A row record without a style does not stop the column's style from applying.
  if (auto it = rows.find(row); it != rows.end() && it->second.style) return *it->second.style;
  if (auto it = cols.find(col); it != cols.end() && it->second.style) return *it->second.style;
  return kDefaultStyleId;
}

// ---------------------------------------------------------------------------
// Rows and columns

float Sheet::row_height(uint32_t row) const noexcept { return effective_size(rows, row, default_row_height); }
float Sheet::column_width(uint32_t col) const noexcept { return effective_size(cols, col, default_col_width); }
bool Sheet::row_hidden(uint32_t row) const noexcept { return hidden_in(rows, row); }
bool Sheet::column_hidden(uint32_t col) const noexcept { return hidden_in(cols, col); }

double Sheet::row_offset(uint32_t row) const noexcept { return offset_of(rows, row, default_row_height); }
double Sheet::column_offset(uint32_t col) const noexcept { return offset_of(cols, col, default_col_width); }

uint32_t Sheet::row_at_offset(double distance) const noexcept {
  return index_at_offset(rows, distance, default_row_height, kRowCount);
}
uint32_t Sheet::column_at_offset(double distance) const noexcept {
  return index_at_offset(cols, distance, default_col_width, kColCount);
}

bool Sheet::row_filtered(uint32_t row) const noexcept {
  // The row must lie under a filter and be hidden; the filters are few, the
  // row records many, so the filters are asked first.
  bool under_filter = false;
  if (autofilter && !autofilter->criteria.empty()) {
    const RangeRef& r = autofilter->range;
    // The first row is the header, so the lower bound is strict: for a range over rows 1 to 10,
    // rows 2 to 10 count.
    under_filter = row > r.start.row && row <= r.end.row;
  }
  for (const Table& t : tables) {
    if (under_filter) break;
    if (t.filter.empty()) continue;
    if (auto body = t.data_range(); body && row >= body->start.row && row <= body->end.row) under_filter = true;
  }
  return under_filter && row_hidden(row);
}

// ---------------------------------------------------------------------------
// Areas and objects

std::optional<RangeRef> Sheet::merge_at(uint32_t row, uint32_t col) const noexcept {
  for (const RangeRef& m : merges) {
    if (m.contains({row, col})) return m;
  }
  return std::nullopt;
}

const Table* Sheet::table_at(uint32_t row, uint32_t col) const noexcept {
  for (const Table& t : tables) {
    if (t.range.contains({row, col})) return &t;
  }
  return nullptr;
}

std::optional<RangeRef> Sheet::used_range() const noexcept {
  std::optional<RangeRef> used = cells.extent();
  for (const auto& [anchor, range] : spill_ranges) used = used ? span_union(*used, range) : range;
  return used;
}

float Sheet::filter_button_width(uint32_t row, uint32_t col) const noexcept {
  const auto on_header = [&](const RangeRef& r) {
    return row == r.start.row && col >= r.start.col && col <= r.end.col;
  };
  bool header = autofilter && on_header(autofilter->range);
  for (const Table& t : tables) {
    if (header) break;
    header = t.header_row && t.filter_button && on_header(t.range);
  }
  if (!header) return 0;
  // The width grows as the zoom shrinks: at 50 percent it is 16.67 / 0.5 = 33.3, which is 16.67
  // again on screen. Above 100 the factor stays 1, and the floor of 0.1 keeps a zoom of 0 from
  // dividing by zero.
  const float factor = std::clamp(static_cast<float>(zoom) / 100.0f, 0.1f, 1.0f);
  return (50.0f / 3.0f) / factor;
}

}  // namespace tavix
