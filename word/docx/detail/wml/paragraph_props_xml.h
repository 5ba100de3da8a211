// "w:pPr" and the model's ParaProps, both ways. The reader visits the
// children in document order (a later child of a name replaces an earlier
// one; a malformed attribute keeps what was read before); the writer
// writes the children of "w:pPr" in schema order, its caller the tags,
// the paragraph mark's run properties, the section and the tracked change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/doc/char_props.h"
#include "word/doc/para_props.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

struct ParaPropsRead {
  word::ParaProps para;
  word::CharProps mark;  // the "w:rPr" child: the paragraph mark's formatting
};

ParaPropsRead read_para_props(const ReadContext& context, const XmlElement& ppr);

// `drop_cap_frame`: write the drop cap as a "w:framePr" (paragraphs only);
// `numbering_change`: the attributes of a "w:numberingChange" inside
// "w:numPr", when the paragraph has a tracked numbering change.
void write_para_props_children(std::string& out, const word::ParaProps& props, bool drop_cap_frame,
                               const XmlAttrs* numbering_change = nullptr);

// A "w:jc" token (paragraphs and tables); unknown tokens give left.
word::Align align_from_token(std::string_view token);
// A style id of the file as the model knows it.
std::string map_style_id(const ReadContext& context, std::string_view id);
// The style a w:pStyle, w:rStyle or w:tblStyle names (its carried w:val,
// mapped), or none when the value is missing or empty.
std::optional<std::string> style_reference(const ReadContext& context, const XmlElement& e);
std::optional<word::TabStop> read_tab_stop(const XmlElement& tab);

}  // namespace tavix
