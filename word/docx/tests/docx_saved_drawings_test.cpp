// Charts, SmartArt diagrams and kept objects as a save writes them: the
// document goes through `write_docx`, the archive is opened with libzip and
// every part the drawing made is read back element by element against what
// it has to hold (the element order, the values, the part's name, content
// type and relationship, and the markup in the document that names it).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/package/tests/package_entries.h"
#include "word/doc/chart.h"
#include "word/doc/smart_art.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/docx_writer.h"
#include "word/docx/xml_tree.h"

namespace tavix {
namespace {

using word::ChartKind;
using word::ChartSpec;
using word::SmartArtColors;
using word::SmartArtLayout;
using word::SmartArtSpec;

// Builds documents around charts or diagrams in memory, saves them, and checks the resulting
// package both as exact text and as parsed trees. document_with puts the graphics into one
// paragraph, and saved writes the archive, unpacks it into a Saved and looks for faults in its
// XML. The tests then follow relationship ids from the document to the drawing's parts and compare
// element order through the strings that children_of makes. Expected values come from two sides:
// tables spelled out here, and the part writers called directly with the same spec. A change to a
// writer's output therefore has to agree with the tables too.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Common start of the relationship types. It ends in a slash, so a short type such as "chart" is
// appended directly.
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Returns the tree by value, and the pointers that child and find give lead into that tree. Keep
// the result in a named variable for as long as such a pointer is used. A text that does not parse
// is recorded as a failure and gives an empty element, so the caller goes on with a tree that has
// no children.
XmlElement parsed(std::string_view text) {
  auto root = parse_xml_tree(text);
  // The message shows at most the first 300 characters, because a whole part would drown the log.
  EXPECT_TRUE(root.has_value()) << text.substr(0, 300);
  return root ? std::move(*root) : XmlElement{};
}

// The element's children, each as its name and, when it has one, "=" and
// its "val": the shape of a part one level down, order included.
std::string children_of(const XmlElement* e) {
  // Callers hand over the result of child unchecked. A null becomes a text that matches no
  // expected list, so the comparison fails readably instead of crashing.
  if (!e) return "(missing)";
  std::string out;
  for (const XmlNode& n : e->children) {
    const XmlElement* c = n.element();
    // Text nodes have no element and are passed over, so character data never shows in the list
    // and needs a check of its own through text.
    if (!c) continue;
    if (!out.empty()) out += ' ';
    out += c->name;
    // An element c:barDir with val "col" is listed as "c:barDir=col", and one without val by its
    // name alone. No other attribute appears here, so callers check idx, uri and the like
    // separately.
    if (const auto v = c->attr("val"); v && c->name != "c:v") out += "=" + std::string(*v);
  }
  return out;
}

// Looks one level down and keeps document order. The pointers lead into e, which has to outlive
// the returned vector.
std::vector<const XmlElement*> children_named(const XmlElement& e, std::string_view name) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element(); c && c->name == name) out.push_back(c);
  return out;
}

// The unpacked archive with lookups by part name. It owns the text, and part hands out pointers
// into it, so the object has to stay alive while they are used.
struct Saved {
  test::Entries entries;
  const std::string* part(std::string_view name) const { return test::entry(entries, name); }
  // Every relationship of a relationship part as (id, type, target).
  std::vector<std::array<std::string, 3>> rels(std::string_view rels_part) const {
    std::vector<std::array<std::string, 3>> out;
    const std::string* text = part(rels_part);
    // A missing relationship part gives an empty list, so a test sees that no relationship was
    // found and fails on its own check.
    if (!text) return out;
    // The loop's range binds to a member of the returned temporary, which keeps the whole parsed
    // tree alive until the loop ends.
    for (const XmlNode& n : parsed(*text).children)
      if (const XmlElement* r = n.element())
        out.push_back({std::string(r->attr("Id").value_or("")), std::string(r->attr("Type").value_or("")),
                       std::string(r->attr("Target").value_or(""))});
    return out;
  }
  // Takes the name as the archive has it, without a leading slash, and adds the slash that
  // PartName carries. The content types part has to exist, since it is dereferenced without a
  // check.
  std::string content_type(std::string_view part_name) const {
    for (const XmlNode& n : parsed(*part("[Content_Types].xml")).children)
      if (const XmlElement* o = n.element(); o && o->attr("PartName") == "/" + std::string(part_name))
        return std::string(o->attr("ContentType").value_or(""));
    // No entry names the part itself. A type given just by file extension ends up here too, so a
    // test that expects a type proves that the part has an entry of its own.
    return "";
  }
};

// The one road from model to package in these tests. A failed write is recorded and leaves the
// entries empty.
Saved saved(const word::Document& doc) {
  const auto bytes = write_docx(doc, DocxKind::Docx);
  EXPECT_TRUE(bytes.has_value());
  Saved s;
  if (bytes) s.entries = test::zip_entries_in_order(*bytes);
  for (const auto& [name, data] : s.entries) {
    // Every XML and relationship part of each saved document goes through the fault check,
    // including those a test never looks at. Other entries, such as binary ones, are left out
    // because they are not XML.
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(test::xml_fault(data), "") << name;
    }
  }
  return s;
}

// Wraps a graphic as an inline object of the given size. The diagram test passes the same width
// and height to the drawing writer, so the two have to stay in step.
word::InlineObject::Graphic graphic_of(word::Graphic g, float w, float h) {
  word::InlineObject::Graphic o;
  o.w = w;
  o.h = h;
  o.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  return o;
}

// The graphics in one paragraph, in list order.
word::Document document_with(std::vector<word::InlineObject::Graphic> graphics) {
  // Two letters give the graphics a place between them, at offset 1.
  word::Document d = word::Document::from_plain_text("ab");
  // Each insertion goes in at the same offset and pushes the earlier ones to the right, so the
  // list is walked backwards. Inserting the third, then the second, then the first leaves them as
  // first, second, third between "a" and "b". The vector is the function's own copy, so moving out
  // of it does not touch the caller's.
  for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
    EXPECT_TRUE(d.insert_object(word::Pos::body_start_of_block(0, 1), word::InlineObject(std::move(*g)), {}).has_value());
  return d;
}

// ---- charts

std::string category_axis(std::string_view pos) {
  // The expected children of a category axis in the form children_of prints. Its id is fixed at
  // 500000001 and it crosses 500000002, so the value axis next to it must be asked for with the
  // two ids the other way round.
  return "c:axId=500000001 c:scaling c:delete=0 c:axPos=" + std::string(pos) +
         " c:majorTickMark=none c:minorTickMark=none c:tickLblPos=nextTo c:crossAx=500000002 c:crosses=autoZero "
         "c:auto=1 c:lblAlgn=ctr c:lblOffset=100 c:noMultiLvlLbl=0";
}

// The expected children of a value axis. The grid flag adds two elements at different places: the
// grid lines right after the position and the shape properties after the label position. For
// scatter charts this also describes the horizontal axis, which has neither.
std::string value_axis(std::string_view id, std::string_view cross, std::string_view pos, bool grid,
                       std::string_view between) {
  return "c:axId=" + std::string(id) + " c:scaling c:delete=0 c:axPos=" + std::string(pos) +
         (grid ? " c:majorGridlines" : "") + " c:majorTickMark=none c:minorTickMark=none c:tickLblPos=nextTo" +
         (grid ? " c:spPr" : "") + " c:crossAx=" + std::string(cross) +
         " c:crosses=autoZero c:crossBetween=" + std::string(between);
}

// What one chart kind has to look like, as texts in the form of children_of. Within the chart-type
// element, leading comes before the series and trailing after the series and any data labels.
// series_tail is what follows the index, order and name inside a series.
struct ChartRow {
  ChartKind kind;
  std::string_view element, leading, series_tail, trailing;
  // In the order they stand in the plot area, and empty for kinds without axes.
  std::vector<std::pair<std::string, std::string>> axes;  // (element, children)
};

std::vector<ChartRow> chart_rows() {
  // These views refer to string literals, so the rows that copy them stay valid after the function
  // returns.
  const std::string_view bars = "c:invertIfNegative=0 c:cat c:val";
  const std::string_view plain = "c:cat c:val";
  const std::string_view ids = "c:axId=500000001 c:axId=500000002";
  // Columns, lines and areas have the categories at the bottom and the values on the left. The bar
  // kinds swap the two positions and keep the same ids.
  const std::vector<std::pair<std::string, std::string>> upright = {
      {"c:catAx", category_axis("b")}, {"c:valAx", value_axis("500000002", "500000001", "l", true, "between")}};
  const std::vector<std::pair<std::string, std::string>> lying = {
      {"c:catAx", category_axis("l")}, {"c:valAx", value_axis("500000002", "500000001", "b", true, "between")}};
  // A stacked kind differs from its clustered partner in the grouping and in an overlap of 100
  // written between the gap width and the axis ids. Pie and doughnut vary the colours by point and
  // have no axes. Scatter has two value axes, of which the upright one alone has grid lines.
  return {
      {ChartKind::Column, "c:barChart", "c:barDir=col c:grouping=clustered c:varyColors=0", bars,
       "c:gapWidth=150 c:axId=500000001 c:axId=500000002", upright},
      {ChartKind::ColumnStacked, "c:barChart", "c:barDir=col c:grouping=stacked c:varyColors=0", bars,
       "c:gapWidth=150 c:overlap=100 c:axId=500000001 c:axId=500000002", upright},
      {ChartKind::Bar, "c:barChart", "c:barDir=bar c:grouping=clustered c:varyColors=0", bars,
       "c:gapWidth=150 c:axId=500000001 c:axId=500000002", lying},
      {ChartKind::BarStacked, "c:barChart", "c:barDir=bar c:grouping=stacked c:varyColors=0", bars,
       "c:gapWidth=150 c:overlap=100 c:axId=500000001 c:axId=500000002", lying},
      {ChartKind::Line, "c:lineChart", "c:grouping=standard c:varyColors=0", "c:marker c:cat c:val c:smooth=0",
       "c:marker=1 c:axId=500000001 c:axId=500000002", upright},
      {ChartKind::Area, "c:areaChart", "c:grouping=standard c:varyColors=0", plain, ids, upright},
      {ChartKind::Pie, "c:pieChart", "c:varyColors=1", plain, "c:firstSliceAng=0", {}},
      {ChartKind::Doughnut, "c:doughnutChart", "c:varyColors=1", plain, "c:firstSliceAng=0 c:holeSize=50", {}},
      {ChartKind::Scatter, "c:scatterChart", "c:scatterStyle=lineMarker c:varyColors=0",
       "c:spPr c:xVal c:yVal c:smooth=0", ids,
       {{"c:valAx", value_axis("500000001", "500000002", "b", false, "midCat")},
        {"c:valAx", value_axis("500000002", "500000001", "l", true, "midCat")}}},
  };
}

// Every kind, once with a title, a legend and data labels and once bare:
// the chart part holds each element its kind's tables list, in their
// order, and the document names the part through a chart relationship.
TEST(SavedCharts, EveryKindWritesWhatItsTablesList) {
  // Indexed by the numeric value of LegendPos, so the letters have to follow the order of that
  // enumeration.
  constexpr std::string_view kLetters[] = {"r", "l", "t", "b"};
  int n = 0;
  for (const ChartRow& row : chart_rows())
    for (const bool full : {true, false}) {
      SCOPED_TRACE(std::string(word::enum_name(row.kind)) + (full ? " full" : " bare"));
      const bool scatter = row.kind == ChartKind::Scatter;
      ChartSpec spec;
      spec.kind = row.kind;
      // The empty middle category has to leave a gap, not shift the third one forward. Scatter
      // takes texts that read as numbers, because its categories are written as numeric x values.
      spec.categories = scatter ? std::vector<std::string>{"1", "", "2.5"} : std::vector<std::string>{"A", "", "C"};
      // The first name has characters that XML must escape. Its values have two gaps and end in a
      // negative zero, which has to come out as a plain "0". The second series has no name and
      // fewer values than there are categories.
      spec.series = {{"Vendite & \"Q1\"", {1.5, std::nullopt, std::nullopt, -0.0}}, {"", {2.0}}};
      const auto legend = word::LegendPos(n++ % 4);
      if (full) {
        spec.title = "Titolo <1> & \"2\"";
        spec.legend = legend;
        spec.data_labels = true;
      }
      word::Graphic g;
      g.kind = word::GraphicKind::Chart;
      g.chart = word::SharedBox<ChartSpec>::make(spec);
      const Saved s = saved(document_with({graphic_of(std::move(g), 300, 200)}));

      // The part, its type, its relationship and the graphic naming it.
      const std::string* text = s.part("word/charts/chart1.xml");
      ASSERT_NE(text, nullptr);
      // The saved part is exactly what the chart writer returns for the same spec, so the checks
      // below hold for the writer's output as well.
      EXPECT_EQ(*text, write_chart_xml(spec));
      EXPECT_EQ(s.content_type("word/charts/chart1.xml"), "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
      std::string rel_id;
      // Targets are relative to the folder of the main document, which is why "word/" is absent
      // here. The type is compared too, so a relationship of another kind to the same file does
      // not count.
      for (const auto& [id, type, target] : s.rels("word/_rels/document.xml.rels"))
        if (target == "charts/chart1.xml" && type == std::string(kRelTypes) + "chart") rel_id = id;
      ASSERT_FALSE(rel_id.empty());
      const XmlElement body = parsed(*s.part("word/document.xml"));
      // find searches the whole depth of the tree, while child looks at direct children alone.
      const XmlElement* data = body.find("a:graphicData");
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(data->attr("uri"), "http://schemas.openxmlformats.org/drawingml/2006/chart");
      ASSERT_NE(data->child("c:chart"), nullptr);
      // The id in the graphic has to be the one from the relationship part, or the document would
      // point at a different part or at none.
      EXPECT_EQ(data->child("c:chart")->attr("r:id"), rel_id);

      // The declaration, the root and its namespaces in their order.
      ASSERT_TRUE(text->starts_with(kDeclaration));
      EXPECT_TRUE(text->substr(kDeclaration.size())
                      .starts_with("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                                   "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"));
      const XmlElement root = parsed(*text);
      EXPECT_EQ(children_of(&root), "c:roundedCorners=0 c:chart c:spPr");
      EXPECT_EQ(children_of(root.child("c:spPr")), "a:solidFill a:ln");
      EXPECT_EQ(children_of(root.child("c:spPr")->child("a:solidFill")), "a:schemeClr=bg1");
      EXPECT_EQ(children_of(root.child("c:spPr")->child("a:ln")), "a:noFill");
      const XmlElement* chart = root.child("c:chart");
      ASSERT_NE(chart, nullptr);
      // Without a title, autoTitleDeleted is 1, which tells the application not to make up a title
      // of its own.
      EXPECT_EQ(children_of(chart), full ? "c:title c:autoTitleDeleted=0 c:plotArea c:legend c:plotVisOnly=1 "
                                           "c:dispBlanksAs=gap"
                                         : "c:autoTitleDeleted=1 c:plotArea c:plotVisOnly=1 c:dispBlanksAs=gap");
      if (full) {
        const XmlElement* title = chart->child("c:title");
        EXPECT_EQ(children_of(title), "c:tx c:overlay=0");
        const XmlElement* rich = title->child("c:tx")->child("c:rich");
        EXPECT_EQ(children_of(rich), "a:bodyPr a:lstStyle a:p");
        // One run carries the whole title. Its text comes back unescaped from the parser, so
        // comparing it with the spec's title proves that the angle brackets, ampersand and quotes
        // were escaped on the way out.
        const auto runs = children_named(*rich->child("a:p"), "a:r");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]->child("a:t")->text(), *spec.title);
        EXPECT_EQ(children_of(chart->child("c:legend")),
                  "c:legendPos=" + std::string(kLetters[std::size_t(legend)]) + " c:overlay=0");
      }

      // The plot area: the chart-type element, then the axes of the kind.
      const XmlElement* plot = chart->child("c:plotArea");
      // For a column chart this becomes "c:layout c:barChart c:catAx c:valAx", and for a pie just
      // "c:layout c:pieChart".
      std::string plot_children = "c:layout " + std::string(row.element);
      for (const auto& [name, _] : row.axes) plot_children += " " + name;
      EXPECT_EQ(children_of(plot), plot_children);
      EXPECT_TRUE(plot->child("c:layout")->attributes.empty());
      std::size_t axis = 0;
      for (const XmlNode& node : plot->children)
        if (const XmlElement* e = node.element(); e && (e->name == "c:catAx" || e->name == "c:valAx")) {
          // Guards the index, which the next check uses and then moves on to the following
          // expected axis.
          ASSERT_LT(axis, row.axes.size());
          EXPECT_EQ(children_of(e), row.axes[axis++].second) << e->name;
          EXPECT_EQ(children_of(e->child("c:scaling")), "c:orientation=minMax");
          // Shape properties occur on the axes with grid lines, where they hide the axis's own
          // line.
          if (const XmlElement* line = e->child("c:spPr")) {
            EXPECT_EQ(children_of(line->child("a:ln")), "a:noFill");
          }
        }
      const XmlElement* type = plot->child(row.element);
      ASSERT_NE(type, nullptr);
      // For a full column chart the list reads bar direction, grouping, colour variation, two
      // series, data labels, gap width and the axis ids. Bare, the same list closes up without the
      // labels.
      EXPECT_EQ(children_of(type), std::string(row.leading) + " c:ser c:ser" +
                                       (full ? " c:dLbls " : " ") + std::string(row.trailing));
      if (full) {
        // All the flags are written out and the value is the one switched on, so nothing depends
        // on an application's defaults.
        EXPECT_EQ(children_of(type->child("c:dLbls")), "c:showLegendKey=0 c:showVal=1 c:showCatName=0 c:showSerName=0 "
                                                       "c:showPercent=0 c:showBubbleSize=0");
      }

      // The series: numbered from 0, a name only where it has one, the
      // literals keeping the index of what they leave out.
      const auto series = children_named(*type, "c:ser");
      ASSERT_EQ(series.size(), 2u);
      // The series with a name has c:tx after its order and the unnamed one goes straight on,
      // rather than having an empty name.
      EXPECT_EQ(children_of(series[0]), "c:idx=0 c:order=0 c:tx " + std::string(row.series_tail));
      EXPECT_EQ(children_of(series[1]), "c:idx=1 c:order=1 " + std::string(row.series_tail));
      EXPECT_EQ(series[0]->child("c:tx")->child("c:v")->text(), spec.series[0].name);
      // Scatter keeps its numbers under c:yVal, the other kinds under c:val, with the same literal
      // inside.
      const XmlElement* values = series[0]->child(scatter ? "c:yVal" : "c:val")->child("c:numLit");
      // Four values are counted but two points written: 1.5 at index 0 and the zero at index 3.
      // The two gaps are missing points, so the count has to come from the full list.
      EXPECT_EQ(children_of(values), "c:formatCode c:ptCount=4 c:pt c:pt");
      EXPECT_EQ(values->child("c:formatCode")->text(), "General");
      const auto points = children_named(*values, "c:pt");
      EXPECT_EQ(points[0]->attr("idx"), "0");
      EXPECT_EQ(points[0]->child("c:v")->text(), "1.5");
      EXPECT_EQ(points[1]->attr("idx"), "3");
      EXPECT_EQ(points[1]->child("c:v")->text(), "0");
      // Taken from the second series on purpose: it has a single value, yet it repeats the full
      // list of three categories.
      const XmlElement* cats = scatter ? series[1]->child("c:xVal")->child("c:numLit")
                                       : series[1]->child("c:cat")->child("c:strLit");
      ASSERT_NE(cats, nullptr);
      // A numeric literal starts with a format code and a string literal has none. In both the
      // empty category is left out, so the second point written has index 2.
      EXPECT_EQ(children_of(cats), scatter ? "c:formatCode c:ptCount=3 c:pt c:pt" : "c:ptCount=3 c:pt c:pt");
      const auto labels = children_named(*cats, "c:pt");
      EXPECT_EQ(labels[1]->attr("idx"), "2");
      EXPECT_EQ(labels[1]->child("c:v")->text(), scatter ? "2.5" : "C");
      if (row.kind == ChartKind::Line) {
        EXPECT_EQ(children_of(series[0]->child("c:marker")), "c:symbol=none");
      }
      if (scatter) {
        const XmlElement* line = series[0]->child("c:spPr")->child("a:ln");
        // Line widths are in EMU, 12700 to the point, so 19050 is 1.5 points. The line has no
        // fill, which leaves the markers without a connecting stroke.
        EXPECT_EQ(line->attr("w"), "19050");
        EXPECT_EQ(children_of(line), "a:noFill");
      }
    }
}

// ---- SmartArt diagrams

std::string attribute_names(const XmlElement* e) {
  // Names alone, in stored order and joined by spaces. The element must not be null.
  std::string out;
  for (const auto& [name, value] : e->attributes) out += (out.empty() ? "" : " ") + name;
  return out;
}

// Every layout node, however deep, in the one order of its elements, with
// a shape that carries an empty r:blip last and holds one empty adjLst.
void expect_layout_nodes(const XmlElement& e, std::size_t& nodes) {
  // Counts the nodes through the reference, because an assertion that can end the function early
  // needs it to return nothing. Such an end leaves this call alone; the caller goes on with the
  // next sibling.
  if (e.name == "dgm:layoutNode") {
    ++nodes;
    // Compared as a prefix, since nested nodes and other elements may follow these five.
    EXPECT_TRUE(children_of(&e).starts_with("dgm:alg dgm:shape dgm:presOf dgm:constrLst dgm:ruleLst")) << children_of(&e);
    const XmlElement* shape = e.child("dgm:shape");
    ASSERT_NE(shape, nullptr);
    ASSERT_FALSE(shape->attributes.empty());
    EXPECT_EQ(shape->attributes.back(), (std::pair<std::string, std::string>{"r:blip", ""}));
    EXPECT_EQ(children_of(shape), "dgm:adjLst");
    EXPECT_TRUE(shape->child("dgm:adjLst")->children.empty());
    EXPECT_TRUE(e.child("dgm:constrLst")->children.empty());
  }
  // Descends through every child element, not just layout nodes, so nodes wrapped in some other
  // element are found as well.
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) expect_layout_nodes(*c, nodes);
}

// One diagram of every layout in one document, the colour schemes taken in
// turn: each gets its own number in the five part names, the parts their
// content types and relationships, and its graphic the four ids.
TEST(SavedDiagrams, FivePartsEachNamedTypedAndRelated) {
  const SmartArtLayout layouts[] = {SmartArtLayout::BasicList, SmartArtLayout::Process, SmartArtLayout::Cycle,
                                    SmartArtLayout::Hierarchy, SmartArtLayout::Pyramid, SmartArtLayout::Radial,
                                    SmartArtLayout::Matrix,    SmartArtLayout::Venn};
  std::vector<SmartArtSpec> specs;
  std::vector<word::InlineObject::Graphic> graphics;
  for (std::size_t i = 0; i < std::size(layouts); ++i) {
    SmartArtSpec spec = SmartArtSpec::sample(layouts[i]).normalized();
    // Eight layouts share seven colour schemes, so the last layout takes the first scheme again.
    spec.colors = SmartArtColors(i % 7);
    // One more item, with characters that XML must escape, is added to the sample.
    spec.items.push_back({"Voce & <altro> \"x\"", 1});
    word::Graphic g;
    g.kind = word::GraphicKind::Diagram;
    g.smart_art = word::SharedBox<SmartArtSpec>::make(spec);
    // The heights run from 180 upwards by one, so each diagram has a size of its own and a drawing
    // laid out at another diagram's height can be told apart.
    graphics.push_back(graphic_of(std::move(g), 320, 180 + float(i)));
    // Moved last, after the graphic has been made from it.
    specs.push_back(std::move(spec));
  }
  const Saved s = saved(document_with(graphics));
  const auto rels = s.rels("word/_rels/document.xml.rels");
  const std::string document = *s.part("word/document.xml");
  const XmlElement body = parsed(document);
  std::vector<const XmlElement*> rel_ids;
  // All the graphics sit in the first paragraph. Each child that contains a dgm:relIds adds one
  // entry, in document order, so entry i belongs to layout i. The pointers lead into body, which
  // stays alive to the end of the test.
  for (const XmlNode& n : body.find("w:p")->children)
    if (const XmlElement* run = n.element())
      if (const XmlElement* ids = run->find("dgm:relIds")) rel_ids.push_back(ids);
  // Later code indexes rel_ids by diagram, so a differing count has to stop the test here.
  ASSERT_EQ(rel_ids.size(), specs.size());

  for (std::size_t i = 0; i < specs.size(); ++i) {
    const SmartArtSpec& spec = specs[i];
    SCOPED_TRACE(word::enum_name(spec.layout));
    // Part numbers start at 1 and follow the order of the graphics in the document.
    const std::string n = std::to_string(i + 1);
    std::array<std::string, 5> ids;
    // The ids are gathered in the order of SMARTART_PARTS: the first four are those the graphic
    // names, and the fifth belongs to the drawing.
    for (std::size_t k = 0; k < 5; ++k) {
      const SmartArtPartKind& kind = SMARTART_PARTS[k];
      const std::string name = std::string(kind.stem) + n + ".xml";
      ASSERT_NE(s.part(name), nullptr) << name;
      EXPECT_EQ(s.content_type(name), kind.content_type) << name;
      std::size_t found = 0;
      // substr(5) drops "word/", so "word/diagrams/data1.xml" is compared as "diagrams/data1.xml",
      // the form that targets have in the document's relationships.
      for (const auto& [id, type, target] : rels)
        if (target == name.substr(5)) {
          ++found;
          ids[k] = id;
          EXPECT_EQ(type, kind.relationship_type) << name;
        }
      // Exactly one: a second relationship to the same part would be a mistake even with the right
      // type.
      EXPECT_EQ(found, 1u) << name;
    }
    EXPECT_EQ(SMARTART_PARTS[4].relationship_type, "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing");
    // The graphic has no attribute for the drawing. That part is reached through the data model,
    // whose extension names it in relId.
    EXPECT_EQ(attribute_names(rel_ids[i]), "r:dm r:lo r:qs r:cs");
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(rel_ids[i]->attr(SMARTART_PARTS[k].id_attribute), ids[k]);

    // Each part is its writer's text: the data model naming the drawing by
    // the document's relationship id, the drawing at the graphic's size.
    const float h = 180 + float(i);
    // The data model needs the id of the drawing's relationship, so its text can be compared only
    // after all five ids are known.
    EXPECT_EQ(*s.part("word/diagrams/data" + n + ".xml"), write_smartart_data_model(spec, ids[4]));
    EXPECT_EQ(*s.part("word/diagrams/layout" + n + ".xml"), write_smartart_layout_def(spec.layout));
    EXPECT_EQ(*s.part("word/diagrams/quickStyle" + n + ".xml"), write_smartart_style_def());
    EXPECT_EQ(*s.part("word/diagrams/colors" + n + ".xml"), write_smartart_colors_def(spec.colors));
    EXPECT_EQ(*s.part("word/diagrams/drawing" + n + ".xml"), write_smartart_drawing_part(spec, 320, h));
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_TRUE(s.part(std::string(SMARTART_PARTS[k].stem) + n + ".xml")->starts_with(kDeclaration)) << k;

    // The data model: the document point, three points an item, one
    // connection an item, then the background, the whole and the extension.
    const XmlElement data = parsed(*s.part("word/diagrams/data" + n + ".xml"));
    EXPECT_EQ(children_of(&data), "dgm:ptLst dgm:cxnLst dgm:bg dgm:whole dgm:extLst");
    // With four items this makes 1 + 12 = 13 points and four connections.
    EXPECT_EQ(children_named(*data.child("dgm:ptLst"), "dgm:pt").size(), 1 + 3 * spec.items.size());
    EXPECT_EQ(children_named(*data.child("dgm:cxnLst"), "dgm:cxn").size(), spec.items.size());
    EXPECT_EQ(attribute_names(data.child("dgm:cxnLst")->child("dgm:cxn")),
              "modelId srcId destId srcOrd destOrd parTransId sibTransId");
    EXPECT_EQ(attribute_names(data.child("dgm:ptLst")->child("dgm:pt")->child("dgm:prSet")),
              "loTypeId loCatId qsTypeId qsCatId csTypeId csCatId");
    const XmlElement* ext = data.find("dsp:dataModelExt");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->attr("relId"), ids[4]);
    EXPECT_EQ(data.child("dgm:extLst")->child("a:ext")->attr("uri"),
              "http://schemas.microsoft.com/office/drawing/2008/diagram");

    // The layout definition: its title block, then nodes all of one form.
    const XmlElement layout = parsed(*s.part("word/diagrams/layout" + n + ".xml"));
    // Title and description may hold any text, since the expected values are read from the same
    // tree. The order and the presence of val still count: without the attribute this side ends in
    // "=" and the other does not.
    EXPECT_EQ(children_of(&layout), "dgm:title=" + std::string(layout.child("dgm:title")->attr("val").value_or("")) +
                                        " dgm:desc=" + std::string(layout.child("dgm:desc")->attr("val").value_or("")) +
                                        " dgm:catLst dgm:layoutNode");
    EXPECT_EQ(layout.child("dgm:catLst")->child("dgm:cat")->attr("pri"), "1000");
    std::size_t nodes = 0;
    expect_layout_nodes(layout, nodes);
    // The root node and at least one more, so a definition with nothing inside its outer node
    // fails.
    EXPECT_GE(nodes, 2u);

    // Colours and quick style: the three labels, each with its lists.
    const XmlElement colours = parsed(*s.part("word/diagrams/colors" + n + ".xml"));
    const XmlElement style = parsed(*s.part("word/diagrams/quickStyle" + n + ".xml"));
    const auto colour_labels = children_named(colours, "dgm:styleLbl");
    const auto style_labels = children_named(style, "dgm:styleLbl");
    ASSERT_EQ(colour_labels.size(), 3u);
    ASSERT_EQ(style_labels.size(), 3u);
    // Both parts have the same labels in the same order, so one loop can check them side by side.
    for (std::size_t k = 0; k < 3; ++k) {
      const char* label = std::array{"node1", "connector", "venn"}[k];
      EXPECT_EQ(colour_labels[k]->attr("name"), label);
      EXPECT_EQ(children_of(colour_labels[k]),
                "dgm:fillClrLst dgm:linClrLst dgm:effectClrLst dgm:txLinClrLst dgm:txFillClrLst dgm:txEffectClrLst");
      EXPECT_EQ(style_labels[k]->attr("name"), label);
      EXPECT_EQ(children_of(style_labels[k]), "dgm:scene3d dgm:sp3d dgm:txPr dgm:style");
      EXPECT_EQ(children_of(style_labels[k]->child("dgm:style")), "a:lnRef a:fillRef a:effectRef a:fontRef");
    }

    // The drawing: the group's properties, the empty frame, then one
    // shape per generated shape in its element order.
    const XmlElement drawing = parsed(*s.part("word/diagrams/drawing" + n + ".xml"));
    const XmlElement* tree = drawing.child("dsp:spTree");
    ASSERT_NE(tree, nullptr);
    // The same spec and size as in the saved part, so the generated shapes can be matched to the
    // written ones by position.
    const auto shapes = diagram_layout_shapes(spec, 320, h);
    const auto sps = children_named(*tree, "dsp:sp");
    // The first dsp:sp is the empty frame, which has no generated shape. Shape k is therefore
    // found at k + 1.
    ASSERT_EQ(sps.size(), shapes.size() + 1);
    EXPECT_TRUE(children_of(tree).starts_with("dsp:nvGrpSpPr dsp:grpSpPr dsp:sp"));
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      const XmlElement* sp = sps[k + 1];
      // Model ids count up from 65536 by the shape's index, without the frame: the first generated
      // shape has 65536, the second 65537.
      EXPECT_EQ(sp->attr("modelId"), diagram_model_id(k + 65536));
      // Text body and text frame come as a pair, and a shape without paragraphs has neither.
      EXPECT_EQ(children_of(sp), shapes[k].paragraphs.empty() ? "dsp:nvSpPr dsp:spPr dsp:style"
                                                              : "dsp:nvSpPr dsp:spPr dsp:style dsp:txBody dsp:txXfrm");
      const std::string fill = shapes[k].fill.kind == DiagramFill::Kind::None ? "a:noFill" : "a:solidFill";
      EXPECT_EQ(children_of(sp->child("dsp:spPr")), "a:xfrm a:prstGeom " + fill + " a:ln");
      EXPECT_EQ(sp->child("dsp:spPr")->child("a:prstGeom")->attr("prst"), shapes[k].geometry);
      EXPECT_EQ(children_of(sp->child("dsp:style")), "a:lnRef a:fillRef a:effectRef a:fontRef");
      if (const XmlElement* text = sp->child("dsp:txBody")) {
        EXPECT_EQ(attribute_names(text->child("a:bodyPr")),
                  "spcFirstLastPara vert wrap lIns tIns rIns bIns numCol spcCol anchor anchorCtr");
        EXPECT_EQ(children_named(*text, "a:p").size(), shapes[k].paragraphs.size());
      }
    }
  }
  const std::string relids = "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"";
  std::size_t written = 0;
  // Counted in the raw text, because both namespaces have to be declared on each relIds element
  // itself. Searching on from at + 1 finds every occurrence.
  for (std::size_t at = document.find(relids); at != std::string::npos; at = document.find(relids, at + 1)) ++written;
  EXPECT_EQ(written, specs.size());
}

// A diagram with nothing to lay out still gets its five parts; its drawing
// holds the group's properties alone.
TEST(SavedDiagrams, NothingToLayOutIsAnEmptyShapeTree) {
  // Two ways to have nothing to draw: no items at ordinary size, and three items in a frame half a
  // unit wide.
  for (const auto& [items, w] : {std::pair{0, 300.0f}, {3, 0.5f}}) {
    SmartArtSpec spec;
    spec.layout = SmartArtLayout::Process;
    for (int i = 0; i < items; ++i) spec.items.push_back({"x", 0});
    word::Graphic g;
    g.kind = word::GraphicKind::Diagram;
    g.smart_art = word::SharedBox<SmartArtSpec>::make(spec);
    const Saved s = saved(document_with({graphic_of(std::move(g), w, 200)}));
    const std::string* drawing = s.part("word/diagrams/drawing1.xml");
    ASSERT_NE(drawing, nullptr);
    // Even the empty frame that precedes the shapes in other drawings is absent. The parsed
    // temporary lives until the end of the statement, which is long enough for children_of to
    // build its string.
    EXPECT_EQ(children_of(parsed(*drawing).child("dsp:spTree")), "dsp:nvGrpSpPr dsp:grpSpPr") << items;
    EXPECT_NE(s.part("word/diagrams/data1.xml"), nullptr);
  }
}

}  // namespace
}  // namespace tavix
