// The SmartArt family: inserting diagrams, the item, layout, colour and
// index readers, the outline commands on the selected diagram, the Text
// Pane setting, resizing, and a diagram surviving a Word file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "word/engine/detail/smart_art.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/sections_fixture.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;
using test::objects_json;

using Items = std::vector<SmartArtItem>;

// The caret starts between a and b. The second paragraph is left free for tests that add an object
// of their own.
struct SmartArtDoc : ObjectDoc {
  SmartArtDoc() : ObjectDoc("ab\ncd") { caret(at(0, 1)); }

  const Graphic& graphic(const Pos& p) const { return *as<InlineObject::Graphic>(p).graphic; }
  // Needs a graphic that carries a record of its items; a chart or a diagram from another program
  // has none to dereference.
  const SmartArtSpec& spec(const Pos& p) const { return *graphic(p).smart_art; }
  // Inserts a diagram at the caret; answers its position.
  Pos insert(std::string_view args = "{}") {
    // Read before the command runs, because inserting moves the selection on to the new diagram.
    const Pos where = s.selection().focus;
    ok("insert.smartArt", args);
    return where;
  }
};

// A document holding a diagram of the given layout at (0, 1), selected.
struct SelectedDiagram : SmartArtDoc {
  Pos p;
  explicit SelectedDiagram(std::string_view args = "{}") {
    p = insert(args);
    // Inserting already selects the diagram; selecting it again keeps the fixture independent of
    // that.
    select(p);
  }
  const Items& items() const { return spec(p).items; }
};

// The text of a refusal caused by the selection, which names the command. Refused arguments begin
// with "bad parameters: " instead.
std::string unavailable(std::string_view id, std::string_view why) {
  return "not available: " + std::string(id) + ": " + std::string(why);
}

// A square diagram object of `side` points; without a record of its items
// (`spec`), one drawn by another program.
InlineObject diagram_object(float side, const std::optional<SmartArtSpec>& spec = std::nullopt) {
  InlineObject::Graphic obj;
  obj.w = obj.h = side;
  Graphic g;
  // The drawn items stay empty here, so a test that later finds some knows a command has drawn
  // them.
  g.kind = GraphicKind::Diagram;
  if (spec) g.smart_art = SharedBox<SmartArtSpec>::make(*spec);
  obj.graphic = SharedBox<Graphic>::make(g);
  return InlineObject(obj);
}

// Six items at levels 0, 1, 2, 1, 2, 2. The indexes and levels expected in the addShape, promote
// and demote tables are worked out from this outline.
Items hierarchy_items() { return SmartArtSpec::sample(SmartArtLayout::Hierarchy).items; }

TEST(SmartArtInsert, DefaultListIsInsertedAndSelected) {
  SmartArtDoc d;
  const JsonValue r = d.ok("insert.smartArt");
  const Pos p = ObjectDoc::at(0, 1);
  const auto& obj = d.as<InlineObject::Graphic>(p);
  EXPECT_FLOAT_EQ(obj.w, 432);
  EXPECT_FLOAT_EQ(obj.h, 252);
  EXPECT_EQ(obj.float_.wrap, WrapKind::Inline);
  const Graphic& g = d.graphic(p);
  EXPECT_EQ(g.kind, GraphicKind::Diagram);
  // The items of the graphic are its drawing; those of the record are the outline it is drawn
  // from.
  EXPECT_FALSE(g.items.empty()) << "the diagram is drawn";
  EXPECT_FALSE(g.chart);
  EXPECT_FALSE(g.source);
  EXPECT_EQ(d.spec(p), SmartArtSpec::sample(SmartArtLayout::BasicList));
  EXPECT_EQ(r, objects_json(R"({"smartArt": {"layout": "basicList", "colors": "accent1", "items": [
      {"text": "Ideas", "level": 0}, {"text": "Notes", "level": 0}, {"text": "Drafts", "level": 0},
      {"text": "Edits", "level": 0}, {"text": "Final", "level": 0}]}, "width": 432.0, "height": 252.0})"));
  // The diagram sits at offset 1 and takes three offsets, so selecting it covers 1 to 4.
  EXPECT_EQ(d.s.selection(), (Selection{p, ObjectDoc::at(0, 4)}));
  ASSERT_TRUE(d.s.selected_smart_art());
  EXPECT_EQ(*d.s.selected_smart_art(), d.spec(p));
}

TEST(SmartArtInsert, SizeIsClampedAndFitsTheColumn) {
  // A width of 5000 stops at the 468 of the column and a height of 5000 at 2000, while 10 by 1 is
  // raised to 36 by 36. Numbers given as strings, and 1e40, which doesn't fit a float, are ignored
  // in favour of the default 432 by 252.
  struct Case {
    std::string_view args;
    float w, h;
  } cases[] = {
      {R"({"width": 5000, "height": 5000})", 468, 2000},
      {R"({"width": 10, "height": 1})", 36, 36},
      {R"({"width": "300", "height": "9"})", 432, 252},
      {R"({"width": 1e40})", 432, 252},
      {R"({"width": 200, "height": 120})", 200, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SmartArtDoc d;
    const JsonValue r = d.ok("insert.smartArt", c.args);
    EXPECT_FLOAT_EQ(r["width"].get<float>(), c.w);
    EXPECT_FLOAT_EQ(r["height"].get<float>(), c.h);
    const auto& obj = d.as<InlineObject::Graphic>(ObjectDoc::at(0, 1));
    EXPECT_FLOAT_EQ(obj.w, c.w);
    // The graphic keeps a size of its own, which has to agree with that of the object around it.
    EXPECT_FLOAT_EQ(obj.graphic->h, c.h);
  }
}

// A named choice given to insert.smartArt: the value read, or (none) the
// failure's message.
template <class T>
struct ChoiceCase {
  std::string_view args;
  std::optional<T> value;
  std::string message;
};

// The array size is deduced from the table. Each case gets a new document, and check receives the
// inserted record with the expected value.
template <class T, std::size_t N, class Check>
void expect_choices(const ChoiceCase<T> (&cases)[N], Check check) {
  for (const ChoiceCase<T>& c : cases) {
    SCOPED_TRACE(c.args);
    SmartArtDoc d;
    if (!c.value) {
      EXPECT_EQ(d.fails("insert.smartArt", c.args), c.message);
      continue;
    }
    check(d.spec(d.insert(c.args)), *c.value);
  }
}

TEST(SmartArtInsert, LayoutNames) {
  const std::string list = "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn";
  // Case, spaces, underscores and hyphens don't count, so all spellings of Basic Venn meet. Null
  // gives the default list, while a number is refused. The unknown name is quoted after cleaning:
  // the control character and the outer spaces are gone from the message.
  const ChoiceCase<SmartArtLayout> cases[] = {
      {R"({"layout": "Basic Venn"})", SmartArtLayout::Venn, ""},
      {R"({"layout": "BASIC VENN"})", SmartArtLayout::Venn, ""},
      {R"({"layout": "basic_venn"})", SmartArtLayout::Venn, ""},
      {R"({"layout": "Basic-Venn"})", SmartArtLayout::Venn, ""},
      {R"({"layout": "VENN"})", SmartArtLayout::Venn, ""},
      {R"({"layout": "list"})", SmartArtLayout::BasicList, ""},
      {R"({"layout": null})", SmartArtLayout::BasicList, ""},
      {R"({"layout": "Hierarchy"})", SmartArtLayout::Hierarchy, ""},
      {R"({"layout": 5})", std::nullopt, "bad parameters: `layout`: " + list},
      {R"({"layout": "  star\u0001 "})", std::nullopt, "bad parameters: unknown layout `star`: " + list},
  };
  expect_choices(cases, [](const SmartArtSpec& spec, SmartArtLayout layout) {
    EXPECT_EQ(spec.layout, layout);
    // With no items in the arguments, the outline is the sample of the chosen layout, not that of
    // the default one.
    EXPECT_EQ(spec.items, SmartArtSpec::sample(layout).items);
  });
}

TEST(SmartArtInsert, ColourVariants) {
  const std::string list = "accent1|accent2|accent3|accent4|accent5|accent6|colorful";
  // The variant key wins over colors as soon as it is present. Even a null variant hides accent2
  // and yields the default accent1. Errors name `variant` also when the bad value came in under
  // colors.
  const ChoiceCase<SmartArtColors> cases[] = {
      {R"({"colors": "Accent 3"})", SmartArtColors::Accent3, ""},
      {R"({"variant": "accent3"})", SmartArtColors::Accent3, ""},
      {R"({"variant": "COLORFUL", "colors": "accent2"})", SmartArtColors::Colorful, ""},
      {R"({"variant": null, "colors": "accent2"})", SmartArtColors::Accent1, ""},
      {R"({"colors": 4})", std::nullopt, "bad parameters: `variant`: " + list},
      {R"({"variant": "pink"})", std::nullopt, "bad parameters: unknown colours `pink`: " + list},
  };
  expect_choices(cases, [](const SmartArtSpec& spec, SmartArtColors colors) { EXPECT_EQ(spec.colors, colors); });
}

TEST(SmartArtInsert, ArgumentErrorsComeInOrderAndChangeNothing) {
  SmartArtDoc d;
  const std::string before = sections_test::doc_text(d.s.document());
  // Several arguments are wrong at once; the layout is reported before the items.
  EXPECT_TRUE(d.fails("insert.smartArt", R"({"layout": 1, "items": 2, "colors": 3})").starts_with("bad parameters: `layout`"));
  EXPECT_TRUE(d.fails("insert.smartArt", R"({"items": 2, "colors": 3})").starts_with("bad parameters: `items`"));
  // An empty array is an error, unlike null, which asks for the sample.
  EXPECT_EQ(d.fails("insert.smartArt", R"({"items": []})"), "bad parameters: `items` needs at least one item");
  EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
  EXPECT_EQ(d.spec(d.insert(R"({"items": null, "layout": "cycle"})")).items,
            SmartArtSpec::sample(SmartArtLayout::Cycle).items)
      << "null items give the sample";
}

TEST(SmartArtReaders, Items) {
  const std::string shape = R"([string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))";
  const std::string long_text(300, 'x');
  // Matches the expected list below entry by entry, so a new element needs its counterpart at the
  // same place.
  JsonValue elements = {"Top",
                        "\tOne",
                        "\t\t\t\t\t\t\t\t\tNine",
                        "\t\tChild",
                        {{"text", 12}, {"level", 2.9}},
                        {{"text", 42}, {"level", 3.9}},
                        {{"text", "neg"}, {"level", -1}},
                        {{"text", "str"}, {"level", "2"}},
                        {{"text", "big"}, {"level", 12}},
                        {{"level", 1}},
                        {{"text", nullptr}},
                        {{"text", true}},
                        long_text,
                        "  spaced  ",
                        "a\u0001b"};
  // Nine leading tabs and a level of 12 both stop at 7, and -1 is raised to 0. Fractions are cut
  // off, so 2.9 gives 2, and a level given as a string counts as 0. Number and boolean texts are
  // written out, and a null or missing text is empty. The 300 characters are cut to 255, outer
  // spaces go, and a control character inside becomes a space.
  auto read = smartart_items_from_json(elements, 100);
  ASSERT_TRUE(read);
  const Items expected = {{"Top", 0},  {"One", 1},  {"Nine", 7}, {"Child", 2},  {"12", 2},
                          {"42", 3},   {"neg", 0},  {"str", 0},  {"big", 7},    {"", 1},
                          {"", 0},     {"true", 0}, {std::string(255, 'x'), 0}, {"spaced", 0},
                          {"a b", 0}};
  EXPECT_EQ(*read, expected);
  // One bad element refuses the whole list. A number or boolean is fine as the text of an object
  // but not as an element by itself.
  for (std::string_view bad : {"[\"a\", 5]", "[null]", "[true]", "[[\"a\"]]"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(smartart_items_from_json(objects_json(bad), 100).error(), "`items`: " + shape);
  }
  JsonValue many = JsonValue::array();
  // The element at index 100 would be refused if it were read, so success shows that reading stops
  // after indexes 0 to 99.
  for (int i = 0; i < 150; ++i) many.push_back(i == 100 ? JsonValue(5) : JsonValue("i" + std::to_string(i)));
  auto limited = parse_smart_art_items_arg(many);
  ASSERT_TRUE(limited) << "the 101st element is never looked at";
  EXPECT_EQ(limited->size(), 100u);
  // This reader refuses null, although insert.smartArt takes null items to mean the sample.
  EXPECT_EQ(parse_smart_art_items_arg(JsonValue()).error().message(), "`items`: " + shape);
  EXPECT_EQ(parse_smart_art_items_arg(objects_json(R"({"text": "a"})")).error().message(), "`items`: " + shape);
}

TEST(SmartArtReaders, ItemIndex) {
  struct Case {
    std::string_view args;
    // Empty with fails unset means that no index was given, which is a valid answer.
    std::optional<std::size_t> index;
    bool fails;
  } cases[] = {
      {"{}", std::nullopt, false},        {R"({"index": null})", std::nullopt, false},
      {R"({"index": 3})", 3, false},      {R"({"index": 2.7})", 2, false},
      {R"({"index": -1})", std::nullopt, true}, {R"({"index": "1"})", std::nullopt, true},
      {R"({"index": -0.5})", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The key is passed in because commands name it differently: addShape reads its index from
    // `after`, and the message follows. 2.7 is cut to 2, but -0.5 is refused and not cut to 0, so
    // the sign has to be tested before the fraction is dropped.
    auto read = parse_smart_art_index_arg(objects_json(c.args), "index");
    if (c.fails) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message(), "`index`: an item index (0 is the first)");
    } else {
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, c.index);
    }
  }
}

TEST(SmartArtEdit, ItemsReplaceTheOutline) {
  // Neither choice is the default, so the checks below can tell kept settings from reset ones.
  SelectedDiagram d(R"({"layout": "process", "colors": "accent4"})");
  d.ok("smartArt.items", R"({"items": ["A", "\tB", {"text": "C"}]})");
  EXPECT_EQ(d.items(), (Items{{"A", 0}, {"B", 1}, {"C", 0}}));
  EXPECT_EQ(d.spec(d.p).layout, SmartArtLayout::Process);
  EXPECT_EQ(d.spec(d.p).colors, SmartArtColors::Accent4);
  // A missing key, a null and an empty array each have a message of their own.
  EXPECT_EQ(d.fails("smartArt.items"),
            R"(bad parameters: `items` is required: [string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))");
  EXPECT_EQ(d.fails("smartArt.items", R"({"items": null})"),
            R"(bad parameters: `items`: [string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))");
  EXPECT_EQ(d.fails("smartArt.items", R"({"items": []})"), "bad parameters: `items` needs at least one item");
  EXPECT_EQ(d.items().size(), 3u);
}

TEST(SmartArtEdit, AddShape) {
  // A new item goes after the whole branch of the given one: item 1 has item 2 below it, so the
  // new one lands at 3 with level 1. With below set it becomes the first child, at 2 with level 2.
  // Everything hangs under item 0, so adding after it means position 6. An index that is missing
  // or too large means the last item, and "yes" is not taken as true.
  struct Case {
    std::string_view args;
    std::size_t at;
    std::uint8_t level;
  } cases[] = {
      {R"({"after": 1})", 3, 1},
      {R"({"after": 1, "below": true})", 2, 2},
      {R"({"after": 99})", 6, 2},
      {"{}", 6, 2},
      {R"({"after": 0})", 6, 0},
      {R"({"after": 2, "below": "yes"})", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SelectedDiagram d(R"({"layout": "hierarchy"})");
    d.ok("smartArt.addShape", c.args);
    Items expected = hierarchy_items();
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.at), SmartArtItem{"", c.level});
    EXPECT_EQ(d.items(), expected);
  }
  SelectedDiagram d(R"({"layout": "hierarchy"})");
  d.ok("smartArt.addShape", R"({"text": "  New\u0002one ", "after": 5})");
  // The text is cleaned like that of other items: the control character turns into a space and the
  // outer spaces go.
  EXPECT_EQ(d.items().back(), (SmartArtItem{"New one", 2}));
  // Too large an index falls back to the last item, but a negative one is an error.
  EXPECT_EQ(d.fails("smartArt.addShape", R"({"after": -1})"), "bad parameters: `after`: an item index (0 is the first)");
}

TEST(SmartArtEdit, AddShapeLimitAndEmptyOutline) {
  {
    // Fill the outline exactly to the limit, so that a single further item is refused.
    JsonValue items = JsonValue::array();
    for (int i = 0; i < 100; ++i) items.push_back("i" + std::to_string(i));
    SmartArtDoc d;
    ASSERT_TRUE(d.s.execute("insert.smartArt", JsonValue{{"items", items}}));
    d.select(ObjectDoc::at(0, 1));
    const std::string before = sections_test::doc_text(d.s.document());
    EXPECT_EQ(d.fails("smartArt.addShape"), "a SmartArt graphic holds at most 100 items");
    EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
  }
  {
    SmartArtDoc d;
    // A record with no items: still editable, unlike a diagram that has no record at all.
    const InlineObject obj = diagram_object(200, SmartArtSpec{});
    const Pos p = d.add(ObjectDoc::at(1, 0), obj);
    d.select(p);
    // There is no item 4 to follow or to go below, so both arguments lose their effect and the
    // item becomes the first one, at level 0.
    d.ok("smartArt.addShape", R"({"after": 4, "below": true, "text": "First"})");
    EXPECT_EQ(d.spec(p).items, (Items{{"First", 0}}));
    EXPECT_FALSE(d.graphic(p).items.empty()) << "drawn anew from the record";
    // A second document, because the first diagram now has an item.
    SmartArtDoc e;
    const Pos q = e.add(ObjectDoc::at(1, 0), obj);
    e.select(q);
    EXPECT_EQ(e.fails("smartArt.promote"), "the graphic has no items");
    EXPECT_EQ(e.fails("smartArt.demote", R"({"index": 0})"), "the graphic has no items");
  }
}

TEST(SmartArtEdit, PromoteAndDemote) {
  auto levels = [](const Items& items) {
    std::vector<int> out;
    for (const auto& i : items) out.push_back(i.level);
    return out;
  };
  // The branch moves with its item: promoting 1 takes 2 along, and demoting 3 takes 4 and 5.
  // Without an index the last item is meant. Demoting needs an earlier item at the same level
  // under the same parent: 3 has 1 and 5 has 4, but the item before 4 is its parent.
  struct Case {
    std::string_view id, args;
    std::vector<int> levels;  // empty: fails with the message
    std::string message;
  } cases[] = {
      {"smartArt.promote", R"({"index": 1})", {0, 0, 1, 1, 2, 2}, ""},
      {"smartArt.promote", "{}", {0, 1, 2, 1, 2, 1}, ""},
      {"smartArt.promote", R"({"index": 0})", {}, "this item is already at the top level"},
      {"smartArt.promote", R"({"index": 6})", {}, "bad parameters: no item 6: the graphic has 6 items"},
      {"smartArt.demote", R"({"index": 3})", {0, 1, 2, 2, 3, 3}, ""},
      {"smartArt.demote", R"({"index": 5})", {0, 1, 2, 1, 2, 3}, ""},
      {"smartArt.demote", R"({"index": 4})", {}, "this item can't go down a level (it needs an item before it at its level)"},
      {"smartArt.demote", R"({"index": 1})", {}, "this item can't go down a level (it needs an item before it at its level)"},
      {"smartArt.demote", R"({"index": 0})", {}, "this item can't go down a level (it needs an item before it at its level)"},
      {"smartArt.demote", R"({"index": 9})", {}, "bad parameters: no item 9: the graphic has 6 items"},
      {"smartArt.demote", R"({"index": "x"})", {}, "bad parameters: `index`: an item index (0 is the first)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.args));
    SelectedDiagram d(R"({"layout": "hierarchy"})");
    if (c.levels.empty()) {
      const std::string before = sections_test::doc_text(d.s.document());
      EXPECT_EQ(d.fails(c.id, c.args), c.message);
      // A refused move must leave the document text as it was, not just the levels.
      EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
      continue;
    }
    d.ok(c.id, c.args);
    EXPECT_EQ(levels(d.items()), c.levels);
  }
}

TEST(SmartArtEdit, DemoteStopsAtTheDeepestLevel) {
  // The levels are 0, 1, 1, 7. D belongs to C, so demoting C would push D to 8, past the deepest
  // level, and the whole move is refused.
  SelectedDiagram d(R"({"items": ["A", "\tB", "\tC", "\t\t\t\t\t\t\tD"]})");
  EXPECT_EQ(d.fails("smartArt.demote", R"({"index": 2})"),
            "this item can't go down a level (it needs an item before it at its level)")
      << "its sub-item is at level 7";
  // With D at 6 there is room for one more step: C goes from 1 to 2 and D from 6 to 7.
  SelectedDiagram e(R"({"items": ["A", "\tB", "\tC", "\t\t\t\t\t\tD"]})");
  e.ok("smartArt.demote", R"({"index": 2})");
  EXPECT_EQ(e.items(), (Items{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 7}}));
}

TEST(SmartArtEdit, LayoutColoursAndReset) {
  SelectedDiagram d;
  d.ok("smartArt.layout", R"({"layout": "hierarchy"})");
  EXPECT_EQ(d.spec(d.p).layout, SmartArtLayout::Hierarchy);
  EXPECT_EQ(d.items(), SmartArtSpec::sample(SmartArtLayout::BasicList).items) << "the new layout's samples are not applied";
  d.ok("smartArt.colors", R"({"variant": "colorful"})");
  EXPECT_EQ(d.spec(d.p).colors, SmartArtColors::Colorful);
  d.ok("smartArt.colors", R"({"colors": "Accent 5"})");
  EXPECT_EQ(d.spec(d.p).colors, SmartArtColors::Accent5);
  // Reset returns the colours to accent1 but keeps the layout and the items.
  const JsonValue r = d.ok("smartArt.reset");
  EXPECT_EQ(r["smartArt"]["colors"], "accent1");
  EXPECT_EQ(d.spec(d.p).layout, SmartArtLayout::Hierarchy);
  EXPECT_EQ(d.items().size(), 5u);
  // Inserting falls back to a default layout; changing the layout of an existing diagram needs one
  // named.
  EXPECT_EQ(d.fails("smartArt.layout"),
            "bad parameters: `layout` is required: basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn");
  // The null variant hides accent2 here as well, and since this command has no default, that
  // counts as a missing argument.
  EXPECT_EQ(d.fails("smartArt.colors", R"({"variant": null, "colors": "accent2"})"),
            "bad parameters: `variant` is required: accent1|accent2|accent3|accent4|accent5|accent6|colorful");
}

TEST(SmartArtEdit, ChangesSwapTheGraphic) {
  SelectedDiagram d;
  // Holds the old graphic alive, so it can be inspected after the document has moved on to a new
  // one.
  const SharedBox<Graphic> old = d.as<InlineObject::Graphic>(d.p).graphic;
  const std::uint64_t rev = d.s.document().paragraph_at(d.p)->rev;
  d.ok("smartArt.layout", R"({"layout": "pyramid"})");
  // Graphics are shared, so writing to one in place would also alter the copies held elsewhere,
  // such as this one.
  EXPECT_EQ(old->smart_art->layout, SmartArtLayout::BasicList) << "the old graphic is not changed in place";
  EXPECT_NE(d.graphic(d.p).items, old->items);
  // The revision of the paragraph has to move, since its text and offsets stay the same after the
  // swap.
  EXPECT_NE(d.s.document().paragraph_at(d.p)->rev, rev);
  EXPECT_EQ(d.s.selection(), (Selection{d.p, ObjectDoc::at(0, 4)}));
  // One command makes one undo step, so a single undo brings back the first layout.
  ASSERT_TRUE(d.s.undo_step());
  EXPECT_EQ(d.spec(d.p).layout, SmartArtLayout::BasicList);
}

TEST(SmartArtEdit, TextPaneSetting) {
  SmartArtDoc d;
  const auto depth = d.s.undo_depth();
  // Without a value the command flips the setting, which starts out off.
  EXPECT_EQ(d.ok("smartArt.textPane"), objects_json(R"({"value": true})"));
  EXPECT_EQ(d.ok("smartArt.textPane"), objects_json(R"({"value": false})"));
  EXPECT_EQ(d.ok("smartArt.textPane", R"({"value": "on"})"), objects_json(R"({"value": true})"));
  // An explicit value sets the state and doesn't flip it, so true on true stays true.
  EXPECT_EQ(d.ok("smartArt.textPane", R"({"value": true})"), objects_json(R"({"value": true})"));
  EXPECT_EQ(d.ok("smartArt.textPane", R"({"value": false})"), objects_json(R"({"value": false})"));
  // The pane belongs to the view and not to the document, so switching it must not add to the undo
  // history.
  EXPECT_EQ(d.s.undo_depth(), depth) << "no undo step";
  EXPECT_FALSE(d.s.view().smart_art_pane);
}

TEST(SmartArtEdit, Availability) {
  const std::vector<std::string_view> editing = {"smartArt.items", "smartArt.addShape", "smartArt.promote",
                                                 "smartArt.demote", "smartArt.layout", "smartArt.colors",
                                                 "smartArt.reset"};
  // Holds valid arguments for each of the commands, so a refusal can come from the selection
  // alone.
  const std::string args = R"({"items": ["a"], "layout": "venn", "variant": "accent2"})";
  {
    SmartArtDoc d;
    // A chart is stored as a graphic too, so being a graphic is not enough to be editable here.
    d.ok("insert.chart", R"({"type": "bar"})");
    for (auto id : editing) EXPECT_EQ(d.fails(id, args), unavailable(id, "select a SmartArt graphic first"));
    EXPECT_FALSE(d.s.selected_smart_art());
  }
  {
    SmartArtDoc d;
    for (auto id : editing) EXPECT_EQ(d.fails(id, args), unavailable(id, "select a SmartArt graphic first"));
  }
  {
    SmartArtDoc d;
    // A diagram without a record of its items can be selected, but there is no outline to edit,
    // and it gets its own message.
    d.select(d.add(ObjectDoc::at(1, 0), diagram_object(100)));
    for (auto id : editing) {
      EXPECT_EQ(d.fails(id, args),
                unavailable(id, "this SmartArt was made in another program: Pennavelo shows it but can't edit it"));
    }
    EXPECT_FALSE(d.s.selected_smart_art());
  }
  {
    SelectedDiagram d;
    // The diagram covers offsets 1 to 4, so this caret touches its end without selecting it.
    d.caret(ObjectDoc::at(0, 4));
    d.ok("smartArt.addShape", R"({"text": "Next"})");
    EXPECT_EQ(d.items().back().text, "Next") << "a caret just after the diagram";
  }
}

TEST(SmartArtEdit, ResizingDrawsTheDiagramAnew) {
  SelectedDiagram d;
  // Copies, because the command replaces the graphic these values are read from.
  const SmartArtSpec spec = d.spec(d.p);
  const auto items_before = d.graphic(d.p).items;
  // With the aspect unlocked both numbers are taken as given; 432 by 252 would not scale to 300 by
  // 100.
  d.ok("picture.size", R"({"width": 300, "height": 100, "lockAspect": false})");
  const Graphic& g = d.graphic(d.p);
  EXPECT_FLOAT_EQ(g.w, 300);
  EXPECT_FLOAT_EQ(g.h, 100);
  EXPECT_EQ(*g.smart_art, spec);
  // The outline is the same but the drawing differs, so it was made again for the new size.
  EXPECT_NE(g.items, items_before);
}

TEST(SmartArtFile, DiagramSurvivesDocx) {
  SelectedDiagram d(R"({"layout": "hierarchy", "colors": "accent2"})");
  // Puts Ops at index 1 with level 1. The outline no longer equals the layout's sample, so a
  // reader that merely filled in the sample would be caught.
  d.ok("smartArt.addShape", R"({"after": 0, "below": true, "text": "Ops"})");
  const SmartArtSpec spec = d.spec(d.p);
  // Looks for the graphic at the same position in the document read back.
  const std::optional<InlineObject::Graphic> found = test::graphic_after_docx(d.s.document(), d.p);
  ASSERT_TRUE(found) << "a graphic read back from the Word file";
  const auto& g = *found;
  // Both links have to be there before the record is dereferenced. Without the record the diagram
  // would still show but could not be edited.
  ASSERT_TRUE(g.graphic && g.graphic->smart_art) << "read back as an editable diagram";
  EXPECT_EQ(*g.graphic->smart_art, spec);
  EXPECT_FALSE(g.graphic->items.empty());
}

}  // namespace
}  // namespace tavix::word
