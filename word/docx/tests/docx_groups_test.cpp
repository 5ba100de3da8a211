// Groups and drawing canvases read into one Group object: child positions
// through the child coordinate spaces of nested groups, and the bounds on
// children and nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/doc/drawing.h"
#include "word/docx/docx_reader.h"
#include "word/docx/tests/small_docx.h"

namespace tavix {
namespace {

using Group = word::InlineObject::Group;

// One point is 12700 EMU, so 200 points become 2540000. The cast drops any fraction of an EMU.
std::string emu(float points) { return std::to_string(static_cast<long long>(points * 12700)); }

// The text in extra lands behind a:ext inside the same a:xfrm, which is where the a:chOff and
// a:chExt from ch() belong. Left empty, the group states no child space.
std::string xfrm(float x, float y, float cx, float cy, std::string extra = {}) {
  return "<a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) +
         "\"/>" + extra + "</a:xfrm>";
}
std::string ch(float x, float y, float cx, float cy) {
  return "<a:chOff x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:chExt cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) + "\"/>";
}
std::string shape(float x, float y, float cx, float cy, std::string_view descr = "") {
  return "<wps:wsp><wps:cNvPr id=\"3\" name=\"s\" descr=\"" + std::string(descr) + "\"/><wps:spPr>" +
         xfrm(x, y, cx, cy) + "</wps:spPr><wps:bodyPr/></wps:wsp>";
}
// An inner group is a wpg:grpSp, while group() below writes the outermost one as wpg:wgp. Both put
// the children behind the group's properties.
std::string nested(std::string_view xfrm_xml, std::string_view children) {
  return "<wpg:grpSp><wpg:cNvGrpSpPr/><wpg:grpSpPr>" + std::string(xfrm_xml) + "</wpg:grpSpPr>" +
         std::string(children) + "</wpg:grpSp>";
}

// A document whose one paragraph holds an inline drawing of 200 x 100
// points with `graphic` inside its a:graphicData.
std::string docx_with_drawing(std::string_view graphic, float w = 200, float h = 100) {
  return test::docx_with_body("<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
                              "\"/><wp:docPr id=\"1\" name=\"g\"/><a:graphic><a:graphicData>" + std::string(graphic) +
                              "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
}

// The drawing's object: a Group, or none when the paragraph holds no object.
std::optional<Group> group_of(std::string_view graphic, float w = 200, float h = 100) {
  auto doc = open_docx(docx_with_drawing(graphic, w, h));
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
  if (!doc) return std::nullopt;
  const word::Paragraph* p = doc->body.at(0)->para();
  // A drawing that was read to nothing leaves the paragraph without objects. That gives none
  // without failing the test here, so callers have to check the result.
  if (!p || p->objects.empty()) return std::nullopt;
  const Group* g = p->objects[0].as<Group>();
  // ASSERT macros return without a value and so can't be used in a function with a result. The
  // check is an EXPECT followed by an explicit return.
  EXPECT_NE(g, nullptr) << "the drawing is not a group";
  if (!g) return std::nullopt;
  return *g;
}

std::string group(std::string_view xfrm_xml, std::string_view children) {
  return "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>" + std::string(xfrm_xml) + "</wpg:grpSpPr>" + std::string(children) +
         "</wpg:wgp>";
}

// Children are expected in the units of the outer group's child space, not scaled to the drawing:
// with a child extent of 400 x 200 on a 200 x 100 group, a 40 x 20 shape keeps its size and just
// the offset (100, 50) is taken off. Nested groups are resolved into that space. One at (20, 10),
// 200 x 100 in size with a child extent of 400 x 200, halves its children, so a 100 x 60 shape at
// (40, 20) lands at (20 + 20, 10 + 10) with 50 x 30.
TEST(DocxGroups, ChildrenArePlacedInTheGroupsChildSpace) {
  struct Case {
    const char* what;
    std::string graphic;
    float w, h;
    float ch_w, ch_h;
    std::vector<std::array<float, 4>> children;  // x, y, w, h
  } cases[] = {
      {"the child offset is taken off", group(xfrm(0, 0, 200, 100, ch(100, 50, 400, 200)), shape(100, 50, 40, 20)),
       200, 100, 400, 200, {{0, 0, 40, 20}}},
      {"no child extent: the group's own", group(xfrm(0, 0, 200, 100), shape(10, 20, 30, 40)), 200, 100, 200, 100,
       {{10, 20, 30, 40}}},
      {"a tiny group's child space is at least 1", group("", shape(0, 0, 1, 1)), 0.5f, 0.25f, 1, 1, {{0, 0, 1, 1}}},
      {"a nested group halves its children and adds none of its own",
       group(xfrm(0, 0, 200, 100, ch(0, 0, 200, 100)),
             nested(xfrm(20, 10, 200, 100, ch(0, 0, 400, 200)), shape(40, 20, 100, 60) + shape(0, 0, 10, 10))),
       200, 100, 200, 100, {{40, 20, 50, 30}, {20, 10, 5, 5}}},
      {"a nested group's child offset moves its children",
       group(xfrm(0, 0, 200, 100), nested(xfrm(10, 10, 50, 50, ch(100, 100, 50, 50)), shape(100, 100, 5, 5))), 200,
       100, 200, 100, {{10, 10, 5, 5}}},
      {"positions far off are clamped",
       group(xfrm(0, 0, 200, 100), "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"1000000000\" y=\"-1000000000\"/>"
                                   "<a:ext cx=\"1000000000\" cy=\"12700\"/></a:xfrm></wps:spPr></wps:wsp>"),
       200, 100, 200, 100, {{14400, -14400, 14400, 1}}},
      {"alternate content is read through its branch",
       group(xfrm(0, 0, 200, 100), "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + shape(1, 2, 3, 4) +
                                       "</mc:Choice><mc:Fallback/></mc:AlternateContent><wpg:unknown/>"),
       200, 100, 200, 100, {{1, 2, 3, 4}}},
  };
  // In the clamping case 1000000000 EMU are about 78740 points. Positions are held to 14400 points
  // either way and the width to 14400, while a height of 12700 EMU stays 1 point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Group> g = group_of(c.graphic, c.w, c.h);
    ASSERT_TRUE(g.has_value());
    EXPECT_FLOAT_EQ(g->w, c.w);
    EXPECT_FLOAT_EQ(g->h, c.h);
    EXPECT_FLOAT_EQ(g->ch_w, c.ch_w);
    EXPECT_FLOAT_EQ(g->ch_h, c.ch_h);
    EXPECT_FALSE(g->canvas.has_value());
    // An ASSERT, since the loop indexes g->children by the expected count and would run past a
    // shorter list.
    ASSERT_EQ(g->children.size(), c.children.size());
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      SCOPED_TRACE(i);
      const auto* s = g->children[i].obj.as<word::InlineObject::Shape>();
      ASSERT_NE(s, nullptr);
      EXPECT_NEAR(g->children[i].x, c.children[i][0], 0.01);
      EXPECT_NEAR(g->children[i].y, c.children[i][1], 0.01);
      EXPECT_NEAR(s->w, c.children[i][2], 0.01);
      EXPECT_NEAR(s->h, c.children[i][3], 0.01);
    }
  }
}

// The nested groups have no offset and no child space of their own, so a shape's x stays its level
// number after flattening and tells how deep the reading went.
TEST(DocxGroups, NestingIsFollowedEightLevelsDown) {
  // Level n holds a shape 1 wide at x = n, and level n + 1.
  auto chain = [](int levels) {
    std::string inner;
    // Built from the deepest level outwards, every pass wrapping what the earlier ones made. The
    // shape stands before the nested group, so the flattened children come in the order x = 0, 1,
    // 2 and so on.
    for (int n = levels; n >= 1; --n) inner = nested(xfrm(0, 0, 100, 100), shape(float(n), 0, 1, 1) + inner);
    return group(xfrm(0, 0, 100, 100), shape(0, 0, 1, 1) + inner);
  };
  for (const int levels : {8, 9, 12}) {
    SCOPED_TRACE(levels);
    const std::optional<Group> g = group_of(chain(levels), 100, 100);
    ASSERT_TRUE(g.has_value());
    ASSERT_EQ(g->children.size(), 9u);  // the outer group's shape and one per level 1..8
    // A last x of 8 shows that the deeper levels were dropped and the outer ones kept.
    EXPECT_FLOAT_EQ(g->children.back().x, 8);
  }
}

TEST(DocxGroups, AGroupKeepsAThousandChildrenFlattenedDescendantsIncluded) {
  std::string many;
  for (int i = 0; i < 600; ++i) many += shape(float(i % 100), 0, 1, 1);
  std::string nested_many;
  for (int i = 0; i < 600; ++i) nested_many += shape(0, float(i % 100), 1, 1);
  // The group's own 600 shapes and the nested group's 600 make 1200, so the bound of a thousand is
  // passed only when both are counted together.
  const std::optional<Group> g = group_of(group(xfrm(0, 0, 200, 100), many + nested(xfrm(0, 0, 200, 100), nested_many)));
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->children.size(), word::GROUP_CHILDREN_MAX);
}

TEST(DocxGroups, AGroupWithoutChildrenIsNoObject) {
  // The second graphic has an empty nested group and a bare picture element. Neither yields a
  // child, so it counts as empty like the first.
  for (const std::string& graphic :
       {group(xfrm(0, 0, 200, 100), ""), group(xfrm(0, 0, 200, 100), "<wpg:grpSp/><pic:pic/>")}) {
    SCOPED_TRACE(graphic);
    auto doc = open_docx(docx_with_drawing(graphic));
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->body.at(0)->para()->objects.empty());
  }
  // A canvas is drawn (background and outline) even with nothing on it.
  const std::optional<Group> empty_canvas = group_of("<wpc:wpc><wpc:bg/></wpc:wpc>");
  ASSERT_TRUE(empty_canvas.has_value());
  EXPECT_TRUE(empty_canvas->children.empty());
  EXPECT_TRUE(empty_canvas->canvas.has_value());
}

// A canvas states no transform here, so its child space is the drawing's extent, 200 x 100. Its
// nested group is flattened too: the shape at (0, 0) inside the group at (50, 50) ends at (50,
// 50).
TEST(DocxGroups, ACanvasIsAGroupWithACanvasStyle) {
  const std::optional<Group> g =
      group_of("<wpc:wpc><wpc:bg/>" + shape(10, 20, 30, 40, "casella") + nested(xfrm(50, 50, 10, 10), shape(0, 0, 10, 10)) +
               "</wpc:wpc>");
  ASSERT_TRUE(g.has_value());
  EXPECT_TRUE(g->canvas.has_value());
  EXPECT_FLOAT_EQ(g->ch_w, 200);
  EXPECT_FLOAT_EQ(g->ch_h, 100);
  ASSERT_EQ(g->children.size(), 2u);
  EXPECT_FLOAT_EQ(g->children[0].x, 10);
  EXPECT_EQ(g->children[0].obj.as<word::InlineObject::Shape>()->float_.alt.text, "casella");
  EXPECT_FLOAT_EQ(g->children[1].x, 50);
  EXPECT_FLOAT_EQ(g->children[1].y, 50);
}

// The outline width is in EMU: 2540000 / 12700 = 200 points, cut to 100. The rotation is in
// 60000ths of a degree, so 5400000 is 90. It is read from an extension of the canvas into the
// group's float_ data.
TEST(DocxGroups, CanvasBackgroundOutlineAndRotation) {
  const std::optional<Group> g = group_of(
      "<wpc:wpc><wpc:bg><a:solidFill><a:srgbClr val=\"DDEEFF\"/></a:solidFill></wpc:bg><wpc:whole><a:ln "
      "w=\"2540000\"><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill></a:ln></wpc:whole><wpc:extLst><a:ext "
      "uri=\"urn:pennavelo:canvas-xfrm\"><a:xfrm rot=\"5400000\"/></a:ext></wpc:extLst></wpc:wpc>");
  ASSERT_TRUE(g.has_value() && g->canvas.has_value());
  EXPECT_EQ(g->canvas->fill, word::Rgb(0xDD, 0xEE, 0xFF));
  EXPECT_EQ(g->canvas->stroke, word::Rgb(0x11, 0x22, 0x33));
  EXPECT_FLOAT_EQ(g->canvas->stroke_width, 100) << "an outline of 200 points is held at 100";
  EXPECT_FLOAT_EQ(g->float_.rot, 90);
}

// Shape ids survive the reading only where a connector names them.
TEST(DocxGroups, DrawingIdsStayOnlyOnConnectedShapes) {
  auto connector = [](int from, int to) {
    return "<wps:wsp><wps:cNvPr id=\"9\" name=\"c\"/><wps:cNvCnPr><a:stCxn id=\"" + std::to_string(from) +
           "\" idx=\"2\"/><a:endCxn id=\"" + std::to_string(to) + "\" idx=\"70\"/></wps:cNvCnPr><wps:spPr>" +
           xfrm(0, 0, 10, 10) + "</wps:spPr><wps:bodyPr/></wps:wsp>";
  };
  auto with_id = [](int id) {
    return "<wps:wsp><wps:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><wps:spPr>" + xfrm(0, 0, 10, 10) +
           "</wps:spPr><wps:bodyPr/></wps:wsp>";
  };
  const std::optional<Group> g = group_of(group(xfrm(0, 0, 200, 100), with_id(4) + with_id(5) + connector(4, 77)));
  ASSERT_TRUE(g.has_value());
  ASSERT_EQ(g->children.size(), 3u);
  auto id_of = [&](std::size_t i) {
    const auto* s = g->children[i].obj.as<word::InlineObject::Shape>();
    return s && s->extra ? s->extra->id : 0u;
  };
  EXPECT_EQ(id_of(0), 4u);  // named by the connector
  EXPECT_EQ(id_of(1), 0u);
  EXPECT_EQ(id_of(2), 0u);  // the connector itself is named by nobody
  const auto* c = g->children[2].obj.as<word::InlineObject::Shape>();
  ASSERT_TRUE(c->extra);
  ASSERT_TRUE(c->extra->start.has_value());
  EXPECT_EQ(*c->extra->start, (word::ConnEnd{4, 2}));
  // Id 77 belongs to no shape of the group and is kept on the connector as written, while the
  // connection index 70 is held at 64.
  EXPECT_EQ(*c->extra->end, (word::ConnEnd{77, 64}));
  // A shape without a connector keeps no extra data once its id is cleared.
  EXPECT_FALSE(g->children[1].obj.as<word::InlineObject::Shape>()->extra);
}

}  // namespace
}  // namespace tavix
