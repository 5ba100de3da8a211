// Which records of a sheet the worksheet part carries: merges of more than
// one cell, validations with ranges, the solid data bars repeated in the
// extension list, the tables that fit their header and totals rows, and
// the spill ranges written as array formulas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"

namespace tavix {

class CellStore;
struct CondFormat;
struct Table;
struct Validation;

std::vector<const RangeRef*> written_merges(const std::vector<RangeRef>& merges);

std::vector<const Validation*> written_validations(const std::vector<Validation>& validations);

// Positions count from `start` for every format, taken or not; a format
// past the end of `priorities` is numbered 1.
std::vector<std::pair<const CondFormat*, uint32_t>> x14_data_bars(const std::vector<CondFormat>& formats,
                                                                   std::size_t start,
                                                                   const std::vector<uint32_t>& priorities);

// True when the table has room for its data: a table with a totals row
// needs at least two rows.
bool table_is_written(const Table& table);

struct WrittenTable {
  const Table* table;
  std::vector<std::string> column_names;
};
std::vector<WrittenTable> written_tables(const std::vector<Table>& tables);

// Spill ranges of more than one cell whose anchor holds a formula that is
// not a legacy array formula, in anchor order.
std::vector<std::pair<CellRef, RangeRef>> array_formula_ranges(const std::map<CellRef, RangeRef>& spill_ranges,
                                                               const CellStore& cells);

}  // namespace tavix
