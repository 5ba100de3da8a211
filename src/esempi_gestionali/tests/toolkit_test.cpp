// The table writers, the number texts and the pivot helpers the example
// builders share.
#include <gtest/gtest.h>

#include <utility>

#include "sheet/engine/queries.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {
namespace {

// Gives a test one block titled "Prova" whose only sheet is `name`. The 10 by 5 size is the shown
// size and does not limit the cells: later tests write to row 19 and to column AA of such a sheet.
CompositeDocument with_sheet(std::string_view name) {
  CompositeDocument d = CompositeDocument::new_empty();
  add_block(d, "Prova", {std::string(name)}, 10, 5);
  return d;
}

// Reads the text a cell displays, not the text typed into it, so a formula is compared by its
// result. The parsed address and the found sheet are dereferenced unchecked: callers must pass an
// address that parses and a sheet that exists.
std::string shown(const CompositeDocument& d, std::string_view sheet, std::string_view a1) {
  const auto cell = parse_cell_ref(a1);
  return cell_display_text(d.workbook(), *d.find_sheet(sheet), cell->row, cell->col);
}

// 0.1 has no exact binary form, so its case holds only if the shortest text that reads back is
// chosen. 1e21 has to come out with all its zeros, not in exponent form.
TEST(NumberText, ShortestDecimalWithoutExponent) {
  const std::pair<double, const char*> cases[] = {
      {4200.0, "4200"}, {0.1, "0.1"}, {12.5, "12.5"}, {1890, "1890"}, {0.25, "0.25"}, {1e21, "1000000000000000000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text);
}

TEST(HeaderRow, TextsWidthsAndLook) {
  CompositeDocument d = with_sheet("Clienti");
  write_header_row(d, "Clienti",
                   {{"Codice", 60}, {"Ragione sociale", 200}, {"Città", 90}, {"Provincia", 70}, {"Settore", 110}});
  const Sheet& s = *d.find_sheet("Clienti");
  EXPECT_EQ(shown(d, "Clienti", "B1"), "Ragione sociale");
  EXPECT_EQ(shown(d, "Clienti", "E1"), "Settore");
  const float widths[] = {60, 200, 90, 70, 110};
  for (uint32_t c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(s.column_width(c), widths[c]) << c;
  // Runs to column 5, one past the last header, so the test also fails if the bold range reaches
  // beyond E1.
  for (uint32_t c = 0; c < 6; ++c) {
    const CellPtr cell = s.cell_at(0, c);
    // A cell that was never written is null here, and style 0 stands in for it; F1 is expected to
    // take this path and not be bold.
    const Style& style = d.workbook().styles->get(cell ? cell->style : 0);
    EXPECT_EQ(style.font.bold, c < 5) << c;
  }
}

// The quote's and the invoice's line table: fourteen line rows at most, the
// same look-ups in every row, the totals and the look of each range.
TEST(LineTable, FourteenRowsTheirFormulasTotalsAndLook) {
  CompositeDocument d = with_sheet("Preventivo");
  std::vector<std::string> codes;
  // Fifteen codes for fourteen line rows: the last one has to be dropped, which the cells A15
  // ("C-14") and A16 (empty) below confirm.
  for (int i = 1; i <= 15; ++i) codes.push_back("C-" + std::to_string(i));
  std::vector<Line> lines;
  // Only the first quantity has a fraction, so D2 shows that 6.5 reaches the sheet with a decimal
  // point.
  for (std::size_t i = 0; i < codes.size(); ++i) lines.push_back({codes[i], i == 0 ? 6.5 : 1.0});
  write_line_table(d, "Preventivo", lines);
  // Returns what was entered in the cell, so formulas are compared as source text. The look-ups
  // name a sheet Listino that this test does not add, and their results play no part.
  const auto typed = [&](std::string_view a1) {
    const auto cell = parse_cell_ref(a1);
    return d.input_text_at("Preventivo", cell->row, cell->col);
  };
  // Samples the first and last line rows (2 and 15), the empty row 16 and the totals in rows 17 to
  // 19. A line of 6.5 pieces at 10 with a discount of 0.1 would give ROUND(6.5*10*(1-0.1),2) =
  // 58.5. A row without a code yields "" in its formulas, which SUM over G2:G15 passes over as
  // text.
  const std::pair<const char*, const char*> cells[] = {
      {"A1", "Codice"}, {"D1", "Q.tà"}, {"G1", "Importo"}, {"A2", "C-1"}, {"D2", "6.5"},
      {"B2", "=IF(A2=\"\",\"\",IFERROR(VLOOKUP(A2,Listino!$A$2:$F$60,2,FALSE),\"Codice non trovato\"))"},
      {"C2", "=IF(A2=\"\",\"\",IFERROR(VLOOKUP(A2,Listino!$A$2:$F$60,4,FALSE),\"\"))"},
      {"E15", "=IF(A15=\"\",\"\",IFERROR(VLOOKUP(A15,Listino!$A$2:$F$60,5,FALSE),\"\"))"},
      {"F15", "=IF(A15=\"\",\"\",IFERROR(VLOOKUP(A15,Listino!$A$2:$F$60,6,FALSE),\"\"))"},
      {"G15", "=IF(OR(A15=\"\",D15=\"\",E15=\"\"),\"\",ROUND(D15*E15*(1-F15),2))"},
      {"A15", "C-14"}, {"A16", ""}, {"B16", ""}, {"D16", ""},
      {"E17", "Imponibile"}, {"G17", "=SUM(G2:G15)"}, {"E18", "IVA"}, {"F18", "0.1"},
      {"G18", "=ROUND(G17*F18,2)"}, {"E19", "Totale"}, {"G19", "=G17+G18"},
  };
  for (const auto& [a1, text] : cells) EXPECT_EQ(typed(a1), text) << a1;
  const Sheet& s = *d.find_sheet("Preventivo");
  const float widths[] = {72, 204, 52, 44, 74, 54, 84};
  for (uint32_t c = 0; c < 7; ++c) EXPECT_FLOAT_EQ(s.column_width(c), widths[c]) << c;
  // One sampled cell and its expected look. In the line rows the samples in A and D, which hold
  // typed entries, have the fill 0xFFF8DC, while those in E, F and G, which hold formulas, have
  // none.
  struct Look {
    const char* a1;
    std::string_view format;
    bool bold;
    uint32_t fill;  // 0: none
  } looks[] = {{"A1", "General", true, 0x1F4E79},       {"A2", "General", false, 0xFFF8DC},
               {"D15", "General", false, 0xFFF8DC},     {"E2", "#,##0.00 €", false, 0},
               {"F2", "0%", false, 0},                  {"G15", "#,##0.00 €", false, 0},
               {"F18", "0%", true, 0},                  {"G17", "#,##0.00 €", true, 0},
               {"G19", "#,##0.00 €", true, 0xE2EFDA},   {"E19", "General", true, 0xE2EFDA}};
  for (const Look& l : looks) {
    const auto cell = parse_cell_ref(l.a1);
    // The braced value stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at its commas.
    EXPECT_EQ(doc::testing::cell_look(d, "Preventivo", cell->row, cell->col),
              (doc::testing::CellLook{std::string(l.format), l.bold, l.fill}))
        << l.a1;
  }
}

// Columns count from 0, so index 25 is Z and index 26 is the first with two letters, AA. The last
// of 27 headers lands there, and the format range must be built as A1:AA1.
TEST(HeaderRow, TwentySevenHeadersReachColumnAA) {
  CompositeDocument d = with_sheet("Largo");
  std::vector<std::string> names;
  for (int i = 0; i < 27; ++i) names.push_back("H" + std::to_string(i));
  std::vector<Header> headers;
  // Header keeps only a view of its text, so `names` is filled completely before any view is
  // taken: growing the vector afterwards could move the strings and leave the views dangling.
  for (const std::string& n : names) headers.push_back({n, 50});
  write_header_row(d, "Largo", headers);
  const Sheet& s = *d.find_sheet("Largo");
  EXPECT_EQ(shown(d, "Largo", "AA1"), "H26");
  auto bold_at = [&](uint32_t c) {
    const CellPtr cell = s.cell_at(0, c);
    return d.workbook().styles->get(cell ? cell->style : 0).font.bold;
  };
  EXPECT_TRUE(bold_at(26));
  // Column 27 is AB, just past the last header; it shows that the bold range ends at AA1.
  EXPECT_FALSE(bold_at(27));
}

TEST(DataRows, AnEmptyRowKeepsItsSheetRowAndLongRowsGoOn) {
  CompositeDocument d = with_sheet("Dati");
  write_header_row(d, "Dati", {{"A", 60}, {"B", 60}});
  // The four rows go to sheet rows 2 to 5. The empty one holds row 3, the next has a third text
  // although there are only two headers, and the last starts with an apostrophe that marks it as
  // text.
  write_data_rows(d, "Dati", {{"uno", "1"}, {}, {"tre", "0.5", "oltre"}, {"'0123"}});
  EXPECT_EQ(shown(d, "Dati", "A2"), "uno");
  // Rows and columns count from 0 here, so (1, 1) is B2: the text "1" has been taken as a number,
  // just as if typed.
  EXPECT_TRUE(d.find_sheet("Dati")->value_at(1, 1).is_number());
  EXPECT_EQ(shown(d, "Dati", "A3"), "");
  EXPECT_EQ(shown(d, "Dati", "A4"), "tre");
  EXPECT_EQ(shown(d, "Dati", "C4"), "oltre");
  EXPECT_EQ(shown(d, "Dati", "A5"), "0123");
  // Without the apostrophe "0123" would be read as the number 123 and lose its leading zero.
  EXPECT_TRUE(d.find_sheet("Dati")->value_at(4, 0).is_text());
}


TEST(LabelledCard, LabelsDownColumnAValuesBesideThemFromRowOne) {
  CompositeDocument d = with_sheet("Scheda");
  write_labelled(d, "Scheda", {{"Dal", "=DATE(2026,11,1)"}, {"Vuoto", ""}, {"Ore", "=B1-B1+7.5"}});
  EXPECT_EQ(shown(d, "Scheda", "A1"), "Dal");
  EXPECT_TRUE(d.find_sheet("Scheda")->value_at(0, 1).is_number());
  EXPECT_EQ(shown(d, "Scheda", "A2"), "Vuoto");
  // Stronger than an empty display text: for an empty value no cell is created at all.
  EXPECT_EQ(d.find_sheet("Scheda")->cell_at(1, 1), nullptr);
  EXPECT_EQ(shown(d, "Scheda", "A3"), "Ore");
  // The date in B1 cancels out and leaves 7.5, which shows that the value was entered as a formula
  // and evaluated.
  EXPECT_EQ(d.find_sheet("Scheda")->value_at(2, 1).as_number(), 7.5);
  EXPECT_EQ(shown(d, "Scheda", "A4"), "");

  // From another cell: the labels down its column, the values to its right.
  write_labelled(d, "Scheda", {{"Imponibile", "=SUM(1,2)"}, {"Totale", ""}}, "E12");
  EXPECT_EQ(shown(d, "Scheda", "E12"), "Imponibile");
  // E12 is row 11, column 4 counted from 0, so its value belongs in column 5, which is F12.
  EXPECT_EQ(d.find_sheet("Scheda")->value_at(11, 5).as_number(), 3);
  EXPECT_EQ(shown(d, "Scheda", "E13"), "Totale");
  EXPECT_EQ(d.find_sheet("Scheda")->cell_at(12, 5), nullptr);
  EXPECT_EQ(shown(d, "Scheda", "D12"), "");
  // A cell that does not parse writes nothing.
  write_labelled(d, "Scheda", {{"Mai", "1"}}, "riga");
  EXPECT_EQ(shown(d, "Scheda", "A5"), "");
  // Had the writer fallen back to its default start A1, "Mai" would have replaced "Dal" here.
  EXPECT_EQ(shown(d, "Scheda", "A1"), "Dal");
}
TEST(ExamplePivot, NoRegionOrNoValueFieldMakesNoPivot) {
  CompositeDocument d = with_sheet("Dati");
  add_block(d, "Pivot", {"P"}, 4, 3);
  write_header_row(d, "Dati", {{"Zona", 60}, {"Importo", 60}});
  // Only a header row: no data region.
  add_example_pivot(d, "P", "Dati!$A$1:$B$3", "Zona", std::nullopt, {{"Importo", "sum"}});
  // Both sheets are checked, the source and the target, so a pivot put on the wrong one would be
  // noticed too.
  EXPECT_TRUE(d.find_sheet("Dati")->pivots.empty() && d.find_sheet("P")->pivots.empty());
  write_data_rows(d, "Dati", {{"Nord", "10"}, {"Sud", "5"}, {"Nord", "2"}});
  // An empty anchor cell.
  add_example_pivot(d, "P", "Dati!$D$5:$E$9", "Zona", std::nullopt, {{"Importo", "sum"}});
  // A value field naming no column.
  add_example_pivot(d, "P", "Dati!$A$1:$B$4", "Zona", std::nullopt, {{"Prezzo", "sum"}});
  // Covers the two calls above together: neither the empty anchor nor the unknown field "Prezzo"
  // may leave a pivot behind.
  EXPECT_TRUE(d.find_sheet("P")->pivots.empty());
  add_example_pivot(d, "P", "Dati!$A$1:$B$4", "Zona", std::nullopt, {{"Importo", "sum"}});
  ASSERT_EQ(d.find_sheet("P")->pivots.size(), 1u);
  EXPECT_EQ(shown(d, "P", "B1"), "Somma di Importo");
  EXPECT_EQ(shown(d, "P", "A1"), "Etichette di riga");
  // One header row and one row for each of the two zones, Nord and Sud, put the grand total on row
  // 4; its value is 10 + 5 + 2 = 17.
  EXPECT_EQ(shown(d, "P", "A4"), "Totale complessivo");
  EXPECT_EQ(shown(d, "P", "B4"), "17");
  // Made again under the same name: still one pivot.
  add_example_pivot(d, "P", "Dati!$A$1:$B$4", "Zona", std::nullopt, {{"Importo", "sum"}});
  EXPECT_EQ(d.find_sheet("P")->pivots.size(), 1u);
  // The block of P was added with 4 rows; after the pivot its view is expected to show 5, one more
  // than the row of the grand total.
  EXPECT_EQ(d.blocks.back().sheet()->sheets[0].rows, 5u);
}

// A titled page comes after the others and is the active one; a headed
// block follows the page's last block.
TEST(PageParts, TitledPageThenHeadedBlock) {
  CompositeDocument d = CompositeDocument::new_empty();
  titled_page(d, "Magazzino", "Giacenze", "Una riga per articolo.");
  headed_block(d, "Riepilogo", "Totali", {"Riepilogo"}, 6, 2, true);
  // Fatal on purpose, like the count of blocks below: the lines after it index into these lists.
  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_EQ(d.active_page, 1u);
  EXPECT_EQ(d.pages[1].name, "Magazzino");
  // `blocks` belongs to the active page, so the four are the title, the note, the heading and the
  // workbook block, in that order.
  ASSERT_EQ(d.blocks.size(), 4u);
  const doc::ParaStyle kinds[] = {doc::ParaStyle::Title, doc::ParaStyle::Normal, doc::ParaStyle::Heading2};
  const char* texts[] = {"Giacenze", "Una riga per articolo.", "Riepilogo"};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_NE(d.blocks[i].text(), nullptr) << i;
    EXPECT_EQ(d.blocks[i].text()->kind, kinds[i]) << i;
    EXPECT_EQ(d.blocks[i].text()->text, texts[i]) << i;
  }
  // Compares the formats of all characters with those of a newly made note, so the test need not
  // repeat the note's colour.
  EXPECT_EQ(d.blocks[1].text()->formats, note("Una riga per articolo.").text()->formats);
  const doc::WorkbookBlock* block = d.blocks[3].sheet();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->title, "Totali");
  EXPECT_EQ(block->wrap, doc::BlockWrap::TextRight);
  EXPECT_NE(d.find_sheet("Riepilogo"), nullptr);
}

// The typed "Voce1" turns the whole fill into a copy, so A3 repeats it instead of becoming
// "Voce3". The formula is still evaluated in its own row: B3 gives 3*2 = 6.
TEST(AutoFill, TypedTextIsCopiedFormulasMove) {
  CompositeDocument d = with_sheet("Dati");
  set(d, "Dati", "A1", "Voce1");
  set(d, "Dati", "B1", "=ROW()*2");
  ASSERT_TRUE(auto_fill(d, "Dati", *parse_range_ref("A1:B1"), *parse_range_ref("A1:B3")));
  EXPECT_EQ(shown(d, "Dati", "A3"), "Voce1");
  EXPECT_EQ(shown(d, "Dati", "B3"), "6");
  EXPECT_EQ(auto_fill(d, "Nessuno", *parse_range_ref("A1"), *parse_range_ref("A1:A2")).error(), "Foglio inesistente.");
}

TEST(Letterhead, BoldDarkBlueAndLargerThanTheBody) {
  const DocBlock block = company_letterhead();
  ASSERT_NE(block.text(), nullptr);
  EXPECT_EQ(block.text()->text, "Varazarivud Urodi V.u.r.");
  // Starts from the default format and sets three fields, so the equality below also proves that
  // every other character format was left at its default.
  doc::CharFmt expected;
  expected.bold = true;
  expected.size = 16;
  expected.color = 0x1F4E79;
  // One format for each character: the firm name has 24, spaces and points included.
  ASSERT_EQ(block.text()->formats.size(), 24u);
  for (const doc::CharFmt& f : block.text()->formats) EXPECT_EQ(f, expected);
  EXPECT_EQ(block.text()->para_fmt(), doc::DocBlock::paragraph("").text()->para_fmt());
  // Two calls must give blocks with different ids, so the letterhead cannot be one shared block.
  EXPECT_NE(company_letterhead().text()->id, block.text()->id);
}

// Every management example starts a page with the letterhead paragraph.
TEST(Letterhead, EachManagementExampleCarriesIt) {
  using Builder = CompositeDocument (*)();
  const std::pair<const char*, Builder> builders[] = {
      {"quote and invoice", build_quote_invoice_example}, {"warehouse", build_warehouse_example},
      {"purchase orders", build_purchase_orders_example}, {"invoice", build_invoice_example},
      {"sales", build_sales_analysis_example},            {"sheet queries", build_sheet_queries_example},
  };
  // Serves as the pattern for all builders. Only text and formats are compared, since each
  // letterhead has its own id.
  const DocBlock letterhead = company_letterhead();
  for (const auto& [name, build] : builders) {
    // Adds the builder's name to a failure message, as the expectation itself only says that
    // nothing was found.
    SCOPED_TRACE(name);
    const CompositeDocument d = build();
    bool found = false;
    for (const doc::Page& page : d.pages_with_current())
      for (const DocBlock& b : page.blocks)
        if (const doc::TextBlock* t = b.text(); t != nullptr && t->text == letterhead.text()->text)
          found = found || t->formats == letterhead.text()->formats;
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace tavix::examples
