/*
 * Checks how received invoices are written into a document as a register page with three sheets:
 * Ricevute with one row per invoice, RigheRicevute with the invoice lines, and RiepilogoRicevute
 * with formulas over the rows. The tests start from an empty document, call
 * register_received_invoices one or more times and read the cells back. The document carries the
 * state between calls, so a later call has to find the earlier rows to append, replace or skip.
 * Row and column numbers count from 0, with the headings in row 0.
 */
#include <gtest/gtest.h>

#include "sheet/engine/queries.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/ricevute/register.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ricevute {
namespace {

using doc::CompositeDocument;

// Supplier and date are the same for each invoice made here, so two calls with the same number
// give duplicates. The single line is consistent, 2 * 40.125 = 80.25, and its price has three
// decimals to show that it is not rounded to cents.
ReceivedInvoice invoice(std::string number, std::string type = "TD01", std::string source = "f.xml") {
  ReceivedInvoice inv;
  inv.supplier_name = "Rossi";
  inv.supplier_id = "IT01234567890";
  inv.document_type = std::move(type);
  inv.number = std::move(number);
  inv.date = "2024-03-05";
  inv.source = std::move(source);
  inv.taxable = 100;
  inv.tax = 22;
  inv.total = 122;
  inv.lines = {{"Tubo", 2, 40.125, 22, 80.25}};
  return inv;
}

std::string input(const CompositeDocument& d, std::string_view sheet, uint32_t r, uint32_t c) {
  return d.input_text_at(sheet, r, c);
}

// The texts the register typed into cells: sheet, row, column, text.
void expect_typed(const CompositeDocument& d,
                  std::initializer_list<std::tuple<std::string_view, uint32_t, uint32_t, std::string_view>> cells) {
  const auto typed = [&](std::string_view sheet, uint32_t r, uint32_t c) { return input(d, sheet, r, c); };
  expect_calls<std::string_view, uint32_t, uint32_t, std::string_view>(typed, cells);
}

TEST(Register, BuildsOnceAppendsAndSkipsDuplicates) {
  CompositeDocument d = CompositeDocument::new_empty();
  auto first = register_received_invoices(d, {invoice("0042"), invoice("0042")});
  ASSERT_TRUE(first);
  // The first count is invoices written, the second is duplicates passed over: the second 0042
  // falls on the first one within the same call.
  EXPECT_EQ(*first, (RegisterCounts{1, 1}));
  // Building the register page must not move the user away from the page they were on.
  EXPECT_EQ(d.active_page, 0u);
  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_EQ(d.pages[1].name, "Fatture ricevute");
  EXPECT_EQ(d.pages[1].blocks.size(), 7u);
  ASSERT_TRUE(d.pages[1].blocks[2].sheet());
  EXPECT_EQ(d.pages[1].blocks[2].sheet()->wrap, doc::BlockWrap::TextRight);

  // Headings, one row per invoice (as typed), lines and the summary.
  struct Cell {
    std::string_view sheet;
    uint32_t r, c;
    // A leading apostrophe marks an expected text cell. The date is expected as a DATE formula, so
    // the sheet holds a real date and not a string.
    std::string text;
  } cells[] = {
      {"Ricevute", 0, 0, "Data"},          {"Ricevute", 0, 10, "File"},
      {"Ricevute", 1, 0, "=DATE(2024,3,5)"}, {"Ricevute", 1, 1, "'0042"},
      {"Ricevute", 1, 3, "100"},           {"Ricevute", 1, 7, "TD01 Fattura"},
      {"Ricevute", 1, 9, ""},              {"Ricevute", 2, 1, ""},
      {"RigheRicevute", 1, 0, "'0042"},    {"RigheRicevute", 1, 4, "40.125"},
      {"RigheRicevute", 1, 6, "80.25"},    {"RigheRicevute", 2, 1, ""},
      {"RiepilogoRicevute", 0, 1, "=COUNTA(Ricevute!B2:B5000)"},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(c.r) + "," + std::to_string(c.c));
    std::string got = input(d, c.sheet, c.r, c.c);
    // The apostrophe is not part of what input_text_at returns, so it is cut off before the
    // comparison. Whether the cell really is text is checked after the loop, as 0042 stored as a
    // number would lose its zeros.
    if (c.text.starts_with("'"))
      EXPECT_EQ(got, c.text.substr(1)) << "(a text cell)";
    else
      EXPECT_EQ(got, c.text);
  }
  EXPECT_TRUE(d.find_sheet("Ricevute")->value_at(1, 1).is_text());  // the number stays text

  // A second import appends after the last rows; a credit note is negative.
  auto second = register_received_invoices(d, {invoice("7", "TD04"), invoice("0042")});
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (RegisterCounts{1, 1}));
  // For a credit note the amounts change sign, but the quantity in column 3 of the lines stays 2.
  // The headings must still be in row 0 after the second call.
  expect_typed(d, {
      {"Ricevute", 2, 3, "-100"},
      {"Ricevute", 2, 5, "-122"},
      {"RigheRicevute", 2, 6, "-80.25"},
      {"RigheRicevute", 2, 3, "2"},
      {"Ricevute", 0, 0, "Data"},
  });
  EXPECT_EQ(d.pages.size(), 2u);
  // The summary follows the rows.
  const Workbook& wb = d.workbook();
  // COUNTA over column B from the second sheet row finds 0042 and 7. The duplicate added no row,
  // so the result is 2.
  EXPECT_EQ(grid_cell_text(wb, *d.find_sheet("RiepilogoRicevute"), 0, 1), "2");
}

// What the register looks like: column widths, the headings' look, the
// number and date formats of the rows written, the summary's look, and the
// blocks grown to show the rows; credit notes by their exact type code.
TEST(Register, WidthsFormatsAndCreditNotes) {
  CompositeDocument d = CompositeDocument::new_empty();
  ReceivedInvoice bill = invoice("1", "TD08");
  ReceivedInvoice small_letters = invoice("2", "td04");
  ASSERT_TRUE(register_received_invoices(d, {bill, small_letters}));
  const Workbook& wb = d.workbook();
  const auto style = [&](std::string_view sheet, uint32_t r, uint32_t c) -> const Style& {
    const CellPtr cell = d.find_sheet(sheet)->cell_at(r, c);
    // A cell that does not exist has no style of its own and is looked up as style 0.
    return wb.styles->get(cell ? cell->style : 0);
  };
  struct Width {
    std::string_view sheet;
    std::vector<float> widths;
  } widths[] = {
      {"Ricevute", {76, 92, 170, 84, 72, 84, 76, 110, 110, 110, 230}},
      {"RigheRicevute", {88, 120, 200, 60, 72, 48, 80, 76}},
      {"RiepilogoRicevute", {96, 110}},
  };
  for (const Width& w : widths)
    for (uint32_t c = 0; c < w.widths.size(); ++c)
      EXPECT_FLOAT_EQ(d.find_sheet(w.sheet)->column_width(c), w.widths[c]) << w.sheet << " " << c;
  struct Look {
    std::string_view sheet;
    uint32_t r, c;
    // Expected looks are given per cell: rows 1 and 2 are the two invoices, so the formats must
    // reach each written row and not only the first.
    std::string_view format;
    bool bold;
    uint32_t fill;  // 0: none
  } looks[] = {
      {"Ricevute", 0, 0, "General", true, 0x1F4E79},      {"Ricevute", 0, 10, "General", true, 0x1F4E79},
      {"Ricevute", 1, 0, "dd/mm/yyyy", false, 0},         {"Ricevute", 2, 6, "dd/mm/yyyy", false, 0},
      {"Ricevute", 1, 3, "#,##0.00 €", false, 0},          {"Ricevute", 2, 5, "#,##0.00 €", true, 0},
      {"RigheRicevute", 0, 7, "General", true, 0x1F4E79}, {"RigheRicevute", 1, 4, "#,##0.00 €", false, 0},
      {"RigheRicevute", 2, 6, "#,##0.00 €", false, 0},     {"RigheRicevute", 2, 7, "dd/mm/yyyy", false, 0},
      {"RiepilogoRicevute", 0, 0, "General", true, 0},     {"RiepilogoRicevute", 1, 1, "#,##0.00 €", false, 0},
      {"RiepilogoRicevute", 3, 0, "General", true, 0xE2EFDA},
      {"RiepilogoRicevute", 3, 1, "#,##0.00 €", false, 0xE2EFDA},
  };
  for (const Look& l : looks)
    EXPECT_EQ(doc::testing::cell_look(d, l.sheet, l.r, l.c),
              (doc::testing::CellLook{std::string(l.format), l.bold, l.fill}))
        << l.sheet << " " << l.r << "," << l.c;
  // Only the low 24 bits are compared, which leaves out whatever the top byte of the colour holds.
  // The heading text is white on the dark fill.
  EXPECT_EQ(style("Ricevute", 0, 4).font.color.rgb & 0xFFFFFF, 0xFFFFFFu);
  // TD08 is a credit note; "td04" in small letters is not.
  expect_typed(d, {
      {"Ricevute", 1, 3, "-100"},
      {"Ricevute", 1, 4, "-22"},
      {"RigheRicevute", 1, 6, "-80.25"},
      {"Ricevute", 2, 5, "122"},
      {"RigheRicevute", 2, 6, "80.25"},
  });
  // Three used rows each: the blocks show at least four.
  d.switch_page(1);
  for (const doc::DocBlock& b : d.blocks)
    if (const doc::WorkbookBlock* w = b.sheet())
      for (const doc::SheetView& v : w->sheets)
        if (v.name == "Ricevute" || v.name == "RigheRicevute") EXPECT_EQ(v.rows, 4u) << v.name;
}

TEST(Register, PortalRowsAreReplacedByFullInvoices) {
  CompositeDocument d = CompositeDocument::new_empty();
  ReceivedInvoice portal = invoice("9", "TD01", "Elenco portale AdE · SdI 1");
  // Entries from the portal list carry totals but no invoice lines, as this one does.
  portal.lines.clear();
  ASSERT_TRUE(register_received_invoices(d, {portal}));
  ReceivedInvoice full = invoice("9");
  full.signature_unchecked = true;
  auto r = register_received_invoices(d, {full, portal});
  ASSERT_TRUE(r);
  // The full invoice takes over the portal row and counts as written. The portal entry after it in
  // the same call counts as a duplicate and must not overwrite the fuller data.
  EXPECT_EQ(*r, (RegisterCounts{1, 1}));
  EXPECT_EQ(input(d, "Ricevute", 1, 10), "f.xml");      // the same row, rewritten
  EXPECT_EQ(input(d, "Ricevute", 1, 11), "non verificata");  // the signature was not checked
  EXPECT_EQ(input(d, "Ricevute", 2, 1), "");
  EXPECT_EQ(input(d, "RigheRicevute", 1, 2), "Tubo");
  // A date that is not three parts leaves the date empty; the key still works.
  ReceivedInvoice odd = invoice("10");
  odd.date = "05/03/2024";
  odd.payment_mode = "";
  // The same invoice is passed twice to show that duplicates are still found when the date cannot
  // be read: row 2 is filled and row 3 stays empty.
  ASSERT_TRUE(register_received_invoices(d, {odd, odd}));
  EXPECT_EQ(input(d, "Ricevute", 2, 0), "");
  EXPECT_EQ(input(d, "Ricevute", 2, 1), "10");
  EXPECT_EQ(input(d, "Ricevute", 3, 1), "");
}

TEST(Register, ADeletedLinesSheetReadsAsEmpty) {
  CompositeDocument d = CompositeDocument::new_empty();
  ASSERT_TRUE(register_received_invoices(d, {invoice("1")}));
  d.switch_page(1);
  ASSERT_EQ(d.blocks.size(), 7u);
  // remove_block works on the active page, hence the switch to page 1 before it. Index 6 is the
  // last of the seven blocks asserted above.
  d.remove_block(6);  // the block of the lines, and with it the sheet
  d.switch_page(0);
  ASSERT_EQ(d.find_sheet("RigheRicevute"), nullptr);
  auto r = register_received_invoices(d, {invoice("2")});
  ASSERT_TRUE(r);
  // The invoice still gets its row in Ricevute, after the one from the first call. Its lines are
  // left out, and the sheet the user deleted is not created again.
  EXPECT_EQ(*r, (RegisterCounts{1, 0}));
  EXPECT_EQ(input(d, "Ricevute", 2, 1), "2");
  EXPECT_EQ(d.find_sheet("RigheRicevute"), nullptr);
}

TEST(Register, APageNamedAlikeIsNotWrittenOver) {
  CompositeDocument d = CompositeDocument::new_empty();
  // The name differs from the register's own only in letter case, and that is enough to count as
  // taken.
  ASSERT_TRUE(d.add_page("FATTURE RICEVUTE"));
  d.switch_page(0);
  auto r = register_received_invoices(d, {invoice("1")});
  // The call fails before it leaves a trace: no Ricevute sheet exists afterwards and the active
  // page is still 0.
  EXPECT_FALSE(r);
  EXPECT_EQ(d.active_page, 0u);
  EXPECT_EQ(d.find_sheet("Ricevute"), nullptr);
}

}  // namespace
}  // namespace tavix::ricevute
