// Reading a pivot table's source: resolving the source text to a sheet and a
// range, then the header row into unique field names and the rows below
// into records, column by column.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "sheet/core/text.h"
#include "sheet/engine/data_closures.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"
#include "sheet/engine/list_helpers.h"

namespace tavix {

std::string pivot_axis_limit_message() { return "A PivotTable can have at most 32 row and column fields."; }
std::string pivot_value_limit_message() { return "A PivotTable can have at most 256 value fields."; }

bool pivot_name_equal(std::string_view a, std::string_view b) noexcept { return equals_ascii_caseless(a, b); }

std::string_view pivot_trim(std::string_view s) noexcept { return trim_unicode(s); }

std::optional<std::size_t> PivotSourceData::find_field(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Loaded field names are unique under this same folding, so in a loaded source at most one
    // field can match.
    if (pivot_name_equal(fields[i], name)) return i;
  }
  return std::nullopt;
}

const std::string& PivotSourceData::format_of(std::size_t column) const noexcept {
  // Static, so that the returned reference outlives the call. A reference to a stored format lasts
  // only while the source and its format list do.
  static const std::string general = "General";
  return column < formats.size() ? formats[column] : general;
}

std::expected<std::pair<std::size_t, RangeRef>, std::string> resolve_pivot_source_ref(const Workbook& workbook,
                                                                                     std::string_view text,
                                                                                     std::size_t sheet,
                                                                                     unsigned depth) {
  auto bad = [] { return std::unexpected(invalid_reference_message()); };
  text = trim_unicode(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // Blanks may also follow the equals sign, as in "= A1:C9", so a second trim is needed before the
  // lookup.
  text = trim_unicode(text);
  // Depth counts the names followed so far: a fourth name still resolves at depth 4, a fifth
  // reaches 5 and is refused. Names that point at each other therefore end in the message instead
  // of endless recursion.
  if (depth > 4 || text.empty()) return bad();

  // Table names are tried before ranges and defined names, so a table wins when a text could mean
  // more than one.
  if (const auto where = workbook.find_table(text)) {
    const Table& t = workbook.sheet(where->sheet)->tables[where->table];
    if (!t.header_row) return std::unexpected(std::string(kPivotNoHeaderRow));
    RangeRef r = t.range;
    // Keeps the totals row out of the records: a table on rows 0 to 9 with one ends at row 8. The
    // comparison stops the unsigned subtraction from wrapping, and the clamp on the next line
    // leaves at least the header row.
    uint32_t bottom = r.end.row >= uint32_t(t.totals_row) ? r.end.row - uint32_t(t.totals_row) : 0;
    r.end.row = std::max(bottom, r.start.row);
    return std::pair{where->sheet, r};
  }

  const SheetReference ref = split_sheet_reference(text);
  if (const auto range = parse_range_ref(ref.rest)) {
    std::size_t index = sheet;
    if (ref.sheet) {
      const auto found = workbook.sheet_index(*ref.sheet);
      if (!found) return bad();
      index = *found;
    }
    // Without a sheet in the text the index comes straight from the caller, so it is checked
    // before use.
    if (index >= workbook.sheets.size()) return bad();
    RangeRef r = *range;
    // Whole columns or rows are cut to the used range, which also decides the header: with B3:D20
    // in use, A:C becomes B3:C20 and row 3 names the fields. An empty sheet or no overlap is
    // refused.
    if (r.is_whole_columns() || r.is_whole_rows()) {
      const auto used = workbook.sheet(index)->used_range();
      if (!used) return bad();
      const auto cut = RangeRef::intersect(r, *used);
      if (!cut) return bad();
      r = *cut;
    }
    return std::pair{index, r};
  }
  // A text with a sheet prefix is not looked up as a name. The name's formula is resolved against
  // the same starting sheet, so a range in it without a sheet means that one.
  if (!ref.sheet) {
    if (const DefinedName* name = workbook.defined_name(text, sheet)) {
      return resolve_pivot_source_ref(workbook, name->formula, sheet, depth + 1);
    }
  }
  return bad();
}

std::expected<PivotSourceData, std::string> load_pivot_source(const Workbook& workbook, std::string_view text,
                                                              std::size_t sheet_index) {
  return load_pivot_source_columns(workbook, text, sheet_index, nullptr);
}

std::expected<PivotSourceData, std::string> load_pivot_source_for(const Workbook& workbook, const PivotTable& pivot,
                                                                  std::size_t sheet_index) {
  return load_pivot_source_columns(workbook, pivot.source, sheet_index, &pivot);
}

// The order of steps matters: choosing the kept columns needs the field names, and the date flags
// need the numeric flags and the formats. Each refusal returns before any record is read.
std::expected<PivotSourceData, std::string> load_pivot_source_columns(const Workbook& workbook, std::string_view text,
                                                                      std::size_t sheet_index,
                                                                      const PivotTable* reader) {
  auto where = resolve_pivot_source_ref(workbook, text, sheet_index, 0);
  if (!where) return std::unexpected(where.error());
  const auto [index, range] = *where;
  if (index >= workbook.sheets.size()) return std::unexpected(invalid_reference_message());
  // The header row counts too: 1,000,000 rows by 10 columns just pass, by 11 they are refused.
  if (range.rows() * range.cols() > kPivotMaxSourceCells) return std::unexpected(std::string(kPivotSourceTooLarge));
  const Sheet& sheet = *workbook.sheet(index);

  PivotSourceData data;
  data.sheet = index;
  data.range = range;
  const std::size_t width = std::size_t(range.cols());

  // Field names, made unique.
  std::unordered_set<std::string> taken;
  // Holds the next suffix to try for a header text, so a repeated header does not start again at
  // 2. Three columns "Qty" become Qty, Qty2 and Qty3; if an earlier column is already called Qty2,
  // that name is passed over.
  std::unordered_map<std::string, uint64_t> next_suffix;
  for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
    // A header is named by the text it shows, also when a formula gives it
    // ("2", never "=A1*2"): that is the name the user reads over the column.
    const std::string header = cell_display_text(workbook, sheet, range.start.row, c);
    const std::string base(trim_unicode(header));
    // One blank header refuses the whole source.
    if (base.empty()) return std::unexpected(std::string(kPivotBadFieldName));
    std::string candidate = base;
    uint64_t& suffix = next_suffix.try_emplace(base, 2).first->second;
    while (taken.contains(ascii_lower(candidate))) candidate = base + std::to_string(suffix++);
    taken.insert(ascii_lower(candidate));
    data.fields.push_back(std::move(candidate));
  }

  // Formats of the first data row.
  const StyleTable& styles = workbook.styles.get();
  for (uint32_t c = range.start.col; c <= range.end.col; ++c) {
    if (range.end.row > range.start.row) {
      data.formats.emplace_back(styles.get(sheet.style_id_at(range.start.row + 1, c)).num_fmt.view());
    } else {
      data.formats.emplace_back("General");
    }
  }

  // The columns whose records are kept: all, or those the pivot table
  // names (calculated fields may name any).
  std::vector<bool> kept(width, true);
  if (reader != nullptr && reader->calculated_fields.empty()) {
    kept.assign(width, false);
    auto keep = [&](std::string_view name) {
      // A name that matches no field is passed over without an error.
      if (auto c = data.find_field(name)) kept[*c] = true;
    };
    for (const PivotField& f : reader->rows) keep(f.source_col);
    for (const PivotField& f : reader->columns) keep(f.source_col);
    for (const PivotValue& v : reader->values) keep(v.source_col);
    for (const PivotFilter& f : reader->filters) keep(f.source_col);
  }

  // Records. Stored cells are visited in row order; spilled values need the
  // per-position lookup.
  data.columns.assign(width, {});
  if (range.end.row > range.start.row) {
    for (std::size_t c = 0; c < width; ++c) {
      // The sheet's stored cell count also bounds the reservation, so a tall, nearly empty range
      // does not claim room for all its rows.
      if (kept[c]) data.columns[c].reserve(std::min<std::size_t>(range.end.row - range.start.row, sheet.cells.len()));
    }
  }
  // Tracked for the columns left out as well, because the numeric and date flags cover the full
  // width.
  std::vector<bool> has_values(width, false), all_numbers(width, true);
  if (range.end.row > range.start.row) {
    const RangeRef body = RangeRef::from_corners(range.start.row + 1, range.start.col, range.end.row, range.end.col);
    std::vector<Value> row_values(width);
    // A row without values makes no record, so a record's index is not its row offset. Kept
    // columns get one entry per record, empty or not, which keeps their lists equally long. Slots
    // are reset after the move so that nothing carries over into the next row.
    auto flush_row = [&](bool any) {
      if (!any) return;
      for (std::size_t c = 0; c < width; ++c) {
        Value& v = row_values[c];
        if (!v.is_empty()) {
          has_values[c] = true;
          if (!v.is_number()) all_numbers[c] = false;
        }
        if (kept[c]) data.columns[c].push_back(std::move(v));
        v = Value();
      }
      ++data.records;
    };
    if (sheet.spill_ranges.empty()) {
      // A row becomes a record at its first value: every kept column gets
      // an empty entry, which the row's values then fill in place.
      std::optional<uint32_t> current;
      for (const CellEntry e : sheet.cells.iter_range(body)) {
        // A cell without a value, such as one that only has a format, does not open a record.
        if (e.cell.value.is_empty()) continue;
        // Relies on row order: a change of row means a new record. The optional starts empty, so
        // it differs from the first row whatever its number.
        if (current != e.row) {
          current = e.row;
          for (std::size_t c = 0; c < width; ++c) {
            if (kept[c]) data.columns[c].emplace_back();
          }
          ++data.records;
        }
        const std::size_t c = e.col - range.start.col;
        const Value& v = e.cell.value;
        has_values[c] = true;
        if (!v.is_number()) all_numbers[c] = false;
        if (kept[c]) data.columns[c].back() = v;
      }
    } else {
      for (uint32_t r = body.start.row; r <= body.end.row; ++r) {
        bool any = false;
        for (uint32_t c = body.start.col; c <= body.end.col; ++c) {
          Value v = sheet.value_at(r, c);
          if (v.is_empty()) continue;
          row_values[c - range.start.col] = std::move(v);
          any = true;
        }
        flush_row(any);
      }
    }
  }
  // all_numbers starts true, so a column without values needs the other test. The values 3, blank,
  // 5 make a numeric column; 3, "n/a" do not.
  for (std::size_t c = 0; c < width; ++c) data.numeric.push_back(has_values[c] && all_numbers[c]);
  data.dates = date_format_flags(data.numeric, data.formats, 0);
  return data;
}

}  // namespace tavix
