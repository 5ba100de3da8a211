// SmartArt diagrams of the model (a SmartArtSpec: items, layout, colours)
// generated as the drawing part word processors show: a fixed geometric
// construction per layout gives the shapes (connectors and arrows first,
// boxes on top), one main font size is fitted to every box, and the shapes
// are written as dsp:sp elements with absolute EMU positions. The same
// generator gives the engine its preview items, through the drawing reader,
// so a diagram made in the editor is drawn exactly like one read back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "word/doc/drawing.h"
#include "word/doc/smart_art.h"

namespace tavix {

struct DiagramFill {
  enum class Kind : std::uint8_t { None, Accent, Light };
  Kind kind = Kind::None;
  int accent = 1;                  // 1..6
  std::optional<std::int32_t> tint;  // thousandths of a percent
  static DiagramFill none() { return {}; }
  static DiagramFill light() { return {Kind::Light, 1, std::nullopt}; }
  static DiagramFill of_accent(int accent, std::optional<std::int32_t> tint = std::nullopt) {
    return {Kind::Accent, accent, tint};
  }
  friend bool operator==(const DiagramFill&, const DiagramFill&) = default;
};

struct DiagramParagraph {
  std::string text;
  bool detail = false;  // a descendant's line inside its ancestor's box
  friend bool operator==(const DiagramParagraph&, const DiagramParagraph&) = default;
};

struct DiagramShape {
  std::optional<std::int64_t> adjust;
  std::vector<DiagramParagraph> paragraphs;
  std::optional<std::int32_t> alpha;  // of the fill only
  DiagramFill fill;
  DiagramFill outline;
  std::string geometry;
  float x = 0, y = 0, width = 0, height = 0;
  float text_x = 0, text_y = 0, text_width = 0, text_height = 0;
  float rotation = 0;
  float outline_width = 0;
  bool flip_h = false;
  bool dark_text = false;
};

// "{5743A57A-0000-4000-8000-" + 12 upper-case hex digits + "}".
std::string diagram_model_id(std::uint64_t n);

// The item's own text, then with `with_descendants` one "• " detail line
// per descendant; one empty paragraph for an index past the list.
std::vector<DiagramParagraph> item_paragraphs(const word::SmartArtSpec& spec, std::size_t index,
                                              bool with_descendants);
// The shapes of the layout in a width x height diagram (both at least 1).
std::vector<DiagramShape> diagram_layout_shapes(const word::SmartArtSpec& spec, float width, float height);
// The main font size: 24, 23.5 ... 5.5, the first at which every text fits;
// 5 when none does.
float fit_diagram_font_size(std::span<const DiagramShape> shapes);
void write_diagram_fill(std::string& out, const DiagramFill& fill, std::optional<std::int32_t> alpha);

std::string write_smartart_drawing(const word::SmartArtSpec& spec, float width, float height);
// The drawing part as the package carries it: the drawing above with an
// empty shape as large as the diagram underneath its shapes, so that readers
// which size the drawing by its shapes keep them where they stand.
std::string write_smartart_drawing_part(const word::SmartArtSpec& spec, float width, float height);
std::vector<word::GraphicItem> smartart_preview_items(const word::SmartArtSpec& spec,
                                                      std::span<const word::Rgb> theme_colors, float width,
                                                      float height);

}  // namespace tavix
