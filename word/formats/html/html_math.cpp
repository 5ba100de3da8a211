#include "word/formats/html/html_math.h"

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/doc/text_filters.h"

namespace tavix::formats {

namespace {

constexpr int kMathTextDepth = 64;

const std::string* attribute(const HtmlNode& node, std::string_view name) {
  for (const auto& [n, v] : node.attributes)
    if (n == name) return &v;
  return nullptr;
}

// The texts below the node in document order, annotations left out.
void text_content(const HtmlNode& node, int depth, std::string& out) {
  if (depth > kMathTextDepth) return;
  for (const HtmlNode& child : node.children) {
    if (child.is_text) {
      out += child.text;
    } else {
      const std::string_view local = local_name(child.name);
      if (local == "annotation" || local == "annotation-xml") continue;
      text_content(child, depth + 1, out);
    }
  }
}

std::string all_text(const HtmlNode& node) {
  std::string out;
  for (const HtmlNode& child : node.children) {
    if (child.is_text) out += child.text;
    else out += all_text(child);
  }
  return out;
}

// Without U+0000..U+001F and U+007F..U+009F, trimmed.
std::string cleaned(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode(text, i);
    const bool control = d.valid && (d.code < 0x20 || (d.code >= 0x7F && d.code <= 0x9F));
    if (!control) out.append(text, i, d.length);
    i += d.length;
  }
  return std::string(word::trim_whitespace(out));
}

std::optional<std::string> unicodemath_annotation(const HtmlNode& math) {
  for (const HtmlNode& child : math.children) {
    if (child.is_text || local_name(child.name) != "semantics") continue;
    for (const HtmlNode& a : child.children) {
      if (a.is_text || local_name(a.name) != "annotation") continue;
      const std::string* encoding = attribute(a, "encoding");
      if (!encoding || !ascii::iequal(*encoding, "application/x-unicodemath")) continue;
      std::string text = all_text(a);
      if (!word::trim_whitespace(text).empty()) return text;
    }
    break;
  }
  return std::nullopt;
}

}  // namespace

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<MathReading> read_mathml_element(const HtmlNode& math) {
  MathReading reading;
  if (const std::string* d = attribute(math, "display")) reading.display = ascii::iequal(*d, "block");
  else if (const std::string* m = attribute(math, "mode")) reading.display = ascii::iequal(*m, "display");
  std::string text;
  if (auto annotation = unicodemath_annotation(math)) text = std::move(*annotation);
  else text_content(math, 0, text);
  reading.linear = cleaned(text);
  if (reading.linear.empty()) return std::nullopt;
  return reading;
}

}  // namespace tavix::formats
