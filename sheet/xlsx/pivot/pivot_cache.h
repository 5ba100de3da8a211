// The pivot cache of a pivot table, built when the workbook is saved as
// XLSX. The model keeps no cache: a pivot table names its source and its
// fields, and the report is recomputed from the source. The file wants the
// cache, so one is made from the current source cells: a field per source
// column (plus date-grouping and calculated fields), the shared items of
// the fields that need them and a record per data row.
//
// Order per sheet: resolve the source -> header names -> data rows and
// statistics -> date grouping -> which fields list items -> shared items ->
// records -> calculated fields -> cache parts and relationships -> a queued
// job for the pivot table writer (pivot_table_writer.h).
//
// Limits: a source of more than 10,000,000 cells is not written; records
// only while data rows × source columns stay within 2,000,000; at most
// 1,048,576 shared items a field (further values go inline in records).
#pragma once

#include "sheet/core/value.h"
#include "sheet/xlsx/notices.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

class Workbook;
struct PivotTable;
struct XlsxPackage;
struct PackageRelationship;
using RelationshipList = std::vector<PackageRelationship>;

inline constexpr uint64_t kMaxPivotSourceCells = 10'000'000;
inline constexpr uint64_t kMaxPivotRecordCells = 2'000'000;
inline constexpr std::size_t kMaxPivotSharedItems = std::size_t{1} << 20;

// Date-grouping codes as the cache and table parts carry them: 0 none,
// 1 years, 2 quarters, 3 months, 4 days.
enum class CacheFieldKind : uint8_t { Plain, DateGroup, DateGroupWithParent };

struct CacheField {
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  CacheFieldKind kind = CacheFieldKind::Plain;
  std::string name;
  std::optional<std::string> formula;  // calculated fields only
  bool is_database = false;            // taken from a source column
  uint32_t column = 0;                 // offset from the source's left edge

  // Statistics over the data rows (min and max over numbers only).
  double min = 0;
  double max = 0;
  bool has_blank = false;
  bool has_text = false;
  bool has_number = false;
  bool has_non_integer = false;
  bool has_bool = false;
  bool has_error = false;
  bool has_long_text = false;

  // Shared items in first-seen order, and each item key's position.
  std::vector<Value> items;
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> item_index;
  bool list_items = false;

  // Date-group kinds only.
  uint32_t base = 0;
  uint32_t parent = 0;
  uint8_t group_by = 0;
  double start = 0;
  double end = 0;
  std::vector<std::string> group_items;

  bool is_date_group() const noexcept { return kind != CacheFieldKind::Plain; }
};

struct PivotCache {
  std::vector<CacheField> fields;
  // One entry per row field then per column field of the pivot table:
  // the cache field it shows, none when its name matches no field.
  std::vector<std::optional<std::size_t>> axis_fields;
  std::string source_xml;
  uint64_t record_count = 0;
  std::optional<std::string> records_xml;  // the `r` elements, when written
};

// A pivot table whose definition part is still to be written.
struct PivotTableJob {
  std::string part;  // "xl/pivotTables/pivotTable{m}.xml"
  PivotCache cache;
  std::size_t sheet = 0;
  std::size_t table = 0;  // index among the sheet's pivot tables
  uint32_t cache_number = 0;
};

// One per package write, filled sheet by sheet.
struct PivotWriteContext {
  // (cache number, workbook-relative target of the definition part).
  std::vector<std::pair<uint32_t, std::string>> caches;
  std::vector<PivotTableJob> jobs;
  uint32_t table_counter = 0;
};

// Why a pivot table was left out of the package; none when it is written.
enum class PivotSkip : uint8_t { UnknownSource, SourceTooLarge };

// The cache of `pivot` (on sheet `sheet_index`) from the current source
// cells, or why it cannot be made.
std::expected<PivotCache, PivotSkip> build_pivot_cache(const Workbook& workbook, std::size_t sheet_index,
                                                       const PivotTable& pivot);

// The label the pivot engine shows for a shared item: General number text,
// "TRUE"/"FALSE", the error's text, the text itself, "(blank)" for a blank.
std::string pivot_item_label(const Value& item);
// The item labels of a cache field: its group items when date-grouped,
// else the labels of its shared items.
std::vector<std::string> cache_field_labels(const CacheField& field);

// Whether the records of a cache are written (the limit above, overflow
// counting as past it).
bool pivot_records_fit(uint64_t data_rows, uint64_t database_fields);

// The texts of the `groupItems` of a date grouping from `start` to `end`.
std::vector<std::string> pivot_group_items(uint8_t group_by, double start, double end, bool date1904);

// The pivot cache definition part of a built cache; `records_id` is the
// relationship id of its records part when the records are written.
std::string pivot_cache_definition_xml(const PivotCache& cache, std::string_view records_id, bool date1904);
std::string pivot_cache_records_xml(const PivotCache& cache);

// For every pivot table of the sheet, in order: builds its cache, stores the
// cache parts, adds the pivot table relationship to `sheet_relationships`
// and queues the table for the pivot table writer. A table that cannot be
// written stays in the sheet as its report cells; `notices` then names it.
void write_pivot_caches(PivotWriteContext& context, const Workbook& workbook, std::size_t sheet_index,
                        XlsxPackage& package, RelationshipList& sheet_relationships, Notices* notices);

// The `pivotCaches` element of the workbook part, adding the workbook's
// relationships to the cache definitions; "" when no cache was written.
std::string write_pivot_cache_list(const PivotWriteContext& context, RelationshipList& workbook_relationships);

}  // namespace tavix
