#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

XmlElement parse_ok(std::string_view xml) {
  auto r = parse_xml_tree(xml);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : XmlElement{};
}

std::string error_of(std::string_view xml) {
  auto r = parse_xml_tree(xml);
  return r ? "ok" : r.error().text();
}

TEST(XmlTree, NamesAreCanonicalWhateverThePrefix) {
  struct Case {
    std::string xml;
  };
  const Case cases[] = {
      {"<x:document xmlns:x=\"" + std::string(kW) + "\"><x:p/></x:document>"},
      {"<document xmlns=\"" + std::string(kW) + "\"><p/></document>"},
      {"<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:p/></w:document>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const XmlElement root = parse_ok(c.xml);
    EXPECT_EQ(root.name, "w:document");
    ASSERT_NE(root.child("w:p"), nullptr);
  }
}

TEST(XmlTree, UnknownNamespacesAndUndeclaredPrefixes) {
  const XmlElement root = parse_ok(
      "<w:r xmlns:w=\"" + std::string(kW) + "\" xmlns:z=\"urn:unknown\" z:k=\"1\" w:a=\"2\">"
      "<z:x><w:t>hidden</w:t></z:x><q:y/><w:t>seen</w:t></w:r>");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].element()->name, "?:x");
  EXPECT_EQ(root.children[1].element()->name, "y");
  EXPECT_EQ(root.attributes[0].first, "?:k");
  EXPECT_EQ(root.to_xml(), "<w:r w:a=\"2\"><y/><w:t>seen</w:t></w:r>");
}

// Found by fuzzing: an attribute whose undeclared prefix is dropped left a
// name that reads as a namespace declaration ("xmlns:xmlns"), and the tree
// written back did not parse. Such attributes are left out.
TEST(XmlTree, AnUndeclaredPrefixNeverLeavesADeclaration) {
  for (const std::string text : {"<htm al?:xmlns:xmlns=\":w\"/>", "<a q:xmlns=\"urn:x\" b=\"1\"/>",
                                 "<a q:xmlns:p=\"urn:x\" b=\"1\"/>"}) {
    SCOPED_TRACE(text);
    const XmlElement root = parse_ok(text);
    for (const auto& [name, value] : root.attributes) EXPECT_FALSE(name == "xmlns" || name.starts_with("xmlns:")) << name;
    const std::string written = root.to_xml();
    auto again = parse_xml_tree(written);
    ASSERT_TRUE(again.has_value()) << written;
    EXPECT_EQ(again->to_xml(), written);
  }
}

TEST(XmlTree, ToleratesSloppyDocuments) {
  XmlElement root = parse_ok("<a><b></a>");
  EXPECT_EQ(root.name, "a");
  ASSERT_NE(root.child("b"), nullptr);
  root = parse_ok("<a>x</a><b/><");
  EXPECT_EQ(root.text(), "x");
  EXPECT_EQ(root.children.size(), 1u);
  root = parse_ok("<a>&nbsp;x&#65;&lt;</a>");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.text(), "xA<");
  root = parse_ok("<a v=\"&nbsp;x\" w=\"a&#10;b\" z=\"a\nb\tc\"/>");
  EXPECT_EQ(*root.attr("v"), "&nbsp;x");
  EXPECT_EQ(*root.attr("w"), "a\nb");
  EXPECT_EQ(*root.attr("z"), "a b c");
  root = parse_ok("<a>\n  <b/>\n</a>");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_NE(root.children[0].text(), nullptr);
  EXPECT_NE(root.children[2].text(), nullptr);
  root = parse_ok("<a>x<!-- c -->y<?pi?><![CDATA[<z>]]></a>");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.text(), "xy<z>");
  // A document type declaration is skipped, its entities never defined.
  root = parse_ok("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY b \"bbbb\">]><a>&e;&b;</a>");
  EXPECT_EQ(root.text(), "");
  // A comment in the subset may hold brackets, quotes and '>'.
  root = parse_ok("<!DOCTYPE a [<!-- ]> it's --><!ENTITY b \"b\">]><a>x</a>");
  EXPECT_EQ(root.name, "a");
  EXPECT_EQ(root.text(), "x");
}

TEST(XmlTree, NamesStopAtCharactersNoNameHolds) {
  // Found by fuzzing: such names were written back as markup no reader
  // takes the same way twice.
  for (const char* xml : {"<w=\"urn:w\"/>", "<w<b/>", "<w a<b=\"1\" c=\"2\"/>"}) {
    SCOPED_TRACE(xml);
    const XmlElement e = parse_ok(xml);
    EXPECT_EQ(e.name, "w");
    const std::string once = e.to_xml();
    EXPECT_EQ(parse_ok(once).to_xml(), once);
  }
  EXPECT_EQ(parse_ok("<w a<b=\"1\" c=\"2\" d:=\"3\"/>").attributes.size(), 1u);
  for (const char* xml : {"<x:/>", "<x::i4/>", "<x:!DOCTYPE/>", "<1a/>", "<x:a:?b/>"}) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(error_of(xml), "malformed XML: syntax error: unknown or missed symbol in markup");
  }
}

TEST(XmlTree, Errors) {
  expect_each(error_of, {
      {"", "malformed XML: no root element"},
      {"<?xml version=\"1.0\"?><!-- only -->", "malformed XML: no root element"},
      {"</a>", "malformed XML: ill-formed document: close tag `</a>` does not match any open tag"},
      {"<a><!-- x", "malformed XML: syntax error: comment not closed: `-->` not found before end of input"},
      {"<a x=\"1", "malformed XML: syntax error: attribute value not closed: `\"` not found before end of input"},
      {"<a", "malformed XML: syntax error: tag not closed: `>` not found before end of input"},
      {"<a><![CDATA[x", "malformed XML: syntax error: CDATA not closed: `]]>` not found before end of input"},
      {"<!DOCTYPE>", "malformed XML: ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type"},
      {"<a xmlns:xml=\"urn:x\"/>", "malformed XML: the namespace prefix 'xml' cannot be bound to 'urn:x'"},
      {"<a>\xff</a>", "malformed XML: cannot decode input using UTF-8: invalid UTF-8 sequence at byte 0"},
  });
}

TEST(XmlTree, NestingAndElementLimits) {
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "<a>";
  EXPECT_EQ(error_of(deep + "<b/>"), "ok");
  EXPECT_EQ(error_of(deep + "<a>"), "limit exceeded: XML nesting too deep");
  std::string many = "<r>";
  for (int i = 0; i < 9; ++i) many += "<e/>";
  many += "</r>";
  EXPECT_TRUE(parse_xml_tree_limited(many, {}, 10));
  const auto over = parse_xml_tree_limited(many + "", {}, 9);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(), "limit exceeded: too many XML elements");
  EXPECT_EQ(kMaxXmlElements, 8'000'000u);
}

TEST(XmlTree, Utf16AndByteOrderMarks) {
  const std::string utf8 = "<a>\xC3\xA9</a>";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (const char c : std::string("<a>")) le += std::string{c, '\0'}, be += std::string{'\0', c};
  le += std::string("\xE9\x00", 2);
  be += std::string("\x00\xE9", 2);
  for (const char c : std::string("</a>")) le += std::string{c, '\0'}, be += std::string{'\0', c};
  EXPECT_EQ(parse_ok(le).text(), "\xC3\xA9");
  EXPECT_EQ(parse_ok(be).text(), "\xC3\xA9");
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF" + utf8).text(), "\xC3\xA9");
  std::string lone = "\xFF\xFE";
  for (const char c : std::string("<a>")) lone += std::string{c, '\0'};
  lone += std::string("\x00\xD8", 2);
  for (const char c : std::string("</a>")) lone += std::string{c, '\0'};
  EXPECT_EQ(parse_ok(lone).text(), "\xEF\xBF\xBD");
}

TEST(XmlTree, RequiresIsRewrittenToCanonicalPrefixes) {
  const std::string head = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
                           "xmlns:shape=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
                           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" xmlns:u=\"urn:u\">";
  const auto requires_of = [&](std::string value) {
    const XmlElement root = parse_ok(head + "<mc:Choice Requires=\"" + value + "\"/></mc:AlternateContent>");
    return std::string(*root.child("mc:Choice")->attr("Requires"));
  };
  EXPECT_EQ(requires_of("wps w14"), "wps w14");
  EXPECT_EQ(requires_of("shape"), "wps");
  EXPECT_EQ(requires_of("u"), "?");
  EXPECT_EQ(requires_of("nobody"), "?");
  std::string many;
  for (int i = 0; i < 65; ++i) many += "wps ";
  EXPECT_EQ(requires_of(many), "?");
  EXPECT_EQ(requires_of(std::string(129, 'x')), "?");
  EXPECT_EQ(requires_of("  "), "");
}

TEST(XmlTree, Queries) {
  const XmlElement root = parse_ok("<w:p xmlns:w=\"" + std::string(kW) +
                                   "\" val=\"u\"><w:pPr><w:jc w:val=\"center\"/></w:pPr>a<w:r><w:t>b</w:t></w:r>c</w:p>");
  EXPECT_EQ(*root.attr("w:val"), "u");
  EXPECT_FALSE(root.attr("val2"));
  EXPECT_EQ(*root.child("w:pPr")->child_val("w:jc"), "center");
  EXPECT_EQ(root.find("w:t")->text(), "b");
  EXPECT_EQ(root.text(), "ac");
  EXPECT_EQ(root.deep_text(), "abc");
  EXPECT_EQ(root.local_name(), "p");
  const XmlElement only_prefixed = parse_ok("<w:x xmlns:w=\"" + std::string(kW) + "\" w:val=\"1\"/>");
  EXPECT_FALSE(only_prefixed.attr("val"));
  const XmlElement plain = parse_ok("<a x=\"1 &amp; 2\">t&lt;<b/>u</a>");
  EXPECT_TRUE(xml_nodes_equal(plain.children, parse_ok(plain.to_xml()).children));
  EXPECT_EQ(plain, parse_ok(plain.to_xml()));
  EXPECT_FALSE(xml_nodes_equal(plain.children, root.children));
  EXPECT_EQ(prefix_for_namespace("http://schemas.microsoft.com/office/word/2018/wordml"), "w16");
  EXPECT_EQ(prefix_for_namespace("urn:none"), "?");
  const auto attrs = document_namespace_attrs();
  ASSERT_EQ(attrs.size(), 30u);
  EXPECT_EQ(attrs.front().first, "xmlns:w");
  EXPECT_EQ(attrs.back(), (std::pair<std::string, std::string>{"mc:Ignorable", "w14 w15 wp14"}));
}

// The part writers declare their prefixes from the reader's tables: each
// prefix the transitional URI (never the Strict one), from the Word, the
// package and the extension tables; an unknown prefix has none.
TEST(XmlTree, PrefixesGiveTheirTransitionalNamespace) {
  expect_results<std::string_view, std::string_view>(namespace_for_prefix, {
      {"w", kW},
      {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
      {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
      {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
      {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
      {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
      {"dcmitype", ""},
      {"", ""},
  });
  for (std::string_view prefix : {"w", "a", "cp", "w16cex"})
    EXPECT_EQ(prefix_for_namespace(namespace_for_prefix(prefix)), prefix);
  EXPECT_EQ(xmlns_attr("mc"),
            (std::pair<std::string, std::string>{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}));
}

TEST(XmlWrite, EscapingAndPrimitives) {
  EXPECT_EQ(escape_xml("a<b&c'd'\"e>"), "a&lt;b&amp;c&apos;d&apos;&quot;e&gt;");
  EXPECT_EQ(escape_xml("\r\n\t"), "&#13;&#10;&#9;");
  EXPECT_EQ(escape_xml(std::string("x\x0B\x0C", 3) + std::string(1, '\0') + "\xEF\xBF\xBF" + "y"), "xy");
  EXPECT_EQ(escape_xml("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  std::string out;
  write_text_element(out, "w:t", {}, "");
  EXPECT_EQ(out, "<w:t></w:t>");
  out.clear();
  write_empty_element(out, "w:a", {{"x", "1"}, {"y", "\""}});
  EXPECT_EQ(out, "<w:a x=\"1\" y=\"&quot;\"/>");
  out.clear();
  write_val_element(out, "w:jc", "center");
  EXPECT_EQ(out, "<w:jc w:val=\"center\"/>");
  EXPECT_EQ(XML_DECLARATION.size(), 56u);
  expect_results<float, std::string>(pt_to_emu_string, {
      {1, "12700"},
      {0.5f, "6350"},
      {-1, "-12700"},
      {20000, "182880000"},
      {-1e30f, "-182880000"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
  });
}

TEST(XmlValues, IntegersLengthsAndSwitches) {
  expect_results<std::string, std::optional<std::int64_t>>(parse_xml_int, {
      {" 42 ", 42},
      {"+7", 7},
      {"12.5", 13},
      {"-4.5", -5},
      {"1e3", 1000},
      {std::string(20, '9'), INT64_MAX},
      {"-", std::nullopt},
      {"", std::nullopt},
      {std::string(41, '1'), std::nullopt},
      {"inf", std::nullopt},
  });
  EXPECT_EQ(parse_xml_float("1in", 20), 72.0f);
  EXPECT_NEAR(*parse_xml_float("2.54cm", 20), 72.0f, 1e-4);
  EXPECT_EQ(parse_xml_float("12700emu", 20), 1.0f);
  EXPECT_EQ(parse_xml_float("720", 20), 36.0f);
  EXPECT_FALSE(parse_xml_float("12PT", 20));
  EXPECT_EQ(parse_xml_float("1e10pt", 20), 14400.0f);
  EXPECT_EQ(parse_line_spacing("240"), 1.0f);
  EXPECT_EQ(parse_line_spacing("12pt"), 1.0f);
  const auto on_off = [](std::string xml) { return parse_ok(xml).on_off(); };
  EXPECT_FALSE(on_off("<b val=\"false\"/>"));
  EXPECT_FALSE(on_off("<b val=\"FALSE\"/>"));
  EXPECT_TRUE(on_off("<b val=\"Off\"/>"));
  EXPECT_TRUE(on_off("<b/>"));
  EXPECT_EQ(parse_ok("<x w=\"40\"/>").length_attr("w:w"), 2.0f);
}

TEST(TextFilters, Members) {
  EXPECT_EQ(clean_paragraph_text("a\tb\nc\rd\xEF\xBF\xBC\x07"), "a\tb c d");
  EXPECT_EQ(controls_to_spaces("a\xC2\x85\xC2\xA0"), "a \xC2\xA0");
  EXPECT_EQ(safe_file_name_limited("my photo (1).png"), "myphoto1.png");
  EXPECT_EQ(safe_file_name_limited(std::string(100, 'a')).size(), 80u);
  EXPECT_EQ(css_safe_text_limited("Arial; color:red"), "Arial colorred");
  EXPECT_EQ(strip_ascii_whitespace("a\x0B\x0C b"), "a\x0B" "b");
  EXPECT_EQ(split_semicolon_list(" Smith ; ;Jones;"), (std::vector<std::string>{"Smith", "Jones"}));
  const uint16_t units[] = {0xD800, 0x0041};
  EXPECT_EQ(utf16_to_string(units, true), "\xEF\xBF\xBD" "A");
  const std::string_view prefixes[] = {"p", "q"};
  const auto got = required_prefixes(prefixes, [](std::string_view p) -> std::optional<std::string_view> {
    if (p == "p") return kW;
    return std::nullopt;
  });
  EXPECT_EQ(got, (std::vector<std::string>{"w", "?"}));
  EXPECT_EQ(tag_name_prefix("w:settings xmlns"), "w:settings");
  EXPECT_EQ(double_hex_digits("abc"), "aabbcc");
  EXPECT_EQ(printable_text_limited(std::string(2000, 'x')).size(), 1024u);
  EXPECT_EQ(controls_to_spaces_limited(std::string(2000, 'x')).size(), 1024u);
  EXPECT_EQ(xmlns_declarations_text({{"xmlns:w", "u"}, {"xmlns", "d"}, {"a", "b"}}), " xmlns:w=\"u\"");
}

}  // namespace
}  // namespace tavix
