// A document with one sheet of sales data for the pivot tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/queries.h"
#include "src/doc/document.h"

namespace tavix::pivot::test {

// Empty strings are skipped, not written, so a second fill over the same block keeps what those
// cells already held. `top` and `left` shift the whole block.
inline void fill(doc::CompositeDocument& d, std::string_view sheet, const std::vector<std::vector<std::string>>& rows,
                 uint32_t top = 0, uint32_t left = 0) {
  for (uint32_t r = 0; r < rows.size(); ++r)
    for (uint32_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty()) (void)d.set_cell(sheet, top + r, left + c, rows[r][c]);
}

// Vendite!A1:C7: Zona (3 values), Mese, Importo.
inline doc::CompositeDocument sales() {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(0, "Dati", {"Vendite"}, 10, 4);
  // Importo adds up to 25: Nord 10 + 2 + 3 = 15, Sud 5 + 1 = 6, Centro 4. Mese differs in all six
  // data rows, so Zona is the text column that groups them.
  fill(d, "Vendite", {{"Zona", "Mese", "Importo"},
                      {"Nord", "gen", "10"},
                      {"Sud", "feb", "5"},
                      {"Nord", "mar", "2"},
                      {"Centro", "apr", "4"},
                      {"Sud", "mag", "1"},
                      {"Nord", "giu", "3"}});
  return d;
}

inline std::string shown(const doc::CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col) {
  // A missing sheet gives "" just as a blank cell does, so an expected "" alone does not prove
  // that the sheet exists.
  const Sheet* s = d.find_sheet(sheet);
  return s == nullptr ? std::string() : cell_display_text(d.workbook(), *s, row, col);
}

}  // namespace tavix::pivot::test
