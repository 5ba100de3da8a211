// VML style and extent editing of kept embedded objects.
#include "word/docx/detail/drawingml/vml_style.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/text/ascii.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "common/text/split.h"

namespace tavix {

namespace {

// NaN is tested by name because `v < 0` is false for it and would let it through.
float non_negative(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

// 72 points give 914400. The cap comes before the multiplication, so the result is at most
// 182880000.
std::int64_t emu_of(float points) {
  const float p = std::min(non_negative(points), 14400.0f);
  return static_cast<std::int64_t>(std::llround(static_cast<double>(p) * 12700.0));
}

}  // namespace

// The clamp also keeps the text short: "-14400.00" is the longest result and fits the buffer
// easily.
std::string css_points(float value) {
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -14400.0f, 14400.0f);
  // Two decimals whatever the C locale says a decimal point is.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 2).ptr;
  std::string s(buf, end);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The zeros before it go first: "72.50" ends as "72.5", while "100.00" becomes "100." and loses
  // its point here. That point also stops the loop from eating the zeros of 100.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Drops what rebuild_vml_style writes itself. A declaration without a colon has an empty key and
// is kept as it is.
bool keeps_style_declaration(std::string_view declaration, bool absolute) {
  if (ascii::trim(declaration).empty()) return false;
  const std::size_t colon = declaration.find(':');
  const std::string key =
      docx_detail::ascii_lowered(ascii::trim(colon == std::string_view::npos ? std::string_view() : declaration.substr(0, colon)));
  if (key == "flip" || key == "width" || key == "height" || key == "rotation") return false;
  // The new position goes into the margins alone. An old left or top that stayed would be added to
  // it when the style is read again.
  if (absolute && (key == "top" || key == "left" || key == "margin-top" || key == "margin-left")) return false;
  return true;
}

// Needs two passes, because position:absolute may come after the offsets whose fate it decides.
// Other declarations keep their text and order, and the new ones follow at the end.
std::string rebuild_vml_style(std::string_view style, const word::Float& anchor, float width, float height) {
  const std::vector<std::string_view> decls = split_at(style, ';');
  bool absolute = false;
  for (std::string_view d : decls) {
    const std::size_t colon = d.find(':');
    if (colon == std::string_view::npos) continue;
    if (docx_detail::equals_ignore_ascii_case(ascii::trim(d.substr(0, colon)), "position") &&
        docx_detail::equals_ignore_ascii_case(ascii::trim(d.substr(colon + 1)), "absolute")) {
      absolute = true;
    }
  }
  std::vector<std::string> out;
  for (std::string_view d : decls) {
    if (keeps_style_declaration(d, absolute)) out.emplace_back(d);
  }
  if (absolute) {
    out.push_back("margin-left:" + css_points(anchor.x) + "pt");
    out.push_back("margin-top:" + css_points(anchor.y) + "pt");
  }
  out.push_back("width:" + css_points(non_negative(width)) + "pt");
  out.push_back("height:" + css_points(non_negative(height)) + "pt");
  const word::Rotation r = anchor.rotation();
  // Written as plain degrees without a unit. Zero is left out, which also clears an old rotation,
  // since that was dropped above.
  if (r.angle != 0) out.push_back("rotation:" + css_points(r.angle));
  if (r.flip_h || r.flip_v) out.push_back(std::string("flip:") + (r.flip_h && r.flip_v ? "x y" : r.flip_h ? "x" : "y"));
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) joined += ';';
    joined += out[i];
  }
  return joined;
}

// Only changes cx and cy where they already exist; an element without them stays without them.
void set_extent_emu(XmlElement& element, float width, float height) {
  for (auto& [name, value] : element.attributes) {
    if (name == "cx") value = std::to_string(emu_of(width));
    if (name == "cy") value = std::to_string(emu_of(height));
  }
}

void set_attribute(XmlElement& element, std::string_view name, std::string_view value) {
  for (auto& [n, v] : element.attributes) {
    if (n == name) {
      v = std::string(value);
      return;
    }
  }
  // An empty value can blank an existing attribute but does not create a new one.
  if (!value.empty()) element.attributes.emplace_back(std::string(name), std::string(value));
}

bool is_decorative_ext(const XmlElement& element) {
  const auto uri = element.attr("uri");
  if (!uri || uri->size() != DECORATIVE_EXT_URI.size() || !docx_detail::equals_ignore_ascii_case(*uri, DECORATIVE_EXT_URI)) {
    return false;
  }
  for (const XmlNode& n : element.children) {
    const XmlElement* d = n.element();
    // Compares the local name, so the namespace prefix does not matter. A child with a missing or
    // false val does not end the search.
    if (!d || d->local_name() != "decorative") continue;
    const auto val = d->attr("val");
    if (val && !docx_detail::is_false_token(*val)) return true;
  }
  return false;
}

}  // namespace tavix
