// Themes, theme fonts and colours, style sets, paragraph spacing and the
// page background.
#include <gtest/gtest.h>

#include "word/engine/detail/design.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;

// The text must be a valid colour, since the parse result is dereferenced unchecked.
Rgb hex(std::string_view text) { return *Rgb::parse_hex(text); }

// Gives no value for a missing style, a style without a colour and an automatic colour alike, so a
// comparison with a fixed colour fails in all three cases.
std::optional<Rgb> style_colour(const Session& s, std::string_view id) {
  const Style* st = s.document().styles->get(id);
  if (!st || !st->chr.color || st->chr.color->is_auto) return std::nullopt;
  return st->chr.color->rgb;
}

TEST(DesignCommands, ThemeSetsFontsColoursAndName) {
  Session s;
  // Theme names are matched without regard to case, and the settings store the theme's own
  // spelling.
  auto r = s.execute("design.theme", J(R"({"name": "STUDIO"})"));
  ASSERT_TRUE(r) << error_of(r);
  const Settings& st = s.document().settings;
  EXPECT_EQ(st.theme_name, "Studio");
  EXPECT_EQ(st.major_font, "Georgia");
  EXPECT_EQ(st.minor_font, "Georgia");
  ASSERT_EQ(st.theme_colors.size(), 12u);
  EXPECT_EQ(st.theme_colors[4], hex("8C2F39"));
  EXPECT_EQ(st.theme_colors[9], hex("4A4A4A"));
  EXPECT_EQ(st.theme_colors[0], hex("000000"));
  EXPECT_EQ(st.theme_colors[10], hex("467886"));
  // The heading colour is the same value as entry 4 of the theme colours; the theme command writes
  // both the settings and the styles.
  EXPECT_EQ(style_colour(s, "Heading1"), hex("8C2F39"));
  EXPECT_EQ(s.document().styles->default_chr.font, "Georgia");
  EXPECT_EQ(error_of(s.execute("design.theme", J(R"({"name": "Nope"})"))), "bad parameters: unknown theme `Nope`");
  EXPECT_EQ(error_of(s.execute("design.theme", J("{}"))), "bad parameters: `name` (string) is required");
}

TEST(DesignCommands, ThemeOnShortColourLists) {
  struct Case {
    std::size_t length;
  };
  // The colour list may be shorter than the usual twelve entries. The command fills the entries
  // that exist and must not lengthen the list: with 6 entries, 4 and 5 are written; with 0, none.
  for (const Case c : {Case{6}, Case{0}}) {
    SCOPED_TRACE(c.length);
    Session s;
    s.state().document.settings.theme_colors.resize(c.length);
    ASSERT_TRUE(s.execute("design.theme", J(R"({"name": "gallery"})")));
    ASSERT_EQ(s.document().settings.theme_colors.size(), c.length);
    if (c.length == 6) {
      EXPECT_EQ(s.document().settings.theme_colors[4], hex("222222"));
      EXPECT_EQ(s.document().settings.theme_colors[5], hex("E63946"));
    }
    // Holds for the empty list too, so the style's colour comes from the theme itself and not from
    // the list in the settings.
    EXPECT_EQ(style_colour(s, "Heading2"), hex("222222"));
  }
}

TEST(DesignCommands, ThemeFontsFollowTheRoles) {
  Session s;
  StyleSheet& sheet = s.state().document.styles.mut();
  Style mine;
  mine.id = "Mine";
  mine.name = "Mine";
  mine.chr.font = "Comic Sans";
  sheet.insert_or_replace(mine);
  Style plain;
  plain.id = "Plain";
  plain.name = "Plain";
  // This style states no font. The theme must leave it that way, so that it goes on inheriting
  // one.
  sheet.insert_or_replace(plain);
  // Fonts set by hand on built-in styles are planted here to show that the theme replaces them.
  sheet.get_mut("Heading2")->chr.font = "Courier";
  sheet.get_mut("Normal")->chr.font = "Times";
  ASSERT_TRUE(s.execute("design.theme", J(R"({"name": "darkroom"})")));
  // Headings get the theme's heading font. The other styles that state a font, custom ones
  // included, get its body font.
  EXPECT_EQ(s.document().styles->get("Heading2")->chr.font, "Futura");
  EXPECT_EQ(s.document().styles->get("Normal")->chr.font, "Avenir Next");
  EXPECT_EQ(s.document().styles->get("Mine")->chr.font, "Avenir Next");
  EXPECT_FALSE(s.document().styles->get("Plain")->chr.font.has_value());

  ASSERT_TRUE(s.execute("design.themeFonts", J(R"({"heading": "Georgia"})")));
  // Only `heading` was given, yet both roles change: the body font follows the heading font. The
  // theme's name stays, since only the fonts were replaced.
  EXPECT_EQ(s.document().settings.major_font, "Georgia");
  EXPECT_EQ(s.document().settings.minor_font, "Georgia");
  EXPECT_EQ(s.document().settings.theme_name, "Darkroom");
  EXPECT_EQ(error_of(s.execute("design.themeFonts", J(R"({"body": "x"})"))),
            "bad parameters: `heading` (string) is required");
}

TEST(DesignCommands, ThemeColoursOnlyRecolourAccentOne) {
  Session s;
  // This has to be a copy, because the command below changes the list in the settings.
  const auto before = s.document().settings.theme_colors;
  ASSERT_TRUE(s.execute("design.themeColors", J(R"({"name": "gallery"})")));
  // Styles the default sheet lacks are skipped, so the test doesn't depend on which built-in
  // styles are present.
  for (const char* id : {"Heading1", "Heading5", "IntenseQuote"}) {
    if (s.document().styles->get(id)) EXPECT_EQ(style_colour(s, id), hex("222222")) << id;
  }
  // Heading6 marks the limit of the recolouring, which reaches Heading5.
  if (s.document().styles->get("Heading6")) EXPECT_NE(style_colour(s, "Heading6"), hex("222222"));
  auto after = s.document().settings.theme_colors;
  EXPECT_EQ(after[4], hex("222222"));
  // Putting the old entry 4 back lets one comparison of the whole list show that no other entry
  // moved.
  after[4] = before[4];
  EXPECT_EQ(after, before);
  // The name is still that of the starting theme: taking another theme's colours doesn't switch
  // the theme.
  EXPECT_EQ(s.document().settings.theme_name, "Corallo");
  EXPECT_EQ(error_of(s.execute("design.themeColors", J(R"({"name": "x"})"))), "bad parameters: unknown colours `x`");
}

TEST(DesignCommands, StyleSets) {
  Session s;
  ASSERT_TRUE(s.execute("design.theme", J(R"({"name": "Studio"})")));
  const Rgb accent = hex("8C2F39");
  Style mine;
  mine.id = "Mine";
  mine.name = "Mine";
  mine.chr.font = "Comic Sans";
  mine.chr.italic = true;
  // A custom style, to check that style sets keep the styles they don't define.
  s.state().document.styles.mut().insert_or_replace(mine);

  ASSERT_TRUE(s.execute("design.styleSet", J(R"({"name": "shaded"})")));
  // The pointer is used only until the next command, which may rebuild the sheet; the later checks
  // look the style up again.
  const Style* h1 = s.document().styles->get("Heading1");
  EXPECT_EQ(h1->para.shading, accent);
  // Heading1 has the accent as its background and so needs white text, while Heading2 uses the
  // accent as its text colour.
  EXPECT_EQ(style_colour(s, "Heading1"), hex("FFFFFF"));
  EXPECT_EQ(style_colour(s, "Heading2"), accent);
  EXPECT_EQ(h1->chr.font, "Georgia");
  const Style* kept = s.document().styles->get("Mine");
  ASSERT_NE(kept, nullptr);
  // The custom style keeps its own formatting, but its font gives way to the theme's font.
  EXPECT_EQ(kept->chr.italic, true);
  EXPECT_EQ(kept->chr.font, "Georgia");

  ASSERT_TRUE(s.execute("design.styleSet", J(R"({"name": "lines"})")));
  for (const char* id : {"Title", "Heading1"}) {
    const Style* st = s.document().styles->get(id);
    ASSERT_TRUE(st->para.borders.has_value()) << id;
    Borders want;
    want.bottom = Border{BorderStyle::Single, 0.75f, accent, 1};
    // Comparing the whole set of borders also shows that the other sides are unset.
    EXPECT_EQ(*st->para.borders, want) << id;
  }
  // The "shaded" set's background must not survive into "lines": a set doesn't pile its formatting
  // on top of the one before.
  EXPECT_FALSE(s.document().styles->get("Heading1")->para.shading.has_value());

  // A changed built-in style gets its built-in formatting back; an unknown
  // (or miscapitalised) set name behaves as default.
  s.state().document.styles.mut().get_mut("Heading1")->chr.size = 99;
  ASSERT_TRUE(s.execute("design.styleSet", J(R"({"name": "Basic"})")));
  EXPECT_NE(s.document().styles->get("Heading1")->chr.size, 99.0f);
  EXPECT_FALSE(s.document().styles->get("Heading1")->para.borders.has_value());
  // The reset keeps the document's theme: the heading is back in the accent of the theme chosen at
  // the start.
  EXPECT_EQ(style_colour(s, "Heading1"), accent);

  ASSERT_TRUE(s.execute("design.styleSet", J(R"({"name": "minimalist"})")));
  EXPECT_EQ(style_colour(s, "Heading3"), hex("404040"));
  EXPECT_EQ(s.document().styles->get("Heading3")->chr.caps, true);
  ASSERT_TRUE(s.execute("design.styleSet", J(R"({"name": "title"})")));
  EXPECT_EQ(s.document().styles->get("Title")->chr.size, 36.0f);
  // A name of the wrong type gets the same message as a missing one, whereas an unknown string is
  // accepted.
  EXPECT_EQ(error_of(s.execute("design.styleSet", J(R"({"name": 1})"))), "bad parameters: `name` (string) is required");
}

TEST(DesignCommands, ParagraphSpacingPresets) {
  struct Case {
    const char* value;
    float after;
    float line;
  };
  // Names are case-sensitive, and an unknown one is no error: "Open" and the empty string both
  // give 8 after and 1.15 lines, where "open" gives 10 after.
  const Case cases[] = {{"open", 10, 1.15f}, {"Open", 8, 1.15f}, {"", 8, 1.15f},
                        {"none", 0, 1.0f},   {"double", 8, 2.0f}, {"relaxed", 6, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Session s;
    ASSERT_TRUE(s.execute("design.paragraphSpacing", JsonValue{{"value", c.value}}));
    // The preset goes into the sheet's paragraph defaults, not into a particular style.
    const ParaProps& d = s.document().styles->default_para;
    EXPECT_EQ(d.space_before, 0.0f);
    EXPECT_EQ(d.space_after, c.after);
    EXPECT_EQ(d.line_spacing, (LineSpacing{LineRule::Multiple, c.line}));
  }
  Session s;
  EXPECT_EQ(error_of(s.execute("design.paragraphSpacing", J("{}"))), "bad parameters: `value` (string) is required");
}

TEST(DesignCommands, SetDefaultAndThemeList) {
  Session s;
  const auto undo = s.undo().size();
  ASSERT_TRUE(s.execute("design.setDefault", J("{}")));
  EXPECT_EQ(s.notice(), "These settings will be used for new documents.");
  // The command only shows a notice. It must not add an undo step, as the document doesn't change.
  EXPECT_EQ(s.undo().size(), undo);
  auto list = s.execute("design.themes", J("{}"));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, J(R"(["Corallo", "Studio", "Gallery", "Atelier", "Darkroom", "Sketchbook"])"));
}

TEST(DesignCommands, Watermark) {
  Session s;
  ASSERT_TRUE(s.execute("design.watermark", J("{}")));
  // Without any parameter the command sets the standard draft watermark.
  EXPECT_EQ(s.document().settings.watermark, Watermark::default_draft());
  // 250 characters whose last ten differ. The limit is 200, so the result must be the letter "a"
  // alone.
  const std::string long_text = std::string(240, 'a') + std::string(10, 'x');
  ASSERT_TRUE(s.execute("design.watermark", JsonValue{{"text", long_text}, {"color", "#ff0000"}, {"diagonal", false}}));
  EXPECT_EQ(s.document().settings.watermark->text, std::string(200, 'a'));
  EXPECT_EQ(s.document().settings.watermark->color, hex("FF0000"));
  EXPECT_FALSE(s.document().settings.watermark->diagonal);
  // Characters, not bytes.
  std::string accented;
  for (int i = 0; i < 201; ++i) accented += "è";
  ASSERT_TRUE(s.execute("design.watermark", JsonValue{{"text", accented}, {"color", "red"}}));
  // "è" takes two bytes in UTF-8, so 201 of them are 402 bytes and the 200 kept are 400. A limit
  // counted in bytes would keep only 100.
  EXPECT_EQ(s.document().settings.watermark->text.size(), 400u);
  EXPECT_EQ(s.document().settings.watermark->color, hex("FF0000"));
  // An empty text is a value like any other: it neither removes the watermark nor brings back the
  // standard text.
  ASSERT_TRUE(s.execute("design.watermark", J(R"({"text": ""})")));
  EXPECT_EQ(s.document().settings.watermark->text, "");
  ASSERT_TRUE(s.execute("design.watermark", J(R"({"remove": false, "text": "X"})")));
  EXPECT_EQ(s.document().settings.watermark->text, "X");
  // A true `remove` wins over the text given with it, while a false one above counts as absent.
  ASSERT_TRUE(s.execute("design.watermark", J(R"({"remove": true, "text": "Y"})")));
  EXPECT_FALSE(s.document().settings.watermark.has_value());
}

TEST(DesignCommands, PageColour) {
  Session s;
  // A picture is planted first, because a page colour and a page picture exclude each other:
  // setting the colour must clear it.
  s.state().document.settings.page_picture = PagePicture{};
  ASSERT_TRUE(s.execute("design.pageColor", J(R"({"color": "FFF2CC"})")));
  EXPECT_EQ(s.document().settings.page_color, hex("FFF2CC"));
  EXPECT_FALSE(s.document().settings.page_picture.has_value());
  for (const char* args : {R"({"color": null})", R"({"color": "nothex"})", "{}"}) {
    SCOPED_TRACE(args);
    // Set again on each round, so that there is a colour to clear. Null, an unreadable colour and
    // a missing parameter all mean no colour.
    s.state().document.settings.page_color = hex("000000");
    ASSERT_TRUE(s.execute("design.pageColor", J(args)));
    EXPECT_FALSE(s.document().settings.page_color.has_value());
  }
}

// Three sections: blocks 0, 1 and 2 each end one.
void three_sections(Session& s) {
  s.load_document(Document::from_plain_text("a\nb\nc"));
  // Only two paragraphs need section properties: the last section is held by the document itself.
  for (std::uint32_t b : {0u, 1u}) {
    auto p = s.state().document.paragraph_at_or_err(StoryRef::body(), {b});
    (*p)->section = SectionProps{};
  }
}

// The result refers to a static list that each call overwrites. Use it before the next call, and
// copy it when the value must outlive that, as PageBorderSides does with `before`.
const std::optional<Borders>& page_borders_of(const Session& s, std::size_t section) {
  static std::vector<SectionBreak> breaks;
  breaks = s.document().section_breaks();
  return breaks.at(section).props.page_borders;
}

TEST(DesignCommands, PageBordersBoxAndRemoval) {
  Session s;
  three_sections(s);
  ASSERT_EQ(s.document().section_breaks().size(), 3u);
  // The caret goes into the middle section, so that a command touching the wrong neighbour on
  // either side is noticed.
  ASSERT_TRUE(s.execute("select.range", J(R"({"anchor": {"block": 1}, "focus": {"block": 1}})")));
  ASSERT_TRUE(s.execute("design.pageBorders", J("{}")));
  const Border box{BorderStyle::Single, 1, std::nullopt, 24};
  Borders want;
  want.top = want.left = want.bottom = want.right = box;
  EXPECT_EQ(page_borders_of(s, 1), want);
  EXPECT_FALSE(page_borders_of(s, 0).has_value());
  EXPECT_FALSE(page_borders_of(s, 2).has_value());

  struct Case {
    const char* args;
    Border side;
  };
  // Widths are held between 0.25 and 6, so 10 becomes 6 and 0.1 becomes 0.25. Style names are
  // case-sensitive: "Double" falls back to a single line. An unreadable colour means none.
  const Case cases[] = {
      {R"({"width": 10})", {BorderStyle::Single, 6, std::nullopt, 24}},
      {R"({"width": 0.1})", {BorderStyle::Single, 0.25f, std::nullopt, 24}},
      {R"({"style": "dotDotDash"})", {BorderStyle::DotDash, 1, std::nullopt, 24}},
      {R"({"style": "Double", "color": "00ff00"})", {BorderStyle::Single, 1, Rgb{0, 255, 0}, 24}},
      {R"({"kind": "box", "style": "double", "color": "nope"})", {BorderStyle::Double, 1, std::nullopt, 24}},
  };
  // The cases share one session, and each box replaces the last one whole: the green of the fourth
  // case is gone in the fifth.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_TRUE(s.execute("design.pageBorders", J(c.args)));
    ASSERT_TRUE(page_borders_of(s, 1).has_value());
    EXPECT_EQ(page_borders_of(s, 1)->top, c.side);
    EXPECT_EQ(page_borders_of(s, 1)->right, c.side);
    EXPECT_FALSE(page_borders_of(s, 1)->between.has_value());
  }
  ASSERT_TRUE(s.execute("design.pageBorders", J(R"({"applyTo": "document"})")));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(page_borders_of(s, i).has_value());
  // Without `applyTo` only the section with the caret loses its borders.
  ASSERT_TRUE(s.execute("design.pageBorders", J(R"({"kind": "none"})")));
  EXPECT_FALSE(page_borders_of(s, 1).has_value());
  EXPECT_TRUE(page_borders_of(s, 0).has_value());
  ASSERT_TRUE(s.execute("design.pageBorders", J(R"({"kind": "none", "applyTo": "document"})")));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(page_borders_of(s, i).has_value());
}

TEST(DesignCommands, PageBorderSides) {
  Session s;
  three_sections(s);
  // `sides` takes precedence over `kind`, even over "none". A side given without a width is 0.5
  // wide, against 1 for a box.
  ASSERT_TRUE(s.execute("design.pageBorders", J(R"({"sides": {"top": {"style": "double"}}, "kind": "none"})")));
  Borders want;
  want.top = Border{BorderStyle::Double, 0.5f, std::nullopt, 24};
  EXPECT_EQ(page_borders_of(s, 0), want);
  // The sides given are the complete new set: naming only the top as "none" also drops the other
  // three sides of the box. With no side left, the section has no borders value at all, not an
  // empty one.
  for (const char* args : {R"({"sides": {"top": null, "left": null}})", R"({"sides": {"top": {"style": "none"}}})"}) {
    SCOPED_TRACE(args);
    ASSERT_TRUE(s.execute("design.pageBorders", J(R"({})")));
    ASSERT_TRUE(s.execute("design.pageBorders", J(args)));
    EXPECT_FALSE(page_borders_of(s, 0).has_value());
  }
  ASSERT_TRUE(s.execute("design.pageBorders", J(R"({})")));
  const auto before = page_borders_of(s, 0);
  // Both parameters are wrong here and the message is about `sides`, so that one is checked first.
  // A null `sides` is an error, not the same as leaving it out.
  EXPECT_EQ(error_of(s.execute("design.pageBorders", J(R"({"sides": null, "applyTo": "all"})"))),
            "bad parameters: `sides` is an object");
  EXPECT_EQ(error_of(s.execute("design.pageBorders", J(R"({"applyTo": "all"})"))),
            "bad parameters: unknown `applyTo` `all`");
  EXPECT_EQ(page_borders_of(s, 0), before);
}

TEST(DesignCommands, PageBordersFromAHeaderFindTheirSection) {
  Session s;
  three_sections(s);
  const std::uint32_t part = 77;
  Part header;
  header.kind = PartKind::header;
  s.state().document.parts.mut()[part] = header;
  // The link from section to header is what the command has to follow backwards: a caret in a part
  // has no body position of its own to tell the section.
  s.state().document.section_props_at(2).headers.default_ = part;
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(part), {0}, 0});
  ASSERT_TRUE(s.execute("design.pageBorders", J("{}")));
  EXPECT_TRUE(page_borders_of(s, 2).has_value());
  EXPECT_FALSE(page_borders_of(s, 0).has_value());
  EXPECT_FALSE(page_borders_of(s, 1).has_value());
}

}  // namespace
}  // namespace tavix::word
