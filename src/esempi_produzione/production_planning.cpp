// The production-planning example: a bicycle maker's two-level material
// requirements plan. Open production orders explode through the bill of
// materials into wheels and frames, the wheels' orders and proposals into
// rims, spokes and hubs; stock, open purchase lines and safety stock net
// the requirement, batch sizes round it up and lead times date it. Two
// printable order forms read the orders back.
#include <string>

#include "src/esempi_gestionali/toolkit.h"
#include "src/esempi_produzione/esempi_produzione.h"

namespace tavix::examples {

namespace {

// Feeds the letterhead of pages 1, 6 and 7. The signature line that closes the purchase form
// spells the name out as its own literal, so a rename has to touch both places.
constexpr std::string_view kBikeFirm = "Cicli Vuzorez S.r.l.";
constexpr std::string_view kBikeMail = "acquisti@ciclivuzorez.example";
// The fixed last rows of the tables.
constexpr int kLastArticle = 25, kLastBom = 29, kLastProduction = 12, kLastOrder = 10, kLastLine = 19,
              kLastMovement = 28;
// Absolute range, so it stays fixed in every row. VLOOKUP counts columns from the code: 2
// description, 3 type, 4 unit, 5 supplier, 6 lead time in working days, 7 safety stock, 8 batch, 9
// cost. Moving a column of Articoli silently shifts all these numbers.
const std::string kArticles = "Articoli!$A$2:$I$25";

DocBlock bike_letterhead() { return letterhead(kBikeFirm, 0x1E5B34); }

std::string n_of(int r) { return std::to_string(r); }

// --- page 1: the plan

void fill_plan(CompositeDocument& d) {
  set(d, "Parametri", "A1", "Data di pianificazione");
  set(d, "Parametri", "B1", "=DATE(2026,10,23)");
  set(d, "Parametri", "A2", "Articoli da ordinare o produrre");
  set(d, "Parametri", "B2", "=COUNTIF(MRP!J2:J25,\">0\")");
  run_formats(d, "Parametri",
              {width("A", 190), width("B", 92), number_format("B1", "dd/mm/yyyy"), fill("B1", "#FFF8DC"),
               bold("A1:A2"), borders("A1:B2", "#BFC9D4")});
  add_date(d, "Parametri", "B1");

  // The column order is a contract with other sheets: PerFornitore reads J, O and P, Distinta
  // reads R and S, and Parametri counts J. The two last columns are working columns for
  // semi-finished articles, greyed out below.
  write_header_row(d, "MRP",
                   {{"Codice", 74}, {"Descrizione", 170}, {"Tipo", 104}, {"Ord. prod.", 64}, {"Fabb. lordo", 70},
                    {"Giacenza", 62}, {"Ordinato", 62}, {"Scorta sic.", 64}, {"Netto", 54}, {"Proposta", 62},
                    {"Da prod. tot.", 72}, {"Serve entro", 78}, {"Ordina/avvia", 80}, {"Azione", 130},
                    {"Fornitore", 62}, {"Valore", 78}, {"Avviso", 96}, {"Prop. semilav.", 84}, {"Avvio semilav.", 88}});
  // Row r of the plan mirrors row r of Articoli, so an article typed into a spare row there
  // appears here by itself. The constant only bounds this loop: the formulas write their last rows
  // as literal numbers, so lengthening a table means changing those ranges too.
  for (int r = 2; r <= kLastArticle; ++r) {
    const std::string n = n_of(r);
    // Returns a formula fragment without the equals sign, because it is embedded in larger
    // expressions. The FALSE asks for an exact match, which is needed since the codes are not in
    // alphabetical order.
    auto article = [&](int column) { return "VLOOKUP($A" + n + "," + kArticles + "," + std::to_string(column) + ",FALSE)"; };
    auto cell = [&](char c) { return std::string(1, c) + n; };
    // Earliest start among the article's production orders that still have something to produce.
    // MINIFS gives 0 when nothing matches, so the formulas test for 0 first and show a blank
    // instead of a date near the start of the calendar.
    const std::string open_start = "MINIFS(OP!$E$2:$E$12,OP!$B$2:$B$12,$A" + n + ",OP!$H$2:$H$12,\">0\")";
    // Earliest date on which a parent wants this article, looking only at bill lines with a
    // positive requirement. For CER-28 it is 5 November 2026, when the RUO-28 wheels must start.
    // Ten working days earlier is 22 October, before the planning date of 23 October, so column Q
    // shows the late warning.
    const std::string needed = "MINIFS(Distinta!$L$2:$L$29,Distinta!$B$2:$B$29,$A" + n + ",Distinta!$J$2:$J$29,\">0\")";
    // Net requirement of a semi-finished article, counted from production orders alone (Distinta
    // column H). It must not use the full requirement in Distinta J: that includes column I, which
    // reads the result of this formula from column R, and the sheets would refer to each other in
    // a circle. For RUO-29: 24 for the bikes + 4 safety - 6 in stock - 0 on purchase - 10 already
    // in production = 12, which column R rounds up to 20.
    const std::string from_orders =
        "MAX(0,SUMIF(Distinta!$B$2:$B$29,$A" + n + ",Distinta!$H$2:$H$29)+H" + n + "-F" + n + "-G" + n + "-D" + n + ")";
    // The same separation for dates: this reads the parents' order starts in Distinta K, never
    // Distinta L, because L itself takes the start of semi-finished parents from column S. RUO-28
    // goes into a city bike starting Monday 9 November; two working days back gives 5 November.
    const std::string parents_start =
        "MINIFS(Distinta!$K$2:$K$29,Distinta!$B$2:$B$29,$A" + n + ",Distinta!$K$2:$K$29,\">0\")";
    // One formula per column, A to S. Net is gross plus safety stock less stock and open
    // purchases, and for semi-finished articles also less open production; it never drops below 0.
    // The proposal rounds it up to a multiple of the batch. For RAG-01: 36 x 70 from RUO-28 plus
    // 32 x (10 + 20) from RUO-29 is 3480; + 200 - 2200 - 1000 = 480, so one batch of 500, worth
    // 90.00. Finished products get no proposal, as their production orders are the input of the
    // plan.
    const std::string formulas[19] = {
        "=IF(Articoli!A" + n + "=\"\",\"\",Articoli!A" + n + ")",
        article(2),
        article(3),
        "SUMIFS(OP!$H$2:$H$12,OP!$B$2:$B$12,$A" + n + ")",
        "SUMIF(Distinta!$B$2:$B$29,$A" + n + ",Distinta!$J$2:$J$29)",
        "IFERROR(VLOOKUP($A" + n + ",Inventario!$A$2:$F$25,6,FALSE),0)",
        "SUMIFS(RigheOF!$K$2:$K$19,RigheOF!$C$2:$C$19,$A" + n + ")",
        article(7),
        "IF(" + cell('C') + "=\"Prodotto finito\",0,MAX(0,E" + n + "+H" + n + "-F" + n + "-G" + n + "-IF(C" + n +
            "=\"Semilavorato\",D" + n + ",0)))",
        "IF(I" + n + "=0,0,CEILING(I" + n + "," + article(8) + "))",
        "D" + n + "+IF(C" + n + "=\"Semilavorato\",J" + n + ",0)",
        "IF(C" + n + "=\"Prodotto finito\",IF(" + open_start + "=0,\"\"," + open_start + "),IF(" + needed + "=0,\"\"," +
            needed + "))",
        "IF(L" + n + "=\"\",\"\",IF(C" + n + "=\"Prodotto finito\",L" + n + ",WORKDAY(L" + n + ",-" + article(6) + ")))",
        "IF(C" + n + "=\"Prodotto finito\",\"—\",IF(J" + n + "=0,\"✓ Coperto\",IF(C" + n +
            "=\"Materia prima\",\"Ordinare \",\"Produrre \")&J" + n + "&\" \"&" + article(4) + "))",
        "IF(C" + n + "=\"Materia prima\"," + article(5) + ",\"\")",
        "IF(C" + n + "=\"Materia prima\",ROUND(J" + n + "*" + article(9) + ",2),0)",
        "IF(OR(J" + n + "=0,M" + n + "=\"\"),\"\",IF(M" + n + "<Parametri!$B$1,\"⚠ In ritardo\",\"\"))",
        "IF(C" + n + "<>\"Semilavorato\",0,IF(" + from_orders + "=0,0,CEILING(" + from_orders + "," + article(8) + ")))",
        "IF(C" + n + "<>\"Semilavorato\",\"\",IF(" + parents_start + "=0,\"\",WORKDAY(" + parents_start + ",-" +
            article(6) + ")))",
    };
    for (uint32_t c = 0; c < 19; ++c) {
      // Column A carries its own blank test and equals sign; the others are bare expressions
      // wrapped here. Rows without an article therefore show empty text, which the sums and the
      // ">0" conditions elsewhere pass over, instead of lookup errors.
      const std::string text = c == 0 ? formulas[c] : "=IF($A" + n + "=\"\",\"\"," + formulas[c] + ")";
      set(d, "MRP", column_letters(c) + n, text);
    }
  }
  run_formats(d, "MRP",
              {bold("A2:A25"), center("D2:K25"), bold("J2:J25"), fill("J2:J25", "#EAF1FB"),
               number_format("L2:M25", "dd/mm/yyyy"), number_format("P2:P25", "#,##0.00 €"),
               font_color("Q2:Q25", "#C0392B"), number_format("S2:S25", "dd/mm/yyyy"), font_color("R2:S25", "#8A919C"),
               borders("A1:S25", "#BFC9D4")});

  write_header_row(d, "PerFornitore", {{"Fornitore", 62}, {"Ragione sociale", 190}, {"Articoli", 62}, {"Valore", 92}});
  // These codes must match column A of Fornitori. A further supplier needs an entry here, a longer
  // loop, a total row moved down and wider $A$2:$E$5 ranges wherever Fornitori is looked up.
  const char* suppliers[] = {"F01", "F02", "F03", "F04"};
  for (int r = 2; r <= 5; ++r) {
    // Count and value come from the plan's raw material rows, the only ones with a supplier in
    // column O. F02, for example, has four articles to order: 380 for CER-28, 240 for CER-29, 90
    // for RAG-01 and 660 for MOZ-01, in all 1370.
    const std::string n = n_of(r);
    set(d, "PerFornitore", "A" + n, suppliers[r - 2]);
    set(d, "PerFornitore", "B" + n, "=VLOOKUP(A" + n + ",Fornitori!$A$2:$E$5,2,FALSE)");
    set(d, "PerFornitore", "C" + n, "=COUNTIFS(MRP!$O$2:$O$25,A" + n + ",MRP!$J$2:$J$25,\">0\")");
    set(d, "PerFornitore", "D" + n, "=SUMIF(MRP!$O$2:$O$25,A" + n + ",MRP!$P$2:$P$25)");
  }
  write_totals(d, "PerFornitore", 6, "B", {"C", "D"}, 2, 5);
  run_formats(d, "PerFornitore",
              {number_format("D2:D6", "#,##0.00 €"), center("C2:C6"), bold("A6:D6"), fill("A6:D6", "#E2EFDA"),
               borders("A1:D6", "#BFC9D4")});
}

// --- page 2: production orders

void fill_production_orders(CompositeDocument& d) {
  // Columns A to G are read by position in the production form, and B, E and H by the plan and the
  // bill of materials, so new columns belong after H.
  write_header_row(d, "OP",
                   {{"Numero", 74}, {"Articolo", 84}, {"Descrizione", 170}, {"Quantità", 64}, {"Inizio", 82},
                    {"Fine", 82}, {"Stato", 92}, {"Da produrre", 76}});
  // Number, article, quantity, start and state; description, end and remaining quantity are
  // formulas. Orders may be for semi-finished articles as well: the one for ten RUO-29 reduces the
  // wheels to propose and creates its own demand for rims, spokes and hubs.
  const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view, std::string_view> orders[] = {
      {"2026/040", "BICI-MTB", "10", "=DATE(2026,10,19)", "Completato"},
      {"2026/041", "BICI-CITY", "20", "=DATE(2026,11,9)", "Rilasciato"},
      {"2026/042", "BICI-MTB", "12", "=DATE(2026,11,11)", "Pianificato"},
      {"2026/043", "BICI-CITY", "15", "=DATE(2026,11,18)", "Pianificato"},
      {"2026/044", "RUO-29", "10", "=DATE(2026,11,4)", "Pianificato"},
  };
  for (std::size_t i = 0; i < std::size(orders); ++i) {
    const std::string n = n_of(int(i) + 2);
    const auto& [number, article, quantity, start, state] = orders[i];
    set(d, "OP", "A" + n, number);
    set(d, "OP", "B" + n, article);
    set(d, "OP", "D" + n, quantity);
    set(d, "OP", "E" + n, start);
    set(d, "OP", "G" + n, state);
  }
  // The formulas also cover the empty rows, so a new order works as soon as it is typed. Column H
  // is what drives the plan: a completed order counts 0, an empty row also 0, and otherwise the
  // full quantity. Order 2026/040 thus no longer asks for parts, whose consumption is recorded in
  // Movimenti instead. The end date adds the lead time in working days: 9 November plus 3 gives 12
  // November.
  for (int r = 2; r <= kLastProduction; ++r) {
    const std::string n = n_of(r);
    set(d, "OP", "C" + n,
        "=IF(B" + n + "=\"\",\"\",IFERROR(VLOOKUP(B" + n + "," + kArticles + ",2,FALSE),\"Codice non trovato\"))");
    set(d, "OP", "F" + n,
        "=IF(OR(B" + n + "=\"\",E" + n + "=\"\"),\"\",WORKDAY(E" + n + ",VLOOKUP(B" + n + "," + kArticles + ",6,FALSE)))");
    set(d, "OP", "H" + n, "=IF(OR(B" + n + "=\"\",G" + n + "=\"Completato\"),0,D" + n + ")");
  }
  run_formats(d, "OP",
              {fill("A2:B12", "#FFF8DC"), fill("D2:E12", "#FFF8DC"), fill("G2:G12", "#FFF8DC"), bold("A2:A12"),
               number_format("E2:F12", "dd/mm/yyyy"), center("D2:D12"), center("H2:H12"), borders("A1:H12", "#BFC9D4")});
  // The offered codes stop at row 19, the last article supplied, while the lookups reach row 25.
  // The lists of the other sheets that offer article codes use the same limit.
  add_list(d, "OP", "B2:B12", "Articoli!A2:A19");
  add_date(d, "OP", "E2:E12");
  add_list(d, "OP", "G2:G12", "Liste!B2:B4");
}

// --- page 3: purchase orders

void fill_purchase_orders(CompositeDocument& d) {
  write_header_row(d, "OF",
                   {{"Numero", 74}, {"Data", 82}, {"Fornitore", 62}, {"Ragione sociale", 190}, {"Stato", 92},
                    {"Imponibile", 90}});
  // Number, date, supplier and state. The state decides whether the lines of the order still count
  // as incoming: only "Ricevuto" takes them out of the plan.
  const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view> headers[] = {
      {"2026/100", "=DATE(2026,10,5)", "F01", "Ricevuto"},
      {"2026/101", "=DATE(2026,10,14)", "F02", "Confermato"},
      {"2026/102", "=DATE(2026,10,20)", "F03", "Inviato"},
  };
  for (std::size_t i = 0; i < std::size(headers); ++i) {
    const std::string n = n_of(int(i) + 2);
    const auto& [number, date, supplier, state] = headers[i];
    set(d, "OF", "A" + n, number);
    set(d, "OF", "B" + n, date);
    set(d, "OF", "C" + n, supplier);
    set(d, "OF", "E" + n, state);
  }
  // The supplier name falls back to a question mark for an unknown code. The taxable amount adds
  // up the lines carrying this number in RigheOF, so the order of the lines does not matter.
  for (int r = 2; r <= kLastOrder; ++r) {
    const std::string n = n_of(r);
    set(d, "OF", "D" + n, "=IF(C" + n + "=\"\",\"\",IFERROR(VLOOKUP(C" + n + ",Fornitori!$A$2:$E$5,2,FALSE),\"?\"))");
    set(d, "OF", "F" + n, "=IF(A" + n + "=\"\",\"\",SUMIF(RigheOF!$A$2:$A$19,A" + n + ",RigheOF!$H$2:$H$19))");
  }
  run_formats(d, "OF",
              {fill("A2:C10", "#FFF8DC"), fill("E2:E10", "#FFF8DC"), bold("A2:A10"), number_format("B2:B10", "dd/mm/yyyy"),
               number_format("F2:F10", "#,##0.00 €"), borders("A1:F10", "#BFC9D4")});
  add_date(d, "OF", "B2:B10");
  add_list(d, "OF", "C2:C10", "Fornitori!B2:B5", "Fornitori!A2:A5");
  add_list(d, "OF", "E2:E10", "Liste!C2:C4");

  write_header_row(d, "RigheOF",
                   {{"Numero", 74}, {"Riga", 42}, {"Codice", 74}, {"Descrizione", 170}, {"U.M.", 44}, {"Q.tà", 58},
                    {"Prezzo", 70}, {"Importo", 84}, {"Consegna", 82}, {"Chiave", 92}, {"Aperto", 58}});
  // Order number, article code, quantity and price. The price is written on the line and not
  // looked up, so a later change of the standard cost in Articoli leaves existing orders as they
  // are.
  const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view> lines[] = {
      {"2026/100", "TEL-CITY", "20", "85"},   {"2026/101", "CER-28", "40", "9.5"},
      {"2026/101", "RAG-01", "1000", "0.18"}, {"2026/101", "MOZ-01", "40", "11"},
      {"2026/102", "PNE-28", "40", "8.9"},    {"2026/102", "CAM-01", "100", "2.6"},
  };
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const std::string n = n_of(int(i) + 2);
    const auto& [order, code, quantity, price] = lines[i];
    set(d, "RigheOF", "A" + n, order);
    set(d, "RigheOF", "C" + n, code);
    set(d, "RigheOF", "F" + n, quantity);
    set(d, "RigheOF", "G" + n, price);
  }
  // Column B numbers the lines within their order by counting the same number from row 2 down to
  // the current row, and column J joins the two: RAG-01, the second line of 2026/101, gets the key
  // 2026/101-2. The purchase form finds its lines by this key. Column K is the quantity still to
  // arrive, 0 on blank rows and on received orders; a line whose order has no header counts as
  // still open.
  for (int r = 2; r <= kLastLine; ++r) {
    const std::string n = n_of(r);
    // The string opens an IF that each user must close, which is why the formulas built on it end
    // with one more parenthesis. Column K does not use it because it needs a 0 on blank rows.
    const std::string guard = "=IF(A" + n + "=\"\",\"\",";
    set(d, "RigheOF", "B" + n, guard + "COUNTIF($A$2:A" + n + ",A" + n + "))");
    set(d, "RigheOF", "D" + n, guard + "IFERROR(VLOOKUP(C" + n + "," + kArticles + ",2,FALSE),\"Codice non trovato\"))");
    set(d, "RigheOF", "E" + n, guard + "IFERROR(VLOOKUP(C" + n + "," + kArticles + ",4,FALSE),\"\"))");
    set(d, "RigheOF", "H" + n, guard + "ROUND(F" + n + "*G" + n + ",2))");
    set(d, "RigheOF", "I" + n,
        guard + "IFERROR(WORKDAY(VLOOKUP(A" + n + ",OF!$A$2:$B$10,2,FALSE),VLOOKUP(C" + n + "," + kArticles +
            ",6,FALSE)),\"\"))");
    set(d, "RigheOF", "J" + n, guard + "A" + n + "&\"-\"&B" + n + ")");
    set(d, "RigheOF", "K" + n,
        "=IF(A" + n + "=\"\",0,IF(IFERROR(VLOOKUP(A" + n + ",OF!$A$2:$E$10,5,FALSE),\"\")=\"Ricevuto\",0,F" + n + "))");
  }
  run_formats(d, "RigheOF",
              {fill("A2:A19", "#FFF8DC"), fill("C2:C19", "#FFF8DC"), fill("F2:G19", "#FFF8DC"), center("B2:B19"),
               center("E2:F19"), number_format("G2:H19", "#,##0.00 €"), number_format("I2:I19", "dd/mm/yyyy"),
               font_color("J2:K19", "#8A919C"), borders("A1:K19", "#BFC9D4")});
  add_list(d, "RigheOF", "A2:A19", "OF!A2:A10");
  add_list(d, "RigheOF", "C2:C19", "Articoli!A2:A19");
}

// --- page 4: warehouse

void fill_warehouse(CompositeDocument& d) {
  write_header_row(d, "Inventario",
                   {{"Codice", 74}, {"Descrizione", 170}, {"Inventario 30/09", 96}, {"Carichi", 62}, {"Scarichi", 62},
                    {"Giacenza", 70}, {"Valore", 90}});
  // Physical counts matched to the articles by position alone: the first belongs to row 2 of
  // Articoli, the last to row 19. Inserting or reordering an article in kArticleRows requires the
  // same change here, or the counts land on other codes.
  const double counts[] = {8, 3, 12, 26, 10, 14, 15, 30, 2200, 25, 18, 30, 60, 30, 25, 12, 14, 30};
  for (int r = 2; r <= kLastArticle; ++r) {
    const std::string n = n_of(r);
    // Totals the movements of one kind for the article. The kind must be spelled exactly as in
    // Liste column D and in the movements, since any other text adds nothing to the stock.
    auto moved = [&](std::string_view kind) {
      return "=IF(A" + n + "=\"\",\"\",SUMIFS(Movimenti!$E$2:$E$28,Movimenti!$B$2:$B$28,A" + n +
             ",Movimenti!$D$2:$D$28,\"" + std::string(kind) + "\"))";
    };
    set(d, "Inventario", "A" + n, "=IF(Articoli!A" + n + "=\"\",\"\",Articoli!A" + n + ")");
    set(d, "Inventario", "B" + n, "=IF(A" + n + "=\"\",\"\",Articoli!B" + n + ")");
    // The array holds 18 counts, so the bound keeps the index inside it; the spare rows leave the
    // cell empty, which adds up as 0 once an article is entered. Stock is count plus receipts less
    // issues: RUO-29 has 26 - 20 = 6, TEL-CITY 10 + 20 = 30.
    if (r <= 19) set(d, "Inventario", "C" + n, number_text(counts[r - 2]));
    set(d, "Inventario", "D" + n, moved("Carico"));
    set(d, "Inventario", "E" + n, moved("Scarico"));
    set(d, "Inventario", "F" + n, "=IF(A" + n + "=\"\",\"\",C" + n + "+D" + n + "-E" + n + ")");
    set(d, "Inventario", "G" + n, "=IF(A" + n + "=\"\",\"\",ROUND(F" + n + "*Articoli!I" + n + ",2))");
  }
  write_totals(d, "Inventario", 26, "F", {"G"}, 2, 25);
  run_formats(d, "Inventario",
              {bold("A2:A25"), fill("C2:C25", "#FFF8DC"), center("C2:F25"), bold("F2:F25"), fill("F2:F25", "#EAF1FB"),
               number_format("G2:G26", "#,##0.00 €"), bold("F26:G26"), borders("A1:G25", "#BFC9D4")});

  write_header_row(d, "Movimenti",
                   {{"Data", 82}, {"Codice", 84}, {"Descrizione", 170}, {"Tipo", 70}, {"Quantità", 66},
                    {"Documento", 230}});
  // The day is in October 2026, after the count of 30 September, so nothing is counted twice. The
  // movements agree with the orders: the 20 frames are those of the received purchase order
  // 2026/100, and the issues of the 19th are the bill of materials of BICI-MTB times the ten bikes
  // of 2026/040, hence 20 wheels, loaded as finished bikes on the 22nd.
  const std::tuple<int, std::string_view, std::string_view, std::string_view, std::string_view> moves[] = {
      {7, "TEL-CITY", "Carico", "20", "DDT 311 Telai Veneto (OF 2026/100)"},
      {19, "TEL-MTB", "Scarico", "10", "OP 2026/040"},
      {19, "RUO-29", "Scarico", "20", "OP 2026/040"},
      {19, "SEL-01", "Scarico", "10", "OP 2026/040"},
      {19, "FRE-01", "Scarico", "10", "OP 2026/040"},
      {19, "CMB-12", "Scarico", "10", "OP 2026/040"},
      {19, "MAN-01", "Scarico", "10", "OP 2026/040"},
      {22, "BICI-MTB", "Carico", "10", "OP 2026/040 completato"},
      {22, "BICI-CITY", "Scarico", "6", "DDT vendita 1021"},
  };
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    const std::string n = n_of(int(i) + 2);
    const auto& [day, code, kind, quantity, document] = moves[i];
    set(d, "Movimenti", "A" + n, "=DATE(2026,10," + std::to_string(day) + ")");
    set(d, "Movimenti", "B" + n, code);
    set(d, "Movimenti", "D" + n, kind);
    set(d, "Movimenti", "E" + n, quantity);
    set(d, "Movimenti", "F" + n, document);
  }
  for (int r = 2; r <= kLastMovement; ++r) {
    const std::string n = n_of(r);
    set(d, "Movimenti", "C" + n,
        "=IF(B" + n + "=\"\",\"\",IFERROR(VLOOKUP(B" + n + "," + kArticles + ",2,FALSE),\"Codice non trovato\"))");
  }
  run_formats(d, "Movimenti",
              {fill("A2:B28", "#FFF8DC"), fill("D2:F28", "#FFF8DC"), number_format("A2:A28", "dd/mm/yyyy"),
               center("D2:E28"), borders("A1:F28", "#D5DCE4")});
  add_date(d, "Movimenti", "A2:A28");
  add_list(d, "Movimenti", "B2:B28", "Articoli!A2:A19");
  add_list(d, "Movimenti", "D2:D28", "Liste!D2:D3");
}

// --- page 5: master data

struct Article {
  // The kind selects the branches of the plan's formulas by text comparison, so it must be one of
  // the three types in Liste column A. The supplier stays empty for articles made in house.
  std::string_view code, description, kind, unit, supplier;
  // Lead time is in working days, of production or of delivery depending on the kind. The batch is
  // the multiple passed to CEILING, so it has to be positive, 1 meaning no rounding beyond whole
  // pieces.
  double lead_time, safety, batch, cost;
};
// The position in this array fixes the row in Articoli, and from there in MRP and Inventario. It
// must stay in step with the counts in fill_warehouse.
constexpr Article kArticleRows[] = {
    {"BICI-CITY", "Bicicletta city 28\"", "Prodotto finito", "pz", "", 3, 2, 1, 210},
    {"BICI-MTB", "Mountain bike 29\"", "Prodotto finito", "pz", "", 4, 2, 1, 340},
    {"RUO-28", "Ruota 28\" assemblata", "Semilavorato", "pz", "", 2, 4, 10, 38},
    {"RUO-29", "Ruota 29\" assemblata", "Semilavorato", "pz", "", 2, 4, 10, 52},
    {"TEL-CITY", "Telaio city in alluminio", "Materia prima", "pz", "F01", 15, 5, 10, 85},
    {"TEL-MTB", "Telaio MTB in alluminio", "Materia prima", "pz", "F01", 20, 5, 10, 140},
    {"CER-28", "Cerchio 28\"", "Materia prima", "pz", "F02", 10, 10, 20, 9.5},
    {"CER-29", "Cerchio 29\"", "Materia prima", "pz", "F02", 10, 10, 20, 12},
    {"RAG-01", "Raggio inox 2 mm", "Materia prima", "pz", "F02", 7, 200, 500, 0.18},
    {"MOZ-01", "Mozzo con cuscinetti", "Materia prima", "pz", "F02", 10, 10, 20, 11},
    {"PNE-28", "Pneumatico 28x1.75", "Materia prima", "pz", "F03", 7, 10, 20, 8.9},
    {"PNE-29", "Pneumatico 29x2.25", "Materia prima", "pz", "F03", 7, 10, 20, 14.5},
    {"CAM-01", "Camera d'aria", "Materia prima", "pz", "F03", 5, 20, 50, 2.6},
    {"SEL-01", "Sella", "Materia prima", "pz", "F03", 10, 5, 10, 9},
    {"FRE-01", "Kit freni a disco", "Materia prima", "pz", "F04", 14, 5, 10, 24},
    {"CMB-07", "Cambio 7 velocità", "Materia prima", "pz", "F04", 14, 5, 10, 19},
    {"CMB-12", "Cambio 12 velocità", "Materia prima", "pz", "F04", 21, 3, 5, 68},
    {"MAN-01", "Manubrio con attacco", "Materia prima", "pz", "F01", 10, 5, 10, 15},
};

// Writes the sheets that the plan and the orders look up. Distinta is more than input: its
// right-hand columns are the middle step of the plan, turning orders and proposals for a parent
// into quantities and dates for its components.
void fill_master_data(CompositeDocument& d) {
  write_header_row(d, "Articoli",
                   {{"Codice", 74}, {"Descrizione", 170}, {"Tipo", 104}, {"U.M.", 44}, {"Fornitore", 62},
                    {"Lead time", 62}, {"Scorta sic.", 66}, {"Lotto", 50}, {"Costo", 74}});
  // The fields must follow the order of the headings, because the lookups address them by column
  // number. Figures pass through number_text since a row is made of text cells.
  write_item_rows(d, "Articoli", kArticleRows, [](const Article& a) -> Row {
    return {std::string(a.code), std::string(a.description), std::string(a.kind), std::string(a.unit),
            std::string(a.supplier), number_text(a.lead_time), number_text(a.safety), number_text(a.batch),
            number_text(a.cost)};
  });
  run_formats(d, "Articoli",
              {bold("A2:A25"), center("D2:H25"), number_format("I2:I25", "#,##0.00 €"), borders("A1:I25", "#BFC9D4")});
  add_list(d, "Articoli", "C2:C25", "Liste!A2:A4");
  add_list(d, "Articoli", "E2:E25", "Fornitori!B2:B5", "Fornitori!A2:A5");

  write_header_row(d, "Distinta",
                   {{"Padre", 84}, {"Componente", 84}, {"Descrizione", 170}, {"Q.tà", 52}, {"U.M.", 44}, {"Pos.", 42},
                    {"Chiave", 96}, {"Da ordini", 66}, {"Da proposte", 76}, {"Fabbisogno", 76}, {"Inizio padre", 82},
                    {"Serve entro", 80}});
  // Parent, component and pieces per parent. The plan handles two levels: finished products use
  // semi-finished and raw materials, semi-finished ones use raw materials only. Proposals for
  // semi-finished articles are derived from production orders alone, so a wheel nested inside
  // another semi-finished article would miss the demand from that article's proposals.
  const std::tuple<std::string_view, std::string_view, std::string_view> bom[] = {
      {"BICI-CITY", "TEL-CITY", "1"}, {"BICI-CITY", "RUO-28", "2"}, {"BICI-CITY", "SEL-01", "1"},
      {"BICI-CITY", "FRE-01", "1"},   {"BICI-CITY", "CMB-07", "1"}, {"BICI-CITY", "MAN-01", "1"},
      {"BICI-MTB", "TEL-MTB", "1"},   {"BICI-MTB", "RUO-29", "2"},  {"BICI-MTB", "SEL-01", "1"},
      {"BICI-MTB", "FRE-01", "1"},    {"BICI-MTB", "CMB-12", "1"},  {"BICI-MTB", "MAN-01", "1"},
      {"RUO-28", "CER-28", "1"},      {"RUO-28", "RAG-01", "36"},   {"RUO-28", "MOZ-01", "1"},
      {"RUO-28", "PNE-28", "1"},      {"RUO-28", "CAM-01", "1"},    {"RUO-29", "CER-29", "1"},
      {"RUO-29", "RAG-01", "32"},     {"RUO-29", "MOZ-01", "1"},    {"RUO-29", "PNE-29", "1"},
      {"RUO-29", "CAM-01", "1"},
  };
  for (std::size_t i = 0; i < std::size(bom); ++i) {
    const std::string n = n_of(int(i) + 2);
    const auto& [parent, component, quantity] = bom[i];
    set(d, "Distinta", "A" + n, parent);
    set(d, "Distinta", "B" + n, component);
    set(d, "Distinta", "D" + n, quantity);
  }
  for (int r = 2; r <= kLastBom; ++r) {
    const std::string n = n_of(r);
    const std::string guard = "=IF(A" + n + "=\"\",\"\",";
    set(d, "Distinta", "C" + n, guard + "IFERROR(VLOOKUP(B" + n + "," + kArticles + ",2,FALSE),\"Codice non trovato\"))");
    set(d, "Distinta", "E" + n, guard + "IFERROR(VLOOKUP(B" + n + "," + kArticles + ",4,FALSE),\"\"))");
    set(d, "Distinta", "F" + n, guard + "COUNTIF($A$2:A" + n + ",A" + n + "))");
    set(d, "Distinta", "G" + n, guard + "A" + n + "&\"-\"&F" + n + ")");
    set(d, "Distinta", "H" + n, "=IF(A" + n + "=\"\",0,D" + n + "*SUMIFS(OP!$H$2:$H$12,OP!$B$2:$B$12,A" + n + "))");
    set(d, "Distinta", "I" + n,
        "=IF(A" + n + "=\"\",0,D" + n + "*IFERROR(INDEX(MRP!$R$2:$R$25,MATCH(A" + n + ",MRP!$A$2:$A$25,0)),0))");
    set(d, "Distinta", "J" + n, "=H" + n + "+I" + n);
    set(d, "Distinta", "K" + n, guard + "MINIFS(OP!$E$2:$E$12,OP!$B$2:$B$12,A" + n + ",OP!$H$2:$H$12,\">0\"))");
    set(d, "Distinta", "L" + n,
        "=IF(OR(A" + n + "=\"\",J" + n + "=0),\"\",IF(IFERROR(VLOOKUP(A" + n + "," + kArticles +
            ",3,FALSE),\"\")=\"Prodotto finito\",IF(K" + n + "=0,\"\",K" + n + "),IFERROR(INDEX(MRP!$S$2:$S$25,MATCH(A" +
            n + ",MRP!$A$2:$A$25,0)),\"\")))");
  }
  run_formats(d, "Distinta",
              {fill("A2:B29", "#FFF8DC"), fill("D2:D29", "#FFF8DC"), bold("A2:A29"), center("D2:F29"), center("H2:J29"),
               number_format("K2:L29", "dd/mm/yyyy"), font_color("F2:G29", "#8A919C"), font_color("H2:I29", "#8A919C"),
               font_color("K2:K29", "#8A919C"), borders("A1:L29", "#BFC9D4")});
  add_list(d, "Distinta", "A2:B29", "Articoli!A2:A19");

  write_header_row(d, "Fornitori",
                   {{"Codice", 62}, {"Ragione sociale", 190}, {"Indirizzo", 260}, {"Email", 230}, {"Pagamento", 140}});
  // The columns are read by number: 2 name, 3 address, 4 email, 5 payment. The purchase form and
  // the supplier tables depend on this order.
  write_data_rows(d, "Fornitori",
                  {{"F01", "Telai Veneto S.r.l.", "Via dei Fabbri 21, 35010 Vigonza (PD)", "ordini@telaiveneto.example",
                    "Bonifico 60 gg d.f."},
                   {"F02", "Ruote e Componenti S.p.A.", "Viale Europa 140, 20871 Vimercate (MB)",
                    "vendite@ruotecomponenti.example", "Ri.Ba. 60 gg"},
                   {"F03", "Gomme Italia S.r.l.", "Via Emilia Est 77, 41124 Modena", "ordini@gommeitalia.example",
                    "Bonifico 30 gg d.f."},
                   {"F04", "Trasmissioni Lombarde S.n.c.", "Via Brescia 9, 25038 Rovato (BS)",
                    "info@trasmissionilombarde.example", "Rimessa diretta"}});
  run_formats(d, "Fornitori", {bold("A2:A5"), borders("A1:E5", "#BFC9D4")});

  write_header_row(d, "Liste", {{"Tipo articolo", 110}, {"Stato produzione", 110}, {"Stato ordine", 96}, {"Movimento", 84}});
  // These texts are not just choices for the lists. Formulas compare cells with "Prodotto finito",
  // "Semilavorato", "Materia prima", "Completato", "Ricevuto", "Carico" and "Scarico" literally,
  // so changing one here without the formulas would quietly alter the plan or the stock.
  for (const auto& [cell, text] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"A2", "Prodotto finito"}, {"A3", "Semilavorato"}, {"A4", "Materia prima"}, {"B2", "Pianificato"},
           {"B3", "Rilasciato"}, {"B4", "Completato"}, {"C2", "Inviato"}, {"C3", "Confermato"}, {"C4", "Ricevuto"},
           {"D2", "Carico"}, {"D3", "Scarico"}})
    set(d, "Liste", cell, text);
}

// --- pages 6 and 7: the order forms

void fill_purchase_form(CompositeDocument& d) {
  // The order number in B1 is the only input; the other cells follow from it. The position
  // matters, because rows 4 to 7 look the supplier up through the code that the third entry places
  // in B3. An unknown number leaves the fields blank.
  const std::pair<std::string_view, std::string_view> header[] = {
      {"Ordine n.", "2026/101"},
      {"Data", "=IFERROR(VLOOKUP($B$1,OF!$A$2:$E$10,2,FALSE),\"\")"},
      {"Fornitore", "=IFERROR(VLOOKUP($B$1,OF!$A$2:$E$10,3,FALSE),\"\")"},
      {"Ragione sociale", "=IFERROR(VLOOKUP($B$3,Fornitori!$A$2:$E$5,2,FALSE),\"\")"},
      {"Indirizzo", "=IFERROR(VLOOKUP($B$3,Fornitori!$A$2:$E$5,3,FALSE),\"\")"},
      {"Email", "=IFERROR(VLOOKUP($B$3,Fornitori!$A$2:$E$5,4,FALSE),\"\")"},
      {"Pagamento", "=IFERROR(VLOOKUP($B$3,Fornitori!$A$2:$E$5,5,FALSE),\"\")"},
      {"Stato", "=IFERROR(VLOOKUP($B$1,OF!$A$2:$E$10,5,FALSE),\"\")"},
  };
  for (std::size_t i = 0; i < std::size(header); ++i) {
    const std::string n = n_of(int(i) + 1);
    set(d, "ModOF", "A" + n, header[i].first);
    set(d, "ModOF", "B" + n, header[i].second);
  }
  run_formats(d, "ModOF",
              {width("A", 112), width("B", 270), bold("A1:A8"), fill("A1:A8", "#E9F3EC"), fill("B1", "#FFF8DC"),
               bold("B1"), number_format("B2", "dd/mm/yyyy"), borders("A1:B8", "#BFC9D4")});
  add_list(d, "ModOF", "B1", "OF!A2:A10");

  write_header_row(d, "ModOFRighe",
                   {{"Codice", 74}, {"Descrizione", 190}, {"U.M.", 44}, {"Q.tà", 58}, {"Prezzo", 72}, {"Importo", 84},
                    {"Consegna", 82}});
  // Columns of RigheOF in the order of the form's headings, code to delivery date. They skip the
  // order and line numbers and the two working columns J and K.
  const char sources[] = {'C', 'D', 'E', 'F', 'G', 'H', 'I'};
  // Ten line slots. Row r looks for the key made of the chosen number and r - 1, so row 3 of order
  // 2026/101 finds 2026/101-2. Unused slots fail the match and stay blank, and an eleventh line of
  // an order would have no row here.
  for (int r = 2; r <= 11; ++r) {
    const std::string n = n_of(r);
    for (uint32_t c = 0; c < 7; ++c)
      set(d, "ModOFRighe", column_letters(c) + n,
          std::string("=IFERROR(INDEX(RigheOF!$") + sources[c] + "$2:$" + sources[c] + "$19,MATCH(ModOF!$B$1&\"-" +
              std::to_string(r - 1) + "\",RigheOF!$J$2:$J$19,0)),\"\")");
  }
  // Labels go in column E and values in F from row 12, directly below the last slot; the formulas
  // rely on those addresses. SUM skips the empty text of unused slots. Order 2026/101 gives 380 +
  // 180 + 440 = 1000, VAT 220 and total 1220.
  write_labelled(d, "ModOFRighe",
                 {{"Imponibile", "=SUM(F2:F11)"}, {"IVA 22%", "=ROUND(F12*0.22,2)"}, {"Totale", "=F12+F13"}}, "E12");
  run_formats(d, "ModOFRighe",
              {center("C2:D11"), number_format("E2:F14", "#,##0.00 €"), number_format("G2:G11", "dd/mm/yyyy"),
               {"A11:G11", "home.borders", JsonValue{{"preset", "bottom"}}}, bold("E12:F14"), fill("E14:F14", "#E2EFDA")});
}

// Works like the purchase form, but the components are found in two steps: the order number gives
// the article in B2, and the article with a position gives the key of its line in the bill of
// materials.
void fill_production_form(CompositeDocument& d) {
  const char* labels[] = {"Ordine n.", "Articolo", "Descrizione", "Quantità", "Inizio", "Fine prevista", "Stato"};
  // The row number doubles as the column number in OP, so the labels must keep the order of that
  // sheet's columns. Row 1 is the exception, being the input cell with the number to print.
  for (int r = 1; r <= 7; ++r) {
    const std::string n = n_of(r);
    set(d, "ModOP", "A" + n, labels[r - 1]);
    set(d, "ModOP", "B" + n,
        r == 1 ? std::string("2026/041") : "=IFERROR(VLOOKUP($B$1,OP!$A$2:$G$12," + std::to_string(r) + ",FALSE),\"\")");
  }
  run_formats(d, "ModOP",
              {width("A", 104), width("B", 200), bold("A1:A7"), fill("A1:A7", "#E9F3EC"), fill("B1", "#FFF8DC"),
               bold("B1"), number_format("B5:B6", "dd/mm/yyyy"), borders("A1:B7", "#BFC9D4")});
  add_list(d, "ModOP", "B1", "OP!A2:A12");

  write_header_row(d, "ModOPRighe",
                   {{"Pos.", 42}, {"Componente", 84}, {"Descrizione", 170}, {"Per pezzo", 62}, {"Da prelevare", 80},
                    {"U.M.", 44}, {"Giacenza", 66}, {"Disponibilità", 120}});
  // Eight component slots, enough for the six lines of either bike. The quantity to pick is pieces
  // per unit times the order quantity in B4, set against the whole stock without deducting what
  // other orders need. For 20 city bikes, 40 RUO-28 against 12 in stock reads as 28 missing, while
  // 20 frames against 30 are available.
  for (int r = 2; r <= 9; ++r) {
    const std::string n = n_of(r), pos = std::to_string(r - 1);
    // A row position of at least 1 when the component exists and an error otherwise. Column A uses
    // this to show the position only for real components, the error becoming a blank.
    const std::string match = "MATCH(ModOP!$B$2&\"-" + pos + "\",Distinta!$G$2:$G$29,0)";
    auto from_bom = [&](char c) {
      return std::string("=IFERROR(INDEX(Distinta!$") + c + "$2:$" + c + "$29," + match + "),\"\")";
    };
    set(d, "ModOPRighe", "A" + n, "=IFERROR(IF(" + match + ">0," + pos + "),\"\")");
    set(d, "ModOPRighe", "B" + n, from_bom('B'));
    set(d, "ModOPRighe", "C" + n, from_bom('C'));
    set(d, "ModOPRighe", "D" + n, from_bom('D'));
    set(d, "ModOPRighe", "E" + n, "=IF(B" + n + "=\"\",\"\",D" + n + "*ModOP!$B$4)");
    set(d, "ModOPRighe", "F" + n, from_bom('E'));
    set(d, "ModOPRighe", "G" + n,
        "=IF(B" + n + "=\"\",\"\",IFERROR(VLOOKUP(B" + n + ",Inventario!$A$2:$F$25,6,FALSE),0))");
    set(d, "ModOPRighe", "H" + n,
        "=IF(B" + n + "=\"\",\"\",IF(G" + n + ">=E" + n + ",\"✓ Disponibile\",\"⚠ Mancano \"&(E" + n + "-G" + n + ")))");
  }
  run_formats(d, "ModOPRighe", {center("A2:A9"), center("D2:G9"), bold("E2:E9"), borders("A1:H9", "#BFC9D4")});
}

}  // namespace

// Builds the pages in the order in which they appear. On each one the blocks that hold the sheets
// are added first and the fill function writes into them afterwards, so a new sheet needs its
// add_block before any cell is set. The local document is returned by value and shares nothing
// with earlier calls.
CompositeDocument build_production_planning_example() {
  // Page 1: the plan.
  CompositeDocument d = example_document("MRP");
  set_blocks(d, {bike_letterhead(), paragraph(doc::ParaStyle::Title, "Pianificazione dei fabbisogni (MRP)"),
                 note("Gli ordini di produzione aperti dei prodotti finiti si «esplodono» con la distinta base: due ruote "
                      "per bicicletta, 36 raggi per ruota… Per ogni articolo il fabbisogno lordo, meno la giacenza e "
                      "quanto è già ordinato ai fornitori, più la scorta di sicurezza, dà il netto, arrotondato al lotto. "
                      "Le ruote che servono si producono e consumano a loro volta cerchi, raggi e mozzi; i materiali si "
                      "ordinano entro una data che tiene conto del tempo di consegna.")});
  add_block(d, "Parametri", {"Parametri"}, 2, 2, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "La data di pianificazione è «oggi» per il calcolo dei ritardi: cambiala per rifare il piano a "
                       "un'altra data."),
             paragraph(doc::ParaStyle::Heading2, "Fabbisogni e proposte")});
  // Rows and columns include the heading: 25 by 19 is the header row plus rows 2 to 25, and
  // columns A to S. The size has to grow together with the formulas written by fill_plan.
  add_block(d, "Fabbisogni", {"MRP"}, 25, 19);
  headed_block(d, "Da ordinare per fornitore", "Per fornitore", {"PerFornitore"}, 6, 4);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "Per ordinare: aggiungi l'ordine nella pagina Ordini a fornitori (testata e righe), poi apri il "
                       "Modulo ordine fornitore, scegli il numero e usa File ▸ Pagina in Word.")});
  // The plan is written while the sheets it reads, such as Articoli, OP, Distinta and Inventario,
  // do not exist yet; they come with the following pages. Its values are therefore meaningful only
  // after the last of them has been filled.
  fill_plan(d);

  // Page 2: production orders.
  titled_page(d, "Ordini di produzione", "Ordini di produzione",
              "Un ordine per riga: articolo dall'elenco ▾, quantità, data d'inizio e stato. La fine è l'inizio "
              "più il tempo di produzione dell'articolo in giorni lavorativi; gli ordini completati non generano "
              "più fabbisogni. Il Modulo ordine di produzione stampa un ordine con l'elenco dei componenti da "
              "prelevare.");
  add_block(d, "Ordini di produzione", {"OP"}, 12, 8);
  fill_production_orders(d);

  // Page 3: purchase orders.
  titled_page(d, "Ordini a fornitori", "Ordini a fornitori",
              "Le testate (numero, data, fornitore, stato) e, sotto, le righe di ogni ordine. Quello che non è "
              "ancora «Ricevuto» conta come ordinato nel piano MRP; la consegna prevista è la data dell'ordine "
              "più il tempo di consegna dell'articolo.");
  add_block(d, "Testate", {"OF"}, 10, 6);
  headed_block(d, "Righe degli ordini", "Righe", {"RigheOF"}, 19, 11);
  fill_purchase_orders(d);

  // Page 4: the warehouse.
  titled_page(d, "Magazzino", "Inventario e movimenti di magazzino",
              "L'inventario fisico del 30/09/2026 più i carichi e meno gli scarichi di ottobre dà la giacenza, "
              "che il piano MRP usa per calcolare il netto. Un nuovo movimento si scrive nelle righe libere in "
              "fondo.");
  add_block(d, "Inventario", {"Inventario"}, 25, 7);
  headed_block(d, "Movimenti di magazzino", "Movimenti", {"Movimenti"}, 28, 6);
  fill_warehouse(d);

  // Page 5: master data.
  titled_page(d, "Anagrafiche", "Articoli",
              "Prodotti finiti, semilavorati (prodotti in casa) e materie prime (acquistate dal fornitore "
              "indicato). Il lead time è in giorni lavorativi: di produzione per quello che si fa, di consegna "
              "per quello che si compra. Il lotto è la quantità minima, e il multiplo, da ordinare o produrre.");
  add_block(d, "Articoli", {"Articoli"}, 25, 9);
  append(d, {paragraph(doc::ParaStyle::Heading1, "Distinta base"),
             note("Ogni riga: un componente e quanti ne servono per un pezzo del padre. Pos. e chiave "
                  "(padre-posizione) servono al Modulo ordine di produzione; fabbisogno e «serve entro» vengono dal "
                  "piano MRP.")});
  add_block(d, "Distinta base", {"Distinta"}, 29, 12);
  append(d, {paragraph(doc::ParaStyle::Heading1, "Fornitori")});
  add_block(d, "Fornitori", {"Fornitori"}, 5, 5);
  headed_block(d, "Elenchi", "Elenchi", {"Liste"}, 4, 4);
  fill_master_data(d);

  // Page 6: the purchase order form.
  (void)d.add_page("Modulo ordine fornitore");
  // The two forms set up their page directly instead of using titled_page, because the letterhead
  // has to come before the title. The block calls name no page, so they must follow the creation
  // of the page they belong to.
  set_blocks(d, {bike_letterhead(),
                 paragraph(doc::ParaStyle::Normal,
                           "Via dell'Industria 8 · 36100 Vicenza · P.IVA 03456789124 · " + std::string(kBikeMail)),
                 paragraph(doc::ParaStyle::Title, "Ordine a fornitore"),
                 note("Scegli il numero d'ordine dall'elenco ▾: fornitore, righe e totali si compilano dalle pagine "
                      "Ordini a fornitori e Anagrafiche. Poi File ▸ Pagina in Word crea il documento da mandare al "
                      "fornitore.")});
  add_block(d, "Ordine", {"ModOF"}, 8, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Spettabile fornitore,"),
             paragraph(doc::ParaStyle::Normal,
                       "vi preghiamo di fornirci gli articoli elencati alle condizioni indicate e di confermare "
                       "l'ordine per email entro 24 ore, con la data di consegna. Consegna al nostro magazzino di Via "
                       "dell'Industria 8, dal lunedì al venerdì, 8–12 e 13.30–17."),
             paragraph(doc::ParaStyle::Heading2, "Articoli")});
  add_block(d, "Righe dell'ordine", {"ModOFRighe"}, 14, 7);
  append(d, {paragraph(doc::ParaStyle::Heading2, "Condizioni"),
             paragraph(doc::ParaStyle::Bullet, "Prezzi IVA esclusa, franco nostro magazzino."),
             paragraph(doc::ParaStyle::Bullet, "Riportate il numero d'ordine sul documento di trasporto e in fattura."),
             paragraph(doc::ParaStyle::Bullet, "Le consegne parziali vanno concordate con l'ufficio acquisti."),
             paragraph(doc::ParaStyle::Normal, ""), right_aligned("L'ufficio acquisti – Cicli Vuzorez S.r.l.")});
  fill_purchase_form(d);

  // Page 7: the production order form.
  (void)d.add_page("Modulo ordine di produzione");
  set_blocks(d, {bike_letterhead(), paragraph(doc::ParaStyle::Title, "Ordine di produzione"),
                 note("Scegli l'ordine dall'elenco ▾: la tabella sotto elenca i componenti della distinta base, la "
                      "quantità da prelevare per tutto l'ordine e se la giacenza basta. File ▸ Pagina in Word crea il "
                      "foglio di lavoro per il reparto.")});
  add_block(d, "Ordine", {"ModOP"}, 7, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Istruzioni per il reparto"),
             paragraph(doc::ParaStyle::Bullet,
                       "Prelevare i componenti dal magazzino e registrare lo scarico con il numero d'ordine."),
             paragraph(doc::ParaStyle::Bullet, "Segnalare subito all'ufficio produzione i componenti mancanti."),
             paragraph(doc::ParaStyle::Bullet,
                       "A fine lavoro registrare il carico dei pezzi finiti e mettere l'ordine in «Completato»."),
             paragraph(doc::ParaStyle::Heading2, "Componenti da prelevare")});
  add_block(d, "Componenti", {"ModOPRighe"}, 9, 8);
  append(d, {paragraph(doc::ParaStyle::Normal, ""), right_aligned("Responsabile di produzione ______________________")});
  fill_production_form(d);

  // Comes after the last fill, when every sheet that the formulas refer to is in place.
  finish(d);
  return d;
}

}  // namespace tavix::examples
