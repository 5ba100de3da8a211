// Objects that float over a sheet or sit in its cells: charts with their
// series and trendlines, pictures, shapes, sparklines and in-cell pictures.
//
// Plain records. Field names are the stored keys of the workbook's JSON
// form; every enumeration has its stored name table. Where no starting value
// is stated for a field, a new record holds the first variant, zero, false
// or empty, and the commands that create objects set what they need.
//
// Picture bytes are kept as they were given, in a shared immutable block so
// that copying a sheet (an undo snapshot) never copies a picture. Their
// pixel-size limits are enforced by the decoder when the picture is shown,
// never here.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "common/json/base64.h"
#include "common/json/enum_names.h"
#include "sheet/model/style.h"

namespace tavix {

// How a floating object follows row and column changes.
enum class AnchorMode : uint8_t { MoveAndSize, MoveOnly, Absolute };
template <> struct EnumNames<AnchorMode> {
  static constexpr std::array<std::string_view, 3> names{"MoveAndSize", "MoveOnly", "Absolute"};
};

// Offsets and sizes are in the units of the sheet's column widths and row
// heights (pixels at zoom 1).
struct Anchor {
  CellRef cell;  // holds the object's top-left corner
  float dx = 0;  // from the cell's left edge
  float dy = 0;  // from the cell's top edge
  float width = 0;
  float height = 0;
  AnchorMode mode = AnchorMode::MoveAndSize;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// ---------------------------------------------------------------------------
// Charts

enum class ChartType : uint8_t {
  ColumnClustered, ColumnStacked, ColumnStacked100, BarClustered, BarStacked, BarStacked100, Line,
  LineMarkers, LineStacked, Pie, Doughnut, Area, AreaStacked, Scatter, ScatterLines, Bubble, Radar,
  Histogram, Waterfall, Funnel, Treemap, Sunburst, BoxWhisker, Stock, Combo
};
template <> struct EnumNames<ChartType> {
  static constexpr std::array<std::string_view, 25> names{
      "ColumnClustered", "ColumnStacked", "ColumnStacked100", "BarClustered", "BarStacked",
      "BarStacked100", "Line", "LineMarkers", "LineStacked", "Pie", "Doughnut", "Area", "AreaStacked",
      "Scatter", "ScatterLines", "Bubble", "Radar", "Histogram", "Waterfall", "Funnel", "Treemap",
      "Sunburst", "BoxWhisker", "Stock", "Combo"};
};

enum class LegendPosition : uint8_t { None, Bottom, Top, Left, Right };
template <> struct EnumNames<LegendPosition> {
  static constexpr std::array<std::string_view, 5> names{"None", "Bottom", "Top", "Left", "Right"};
};

enum class DashStyle : uint8_t {
  Solid, Dot, Dash, LgDash, DashDot, LgDashDot, LgDashDotDot, SysDash, SysDot, SysDashDot, SysDashDotDot
};
template <> struct EnumNames<DashStyle> {
  static constexpr std::array<std::string_view, 11> names{
      "Solid", "Dot", "Dash", "LgDash", "DashDot", "LgDashDot", "LgDashDotDot", "SysDash", "SysDot",
      "SysDashDot", "SysDashDotDot"};
};

// The variant names of TrendlineKind; Polynomial carries its order and
// MovingAverage its period.
enum class TrendlineType : uint8_t { Linear, Exponential, Logarithmic, Polynomial, Power, MovingAverage };
template <> struct EnumNames<TrendlineType> {
  static constexpr std::array<std::string_view, 6> names{"Linear", "Exponential", "Logarithmic",
                                                         "Polynomial", "Power", "MovingAverage"};
};

struct TrendlineKind {
  TrendlineType type = TrendlineType::Linear;
  uint32_t param = 0;  // order of Polynomial, period of MovingAverage, unused otherwise

  static constexpr TrendlineKind of(TrendlineType t) noexcept { return {t, 0}; }
  static constexpr TrendlineKind polynomial(uint32_t order) noexcept { return {TrendlineType::Polynomial, order}; }
  static constexpr TrendlineKind moving_average(uint32_t period) noexcept {
    return {TrendlineType::MovingAverage, period};
  }
  bool has_param() const noexcept {
    return type == TrendlineType::Polynomial || type == TrendlineType::MovingAverage;
  }
  // The payload counts only for the variants that carry one.
  friend bool operator==(const TrendlineKind& a, const TrendlineKind& b) noexcept {
    return a.type == b.type && (!a.has_param() || a.param == b.param);
  }
};

struct Trendline {
  TrendlineKind kind;
  std::optional<std::string> name;
  double forward = 0;   // forecast periods forward
  double backward = 0;  // forecast periods backward
  std::optional<double> intercept;
  bool display_equation = false;
  bool display_r_squared = false;
  std::optional<Color> color;
  std::optional<float> width;
  std::optional<DashStyle> dash;
  friend bool operator==(const Trendline&, const Trendline&) = default;
};

struct Series {
  std::optional<std::string> name;
  std::optional<std::string> categories;  // reference text of the category labels
  std::string values;                     // reference text of the values
  std::optional<std::string> bubble_sizes;
  std::optional<Color> color;
  bool secondary = false;
  std::optional<ChartType> kind;  // own type inside a combination chart
  bool smooth = false;
  std::vector<Trendline> trendlines;
  friend bool operator==(const Series&, const Series&) = default;
};

// The title a new chart of several series starts with.
inline constexpr std::string_view kDefaultChartTitle = "Chart Title";

struct Chart {
  uint32_t id = 0;
  ChartType kind = ChartType::ColumnClustered;
  Anchor anchor;
  std::optional<std::string> title;
  // Set (true) while the title is the text a new chart shows until the user
  // gives one ("Chart Title", or its translation): not the chart's own
  // title, so files store an automatic title in its place.
  std::optional<bool> title_placeholder;
  std::vector<Series> series;
  LegendPosition legend = LegendPosition::None;
  bool data_labels = false;
  bool gridlines = false;
  uint32_t style = 0;
  std::optional<std::string> x_title;
  std::optional<std::string> y_title;
  std::optional<std::string> source;  // reference text of the source range
  bool by_rows = false;
  std::optional<std::string> pivot;  // name of the pivot table shown
  // What the file sets for the plot area and the axes; absent ones keep the
  // drawing's own.
  std::optional<Color> plot_fill;
  std::optional<float> axis_text_size;  // points
  std::optional<Color> axis_text_color;
  std::optional<bool> tick_marks;  // major tick marks on the axes
  friend bool operator==(const Chart&, const Chart&) = default;
};

// ---------------------------------------------------------------------------
// Pictures

// Encoded picture bytes. A picture is replaced, never edited in place, so
// copies share one block; equality compares the bytes.
class PictureBytes {
public:
  PictureBytes() = default;
  explicit PictureBytes(std::vector<uint8_t> bytes)
      : block_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

  std::span<const uint8_t> view() const noexcept {
    return block_ ? std::span<const uint8_t>(*block_) : std::span<const uint8_t>();
  }
  size_t size() const noexcept { return block_ ? block_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const PictureBytes& a, const PictureBytes& b) noexcept {
    if (a.block_ == b.block_) return true;
    auto x = a.view(), y = b.view();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  }

private:
  std::shared_ptr<const std::vector<uint8_t>> block_;
};

struct Image {
  uint32_t id = 0;
  Anchor anchor;
  PictureBytes data;  // the encoded picture, stored as base64
  std::string mime;   // "image/png", ...
  std::string alt;
  friend bool operator==(const Image&, const Image&) = default;
};

struct CellPicture {
  std::vector<uint8_t> data;
  std::string mime;
  std::string alt;
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

// ---------------------------------------------------------------------------
// Shapes

enum class ShapeType : uint8_t { Rectangle, RoundedRectangle, Ellipse, Triangle, Line, Arrow, TextBox, Icon, Ink };
template <> struct EnumNames<ShapeType> {
  static constexpr std::array<std::string_view, 9> names{"Rectangle", "RoundedRectangle", "Ellipse", "Triangle",
                                                         "Line", "Arrow", "TextBox", "Icon", "Ink"};
};

// Horizontal alignment of a shape's text.
enum class ShapeTextAlign : uint8_t { Left, Center, Right };
template <> struct EnumNames<ShapeTextAlign> {
  static constexpr std::array<std::string_view, 3> names{"Left", "Center", "Right"};
};

// Vertical alignment of a shape's text.
enum class ShapeTextAnchor : uint8_t { Top, Middle, Bottom };
template <> struct EnumNames<ShapeTextAnchor> {
  static constexpr std::array<std::string_view, 3> names{"Top", "Middle", "Bottom"};
};

// Outline drawn around the letters of a shape's text.
struct TextOutline {
  Color color;
  float width = 0;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct ShapeFormat {
  bool no_line = false;  // no outline
  std::optional<float> font_size;
  bool bold = false;
  bool italic = false;
  std::optional<std::string> font;  // font family
  std::optional<Color> text_color;
  std::optional<TextOutline> text_outline;
  std::optional<ShapeTextAlign> align;
  std::optional<ShapeTextAnchor> anchor;
  friend bool operator==(const ShapeFormat&, const ShapeFormat&) = default;
};

struct Shape {
  uint32_t id = 0;
  ShapeType kind = ShapeType::Rectangle;
  Anchor anchor;
  Color fill;
  Color line;
  std::string text;
  ShapeFormat format;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// ---------------------------------------------------------------------------
// Sparklines

enum class SparklineKind : uint8_t { Line, Column, WinLoss };
template <> struct EnumNames<SparklineKind> {
  static constexpr std::array<std::string_view, 3> names{"Line", "Column", "WinLoss"};
};

struct Sparkline {
  CellRef cell;        // the cell that shows it
  std::string source;  // reference text of the data
  SparklineKind kind = SparklineKind::Line;
  Color color;
  bool markers = false;
  friend bool operator==(const Sparkline&, const Sparkline&) = default;
};

}  // namespace tavix
