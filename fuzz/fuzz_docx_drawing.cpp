// The drawing element readers of Word files (anchors, alternative text,
// shape properties, VML shapes, w14 text effects, chart parts): any XML,
// read inside a wrapper that declares the Word namespaces, reads without a
// crash; effects written and read again are stable, and a chart drawing
// stays within bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/docx_fragment.h"
#include "fuzz/fuzz_check.h"
#include "word/docx/detail/drawingml/chart_part.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "word/docx/detail/drawingml/shape_props_xml.h"
#include "word/docx/detail/wml/text_effects_xml.h"
#include "word/docx/detail/drawingml/vml_shapes.h"

using namespace tavix;

namespace {

// `once`, written from the input, read again inside the wrapper and written
// by `write_again` (from the wrapper element) must parse and come out the same.
template <class WriteAgain>
void check_stable(std::string_view input, const std::string& once, const char* unparsed, const char* unstable,
                  const WriteAgain& write_again) {
  if (once.empty()) return;
  auto again = parse_xml_tree(fuzz::in_namespaced_root("wrap", once));
  fuzz::check(again.has_value(), unparsed, input, once);
  const std::string twice = write_again(*again);
  fuzz::check(once == twice, unstable, once, twice);
}

void read_drawing(const XmlElement& e, std::string_view input) {
  (void)read_anchor_float(e);
  (void)read_alt_text(&e);
  (void)read_xfrm(&e);
  (void)read_xfrm_rotation(e);
  (void)read_drawing_color(e.children);
  (void)avlst_guide_value(e, "adj");
  if (auto warp = read_text_warp(e)) {
    std::string out;
    write_text_warp(out, *warp);
  }
  const word::ShapeEffects fx = read_effect_list(e);
  std::string once;
  write_effect_list(once, fx);
  check_stable(input, once, "written effect list does not parse", "effect list not stable", [](const XmlElement& wrap) {
    std::string twice;
    write_effect_list(twice, read_effect_list(*wrap.children.front().element()));
    return twice;
  });
  const std::string_view style = e.attr("style").value_or("");
  (void)float_from_vml_style(e, style, false);
  (void)vml_shape_type_number(e, nullptr, e.attr("type").value_or(""));
  (void)find_vml_textbox(e, 0);
  (void)read_vml_watermark(e);

  word::TextEffects effects;
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) (void)read_text_effect(*c, {}, effects);
  std::string first;
  write_text_effects(first, effects);
  check_stable(input, first, "written text effects do not parse", "text effects not stable",
               [](const XmlElement& wrap) {
                 word::TextEffects back;
                 for (const XmlNode& n : wrap.children)
                   if (const XmlElement* c = n.element()) (void)read_text_effect(*c, {}, back);
                 std::string second;
                 write_text_effects(second, back);
                 return second;
               });

  for (const auto& item : draw_chart_part(e, {}, 400, 300)) {
    if (const auto* t = std::get_if<word::GraphicItem::Text>(&item.v))
      fuzz::check(std::isfinite(t->rect[0]) && std::isfinite(t->rect[1]), "chart text off any position", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto tree = parse_xml_tree(fuzz::in_namespaced_root("wrap", input));
  if (!tree) return 0;
  for (const XmlNode& n : tree->children)
    if (const XmlElement* e = n.element()) read_drawing(*e, input);
  return 0;
}
