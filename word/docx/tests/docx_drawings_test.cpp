// Drawings of a document: charts and SmartArt diagrams drawn from their
// parts, editable again when the part is one this system writes, kept as
// read otherwise, shared when one part is shown twice at one size; ink and
// newer-family charts kept with their fallbacks; what every drawing shares;
// WordprocessingML shapes.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/doc/smart_art.h"
#include "word/doc/text_warp.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/write/write_state.h"
#include "word/docx/docx_writer.h"
#include "word/docx/docx_reader.h"
#include "word/docx/package.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/xml_tree.h"
#include "word/proof/log.h"

namespace tavix {
namespace {

using Graphic = word::InlineObject::Graphic;
using Shape = word::InlineObject::Shape;

// The slash at the end matters: a relationship type is made by appending its last word, as in
// kRels + "image".
constexpr std::string_view kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";

// A target is relative to the folder of the document part, so "charts/chart1.xml" means the part
// "word/charts/chart1.xml". With external set it is an address and no part is looked for.
struct Rel {
  std::string id, type, target;
  bool external = false;
};

// A point is 12,700 EMU, so emu(300) is "3810000". A fraction of an EMU is cut off, not rounded.
std::string emu(float points) { return std::to_string(static_cast<long long>(points * 12700)); }

// Every drawing made here has the docPr id 1, so several in one paragraph share it.
// KeptObjectsThroughTheSave relies on this when it checks that the writer numbers them anew.
std::string drawing(std::string_view graphic, float w = 300, float h = 200, std::string_view descr = "") {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
         "\"/><wp:docPr id=\"1\" name=\"c\" descr=\"" + std::string(descr) + "\"/>" + std::string(graphic) +
         "</wp:inline></w:drawing></w:r>";
}

// What is passed as `more` lands beside c:chart inside the graphic data, so it becomes part of the
// markup that is kept when the chart can't be edited.
std::string chart_graphic(std::string_view rel_id, std::string_view more = "") {
  return "<a:graphic><a:graphicData uri=\"" + std::string(kChartUri) + "\"><c:chart r:id=\"" + std::string(rel_id) +
         "\"/>" + std::string(more) + "</a:graphicData></a:graphic>";
}

// A package whose body is `runs` in one paragraph, with the document's
// relationships and extra parts.
std::string package(std::string_view runs, const std::vector<Rel>& rels,
                    const std::vector<std::pair<std::string, std::string>>& parts, std::string_view types = "") {
  // All the prefixes are declared on the root, which lets the fragments of the tests use w, wp, a,
  // r and the rest without declaring them.
  std::string root = "<w:document";
  for (const auto& [name, uri] : document_namespace_attrs()) root += " " + name + "=\"" + uri + "\"";
  root += "><w:body><w:p>" + std::string(runs) + "</w:p></w:body></w:document>";
  std::string doc_rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& r : rels) {
    // The values go in unescaped, so ids and targets must not hold characters that XML reserves.
    doc_rels += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.type + "\" Target=\"" + r.target + "\"" +
                (r.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  doc_rels += "</Relationships>";
  // Files ending in xml default to application/xml. A part that is recognised by its content type,
  // such as ink, needs an Override passed in `types`.
  std::vector<std::pair<std::string, std::string>> all = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/>" +
           std::string(types) + "</Types>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", root},
      {"word/_rels/document.xml.rels", doc_rels}};
  all.insert(all.end(), parts.begin(), parts.end());
  return *write_package(all);
}

Rel chart_rel(std::string id, std::string target) { return {std::move(id), std::string(kRels) + "chart", std::move(target)}; }

// Collects copies of the graphics that stand directly in body paragraphs; members of groups are
// not looked into. A document that fails to open is reported and gives an empty list, so the
// caller's check of the count fails too.
std::vector<Graphic> graphics_of(const std::string& bytes, word::Document* out = nullptr) {
  auto doc = open_docx(bytes);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
  std::vector<Graphic> found;
  if (!doc) return found;
  for (const auto& block : doc->body) {
    const word::Paragraph* p = block->para();
    if (!p) continue;
    for (const auto& obj : p->objects)
      if (const Graphic* g = obj.as<Graphic>()) found.push_back(*g);
  }
  // The document is moved out after the walk, because the loop still reads its body.
  if (out) *out = std::move(*doc);
  return found;
}

// Normalised before it is written, so that the record read back can be compared with this one
// field for field.
word::ChartSpec sample_chart() {
  word::ChartSpec spec = word::ChartSpec::sample(word::ChartKind::Column);
  spec.title = "Vendite";
  return word::ChartSpec::normalized(spec);
}

TEST(DocxCharts, OwnChartComesBackEditableAndDrawn) {
  const word::ChartSpec spec = sample_chart();
  word::Document doc;
  auto found = graphics_of(package(drawing(chart_graphic("rId7"), 300, 200, "Le vendite"),
                                   {chart_rel("rId7", "charts/chart1.xml")},
                                   {{"word/charts/chart1.xml", write_chart_xml(spec)}}),
                           &doc);
  ASSERT_EQ(found.size(), 1u);
  const Graphic& g = found[0];
  EXPECT_EQ(g.w, 300);
  EXPECT_EQ(g.h, 200);
  EXPECT_EQ(g.alt, "Le vendite");
  // The description belongs to the graphic itself and must not turn up a second time among the
  // floating properties.
  EXPECT_TRUE(g.float_.alt.text.empty());
  ASSERT_TRUE(g.graphic);
  EXPECT_EQ(g.graphic->kind, word::GraphicKind::Chart);
  EXPECT_FALSE(g.graphic->items.empty());
  // The reader found the part to be what write_chart_xml makes of the record, so the record is
  // enough. A graphic holds the editable record or the kept source;
  // ForeignChartIsDrawnAndKeptAsRead is the opposite case.
  ASSERT_TRUE(g.graphic->chart);
  EXPECT_EQ(*g.graphic->chart, spec);
  EXPECT_FALSE(g.graphic->source) << "an editable chart is written again from its record";
  EXPECT_FALSE(g.graphic->smart_art);
}

TEST(DocxCharts, ForeignChartIsDrawnAndKeptAsRead) {
  // A part this system would not write the same way: drawn, not editable,
  // its markup and the chart part kept for the writer.
  std::string xml = write_chart_xml(sample_chart());
  const std::string marker = "</c:chartSpace>";
  ASSERT_NE(xml.find(marker), std::string::npos);
  // The new element goes just before the closing tag, so the part stays well formed and its data
  // untouched. It differs from the written form by this one element, and that is enough to lose
  // the editable record.
  xml.insert(xml.find(marker), "<c:roundedCorners val=\"1\"/>");
  word::Document doc;
  auto found = graphics_of(package(drawing(chart_graphic("rId7")), {chart_rel("rId7", "charts/chart1.xml")},
                                   {{"word/charts/chart1.xml", xml}}),
                           &doc);
  ASSERT_EQ(found.size(), 1u);
  const word::Graphic& g = *found[0].graphic;
  EXPECT_FALSE(g.items.empty());
  EXPECT_FALSE(g.chart);
  ASSERT_TRUE(g.source);
  EXPECT_NE(g.source->xml.find("c:chart"), std::string::npos);
  // A reference pairs the id used in the kept markup with the full name of the part. The bytes are
  // stored under that same name in the document's passthrough, which is where the last check
  // looks.
  ASSERT_EQ(g.source->refs.size(), 1u);
  EXPECT_EQ(g.source->refs[0].id, "rId7");
  EXPECT_EQ(g.source->refs[0].target, "word/charts/chart1.xml");
  EXPECT_FALSE(g.source->refs[0].external);
  EXPECT_TRUE(doc.passthrough.contains("word/charts/chart1.xml"));
}

TEST(DocxCharts, ChartsThatCannotBeDrawn) {
  struct Case {
    const char* name;
    std::vector<Rel> rels;
    std::vector<std::pair<std::string, std::string>> parts;
    bool kept;
  };
  // `kept` tells whether the markup is worth holding on to: an external target, a damaged part and
  // a part of another type are still there to point at, while a missing part or relationship
  // leaves nothing to write back. In all five cases a chart without items remains, so the drawing
  // keeps its place in the text.
  const std::vector<Case> cases = {
      {"external chart", {{"rId7", std::string(kRels) + "chart", "http://example.com/c.xml", true}}, {}, true},
      {"missing part", {chart_rel("rId7", "charts/chart9.xml")}, {}, false},
      {"damaged part", {chart_rel("rId7", "charts/chart1.xml")}, {{"word/charts/chart1.xml", "<c:chartSpace"}}, true},
      {"no relationship", {}, {}, false},
      {"relationship of another type", {{"rId7", std::string(kRels) + "image", "media/a.png"}},
       {{"word/media/a.png", "png"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = graphics_of(package(drawing(chart_graphic("rId7")), c.rels, c.parts));
    ASSERT_EQ(found.size(), 1u);
    const word::Graphic& g = *found[0].graphic;
    EXPECT_EQ(g.kind, word::GraphicKind::Chart);
    EXPECT_TRUE(g.items.empty());
    EXPECT_FALSE(g.chart);
    EXPECT_EQ(g.source.has_value(), c.kept);
    // The name is a plain character pointer; making one side a std::string compares the text
    // instead of the addresses.
    if (c.name == std::string("external chart")) {
      ASSERT_EQ(g.source->refs.size(), 1u);
      EXPECT_TRUE(g.source->refs[0].external);
      EXPECT_EQ(g.source->refs[0].target, "http://example.com/c.xml");
    }
  }
}

TEST(DocxCharts, OnePartAtOneSizeIsReadOnce) {
  const std::string part = write_chart_xml(sample_chart());
  // Sharing goes by part and size, not by relationship. rId7 and rId8 lead to the same part at 300
  // by 200 and give one graphic, while rId7 at 150 by 100 gives another, since the items are laid
  // out for the size.
  const std::string runs = drawing(chart_graphic("rId7"), 300, 200) + drawing(chart_graphic("rId8"), 300, 200) +
                           drawing(chart_graphic("rId7"), 150, 100);
  auto found = graphics_of(package(runs, {chart_rel("rId7", "charts/chart1.xml"), chart_rel("rId8", "charts/chart1.xml")},
                                   {{"word/charts/chart1.xml", part}}));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].graphic.get(), found[1].graphic.get());
  EXPECT_NE(found[0].graphic.get(), found[2].graphic.get());
  EXPECT_EQ(found[2].graphic->w, 150);
  EXPECT_FALSE(found[2].graphic->items.empty());
}

TEST(DocxCharts, KeptMarkupUsesAtMost64Relationships) {
  // The chart's relationship is external, so only the kept markup carries it.
  for (int extra : {63, 64}) {
    SCOPED_TRACE(extra);
    // The chart's own relationship counts as well: 63 links and the chart make 64, which is
    // allowed, and 64 links make 65.
    std::vector<Rel> rels = {{"rId0", std::string(kRels) + "chart", "http://example.com/c.xml", true}};
    std::string more;
    for (int i = 1; i <= extra; ++i) {
      rels.push_back({"rId" + std::to_string(i), std::string(kRels) + "hyperlink", "http://example.com/" +
                                                                                       std::to_string(i), true});
      more += "<a:hlinkClick r:id=\"rId" + std::to_string(i) + "\"/>";
    }
    auto found = graphics_of(package(drawing(chart_graphic("rId0", more)), rels, {}));
    ASSERT_EQ(found.size(), 1u);
    const word::Graphic& g = *found[0].graphic;
    // Past the limit the markup is dropped as a whole. Keeping it with some references missing
    // would leave ids that lead nowhere.
    ASSERT_EQ(g.source.has_value(), extra == 63);
    if (g.source) EXPECT_EQ(g.source->refs.size(), 64u);
  }
}

// The five SmartArt parts as a document's writer would add them.
class Parts : public SmartArtPartSink {
 public:
  // Both lists have the form that package takes, so what the diagram writer delivers can be put
  // into a file directly.
  std::vector<Rel> rels;
  std::vector<std::pair<std::string, std::string>> parts;

  // The number is fixed at 1, giving names such as "word/diagrams/data1.xml". One sink can thus
  // hold the parts of one diagram; a second would get the same names.
  std::optional<std::array<std::string, 5>> choose_part_names(const std::array<std::string_view, 5>& stems,
                                                              std::string_view extension) override {
    std::array<std::string, 5> names;
    for (std::size_t i = 0; i < 5; ++i) names[i] = std::string(stems[i]) + "1" + std::string(extension);
    return names;
  }
  // Asking twice for the same type and target returns the first id. New ids begin at rId10, clear
  // of the rId3 and rId7 that tests add by hand next to these.
  std::string add_relationship(std::string_view type, std::string_view target) override {
    for (const Rel& r : rels)
      if (r.type == type && r.target == target) return r.id;
    rels.push_back({"rId" + std::to_string(rels.size() + 10), std::string(type), std::string(target)});
    return rels.back().id;
  }
  // The content type is ignored here, so a test that depends on it must declare the overrides
  // itself.
  void add_part(std::string name, std::string bytes, std::string_view) override {
    parts.emplace_back(std::move(name), std::move(bytes));
  }
};

word::SmartArtSpec sample_diagram() {
  return word::SmartArtSpec::sample(word::SmartArtLayout::BasicList).normalized();
}

TEST(DocxCharts, OwnDiagramComesBackEditable) {
  Parts sink;
  const word::SmartArtSpec spec = sample_diagram();
  // Fills the sink with the parts and their relationships and returns the graphic markup that
  // refers to them; an empty string would mean that nothing was written. The size is the one
  // drawing uses by default.
  const std::string graphic = write_smartart_parts(sink, spec, 300, 200);
  ASSERT_FALSE(graphic.empty());
  auto found = graphics_of(package(drawing(graphic), sink.rels, sink.parts));
  ASSERT_EQ(found.size(), 1u);
  const word::Graphic& g = *found[0].graphic;
  EXPECT_EQ(g.kind, word::GraphicKind::Diagram);
  EXPECT_FALSE(g.items.empty());
  ASSERT_TRUE(g.smart_art);
  // Equality with the normalised record is what allows the source to be absent: the diagram can be
  // written again from the record.
  EXPECT_EQ(*g.smart_art, spec);
  EXPECT_FALSE(g.source);
  EXPECT_FALSE(g.chart);
}

TEST(DocxCharts, DiagramDrawingFoundByTheDigitsOfItsName) {
  // A data part without its dataModelExt: the drawing part is the one whose
  // name carries the same digits, and the diagram is drawn but kept as read.
  Parts sink;
  const std::string graphic = write_smartart_parts(sink, sample_diagram(), 300, 200);
  for (auto& [name, bytes] : sink.parts) {
    if (name != "word/diagrams/data1.xml") continue;
    const auto at = bytes.find("<dsp:dataModelExt");
    ASSERT_NE(at, std::string::npos);
    // Cuts from the start of the tag up to its "/>", the 2 being the length of that ending. The
    // rest of the data part stays as written.
    bytes.erase(at, bytes.find("/>", at) + 2 - at);
  }
  auto found = graphics_of(package(drawing(graphic), sink.rels, sink.parts));
  ASSERT_EQ(found.size(), 1u);
  const word::Graphic& g = *found[0].graphic;
  // "data1" leads to the drawing part whose name carries the same 1, so there are items to show.
  // The data part no longer matches the written form, which is why the record is gone and the
  // source is there.
  EXPECT_FALSE(g.items.empty());
  EXPECT_FALSE(g.smart_art);
  ASSERT_TRUE(g.source);
  EXPECT_NE(g.source->xml.find("dgm:relIds"), std::string::npos);

  // Renamed without digits, the data part finds no drawing.
  std::string renamed_graphic = graphic;
  // The target and the part's name have to change together, or the data part itself would be
  // missing. The graphic needs no change, as it refers to the relationship by its id.
  for (Rel& r : sink.rels)
    if (r.target.ends_with("data1.xml")) r.target = "diagrams/data.xml";
  for (auto& [name, bytes] : sink.parts)
    if (name == "word/diagrams/data1.xml") name = "word/diagrams/data.xml";
  found = graphics_of(package(drawing(graphic), sink.rels, sink.parts));
  ASSERT_EQ(found.size(), 1u);
  // Without digits there is nothing to match a drawing part by, so nothing is drawn; the markup is
  // kept all the same.
  EXPECT_TRUE(found[0].graphic->items.empty());
  EXPECT_TRUE(found[0].graphic->source);
}

// ---- ink and charts of the newer family, inside mc:AlternateContent

constexpr std::string_view kInkUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingInk";
// The package declares xml files as application/xml, so without this override the ink part is not
// taken for ink.
const std::string kInkType = "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"application/inkml+xml\"/>";
const std::string kInkXml = "<ink xmlns=\"http://www.w3.org/2003/InkML\"><trace>0 0, 10 10</trace></ink>";
const Rel kInkRel = {"rId3", std::string(kRels) + "customXml", "ink/ink1.xml"};
const Rel kPictureRel = {"rId4", std::string(kRels) + "image", "media/image1.png"};
// These bytes are no real picture. The tests that use them look at the presence and the name of
// the picture, not at its pixels.
const std::pair<std::string, std::string> kPicture = {"word/media/image1.png", "\x89PNG-bytes"};

// Returns the w:drawing alone, 100 by 50 points, so that it can be put into a run or into a branch
// of alternate content.
std::string ink_drawing(std::string_view rel_id = "rId3") {
  return "<w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
         "\"/><wp:docPr id=\"2\" name=\"Ink 1\" descr=\"firma\"/><a:graphic><a:graphicData uri=\"" +
         std::string(kInkUri) + "\"><w14:contentPart r:id=\"" + std::string(rel_id) +
         "\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
}
// Has the size of the ink drawing and no description, so a description found on the result must
// come from the ink branch.
const std::string kVmlPicture =
    "<w:pict><v:shape style=\"width:100pt;height:50pt\"><v:imagedata r:id=\"rId4\"/></v:shape></w:pict>";

TEST(DocxInk, InkDrawingWithPictureFallback) {
  const std::string runs = "<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\">" + ink_drawing() +
                           "</mc:Choice><mc:Fallback>" + kVmlPicture + "</mc:Fallback></mc:AlternateContent></w:r>";
  word::Document doc;
  auto found = graphics_of(package(runs, {kInkRel, kPictureRel}, {{"word/ink/ink1.xml", kInkXml}, kPicture}, kInkType),
                           &doc);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].alt, "firma");
  const word::Graphic& g = *found[0].graphic;
  EXPECT_EQ(g.kind, word::GraphicKind::Ink);
  // The ink itself is not drawn: the one item is the fallback's picture, stretched over the 100 by
  // 50 points of the ink drawing.
  ASSERT_EQ(g.items.size(), 1u);
  const auto* image = std::get_if<word::GraphicItem::Image>(&g.items[0].v);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->media.empty()) << "the fallback picture shows the ink";
  EXPECT_EQ(image->rect, (std::array<float, 4>{0, 0, 100, 50}));
  ASSERT_TRUE(g.source);
  // Kept standalone: every Word namespace declared on the root.
  EXPECT_TRUE(g.source->xml.starts_with("<mc:AlternateContent xmlns:")) << g.source->xml;
  EXPECT_NE(g.source->xml.find(" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""),
            std::string::npos);
  EXPECT_NE(g.source->xml.find("mc:Fallback"), std::string::npos);
  // One reference is for the ink part and one for the fallback picture; both branches are kept, so
  // both ids must stay resolvable.
  EXPECT_EQ(g.source->refs.size(), 2u);
  EXPECT_TRUE(doc.passthrough.contains("word/ink/ink1.xml"));
}

TEST(DocxInk, InkDrawingAloneAndItsRefusals) {
  struct Case {
    const char* name;
    std::string runs;
    std::string types;
    bool object;
  };
  // The declared content type decides, not the bytes: the part holds the same ink in every case.
  // When the type is wrong or the id leads nowhere there is no object at all, unlike a chart,
  // which leaves an empty graphic behind.
  const std::vector<Case> cases = {
      {"bare drawing", "<w:r>" + ink_drawing() + "</w:r>", kInkType, true},
      {"not InkML", "<w:r>" + ink_drawing() + "</w:r>",
       "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"application/xml\"/>", false},
      {"no relationship", "<w:r>" + ink_drawing("rId9") + "</w:r>", kInkType, false},
      {"content part", "<w:r><w:contentPart r:id=\"rId3\"/></w:r>", kInkType, true},
      {"content part not InkML", "<w:r><w:contentPart r:id=\"rId3\"/></w:r>", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = graphics_of(package(c.runs, {kInkRel}, {{"word/ink/ink1.xml", kInkXml}}, c.types));
    ASSERT_EQ(found.size(), c.object ? 1u : 0u);
    if (!c.object) continue;
    const word::Graphic& g = *found[0].graphic;
    EXPECT_EQ(g.kind, word::GraphicKind::Ink);
    ASSERT_TRUE(g.source);
    // The package also lacks a picture here, so the ink part is the single thing the markup refers
    // to.
    ASSERT_EQ(g.source->refs.size(), 1u);
    EXPECT_EQ(g.source->refs[0].target, "word/ink/ink1.xml");
  }
  // The ink drawing's box is an empty picture name over its extent.
  auto found = graphics_of(package("<w:r>" + ink_drawing() + "</w:r>", {kInkRel}, {{"word/ink/ink1.xml", kInkXml}},
                                   kInkType));
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].graphic->items.size(), 1u);
  EXPECT_EQ(std::get<word::GraphicItem::Image>(found[0].graphic->items[0].v).media, "");
}

// The attribute comes with its leading blank, so an empty string leaves Requires out altogether.
std::string chartex_alternate(std::string_view requires_attr, std::string_view fallback) {
  return "<w:r><mc:AlternateContent><mc:Choice" + std::string(requires_attr) +
         "><w:drawing><wp:inline><wp:extent cx=\"" + emu(120) + "\" cy=\"" + emu(80) +
         "\"/><wp:docPr id=\"3\" name=\"Chart\"/><a:graphic><a:graphicData "
         "uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chart r:id=\"rId5\"/>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice><mc:Fallback>" +
         std::string(fallback) + "</mc:Fallback></mc:AlternateContent></w:r>";
}
// It carries its own description and has the size of the chart, 120 by 80 points. The choice has
// no description, which makes "grafico" a sure sign that the fallback was read.
const std::string kFallbackPicture =
    "<w:drawing><wp:inline><wp:extent cx=\"" + emu(120) + "\" cy=\"" + emu(80) +
    "\"/><wp:docPr id=\"4\" name=\"p\" descr=\"grafico\"/><a:graphic><a:graphicData "
    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill><a:blip r:embed=\"rId4\"/>"
    "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";

TEST(DocxInk, ChartOfTheNewerFamilyShowsItsFallbackPicture) {
  const std::vector<Rel> rels = {{"rId5", "http://schemas.microsoft.com/office/2014/relationships/chartEx",
                                  "charts/chartEx1.xml"},
                                 kPictureRel};
  const std::vector<std::pair<std::string, std::string>> parts = {{"word/charts/chartEx1.xml", "<cx:chartSpace/>"},
                                                                    kPicture};
  word::Document doc;
  auto found = graphics_of(package(chartex_alternate(" Requires=\"cx\"", kFallbackPicture), rels, parts), &doc);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].alt, "grafico");
  EXPECT_EQ(found[0].w, 120);
  const word::Graphic& g = *found[0].graphic;
  // The chart is shown by the fallback's picture, while the kept markup holds the cx:chart, whose
  // part stays in the passthrough for the writer.
  ASSERT_EQ(g.items.size(), 1u);
  EXPECT_FALSE(std::get<word::GraphicItem::Image>(g.items[0].v).media.empty());
  ASSERT_TRUE(g.source);
  EXPECT_NE(g.source->xml.find("cx:chart"), std::string::npos);
  EXPECT_TRUE(doc.passthrough.contains("word/charts/chartEx1.xml"));

  // Without Requires the choice is the branch the caller reads, and it holds
  // no drawing of its own; with a Requires of "?" the caller reads the
  // fallback, a plain picture. A fallback that is no picture gives nothing.
  for (const auto& [attr, objects] : {std::pair{"", 0u}, std::pair{" Requires=\"?\"", 1u}}) {
    auto read = open_docx(package(chartex_alternate(attr, kFallbackPicture), rels, parts));
    ASSERT_TRUE(read.has_value());
    const word::Paragraph* p = read->body.at(0)->para();
    ASSERT_EQ(p->objects.size(), objects) << attr;
    if (objects) EXPECT_TRUE(p->objects[0].is<word::InlineObject::Image>());
  }
  EXPECT_TRUE(graphics_of(package(chartex_alternate(" Requires=\"cx\"", "<w:r><w:t>x</w:t></w:r>"), rels, parts))
                  .empty());
}

// ---- what every drawing shares

TEST(DocxDrawings, HiddenFlagAndEffectExtent) {
  struct Case {
    std::string doc_pr_extra, effect;
    bool hidden;
    std::array<float, 4> distances;
  };
  // The flag is on for "False" and "no": neither is taken as an off value, whereas the lower-case
  // "false" is. The distances are read as left, top, right, bottom in points: a negative one
  // becomes 0, 12,700 EMU are 1 point, 1in is 72 points, and 30,000,000 EMU, about 2,362 points,
  // are held at 1,584.
  const std::vector<Case> cases = {
      {" hidden=\"False\"", "", true, {0, 0, 0, 0}},
      {" hidden=\"no\"", "", true, {0, 0, 0, 0}},
      {" hidden=\"false\"", "", false, {0, 0, 0, 0}},
      {"", "<wp:effectExtent l=\"-30000000\" t=\"12700\" r=\"30000000\" b=\"1in\"/>", false, {0, 1, 1584, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc_pr_extra + c.effect);
    const std::string runs = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) + "\"/>" +
                             c.effect + "<wp:docPr id=\"1\" name=\"p\"" + c.doc_pr_extra +
                             "/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rId4\"/>"
                             "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    auto doc = open_docx(package(runs, {kPictureRel}, {kPicture}));
    ASSERT_TRUE(doc.has_value());
    const word::Paragraph* p = doc->body.at(0)->para();
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* image = p->objects[0].as<word::InlineObject::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->float_.hidden, c.hidden);
    EXPECT_EQ(image->float_.effect, c.distances);
  }
}

TEST(DocxDrawings, PictureCropIsHeldWithinTheFrame) {
  // The crop is given in thousandths of a percent, so 25000 is a quarter of the side. The left
  // value is below 0 and is raised to 0, the right one is 150 percent and is held at 1, and the
  // bottom one is no number and counts as 0.
  const std::string runs = "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" "
                           "name=\"p\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rId4\"/>"
                           "<a:srcRect l=\"-5000\" t=\"25000\" r=\"150000\" b=\"x\"/></pic:blipFill></pic:pic>"
                           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  auto doc = open_docx(package(runs, {kPictureRel}, {kPicture}));
  ASSERT_TRUE(doc.has_value());
  const auto* image = doc->body.at(0)->para()->objects.at(0).as<word::InlineObject::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->crop, (std::array<float, 4>{0, 0.25f, 1, 0}));
}

TEST(DocxDrawings, RotatedPictureLosesWhatItsBoxAlreadyCovers) {
  // A 100 x 50 picture turned 90 degrees sticks out 25 points above and
  // below and falls 25 short at the sides: each distance loses (or gains)
  // that much, never below 0; a distance of 0 stays 0.
  const std::string runs = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
                           "\"/><wp:effectExtent l=\"" + emu(30) + "\" t=\"0\" r=\"" + emu(10) + "\" b=\"" + emu(30) +
                           "\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
                           "<a:blip r:embed=\"rId4\"/></pic:blipFill><pic:spPr><a:xfrm rot=\"5400000\"/></pic:spPr>"
                           "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  auto doc = open_docx(package(runs, {kPictureRel}, {kPicture}));
  ASSERT_TRUE(doc.has_value());
  const auto* image = doc->body.at(0)->para()->objects.at(0).as<word::InlineObject::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_FLOAT_EQ(image->float_.rot, 90);
  // The rotated box is 50 wide and 100 high, so dx is (50 - 100) / 2 = -25 and dy is 25. The left
  // distance grows from 30 to 55 and the right one from 10 to 35, while the bottom one shrinks
  // from 30 to 5. The top was 0 and remains 0.
  const auto [dx, dy] = image->float_.rotated_extent(100, 50);
  EXPECT_FLOAT_EQ(image->float_.effect[0], std::max(0.0f, 30 - dx));
  EXPECT_FLOAT_EQ(image->float_.effect[1], 0);
  EXPECT_FLOAT_EQ(image->float_.effect[2], std::max(0.0f, 10 - dx));
  EXPECT_FLOAT_EQ(image->float_.effect[3], std::max(0.0f, 30 - dy));
  EXPECT_FLOAT_EQ(dy, 25);
  EXPECT_FLOAT_EQ(image->float_.effect[3], 5);
}

// ---- embedded objects

TEST(DocxDrawings, EmbeddedObjectsShowTheirPicture) {
  const Rel ole = {"rId6", std::string(kRels) + "oleObject", "embeddings/oleObject1.bin"};
  // The bytes are a plain marker that the tests can recognise after a save; nothing here opens
  // them as an object.
  const std::vector<std::pair<std::string, std::string>> parts = {kPicture, {"word/embeddings/oleObject1.bin", "OLE"}};
  const std::string ole_object = "<o:OLEObject Type=\"Embed\" ProgID=\"Excel.Sheet.12\" ShapeID=\"_x0000_i1025\" "
                                 "DrawAspect=\"Content\" ObjectID=\"_1\" r:id=\"rId6\"/>";
  const std::string vml_box = "<v:shape style=\"width:40pt;height:20pt\"><v:textbox><w:txbxContent><w:p/>"
                              "</w:txbxContent></v:textbox></v:shape>";
  // `picture` asks for an image object, `kept` for the embedded markup on it, and `object` for
  // anything at all in the paragraph.
  struct Case {
    const char* name;
    std::string inside;
    bool picture, kept, object;
  };
  // The embedded object becomes visible through whatever stands beside it. A VML or drawing
  // picture gives an image that carries the object, a text box gives a shape, and the object alone
  // gives nothing.
  const std::vector<Case> cases = {
      {"VML picture", "<v:shape style=\"width:40pt;height:20pt\"><v:imagedata r:id=\"rId4\"/></v:shape>" + ole_object,
       true, true, true},
      {"drawing picture", kFallbackPicture + ole_object, true, true, true},
      {"VML text box", vml_box + ole_object, false, false, true},
      {"nothing to show", ole_object, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = open_docx(package("<w:r><w:object>" + c.inside + "</w:object></w:r>", {kPictureRel, ole}, parts));
    ASSERT_TRUE(read.has_value());
    const auto& objects = read->body.at(0)->para()->objects;
    ASSERT_EQ(objects.size(), c.object ? 1u : 0u);
    if (!c.object) continue;
    const auto* image = objects[0].as<word::InlineObject::Image>();
    EXPECT_EQ(image != nullptr, c.picture);
    if (!image) continue;
    ASSERT_EQ(image->ole.has_value(), c.kept);
    // The kept element declares its namespaces itself, so it can be parsed later apart from the
    // document it came from.
    EXPECT_TRUE(image->ole->xml.starts_with("<w:object xmlns:")) << image->ole->xml;
    // References follow the order of the ids in the markup: the picture first, the embedded part
    // second. The save test below also takes the embedding from index 1.
    ASSERT_EQ(image->ole->refs.size(), 2u);
    EXPECT_EQ(image->ole->refs[1].target, "word/embeddings/oleObject1.bin");
    EXPECT_TRUE(read->passthrough.contains("word/embeddings/oleObject1.bin"));
  }
}

// ---- VML shapes

std::vector<word::InlineObject> vml_objects(std::string_view pict) {
  // The objects are returned without their document. The blocks of a text box live in the
  // document's parts, so a test that wants to read them has to open the package itself.
  auto doc = open_docx(package("<w:r><w:pict>" + std::string(pict) + "</w:pict></w:r>", {kPictureRel}, {kPicture}));
  EXPECT_TRUE(doc.has_value());
  if (!doc) return {};
  return doc->body.at(0)->para()->objects;
}

// A VML text box's insets (a bare number is EMU), growing with its text and
// vertical anchor go to its story's body.
TEST(DocxVml, TextBoxBody) {
  // Follows the shape's story id into the document's parts and returns the body properties stored
  // there. An empty result means that the file, the shape or its story is missing, which callers
  // must check first.
  const auto body_of = [](std::string_view shape_style, std::string_view textbox_attrs) -> std::optional<word::TextBody> {
    const std::string pict = "<w:pict><v:rect style=\"width:100pt;height:50pt;" + std::string(shape_style) + "\"><v:textbox " +
                             std::string(textbox_attrs) + "><w:txbxContent><w:p><w:r><w:t>dentro</w:t></w:r></w:p>"
                             "</w:txbxContent></v:textbox></v:rect></w:pict>";
    auto doc = open_docx(package("<w:r>" + pict + "</w:r>", {}, {}));
    if (!doc) return std::nullopt;
    const auto* shape = doc->body.at(0)->para()->objects.at(0).as<Shape>();
    if (!shape || !shape->story) return std::nullopt;
    return doc->parts.at(*shape->story).body;
  };
  // The insets are left, top, right, bottom. An inch is 914,400 EMU, so 0.1in is 91,440, and 5pt
  // is 63,500. The empty second value and the missing fourth take the default of 45,720.
  auto b = body_of("v-text-anchor:middle", "inset=\"0.1in,,5pt\" style=\"mso-fit-shape-to-text:t\"");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->inset, (std::optional<std::array<int64_t, 4>>{{91440, 45720, 63500, 45720}}));
  EXPECT_TRUE(b->auto_fit);
  EXPECT_EQ(b->anchor, word::TextAnchor::center);
  // Insets equal to the defaults are left unset, which lets a box that states them compare equal
  // to one that does not.
  b = body_of("v-text-anchor:bottom-baseline", "inset=\"91440,45720,91440,45720\"");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->inset) << "plain numbers are EMU: these are the defaults";
  EXPECT_FALSE(b->auto_fit);
  EXPECT_EQ(b->anchor, word::TextAnchor::bottom);
  // The mode is recognised in capitals too. Were it ignored, the four zeros would come out as real
  // insets.
  b = body_of("v-text-anchor:top", "o:insetmode=\"AUTO\" inset=\"0,0,0,0\"");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->inset) << "inset mode auto ignores the insets";
  EXPECT_EQ(b->anchor, word::TextAnchor::top);
  // A negative inset is raised to 0, while zeros that were stated are not the defaults and so are
  // kept.
  b = body_of("", "inset=\"-3pt,0,0,0\"");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->inset, (std::optional<std::array<int64_t, 4>>{{0, 0, 0, 0}}));
}

TEST(DocxVml, BasicShapes) {
  struct Case {
    const char* name;
    std::string xml;
    std::optional<word::ShapeKind> kind;
    std::optional<word::Rgb> fill, stroke;
    float stroke_width;
  };
  // A VML shape that states no paint is white with a black outline of 0.75 points.
  const word::Rgb white(0xFF, 0xFF, 0xFF), black(0, 0, 0), red(0xFF, 0, 0);
  // A missing kind means that no object is expected: a shape with neither fill nor outline has
  // nothing to show, and v:arc is not supported. A shape that names a type takes the geometry and
  // the fill from it. Switching the stroke off removes its colour but leaves the width at 0.75.
  const std::vector<Case> cases = {
      {"rect defaults", "<v:rect style=\"width:40pt;height:20pt\"/>", word::ShapeKind::Rectangle, white, black, 0.75f},
      {"oval colours", "<v:oval style=\"width:40pt;height:20pt\" fillcolor=\"red\" strokecolor=\"#000000\" "
                       "strokeweight=\"2pt\"/>",
       word::ShapeKind::Ellipse, red, black, 2},
      {"roundrect unfilled", "<v:roundrect style=\"width:4pt;height:2pt\" filled=\"f\"/>",
       word::ShapeKind::RoundedRectangle, std::nullopt, black, 0.75f},
      {"neither filled nor stroked", "<v:rect style=\"width:4pt;height:2pt\" filled=\"false\" stroked=\"0\"/>",
       std::nullopt, std::nullopt, std::nullopt, 0},
      {"shape type by reference",
       "<v:shapetype id=\"_x0000_t5\" o:spt=\"5\" fillcolor=\"#FF0000\"/><v:shape type=\"#_x0000_t5\" "
       "style=\"width:4pt;height:2pt\" stroked=\"f\"/>",
       word::ShapeKind::Triangle, red, std::nullopt, 0.75f},
      {"unknown element", "<v:arc style=\"width:4pt;height:2pt\"/>", std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto objects = vml_objects(c.xml);
    ASSERT_EQ(objects.size(), c.kind ? 1u : 0u);
    if (!c.kind) continue;
    const auto* shape = objects[0].as<Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, *c.kind);
    EXPECT_EQ(shape->fill, c.fill);
    EXPECT_EQ(shape->stroke, c.stroke);
    EXPECT_FLOAT_EQ(shape->stroke_width, c.stroke_width);
  }
}

TEST(DocxVml, LinesGroupsAndPictures) {
  // A line drawn right to left is flipped, has no fill and keeps its arrows.
  auto objects = vml_objects("<v:line from=\"50pt,10pt\" to=\"10pt,30pt\"><v:stroke endarrow=\"block\"/></v:line>");
  ASSERT_EQ(objects.size(), 1u);
  const auto* line = objects[0].as<Shape>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, word::ShapeKind::Line);
  // The box is the distance between the two points: 50 to 10 gives 40 and 10 to 30 gives 20. x
  // runs backwards, hence the horizontal flip; y runs forwards, so there is no vertical one.
  EXPECT_FLOAT_EQ(line->w, 40);
  EXPECT_FLOAT_EQ(line->h, 20);
  EXPECT_TRUE(line->float_.flip_h);
  EXPECT_FALSE(line->float_.flip_v);
  EXPECT_FALSE(line->fill);
  ASSERT_TRUE(line->extra);
  EXPECT_FALSE(line->extra->arrow_start);
  EXPECT_TRUE(line->extra->arrow_end);

  // A group of 200 x 100 points over a 2000 x 1000 child space; a nested
  // group's members are flattened into it.
  objects = vml_objects(
      "<v:group style=\"width:200pt;height:100pt\" coordsize=\"2000,1000\" coordorigin=\"0,0\">"
      "<v:rect style=\"left:100;top:200;width:500;height:300\"/>"
      "<v:group style=\"left:1000;top:0;width:1000;height:1000\" coordsize=\"100,100\">"
      "<v:oval style=\"left:50;top:50;width:10;height:10;visibility:hidden\"/></v:group>"
      "<v:shape style=\"left:0;top:0;width:100;height:100\"><v:imagedata r:id=\"rId4\" o:title=\"foto\"/></v:shape>"
      "</v:group>");
  ASSERT_EQ(objects.size(), 1u);
  const auto* group = objects[0].as<word::InlineObject::Group>();
  ASSERT_NE(group, nullptr);
  // Members keep the coordinates of the child space of 2000 by 1000 and are not converted to
  // points.
  EXPECT_FLOAT_EQ(group->ch_w, 2000);
  // The nested group is gone and its oval is a direct member. That group spans 1000 units with 100
  // of its own, a factor of 10, so the oval is at 1000 + 50 * 10 = 1500 across and 500 down, and
  // its width of 10 becomes 100.
  ASSERT_EQ(group->children.size(), 3u);
  EXPECT_FLOAT_EQ(group->children[0].x, 100);
  EXPECT_FLOAT_EQ(group->children[0].y, 200);
  EXPECT_FLOAT_EQ(group->children[1].x, 1000 + 50 * 10);
  EXPECT_FLOAT_EQ(group->children[1].y, 50 * 10);
  const auto* oval = group->children[1].obj.as<Shape>();
  ASSERT_NE(oval, nullptr);
  EXPECT_FLOAT_EQ(oval->w, 100);
  // A hidden member is read and marked, not skipped; dropping it would lose it at the next save.
  EXPECT_TRUE(oval->float_.hidden);
  const auto* picture = group->children[2].obj.as<word::InlineObject::Image>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->alt, "foto");

  // An ellipse holding a text box keeps its kind; a plain shape becomes a text box.
  objects = vml_objects(
      "<v:oval style=\"width:40pt;height:20pt\"><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:oval>"
      "<v:shape style=\"width:40pt;height:20pt\"><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape>");
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].as<Shape>()->kind, word::ShapeKind::Ellipse);
  EXPECT_TRUE(objects[0].as<Shape>()->story);
  EXPECT_EQ(objects[1].as<Shape>()->kind, word::ShapeKind::TextBox);
}

TEST(DocxVml, WordArtBecomesATextBoxStory) {
  auto read = open_docx(package(
      "<w:r><w:pict><v:shapetype id=\"_x0000_t144\" o:spt=\"144\"/><v:shape type=\"#_x0000_t144\" "
      "style=\"width:200pt;height:40pt\" fillcolor=\"#00FF00\"><v:textpath style=\"font-family:&quot;Arial "
      "Black&quot;\" string=\"Ciao mondo\"/></v:shape><v:shape style=\"width:20pt;height:4pt\"><v:textpath "
      "on=\"f\" string=\"spento\"/></v:shape></w:pict></w:r>",
      {}, {}));
  ASSERT_TRUE(read.has_value());
  const auto& objects = read->body.at(0)->para()->objects;
  ASSERT_EQ(objects.size(), 1u) << "WordArt that is switched off is no shape of its own";
  const auto* art = objects[0].as<Shape>();
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->kind, word::ShapeKind::TextBox);
  ASSERT_TRUE(art->story);
  ASSERT_TRUE(art->extra && art->extra->warp);
  // The shape type's number 144 selects the preset whose warp is set on the text box.
  EXPECT_EQ(*art->extra->warp, *word::TextWarp::from_preset("textArchUp"));
  const word::BlockList* story = nullptr;
  // The text is not in the shape but in the document part with the story's id, so it has to be
  // looked up there.
  for (const auto& [id, part] : read->parts)
    if (id == *art->story) story = &part.blocks;
  ASSERT_NE(story, nullptr);
  ASSERT_EQ(story->size(), 1u);
  const word::Paragraph* p = story->at(0)->para();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->text, "Ciao mondo");
  const word::CharProps& props = p->runs.at(0).props.get();
  // The quotes around the font family belong to the style's syntax and are removed. The fill of
  // the shape becomes the colour of the letters.
  EXPECT_EQ(props.font, "Arial Black");
  EXPECT_EQ(props.size, 30);
  EXPECT_EQ(props.color, word::Color::of(word::Rgb(0, 0xFF, 0)));
}

// ---- media names

TEST(DocxDrawings, MediaNamesComeFromThePartNames) {
  auto picture = [](std::string_view id) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"p\"/>"
           "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" +
           std::string(id) + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  };
  const std::string image = std::string(kRels) + "image";
  // Names come from the last piece of the path. Two relationships to one part share one name,
  // while other parts of the same name get _2 and _3 before the extension. The blank and the
  // letter outside ASCII are dropped from the fifth, a name with nothing before its extension
  // becomes "image", and a name without extension is numbered at its end.
  const std::vector<Rel> rels = {{"rId1", image, "media/image1.png"},   {"rId2", image, "media/image1.png"},
                                 {"rId3", image, "other/image1.png"},   {"rId4", image, "third/image1.png"},
                                 {"rId5", image, "media/Bild \xC3\xA4.jpeg"}, {"rId6", image, "media/.emf"},
                                 {"rId7", image, "media/picture"},      {"rId8", image, "more/picture"},
                                 {"rId9", image, "media/missing.png"},  {"rId10", image, "http://example.com/a.png", true}};
  std::string runs;
  for (int i = 1; i <= 10; ++i) runs += picture("rId" + std::to_string(i));
  auto doc = open_docx(package(runs, rels,
                               {{"word/media/image1.png", "a"}, {"word/other/image1.png", "b"},
                                {"word/third/image1.png", "c"}, {"word/media/Bild \xC3\xA4.jpeg", "d"},
                                {"word/media/.emf", "e"}, {"word/media/picture", "f"}, {"word/more/picture", "g"}}));
  ASSERT_TRUE(doc.has_value());
  std::vector<std::string> names;
  for (const auto& obj : doc->body.at(0)->para()->objects)
    if (const auto* img = obj.as<word::InlineObject::Image>()) names.push_back(img->media);
  const std::vector<std::string> expected = {"image1.png", "image1.png", "image1_2.png", "image1_3.png",
                                             "Bild.jpeg",  "image.emf",  "picture",      "picture_2"};
  EXPECT_EQ(names, expected) << "a missing part and an external target give no picture";
  // Eight pictures use seven parts, because the first two relationships lead to the same one.
  EXPECT_EQ(doc->media.size(), 7u);
}

// ---- WordprocessingML shapes

// The one shape of a drawing holding `wsp` (the inside of a wps:wsp).
std::optional<Shape> shape_of(std::string_view wsp, std::string_view name = "s") {
  // The name goes into wp:docPr, where the tests for ink strokes put the tool and the order of the
  // stroke.
  const std::string runs = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
                           "\"/><wp:docPr id=\"5\" name=\"" + std::string(name) + "\"/><a:graphic><a:graphicData "
                           "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>" +
                           std::string(wsp) + "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  auto doc = open_docx(package(runs, {}, {}));
  EXPECT_TRUE(doc.has_value());
  if (!doc) return std::nullopt;
  const word::Paragraph* p = doc->body.at(0)->para();
  // Anything but exactly one object that is a shape gives an empty result, so a test sees a
  // surplus object as well as a missing one.
  if (!p || p->objects.size() != 1 || !p->objects[0].as<Shape>()) return std::nullopt;
  return *p->objects[0].as<Shape>();
}

// `geometry_inside` goes into the preset element, which is the place for its guides; `more`
// follows it, which is the place for a custom geometry, a fill and an outline.
std::string sp_pr(std::string_view preset, std::string_view more = "", std::string_view geometry_inside = "") {
  return "<wps:spPr><a:prstGeom prst=\"" + std::string(preset) + "\">" + std::string(geometry_inside) +
         "</a:prstGeom>" + std::string(more) + "</wps:spPr>";
}
const std::string kTextBox = "<wps:txbx><w:txbxContent><w:p><w:r><w:t>dentro</w:t></w:r></w:p></w:txbxContent></wps:txbx>";
const std::string kBody = "<wps:bodyPr/>";

// A text box's body properties: how its text runs, where it sits, its
// insets, whether the box grows with it, and its text colour from the
// shape's style; written back and read again alike.
TEST(DocxShapes, TextBoxBodyProperties) {
  // Each call is two tests in one: the body read from the markup is returned for the caller's
  // checks, and the body read again after a save is compared with it here.
  const auto body_of = [](std::string_view body, std::string_view style = "") -> std::optional<word::TextBody> {
    const std::string wsp = sp_pr("rect") + std::string(style) + kTextBox + std::string(body);
    const std::string runs = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
                             "\"/><wp:docPr id=\"5\" name=\"s\"/><a:graphic><a:graphicData "
                             "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>" +
                             wsp + "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    auto doc = open_docx(package(runs, {}, {}));
    if (!doc) return std::nullopt;
    const auto* shape = doc->body.at(0)->para()->objects.at(0).as<Shape>();
    if (!shape || !shape->story) return std::nullopt;
    word::TextBody first = doc->parts.at(*shape->story).body;
    // Written and read again.
    auto bytes = write_docx(*doc, DocxKind::Docx);
    // A failed write is turned into a failed read, so that the single check below covers both.
    auto again = bytes ? open_docx(*bytes) : std::unexpected(DocxError{});
    if (!again) return std::nullopt;
    const auto* back = again->body.at(0)->para()->objects.at(0).as<Shape>();
    if (!back || !back->story) return std::nullopt;
    word::TextBody second = again->parts.at(*back->story).body;
    second.auto_color = first.auto_color;  // the style's colour is not written
    EXPECT_EQ(second, first);
    return first;
  };
  std::optional<word::TextBody> b = body_of(kBody);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->is_default());
  // The left inset of 0 is kept, -5 is raised to 0, and 99,999,999 is held at 20,116,800 EMU,
  // which is 1,584 points. "x" is no number and leaves the default of 45,720. The text colour
  // comes from the style's font reference.
  b = body_of("<wps:bodyPr vert=\"vert270\" anchor=\"ctr\" lIns=\"0\" tIns=\"-5\" rIns=\"99999999\" bIns=\"x\">"
              "<a:spAutoFit/></wps:bodyPr>",
              "<wps:style><a:fontRef idx=\"minor\"><a:srgbClr val=\"112233\"/></a:fontRef></wps:style>");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->vert, word::TextVert::vert270);
  EXPECT_EQ(b->anchor, word::TextAnchor::center);
  EXPECT_EQ(b->inset, (std::optional<std::array<int64_t, 4>>{{0, 0, 20116800, 45720}}));
  EXPECT_TRUE(b->auto_fit);
  EXPECT_EQ(b->auto_color, (std::optional<word::Rgb>{word::Rgb{0x11, 0x22, 0x33}}));
  // The model has fewer directions than the file format, so some values share one: eaVert reads as
  // plain vertical text and wordArtVertRtl as stacked. The check inside body_of then shows that
  // the reduced value survives a save.
  for (const auto& [attr, vert] : std::vector<std::pair<std::string, word::TextVert>>{
           {"eaVert", word::TextVert::vert}, {"wordArtVertRtl", word::TextVert::stacked}, {"horz", word::TextVert::horz}}) {
    b = body_of("<wps:bodyPr vert=\"" + attr + "\" anchor=\"b\" lIns=\"91440\" tIns=\"45720\"/>");
    ASSERT_TRUE(b) << attr;
    EXPECT_EQ(b->vert, vert) << attr;
    EXPECT_EQ(b->anchor, word::TextAnchor::bottom);
    EXPECT_FALSE(b->inset) << "the default insets leave the insets unset";
  }
}

TEST(DocxShapes, KindFromGeometryAndTextBox) {
  struct Case {
    const char* name;
    std::string wsp;
    word::ShapeKind kind;
    bool story;
  };
  // Text turns a rectangle into a text box but leaves an ellipse an ellipse. The txBox flag does
  // change an ellipse, and it must be the lower-case "true". A custom geometry wins over the
  // preset next to it, and a shape without properties is a rectangle.
  const std::vector<Case> cases = {
      {"no properties", kBody, word::ShapeKind::Rectangle, false},
      {"rectangle with text", sp_pr("rect") + kTextBox + kBody, word::ShapeKind::TextBox, true},
      {"ellipse with text", sp_pr("ellipse") + kTextBox + kBody, word::ShapeKind::Ellipse, true},
      {"txBox True", "<wps:cNvSpPr txBox=\"True\"/>" + sp_pr("ellipse") + kBody, word::ShapeKind::Ellipse, false},
      {"txBox true", "<wps:cNvSpPr txBox=\"true\"/>" + sp_pr("ellipse") + kBody, word::ShapeKind::TextBox, false},
      {"triangle", sp_pr("triangle") + kBody, word::ShapeKind::Triangle, false},
      {"custom geometry over a triangle",
       sp_pr("triangle",
             "<a:custGeom><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo>"
             "<a:pt x=\"100\" y=\"100\"/></a:lnTo></a:path></a:pathLst></a:custGeom>") +
           kBody,
       word::ShapeKind::Freeform, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Shape> shape = shape_of(c.wsp);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, c.kind);
    // Being a text box and having a story are separate things: the flag alone gives the kind
    // without any text.
    EXPECT_EQ(shape->story.has_value(), c.story);
    EXPECT_EQ(shape->freeform.has_value(), c.kind == word::ShapeKind::Freeform);
  }
}

TEST(DocxShapes, InkStrokesKeepToolAndOrderFromTheirName) {
  const std::string freeform =
      sp_pr("rect",
            "<a:custGeom><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo>"
            "<a:pt x=\"100\" y=\"100\"/></a:lnTo></a:path></a:pathLst></a:custGeom>") +
      kBody;
  // The tool is the word after "Ink" and the order is the number after "#".
  std::optional<Shape> shape = shape_of(freeform, "Ink Pencil 1 #12");
  ASSERT_TRUE(shape && shape->freeform);
  EXPECT_EQ(shape->freeform->ink, word::InkTool::Pencil);
  EXPECT_EQ(shape->freeform->order, 12u);
  // With a small first letter the name is not taken for an ink stroke. The shape is still a
  // freeform, just without tool and order.
  shape = shape_of(freeform, "ink Pencil 1 #12");
  ASSERT_TRUE(shape && shape->freeform);
  EXPECT_FALSE(shape->freeform->ink);
  EXPECT_FALSE(shape->freeform->order);
}

TEST(DocxShapes, WrittenInkStrokesReadBackWithToolAndOrder) {
  struct Case {
    const char* name;
    std::optional<word::InkTool> tool;
    std::optional<std::uint32_t> order;
  };
  // The order is expected back just for strokes that have a tool. It travels in the ink name, and
  // a plain freeform has none, so its 4 is lost.
  const Case cases[] = {
      {"pen with its order", word::InkTool::Pen, 3},
      {"highlighter without order", word::InkTool::Highlighter, std::nullopt},
      {"a plain freeform", std::nullopt, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stroke is made with the pencil, but the next two lines replace tool and order with those
    // of the case. This has to happen before the freeform is moved into its shared box.
    word::Freeform f = word::Freeform::from_stroke(word::InkTool::Pencil, {{0, 0}, {40, 20}, {80, 0}}, 80, 20);
    f.ink = c.tool;
    f.order = c.order;
    Shape s;
    s.kind = word::ShapeKind::Freeform;
    s.w = 80;
    s.h = 20;
    s.freeform = word::SharedBox<word::Freeform>::make(std::move(f));
    word::Document doc = word::Document::from_plain_text("ab");
    ASSERT_TRUE(doc.insert_object(word::Pos::body_start_of_block(0, 0), word::InlineObject(std::move(s)), {}).has_value());
    auto bytes = write_docx(doc, DocxKind::Docx);
    ASSERT_TRUE(bytes);
    auto again = open_docx(*bytes);
    ASSERT_TRUE(again);
    const auto* back = again->body.at(0)->para()->objects.at(0).as<Shape>();
    ASSERT_TRUE(back && back->freeform);
    EXPECT_EQ(back->freeform->ink, c.tool);
    EXPECT_EQ(back->freeform->order, c.tool ? c.order : std::nullopt);
  }
}

TEST(DocxShapes, AFreeformTakesTheOpacityOfItsOutlineColour) {
  const std::string path =
      "<a:custGeom><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo>"
      "<a:pt x=\"100\" y=\"100\"/></a:lnTo></a:path></a:pathLst></a:custGeom>";
  struct Case {
    const char* line;
    float alpha;
  };
  // The opacity is in thousandths of a percent, so 50000 is 0.5; 150000 is held at 1 and -5 at 0.
  // A colour without a:alpha, or no outline at all, is fully opaque.
  const Case cases[] = {
      {"<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>"
       "</a:ln>",
       0.5f},
      {"<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"150000\"/></a:srgbClr></a:solidFill></a:ln>", 1.0f},
      {"<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"-5\"/></a:srgbClr></a:solidFill></a:ln>", 0.0f},
      {"<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>", 1.0f},
      {"", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<Shape> shape = shape_of(sp_pr("rect", path + c.line) + kBody);
    ASSERT_TRUE(shape && shape->freeform);
    EXPECT_FLOAT_EQ(shape->freeform->alpha, c.alpha);
  }
}

TEST(DocxShapes, PaintOutlineCornerAndArrows) {
  const std::string style =
      "<wps:style><a:lnRef idx=\"1\"><a:srgbClr val=\"112233\"/></a:lnRef><a:fillRef idx=\"1\"><a:srgbClr "
      "val=\"445566\"/></a:fillRef><a:effectRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:effectRef><a:fontRef "
      "idx=\"minor\"/></wps:style>";
  // Style paint only.
  std::optional<Shape> shape = shape_of(style + kBody);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->fill, word::Rgb(0x44, 0x55, 0x66));
  EXPECT_EQ(shape->stroke, word::Rgb(0x11, 0x22, 0x33));

  // Own paint over the style's; a connector loses its fill.
  const std::string own = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"25400\"><a:solidFill>"
                          "<a:srgbClr val=\"00FF00\"/></a:solidFill><a:prstDash val=\"dash\"/><a:headEnd "
                          "type=\"none\"/><a:tailEnd type=\"triangle\"/></a:ln>";
  shape = shape_of(sp_pr("rect", own) + style + kBody);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->fill, word::Rgb(0xFF, 0, 0));
  EXPECT_EQ(shape->stroke, word::Rgb(0, 0xFF, 0));
  EXPECT_FLOAT_EQ(shape->stroke_width, 2);
  ASSERT_TRUE(shape->extra);
  EXPECT_FALSE(shape->extra->arrow_start);
  EXPECT_TRUE(shape->extra->arrow_end);
  EXPECT_EQ(shape->extra->dash.kind, word::LineDashKind::Dash);
  shape = shape_of(sp_pr("straightConnector1", own) + kBody);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->kind, word::ShapeKind::StraightConnector);
  // The same solid fill that painted the rectangle is dropped for a connector, while its outline
  // stays.
  EXPECT_FALSE(shape->fill);
  EXPECT_TRUE(shape->stroke);

  // Rounded corners: none without a guide, clamped to 50000.
  shape = shape_of(sp_pr("roundRect") + kBody);
  ASSERT_TRUE(shape);
  EXPECT_TRUE(!shape->extra || !shape->extra->corner);
  shape = shape_of(sp_pr("roundRect", "", "<a:avLst><a:gd name=\"adj\" fmla=\"val 70000\"/></a:avLst>") + kBody);
  ASSERT_TRUE(shape && shape->extra && shape->extra->corner);
  // The corner is held in the file's own unit, so the limit is compared as 50000 and not as a
  // fraction.
  EXPECT_EQ(*shape->extra->corner, 50000);

  // An explicit a:noFill wins over the style.
  shape = shape_of(sp_pr("rect", "<a:noFill/><a:ln><a:noFill/></a:ln>") + style + kBody);
  ASSERT_TRUE(shape);
  EXPECT_FALSE(shape->fill);
  EXPECT_FALSE(shape->stroke);
  EXPECT_EQ(shape->stroke_width, 0);
}

// ---- kept objects written back

const WrittenPart* part_named(const std::vector<WrittenPart>& parts, std::string_view name) {
  // The pointer leads into the given list and is good as long as that list is neither changed nor
  // destroyed. A null result means that no part has the name, so callers check it before use.
  for (const WrittenPart& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// The target of a relationship id in a part's relationship part.
std::string rel_target(const std::vector<WrittenPart>& parts, std::string_view rels_part, std::string_view id) {
  // The target is returned as the file has it, relative to the folder of the document, so callers
  // put "word/" before it to find the part. A missing relationship part, an unreadable one and an
  // unknown id all give an empty string.
  const WrittenPart* rels = part_named(parts, rels_part);
  if (!rels) return {};
  auto tree = parse_xml_tree(rels->data);
  if (!tree) return {};
  for (const XmlNode& n : tree->children) {
    const XmlElement* r = n.element();
    if (r && r->attr("Id") == std::optional<std::string_view>(id)) return std::string(r->attr("Target").value_or(""));
  }
  return {};
}

// Every value of an attribute named `attr` in the main document, in order.
std::vector<std::string> attribute_values(const std::vector<WrittenPart>& parts, std::string_view element,
                                          std::string_view attr) {
  // This searches the text instead of the tree, so the values come out raw, with entities still
  // encoded. The blank after the element's name keeps "v:shape" from matching "v:shapetype", and
  // the blank before the attribute keeps "id" from matching "r:id".
  std::vector<std::string> out;
  const WrittenPart* doc = part_named(parts, "word/document.xml");
  if (!doc) return out;
  std::size_t at = 0;
  const std::string open = "<" + std::string(element) + " ";
  while ((at = doc->data.find(open, at)) != std::string::npos) {
    const std::size_t end = doc->data.find('>', at);
    const std::string tag = doc->data.substr(at, end - at);
    const std::string key = " " + std::string(attr) + "=\"";
    if (auto k = tag.find(key); k != std::string::npos) {
      const std::size_t v = k + key.size();
      out.push_back(tag.substr(v, tag.find('"', v) - v));
    }
    // The search goes on from the end of this tag. Left at its start, it would find the same tag
    // for ever.
    at = end;
  }
  return out;
}

TEST(DocxKeptWrite, EmbeddedObjectsComeBackWithTheirOwnParts) {
  const Rel ole = {"rId6", std::string(kRels) + "oleObject", "embeddings/oleObject1.bin"};
  const std::string object = "<w:r><w:object><v:shape style=\"width:40pt;height:20pt\"><v:imagedata r:id=\"rId4\"/>"
                             "</v:shape><o:OLEObject Type=\"Embed\" ProgID=\"Excel.Sheet.12\" r:id=\"rId6\"/>"
                             "</w:object></w:r>";
  auto read = open_docx(package(object + object, {kPictureRel, ole}, {kPicture, {"word/embeddings/oleObject1.bin", "OLE"}}));
  ASSERT_TRUE(read.has_value());
  // The first object is made larger in the model.
  auto* first = word::Block::make_mut(read->body.at(0)).para()->objects.at(0).as<word::InlineObject::Image>();
  ASSERT_NE(first, nullptr);
  // The model alone is changed here; the kept markup still says 40pt. The save has to carry the
  // new width and description into that markup.
  first->w = 80;
  first->alt = "tabella";
  std::vector<std::string> warnings;
  auto parts = write_docx_parts(*read, DocxKind::Docx, &warnings);
  ASSERT_TRUE(parts.has_value());
  EXPECT_TRUE(warnings.empty());
  // Each object points at its own copy of the embedding.
  const std::vector<std::string> ids = attribute_values(*parts, "o:OLEObject", "r:id");
  // Both objects were read from one part, yet they may not share one after the save: the first
  // takes the original name, the second another, and each copy has the same bytes.
  ASSERT_EQ(ids.size(), 2u);
  const std::string a = rel_target(*parts, "word/_rels/document.xml.rels", ids[0]);
  const std::string b = rel_target(*parts, "word/_rels/document.xml.rels", ids[1]);
  EXPECT_EQ(a, "embeddings/oleObject1.bin");
  EXPECT_FALSE(b.empty());
  EXPECT_NE(a, b);
  for (const std::string& target : {a, b}) {
    const WrittenPart* copy = part_named(*parts, "word/" + target);
    ASSERT_NE(copy, nullptr) << target;
    EXPECT_EQ(copy->data, "OLE");
  }
  const std::vector<std::string> styles = attribute_values(*parts, "v:shape", "style");
  ASSERT_EQ(styles.size(), 2u);
  // Just the width follows the model. The height was not changed, so the style keeps its 20pt.
  EXPECT_EQ(styles[0], "width:80pt;height:20pt");
  EXPECT_EQ(attribute_values(*parts, "v:shape", "alt").at(0), "tabella");
  // And the written file reads as the same two objects.
  auto bytes = write_docx(*read, DocxKind::Docx);
  ASSERT_TRUE(bytes.has_value());
  auto again = open_docx(*bytes);
  ASSERT_TRUE(again.has_value());
  const auto& objects = again->body.at(0)->para()->objects;
  ASSERT_EQ(objects.size(), 2u);
  for (const auto& o : objects) {
    const auto* image = o.as<word::InlineObject::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->ole);
    // Index 1 is the embedding, since the picture is referred to first. The passthrough must hold
    // it under the name this object now uses, which may be the name of the second copy.
    EXPECT_TRUE(again->passthrough.contains(image->ole->refs.at(1).target)) << image->ole->refs.at(1).target;
  }
  EXPECT_EQ(objects[0].as<word::InlineObject::Image>()->w, 80);
}

TEST(DocxKeptWrite, InkComesBackWithItsPartAndFallback) {
  const std::string alternate = "<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\">" + ink_drawing() +
                                "</mc:Choice><mc:Fallback>" + kVmlPicture + "</mc:Fallback></mc:AlternateContent></w:r>";
  struct Case {
    const char* name;
    std::string runs;
    bool wrapper;
  };
  for (const Case& c : {Case{"bare", "<w:r>" + ink_drawing() + "</w:r>", false}, Case{"with fallback", alternate, true},
                        Case{"content part", "<w:r><w:contentPart r:id=\"rId3\"/></w:r>", false}}) {
    SCOPED_TRACE(c.name);
    auto read = open_docx(package(c.runs, {kInkRel, kPictureRel}, {{"word/ink/ink1.xml", kInkXml}, kPicture}, kInkType));
    ASSERT_TRUE(read.has_value());
    std::vector<std::string> warnings;
    auto parts = write_docx_parts(*read, DocxKind::Docx, &warnings);
    ASSERT_TRUE(parts.has_value());
    // The message is evaluated when the check fails, so front is called just when there is a
    // warning to show.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string& body = part_named(*parts, "word/document.xml")->data;
    // The kept choice asked for w14, but the writer states wpi. Ink that came without alternate
    // content must not gain a wrapper.
    EXPECT_EQ(body.find("<mc:Choice Requires=\"wpi\">") != std::string::npos, c.wrapper) << body;
    // Ink read from a w:contentPart is written as that element again, and the others as
    // w14:contentPart, so the search needs the matching name.
    const std::vector<std::string> ids = attribute_values(*parts, std::string_view(c.name) == std::string_view("content part") ? "w:contentPart" : "w14:contentPart", "r:id");
    ASSERT_EQ(ids.size(), 1u) << body;
    const std::string target = rel_target(*parts, "word/_rels/document.xml.rels", ids[0]);
    const WrittenPart* ink = part_named(*parts, "word/" + target);
    ASSERT_NE(ink, nullptr) << target;
    // The id and the name of the part may change, but the ink itself has to come through byte for
    // byte.
    EXPECT_EQ(ink->data, kInkXml);
    if (c.wrapper) {
      // The fallback's picture is referred to from inside kept markup, so its relationship has to
      // be made again too, or the fallback would show nothing.
      const std::vector<std::string> pictures = attribute_values(*parts, "v:imagedata", "r:id");
      ASSERT_EQ(pictures.size(), 1u);
      EXPECT_FALSE(rel_target(*parts, "word/_rels/document.xml.rels", pictures[0]).empty());
    }
    auto bytes = write_docx(*read, DocxKind::Docx);
    ASSERT_TRUE(bytes.has_value());
    auto found = graphics_of(*bytes);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].graphic->kind, word::GraphicKind::Ink);
    EXPECT_TRUE(found[0].graphic->source);
  }
}

word::Document paragraph_with(word::InlineObject o) {
  // Offset 1 is between the two letters, so the object has text on both sides.
  word::Document doc = word::Document::from_plain_text("ab");
  EXPECT_TRUE(doc.insert_object(word::Pos::body_start_of_block(0, 1), std::move(o), {}).has_value());
  return doc;
}

// A picture whose embedded object names a part the document does not keep.
word::Document with_unlinked_object() {
  word::InlineObject::Image image;
  image.media = "image1.png";
  image.w = image.h = 10;
  word::Embedded kept;
  // The markup uses rId9 while the list of references stays empty, so the writer has no part to
  // link the object to.
  kept.xml = "<w:object><o:OLEObject r:id=\"rId9\"/></w:object>";
  image.ole = word::SharedBox<word::Embedded>::make(std::move(kept));
  word::Document doc = paragraph_with(word::InlineObject(std::move(image)));
  // The picture itself is complete, which is why it can be written even though the object behind
  // it can't.
  doc.media["image1.png"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2});
  return doc;
}

// Ink whose kept markup only a group can hold, standing on its own.
word::Document with_loose_group_ink() {
  // Built from the inside out: each record is moved into the shared box that holds it and must be
  // complete before that.
  word::Graphic g;
  g.kind = word::GraphicKind::Ink;
  word::Embedded kept;
  kept.xml = "<wps:wsp/>";
  g.source = word::SharedBox<word::Embedded>::make(std::move(kept));
  word::InlineObject::Graphic object;
  object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  return paragraph_with(word::InlineObject(std::move(object)));
}

word::Document with_macros() {
  word::Document doc;
  const std::string vba = "VBA";
  // The name of the part is what makes it a macro project for the writer; the three bytes stand in
  // for its content.
  doc.passthrough["word/vbaProject.bin"] = std::make_shared<const std::vector<std::uint8_t>>(vba.begin(), vba.end());
  return doc;
}

TEST(DocxKeptWrite, WhatCannotBeWrittenWholeIsLeftOutWithAWarning) {
  // An embedded object whose part is gone: the picture alone.
  {
    const word::Document doc = with_unlinked_object();
    std::vector<std::string> warnings;
    auto parts = write_docx_parts(doc, DocxKind::Docx, &warnings);
    ASSERT_TRUE(parts.has_value());
    // The save succeeds and says once what was lost. The body then has the plain picture and no
    // trace of the object's element, whose id would lead nowhere.
    EXPECT_EQ(warnings, std::vector<std::string>{"docx: an embedded object's parts are missing; it is left out"});
    const std::string& body = part_named(*parts, "word/document.xml")->data;
    EXPECT_EQ(body.find("w:object"), std::string::npos);
    EXPECT_NE(body.find("<pic:pic"), std::string::npos);
  }
  // Ink that only a group can hold.
  {
    std::vector<std::string> warnings;
    auto parts = write_docx_parts(with_loose_group_ink(), DocxKind::Docx, &warnings);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(warnings,
              std::vector<std::string>{"docx: group-member ink outside its group can't be written; it is left out"});
    EXPECT_EQ(part_named(*parts, "word/document.xml")->data.find("wps:wsp"), std::string::npos);
  }
  // A macro project in a kind that cannot hold one.
  {
    const word::Document doc = with_macros();
    // Both kinds without macros drop the project and name themselves in the warning. The
    // macro-enabled kind below keeps it and stays silent.
    for (const auto& [kind, name] : {std::pair{DocxKind::Docx, "Document"}, std::pair{DocxKind::Dotx, "Template"}}) {
      std::vector<std::string> warnings;
      auto parts = write_docx_parts(doc, kind, &warnings);
      ASSERT_TRUE(parts.has_value());
      EXPECT_EQ(warnings, std::vector<std::string>{"docx: " + std::string(name) +
                                                   " can't hold macros; the VBA project is left out"});
      EXPECT_EQ(part_named(*parts, "word/vbaProject.bin"), nullptr);
    }
    std::vector<std::string> warnings;
    ASSERT_TRUE(write_docx_parts(doc, DocxKind::Docm, &warnings).has_value());
    EXPECT_TRUE(warnings.empty());
  }
  // Kept markup beyond what one write may hold.
  {
    word::Document doc;
    docx_write::Writer w(doc);
    docx_write::Rels rels;
    word::Embedded kept;
    kept.xml = "<a:graphic/>";
    // The markup is 12 characters long, so the budget is 15. The first write uses 12 and leaves 3,
    // which is too little for the second. The budget belongs to the writer and is shared by all
    // the objects of one save.
    w.markup_budget = kept.xml.size() + 3;
    EXPECT_TRUE(docx_write::write_embedded_object(w, kept, rels, nullptr).has_value());
    EXPECT_FALSE(docx_write::write_embedded_object(w, kept, rels, nullptr).has_value());
    EXPECT_EQ(w.warnings, std::vector<std::string>{"docx: too much embedded-object markup; the rest is left out"});
  }
}

// Whoever saves, what a save leaves out reaches the program's log as a
// warning of the writer module that left it out, also when the caller
// asks for no list of warnings.
TEST(DocxKeptWrite, WhatIsLeftOutIsLoggedForItsModule) {
  std::vector<std::pair<std::string, std::string>> logged;
  // set_log_sink hands back the sink in use before. It is restored at the end, because this one
  // refers to the local list of messages.
  const word::proof::LogSink previous =
      word::proof::set_log_sink([&](word::proof::LogLevel level, std::string_view target, std::string_view message) {
        // Other levels are ignored, so the comparisons below can ask for exactly one entry.
        if (level == word::proof::LogLevel::Warning) logged.emplace_back(target, message);
      });
  struct Case {
    const char* name;
    word::Document doc;
    std::string target, message;
  };
  // The target names the writer module that left the thing out, so the same save reports under
  // different names depending on what is lost.
  const Case cases[] = {
      {"embedded object", with_unlinked_object(), "pennavelo_docx::write::embed",
       "docx: an embedded object's parts are missing; it is left out"},
      {"ink", with_loose_group_ink(), "pennavelo_docx::write::story",
       "docx: group-member ink outside its group can't be written; it is left out"},
      {"macros", with_macros(), "pennavelo_docx::write", "docx: Document can't hold macros; the VBA project is left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is emptied before every save, or the messages of the case before would be counted
    // too.
    logged.clear();
    ASSERT_TRUE(write_docx(c.doc, DocxKind::Docx).has_value());
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, std::string>>{{c.target, c.message}}));
  }
  // A markup budget run out, met inside one write.
  {
    logged.clear();
    word::Document doc;
    docx_write::Writer w(doc);
    docx_write::Rels rels;
    word::Embedded kept;
    kept.xml = "<a:graphic/>";
    // A budget of 3 is below the 12 characters of the markup, so the first write is already
    // refused. No list of warnings is involved, yet the message reaches the log.
    w.markup_budget = 3;
    EXPECT_FALSE(docx_write::write_embedded_object(w, kept, rels, nullptr).has_value());
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, std::string>>{
                          {"pennavelo_docx::write::embed", "docx: too much embedded-object markup; the rest is left out"}}));
  }
  word::proof::set_log_sink(previous);
}

TEST(DocxKeptWrite, InkTransformsFollowTheModel) {
  const auto tree = [](std::string_view xml) { return *docx_write::parse_kept_markup(xml); };
  // Lists the attributes in the order they are stored, each followed by a blank, so a check covers
  // their order as well as their values.
  const auto attrs = [](const XmlElement& e) {
    std::string out;
    for (const auto& [k, v] : e.attributes) out += k + "=" + v + " ";
    return out;
  };
  // A member placed in its group: its turn dropped, a:off and a:ext first.
  {
    XmlElement e = tree("<wpg:grpSp><a:xfrm rot=\"5400000\" foo=\"1\"><a:chOff x=\"1\" y=\"2\"/><a:off x=\"9\" y=\"9\"/>"
                        "</a:xfrm></wpg:grpSp>");
    // The rectangle is x, y, width and height in points: 10 becomes 127,000 EMU, 20 becomes
    // 254,000, 50 becomes 635,000 and 40 becomes 508,000. The missing a:ext is created, the old
    // a:off replaced, and attributes other than the turn are left in place.
    docx_write::reposition_kept_drawing(e, {10, 20, 50, 40}, word::Float{}, 0);
    const XmlElement& x = *e.child("a:xfrm");
    EXPECT_EQ(attrs(x), "foo=1 ");
    ASSERT_EQ(x.children.size(), 3u);
    EXPECT_EQ(attrs(*x.children[0].element()), "x=127000 y=254000 ");
    EXPECT_EQ(x.children[0].element()->name, "a:off");
    EXPECT_EQ(attrs(*x.children[1].element()), "cx=635000 cy=508000 ");
    EXPECT_EQ(x.children[2].element()->name, "a:chOff");
    XmlElement far = tree("<a:xfrm/>");
    // Here the element is itself the transform. The offset of -20,000 points is held at -14,400,
    // which is -182,880,000 EMU.
    docx_write::reposition_kept_drawing(far, {-20000, 0, 1, 1}, word::Float{}, 0);
    EXPECT_EQ(attrs(*far.child("a:off")), "x=-182880000 y=0 ");
  }
  // Scaled from the size it was read with, turned as the model has it.
  {
    const std::string xml = "<w14:contentPart><w14:xfrm rot=\"60000\"><a:off x=\"1270000\" y=\"5\"/>"
                            "<a:ext cx=\"1270000\" cy=\"abc\"/></w14:xfrm><a:xfrm><a:ext cx=\"7\"/></a:xfrm>"
                            "</w14:contentPart>";
    word::Float turned;
    turned.rot = 90;
    turned.flip_h = true;
    XmlElement e = tree(xml);
    // The four last numbers are the size it was read with and the size it has now. 100 to 150 is a
    // factor of 1.5, so x and cx go from 1,270,000 to 1,905,000; the height is unchanged, so y
    // stays 5. A value that is no number is passed through as it is. The turn of 90 degrees
    // replaces the old one, in units of a 60,000th of a degree.
    docx_write::rescale_kept_drawing(e, turned, 0, 100, 50, 150, 50);
    const XmlElement& x = *e.child("w14:xfrm");
    EXPECT_EQ(attrs(x), "rot=5400000 flipH=1 ");
    EXPECT_EQ(attrs(*x.child("a:off")), "x=1905000 y=5 ");
    EXPECT_EQ(attrs(*x.child("a:ext")), "cx=1905000 cy=abc ");
    EXPECT_EQ(attrs(*e.child("a:xfrm")->child("a:ext")), "cx=7 ") << "a plain transform is left alone";
    XmlElement unread = tree(xml);
    // With a width of 0 there is no factor to scale by, so the offset remains as it was read.
    docx_write::rescale_kept_drawing(unread, word::Float{}, 0, 0, 50, 150, 50);
    EXPECT_EQ(attrs(*unread.child("w14:xfrm")->child("a:off")), "x=1270000 y=5 ");
  }
}

TEST(DocxKeptWrite, AKeptDrawingTakesTheModelsPlaceSizeAndTurn) {
  word::Document doc;
  docx_write::Writer w(doc);
  // The next drawing takes 5, one more than the number stored here.
  w.drawing_id = 4;
  XmlElement e = *docx_write::parse_kept_markup(
      "<wp:inline><wp:extent cx=\"1\" cy=\"2\"/><wp:docPr id=\"1\" name=\"x\"/><wp:docPr name=\"y\"/>"
      "<a:graphic><a:xfrm rot=\"1\"><a:ext cx=\"3\" cy=\"4\"/></a:xfrm></a:graphic></wp:inline>");
  word::Float f;
  f.rot = 90;
  docx_write::place_kept_drawing(w, e, f, "firma", 0, 100, 100);
  // The extent, the inner transform and the description all come from the model. A square turned
  // by 90 degrees covers the same box, so the added wp:effectExtent is 0 on every side; it goes
  // right after the extent.
  EXPECT_EQ(e.to_xml(),
            "<wp:inline><wp:extent cx=\"1270000\" cy=\"1270000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
            "<wp:docPr id=\"5\" name=\"x\" descr=\"firma\"/><wp:docPr name=\"y\" descr=\"firma\"/><a:graphic>"
            "<a:xfrm rot=\"5400000\"><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm></a:graphic></wp:inline>");
  EXPECT_EQ(w.drawing_id, 6u) << "a docPr without an id still takes a number";
  // A square turned by 45 degrees grows by about 20.7 pt on each side.
  f.rot = 45;
  XmlElement turned = *docx_write::parse_kept_markup("<wp:anchor><wp:extent cx=\"0\" cy=\"0\"/></wp:anchor>");
  docx_write::place_kept_drawing(w, turned, f, "", 0, 100, 100);
  const XmlElement* effect = turned.child("wp:effectExtent");
  ASSERT_NE(effect, nullptr);
  // The turned square is 141.42 points across, so each side gains (141.42 - 100) / 2 = 20.71
  // points, about 263,000 EMU. The missing effect extent is created in a wp:anchor just as in a
  // wp:inline.
  EXPECT_NEAR(std::stod(std::string(*effect->attr("l"))), 263000, 1000);
}

// Through the save: a kept diagram shown twice gets two sets of copies,
// each data part naming its own drawing copy by the document's new id; a
// kept ink drawing made larger and turned is scaled in its own transform
// and given the model's extent, turn and description; an external
// relationship is made again as external; no two drawings share an id.
TEST(DocxKeptWrite, KeptObjectsThroughTheSave) {
  Parts sink;
  const std::string graphic = write_smartart_parts(sink, sample_diagram(), 300, 200);
  // Doubling this element, 9 characters long, makes the data part differ from what the writer
  // would produce. Unchanged, the diagram would come back as an editable record and the copying of
  // kept parts would not be tested.
  for (auto& [name, bytes] : sink.parts)
    if (name == "word/diagrams/data1.xml") bytes.replace(bytes.find("<dgm:bg/>"), 9, "<dgm:bg/><dgm:bg/>");
  const std::string ink = "<w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
                          "\"/><wp:docPr id=\"2\" name=\"Ink 1\"/><a:graphic><a:graphicData uri=\"" +
                          std::string(kInkUri) + "\"><w14:contentPart r:id=\"rId3\"><w14:xfrm><a:off x=\"" + emu(10) +
                          "\" y=\"" + emu(4) + "\"/><a:ext cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
                          "\"/></w14:xfrm></w14:contentPart></a:graphicData></a:graphic></wp:inline></w:drawing>";
  std::vector<Rel> rels = sink.rels;
  rels.push_back(kInkRel);
  rels.push_back({"rId7", std::string(kRels) + "chart", "http://example.com/c.xml", true});
  std::vector<std::pair<std::string, std::string>> parts = sink.parts;
  parts.emplace_back("word/ink/ink1.xml", kInkXml);
  // The order fixes the indices used below: 0 and 1 are the diagram, 2 is the ink and 3 the
  // external chart.
  const std::string runs = drawing(graphic) + drawing(graphic) + "<w:r>" + ink + "</w:r>" + drawing(chart_graphic("rId7"));
  std::string types = kInkType;
  // The names repeat the rule of Parts::choose_part_names, stem and 1, because the sink does not
  // record the content types it is given.
  for (const SmartArtPartKind& kind : SMARTART_PARTS)
    types += "<Override PartName=\"/" + std::string(kind.stem) + "1.xml\" ContentType=\"" + std::string(kind.content_type) +
             "\"/>";
  auto read = open_docx(package(runs, rels, parts, types));
  ASSERT_TRUE(read.has_value());
  auto& objects = word::Block::make_mut(read->body.at(0)).para()->objects;
  ASSERT_EQ(objects.size(), 4u);
  for (const auto& o : objects) ASSERT_TRUE(o.as<Graphic>() && o.as<Graphic>()->graphic->source);
  ASSERT_FALSE(objects[0].as<Graphic>()->graphic->smart_art) << "the changed data part is kept as read";
  Graphic* turned = objects[2].as<Graphic>();
  ASSERT_EQ(turned->graphic->kind, word::GraphicKind::Ink);
  // The ink was read at 100 by 50 points, so this is a factor of 1.5 across and 1 down for its own
  // transform.
  turned->w = 150;
  turned->float_.rot = 30;
  turned->alt = "firma";

  std::vector<std::string> warnings;
  auto written = write_docx_parts(*read, DocxKind::Docx, &warnings);
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const std::string doc_rels = "word/_rels/document.xml.rels";

  // Two sets of diagram parts, each whole.
  std::array<std::set<std::string>, 2> targets;
  // k selects the diagram in the order of the body. Four parts are named by the attributes of
  // dgm:relIds; the fifth, the drawing, is named inside the data part, and its id is looked up in
  // the document's relationships. A copy that kept the old id would show the other diagram's
  // drawing or none.
  for (std::size_t k = 0; k < 2; ++k) {
    for (const char* attr : {"r:dm", "r:lo", "r:qs", "r:cs"}) {
      const std::vector<std::string> ids = attribute_values(*written, "dgm:relIds", attr);
      ASSERT_EQ(ids.size(), 2u) << attr;
      const std::string target = rel_target(*written, doc_rels, ids[k]);
      ASSERT_NE(part_named(*written, "word/" + target), nullptr) << attr << " " << target;
      targets[k].insert(target);
    }
    const std::string data = rel_target(*written, doc_rels, attribute_values(*written, "dgm:relIds", "r:dm")[k]);
    const auto model = parse_xml_tree(part_named(*written, "word/" + data)->data);
    ASSERT_TRUE(model.has_value());
    const XmlElement* ext = model->find("dsp:dataModelExt");
    ASSERT_NE(ext, nullptr);
    const std::string drawing_part = rel_target(*written, doc_rels, *ext->attr("relId"));
    ASSERT_NE(part_named(*written, "word/" + drawing_part), nullptr) << drawing_part;
    EXPECT_TRUE(drawing_part.starts_with("diagrams/drawing")) << drawing_part;
    targets[k].insert(drawing_part);
  }
  EXPECT_EQ(targets[0].size(), 5u);
  EXPECT_EQ(targets[1].size(), 5u);
  // The sets must have no name in common; five in each shows that none of the copies was merged
  // within a set either.
  for (const std::string& t : targets[0]) EXPECT_FALSE(targets[1].contains(t)) << t;

  // The ink: its own transform scaled from the size it was read at.
  const std::string& body = part_named(*written, "word/document.xml")->data;
  auto tree = parse_xml_tree(body);
  ASSERT_TRUE(tree.has_value());
  const XmlElement* xfrm = tree->find("w14:xfrm");
  ASSERT_NE(xfrm, nullptr);
  // 30 degrees times 60,000 is 1,800,000. The horizontal offset goes from 10 to 15 points with the
  // width, and the vertical one stays at 4.
  EXPECT_EQ(xfrm->attr("rot"), "1800000");
  EXPECT_EQ(xfrm->child("a:off")->attr("x"), emu(15));
  EXPECT_EQ(xfrm->child("a:off")->attr("y"), emu(4));
  EXPECT_EQ(xfrm->child("a:ext")->attr("cx"), emu(150));
  EXPECT_EQ(xfrm->child("a:ext")->attr("cy"), emu(50));
  const std::vector<std::string> descriptions = attribute_values(*written, "wp:docPr", "descr");
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), "firma"), descriptions.end());
  EXPECT_NE(body.find("<wp:extent cx=\"" + emu(150) + "\" cy=\"" + emu(50) + "\"/><wp:effectExtent "), std::string::npos)
      << "a turned drawing gets the room its corners need";

  // The external chart keeps its target, external again.
  const std::vector<std::string> charts = attribute_values(*written, "c:chart", "r:id");
  ASSERT_EQ(charts.size(), 1u);
  const std::string& rels_text = part_named(*written, doc_rels)->data;
  // The id is taken from the written chart, since the save may number relationships anew. The
  // search then asks for type, target and mode in the one relationship that has this id.
  EXPECT_NE(rels_text.find("Id=\"" + charts[0] + "\" Type=\"" + std::string(kRels) +
                           "chart\" Target=\"http://example.com/c.xml\" TargetMode=\"External\""),
            std::string::npos)
      << rels_text;

  // Every drawing its own id.
  const std::vector<std::string> ids = attribute_values(*written, "wp:docPr", "id");
  // Both diagrams and the chart came in with the id 1 and the ink with 2, so distinct ids can't be
  // a mere copy of the input.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

// A group's ink: a content part of InkML is a member (inside alternate
// content with a picture fallback, shown as that picture and kept with
// both branches); one that is not ink shows its fallback, or nothing.
TEST(DocxInk, GroupMembersOfInk) {
  // Stands 50 points from the left of the group, 40 by 20 points in size. The fallback picture has
  // the same place and size, so the position checked below is right whichever branch is read.
  const std::string part = "<w14:contentPart r:id=\"rId3\"><w14:xfrm><a:off x=\"" + emu(50) + "\" y=\"0\"/><a:ext cx=\"" +
                           emu(40) + "\" cy=\"" + emu(20) + "\"/></w14:xfrm></w14:contentPart>";
  const std::string fallback_picture =
      "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
      "r:embed=\"rId4\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"" + emu(50) + "\" y=\"0\"/><a:ext cx=\"" + emu(40) +
      "\" cy=\"" + emu(20) + "\"/></a:xfrm></pic:spPr></pic:pic>";
  const std::string alternate = "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + part + "</mc:Choice><mc:Fallback>" +
                                fallback_picture + "</mc:Fallback></mc:AlternateContent>";
  // The same part declared as plain XML. Its bytes are unchanged, so the content type alone
  // decides whether the member is ink.
  const std::string not_ink = "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"application/xml\"/>";
  struct Case {
    const char* name;
    std::string member, types;
    const char* kind;  // of the group's second member; "" for none
    bool media, both_branches;
  };
  const Case cases[] = {
      {"content part", part, kInkType, "ink", false, false},
      {"with a picture fallback", alternate, kInkType, "ink", true, true},
      {"not ink, with a fallback", alternate, not_ink, "picture", true, false},
      {"not ink", part, not_ink, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle comes first and is there in every case, so the group has a member even when
    // the ink is refused. The group states no transform, and the offsets are then plain EMU:
    // emu(50) is read as 50 points.
    const std::string group =
        "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(50) +
        "\"/><wp:docPr id=\"1\" name=\"g\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:cNvGrpSpPr/>"
        "<wpg:grpSpPr/><wps:wsp><wps:cNvPr id=\"3\" name=\"s\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
        emu(10) + "\" cy=\"" + emu(10) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr>"
        "<wps:bodyPr/></wps:wsp>" + c.member + "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    auto read = open_docx(package(group, {kInkRel, kPictureRel}, {{"word/ink/ink1.xml", kInkXml}, kPicture}, c.types));
    ASSERT_TRUE(read.has_value());
    const auto* g = read->body.at(0)->para()->objects.at(0).as<word::InlineObject::Group>();
    ASSERT_NE(g, nullptr);
    // A refused content part adds no member, rather than an empty one.
    ASSERT_EQ(g->children.size(), std::string_view(c.kind).empty() ? 1u : 2u);
    if (std::string_view(c.kind).empty()) continue;
    const word::GroupChild& member = g->children[1];
    EXPECT_EQ(member.x, 50);
    if (std::string_view(c.kind) == "picture") {
      EXPECT_TRUE(member.obj.is<word::InlineObject::Image>());
      continue;
    }
    const Graphic* ink = member.obj.as<Graphic>();
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->w, 40);
    EXPECT_EQ(ink->h, 20);
    EXPECT_EQ(ink->graphic->kind, word::GraphicKind::Ink);
    ASSERT_EQ(ink->graphic->items.size(), 1u);
    const auto& box = std::get<word::GraphicItem::Image>(ink->graphic->items[0].v);
    // The box is there with or without a fallback; without one its picture name is empty and its
    // rectangle still covers the member.
    EXPECT_EQ(box.media.empty(), !c.media);
    EXPECT_EQ(box.rect, (std::array<float, 4>{0, 0, 40, 20}));
    ASSERT_TRUE(ink->graphic->source);
    // The ink case with a fallback keeps the whole alternate content, so that a save can write
    // both branches; the bare content part is kept by itself.
    EXPECT_EQ(ink->graphic->source->xml.find("mc:Fallback") != std::string::npos, c.both_branches);
    EXPECT_NE(ink->graphic->source->xml.find("w14:contentPart"), std::string::npos);
  }
}

// Ink drawn inside a group is read as a member of the group and, saved
// after the model moved, widened and turned it, its own transform starts
// with the member's new offset and size and carries the new turn; its part
// is copied and named by a fresh id.
TEST(DocxKeptWrite, GroupMemberInkIsPlacedWhereTheModelHasIt) {
  // Gives offset and size as a transform's two children, in points.
  const auto box = [](float x, float y, float cx, float cy) {
    return "<a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) + "\"/>";
  };
  // The child space is as large as the group itself, 200 by 100 points from the origin, so a
  // member's coordinates are the same in both and no factor enters the expected values.
  const std::string group =
      "<w:drawing><wp:inline><wp:extent cx=\"" + emu(200) + "\" cy=\"" + emu(100) +
      "\"/><wp:docPr id=\"1\" name=\"g\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:cNvGrpSpPr/>"
      "<wpg:grpSpPr><a:xfrm>" + box(0, 0, 200, 100) + "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + emu(200) +
      "\" cy=\"" + emu(100) + "\"/></a:xfrm></wpg:grpSpPr><wps:wsp><wps:cNvPr id=\"3\" name=\"s\"/><wps:spPr><a:xfrm>" +
      box(0, 0, 20, 20) + "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp>"
      "<w14:contentPart r:id=\"rId3\"><w14:nvContentPartPr><w14:cNvPr id=\"4\" name=\"Ink 4\"/></w14:nvContentPartPr>"
      "<w14:xfrm rot=\"5400000\">" + box(50, 30, 60, 40) + "</w14:xfrm></w14:contentPart></wpg:wgp></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing>";
  auto read = open_docx(package("<w:r>" + group + "</w:r>", {kInkRel}, {{"word/ink/ink1.xml", kInkXml}}, kInkType));
  ASSERT_TRUE(read.has_value());
  auto& objects = word::Block::make_mut(read->body.at(0)).para()->objects;
  ASSERT_EQ(objects.size(), 1u);
  auto* g = objects[0].as<word::InlineObject::Group>();
  ASSERT_NE(g, nullptr);
  // The member is found by its kind and not by its index. The pointer leads into the group's list,
  // so the list must not grow or shrink until the changes below are made.
  word::GroupChild* ink = nullptr;
  for (word::GroupChild& c : g->children)
    if (const Graphic* member = c.obj.as<Graphic>(); member && member->graphic->kind == word::GraphicKind::Ink) ink = &c;
  ASSERT_NE(ink, nullptr) << "the ink is a member of the group";
  EXPECT_EQ(ink->x, 50);
  EXPECT_EQ(ink->y, 30);
  Graphic* member = ink->obj.as<Graphic>();
  EXPECT_EQ(member->float_.rot, 90) << "the turn it was read with";
  // Moved from (50, 30) to (70, 10), widened from 60 to 80 and turned to 30 degrees. The height is
  // left at 40 to show that an unchanged value is written too.
  ink->x = 70;
  ink->y = 10;
  member->w = 80;
  member->float_.rot = 30;

  std::vector<std::string> warnings;
  auto written = write_docx_parts(*read, DocxKind::Docx, &warnings);
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  auto tree = parse_xml_tree(part_named(*written, "word/document.xml")->data);
  ASSERT_TRUE(tree.has_value());
  const XmlElement* part = tree->find("w14:contentPart");
  ASSERT_NE(part, nullptr);
  const XmlElement* xfrm = part->child("w14:xfrm");
  ASSERT_NE(xfrm, nullptr);
  // The new turn replaces the 5,400,000 that was read; 30 degrees are 1,800,000.
  EXPECT_EQ(xfrm->attr("rot"), "1800000");
  ASSERT_GE(xfrm->children.size(), 2u);
  // Offset and size must be the first two children of the transform, and they state the model's
  // values directly instead of a scaled form of the old ones.
  EXPECT_EQ(xfrm->children[0].element()->to_xml(), "<a:off x=\"" + emu(70) + "\" y=\"" + emu(10) + "\"/>");
  EXPECT_EQ(xfrm->children[1].element()->to_xml(), "<a:ext cx=\"" + emu(80) + "\" cy=\"" + emu(40) + "\"/>");
  // The id is read from the saved element, because the save hands out its own. Following it
  // through the relationships proves that element, relationship and part still belong together.
  const std::string target = rel_target(*written, "word/_rels/document.xml.rels", std::string(*part->attr("r:id")));
  ASSERT_NE(part_named(*written, "word/" + target), nullptr) << target;
  EXPECT_EQ(part_named(*written, "word/" + target)->data, kInkXml);
}

}  // namespace
}  // namespace tavix
