/*
 * Assembles the workbook part from the model, from state gathered in the package record and from
 * text fragments the caller has already built. The sheet entries are such a fragment: they are
 * appended one by one beforehand and arrive joined in the inputs. Defined names, print settings
 * and calculation settings are rendered here directly. Model sheet indexes pass through one
 * conversion before they are written, so that the active tab and the sheet-scoped names agree on
 * where the kept chart sheets stand.
 */
#include "sheet/xlsx/writers/workbook_part.h"

#include <algorithm>
#include <set>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/formula/print.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/writers/protection_writer.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/detail/workbook_reader.h"

namespace tavix {
namespace {

// Rows are zero-based in the model and one-based in the file, so row 0 gives "$1". Widening before
// the addition keeps the largest 32-bit value from wrapping to 0.
void append_row(std::string& out, uint32_t row) {
  out += '$';
  append_decimal(out, uint64_t{row} + 1);
}

void append_col(std::string& out, uint32_t col) {
  out += '$';
  out += column_letters(col);
}

void append_local_sheet_id(std::string& out, std::size_t file_index) {
  append_decimal_attr(out, "localSheetId", file_index);
}

}  // namespace

// With chart sheets at positions 0 and 2 the file order is chart, sheet 0, sheet 1, chart, sheet
// 2. Index 0 therefore becomes 1, index 1 becomes 2 and index 2 becomes 4. Two chart sheets at the
// same position count twice.
std::size_t file_sheet_index(std::size_t index, const std::vector<std::size_t>& chart_sheet_positions) {
  std::size_t shift = 0;
  for (const std::size_t p : chart_sheet_positions)
    if (p <= index) ++shift;
  return index + shift;
}

void append_sheet_entry(std::string& out, const Sheet& sheet, uint32_t sheet_id, std::string_view rel_id,
                        bool show) {
  out += "<sheet name=\"";
  // Validation refuses longer names; the cut only guards a caller that did
  // not validate. 31 characters, not bytes.
  std::string_view name = sheet.name;
  // A step takes one lead byte and then its UTF-8 continuation bytes (10xxxxxx), so cut ends on a
  // character boundary: a two-byte letter moves cut by 2 and chars by 1. The cut comes before the
  // escaping, so an escape's extra characters do not count towards the 31.
  std::size_t chars = 0, cut = 0;
  while (cut < name.size() && chars < 31) {
    ++cut;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
    ++chars;
  }
  // The name as the workbook has it: a character the attribute cannot
  // carry (a control character read from another format) goes as its
  // _xHHHH_ escape, never dropped, so that two names never become one.
  append_escaped_xml_attr(out, encode_underscore_escapes(name.substr(0, cut)));
  out += "\" sheetId=\"";
  append_decimal(out, sheet_id);
  out += '"';
  // The two hidden states are written only when show is false; a visible sheet has no state
  // attribute, which the format reads as visible.
  if (!show && sheet.visibility == SheetVisibility::Hidden) out += " state=\"hidden\"";
  if (!show && sheet.visibility == SheetVisibility::VeryHidden) out += " state=\"veryHidden\"";
  out += " r:id=\"";
  out += rel_id;
  out += "\"/>";
}

std::string range_reference_text(const RangeRef& range) {
  // The corners may come in either order; from here on r1, c1 are the smaller and r2, c2 the
  // larger ones.
  const uint32_t r1 = std::min(range.start.row, range.end.row), r2 = std::max(range.start.row, range.end.row);
  const uint32_t c1 = std::min(range.start.col, range.end.col), c2 = std::max(range.start.col, range.end.col);
  const bool all_cols = c1 == 0 && c2 == kMaxCol;
  const bool all_rows = r1 == 0 && r2 == kMaxRow;
  std::string out;
  // The short forms need exactly one direction to be complete. A range covering the whole sheet
  // meets both tests and falls through to the cell form. A single whole row still names both ends,
  // as "$2:$2".
  if (all_cols && !all_rows) {
    append_row(out, r1);
    out += ':';
    append_row(out, r2);
  } else if (all_rows && !all_cols) {
    append_col(out, c1);
    out += ':';
    append_col(out, c2);
  } else {
    append_col(out, c1);
    append_row(out, r1);
    if (r1 != r2 || c1 != c2) {
      out += ':';
      append_col(out, c2);
      append_row(out, r2);
    }
  }
  return out;
}

// Attributes are written for departures from the format's defaults: automatic mode, no iteration
// and full precision add nothing.
std::string calc_properties_xml(const CalcSettings& calc, bool full_calc_on_load) {
  std::string out = "<calcPr calcId=\"191029\"";
  if (calc.mode == CalcMode::AutomaticExceptTables) out += " calcMode=\"autoNoTable\"";
  if (calc.mode == CalcMode::Manual) out += " calcMode=\"manual\"";
  if (calc.iterative) out += " iterate=\"1\"";
  // 100 iterations and a change of 0.001 are the defaults. They are spelled out when iteration is
  // on, and a differing value is kept even when it is off, so that the setting survives.
  if (calc.iterative || calc.max_iterations != 100) append_decimal_attr(out, "iterateCount", calc.max_iterations);
  // `!=` also holds for a NaN, which must not pass for the default.
  if (calc.iterative || calc.max_change != 0.001) append_number_attr(out, "iterateDelta", calc.max_change);
  if (calc.precision_as_displayed) out += " fullPrecision=\"0\"";
  if (full_calc_on_load) out += " fullCalcOnLoad=\"1\"";
  out += "/>";
  return out;
}

// Gathers names from three sources in a fixed order: the workbook's own names, the formulas
// collected for charts, and the print areas and titles of the sheets. The enclosing element is
// added last, once it is known that something was written.
std::string defined_names_xml(const Workbook& workbook, const XlsxPackage& package,
                              const std::vector<std::size_t>& chart_sheet_positions) {
  std::string out;
  const std::size_t sheet_count = workbook.sheets.size();
  // The first of two names equal without regard to ASCII case in one scope
  // wins; a later one would make the file's names ambiguous.
  std::set<std::pair<std::string, std::optional<uint64_t>>> seen;
  for (const DefinedName& n : *workbook.names) {
    // A name no program accepts (a control character cannot even be held by
    // the attribute) would come back as another name or none.
    if (!is_valid_defined_name(n.name)) continue;
    // A scope past the last sheet has no worksheet to refer to, so the name is dropped rather than
    // turned into a workbook-wide one.
    if (n.scope && *n.scope >= sheet_count) continue;
    // The key holds the scope too, so "Rate" for the workbook and "rate" for one sheet both stay,
    // while a second "RATE" in the same scope goes. Names skipped above do not claim a key.
    if (!seen.emplace(ascii_lower(n.name), n.scope).second) continue;
    out += "<definedName name=\"";
    append_escaped_xml_attr(out, n.name);
    out += '"';
    if (n.scope) append_local_sheet_id(out, file_sheet_index(static_cast<std::size_t>(*n.scope), chart_sheet_positions));
    if (n.hidden) out += " hidden=\"1\"";
    if (!n.comment.empty()) append_text_attr(out, "comment", n.comment);
    out += '>';
    append_escaped_xml_text(out, formula_to_file_text(n.formula));
    out += "</definedName>";
  }
  // The number in the name is the formula's position in the list, so the list must keep its order
  // for references to these names to hold.
  for (std::size_t j = 0; j < package.chart_name_formulas.size(); ++j) {
    out += "<definedName name=\"_xlchart.v1.";
    append_decimal(out, j);
    out += "\" hidden=\"1\">";
    append_escaped_xml_text(out, formula_to_file_text(package.chart_name_formulas[j]));
    out += "</definedName>";
  }
  for (std::size_t i = 0; i < sheet_count; ++i) {
    const Sheet& sheet = *workbook.sheets[i];
    const PrintSettings& print = sheet.print;
    const std::size_t file_index = file_sheet_index(i, chart_sheet_positions);
    const std::string quoted = quote_sheet_name(sheet.name);
    // The print area has no field of its own in the file; it is a built-in name whose localSheetId
    // ties it to the sheet.
    if (print.print_area) {
      out += "<definedName name=\"_xlnm.Print_Area\"";
      append_local_sheet_id(out, file_index);
      out += '>';
      append_escaped_xml_text(out, quoted + "!" + range_reference_text(*print.print_area));
      out += "</definedName>";
    }
    // Rows and columns share one name, rows first, joined by a comma: for a sheet S, rows 0 to 1
    // and columns 0 to 1 give S!$1:$2,S!$A:$B. The pairs may be stored in reverse, hence the min
    // and max.
    if (print.title_rows || print.title_cols) {
      std::string text;
      if (const auto& rows = print.title_rows) {
        text += quoted + "!" +
                range_reference_text(RangeRef::whole_rows(std::min(rows->first, rows->second),
                                                          std::max(rows->first, rows->second)));
      }
      if (const auto& cols = print.title_cols) {
        if (!text.empty()) text += ',';
        text += quoted + "!" +
                range_reference_text(RangeRef::whole_columns(std::min(cols->first, cols->second),
                                                             std::max(cols->first, cols->second)));
      }
      out += "<definedName name=\"_xlnm.Print_Titles\"";
      append_local_sheet_id(out, file_index);
      out += '>';
      append_escaped_xml_text(out, text);
      out += "</definedName>";
    }
  }
  if (out.empty()) return out;
  return "<definedNames>" + out + "</definedNames>";
}

// The format fixes the order of the children, so the appends below cannot be rearranged freely:
// protection precedes the views, and the names stand between the external references and the
// calculation settings.
std::string write_workbook_xml(const Workbook& workbook, const XlsxPackage& package,
                               const WorkbookPartInputs& inputs) {
  std::string out(kXmlPartHeader);
  out.reserve(inputs.sheets_text.size() + 1024);
  append_root_start(out, "workbook", {{"", xlsx_names::kSpreadsheetMl}, {"r", xlsx_names::kRelationships}});
  out += '>';
  out += inputs.file_version_text;
  out += workbook.date_system == DateSystem::D1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
  // A stored password is written only when the structure is protected; without that flag the whole
  // element is left out.
  if (workbook.protected_structure) {
    out += "<workbookProtection";
    if (workbook.structure_password) out += write_password_attributes(*workbook.structure_password, "workbook");
    out += " lockStructure=\"1\"/>";
  }
  out += "<bookViews><workbookView activeTab=\"";
  append_decimal(out, file_sheet_index(inputs.active_tab, inputs.chart_sheet_positions));
  out += "\"/></bookViews><sheets>";
  out += inputs.sheets_text;
  out += "</sheets>";
  out += inputs.external_references_text;
  out += defined_names_xml(workbook, package, inputs.chart_sheet_positions);
  out += calc_properties_xml(workbook.calc, package.full_calc_on_load);
  out += inputs.pivot_caches_text;
  if (!inputs.kept_ext_text.empty()) {
    out += "<extLst>";
    out += inputs.kept_ext_text;
    out += "</extLst>";
  }
  out += "</workbook>";
  return out;
}

}  // namespace tavix
