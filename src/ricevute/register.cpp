/*
 * Writes received invoices into a page of three sheets, which is built when the document lacks it.
 * The sheets themselves are the only memory between imports: each call first scans them for the
 * keys present and the next free rows, then writes new invoices below or over rows taken from the
 * portal list. Column positions tie the code together, since the headings, the scan, the written
 * cells and the summary formulas all rely on the same order. Blocks are reached through the active
 * page, so the register page is made active first and the caller's page is restored on every
 * return.
 */
#include "src/ricevute/register.h"

#include <algorithm>
#include <unordered_map>

#include "sheet/core/ref.h"
#include "sheet/engine/queries.h"
#include "src/ricevute/detail/text.h"

namespace tavix::ricevute {

namespace {

using doc::CompositeDocument;
using doc::DocBlock;

constexpr std::string_view kInvoices = "Ricevute";
constexpr std::string_view kLines = "RigheRicevute";
constexpr std::string_view kSummary = "RiepilogoRicevute";
// Start of the "File" text that marks a row as coming from the portal list. The scan recognises
// such rows by it on later imports.
constexpr std::string_view kPortalPrefix = "Elenco portale AdE";

struct Column {
  std::string_view heading;
  int width;
};
// The order is fixed by other code: the `cells` array, the scan's column numbers 0, 1, 8 and 10,
// and the summary formulas over B, D, E and F. A column moved here must move there too, and in
// sheets already saved.
constexpr Column kInvoiceColumns[] = {{"Data", 76},       {"Numero", 92}, {"Fornitore", 170}, {"Imponibile", 84},
                                      {"IVA", 72},        {"Totale", 84}, {"Scadenza", 76},   {"Tipo", 110},
                                      {"P.IVA", 110},     {"Pagamento", 110}, {"File", 230},  {"Firma", 110}};
constexpr Column kLineColumns[] = {{"Numero", 88}, {"Fornitore", 120}, {"Descrizione", 200}, {"Quantità", 60},
                                   {"Prezzo", 72}, {"IVA %", 48},      {"Importo", 80},      {"Data", 76}};

// The leading apostrophe makes the cell keep its content as text: '01234567897 keeps its first
// zero, and a name beginning with "=" does not become a formula. Empty text stays empty, so that
// the cell does too.
std::string as_text(std::string_view s) { return s.empty() ? std::string() : "'" + std::string(s); }

bool is_portal(std::string_view source) { return source.substr(0, kPortalPrefix.size()) == kPortalPrefix; }

// Must build exactly the text that the scan in register_received_invoices puts together from
// columns I, B and A, or known invoices would be added a second time.
std::string key_of(const ReceivedInvoice& inv) {
  return inv.supplier_id + "|" + inv.number + "|" + register_date_formula(inv.date);
}

DocBlock styled(std::string_view text, doc::ParaStyle kind) {
  DocBlock b = DocBlock::paragraph(text);
  b.text()->kind = kind;
  return b;
}

// Appends a workbook block at the end of the active page.
void add_block(CompositeDocument& d, std::string_view title, std::string_view sheet, uint32_t rows, uint32_t cols) {
  (void)d.add_sheets(d.blocks.size(), title, {std::string(sheet)}, rows, cols);
}

// N comes from the array, so the styled range follows the number of columns: 12 invoice columns
// give "A1:L1", 8 line columns "A1:H1".
template <std::size_t N>
void write_headings(CompositeDocument& d, std::string_view sheet, const Column (&cols)[N]) {
  for (uint32_t c = 0; c < N; ++c) {
    (void)d.set_cell(sheet, 0, c, cols[c].heading);
    std::string letters = column_letters(c);
    d.run_on_range(sheet, letters + "1", "home.columnWidth",
                   JsonValue{{"cols", letters + ":" + letters}, {"width", cols[c].width}});
  }
  std::string range = "A1:" + column_letters(N - 1) + "1";
  d.run_on_range(sheet, range, "home.bold", JsonValue{{"on", true}});
  d.run_on_range(sheet, range, "home.fillColor", JsonValue{{"color", "#1F4E79"}});
  d.run_on_range(sheet, range, "home.fontColor", JsonValue{{"color", "#FFFFFF"}});
}

// Clears the blocks of the active page, so it may run only while the newly added page is active.
void build_register(CompositeDocument& d) {
  d.blocks.clear();
  d.blocks.push_back(styled("Fatture ricevute", doc::ParaStyle::Title));
  d.blocks.push_back(DocBlock::paragraph(
      "Registro delle fatture elettroniche ricevute, importate da File ▸ Importa ricevute (file XML, P7M o ZIP "
      "scaricati dal portale Fatture e Corrispettivi o dal tuo intermediario). Le note di credito (TD04) hanno "
      "importi negativi."));
  (void)d.add_sheets(2, "Riepilogo", {std::string(kSummary)}, 4, 2);
  // Reaches the summary block just added, so this must come before the next push_back. The checks
  // cover a block that was not added or holds no sheet.
  if (!d.blocks.empty())
    if (auto* wb = d.blocks.back().sheet()) wb->wrap = doc::BlockWrap::TextRight;
  d.blocks.push_back(DocBlock::paragraph("Numero di fatture e totali di tutte le fatture del registro."));
  add_block(d, "Registro fatture ricevute", kInvoices, 2, 7);
  d.blocks.push_back(styled("Righe delle fatture", doc::ParaStyle::Heading2));
  add_block(d, "Righe delle fatture ricevute", kLines, 2, 7);

  // Cells are addressed by sheet name, so the sheets have to be added before their headings are
  // written.
  write_headings(d, kInvoices, kInvoiceColumns);
  write_headings(d, kLines, kLineColumns);

  // The ranges start at row 2 to leave out the headings. Credit notes are stored as negative
  // amounts, so plain sums already deduct them; the count takes filled "Numero" cells.
  const std::pair<std::string_view, std::string_view> summary[] = {{"Fatture", "=COUNTA(Ricevute!B2:B5000)"},
                                                                   {"Imponibile", "=SUM(Ricevute!D2:D5000)"},
                                                                   {"IVA", "=SUM(Ricevute!E2:E5000)"},
                                                                   {"Totale", "=SUM(Ricevute!F2:F5000)"}};
  for (uint32_t r = 0; r < 4; ++r) {
    (void)d.set_cell(kSummary, r, 0, summary[r].first);
    (void)d.set_cell(kSummary, r, 1, summary[r].second);
  }
  d.run_on_range(kSummary, "A1", "home.columnWidth", JsonValue{{"cols", "A:A"}, {"width", 96}});
  d.run_on_range(kSummary, "B1", "home.columnWidth", JsonValue{{"cols", "B:B"}, {"width", 110}});
  d.run_on_range(kSummary, "A1:A4", "home.bold", JsonValue{{"on", true}});
  // B1 is left out because it holds a count, not an amount.
  d.run_on_range(kSummary, "B2:B4", "home.numberFormat", JsonValue{{"code", "#,##0.00 €"}});
  d.run_on_range(kSummary, "A4:B4", "home.fillColor", JsonValue{{"color", "#E2EFDA"}});
  d.run_on_range(kSummary, "A1:B4", "home.borders", JsonValue{{"preset", "all"}, {"color", "#BFC9D4"}});
}

}  // namespace

std::string register_number_text(double v) { return detail::shortest_number(v); }

std::expected<RegisterCounts, std::string> register_received_invoices(CompositeDocument& d,
                                                                      const std::vector<ReceivedInvoice>& invoices) {
  const std::size_t remembered = d.active_page;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < d.pages.size(); ++i)
    if (d.pages[i].name == kRegisterPage) found = i;
  if (found) {
    d.switch_page(*found);
  } else {
    // Moves to the last page before adding one, so that the new page does not shift the index kept
    // in `remembered`.
    d.switch_page(d.pages.size() - 1);
    if (auto added = d.add_page(kRegisterPage); !added) {
      d.switch_page(remembered);
      return std::unexpected(added.error().text(invoice_texts_english()));
    }
    build_register(d);
  }

  struct Entry {
    uint32_t row;
    bool portal;
  };
  std::unordered_map<std::string, Entry> known;
  // Rows count from 0 and row 0 holds the headings, so the first data row is 1.
  uint32_t next_row = 1, next_line = 1;
  const Workbook& wb = d.workbook();
  if (auto idx = wb.sheet_index(kInvoices)) {
    const Sheet& sheet = *wb.sheets[*idx];
    for (uint32_t r = 1;; ++r) {
      // The first empty "Numero" ends the register and is where the next invoice goes.
      if (cell_input_text(wb, sheet, r, 1).empty()) {
        next_row = r;
        break;
      }
      // The date is taken as input text, since the cell shows it formatted as dd/mm/yyyy while
      // key_of uses the formula.
      std::string key = grid_cell_text(wb, sheet, r, 8) + "|" + grid_cell_text(wb, sheet, r, 1) + "|" +
                        cell_input_text(wb, sheet, r, 0);
      known[key] = {r, is_portal(grid_cell_text(wb, sheet, r, 10))};
    }
  }
  if (auto idx = wb.sheet_index(kLines)) {
    const Sheet& sheet = *wb.sheets[*idx];
    while (!cell_input_text(wb, sheet, next_line, 1).empty()) ++next_line;
  }

  RegisterCounts counts;
  for (const ReceivedInvoice& inv : invoices) {
    std::string key = key_of(inv);
    bool portal = is_portal(inv.source);
    uint32_t row;
    if (auto it = known.find(key); it != known.end()) {
      // A portal entry never replaces a known row, and a full invoice never replaces another full
      // one. Only a full invoice meeting a portal row goes on, to be written over that same row.
      if (portal || !it->second.portal) {
        ++counts.already_present;
        continue;
      }
      row = it->second.row;
      // Cleared so that a second full copy in the same batch counts as already present.
      it->second.portal = false;
    } else {
      row = next_row++;
      // Recorded at once, so that a duplicate later in the same batch is found as well.
      known.emplace(key, Entry{row, portal});
    }
    // Credit notes count against the totals: 100 taxable, 22 tax and 122 total are stored as -100,
    // -22 and -122.
    double sign = inv.document_type == "TD04" || inv.document_type == "TD08" ? -1.0 : 1.0;
    std::string date = register_date_formula(inv.date);
    const std::string cells[] = {date,
                                 as_text(inv.number),
                                 as_text(inv.supplier_name),
                                 register_number_text(inv.taxable * sign),
                                 register_number_text(inv.tax * sign),
                                 register_number_text(inv.total * sign),
                                 register_date_formula(inv.due_date),
                                 as_text(document_type_label(inv.document_type)),
                                 as_text(inv.supplier_id),
                                 as_text(payment_mode_label(inv.payment_mode)),
                                 as_text(inv.source),
                                 inv.signature_unchecked ? std::string(kSignatureUnchecked) : std::string()};
    // Empty texts are written too, so that a replaced portal row keeps none of its old values.
    for (uint32_t c = 0; c < std::size(cells); ++c) (void)d.set_cell(kInvoices, row, c, cells[c]);
    for (const ReceivedInvoiceLine& line : inv.lines) {
      // Only the amount takes the sign; quantity and unit price stay as they were read.
      const std::string lc[] = {as_text(inv.number),
                                as_text(inv.supplier_name),
                                as_text(line.description),
                                register_number_text(line.quantity),
                                register_number_text(line.unit_price),
                                register_number_text(line.vat_rate),
                                register_number_text(line.amount * sign),
                                date};
      for (uint32_t c = 0; c < std::size(lc); ++c) (void)d.set_cell(kLines, next_line, c, lc[c]);
      ++next_line;
    }
    // Counts replaced portal rows as well as new ones.
    ++counts.written;
  }

  // The next free row counted from 0 equals the last used row counted from 1: with three invoices
  // next_row is 4 and the range is "A2:A4". Formats are set again over the whole column, old rows
  // included.
  std::string n = std::to_string(std::max<uint32_t>(next_row, 1));
  std::string m = std::to_string(std::max<uint32_t>(next_line, 1));
  d.run_on_range(kInvoices, "A2:A" + n, "home.numberFormat", JsonValue{{"code", "dd/mm/yyyy"}});
  d.run_on_range(kInvoices, "G2:G" + n, "home.numberFormat", JsonValue{{"code", "dd/mm/yyyy"}});
  d.run_on_range(kInvoices, "D2:F" + n, "home.numberFormat", JsonValue{{"code", "#,##0.00 €"}});
  d.run_on_range(kInvoices, "F2:F" + n, "home.bold", JsonValue{{"on", true}});
  d.run_on_range(kLines, "E2:E" + m, "home.numberFormat", JsonValue{{"code", "#,##0.00 €"}});
  d.run_on_range(kLines, "G2:G" + m, "home.numberFormat", JsonValue{{"code", "#,##0.00 €"}});
  d.run_on_range(kLines, "H2:H" + m, "home.numberFormat", JsonValue{{"code", "dd/mm/yyyy"}});

  for (DocBlock& b : d.blocks) {
    auto* wbk = b.sheet();
    if (!wbk) continue;
    for (doc::SheetView& v : wbk->sheets) {
      // Shows one empty row below the data: three invoices make next_row 4 and 5 rows. The maximum
      // keeps a view that is already taller from shrinking.
      if (v.name == kInvoices) v.rows = std::max<uint32_t>(v.rows, next_row + 1);
      if (v.name == kLines) v.rows = std::max<uint32_t>(v.rows, next_line + 1);
    }
  }
  d.switch_page(remembered);
  return counts;
}

}  // namespace tavix::ricevute
