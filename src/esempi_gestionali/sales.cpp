// Six months of sales drawn by a seeded generator (the same 84 sales at
// every build) and three pivot tables over them.
#include <cstdint>
#include <string>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

// Draws a fixed list of 84 sales from a seeded generator, writes them on the sheet Vendite and
// summarizes them in three pivot tables on the first page. The sales rows hold eight columns as
// text; the builder adds the ninth, the amount, as a formula. The sheet is recalculated before the
// pivots are made, since they read its values. The generator's state advances with each draw, so
// adding, removing or reordering a draw changes the sales that follow.
struct Agent {
  std::string_view name, zone;
};
constexpr Agent kAgents[] = {
    {"Galli", "Nord"}, {"Marchetti", "Nord"}, {"Ferraro", "Centro"}, {"Esposito", "Sud"}, {"Caruso", "Sud"}};

// The anonymous namespace keeps this type apart from the Product of the quote and invoice, which
// has other fields.
struct Product {
  std::string_view name, category;
  double price;
};
// There must be eight products, because the draw is masked with 7, and their positions matter to
// kFewAtATime: bit 3 is the heat pump.
constexpr Product kProducts[] = {
    {"Caldaia a condensazione 24 kW", "Riscaldamento", 1890},
    {"Radiatore in alluminio 8 elementi", "Riscaldamento", 165},
    {"Climatizzatore 12000 BTU", "Climatizzazione", 980},
    {"Pompa di calore 8 kW", "Climatizzazione", 4200},
    {"Box doccia cristallo 8 mm", "Bagno", 520},
    {"Lavabo 60 cm con mobile", "Bagno", 449},
    {"Pannello solare termico 2,5 m²", "Rinnovabili", 1350},
    {"Inverter fotovoltaico 6 kW", "Rinnovabili", 1720},
};
// The products sold one to three at a time: bits 0, 3, 6 and 7.
constexpr uint32_t kFewAtATime = 201;

// The number in front makes alphabetical order the same as calendar order; by name alone, Aprile
// would come before Gennaio.
constexpr std::string_view kMonths[] = {"01 Gennaio", "02 Febbraio", "03 Marzo",
                                        "04 Aprile",  "05 Maggio",   "06 Giugno"};
// Fourteen sales for each of six months. A larger number would give a month 7 and read past the
// end of kMonths.
constexpr int kSales = 84;

class Generator {
 public:
  // The multiplication wraps at 64 bits, which is well defined for unsigned numbers. The shift by
  // 33 keeps the top 31 bits, as the low bits of such a generator repeat after short periods.
  uint32_t draw() {
    x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(x_ >> 33);
  }

 private:
  uint64_t x_ = 20260101;
};

std::vector<Row> sales_rows() {
  Generator g;
  std::vector<Row> rows;
  rows.reserve(kSales);
  for (int i = 0; i < kSales; ++i) {
    // Days run from 1 to 27, so the date is valid in every month, February included.
    const uint32_t day = g.draw() % 27 + 1;
    const Agent& agent = kAgents[g.draw() % 5];
    const uint32_t product = g.draw() & 7;
    // Shifts the product's bit down to the lowest place and tests it. For product 3, 201 >> 3 is
    // 25, odd, so at most 3 are sold; for product 1 it is 100, even, so up to 8.
    const uint32_t most = (kFewAtATime >> product) & 1 ? 3 : 8;
    const uint32_t quantity = g.draw() % most + 1;
    // Integer division puts the sales in month order: 0 to 13 fall in January, 14 starts February
    // and 83 is in June.
    const int month = i / 14 + 1;
    const Product& p = kProducts[product];
    rows.push_back({"=DATE(2026," + std::to_string(month) + "," + std::to_string(day) + ")",
                    std::string(kMonths[month - 1]), std::string(agent.zone), std::string(agent.name),
                    std::string(p.category), std::string(p.name), std::to_string(quantity), number_text(p.price)});
  }
  return rows;
}

}  // namespace

CompositeDocument build_sales_analysis_example() {
  const std::vector<Row> sales = sales_rows();
  // The headings take row 1, so the 84 sales end in row 85.
  const int last_row = kSales + 1;
  const std::string last = std::to_string(last_row);

  CompositeDocument d = example_document("Analisi");
  set_blocks(d, {company_letterhead(), paragraph(doc::ParaStyle::Title, "Analisi delle vendite · gennaio–giugno 2026"),
                 note("Tre tabelle pivot riassumono le vendite della pagina «Vendite». Clicca una cella di una pivot e "
                      "usa Dati ▸ Campi pivot (o Inserisci ▸ Tabella pivot) per cambiare righe, colonne e valori; dopo "
                      "aver cambiato i dati, Dati ▸ Aggiorna tutto le ricalcola. Per una pivot nuova: clicca una cella "
                      "delle vendite e Inserisci ▸ Tabella pivot, oppure Pivot consigliate."),
                 paragraph(doc::ParaStyle::Heading2, "Fatturato per zona e categoria"),
                 paragraph(doc::ParaStyle::Normal, "Righe: Zona · Colonne: Categoria · Valori: Somma di Importo.")});
  add_block(d, "Zona × categoria", {"PivotZone"}, 4, 3);
  append(d, {paragraph(doc::ParaStyle::Heading2, "Andamento mensile"),
             paragraph(doc::ParaStyle::Normal, "Righe: Mese · Valori: Somma di Quantità e Somma di Importo.")});
  add_block(d, "Per mese", {"PivotMesi"}, 4, 3);
  headed_block(d, "Agenti", "Per agente", {"PivotAgenti"}, 4, 3, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "Righe: Agente · Valori: Conteggio di Data (il numero di vendite) e Media di Importo "
                       "(l'importo medio di una vendita).")});

  titled_page(d, "Vendite", "Vendite",
              "I dati delle pivot: una riga per vendita. L'importo è quantità × prezzo. Cambia una quantità o "
              "un prezzo, poi Dati ▸ Aggiorna tutto: le pivot della pagina «Analisi» si aggiornano.");
  add_block(d, "Vendite 2026", {"Vendite"}, uint32_t(last_row + 1), 9);

  write_header_row(d, "Vendite",
                   {{"Data", 80}, {"Mese", 90}, {"Zona", 64}, {"Agente", 80}, {"Categoria", 112}, {"Prodotto", 230},
                    {"Quantità", 66}, {"Prezzo", 84}, {"Importo", 92}});
  write_data_rows(d, "Vendite", sales);
  for (int r = 2; r <= last_row; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Vendite", "I" + n, "=G" + n + "*H" + n);
  }
  run_formats(d, "Vendite",
              {number_format("A2:A" + last, "dd/mm/yyyy"), number_format("H2:I" + last, "#,##0.00 €"),
               center("G2:G" + last), borders("A1:I" + last, "#D5DCE4")});
  // Dates and amounts are formulas and must have their values before the pivots read them.
  d.recalc_all();

  // The pivots use just the first cell of this range, A1, as a starting point; the extent of the
  // data is found from the sheet itself.
  const std::string source = "Vendite!$A$1:$I$" + last;
  d.switch_page(0);
  // If no layout can be made from the data or the field names, the call returns without a pivot.
  // The names must therefore match the headings of Vendite, accents included.
  add_example_pivot(d, "PivotZone", source, "Zona", "Categoria", {{"Importo", "sum"}});
  add_example_pivot(d, "PivotMesi", source, "Mese", std::nullopt, {{"Quantità", "sum"}, {"Importo", "sum"}});
  add_example_pivot(d, "PivotAgenti", source, "Agente", std::nullopt, {{"Data", "count"}, {"Importo", "average"}});
  d.clear_engine_history();
  return d;
}

}  // namespace tavix::examples
