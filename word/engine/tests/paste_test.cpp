/*
 * Exercises pasting from clipboard data to the edited document: choosing among HTML, RTF, text and
 * the session's own copy, merging a parsed document's lists, styles, media and revisions, and
 * placing the result at the selection. Some tests run commands on a Session and then look at its
 * paragraphs, undo stack and UI requests; others call the merge and adjusting functions directly.
 * The tracked-move tests depend on order: change tracking must be on before the cut, because the
 * cut leaves a pending move that the next paste turns into a pair of named revisions or drops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/paste.h"
#include "word/engine/params.h"
#include "word/engine/paste_formats.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

using test::at;
using test::paragraphs;

// History is cleared after the text goes in, so that later checks of the undo stack count only the
// command under test. The caret returns to the start, and tests that paste elsewhere set their own
// selection. A failed ASSERT here leaves only this helper, not the calling test.
void fill(Session& s, std::string_view text) {
  ASSERT_TRUE(s.insert_text(text, false));
  s.clear_history();
  s.state().selection = Selection::collapsed_at(at(0, 0));
}

// Uses EXPECT because the fatal ASSERT macros can't be used in a function that returns a value.
// After a failure the caller goes on with a default JsonValue.
JsonValue run(Session& s, std::string_view id, const JsonValue& args) {
  auto r = s.execute(id, args);
  EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// Counterpart of `run` for commands that must be refused. An unexpected success gives an empty
// string, so the caller's comparison with the message fails as well.
std::string fails(Session& s, std::string_view id, const JsonValue& args) {
  auto r = s.execute(id, args);
  EXPECT_FALSE(r) << id;
  return r ? std::string() : r.error().display();
}

// The paragraph must exist, since the pointer is dereferenced without a check.
const Paragraph& para(const Document& d, std::uint32_t i) { return *d.paragraph_at(at(i, 0)); }

// ---------------------------------------------------------------------------
// Clipboard HTML

TEST(PasteHtml, FragmentOfTheClipboardHeader) {
  // Offsets count bytes from the start of the whole string, with the end excluded: 3 to 7 of
  // `Version` is `sion`. Offsets that are reversed, too large, overflowing or not numbers are
  // ignored, and the result then starts at the first `<`, or is empty without one. The header is
  // recognised by its exact case. In the check after the table, byte 46 is the second byte of the
  // two-byte character, so the fallback applies there too.
  expect_results<std::string, std::string>(html_clipboard_fragment, {
      {"<b>whole</b>", "<b>whole</b>"},
      {"Version:1\nStartFragment: 3\nEndFragment:+7\n", "sion"},
      {"Version:1\nStartFragment:3\nEndFragment:999\n<p>x</p>", "<p>x</p>"},
      {"Version:1\nStartFragment:9\nEndFragment:3\n<i>y</i>", "<i>y</i>"},
      {"Version:1\nStartFragment:x\nEndFragment:3\nno markup", ""},
      {"Version:1\nStartFragment:99999999999999999999\nEndFragment:3\n<a>", "<a>"},
      {"version:1 <p>lower case header</p>", "version:1 <p>lower case header</p>"},
  });
  // Offsets that cut a character in two are not used.
  EXPECT_EQ(html_clipboard_fragment("Version:1\nStartFragment:46\nEndFragment:47\n<p>\xC3\xA9</p>"),
            "<p>\xC3\xA9</p>");
}

TEST(PasteHtml, BlockquoteMargins) {
  struct Case {
    std::string html;
    float left, right;
  };
  // 36 stands for each side no rule sets. The shorthand runs top, right, bottom, left, so `1pt 2pt
  // 3pt 4pt` gives left 4 and right 2; with two or three values the second serves both sides.
  // Unreadable values are skipped and large ones stop at 1584. A selector list counts if it names
  // blockquote, but `blockquote p` does not. Later style blocks override single sides, even when
  // the last one is not closed.
  const Case cases[] = {
      {"<p>no style</p>", 36, 36},
      {"<style>blockquote{margin:1pt 2pt 3pt 4pt}</style>", 4, 2},
      {"<STYLE type=x><!-- p, BLOCKQUOTE { margin: 10pt } --></STYLE>", 10, 10},
      {"<style>blockquote{margin:1pt 5pt}</style>", 5, 5},
      {"<style>blockquote{margin:1pt 5pt 7pt}</style>", 5, 5},
      {"<style>blockquote{margin-left:20pt;margin-right:bogus}</style>", 20, 36},
      {"<style>blockquote{margin-left:9999pt}</style>", 1584, 36},
      {"<style>blockquote p{margin:0}</style>", 36, 36},
      {"<style>blockquote{margin:1pt}</style><style>blockquote{margin-right:3pt}", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const auto [left, right] = blockquote_margins(c.html);
    EXPECT_FLOAT_EQ(left, c.left);
    EXPECT_FLOAT_EQ(right, c.right);
  }
}

TEST(PasteHtml, PastesFormattedParagraphs) {
  Session s;
  fill(s, "AB");
  s.state().selection = Selection::collapsed_at(at(0, 1));
  run(s, "edit.paste", J(R"({"html": "<p><b>bold</b> one</p><p>two</p>", "text": "bold one\ntwo"})"));
  // The first pasted paragraph continues the text before the caret and the last one takes over the
  // text after it.
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{"Abold one", "twoB"}));
  // `char_props_at` describes the character before the offset: 1 is the old `A`, 2 is the pasted
  // `b`.
  EXPECT_EQ(para(s.document(), 0).char_props_at(2).bold, true);
  // The caret ends behind the pasted `two`, ahead of the `B` that was there before.
  EXPECT_EQ(s.selection().focus, at(1, 3));
  EXPECT_EQ(s.undo().size(), 1u);
}

TEST(PasteHtml, PastedListsPointIntoTheDocument) {
  Session s;
  run(s, "edit.paste", J(R"({"html": "<ol><li>a</li><li>b</li></ol><ul><li>c</li></ul>"})"));
  // The second list comes in after a paragraph, so that it keeps a paragraph of its own.
  run(s, "edit.paste", J(R"({"html": "<p>x</p><ol><li>d</li></ol>"})"));
  std::set<std::uint32_t> lists;
  for (const SharedBlock& h : s.document().body) {
    const Paragraph* p = h->para();
    if (!p || p->text.empty()) continue;
    SCOPED_TRACE(p->text);
    // This holds for `x` as well: it has no list in the pasted HTML, but it joins the item `c`,
    // which is numbered.
    ASSERT_TRUE(p->props->numbering);
    const std::uint32_t id = p->props->numbering->num;
    const auto& nums = s.document().numbering->nums;
    // A number copied from the pasted document without its definition would point at nothing here,
    // or at some other list.
    EXPECT_TRUE(std::any_of(nums.begin(), nums.end(), [id](const Num& n) { return n.id == id; }));
    lists.insert(id);
  }
  EXPECT_EQ(lists.size(), 3u);  // the second paste's list is a list of its own
}

TEST(PasteHtml, QuoteParagraphsBecomeIndents) {
  Session s;
  // In `0 20pt 0 30pt` the second value is the right margin and the fourth the left, hence the
  // indents of 30 on the left and 20 on the right.
  run(s, "edit.paste",
      J(R"({"html": "<style>blockquote { margin: 0 20pt 0 30pt }</style><p>a</p><blockquote>quoted</blockquote><p>b</p>"})"));
  // The middle paragraph is inserted whole, with its own properties.
  const Paragraph& p = para(s.document(), 1);
  EXPECT_EQ(p.text, "quoted");
  EXPECT_NE(p.props->style, "Quote");
  EXPECT_EQ(p.props->indent_left, 30.0f);
  EXPECT_EQ(p.props->indent_right, 20.0f);
}

TEST(PasteHtml, BlankHtmlFallsBackToTheText) {
  Session s;
  // Blank HTML doesn't count as clipboard content, so it must not win over the text that comes
  // with it.
  run(s, "edit.paste", J(R"({"html": "   ", "text": "plain"})"));
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"plain"});
  // HTML without any content counts as nothing too.
  run(s, "edit.paste", J(R"({"html": "<p> </p>", "text": "!"})"));
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"plain!"});
}

TEST(PasteHtml, OversizedMarkupIsPassedOverAndNothingChanges) {
  Session s;
  fill(s, "keep");
  // The two tags put this 7 bytes over the limit.
  const std::string big = "<p>" + std::string(kPasteMarkupBytesMax, 'x') + "</p>";
  const Document before = s.document();
  // An ordinary paste skips a format that is too large and then finds nothing else to use. Paste
  // Special, further down, names the offending format instead, whether or not `as` is given.
  EXPECT_EQ(fails(s, "edit.paste", JsonValue{{"html", big}}), "the clipboard is empty");
  EXPECT_EQ(fails(s, "edit.paste", JsonValue{{"rtf", "{\\rtf1 " + big + "}"}}), "the clipboard is empty");
  EXPECT_EQ(fails(s, "edit.pasteSpecial", JsonValue{{"html", big}, {"as", "html"}}),
            "bad parameters: `html` is larger than 16 MB");
  // The content isn't RTF at all, yet the message is about its size, so the size is checked first.
  EXPECT_EQ(fails(s, "edit.pasteSpecial", JsonValue{{"rtf", big}}), "bad parameters: `rtf` is larger than 16 MB");
  EXPECT_EQ(fails(s, "edit.pasteSpecial", JsonValue{{"text", big}}), "bad parameters: `text` is larger than 16 MB");
  EXPECT_EQ(fails(s, "edit.pasteSpecial", JsonValue{{"picture", std::string(kPastePictureBytesMax + 1, 'A')}}),
            "bad parameters: `picture` is larger than 96 MB");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"keep"});
  EXPECT_TRUE(s.undo().empty());
  // Without `as` Paste Special normally opens its dialog; a refused size must prevent that too.
  EXPECT_TRUE(s.ui_requests().empty());
}

TEST(PasteRtf, PastesAndRefusesDamagedRtf) {
  Session s;
  // Blanks ahead of the opening brace don't keep the data from being recognised as RTF.
  run(s, "edit.paste", J(R"({"rtf": "  {\\rtf1\\ansi {\\b strong} text\\par}"})"));
  EXPECT_EQ(paragraphs(s)[0], "strong text");
  EXPECT_EQ(para(s.document(), 0).char_props_at(1).bold, true);
  // Not RTF: with a text it is the text that is pasted.
  Session t;
  run(t, "edit.paste", J(R"({"rtf": "{\\nope}", "text": "plain"})"));
  EXPECT_EQ(paragraphs(t), std::vector<std::string>{"plain"});
}

TEST(PasteRtf, NotesAndCommentsOfThePasteAreLeftOut) {
  Session s;
  const std::size_t parts = s.document().parts.size();
  run(s, "edit.paste",
      J(R"({"rtf": "{\\rtf1 a{\\footnote note}b{\\*\\atnauthor X}\\chatn{\\*\\annotation said}c\\par}"})"));
  EXPECT_EQ(paragraphs(s)[0], "abc");
  // Notes and comments have to go on every side: no reference left among the inline objects, no
  // added part and no comment in the document. A reference that stayed behind would point at
  // content that was never brought over.
  for (const InlineObject& o : para(s.document(), 0).objects) {
    EXPECT_FALSE(o.is<InlineObject::NoteRef>() || o.is<InlineObject::CommentEnd>());
  }
  EXPECT_EQ(s.document().parts.size(), parts);
  EXPECT_TRUE(s.document().comments.empty());
}

// ---------------------------------------------------------------------------
// Paste Special

TEST(PasteSpecial, OpensTheDialogWithTheFormatsThatHaveData) {
  Session s;
  // Without `as` the command pastes nothing; it answers the available formats and asks the UI to
  // open the dialog, even when there are none.
  EXPECT_EQ(run(s, "edit.pasteSpecial", JsonValue::object()), J(R"({"formats": []})"));
  ASSERT_EQ(s.ui_requests().size(), 1u);
  EXPECT_EQ(s.ui_requests()[0], J(R"({"open": "pasteSpecial", "formats": []})"));
  // Emptied so that index 0 below is the request of the second call.
  s.state().ui_requests.clear();
  // The text looks like HTML, so `html` is offered on the strength of `text` alone. The `html`
  // argument is a number and is ignored, and the request passes on only the data that could be
  // used.
  EXPECT_EQ(run(s, "edit.pasteSpecial", J(R"({"text": "<b>x</b>", "picture": "AAA", "html": 5})")),
            J(R"({"formats": ["html", "picture", "text"]})"));
  EXPECT_EQ(s.ui_requests()[0],
            J(R"({"open": "pasteSpecial", "formats": ["html", "picture", "text"], "text": "<b>x</b>", "picture": "AAA"})"));
}

TEST(PasteSpecial, EntriesLabelEachFormat) {
  // Entries keep the order they are given in, and an id the table doesn't know serves as its own
  // label.
  const std::vector<std::string> given{"text", "png"};
  EXPECT_EQ(paste_format_entries(given),
            J(R"([{"id": "text", "label": "Unformatted Text"}, {"id": "png", "label": "png"}])"));
  std::vector<std::string> all;
  for (const PasteFormat& f : paste_formats()) all.emplace_back(f.id);
  EXPECT_EQ(paste_format_entries(all), J(R"~([{"id": "formatted", "label": "Formatted Text"},
                                            {"id": "rtf", "label": "Rich Text Format (RTF)"},
                                            {"id": "html", "label": "HTML Format"},
                                            {"id": "picture", "label": "Picture"},
                                            {"id": "text", "label": "Unformatted Text"}])~"));
  // The command answers the format names alone and lists them in the
  // table's order.
  Session s;
  EXPECT_EQ(run(s, "edit.pasteSpecial", J(R"({"text": "{\\rtf1 x}", "picture": "AAA"})")),
            J(R"({"formats": ["rtf", "picture", "text"]})"));
}

TEST(PasteSpecial, FormatsAndErrors) {
  struct Case {
    std::string args, result_or_error;
    bool ok;
  };
  // `as` ignores case and accepts `Plain` for text, and RTF may arrive in the `text` argument.
  // Unlike an ordinary paste, an explicit choice never falls back: a missing format is an error
  // that lists what is available, and damaged RTF is reported.
  const Case cases[] = {
      {R"({"as": "HTML", "html": "<p>h</p>"})", "html", true},
      {R"({"as": "Plain", "text": "a\r\nb"})", "text", true},
      {R"({"as": "rtf", "text": "  {\\rtf1 r}"})", "rtf", true},
      {R"({"as": "doc"})", "bad parameters: unknown format `doc` (formatted, rtf, html, picture or text)", false},
      {R"({"as": "rtf", "text": "not rtf"})", "the clipboard has no rtf content (available: text)", false},
      {R"({"as": "text"})", "the clipboard is empty", false},
      {R"({"as": "rtf", "rtf": "{\\nope"})", "bad RTF: ", false},
      {R"({"as": "formatted", "text": "other"})", "the clipboard has no formatted content (available: text)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    auto r = s.execute("edit.pasteSpecial", J(c.args));
    if (c.ok) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ((*r)["pastedAs"], c.result_or_error);
      EXPECT_EQ(s.undo().size(), 1u);
    } else {
      ASSERT_FALSE(r);
      // Only the start is compared, because the RTF case gives just the prefix and the parser's
      // own message follows it.
      EXPECT_TRUE(r.error().display().starts_with(c.result_or_error)) << r.error().display();
      EXPECT_TRUE(s.undo().empty());
      EXPECT_EQ(paragraphs(s), std::vector<std::string>{""});
    }
  }
}

TEST(PasteSpecial, FormattedPastesTheOwnCopy) {
  Session s;
  fill(s, "copy me");
  // Selects `copy`, the first four characters; the caret then moves to the end, so the paste
  // yields `copy mecopy`.
  s.state().selection = Selection{at(0, 0), at(0, 4)};
  const JsonValue copied = run(s, "edit.copy", JsonValue::object());
  s.state().selection = Selection::collapsed_at(at(0, 7));
  // `keep` is another name for `formatted`. The copied text is handed back as the clipboard text,
  // to go with the copy the session holds.
  const JsonValue r = run(s, "edit.pasteSpecial", JsonValue{{"as", "keep"}, {"text", copied["text"]}});
  EXPECT_EQ(r["pastedAs"], "formatted");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"copy mecopy"});
  // No clipboard data is passed here, so both formats come from what the session itself copied.
  EXPECT_EQ(run(s, "edit.pasteSpecial", JsonValue::object())["formats"], J(R"(["formatted", "text"])"));
}

// ---------------------------------------------------------------------------
// Merging a pasted document

Document list_source() {
  Document src;
  Numbering& n = src.numbering.mut();
  // The references are crossed on purpose: list 4 uses definition 9, which is second, and list 5
  // uses definition 7, which is first. Renumbering that matched by position instead of by id would
  // show up.
  n.abstracts = {AbstractNum{7, {}, {Level{}}, {}, {}, {}}, AbstractNum{9, {}, {Level{}}, {}, {}, {}}};
  n.nums = {Num{4, 9, {}, {}}, Num{5, 7, {}, {}}};
  src.body.clear();
  // There is no list 6, so the third paragraph has a dangling reference.
  for (std::uint32_t num : {4u, 5u, 6u}) {
    Paragraph p = Paragraph::from_text("item", CharProps{});
    p.props.mut().numbering = NumRef{num, 0};
    src.body.push_back(Block::shared(std::move(p)));
  }
  return src;
}

TEST(PasteMerge, ListsAreRenumberedIntoTheDocument) {
  Session s;
  // The exact ids below hold only if the session starts without any list definitions.
  ASSERT_TRUE(s.document().numbering->abstracts.empty());
  Fragment f = merge_pasted_document(s, list_source());
  const Numbering& n = *s.document().numbering;
  ASSERT_EQ(n.abstracts.size(), 2u);
  // Definitions are numbered from 0, but lists from 1, as 0 is what a paragraph gets when its list
  // is unknown.
  EXPECT_EQ(n.abstracts[0].id, 0u);
  EXPECT_EQ(n.abstracts[1].id, 1u);
  ASSERT_EQ(n.nums.size(), 2u);
  EXPECT_EQ(n.nums[0].id, 1u);
  EXPECT_EQ(n.nums[0].abstract_id, 1u);  // was 9
  EXPECT_EQ(n.nums[1].id, 2u);
  EXPECT_EQ(n.nums[1].abstract_id, 0u);  // was 7
  ASSERT_EQ(f.blocks.size(), 3u);
  // The paragraphs follow their lists: 4 became 1 and 5 became 2.
  EXPECT_EQ(f.blocks[0].para()->props->numbering->num, 1u);
  EXPECT_EQ(f.blocks[1].para()->props->numbering->num, 2u);
  EXPECT_EQ(f.blocks[2].para()->props->numbering->num, 0u);  // 6 was no pasted list

  // A second paste numbers on from the largest ids.
  Fragment g = merge_pasted_document(s, list_source());
  EXPECT_EQ(s.document().numbering->abstracts[2].id, 2u);
  EXPECT_EQ(s.document().numbering->nums[2].id, 3u);
  EXPECT_EQ(g.blocks[0].para()->props->numbering->num, 3u);
}

TEST(PasteMerge, StylesOfTheSessionWin) {
  Session s;
  Document src;
  Style mine;
  mine.id = "Pasted";
  mine.name = "Pasted";
  src.styles.mut().insert_or_replace(mine);
  ASSERT_TRUE(s.document().styles->get("Normal"));
  // A copy, changed and put back, so the pasted document has a `Normal` that differs from the
  // session's in name only.
  Style normal = *src.styles->get("Normal");
  normal.name = "Changed";
  src.styles.mut().insert_or_replace(normal);
  const std::size_t before = s.document().styles->styles.size();
  merge_pasted_document(s, std::move(src));
  // Just one style is added: `Pasted` is new, and the clashing `Normal` is dropped instead of
  // replacing the session's or being renamed.
  EXPECT_EQ(s.document().styles->styles.size(), before + 1);
  EXPECT_EQ(s.document().styles->get("Normal")->name, "Normal");
  EXPECT_TRUE(s.document().styles->get("Pasted"));
}

// The paragraph holds a single picture at offset 0, so tests find it as the first object. `media`
// must match a key in the document's media map.
Paragraph picture_paragraph(std::string media, float w, float h, WrapKind wrap = WrapKind::Inline) {
  Paragraph p;
  InlineObject::Image image;
  image.media = std::move(media);
  image.w = w;
  image.h = h;
  image.float_.wrap = wrap;
  EXPECT_TRUE(p.insert_object(0, InlineObject(image), CharProps{}));
  return p;
}

TEST(PasteMerge, PicturesAreSharedRenamedAndFitted) {
  Session s;
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  // Takes the name image1.png, so the first picture with new content becomes image2.
  s.state().document.add_media(bytes, "png");  // image1.png
  Document src;
  src.media["a.b.jpeg"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9, 9});
  // `same` and `twin` have the bytes the session already stores. Both are pointed at image1.png,
  // so only `a.b.jpeg` adds an entry and the total is 2.
  src.media["same"] = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  src.media["twin"] = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  src.body.clear();
  src.body.push_back(Block::shared(picture_paragraph("a.b.jpeg", 900, 450)));
  src.body.push_back(Block::shared(picture_paragraph("same", 4000, 2)));
  src.body.push_back(Block::shared(picture_paragraph("twin", 900, 450, WrapKind::Square)));
  Fragment f = merge_pasted_document(s, std::move(src));
  EXPECT_EQ(s.document().media.size(), 2u);
  const auto image = [&](std::size_t i) { return *f.blocks[i].para()->objects[0].as<InlineObject::Image>(); };
  // The extension is what follows the last dot of the pasted name.
  EXPECT_EQ(image(0).media, "image2.jpeg");
  // An inline picture that is too wide shrinks to 468 in proportion: 450 * 468 / 900 = 234.
  EXPECT_FLOAT_EQ(image(0).w, 468);
  EXPECT_FLOAT_EQ(image(0).h, 234);
  EXPECT_EQ(image(1).media, "image1.png");
  // In proportion the height would be 2 * 468 / 4000, about 0.23, so it is raised to the minimum
  // of 1.
  EXPECT_FLOAT_EQ(image(1).h, 1);
  EXPECT_EQ(image(2).media, "image1.png");
  EXPECT_FLOAT_EQ(image(2).w, 900);  // floating pictures keep their size
}

TEST(PasteMerge, RevisionsAreShiftedAndSectionsLoseTheirHeaders) {
  Session s;
  // Ten revisions in the session make 10 the amount by which pasted revision indexes move.
  for (int i = 0; i < 10; ++i) s.state().document.revisions.push_back(Revision{RevisionKind::insert, "x", "d", {}});
  Document src;
  for (int i = 0; i < 5; ++i) src.revisions.push_back(Revision{RevisionKind::remove, "src", "d", {}});
  Paragraph p = Paragraph::from_text("ab", CharProps{});
  // Index 3 exists among the five pasted revisions and becomes 13. Index 7 does not, so its mark
  // is removed; shifted to 17 it would lie beyond the merged table of 15.
  ASSERT_TRUE(p.format_range(0, 1, [](CharProps& c) { c.ins = 3; }));
  ASSERT_TRUE(p.format_range(1, 2, [](CharProps& c) { c.ins = 7; }));
  p.mark.mut().del = 4;
  SectionProps section;
  // These numbers refer to headers and footers of the pasted document and would mean something
  // else, or nothing, in the session. The merge clears them along with the title page flag, but
  // keeps page measurements such as the width.
  section.headers.default_ = 5;
  section.footers.first = 6;
  section.title_page = true;
  section.page_w = 500;
  p.section = section;
  src.body.clear();
  src.body.push_back(Block::shared(std::move(p)));
  Fragment f = merge_pasted_document(s, std::move(src));
  EXPECT_EQ(s.document().revisions.size(), 15u);
  EXPECT_EQ(s.document().revisions[13].author, "src");
  const Paragraph& q = *f.blocks[0].para();
  EXPECT_EQ(q.char_props_at(1).ins, 13u);
  EXPECT_FALSE(q.char_props_at(2).ins);
  EXPECT_EQ(q.mark->del, 14u);
  ASSERT_TRUE(q.section);
  EXPECT_FALSE(q.section->headers.default_);
  EXPECT_FALSE(q.section->footers.first);
  EXPECT_FALSE(q.section->title_page);
  EXPECT_FLOAT_EQ(q.section->page_w, 500);
}

// ---------------------------------------------------------------------------
// Adjusters

TEST(PasteAdjusters, MergeFormattingKeepsEmphasisAndLinks) {
  Paragraph p = Paragraph::from_text("link", CharProps{});
  ASSERT_TRUE(p.format_range(0, 4, [](CharProps& c) {
    c.bold = true;
    c.link = "https://example.org";
    c.size = 30;
    c.underline = Underline::None;
  }));
  CharProps caret;
  caret.italic = true;
  caret.size = 11;
  ParaProps dest;
  dest.indent_left = 12;
  const std::uint64_t rev = p.rev;
  // Bold and the link survive from the pasted text and italic is added from the caret. The size
  // comes from the caret, 11 in place of 30, and the paragraph properties come from `dest`.
  merge_formatting(p, dest, caret);
  const CharProps& c = p.char_props_at(0);
  EXPECT_EQ(c.bold, true);
  EXPECT_EQ(c.italic, true);
  EXPECT_EQ(c.link, "https://example.org");
  EXPECT_EQ(c.size, 11);
  // An explicit `Underline::None` is not emphasis, so it is dropped and the field is unset again.
  EXPECT_FALSE(c.underline);
  EXPECT_EQ(p.props->indent_left, 12.0f);
  // The revision counter has to change whenever the paragraph does.
  EXPECT_NE(p.rev, rev);
}

TEST(PasteAdjusters, QuoteToIndentsKeepsOwnIndents) {
  Paragraph p = Paragraph::from_text("q", CharProps{});
  p.props.mut().style = "Quote";
  p.props.mut().indent_left = 10;
  // The left indent of 10 is the paragraph's own and beats the 20 passed in; the right one is
  // unset and takes the 30.
  quote_to_indents(p, 20, 30);
  EXPECT_FALSE(p.props->style);
  EXPECT_EQ(p.props->indent_left, 10.0f);
  EXPECT_EQ(p.props->indent_right, 30.0f);
  Paragraph other = Paragraph::from_text("o", CharProps{});
  // The style id is compared with its case, so `quote` is a different style and is left alone.
  other.props.mut().style = "quote";
  quote_to_indents(other, 20, 30);
  EXPECT_EQ(other.props->style, "quote");
}

TEST(PasteAdjusters, RevisionShiftBounds) {
  // An index below the limit is moved by the base, 3 + 10 = 13. The limit itself is already out of
  // range, a sum past UINT32_MAX gives no value instead of wrapping round, and a result of 0 is a
  // real index, not an absent one.
  expect_calls<std::uint32_t, std::uint32_t, std::uint32_t, std::optional<std::uint32_t>>(
      [&](std::uint32_t limit, std::uint32_t base, std::uint32_t r) { return RevisionShift{limit, base}.apply(r); }, {
      {5, 10, 3, 13u}, {5, 10, 7, std::nullopt}, {5, 10, 5, std::nullopt}, {5, UINT32_MAX, 1, std::nullopt}, {1, 0, 0, 0u},
  });
}

TEST(PasteAdjusters, TrackedPasteMarksRunsAndNewMarks) {
  Session s;
  fill(s, "XY");
  s.state().document.settings.track_changes = true;
  s.state().selection = Selection::collapsed_at(at(0, 1));
  run(s, "edit.paste", J(R"({"html": "<p>one</p><p>two</p>"})"));
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{"Xone", "twoY"}));
  const Paragraph& first = para(s.document(), 0);
  const Paragraph& second = para(s.document(), 1);
  // Offset 1 is the old `X` and offset 2 the first pasted character. In the second paragraph 1 to
  // 3 are `two` and 4 is the old `Y`.
  EXPECT_FALSE(first.char_props_at(1).ins);
  ASSERT_TRUE(first.char_props_at(2).ins);
  const std::uint32_t rev = *first.char_props_at(2).ins;
  EXPECT_EQ(second.char_props_at(1).ins, rev);
  EXPECT_FALSE(second.char_props_at(4).ins);
  // The paste split one paragraph into two. The first mark is new and shares the revision of the
  // text; the second is the original mark and must not be tracked, or rejecting the paste would
  // take it away too.
  EXPECT_EQ(first.mark->ins, rev);
  EXPECT_FALSE(second.mark->ins);
}

// ---------------------------------------------------------------------------
// Tracked moves

TEST(TrackedMoves, WholeSentences) {
  // Counts as whole when the text contains a paragraph break, or has more than one word and ends
  // in an end mark. Closing quotes, brackets and blanks after the mark are skipped. Blanks, quotes
  // or an ellipsis alone are not a sentence.
  expect_results<std::string, bool>(is_whole_sentence, {
      {"Hello world.", true},
      {"Hello", false},
      {"Yes.", false},
      {"He said \u201CStop now.\u201D ", true},
      {"a whole\nparagraph", true},
      {"  \u00A0", false},
      {"Why not?)", true},
      {"\u2026", false},
      {"Wait for it\u2026", true},
      {"\u201D\u2019", false},
  });
}

// With change tracking on, the cut text stays in the paragraph as a deletion, so offsets after it
// don't shift. A whole sentence also leaves a pending move for the next paste.
void cut_range(Session& s, Pos a, Pos b) {
  s.state().selection = Selection{a, b};
  run(s, "edit.cut", JsonValue::object());
}

TEST(TrackedMoves, CutAndPasteBecomeOneMove) {
  Session s;
  fill(s, "Hello world. Next\rthere");
  s.state().document.settings.track_changes = true;
  cut_range(s, at(0, 0), at(0, 12));
  ASSERT_TRUE(s.pending_move());
  // The end of the second paragraph, `there`, so that source and destination are in different
  // paragraphs.
  s.state().selection = Selection::collapsed_at(at(1, 5));
  run(s, "edit.paste", JsonValue::object());
  const SharedVec<Revision>& revs = s.document().revisions;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < revs.size(); ++i) {
    if (revs[i].move_name) names.push_back(*revs[i].move_name);
  }
  // The cut and the paste each have a revision, and the shared name is what ties the two together.
  EXPECT_EQ(names, (std::vector<std::string>{"move1", "move1"}));
  EXPECT_TRUE(has_move_revisions(s.document()));
  EXPECT_FALSE(s.pending_move());
  EXPECT_EQ(move_names_in_range(s.document(), at(1, 5), at(1, 6), std::nullopt), std::set<std::string>{"move1"});
  // The change list shows both ends as a move, named, not as a deletion
  // and an insertion.
  const JsonValue changes = run(s, "review.changes", JsonValue::object());
  ASSERT_EQ(changes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(changes[i]["kind"], i == 0 ? "moveFrom" : "moveTo");
    EXPECT_EQ(changes[i]["move"], "move1");
    EXPECT_EQ(changes[i]["description"], i == 0 ? "Moved from" : "Moved to");
    EXPECT_EQ(changes[i]["text"], "Hello world.");
  }

  // Accepting the destination removes the source.
  auto accepted = resolve_move_partners(s, {"move1"}, true);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{" Next", "thereHello world."}));
  EXPECT_FALSE(para(s.document(), 1).char_props_at(6).ins);

  // A second move gets the next name.
  cut_range(s, at(1, 5), at(1, 17));
  s.state().selection = Selection::collapsed_at(at(0, 0));
  run(s, "edit.paste", JsonValue::object());
  EXPECT_EQ(*s.document().revisions[s.document().revisions.size() - 1].move_name, "move2");
}

// "Hello world." cut and pasted after "Next": one tracked move.
void move_first_sentence_to_the_end(Session& s) {
  fill(s, "Hello world. Next");
  s.state().document.settings.track_changes = true;
  cut_range(s, at(0, 0), at(0, 12));
  // Offset 17 is still the end of `Next`, because the tracked cut left its 12 characters in place.
  s.state().selection = Selection::collapsed_at(at(0, 17));
  run(s, "edit.paste", JsonValue::object());
}

TEST(TrackedMoves, RejectingRestoresTheSource) {
  Session s;
  move_first_sentence_to_the_end(s);
  // Rejecting removes the pasted copy and clears the deletion mark on the source, which brings
  // back the original text exactly.
  ASSERT_TRUE(resolve_move_partners(s, {"move1"}, false));
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"Hello world. Next"});
  EXPECT_FALSE(para(s.document(), 0).char_props_at(0).del);
}

TEST(TrackedMoves, ReviewingOneHalfResolvesItsPartner) {
  // review.accept and review.reject on the pasted half settle the cut half too.
  struct Case {
    const char* command;
    std::vector<std::string> want;
  };
  const Case cases[] = {{"review.accept", {" NextHello world."}}, {"review.reject", {"Hello world. Next"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Session s;
    move_first_sentence_to_the_end(s);
    ASSERT_TRUE(has_move_revisions(s.document()));
    // Covers just the pasted sentence, 12 characters from 17 to 29. The cut half lies outside the
    // selection and can only be settled through its move name.
    s.state().selection = Selection{at(0, 17), at(0, 29)};
    run(s, c.command, JsonValue::object());
    EXPECT_EQ(paragraphs(s), c.want);
    EXPECT_FALSE(has_move_revisions(s.document()));
  }
}

TEST(TrackedMoves, NoMoveForPartsOrOtherText) {
  struct Case {
    std::string what;
    std::uint64_t a, b;
    std::string paste;  // empty: the clipboard
    bool author_changes;
  };
  // The first two cuts are not whole sentences: `Hello` lacks an end mark and `Next.` is a single
  // word. The other two do cut a sentence, but the paste brings different text or the user name
  // changes in between.
  const Case cases[] = {
      {"no end mark", 0, 5, "", false},
      {"one word", 13, 18, "", false},
      {"other text pasted", 0, 12, "different", false},
      {"author changed", 0, 12, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    fill(s, "Hello world. Next.");
    s.state().document.settings.track_changes = true;
    cut_range(s, at(0, c.a), at(0, c.b));
    if (c.author_changes) s.set_user_name("Someone Else");
    s.state().selection = Selection::collapsed_at(at(0, 18));
    run(s, "edit.paste", c.paste.empty() ? JsonValue::object() : JsonValue{{"text", c.paste}});
    EXPECT_FALSE(has_move_revisions(s.document()));
    // Whatever the reason, the paste also uses up the pending move, so a later paste can't be
    // paired with this cut.
    EXPECT_FALSE(s.pending_move());
  }
}

TEST(TrackedMoves, MoveNamesCountOnlyWhereTheBodyUsesThem) {
  Document d;
  // A named entry in the revision table is not enough on its own. It counts once text in the body
  // refers to it, here through index 0, which is a valid revision and not a sign for none.
  d.revisions.push_back(Revision{RevisionKind::insert, "a", "d", "move1"});
  EXPECT_FALSE(has_move_revisions(d));
  ASSERT_TRUE(Block::make_mut(d.body[0]).para()->insert_text(0, "x", [] {
    CharProps c;
    c.ins = 0;
    return c;
  }()));
  EXPECT_TRUE(has_move_revisions(d));
}

TEST(PasteControls, ContentLockedControlRefusesThePaste) {
  Session s;
  Document& d = s.state().document;
  ContentControl control = ContentControl::make(ControlKind{ControlKind::RichText{}});
  control.lock = ControlLock::ContentLocked;
  ASSERT_TRUE(d.insert_text(at(0, 0), "x", CharProps{}));
  ASSERT_TRUE(d.insert_object(at(0, 1), InlineObject::ControlStart{Boxed<ContentControl>::make(control)}, CharProps{}));
  // The control's start object takes three bytes of the paragraph text, 1 to 4, so `abc` runs from
  // 4 to 7 and the end object goes in at 7.
  ASSERT_TRUE(d.insert_text(at(0, 4), "abc", CharProps{}));
  ASSERT_TRUE(d.insert_object(at(0, 7), InlineObject::ControlEnd{}, CharProps{}));
  // The direct edits above must not count when the undo stack is checked after the refused paste.
  s.clear_history();
  const std::string before = d.paragraph_at(at(0, 0))->text;
  // Between `a` and `b`, inside the locked control.
  s.state().selection = Selection::collapsed_at(at(0, 5));
  for (std::string_view id : {"edit.paste", "edit.pasteMerge"}) {
    SCOPED_TRACE(id);
    // Two paragraphs would have to split the locked one. The refusal must come before any change,
    // so neither the text nor the undo stack may show a trace of it.
    auto r = s.execute(id, J(R"({"html": "<p>one</p><p>two</p>"})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), kControlContentsLocked);
    EXPECT_EQ(s.document().paragraph_at(at(0, 0))->text, before);
    EXPECT_TRUE(s.undo().empty());
  }
}

}  // namespace
}  // namespace tavix::word
