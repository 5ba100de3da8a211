// The HTML writer: a flow document as one self-contained HTML5 page (the
// "html", "htm" and "xhtml" exports) or as a clipboard fragment. Pictures
// are embedded as data addresses; every text of the document goes through
// the one markup escaper (common/package/xml_text.h). Never fails.
#pragma once

#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

std::string write_html(const FlowDocument& flow, std::string_view language);
std::string write_html_fragment(const word::Document& document);

void write_html_blocks(const FlowBlocks& blocks, std::string& out, unsigned depth);
std::string write_html_inlines(const FlowInlines& inlines);
std::string write_html_paragraph(const FlowParagraph& paragraph);
std::string paragraph_style_attr(bool page_break_before, std::optional<Align> align);

}  // namespace tavix::formats
