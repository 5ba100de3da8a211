// The section switches, Page Setup, line numbers, the document grid, text
// direction and hyphenation.
#include "word/engine/tests/sections_fixture.h"
#include "word/engine/detail/session_state.h"

#include <cmath>

namespace tavix::word {
namespace {

using namespace sections_test;

CommandResult run_setup(Session& s, std::string_view id, std::string_view args = "{}") { return s.execute(id, J(args)); }

// Turning the page swaps its sides and carries the margins round with it: the left 90 becomes the
// top, the right 54 the bottom, and the two 72s go to the sides. Turning back has to undo exactly
// that, which is why the whole section is compared with its start.
TEST(LayoutOrientation, TurnsPageAndMarginsAndBack) {
  Session s;
  SectionProps& sp = s.state().document.last_section;
  sp.margin_top = 72;
  sp.margin_bottom = 72;
  sp.margin_left = 90;
  sp.margin_right = 54;
  // This has to be a copy, because sp refers into the session's own document, which the commands
  // change.
  const SectionProps start = sp;
  ASSERT_TRUE(run_setup(s, "layout.orientation", R"({"value": "landscape"})"));
  SectionProps now = s.caret_section_props();
  EXPECT_TRUE(now.landscape);
  EXPECT_EQ(std::pair(now.page_w, now.page_h), std::pair(792.0f, 612.0f));
  EXPECT_EQ(now.margin_top, 90);
  EXPECT_EQ(now.margin_bottom, 54);
  EXPECT_EQ(now.margin_left, 72);
  EXPECT_EQ(now.margin_right, 72);
  ASSERT_TRUE(run_setup(s, "layout.orientation", R"({"value": "portrait"})"));
  EXPECT_EQ(s.caret_section_props(), start);
  // A value in the wrong case toggles.
  ASSERT_TRUE(run_setup(s, "layout.orientation", R"({"value": "Landscape"})"));
  EXPECT_TRUE(s.caret_section_props().landscape);

  // Two sections, the caret's portrait and the other landscape: a toggle
  // makes both landscape and turns only the first.
  Session two(doc_with_sections({"a", "b"}, {0}));
  // Orientation is held in the flag and in both sides, so the three are set together. If the
  // command turned this section again, its width would come out as 612.
  two.state().document.last_section.landscape = true;
  two.state().document.last_section.page_w = 792;
  two.state().document.last_section.page_h = 612;
  // The selection runs backwards so that the focus, and with it the caret's section, is the
  // portrait one. The other way round the toggle would start from the landscape section.
  two.state().selection = {at(1, 1), at(0, 0)};
  ASSERT_TRUE(run_setup(two, "layout.orientation"));
  const std::vector<SectionProps> secs = sections(two);
  EXPECT_TRUE(secs[0].landscape && secs[1].landscape);
  EXPECT_EQ(secs[0].page_w, 792);
  EXPECT_EQ(secs[1].page_w, 792);
}

TEST(LayoutSwitches, AlignRtlTitlePageOddEvenPageNumbers) {
  const std::pair<const char*, PageVAlign> aligns[] = {
      {R"({"value": "middle"})", PageVAlign::Center}, {R"({"value": "justified"})", PageVAlign::Justify},
      {R"({"value": "bottom"})", PageVAlign::Bottom}, {R"({"value": ""})", PageVAlign::Top},
      {R"({"value": 3})", PageVAlign::Top},
  };
  for (const auto& [args, want] : aligns) {
    SCOPED_TRACE(args);
    Session s;
    // Starting from Bottom shows that Top in a result was written by the command and isn't an
    // untouched default. A value that isn't a string, such as 3, also gives Top.
    s.state().document.last_section.valign = PageVAlign::Bottom;
    ASSERT_TRUE(run_setup(s, "layout.verticalAlign", args));
    EXPECT_EQ(s.caret_section_props().valign, want);
  }
  Session s;
  ASSERT_TRUE(run_setup(s, "layout.sectionRtl"));
  EXPECT_TRUE(s.caret_section_props().rtl);
  // An explicit true sets the switch where a missing value toggles it, so a section that already
  // runs right to left stays that way.
  ASSERT_TRUE(run_setup(s, "layout.sectionRtl", R"({"value": true})"));
  EXPECT_TRUE(s.caret_section_props().rtl);
  ASSERT_TRUE(run_setup(s, "layout.differentFirstPage"));
  EXPECT_TRUE(s.caret_section_props().title_page);
  // The switch sets title_page on the section and creates no header part for the first page.
  EXPECT_TRUE(s.document().parts.empty());
  auto odd_even = run_setup(s, "layout.differentOddEven");
  ASSERT_TRUE(odd_even);
  // Odd and even headers are a document setting, and the command answers with the selection, not
  // with a section report.
  EXPECT_EQ(*odd_even, s.selection_value());
  EXPECT_TRUE(s.document().settings.even_odd_headers);
  ASSERT_TRUE(run_setup(s, "layout.differentOddEven"));
  EXPECT_FALSE(s.document().settings.even_odd_headers);

  struct Case {
    const char* args;
    std::optional<std::uint32_t> start;
    NumFormat format;
  };
  // The command writes both fields on each run. Given a format alone it clears the start of 9
  // planted below, and given a start alone it leaves the format Decimal. A start loses its
  // fraction, 2.7 becoming 2, and is capped at 100000; a negative one or a string counts as none.
  // An unknown format is read as Decimal and not refused.
  const Case numbers[] = {
      {R"({"start": 2.7})", 2, NumFormat::Decimal},
      {R"({"start": -1})", std::nullopt, NumFormat::Decimal},
      {R"({"start": "5"})", std::nullopt, NumFormat::Decimal},
      {R"({"start": 250000})", 100000, NumFormat::Decimal},
      {R"({"format": "upperRoman"})", std::nullopt, NumFormat::UpperRoman},
      {R"({"format": "nonsense", "start": 3})", 3, NumFormat::Decimal},
  };
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.args);
    Session p;
    p.state().document.last_section.page_num_start = 9;
    ASSERT_TRUE(run_setup(p, "layout.pageNumberFormat", c.args));
    EXPECT_EQ(p.caret_section_props().page_num_start, c.start);
    EXPECT_EQ(p.caret_section_props().page_num_format, c.format);
  }
}

// Without a section the command leaves the document alone, queues a request to open the dialog and
// answers with the same report as layout.section. With one, it builds the section's properties
// anew from the given fields.
TEST(LayoutPageSetup, RequestValidationAndClamping) {
  Session s;
  const std::string before = doc_text(s.document());
  auto r = run_setup(s, "layout.pageSetup");
  ASSERT_TRUE(r);
  EXPECT_EQ(doc_text(s.document()), before);
  // This has to be an assertion that ends the test, because back() on an empty list is undefined.
  ASSERT_FALSE(s.ui_requests().empty());
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "pageSetup"})"));
  EXPECT_EQ(*r, s.section_report());
  ASSERT_TRUE(run_setup(s, "layout.section"));
  EXPECT_EQ(*run_setup(s, "layout.section"), *r);

  struct Case {
    const char* section;
    std::function<void(const SectionProps&)> check;
  };
  // The sides decide the orientation: 700 by 600 is landscape even though the field says false,
  // while on a square page the field's true is kept. Seven columns with a single width pair drop
  // the widths and stay seven. Thirteen pairs are cut to 12, the count follows the pairs and not
  // the given 1, and a width of 1 is raised to 18. layout.columns refuses such a list instead.
  const Case cases[] = {
      {R"({"pageW": 2000})", [](const SectionProps& p) { EXPECT_EQ(p.page_w, 1584); }},
      {R"({"pageW": 700, "pageH": 600, "landscape": false})", [](const SectionProps& p) { EXPECT_TRUE(p.landscape); }},
      {R"({"pageW": 700, "pageH": 700, "landscape": true})", [](const SectionProps& p) { EXPECT_TRUE(p.landscape); }},
      {R"({"marginLeft": -10, "header": 1000})",
       [](const SectionProps& p) {
         EXPECT_EQ(p.margin_left, 0);
         EXPECT_EQ(p.header, 792);
       }},
      {R"({"columns": {"count": 0}})", [](const SectionProps& p) { EXPECT_EQ(p.columns.count, 1u); }},
      {R"({"columns": {"count": 7, "widths": [[100, 10]]}})",
       [](const SectionProps& p) {
         EXPECT_EQ(p.columns.count, 7u);
         EXPECT_TRUE(p.columns.widths.empty());
       }},
      {R"({"columns": {"count": 1, "widths": [[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1]]}})",
       [](const SectionProps& p) {
         EXPECT_EQ(p.columns.count, 12u);
         ASSERT_EQ(p.columns.widths.size(), 12u);
         EXPECT_EQ(p.columns.widths[0], (std::pair<float, float>(18, 1)));
       }},
      {R"({"lineNumbers": {"countBy": 0, "start": 90000, "distance": -1, "restart": "page"}})",
       [](const SectionProps& p) {
         ASSERT_TRUE(p.line_numbers);
         EXPECT_EQ(p.line_numbers->count_by, 1u);
         EXPECT_EQ(p.line_numbers->start, 32767u);
         EXPECT_EQ(p.line_numbers->distance, 0);
       }},
      {R"({"pageNumStart": 7000000})", [](const SectionProps& p) { EXPECT_EQ(p.page_num_start, 100000u); }},
      {R"({})",
       [](const SectionProps& p) { EXPECT_EQ(p, SectionProps{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    Session t;
    // The margin of 10 and the header id of 4 are there to be lost. An empty section must give
    // exactly a default SectionProps, which proves that fields left out are reset and not merged.
    t.state().document.last_section.margin_left = 10;
    t.state().document.last_section.headers.default_ = 4;
    auto res = t.execute("layout.pageSetup", JsonValue{{"section", J(c.section)}});
    ASSERT_TRUE(res) << res.error().display();
    c.check(t.caret_section_props());
  }

  // The largest float is about 3.4e38, so 1e39 and 3.5e38 both overflow, and an overflowing length
  // is refused where a merely large one is clamped. That holds for negative lengths too. With two
  // bad lengths the error names the group checked first, the line number distance before the grid
  // pitch. In the first case 300 + 300 leaves just 12 of 612 points for text.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"pageW": 612, "marginLeft": 300, "marginRight": 300})", "margins leave no room for text"},
      {R"({"pageW": 30, "pageH": 30, "marginLeft": 1, "marginRight": 0, "marginTop": 0, "marginBottom": 0})",
       "margins leave no room for text"},
      {R"({"pageW": "wide"})", nullptr},
      // Lengths single precision cannot hold are infinite lengths, named in
      // the order they are checked.
      {R"({"marginLeft": 1e39})", "section: sizes, margins, distances and column gaps must be a finite number"},
      {R"({"columns": {"widths": [[100, -1e300], [100, 0]]}, "gutter": 3.5e38})",
       "section: sizes, margins, distances and column gaps must be a finite number"},
      {R"({"columns": {"count": 2, "widths": [[100, 0], [1e39, 0]]}})", "section: column widths must be a finite number"},
      {R"({"lineNumbers": {"distance": -1e40}, "docGrid": {"linePitch": 1e39}})",
       "section: the line number distance must be a finite number"},
      {R"({"docGrid": {"linePitch": 1e39}})", "section: the grid pitch must be a finite number"},
      {R"({"pageBorders": {"top": {"style": "single", "width": 1, "space": 1e39}}})",
       "section: page border widths and distances must be a finite number"},
      {R"({"gutter": null, "columns": {"space": null}})", nullptr},
  };
  for (const auto& [section, error] : refused) {
    SCOPED_TRACE(section);
    Session t;
    const std::string was = doc_text(t.document());
    auto res = t.execute("layout.pageSetup", JsonValue{{"section", J(section)}});
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error().kind(), SessionError::Kind::bad_params);
    // A null error marks a case whose wording isn't pinned. Its kind and the unchanged document
    // are still checked.
    if (error) {
      EXPECT_EQ(res.error().message(), error);
    }
    EXPECT_EQ(doc_text(t.document()), was);
  }
  // Zero margins pass on a 30-point page.
  Session tiny;
  // The page is smaller than the 36 points layout.margins asks for between margins, yet it is
  // accepted when the margins take nothing from it. A left margin of 1 was enough for a refusal
  // above.
  ASSERT_TRUE(tiny.execute("layout.pageSetup", J(R"({"section": {"pageW": 30, "pageH": 30, "marginLeft": 0,
      "marginRight": 0, "marginTop": 0, "marginBottom": 0}})")));
}

TEST(LayoutLineNumbers, OnOffMergeAndClamp) {
  struct Case {
    const char* args;
    std::optional<LineNumbering> before;
    std::optional<LineNumbering> after;
  };
  // In order these are count by, start, distance and restart. None equals its default of 1, 1, 0
  // and Continuous, so a kept field can be told from a reset one.
  const LineNumbering other{3, 7, 20, LineNumberRestart::Page};
  // Without a number among the arguments numbering starts afresh, so restartPage turns 3, 7, 20
  // into 1, 1, 0. With one, the rest merge: countBy 5 keeps the start of 7 and the distance of 20.
  // A start of 0 becomes 1 and 40000 becomes 32767, but a negative start is ignored and leaves 7.
  // countBy is capped at 100, and a negative distance becomes 0. The value none turns numbering
  // off whatever stands beside it.
  const Case cases[] = {
      {"{}", other, LineNumbering{1, 1, 0, LineNumberRestart::Continuous}},
      {R"({"value": "restartPage"})", other, LineNumbering{1, 1, 0, LineNumberRestart::Page}},
      {R"({"value": "restartSection", "countBy": 5})", other, LineNumbering{5, 7, 20, LineNumberRestart::Section}},
      {R"({"start": 0})", std::nullopt, LineNumbering{1, 1, 0, LineNumberRestart::Continuous}},
      {R"({"start": 40000, "countBy": 250, "distance": -3})", other, LineNumbering{100, 32767, 0, LineNumberRestart::Page}},
      {R"({"start": -4, "countBy": 2})", other, LineNumbering{2, 7, 20, LineNumberRestart::Page}},
      {R"({"value": "none", "start": 5})", other, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    s.state().document.last_section.line_numbers = c.before;
    ASSERT_TRUE(run_setup(s, "layout.lineNumbers", c.args));
    EXPECT_EQ(s.caret_section_props().line_numbers, c.after);
  }
  Session s;
  // Names are case-sensitive here, and a wrong one is refused, not treated as a toggle as in
  // layout.orientation.
  auto r = run_setup(s, "layout.lineNumbers", R"({"value": "Continuous"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: unknown value `Continuous`");
}

TEST(LayoutDocumentGrid, PitchesFromLinesAndCharacters) {
  Session s;
  // Character pitch is worked out against the size of Normal. It is fixed at 11 and asserted after
  // the styles are resolved, because the character figures below depend on it.
  s.state().document.styles.mut().get_mut("Normal")->chr.size = 11;
  const float base = s.document().styles->resolved_char_props(std::string("Normal"), nullptr, CharProps{}).size;
  ASSERT_EQ(base, 11);
  // With no arguments the command is a query that reports figures and stores no grid. The text
  // area is 468 by 648 points: 648 / 18 gives 36 lines, and 468 / 11 gives 42.5, cut to 42
  // characters.
  auto r = run_setup(s, "layout.documentGrid");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"type": "none", "linePitch": 18.0, "charSpace": 0, "charPitch": 11.0, "linesPerPage": 36,
                      "charsPerLine": 42})"));
  EXPECT_FALSE(s.caret_section_props().doc_grid);

  r = run_setup(s, "layout.documentGrid", R"({"linesPerPage": 40})");
  ASSERT_TRUE(r);
  ASSERT_TRUE(s.caret_section_props().doc_grid);
  // The 648 points of text height divided by 40 lines give 16.2. The new grid has the Default type
  // because none was asked for.
  EXPECT_EQ(s.caret_section_props().doc_grid->line_pitch, 16.2f);
  EXPECT_EQ(s.caret_section_props().doc_grid->type, DocGridType::Default);
  // The answer must hold 16.2 as a double. The stored float widened as it is would be about
  // 16.2000008 and not compare equal.
  EXPECT_EQ((*r)["linePitch"], 16.2);

  ASSERT_TRUE(run_setup(s, "layout.documentGrid", R"({"charsPerLine": 39, "type": "linesAndChars"})"));
  // 468 / 39 is a pitch of 12, one point more than the 11 of Normal, and char_space counts that
  // point as 4096.
  EXPECT_EQ(s.caret_section_props().doc_grid->char_space, 4096);
  // linePitch wins over linesPerPage; 0 lines counts as 1, 5000 as 1000.
  ASSERT_TRUE(run_setup(s, "layout.documentGrid", R"({"linesPerPage": 10, "linePitch": 20})"));
  EXPECT_EQ(s.caret_section_props().doc_grid->line_pitch, 20);
  ASSERT_TRUE(run_setup(s, "layout.documentGrid", R"({"linesPerPage": 0})"));
  EXPECT_EQ(s.caret_section_props().doc_grid->line_pitch, 648);
  ASSERT_TRUE(run_setup(s, "layout.documentGrid", R"({"linesPerPage": 5000})"));
  // 648 / 1000 would be 0.648, so the pitch stops at its least value of 1.
  EXPECT_EQ(s.caret_section_props().doc_grid->line_pitch, 1.0f);
  ASSERT_TRUE(run_setup(s, "layout.documentGrid", R"({"type": "none"})"));
  // Type none doesn't remove the grid. It stays with the Default type and keeps the character
  // spacing set earlier.
  EXPECT_EQ(s.caret_section_props().doc_grid->type, DocGridType::Default);
  EXPECT_EQ(s.caret_section_props().doc_grid->char_space, 4096);
  r = run_setup(s, "layout.documentGrid", R"({"type": "grid"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: unknown grid type `grid`");
}

TEST(LayoutTextDirection, CyclesNamesAndTables) {
  Session s;
  // The section starts out horizontal, and each call without a value moves it one step on. The
  // third step comes back to the start.
  for (const TextDirection want : {TextDirection::Down, TextDirection::Up, TextDirection::Horizontal}) {
    ASSERT_TRUE(run_setup(s, "layout.textDirection"));
    EXPECT_EQ(s.caret_section_props().text_direction, want);
  }
  // The name vert270 is accepted for Up, and setting by name doesn't depend on the direction
  // before it. An unknown name is refused and doesn't fall back to the cycle.
  ASSERT_TRUE(run_setup(s, "layout.textDirection", R"({"value": "vert270"})"));
  EXPECT_EQ(s.caret_section_props().text_direction, TextDirection::Up);
  auto r = run_setup(s, "layout.textDirection", R"({"value": "sideways"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: unknown text direction `sideways`");

  // In a table cell the request goes to the table command.
  Document doc;
  // The table goes in front as block 0, which is where the caret's path below begins.
  doc.body.insert(doc.body.begin(), Block::shared(Table::new_grid(1, 1, 300)));
  Session t(std::move(doc));
  t.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {0, 0, 0, 0}, 0});
  const SectionProps was = t.caret_section_props();
  r = run_setup(t, "layout.textDirection", R"({"value": "up"})");
  // The request is passed on by command id, so the outcome depends on whether the session has that
  // command. If not, the error names table.textDirection, which shows that the request was
  // forwarded. In both cases the section must keep its own direction.
  if (t.commands()->find("table.textDirection")) {
    EXPECT_TRUE(r);
  } else {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "unknown command `table.textDirection`");
  }
  EXPECT_EQ(t.caret_section_props(), was);
}

TEST(LayoutTextDirection, TurnsTheTextBoxItIsAimedAt) {
  struct Case {
    bool select_shape;  // the box selected as an object, else the caret inside it
    std::string value;
    std::string vert;
  };
  const Case cases[] = {{false, "down", "vert"}, {false, "up", "vert270"}, {true, "tbRl", "vert"},
                        {true, "horizontal", "horz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + (c.select_shape ? " (selected)" : " (caret inside)"));
    Session s;
    ASSERT_TRUE(s.insert_text("ab", false));
    // The box goes in between a and b, so its object sits at offset 1 of the paragraph.
    s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 1));
    auto made = s.execute("insert.textBox", J("{}"));
    ASSERT_TRUE(made) << made.error().display();
    // The story id of the new box is also its key in the document's parts, where its direction is
    // read back below.
    const std::uint32_t id = (*made)["story"].get<std::uint32_t>();
    if (c.select_shape) {
      // This selects the box from outside. The range from 1 to 4 spans its object in the paragraph
      // and leaves out a and b.
      s.state().selection = Selection{Pos::body_start_of_block(0, 1), Pos::body_start_of_block(0, 4)};
    }
    const Paragraph* anchor = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
    ASSERT_NE(anchor, nullptr);
    // The direction is stored in the box's part, yet the paragraph that anchors the box must get a
    // new rev as well. The number is copied now and the paragraph looked up again afterwards,
    // since the command may replace the block that anchor points into.
    const auto rev = anchor->rev;
    const SectionProps section = s.caret_section_props();
    auto r = run_setup(s, "layout.textDirection", JsonValue{{"value", c.value}}.dump());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["textBox"], id);
    EXPECT_EQ((*r)["body"]["vert"], c.vert);
    EXPECT_EQ(std::string(text_vert_name(s.document().parts.at(id).body.vert)), c.vert);
    EXPECT_NE(s.document().paragraph_at(Pos::body_start_of_block(0, 0))->rev, rev);
    EXPECT_EQ(s.caret_section_props().text_direction, section.text_direction) << "the section stays";
  }
}

TEST(LayoutHyphenation, SettingsAndToggles) {
  struct Case {
    const char* args;
    bool value;
    float zone;
    bool caps;
    std::uint32_t limit;
  };
  // Starting from: off, zone 18, caps on, limit 3.
  const Case cases[] = {
      {"{}", true, 18, true, 3},
      {R"({"zone": 20})", false, 20, true, 3},
      {R"({"zone": -5})", false, 0, true, 3},
      {R"({"zone": 5000})", false, 1584, true, 3},
      {R"({"limit": 40000})", false, 18, true, 32767},
      {R"({"limit": -1})", false, 18, true, 3},
      {R"({"limit": 2.9})", false, 18, true, 2},
      {R"({"limit": 0, "value": true})", true, 18, true, 0},
      {R"({"value": null, "caps": false})", false, 18, false, 3},
  };
  // An empty object toggles hyphenation. Once a field is given the switch stays as it was unless
  // value is true or false, so a zone leaves it off, and so does a null value beside caps. The
  // zone is held to 0–1584. The limit loses its fraction and is capped at 32767; 0 is a real value
  // for it, while -1 is ignored and leaves 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    // Set to 3 so that an ignored limit can be told from one that was clamped to 0.
    s.state().document.settings.consecutive_hyphen_limit = 3;
    auto r = run_setup(s, "layout.hyphenation", c.args);
    ASSERT_TRUE(r);
    const Settings& st = s.document().settings;
    EXPECT_EQ(st.auto_hyphenation, c.value);
    EXPECT_EQ(st.hyphenation_zone, c.zone);
    EXPECT_EQ(st.hyphenate_caps, c.caps);
    EXPECT_EQ(st.consecutive_hyphen_limit, c.limit);
    EXPECT_EQ(*r, (JsonValue{{"value", c.value}, {"zone", float_json(c.zone)}, {"caps", c.caps}, {"limit", c.limit}}));
  }
}

// Words all in capitals are skipped while capitals are not hyphenated and
// reported when they are.
TEST(LayoutManualHyphenation, CapitalsFollowTheSetting) {
  struct Case {
    const char* words;
    bool caps;
    bool done;
  };
  // The words are the same in both rows, so the answer turns on the setting alone. With it off the
  // search finds nothing and ends with done; with it on it stops at a word.
  const Case cases[] = {{"HYPHENATION REPRESENTATION", false, true},
                        {"HYPHENATION REPRESENTATION", true, false}};
  for (const auto& [words, caps, done] : cases) {
    SCOPED_TRACE(words);
    std::string text;
    // Each round adds 29 characters, 1160 in total. That wraps over many lines, so long words come
    // to stand at line breaks, where the search looks for them.
    for (int i = 0; i < 40; ++i) text += std::string("a ") + words + " ";
    Session s(Document::from_plain_text(text));
    s.state().document.settings.hyphenate_caps = caps;
    auto r = run_setup(s, "layout.manualHyphenation");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contains("done"), done) << r->dump();
  }
}

TEST(LayoutManualHyphenation, FindsLineStartWordsOrDone) {
  // Lines of short words only: nothing to hyphenate.
  std::string shorts;
  // The 1600 characters wrap over many lines as well, so it is the shortness of the words and not
  // a lack of line breaks that gives done.
  for (int i = 0; i < 200; ++i) shorts += "cat dog ";
  Session s(Document::from_plain_text(shorts));
  auto r = run_setup(s, "layout.manualHyphenation");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, J(R"({"done": true})"));
  // A bare number is refused as a place to start from. What the command takes is a position object
  // like the pos in its own answers.
  r = run_setup(s, "layout.manualHyphenation", R"({"from": 4})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: bad `from`");

  // Long words that wrap: the search reports a word whose first part fits,
  // the same one again from the same place, and moves on past it.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a hyphenation representation ";
  Session h(Document::from_plain_text(text));
  r = run_setup(h, "layout.manualHyphenation");
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_FALSE(r->contains("done")) << r->dump();
  {
    // A copy to hold later answers against. Which of the two long words is reported first depends
    // on where the lines wrap, so either will do.
    const JsonValue first = *r;
    EXPECT_TRUE(first["word"] == "hyphenation" || first["word"] == "representation") << first.dump();
    ASSERT_TRUE(first["points"].is_array());
    EXPECT_FALSE(first["points"].empty());
    const std::uint64_t suggest = first["suggest"].get<std::uint64_t>();
    // The suggested point has to be one of the points listed, so a caller can use it as a choice
    // among them.
    bool listed = false;
    for (const auto& p : first["points"]) listed = listed || p.get<std::uint64_t>() == suggest;
    EXPECT_TRUE(listed);
    // The search includes the position it is given, so passing pos back unchanged must find the
    // same word with the same points.
    auto again = h.execute("layout.manualHyphenation", JsonValue{{"from", first["pos"]}});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, first);
    JsonValue after = first["pos"];
    // One offset further on lies inside the word just reported. The search no longer starts at
    // that word, which is how a caller steps past it.
    after["off"] = after["off"].get<std::uint64_t>() + 1;
    auto next = h.execute("layout.manualHyphenation", JsonValue{{"from", after}});
    ASSERT_TRUE(next);
    EXPECT_NE(*next, first);
  }
}

}  // namespace
}  // namespace tavix::word
