// Relationship types outside the transitional relationships namespace that
// both the reader and the writer name, by their last segment, as
// relationship_type_uri (common/package/relationships.h) gives those inside
// it.
#pragma once

#include <string_view>
#include <utility>

namespace tavix::docx_detail {

inline constexpr std::pair<std::string_view, std::string_view> kExtensionRelationshipTypes[] = {
    {"commentsExtended", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"},
    {"commentsIds", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds"},
    {"commentsExtensible", "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible"},
    {"diagramDrawing", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing"},
    {"people", "http://schemas.microsoft.com/office/2011/relationships/people"},
};

// The full type of one of them; empty for any other segment.
inline std::string_view extension_relationship_type(std::string_view segment) {
  for (const auto& [name, type] : kExtensionRelationshipTypes)
    if (name == segment) return type;
  return {};
}

}  // namespace tavix::docx_detail
