/*
 * Feeds short XML strings, and some built large ones, to the spreadsheet XML tree parser and
 * checks the tree, text, attributes and error messages that come back. Most cases go through two
 * helpers: one expects a tree and hands it over, the other expects an InvalidXml error and hands
 * over its detail. Together the tests pin down a lenient reader: broken attributes and mismatched
 * tags are tolerated, while unterminated markup, a missing root or excessive depth fail. The later
 * tests cover streaming elements to a handler, typed attribute access, and the text rules for
 * string items and raw start tags.
 */
#include "sheet/xlsx/detail/xml_tree.h"

#include "common/text/tests/expect_each.h"
#include "common/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

// On failure this records a test failure with the input and the parser's detail, then returns an
// empty element, so the caller's remaining checks still run.
SheetXmlElement parse_ok(std::string_view xml) {
  auto r = parse_sheet_xml_tree(xml);
  EXPECT_TRUE(r.has_value()) << xml << ": " << (r ? "" : r.error().detail);
  return r ? std::move(*r) : SheetXmlElement{};
}

// An unexpected success returns an empty string, which then also fails the caller's comparison
// with the expected message. Only InvalidXml is accepted as kind, so errors raised by a handler
// need their own check.
std::string parse_error(std::string_view xml) {
  auto r = parse_sheet_xml_tree(xml);
  EXPECT_FALSE(r.has_value()) << xml;
  if (r) return {};
  EXPECT_EQ(r.error().kind, SpreadsheetFileErrorKind::InvalidXml);
  return r.error().detail;
}

// The elements are never closed; this relies on the parser accepting unclosed elements at the end
// of input. With last_self_closing, depth 257 gives 256 open tags followed by one <e/>.
std::string nested(int depth, bool last_self_closing) {
  std::string s;
  for (int i = 0; i < depth - (last_self_closing ? 1 : 0); ++i) s += "<e>";
  if (last_self_closing) s += "<e/>";
  return s;
}

TEST(XmlTree, PrefixesAreDroppedAndNamespacesNotStored) {
  const auto a = parse_ok(R"(<x:worksheet xmlns:x="urn:a" xmlns="urn:b"><x:sheetData/></x:worksheet>)");
  const auto b = parse_ok("<worksheet><sheetData/></worksheet>");
  for (const auto* e : {&a, &b}) {
    EXPECT_EQ(e->name, "worksheet");
    EXPECT_TRUE(e->attributes.empty());
    ASSERT_EQ(e->children.size(), 1u);
    EXPECT_EQ(e->children[0].name, "sheetData");
  }
  // With prefixes dropped, r:id and id share one name. Both stay in the list and the lookup
  // returns the first in document order, hence "rId1" and not "7".
  const auto c = parse_ok(R"(<c r:id="rId1" id="7"/>)");
  EXPECT_EQ(c.attr_text("id"), "rId1");
  EXPECT_EQ(c.attributes.size(), 2u);
}

TEST(XmlTree, TextAndReferences) {
  // References in text are decoded one by one: &lt; turns into a character while an unknown name,
  // bad digits, code point 0 or a surrogate such as &#xD800; stay as written beside it. Text
  // around children, comments and CDATA is joined into one string, and CDATA content is not
  // unescaped.
  expect_each([](std::string_view xml) { return parse_ok(xml).text; }, {
      {"<a>x&lt;y&foo;&#x263A;&#xZZ;</a>", "x<y&foo;\u263A&#xZZ;"},
      {"<a>&amp;&quot;&apos;&gt;&#65;&#0;&#xD800;</a>", "&\"'>A&#0;&#xD800;"},
      {"<a>fish & chips</a>", "fish & chips"},  // a lone ampersand is text
      {"<a>1<b/>2<![CDATA[<&>]]>3</a>", "12<&>3"},
      {"<a>x<!-- c -->y<?pi z?></a>", "xy"},
      // Leading white space of text survives, also after a reference.
      {"<t>  lead</t>", "  lead"},
      {"<t>a &amp; b</t>", "a & b"},
      {"<t xml:space=\"preserve\"> </t>", " "},
      {"<t>\n\t</t>", "\n\t"},  // a leaf keeps its white space
      // Indentation between elements is not text.
      {"<a>\n  <b/>\n  <c/>\n</a>", ""},
  });
}

// The line breaks and indentation between items must not leak into the strings, yet the single
// space in the first run of the second item must survive: " " and "x" join to " x".
TEST(XmlTree, PreservedWhiteSpaceInsideSharedStrings) {
  const auto sst = parse_ok(
      "<sst>\n  <si><t xml:space=\"preserve\">  two leading</t></si>\n"
      "  <si><r><t xml:space=\"preserve\"> </t></r><r><t>x</t></r></si>\n</sst>");
  ASSERT_EQ(sst.children.size(), 2u);
  EXPECT_EQ(string_item_text(sst.children[0]), "  two leading");
  EXPECT_EQ(string_item_text(sst.children[1]), " x");
}

TEST(XmlTree, AttributeValues) {
  // Unlike element text, an attribute value is unescaped as a whole or not at all: one unknown
  // reference in bad leaves its &amp; undecoded too. The malformed flag and noq must not stop the
  // parser from reading s after them.
  const auto e = parse_ok(R"(<a v="x&amp;y" w='1 &lt; 2' bad="&bogus; &amp;" lone="a&b" flag noq=1 s="&#x41;"/>)");
  EXPECT_EQ(e.attr_text("v"), "x&y");
  EXPECT_EQ(e.attr_text("w"), "1 < 2");
  EXPECT_EQ(e.attr_text("bad"), "&bogus; &amp;");  // unescaping failed: kept as written
  EXPECT_EQ(e.attr_text("lone"), "a&b");
  EXPECT_EQ(e.attr_text("flag"), std::nullopt);  // malformed attributes are skipped
  EXPECT_EQ(e.attr_text("noq"), std::nullopt);
  EXPECT_EQ(e.attr_text("s"), "A");
  // A quoted > must not end the start tag.
  const auto q = parse_ok(R"(<a v="x>y"/>)");
  EXPECT_EQ(q.attr_text("v"), "x>y");
}

TEST(XmlTree, LenientStructure) {
  // Parsing yields the first root only; the second is neither an error nor a child.
  const auto two_roots = parse_ok("<a>1</a><b>2</b>");
  EXPECT_EQ(two_roots.name, "a");
  EXPECT_TRUE(two_roots.children.empty());

  const auto unclosed = parse_ok("<a><b>");
  EXPECT_EQ(unclosed.name, "a");
  ASSERT_EQ(unclosed.children.size(), 1u);
  EXPECT_EQ(unclosed.children[0].name, "b");

  // The end tag before any element is ignored, and the wrong </c> does not cost the tree its b.
  const auto mismatched = parse_ok("</z><a><b></c></a>");
  EXPECT_EQ(mismatched.name, "a");
  ASSERT_EQ(mismatched.children.size(), 1u);
  EXPECT_EQ(mismatched.children[0].name, "b");

  EXPECT_EQ(parse_error(""), "no root element");
  EXPECT_EQ(parse_error("<!-- only -->"), "no root element");
  EXPECT_EQ(parse_error("<?xml version=\"1.0\"?>  text"), "no root element");
}

TEST(XmlTree, ReaderErrorsCarryTheOffset) {
  // The offset names the byte where the faulty construct begins, not where input ran out: "<a>"
  // takes bytes 0 to 2, so what follows it is reported at 3.
  expect_each(parse_error, {
      {"<a><!-- open", "unterminated comment at byte 3"},
      {"<a><![CDATA[x", "unterminated CDATA section at byte 3"},
      {"<a><b x=\"1", "unterminated start tag at byte 3"},
      {"<a></a", "unterminated end tag at byte 3"},
      {"<a>< b/></a>", "invalid tag name at byte 3"},
      {"<!DOCTYPE a [ <!ENTITY x \"y\">", "unterminated declaration at byte 0"},
  });
}

TEST(XmlTree, DepthLimit) {
  // The limit counts open elements: 256 may be open at once, and a self-closing one at level 257
  // passes because it never stays open. The 257th open tag fails.
  EXPECT_TRUE(parse_sheet_xml_tree(nested(256, false)).has_value());
  EXPECT_TRUE(parse_sheet_xml_tree(nested(257, true)).has_value());
  EXPECT_EQ(parse_error(nested(257, false)), "XML nested too deeply");
  EXPECT_EQ(parse_error(nested(100000, false)), "XML nested too deeply");
}

// Declared entities are never expanded. Each level refers ten times to the one below, so &lol9;
// would otherwise grow to 10^9 copies of "lol".
TEST(XmlTree, EntityBombAndExternalEntityStayLiteral) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  bomb += " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i <= 9; ++i) {
    bomb += " <!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) bomb += "&lol" + std::to_string(i - 1) + ";";
    bomb += "\">\n";
  }
  // The ] and > inside the comment must not be taken for the end of the DOCTYPE, or the root would
  // not be found.
  bomb += " <!-- a ] and a > inside a comment -->\n]>\n<lolz a=\"&lol9;\">&lol9;</lolz>";
  const auto e = parse_ok(bomb);
  EXPECT_EQ(e.name, "lolz");
  EXPECT_EQ(e.text, "&lol9;");
  EXPECT_EQ(e.attr_text("a"), "&lol9;");

  const auto ext = parse_ok(
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>");
  EXPECT_EQ(ext.text, "&xxe;");
}

TEST(XmlTree, Encodings) {
  const std::string_view utf8 = "<a v=\"\xC3\xA9\">\xE2\x98\xBA</a>";
  const auto expect_same = [](const SheetXmlElement& e) {
    EXPECT_EQ(e.attr_text("v"), "\xC3\xA9");
    EXPECT_EQ(e.text, "\xE2\x98\xBA");
  };
  expect_same(parse_ok(utf8));
  expect_same(parse_ok(std::string("\xEF\xBB\xBF") + std::string(utf8)));
  const std::u16string u16 = u"<a v=\"\u00E9\">\u263A</a>";
  std::string le = "\xFF\xFE", be = "\xFE\xFF", bare_le;
  // The same UTF-16 text is built three ways: little-endian and big-endian behind a byte order
  // mark, and little-endian without one, which the parser has to recognise from the content.
  for (char16_t c : u16) {
    le += char(c & 0xFF), le += char(c >> 8);
    be += char(c >> 8), be += char(c & 0xFF);
    bare_le += char(c & 0xFF), bare_le += char(c >> 8);
  }
  expect_same(parse_ok(le));
  expect_same(parse_ok(be));
  expect_same(parse_ok(bare_le));
  expect_same(parse_ok(le + "x"));  // a trailing odd byte is ignored
  // Ill-formed UTF-8 and unpaired surrogates become U+FFFD.
  EXPECT_EQ(parse_ok("<a>x\xFFy</a>").text, "x\xEF\xBF\xBDy");
  // The explicit length of 18 is needed because the literal holds zero bytes, at which a plain
  // string constructor would stop. The bytes 00 D8 are a high surrogate with no partner.
  EXPECT_EQ(parse_ok(std::string("\xFF\xFE<\0a\0>\0\0\xD8<\0/\0a\0>\0", 18)).text, "\xEF\xBF\xBD");
}

// A large text is checked for UTF-8 in slices of 4 MiB: characters, good
// and broken, that straddle the end of the first slice give the answer the
// check of the whole text at once gives.
TEST(XmlTree, LargeTextsAreWellFormedUtf8AsAWholeAcrossTheirSlices) {
  constexpr std::size_t kSlice = std::size_t(4) << 20;
  struct Case {
    std::string_view text;
    bool good;
  };
  const Case cases[] = {
      {"\xC3\xA9", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},  // two, three and four bytes
      {"\x80", false}, {"\x80\x80\x80\x80", false}, {"\x80\x80\x80\x80\x80", false},  // stray
      {"\xC3x", false}, {"\xE2\x82x", false}, {"\xF0\x9F\x98x", false},                 // cut short
      {"\xC0\xAF", false}, {"\xED\xA0\x80", false},                                       // overlong, surrogate
  };
  // Two slices and 100 bytes more, so the checker also has to go on past the second boundary.
  std::string doc(2 * kSlice + 100, 'x');
  for (const Case& c : cases) {
    // Checks the table itself first: the short text must get the expected answer without any
    // slicing.
    EXPECT_EQ(utf8::is_well_formed("x" + std::string(c.text) + "x"), c.good) << testing::PrintToString(std::string(c.text));
    // At -4 a four-byte character ends exactly at the boundary, from -3 to -1 it straddles it, at
    // 0 it starts the second slice and at 1 it lies inside it.
    for (int shift = -4; shift <= 1; ++shift) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " from " + std::to_string(shift));
      // The text begins `shift` bytes from the end of the first slice.
      const std::size_t at = kSlice + std::size_t(shift);
      doc.replace(at, c.text.size(), c.text);
      EXPECT_EQ(well_formed_utf8(doc), c.good);
      // Puts the filler back so that the next position starts from a well-formed text; the check
      // after the loops depends on it too.
      std::fill(doc.begin() + std::ptrdiff_t(at), doc.begin() + std::ptrdiff_t(at + c.text.size()), 'x');
    }
  }
  EXPECT_TRUE(well_formed_utf8(doc));
  // The same breaks in a large part: it is read as a small one is, its
  // broken characters as U+FFFD.
  doc.replace(kSlice - 1, 2, "\xE2\x82");
  const std::string part = "<r>" + doc + "</r>";
  auto root = parse_kept_sheet_xml_tree(part);
  ASSERT_TRUE(root.has_value());
  // The cut-short pair E2 82 becomes a single U+FFFD, three bytes long, so six bytes from kSlice -
  // 4 show three fillers and the replacement.
  EXPECT_EQ(root->text.substr(kSlice - 4, 6), "xxx\xEF\xBF\xBD");
}

// An element whose name is listed goes to the handler complete with its children and is left out
// of the tree, so only x remains under sheetData.
TEST(XmlTree, StreamedElementsGoToTheHandler) {
  std::vector<std::string> rows;
  const std::string_view names[] = {"row"};
  const auto root = parse_sheet_xml_tree(
      "<ws><sheetData><row r=\"1\"><c/></row><x/><row r=\"2\"/></sheetData></ws>", names,
      [&](SheetXmlElement e) -> std::expected<void, SpreadsheetFileError> {
        rows.push_back(std::string(*e.attr_text("r")) + ":" + std::to_string(e.children.size()));
        return {};
      });
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(rows, (std::vector<std::string>{"1:1", "2:0"}));
  ASSERT_EQ(root->children.size(), 1u);
  ASSERT_EQ(root->children[0].children.size(), 1u);
  EXPECT_EQ(root->children[0].children[0].name, "x");

  // The listed name also matches the root here. The handler's error ends the parse and comes back
  // unchanged, with its own kind.
  const std::string_view root_name[] = {"row"};
  const auto stop = parse_sheet_xml_tree("<row><row/></row>", root_name, [](SheetXmlElement) {
    return std::expected<void, SpreadsheetFileError>(
        std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "stop"}));
  });
  ASSERT_FALSE(stop.has_value());
  EXPECT_EQ(stop.error(), (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "stop"}));
}

TEST(XmlTree, Accessors) {
  const auto e = parse_ok(R"(<a f1=" 1 " f2="TRUE" f3="off" u1="+7" u2="-0" u3="4294967296" u4="4294967295"
      u5="007" u6="999999999" u7="1000000000" u8="" u9=" 12" u10="1x"
      n1="-12" n2="+" n3="9223372036854775808" n4="1.5" d1="1e400" d2=" 2.5 " d3="inf" d4="-.5e1" d5="1e-400" d6="."
      d7="nan" d8="+3"><b><c/></b><b id="2"/></a>)");
  EXPECT_EQ(e.attr_flag("f1"), true);
  EXPECT_EQ(e.attr_flag("f2"), std::nullopt);
  EXPECT_EQ(e.attr_flag("f3"), false);
  EXPECT_EQ(e.attr_flag("missing"), std::nullopt);
  // A plus sign, leading zeros and outer white space are accepted; a minus sign is refused even
  // for zero. 4294967295 is the largest value that fits, and one more gives nullopt instead of
  // wrapping.
  EXPECT_EQ(e.attr_u32("u1"), 7u);
  EXPECT_EQ(e.attr_u32("u2"), std::nullopt);
  EXPECT_EQ(e.attr_u32("u3"), std::nullopt);
  EXPECT_EQ(e.attr_u32("u4"), 4294967295u);
  EXPECT_EQ(e.attr_u32("u5"), 7u);
  EXPECT_EQ(e.attr_u32("u6"), 999999999u);
  EXPECT_EQ(e.attr_u32("u7"), 1000000000u);
  EXPECT_EQ(e.attr_u32("u8"), std::nullopt);
  EXPECT_EQ(e.attr_u32("u9"), 12u);
  EXPECT_EQ(e.attr_u32("u10"), std::nullopt);
  // Signed whole numbers only: n3 is 2^63, one past the largest signed 64-bit value, and a
  // fraction is refused, not truncated.
  EXPECT_EQ(e.attr_number("n1"), -12);
  EXPECT_EQ(e.attr_number("n2"), std::nullopt);
  EXPECT_EQ(e.attr_number("n3"), std::nullopt);
  EXPECT_EQ(e.attr_number("n4"), std::nullopt);
  // Overflow is refused but underflow is not: 1e400 gives nullopt while 1e-400 gives 0.0. The
  // words inf and nan are not numbers here.
  EXPECT_EQ(e.attr_f64("d1"), std::nullopt);
  EXPECT_EQ(e.attr_f64("d2"), 2.5);
  EXPECT_EQ(e.attr_f64("d3"), std::nullopt);
  EXPECT_EQ(e.attr_f64("d4"), -5.0);
  EXPECT_EQ(e.attr_f64("d5"), 0.0);
  EXPECT_EQ(e.attr_f64("d6"), std::nullopt);
  EXPECT_EQ(e.attr_f64("d7"), std::nullopt);
  EXPECT_EQ(e.attr_f64("d8"), 3.0);
  const std::string_view path[] = {"b", "c"};
  // An empty path yields the element itself, and a path that breaks off at any step yields null.
  // The results point into e, so addresses can be compared.
  EXPECT_NE(e.descendant(path), nullptr);
  EXPECT_EQ(e.descendant({}), &e);
  const std::string_view missing[] = {"b", "x"};
  EXPECT_EQ(e.descendant(missing), nullptr);
  EXPECT_EQ(e.child("b"), &e.children[0]);
}

TEST(XmlTree, StringItemsAndUnderscoreEscapes) {
  // Text under rPh is left out; the runs "a" and "b" are joined, and _x000D_ decodes to a carriage
  // return.
  const auto si = parse_ok("<si><r><t>a</t></r><rPh><t>x</t></rPh><r><t>b_x000D_</t></r></si>");
  EXPECT_EQ(string_item_text(si), "ab\r");
  struct Case {
    std::string_view in, out;
  };
  // An escape needs four hex digits and the closing underscore, and surrogates are left alone.
  // Decoded output is not scanned again: _x005F_ gives an underscore, so _x005F_x0041_ ends as the
  // literal _x0041_ and not as "A".
  const Case cases[] = {{"_xD800_", "_xD800_"},   {"_x005F_x0041_", "_x0041_"}, {"_x0041_", "A"},
                        {"_x00e9_", "\xC3\xA9"}, {"_x41_", "_x41_"},           {"plain", "plain"},
                        {"_x0041", "_x0041"}};
  for (const auto& c : cases) EXPECT_EQ(decode_underscore_escapes(c.in), c.out) << c.in;
}

// Here the prefix matters, unlike in the tree: a bare id never counts, while any prefix does. An
// unquoted r:id is skipped in favour of a later well-formed one, whose value is unescaped.
TEST(XmlTree, PrefixedIdInARawStartTag) {
  EXPECT_EQ(find_prefixed_id_attr(R"(<c id="7" r:id="rId1"/>)"), "rId1");
  EXPECT_EQ(find_prefixed_id_attr(R"(<c bad r:id=rId2 x:id='a&amp;b'>)"), "a&b");
  EXPECT_EQ(find_prefixed_id_attr(R"(<c id="7">)"), std::nullopt);
}

}  // namespace
}  // namespace tavix
