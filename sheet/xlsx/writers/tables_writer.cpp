/*
 * Writes one table part per table of a worksheet and the element by which the sheet refers to
 * them. For each table, append_table_parts takes numbers from the package's counters, settles the
 * name, builds the XML, and adds the part and a relationship to it. The relationship ids are
 * collected on the way and written to the sheet's text at the end. Filters may use the package's
 * differential formats, so the styles part has to follow.
 */
#include "sheet/xlsx/writers/tables_writer.h"

#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/rule_names.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/table_names.h"
#include "sheet/xlsx/writers/validation_writer.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

namespace {

// The filter range of a table: its range without the totals row.
RangeRef table_filter_range(const Table& t) {
  // A1:C10 with a totals row gives A1:C9. The comparison keeps the header row in the range when
  // the table is one row high.
  uint32_t last = t.range.end.row;
  if (t.totals_row && last > t.range.start.row) --last;
  return RangeRef::from_corners(t.range.start.row, t.range.start.col, last, t.range.end.col);
}


void append_table_column(std::string& out, const Table& t, std::size_t k, const std::string& name) {
  // Null when the range has more columns than there are records; such a column is written with
  // just its id and name.
  const TableColumn* col = k < t.columns.size() ? &t.columns[k] : nullptr;
  out += "<tableColumn id=\"";
  append_decimal(out, k + 1);
  out += '"';
  if (col && col->unique_name) append_text_attr(out, "uniqueName", *col->unique_name);
  // The underscore escapes are applied to the raw name first; append_text_attr then does the XML
  // escaping on the result.
  append_text_attr(out, "name", encode_underscore_escapes(name));
  if (col && t.totals_row) {
    if (col->totals == TotalsFunction::None) {
      if (col->totals_label) append_text_attr(out, "totalsRowLabel", *col->totals_label);
    } else {
      out += " totalsRowFunction=\"";
      out += value_names::name_of(rule_names::kTotalsFunctionNames, col->totals);
      out += '"';
    }
  }
  // The children are gathered first so that close_element can end the tag at once when there are
  // none.
  std::string children;
  if (col) {
    if (col->formula && !col->formula->empty()) {
      children += "<calculatedColumnFormula>";
      append_escaped_xml_text(children, formula_to_file_text(*col->formula));
      children += "</calculatedColumnFormula>";
    }
    // For a custom function the totals_label field holds the formula; with no function it is the
    // plain label written above.
    if (t.totals_row && col->totals == TotalsFunction::Custom && col->totals_label) {
      children += "<totalsRowFormula>";
      append_escaped_xml_text(children, formula_to_file_text(*col->totals_label));
      children += "</totalsRowFormula>";
    }
    if (col->xml) {
      children += "<xmlColumnPr mapId=\"";
      append_decimal(children, col->xml->map_id);
      children += "\" xpath=\"";
      append_escaped_xml_attr(children, col->xml->xpath);
      children += '"';
      if (col->xml->denormalized) children += " denormalized=\"1\"";
      children += " xmlDataType=\"";
      append_escaped_xml_attr(children, col->xml->data_type);
      children += "\"/>";
    }
  }
  close_element(out, "tableColumn", children);
}

}  // namespace

void append_table_parts(std::string& out, const std::vector<WrittenTable>& tables, XlsxPackage& package,
                        RelationshipList& relationships) {
  // A sheet without tables gets no tableParts element, and the counters stay put.
  if (tables.empty()) return;
  // One namer for the whole call, so names are made distinct among the tables passed in.
  TableNamer namer;
  std::vector<std::string> ids;
  for (const WrittenTable& w : tables) {
    const Table& t = *w.table;
    // The part number goes into the file name, the id into the XML and any replacement name. Both
    // counters live in the package, so numbering continues from one call to the next.
    const uint32_t p = ++package.table_part_count;
    const uint32_t id = ++package.table_id_count;
    const std::string name = namer.name(t.name, id);

    std::string part(kXmlPartHeader);
    append_root_start(part, "table", {{"", xlsx_names::kSpreadsheetMl}});
    append_decimal_attr(part, "id", id);
    part += " name=\"";
    append_escaped_xml_attr(part, name);
    part += "\" displayName=\"";
    append_escaped_xml_attr(part, name);
    part += "\" ref=\"";
    append_range_a1(part, t.range);
    part += '"';
    if (!t.header_row) part += " headerRowCount=\"0\"";
    part += t.totals_row ? " totalsRowCount=\"1\"" : " totalsRowShown=\"0\"";
    if (t.table_type) append_text_attr(part, "tableType", *t.table_type);
    if (t.connection_id) append_decimal_attr(part, "connectionId", *t.connection_id);
    part += '>';
    // The filter needs a header row to sit in, so a table without one gets none, whatever
    // filter_button says.
    if (t.header_row && t.filter_button) part += write_auto_filter(table_filter_range(t), t.filter, package.dxfs);
    part += "<tableColumns count=\"";
    append_decimal(part, w.column_names.size());
    part += "\">";
    for (std::size_t k = 0; k < w.column_names.size(); ++k) append_table_column(part, t, k, w.column_names[k]);
    part += "</tableColumns><tableStyleInfo name=\"";
    if (t.style.empty())
      part += "TableStyleMedium2";
    else
      append_escaped_xml_attr(part, t.style);
    // These strings begin with the quote that closes the value before them and leave their own
    // open; the closing text after the last one ends it.
    part += t.first_col ? "\" showFirstColumn=\"1" : "\" showFirstColumn=\"0";
    part += t.last_col ? "\" showLastColumn=\"1" : "\" showLastColumn=\"0";
    part += t.banded_rows ? "\" showRowStripes=\"1" : "\" showRowStripes=\"0";
    part += t.banded_cols ? "\" showColumnStripes=\"1" : "\" showColumnStripes=\"0";
    part += "\"/></table>";

    const std::string target = "tables/table" + std::to_string(p) + ".xml";
    package.add_part("xl/" + target, "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml",
                     std::move(part));
    // The part is named from the package root, but the relationship is relative to the worksheet's
    // folder: xl/tables/table1.xml is reached as ../tables/table1.xml.
    ids.push_back(add_relationship(relationships, "table", "../" + target));
  }
  // Written after the loop, when the ids are known; the entries follow the order of the tables.
  out += "<tableParts count=\"";
  append_decimal(out, ids.size());
  out += "\">";
  for (const std::string& id : ids) {
    out += "<tablePart r:id=\"";
    out += id;
    out += "\"/>";
  }
  out += "</tableParts>";
}

}  // namespace tavix
