// Example 6: SQL over the document's own sheets. Customers, products and
// six months of orders of a heating and plumbing firm on the page "Dati";
// six query blocks on the page "Query" read them (filter and order, joins,
// grouping, dates, a query over another query's result, LEFT JOIN), and a
// small summary cites a query's result in ordinary formulas.
#include <cstdint>
#include <string>
#include <vector>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/toolkit.h"
#include "src/sql/sql.h"

namespace tavix::examples {

namespace {

// The orders' draws: a 64-bit linear congruential state, the high bits out.
class OrderDraws {
 public:
  // Advances the state and returns its top 31 bits, since the low bits of such a generator repeat
  // after short periods. The callers reduce the result with a remainder.
  uint64_t draw() {
    x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return x_ >> 33;
  }

 private:
  // A fixed start value makes the orders the same in every document built.
  uint64_t x_ = 72026;
};

// Pads with zeros on the left, so 7 becomes "007", which keeps order numbers in sequence when
// sorted as text. Longer numbers pass unchanged; the test on the size is needed because 3 minus a
// larger unsigned size would wrap to a huge count.
std::string three_digits(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

}  // namespace

// Returns 36 orders as cell texts, in the column order of the sheet Ordini. The generator is
// local, so repeated calls give equal rows. The draws are taken in the order product, quantity,
// day, customer, and moving one would change the orders.
std::vector<std::vector<std::string>> sample_order_rows() {
  OrderDraws g;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 36; ++i) {
    // Positions 0 to 7 become the codes P01 to P08 below, so 0 and 3 in the next test stand for
    // P01 and P04 of the sheet Prodotti. Changing the order of that table would move the small
    // quantities to other products.
    const uint64_t p = g.draw() % 8;
    // The boiler and the heat pump sell one or two at a time.
    const uint64_t q = (p == 0 || p == 3) ? 1 + g.draw() % 2 : 1 + g.draw() % 6;
    // Stops at 27 so that the day exists in February too.
    const uint64_t d = 1 + g.draw() % 27;
    const uint64_t c = g.draw() % 8;
    // The product is taken before the division, giving six orders a month: i = 5 gives 30 / 36 + 1
    // = 1, i = 6 gives 2 and i = 35 gives 6. Dividing 6 by 36 first would give zero and put every
    // order in January.
    const int m = 6 * i / 36 + 1;
    rows.push_back({"2026/" + three_digits(i + 1),
                    "=DATE(2026," + std::to_string(m) + "," + std::to_string(d) + ")", "C0" + std::to_string(c + 1),
                    "P0" + std::to_string(p + 1), std::to_string(q)});
  }
  return rows;
}

namespace {

// The sheet is named twice in the builder: once for the block on the page and once as the target
// of the query, so the result appears under its own heading.
struct QuerySection {
  std::string_view heading, description, sheet, sql;
};

// The order matters, because the queries run from first to last and the fifth reads the sheet
// QFatturato filled by the third. The third must also keep customer, orders and revenue as columns
// A, B and C, highest revenue first, since the summary cites A2 and column C. In the fourth, dates
// compare as text because year, month and day stand in that order with leading zeros. The 100.0 in
// the fifth keeps the share from being an integer division.
constexpr QuerySection kQueries[] = {
    {"1 · Filtro e ordine", "I clienti della provincia di Milano, in ordine alfabetico.", "QClientiMI",
     "SELECT \"Ragione sociale\", Città, Settore\n"
     "FROM Clienti\n"
     "WHERE Provincia = 'MI'\n"
     "ORDER BY \"Ragione sociale\""},
    {"2 · Unione tra tabelle (JOIN)",
     "Gli ordini con il nome del cliente, il prodotto e l'importo (quantità × prezzo del listino).", "QOrdini",
     "SELECT o.Numero, o.Data, c.\"Ragione sociale\" AS Cliente,\n"
     "       p.Descrizione AS Prodotto, o.\"Quantità\", p.Prezzo,\n"
     "       o.\"Quantità\" * p.Prezzo AS Importo\n"
     "FROM Ordini o\n"
     "JOIN Clienti c ON c.Codice = o.Cliente\n"
     "JOIN Prodotti p ON p.Codice = o.Prodotto\n"
     "ORDER BY o.Data"},
    {"3 · Raggruppamento (GROUP BY e HAVING)", "Fatturato per cliente, solo chi supera 1.000 €, dal più alto.",
     "QFatturato",
     "SELECT c.\"Ragione sociale\" AS Cliente, COUNT(*) AS Ordini,\n"
     "       SUM(o.\"Quantità\" * p.Prezzo) AS Fatturato\n"
     "FROM Ordini o\n"
     "JOIN Clienti c ON c.Codice = o.Cliente\n"
     "JOIN Prodotti p ON p.Codice = o.Prodotto\n"
     "GROUP BY c.Codice\n"
     "HAVING Fatturato > 1000\n"
     "ORDER BY Fatturato DESC"},
    {"4 · Date",
     "Ordini e pezzi per mese, da marzo in poi: le date dei fogli diventano aaaa-mm-gg, quindi si confrontano come "
     "testo.",
     "QMesi",
     "SELECT substr(Data, 1, 7) AS Mese, COUNT(*) AS Ordini,\n"
     "       SUM(\"Quantità\") AS Pezzi\n"
     "FROM Ordini\n"
     "WHERE Data >= '2026-03-01'\n"
     "GROUP BY Mese\n"
     "ORDER BY Mese"},
    {"5 · Query su un'altra query",
     "Il risultato di una query è un foglio come gli altri: qui si legge QFatturato (la query 3) per calcolare la "
     "quota di ogni cliente.",
     "QQuote",
     "SELECT Cliente, Fatturato,\n"
     "       ROUND(Fatturato * 100.0 / (SELECT SUM(Fatturato) FROM QFatturato), 1) AS \"% sul totale\"\n"
     "FROM QFatturato\n"
     "ORDER BY Fatturato DESC"},
    {"6 · Categorie con LEFT JOIN",
     "Pezzi venduti per categoria di prodotto, anche quelle senza ordini (LEFT JOIN e IFNULL).", "QCategorie",
     "SELECT p.Categoria, IFNULL(SUM(o.\"Quantità\"), 0) AS Pezzi,\n"
     "       COUNT(DISTINCT o.Cliente) AS Clienti\n"
     "FROM Prodotti p\n"
     "LEFT JOIN Ordini o ON o.Prodotto = p.Codice\n"
     "GROUP BY p.Categoria\n"
     "ORDER BY Pezzi DESC"},
};

}  // namespace

// Lays out the query page first, then the data page with its tables, and comes back to the first
// page to run the queries. The summary is written last, once the results it cites exist.
CompositeDocument build_sheet_queries_example() {
  const std::vector<Row> orders = sample_order_rows();
  CompositeDocument d = example_document("Query");
  set_blocks(d, {company_letterhead(), paragraph(doc::ParaStyle::Title, "Query SQL sui fogli"),
                 note("Ogni foglio del documento è una tabella: qui le tabelle Clienti, Prodotti e Ordini della pagina "
                      "«Dati». Ogni riquadro qui sotto è un controllo Query SQL (Inserisci ▸ Query SQL): cambia il "
                      "testo e premi ▶ Esegui (o Ctrl+Invio); «Tabelle ⏷» elenca tabelle e colonne. Dopo aver "
                      "cambiato i dati, Dati ▸ Aggiorna tutto riesegue tutte le query.")});
  for (const QuerySection& q : kQueries) {
    append(d, {paragraph(doc::ParaStyle::Heading2, q.heading), paragraph(doc::ParaStyle::Normal, q.description)});
    // Adds the result sheet at a starting size of 4 by 3; its contents come later, when the data
    // has been written.
    add_block(d, q.heading, {std::string(q.sheet)}, 4, 3);
  }
  append(d, {paragraph(doc::ParaStyle::Heading2, "Formule che citano un risultato"),
             paragraph(doc::ParaStyle::Normal,
                       "Le celle dei risultati si usano nelle formule come quelle di ogni altro foglio: qui il miglior "
                       "cliente e il fatturato totale vengono dalla query 3.")});
  add_block(d, "Sintesi", {"Sintesi"}, 3, 2, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "=QFatturato!A2 è il primo cliente della classifica, =SUM(QFatturato!C2:C50) il totale; si "
                       "aggiornano con Dati ▸ Aggiorna tutto.")});

  titled_page(d, "Dati", "Dati delle query",
              "Tre tabelle collegate dai codici: gli ordini citano il cliente e il prodotto. La prima riga di "
              "ogni foglio dà i nomi delle colonne nelle query.");
  // The row counts include the headings: 8 customers, 8 products and 36 orders make 9, 9 and 37.
  // They must follow the tables filled below and the loop of sample_order_rows.
  struct Table {
    std::string_view name;
    uint32_t rows, cols;
  } constexpr kTables[] = {{"Clienti", 9, 5}, {"Prodotti", 9, 4}, {"Ordini", 37, 5}};
  for (const Table& t : kTables) {
    append(d, {paragraph(doc::ParaStyle::Heading2, t.name)});
    add_block(d, t.name, {std::string(t.name)}, t.rows, t.cols);
  }

  // The headings become the column names of the queries, so "Ragione sociale", Città or Provincia
  // cannot be renamed here without changing the SQL that uses them. Names with a space are quoted
  // there.
  write_header_row(d, "Clienti",
                   {{"Codice", 60}, {"Ragione sociale", 200}, {"Città", 90}, {"Provincia", 70}, {"Settore", 110}});
  // The codes have to cover C01 to C08, the range drawn for the orders; an order with a missing
  // customer would drop out of the inner joins of queries 2 and 3.
  write_data_rows(d, "Clienti",
                  {{"C01", "Albergo Stella Alpina Srl", "Milano", "MI", "Turismo"},
                   {"C02", "Condominio Le Betulle", "Monza", "MB", "Residenziale"},
                   {"C03", "Palestra Forma Viva Ssd", "Milano", "MI", "Sport"},
                   {"C04", "Ristorante Il Glicine Snc", "Bergamo", "BG", "Ristorazione"},
                   {"C05", "Studio Medico Salus Associato", "Milano", "MI", "Sanità"},
                   {"C06", "Hotel Riva Serena Srl", "Como", "CO", "Turismo"},
                   {"C07", "Scuola Primaria Monte Rosa", "Monza", "MB", "Pubblico"},
                   {"C08", "Bar Portici Snc", "Bergamo", "BG", "Ristorazione"}});
  write_header_row(d, "Prodotti", {{"Codice", 60}, {"Descrizione", 230}, {"Categoria", 120}, {"Prezzo", 84}});
  // The eight codes match those drawn for the orders. A product without orders still counts in
  // query 6, whose LEFT JOIN starts from this table and turns the missing sum into 0.
  write_data_rows(d, "Prodotti",
                  {{"P01", "Caldaia a condensazione 24 kW", "Riscaldamento", number_text(1890)},
                   {"P02", "Radiatore in alluminio 8 elementi", "Riscaldamento", number_text(165)},
                   {"P03", "Climatizzatore 12000 BTU", "Climatizzazione", number_text(980)},
                   {"P04", "Pompa di calore 8 kW", "Climatizzazione", number_text(4200)},
                   {"P05", "Box doccia cristallo 8 mm", "Bagno", number_text(520)},
                   {"P06", "Miscelatore lavabo cromato", "Bagno", number_text(89)},
                   {"P07", "Manutenzione caldaia", "Servizi", number_text(120)},
                   {"P08", "Pronto intervento idraulico", "Servizi", number_text(85)}});
  write_header_row(d, "Ordini",
                   {{"Numero", 80}, {"Data", 84}, {"Cliente", 64}, {"Prodotto", 70}, {"Quantità", 70}});
  write_data_rows(d, "Ordini", orders);
  run_formats(d, "Prodotti", {number_format("D2:D9", "#,##0.00 €")});
  // The range ends at row 37, the last of the 36 orders below the headings.
  run_formats(d, "Ordini", {number_format("B2:B37", "dd/mm/yyyy"), center("C2:E37")});
  run_formats(d, "Clienti", {borders("A1:E9", "#BFC9D4")});
  run_formats(d, "Prodotti", {borders("A1:D9", "#BFC9D4")});
  run_formats(d, "Ordini", {borders("A1:E37", "#BFC9D4")});
  // The order dates are DATE formulas, and the queries need their computed values.
  d.recalc_all();

  // The result sheets belong to the first page, while the data page was the last one added.
  d.switch_page(0);
  // A query that fails leaves its sheet empty; the example goes on.
  for (const QuerySection& q : kQueries) (void)sql::query_sheets(d, q.sheet, q.sql, false);

  // Row 2 is the first result below the headings, the customer with the highest revenue. The
  // ranges run to row 50, well beyond the eight customers that query 3 can return, so changed data
  // needs no new formula. COUNTA counts the customers that passed the 1000 euro limit.
  write_labelled(d, "Sintesi",
                 {{"Miglior cliente", "=QFatturato!A2"},
                  {"Fatturato totale", "=SUM(QFatturato!C2:C50)"},
                  {"Clienti sopra 1.000 €", "=COUNTA(QFatturato!A2:A50)"}});
  run_formats(d, "Sintesi",
              {{"A1", "home.columnWidth", JsonValue{{"cols", "A:A"}, {"width", 140}}},
               {"B1", "home.columnWidth", JsonValue{{"cols", "B:B"}, {"width", 200}}}, bold("A1:A3"),
               number_format("B2", "#,##0.00 €"), borders("A1:B3", "#BFC9D4")});
  // The second pass computes the summary, whose formulas were written after the first.
  d.recalc_all();
  // Leaves the finished document without the building steps in the engine's history.
  d.clear_engine_history();
  return d;
}

}  // namespace tavix::examples
