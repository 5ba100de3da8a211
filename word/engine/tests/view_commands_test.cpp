// The view family: modes, switches, reading options, zoom, windows, the
// interface theme, numerals and the view report.
#include "word/engine/tests/sections_fixture.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

using namespace sections_test;

// Drives view commands through a Session and compares the JSON reply, the view state left behind
// and, where they matter, the queued UI requests and the cached layout. This helper parses the
// argument text, and omitting it sends an empty object, which many commands treat differently from
// an explicit value. Refusals are matched on their full display text, so rewording a message fails
// a test. Some tests write starting values straight into s.state().view, so that a reset or a step
// has something visible to change. Several end by checking that the undo stack is still empty,
// because view changes are not undoable edits.
CommandResult run_view(Session& s, std::string_view id, std::string_view args = "{}") { return s.execute(id, J(args)); }

TEST(ViewCommands, NewSessionReportAndModes) {
  Session s;
  auto r = run_view(s, "view.state");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["zoom"], 1.0);
  EXPECT_EQ((*r)["mode"], "print");
  EXPECT_EQ((*r)["readMode"], false);
  EXPECT_EQ((*r)["ruler"], true);
  EXPECT_EQ((*r)["tableGridlines"], true);
  EXPECT_EQ((*r)["fit"], "");
  EXPECT_EQ((*r)["numeral"], "arabic");
  for (const char* key : {"focusMode", "marks", "gridlines", "navPane", "stylesPane", "commentsPane", "multiPage",
                          "singleColumn", "darkMode", "fullScreen", "hideWhiteSpace"}) {
    EXPECT_EQ((*r)[key], false) << key;
  }

  // Non-default values are planted so the reset is observable: entering read mode must bring the
  // scale back to 1.0 and clear the width. With a fresh view the two checks would pass even if
  // nothing were reset.
  s.state().view.reading_text_scale = 1.4f;
  s.state().view.reading_column_width = 240;
  r = run_view(s, "view.readMode");
  ASSERT_TRUE(r);
  // Read mode is a flag beside the mode, so "print" stays in place underneath it.
  EXPECT_EQ(*r, J(R"({"mode": "print", "readMode": true})"));
  EXPECT_EQ(s.view().reading_text_scale, 1.0f);
  EXPECT_FALSE(s.view().reading_column_width);
  // Has to come after entering read mode, which clears the width; "wide" is stored as 350.
  ASSERT_TRUE(run_view(s, "view.readColumnWidth", R"({"value": "wide"})"));
  r = run_view(s, "view.draft");
  EXPECT_EQ(*r, J(R"({"mode": "draft", "readMode": false})"));
  EXPECT_EQ(s.view().reading_column_width, 350.0f);  // leaving read mode keeps them
  const std::pair<const char*, const char*> modes[] = {
      {"view.printLayout", "print"}, {"view.webLayout", "web"}, {"view.outline", "outline"}, {"view.draft", "draft"}};
  // The row order makes every pass a real change, from draft to print, web, outline and back to
  // draft.
  for (const auto& [id, name] : modes) {
    // Fills the cache first, so that finding it empty afterwards proves the mode command dropped
    // it.
    s.layout();
    ASSERT_TRUE(s.state().cached_layout);
    r = run_view(s, id);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["mode"], name);
    EXPECT_FALSE(s.state().cached_layout) << id;
  }
  EXPECT_TRUE(s.undo().empty());
}

TEST(ViewCommands, SwitchesSetOrFlip) {
  // Pairs each command id with the ViewState member it controls, so one loop body covers them all
  // and a new switch needs one row.
  const std::pair<const char*, bool ViewState::*> switches[] = {
      {"view.hideWhiteSpace", &ViewState::hide_white_space}, {"view.focus", &ViewState::focus_mode},
      {"view.ruler", &ViewState::ruler},                     {"view.gridlines", &ViewState::gridlines},
      {"table.viewGridlines", &ViewState::table_gridlines},  {"view.navigationPane", &ViewState::nav_pane},
      {"view.darkMode", &ViewState::dark_mode},              {"view.stylesPane", &ViewState::styles_pane},
      {"view.commentsPane", &ViewState::comments_pane},      {"view.accessibilityPane", &ViewState::accessibility_pane},
      {"view.altTextPane", &ViewState::alt_text_pane},       {"view.fullScreen", &ViewState::full_screen},
      {"view.marks", &ViewState::marks},
  };
  for (const auto& [id, field] : switches) {
    SCOPED_TRACE(id);
    // A fresh session per switch keeps the starting value at its default, which is on for ruler
    // and table gridlines.
    Session s;
    const bool start = s.view().*field;
    // A value that is not a boolean is not refused: "yes" counts as no value and flips the switch,
    // so the ruler goes from on to off.
    auto r = run_view(s, id, R"({"value": "yes"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(s.view().*field, !start);
    EXPECT_EQ(*r, (JsonValue{{"value", !start}}));
    // Sent twice because a flip would undo itself the second time; an explicit true must leave the
    // switch on. The bare call that follows then turns it off.
    ASSERT_TRUE(run_view(s, id, R"({"value": true})"));
    ASSERT_TRUE(run_view(s, id, R"({"value": true})"));
    EXPECT_TRUE(s.view().*field);
    ASSERT_TRUE(run_view(s, id));
    EXPECT_FALSE(s.view().*field);
    EXPECT_TRUE(s.undo().empty());
  }
}

TEST(ViewCommands, ReadingOptions) {
  // One call with its expected outcome: either result or error is set, and error holds the text
  // after the "bad parameters: " prefix.
  struct Case {
    const char* id;
    const char* args;
    const char* result;  // null: refused with `error`
    const char* error;
  };
  // Covers the edges of each option: names are case-sensitive ("Wide" is refused), 150 is still
  // allowed but 150.5 is not, a number in quotes is no percentage, and 1.3 is not among the listed
  // spacings.
  const Case cases[] = {
      {"view.readColumnWidth", R"({"value": "auto"})", R"({"width": null})", nullptr},
      {"view.readColumnWidth", R"({"value": "narrow"})", R"({"width": 180.0})", nullptr},
      {"view.readColumnWidth", R"({"value": "Wide"})", nullptr, "column width must be auto, narrow, medium, wide, or page"},
      {"view.readTextSize", R"({"value": 150})", R"({"percent": 150})", nullptr},
      {"view.readTextSize", R"({"value": 150.5})", nullptr, "reading text size must be 75–150%"},
      {"view.readTextSize", R"({"value": "100"})", nullptr, "reading text size must be a percentage"},
      {"view.readLineSpacing", R"({"value": 2})", R"({"spacing": 2.0})", nullptr},
      {"view.readLineSpacing", R"({"value": "document"})", R"({"spacing": null})", nullptr},
      {"view.readLineSpacing", R"({"value": 1.3})", nullptr, "reading line spacing must be document, 1, 1.25, 1.5, or 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.args);
    Session s;
    // Snapshot of the whole view, used to show that a refused command changed nothing at all.
    const JsonValue before = view_state_value(s.view());
    auto r = run_view(s, c.id, c.args);
    if (c.result) {
      ASSERT_TRUE(r) << r.error().display();
      // Comparing printed text also pins the number type: percent prints as 150, while width and
      // spacing print as 180.0 and 2.0.
      EXPECT_EQ(r->dump(), J(c.result).dump());
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), std::string("bad parameters: ") + c.error);
      EXPECT_EQ(view_state_value(s.view()), before);
    }
  }
  Session s;
  // The command takes a percentage but the state keeps a factor, so 80 becomes 0.8.
  ASSERT_TRUE(run_view(s, "view.readTextSize", R"({"value": 80})"));
  EXPECT_EQ(s.view().reading_text_scale, 0.8f);
}

TEST(ViewCommands, ZoomAndFitModes) {
  Session s;
  auto r = run_view(s, "view.zoom", R"({"value": 9.99})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: zoom must be 10–500%");
  // Neither a number nor a fit name, so it gets a different message from a number out of range.
  r = run_view(s, "view.zoom", R"({"value": true})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: zoom percent or fit mode");
  // The excess over 500 is smaller than a float can show at that size, so the value is accepted
  // and stored as exactly 5.0.
  ASSERT_TRUE(run_view(s, "view.zoom", R"({"value": 500.000001})"));
  EXPECT_EQ(s.view().zoom, 5.0f);
  ASSERT_TRUE(run_view(s, "view.zoom", R"({"value": 10})"));
  EXPECT_EQ(s.view().zoom, 0.1f);

  // A fit name leaves the numeric zoom at 0.1 and records the fit beside it, switching to a single
  // column as well.
  r = run_view(s, "view.zoom", R"({"value": "pageWidth"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(s.view().zoom, 0.1f);
  EXPECT_EQ(s.view().fit, "pageWidth");
  EXPECT_TRUE(s.view().single_column);
  EXPECT_FALSE(s.view().multi_page);
  // Multiple pages and single column exclude each other, so turning one on turns the other off.
  ASSERT_TRUE(run_view(s, "view.multiplePages"));
  EXPECT_TRUE(s.view().multi_page);
  EXPECT_FALSE(s.view().single_column);
  ASSERT_TRUE(run_view(s, "view.onePage"));
  // An explicit percentage leaves no fit mode set but keeps the page arrangement chosen by
  // onePage.
  ASSERT_TRUE(run_view(s, "view.zoom", R"({"value": 150})"));
  EXPECT_EQ(s.view().fit, "");
  EXPECT_FALSE(s.view().multi_page);
  EXPECT_TRUE(s.view().single_column);

  // Without a value the command reports the current zoom and queues a request to open the zoom
  // dialog. The count is taken relative to this point, so earlier commands do not matter.
  const std::size_t requests = s.ui_requests().size();
  r = run_view(s, "view.zoom");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"zoom": 1.5, "fit": ""})"));
  ASSERT_EQ(s.ui_requests().size(), requests + 1);
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "zoom"})"));

  // Zooming in lands on a whole tenth, so 1.04 goes to 1.1 rather than 1.14, and 5.0 stays put at
  // the upper limit.
  const std::pair<float, float> steps[] = {{1.04f, 1.1f}, {5.0f, 5.0f}, {0.1f, 0.2f}};
  for (const auto& [from, to] : steps) {
    s.state().view.zoom = from;
    ASSERT_TRUE(run_view(s, "view.zoomIn"));
    EXPECT_FLOAT_EQ(s.view().zoom, to);
  }
  s.state().view.zoom = 0.1f;
  ASSERT_TRUE(run_view(s, "view.zoomOut"));
  EXPECT_FLOAT_EQ(s.view().zoom, 0.1f);
  // Zooming out also lands on a tenth: 1.26 gives 1.2, not 1.16.
  s.state().view.zoom = 1.26f;
  ASSERT_TRUE(run_view(s, "view.zoomOut"));
  EXPECT_FLOAT_EQ(s.view().zoom, 1.2f);
  ASSERT_TRUE(run_view(s, "view.zoom100"));
  EXPECT_EQ(s.view().zoom, 1.0f);
  EXPECT_TRUE(s.undo().empty());
}

TEST(ViewCommands, WindowsThemeAndNumerals) {
  Session s;
  // The reply is just the selection; the window action itself goes out as a UI request, checked
  // below by position.
  EXPECT_EQ(*run_view(s, "view.newWindow"), s.selection_value());
  EXPECT_EQ(*run_view(s, "view.split"), s.selection_value());
  EXPECT_EQ(*run_view(s, "view.interfaceTheme"), J(R"({"value": "toggle"})"));
  EXPECT_EQ(*run_view(s, "view.interfaceTheme", R"({"value": "system"})"), J(R"({"value": "system"})"));
  ASSERT_EQ(s.ui_requests().size(), 4u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"open": "newWindow"})"));
  EXPECT_EQ(s.ui_requests()[1], J(R"({"toggle": "split"})"));
  EXPECT_EQ(s.ui_requests()[2], J(R"({"toggle": "interfaceTheme"})"));
  EXPECT_EQ(s.ui_requests()[3], J(R"({"interfaceTheme": "system"})"));
  // Theme names are case-sensitive, and a refused one must not add a fifth request.
  auto r = run_view(s, "view.interfaceTheme", R"({"value": "Dark"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: interface theme: light|dark|system");
  EXPECT_EQ(s.ui_requests().size(), 4u);

  EXPECT_EQ(*run_view(s, "view.numeral"), J(R"({"value": "arabic"})"));
  // Laid out again so the dropped cache can be put down to the numeral change. Unlike themes,
  // numeral names ignore case and are reported in lower case.
  s.layout();
  EXPECT_EQ(*run_view(s, "view.numeral", R"({"value": "SYSTEM"})"), J(R"({"value": "system"})"));
  EXPECT_FALSE(s.state().cached_layout);
  EXPECT_EQ(s.view().numeral, NumeralShape::System);
  for (const char* bad : {R"({"value": "roman"})", R"({"value": 1})"}) {
    r = run_view(s, "view.numeral", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "bad parameters: numeral mode: arabic|hindi|context|system");
  }
  EXPECT_TRUE(s.undo().empty());
}

TEST(ViewCommands, SystemNumeralsFollowTheDefaultLanguage) {
  struct Case {
    const char* value;
    std::optional<std::string> language;
    // Expected numeral_mode in the layout options; in these rows "Hindi" gives 1, "context" gives
    // 2, and "system" resolves to 0 or 1.
    std::uint8_t want;
  };
  // The "Hindi" row uses en-US to show that a fixed choice ignores the locale; a missing locale
  // counts like en-US and gives 0.
  const Case cases[] = {
      {"system", "fa-IR", 1}, {"system", "ckb", 1}, {"system", "en-US", 0}, {"system", std::nullopt, 0},
      {"Hindi", "en-US", 1},  {"context", "ar", 2},
  };
  // The locale is set outside any Session and would carry over into later tests, so it is kept
  // here and put back after the loop.
  const std::optional<std::string> saved = system_locale();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.language.value_or("-"));
    set_system_locale(c.language);
    Session s;
    // The document's own language does not choose the digits.
    s.state().default_language = c.language && *c.language == "en-US" ? "ar-EG" : "en-US";
    ASSERT_TRUE(run_view(s, "view.numeral", std::string(R"({"value": ")") + c.value + "\"}"));
    // The two languages are set to disagree: with en-US as the system locale the document is
    // ar-EG, yet 0 is expected, so reading the wrong one fails.
    EXPECT_EQ(s.layout_options().numeral_mode, c.want);
  }
  set_system_locale(saved);
}

}  // namespace
}  // namespace tavix::word
