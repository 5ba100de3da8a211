/*
 * Resolves a source text to a rectangle, its sheet and the element that names it.
 * resolve_pivot_source tries a table name first, then a reference, then a defined name, whose
 * formula goes through the same function again. A defined name keeps the range and sheet found
 * inside it and replaces only the element.
 */
#include "sheet/xlsx/pivot/pivot_source.h"

#include "sheet/core/text.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/pivot_refs.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

std::string reference_source_xml(const RangeRef& range, std::string_view sheet_name) {
  std::string out = "<worksheetSource ref=\"";
  out += range.to_a1();
  out += "\" sheet=\"";
  append_escaped_xml_attr(out, sheet_name);
  out += "\"/>";
  return out;
}

std::string name_source_xml(std::string_view name) {
  std::string out = "<worksheetSource name=\"";
  append_escaped_xml_attr(out, name);
  out += "\"/>";
  return out;
}

// "'It''s'" -> "It's"; a name without quotes stays as it is.
std::string unquote_sheet_part(std::string_view part) {
  if (part.size() >= 2 && part.front() == '\'' && part.back() == '\'') part = part.substr(1, part.size() - 2);
  return undouble_apostrophes(part);
}

std::optional<PivotSource> table_source(const Workbook& workbook, const TableLocation& where) {
  const Sheet* sheet = workbook.sheet(where.sheet);
  if (!sheet || where.table >= sheet->tables.size()) return std::nullopt;
  const Table& table = sheet->tables[where.table];
  if (!table.header_row) return std::nullopt;
  uint32_t bottom = table.range.end.row;
  // A totals row is no source data: A1:C10 with totals gives A1:C9. The comparison keeps a one-row
  // table from ending above its start.
  if (table.totals_row && bottom > table.range.start.row) --bottom;
  PivotSource source;
  source.range = RangeRef::from_corners(table.range.start.row, table.range.start.col, bottom, table.range.end.col);
  source.sheet = where.sheet;
  source.source_xml = is_plain_source_name(table.name) ? name_source_xml(table.name)
                                                        : reference_source_xml(source.range, sheet->name);
  return source;
}

}  // namespace

std::optional<PivotSource> resolve_pivot_source(const Workbook& workbook, std::string_view text,
                                                std::size_t default_sheet, unsigned depth) {
  text = trim_unicode(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim_unicode(text);
  // Depths 0 to 4 are resolved and 5 is refused, which also ends names that refer to each other in
  // a circle.
  if (depth > kMaxPivotSourceDepth || text.empty()) return std::nullopt;

  if (const auto table = workbook.find_table(text)) return table_source(workbook, *table);

  // The last "!" is the separator, since a quoted sheet name may hold one: "'a!b'!C1" splits into
  // "'a!b'" and "C1".
  const std::size_t bang = text.rfind('!');
  std::optional<std::string> sheet_part;
  std::string_view range_part = text;
  if (bang != std::string_view::npos) {
    sheet_part = unquote_sheet_part(text.substr(0, bang));
    range_part = text.substr(bang + 1);
  }

  if (const auto parsed = parse_range_ref(range_part)) {
    std::size_t sheet_index = default_sheet;
    if (sheet_part) {
      const auto found = workbook.sheet_index(*sheet_part);
      if (!found) return std::nullopt;
      sheet_index = *found;
    }
    const Sheet* sheet = workbook.sheet(sheet_index);
    if (!sheet) return std::nullopt;
    RangeRef range = *parsed;
    // A whole-column reference is cut to the used cells: A:C on a sheet used in A1:D20 becomes
    // A1:C20. No overlap gives none.
    if (range.is_whole_columns() || range.is_whole_rows()) {
      const auto used = sheet->used_range();
      if (!used) return std::nullopt;
      const auto common = RangeRef::intersect(range, *used);
      if (!common) return std::nullopt;
      range = *common;
    }
    return PivotSource{range, sheet_index, reference_source_xml(range, sheet->name)};
  }
  // A sheet part is only accepted before a reference, so the defined name lookup sees unqualified
  // text.
  if (sheet_part) return std::nullopt;

  const DefinedName* name = workbook.defined_name(text, default_sheet);
  if (!name) return std::nullopt;
  auto inner = resolve_pivot_source(workbook, name->formula, default_sheet, depth + 1);
  if (!inner) return std::nullopt;
  // A name scoped to a sheet is written as the range it leads to, on the sheet where that range
  // lies, which need not be default_sheet.
  if (name->scope) {
    const Sheet* sheet = workbook.sheet(inner->sheet);
    inner->source_xml = reference_source_xml(inner->range, sheet ? sheet->name : std::string());
  } else {
    inner->source_xml = name_source_xml(name->name);
  }
  return inner;
}

}  // namespace tavix
