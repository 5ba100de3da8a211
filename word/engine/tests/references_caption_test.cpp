// Captions: the paragraph's pieces, its place, and its SEQ numbering.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;

// Runs references.caption and compares the paragraph it makes, flattened to one string, with the
// expected label, fields and number. The first test gives each argument set a fresh session. The
// second keeps one session, so its steps build on each other: two captions grow the body to four
// blocks, a table then goes in as block 4, and a header part comes last. Offsets count UTF-8
// bytes, and a position here is a body block plus such an offset.
Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// The caption's text with each field written as {instr=result}.
std::string caption_form(const Paragraph& p) {
  std::string out;
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.text.size();) {
    // An object stands in the text as the three UTF-8 bytes of U+FFFC, and the k-th such mark
    // belongs to objects[k]. The index moves on even when the object is no field, or later fields
    // would pair with the wrong marks.
    if (p.text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      const auto* f = k < p.objects.size() ? p.objects[k].as<InlineObject::Field>() : nullptr;
      out += f ? "{" + f->instr + "=" + f->result + "}" : "{?}";
      ++k;
      i += 3;
    } else {
      out += p.text[i++];
    }
  }
  return out;
}

TEST(Captions, PiecesFromArguments) {
  struct Case {
    std::string_view args;
    std::string_view want;
  };
  // Quotes and backslashes drop out of the label, and the sequence name joins words with one
  // underscore, so "My  Figure" counts as My_Figure. A blank label falls back to Figure and the
  // format "Roman" to ARABIC. Chapters 0 and 10 add nothing, while chapter 1 adds a STYLEREF
  // field, which finds no heading in this plain text.
  for (const Case& c : std::vector<Case>{
           {"{}", "Figure {SEQ Figure \\* ARABIC=1}"},
           {R"({"label": "Table", "format": "upperRoman"})", "Table {SEQ Table \\* ROMAN=I}"},
           {R"({"label": " My  Figure "})", "My  Figure {SEQ My_Figure \\* ARABIC=1}"},
           {R"({"label": "A\"b\\c"})", "Abc {SEQ Abc \\* ARABIC=1}"},
           {R"({"label": "   "})", "Figure {SEQ Figure \\* ARABIC=1}"},
           {R"({"excludeLabel": true, "text": "Sales"})", "{SEQ Figure \\* ARABIC=1}: Sales"},
           {R"({"chapter": 1, "separator": "."})",
            "Figure {STYLEREF 1 \\s=Error: no paragraph in this style.}.{SEQ Figure \\* ARABIC \\s 1=1}"},
           {R"({"chapter": 10, "separator": "/", "format": "Roman"})", "Figure {SEQ Figure \\* ARABIC=1}"},
           {R"({"chapter": 0})", "Figure {SEQ Figure \\* ARABIC=1}"},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    s.load_document(Document::from_plain_text("a picture"));
    const CommandResult r = s.execute("references.caption", J(c.args));
    ASSERT_TRUE(r) << error_of(r);
    ASSERT_EQ(s.document().body.size(), 2u);
    const Paragraph* p = s.document().body[1]->para();
    EXPECT_EQ(p->props->style, "Caption");
    EXPECT_EQ(caption_form(*p), c.want);
    EXPECT_EQ(s.selection().focus, at(1, p->text.size()));
  }
}

TEST(Captions, NumbersFollowAndPlaces) {
  Session s;
  s.load_document(Document::from_plain_text("one\ntwo"));
  s.state().selection = Selection::collapsed_at(at(1, 2));
  ASSERT_TRUE(s.execute("references.caption", J(R"({"label": "Table"})")));
  s.state().selection = Selection::collapsed_at(at(0, 1));
  // This caption is made second but stands first, so it takes number 1 and the earlier one, pushed
  // from block 2 to block 3, must be renumbered to 2.
  ASSERT_TRUE(s.execute("references.caption", J(R"({"label": "Table", "position": "above"})")));
  ASSERT_EQ(s.document().body.size(), 4u);
  EXPECT_EQ(caption_form(*s.document().body[0]->para()), "Table {SEQ Table \\* ARABIC=1}");
  EXPECT_EQ(caption_form(*s.document().body[3]->para()), "Table {SEQ Table \\* ARABIC=2}");

  // A picture selected in a table cell: the caption goes into the cell.
  Table t = Table::new_grid(1, 1, 200);
  Paragraph cell;
  InlineObject::Image image;
  ASSERT_TRUE(cell.insert_object(0, image, CharProps{}));
  t.rows[0].cells[0].blocks = BlockList{Block::shared(std::move(cell))};
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {4}, Block(std::move(t))));
  const std::size_t blocks = s.document().body.size();  // the document may gain a closing paragraph
  // The path reads body block 4, row 0, cell 0, block 0, and offsets 0 to 3 cover the picture's
  // mark. Afterwards the same path names the caption, which has pushed the picture down.
  s.state().selection = Selection{Pos{StoryRef::body(), {4, 0, 0, 0}, 0}, Pos{StoryRef::body(), {4, 0, 0, 0}, 3}};
  ASSERT_TRUE(s.execute("references.caption", J(R"({"position": "above"})")));
  const Paragraph* in_cell = s.document().paragraph_at(Pos{StoryRef::body(), {4, 0, 0, 0}, 0});
  ASSERT_TRUE(in_cell);
  EXPECT_EQ(caption_form(*in_cell), "Figure {SEQ Figure \\* ARABIC=1}");
  ASSERT_GE(s.document().body.size(), blocks);
  ASSERT_TRUE(s.document().body[4]->table());
  EXPECT_EQ(s.document().body[4]->table()->rows[0].cells[0].blocks.size(), 2u);  // caption and picture

  // In a header the sequence pass leaves the number empty.
  Part header;
  header.blocks.push_back(Block::shared(Paragraph::from_text("head", CharProps{})));
  s.state().document.parts.try_emplace(3, std::move(header));
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(3), {0}, 0});
  ASSERT_TRUE(s.execute("references.caption", J("{}")));
  EXPECT_EQ(caption_form(*s.document().paragraph_at(Pos{StoryRef::of_part(3), {1}, 0})), "Figure {SEQ Figure \\* ARABIC=}");
}

}  // namespace
}  // namespace tavix::word
