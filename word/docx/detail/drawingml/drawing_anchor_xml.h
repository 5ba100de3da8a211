// Floating drawings: the wrapping, position and distances of a wp:anchor
// as the model's Float, the alignment tokens shared with VML shapes, and
// the alternative text of the non-visual properties (read and written).
//
// Readers never fail: what is missing or unreadable leaves the default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/doc/inline_object.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// Wrap Square on both sides, both references Column, no offset, no
// polygon unless the anchor says otherwise.
word::Float read_anchor_float(const XmlElement& anchor);

// What a position is measured from, across and down.
struct PositionReference {
  word::RelativeFrom h;
  word::RelativeFrom v;
};

// The references of a wp:positionH/V relativeFrom token or, with `vml`, of
// a VML mso-position-*-relative value: margin, page, character, line and
// the four margins (inside/outside on both axes); anything else or none
// Column across and Paragraph down.
PositionReference position_reference(std::optional<std::string_view> token, bool vml);

// "left"/"top" Start, "center" Center, "right"/"bottom" End, "inside",
// "outside"; anything else none (case-sensitive).
std::optional<word::FloatAlign> parse_float_align(std::string_view token);

// Description (the title when there is none), title, decorative flag; all
// empty without an element.
word::AltText read_alt_text(const XmlElement* properties);

// The non-visual properties element named `name` (wp:docPr, pic:cNvPr, ...).
void write_doc_pr(std::string& out, std::string_view name, std::string_view id, std::string_view object_name,
                  std::string_view description, const word::AltText& alt, bool hidden);

// The namespace the decorative extension's element is declared in.
inline constexpr std::string_view DECORATIVE_NAMESPACE =
    "http://schemas.microsoft.com/office/drawing/2017/decorative";
inline constexpr std::string_view DECORATIVE_EXT_URI = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";

}  // namespace tavix
