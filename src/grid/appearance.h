// How a cell looks: the style it is drawn with once conditional formats are
// laid over its own style, its fill colour, how each border side is
// painted, how its text is laid out and placed, and the rule that turns a
// fill-handle drag into a target range. Plain decisions shared by the
// grid's drawing, its pointer input and the exporters.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"
#include "src/paint/painter.h"

namespace tavix::grid {

using paint::Rgba;

// The outcome of the conditional formats for one cell. `present` false:
// no rule applied and nothing below counts.
struct CfResult {
  bool present = false;
  Fill fill;                               // replaces the style's fill when its pattern is not None
  std::optional<Color> font_colour;
  bool bold = false;                       // only ever sets, never clears
  bool italic = false;
  std::optional<uint32_t> background;      // 0xRRGGBB, already resolved
  struct DataBar {
    float fraction = 0;
    uint32_t rgb = 0;
  };
  std::optional<DataBar> data_bar;
  // An icon-set icon, drawn at the cell's left edge.
  struct Icon {
    enum class Shape : uint8_t { Circle, Arrow, Dash, Flag };
    Shape shape = Shape::Circle;
    float degrees = 0;  // Arrow: its direction, counter-clockwise from pointing right
    uint32_t rgb = 0;
    friend bool operator==(const Icon&, const Icon&) = default;
  };
  std::optional<Icon> icon;
  bool hide_value = false;
};

// The conditional-format evaluation of a frame, asked once per drawn cell;
// an empty function means no conditional formats are evaluated.
using CfEvaluator = std::function<CfResult(std::size_t sheet_index, const Sheet& sheet, uint32_t row, uint32_t col)>;

// The style a cell is drawn with. Most cells draw their table style as it
// is; a copy is made only when a conditional format changes it.
struct DrawnStyle {
  const Style* base = nullptr;  // in the workbook's style table
  std::optional<Style> changed;
  CfResult cf;
  const Style& style() const noexcept { return changed ? *changed : *base; }
};

DrawnStyle drawn_cell_style(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, uint32_t row,
                            uint32_t col, const CfEvaluator& cf);

// The colour as 0xRRGGBB; none for Auto or a colour that does not resolve.
std::optional<uint32_t> resolve_colour(const Color& colour, const Workbook& workbook);

// No colour when the fill's pattern is None; else the pattern colour, else
// the background colour, whichever resolves first. Any pattern fills with
// that one colour.
std::optional<uint32_t> style_fill_colour(const Style& style, const Workbook& workbook);

// One painted stroke of a border side.
struct BorderStroke {
  enum class Kind : uint8_t { Solid, Dashed, Dotted };
  Kind kind = Kind::Solid;
  paint::Vec2 from;
  paint::Vec2 to;
  float width = 1;  // Dotted: the dot radius
  Rgba colour;
};
struct BorderStrokes {
  std::array<BorderStroke, 2> strokes{};
  std::size_t count = 0;
};

// How a border side is painted along the segment: nothing for None; one
// solid line of 1, 2 or 3 pixels; dashes of 4 with gaps of 2; dots of
// radius 0.6 every 2 pixels (Dotted and Hair); Double as two 1-pixel lines
// 1.5 to either side. The side's colour, or black when it has none.
BorderStrokes border_edge_strokes(const BorderLine& side, const Workbook& workbook, paint::Vec2 from, paint::Vec2 to);
void draw_border_edge(paint::Painter& painter, const BorderLine& side, const Workbook& workbook, paint::Vec2 from,
                      paint::Vec2 to);

// Points to pixels at the grid zoom, the size clamped to 4..72 points.
float cell_font_pixels(float points, float zoom) noexcept;

// The face that draws the style's font at the grid zoom.
paint::FontSpec cell_font(const Style& style, float zoom);

inline constexpr uint32_t kDefaultTextRgb = 0x1F242B;

// The cell's text as one section: the given colour, else the font's colour,
// else #1F242B; wrapped at `wrap_width` only when `wraps`.
paint::TextJob cell_text_job(std::string text, const Style& style, const Workbook& workbook,
                             std::optional<Rgba> colour, float wrap_width, bool wraps, float zoom);

// Where a cell's text sits horizontally once General is resolved by the
// value's kind: numbers right, booleans and errors centred, the rest left.
enum class TextSide : uint8_t { Left, Centre, Right };
TextSide text_side(HAlign align, ValueKind kind) noexcept;

// The top-left corner of a laid-out text of `size` in the cell rectangle,
// by the alignment (indent levels of 9 pixels).
paint::Vec2 place_cell_text(const paint::Rect& cell, paint::TextSize size, const Alignment& align, TextSide side);

// A number's text that is wider than the room its cell leaves (`room`
// pixels between the margins): never a clipped fragment. Under the General
// format the number is written again in as many characters as fit (at most
// 11, each `digit_width` wide); any other format, and a General number
// that fits in no form, shows "#" repeated across the room (at least one).
// The text is in the engine's form: the caller swaps the separators for
// the Italian interface.
std::string number_in_room(double value, bool general_format, float room, float digit_width, float hash_width);

// Degrees counter-clockwise for a stored text rotation: 1..90 as given,
// 91..180 clockwise by value - 90, anything larger (stacked text) 90.
float rotation_degrees(int16_t rotation) noexcept;

// The range a fill-handle drag from `source` to the cell (row, col)
// fills: the source extended down or right, along the direction the
// pointer went further past it (a tie goes down); unchanged when the
// pointer is not below or right of it.
RangeRef fill_target_range(const RangeRef& source, uint32_t row, uint32_t col) noexcept;

}  // namespace tavix::grid
