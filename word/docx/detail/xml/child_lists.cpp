/*
 * Turns the children of parsed XML elements into plain lists: font names, widths, tab stops,
 * points, dash stops and element pointers. Most readers hand a callback to for_children_named and
 * return false from it to end the walk at a limit. Some limits count the entries kept, others the
 * elements looked at, which also bounds the work spent on unusable ones. Returned pointers refer
 * into the caller's tree, which must outlive them and keep its child lists unchanged.
 */
#include "word/docx/detail/xml/child_lists.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/drawingml/shapes.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

namespace {

// Calls `f` for each child element named `name` until it returns false.
template <typename F>
void for_children_named(const XmlElement& parent, std::string_view name, F&& f) {
  for (const XmlNode& node : parent.children) {
    const XmlElement* e = node.element();
    if (!e || e->name != name) continue;
    if (!f(*e)) break;
  }
}

std::optional<std::int64_t> int_attr(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  return v ? parse_xml_int(*v) : std::nullopt;
}

}  // namespace

std::vector<std::string> read_roman_fonts(const XmlElement& font_table) {
  std::vector<std::string> out;
  for_children_named(font_table, "w:font", [&](const XmlElement& font) {
    if (out.size() >= kRomanFontLimit) return false;
    const XmlElement* family = font.child("w:family");
    // A family without w:val also compares unequal to "roman", so such a font is skipped;
    // returning true moves on to the next font.
    if (!family || family->attr("w:val") != "roman") return true;
    const auto name = font.attr("w:name");
    if (!name || name->empty() || name->size() > 256) return true;
    out.emplace_back(*name);
    return true;
  });
  return out;
}

// Every w:col yields a pair, even an unusable one, so an index in the result is the column's place
// among the w:col children.
std::vector<std::pair<float, float>> read_column_widths(const XmlElement& cols) {
  std::vector<std::pair<float, float>> widths;
  for_children_named(cols, "w:col", [&](const XmlElement& col) {
    if (widths.size() >= kColumnWidthLimit) return false;
    const auto part = [&](std::string_view name) {
      const auto v = col.length_attr(name);
      // A missing, zero, negative or NaN length becomes 0, since NaN fails the comparison too.
      return v && *v > 0 ? *v : 0.0f;
    };
    widths.emplace_back(part("w:w"), part("w:space"));
    return true;
  });
  return widths;
}

std::vector<float> read_grid_columns(const XmlElement& grid) {
  std::vector<float> widths;
  for_children_named(grid, "w:gridCol", [&](const XmlElement& col) {
    if (widths.size() >= kGridColumnLimit) return false;
    float w = 0;
    if (const auto v = col.attr("w:w")) w = parse_xml_float(*v, 20.0f).value_or(0);
    // NaN is tested first because clamp's comparisons are all false for it and would pass it
    // through. Unreadable and negative widths become 0 rather than being dropped, which keeps
    // later columns at their index.
    widths.push_back(std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, kXmlMaxPoints));
    return true;
  });
  return widths;
}

std::vector<word::TabStop> read_tab_stops(const XmlElement& tabs) {
  std::vector<word::TabStop> out;
  std::size_t looked = 0;
  for_children_named(tabs, "w:tab", [&](const XmlElement& tab) {
    // Counts before reading, so tabs that read_tab_stop rejects use up the limit as well.
    if (looked++ >= kTabStopLimit) return false;
    if (auto t = read_tab_stop(tab)) out.push_back(*t);
    return true;
  });
  return out;
}

std::vector<std::pair<double, double>> read_path_points(const XmlElement& command) {
  std::vector<std::pair<double, double>> out;
  for_children_named(command, "a:pt", [&](const XmlElement& pt) {
    if (out.size() >= kPathPointLimit) return false;
    const auto x = int_attr(pt, "x"), y = int_attr(pt, "y");
    // A point needs both coordinates or is skipped. Clamping bounds later arithmetic: an x of
    // 5000000000000 becomes 1e12.
    if (x && y) out.emplace_back(std::clamp(double(*x), -1e12, 1e12), std::clamp(double(*y), -1e12, 1e12));
    return true;
  });
  return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> read_dash_stops(const XmlElement& custom_dash) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  std::size_t looked = 0;
  for_children_named(custom_dash, "a:ds", [&](const XmlElement& ds) {
    if (looked++ >= kDashStopLimit) return false;
    const auto d = ds.attr("d"), sp = ds.attr("sp");
    const auto dv = d ? parse_drawing_percentage(*d) : std::nullopt;
    const auto sv = sp ? parse_drawing_percentage(*sp) : std::nullopt;
    // Dash and space lengths only make sense together, so a stop with one missing or unreadable is
    // left out whole.
    if (dv && sv) out.emplace_back(*dv, *sv);
    return true;
  });
  return out;
}

// Walks the children by hand because two element names count and their document order must be
// kept, while for_children_named matches a single name. Other elements do not use up the limit.
std::vector<std::pair<std::int64_t, std::int64_t>> read_wrap_polygon_points(const XmlElement& polygon) {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  std::size_t looked = 0;
  for (const XmlNode& node : polygon.children) {
    const XmlElement* e = node.element();
    if (!e || (e->name != "wp:start" && e->name != "wp:lineTo")) continue;
    if (looked++ >= kWrapPolygonLimit) break;
    const auto x = int_attr(*e, "x"), y = int_attr(*e, "y");
    if (x && y) out.emplace_back(*x, *y);
  }
  return out;
}

std::vector<const XmlElement*> diagram_node_points(const XmlElement& point_list) {
  std::vector<const XmlElement*> out;
  for_children_named(point_list, "dgm:pt", [&](const XmlElement& pt) {
    if (out.size() >= kDiagramNodeLimit) return false;
    // Only points with no type attribute are collected, and since the limit counts the collected
    // ones, typed points never use it up.
    if (!pt.attr("type")) out.push_back(&pt);
    return true;
  });
  return out;
}

std::vector<const XmlElement*> read_chart_series(const XmlElement& chart_type) {
  std::vector<const XmlElement*> out;
  for_children_named(chart_type, "c:ser", [&](const XmlElement& ser) {
    if (out.size() >= kChartSeriesLimit) return false;
    out.push_back(&ser);
    return true;
  });
  return out;
}

// Has no limit, unlike the readers above, so the result is as long as the parent's matching
// children.
std::vector<const XmlElement*> children_named_list(const XmlElement& parent, std::string_view name) {
  std::vector<const XmlElement*> out;
  for_children_named(parent, name, [&](const XmlElement& e) {
    out.push_back(&e);
    return true;
  });
  return out;
}

std::vector<const XmlElement*> element_children_list(const XmlElement& parent) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& node : parent.children)
    if (const XmlElement* e = node.element()) out.push_back(e);
  return out;
}

}  // namespace tavix
