/*
 * Checks SmartArt on its way from a list of items with levels to package XML and back, along with
 * the colour reading and preset outlines that diagram drawings use. Specs built by small helpers
 * go through the writers, and the text is then searched for exact fragments or parsed again by the
 * readers. A recording sink takes the place of a package where parts are written. The reader tests
 * go the other way: they assemble shape XML by hand, wrap it in a drawing and compare the items
 * read. XML lengths are in EMU, 12700 to a point, while layouts and read items are in points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "word/doc/inline_object.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/drawingml/preset_outlines.h"
#include "word/docx/detail/drawingml/smartart_lists.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/detail/drawingml/smartart_reader.h"
#include "word/docx/tests/replaced_text.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using word::GraphicItem;
using word::Rgb;
using word::SmartArtColors;
using word::SmartArtItem;
using word::SmartArtLayout;
using word::SmartArtSpec;

// A parse failure is recorded without ending the test, and an empty element comes back so that the
// caller has something to work on. The message is cut to 200 bytes because a whole part would
// flood the log.
XmlElement parsed(const std::string& text) {
  auto root = parse_xml_tree(text);
  EXPECT_TRUE(root.has_value()) << text.substr(0, 200);
  return root ? *root : XmlElement{};
}

SmartArtSpec spec(SmartArtLayout layout, std::vector<SmartArtItem> items, SmartArtColors colors = SmartArtColors::Accent1) {
  SmartArtSpec s;
  s.layout = layout;
  s.items = std::move(items);
  s.colors = colors;
  return s;
}

// All the items are at the top level, so a test can set how many shapes or nodes it gets by n
// alone: flat(3) gives "Voce 1" to "Voce 3". Zero gives an empty list.
std::vector<SmartArtItem> flat(int n) {
  std::vector<SmartArtItem> out;
  for (int i = 0; i < n; ++i) out.push_back({"Voce " + std::to_string(i + 1), 0});
  return out;
}

// The search goes on one character after a match's start and so would count overlapping matches
// too. The XML fragments searched for here begin with a tag or an attribute name and cannot
// overlap themselves.
std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The loops over layouts take their cases from this list, so a layout has to be added here to be
// covered by them.
const SmartArtLayout kLayouts[] = {SmartArtLayout::BasicList, SmartArtLayout::Process, SmartArtLayout::Cycle,
                                   SmartArtLayout::Hierarchy, SmartArtLayout::Pyramid, SmartArtLayout::Radial,
                                   SmartArtLayout::Matrix, SmartArtLayout::Venn};

// ---- data model ----

TEST(SmartArtDataModel, RecognisedAgainForEveryLayoutAndScheme) {
  // Colour schemes are tried by number, from 0 up to Colorful. A scheme numbered after Colorful
  // would be left out without a failure.
  for (SmartArtLayout layout : kLayouts)
    for (int c = 0; c <= int(SmartArtColors::Colorful); ++c) {
      SmartArtSpec s = SmartArtSpec::sample(layout);
      s.colors = SmartArtColors(c);
      // The added text holds an ampersand, angle brackets and quotes, which must be escaped on
      // writing and restored on reading for the specs to compare equal. Its level 1 also makes
      // sure that a child is in every model.
      s.items.push_back({"A & <b> \"c\"", 1});
      SCOPED_TRACE(std::string(word::enum_name(layout)) + " " + std::to_string(c));
      const std::string text = write_smartart_data_model(s, "rId9");
      const auto back = read_smartart_data_model(parsed(text));
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, s);
    }
  // With no items the colour scheme and layout must still survive, since they are kept apart from
  // the nodes. The connection list is then a self-closed element, which the reader has to accept.
  const SmartArtSpec empty = spec(SmartArtLayout::Venn, {}, SmartArtColors::Accent4);
  const std::string text = write_smartart_data_model(empty, "rId1");
  EXPECT_NE(text.find("</dgm:ptLst><dgm:cxnLst/><dgm:bg/><dgm:whole/><dgm:extLst>"), std::string::npos);
  EXPECT_EQ(read_smartart_data_model(parsed(text)), empty);
}

// Ids are handed out in fours after the document point's 0: node, connection, parent transition,
// sibling transition. Item i's node is therefore 4i + 1: a is 1, b is 5 with connection 6, and c
// is 9 with connection A and transitions B and C.
TEST(SmartArtDataModel, LevelsIdsAndOrder) {
  const SmartArtSpec s = spec(SmartArtLayout::Hierarchy, {{"a", 0}, {"b", 2}, {"c", 1}});
  const std::string text = write_smartart_data_model(s, "rId3");
  EXPECT_NE(text.find("<dgm:cxn modelId=\"{5743A57A-0000-4000-8000-000000000006}\" "
                      "srcId=\"{5743A57A-0000-4000-8000-000000000001}\" destId=\"{5743A57A-0000-4000-8000-000000000005}\" "
                      "srcOrd=\"0\" destOrd=\"0\""),
            std::string::npos);
  // c is the second child of a, hence srcOrd 1. The connection names its two transition points,
  // and the check after this one finds the way back: point B carries the connection's id A.
  EXPECT_NE(text.find("destId=\"{5743A57A-0000-4000-8000-000000000009}\" srcOrd=\"1\" destOrd=\"0\" "
                      "parTransId=\"{5743A57A-0000-4000-8000-00000000000B}\" "
                      "sibTransId=\"{5743A57A-0000-4000-8000-00000000000C}\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<dgm:pt modelId=\"{5743A57A-0000-4000-8000-00000000000B}\" type=\"parTrans\" "
                      "cxnId=\"{5743A57A-0000-4000-8000-00000000000A}\">"),
            std::string::npos);
  // This extension ties the data model to its generated drawing: relId is the id passed to the
  // writer.
  EXPECT_NE(text.find("<dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                      "relId=\"rId3\" minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"),
            std::string::npos);
  const auto back = read_smartart_data_model(parsed(text));
  ASSERT_TRUE(back.has_value());
  // The model stores parents, not levels. b was given level 2 right under a, so it is connected to
  // a and comes back at level 1; a skipped level does not survive the round trip.
  EXPECT_EQ(back->items, (std::vector<SmartArtItem>{{"a", 0}, {"b", 1}, {"c", 1}}));

  const std::string three = write_smartart_data_model(spec(SmartArtLayout::Process, flat(3)), "r");
  // Top-level items hang from the document point, id 0, and are numbered among their siblings.
  // Each order from 0 to 2 turns up once, so transitions must not carry a srcOrd of their own.
  EXPECT_EQ(count(three, "srcId=\"{5743A57A-0000-4000-8000-000000000000}\""), 3u);
  for (const char* ord : {"srcOrd=\"0\"", "srcOrd=\"1\"", "srcOrd=\"2\""}) EXPECT_EQ(count(three, ord), 1u);
}

// The reader takes a model only in the form the writer gives it. Anything that a spec cannot hold,
// such as a bold run or another quick style, must be refused, as it would be lost if the model
// were written again.
TEST(SmartArtDataModel, AnythingElseIsNotRecognised) {
  const std::string good = write_smartart_data_model(spec(SmartArtLayout::BasicList, {{"a", 0}, {"b", 1}}), "rId1");
  // The unchanged model has to be read first. Otherwise the refusals below would also pass with a
  // reader that accepts nothing.
  ASSERT_TRUE(read_smartart_data_model(parsed(good)));
  const std::vector<std::string> cases = docx_test::each_replaced(good, {
      {"colors/accent1_2", "colors/accent0_3"},
      {"quickstyle/simple1", "quickstyle/simple2"},
      {"layout/default", "layout/other"},
      {"<a:rPr lang=\"en-US\"/>", "<a:rPr lang=\"en-US\" b=\"1\"/>"},
      {"<dgm:bg/>", "<dgm:bg/><dgm:extra/>"},
      {" relId=\"rId1\"", ""},
      {"type=\"doc\"", "type=\"node\""},
  });
  for (const std::string& c : cases) EXPECT_FALSE(read_smartart_data_model(parsed(c))) << c;

  // A connection to a child before its parent's.
  std::string swapped = good;
  // The model has two connections, document to a and a to b. The first piece runs up to the start
  // of the second, and the second ends after its "/>", hence the 2 added. Putting them back the
  // other way round changes the order and nothing else.
  const auto first = swapped.find("<dgm:cxn ");
  const auto second = swapped.find("<dgm:cxn ", first + 1);
  const auto end = swapped.find("/>", second) + 2;
  const std::string a = swapped.substr(first, second - first), b = swapped.substr(second, end - second);
  swapped.replace(first, end - first, b + a);
  EXPECT_FALSE(read_smartart_data_model(parsed(swapped)));

  // 100 node points are read; 101 are not.
  std::vector<SmartArtItem> items = flat(100);
  EXPECT_TRUE(read_smartart_data_model(parsed(write_smartart_data_model(spec(SmartArtLayout::Matrix, items), "r"))));
  items.push_back({"x", 0});
  EXPECT_FALSE(read_smartart_data_model(parsed(write_smartart_data_model(spec(SmartArtLayout::Matrix, items), "r"))));
}

// ---- layout, colour and style parts ----

TEST(SmartArtParts, LayoutDefinitions) {
  for (SmartArtLayout layout : kLayouts) {
    SCOPED_TRACE(word::enum_name(layout));
    const std::string text = write_smartart_layout_def(layout);
    const XmlElement root = parsed(text);
    EXPECT_EQ(root.name, "dgm:layoutDef");
    // Only these two layouts draw arrows between items, so the "arrows" loop must be present in
    // their definitions and absent from the other six. The next check does the same for the "venn"
    // style label.
    const bool arrows = layout == SmartArtLayout::Process || layout == SmartArtLayout::Cycle;
    EXPECT_EQ(text.find("name=\"arrows\"") != std::string::npos, arrows);
    EXPECT_EQ(text.find("styleLbl=\"venn\"") != std::string::npos, layout == SmartArtLayout::Venn);
  }
  const std::string process = write_smartart_layout_def(SmartArtLayout::Process);
  // The start is compared to the letter, with the declaration, the order of the namespaces and the
  // unique id, because the id is what names the layout to an application.
  EXPECT_TRUE(process.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<dgm:layoutDef "
      "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "uniqueId=\"urn:microsoft.com/office/officeart/2005/8/layout/process1\"><dgm:title val=\"Basic Process\"/>"));
  // The item's box is followed by a loop over the sibling transition after it, limited to one,
  // which is how an arrow comes between two boxes. The whole text is printed on failure since a
  // difference in so long a fragment is hard to find.
  EXPECT_NE(process.find("<dgm:layoutNode name=\"diagram\"><dgm:alg type=\"lin\"><dgm:param type=\"linDir\" val=\"fromL\"/>"
                         "<dgm:param type=\"nodeVertAlign\" val=\"mid\"/></dgm:alg><dgm:shape r:blip=\"\"><dgm:adjLst/>"
                         "</dgm:shape><dgm:presOf/><dgm:constrLst/><dgm:ruleLst/><dgm:forEach name=\"items\" axis=\"ch\" "
                         "ptType=\"node\"><dgm:layoutNode name=\"item\" styleLbl=\"node1\"><dgm:alg type=\"tx\"/>"
                         "<dgm:shape type=\"roundRect\" r:blip=\"\"><dgm:adjLst/></dgm:shape><dgm:presOf axis=\"desc;self\" "
                         "ptType=\"node;node\" st=\"1;1\" cnt=\"0;1\"/><dgm:constrLst/><dgm:ruleLst/></dgm:layoutNode>"
                         "<dgm:forEach name=\"arrows\" axis=\"followSib\" ptType=\"sibTrans\" cnt=\"1\">"),
            std::string::npos)
      << process;
  // The inner loop refers back to the outer one by name. This lets a fixed definition lay out a
  // tree of any depth.
  const std::string tree = write_smartart_layout_def(SmartArtLayout::Hierarchy);
  EXPECT_NE(tree.find("<dgm:forEach name=\"deeper\" ref=\"branches\"/></dgm:layoutNode></dgm:layoutNode></dgm:forEach>"),
            std::string::npos);
}

TEST(SmartArtParts, ColourAndQuickStyle) {
  // The two kinds of scheme differ in the fill list's method: Colorful cycles through the six
  // accents, while an accent scheme repeats its one colour. Both must do so for three style
  // labels.
  const std::string colorful = write_smartart_colors_def(SmartArtColors::Colorful);
  EXPECT_NE(colorful.find("uniqueId=\"urn:microsoft.com/office/officeart/2005/8/colors/colorful1\"><dgm:title val=\"Colorful\"/>"
                          "<dgm:desc val=\"\"/><dgm:catLst><dgm:cat type=\"colorful\" pri=\"1000\"/></dgm:catLst>"),
            std::string::npos);
  EXPECT_EQ(count(colorful, "<dgm:fillClrLst meth=\"cycle\"><a:schemeClr val=\"accent1\"/><a:schemeClr val=\"accent2\"/>"
                            "<a:schemeClr val=\"accent3\"/><a:schemeClr val=\"accent4\"/><a:schemeClr val=\"accent5\"/>"
                            "<a:schemeClr val=\"accent6\"/></dgm:fillClrLst>"),
            3u);
  const std::string accent = write_smartart_colors_def(SmartArtColors::Accent3);
  EXPECT_NE(accent.find("colors/accent3_2\"><dgm:title val=\"Accent 3\"/>"), std::string::npos);
  EXPECT_EQ(count(accent, "<dgm:fillClrLst meth=\"repeat\"><a:schemeClr val=\"accent3\"/></dgm:fillClrLst>"), 3u);
  // The venn label differs from the others in its text colour: tx1, where the other two use lt1.
  // That is why the lt1 text fill is counted twice below and not three times.
  EXPECT_NE(accent.find("<dgm:styleLbl name=\"venn\"><dgm:fillClrLst meth=\"repeat\"><a:schemeClr val=\"accent3\"/>"
                        "</dgm:fillClrLst><dgm:linClrLst meth=\"repeat\"><a:schemeClr val=\"lt1\"/></dgm:linClrLst>"
                        "<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst meth=\"repeat\"><a:schemeClr val=\"tx1\"/>"),
            std::string::npos);
  EXPECT_EQ(count(accent, "<a:schemeClr val=\"lt1\"/></dgm:txFillClrLst>"), 2u);
  const std::string style = write_smartart_style_def();
  EXPECT_NE(style.find("<dgm:title val=\"Flat\"/>"), std::string::npos);
  EXPECT_EQ(count(style, "<dgm:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/>"), 4u);
  EXPECT_EQ(count(style, "<a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/>"), 1u);
  EXPECT_EQ(count(style, "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"), 2u);
  // These results are not used: the calls are here for the check inside parsed, that the text is
  // well-formed XML.
  parsed(style);
  parsed(colorful);
}

// Stands in for the package while parts are written. It numbers part names and relationships by
// simple rules, so that the expected names and ids can be worked out by hand, and it records what
// it was given in order.
class FakeSink : public SmartArtPartSink {
 public:
  // Holds names already in use: those a test puts in beforehand and those given out by
  // choose_part_names, which is why a second diagram gets new numbers.
  std::set<std::string> taken;
  // The position gives the id: entry i is "rId" followed by i + 1. Entries must not be removed or
  // reordered, or ids already returned would point elsewhere.
  std::vector<std::pair<std::string, std::string>> relationships;  // (type, target)
  std::vector<std::pair<std::string, std::string>> parts;          // (name, content type)
  // Set by a test to make choose_part_names fail, which is how a writer learns that no names can
  // be had.
  bool full = false;

  // Finds the lowest number that is free for all five names at once. If data1 alone is taken,
  // number 1 is skipped for the other four as well, so the parts of one diagram share a number.
  // Names are marked as taken only once the whole set is free.
  std::optional<std::array<std::string, 5>> choose_part_names(const std::array<std::string_view, 5>& stems,
                                                              std::string_view extension) override {
    if (full) return std::nullopt;
    for (int n = 1;; ++n) {
      std::array<std::string, 5> names;
      bool free = true;
      for (std::size_t i = 0; i < 5; ++i) {
        names[i] = std::string(stems[i]) + std::to_string(n) + std::string(extension);
        free = free && !taken.count(names[i]);
      }
      if (!free) continue;
      for (const auto& name : names) taken.insert(name);
      return names;
    }
  }
  // Asking again for the same type and target gives the first id back and adds nothing. The writer
  // can thus ask for the drawing's relationship more than once and still have one entry.
  std::string add_relationship(std::string_view type, std::string_view target) override {
    for (std::size_t i = 0; i < relationships.size(); ++i)
      if (relationships[i] == std::pair{std::string(type), std::string(target)}) return "rId" + std::to_string(i + 1);
    relationships.emplace_back(type, target);
    return "rId" + std::to_string(relationships.size());
  }
  void add_part(std::string name, std::string bytes, std::string_view content_type) override {
    // Calling value() on a failed parse throws, so a part that is not well-formed XML fails the
    // test here and is not recorded.
    parse_xml_tree(bytes).value();
    parts.emplace_back(std::move(name), content_type);
  }
};

TEST(SmartArtParts, FiveNumberedPartsAndTheGraphic) {
  FakeSink sink;
  sink.taken.insert("word/diagrams/data1.xml");  // a kept part read from the file
  const SmartArtSpec s = spec(SmartArtLayout::Cycle, flat(3));
  const std::string graphic = write_smartart_parts(sink, s, 300, 200);
  ASSERT_EQ(sink.parts.size(), 5u);
  // With data1 taken beforehand, the whole set moves to number 2, the drawing included, though
  // drawing1 was free.
  EXPECT_EQ(sink.parts[0].first, "word/diagrams/data2.xml");
  EXPECT_EQ(sink.parts[4].first, "word/diagrams/drawing2.xml");
  EXPECT_EQ(sink.parts[2].second, "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml");
  ASSERT_EQ(sink.relationships.size(), 5u);  // the drawing's relationship once
  // The drawing's relationship comes first and takes rId1, although its part is added last. The
  // graphic refers to the other four, rId2 to rId5; the drawing's id has its place in the data
  // model's extension.
  EXPECT_EQ(sink.relationships[0].second, "diagrams/drawing2.xml");
  EXPECT_EQ(graphic,
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds "
            "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rId2\" r:lo=\"rId3\" "
            "r:qs=\"rId4\" r:cs=\"rId5\"/></a:graphicData></a:graphic>");
  // A second diagram in the same sink must not reuse names. Its five parts follow the first five,
  // so entry 5 is its data part with number 3.
  write_smartart_parts(sink, s, 300, 200);
  EXPECT_EQ(sink.parts[5].first, "word/diagrams/data3.xml");
  sink.full = true;
  // When no names can be had the writer returns empty text. The count still stands at 10, so it
  // must not have added some of the parts before giving up.
  EXPECT_EQ(write_smartart_parts(sink, s, 300, 200), "");
  EXPECT_EQ(sink.parts.size(), 10u);
}

// ---- generated drawings ----

std::vector<XmlElement> shapes_of(const std::string& drawing) {
  const XmlElement root = parsed(drawing);
  std::vector<XmlElement> out;
  if (const XmlElement* tree = root.find("dsp:spTree"))
    for (const XmlNode& n : tree->children)
      if (const XmlElement* e = n.element(); e && e->name == "dsp:sp") out.push_back(*e);
  return out;
}

TEST(SmartArtDrawing, EmptyDiagrams) {
  // The fragment closes the tree right after the group properties, so finding it proves that no
  // shape was written. It is expected for a frame too narrow to draw in, for no items and for a
  // width that is not a number.
  const std::string group = "<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr>"
                            "<dsp:grpSpPr/></dsp:spTree>";
  EXPECT_NE(write_smartart_drawing(spec(SmartArtLayout::Process, flat(3)), 0.5f, 100).find(group), std::string::npos);
  EXPECT_NE(write_smartart_drawing(spec(SmartArtLayout::Process, {}), 300, 100).find(group), std::string::npos);
  EXPECT_NE(write_smartart_drawing(spec(SmartArtLayout::Process, flat(2)), NAN, 100).find(group), std::string::npos);
  // Items all below the top level: no shapes except for hierarchy and radial.
  const std::vector<SmartArtItem> deep{{"a", 1}, {"b", 1}};
  for (SmartArtLayout layout : kLayouts) {
    const bool drawn = layout == SmartArtLayout::Hierarchy || layout == SmartArtLayout::Radial;
    EXPECT_EQ(diagram_layout_shapes(spec(layout, deep), 300, 200).empty(), !drawn) << word::enum_name(layout);
  }
}

TEST(SmartArtDrawing, TextFitting) {
  // One long word fails the word test at every size: 5 points.
  std::string drawing = write_smartart_drawing(spec(SmartArtLayout::BasicList, {{std::string(200, 'x'), 0}}), 300, 200);
  // Sizes in the XML are in hundredths of a point, so 500 is the smallest size, 5 points, and the
  // 2400 below is the largest, 24 points.
  EXPECT_NE(drawing.find("sz=\"500\""), std::string::npos);
  drawing = write_smartart_drawing(spec(SmartArtLayout::BasicList, {{"Ok", 0}, {"", 0}}), 300, 200);
  EXPECT_NE(drawing.find("<a:r><a:rPr lang=\"en-US\" sz=\"2400\"><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"
                         "</a:rPr><a:t>Ok</a:t></a:r>"),
            std::string::npos);
  // An empty item has no run to carry the size, so the paragraph's end mark carries it.
  EXPECT_NE(drawing.find("<a:buNone/></a:pPr><a:endParaRPr lang=\"en-US\" sz=\"2400\"/></a:p>"), std::string::npos);
  // Tabs, line breaks and C1 controls of an item's text are written as spaces.
  drawing = write_smartart_drawing(spec(SmartArtLayout::BasicList, {{"Uno\tdue\nt\xC2\x85re", 0}}), 300, 200);
  EXPECT_NE(drawing.find("<a:t>Uno due t re</a:t>"), std::string::npos);
  // A detail line at 0.8 of the size, rounded to a half point, left-aligned.
  drawing = write_smartart_drawing(spec(SmartArtLayout::BasicList, {{"Capo", 0}, {"figlio", 1}}), 300, 200);
  // With the main text at 24 points, 0.8 of that is 19.2, which rounds to 19 points and is written
  // as 1900. The bullet is part of the text, as the next check shows, so the paragraph's own
  // bullet is turned off.
  EXPECT_NE(drawing.find("<a:pPr lvl=\"1\" algn=\"l\"><a:buNone/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"1900\">"),
            std::string::npos);
  EXPECT_NE(drawing.find("<a:t>\xE2\x80\xA2 figlio</a:t>"), std::string::npos);
  DiagramShape s;
  s.paragraphs = {{"aaaa", false}, {"bbbb", true}};
  // The box is made to fit 10.5 points exactly. Four characters at 0.55 of the size need 23.1
  // points across; the lines need 12.6 and 10.2 points down, as the detail's 8.4 rounds to 8.5. At
  // 11 points the width would be 24.2 and fail. The extra 0.01 keeps float rounding from refusing
  // the exact height.
  s.text_width = 4 * 10.5f * 0.55f;
  s.text_height = 10.5f * 1.2f + 8.5f * 1.2f + 0.01f;
  EXPECT_EQ(fit_diagram_font_size(std::vector<DiagramShape>{s}), 10.5f);
  // With no shapes nothing limits the size, so the largest is returned.
  EXPECT_EQ(fit_diagram_font_size({}), 24.0f);
}

TEST(SmartArtDrawing, CycleArrowsAreTheOnlyRotatedShapes) {
  const auto shapes = shapes_of(write_smartart_drawing(spec(SmartArtLayout::Cycle, flat(4)), 400, 400));
  ASSERT_EQ(shapes.size(), 8u);
  // Angles are in 60000ths of a degree, so 2700000 is 45 degrees. The four arrows come before the
  // four circles, and the loop below relies on that order.
  EXPECT_EQ(shapes[0].find("a:xfrm")->attr("rot"), "2700000");
  for (std::size_t i = 0; i < shapes.size(); ++i)
    EXPECT_EQ(shapes[i].find("a:xfrm")->attr("rot").has_value(), i < 4) << i;
  EXPECT_EQ(shapes[0].find("a:prstGeom")->attr("prst"), "rightArrow");
  // Two circles that leave 2 points or less along the orbit get no arrows.
  EXPECT_EQ(diagram_layout_shapes(spec(SmartArtLayout::Cycle, flat(2)), 400, 400).size(), 4u);
  EXPECT_EQ(diagram_layout_shapes(spec(SmartArtLayout::Cycle, flat(2)), 3, 3).size(), 2u);
}

TEST(SmartArtDrawing, ProcessModelIdsCountArrows) {
  const auto shapes = shapes_of(write_smartart_drawing(spec(SmartArtLayout::Process, flat(3)), 400, 100));
  // Three boxes and the two arrows between them, in reading order. Ids follow a shape's place in
  // that order, so the second box is number 2, not 1. Leaving out or adding an arrow would shift
  // the ids after it.
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_EQ(shapes[0].attr("modelId"), "{5743A57A-0000-4000-8000-000000010000}");
  EXPECT_EQ(shapes[2].attr("modelId"), "{5743A57A-0000-4000-8000-000000010002}");
  EXPECT_EQ(shapes[2].find("a:prstGeom")->attr("prst"), "roundRect");
  const auto one = diagram_layout_shapes(spec(SmartArtLayout::Process, flat(1)), 300, 100);
  ASSERT_EQ(one.size(), 1u);
  // A single item has no neighbour to leave room for, so its box takes the whole width.
  EXPECT_EQ(one[0].width, 300.0f);
}

TEST(SmartArtDrawing, BasicListChoosesItsColumns) {
  const auto shapes = diagram_layout_shapes(spec(SmartArtLayout::BasicList, flat(5)), 400, 200);
  // Five items fall into rows of three and two. Three boxes of 120 with gaps of 12 take 384 of the
  // 400 points, and the first and third box share a row while the fourth starts the next.
  ASSERT_EQ(shapes.size(), 5u);
  for (const auto& s : shapes) {
    EXPECT_FLOAT_EQ(s.width, 120);
    EXPECT_FLOAT_EQ(s.height, 80);
  }
  EXPECT_FLOAT_EQ(shapes[0].y, shapes[2].y);
  EXPECT_GT(shapes[3].y, shapes[0].y);
  // The second row of two is centred.
  EXPECT_FLOAT_EQ(shapes[3].x, (400 - (2 * 120 + 12)) / 2.0f);
  EXPECT_FLOAT_EQ(shapes[4].x - shapes[3].x, 132);
}

TEST(SmartArtDrawing, HierarchyRowsFollowStoredLevels) {
  const auto shapes = diagram_layout_shapes(spec(SmartArtLayout::Hierarchy, {{"a", 0}, {"b", 2}}), 300, 300);
  // One vertical connector from a down to the middle, one down to b, then the boxes.
  ASSERT_EQ(shapes.size(), 4u);
  // Level 2 puts b in the third of three rows, each 100 points high, and centres it there. The
  // drawing goes by the spec's own level, unlike the data model, where b would come back as a
  // child at level 1. Connectors come before boxes, so b is the last shape.
  const DiagramShape& b = shapes[3];
  EXPECT_FLOAT_EQ(b.y, 2 * 100 + (100 - b.height) / 2);
  EXPECT_EQ(shapes[0].geometry, "line");
  EXPECT_EQ(shapes[2].paragraphs, (std::vector<DiagramParagraph>{{"a", false}}));
}

TEST(SmartArtDrawing, RadialVennAndColours) {
  const auto radial = diagram_layout_shapes(spec(SmartArtLayout::Radial, {{"c", 0}, {"s", 1}}), 200, 200);
  ASSERT_EQ(radial.size(), 3u);
  EXPECT_EQ(radial[0].geometry, "line");
  EXPECT_FLOAT_EQ(radial[0].x, 100);
  // A line straight up has no width: its x is the centre of the 200-point frame and its extent is
  // all in the height.
  EXPECT_FLOAT_EQ(radial[0].width, 0);
  EXPECT_LT(radial[0].y, 100);  // straight up from the centre
  const auto venn = diagram_layout_shapes(spec(SmartArtLayout::Venn, flat(1)), 300, 200);
  ASSERT_EQ(venn.size(), 3u);
  // The circle is as wide as the shorter side, 200, and is centred along the longer one: (300 -
  // 200) / 2 = 50. An alpha of 60000 stands for 60 percent.
  EXPECT_FLOAT_EQ(venn[0].width, 200);
  EXPECT_FLOAT_EQ(venn[0].x, 50);
  EXPECT_FLOAT_EQ(venn[0].y, 0);
  EXPECT_EQ(venn[0].alpha, 60000);
  EXPECT_TRUE(venn[2].dark_text);
  const auto colorful = diagram_layout_shapes(spec(SmartArtLayout::Matrix, flat(8), SmartArtColors::Colorful), 400, 400);
  // Colorful fills take accents 1 to 6 in the order of the shapes and then start again, so index 5
  // gives accent6 and index 6 would give accent1.
  for (std::size_t k = 0; k < colorful.size(); ++k) EXPECT_EQ(colorful[k].fill.accent, int(k % 6) + 1);
  const auto spokes = diagram_layout_shapes(spec(SmartArtLayout::Radial, flat(3), SmartArtColors::Colorful), 400, 400);
  // Of the three items the first is the centre and the other two are spokes, in accent2 and
  // accent3. The last shape is the second spoke.
  EXPECT_EQ(spokes.back().fill.accent, 3);  // spokes start at accent2
}

TEST(SmartArtDrawing, PreviewIsTheDrawingRead) {
  const std::vector<Rgb> theme{{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {200, 0, 0}, {0, 200, 0},
                               {0, 0, 200}, {9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}, {5, 5, 5}};
  for (SmartArtLayout layout : kLayouts) {
    const auto items = smartart_preview_items(SmartArtSpec::sample(layout), theme, 400, 300);
    EXPECT_FALSE(items.empty()) << word::enum_name(layout);
  }
  const auto items = smartart_preview_items(spec(SmartArtLayout::BasicList, flat(1)), theme, 400, 300);
  ASSERT_FALSE(items.empty());
  const auto* box = std::get_if<GraphicItem::Shape>(&items[0].v);
  ASSERT_TRUE(box);
  // The theme's entries differ in order to show which one was used: accent1 is entry 4, the red,
  // and the outline is lt1, entry 1, the white.
  EXPECT_EQ(box->fill, (Rgb{200, 0, 0}));
  EXPECT_EQ(box->stroke, (Rgb{255, 255, 255}));
}

TEST(SmartArtDrawing, ThePartStartsWithAnEmptyFrameTheReaderLeavesOut) {
  // LibreOffice stretches a drawing's shapes from the origin to their far
  // corner over the whole frame: a process diagram's boxes, centred in a
  // taller frame, were drawn a third taller and lower. The part's first
  // shape spans the frame, shows nothing and is not read back.
  const std::vector<Rgb> theme{{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {200, 0, 0}, {0, 200, 0},
                               {0, 0, 200}, {9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}, {5, 5, 5}};
  for (SmartArtLayout layout : kLayouts) {
    SCOPED_TRACE(word::enum_name(layout));
    const SmartArtSpec s = SmartArtSpec::sample(layout);
    const std::string part = write_smartart_drawing_part(s, 360, 120);
    const auto shapes = shapes_of(part);
    const auto plain = shapes_of(write_smartart_drawing(s, 360, 120));
    // The frame adds one shape at the front and must change nothing else, so shape i of the plain
    // drawing is compared with shape i + 1 of the part further down.
    ASSERT_EQ(shapes.size(), plain.size() + 1);
    const XmlElement& frame = shapes[0];
    EXPECT_EQ(frame.attr("modelId"), kDiagramFrameModelId);
    const XmlElement* sp_pr = frame.child("dsp:spPr");
    ASSERT_TRUE(sp_pr);
    const XmlElement* xfrm = sp_pr->child("a:xfrm");
    ASSERT_TRUE(xfrm);
    EXPECT_EQ(xfrm->child("a:off")->attr("x"), "0");
    EXPECT_EQ(xfrm->child("a:off")->attr("y"), "0");
    // The frame of 360 by 120 points times 12700 EMU gives 4572000 by 1524000.
    EXPECT_EQ(xfrm->child("a:ext")->attr("cx"), "4572000");
    EXPECT_EQ(xfrm->child("a:ext")->attr("cy"), "1524000");
    // a:noFill is wanted in two places, in the shape's properties for the fill and inside a:ln for
    // the outline. Going down one level at a time keeps one from being taken for the other.
    EXPECT_TRUE(sp_pr->child("a:noFill"));
    EXPECT_TRUE(sp_pr->child("a:ln") && sp_pr->child("a:ln")->child("a:noFill"));
    EXPECT_FALSE(frame.child("dsp:style"));
    EXPECT_FALSE(frame.child("dsp:txBody"));
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(xml_tree_equal(shapes[i + 1], plain[i], 0)) << i;
    // Reading the part must give the same items as the preview. An item made from the frame would
    // show up here as an extra entry at the front.
    EXPECT_EQ(diagram_items_from_drawing(parsed(part), theme, DiagramPictureLookup(), 360, 120),
              smartart_preview_items(s, theme, 360, 120));
  }
  // A diagram without shapes gets no frame either.
  EXPECT_TRUE(shapes_of(write_smartart_drawing_part(spec(SmartArtLayout::Process, {}), 360, 120)).empty());
}

// ---- reading drawings ----

const std::string kDsp = "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The xfrm argument continues the opening tag, so it has to bring its own attributes and closing
// bracket, as box does. props lands inside the shape's properties, and rest after them, where a
// style or text body belongs.
std::string sp(std::string_view xfrm, std::string_view props = "", std::string_view rest = "") {
  return "<dsp:sp><dsp:spPr><a:xfrm" + std::string(xfrm) + "</a:xfrm>" + std::string(props) + "</dsp:spPr>" +
         std::string(rest) + "</dsp:sp>";
}
// Numbers are in EMU. attrs goes straight after the tag's name and so must start with a space, as
// in " rot=\"5400000\"".
std::string box(int x, int y, int cx, int cy, std::string_view attrs = "") {
  return std::string(attrs) + "><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>";
}
// The theme has two entries, black as dk1 and white as lt1, so a scheme accent would find no
// colour here. The default frame of 1000 points a side is large enough that small drawings are not
// scaled down.
std::vector<GraphicItem> read(const std::string& tree, float w = 1000, float h = 1000,
                              const DiagramPictureLookup& pictures = {}) {
  const std::vector<Rgb> theme{{0, 0, 0}, {255, 255, 255}};
  return diagram_items_from_drawing(parsed("<dsp:drawing " + kDsp + "><dsp:spTree>" + tree + "</dsp:spTree></dsp:drawing>"),
                                    theme, pictures, w, h);
}
// A rotated outline is a path and has no rectangle of its own, so it gives four zeros, as does any
// other kind not listed.
std::array<float, 4> rect_of(const GraphicItem& item) {
  if (auto* s = std::get_if<GraphicItem::Shape>(&item.v)) return s->rect;
  if (auto* t = std::get_if<GraphicItem::Text>(&item.v)) return t->rect;
  if (auto* i = std::get_if<GraphicItem::Image>(&item.v)) return i->rect;
  return {};
}

TEST(SmartArtReader, EmptyAndScaled) {
  EXPECT_TRUE(diagram_items_from_drawing(parsed("<dsp:drawing " + kDsp + "/>"), {}, {}, 100, 100).empty());
  // A shape without properties, or whose properties have no transform, has no place to be drawn
  // and gives no item.
  EXPECT_TRUE(read("<dsp:sp/><dsp:sp><dsp:spPr/></dsp:sp>").empty());
  // 12700 EMU a point; a drawing twice the frame is halved, a smaller one kept.
  auto items = read(sp(box(127000, 0, 254000, 127000)), 100, 100);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(rect_of(items[0]), (std::array<float, 4>{10, 0, 20, 10}));
  items = read(sp(box(0, 0, 2540000, 1270000)), 100, 100);
  // The shape is 200 by 100 points in a frame of 100 by 100. The width needs a factor of one half,
  // which is applied to the height too.
  EXPECT_EQ(rect_of(items[0]), (std::array<float, 4>{0, 0, 100, 50}));
}

TEST(SmartArtReader, GroupsScaleAndNestEightLevels) {
  const std::string group = "<dsp:grpSp><dsp:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"200\" cy=\"100\"/>"
                            "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"100\" cy=\"0\"/></a:xfrm></dsp:grpSpPr>" +
                            sp(box(12700, 12700, 12700, 12700)) + "</dsp:grpSp>";
  auto items = read(group);
  ASSERT_EQ(items.size(), 1u);
  // Across, 200 over a child extent of 100 doubles the child: offset and width go from 1 point to
  // 2. Down, the child extent is 0 and cannot be divided by, so that direction keeps its scale of
  // 1.
  EXPECT_EQ(rect_of(items[0]), (std::array<float, 4>{2, 1, 2, 1}));
  auto nested = [](int levels) {
    std::string s = sp(box(0, 0, 12700, 12700));
    for (int i = 0; i < levels; ++i) s = "<dsp:grpSp>" + s + "</dsp:grpSp>";
    return s;
  };
  // Eight groups around a shape are still read. With a ninth the shape is left out, which bounds
  // the depth of the recursion.
  EXPECT_EQ(read(nested(8)).size(), 1u);
  EXPECT_TRUE(read(nested(9)).empty());
}

TEST(SmartArtReader, GeometryRotationAndFlips) {
  const std::string rect = "<a:prstGeom prst=\"rect\"/>";
  auto items = read(sp(box(0, 0, 1270000, 508000, " rot=\"5400000\""), rect));
  ASSERT_EQ(items.size(), 1u);
  const auto* path = std::get_if<GraphicItem::Path>(&items[0].v);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->segs.size(), 5u);
  const auto* first = std::get_if<word::PathSeg::Move>(&path->segs[0].v);
  ASSERT_TRUE(first);
  // The box is 100 by 40 points with its centre at (50, 20). Turned by 90 degrees, the corner at
  // (0, 0) goes from 50 left and 20 above the centre to 20 right and 50 above it, which is (70,
  // -30).
  EXPECT_NEAR(first->x, 70, 1e-3);
  EXPECT_NEAR(first->y, -30, 1e-3);
  EXPECT_TRUE(std::holds_alternative<word::PathSeg::Close>(path->segs[4].v));
  items = read(sp(box(0, 0, 1270000, 508000), rect));
  ASSERT_TRUE(std::get_if<GraphicItem::Shape>(&items[0].v));
  EXPECT_EQ(std::get<GraphicItem::Shape>(items[0].v).kind, word::ShapeKind::Rectangle);
  // An angle of 100 is under two thousandths of a degree and counts as no turn, and a flipped
  // ellipse looks the same, so the plain shape is kept rather than a path.
  items = read(sp(box(0, 0, 1270000, 508000, " rot=\"100\" flipH=\"1\""), "<a:prstGeom prst=\"ellipse\"/>"));
  ASSERT_TRUE(std::get_if<GraphicItem::Shape>(&items[0].v));
  EXPECT_EQ(std::get<GraphicItem::Shape>(items[0].v).kind, word::ShapeKind::Ellipse);
  // -90 degrees reads as 270, 450 as 90: both give a path, the second like a 90-degree turn.
  const auto minus = read(sp(box(0, 0, 1270000, 508000, " rot=\"-5400000\""), rect));
  const auto plus = read(sp(box(0, 0, 1270000, 508000, " rot=\"16200000\""), rect));
  EXPECT_EQ(minus, plus);
  EXPECT_EQ(read(sp(box(0, 0, 1270000, 508000, " rot=\"27000000\""), rect)),
            read(sp(box(0, 0, 1270000, 508000, " rot=\"5400000\""), rect)));
}

TEST(SmartArtReader, FillsOutlinesAndPictures) {
  const std::string style = "<dsp:style><a:lnRef idx=\"2\"><a:srgbClr val=\"00FF00\"/></a:lnRef><a:fillRef idx=\"0\">"
                            "<a:srgbClr val=\"FF0000\"/></a:fillRef><a:fontRef idx=\"minor\"/></dsp:style>";
  const std::string text = "<dsp:txBody><a:p><a:r><a:t>Ciao</a:t></a:r></a:p></dsp:txBody>";
  auto items = read(sp(box(0, 0, 1270000, 1270000), "", style + text));
  ASSERT_EQ(items.size(), 2u);
  const auto& shape = std::get<GraphicItem::Shape>(items[0].v);
  // Index 0 in the fill reference means no fill, even though the reference holds a red. The line
  // reference has a colour but no width, so the outline gets the default of 0.75 points.
  EXPECT_FALSE(shape.fill.has_value());
  EXPECT_EQ(shape.stroke, (Rgb{0, 255, 0}));
  EXPECT_FLOAT_EQ(shape.stroke_width, 0.75f);
  EXPECT_EQ(std::get<GraphicItem::Text>(items[1].v).color, (Rgb{0, 0, 0}));  // unfilled: dk1
  items = read(sp(box(0, 0, 1270000, 1270000), "<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill><a:ln w=\"25400\">"
                                                "<a:noFill/></a:ln>", text));
  EXPECT_EQ(std::get<GraphicItem::Shape>(items[0].v).fill, (Rgb{0x10, 0x20, 0x30}));
  EXPECT_FALSE(std::get<GraphicItem::Shape>(items[0].v).stroke.has_value());
  // The line's width, 25400 EMU or 2 points, is read although noFill leaves the outline without a
  // colour.
  EXPECT_FLOAT_EQ(std::get<GraphicItem::Shape>(items[0].v).stroke_width, 2);
  EXPECT_EQ(std::get<GraphicItem::Text>(items[1].v).color, (Rgb{255, 255, 255}));  // filled: lt1
  const std::string blip = "<a:blipFill><a:blip r:embed=\"rId4\"/></a:blipFill>";
  items = read(sp(box(0, 0, 1270000, 1270000), blip, text), 1000, 1000,
               [](std::string_view id) { return id == "rId4" ? std::optional<std::string>("image1") : std::nullopt; });
  // The picture takes the place of the shape's fill and comes before the text, so the text is
  // drawn over it. Without a lookup, as in the read after this one, the picture cannot be named
  // and is dropped, but the text stays.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<GraphicItem::Image>(items[0].v).media, "image1");
  items = read(sp(box(0, 0, 1270000, 1270000), blip, text));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<GraphicItem::Text>(items[0].v));
}

TEST(SmartArtReader, TextSizesAndPlacement) {
  auto run = [](std::string_view rpr, std::string_view text) {
    return "<a:p><a:r><a:rPr" + std::string(rpr) + "/><a:t>" + std::string(text) + "</a:t></a:r></a:p>";
  };
  // The box is 1000 by 100 points and the frame 2000, so nothing is scaled, and the insets are
  // zero. Text positions then depend on the line heights alone.
  auto text_items = [&](std::string_view body, std::string_view body_pr = "") {
    std::vector<GraphicItem::Text> out;
    for (const auto& item : read(sp(box(0, 0, 12700000, 1270000), "",
                                    "<dsp:txBody><a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\">" +
                                        std::string(body_pr) + "</a:bodyPr>" + std::string(body) + "</dsp:txBody>"),
                                 2000, 2000))
      if (auto* t = std::get_if<GraphicItem::Text>(&item.v)) out.push_back(*t);
    return out;
  };
  // Sizes are held between 1 and 400 points: 100000 would be 1000 points and 50 half a point. The
  // autofit case applies its 5 percent to 10 points before the limit, so 0.5 is raised to 1.
  EXPECT_FLOAT_EQ(text_items(run(" sz=\"100000\"", "a")).at(0).size, 400);
  EXPECT_FLOAT_EQ(text_items(run(" sz=\"50\"", "a")).at(0).size, 1);
  EXPECT_FLOAT_EQ(text_items(run(" sz=\"1000\"", "a"), "<a:normAutofit fontScale=\"5000\"/>").at(0).size, 1);
  EXPECT_TRUE(text_items(run("", "   ")).empty());
  const auto three = text_items(run(" sz=\"1000\"", "a") + run(" sz=\"2000\"", "b") + run(" sz=\"1000\"", "c"));
  ASSERT_EQ(three.size(), 3u);
  // Lines are 1.2 times their size: 12, 24 and 12 points, 48 in all. Centred in 100 points they
  // start at 26, then 38, then 62.
  EXPECT_FLOAT_EQ(three[0].rect[1], 26);
  EXPECT_FLOAT_EQ(three[1].rect[1], 38);
  EXPECT_FLOAT_EQ(three[2].rect[1], 62);
  const auto bold = text_items("<a:p><a:pPr algn=\"r\"/><a:r><a:rPr b=\"1\"><a:solidFill><a:srgbClr val=\"123456\"/>"
                               "</a:solidFill><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>x</a:t></a:r></a:p>");
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_TRUE(bold[0].bold);
  EXPECT_EQ(bold[0].align, word::GraphicTextAlign::Right);
  EXPECT_EQ(bold[0].color, (Rgb{0x12, 0x34, 0x56}));
  // A typeface starting with a plus sign is a reference to the theme's font, not a font name, so
  // no font is set on the item.
  EXPECT_FALSE(bold[0].font.has_value());
}

TEST(SmartArtReader, WordWrap) {
  using Lines = std::vector<std::string>;
  // The arguments are the text, the most lines allowed, the font size and the width. A character
  // counts as 0.55 of the size, so at 10 points "uno due" needs exactly 38.5 and still fits. A
  // word too long for the width gets its own line unbroken, runs of white space become one space,
  // and words past the last allowed line are dropped.
  expect_calls<std::string_view, std::size_t, float, float, Lines>(wrap_text_lines, {
      {"uno due tre", 10, 10, 5.5 * 7, Lines{"uno due", "tre"}},
      {"lunghissima a", 10, 10, 10, Lines{"lunghissima", "a"}},
      {"a b c d", 2, 10, 1, Lines{"a", "b"}},
      {"  a \t b  ", 10, 0, 0, Lines{"a b"}},
      {"a", 0, 10, 10, Lines{}},
      {"   ", 5, 10, 10, Lines{}},
  });
}

// 10,000 shapes are collected and 50,000 items made at most.
TEST(SmartArtReader, Bounds) {
  std::string many;
  for (int i = 0; i < 10'001; ++i) many += sp(box(0, 0, 12700, 12700));
  EXPECT_EQ(read(many).size(), 10'000u);
  std::string words;
  for (int i = 0; i < 60'000; ++i) words += "w ";
  // The box is one point wide, so each word becomes a line and an item of its own. 60,000 words
  // are thus enough to reach the limit on items from a single shape.
  const auto items = read(sp(box(0, 0, 12700, 12700), "",
                             "<dsp:txBody><a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/><a:p><a:r><a:t>" + words + "</a:t></a:r></a:p></dsp:txBody>"));
  EXPECT_EQ(items.size(), 50'000u);
}

// ---- colours and outlines ----

TEST(DrawingColourReading, Cases) {
  std::vector<Rgb> twelve(12);
  // Entry i is the grey of value i, so an expected colour tells which entry it was read from.
  for (std::size_t i = 0; i < 12; ++i) twelve[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  // accent2 is entry 5: present in the full table, beyond a five-entry one.
  const std::vector<Rgb> five(twelve.begin(), twelve.begin() + 5);
  struct Case {
    std::string_view xml;
    std::optional<Rgb> colour;
    bool full_theme = true;
  };
  // Tint mixes with white: half of 0x80 and half of 0xFF is 191.5, or 0xC0. 120 percent is not cut
  // to 100: 153.6 - 51 gives 0x67. Hues wrap, so -120 degrees is 240, blue, and 420 is 60, yellow.
  // scrgbClr is linear light, so 50 percent becomes 0xBC. A missing value counts as 0, which makes
  // lumMod give black while lumOff changes nothing.
  const Case cases[] = {
      {"<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>", Rgb{5, 5, 5}},
      {"<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>", std::nullopt, false},
      {"<a:srgbClr val=\"#a0b0c0\"/>", Rgb{0xA0, 0xB0, 0xC0}},
      {"<a:srgbClr val=\"A0B0C\"/>", std::nullopt},
      {"<a:prstClr val=\"DkGray\"/>", Rgb{0xA9, 0xA9, 0xA9}},
      {"<a:prstClr val=\"lavender\"/>", std::nullopt},
      {"<a:srgbClr val=\"808080\"><a:tint val=\"50000\"/></a:srgbClr>", Rgb{0xC0, 0xC0, 0xC0}},
      {"<a:srgbClr val=\"808080\"><a:shade val=\"50000\"/></a:srgbClr>", Rgb{0x40, 0x40, 0x40}},
      {"<a:srgbClr val=\"808080\"><a:tint val=\"120000\"/></a:srgbClr>", Rgb{0x67, 0x67, 0x67}},
      {"<a:hslClr hue=\"-7200000\" sat=\"100000\" lum=\"50000\"/>", Rgb{0, 0, 0xFF}},
      {"<a:hslClr hue=\"25200000\" sat=\"100000\" lum=\"50000\"/>", Rgb{0xFF, 0xFF, 0}},
      {"<a:scrgbClr r=\"100000\" g=\"50000\" b=\"0\"/>", Rgb{0xFF, 0xBC, 0}},
      {"<a:sysClr val=\"windowText\" lastClr=\"123456\"/>", Rgb{0x12, 0x34, 0x56}},
      {"<a:sysClr val=\"windowText\"/>", Rgb{0, 0, 0}},
      {"<a:sysClr val=\"grayText\"/>", Rgb{0xA0, 0xA0, 0xA0}},
      {"<a:srgbClr val=\"336699\"><a:alpha val=\"50000\"/></a:srgbClr>", Rgb{0x33, 0x66, 0x99}},
      {"<a:srgbClr val=\"336699\"><a:lumMod/></a:srgbClr>", Rgb{0, 0, 0}},
      {"<a:srgbClr val=\"336699\"><a:lumOff/></a:srgbClr>", Rgb{0x33, 0x66, 0x99}},
      {"<a:schemeClr val=\"phClr\"/>", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string xml = "<x xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + std::string(c.xml) + "</x>";
    const XmlElement root = parsed(xml);
    // The wrapper is there to declare the namespace. The case's XML must start with its element,
    // as the first child is taken to be one.
    const XmlElement& e = *root.children.front().element();
    EXPECT_EQ(read_fill_color(e, c.full_theme ? std::span<const Rgb>(twelve) : std::span<const Rgb>(five)), c.colour)
        << c.xml;
  }
  // lumMod then lumOff, in document order.
  const XmlElement both = parsed("<a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                 "val=\"4472C4\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:srgbClr>");
  // The order matters: scaling the lightness by 0.6 and then adding 0.4 gives another colour than
  // adding first and scaling the sum.
  EXPECT_EQ(read_drawing_color(both, {}), apply_lum_off(apply_lum_mod(Rgb{0x44, 0x72, 0xC4}, 0.6), 0.4));
  const XmlElement spPr = parsed("<p xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:noFill/>"
                                 "<a:pattFill><a:fgClr><a:srgbClr val=\"010203\"/></a:fgClr></a:pattFill></p>");
  // The search goes on past noFill to the first fill that has a colour, and a pattern counts by
  // its foreground.
  EXPECT_EQ(read_first_fill_color(spPr, {}), (Rgb{1, 2, 3}));
}

TEST(PresetOutlines, Cases) {
  const OutlineBox b100x40{0, 0, 100, 40};
  // Closing segments are skipped, so the counts below are of corner and arc points alone.
  auto points = [](const Outline& o) {
    std::vector<std::array<float, 2>> out;
    for (const auto& s : o.segs) {
      if (auto* m = std::get_if<word::PathSeg::Move>(&s.v)) out.push_back({m->x, m->y});
      if (auto* l = std::get_if<word::PathSeg::Line>(&s.v)) out.push_back({l->x, l->y});
    }
    return out;
  };
  const Outline line = outline_path("line", nullptr, {0, 0, 10, 20}, 0, true, false);
  EXPECT_FALSE(line.closed);
  // Flipped across, the diagonal runs from the top right corner to the bottom left one. A line is
  // open, so its two segments are the move and the line.
  EXPECT_EQ(points(line), (std::vector<std::array<float, 2>>{{10, 0}, {0, 20}}));
  EXPECT_EQ(line.segs.size(), 2u);
  auto geom = [](std::string_view gd) {
    return parse_xml_tree("<a:prstGeom xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:avLst>" +
                          std::string(gd) + "</a:avLst></a:prstGeom>")
        .value();
  };
  const XmlElement apex0 = geom("<a:gd name=\"adj\" fmla=\"val 0\"/>");
  const XmlElement pin = geom("<a:gd name=\"adj\" fmla=\"pin 0\"/>");
  const XmlElement far = geom("<a:gd name=\"adj\" fmla=\"val 150000\"/>");
  // The apex is placed in 100000ths of the width: 0 puts it at the left corner. "pin 0" is not a
  // plain value, so the default of one half applies and gives 50. 150000 is cut to the full width,
  // 100.
  EXPECT_EQ(points(outline_path("triangle", &apex0, b100x40, 0, false, false))[0], (std::array<float, 2>{0, 0}));
  EXPECT_EQ(points(outline_path("triangle", &pin, b100x40, 0, false, false))[0], (std::array<float, 2>{50, 0}));
  EXPECT_EQ(points(outline_path("triangle", &far, b100x40, 0, false, false))[0], (std::array<float, 2>{100, 0}));
  EXPECT_EQ(points(outline_path("hexagon", nullptr, b100x40, 0, false, false))[1], (std::array<float, 2>{10, 0}));
  const XmlElement round = geom("<a:gd name=\"adj\" fmla=\"val 100000\"/>");
  const auto rr = points(outline_path("roundRect", &round, b100x40, 0, false, false));
  // The adjustment is limited to half the shorter side, so the radius is 20 and not 40. Each of
  // the four corners has seven points.
  ASSERT_EQ(rr.size(), 28u);
  EXPECT_NEAR(rr[0][0], 80, 1e-4);  // centre (80, 20), radius 20, from straight up
  EXPECT_NEAR(rr[0][1], 0, 1e-4);
  const XmlElement quarter = geom("<a:gd name=\"adj1\" fmla=\"val 16200000\"/><a:gd name=\"adj2\" fmla=\"val 0\"/>");
  const auto pie = points(outline_path("pie", &quarter, b100x40, 0, false, false));
  // From 270 degrees, the top, to 0, the right, clockwise. One point comes before the arc's 37, so
  // the arc starts at index 1 with (50, 0) and ends at index 37 with (100, 20).
  ASSERT_EQ(pie.size(), 38u);
  EXPECT_NEAR(pie[1][0], 50, 1e-3);
  EXPECT_NEAR(pie[1][1], 0, 1e-3);
  EXPECT_NEAR(pie[37][0], 100, 1e-3);
  EXPECT_NEAR(pie[37][1], 20, 1e-3);
  const XmlElement flat_arc = geom("<a:gd name=\"adj3\" fmla=\"val 0\"/>");
  const auto arc = points(outline_path("blockArc", &flat_arc, b100x40, 0, false, false));
  ASSERT_EQ(arc.size(), 74u);
  // With no thickness the inner arc lies on the outer one. It runs the other way, so its first
  // point, 37, is the same as the outer arc's last, 36.
  EXPECT_EQ(arc[36], arc[37]);
  EXPECT_EQ(points(outline_path("upArrow", nullptr, {0, 0, 40, 100}, 0, false, false))[3], (std::array<float, 2>{20, 0}));
  EXPECT_EQ(points(outline_path("downArrow", nullptr, {0, 0, 40, 100}, 0, false, false))[3], (std::array<float, 2>{20, 100}));
  const auto turned = points(outline_path("rect", nullptr, b100x40, 90, false, false));
  EXPECT_NEAR(turned[0][0], 70, 1e-4);
  EXPECT_NEAR(turned[0][1], -30, 1e-4);
  // An unknown name falls back to a rectangle so that something is drawn. nullopt means something
  // else: the name is known but has no simple kind.
  EXPECT_EQ(preset_shape_kind("unknownThing"), word::ShapeKind::Rectangle);
  EXPECT_EQ(preset_shape_kind("chevron"), std::nullopt);
  EXPECT_EQ(preset_shape_kind("star5"), word::ShapeKind::Star);
  // The default comes back both when the formula is not a plain value and when there is no
  // geometry element at all.
  EXPECT_EQ(read_adjust_value(&pin, "adj", 7), 7);
  EXPECT_EQ(read_adjust_value(nullptr, "adj", 7), 7);
}

}  // namespace
}  // namespace tavix
