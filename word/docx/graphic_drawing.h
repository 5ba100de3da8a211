// The drawings of charts and SmartArt diagrams made in the editor, for the
// engine's chart and SmartArt commands: each is made by writing the
// record as the part a Word file holds and reading that part back, so a
// graphic made by a command is drawn exactly like the same graphic read
// from a saved file.
#pragma once

#include <span>
#include <vector>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/doc/smart_art.h"

namespace tavix {

// The chart drawn in a width x height box (points) with the document's
// theme colours; empty when its part cannot be read back.
std::vector<word::GraphicItem> chart_drawing(const word::ChartSpec& spec, std::span<const word::Rgb> theme_colors,
                                             float width, float height);

// The diagram laid out by its layout in a width x height box (points);
// empty when its drawing part cannot be read back.
std::vector<word::GraphicItem> smart_art_drawing(const word::SmartArtSpec& spec,
                                                 std::span<const word::Rgb> theme_colors, float width, float height);

}  // namespace tavix
