// Parts the model does not represent, kept whole for the writer: custom
// XML data and unmodelled roots with everything they reach, their
// descriptions under "pennavelo:embedded.parts".
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/docx/package.h"

namespace tavix {
namespace {

const std::string kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// The trailing slash lets a relationship type be appended directly. read() cuts it off again to
// get the namespace of the r prefix.
const std::string kOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using Rel = std::tuple<std::string, std::string, std::string, bool>;  // id, type, target, external

std::string rels_xml(const std::vector<Rel>& rels) {
  std::string out = "<Relationships xmlns=\"" + kRelNs + "\">";
  for (const auto& [id, type, target, external] : rels) {
    out += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

struct Kept {
  std::map<std::string, std::string> passthrough;  // as text
  std::vector<std::string> warnings;
};

// A package with the given main-part and package relationships (besides
// the main document's) and extra parts; the document's body names rId7.
Kept read(const std::vector<Rel>& main_rels, const std::vector<Rel>& package_rels,
          std::vector<std::pair<std::string, std::string>> parts) {
  // rId1 is taken by the main document here, so package_rels must use other ids.
  std::vector<Rel> top = {{"rId1", kOffice + "officeDocument", "word/document.xml", false}};
  top.insert(top.end(), package_rels.begin(), package_rels.end());
  // The fixed parts go in front of the caller's. The content types give a default for xml alone,
  // so a .bin part has no declared type, and the hyperlink makes rId7 the one relationship id that
  // the body uses.
  parts.insert(parts.begin(),
               {{"[Content_Types].xml",
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/customXml/itemProps1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.customXmlProperties+xml\"/></Types>"},
                {"_rels/.rels", rels_xml(top)},
                {"word/document.xml",
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                 "xmlns:r=\"" + kOffice.substr(0, kOffice.size() - 1) +
                     "\"><w:body><w:p><w:hyperlink r:id=\"rId7\"/></w:p></w:body></w:document>"},
                {"word/_rels/document.xml.rels", rels_xml(main_rels)}});
  DocxReadLog log;
  auto doc = open_docx(*write_package(parts), &log);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
  Kept out;
  out.warnings = log.warnings;
  // After a failed open the warnings are still returned, with an empty passthrough.
  if (!doc) return out;
  for (const auto& [name, bytes] : doc->passthrough) out.passthrough[name] = std::string(bytes->begin(), bytes->end());
  return out;
}

// A missing key gives the marker text, which sets it apart from a key kept with an empty value.
std::string entry(const Kept& k, const std::string& key) {
  auto it = k.passthrough.find(key);
  return it == k.passthrough.end() ? std::string("<none>") : it->second;
}

// In the list of roots D marks a relationship of the main document, followed by its type and the
// part it leads to. Targets come out resolved against the folder of the part that names them:
// ../customXml/item1.xml from word/ becomes customXml/item1.xml.
TEST(DocxKeptParts, ACustomXmlItemIsKeptWithItsProperties) {
  const Kept k = read({{"rId3", kOffice + "customXml", "../customXml/item1.xml", false}}, {},
                      {{"customXml/item1.xml", "<dati/>"},
                       {"customXml/itemProps1.xml", "<ds:datastoreItem/>"},
                       {"customXml/_rels/item1.xml.rels",
                        rels_xml({{"rId1", kOffice + "customXmlProps", "itemProps1.xml", false}})}});
  EXPECT_EQ(entry(k, "pennavelo:customXml.roots"), "D\t" + kOffice + "customXml\tcustomXml/item1.xml\n");
  EXPECT_EQ(entry(k, "pennavelo:embedded.parts"),
            "P\tcustomXml/item1.xml\tapplication/xml\n"
            "P\tcustomXml/itemProps1.xml\tapplication/vnd.openxmlformats-officedocument.customXmlProperties+xml\n"
            "R\tcustomXml/item1.xml\trId1\t" + kOffice + "customXmlProps\tcustomXml/itemProps1.xml\tI\n");
  EXPECT_EQ(entry(k, "customXml/item1.xml"), "<dati/>");
  EXPECT_EQ(entry(k, "customXml/itemProps1.xml"), "<ds:datastoreItem/>");
  EXPECT_TRUE(k.warnings.empty());
}

// quoted.xml is left out because the body names rId7, and header9.xml although nothing in the body
// names it, its type being one the model has. a.bin and b.bin refer to each other, so the walk
// must notice parts it has already taken or it would never end.
TEST(DocxKeptParts, UnmodelledRootsAndWhatTheyReach) {
  const std::string web = kOffice + "webSettings";
  const std::string ui = "http://schemas.microsoft.com/office/2006/relationships/ui/extensibility";
  const Kept k = read(
      {{"rId2", web, "webSettings.xml", false},
       {"rId7", kOffice + "extra", "quoted.xml", false},  // the body names it
       {"rId8", kOffice + "header", "header9.xml", false},
       {"rId9", kOffice + "other", "a.bin", false}},
      {{"rId5", ui, "customUI/customUI.xml", false}},
      {{"word/webSettings.xml", "<w:webSettings/>"},
       {"word/quoted.xml", "q"},
       {"word/header9.xml", "h"},
       {"customUI/customUI.xml", "<customUI/>"},
       {"word/a.bin", "A"},
       {"word/b.bin", "B"},
       // a.bin and b.bin refer to each other; a.bin also to parts that are
       // never kept, to the web, and twice by one id.
       {"word/_rels/a.bin.rels",
        rels_xml({{"r1", kOffice + "x", "b.bin", false},
                  {"r1", kOffice + "x", "webSettings.xml", false},
                  {"r2", kOffice + "x", "document.xml", false},
                  {"r3", kOffice + "x", "_rels/document.xml.rels", false},
                  {"r4", kOffice + "x", "../[Content_Types].XML", false},
                  {"r5", kOffice + "x", "missing.bin", false},
                  {"r6", kOffice + "x", "https://example.org/", true}})},
       {"word/_rels/b.bin.rels", rels_xml({{"r1", kOffice + "x", "a.bin", false}})}});
  // Roots from the package's own relationships are marked P and come before those of the main
  // document, marked D.
  EXPECT_EQ(entry(k, "pennavelo:unmodelled.roots"),
            "P\t" + ui + "\tcustomUI/customUI.xml\nD\t" + web + "\tword/webSettings.xml\nD\t" + kOffice +
                "other\tword/a.bin\n");
  // Of the two relationships with id r1 the first is kept, leading to b.bin. The P lines come by
  // part name and the R lines by source and id. r2 to r5 leave no line because their targets
  // aren't carried.
  EXPECT_EQ(entry(k, "pennavelo:embedded.parts"),
            "P\tcustomUI/customUI.xml\tapplication/xml\n"
            "P\tword/a.bin\tapplication/octet-stream\n"
            "P\tword/b.bin\tapplication/octet-stream\n"
            "P\tword/webSettings.xml\tapplication/xml\n"
            "R\tword/a.bin\tr1\t" + kOffice + "x\tword/b.bin\tI\n"
            "R\tword/a.bin\tr6\t" + kOffice + "x\thttps://example.org/\tE\n"
            "R\tword/b.bin\tr1\t" + kOffice + "x\tword/a.bin\tI\n");
  EXPECT_EQ(entry(k, "word/quoted.xml"), "<none>");
  EXPECT_EQ(entry(k, "word/header9.xml"), "<none>");
  EXPECT_EQ(entry(k, "word/b.bin"), "B");
  // The third target differs from the real content types part in case only, and it is refused all
  // the same.
  const std::vector<std::string> warnings = {
      "docx: not carrying part word/document.xml for an embedded object",
      "docx: not carrying part word/_rels/document.xml.rels for an embedded object",
      "docx: not carrying part [Content_Types].XML for an embedded object",
      "docx: part word/missing.bin of an embedded object is missing"};
  // Searching for the expected texts, in place of comparing the whole list, leaves room for other
  // warnings.
  for (const std::string& w : warnings)
    EXPECT_NE(std::find(k.warnings.begin(), k.warnings.end(), w), k.warnings.end()) << w;
}

TEST(DocxKeptParts, APartKeepsAtMostAThousandAndTwentyFourRelationships) {
  for (const int count : {1024, 1500}) {
    SCOPED_TRACE(count);
    std::vector<Rel> many;
    std::vector<std::pair<std::string, std::string>> parts = {{"word/root.bin", "R"}};
    // External targets need no part in the package, so the relationships can be made in bulk
    // without adding parts.
    for (int i = 0; i < count; ++i) many.push_back({"r" + std::to_string(i), kOffice + "x", "https://e.org/" + std::to_string(i), true});
    parts.emplace_back("word/_rels/root.bin.rels", rels_xml(many));
    const Kept k = read({{"rId9", kOffice + "other", "root.bin", false}}, {}, parts);
    const std::string encoded = entry(k, "pennavelo:embedded.parts");
    // One P line for root.bin and 1024 R lines. With 1500 relationships, 476 are dropped.
    EXPECT_EQ(std::count(encoded.begin(), encoded.end(), '\n'), 1 + 1024);
    const auto limit = std::count(k.warnings.begin(), k.warnings.end(),
                                  "docx: part word/root.bin has more than 1024 relationships; the rest are dropped");
    // One warning stands for all the dropped relationships, and exactly 1024 gives none.
    EXPECT_EQ(limit, count > 1024 ? 1 : 0);
  }
}

// Lists without entries leave no key behind, not a key with empty text.
TEST(DocxKeptParts, ADocumentWithNothingUnmodelledKeepsNoLists) {
  const Kept k = read({}, {}, {});
  for (const char* key : {"pennavelo:customXml.roots", "pennavelo:unmodelled.roots", "pennavelo:embedded.parts"})
    EXPECT_EQ(entry(k, key), "<none>") << key;
}

}  // namespace
}  // namespace tavix
