// Small routines the DOCX reader and writer call at many places: the
// markup-compatibility branch to read, boolean attributes, limited texts,
// the last paragraph of a block list, table-of-contents fields, the comment
// reference style and kept run XML that holds a drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "word/doc/block.h"
#include "word/doc/styles.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// The branch of an "mc:AlternateContent" to read: the first "mc:Choice"
// whose Requires prefixes are all understood, else the first "mc:Fallback",
// else the first "mc:Choice"; none without either.
const XmlElement* choose_alternate_content(const XmlElement& alternate);
// Absent, "0", "off", "false" are false; anything else true.
bool attr_flag(const XmlElement& element, std::string_view name);
// The first 1024 characters, controls as spaces, trimmed.
std::string trimmed_text_limited(std::string_view text);
// The last paragraph of the list, through the last cells of tables (down
// to 25 - depth levels), each block on the way made private first.
word::Paragraph* last_paragraph_mut(word::BlockList& blocks, std::uint32_t depth);
bool is_toc_instruction(std::string_view instruction);
bool is_toc_or_addin_instruction(std::string_view instruction);
// (index of the paragraph holding an empty TOC field, index of the last
// "TOC..." styled paragraph after it).
std::optional<std::pair<std::size_t, std::size_t>> find_toc_paragraph_range(const word::BlockList& blocks);
std::string comment_reference_style_id(const word::StyleSheet& styles);
// Whether kept run markup (stored without the namespace declarations of the
// story part it came from) is a w:contentPart, an a:graphic, or an
// mc:AlternateContent whose first choice holds a w:drawing with an
// a:graphic in it. Defined with the writer's kept-markup parsing.
bool kept_xml_has_drawing(std::string_view xml);
// The value of a comment's durable id: 1 to 8 characters, one optional
// leading "+", the rest hexadecimal digits (either case), the value from 1
// to 7FFFFFFE; none otherwise (a lone "+" or "-" included).
std::optional<std::uint32_t> parse_durable_id(std::string_view text);

}  // namespace tavix
