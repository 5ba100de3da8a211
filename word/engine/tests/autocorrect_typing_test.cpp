/*
 * Types into a Session character by character and checks what AutoCorrect and AutoFormat do:
 * replacements, capitals, raised ordinals, links and lists. Input goes through the `text.insert`
 * command, since a correction is set off by the character that ends a word and acts on a word just
 * typed. Switches and user entries are set directly in `s.state().autocorrect` before the typing
 * starts. A correction is an undo step of its own on top of the typed text, and undoing it at once
 * can teach an exception.
 */
#include <gtest/gtest.h>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

std::string text_of(const Session& s) { return s.document().story_text(StoryRef::body()); }

// Sends one command per character, stepping by its UTF-8 length so that a multi-byte character is
// not cut. A failed ASSERT leaves this helper only; the calling test runs on.
void type_chars(Session& s, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = utf8_at(text, i).second;
    auto r = s.execute("text.insert", JsonValue{{"text", std::string(text.substr(i, len))}});
    ASSERT_TRUE(r) << r.error().display();
    i += len;
  }
}

void undo(Session& s) { ASSERT_TRUE(s.execute("edit.undo", JsonValue::object())); }

// A session whose first paragraph types in the given language.
void tag_language(Session& s, std::string_view tag) {
  // The paragraph is still empty, so the language goes on its mark, where the typing that follows
  // picks it up.
  auto p = s.state().document.paragraph_at_or_err(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(p);
  (*p)->mark.mut().lang = std::string(tag);
}

// With an empty `lang` the session keeps its default language, in which the English entries apply.
struct Case {
  std::string typed, want;
  std::string lang = "";
};

// Each case gets a new Session, so nothing learnt or typed carries over. `setup` is a plain
// function pointer, so the lambdas passed in cannot capture. The caret offset is in bytes and is
// compared with the whole text, which holds as long as a case stays in one paragraph.
void check(const std::vector<Case>& cases, void (*setup)(Session&) = nullptr) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " [" + c.lang + "]");
    Session s;
    if (setup) setup(s);
    if (!c.lang.empty()) tag_language(s, c.lang);
    type_chars(s, c.typed);
    EXPECT_EQ(text_of(s), c.want);
    // The caret stays after what the user typed.
    EXPECT_EQ(s.selection().focus.off, c.want.size());
    EXPECT_TRUE(s.selection().collapsed());
  }
}

// Several rules can act on one word: "teh " at the start is first replaced and then capitalised,
// giving "The ". In Polish the English word entries are off, but sentence capitals and symbols
// such as "(c)" still work.
TEST(AutoCorrectTyping, ReplacementsAndCapitals) {
  // "tEH" has no entry of its own, yet comes out as "The", the same as "Teh" does. "THE" in
  // capitals is left alone, and so are "IDs" and "CDs", which are exceptions. After "J." no
  // capital follows, because a single initial does not end a sentence.
  check({
      {"teh ", "The "},
      {"so teh ", "So the "},
      {"so Teh ", "So The "},
      {"so TEH ", "So The "},
      {"so tEH ", "So The "},
      {"so teh ", "So teh ", "pl-PL"},
      {"so (c) ", "So \u00A9 ", "pl-PL"},
      {"so great:) ", "So great\u263A "},
      {":) ", "\u263A "},
      {"so wait... ", "So wait\u2026 "},
      {"... ", "\u2026 "},
      {"so 1/2 ", "So \u00BD "},
      {"it was THe ", "It was The "},
      {"my IDs ", "My IDs "},
      {"the CDs ", "The CDs "},
      {"THE ", "THE "},
      {"so e.g. the ", "So e.g. the "},
      {"so approx. the ", "So approx. the "},
      {"the end. the ", "The end. The "},
      {"mr J. smith ", "Mr J. smith "},
      {"see you monday ", "See you Monday "},
      {"Monday MONDAY ", "Monday MONDAY "},
      {"iyi ", "\u0130yi ", "tr"},
      {"iyi ", "Iyi "},
      {"word\tteh ", "word\tthe "},
      {"teh,", "The,"},
      {"dont ", "Don't "},
  });
}

TEST(AutoCorrectTyping, WhereAutoCorrectDoesNotFire) {
  check({
      // A tab after a word is no trigger.
      {"teh\t", "teh\t"},
      // Letters are no trigger.
      {"tehx", "tehx"},
      {"u.s. ", "u.s. "},
  });
  // `enabled` stops the sentence capitals and day names too, whereas the switches below turn off
  // one rule each: without `replace_text`, "teh " still gets its capital.
  check({{"teh ", "teh "}, {"THe monday ", "THe monday "}},
        [](Session& s) { s.state().autocorrect.enabled = false; });
  check({{"teh ", "Teh "}}, [](Session& s) { s.state().autocorrect.replace_text = false; });
  // The replacement still runs here, so "teh " becomes "the " in small letters.
  check({{"teh ", "the "}, {"end. so ", "end. so "}}, [](Session& s) { s.state().autocorrect.cap_sentences = false; });
  check({{"so 1/2 ", "So 1/2 "}}, [](Session& s) { s.state().autocorrect.fractions = false; });
  check({{"so THe ", "So THe "}}, [](Session& s) { s.state().autocorrect.two_initial_caps = false; });
  check({{"so tEH ", "So tEH "}}, [](Session& s) { s.state().autocorrect.caps_lock = false; });
  check({{"so tHIS ", "So tHIS "}}, [](Session& s) { s.state().autocorrect.caps_lock = false; });
  // "iOS" has the same shape as "tEH", a small letter and then capitals, but must stay as typed
  // even with the switches on.
  check({{"so iOS ", "So iOS "}});
  // The first "Monday" gets its capital from the sentence rule; the second case, in mid-sentence,
  // shows the switch at work.
  check({{"monday ", "Monday "}, {"so monday ", "So monday "}}, [](Session& s) { s.state().autocorrect.cap_days = false; });
}

TEST(AutoCorrectTyping, UserEntries) {
  // An entry replaces a whole word, so "zzz" is untouched by "zz". The user's "teh" wins over the
  // built-in one.
  check({{"so zz ", "So the zed "}, {"so zzz ", "So zzz "}, {"so teh ", "So ten "}},
        [](Session& s) {
          s.state().autocorrect.entries.emplace_back("zz", "the zed");
          s.state().autocorrect.entries.emplace_back("teh", "ten");
        });
  // A replacement holding an object marker: the paragraph keeps no stray
  // marker and the caret stays after the space.
  check({{"so zz ", "So ab "}}, [](Session& s) { s.state().autocorrect.entries.emplace_back("zz", "a\uFFFCb"); });
  // A deleted built-in entry no longer applies.
  check({{"so teh ", "So teh "}}, [](Session& s) { s.state().autocorrect.deleted.push_back("teh"); });
}

TEST(AutoCorrectTyping, Ordinals) {
  Session s;
  type_chars(s, "the 1st ");
  EXPECT_EQ(text_of(s), "The 1st ");
  // `char_props_at(off)` describes the character that ends at `off`. In "The 1st " the digit is
  // byte 4, so it is asked for at 5, the suffix at 6 and 7, and the space at 8.
  const Paragraph* p = s.document().paragraph_at(s.selection().focus);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->char_props_at(6).vert_align, VertAlign::Superscript);  // "s"
  EXPECT_EQ(p->char_props_at(7).vert_align, VertAlign::Superscript);  // "t"
  EXPECT_NE(p->char_props_at(5).vert_align, VertAlign::Superscript);  // "1"
  EXPECT_NE(p->char_props_at(8).vert_align, VertAlign::Superscript);  // the space

  Session off;
  off.state().autocorrect.ordinals = false;
  type_chars(off, "the 1st ");
  EXPECT_NE(off.document().paragraph_at(off.selection().focus)->char_props_at(7).vert_align, VertAlign::Superscript);
}

TEST(AutoCorrectTyping, WebAddresses) {
  // A `target` of nullopt means that no character may carry a link.
  struct LinkCase {
    std::string typed;
    std::optional<std::string> target;
    std::size_t from = 0, to = 0;  // the linked bytes
  };
  const LinkCase cases[] = {
      {"see www.example.com ", "http://www.example.com", 4, 19},
      {"(see http://example.org/a) ", "http://example.org/a", 5, 25},
      {"see https://x.io. ", "https://x.io", 4, 16},
      {"see example.com ", std::nullopt},
      {"see www.ab ", std::nullopt},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    type_chars(s, c.typed);
    const Paragraph* p = s.document().paragraph_at(s.selection().focus);
    ASSERT_NE(p, nullptr);
    for (std::size_t off = 1; off <= p->text.size(); ++off) {
      const CharProps& props = p->char_props_at(off);
      // Offsets name the end of a character, so the first linked one is at `from` + 1 and the last
      // at `to`.
      const bool inside = c.target && off > c.from && off <= c.to;
      SCOPED_TRACE(off);
      EXPECT_EQ(props.link, inside ? c.target : std::nullopt);
      if (inside) {
        EXPECT_EQ(props.style, "Hyperlink");
      }
    }
  }
  // What is typed next is not part of the link.
  Session s;
  type_chars(s, "see www.example.com more");
  const Paragraph* p = s.document().paragraph_at(s.selection().focus);
  EXPECT_EQ(p->char_props_at(p->text.size()).link, std::nullopt);
  // Offset 19 is the end of the address, so the link itself is still there after more typing.
  EXPECT_EQ(p->char_props_at(19).link, "http://www.example.com");
}

TEST(AutoCorrectTyping, UndoTakesBackTheCorrectionOnly) {
  Session s;
  type_chars(s, "teh ");
  EXPECT_EQ(text_of(s), "The ");
  // Takes back the replacement and the capital together, but keeps the space that set them off, so
  // the caret is at 4.
  undo(s);
  EXPECT_EQ(text_of(s), "teh ");
  EXPECT_EQ(s.selection().focus.off, 4u);
  // The typed characters form one step, so a single undo removes all four.
  undo(s);
  EXPECT_EQ(text_of(s), "");
}

TEST(AutoCorrectTyping, UndoOfACorrectionTeachesAnException) {
  // A sentence capital after an abbreviation: the abbreviation is learnt.
  // A TWo INitial CApitals fix: the word is learnt as typed.
  struct Learnt {
    // `typed` turns into `corrected`, and one undo gives `undone`. Then `again` is typed after
    // that, and `after` is the whole text, showing that the learnt word is now left alone.
    const char *typed, *corrected, *undone;
    // A pointer to member, so that one loop body can check either exception list.
    std::vector<std::string> AutoCorrectState::*list;
    const char *exception, *again, *after;
  };
  for (const Learnt& c :
       {Learnt{"see abbr. the ", "See abbr. The ", "See abbr. the ", &AutoCorrectState::exceptions, "abbr.",
               "x abbr. the ", "See abbr. the x abbr. the "},
        Learnt{"the THe ", "The The ", "The THe ", &AutoCorrectState::initial_caps_exceptions, "THe", "THe ",
               "The THe THe "}}) {
    SCOPED_TRACE(c.typed);
    Session s;
    type_chars(s, c.typed);
    EXPECT_EQ(text_of(s), c.corrected);
    undo(s);
    EXPECT_EQ(text_of(s), c.undone);
    EXPECT_EQ(s.autocorrect().*c.list, std::vector<std::string>{c.exception});
    type_chars(s, c.again);
    EXPECT_EQ(text_of(s), c.after);
  }

  // Undoing a later step does not teach; neither does an undo with the
  // switches off.
  Session u;
  // The "x" comes after the correction, so the first undo is not of the correction, and by the
  // second one nothing is learnt any more.
  type_chars(u, "see abbr. the x");
  undo(u);
  undo(u);
  EXPECT_TRUE(u.autocorrect().exceptions.empty());
  Session v;
  v.state().autocorrect.auto_add_first_letter = false;
  type_chars(v, "see abbr. the ");
  undo(v);
  EXPECT_TRUE(v.autocorrect().exceptions.empty());
  // A replacement teaches nothing.
  Session w;
  // The last word is both replaced and capitalised after "end.", and the undo takes back both.
  // "end." is not learnt, although a capital after it was undone.
  type_chars(w, "end. teh ");
  undo(w);
  EXPECT_EQ(text_of(w), "End. teh ");
  EXPECT_TRUE(w.autocorrect().exceptions.empty());
}

TEST(AutoCorrectTyping, EnterFinishesTheLastWord) {
  Session s;
  type_chars(s, "so teh");
  // Enter ends a word as a space does, so "teh" is corrected before the paragraph is split.
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  EXPECT_EQ(text_of(s), "So the\n");
  EXPECT_EQ(s.selection().focus.path, IndexPath{1});
  // After Enter no correction is left on record for an undo to learn from.
  EXPECT_FALSE(s.autocorrect_undo().has_value());
  // Enter at the start of a paragraph corrects nothing.
  Session t;
  type_chars(t, "teh");
  // The caret is moved in front of "teh", so no word stands before it when Enter comes.
  t.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(t.execute("text.newParagraph", JsonValue::object()));
  EXPECT_EQ(text_of(t), "\nteh");
}

// Enter or a space after a word that was there already leaves it as it
// is: AutoCorrect acts on the word just typed only. A word typed after the
// caret was placed is corrected as ever.
TEST(AutoCorrectTyping, AWordAlreadyThereStaysAsItIs) {
  struct Case {
    const char* name;
    std::size_t at;         // the caret placed here in "uno. due. tre"
    const char* command;    // then this
    const char* typed;      // and these characters typed
    const char* want;
  };
  // The text has 13 characters. Offset 8 lies right after "due", before its period. Fourteen steps
  // to the right are one more than the text has, so the last one must succeed and leave the caret
  // at the end.
  const Case cases[] = {
      {"Enter after due", 8, "text.newParagraph", "", "uno. due\n. tre"},
      {"space after tre", 14, nullptr, " ", "uno. due. tre "},
      {"a word typed there", 14, nullptr, " teh ", "uno. due. tre the "},
      {"a sentence typed after it", 14, nullptr, " ok. due ", "uno. due. tre ok. Due "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // Goes in with one command and ends in a letter, so no correction is set off, and "uno" and
    // "due" keep their small letters.
    ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", "uno. due. tre"}}));
    ASSERT_TRUE(s.execute("caret.home", JsonValue::object()));
    for (std::size_t i = 0; i < c.at; ++i) ASSERT_TRUE(s.execute("caret.right", JsonValue::object()));
    if (c.command) ASSERT_TRUE(s.execute(c.command, JsonValue::object()));
    type_chars(s, c.typed);
    EXPECT_EQ(text_of(s), c.want);
  }
}

TEST(AutoCorrectTyping, CapitalAtTheStartOfACell) {
  Document doc;
  Table table = Table::new_grid(1, 2, 100);
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {0}, Block(std::move(table))));
  // Typing starts a paragraph in both runs and the sentence switch stays on, so the small "word "
  // shows that `cap_cells` alone decides at the start of a cell.
  for (bool cells : {true, false}) {
    SCOPED_TRACE(cells);
    Session s(doc);
    s.state().autocorrect.cap_cells = cells;
    // The path leads from the table, block 0 of the body, down to the first paragraph in its first
    // cell.
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {0, 0, 0, 0}, 0});
    type_chars(s, "word ");
    EXPECT_EQ(s.document().paragraph_at(s.selection().focus)->text, cells ? "Word " : "word ");
  }
}

TEST(AutoFormatTyping, ALabelAndASpaceBeginAList) {
  struct Case {
    std::string typed;
    std::string label;  // of the first item; empty: no list is made
    bool numbered = true;
  };
  // A list begins with a first label, such as 1, a, A, i or I. "12. " and "x. " stay text, and so
  // does "1." as long as no space follows.
  const Case cases[] = {
      {"1. ", "1."},          {"1) ", "1)"},         {"a. ", "a."},         {"a) ", "a)"},
      {"A. ", "A."},          {"i. ", "i."},         {"I. ", "I."},         {"* ", "\u2022", false},
      {"- ", "-", false},     {"> ", "\u27A2", false}, {"-> ", "\u2794", false}, {"=> ", "\u21E8", false},
      {"x. ", ""},           {"12. ", ""},          {"1.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    // The label as it stands (AutoCorrect would make "i." "I."), then the
    // last character typed.
    ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", c.typed.substr(0, c.typed.size() - 1)}, {"raw", true}}));
    // Sent without `raw`, so this one character is what can start the list.
    ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", c.typed.substr(c.typed.size() - 1)}}));
    const Paragraph& p = *s.document().paragraph_at(Pos::body_start_of_block(0, 0));
    // A missing numbering and a list number of 0 both mean that the paragraph is in no list.
    if (c.label.empty()) {
      EXPECT_FALSE(p.props->numbering && p.props->numbering->num != 0);
      continue;
    }
    ASSERT_TRUE(p.props->numbering);
    EXPECT_NE(p.props->numbering->num, 0u);
    EXPECT_EQ(p.props->numbering->level, 0u);
    // The typed label is taken out of the text, since the list supplies it; the caret ends up at
    // offset 0.
    EXPECT_EQ(p.text, "");
    EXPECT_EQ(p.props->style, "ListParagraph");
    EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
    // New counters, so that the label asked for is that of the first item.
    ListCounters counters;
    const auto label = s.document().numbering->label_text(counters, p.props->numbering->num, 0);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->first, c.label);
    // One undo gives the typed text back as text.
    ASSERT_EQ(s.undo().back()->label, "AutoFormat");
    ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(s.document().paragraph_at(Pos::body_start_of_block(0, 0))->text, c.typed);
  }
}

TEST(AutoFormatTyping, SwitchesAndRawTypingMakeNoList) {
  struct Case {
    std::string typed;
    void (*setup)(Session&);
    bool raw = false;
  };
  const Case cases[] = {
      {"1. ", [](Session& s) { s.state().autocorrect.numbering = false; }},
      {"* ", [](Session& s) { s.state().autocorrect.bullets = false; }},
      {"* ", [](Session& s) { s.state().autocorrect.enabled = false; }},
      {"1. ", [](Session&) {}, true},
      {"1. ", [](Session& s) { ASSERT_TRUE(s.insert_text("x", false)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    // The last setup puts "x" into the paragraph first, so the text becomes "x1. " and the label
    // no longer stands at its start.
    c.setup(s);
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", c.typed.substr(i, 1)}, {"raw", c.raw}}));
    }
    const Paragraph& p = *s.document().paragraph_at(Pos::body_start_of_block(0, 0));
    EXPECT_FALSE(p.props->numbering && p.props->numbering->num != 0);
    // Searched for rather than compared, because of the "x" in front in the last case.
    EXPECT_NE(p.text.find(c.typed), std::string::npos);
  }
  // A second bulleted paragraph shares the first one's list; a second
  // numbered one starts a list of its own.
  for (std::string_view typed : {"* ", "1. "}) {
    SCOPED_TRACE(typed);
    // One line break gives two empty paragraphs, one for each list.
    Session two(Document::from_plain_text("\n"));
    for (std::uint32_t block : {0u, 1u}) {
      two.state().selection = Selection::collapsed_at(Pos::body_start_of_block(block, 0));
      for (char ch : typed) ASSERT_TRUE(two.execute("text.insert", JsonValue{{"text", std::string(1, ch)}}));
    }
    // Gives 0 for a paragraph in no list. Two such paragraphs would compare as equal, so both
    // numbers are checked against 0 before they are compared.
    const auto list_of = [&two](std::uint32_t block) {
      const Paragraph* p = two.document().paragraph_at(Pos::body_start_of_block(block, 0));
      return p && p->props->numbering ? p->props->numbering->num : 0u;
    };
    EXPECT_NE(list_of(0), 0u);
    EXPECT_NE(list_of(1), 0u);
    EXPECT_EQ(list_of(0) == list_of(1), typed == "* ");
  }
}

}  // namespace
}  // namespace tavix::word
