// The readers of charts and SmartArt diagrams in Word packages on any
// bytes, and the WordprocessingML 2003 conversion of any main document
// part:
// - a chart part recognised as a chart record writes again to a part that
//   is recognised as the same record;
// - a data model recognised as a SmartArt description does the same;
// - a diagram drawing gives at most 50,000 items, every coordinate within
//   +-14400 points;
// - the 2003 file made of a parsing main part parses, and our 2003 reader
//   reads it.
// With TAVIX_FUZZ_WRITE_SEEDS set to a folder, the target writes the
// writers' own parts there as seeds and stops.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/detail/drawingml/smartart_reader.h"
#include "word/docx/wml2003_reader.h"
#include "word/docx/wordml2003_writer.h"

using namespace tavix;

namespace {

bool within(float v) { return !std::isnan(v) && v >= -14400 && v <= 14400; }

void check_items(const std::vector<word::GraphicItem>& items, std::string_view input) {
  fuzz::check(items.size() <= kDiagramMaxItems, "more diagram items than the budget", input);
  for (const word::GraphicItem& item : items) {
    std::array<float, 4> r{};
    if (auto* s = std::get_if<word::GraphicItem::Shape>(&item.v)) r = s->rect;
    else if (auto* t = std::get_if<word::GraphicItem::Text>(&item.v)) r = t->rect;
    else if (auto* i = std::get_if<word::GraphicItem::Image>(&item.v)) r = i->rect;
    else if (auto* p = std::get_if<word::GraphicItem::Path>(&item.v))
      for (const auto& seg : p->segs) {
        if (auto* m = std::get_if<word::PathSeg::Move>(&seg.v)) fuzz::check(within(m->x) && within(m->y), "path out of range", input);
        if (auto* l = std::get_if<word::PathSeg::Line>(&seg.v)) fuzz::check(within(l->x) && within(l->y), "path out of range", input);
      }
    for (float v : r) fuzz::check(within(v), "item coordinate out of range", input);
  }
}

void write_seed(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

void write_seeds(const std::string& dir) {
  int n = 0;
  for (int k = 0; k <= int(word::ChartKind::Scatter); ++k) {
    word::ChartSpec s = word::ChartSpec::sample(word::ChartKind(k));
    if (k % 2) s.title = "T";
    if (k % 3) s.legend = word::LegendPos::Top;
    write_seed(dir, "chart" + std::to_string(n++), write_chart_xml(s));
  }
  for (int l = 0; l <= int(word::SmartArtLayout::Venn); ++l) {
    const word::SmartArtSpec s = word::SmartArtSpec::sample(word::SmartArtLayout(l));
    write_seed(dir, "data" + std::to_string(l), write_smartart_data_model(s, "rId1"));
    write_seed(dir, "drawing" + std::to_string(l), write_smartart_drawing(s, 300, 200));
  }
  write_seed(dir, "body",
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:pPr>"
             "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:ins w:id=\"1\"><w:r><w:t>x</w:t>"
             "</w:r></w:ins><w:bookmarkStart w:id=\"2\" w:name=\"b\"/></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr>"
             "</w:tbl><w:sectPr/></w:body></w:document>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("TAVIX_FUZZ_WRITE_SEEDS")) {
    write_seeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto tree = parse_xml_tree(input);
  if (!tree) return 0;
  if (const auto chart = read_chart_xml(*tree)) {
    const std::string part = write_chart_xml(*chart);
    const auto again = parse_xml_tree(part);
    fuzz::check(again.has_value(), "a written chart part does not parse", input, part);
    fuzz::check(read_chart_xml(*again) == chart, "a recognised chart reads back otherwise", input, part);
  }
  if (const auto diagram = read_smartart_data_model(*tree)) {
    const std::string part = write_smartart_data_model(*diagram, "rId1");
    const auto again = parse_xml_tree(part);
    fuzz::check(again.has_value(), "a written data model does not parse", input, part);
    fuzz::check(read_smartart_data_model(*again) == diagram, "a recognised diagram reads back otherwise", input, part);
  }
  const std::vector<word::Rgb> theme{{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}, {200, 0, 0}};
  check_items(diagram_items_from_drawing(*tree, theme, [](std::string_view) { return std::optional<std::string>("p"); },
                                         400, 300),
              input);
  const std::vector<std::pair<std::string, std::string>> parts{{"word/document.xml", std::string(input)}};
  const auto xml = write_wordml2003_parts(parts, {});
  fuzz::check(xml.has_value(), "a parsing main part fails to convert", input);
  fuzz::check(parse_xml_tree(*xml).has_value(), "the 2003 file does not parse", input, *xml);
  (void)wordml2003_to_package(*xml);
  return 0;
}
