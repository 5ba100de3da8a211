/*
 * Checks the commands that insert, restyle and warp WordArt, and the one that sets text effects on
 * selected text. Tests send JSON arguments to a session and then read the document model directly:
 * the shape for size, placement and warp, and the character properties for fill, outline, glow,
 * shadow and reflection. The two fixtures prepare different targets, a new text box with a story
 * of its own or a selected piece of body text, and the selection decides what a later command
 * changes. Refusal tests also compare the exact error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/text/tests/expect_results.h"
#include "word/doc/drawing.h"
#include "word/doc/text_effects.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// The fill colour expected for a new WordArt. The short theme test expects it too when the theme
// list ends before the slot this fill needs.
constexpr Rgb kAccent1{0x15, 0x60, 0x82};

// Puts a WordArt into a small body and remembers the story that holds its text. The caret is set
// before the insert, so the anchored object lands at body offset 0, which `shape_pos` depends on.
struct WordArtDoc : ObjectDoc {
  std::uint32_t story = 0;
  explicit WordArtDoc(std::string_view args = "{}", std::string_view body = "abc def") : ObjectDoc(body) {
    caret(at(0, 0));
    const JsonValue r = ok("insert.wordArt", args);
    // Stays 0 when the reply names no story; `para` and `effects_at` need a real one, so the
    // default test asserts this before it uses them.
    story = r.contains("story") ? r["story"].get<std::uint32_t>() : 0;
  }
  Pos shape_pos() const { return at(0, 0); }
  const InlineObject::Shape& shape() const { return as<InlineObject::Shape>(shape_pos()); }
  const Paragraph& para() const { return *s.document().paragraph_at(Pos{StoryRef::of_part(story), {0}, 0}); }
  // A plain pointer into the current document, so ask again after each command instead of keeping
  // it.
  const TextEffects* effects_at(std::size_t off) const { return para().char_props_at(off).text_effects.get(); }
};

// Null when there are no effects, no fill, or a fill of another kind such as a gradient, so one
// check covers the three cases before the colour is read.
const TextFill::Solid* solid_of(const TextEffects* fx) {
  return fx && fx->fill ? std::get_if<TextFill::Solid>(&fx->fill->v) : nullptr;
}

TEST(InsertWordArt, TheDefaultObject) {
  WordArtDoc d;
  ASSERT_NE(d.story, 0u);
  EXPECT_EQ(d.para().text, "Your text here");
  EXPECT_EQ(d.para().props->align, Align::Center);
  const CharProps& run = d.para().char_props_at(0);
  EXPECT_EQ(run.bold, true);
  EXPECT_EQ(run.size, 36.0f);
  ASSERT_TRUE(solid_of(run.text_effects.get()));
  EXPECT_EQ(solid_of(run.text_effects.get())->color, kAccent1);
  const auto& sh = d.shape();
  EXPECT_EQ(sh.kind, ShapeKind::TextBox);
  EXPECT_EQ(sh.story, d.story);
  EXPECT_FALSE(sh.fill);
  EXPECT_FALSE(sh.stroke);
  EXPECT_FLOAT_EQ(sh.h, 55.8f);
  ASSERT_TRUE(sh.extra);
  EXPECT_FALSE(sh.extra->warp);
  EXPECT_EQ(sh.float_.wrap, WrapKind::InFrontOfText);
  EXPECT_EQ(sh.float_.h_align, FloatAlign::Center);
  EXPECT_EQ(sh.float_.h_rel, RelativeFrom::Margin);
  EXPECT_EQ(sh.float_.v_rel, RelativeFrom::Paragraph);
  EXPECT_FALSE(sh.float_.v_align);
  const StoryRef story = StoryRef::of_part(d.story);
  // The insert leaves the whole new text selected inside the box, not a caret in the body. The
  // short theme test finds the new story through this selection.
  EXPECT_EQ(d.s.selection(), (Selection{d.s.document().story_start(story), d.s.document().story_end(story)}));
}

TEST(InsertWordArt, TextIsCleanedAndCut) {
  struct Case {
    std::string args;
    std::string want;
  };
  // Control characters, tabs among them, are dropped first. If only blanks remain, or the value is
  // not a string, the default text is used. Spaces around real text stay, and 1500 characters are
  // cut to 1000.
  const Case cases[] = {
      {R"({"text": "   "})", "Your text here"},
      {R"({"text": "\u0001\u0085\t"})", "Your text here"},
      {R"({"text": 5})", "Your text here"},
      {R"({"text": "a\tb\u0090c"})", "abc"},
      {R"({"text": " hi "})", " hi "},
      {R"({"text": ")" + std::string(1500, 'x') + R"("})", std::string(1000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.substr(0, 40));
    WordArtDoc d(c.args);
    EXPECT_EQ(d.para().text, c.want);
  }
}

TEST(InsertWordArt, SizeFollowsTextAndWarp) {
  struct Case {
    const char* args;
    float w;  // 0: not checked
    float h;  // negative: the width times -h
  };
  // Width follows the text but is held between 72 and 468, which "i" and the long sentence reach.
  // Without a warp the height is fixed at 55.8. A circle is as high as it is wide, an arch half as
  // high (72 gives 36), and the wave is 1.6 times the plain height, 89.28.
  const Case cases[] = {
      {R"({"text": "i"})", 72, 55.8f},
      {R"({"text": "a very long WordArt text that is much wider than the page"})", 468, 55.8f},
      {R"({"transform": "textCircle"})", 0, -1},
      {R"({"transform": "textArchUp"})", 0, -0.5f},
      {R"({"transform": "textArchDown", "text": "i"})", 72, 36},
      {R"({"transform": "textWave1"})", 0, 89.28f},
      {R"({"transform": "none"})", 0, 55.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    WordArtDoc d(c.args);
    const auto& sh = d.shape();
    if (c.w > 0) EXPECT_FLOAT_EQ(sh.w, c.w);
    EXPECT_GE(sh.w, 72);
    EXPECT_LE(sh.w, 468);
    // A negative `h` is a ratio to the actual width, so cases whose text width depends on font
    // measurement need no fixed number: -0.5 at width 468 expects 234.
    EXPECT_FLOAT_EQ(sh.h, c.h < 0 ? sh.w * -c.h : c.h);
  }
  WordArtDoc arch(R"({"transform": "textArchUp"})");
  ASSERT_TRUE(arch.shape().extra->warp);
  EXPECT_EQ(arch.shape().extra->warp->preset, "textArchUp");
}

TEST(InsertWordArt, UnknownNamesAreRefused) {
  ObjectDoc d("abc");
  // Style names are matched with their case: `solid` is accepted by other tests here, `Solid` is
  // not.
  EXPECT_EQ(d.fails("insert.wordArt", R"({"style": "Solid"})"), "bad parameters: unknown WordArt style `Solid`");
  EXPECT_EQ(d.fails("insert.wordArt", R"({"transform": "textArch"})"), "bad parameters: unknown text warp `textArch`");
  // A refused insert must not leave a half-made object behind.
  EXPECT_TRUE(d.s.selection_pane_objects().empty());
}

TEST(InsertWordArt, AShortThemeListFallsBackSlotBySlot) {
  ObjectDoc d("abc");
  // Four entries are too few for the default fill's slot but enough for the one `outlined` fills
  // with, so one list shows both a fallback and a real theme colour.
  d.s.state().document.settings.theme_colors = {Rgb{1, 1, 1}, Rgb{2, 2, 2}, Rgb{3, 3, 3}, Rgb{4, 4, 4}};
  d.ok("insert.wordArt");
  const auto parts = d.s.selection().focus.story;
  const Paragraph* p = d.s.document().paragraph_at(Pos{parts, {0}, 0});
  EXPECT_EQ(solid_of(p->char_props_at(0).text_effects.get())->color, kAccent1);
  d.ok("wordArt.style", R"({"style": "outlined"})");
  // The paragraph is looked up again because the command may have replaced the one `p` pointed to.
  p = d.s.document().paragraph_at(Pos{parts, {0}, 0});
  EXPECT_EQ(solid_of(p->char_props_at(0).text_effects.get())->color, (Rgb{2, 2, 2}));
}

// Formats "abc" of the body "abc def" and answers the first run's effects.
struct Effected : ObjectDoc {
  // Offsets 0 to 3 cover "abc"; " def" stays outside the selection and serves as the untouched
  // part checked at offset 5.
  Effected() : ObjectDoc("abc def") { s.state().selection = Selection{at(0, 0), at(0, 3)}; }
  const TextEffects* fx() const { return s.document().paragraph_at(at(0, 0))->char_props_at(0).text_effects.get(); }
};

TEST(FormatTextEffects, ArgumentReading) {
  Effected d;
  // The unreadable entry is skipped and the three good colours are spread evenly, at 0, 50 and
  // 100. The angle is not given and becomes 90.
  d.ok("format.textEffects", R"({"fill": {"gradient": ["FF0000", "bad", "00FF00", "0000FF"]}})");
  ASSERT_TRUE(d.fx() && d.fx()->fill);
  const auto* g = std::get_if<TextFill::Gradient>(&d.fx()->fill->v);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->stops.size(), 3u);
  EXPECT_FLOAT_EQ(g->stops[1].pos, 50);
  EXPECT_FLOAT_EQ(g->stops[2].pos, 100);
  EXPECT_FLOAT_EQ(g->angle, 90);
  // An empty gradient removes the fill. As it was the only effect, the whole effects object goes
  // too and the pointer becomes null.
  d.ok("format.textEffects", R"({"fill": {"gradient": []}})");
  EXPECT_FALSE(d.fx());  // nothing left

  // A bare number is the glow's size, held to 150 at most. Angles wrap into one turn: -90 becomes
  // 270, and 720 below becomes 0.
  d.ok("format.textEffects", R"({"glow": 500, "shadow": {"angle": -90}})");
  ASSERT_TRUE(d.fx());
  EXPECT_FLOAT_EQ(d.fx()->glow->size, 150);
  EXPECT_FLOAT_EQ(d.fx()->shadow->angle, 270);
  d.ok("format.textEffects", R"({"glow": 0, "shadow": {"angle": 720}})");
  EXPECT_FALSE(d.fx()->glow);
  EXPECT_FLOAT_EQ(d.fx()->shadow->angle, 0);
  d.ok("format.textEffects", R"({"outline": "FF0000"})");
  d.ok("format.textEffects", R"({"outline": {"width": 2}})");
  // An outline object starts from defaults, not from the outline already there: the red set just
  // before is lost and black comes in its place.
  EXPECT_EQ(d.fx()->outline, (TextOutline{Rgb{0, 0, 0}, 2, 0}));
  d.ok("format.textEffects", R"({"outline": {"color": null}, "reflection": true})");
  EXPECT_FALSE(d.fx()->outline->color);
  EXPECT_EQ(d.fx()->reflection, Reflection{});
  // `clear` takes effect before `style` in the same call, so the old shadow and reflection go
  // while the glow of the new style stays.
  d.ok("format.textEffects", R"({"clear": true, "style": "glowing"})");
  ASSERT_TRUE(d.fx());
  EXPECT_TRUE(d.fx()->glow);
  EXPECT_FALSE(d.fx()->shadow);
  EXPECT_FALSE(d.fx()->reflection);
  d.ok("format.textEffects", R"({"clear": true})");
  EXPECT_FALSE(d.fx());
  // The rest of the paragraph was never touched.
  EXPECT_FALSE(d.s.document().paragraph_at(ObjectDoc::at(0, 0))->char_props_at(5).text_effects);
}

TEST(FormatTextEffects, AnEffectLeftOutStaysAsItWas) {
  Effected d;
  d.ok("format.textEffects", R"({"style": "glowing"})");
  const TextEffects before = *d.fx();
  d.ok("format.textEffects", R"({"glow": {"size": 9, "color": "00FF00"}})");
  EXPECT_EQ(d.fx()->fill, before.fill);
  EXPECT_EQ(d.fx()->outline, before.outline);
  EXPECT_EQ(d.fx()->glow, (Glow{Rgb{0, 255, 0}, 9, 60}));
  // The word that removes an effect is accepted in capitals too. An oversized reflection is
  // brought down to 100 rather than refused.
  d.ok("format.textEffects", R"({"glow": "NONE", "reflection": {"size": 500}})");
  EXPECT_FALSE(d.fx()->glow);
  EXPECT_FLOAT_EQ(d.fx()->reflection->size, 100);
  EXPECT_EQ(d.fx()->fill, before.fill);
}

TEST(FormatTextEffects, BadArgumentsChangeNothing) {
  // Each refusal is a bad-parameters one, told after "bad parameters: ", and
  // leaves the document as it was.
  const auto refused = [](const std::string& args) {
    // A new document for each case, already styled, so that a partly applied change would show
    // against `before`.
    Effected d;
    d.ok("format.textEffects", R"({"style": "solid"})");
    const Document before = d.s.document();
    const std::string error = d.fails("format.textEffects", args);
    EXPECT_EQ(d.s.document().body, before.body) << args;
    constexpr std::string_view kBad = "bad parameters: ";
    EXPECT_TRUE(error.starts_with(kBad)) << error;
    // `substr` throws when its start lies past the end, so the cut is limited to the error's
    // length for messages shorter than the prefix.
    return error.substr(std::min(error.size(), kBad.size()));
  };
  // The last case pairs a good fill with a bad glow: the arguments must all be read before the
  // first one is applied, or the fill would change in spite of the refusal.
  expect_results<std::string, std::string>(refused, {
      {R"({"style": "neon"})", "unknown WordArt style `neon`"},
      {R"({"fill": "red"})", "`fill`: a colour, \"none\", an object or null"},
      {R"({"fill": 3})", "`fill`: a colour, \"none\", an object or null"},
      {R"({"fill": {"color": "nope"}})", "`fill`: a colour, \"none\", an object or null"},
      {R"({"outline": "thick"})", "`outline`: a colour"},
      {R"({"outline": 1})", "`outline`: a colour, \"none\", an object or null"},
      {R"({"shadow": "offsetNowhere"})", "unknown shadow preset `offsetNowhere`"},
      {R"({"shadow": {"preset": "x"}})", "unknown shadow preset `x`"},
      {R"({"shadow": [1]})", "`shadow`: a preset name, an object or null"},
      {R"({"glow": true})", "`glow`: a size in points, an object or null"},
      {R"({"glow": "big"})", "`glow`: a size in points, an object or null"},
      {R"({"reflection": 2})", "`reflection`: true, \"none\", an object or null"},
      {R"({"fill": "00FF00", "glow": []})", "`glow`: a size in points, an object or null"},
  });
}

TEST(FormatTextEffects, ABoxIsFormattedWholeUnlessPartOfItsTextIsSelected) {
  WordArtDoc d(R"({"text": "one two"})");
  const StoryRef story = StoryRef::of_part(d.story);
  d.select(d.shape_pos());
  d.ok("wordArt.style", R"({"style": "hollow"})");
  EXPECT_TRUE(std::holds_alternative<TextFill::None>(d.effects_at(0)->fill->v));
  EXPECT_TRUE(std::holds_alternative<TextFill::None>(d.effects_at(6)->fill->v));

  // Selects "one" alone, so offset 6, inside "two", has to keep the hollow fill.
  d.s.state().selection = Selection{Pos{story, {0}, 0}, Pos{story, {0}, 3}};
  d.ok("wordArt.style", R"({"style": "solid"})");
  EXPECT_TRUE(solid_of(d.effects_at(0)));
  EXPECT_TRUE(std::holds_alternative<TextFill::None>(d.effects_at(6)->fill->v));

  // A caret without a range counts as the whole box, so both words get the outline.
  d.caret(Pos{story, {0}, 2});
  d.ok("wordArt.textOutline", R"({"color": "FF0000", "width": 3})");
  EXPECT_EQ(d.effects_at(6)->outline, (TextOutline{Rgb{255, 0, 0}, 3, 0}));
  EXPECT_EQ(d.effects_at(0)->outline, (TextOutline{Rgb{255, 0, 0}, 3, 0}));
  d.ok("wordArt.textOutline", R"({"outline": null})");
  EXPECT_FALSE(d.effects_at(0)->outline);
  d.ok("wordArt.textFill", R"({"color": "00FF00"})");
  EXPECT_EQ(solid_of(d.effects_at(6))->color, (Rgb{0, 255, 0}));
  // With no colour given the fill is removed; the check also accepts that no effects are left at
  // all.
  d.ok("wordArt.textFill", "{}");
  EXPECT_FALSE(d.effects_at(6) && d.effects_at(6)->fill);
  EXPECT_EQ(d.fails("wordArt.style", "{}"), "bad parameters: `style` (string) is required");
}

TEST(WordArtTransform, SetsAndRemovesTheWarp) {
  WordArtDoc d;
  d.select(d.shape_pos());
  // The warp belongs to the shape, but the paragraph that anchors it must get a new revision,
  // since its text does not change to show that something did.
  const std::uint64_t rev = d.s.document().paragraph_at(d.shape_pos())->rev;
  JsonValue r = d.ok("wordArt.transform", R"({"preset": "textArchUp", "adj": 1e20})");
  EXPECT_EQ(r["transform"], "textArchUp");
  ASSERT_TRUE(d.shape().extra->warp);
  // The adjustment is limited to 100000000 instead of overflowing when 1e20 is turned into an
  // integer.
  EXPECT_EQ(d.shape().extra->warp->adj_value("adj"), 100000000);
  EXPECT_NE(d.s.document().paragraph_at(d.shape_pos())->rev, rev);

  d.caret(Pos{StoryRef::of_part(d.story), {0}, 1});  // the caret in the WordArt's own text
  r = d.ok("wordArt.transform", R"({"preset": "none", "adj": 5})");
  EXPECT_TRUE(r["transform"].is_null());
  EXPECT_FALSE(d.shape().extra->warp);

  EXPECT_EQ(d.fails("wordArt.transform", R"({"preset": "textWobble"})"), "bad parameters: unknown text warp `textWobble`");
  EXPECT_EQ(d.fails("wordArt.transform", "{}"), "bad parameters: `preset` (string) is required");
  // Offset 5 of the body lies past the shape, in "abc def", so no WordArt is in reach of the
  // command.
  d.caret(ObjectDoc::at(0, 5));
  EXPECT_EQ(d.fails("wordArt.transform", R"({"preset": "textWave1"})"), "not available: select a shape or WordArt first");
}

}  // namespace
}  // namespace tavix::word
