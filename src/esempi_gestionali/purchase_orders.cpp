// The purchase-orders example: an order letter whose supplier comes from a
// list and whose lines follow from a catalogue, the month's orders with
// totals per supplier, and the registries the order reads.
#include <string>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/firm.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

// Builds a four-page purchase order whose sheets feed one another through formulas written as
// text. Testata keeps the chosen supplier's code in B1 and looks up the rest on Fornitori; Ordine
// turns codes and quantities into priced lines from Catalogo and compares the article's supplier
// with Testata!B1. Ordini takes the net amount from Ordine!F13, and PerFornitore sums Ordini by
// supplier. The builder adds a page's blocks first and then fills the sheets in them. Row numbers
// are fixed inside the formulas, so a longer table or a moved cell has to be followed through the
// ranges that name it.
constexpr std::string_view kPurchasingMail = "acquisti@termoidraulicarossi.example";

// The fields follow the columns A to F of Fornitori, which the header reads by number. The days
// are working days, because the delivery date passes them to WORKDAY.
struct Supplier {
  std::string_view code, name, vat, mail, payment;
  double days;
};
// Five suppliers fill rows 2 to 6 of Fornitori. A sixth would also need the lookups up to $F$6,
// the two ranges of the supplier list, and the PerFornitore table, whose totals sit in row 7 right
// below the last supplier.
constexpr Supplier kSuppliers[] = {
    {"F001", "Idrotermica Emiliana Srl", "01284730356", "ordini@idrotermica-emiliana.example", "Bonifico 60 gg d.f.", 3},
    {"F002", "Edilforniture Reno Spa", "02471950379", "vendite@edilforniture-reno.example", "Bonifico 30 gg d.f.", 2},
    {"F003", "Ceramiche del Santerno Srl", "03916280393", "ordini@ceramiche-santerno.example", "Ri.Ba. 60 gg", 7},
    {"F004", "Sanitari Appennino Srl", "04175390365", "commerciale@sanitari-appennino.example", "Bonifico 30 gg d.f.", 5},
    {"F005", "Rubinetterie Padane Snc", "05628140377", "info@rubinetterie-padane.example", "Rimessa diretta", 4},
};

// The supplier is a code from kSuppliers, compared as text with the code chosen in the header. The
// lot is the smallest quantity that can be ordered without a warning in the notes column.
struct Article {
  std::string_view code, description, supplier, unit;
  double price, lot;
};
// Fourteen articles fill rows 2 to 15 of Catalogo, the exact range of kCatalogue.
constexpr Article kArticles[] = {
    {"TUB-016", "Tubo multistrato 16x2", "F001", "ml", 1.35, 100},
    {"TUB-020", "Tubo multistrato 20x2", "F001", "ml", 1.9, 100},
    {"RAC-116", "Raccordo a pressare 16 diritto", "F001", "pz", 2.4, 50},
    {"RAC-120", "Raccordo a pressare 20 gomito", "F001", "pz", 3.1, 50},
    {"VAL-012", "Valvola a sfera 1/2\"", "F001", "pz", 7.8, 10},
    {"COL-010", "Colla C2TE, sacco 25 kg", "F002", "pz", 11.2, 10},
    {"STU-011", "Stucco epossidico, secchio 5 kg", "F002", "pz", 29.5, 4},
    {"IMP-012", "Guaina impermeab., kit 10 m²", "F002", "pz", 61, 2},
    {"PAV-001", "Gres porcellanato 60x60 grigio", "F003", "m²", 19.8, 20},
    {"PAV-002", "Rivestimento 30x60 bianco lucido", "F003", "m²", 14.5, 20},
    {"SAN-101", "Vaso sospeso rimless + sedile", "F004", "pz", 168, 1},
    {"SAN-110", "Telaio incasso con cassetta", "F004", "pz", 98, 1},
    {"RUB-140", "Miscelatore lavabo cromato", "F005", "pz", 52, 2},
    {"RUB-141", "Colonna doccia termostatica", "F005", "pz", 188, 1},
};

// The day falls in October 2026, the month written into the date formula of fill_summary. The
// state has to be spelled as on the sheet Stati, since the amount still to receive is found by
// comparing that text.
struct EarlierOrder {
  std::string_view number, supplier;
  double amount;
  int day;
  std::string_view state;
};
// These take rows 3 to 9 of Ordini; row 2 belongs to the order of the first page, number 2026/031,
// which follows on from 2026/030.
constexpr EarlierOrder kOrders[] = {
    {"2026/024", "F002", 486.4, 2, "Consegnato"},  {"2026/025", "F003", 1190, 3, "Consegnato"},
    {"2026/026", "F001", 932.5, 6, "Consegnato"},  {"2026/027", "F004", 1064, 8, "Confermato"},
    {"2026/028", "F005", 480, 9, "Confermato"},    {"2026/029", "F002", 318, 13, "Inviato"},
    {"2026/030", "F003", 870, 14, "Inviato"},
};

// The range starts below the headings and is absolute, so a formula copied to another row still
// searches the whole catalogue.
const std::string kCatalogue = "Catalogo!$A$2:$F$15";

void fill_header(CompositeDocument& d) {
  // Looks up the code in B1 and returns the given column of Fornitori: 2 is the name, 5 the
  // payment terms. FALSE asks for an exact match, and an unknown code leaves the cell blank
  // instead of showing an error.
  auto supplier = [](int column) {
    return "=IFERROR(VLOOKUP($B$1,Fornitori!$A$2:$F$6," + std::to_string(column) + ",FALSE),\"\")";
  };
  // The order of these rows is part of the formulas: B1 must be the code and B6 the order date.
  // For F001 the delivery takes 3 working days, so from Friday 16 October 2026 it skips the
  // weekend and lands on Wednesday 21.
  const std::vector<Labelled> rows = {
      {"Fornitore", "F001"},
      {"Ragione sociale", supplier(2)},
      {"Partita IVA", supplier(3)},
      {"Email", supplier(4)},
      {"Pagamento", supplier(5)},
      {"Data ordine", "=DATE(2026,10,16)"},
      {"Consegna prevista", "=IFERROR(WORKDAY(B6,VLOOKUP($B$1,Fornitori!$A$2:$F$6,6,FALSE)),\"\")"},
  };
  write_labelled(d, "Testata", rows);
  run_formats(d, "Testata",
              {width("A", 116), width("B", 220), bold("A1:A7"), fill("A1:A7", "#EAF1FB"), fill("B1", "#FFF8DC"),
               number_format("B6:B7", "dd/mm/yyyy"), bold("A7:B7"), borders("A1:B7", "#BFC9D4")});
  // The list shows the names of column B while the cell receives the code of column A, which is
  // what the lookups need.
  add_list(d, "Testata", "B1", "Fornitori!B2:B6", "Fornitori!A2:A6");
  add_date(d, "Testata", "B6");
}

// Writes ten order lines in rows 2 to 11, five filled and five ready for use, with the totals in
// rows 13 to 15. A blank code keeps its whole line blank, so unused lines add nothing to the sum.
void fill_order(CompositeDocument& d) {
  write_header_row(d, "Ordine",
                   {{"Codice", 72}, {"Descrizione", 210}, {"U.M.", 46}, {"Q.tà", 52}, {"Prezzo", 72}, {"Importo", 84},
                    {"Note", 170}});
  // These five go in rows 2 to 6. The test on r below has to change with their number, or it would
  // read past the end of the array.
  const std::pair<std::string_view, std::string_view> sample[] = {
      {"TUB-016", "200"}, {"TUB-020", "300"}, {"RAC-116", "150"}, {"RAC-120", "100"}, {"VAL-012", "20"}};
  for (int r = 2; r <= 11; ++r) {
    const std::string n = std::to_string(r);
    if (r <= 6) {
      set(d, "Ordine", "A" + n, sample[r - 2].first);
      set(d, "Ordine", "D" + n, sample[r - 2].second);
    }
    // Returns a lookup without the equals sign, so that it can be nested in the IF of the cell.
    // The fallback is pasted in as formula text and must therefore bring its own quotes. A code
    // not in the catalogue gets a message in B but an empty price in E, which in turn empties the
    // amount in F.
    auto look = [&](int column, std::string_view missing) {
      return "IFERROR(VLOOKUP(A" + n + "," + kCatalogue + "," + std::to_string(column) + ",FALSE)," +
             std::string(missing) + ")";
    };
    set(d, "Ordine", "B" + n, "=IF(A" + n + "=\"\",\"\"," + look(2, "\"Codice non trovato\"") + ")");
    set(d, "Ordine", "C" + n, "=IF(A" + n + "=\"\",\"\"," + look(4, "\"\"") + ")");
    set(d, "Ordine", "E" + n, "=IF(A" + n + "=\"\",\"\"," + look(5, "\"\"") + ")");
    set(d, "Ordine", "F" + n, "=IF(OR(A" + n + "=\"\",D" + n + "=\"\",E" + n + "=\"\"),\"\",ROUND(D" + n + "*E" + n + ",2))");
    // This has no IFERROR of its own, because the note around it catches the error of an unknown
    // code. The note tests the supplier first and the lot second, so an article of another
    // supplier shows just that warning. With F001 chosen, 60 metres of TUB-016 would give "Sotto
    // lotto minimo (100)", while the sample's 200 give no note.
    const std::string lot = "VLOOKUP(A" + n + "," + kCatalogue + ",6,FALSE)";
    set(d, "Ordine", "G" + n,
        "=IF(A" + n + "=\"\",\"\",IFERROR(IF(VLOOKUP(A" + n + "," + kCatalogue +
            ",3,FALSE)<>Testata!$B$1,\"⚠ Altro fornitore\",IF(D" + n + "<" + lot + ",\"Sotto lotto minimo (\"&" + lot +
            "&\")\",\"\")),\"\"))");
  }
  // From E13 the labels run down column E and the values down column F. The sample lines come to
  // 270 + 570 + 360 + 310 + 156 = 1666.00, the VAT to 366.52 and the total to 2032.52. F13 is also
  // the cell that Ordini reads.
  write_labelled(d, "Ordine",
                 {{"Imponibile", "=SUM(F2:F11)"}, {"IVA 22%", "=ROUND(F13*0.22,2)"}, {"Totale", "=F13+F14"}}, "E13");
  run_formats(d, "Ordine",
              {fill("A2:A11", "#FFF8DC"), fill("D2:D11", "#FFF8DC"), center("C2:D11"), number_format("E2:F15", "#,##0.00 €"),
               font_color("G2:G11", "#C0392B"), {"A11:G11", "home.borders", JsonValue{{"preset", "bottom"}}},
               bold("E13:F15"), fill("E15:F15", "#E2EFDA")});
}

// Fills Ordini and then PerFornitore, which counts and sums it. Row 2 of Ordini takes date,
// supplier and amount from the first page by formula, so it follows any change made there.
void fill_summary(CompositeDocument& d) {
  write_header_row(d, "Ordini",
                   {{"Numero", 76}, {"Data", 84}, {"Fornitore", 70}, {"Ragione sociale", 210}, {"Imponibile", 90},
                    {"Stato", 96}});
  set(d, "Ordini", "A2", "2026/031");
  set(d, "Ordini", "B2", "=Testata!B6");
  set(d, "Ordini", "C2", "=Testata!B1");
  set(d, "Ordini", "E2", "=Ordine!F13");
  set(d, "Ordini", "F2", "Inviato");
  // The offset of 3 leaves room for the headings and the current order: index 0 goes in row 3 and
  // index 6 in row 9.
  for (std::size_t i = 0; i < std::size(kOrders); ++i) {
    const EarlierOrder& o = kOrders[i];
    const std::string n = std::to_string(i + 3);
    set(d, "Ordini", "A" + n, o.number);
    set(d, "Ordini", "B" + n, "=DATE(2026,10," + std::to_string(o.day) + ")");
    set(d, "Ordini", "C" + n, o.supplier);
    set(d, "Ordini", "E" + n, number_text(o.amount));
    set(d, "Ordini", "F" + n, o.state);
  }
  // The name formula runs on to row 14, past the last order, so that rows 10 to 14 are ready for
  // new orders. It stays blank without a code and shows a question mark for a code not on
  // Fornitori.
  for (int r = 2; r <= 14; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Ordini", "D" + n, "=IF(C" + n + "=\"\",\"\",IFERROR(VLOOKUP(C" + n + ",Fornitori!$A$2:$B$6,2,FALSE),\"?\"))");
  }
  run_formats(d, "Ordini",
              {number_format("B2:B14", "dd/mm/yyyy"), number_format("E2:E14", "#,##0.00 €"), bold("A2:A14"),
               fill("A2:F2", "#EAF1FB"), borders("A1:F14", "#D5DCE4")});
  add_list(d, "Ordini", "F2:F14", "Stati!A2:A4");
  // Starts at B3 because B2 mirrors the date of the order page and is not meant to be typed over.
  add_date(d, "Ordini", "B3:B14");

  write_header_row(d, "PerFornitore", {{"Fornitore", 210}, {"N. ordini", 70}, {"Ordinato", 92}, {"Da ricevere", 92}});
  // Row i + 2 is the same supplier here and on Fornitori. The name is a reference to that sheet,
  // while the code goes into the criteria as quoted text. For F002 the orders are 486.40,
  // delivered, and 318.00, sent: 804.40 ordered and 318.00 still to receive.
  for (std::size_t i = 0; i < std::size(kSuppliers); ++i) {
    const std::string n = std::to_string(i + 2);
    const std::string code = "\"" + std::string(kSuppliers[i].code) + "\"";
    set(d, "PerFornitore", "A" + n, "=Fornitori!B" + n);
    set(d, "PerFornitore", "B" + n, "=COUNTIF(Ordini!$C$2:$C$14," + code + ")");
    set(d, "PerFornitore", "C" + n, "=SUMIF(Ordini!$C$2:$C$14," + code + ",Ordini!$E$2:$E$14)");
    set(d, "PerFornitore", "D" + n,
        "=SUMIFS(Ordini!$E$2:$E$14,Ordini!$C$2:$C$14," + code + ",Ordini!$F$2:$F$14,\"<>Consegnato\")");
  }
  // Row 7 adds up rows 2 to 6. With the sample data it gives 8 orders, 7006.90 ordered and 4398.00
  // still to receive.
  write_totals(d, "PerFornitore", 7, "A", {"B", "C", "D"}, 2, 6);
  run_formats(d, "PerFornitore",
              {number_format("C2:D7", "#,##0.00 €"), center("B2:B7"), bold("A7:D7"), fill("A7:D7", "#E2EFDA"),
               borders("A1:D7", "#BFC9D4")});
}

void fill_suppliers(CompositeDocument& d) {
  write_header_row(d, "Fornitori",
                   {{"Codice", 60}, {"Ragione sociale", 200}, {"Partita IVA", 96}, {"Email", 230}, {"Pagamento", 140},
                    {"Giorni consegna", 96}});
  // The apostrophe marks the VAT number as text; read as a number, 01284730356 would lose its
  // leading zero.
  write_item_rows(d, "Fornitori", kSuppliers, [](const Supplier& s) -> Row {
    return {std::string(s.code), std::string(s.name), "'" + std::string(s.vat), std::string(s.mail),
            std::string(s.payment), number_text(s.days)};
  });
  run_formats(d, "Fornitori", {bold("A2:A6"), center("F2:F6"), borders("A1:F6", "#BFC9D4")});
  // These three words feed the state list of Ordini. "Consegnato" is also written into the SUMIFS
  // of PerFornitore, so a new wording has to be changed in both places.
  write_header_row(d, "Stati", {{"Stato", 100}});
  set(d, "Stati", "A2", "Inviato");
  set(d, "Stati", "A3", "Confermato");
  set(d, "Stati", "A4", "Consegnato");
}

void fill_catalogue(CompositeDocument& d) {
  write_header_row(d, "Catalogo",
                   {{"Codice", 72}, {"Descrizione", 210}, {"Fornitore", 70}, {"U.M.", 46}, {"Prezzo", 74},
                    {"Lotto min.", 70}});
  // The column order is relied on by number in the order lines: 2 description, 3 supplier, 4 unit,
  // 5 price, 6 minimum lot.
  write_item_rows(d, "Catalogo", kArticles, [](const Article& a) -> Row {
    return {std::string(a.code), std::string(a.description), std::string(a.supplier), std::string(a.unit),
            number_text(a.price), number_text(a.lot)};
  });
  run_formats(d, "Catalogo",
              {bold("A2:A15"), center("C2:D15"), center("F2:F15"), number_format("E2:E15", "#,##0.00 €"),
               borders("A1:F15", "#BFC9D4")});
}

}  // namespace

CompositeDocument build_purchase_orders_example() {
  CompositeDocument d = example_document("Ordine");
  const std::string address = std::string(kFirmStreet) + ", " + std::string(kFirmPostCode) + " " + std::string(kFirmCity);
  const std::string firm_line = address + " · P.IVA " + std::string(kFirmVat) + " · " + std::string(kPurchasingMail);
  set_blocks(d, {company_letterhead(), paragraph(doc::ParaStyle::Normal, firm_line),
                 paragraph(doc::ParaStyle::Title, "Ordine a fornitore n. 2026/031"),
                 note("Scegli il fornitore dall'elenco ▾ (nella cella resta il suo codice): ragione sociale, partita "
                      "IVA, pagamento e data di consegna si compilano da soli. Negli articoli scrivi il codice e la "
                      "quantità; le note avvisano se un articolo è di un altro fornitore o se la quantità è sotto il "
                      "lotto minimo.")});
  add_block(d, "Testata", {"Testata"}, 7, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Spett.le fornitore"),
             paragraph(doc::ParaStyle::Normal,
                       "Vi preghiamo di confermare l'ordine per email entro 24 ore, indicando la data di consegna. "
                       "Consegna al nostro magazzino di " +
                           std::string(kFirmStreet) + ", dal lunedì al venerdì, 8–12 e 14–17."),
             paragraph(doc::ParaStyle::Heading2, "Articoli")});
  // Fifteen rows reach down to the total in row 15, and seven columns include the notes in G.
  add_block(d, "Ordine 2026/031", {"Ordine"}, 15, 7);
  append(d, {paragraph(doc::ParaStyle::Heading2, "Condizioni"),
             paragraph(doc::ParaStyle::Bullet, "Prezzi del vostro listino in vigore, IVA esclusa."),
             paragraph(doc::ParaStyle::Bullet, "Riportate il numero d'ordine sul documento di trasporto e in fattura."),
             paragraph(doc::ParaStyle::Bullet, "La merce non conforme verrà resa a vostre spese."),
             paragraph(doc::ParaStyle::Normal, ""), right_aligned("L'ufficio acquisti – " + std::string(kFirmName))});
  fill_header(d);
  fill_order(d);

  titled_page(d, "Riepilogo", "Riepilogo ordini · ottobre 2026",
              "Lo stato si sceglie dall'elenco ▾. La prima riga è l'ordine della pagina Ordine: il suo importo si "
              "aggiorna da solo. Sotto, ordinato e ancora da ricevere per ogni fornitore.");
  add_block(d, "Ordini", {"Ordini"}, 14, 6);
  headed_block(d, "Per fornitore", "Per fornitore", {"PerFornitore"}, 7, 4);
  fill_summary(d);

  titled_page(d, "Fornitori", "Fornitori",
              "Anagrafica dei fornitori: il codice è quello usato negli ordini e nel catalogo. «Giorni "
              "consegna» sono giorni lavorativi dalla data dell'ordine.");
  add_block(d, "Fornitori", {"Fornitori"}, 7, 6);
  headed_block(d, "Stati dell'ordine", "Stati", {"Stati"}, 4, 1);
  append(d, {paragraph(doc::ParaStyle::Normal, "Le voci dell'elenco «Stato» del riepilogo.")});
  fill_suppliers(d);

  titled_page(d, "Catalogo", "Catalogo d'acquisto",
              "Prezzi d'acquisto IVA esclusa, fornitore abituale e lotto minimo d'ordine per ogni articolo.");
  add_block(d, "Catalogo", {"Catalogo"}, 16, 6);
  fill_catalogue(d);

  // Comes last because the first page's formulas name sheets that are added with the later pages.
  finish(d);
  return d;
}

}  // namespace tavix::examples
