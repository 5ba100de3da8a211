// The quote and the invoice of a bathroom renovation, both priced from the
// firm's price list: their lines hold only codes and quantities, and
// descriptions, units, prices and discounts follow from "Listino".
#include <string>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/firm.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

// Builds a quote, an invoice and the price list that both read, each on its own page. One routine
// writes the line table of quote and invoice, so their totals stand in the same cells and the
// payment sheet can cite G19 on either. The invoice's lines start as a copy of the quote's, with
// the labour hours changed and one article added. Codes and quantities are stored as typed values;
// descriptions, units, prices and discounts are lookups into Listino, so a change of price there
// reaches both documents.
constexpr std::string_view kFirmPhone = "051 712 4589";
constexpr std::string_view kPrivateName = "Giulia Conti";
constexpr std::string_view kPrivateStreet = "Via dei Mille 12";
constexpr std::string_view kPrivateTown = "40121 Bologna (BO)";
constexpr std::string_view kPrivateTaxCode = "CNTGLI80A41A944X";

// The discount is a fraction, 0.1 for 10%, since the amount multiplies by one minus it. The fields
// follow the columns A to F of Listino.
struct Product {
  std::string_view code, description, category, unit;
  double price, discount;
};
// Eighteen products fill rows 2 to 19 of Listino, the range that fill_price_list formats. The
// lookups read on to row 60, so products added below are found as well.
constexpr Product kPriceList[] = {
    {"PAV-001", "Gres porcellanato 60x60 grigio", "Pavimenti", "m²", 32.5, 0.1},
    {"PAV-002", "Rivestimento 30x60 bianco lucido", "Pavimenti", "m²", 24.9, 0.1},
    {"PAV-003", "Battiscopa coordinato h 8 cm", "Pavimenti", "ml", 6.8, 0.1},
    {"COL-010", "Colla C2TE, sacco 25 kg", "Posa", "pz", 18.4, 0.05},
    {"STU-011", "Stucco epossidico, secchio 5 kg", "Posa", "pz", 46, 0.05},
    {"IMP-012", "Guaina impermeab., kit 10 m²", "Posa", "pz", 98, 0.05},
    {"SAN-101", "Vaso sospeso rimless + sedile", "Sanitari", "pz", 289, 0.15},
    {"SAN-102", "Bidet sospeso", "Sanitari", "pz", 219, 0.15},
    {"SAN-110", "Telaio incasso con cassetta", "Sanitari", "pz", 165, 0.08},
    {"LAV-120", "Lavabo 60 cm con mobile", "Arredo bagno", "pz", 449, 0.12},
    {"DOC-130", "Piatto doccia 80x120 in resina", "Doccia", "pz", 239, 0.1},
    {"DOC-131", "Box doccia cristallo 8 mm", "Doccia", "pz", 520, 0.1},
    {"RUB-140", "Miscelatore lavabo cromato", "Rubinetteria", "pz", 89, 0.2},
    {"RUB-141", "Colonna doccia termostatica", "Rubinetteria", "pz", 315, 0.2},
    {"IMP-200", "Rifacimento impianto idrico", "Impianti", "a corpo", 1450, 0},
    {"MAN-300", "Manodopera posatore", "Manodopera", "ora", 35, 0},
    {"MAN-301", "Manodopera idraulico", "Manodopera", "ora", 42, 0},
    {"SMA-400", "Demolizione e smaltimento", "Servizi", "a corpo", 380, 0},
};

// The codes must exist in kPriceList, or the line shows "Codice non trovato" and no amount. The
// labour line must stay last, because the invoice changes its hours through back().
const std::vector<Line> kQuoteLines = {{"SMA-400", 1}, {"IMP-200", 1}, {"IMP-012", 1}, {"PAV-001", 6.5},
                                       {"PAV-002", 18}, {"COL-010", 5},  {"SAN-101", 1}, {"SAN-110", 1},
                                       {"LAV-120", 1},  {"DOC-130", 1},  {"MAN-300", 40}};

doc::CharFmt bold_format() {
  doc::CharFmt f;
  f.bold = true;
  return f;
}

// Fills and formats Listino. Its column order is fixed by the lookups of write_line_table, which
// ask for 2 description, 4 unit, 5 price and 6 discount; the category in column 3 is there for the
// reader.
void fill_price_list(CompositeDocument& d) {
  const char* headers[] = {"Codice", "Descrizione", "Categoria", "U.M.", "Prezzo", "Sconto"};
  // Rows and columns count from zero here, so row 0 is the heading row that the formats below call
  // A1:F1.
  for (uint32_t c = 0; c < 6; ++c) (void)d.set_cell("Listino", 0, c, headers[c]);
  write_item_rows(d, "Listino", kPriceList, [](const Product& p) -> Row {
    return {std::string(p.code), std::string(p.description), std::string(p.category), std::string(p.unit),
            number_text(p.price), number_text(p.discount)};
  });
  std::vector<Step> steps = {bold("A1:F1"), fill("A1:F1", "#1F4E79"), font_color("A1:F1", "#FFFFFF")};
  // One width for each of the six columns, in heading order; the loop below reads both by the same
  // index.
  const uint32_t widths[] = {72, 236, 84, 56, 78, 56};
  for (uint32_t c = 0; c < 6; ++c) steps.push_back(width(column_letters(c), widths[c]));
  // The temporary vector lives until the loop ends, so its steps can be moved out one by one. They
  // are appended after the heading formats and the widths, and run_formats receives the whole list
  // in a single call.
  for (Step& s : std::vector<Step>{bold("A2:A19"), center("D2:D19"), number_format("E2:E19", "#,##0.00 €"),
                                   number_format("F2:F19", "0%"), borders("A1:F19", "#BFC9D4")})
    steps.push_back(std::move(s));
  run_formats(d, "Listino", steps);
}

}  // namespace

// Writes headings, fourteen lines and totals on the given sheet, which both documents use with
// their own lines. Shorter lists leave blank lines that already hold their formulas; entries
// beyond the fourteenth are not written, so a longer list needs more rows here and totals further
// down.
void write_line_table(CompositeDocument& d, std::string_view sheet, const std::vector<Line>& lines) {
  const char* headers[] = {"Codice", "Descrizione", "U.M.", "Q.tà", "Prezzo", "Sconto", "Importo"};
  for (uint32_t c = 0; c < 7; ++c) set(d, sheet, column_letters(c) + "1", headers[c]);
  for (int r = 2; r <= 15; ++r) {
    const std::string n = std::to_string(r);
    // The first line goes in row 2, below the headings, so row 2 takes index 0 and row 15 index
    // 13.
    const std::size_t i = std::size_t(r - 2);
    if (i < lines.size()) {
      set(d, sheet, "A" + n, lines[i].code);
      set(d, sheet, "D" + n, number_text(lines[i].quantity));
    }
    // Builds a whole cell formula, equals sign included. A blank code gives a blank cell and a
    // code not on the price list gives the fallback, passed as formula text with its own quotes.
    // The amount is blank when code, quantity or price is, and otherwise rounded to cents per
    // line: 18 m² of PAV-002 at 24.90 less 10% make 403.38. The total therefore equals the sum of
    // the amounts shown.
    auto look = [&](int column, std::string_view missing) {
      return "=IF(A" + n + "=\"\",\"\",IFERROR(VLOOKUP(A" + n + ",Listino!$A$2:$F$60," + std::to_string(column) +
             ",FALSE)," + std::string(missing) + "))";
    };
    set(d, sheet, "B" + n, look(2, "\"Codice non trovato\""));
    set(d, sheet, "C" + n, look(4, "\"\""));
    set(d, sheet, "E" + n, look(5, "\"\""));
    set(d, sheet, "F" + n, look(6, "\"\""));
    set(d, sheet, "G" + n,
        "=IF(OR(A" + n + "=\"\",D" + n + "=\"\",E" + n + "=\"\"),\"\",ROUND(D" + n + "*E" + n + "*(1-F" + n + "),2))");
  }
  set(d, sheet, "E17", "Imponibile");
  set(d, sheet, "G17", "=SUM(G2:G15)");
  set(d, sheet, "E18", "IVA");
  set(d, sheet, "F18", "0.1");
  set(d, sheet, "G18", "=ROUND(G17*F18,2)");
  set(d, sheet, "E19", "Totale");
  set(d, sheet, "G19", "=G17+G18");
  std::vector<Step> steps = {bold("A1:G1"), fill("A1:G1", "#1F4E79"), font_color("A1:G1", "#FFFFFF")};
  const uint32_t widths[] = {72, 204, 52, 44, 74, 54, 84};
  for (uint32_t c = 0; c < 7; ++c) steps.push_back(width(column_letters(c), widths[c]));
  // The pale fill marks the two columns to type in, code and quantity. The bottom border under row
  // 15 closes the lines, and the double one under row 19 closes the total. F18 is shown as a
  // percentage because it holds the VAT rate as 0.1, which the VAT formula multiplies by.
  for (Step& s : std::vector<Step>{
           fill("A2:A15", "#FFF8DC"), fill("D2:D15", "#FFF8DC"), center("C2:C15"),
           number_format("E2:E15", "#,##0.00 €"), number_format("F2:F15", "0%"), number_format("G2:G15", "#,##0.00 €"),
           {"A15:G15", "home.borders", JsonValue{{"preset", "bottom"}}}, number_format("G17:G19", "#,##0.00 €"),
           number_format("F18", "0%"), bold("E17:G19"), fill("E19:G19", "#E2EFDA"),
           {"E19:G19", "home.borders", JsonValue{{"preset", "topDoubleBottom"}}}})
    steps.push_back(std::move(s));
  run_formats(d, sheet, steps);
}

// Sets up the pages in the order quote, invoice, price list, filling the sheets of one page before
// adding the next. The lookups on the first two are thus written before Listino exists, and finish
// comes when the sheets they name are in place.
CompositeDocument build_quote_invoice_example() {
  CompositeDocument d = example_document("Preventivo");
  doc::CharFmt strong = bold_format();
  const std::string city = std::string(kFirmStreet) + ", " + std::string(kFirmPostCode) + " " + std::string(kFirmCity);
  const std::string customer_address = " · " + std::string(kPrivateStreet) + ", " + std::string(kPrivateTown);
  set_blocks(d, {company_letterhead(),
                 paragraph(doc::ParaStyle::Normal, city + " · Tel. " + std::string(kFirmPhone) + " · P.IVA " +
                                                       std::string(kFirmVat)),
                 paragraph(doc::ParaStyle::Title, "Preventivo n. 2026/045"),
                 from_runs({{"Spett.le ", {}}, {kPrivateName, strong}, {customer_address, {}}}),
                 from_runs({{"Data: ", {}},
                            {"01/10/2026", strong},
                            {"    Oggetto: ", {}},
                            {"ristrutturazione completa del bagno", strong}}),
                 note("Scrivi un codice del listino (pagina Listino) nella colonna Codice e la quantità: descrizione, "
                      "unità, prezzo e sconto si compilano da soli. Le righe vuote sono pronte per altri articoli.")});
  // Nineteen rows by seven columns is the full size of the line table, down to the total in row
  // 19.
  add_block(d, "Preventivo", {"Preventivo"}, 19, 7);
  append(d, {paragraph(doc::ParaStyle::Heading2, "Condizioni"),
             paragraph(doc::ParaStyle::Bullet, "Validità dell'offerta: 30 giorni dalla data del preventivo."),
             paragraph(doc::ParaStyle::Bullet,
                       "Pagamento: 30% di acconto alla conferma, saldo a fine lavori con bonifico bancario."),
             paragraph(doc::ParaStyle::Bullet, "Durata prevista dei lavori: 12 giorni lavorativi."),
             paragraph(doc::ParaStyle::Bullet,
                       "IVA agevolata al 10% per interventi di manutenzione straordinaria (L. 488/1999)."),
             paragraph(doc::ParaStyle::Normal, ""), right_aligned("Per accettazione: ____________________________")});
  write_line_table(d, "Preventivo", kQuoteLines);

  (void)d.add_page("Fattura");
  doc::CharFmt italic;
  italic.italic = true;
  set_blocks(d, {company_letterhead(),
                 paragraph(doc::ParaStyle::Normal, city + " · P.IVA e C.F. " + std::string(kFirmVat) + " · REA " +
                                                       std::string(kFirmRea)),
                 paragraph(doc::ParaStyle::Title, "Fattura n. 2026/118")});
  (void)d.add_sheets(3, "Pagamento", {"Pagamento"}, 5, 2);
  // The payment block is the last one at this point, so this must come before the next append;
  // afterwards back() would be a paragraph. The wrap lets the customer's details stand beside the
  // small table.
  if (doc::WorkbookBlock* w = d.blocks.back().sheet()) w->wrap = doc::BlockWrap::TextLeft;
  append(d, {paragraph(doc::ParaStyle::Heading3, "Cliente"), from_runs({{kPrivateName, strong}}),
             paragraph(doc::ParaStyle::Normal, std::string(kPrivateStreet) + " · 40121 · Bologna (BO)"),
             paragraph(doc::ParaStyle::Normal, "C.F. " + std::string(kPrivateTaxCode)),
             from_runs({{"Data: ", {}}, {"17/10/2026", strong}, {" · Rif. preventivo n. 2026/045 del 01/10/2026", {}}}),
             paragraph(doc::ParaStyle::Heading2, "Dettaglio"),
             note("Stessi codici del preventivo; ore di manodopera a consuntivo e un articolo aggiunto in corso d'opera "
                  "(RUB-141). Per aggiungere un prodotto scrivi il suo codice in una riga vuota.")});
  add_block(d, "Fattura 2026/118", {"Fattura"}, 19, 7);
  append(d, {paragraph(doc::ParaStyle::Heading2, "Modalità di pagamento"),
             paragraph(doc::ParaStyle::Normal,
                       "Bonifico bancario a fine mese successivo alla data della fattura, intestato a " +
                           std::string(kFirmName) + "."),
             paragraph(doc::ParaStyle::Normal, "IBAN: IT00 X000 0000 0000 0000 0000 000 (esempio)"),
             from_runs({{"Operazione soggetta a IVA agevolata 10% – art. 7, c. 1, lett. b) L. 488/1999.", italic}})});
  // Works on a copy because the quote's lines are constant and stay as they were offered.
  std::vector<Line> invoice = kQuoteLines;
  // This has to come before the push_back: the last line is still labour, going from 40 to 44
  // hours, while afterwards it would be the added shower column. The result is twelve lines,
  // within the fourteen of the table.
  invoice.back().quantity = 44;
  invoice.push_back({"RUB-141", 1});
  write_line_table(d, "Fattura", invoice);
  // The rows refer to each other by position. The deposit is 30% of the quote's total with VAT,
  // not of the invoice's, so extra work on the invoice raises the balance alone. The due date is
  // the end of the month after the invoice: 17 October 2026 gives 30 November 2026.
  const std::vector<Labelled> payment = {
      {"Totale fattura", "=Fattura!G19"},      {"Acconto versato", "=ROUND(Preventivo!G19*0.3,2)"},
      {"Netto a pagare", "=B1-B2"},            {"Data fattura", "=DATE(2026,10,17)"},
      {"Scadenza", "=EOMONTH(B4,1)"},
  };
  write_labelled(d, "Pagamento", payment);
  // EOMONTH yields a date as a plain number, so B5 needs the date format just as B4 does.
  run_formats(d, "Pagamento",
              {width("A", 112), width("B", 96), number_format("B1:B3", "#,##0.00 €"), number_format("B4:B5", "dd/mm/yyyy"),
               bold("A3:B3"), fill("A3:B3", "#E2EFDA"), {"A1:B5", "home.borders", JsonValue{{"preset", "outside"}}}});

  (void)d.add_page("Listino");
  set_blocks(d, {paragraph(doc::ParaStyle::Title, "Listino prezzi 2026"),
                 paragraph(doc::ParaStyle::Normal,
                           "Prezzi IVA esclusa. Lo sconto è quello applicato di default nel preventivo e in fattura: "
                           "cambiando un prezzo o uno sconto qui, preventivo e fattura si aggiornano da soli. Per un "
                           "articolo nuovo aggiungi una riga in fondo (fino alla riga 60).")});
  // Twenty-one rows show the headings, the eighteen products and two blank rows for new ones.
  add_block(d, "Listino", {"Listino"}, 21, 6);
  append(d, {paragraph(doc::ParaStyle::Normal, "")});
  fill_price_list(d);

  finish(d);
  return d;
}

}  // namespace tavix::examples
