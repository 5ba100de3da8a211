/*
 * Holds the examples of the menu in one table and turns their numbers into freshly built
 * documents. A typed name is matched against the table to get a number, and a switch sends that
 * number to its builder, so the table and the switch must agree on the numbers. A separate pass
 * over an opened document counts its filled cells and collects the error values.
 */
#include "src/esempi/esempi.h"

#include "common/text/ascii.h"
#include "src/doc/welcome.h"
#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_produzione/esempi_produzione.h"

namespace tavix::examples {

namespace {

// Two spaces must stand between the symbol and the rest of each title, because the name lookup
// cuts there. The order is the menu's, so 6 precedes 5.
constexpr ExampleEntry kExamples[] = {
    {"📝  Preventivo e fattura con listino", "Codici con CERCA.VERT: scrivi un codice e la riga si compila", 1},
    {"📦  Gestione magazzino", "Articoli, carichi e scarichi, giacenze e scorte minime", 2},
    {"🚚  Ordini a fornitori", "Ordine con fornitore da elenco, catalogo, lotti minimi e riepilogo", 3},
    {"📑  Fattura elettronica (SDI)", "Fattura con i dati FatturaPA: File ▸ Crea XML", 4},
    {"🗄  Query SQL sui fogli", "Clienti, prodotti e ordini interrogati con sei query: filtri, JOIN, GROUP BY, date", 6},
    {"📊  Analisi vendite con tabelle pivot", "Vendite di sei mesi riassunte per zona, categoria, mese e agente", 5},
    {"🏭  Pianificazione della produzione (MRP)",
     "Distinta base, ordini di produzione, magazzino, fabbisogni e moduli d'ordine per Word", 7},
    {"👷  Pianificazione del personale (WFM)", "Attività, competenze, calendario, controlli e programma settimanale per Word",
     8},
    {"🏢  Pulizie condominiali",
     "Condomini, attività e frequenze: il programma tra due date con il calendario degli interventi", 9},
    {"🛁  Ristrutturazione bagno", "Testo formattato, cartelle, testo accanto ai fogli", 0},
};

}  // namespace

std::span<const ExampleEntry> example_entries() { return kExamples; }

std::optional<doc::CompositeDocument> build_example(uint8_t kind) {
  switch (kind) {
    case 1: return build_quote_invoice_example();
    case 2: return build_warehouse_example();
    case 3: return build_purchase_orders_example();
    case 4: return build_invoice_example();
    case 5: return build_sales_analysis_example();
    case 6: return build_sheet_queries_example();
    case 8: return build_staff_plan_example();
    case 9: return build_cleaning_schedule_example();
    case 7: return build_production_planning_example();
    // The last menu entry, 0, has no case of its own and is built here as well.
    default: return doc::build_welcome_document();
  }
}

std::optional<uint8_t> example_by_name(std::string_view name) {
  for (const ExampleEntry& e : kExamples) {
    std::string_view bare = e.title;
    // The +2 skips the double space itself, so "📦  Gestione magazzino" leaves "Gestione
    // magazzino".
    if (const std::size_t gap = bare.find("  "); gap != std::string_view::npos) bare.remove_prefix(gap + 2);
    if (ascii::iequal(name, e.title) || ascii::iequal(name, bare)) return e.kind;
  }
  return std::nullopt;
}

}  // namespace tavix::examples

namespace tavix::examples {

ExampleContents example_contents(const doc::CompositeDocument& d) {
  ExampleContents out;
  const Workbook& wb = d.workbook();
  out.sheets = wb.sheets.size();
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const Sheet& sheet = *wb.sheet(s);
    for (const CellEntry e : sheet.cells.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
      // A cell stored with neither value nor formula is not counted; a formula whose result is
      // empty still is.
      if (e.cell.value.is_empty() && !e.cell.formula) continue;
      ++out.cells;
      if (e.cell.value.is_error())
        out.error_cells.emplace_back(sheet.name + "!" + CellRef{e.row, e.col}.to_a1(), e.cell.value.display_text());
    }
  }
  return out;
}

}  // namespace tavix::examples
