// The style inspector's report and clearing formatting levels.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

// Returns a mutable reference into the session's live document, so tests can set formatting
// directly instead of through a command. The block must exist, because both the lookup result and
// the pointer inside it are dereferenced unchecked.
Paragraph& inspector_para(Session& s, std::uint32_t block) {
  return **s.state().document.paragraph_at_or_err(StoryRef::body(), {block});
}

// The first pair is the anchor and the second the focus, so passing the later position first makes
// a backward selection and passing equal pairs makes a caret. The ASSERT here returns from this
// helper only; the calling test records the failure but goes on.
void inspector_select(Session& s, std::uint32_t block_a, std::uint64_t a, std::uint32_t block_b, std::uint64_t b) {
  JsonValue args = JsonValue::object();
  args["anchor"] = pos_to_json(Pos{StoryRef::body(), {block_a}, a});
  args["focus"] = pos_to_json(Pos{StoryRef::body(), {block_b}, b});
  ASSERT_TRUE(s.execute("select.range", args));
}

TEST(StyleInspector, PaneToggleAndPlainReport) {
  Session s;
  s.load_document(Document::from_plain_text("plain"));
  inspector_select(s, 0, 1, 0, 1);
  auto on = s.execute("styles.inspector", J("{}"));
  ASSERT_TRUE(on);
  EXPECT_EQ((*on)["pane"], true);
  const std::string normal_name = s.document().styles->get("Normal")->name;
  // A plain paragraph reports the style `Normal` with no direct properties, while a run without a
  // character style reports null. The display name is read from the sheet, so the check holds
  // whatever name that style carries.
  EXPECT_EQ((*on)["paragraph"], (JsonValue{{"direct", JsonValue::array()}, {"style", "Normal"}, {"styleName", normal_name}}));
  EXPECT_EQ((*on)["character"], J(R"({"direct": [], "style": null, "styleName": null})"));
  // The string "yes" is not taken as a boolean true: the pane was on, and the call turns it off
  // just as a toggle would.
  auto off = s.execute("styles.inspector", J(R"({"value": "yes"})"));
  ASSERT_TRUE(off);
  EXPECT_EQ((*off)["pane"], false);
  EXPECT_FALSE(s.view().style_inspector);
  // `styles.inspect` gives the report without the `pane` key.
  auto inspect = s.execute("styles.inspect", J("{}"));
  ASSERT_TRUE(inspect);
  EXPECT_FALSE(inspect->contains("pane"));
}

TEST(StyleInspector, ListsOnlyDirectPropertiesThatChangeTheLook) {
  Session s;
  s.load_document(Document::from_plain_text("text"));
  Paragraph& p = inspector_para(s, 0);
  p.props.mut().style = "Quote";
  // Resolved while only the style is set, so `given` holds what Quote itself yields and can serve
  // as the baseline for a direct value that changes nothing.
  const ResolvedPara given = s.document().styles->resolved_para_props_wrapper(*p.props);
  p.props.mut().space_after = given.space_after;  // repeats the style
  // Numbering is set directly, yet the paragraph's direct list is expected to be empty, so the
  // report leaves it out. The same goes for `lang` and `no_proof` on the run below.
  p.props.mut().numbering = NumRef{2, 0};
  ASSERT_TRUE(p.format_range(0, 4, [](CharProps& c) {
    c.lang = "it-IT";
    c.no_proof = true;
    c.bold = true;
    c.style = "Strong";
  }));
  inspector_select(s, 0, 1, 0, 1);
  auto r = s.execute("styles.inspect", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["paragraph"]["style"], "Quote");
  EXPECT_EQ((*r)["paragraph"]["direct"], JsonValue::array());
  EXPECT_EQ((*r)["character"]["style"], "Strong");
  // Strong already gives bold.
  EXPECT_EQ((*r)["character"]["direct"], JsonValue::array());

  // Adding 7 to the old baseline makes the spacing a visible change. The style id is then one the
  // sheet can't resolve, and the report falls back to the id as the style name.
  inspector_para(s, 0).props.mut().space_after = given.space_after + 7;
  inspector_para(s, 0).props.mut().style = "Missing";
  // Italic joins the bold and the Strong style already on the run, and it alone is listed, since
  // Strong doesn't supply it.
  ASSERT_TRUE(inspector_para(s, 0).format_range(0, 4, [](CharProps& c) { c.italic = true; }));
  r = s.execute("styles.inspect", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["paragraph"]["styleName"], "Missing");
  const JsonValue& direct = (*r)["paragraph"]["direct"];
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0]["prop"], "spaceAfter");
  EXPECT_EQ((*r)["character"]["direct"], J(R"([{"prop": "italic", "value": true}])"));
}

TEST(StyleInspector, RangeStartingAtAParagraphEndUsesTheCaretProperties) {
  Session s;
  s.load_document(Document::from_plain_text("ab\ncd"));
  ASSERT_TRUE(inspector_para(s, 1).format_range(0, 2, [](CharProps& c) { c.bold = true; }));
  // The start has no character after it: the caret's (the focus's) typing
  // properties count, not the start paragraph's mark.
  inspector_select(s, 0, 2, 1, 1);
  auto r = s.execute("styles.inspect", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["character"]["direct"], J(R"([{"prop": "bold", "value": true}])"));
  // The same range selected backward: it still starts at the end of "ab", but the focus is now
  // there too, so the bold of the second paragraph no longer counts.
  inspector_select(s, 1, 1, 0, 2);
  r = s.execute("styles.inspect", J("{}"));
  EXPECT_EQ((*r)["character"]["direct"], JsonValue::array());
  // A range starting inside text takes the first selected character's run.
  inspector_select(s, 1, 1, 0, 1);
  r = s.execute("styles.inspect", J("{}"));
  EXPECT_EQ((*r)["character"]["direct"], JsonValue::array());
  // The focus lies in the bold paragraph, but the range starts before "b", which is plain, so the
  // result stays empty in this direction as well.
  inspector_select(s, 0, 1, 1, 1);
  r = s.execute("styles.inspect", J("{}"));
  EXPECT_EQ((*r)["character"]["direct"], JsonValue::array());
}

TEST(StyleInspector, ClearLevels) {
  Session s;
  s.load_document(Document::from_plain_text("one\ntwo"));
  // Both paragraphs get identical formatting, so the second one shows whether a command reaches
  // beyond the selected first paragraph.
  for (std::uint32_t b : {0u, 1u}) {
    Paragraph& p = inspector_para(s, b);
    p.props.mut().style = "Quote";
    p.props.mut().numbering = NumRef{3, 1};
    p.props.mut().indent_left = 20;
    p.props.mut().align = Align::Center;
    ASSERT_TRUE(p.format_range(0, 3, [](CharProps& c) {
      c.style = "Strong";
      c.link = "rId1";
      c.lang = "fr-FR";
      c.bold = true;
      c.font = "Georgia";
      c.size = 20;
    }));
  }
  inspector_select(s, 0, 0, 0, 3);
  ASSERT_TRUE(s.execute("styles.inspectorClear", J(R"({"level": "paragraphFormatting"})")));
  const ParaProps& p0 = *inspector_para(s, 0).props;
  EXPECT_EQ(p0.style, "Quote");
  // Numbering survives along with the style, although it is set on the paragraph itself; indent
  // and alignment are cleared.
  EXPECT_EQ(p0.numbering, (NumRef{3, 1}));
  EXPECT_FALSE(p0.indent_left.has_value());
  EXPECT_FALSE(p0.align.has_value());
  EXPECT_TRUE(inspector_para(s, 1).props->indent_left.has_value());

  ASSERT_TRUE(s.execute("styles.inspectorClear", J(R"({"level": "characterFormatting"})")));
  const CharProps& c0 = *inspector_para(s, 0).runs[0].props;
  // The character style, the link and the language are kept at this level; bold, font and size go.
  EXPECT_EQ(c0.style, "Strong");
  EXPECT_EQ(c0.link, "rId1");
  EXPECT_EQ(c0.lang, "fr-FR");
  EXPECT_FALSE(c0.bold.has_value());
  EXPECT_FALSE(c0.font.has_value());
  EXPECT_FALSE(c0.size.has_value());
  ASSERT_TRUE(s.execute("styles.inspectorClear", J(R"({"level": "characterStyle"})")));
  EXPECT_FALSE(inspector_para(s, 0).runs[0].props->style.has_value());
  ASSERT_TRUE(s.execute("styles.inspectorClear", J(R"({"level": "paragraphStyle"})")));
  EXPECT_FALSE(inspector_para(s, 0).props->style.has_value());
  // The label is read from the newest undo entry, the one left by the `paragraphStyle` clear.
  EXPECT_EQ(s.undo().back()->label, "Clear Formatting Level");

  // A caret: only the typing format changes.
  inspector_select(s, 1, 3, 1, 3);
  ASSERT_TRUE(s.execute("styles.inspectorClear", J(R"({"level": "characterStyle"})")));
  // The text before the caret keeps its Strong style, as no character was selected.
  EXPECT_EQ(inspector_para(s, 1).runs[0].props->style, "Strong");

  EXPECT_EQ(s.execute("styles.inspectorClear", J("{}")).error().display(),
            "bad parameters: `level` (string) is required");
  // Level names are matched with their case: this one differs from `paragraphStyle` only in its
  // capital P.
  EXPECT_EQ(s.execute("styles.inspectorClear", J(R"({"level": "ParagraphStyle"})")).error().display(),
            "bad parameters: unknown level `ParagraphStyle`; expected one of paragraphStyle, paragraphFormatting, "
            "characterStyle, characterFormatting");
}

}  // namespace
}  // namespace tavix::word
