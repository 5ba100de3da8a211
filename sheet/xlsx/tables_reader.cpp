/*
 * Reads the table parts that a worksheet's tablePart elements point to and appends one Table to
 * the sheet for each usable part. read_table_parts resolves an element's id to a relationship and
 * loads the XML tree behind it; read_table fills the Table from that root and calls
 * read_table_column for its columns. Elements that lack what is needed are skipped, while an error
 * from loading a part ends the read. The id counter in the context is shared state, so ids follow
 * the order in which tables are accepted.
 */
#include "sheet/xlsx/detail/tables_reader.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/filter_password_reader.h"
#include "sheet/xlsx/detail/rule_names.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

#include <array>
#include <limits>
#include <utility>

namespace tavix {

using sheet_elements::flag_true;

namespace {

// Trims the text before normalise_file_formula sees it, so line breaks around the formula in the
// XML do not reach it.
std::optional<std::string> child_formula(const SheetXmlElement& element, std::string_view name) {
  const SheetXmlElement* c = element.child(name);
  if (!c) return std::nullopt;
  return normalise_file_formula(trim_unicode(c->text));
}

std::optional<Table> read_table(XlsxReadContext& context, const SheetXmlElement& root) {
  const auto range = sheet_elements::ref_range(root);
  // Leaves before an id is taken, so a root without a usable range uses up no table id.
  if (!range) return std::nullopt;
  Table t;
  t.range = *range;
  if (auto display = root.attr_text("displayName")) {
    t.name = std::string(*display);
  } else {
    t.name = std::string(root.attr_text("name").value_or("Table"));
  }
  // The defaults differ: with neither attribute present the table has a header row and no totals
  // row, and a count of 0 turns either off.
  const auto header = root.attr_u32("headerRowCount");
  t.header_row = !header || *header != 0;
  const auto totals = root.attr_u32("totalsRowCount");
  t.totals_row = totals && *totals != 0;
  if (const SheetXmlElement* columns = root.child("tableColumns")) {
    for (const SheetXmlElement& c : columns->children) {
      if (c.name == "tableColumn") t.columns.push_back(read_table_column(c));
    }
  }
  if (const SheetXmlElement* info = root.child("tableStyleInfo")) {
    t.style = std::string(info->attr_text("name").value_or(""));
    t.banded_rows = flag_true(*info, "showRowStripes");
    t.banded_cols = flag_true(*info, "showColumnStripes");
    t.first_col = flag_true(*info, "showFirstColumn");
    t.last_col = flag_true(*info, "showLastColumn");
  }
  // The button is on whenever the element exists, even if its criteria cannot be read.
  if (const SheetXmlElement* filter = root.child("autoFilter")) {
    t.filter_button = true;
    if (auto read = read_auto_filter(context, *filter)) t.filter = std::move(read->criteria);
  }
  if (root.attr_text("tableType") == "xml") {
    t.table_type = "xml";
    t.connection_id = root.attr_u32("connectionId");
  }
  t.id = context.next_table_id;
  // Stops at the largest uint32_t, since adding one there would wrap the counter to 0.
  if (context.next_table_id != std::numeric_limits<uint32_t>::max()) ++context.next_table_id;
  return t;
}

}  // namespace

TableColumn read_table_column(const SheetXmlElement& element) {
  TableColumn col;
  if (auto fn = value_names::value_named<TotalsFunction>(rule_names::kTotalsFunctionNames,
                                                        element.attr_text("totalsRowFunction")))
    col.totals = *fn;
  // For a custom function totals_label holds the formula and the label attribute is not read; this
  // needs col.totals to be set first.
  if (col.totals == TotalsFunction::Custom) {
    col.totals_label = child_formula(element, "totalsRowFormula");
  } else if (auto label = element.attr_text("totalsRowLabel")) {
    col.totals_label = std::string(*label);
  }
  col.name = decode_underscore_escapes(element.attr_text("name").value_or(""));
  col.formula = child_formula(element, "calculatedColumnFormula");
  if (auto unique = element.attr_text("uniqueName")) col.unique_name = std::string(*unique);
  if (const SheetXmlElement* xml = element.child("xmlColumnPr")) {
    const auto map_id = xml->attr_u32("mapId");
    const auto xpath = xml->attr_text("xpath");
    if (map_id && xpath) {
      col.xml = XmlColumnPr{*map_id, std::string(*xpath), std::string(xml->attr_text("xmlDataType").value_or("string")),
                            flag_true(*xml, "denormalized")};
    }
  }
  return col;
}

std::expected<void, SpreadsheetFileError> read_table_parts(XlsxReadContext& context, Sheet& sheet,
                                                           const std::vector<RelationshipRecord>& relationships,
                                                           const SheetXmlElement& element, WorksheetWalk& walk) {
  for (const SheetXmlElement& part : element.children) {
    if (part.name != "tablePart") continue;
    const auto id = part.attr_text("id");
    if (!id) continue;
    const RelationshipRecord* rel = relationship_with_id(walk, relationships, *id);
    if (!rel) continue;
    auto tree = sheet_elements::read_related_part_tree(context, rel->target);
    // An error leaves the tables already appended in the sheet; an empty tree below skips just
    // this part.
    if (!tree) return std::unexpected(tree.error());
    if (!*tree) continue;
    if (auto table = read_table(context, **tree)) sheet.tables.push_back(std::move(*table));
  }
  return {};
}

}  // namespace tavix
