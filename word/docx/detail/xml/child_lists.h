// Bounded readers of repeated child elements: each takes the children of
// one element that carry one name, looks at no more than a fixed number of
// them and turns each into a small value. A limit on "children" counts
// every child with the name, whether or not it gives a value; a limit on
// values counts only what was produced. None of them fails as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/para_props.h"
#include "word/doc/table.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kRomanFontLimit = 2000;
inline constexpr std::size_t kColumnWidthLimit = 45;
inline constexpr std::size_t kGridColumnLimit = word::TABLE_MAX_COLUMNS;
inline constexpr std::size_t kTabStopLimit = 64;
inline constexpr std::size_t kPathPointLimit = 8;
inline constexpr std::size_t kDashStopLimit = 64;
inline constexpr std::size_t kWrapPolygonLimit = 1025;
inline constexpr std::size_t kDiagramNodeLimit = 101;

// The "w:name" of each "w:font" of the font table whose first "w:family"
// is exactly "roman"; empty names and names over 256 bytes are left out.
// At most 2000 names.
std::vector<std::string> read_roman_fonts(const XmlElement& font_table);
// (width, space) in points of the first 45 "w:col"; a missing, unreadable
// or negative value is 0.
std::vector<std::pair<float, float>> read_column_widths(const XmlElement& cols);
// The "w:w" of the first 63 "w:gridCol" in points, within 0..14400.
std::vector<float> read_grid_columns(const XmlElement& grid);
// The readable stops among the first 64 "w:tab".
std::vector<word::TabStop> read_tab_stops(const XmlElement& tabs);
// ("x", "y") of the first 8 "a:pt" that have both as integers, each within
// +-1e12.
std::vector<std::pair<double, double>> read_path_points(const XmlElement& command);
// ("d", "sp") of the readable stops among the first 64 "a:ds".
std::vector<std::pair<std::uint32_t, std::uint32_t>> read_dash_stops(const XmlElement& custom_dash);
// ("x", "y") of the readable points among the first 1025 "wp:start" and
// "wp:lineTo", in document order.
std::vector<std::pair<std::int64_t, std::int64_t>> read_wrap_polygon_points(const XmlElement& polygon);
// The first 101 "dgm:pt" without a "type" attribute (a caller that gets
// more than 100 treats the model as too large).
std::vector<const XmlElement*> diagram_node_points(const XmlElement& point_list);
inline constexpr std::size_t kChartSeriesLimit = 256;
// The first 256 "c:ser" of a chart-type element.
std::vector<const XmlElement*> read_chart_series(const XmlElement& chart_type);
std::vector<const XmlElement*> children_named_list(const XmlElement& parent, std::string_view name);
std::vector<const XmlElement*> element_children_list(const XmlElement& parent);

// The element children of `parent` in document order, text passed over,
// without a list of them: `for (const XmlElement& e : child_elements(p))`.
class ChildElements {
 public:
  class iterator {
   public:
    iterator(const XmlNode* at, const XmlNode* end) : at_(at), end_(end) { skip_text(); }
    const XmlElement& operator*() const { return *at_->element(); }
    iterator& operator++() {
      ++at_;
      skip_text();
      return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    void skip_text() {
      while (at_ != end_ && !at_->element()) ++at_;
    }
    const XmlNode* at_;
    const XmlNode* end_;
  };
  explicit ChildElements(const XmlElement& parent)
      : begin_(parent.children.data()), end_(parent.children.data() + parent.children.size()) {}
  iterator begin() const { return {begin_, end_}; }
  iterator end() const { return {end_, end_}; }

 private:
  const XmlNode* begin_;
  const XmlNode* end_;
};
inline ChildElements child_elements(const XmlElement& parent) { return ChildElements(parent); }

}  // namespace tavix
