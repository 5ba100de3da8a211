// The table parts of a worksheet: one part per written table, numbered by
// the package's table counters, and the worksheet's tableParts element.
#pragma once

#include <string>
#include <vector>

#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

struct WrittenTable;

// Adds the parts and their relationships in table order and appends
// tableParts; nothing when no table is written.
void append_table_parts(std::string& out, const std::vector<WrittenTable>& tables, XlsxPackage& package,
                        RelationshipList& relationships);

}  // namespace tavix
