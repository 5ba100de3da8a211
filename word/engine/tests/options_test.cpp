/*
 * Drives the file.options command, which both opens the options dialog and changes settings. A
 * call without any real setting records a request to open the dialog, while a call with settings
 * applies them and opens nothing; either way the reply carries the current values. The tests read
 * the effect back through that reply, the session's options and view, and the layout options. The
 * arguments are checked as a whole first, so one bad setting keeps the valid ones beside it from
 * taking effect. Words of the custom dictionary outlive a session, so the test that changes them
 * clears them before and after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/proof/proof.h"

namespace tavix::word {
namespace {

using test::J;

// A failure is recorded with its arguments and error text, then a null value is returned so that
// the calling test can go on.
JsonValue options(Session& s, std::string_view args) {
  auto r = s.execute("file.options", J(args));
  EXPECT_TRUE(r) << args << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// Returns the error text, or a marker that matches no expected message when the command
// unexpectedly succeeds.
std::string failure(Session& s, std::string_view args) {
  auto r = s.execute("file.options", J(args));
  return r ? std::string("(succeeded)") : r.error().display();
}

TEST(EditorOptions, WithoutSettingsTheDialogOpens) {
  struct Case {
    std::string args, pane;
  };
  // An empty marks object, an empty word list and a null one count as no setting, so the dialog
  // still opens. A pane that isn't a string falls back to general, whereas an unknown name is an
  // error, tested further down.
  const Case cases[] = {{"{}", "general"},
                        {R"({"pane": "proofing"})", "proofing"},
                        {R"({"pane": 5})", "general"},
                        {R"({"pane": "agents", "marks": {}})", "agents"},
                        {R"({"addWords": [], "removeWords": null})", "general"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    const JsonValue v = options(s, c.args);
    EXPECT_EQ(v["opened"], true);
    // The session is new for each case, so exactly one request means this call made it.
    ASSERT_EQ(s.ui_requests().size(), 1u);
    EXPECT_EQ(s.ui_requests()[0], (JsonValue{{"open", "options"}, {"pane", c.pane}}));
  }
}

TEST(EditorOptions, DefaultsOfANewSession) {
  Session s;
  const JsonValue v = options(s, "{}");
  EXPECT_EQ(v["author"], "Pennavelo User");
  // Taken from the first letters of the author's two words.
  EXPECT_EQ(v["initials"], "PU");
  EXPECT_EQ(v["units"], "inches");
  EXPECT_EQ(v["unitsFromRegion"], true);
  EXPECT_EQ(v["region"], J(R"({"language": "en", "territory": "US", "paper": "Letter", "decimal": "."})"));
  EXPECT_EQ(v["regionFromSystem"], true);
  EXPECT_EQ(v["typingReplacesSelection"], true);
  EXPECT_EQ(v["insertKeyOvertype"], false);
  EXPECT_EQ(v["overtype"], false);
  EXPECT_EQ(v["marks"], J(R"({"tabs": false, "spaces": false, "paragraphs": false, "hidden": false})"));
  EXPECT_EQ(v["checkSpelling"], true);
  // A headless session shows markup and marks spelling as the window does.
  EXPECT_TRUE(s.view().proofing);
  EXPECT_TRUE(s.view().show_markup);
  for (std::string_view k : {"markGrammar", "ignoreUppercase", "ignoreNumbers", "ignoreInternet"}) {
    EXPECT_EQ(v[std::string(k)], true) << k;
  }
  // No folder is reported until one is set. For the two lists only the kind is checked, since
  // their content isn't fixed by this test.
  EXPECT_TRUE(v["dictionariesFolder"].is_null());
  EXPECT_TRUE(v["dictionary"].is_array());
  EXPECT_TRUE(v["dictionaries"].is_array());
}

TEST(EditorOptions, BadSettingsFailAndChangeNothing) {
  const std::string flag = "` must be true or false";
  struct Case {
    std::string args, want;
  };
  // Where a case has two settings, the first is valid and the second isn't. Comparing the full
  // reply before and after shows that neither the overtype flag nor the author was changed on the
  // way to the error.
  const Case cases[] = {
      {R"({"pane": "Proofing"})",
       "bad parameters: unknown pane `Proofing`; one of general, display, proofing, save, language, accessibility, "
       "advanced, agents"},
      {R"({"author": 5})", "bad parameters: `author` must be a string"},
      {R"({"initials": []})", "bad parameters: `initials` must be a string"},
      {R"({"units": "Inches"})", "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
      {R"({"units": 2})", "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
      {R"({"region": 1})", "bad parameters: `region` must be a locale tag like pl-PL, or auto"},
      {R"({"dictionariesFolder": true})", "bad parameters: `dictionariesFolder` must be a folder path, or auto"},
      {R"({"dictionariesFolder": "dicts"})", "bad parameters: `dictionariesFolder`: dicts isn't a full path"},
      {R"({"dictionariesFolder": "/no/such/folder/here"})", "bad parameters: no folder at /no/such/folder/here"},
      {R"({"dictionariesFolder": "/tmp/a\u0001b"})", "bad parameters: `dictionariesFolder` isn't a folder path"},
      {R"({"overtype": true, "checkSpelling": 1})", "bad parameters: `checkSpelling" + flag},
      {R"({"author": "Zed", "insertKeyOvertype": "yes"})", "bad parameters: `insertKeyOvertype" + flag},
      {R"({"marks": {"tabs": "yes"}})", "bad parameters: `tabs" + flag},
      {R"({"marks": 3})", "bad parameters: `marks` must be an object of true/false"},
      {R"({"addWords": "word"})", "bad parameters: `addWords` must be a list of words"},
      {R"({"addWords": ["two words"]})",
       "bad parameters: `addWords`: \"two words\" isn't a single word of at most 64 characters"},
      {R"({"removeWords": ["a\tb\"c"]})",
       "bad parameters: `removeWords`: \"a\\tb\\\"c\" isn't a single word of at most 64 characters"},
      {R"({"removeWords": [1]})", "bad parameters: `removeWords` must be a list of words"},
      {R"({"author": "   "})", "bad parameters: `name` must not be blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    const JsonValue before = options(s, "{}");
    // Reading the values with an empty call has itself asked for the dialog. Without clearing that
    // request, the check that the failed call opened nothing couldn't hold.
    s.state().ui_requests.clear();
    EXPECT_EQ(failure(s, c.args), c.want);
    EXPECT_TRUE(s.ui_requests().empty());
    EXPECT_EQ(options(s, "{}"), before);
  }
  Session s;
  JsonValue many = JsonValue::array();
  // The words w0 to w1000 are 1001 valid entries, one more than the limit, so the count alone
  // causes the refusal.
  for (int i = 0; i < 1001; ++i) many.push_back("w" + std::to_string(i));
  auto r = s.execute("file.options", JsonValue{{"addWords", many}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: `addWords` takes at most 1000 words");
}

TEST(EditorOptions, SettingsChangeAndOpenNothing) {
  Session s;
  JsonValue v = options(s, R"({"overtype": true})");
  EXPECT_TRUE(s.ui_requests().empty());
  EXPECT_EQ(v["opened"], false);
  EXPECT_EQ(v["overtype"], true);
  EXPECT_TRUE(s.options().overtype);
  // The overtype command and the option are one flag.
  ASSERT_TRUE(s.execute("text.overtype", JsonValue::object()));
  EXPECT_EQ(options(s, "{}")["overtype"], false);

  // Outer blanks go and inner ones stay, so the author keeps three spaces. The twelve initials are
  // cut to nine.
  v = options(s, R"({"author": "  Ann   lee ", "initials": "  ABCDEFGHIJKL  "})");
  EXPECT_EQ(v["author"], "Ann   lee");
  EXPECT_EQ(v["initials"], "ABCDEFGHI");
  // Empty initials are derived from the author again: the first letter of each word with its case
  // kept, and the run of spaces counted as one gap, which gives Al.
  v = options(s, R"({"initials": ""})");
  EXPECT_EQ(v["initials"], "Al");

  // The unknown mark named other is ignored although its value is no boolean, and marks not
  // mentioned keep their values.
  v = options(s, R"({"typingReplacesSelection": false, "insertKeyOvertype": true, "marks": {"tabs": true, "hidden": true, "other": 1}})");
  EXPECT_FALSE(s.options().typing_replaces_selection);
  EXPECT_TRUE(s.options().insert_key_overtype);
  EXPECT_EQ(v["marks"], J(R"({"tabs": true, "spaces": false, "paragraphs": false, "hidden": true})"));

  v = options(s, R"({"checkSpelling": false, "markGrammar": false, "ignoreNumbers": false})");
  EXPECT_FALSE(s.view().proofing);
  // The layout takes its own view of these settings: the hidden mark set above arrives as
  // show_hidden, and ignore_uppercase, never touched here, is still on.
  const LayoutOptions layout = s.layout_options();
  EXPECT_FALSE(layout.check_spelling);
  EXPECT_FALSE(layout.mark_grammar);
  EXPECT_FALSE(layout.ignore_numbers);
  EXPECT_TRUE(layout.ignore_uppercase);
  EXPECT_TRUE(layout.show_hidden);
  // Options are no document change.
  EXPECT_TRUE(s.undo().empty());
  EXPECT_FALSE(s.modified());
}

// Units follow the region until they are set explicitly, and setting them to auto makes them
// follow it again.
TEST(EditorOptions, UnitsAndRegion) {
  Session s;
  // The underscore form is accepted and stored with a hyphen.
  JsonValue v = options(s, R"({"region": "pl_PL"})");
  EXPECT_EQ(s.options().region, "pl-PL");
  EXPECT_EQ(v["region"], J(R"({"language": "pl", "territory": "PL", "paper": "A4", "decimal": ","})"));
  EXPECT_EQ(v["regionFromSystem"], false);
  EXPECT_EQ(v["units"], "centimeters");
  // The region also decides the paper of a new document, here A4 in place of Letter.
  EXPECT_EQ(s.new_document().last_section.page_w, paper_for_locale(parse_locale("pl-PL")).width);
  v = options(s, R"({"units": "picas"})");
  EXPECT_EQ(v["units"], "picas");
  EXPECT_EQ(v["unitsFromRegion"], false);
  v = options(s, R"({"units": "auto"})");
  EXPECT_EQ(v["units"], "centimeters");
  EXPECT_EQ(v["unitsFromRegion"], true);
  // A language alone is completed with a territory.
  options(s, R"({"region": "en"})");
  EXPECT_EQ(s.options().region, "en-US");
  for (std::string_view automatic : {R"({"region": "AUTO"})", R"({"region": "  "})"}) {
    // Sets a region first, so that each automatic form has something to clear. Both the word in
    // capitals and a blank string do so, and the units return to inches with the system's region.
    options(s, R"({"region": "de-DE"})");
    v = options(s, automatic);
    EXPECT_FALSE(s.options().region.has_value()) << automatic;
    EXPECT_EQ(v["regionFromSystem"], true);
    EXPECT_EQ(v["units"], "inches");
  }
}

TEST(EditorOptions, DictionariesFolder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavix_options_dicts";
  // The folder has to exist before the command runs, because a missing one is refused.
  std::filesystem::create_directories(dir / "sub");
  Session s;
  // Blanks around the path are trimmed and the step through sub and back is resolved, leaving the
  // plain folder. The expected value is made canonical too, as the temporary directory may itself
  // be reached through a link.
  JsonValue v = options(s, JsonValue{{"dictionariesFolder", "  " + (dir / "sub" / "..").string() + " "}}.dump());
  EXPECT_EQ(v["dictionariesFolder"], std::filesystem::canonical(dir).string());
  v = options(s, R"({"dictionariesFolder": "Auto"})");
  EXPECT_TRUE(v["dictionariesFolder"].is_null());
  // Skipped where no usable home folder is set, since the tilde is expanded to it.
  if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::is_directory(home)) {
    v = options(s, R"({"dictionariesFolder": "~/"})");
    EXPECT_EQ(v["dictionariesFolder"], std::filesystem::canonical(home).string());
    options(s, R"({"dictionariesFolder": "auto"})");
  }
  std::filesystem::remove_all(dir);
}

TEST(EditorOptions, CustomDictionaryWords) {
  proof::clear_user_words_for_tests();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tavix_options_custom.dic";
  {
    // The inner block closes the stream, so both words are on disk before the session reads the
    // file.
    std::ofstream out(file);
    out << "fromthefile\nzyzzyva\n";
  }
  Session s;
  // Set before the first command, so that adding and removing words works on the temporary file.
  s.state().custom_dictionary = file.string();
  // One call adds and removes. The blanks around the new word are trimmed, and the file has to
  // keep the word that neither list mentions.
  JsonValue v = options(s, R"({"addWords": [" tavixword "], "removeWords": ["zyzzyva"]})");
  EXPECT_EQ(v["opened"], false);
  const auto words = proof::read_custom_dictionary_file(file);
  EXPECT_NE(std::find(words.begin(), words.end(), "tavixword"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "fromthefile"), words.end());
  EXPECT_EQ(std::find(words.begin(), words.end(), "zyzzyva"), words.end());
  v = options(s, "{}");
  EXPECT_NE(std::find(v["dictionary"].begin(), v["dictionary"].end(), "tavixword"), v["dictionary"].end());
  v = options(s, R"({"removeWords": ["tavixword"]})");
  EXPECT_EQ(std::find(v["dictionary"].begin(), v["dictionary"].end(), "tavixword"), v["dictionary"].end());
  // Leaves no words behind for other tests in the same process.
  proof::clear_user_words_for_tests();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace tavix::word
