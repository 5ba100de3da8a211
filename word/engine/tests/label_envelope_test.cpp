/*
 * Runs the envelope and label commands on a session and checks the document they leave behind:
 * page size, margins, paragraphs and table cells. Arguments go in as JSON through the `ok` and
 * `fails` helpers, and the outcome is read both from the returned JSON and from the document.
 * Recipients loaded with `load_csv` supply the text when the arguments give none. Several tests
 * keep using one session, so a later call there meets the document and recipients that earlier
 * calls left.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/label_presets.h"
#include "word/engine/tests/mailing_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace mailing_test;
using test::J;

TEST(LabelEnvelope, EnvelopeSizes) {
  struct Case {
    std::string_view args;
    float width, height;
  };
  // Size names match without regard to case, outer blanks or a leading "envelope". Custom sides
  // are limited to 144 through 1584 and the longer one becomes the width, so 100 by 2000 gives
  // 1584 by 144. A width without a height falls back to the default 684 by 297.
  const Case cases[] = {
      {R"({"delivery":"x"})", 684, 297},
      {R"({"delivery":"x","size":"  c5 "})", 649.1f, 459.2f},
      {R"({"delivery":"x","size":"envelope monarch"})", 540, 279},
      {R"({"delivery":"x","size":"DL"})", 623.6f, 311.8f},
      {R"({"delivery":"x","width":100,"height":2000})", 1584, 144},
      {R"({"delivery":"x","width":300})", 684, 297},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args));
    Session s;
    const JsonValue r = ok(s, "mailings.envelopes", J(c.args));
    // The expected float is widened to double, because the result carries the float's exact value:
    // 623.6f reads back as 623.5999755859375.
    EXPECT_EQ(r["width"].get<double>(), static_cast<double>(c.width));
    EXPECT_EQ(r["height"].get<double>(), static_cast<double>(c.height));
    EXPECT_EQ(s.document().last_section.page_w, c.width);
    EXPECT_TRUE(s.document().last_section.landscape);
    EXPECT_EQ(s.document().last_section.margin_left, 22);
  }
  Session s;
  EXPECT_EQ(ok(s, "mailings.envelopes", J(R"({"size":"DL"})"))["width"].get<double>(), 623.5999755859375);
  // The message shows the name trimmed but otherwise as typed.
  EXPECT_EQ(fails(s, "mailings.envelopes", J(R"({"size":" Envelope C7 "})")).display(),
            "bad parameters: unknown envelope size `Envelope C7`");
}

TEST(LabelEnvelope, EnvelopeParagraphs) {
  Session s;
  ok(s, "mailings.envelopes");
  std::vector<std::string> want(8, "");
  want.insert(want.end(), {"Recipient Name", "Street Address", "City, ST 00000"});
  EXPECT_EQ(body_texts(s.document()), want);
  // Block 8 is the first delivery line, after eight blank paragraphs. Its indent is 42 percent of
  // the page width, about 287 of 684.
  EXPECT_EQ(s.document().body[8]->para()->props->indent_left, 0.42f * 684);
  EXPECT_EQ(s.document().body[0]->para()->props->style, "NoSpacing");

  // Six return lines leave three blank ones; the delivery comes from the
  // preview record when no text is given.
  load_csv(s, "FirstName,City,Zip\nAda,Rome,00100\nBo,Oslo,0150");
  // Moves the preview from Ada to Bo, so that the delivery lines below show that the current
  // record is used and not simply the first.
  ok(s, "mailings.next");
  ok(s, "mailings.envelopes", J(R"({"return":"1\n2\n3\n4\n5\n6"})"));
  const auto texts = body_texts(s.document());
  ASSERT_EQ(texts.size(), 6u + 3u + 2u);
  EXPECT_EQ(texts[9], "Bo");
  // The list has no state column, so the city line closes up to city and zip, and the zip keeps
  // its leading zero.
  EXPECT_EQ(texts[10], "Oslo, 0150");
  EXPECT_EQ(s.document().body[0]->para()->runs.front().props->size, 10.0f);
}

TEST(LabelEnvelope, EnvelopeAddedInFrontKeepsTheSections) {
  Session s(Document::from_plain_text("one\ntwo"));
  s.state().document.body[0] = Block::shared(Paragraph::from_text("one", CharProps{}));
  SectionProps mine;
  mine.page_w = 500;
  // Gives "one" a section of its own, 500 wide. The block is shared, so it has to be made writable
  // through `make_mut` first.
  Block::make_mut(s.state().document.body[0]).para()->section = mine;
  const JsonValue r = ok(s, "mailings.envelopes", J(R"({"delivery":"Ada\nRome","add":true})"));
  // Ten paragraphs go in front, so the envelope ends at index 9 and the old text starts at index
  // 10.
  EXPECT_EQ(r["added"], 10);
  const auto texts = body_texts(s.document());
  EXPECT_EQ(texts[9], "Rome");
  EXPECT_EQ(texts[10], "one");
  // The envelope's last paragraph carries its section, which ends the envelope page there and
  // leaves the user's own section on "one".
  ASSERT_TRUE(s.document().body[9]->para()->section);
  EXPECT_EQ(s.document().body[9]->para()->section->page_w, 684);
  EXPECT_EQ(s.document().body[10]->para()->section->page_w, 500);
  EXPECT_EQ(s.selection().focus, s.document().story_start(StoryRef::body()));
}

// The texts of the sheet's labels (not its gap cells), row by row, the
// lines of each joined by "|".
std::vector<std::string> label_texts(const Session& s) {
  std::vector<std::string> out;
  // Expects the sheet's table to be the first body block, so call this only after a label command
  // has succeeded.
  const Table& t = *s.document().body[0]->table();
  for (std::size_t r = 0; r < t.rows.size(); ++r)
    for (const Cell& c : t.rows[r].cells) {
      // Label cells are centred vertically and gap cells are not, which is the one mark used here
      // to tell them apart.
      if (c.props->valign != CellVAlign::Center) continue;
      std::string text;
      for (const SharedBlock& b : c.blocks) {
        if (!text.empty()) text += "|";
        text += b->para()->text;
      }
      out.push_back(text);
    }
  return out;
}

TEST(LabelEnvelope, LabelSheets) {
  struct Case {
    std::string_view args;
    std::size_t records;
    std::string result;
    std::size_t cells;
  };
  // An explicit text wins over the recipients, even when it is empty. Zero rows become one and 25
  // columns become 10, which gives 10 labels. Rows of 2.7 count as 2 and a negative column count
  // falls back to the preset's 3, which gives 6. A single label reports 1, yet the sheet still has
  // all its 30 cells.
  const Case cases[] = {
      {R"({})", 12, R"({"labels":30,"filled":12,"product":"letter-3x10"})", 30},
      {R"({"fromRecipients":true})", 0, R"({"labels":30,"filled":0,"product":"letter-3x10"})", 30},
      {R"({"product":"letter-2x5"})", 40, R"({"labels":10,"filled":10,"product":"letter-2x5"})", 10},
      {R"({"text":""})", 12, R"({"labels":30,"filled":0,"product":"letter-3x10"})", 30},
      {R"({"rows":0,"cols":25})", 0, R"({"labels":10,"filled":10,"product":"letter-3x10"})", 10},
      {R"({"single":{"row":3,"col":2},"text":"Hi"})", 12, R"({"labels":1,"filled":1,"product":"letter-3x10"})", 30},
      {R"({"product":"a4-3x7","rows":2.7,"cols":-1})", 0, R"({"labels":6,"filled":6,"product":"a4-3x7"})", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args));
    Session s;
    // With zero records no list is loaded at all, so these rows cover a session without
    // recipients.
    if (c.records) {
      std::string part = "FirstName,City\n";
      for (std::size_t i = 1; i <= c.records; ++i) part += "P" + std::to_string(i) + ",C\n";
      load_csv(s, part);
    }
    EXPECT_EQ(ok(s, "mailings.labels", J(c.args)), J(c.result));
    EXPECT_EQ(label_texts(s).size(), c.cells);
    EXPECT_EQ(body_texts(s.document()).back(), "");
  }

  Session s;
  load_csv(s, "FirstName,City\nA1,C\nA2,C\nA3,C\nA4,C");
  ok(s, "mailings.labels");
  auto texts = label_texts(s);
  EXPECT_EQ(texts[0], "A1|C");
  EXPECT_EQ(texts[3], "A4|C");  // row by row
  EXPECT_EQ(texts[4], "");

  ok(s, "mailings.labels", J(R"({"single":{"row":50,"col":9},"text":"X"})"));
  texts = label_texts(s);
  // Row 10, column 3 of a three-column sheet is index 9 * 3 + 2 = 29.
  EXPECT_EQ(texts[29], "X");  // cut to row 10, column 3
  // The other 29 labels are empty although recipients are still loaded: the new sheet replaced the
  // filled one, and a single label leaves the rest blank.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 29);

  // Product names must match in case, unlike the envelope sizes.
  EXPECT_EQ(fails(s, "mailings.labels", J(R"({"product":"Letter-3x10"})")).display(),
            "bad parameters: unknown label product `Letter-3x10`");
}

TEST(LabelEnvelope, LabelGeometry) {
  Session s;
  ok(s, "mailings.labels", J(R"({"product":"letter-3x10","text":"a"})"));
  const Table& t = *s.document().body[0]->table();
  // Three labels 189 wide alternate with two gap columns of 9, so a label starts every 198.
  EXPECT_EQ(t.grid, (std::vector<float>{189, 9, 189, 9, 189}));
  EXPECT_FALSE(t.props.style.has_value());
  EXPECT_TRUE(t.props.fixed);
  EXPECT_EQ(t.rows.size(), 10u);
  EXPECT_EQ(t.rows[0].props.height_rule, HeightRule::Exact);
  EXPECT_EQ(t.rows[0].props.height, 72.0f);
  EXPECT_EQ(t.rows[0].cells[0].props->valign, CellVAlign::Center);
  const SectionProps& sec = s.document().last_section;
  EXPECT_EQ(sec.margin_top, 36);
  EXPECT_EQ(sec.margin_left, 13.5f);
  // The right margin is whatever the columns leave over: 612 - 13.5 - 396 - 189 = 13.5.
  EXPECT_EQ(sec.margin_right, 612 - 13.5f - 198 * 2 - 189);
  EXPECT_EQ(sec.margin_bottom, 0);

  // 25 columns are cut to 10 and the right margin to 0.
  ok(s, "mailings.labels", J(R"({"cols":25})"));
  // Ten columns at a pitch of 198 would leave 612 - 13.5 - 1782 - 189 = -1372.5, hence the floor
  // at 0.
  EXPECT_EQ(s.document().last_section.margin_right, 0);

  // A text of 25 lines: 20 paragraphs, the last holding the rest.
  std::string text;
  for (int i = 1; i <= 25; ++i) text += (i > 1 ? "\n" : "") + std::to_string(i);
  ok(s, "mailings.labels", JsonValue{{"text", text}});
  const Cell& cell = s.document().body[0]->table()->rows[0].cells[0];
  ASSERT_EQ(cell.blocks.size(), 20u);
  EXPECT_EQ(cell.blocks[19]->para()->text, "20\n21\n22\n23\n24\n25");
}

TEST(LabelEnvelope, PresetsFitTheirPaper) {
  ASSERT_NE(label_preset("letter-3x10"), nullptr);
  EXPECT_EQ(label_preset("Letter-3x10"), nullptr);
  EXPECT_EQ(label_preset("a4-3x7 "), nullptr);
  for (const LabelPreset& p : label_presets()) {
    SCOPED_TRACE(std::string(p.name));
    const float w = p.paper == "Letter" ? 612.0f : 595.28f, h = p.paper == "Letter" ? 792.0f : 841.89f;
    // The right edge of the last column is the left offset, one pitch for each column before it,
    // and one label width. For letter-3x10 that is 13.5 + 2 * 198 + 189 = 598.5, within 612. The
    // next check does the same downwards.
    EXPECT_LE(p.left + static_cast<float>(p.columns - 1) * p.pitch_x + p.width, w);
    EXPECT_LE(p.top + static_cast<float>(p.rows - 1) * p.pitch_y + p.height, h);
  }
}

}  // namespace
}  // namespace tavix::word
