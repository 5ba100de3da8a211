// Kept XML of objects the model does not represent (OLE objects, diagrams,
// controls): the element as a standalone fragment that declares every Word
// namespace, the relationship ids it uses, and those ids rewritten for a
// new package, in a tree or in serialised text. Walks stop below depth 256.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kMaxFragmentBytes = 1'048'576;
inline constexpr std::size_t kMaxKeptRelIds = 64;

using RelIdMap = std::unordered_map<std::string, std::string>;

// True for "r:..." (two bytes at least) and "o:relid".
bool is_rel_id_attribute(std::string_view name);
// None when the text would pass 1 MiB.
std::optional<std::string> fragment_with_namespaces(const XmlElement& element);
// Appends the distinct ids in order of first use; false when a 65th would
// be needed.
bool collect_rel_ids_bounded(const XmlElement& element, std::vector<std::string>& ids, std::size_t depth = 0);
void collect_rel_ids(const XmlElement& element, std::vector<std::string>& ids, std::size_t depth = 0);
void remap_rel_ids(XmlElement& element, const RelIdMap& map, std::size_t depth = 0);
// The values of attributes whose name ends in relId, in serialised XML.
std::string remap_rel_id_text(std::string_view text, const RelIdMap& map);
// A WordprocessingML text whose tags name every reviewer "Author" (the
// w:author attributes, with `names`) and date no review (no w:date or
// w16du:dateUtc attributes, with `dates`); text, comments and the rest of
// every tag stay byte for byte.
std::string without_review_marks(std::string_view xml, bool names, bool dates);

}  // namespace tavix
