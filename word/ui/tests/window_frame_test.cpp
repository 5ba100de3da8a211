// The editor's everyday commands in the whole headless window: comments
// typed in their balloon or the reviewing pane, find, replace and go to,
// the panes beside the canvas, printing, AutoSave's blockers and the
// status line in Italian.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "common/crypto/crypto.h"
#include "word/engine/editor_options.h"
#include "word/engine/params.h"
#include "word/ui/canvas/review_view.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"
#include "word/ui/dialogs/find_dialog.h"
#include "word/ui/detail/printing.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/imgui_input.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/status_bar.h"
#include "word/ui/ribbon/options_view.h"
#include "word/ui/tests/harness.h"
#include "word/ui/detail/window_frame.h"
#include "word/ui/tests/window_frames.h"
#include "word/engine/tests/session_door.h"
#include "word/ui/ribbon/styles_gallery.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/panes/panes.h"
#include "word/ui/interface_font.h"
#include "word/ui/detail/status_texts.h"
#include "word/ui/detail/autosave.h"
#include "common/package/zip_reader.h"
#include "common/crypto/tests/freed_secret_watch.h"
#include "word/json/doc_json_records.h"

namespace tavix::word::ui {
namespace {

struct WindowFixture : test::WindowFrames {
  WindowFrameReport keys(std::string_view chords) {
    WindowInput in;
    std::istringstream s{std::string(chords)};
    for (std::string c; s >> c;) {
      auto k = parse_key_chord(c);
      EXPECT_TRUE(k) << c;
      if (k) in.keys.push_back(*k);
    }
    return frame(std::move(in));
  }
  WindowFrameReport type(std::string text) {
    WindowInput in;
    in.text = std::move(text);
    return frame(std::move(in));
  }
  std::optional<ImVec2> text_at(std::string_view text) const {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) return c.rect.min;
    return std::nullopt;
  }
  void select(std::string_view word) {
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    const std::uint64_t at = p->text.find(word);
    ASSERT_NE(at, std::string::npos);
    session().set_selection(Selection{Pos::body_start_of_block(0, at), Pos::body_start_of_block(0, at + word.size())});
  }
  std::string status() const { return editor->status ? editor->status->text : std::string(); }
  // In Find and Replace with Find what filled: Tab, `with` in Replace with,
  // Replace All.
  void replace_all_with(std::string with) {
    keys("Tab");
    type(std::move(with));
    click_text("Replace All");
  }
  // `open` with the interface in Italian from then on.
  void open_in_italian(std::string_view text) {
    open(text);
    set_current_language(italian());
  }
};

// ---------------------------------------------------------------- the ribbon's tabs

// In a window narrower than its tabs the strip shows those that fit whole
// and arrows that reach the others; a tab reached that way is chosen with
// a click, and stays in view (issue 138: "Formato immag…" was cut at 1000
// pixels and the tabs after it could not be reached).
TEST_F(WindowFixture, TabsWiderThanTheWindowAreReachedByTheStripsArrows) {
  screen = {{0, 0}, {560, 900}};
  open_in_italian("testo");
  frame();
  const std::vector<std::string> tabs = visible_ribbon_tabs(*editor);
  ASSERT_GE(tabs.size(), 5u);
  const std::string last_tab(tr(tabs.back()));
  EXPECT_FALSE(text_at(last_tab)) << "the last tab is past the edge";
  // The strip's own arrow (the groups below have theirs).
  const auto strip_arrow = [&]() -> std::optional<ImVec2> {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == "\u203A" && c.rect.min.y < kRibbonStripHeight) return c.rect.min;
    return std::nullopt;
  };
  ASSERT_TRUE(strip_arrow());
  for (int i = 0; i < 20 && !text_at(last_tab); ++i) {
    const auto at = strip_arrow();
    ASSERT_TRUE(at);
    click({at->x + 2, at->y + 3});
    frame();
  }
  ASSERT_TRUE(text_at(last_tab));
  for (const auto& c : painter.calls)
    if (c.kind == "text" && c.text == last_tab) EXPECT_LE(c.rect.max.x, screen.max.x) << "shown whole";
  click_text(last_tab);
  EXPECT_EQ(editor->ribbon_tab, tabs.back());
  frame();
  EXPECT_TRUE(text_at(last_tab)) << "the chosen tab stays in view";
  // Wide enough, no arrows.
  screen = {{0, 0}, {1920, 900}};
  frame();
  EXPECT_FALSE(strip_arrow());
  EXPECT_TRUE(text_at(std::string(tr(tabs.front()))));
  set_current_language(english());
}

// ---------------------------------------------------------------- comments

TEST_F(WindowFixture, ACommentTypedGoesIntoItsBoxAndTheBodyStaysAsItWas) {
  struct Case {
    bool markup;             // balloons shown in the margin
    std::string_view holder;  // where the box is drawn
  };
  for (const Case& c : {Case{true, ""}, Case{false, "reviewing"}}) {
    SCOPED_TRACE(c.markup);
    open("alpha beta gamma");
    session().set_view_switch(&ViewState::show_markup, c.markup);
    session().set_user_name("Ann");
    select("beta");
    const std::string before = body();
    ASSERT_TRUE(editor->run_command("review.newComment"));
    frame();
    EXPECT_EQ(last.focus, "comment");
    EXPECT_TRUE(drawn("comment"));
    if (!c.holder.empty()) EXPECT_TRUE(drawn(c.holder));
    else EXPECT_FALSE(session().view().comments_pane);  // the balloon margin stays
    type("una nota");
    keys("Enter");
    EXPECT_EQ(last.focus, "canvas");
    ASSERT_EQ(session().document().comments.size(), 1u);
    const Comment& comment = session().document().comments.begin()->second;
    EXPECT_EQ(session().document().story_text(StoryRef::of_part(comment.part)), "una nota");
    EXPECT_EQ(comment.author, "Ann");
    // Only the two anchors were added; the commented word stays selected whole.
    EXPECT_EQ(session().selection_text(), "beta");
    std::string without = body();
    std::erase(without, '\xEF');
    std::erase(without, '\xBF');
    std::erase(without, '\xBC');
    EXPECT_EQ(without, before);
  }
}

TEST_F(WindowFixture, ANewCommentLeftEmptyIsNotKept) {
  for (std::string_view leave : {"Escape", "Enter"}) {
    open("alpha beta");
    select("alpha");
    ASSERT_TRUE(editor->run_command("review.newComment"));
    frame();
    keys(leave);
    EXPECT_TRUE(session().document().comments.empty()) << leave;
    EXPECT_EQ(last.focus, "canvas");
  }
}

TEST_F(WindowFixture, ANewCommentIsSignedWithTheAccountsNameInsteadOfTheProgramsOwn) {
  open("alpha");
  ASSERT_EQ(session().user_name(), "Pennavelo User");
  select("alpha");
  ASSERT_TRUE(editor->run_command("review.newComment", JsonValue{{"text", "x"}}));
  // The account's person name when it has one; never its bare login.
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::string author = session().document().comments.begin()->second.author;
  EXPECT_EQ(author, account_person_name(pw->pw_gecos ? pw->pw_gecos : "", pw->pw_name).value_or("Pennavelo User"));
  EXPECT_NE(author, pw->pw_name);
}

// Issue 134: an account without a full name signed comments with its login
// ("root"). Only a person's name is taken.
TEST(AccountPersonName, TheFirstGecosFieldUnlessItIsTheLogin) {
  struct Case {
    std::string_view gecos, login;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"Mario Rossi,,,", "mario", "Mario Rossi"}, {" Anna Bianchi ", "anna", "Anna Bianchi"},
      {"root", "root", std::nullopt},             {"", "root", std::nullopt},
      {",,,", "mario", std::nullopt},             {"Ospite", "guest", "Ospite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gecos);
    EXPECT_EQ(account_person_name(c.gecos, c.login), c.name);
  }
}

// ---------------------------------------------------------------- find, replace, go to

TEST_F(WindowFixture, TheShortcutsOpenFindReplaceAndGoTo) {
  struct Case {
    std::string_view chord;
    std::optional<std::string> dialog;
    std::string focus;
  };
  for (const Case& c : {Case{"Ctrl+H", "replace", "find:find"}, Case{"Ctrl+G", "goto", "find:target"},
                        Case{"Ctrl+F", std::nullopt, "navSearch"}}) {
    open("uno due");
    keys(c.chord);
    frame();
    EXPECT_EQ(last.dialog, c.dialog) << c.chord;
    EXPECT_EQ(last.focus, c.focus) << c.chord;
    if (!c.dialog) {
      EXPECT_TRUE(drawn("navigation"));
    }
  }
}

TEST_F(WindowFixture, TheNavigationPaneListsTheResultsAndReturnSteps) {
  open("a cat, a dog, a cat and a catalogue");
  keys("Ctrl+F");
  type("cat");
  const Session& s = session();
  ASSERT_EQ(s.find_state().matches.size(), 3u);
  EXPECT_TRUE(s.find_state().highlight);  // the pages show them
  EXPECT_TRUE(text_at("3 results"));
  const JsonValue results = navigation_results(*editor);
  EXPECT_EQ(results[0]["context"], "a cat, a dog, a cat and a cat…");
  EXPECT_EQ(results[2]["context"], "…cat, a dog, a cat and a catalogue");
  // Return walks forward and wraps; Shift+Return walks back.
  const std::vector<std::uint64_t> starts = {2, 16, 26};
  for (std::uint64_t want : {starts[0], starts[1], starts[2], starts[0]}) {
    keys("Enter");
    EXPECT_EQ(s.selection().ordered().first.off, want);
    EXPECT_EQ(s.selection_text(), "cat");
  }
  keys("Shift+Enter");
  EXPECT_EQ(s.selection().ordered().first.off, starts[2]);
  // The body took none of the typing.
  EXPECT_EQ(body(), "a cat, a dog, a cat and a catalogue");
}

// A dialog's field keeps the editing keys for itself: Ctrl+A takes its
// text, so what is typed replaces it (Sinistra "0", Ctrl+A, "1,5" was
// "01,5"); Ctrl+C, Ctrl+X and Ctrl+V go through the window's clipboard;
// Home, End, Backspace and Delete work at its caret. The text is untouched.
TEST_F(WindowFixture, ADialogFieldKeepsItsEditingKeys) {
  open_in_italian("uno due");
  session().state().options.units = MeasureUnits::centimeters;
  ASSERT_TRUE(editor->run_command("ui.dialog", JsonValue{{"name", "paragraph"}}));
  frame();
  editor->chrome.focused_field = "form:left";
  frame();
  keys("Ctrl+A");
  type("1,5");
  frame();
  EXPECT_TRUE(last_text_at("1,5"));
  EXPECT_FALSE(last_text_at("01,5"));
  keys("Ctrl+A");
  keys("Ctrl+C");
  ASSERT_FALSE(clipboard.written.empty());
  EXPECT_EQ(clipboard.written.back().text, "1,5");
  keys("Ctrl+A");
  keys("Ctrl+X");
  frame();
  EXPECT_FALSE(last_text_at("1,5"));
  clipboard.data.text = "2,25\nseconda riga";
  keys("Ctrl+V");
  frame();
  EXPECT_TRUE(last_text_at("2,25"));
  keys("Home");
  type("1");
  keys("End");
  keys("Backspace");
  frame();
  EXPECT_TRUE(last_text_at("12,2"));
  keys("Home");
  keys("Delete");
  frame();
  EXPECT_TRUE(last_text_at("2,2"));
  ASSERT_TRUE(confirm_dialog(*editor));
  const auto r = session().document().styles->resolved_para_props_wrapper(
      *session().document().paragraph_at(session().selection().focus)->props);
  EXPECT_NEAR(r.indent_left, 2.2 * 72 / 2.54, 1e-3);
  EXPECT_EQ(body(), "uno due");
  EXPECT_TRUE(session().selection().collapsed());
}

// A hidden password is never copied out of its field; pasting into it works.
TEST_F(WindowFixture, APasswordFieldPastesButNeverCopies) {
  open("uno");
  editor->dialog = open_dialog("encryptPassword", *editor);
  frame();
  editor->chrome.focused_field = "password";
  clipboard.data.text = "segreto";
  keys("Ctrl+V");
  EXPECT_EQ(editor->dialog->state["password"], "segreto");
  clipboard.written.clear();
  keys("Ctrl+A");
  keys("Ctrl+C");
  keys("Ctrl+X");
  EXPECT_TRUE(clipboard.written.empty());
  EXPECT_EQ(editor->dialog->state["password"], "segreto");
}

// A password typed twice in Encrypt with Password protects the document and
// is kept by nothing that replays commands: not a recorded macro, not Repeat.
TEST_F(WindowFixture, TheEncryptionPasswordIsKeptByNoMacroAndNoRepeat) {
  open("uno");
  ASSERT_TRUE(session().execute("tools.recordMacro", JsonValue{{"name", "protetto"}}));
  editor->dialog = open_dialog("encryptPassword", *editor);
  frame();
  editor->dialog->state["password"] = "Segret0x";
  editor->dialog->state["confirm"] = "Segret0x";
  frame();
  keys("Enter");
  EXPECT_FALSE(editor->dialog);
  EXPECT_TRUE(session().save_password());
  ASSERT_TRUE(session().execute("tools.recordMacro", JsonValue::object()));
  const auto listed = session().execute("tools.macros", JsonValue::object());
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->dump().find("Segret0x"), std::string::npos) << listed->dump();
  ASSERT_TRUE(session().repeat_slot());
  EXPECT_EQ(session().repeat_slot()->args.dump().find("Segret0x"), std::string::npos);
}

// While a masked field of a dialog has the keys the window is told, so that
// they go past the desktop's input method; a long password typed a key at a
// time arrives whole.
TEST_F(WindowFixture, AMaskedFieldThatHasTheKeysSaysSo) {
  open("uno");
  editor->dialog = open_dialog("encryptPassword", *editor);
  frame();
  EXPECT_FALSE(masked_field_has_keys(number));
  editor->chrome.focused_field = "password";
  const std::string typed = "una-password-molto-lunga-digitata-un-tasto-alla-volta-0123456789-abcdef";
  for (char c : typed) type(std::string(1, c));
  EXPECT_TRUE(masked_field_has_keys(number));
  EXPECT_EQ(editor->dialog->state["password"], typed);
  editor->chrome.focused_field.clear();
  frame();
  EXPECT_FALSE(masked_field_has_keys(number));
}

// A password that was refused is typed again: the Encrypt with Password
// dialog given two that differ, and the Restrict Editing pane given a wrong
// one to stop protection, keep no copy of what was typed.
TEST_F(WindowFixture, ARefusedPasswordIsNotKeptInTheDialogOrThePane) {
  open("uno");
  editor->dialog = open_dialog("encryptPassword", *editor);
  frame();
  editor->chrome.focused_field = "password";
  type("Prim0pw");
  editor->chrome.focused_field = "confirm";
  type("Altr0pw");
  keys("Enter");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(status(), "The passwords don't match.");
  EXPECT_EQ(editor->dialog->state["password"], "");
  EXPECT_EQ(editor->dialog->state["confirm"], "");
  EXPECT_FALSE(session().save_password());
  editor->dialog.reset();

  ASSERT_TRUE(session().execute("review.restrict", JsonValue{{"mode", "readOnly"}, {"password", "Chiav3"}}));
  editor->restrict_editing_pane = true;
  frame();
  editor->restrict_pane["password"] = "sbagliata";
  click_text("Stop Protection");
  EXPECT_TRUE(session().document().settings.protection) << "a wrong password stops nothing";
  EXPECT_EQ(editor->restrict_pane["password"], "");
}

// The search boxes take the clipboard and the caret keys too: a word pasted
// into Find what is searched, and the navigation pane's box reads a paste.
TEST_F(WindowFixture, FindWhatAndTheNavigationSearchTakeAPaste) {
  open("rosso verde rosso");
  keys("Ctrl+H");
  clipboard.data.text = "rosso";
  keys("Ctrl+V");
  replace_all_with("blu");
  EXPECT_EQ(body(), "blu verde blu");
  keys("Escape");
  keys("Ctrl+F");
  frame();
  ASSERT_EQ(last.focus, "navSearch");
  clipboard.data.text = "verde";
  keys("Ctrl+V");
  EXPECT_EQ(editor->panes.search, "verde");
  keys("Home");
  keys("Delete");
  EXPECT_EQ(editor->panes.search, "erde");
  keys("Ctrl+A");
  type("blu");
  EXPECT_EQ(editor->panes.search, "blu");
}

// Ctrl+H and Ctrl+G reach their dialogs from the navigation pane's search
// box too (they did nothing there): Replace finds what the box holds.
TEST_F(WindowFixture, ReplaceAndGoToOpenFromTheNavigationSearch) {
  open("rosso verde rosso");
  keys("Ctrl+F");
  type("rosso");
  ASSERT_EQ(last.focus, "navSearch");
  keys("Ctrl+H");
  frame();
  EXPECT_EQ(last.dialog, "replace");
  EXPECT_EQ(last.focus, "find:find");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->state["find"], "rosso");
  replace_all_with("blu");
  EXPECT_EQ(body(), "blu verde blu");
  keys("Escape");
  keys("Ctrl+F");
  ASSERT_EQ(last.focus, "navSearch");
  keys("Ctrl+G");
  frame();
  EXPECT_EQ(last.dialog, "goto");
}

TEST_F(WindowFixture, ReplaceAllFromTheDialogReportsTheCountInItalian) {
  open_in_italian("rosso verde rosso blu rosso");
  keys("Ctrl+H");
  type("rosso");
  click_text("Sostituisci con:");
  // The Replace with box lies beside its label.
  auto label = text_at("Sostituisci con:");
  ASSERT_TRUE(label);
  WindowInput down, up;
  down.pointer = up.pointer = ImVec2{label->x + 200, label->y + 6};
  down.press = true;
  up.release = true;
  frame(down);
  frame(up);
  type("giallo");
  click_text("Sostituisci tutto");
  EXPECT_EQ(body(), "giallo verde giallo blu giallo");
  EXPECT_EQ(status(), "Operazione completata. Sono state eseguite 3 sostituzioni.");
  // One occurrence is told in the singular.
  EXPECT_EQ(status_text("All done. We made 1 replacements."), "Operazione completata. È stata eseguita 1 sostituzione.");
}

// Tab in Find and Replace left the keyboard in "Find what": the replacement
// typed after it went on the end of the searched text.
TEST_F(WindowFixture, TabMovesBetweenFindWhatAndReplaceWith) {
  open("rosso verde rosso");
  keys("Ctrl+H");
  type("rosso");
  keys("Tab");
  type("blu");
  EXPECT_EQ(last.focus, "find:replace");
  click_text("Replace All");
  EXPECT_EQ(body(), "blu verde blu");
  keys("Tab");
  EXPECT_EQ(last.focus, "find:find") << "and back";
  keys("Shift+Tab");
  EXPECT_EQ(last.focus, "find:replace");
}

TEST_F(WindowFixture, GoToMovesToTheParagraphTyped) {
  open("uno");
  ASSERT_TRUE(editor->run_command("text.newParagraph"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "due"}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  keys("Ctrl+G");
  click_text("Paragraph");
  type("2");
  keys("Enter");
  EXPECT_EQ(session().selection().focus.path, (IndexPath{1}));
}

// ---------------------------------------------------------------- panes

TEST_F(WindowFixture, EveryPaneIsDrawnWhileItsFlagIsOnAndClosesWithItsCross) {
  struct Case {
    std::string_view command;
    std::string_view pane;
  };
  for (const Case& c : {Case{"view.navigationPane", "navigation"}, Case{"view.stylesPane", "styles"},
                        Case{"styles.inspector", "styleInspector"}, Case{"edit.clipboardPane", "clipboard"},
                        Case{"smartArt.textPane", "smartArtText"}, Case{"view.accessibilityPane", "accessibility"},
                        Case{"view.altTextPane", "altText"}, Case{"view.commentsPane", "reviewing"},
                        Case{"review.changes", "reviewing"}, Case{"ui.dialog", "restrictEditing"}}) {
    SCOPED_TRACE(c.command);
    open("testo");
    const float whole = editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0;
    const JsonValue args = c.command == "ui.dialog" ? JsonValue{{"name", "restrictEditing"}} : JsonValue::object();
    (void)editor->run_command(c.command, args);
    frame();
    ASSERT_TRUE(drawn(c.pane));
    // The pages make room: the canvas no longer reaches the window's edge.
    ASSERT_TRUE(editor->canvas.canvas_rect);
    EXPECT_LT(editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0, whole);
    if (c.pane == "restrictEditing") continue;  // its own close button
    click_text("×");
    frame();
    EXPECT_FALSE(drawn(c.pane));
    EXPECT_EQ(editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0, whole);
  }
}

// The accessibility pane spoke English in the Italian window: its findings
// and their counts come in Italian words.
TEST_F(WindowFixture, TheAccessibilityPaneShowsItsFindingsInItalian) {
  open_in_italian("testo");
  for (int i = 0; i < 4; ++i) keys("Enter");
  type("fine");
  ASSERT_TRUE(editor->run_command("view.accessibilityPane", JsonValue::object()));
  frame();
  ASSERT_TRUE(drawn("accessibility"));
  EXPECT_TRUE(last_text_at("3 paragrafi vuoti di seguito"));
  EXPECT_TRUE(last_text_at("Il documento non ha un titolo"));
  EXPECT_FALSE(last_text_at("Document has no title"));
}

// The alt-text pane's field kept the keys for good: a click on the page
// still typed into the field, and once the pane had closed no key reached
// anything until a dialog opened and closed.
TEST_F(WindowFixture, TheAltTextFieldGivesTheKeysBackToThePage) {
  struct Case {
    std::string_view how;
    bool close;  // leaves by the pane's cross, else by a click on the page
  };
  for (const Case& c : {Case{"a click on the page", false}, Case{"the pane closed", true}}) {
    SCOPED_TRACE(c.how);
    open("testo");
    ASSERT_TRUE(editor->run_command("view.altTextPane", JsonValue{{"value", true}}));
    frame();
    const auto hint = last_text_at("How would you describe this object and its context to someone who is blind?");
    ASSERT_TRUE(hint);
    click({hint->x + 20, hint->y + 26});
    type("blu");
    ASSERT_NE(last.focus, "canvas") << "the field has the keys";
    EXPECT_EQ(body(), "testo") << "the field's letters stay out of the page";
    if (c.close) {
      click_text("×");
      frame();
      ASSERT_FALSE(drawn("altText"));
    } else {
      ASSERT_TRUE(editor->canvas.canvas_rect);
      const auto& r = *editor->canvas.canvas_rect;
      click({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    }
    EXPECT_EQ(last.focus, "canvas");
    type("X");
    EXPECT_NE(body().find('X'), std::string::npos) << body();
  }
}

TEST_F(WindowFixture, TheClipboardPanePastesAndDeletesItsItems) {
  open("primo secondo");
  select("primo");
  ASSERT_TRUE(editor->run_command("edit.copy"));
  select("secondo");
  ASSERT_TRUE(editor->run_command("edit.copy"));
  ASSERT_TRUE(editor->run_command("edit.clipboardPane", JsonValue{{"value", true}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  click_text("primo");
  EXPECT_EQ(body(), "primoprimo secondo");
  click_text("Delete");
  ASSERT_TRUE(editor->run_command("edit.clipboardItems"));
  EXPECT_EQ(editor->run_command("edit.clipboardItems")->size(), 1u);
}

TEST_F(WindowFixture, AHeadingOfTheNavigationPaneTakesTheCaretThere) {
  open("Inizio");
  ASSERT_TRUE(editor->run_command("text.newParagraph"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "Capitolo"}}));
  ASSERT_TRUE(editor->run_command("styles.apply", JsonValue{{"style", "Heading1"}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  ASSERT_TRUE(editor->run_command("view.navigationPane"));
  click_text("Capitolo");
  EXPECT_EQ(session().selection().focus.path, (IndexPath{1}));
}

// ---------------------------------------------------------------- printing

struct FakePrinting : PrintServices {
  bool native = false, dialog = false;
  std::vector<PrintJob> jobs;
  int searches = 0;
  std::optional<std::string> dialog_error;
  bool has_discovery() const override { return true; }
  bool has_native() const override { return native; }
  bool has_dialog() const override { return dialog; }
  PrintReceiver start_discovery() override {
    ++searches;
    return std::make_unique<PrintChannel>();
  }
  PrintReceiver submit(PrintJob job) override {
    jobs.push_back(std::move(job));
    return std::make_unique<PrintChannel>();
  }
  std::optional<std::string> show_print_dialog(const std::string&) override { return dialog_error; }
};

TEST_F(WindowFixture, PrintingWithoutServicesOffersThePdfAndChangesNothing) {
  open_in_italian("pagina");
  for (std::string_view id : {"ui.print", "ui.printSubmit"}) {
    auto r = editor->run_command(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "la stampa tramite la finestra di stampa del sistema non è disponibile qui; esporta invece un PDF");
    EXPECT_FALSE(editor->status);
  }
  auto refresh = editor->run_command("ui.printSettings", JsonValue{{"refresh", true}});
  ASSERT_FALSE(refresh);
  EXPECT_EQ(refresh.error(), "la ricerca delle stampanti del sistema non è disponibile qui");
  auto snapshot = editor->run_command("ui.printSettings");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(*snapshot, (JsonValue{{"busy", false}, {"copies", 1}, {"detail", ""}, {"discovering", false},
                                  {"duplex", "printerDefault"}, {"grayscale", false}, {"printer", ""},
                                  {"printers", JsonValue::array()}, {"ready", false}, {"status", "idle"}}));
}

TEST_F(WindowFixture, PrintSettingsAreCheckedBeforeAnyIsStored) {
  open("x");
  struct Case {
    JsonValue args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"copies", 0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 1000}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 2.0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", -1}}, "copies must be an integer from 1 to 999"},
      {{{"duplex", "LongEdge"}}, "duplex must be printerDefault, off, longEdge or shortEdge"},
      {{{"copies", 3}, {"colour", true}}, "unknown print setting; use printer, copies, duplex, grayscale or refresh"},
      {{{"copies", 2}, {"printer", "Ufficio"}}, "printer must be a name from the discovered list"},
      {{{"grayscale", 1}}, "grayscale must be a boolean"},
      {JsonValue::array(), "print settings must be an object"},
  };
  for (const Case& c : cases) {
    auto r = print_settings(editor->print_state, c.args, nullptr);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(editor->print_state.copies, 1u);
  }
  auto ok = print_settings(editor->print_state, JsonValue{{"copies", 999}, {"duplex", nullptr}}, nullptr);
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["copies"], 999);
  EXPECT_EQ((*ok)["duplex"], "printerDefault");
}

TEST_F(WindowFixture, ANativeJobCarriesTheSettingsAndAFirstSubmissionBlocksASecond) {
  FakePrinting services;
  services.native = true;
  make("pagina");
  editor->host.print = &services;
  PrintState& st = editor->print_state;
  EXPECT_FALSE(st.ready_to_submit());  // nothing listed
  st.printers = {{"Ufficio", true}};
  st.printer = "ufficio";
  EXPECT_FALSE(st.ready_to_submit());  // the name's case counts
  st.printer = "Ufficio";
  ASSERT_TRUE(st.ready_to_submit());
  auto r = editor->run_command("ui.print", JsonValue{{"copies", 3}, {"paper", "A4"}, {"orientation", "Landscape"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["pending"], true);
  ASSERT_EQ(services.jobs.size(), 1u);
  const PrintJob& job = services.jobs[0];
  EXPECT_EQ(job.copies, 3u);
  EXPECT_EQ(job.printer, "Ufficio");
  EXPECT_TRUE(job.pdf.starts_with("%PDF"));
  // "Landscape" is not a word the job knows: the first page's shape decides.
  const std::vector<std::pair<std::string, std::string>> attributes = {{"media", "iso_a4_210x297mm"},
                                                                       {"orientation-requested", "3"}};
  EXPECT_EQ(job.attributes, attributes);
  EXPECT_EQ(st.status.kind, PrintStatusKind::submitting);
  EXPECT_EQ(status(), "Submitting print job…");
  // While it runs the printer is not ready, and a search can't start.
  EXPECT_FALSE(st.ready_to_submit());
  EXPECT_FALSE(st.start_discovery(services));
  EXPECT_EQ(services.searches, 0);
  auto again = editor->run_command("ui.print");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Select an available printer in File > Print before submitting.");
  EXPECT_FALSE(st.begin_submission(std::make_unique<PrintChannel>()) == std::nullopt);
}

// A native print service with one printer, chosen, for the editor.
void use_native_printer(Editor& editor, FakePrinting& services) {
  services.native = true;
  editor.host.print = &services;
  editor.print_state.printers = {{"P", false}};
  editor.print_state.printer = "P";
}

TEST_F(WindowFixture, AJobOfAnyOrientationTakesItFromThePrintedPagesNotTheWindows) {
  FakePrinting services;
  make("pagina");
  use_native_printer(*editor, services);
  // Read mode lays the pages out to the window's wide shape.
  session().set_reading_page_size(1200, 600);
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  const auto screen = session().layout();
  ASSERT_FALSE(screen->pages.empty());
  ASSERT_GT(screen->pages[0].width, screen->pages[0].height);
  struct Case {
    JsonValue args;
    std::string requested;
  };
  const Case cases[] = {
      {JsonValue::object(), "3"},                   // a portrait page prints upright
      {JsonValue{{"orientation", "auto"}}, "3"},
      {JsonValue{{"orientation", "landscape"}}, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    services.jobs.clear();
    editor->print_state.submission.reset();
    ASSERT_TRUE(editor->run_command("ui.print", c.args));
    ASSERT_EQ(services.jobs.size(), 1u);
    const auto& attributes = services.jobs[0].attributes;
    const auto it = std::find_if(attributes.begin(), attributes.end(),
                                 [](const auto& a) { return a.first == "orientation-requested"; });
    ASSERT_NE(it, attributes.end());
    EXPECT_EQ(it->second, c.requested);
  }
}

TEST_F(WindowFixture, TheJobPageLimitCountsCopies) {
  FakePrinting services;
  make("pagina");
  use_native_printer(*editor, services);
  auto r = editor->run_command("ui.print", JsonValue{{"copies", 999}, {"pages", "1"}});
  ASSERT_TRUE(r) << r.error();  // 999 pages in all
  editor->print_state.submission.reset();
  // 1 page printed 999 times passes; the limit is 5000 in all.
  ASSERT_EQ(ipp_media_name("Envelope DL"), "iso_dl_110x220mm");
  EXPECT_FALSE(ipp_media_name("a4"));
}

TEST_F(WindowFixture, TheDialogServicePrintsAndItsFailureIsTold) {
  FakePrinting services;
  services.dialog = true;
  make("pagina");
  editor->host.print = &services;
  auto r = editor->run_command("ui.printSubmit");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["pending"], false);
  EXPECT_EQ(status(), "Opening print dialog…");
  services.dialog_error = "the dialog was closed";
  auto failed = editor->run_command("ui.print");
  ASSERT_FALSE(failed);
  EXPECT_EQ(status(), "Print failed: the dialog was closed");
  auto collate = editor->run_command("ui.print", JsonValue{{"collate", "yes"}});
  ASSERT_FALSE(collate);
  EXPECT_EQ(collate.error(), "collate must be a boolean");
}

TEST_F(WindowFixture, WrittenPdfsSayHowManyPagesWithItalianPlurals) {
  open_in_italian("pagina");
  EXPECT_EQ(printed_pages_text(1, "/tmp/a.pdf"), "Stampata 1 pagina in /tmp/a.pdf");
  EXPECT_EQ(printed_pages_text(3, "/tmp/a.pdf"), "Stampate 3 pagine in /tmp/a.pdf");
  EXPECT_EQ(exported_pages_text(150, "/tmp/a.pdf"), "Esportate 150 pagine in /tmp/a.pdf");
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "tavix_window_frame_export.pdf";
  ASSERT_TRUE(editor->run_command("file.exportPdf", JsonValue{{"path", out.string()}}));
  EXPECT_EQ(status(), "Esportata 1 pagina in " + out.string());
  std::filesystem::remove(out);
}

// ---------------------------------------------------------------- AutoSave

TEST_F(WindowFixture, AutoSaveTurnsOnOnlyForAFileSavedHereInAKeptFormat) {
  open("testo");
  auto r = editor->run_command("file.autosave");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Save the document to turn on AutoSave");
  EXPECT_TRUE(editor->autosave);
  EXPECT_FALSE(editor->status);
  EXPECT_EQ(*editor->run_command("file.autosave", JsonValue{{"value", false}}), (JsonValue{{"value", false}}));
  const auto dir = std::filesystem::temp_directory_path() / "tavix_autosave_blockers";
  std::filesystem::create_directories(dir);
  const std::string doc = (dir / "Lettera.DOCX").string();
  ASSERT_TRUE(editor->run_command("file.saveAs", JsonValue{{"path", doc}}));
  EXPECT_EQ(*editor->run_command("file.autosave", JsonValue{{"value", true}}), (JsonValue{{"value", true}}));
  // A file only opened is not rewritten until it is saved.
  ASSERT_TRUE(editor->run_command("file.open", JsonValue{{"path", doc}}));
  auto opened = editor->run_command("file.autosave", JsonValue{{"value", true}});
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with("Save the document to turn on AutoSave (a file you have only opened"));
  // A format that loses formatting names the file.
  session().state().file_path = (dir / "vecchio.doc").string();
  auto old = editor->run_command("file.autosave", JsonValue{{"value", "on"}});
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error(),
            "AutoSave only keeps .docx, .odt and .rtf files; vecchio.doc can't keep all formatting. Save as .docx to "
            "turn on AutoSave.");
  for (auto [path, kept] : {std::pair{"a.docx", true}, std::pair{"a.Rtf", true}, std::pair{"a.json", true},
                            std::pair{"a.doc", false}, std::pair{".docx", false}, std::pair{"dir.docx/a", false}})
    EXPECT_EQ(autosave_keeps_format(path), kept) << path;
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- the Home and Insert tabs

TEST_F(WindowFixture, TheTableGridInsertsTheTablePickedWithItsGridStyleDefined) {
  open("testo");
  // A document that never had the grid style, as many files do.
  session().state().document.styles.mut().styles.erase(
      std::remove_if(session().state().document.styles.mut().styles.begin(), session().state().document.styles.mut().styles.end(),
                     [](const Style& s) { return s.id == "TableGrid"; }),
      session().state().document.styles.mut().styles.end());
  ASSERT_FALSE(session().document().styles->get("TableGrid"));
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Insert"}}));
  click_text("Table");
  frame();
  auto caption = last_text_at("Insert Table");
  ASSERT_TRUE(caption);
  // Four columns and three rows: the pointer on the cell at column 4, row 3.
  const ImVec2 grid{caption->x, caption->y + 22};
  const ImVec2 cell{grid.x + 3.5f * kTableGridCell, grid.y + 2.5f * kTableGridCell};
  WindowInput hover;
  hover.pointer = cell;
  frame(hover);
  EXPECT_TRUE(last_text_at("Table 4x3"));
  WindowInput down = hover, up = hover;
  down.press = true;
  up.release = true;
  frame(down);
  frame(up);
  const Table* table = nullptr;
  for (const auto& b : session().document().body)
    if (b->table()) table = b->table();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 3u);
  EXPECT_EQ(table->rows[0].cells.size(), 4u);
  ASSERT_TRUE(session().document().styles->get("TableGrid"));
  EXPECT_TRUE(editor->chrome.open_menu.empty());
  // The picks of the grid, its edges included.
  const Rect g{{100, 100}, {100 + 10 * kTableGridCell, 100 + 8 * kTableGridCell}};
  struct Case {
    ImVec2 at;
    std::uint32_t rows, columns;
  };
  for (const Case& c : {Case{{101, 101}, 1, 1}, Case{{100 + 10 * kTableGridCell - 1, 100 + 8 * kTableGridCell - 1}, 8, 10},
                        Case{{99, 150}, 0, 0}, Case{{100 + 10 * kTableGridCell + 1, 101}, 0, 0}}) {
    const TableGridPick p = table_grid_pick(g, c.at);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.columns, c.columns);
  }
}

TEST_F(WindowFixture, TheHomeTabShowsTheFontAndSizeBoxesWithTheItalianDecimalComma) {
  open("testo");
  frame();
  const JsonValue state = *editor->run_command("format.state");
  const std::string size = size_text(state["size"].get<double>());
  EXPECT_TRUE(text_at(size)) << size;
  set_current_language(italian());
  EXPECT_EQ(size_text(10.5), "10,5");
  set_current_language(english());
  EXPECT_EQ(size_text(10.5), "10.5");
}

TEST_F(WindowFixture, TheLineSpacingMenuSetsTheSpacingPicked) {
  open_in_italian("testo");
  click_control("linespacing");  // an icon among Home's paragraph buttons
  click_text("1,5");
  EXPECT_TRUE(editor->chrome.open_menu.empty());
  const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(p && p->props->line_spacing);
  EXPECT_EQ(p->props->line_spacing->rule, LineRule::Multiple);
  EXPECT_FLOAT_EQ(p->props->line_spacing->value, 1.5f);
  // The menu's last entry opens the paragraph dialog.
  click_control("linespacing");
  click_text("Opzioni interlinea…");
  ASSERT_TRUE(last.dialog);
  EXPECT_EQ(*last.dialog, "paragraph");
}

// ---------------------------------------------------------------- the Home tab's gallery, the captions, the menus, the status bar

// The gallery's tile of a style: the text drawn as its name.
TEST_F(WindowFixture, TheStylesGalleryShowsTitolo1AndAClickAppliesIt) {
  screen = {{0, 0}, {1920, 900}};  // wide enough for every tile
  open_in_italian("testo");
  frame();
  ASSERT_TRUE(text_at("Titolo 1"));
  EXPECT_TRUE(text_at("Normale"));
  EXPECT_TRUE(text_at("Crea uno stile"));
  EXPECT_TRUE(text_at("Cancella formattazione"));
  EXPECT_TRUE(text_at("Applica stili…"));
  const std::size_t steps = session().undo().size();
  click_text("Titolo 1");
  const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(p && p->props->style);
  EXPECT_EQ(*p->props->style, "Heading1");
  EXPECT_EQ(session().undo().size(), steps + 1);  // one step, the click's
  EXPECT_FALSE(editor->style_preview);
  // The three actions reach their commands.
  click_text("Cancella formattazione");
  click_text("Applica stili…");
  EXPECT_TRUE(session().view().styles_pane);
  click_text("Crea uno stile");
  ASSERT_TRUE(last.dialog);
  EXPECT_EQ(*last.dialog, "newStyle");
  // A built-in style under the name Word writes ("heading 2") is shown in
  // Italian too; a style of the user's keeps its own name.
  editor->dialog.reset();
  Style* h2 = session().state().document.styles.mut().get_mut("Heading2");
  ASSERT_TRUE(h2);
  h2->name = "heading 2";
  Style mine = *h2;
  mine.id = "Mio";
  mine.name = "Il mio stile";
  mine.builtin = false;
  session().state().document.styles.mut().insert_or_replace(mine);
  // Built-in styles under ids of LibreOffice's own (issue 138: "Footnote
  // Characters" in English in the Italian gallery).
  for (auto [id, name] : {std::pair{"FootnoteAnchor", "Footnote Reference"}, {"FootnoteCharacters", "Footnote Characters"}}) {
    Style lo = mine;
    lo.id = id;
    lo.name = name;
    session().state().document.styles.mut().insert_or_replace(lo);
  }
  const auto tiles = gallery_styles(session());
  auto shown = [&](std::string_view id) {
    for (const auto& t : tiles)
      if (t.id == id) return t.name;
    return std::string();
  };
  EXPECT_EQ(shown("Heading2"), "Titolo 2");
  EXPECT_EQ(shown("Mio"), "Il mio stile");
  EXPECT_EQ(shown("FootnoteAnchor"), "Rimando nota a piè di pagina");
  EXPECT_EQ(shown("FootnoteCharacters"), "Caratteri nota a piè di pagina");
}

TEST_F(WindowFixture, RestingOnATileShowsItsStyleAndLeavingPutsTheDocumentBack) {
  screen = {{0, 0}, {1920, 900}};  // wide enough for every tile
  open_in_italian("testo");
  frame();
  const auto at = text_at("Titolo 1");
  ASSERT_TRUE(at);
  const std::size_t steps = session().undo().size();
  const bool modified = session().modified();
  const std::uint64_t counter = session().change_counter();
  auto style = [&] {
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    return p && p->props->style ? *p->props->style : std::string("Normal");
  };
  WindowInput over;
  over.pointer = ImVec2{at->x + 3, at->y + 3};
  frame(over);
  EXPECT_EQ(style(), "Heading1");
  ASSERT_TRUE(editor->style_preview);
  EXPECT_NE(session().change_counter(), counter);  // the pages show it
  frame(over);  // resting there keeps the one preview
  EXPECT_EQ(session().undo().size(), steps + 1);
  WindowInput away;
  away.pointer = ImVec2{640, 500};
  frame(away);
  EXPECT_EQ(style(), "Normal");
  EXPECT_FALSE(editor->style_preview);
  EXPECT_EQ(session().undo().size(), steps);
  EXPECT_EQ(session().modified(), modified);
  EXPECT_EQ(session().change_counter(), counter);  // the window sees no edit
  EXPECT_EQ(body(), "testo");
  // Typing while a tile previews goes into the document as it was: the
  // preview ends first, and leaving keeps the typing.
  frame(over);
  ASSERT_TRUE(editor->style_preview);
  (void)editor->run_command("text.insert", JsonValue{{"text", "!"}});
  EXPECT_FALSE(editor->style_preview);
  frame(away);
  EXPECT_NE(body().find('!'), std::string::npos);
  EXPECT_EQ(style(), "Normal");
}

// A painter whose interface text is taller, as at a larger interface size.
struct TallTextPainter : test::RecordingPainter {
  float height = 14;
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), height); }
};

TEST_F(WindowFixture, GroupCaptionsLieWholeInsideTheRibbonBodyAtEverySize) {
  open_in_italian("testo");
  for (const float h : {14.f, 17.f, 20.f, 24.f}) {
    TallTextPainter tall;
    tall.height = h;
    last = run_window_frame(*editor, tall, *cache, {{0, 0}, {1280, 900}}, {}, time += 0.02, ++number);
    const float body_top = kRibbonStripHeight, body_bottom = kRibbonStripHeight + ribbon_body_height(tall);
    EXPECT_GE(body_bottom - body_top, kRibbonBodyHeight);
    std::size_t captions = 0;
    for (const RibbonGroupView& g : ribbon_groups(*editor, "Home")) {
      const std::string name(tr(g.name));
      for (const auto& c : tall.calls)
        if (c.kind == "text" && c.text == name && c.rect.min.y > body_top + 60) {
          ++captions;
          EXPECT_LE(c.rect.min.y + h, body_bottom - 1) << name << " at text height " << h;
          // Below the three rows of controls.
          EXPECT_GE(c.rect.min.y, body_top + 4 + 2 * 24 + 22) << name << " at text height " << h;
        }
    }
    EXPECT_GE(captions, 4u) << "at text height " << h;
  }
}

TEST_F(WindowFixture, TheTextMenuOpensUpwardAndLeftwardWhereTheWindowEnds) {
  open("testo");
  struct Case {
    ImVec2 at;
    bool up, left;
  } cases[] = {{{300, 300}, false, false}, {{300, 860}, true, false}, {{1270, 300}, false, true}, {{1270, 870}, true, true}};
  for (const Case& c : cases) {
    editor->canvas.menu_open = true;
    editor->canvas.menu_pos = std::pair{c.at.x, c.at.y};
    frame();
    ASSERT_TRUE(editor->chrome.last_menu) << c.at.x << "," << c.at.y;
    const Rect menu = *editor->chrome.last_menu;
    const Box canvas = *editor->canvas.canvas_rect;
    EXPECT_LE(menu.max.y, canvas.y1 + 0.5f) << c.at.x << "," << c.at.y;
    EXPECT_LE(menu.max.x, canvas.x1 + 0.5f) << c.at.x << "," << c.at.y;
    EXPECT_EQ(menu.max.y <= c.at.y, c.up) << c.at.x << "," << c.at.y;
    EXPECT_EQ(menu.max.x <= c.at.x, c.left) << c.at.x << "," << c.at.y;
    if (!c.up) EXPECT_GE(menu.min.y, c.at.y);
    if (!c.left) EXPECT_FLOAT_EQ(menu.min.x, c.at.x);
  }
}

TEST_F(WindowFixture, TheStatusBarShowsTheCaretsPageAndTheRealZoom) {
  open_in_italian("uno");
  frame();
  EXPECT_TRUE(text_at("Pagina 1 di 1"));
  EXPECT_TRUE(text_at("100%"));
  ASSERT_TRUE(editor->run_command("insert.pageBreak"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "due"}}));
  frame();
  EXPECT_TRUE(text_at("Pagina 2 di 2"));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  frame();
  EXPECT_TRUE(text_at("Pagina 1 di 2"));
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 150}}));
  frame();
  const EditorStatusFields fields = editor_status_fields(*editor);
  EXPECT_EQ(fields.zoom_percent, int(std::lround(session().view().zoom * 100)));
  EXPECT_NE(fields.zoom_text, "100%");
  EXPECT_TRUE(text_at(fields.zoom_text));
  // Its buttons zoom the document.
  click_text("+");
  EXPECT_GT(session().view().zoom, 1.5f);
  click_text(editor_status_fields(*editor).zoom_text);
  EXPECT_FLOAT_EQ(session().view().zoom, 1.0f);
  set_current_language(english());
  frame();
  EXPECT_TRUE(text_at("Page 1 of 2"));
}

// A font added while the editor runs is in the Home tab's font box at the
// next frame, and a removed one leaves it.
TEST_F(WindowFixture, AFontAddedWhileTheEditorRunsIsInTheHomeFontBox) {
  open("testo");
  frame();
  ASSERT_TRUE(editor->font_list.families);
  auto listed = [&] {
    const auto& f = *editor->font_list.families;
    return std::find(f.begin(), f.end(), "Fontina Prova") != f.end();
  };
  EXPECT_FALSE(listed());
  const std::vector<std::uint8_t> bytes = fonts::test::build_font(fonts::test::simple_font("Fontina Prova", "Regular"));
  auto added = editor->run_command("font.add", JsonValue{{"data", tavix::base64_encode(bytes)}, {"name", "fontina.ttf"}});
  ASSERT_TRUE(added) << added.error();
  frame();
  EXPECT_TRUE(listed());
  ASSERT_TRUE(editor->run_command("font.remove", JsonValue{{"family", "Fontina Prova"}}));
  frame();
  EXPECT_FALSE(listed());
}

// ---------------------------------------------------------------- the File tab's Info and Options pages

// A document the window keeps in a file (a Word file it opened): the Info
// page names that file, not "Not saved yet".
TEST_F(WindowFixture, TheInfoPageNamesTheFileTheWindowKeepsTheDocumentIn) {
  struct KeptIn final : WindowFiles {
    void request(WindowFileAction, std::optional<std::string>) override {}
    std::optional<std::string> location() const override { return std::string("/tmp/lettera.docx"); }
  } files;
  open_in_italian("testo");
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "File"}}));
  frame();
  EXPECT_TRUE(text_at("Non ancora salvato"));
  editor->host.files = &files;
  frame();
  EXPECT_TRUE(text_at("Percorso: /tmp/lettera.docx"));
  EXPECT_FALSE(text_at("Non ancora salvato"));
  editor->host.files = nullptr;
}

TEST_F(WindowFixture, TheInfoPageShowsProtectionInspectionAndVersions) {
  open_in_italian("testo");
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "File"}}));
  frame();
  for (const char* text : {"Proteggi documento", "Ispeziona documento", "Cronologia versioni", "Nessuna versione salvata.",
                           "Chiunque può aprire, copiare e modificare qualsiasi parte di questo documento."})
    EXPECT_TRUE(text_at(text)) << text;
  // Inspect: what it found, and a removal per kind.
  ASSERT_TRUE(session().execute("review.newComment", JsonValue{{"text", "nota"}}));
  click_text("Verifica documento");
  EXPECT_TRUE(text_at("Commenti: 1"));
  EXPECT_TRUE(text_at("Testo nascosto: 0"));
  click_text("Rimuovi tutto");
  EXPECT_TRUE(session().document().comments.empty());
  frame();
  EXPECT_TRUE(text_at("Commenti: 0"));
  // Versions: one kept, then listed with its restore.
  editor->info_version_label = "prima";
  click_text("Salva una versione");
  ASSERT_EQ(session().versions().size(), 1u);
  EXPECT_EQ(session().versions()[0].label, "prima");
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", " dopo"}}));
  frame();
  click_text("Ripristina");
  EXPECT_EQ(body(), "testo");
  // Protection: Restrict Editing opens its pane; a restriction is told.
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "File"}}));
  click_text("Limita modifica");
  EXPECT_TRUE(editor->restrict_editing_pane || (last.dialog && *last.dialog == "restrictEditing"));
  ASSERT_TRUE(session().execute("review.restrict", JsonValue{{"mode", "readOnly"}}));
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "File"}}));
  frame();
  EXPECT_TRUE(text_at("La modifica è limitata: sola lettura."));
}

// The check only reads: a saved document stays saved (no • in the title)
// and nothing is added to undo; a removal is a change.
TEST_F(WindowFixture, CheckingForIssuesLeavesTheDocumentAsSaved) {
  open_in_italian("testo");
  ASSERT_TRUE(session().execute("review.newComment", JsonValue{{"text", "nota"}}));
  session().mark_saved();
  const std::uint64_t counter = session().change_counter();
  const auto depth = session().undo_depth();
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "File"}}));
  click_text("Verifica documento");
  frame();
  EXPECT_TRUE(text_at("Commenti: 1")) << "the findings stay shown";
  EXPECT_FALSE(session().modified());
  EXPECT_EQ(session().change_counter(), counter);
  EXPECT_EQ(session().undo_depth(), depth);
  click_text("Rimuovi tutto");
  EXPECT_TRUE(session().modified());
  EXPECT_GT(session().undo_depth(), depth);
}

TEST(OptionsPage, OnlyWhatChangedIsSent) {
  const JsonValue settings = JsonValue::parse(R"({"author": "Ada", "initials": "A", "units": "centimeters",
      "unitsFromRegion": true, "region": {"language": "it", "territory": "IT"}, "regionFromSystem": true,
      "typingReplacesSelection": true, "insertKeyOvertype": false, "overtype": false,
      "marks": {"tabs": false, "spaces": false, "paragraphs": false, "hidden": false}, "checkSpelling": true,
      "markGrammar": true, "ignoreUppercase": true, "ignoreNumbers": true, "ignoreInternet": true,
      "dictionariesFolder": null})");
  const JsonValue kept = options_fields_from(settings);
  EXPECT_EQ(kept["units"], "auto");
  EXPECT_EQ(kept["region"], "");
  struct Case {
    const char* key;
    JsonValue value;
    const char* sent;
  } cases[] = {
      {"author", "Bea", R"({"author": "Bea"})"},
      {"overtype", true, R"({"overtype": true})"},
      {"spaces", true, R"({"marks": {"spaces": true}})"},
      {"units", "points", R"({"units": "points"})"},
      {"region", "pl-PL", R"({"region": "pl-PL"})"},
      {"dictionariesFolder", "/tmp", R"({"dictionariesFolder": "/tmp"})"},
      {"author", "Ada", "{}"},
  };
  for (const Case& c : cases) {
    JsonValue edited = kept;
    edited[c.key] = c.value;
    EXPECT_EQ(options_changes(edited, kept), JsonValue::parse(c.sent)) << c.key;
  }
  // Emptied again, the region and the folder go back to the automatic ones.
  JsonValue set = kept;
  set["region"] = "pl-PL";
  EXPECT_EQ(options_changes(kept, set), JsonValue::parse(R"({"region": "auto"})"));
}

TEST_F(WindowFixture, TheOptionsPageSavesThroughTheOptionsCommand) {
  open_in_italian("testo");
  ASSERT_TRUE(editor->run_command("file.options", JsonValue{{"pane", "advanced"}}));
  frame();
  EXPECT_TRUE(editor->backstage_open);
  EXPECT_EQ(editor->backstage_page, "options");
  EXPECT_TRUE(text_at("Avanzate"));
  EXPECT_TRUE(text_at("Sovrascrittura"));
  EXPECT_TRUE(text_at("Unità di misura"));
  click_text("punti");
  editor->options_fields["edited"]["overtype"] = true;
  click_text("Salva");
  EXPECT_TRUE(session().options().overtype);
  EXPECT_EQ(editor->options_fields["kept"]["units"], "points");
  EXPECT_EQ(status(), "Le opzioni sono salvate.");
  // The General pane's name, the one new comments are signed with.
  click_text("Generale");
  EXPECT_TRUE(text_at("Iniziali"));
  editor->options_fields["edited"]["author"] = "Maria Rossi";
  // A refused setting keeps every other one as it was.
  editor->options_fields["edited"]["dictionariesFolder"] = "relativa";
  click_text("Salva");
  EXPECT_NE(session().user_name(), "Maria Rossi");
  EXPECT_NE(status(), "Le opzioni sono salvate.");
  editor->options_fields["edited"]["dictionariesFolder"] = "";
  click_text("Salva");
  EXPECT_EQ(session().user_name(), "Maria Rossi");
}

// The Save pane holds the document's privacy settings: each box sets its
// own at once, and an undo takes it back.
TEST_F(WindowFixture, TheSaveOptionsSetTheDocumentsPrivacy) {
  open_in_italian("testo");
  ASSERT_TRUE(editor->run_command("file.options", JsonValue{{"pane", "save"}}));
  const auto click_box = [&](std::string_view label) {
    frame();
    const auto at = last_text_at(label);
    ASSERT_TRUE(at) << label;
    click({at->x + 420 + 9, at->y - 4 + 9});
  };
  click_box("Rimuovi le informazioni personali al salvataggio");
  EXPECT_TRUE(session().document().settings.remove_personal_info);
  EXPECT_FALSE(session().document().settings.remove_date_time);
  click_box("Rimuovi data e ora di commenti e revisioni al salvataggio");
  EXPECT_TRUE(session().document().settings.remove_date_time);
  click_box("Rimuovi le informazioni personali al salvataggio");
  EXPECT_FALSE(session().document().settings.remove_personal_info);
  EXPECT_TRUE(session().document().settings.remove_date_time);
  ASSERT_TRUE(editor->run_command("edit.undo", JsonValue::object()));
  EXPECT_TRUE(session().document().settings.remove_personal_info);
}

// ---------------------------------------------------------------- the Developer and Zotero tabs

TEST_F(WindowFixture, TheDeveloperAndZoteroTabsReachTheirCommands) {
  open_in_italian("testo");
  for (const char* tab : {"Developer", "Zotero"}) {
    const auto groups = ribbon_groups(*editor, tab);
    ASSERT_FALSE(groups.empty()) << tab;
    for (const auto& g : groups)
      for (const auto& c : g.controls) {
        EXPECT_TRUE(c.command.starts_with("ui.zotero.") || session().commands()->find(c.command)) << c.command;
        EXPECT_NE(tr(c.label), c.label) << "no Italian label: " << c.label;
      }
  }
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Developer"}}));
  frame();
  EXPECT_TRUE(text_at("Sviluppo"));
  click_text("Controllo contenuto casella di controllo");
  EXPECT_NE(body(), "testo");  // the check box's symbol went in
  click_text("Modalità progettazione");
  EXPECT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Zotero"}}));
  frame();
  EXPECT_TRUE(text_at("Aggiungi/modifica citazione"));
  EXPECT_TRUE(text_at("Scollega citazioni"));
  EXPECT_EQ(status_text("Zotero isn't running (start Zotero and try again): Connection refused"),
            "Zotero non è in esecuzione (avvia Zotero e riprova).");
}

// ---------------------------------------------------------------- the status line in Italian

// Every note the engine leaves for the status line, and the failures met
// most, read in Italian: the engine's sources are scanned for the notes.
TEST_F(WindowFixture, EveryNoteTheEngineShowsIsInTheItalianCatalogue) {
  set_current_language(italian());
  std::set<std::string> notes;
  const std::regex literal(R"re((?:notice = |fail_with_notice\(|constexpr std::string_view k\w*(?:Notice|Done) = )"((?:[^"\\]|\\.)*)")re");
  const auto engine = std::filesystem::canonical(std::filesystem::path(TAVIX_WORD_FIXTURES) / "../../../engine");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(engine)) {
    if (entry.path().extension() != ".cpp" || entry.path().parent_path().filename() == "tests") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
      const std::string note = (*it)[1];
      // The notes made of pieces are matched by their fixed start.
      if (note == "All done. We made ") notes.insert("All done. We made 4 replacements.");
      else if (note == "Removed ") notes.insert("Removed Aptos");
      else notes.insert(note);
    }
  }
  notes.insert("Added Aptos");
  ASSERT_GE(notes.size(), 8u);
  for (const std::string& note : notes) EXPECT_NE(status_text(note), note) << "no Italian text for: " << note;
  // Failures: the English texts met most, and argument names never shown.
  EXPECT_EQ(status_text("no matches"), "nessuna corrispondenza");
  EXPECT_EQ(status_text("Nothing is selected"), "Non è selezionato nulla");
  const std::string bad = status_text("bad parameters: `value` (number) is required");
  EXPECT_EQ(bad.find('`'), std::string::npos);
  EXPECT_EQ(bad.find("value"), std::string::npos);
  EXPECT_EQ(bad, "Questo comando non può essere eseguito con questi valori.");
}

// A font file the editor could not add was told in English on the Italian
// status line ("already available: Caladea").
TEST_F(WindowFixture, AFontFilesRefusalReadsInItalian) {
  using E = tavix::word::fonts::UserFontError;
  struct Case {
    E error;
    std::string_view italian;
  };
  open_in_italian("testo");
  for (const Case& c : {
           Case{{E::AlreadyAvailable, 0, {}, {"Caladea", "Carlito"}}, "già disponibile: Caladea, Carlito"},
           Case{{E::Empty, 0, {}, {}}, "il file del tipo di carattere è vuoto"},
           Case{{E::TooLarge, 60'000'000, {}, {}}, "il file del tipo di carattere è troppo grande (58 MB; al massimo 50 MB)"},
           Case{{E::NotAFont, 0, {}, {}}, "non è un file di tipo di carattere (TrueType, OpenType, TTC, WOFF o WOFF2)"},
           Case{{E::Unreadable, 0, "not a valid OpenType file", {}},
                "impossibile leggere il tipo di carattere: non è un file OpenType valido"},
           Case{{E::WebFont, 0, "damaged file", {}}, "impossibile leggere il tipo di carattere web: file danneggiato"},
           Case{{E::TooMany, 0, {}, {}}, "troppi tipi di carattere aggiunti (al massimo 1000): rimuovine prima qualcuno"},
       }) {
    SCOPED_TRACE(c.error.message());
    EXPECT_EQ(status_text(c.error.message()), c.italian);
  }
  // Through the command, as Home › Add Font with one file chosen.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tavix-empty-font.ttf";
  std::ofstream(empty).close();
  EXPECT_FALSE(editor->run_command("font.add", JsonValue{{"path", empty.string()}}));
  EXPECT_EQ(status(), "il file del tipo di carattere è vuoto");
  std::filesystem::remove(empty);
}

// Letters of a script the interface lacked, typed into a dialog's field,
// stayed boxes: only the page's typing brought the faces that draw them.
TEST_F(WindowFixture, LettersTypedIntoAFieldBringTheFacesTheyNeed) {
  forget_interface_fallbacks();
  if (!tavix::word::fonts::font_database()->fallback_face_for_char(0x0915, tavix::word::fonts::NO_EXCLUDED_FACE))
    GTEST_SKIP() << "no installed font has Devanagari letters";
  open("testo");
  keys("Ctrl+H");
  type("\xE0\xA4\x95");  // Devanagari ka
  ASSERT_NE(last.focus, "canvas") << "the find field has the keys";
  EXPECT_EQ(body(), "testo");
  ASSERT_EQ(interface_fallbacks().faces.size(), 1u);
  EXPECT_TRUE(interface_fallbacks().faces[0].face->has_glyph(0x0915));
  forget_interface_fallbacks();
}

TEST_F(WindowFixture, AFailedCommandShowsItsItalianTextOnTheStatusLine) {
  open_in_italian("testo");
  (void)editor->run_command("edit.findNext", JsonValue{{"text", "assente"}});
  EXPECT_EQ(status(), "nessuna corrispondenza");
  (void)editor->run_command("para.lineSpacing");
  EXPECT_EQ(status().find('`'), std::string::npos);
}

// Home ▸ Paste ▸ Paste Special… lists what the clipboard offers by its
// labels; the format picked is what OK pastes.
TEST_F(WindowFixture, PasteSpecialFromThePasteMenuListsTheFormatsByTheirLabels) {
  open("testo");
  select("testo");
  ASSERT_TRUE(editor->run_command("edit.copy"));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 5)));
  click_text("Paste");
  click_text("Paste Special\u2026");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "pasteSpecial");
  frame();
  EXPECT_TRUE(last_text_at("Formatted Text"));
  EXPECT_TRUE(last_text_at("Unformatted Text"));
  click_text("Unformatted Text");
  EXPECT_EQ(editor->dialog->state["choice"], "text");
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(body(), "testotesto");
  // With nothing to paste, here or on the system clipboard, the dialog
  // says so and OK keeps it open.
  clipboard.data = {};
  open("vuoto");
  editor->dialog = open_dialog("pasteSpecial", *editor);
  ASSERT_TRUE(editor->dialog);
  frame();
  EXPECT_TRUE(last_text_at("The clipboard holds nothing to paste."));
  EXPECT_FALSE(confirm_dialog(*editor));
  EXPECT_TRUE(editor->dialog);
  EXPECT_EQ(body(), "vuoto");
}

// A paste asked for without a format opens Paste Special on what it was
// given to paste, not on the clipboard; OK pastes that.
TEST_F(WindowFixture, PasteSpecialAskedForByAPasteOffersWhatThePasteCarries) {
  open("testo");
  clipboard.data = {};
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 5)));
  ASSERT_TRUE(editor->run_command("edit.pasteSpecial", JsonValue{{"text", " in più"}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "pasteSpecial");
  EXPECT_EQ(editor->dialog->state["payload"]["text"], " in più");
  EXPECT_EQ(editor->dialog->state["choice"], "text");
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(body(), "testo in più");
}

// Alt+= inserts an equation as a shortcut: letting Alt go afterwards brings
// no key tips, so the letters typed next go into the equation; Alt pressed
// and let go alone still shows them.
TEST_F(WindowFixture, AfterAltEqualsTheLettersTypedGoIntoTheEquation) {
  open("Prima ");
  const Modifiers alt{.alt = true};
  WindowInput down;
  down.keys.push_back(KeyPress{Key::AltLeft, true, false, alt});
  frame(down);
  WindowInput chord;
  chord.keys.push_back(KeyPress{Key::Equals, true, false, alt});
  chord.text = "=";
  frame(chord);
  ASSERT_TRUE(session().equation_edit());
  WindowInput up;
  up.keys.push_back(KeyPress{Key::AltLeft, false, false, {}});
  up.alt_tapped = true;  // the window saw Alt go down and up
  frame(up);
  EXPECT_EQ(editor->chrome.keytip_phase, 0);
  type("x");
  frame();
  const auto info = editor->run_command("equation.get");
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["linear"], "x");
  EXPECT_EQ(last.focus, "canvas");
  // Alt alone: the key tips, which then take the letters.
  ASSERT_TRUE(editor->run_command("equation.exit"));
  WindowInput tap;
  tap.keys.push_back(KeyPress{Key::AltLeft, true, false, alt});
  frame(tap);
  WindowInput release;
  release.keys.push_back(KeyPress{Key::AltLeft, false, false, {}});
  release.alt_tapped = true;
  frame(release);
  EXPECT_EQ(editor->chrome.keytip_phase, 1);
  const std::string before = body();
  type("W");  // the View tab's key tip
  EXPECT_EQ(editor->ribbon_tab, "View");
  EXPECT_EQ(body(), before);
}

// Typing in the text and then in an equation entered by a click are two
// steps: Ctrl+Z takes back the equation's edit alone, then the typing.
TEST_F(WindowFixture, TypingAndAnEquationEnteredByAClickUndoApart) {
  open("Prima riga");
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 10}}}}));
  ASSERT_TRUE(session().execute("insert.equation", JsonValue{{"linear", "a+b"}, {"edit", false}}));
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}}));
  const auto text = [&] { return session().document().paragraph_at(Pos::body_start_of_block(0, 0))->text.substr(0, 10); };
  // The equation, after the text typed before it.
  const Pos object = Pos::body_start_of_block(0, 16);
  const auto equation = [&]() -> std::string {
    const Paragraph* p = session().document().paragraph_at(object);
    const InlineObject* o = p ? p->object_at(object.off) : nullptr;
    const auto* eq = o ? o->as<InlineObject::Equation>() : nullptr;
    return eq ? eq->linear : "?";
  };
  type("Nuova ");
  frame();
  ASSERT_EQ(text(), "Nuova Prim");
  ASSERT_EQ(equation(), "a+b");
  const auto placed = session().layout()->equation_layout_at(object, 0);
  ASSERT_TRUE(placed);
  const Box page = editor->canvas.page_rects[placed->page];
  const float s = editor->canvas.scale;
  click({page.x0 + (placed->x + placed->equation->width - 0.5f) * s, page.y0 + (placed->y - 1) * s});
  ASSERT_TRUE(session().equation_edit());
  type("c");
  frame();
  ASSERT_NE(equation(), "a+b");
  keys("Ctrl+Z");
  frame();
  EXPECT_EQ(equation(), "a+b");
  EXPECT_EQ(text(), "Nuova Prim");
  keys("Ctrl+Z");
  frame();
  EXPECT_EQ(text(), "Prima riga");
  EXPECT_EQ(equation(), "?");  // back at offset 10 with the typing gone
}


// In the customisation dialogs Down steps the list that has the keys (the
// first at the start, the one clicked after), never both, and never the
// caret in the document behind.
TEST_F(WindowFixture, DownStepsOnlyTheFocusedListOfACustomisationDialog) {
  for (std::string_view name : {"customizeKeyboard", "customizeQuickAccess"}) {
    SCOPED_TRACE(std::string(name));
    open("testo");
    const Pos caret = session().selection().focus;
    ASSERT_TRUE(editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}}));
    frame();
    const JsonValue categories = editor->dialog->state["categories"];
    ASSERT_GE(categories.size(), 2u);
    keys("Down");  // the categories, the first list
    EXPECT_EQ(editor->dialog->state["category"], categories[1]);
    const JsonValue commands = editor->dialog->state["commands"];
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(editor->dialog->state["command"], commands[0]);  // the commands stayed on their first
    EXPECT_EQ(session().selection().focus, caret);
    // A click in the commands gives them the keys.
    click_text(editor->dialog->state["commandLabels"][0].get<std::string>());
    keys("Down");
    EXPECT_EQ(editor->dialog->state["command"], commands[1]);
    EXPECT_EQ(editor->dialog->state["category"], categories[1]);
    keys("Up");
    EXPECT_EQ(editor->dialog->state["command"], commands[0]);
    EXPECT_EQ(editor->dialog->state["category"], categories[1]);
    EXPECT_EQ(session().selection().focus, caret);
    EXPECT_EQ(body(), "testo");
    cancel_dialog(*editor);
  }
}

// The keyboard dialog's "Press new shortcut key" takes the chord pressed
// in it, as the window hands it, and OK binds that chord.
TEST_F(WindowFixture, TheKeyboardDialogRecordsTheChordPressedInItsField) {
  open("testo");
  ASSERT_TRUE(editor->run_command("ui.dialog", JsonValue{{"name", "customizeKeyboard"}}));
  frame();
  const std::string command = editor->dialog->state["command"].get<std::string>();
  ASSERT_FALSE(command.empty());
  keys("Ctrl+Shift+K");  // not in the field yet: nothing recorded
  EXPECT_EQ(editor->dialog->state["newKey"], "");
  editor->chrome.focused_field = "form:newKey";
  keys("Ctrl+Shift+K");
  EXPECT_EQ(editor->dialog->state["newKey"], "Ctrl+Shift+K");
  keys("Alt+F5");
  EXPECT_EQ(editor->dialog->state["newKey"], "Alt+F5");
  keys("Ctrl+Shift+K");
  EXPECT_EQ(body(), "testo");
  ASSERT_TRUE(confirm_dialog(*editor));
  const CommandSpec* bound = session().keyboard().command_for_key(*session().commands(), "Mod+Shift+K");
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->name, command);
}

// Help ▸ Commands (Alt+Q) opens with its search field taking the typing,
// labelled in Italian, the document behind untouched.
TEST_F(WindowFixture, TheCommandsDialogTakesTypingAtOnceAndSpeaksItalian) {
  open_in_italian("testo");
  keys("Alt+Q");
  ASSERT_TRUE(last.dialog);
  EXPECT_EQ(*last.dialog, "commands");
  frame();
  EXPECT_TRUE(last_text_at("Cerca"));
  EXPECT_FALSE(last_text_at("Filter"));
  EXPECT_EQ(last.focus, "form:filter");
  type("grass");
  EXPECT_EQ(editor->dialog->state["filter"], "grass");
  EXPECT_EQ(body(), "testo");
}

// The dialogs that ask for a name open with that field taking the typing:
// what is typed at once goes into the field, never into the document.
TEST_F(WindowFixture, NamingDialogsTakeTheNameTypedAtOnce) {
  struct Case {
    const char* dialog;
    const char* field;
    const char* focus;
  };
  const Case cases[] = {{"bookmark", "name", "form:name"},
                        {"newLabel", "newLabel", "form:newLabel"},
                        {"newTableStyle", "name", "form:name"},
                        {"newStyle", "name", "name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    open("testo");
    ASSERT_TRUE(editor->run_command("ui.dialog", JsonValue{{"name", c.dialog}}));
    ASSERT_TRUE(editor->dialog);
    ASSERT_EQ(editor->dialog->name(), c.dialog);
    frame();
    EXPECT_EQ(last.focus, c.focus);
    const std::string before = editor->dialog->state[c.field].get<std::string>();
    type("Inizio");
    EXPECT_EQ(editor->dialog->state[c.field], before + "Inizio");
    EXPECT_EQ(body(), "testo");
    cancel_dialog(*editor);
  }
}

// Enter in the bookmark dialog's name field adds the bookmark typed there.
TEST_F(WindowFixture, TheBookmarkDialogTakesTheNameTypedAtOnce) {
  open("testo");
  ASSERT_TRUE(editor->run_command("insert.bookmark", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  ASSERT_EQ(editor->dialog->name(), "bookmark");
  frame();
  EXPECT_EQ(last.focus, "form:name");
  type("Inizio");
  EXPECT_EQ(editor->dialog->state["name"], "Inizio");
  EXPECT_EQ(body(), "testo");
  keys("Enter");
  EXPECT_FALSE(editor->dialog);
  ASSERT_EQ(session().document().bookmarks().size(), 1u);
  EXPECT_EQ(session().document().bookmarks()[0].name, "Inizio");
  EXPECT_EQ(body(), "testo");
}

// An open drop-down lies over the ribbon's bottom line: the line is drawn
// before the menu's panel, never across its first entries.
TEST_F(WindowFixture, TheRibbonsBottomLineIsDrawnUnderAnOpenDropDown) {
  open("testo");
  click_text("Paste");
  ASSERT_FALSE(editor->chrome.open_menu.empty());
  frame();
  const float bottom = editor_ribbon_height(*editor, painter) - 1;
  std::optional<std::size_t> line, panel;
  for (std::size_t i = 0; i < painter.calls.size(); ++i) {
    const auto& c = painter.calls[i];
    if (c.kind == "line" && c.rect.min.y == bottom && c.rect.max.y == bottom && c.rect.min.x == 0) line = i;
    if (c.kind == "fill" && c.colour == UiPalette::light().popup_fill && c.rect.min.y < bottom &&
        c.rect.max.y > bottom + 10 && !panel)
      panel = i;
  }
  ASSERT_TRUE(line);
  ASSERT_TRUE(panel);
  EXPECT_LT(*line, *panel);
}

// Paste Special with nothing of the editor's own falls back to what the
// system clipboard offers (text, HTML, RTF, a picture, as a paste takes
// them), and OK pastes the kind picked from there.
TEST_F(WindowFixture, PasteSpecialOffersTheSystemClipboardsKindsWhenTheEditorHasNothing) {
  struct Case {
    ClipboardData data;
    std::vector<std::string> formats;
  };
  ClipboardData text_only;
  text_only.text = "fuori";
  ClipboardData rich = text_only;
  rich.html = "<p>fuori</p>";
  rich.rtf = R"({\rtf1 fuori})";
  ClipboardData picture;
  picture.picture = std::string("\x89PNG", 4);
  ClipboardData blank_html = text_only;
  blank_html.html = "   ";  // a blank HTML text is left out
  for (const Case& c : {Case{text_only, {"text"}}, Case{rich, {"rtf", "html", "text"}}, Case{picture, {"picture"}},
                        Case{blank_html, {"text"}}, Case{ClipboardData{}, {}}}) {
    SCOPED_TRACE(c.formats.size());
    clipboard.data = c.data;
    open("dentro");
    editor->dialog = open_dialog("pasteSpecial", *editor);
    ASSERT_TRUE(editor->dialog);
    std::vector<std::string> offered;
    for (const JsonValue& f : editor->dialog->state["formats"]) offered.push_back(f["id"].get<std::string>());
    EXPECT_EQ(offered, c.formats);
  }
  clipboard.data = text_only;
  open("dentro ");
  editor->dialog = open_dialog("pasteSpecial", *editor);
  frame();
  EXPECT_TRUE(last_text_at("Unformatted Text"));
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(body(), "dentro fuori");
}

// The Home tab's font and size lists open below their boxes over the rest
// of the ribbon: drawn after the ribbon's buttons and captions and outside
// the ribbon body's clip, so every entry in view shows whole.
TEST_F(WindowFixture, TheFontBoxesListsLieOverTheRibbonOutsideItsClip) {
  open("testo");
  for (auto [menu, entry] : {std::pair{"combo:home_font:menu", "Aptos Display"}, std::pair{"combo:home_size:menu", "72"}}) {
    SCOPED_TRACE(menu);
    editor->chrome.open_menu = menu;
    frame();
    std::optional<std::size_t> caption, row;
    for (std::size_t i = 0; i < painter.calls.size(); ++i) {
      const auto& c = painter.calls[i];
      if (c.kind != "text") continue;
      if (c.text == "Font") caption = i;  // the group's caption, drawn after its buttons
      if (c.text == entry) row = i;
    }
    ASSERT_TRUE(caption);
    ASSERT_TRUE(row);
    EXPECT_GT(*row, *caption);
    EXPECT_EQ(painter.calls[*row].clips, 1);  // the list's own clip alone
    editor->chrome.open_menu.clear();
  }
}

// Tab walks a table's cells through the editor's key path; in the last
// cell it adds a row there and goes on into it.
TEST_F(WindowFixture, TabInATablesLastCellAddsARow) {
  open("testo");
  ASSERT_TRUE(editor->run_command("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  const auto table = [&]() -> const Table* {
    for (const auto& b : session().document().body)
      if (b->table()) return b->table();
    return nullptr;
  };
  ASSERT_TRUE(table());
  for (int i = 0; i < 3; ++i) keys("Tab");
  ASSERT_EQ(session().selection().focus.path.size(), 4u);
  EXPECT_EQ(session().selection().focus.path[1], 1u);  // the last row's
  EXPECT_EQ(session().selection().focus.path[2], 1u);  // last cell
  EXPECT_EQ(table()->rows.size(), 2u);
  keys("Tab");
  ASSERT_TRUE(table());
  EXPECT_EQ(table()->rows.size(), 3u);
  EXPECT_EQ(session().selection().focus.path[1], 2u);
  EXPECT_EQ(session().selection().focus.path[2], 0u);
  // No tab character went into a cell.
  for (const auto& row : table()->rows)
    for (const auto& cell : row.cells)
      for (const auto& b : cell.blocks)
        if (const Paragraph* p = b->para()) EXPECT_EQ(p->text.find('\t'), std::string::npos);
}


// Every password prompt of the editor (Encrypt with Password, a protected
// file's password, Restrict Editing's start and stop), typed into a key at a
// time with one telltale password, then accepted, refused or given up with
// a macro being recorded: afterwards the telltale is on none of the roads
// out of the editor (its status, the dialog and pane states, what the
// fields keep between frames, the recorded macro, Repeat, every undo and
// redo step, the document and every part of its saved file, the clipboard,
// what the window drew, the files written beside it).
TEST_F(WindowFixture, NoPasswordPromptLeavesTheTypedPasswordOnAnyRoad) {
  enum class Prompt { Encrypt, Open, RestrictStart, RestrictStop };
  enum class Way { Accept, Refuse, Cancel };
  const std::string canary = "Kanarino-7391!";
  const std::filesystem::path dir = test::fresh_temp_folder("tavix-password-prompts");
  const std::string right = (dir / "giusta.docx").string(), other = (dir / "altra.docx").string();
  for (const auto& [path, password] : {std::pair{right, canary}, std::pair{other, std::string("Diversa-1")}}) {
    Session writer;
    writer.load_document(Document::from_plain_text("riservato"));
    ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", path}, {"password", password}}));
  }
  const auto holds = [&](std::string_view bytes) { return bytes.find(canary) != std::string_view::npos; };
  int saved = 0;
  for (const Prompt prompt : {Prompt::Encrypt, Prompt::Open, Prompt::RestrictStart, Prompt::RestrictStop}) {
    for (const Way way : {Way::Accept, Way::Refuse, Way::Cancel}) {
      SCOPED_TRACE(std::to_string(int(prompt)) + "/" + std::to_string(int(way)));
      open("uno");
      clipboard.written.clear();
      if (prompt == Prompt::RestrictStop)
        ASSERT_TRUE(session().execute("review.restrict", JsonValue{{"mode", "readOnly"},
                                                                    {"password", way == Way::Accept ? canary : "Diversa-1"}}));
      ASSERT_TRUE(session().execute("tools.recordMacro", JsonValue{{"name", "m" + std::to_string(saved)}}));
      std::optional<FreedSecretWatch> watch(std::in_place, canary);
      // The telltale into the field `key`, then an attempt to copy it out.
      const auto type_into = [&](const char* key, const std::string& text) {
        editor->chrome.focused_field = key;
        for (char c : text) type(std::string(1, c));
        keys("Ctrl+A");
        keys("Ctrl+C");
        keys("Ctrl+X");
      };
      switch (prompt) {
        case Prompt::Encrypt:
          editor->dialog = open_dialog("encryptPassword", *editor);
          frame();
          type_into("password", canary);
          type_into("confirm", way == Way::Refuse ? "Altra-1" : canary);
          keys(way == Way::Cancel ? "Escape" : "Enter");
          if (way == Way::Refuse) {
            ASSERT_TRUE(editor->dialog);
            keys("Escape");
          }
          break;
        case Prompt::Open:
          session().state().modified = false;  // no Save Changes prompt first
          ASSERT_TRUE(editor->execute_command("file.open", JsonValue{{"path", way == Way::Refuse ? other : right}}));
          ASSERT_TRUE(editor->dialog);
          frame();
          type_into("password", canary);
          keys(way == Way::Cancel ? "Escape" : "Enter");
          if (way == Way::Refuse) {
            ASSERT_TRUE(editor->dialog) << "a wrong password is asked again";
            keys("Escape");
          }
          if (way == Way::Accept) EXPECT_EQ(body(), "riservato") << status() << (editor->dialog ? editor->dialog->state.dump() : "");
          break;
        case Prompt::RestrictStart:
        case Prompt::RestrictStop:
          editor->restrict_editing_pane = true;
          frame();
          if (prompt == Prompt::RestrictStart) editor->restrict_pane["limitEditing"] = true;
          frame();
          type_into("password", canary);
          if (prompt == Prompt::RestrictStart) type_into("confirm", way == Way::Refuse ? "Altra-1" : canary);
          if (way != Way::Cancel)
            click_text(prompt == Prompt::RestrictStart ? "Yes, Start Enforcing Protection" : "Stop Protection");
          if (way == Way::Accept)
            EXPECT_EQ(session().document().settings.protection.has_value(), prompt == Prompt::RestrictStart);
          click_text("x");  // the pane closes
          EXPECT_FALSE(editor->restrict_editing_pane);
          break;
      }
      frame();
      EXPECT_FALSE(editor->dialog);
      const std::size_t freed = watch->found();
      watch.reset();
      ASSERT_TRUE(session().execute("tools.recordMacro", JsonValue::object()));
      std::vector<std::string> roads;
      const auto check = [&](const char* road, bool found) {
        if (found) roads.emplace_back(road);
      };
      check("freed heap", freed > 0);
      check("status", holds(status()));
      check("dialog", editor->dialog && holds(editor->dialog->state.dump()));
      check("pane", holds(editor->restrict_pane.dump()));
      check("field memory", holds(editor->chrome.edit_text) || holds(editor->chrome.edit_read.dump()));
      const auto macros = session().execute("tools.macros", JsonValue::object());
      check("macro", macros && holds(macros->dump()));
      check("repeat", session().repeat_slot() && holds(session().repeat_slot()->args.dump()));
      for (const auto* steps : {&session().undo(), &session().redo()})
        for (const UndoHandle& step : *steps) {
          const auto json = document_to_json(step->document);
          check("undo", holds(step->label) || (json && holds(*json)));
        }
      const auto json = document_to_json(session().document());
      check("document", json && holds(*json));
      for (const ClipboardData& d : clipboard.written) check("clipboard", holds(d.text));
      for (const std::string& t : painter.texts()) check("drawn", holds(t));
      const std::string file = (dir / ("salvato-" + std::to_string(saved++) + ".docx")).string();
      ASSERT_TRUE(session().execute("file.save", JsonValue{{"path", file}}));
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        check("files written", holds(bytes));
        // A package's parts are compressed: each is read out whole.
        if (auto zip = ZipReader::open(bytes))
          for (std::uint64_t i = 0; i < zip->entry_count(); ++i)
            if (auto part = zip->read_entry(i, 64 << 20, 0)) check("saved part", holds(*part));
      }
      EXPECT_EQ(roads, std::vector<std::string>{});
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix::word::ui
