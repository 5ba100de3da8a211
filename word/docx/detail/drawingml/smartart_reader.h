// The drawing part of a SmartArt diagram (dsp:drawing) as the model's flat
// list of graphic items, scaled down (never up) to fit the diagram's frame:
// shapes in document order with groups flattened in place, each shape its
// picture, plain shape or outline path, then its wrapped text lines.
//
// Bounded for any input: groups 8 levels deep, 10,000 shapes, 50,000
// items (text lines included), coordinates within +-14400 points, EMU
// numbers within +-1e9. Nothing is reported; what cannot be read is left
// out.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/drawing.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kDiagramMaxGroupDepth = 8;
inline constexpr std::size_t kDiagramMaxShapes = 10'000;
inline constexpr std::size_t kDiagramMaxItems = 50'000;

// A relationship id of the drawing part to the picture it names, if any.
using DiagramPictureLookup = std::function<std::optional<std::string>(std::string_view rel_id)>;

// (x, y) -> (x * sx + tx, y * sy + ty).
struct DiagramTransform {
  double sx = 1, tx = 0, sy = 1, ty = 0;
};
struct DiagramRect {
  double x = 0, y = 0, cx = 0, cy = 0;
};
struct CollectedShape {
  DiagramTransform transform;
  const XmlElement* shape = nullptr;
  DiagramRect rect;
};

std::vector<word::GraphicItem> diagram_items_from_drawing(const XmlElement& root, std::span<const word::Rgb> theme_colors,
                                                          const DiagramPictureLookup& pictures, float width,
                                                          float height);
void collect_diagram_shapes(const XmlElement& tree, const DiagramTransform& transform, std::size_t depth,
                            std::vector<CollectedShape>& out);
std::optional<DiagramRect> read_xfrm(const XmlElement& xfrm);
void diagram_shape_items(const XmlElement& shape, const DiagramTransform& transform, const DiagramRect& rect,
                         std::span<const word::Rgb> theme_colors, float scale, const DiagramPictureLookup& pictures,
                         std::vector<word::GraphicItem>& items);
// Greedy word wrap with estimated widths (a character 0.55 x size); at
// most `max_lines` lines, the words after the last one dropped.
std::vector<std::string> wrap_text_lines(std::string_view text, std::size_t max_lines, float size, float width);

}  // namespace tavix
