// Applying styles, the style lists and flags, creating, modifying and
// deleting styles, and updating a style to match the selection.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/styles.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/tests/style_fixture.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;
using test::named_style;

// The outer dereference unwraps the lookup result and the inner one the pointer inside it, so
// `block` must name an existing body paragraph. Writes through the reference go straight into the
// session state and not through a command, which lets a test build direct formatting by hand.
// Tests fetch the paragraph again after running a command and don't reuse an older reference.
Paragraph& para_mut(Session& s, std::uint32_t block) {
  return **s.state().document.paragraph_at_or_err(StoryRef::body(), {block});
}
// The lookup result is dereferenced unchecked, so the block index must exist in the body story.
const Paragraph& para(const Session& s, std::uint32_t block) {
  return *s.document().paragraph_at_path(StoryRef::body(), {block});
}

// Has to return void, because a gtest ASSERT leaves the enclosing function with a plain return. A
// failed selection therefore ends only this helper: the failure is recorded, but the calling test
// runs on. Equal anchor and focus give a caret.
void select(Session& s, std::uint32_t block_a, std::uint64_t a, std::uint32_t block_b, std::uint64_t b) {
  JsonValue args = JsonValue::object();
  args["anchor"] = pos_to_json(Pos{StoryRef::body(), {block_a}, a});
  args["focus"] = pos_to_json(Pos{StoryRef::body(), {block_b}, b});
  ASSERT_TRUE(s.execute("select.range", args));
}

// Three paragraphs "one", "two", "three", the caret at the start of the first.
void load_three(Session& s) {
  s.load_document(Document::from_plain_text("one\ntwo\nthree"));
  select(s, 0, 0, 0, 0);
}

TEST(StyleApply, FindsByIdFirstThenNameIgnoringAsciiCase) {
  Session s;
  load_three(s);
  // No style has the id "heading 1", so the match comes from the name, and the paragraph stores
  // the id that belongs to it, not the text passed in.
  ASSERT_TRUE(apply_paragraph_style(s, "heading 1"));
  EXPECT_EQ(para(s, 0).props->style, "Heading1");
  // "Beta" is one style's id and another (earlier) style's name: the id wins.
  s.state().document.styles.mut().insert_or_replace(named_style("Alpha", "Beta"));
  s.state().document.styles.mut().insert_or_replace(named_style("Beta", "Gamma"));
  ASSERT_TRUE(apply_paragraph_style(s, "Beta"));
  EXPECT_EQ(para(s, 0).props->style, "Beta");
  // Ids are matched with their exact case: "BETA" is no id, so the lookup goes on to names, where
  // case is ignored, and reaches Alpha, whose name is "Beta".
  ASSERT_TRUE(apply_paragraph_style(s, "BETA"));
  EXPECT_EQ(para(s, 0).props->style, "Alpha");
  EXPECT_EQ(error_of(apply_paragraph_style(s, "Nope")), "bad parameters: no style `Nope`");
  // A missing key and a value of the wrong type give the same message.
  EXPECT_EQ(error_of(para_style_run(s, J("{}"))), "bad parameters: `style` (string) is required");
  EXPECT_EQ(error_of(para_style_run(s, J(R"({"style": 3})"))), "bad parameters: `style` (string) is required");
}

TEST(StyleApply, ListNumberingByStyle) {
  struct Case {
    std::string style;
    std::optional<NumRef> before;
    std::optional<NumRef> after;
  };
  // Each row gives the style applied, the direct numbering before and the direct numbering
  // expected after. Normal, Heading2 and Title drop a {3, n} reference, Quote keeps it. {0, 0}
  // survives Normal but not a style that brings numbering of its own.
  const Case cases[] = {
      {"Normal", NumRef{3, 0}, std::nullopt},
      {"Normal", NumRef{0, 0}, NumRef{0, 0}},
      {"Heading2", NumRef{3, 1}, std::nullopt},
      {"Title", NumRef{3, 1}, std::nullopt},
      {"Quote", NumRef{3, 0}, NumRef{3, 0}},
      {"Numbered", NumRef{3, 0}, std::nullopt},
      {"Numbered", NumRef{0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Session s;
    load_three(s);
    Style numbered = named_style("Numbered", "Numbered");
    // The style carries numbering itself, so the paragraph's direct reference must go, whatever it
    // was. The expected value is empty and not {7, 0}: the style's numbering is not copied onto
    // the paragraph.
    numbered.para.numbering = NumRef{7, 0};
    s.state().document.styles.mut().insert_or_replace(numbered);
    para_mut(s, 0).props.mut().numbering = c.before;
    ASSERT_TRUE(apply_paragraph_style(s, c.style));
    EXPECT_EQ(para(s, 0).props->style, c.style);
    EXPECT_EQ(para(s, 0).props->numbering, c.after);
  }
}

TEST(StyleApply, ParagraphStyleDropsRunFontsOnlyWithinOneParagraph) {
  for (const bool span : {false, true}) {
    SCOPED_TRACE(span);
    Session s;
    load_three(s);
    // Both paragraphs get the same direct formatting in either round, so the extent of the
    // selection is the one thing that differs between the two.
    for (std::uint32_t b : {0u, 1u}) {
      Paragraph& p = para_mut(s, b);
      ASSERT_TRUE(p.format_range(0, p.text.size(), [](CharProps& c) {
        c.font = "Georgia";
        c.font_ea = "MS Mincho";
        c.size = 20;
        c.size_cs = 20;
        c.color = Color::of(Rgb{255, 0, 0});
        c.bold = true;
      }));
      // The paragraph mark holds character properties apart from the runs, so it needs its own
      // size for the check at the end.
      p.mark.mut().size = 20;
    }
    // Without a span just the "n" of "one" is selected, yet the checks below cover each run of the
    // paragraph: the style works on the whole paragraph, not on the selected characters.
    if (span) select(s, 0, 1, 1, 2);
    else select(s, 0, 1, 0, 2);
    ASSERT_TRUE(apply_paragraph_style(s, "Heading1"));
    const Paragraph& p = para(s, 0);
    EXPECT_EQ(p.props->style, "Heading1");
    // The second paragraph takes the style just when the selection reaches into it; otherwise it
    // must still have none.
    EXPECT_EQ(para(s, 1).props->style, span ? std::optional<std::string>("Heading1") : std::nullopt);
    // Within one paragraph font, East Asian font, size and color are cleared; over two paragraphs
    // they stay. Bold stays in both rounds, so the clearing picks certain properties and is no
    // general reset.
    for (const word::Run& r : p.runs) {
      EXPECT_EQ(r.props->font.has_value(), span);
      EXPECT_EQ(r.props->font_ea.has_value(), span);
      EXPECT_EQ(r.props->size.has_value(), span);
      EXPECT_EQ(r.props->color.has_value(), span);
      EXPECT_EQ(r.props->bold, true);
    }
    EXPECT_EQ(p.mark->size.has_value(), span);
  }
}

TEST(StyleApply, CharacterStyleAtACaretSetsTheTypingFormat) {
  Session s;
  s.load_document(Document::from_plain_text("one two"));
  select(s, 0, 3, 0, 3);  // after "one", outside a word's inside
  // Strong is a character style, so with nothing selected there is no text to restyle. It goes
  // into the session's typing format instead, and both the runs and the paragraph keep having no
  // style.
  ASSERT_TRUE(apply_paragraph_style(s, "Strong"));
  for (const word::Run& r : para(s, 0).runs) EXPECT_FALSE(r.props->style.has_value());
  ASSERT_TRUE(s.typing_format().has_value());
  EXPECT_EQ(s.typing_format()->style, "Strong");
  EXPECT_FALSE(para(s, 0).props->style.has_value());
  // A table style goes to the paragraph.
  ASSERT_TRUE(apply_paragraph_style(s, "TableGrid"));
  EXPECT_EQ(para(s, 0).props->style, "TableGrid");
}

TEST(StyleCommands, ApplyArguments) {
  Session s;
  load_three(s);
  // Leaving out `style` is a request for the styles pane and succeeds. A `style` key that is
  // present but null is an error, so the command must tell a missing key from a null one.
  auto r = s.execute("styles.apply", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"pane": true})"));
  EXPECT_TRUE(s.view().styles_pane);
  EXPECT_EQ(error_of(s.execute("styles.apply", J(R"({"style": null})"))),
            "bad parameters: `style` must be a string (name or id)");
  // Blanks alone count as empty, so this fails before any lookup could report an unknown style.
  EXPECT_EQ(error_of(s.execute("styles.apply", J(R"({"style": "  "})"))), "bad parameters: `style` must not be empty");
}

TEST(StyleCommands, ListAndPane) {
  Session s;
  load_three(s);
  auto list = s.execute("styles.list", J("{}"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), s.document().styles->styles.size());
  EXPECT_EQ((*list)[0], J(R"({"basedOn": null, "id": "Normal", "kind": "paragraph", "name": "Normal", "quick": true})"));
  // The command toggles the pane, so the test compares with the earlier value and doesn't expect a
  // fixed one.
  const bool before = s.view().styles_pane;
  ASSERT_TRUE(s.execute("styles.pane", J("{}")));
  EXPECT_NE(s.view().styles_pane, before);
  // Listing styles and toggling the pane are not edits. Loading the text and setting the selection
  // leave no undo step either, or this would not be empty.
  EXPECT_TRUE(s.undo().empty());
}

TEST(StyleCommands, ManageOrdersAndTypes) {
  Session s;
  load_three(s);
  StyleSheet& sheet = s.state().document.styles.mut();
  // With the default styles removed, the expected order below can be written out in full.
  sheet.styles.clear();
  Style beta = named_style("b", "beta");
  beta.priority = 5;
  Style alpha = named_style("a", "Alpha");
  alpha.priority = 5;
  Style first = named_style("f", "Zed");
  first.priority = 1;
  Style none = named_style("n", "Aaa");  // no priority: 99
  Style pair_p = named_style("LinkP", "Linked Para");
  pair_p.linked = "LinkPChar";
  pair_p.priority = 7;
  // The character half of a linked pair gets no entry of its own in the manage list; the paragraph
  // half stands for both.
  Style pair_c = named_style("LinkPChar", "Linked Para Char", StyleKind::Character);
  pair_c.linked = "LinkP";
  // The link points to a style that doesn't exist. The entry must still be listed, and still with
  // type "linked", since the type follows from the link being set and not from its target.
  Style dangling = named_style("Dang", "Dangling");
  dangling.linked = "Missing";
  dangling.priority = 7;
  Style numbering = named_style("Num", "Numbered list", StyleKind::Numbering);
  Style hidden_quick = named_style("HQ", "Hidden quick");
  hidden_quick.quick = true;
  hidden_quick.hidden = true;
  hidden_quick.priority = 8;
  hidden_quick.based_on = "a";
  hidden_quick.chr.bold = true;
  hidden_quick.para.line_spacing = LineSpacing{LineRule::Exactly, 12};
  hidden_quick.para.space_after = 4;
  for (Style* st : {&beta, &alpha, &first, &none, &pair_p, &pair_c, &dangling, &numbering, &hidden_quick})
    sheet.styles.push_back(*st);

  auto r = s.execute("styles.manage", J("{}"));
  ASSERT_TRUE(r);
  std::vector<std::string> ids;
  for (const auto& e : *r) ids.push_back(e["id"].get<std::string>());
  // Sorted by priority, then by name: Zed (1), Alpha and beta (5), Dangling and Linked Para (7),
  // Hidden quick (8), and Aaa last, as a missing priority ranks as 99. Nine styles went in and
  // seven come out: LinkPChar and the numbering style are left out.
  EXPECT_EQ(ids, (std::vector<std::string>{"f", "a", "b", "Dang", "LinkP", "HQ", "n"}));
  EXPECT_EQ((*r)[3]["type"], "linked");
  EXPECT_EQ((*r)[4]["type"], "linked");
  // `basedOn` shows the base's name, "Alpha", where the style stores the id "a". `inGallery` is
  // false although `quick` is set, because a hidden style doesn't show there. The exact line
  // spacing set above has no entry in `format`.
  EXPECT_EQ((*r)[5], J(R"({"basedOn": "Alpha", "builtIn": false, "format": {"bold": true, "spaceAfter": 4.0},
                          "hidden": true, "id": "HQ", "inGallery": false, "name": "Hidden quick", "priority": 8,
                          "type": "paragraph"})"));
  // The 99 serves for sorting alone; the output reports a missing priority as null.
  EXPECT_EQ((*r)[6]["priority"], nullptr);
  ASSERT_FALSE(s.ui_requests().empty());
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "manageStyles"})"));

  auto alpha_order = s.execute("styles.manage", J(R"({"sort": "alphabetical"})"));
  ASSERT_TRUE(alpha_order);
  // By name "Aaa" precedes "Alpha", and priorities no longer count: 99 now comes before 5.
  EXPECT_EQ((*alpha_order)[0]["id"], "n");
  EXPECT_EQ((*alpha_order)[1]["id"], "a");
  // Sort names are compared with their case, unlike style names.
  EXPECT_EQ(error_of(s.execute("styles.manage", J(R"({"sort": "Alphabetical"})"))),
            "bad parameters: unknown sort `Alphabetical` (recommended|alphabetical)");
  // A `sort` that isn't a string is treated as not given and falls back to the recommended order,
  // where Zed leads with priority 1. Only an unknown string is refused.
  auto numeric = s.execute("styles.manage", J(R"({"sort": 3})"));
  ASSERT_TRUE(numeric);
  EXPECT_EQ((*numeric)[0]["id"], "f");
}

TEST(StyleCommands, VisibilityAndGallery) {
  Session s;
  load_three(s);
  // Asking for both at once can't be met as it stands, so the gallery wins and the style comes out
  // visible.
  auto r = s.execute("styles.setVisibility", J(R"({"style": "Quote", "gallery": true, "hidden": true})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"hidden": false, "inGallery": true, "style": "Quote"})"));
  // A value that isn't a boolean counts as not given. As `gallery` was the sole flag here, nothing
  // is left to set and the command fails.
  EXPECT_EQ(error_of(s.execute("styles.setVisibility", J(R"({"style": "Quote", "gallery": "yes"})"))),
            "bad parameters: give `gallery` and/or `hidden`");
  EXPECT_EQ(error_of(s.execute("styles.setVisibility", J(R"({"style": "nope", "hidden": true})"))),
            "bad parameters: no style `nope`");
  ASSERT_TRUE(s.execute("styles.setVisibility", J(R"({"style": "Quote", "gallery": false, "hidden": true})")));
  // Unlike setVisibility with `gallery` true, this sets `quick` alone and leaves `hidden` as it
  // was. The style is then marked for the gallery but still reported as not in it.
  ASSERT_TRUE(s.execute("styles.addToGallery", J(R"({"style": "Quote"})")));
  const Style* q = s.document().styles->get("Quote");
  EXPECT_TRUE(q->quick);
  EXPECT_TRUE(q->hidden);
  auto manage = s.execute("styles.manage", J("{}"));
  for (const auto& e : *manage)
    if (e["id"] == "Quote") EXPECT_EQ(e["inGallery"], false);
  ASSERT_TRUE(s.execute("styles.addToGallery", J(R"({"style": "Quote", "value": false})")));
  EXPECT_FALSE(s.document().styles->get("Quote")->quick);
}

TEST(StyleCommands, CreateMakesIdsAndRefusesTakenNames) {
  Session s;
  load_three(s);
  // The name is trimmed before it is stored, and the id is the trimmed name without its space.
  auto r = s.execute("styles.create", J(R"({"name": "  Body Note  "})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"id": "BodyNote"})"));
  const Style* st = s.document().styles->get("BodyNote");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->name, "Body Note");
  EXPECT_EQ(st->based_on, "Normal");
  // A new style follows itself: the paragraph after one in this style has the same style. It is
  // also applied at once to the paragraph with the caret.
  EXPECT_EQ(st->next, "BodyNote");
  EXPECT_EQ(st->priority, 50u);
  EXPECT_TRUE(st->quick);
  EXPECT_EQ(para(s, 0).props->style, "BodyNote");

  // "Body-Note" differs from "Body Note" as a name, so it is accepted. Both reduce to the id
  // BodyNote, though, and since that is taken the second one gets the suffix 1.
  auto again = s.execute("styles.create", J(R"({"name": "Body-Note"})"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, J(R"({"id": "BodyNote1"})"));
  // Taken names are found ignoring case.
  EXPECT_EQ(error_of(s.execute("styles.create", J(R"({"name": "body note"})"))),
            "a style named `body note` already exists");
  // "Heading1" is the id of a built-in style, not its name. New names are checked against ids too,
  // because a lookup tries ids first and would reach the older style.
  EXPECT_EQ(error_of(s.execute("styles.create", J(R"({"name": "Heading1"})"))),
            "a style named `Heading1` already exists");
  // No character of this name can go into an id, so the fixed word "Style" is used in its place.
  auto bangs = s.execute("styles.create", J(R"({"name": "!!!"})"));
  ASSERT_TRUE(bangs);
  EXPECT_EQ(*bangs, J(R"({"id": "Style"})"));
  EXPECT_EQ(error_of(s.execute("styles.create", J(R"({"name": "   "})"))), "bad parameters: name is empty");
  EXPECT_EQ(error_of(s.execute("styles.create", J(R"({})"))), "bad parameters: `name` (string) is required");
  // An unknown base is no error here: the new style falls back to Normal. A base that is found by
  // name, as "heading 2" below, is stored by its id.
  auto based = s.execute("styles.create", J(R"({"name": "Under", "basedOn": "no such"})"));
  ASSERT_TRUE(based);
  EXPECT_EQ(s.document().styles->get("Under")->based_on, "Normal");
  auto on_heading = s.execute("styles.create", J(R"({"name": "Under2", "basedOn": "heading 2"})"));
  ASSERT_TRUE(on_heading);
  EXPECT_EQ(s.document().styles->get("Under2")->based_on, "Heading2");
}

TEST(StyleCommands, CreateRefusesOverlongNamesAndChangesNothing) {
  Session s;
  load_three(s);
  const std::size_t before = s.document().styles->styles.size();
  // Exactly the limit, so one more character must fail and this length must pass.
  const std::string longest(kMaxStyleNameChars, 'x');
  EXPECT_EQ(error_of(s.execute("styles.create", JsonValue{{"name", longest + "y"}})),
            "bad parameters: a style name has 1 to 253 characters");
  // The length is checked before anything is written: no style is added and the paragraph with the
  // caret isn't restyled.
  EXPECT_EQ(s.document().styles->styles.size(), before);
  EXPECT_FALSE(para(s, 0).props->style.has_value());
  ASSERT_TRUE(s.execute("styles.create", JsonValue{{"name", longest}}));
  EXPECT_EQ(error_of(s.execute("styles.modify", JsonValue{{"style", "Normal"}, {"name", longest + "y"}})),
            "bad parameters: a style name has 1 to 253 characters");
}

TEST(StyleCommands, CreateFromSelection) {
  for (const bool from : {true, false}) {
    SCOPED_TRACE(from);
    Session s;
    load_three(s);
    Paragraph& p = para_mut(s, 0);
    // Direct formatting on the caret's paragraph is set up in both rounds. Only `fromSelection`
    // decides whether the new style picks it up.
    ASSERT_TRUE(p.format_range(0, p.text.size(), [](CharProps& c) {
      c.bold = true;
      c.size = 14;
    }));
    p.props.mut().space_after = 3;
    p.props.mut().numbering = NumRef{4, 0};
    select(s, 0, 1, 0, 1);
    ASSERT_TRUE(s.execute("styles.create", JsonValue{{"name", "Mine"}, {"fromSelection", from}}));
    const Style* st = s.document().styles->get("Mine");
    ASSERT_NE(st, nullptr);
    // Character and paragraph properties are taken over, but the list numbering is not, and the
    // style's character properties name no character style.
    if (from) {
      EXPECT_EQ(st->chr.bold, true);
      EXPECT_EQ(st->chr.size, 14.0f);
      EXPECT_EQ(st->para.space_after, 3.0f);
      EXPECT_FALSE(st->para.numbering.has_value());
      EXPECT_FALSE(st->chr.style.has_value());
    } else {
      // Without `fromSelection` the new style sets nothing itself, so its look comes from its
      // base.
      EXPECT_EQ(st->chr, CharProps{});
      EXPECT_EQ(st->para, ParaProps{});
    }
    // para.style with a caret: the run loses its direct size either way.
    EXPECT_FALSE(para(s, 0).runs[0].props->size.has_value());
  }
}

TEST(StyleCommands, ModifyOverlaysProperties) {
  Session s;
  load_three(s);
  // A copy and not a pointer, since the command changes the style in place and the old font is
  // needed for the comparison.
  const Style normal_before = *s.document().styles->get("Normal");
  // Only the keys given are replaced: bold is added and the font stays. `next` is stored as given,
  // although no style is called "Whatever".
  ASSERT_TRUE(s.execute("styles.modify", J(R"({"style": "Normal", "chr": {"bold": true}, "next": "Whatever"})")));
  const Style* n = s.document().styles->get("Normal");
  EXPECT_EQ(n->chr.bold, true);
  EXPECT_EQ(n->chr.font, normal_before.chr.font);
  EXPECT_EQ(n->next, "Whatever");
  EXPECT_TRUE(s.modified());
  // A null `chr` is refused and doesn't mean clearing the properties, so the bold set before must
  // still be there.
  auto bad = s.execute("styles.modify", J(R"({"style": "Normal", "chr": null})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), SessionError::Kind::bad_params);
  EXPECT_EQ(s.document().styles->get("Normal")->chr.bold, true);
  // A blank new name is ignored without an error and the old one stays; create refuses the same
  // input.
  ASSERT_TRUE(s.execute("styles.modify", J(R"({"style": "Normal", "name": "   "})")));
  EXPECT_EQ(s.document().styles->get("Normal")->name, "Normal");
  // A name that isn't blank is stored with its outer spaces, where create would trim it. The id
  // stays Heading1, so paragraphs that refer to the style are not affected.
  ASSERT_TRUE(s.execute("styles.modify", J(R"({"style": "heading 1", "name": " Big ", "para": {"spaceAfter": 9}})")));
  EXPECT_EQ(s.document().styles->get("Heading1")->name, " Big ");
  EXPECT_EQ(s.document().styles->get("Heading1")->para.space_after, 9.0f);
}

TEST(StyleCommands, DeleteMovesTextToTheBaseStyle) {
  Session s;
  load_three(s);
  Style mine = named_style("Mine", "Mine");
  mine.based_on = "Heading1";
  Style floating = named_style("Float", "Float");  // based on nothing
  // A paragraph style whose base is a character style. That base can't serve as a paragraph's
  // style, so deleting this one must leave its paragraph with no style and not with "Strong".
  Style on_char = named_style("OnChar", "On Char");
  on_char.based_on = "Strong";
  StyleSheet& sheet = s.state().document.styles.mut();
  for (Style* st : {&mine, &floating, &on_char}) sheet.insert_or_replace(*st);
  para_mut(s, 0).props.mut().style = "Mine";
  para_mut(s, 1).props.mut().style = "Float";
  para_mut(s, 2).props.mut().style = "OnChar";

  auto r = s.execute("styles.delete", J(R"({"style": "Mine"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"deleted": ["Mine"], "restyled": 1})"));
  EXPECT_EQ(para(s, 0).props->style, "Heading1");
  // With no base to fall back to, the paragraph's style is cleared. The lookup ignores case here
  // as well.
  ASSERT_TRUE(s.execute("styles.delete", J(R"({"style": "float"})")));
  EXPECT_FALSE(para(s, 1).props->style.has_value());
  ASSERT_TRUE(s.execute("styles.delete", J(R"({"style": "OnChar"})")));
  EXPECT_FALSE(para(s, 2).props->style.has_value());
  // Built-in styles are refused, and table styles get a message of their own.
  EXPECT_EQ(error_of(s.execute("styles.delete", J(R"({"style": "Normal"})"))),
            "`Normal` is a built-in style and can't be deleted");
  EXPECT_EQ(error_of(s.execute("styles.delete", J(R"({"style": "TableGrid"})"))),
            "`TableGrid` is a built-in table style and can't be deleted");
}

TEST(StyleCommands, DeleteRemovesBothHalvesOfALinkedPair) {
  Session s;
  load_three(s);
  Style p = named_style("Pair", "Pair");
  p.linked = "PairChar";
  p.based_on = "Normal";
  Style c = named_style("PairChar", "Pair Char", StyleKind::Character);
  c.linked = "Pair";
  Style follower = named_style("After", "After");
  // Based on the character half, so that removing the pair has to repair this link too.
  follower.based_on = "PairChar";
  StyleSheet& sheet = s.state().document.styles.mut();
  for (Style* st : {&p, &c, &follower}) sheet.insert_or_replace(*st);
  Paragraph& first = para_mut(s, 0);
  ASSERT_TRUE(first.format_range(0, 2, [](CharProps& x) { x.style = "PairChar"; }));
  para_mut(s, 1).props.mut().style = "Pair";
  // Naming either half deletes both. The half that was named comes first in `deleted`, its partner
  // second, and the count of 2 is one run using PairChar plus one paragraph using Pair.
  auto r = s.execute("styles.delete", J(R"({"style": "Pair Char"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"deleted": ["PairChar", "Pair"], "restyled": 2})"));
  // Each half falls back to its own base: Pair has Normal, while PairChar has none, so the run's
  // style is cleared.
  EXPECT_EQ(para(s, 1).props->style, "Normal");
  for (const word::Run& run : para(s, 0).runs) EXPECT_FALSE(run.props->style.has_value());
  // A style based on a removed one takes that style's own base, here none.
  EXPECT_FALSE(s.document().styles->get("After")->based_on.has_value());
}

TEST(StyleCommands, DeleteKeepsTheLookOfStylesBasedOnTheDeletedOne) {
  Session s;
  load_three(s);
  Style mine = named_style("Mine", "Mine");
  mine.based_on = "Normal";
  mine.chr.italic = true;
  Style child = named_style("Child", "Child");
  child.based_on = "Mine";
  child.next = "Mine";
  child.chr.bold = true;
  StyleSheet& sheet = s.state().document.styles.mut();
  for (Style* st : {&mine, &child}) sheet.insert_or_replace(*st);
  // The size sits at the root of the chain Child, Mine, Normal. If deleting Mine cut Child loose
  // and didn't relink it to Normal, the 13 would no longer reach Child.
  sheet.get_mut("Normal")->chr.size = 13;
  para_mut(s, 0).props.mut().style = "Child";

  ASSERT_TRUE(s.execute("styles.delete", J(R"({"style": "Mine"})")));
  const Style* after = s.document().styles->get("Child");
  ASSERT_NE(after, nullptr);
  // Based on Normal now, so its paragraphs keep Normal's size; the style that
  // followed it is gone, and a new style of the old id would not slip in.
  EXPECT_EQ(after->based_on, "Normal");
  EXPECT_FALSE(after->next.has_value());
  // The second part of the pair holds the character properties resolved along the chain of bases.
  // Child itself never sets a size, so 13 can only come from Normal.
  EXPECT_EQ(s.document().styles->style_props("Child").second.size, 13.0f);
  EXPECT_EQ(para(s, 0).props->style, "Child");
}

TEST(StyleCommands, UpdateToMatchMovesDirectFormattingIntoTheStyle) {
  Session s;
  s.load_document(Document::from_plain_text("plain bold\nother"));
  Paragraph& p = para_mut(s, 0);
  // Offsets 6 to 10 cover "bold", which makes 6 the boundary between a plain and a formatted run.
  ASSERT_TRUE(p.format_range(6, 10, [](CharProps& c) {
    c.bold = true;
    c.size = 14;
    c.underline = Underline::Single;
  }));
  // Outline level and numbering belong to the single paragraph: the update must neither move them
  // into the style nor clear them from the paragraph.
  p.props.mut().outline_level = 2;
  p.props.mut().numbering = NumRef{5, 0};
  // A collapsed caret at the boundary takes the plain run: Normal keeps its look.
  select(s, 0, 6, 0, 6);
  const Style before = *s.document().styles->get("Normal");
  ASSERT_TRUE(s.execute("styles.updateToMatch", J("{}")));
  EXPECT_EQ(s.document().styles->get("Normal")->chr, before.chr);
  // A selection starting there takes the bold run.
  select(s, 0, 6, 0, 8);
  ASSERT_TRUE(s.execute("styles.updateToMatch", J("{}")));
  const Style* n = s.document().styles->get("Normal");
  EXPECT_EQ(n->chr.bold, true);
  EXPECT_EQ(n->chr.size, 14.0f);
  EXPECT_FALSE(n->para.outline_level.has_value());
  EXPECT_FALSE(n->para.numbering.has_value());
  const Paragraph& after = para(s, 0);
  // The paragraph had no explicit style and was treated as Normal; the update now writes that
  // style down on it.
  EXPECT_EQ(after.props->style, "Normal");
  EXPECT_EQ(after.props->outline_level, 2);
  EXPECT_EQ(after.props->numbering, (NumRef{5, 0}));
  // Bold and size now live in the style, so the direct copies are cleared from the runs and later
  // changes to the style can show through.
  for (const word::Run& r : after.runs) {
    EXPECT_FALSE(r.props->bold.has_value());
    EXPECT_FALSE(r.props->size.has_value());
  }
  EXPECT_EQ(n->chr.underline, Underline::Single);
  EXPECT_FALSE(after.runs.back().props->underline.has_value());
  // The other paragraph's direct formatting is not touched.
  EXPECT_FALSE(para(s, 1).props->style.has_value());
}

TEST(StyleCommands, UpdateToMatchNamedStyles) {
  Session s;
  s.load_document(Document::from_plain_text("text"));
  select(s, 0, 0, 0, 2);
  // Quote gives italic; the selection's effective properties have no italic.
  Style* q = s.state().document.styles.mut().get_mut("Quote");
  q->chr.italic = true;
  ASSERT_TRUE(s.execute("styles.updateToMatch", J(R"({"style": "Quote"})")));
  // The style's character properties are replaced, not merged: italic, which the selection lacks,
  // disappears. The style is also applied to the selected paragraph.
  EXPECT_FALSE(s.document().styles->get("Quote")->chr.italic.has_value());
  EXPECT_EQ(para(s, 0).props->style, "Quote");

  // A character style: its chr changes, no paragraph or run does.
  Paragraph& p = para_mut(s, 0);
  ASSERT_TRUE(p.format_range(0, 4, [](CharProps& c) { c.caps = true; }));
  const ParaProps strong_para = s.document().styles->get("Strong")->para;
  ASSERT_TRUE(s.execute("styles.updateToMatch", J(R"({"style": "Strong"})")));
  const Style* strong = s.document().styles->get("Strong");
  // Caps come in from the selection and bold, which the selection lacks, is gone. The direct caps
  // stay on the run, because a character style is not applied to the text in this case.
  EXPECT_EQ(strong->chr.caps, true);
  EXPECT_FALSE(strong->chr.bold.has_value());
  EXPECT_EQ(strong->para, strong_para);
  EXPECT_EQ(para(s, 0).runs[0].props->caps, true);

  EXPECT_EQ(error_of(s.execute("styles.updateToMatch", J(R"({"style": "TableGrid"})"))),
            "`Table Grid` can't be updated to match the selection");
  EXPECT_EQ(error_of(s.execute("styles.updateToMatch", J(R"({"style": "None"})"))), "bad parameters: no style `None`");
  // With no `style` argument the paragraph's own style is the target, so an id that is not in the
  // sheet has to end in an error.
  para_mut(s, 0).props.mut().style = "Gone";
  EXPECT_EQ(error_of(s.execute("styles.updateToMatch", J("{}"))), "bad parameters: no style `Gone`");
}

TEST(StyleCommands, UpdateToMatchOverSeveralParagraphs) {
  Session s;
  s.load_document(Document::from_plain_text("a\nb\nc"));
  para_mut(s, 0).props.mut().space_after = 5;
  para_mut(s, 1).props.mut().space_after = 5;
  para_mut(s, 2).props.mut().space_after = 7;
  select(s, 0, 0, 2, 1);
  ASSERT_TRUE(s.execute("styles.updateToMatch", J(R"({"style": "Quote"})")));
  // The first selected paragraph supplies the value, 5, and all three take the style. Direct
  // spacing equal to the new value is cleared as redundant, while the third paragraph's 7 differs
  // and stays.
  EXPECT_EQ(s.document().styles->get("Quote")->para.space_after, 5.0f);
  for (std::uint32_t b = 0; b < 3; ++b) EXPECT_EQ(para(s, b).props->style, "Quote");
  EXPECT_FALSE(para(s, 0).props->space_after.has_value());
  EXPECT_FALSE(para(s, 1).props->space_after.has_value());
  EXPECT_EQ(para(s, 2).props->space_after, 7.0f);
}

// Style sheets read from files may hold basedOn cycles: every command
// still ends, and the copy keeps the cycle's styles.
TEST(StyleCommands, CircularStyleChains) {
  Session s;
  load_three(s);
  // CycA and CycB are each based on the other, so a walk up the bases that doesn't watch for
  // repeats would never end. The commands below each have to get through such a chain.
  Style a = named_style("CycA", "Cycle A");
  a.based_on = "CycB";
  a.chr.bold = true;
  Style b = named_style("CycB", "Cycle B");
  b.based_on = "CycA";
  b.chr.italic = true;
  s.state().document.styles.mut().insert_or_replace(a);
  s.state().document.styles.mut().insert_or_replace(b);
  ASSERT_TRUE(apply_paragraph_style(s, "CycA"));
  EXPECT_EQ(para(s, 0).props->style, "CycA");
  ASSERT_TRUE(s.execute("styles.updateToMatch", J("{}")));
  ASSERT_TRUE(s.execute("styles.manage", J("{}")));
  ASSERT_TRUE(s.execute("styles.create", J(R"({"name": "On Cycle", "basedOn": "CycB"})")));
  ASSERT_TRUE(s.execute("styles.inspect", J("{}")));
  EXPECT_EQ(para(s, 0).props->style, "OnCycle");
  // Creating "On Cycle" has moved the first paragraph to the new style, so another paragraph is
  // put on CycA for the delete to restyle.
  para_mut(s, 1).props.mut().style = "CycA";
  auto r = s.execute("styles.delete", J(R"({"style": "CycA"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(para(s, 1).props->style, "CycB");

  Document copy;
  // The style is requested by id and reported by name. CycA was deleted just before, so Cycle B is
  // the only one added.
  const StyleCopyResult copied = copy_styles_from(copy, s.document(), {"CycB"});
  EXPECT_EQ(copied.added, (std::vector<std::string>{"Cycle B"}));
}

// `styles.apply` hands a style to `para.style` through the dispatcher: one
// undo step of its own.
TEST(StyleCommands, ApplyRunsParaStyle) {
  Session s;
  load_three(s);
  // Skips when the command table has no `para.style`, since `styles.apply` depends on it.
  if (!s.commands()->find("para.style")) GTEST_SKIP() << "para.style is not in the command table";
  const std::size_t undo = s.undo().size();
  ASSERT_TRUE(s.execute("styles.apply", J(R"({"style": "heading 2"})")));
  EXPECT_EQ(para(s, 0).props->style, "Heading2");
  EXPECT_EQ(s.undo().size(), undo + 1);
  // The text is passed on untrimmed, so the leading space is part of the failed lookup and shows
  // in the message. Trimming serves only the test for an empty name.
  EXPECT_EQ(error_of(s.execute("styles.apply", J(R"({"style": " nope"})"))), "bad parameters: no style ` nope`");
}

TEST(StyleCommands, FailuresChangeNothing) {
  Session s;
  load_three(s);
  const std::size_t before = s.document().styles->styles.size();
  const std::size_t undo = s.undo().size();
  EXPECT_FALSE(s.execute("styles.delete", J(R"({"style": "Normal"})")));
  // An array is no valid set of paragraph properties, so the command fails as a whole.
  EXPECT_FALSE(s.execute("styles.modify", J(R"({"style": "Normal", "para": [1, 2, 3, "x"]})")));
  EXPECT_EQ(s.document().styles->styles.size(), before);
  EXPECT_EQ(s.undo().size(), undo);
  // The same command with valid input adds exactly one step, which shows that the unchanged count
  // above means something. The newest step is at the back of the list.
  ASSERT_TRUE(s.execute("styles.modify", J(R"({"style": "Normal", "chr": {"italic": true}})")));
  EXPECT_EQ(s.undo().size(), undo + 1);
  EXPECT_EQ(s.undo().back()->label, "Modify Style");
}

}  // namespace
}  // namespace tavix::word
