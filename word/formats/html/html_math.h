// MathML inside HTML: the small element trees the HTML reader gathers for
// each math element, read into one equation's linear text by the MathML
// reader (mathml/mathml_reader.h).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "word/formats/html/html_tokens.h"

namespace tavix::formats {

struct HtmlNode {
  std::string name;  // elements: as the tokenizer gave it
  HtmlAttributes attributes;
  std::vector<HtmlNode> children;
  std::string text;  // text nodes: decoded, white space as written
  bool is_text = false;
};

struct MathReading {
  std::string linear;
  bool display = false;
};

// The part of a name after its last ":".
std::string_view local_name(std::string_view name);
// None when the cleaned text is empty (the MathML reader).
std::optional<MathReading> read_mathml_element(const HtmlNode& math);

}  // namespace tavix::formats
