/*
 * Narrows a sheet's records to the ones worth writing, keeping their order. Merges, validations,
 * data bars and tables come back as pointers into the vectors passed in, so those vectors must
 * stay alive and unresized while a result is in use. The functions share no state; written_tables
 * alone builds on another, table_is_written.
 */
#include "sheet/xlsx/writers/writer_selections.h"

#include "sheet/model/cell_store.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/writers/table_names.h"

namespace tavix {

std::vector<const RangeRef*> written_merges(const std::vector<RangeRef>& merges) {
  std::vector<const RangeRef*> out;
  for (const RangeRef& r : merges)
    if (r.start != r.end) out.push_back(&r);
  return out;
}

std::vector<const Validation*> written_validations(const std::vector<Validation>& validations) {
  std::vector<const Validation*> out;
  for (const Validation& v : validations)
    if (!v.ranges.empty()) out.push_back(&v);
  return out;
}

std::vector<std::pair<const CondFormat*, uint32_t>> x14_data_bars(const std::vector<CondFormat>& formats,
                                                                   std::size_t start,
                                                                   const std::vector<uint32_t>& priorities) {
  std::vector<std::pair<const CondFormat*, uint32_t>> out;
  std::size_t position = start;
  for (const CondFormat& f : formats) {
    const auto* bar = std::get_if<cf::DataBar>(&f.rule);
    // Only a bar without a gradient and with ranges is taken, yet the position advances for every
    // format, so the priorities stay aligned.
    if (!f.ranges.empty() && bar && !bar->gradient)
      out.emplace_back(&f, position < priorities.size() ? priorities[position] : 1u);
    ++position;
  }
  return out;
}

bool table_is_written(const Table& table) {
  const uint64_t rows = table.range.rows();
  const uint64_t h = table.header_row ? 1 : 0;
  const uint64_t t = table.totals_row ? 1 : 0;
  // Header only, one row: 1 > 0 passes by the second test. Totals only, one row: 1 > 1 fails.
  return rows > h + t || (h == 1 && rows > t);
}

std::vector<WrittenTable> written_tables(const std::vector<Table>& tables) {
  std::vector<WrittenTable> out;
  for (const Table& t : tables)
    if (table_is_written(t)) out.push_back({&t, table_column_names(t)});
  return out;
}

std::vector<std::pair<CellRef, RangeRef>> array_formula_ranges(const std::map<CellRef, RangeRef>& spill_ranges,
                                                               const CellStore& cells) {
  std::vector<std::pair<CellRef, RangeRef>> out;
  for (const auto& [anchor, range] : spill_ranges) {
    if (range.start == range.end) continue;
    // A range whose anchor cell is gone or holds no formula is dropped.
    const CellPtr cell = cells.get(anchor.row, anchor.col);
    if (!cell || !cell->formula || cell->formula->array) continue;
    out.emplace_back(anchor, range);
  }
  return out;
}

}  // namespace tavix
