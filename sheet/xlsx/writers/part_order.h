// The order of the parts inside an XLSX archive. No state, no failure.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

}  // namespace tavix
