// Services shared by the Word reader and writer: kept XML fragments and
// their relationship ids, VML style editing of kept objects, bibliography
// sources and embedded fonts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "word/docx/detail/wml/bibliography.h"
#include "word/docx/docx_reader.h"
#include "word/docx/package.h"
#include "word/docx/detail/wml/revision_marks.h"
#include "word/docx/detail/read/embedded_fonts.h"
#include "word/docx/detail/wml/kept_xml.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/detail/drawingml/vml_style.h"
#include "word/docx/xml_tree.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// A parse failure is reported with the parser's message and gives an empty element, so the caller
// can go on without reading a missing result.
XmlElement parse(std::string_view xml) {
  auto e = parse_xml_tree(xml);
  EXPECT_TRUE(e) << (e ? "" : e.error().text());
  return e ? *e : XmlElement{};
}

// Declarations for the root tag of a test fragment. Being a string_view, it is turned into a
// std::string wherever it is joined to other text.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

TEST(KeptXml, RelationshipIdsInOrderOfFirstUse) {
  // rId5 is used twice and must be listed once, at the place of its first use. The attribute rx:id
  // only looks like a relationship attribute and adds nothing.
  const XmlElement e = parse(std::string("<w:object ") + std::string(kW) +
                             "><v:shape o:relid=\"rId5\"/><w:x r:id=\"rId6\"/><w:y r:id=\"rId5\" rx:id=\"no\"/></w:object>");
  std::vector<std::string> ids;
  EXPECT_TRUE(collect_rel_ids_bounded(e, ids));
  EXPECT_EQ(ids, (std::vector<std::string>{"rId5", "rId6"}));
  // With the r: prefix the rest of the name does not matter, but the prefix alone is not enough.
  // From the o: names only relid in exactly this case counts.
  for (auto [name, yes] : {std::pair{"r:id", true}, {"r:embed", true}, {"r:pict", true}, {"r", false},
                           {"rx:id", false}, {"o:relid", true}, {"o:relID", false}}) {
    EXPECT_EQ(is_rel_id_attribute(name), yes) << name;
  }
  // 64 distinct ids are fine, a 65th is not; a repeat never counts.
  XmlElement many = parse("<w:p/>");
  for (int i = 0; i < 64; ++i) many.attributes.emplace_back("r:a" + std::to_string(i), "rId" + std::to_string(i));
  many.attributes.emplace_back("r:again", "rId3");
  ids.clear();
  EXPECT_TRUE(collect_rel_ids_bounded(many, ids));
  EXPECT_EQ(ids.size(), 64u);
  many.attributes.emplace_back("r:more", "rId64");
  ids.clear();
  EXPECT_FALSE(collect_rel_ids_bounded(many, ids));
  ids.clear();
  // The version without a bound takes the same element and returns all 65 ids.
  collect_rel_ids(many, ids);
  EXPECT_EQ(ids.size(), 65u);
}

TEST(KeptXml, RemappingInTreeAndText) {
  // The two remappers look at different attributes. The text version changes the bare relId and
  // leaves r:dm as it is, while the tree version changes r:dm and leaves relId, so kept XML that
  // uses both needs both.
  const RelIdMap map{{"rId2", "rId9"}};
  const std::string text = "<dgm:relIds r:dm=\"rId2\" relId=\"rId2\" x:relId=\"rId3\"/>";
  EXPECT_EQ(remap_rel_id_text(text, map), "<dgm:relIds r:dm=\"rId2\" relId=\"rId9\" x:relId=\"rId3\"/>");
  // A value cut off before its closing quote is still replaced, up to the end of the text. In the
  // next check a name with nothing behind it comes back unchanged.
  EXPECT_EQ(remap_rel_id_text("relId=\"rId2", map), "relId=\"rId9");
  EXPECT_EQ(remap_rel_id_text("relId", map), "relId");
  XmlElement e = parse(std::string("<w:p ") + std::string(kW) + "><w:r r:dm=\"rId2\" relId=\"rId2\"/></w:p>");
  remap_rel_ids(e, map);
  const XmlElement* r = e.child("w:r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->attr("r:dm"), "rId9");
  EXPECT_EQ(r->attr("relId"), "rId2");
}

TEST(KeptXml, FragmentsDeclareEveryNamespaceUpToOneMebibyte) {
  XmlElement e = parse(std::string("<w:object ") + std::string(kW) + "><w:t>x</w:t></w:object>");
  auto f = fragment_with_namespaces(e);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->starts_with("<w:object xmlns:"));
  EXPECT_NE(f->find("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""), std::string::npos);
  // The fragment has to parse on its own, away from the document whose root first declared the
  // prefixes.
  EXPECT_TRUE(parse_xml_tree(*f));
  std::string plain;
  e.write_to(plain, 0);
  // What the declarations add to the plain text. The sums below rely on this being the same number
  // of bytes for another element.
  const std::size_t declarations = f->size() - plain.size();
  // Grow the text so that the fragment is exactly 1 MiB, then one more.
  XmlElement big = parse("<w:t>a</w:t>");
  std::string one;
  // The tags are measured around one letter, which is then taken off again as the - 1 below, so
  // the count covers both tags as they stand around text.
  big.write_to(one, 0);
  big = parse("<w:t/>");
  // The letters fill what the declarations and the two tags leave of the limit, so the fragment
  // ends exactly on it.
  big.push_text(std::string(kMaxFragmentBytes - declarations - (one.size() - 1), 'a'));
  auto exact = fragment_with_namespaces(big);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), kMaxFragmentBytes);
  big.push_text("a");
  // The limit itself is still allowed; a single byte more makes the call return nothing.
  EXPECT_FALSE(fragment_with_namespaces(big));
}

// Review marks kept as read lose their reviewers and dates; nothing else
// in the text moves.
TEST(KeptXml, ReviewMarksWithoutNamesOrDates) {
  // The two flags work apart: names replaces the author's value with "Author" and keeps its
  // quotes, dates removes the attribute whole. A removed date takes the white space before it
  // along, as in the first row; after the unquoted author in the row near the end the space stays.
  struct Case {
    std::string_view in;
    bool names, dates;
    std::string_view out;
  } cases[] = {
      {R"(<w:ins w:id="3" w:author="Ada" w:date="2025-03-01T10:00:00Z"><w:r/></w:ins>)", true, true,
       R"(<w:ins w:id="3" w:author="Author"><w:r/></w:ins>)"},
      {R"(<w:ins w:id="3" w:author="Ada" w:date="2025-03-01T10:00:00Z"/>)", true, false,
       R"(<w:ins w:id="3" w:author="Author" w:date="2025-03-01T10:00:00Z"/>)"},
      {R"(<w:ins w:id="3" w:author="Ada" w:date="2025-03-01T10:00:00Z"/>)", false, true, R"(<w:ins w:id="3" w:author="Ada"/>)"},
      // Quotes of either kind, spaces around "=", the newer UTC date.
      {"<w:del w:author = 'Ada &amp; Bo'\n w16du:dateUtc='2025-03-01T10:00:00Z'>", true, true, "<w:del w:author = 'Author'>"},
      // Text, comments and other names that look alike stay.
      {R"(<w:t>w:author="Ada" w:date="1"</w:t><!-- w:author="Ada" --><w15:person w15:author="Ada"/>)", true, true,
       R"(<w:t>w:author="Ada" w:date="1"</w:t><!-- w:author="Ada" --><w15:person w15:author="Ada"/>)"},
      {R"(<w:x w:dates="1" w:authorId="2" xw:author="3"/><?pi w:author="Ada"?>)", true, true,
       R"(<w:x w:dates="1" w:authorId="2" xw:author="3"/><?pi w:author="Ada"?>)"},
      // Broken markup is copied on, never lost.
      {R"(<w:ins w:author="Ada)", true, true, R"(<w:ins w:author="Ada)"},
      {R"(<w:ins w:author=Ada w:date="1"/>)", true, true, R"(<w:ins w:author=Ada />)"},
      {"", true, true, ""},
  };
  // The input is printed on failure because the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(without_review_marks(c.in, c.names, c.dates), c.out) << c.in;
}

// An absolutely positioned style loses its old position and size declarations and gets new ones at
// the end; the others keep their order and spelling. Any other style gets only a new size.
TEST(VmlStyle, StyleRebuiltAroundKeptDeclarations) {
  word::Float f;
  f.x = 12.25f;
  const std::string style = "position:absolute;margin-left:5pt;z-index:3;width:10pt;visibility:hidden";
  EXPECT_EQ(rebuild_vml_style(style, f, 72, 36.5f),
            "position:absolute;z-index:3;visibility:hidden;margin-left:12.25pt;margin-top:0pt;width:72pt;height:36.5pt");
  // Without absolute positioning the old margin-left stays as it was, and the float's 12.25 is not
  // written.
  EXPECT_EQ(rebuild_vml_style("position:relative;margin-left:5pt;width:1pt", f, 72, 36.5f),
            "position:relative;margin-left:5pt;width:72pt;height:36.5pt");
  // Names and values are compared without regard to case or the spaces around them, yet the kept
  // declaration is copied as written. The old top goes, because margin-top now gives the vertical
  // position.
  EXPECT_EQ(rebuild_vml_style("POSITION : Absolute;top:3pt", f, 1, 1), "POSITION : Absolute;margin-left:12.25pt;margin-top:0pt;width:1pt;height:1pt");
  // The value has to be absolute and nothing else; with !important behind it the style is treated
  // as not absolute, so top stays and no margins are added.
  EXPECT_EQ(rebuild_vml_style("position:absolute !important;top:3pt", f, 1, 1),
            "position:absolute !important;top:3pt;width:1pt;height:1pt");
  word::Float turned;
  turned.set_rotation(word::Rotation::make(true, true, 90));
  // Sizes are held between 0 and 14400 pt, so 20000 and -3 end on the bounds. The old flip and
  // rotation give way to the float's own, and the blank declaration in front disappears.
  EXPECT_EQ(rebuild_vml_style(" ;flip:x;rotation:5", turned, 20000, -3), "width:14400pt;height:0pt;rotation:90;flip:x y");
  // Numbers have at most two decimals and no trailing zeros. 0.125 is an exact tie and goes to the
  // even 0.12, while 2.675f is stored slightly below 2.675 and so gives 2.67. A tiny negative
  // keeps its sign as "-0", and NaN becomes "0". The checks sit in a lambda so that they can run
  // again under another locale.
  const auto expect_points = [] {
    for (auto [v, text] : {std::pair{12.5f, "12.5"}, {3.0f, "3"}, {100.0f, "100"}, {0.004f, "0"}, {-0.001f, "-0"},
                           {0.125f, "0.12"}, {2.675f, "2.67"}, {std::numeric_limits<float>::quiet_NaN(), "0"},
                           {20000.0f, "14400"}}) {
      EXPECT_EQ(css_points(v), text) << v;
    }
  };
  expect_points();
  // A decimal comma in the C locale (the interface is Italian) changes no
  // number written into a kept VML style.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the buffer that the pointer
  // refers to.
  const std::string keep = saved ? saved : "C";
  const char* found = nullptr;
  for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "de_DE.UTF-8"})
    if ((found = std::setlocale(LC_ALL, name)) != nullptr) break;
  // On a machine with none of these locales the comma checks are skipped and the test still
  // passes.
  if (found) {
    expect_points();
    EXPECT_EQ(rebuild_vml_style("position:absolute", f, 72.5f, 36.25f),
              "position:absolute;margin-left:12.25pt;margin-top:0pt;width:72.5pt;height:36.25pt");
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks before this line are EXPECT and not ASSERT, because an early return would leave the
  // other locale in force.
  std::setlocale(LC_ALL, keep.c_str());
  EXPECT_FALSE(keeps_style_declaration("  ", false));
  EXPECT_TRUE(keeps_style_declaration("novalue", true));
  // The flag says whether the position is being rewritten: margin-top is dropped when it is true
  // and kept when it is false. A blank declaration is never worth keeping, and one without a colon
  // is left alone.
  EXPECT_FALSE(keeps_style_declaration(" Margin-Top :1pt", true));
  EXPECT_TRUE(keeps_style_declaration(" Margin-Top :1pt", false));
}

TEST(VmlStyle, ExtentsAttributesAndDecorativeMark) {
  XmlElement ext = parse("<wp:extent cx=\"1\" cy=\"2\"/>");
  // One point is 12700 EMU. The width is first held to 14400 pt, which gives 14400 x 12700 =
  // 182880000, and 1.5 pt gives 19050.
  set_extent_emu(ext, 20000, 1.5f);
  EXPECT_EQ(ext.attr("cx"), "182880000");
  EXPECT_EQ(ext.attr("cy"), "19050");
  XmlElement bare = parse("<wp:extent/>");
  // Only attributes that are already there are rewritten, so an extent without cx and cy stays
  // bare.
  set_extent_emu(bare, 1, 1);
  EXPECT_TRUE(bare.attributes.empty());
  // An empty value does not create an attribute, but it does empty an existing one, which then
  // stays in the list.
  set_attribute(bare, "o:title", "");
  EXPECT_TRUE(bare.attributes.empty());
  set_attribute(bare, "o:title", "x");
  set_attribute(bare, "o:title", "");
  ASSERT_EQ(bare.attributes.size(), 1u);
  EXPECT_EQ(bare.attributes[0].second, "");
  const std::string ns =
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\"";
  // The uri is compared without case, as the lower-case and upper-case spellings here show. The
  // mark must also be true, and the same child under another uri does not count.
  EXPECT_TRUE(is_decorative_ext(parse("<a:ext " + ns +
                                      " uri=\"{c183d7f6-b498-43b3-948b-1728b52aa6e4}\"><adec:decorative val=\"1\"/></a:ext>")));
  EXPECT_FALSE(is_decorative_ext(parse("<a:ext " + ns +
                                       " uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative val=\"false\"/></a:ext>")));
  EXPECT_FALSE(is_decorative_ext(parse("<a:ext " + ns + " uri=\"{x}\"><adec:decorative val=\"1\"/></a:ext>")));
}

// The b: prefix is not declared here, so the result can be parsed only inside sources_xml.
std::string source_xml(std::string_view inner) {
  return "<b:Source>" + std::string(inner) + "</b:Source>";
}
// The attributes are pasted into the root tag as they are, so the caller supplies names, quotes
// and escaping.
std::string sources_xml(std::string_view inner, std::string_view attrs = "") {
  return "<b:Sources xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\" " +
         std::string(attrs) + ">" + std::string(inner) + "</b:Sources>";
}
// An empty part is left out altogether, so the tests can build a person without a last name and
// not just one with an empty element.
std::string person(std::string_view last, std::string_view first = "", std::string_view middle = "") {
  std::string out = "<b:Person>";
  if (!last.empty()) out += "<b:Last>" + std::string(last) + "</b:Last>";
  if (!first.empty()) out += "<b:First>" + std::string(first) + "</b:First>";
  if (!middle.empty()) out += "<b:Middle>" + std::string(middle) + "</b:Middle>";
  return out + "</b:Person>";
}

TEST(Bibliography, FieldsNamesAndDates) {
  // The role element b:Author sits inside an outer b:Author that holds all the roles. The third
  // person has no last name, to show what the joined text does with the gap.
  const std::string authors = "<b:Author><b:Author><b:NameList>" + person("Smith", "John") + person("Doe", "Jane", "Q") +
                              person("", "Solo") + "</b:NameList></b:Author><b:Editor><b:NameList>" + person("Ed") +
                              "</b:NameList></b:Editor></b:Author>";
  const std::string xml = sources_xml(
      source_xml("<b:Tag>Smi01</b:Tag><b:SourceType>JournalArticle</b:SourceType>" + authors +
                 "<b:Title>T</b:Title><b:Year>2001</b:Year><b:JournalName>J</b:JournalName><b:YearAccessed>2020</b:YearAccessed>"
                 "<b:MonthAccessed>5</b:MonthAccessed><b:DayAccessed>9</b:DayAccessed><b:StandardNumber>ISBN</b:StandardNumber>") +
          source_xml("<b:Tag>B</b:Tag><b:Author><b:Author><b:Corporate>ACME</b:Corporate></b:Author><b:Editor>" +
                     person("Inner") + "</b:Editor></b:Author><b:YearAccessed>2020</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed>"
                     "<b:DOI>10.1/x</b:DOI>") +
          source_xml("<b:Tag>C</b:Tag><b:SourceType>  Misc </b:SourceType><b:YearAccessed>2020</b:YearAccessed>") +
          source_xml("<b:Tag>D</b:Tag><b:SourceType>Strange</b:SourceType><b:Editor>" + person("Outer") + "</b:Editor>"),
      "StyleName=\" A P A \"");
  auto read = parse_bibliography_part(xml);
  ASSERT_TRUE(read) << read.error().text();
  // All spaces are taken out of the style name, the inner ones too.
  EXPECT_EQ(read->style, "APA");
  ASSERT_EQ(read->sources.size(), 4u);
  // Each row: which source, which of its fields, and the text read into it.
  using Field = std::string word::Source::*;
  // Names are joined as "Last, First Middle" with semicolons between persons, and a missing last
  // name leaves its comma in front. The access date is joined without padding and stops where a
  // part is missing. StandardNumber fills doi when there is no DOI, a Corporate author gives no
  // author text, a source without a type is a book, and an unknown type is kept in lower case. An
  // editor is found inside or outside b:Author.
  expect_calls<std::size_t, Field, std::string>([&](std::size_t i, Field field) { return read->sources[i].*field; }, {
      {0, &word::Source::kind, "article"},
      {0, &word::Source::author, "Smith, John; Doe, Jane Q; , Solo"},
      {0, &word::Source::editor, "Ed"},
      {0, &word::Source::accessed, "2020-5-9"},
      {0, &word::Source::doi, "ISBN"},
      {0, &word::Source::journal, "J"},
      {1, &word::Source::kind, "book"},
      {1, &word::Source::author, ""},
      {1, &word::Source::editor, "Inner"},
      {1, &word::Source::accessed, "2020-5"},
      {1, &word::Source::doi, "10.1/x"},
      {2, &word::Source::kind, "other"},
      {2, &word::Source::accessed, "2020"},
      {3, &word::Source::kind, "strange"},
      {3, &word::Source::editor, "Outer"},
  });
  // JournalArticle is recognised only in its exact spelling: in capitals it is just lowered and
  // does not become "article". Book and BookSection come out the same in either case.
  for (auto [type, kind] : {std::pair{"Book", "book"}, {"book", "book"}, {"BOOK", "book"}, {"InternetSite", "website"},
                            {"JOURNALARTICLE", "journalarticle"}, {"BookSection", "bookSection"},
                            {"booksection", "bookSection"}, {"ConferenceProceedings", "conference"}}) {
    EXPECT_EQ(source_kind_from_type_name(type), kind) << type;
  }
}

TEST(Bibliography, DuplicatesAcrossPartsAndTheLimit) {
  // The state carries what has been seen from one part to the next, so a reader of several parts
  // has to pass the same one each time.
  BibliographyReadState state;
  auto first = parse_xml_tree(sources_xml(source_xml("<b:Tag>Smi01</b:Tag><b:Title>One</b:Title>") +
                                          source_xml("<b:Title>Same</b:Title><b:Author><b:Author>" + person("X") +
                                                     "</b:Author></b:Author>") +
                                          source_xml("<b:Title>Same</b:Title><b:Author><b:Author>" + person("X") +
                                                     "</b:Author></b:Author>") +
                                          source_xml("<b:Title>Same</b:Title><b:Author><b:Author>" + person("Y") +
                                                     "</b:Author></b:Author>") +
                                          source_xml("<b:Year>1999</b:Year>")));
  ASSERT_TRUE(first);
  // Smi01 is kept, "Same" by X is kept once, and "Same" by Y counts as another source. The last
  // entry has neither tag, title nor author and is dropped.
  EXPECT_EQ(read_bibliography_sources(*first, state, 10).sources.size(), 3u);
  auto second = parse_xml_tree(sources_xml(source_xml("<b:Tag>Smi01</b:Tag><b:Title>Again</b:Title>")));
  ASSERT_TRUE(second);
  // The tag alone decides here: the title differs, but Smi01 was already read from the first part.
  EXPECT_TRUE(read_bibliography_sources(*second, state, 10).sources.empty());

  std::string many;
  // The loop includes its end, so it makes 10001 sources, one more than the limit, all with
  // different tags so that none is dropped as a duplicate.
  for (int i = 0; i <= 10'000; ++i) many += source_xml("<b:Tag>t" + std::to_string(i) + "</b:Tag>");
  std::vector<std::string> warnings;
  auto read = parse_bibliography_part(sources_xml(many), &warnings);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sources.size(), 10'000u);
  EXPECT_EQ(warnings, (std::vector<std::string>{"docx: more than 10000 bibliography sources; the rest are dropped"}));

  // A single source as the root is refused, although it is in the right namespace, and the message
  // names the root that was found.
  auto wrong = parse_bibliography_part(
      "<b:Source xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\"/>");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text(), "not a Word document: root element is b:Source");
  // Word 2004's namespace reads like the standard one.
  auto old = parse_bibliography_part(
      "<Sources xmlns=\"http://schemas.microsoft.com/office/word/2004/10/bibliography\"><Source><Tag>k</Tag></Source></Sources>");
  ASSERT_TRUE(old) << old.error().text();
  EXPECT_EQ(old->sources.size(), 1u);
  EXPECT_FALSE(parse_bibliography_part("<b:Sources"));
}

TEST(Bibliography, DocxReaderFindsTheSourcesParts) {
  // A relationship to item5 with a style, item3 found by its name alone
  // with another style, item17 never looked at, item2 not well formed.
  const std::string ns = "xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\"";
  // Each part carries a tag of its own and the tag "shared", so the result shows both which parts
  // were read and that duplicates are dropped across them.
  auto sources = [&](std::string_view style, std::string_view tag) {
    return "<b:Sources " + ns + " StyleName=\"" + std::string(style) + "\"><b:Source><b:Tag>" + std::string(tag) +
           "</b:Tag></b:Source><b:Source><b:Tag>shared</b:Tag></b:Source></b:Sources>";
  };
  std::string root = "<w:document";
  // The body needs the usual prefixes, so the root takes its declarations from the same list that
  // the library provides.
  for (const auto& [name, uri] : document_namespace_attrs()) root += " " + name + "=\"" + uri + "\"";
  root += "><w:body><w:p/></w:body></w:document>";
  auto bytes = write_package(
      {{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\" "
        "Target=\"customXml/item5.xml\"/></Relationships>"},
       {"word/document.xml", root},
       {"customXml/item5.xml", sources("APA", "a")},
       {"customXml/item3.xml", sources("MLA", "b")},
       {"customXml/item17.xml", sources("X", "c")},
       {"customXml/item2.xml", "plain text, no root"},
       {"customXml/item1.xml", "<other/>"}});
  ASSERT_TRUE(bytes);
  DocxReadLog log;
  auto doc = open_docx(*bytes, &log);
  ASSERT_TRUE(doc) << doc.error().text();
  // Two sources come from item5 and one from item3, whose "shared" repeats. The linked part comes
  // first although its number is higher.
  ASSERT_EQ(doc->sources.size(), 3u);
  EXPECT_EQ(doc->sources[0].tag, "a");
  EXPECT_EQ(doc->sources[1].tag, "shared");
  EXPECT_EQ(doc->sources[2].tag, "b");
  // The first style read wins; MLA from item3 does not replace it.
  EXPECT_EQ(doc->settings.bib_style, "APA");
  bool warned = false;
  // A damaged source part must cost only a warning: the document above still opened with the
  // sources of the others. The text is compared by its start because the parser's own message
  // follows.
  for (const auto& w : log.warnings) warned = warned || w.starts_with("docx: ignoring unreadable customXml bibliography: ");
  EXPECT_TRUE(warned);
}

TEST(RevisionMarks, MarksOfParagraphMarksAndMoves) {
  word::Document doc;
  // The tests below refer to these by index. The last field is the move id, which turns an
  // insertion and a removal into the two ends of a move.
  doc.revisions = std::vector<word::Revision>{{word::RevisionKind::insert, "a", "", std::nullopt},
                   {word::RevisionKind::remove, "a", "", std::nullopt},
                   {word::RevisionKind::insert, "a", "", "move1"},
                   {word::RevisionKind::remove, "a", "", "move1"},
                   {word::RevisionKind::format, "a", "", "move1"}};
  using Marks = std::vector<std::pair<std::uint32_t, std::string_view>>;
  EXPECT_EQ(paragraph_mark_revision_marks(doc, 0u, 1u), (Marks{{0, "w:ins"}, {1, "w:del"}}));
  EXPECT_EQ(paragraph_mark_revision_marks(doc, 2u, 3u), (Marks{{2, "w:moveTo"}, {3, "w:moveFrom"}}));
  // A format revision gives no mark here in spite of its move id, and an index past the five
  // entries is passed over.
  EXPECT_EQ(paragraph_mark_revision_marks(doc, 4u, 9u), Marks{});
  EXPECT_EQ(paragraph_mark_revision_marks(doc, std::nullopt, 1u), (Marks{{1, "w:del"}}));
  // The first argument gives "from" and the second "to", in this order.
  EXPECT_EQ(run_move_marks(doc, 3u, 2u), (Marks{{3, "from"}, {2, "to"}}));
  EXPECT_EQ(run_move_marks(doc, std::nullopt, 0u), Marks{});
  // Only the move id counts for runs, not the kind: the format revision 4 still gives "from".
  // Index 9 is outside the list and adds nothing, just as revision 0 above gives nothing for want
  // of a move id.
  EXPECT_EQ(run_move_marks(doc, 4u, 9u), (Marks{{4, "from"}}));
}

// The bytes are copied into a shared buffer that cannot be changed, so the string passed in may go
// away afterwards.
word::MediaBytes bytes_of(std::string_view s) { return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end()); }

TEST(EmbeddedFonts, KeysPartsAndLimits) {
  const std::string guid = "{01234567-89AB-CDEF-0123-456789abcdef}";
  std::string table = std::string("<w:fonts ") + std::string(kW) + ">";
  // One key is written in two ways, with braces and dashes and without, and both entries name the
  // same part, so their decoded data must agree.
  table += "<w:font w:name=\"Alpha\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"" + guid +
           "\"/><w:embedBold r:id=\"rId1\" w:fontKey=\"0123456789ABCDEF0123456789abcdef\"/></w:font>";
  // Five entries of which one gives a font: the italic has no key and is taken as it is. The bold
  // goes through an external relationship, the next two have keys of 31 digits and of 32
  // characters ending in g, and the last has no id.
  table += "<w:font w:name=\"Beta\"><w:embedItalic r:id=\"rId2\"/><w:embedBold r:id=\"rId3\"/>"
           "<w:embedBoldItalic r:id=\"rId1\" w:fontKey=\"0123456789ABCDEF0123456789abcde\"/>"
           "<w:embedRegular r:id=\"rId1\" w:fontKey=\"0123456789ABCDEF0123456789abcdeg\"/><w:embedRegular/></w:font>";
  table += "</w:fonts>";
  word::Document doc;
  doc.passthrough["word/fontTable.xml"] = bytes_of(table);
  // The data is longer than the stretch that the key covers, so that the untouched rest can be
  // checked as well.
  std::string big(1000, 'z');
  doc.passthrough["word/fonts/font1.odttf"] = bytes_of(big);
  doc.passthrough["word/fonts/font2.odttf"] = bytes_of("0123456789");
  PartManifest manifest;
  manifest["word/fontTable.xml"].content_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
  // The ids in the font table are resolved through these relationships. rId2 and rId3 name the
  // same part and differ only in the external flag.
  manifest["word/fontTable.xml"].relationships = {{"rId1", "font", "word/fonts/font1.odttf", false},
                                                  {"rId2", "font", "word/fonts/font2.odttf", false},
                                                  {"rId3", "font", "word/fonts/font2.odttf", true}};
  doc.passthrough["pennavelo:embedded.parts"] = bytes_of(write_part_manifest(manifest));
  std::vector<std::string> warnings;
  const auto fonts = embedded_fonts(doc, &warnings);
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].name, "Alpha");
  EXPECT_EQ(fonts[0].data, fonts[1].data);  // the two spellings of one key
  // Key bytes are the GUID's hex pairs, last first: byte 0 with 0xEF.
  EXPECT_EQ(fonts[0].data[0], 'z' ^ 0xEF);
  EXPECT_EQ(fonts[0].data[15], 'z' ^ 0x01);
  // The 16 key bytes are applied twice, to bytes 0 to 15 and again to 16 to 31, so byte 16 meets
  // the same key byte as byte 0. From byte 32 on the data is as stored.
  EXPECT_EQ(fonts[0].data[16], fonts[0].data[0]);
  EXPECT_EQ(fonts[0].data[32], 'z');
  EXPECT_EQ(fonts[2].name, "Beta");
  EXPECT_EQ(std::string(fonts[2].data.begin(), fonts[2].data.end()), "0123456789");  // no key: unchanged
  // Only the two unreadable keys are reported. The external relationship and the entry without an
  // id are passed over silently.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "docx: embedded font word/fonts/font1.odttf has an unreadable key 0123456789ABCDEF0123456789abcde");
  EXPECT_EQ(guid_hex_digits(guid), "0123456789ABCDEF0123456789abcdef");
  // Braces and dashes are removed, but other characters such as the space stay and case is kept,
  // so the result still has to be checked before it is used as a key.
  EXPECT_EQ(guid_hex_digits("{0 1}"), "0 1");

  // 70 resolvable entries give 64 fonts and one warning.
  std::string many = std::string("<w:fonts ") + std::string(kW) + "><w:font w:name=\"M\">";
  for (int i = 0; i < 70; ++i) many += "<w:embedRegular r:id=\"rId2\"/>";
  doc.passthrough["word/fontTable.xml"] = bytes_of(many + "</w:font></w:fonts>");
  warnings.clear();
  EXPECT_EQ(embedded_fonts(doc, &warnings).size(), 64u);
  EXPECT_EQ(warnings, (std::vector<std::string>{"docx: more than 64 embedded fonts; the rest are not loaded"}));
  doc.passthrough.erase("pennavelo:embedded.parts");
  // Without the manifest no id can be resolved, so the result is empty even though the table and
  // the font data are still there. The warnings argument may be left out.
  EXPECT_TRUE(embedded_fonts(doc).empty());
  EXPECT_TRUE(embedded_fonts(word::Document{}).empty());
}

}  // namespace
}  // namespace tavix
