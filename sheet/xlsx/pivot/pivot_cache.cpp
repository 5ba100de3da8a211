/*
 * Builds the cache behind each pivot table of a sheet and adds it to the package.
 * build_pivot_cache reads the source range twice: the first pass gathers column statistics, which
 * decide on date grouping and on the columns that list shared items; the second indexes those
 * items and writes the record XML. write_pivot_caches numbers the result, adds its parts and
 * queues a PivotTableJob that owns the cache. PivotWriteContext carries the numbering between
 * calls, and write_pivot_cache_list reads it, so that call belongs after the caches of all sheets
 * are written.
 */
#include "sheet/xlsx/pivot/pivot_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "sheet/core/input.h"
#include "sheet/xlsx/pivot/pivot_refs.h"
#include "sheet/core/text.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/pivot_source.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {
namespace {

constexpr std::string_view kDefinitionType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml";
constexpr std::string_view kRecordsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml";
constexpr std::size_t kLongText = 255;
// Bounds the year list of pivot_group_items, however far apart the two dates are.
constexpr uint32_t kMaxGroupYears = 10'001;

// This array and the next are indexed by the date group code: 1 years, 2 quarters, 3 months, 4
// days. Their order must match the cases in pivot_group_items.
constexpr std::array<std::string_view, 5> kGroupByNames{"range", "years", "quarters", "months", "days"};
constexpr std::array<std::string_view, 5> kGroupFieldNames{"Group", "Years", "Quarters", "Months", "Days"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February has 29 days, so the day list has the same 366 entries whatever years the data covers.
constexpr std::array<int, 12> kLeapMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};


// `width` counts digits without the sign: 5 at width 2 gives "05", and -5 at width 4 gives
// "-0005". Longer numbers are written in full.
void append_padded(std::string& out, int64_t v, int width) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (int n = static_cast<int>(r.ptr - buf); n < width; ++n) out += '0';
  out.append(buf, r.ptr);
}

std::string decimal_text(int64_t v) {
  std::string out;
  if (v < 0) out += '-';
  // Negating in unsigned arithmetic keeps the smallest int64_t valid, since its magnitude does not
  // fit the signed type.
  append_decimal(out, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
  return out;
}

// "2020-01-31T00:00:00", or false when the serial is no date.
bool append_iso_date(std::string& out, double serial, bool date1904) {
  const auto dt = serial_to_datetime(date1904, serial);
  // Returns before anything is appended, so `out` is unchanged on failure and the caller can fall
  // back to another form.
  if (!dt) return false;
  append_padded(out, dt->year, 4);
  out += '-';
  append_padded(out, dt->month, 2);
  out += '-';
  append_padded(out, dt->day, 2);
  out += 'T';
  append_padded(out, dt->hour, 2);
  out += ':';
  append_padded(out, dt->minute, 2);
  out += ':';
  append_padded(out, dt->second, 2);
  return true;
}

// "1/1/2020", or the General text of a serial that is no date.
std::string short_date(double serial, bool date1904) {
  const auto dt = serial_to_datetime(date1904, serial);
  if (!dt) return format_general_number(serial);
  std::string out;
  append_decimal(out, static_cast<uint64_t>(dt->month));
  out += '/';
  append_decimal(out, static_cast<uint64_t>(dt->day));
  out += '/';
  out += decimal_text(dt->year);
  return out;
}

// Blanks and arrays give an empty string. build_pivot_cache relies on that for its "Column3" style
// names, and passes values through scalar_of first so that an array shows its first element.
std::string header_text_untrimmed(const Value& v) {
  std::string text;
  switch (v.kind()) {
    case ValueKind::Number: text = format_general_number(v.as_number()); break;
    case ValueKind::Text: text = std::string(v.as_text()); break;
    case ValueKind::Bool: text = v.as_bool() ? "TRUE" : "FALSE"; break;
    case ValueKind::Error: text = std::string(error_literal(v.as_error())); break;
    case ValueKind::Empty:
    case ValueKind::Array: break;
  }
  return text;
}

std::string header_text(const Value& v) { return std::string(trim_unicode(header_text_untrimmed(v))); }

// The identity of a shared item as a short byte string: blanks are one
// item, numbers by their bits (-0 as 0), texts after Unicode lower-casing,
// booleans and errors by value.
void item_key(const Value& v, std::string& key) {
  // The key starts with a letter for the kind, so the number 1 and the text "1" stay separate
  // items. The buffer belongs to the caller, who reuses it from cell to cell.
  key.clear();
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array: key += 'm'; return;
    case ValueKind::Number: {
      const double d = v.as_number() == 0 ? 0.0 : v.as_number();
      const auto bits = std::bit_cast<uint64_t>(d);
      key += 'n';
      key.append(reinterpret_cast<const char*>(&bits), sizeof bits);
      return;
    }
    case ValueKind::Text:
      key += 't';
      // "Apple" and "APPLE" get one key, so they become one shared item, spelled as it first
      // appeared.
      key += caseless_key(v.as_text());
      return;
    case ValueKind::Bool: key += v.as_bool() ? "b1" : "b0"; return;
    case ValueKind::Error:
      key += 'e';
      key += static_cast<char>('0' + static_cast<int>(v.as_error()));
      return;
  }
}

// The inline form of a value in records and shared items.
void append_inline_value(std::string& out, const Value& v, bool as_date, bool date1904) {
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array: out += "<m/>"; return;
    case ValueKind::Number: {
      // A serial that is no date falls through to the plain number form, so the value is still
      // written.
      if (as_date) {
        std::string date;
        if (append_iso_date(date, v.as_number(), date1904)) {
          out += "<d v=\"";
          out += date;
          out += "\"/>";
          return;
        }
      }
      out += "<n";
      append_number_attr(out, "v", v.as_number());
      out += "/>";
      return;
    }
    case ValueKind::Text:
      out += "<s";
      append_text_attr(out, "v", v.as_text());
      out += "/>";
      return;
    case ValueKind::Bool: out += v.as_bool() ? "<b v=\"1\"/>" : "<b v=\"0\"/>"; return;
    case ValueKind::Error:
      out += "<e v=\"";
      out += error_literal(v.as_error());
      out += "\"/>";
      return;
  }
}

// An array counts as its first element.
Value scalar_of(Value v) { return v.is_array() ? v.scalar_copy() : v; }

// Adds one cell to the running facts of its column. The flags later decide whether the column can
// be grouped by date, whether it lists its items, and which attributes its sharedItems element
// carries.
void update_statistics(CacheField& field, const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array: field.has_blank = true; return;
    case ValueKind::Number: {
      const double d = v.as_number();
      // NaN is left out entirely, because one NaN taken as the first value would stay in min and
      // max through all later comparisons.
      if (std::isnan(d)) return;
      // The first number sets both bounds, so whatever min and max held before has no influence.
      if (!field.has_number) {
        field.min = d;
        field.max = d;
      } else {
        field.min = std::min(field.min, d);
        field.max = std::max(field.max, d);
      }
      field.has_number = true;
      if (d != std::floor(d)) field.has_non_integer = true;
      return;
    }
    case ValueKind::Text: {
      field.has_text = true;
      std::size_t characters = 0;
      for (const char c : v.as_text())
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
      // Length is counted in characters, not bytes: 255 is still short, 256 is long.
      if (characters > kLongText) field.has_long_text = true;
      return;
    }
    case ValueKind::Bool: field.has_bool = true; return;
    case ValueKind::Error: field.has_error = true; return;
  }
}

// Names unique without regard to case: "Sales", "sales", "Sales" give
// "Sales", "sales2", "Sales3".
class UniqueNames {
 public:
  std::string make(const std::string& base) {
    std::string candidate = base;
    std::string folded = caseless_key(candidate);
    if (used_.contains(folded)) {
      const std::string base_key = caseless_key(base);
      // Remembers the next suffix to try for each folded base, so many equal headers do not count
      // up from 2 each time. With "Sales", "Sales2", "Sales", the third tries "Sales2", finds it
      // used, takes "Sales3" and leaves 4 stored.
      auto [it, fresh] = next_suffix_.try_emplace(base_key, 2);
      uint64_t& suffix = it->second;
      while (used_.contains(folded)) {
        candidate = base;
        append_decimal(candidate, suffix++);
        folded = caseless_key(candidate);
      }
    }
    // The name given out is recorded too, so a later header spelled "Sales3" cannot collide with a
    // generated one.
    used_.insert(std::move(folded));
    return candidate;
  }

 private:
  std::unordered_set<std::string> used_;
  std::unordered_map<std::string, uint64_t> next_suffix_;
};

// The database fields by their caseless names, first of each name.
class DatabaseFieldIndex {
 public:
  // Stores positions, not pointers, so the index stays usable when fields are appended to the
  // vector.
  explicit DatabaseFieldIndex(const std::vector<CacheField>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].is_database) index_.try_emplace(caseless_key(fields[i].name), i);
  }
  std::optional<std::size_t> find(std::string_view name) const {
    const auto it = index_.find(caseless_key(name));
    return it == index_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  }

 private:
  std::unordered_map<std::string, std::size_t> index_;
};

bool names_equal_caseless(std::string_view a, std::string_view b) { return compare_text_caseless(a, b) == 0; }

// Turns columns that the pivot groups by date into group fields. The column itself takes the
// finest grouping asked for, and each coarser one becomes an extra field at the end, linked by
// `parent`. It needs the finished statistics of the first pass, and must run before
// build_pivot_cache maps the axes, which searches for the fields made here.
void apply_date_grouping(std::vector<CacheField>& fields, const DatabaseFieldIndex& database, const PivotTable& pivot,
                         bool date1904) {
  // (field, distinct codes) in the order the fields are first asked for.
  std::vector<std::pair<std::size_t, std::vector<uint8_t>>> requests;
  auto ask = [&](const PivotField& pf) {
    if (pf.date_group == PivotDateGroup::None) return;
    const auto index = database.find(pf.source_col);
    if (!index) return;
    const CacheField& f = fields[*index];
    // Only a column of numbers can be grouped; blanks do not prevent it. A refused request is
    // simply not recorded, and build_pivot_cache then uses the plain column.
    if (!f.has_number || f.has_text || f.has_bool || f.has_error) return;
    // Checking the two extremes is enough to bound the column: both must convert to dates.
    if (!serial_to_datetime(date1904, f.min) || !serial_to_datetime(date1904, f.max)) return;
    const auto code = static_cast<uint8_t>(pf.date_group);
    auto it = std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.first == *index; });
    // One request per column, with each code once, so using Months on both rows and columns makes
    // a single field.
    if (it == requests.end()) {
      requests.push_back({*index, {code}});
    } else if (std::find(it->second.begin(), it->second.end(), code) == it->second.end()) {
      it->second.push_back(code);
    }
  };
  for (const PivotField& pf : pivot.rows) ask(pf);
  for (const PivotField& pf : pivot.columns) ask(pf);

  for (auto& [index, codes] : requests) {
    // Largest code first, which is the finest unit: Years and Months give {3, 1}, so the column is
    // grouped by months and years become its parent.
    std::sort(codes.begin(), codes.end(), std::greater<>());
    const double start = std::floor(fields[index].min);
    // The end is exclusive, the day after the last value: a maximum of 43890.75 gives 43891.
    // pivot_group_items subtracts 1 again where it needs the last day.
    const double end = std::floor(fields[index].max) + 1;
    CacheField& own = fields[index];
    own.kind = CacheFieldKind::DateGroup;
    own.base = static_cast<uint32_t>(index);
    own.group_by = codes.front();
    own.start = start;
    own.end = end;
    own.group_items = pivot_group_items(codes.front(), start, end, date1904);
    std::size_t previous = index;
    for (std::size_t k = 1; k < codes.size(); ++k) {
      const std::string_view word = kGroupFieldNames[codes[k]];
      std::string name(word);
      // Looks for a free name among all fields, including those just added for another column: a
      // second date column gets "Years2" when "Years" is taken.
      for (uint64_t counter = 2;; ++counter) {
        const bool taken = std::any_of(fields.begin(), fields.end(),
                                       [&](const CacheField& f) { return names_equal_caseless(f.name, name); });
        if (!taken) break;
        // Starts again from the bare word, so that the counters do not pile up into "Years23".
        name = std::string(word);
        append_decimal(name, counter);
      }
      CacheField added;
      added.kind = CacheFieldKind::DateGroup;
      added.name = std::move(name);
      added.base = static_cast<uint32_t>(index);
      added.group_by = codes[k];
      added.start = start;
      added.end = end;
      added.group_items = pivot_group_items(codes[k], start, end, date1904);
      // The append may move the vector's storage, so `own` must not be used from here on; the
      // lines below go through indexes instead.
      fields.push_back(std::move(added));
      // Links the finer field to the one just added. For codes {4, 3, 1} on field 0 of two fields,
      // 0 points to 2 (Months) and 2 to 3 (Years); the coarsest field keeps the kind without a
      // parent.
      fields[previous].kind = CacheFieldKind::DateGroupWithParent;
      fields[previous].parent = static_cast<uint32_t>(fields.size() - 1);
      previous = fields.size() - 1;
    }
  }
}

// Writes one cacheField. Database fields get sharedItems, built from the statistics; date groups
// also get a fieldGroup, and a group field added beside its column has only that. Calculated
// fields carry a formula and neither child.
void append_cache_field(std::string& out, const CacheField& f, bool date1904) {
  out += "<cacheField name=\"";
  append_escaped_xml_attr(out, f.name);
  out += f.is_date_group() ? "\" numFmtId=\"14\"" : "\" numFmtId=\"0\"";
  if (f.formula) append_text_attr(out, "formula", *f.formula);
  if (!f.is_database) out += " databaseField=\"0\"";
  out += '>';
  if (f.is_database) {
    out += "<sharedItems";
    if (f.is_date_group()) {
      out += " containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\"";
      if (f.has_blank) out += " containsBlank=\"1\"";
      std::string min_date, max_date;
      // Both dates or neither: they are built in separate strings first, so a failed conversion
      // leaves no half-written attribute.
      if (append_iso_date(min_date, f.min, date1904) && append_iso_date(max_date, f.max, date1904)) {
        out += " minDate=\"" + min_date + "\" maxDate=\"" + max_date + '"';
      }
    } else {
      // Written only for a column of nothing but numbers; a single blank is enough to leave it
      // out.
      if (!f.has_text && !f.has_blank && !f.has_bool && !f.has_error) out += " containsSemiMixedTypes=\"0\"";
      if (!f.has_text) out += " containsString=\"0\"";
      if (f.has_blank) out += " containsBlank=\"1\"";
      // Counts the kinds of value, and blanks are not one of them: numbers with text make 2 and
      // are mixed, numbers with blanks make 1 and are not.
      if (int(f.has_number) + int(f.has_text) + int(f.has_bool) + int(f.has_error) >= 2)
        out += " containsMixedTypes=\"1\"";
      if (f.has_number) {
        out += " containsNumber=\"1\"";
        if (!f.has_non_integer) out += " containsInteger=\"1\"";
        append_number_attr(out, "minValue", f.min);
        append_number_attr(out, "maxValue", f.max);
      }
      if (f.has_long_text) out += " longText=\"1\"";
    }
    // Without listed items the element is closed at once; the records, when present, then hold
    // this column's values inline.
    if (f.list_items) {
      out += " count=\"";
      append_decimal(out, f.items.size());
      out += "\">";
      for (const Value& item : f.items) append_inline_value(out, item, false, date1904);
      out += "</sharedItems>";
    } else {
      out += "/>";
    }
  }
  if (f.is_date_group()) {
    out += "<fieldGroup";
    // `par` names the coarser field by its position in the cache, so fields must not be reordered
    // after grouping.
    if (f.kind == CacheFieldKind::DateGroupWithParent) append_decimal_attr(out, "par", f.parent);
    out += " base=\"";
    append_decimal(out, f.base);
    out += "\"><rangePr groupBy=\"";
    // A code beyond the table is written as "range" instead of reading past the array.
    out += kGroupByNames[f.group_by < kGroupByNames.size() ? f.group_by : 0];
    out += '"';
    std::string start, end;
    if (append_iso_date(start, f.start, date1904) && append_iso_date(end, f.end, date1904))
      out += " startDate=\"" + start + "\" endDate=\"" + end + '"';
    out += "/><groupItems count=\"";
    append_decimal(out, f.group_items.size());
    out += "\">";
    for (const std::string& item : f.group_items) {
      out += "<s";
      append_text_attr(out, "v", item);
      out += "/>";
    }
    out += "</groupItems></fieldGroup>";
  }
  out += "</cacheField>";
}


// The declaration and the root's start tag with both namespaces, open for
// more attributes.
std::string cache_part_start(std::string_view root) {
  std::string out(kXmlPartHeader);
  append_root_start(out, root, {{"", xlsx_names::kSpreadsheetMl}, {"r", xlsx_names::kRelationships}});
  return out;
}

}  // namespace

// Uses the untrimmed text, so a label keeps the spaces of its cell, unlike a field name made from
// a header.
std::string pivot_item_label(const Value& item) {
  if (item.is_empty() || item.is_array()) return "(blank)";
  return header_text_untrimmed(item);
}

// Label i belongs to item i, in the order that the record indexes refer to.
std::vector<std::string> cache_field_labels(const CacheField& field) {
  if (field.is_date_group()) return field.group_items;
  std::vector<std::string> labels;
  labels.reserve(field.items.size());
  for (const Value& item : field.items) labels.push_back(pivot_item_label(item));
  return labels;
}

bool pivot_records_fit(uint64_t data_rows, uint64_t database_fields) {
  uint64_t cells = 0;
  // The product is checked for overflow first, since a wrapped value could look small enough to
  // pass.
  if (__builtin_mul_overflow(data_rows, database_fields, &cells)) return false;
  return cells <= kMaxPivotRecordCells;
}

// The labels of a date group, always framed by one item below the range and one above it. Quarters
// therefore give 6 items, months 14 and days 368; an unknown code gives only the two frame items.
std::vector<std::string> pivot_group_items(uint8_t group_by, double start, double end, bool date1904) {
  std::vector<std::string> items;
  items.push_back("<" + short_date(start, date1904));
  switch (group_by) {
    case 1: {
      const auto first = serial_to_datetime(date1904, start);
      const int64_t y0 = first ? first->year : 1900;
      // `end` is the day after the data, so the last year comes from the day before it: data up to
      // 12/31/2020 has its end at 1/1/2021 and must not add a 2021 item.
      const auto last = serial_to_datetime(date1904, end - 1);
      const int64_t y1 = last ? std::max<int64_t>(y0, last->year) : y0;
      for (int64_t y = y0; y <= y1 && y - y0 < kMaxGroupYears; ++y) items.push_back(decimal_text(y));
      break;
    }
    case 2:
      for (int q = 1; q <= 4; ++q) items.push_back("Qtr" + decimal_text(q));
      break;
    case 3:
      for (const std::string_view m : kMonths) items.emplace_back(m);
      break;
    case 4:
      for (std::size_t m = 0; m < kMonths.size(); ++m)
        for (int d = 1; d <= kLeapMonthDays[m]; ++d) items.push_back(decimal_text(d) + "-" + std::string(kMonths[m]));
      break;
    default: break;
  }
  items.push_back(">" + short_date(end, date1904));
  return items;
}

// Works in a fixed order: name the columns, gather statistics, apply date grouping, map the axes,
// choose which columns list items, then write items and records, and append calculated fields
// last. Each step relies on the ones before it. Only an unresolved or oversized source fails; an
// unknown axis column gives an empty mapping instead.
std::expected<PivotCache, PivotSkip> build_pivot_cache(const Workbook& workbook, std::size_t sheet_index,
                                                       const PivotTable& pivot) {
  const auto source = resolve_pivot_source(workbook, pivot.source, sheet_index);
  if (!source) return std::unexpected(PivotSkip::UnknownSource);
  const RangeRef& range = source->range;
  // Checked before any cell is read, so an oversized source costs no scan.
  if (range.rows() * range.cols() > kMaxPivotSourceCells) return std::unexpected(PivotSkip::SourceTooLarge);
  const Sheet* sheet = workbook.sheet(source->sheet);
  if (!sheet) return std::unexpected(PivotSkip::UnknownSource);
  const bool date1904 = workbook.date_system == DateSystem::D1904;
  const auto columns = static_cast<std::size_t>(range.cols());

  PivotCache cache;
  cache.source_xml = source->source_xml;
  UniqueNames names;
  for (std::size_t k = 0; k < columns; ++k) {
    std::string name = header_text(scalar_of(sheet->value_at(range.start.row, range.start.col + uint32_t(k))));
    // Field names must not be empty; a blank header in the third column becomes "Column3". The
    // name still goes through UniqueNames, as a real header may read the same.
    if (name.empty()) name = "Column" + decimal_text(static_cast<int64_t>(k + 1));
    CacheField field;
    field.name = names.make(name);
    field.is_database = true;
    field.column = static_cast<uint32_t>(k);
    cache.fields.push_back(std::move(field));
  }

  // Data rows: every row under the header with something in it.
  std::vector<uint32_t> data_rows;
  for (uint32_t r = range.start.row + 1; r <= range.end.row; ++r) {
    bool any = false;
    for (std::size_t k = 0; k < columns && !any; ++k) any = cell_has_value(*sheet, r, range.start.col + uint32_t(k));
    if (!any) continue;
    data_rows.push_back(r);
    for (std::size_t k = 0; k < columns; ++k) {
      // Only kept rows reach this, so an empty cell counts as a blank of its column while a wholly
      // empty row counts for nothing.
      update_statistics(cache.fields[k], scalar_of(sheet->value_at(r, range.start.col + uint32_t(k))));
    }
  }
  cache.record_count = data_rows.size();

  // Date grouping only adds fields that are no database fields.
  const DatabaseFieldIndex database(cache.fields);
  apply_date_grouping(cache.fields, database, pivot, date1904);

  auto list = [&](std::size_t index) {
    // Date groups are skipped because their items are the group labels, and their records hold
    // dates inline.
    if (!cache.fields[index].is_date_group()) cache.fields[index].list_items = true;
  };
  for (const auto* axis : {&pivot.rows, &pivot.columns}) {
    for (const PivotField& pf : *axis) {
      const auto found = database.find(pf.source_col);
      if (!found) {
        // An empty entry keeps axis_fields in step with the pivot's rows followed by its columns,
        // one entry per axis field.
        cache.axis_fields.emplace_back();
        continue;
      }
      std::optional<std::size_t> mapped;
      if (pf.date_group != PivotDateGroup::None) {
        const auto code = static_cast<uint8_t>(pf.date_group);
        // Finds the field made for this column and this unit, which may be the column itself or
        // one added behind the database fields.
        for (std::size_t i = 0; i < cache.fields.size() && !mapped; ++i)
          if (cache.fields[i].is_date_group() && cache.fields[i].base == *found && cache.fields[i].group_by == code)
            mapped = i;
      }
      // Either no grouping was asked for or apply_date_grouping refused it; the plain column is
      // used and has to list its items.
      if (!mapped) {
        mapped = found;
        list(*found);
      }
      cache.axis_fields.push_back(mapped);
    }
  }
  for (const PivotFilter& filter : pivot.filters) {
    const auto on_axis = [&](const std::vector<PivotField>& axis) {
      return std::any_of(axis.begin(), axis.end(),
                         [&](const PivotField& pf) { return names_equal_caseless(pf.source_col, filter.source_col); });
    };
    // A column on an axis was already handled by the loop above.
    if (on_axis(pivot.rows) || on_axis(pivot.columns)) continue;
    if (const auto found = database.find(filter.source_col)) list(*found);
  }
  for (CacheField& f : cache.fields) {
    if (f.is_date_group()) f.list_items = false;
    else if (f.is_database && (f.has_text || f.has_bool || f.has_error)) f.list_items = true;
  }

  // Shared items, and the records when they fit, in one pass: an item is
  // indexed at its first appearance, which is also the first record that
  // refers to it.
  const bool records = pivot_records_fit(data_rows.size(), columns);
  std::string records_xml;
  std::string key;
  for (const uint32_t r : data_rows) {
    if (records) records_xml += "<r>";
    for (std::size_t k = 0; k < columns; ++k) {
      CacheField& f = cache.fields[k];
      // When the records are too large to write, only columns that list items still need their
      // cells read.
      if (!f.list_items && !records) continue;
      const Value v = scalar_of(sheet->value_at(r, range.start.col + uint32_t(k)));
      std::optional<uint32_t> position;
      if (f.list_items) {
        item_key(v, key);
        // With "A", "b", "a" in a column, the items are "A" and "b" and the records refer to 0, 1,
        // 0.
        if (const auto it = f.item_index.find(std::string_view(key)); it != f.item_index.end()) {
          position = it->second;
        } else if (f.items.size() < kMaxPivotSharedItems) {
          position = static_cast<uint32_t>(f.items.size());
          f.item_index.emplace(key, *position);
          f.items.push_back(v);
        }
      }
      if (!records) continue;
      if (position) {
        records_xml += "<x v=\"";
        append_decimal(records_xml, *position);
        records_xml += "\"/>";
      } else {
        append_inline_value(records_xml, v, f.is_date_group(), date1904);
      }
    }
    if (records) records_xml += "</r>";
  }
  // Having a value at all, even an empty string, is what tells the writers that records exist.
  if (records) cache.records_xml = std::move(records_xml);

  for (const PivotCalcField& calc : pivot.calculated_fields) {
    std::string_view formula = trim_unicode(calc.formula);
    // The stored formula has no equals sign: " = Price * Qty" becomes "Price * Qty". The second
    // trim removes the space after the sign, and a lone "=" ends up empty and is skipped.
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    formula = trim_unicode(formula);
    if (formula.empty() || trim_unicode(calc.name).empty()) continue;
    const bool taken = std::any_of(cache.fields.begin(), cache.fields.end(),
                                   [&](const CacheField& f) { return names_equal_caseless(f.name, calc.name); });
    // A calculated field whose name matches an existing field, ignoring case, is dropped; the
    // earlier field wins.
    if (taken) continue;
    CacheField field;
    field.name = calc.name;
    field.formula = std::string(formula);
    cache.fields.push_back(std::move(field));
  }
  return cache;
}

std::string pivot_cache_definition_xml(const PivotCache& cache, std::string_view records_id, bool date1904) {
  std::string out = cache_part_start("pivotCacheDefinition");
  // Tests only for presence, since write_pivot_caches has emptied the text by the time it calls
  // this. Without records the definition carries neither id nor count and says that no data is
  // saved.
  if (cache.records_xml) {
    out += " r:id=\"";
    out += records_id;
    out += "\" recordCount=\"";
    append_decimal(out, cache.record_count);
    out += '"';
  } else {
    out += " saveData=\"0\"";
  }
  out += " refreshOnLoad=\"1\" refreshedBy=\"Tabellium\" createdVersion=\"6\" refreshedVersion=\"6\" "
         "minRefreshableVersion=\"3\"><cacheSource type=\"worksheet\">";
  out += cache.source_xml;
  out += "</cacheSource><cacheFields count=\"";
  append_decimal(out, cache.fields.size());
  out += "\">";
  for (const CacheField& f : cache.fields) append_cache_field(out, f, date1904);
  out += "</cacheFields></pivotCacheDefinition>";
  return out;
}

// Must be called while the record text is still in the cache; write_pivot_caches does so before
// clearing it.
std::string pivot_cache_records_xml(const PivotCache& cache) {
  std::string out = cache_part_start("pivotCacheRecords");
  out += " count=\"";
  append_decimal(out, cache.record_count);
  out += "\">";
  if (cache.records_xml) out += *cache.records_xml;
  out += "</pivotCacheRecords>";
  return out;
}

void write_pivot_caches(PivotWriteContext& context, const Workbook& workbook, std::size_t sheet_index,
                        XlsxPackage& package, RelationshipList& sheet_relationships, Notices* notices) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (!sheet) return;
  const bool date1904 = workbook.date_system == DateSystem::D1904;
  for (std::size_t t = 0; t < sheet->pivots.size(); ++t) {
    const PivotTable& pivot = sheet->pivots[t];
    auto cache = build_pivot_cache(workbook, sheet_index, pivot);
    if (!cache) {
      // The report's cells are saved; only the pivot table behind them is
      // lost, which the user must hear about.
      if (notices) {
        push_notice(*notices, cache.error() == PivotSkip::SourceTooLarge
                                  ? "PivotTable \"" + pivot.name + "\" on sheet \"" + sheet->name +
                                        "\" was saved as plain cells: its source is larger than 10,000,000 cells"
                                  : "PivotTable \"" + pivot.name + "\" on sheet \"" + sheet->name +
                                        "\" was saved as plain cells: its source \"" + pivot.source +
                                        "\" cannot be found");
      }
      // Numbers are taken only below this point, so a skipped pivot leaves no gap in the part
      // names.
      continue;
    }
    // Derived from the caches written so far in the context, so numbering goes on from sheet to
    // sheet and the first cache is 1.
    const uint32_t n = static_cast<uint32_t>(context.caches.size() + 1);
    const std::string number = decimal_text(n);
    std::string records_id;
    // The records part is added first and its text then dropped, so that queued jobs do not hold
    // all the record XML in memory. The optional stays set, because the definition written
    // afterwards needs to know that records exist.
    if (cache->records_xml) {
      RelationshipList definition_rels;
      records_id = add_relationship(definition_rels, "pivotCacheRecords", "pivotCacheRecords" + number + ".xml");
      package.add_part("xl/pivotCache/_rels/pivotCacheDefinition" + number + ".xml.rels", std::nullopt,
                       write_relationships_xml(definition_rels));
      package.add_part("xl/pivotCache/pivotCacheRecords" + number + ".xml", kRecordsType,
                       pivot_cache_records_xml(*cache));
      *cache->records_xml = std::string();  // written: only the fact is kept
    }
    package.add_part("xl/pivotCache/pivotCacheDefinition" + number + ".xml", kDefinitionType,
                     pivot_cache_definition_xml(*cache, records_id, date1904));
    // The target is relative to the workbook's folder, without the "xl/" of the part name, because
    // write_pivot_cache_list makes a workbook relationship from it.
    context.caches.emplace_back(n, "pivotCache/pivotCacheDefinition" + number + ".xml");

    // Tables have a counter of their own in the context, separate from the cache number.
    const uint32_t m = ++context.table_counter;
    const std::string table_number = decimal_text(m);
    add_relationship(sheet_relationships, "pivotTable", "../pivotTables/pivotTable" + table_number + ".xml");
    RelationshipList table_rels;
    add_relationship(table_rels, "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition" + number + ".xml");
    package.add_part("xl/pivotTables/_rels/pivotTable" + table_number + ".xml.rels", std::nullopt,
                     write_relationships_xml(table_rels));
    // The table part itself is not added here; the job carries its path and everything needed for
    // it. The cache is moved out, so it must not be read after this.
    context.jobs.push_back(PivotTableJob{"xl/pivotTables/pivotTable" + table_number + ".xml", std::move(*cache),
                                         sheet_index, t, n});
  }
}

std::string write_pivot_cache_list(const PivotWriteContext& context, RelationshipList& workbook_relationships) {
  // With no caches the element is left out altogether rather than written empty.
  if (context.caches.empty()) return {};
  std::string out = "<pivotCaches>";
  for (const auto& [n, target] : context.caches) {
    // Adds the relationship and uses the id it returns, so the list and the workbook's
    // relationships agree; a second call would add them again.
    const std::string id = add_relationship(workbook_relationships, "pivotCacheDefinition", target);
    out += "<pivotCache";
    append_decimal_attr(out, "cacheId", n);
    append_text_attr(out, "r:id", id);
    out += "/>";
  }
  out += "</pivotCaches>";
  return out;
}

}  // namespace tavix
