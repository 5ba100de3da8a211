/*
 * Drives the mail merge commands through a Session and checks their JSON answers, their error
 * texts and what they leave in the document. A list is loaded from CSV text, filter and sort rules
 * turn it into the records that will merge, and preview, next, previous and find choose one of
 * these, whose values then show as field results. The merge state sits in the session beside the
 * document, so it outlives an undo. Later commands build on what earlier ones left there, so the
 * order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/recipients.h"
#include "word/engine/tests/mailing_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using mailing_test::body_texts;
using mailing_test::fails;
using mailing_test::field_instructions;
using mailing_test::field_results;
using test::J;
using mailing_test::load_csv;
using mailing_test::ok;

TEST(MailingCommands, StartKinds) {
  Session s;
  EXPECT_EQ(ok(s, "mailings.start"), J(R"({"kind":"letters"})"));
  EXPECT_EQ(ok(s, "mailings.start", J(R"({"kind":"LaBeLs"})")), J(R"({"kind":"labels"})"));
  // The kind is taken in any case and stored in lower case; a refused one, such as the singular
  // `envelope`, leaves the earlier `labels` in place.
  EXPECT_EQ(fails(s, "mailings.start", J(R"({"kind":"envelope"})")).display(),
            "bad parameters: `kind` must be one of letters, emails, envelopes, labels, directory, normal");
  EXPECT_EQ(s.merge().kind, "labels");
}

TEST(MailingCommands, BeforeAnyListRefusesAndMatchesNothing) {
  Session s;
  for (std::string_view id : {"mailings.editRecipients", "mailings.filterRecipients", "mailings.sortRecipients",
                              "mailings.preview", "mailings.next", "mailings.previous", "mailings.findRecipient",
                              "mailings.finish"}) {
    SCOPED_TRACE(std::string(id));
    EXPECT_EQ(fails(s, id, J(R"({"text":"x"})")).display(), "not available: " + std::string(id) + ": select recipients first");
  }
  // matchFields isn't refused without a list: it answers with no fields and null for every part of
  // the address.
  EXPECT_EQ(ok(s, "mailings.matchFields"),
            J(R"({"fields":[],"address":{"address":null,"city":null,"company":null,"country":null,
                "firstName":null,"lastName":null,"postal":null,"state":null,"title":null}})"));
  load_csv(s, "First Name,Surname,Zip\nAda,Byron,1");
  // Headings needn't equal the part's name: Surname fills lastName and Zip fills postal. A part
  // with no fitting column stays null.
  const JsonValue address = ok(s, "mailings.matchFields")["address"];
  EXPECT_EQ(address["firstName"], "First Name");
  EXPECT_EQ(address["lastName"], "Surname");
  EXPECT_EQ(address["postal"], "Zip");
  EXPECT_TRUE(address["city"].is_null());
}

// Collects the first value of each merging record, in merge order. front() needs at least one
// value in each record.
std::vector<std::string> merging_names(const Session& s) {
  std::vector<std::string> out;
  for (const MergeRecord& r : s.merge().records) out.push_back(r.front());
  return out;
}

TEST(MailingCommands, FilterRules) {
  Session s;
  // Ages mix plain numbers, the text `abc` and two spellings of five, and D has no city. Numbers
  // sort before texts, so `less` than abc keeps A, B, D and E, while C, being equal, is out.
  load_csv(s, "Name,Age,City\nA,9,Rome\nB,10,rome\nC,abc,Oslo\nD,05,\nE,5.0,Pisa");
  struct Case {
    std::string_view args;
    std::vector<std::string> names;
  };
  // The cases share one session, and filterRecipients keeps an earlier sort when a call brings
  // rules but no sort. The sort cases therefore have to stay at the end, or their order would
  // carry over into the cases after them.
  const Case cases[] = {
      {R"({})", {"A", "B", "C", "D", "E"}},
      {R"({"rules":[{"field":"city","op":"eq","value":"ROME"}]})", {"A", "B"}},
      {R"({"rules":[{"field":" Age ","value":5}]})", {"D", "E"}},  // numbers by value
      {R"({"rules":[{"field":"Age","value":"+5"}]})", {"D", "E"}},  // a plus sign still makes a number
      {R"({"rules":[{"field":"Age","op":"less","value":"abc"}]})", {"A", "B", "D", "E"}},
      {R"({"rules":[{"field":"City","op":"blank"}]})", {"D"}},
      // Operator spellings: spaces, hyphens and underscores go, case goes; texts sort after numbers.
      {R"({"rules":[{"field":"Age","op":" Greater Than Or Equal ","value":10}]})", {"B", "C"}},
      {R"({"rules":[{"field":"Age","op":"greater_than-or_equal","value":10}]})", {"B", "C"}},
      {R"({"rules":[{"field":"City","op":"contains"}]})", {"A", "B", "C", "D", "E"}},
      {R"({"rules":[{"field":"City","op":"not contains"}]})", {}},
      {R"({"rules":[{"field":"City","comparison":"does-not-contain","value":" OM "}]})", {"C", "D", "E"}},
      // A and B, or C and D: And binds tighter.
      {R"({"rules":[{"field":"City","value":"rome"},{"field":"Age","op":">","value":9,"join":"AND"},
          {"field":"Name","value":"C","join":"or"},{"field":"City","op":"notBlank"}]})",
       {"B", "C"}},
      // A first rule joined by or behaves like and.
      {R"({"rules":[{"field":"Name","value":"A","join":"or"},{"field":"City","value":"Rome"}]})", {"A"}},
      {R"({"sort":{"field":"Age"}})", {"D", "E", "A", "B", "C"}},  // 05 = 5.0 keep list order; 9, 10, then text
      {R"({"sort":[{"field":"Age","descending":true}]})", {"C", "B", "A", "D", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args));
    const JsonValue r = ok(s, "mailings.filterRecipients", J(c.args));
    // In the case with four rules, a Rome city and an age over 9 leave B, and the name C with a
    // city that isn't blank leaves C; the result joins the two groups.
    EXPECT_EQ(merging_names(s), c.names);
    EXPECT_EQ(r["records"], c.names.size());
    EXPECT_EQ(r["of"], 5);
  }
}

TEST(MailingCommands, FilterKeepsOrClearsTheSort) {
  Session s;
  load_csv(s, "Name,City\nB,Rome\nA,Rome\nC,Oslo");
  ok(s, "mailings.sortRecipients", J(R"({"field":"name"})"));
  auto r = ok(s, "mailings.filterRecipients", J(R"({"rules":[{"field":"City","value":"Rome"}]})"));
  EXPECT_EQ(r["sort"], J(R"([{"field":"Name","descending":false}])"));
  EXPECT_EQ(merging_names(s), (std::vector<std::string>{"A", "B"}));
  // A call with only a sort clears the rules, so C is back. The two Rome records keep the order of
  // the loaded list, B before A, not that of the earlier sort by name.
  r = ok(s, "mailings.filterRecipients", J(R"({"sort":"City"})"));
  EXPECT_EQ(r["rules"], J("[]"));
  EXPECT_EQ(merging_names(s), (std::vector<std::string>{"C", "B", "A"}));
  r = ok(s, "mailings.sortRecipients");
  EXPECT_EQ(merging_names(s), (std::vector<std::string>{"B", "A", "C"}));
}

TEST(MailingCommands, FilterAndSortErrorsChangeNothing) {
  Session s;
  load_csv(s, "Name,City\nB,Rome\nA,Oslo");
  // Gives the session a state to lose: each failing call below must leave this one rule and its
  // single record, B, as they are.
  ok(s, "mailings.filterRecipients", J(R"({"rules":[{"field":"City","value":"Rome"}]})"));
  JsonValue rules65 = JsonValue::array(), rules64 = JsonValue::array(), keys9 = JsonValue::array();
  for (int i = 0; i < 65; ++i) rules65.push_back(J(R"({"field":"Name","op":"notBlank"})"));
  for (int i = 0; i < 9; ++i) keys9.push_back("Name");
  struct Case {
    std::string id;
    JsonValue args;
    std::string message;
  };
  const Case cases[] = {
      {"mailings.filterRecipients", J(R"({"rules":5})"), "`rules` must be an array of {field, op, value, join}"},
      {"mailings.filterRecipients", JsonValue{{"rules", rules65}}, "at most 64 filter rules"},
      {"mailings.filterRecipients", J(R"({"rules":[{"op":"equal"}]})"), "each rule needs a `field`"},
      {"mailings.filterRecipients", J(R"({"rules":[{"field":"Name","op":"≥"}]})"),
       "unknown `op` `≥`; one of equal, notEqual, less, greater, lessOrEqual, greaterOrEqual, blank, notBlank, "
       "contains, notContains"},
      {"mailings.filterRecipients", J(R"({"rules":[{"field":"Name","join":""}]})"), "`join` must be \"and\" or \"or\""},
      {"mailings.filterRecipients", J(R"({"rules":[{"field":"Town"}]})"), "no field named `Town` in the recipient list"},
      {"mailings.filterRecipients", J(R"({"sort":3})"), "`sort` must be an array of {field, descending}"},
      {"mailings.sortRecipients", JsonValue{{"sort", keys9}}, "at most 8 sort keys"},
      {"mailings.sortRecipients", J(R"({"sort":[{"descending":true}]})"), "each sort key needs a `field`"},
      {"mailings.sortRecipients", J(R"({"field":" town "})"), "no field named ` town ` in the recipient list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(fails(s, c.id, c.args).display(), "bad parameters: " + c.message);
    EXPECT_EQ(s.merge().rules.size(), 1u);
    EXPECT_EQ(merging_names(s), std::vector<std::string>{"B"});
  }
  for (int i = 0; i < 64; ++i) rules64.push_back(J(R"({"field":"Name","op":"notBlank"})"));
  ok(s, "mailings.filterRecipients", JsonValue{{"rules", rules64}});
  // Dropping one key brings the array to the limit: eight sort keys and 64 rules are accepted, one
  // more of either is refused.
  keys9.erase(keys9.end() - 1);
  ok(s, "mailings.sortRecipients", JsonValue{{"sort", keys9}});
}

TEST(MailingCommands, FilterToNothingTurnsPreviewOff) {
  Session s;
  load_csv(s, "Name\nA\nB");
  ok(s, "mailings.preview");
  EXPECT_TRUE(s.merge().preview);
  auto r = ok(s, "mailings.filterRecipients", J(R"({"rules":[{"field":"Name","value":"Z"}]})"));
  EXPECT_EQ(r["records"], 0);
  EXPECT_FALSE(s.merge().preview);
  // A filter that leaves no record makes preview refuse with the same message as when no list was
  // chosen.
  EXPECT_EQ(fails(s, "mailings.preview").display(), "not available: mailings.preview: select recipients first");
}

TEST(MailingCommands, InsertedFieldsAndRules) {
  Session s(Document::from_plain_text("Hello world"));
  s.state().selection = Selection{Pos{StoryRef::body(), {0}, 6}, Pos{StoryRef::body(), {0}, 11}};
  auto r = ok(s, "mailings.insertField", J(R"({"field":"First Name"})"));
  EXPECT_EQ(s.document().body[0]->para()->text, "Hello \xEF\xBF\xBC");
  // Offsets count UTF-8 bytes. The field stands in the text as one three-byte character, U+FFFC,
  // so the caret behind it is at 6 + 3 = 9.
  EXPECT_EQ(r["focus"]["off"], 9);  // the caret after the field
  struct Case {
    std::string_view id;
    std::string_view args;
    std::string_view instr;
  };
  // Rule names are read in any case. A condition without a field uses the name Field, a name with
  // a space is put in quotes, and ASK becomes a plain NEXT instead of an error.
  const Case cases[] = {
      {"mailings.addressBlock", "{}", "ADDRESSBLOCK"},
      {"mailings.greetingLine", "{}", "GREETINGLINE"},
      {"mailings.rules", "{}", "NEXT"},
      {"mailings.rules", R"({"rule":"skipif","field":"City","value":"Rome"})", "SKIPIF { MERGEFIELD City } = \"Rome\""},
      {"mailings.rules", R"({"rule":"NextIf","value":"x"})", "NEXTIF { MERGEFIELD Field } = \"x\""},
      {"mailings.rules", R"({"rule":"IF","field":"Post Code","value":"1","then":"a","else":"b"})",
       "IF { MERGEFIELD \"Post Code\" } = \"1\" \"a\" \"b\""},
      {"mailings.rules", R"({"rule":"MERGEREC"})", "MERGEREC"},
      {"mailings.rules", R"({"rule":"ASK"})", "NEXT"},
  };
  for (const Case& c : cases) ok(s, c.id, J(c.args));
  std::vector<std::string> want{"MERGEFIELD \"First Name\""};
  for (const Case& c : cases) want.emplace_back(c.instr);
  EXPECT_EQ(field_instructions(s), want);
  // The merge field and the two blocks show a placeholder in guillemets, while the six rules have
  // an empty result.
  EXPECT_EQ(field_results(s), (std::vector<std::string>{"«First Name»", "«AddressBlock»", "«GreetingLine»", "", "",
                                                         "", "", "", ""}));
  EXPECT_EQ(fails(s, "mailings.insertField").display(), "bad parameters: `field` (string) is required");
}

TEST(MailingCommands, PreviewStepsAndFind) {
  Session s;
  load_csv(s, "Name,City\nada,Rome\nBo,Oslo\nCy,Rome");
  ok(s, "mailings.insertField", J(R"({"field":"Name"})"));
  EXPECT_EQ(field_results(s), std::vector<std::string>{"«Name»"});

  // Stepping turns the preview on by itself, and going back from the first record stays there. In
  // the same way, next stays at the last record and doesn't wrap.
  EXPECT_EQ(ok(s, "mailings.previous"), J(R"({"record":1,"of":3})"));
  EXPECT_EQ(field_results(s), std::vector<std::string>{"ada"});
  ok(s, "mailings.next");
  EXPECT_EQ(ok(s, "mailings.next"), J(R"({"record":3,"of":3})"));
  EXPECT_EQ(ok(s, "mailings.next"), J(R"({"record":3,"of":3})"));
  EXPECT_EQ(field_results(s), std::vector<std::string>{"Cy"});

  // The search starts from the first record every time.
  EXPECT_EQ(ok(s, "mailings.findRecipient", J(R"({"text":"ROME"})")), J(R"({"record":1})"));
  EXPECT_EQ(ok(s, "mailings.findRecipient", J(R"({"text":"ROME"})")), J(R"({"record":1})"));
  EXPECT_EQ(fails(s, "mailings.findRecipient", J(R"({"text":"Paris"})")).display(), "no matching recipient");
  // Answers number the records from 1, but `current` counts from 0. A search that finds nothing
  // leaves it where it was.
  EXPECT_EQ(s.merge().current, 0u);

  // Without a value the call toggles; with one it sets, so asking for true twice leaves the
  // preview on.
  EXPECT_EQ(ok(s, "mailings.preview"), J(R"({"preview":false,"record":1})"));
  EXPECT_EQ(field_results(s), std::vector<std::string>{"«Name»"});
  EXPECT_EQ(ok(s, "mailings.preview", J(R"({"value":true})")), J(R"({"preview":true,"record":1})"));
  EXPECT_EQ(ok(s, "mailings.preview", J(R"({"value":true})")), J(R"({"preview":true,"record":1})"));
  // A new field shows the preview record's value at once.
  ok(s, "mailings.insertField", J(R"({"field":"city"})"));
  EXPECT_EQ(field_results(s), (std::vector<std::string>{"ada", "Rome"}));

  // Undo brings back the shown texts; the merge state stays.
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(field_results(s), std::vector<std::string>{"ada"});
  EXPECT_TRUE(s.merge().preview);

  EXPECT_EQ(ok(s, "mailings.highlightFields"), J(R"({"value":true})"));
  EXPECT_EQ(ok(s, "mailings.highlightFields", J(R"({"value":true})")), J(R"({"value":true})"));
  EXPECT_EQ(ok(s, "mailings.highlightFields"), J(R"({"value":false})"));
}

TEST(MailingCommands, CheckErrors) {
  Session s;
  for (std::string_view f : {"Name", "name", "Name", "Town"}) ok(s, "mailings.insertField", JsonValue{{"field", f}});
  ok(s, "mailings.rules", J(R"({"rule":"IF","field":"Hidden"})"));
  // Repeats are dropped by exact spelling, so `Name` is listed once but `name` appears beside it.
  // The field inside the IF rule isn't reported.
  EXPECT_EQ(ok(s, "mailings.checkErrors"), J(R"({"ok":false,"unknownFields":["Name","name","Town"],"records":0})"));
  load_csv(s, "NAME\nx");
  // Against a loaded list the comparison ignores case: the one column NAME covers both spellings,
  // and only Town is left.
  EXPECT_EQ(ok(s, "mailings.checkErrors"), J(R"({"ok":false,"unknownFields":["Town"],"records":1})"));
}

TEST(MailingCommands, LoadingUnderProtectionLeavesShownResults) {
  Session s;
  ok(s, "mailings.insertField", J(R"({"field":"Name"})"));
  load_csv(s, "Name\nAda");
  ok(s, "mailings.preview");
  EXPECT_EQ(field_results(s), std::vector<std::string>{"Ada"});
  // With the document read-only, a new list must not rewrite the shown results: the field goes on
  // showing Ada although the list now loaded has Bo.
  s.state().document.settings.protection = "readOnly";
  load_csv(s, "Name\nBo");
  EXPECT_EQ(field_results(s), std::vector<std::string>{"Ada"});
  EXPECT_EQ(body_texts(s.document()).size(), 1u);
}

}  // namespace
}  // namespace tavix::word
