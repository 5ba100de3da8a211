/*
 * Appends the fill and dash elements of a drawing to a string the caller owns, and builds an
 * object's text label. The two writers add whole elements at the end of the string, so the order
 * of the calls is the order of the elements in the XML.
 */
#include "word/docx/detail/drawingml/drawing_fill_xml.h"

#include <algorithm>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

void write_fill_color(std::string& out, const std::optional<word::Rgb>& color) {
  if (!color) {
    write_empty_element(out, "a:noFill");
    return;
  }
  write_start_tag(out, "a:solidFill");
  write_empty_element(out, "a:srgbClr", {{"val", color->to_hex()}});
  write_end_tag(out, "a:solidFill");
}

void write_line_dash(std::string& out, const word::LineDash& dash) {
  if (dash.kind == word::LineDashKind::Solid) return;
  if (dash.kind != word::LineDashKind::Custom) {
    write_empty_element(out, "a:prstDash", {{"val", std::string(word::LineDash::preset_name(dash.kind))}});
    return;
  }
  // Leaving before the start tag keeps an a:custDash without stops out of the output.
  if (dash.stops.empty()) return;
  write_start_tag(out, "a:custDash");
  const std::size_t n = std::min(dash.stops.size(), word::DASH_MAX_PAIRS);
  for (std::size_t i = 0; i < n; ++i)
    write_empty_element(out, "a:ds",
                        {{"d", docx_detail::decimal(uint64_t(dash.stops[i].dash))},
                         {"sp", docx_detail::decimal(uint64_t(dash.stops[i].space))}});
  write_end_tag(out, "a:custDash");
}

std::string object_label(LabelKind kind, const std::optional<InkLabel>& ink, std::string_view name) {
  // Ink whose tool is unknown falls through to the "Shape " label, and its number is then left out
  // too.
  if (kind == LabelKind::Ink && ink && ink->tool) {
    std::string label = "Ink ";
    // There is no default: an InkTool value without a case would leave two spaces before the name.
    switch (*ink->tool) {
      case word::InkTool::Pen: label += "Pen"; break;
      case word::InkTool::Pencil: label += "Pencil"; break;
      case word::InkTool::Highlighter: label += "Highlighter"; break;
    }
    label += ' ';
    label += name;
    if (ink->numbered) {
      label += " #";
      label += docx_detail::decimal(uint64_t(ink->number));
    }
    return label;
  }
  std::string label = "Shape ";
  label += name;
  return label;
}

}  // namespace tavix
