// The examples menu: every example opens, recalculates and shows no error
// cell; a few key values of each.
#include <gtest/gtest.h>

#include <cmath>

#include "sheet/engine/queries.h"
#include "src/esempi/esempi.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/sql/sql.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::examples {
namespace {

using doc::CompositeDocument;

// The value of a cell after a full recalculation.
class Opened {
 public:
  explicit Opened(CompositeDocument d) : d_(std::move(d)) {}
  CompositeDocument& doc() { return d_; }
  Value value(std::string_view sheet, std::string_view a1) const {
    const Sheet* s = d_.find_sheet(sheet);
    const auto cell = parse_cell_ref(a1);
    if (s == nullptr || !cell) return Value();
    return s->value_at(cell->row, cell->col);
  }
  // Anything but a number becomes NaN. NaN equals nothing, so EXPECT_DOUBLE_EQ and EXPECT_NEAR
  // fail on a text, an error or a blank cell, where reading it as 0 would let a check for 0 pass.
  double number(std::string_view sheet, std::string_view a1) const {
    const Value v = value(sheet, a1);
    return v.is_number() ? v.as_number() : std::nan("");
  }
  std::string text(std::string_view sheet, std::string_view a1) const {
    const Sheet* s = d_.find_sheet(sheet);
    const auto cell = parse_cell_ref(a1);
    // A marker and not an empty string: many checks expect "" for a blank cell, and those must not
    // pass because the sheet name or the address is wrong.
    if (s == nullptr || !cell) return "<no sheet>";
    return cell_display_text(d_.workbook(), *s, cell->row, cell->col);
  }
  // Only open_example() calls this. The tests read right after set_cell(), so they also rely on an
  // edit bringing its dependent formulas up to date by itself.
  void recalculate() { d_.recalc_all(); }
  std::vector<std::string> page_names() const {
    std::vector<std::string> names;
    for (const auto& p : d_.pages) names.push_back(p.name);
    return names;
  }
  std::vector<std::string> sheet_names() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < d_.workbook().sheets.size(); ++i) names.push_back(d_.workbook().sheet(i)->name);
    return names;
  }

 private:
  CompositeDocument d_;
};

// Builds the example, recalculates it fully and checks that it holds no
// error cell and nothing to undo.
Opened open_example(uint8_t kind) {
  std::optional<CompositeDocument> built = build_example(kind);
  EXPECT_TRUE(built.has_value());
  // The fatal ASSERT macros need a function that returns nothing, so after a failed expectation an
  // empty document is handed back and the caller goes on to report its own failures.
  if (!built) return Opened(CompositeDocument::new_empty());
  EXPECT_EQ(built->active_page, 0u);
  EXPECT_TRUE(built->window().undo.empty());
  Opened o(std::move(*built));
  // The contents are taken before and after the recalculation. The two error lists must be equal
  // and the second one empty, so the first must be empty too: the values as built already hold no
  // error.
  const ExampleContents before = example_contents(o.doc());
  o.recalculate();
  const ExampleContents after = example_contents(o.doc());
  EXPECT_EQ(before.error_cells, after.error_cells);
  EXPECT_EQ(after.error_cells, (std::vector<std::pair<std::string, std::string>>{}));
  // Without this a document that had lost its cells would pass, since no cells also means no
  // errors.
  EXPECT_GT(after.cells, 0u);
  return o;
}

TEST(ExamplesMenu, ListsTheExamplesInMenuOrderAndFindsThemByName) {
  std::vector<int> kinds;
  for (const ExampleEntry& e : example_entries()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 6, 5, 7, 8, 9, 0}));
  EXPECT_EQ(example_by_name("📊  Analisi vendite con tabelle pivot"), uint8_t{5});
  EXPECT_EQ(example_by_name("fattura elettronica (SDI)"), uint8_t{4});
  EXPECT_EQ(example_by_name("Analisi"), std::nullopt);
  EXPECT_EQ(build_example(6)->pages[0].name, "Query");
  EXPECT_EQ(build_example(200)->pages.size(), 2u);
}

TEST(InvoiceExample, LinesSummaryAndFields) {
  Opened o = open_example(4);
  EXPECT_EQ(o.doc().pages.size(), 1u);
  EXPECT_EQ(o.doc().pages[0].name, "Fattura");
  const double lines[] = {1450, 888, 1120, 620, 380};
  for (int r = 2; r <= 6; ++r) EXPECT_DOUBLE_EQ(o.number("Righe", "G" + std::to_string(r)), lines[r - 2]);
  // Rows 7 to 12 have no line yet; their amount must show blank and not 0.
  for (int r = 7; r <= 12; ++r) EXPECT_EQ(o.text("Righe", "G" + std::to_string(r)), "");
  // The five amounts above add up to 4458. Row 2 holds them without the 620 line: 3838 taxable,
  // and 22 % of it is 844.36. Row 3 has the 620 with 10 %, which is 62. Rows 4 and 5 have no line
  // yet, and row 7 adds up: 4458 + 906.36 = 5364.36.
  struct Case {
    const char* row;
    double taxable, tax, total;
  } cases[] = {{"2", 3838, 844.36, 4682.36}, {"3", 620, 62, 682}, {"4", 0, 0, 0}, {"5", 0, 0, 0}, {"7", 4458, 906.36, 5364.36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_NEAR(o.number("RiepilogoIVA", std::string("B") + c.row), c.taxable, 1e-9);
    EXPECT_NEAR(o.number("RiepilogoIVA", std::string("C") + c.row), c.tax, 1e-9);
    EXPECT_NEAR(o.number("RiepilogoIVA", std::string("D") + c.row), c.total, 1e-9);
  }
  EXPECT_EQ(o.text("DatiFattura", "B20"), "17/10/2026");
  // The due date is the last day of the month after the invoice date in B20: 17 October gives 30
  // November.
  EXPECT_EQ(o.text("DatiFattura", "B24"), "30/11/2026");
  EXPECT_NEAR(o.number("DatiFattura", "B25"), 5364.36, 1e-9);
  EXPECT_EQ(o.text("DatiFattura", "B21"), "00001");
  EXPECT_EQ(o.text("DatiFattura", "A1"), "Cedente – Denominazione");
  // Rows and columns count from 0 here and in set_cell(), so 3, 1 is B4, while the reading helpers
  // take the A1 form.
  const auto b4 = o.doc().cell_control_at("DatiFattura", 3, 1);
  ASSERT_TRUE(b4.has_value());
  const auto* list = std::get_if<doc::ControlList>(&b4->kind);
  ASSERT_NE(list, nullptr);
  const auto entries = o.doc().list_entries("DatiFattura", list->items, list->ids);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].label, "RF19");
  // A new line at rate 4 reaches the summary and the totals.
  (void)o.doc().set_cell("Righe", 6, 0, "Tubo multistrato");
  (void)o.doc().set_cell("Righe", 6, 1, "2");
  (void)o.doc().set_cell("Righe", 6, 3, "100");
  (void)o.doc().set_cell("Righe", 6, 4, "4");
  // The edits above fill row 7, index 6: 2 x 100 is 200, which with 4 % tax is 208 in the
  // summary's row 4. The document total grows by the same 208, from 5364.36 to 5572.36.
  EXPECT_DOUBLE_EQ(o.number("Righe", "G7"), 200);
  EXPECT_NEAR(o.number("RiepilogoIVA", "D4"), 208, 1e-9);
  EXPECT_NEAR(o.number("RiepilogoIVA", "D7"), 5572.36, 1e-9);
}

// The invoice's page and the look of its sheets: block sizes and placement,
// column widths, the cells to fill in (yellow), the label groups and the
// number and date formats.
TEST(InvoiceExample, BlocksWidthsAndLooks) {
  Opened o = open_example(4);
  const doc::CompositeDocument& d = o.doc();
  // An ASSERT, because the indices below go up to 14 and would run past the end of a shorter list.
  ASSERT_EQ(d.blocks.size(), 15u);
  struct Block {
    std::size_t index;
    const char* title;
    const char* sheet;
    uint32_t rows, cols;
    doc::BlockWrap wrap;
  } blocks[] = {{6, "Righe della fattura", "Righe", 12, 7, doc::BlockWrap::Inline},
                {8, "Riepilogo IVA", "RiepilogoIVA", 7, 4, doc::BlockWrap::TextRight},
                {12, "Dati della fattura elettronica", "DatiFattura", 26, 2, doc::BlockWrap::Inline},
                {14, "Codici", "Codici", 8, 2, doc::BlockWrap::Inline}};
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.title);
    const doc::WorkbookBlock* w = d.blocks[b.index].sheet();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, b.title);
    ASSERT_EQ(w->sheets.size(), 1u);
    EXPECT_EQ(w->sheets[0].name, b.sheet);
    EXPECT_EQ(w->sheets[0].rows, b.rows);
    EXPECT_EQ(w->sheets[0].cols, b.cols);
    EXPECT_EQ(w->wrap, b.wrap);
  }
  EXPECT_EQ(o.sheet_names(), (std::vector<std::string>{"Righe", "RiepilogoIVA", "DatiFattura", "Codici"}));
  struct Widths {
    const char* sheet;
    std::vector<float> widths;
  } widths[] = {{"Righe", {280, 66, 56, 76, 52, 56, 86}},
                {"RiepilogoIVA", {56, 92, 86, 92}},
                {"DatiFattura", {190, 230}},
                {"Codici", {70, 330}}};
  for (const Widths& w : widths)
    for (uint32_t c = 0; c < w.widths.size(); ++c)
      EXPECT_FLOAT_EQ(d.find_sheet(w.sheet)->column_width(c), w.widths[c]) << w.sheet << " " << c;
  // Single cells stand for larger areas. In "Righe" A2, D2 and F12 are typed in and have the fill
  // 0xFFF8DC, while G12 is calculated and has none. A1, A9 and A16 of "DatiFattura" have three
  // different fills, one for each label group.
  struct Look {
    const char* sheet;
    const char* a1;
    std::string_view format;
    bool bold;
    uint32_t fill;  // 0: none
  } looks[] = {{"Righe", "A2", "General", false, 0xFFF8DC},        {"Righe", "F12", "General", false, 0xFFF8DC},
               {"Righe", "D2", "#,##0.00 €", false, 0xFFF8DC},     {"Righe", "G12", "#,##0.00 €", false, 0},
               {"RiepilogoIVA", "B2", "#,##0.00 €", false, 0},     {"RiepilogoIVA", "A7", "General", true, 0xE2EFDA},
               {"RiepilogoIVA", "D7", "#,##0.00 €", true, 0xE2EFDA}, {"DatiFattura", "A1", "General", true, 0xEAF1FB},
               {"DatiFattura", "A9", "General", true, 0xEAF6EC},   {"DatiFattura", "A16", "General", true, 0xF4F0FA},
               {"DatiFattura", "B1", "General", false, 0xFFF8DC},  {"DatiFattura", "B20", "dd/mm/yyyy", false, 0xFFF8DC},
               {"DatiFattura", "B24", "dd/mm/yyyy", false, 0xFFF8DC}, {"DatiFattura", "B25", "#,##0.00 €", true, 0}};
  for (const Look& l : looks) {
    const auto cell = parse_cell_ref(l.a1);
    EXPECT_EQ(doc::testing::cell_look(d, l.sheet, cell->row, cell->col),
              (doc::testing::CellLook{std::string(l.format), l.bold, l.fill}))
        << l.sheet << "!" << l.a1;
  }
}

// What the invoice's sheets make of a user's changes: only the amount rows 2
// to 12 and the four whole rates reach the summary and the total.
TEST(InvoiceExample, ChangesOutsideTheSummaryRatesOrRows) {
  // row and col count from 0: 6, 0 is A7, 12, 3 is D13 and 19, 1 is B20, the invoice date.
  struct Typed {
    const char* sheet;
    uint32_t row, col;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Typed> typed;
    const char* cell;  // on "Righe" or "DatiFattura"
    std::string shown;
    // What the summary and the document data must show after the edit. With E3 at 0.22 the 888
    // line drops out: 3838 - 888 = 2950, and 2950 + 649 tax + 682 from the 10 % row = 4281. The
    // other cases leave both figures at 3838 and 5364.36.
    double taxable_22, document_total;
  };
  const Case cases[] = {
      {"a line at 5 % has its amount but no summary",
       {{"Righe", 6, 0, "Collaudo"}, {"Righe", 6, 1, "1"}, {"Righe", 6, 3, "50"}, {"Righe", 6, 4, "5"}},
       "Righe!G7", "50.00 €", 3838, 5364.36},
      {"a line without a price has no amount",
       {{"Righe", 6, 0, "Collaudo"}, {"Righe", 6, 1, "2"}, {"Righe", 6, 4, "22"}},
       "Righe!G7", "", 3838, 5364.36},
      {"a line in row 13 has no amount formula",
       {{"Righe", 12, 0, "Collaudo"}, {"Righe", 12, 1, "1"}, {"Righe", 12, 3, "100"}, {"Righe", 12, 4, "22"}},
       "Righe!G13", "", 3838, 5364.36},
      {"a rate written 0.22 is no whole rate of the summary",
       {{"Righe", 2, 4, "0.22"}},
       "Righe!G3", "888.00 €", 2950, 4281},
      {"the due date of an invoice of 31 January",
       {{"DatiFattura", 19, 1, "=DATE(2027,1,31)"}},
       "DatiFattura!B24", "28/02/2027", 3838, 5364.36},
      {"and in a leap year",
       {{"DatiFattura", 19, 1, "=DATE(2028,1,31)"}},
       "DatiFattura!B24", "29/02/2028", 3838, 5364.36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens its own copy, so the edits of one case do not show in the next.
    Opened o = open_example(4);
    for (const Typed& t : c.typed) ASSERT_TRUE(o.doc().set_cell(t.sheet, t.row, t.col, t.text));
    const std::string_view cell(c.cell);
    const std::size_t bang = cell.find('!');
    EXPECT_EQ(o.text(cell.substr(0, bang), cell.substr(bang + 1)), c.shown);
    EXPECT_NEAR(o.number("RiepilogoIVA", "B2"), c.taxable_22, 1e-9);
    EXPECT_NEAR(o.number("DatiFattura", "B25"), c.document_total, 1e-9);
  }
}

TEST(SalesAnalysisExample, SalesAndPivots) {
  Opened o = open_example(5);
  ASSERT_EQ(o.doc().pages.size(), 2u);
  EXPECT_EQ(o.doc().pages[0].name, "Analisi");
  EXPECT_EQ(o.doc().pages[1].name, "Vendite");
  EXPECT_EQ(o.text("Vendite", "A2"), "15/01/2026");
  EXPECT_EQ(o.text("Vendite", "F2"), "Inverter fotovoltaico 6 kW");
  EXPECT_DOUBLE_EQ(o.number("Vendite", "I2"), 3440);
  EXPECT_DOUBLE_EQ(o.number("Vendite", "I3"), 5880);
  EXPECT_EQ(o.text("Vendite", "A85"), "10/06/2026");
  EXPECT_EQ(o.text("Vendite", "F85"), "Pannello solare termico 2,5 m²");
  double total = 0, pieces = 0;
  for (int r = 2; r <= 85; ++r) {
    total += o.number("Vendite", "I" + std::to_string(r));
    pieces += o.number("Vendite", "G" + std::to_string(r));
  }
  EXPECT_DOUBLE_EQ(total, 260757);
  EXPECT_DOUBLE_EQ(pieces, 308);
  // The pivot reports, found by their labels.
  auto find = [&](std::string_view sheet, std::string_view label) -> std::optional<CellRef> {
    const Sheet* s = o.doc().find_sheet(sheet);
    if (s == nullptr) return std::nullopt;
    // Looks through the first 40 rows and 12 columns, row by row, and returns the first cell whose
    // shown text is exactly the label. A label that occurs twice is found at its upper place.
    for (uint32_t r = 0; r < 40; ++r)
      for (uint32_t c = 0; c < 12; ++c)
        if (cell_display_text(o.doc().workbook(), *s, r, c) == label) return CellRef{r, c};
    return std::nullopt;
  };
  // Takes positions as find() returns them, counted from 0. It uses the sheet without a null
  // check, so it may only be called once a label has been found on that same sheet.
  auto at = [&](std::string_view sheet, uint32_t r, uint32_t c) {
    const Value v = o.doc().find_sheet(sheet)->value_at(r, c);
    return v.is_number() ? v.as_number() : std::nan("");
  };
  const auto sud = find("PivotZone", "Sud");
  const auto bagno = find("PivotZone", "Bagno");
  ASSERT_TRUE(sud && bagno);
  EXPECT_DOUBLE_EQ(at("PivotZone", sud->row, bagno->col), 31104);
  const auto grand = find("PivotZone", "Totale complessivo");
  ASSERT_TRUE(grand);
  const auto march = find("PivotMesi", "03 Marzo");
  ASSERT_TRUE(march);
  EXPECT_DOUBLE_EQ(at("PivotMesi", march->row, march->col + 1), 50);
  EXPECT_DOUBLE_EQ(at("PivotMesi", march->row, march->col + 2), 28603);
  EXPECT_TRUE(find("PivotAgenti", "Conteggio di Data").has_value());
  // The generator is seeded: a second build draws the same sales.
  Opened again(*build_example(5));
  // 84 rows by 4 columns are 336 comparisons. ASSERT_EQ stops at the first difference and names
  // the cell, where EXPECT_EQ would go on to list each one.
  for (int r = 2; r <= 85; ++r)
    for (const char* c : {"A", "D", "F", "G"})
      ASSERT_EQ(again.text("Vendite", c + std::to_string(r)), o.text("Vendite", c + std::to_string(r))) << c << r;
  // An edit reaches the amount at once.
  (void)o.doc().set_cell("Vendite", 1, 6, "4");
  // G2 now holds 4 pieces: 4 x 1720 = 6880, twice the 3440 that the 2 pieces gave before.
  EXPECT_DOUBLE_EQ(o.number("Vendite", "I2"), 6880);
}

TEST(SheetQueriesExample, SixQueriesOverThreeTablesAndASummary) {
  // The first orders and the last, as the seeded draws give them.
  const auto orders = sample_order_rows();
  ASSERT_EQ(orders.size(), 36u);
  // The rows are cell input and not values: the date is a formula, here =DATE(2026,1,12), which
  // shows as 12/01/2026 in B2 of "Ordini" once it is entered.
  EXPECT_EQ(orders[0], (std::vector<std::string>{"2026/001", "=DATE(2026,1,12)", "C06", "P06", "3"}));
  EXPECT_EQ(orders[1], (std::vector<std::string>{"2026/002", "=DATE(2026,1,17)", "C04", "P04", "2"}));
  EXPECT_EQ(orders[2], (std::vector<std::string>{"2026/003", "=DATE(2026,1,23)", "C04", "P02", "3"}));
  EXPECT_EQ(orders[35], (std::vector<std::string>{"2026/036", "=DATE(2026,6,11)", "C02", "P04", "1"}));

  Opened o = open_example(6);
  ASSERT_EQ(o.doc().pages.size(), 2u);
  EXPECT_EQ(o.doc().pages[0].name, "Query");
  EXPECT_EQ(o.doc().pages[1].name, "Dati");
  EXPECT_EQ(o.sheet_names(), (std::vector<std::string>{"QClientiMI", "QOrdini", "QFatturato", "QMesi", "QQuote",
                                                       "QCategorie", "Sintesi", "Clienti", "Prodotti", "Ordini"}));
  // Every query ran and is remembered by its sheet.
  const auto queries = sql::list_sheet_queries(o.doc());
  ASSERT_EQ(queries.size(), 6u);
  EXPECT_EQ(queries[4].first, "QQuote");
  EXPECT_EQ(o.text("Ordini", "B2"), "12/01/2026");

  // Milan's three customers, by name, three columns.
  expect_each([&](const char* a) { return o.text("QClientiMI", a); }, {
      {"A1", "Ragione sociale"},
      {"C1", "Settore"},
      {"D1", ""},
      {"A2", "Albergo Stella Alpina Srl"},
      {"A3", "Palestra Forma Viva Ssd"},
      {"A4", "Studio Medico Salus Associato"},
      {"A5", ""},
  });
  // Seven customers above 1,000: C06 first with 19,882; C07 (538) left out.
  EXPECT_EQ(o.text("QFatturato", "A2"), "Hotel Riva Serena Srl");
  EXPECT_DOUBLE_EQ(o.number("QFatturato", "C2"), 19882);
  // A8 filled and A9 blank fix the count: rows 2 to 8 are seven customers, with the headings in
  // row 1.
  EXPECT_EQ(o.text("QFatturato", "A8").empty(), false);
  EXPECT_EQ(o.text("QFatturato", "A9"), "");
  for (int r = 2; r <= 8; ++r) EXPECT_NE(o.text("QFatturato", "A" + std::to_string(r)), "Scuola Primaria Monte Rosa");
  EXPECT_EQ(o.text("Sintesi", "B1"), "Hotel Riva Serena Srl");
  EXPECT_DOUBLE_EQ(o.number("Sintesi", "B2"), 72589);
  EXPECT_DOUBLE_EQ(o.number("Sintesi", "B3"), 7);
  // Four months from March, six orders each.
  EXPECT_EQ(o.text("QMesi", "A2"), "2026-03");
  EXPECT_EQ(o.text("QMesi", "A5"), "2026-06");
  EXPECT_EQ(o.text("QMesi", "A6"), "");
  // The four months hold 4 x 6 = 24 of the 36 orders; those of January and February are left out.
  for (int r = 2; r <= 5; ++r) EXPECT_DOUBLE_EQ(o.number("QMesi", "B" + std::to_string(r)), 6);
  // The shares read the result of query 3.
  EXPECT_EQ(o.text("QQuote", "C1"), "% sul totale");
  // The share in per cent, rounded to one decimal: 19882 * 1000 / 72589 is about 273.9, which
  // rounds to 274, and divided by 10 gives 27.4.
  EXPECT_NEAR(o.number("QQuote", "C2"), std::round(19882 * 1000.0 / 72589) / 10, 1e-9);
  // All four categories.
  EXPECT_EQ(o.text("QCategorie", "A5").empty(), false);
  EXPECT_EQ(o.text("QCategorie", "A6"), "");
  // The joined orders: 36 rows.
  EXPECT_EQ(o.text("QOrdini", "A37").empty(), false);
  EXPECT_EQ(o.text("QOrdini", "A38"), "");
}

TEST(WarehouseExample, StockSummaryAndInventory) {
  Opened o = open_example(2);
  EXPECT_EQ(o.page_names(), (std::vector<std::string>{"Giacenze", "Movimenti", "Inventario", "Articoli"}));
  EXPECT_EQ(o.doc().workbook().sheets.size(), 10u);
  // The total of a row is the sum of both warehouses, 350 + 130 = 480 in row 2, and its value is
  // that total times a unit cost: 648 for 480 pieces is 1.35 each.
  struct Case {
    int row;
    double head_office, depot, total;
    const char* state;
    double value;
  } cases[] = {
      {2, 350, 130, 480, "OK", 648},          {3, 50, 30, 80, "⚠ Da riordinare", 152},
      {4, 135, 60, 195, "OK", 468},           {5, 5, 40, 45, "⚠ Da riordinare", 139.5},
      {6, 0, 15, 15, "⚠ Da riordinare", 117}, {7, 30, 10, 40, "OK", 436},
      {8, 12, 6, 18, "⚠ Da riordinare", 201.6}, {9, 2, 4, 6, "⚠ Da riordinare", 177},
      {10, 6, 2, 8, "OK", 488},               {11, 5, 20, 25, "⚠ Da riordinare", 97.5},
      {12, 1, 2, 3, "⚠ Da riordinare", 294},  {13, 1, 4, 5, "⚠ Da riordinare", 260},
      {14, 0, 2, 2, "⚠ Da riordinare", 376},  {15, 0, 1, 1, "⚠ Da riordinare", 142},
  };
  for (const Case& c : cases) {
    const std::string n = std::to_string(c.row);
    SCOPED_TRACE(n);
    EXPECT_DOUBLE_EQ(o.number("Giacenze", "C" + n), c.head_office);
    EXPECT_DOUBLE_EQ(o.number("Giacenze", "D" + n), c.depot);
    EXPECT_DOUBLE_EQ(o.number("Giacenze", "E" + n), c.total);
    EXPECT_EQ(o.text("Giacenze", "G" + n), c.state);
    EXPECT_NEAR(o.number("Giacenze", "H" + n), c.value, 1e-9);
  }
  EXPECT_EQ(o.text("Giacenze", "D1"), "Deposito cantieri");
  // The first figure is the sum of the fourteen values above, and the next two split it by
  // warehouse: 1962.9 + 2033.7 = 3996.6. The 10 equals the number of rows above marked to reorder.
  // A change to the sample stock must therefore be carried through both tables.
  const double summary[] = {3996.6, 1962.9, 2033.7, 10, 21, 585};
  for (int r = 1; r <= 6; ++r) EXPECT_NEAR(o.number("Riepilogo", "B" + std::to_string(r)), summary[r - 1], 1e-9) << r;
  // The inventory.
  expect_each([&](const char* a) { return o.text("InvRighe", a); }, {
      {"J2", "⚠ Mancano 8"},
      {"J11", "⚠ In più 2"},
      {"J18", "⚠ Mancano 5"},
      {"J28", "Da contare"},
      {"J6", "✓"},
  });
  // Row 28 is still to be counted. Both value columns show 376, the value of the 2 pieces in the
  // depot, so the uncounted row adds nothing to the difference.
  EXPECT_DOUBLE_EQ(o.number("InvRighe", "H28"), 376);
  EXPECT_DOUBLE_EQ(o.number("InvRighe", "I28"), 376);
  // 27 rows counted and 1 open make 28, fourteen articles in two warehouses. 3 rows differ, the
  // ones marked in J2, J11 and J18. The counted value 3981.6 less the book value 3996.6 is -15.
  const double params[] = {27, 1, 3, 3996.6, 3981.6, -15};
  for (int r = 2; r <= 7; ++r) EXPECT_NEAR(o.number("InvParam", "B" + std::to_string(r)), params[r - 2], 1e-9) << r;
  // The -15 splits into -3 for the first warehouse and -12 for the second, whose value falls from
  // 2033.7 to 2021.7.
  EXPECT_NEAR(o.number("InvRiep", "D2"), -3, 1e-9);
  EXPECT_NEAR(o.number("InvRiep", "C3"), 2021.7, 1e-9);
  // The pivot of the movements leaves the adjustments out.
  const Sheet* pivot = o.doc().find_sheet("PivotMovimenti");
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->pivots.size(), 1u);
  // A new unload and an adjustment follow at once; the inventory keeps its date.
  (void)o.doc().set_cell("Movimenti", 22, 0, "=DATE(2026,10,16)");
  (void)o.doc().set_cell("Movimenti", 22, 1, "SEDE");
  (void)o.doc().set_cell("Movimenti", 22, 2, "TUB-016");
  (void)o.doc().set_cell("Movimenti", 22, 4, "Rettifica");
  (void)o.doc().set_cell("Movimenti", 22, 5, "-8");
  // The adjustment of -8 in row 23 brings the stock from 350 to 342. The count was 342 all along,
  // so the line that lacked 8 now agrees.
  EXPECT_DOUBLE_EQ(o.number("Giacenze", "C2"), 342);
  EXPECT_EQ(o.text("InvRighe", "J2"), "✓");
  // A stock below zero in one warehouse wins over the reorder test.
  (void)o.doc().set_cell("Movimenti", 23, 1, "CANT");
  (void)o.doc().set_cell("Movimenti", 23, 2, "VAL-034");
  (void)o.doc().set_cell("Movimenti", 23, 4, "Scarico");
  (void)o.doc().set_cell("Movimenti", 23, 5, "11");
  // VAL-034 is in row 7 with 10 pieces in the depot, and unloading 11 leaves -1 there. The total,
  // 40 - 11 = 29, is still above zero, so a test of the total alone would not show it.
  EXPECT_EQ(o.text("Giacenze", "G7"), "⚠ Negativa");
  // A code the registry lacks.
  (void)o.doc().set_cell("Movimenti", 24, 2, "XXX-000");
  (void)o.doc().set_cell("Movimenti", 24, 5, "3");
  EXPECT_EQ(o.text("Movimenti", "D25"), "Codice non trovato");
  EXPECT_DOUBLE_EQ(o.number("Movimenti", "I25"), 0);
  (void)o.doc().set_cell("InvParam", 0, 1, "=DATE(2026,10,1)");
  // The stock is worked out for the date in B1. On 1 October it is 500, before the later
  // movements, and the count of 342 then lacks 158.
  EXPECT_DOUBLE_EQ(o.number("InvRighe", "E2"), 500);
  EXPECT_EQ(o.text("InvRighe", "J2"), "⚠ Mancano 158");
}

TEST(PurchaseOrdersExample, OrderSummaryAndRegistries) {
  Opened o = open_example(3);
  ASSERT_EQ(o.doc().pages.size(), 4u);
  EXPECT_EQ(o.doc().pages[0].name, "Ordine");
  EXPECT_EQ(o.text("Testata", "B5"), "Bonifico 60 gg d.f.");
  EXPECT_EQ(o.text("Testata", "B6"), "16/10/2026");
  EXPECT_EQ(o.text("Testata", "B7"), "21/10/2026");
  const double lines[] = {270, 570, 360, 310, 156};
  for (int r = 2; r <= 6; ++r) {
    EXPECT_NEAR(o.number("Ordine", "F" + std::to_string(r)), lines[r - 2], 1e-9);
    EXPECT_EQ(o.text("Ordine", "G" + std::to_string(r)), "");
  }
  // The five lines add up to 1666; 22 % of that is 366.52, and both together are 2032.52.
  EXPECT_NEAR(o.number("Ordine", "F13"), 1666, 1e-9);
  EXPECT_NEAR(o.number("Ordine", "F14"), 366.52, 1e-9);
  EXPECT_NEAR(o.number("Ordine", "F15"), 2032.52, 1e-9);
  // Rows 2 to 6 are the suppliers and row 7 is their sum: 2598.5 + 804.4 + 2060 + 1064 + 480 =
  // 7006.9. The open amount of the first, 1666, equals the order on the first page, and the edits
  // below move or clear just that amount.
  struct Row {
    double orders, ordered, open;
  } rows[] = {{2, 2598.5, 1666}, {2, 804.4, 318}, {2, 2060, 870}, {1, 1064, 1064}, {1, 480, 480}, {8, 7006.9, 4398}};
  for (int r = 2; r <= 7; ++r) {
    const std::string n = std::to_string(r);
    SCOPED_TRACE(n);
    EXPECT_NEAR(o.number("PerFornitore", "B" + n), rows[r - 2].orders, 1e-9);
    EXPECT_NEAR(o.number("PerFornitore", "C" + n), rows[r - 2].ordered, 1e-9);
    EXPECT_NEAR(o.number("PerFornitore", "D" + n), rows[r - 2].open, 1e-9);
  }
  EXPECT_EQ(o.text("Ordini", "D10"), "");
  EXPECT_EQ(o.text("Fornitori", "C2").substr(0, 1), "0");
  // Another supplier: its data, its delivery and a note on every line.
  (void)o.doc().set_cell("Testata", 0, 1, "F003");
  EXPECT_EQ(o.text("Testata", "B5"), "Ri.Ba. 60 gg");
  EXPECT_EQ(o.text("Testata", "B7"), "27/10/2026");
  EXPECT_EQ(o.text("Ordine", "G2"), "⚠ Altro fornitore");
  // The order goes with the chosen supplier: 870 + 1666 = 2536.
  EXPECT_NEAR(o.number("PerFornitore", "D4"), 2536, 1e-9);
  (void)o.doc().set_cell("Testata", 0, 1, "F001");
  // The first order delivered: nothing of it is left to receive.
  (void)o.doc().set_cell("Ordini", 1, 5, "Consegnato");
  // Only the open amounts fall, in the sum row 4398 - 1666 = 2732. The ordered total stays at
  // 7006.9, because a delivered order still counts as ordered.
  EXPECT_NEAR(o.number("PerFornitore", "D2"), 0, 1e-9);
  EXPECT_NEAR(o.number("PerFornitore", "D7"), 2732, 1e-9);
  EXPECT_NEAR(o.number("PerFornitore", "C7"), 7006.9, 1e-9);
  (void)o.doc().set_cell("Ordine", 5, 3, "5");
  // 5 pieces are under the minimum of 10. The line gets a note and is still priced, 5 x 7.8 = 39;
  // its earlier 156 stood for 20 pieces.
  EXPECT_EQ(o.text("Ordine", "G6"), "Sotto lotto minimo (10)");
  EXPECT_NEAR(o.number("Ordine", "F6"), 39, 1e-9);
  (void)o.doc().set_cell("Ordine", 6, 0, "XYZ-999");
  EXPECT_EQ(o.text("Ordine", "B7"), "Codice non trovato");
  EXPECT_EQ(o.text("Ordine", "F7"), "");
}

TEST(QuoteInvoiceExample, LinesFromThePriceList) {
  Opened o = open_example(1);
  EXPECT_EQ(o.page_names(), (std::vector<std::string>{"Preventivo", "Fattura", "Listino"}));
  EXPECT_EQ(o.text("Preventivo", "B5"), "Gres porcellanato 60x60 grigio");
  EXPECT_NEAR(o.number("Preventivo", "G5"), 190.13, 1e-9);
  EXPECT_EQ(o.text("Preventivo", "A13"), "");
  EXPECT_EQ(o.text("Preventivo", "B13"), "");
  EXPECT_EQ(o.text("Fattura", "A13"), "RUB-141");
  // The figures form a chain: 5011.68 plus 10 % is 5512.85, the quote's total. The payment sheet
  // shows the invoice total, 5944.05, and below it 1653.86, which is 30 % of the quote's total.
  // They are whole cents, so the tolerance can be tiny.
  expect_near_calls<const char*, const char*, double>(
      [&](const char* sheet, const char* a) { return o.number(sheet, a); }, 1e-9, {
          {"Preventivo", "G17", 5011.68},
          {"Preventivo", "G19", 5512.85},
          {"Fattura", "G19", 5944.05},
          {"Pagamento", "B1", 5944.05},
          {"Pagamento", "B2", 1653.86},
      });
  EXPECT_EQ(o.text("Pagamento", "B5"), "30/11/2026");
  EXPECT_EQ(o.text("Fattura", "F3"), "0%");
  // The payment box stands at the right of the customer's data.
  o.doc().switch_page(1);
  // blocks holds the blocks of the active page, so the page has to be switched before index 3
  // means the payment box.
  ASSERT_NE(o.doc().blocks[3].sheet(), nullptr);
  EXPECT_EQ(o.doc().blocks[3].sheet()->wrap, doc::BlockWrap::TextLeft);
  // A code the price list lacks, a discount on 2 x 165, and the VAT rate.
  (void)o.doc().set_cell("Preventivo", 12, 0, "XXX-1");
  EXPECT_EQ(o.text("Preventivo", "B13"), "Codice non trovato");
  EXPECT_EQ(o.text("Preventivo", "G13"), "");
  (void)o.doc().set_cell("Preventivo", 13, 0, "SAN-110");
  (void)o.doc().set_cell("Preventivo", 13, 3, "2");
  (void)o.doc().set_cell("Listino", 9, 5, "0.1");
  // The discount comes from F10 of the price list, raised here from 8 % to 10 %: 2 x 165 x 0.9 =
  // 297. The invoice, with one such piece, loses 2 % of 165, or 3.30, which is part of the taxable
  // amount in the last check.
  EXPECT_NEAR(o.number("Preventivo", "G14"), 297, 1e-9);
  (void)o.doc().set_cell("Fattura", 17, 5, "0.22");
  // The invoice has SAN-110 too, now at 10% off: 5400.38 taxable.
  EXPECT_NEAR(o.number("Fattura", "G18"), 1188.08, 1e-9);
}

// The quote, the invoice and the price list: the blocks of each page, the
// sheets in the order they were made, and the price list's look.
TEST(QuoteInvoiceExample, PagesBlocksAndThePriceListsLook) {
  Opened o = open_example(1);
  EXPECT_EQ(o.sheet_names(), (std::vector<std::string>{"Preventivo", "Pagamento", "Fattura", "Listino"}));
  struct Block {
    std::size_t page, index;
    const char* title;
    uint32_t rows, cols;
  } blocks[] = {{0, 6, "Preventivo", 19, 7},   {1, 3, "Pagamento", 5, 2},
                {1, 11, "Fattura 2026/118", 19, 7}, {2, 2, "Listino", 21, 6}};
  const std::size_t counts[] = {14, 16, 4};  // the quote's conditions are four bullets
  // switch_page() comes first in each round, since blocks shows just the active page; the inner
  // loop then skips the entries of the other pages.
  for (std::size_t page = 0; page < 3; ++page) {
    o.doc().switch_page(page);
    EXPECT_EQ(o.doc().blocks.size(), counts[page]) << page;
    for (const Block& b : blocks) {
      if (b.page != page) continue;
      SCOPED_TRACE(b.title);
      ASSERT_LT(b.index, o.doc().blocks.size());
      const doc::WorkbookBlock* w = o.doc().blocks[b.index].sheet();
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->title, b.title);
      EXPECT_EQ(w->sheets.at(0).rows, b.rows);
      EXPECT_EQ(w->sheets.at(0).cols, b.cols);
    }
  }
  o.doc().switch_page(0);
  const Sheet& list = *o.doc().find_sheet("Listino");
  const float widths[] = {72, 236, 84, 56, 78, 56};
  for (uint32_t c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(list.column_width(c), widths[c]) << c;
  EXPECT_EQ(o.text("Listino", "D2"), "m²");
  EXPECT_EQ(o.text("Listino", "E19"), "380.00 €");
  EXPECT_EQ(o.text("Listino", "F10"), "8%");
  EXPECT_EQ(o.text("Listino", "A20"), "");
  EXPECT_EQ(o.text("Pagamento", "B4"), "17/10/2026");
}

TEST(StaffPlanExample, ChecksCoverageLoadAndProgramme) {
  Opened o = open_example(8);
  EXPECT_EQ(o.page_names(), (std::vector<std::string>{"Pianificazione", "Attività", "Dipendenti", "Programma"}));
  EXPECT_EQ(o.doc().workbook().sheets.size(), 11u);
  // The plan: the apprentice misses a level, Saturday is not a working day.
  expect_each([&](const char* a) { return o.text("Piano", a); }, {
      {"C2", "26/10/2026"},
      {"D2", "08:00"},
      {"F2", "✓"},
      {"F6", "⚠ Manca: Idraulica (liv. 2)"},
      {"G15", "⚠ Sabato non lavorativo"},
      {"K9", "D01-2"},
  });
  // Row 16 has no activity yet: these calculated columns must stay blank until a code is typed, as
  // the edit further down does.
  for (const char* c : {"C", "F", "G", "H", "K", "L"}) EXPECT_EQ(o.text("Piano", std::string(c) + "16"), "") << c;
  // The programme of D03.
  EXPECT_EQ(o.text("ProgTestata", "B2"), "Tecnico elettrico");
  EXPECT_EQ(o.text("ProgTestata", "B3"), "26/10/2026 – 01/11/2026");
  EXPECT_DOUBLE_EQ(o.number("ProgTestata", "B4"), 3);
  EXPECT_DOUBLE_EQ(o.number("ProgTestata", "B5"), 20);
  EXPECT_EQ(o.text("ProgRighe", "B3"), "Mercoledì");
  EXPECT_EQ(o.text("ProgRighe", "D4"), "Collaudo impianto antincendio");
  EXPECT_EQ(o.text("ProgRighe", "A5"), "");
  EXPECT_DOUBLE_EQ(o.number("ProgRighe", "F12"), 20);
  // Coverage and load.
  EXPECT_EQ(o.text("Copertura", "G2"), "✓ Coperta");
  EXPECT_EQ(o.text("Copertura", "A12"), "");
  EXPECT_DOUBLE_EQ(o.number("Carico", "I4"), 20);
  EXPECT_EQ(o.text("Carico", "K4"), "50%");
  // Two rows of one employee on one day: 9 hours flag both.
  (void)o.doc().set_cell("Piano", 15, 0, "A02");
  (void)o.doc().set_cell("Piano", 15, 1, "D01");
  EXPECT_DOUBLE_EQ(o.number("Piano", "H2"), 10);
  EXPECT_EQ(o.text("Piano", "I16"), "⚠ Oltre 8 ore");
  EXPECT_EQ(o.text("Copertura", "G3"), "✓ Coperta");
  (void)o.doc().set_cell("Piano", 2, 0, "");
  // Clearing the code in A3 takes that person out of the coverage, so the activity that was
  // covered now lacks one.
  EXPECT_EQ(o.text("Copertura", "G2"), "⚠ Manca 1 persona");
  (void)o.doc().set_cell("ProgTestata", 0, 1, "D05");
  // The programme follows the employee chosen in B1: with D05 the lines, their notes and the total
  // of hours, now 11, change together.
  EXPECT_EQ(o.text("ProgRighe", "G2"), "⚠ Manca: Idraulica (liv. 2)");
  EXPECT_EQ(o.text("ProgRighe", "G3"), "⚠ Manca: Impianti elettrici (liv. 2)");
  EXPECT_DOUBLE_EQ(o.number("ProgRighe", "F12"), 11);
}

TEST(CleaningScheduleExample, DueDatesCalendarAndSummary) {
  Opened o = open_example(9);
  EXPECT_EQ(o.page_names(), (std::vector<std::string>{"Programma", "Piano delle pulizie", "Anagrafiche", "Calcolo"}));
  // The grid: 27 plan rows by 92 days of formulas.
  const Sheet* grid = o.doc().find_sheet("Scadenze");
  ASSERT_NE(grid, nullptr);
  std::size_t day_formulas = 0;
  // These are rows 4 to 30 and columns M to CZ, counted from 0. A missing cell or one without a
  // formula adds 0, a formula adds 1: 27 x 92 = 2484.
  for (uint32_t r = 3; r < 30; ++r)
    for (uint32_t c = 12; c <= 103; ++c) day_formulas += grid->cell_at(r, c) && grid->cell_at(r, c)->formula;
  EXPECT_EQ(day_formulas, 2484u);
  EXPECT_EQ(o.text("Scadenze", "M1"), "01/11");
  // Column M is the first day, so AP, 29 columns on, is 30 November. AQ lies past the end of the
  // period: its formulas remain, but its heading shows nothing.
  EXPECT_EQ(o.text("Scadenze", "AP1"), "30/11");
  EXPECT_EQ(o.text("Scadenze", "AQ1"), "");
  // Row 2 counts the interventions due on a day and row 3 those due before it. 2 November, column
  // N, has 6 with none earlier, so column O carries 6 over.
  EXPECT_DOUBLE_EQ(o.number("Scadenze", "N2"), 6);
  EXPECT_DOUBLE_EQ(o.number("Scadenze", "N3"), 0);
  EXPECT_DOUBLE_EQ(o.number("Scadenze", "O3"), 6);
  // How often each plan row falls due in the period. The fifteen figures add up to 62, which is
  // also the count on the programme page and the last number of the calendar, in row 63 below the
  // headings.
  const double times[] = {5, 5, 1, 4, 21, 2, 4, 4, 1, 2, 1, 5, 4, 1, 2};
  double minutes = 0, amount = 0;
  for (int r = 4; r <= 18; ++r) {
    EXPECT_DOUBLE_EQ(o.number("Scadenze", "J" + std::to_string(r)), times[r - 4]) << r;
    minutes += o.number("Scadenze", "K" + std::to_string(r));
    amount += o.number("Scadenze", "L" + std::to_string(r));
  }
  EXPECT_DOUBLE_EQ(minutes, 3145);
  EXPECT_DOUBLE_EQ(amount, 1584);
  // The programme page.
  EXPECT_EQ(o.text("ProgParam", "B1"), "01/11/2026");
  EXPECT_EQ(o.text("ProgParam", "B3"), "");
  EXPECT_DOUBLE_EQ(o.number("ProgParam", "B4"), 62);
  EXPECT_EQ(o.text("ProgParam", "B6"), "✓");
  EXPECT_DOUBLE_EQ(o.number("ProgRiep", "C10"), 62);
  EXPECT_DOUBLE_EQ(o.number("ProgRiep", "E10"), 1584);
  EXPECT_EQ(o.text("ProgRiep", "A7"), "");
  EXPECT_DOUBLE_EQ(o.number("Piano", "F2"), 5);
  EXPECT_EQ(o.text("Piano", "G2"), "7.5");
  EXPECT_EQ(o.text("Piano", "F17"), "");
  // The calendar: numbered without gaps, in date order, plan order within a day.
  expect_each([&](const char* a) { return o.text("ProgCal", a); }, {
      {"B2", "02/11/2026"},
      {"C2", "Lunedì"},
      {"H2", "Chiavi in portineria"},
      {"F3", "Lavaggio ascensore"},
      {"H3", ""},
  });
  EXPECT_DOUBLE_EQ(o.number("ProgCal", "A63"), 62);
  EXPECT_EQ(o.text("ProgCal", "A64"), "");
  EXPECT_EQ(o.text("ProgCal", "I64"), "");
  // A holiday on a day with interventions flags them to be moved.
  (void)o.doc().set_cell("Festivi", 7, 0, "=DATE(2026,11,2)");
  (void)o.doc().set_cell("Festivi", 7, 1, "Prova");
  // The warning replaces the note about the keys that stood in H2. The intervention stays in the
  // calendar with its number 1; it is only marked.
  EXPECT_EQ(o.text("ProgCal", "H2"), "⚠ Prova: da spostare");
  EXPECT_DOUBLE_EQ(o.number("ProgCal", "A2"), 1);
  // One condominium only.
  (void)o.doc().set_cell("ProgParam", 2, 1, "C05");
  EXPECT_DOUBLE_EQ(o.number("ProgParam", "B4"), 12);
  EXPECT_DOUBLE_EQ(o.number("ProgRiep", "C2"), 0);
  EXPECT_EQ(o.text("ProgCal", "D2"), "Supercondominio Le Torri");
  // End before start.
  (void)o.doc().set_cell("ProgParam", 1, 1, "=DATE(2026,10,1)");
  EXPECT_EQ(o.text("ProgParam", "B6"), "⚠ La fine è prima dell'inizio");
  EXPECT_DOUBLE_EQ(o.number("ProgParam", "B4"), 0);
  EXPECT_EQ(o.text("ProgCal", "A2"), "");
  // 93 days.
  (void)o.doc().set_cell("ProgParam", 2, 1, "");
  (void)o.doc().set_cell("ProgParam", 1, 1, "=DATE(2027,2,1)");
  // 1 November to 1 February is 30 + 31 + 31 + 1 = 93 days, one more than the grid has columns
  // for, so the message tells that the period is cut.
  EXPECT_EQ(o.text("ProgParam", "B6"), "⚠ Solo i primi 92 giorni");
}

TEST(ProductionPlanningExample, TwoLevelPlanAndOrderForms) {
  Opened o = open_example(7);
  EXPECT_EQ(o.page_names(),
            (std::vector<std::string>{"MRP", "Ordini di produzione", "Ordini a fornitori", "Magazzino", "Anagrafiche",
                                      "Modulo ordine fornitore", "Modulo ordine di produzione"}));
  EXPECT_EQ(o.sheet_names(), (std::vector<std::string>{"Parametri", "MRP", "PerFornitore", "OP", "OF", "RigheOF",
                                                       "Inventario", "Movimenti", "Articoli", "Distinta", "Fornitori",
                                                       "Liste", "ModOF", "ModOFRighe", "ModOP", "ModOPRighe"}));
  // The plan, rows 2 to 19: D E F G H I J, L M, N, Q.
  struct Row {
    // i is what is still lacking: e + h less d, f and g, and at least 0. Row 10 gives 3480 + 200 -
    // 2200 - 1000 = 480, row 5 gives 24 + 4 - 10 - 6 = 12. j raises i to a full lot, here 500 and
    // 20.
    double d, e, f, g, h, i, j;
    // l is the day a part is needed and m the day its order must start. A start is the need date
    // one level down: row 4 starts on 05/11, the date l of row 8. q marks starts up to 22/10 and
    // leaves those from 26/10 on blank.
    const char *l, *m, *n, *q;
  } rows[] = {
      {35, 0, 2, 0, 2, 0, 0, "09/11/2026", "09/11/2026", "—", ""},
      {12, 0, 13, 0, 2, 0, 0, "11/11/2026", "11/11/2026", "—", ""},
      {0, 70, 12, 0, 4, 62, 70, "09/11/2026", "05/11/2026", "Produrre 70 pz", ""},
      {10, 24, 6, 0, 4, 12, 20, "11/11/2026", "09/11/2026", "Produrre 20 pz", ""},
      {0, 35, 30, 0, 5, 10, 10, "09/11/2026", "19/10/2026", "Ordinare 10 pz", "⚠ In ritardo"},
      {0, 12, 4, 0, 5, 13, 20, "11/11/2026", "14/10/2026", "Ordinare 20 pz", "⚠ In ritardo"},
      {0, 70, 15, 40, 10, 25, 40, "05/11/2026", "22/10/2026", "Ordinare 40 pz", "⚠ In ritardo"},
      {0, 30, 30, 0, 10, 10, 20, "09/11/2026", "26/10/2026", "Ordinare 20 pz", ""},
      {0, 3480, 2200, 1000, 200, 480, 500, "05/11/2026", "27/10/2026", "Ordinare 500 pz", ""},
      {0, 100, 25, 40, 10, 45, 60, "05/11/2026", "22/10/2026", "Ordinare 60 pz", "⚠ In ritardo"},
      {0, 70, 18, 40, 10, 22, 40, "05/11/2026", "27/10/2026", "Ordinare 40 pz", ""},
      {0, 30, 30, 0, 10, 10, 20, "09/11/2026", "29/10/2026", "Ordinare 20 pz", ""},
      {0, 100, 60, 100, 20, 0, 0, "05/11/2026", "29/10/2026", "✓ Coperto", ""},
      {0, 47, 20, 0, 5, 32, 40, "09/11/2026", "26/10/2026", "Ordinare 40 pz", ""},
      {0, 47, 15, 0, 5, 37, 40, "09/11/2026", "20/10/2026", "Ordinare 40 pz", "⚠ In ritardo"},
      {0, 35, 12, 0, 5, 28, 30, "09/11/2026", "20/10/2026", "Ordinare 30 pz", "⚠ In ritardo"},
      {0, 12, 4, 0, 3, 11, 15, "11/11/2026", "13/10/2026", "Ordinare 15 pz", "⚠ In ritardo"},
      {0, 47, 20, 0, 5, 32, 40, "09/11/2026", "26/10/2026", "Ordinare 40 pz", ""},
  };
  for (int r = 2; r <= 19; ++r) {
    const Row& x = rows[r - 2];
    const std::string n = std::to_string(r);
    SCOPED_TRACE(o.text("MRP", "A" + n));
    const double got[] = {o.number("MRP", "D" + n), o.number("MRP", "E" + n), o.number("MRP", "F" + n),
                          o.number("MRP", "G" + n), o.number("MRP", "H" + n), o.number("MRP", "I" + n),
                          o.number("MRP", "J" + n)};
    const double want[] = {x.d, x.e, x.f, x.g, x.h, x.i, x.j};
    // The letter picked from the string names the column and the trace above names the article, so
    // a failure points to one cell.
    for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "DEFGHIJ"[k];
    EXPECT_EQ(o.text("MRP", "L" + n), x.l);
    EXPECT_EQ(o.text("MRP", "M" + n), x.m);
    EXPECT_EQ(o.text("MRP", "N" + n), x.n);
    EXPECT_EQ(o.text("MRP", "Q" + n), x.q);
  }
  EXPECT_EQ(o.text("MRP", "A20"), "");
  EXPECT_EQ(o.text("MRP", "S20"), "");
  // The 15 equals the proposals in column N: 2 to produce and 13 to order.
  EXPECT_DOUBLE_EQ(o.number("Parametri", "B2"), 15);
  // C counts the proposed orders per supplier and D gives their amount. The last row is the sum: 3
  // + 4 + 3 + 3 = 13, the same 13 as in column N, and 4250 + 1370 + 1006 + 2550 = 9176.
  const double per_supplier[][2] = {{3, 4250}, {4, 1370}, {3, 1006}, {3, 2550}, {13, 9176}};
  for (int r = 2; r <= 6; ++r) {
    EXPECT_DOUBLE_EQ(o.number("PerFornitore", "C" + std::to_string(r)), per_supplier[r - 2][0]) << r;
    EXPECT_NEAR(o.number("PerFornitore", "D" + std::to_string(r)), per_supplier[r - 2][1], 1e-9) << r;
  }
  // The other pages.
  EXPECT_EQ(o.text("OP", "F3"), "12/11/2026");
  EXPECT_DOUBLE_EQ(o.number("OP", "H2"), 0);
  EXPECT_DOUBLE_EQ(o.number("Inventario", "F6"), 30);
  EXPECT_DOUBLE_EQ(o.number("Inventario", "G6"), 2550);
  EXPECT_EQ(o.text("Distinta", "G3"), "BICI-CITY-2");
  EXPECT_DOUBLE_EQ(o.number("Distinta", "H20"), 320);
  EXPECT_EQ(o.text("RigheOF", "I2"), "26/10/2026");
  EXPECT_DOUBLE_EQ(o.number("OF", "F3"), 1000);
  // The order forms.
  expect_calls<const char*, const char*, const char*>(
      [&](const char* sheet, const char* a) { return o.text(sheet, a); }, {
          {"ModOF", "B2", "14/10/2026"},
          {"ModOF", "B4", "Ruote e Componenti S.p.A."},
          {"ModOFRighe", "A3", "RAG-01"},
          {"ModOFRighe", "G3", "23/10/2026"},
          {"ModOFRighe", "A5", ""},
      });
  // The 1000 found in F3 of "OF" plus 22 % tax.
  EXPECT_NEAR(o.number("ModOFRighe", "F14"), 1220, 1e-9);
  EXPECT_EQ(o.text("ModOP", "B6"), "12/11/2026");
  EXPECT_EQ(o.text("ModOPRighe", "B3"), "RUO-28");
  EXPECT_DOUBLE_EQ(o.number("ModOPRighe", "E3"), 40);
  EXPECT_EQ(o.text("ModOPRighe", "B8"), "");
  // 40 pieces are needed and 12 are in stock, as in row 4 of the plan, so 28 are missing.
  EXPECT_EQ(o.text("ModOPRighe", "H3"), "⚠ Mancano 28");
  // A completed order leaves the plan.
  (void)o.doc().set_cell("OP", 4, 6, "Completato");
  // The order in row 5 no longer counts as open: the 35 falls by 15 to 20.
  EXPECT_DOUBLE_EQ(o.number("MRP", "D2"), 20);
}

}  // namespace
}  // namespace tavix::examples
