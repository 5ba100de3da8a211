/*
 * Routes each top-level worksheet element to the reader for its kind and looks up relationships by
 * id. finish_worksheet calls the dispatcher for the root's children in document order, with one
 * WorksheetWalk for the whole sheet, so what an earlier element leaves in the walk is there for
 * later ones. The comments are read last, through a separate entry point.
 */
#include "sheet/xlsx/detail/worksheet_elements.h"

#include "sheet/xlsx/detail/cond_format_reader.h"
#include "sheet/xlsx/detail/ext_list_reader.h"
#include "sheet/xlsx/detail/merges_links_reader.h"
#include "sheet/xlsx/detail/notes_reader.h"
#include "sheet/xlsx/detail/page_setup_reader.h"
#include "sheet/xlsx/detail/sheet_views_reader.h"
#include "sheet/xlsx/detail/tables_reader.h"
#include "sheet/xlsx/detail/validation_reader.h"

namespace tavix {

// Returns null for an unknown id. The index holds pointers into `relationships`, so that vector
// must stay alive and unmoved while the result or the walk is in use.
const RelationshipRecord* relationship_with_id(WorksheetWalk& walk, const std::vector<RelationshipRecord>& relationships,
                                               std::string_view id) {
  // The index is rebuilt when the vector's address or its size differs from last time. Editing a
  // record in place changes neither, so the index would go stale.
  if (walk.indexed_relationships != &relationships || walk.indexed_relationship_count != relationships.size()) {
    walk.relationship_index.clear();
    // try_emplace keeps the first record when an id occurs twice.
    for (const RelationshipRecord& r : relationships) walk.relationship_index.try_emplace(r.id, &r);
    walk.indexed_relationships = &relationships;
    walk.indexed_relationship_count = relationships.size();
  }
  const auto it = walk.relationship_index.find(id);
  return it == walk.relationship_index.end() ? nullptr : it->second;
}

std::expected<void, SpreadsheetFileError> read_worksheet_element(
    XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships,
    const SheetXmlElement& element, WorksheetWalk& walk) {
  const std::string_view name = element.name;
  if (name == "sheetPr") {
    read_sheet_properties(context, sheet, element, walk);
  } else if (name == "sheetViews") {
    read_sheet_views(sheet, element);
  } else if (name == "sheetFormatPr") {
    // read_worksheet_rows also hands this element to the same reader as soon as it is complete,
    // because row heights are judged against the default it sets.
    read_sheet_format(sheet, element, context.column_width_scale);
  } else if (name == "cols") {
    read_columns(context, sheet, element, walk);
  } else if (name == "sheetProtection") {
    read_sheet_protection(sheet, element);
  } else if (name == "protectedRanges") {
    read_protected_ranges(sheet, element);
  } else if (name == "autoFilter") {
    read_sheet_auto_filter(context, sheet, element);
  } else if (name == "mergeCells") {
    read_merge_cells(sheet, element);
  } else if (name == "conditionalFormatting") {
    read_conditional_formatting(context, sheet, element, walk);
  } else if (name == "dataValidations") {
    read_data_validations(sheet, element);
  } else if (name == "hyperlinks") {
    read_hyperlinks(context, sheet, relationships, element, walk);
  } else if (name == "printOptions") {
    read_print_options(sheet, element);
  } else if (name == "pageMargins") {
    read_page_margins(sheet, element);
  } else if (name == "pageSetup") {
    read_page_setup(sheet, element, walk);
  } else if (name == "headerFooter") {
    read_header_footer(sheet, element);
  } else if (name == "rowBreaks") {
    read_row_breaks(sheet, element);
  } else if (name == "colBreaks") {
    read_col_breaks(sheet, element);
  } else if (name == "tableParts") {
    // The only branch whose result is passed on; an error here makes finish_worksheet give up the
    // sheet.
    return read_table_parts(context, sheet, relationships, element, walk);
  } else if (name == "extLst") {
    read_extension_list(context, sheet, element, walk);
  }
  return {};
}

// Reached only when the walk ended without an error, since finish_worksheet returns early
// otherwise.
std::expected<void, SpreadsheetFileError> read_worksheet_comments(
    XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships) {
  return read_sheet_comments(context, sheet, relationships);
}

}  // namespace tavix
