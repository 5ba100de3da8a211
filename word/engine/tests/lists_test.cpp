// The list shortcuts of the paragraph family, the list family's
// definitions, reports and presets, and the level and paragraph routines
// they share.
#include <gtest/gtest.h>

#include "word/engine/detail/lists.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/tests/paragraph_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace paratest;

// Dereferences the pointer from level() without a check, so `num` must name a list that has this
// level. The reference points into the session's numbering; read from it before running a command
// that may change the lists.
const Level& level_of(const Session& s, std::uint32_t num, std::uint32_t index) {
  return *s.document().numbering->level(num, index);
}

// Gives the text pattern of level 0, or nullopt when the lookup finds no level, so a comparison
// with an expected bullet fails the check instead of following a null pointer.
std::optional<std::string> label_of(const Session& s, std::uint32_t num) {
  const Level* l = s.document().numbering->level(num, 0);
  return l ? std::optional<std::string>(l->text) : std::nullopt;
}

TEST(ListShortcuts, BulletsOnAndOff) {
  Session s;
  load(s, "a\nb");
  select(s, at(0), at(1, 1));
  ASSERT_TRUE(s.execute("para.bullets", JsonValue::object()));
  for (std::uint32_t i : {0u, 1u}) {
    ASSERT_TRUE(props_of(s, i).numbering);
    EXPECT_EQ(label_of(s, props_of(s, i).numbering->num), "•");
    EXPECT_EQ(props_of(s, i).style, "ListParagraph");
  }
  // Equal references mean that one list was made for the whole selection, not one for each
  // paragraph.
  EXPECT_EQ(props_of(s, 0).numbering, props_of(s, 1).numbering);
  ASSERT_TRUE(s.execute("para.bullets", JsonValue::object()));
  // Switching off leaves an explicit reference to list 0 instead of clearing the field, so code
  // that asks whether a paragraph is in a list must look at the number too.
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{0, 0}));
  EXPECT_FALSE(props_of(s, 0).style);
}

TEST(ListShortcuts, AnotherBulletMovesToItsOwnList) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.bullets", JsonValue::object()));
  const std::uint32_t dots = props_of(s, 0).numbering->num;
  // The paragraph already has bullets, but of another kind, so the call moves it to a different
  // list and doesn't act as the off switch.
  ASSERT_TRUE(s.execute("para.bullets", J(R"({"kind": "★"})")));
  ASSERT_TRUE(props_of(s, 0).numbering);
  EXPECT_NE(props_of(s, 0).numbering->num, dots);
  EXPECT_EQ(label_of(s, props_of(s, 0).numbering->num), "★");
  ASSERT_TRUE(s.execute("para.bullets", J(R"({"off": true})")));
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{0, 0}));
}

TEST(ListShortcuts, NumberingContinuesTheListAbove) {
  Session s;
  load(s, "one\ntwo\nplain\nthree");
  ASSERT_TRUE(s.execute("para.numbering", JsonValue::object()));
  const std::uint32_t list = props_of(s, 0).numbering->num;
  select(s, at(1), at(1));
  ASSERT_TRUE(s.execute("para.numbering", JsonValue::object()));
  EXPECT_EQ(props_of(s, 1).numbering, (NumRef{list, 0}));
  select(s, at(3), at(3));  // after body text: a new list each time
  ASSERT_TRUE(s.execute("para.numbering", J(R"({"kind": "roman"})")));
  ASSERT_TRUE(props_of(s, 3).numbering);
  EXPECT_NE(props_of(s, 3).numbering->num, list);
  // `roman` isn't taken as a format here: the new list's first level comes out decimal, and the
  // call still succeeds.
  EXPECT_EQ(level_of(s, props_of(s, 3).numbering->num, 0).format, NumFormat::Decimal);
}

TEST(ListShortcuts, BulletsReuseAMatchingListAndKeepTheLevel) {
  Session s;
  load(s, "a\nplain\nb");
  ASSERT_TRUE(s.execute("para.bullets", JsonValue::object()));
  const std::uint32_t list = props_of(s, 0).numbering->num;
  select(s, at(2), at(2));
  ASSERT_TRUE(s.execute("para.bullets", JsonValue::object()));
  // Unlike numbering after body text, bullets pick up the matching list above even though `plain`
  // stands between.
  EXPECT_EQ(props_of(s, 2).numbering, (NumRef{list, 0}));

  // Puts the paragraph at level 3 by hand. Going from bullets to numbers must change the list but
  // carry the level over.
  mut_props(s, 2).numbering = NumRef{list, 3};
  ASSERT_TRUE(s.execute("para.numbering", JsonValue::object()));
  ASSERT_TRUE(props_of(s, 2).numbering);
  EXPECT_NE(props_of(s, 2).numbering->num, list);
  EXPECT_EQ(props_of(s, 2).numbering->level, 3);
}

// The level argument is brought into 0 to 8: 12 becomes 8 and -2 becomes 0. A fraction loses its
// decimals, so 2.9 gives 2, and a string such as "3" isn't read as a number and gives 0.
TEST(ListShortcuts, ListLevel) {
  struct Case {
    const char* args;
    std::uint8_t level;
  };
  for (const Case c : {Case{R"({"level": 12})", 8}, {R"({"level": -2})", 0}, {R"({"level": "3"})", 0},
                       {R"({"level": 2.9})", 2}}) {
    SCOPED_TRACE(c.args);
    Session s;
    load(s, "a\nb");
    mut_props(s, 0).numbering = NumRef{5, 4};
    select(s, at(0), at(1, 1));
    ASSERT_TRUE(s.execute("para.listLevel", J(c.args)));
    EXPECT_EQ(props_of(s, 0).numbering, (NumRef{5, c.level}));
    EXPECT_FALSE(props_of(s, 1).numbering);
  }
}

TEST(ListShortcuts, RestartNumbering) {
  for (bool plain_between : {false, true}) {
    SCOPED_TRACE(plain_between);
    Session s;
    load(s, plain_between ? "1\n2\n3\ntext\n4" : "1\n2\n3\n\n4");
    auto list = s.state().document.numbering.mut().add_list(ListTemplate{ListTemplate::Kind::Numbered, 0});
    ASSERT_TRUE(list);
    for (std::uint32_t i : {0u, 1u, 2u, 4u}) mut_props(s, i).numbering = NumRef{*list, 0};
    select(s, at(2), at(2));
    ASSERT_TRUE(s.execute("para.restartNumbering", JsonValue::object()));
    const std::uint32_t fresh = props_of(s, 2).numbering->num;
    EXPECT_NE(fresh, *list);
    EXPECT_EQ(props_of(s, 1).numbering->num, *list);
    // The restart moves the caret's item and the items after it to the new list, but stops at body
    // text. An empty paragraph doesn't stop it, so the last item follows along in one round and
    // stays in the old list in the other.
    EXPECT_EQ(props_of(s, 4).numbering->num, plain_between ? *list : fresh);
    ListCounters counters;
    // Asks for two labels of the old list first, in the same counters. If the fresh list shared
    // that count, its first label would be "3."; "1." shows that it starts over.
    for (int item = 0; item < 2; ++item) {
      ASSERT_TRUE(s.document().numbering->label_text(counters, *list, 0));
    }
    EXPECT_EQ(s.document().numbering->label_text(counters, fresh, 0)->first, "1.");
  }
  Session s;
  load(s, "a");
  EXPECT_EQ(error_of(s.execute("para.restartNumbering", JsonValue::object())), "not in a numbered list");
  mut_props(s, 0).numbering = NumRef{77, 0};
  EXPECT_EQ(error_of(s.execute("para.restartNumbering", JsonValue::object())), "bad list");
}

TEST(ListShortcuts, ToolsDefineBulletHandsOver) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.defineBullet", J(R"({"char": "➤"})")));
  ASSERT_TRUE(props_of(s, 0).numbering);
  EXPECT_EQ(label_of(s, props_of(s, 0).numbering->num), "➤");
}

TEST(ListParagraphChanges, TestsAndChanges) {
  ParaProps p;
  p.numbering = NumRef{2, 3};
  p.indent_left = 10;
  p.indent_first_chars = 1;
  p.indent_right = 7;
  // Only the list number is replaced, so level 3 stays. The left and first-line indents go, while
  // the right indent is kept, and a paragraph with no style gets ListParagraph.
  apply_list_numbering(9, p);
  EXPECT_EQ(p.numbering, (NumRef{9, 3}));
  EXPECT_EQ(p.style, "ListParagraph");
  EXPECT_FALSE(p.indent_left);
  EXPECT_FALSE(p.indent_first_chars);
  EXPECT_EQ(p.indent_right, 7.0f);

  ParaProps off;
  // List 0 stands for no list, so the level beside it counts for nothing: 5 is dropped and the
  // paragraph starts at level 0. A style already set is kept.
  off.numbering = NumRef{0, 5};
  off.style = "Quote";
  apply_list_numbering(9, off);
  EXPECT_EQ(off.numbering, (NumRef{9, 0}));
  EXPECT_EQ(off.style, "Quote");

  const std::vector<std::string> ids{"Heading1", "Heading2"};
  // ListParagraph isn't among the ids, so the paragraph takes the first one and loses its direct
  // numbering. A style that is among them stays, and an empty id list leaves nothing to choose, so
  // the style is cleared.
  restyle_for_heading_list(ids, p);
  EXPECT_EQ(p.style, "Heading1");
  EXPECT_FALSE(p.numbering);
  EXPECT_EQ(p.indent_right, 7.0f);
  ParaProps h2;
  h2.style = "Heading2";
  restyle_for_heading_list(ids, h2);
  EXPECT_EQ(h2.style, "Heading2");
  restyle_for_heading_list({}, h2);
  EXPECT_FALSE(h2.style);

  Paragraph para;
  para.props.mut().numbering = NumRef{4, 0};
  para.props.mut().style = "Heading2";
  const std::vector<std::uint32_t> lists{3, 4};
  EXPECT_TRUE(paragraph_in_lists(para, lists));
  EXPECT_FALSE(paragraph_in_lists(para, std::vector<std::uint32_t>{3}));
  EXPECT_TRUE(paragraph_style_in(para, ids));
  EXPECT_FALSE(paragraph_style_in(para, std::vector<std::string>{"heading2"}));
}

TEST(ListDefine, DefaultLevelsAndMerging) {
  Session s;
  load(s, "a");
  const auto r = s.execute("list.define", J(R"({"levels": []})"));
  ASSERT_TRUE(r);
  const std::uint32_t num = (*r)["num"].get<std::uint32_t>();
  const auto levels = s.list_levels(num);
  ASSERT_TRUE(levels);
  const NumFormat formats[3] = {NumFormat::Decimal, NumFormat::LowerLetter, NumFormat::LowerRoman};
  for (std::uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ((*levels)[i].format, formats[i % 3]);
    EXPECT_EQ((*levels)[i].text, "%" + std::to_string(i + 1) + ".");
    // Indent minus hanging is where the number itself begins, and it moves 36 for each level: 18
    // at index 0, 54 at index 1, 306 at index 8.
    EXPECT_EQ((*levels)[i].indent - (*levels)[i].hanging, 36.0f * float(i + 1) - 18);
  }
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{num, 0}));
  EXPECT_EQ(props_of(s, 0).style, "ListParagraph");
}

TEST(ListDefine, LevelObjects) {
  struct Case {
    const char* object;
    std::uint32_t index;
    const char* key;
    JsonValue read_back;
  };
  // Numbers out of range are brought to the nearest limit. A restartAfter equal to the level's
  // index reads back as null, so 1 gives null at index 1 but stays 1 at index 2. Moving alignedAt
  // or indentAt leaves the other in place: the default level 0 has 18 and 36, and setting
  // alignedAt to 10 still reports indentAt 36. Where `follow` and `align` come together, the bad
  // align reads as left while the good follow is kept.
  const std::vector<Case> cases = {
      {R"({"start": -3})", 0, "start", 1},
      {R"({"start": 99999})", 0, "start", 32767},
      {R"({"start": 2.9})", 0, "start", 2},
      {R"({"restartAfter": 1})", 1, "restartAfter", nullptr},
      {R"({"restartAfter": 1})", 2, "restartAfter", 1},
      {R"({"restartAfter": 0})", 2, "restartAfter", 0},
      {R"({"restartAfter": 12})", 2, "restartAfter", 8},
      {R"({"restartAfter": 2.0})", 2, "restartAfter", nullptr},
      {R"({"alignedAt": 10})", 0, "indentAt", 36},
      {R"({"alignedAt": 10})", 0, "alignedAt", 10},
      {R"({"indentAt": 50})", 0, "alignedAt", 18},
      {R"({"indentAt": 5000})", 0, "indentAt", 1584},
      {R"({"tabAt": -2000})", 0, "tabAt", -1584},
      {R"({"color": "#ff8000"})", 0, "color", "FF8000"},
      {R"({"color": "orange"})", 0, "color", nullptr},
      {R"({"format": "Decimal"})", 1, "format", "decimal"},
      {R"({"format": "upperRoman"})", 1, "format", "upperRoman"},
      {R"({"font": "   "})", 0, "font", nullptr},
      {R"({"follow": "space", "align": "middle"})", 0, "follow", "space"},
      {R"({"follow": "space", "align": "middle"})", 0, "align", "left"},
      {R"({"style": ""})", 0, "style", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(c.index));
    Level level = default_list_level(c.index);
    merge_level_json(level, c.index, J(c.object));
    EXPECT_EQ(level_to_json(level, c.index)[c.key], c.read_back);
  }
  Level colored = default_list_level(0);
  merge_level_json(colored, 0, J(R"({"color": "#ff8000"})"));
  merge_level_json(colored, 0, J(R"({"color": null})"));
  EXPECT_FALSE(colored.chr.color);
  EXPECT_EQ(level_to_json(default_list_level(0), 0).size(), 15u);
}

TEST(ListDefine, OnlyObjectsChangeLevelsAndNamesAreCut) {
  Session s;
  load(s, "a");
  const std::string long_name(70, 'n');
  // The string "x" holds its place in the array without changing anything: level 0 keeps its
  // default, and the two objects after it land on levels 1 and 2.
  const auto r = s.execute("list.define", JsonValue{{"levels", J(R"~(["x", {"format": "upperRoman"}, {"text": "%3)"}])~")},
                                                    {"name", long_name}});
  ASSERT_TRUE(r);
  const std::uint32_t num = (*r)["num"].get<std::uint32_t>();
  EXPECT_EQ(level_of(s, num, 0), default_list_level(0));
  EXPECT_EQ(level_of(s, num, 1).format, NumFormat::UpperRoman);
  EXPECT_EQ(level_of(s, num, 2).text, "%3)");
  EXPECT_EQ(s.document().numbering->abstract_for(num)->name, std::string(64, 'n'));

  const auto unnamed = s.execute("list.define", J(R"({"levels": [], "name": "   ", "apply": 0})"));
  ASSERT_TRUE(unnamed);
  EXPECT_FALSE(s.document().numbering->abstract_for((*unnamed)["num"].get<std::uint32_t>())->name);
  EXPECT_EQ(props_of(s, 0).numbering->num, (*unnamed)["num"].get<std::uint32_t>());  // 0 is no boolean: applied
}

TEST(ListDefine, RedefinesInPlace) {
  Session s;
  load(s, "a\nb");
  auto list = s.state().document.numbering.mut().add_list(ListTemplate{ListTemplate::Kind::Numbered, 0});
  ASSERT_TRUE(list);
  auto other = s.state().document.numbering.mut().restart(*list);  // a second instance on the same definition
  ASSERT_TRUE(other);
  Level override_level = default_list_level(1);
  override_level.text = "<%2>";
  for (Num& n : s.state().document.numbering.mut().nums) {
    if (n.id == *list) n.level_overrides = {{1, override_level}};
  }
  mut_props(s, 1).numbering = NumRef{*other, 0};
  // Paragraph 1 uses the second instance, which the command below doesn't name. Its revision must
  // change all the same, because both instances share the definition that is being changed.
  const std::uint64_t rev = s.document().paragraph_at(at(1))->rev;
  ASSERT_TRUE(s.execute("list.define", JsonValue{{"num", *list}, {"levels", J(R"([{"start": 5}])")}, {"apply", false}}));
  EXPECT_EQ(level_of(s, *list, 0).start, 5u);
  EXPECT_EQ(level_of(s, *list, 1).text, "<%2>");  // the override in effect became the definition
  // Once folded into the definition, the override is removed from the instance; left there, it
  // would go on hiding later changes to level 1.
  EXPECT_TRUE(s.document().numbering->num(*list)->level_overrides.empty());
  EXPECT_EQ(level_of(s, *other, 0).start, 5u);
  EXPECT_NE(s.document().paragraph_at(at(1))->rev, rev);
  EXPECT_FALSE(props_of(s, 0).numbering);

  EXPECT_EQ(error_of(s.execute("list.define", J(R"({"num": 999, "levels": []})"))), "bad parameters: no such list");
  EXPECT_EQ(error_of(s.execute("list.define", J(R"({"levels": {}})"))), "bad parameters: `levels` (array) is required");
  // A `num` given as text isn't taken as a list id. The call doesn't fail but makes a new list.
  const auto by_text = s.execute("list.define", J(R"({"num": "1", "levels": []})"));
  ASSERT_TRUE(by_text);
  EXPECT_NE((*by_text)["num"], *list);
}

TEST(ListDefine, LinksStylesAndKeepsOtherStyles) {
  Session s;
  load(s, "a\nb\nc");
  mut_props(s, 1).style = "Heading2";
  mut_props(s, 2).numbering = NumRef{1, 3};
  select(s, at(0), at(2, 1));
  // `heading 1` finds the style with the id Heading1 and links it to level 0; a name that matches
  // no style is stored on its level without an error.
  const auto r = s.execute("list.define", J(R"({"levels": [{"style": "heading 1"}, {}, {"style": "NoSuchStyle"}]})"));
  ASSERT_TRUE(r);
  const std::uint32_t num = (*r)["num"].get<std::uint32_t>();
  EXPECT_EQ(s.document().styles->get("Heading1")->para.numbering, (NumRef{num, 0}));
  EXPECT_EQ(level_of(s, num, 0).style, "heading 1");
  EXPECT_EQ(level_of(s, num, 2).style, "NoSuchStyle");
  // Linking level 0 to a heading style doesn't turn plain paragraphs into headings: the first one
  // gets ListParagraph, and the one that already has Heading2 keeps it.
  EXPECT_EQ(props_of(s, 0).style, "ListParagraph");
  EXPECT_EQ(props_of(s, 1).style, "Heading2");
  EXPECT_EQ(props_of(s, 2).numbering, (NumRef{num, 3}));
}

TEST(ListGet, ReportsTheCaretsList) {
  Session s;
  load(s, "plain\nstyled");
  EXPECT_EQ(error_of(s.execute("list.get", JsonValue::object())), "not in a list");
  const auto made = s.execute("list.multilevelPreset", J(R"({"preset": "headings"})"));
  ASSERT_TRUE(made);
  const std::uint32_t num = (*made)["num"].get<std::uint32_t>();
  select(s, at(1), at(1));
  mut_props(s, 1) = ParaProps{};
  mut_props(s, 1).style = "Heading3";  // numbered only through its style
  const auto got = s.execute("list.get", JsonValue::object());
  ASSERT_TRUE(got);
  // The caret's paragraph has no reference of its own, so the list is found through its style, and
  // the report covers nine levels, not just the one in use.
  EXPECT_EQ((*got)["num"], num);
  ASSERT_EQ((*got)["levels"].size(), 9u);
  EXPECT_EQ((*got)["levels"][2]["text"], "%1.%2.%3");
  EXPECT_EQ((*got)["levels"][2]["alignedAt"], 0);
  EXPECT_EQ(error_of(s.execute("list.get", J(R"({"num": 4242})"))), "bad parameters: no such list");
}

TEST(ListPresets, LevelSets) {
  const auto article = preset_list_levels("article");
  ASSERT_TRUE(article);
  for (std::uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*article)[i].legal, i == 1);
    EXPECT_EQ((*article)[i].style, "Heading" + std::to_string(i + 1));
    EXPECT_EQ((*article)[i].indent, (*article)[i].hanging);
  }
  EXPECT_EQ((*article)[1].text, "Section %1.%2");
  EXPECT_EQ((*article)[1].format, NumFormat::DecimalZero);
  // EXPECT_EQ compares floats exactly, so 43.2 is written as a float sum; a literal could round
  // differently.
  EXPECT_EQ((*article)[3].indent, 36.0f + 7.2f);
  const auto headings = preset_list_levels("headings");
  EXPECT_EQ((*headings)[2].text, "%1.%2.%3");
  EXPECT_EQ((*headings)[2].indent, 36.0f);
  EXPECT_EQ((*preset_list_levels("outlineHeadings"))[8].indent, 324.0f);
  const auto chapter = preset_list_levels("chapter");
  EXPECT_EQ((*chapter)[0].text, "Chapter %1");
  for (std::uint32_t i = 1; i < 9; ++i) EXPECT_EQ((*chapter)[i].format, NumFormat::None);
  EXPECT_FALSE(preset_list_levels("Chapter"));

  // A list that lacks levels gets the default ones.
  Numbering numbering;
  auto id = numbering.add({default_list_level(0), default_list_level(1)}, std::nullopt);
  ASSERT_TRUE(id);
  const auto levels = effective_list_levels(numbering, *id);
  ASSERT_TRUE(levels);
  ASSERT_EQ(levels->size(), 9u);
  EXPECT_EQ((*levels)[5], default_list_level(5));
  EXPECT_FALSE(effective_list_levels(numbering, *id + 1));
}

TEST(ListPresets, ChapterNumbersHeadingOneOnly) {
  Session s;
  load(s, "intro\nChapter\nSection");
  // The caret's paragraph starts with a direct reference to another list. The preset makes it a
  // Heading1 and removes that reference, so its number comes through the style.
  mut_props(s, 0).numbering = NumRef{3, 0};
  mut_props(s, 1).style = "Heading1";
  mut_props(s, 2).style = "Heading2";
  const auto r = s.execute("list.multilevelPreset", J(R"({"preset": "chapter"})"));
  ASSERT_TRUE(r);
  const std::uint32_t num = (*r)["num"].get<std::uint32_t>();
  EXPECT_EQ(props_of(s, 0).style, "Heading1");
  EXPECT_FALSE(props_of(s, 0).numbering);
  // All nine heading styles are linked, Heading1 to level 0 and Heading9 to level 8, though the
  // levels below the first have no number format.
  for (std::uint32_t n = 1; n <= 9; ++n) {
    const Style* st = s.document().styles->get("Heading" + std::to_string(n));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->para.numbering, (NumRef{num, static_cast<std::uint8_t>(n - 1)}));
  }
  EXPECT_FALSE(s.document().numbering->has_label(num, 1));
  ListCounters counters;
  // label_text moves the counter on at each call, so asking twice for the same level gives 1 and
  // then 2.
  EXPECT_EQ(s.document().numbering->label_text(counters, num, 0)->first, "Chapter 1");
  EXPECT_EQ(s.document().numbering->label_text(counters, num, 0)->first, "Chapter 2");

  // An unknown string, even the empty one, is answered with the valid names, while a preset that
  // isn't a string is refused as if it were left out.
  EXPECT_EQ(error_of(s.execute("list.multilevelPreset", J(R"({"preset": ""})"))),
            "bad parameters: `preset` must be headings, article, outlineHeadings or chapter");
  EXPECT_EQ(error_of(s.execute("list.multilevelPreset", J(R"({"preset": 1})"))),
            "bad parameters: `preset` (string) is required");
}

}  // namespace
}  // namespace tavix::word
