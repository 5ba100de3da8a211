/*
 * Drives the editing session through its command ids, as a user interface would, and checks what
 * copy, cut, paste, the Spike, the format painter, multi-step undo and Go to leave behind. Small
 * helpers load plain paragraphs, set the selection straight in the session state and run a command
 * that is expected to succeed or to fail. The tests then read the body, the clipboard, the undo
 * stacks and the UI requests from that same state. Offsets are bytes within a paragraph, and an
 * inline object takes three of them, which explains most of the position numbers.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/detail/paste.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

using test::at;
using test::paragraphs;

// A session whose body holds the paragraphs, the caret at the start.
void fill(Session& s, std::initializer_list<std::string_view> paras) {
  std::string text;
  for (std::string_view p : paras) {
    // The separator is added once some text has been gathered, so an empty string works as a later
    // paragraph but would vanish as the first one: {"A B C", ""} gives two paragraphs, {"", "A"}
    // just one.
    if (!text.empty()) text += '\r';
    text += p;
  }
  // A failed ASSERT leaves this helper, not the test that called it, so the test would run on with
  // whatever body the session has.
  ASSERT_TRUE(s.insert_text(text, false));
  // Dropping the insert step lets tests count undo entries from zero, such as the single step
  // expected after pasting all items.
  s.clear_history();
  s.state().selection = Selection::collapsed_at(at(0, 0));
}

// A failing command is reported with its id and error text, and the null value returned then lets
// the test go on to its other checks.
JsonValue run(Session& s, std::string_view id, std::string_view args = "{}") {
  auto r = s.execute(id, J(args));
  EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// Returns the displayed error so that callers can compare the exact wording. When the command
// unexpectedly succeeds the result is an empty string, so the caller's comparison fails as well.
std::string fails(Session& s, std::string_view id, std::string_view args = "{}") {
  auto r = s.execute(id, J(args));
  EXPECT_FALSE(r) << id;
  return r ? std::string() : r.error().display();
}

// Writes the state directly, with `a` as the anchor and `b` as the focus. No command runs, so
// nothing is recorded or adjusted on the way.
void select(Session& s, Pos a, Pos b) { s.state().selection = Selection{a, b}; }

// One paragraph, `text`, its first `count` characters given `format` (a
// formatting command); the caret at `caret`.
void fill_formatted(Session& s, std::string_view text, std::uint64_t count, std::string_view format,
                    std::uint64_t caret) {
  // The range has to be selected while the format command runs, and the caret is placed last
  // because that selection would otherwise remain for the test.
  fill(s, {text});
  select(s, at(0, 0), at(0, count));
  run(s, format);
  s.state().selection = Selection::collapsed_at(at(0, caret));
}

// Goes through the real command, so each call also feeds the pane's item list. Tests that need the
// command's answer run edit.copy themselves.
void copy(Session& s, Pos a, Pos b) {
  select(s, a, b);
  run(s, "edit.copy");
}

TEST(Clipboard, CopyOfACollapsedSelectionChangesNothing) {
  Session s;
  fill(s, {"alpha beta"});
  copy(s, at(0, 0), at(0, 5));
  // An empty range at offset 2 stands in for a bare caret. The earlier copy of "alpha" must
  // survive in all three places: the plain text, the item list and the formatted fragment.
  select(s, at(0, 2), at(0, 2));
  const JsonValue r = run(s, "edit.copy");
  EXPECT_EQ(r, J(R"({"text": ""})"));
  EXPECT_EQ(s.state().clipboard.text, "alpha");
  EXPECT_EQ(s.state().clipboard.items.size(), 1u);
  ASSERT_TRUE(s.state().internal_clipboard);
  EXPECT_EQ(fragment_text(*s.state().internal_clipboard), "alpha");
}

TEST(Clipboard, CopyReturnsTextAndHtml) {
  Session s;
  fill(s, {"alpha beta", "gamma"});
  // The range runs from "beta" over the paragraph end to the end of "gamma"; the break comes back
  // as one '\n' in the text.
  select(s, at(0, 6), at(1, 5));
  const JsonValue r = run(s, "edit.copy");
  EXPECT_EQ(r["text"], "beta\ngamma");
  ASSERT_TRUE(r.contains("html"));
  const std::string html = r["html"].get<std::string>();
  EXPECT_TRUE(html.starts_with("<meta charset=\"utf-8\">")) << html;
  EXPECT_NE(html.find("beta"), std::string::npos);
  EXPECT_NE(html.find("gamma"), std::string::npos);
  EXPECT_FALSE(r.contains("mathml"));
}

TEST(Clipboard, OneEquationAloneIsAlsoMathml) {
  Session s;
  fill(s, {"  x"});
  InlineObject::Equation eq;
  eq.linear = "a+b";
  eq.display = true;
  // Inserted between the two spaces, the equation gives a paragraph of 1 + 3 + 1 + 1 = 6 bytes, so
  // offset 5 lies just before the "x" and offset 6 after it.
  ASSERT_TRUE(s.state().document.insert_object(at(0, 1), InlineObject(eq), CharProps{}));
  // " " equation " " "x": the equation with spaces, then with the letter.
  copy(s, at(0, 0), at(0, 5));
  // The selection left by the helper is copied a second time to get at the answer. Spaces around
  // the equation do not count as other content, so MathML is still offered.
  JsonValue r = run(s, "edit.copy");
  ASSERT_TRUE(r.contains("mathml")) << r.dump();
  const std::string mathml = r["mathml"].get<std::string>();
  EXPECT_TRUE(mathml.starts_with("<math")) << mathml;
  EXPECT_TRUE(mathml.ends_with("</math>")) << mathml;
  EXPECT_NE(mathml.find("display=\"block\""), std::string::npos);
  // Taking in the letter as well makes the selection more than one equation, and the MathML form
  // is left out.
  select(s, at(0, 0), at(0, 6));
  r = run(s, "edit.copy");
  EXPECT_FALSE(r.contains("mathml"));
}

TEST(Clipboard, ItemsAreDedupedCappedAndNewestFirst) {
  Session s;
  fill(s, {"one two three"});
  copy(s, at(0, 0), at(0, 3));
  copy(s, at(0, 0), at(0, 3));
  EXPECT_EQ(s.state().clipboard.items.size(), 1u);
  copy(s, at(0, 4), at(0, 7));
  // Repeating a copy is merged just with the newest item. Here "one" is already in the list but
  // "two" lies on top of it, so a third item is added and the order becomes one, two, one.
  copy(s, at(0, 0), at(0, 3));
  ASSERT_EQ(s.state().clipboard.items.size(), 3u);
  EXPECT_EQ(s.state().clipboard.items[0].text, "one");
  EXPECT_EQ(s.state().clipboard.items[1].text, "two");

  Session many;
  std::string text;
  // Two-digit numbers keep each word at three letters plus a space, so word i starts at byte i *
  // 4: the last copy, i = 24, takes bytes 96 to 99, "w34".
  for (int i = 0; i < 30; ++i) text += "w" + std::to_string(i + 10) + " ";
  fill(many, {text});
  // 25 different copies are one more than the list holds, which pushes out exactly the first.
  for (int i = 0; i < 25; ++i) copy(many, at(0, i * 4), at(0, i * 4 + 3));
  ASSERT_EQ(many.state().clipboard.items.size(), kClipboardItemsMax);
  EXPECT_EQ(many.state().clipboard.items.front().text, "w34");
  EXPECT_EQ(many.state().clipboard.items.back().text, "w11");  // w10, the oldest, dropped

  const JsonValue list = run(many, "edit.clipboardItems");
  ASSERT_EQ(list.size(), 24u);
  EXPECT_EQ(list[0], J(R"({"index": 0, "preview": "w34", "chars": 3, "objects": 0})"));
}

TEST(Clipboard, ItemRowsCountEachObjectAsOneCharacter) {
  Session s;
  fill(s, {"abc"});
  // The second offset counts in the text as the first insert left it: "a" is 1 byte, the picture 3
  // and "b" 1, so 5 lies between "b" and "c".
  for (std::uint32_t off : {1u, 5u}) {
    InlineObject::Image image;
    image.media = s.state().document.add_media(std::vector<std::uint8_t>{1, 2, 3}, "png");
    image.w = image.h = 20;
    ASSERT_TRUE(s.state().document.insert_object(at(0, off), InlineObject(std::move(image)), CharProps{}));
  }
  // a, picture, b, picture, c: the picture markers take three bytes each.
  copy(s, at(0, 0), at(0, 9));
  // Bytes 1 to 4 are the first picture's marker alone. It counts as one character and one object,
  // while the preview leaves the marker out and is therefore empty.
  copy(s, at(0, 1), at(0, 4));
  const JsonValue list = run(s, "edit.clipboardItems");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["chars"], 1);
  EXPECT_EQ(list[0]["objects"], 1);
  EXPECT_EQ(list[0]["preview"], "");
  // Three letters and two pictures make 5, although the copied text is 9 bytes long.
  EXPECT_EQ(list[1]["chars"], 5);
  EXPECT_EQ(list[1]["objects"], 2);
}

TEST(Clipboard, OversizedCopyReplacesTheClipboardButAddsNoItem) {
  // The five bytes of text count double and five units cost 256 each: 10 + 1280 = 1290.
  EXPECT_EQ(clipboard_size_estimate("ab\ncd", 2, 1), 2u * 5 + 256u * (1 + 2 + 1 + 1));
  // With the largest possible counts the sum has to stop at the top of the range. If it wrapped
  // round, a huge copy could come out as a small number and slip under the limits.
  EXPECT_EQ(clipboard_size_estimate(std::string_view(), SIZE_MAX, SIZE_MAX), UINT64_MAX);
  Session s;
  // The text alone counts 4,200,000 in the estimate, which is too much for one item, while the
  // items of 2,000,001 bytes in the next test are accepted.
  fill(s, {std::string(2'100'000, 'x'), "small"});
  copy(s, at(1, 0), at(1, 5));
  copy(s, at(0, 0), at(0, 2'100'000));
  // The pane keeps the earlier "small", but the clipboard's text and fragment already hold the big
  // copy, so an ordinary paste is not bound by the item limit.
  ASSERT_EQ(s.state().clipboard.items.size(), 1u);
  EXPECT_EQ(s.state().clipboard.items[0].text, "small");
  EXPECT_EQ(s.state().clipboard.text.size(), 2'100'000u);
  ASSERT_TRUE(s.state().internal_clipboard);
  EXPECT_EQ(fragment_text(*s.state().internal_clipboard).size(), 2'100'000u);
}

TEST(Clipboard, TotalSizeDropsOldItemsButNeverTheLast) {
  ClipboardState c;
  const std::string big(2'000'000, 'b');  // 4,000,512 units each
  // The digit at the end makes the texts differ, because equal copies in a row would merge into
  // one item. It also shows which ones were kept: '7' is the newest.
  for (int i = 0; i < 8; ++i) add_clipboard_item(c, Fragment::from_text(big + char('0' + i)), big + char('0' + i));
  EXPECT_EQ(c.items.size(), 6u);  // 6 x 4,000,514 <= 25,165,824 < 7 x
  EXPECT_EQ(c.items.front().text.back(), '7');
}

TEST(Clipboard, PasteOfTheOwnCopyKeepsFormatting) {
  Session s;
  fill(s, {"bold plain"});
  select(s, at(0, 0), at(0, 4));
  run(s, "format.bold");
  const JsonValue copied = run(s, "edit.copy");
  s.state().selection = Selection::collapsed_at(at(0, 10));
  // The text handed in equals the session's own copy, so the formatted fragment is pasted in place
  // of the bare text. That is how bold survives a trip through an outside clipboard that carries
  // text.
  run(s, "edit.paste", JsonValue{{"text", copied["text"]}}.dump());
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"bold plainbold"});
  // The pasted word fills bytes 10 to 14, so offset 12 falls inside it.
  EXPECT_EQ(s.document().paragraph_at(at(0, 0))->char_props_at(12).bold, true);
  EXPECT_EQ(s.selection().focus, at(0, 14));

  // Another text is pasted as plain text, at the caret's format.
  run(s, "edit.paste", R"({"text": "xy"})");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"bold plainboldxy"});
}

TEST(Clipboard, PasteWithNothingFails) {
  Session s;
  EXPECT_EQ(fails(s, "edit.paste"), "the clipboard is empty");
  EXPECT_EQ(fails(s, "edit.pasteText"), "the clipboard is empty");
  // An empty `text` counts as nothing to paste, the same as no argument on a fresh session.
  EXPECT_EQ(fails(s, "edit.pasteMerge", R"({"text": ""})"), "the clipboard is empty");
  // Refused pastes must not leave a step that would undo nothing.
  EXPECT_TRUE(s.undo().empty());
}

TEST(Clipboard, PasteTextSplitsEveryLineEnd) {
  Session s;
  // "\r\n" is one line end, not two. Splitting at both characters would put an empty paragraph
  // between "a" and "b".
  run(s, "edit.pasteText", R"({"text": "a\r\nb\nc\rd"})");
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{"a", "b", "c", "d"}));
  copy(s, at(0, 0), at(1, 1));
  // An explicit empty text is refused even though the session holds a copy. Leaving the argument
  // out is what falls back to that copy, as the next paste shows.
  EXPECT_EQ(fails(s, "edit.pasteText", R"({"text": ""})"), "the clipboard is empty");
  s.state().selection = Selection::collapsed_at(at(3, 1));
  run(s, "edit.pasteText");
  // The copy "a", break, "b" goes in after "d": its first line joins the paragraph at the caret
  // and its second becomes a new one.
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{"a", "b", "c", "da", "b"}));
}

TEST(Clipboard, CutDeletesOrMarksAsDeleted) {
  Session s;
  fill(s, {"keep cut"});
  select(s, at(0, 4), at(0, 8));
  EXPECT_EQ(run(s, "edit.cut")["text"], " cut");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"keep"});
  s.state().selection = Selection::collapsed_at(at(0, 0));
  // The "not available" prefix shows that the command was refused for the state of the session,
  // not for its arguments.
  EXPECT_EQ(fails(s, "edit.cut"), "not available: edit.cut: nothing is selected");

  Session tracked;
  fill(tracked, {"keep cut"});
  // With tracking on, a cut still fills the clipboard, but the characters stay in the paragraph
  // with a deletion mark. Offset 6 lies inside the cut word at 5 to 8.
  tracked.state().document.settings.track_changes = true;
  select(tracked, at(0, 5), at(0, 8));
  EXPECT_EQ(run(tracked, "edit.cut")["text"], "cut");
  EXPECT_EQ(paragraphs(tracked), std::vector<std::string>{"keep cut"});
  EXPECT_TRUE(tracked.document().paragraph_at(at(0, 0))->char_props_at(6).del.has_value());
}

TEST(Clipboard, UndoOfACutKeepsTheClipboard) {
  Session s;
  fill(s, {"abc def"});
  select(s, at(0, 0), at(0, 3));
  run(s, "edit.cut");
  run(s, "edit.undo");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"abc def"});
  // The clipboard is not part of what undo restores, so the cut text can be pasted again after the
  // undo brought the original back.
  EXPECT_EQ(s.state().clipboard.text, "abc");
  s.state().selection = Selection::collapsed_at(at(0, 7));
  run(s, "edit.paste");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"abc defabc"});
}

TEST(Clipboard, SpikeCollectsAndInsertsOnce) {
  Session s;
  fill(s, {"one and two", "XY"});
  EXPECT_EQ(fails(s, "edit.insertSpike"), "not available: edit.insertSpike: the Spike is empty");
  select(s, at(0, 0), at(0, 3));
  run(s, "edit.spike");
  EXPECT_EQ(paragraphs(s)[0], " and two");
  // The first spike removed "one", so " and two" is left and "two" now sits at bytes 5 to 8.
  select(s, at(0, 5), at(0, 8));
  run(s, "edit.spike");
  ASSERT_TRUE(s.autotext().contains("Spike"));
  EXPECT_EQ(s.state().autotext["Spike"].blocks.size(), 3u);  // one, two, and the closing paragraph
  s.state().selection = Selection::collapsed_at(at(1, 1));
  run(s, "edit.insertSpike");
  // The closing paragraph in the entry is what separates "two" from the "Y" behind the caret, so
  // the insert into "XY" yields three paragraphs.
  EXPECT_EQ(paragraphs(s), (std::vector<std::string>{" and ", "Xone", "two", "Y"}));
  // Inserting empties the Spike, and a second insert is refused as at the start of the test.
  EXPECT_FALSE(s.autotext().contains("Spike"));
  EXPECT_EQ(fails(s, "edit.insertSpike"), "not available: edit.insertSpike: the Spike is empty");
  // Spiking goes past the clipboard: neither of the two pieces appears as an item.
  EXPECT_TRUE(s.state().clipboard.items.empty());
}

TEST(Clipboard, SpikingAWholeParagraphAddsNoSecondEmptyParagraph) {
  Session s;
  fill(s, {"first", "second", "end"});
  // A selection that ends at the start of the next paragraph includes the paragraph mark. The
  // entry then already has its closing paragraph, giving 2 blocks where a further one would make
  // 3.
  select(s, at(0, 0), at(1, 0));
  run(s, "edit.spike");
  EXPECT_EQ(s.state().autotext["Spike"].blocks.size(), 2u);  // "first" and its paragraph mark
}

// Two spiked pieces, each with its own picture and its own text box, come
// back with their own, before and after a save.
TEST(Clipboard, SpikedPiecesKeepTheirOwnPicturesAndTextBoxes) {
  Session s;
  fill(s, {"A", "B", "end"});
  Document& doc = s.state().document;
  // The two pictures differ in both content and length, so a mix-up of media between the pieces
  // shows in the comparison.
  const std::vector<std::uint8_t> red{1, 2, 3}, blue{4, 5, 6, 7};
  for (std::uint32_t i = 0; i < 2; ++i) {
    InlineObject::Image image;
    image.media = doc.add_media(i == 0 ? red : blue, "png");
    image.w = image.h = 20;
    ASSERT_TRUE(doc.insert_object(at(i, 1), InlineObject(std::move(image)), CharProps{}));
    InlineObject::Shape box;
    box.w = box.h = 40;
    box.story = doc.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text(i == 0 ? "one" : "two").body));
    // The box follows the picture's marker: 1 byte of "A" plus 3 gives offset 4, and the paragraph
    // ends at 7. The checker relies on this order, picture first.
    ASSERT_TRUE(doc.insert_object(at(i, 4), InlineObject(std::move(box)), CharProps{}));
  }
  s.clear_history();
  // "A" + picture + box in each of the first two paragraphs: spike both.
  select(s, at(0, 0), at(0, 7));
  run(s, "edit.spike");
  select(s, at(1, 0), at(1, 7));
  run(s, "edit.spike");
  ASSERT_EQ(s.state().autotext["Spike"].parts.size(), 2u);
  // Spiking up to offset 7 leaves the two paragraph marks in place, so "end" is still the third
  // paragraph.
  s.state().selection = Selection::collapsed_at(at(2, 3));
  run(s, "edit.insertSpike");

  // Looks media and text box stories up by the ids stored in the inserted objects, so it tests the
  // links and not just the presence of the data. Its ASSERTs leave the lambda alone, which is why
  // it returns nothing.
  const auto check = [](const Document& d) {
    // The picture and the box of each inserted piece, in order.
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> found;
    // Emptied paragraphs have no objects and add nothing to the list, so the two pairs come from
    // the inserted pieces.
    for (const SharedBlock& b : d.body) {
      const Paragraph* p = b->para();
      if (!p) continue;
      std::optional<std::vector<std::uint8_t>> picture;
      for (const InlineObject& o : p->objects) {
        if (const auto* image = o.as<InlineObject::Image>()) {
          const auto it = d.media.find(image->media);
          ASSERT_NE(it, d.media.end()) << image->media;
          picture = *it->second;
        } else if (const auto* shape = o.as<InlineObject::Shape>()) {
          ASSERT_TRUE(shape->story);
          ASSERT_TRUE(picture);
          found.emplace_back(*picture, d.story_text(StoryRef::of_part(*shape->story)));
        }
      }
    }
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(found[0].second, "one");
    EXPECT_EQ(found[1].first, (std::vector<std::uint8_t>{4, 5, 6, 7}));
    EXPECT_EQ(found[1].second, "two");
  };
  check(s.document());
  // The same check after writing and reading a .docx shows that the ids still lead to the right
  // picture and story once they have gone through the file.
  const std::optional<Document> back = test::docx_round_trip(s.document());
  ASSERT_TRUE(back);
  check(*back);
}

// The Spike and the clipboard last while the session opens other documents:
// what they hold keeps its own pictures, also where the next document uses
// the same picture names for others.
TEST(Clipboard, SpikeAndClipboardCarryTheirPicturesIntoAnotherDocument) {
  // Builds "P" followed by one picture, 4 bytes in all. The name check makes sure that the three
  // documents really clash: each calls its own picture image1.png.
  const auto document_with = [](std::vector<std::uint8_t> bytes) {
    Document doc = Document::from_plain_text("P");
    InlineObject::Image image;
    image.media = doc.add_media(std::move(bytes), "png");
    image.w = image.h = 10;
    EXPECT_EQ(image.media, "image1.png");
    EXPECT_TRUE(doc.insert_object(at(0, 1), InlineObject(std::move(image)), CharProps{}));
    return doc;
  };
  const std::vector<std::uint8_t> red{1, 1, 1}, green{2, 2}, blue{3};
  const auto pictures = [](const Session& s) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const SharedBlock& b : s.document().body) {
      const Paragraph* p = b->para();
      if (!p) continue;
      for (const InlineObject& o : p->objects) {
        if (const auto* image = o.as<InlineObject::Image>()) {
          const auto it = s.document().media.find(image->media);
          // A picture without data is listed as an empty entry, so a lost one shows as a mismatch
          // in the comparison and does not crash the test.
          out.push_back(it != s.document().media.end() && it->second ? *it->second : std::vector<std::uint8_t>{});
        }
      }
    }
    return out;
  };
  Session s(document_with(red));
  select(s, at(0, 0), at(0, 4));
  run(s, "edit.spike");
  s.load_document(document_with(green));
  select(s, at(0, 0), at(0, 4));
  // Copying comes before spiking, since the spike takes the picture out of the body and would
  // leave nothing to copy.
  run(s, "edit.copy");
  run(s, "edit.spike");
  s.load_document(document_with(blue));
  s.state().selection = Selection::collapsed_at(at(0, 4));
  run(s, "edit.insertSpike");
  run(s, "edit.paste");
  // Blue is the document's own picture. The Spike then gives red and green in the order they were
  // collected, across two loads, and the paste adds the copied green behind them.
  EXPECT_EQ(pictures(s), (std::vector<std::vector<std::uint8_t>>{blue, red, green, green}));
  // The incoming pictures must get other names here. Reusing image1.png would change the picture
  // the document already shows.
  EXPECT_EQ(*s.document().media.at("image1.png"), blue);
}

TEST(Clipboard, SpikeUnderTrackingKeepsTheTextAsDeleted) {
  Session s;
  fill(s, {"one two"});
  s.state().document.settings.track_changes = true;
  select(s, at(0, 4), at(0, 7));
  // Tracking changes what the spike does to the body, not what it collects: the word stays with a
  // deletion mark and the Spike entry is made all the same.
  run(s, "edit.spike");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"one two"});
  EXPECT_TRUE(s.document().paragraph_at(at(0, 0))->char_props_at(5).del.has_value());
  EXPECT_TRUE(s.autotext().contains("Spike"));
}

TEST(Clipboard, PaneIndexArgument) {
  Session s;
  fill(s, {"A B C"});
  copy(s, at(0, 0), at(0, 1));
  copy(s, at(0, 2), at(0, 3));
  copy(s, at(0, 4), at(0, 5));
  // One row per refused argument: the JSON passed and the full error expected from both the paste
  // and the delete command.
  struct Case {
    std::string args, error;
  };
  const Case cases[] = {
      {R"({"index": -1})", "bad parameters: `index` (number, 0 = newest) is required"},
      {R"({"index": "0"})", "bad parameters: `index` (number, 0 = newest) is required"},
      {R"({})", "bad parameters: `index` (number, 0 = newest) is required"},
      {R"({"index": -0.5})", "bad parameters: `index` (number, 0 = newest) is required"},
      {R"({"index": 3})", "bad parameters: no clipboard item 3 (there are 3)"},
      {R"({"index": 1e300})", "bad parameters: no clipboard item 18446744073709551615 (there are 3)"},
  };
  // Neither command may touch the list when it refuses, or the "there are 3" in later rows would
  // no longer hold. A negative fraction is refused rather than rounded to 0, and 1e300 is held at
  // the largest 64-bit number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(fails(s, "edit.pasteClipboardItem", c.args), c.error);
    EXPECT_EQ(fails(s, "edit.deleteClipboardItem", c.args), c.error);
  }
  s.state().selection = Selection::collapsed_at(at(0, 5));
  // Fractions are cut off, so 1.9 means item 1. Counting from the newest the list is C, B, A,
  // which makes that "B".
  run(s, "edit.pasteClipboardItem", R"({"index": 1.9})");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"A B CB"});
  // Plain Paste still pastes the newest copy.
  run(s, "edit.paste");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"A B CBC"});
  EXPECT_EQ(s.state().clipboard.items.size(), 3u);
}

TEST(Clipboard, PasteAllInsertsOldestFirst) {
  Session s;
  fill(s, {"A B C", ""});
  copy(s, at(0, 0), at(0, 1));
  copy(s, at(0, 2), at(0, 3));
  copy(s, at(0, 4), at(0, 5));
  s.state().selection = Selection::collapsed_at(at(1, 0));
  run(s, "edit.pasteAllClipboard");
  // The items follow one another without paragraph breaks, and the whole run counts as one undo
  // step.
  EXPECT_EQ(paragraphs(s)[1], "ABC");
  EXPECT_EQ(s.undo().size(), 1u);
}

TEST(Clipboard, DeleteAndClearItems) {
  Session s;
  fill(s, {"A B C"});
  copy(s, at(0, 0), at(0, 1));
  copy(s, at(0, 2), at(0, 3));
  // Index 0 is "B", the newest item; the answer is the list that remains.
  const JsonValue left = run(s, "edit.deleteClipboardItem", R"({"index": 0})");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["preview"], "A");
  EXPECT_EQ(run(s, "edit.clearClipboard"), JsonValue::array());
  for (std::string_view id : {"edit.pasteClipboardItem", "edit.pasteAllClipboard", "edit.deleteClipboardItem"}) {
    // The empty pane is reported before the index is looked at: 0 would otherwise give an error
    // about a missing item.
    EXPECT_EQ(fails(s, id, R"({"index": 0})"), "not available: " + std::string(id) + ": the Clipboard pane is empty");
  }
  // The clipboard itself still holds the last copy.
  s.state().selection = Selection::collapsed_at(at(0, 5));
  run(s, "edit.paste");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"A B CB"});
}

TEST(Clipboard, PaneVisibility) {
  Session s;
  EXPECT_EQ(run(s, "edit.clipboardPane"), J(R"({"value": true, "count": 0})"));
  // Without a value the command flips the pane, which starts hidden. With a value it sets it, so
  // asking for false twice leaves it hidden.
  EXPECT_EQ(run(s, "edit.clipboardPane"), J(R"({"value": false, "count": 0})"));
  EXPECT_EQ(run(s, "edit.clipboardPane", R"({"value": false})"), J(R"({"value": false, "count": 0})"));
}

TEST(Clipboard, MergePasteTakesTheDestinationFormat) {
  Session s;
  fill_formatted(s, "here", 4, "format.italic", 4);
  run(s, "edit.pasteMerge", R"({"text": "more"})");
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"heremore"});
  // The word added at 4 to 8 takes the italic of the text before the caret.
  EXPECT_EQ(s.document().paragraph_at(at(0, 0))->char_props_at(6).italic, true);
}

// ---------------------------------------------------------------------------
// The format painter

TEST(FormatPainter, TogglesAndPastesOnce) {
  Session s;
  fill_formatted(s, "bold plain words", 4, "format.bold", 1);
  EXPECT_EQ(run(s, "edit.formatPainter"), J(R"({"active": true})"));
  // Calling the command again while a format is held drops it, so there is nothing left to paste.
  EXPECT_EQ(run(s, "edit.formatPainter"), J(R"({"active": false})"));
  EXPECT_EQ(fails(s, "edit.pasteFormat"), "no formatting copied");

  run(s, "edit.formatPainter");
  select(s, at(0, 5), at(0, 10));
  run(s, "edit.pasteFormat");
  EXPECT_EQ(s.document().paragraph_at(at(0, 0))->char_props_at(7).bold, true);
  // A painter that is not sticky is used up by one paste and must be filled again before the next.
  EXPECT_FALSE(s.state().format_painter.char_props);
  EXPECT_EQ(fails(s, "edit.pasteFormat"), "no formatting copied");
}

TEST(FormatPainter, StickyPainterStaysAndCollapsedPaintsTheWord) {
  Session s;
  fill_formatted(s, "bold aaa bbb", 4, "format.bold", 2);
  run(s, "edit.formatPainter", R"({"sticky": true})");
  // With no selection the word around the caret is painted: "aaa" at 5 to 8 here, then "bbb" at 9
  // to 12.
  s.state().selection = Selection::collapsed_at(at(0, 6));
  run(s, "edit.pasteFormat");
  s.state().selection = Selection::collapsed_at(at(0, 10));
  run(s, "edit.pasteFormat");
  const Paragraph* p = s.document().paragraph_at(at(0, 0));
  // char_props_at answers for the character that ends at the offset, so 5 reads the space and 6
  // the first "a".
  EXPECT_NE(p->char_props_at(5).bold, true);  // the space before the word
  EXPECT_EQ(p->char_props_at(6).bold, true);
  EXPECT_EQ(p->char_props_at(12).bold, true);
  EXPECT_TRUE(s.state().format_painter.char_props);
  // Copy Formatting after a sticky painter keeps the held format too.
  run(s, "edit.copyFormat");
  EXPECT_TRUE(s.state().format_painter.sticky);
}

TEST(FormatPainter, ParagraphFormatOnlyFromAParagraphStart) {
  Session s;
  fill(s, {"centred", "other text"});
  s.state().selection = Selection::collapsed_at(at(0, 0));
  // The indent is set on the model directly, since the test needs some paragraph property to
  // follow, whichever it is. The sticky painter then allows two pastes from one pick-up.
  s.state().document.paragraph_at_or_err(StoryRef::body(), {0}).value()->props.mut().indent_left = 40;
  run(s, "edit.formatPainter", R"({"sticky": true})");
  select(s, at(1, 2), at(1, 5));
  run(s, "edit.pasteFormat");
  EXPECT_FALSE(s.document().paragraph_at(at(1, 0))->props->indent_left);
  // Starting at offset 0 is enough for the paragraph format to be applied; the selection need not
  // reach the paragraph's end.
  select(s, at(1, 0), at(1, 5));
  run(s, "edit.pasteFormat");
  EXPECT_EQ(s.document().paragraph_at(at(1, 0))->props->indent_left, 40.0f);
}

// ---------------------------------------------------------------------------
// Multi-step undo

TEST(UndoTo, CountsAndErrors) {
  Session s;
  EXPECT_EQ(fails(s, "edit.undoTo", R"({"count": 1})"), "not available: edit.undoTo: there is nothing to undo");
  for (int i = 0; i < 3; ++i) run(s, "text.newParagraph");
  expect_results<std::string, std::string>([&](const std::string& args) { return fails(s, "edit.undoTo", args); }, {
      {R"({})", "bad parameters: `count` (whole number, 1 or more) is required"},
      {R"({"count": -1})", "bad parameters: `count` (whole number, 1 or more) is required"},
      {R"({"count": "2"})", "bad parameters: `count` (whole number, 1 or more) is required"},
      {R"({"count": 0})", "bad parameters: `count` must be 1 or more"},
      {R"({"count": 0.5})", "bad parameters: `count` must be 1 or more"},
  });
  // 1.9 is cut to 1, which is also why 0.5 counts as 0 and is refused above. The depth of 2 left
  // from three steps shows that none of the refused calls undid anything.
  JsonValue r = run(s, "edit.undoTo", R"({"count": 1.9})");
  EXPECT_EQ(r["undone"], 1);
  EXPECT_EQ(r["depth"], 2);
  // A count beyond the history undoes what is left. Together with the step before, all three end
  // up on the redo stack.
  r = run(s, "edit.undoTo", R"({"count": 99})");
  EXPECT_EQ(r["undone"], 2);
  EXPECT_EQ(r["depth"], 0);
  EXPECT_EQ(paragraphs(s).size(), 1u);
  EXPECT_EQ(s.redo().size(), 3u);
}

TEST(UndoTo, StopsAtTheStepThatTurnedProtectionOn) {
  Session s;
  run(s, "text.newParagraph");
  run(s, "text.newParagraph");
  // The step is recorded before the setting changes, so undoing it would lift the protection. The
  // stack then holds two paragraphs, this step and two more.
  s.push_undo("Protect");
  // A protection that still lets the paragraphs below be typed (tracked).
  s.state().document.settings.protection = "trackedChanges";
  run(s, "text.newParagraph");
  run(s, "text.newParagraph");
  JsonValue r = run(s, "edit.undoTo", R"({"count": 5})");
  // Of the five steps asked for, the two above the protection step are undone. The next call
  // starts right at that step and is refused, leaving 3 on the stack.
  EXPECT_EQ(r["undone"], 2);
  EXPECT_EQ(fails(s, "edit.undoTo", R"({"count": 5})"),
            "not available: edit.undoTo: use Stop Protection to lift the document's protection");
  EXPECT_EQ(s.undo().size(), 3u);
}

// ---------------------------------------------------------------------------
// Go to

TEST(GoTo, ArgumentsInTheirOrder) {
  Session s;
  fill(s, {"first", "second", "third"});
  s.state().selection = Selection::collapsed_at(at(1, 3));
  run(s, "edit.goto");
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "goto"})"));
  EXPECT_EQ(s.selection().focus, at(1, 3));

  // Starting from an empty list makes it possible to see below that moving to a paragraph posts no
  // request.
  s.state().ui_requests.clear();
  run(s, "edit.goto", R"({"paragraph": 3})");
  EXPECT_EQ(s.selection().focus, at(2, 0));
  // Paragraphs count from 1. Numbers past the end go to the last one and 0 goes to the first, but
  // -1 is treated as if no target was given and opens the dialog.
  run(s, "edit.goto", R"({"paragraph": 9})");
  EXPECT_EQ(s.selection().focus, at(2, 0));
  EXPECT_TRUE(s.ui_requests().empty());
  run(s, "edit.goto", R"({"paragraph": 0})");
  EXPECT_EQ(s.selection().focus, at(0, 0));
  run(s, "edit.goto", R"({"paragraph": -1})");
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "goto"})"));

  s.state().selection = Selection::collapsed_at(at(2, 2));
  // The unusable page number is passed over and the bookmark is tried next; `_top` leads to the
  // start of the document.
  run(s, "edit.goto", R"({"page": -1, "bookmark": "_top"})");
  EXPECT_EQ(s.selection().focus, at(0, 0));
  EXPECT_EQ(fails(s, "edit.goto", R"({"bookmark": "Missing"})"), "no bookmark `Missing`");
}

TEST(GoTo, PagesClampAndScroll) {
  Session s;
  std::string text;
  for (int i = 0; i < 120; ++i) text += "line " + std::to_string(i) + "\r";
  ASSERT_TRUE(s.insert_text(text, false));
  const std::size_t pages = s.layout()->pages.size();
  // The clamping checks below need a last page that is not also the first.
  ASSERT_GE(pages, 2u);
  s.state().ui_requests.clear();
  run(s, "edit.goto", R"({"page": 0})");
  EXPECT_EQ(s.selection().focus, at(0, 0));
  EXPECT_EQ(s.ui_requests().back(), J(R"({"scrollTo": "caret"})"));
  // Page arguments count from 1 while pointer_page counts from 0, so the last page is pages - 1
  // here and page 2 is 1 at the end of the test.
  run(s, "edit.goto", R"({"page": 999})");
  EXPECT_EQ(s.pointer_page(), pages - 1);
  const Pos last_page = s.selection().focus;
  EXPECT_GT(last_page.path[0], 0u);
  // A relative move past either end stops at the first or last page: the caret stays where it was
  // here, and -500 leads back to the start.
  run(s, "edit.goto", R"({"pageBy": 1})");
  EXPECT_EQ(s.selection().focus, last_page);
  run(s, "edit.goto", R"({"pageBy": -500})");
  EXPECT_EQ(s.selection().focus, at(0, 0));
  EXPECT_EQ(s.pointer_page(), 0u);
  run(s, "edit.goto", R"({"pageBy": 1.0, "page": 2})");  // a float pageBy is passed over
  EXPECT_EQ(s.pointer_page(), 1u);
}

}  // namespace
}  // namespace tavix::word
