#include "sheet/xlsx/ods/ods_styles.h"

#include "sheet/xlsx/ods/ods_xml.h"

namespace tavix {

namespace {

constexpr std::string_view kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
// Maps followed from one style to the next before giving up (a cycle).
constexpr int kMaxMapDepth = 8;

std::optional<std::string> attribute(const OdsXmlReader& r, std::string_view uri, std::string_view local) {
  auto v = r.attribute(uri, local, kOdsMaxAttributeBytes);
  if (!v || v->too_long) return std::nullopt;
  return v->value;
}

bool is_long(const OdsXmlReader& r) { return attribute(r, kNumberNs, "style") == "long"; }

// Literal text of a date style as a format code: plain separators stay,
// anything else is quoted.
std::string literal(std::string_view text) {
  bool plain = true;
  for (char c : text) {
    if (std::string_view(" -/.:,").find(c) == std::string_view::npos) plain = false;
  }
  if (plain) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c != '"') out += c;
  }
  return out + "\"";
}

}  // namespace

void OdsDateStyles::read_part(std::string_view xml) {
  OdsXmlReader r(xml);
  DataStyle* style = nullptr;  // the data style being read
  std::string* code = nullptr;  // its code, for a date or time style
  std::size_t text_depth = 0;   // the depth of the number:text being read; 0 for none
  std::string text;
  std::size_t depth = 0, style_depth = 0;
  for (;;) {
    auto event = r.next();
    if (!event || *event == OdsXmlEvent::Eof || *event == OdsXmlEvent::Doctype) return;
    switch (*event) {
      case OdsXmlEvent::Start:
      case OdsXmlEvent::Empty: {
        const bool start = *event == OdsXmlEvent::Start;
        if (start) ++depth;
        const std::string_view ns = r.namespace_uri(), name = r.local_name();
        if (ns == kStyleNs && name == "style") {
          const auto own = attribute(r, kStyleNs, "name");
          const auto data = attribute(r, kStyleNs, "data-style-name");
          if (own && data && attribute(r, kStyleNs, "family") == "table-cell") cell_styles_[*own] = *data;
          break;
        }
        if (ns == kStyleNs && name == "map" && style) {
          if (const auto target = attribute(r, kStyleNs, "apply-style-name")) style->maps.push_back(*target);
          break;
        }
        if (ns != kNumberNs) break;
        if (!style) {
          const auto own = attribute(r, kStyleNs, "name");
          if (!own || !start) break;
          if (name != "date-style" && name != "time-style" && name != "number-style" && name != "text-style" &&
              name != "percentage-style" && name != "currency-style" && name != "boolean-style")
            break;
          style = &data_styles_[*own];
          *style = DataStyle{};
          style_depth = depth;
          if (name == "date-style" || name == "time-style") {
            style->code.emplace();
            code = &*style->code;
          }
          break;
        }
        if (!code) break;
        if (name == "year") {
          *code += is_long(r) ? "yyyy" : "yy";
        } else if (name == "month") {
          const bool textual = attribute(r, kNumberNs, "textual") == "true";
          *code += textual ? (is_long(r) ? "mmmm" : "mmm") : (is_long(r) ? "mm" : "m");
        } else if (name == "day") {
          *code += is_long(r) ? "dd" : "d";
        } else if (name == "day-of-week") {
          *code += is_long(r) ? "dddd" : "ddd";
        } else if (name == "hours") {
          *code += is_long(r) ? "hh" : "h";
        } else if (name == "minutes") {
          *code += is_long(r) ? "mm" : "m";
        } else if (name == "seconds") {
          *code += is_long(r) ? "ss" : "s";
          const auto places = attribute(r, kNumberNs, "decimal-places");
          if (places && !places->empty() && places->size() <= 1 && (*places)[0] >= '1' && (*places)[0] <= '9') {
            *code += "." + std::string(std::size_t((*places)[0] - '0'), '0');
          }
        } else if (name == "am-pm") {
          *code += "AM/PM";
        } else if (name == "text" && start) {
          text_depth = depth;
          text.clear();
        }
        break;
      }
      case OdsXmlEvent::Text:
      case OdsXmlEvent::CData:
        if (text_depth != 0) {
          if (auto t = unescape_ods_xml(r.text())) text += *t;
        }
        break;
      case OdsXmlEvent::End:
        if (text_depth != 0 && depth == text_depth) {
          text_depth = 0;
          if (code) *code += literal(text);
        } else if (style && depth == style_depth) {
          style = nullptr;
          code = nullptr;
        }
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
}

std::optional<std::string> OdsDateStyles::format_of_cell_style(std::string_view cell_style) const {
  const auto cell = cell_styles_.find(cell_style);
  if (cell == cell_styles_.end()) return std::nullopt;
  std::string_view name = cell->second;
  for (int depth = 0; depth < kMaxMapDepth; ++depth) {
    const auto it = data_styles_.find(name);
    if (it == data_styles_.end()) return std::nullopt;
    if (it->second.code && !it->second.code->empty()) return it->second.code;
    // A style shown through its maps (a text style whose first map applies
    // a date style): the first mapped style decides.
    if (it->second.maps.empty()) return std::nullopt;
    name = it->second.maps.front();
  }
  return std::nullopt;
}

}  // namespace tavix
