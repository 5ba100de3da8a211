/*
 * Appends XML markup piece by piece to a string the caller owns. Nesting is not checked, so the
 * caller must write matching end tags in the right order. Text and values are escaped on the way,
 * while names, raw text and ready-made children go in as they are and must already be valid
 * markup.
 */
#include "word/docx/detail/xml/xml_write.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/unicode.h"

namespace tavix {

std::string escape_xml(std::string_view text) { return escape_xml_markup(text); }

void write_raw(std::string& out, std::string_view text) { out.append(text); }

void write_attributes(std::string& out, const XmlAttrs& attrs) {
  for (const auto& [name, value] : attrs) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    append_escaped_xml_markup(out, value);
    out.push_back('"');
  }
}

void write_start_tag(std::string& out, std::string_view name, const XmlAttrs& attrs) {
  out.push_back('<');
  out.append(name);
  write_attributes(out, attrs);
  out.push_back('>');
}

void write_empty_element(std::string& out, std::string_view name, const XmlAttrs& attrs) {
  out.push_back('<');
  out.append(name);
  write_attributes(out, attrs);
  out.append("/>");
}

void write_end_tag(std::string& out, std::string_view name) {
  out.append("</");
  out.append(name);
  out.push_back('>');
}

void write_element_if_any(std::string& out, std::string_view name, std::string_view children) {
  if (children.empty()) return;
  write_start_tag(out, name);
  // Appended unescaped, because the children are finished markup; escaping would turn their tags
  // into visible text.
  out += children;
  write_end_tag(out, name);
}

void write_val_element(std::string& out, std::string_view name, std::string_view value) {
  out.push_back('<');
  out.append(name);
  out.append(" w:val=\"");
  append_escaped_xml_markup(out, value);
  out.append("\"/>");
}

void write_text_element(std::string& out, std::string_view name, const XmlAttrs& attrs, std::string_view text) {
  write_start_tag(out, name, attrs);
  append_escaped_xml_markup(out, text);
  write_end_tag(out, name);
}

std::string pt_to_emu_string(float points) {
  // NaN has to be replaced first: clamp would let it through, and casting it to an integer is
  // undefined. Infinities are caught by the clamp, so the largest result is 14400 * 12700 =
  // 182880000.
  double v = std::isnan(points) ? 0.0 : double(points);
  v = std::clamp(v, -14400.0, 14400.0);
  // Within the clamp the product is far inside the 64-bit range.
  const double emu = std::round(v * 12700.0);
  return docx_detail::decimal(int64_t(emu));
}

}  // namespace tavix
