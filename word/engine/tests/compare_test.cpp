// Document comparison: keys, the bounded edit script, tokens, and the
// compare and combine commands that turn a revised version into tracked
// changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/compare.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

JsonValue compare_J(std::string_view text) { return JsonValue::parse(text); }

// The body's runs as (text, mark): "" plain, "+" inserted, "-" deleted.
std::vector<std::pair<std::string, std::string>> compare_runs(const Document& doc, std::uint32_t block) {
  // A path that names no paragraph gives an empty list, which fails the comparison with any
  // expected block that has runs, instead of crashing the test.
  std::vector<std::pair<std::string, std::string>> out;
  const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), {block});
  if (!p) return out;
  // Runs store only a length, so this byte offset is carried from run to run to cut each one's
  // text out of the paragraph.
  std::uint64_t at = 0;
  for (const word::Run& r : p->runs) {
    // Insertion is tested first, so a run carrying both marks would be reported as "+".
    const std::string mark = r.props->ins ? "+" : r.props->del ? "-" : "";
    out.emplace_back(p->text.substr(at, r.len), mark);
    at += r.len;
  }
  return out;
}

using RunMarks = std::vector<std::pair<std::string, std::string>>;

// A flag that is on means such differences count, so the text stays as it is. Switching it off
// folds the text, so that two versions differing only in that respect get equal keys.
TEST(CompareKeys, NormalisedTexts) {
  expect_calls<const char*, bool, bool, std::string, std::string>(
      [&](const char*, bool case_changes, bool white_space, const std::string& in) {
        return normalize_compare_text({case_changes, white_space}, in);
      },
      {
      {"both on: a plain copy", true, true, " A\tB  c ", " A\tB  c "},
      {"white space off: runs become one space", true, false, "  A\t\nB \u00A0 c\u3000", "A B c"},
      {"white space off: only blanks", true, false, " \t\u2028 ", ""},
      {"white space off: U+FFFC stays", true, false, "a \uFFFC b", "a \uFFFC b"},
      {"white space off: U+200B is no space", true, false, "a\u200Bb", "a\u200Bb"},
      {"case off", false, true, "Hello WORLD", "hello world"},
      {"case off: a final sigma", false, true, "ΟΔΟΣ", "οδος"},
      {"case off: sigma inside a word", false, true, "ΣΑΣ", "σας"},
      {"case off: dotted capital I", false, true, "\u0130", "i\u0307"},
  });
}

// The clipboard pane's one-line preview shares the white-space rule of the keys.
TEST(CompareKeys, ClipboardPreview) {
  // The lengths sit on both sides of the 120-character limit. 60 + 1 + 59 makes exactly 120, so in
  // the last case the whole words fit and the ellipsis stands for the dropped "more"; the
  // 121-character word is cut inside itself.
  const std::string w120(120, 'w'), w121(121, 'w');
  const std::string w60(60, 'a'), w59(59, 'b');
  expect_calls<const char*, std::string, std::string>(
      [&](const char*, const std::string& in) { return clipboard_item_preview(in); }, {
      {"empty", "", ""},
      {"separators only", " \t\uFFFC\u3000\uFFFC ", ""},
      {"white space collapses", "  a\tb\n\u00A0c\u3000d  ", "a b c d"},
      {"U+FFFC separates and vanishes at the ends", "\uFFFCx\uFFFCy\uFFFC", "x y"},
      {"U+200B is ordinary", "a\u200Bb", "a\u200Bb"},
      {"a word of 120 characters whole", w120, w120},
      {"a word of 121 characters cut", w121, w120 + "\u2026"},
      {"exactly 120 and a further word", w60 + " " + w59 + " more", w60 + " " + w59 + " \u2026"},
  });
}

// A one-cell table holding "x" must not pair with a paragraph reading "x", or the edit script
// would call two different kinds of block equal.
TEST(CompareKeys, TablesDifferFromParagraphs) {
  BlockList blocks;
  blocks.push_back(Block::shared(Paragraph::from_text("x", {})));
  Table t = Table::new_grid(1, 1, 400);
  // The cell's blocks are replaced so that it holds exactly one paragraph, with the same text as
  // the one above.
  t.rows[0].cells[0].blocks = {Block::shared(Paragraph::from_text("x", {}))};
  blocks.push_back(Block::shared(std::move(t)));
  const auto keys = comparison_texts(blocks, {});
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], "x");
  // The length 8 is spelled out because the key begins with a NUL: built from the bare literal,
  // the string would end there and be empty. The bytes are NUL, "table", NUL and "x", so 1 + 5 + 1
  // + 1.
  EXPECT_EQ(keys[1], std::string("\0table\0x", 8));
}

// The operations rebuild both lists: equal takes a key from each side, the other two take one from
// their own side. In {a, a} against {a, a, a} the common prefix uses up the original, so nothing
// is left for a suffix to match twice and the third key is an insertion.
TEST(CompareScript, DiffOfKeyLists) {
  using V = std::vector<std::string>;
  using O = std::vector<EditOp>;
  constexpr auto E = EditOp::equal, D = EditOp::original_only, I = EditOp::revised_only;
  expect_calls<const char*, V, V, O>([&](const char*, const V& a, const V& b) { return compare_edit_script(a, b); }, {
      {"equal", {"a", "b"}, {"a", "b"}, {E, E}},
      {"both empty", {}, {}, {}},
      {"all inserted", {}, {"a", "b"}, {I, I}},
      {"all deleted", {"a"}, {}, {D}},
      {"a change in the middle: the original side first", {"a", "x", "c"}, {"a", "y", "c"}, {E, D, I, E}},
      {"prefix and suffix never overlap", {"a", "a"}, {"a", "a", "a"}, {E, E, I}},
      {"a common middle", {"x", "m", "y"}, {"p", "m", "q"}, {D, I, E, D, I}},
  });
}

TEST(CompareScript, MiddlesPastTheWindowStayBounded) {
  // 5000 distinct keys against 5000 others sharing nothing: the window
  // takes 4000 of each, the rest is deleted and inserted whole.
  std::vector<std::string> a, b;
  // The prefixes "a" and "b" keep the two sides from sharing a key by accident.
  for (int i = 0; i < 5000; ++i) {
    a.push_back("a" + std::to_string(i));
    b.push_back("b" + std::to_string(i));
  }
  // The shared last key checks that a common ending is still matched although the middle before it
  // is larger than the window.
  a.push_back("end");
  b.push_back("end");
  const auto script = compare_edit_script(a, b);
  std::size_t d = 0, ins = 0, e = 0;
  // The nested conditional picks the counter that the increment applies to, so one pass tallies
  // the three operations.
  for (EditOp op : script) (op == EditOp::equal ? e : op == EditOp::original_only ? d : ins)++;
  // 4000 deletions come from the window and 1000 from the rest; the insertions add up in the same
  // way.
  EXPECT_EQ(d, 5000u);
  EXPECT_EQ(ins, 5000u);
  EXPECT_EQ(e, 1u);
  EXPECT_EQ(script.back(), EditOp::equal);
}

TEST(CompareScript, Tokens) {
  // A word token takes one following space with it. The second of two spaces therefore becomes a
  // token of its own, and joining the tokens gives the text back.
  EXPECT_EQ(compare_tokens("one two  three", false), (std::vector<std::string>{"one ", "two ", " ", "three"}));
  // A tab does not end a token, so "a" and "b" stay together.
  EXPECT_EQ(compare_tokens("a\tb ", false), (std::vector<std::string>{"a\tb "}));
  EXPECT_TRUE(compare_tokens("", false).empty());
  // Character tokens follow code points, not bytes: "é" takes two bytes and "€" three, and neither
  // is split.
  EXPECT_EQ(compare_tokens("aé€", true), (std::vector<std::string>{"a", "é", "€"}));
}

// Each case gives the expected number of changes and the marked runs block by block. A deletion
// next to its replacement counts as one change, so "two" becoming "six" gives 1, while a replaced
// word plus two deleted paragraphs give 3.
TEST(CompareCommand, MarksTheDifferences) {
  struct Case {
    const char* name;
    std::string original;
    JsonValue args;
    std::uint64_t changes;
    std::vector<RunMarks> blocks;
  };
  // With caseChanges off the texts count as equal, yet the result shows the revised spelling. In
  // the last case the path cannot be read, so the command succeeds only if `text` is taken before
  // any file is opened.
  const Case cases[] = {
      {"identical", "One two.\nThree.", compare_J(R"({"text": "One two.\nThree."})"), 0,
       {{{"One two.", ""}}, {{"Three.", ""}}}},
      {"a word differs",
       "one two three",
       compare_J(R"({"text": "one six three"})"),
       1,
       {{{"one ", ""}, {"two ", "-"}, {"six ", "+"}, {"three", ""}}}},
      {"a word differs, compared by character",
       "one two three",
       compare_J(R"({"text": "one six three", "level": "character"})"),
       1,
       {{{"one ", ""}, {"two", "-"}, {"six", "+"}, {" three", ""}}}},
      {"letter case only, with caseChanges off", "Hello there",
       compare_J(R"({"text": "HELLO THERE", "caseChanges": false})"), 0, {{{"HELLO THERE", ""}}}},
      {"three paragraphs become one",
       "a b\nc\nd",
       compare_J(R"({"text": "a x"})"),
       3,
       {{{"a ", ""}, {"b", "-"}, {"x", "+"}}, {{"c", "-"}}, {{"d", "-"}}}},
      {"a paragraph added", "a\nc", compare_J(R"({"text": "a\nb\nc"})"), 1, {{{"a", ""}}, {{"b", "+"}}, {{"c", ""}}}},
      {"text wins over path", "a", compare_J(R"({"text": "a", "path": "/nonexistent/file.docx"})"), 0,
       {{{"a", ""}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(Document::from_plain_text(c.original));
    // The count is taken before the command, so the checks below look at the records it adds,
    // whatever the new document started with.
    const std::size_t revisions = s.document().revisions.size();
    auto r = s.execute("review.compare", c.args);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["changes"], c.changes);
    EXPECT_EQ((*r)["author"], "Pennavelo User");
    EXPECT_EQ((*r)["notHonoured"], JsonValue::array());
    // Two records for every call: the insertion, then the deletion.
    ASSERT_EQ(s.document().revisions.size(), revisions + 2);
    // The order matters because the records are found by position: the insertion at the old count,
    // the deletion one after it. Both are there even when nothing differs.
    EXPECT_EQ(s.document().revisions[revisions].kind, RevisionKind::insert);
    EXPECT_EQ(s.document().revisions[revisions + 1].kind, RevisionKind::remove);
    // Deleted paragraphs stay in the body as marked blocks, so three paragraphs compared with one
    // still give three blocks.
    ASSERT_EQ(s.document().body.size(), c.blocks.size());
    for (std::uint32_t b = 0; b < c.blocks.size(); ++b) EXPECT_EQ(compare_runs(s.document(), b), c.blocks[b]) << b;
    EXPECT_EQ(s.selection(), Selection::collapsed_at(s.document().story_start(StoryRef::body())));
  }
}

// Character level is asked for, but paragraphs of 2505 characters are compared by word. By
// character, "tail" and "tall" would differ in one letter; here the whole word is deleted and
// inserted.
TEST(CompareCommand, LongParagraphsCompareByWord) {
  std::string a(2500, 'a'), b = a;
  a += " tail";
  b += " tall";
  Session s(Document::from_plain_text(a));
  auto r = s.execute("review.compare", JsonValue{{"text", b}, {"level", "character"}});
  ASSERT_TRUE(r);
  // The first 2501 characters are the long word and the space that belongs to its token.
  EXPECT_EQ(compare_runs(s.document(), 0), (RunMarks{{a.substr(0, 2501), ""}, {"tail", "-"}, {"tall", "+"}}));
}

TEST(CompareCommand, FormattingChangesOfEqualText) {
  Document revised_doc = Document::from_plain_text("Bold here");
  // The block is made private before it is edited, and the range 0 to 4 covers "Bold", so the two
  // documents differ in formatting and not in text.
  ASSERT_TRUE(Block::make_private(revised_doc.body[0]).para()->format_range(0, 4, [](CharProps& p) { p.bold = true; }));
  // Text given to the command has no formatting: the marking is tried on
  // the session with a revised document that has.
  Session s(Document::from_plain_text("Bold here"));
  CompareRequest request;
  request.revised = revised_doc;
  request.author = "Ann";
  request.date = "2026-01-01T00:00:00Z";
  // The formatting difference alone counts as one change.
  EXPECT_EQ(compare_into_session(s, request), 1u);
  const Paragraph* p = s.document().paragraph_at_path(StoryRef::body(), {0});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->runs[0].props->fmt_change);
  // The same request with formatting off finds nothing to mark, which shows that the change above
  // came from the formatting and not from the text.
  request.formatting = false;
  Session off(Document::from_plain_text("Bold here"));
  EXPECT_EQ(compare_into_session(off, request), 0u);
}

// Failed calls come first, and one check after them shows that text and file path survived them
// all. The later successful calls run on the same session, so their order matters: the one that
// clears the path comes last.
TEST(CompareCommand, ArgumentsAndErrors) {
  Session s(Document::from_plain_text("Keep me."));
  s.state().file_path = "/tmp/kept.docx";
  const std::string before = s.document().story_text(StoryRef::body());
  struct Case {
    const char* args;
    std::string error;
  };
  // A `text` that is not a string counts as absent, so the number 5 gives the same message as no
  // arguments at all.
  const Case cases[] = {
      {"{}", "bad parameters: `path` or `text` of the revised document is required"},
      {R"({"text": 5})", "bad parameters: `path` or `text` of the revised document is required"},
      {R"({"text": "x", "showIn": "elsewhere"})", R"(bad parameters: `showIn` is "original", "revised" or "new")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("review.compare", compare_J(c.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
  }
  // An unreadable file is reported as a failure and not as bad parameters, by both commands.
  for (const char* id : {"review.compare", "review.combine"}) {
    auto unreadable = s.execute(id, compare_J(R"({"path": "/nonexistent/revised.docx"})"));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind(), SessionError::Kind::failed);
  }
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before);
  EXPECT_EQ(s.file_path(), "/tmp/kept.docx");

  // Options that are not honoured are listed in order; the author is trimmed.
  auto r = s.execute("review.combine",
                     compare_J(R"({"text": "Keep me.", "fields": false, "moves": 1, "tables": true, "author": "  Bea "})"));
  ASSERT_TRUE(r) << r.error().display();
  // The list has an order of its own: "moves" comes first although "fields" was passed first.
  // `tables` set to true is not reported.
  EXPECT_EQ((*r)["notHonoured"], compare_J(R"(["moves", "fields"])"));
  EXPECT_EQ((*r)["author"], "Bea");
  EXPECT_EQ(s.document().revisions.back().author, "Bea");
  EXPECT_EQ(s.file_path(), "/tmp/kept.docx");
  // Shown in a new document: untitled.
  ASSERT_TRUE(s.execute("review.compare", compare_J(R"({"text": "Keep me.", "showIn": "new", "author": " "})")));
  EXPECT_FALSE(s.file_path());
  // An author of blanks is empty once trimmed, and the default name takes its place.
  EXPECT_EQ(s.document().revisions.back().author, "Pennavelo User");
}

TEST(CompareCommand, FilesForTheOriginalAndTheRevisedVersion) {
  // The process id in the directory name keeps test processes that run at the same time out of
  // each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("tavix_compare_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const char* text) {
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the command reads it.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  const std::string original = write("original.txt", "alpha beta\ngamma\n");
  const std::string revised = write("revised.txt", "alpha delta\ngamma\n");
  // With `original` given, the session's own text is not a side of the comparison; it is there to
  // be replaced and then brought back by undo.
  Session s(Document::from_plain_text("the session's own text"));
  s.state().file_path = "/tmp/mine.docx";
  auto r = s.execute("review.compare", JsonValue{{"path", revised}, {"original", original}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["changes"], 1);
  EXPECT_EQ(compare_runs(s.document(), 0), (RunMarks{{"alpha ", ""}, {"beta", "-"}, {"delta", "+"}}));
  EXPECT_FALSE(s.file_path());  // an original file makes the result untitled
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "the session's own text");
  std::filesystem::remove_all(dir);
}

TEST(CompareCommand, OneUndoStepTakesItBack) {
  Session s(Document::from_plain_text("one two\nthree"));
  // A copy of the document is kept, since the session's own one is changed by the command.
  const Document before = s.document();
  // The revised text changes a word and also adds a paragraph, so a single undo step has to take
  // back several edits.
  ASSERT_TRUE(s.execute("review.compare", compare_J(R"({"text": "one six\nfour\nthree"})")));
  EXPECT_NE(s.document().story_text(StoryRef::body()), before.story_text(StoryRef::body()));
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before.story_text(StoryRef::body()));
  // The revision records must go with the text, or undo would leave two behind.
  EXPECT_EQ(s.document().revisions.size(), before.revisions.size());
}

}  // namespace
}  // namespace tavix::word
