// The management examples of File ▸ Esempi, each built afresh on every call
// through the document's operations and the spreadsheet engine's commands:
// it opens on its first page, unchanged and with nothing to undo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/document.h"

namespace tavix::examples {

// The quote and the invoice filled from a price list by codes.
doc::CompositeDocument build_quote_invoice_example();
// Warehouse stock computed from a movement log, and a physical inventory.
doc::CompositeDocument build_warehouse_example();
// A purchase order with suppliers, catalogue, minimum lots and a summary.
doc::CompositeDocument build_purchase_orders_example();
// One invoice laid out for the FatturaPA export (sheets Righe and DatiFattura).
doc::CompositeDocument build_invoice_example();
// Six months of generated sales and three pivot tables over them.
doc::CompositeDocument build_sales_analysis_example();
// SQL over the sheets: six query blocks over customers, products and
// orders, and a summary citing a query's result.
doc::CompositeDocument build_sheet_queries_example();
// The 36 orders of that example: number, "=DATE(2026,m,d)", customer and
// product codes, quantity.
std::vector<std::vector<std::string>> sample_order_rows();

// The warehouse example's stock of one item in one warehouse, without the
// leading "=": the opening stock from Articoli, the signed effects of the
// warehouse's movements and the transfers it received, up to the date in
// `date_cell` when one is given.
std::string stock_formula(int last_movement, int last_item, int last_warehouse, std::string_view code,
                          std::string_view warehouse, std::optional<std::string_view> date_cell);

// One line of the quote or the invoice: a code of the price list and a quantity.
struct Line {
  std::string_view code;
  double quantity = 0;
};
// The line table of the quote-and-invoice example on the sheet: the
// headers, fourteen line rows (the first lines' codes and quantities, and in
// every row the look-ups of "Listino!$A$2:$F$60" and the amount), the
// totals with the VAT rate in F18, and the formats.
void write_line_table(doc::CompositeDocument& d, std::string_view sheet, const std::vector<Line>& lines);

}  // namespace tavix::examples
