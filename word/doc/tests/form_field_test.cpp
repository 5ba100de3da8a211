// Legacy form-field data and the textual scanning it rests on.
#include <gtest/gtest.h>

#include <string>

#include "word/doc/form_field.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

// Builds a whole field around the given children, so each check box case varies just what stands
// inside w:checkBox. The end tag is written even when inner is empty.
std::string checkbox(const std::string& inner) {
  return "<w:ffData><w:name w:val=\"Check1\"/><w:checkBox>" + inner + "</w:checkBox></w:ffData>";
}

// Fit just for input that parses as a check box: the optional is dereferenced without a test, and
// std::get throws if another kind is stored.
bool checked(const std::string& inner) {
  const auto f = parse_legacy_form_field(checkbox(inner));
  return std::get<LegacyFormField::CheckBox>(f->v).checked;
}

// An explicit w:checked wins over w:default, so a default of 1 with a checked of false gives
// false. Without a value the two differ: a bare w:checked is on, a bare w:default is off. Spaces
// around the value are ignored, and w:checkedX is not taken for w:checked, which leaves its row to
// the default.
TEST(FormField, CheckBoxState) {
  expect_results<std::string, bool>(checked, {
      {"<w:default w:val=\"1\"/>", true},
      {"<w:checked/>", true},
      {"<w:default w:val=\"1\"/><w:checked w:val=\"false\"/>", false},
      {"<w:default/>", false},
      {"<w:checked w:val=\"False\"/>", true},  // only the lower-case words read as off
      {"<w:checked w:val=\"0\"/>", false},
      {"<w:checked w:val=\" off \"/>", false},
      {"<w:checked w:val=\"\"/>", true},
      {"", false},
      {"<w:checkedX/><w:default w:val='on'/>", true},
  });
}

TEST(FormField, CheckBoxSize) {
  struct Case {
    std::string val;
    std::optional<float> size;
  };
  // The size is half the stored value, so 20 gives 10 and 7 gives 3.5. Half of 5000 would be 2500
  // and is held at 1584. Zero, negative, non-numeric, overflowing and NaN values leave the size
  // empty instead of being clamped.
  const Case cases[] = {{"20", 10.0f}, {"5000", 1584.0f}, {"0", std::nullopt}, {"-4", std::nullopt},
                        {"abc", std::nullopt}, {" 7 ", 3.5f}, {"1e400", std::nullopt}, {"nan", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.val);
    const auto f = parse_legacy_form_field(checkbox("<w:size w:val=\"" + c.val + "\"/>"));
    const auto& box = std::get<LegacyFormField::CheckBox>(f->v);
    EXPECT_EQ(box.size, c.size);
    // A rejected size does not cost the box its name.
    EXPECT_EQ(box.name, "Check1");
  }
}

// Places extra ahead of the entries, so a w:result is met in the text before the entries it
// indexes.
std::string dropdown(int entries, const std::string& extra) {
  std::string s = "<w:ffData><w:name w:val=\"Pick\"/><w:ddList>" + extra;
  for (int i = 0; i < entries; ++i) s += "<w:listEntry w:val=\"e" + std::to_string(i) + "\"/>";
  return s + "</w:ddList></w:ffData>";
}

TEST(FormField, DropDown) {
  struct Case {
    std::string extra;
    std::size_t selected;
  };
  // With three entries the valid indexes are 0 to 2. A result that is no number, or has too many
  // digits to fit, gives way to w:default; 7 and -1, with no default beside them, select entry 0.
  // A leading plus sign is accepted.
  const Case cases[] = {
      {"<w:result w:val=\"2\"/>", 2},
      {"<w:result w:val=\"7\"/>", 0},
      {"<w:result w:val=\"x\"/><w:default w:val=\"1\"/>", 1},
      {"<w:result w:val=\"+1\"/>", 1},
      {"<w:result w:val=\"-1\"/>", 0},
      {"<w:result w:val=\"99999999999999999999\"/><w:default w:val=\"2\"/>", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const auto f = parse_legacy_form_field(dropdown(3, c.extra));
    const auto& dd = std::get<LegacyFormField::DropDown>(f->v);
    EXPECT_EQ(dd.entries, (std::vector<std::string>{"e0", "e1", "e2"}));
    EXPECT_EQ(dd.selected, c.selected);
    EXPECT_EQ(dd.name, "Pick");
  }
  // Entries past the 64th are dropped, while a list of exactly 64 keeps its last one, e63.
  const auto big = parse_legacy_form_field(dropdown(70, ""));
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(big->v).entries.size(), 64u);
  const auto limit = parse_legacy_form_field(dropdown(64, ""));
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(limit->v).entries.back(), "e63");
  // Entries without a value are skipped; other elements starting alike too.
  const auto skip = parse_legacy_form_field("<w:ddList><w:listEntry/><w:listEntryX w:val='no'/>"
                                            "<w:listEntry w:val='a'/></w:ddList>");
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(skip->v).entries, (std::vector<std::string>{"a"}));
}

TEST(FormField, TextInputAndKinds) {
  const auto input = [](const std::string& max) {
    return parse_legacy_form_field("<w:ffData><w:textInput><w:maxLength w:val=\"" + max + "\"/></w:textInput></w:ffData>");
  };
  EXPECT_EQ(std::get<LegacyFormField::TextInput>(input("12")->v).max_length, 12u);
  // The largest 32-bit value is kept. One more leaves the length unset instead of wrapping round
  // to 0.
  EXPECT_EQ(std::get<LegacyFormField::TextInput>(input("4294967295")->v).max_length, 4294967295u);
  EXPECT_EQ(std::get<LegacyFormField::TextInput>(input("4294967296")->v).max_length, std::nullopt);
  // "<w:textInput" anywhere makes a text input, even without a whole element.
  const auto loose = parse_legacy_form_field("<w:name w:val=\"T\"/><w:textInput");
  ASSERT_TRUE(loose);
  EXPECT_EQ(std::get<LegacyFormField::TextInput>(loose->v).name, "T");
  EXPECT_FALSE(std::get<LegacyFormField::TextInput>(loose->v).max_length);

  // A name alone does not make a field: without one of the three kinds the result is empty.
  EXPECT_FALSE(parse_legacy_form_field("<w:ffData><w:name w:val=\"x\"/></w:ffData>"));
  EXPECT_FALSE(parse_legacy_form_field(""));
  // A check box wins over a drop-down.
  const auto both = parse_legacy_form_field("<w:ddList></w:ddList><w:checkBox/>");
  // The drop-down comes first in the text, so the choice goes by kind and not by position.
  EXPECT_TRUE(std::holds_alternative<LegacyFormField::CheckBox>(both->v));
  // A check box without its end tag is no check box.
  EXPECT_FALSE(parse_legacy_form_field("<w:checkBox><w:checked/>"));
}

TEST(FormField, Scanning) {
  // The name must match whole, so w:nameX is passed over. The result includes the angle brackets.
  EXPECT_EQ(xml_find_start_tag("<w:nameX/><w:name w:val='a'>", "w:name"), "<w:name w:val='a'>");
  // A tag without its closing bracket is not found, and neither is an empty name.
  EXPECT_FALSE(xml_find_start_tag("<w:name", "w:name"));
  EXPECT_FALSE(xml_find_start_tag("<w:name w:val='a'", "w:name"));
  EXPECT_FALSE(xml_find_start_tag("abc", ""));
  // An element runs from its start tag through its end tag, or is the self-closing tag alone; a
  // start tag with no end gives nothing.
  EXPECT_EQ(xml_element_text("x<w:a><w:b/></w:a>y", "w:a"), "<w:a><w:b/></w:a>");
  EXPECT_EQ(xml_element_text("<w:a w:val='1'/>", "w:a"), "<w:a w:val='1'/>");
  EXPECT_FALSE(xml_element_text("<w:a>", "w:a"));

  // A value ends at the same kind of quote that opened it, so an apostrophe may stand inside
  // double quotes. Entities are decoded once: the text left by decoding an ampersand is not
  // decoded again. An unquoted or unclosed value gives nothing.
  expect_results<std::string, std::optional<std::string>>(xml_attr_val, {
      {"<w:name w:val='single'/>", "single"},
      {"<w:name w:val=\"double\"/>", "double"},
      {"<w:name w:val=\"it's\"/>", "it's"},
      {"<w:name w:val=\"&amp;amp;\"/>", "&amp;"},
      {"<w:name w:val=\"&amp;lt;\"/>", "&lt;"},
      {"<w:name w:val=\"&lt;&gt;&quot;&apos;\"/>", "<>\"'"},
      {"<w:name w:val=x/>", std::nullopt},
      {"<w:name w:val=\"open/>", std::nullopt},
      {"<w:name/>", std::nullopt},
      {"<w:name w:val=", std::nullopt},
  });
  // The first tag has no w:val...
  EXPECT_EQ(xml_collect_attr_vals("<a w:val='1'><a><a w:val='2'><a w:val='3'>", "a", 2),
            (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace tavix::word
