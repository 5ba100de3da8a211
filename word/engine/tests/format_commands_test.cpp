// The character-format commands beyond the toggles: sizes and their steps,
// colours and highlight names, change case, the formatting report,
// clearing, underline and enclosed characters.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/format_commands.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/typed_door.h"

namespace tavix::word {
namespace {

using test::J;

// A session whose body is one paragraph of `text` with the whole text selected.
void load_text(Session& s, std::string_view text) {
  s.load_document(Document::from_plain_text(text));
  // A failed ASSERT here ends this helper alone: the failure is recorded, but the calling test
  // goes on. The same holds for `select` below.
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
}

// Selects from `a` to `b` in paragraph `block`, through the same JSON command a caller would use.
// The offsets are bytes of the paragraph's UTF-8 text, not characters: a three-byte character
// starting at 1 is selected with 1 and 4. Equal offsets leave a caret.
void select(Session& s, std::uint64_t a, std::uint64_t b, std::uint32_t block = 0) {
  JsonValue args = JsonValue::object();
  args["anchor"] = pos_to_json(Pos{StoryRef::body(), {block}, a});
  args["focus"] = pos_to_json(Pos{StoryRef::body(), {block}, b});
  ASSERT_TRUE(s.execute("select.range", args));
}

// The paragraph and the run are taken without a check, so the caller must know that the run
// exists. It returns a reference into the document, so the tests call it again after each command
// rather than keep it.
const CharProps& run_props(const Session& s, std::size_t run, std::uint32_t block = 0) {
  return *s.document().paragraph_at_path(StoryRef::body(), {block})->runs[run].props;
}

// Returns a copy, which stays valid when a later command edits the paragraph.
std::string text_of(const Session& s, std::uint32_t block = 0) {
  return s.document().paragraph_at_path(StoryRef::body(), {block})->text;
}

// A size goes to the nearest half point, and a tie goes up: 10.3 doubles to 20.6, rounds to 21 and
// is stored as 10.5; 11.75 doubles to 23.5, rounds to 24 and becomes 12. The sizes 1 and 1638 pass
// unchanged.
TEST(FormatCommands, SizeRoundsToHalfPoints) {
  struct Case {
    double given;
    float stored;
  };
  for (const Case c : {Case{10.3, 10.5f}, Case{10.2, 10.0f}, Case{1, 1}, Case{1638, 1638}, Case{11.75, 12.0f}}) {
    SCOPED_TRACE(c.given);
    Session s;
    load_text(s, "hello");
    ASSERT_TRUE(s.execute("format.size", JsonValue{{"size", c.given}}));
    EXPECT_EQ(run_props(s, 0).size, c.stored);
    // One size command writes the complex-script size as well, so the two must agree after
    // rounding.
    EXPECT_EQ(run_props(s, 0).size_cs, c.stored);
  }
}

// Checks the step function by itself first, then how the commands apply a step to a selection with
// mixed sizes.
TEST(FormatCommands, GrowAndShrinkSteps) {
  struct Case {
    float from;
    float grown;
    float shrunk;
  };
  // A size between two entries moves to its neighbours, so 12.5 grows to 14 and shrinks to 12.
  // From 72 up, growing goes by tens (72 to 80, 100 to 110) and stops at 1638. Shrinking doesn't
  // mirror that: 100 and 1635 both drop straight to 72, and 8 drops to 1.
  const Case cases[] = {{10, 10.5f, 9}, {10.5f, 11, 10}, {11, 12, 10.5f}, {12.5f, 14, 12}, {72, 80, 48},
                        {1635, 1638, 72}, {12, 14, 11}, {9, 10, 8}, {8, 9, 1}, {100, 110, 72}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(format_cmd::step_font_size(c.from, true), c.grown);
    EXPECT_EQ(format_cmd::step_font_size(c.from, false), c.shrunk);
  }
  // The step is taken from the first run: the whole selection gets one size.
  Session s;
  load_text(s, "ten twenty");
  select(s, 4, 10);
  ASSERT_TRUE(s.execute("format.size", J(R"({"size":20})")));
  select(s, 0, 10);
  ASSERT_TRUE(s.execute("format.size", J(R"({"size":10})")));
  // Now "ten " has size 10 and "twenty" has 20, so the step has two different runs to deal with.
  select(s, 4, 10);
  ASSERT_TRUE(s.execute("format.size", J(R"({"size":20})")));
  select(s, 0, 10);
  ASSERT_TRUE(s.execute("format.growFont", JsonValue::object()));
  // The first run's 10 steps to 10.5 and that value goes to both runs; stepping each run by itself
  // would have left the second one above 20.
  for (const auto& r : s.document().paragraph_at_path(StoryRef::body(), {0})->runs) EXPECT_EQ(r.props->size, 10.5f);
  // This command takes off one whole point, 10.5 to 9.5, where the step table would have given 10.
  ASSERT_TRUE(s.execute("format.shrinkFont1", JsonValue::object()));
  EXPECT_EQ(run_props(s, 0).size, 9.5f);
}

// Numbers outside the range are accepted and pulled to the nearest limit instead of being refused:
// spacing 250 becomes 100, scale 0 becomes 1 and position -2000 becomes -1584.
TEST(FormatCommands, ClampedNumbers) {
  Session s;
  load_text(s, "abc");
  ASSERT_TRUE(s.execute("format.spacing", J(R"({"points":250})")));
  ASSERT_TRUE(s.execute("format.scale", J(R"({"percent":0})")));
  ASSERT_TRUE(s.execute("format.position", J(R"({"points":-2000})")));
  EXPECT_EQ(run_props(s, 0).spacing, 100.0f);
  EXPECT_EQ(run_props(s, 0).scale, 1.0f);
  EXPECT_EQ(run_props(s, 0).position, -1584.0f);
}

// Names match without regard to case, spaces, hyphens or a percent sign. The command's names and
// the enum's differ for the greens: "green" is BrightGreen, while Green is reached by "darkGreen".
// An unknown name gives nullopt, which keeps it apart from "none", a real value.
TEST(FormatCommands, HighlightNames) {
  expect_results<std::string_view, Highlight>(
      format_cmd::highlight_from_text,
      {{"green", Highlight::BrightGreen}, {"darkGreen", Highlight::Green},
       {"GRAY-50%", Highlight::Gray50},   {"gray 25", Highlight::Gray25},
       {"Turquoise", Highlight::Turquoise}, {"none", Highlight::None},
       {"No Color", Highlight::None},     {"cyan", Highlight::Turquoise}});
  EXPECT_EQ(format_cmd::highlight_from_text("mauve"), std::nullopt);
  Session s;
  load_text(s, "abc");
  // With no colour argument the command falls back to yellow.
  ASSERT_TRUE(s.execute("format.highlight", JsonValue::object()));
  EXPECT_EQ(run_props(s, 0).highlight, Highlight::Yellow);
  ASSERT_TRUE(s.execute("format.highlight", J(R"({"color":"none"})")));
  EXPECT_EQ(run_props(s, 0).highlight, Highlight::None);
}

// A colour is read after dropping the spaces around it and the leading number signs, even a
// doubled one, and hex digits may be in lower case. The word for the automatic colour is matched
// without regard to case.
TEST(FormatCommands, ColourAndShading) {
  Session s;
  load_text(s, "abc");
  ASSERT_TRUE(s.execute("format.color", J(R"({"color":"  ##ff0080 "})")));
  EXPECT_EQ(run_props(s, 0).color, Color::of(Rgb{0xFF, 0x00, 0x80}));
  ASSERT_TRUE(s.execute("format.color", J(R"({"color":"AUTOMATIC"})")));
  EXPECT_EQ(run_props(s, 0).color, Color::automatic());
  // This shading also sets up the next step: without a value in place, its removal couldn't be
  // seen.
  ASSERT_TRUE(s.execute("format.shading", J(R"({"color":"00FF00"})")));
  EXPECT_EQ(run_props(s, 0).shading, (Rgb{0, 0xFF, 0}));
  // Text that is not a colour removes the shading rather than failing.
  ASSERT_TRUE(s.execute("format.shading", J(R"({"color":"green"})")));
  EXPECT_EQ(run_props(s, 0).shading, std::nullopt);
}

// The run has one underline field, so each command replaces the kind set before it. The steps
// build on one another and their order matters.
TEST(FormatCommands, UnderlineKinds) {
  Session s;
  load_text(s, "abc");
  // A detailed style name is reduced to the nearest kind the engine stores, here Dash.
  ASSERT_TRUE(s.execute("format.underline", J(R"({"style":"dashLongHeavy"})")));
  EXPECT_EQ(run_props(s, 0).underline, Underline::Dash);
  // An unknown style name still underlines, with a single line, rather than failing.
  ASSERT_TRUE(s.execute("format.underline", J(R"({"style":"fancy"})")));
  EXPECT_EQ(run_props(s, 0).underline, Underline::Single);
  // An explicit false wins over the style given beside it.
  ASSERT_TRUE(s.execute("format.underline", J(R"({"style":"double","value":false})")));
  EXPECT_EQ(run_props(s, 0).underline, Underline::None);
  ASSERT_TRUE(s.execute("format.underline", JsonValue::object()));  // toggle on
  EXPECT_EQ(run_props(s, 0).underline, Underline::Single);
  ASSERT_TRUE(s.execute("format.underline", JsonValue::object()));  // and off, explicitly
  EXPECT_EQ(run_props(s, 0).underline, Underline::None);
  // False on text that isn't underlined leaves it that way, so the call without a value that
  // follows toggles on, to Double.
  ASSERT_TRUE(s.execute("format.doubleUnderline", J(R"({"value":false})")));
  ASSERT_TRUE(s.execute("format.doubleUnderline", JsonValue::object()));
  EXPECT_EQ(run_props(s, 0).underline, Underline::Double);
  ASSERT_TRUE(s.execute("format.wordUnderline", JsonValue::object()));
  EXPECT_EQ(run_props(s, 0).underline, Underline::Words);
}

// Setting bold alone also fills in its complex-script twin. A twin that is given explicitly is
// kept, so bold true with boldCs false stays split.
TEST(FormatCommands, SetCompletesComplexScriptFields) {
  Session s;
  load_text(s, "abc");
  ASSERT_TRUE(s.execute("format.set", J(R"({"props":{"bold":true}})")));
  EXPECT_EQ(run_props(s, 0).bold, true);
  EXPECT_EQ(run_props(s, 0).bold_cs, true);
  ASSERT_TRUE(s.execute("format.set", J(R"({"props":{"bold":true,"boldCs":false}})")));
  EXPECT_EQ(run_props(s, 0).bold_cs, false);
}

TEST(FormatCommands, CharStyleByCaseInsensitiveName) {
  Session s;
  load_text(s, "abc");
  ASSERT_TRUE(s.execute("format.charStyle", J(R"({"style":"strong"})")));
  const Style* strong = s.document().styles->find("Strong");
  ASSERT_NE(strong, nullptr);
  // The run stores the style's id, not the name as it was typed.
  EXPECT_EQ(run_props(s, 0).style, strong->id);
}

// The two commands differ in reach: resetChar drops direct formatting but keeps the character
// style, while clear removes both and leaves the run with default properties.
TEST(FormatCommands, ClearAndReset) {
  Session s;
  load_text(s, "abc");
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.charStyle", J(R"({"style":"Strong"})")));
  ASSERT_TRUE(s.execute("format.resetChar", JsonValue::object()));
  // Bold goes back to unset, not to false; an explicit false would be direct formatting of its
  // own.
  EXPECT_EQ(run_props(s, 0).bold, std::nullopt);
  EXPECT_EQ(run_props(s, 0).style, "Strong");
  ASSERT_TRUE(s.execute("format.clear", JsonValue::object()));
  EXPECT_EQ(run_props(s, 0), CharProps{});
  // A caret outside a word: the next typed text carries no formatting.
  Session t;
  // The trailing space puts offset 4 outside the word, so there is no word around the caret for
  // the command to work on.
  load_text(t, "abc ");
  ASSERT_TRUE(t.execute("format.bold", JsonValue::object()));
  select(t, 4, 4);
  ASSERT_TRUE(t.execute("format.resetChar", JsonValue::object()));
  ASSERT_TRUE(t.execute("text.insert", J(R"({"text":"d"})")));
  // The typed "d" forms run 1 because its properties differ from those of the bold run before it.
  EXPECT_EQ(run_props(t, 1), CharProps{});
}

// The command only queues a request for the user interface to open the dialog. Nothing in the
// document changes, so the undo stack must keep its depth.
TEST(FormatCommands, FontDialogQueuesARequestWithoutUndo) {
  Session s;
  load_text(s, "abc");
  const auto depth = s.undo().size();
  ASSERT_TRUE(s.execute("format.fontDialog", JsonValue::object()));
  ASSERT_EQ(s.ui_requests().size(), 1u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"open":"font"})"));
  EXPECT_EQ(s.undo().size(), depth);
}

// One case-change row. An empty `mode` means the argument is left out and the command picks the
// case from the text; `from` and `to` are byte offsets, and `after` is the whole paragraph,
// including what lay outside the selection.
struct CaseChange {
  std::string_view text;
  std::optional<std::string_view> mode;
  std::uint64_t from, to;
  std::string_view after;
};

TEST(ChangeCase, Modes) {
  // Without a mode the text cycles: lower to upper, upper to title, title to lower. In title case
  // an apostrophe or hyphen doesn't start a new word, and digits are passed over, so "3rd" gives
  // "3Rd". A sentence selection from offset 6 leaves "yes" alone, since the question mark before
  // it isn't selected, but capitalises "no". Lower case ends a Greek word with the final sigma,
  // and sharp s becomes "SS". Mode names are case-sensitive: "Upper" succeeds and changes nothing.
  const CaseChange cases[] = {
      {"hello world", std::nullopt, 0, 11, "HELLO WORLD"},
      {"HELLO WORLD", std::nullopt, 0, 11, "Hello World"},
      {"Hello World", std::nullopt, 0, 11, "hello world"},
      {"123 !?", std::nullopt, 0, 6, "123 !?"},
      {"o'neil-smith was here", "title", 0, 21, "O'neil-smith Was Here"},
      {"(note) 3rd", "title", 0, 10, "(Note) 3Rd"},
      {"WHAT? yes. no", "sentence", 0, 13, "What? Yes. No"},
      {"WHAT? yes. no", "sentence", 6, 13, "WHAT? yes. No"},
      {"\u039F\u0394\u039F\u03A3", "lower", 0, 8, "\u03BF\u03B4\u03BF\u03C2"},
      {"stra\u00DFe", "upper", 0, 7, "STRASSE"},
      {"Hello", "toggle", 0, 5, "hELLO"},
      {"Hello", "Upper", 0, 5, "Hello"},
  };
  for (const CaseChange& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::string(c.mode.value_or("auto")));
    Session s;
    load_text(s, c.text);
    select(s, c.from, c.to);
    JsonValue args = JsonValue::object();
    if (c.mode) args["mode"] = std::string(*c.mode);
    ASSERT_TRUE(s.execute("format.changeCase", args));
    EXPECT_EQ(text_of(s), c.after);
  }
}

// Offsets count bytes, so a change of case can move the end of the selection. Here four bytes
// become three and the focus must follow from 4 to 3, or it would point past the end of the text.
TEST(ChangeCase, SelectionFollowsLengthChanges) {
  Session s;
  load_text(s, "a\u0131b");  // dotless i: two bytes, upper case one byte
  select(s, 0, 4);
  ASSERT_TRUE(s.execute("format.changeCase", J(R"({"mode":"upper"})")));
  EXPECT_EQ(text_of(s), "AIB");
  EXPECT_EQ(s.selection().focus.off, 3u);
  // A caret inside a word changes the word and ends after it.
  Session t;
  load_text(t, "one word");
  select(t, 6, 6);
  ASSERT_TRUE(t.execute("format.changeCase", J(R"({"mode":"upper"})")));
  EXPECT_EQ(text_of(t), "one WORD");
  EXPECT_EQ(t.selection().focus.off, 8u);
  EXPECT_EQ(t.selection().anchor.off, 8u);
}

// With tracking on, a change of case is a deletion plus an insertion: the old "abc" stays, marked
// as deleted, and "ABC" follows it as a new run.
TEST(ChangeCase, TrackedReplacementAndOwnInsertion) {
  Session s;
  load_text(s, "abc");
  s.state().document.settings.track_changes = true;
  select(s, 0, 3);
  ASSERT_TRUE(s.execute("format.changeCase", J(R"({"mode":"upper"})")));
  EXPECT_EQ(text_of(s), "abcABC");
  EXPECT_TRUE(run_props(s, 0).del.has_value());
  EXPECT_TRUE(run_props(s, 1).ins.has_value());
  // Deleted text keeps its case; the user's own insertion is rewritten directly.
  select(s, 0, 6);
  ASSERT_TRUE(s.execute("format.changeCase", J(R"({"mode":"lower"})")));
  // Still six characters: a second tracked replacement would have kept "ABC" as deleted text and
  // added another three.
  EXPECT_EQ(text_of(s), "abcabc");
  EXPECT_TRUE(run_props(s, 0).del.has_value());
}

// The report describes the selection as a whole. Where runs disagree, a toggle such as bold reads
// false, while a value such as highlight or size reads null.
TEST(FormattingState, ReportsCommonValues) {
  Session s;
  load_text(s, "bold plain");
  select(s, 0, 4);
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.highlight", JsonValue::object()));
  auto bold = s.execute("format.state", JsonValue::object());
  ASSERT_TRUE(bold);
  // The number of reported members is fixed here, so adding or dropping one means changing this
  // count.
  EXPECT_EQ(bold->size(), 21u);
  EXPECT_EQ((*bold)["bold"], true);
  // The highlight is reported as a hex colour, not by name; this is the default yellow set above.
  EXPECT_EQ((*bold)["highlight"], "FFFF00");
  EXPECT_EQ((*bold)["style"], "Normal");
  select(s, 0, 10);
  auto mixed = s.execute("format.state", JsonValue::object());
  ASSERT_TRUE(mixed);
  EXPECT_EQ((*mixed)["bold"], false);
  EXPECT_TRUE((*mixed)["highlight"].is_null());
  EXPECT_FALSE((*mixed)["size"].is_null());
  select(s, 5, 10);
  ASSERT_TRUE(s.execute("format.size", J(R"({"size":20})")));
  select(s, 0, 10);
  EXPECT_TRUE((*s.execute("format.state", JsonValue::object()))["size"].is_null());
}

// The typed function and the JSON command must give the same answer for the same selection, so
// both are asked in turn with nothing changed in between.
TEST(FormattingState, TheTypedRecordIsTheCommandsAnswer) {
  Session s;
  load_text(s, "bold plain");
  select(s, 0, 4);
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.font", J(R"({"name":"Liberation Serif"})")));
  struct Case {
    std::string_view name;
    std::uint64_t from, to;
    bool bold;
    std::optional<std::string> font;
  };
  const Case cases[] = {
      {"the bold word", 0, 4, true, "Liberation Serif"},
      {"both words", 0, 10, false, std::nullopt},
      {"a caret in the plain word", 7, 7, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(s, c.from, c.to);
    const FormattingState state = formatting_at_selection(s);
    auto answer = s.execute("format.state", JsonValue::object());
    ASSERT_TRUE(answer);
    EXPECT_EQ(formatting_state_json(state), *answer);
    EXPECT_EQ(state.bold, c.bold);
    // An empty `font` in a row means "no common font" for a range. For a caret it means the font
    // isn't checked, since the plain word has whatever font it inherits.
    if (c.font) EXPECT_EQ(state.font, c.font);
    else if (c.from != c.to) EXPECT_FALSE(state.font);
    EXPECT_EQ(state.style, "Normal");
  }
}

// One paragraph goes through the whole life of an enclosed character: made, reshaped, turned back
// into text, refused, and made again from given text. Each step starts from the state the last one
// left.
TEST(EncloseCharacters, EncloseChangeAndRemove) {
  Session s;
  load_text(s, "x\u30A2y");
  select(s, 1, 4);
  // The shape name is accepted with a capital and a trailing space.
  ASSERT_TRUE(s.execute("format.enclose", J(R"({"shape":"Square "})")));
  const Paragraph* p = s.document().paragraph_at_path(StoryRef::body(), {0});
  // The object stands in the text as U+FFFC, three bytes long like the character it replaced, so
  // offsets 1 and 4 still mark its two ends.
  EXPECT_EQ(p->text, "x\xEF\xBF\xBCy");
  ASSERT_EQ(p->objects.size(), 1u);
  const auto* field = p->objects[0].as<InlineObject::Field>();
  ASSERT_NE(field, nullptr);
  // The enclosed characters live on in the field's result, which is where the plain text can come
  // from later.
  EXPECT_EQ(field->result, "\u30A2");
  // A caret right after the object rebuilds it with another shape.
  select(s, 4, 4);
  ASSERT_TRUE(s.execute("format.enclose", J(R"({"shape":"diamond","style":"enlarge"})")));
  // After the rebuild the new object is selected from end to end, not left with a caret beside it.
  EXPECT_EQ(s.selection().anchor.off, 1u);
  EXPECT_EQ(s.selection().focus.off, 4u);
  // A caret right before it with a null shape gives the plain text back.
  select(s, 1, 1);
  ASSERT_TRUE(s.execute("format.enclose", J(R"({"shape":null})")));
  EXPECT_EQ(text_of(s), "x\u30A2y");
  EXPECT_EQ(s.selection().focus.off, 4u);
  // Plain characters with a null shape are refused.
  auto none = s.execute("format.enclose", J(R"({"shape":null})"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "no enclosed characters at the selection");
  // A caret in plain text: with "text" a new object goes in at the caret.
  select(s, 0, 0);
  auto bare = s.execute("format.enclose", J(R"({"shape":"circle"})"));
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().display(), "select the characters to enclose");
  ASSERT_TRUE(s.execute("format.enclose", J(R"({"shape":"circle","text":"AB"})")));
  EXPECT_EQ(text_of(s), "\xEF\xBF\xBCx\u30A2y");
}

}  // namespace
}  // namespace tavix::word
