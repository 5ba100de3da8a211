/*
 * Drives the editor through its command entries and checks what each leaves behind: the answer,
 * the status line, the open dialog, the canvas flags and the session. run_command is the full
 * entry, which may put a prompt or a dialog before the command, while execute_command goes past
 * the save prompt, as the prompt's own answers must. type_text, press_edit_key and the caret calls
 * are typed counterparts that have to show the same side effects. The fixture's fake clock `now`
 * and fake file dialogs make stamps and chosen paths predictable. Small helpers for paths, recent
 * fonts and dialog names are tested directly, without an editor.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text/tests/expect_results.h"
#include "word/engine/params.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/detail/command_rules.h"
#include "word/ui/detail/file_paths.h"
#include "word/ui/detail/command_followups.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;

TEST_F(EditorFixture, NewEditorHasADocumentAndNoStatus) {
  EXPECT_FALSE(editor->no_document_open());
  EXPECT_FALSE(editor->status);
  EXPECT_TRUE(editor->canvas.focus_request);
  EXPECT_TRUE(editor->canvas.reveal_caret);
  // A window starts with spelling marks and markup shown.
  EXPECT_TRUE(session().view().proofing);
  EXPECT_TRUE(session().view().show_markup);
  auto typed = editor->run_command("text.insert", JsonValue{{"text", "Ciao"}});
  ASSERT_TRUE(typed) << typed.error();
  EXPECT_EQ(body(), "Ciao");
}

// A new status replaces the old one instead of queueing behind it, and its stamp comes from the
// fixture's clock. A negative time is clamped to 0.
TEST_F(EditorFixture, StatusKeepsTheLastTextAndItsStamp) {
  editor->set_status("one");
  now = 2000;
  editor->set_status("two");
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "two");
  EXPECT_EQ(editor->status->stamp_ms, 2000);
  now = -5;  // a clock before 1970
  editor->set_status("three");
  EXPECT_EQ(editor->status->stamp_ms, 0);
}

// Matching is by exact, case-sensitive id, except for prefixes such as "help.", which match even
// with nothing after the dot. The "ui." ids are not let through as a group: "ui.tab" passes and
// "ui.print" does not.
TEST(AllowedWithoutDocument, ListPrefixAndShortIds) {
  struct Case {
    std::string_view id;
    bool allowed;
  };
  for (const Case& c : {Case{"file.new", true}, Case{"font.add", true}, Case{"help.about", true},
                        Case{"help.", true}, Case{"help", false}, Case{"ui.tab", true}, Case{"para.tabs", false},
                        Case{"ui.print", false}, Case{"FILE.NEW", false}, Case{"", false}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(allowed_without_document(c.id), c.allowed);
  }
}

// Closing leaves the editor alive without a document. Commands that need one are then refused with
// a fixed message, which also goes to the status line, and command_enabled agrees with that
// refusal. Creating a document ends the state.
TEST_F(EditorFixture, CloseStartsTheNoDocumentStateUntilTheGenerationMoves) {
  auto closed = editor->run_command("file.close", JsonValue{{"force", true}});
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(*closed, (JsonValue{{"closed", true}}));
  EXPECT_TRUE(editor->no_document_open());

  auto refused = editor->run_command("text.insert", JsonValue{{"text", "x"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No document is open. Create a document or open one first.");
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, refused.error());
  EXPECT_FALSE(editor->command_enabled("text.insert"));
  EXPECT_TRUE(editor->command_enabled("file.new"));

  // Closing when nothing is open is a success that reports closed as false, so callers need not
  // check first.
  auto again = editor->run_command("file.close", JsonValue::object());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, (JsonValue{{"closed", false}}));

  ASSERT_TRUE(editor->run_command("file.new", JsonValue::object()));
  EXPECT_FALSE(editor->no_document_open());
  EXPECT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "x"}}));
}

// The editor asks for a password when the engine says the file needs one,
// whatever the text says; a damaged file or a wrong password only reaches
// the status line.
TEST_F(EditorFixture, OnlyAFileThatNeedsAPasswordAsksForOne) {
  // The process id keeps test runs going on at the same time from sharing, and removing, each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("tavix-password-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string locked = (dir / "locked.docx").string();
  {
    // A separate session writes the protected file, so the editor under test has no earlier
    // knowledge of its password.
    Session writer;
    writer.load_document(Document::from_plain_text("segreto"));
    ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", locked}, {"password", "chiave"}}));
  }
  // The damaged file begins with the ZIP signature but has no archive behind it, so it resembles a
  // docx and still fails to open. The temporary stream is closed at the end of its statement,
  // before the editor reads the file.
  const std::string damaged = (dir / "damaged.docx").string();
  { std::ofstream(damaged, std::ios::binary) << std::string("PK\x03\x04", 4) << "broken"; }

  auto asked = editor->execute_command("file.open", JsonValue{{"path", locked}});
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ(*asked, (JsonValue{{"pending", "password"}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->kind, "password");
  EXPECT_EQ(editor->dialog->state["name"], "locked.docx");
  // The password dialog is cleared by hand so that the loop below can tell whether a refused open
  // brought up a new one.
  editor->dialog.reset();

  // Both are real failures, not requests for input: a wrong password gives an error and does not
  // open the password dialog again.
  for (const JsonValue& args : {JsonValue{{"path", damaged}}, JsonValue{{"path", locked}, {"password", "sbagliata"}}}) {
    SCOPED_TRACE(args.dump());
    auto refused = editor->execute_command("file.open", args);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(editor->dialog);
    EXPECT_TRUE(editor->status);
  }
  auto opened = editor->execute_command("file.open", JsonValue{{"path", locked}, {"password", "chiave"}});
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(body(), "segreto");
  std::filesystem::remove_all(dir);
}

// Shows the two layers of closing. run_command answers that a prompt is pending, while
// execute_command does no prompting and refuses unless told to discard the changes.
TEST_F(EditorFixture, CloseOfAModifiedDocumentRefusesUnlessForced) {
  make("Testo");
  session().state().modified = true;
  // Through the entry the prompt asks first.
  auto prompt = editor->run_command("file.close", JsonValue::object());
  ASSERT_TRUE(prompt);
  EXPECT_EQ(*prompt, (JsonValue{{"pending", "saveChanges"}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "saveChanges");
  // The prompt's own paths reach the close directly.
  auto refused = editor->execute_command("file.close", JsonValue::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close");
  // Only a JSON boolean counts as force; the string "true" is still refused, so a loosely typed
  // argument can't discard changes.
  EXPECT_FALSE(editor->execute_command("file.close", JsonValue{{"force", "true"}}));
  // With quit set the answer is a request to quit, and the document stays open; the no-document
  // state is not entered on this path.
  auto quit = editor->execute_command("file.close", JsonValue{{"force", true}, {"quit", true}});
  ASSERT_TRUE(quit);
  EXPECT_EQ(*quit, (JsonValue{{"quit", true}}));
  EXPECT_FALSE(editor->no_document_open());
}

// The prompt remembers the command it interrupted, so answering dontSave carries out the close
// with no second call. An invalid answer is an error that keeps the prompt open, leaving the user
// free to answer again.
TEST_F(EditorFixture, DontSaveAnswerClosesTheDocument) {
  make("Testo");
  session().state().modified = true;
  ASSERT_TRUE(editor->run_command("file.close", JsonValue::object()));
  auto bad = editor->run_command("ui.saveChanges", JsonValue{{"answer", "maybe"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "`answer` must be save, dontSave or cancel");
  ASSERT_TRUE(editor->dialog);  // still open
  auto done = editor->run_command("ui.saveChanges", JsonValue{{"answer", "dontSave"}});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ((*done)["done"], true);
  EXPECT_TRUE(editor->no_document_open());
  EXPECT_FALSE(editor->dialog);
}

// The prompt and the autosave target both belong to the old document. Once another replaces it, a
// leftover prompt would ask about the wrong document and a leftover target would point autosave at
// the old path.
TEST_F(EditorFixture, ReplacingTheDocumentDropsTheOpenPrompt) {
  make("Testo");
  session().state().modified = true;
  ASSERT_TRUE(editor->run_command("file.new", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  editor->autosave_target = "/tmp/old.docx";
  ASSERT_TRUE(editor->execute_command("file.new", JsonValue::object()));
  EXPECT_FALSE(editor->dialog);
  EXPECT_FALSE(editor->autosave_target);
}

// Decides whether a command lacks the arguments it needs and should open a dialog instead. What
// counts as lacking differs by command, so this table is the contract: a null password for
// file.encrypt counts as given, while a null instr for insert.field counts as missing. An empty
// series array is also an argument and suppresses the chart dialog. tools.templates opens its
// dialog even when a name is passed.
TEST_F(EditorFixture, DialogTableDecidesByTheArguments) {
  // Each row holds a command id, its arguments and the expected dialog; nullopt means that the
  // command runs directly. Rule names are matched without regard to case here, so "skipif" gives
  // ruleSkipIf, and a rule with no dialog, such as "NEXT", gives none.
  expect_calls<std::string_view, JsonValue, std::optional<std::string>>(dialog_for_command, {
      {"para.tabs", JsonValue::object(), "tabs"},
      {"para.tabs", JsonValue::array(), "tabs"},
      {"para.tabs", JsonValue{{"x", 1}}, std::nullopt},
      {"file.encrypt", JsonValue::object(), "encryptPassword"},
      {"file.encrypt", JsonValue{{"password", nullptr}}, std::nullopt},
      {"list.define", JsonValue{{"levels", nullptr}}, std::nullopt},
      {"insert.field", JsonValue{{"instr", nullptr}}, "field"},
      {"chart.editData", JsonValue{{"data", nullptr}}, "chartData"},
      {"chart.editData", JsonValue{{"series", JsonValue::array()}}, std::nullopt},
      {"mailings.rules", JsonValue{{"rule", "skipif"}}, "ruleSkipIf"},
      {"mailings.rules", JsonValue{{"rule", "If"}}, "ruleIf"},
      {"mailings.rules", JsonValue::object(), "ruleIf"},
      {"mailings.rules", JsonValue{{"rule", "NEXT"}}, std::nullopt},
      {"tools.templates", JsonValue{{"name", "x"}}, "templates"},
      {"review.combine", JsonValue::object(), "combine"},
      {"review.compare", JsonValue{{"text", "x"}}, std::nullopt},
      {"text.insert", JsonValue::object(), std::nullopt},
      // Commands with steps of their own before and after keep their dialog.
      {"insert.symbol", JsonValue::object(), "symbol"},
      {"insert.symbol", JsonValue{{"char", "x"}}, std::nullopt},
      {"file.rename", JsonValue{{"name", nullptr}}, "renameDocument"},
      {"mailings.recipients", JsonValue{{"rows", nullptr}}, "recipientList"},
      {"mailings.recipients", JsonValue{{"csv", "a,b"}}, std::nullopt},
      {"mailings.rules", JsonValue{{"field", "Nome"}}, std::nullopt},
      {"references.citation", JsonValue::object(), "createSource"},
      {"insert.chart", JsonValue{{"type", nullptr}, {"data", nullptr}}, "insertChart"},
      {"file.save", JsonValue::object(), std::nullopt},
  });
}

TEST_F(EditorFixture, ADialogOpensOnlyForAnEnabledCommand) {
  auto bookmark = editor->run_command("insert.bookmark", JsonValue::object());
  // The expected result depends on whether the engine's command table holds this id, so the test
  // asks the table and checks the matching branch.
  if (editor->session->commands()->find("insert.bookmark")) {
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(*bookmark, (JsonValue{{"pending", "bookmark"}}));
    ASSERT_TRUE(editor->dialog);
    EXPECT_EQ(editor->dialog->name(), "bookmark");
  } else {
    // Not in the table: not enabled, so the command runs and the engine answers.
    ASSERT_FALSE(bookmark);
    EXPECT_EQ(bookmark.error(), "unknown command `insert.bookmark`");
    EXPECT_FALSE(editor->dialog);
  }
}

// Typing asks for a scroll to the caret, and selecting everything cancels it, so the view does not
// jump to the end of the document. View commands leave the flag alone, which is why it is set by
// hand before the zoom.
TEST_F(EditorFixture, ScrollToCaretFollowsTheCommand) {
  make("Una riga di testo");
  editor->canvas.scroll_to_caret = false;
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "!"}}));
  EXPECT_TRUE(editor->canvas.scroll_to_caret);
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  EXPECT_FALSE(editor->canvas.scroll_to_caret);
  // Select all left a range behind; collapsing it at the focus makes the zoom run with a plain
  // caret.
  session().set_selection(tavix::word::Selection::collapsed_at(session().selection().focus));
  editor->canvas.scroll_to_caret = true;
  (void)editor->run_command("view.zoom", JsonValue{{"value", 1.5}});
  EXPECT_TRUE(editor->canvas.scroll_to_caret);  // "view." keeps what was pending
}

TEST_F(EditorFixture, TheTypedDoorTakesTheCommandEntrysStepsAndSaysWhatTypingDid) {
  using tavix::word::TextInsertArgs;
  make("Testo");
  // Typing scrolls to the caret, restarts the blink and handles the
  // session's requests, as the JSON command does.
  editor->canvas.scroll_to_caret = false;
  now = 7000;
  // The queued request has nothing to do with typing. Its status text, checked below, proves that
  // the typed path also empties the session's request queue.
  session().state().ui_requests.push_back({{"open", "loadSystemFonts"}});
  // The caret goes to the end of the body so that the typed character lands after "Testo".
  session().set_selection(tavix::word::Selection::collapsed_at(session().document().story_end(tavix::word::StoryRef::body())));
  auto typed = editor->type_text(TextInsertArgs{"!"});
  ASSERT_TRUE(typed) << typed.error();
  EXPECT_TRUE(typed->typed);
  EXPECT_FALSE(typed->auto_formatted);
  EXPECT_EQ(body(), "Testo!");
  EXPECT_TRUE(editor->canvas.scroll_to_caret);
  EXPECT_EQ(editor->canvas.caret_blink_epoch, 7000);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "All system fonts are already available.");
  // A list label and a space: the list is begun, as AutoFormat's own step.
  // Backspace and Enter take the door and the entry's steps too.
  editor->canvas.scroll_to_caret = false;
  now = 7100;
  ASSERT_TRUE(editor->press_edit_key(tavix::word::EditKey::backspace));
  EXPECT_EQ(body(), "Testo");
  EXPECT_TRUE(editor->canvas.scroll_to_caret);
  EXPECT_EQ(editor->canvas.caret_blink_epoch, 7100);
  // The label has to start a paragraph of its own, so a new one is opened before "1" and "." are
  // typed.
  ASSERT_TRUE(editor->press_edit_key(tavix::word::EditKey::new_paragraph));
  for (std::string_view key : {"1", "."}) ASSERT_TRUE(editor->type_text(TextInsertArgs{std::string(key)}));
  // The space that completes "1." is taken as the trigger for the list, so the result reports
  // list_begun and auto_formatted while typed stays false.
  auto listed = editor->type_text(TextInsertArgs{" "});
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_TRUE(listed->list_begun);
  EXPECT_TRUE(listed->auto_formatted);
  EXPECT_FALSE(listed->typed);
  // The caret moves and the range selection go the same way.
  ASSERT_TRUE(editor->move_caret(tavix::word::CaretMove::document_start, false));
  // The second argument extends the selection: the anchor stays at the start and the focus moves
  // one character, to offset 1.
  ASSERT_TRUE(editor->move_caret(tavix::word::CaretMove::right, true));
  EXPECT_EQ(session().selection().focus.off, 1u);
  // Offsets 1 to 3 of "Testo" cover "e" and "s"; the end offset is exclusive.
  ASSERT_TRUE(editor->select_range(tavix::word::Pos::body_start_of_block(0, 1), tavix::word::Pos::body_start_of_block(0, 3)));
  EXPECT_EQ(session().selection_text(), "es");
  // Without a document the door is refused with the entry's own message.
  ASSERT_TRUE(editor->execute_command("file.close", JsonValue{{"force", true}}));
  ASSERT_TRUE(editor->no_document_open());
  auto refused = editor->type_text(TextInsertArgs{"x"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No document is open. Create a document or open one first.");
  auto no_key = editor->press_edit_key(tavix::word::EditKey::delete_forward);
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error(), "No document is open. Create a document or open one first.");
}

// The blink restarts even when the command fails, so the caret's epoch equals the clock, and the
// error returned to the caller is the same text that the status line shows.
TEST_F(EditorFixture, FailuresStillRestartTheBlinkAndReachTheStatusLine) {
  now = 5000;
  auto failed = editor->run_command("caret.set", JsonValue{{"pos", "nowhere"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(editor->canvas.caret_blink_epoch, 5000);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, failed.error());
}

// One command has to handle all the requests waiting in the queue, not just the first. The three
// chosen here leave separate traces (the backstage page and pane, the theme, the status), so a
// skipped one shows up. The queue must be empty afterwards, or the next command would toggle the
// theme back.
TEST_F(EditorFixture, UiRequestsOfACommandAreHandledOnce) {
  // A command that queues requests: push them by hand before an engine command.
  session().state().ui_requests.push_back({{"open", "options"}, {"pane", "proofing"}});
  session().state().ui_requests.push_back({{"toggle", "interfaceTheme"}});
  session().state().ui_requests.push_back({{"open", "loadSystemFonts"}});
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "a"}}));
  EXPECT_TRUE(editor->backstage_open);
  EXPECT_EQ(editor->backstage_page, "options");
  EXPECT_EQ(editor->backstage_pane, "proofing");
  EXPECT_EQ(editor->theme_mode, ThemeMode::dark);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "All system fonts are already available.");
  EXPECT_TRUE(session().ui_requests().empty());
}

// The fake dialog answers with a fixture path, and the recorded title shows that it was asked
// exactly once. The changed generation proves that the document was replaced, and not merely
// edited.
TEST_F(EditorFixture, OpenFileRequestUsesTheApplicationDialog) {
  dialogs.answer = std::string(TAVIX_WORD_FIXTURES) + "/pandoc-features.docx";
  auto generation = session().generation();
  ASSERT_TRUE(editor->run_command("ui.openFileDialog", JsonValue::object()));
  ASSERT_EQ(dialogs.titles.size(), 1u);
  EXPECT_EQ(dialogs.titles[0], "Open");
  EXPECT_NE(session().generation(), generation);
  EXPECT_NE(body().find("Pandoc"), std::string::npos);
}

// The request is handled after the insertion, which has itself modified the document by then. The
// save prompt therefore comes before the file dialog, and the typed "a" is still there.
TEST_F(EditorFixture, OpenFileRequestOfAModifiedDocumentAsksToSaveFirst) {
  dialogs.answer = std::string(TAVIX_WORD_FIXTURES) + "/pandoc-features.docx";
  session().state().ui_requests.push_back({{"open", "openFile"}});
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "a"}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "saveChanges");
  EXPECT_EQ(body(), "a");
}

// A dialog that could not be shown is not a command failure: run_command succeeds and the reason
// goes to the status line.
TEST_F(EditorFixture, CancelledFileDialogThatCouldNotShowSaysSo) {
  dialogs.failed = true;
  ASSERT_TRUE(editor->run_command("ui.openFileDialog", JsonValue::object()));
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "The file dialog could not be shown.");
}

// With no dialog service the user can't be asked for another path, so the save succeeds as a
// command but reports saved as false. The upper-case extension checks that .DOC is recognised
// whatever its case.
TEST_F(EditorFixture, LegacySaveWithoutADialogAnswersNotSaved) {
  session().state().file_path = "/tmp/vecchio.DOC";
  editor->host.dialogs = nullptr;
  auto saved = editor->run_command("file.save", JsonValue::object());
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (JsonValue{{"saved", false}}));
}

// Ids starting with "ui." count as enabled without a lookup, even when nothing follows the prefix.
// The Zotero command is an exception while another Zotero operation is under way. Other ids have
// to be known to the engine.
TEST_F(EditorFixture, CommandEnabledForTheEditorsOwnIds) {
  EXPECT_TRUE(editor->command_enabled("ui."));
  EXPECT_TRUE(editor->command_enabled("ui.anything"));
  EXPECT_FALSE(editor->command_enabled(""));
  EXPECT_FALSE(editor->command_enabled("no.such"));
  EXPECT_TRUE(editor->command_enabled("ui.zotero.add"));
  editor->zotero_operation = "insert";
  EXPECT_FALSE(editor->command_enabled("ui.zotero.add"));
  EXPECT_TRUE(editor->command_enabled("text.insert"));
}

// Paths are compared component by component as text, with no file access. Repeated slashes, a
// trailing slash and an inner "." make no difference, but a leading "./" does, ".." is not
// resolved, and case counts.
TEST(SameFilePath, ComponentRules) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  for (const Case& c : {Case{"/home/a/b.docx", "/home//a/b.docx", true}, Case{"/home/a/", "/home/a", true},
                        Case{"/home/a/.", "/home/a", true}, Case{"/home/a/..", "/home/a", false},
                        Case{"home/a", "/home/a", false}, Case{"./a", "a", false}, Case{"/A", "/a", false},
                        Case{"/x/./y", "/x/y", true}}) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(same_file_path(c.a, c.b), c.same);
  }
  // Returns the first path unless the second names the same file by these rules. A missing second
  // path keeps the first, and a missing first path stays missing.
  EXPECT_EQ(keep_unless_same_path("/a/b", std::nullopt), "/a/b");
  EXPECT_EQ(keep_unless_same_path("/a/b", "/a//b"), std::nullopt);
  EXPECT_EQ(keep_unless_same_path("a/b", "./a/b"), "a/b");
  EXPECT_EQ(keep_unless_same_path(std::nullopt, "/a"), std::nullopt);
}

// Names are trimmed before they are judged: blank ones are ignored, and so are those over 128
// characters.
TEST(RecentFonts, TrimCaseAndLength) {
  std::vector<std::string> fonts;
  remember_recent_font(fonts, "   ");
  EXPECT_TRUE(fonts.empty());
  remember_recent_font(fonts, std::string(129, 'a'));
  EXPECT_TRUE(fonts.empty());
  remember_recent_font(fonts, std::string(128, 'a'));
  EXPECT_EQ(fonts.size(), 1u);
  fonts.clear();
  // A name that differs only in case replaces the older entry and moves to the front with its new
  // spelling: after "arial", "Times", "ARIAL" and " Arial " the list is Arial, Times.
  remember_recent_font(fonts, "arial");
  remember_recent_font(fonts, "Times");
  remember_recent_font(fonts, "ARIAL");
  remember_recent_font(fonts, " Arial ");
  EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "Times"}));
  // Twelve more names would make fourteen entries; the list is cut to ten from the old end, so
  // Font11 leads and Arial and Times drop out.
  for (int i = 0; i < 12; ++i) remember_recent_font(fonts, "Font" + std::to_string(i));
  EXPECT_EQ(fonts.size(), 10u);
  EXPECT_EQ(fonts.front(), "Font11");
}

TEST_F(EditorFixture, AppliedFontIsRemembered) {
  make("Testo");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  auto applied = editor->run_command("format.font", JsonValue{{"name", "  Liberation Serif "}});
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(editor->recent_fonts, std::vector<std::string>{"Liberation Serif"});
}

// A null is skipped in the search but a 0 is a real value, so the second call finds "b". An array
// has no named arguments and yields nothing.
TEST(FirstPresentArgument, NullCountsAsAbsent) {
  EXPECT_FALSE(first_present_argument({"a", "b"}, JsonValue{{"a", nullptr}}));
  EXPECT_TRUE(first_present_argument({"a", "b"}, JsonValue{{"a", nullptr}, {"b", 0}}));
  EXPECT_FALSE(first_present_argument({"a"}, JsonValue::array()));
}

// Nested dialogs are held by unique_ptr, so a copy has to be made through clone, which duplicates
// every level. The pointer check rules out sharing with the original.
TEST(Dialogs, CloneIsDeepAndNamesFollowTheMode) {
  EditorDialog outer("modifyStyle");
  outer.nested = std::make_unique<EditorDialog>("modifyStyle");
  outer.nested->nested = std::make_unique<EditorDialog>("font");
  outer.nested->state["name"] = "Heading 1";
  EditorDialog copy = outer.clone();
  ASSERT_TRUE(copy.nested && copy.nested->nested);
  EXPECT_NE(copy.nested.get(), outer.nested.get());
  EXPECT_EQ(copy.nested->state["name"], "Heading 1");
  EXPECT_EQ(copy.nested->nested->name(), "font");

  // The second constructor argument selects the mode, and the name follows it: mode 1 of find is
  // replace, whatever the state's own "find" entry says.
  EditorDialog find("find", 1);
  find.state["find"] = "goto";
  EXPECT_EQ(find.name(), "replace");
  EXPECT_EQ(EditorDialog("find", 2).name(), "goto");
  EditorDialog rule("ruleIf");
  // For a rule dialog the name does come from the state, and only the upper-case spelling matches;
  // "skipif" leaves it at ruleIf.
  rule.state["rule"] = "skipif";
  EXPECT_EQ(rule.name(), "ruleIf");
  rule.state["rule"] = "SKIPIF";
  EXPECT_EQ(rule.name(), "ruleSkipIf");
  EXPECT_EQ(EditorDialog("compare", 1).name(), "combine");
}

// All rows run in order on one editor, so later answers depend on earlier rows. Moving or removing
// a row can change what another one should expect.
TEST_F(EditorFixture, UiCommands) {
  struct Case {
    std::string_view id;
    JsonValue args;
    std::optional<JsonValue> answer;  // none: a failure
  };
  // The File tab opens the backstage and leaves Insert as the current tab. Without a value the
  // switches flip, but an explicit null is an error. The failed "blu" leaves the theme dark, which
  // is why ui.dark then answers light. Sizes are rounded and held between 50 and 300: 149.5
  // becomes 150, 20 becomes 50 and 1000 becomes 300.
  const Case cases[] = {
      {"ui.tab", JsonValue{{"tab", "Insert"}}, JsonValue{{"tab", "Insert"}}},
      {"ui.tab", JsonValue{{"tab", "File"}}, JsonValue{{"tab", "Insert"}}},
      {"ui.quickAccessToolbar", JsonValue{{"value", nullptr}}, std::nullopt},
      {"ui.quickAccessToolbar", JsonValue::object(), JsonValue{{"quickAccessToolbar", false}}},
      {"ui.caretAnimation", JsonValue::object(), JsonValue{{"caretAnimation", true}}},
      {"ui.keytips", JsonValue{{"value", 1}}, std::nullopt},
      {"ui.theme", JsonValue{{"value", "  DARK "}}, JsonValue{{"theme", "dark"}, {"dark", true}}},
      {"ui.theme", JsonValue{{"value", "blu"}}, std::nullopt},
      {"ui.dark", JsonValue::object(), JsonValue{{"dark", false}, {"theme", "light"}}},
      {"ui.interfaceSize", JsonValue{{"percent", "125 %"}}, JsonValue{{"auto", false}, {"percent", 125}}},
      {"ui.interfaceSize", JsonValue{{"value", 20}}, JsonValue{{"auto", false}, {"percent", 50}}},
      {"ui.interfaceSize", JsonValue{{"percent", 149.5}}, JsonValue{{"auto", false}, {"percent", 150}}},
      {"ui.interfaceSize", JsonValue{{"percent", 1000}}, JsonValue{{"auto", false}, {"percent", 300}}},
      {"ui.interfaceSize", JsonValue{{"percent", "AUTO"}}, JsonValue{{"auto", true}, {"percent", 100}}},
      {"ui.interfaceSize", JsonValue{{"percent", true}}, std::nullopt},
      {"ui.interfaceSize", JsonValue{{"percent", "12x"}}, std::nullopt},
      {"ui.dialog", JsonValue{{"name", "nonesuch"}}, JsonValue{{"dialog", nullptr}}},
      {"ui.dialog", JsonValue{{"name", "replace"}}, JsonValue{{"dialog", "replace"}}},
      {"ui.closeDialog", JsonValue::object(), JsonValue::object()},
      {"ui.makeDefaultApp", JsonValue::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
    auto answer = editor->run_command(c.id, c.args);
    if (c.answer) {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(*answer, *c.answer);
    } else {
      EXPECT_FALSE(answer);
    }
  }
  // The backstage is still open from the File row, while ui.closeDialog has removed the replace
  // dialog opened just before it.
  EXPECT_TRUE(editor->backstage_open);
  EXPECT_FALSE(editor->dialog);
  auto theme = editor->run_command("ui.theme", JsonValue{{"value", "blu"}});
  EXPECT_EQ(theme.error(), "unknown theme \"blu\"; use light, dark or system");
}

// The second argument of make sets the application's language. While the choice is "auto", the
// effective language follows it; an explicit choice overrides it until "Auto" is set again. Codes
// are accepted in either case and answered in lower case.
TEST_F(EditorFixture, LanguageFollowsTheApplicationUnlessChosen) {
  make("", "it");
  EXPECT_EQ(current_language().code, "it");
  auto answer = editor->run_command("ui.language", JsonValue::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["language"], "auto");
  EXPECT_EQ((*answer)["effective"], "it");
  // The count is fixed, so adding or removing an interface language means updating it here.
  EXPECT_EQ((*answer)["available"].size(), 23u);
  auto chosen = editor->run_command("ui.language", JsonValue{{"value", "EN"}});
  ASSERT_TRUE(chosen);
  EXPECT_EQ((*chosen)["language"], "en");
  EXPECT_EQ(current_language().code, "en");
  auto unknown = editor->run_command("ui.language", JsonValue{{"value", "xx"}});
  ASSERT_FALSE(unknown);
  // Only the start of the message is compared, which leaves the rest of the language list free to
  // change.
  EXPECT_TRUE(unknown.error().starts_with("unknown language `xx`; use auto or one of en, zh-hans,"));
  ASSERT_TRUE(editor->run_command("ui.language", JsonValue{{"value", "Auto"}}));
  EXPECT_EQ(current_language().code, "it");
  // Italian texts from the editor's own messages.
  editor->set_status_owned(std::string(tr("All system fonts are already available.")));
  EXPECT_EQ(editor->status->text, "Tutti i tipi di carattere del sistema sono già disponibili.");
}

// The refusal is translated when it is produced, so callers that compare its text must expect the
// current language and not the English wording.
TEST_F(EditorFixture, NoDocumentMessageIsTranslated) {
  make("", "it");
  ASSERT_TRUE(editor->run_command("file.close", JsonValue{{"force", true}}));
  auto refused = editor->run_command("format.bold", JsonValue::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Nessun documento aperto. Creane uno nuovo o aprine uno.");
}

}  // namespace
}  // namespace tavix::word::ui
