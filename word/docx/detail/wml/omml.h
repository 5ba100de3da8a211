// Office Math Markup read into the model's equation records: the node tree
// of an "m:oMath" (its own markup kept beside it for writing back), the
// justification of an "m:oMathPara", the document's "m:mathPr", and the
// colour every run of an equation shares. Structure nested beyond 64 levels
// is read as empty lists; the outer structure is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/math.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::uint32_t kMathMaxDepth = 64;

word::Math read_omath(const XmlElement& omath, word::MathJc jc);
word::MathJc read_math_para_jc(const XmlElement& omath_para);
// Appends what `element` stands for (zero or more nodes) to `out`.
void read_math_node(const XmlElement& element, std::uint32_t depth, word::MList& out);
word::MathProps read_math_props(const XmlElement& math_pr);

// The children of the first child named `name`, two levels deeper.
word::MList read_math_arg(const XmlElement& parent, std::string_view name, std::uint32_t depth);
word::MList read_math_children(const XmlElement& element, std::uint32_t depth);
std::vector<word::MList> read_math_arguments(const XmlElement& element, std::uint32_t depth);
std::vector<std::vector<word::MList>> read_matrix_rows(const XmlElement& matrix, std::uint32_t depth);

// `m:val`, trimmed: absent is on; "0", "off", "false", "False", "FALSE" off.
bool math_on_off(const XmlElement& element);

// When every run of the equation has one and the same colour: that colour,
// and every run's colour cleared. Otherwise none, the equation unchanged.
std::optional<word::Rgb> equation_uniform_color(word::Math& math);

// Numbers the rows of a display equation that is one equation array:
// every row holding the number mark "#" in a plain run advances the
// counter (saturating), and a row ending in the bare mark gets the number
// as a parenthesised delimiter after it. The numbered copy, or none when
// no row changed (the counter may still have advanced).
std::optional<word::MList> number_equation_rows(const word::MList& math, bool display, std::uint32_t& counter);

// Appends the equation as Office Math markup: "m:oMath", inside
// "m:oMathPara" for a display equation (with "m:jc" unless the
// justification is the default centerGroup). Kept markup is written back as
// it stands when the run's colour is the colour its own runs share (or both
// are none); otherwise the tree is written, each run without a colour taking
// the run's. An empty tree is `source` read as linear text.
void write_equation(std::string& out, std::string_view source, bool display, const word::Math& math,
                    std::optional<word::Rgb> run_color);
// The elements of `nodes` at `depth`; lists deeper than 64 are left out.
void write_math_nodes(std::string& out, const word::MList& nodes, std::uint32_t depth);
// An empty element `name` whose "m:val" is the character, empty for the
// no-character value 0xFFFFFFFF.
void write_char_val(std::string& out, std::string_view name, char32_t cp);
// Kept markup inside a dummy root declaring the main document's namespaces,
// so that it parses on its own.
std::string wrap_omml_fragment(std::string_view kept);

// Appends the document's equation settings as "m:mathPr": the binary
// operator breaks always, then "m:wrapRight" or the wrap indent in
// twentieths of a point (0 to 1584 points; 72 when not a number).
void write_math_props(std::string& out, const word::MathProps& props);

}  // namespace tavix
