// What pagination does with the objects of a paragraph beyond placing
// them: the text of text boxes on the page, outlines of tightly wrapped
// objects, comment balloons in the markup area and proofing marks.
#include <gtest/gtest.h>

#include "word/layout/text_boxes.h"

#include <png.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "word/layout/display.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::all_of;
using test::pages_of;
using test::png_with_alpha;
using test::run_text;
using test::walk;

CharProps english_serif(float size = 11) {
  CharProps p;
  p.font = "DejaVu Serif";
  p.size = size;
  p.lang = "en-US";
  return p;
}

Paragraph english_para(std::string_view text) {
  Paragraph p = Paragraph::from_text(text, english_serif());
  p.mark = english_serif();
  p.props.mut().space_before = 0;
  p.props.mut().space_after = 0;
  return p;
}

// `n` paragraphs each of `text`.
std::vector<Paragraph> lines_of(std::string_view text, int n) {
  std::vector<Paragraph> out;
  for (int i = 0; i < n; ++i) out.push_back(english_para(text));
  return out;
}

std::string english_words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " word" : "Word";
  return s;
}

std::uint32_t text_box(Document& doc, std::string_view text) {
  return doc.add_part_id(PartKind::textBox, BlockList{Block::shared(english_para(text))});
}

InlineObject::Shape box_shape(std::uint32_t story, float w, float h) {
  InlineObject::Shape s;
  s.w = w;
  s.h = h;
  s.story = story;
  return s;
}

// The stories the tests put an object's holder in.
enum class Where { Header, Footer, Cell, Note, TextBox };

// A header or footer part holding `blocks`, shown on every page of the
// last section.
std::uint32_t add_header_or_footer(Document& doc, Where where, BlockList blocks) {
  const bool header = where == Where::Header;
  const auto part = doc.add_part_id(header ? PartKind::header : PartKind::footer, std::move(blocks));
  (header ? doc.last_section.headers : doc.last_section.footers).default_ = part;
  return part;
}

// A reference to footnote `part` put at offset 2 of `p`.
bool cite_footnote(Paragraph& p, std::uint32_t part) {
  InlineObject ref;
  ref.v = InlineObject::NoteRef{NoteKind::Footnote, part, {}};
  return p.insert_object(2, std::move(ref), english_serif()).has_value();
}

// The items `page` lays out in its header, its footer or its body.
const std::vector<LayoutBlock>& items_in(const LayoutPage& page, Where where) {
  return where == Where::Header ? page.header_items : where == Where::Footer ? page.footer_items : page.items;
}

// An empty group w x h whose children are placed in its own points.
InlineObject::Group group_of(float w, float h) {
  InlineObject::Group g;
  g.w = g.ch_w = w;
  g.h = g.ch_h = h;
  return g;
}

// Floats an object at (x, y) of the page.
void float_on_page(Float& f, WrapKind wrap, float x, float y) {
  f.wrap = wrap;
  f.h_rel = RelativeFrom::Page;
  f.v_rel = RelativeFrom::Page;
  f.x = x;
  f.y = y;
}

// A paragraph holding one object at its start, after its text.
Paragraph with_object(std::string_view text, InlineObject object) {
  Paragraph p = english_para(text);
  EXPECT_TRUE(p.insert_object(0, std::move(object), english_serif()));
  return p;
}

// A one-cell table 200 wide whose paragraph "cella" holds a 60 x 40 box of
// the text box `story`, floating 100 across and 150 down from `rel`.
Table cell_with_box(std::uint32_t story, WrapKind wrap, RelativeFrom rel, bool outside_cell) {
  auto shape = box_shape(story, 60, 40);
  shape.float_.wrap = wrap;
  shape.float_.h_rel = shape.float_.v_rel = rel;
  shape.float_.x = 100;
  shape.float_.y = 150;
  shape.float_.outside_cell = outside_cell;
  Table t = Table::new_grid(1, 1, 200);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(with_object("cella", InlineObject(shape)))};
  return t;
}

// Expects each of `texts` in the text painted on the page.
void expect_painted(const Document& doc, const LayoutPage& page, std::initializer_list<std::string_view> texts) {
  const auto painted = run_text(build_page_display_list(doc, page, {}));
  for (std::string_view text : texts) EXPECT_NE(painted.find(text), std::string::npos) << text << " in " << painted;
}

std::vector<const LinesItem*> story_lines(const LayoutPage& page, std::uint32_t part) {
  std::vector<const LinesItem*> out;
  for (const auto& b : page.items)
    if (const auto* l = b.as<LinesItem>(); l && !l->story.is_body() && l->story.part == part) out.push_back(l);
  return out;
}

TEST(TextBoxesOnPages, TheirTextIsPaintedInsideTheShape) {
  struct Case {
    const char* name;
    bool floating;
  };
  for (const Case c : {Case{"inline", false}, Case{"floating", true}}) {
    SCOPED_TRACE(c.name);
    Document doc = pages_of({});
    const auto story = text_box(doc, "boxed text");
    auto shape = box_shape(story, 150, 60);
    if (c.floating) float_on_page(shape.float_, WrapKind::Square, 100, 150);
    doc.body.push_back(Block::shared(with_object("body", InlineObject(shape))));
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_EQ(L.pages.size(), 1u);
    const auto& page = L.pages[0];
    const ObjectItem* record = nullptr;
    for (const auto& b : page.items)
      if (const auto* o = b.as<ObjectItem>()) record = o;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text_box, story);
    const auto lines = story_lines(page, story);
    ASSERT_EQ(lines.size(), 1u);
    // Inside the shape's rectangle, past its insets.
    EXPECT_NEAR(lines[0]->x, record->rect.x + 7.2f, 0.01f);
    EXPECT_GE(lines[0]->y, record->rect.y + 3.6f - 0.01f);
    EXPECT_LT(lines[0]->y, record->rect.y + record->rect.height);
    expect_painted(doc, page, {"boxed text", "body"});
  }
}

TEST(InlineObjectsOnPages, ATurnedPictureKeepsItsSizeInsideItsTurnedRoom) {
  // A 60 x 30 picture in the line, turned or not: it is drawn at its own
  // size, centred in the room its turned outline takes on the line, and
  // the object's record carries the same box and the turn.
  struct Case {
    const char* name;
    float rot;
    float room_w, room_h;
  };
  for (const Case c : {Case{"upright", 0, 60, 30}, Case{"a quarter turn", 90, 30, 60}}) {
    SCOPED_TRACE(c.name);
    InlineObject::Image picture;
    picture.media = "foto.png";
    picture.w = 60;
    picture.h = 30;
    picture.float_.rot = c.rot;
    Document doc = pages_of({with_object("testo", InlineObject(picture))});
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_FALSE(L.pages.empty());
    const ImageItem* image = nullptr;
    const ObjectItem* record = nullptr;
    for (const auto& b : L.pages[0].items) {
      if (const auto* i = b.as<ImageItem>()) image = i;
      if (const auto* o = b.as<ObjectItem>()) record = o;
    }
    ASSERT_TRUE(image && record);
    EXPECT_NEAR(image->rect.width, 60, 0.01f);
    EXPECT_NEAR(image->rect.height, 30, 0.01f);
    EXPECT_EQ(record->rect, image->rect);
    EXPECT_FLOAT_EQ(record->spin.angle, c.rot);
    const Rect room = ObjectPlacement{*record, 0}.rotated_bounds();
    EXPECT_NEAR(room.width, c.room_w, 0.01f);
    EXPECT_NEAR(room.height, c.room_h, 0.01f);
    EXPECT_NEAR(room.x, 30, 0.01f);  // at the start of the line, past the left margin
  }
}

TEST(TextBoxesOnPages, ObjectsOfHeadersFootersCellsAndNotes) {
  // A text box, inline or floating (placed against the page at 100, 150),
  // in a header, a footer, a table cell and a footnote: the shape, its
  // record and its text are on the page; a floating one in a header or
  // footer sits where the page puts it, and the header's text wraps
  // around it.
  struct Case {
    const char* name;
    Where where;
    bool floating;
  } cases[] = {
      {"inline in a header", Where::Header, false}, {"floating in a header", Where::Header, true},
      {"inline in a footer", Where::Footer, false}, {"floating in a footer", Where::Footer, true},
      {"inline in a cell", Where::Cell, false},     {"floating in a cell", Where::Cell, true},
      {"inline in a note", Where::Note, false},     {"floating in a note", Where::Note, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = pages_of({});
    const auto story = text_box(doc, "boxed text");
    auto shape = box_shape(story, 120, 40);
    if (c.floating) float_on_page(shape.float_, WrapKind::Square, 100, 150);
    Paragraph holder = with_object(english_words(12), InlineObject(shape));
    std::uint32_t part = 0;
    if (c.where == Where::Header || c.where == Where::Footer) {
      part = add_header_or_footer(doc, c.where, BlockList{Block::shared(std::move(holder))});
      doc.body.push_back(Block::shared(english_para("body")));
    } else if (c.where == Where::Cell) {
      Table t = Table::new_grid(1, 1, 200);
      t.rows[0].cells[0].blocks = BlockList{Block::shared(std::move(holder))};
      doc.body.push_back(Block::shared(std::move(t)));
    } else {
      part = doc.add_part_id(PartKind::footnote, BlockList{Block::shared(std::move(holder))});
      Paragraph body = english_para("body");
      EXPECT_TRUE(cite_footnote(body, part));
      doc.body.push_back(Block::shared(std::move(body)));
    }
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_GE(L.pages.size(), 1u);
    const auto& page = L.pages[0];
    const auto& items = items_in(page, c.where);
    const ObjectItem* record = nullptr;
    int shapes = 0;
    std::vector<const LinesItem*> boxed, holder_lines;
    for (const auto& b : items) {
      if (const auto* o = b.as<ObjectItem>()) record = o;
      if (b.as<ShapeItem>()) ++shapes;
      if (const auto* l = b.as<LinesItem>(); l && !l->story.is_body() && l->story.part == story) boxed.push_back(l);
      if (const auto* l = b.as<LinesItem>(); l && l->story.part == part && part) holder_lines.push_back(l);
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text_box, story);
    EXPECT_EQ(shapes, 1);
    ASSERT_EQ(boxed.size(), 1u);
    EXPECT_GE(boxed[0]->x, record->rect.x);
    EXPECT_LT(boxed[0]->y, record->rect.y + record->rect.height);
    if (c.floating && (c.where == Where::Header || c.where == Where::Footer)) {
      EXPECT_NEAR(record->rect.x, 100, 0.01f);
      EXPECT_NEAR(record->rect.y, 150, 0.01f);
    }
    if (c.floating && c.where == Where::Header) {
      // The header's own lines beside the box keep clear of it.
      ASSERT_FALSE(holder_lines.empty());
      for (const auto* l : holder_lines)
        for (std::uint64_t i = l->l0; i < l->l1; ++i) {
          const Line& line = l->para->lines[i];
          const float top = l->y + line.top - l->para->lines[l->l0].top;
          if (top + line.height > 150 && top < 190 && !line.xs.empty())
            EXPECT_TRUE(l->x + line.xs.back() <= 100.01f || l->x + line.xs.front() >= 219.99f);
        }
    }
    expect_painted(doc, page, {"boxed text"});
  }
}

TEST(TextBoxesOnPages, ObjectsOfACellSetAgainstThePage) {
  // A floating box in a body table's cell, 100 across and 150 down from
  // its reference: set to stand outside the cell, it is placed against the
  // page (or its margins) of the page its row lands on; otherwise against
  // the cell, below the fillers that come before the table.
  struct Case {
    const char* name;
    bool outside_cell;
    RelativeFrom rel;
    int fillers;  // 30 push the table onto the second page
    std::uint64_t page;
    float x, y;    // where the box stands; negative: inside the cell
  } cases[] = {
      {"page", true, RelativeFrom::Page, 3, 0, 100, 150},
      {"margin", true, RelativeFrom::Margin, 3, 0, 130, 180},
      {"page, second page", true, RelativeFrom::Page, 30, 1, 100, 150},
      {"against the cell", false, RelativeFrom::Page, 3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = pages_of(lines_of("riga", c.fillers));
    const auto story = text_box(doc, "boxed text");
    doc.body.push_back(Block::shared(cell_with_box(story, WrapKind::Square, c.rel, c.outside_cell)));
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    std::vector<std::pair<std::uint64_t, Rect>> records;
    std::optional<Rect> cell;
    for (std::uint64_t p = 0; p < L.pages.size(); ++p)
      for (const auto& b : L.pages[p].items) {
        if (const auto* o = b.as<ObjectItem>()) records.push_back({p, o->rect});
        if (const auto* f = b.as<CellItem>(); f && f->path.size() == 3) cell = f->rect;
      }
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(cell);
    if (c.x >= 0) {
      EXPECT_EQ(records[0].first, c.page);
      EXPECT_NEAR(records[0].second.x, c.x, 0.01f);
      EXPECT_NEAR(records[0].second.y, c.y, 0.01f);
    } else {
      EXPECT_GT(records[0].second.x, cell->x + 99);
      EXPECT_GT(records[0].second.y, cell->y + 149);
    }
    expect_painted(doc, L.pages[records[0].first], {"boxed text"});
  }
}

TEST(TextBoxesOnPages, ObjectsOfCellsOfOtherStoriesSetAgainstThePage) {
  // The same box in a cell of a table in the header, the footer, a
  // footnote or a text box of the body, set to stand outside the cell: it
  // stands where the page (or its margins) puts it, not against the cell;
  // the header's and footer's on every page. Behind the text, it is painted
  // before the page's text.
  struct Case {
    const char* name;
    Where where;
    RelativeFrom rel;
    float x, y;
    bool behind = false;
  } cases[] = {
      {"header, page", Where::Header, RelativeFrom::Page, 100, 150},
      {"header, margin", Where::Header, RelativeFrom::Margin, 130, 180},
      {"footer, page", Where::Footer, RelativeFrom::Page, 100, 150},
      {"footnote, page", Where::Note, RelativeFrom::Page, 100, 150},
      {"footnote, margin", Where::Note, RelativeFrom::Margin, 130, 180},
      {"text box, page", Where::TextBox, RelativeFrom::Page, 100, 150},
      {"header, behind the text", Where::Header, RelativeFrom::Page, 100, 150, true},
      {"footnote, behind the text", Where::Note, RelativeFrom::Page, 100, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = pages_of(lines_of("riga", 30));
    const auto story = text_box(doc, "boxed text");
    const BlockList holder{
        Block::shared(cell_with_box(story, c.behind ? WrapKind::BehindText : WrapKind::Square, c.rel, true))};
    if (c.where == Where::Header || c.where == Where::Footer) {
      add_header_or_footer(doc, c.where, holder);
    } else if (c.where == Where::Note) {
      const auto part = doc.add_part_id(PartKind::footnote, holder);
      ASSERT_TRUE(cite_footnote(*Block::make_private(doc.body[0]).para(), part));
    } else {
      // A floating box at (40, 40) on the page whose text is the table.
      const auto outer = doc.add_part_id(PartKind::textBox, holder);
      auto around = box_shape(outer, 220, 100);
      float_on_page(around.float_, WrapKind::InFrontOfText, 40, 40);
      doc.body.insert(doc.body.begin(), Block::shared(with_object("sopra", InlineObject(around))));
    }
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_GE(L.pages.size(), 2u);
    const bool every_page = c.where == Where::Header || c.where == Where::Footer;
    for (std::size_t pi = 0; pi < (every_page ? L.pages.size() : 1); ++pi) {
      const auto& page = L.pages[pi];
      const auto& items = items_in(page, c.where);
      std::optional<Rect> record;
      std::optional<std::size_t> shape_at, text_at;
      for (std::size_t k = 0; k < items.size(); ++k) {
        if (const auto* o = items[k].as<ObjectItem>(); o && o->text_box == story) record = o->rect;
        if (const auto* sh = items[k].as<ShapeItem>(); sh && std::abs(sh->rect.x - c.x) < 0.01f) shape_at = k;
        if (items[k].as<LinesItem>() && !text_at) text_at = k;
      }
      if (c.behind) {
        ASSERT_TRUE(shape_at && text_at);
        EXPECT_LT(*shape_at, *text_at);
      }
      ASSERT_TRUE(record) << pi;
      EXPECT_NEAR(record->x, c.x, 0.01f);
      EXPECT_NEAR(record->y, c.y, 0.01f);
      expect_painted(doc, page, {"boxed text"});
    }
  }
}

// A floating object in front of the text is painted over the page's later
// text and over the cells and borders of its table (a table's borders came
// after the object in its first cell and were drawn over it); one behind the
// text is painted before all of it.
TEST(TextBoxesOnPages, AnObjectInFrontIsPaintedOverLaterTextAndCells) {
  struct Case {
    const char* name;
    WrapKind wrap;
    bool in_table;
  } cases[] = {
      {"in front, in the body", WrapKind::InFrontOfText, false},
      {"square, in the body", WrapKind::Square, false},
      {"in front, in a table cell", WrapKind::InFrontOfText, true},
      {"behind, in the body", WrapKind::BehindText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = pages_of({});
    const auto story = text_box(doc, "davanti");
    if (c.in_table) {
      Table t = cell_with_box(story, c.wrap, RelativeFrom::Page, false);
      t.rows.push_back(t.rows[0]);
      t.rows[1].cells[0].blocks = BlockList{Block::shared(english_para("dopo"))};
      doc.body.push_back(Block::shared(std::move(t)));
    } else {
      auto shape = box_shape(story, 220, 100);
      float_on_page(shape.float_, c.wrap, 40, 40);
      doc.body.push_back(Block::shared(with_object("sopra", InlineObject(shape))));
      for (int i = 0; i < 3; ++i) doc.body.push_back(Block::shared(english_para("dopo")));
    }
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_FALSE(L.pages.empty());
    const auto list = build_page_display_list(doc, L.pages[0], {});
    const std::string painted = run_text(list);
    const auto box_at = painted.find("davanti"), later_at = painted.rfind("dopo");
    ASSERT_NE(box_at, std::string::npos) << painted;
    ASSERT_NE(later_at, std::string::npos) << painted;
    if (c.wrap == WrapKind::BehindText) EXPECT_LT(box_at, later_at) << painted;
    else EXPECT_GT(box_at, later_at) << painted;
    if (c.in_table) {
      // The box's shape is in the front pass, the table's cells are not.
      std::optional<std::size_t> last_cell, shape_at;
      for (std::size_t k = 0; k < L.pages[0].items.size(); ++k) {
        const LayoutBlock& b = L.pages[0].items[k];
        if (b.as<CellItem>()) last_cell = k;
        if (b.as<ShapeItem>()) shape_at = k;
      }
      ASSERT_TRUE(last_cell && shape_at);
      EXPECT_TRUE(L.pages[0].items[*shape_at].front_layer) << "the shape is painted in the front pass";
      EXPECT_FALSE(L.pages[0].items[*last_cell].front_layer);
    }
  }
}

TEST(TextBoxesOnPages, InlineBoxesGrowWithTheirText) {
  // Three lines of text in a box: growing with its text, an inline box 20
  // points tall and a floating one stored with no height take the text's
  // height; otherwise the box keeps its size (and an inline one cuts the
  // text at its bottom).
  struct Case {
    bool fit, floating;
    float height;
  };
  for (const Case c : {Case{true, false, 20}, Case{false, false, 20}, Case{true, true, 0}, Case{true, true, 20}}) {
    SCOPED_TRACE(testing::Message() << c.fit << c.floating << c.height);
    const bool grows = c.fit && (!c.floating || c.height == 0);
    Document doc = pages_of({});
    const auto story = doc.add_part_id(PartKind::textBox, BlockList{Block::shared(english_para("uno")), Block::shared(english_para("due")),
                                                                    Block::shared(english_para("tre"))});
    doc.parts[story].body.auto_fit = c.fit;
    auto shape = box_shape(story, 150, c.height);
    if (c.floating) float_on_page(shape.float_, WrapKind::InFrontOfText, 100, 100);
    doc.body.push_back(Block::shared(with_object("after", InlineObject(shape))));
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_EQ(L.pages.size(), 1u);
    const ObjectItem* record = nullptr;
    for (const auto& b : L.pages[0].items)
      if (const auto* o = b.as<ObjectItem>()) record = o;
    ASSERT_TRUE(record);
    const auto lines = story_lines(L.pages[0], story);
    if (grows) {
      ASSERT_EQ(lines.size(), 3u);
      const float text_bottom = lines[2]->y + lines[2]->para->lines[0].height;
      EXPECT_NEAR(record->rect.y + record->rect.height, text_bottom + 3.6f, 0.5f);
    } else {
      EXPECT_FLOAT_EQ(record->rect.height, c.height);
      if (!c.fit) EXPECT_LT(lines.size(), 3u);
    }
  }
}

TEST(TextBoxesOnPages, LinkedChainAndGroupChildren) {
  // Two linked boxes: the text flows on from the first into the second,
  // and both records name the chain's first story.
  Document doc = pages_of({});
  const auto first = text_box(doc, english_words(40));
  const auto second = doc.add_part_id(PartKind::textBox, BlockList{});
  doc.parts[first].body.next = second;
  for (auto [story, y] : {std::pair{first, 40.0f}, std::pair{second, 160.0f}}) {
    auto s = box_shape(story, 120, 40);
    float_on_page(s.float_, WrapKind::InFrontOfText, 100, y);
    doc.body.push_back(Block::shared(with_object("", InlineObject(s))));
  }
  LayoutCache cache;
  auto L = layout_document(doc, cache, {});
  ASSERT_EQ(L.pages.size(), 1u);
  std::vector<std::optional<std::uint32_t>> named;
  for (const auto& b : L.pages[0].items)
    if (const auto* o = b.as<ObjectItem>()) named.push_back(o->text_box);
  EXPECT_EQ(named, (std::vector<std::optional<std::uint32_t>>{first, first}));
  const auto lines = story_lines(L.pages[0], first);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[0]->y, 80.0f);
  EXPECT_GE(lines[1]->y, 160.0f);
  EXPECT_GT(lines[1]->l0, 0u);  // the second box goes on where the first stopped

  // A group's shape child shows its text in the box the group gives it.
  Document grouped = pages_of({});
  const auto story = text_box(grouped, "in the group");
  InlineObject::Group g = group_of(200, 80);
  g.children.push_back(GroupChild{0, 0, InlineObject(box_shape(story, 200, 80))});
  grouped.body.push_back(Block::shared(with_object("", InlineObject(g))));
  L = layout_document(grouped, cache, {});
  ASSERT_EQ(L.pages.size(), 1u);
  EXPECT_EQ(story_lines(L.pages[0], story).size(), 1u);
  EXPECT_NE(run_text(build_page_display_list(grouped, L.pages[0], {})).find("in the group"), std::string::npos);
}

TEST(TextBoxFrame, TheCentreFollowsTheTurn) {
  Document doc = pages_of({});
  const auto story = text_box(doc, "x");
  const InlineObject shape(box_shape(story, 40, 20));
  const Rect box = make_rect(10, 20, 40, 20);  // centre (30, 30)
  struct Case {
    const char* name;
    float degrees;
    bool flip_h;
    float cx, cy;
    Rect expected;
  };
  const Case cases[] = {
      {"no turn", 0, false, 100, 100, box},
      {"half a turn about a point mirrors the centre through it", 180, false, 100, 50, make_rect(150, 60, 40, 20)},
      {"a quarter turn about its own centre keeps the box upright", 90, false, 30, 30, box},
      {"a quarter turn about the origin", 90, false, 0, 0, make_rect(-50, 20, 40, 20)},
      {"a horizontal flip about a point", 0, true, 100, 0, make_rect(150, 20, 40, 20)},
  };
  for (const auto& c : cases) {
    Float f;
    f.set_rotation(Rotation::make(c.flip_h, false, c.degrees));
    const auto frame = text_box_frame(doc, f, c.cx, c.cy, box, shape);
    ASSERT_TRUE(frame) << c.name;
    EXPECT_EQ(frame->first, story) << c.name;
    EXPECT_NEAR(frame->second.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(frame->second.y, c.expected.y, 1e-3) << c.name;
    EXPECT_EQ(frame->second.width, c.expected.width) << c.name;
    EXPECT_EQ(frame->second.height, c.expected.height) << c.name;
  }
  // Only shapes whose story is a text box of the document have a frame.
  const Float none;
  EXPECT_FALSE(text_box_frame(doc, none, 0, 0, box, InlineObject(box_shape(story + 100, 40, 20))));
  const auto header = doc.add_part_id(PartKind::header, BlockList{});
  EXPECT_FALSE(text_box_frame(doc, none, 0, 0, box, InlineObject(box_shape(header, 40, 20))));
  EXPECT_FALSE(text_box_frame(doc, none, 0, 0, box, InlineObject(InlineObject::Image{})));
  // A negative size is kept at 0, the centre where it was.
  Rect odd{10, 20, -40, 20};
  const auto zero = text_box_frame(doc, none, 0, 0, odd, shape);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->second.width, 0);
  EXPECT_NEAR(zero->second.x, -10, 1e-3);
}

TEST(TextBoxesOnPages, ATurnedGroupMovesItsMembersTextBoxes) {
  // The member's box is the group's left half; turned half-way, the group
  // shows it on the right, its text upright.
  for (const float degrees : {0.0f, 180.0f}) {
    Document doc = pages_of({});
    const auto story = text_box(doc, "member");
    InlineObject::Group g = group_of(200, 80);
    g.float_.set_rotation(Rotation::make(false, false, degrees));
    g.children.push_back(GroupChild{0, 0, InlineObject(box_shape(story, 100, 80))});
    doc.body.push_back(Block::shared(with_object("", InlineObject(g))));
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_EQ(L.pages.size(), 1u);
    const auto lines = story_lines(L.pages[0], story);
    ASSERT_EQ(lines.size(), 1u);
    float group_x = 0;
    for (const auto& b : L.pages[0].items)
      if (const auto* o = b.as<ObjectItem>()) group_x = o->rect.x;
    EXPECT_EQ(lines[0]->turn, 0);
    if (degrees == 0) EXPECT_LT(lines[0]->x, group_x + 100);
    else EXPECT_GE(lines[0]->x, group_x + 100);
  }
}

TEST(GroupsOnPages, TheirMembersArePaintedInTheBoxesTheGroupGivesThem) {
  // A group of a red rectangle and a green ellipse, 100 pt apart, in line
  // and floating at (60, 40) of the page; a hidden member is not painted.
  struct Case {
    const char* name;
    bool floating;
  };
  for (const Case& c : {Case{"in line", false}, Case{"floating", true}}) {
    SCOPED_TRACE(c.name);
    InlineObject::Group g = group_of(180, 50);
    InlineObject::Shape red;
    red.w = 80;
    red.h = 50;
    red.fill = Rgb{224, 48, 32};
    InlineObject::Shape green = red;
    green.kind = ShapeKind::Ellipse;
    green.fill = Rgb{48, 160, 64};
    InlineObject::Shape unseen = red;
    unseen.fill = Rgb{1, 2, 3};
    g.children.push_back(GroupChild{0, 0, InlineObject(red)});
    g.children.push_back(GroupChild{100, 0, InlineObject(green)});
    g.children.push_back(GroupChild{0, 0, InlineObject(unseen)});
    g.children.back().obj.float_anchor()->hidden = true;
    if (c.floating) float_on_page(g.float_, WrapKind::InFrontOfText, 60, 40);
    Document doc = pages_of({with_object("", InlineObject(g))});
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_EQ(L.pages.size(), 1u);
    const auto shapes = all_of<display::Shape>(build_page_display_list(doc, L.pages[0], {}));
    ASSERT_EQ(shapes.size(), 2u);
    const float x = c.floating ? 60 : 30, y = c.floating ? 40 : shapes[0].rect.y;
    EXPECT_EQ(shapes[0].fill, red.fill);
    EXPECT_NEAR(shapes[0].rect.x, x, 0.01);
    EXPECT_NEAR(shapes[0].rect.y, y, 0.01);
    EXPECT_NEAR(shapes[0].rect.width, 80, 0.01);
    EXPECT_EQ(shapes[1].fill, green.fill);
    EXPECT_EQ(shapes[1].kind, static_cast<std::uint8_t>(ShapeKind::Ellipse));
    EXPECT_NEAR(shapes[1].rect.x, x + 100, 0.01);
    EXPECT_NEAR(shapes[1].rect.y, y, 0.01);
  }
}

TEST(TextBoxesOnPages, WarpedTextFollowsTheWarp) {
  Document doc = pages_of({});
  const auto story = text_box(doc, "wavy");
  auto s = box_shape(story, 200, 80);
  ShapeExtra extra;
  extra.warp = TextWarp::from_preset("textWave1");
  ASSERT_TRUE(extra.warp);
  s.extra = Boxed<ShapeExtra>::make(std::move(extra));
  doc.body.push_back(Block::shared(with_object("", InlineObject(s))));
  LayoutCache cache;
  const auto L = layout_document(doc, cache, {});
  ASSERT_EQ(L.pages.size(), 1u);
  const auto list = build_page_display_list(doc, L.pages[0], {});
  // The glyphs become warped outlines; the runs stay, unseen, for the text.
  EXPECT_FALSE(all_of<EffectsText>(list).empty());
  bool hidden_run = false;
  for (const auto& r : all_of<GlyphRun>(list)) hidden_run |= r.text == "wavy" && r.opacity == 0;
  EXPECT_TRUE(hidden_run);
}

// The smallest left edge of the body lines of the first paragraph.
float first_line_left(const DocumentLayout& L) {
  float left = 1e9f;
  for (const auto& b : L.pages[0].items)
    if (const auto* l = b.as<LinesItem>(); l && l->story.is_body() && l->path == IndexPath{0})
      left = std::min(left, l->x + l->para->lines[l->l0].left);
  return left;
}

TEST(WrapOutlines, TightWrapFollowsTransparencyThroughTheCache) {
  // A picture 100 wide at the left margin, opaque in a triangle whose
  // widest row is its bottom: wrapped tight, the first line starts well
  // inside the picture's box, and the traced outline is kept in the cache.
  Document doc = pages_of({});
  const std::string media =
      doc.add_media(png_with_alpha(96, 96, [](auto x, auto y) { return x <= y / 4 ? 255 : 0; }), "png");
  InlineObject::Image im;
  im.media = media;
  im.w = im.h = 100;
  im.float_.wrap = WrapKind::Tight;
  im.float_.h_rel = RelativeFrom::Margin;
  im.float_.dist = 4;
  doc.body.push_back(Block::shared(with_object(english_words(60), InlineObject(im))));
  LayoutCache cache;
  const auto tight = layout_document(doc, cache, {});
  EXPECT_LT(first_line_left(tight), 30 + 50);
  ASSERT_EQ(cache.contours.size(), 1u);
  EXPECT_TRUE(cache.contours.begin()->second.has_value());
  // The same outline again comes from the cache, and the lines agree.
  const auto again = layout_document(doc, cache, {});
  EXPECT_EQ(cache.contours.size(), 1u);
  EXPECT_FLOAT_EQ(first_line_left(again), first_line_left(tight));
  // Clearing the cache forgets the outline.
  cache.clear();
  EXPECT_TRUE(cache.contours.empty());

  // A tightly wrapped ellipse lets the first line start left of its box's
  // right edge; wrapped square it keeps the line past it.
  for (const WrapKind wrap : {WrapKind::Tight, WrapKind::Square}) {
    SCOPED_TRACE(int(wrap));
    Document shapes = pages_of({});
    InlineObject::Shape s;
    s.kind = ShapeKind::Ellipse;
    s.w = s.h = 120;
    s.float_.wrap = wrap;
    s.float_.h_rel = RelativeFrom::Margin;
    shapes.body.push_back(Block::shared(with_object(english_words(60), InlineObject(s))));
    LayoutCache c;
    const float left = first_line_left(layout_document(shapes, c, {}));
    if (wrap == WrapKind::Tight) EXPECT_LT(left, 30 + 120 - 10);
    else EXPECT_GE(left, 30 + 120 - 0.01f);
  }
}

TEST(CommentBalloons, PrintedPagesGetTheMarkupArea) {
  Document doc = pages_of({english_para("a commented word")});
  const auto part = doc.add_part_id(PartKind::comment, BlockList{Block::shared(english_para("remark"))});
  Comment c;
  c.author = "Ada";
  c.part = part;
  doc.comments[7] = c;
  ASSERT_TRUE(Block::make_private(doc.body[0]).para()->insert_object(2, InlineObject(InlineObject::CommentStart{7}),
                                                                     english_serif()));
  struct Case {
    bool export_balloons;
    std::uint8_t view;
    bool balloons;
  };
  for (const Case k : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 1, false}, Case{true, 2, false}}) {
    SCOPED_TRACE(testing::Message() << k.export_balloons << " view " << int(k.view));
    LayoutOptions options;
    options.export_balloons = k.export_balloons;
    options.view_mode = k.view;
    LayoutCache cache;
    const auto L = layout_document(doc, cache, options);
    ASSERT_FALSE(L.pages.empty());
    const auto& page = L.pages[0];
    EXPECT_EQ(page.markup_width, k.balloons ? 216.0f : 0.0f);
    if (k.view == 0) EXPECT_EQ(page.width, k.balloons ? 300.0f + 216 : 300.0f);
    // The comment's text is laid out in the margin, right of the page.
    bool remark = false;
    for (const auto& b : page.items)
      if (const auto* l = b.as<LinesItem>(); l && l->story.part == part) remark |= l->x >= 300;
    EXPECT_EQ(remark, k.balloons);
  }
}

TEST(RevisionBalloons, TrackedChangesGetBalloonsInExportLayouts) {
  // "keep gone moved styled": a deletion by Bea, a move by Cy, a formatting
  // change by Ada. Formatting changes and moves always get balloons in an
  // export layout; deletions only when they are shown in balloons.
  Paragraph p = english_para("keep gone moved styled");
  Document doc = pages_of({});
  for (const char* who : {"Bea", "Cy", "Ada"}) {
    Revision r;
    r.author = who;
    doc.revisions.push_back(r);
  }
  doc.revisions[1].move_name = "move1";
  ASSERT_TRUE(p.format_range(5, 9, [](CharProps& c) { c.del = 0; }));
  ASSERT_TRUE(p.format_range(10, 15, [](CharProps& c) { c.del = 1; }));
  ASSERT_TRUE(p.format_range(16, 22, [](CharProps& c) {
    c.bold = true;
    c.fmt_change = Boxed<PropChange<CharProps>>::make(PropChange<CharProps>{2, CharProps{}});
  }));
  doc.body.push_back(Block::shared(std::move(p)));
  struct Case {
    const char* name;
    bool export_balloons;
    std::uint8_t in_balloons;
    std::vector<std::string> texts;
  } cases[] = {
      {"screen", false, 0, {}},
      {"export", true, 0, {"Cy", "Moved from", "Ada", "Formatted"}},
      {"export with deletions", true, 1, {"Bea", "Deleted: gone", "Cy", "Moved from", "Ada", "Formatted"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutOptions options;
    options.export_balloons = c.export_balloons;
    options.revision_balloons = c.in_balloons;
    LayoutCache cache;
    const auto L = layout_document(doc, cache, options);
    ASSERT_EQ(L.pages.size(), 1u);
    const auto& page = L.pages[0];
    EXPECT_EQ(page.markup_width, c.texts.empty() ? 0.0f : 216.0f);
    // Two lines a balloon in the margin, author then label (the lengths of
    // their texts, whatever glyphs the balloons' font draws them with),
    // stacked in the order of their anchors along the line.
    std::vector<std::size_t> lengths;
    for (const auto& b : page.items)
      if (const auto* l = b.as<LinesItem>(); l && l->x >= 300 && l->para) lengths.push_back(l->para->text_len);
    std::vector<std::size_t> expect;
    for (const auto& t : c.texts) expect.push_back(t.size());
    EXPECT_EQ(lengths, expect);
  }
  // A document that asks for personal information to be removed keeps its
  // reviewers' names on screen; pages that leave the program name each one
  // the unnamed author.
  Document unnamed = doc;
  unnamed.settings.remove_personal_info = true;
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "leaving the program" : "on screen");
    LayoutOptions options;
    options.export_balloons = true;
    options.revision_balloons = 1;
    options.leaves_program = leaves;
    options.balloon_labels.author = "Autore";
    LayoutCache cache;
    const auto L = layout_document(unnamed, cache, options);
    std::vector<std::size_t> lengths;
    for (const auto& b : L.pages[0].items)
      if (const auto* l = b.as<LinesItem>(); l && l->x >= 300 && l->para) lengths.push_back(l->para->text_len);
    const std::vector<std::size_t> named{3, 13, 2, 10, 3, 9}, anonymous{6, 13, 6, 10, 6, 9};
    EXPECT_EQ(lengths, leaves ? anonymous : named);
  }
  // Translated words come from the options.
  LayoutOptions options;
  options.export_balloons = true;
  options.balloon_labels.formatted = "Formattato";
  LayoutCache cache;
  const auto L = layout_document(doc, cache, options);
  bool italian = false;
  for (const auto& b : L.pages[0].items)
    if (const auto* l = b.as<LinesItem>(); l && l->x >= 300 && l->para) italian |= l->para->text_len == 10;
  EXPECT_TRUE(italian);
}

TEST(ProofingMarks, MisspeltWordsAreMarkedWhenSpellingIsChecked) {
  Document doc = pages_of({english_para("the xqvvbt word")});
  struct Case {
    bool check;
    std::optional<LayoutFocus> focus;
    std::size_t marks;
  };
  const std::uint64_t rev = doc.body[0]->para()->rev;
  for (const Case k : {Case{false, std::nullopt, 0}, Case{true, std::nullopt, 1},
                       Case{true, LayoutFocus{rev, 4, 10}, 0}, Case{true, LayoutFocus{rev, 11, 15}, 1}}) {
    SCOPED_TRACE(testing::Message() << k.check << " " << (k.focus ? k.focus->start : 0));
    LayoutOptions options;
    options.check_spelling = k.check;
    options.focus = k.focus;
    LayoutCache cache;
    const auto L = layout_document(doc, cache, options);
    ASSERT_EQ(L.pages.size(), 1u);
    std::size_t waves = 0;
    for (const auto& line : all_of<display::Line>(build_page_display_list(doc, L.pages[0], {})))
      if (line.style == LineStyle::Wave) {
        ++waves;
        EXPECT_GT(line.x1 - line.x0, 10.0f);
      }
    EXPECT_EQ(waves, k.marks);
  }
  // Turning spelling on with a warm cache lays the paragraph out again.
  LayoutCache cache;
  LayoutOptions options;
  auto L = layout_document(doc, cache, options);
  options.check_spelling = true;
  L = layout_document(doc, cache, options);
  const auto* l = L.pages[0].items.empty() ? nullptr : L.pages[0].items.front().as<LinesItem>();
  for (const auto& b : L.pages[0].items)
    if (const auto* item = b.as<LinesItem>()) l = item;
  ASSERT_TRUE(l);
  EXPECT_EQ(l->para->issues.size(), 1u);
}

// ---- sections whose text runs down or up ----

TEST(TurnedSections, TheFrameSwapsThePageAndMovesTheMarginsRound) {
  SectionProps s{
      .page_w = 612, .page_h = 792, .margin_top = 10, .margin_bottom = 30, .margin_left = 40, .margin_right = 20,
      .gutter = 5};
  Borders borders;
  const auto side = [](float w) {
    Border b;
    b.style = BorderStyle::Single;
    b.width = w;
    return b;
  };
  borders.top = side(1);
  borders.right = side(2);
  borders.bottom = side(3);
  borders.left = side(4);
  borders.between = side(5);
  s.page_borders = borders;
  struct Case {
    const char* name;
    TextDirection dir;
    bool off;
    bool turned;
    std::array<float, 4> margins;  // top, bottom, left, right
    std::array<float, 4> border_widths;  // top, left, bottom, right
  };
  // The body top below the header is 60 here.
  const Case cases[] = {
      {"horizontal", TextDirection::Horizontal, false, false, {}, {}},
      {"down", TextDirection::Down, false, true, {20, 45, 60, 30}, {2, 1, 4, 3}},
      {"up", TextDirection::Up, false, true, {45, 20, 30, 60}, {4, 3, 2, 1}},
      {"down, kept horizontal", TextDirection::Down, true, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionProps in = s;
    in.text_direction = c.dir;
    const std::vector<SectionProps> sections{in};
    const std::vector<float> tops{60};
    const auto out = rotated_section_setups(sections, tops, c.off);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].has_value(), c.turned);
    if (!c.turned) continue;
    const SectionProps& r = *out[0];
    EXPECT_EQ(r.page_w, 792);
    EXPECT_EQ(r.page_h, 612);
    EXPECT_EQ((std::array<float, 4>{r.margin_top, r.margin_bottom, r.margin_left, r.margin_right}), c.margins);
    EXPECT_EQ(r.gutter, 0);
    ASSERT_TRUE(r.page_borders);
    const Borders& b = *r.page_borders;
    EXPECT_EQ((std::array<float, 4>{b.top->width, b.left->width, b.bottom->width, b.right->width}), c.border_widths);
    EXPECT_EQ(b.between->width, 5);
    EXPECT_EQ(r.text_direction, c.dir);
  }
  // Without a body top the top margin stands in.
  SectionProps down = s;
  down.text_direction = TextDirection::Down;
  const std::vector<SectionProps> one{down};
  EXPECT_EQ(rotated_section_setups(one, {}, false)[0]->margin_left, 10);
  // A negative (fixed) bottom margin becomes a side margin of its size:
  // the turned lines stay on the page.
  SectionProps up = s;
  up.text_direction = TextDirection::Up;
  up.margin_bottom = -30;
  const std::vector<SectionProps> fixed{up};
  EXPECT_EQ(rotated_section_setups(fixed, {}, false)[0]->margin_left, 30);
}

// A laid-out fragment to build pages from.
LinesItem some_lines(std::string_view text) {
  Document doc = pages_of({english_para(text)});
  LayoutCache cache;
  const auto L = layout_document(doc, cache, {});
  for (const auto& b : L.pages.at(0).items)
    if (const auto* l = b.as<LinesItem>()) return *l;
  ADD_FAILURE() << "no lines";
  return {};
}

TEST(TurnedSections, PageItemsTurnOntoTheRealPage) {
  SectionProps real;
  real.page_w = 612;
  real.page_h = 792;
  const LinesItem body_lines = some_lines("turned words");
  ASSERT_TRUE(body_lines.para);
  const std::uint32_t box_story = 7;
  struct Case {
    const char* name;
    std::uint8_t dir;
    Rect body;
    std::pair<float, float> object_centre;
    std::pair<float, float> lines_origin;
  };
  const Case cases[] = {
      {"down", 1, {542, 100, 20, 200}, {312, 200}, {212, 300}},
      {"up", 2, {50, 492, 20, 200}, {300, 592}, {400, 492}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutPage page;
    page.width = 792;
    page.height = 612;
    page.body = {100, 50, 200, 20};
    ObjectItem object;
    object.rect = {150, 275, 100, 50};  // centred at (200, 300)
    object.text_box = box_story;
    page.items.push_back(object);
    LinesItem in_box = body_lines;
    in_box.story = StoryRef::of_part(box_story);
    in_box.x = 160;
    in_box.y = 280;
    page.items.push_back(in_box);
    LinesItem text = body_lines;
    text.x = 300;
    text.y = 400;
    page.items.push_back(text);
    ImageItem picture;
    picture.rect = {10, 20, 30, 40};
    page.items.push_back(picture);
    page.header_items.push_back(text);
    rotate_page_items(page, c.dir, real);
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
    EXPECT_EQ(page.body, c.body);
    const auto* o = page.items[0].as<ObjectItem>();
    EXPECT_FLOAT_EQ(o->rect.x + o->rect.width / 2, c.object_centre.first);
    EXPECT_FLOAT_EQ(o->rect.y + o->rect.height / 2, c.object_centre.second);
    EXPECT_EQ(o->rect.width, 100);
    EXPECT_EQ(o->rect.height, 50);
    // The text box's text moves with its box and stays upright.
    const auto* boxed = page.items[1].as<LinesItem>();
    EXPECT_FLOAT_EQ(boxed->x, 160 + o->rect.x - 150);
    EXPECT_FLOAT_EQ(boxed->y, 280 + o->rect.y - 275);
    EXPECT_EQ(boxed->turn, 0);
    const auto* turned = page.items[2].as<LinesItem>();
    EXPECT_FLOAT_EQ(turned->x, c.lines_origin.first);
    EXPECT_FLOAT_EQ(turned->y, c.lines_origin.second);
    EXPECT_EQ(turned->turn, c.dir);
    // A picture keeps its size around its turned centre.
    const auto* pic = page.items[3].as<ImageItem>();
    EXPECT_EQ(pic->rect.width, 30);
    EXPECT_EQ(pic->rect.height, 40);
    // The header list stays where pagination put it.
    const auto* head = page.header_items[0].as<LinesItem>();
    EXPECT_EQ(head->x, 300);
    EXPECT_EQ(head->y, 400);
    EXPECT_EQ(head->turn, 0);
  }
  // Horizontal leaves the page alone.
  LayoutPage page;
  page.width = 10;
  page.body = {1, 2, 3, 4};
  rotate_page_items(page, 0, real);
  EXPECT_EQ(page.width, 10);
  EXPECT_EQ(page.body, (Rect{1, 2, 3, 4}));
}

TEST(TurnedSections, ADownSectionIsLaidOutAcrossThePagesHeight) {
  // A fixed (negative) bottom margin keeps the turned lines on the page too.
  for (const auto [dir, bottom] : {std::pair{TextDirection::Down, 30.0f}, std::pair{TextDirection::Up, 30.0f},
                                   std::pair{TextDirection::Up, -30.0f}, std::pair{TextDirection::Down, -30.0f}}) {
    SCOPED_TRACE(int(dir));
    SCOPED_TRACE(bottom);
    Document doc = pages_of({english_para(english_words(300)), english_para("last words")});
    SectionProps& s = doc.last_section;
    s.page_w = 300;
    s.page_h = 500;
    s.margin_left = 50;
    s.margin_bottom = bottom;
    s.text_direction = dir;
    const auto header = doc.add_part_id(PartKind::header, BlockList{Block::shared(english_para("running head"))});
    s.headers.default_ = header;
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_GE(L.pages.size(), 1u);
    std::set<std::uint32_t> seen;
    for (const auto& page : L.pages) {
      EXPECT_EQ(page.width, 300);
      EXPECT_EQ(page.height, 500);
      // The text area is tall and narrow: lines run across the height.
      EXPECT_GT(page.body.height, page.body.width);
      for (const auto& b : page.items)
        if (const auto* l = b.as<LinesItem>()) {
          EXPECT_EQ(l->turn, std::uint8_t(dir));
          seen.insert(l->path[0]);
          EXPECT_GE(l->x, -0.5f);
          EXPECT_LE(l->x, 300.5f);
          EXPECT_GE(l->y, -0.5f);
          EXPECT_LE(l->y, 500.5f);
        }
      ASSERT_FALSE(page.header_items.empty());
      EXPECT_EQ(page.header_items[0].as<LinesItem>()->turn, 0);
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 1}));
    // Laying it out again gives the same pages.
    const auto again = layout_document(doc, cache, {});
    ASSERT_EQ(again.pages.size(), L.pages.size());
    for (std::size_t i = 0; i < L.pages.size(); ++i) EXPECT_EQ(again.pages[i].body, L.pages[i].body);
  }
}

TEST(TurnedSections, StoryTextUnderAPoint) {
  const LinesItem lines = some_lines("a few words");
  ASSERT_TRUE(lines.para);
  ASSERT_FALSE(lines.para->lines.empty());
  LinesItem item = lines;
  item.x = 100;
  item.y = 200;
  const float h = lines.para->lines[0].top + lines.para->lines[0].height - lines.para->lines[0].top;
  const float r = lines.para->lines[0].right;
  const std::vector<LayoutBlock> none;
  const std::vector<LayoutBlock> list{FillItem{}, item};
  struct Case {
    const char* name;
    float x, y;
    StoryRef story;
    bool hit;
  };
  const Case cases[] = {
      {"39 left", 61, 200 + h / 2, StoryRef::body(), true},
      {"41 left", 59, 200 + h / 2, StoryRef::body(), false},
      {"39 right of the end", 100 + r + 39, 200 + h / 2, StoryRef::body(), true},
      {"2 above", 120, 198, StoryRef::body(), true},
      {"3 above", 120, 197, StoryRef::body(), false},
      {"2 below", 120, 200 + h + 2, StoryRef::body(), true},
      {"3 below", 120, 200 + h + 3, StoryRef::body(), false},
      {"another story", 120, 200 + h / 2, StoryRef::of_part(3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(story_text_at_point(list, none, c.story, c.x, c.y), c.hit);
    EXPECT_EQ(story_text_at_point(none, list, c.story, c.x, c.y), c.hit);
  }
  LinesItem broken = item;
  broken.l0 = 50;
  const std::vector<LayoutBlock> bad{broken};
  EXPECT_FALSE(story_text_at_point(bad, none, StoryRef::body(), 120, 205));
}

TEST(VerticalText, HitsAndNearestPositions) {
  const LinesItem lines = some_lines(english_words(80));
  ASSERT_TRUE(lines.para);
  const auto& L = lines.para->lines;
  ASSERT_GE(L.size(), 3u);
  for (const std::uint8_t turn : {1, 2}) {
    SCOPED_TRACE(int(turn));
    LinesItem item = lines;
    item.turn = turn;
    item.x = 200;
    item.y = turn == 1 ? 20 : 280;
    // A page point from the fragment's frame: along the lines, across them.
    const auto at = [&](float u, float v) {
      return turn == 1 ? std::pair{item.x - v, item.y + u} : std::pair{item.x + v, item.y - u};
    };
    LayoutPage page;
    page.items.push_back(FillItem{});
    page.items.push_back(item);
    const auto box = vertical_lines_bounds(item);
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(box->width, L[L.size() - 1].top + L[L.size() - 1].height - L[0].top);
    struct Case {
      const char* name;
      float dx, dy;  // from the box's left edge, at mid height
      bool hit;
    };
    for (const Case c : {Case{"1.5 outside", -1.5f, 0, true}, Case{"2.5 outside", -2.5f, 0, false},
                         Case{"inside", 3, 0, true}}) {
      SCOPED_TRACE(c.name);
      const auto pos = hit_vertical_item(page, StoryRef::body(), box->x + c.dx, box->y + box->height / 2 + c.dy);
      EXPECT_EQ(pos.has_value(), c.hit);
      if (pos) EXPECT_EQ(pos->path, item.path);
    }
    // On the boundary of two lines the earlier one wins; just past it the
    // later one.
    const float boundary = L[1].top - L[0].top;
    const auto [bx, by] = at(0, boundary);
    EXPECT_EQ(hit_vertical_item(page, StoryRef::body(), bx, by)->off, L[0].start);
    const auto [cx, cy] = at(0, boundary + 0.5f);
    EXPECT_EQ(hit_vertical_item(page, StoryRef::body(), cx, cy)->off, L[1].start);
    // Another story's text is not hit, even where this one lies.
    EXPECT_FALSE(hit_vertical_item(page, StoryRef::of_part(2), cx, cy));
    // Far from the text: no exact hit, but the nearest position is on the
    // nearest line, and the page hit test falls back on it when the page
    // has no upright line.
    const auto [fx, fy] = at(5, -100);
    EXPECT_FALSE(hit_vertical_item(page, StoryRef::body(), fx, fy));
    const auto near = nearest_vertical_item_position(page, StoryRef::body(), fx, fy);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->off, offset_at_x_in_line(*item.para, 0, 5));
    DocumentLayout doc_layout;
    doc_layout.pages.push_back(page);
    const auto hit = doc_layout.hit_test(0, fx, fy);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->pos, *near);
    EXPECT_FALSE(hit->inside);
    const auto exact = doc_layout.hit_test(0, cx, cy);
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->inside);
    EXPECT_EQ(exact->pos.off, L[1].start);
  }
}

TEST(VerticalText, WhereAStorysVerticalTextIsLookedFor) {
  const LinesItem lines = some_lines("a few words");
  LinesItem vertical = lines;
  vertical.turn = 1;
  vertical.x = 100;
  vertical.y = 100;
  LinesItem part = vertical;
  part.story = StoryRef::of_part(5);
  const auto box = vertical_lines_bounds(vertical);
  ASSERT_TRUE(box);
  const float x = box->x + 1, y = box->y + 1;
  struct Case {
    const char* name;
    int list;  // 0 body items, 1 header items, 2 inside a clip group
    bool part_story;
    bool found;
  };
  const Case cases[] = {
      {"body text in the body items", 0, false, true},
      {"part text in the header items", 1, true, true},
      {"part text in the body items", 0, true, true},
      {"body story is not looked for in the header items", 1, false, false},
      {"items inside a group are not visited", 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutPage page;
    LinesItem item = c.part_story ? part : vertical;
    if (c.list == 0) page.items.push_back(item);
    if (c.list == 1) page.header_items.push_back(item);
    if (c.list == 2) {
      ClipItem clip;
      clip.rect = {0, 0, 300, 300};
      clip.items.push_back(item);
      page.items.push_back(clip);
    }
    const StoryRef story = c.part_story || c.list == 1 ? StoryRef::of_part(5) : StoryRef::body();
    const StoryRef asked = c.list == 1 && !c.part_story ? StoryRef::body() : story;
    EXPECT_EQ(hit_vertical_item(page, asked, x, y).has_value(), c.found);
    EXPECT_EQ(nearest_vertical_item_position(page, asked, x, y).has_value(), c.found);
  }
  // Upright text has no vertical box.
  EXPECT_FALSE(vertical_lines_bounds(lines));
}

TEST(TextFrames, FramedParagraphsStandWhereTheirFrameSaysAndTheTextWrapsRound) {
  // A paragraph with frame properties, 60 wide, in the body or a header:
  // it stands where its anchors and alignment put it, takes no room in the
  // flow, and the text after it wraps round it ("around"), runs under it
  // ("none") or goes on below it ("notBeside"). Two paragraphs in a row with
  // the same frame properties share one frame, one below the other.
  struct Case {
    const char* name;
    const char* wrap;
    const char* h_anchor;
    std::optional<std::string> x_align;
    float x;
    bool twice;
    bool header;
    float want_x;  // where the frame's left edge lands on the page
  } cases[] = {
      {"right of the margin, around", "around", "margin", "right", 0, false, false, 210},
      {"at 40 on the page, around", "around", "page", std::nullopt, 40, false, false, 40},
      {"none: text runs under it", "none", "margin", "right", 0, false, false, 210},
      {"not beside: text below it", "notBeside", "margin", "right", 0, false, false, 210},
      {"two paragraphs, one frame", "around", "margin", "right", 0, true, false, 210},
      {"in a header, at 200 on the page", "around", "page", std::nullopt, 200, false, true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextFrame f;
    f.w = 60;
    f.h_anchor = c.h_anchor;
    f.v_anchor = "page";
    f.x_align = c.x_align;
    f.x = c.x;
    f.y = 40;
    f.wrap = c.wrap;
    const auto framed = [&](std::string_view text) {
      Paragraph p = english_para(text);
      p.props.mut().frame = Boxed<TextFrame>::make(f);
      return p;
    };
    Document doc = pages_of({});
    if (c.header) {
      const auto part = doc.add_part_id(PartKind::header, BlockList{Block::shared(framed("Cornice")),
                                                                    Block::shared(english_para(english_words(40)))});
      doc.last_section.headers.default_ = part;
      doc.body.push_back(Block::shared(english_para("body")));
    } else {
      doc.body.push_back(Block::shared(framed("Cornice")));
      if (c.twice) doc.body.push_back(Block::shared(framed("Seconda")));
      doc.body.push_back(Block::shared(english_para(english_words(60))));
    }
    LayoutCache cache;
    const auto L = layout_document(doc, cache, {});
    ASSERT_GE(L.pages.size(), 1u);
    const auto& items = c.header ? L.pages[0].header_items : L.pages[0].items;
    std::vector<const LinesItem*> lines;
    for (const auto& b : items)
      if (const auto* l = b.as<LinesItem>()) lines.push_back(l);
    const std::size_t frames = c.twice ? 2 : 1;
    ASSERT_GT(lines.size(), frames);
    const LinesItem* frame = lines[0];
    const float header_y = c.header ? doc.last_section.header : 0;
    EXPECT_NEAR(frame->x, c.want_x, 0.01f);
    EXPECT_NEAR(frame->y, 40 - header_y + (c.header ? header_y : 0), 0.01f);
    float frame_bottom = frame->y + frame->para->height;
    if (c.twice) {
      // The second paragraph goes on in the same frame, right below.
      EXPECT_NEAR(lines[1]->x, frame->x, 0.01f);
      EXPECT_NEAR(lines[1]->y, frame_bottom, 0.01f);
      frame_bottom = lines[1]->y + lines[1]->para->height;
    }
    // The text after the frame starts at the top of its area: the frame
    // takes no room.
    const LinesItem* text = lines[frames];
    const float area_top = c.header ? doc.last_section.header : 30;
    if (std::string(c.wrap) != "notBeside") EXPECT_NEAR(text->y, area_top, 0.5f);
    bool beside = false, under = false;
    for (std::uint64_t i = text->l0; i < text->l1; ++i) {
      const Line& line = text->para->lines[i];
      if (line.xs.empty()) continue;
      const float top = text->y + line.top - text->para->lines[text->l0].top;
      const float left = text->x + line.xs.front(), right = text->x + line.xs.back();
      const bool level = top < frame_bottom && top + line.height > frame->y;
      if (!level) continue;
      if (right > c.want_x + 0.5f && left < c.want_x + 60 - 0.5f) under = true;
      else beside = true;
    }
    if (std::string(c.wrap) == "none") EXPECT_TRUE(under);
    else EXPECT_FALSE(under);
    if (std::string(c.wrap) == "around") EXPECT_TRUE(beside);
    if (std::string(c.wrap) == "notBeside") EXPECT_GE(text->y + 0.01f, frame_bottom);
  }
}

TEST(TextFrames, InATextBoxAFramedParagraphIsAnOrdinaryOne) {
  TextFrame f;
  f.w = 60;
  f.h_anchor = f.v_anchor = "page";
  f.x = 200;
  f.y = 200;
  f.wrap = "around";
  Paragraph framed = english_para("Cornice");
  framed.props.mut().frame = Boxed<TextFrame>::make(f);
  Document doc = pages_of({});
  const auto story = doc.add_part_id(PartKind::textBox, BlockList{Block::shared(std::move(framed)),
                                                                  Block::shared(english_para("dopo"))});
  auto shape = box_shape(story, 120, 60);
  float_on_page(shape.float_, WrapKind::InFrontOfText, 50, 50);
  doc.body.push_back(Block::shared(with_object("testo", InlineObject(shape))));
  LayoutCache cache;
  const auto L = layout_document(doc, cache, {});
  const auto lines = story_lines(L.pages[0], story);
  ASSERT_EQ(lines.size(), 2u);
  // Both inside the box, one below the other.
  EXPECT_LT(lines[0]->x, 60);
  EXPECT_LT(lines[0]->y, 60);
  EXPECT_GT(lines[1]->y, lines[0]->y + 5);
}

}  // namespace
}  // namespace tavix::word::layout
