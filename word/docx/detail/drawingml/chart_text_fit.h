// The texts of chart drawings without fonts: n characters at size s are
// taken to be n x s x 0.55 points wide. Category labels wrap into at most
// three lines, long texts end in "…", and the plain text of a DrawingML
// rich-text element is collected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/docx/xml_tree.h"

namespace tavix {

// Characters (Unicode scalar values) x size x 0.55.
float estimated_text_width(std::string_view text, float size);
std::size_t char_count(std::string_view text);

std::vector<std::string> wrap_label_lines(std::string_view text, float width, float size);
std::string ellipsize_label(std::string_view text, float width, float size);
// Appends the text of every a:t below `element`, in document order.
void collect_rich_text(const XmlElement& element, std::string& out);

}  // namespace tavix
