// Drawing records of the word-processing model.
//
// A `Graphic` is a finished vector drawing (a chart, a SmartArt diagram or an
// ink drawing) held as a flat list of items that layout paints without
// knowing the chart, diagram or ink model, next to the structured source it
// came from. Its `source`, `smart_art` and `chart` are shared handles, so
// copying a graphic (undo snapshots, fragment copies) shares them; equality
// still compares them by value. Floating-point fields compare with IEEE
// equality: an item holding a NaN equals nothing, not even its copy.
//
// `ShapeExtra` carries the less common properties of a drawn shape (its id
// as a connector target, WordArt warp, glued connector ends, arrowheads,
// rounded-corner adjust value, dash style); most shapes leave it at its
// default, `is_empty`.
//
// This header also brings the records drawings are made of: freeform and
// ink paths, shape effects and gradient stops, dash styles, text warps and
// SmartArt descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/chart/path_segment.h"
#include "word/doc/boxed.h"
#include "word/doc/char_props.h"
#include "word/doc/enum_names.h"
#include "word/doc/freeform.h"
#include "word/doc/line_dash.h"
#include "word/doc/shape_effects.h"
#include "word/doc/smart_art.h"
#include "word/doc/text_warp.h"

namespace tavix::word {

enum class ShapeKind : std::uint8_t;  // with its names in inline_object.h
struct ChartSpec;                      // the document chart model

enum class GraphicKind : std::uint8_t { Chart, Diagram, Ink };
TAVIX_WORD_ENUM_NAMES(GraphicKind, "chart", "diagram", "ink");

enum class GraphicTextAlign : std::uint8_t { Left, Center, Right };
TAVIX_WORD_ENUM_NAMES(GraphicTextAlign, "left", "center", "right");

// A path segment, the same record the chart figures are drawn with.
using PathSeg = chart::FigureSeg;

struct GraphicItem {
  struct Shape {
    std::array<float, 4> rect{};  // x, y, width, height
    ShapeKind kind{};
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  struct Path {
    std::vector<PathSeg> segs;
    std::optional<Rgb> fill;    // none: not filled
    std::optional<Rgb> stroke;  // none: not stroked
    float stroke_width = 0;
    friend bool operator==(const Path&, const Path&) = default;
  };
  struct Text {
    std::array<float, 4> rect{};
    std::string text;
    float size = 0;
    Rgb color;
    bool bold = false;
    GraphicTextAlign align = GraphicTextAlign::Left;
    std::optional<std::string> font;
    // Degrees clockwise on the page about the rectangle's centre (a chart's
    // value-axis title reads bottom to top at 270); 0 keeps the text level.
    float rotation = 0;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Image {
    std::array<float, 4> rect{};
    std::string media;  // a picture name of the document's media store
    friend bool operator==(const Image&, const Image&) = default;
  };

  std::variant<Shape, Path, Text, Image> v;
  friend bool operator==(const GraphicItem&, const GraphicItem&) = default;
};

struct EmbeddedRef {
  std::string id;      // the relationship id the markup uses
  std::string kind;    // the relationship type
  std::string target;  // part name or address
  bool external = false;
  friend bool operator==(const EmbeddedRef&, const EmbeddedRef&) = default;
};

// A drawing part's markup as read, with the relationships it uses, kept to
// write the drawing back unchanged.
struct Embedded {
  std::string xml;
  std::vector<EmbeddedRef> refs;
  friend bool operator==(const Embedded&, const Embedded&) = default;
};

struct Graphic {
  GraphicKind kind = GraphicKind::Chart;
  std::vector<GraphicItem> items;
  float w = 0;
  float h = 0;
  SharedBox<Embedded> source;         // empty: absent
  SharedBox<SmartArtSpec> smart_art;  // empty: absent
  SharedBox<ChartSpec> chart;         // empty: absent

  friend bool operator==(const Graphic&, const Graphic&) = default;
};

// The shape and connection site a connector end is glued to.
struct ConnEnd {
  std::uint32_t id = 0;
  std::uint32_t site = 0;
  friend bool operator==(const ConnEnd&, const ConnEnd&) = default;
};

struct ShapeExtra {
  std::uint32_t id = 0;  // as a connection target; 0: none
  std::optional<TextWarp> warp;
  std::optional<ConnEnd> start;
  std::optional<ConnEnd> end;
  bool arrow_start = false;
  bool arrow_end = false;
  std::optional<float> corner;  // rounded-rectangle adjust, 1/100000 of the shorter side
  LineDash dash;
  // The opacity of a solid fill, 0..1 (below 1 when set); unset: opaque.
  std::optional<float> fill_alpha;

  friend bool operator==(const ShapeExtra&, const ShapeExtra&) = default;

  // Every field at its default; the shape's JSON then leaves "extra" out.
  bool is_empty() const;
};

}  // namespace tavix::word
