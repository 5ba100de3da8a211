/*
 * Exercises Paragraph editing: inserting, deleting, formatting, splitting and joining. Text is
 * UTF-8 and offsets count bytes; runs cover the text by length, and each inline object is tied to
 * a three-byte U+FFFC marker in the text, the n-th marker to the n-th object. Edits therefore have
 * to keep text, runs and objects in step, which expect_invariants and the object checks verify.
 * The rev id changes with an edit and stays when nothing changed, and same_content compares
 * paragraphs without it.
 */
#include "word/doc/para.h"
#include "word/doc/tests/char_props_fixtures.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

namespace tavix::word {
namespace {

using fixtures::bold;
using fixtures::italic;

// The four run invariants, checked after every case.
void expect_invariants(const Paragraph& p) {
  // Adds up the run lengths, so after each run it is the byte offset where that run ends. That
  // offset must fall between characters, and the last one must equal the text size.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    EXPECT_GT(p.runs[i].len, 0u);
    total += p.runs[i].len;
    EXPECT_TRUE(p.is_boundary(total));
    if (i > 0) {
      // Equal neighbours should have been merged into one run.
      EXPECT_FALSE(p.runs[i].props == p.runs[i - 1].props);
    }
  }
  EXPECT_EQ(total, p.text.size());
}

InlineObject bookmark(const char* name) { return InlineObject{InlineObject::BookmarkStart{name}}; }

TEST(Paragraph, NewAndFromText) {
  Paragraph p;
  EXPECT_TRUE(p.text.empty());
  EXPECT_TRUE(p.runs.empty());
  EXPECT_FALSE(p.section);
  // Addresses are compared because default properties would be equal by value anyway; an empty
  // paragraph must answer with its own mark.
  EXPECT_EQ(&p.char_props_at(0), &*p.mark);

  // The marker is stripped from plain text, since it would have no object behind it. The literal
  // is split because "\xBC" followed by "c" would read as one longer hex escape.
  auto q = Paragraph::from_text("ab\xEF\xBF\xBC" "c", bold());
  EXPECT_EQ(q.text, "abc");
  ASSERT_EQ(q.runs.size(), 1u);
  EXPECT_EQ(q.runs[0].len, 3u);
  auto e = Paragraph::from_text("", bold());
  EXPECT_TRUE(e.runs.empty());
  // With no text there is no run to hold the properties, so the mark takes them.
  EXPECT_EQ(e.mark, bold());
  EXPECT_NE(p.rev, q.rev);
}

TEST(Paragraph, BadOffsetsChangeNothing) {
  struct Case {
    const char* name;
    std::function<std::expected<void, EditError>(Paragraph&)> op;
    std::uint64_t bad;
  };
  // Typing "x" at `off`.
  const auto insert_x_at = [](std::uint64_t off) {
    // insert_text returns the number of bytes inserted; this drops the count so that it fits the
    // common signature.
    return [off](Paragraph& p) -> std::expected<void, EditError> {
      auto r = p.insert_text(off, "x", {});
      if (!r) return std::unexpected(r.error());
      return {};
    };
  };
  // All cases run on a two-byte and a three-byte character, so the valid offsets are 0, 2 and 5.
  // Offsets 1, 3 and 4 fall inside a character, and 6 and 9 lie past the end. In delete_range(9,
  // 1) both ends are bad; the ends are put in order first, so 1 is reported.
  const Case cases[] = {
      {"insert inside a character", insert_x_at(1), 1},
      {"insert past the end", insert_x_at(6), 6},
      {"object inside a character", [](Paragraph& p) { return p.insert_object(3, bookmark("b"), {}); }, 3},
      {"delete, first bad end in order", [](Paragraph& p) { return p.delete_range(9, 1); }, 1},
      {"delete past the end", [](Paragraph& p) { return p.delete_range(0, 9); }, 9},
      {"format inside a character", [](Paragraph& p) { return p.format_range(0, 4, [](CharProps&) {}); }, 4},
      {"split inside a character",
       [](Paragraph& p) -> std::expected<void, EditError> {
         auto r = p.split_off(1);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Paragraph::from_text("\xC3\xA9\xE2\x82\xAC", bold());  // "é€"
    const Paragraph before = p;
    auto r = c.op(p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EditError::bad_offset(c.bad));
    EXPECT_TRUE(p.same_content(before));
    // same_content leaves the id out, so it needs its own check: a new id would announce an edit
    // that never took place.
    EXPECT_EQ(p.rev, before.rev);
  }
}

TEST(Paragraph, InsertTextPlacesRuns) {
  // Text made only of markers inserts nothing and keeps the id.
  auto p = Paragraph::from_text("abc", bold());
  const auto rev = p.rev;
  EXPECT_EQ(p.insert_text(1, "\xEF\xBF\xBC\xEF\xBF\xBC", italic()), 0u);
  EXPECT_EQ(p.rev, rev);

  // At a boundary between A and B the new run goes after A.
  Paragraph q = Paragraph::from_text("ab", bold());
  ASSERT_TRUE(q.format_range(1, 2, [](CharProps& c) { c.italic = true; }));
  CharProps mid;
  mid.underline = Underline::Single;
  // The inserted properties match neither neighbour; otherwise the run would merge and its place
  // would not show.
  ASSERT_EQ(q.insert_text(1, "X", mid), 1u);
  EXPECT_EQ(q.text, "aXb");
  ASSERT_EQ(q.runs.size(), 3u);
  EXPECT_EQ(q.runs[1].props, mid);
  // With A's properties the run merges into A.
  ASSERT_EQ(q.insert_text(1, "Y", bold()), 1u);
  EXPECT_EQ(q.runs[0].len, 2u);
  expect_invariants(q);

  // At offset 0, the given properties, not the first run's.
  auto r = Paragraph::from_text("abc", bold());
  ASSERT_TRUE(r.insert_text(0, "Z", italic()));
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0].len, 1u);
  EXPECT_EQ(r.runs[0].props, italic());
  // At the end it appends.
  ASSERT_TRUE(r.insert_text(r.text.size(), "!", bold()));
  EXPECT_EQ(r.text, "Zabc!");
  expect_invariants(r);
}

TEST(Paragraph, ObjectsFollowTheirMarkers) {
  auto p = Paragraph::from_text("ab", {});
  ASSERT_TRUE(p.insert_object(1, bookmark("one"), {}));
  ASSERT_TRUE(p.insert_object(p.text.size(), bookmark("two"), {}));
  // Inserted last but placed first, so the object list has to follow the text rather than the
  // order of the calls. The text is now marker, a, marker, b, marker, with markers at 0, 4 and 8.
  ASSERT_TRUE(p.insert_object(0, bookmark("zero"), {}));
  EXPECT_EQ(p.text.size(), 11u);
  ASSERT_EQ(p.objects.size(), 3u);
  EXPECT_EQ(p.object_at(0)->as<InlineObject::BookmarkStart>()->name, "zero");
  EXPECT_EQ(p.object_at(1), nullptr);  // second byte of a marker
  EXPECT_EQ(p.object_at(4)->as<InlineObject::BookmarkStart>()->name, "one");
  EXPECT_EQ(p.object_offsets(), (std::vector<std::size_t>{0, 4, 8}));

  // Deleting a range with a marker removes its object; later ones move down.
  ASSERT_TRUE(p.delete_range(7, 3));  // "a" marker(one)
  EXPECT_EQ(p.objects.size(), 2u);
  EXPECT_EQ(p.objects[1].as<InlineObject::BookmarkStart>()->name, "two");
  expect_invariants(p);

  // A marker past the object list has no object.
  p.objects.pop_back();
  EXPECT_EQ(p.object_at(p.object_offsets().back()), nullptr);
}

TEST(Paragraph, DeleteRange) {
  auto p = Paragraph::from_text("0123456", {});
  auto q = p;
  ASSERT_TRUE(p.delete_range(5, 2));
  ASSERT_TRUE(q.delete_range(2, 5));
  EXPECT_EQ(p.text, "0156");
  EXPECT_TRUE(p.same_content(q));
  const auto rev = p.rev;
  // An empty range is no edit, so the id must not change.
  ASSERT_TRUE(p.delete_range(3, 3));
  EXPECT_EQ(p.rev, rev);

  // Emptying a bold paragraph leaves a bold mark with its own revision marks.
  auto b = Paragraph::from_text("xy", bold());
  CharProps m;
  m.ins = 9;
  b.mark = m;
  ASSERT_TRUE(b.delete_range(0, 2));
  EXPECT_TRUE(b.runs.empty());
  EXPECT_EQ(b.mark->bold, true);
  EXPECT_EQ(b.mark->ins, 9u);
}

TEST(Paragraph, DeleteRangeKeepingMarkers) {
  auto p = Paragraph::from_text("ab", {});
  ASSERT_TRUE(p.insert_object(1, bookmark("k"), {}));  // a M b
  ASSERT_TRUE(p.insert_object(0, bookmark("x"), {}));  // X a M b
  // The text is marker x at 0, "a" at 3, marker k at 4, "b" at 7. Only 4 names the start of a
  // marker; 99 is past the end and 5 is inside one, and both are ignored.
  ASSERT_TRUE(p.delete_range_keeping(0, p.text.size(), {4, 99, 5}));
  EXPECT_EQ(p.text, "\xEF\xBF\xBC");
  ASSERT_EQ(p.objects.size(), 1u);
  EXPECT_EQ(p.objects[0].as<InlineObject::BookmarkStart>()->name, "k");
}

TEST(Paragraph, FormatRange) {
  auto p = Paragraph::from_text("abcdef", {});
  int calls = 0;
  ASSERT_TRUE(p.format_range(2, 2, [&](CharProps&) { ++calls; }));
  EXPECT_EQ(calls, 0);
  // The ends may come in either order here too: this formats bytes 2 and 3.
  ASSERT_TRUE(p.format_range(4, 2, [&](CharProps& c) { ++calls; c.bold = true; }));
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_EQ(p.runs[1].len, 2u);
  EXPECT_EQ(p.runs[1].props->bold, true);
  // A change that leaves the properties equal merges the pieces back.
  ASSERT_TRUE(p.format_range(0, 6, [](CharProps& c) { c.bold.reset(); }));
  EXPECT_EQ(p.runs.size(), 1u);
  // Three runs covered in part: the change is called once per piece.
  ASSERT_TRUE(p.format_range(2, 4, [](CharProps& c) { c.bold = true; }));
  calls = 0;
  // Bytes 2 and 3 are bold, so the range 1 to 5 splits into b, cd and e, one call for each.
  ASSERT_TRUE(p.format_range(1, 5, [&](CharProps& c) { ++calls; c.italic = true; }));
  EXPECT_EQ(calls, 3);
  expect_invariants(p);
}

TEST(Paragraph, SplitAndAppendRoundTrip) {
  CharProps link = bold();
  link.link = "https://example.org";
  link.style = "Hyperlink";
  auto p = Paragraph::from_text("abc", bold());
  ASSERT_TRUE(p.format_range(1, 3, [&](CharProps& c) { c = link; }));
  ASSERT_TRUE(p.insert_object(1, bookmark("m"), italic()));
  p.section = SectionProps{};
  const Paragraph before = p;

  // The text is "a", a marker at 1 to 3, "b" at 4 and "c" at 5, so these are all the valid
  // offsets, both ends included.
  for (std::size_t x : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{5},
                        p.text.size()}) {
    SCOPED_TRACE(x);
    Paragraph a = before;
    auto b = a.split_off(x);
    ASSERT_TRUE(b);
    // The section goes with the second half, and append has to bring it back.
    EXPECT_FALSE(a.section);
    EXPECT_TRUE(b->section);
    EXPECT_NE(a.rev, b->rev);
    expect_invariants(a);
    expect_invariants(*b);
    a.append(std::move(*b));
    EXPECT_EQ(a.text, before.text);
    EXPECT_EQ(a.runs, before.runs);
    EXPECT_EQ(a.objects, before.objects);
    EXPECT_EQ(a.section, before.section);
  }

  // Split at the end of a hyperlink: the new mark has no link and no style.
  Paragraph a = before;
  auto tail = a.split_off(a.text.size());
  ASSERT_TRUE(tail);
  EXPECT_TRUE(tail->text.empty());
  EXPECT_FALSE(tail->mark->link);
  EXPECT_FALSE(tail->mark->style);
  EXPECT_EQ(tail->mark->bold, true);

  // Split at 0 of a non-empty paragraph: everything moves, the mark is copied.
  Paragraph c = Paragraph::from_text("abc", bold());
  c.mark.mut().italic = true;
  auto all = c.split_off(0);
  EXPECT_TRUE(c.text.empty());
  EXPECT_EQ(all->text, "abc");
  EXPECT_EQ(all->mark, c.mark);
}

TEST(Paragraph, CharPropsAt) {
  auto p = Paragraph::from_text("ab", bold());
  ASSERT_TRUE(p.format_range(1, 2, [](CharProps& c) { c.italic = true; }));
  EXPECT_EQ(p.char_props_at(0), bold());
  EXPECT_EQ(p.char_props_at(1), bold());  // a boundary belongs to the run before
  EXPECT_EQ(p.char_props_at(2).italic, true);
  // An offset past the end is not an error; it answers with the mark itself.
  EXPECT_EQ(&p.char_props_at(9), &*p.mark);
}

TEST(Paragraph, VisibleText) {
  struct Case {
    InlineObject obj;
    const char* text;
  };
  // A field shows its result, not its instruction, an opaque object shows its stored text, and a
  // bookmark shows nothing.
  const Case cases[] = {
      {InlineObject{InlineObject::PositionalTab{}}, "a\tb"},
      {InlineObject{InlineObject::Field{"PAGE", "12"}}, "a12b"},
      {bookmark("x"), "ab"},
      {InlineObject{InlineObject::Opaque{"docx", "<x/>", "T"}}, "aTb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = Paragraph::from_text("ab", {});
    ASSERT_TRUE(p.insert_object(1, c.obj, {}));
    EXPECT_EQ(p.visible_text(), c.text);
  }
  // Excluded markers still advance the object count.
  auto p = Paragraph::from_text("ab", {});
  ASSERT_TRUE(p.insert_object(1, InlineObject{InlineObject::Field{"", "1"}}, {}));
  ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject{InlineObject::Field{"", "2"}}, {}));
  // The text is "a", marker at 1, "b" at 4, marker at 5. Both ranges together hide the first
  // three, in no particular order. If the hidden marker were not counted, the second would show
  // "1".
  EXPECT_EQ(p.visible_text_excluding({{4, 5}, {0, 4}}), "2");
}

TEST(Paragraph, SentenceRange) {
  const auto sentence_at = [&](const auto& text, const auto& at) {
    return Paragraph::from_text(text, {}).sentence_range_at(at);
  };
  // A sentence includes its end mark and following space. A full stop ends one even without a
  // space, a second "!" starts a new one, and an offset past the end gives the last sentence.
  expect_calls<const char*, std::size_t, std::pair<std::size_t, std::size_t>>(sentence_at, {
      {"Hi. There", 1, {0, 4}}, {"Hi. There", 5, {4, 9}}, {"a.b", 0, {0, 2}},
      {"a.b", 99, {2, 3}},      {"Wow!! Yes", 3, {0, 4}}, {"Wow!! Yes", 4, {4, 6}}, {"", 0, {0, 0}},
  });
}

TEST(Paragraph, RevisionIdsAndSameContent) {
  auto a = Paragraph::from_text("x", {});
  Paragraph b = a;
  EXPECT_EQ(a.rev, b.rev);  // a copy keeps its id
  b.renew_rev();
  EXPECT_TRUE(a.same_content(b));
  const auto before = next_paragraph_rev();
  EXPECT_GT(next_paragraph_rev(), before);
}

TEST(Paragraph, CharsLimited) {
  std::string s;
  for (int i = 0; i < 10001; ++i) s += "\xC3\xA9";
  // The limit counts characters, not bytes: 10000 two-byte characters are kept, and none is cut in
  // half.
  EXPECT_EQ(Paragraph::chars_limited(s).size(), 20000u);
  EXPECT_EQ(Paragraph::chars_limited("abc"), "abc");
}

}  // namespace
}  // namespace tavix::word
