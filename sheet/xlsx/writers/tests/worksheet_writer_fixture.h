// A workbook to write worksheet parts from, and the round trip of a whole
// workbook through the worksheet writer and the XLSX reader.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/tests/xlsx_fixture.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/worksheet_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"

namespace tavix::test {

// Every sheet written into one package, with its relationships and
// companion parts, the shared strings and the persons of threaded
// comments; then read back.
inline std::expected<XlsxRead, SpreadsheetFileError> write_and_read(const Workbook& wb) {
  // One package collects what all the sheets produce. Shared strings, persons and extra parts are
  // complete only after the loop, so they are added to the fixture below it.
  XlsxPackage pkg;
  XlsxFixture f;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    WorksheetXml ws = write_worksheet_xml(wb, i, i == wb.active_sheet, pkg);
    f.sheets.emplace_back(escape_xml_attr(wb.sheets[i]->name), ws.xml);
    // Part names count from 1: the sheet at index 0 has its links in sheet1.xml.rels. A sheet
    // without relationships gets no such part.
    if (!ws.relationships.empty())
      f.entries.push_back({"xl/worksheets/_rels/sheet" + std::to_string(i + 1) + ".xml.rels",
                           write_relationships_xml(ws.relationships)});
  }
  for (const auto& [name, bytes] : pkg.parts) f.entries.push_back({name, bytes});
  if (!pkg.shared_strings.strings.empty()) {
    std::string sst = std::string("<sst xmlns=\"") + kMainNs + "\">";
    // Cells refer to shared strings by position, so the items must keep the order of the list.
    for (const std::string& s : pkg.shared_strings.strings) {
      sst += "<si>";
      xml_t_element(sst, s);
      sst += "</si>";
    }
    f.shared_strings_part = sst + "</sst>";
  }
  if (!pkg.persons.empty()) {
    std::string persons = std::string("<personList xmlns=\"") + std::string(xlsx_names::kThreadedComments) + "\">";
    for (std::size_t p = 0; p < pkg.persons.size(); ++p) {
      char id[64];
      // Threaded comments point to a person by this id, so the format must agree with the one the
      // worksheet writer uses. The index fills twelve hex digits: person 10 ends in 00000000000A.
      std::snprintf(id, sizeof id, "{00000000-0000-4000-8002-%012zX}", p);
      persons += "<person displayName=\"" + escape_xml_attr(pkg.persons[p]) + "\" id=\"" + id + "\"/>";
    }
    f.entries.push_back({"xl/persons/person.xml", persons + "</personList>"});
    f.workbook_rels += "<Relationship Id=\"rIdP\" Type=\"" + std::string(xlsx_names::kPersonRelationship) +
                       "\" Target=\"persons/person.xml\"/>";
  }
  return read_xlsx_workbook(f.build());
}

// Holds one workbook and one package per test. Repeated calls of write() share that package, so
// strings and parts from earlier calls stay in it; a test that needs an empty one makes its own.
class WorksheetWriterTest : public test::DefaultFormulaLanguage_<> {
 protected:
  Sheet& sheet(std::size_t i = 0) { return *workbook.sheet_mut(i); }
  std::string write(std::size_t i = 0, bool active = false) {
    return write_worksheet_xml(workbook, i, active, package).xml;
  }
  StyleId add_bold_style() {
    Style s;
    s.font.bold = true;
    // Returns the id under which the workbook's style table holds the style, ready for
    // set_style_at.
    return workbook.styles.mut().intern(s);
  }

  Workbook workbook;
  XlsxPackage package;
};

}  // namespace tavix::test
