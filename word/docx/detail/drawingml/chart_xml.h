// The chart part (c:chartSpace) of a chart record of the document model,
// and the way back: a part read from a file becomes an editable chart
// record only when writing that record again gives the same tree, so only
// charts of this system's own making come back as records; every other
// chart keeps its drawing alone.
//
//   write_chart_xml(spec) -> text          (never fails)
//   read_chart_xml(root)  -> spec | none   (rebuild, write, parse, compare)
//
// The reader is bounded before it reads a value: fewer than 256 series,
// 4,000 points a series, 100,000 points in all, and no point list longer
// than 4,001 entries whatever its count says.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kChartReadMaxSeries = 256;  // this many is refused
inline constexpr std::size_t kChartReadMaxPoints = 4000;
inline constexpr std::size_t kChartReadMaxTotal = 100'000;
inline constexpr std::size_t kChartReadMaxEntries = 4001;

std::string write_chart_xml(const word::ChartSpec& spec);
// The chart drawn in a width x height box from its own part, exactly as a
// chart read from a file is drawn; empty when the text does not parse.
std::vector<word::GraphicItem> chart_preview_items(const word::ChartSpec& spec, std::span<const word::Rgb> theme_colors,
                                                   float width, float height);

std::optional<word::ChartSpec> read_chart_xml(const XmlElement& chart_space);
// The texts of the c:strLit or c:numLit of a c:cat/c:val/c:xVal/c:yVal,
// "" where a point is missing.
std::vector<std::string> read_point_texts(const XmlElement& element);
// Names, attributes (in any order), non-blank direct text and element
// children in order; 256 levels at most.
bool chart_xml_equal(const XmlElement& a, const XmlElement& b, std::size_t depth = 0);

// Shortest text that reads back as the same double, never an exponent.
std::string chart_number_text(double value);
// A whole decimal number (optional sign, ".5" and "5." allowed, optional
// exponent), finite; none otherwise.
std::optional<double> parse_chart_number(std::string_view text);

}  // namespace tavix
