// The relationship records that link the parts of a spreadsheet package,
// read from the element tree; part names themselves are the package
// layer's (common/package/part_names.h).
#pragma once

#include "common/package/opc_package.h"
#include "common/package/part_names.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// One `Relationship` element of a relationships part.
using RelationshipRecord = PackageRelationship;

// None when `Id` or `Target` is missing.
std::optional<RelationshipRecord> read_relationship_element(std::string_view source_folder,
                                                            const SheetXmlElement& element);

// The records whose kind equals `kind` exactly, in order.
std::vector<const RelationshipRecord*> relationships_of_type(const std::vector<RelationshipRecord>& list,
                                                             std::string_view kind);

}  // namespace tavix
