// What the workbook of an XLSX package keeps beyond the model: the items
// hanging off the package root (custom properties, ribbon customisation,
// web extension task panes) and off the workbook part (XML maps, data
// connections, custom XML), chart sheets, links to other workbooks (never
// followed or refreshed), and three small pieces of the workbook part
// (fileVersion, externalReferences, the calculation features).
#pragma once

#include <memory>
#include <span>
#include <vector>
#include <string_view>

#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/kept/part_keeper.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// Called once per read, after every worksheet (it draws on what is left of
// the read's budgets). `worksheet_flags`: per `sheet` entry of the workbook
// part, in order, whether it became a worksheet of the model. None when
// nothing is kept; each item that cannot be kept leaves a notice.
std::shared_ptr<const KeptParts> keep_workbook_items(PartKeeper& keeper, XlsxReadContext& context,
                                                     std::string_view workbook_part, const SheetXmlElement& workbook,
                                                     const std::vector<bool>& worksheet_flags);

}  // namespace tavix
