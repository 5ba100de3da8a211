// The few primitives every XML part of the Word package is written with:
// appended to one string, attributes in the caller's order and double
// quotes, empty elements closed by "/>", no white space between tags, and
// one escaping rule for text and values alike.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/package/xml_text.h"

namespace tavix {

using XmlAttrs = std::vector<std::pair<std::string, std::string>>;

// The declaration and one line feed that start every XML part.
inline constexpr std::string_view XML_DECLARATION = kXmlPartHeader;

// & < > " ' as entities, TAB, LF and CR as character references,
// characters XML cannot carry dropped.
std::string escape_xml(std::string_view text);

void write_raw(std::string& out, std::string_view text);
void write_attributes(std::string& out, const XmlAttrs& attrs);
void write_start_tag(std::string& out, std::string_view name, const XmlAttrs& attrs = {});
void write_empty_element(std::string& out, std::string_view name, const XmlAttrs& attrs = {});
void write_end_tag(std::string& out, std::string_view name);
// The element around `children` (markup already written); nothing when
// there are none.
void write_element_if_any(std::string& out, std::string_view name, std::string_view children);
// <name w:val="value"/>
void write_val_element(std::string& out, std::string_view name, std::string_view value);
// Start tag, escaped text, end tag (never an empty element).
void write_text_element(std::string& out, std::string_view name, const XmlAttrs& attrs, std::string_view text);

// A length in points as English Metric Units (12700 a point), clamped to
// +-14400 points, rounded half away from zero.
std::string pt_to_emu_string(float points);

}  // namespace tavix
