#include "sheet/xlsx/detail/part_paths.h"

#include "sheet/core/text.h"

namespace tavix {

std::optional<RelationshipRecord> read_relationship_element(std::string_view source_folder,
                                                            const SheetXmlElement& element) {
  const auto id = element.attr_text("Id");
  const auto target = element.attr_text("Target");
  if (!id || !target) return std::nullopt;
  RelationshipRecord r;
  r.id = std::string(*id);
  if (const auto type = element.attr_text("Type")) {
    const auto slash = type->rfind('/');
    r.kind = std::string(slash == std::string_view::npos ? *type : type->substr(slash + 1));
  }
  const auto mode = element.attr_text("TargetMode");
  r.external = mode && equals_ascii_caseless(*mode, "External");
  r.target = r.external ? std::string(*target) : resolve_part_target(source_folder, *target);
  return r;
}

std::vector<const RelationshipRecord*> relationships_of_type(const std::vector<RelationshipRecord>& list,
                                                             std::string_view kind) {
  std::vector<const RelationshipRecord*> out;
  for (const RelationshipRecord& r : list) {
    if (r.kind == kind) out.push_back(&r);
  }
  return out;
}

}  // namespace tavix
