// Protection: the review.restrict command, the dispatcher's check before a
// modifying command and its check of the editable regions after one.
#include <gtest/gtest.h>

#include "word/engine/detail/protection.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/review_fixture.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::at;
using test::paragraphs;

using test::J;

// Runs protection from both ends: review.restrict through Session::execute, judged by the state it
// reports and the document settings it leaves, and the checks around other commands, called
// directly with a table of modes or reached by typing into a protected session. The settings in
// the document link the two. Exceptions and locked styles can't change under protection, so the
// tests set these up first and switch a mode on last, or write the settings directly where the
// command wouldn't produce the wanted state. Refusals are compared word for word, and mostly
// together with proof that the document stayed as it was.
CommandResult restrict_with(Session& s, std::string_view args) { return s.execute("review.restrict", J(args)); }

TEST(RestrictCommand, EmptyArgumentsReportTheStateAndChangeNothing) {
  Session s;
  const auto before = document_to_json(s.document());
  // An argument object without keys is a query. The comparison takes in the whole report, so a key
  // added to it must be added here too. Protection is null in an untouched document, which is not
  // the same as the string "none" that a formatting restriction without a mode reports.
  auto r = restrict_with(s, "{}");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, J(R"({"exceptions":0,"formFields":0,"formatting":false,"lockedStyles":[],"password":false,
                      "protection":null,"regions":[]})"));
  EXPECT_EQ(document_to_json(s.document()), before);
}

TEST(RestrictCommand, PasswordStartsAndStopsProtection) {
  Session s;
  auto on = restrict_with(s, R"({"mode":"readOnly","password":"segreto"})");
  ASSERT_TRUE(on) << on.error().display();
  EXPECT_EQ((*on)["protection"], "readOnly");
  EXPECT_EQ((*on)["password"], true);
  // The password is kept as a list of name and value pairs, not as text, and the order counts: the
  // algorithm name is read at index 0 and the spin count at index 3. A change in how the list is
  // built shows up here first.
  ASSERT_EQ(s.document().settings.protect_hash.size(), 4u);
  EXPECT_EQ(s.document().settings.protect_hash[0], (std::pair<std::string, std::string>{"w:algorithmName", "SHA-512"}));
  EXPECT_EQ(s.document().settings.protect_hash[3], (std::pair<std::string, std::string>{"w:spinCount", "100000"}));

  struct Case {
    std::string_view args, message;
  };
  // All rows run in one session, so each refusal has to leave the protection standing for the next
  // row. Mode "none" counts as stopping and asks for the password like "stop" does. Adding an
  // exception is refused for the protection although nothing is selected either, so that check
  // comes before the one for a selection. Even an empty list of locked styles counts as a change.
  const Case refused[] = {
      {R"({"stop":true})", "bad parameters: type the document's password to stop protection"},
      {R"({"stop":true,"password":"sbagliato"})", "bad parameters: the password is incorrect"},
      {R"({"mode":"none"})", "bad parameters: type the document's password to stop protection"},
      {R"({"mode":"comments"})", "not available: the document is protected with a password: stop protection first"},
      {R"({"formatting":true})", "not available: the document is protected with a password: stop protection first"},
      {R"({"exception":"add"})", "not available: stop protection before changing the exceptions"},
      {R"({"lockedStyles":[]})", "not available: stop protection before changing the formatting restrictions"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    auto r = restrict_with(s, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.message);
    EXPECT_EQ(s.document().settings.protection, "readOnly");
  }
  // The right password still works after the wrong one, so a failed attempt locks nothing.
  // Stopping clears the stored pairs as well, otherwise the report would go on saying that there
  // is a password.
  auto off = restrict_with(s, R"({"stop":true,"password":"segreto"})");
  ASSERT_TRUE(off) << off.error().display();
  EXPECT_TRUE((*off)["protection"].is_null());
  EXPECT_EQ((*off)["password"], false);
  EXPECT_TRUE(s.document().settings.protect_hash.empty());
}

TEST(RestrictCommand, ModesAndFormattingWithoutPassword) {
  Session s;
  auto r = restrict_with(s, R"({"formatting":true})");
  ASSERT_TRUE(r);
  // With formatting limited but no mode, protection is the string "none" rather than null, so the
  // document counts as protected.
  EXPECT_EQ((*r)["protection"], "none");
  EXPECT_EQ((*r)["formatting"], true);
  // Without a password the mode can change in place.
  r = restrict_with(s, R"({"mode":"comments"})");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["protection"], "comments");
  // A call that names a mode sets the formatting flag anew, and leaving the flag out turns it off:
  // it was true before this call and is false after it.
  EXPECT_EQ((*r)["formatting"], false);
  // The same holds the other way round: naming formatting alone drops the mode. The document was
  // under "comments", and with the flag false and no mode left it reports null, that is, no
  // protection.
  r = restrict_with(s, R"({"formatting":false})");
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["protection"].is_null());
  // Tracked changes switch tracking on; stopping leaves it on.
  ASSERT_TRUE(restrict_with(s, R"({"mode":"trackedChanges"})"));
  EXPECT_TRUE(s.document().settings.track_changes);
  ASSERT_TRUE(restrict_with(s, R"({"stop":true})"));
  EXPECT_TRUE(s.document().settings.track_changes);
  // Stopping an unprotected document resets the formatting flag and the hash.
  s.state().document.settings.protect_formatting = true;
  s.state().document.settings.protect_hash = {{"w:hash", "x"}};
  ASSERT_TRUE(restrict_with(s, R"({"stop":true})"));
  EXPECT_FALSE(s.document().settings.protect_formatting);
  EXPECT_TRUE(s.document().settings.protect_hash.empty());
}

TEST(RestrictCommand, BadArgumentsChangeNothing) {
  struct Case {
    // These are owning strings, unlike the views in the other tables, because the row with the
    // long password is put together at run time. A view of that temporary would dangle as soon as
    // the list is built.
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {R"({"exception":"everything"})", R"(bad parameters: `exception` is "add", "remove" or "removeAll")"},
      {R"({"exception":"add"})", "bad parameters: select the text that stays editable"},
      {R"({"lockedStyles":"Heading1"})", "bad parameters: `lockedStyles` is a list of style ids or names"},
      {R"({"mode":"sola \"lettura\""})",
       R"(bad parameters: unknown `mode` "sola \"lettura\"": none, readOnly, comments, trackedChanges or forms)"},
      {R"({"mode":"readOnly","password":")" + std::string(256, 'p') + "\"}",
       "bad parameters: encrypted document: passwords are at most 255 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A fresh session for each row, so that the unchanged document is measured against an
    // untouched one. The row with the long password also names a valid mode, which must not be
    // applied when the password is refused.
    Session s;
    const auto before = document_to_json(s.document());
    auto r = restrict_with(s, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.message);
    EXPECT_EQ(document_to_json(s.document()), before);
  }
  Session s;
  // The other side of the limit: 255 characters are accepted where 256 were refused above.
  EXPECT_TRUE(restrict_with(s, R"({"mode":"readOnly","password":")" + std::string(255, 'p') + "\"}"));
}

TEST(RestrictCommand, LockedStylesByIdOrNameInAnyCase) {
  Session s;
  // Entries are matched by name ("heading 1") or by id ("Heading2"), and the report lists ids in
  // both cases. The number 7 is skipped without an error; a value that isn't a list at all is
  // refused, as the bad arguments above show.
  auto r = restrict_with(s, R"({"lockedStyles":["heading 1","Heading2",7]})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["lockedStyles"], J(R"(["Heading1","Heading2"])"));
  // An empty list replaces the old one and so unlocks the styles; it is not read as "no change".
  r = restrict_with(s, R"({"lockedStyles":[]})");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["lockedStyles"], JsonValue::array());
}

TEST(RestrictCommand, ExceptionsAddAndRemove) {
  Session s;
  test::type_paragraphs(s, {"alpha beta gamma", "delta"});
  // The first exception gets id 0 and the selection covers its text.
  test::select_between(s, at(0, 6), at(0, 10));
  // Adding puts a marker before and after the selected text, and a marker takes three offsets.
  // "beta" was at 6 to 10; the start marker now fills 6 to 9, so the text runs from 9 to 13 and
  // the end marker from 13 to 16. The region's start and end lie inside the markers.
  auto r = restrict_with(s, R"({"exception":"add"})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["exceptions"], 1);
  EXPECT_EQ(s.selection_text(), "beta");
  auto regions = s.document().permission_ranges();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].id, 0u);
  EXPECT_EQ(regions[0].start, at(0, 9));
  EXPECT_EQ(regions[0].end, at(0, 13));
  // The next gets the largest id plus one; a region over two paragraphs.
  test::select_between(s, at(0, 17), at(1, 2));
  ASSERT_TRUE(restrict_with(s, R"({"exception":"add"})"));
  regions = s.document().permission_ranges();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[1].id, 1u);
  // "remove" with the caret elsewhere changes nothing; at the region's edge removes it.
  test::select_between(s, at(0, 0), at(0, 0));
  ASSERT_TRUE(restrict_with(s, R"({"exception":"remove"})"));
  EXPECT_EQ(s.document().permission_ranges().size(), 2u);
  // Offset 13 is the end of the first region, right before its end marker, and a caret there
  // counts as inside. Region 1 keeps its id when region 0 goes; ids aren't renumbered.
  test::select_between(s, at(0, 13), at(0, 13));
  ASSERT_TRUE(restrict_with(s, R"({"exception":"remove"})"));
  regions = s.document().permission_ranges();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].id, 1u);
  ASSERT_TRUE(restrict_with(s, R"({"exception":"removeAll"})"));
  EXPECT_TRUE(s.document().permission_ranges().empty());
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{"alpha beta gamma", "delta"}));
}

// --- the check before the command

struct PrecheckCase {
  std::string_view mode;  // empty: unprotected
  bool formatting;
  bool region;  // an everyone region in the body
  std::string_view command;
  std::string_view args;
  std::string_view refusal;  // empty: allowed
  // What the check answers when it lets the command through: true means that the command may run
  // but its result is still held to the editable regions. It is compared in the allowed rows
  // alone, since a refusal carries an error instead.
  bool restricted;
};

TEST(ProtectionCheck, DecidesByModeFormattingAndCommand) {
  // Points that are easy to miss in the rows: a region turns the refusal under readOnly or
  // comments into a restricted pass; an unknown mode ("strange") refuses nothing; the key lockEdit
  // is refused even with null as its value; a locked style is found by name as well as by id;
  // attachTemplate is refused for the boolean true but not for the number 1.
  const PrecheckCase cases[] = {
      {"", false, false, "text.insert", "{}", "", false},
      {"readOnly", false, false, "text.insert", "{}", "text.insert: the document is protected (read only)", false},
      {"readOnly", false, false, "review.newComment", "{}", "review.newComment: the document is protected (read only)",
       false},
      {"readOnly", false, false, "review.restrict", "{}", "", false},
      {"readOnly", false, false, "file.protect", "{}", "", false},
      {"readOnly", false, false, "file.properties", "{}", "", false},
      {"readOnly", false, true, "text.insert", "{}", "", true},
      {"readOnly", false, true, "developer.checkBox", "{}", "", true},
      {"comments", false, false, "review.newComment", "{}", "", false},
      {"comments", false, false, "review.reply", "{}", "", false},
      {"comments", false, false, "review.deleteComment", "{}", "", false},
      {"comments", false, false, "text.insert", "{}", "text.insert: only comments are allowed in this document", false},
      {"comments", false, true, "text.insert", "{}", "", true},
      {"forms", false, false, "text.insert", "{}", "text.insert: the document is protected (read only)", false},
      {"forms", false, false, "developer.checkBox", "{}",
       "developer.checkBox: stop protection before inserting a content control", false},
      {"forms", false, false, "developer.removeControl", "{}",
       "developer.removeControl: stop protection before removing a content control", false},
      {"forms", false, false, "developer.properties", "{}",
       "developer.properties: stop protection before changing a content control's properties", false},
      {"none", false, false, "developer.properties", R"({"lockEdit":null})",
       "developer.properties: stop protection before changing a content control's locks", false},
      {"trackedChanges", false, false, "review.acceptAll", "{}",
       "review.acceptAll: changes to this document are tracked", false},
      {"trackedChanges", false, false, "review.trackChanges", "{}",
       "review.trackChanges: changes to this document are tracked", false},
      {"trackedChanges", false, false, "text.insert", "{}", "", false},
      {"strange", false, false, "text.insert", "{}", "", false},
      {"none", true, false, "format.bold", "{}", "format.bold: formatting is limited to the document's styles", false},
      {"none", true, false, "para.indent", "{}", "para.indent: formatting is limited to the document's styles", false},
      {"none", true, false, "para.style", "{}", "para.style: formatting is limited to the document's styles", false},
      {"none", true, false, "styles.updateToMatch", "{}",
       "styles.updateToMatch: formatting is limited to the document's styles", false},
      {"none", true, false, "format.changeCase", "{}", "", false},
      {"none", true, false, "para.sort", "{}", "", false},
      {"none", true, false, "table.style", "{}", "", false},
      {"none", true, false, "table.style", R"({"style":"Normal"})", "", false},
      {"none", true, false, "para.style", R"({"style":"heading 1"})",
       R"(para.style: the style "heading 1" is locked in this document)", false},
      {"none", true, false, "para.heading1", "{}", R"(para.heading1: the style "Heading1" is locked in this document)",
       false},
      {"none", true, false, "para.heading2", "{}", "", false},
      {"none", true, false, "tools.attachTemplate", R"({"update":true})",
       "tools.attachTemplate: formatting is limited to the document's styles", false},
      {"none", true, false, "tools.attachTemplate", R"({"update":1})", "", false},
      {"none", true, false, "text.insert", "{}", "", false},
  };
  for (const PrecheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::string(c.command) + " " + std::string(c.args));
    Session s;
    test::type_paragraphs(s, {"some text"});
    // The exception and the locked style go in before the mode, because review.restrict refuses to
    // change either once the document is protected.
    if (c.region) {
      test::select_between(s, at(0, 0), at(0, 4));
      ASSERT_TRUE(restrict_with(s, R"({"exception":"add"})"));
    }
    ASSERT_TRUE(restrict_with(s, R"({"lockedStyles":["Heading1"]})"));
    // Set directly and not through the command, which would reject "strange" and would tie the
    // mode to the formatting flag. An empty mode leaves the setting unset, which is a different
    // state from "none".
    if (!c.mode.empty()) s.state().document.settings.protection = std::string(c.mode);
    s.state().document.settings.protect_formatting = c.formatting;
    // The check is called without running the command, so "{}" will do even for commands that need
    // arguments to work.
    auto v = check_protection(s, c.command, J(c.args));
    if (c.refusal.empty()) {
      ASSERT_TRUE(v) << v.error().display();
      EXPECT_EQ(v->restricted, c.restricted);
    } else {
      ASSERT_FALSE(v);
      EXPECT_EQ(v.error().kind(), SessionError::Kind::not_available);
      EXPECT_EQ(v.error().message(), c.refusal);
    }
  }
}

TEST(ProtectionCheck, RegionOwnership) {
  struct Case {
    std::optional<std::string> group, editor;
    std::string_view user;
    bool belongs;
  };
  // The editor's name is compared whole, without the blanks around it and without regard to ASCII
  // case: "  maria rossi" followed by a tab matches "Maria Rossi", while "Maria" alone doesn't.
  // The group "editors" lets nobody in by itself, and an empty user name doesn't match a missing
  // editor.
  const Case cases[] = {
      {"Everyone", std::nullopt, "anyone", true},
      {std::nullopt, "Maria Rossi", "  maria rossi\t", true},
      {std::nullopt, "Maria Rossi", "Maria Rossa", false},
      {std::nullopt, "Maria", "Maria Rossi", false},
      {"editors", "", "Maria", false},
      {"editors", std::nullopt, "", false},
      // An editor named everyone, in any case, lets every user in; letters
      // outside ASCII match exactly.
      {std::nullopt, "EVERYONE", "Maria", true},
      {std::nullopt, "R\u00C9DACTION", "r\u00E9daction", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user));
    PermissionRange r;
    r.group = c.group;
    r.editor = c.editor;
    EXPECT_EQ(region_belongs_to(r, c.user), c.belongs);
  }
}

// --- the check after the command, through the dispatcher

TEST(EditableRegions, TypingInsideRunsAndOutsideIsRolledBack) {
  Session s;
  test::type_paragraphs(s, {"alpha beta gamma", "delta"});
  test::select_between(s, at(0, 6), at(0, 10));
  ASSERT_TRUE(restrict_with(s, R"({"exception":"add"})"));
  ASSERT_TRUE(restrict_with(s, R"({"mode":"readOnly"})"));
  // Inside the region (markers at 6 and 13).
  test::select_between(s, at(0, 11), at(0, 11));
  auto in = s.execute("text.insert", J(R"({"text":"XY"})"));
  ASSERT_TRUE(in) << in.error().display();
  EXPECT_EQ(s.document().paragraph_at(at(0, 0))->visible_text().find("beXYta") != std::string::npos, true);
  // Outside: rolled back with the document, selection and AutoText as they were.
  s.state().autotext.clear();
  test::select_between(s, at(1, 2), at(1, 2));
  const auto before = document_to_json(s.document());
  const Selection sel = s.selection();
  // The refused command did run before it was rolled back, so the undo depth is compared too: a
  // leftover entry would let the user undo a change that is no longer there.
  const std::size_t undo_depth = s.undo().size();
  auto out = s.execute("text.insert", J(R"({"text":"Z"})"));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().display(),
            "not available: text.insert: only the editable regions of this protected document can change");
  EXPECT_EQ(document_to_json(s.document()), before);
  EXPECT_EQ(s.selection(), sel);
  EXPECT_EQ(s.undo().size(), undo_depth);
  // Deleting across the region's start marker changes protected content.
  test::select_between(s, at(0, 4), at(0, 11));
  EXPECT_FALSE(s.execute("text.delete", JsonValue::object()));
  EXPECT_EQ(document_to_json(s.document()), before);
  // Without a region the same typing is refused before it runs.
  s.state().document.settings.protection.reset();
  ASSERT_TRUE(restrict_with(s, R"({"exception":"removeAll"})"));
  ASSERT_TRUE(restrict_with(s, R"({"mode":"readOnly"})"));
  auto refused = s.execute("text.insert", J(R"({"text":"Z"})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "not available: text.insert: the document is protected (read only)");
}

TEST(EditableRegions, TrackedChangesModeTracksTyping) {
  Session s;
  test::type_paragraphs(s, {"abc"});
  // Set directly, because review.restrict would switch tracking on itself. With tracking off and
  // the mode on, it must be the dispatcher that turns tracking on, and in time for this very
  // insertion to be recorded as a revision.
  s.state().document.settings.track_changes = false;
  s.state().document.settings.protection = "trackedChanges";
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"d"})")));
  EXPECT_TRUE(s.document().settings.track_changes);
  EXPECT_FALSE(s.document().revisions.empty());
}

TEST(EditableRegions, StylesDefaultsAndSectionsAreProtected) {
  Document before;
  // Only the body is taken from the text; the styles and settings are those of a new document. The
  // body holds no region and is the same in each pair below, so the outcome depends on the one
  // part that differs.
  before.body = Document::from_plain_text("one\ntwo").body;
  // A new style passes; a changed one does not.
  Document added = before;
  // A copy of Normal under a new id and name. Adding it alters no existing text, whereas changing
  // Normal itself, as below, would restyle paragraphs outside a region.
  Style extra = *before.styles->get("Normal");
  extra.id = "Extra";
  extra.name = "Extra";
  added.styles.mut().styles.push_back(extra);
  EXPECT_TRUE(check_editable_regions(before, added, "u"));
  Document changed = before;
  changed.styles.mut().get_mut("Normal")->chr.bold = true;
  EXPECT_FALSE(check_editable_regions(before, changed, "u"));
  Document defaults = before;
  defaults.styles.mut().default_chr.italic = true;
  EXPECT_FALSE(check_editable_regions(before, defaults, "u"));
  Document section = before;
  // Flipped and not set to a fixed value, so that the pair differs whatever the default
  // orientation is.
  section.last_section.landscape = !section.last_section.landscape;
  EXPECT_FALSE(check_editable_regions(before, section, "u"));
  // Settings, revisions and comments may change.
  Document settings = before;
  settings.settings.track_changes = !settings.settings.track_changes;
  EXPECT_TRUE(check_editable_regions(before, settings, "u"));
}

}  // namespace
}  // namespace tavix::word
