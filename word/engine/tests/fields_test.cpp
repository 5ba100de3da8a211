// Field instructions, finding fields, the fields family's commands and the
// field update.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/text/tests/expect_results.h"
#include "common/time/clock.h"
#include "word/engine/detail/fields.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;

// A position in a top-level paragraph of the body. Offsets count bytes of the paragraph's text, in
// which an object's marker takes three; most offsets in the tests below are worked out from that.
Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Builds paragraphs from texts in which "{instr|result}" is a simple field,
// "<instr>" a field start and "</>" a field end.
Paragraph fields_paragraph_from(std::string_view spec) {
  // Pieces are appended at the end of the text, so offsets grow in the order of the spec. The spec
  // must be well formed: a "{" needs its "|" and "}", a "<" its ">", since a failed search is not
  // caught.
  Paragraph p;
  std::size_t i = 0;
  while (i < spec.size()) {
    if (spec[i] == '{') {
      const std::size_t bar = spec.find('|', i), close = spec.find('}', i);
      InlineObject::Field f;
      // In "{PAGE|1}" the bar is at 5 and the closing brace at 7, so the instruction is the 4
      // bytes from 1, "PAGE", and the result the 1 byte from 6, "1".
      f.instr = std::string(spec.substr(i + 1, bar - i - 1));
      f.result = std::string(spec.substr(bar + 1, close - bar - 1));
      EXPECT_TRUE(p.insert_object(p.text.size(), f, CharProps{}));
      i = close + 1;
    } else if (spec.substr(i).starts_with("</>")) {
      EXPECT_TRUE(p.insert_object(p.text.size(), InlineObject::FieldEnd{}, CharProps{}));
      i += 3;
    } else if (spec[i] == '<') {
      // "</>" has to be tried before this branch, or it would be read as a field start with the
      // instruction "/".
      const std::size_t close = spec.find('>', i);
      EXPECT_TRUE(p.insert_object(p.text.size(), InlineObject::FieldStart{std::string(spec.substr(i + 1, close - i - 1))},
                                  CharProps{}));
      i = close + 1;
    } else {
      // Plain text runs up to the next "{" or "<". The current byte is neither, so the piece is at
      // least one byte long and the loop moves on.
      const std::size_t next = spec.find_first_of("{<", i);
      const std::size_t end = next == std::string_view::npos ? spec.size() : next;
      EXPECT_TRUE(p.insert_text(p.text.size(), spec.substr(i, end - i), CharProps{}));
      i = end;
    }
  }
  return p;
}

// Replaces the session's whole document, so properties such as the title or the author have to be
// set after this call. Paragraph k of the list becomes body block k.
void load_fields(Session& s, const std::vector<std::string>& paragraphs) {
  Document doc = Document::from_plain_text("");
  BlockList body;
  for (const std::string& spec : paragraphs) body.push_back(Block::shared(fields_paragraph_from(spec)));
  ASSERT_TRUE(doc.set_story_blocks(StoryRef::body(), std::move(body)));
  s.load_document(std::move(doc));
}

// Gives an empty field when no simple field's marker stands at `off`, so a wrong offset fails a
// comparison instead of crashing. A check against an empty result therefore needs its offset
// worked out with care.
const InlineObject::Field& field_at(const Session& s, std::uint32_t block, std::uint64_t off) {
  static const InlineObject::Field none;
  const Paragraph* p = s.document().paragraph_at(at(block));
  const InlineObject* o = p ? p->object_at(off) : nullptr;
  const auto* f = o ? o->as<InlineObject::Field>() : nullptr;
  return f ? *f : none;
}

// Field names come out in upper case and switches in lower case, but for ASCII letters only: "été"
// gives "éTé". A name ends at a blank, so "= 2+3" has an empty name and the argument "2+3", while
// "=SUM(ABOVE)" is all name. No-break and ideographic spaces separate words; a zero-width space
// does not.
TEST(FieldInstructionParse, Examples) {
  using S = FieldSwitch;
  // Each row gives the text, then the name, the arguments and the switches. An unquoted backslash
  // starts a switch only at the start of a word, so C:\temp stays whole. A switch is one character
  // long: in "\*roman x" the rest of the word is dropped and "x" is the argument. A following word
  // that starts another switch is not taken as an argument, but a quoted "\b" is.
  expect_results<std::string_view, FieldInstruction>(parse_field_instruction, {
      {R"(DATE \@ "MMMM d" \* roman)", {"DATE", {}, {S{"@", "MMMM d"}, S{"*", "roman"}}}},
      {R"(TOC \o "1-3" \h \z)", {"TOC", {}, {S{"o", "1-3"}, S{"h", {}}, S{"z", {}}}}},
      {R"(REF _Ref123 \h)", {"REF", {"_Ref123"}, {S{"h", {}}}}},
      {"= 2+3", {"", {"2+3"}, {}}},
      {"=SUM(ABOVE)", {"SUM(ABOVE)", {}, {}}},
      {"", {"", {}, {}}},
      {" \t ", {"", {}, {}}},
      {R"("DATE")", {"DATE", {}, {}}},
      {"date", {"DATE", {}, {}}},
      {"=", {"", {}, {}}},
      {"==x", {"X", {}, {}}},
      {"été", {"éTé", {}, {}}},
      {R"(X "a \"b\" c")", {"X", {R"(a "b" c)"}, {}}},
      {R"(X "C:\temp\x")", {"X", {R"(C:\temp\x)"}, {}}},
      {R"(X "open \)", {"X", {R"(open \)"}, {}}},
      {R"(X "never closed)", {"X", {"never closed"}, {}}},
      {R"(X C:\temp)", {"X", {R"(C:\temp)"}, {}}},
      {R"(X \\server)", {"X", {}, {S{"\\", {}}}}},
      {R"(X \h \)", {"X", {"\\"}, {S{"h", {}}}}},
      {R"(X \O x)", {"X", {}, {S{"o", "x"}}}},
      {"X \\\xC3\x89 x", {"X", {}, {S{"\xC3\x89", "x"}}}},
      {R"(X \h \z)", {"X", {}, {S{"h", {}}, S{"z", {}}}}},
      {R"(X \a "\b")", {"X", {}, {S{"a", "\\b"}}}},
      {R"(X \*roman x)", {"X", {}, {S{"*", "x"}}}},
      {R"(X \o"1-3")", {"X", {}, {S{"o", "1-3"}}}},
      {R"(X a"b"c)", {"X", {"a", "b", "c"}, {}}},
      {"X\xE3\x80\x80" "a\xC2\xA0" "b", {"X", {"a", "b"}, {}}},
      {"X a\xE2\x80\x8B" "b", {"X", {"a\xE2\x80\x8B" "b"}, {}}},
  });
  const FieldInstruction twice = parse_field_instruction(R"(TOC \o \o "1-3")");
  // The first of two equal switches decides. Here it is followed by another switch and so has no
  // argument, and the "1-3" of the second is not used.
  EXPECT_EQ(twice.switch_arg("o"), std::nullopt);
  EXPECT_TRUE(twice.has_switch("o"));
  EXPECT_FALSE(twice.has_switch("h"));
}

TEST(FieldHelpers, PictureSwitchPSwitchAndHeadingLevel) {
  EXPECT_EQ(date_picture_switch(R"(DATE \@ "MMMM d, yyyy")"), "MMMM d, yyyy");
  // An unquoted picture ends at the next blank.
  EXPECT_EQ(date_picture_switch(R"(DATE \@ dd.MM \* x)"), "dd.MM");
  // An empty picture reads the same as a missing one, so callers fall back to their default
  // format.
  EXPECT_EQ(date_picture_switch(R"(DATE \@ "")"), std::nullopt);
  EXPECT_EQ(date_picture_switch(R"(DATE \@)"), std::nullopt);
  EXPECT_EQ(date_picture_switch("DATE"), std::nullopt);
  EXPECT_TRUE(has_p_switch(R"(REF x \p)"));
  EXPECT_TRUE(has_p_switch(R"(REF x \P \h)"));
  // The p must stand alone: a letter or digit right after it makes it something else.
  EXPECT_FALSE(has_p_switch(R"(REF x \pa)"));
  EXPECT_FALSE(has_p_switch(R"(REF x \p1)"));
  EXPECT_FALSE(has_p_switch(R"(REF x \h)"));
  struct Case {
    std::optional<std::string> style;
    std::optional<std::uint8_t> level;
  };
  // The level is a number from 1 to 9 after "Heading", with or without a blank. A leading zero or
  // plus sign is accepted, so "Heading 01" is 1 and "Heading+9" is 9, while 0, 10 and a missing
  // number give no level.
  for (const Case& c : std::vector<Case>{{"Heading1", 1}, {"Heading 1", 1}, {"Heading 01", 1}, {"Heading+9", 9},
                                         {"Heading10", {}}, {"Heading0", {}}, {"Heading", {}}, {"Heading+", {}},
                                         {"HeadingX", {}}, {"Title", {}}, {{}, {}}}) {
    SCOPED_TRACE(c.style.value_or("(none)"));
    Paragraph p;
    p.props.mut().style = c.style;
    EXPECT_EQ(heading_level(p), c.level);
  }
}

// Letters in a picture are not protected as words: "Today" keeps "To", then d gives 5, a gives PM
// and y gives 24. Three y's also give the two-digit year, and hour 0 shows as 12 on the
// twelve-hour clock.
TEST(FieldHelpers, DateTimePictures) {
  // 2024-03-05, day 19787, a Tuesday.
  expect_calls<std::string_view, std::uint32_t, std::uint32_t, std::string_view>(
      [](std::string_view picture, std::uint32_t hour, std::uint32_t minute) {
        // The last argument counts days from 1970-01-01, a Thursday. 19787 leaves 5 when divided
        // by 7, and five days after Thursday is Tuesday.
        return format_date_time(picture, 2024, 3, 5, hour, minute, 9, 19787);
      },
      {{"dddd, MMMM d, yyyy", 14, 7, "Tuesday, March 5, 2024"},
       {"M/d/yyyy", 14, 7, "3/5/2024"},
       {"dd.MM.yy", 14, 7, "05.03.24"},
       {"MMM ddd", 14, 7, "Mar Tue"},
       {"yyy", 14, 7, "24"},
       {"h:mm am/pm", 14, 7, "2:07 PM"},
       {"H:mm", 14, 7, "14:07"},
       {"HH:mm:ss", 14, 7, "14:07:09"},
       {"hh:mm a", 14, 7, "02:07 PM"},
       {"h:mm", 9, 5, "9:05"},
       {"hh:mm", 9, 5, "09:05"},
       {"AM/PM", 9, 5, "AM"},
       {"h", 0, 30, "12"},
       {"Today", 14, 7, "To5PM24"}});
  // Day -1 is the day before that Thursday. A plain remainder of a negative number would be
  // negative, so this guards the weekday lookup.
  EXPECT_EQ(format_date_time("dddd", 1969, 12, 31, 0, 0, 0, -1), "Wednesday");
  // A month past 12 gives January instead of reading beyond the twelve names.
  EXPECT_EQ(format_date_time("MMMM", 2024, 13, 1, 0, 0, 0, 0), "January");
}

// The time zone pinned for one test, and TZ as it was afterwards.
class PinnedZone {
public:
  // TZ belongs to the whole process, so objects of this class must be nested, not interleaved, and
  // no other thread should use the time zone meanwhile.
  explicit PinnedZone(const char* zone) {
    // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ value; without it local times could still follow the
    // old zone.
    tzset();
  }
  ~PinnedZone() {
    // An unset TZ and an empty one are different states, which is why the saved value is optional
    // and has two ways back.
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // A copy would restore TZ a second time, possibly while another zone is meant to hold.
  PinnedZone(const PinnedZone&) = delete;
  PinnedZone& operator=(const PinnedZone&) = delete;

private:
  std::optional<std::string> saved_;
};

// Dates and times from the clock are the user's local ones: half past
// eleven at night UTC on New Year's Eve is already the next year in Rome,
// and in summer two hours later; the DATE and TIME fields show the same.
TEST(FieldFormat, CurrentDateTimeIsLocal) {
  // Static, so that the lambda can read it without a capture. Assigning to it later moves the
  // session's clock as well.
  static std::int64_t pinned = 0;
  ScopedClock clock([]() -> std::int64_t { return pinned; });
  struct Case {
    std::int64_t ms;
    const char *zone, *want;
  };
  const Case cases[] = {
      {1798759800000, "Europe/Rome", "2027-01-01 00:30:00"},  // 2026-12-31 23:30 UTC
      {1798759800000, "CET-1CEST,M3.5.0,M10.5.0/3", "2027-01-01 00:30:00"},  // Rome without tzdata
      {1784158200000, "Europe/Rome", "2026-07-16 01:30:00"},  // 2026-07-15 23:30 UTC, summer time
      {1798759800000, "UTC0", "2026-12-31 23:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    // Lives for one round of the loop, so TZ is put back before the next case pins its own zone.
    const PinnedZone zone(c.zone);
    pinned = c.ms;
    EXPECT_EQ(format_current_date_time("yyyy-MM-dd HH:mm:ss"), c.want);
  }
  const PinnedZone zone("Europe/Rome");
  pinned = 1798759800000;
  Session s;
  load_fields(s, {"{DATE \\@ \"d/M/yyyy\"|old}{TIME \\@ HH:mm|old}"});
  ASSERT_TRUE(s.execute("references.updateFields", J(R"({"all": true})")));
  EXPECT_EQ(field_at(s, 0, 0).result, "1/1/2027");
  // The DATE marker takes bytes 0 to 3, so the TIME field stands at 3.
  EXPECT_EQ(field_at(s, 0, 3).result, "00:30");
  // A clock before 1970 reads as its first moment, never garbage.
  pinned = -5;
  EXPECT_EQ(format_current_date_time("yyyy-MM-dd"), "1970-01-01");
}

TEST(FieldLookup, StoryFieldsAndSelection) {
  Session s;
  // 0: "a" {PAGE} "b" <REF x> "in" <SEQ y> "z" </> </> "c"
  load_fields(s, {"a{PAGE|1}b<REF x>in<SEQ y>z</></>c", "{NUMPAGES|3}"});
  // The markers stand at 1 (PAGE), 5 (REF), 10 (SEQ), 14 (inner end) and 17 (outer end). Fields
  // are listed by where they start, so REF comes before the SEQ nested in it although it ends
  // later.
  const std::vector<FieldRef> all = s.story_fields(StoryRef::body());
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].instr, "PAGE");
  EXPECT_EQ(all[0].start, at(0, 1));
  // A simple field is one marker and has no end position.
  EXPECT_FALSE(all[0].end);
  EXPECT_EQ(all[1].instr, "REF x");
  EXPECT_EQ(all[1].end, at(0, 17));
  EXPECT_EQ(all[2].instr, "SEQ y");
  EXPECT_EQ(all[2].end, at(0, 14));
  EXPECT_EQ(all[3].start, at(1, 0));

  struct Case {
    std::string_view name;
    Pos anchor, focus;
    std::vector<std::string> want;
  };
  // A caret picks a simple field from its marker or right after it, and of complex fields the
  // innermost one around it: at 17 the inner field is over and the outer is not. A range picks
  // fields by their start marker: 11 to 21 still touches the SEQ marker at 10 to 13 but not the
  // REF marker at 5 to 8.
  const std::vector<Case> cases = {
      {"caret at a simple field's marker", at(0, 1), at(0, 1), {"PAGE"}},
      {"caret right after a simple field", at(0, 4), at(0, 4), {"PAGE"}},
      {"caret right after a field start", at(0, 8), at(0, 8), {"REF x"}},
      {"caret inside the nested field", at(0, 13), at(0, 13), {"SEQ y"}},
      {"caret right after the inner end", at(0, 17), at(0, 17), {"REF x"}},
      {"caret right after the outer end", at(0, 20), at(0, 20), {}},
      {"a range holding two nested starts", at(0, 4), at(0, 20), {"REF x", "SEQ y"}},
      {"a range from inside to past the end", at(0, 11), at(0, 21), {"SEQ y"}},
      {"a range backwards", at(1, 3), at(0, 18), {"NUMPAGES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set as given, so the backwards case really has its focus before its anchor.
    s.state().selection = Selection{c.anchor, c.focus};
    std::vector<std::string> got;
    for (const FieldRef& f : s.selected_fields()) got.push_back(f.instr);
    EXPECT_EQ(got, c.want);
  }
}

TEST(FieldCommands, ViewFieldCodesFlipsAndSets) {
  Session s;
  EXPECT_EQ(*s.execute("view.fieldCodes", J("{}")), J(R"({"value": true})"));
  EXPECT_EQ(*s.execute("view.fieldCodes", J("{}")), J(R"({"value": false})"));
  // The option is false at this point. A value that is not a boolean gives true here and no error.
  EXPECT_EQ(*s.execute("view.fieldCodes", J(R"({"value": "yes"})")), J(R"({"value": true})"));
  // Already true and still true: a given boolean sets the option, where a flip would have turned
  // it off.
  EXPECT_EQ(*s.execute("view.fieldCodes", J(R"({"value": true})")), J(R"({"value": true})"));
  EXPECT_TRUE(s.layout_options().show_field_codes);
}

TEST(FieldCommands, ToggleLockAndSelected) {
  Session s;
  load_fields(s, {"{PAGE|1}{DATE|x}<REF a>r</>"});
  s.state().selection = Selection{at(0, 0), at(0, 16)};
  // Three fields are selected but two are counted: the code flag belongs to simple fields, and the
  // REF is a complex one.
  EXPECT_EQ(*s.execute("fields.toggleCode", J("{}")), J(R"({"fields": 2})"));
  EXPECT_TRUE(field_at(s, 0, 0).code);
  EXPECT_TRUE(field_at(s, 0, 3).code);
  const JsonValue listed = *s.execute("fields.selected", J("{}"));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["code"], true);
  EXPECT_EQ(listed[2]["range"], true);
  EXPECT_EQ(listed[2]["instr"], "REF a");
  ASSERT_TRUE(s.execute("fields.toggleCode", J("{}")));
  EXPECT_FALSE(field_at(s, 0, 0).code);

  // Only the complex field: no simple field to toggle.
  s.state().selection = Selection::collapsed_at(at(0, 9));
  EXPECT_EQ(error_of(s.execute("fields.toggleCode", J("{}"))), "there is no field in the selection");
  // Locking does reach a complex field, whose flag is kept in its start marker at 6.
  EXPECT_EQ(*s.execute("fields.lock", J("{}")), J(R"({"fields": 1, "locked": true})"));
  const InlineObject* start = s.document().paragraph_at(at(0))->object_at(6);
  EXPECT_TRUE(start->as<InlineObject::FieldStart>()->locked);
  EXPECT_EQ(*s.execute("fields.unlock", J("{}")), J(R"({"fields": 1, "locked": false})"));
  // Looked up again because the command has changed the document, and the earlier pointer need not
  // point into it any more.
  start = s.document().paragraph_at(at(0))->object_at(6);
  EXPECT_FALSE(start->as<InlineObject::FieldStart>()->locked);

  // The caret right after a simple marker (and before no other) selects it.
  s.state().selection = Selection::collapsed_at(at(0, 6));
  // Byte 6 is right after the DATE marker and right before the REF start. A caret before a start
  // is not yet inside that field, so DATE alone is listed.
  const JsonValue one = *s.execute("fields.selected", J("{}"));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]["range"], false);
  EXPECT_EQ(one[0]["pos"], pos_to_json(at(0, 3)));
}

TEST(FieldCommands, ErrorsWithoutFields) {
  Session s;
  s.load_document(Document::from_plain_text("plain text"));
  for (std::string_view id : {"fields.toggleCode", "fields.lock", "fields.unlock", "fields.unlink"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(s.execute(id, J("{}"))), "there is no field in the selection");
  }
  // The code itself is valid, so the error is about the selection and not about the parameters.
  EXPECT_EQ(error_of(s.execute("fields.setCode", J(R"({"code": "PAGE"})"))), "there is no field in the selection");
  // These two look through the document and not the selection, hence the different message.
  EXPECT_EQ(error_of(s.execute("fields.next", J("{}"))), "the document has no fields");
  EXPECT_EQ(error_of(s.execute("fields.previous", J("{}"))), "the document has no fields");
  // Listing is a query: having nothing to list gives an empty array, not an error.
  EXPECT_EQ(*s.execute("fields.selected", J("{}")), JsonValue::array());
}

TEST(FieldCommands, SetCode) {
  Session s;
  load_fields(s, {"{AUTHOR|old}{TITLE|t}<REF a>r</>"});
  s.state().document.core.title = "The Title";
  s.state().selection = Selection{at(0, 0), at(0, 6)};
  struct Case {
    std::string code;
    std::string want;
  };
  // "PAGE " is 5 bytes and the x's are 4,091, together 4,096, the longest code accepted. The "y"
  // added below makes 4,097, which is refused.
  const std::string long_code = "PAGE " + std::string(4091, 'x');
  // Blanks alone are trimmed to nothing and refused. U+FFFC is the object replacement character
  // and may not appear in a code either.
  for (const Case& c : std::vector<Case>{{"{}", "bad parameters: `code` (string) is required"},
                                         {R"({"code": 3})", "bad parameters: `code` (string) is required"},
                                         {R"({"code": "  "})", "bad parameters: bad field code"},
                                         {R"({"code": "A\uFFFCB"})", "bad parameters: bad field code"},
                                         {JsonValue{{"code", long_code + "y"}}.dump(), "bad parameters: bad field code"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(error_of(s.execute("fields.setCode", J(c.code))), c.want);
  }
  // None of the refused calls may have touched the field.
  EXPECT_EQ(field_at(s, 0, 0).instr, "AUTHOR");
  // A trimmed code of 4,096 bytes is taken; only the first field changes,
  // and the update shows the new result.
  const JsonValue padded{{"code", " " + long_code + " "}};
  const JsonValue stored{{"instr", long_code}};
  // The code is sent with a blank on both sides, 4,098 bytes in all, and accepted: the length is
  // measured after trimming.
  EXPECT_EQ(*s.execute("fields.setCode", padded), stored);
  EXPECT_EQ(*s.execute("fields.setCode", J(R"({"code": "  TITLE "})")), J(R"({"instr": "TITLE"})"));
  // Setting the code also computes the new result, here from the document's title, without a
  // separate update command.
  EXPECT_EQ(field_at(s, 0, 0).result, "The Title");
  EXPECT_EQ(field_at(s, 0, 3).instr, "TITLE");
  // A complex field's instruction lives in its start.
  s.state().selection = Selection::collapsed_at(at(0, 9));
  // The caret at 9 is right after the start marker at 6 to 9, so it is inside the REF field.
  ASSERT_TRUE(s.execute("fields.setCode", J(R"({"code": "REF b"})")));
  EXPECT_EQ(s.document().paragraph_at(at(0))->object_at(6)->as<InlineObject::FieldStart>()->instr, "REF b");
}

TEST(FieldCommands, UnlinkKeepsTextsAndFormatting) {
  Session s;
  load_fields(s, {"x<REF a>shown</>y{PAGE|9}z"});
  // Bytes 13 to 16 are the PAGE field's marker: x is 1 byte, the start 3, "shown" 5, the end 3 and
  // y 1. The bold has to pass from the marker to the text that replaces it.
  ASSERT_TRUE(s.state().document.format_range(at(0, 13), at(0, 16), [](CharProps& c) { c.bold = true; }));
  s.state().selection = Selection{at(0, 0), at(0, 17)};
  EXPECT_EQ(*s.execute("fields.unlink", J("{}")), J(R"({"fields": 2})"));
  const Paragraph* p = s.document().paragraph_at(at(0));
  // The complex field leaves the text between its markers. The PAGE field leaves "1", not its
  // stored result "9", so the stored result is not what unlinking writes for it.
  EXPECT_EQ(p->text, "xshowny1z");
  EXPECT_TRUE(p->objects.empty());
  // Offset 8 is right after the "1" that replaced the bold marker, and offset 7 is right after the
  // plain y.
  EXPECT_TRUE(p->char_props_at(8).bold.value_or(false));
  EXPECT_FALSE(p->char_props_at(7).bold.value_or(false));
}

TEST(FieldCommands, NextAndPreviousWrap) {
  Session s;
  load_fields(s, {"a{PAGE|1}b<REF x>in</>c{DATE|d}"});
  // Fields start at 1, 5 (complex, end 10) and 14.
  struct Step {
    std::string_view id;
    Pos want_anchor, want_focus;
  };
  s.state().selection = Selection::collapsed_at(at(0, 1));
  // The first step starts from a caret at the marker at 1 and selects that same field; once the
  // field is selected, next moves on. A complex field is selected up to the end of its end marker,
  // 10 + 3 = 13. Next wraps from the last field to the first, and previous the other way.
  for (const Step& step : std::vector<Step>{{"fields.next", at(0, 1), at(0, 4)},
                                           {"fields.next", at(0, 5), at(0, 13)},
                                           {"fields.next", at(0, 14), at(0, 17)},
                                           {"fields.next", at(0, 1), at(0, 4)},
                                           {"fields.previous", at(0, 14), at(0, 17)},
                                           {"fields.previous", at(0, 5), at(0, 13)}}) {
    SCOPED_TRACE(testing::Message() << step.id << " to " << step.want_anchor.off);
    const CommandResult r = s.execute(step.id, J("{}"));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(s.selection().anchor, step.want_anchor);
    EXPECT_EQ(s.selection().focus, step.want_focus);
  }
}

// Plain fields count 1, 2; \r 10 sets 10 and the next gives 11; \c repeats 11. \h shows nothing
// but still counts as 12, so 13 follows. \r -5 does not reset and gives 14, and the next is 15, in
// roman "xv". A SEQ without a name keeps its result. "fig" and "Fig" are separate counters, so the
// last field gives 1.
TEST(FieldUpdate, SequenceNumbering) {
  Session s;
  load_fields(s, {"{SEQ Fig|}{SEQ Fig|}{SEQ Fig \\r 10|}{SEQ Fig|}{SEQ Fig \\c|}{SEQ Fig \\h|}{SEQ Fig|}"
                  "{SEQ Fig \\r -5|}{SEQ Fig \\* roman|}{SEQ|keep}{SEQ fig|}"});
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  std::vector<std::string> got;
  for (const InlineObject& o : s.document().paragraph_at(at(0))->objects) got.push_back(o.as<InlineObject::Field>()->result);
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "10", "11", "11", "", "13", "14", "xv", "keep", "1"}));
}

TEST(FieldUpdate, SequenceRestartsAtHeadings) {
  Session s;
  load_fields(s, {"One{SEQ T \\s 1|}", "{SEQ T \\s 1|}", "Two", "{SEQ T \\s 1|}", "Sub", "{SEQ T \\s 1|}"});
  // The style is written with and without the blank on purpose: both count as level 1 and restart
  // the numbering.
  for (auto [block, style] : std::vector<std::pair<std::uint32_t, std::string>>{{0, "Heading1"}, {2, "Heading 1"},
                                                                              {4, "Heading2"}})
    (*s.state().document.paragraph_at_or_err(StoryRef::body(), {block}))->props.mut().style = style;
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  EXPECT_EQ(field_at(s, 0, 3).result, "1");  // the heading paragraph already counts
  EXPECT_EQ(field_at(s, 1, 0).result, "2");
  // The heading in block 2 holds no field itself, yet it restarts the count for the field after
  // it.
  EXPECT_EQ(field_at(s, 3, 0).result, "1");
  EXPECT_EQ(field_at(s, 5, 0).result, "2");  // a level-2 heading does not restart it
}

TEST(FieldUpdate, SimpleFieldRules) {
  Session s;
  load_fields(s, {"{TITLE|old}{AUTHOR|old}{NUMWORDS|0}{REF mark|old}{REF mark \\p|old}{REF none|old}{TIME|t}"
                  "{DATE \\@ \"\"|d}{SAVEDATE \\@ yyyy|s}{= 2+3|f}{PAGE|7}",
                  "two words"});
  s.state().document.core.creator = "Ada";
  InlineObject::BookmarkStart mark{"mark"};
  // The start marker takes three bytes, so "two" moves to 3 to 6 and the bookmark's end goes in at
  // 6, right after the word.
  ASSERT_TRUE(s.state().document.insert_object(at(1, 0), mark, CharProps{}));
  ASSERT_TRUE(s.state().document.insert_object(at(1, 6), InlineObject::BookmarkEnd{"mark"}, CharProps{}));
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {0}))->objects[2].as<InlineObject::Field>()->dirty = true;
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {0}))->objects[4].as<InlineObject::Field>()->locked = true;
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  const auto result = [&](std::size_t k) {
    return s.document().paragraph_at(at(0))->objects[k].as<InlineObject::Field>()->result;
  };
  EXPECT_EQ(result(0), "");  // no title
  EXPECT_EQ(result(1), "Ada");
  // "two words" adds the other two. The bookmark markers around "two" do not change the count.
  EXPECT_EQ(result(2), "3");  // the field results of the first paragraph are one word
  // A dirty mark is cleared once the field has been updated.
  EXPECT_FALSE(s.document().paragraph_at(at(0))->objects[2].as<InlineObject::Field>()->dirty);
  EXPECT_EQ(result(3), "two");
  EXPECT_EQ(result(4), "old");  // \p
  EXPECT_EQ(result(5), "old");  // no such bookmark
  // The clock is not pinned in this test, so the form alone is checked: without a picture, TIME
  // ends in AM or PM.
  EXPECT_TRUE(result(6).ends_with("AM") || result(6).ends_with("PM"));
  const std::string date = result(7);
  // An empty picture counts as none, so DATE falls back to its default form with two slashes.
  EXPECT_EQ(std::count(date.begin(), date.end(), '/'), 2);
  EXPECT_EQ(result(8), now_utc_iso8601().substr(0, 4));
  EXPECT_EQ(result(9), "f");  // a formula outside a table
  EXPECT_EQ(result(10), "7");  // page fields belong to layout
}

TEST(FieldUpdate, LockedAndStoryChoice) {
  Session s;
  load_fields(s, {"{AUTHOR|old}{SEQ a|}"});
  s.state().document.core.creator = "Ada";
  const std::uint32_t part = 7;
  Part header;
  header.kind = PartKind::header;
  // The header has the same kinds of fields as the body, so the checks below can tell which story
  // was updated.
  header.blocks.push_back(Block::shared(fields_paragraph_from("{AUTHOR|h}{SEQ a|hs}")));
  s.state().document.parts.try_emplace(part, std::move(header));
  const Pos in_header{StoryRef::of_part(part), {0}, 0};
  const auto header_result = [&](std::size_t k) {
    return s.document().paragraph_at(in_header)->objects[k].as<InlineObject::Field>()->result;
  };
  // The caret in the header: only the header's simple fields; no SEQ pass.
  s.state().selection = Selection::collapsed_at(in_header);
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  EXPECT_EQ(header_result(0), "Ada");
  // The header's SEQ field keeps its text, because numbering is a separate pass over the body.
  EXPECT_EQ(header_result(1), "hs");
  EXPECT_EQ(field_at(s, 0, 0).result, "old");
  EXPECT_EQ(field_at(s, 0, 3).result, "");
  // `all`: every story and the SEQ pass of the body.
  s.state().document.core.creator = "Bea";
  // The caret is still in the header, so `all` is what makes the command reach the body. The new
  // author's name shows that both results were written afresh.
  ASSERT_TRUE(s.execute("references.updateFields", J(R"({"all": true})")));
  EXPECT_EQ(header_result(0), "Bea");
  EXPECT_EQ(field_at(s, 0, 0).result, "Bea");
  EXPECT_EQ(field_at(s, 0, 3).result, "1");
  // A locked field keeps its result on update and on open.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  // Locks the field at the caret, AUTHOR in the body.
  ASSERT_TRUE(s.execute("fields.lock", J("{}")));
  s.state().document.core.creator = "Cy";
  ASSERT_TRUE(s.execute("references.updateFields", J(R"({"all": true})")));
  EXPECT_EQ(field_at(s, 0, 0).result, "Bea");
}

TEST(FieldUpdate, UpdateClearsSelectedCodesAndRefreshOnOpen) {
  Session s;
  load_fields(s, {"{DATE \\@ yyyy|old}{TIME \\@ HH|old}{SAVEDATE|old}{DATE|locked}"});
  s.state().selection = Selection{at(0, 0), at(0, 6)};
  ASSERT_TRUE(s.execute("fields.toggleCode", J("{}")));
  // Updating also switches the selected fields from their codes back to their results.
  ASSERT_TRUE(s.execute("references.updateFields", J("{}")));
  EXPECT_FALSE(field_at(s, 0, 0).code);
  EXPECT_FALSE(field_at(s, 0, 3).code);

  // A copy, so that the refresh works on a document by itself, as on opening, without a session's
  // commands.
  Document doc = s.document();
  // The update above has already changed some results. Setting them all to "old" again shows which
  // ones the refresh touches.
  for (std::size_t k = 0; k < 4; ++k)
    (*doc.paragraph_at_or_err(StoryRef::body(), {0}))->objects[k].as<InlineObject::Field>()->result = "old";
  (*doc.paragraph_at_or_err(StoryRef::body(), {0}))->objects[3].as<InlineObject::Field>()->locked = true;
  refresh_date_time_fields(doc);
  const auto& objects = doc.paragraph_at(at(0))->objects;
  EXPECT_EQ(objects[0].as<InlineObject::Field>()->result, format_current_date_time("yyyy"));
  // The hour may change during the test, so only the length is compared. Two characters are enough
  // to rule out "old", which has three.
  EXPECT_EQ(objects[1].as<InlineObject::Field>()->result.size(), 2u);
  EXPECT_EQ(objects[2].as<InlineObject::Field>()->result, "old");  // SAVEDATE is not refreshed on open
  EXPECT_EQ(objects[3].as<InlineObject::Field>()->result, "old");
}

TEST(FieldUpdate, FormulaFieldsInTables) {
  Session s;
  s.load_document(Document::from_plain_text("after"));
  Table t = Table::new_grid(2, 1, 200);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("4", CharProps{}))};
  Paragraph sum;
  InlineObject::Field good;
  good.instr = "=SUM(ABOVE)";
  InlineObject::Field bad;
  bad.instr = "=NOSUCH(1)";
  bad.result = "old";
  ASSERT_TRUE(sum.insert_object(0, good, CharProps{}));
  // Goes in right after the first marker, which takes bytes 0 to 3.
  ASSERT_TRUE(sum.insert_object(3, bad, CharProps{}));
  t.rows[1].cells[0].blocks = BlockList{Block::shared(std::move(sum))};
  // Inserted before the existing paragraph: the table becomes block 0 and "after" moves to block
  // 1, where the outside field goes.
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {0}, Block(std::move(t))));
  InlineObject::Field outside;
  outside.instr = "= 2+3";
  outside.result = "kept";
  ASSERT_TRUE(s.state().document.insert_object(Pos{StoryRef::body(), {1}, 0}, outside, CharProps{}));
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {1}, 0});
  // The caret is outside the table, but the table's cells belong to the same story, so their
  // fields are updated too.
  ASSERT_TRUE(s.execute("references.updateFields", JsonValue::parse("{}")));
  // The path reads block 0, row 1, cell 0, paragraph 0.
  const Paragraph* cell = s.document().paragraph_at(Pos{StoryRef::body(), {0, 1, 0, 0}, 0});
  EXPECT_EQ(cell->objects[0].as<InlineObject::Field>()->result, "4");
  // A formula that cannot be worked out replaces the old result with an error text beginning with
  // "!".
  EXPECT_TRUE(cell->objects[1].as<InlineObject::Field>()->result.starts_with("!"));
  // This formula needs no cells, but outside a table it is left alone and keeps its result.
  EXPECT_EQ(s.document().paragraph_at(Pos{StoryRef::body(), {1}, 0})->objects[0].as<InlineObject::Field>()->result, "kept");
}

}  // namespace
}  // namespace tavix::word
