/*
 * Moves custom properties between their XML part and a list of name, kind and text. Reading takes
 * the first element inside a property as its value: a known type keeps its text, and anything else
 * keeps its markup under the kind "raw". Writing reverses this, numbers the properties afresh and
 * puts raw markup back only if it parses on its own.
 */
#include "word/docx/detail/package/custom_properties.h"

#include <algorithm>
#include <array>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_reader.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {
namespace {

constexpr std::array<std::string_view, 22> kTypes{"i1",   "i2",   "i4",    "i8",    "r4",     "r8",      "cy",   "int",
                                                 "ui1",  "ui2",  "ui4",   "ui8",   "bstr",   "uint",    "bool", "date",
                                                 "lpstr", "error", "clsid", "lpwstr", "decimal", "filetime"};

bool supported(std::string_view type) { return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end(); }

// Writes the subtree back as markup, escaping text and attribute values; an element deeper than
// `kMaxXmlDepth` is dropped with all it holds.
void write_element(std::string& out, const XmlElement& e, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  out.push_back('<');
  out.append(e.name);
  for (const auto& [k, v] : e.attributes) {
    // Declarations can go because the root element made by `write_custom_properties` declares the
    // vt prefix again.
    if (k.starts_with("xmlns")) continue;
    out.push_back(' ');
    out.append(k);
    out.append("=\"");
    out.append(escape_xml(v));
    out.push_back('"');
  }
  if (e.children.empty()) {
    out.append("/>");
    return;
  }
  out.push_back('>');
  for (const XmlNode& c : e.children) {
    if (const std::string* t = c.text()) out.append(escape_xml(*t));
    else write_element(out, *c.element(), depth + 1);
  }
  out.append("</");
  out.append(e.name);
  out.push_back('>');
}

}  // namespace

std::string element_xml_without_namespaces(const XmlElement& element) {
  std::string out;
  write_element(out, element, 0);
  return out;
}

std::vector<word::CustomProp> read_custom_properties(const XmlElement& root) {
  std::vector<word::CustomProp> out;
  std::size_t seen = 0;
  for (const XmlNode& n : root.children) {
    const XmlElement* p = n.element();
    if (!p || p->local_name() != "property") continue;
    // Property elements are counted before they are checked, so nameless or valueless ones use up
    // the limit too.
    if (++seen > kMaxCustomProperties) break;
    const auto name = p->attr("name");
    if (!name || name->empty()) continue;
    const XmlElement* value = nullptr;
    for (const XmlNode& c : p->children) {
      if ((value = c.element())) break;
    }
    if (!value) continue;
    const std::string_view type = value->local_name();
    if (supported(type)) out.push_back({std::string(*name), std::string(type), value->text()});
    else out.push_back({std::string(*name), "raw", element_xml_without_namespaces(*value)});
  }
  return out;
}

std::string write_custom_properties(const std::vector<word::CustomProp>& props) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, "Properties",
                  {{"xmlns", std::string(namespace_for_prefix("op"))}, xmlns_attr("vt")});
  uint64_t pid = 2;
  for (const word::CustomProp& p : props) {
    if (p.name.empty()) continue;
    // The id is taken before the raw markup is checked, so a rejected property leaves a gap: ids 2
    // and 4 when the second of three is skipped.
    const uint64_t id = pid++;
    if (p.kind == "raw") {
      const std::string wrapped = "<x xmlns:vt=\"" + std::string(namespace_for_prefix("vt")) + "\">" + p.value + "</x>";
      // The text goes into the part as it stands: it must be markup a
      // strict reader takes, or the whole part would be damaged.
      if (!parse_xml_tree(wrapped) || !docx_detail::strictly_balanced(p.value, false)) continue;
    }
    write_start_tag(out, "property",
                    {{"fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}"}, {"pid", docx_detail::decimal(id)}, {"name", p.name}});
    if (p.kind == "raw") {
      out.append(p.value);
    } else {
      // A kind outside the table is written as lpwstr, so its text is kept while its type is not.
      write_text_element(out, "vt:" + std::string(supported(p.kind) ? p.kind : std::string("lpwstr")), {}, p.value);
    }
    write_end_tag(out, "property");
  }
  write_end_tag(out, "Properties");
  return out;
}

}  // namespace tavix
