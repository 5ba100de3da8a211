// Fixed rules the package writer applies while it builds a package: the
// order of the parts inside the archive, and the numbers the conditional
// formats of a sheet are written with. No state, no failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/model/cond_format.h"

namespace tavix {

// 0 "_rels/.rels"; 1 any name of 9 bytes or more starting "docProps/";
// 2 "xl/workbook.xml"; 3 "xl/_rels/workbook.xml.rels"; 4 everything else.
// Byte comparisons only: no case folding, no trimming, a leading '/' is
// just another byte.
int package_part_rank(std::string_view name) noexcept;

// A strict order on ranks: two names of one rank are unordered.
bool package_part_before(std::string_view a, std::string_view b) noexcept;

// (name, bytes) entries in archive order: a stable sort by rank, so that
// entries of one rank keep the order in which they were produced.
void sort_package_parts(std::vector<std::pair<std::string, std::string>>& parts);

// The priority each conditional format is written with, position for
// position: the formats ordered by their stored priority (unsigned, ties
// in list order) and numbered 1..n in that order.
std::vector<uint32_t> conditional_format_numbers(const std::vector<CondFormat>& formats);

}  // namespace tavix
