/*
 * Reads two things out of parsed DrawingML: the colour of a fill, and the text of a body by
 * paragraph.
 */
#include "sheet/xlsx/detail/drawingml.h"

#include <string_view>
#include <utility>

#include "sheet/xlsx/detail/workbook_reader.h"

namespace tavix {

// Tries srgbClr, sysClr and schemeClr in that order. The first that has its attribute decides: a
// value that can't be read gives nothing, not a try at the next.
std::optional<Color> read_fill_color(const SheetXmlElement& fill) {
  if (const SheetXmlElement* c = fill.child("srgbClr"))
    if (const auto val = c->attr_text("val")) {
      const auto rgb = parse_rgb_hex(*val);
      return rgb ? std::optional<Color>(Color::from_rgb(*rgb)) : std::nullopt;
    }
  if (const SheetXmlElement* c = fill.child("sysClr"))
    if (const auto last = c->attr_text("lastClr")) {
      const auto rgb = parse_rgb_hex(*last);
      return rgb ? std::optional<Color>(Color::from_rgb(*rgb)) : std::nullopt;
    }
  if (const SheetXmlElement* c = fill.child("schemeClr"))
    if (const auto val = c->attr_text("val")) {
      // Two names can share a slot: bg1 and lt1 are both 0.
      static constexpr std::pair<std::string_view, uint8_t> kSlots[] = {
          {"bg1", 0},     {"lt1", 0},     {"tx1", 1},     {"dk1", 1},     {"bg2", 2},     {"lt2", 2},
          {"tx2", 3},     {"dk2", 3},     {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7},
          {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};
      for (const auto& [name, index] : kSlots)
        if (*val == name) return Color::from_theme(index);
      return std::nullopt;
    }
  return std::nullopt;
}

std::vector<std::string> text_body_paragraphs(const SheetXmlElement& body) {
  std::vector<std::string> lines;
  for (const SheetXmlElement& p : body.children) {
    // Other children are skipped, but each p adds an entry even without text, so blank lines
    // survive.
    if (p.name != "p") continue;
    std::string line;
    paragraph_run_text(p, "r", line);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tavix
