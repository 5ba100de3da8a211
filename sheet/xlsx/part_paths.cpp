/*
 * Reads relationship elements into records and selects records by kind; relationship_record
 * decides whether the four attributes make a record.
 */
#include "sheet/xlsx/detail/part_paths.h"

namespace tavix {

std::optional<RelationshipRecord> read_relationship_element(std::string_view source_folder,
                                                            const SheetXmlElement& element) {
  return relationship_record(source_folder, element.attr_text("Id"), element.attr_text("Type"),
                             element.attr_text("Target"), element.attr_text("TargetMode"));
}

// The pointers refer into `list`, so they are valid only while that vector lives and does not
// reallocate.
std::vector<const RelationshipRecord*> relationships_of_type(const std::vector<RelationshipRecord>& list,
                                                             std::string_view kind) {
  std::vector<const RelationshipRecord*> out;
  for (const RelationshipRecord& r : list) {
    if (r.kind() == kind) out.push_back(&r);
  }
  return out;
}

}  // namespace tavix
