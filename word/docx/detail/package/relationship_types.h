// Relationship types outside the transitional relationships namespace that
// both the reader and the writer name; those inside it come from
// relationship_type_uri (common/package/relationships.h).
#pragma once

#include <string_view>

namespace tavix::docx_detail {

inline constexpr std::string_view kCommentsExtendedRelationship =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view kCommentsIdsRelationship =
    "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
inline constexpr std::string_view kCommentsExtensibleRelationship =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";
inline constexpr std::string_view kDiagramDrawingRelationship =
    "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

}  // namespace tavix::docx_detail
