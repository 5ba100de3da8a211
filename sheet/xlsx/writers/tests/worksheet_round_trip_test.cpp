// Workbooks written by the worksheet writer and read back by the XLSX
// reader come back with the same content.
#include <gtest/gtest.h>

#include "sheet/model/formula.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

// Fills one sheet with a sample of each kind of content, sends it through write_and_read and
// compares field by field. Everything is set before the write, so `s` serves afterwards as the
// expected side of the comparisons.
TEST_F(WorksheetWriterTest, RoundTripOfCellsAndSheetSettings) {
  Sheet& s = sheet();
  // The name holds an ampersand, angle brackets and a non-ASCII letter, so it comes back equal
  // only if it is escaped on the way out and unescaped on the way in.
  s.name = "Dati & <più>";
  s.put_value(0, 0, Value::number(0.1));
  // Three hazards in one text: the literal _x0041_ must not be decoded to "A", the control
  // character cannot stand in XML 1.0 as it is, and the trailing space is lost unless the element
  // asks to preserve it.
  s.put_value(0, 1, Value::text_from_str("Straße _x0041_ \x01 end "));
  s.put_value(0, 2, Value::boolean(true));
  s.put_value(0, 3, Value::error(CellError::NA));
  // Indexes count from zero, so this is cell ZY6, far from the others both in row and in column.
  s.put_value(5, 700, Value::number(-3.5e-7));
  // Nothing recalculates here, so the cached result is set by hand. With 0.1 in A1 the formula
  // gives 0.2 joined to "<", which is the text stored below.
  Cell f = Cell::from_formula(Formula::parse_input("=A1*2&\"<\""));
  f.value = Value::text_from_str("0.2<");
  s.cells.put(1, 0, f);
  // XLOOKUP is a function the file format stores with an _xlfn. prefix, and the text compared
  // below must come back without it. The result 4 is not what the lookup would give, as A1:A3
  // holds no 1, so it shows that the stored value was read and not a computed one.
  Cell g = Cell::from_formula(Formula::parse_input("=XLOOKUP(1,A1:A3,B1:B3)"));
  g.value = Value::number(4);
  s.cells.put(1, 1, g);
  s.merges = {RangeRef::from_corners(3, 0, 4, 2)};
  // The last member tells a web address (true) from a place inside the workbook (false). This link
  // carries a fragment and a tip, while the next one has neither and quotes the sheet name.
  s.hyperlinks[CellRef{0, 0}] = Hyperlink{"https://example.com/x#frag", std::string("tip"), true};
  s.hyperlinks[CellRef{0, 1}] = Hyperlink{"'Dati & <più>'!A1", std::nullopt, false};
  // The pair is rows, then columns: one frozen row and two frozen columns.
  s.freeze = {{1, 2}};
  s.zoom = 150;
  s.show_gridlines = false;
  s.default_row_height = 21;
  LineInfo row;
  // Sizes are in pixels. Heights go to the file in points, so 30 becomes 22.5 and has to return as
  // exactly 30.
  row.size = 30;
  row.custom = true;
  s.rows[7] = row;
  LineInfo col;
  col.size = 100;
  col.hidden = true;
  s.cols[3] = col;
  s.print.orientation = PageOrientation::Landscape;
  s.print.paper = "A4";
  s.print.header = "&CPage &P";
  s.print.row_breaks = {10};
  // The single true is the visible flag checked at the end, and the line break in the text has to
  // survive as well.
  s.comments[CellRef{2, 2}] = Comment{"Ann", "note\nwith two lines", {}, false, false, true, {}};

  auto read = test::write_and_read(workbook);
  ASSERT_TRUE(read.has_value()) << read.error().detail;
  // A reference into `read`, which therefore has to outlive all the checks below.
  const Sheet& back = *read->workbook.sheets.at(0);
  EXPECT_EQ(back.name, s.name);
  // Ten positions, of which five were filled: A1 to D1 and ZY6. The other five check that the trip
  // adds no cells, since a null on one side must be matched by a null on the other.
  for (uint32_t r : {0u, 5u})
    for (uint32_t c : {0u, 1u, 2u, 3u, 700u}) {
      SCOPED_TRACE(CellRef({r, c}).to_a1());
      const CellPtr a = s.cell_at(r, c);
      const CellPtr b = back.cell_at(r, c);
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (a) {
        EXPECT_TRUE(value_equal(a->value, b->value)) << b->value.display_text();
      }
    }
  for (uint32_t c : {0u, 1u}) {
    const CellPtr b = back.cell_at(1, c);
    ASSERT_TRUE(b && b->formula);
    // The expected text is what parse_input stored in the source cell, so the check does not
    // depend on how the parser spells a formula.
    EXPECT_EQ(b->formula->text, s.cell_at(1, c)->formula->text);
    EXPECT_TRUE(value_equal(b->value, s.cell_at(1, c)->value));
  }
  EXPECT_EQ(back.merges, s.merges);
  EXPECT_EQ(back.hyperlinks, s.hyperlinks);
  EXPECT_EQ(back.freeze, s.freeze);
  EXPECT_EQ(back.zoom, 150);
  EXPECT_FALSE(back.show_gridlines);
  EXPECT_EQ(back.default_row_height, 21);
  // at() throws when the row record is missing, so a lost record fails the test instead of
  // comparing a default.
  EXPECT_EQ(back.rows.at(7).size, 30);
  EXPECT_EQ(back.cols.at(3).size, 100);
  EXPECT_TRUE(back.cols.at(3).hidden);
  EXPECT_EQ(back.print.orientation, PageOrientation::Landscape);
  EXPECT_EQ(back.print.paper, "A4");
  EXPECT_EQ(back.print.header, s.print.header);
  EXPECT_EQ(back.print.row_breaks, s.print.row_breaks);
  // The margins were never set, so this covers the defaults. A margin of 0.7 held as a float is
  // written as 0.699999988079071 and must round back to the same float.
  EXPECT_EQ(back.print.margins, s.print.margins);
  ASSERT_EQ(back.comments.size(), 1u);
  EXPECT_EQ(back.comments.at(CellRef{2, 2}).author, "Ann");
  EXPECT_EQ(back.comments.at(CellRef{2, 2}).text, "note\nwith two lines");
  EXPECT_TRUE(back.comments.at(CellRef{2, 2}).visible);
}

// Covers content that needs parts or records beyond the plain cells: a table, a threaded comment
// with a reply, and a formula whose results spill.
TEST_F(WorksheetWriterTest, RoundTripOfTablesThreadsAndSpills) {
  Sheet& s = sheet();
  Table t;
  t.name = "Sales";
  // A1:B5, with the header in row 0, the data in rows 1 to 3 and the totals in row 4.
  t.range = RangeRef::from_corners(0, 0, 4, 1);
  t.header_row = true;
  t.totals_row = true;
  t.filter_button = true;
  t.banded_rows = true;
  // No cell is put into the header row. The names exist only here, and the check on A1 below
  // expects "Item" to be there as cell text after the trip.
  t.columns = {TableColumn{.name = "Item", .totals_label = "Total"},
               TableColumn{.name = "Qty", .totals = TotalsFunction::Sum}};
  s.tables.push_back(t);
  for (uint32_t r = 1; r <= 3; ++r) {
    s.put_value(r, 0, Value::text_from_str("i" + std::to_string(r)));
    s.put_value(r, 1, Value::number(r));
  }
  Comment c;
  c.author = "Ann";
  c.text = "Check";
  // The authors of threaded comments travel through the package's list of persons, which
  // write_and_read has to turn into a part of its own.
  c.threaded = true;
  c.resolved = true;
  c.replies = {{"Bo", "ok"}};
  // Two times for a comment with one reply. They are compared exactly, so the fraction .12 must be
  // kept.
  c.dates = {"2024-05-01T10:20:30.12Z", "2024-05-02T10:20:30.12Z"};
  s.comments[CellRef{1, 1}] = c;
  Cell seq = Cell::from_formula(Formula::parse_input("=SEQUENCE(3)"));
  seq.value = Value::number(1);
  // Only the anchor F1 is a stored cell. The spilled 2 and 3 go into `spills`, and `spill_ranges`
  // maps the anchor to the whole area F1:F3, the anchor included.
  s.cells.put(0, 5, seq);
  s.spill_ranges[CellRef{0, 5}] = RangeRef::from_corners(0, 5, 2, 5);
  s.spills.put(CellRef{1, 5}, Value::number(2));
  s.spills.put(CellRef{2, 5}, Value::number(3));

  auto read = test::write_and_read(workbook);
  ASSERT_TRUE(read.has_value()) << read.error().detail;
  const Sheet& back = *read->workbook.sheets.at(0);
  ASSERT_EQ(back.tables.size(), 1u);
  const Table& tb = back.tables[0];
  EXPECT_EQ(tb.name, "Sales");
  EXPECT_EQ(tb.range, t.range);
  EXPECT_TRUE(tb.header_row);
  EXPECT_TRUE(tb.totals_row);
  EXPECT_TRUE(tb.filter_button);
  EXPECT_TRUE(tb.banded_rows);
  ASSERT_EQ(tb.columns.size(), 2u);
  EXPECT_EQ(tb.columns[0].name, "Item");
  EXPECT_EQ(tb.columns[0].totals_label, "Total");
  EXPECT_EQ(tb.columns[1].totals, TotalsFunction::Sum);
  // The header cells hold the column names.
  ASSERT_TRUE(back.cell_at(0, 0));
  EXPECT_EQ(back.cell_at(0, 0)->value.as_text(), "Item");

  ASSERT_EQ(back.comments.size(), 1u);
  const Comment& cb = back.comments.at(CellRef{1, 1});
  EXPECT_TRUE(cb.threaded);
  EXPECT_TRUE(cb.resolved);
  EXPECT_EQ(cb.author, "Ann");
  EXPECT_EQ(cb.text, "Check");
  EXPECT_EQ(cb.replies, c.replies);
  EXPECT_EQ(cb.dates, c.dates);

  // The dynamic-array formula comes back as one formula in its anchor (the
  // reader leaves the spilled cells to the next recalculation).
  const CellPtr anchor = back.cell_at(0, 5);
  ASSERT_TRUE(anchor && anchor->formula);
  EXPECT_EQ(anchor->formula->text, "SEQUENCE(3)");
  // An array range here would mean that the formula came back as a fixed array formula and not as
  // a dynamic one.
  EXPECT_FALSE(anchor->formula->array.has_value());
}

}  // namespace
}  // namespace tavix

#include <random>

#include "sheet/xlsx/xlsx_writer.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

// Random workbooks through the whole package writer and back: every cell
// value, formula, merge, link and note comes back as written.
// Issue 44: an empty row record is written for each of its settings alone;
// a row the user hid between two filled rows keeps its hidden state.
TEST_F(WorksheetWriterTest, EmptyRowRecordsKeepEachSettingAlone) {
  struct Case {
    const char* what;
    LineInfo info;
  };
  // The designated initializers leave every other member at its default, so each case but the last
  // two rests on a single setting. A custom height needs both the size and the flag.
  const Case cases[] = {{"hidden", LineInfo{.hidden = true}},
                        {"outline level", LineInfo{.outline = 2}},
                        {"collapsed", LineInfo{.collapsed = true}},
                        {"custom height", LineInfo{.size = 40.0f, .custom = true}},
                        {"hidden with a height", LineInfo{.size = 40.0f, .hidden = true, .custom = true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new workbook for each case, so no row record is left from the one before. This must come
    // before sheet() is called, because the reference has to point into the new workbook.
    workbook = Workbook();
    Sheet& s = sheet();
    s.put_value(0, 0, Value::number(1));
    s.put_value(2, 0, Value::number(3));
    s.rows[1] = c.info;
    auto read = test::write_and_read(workbook);
    ASSERT_TRUE(read.has_value()) << read.error().detail;
    const Sheet& back = *read->workbook.sheets.at(0);
    ASSERT_EQ(back.rows.count(1), 1u);
    // Compares the whole record, so a setting that appears from nowhere fails just as a lost one
    // does.
    EXPECT_EQ(back.rows.at(1), c.info);
    // Rows 0 and 2 have cells but no settings, and must not gain a record from being written.
    EXPECT_EQ(back.rows.count(0) + back.rows.count(2), 0u);
  }
}

// A formula naming a sheet whose name holds a character XML cannot carry
// (a control character, U+FFFE) keeps it in the saved file as its _xHHHH_
// escape, so it names that sheet again and not its neighbour; a literal
// "_x0041_" in a formula's text reads back as written.
TEST_F(WorksheetWriterTest, FormulasNamingSheetsWithControlCharactersKeepTheirNames) {
  Workbook wb;
  wb.sheets.clear();
  // Without its control character the second name would be "Data", the same as the first. The
  // third begins with the three UTF-8 bytes of U+FFFE, and the last sheet holds the formulas.
  for (const char* name : {"Data", "Data\x07", "\xEF\xBF\xBEx", "Dati"})
    wb.sheets.push_back(Shared<Sheet>::make(name));
  wb.sheet_mut(0)->put_value(0, 0, Value::number(10));
  wb.sheet_mut(1)->put_value(0, 0, Value::number(20));
  wb.sheet_mut(2)->put_value(0, 0, Value::number(30));
  // The first two name the sheets with the awkward characters, the third puts escape-like text
  // beside a plain sheet name, and the last has a control character inside a text literal.
  const std::string formulas[] = {"'Data\x07'!A1*10", "'\xEF\xBF\xBEx'!A1+1", "Data!A1&\"_x0041_\"",
                                  "CONCAT(\"a\x01b\",\"\")"};
  for (std::size_t i = 0; i < std::size(formulas); ++i)
    wb.sheet_mut(3)->cells.put(uint32_t(i), 0, Cell::from_formula(Formula::parse_input("=" + formulas[i])));
  // Goes through the whole package writer, so the sheet names in the workbook part come from it
  // and not from the fixture.
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().detail;
  auto read = read_xlsx_workbook(*bytes);
  ASSERT_TRUE(read.has_value()) << read.error().detail;
  ASSERT_EQ(read->workbook.sheets.size(), wb.sheets.size());
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) EXPECT_EQ(read->workbook.sheets[s]->name, wb.sheets[s]->name);
  const Sheet& back = *read->workbook.sheets[3];
  for (std::size_t i = 0; i < std::size(formulas); ++i) {
    SCOPED_TRACE(i);
    const CellPtr cell = back.cell_at(uint32_t(i), 0);
    ASSERT_TRUE(cell && cell->formula);
    // The expected text passes through parse_input too, so both sides have the parser's spelling.
    EXPECT_EQ(cell->formula->text.view(), Formula::parse_input("=" + formulas[i]).text.view());
  }
}

// Each round builds a workbook from random draws, writes the package, reads it and compares sheet
// by sheet against the source.
TEST_F(WorksheetWriterTest, RandomWorkbooksReadBackEqual) {
  // Covers markup, spaces at either end, a line break, an escape look-alike, a character outside
  // the basic plane, control characters and quotes. The empty entry is skipped when drawn.
  static constexpr std::string_view kTexts[] = {"a", "a<b&c", " lead", "trail ", "x\ny", "_x0041_", "Straße",
                                                "\xF0\x9F\x98\x80", "\x01\x1F", "\"q\"", "'", ""};
  static constexpr CellError kErrors[] = {CellError::Null, CellError::Div0, CellError::Value, CellError::Ref,
                                          CellError::Name, CellError::Num,  CellError::NA};
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  // Adding or removing a draw changes everything generated after it.
  std::mt19937 rng(32);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Workbook wb;
    // Cycles through one, two and three sheets. A new Workbook already has its first sheet, so the
    // loop below starts at 1.
    const int sheets = 1 + round % 3;
    for (int s = 1; s < sheets; ++s) wb.sheets.push_back(Shared<Sheet>::make("S" + std::to_string(s)));
    wb.active_sheet = uint64_t(round % sheets);
    for (int s = 0; s < sheets; ++s) {
      Sheet& sh = *wb.sheet_mut(std::size_t(s));
      for (int i = 0; i < 60; ++i) {
        const uint32_t r = rng() % 40;
        const uint32_t c = rng() % 30;
        switch (rng() % 6) {
          case 0: {
            const double mantissa = double(int(rng() % 20001) - 10000);
            // A whole number from -10000 to 10000 times a power of two from -30 to 29 is exact in
            // a double, so any difference after reading comes from the text form of the number.
            sh.put_value(r, c, Value::number(std::ldexp(mantissa, int(rng() % 60) - 30)));
            break;
          }
          case 1: {
            const auto t = kTexts[rng() % std::size(kTexts)];
            if (!t.empty()) sh.put_value(r, c, Value::text_from_str(t));
            break;
          }
          case 2: sh.put_value(r, c, Value::boolean(rng() % 2)); break;
          case 3: sh.put_value(r, c, Value::error(kErrors[rng() % std::size(kErrors)])); break;
          case 4: {
            Cell f = Cell::from_formula(Formula::parse_input(rng() % 2 ? "=SUM(A1:B2)+1" : "=\"x\"&A1"));
            f.value = rng() % 2 ? Value::number(3) : Value::text_from_str("x<");
            sh.cells.put(r, c, f);
            break;
          }
          // Merges are moved down 50 rows, to rows 50 to 91, while cells stay in rows 0 to 39, so
          // no merge covers a filled cell. The end column is at least c + 1, so each range is
          // wider than one cell.
          default: {
            const uint32_t r2 = r + rng() % 3;
            const uint32_t c2 = c + 1 + rng() % 2;
            sh.merges.push_back(RangeRef::from_corners(r + 50, c, r2 + 50, c2));
            break;
          }
        }
      }
      const std::string n = std::to_string(round);
      sh.hyperlinks[CellRef{uint32_t(rng() % 40), uint32_t(rng() % 30)}] = Hyperlink{"https://example.com/" + n, std::nullopt, true};
      // The author carries the sheet index and the text the round, so a note that lands on the
      // wrong sheet shows up.
      sh.comments[CellRef{uint32_t(rng() % 40), uint32_t(rng() % 30)}] =
          Comment{"Au" + std::to_string(s), "note " + n, {}, false, false, false, {}};
    }
    auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().detail;
    auto read = read_xlsx_workbook(*bytes);
    ASSERT_TRUE(read.has_value()) << read.error().detail;
    ASSERT_EQ(read->workbook.sheets.size(), wb.sheets.size());
    EXPECT_EQ(read->workbook.active_sheet, wb.active_sheet);
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      const Sheet& a = *wb.sheets[s];
      const Sheet& b = *read->workbook.sheets[s];
      EXPECT_EQ(a.name, b.name);
      // The loop below visits only the cells of the source, so this count is what catches extra
      // cells in the result.
      EXPECT_EQ(a.cells.len(), b.cells.len());
      for (const CellEntry e : a.cells.iter_range(RangeRef::whole_sheet())) {
        SCOPED_TRACE(CellRef({e.row, e.col}).to_a1());
        const CellPtr got = b.cell_at(e.row, e.col);
        ASSERT_TRUE(got);
        EXPECT_TRUE(value_equal(e.cell.value, got->value)) << got->value.display_text();
        // Compares only whether a formula is present. Stopping here on a mismatch lets the next
        // check read both formulas.
        ASSERT_EQ(bool(e.cell.formula), bool(got->formula));
        if (got->formula) {
          EXPECT_EQ(got->formula->text, e.cell.formula->text);
        }
      }
      // The expected list leaves out ranges of a single cell and keeps the order of the rest.
      std::vector<RangeRef> merges;
      for (const RangeRef& m : a.merges)
        if (m.start != m.end) merges.push_back(m);
      EXPECT_EQ(b.merges, merges);
      EXPECT_EQ(b.hyperlinks, a.hyperlinks);
      ASSERT_EQ(b.comments.size(), a.comments.size());
      for (const auto& [cell, c] : a.comments) {
        ASSERT_TRUE(b.comments.count(cell));
        EXPECT_EQ(b.comments.at(cell).author, c.author);
        EXPECT_EQ(b.comments.at(cell).text, c.text);
      }
    }
  }
}

}  // namespace
}  // namespace tavix
