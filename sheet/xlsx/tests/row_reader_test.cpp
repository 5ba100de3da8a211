// The row reader on its own: the index of array areas and the bound on the
// copies of shared formulas.
#include "sheet/xlsx/detail/row_reader.h"

#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "common/package/tests/zip_fixture.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"


#include <gtest/gtest.h>

#include <set>

namespace tavix {
namespace {

TEST(ArrayAreaIndex, CoversTheAreaButItsTopLeftCell) {
  ArrayAreaIndex index;
  index.add(*parse_range_ref("B2:C4"));
  index.add(*parse_range_ref("C3:D3"));
  struct Case {
    std::string_view cell;
    bool covered;
  };
  // In reading order, then out of order, then past the areas.
  const std::vector<Case> cases{{"A1", false}, {"B2", false}, {"C2", true},  {"D2", false}, {"B3", true},
                                {"C3", true},  {"D3", true},  {"E3", false}, {"C4", true},  {"D4", false},
                                {"B2", false}, {"B4", true},  {"A3", false}, {"B5", false}, {"XFD3", false}};
  for (const Case& c : cases) {
    const auto at = parse_cell_ref(c.cell);
    EXPECT_EQ(index.covers(at->row, at->col), c.covered) << c.cell;
  }
}

TEST(ArrayAreaIndex, AreasAddedBehindTheCurrentRowCountAtOnce) {
  ArrayAreaIndex index;
  index.add(*parse_range_ref("A1:A2"));
  EXPECT_FALSE(index.covers(9, 0));
  index.add(*parse_range_ref("A5:B20"));  // read while row 10 is current
  EXPECT_TRUE(index.covers(9, 0));
  EXPECT_TRUE(index.covers(9, 1));
  EXPECT_FALSE(index.covers(9, 2));
  index.add(*parse_range_ref("C10:D10"));
  EXPECT_FALSE(index.covers(9, 2));
  EXPECT_TRUE(index.covers(9, 3));
  EXPECT_FALSE(index.covers(20, 1));
}

class RowReader : public test::DefaultFormulaLanguage_<> {
 protected:
  static SheetXmlElement row_element(std::string_view xml) {
    auto tree = parse_sheet_xml_tree(xml);
    EXPECT_TRUE(tree.has_value());
    return tree ? std::move(*tree) : SheetXmlElement{};
  }

};

TEST_F(RowReader, CopiesOfSharedFormulasAreBounded) {
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  Sheet sheet("S");
  SheetReadState state;
  state.shared_copy_budget = 20;  // room for two copies of the master's text
  read_sheet_row(context, sheet, state, row_element(R"(<row r="1"><c r="A1"><f t="shared" si="0">B1+C1+1</f></c></row>)"));
  for (int r = 2; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    read_sheet_row(context, sheet, state,
                   row_element("<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"0\"/><v>" + n + "</v></c></row>"));
  }
  ASSERT_TRUE(sheet.cell_at(2, 0)->formula);
  EXPECT_EQ(sheet.cell_at(2, 0)->formula->text, "B3+C3+1");
  const CellPtr last = sheet.cell_at(3, 0);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->formula);
  EXPECT_EQ(last->value.as_number(), 4);
  ASSERT_EQ(state.notices.size(), 1u);
  EXPECT_EQ(state.notices[0], "some shared formulas were too large to copy; kept their cached values");
}

TEST_F(RowReader, DependentsShareTheMastersShape) {
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  Sheet sheet("S");
  SheetReadState state;
  read_sheet_row(context, sheet, state, row_element(R"(<row r="2"><c r="A2"><f t="shared" si="3">B2*2</f></c></row>)"));
  for (int r = 3; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    read_sheet_row(context, sheet, state,
                   row_element("<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"3\"/></c></row>"));
  }
  const FormulaTree* shape = shared_shape_of(*sheet.cell_at(2, 0)->formula);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shared_shape_of(*sheet.cell_at(4, 0)->formula), shape);
  EXPECT_EQ(sheet.cell_at(4, 0)->formula->text, "B5*2");
  EXPECT_EQ(state.rows_read, 4u);
}

// Each dependent of a shared formula is the record the master's tree moved
// to it, printed and read again would give: the same text and the same
// tree, whether its record shares the master's shape or not.
TEST_F(RowReader, DependentsReadAsTheMasterMovedToThem) {
  struct Case {
    std::string_view master;
    std::string_view at;                  // the master's cell
    std::vector<std::string_view> cells;  // its dependents, in reading order
  };
  const std::vector<Case> cases{
      {"B2*2+$C$1", "A2", {"C2", "A3", "A9", "XFA1048576"}},
      {"SUM(B2:C3)/$A1-B$2", "B2", {"D2", "A7"}},
      {"B1+1", "A1", {"A2", "B5"}},
      // Spelled unlike the printer's output: the dependents get its spelling.
      {"sum( b2:c2 ) + 1", "A2", {"A3"}},
      // A shape without a text test (whole columns).
      {"SUM(B:B)+B2", "A2", {"A3", "C4"}},
      // Moved off the sheet: #REF!.
      {"XFC1+A1", "A1", {"C1", "D3"}},
  };
  for (const Case& c : cases) {
    XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
    Sheet sheet("S");
    SheetReadState state;
    const CellRef master = *parse_cell_ref(c.at);
    std::vector<CellRef> cells{master};
    for (std::string_view cell : c.cells) cells.push_back(*parse_cell_ref(cell));
    for (std::size_t i = 0; i < cells.size();) {
      const uint32_t row = cells[i].row;
      std::string xml = "<row r=\"" + std::to_string(row + 1) + "\">";
      for (; i < cells.size() && cells[i].row == row; ++i) {
        xml += "<c r=\"" + cells[i].to_a1() + "\"><f t=\"shared\" si=\"0\"";
        xml += i == 0 ? ">" + std::string(c.master) + "</f>" : "/>";
        xml += "</c>";
      }
      read_sheet_row(context, sheet, state, row_element(xml + "</row>"));
    }
    const FormulaExpr tree = *parse_formula(c.master);
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const CellRef at = cells[i];
      const FormulaExpr moved =
          shift_references(tree, int64_t(at.row) - int64_t(master.row), int64_t(at.col) - int64_t(master.col));
      const CellPtr cell = sheet.cell_at(at.row, at.col);
      ASSERT_TRUE(cell && cell->formula) << c.master << " at " << at.to_a1();
      EXPECT_EQ(*cell->formula, formula_from_file(formula_to_text(moved))) << c.master << " at " << at.to_a1();
    }
    EXPECT_TRUE(state.notices.empty()) << c.master;
  }
}

// What a read left in the sheet, the state and the notices, as text.
std::string read_result(const Sheet& sheet, const SheetReadState& state, const Notices& notices) {
  std::string out;
  Sheet copy = sheet;
  for (const PlacedCell& p : copy.cells.take_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
    out += CellRef{p.row, p.col}.to_a1() + " s" + std::to_string(p.cell.style) + " ";
    const Value& v = p.cell.value;
    if (v.is_number()) out += "n" + std::to_string(v.as_number());
    else if (v.is_text()) out += "t[" + std::string(v.as_text()) + "]";
    else if (v.is_bool()) out += v.as_bool() ? "TRUE" : "FALSE";
    else if (v.is_error()) out += std::string(error_literal(v.as_error()));
    if (p.cell.formula) out += " =" + p.cell.formula->text;
    out += "\n";
  }
  for (const auto& [row, info] : sheet.rows) {
    out += "row " + std::to_string(row) + " h" + (info.size ? std::to_string(*info.size) : "-") +
           (info.hidden ? " hidden" : "") + (info.custom ? " custom" : "") + " o" + std::to_string(info.outline) +
           (info.collapsed ? " collapsed" : "") + (info.style ? " s" + std::to_string(*info.style) : "") + "\n";
  }
  out += "read " + std::to_string(state.rows_read) + " dropped " + std::to_string(state.dropped) + "\n";
  for (const std::string& n : notices) out += n + "\n";
  return out;
}

// Plain rows are read straight from the text and must come out exactly as
// the element tree reads them; a row holding anything else is left to the
// tree whole.
TEST_F(RowReader, TextAndTreeReadRowsAlike) {
  struct Case {
    std::string_view rows;
    uint64_t from_text;      // rows the text reader takes
    std::string_view holds;  // a line of the result
  };
  const std::vector<Case> cases{
      {R"(<row r="1" spans="1:3"><c r="A1"><v>1.5</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" s="1"><v>45000</v></c></row>)"
       R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="e"><v>#N/A</v></c><c r="C2" t="str"><v>a_x000D_b</v></c>)"
       R"(<c r="D2" t="d"><v>2024-02-29T12:00:00</v></c><c r="E2" t="s"><v>9</v></c><c r="F2"><v>x</v></c></row>)",
       2, "C2 s0 t[a\rb]"},
      // Entities in values, attributes and formulas; prefixed names.
      {R"(<x:row r="3" x14ac:dyDescent="0.25"><x:c r="A&#51;" t="str"><x:f>"a&amp;b"&lt;&gt;"c"</x:f>)"
       R"(<x:v>a&amp;b &#x263A; &unknown;</x:v></x:c></x:row>)",
       1, "A3 s0 t[a&b \u263A &unknown;] =\"a&b\"<>\"c\""},
      // Shared and array formulas, dynamic arrays.
      {R"(<row r="1"><c r="A1"><f t="shared" si="0" ref="A1:A3">B1*2</f><v>2</v></c>)"
       R"(<c r="B1"><f t="array" ref="B1:C2">SEQUENCE(2,2)</f><v>1</v></c><c r="C1"><v>2</v></c>)"
       R"(<c r="D1" cm="1"><f t="array" ref="D1:D2">SORT(A1:A2)</f><v>2</v></c></row>)"
       R"(<row r="2"><c r="A2"><f t="shared" si="0"/><v>4</v></c><c r="B2"><v>3</v></c><c r="C2"><v>4</v></c>)"
       R"(<c r="D2"><v>4</v></c><c r="E2"><f t="shared" si="7"/><v>1</v></c><c r="F2"><f t="dataTable" r1="A1"/></c></row>)",
       2, "A2 s0 n4.000000 =B2*2"},
      // Row records: heights, hidden, outline, styles, repeated attributes.
      {R"(<row r="4" ht="30" customHeight="1" hidden="1" outlineLevel="9" collapsed="true"/>)"
       R"(<row r="5" ht="15" s="2" customFormat="1" r="9"><c s="2" s="1"/></row><row r="6" ht="0"/><row ht="x"/>)",
       4, "row 3 h40.000000 hidden custom o7 collapsed"},
      // Row start tags of every form: prefixed and repeated names (the
      // local name counts, the first of a name too), namespace
      // declarations, references and single quotes in values, white space
      // before ">" and in the end tag.
      {R"(<row r="3" spans="1:2" x14ac:dyDescent="0.25" ht="20" customHeight="1"><c r="A3"><v>1</v></c></row>)"
       R"(<row x:r="4" r="9" hidden='1' outlineLevel="2"  ><c r="A4"><v>2</v></c></row >)"
       R"(<row r="5" xmlns:x="u" x:ht="30"/><row r="6" ht="1&#53;" customFormat="1" s="1"/>)"
       R"(<row r="7" collapsed="1" s="2" customFormat="1"><c r="A7"><v>3</v></c></row><row/>)",
       6, "A4 s0 n2.000000"},
      // Positions: missing, unreadable and off-grid references, empty and
      // white-space values, value metadata.
      {R"(<row><c><v>1</v></c><c><v/></c><c><v> 2 </v></c></row><row r="x"><c r="1A"><v>3</v></c><c><v></v></c></row>)"
       R"(<row r="0"><c><v>4</v></c></row><row r="2"><c r="XFE2"><v>5</v></c><c vm="1" r="C2"><v>6</v></c></row>)",
       4, "C1 s0 n2.000000"},
      // Cells of the usual form and those just beside it: single quotes,
      // repeated and unknown attributes, tabs and line breaks between
      // attributes, white space before "/>", empty cells, prefixed names
      // and namespace declarations, references in values, ">" in a value,
      // white space between children.
      {"<row r=\"1\"><c r='A1' s=\"1\" t='s' ph=\"1\"><v>1</v></c><c\tr=\"B1\"\n s=\"2\" r=\"Z9\" ><v>2.5</v></c>"
       R"(<c r="C1" /><c r="D1"></c><c/><c r="E1" x:r="F1" xmlns:x="u"><v>3</v></c><c r="G1"><v>a&gt;b</v></c>)"
       R"(<c r="H1" t="str"><v>x>y</v></c><c r="I1"> <v>4</v> </c><c r="J1" t="e"><v>#DIV/0!</v></c>)"
       R"(<c r="K&#49;" t="b"><v>1</v></c><c r="L1" t="s"><v>0</v><v>1</v></c></row>)",
       1, "B1 s6 n2.500000"},
      // Left to the tree: an inline string, a comment, CDATA, an unknown
      // child, a stray end tag; the rows around them are still read from the text.
      {R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
       R"(<row r="2"><c r="A2" t="inlineStr"><is><t>in</t></is></c></row>)"
       R"(<row r="3"><!-- note --><c r="A3"><v>3</v></c></row>)"
       R"(<row r="4"><c r="A4"><v><![CDATA[4]]></v></c></row>)"
       R"(<row r="5"><c r="A5"><v>5</v><extLst/></c></row>)"
       R"(<row r="6"><c r="A6"><v>6</x></c></row>)"
       R"(<row r="7"><c r="A7"><v>7</v></c></row>)",
       2, "A2 s0 t[in]"},
      // A part cut inside a row: the tree closes it.
      {R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>3)", 1, "B2 s0 n3.000000"},
  };
  for (const Case& c : cases) {
    const std::string doc = "<worksheet><sheetData>" + std::string(c.rows);
    const std::string whole = doc + (c.rows.ends_with("</row>") || c.rows.ends_with("/>") ? "</sheetData></worksheet>" : "");
    std::string results[2];
    uint64_t taken = 0;
    for (int fast = 0; fast < 2; ++fast) {
      XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
      context.shared_string_values = {Value::text("zero"), Value::text("one")};
      context.style_ids = {0, 5, 6};
      Sheet sheet("S");
      SheetReadState state;
      static constexpr std::string_view kRow[] = {"row"};
      const SheetXmlRawReader raw = [&](std::string_view text, std::size_t start) {
        auto past = read_sheet_row_text(context, sheet, state, text, start);
        if (past) ++taken;
        return past;
      };
      auto tree = parse_owned_sheet_xml_tree(
          std::string(whole), kRow,
          [&](SheetXmlElement row) -> std::expected<void, SpreadsheetFileError> {
            read_sheet_row(context, sheet, state, row);
            return {};
          },
          fast ? &raw : nullptr);
      EXPECT_TRUE(tree.has_value()) << c.rows;
      results[fast] = read_result(sheet, state, state.notices);
    }
    EXPECT_EQ(results[1], results[0]) << c.rows;
    EXPECT_EQ(taken, c.from_text) << c.rows;
    EXPECT_NE(results[0].find(std::string(c.holds) + "\n"), std::string::npos) << results[0];
  }
}

// A cell's reference places it where reading the reference places it,
// whether or not it names the cell just after the one before: every
// column width of letters, the last row and column, references out of
// order, of another row, absolute, in small letters, off the grid.
TEST_F(RowReader, CellsGoWhereTheirReferencesSay) {
  const std::string_view refs[] = {"A7",    "B7",       "D7",   "C7",       "AA7",     "AB7",  "ZZ7", "AAA7",
                                   "B9",    "$F$7",     "g7",   "XFD7",     "XFE7",    "A07",  "A7 ", "7",
                                   "A",     "A1048577", "AZ7",  "BA7",      "A1048576"};
  std::string row = "<row r=\"7\">";
  for (const std::string_view r : refs) row += "<c r=\"" + std::string(r) + "\"><v>1</v></c>";
  row += "</row>";
  const std::string doc = "<sheetData>" + row + "</sheetData>";
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  Sheet sheet("S");
  SheetReadState state;
  ASSERT_TRUE(read_sheet_row_text(context, sheet, state, doc, doc.find("<row")));
  std::set<std::pair<uint32_t, uint32_t>> expected;
  uint64_t dropped = 0;
  for (const std::string_view r : refs) {
    const auto at = parse_cell_ref(r);
    if (at && at->row < 1048576 && at->col < 16384) expected.insert({at->row, at->col});
    else ++dropped;
  }
  std::set<std::pair<uint32_t, uint32_t>> placed;
  for (const PlacedCell& p : Sheet(sheet).cells.take_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}}))
    placed.insert({p.row, p.col});
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(state.dropped, dropped);
}

// The runs of a piece read ahead hold the rows that read alike whatever
// came before them, up to the piece's limit; "{" and "}" mark each run.
TEST_F(RowReader, RowsReadAheadRunBetweenTheRowsThatNeedTheRowsBefore) {
  struct Case {
    std::string_view rows;
    std::size_t limit_after = 0;  // rows before the limit; 0: none
  };
  const std::vector<Case> cases{
      {R"({<row r="1"><c><v>1</v></c></row> <row><c><v>2</v></c></row>})"},
      {R"({<row r="1"><c><v>1</v></c></row>}<row r="2"><c><f>A1</f></c></row>{<row r="3"/>})"},
      {R"({<row r="1"><c><v>1</v></c></row>}<row r="2"><c><f t="shared" si="0"/></c></row>)"},
      {R"(<row r="1"><c vm="1"><v>1</v></c></row>{<row r="2"/>})"},
      {R"(<row><c><v>1</v></c></row>{<row r="5"/><row/>})"},
      {R"({<row r="0"><c><v>1</v></c></row>}<row><c><v>2</v></c></row>)"},
      {R"({<row r="3"/>}x{<row r="4"/>})"},
      {R"({<row r="3"/>}<!-- c -->{<row r="4"/>})"},
      {R"({<row r="3"/>}<row r="4"><c t="inlineStr"><is><t>a</t></is></c></row>)"},
      // A run may begin inside what the tree reads: the parse never meets it.
      {R"({<row r="3"/>}<row r="4"><c t="inlineStr"><is><t><![CDATA[{<row r="9"/>}]]></t></is></c></row>)"},
      {R"({<row r="3"/><row r="4"/>}<row r="5"/>)", 2},
  };
  for (const Case& c : cases) {
    std::string doc = "<worksheet><sheetData>";
    const std::size_t start = doc.size();
    std::vector<std::pair<std::size_t, std::size_t>> expected;
    for (const char ch : c.rows) {
      if (ch == '{') expected.emplace_back(doc.size(), 0);
      else if (ch == '}') expected.back().second = doc.size();
      else doc += ch;
    }
    doc += "</sheetData></worksheet>";
    std::size_t limit = doc.size();
    if (c.limit_after != 0) {
      limit = start;
      for (std::size_t k = 0; k < c.limit_after; ++k) limit = doc.find("<row", limit + 1);
    }
    XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
    const RowsAhead ahead = read_rows_ahead(context, context.shared_string_values, doc, start, limit);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const RowsAhead::Run& run : ahead.runs) runs.emplace_back(run.start, run.end);
    EXPECT_EQ(runs, expected) << c.rows;
  }
}

// A run's cells are stored only while no array formula's area may cover
// them: its reader could not see the formulas before it.
TEST_F(RowReader, RowsReadAheadAreRefusedBehindAnArrayArea) {
  const std::string doc = R"(<sheetData><row r="2"><c r="B2"><v>7</v></c></row></sheetData>)";
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  for (const bool array : {false, true}) {
    Sheet sheet("S");
    SheetReadState state;
    if (array) state.array_areas.add(*parse_range_ref("A1:C3"));
    RowsAhead ahead = read_rows_ahead(context, context.shared_string_values, doc, doc.find("<row"), doc.size());
    ASSERT_EQ(ahead.runs.size(), 1u);
    EXPECT_EQ(take_rows_ahead(context, sheet, state, ahead, 0), !array);
    EXPECT_EQ(sheet.cells.len(), array ? 0u : 1u);
    EXPECT_EQ(state.rows_read, array ? 0u : 1u);
    EXPECT_EQ(state.next_row, array ? 0u : 2u);
  }
}

}  // namespace
}  // namespace tavix
