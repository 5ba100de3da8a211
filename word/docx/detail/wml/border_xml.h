// The vocabulary of lines and colours shared by every WordprocessingML
// property element: one border line, the border sets built from it, the
// shading element reduced to one fill colour, theme colours with their tint
// and shade, and the highlight names. Readers never fail (what is missing
// or malformed takes the stated default); writers clamp what they write.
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

// The theme colour named by `color_attr` ("dark1" ... "followedHyperlink"),
// lightened by `tint_attr` and darkened by `shade_attr` when they parse.
std::optional<word::Rgb> resolve_theme_color(const ReadContext& context, const XmlElement& element,
                                             std::string_view color_attr, std::string_view tint_attr,
                                             std::string_view shade_attr);
// One hexadecimal byte ("BF", "+7f", "00FF") as a fraction 0..1.
std::optional<double> parse_theme_fraction(const XmlElement& element, std::string_view attr);

word::Border read_border(const XmlElement& element);
// Children by local name: top, left/start, bottom, right/end,
// between/insideH, insideV; a later child replaces an earlier one.
word::Borders read_borders(const XmlElement& element);
// "w:shd" as its fill colour, or none.
std::optional<word::Rgb> read_shading(const ReadContext& context, const XmlElement& element);
// The same as a colour of the model (tables and cells).
std::optional<word::Color> read_shading_color(const ReadContext& context, const XmlElement& element);

std::string_view border_style_token(word::BorderStyle style);
void write_border(std::string& out, std::string_view name, const word::Border& border);
// The set, with `between` under `fifth_name` when one is given and
// `inside_v` as "w:insideV" only when that name is "w:insideH".
void write_borders(std::string& out, std::string_view name, const word::Borders& borders,
                   std::optional<std::string_view> fifth_name, const XmlAttrs& attrs = {});
// <w:shd w:val="clear" w:color="auto" w:fill="RRGGBB"/>
void write_shading(std::string& out, const word::Rgb& fill);

}  // namespace tavix
