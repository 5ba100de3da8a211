// The management examples of File ▸ Esempi, each built afresh on every call
// through the document's operations and the spreadsheet engine's commands:
// it opens on its first page, unchanged and with nothing to undo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The warehouse example's stock of one item in one warehouse, without the
// leading "=": the opening stock from Articoli, the signed effects of the
// warehouse's movements and the transfers it received, up to the date in
// `date_cell` when one is given.
std::string stock_formula(int last_movement, int last_item, int last_warehouse, std::string_view code,
                          std::string_view warehouse, std::optional<std::string_view> date_cell);

}  // namespace tavix::examples
