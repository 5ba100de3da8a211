// "w:rPr" and the model's CharProps, both ways. The reader starts from an
// empty record and visits the children in document order, a later child
// replacing what an earlier one set and a value that does not parse
// clearing its field; the writer writes the set fields in schema order.
// Hyperlinks, insertion and deletion marks and the tracked change are the
// DOCX reader's and writer's business, not these routines'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/doc/char_props.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

word::CharProps read_char_props(const ReadContext& context, const XmlElement& rpr);

// The w14 text effects of a set `text_effects` are written among the
// children, and read back from every "w14:" child but the ligatures.
void write_char_props_children(std::string& out, const word::CharProps& props);
// The whole "w:rPr", or nothing when only link, revision marks or the
// tracked change are set.
void write_run_props(std::string& out, const word::CharProps& props);

// A run with a tracked formatting change: "w:rPr" with the children and,
// as its last child, a "w:rPrChange" (`change`: w:id, w:author, w:date)
// holding the old properties; written even when the current record holds
// nothing. Without a change record or attributes, `write_run_props`.
void write_run_props_with_change(std::string& out, const word::CharProps& props, const XmlAttrs* change);

std::string_view underline_token(word::Underline underline);
// A theme font name ("minorHAnsi", "majorBidi", ...) through the theme's
// font scheme; none when the theme does not define that face.
std::optional<std::string> theme_font(const ReadContext& context, std::string_view name);

}  // namespace tavix
