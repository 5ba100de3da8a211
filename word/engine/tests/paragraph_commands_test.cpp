// The paragraph family's shared machinery (which paragraphs a selection
// covers, the caret paragraph, heading styles on demand) and the direct
// formatting commands.
#include <gtest/gtest.h>

#include "word/engine/detail/paragraphs.h"
#include "word/engine/tests/paragraph_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace paratest;

// Lists the body paragraphs, table cells included, whose own keep_next is true; an unset value
// counts as false. The list can be compared directly with the paths a command was meant to reach.
std::vector<IndexPath> kept_next(const Session& s) {
  std::vector<IndexPath> out;
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body())) {
    if (s.document().paragraph_at_path(StoryRef::body(), path)->props->keep_next.value_or(false)) out.push_back(path);
  }
  return out;
}

// A non-empty selection that ends at offset 0 leaves that last paragraph out: from (0, 1) to (3,
// 0) everything up to the table's last cell is covered, but not block 3. A caret at offset 0 still
// covers its own paragraph. Cells are taken in reading order, so going from r0c0 to r1c0 includes
// r0c1 and leaves out r1c1.
TEST(ParagraphSelection, CoveredParagraphs) {
  struct Case {
    const char* name;
    Pos anchor, focus;
    std::vector<IndexPath> want;
  };
  // Body: p0, p1, a 2 x 2 table at block 2, p3, p4.
  const std::vector<Case> cases = {
      {"caret", at(1, 1), at(1, 1), {{1}}},
      {"stops at offset 0", at(0, 1), at(3, 0), {{0}, {1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {2, 1, 1, 0}}},
      {"offset 0 to offset 0 of one paragraph", at(1, 0), at(1, 0), {{1}}},
      {"across the table", at(1, 1), at(3, 1),
       {{1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {2, 1, 1, 0}, {3}}},
      {"backwards", at(3, 1), at(1, 1), {{1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {2, 1, 1, 0}, {3}}},
      {"cell to cell", Pos{StoryRef::body(), {2, 0, 0, 0}, 0}, Pos{StoryRef::body(), {2, 1, 0, 0}, 2},
       {{2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // The text has four lines, and the table inserted at block 2 pushes p3 and p4 to blocks 3 and
    // 4. A cell path reads block, row, column, then block inside the cell, so {2, 0, 1, 0} is the
    // first paragraph of r0c1.
    load(s, "p0\np1\np3\np4");
    insert_table(s, 2);
    select(s, c.anchor, c.focus);
    EXPECT_EQ(s.selected_paragraph_paths(), c.want);
    // The query and the command must agree. Running keepNext with an explicit true and collecting
    // the flagged paragraphs has to give the same list, including for the backwards selection.
    ASSERT_TRUE(s.execute("para.keepNext", J(R"({"value": true})")));
    EXPECT_EQ(kept_next(s), c.want);
  }
}

// In a table a column block covers just its own column. The ordinary selection between the same
// two ends would also take in the first-column cells of rows 1 and 2.
TEST(ParagraphSelection, ColumnBlocks) {
  // Rows inside table cells: one paragraph a row. Rows of plain text: the
  // ordinary selection between the block's ends.
  Session s;
  load(s, "p0\np1\np2");
  insert_table(s, 1, 3, 2);  // p0, table, p1, p2
  const Pos a{StoryRef::body(), {1, 0, 1, 0}, 0}, b{StoryRef::body(), {1, 2, 1, 0}, 2};
  select(s, a, b);
  // The block records the selection it was made for, so select has to run first. Each row is a
  // start and end pair; here they are the three cells of column 1.
  s.state().block_selection = BlockSelection{s.selection(), {{a, Pos{a.story, a.path, 2}},
                                                   {Pos{a.story, {1, 1, 1, 0}, 0}, Pos{a.story, {1, 1, 1, 0}, 2}},
                                                   {Pos{a.story, {1, 2, 1, 0}, 0}, b}}, false};
  EXPECT_EQ(s.selected_paragraph_paths(), (std::vector<IndexPath>{{1, 0, 1, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}}));

  select(s, at(2, 0), at(3, 1));
  // Both rows are plain text, so the result is the ordinary one. Block 3 is covered because the
  // selection ends at offset 1 there, not at offset 0.
  s.state().block_selection = BlockSelection{s.selection(), {{at(2, 0), at(2, 1)}, {at(3, 0), at(3, 1)}}, false};
  EXPECT_EQ(s.selected_paragraph_paths(), (std::vector<IndexPath>{{2}, {3}}));
  s.state().selection = Selection::collapsed_at(at(0));  // the block no longer belongs to the selection
  // The two-row block is still stored at this point, but its recorded selection differs from the
  // current one. It is ignored, and the caret's own paragraph is the answer.
  EXPECT_EQ(s.selected_paragraph_paths(), (std::vector<IndexPath>{{0}}));
}

// With the anchor in a header and the focus in the body there is no range to cover. The command
// still succeeds and reports the unchanged selection, so callers must not expect an error here.
TEST(ParagraphSelection, EndsInDifferentStoriesChangeNothing) {
  Session s;
  load(s, "one");
  auto part = s.state().document.add_part(PartKind::header, BlockList{Block::shared(Paragraph::from_text("head", {}))});
  ASSERT_TRUE(part);
  select(s, Pos{StoryRef::of_part(*part), {0}, 0}, at(0, 2));
  const auto report = s.execute("para.keepNext", J(R"({"value": true})"));
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, s.selection_value());
  EXPECT_TRUE(kept_next(s).empty());
}

// Properties are read from the paragraph that the focus end covers. Going from (0, 0) to (2, 0)
// drops paragraph 2, so the centred paragraph 1 answers instead of the right-aligned one. The
// reversed selection has its focus in paragraph 0, which stores no alignment and so reads as Left.
TEST(ParagraphSelection, CaretParagraphIsTheLastCoveredOne) {
  Session s;
  load(s, "a\nb\nc");
  mut_props(s, 1).align = Align::Center;
  mut_props(s, 2).align = Align::Right;
  select(s, at(0, 0), at(2, 0));
  EXPECT_EQ(s.caret_para_props().align, Align::Center);
  select(s, at(2, 0), at(0, 0));  // the focus is the start: its own paragraph
  EXPECT_EQ(s.caret_para_props().align, Align::Left);
}

TEST(ParagraphSelection, HeadingStylesComeFromTheBuiltInSheet) {
  Session s;
  StyleSheet sheet = *s.document().styles;
  // Matching on the prefix removes Heading2 together with any style whose id continues it, such as
  // Heading2Char, so both have to be brought back by the call below.
  std::erase_if(sheet.styles, [](const Style& st) { return st.id.starts_with("Heading2"); });
  s.state().document.styles = Cow<StyleSheet>(sheet);
  // The flag is cleared after the sheet is replaced, so that a true value later can come only from
  // ensure_heading_style.
  s.state().modified = false;
  EXPECT_EQ(ensure_heading_style(s, 2), "Heading2");
  ASSERT_NE(s.document().styles->get("Heading2"), nullptr);
  // The companion character style must be present exactly when the default sheet has one, so the
  // test holds whichever way that sheet is built.
  EXPECT_EQ(s.document().styles->get("Heading2Char") != nullptr,
            StyleSheet::make_default().get("Heading2Char") != nullptr);
  EXPECT_TRUE(s.modified());
  const std::size_t count = s.document().styles->styles.size();
  s.state().modified = false;
  // A second call finds the style in place: it adds no duplicate and does not mark the document as
  // modified.
  EXPECT_EQ(ensure_heading_style(s, 2), "Heading2");
  EXPECT_EQ(s.document().styles->styles.size(), count);
  EXPECT_FALSE(s.modified());
  EXPECT_EQ(ensure_heading_style(s, 12), "Heading12");
}

// The stored value follows the reading direction: Left is the start edge and Right the end edge,
// while the commands name sides of the page. In an rtl paragraph alignLeft therefore stores Right.
// Using a command whose alignment is already in effect goes back to the start edge, so alignLeft
// on rtl text that stores Right gives Left, the page's right side.
TEST(ParagraphFormat, AlignmentToggles) {
  struct Case {
    const char* command;
    bool rtl;
    std::optional<Align> before;
    Align stored;
  };
  const Case cases[] = {
      {"para.alignRight", false, Align::Right, Align::Left},  // already right: back to the start edge
      {"para.alignRight", true, std::nullopt, Align::Left},   // the start edge of rtl is the page's right
      {"para.alignRight", false, std::nullopt, Align::Right},
      {"para.alignLeft", true, Align::Right, Align::Left},
      {"para.alignLeft", true, std::nullopt, Align::Right},
      {"para.alignLeft", false, Align::Left, Align::Left},
      {"para.alignCenter", false, Align::Center, Align::Left},
      {"para.alignCenter", true, Align::Justify, Align::Center},
      {"para.justify", false, Align::Justify, Align::Left},
      {"para.distribute", false, std::nullopt, Align::Distribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.rtl ? " rtl" : " ltr"));
    Session s;
    load(s, "a\nb");
    // Both paragraphs start in the same state and both are selected, so the toggle has to reach
    // the whole selection and not just the focus.
    for (std::uint32_t i : {0u, 1u}) {
      mut_props(s, i).bidi = c.rtl;
      mut_props(s, i).align = c.before;
    }
    select(s, at(0), at(1, 1));
    ASSERT_TRUE(s.execute(c.command, JsonValue::object()));
    EXPECT_EQ(props_of(s, 0).align, c.stored);
    EXPECT_EQ(props_of(s, 1).align, c.stored);
  }
}

// The names start and end map straight to the stored Left and Right, even in rtl text. The name
// left means the page side, so it becomes Right when the paragraph is rtl. An unknown name is
// refused and leaves the alignment unset.
TEST(ParagraphFormat, AlignByName) {
  struct Case {
    const char* value;
    bool rtl;
    std::optional<Align> stored;
    const char* error;
  };
  const Case cases[] = {
      {"end", true, Align::Right, nullptr},    {"start", true, Align::Left, nullptr},
      {"left", true, Align::Right, nullptr},   {"left", false, Align::Left, nullptr},
      {"both", false, Align::Justify, nullptr}, {"middle", false, std::nullopt, "bad parameters: unknown alignment `middle`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Session s;
    load(s, "a");
    mut_props(s, 0).bidi = c.rtl;
    const auto r = s.execute("para.align", JsonValue{{"value", c.value}});
    if (c.error) {
      EXPECT_EQ(error_of(r), c.error);
    } else {
      ASSERT_TRUE(r);
    }
    EXPECT_EQ(props_of(s, 0).align, c.stored);
  }
  Session s;
  load(s, "a");
  // A number is reported as a missing string, not as an unknown alignment name.
  EXPECT_EQ(error_of(s.execute("para.align", J(R"({"value": 3})"))), "bad parameters: `value` (string) is required");
}

// With no argument a command sets its own direction; with false it stores the opposite one instead
// of clearing the property. So ltr with false gives bidi true, and rtl with false gives bidi
// false.
TEST(ParagraphFormat, DirectionCommands) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.rtl", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).bidi, true);
  ASSERT_TRUE(s.execute("para.ltr", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).bidi, false);
  ASSERT_TRUE(s.execute("para.ltr", J(R"({"value": false})")));
  EXPECT_EQ(props_of(s, 0).bidi, true);
  ASSERT_TRUE(s.execute("para.rtl", J(R"({"value": false})")));
  EXPECT_EQ(props_of(s, 0).bidi, false);
}

// An indent moves to a neighbouring multiple of the default tab, not by a fixed amount. With a tab
// of 36, an indent of 40 goes in to 72 and out to 36, and 10 goes out to 0. A tab of 0.5 acts as a
// step of 1, so 2.5 goes to 3 or 2.
TEST(ParagraphFormat, IndentSteps) {
  struct Case {
    float tab;
    float from;
    float indented;
    float outdented;
  };
  const Case cases[] = {{36, 0, 36, 0}, {36, 36, 72, 0}, {36, 40, 72, 36}, {36, 10, 36, 0}, {0.5f, 0, 1, 0},
                        {0.5f, 2.5f, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tab << " " << c.from);
    for (const char* command : {"para.indent", "para.outdent"}) {
      Session s;
      load(s, "a");
      s.state().document.settings.default_tab = c.tab;
      mut_props(s, 0).indent_left = c.from;
      ASSERT_TRUE(s.execute(command, JsonValue::object()));
      EXPECT_EQ(props_of(s, 0).indent_left, std::string_view(command) == "para.indent" ? c.indented : c.outdented);
      // The character-based indent ends up as an explicit 0, not unset, next to the new left
      // indent.
      EXPECT_EQ(props_of(s, 0).indent_left_chars, 0.0f);
    }
  }
}

// For a list item the command changes the second number of NumRef, the level, which stays within 0
// to 8. Level 7 goes to 8 and a further press keeps 8. The paragraph's own left indent remains
// unset, and outdenting at level 0 does not take the item out of its list.
TEST(ParagraphFormat, IndentOfAListItemChangesItsLevel) {
  Session s;
  load(s, "a");
  mut_props(s, 0).numbering = NumRef{3, 7};
  ASSERT_TRUE(s.execute("para.indent", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{3, 8}));
  ASSERT_TRUE(s.execute("para.indent", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{3, 8}));
  EXPECT_FALSE(props_of(s, 0).indent_left);
  mut_props(s, 0).numbering = NumRef{3, 0};
  ASSERT_TRUE(s.execute("para.outdent", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).numbering, (NumRef{3, 0}));
}

TEST(ParagraphFormat, HangingIndent) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.hangingIndent", JsonValue::object()));
  // The second press deepens the left indent to 72 but leaves the first line at -36, so the hang
  // itself does not grow. Removing it takes 36 off the left indent and stores a first line of 0.
  ASSERT_TRUE(s.execute("para.hangingIndent", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).indent_left, 72.0f);
  EXPECT_EQ(props_of(s, 0).indent_first, -36.0f);
  ASSERT_TRUE(s.execute("para.removeHanging", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).indent_left, 36.0f);
  EXPECT_EQ(props_of(s, 0).indent_first, 0.0f);
}

// The left indent is capped at 1584, while a negative first line is allowed and means a hanging
// one. Setting the left side also zeroes its character indent, which was 2 here. The right side is
// not among the arguments and keeps its 5.
TEST(ParagraphFormat, IndentsAreClampedAndSidesLeftAlone) {
  Session s;
  load(s, "a");
  mut_props(s, 0).indent_right = 5;
  mut_props(s, 0).indent_left_chars = 2;
  ASSERT_TRUE(s.execute("para.indents", J(R"({"left": 5000, "firstLine": -18})")));
  EXPECT_EQ(props_of(s, 0).indent_left, 1584.0f);
  EXPECT_EQ(props_of(s, 0).indent_left_chars, 0.0f);
  EXPECT_EQ(props_of(s, 0).indent_first, -18.0f);
  EXPECT_EQ(props_of(s, 0).indent_right, 5.0f);
  EXPECT_FALSE(props_of(s, 0).indent_right_chars);  // a side not given keeps its unset character indent
}

// When both atLeast and value are given, atLeast wins. Numbers out of range are clamped, not
// refused: a multiple stays within 0.06 and 132, and an exact height is at least 0.7. A number
// written as a string is refused and stores nothing.
TEST(ParagraphFormat, LineSpacingRules) {
  struct Case {
    const char* args;
    std::optional<LineSpacing> stored;
  };
  const Case cases[] = {
      {R"({"atLeast": 12, "value": 2})", LineSpacing{LineRule::AtLeast, 12}},
      {R"({"value": 0})", LineSpacing{LineRule::Multiple, 0.06f}},
      {R"({"exactly": 0.1})", LineSpacing{LineRule::Exactly, 0.7f}},
      {R"({"value": 500})", LineSpacing{LineRule::Multiple, 132}},
      {R"({"value": "2"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load(s, "a");
    const auto r = s.execute("para.lineSpacing", J(c.args));
    if (!c.stored) {
      EXPECT_EQ(error_of(r), "bad parameters: `value` (number) is required");
    }
    EXPECT_EQ(props_of(s, 0).line_spacing, c.stored);
  }
  Session s;
  load(s, "a");
  // The three shortcuts store a multiple, and each one replaces the spacing left by the one before
  // it.
  for (auto [command, factor] : {std::pair{"para.single", 1.0f}, {"para.oneAndHalf", 1.5f}, {"para.double", 2.0f}}) {
    ASSERT_TRUE(s.execute(command, JsonValue::object()));
    EXPECT_EQ(props_of(s, 0).line_spacing, (LineSpacing{LineRule::Multiple, factor}));
  }
}

// An explicit space before is capped at 1584 and turns off the automatic setting, which would
// otherwise hide it. The automatic setting for space after was never set and stays unset.
TEST(ParagraphFormat, SpacingAndItsToggles) {
  Session s;
  load(s, "a");
  mut_props(s, 0).space_before_auto = true;
  ASSERT_TRUE(s.execute("para.spacing", J(R"({"before": 2000, "after": 3})")));
  EXPECT_EQ(props_of(s, 0).space_before, 1584.0f);
  EXPECT_EQ(props_of(s, 0).space_before_auto, false);  // the explicit value takes effect
  EXPECT_EQ(props_of(s, 0).space_after, 3.0f);
  EXPECT_FALSE(props_of(s, 0).space_after_auto);

  // Despite their names both commands toggle: any space goes to 0, and 0 goes to a default of 12
  // before or 8 after. The first press here therefore removes the 1584 stored above.
  ASSERT_TRUE(s.execute("para.addSpaceBefore", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).space_before, 0.0f);
  ASSERT_TRUE(s.execute("para.addSpaceBefore", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).space_before, 12.0f);
  mut_props(s, 0).space_after = 0;
  ASSERT_TRUE(s.execute("para.removeSpaceAfter", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).space_after, 8.0f);
  ASSERT_TRUE(s.execute("para.removeSpaceAfter", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).space_after, 0.0f);
}

// Without a value, a flag command negates what the focus paragraph itself stores, with unset
// counting as false, and writes that one result to every covered paragraph.
TEST(ParagraphFormat, BreakFlagsFlipTheFocusParagraphsOwnValue) {
  Session s;
  load(s, "a\nb");
  Style keeping;
  keeping.id = keeping.name = "Keeping";
  keeping.para.keep_next = true;
  s.state().document.styles.mut().insert_or_replace(keeping);
  mut_props(s, 0).style = "Keeping";
  ASSERT_TRUE(s.execute("para.keepNext", JsonValue::object()));  // the style is not consulted
  EXPECT_EQ(props_of(s, 0).keep_next, true);
  ASSERT_TRUE(s.execute("para.keepNext", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).keep_next, false);
  select(s, at(0), at(1, 1));
  // The focus paragraph holds true, so the new value is false for both. Paragraph 0 was unset and
  // gets an explicit false; it is not flipped on its own.
  mut_props(s, 1).widow_control = true;
  ASSERT_TRUE(s.execute("para.widowControl", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).widow_control, false);
  EXPECT_EQ(props_of(s, 1).widow_control, false);
  ASSERT_TRUE(s.execute("para.pageBreakBefore", J(R"({"value": true})")));
  EXPECT_EQ(props_of(s, 1).page_break_before, true);
}

// Levels above 9 are clamped and fractions are cut off, so 2.7 stores 2. A negative, missing or
// non-numeric level clears the property, and the command still succeeds.
TEST(ParagraphFormat, OutlineLevel) {
  struct Case {
    const char* args;
    std::optional<std::uint8_t> stored;
  };
  const Case cases[] = {{R"({"level": 12})", 9}, {R"({"level": 2.7})", 2}, {R"({"level": 0})", 0},
                        {R"({"level": -1})", std::nullopt}, {"{}", std::nullopt}, {R"({"level": "3"})", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load(s, "a");
    // Starting from 4 lets the checks tell a cleared level from one that was never touched.
    mut_props(s, 0).outline_level = 4;
    ASSERT_TRUE(s.execute("para.outlineLevel", J(c.args)));
    EXPECT_EQ(props_of(s, 0).outline_level, c.stored);
  }
}

// The onPage values name sides of the page and are resolved for each paragraph by its own
// direction. A right indent of 20 becomes indent_left in the rtl paragraph and indent_right in the
// ltr one.
TEST(ParagraphFormat, SetWithAlignmentAndIndentsOnThePage) {
  Session s;
  load(s, "a\nb");
  mut_props(s, 0).bidi = true;
  select(s, at(0), at(1, 1));
  ASSERT_TRUE(s.execute("para.set", J(R"({"props": {}, "onPage": {"right": 20, "align": "left"}})")));
  EXPECT_EQ(props_of(s, 0).indent_left, 20.0f);
  EXPECT_EQ(props_of(s, 0).align, Align::Right);
  EXPECT_EQ(props_of(s, 1).indent_right, 20.0f);
  EXPECT_EQ(props_of(s, 1).align, Align::Left);

  // The props must be applied before onPage is resolved. Paragraph 1 turns rtl in this same
  // command, so page left has to be stored as Right; resolving it against the old direction would
  // give Left.
  ASSERT_TRUE(s.execute("para.set", J(R"({"props": {"bidi": true}, "onPage": {"align": "left"}})")));
  EXPECT_EQ(props_of(s, 1).bidi, true);
  EXPECT_EQ(props_of(s, 1).align, Align::Right);
}

// All arguments are checked before anything is written. The last case shows why: its props are
// valid and only onPage is wrong, so checking along the way would leave keepNext applied. A
// refused command adds no undo step either.
TEST(ParagraphFormat, SetRefusesBadArgumentsBeforeAnyChange) {
  for (const char* args : {R"({"props": {"align": "sideways"}})", R"({})", R"({"props": null})",
                           R"({"props": {"keepNext": true}, "onPage": {"align": "up"}})"}) {
    SCOPED_TRACE(args);
    Session s;
    load(s, "a");
    const Document before = s.document();
    const auto r = s.execute("para.set", J(args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params);
    EXPECT_EQ(*s.document().paragraph_at(at(0))->props, *before.paragraph_at(at(0))->props);
    EXPECT_EQ(s.undo_depth(), 0u);
  }
}

TEST(ParagraphFormat, ResetKeepsStyleListAndDropCap) {
  Session s;
  load(s, "a");
  // The checks below use a fresh lookup, so this reference is needed only until the command runs.
  ParaProps& p = mut_props(s, 0);
  p.style = "Heading1";
  p.numbering = NumRef{2, 1};
  p.drop_cap = 1;
  p.indent_left = 30;
  p.keep_next = true;
  // An empty tab list is still a set value, different from unset, so the reset has to clear it for
  // the comparison to hold.
  p.tabs = std::vector<TabStop>{};
  p.bidi = true;
  ASSERT_TRUE(s.execute("para.reset", JsonValue::object()));
  // Comparing whole property sets also catches a direct property that the reset missed, such as
  // bidi.
  ParaProps want;
  want.style = "Heading1";
  want.numbering = NumRef{2, 1};
  want.drop_cap = 1;
  EXPECT_EQ(props_of(s, 0), want);
}

TEST(ParagraphFormat, StyleShortcutsAndTheDialog) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.heading2", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).style, "Heading2");
  ASSERT_TRUE(s.execute("para.normal", JsonValue::object()));
  // Normal may be stored by name or as no style at all; the test accepts either.
  EXPECT_EQ(props_of(s, 0).style.value_or("Normal"), "Normal");
  EXPECT_EQ(error_of(s.execute("para.style", JsonValue::object())), "bad parameters: `style` (string) is required");

  // Opening the dialog only queues a request for the interface. It changes no text, so the undo
  // depth must stay the same.
  const auto depth = s.undo_depth();
  ASSERT_TRUE(s.execute("para.dialog", JsonValue::object()));
  ASSERT_EQ(s.ui_requests().size(), 1u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"open": "paragraph"})"));
  EXPECT_EQ(s.undo_depth(), depth);
}

TEST(ParagraphFormat, EveryChangedParagraphGetsAFreshStamp) {
  Session s;
  load(s, "a\nb\nc");
  // Looks the paragraph up again on each call, so the value comes from the document as it is now
  // and not from before the command.
  const auto rev = [&](std::uint32_t i) { return s.document().paragraph_at(at(i))->rev; };
  const std::uint64_t r0 = rev(0), r1 = rev(1), r2 = rev(2);
  select(s, at(0), at(1, 1));
  ASSERT_TRUE(s.execute("para.alignCenter", JsonValue::object()));
  EXPECT_NE(rev(0), r0);
  EXPECT_NE(rev(1), r1);
  // An unselected paragraph must keep its stamp; otherwise an edit would look as if it had touched
  // the whole document.
  EXPECT_EQ(rev(2), r2);
  ASSERT_TRUE(s.undo_step());
  EXPECT_FALSE(props_of(s, 0).align);
}

}  // namespace
}  // namespace tavix::word
