/*
 * Pins down the exact text of the workbook-level parts: sheet entries, calculation settings,
 * defined names, shared strings, document properties and person ids. Tests that need the whole
 * workbook part go through `body`, which makes the sheet entries, passes them to
 * `write_workbook_xml` and cuts off the header and start tag, so expectations hold only what
 * varies. The other tests call one writer function directly. Since most comparisons are of full
 * strings, attribute order and escaping count as much as the values do. Each test builds its own
 * workbook or package, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/doc_props.h"
#include "sheet/xlsx/writers/workbook_part.h"
#include "common/package/xml_text.h"
#include "common/package/tests/package_entries.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"
#include "sheet/xlsx/writers/tests/sheets_named.h"

namespace tavix {
namespace {

class WorkbookPart_ : public test::DefaultFormulaLanguage_<> {};

using test::sheets_named;

// The workbook text after the `workbook` start tag, with every sheet entry
// made as the package writer makes it.
std::string body(const Workbook& wb, const XlsxPackage& package = {}, std::size_t active = 0,
                 std::vector<std::size_t> chart_positions = {}) {
  // Sheet ids and relationship ids both count from 1, while the index into `wb.sheets` counts from
  // 0, so the first sheet gets sheetId 1 and rId1. The final `false` keeps hidden states in the
  // entries.
  std::string sheets;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i)
    append_sheet_entry(sheets, *wb.sheets[i], uint32_t(i + 1), "rId" + std::to_string(i + 1), false);
  WorkbookPartInputs inputs;
  inputs.active_tab = active;
  inputs.sheets_text = sheets;
  inputs.chart_sheet_positions = std::move(chart_positions);
  const std::string xml = write_workbook_xml(wb, package, inputs);
  EXPECT_EQ(test::xml_fault(xml), "");
  const std::string start =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // The start tag has to follow the part header directly, so its offset must equal the header's
  // length. These expectations don't stop the test; when the tag isn't found, the whole text is
  // returned so that the caller's failure shows what was written.
  const auto at = xml.find(start);
  EXPECT_EQ(at, kXmlPartHeader.size());
  return at == std::string::npos ? xml : xml.substr(at + start.size());
}

TEST_F(WorkbookPart_, TwoSheetsIn1904) {
  Workbook wb = sheets_named({"A", "B"});
  wb.date_system = DateSystem::D1904;
  EXPECT_EQ(body(wb),
            "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
            "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
            "</sheets><calcPr calcId=\"191029\"/></workbook>");
}

// Visible sheets carry no `state` attribute, and the workbook protection element comes right after
// `workbookPr`. The ampersand in the first name checks that sheet names are escaped as attribute
// values.
TEST_F(WorkbookPart_, SheetStatesAndProtection) {
  Workbook wb = sheets_named({"R & D", "H", "V"});
  wb.sheets[1].make_mut().visibility = SheetVisibility::Hidden;
  wb.sheets[2].make_mut().visibility = SheetVisibility::VeryHidden;
  wb.protected_structure = true;
  const std::string text = body(wb);
  EXPECT_NE(text.find("<workbookPr/><workbookProtection lockStructure=\"1\"/>"), std::string::npos);
  EXPECT_NE(text.find("<sheet name=\"R &amp; D\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"H\" sheetId=\"2\" "
                      "state=\"hidden\" r:id=\"rId2\"/><sheet name=\"V\" sheetId=\"3\" state=\"veryHidden\" "
                      "r:id=\"rId3\"/>"),
            std::string::npos);

  // A hash read from a file is written back as it was read.
  wb.structure_password = PasswordHash::legacy(255);
  // A legacy hash is written as four upper-case hex digits padded with zeros, so 255 becomes 00FF
  // and not FF.
  EXPECT_NE(body(wb).find("<workbookProtection workbookPassword=\"00FF\" lockStructure=\"1\"/>"), std::string::npos);
  wb.structure_password = PasswordHash::legacy(0xCAFE);
  EXPECT_NE(body(wb).find("workbookPassword=\"CAFE\""), std::string::npos);
  // An iterated hash replaces the single `workbookPassword` attribute with four: algorithm, hash,
  // salt and spin count. The quote inside the salt is there to prove that these values are escaped
  // too.
  wb.structure_password = PasswordHash::iterated({"SHA-512", "aGFzaA==", "c2\"lt", 100000});
  EXPECT_NE(body(wb).find("<workbookProtection workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"aGFzaA==\" "
                          "workbookSaltValue=\"c2&quot;lt\" workbookSpinCount=\"100000\" lockStructure=\"1\"/>"),
            std::string::npos);
}

TEST_F(WorkbookPart_, SheetEntryOfTheActiveTabWhenAllAreHidden) {
  Sheet hidden("S");
  hidden.visibility = SheetVisibility::Hidden;
  std::string out;
  // With the last argument true, the sheet is written without `state="hidden"` although its
  // visibility is Hidden. A workbook needs at least one visible sheet, and this is how the active
  // one stays visible.
  append_sheet_entry(out, hidden, 1, "rId1", true);
  EXPECT_EQ(out, "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>");
}

TEST_F(WorkbookPart_, CalculationProperties) {
  struct Case {
    const char* what;
    CalcSettings calc;
    bool full_calc;
    std::string xml;
  };
  // Settings are compared with their defaults one by one: 50 differs from the default count of
  // 100, so it is written even though iteration is off.
  CalcSettings iter_off_50;
  iter_off_50.max_iterations = 50;
  // Turning iteration on writes the count and delta as well, even when both still have their
  // defaults of 100 and 0.001.
  CalcSettings iter_on;
  iter_on.iterative = true;
  // `fullPrecision` is the inverse of `precision_as_displayed`, so true here gives 0 there. The
  // recalculation flag comes from the separate `full_calc` argument, not from the settings.
  CalcSettings manual;
  manual.mode = CalcMode::Manual;
  manual.precision_as_displayed = true;
  CalcSettings no_tables;
  no_tables.mode = CalcMode::AutomaticExceptTables;
  no_tables.max_change = 0.5;
  // NaN compares unequal to every number, the default included, so the delta counts as changed. It
  // is written as 0 because NaN is no usable number in the attribute.
  CalcSettings nan_change;
  nan_change.max_change = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"defaults", CalcSettings{}, false, "<calcPr calcId=\"191029\"/>"},
      {"count only", iter_off_50, false, "<calcPr calcId=\"191029\" iterateCount=\"50\"/>"},
      {"iteration on", iter_on, false,
       "<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"100\" iterateDelta=\"0.001\"/>"},
      {"manual, as displayed", manual, true,
       "<calcPr calcId=\"191029\" calcMode=\"manual\" fullPrecision=\"0\" fullCalcOnLoad=\"1\"/>"},
      {"no tables", no_tables, false, "<calcPr calcId=\"191029\" calcMode=\"autoNoTable\" iterateDelta=\"0.5\"/>"},
      {"NaN change is not the default", nan_change, false, "<calcPr calcId=\"191029\" iterateDelta=\"0\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(calc_properties_xml(c.calc, c.full_calc), c.xml);
  }
}

TEST_F(WorkbookPart_, RangeReferenceText) {
  // Rows and columns count from 0 and both ends are included, so rows 0 to 2 read $1:$3. Corners
  // may come in either order, a single cell is written without a colon, and a range over the full
  // grid keeps its cell form instead of turning into whole rows or columns.
  const struct {
    RangeRef range;
    std::string text;
  } cases[] = {
      {RangeRef::whole_rows(0, 2), "$1:$3"},
      {RangeRef::whole_columns(0, 2), "$A:$C"},
      {RangeRef::from_corners(0, 0, 0, 0), "$A$1"},
      {RangeRef::from_corners(2, 2, 0, 0), "$A$1:$C$3"},
      {RangeRef::from_corners(0, 0, kMaxRow, kMaxCol), "$A$1:$XFD$1048576"},
      {RangeRef::from_corners(kMaxRow, kMaxCol, kMaxRow, kMaxCol), "$XFD$1048576"},
  };
  for (const auto& c : cases) EXPECT_EQ(range_reference_text(c.range), c.text);
}

TEST_F(WorkbookPart_, DefinedNames) {
  Workbook wb = sheets_named({"R & D", "Data", "Other"});
  // Names are unique per scope regardless of case, and the first one wins: "TOTAL" loses to
  // "Total" in the workbook scope, while "total" survives because it belongs to sheet 0. The
  // leading equals sign of a formula is not written.
  wb.names.mut() = {
      {"Total", std::nullopt, "=SUM(Data!A1:A3)", "", false},
      {"total", 0, "=1", "", false},                       // another scope: written
      {"TOTAL", std::nullopt, "=2", "", false},            // same scope, other case: dropped
      {"", std::nullopt, "=3", "", false},                 // empty: dropped
      {"Far", 5, "=4", "", false},                         // no such sheet: dropped
      {"Secret", 2, "=\"a<b\"", "why & how", true},
  };
  wb.sheets[0].make_mut().print.print_area = RangeRef::from_corners(0, 0, 1, 1);
  // The title bounds are given in reverse on purpose: rows {2, 0} must come out as $1:$3 and
  // columns {1, 0} as $A:$B. When a sheet has both, rows come first and a comma joins them. A
  // single column, as in {3, 3} below, still needs both ends: $D:$D.
  wb.sheets[1].make_mut().print.title_rows = std::pair<uint32_t, uint32_t>{2, 0};
  wb.sheets[1].make_mut().print.title_cols = std::pair<uint32_t, uint32_t>{1, 0};
  wb.sheets[2].make_mut().print.title_cols = std::pair<uint32_t, uint32_t>{3, 3};
  XlsxPackage package;
  package.chart_name_formulas = {"=Data!$A$1:$A$3"};
  // The order is fixed: the workbook's own names, then the hidden names for chart formulas,
  // numbered from 0, then the print names sheet by sheet. Only "R & D" needs quotes in its
  // reference, as it holds spaces and an ampersand.
  EXPECT_EQ(defined_names_xml(wb, package, {}),
            "<definedNames><definedName name=\"Total\">SUM(Data!A1:A3)</definedName>"
            "<definedName name=\"total\" localSheetId=\"0\">1</definedName>"
            "<definedName name=\"Secret\" localSheetId=\"2\" hidden=\"1\" comment=\"why &amp; how\">"
            "\"a&lt;b\"</definedName>"
            "<definedName name=\"_xlchart.v1.0\" hidden=\"1\">Data!$A$1:$A$3</definedName>"
            "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'R &amp; D'!$A$1:$B$2</definedName>"
            "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Data!$1:$3,Data!$A:$B</definedName>"
            "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"2\">Other!$D:$D</definedName>"
            "</definedNames>");
  // Without any names the result is empty text, not an empty `definedNames` element.
  EXPECT_EQ(defined_names_xml(sheets_named({"A"}), XlsxPackage{}, {}), "");
}

// Issue 44: a name no program accepts is never written (one holding a
// control character came back as an empty name).
TEST_F(WorkbookPart_, InvalidNamesAreNotWritten) {
  struct Case {
    std::string name;
    bool written;
  };
  // Names that read as a cell are refused in both notations, A1 and R1C1, as are spaces, a leading
  // digit and more than 255 characters. The literal with the bytes C3 9F is split in two because a
  // hex escape takes in every hex digit after it, and the following "e" would become part of it.
  const Case cases[] = {
      {"\x06", false}, {"a\x01b", false}, {"", false},      {"A1", false},   {"XFD1048576", false},
      {"R1C1", false},  {"rc", false},      {"two words", false}, {"1st", false}, {std::string(256, 'n'), false},
      {"Rate", true},   {"_x.y?", true},    {"\\back", true}, {"Stra\xC3\x9F" "e", true}, {std::string(255, 'n'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb = sheets_named({"A"});
    wb.names.mut() = {{c.name, std::nullopt, "=1", "", false}};
    const std::string xml = defined_names_xml(wb, XlsxPackage{}, {});
    // The workbook holds just this one name, so empty text means that it was dropped.
    EXPECT_EQ(!xml.empty(), c.written) << xml;
  }
}

TEST_F(WorkbookPart_, KeptChartSheetsShiftFileIndexes) {
  Workbook wb = sheets_named({"A", "B"});
  wb.sheets[0].make_mut().print.print_area = RangeRef::from_corners(0, 0, 0, 0);
  // One chart sheet sits at file position 0, which pushes sheet A to position 1. Both the active
  // tab and `localSheetId` must use that shifted position, or they would point at the chart sheet.
  const std::string text = body(wb, {}, 0, {0});
  EXPECT_NE(text.find("<workbookView activeTab=\"1\"/>"), std::string::npos);
  EXPECT_NE(text.find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">A!$A$1</definedName>"),
            std::string::npos);
  // Charts hold positions 0 and 1, so sheet 0 lands on 2 and sheet 1 on 3; the chart at 5 lies
  // behind it and shifts nothing.
  EXPECT_EQ(file_sheet_index(1, {0, 1, 5}), 3u);
  EXPECT_EQ(file_sheet_index(0, {1}), 0u);
}

TEST(SmallParts, SharedStrings) {
  XlsxPackage package;
  // Interning returns the index of the string in the table, and a repeated string gets its first
  // index back. `count` grows with each call while `uniqueCount` follows the table, hence 5 and 4
  // after five calls with "a" used twice.
  EXPECT_EQ(intern_shared_string(package, "a"), 0u);
  EXPECT_EQ(intern_shared_string(package, "b"), 1u);
  EXPECT_EQ(intern_shared_string(package, "a"), 0u);
  // A leading space needs `xml:space="preserve"` to survive reading. The control character after
  // it can't appear in XML 1.0 at all, so it is written as the escape _x0001_.
  intern_shared_string(package, " x");
  intern_shared_string(package, "\x01");
  const std::string xml = write_shared_strings_xml(package.shared_strings);
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"4\">"
            "<si><t>a</t></si><si><t>b</t></si><si><t xml:space=\"preserve\"> x</t></si><si><t>_x0001_</t></si>"
            "</sst>");
  EXPECT_NE(write_shared_strings_xml({}).find("count=\"0\" uniqueCount=\"0\"></sst>"), std::string::npos);
}

TEST(SmallParts, DocumentProperties) {
  DocProps none;
  // Unset properties leave no empty elements behind: the core part is a bare root, and the app
  // part keeps only the application name.
  EXPECT_EQ(write_core_properties_xml(none),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>");
  EXPECT_EQ(write_app_properties_xml(none),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties "
            "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
            "<Application>Tabellium</Application></Properties>");
  // The fields are filled by position: title, subject, creator, company, keywords, description.
  // The company goes to the app part and the other five to the core part.
  DocProps all{"A & B", "Sub", "Me", "Co <1>", "k1 k2", "Desc"};
  const std::string core = write_core_properties_xml(all);
  EXPECT_NE(core.find("\"><dc:title>A &amp; B</dc:title><dc:subject>Sub</dc:subject><dc:creator>Me</dc:creator>"
                      "<cp:keywords>k1 k2</cp:keywords><dc:description>Desc</dc:description></cp:coreProperties>"),
            std::string::npos);
  EXPECT_NE(write_app_properties_xml(all).find("<Application>Tabellium</Application><Company>Co &lt;1&gt;</Company>"),
            std::string::npos);
  EXPECT_EQ(test::xml_fault(core), "");
}

TEST(SmallParts, PersonsAndFixedParts) {
  const struct {
    std::size_t k;
    // The index fills the last twelve digits as zero-padded upper-case hex, so 10 ends in A, not
    // in 10.
    std::string id;
  } ids[] = {{0, "{00000000-0000-4000-8002-000000000000}"},
             {10, "{00000000-0000-4000-8002-00000000000A}"},
             {0xABCDEF, "{00000000-0000-4000-8002-000000ABCDEF}"}};
  for (const auto& c : ids) EXPECT_EQ(person_id_text(c.k), c.id);
  const std::string persons = write_persons_xml({"Ann", "B \"2\""});
  // A person's position in the list decides the id, so the second one ends in 1. The name serves
  // as both display name and user id, escaped in each.
  EXPECT_NE(persons.find("<person displayName=\"Ann\" id=\"{00000000-0000-4000-8002-000000000000}\" "
                         "userId=\"Ann\" providerId=\"None\"/><person displayName=\"B &quot;2&quot;\" "
                         "id=\"{00000000-0000-4000-8002-000000000001}\" userId=\"B &quot;2&quot;\" "
                         "providerId=\"None\"/></personList>"),
            std::string::npos);
  // The length stands in for a comparison with the full fixed text, so an edit that changes its
  // size has to update this number.
  EXPECT_EQ(dynamic_array_metadata_xml().size(), 732u);
  for (const std::string& xml : {persons, dynamic_array_metadata_xml(), feature_property_bag_xml()})
    EXPECT_EQ(test::xml_fault(xml), "");
}

}  // namespace
}  // namespace tavix
