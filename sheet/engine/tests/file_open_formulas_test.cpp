// Formulas read from spreadsheet files, through `file.open` and
// `file.save`: the results a file stored for formulas the engine cannot
// evaluate survive opening and saving, and the formulas it can evaluate
// give what their writer computed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/json/base64.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/tests/csv_oracle.h"
#include "sheet/xlsx/tests/xls_fixture.h"
#include "sheet/xlsx/tests/xlsx_fixture.h"

namespace tavix {
namespace {

class FileOpenFormulas : public FileFixture {
protected:
  FileOpenFormulas() : FileFixture("tavix_open_formulas_") {}

  // Opens the bytes as a file of that name; the warnings of the open.
  JsonValue open(const std::string& name, std::string_view bytes) {
    const std::string path = write(name, bytes);
    auto r = run("file.open", {{"path", path}});
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? (*r)["warnings"] : JsonValue::array();
  }
  // Saves the active window under the name and opens the file again.
  void save_and_reopen(const std::string& name) {
    const std::string path = (dir / name).string();
    auto saved = run("file.save", {{"path", path}});
    ASSERT_TRUE(saved) << saved.error();
    auto r = run("file.open", {{"path", path}});
    ASSERT_TRUE(r) << r.error();
  }
  Value value(std::string_view a1) const {
    const CellRef p = *parse_cell_ref(a1);
    const Sheet& sheet = *state.windows[state.active].workbook->sheets[0];
    const CellPtr c = sheet.cells.get(p.row, p.col);
    return c ? c->value : Value();
  }
  std::string shown(std::string_view a1) const { return value(a1).display_text(); }
  // What the cell shows, a value spilled into it included.
  std::string shown_or_spilled(std::string_view a1) const {
    const CellRef p = *parse_cell_ref(a1);
    return state.windows[state.active].workbook->sheets[0]->value_at(p.row, p.col).display_text();
  }
};

std::string one_sheet(const std::string& rows, const std::string& after_sheets = "") {
  test::XlsxFixture f;
  f.sheets.push_back({"Sheet1", test::sheet_xml(rows)});
  f.after_sheets = after_sheets;
  return f.build();
}

// Formulas calling functions the engine lacks keep the file's results,
// through a save and a second open; formulas it can evaluate are evaluated,
// also when they read a kept result or call a function the formula or the
// workbook defines itself.
TEST_F(FileOpenFormulas, StoredResultsOfUnknownFunctionsSurviveOpenAndSave) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>2</v></c>"
      "<c r=\"B1\" t=\"str\"><f>NUMFMT(A1,\"0.00\")</f><v>2.00</v></c>"
      "<c r=\"C1\"><f>_xlfn.ECMA.CEILING(A1,3)</f><v>3</v></c>"
      "<c r=\"D1\"><f>GETPIVOTDATA(\"Sales\",$A$3)</f><v>120</v></c>"
      "<c r=\"E1\"><f>_FV(A1,\"Price\")</f><v>9.5</v></c>"
      "<c r=\"F1\" t=\"e\"><f>EVALUATE(\"1/0\")</f><v>#DIV/0!</v></c>"
      "<c r=\"G1\" t=\"str\"><f>B1&amp;\"x\"</f><v>old</v></c>"
      "<c r=\"H1\"><f>LET(twice,LAMBDA(x,x*2),twice(A1))</f><v>99</v></c>"
      "<c r=\"I1\"><f>Triple(A1)</f><v>99</v></c>"
      "<c r=\"J1\"><f>NUMFMT(A1)</f></c>"
      "<c r=\"K1\"><f>sales_1</f><v>3</v></c>"
      "<c r=\"L1\"><f>sales_2*2</f><v>8</v></c>"
      "</row>";
  // A name calling a function the engine lacks keeps the saved results of
  // the formulas reading it, through another name too.
  const std::string names =
      "<definedNames><definedName name=\"Triple\">LAMBDA(x,x*3)</definedName>"
      "<definedName name=\"sales_1\">COMMISSION(Sheet1!$A$1)</definedName>"
      "<definedName name=\"sales_2\">Sheet1!sales_1+1</definedName></definedNames>";
  const JsonValue warnings = open("kept.xlsx", one_sheet(rows, names));
  bool told = false;
  for (const JsonValue& w : warnings) {
    const std::string text = w.get<std::string>();
    if (text.find("NUMFMT") != std::string::npos && text.find("GETPIVOTDATA") != std::string::npos) told = true;
  }
  EXPECT_TRUE(told) << warnings.dump();

  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {"B1", "2.00"}, {"C1", "3"}, {"D1", "120"}, {"E1", "9.5"}, {"F1", "#DIV/0!"},
      {"G1", "2.00x"},  // evaluated, from the kept result it reads
      {"H1", "4"},      // a function the formula binds itself
      {"I1", "6"},      // a named LAMBDA of the workbook
      {"J1", "#NAME?"}, // nothing stored: evaluated
      {"K1", "3"},      // through a name
      {"L1", "8"},      // through two names
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.cell), c.shown) << c.cell << " after opening";
  save_and_reopen("kept-again.xlsx");
  for (const Case& c : cases) EXPECT_EQ(shown(c.cell), c.shown) << c.cell << " after saving and opening again";

  // A change of its input evaluates the formula as any other.
  ASSERT_TRUE(run("cell.set", {{"cell", "A1"}, {"input", "5"}}));
  expect_each([&](const char* a) { return shown(a); }, {
      {"B1", "#NAME?"},
      {"G1", "#NAME?"},
      {"D1", "120"},  // reads no cell that changed
  });
}

// A multi-cell array formula in the workbook changes nothing of that:
// the formulas calling functions the engine lacks keep their stored
// results on opening, through full recalculations and in the saved file,
// an array formula calling one among them. So does a formula reading a
// cell of another workbook.
TEST_F(FileOpenFormulas, StoredResultsStandBesideArrayFormulasAndForOtherWorkbooks) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>FOOBAR(A1)</f><v>7</v></c>"
      "<c r=\"C1\"><f>_xlfn.ECMA.CEILING(A1,3)</f><v>3</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>4</v></c><c r=\"B2\"><f t=\"array\" ref=\"B2:C2\">TRANSPOSE(A1:A2)</f><v>2</v></c>"
      "<c r=\"C2\"><v>4</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"array\" ref=\"B3:C3\">FOOBAR(A1:A2)</f><v>5</v></c>"
      "<c r=\"C3\"><v>6</v></c></row>"
      "<row r=\"4\"><c r=\"B4\"><f>[1]Sheet1!$A$1*3</f><v>30</v></c>"
      "<c r=\"C4\"><f>'[Other.xlsx]Sheet1'!$A$1+A1</f><v>31</v></c>"
      "<c r=\"D4\"><f>SUM('[Other.xlsx]Sheet1'!A1:A3)</f><v>33</v></c>"
      "<c r=\"E4\"><f>'[Missing'!A1</f><v>34</v></c></row>"
      "<row r=\"5\"><c r=\"B5\"><f t=\"array\" ref=\"B5:C6\">FOOBAR(A1:A2)</f><v>1</v></c><c r=\"C5\"><v>2</v></c>"
      "<c r=\"D5\"><f>C5*10+B6</f><v>0</v></c></row>"
      "<row r=\"6\"><c r=\"B6\"><v>3</v></c><c r=\"C6\" t=\"str\"><v>quattro</v></c></row>";
  open("arrays.xlsx", one_sheet(rows));
  const auto shown_anywhere = [&](const char* a1) {
    const CellRef p = *parse_cell_ref(a1);
    return state.windows[state.active].workbook->sheets[0]->value_at(p.row, p.col).display_text();
  };
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    expect_each(shown_anywhere, {{"B1", "7"}, {"C1", "3"}, {"B2", "2"}, {"C2", "4"}, {"B3", "5"}, {"B4", "30"},
                                 {"C4", "31"}, {"D4", "33"}, {"E4", "#REF!"},
                                 // every cell of a kept array formula's area, and what reads them
                                 {"C3", "6"}, {"B5", "1"}, {"C5", "2"}, {"B6", "3"}, {"C6", "quattro"}, {"D5", "23"}});
  };
  check("opened");
  ASSERT_TRUE(run("formulas.calculateNow"));
  check("calculated");
  save_and_reopen("arrays-again.xlsx");
  check("saved and opened again");
}

// The stored results stand through full recalculations: Calculate Now, a
// row inserted above them, manual calculation; a save and a second open
// keep them; only a change of a cell they read evaluates them.
TEST_F(FileOpenFormulas, StoredResultsStandThroughFullRecalculations) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>2</v></c>"
      "<c r=\"B1\" t=\"str\"><f>NUMFMT(A1,\"0.00\")</f><v>2.00</v></c>"
      "<c r=\"C1\"><f>GETPIVOTDATA(\"Sales\",$A$3)</f><v>120</v></c>"
      "<c r=\"D1\"><f>C1+1</f><v>0</v></c></row>";
  open("full.xlsx", one_sheet(rows));
  EXPECT_EQ(shown("B1"), "2.00");
  EXPECT_EQ(shown("D1"), "121");
  ASSERT_TRUE(run("formulas.calculateNow"));
  EXPECT_EQ(shown("B1"), "2.00");
  EXPECT_EQ(shown("C1"), "120");
  ASSERT_TRUE(run("home.insertRows", {{"rows", "1:1"}}));
  expect_each([&](const char* a) { return shown(a); }, {{"B2", "2.00"}, {"C2", "120"}, {"D2", "121"}});
  save_and_reopen("full-again.xlsx");
  EXPECT_EQ(shown("B2"), "2.00");
  EXPECT_EQ(shown("C2"), "120");
  ASSERT_TRUE(run("formulas.calculateNow"));
  EXPECT_EQ(shown("B2"), "2.00");

  // Manual calculation: a changed input evaluates the kept formulas that
  // read it at once, so Calculate Now does not bring the old value back.
  ASSERT_TRUE(run("formulas.calculationOptions", {{"mode", "manual"}}));
  ASSERT_TRUE(run("cell.set", {{"cell", "A2"}, {"input", "5"}}));
  EXPECT_EQ(shown("B2"), "#NAME?");
  ASSERT_TRUE(run("formulas.calculateNow"));
  EXPECT_EQ(shown("B2"), "#NAME?");
  EXPECT_EQ(shown("C2"), "120");  // reads no cell that changed
}

// INDIRECT's text names cells from A1 of the sheet, not from the formula's
// cell, in formulas read from a file as in typed ones; a chain of INDEX
// over such a result is no circular reference.
TEST_F(FileOpenFormulas, IndirectTextIsReadFromA1) {
  const std::string rows =
      "<row r=\"2\"><c r=\"A2\"><v>20</v></c></row>"
      "<row r=\"6\"><c r=\"B6\"><f>INDIRECT(C6)</f><v>0</v></c><c r=\"C6\" t=\"str\"><v>A10</v></c>"
      "<c r=\"D6\"><f>INDIRECT(\"A2\")</f><v>0</v></c><c r=\"E6\"><f>INDIRECT(\"$A$2\")</f><v>0</v></c>"
      "<c r=\"F6\"><f>INDIRECT(\"R2C1\",FALSE)</f><v>0</v></c></row>"
      "<row r=\"7\"><c r=\"B7\"><v>70</v></c>"
      "<c r=\"D7\"><f>INDEX(B6:B9,1)+INDEX(D6:D9,1)</f><v>0</v></c></row>"
      "<row r=\"10\"><c r=\"A10\"><v>100</v></c></row>"
      "<row r=\"15\"><c r=\"B15\"><v>150</v></c></row>";
  open("indirect.xlsx", one_sheet(rows));
  expect_each([&](const char* a) { return shown(a); }, {
      {"B6", "100"}, {"D6", "20"}, {"E6", "20"}, {"F6", "20"}, {"D7", "120"},
  });
  save_and_reopen("indirect-again.xlsx");
  EXPECT_EQ(shown("B6"), "100");
  EXPECT_EQ(shown("D7"), "120");
}

// A name no one defined is #NAME?, also where a function compares the
// sizes of its arguments first.
TEST_F(FileOpenFormulas, UndefinedNamesGiveNameErrors) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>5</v></c></row>"
      "<row r=\"3\"><c r=\"C3\"><f>SLOPE(col1_,col2_)</f><v>0</v></c>"
      "<c r=\"D3\"><f>SLOPE(col2_,col1_)</f><v>0</v></c>"
      "<c r=\"E3\"><f>CORREL(col1_,undefined_)</f><v>0</v></c>"
      "<c r=\"F3\"><f>SLOPE(col2_,A1:A2)</f><v>0</v></c></row>";
  const std::string names =
      "<definedNames><definedName name=\"col1_\">Sheet1!$A$1:$A$2</definedName>"
      "<definedName name=\"col2_\">Sheet1!$B$1:$B$2</definedName></definedNames>";
  test::XlsxFixture f;
  f.sheets.push_back({"Sheet1", test::sheet_xml(rows)});
  f.after_sheets =
      "<definedNames><definedName name=\"col1_\">Sheet1!$A$1:$A$2</definedName></definedNames>";
  open("names.xlsx", f.build());
  expect_each([&](const char* a) { return shown(a); }, {
      {"C3", "#NAME?"}, {"D3", "#NAME?"}, {"E3", "#NAME?"}, {"F3", "#NAME?"},
  });
  open("names-defined.xlsx", one_sheet(rows, names));
  EXPECT_EQ(shown("D3"), "3");
  EXPECT_EQ(shown("F3"), "3");
}

// Formulas a file does not mark as dynamic give what their writer showed:
// one value by implicit intersection, never a spill; a legacy array
// formula fills its own range; a dynamic-array formula spills. Saving and
// opening again keeps every value; a typed formula spills as before.
TEST_F(FileOpenFormulas, LegacyFormulasEvaluateAsTheirWriterDid) {
  std::string rows;
  for (int r = 1; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c>";
    if (r == 1) {
      rows += "<c r=\"E1\" t=\"b\"><f>ISNA({1,2,3})</f><v>0</v></c>"
              "<c r=\"H1\"><f t=\"array\" ref=\"H1:H5\">A1:A5*2</f><v>2</v></c>"
              "<c r=\"I1\"><f t=\"array\" ref=\"I1:I2\">A1:A2*10</f><v>10</v></c>"
              "<c r=\"J1\"><f>MINVERSE({2,0;0,4})</f><v>0.5</v></c>";
    }
    if (r == 2) rows += "<c r=\"E2\"><f>A1:A5</f><v>2</v></c>";
    if (r == 3) rows += "<c r=\"C3\"><f>SUM(A1:A5*B1:B5)</f><v>9</v></c><c r=\"F3\"><f>ROW(A1:A3)</f><v>1</v></c>";
    rows += "</row>";
  }
  rows += "<row r=\"6\"><c r=\"C6\" t=\"e\"><f>SUM(A1:A5*B1:B5)</f><v>#VALUE!</v></c>"
          "<c r=\"D6\"><f>SUMPRODUCT(A1:A5*B1:B5)</f><v>55</v></c>"
          "<c r=\"E6\"><f>IF(A1:A5&gt;2,1,0)</f><v>0</v></c></row>"
          // Arguments the catalogue takes whole: a database, a schedule,
          // an array, a negated range in array context.
          "<row r=\"7\"><c r=\"A7\" t=\"str\"><v>A</v></c><c r=\"B7\" t=\"str\"><v>B</v></c><c r=\"C7\"><f>SUMPRODUCT(-A1:A5,B1:B5)</f><v>-55</v></c>"
          "<c r=\"D7\"><f>FVSCHEDULE(1,{0.09,0.11,0.1})</f><v>1.33089</v></c>"
          "<c r=\"E7\"><f>TYPE({1,2,3})</f><v>64</v></c>"
          "<c r=\"F7\"><f>DSUM(A7:B12,\"B\",G7:G8)</f><v>14</v></c>"
          "<c r=\"G7\" t=\"str\"><v>A</v></c></row>"
          "<row r=\"8\"><c r=\"A8\"><v>1</v></c><c r=\"B8\"><v>2</v></c><c r=\"G8\" t=\"str\"><v>&gt;2</v></c></row>"
          "<row r=\"9\"><c r=\"A9\"><v>3</v></c><c r=\"B9\"><v>4</v></c></row>"
          "<row r=\"10\"><c r=\"A10\"><v>5</v></c><c r=\"B10\"><v>10</v></c>"
          // An array formula over one cell gives its first value.
          "<c r=\"C10\"><f t=\"array\" ref=\"C10\">UNIQUE(A8:A10)</f><v>1</v></c>"
          "<c r=\"D10\"><f t=\"array\" ref=\"D10\">A8:A10*2</f><v>2</v></c></row>"
          "<row r=\"11\"><c r=\"D11\"><v>9</v></c></row>";
  // The dynamic formula's cell carries the metadata index.
  std::string sheet = test::sheet_xml(rows);
  const std::string marker = "<c r=\"H1\">";
  sheet.replace(sheet.find(marker), marker.size(), "<c r=\"H1\" cm=\"1\">");
  test::XlsxFixture f;
  f.sheets.push_back({"Sheet1", sheet});
  open("legacy.xlsx", f.build());

  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {"C3", "9"}, {"C6", "#VALUE!"}, {"D6", "55"}, {"E1", "FALSE"}, {"F1", ""}, {"E2", "2"}, {"F3", "1"},
      {"F4", ""}, {"E6", "#VALUE!"}, {"J1", "0.5"}, {"K1", ""}, {"J2", ""},
      {"H1", "2"}, {"H3", "6"}, {"H5", "10"},  // dynamic: spilled
      {"I1", "10"}, {"I2", "20"},              // a legacy array formula over its range
      {"C7", "-55"}, {"D7", "1.33089"}, {"E7", "64"}, {"F7", "14"},
      {"C10", "1"}, {"C11", ""}, {"D10", "2"}, {"D11", "9"},
  };
  const auto shown_anywhere = [&](std::string_view a1) {
    const CellRef p = *parse_cell_ref(a1);
    const Sheet& s = *state.windows[state.active].workbook->sheets[0];
    return s.value_at(p.row, p.col).display_text();
  };
  for (const Case& c : cases) EXPECT_EQ(shown_anywhere(c.cell), c.shown) << c.cell << " after opening";
  EXPECT_EQ(state.windows[state.active].workbook->sheets[0]->cell_at(5, 2)->formula->text, "SUM(@A1:A5*@B1:B5)");
  save_and_reopen("legacy-again.xlsx");
  for (const Case& c : cases) EXPECT_EQ(shown_anywhere(c.cell), c.shown) << c.cell << " after saving and opening again";

  // The legacy formulas are written back as the file had them: no "@" in
  // their file form (_xlfn.SINGLE), no dynamic-array mark; the dynamic one
  // and the legacy array formula keep theirs.
  const auto saved = read_file_limited((dir / "legacy-again.xlsx").string());
  ASSERT_TRUE(saved);
  auto package = ZipPackage::open(std::string(saved->begin(), saved->end()));
  ASSERT_TRUE(package);
  const auto part = package->read_part("xl/worksheets/sheet1.xml");
  ASSERT_TRUE(part && *part);
  const std::string& xml = **part;
  EXPECT_EQ(xml.find("SINGLE"), std::string::npos) << xml;
  const auto cell_xml = [&](std::string_view a1) {
    const std::string start = "<c r=\"" + std::string(a1) + "\"";
    const std::size_t at = xml.find(start);
    return at == std::string::npos ? std::string() : xml.substr(at, xml.find("</c>", at) + 4 - at);
  };
  const std::pair<const char*, const char*> written[] = {
      {"C3", "<c r=\"C3\"><f>SUM(A1:A5*B1:B5)</f><v>9</v></c>"},
      {"C6", "<c r=\"C6\" t=\"e\"><f>SUM(A1:A5*B1:B5)</f><v>#VALUE!</v></c>"},
      {"E1", "<c r=\"E1\" t=\"b\"><f>ISNA({1,2,3})</f><v>0</v></c>"},
      {"E2", "<c r=\"E2\"><f>A1:A5</f><v>2</v></c>"},
      {"E6", "<c r=\"E6\" t=\"e\"><f>IF(A1:A5&gt;2,1,0)</f><v>#VALUE!</v></c>"},
      {"F3", "<c r=\"F3\"><f>ROW(A1:A3)</f><v>1</v></c>"},
      {"J1", "<c r=\"J1\"><f>MINVERSE({2,0;0,4})</f><v>0.5</v></c>"},
      {"H1", "<c r=\"H1\" cm=\"1\"><f t=\"array\" ref=\"H1:H5\">A1:A5*2</f><v>2</v></c>"},
      {"I1", "<c r=\"I1\"><f t=\"array\" ref=\"I1:I2\">A1:A2*10</f><v>10</v></c>"},
  };
  for (const auto& [cell, bytes] : written) EXPECT_EQ(cell_xml(cell), bytes) << cell;
  // tools/compare-legacy-formulas-libreoffice reads both files in LibreOffice.
  if (const char* out = std::getenv("TAVIX_XLSX_INTEROP_OUT")) {
    std::ofstream(std::filesystem::path(out) / "legacy-original.xlsx", std::ios::binary) << f.build();
    std::filesystem::copy_file(dir / "legacy-again.xlsx", std::filesystem::path(out) / "legacy-saved.xlsx",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Typed again, the same text is a dynamic-array formula.
  ASSERT_TRUE(run("cell.set", {{"cell", "L2"}, {"input", "=A1:A5"}}));
  EXPECT_EQ(shown_anywhere("L3"), "2");
}

// A picture-in-cell whose picture cannot be read keeps the value the file
// stored beside it, and so does a cell whose value metadata names none.
TEST_F(FileOpenFormulas, CellPictureFallbacksAreKept) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c>"
      "<c r=\"B1\" t=\"e\" vm=\"1\"><f>_xlfn.IMAGE(\"https://example.com/a.png\")</f><v>#VALUE!</v></c>"
      "<c r=\"C1\" vm=\"2\"><v>7</v></c></row>";
  open("pictures.xlsx", one_sheet(rows));
  expect_each([&](const char* a) { return shown(a); }, {{"A1", "#VALUE!"}, {"B1", "#VALUE!"}, {"C1", "7"}});
  save_and_reopen("pictures-again.xlsx");
  expect_each([&](const char* a) { return shown(a); }, {{"A1", "#VALUE!"}, {"B1", "#VALUE!"}, {"C1", "7"}});
}

// A circular reference in a file that does not ask for iterative
// calculation keeps the results the file saved, for the cells of the cycle
// and what reads them, through a save and a second open; the cycle is
// still listed as circular, and an edit of one of its cells gives #CIRC!.
// A file asking for iteration iterates.
TEST_F(FileOpenFormulas, CircularReferencesKeepTheSavedResultsUnlessTheFileIterates) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><f>B1/2+1</f><v>5</v></c><c r=\"B1\"><f>A1</f><v>4</v></c>"
      "<c r=\"C1\"><f>A1*2</f><v>10</v></c><c r=\"D1\"><v>1</v></c><c r=\"E1\"><f>D1+1</f><v>0</v></c></row>";
  const auto shown_cells = [&](const char* when) {
    SCOPED_TRACE(when);
    expect_each([&](const char* a) { return shown(a); }, {{"A1", "5"}, {"B1", "4"}, {"C1", "10"}, {"E1", "2"}});
    // The cells of the cycle are known as circular; what only reads them is not.
    const WorkbookWindow& window = state.windows[state.active];
    EXPECT_FALSE(window.calc.circular_cells.empty());
    for (const auto& [a1, circular] : {std::pair{"A1", true}, {"B1", true}, {"C1", false}, {"E1", false}}) {
      const CellRef p = *parse_cell_ref(a1);
      EXPECT_EQ(keeps_circular_result(window, 0, p.row, p.col), circular) << a1;
    }
  };
  open("cycle.xlsx", one_sheet(rows));
  shown_cells("opened");
  save_and_reopen("cycle-again.xlsx");
  shown_cells("saved and opened again");
  ASSERT_TRUE(run("cell.set", {{"cell", "D1"}, {"input", "3"}}));  // outside the cycle
  EXPECT_EQ(shown("A1"), "5");
  // Full recalculations keep them too: Calculate Now, a row inserted above.
  ASSERT_TRUE(run("formulas.calculateNow"));
  EXPECT_EQ(shown("A1"), "5");
  ASSERT_TRUE(run("home.insertRows", {{"rows", "1:1"}}));
  expect_each([&](const char* a) { return shown(a); }, {{"A2", "5"}, {"B2", "4"}, {"C2", "10"}, {"E2", "4"}});
  ASSERT_TRUE(run("cell.set", {{"cell", "B2"}, {"input", "=A2"}}));
  expect_each([&](const char* a) { return shown(a); }, {{"A2", "#CIRC!"}, {"B2", "#CIRC!"}, {"C2", "#CIRC!"}});
  ASSERT_TRUE(run("formulas.calculateNow"));
  EXPECT_EQ(shown("A2"), "#CIRC!");

  open("iterating.xlsx", one_sheet(rows, "<calcPr calcId=\"191029\" iterate=\"1\" iterateDelta=\"0.0001\"/>"));
  ASSERT_TRUE(value("A1").is_number()) << shown("A1");
  EXPECT_NEAR(value("A1").as_number(), 2, 0.001);  // x = x / 2 + 1
  EXPECT_NEAR(value("C1").as_number(), 4, 0.002);
}

// The same rule for a legacy .xls in manual calculation without iteration:
// a cycle through VLOOKUP over a named table that holds its own dependent,
// and an array formula whose inputs read its own range back, keep what the
// FORMULA records saved, every cell of the array range included. Once the
// cycle is edited every cell of the array shows #CIRC!: none is left empty
// (the B cells are spilled from B9, so B10:B16 are read with the spills).
TEST_F(FileOpenFormulas, CircularReferencesOfLegacyFilesKeepTheSavedResults) {
  using namespace test;
  const auto ref = [](uint16_t row, uint16_t col) { return std::string("\x44", 1) + le16(row) + le16(0xC000 | col); };
  const auto area = [](uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2) {
    return std::string("\x65", 1) + le16(r1) + le16(r2) + le16(0xC000 | c1) + le16(0xC000 | c2);
  };
  const std::string tint_1("\x1E\x01\x00", 3), tint_2("\x1E\x02\x00", 3);
  // tbl = S!$A$1:$C$2 (one self SUPBOOK, one EXTERNSHEET entry).
  const std::string tbl_tokens = std::string("\x3B", 1) + le16(0) + le16(0) + le16(1) + le16(0) + le16(2);
  const std::string globals =
      biff(0x01AE, le16(1) + le16(0x0401)) + biff(0x0017, le16(1) + le16(0) + le16(0) + le16(0)) +
      biff(0x0018, le16(0) + std::string(1, '\0') + char(3) + le16(uint16_t(tbl_tokens.size())) + le16(0) + le16(0) +
                       le32(0) + std::string(1, '\0') + "tbl" + tbl_tokens);
  // C1 =VLOOKUP(1,tbl,2,FALSE)+1 reads B1 =C1*2; D1 =B1+C1 reads both.
  const std::string vlookup = tint_1 + std::string("\x23", 1) + le16(1) + le16(0) + tint_2 +
                              std::string("\x1D\x00", 2) + std::string("\x42\x04", 2) + le16(102) + tint_1 + "\x03";
  // B9:B16 {=E9:E16+E9:E16}; each E cell reads the B cell beside it.
  const std::string master = std::string("\x01", 1) + le16(8) + le16(1);
  const std::string array_tokens = area(8, 15, 4, 4) + area(8, 15, 4, 4) + "\x03";
  std::string records = biff(0x000D, le16(0)) + biff(0x0011, le16(0)) + number_record(0, 0, 1) +
            formula_record(0, 2, vlookup, cached_number(5)) +
            formula_record(0, 1, ref(0, 2) + tint_2 + "\x05", cached_number(10)) +
            formula_record(0, 3, ref(0, 1) + ref(0, 2) + "\x03", cached_number(15)) +
            formula_record(8, 1, master, cached_number(2)) +
            biff(0x0221, le16(8) + le16(15) + std::string("\x01\x01", 2) + std::string(6, '\0') +
                             le16(uint16_t(array_tokens.size())) + array_tokens);
  for (uint16_t r = 9; r <= 15; ++r) records += formula_record(r, 1, master, cached_number(2.0 * (r - 7)));
  for (uint16_t r = 8; r <= 15; ++r) records += formula_record(r, 4, ref(r, 1), cached_number(r - 7));
  open("cycle.xls", make_xls(globals, {{"S", records}}));

  std::vector<std::pair<std::string, std::string>> saved = {{"C1", "5"}, {"B1", "10"}, {"D1", "15"}};
  for (int r = 9; r <= 16; ++r) {
    saved.emplace_back("B" + std::to_string(r), std::to_string(2 * (r - 8)));
    saved.emplace_back("E" + std::to_string(r), std::to_string(r - 8));
  }
  const auto shown_all = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const auto& [a1, text] : saved) EXPECT_EQ(shown_or_spilled(a1), text) << a1;
  };
  shown_all("opened");
  EXPECT_FALSE(state.windows[state.active].calc.circular_cells.empty());
  save_and_reopen("cycle-again.xlsx");
  shown_all("saved as .xlsx and opened again");

  // Automatic calculation keeps them; an edit of the cycle evaluates it.
  ASSERT_TRUE(run("formulas.calculationOptions", {{"mode", "automatic"}}));
  shown_all("calculated automatically");
  ASSERT_TRUE(run("cell.set", {{"cell", "E9"}, {"input", "=B9+1"}}));
  for (int r = 9; r <= 16; ++r) EXPECT_EQ(shown_or_spilled("B" + std::to_string(r)), "#CIRC!") << r;
}


// Sums and differences over cells holding errors and texts, in a workbook
// LibreOffice wrote (tools/make-xls-error-fixture), recalculated: each cell
// gives what LibreOffice computed (a deleted reference #REF!, a text
// negated #VALUE!) except where several errors meet. LibreOffice's SUM
// answers with the error of its last argument; here the first error in
// argument order is the result, a reference's error before a later
// value's, so SUM(a #REF! cell, -"abc") gives #REF!. And an operator's
// error operand goes before converting the other: "abc"-#REF! is #REF!.
TEST_F(FileOpenFormulas, ErrorsOfSumsOverErrorsAndTextsFromALegacyWorkbook) {
  const std::string base = std::string(TAVIX_XLSX_FIXTURES) + "/xls/error-sums";
  ASSERT_TRUE(run("file.open", {{"path", base + ".xls"}}));
  ASSERT_TRUE(run("formulas.calculateNow", JsonValue::object()));
  const Sheet libreoffice = test::csv_oracle(base + ".csv");
  // Where this engine differs from LibreOffice: row, column, ours.
  struct Different {
    uint32_t row;
    uint32_t col;
    std::string_view ours;
  };
  const Different differences[] = {
      {3, 3, "#REF!"},    // SUM(deleted, -"abc")
      {4, 3, "#REF!"},    // SUM(deleted, -#VALUE!)
      {4, 4, "#VALUE!"},  // SUM(#VALUE!, -deleted)
      {5, 3, "#VALUE!"},  // SUM(#VALUE!, -deleted)
      {5, 4, "#REF!"},    // SUM(deleted, -#VALUE!)
      {6, 4, "#REF!"},    // SUM(deleted, -"abc")
      {6, 5, "#REF!"},    // "abc"-deleted
      {8, 3, "#N/A"},     // SUM(#N/A, -#DIV/0!)
      {8, 4, "#DIV/0!"},  // SUM(#DIV/0!, -#N/A)
  };
  const std::optional<RangeRef> used = libreoffice.used_range();
  ASSERT_TRUE(used);
  EXPECT_EQ(used->end, (CellRef{9, 5}));
  for (uint32_t r = 0; r <= used->end.row; ++r) {
    for (uint32_t c = 0; c <= used->end.col; ++c) {
      const CellPtr theirs = libreoffice.cell_at(r, c);
      std::string expected = theirs ? std::string(theirs->value.as_text()) : "";
      for (const Different& d : differences)
        if (d.row == r && d.col == c) expected = d.ours;
      EXPECT_EQ(shown(CellRef{r, c}.to_a1()), expected) << CellRef{r, c}.to_a1();
    }
  }
}

}  // namespace
}  // namespace tavix
