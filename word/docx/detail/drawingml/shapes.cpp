/*
 * Maps names, type numbers and attribute texts from DrawingML and VML onto the model's shape
 * kinds, paints, dashes and ink data. VML type numbers are turned into a preset name first, so
 * both formats meet in the one kPresets table. For fill and line, the shape's own properties are
 * weighed against the style's references, with the theme colours passed in by the caller. The text
 * parsers give nullopt for what they cannot read. Calls share nothing but constant tables.
 */
#include "word/docx/detail/drawingml/drawing_geometry.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/drawingml/shapes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::ShapeKind;

namespace {

struct PresetRow {
  std::string_view name;
  ShapeKind kind;
};

// Several presets fold into one kind, so the kind does not tell which preset was read: cloud and
// donut both become Ellipse. The lookup is exact and case-sensitive, and a name without a row,
// "rect" included, ends as Rectangle in shape_kind_from_preset. A name added to vml_preset
// therefore needs a row here too.
constexpr PresetRow kPresets[] = {
    {"roundRect", ShapeKind::RoundedRectangle}, {"round1Rect", ShapeKind::RoundedRectangle},
    {"round2SameRect", ShapeKind::RoundedRectangle}, {"round2DiagRect", ShapeKind::RoundedRectangle},
    {"snipRoundRect", ShapeKind::RoundedRectangle}, {"plaque", ShapeKind::RoundedRectangle},
    {"flowChartAlternateProcess", ShapeKind::RoundedRectangle}, {"flowChartTerminator", ShapeKind::RoundedRectangle},
    {"wedgeRoundRectCallout", ShapeKind::RoundedRectangle}, {"ellipse", ShapeKind::Ellipse},
    {"cloud", ShapeKind::Ellipse}, {"donut", ShapeKind::Ellipse}, {"cloudCallout", ShapeKind::Ellipse},
    {"wedgeEllipseCallout", ShapeKind::Ellipse}, {"flowChartConnector", ShapeKind::Ellipse},
    {"flowChartOnlineStorage", ShapeKind::Ellipse}, {"flowChartOr", ShapeKind::FlowchartOr},
    {"triangle", ShapeKind::Triangle}, {"flowChartMerge", ShapeKind::Triangle}, {"flowChartExtract", ShapeKind::Triangle},
    {"rtTriangle", ShapeKind::RightTriangle}, {"diamond", ShapeKind::Diamond}, {"flowChartDecision", ShapeKind::Diamond},
    {"line", ShapeKind::Line}, {"lineInv", ShapeKind::Line}, {"rightArrow", ShapeKind::Arrow},
    {"leftArrow", ShapeKind::Arrow}, {"upArrow", ShapeKind::Arrow}, {"downArrow", ShapeKind::Arrow},
    {"leftRightArrow", ShapeKind::Arrow}, {"upDownArrow", ShapeKind::Arrow}, {"notchedRightArrow", ShapeKind::Arrow},
    {"stripedRightArrow", ShapeKind::Arrow}, {"star4", ShapeKind::Star}, {"star5", ShapeKind::Star},
    {"star6", ShapeKind::Star}, {"star7", ShapeKind::Star}, {"star8", ShapeKind::Star}, {"star10", ShapeKind::Star},
    {"star12", ShapeKind::Star}, {"star16", ShapeKind::Star}, {"star24", ShapeKind::Star}, {"star32", ShapeKind::Star},
    {"heart", ShapeKind::Heart}, {"straightConnector1", ShapeKind::StraightConnector},
    {"bentConnector2", ShapeKind::ElbowConnector}, {"bentConnector3", ShapeKind::ElbowConnector},
    {"bentConnector4", ShapeKind::ElbowConnector}, {"bentConnector5", ShapeKind::ElbowConnector},
    {"curvedConnector2", ShapeKind::CurvedConnector}, {"curvedConnector3", ShapeKind::CurvedConnector},
    {"curvedConnector4", ShapeKind::CurvedConnector}, {"curvedConnector5", ShapeKind::CurvedConnector},
};

// Every path returns a name, since default gives "rect"; shape_kind_from_vml_type relies on that
// when it dereferences the result unchecked. Numbers that are to give no kind must be rejected
// there, before this call.
std::optional<std::string_view> vml_preset(int64_t t) {
  switch (t) {
    case 2: return "roundRect";
    case 3: return "ellipse";
    case 4: return "diamond";
    case 5: return "triangle";
    case 6: return "rtTriangle";
    case 12: return "star5";
    case 13: return "rightArrow";
    case 20: case 32: return "line";
    case 21: return "plaque";
    case 23: return "donut";
    case 33: return "bentConnector2";
    case 34: return "bentConnector3";
    case 35: return "bentConnector4";
    case 36: return "bentConnector5";
    case 37: return "curvedConnector2";
    case 38: return "curvedConnector3";
    case 39: return "curvedConnector4";
    case 40: return "curvedConnector5";
    case 58: return "star8";
    case 59: return "star16";
    case 60: return "star32";
    case 92: return "star24";
    case 187: return "star4";
    case 62: return "wedgeRoundRectCallout";
    case 63: return "wedgeEllipseCallout";
    case 66: return "leftArrow";
    case 67: return "downArrow";
    case 68: return "upArrow";
    case 69: return "leftRightArrow";
    case 70: return "upDownArrow";
    case 74: return "heart";
    case 93: return "stripedRightArrow";
    case 94: return "notchedRightArrow";
    case 106: return "cloudCallout";
    case 110: return "flowChartDecision";
    case 116: return "flowChartTerminator";
    case 120: return "flowChartConnector";
    case 127: return "flowChartExtract";
    case 128: return "flowChartMerge";
    case 130: return "flowChartOnlineStorage";
    case 176: return "flowChartAlternateProcess";
    default: return "rect";
  }
}

// The colour names VML writes most; the full table belongs to the
// drawing colour routines.
struct NamedColour {
  std::string_view name;
  word::Rgb rgb;
};
// Names must be in lower case here, because colour_name lowers only the text it looks up.
constexpr NamedColour kNames[] = {
    {"black", {0, 0, 0}},       {"white", {255, 255, 255}}, {"red", {255, 0, 0}},      {"lime", {0, 255, 0}},
    {"blue", {0, 0, 255}},      {"cyan", {0, 255, 255}},    {"aqua", {0, 255, 255}},   {"gray", {128, 128, 128}},
    {"grey", {128, 128, 128}},  {"navy", {0, 0, 128}},      {"teal", {0, 128, 128}},   {"pink", {255, 192, 203}},
    {"gold", {255, 215, 0}},    {"green", {0, 128, 0}},     {"yellow", {255, 255, 0}}, {"silver", {192, 192, 192}},
    {"maroon", {128, 0, 0}},    {"purple", {128, 0, 128}},  {"fuchsia", {255, 0, 255}}, {"olive", {128, 128, 0}},
};

std::optional<word::Rgb> colour_name(std::string_view name) {
  const std::string lower = docx_detail::ascii_lowered(name);
  for (const NamedColour& n : kNames) {
    if (n.name == lower) return n.rgb;
  }
  return std::nullopt;
}

bool hex_digits(std::string_view s) {
  // The empty test is needed because find_first_not_of gives npos for an empty text as well.
  return !s.empty() && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// The words are views, not copies, so the text behind s must outlive the result.
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> out;
  docx_detail::for_each_token(s, [&](std::string_view w) {
    out.push_back(w);
    return true;
  });
  return out;
}

}  // namespace

ShapeKind shape_kind_from_preset(std::string_view preset) {
  for (const PresetRow& r : kPresets) {
    if (r.name == preset) return r.kind;
  }
  return ShapeKind::Rectangle;
}

std::optional<ShapeKind> shape_kind_from_vml_type(int64_t t) {
  // These numbers must be turned away first, because vml_preset would make "rect" of them. After
  // 202 the rest go by name: 12 gives "star5" and then Star, 1 gives "rect" and then Rectangle.
  if (t <= 0 || t == 75 || t == 201 || (t >= 24 && t <= 31) || (t >= 136 && t <= 175) || t > 202) return std::nullopt;
  if (t == 202) return ShapeKind::TextBox;
  return shape_kind_from_preset(*vml_preset(t));
}

std::optional<word::LineDash> line_dash_of(const XmlElement& line) {
  // A custom dash shuts out a preset one: with a:custDash present, a:prstDash is not looked at,
  // even when no stops could be read.
  if (const XmlElement* cust = line.child("a:custDash")) {
    std::vector<word::DashStop> stops;
    for (const auto& [d, sp] : read_dash_stops(*cust)) stops.push_back({d, sp});
    if (stops.empty()) return std::nullopt;
    return word::LineDash::custom(std::move(stops));
  }
  const XmlElement* preset = line.child("a:prstDash");
  const auto val = preset ? preset->attr("val") : std::nullopt;
  if (!val) return std::nullopt;
  // A name that is no preset ("solid" among them) states no dash.
  word::LineDash dash = word::LineDash::from_preset_name(*val);
  if (dash.is_solid()) return std::nullopt;
  return dash;
}

namespace {

// The colour a style reference holds.
std::optional<word::Rgb> reference_colour(const XmlElement& ref, std::span<const word::Rgb> theme) {
  for (const XmlNode& n : ref.children)
    if (const XmlElement* c = n.element(); c && is_color_element(c->name)) return drawing_colour_value(*c, theme);
  return std::nullopt;
}

// A reference's idx; 0 when it has none that reads.
int64_t reference_index(const XmlElement* ref) {
  // 0 covers a missing reference, a missing idx and one that does not parse. Callers test for > 0,
  // so in all these cases the style gives nothing.
  return ref ? parse_xml_int(ref->attr("idx").value_or("")).value_or(0) : 0;
}

bool has_colour_fill(const XmlElement& e) {
  return e.child("a:gradFill") || e.child("a:pattFill") || e.child("a:solidFill");
}

// Text nodes do not count, so an element holding only white space is treated as empty.
bool has_element_children(const XmlElement& e) {
  return std::any_of(e.children.begin(), e.children.end(), [](const XmlNode& n) { return n.element() != nullptr; });
}

// The theme's line widths by a line reference's idx.
float theme_line_width(int64_t index) { return index <= 1 ? 0.5f : index == 2 ? 1.0f : 1.5f; }

}  // namespace

// The shape's own properties win over the style, decided separately for fill and line. Either
// pointer may be null, and fill or line stays empty where neither source gives a colour.
ShapePaint shape_fill_and_line(const XmlElement* properties, const XmlElement* style, std::span<const word::Rgb> theme) {
  ShapePaint paint;
  const XmlElement* fill_ref = style ? style->child("a:fillRef") : nullptr;
  const XmlElement* line_ref = style ? style->child("a:lnRef") : nullptr;
  // a:noFill and a:blipFill count as an own fill though they give no colour: they have to block
  // the style's reference, or a shape set to no fill would take the theme's colour.
  const bool own_fill = properties && (properties->child("a:noFill") || properties->child("a:blipFill") || has_colour_fill(*properties));
  if (own_fill) {
    // A picture is no colour.
    if (!properties->child("a:noFill") && !properties->child("a:blipFill")) paint.fill = element_fill_colour(*properties, theme);
  } else if (fill_ref && reference_index(fill_ref) > 0) {
    paint.fill = reference_colour(*fill_ref, theme);
  }
  const XmlElement* ln = properties ? properties->child("a:ln") : nullptr;
  const int64_t line_index = reference_index(line_ref);
  std::optional<float> width;
  // An a:ln that sets only a width or a dash does not decide the colour; the style's reference
  // still does, in the next branch.
  if (ln && has_element_children(*ln) && (ln->child("a:noFill") || has_colour_fill(*ln))) {
    if (!ln->child("a:noFill")) paint.line = element_fill_colour(*ln, theme);
    // Even when the shape states its own line paint, the reference supplies the default width: idx
    // 2 gives 1 point.
    if (line_ref && line_index > 0) width = theme_line_width(line_index);
  } else if (line_ref && line_index > 0) {
    paint.line = reference_colour(*line_ref, theme);
    width = theme_line_width(line_index);
  }
  if (ln) {
    // The shape's own w replaces the theme's width; one that is missing, unreadable or not finite
    // leaves it as it was.
    if (auto w = parse_xml_float(ln->attr("w").value_or(""), 12700.0f); w && std::isfinite(*w)) width = *w;
  }
  // Neither source gave a width: a line with a colour gets 0.75 points, one without gets 0.
  if (!width) width = paint.line ? 0.75f : 0.0f;
  paint.line_width = std::clamp(*width, 0.0f, 100.0f);
  return paint;
}

// Opacity as a fraction, not a percentage: an alpha of 25000 gives 0.25. Without a solid fill, a
// colour element or a readable alpha the result is 1, opaque. The first element child is taken as
// the colour, whatever its name.
float solid_fill_opacity(const XmlElement& properties) {
  const XmlElement* fill = properties.child("a:solidFill");
  if (!fill) return 1.0f;
  const XmlElement* colour = nullptr;
  for (const XmlNode& n : fill->children) {
    if ((colour = n.element())) break;
  }
  const XmlElement* alpha = colour ? colour->child("a:alpha") : nullptr;
  const auto val = alpha ? alpha->attr("val") : std::nullopt;
  const auto v = val ? parse_xml_int(*val) : std::nullopt;
  if (!v) return 1.0f;
  return float(std::clamp<int64_t>(*v, 0, 100000)) / 100000.0f;
}

std::optional<word::Rgb> parse_vml_colour(std::string_view text) {
  const std::string_view t = docx_detail::trim_unicode(text);
  std::optional<std::string_view> inner;
  if (t.size() > 3 && t.starts_with("rgb(")) inner = t.substr(4);
  else if (t.size() > 4 && t.starts_with("rgba(")) inner = t.substr(5);
  if (inner) {
    std::string_view body = *inner;
    while (body.ends_with(')')) body.remove_suffix(1);
    // Only a list of exactly three components is used; with another count the text goes on to the
    // word rules below.
    if (const auto c = parse_colour_components(body); c.size() == 3) return word::Rgb{c[0], c[1], c[2]};
  }
  const auto words = words_of(t);
  if (words.empty()) return std::nullopt;
  // Only the first word counts, so "#ff0000 [3204]" reads as ff0000. The '#' is optional, and hex
  // digits are tried before colour names.
  std::string_view word = words[0];
  if (word.starts_with('#')) word.remove_prefix(1);
  // The short form doubles each digit: f80 stands for ff8800.
  if (word.size() == 3 && hex_digits(word)) return word::Rgb::parse_hex(double_hex_digits(word));
  if (word.size() == 6 && hex_digits(word)) return word::Rgb::parse_hex(word);
  return colour_name(word);
}

// Both notations end as thousandths of a percent: "62.5%" gives 62.5 * 1000 = 62500, and the plain
// integer "62500" is taken as it stands. An empty text gives nullopt.
std::optional<uint32_t> parse_drawing_percentage(std::string_view text) {
  const std::string_view t = docx_detail::trim_unicode(text);
  if (t.empty()) return std::nullopt;
  if (t.ends_with('%')) {
    std::string_view num = t.substr(0, t.size() - 1);
    bool negative = false;
    // from_chars takes no leading plus, so the sign is cut off here and applied after parsing.
    if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
      negative = num[0] == '-';
      num.remove_prefix(1);
    }
    double v = 0;
    const auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
    if (num.empty() || ec != std::errc() || p != num.data() + num.size()) return std::nullopt;
    if (negative) v = -v;
    const double scaled = v * 1000.0;
    // from_chars also accepts inf and nan, and casting a value outside uint32_t is undefined, so
    // the range is checked before the cast. "-5%" is refused, while "-0%" passes as 0.
    if (!std::isfinite(scaled) || scaled < 0 || scaled > 4294967295.0) return std::nullopt;
    return uint32_t(std::round(scaled));
  }
  std::string_view digits = t;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // Without a percent sign, a decimal point or a minus is refused. Digits too large for uint32_t
  // pass this test but fail in from_chars below.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint32_t v = 0;
  const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::optional<word::InkTool> ink_tool_from_drawing_name(std::string_view name) {
  const auto words = words_of(name);
  // The size test must come before words[1] is read. "Ink" has to match exactly, case included,
  // and words after the second are ignored.
  if (words.size() < 2 || words[0] != "Ink") return std::nullopt;
  return word::ink_tool_from_name(words[1]);
}

std::optional<uint32_t> ink_index_from_drawing_name(std::string_view name) {
  const auto words = words_of(name);
  // The search starts at the fourth word, so "Ink Pen Stroke #7" gives 7 but "Ink Pen #7" gives
  // nullopt. A lone "#", a "#x" or a number too large for uint32_t is passed over, and the first
  // readable number wins.
  for (std::size_t i = 3; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (!w.starts_with('#')) continue;
    w.remove_prefix(1);
    if (w.starts_with('+')) w.remove_prefix(1);
    if (w.empty() || w.find_first_not_of("0123456789") != std::string_view::npos) continue;
    uint32_t v = 0;
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec == std::errc() && p == w.data() + w.size()) return v;
  }
  return std::nullopt;
}

}  // namespace tavix
