// Pivot tables of an XLSX package turned back into model records, so that
// they can be recomputed, edited and saved. Only the definitions are read:
// the pivot table part and its cache definition; the cache records never
// are (the model recomputes the report from the source). What the model
// cannot hold is dropped with a notice; a pivot table it cannot hold at all
// is not created, and its report stays in the sheet as plain cells.
//
// Order: workbook part -> cache ids (read_pivot_cache_ids) -> per sheet,
// after its worksheet part: the sheet's pivot table relationships -> each
// table part -> its cache definition (parsed once however many tables
// share it) -> the PivotTable record.
#pragma once

#include "sheet/model/tables.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct XlsxReadContext;

// At most this many cache fields are read from a cache definition.
inline constexpr std::size_t kMaxReadCacheFields = 16'384;

// A cache definition as the table reader needs it.
struct ReadCache {
  std::string source;  // PivotTable::source
  // The parsed part, which `fields` point into.
  std::shared_ptr<const SheetXmlElement> root;
  std::vector<const SheetXmlElement*> fields;
  // Per field: the labels its items are shown by (its group items when it
  // has some, else its shared items).
  std::vector<std::vector<std::string>> labels;
};

// One per workbook read.
struct PivotReadContext {
  std::map<uint32_t, std::string> cache_targets;  // cacheId -> part name
  // Part name -> the cache, or none when it cannot be used.
  std::map<std::string, std::optional<ReadCache>> cache_memo;
  uint32_t next_id = 1;
  CustomNumberFormats custom_formats;
};

// The `pivotCaches` of the workbook part, with their relationships.
PivotReadContext read_pivot_cache_ids(const SheetXmlElement& workbook,
                                      const std::vector<RelationshipRecord>& workbook_relationships);

// The label of one shared or group item element (`n`, `s`, `d`, `b`, `m`,
// `e`) as the pivot engine shows it.
std::string pivot_item_element_label(const SheetXmlElement& item, bool date1904);

// The parse of one cache definition; none, after its notice, when no pivot
// table can be built on it.
std::optional<ReadCache> read_pivot_cache_definition(XlsxReadContext& context, std::string_view target,
                                                     std::shared_ptr<const SheetXmlElement> root,
                                                     std::string_view sheet_name);

// The PivotTable a definition part describes over `cache`, or none (after
// its notice) when it has no usable location. Raises `pivots.next_id`.
std::optional<PivotTable> read_pivot_table_definition(XlsxReadContext& context, PivotReadContext& pivots,
                                                      const SheetXmlElement& definition, const ReadCache& cache);

// The pivot tables of a sheet whose worksheet part is `sheet_part`. A
// failure of the package itself is returned; the caller then keeps none.
std::expected<std::vector<PivotTable>, SpreadsheetFileError> read_sheet_pivot_tables(
    XlsxReadContext& context, PivotReadContext& pivots, std::string_view sheet_name, std::string_view sheet_part);

}  // namespace tavix
