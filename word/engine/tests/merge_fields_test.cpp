/*
 * Checks how merge field instructions are recognised, evaluated and replaced by text, without a
 * session. Evaluation takes one instruction and one record index and gives either text or an order
 * to advance or skip. Filling whole blocks builds on that: the record index is passed by reference
 * and moves on at NEXT, and a false result means the record is to be skipped. The helpers build
 * the recipient records and the paragraphs by hand.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/merge_fields.h"
#include "word/engine/tests/mailing_fixture.h"

namespace tavix::word {
namespace {

// Both lists get the same records, as if no recipient were filtered out. The copy has to come
// before the move, which leaves `records` without its content.
MergeState merge_state(std::vector<std::string> fields, std::vector<MergeRecord> records) {
  MergeState m;
  m.fields = std::move(fields);
  m.all_records = records;
  m.records = std::move(records);
  return m;
}

TEST(MergeFields, Recognition) {
  // A missing `name` means the instruction is no MERGEFIELD. A missing `placeholder` means it is
  // no merge field of any kind, while an empty one marks a merge field that shows nothing, such as
  // NEXT.
  struct Case {
    std::string_view instr;
    std::optional<std::string> name;
    std::optional<std::string> placeholder;
  };
  // Lower case "mergefield" is not recognised, though the other keywords match in any case. An IF
  // counts only if a MERGEFIELD is nested in it, and an unclosed quote runs to the end of the
  // instruction.
  const Case cases[] = {
      {" MERGEFIELD City ", "City", "«City»"},
      {"MERGEFIELD \"First Name\" \\* MERGEFORMAT", "First Name", "«First Name»"},
      {"MERGEFIELD \"Open", "Open", "«Open»"},
      {"MERGEFIELD", "", "«»"},
      {"mergefield City", std::nullopt, std::nullopt},
      {"if { MERGEFIELD x } = \"1\" \"a\" \"b\"", std::nullopt, ""},
      {"IF 1 = 1 \"a\"", std::nullopt, std::nullopt},
      {"next", std::nullopt, ""},
      {"SkipIf { MERGEFIELD x } = \"\"", std::nullopt, ""},
      {"MERGEREC", std::nullopt, ""},
      {"addressblock \\f", std::nullopt, "«AddressBlock»"},
      {"GREETINGLINE", std::nullopt, "«GreetingLine»"},
      {"PAGE", std::nullopt, std::nullopt},
      {"X", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instr));
    EXPECT_EQ(parse_mergefield_name(c.instr), c.name);
    EXPECT_EQ(merge_field_placeholder(c.instr), c.placeholder);
  }
}

TEST(MergeFields, ValuesOfOneRecord) {
  // Record 0 is full, record 1 lacks the names, and record 2 has only "B" in the field n. The gaps
  // show that address and greeting leave out empty pieces along with their commas and line breaks.
  const MergeState m = merge_state({"First Name", "Surname", "City", "Zip", "n"},
                                   {{"Ada", "Byron", "Rome", "00100", "10"},
                                    {"", "", "Oslo", "0150", "9"},
                                    {"", "", "", "", "B"}});
  using Kind = MergeFieldOutput::Kind;
  struct Case {
    std::string_view instr;
    std::size_t record;
    Kind kind;
    std::string text;
  };
  // Record indexes count from 0 but MERGEREC from 1, so index 2 gives "3". As text "10" would sort
  // before "9", so "big" proves a comparison by value. A SKIPIF or NEXTIF whose condition holds
  // changes the kind; a SKIPIF that does not hold yields empty text.
  const Case cases[] = {
      {"MERGEFIELD city", 0, Kind::text, "Rome"},  // case aside
      {"MERGEFIELD \" City\"", 0, Kind::text, ""},  // spaces inside quotes are kept
      {"MERGEFIELD City", 7, Kind::text, ""},       // past the records
      {"ADDRESSBLOCK", 0, Kind::text, "Ada Byron\nRome, 00100"},
      {"ADDRESSBLOCK", 1, Kind::text, "Oslo, 0150"},
      {"ADDRESSBLOCK", 2, Kind::text, ""},
      {"GREETINGLINE", 0, Kind::text, "Dear Ada Byron,"},
      {"GREETINGLINE", 1, Kind::text, "Dear Sir or Madam,"},
      {"MERGEREC", 2, Kind::text, "3"},
      {"NEXT", 0, Kind::next_record, ""},
      {"IF { MERGEFIELD n } > \"9\" \"big\" \"small\"", 0, Kind::text, "big"},   // numbers: 10 > 9
      {"IF { MERGEFIELD n } > \"a\" \"yes\" \"no\"", 2, Kind::text, "no"},       // bytes: B before a
      {"IF { MERGEFIELD n } = \"10.0\" \"same\"", 0, Kind::text, "same"},
      {"IF { MERGEFIELD n } <> \"nan\" \"differs\"", 0, Kind::text, "differs"},  // unordered
      {"IF { MERGEFIELD n } = \"1\" \"then\"", 0, Kind::text, ""},               // no else text
      {"SKIPIF { MERGEFIELD City } = \"Oslo\"", 1, Kind::skip_record, ""},
      {"SKIPIF { MERGEFIELD City } = \"Oslo\"", 0, Kind::text, ""},
      {"NEXTIF { MERGEFIELD Zip } >= \"0150\"", 1, Kind::next_record, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instr) + " #" + std::to_string(c.record));
    auto out = merge_field_value(m, c.instr, c.record);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->kind, c.kind);
    EXPECT_EQ(out->text, c.text);
  }
  // No value at all differs from empty text: PAGE is not a merge field, so it is not to be
  // replaced.
  EXPECT_FALSE(merge_field_value(m, "PAGE", 0).has_value());
}

// "Town" wins over the exact match "City" because it comes first in the data. Case and underscores
// do not matter in the match, yet the field is returned as the data spells it.
TEST(MergeFields, AddressMappingTakesTheFirstFieldInFieldOrder) {
  EXPECT_EQ(address_field_mapping({"Town", "City"}, "city"), "Town");
  EXPECT_EQ(address_field_mapping({"first_name", "FIRSTNAME"}, "firstName"), "first_name");
  EXPECT_EQ(address_field_mapping({"Nome"}, "firstName"), std::nullopt);
}

Paragraph merge_paragraph(const std::vector<std::string>& parts) {
  // A text part, or a field instruction after "@".
  Paragraph p;
  // Each part goes in at the current end of the text, so the paragraph keeps the order of the
  // list.
  for (const std::string& part : parts) {
    if (part.starts_with("@")) {
      InlineObject::Field f;
      f.instr = part.substr(1);
      CharProps bold;
      // Fields are bold and text parts are not, so a test can tell whose formatting the filled
      // text took.
      bold.bold = true;
      EXPECT_TRUE(p.insert_object(p.text.size(), InlineObject(f), bold));
    } else {
      EXPECT_TRUE(p.insert_text(p.text.size(), part, CharProps{}));
    }
  }
  return p;
}

TEST(MergeFields, SubstitutionFollowsNextAndSkip) {
  const MergeState m = merge_state({"Name"}, {{"Ada"}, {"Bo"}, {"Cy"}});
  BlockList blocks{Block::shared(merge_paragraph({"To ", "@MERGEFIELD Name", ", ", "@NEXT", "@MERGEFIELD Name"}))};
  std::size_t record = 1;
  EXPECT_TRUE(fill_blocks_for_record(m, blocks, record, 3, 0));
  // Starting at 1, the first field reads "Bo", NEXT moves to 2 and the second field reads "Cy".
  // The caller sees the last record used. The range end 3 is exclusive.
  EXPECT_EQ(record, 2u);
  const Paragraph& p = *blocks[0]->para();
  EXPECT_EQ(p.text, "To Bo, Cy");
  EXPECT_TRUE(p.objects.empty());
  // In "To Bo, Cy" the name "Bo" covers offsets 3 and 4, so 4 lies inside filled text.
  EXPECT_TRUE(p.char_props_at(4).bold);  // the filled text keeps the field's formatting

  // At the end of the range NEXT stays there and later fields read empty.
  BlockList last{Block::shared(merge_paragraph({"@MERGEFIELD Name", "@NEXT", "[", "@MERGEFIELD Name", "]"}))};
  record = 2;
  EXPECT_TRUE(fill_blocks_for_record(m, last, record, 3, 0));
  EXPECT_EQ(last[0]->para()->text, "Cy[]");

  BlockList skipped{Block::shared(merge_paragraph({"@SKIPIF { MERGEFIELD Name } = \"bo\"", "x"}))};
  record = 1;
  EXPECT_TRUE(fill_blocks_for_record(m, skipped, record, 3, 0));  // case counts: "bo" is not "Bo"
  // A fresh paragraph is needed, since the call above has already replaced the fields of the first
  // one.
  BlockList skipped2{Block::shared(merge_paragraph({"@SKIPIF { MERGEFIELD Name } = \"Bo\"", "x"}))};
  record = 1;
  EXPECT_FALSE(fill_blocks_for_record(m, skipped2, record, 3, 0));
}

TEST(MergeFields, DeeplyNestedTablesKeepTheirFields) {
  const MergeState m = merge_state({"Name"}, {{"Ada"}});
  // Nest one paragraph with a field 33 tables deep; the model's own table
  // nesting limit does not apply to these hand-built blocks.
  BlockList inner{Block::shared(merge_paragraph({"@MERGEFIELD Name"}))};
  // Each turn puts the blocks built so far into the single cell of a new table, so the paragraph
  // ends up 33 tables down.
  for (int depth = 0; depth < 33; ++depth) {
    Table t = Table::new_grid(1, 1, 100);
    t.rows[0].cells[0].blocks = inner;
    inner = BlockList{Block::shared(std::move(t))};
  }
  EXPECT_FALSE(blocks_contain_merge_field(inner, 0));
  std::size_t record = 0;
  // Too deep a field is passed over, not reported: the fill still returns true, and the field
  // object stays in its paragraph.
  EXPECT_TRUE(fill_blocks_for_record(m, inner, record, 1, 0));
  const Block* b = inner[0].get();
  for (int depth = 0; depth < 33; ++depth) b = b->table()->rows[0].cells[0].blocks[0].get();
  EXPECT_EQ(b->para()->objects.size(), 1u);

  // The same field one table deep is found and filled, so the result above is due to depth and not
  // to tables as such.
  BlockList shallow{Block::shared(merge_paragraph({"@MERGEFIELD Name"}))};
  Table t = Table::new_grid(1, 1, 100);
  t.rows[0].cells[0].blocks = shallow;
  BlockList one{Block::shared(std::move(t))};
  EXPECT_TRUE(blocks_contain_merge_field(one, 0));
  record = 0;
  EXPECT_TRUE(fill_blocks_for_record(m, one, record, 1, 0));
  EXPECT_EQ(one[0]->table()->rows[0].cells[0].blocks[0]->para()->text, "Ada");
}

TEST(MergeFields, NumberSyntax) {
  // The whole text must be a number: a trailing space, a decimal comma or an exponent without
  // digits rules it out. Infinity and nan count in any case.
  expect_results<std::string_view, bool>(
      [&](std::string_view text) { return merge_number(text).has_value(); },
      {{"5", true},   {"-5.", true},  {"+.5e3", true}, {"1E-2", true}, {"InFinity", true},
       {"-nan", true}, {".", false},   {"1e", false},   {"0x10", false}, {"5 ", false},
       {"", false},    {"1,5", false}, {"e5", false}});
  // Beyond the range of a double, which ends near 1.8e308, the value becomes infinity instead of
  // being refused.
  EXPECT_EQ(merge_number("1e999"), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace tavix::word
