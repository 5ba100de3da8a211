// The kept parts of an opened file written back: the names copies get, the
// parts they bring along, and the roots copied into the package.
#include <gtest/gtest.h>

#include <string>

#include "word/docx/detail/write/write_state.h"
#include "word/docx/detail/package/manifest.h"
#include "common/text/tests/expect_each.h"

namespace tavix {
namespace {

using docx_write::PreservedParts;
using docx_write::Writer;

// Relationship types are spelled as this prefix plus a last word, such as `kOffice + "image"`.
const std::string kOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The vector's range constructor copies the characters, so the result does not depend on how long
// `text` lives.
word::MediaBytes bytes_of(std::string_view text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

// The order of the fields matters: `w` is built from `doc`, and `kept` from `*w`. Destruction runs
// the other way, so `kept` goes first and `doc` last.
struct Fixture {
  word::Document doc;
  std::unique_ptr<Writer> w;
  std::unique_ptr<PreservedParts> kept;

  // `parts`: name -> bytes; `manifest`: the manifest text of those parts.
  Fixture(const std::vector<std::pair<std::string, std::string>>& parts, const std::string& manifest,
          const std::string& custom_roots = "", const std::string& unmodelled_roots = "") {
    for (const auto& [name, data] : parts) doc.passthrough[name] = bytes_of(data);
    // The manifest goes in twice: as a stored entry of the document here, and parsed into `kept`
    // below. Both come from the same text, so they agree.
    doc.passthrough["pennavelo:embedded.parts"] = bytes_of(manifest);
    // An empty roots text adds no entry at all, which is how a test says that the file had no such
    // roots.
    if (!custom_roots.empty()) doc.passthrough["pennavelo:customXml.roots"] = bytes_of(custom_roots);
    if (!unmodelled_roots.empty()) doc.passthrough["pennavelo:unmodelled.roots"] = bytes_of(unmodelled_roots);
    w = std::make_unique<Writer>(doc);
    // Names counted as used before a copy is made. Without `word/styles.xml` here, the first row
    // of NamesForCopies would get its name back unchanged.
    for (const char* n : {"word/document.xml", "word/styles.xml"}) w->taken_names.insert(n);
    kept = std::make_unique<PreservedParts>(PreservedParts{*w, parse_part_manifest(manifest), {}, {}});
  }
};

TEST(PreservedParts, NamesForCopies) {
  Fixture f({}, "");
  // The rows depend on their order, since a name given out counts as taken for the rows after it.
  // `docProps/custom.xml` gets `part_2.xml` because the reserved header name above it has already
  // used `part.xml`.
  expect_each([&](const char* candidate) { return f.kept->unique_part_name(candidate); }, {
      {"word/styles.xml", "word/styles_2.xml"},            // a name the writer makes
      {"word/header9.xml", "word/embeddings/part.xml"},    // reserved
      {"docProps/custom.xml", "word/embeddings/part_2.xml"},
      {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpeg"},
      {"word/media/image1.png", "word/media/image1.png"},
      {"word/media/image1.png", "word/media/image1_2.png"},
      {"word/media/image1.png", "word/media/image1_3.png"},  // the counter goes on
      {"word/.data", "word/.data"},
      {"word/.data", "word/.data_2"},                      // a leading dot is no extension
      {"word/noext", "word/noext"},
      {"word/noext", "word/noext_2"},
      {"my.folder/file", "my.folder/file"},
      {"my.folder/file", "my.folder/file_2"},              // a dot in a folder name neither
  });
  // The suffix that makes a name reserved includes the dot, so the bare word `rels` stays free.
  EXPECT_FALSE(docx_write::is_reserved_part_name("rels"));
  EXPECT_TRUE(docx_write::is_reserved_part_name("a.rels"));
  EXPECT_TRUE(docx_write::is_reserved_part_name("_rels/.rels"));

  // A fresh fixture is needed: `f` has already given out `word/styles_2.xml`, which would clash
  // with the name expected here once case is ignored.
  Fixture other({}, "");
  EXPECT_EQ(other.kept->unique_part_name("Word/Styles.xml"), "Word/Styles_2.xml");  // compared lower-cased

  // Numbering starts at 1, and the name returned is taken at once, so the same call then gives 2.
  EXPECT_EQ(f.kept->numbered_part_name("word/charts/chart", ".xml"), "word/charts/chart1.xml");
  EXPECT_EQ(f.kept->numbered_part_name("word/charts/chart", ".xml"), "word/charts/chart2.xml");
  // Only the layout name with number 1 is in use, yet the data part moves to 2 as well: the names
  // of one group share a number that is free for all of them.
  f.w->taken_names.insert("word/diagrams/layout1.xml");
  const std::string_view stems[] = {"word/diagrams/data", "word/diagrams/layout"};
  EXPECT_EQ(f.kept->numbered_part_names(stems, ".xml"),
            (std::vector<std::string>{"word/diagrams/data2.xml", "word/diagrams/layout2.xml"}));
}

TEST(PreservedParts, CopiesBringWhatTheyReachOnce) {
  // A `P` line gives a part and its content type, which may be empty. An `R` line gives the owning
  // part, the id, the type, the target, and `I` for a part inside the package or `E` for an
  // outside address. `word/gone.png` is a target without a `P` line or bytes.
  const std::string manifest =
      "P\tword/a.xml\tapplication/a\n"
      "P\tword/b.xml\t\n"
      "P\tword/media/image1.png\timage/png\n"
      "R\tword/a.xml\trId1\t" + kOffice + "image\tword/media/image1.png\tI\n"
      "R\tword/a.xml\trId2\t" + kOffice + "hyperlink\thttp://example.com/\tE\n"
      "R\tword/a.xml\trId3\t" + kOffice + "image\tword/gone.png\tI\n"
      "R\tword/b.xml\trId9\t" + kOffice + "image\tword/media/image1.png\tI\n";
  Fixture f({{"word/a.xml", "<a/>"}, {"word/b.xml", "<b/>"}, {"word/media/image1.png", "PNG"}}, manifest);
  f.w->taken_names.insert("word/media/image1.png");  // the document's own picture

  // Copying `a.xml` brings its image along, so the output order is a, image, b. The second call
  // for `a.xml` returns the name given before and writes nothing.
  EXPECT_EQ(f.kept->copy_part("word/a.xml"), "word/a.xml");
  EXPECT_EQ(f.kept->copy_part("word/b.xml"), "word/b.xml");
  EXPECT_EQ(f.kept->copy_part("word/a.xml"), "word/a.xml");  // once
  // A part without bytes gives an empty result and adds no output, so the count below stays at
  // three.
  EXPECT_FALSE(f.kept->copy_part("word/gone.png"));
  ASSERT_EQ(f.w->output.size(), 3u);
  EXPECT_EQ(f.w->output[0].name, "word/a.xml");
  EXPECT_EQ(f.w->output[0].content_type, "application/a");
  EXPECT_EQ(f.w->output[1].name, "word/media/image1_2.png");
  // The third part is `word/b.xml`, whose content type is empty in the manifest, so the general
  // binary type stands in.
  EXPECT_EQ(f.w->output[2].content_type, "application/octet-stream");
  const auto& a = f.w->output[0].rels.list;
  ASSERT_EQ(a.size(), 2u);  // the missing part's relationship is dropped
  EXPECT_EQ(a[0].id, "rId1");
  // Inside targets are written relative to the owner's folder and follow the renamed copy: from
  // `word/a.xml`, `word/media/image1_2.png` becomes `media/image1_2.png`. The outside address
  // below is kept as it was.
  EXPECT_EQ(a[0].target, "media/image1_2.png");
  EXPECT_EQ(a[1].id, "rId2");
  EXPECT_EQ(a[1].target, "http://example.com/");
  EXPECT_EQ(f.w->output[2].rels.list.at(0).target, "media/image1_2.png");  // the same copy

  // Each part reached once, whatever reaches it twice: its bytes and 4096,
  // and 4096 for the missing part a relationship names.
  EXPECT_EQ(f.kept->closure_size({"word/a.xml", "word/b.xml"}), 4 + 4 + 3 + 4 * 4096);
}

TEST(PreservedParts, RootsOfThePackageAndTheDocument) {
  const std::string manifest =
      "P\tcustomXml/item1.xml\tapplication/xml\n"
      "P\tword/glossary/document.xml\tapplication/g\n"
      "P\tword/extra.xml\tapplication/x\n";
  // The first field tells whose relationship a root is: `D` for the main document, `P` for the
  // package.
  const std::string custom =
      "D\t" + kOffice + "customXml\tcustomXml/item1.xml\r\n"
      "D\t" + kOffice + "image\tword/extra.xml\n"           // not a custom XML relationship
      "D\t" + kOffice + "customXml\tcustomXml/item1.xml\textra\n";  // four fields
  const std::string unmodelled =
      "D\t" + kOffice + "glossaryDocument\tword/glossary/document.xml\n"
      "P\t" + kOffice + "glossaryDocument\tword/glossary/document.xml\n"
      "P\t" + kOffice + "thing\tword/extra.xml\n";
  Fixture f({{"customXml/item1.xml", "<x/>"}, {"word/glossary/document.xml", "<g/>"}, {"word/extra.xml", "<e/>"}},
            manifest, custom, unmodelled);
  EXPECT_TRUE(f.kept->has_kept_glossary());

  docx_write::Rels doc_rels, package_rels;
  // With this flag set, the `D` glossary line adds no relationship, while the `P` line with the
  // same target still does.
  f.kept->glossary_written = true;
  f.kept->copy_custom_xml_roots('D', doc_rels);
  // The custom roots have no `P` line, so this call leaves `package_rels` empty and both entries
  // checked below come from the unmodelled roots.
  f.kept->copy_custom_xml_roots('P', package_rels);
  f.kept->copy_unmodelled_roots('D', doc_rels);
  f.kept->copy_unmodelled_roots('P', package_rels);
  ASSERT_EQ(doc_rels.list.size(), 1u);  // CR LF read like LF; the glossary of "D" is the writer's own
  // The document's targets are resolved from the `word` folder, hence the step up. The package's
  // targets below start at the root and need none.
  EXPECT_EQ(doc_rels.list[0].target, "../customXml/item1.xml");
  ASSERT_EQ(package_rels.list.size(), 2u);
  EXPECT_EQ(package_rels.list[0].target, "word/glossary/document.xml");
  EXPECT_EQ(package_rels.list[1].target, "word/extra.xml");
}

}  // namespace
}  // namespace tavix
