// The accessibility checker through file.accessibility.
#include <gtest/gtest.h>

#include "word/engine/detail/accessibility.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"

namespace tavix::word {
namespace {

using test::at;

// The order of the issues is kept, so comparisons with this list check the order of the reports as
// well as the rules.
std::vector<std::string> rules_of(const JsonValue& issues) {
  std::vector<std::string> out;
  for (const JsonValue& i : issues) out.push_back(i["rule"]);
  return out;
}

// A failed command is recorded as a test failure and gives an empty array, so the calling test can
// go on without reading a missing result.
JsonValue check(Session& s) {
  auto r = s.execute("file.accessibility", JsonValue::object());
  EXPECT_TRUE(r);
  return r ? (*r)["issues"] : JsonValue::array();
}

// A tip alone is enough to make "ok" false. Setting the title directly in the session state clears
// it on the next run.
TEST(Accessibility, EmptyDocumentHasOnlyTheTitleTip) {
  Session s;
  auto r = s.execute("file.accessibility", JsonValue::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ok"], false);
  ASSERT_EQ((*r)["issues"].size(), 1u);
  EXPECT_EQ((*r)["issues"][0], JsonValue({{"fix", "file.properties {title}"},
                                          {"issue", "Document has no title"},
                                          {"kind", "tip"},
                                          {"rule", "docTitle"}}));
  s.state().document.core.title = "Titolo";
  EXPECT_EQ((*s.execute("file.accessibility", JsonValue::object()))["ok"], true);
}

TEST(Accessibility, HeadingsBlankParagraphsAndContrast) {
  // The lines give paragraphs 0 to 9: blanks at 3 to 5 and at 7 and 8, and "Grey" at 9. The run of
  // three is reported at its first paragraph, and the run of two is not.
  Session s(Document::from_plain_text("One\nThree\nFour\n\n\n\nend\n\n\nGrey"));
  s.state().document.core.title = "T";
  const auto heading = [&](std::uint32_t para, std::uint8_t level) {
    auto p = s.state().document.paragraph_at_or_err(at(para, 0));
    ASSERT_TRUE(p);
    (*p)->props.mut().outline_level = level;
  };
  // Outline levels count from 0, so these are headings 1, 3 and 4. The step from 1 to 3 is
  // reported, and the step from 3 to 4 is not.
  heading(0, 0);
  heading(1, 2);
  heading(2, 3);
  auto grey = s.state().document.paragraph_at_or_err(at(9, 0));
  ASSERT_TRUE(grey);
  // This grey on white has a contrast of about 4.48:1, which falls short of 4.5:1 although the
  // message rounds it to the same figure.
  ASSERT_TRUE((*grey)->format_range(0, 4, [](CharProps& c) {
    c.color = Color::of(Rgb{0x77, 0x77, 0x77});
    c.size = 12;
  }));
  const JsonValue issues = check(s);
  ASSERT_EQ(rules_of(issues), (std::vector<std::string>{"headingOrder", "blankParagraphs", "contrast"}));
  EXPECT_EQ(issues[0]["issue"], "Heading level skipped (Heading 3 after Heading 1)");
  EXPECT_EQ(issues[0]["where"], JsonValue::array({1}));
  EXPECT_EQ(issues[1]["issue"], "3 empty paragraphs in a row");
  EXPECT_EQ(issues[1]["where"], JsonValue::array({3}));
  EXPECT_EQ(issues[2]["kind"], "tip");
  EXPECT_EQ(issues[2]["issue"], "Text is hard to read: contrast 4.5:1, 4.5:1 needed");
  // The same grey at 18 pt passes.
  ASSERT_TRUE((*s.state().document.paragraph_at_or_err(at(9, 0)))->format_range(0, 4, [](CharProps& c) { c.size = 18; }));
  EXPECT_EQ(rules_of(check(s)), (std::vector<std::string>{"headingOrder", "blankParagraphs"}));
}

TEST(Accessibility, PicturesAndTheirActions) {
  Session s(Document::from_plain_text("x"));
  s.state().document.core.title = "T";
  InlineObject::Image picture;
  // Alternative text made only of spaces counts as missing.
  picture.alt = "  ";
  picture.float_.wrap = WrapKind::Square;
  ASSERT_TRUE(s.state().document.insert_object(at(0, 1), InlineObject(picture), CharProps{}));
  const JsonValue issues = check(s);
  ASSERT_EQ(rules_of(issues), (std::vector<std::string>{"altText", "floating"}));
  EXPECT_EQ(issues[0]["kind"], "error");
  EXPECT_EQ(issues[0]["what"], "picture");
  EXPECT_EQ(issues[0]["action"]["command"], "object.altText");
  EXPECT_EQ(issues[1]["action"], JsonValue({{"label", "In Line with Text"},
                                            {"command", "arrange.wrap"},
                                            {"params", {{"wrap", "inline"}}}}));
  // The picture went in after "x" at offset 1, and the focus is at 4, so the picture takes up
  // three offsets.
  EXPECT_EQ(issues[0]["select"]["focus"]["off"], 4);
  // Marked decorative: nothing, even floating.
  picture.float_.alt.decorative = true;
  // The first session holds its own copy of the picture, so the changed one needs a new document.
  // Its alternative text is still blank, which shows that the decorative mark alone silences both
  // rules.
  Session d(Document::from_plain_text("x"));
  d.state().document.core.title = "T";
  ASSERT_TRUE(d.state().document.insert_object(at(0, 1), InlineObject(picture), CharProps{}));
  EXPECT_TRUE(check(d).empty());
}

TEST(Accessibility, Tables) {
  Session s;
  s.state().document.core.title = "T";
  Table t = Table::new_grid(3, 2, 200);
  // Replaces the cell's blocks with one paragraph. Text goes only into the first column of rows 0
  // and 2, which leaves row 1 and column 1 without any.
  const auto put = [&](std::size_t r, std::size_t c, std::string_view text) {
    t.rows[r].cells[c].blocks = BlockList{Block::shared(Paragraph::from_text(text, CharProps{}))};
  };
  put(0, 0, "a");
  put(2, 0, "b");
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {0}, Block(std::move(t))));
  const JsonValue issues = check(s);
  // Row 2 and column 2 are empty.
  EXPECT_EQ(rules_of(issues), (std::vector<std::string>{"tableAltText", "tableHeader", "blankRow", "blankColumn"}));
  // Messages count rows and columns from 1, while paths count from 0.
  EXPECT_EQ(issues[2]["issue"], "Row 2 of a table is empty: it looks like spacing");
  EXPECT_EQ(issues[3]["issue"], "Column 2 of a table is empty: it looks like spacing");
  // The path reads table, row, cell, block, so this is the top cell of the empty column.
  EXPECT_EQ(issues[3]["pos"]["path"], JsonValue::array({0, 0, 1, 0}));
}

}  // namespace
}  // namespace tavix::word
