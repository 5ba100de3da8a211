/*
 * Exercises the reading of w:sdtPr into a ContentControl, the writing of a control's opening
 * markup, and the collecting of table rows out of nested wrappers. In the property tests read
 * parses children as an inline control, start_of writes up to and including the opening
 * w:sdtContent, and round_trip closes that markup and parses it again, so a control can be
 * compared as a whole. The placement test works on a whole w:tbl instead and hands
 * collect_through_wrappers two vectors: one receives the rows with their control openings and
 * closings, the other has to be empty once the walk is over.
 */
#include "word/docx/detail/wml/content_control_xml.h"

#include <gtest/gtest.h>

#include "word/docx/detail/wml/content_control_placement.h"
#include "word/docx/tests/element_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::ContentControl;
using word::ControlKind;

// The false is the block flag. It is not part of w:sdtPr, so whoever reads the properties has to
// supply it from where the control stands.
ContentControl read(const std::string& children) {
  const XmlElement e = parse_fragment("<w:sdtPr>" + children + "</w:sdtPr>");
  return read_sdt_pr(&e, false);
}

// write_sdt_start appends to the string and leaves w:sdt and w:sdtContent open, so this text is
// not well formed until the closing tags are added.
std::string start_of(const ContentControl& c) {
  std::string out;
  write_sdt_start(out, c);
  return out;
}

// The control written and read back through its w:sdtPr.
ContentControl round_trip(const ContentControl& c) {
  // Both open elements must be closed here or the fragment would not parse. The block flag is
  // passed back by hand, because the markup doesn't carry it and the comparison with a block
  // control would fail.
  const XmlElement sdt = parse_fragment(start_of(c) + "</w:sdtContent></w:sdt>");
  return read_sdt_pr(sdt.child("w:sdtPr"), c.block);
}

TEST(ContentControlXml, AbsentPropertiesGiveABlockRichTextControl) {
  // A null element stands for a control without w:sdtPr: it reads as rich text with the given
  // block flag rather than as a failure.
  const ContentControl c = read_sdt_pr(nullptr, true);
  EXPECT_TRUE(c.block);
  EXPECT_TRUE(std::holds_alternative<ControlKind::RichText>(c.kind.v));
  ContentControl with_end = c;
  with_end.end_pr_xml = "<w:sdtEndPr/>";
  // Rich text has no element of its own, so w:sdtPr comes out empty. The end properties are copied
  // as they stand and have to sit between w:sdtPr and w:sdtContent.
  EXPECT_EQ(start_of(with_end), "<w:sdt><w:sdtPr></w:sdtPr><w:sdtEndPr/><w:sdtContent>");
}

TEST(ContentControlXml, IdsLocksAndFlags) {
  // The whole value must be one signed 64-bit number after blanks around it are dropped. A sign
  // without digits or a trailing letter gives no id, and 9223372036854775808, one more than
  // INT64_MAX, gives none instead of wrapping to a negative number.
  expect_results<std::string, std::optional<std::int64_t>>(
      [](const std::string& xml) { return read(xml).id; }, {
      {"<w:id w:val=\" -42 \"/>", -42},
      {"<w:id w:val=\"+\"/>", std::nullopt},
      {"<w:id w:val=\"12a\"/>", std::nullopt},
      {"<w:id w:val=\"-9223372036854775808\"/>", INT64_MIN},
      {"<w:id w:val=\"9223372036854775808\"/>", std::nullopt}});
  // The id is written from the number, so the blanks of the source are gone; an id that could not
  // be read leaves no w:id at all.
  EXPECT_EQ(start_of(read("<w:id w:val=\" -42 \"/>")), "<w:sdt><w:sdtPr><w:id w:val=\"-42\"/></w:sdtPr><w:sdtContent>");
  EXPECT_EQ(start_of(read("<w:id w:val=\"+\"/>")).find("w:id"), std::string::npos);

  // Unlocked is held in the model but equals having no lock, so the writer leaves the element out.
  const ContentControl unlocked = read("<w:lock w:val=\"unlocked\"/>");
  EXPECT_EQ(unlocked.lock, word::ControlLock::Unlocked);
  EXPECT_EQ(start_of(unlocked).find("w:lock"), std::string::npos);
  EXPECT_EQ(read("<w:lock w:val=\"sdtContentLocked\"/>").lock, word::ControlLock::SdtContentLocked);

  // "False" with a capital does not count as off, so the flag is on, and so is one without a
  // value. The lower-case "off" turns it off, also when it comes in w14:val.
  const ContentControl flags = read("<w:showingPlcHdr w:val=\"False\"/><w:temporary/>");
  EXPECT_TRUE(flags.showing_placeholder);
  EXPECT_TRUE(flags.temporary);
  EXPECT_FALSE(read("<w:temporary w14:val=\"off\"/>").temporary);
}

TEST(ContentControlXml, CheckBoxes) {
  // An empty checkbox element gets the crossed box U+2612 and the empty box U+2610, unchecked.
  // Writing spells all three out, while the empty fonts are left out.
  const ContentControl bare = read("<w14:checkbox/>");
  const auto* k = std::get_if<ControlKind::CheckBox>(&bare.kind.v);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->checked_char, U'\u2612');
  EXPECT_EQ(k->unchecked_char, U'\u2610');
  EXPECT_EQ(start_of(bare),
            "<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"2612\"/>"
            "<w14:uncheckedState w14:val=\"2610\"/></w14:checkbox></w:sdtPr><w:sdtContent>");
  struct Case {
    std::string val;
    char32_t ch;
  };
  // Refused values fall back to the given U+2612: 0009 is a control character, D800 a surrogate,
  // 110000 lies past the last code point 10FFFF, FFFC is the object replacement character, and
  // 100000000 needs 33 bits and must not wrap to 0. A plus sign and blanks around the digits are
  // accepted, so " 41 " is hexadecimal 41, the letter A.
  for (const Case& c : {Case{"0009", U'\u2612'}, Case{"D800", U'\u2612'}, Case{"110000", U'\u2612'},
                        Case{"+1F600", U'\U0001F600'}, Case{" 41 ", U'A'}, Case{"FFFC", U'\u2612'},
                        Case{"100000000", U'\u2612'}}) {
    SCOPED_TRACE(c.val);
    const XmlElement state = parse_fragment("<w14:checkedState w14:val=\"" + c.val + "\" w14:font=\"Segoe\"/>");
    const CheckState s = read_check_state(&state, U'\u2612');
    EXPECT_EQ(s.ch, c.ch);
    // The font survives even where the character was replaced by the fallback.
    EXPECT_EQ(s.font, "Segoe");
  }
  ControlKind::CheckBox emoji{true, U'\U0001F600', "Emoji", U'\u2610', ""};
  ContentControl c;
  c.kind.v = emoji;
  // A character above FFFF is written as one hexadecimal number of five digits, not as a surrogate
  // pair.
  EXPECT_NE(start_of(c).find("<w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"1F600\" w14:font=\"Emoji\"/>"),
            std::string::npos);
  EXPECT_EQ(round_trip(c), c);
}

TEST(ContentControlXml, KindsRoundTrip) {
  std::vector<ControlKind> kinds;
  kinds.push_back({ControlKind::Text{true}});
  kinds.push_back({ControlKind::ComboBox{{{"One", "1"}, {"Two", "2"}}, "2"}});
  kinds.push_back({ControlKind::DropDown{{}, ""}});
  kinds.push_back({ControlKind::Date{"2026-12-18T00:00:00Z", "dd/MM/yyyy", "it-IT", "gregorian", "dateTime"}});
  kinds.push_back({ControlKind::Picture{}});
  kinds.push_back({ControlKind::Gallery{true, "Quick Parts", "General", true}});
  kinds.push_back({ControlKind::Gallery{false, "Cover Pages", "", false}});
  kinds.push_back({ControlKind::RepeatingSection{"Items", true}});
  kinds.push_back({ControlKind::RepeatingSectionItem{}});
  // Every kind goes through with the same common fields set, so a kind whose element disturbs the
  // tag, id, lock or placeholder shows up as well. The trace names the kind, since the failure
  // output of two controls is hard to tell apart.
  for (const ControlKind& kind : kinds) {
    SCOPED_TRACE(std::string(kind.type_name()));
    ContentControl c;
    c.kind = kind;
    c.tag = "t";
    c.title = "Title";
    c.id = 7;
    c.placeholder = "DefaultPlaceholder";
    c.lock = word::ControlLock::ContentLocked;
    c.temporary = true;
    c.block = true;
    EXPECT_EQ(round_trip(c), c);
  }
  // An empty list is written with a start and an end tag. The round trip above can't see that,
  // because the self-closing form parses to the same thing.
  EXPECT_NE(start_of(ContentControl{.kind = {ControlKind::DropDown{}}}).find("<w:dropDownList></w:dropDownList>"),
            std::string::npos);
}

TEST(ContentControlXml, ListItemsCleanedLimitedAndValueFallsBackOnWrite) {
  std::string items = "<w:dropDownList w:lastValue=\"b\">";
  // 1006 items are offered and 1000 are kept, the last one, "Only", being among those dropped. The
  // tab is written as a character reference so that it reaches the reader as a tab; it is then
  // removed, which turns "A, tab, B" into "AB".
  for (int i = 0; i < 1005; ++i) items += "<w:listItem w:displayText=\"A&#9;B\" w:value=\"v\"/>";
  items += "<w:listItem w:displayText=\"Only\"/></w:dropDownList>";
  const ContentControl c = read(items);
  const auto* d = std::get_if<ControlKind::DropDown>(&c.kind.v);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->items.size(), 1000u);
  EXPECT_EQ(d->items[0].display, "AB");
  ContentControl one;
  // An item without a value takes its display text as the value when it is written; the model
  // keeps the empty value.
  one.kind.v = ControlKind::DropDown{{{"Only", ""}}, ""};
  EXPECT_NE(start_of(one).find("<w:listItem w:displayText=\"Only\" w:value=\"Only\"/>"), std::string::npos);
  const std::string long_text(2000, 'x');
  // The control character is removed before the length is limited: 2001 characters go in and 1024
  // letters x come out. Cutting first would leave 1023.
  EXPECT_EQ(read("<w:tag w:val=\"\x01" + long_text + "\"/>").tag, std::string(1024, 'x'));
}

TEST(ContentControlXml, UnmappedChildrenAreKeptInSchemaPlaces) {
  const ContentControl c = read(
      "<w:rPr><w:b/></w:rPr><w15:color w:val=\"FF0000\"/><w:dataBinding w:xpath=\"/a\"/><w:labelX/><w:text/>"
      "<w:text/><w:picture/>");
  // Of several kind elements the last one counts, so the picture replaces the two w:text before
  // it.
  EXPECT_TRUE(std::holds_alternative<ControlKind::Picture>(c.kind.v));
  // The three are w15:color, w:dataBinding and w:labelX. The run properties and the kind elements
  // that lost are not among them.
  ASSERT_EQ(c.extra.size(), 3u);
  const std::string out = start_of(c);
  const auto binding = out.find("<w:dataBinding");
  const auto picture = out.find("<w:picture/>");
  const auto colour = out.find("<w15:color");
  const auto label = out.find("<w:labelX");
  EXPECT_TRUE(out.starts_with("<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr>"));
  // The place depends on the element, not on the order it was read in: the binding goes before the
  // kind, the colour and the label after it, although the colour was read before the binding.
  EXPECT_LT(binding, picture);
  EXPECT_LT(picture, colour);
  EXPECT_LT(picture, label);
  ReadContext ctx;
  const XmlElement pr = parse_fragment("<w:sdtPr><w:rPr><w:i/></w:rPr></w:sdtPr>");
  // Run properties are parsed into run_props just when a ReadContext is given. Without one they
  // stay unparsed, and the markup above shows that they are still written back.
  EXPECT_EQ(read_sdt_pr(&pr, false, &ctx).run_props->italic, true);
  EXPECT_FALSE(read_sdt_pr(&pr, false).run_props);
}

TEST(ContentControlXml, KeptXmlBudgets) {
  // One child of a little over 40,000 bytes fits the budget, two don't. What is refused uses
  // nothing up, so the short third child is still measured against the room left after the first.
  const std::string big(40000, 'x');
  const ContentControl c = read("<w:foo w:val=\"" + big + "\"/><w:bar w:val=\"" + big + "\"/><w:baz/>");
  ASSERT_EQ(c.extra.size(), 2u);  // the second large child would pass the budget; the small one still fits
  EXPECT_TRUE(c.extra[1].starts_with("<w:baz"));
  const XmlElement small = parse_fragment("<w:sdtEndPr><w:rPr/></w:sdtEndPr>");
  EXPECT_EQ(keep_xml_limited(&small), "<w:sdtEndPr><w:rPr/></w:sdtEndPr>");
  const XmlElement huge = parse_fragment("<w:sdtEndPr w:x=\"" + std::string(70000, 'y') + "\"/>");
  // An element that is too large gives an empty string and not a cut one, since half an element
  // could not be written back. A null element gives the same.
  EXPECT_EQ(keep_xml_limited(&huge), "");
  EXPECT_EQ(keep_xml_limited(nullptr), "");
}

std::string sdt(const std::string& tag, const std::string& content) {
  return "<w:sdt><w:sdtPr><w:tag w:val=\"" + tag + "\"/></w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

TEST(ControlPlacement, RowsThroughWrappers) {
  // The table yields five rows: 0 to 2 inside the control "all", 3 inside w:customXml, which wraps
  // without being a control, and 4 standing free. The empty control and the one without
  // w:sdtContent hold no row and must leave no trace on the rows after them.
  const XmlElement tbl = parse_fragment("<w:tbl><w:tblPr/>" + sdt("all", "<w:tr/><w:tr/><w:tr/>") +
                                        sdt("none", "") + "<w:sdt><w:sdtPr/></w:sdt>" +
                                        "<w:customXml><w:tr/></w:customXml><w:tr/></w:tbl>");
  std::vector<WrappedElement> rows;
  std::vector<ContentControl> pending;
  // The last argument is the depth to start counting wrappers from.
  collect_through_wrappers(tbl, "w:tr", rows, pending, 0);
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_EQ(rows[0].controls.open.size(), 1u);
  EXPECT_EQ(rows[0].controls.open[0]->tag, "all");
  EXPECT_TRUE(rows[0].controls.open[0]->block);
  // A control opens on its first row and closes on its last, so row 1 in the middle carries
  // neither mark.
  EXPECT_EQ(rows[2].controls.close, 1u);
  for (std::size_t i : {1, 3, 4}) {
    EXPECT_TRUE(rows[i].controls.open.empty());
    EXPECT_EQ(rows[i].controls.close, 0u);
  }
  // An opening left here would belong to a control that found no row to stand on, such as "none".
  EXPECT_TRUE(pending.empty());

  // Eight nested controls are followed. At nine the row is not found at all, rather than being
  // returned with part of its controls.
  for (int depth : {8, 9}) {
    SCOPED_TRACE(depth);
    std::string nested = "<w:tr/>";
    // Each turn wraps what is already there, so the last number is the outermost tag: "7" at a
    // depth of 8.
    for (int i = 0; i < depth; ++i) nested = sdt(std::to_string(i), nested);
    const XmlElement t = parse_fragment("<w:tbl>" + nested + "</w:tbl>");
    std::vector<WrappedElement> found;
    std::vector<ContentControl> open;
    collect_through_wrappers(t, "w:tr", found, open, 0);
    ASSERT_EQ(found.size(), depth == 8 ? 1u : 0u);
    if (depth == 8) {
      EXPECT_EQ(found[0].controls.open.size(), 8u);
      EXPECT_EQ(found[0].controls.close, 8u);
      EXPECT_EQ(found[0].controls.open[0]->tag, "7");  // outermost first
    }
  }
}

}  // namespace
}  // namespace tavix
