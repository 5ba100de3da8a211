/*
 * Passes a chart or SmartArt specification, the theme colours and the size on to the matching
 * preview builder and returns its items, so that callers need neither builder's header.
 */
#include "word/docx/graphic_drawing.h"

#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"

namespace tavix {

std::vector<word::GraphicItem> chart_drawing(const word::ChartSpec& spec, std::span<const word::Rgb> theme_colors,
                                             float width, float height) {
  return chart_preview_items(spec, theme_colors, width, height);
}

std::vector<word::GraphicItem> smart_art_drawing(const word::SmartArtSpec& spec,
                                                 std::span<const word::Rgb> theme_colors, float width, float height) {
  return smartart_preview_items(spec, theme_colors, width, height);
}

}  // namespace tavix
