// Annotation ids of WordprocessingML 2003 files: kept as written when they
// are a signed 64-bit number, "0" otherwise.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/docx/wml2003_reader.h"
#include "word/docx/xml_tree.h"

namespace tavix {
namespace {

// The id goes into the XML unescaped, so it must hold no quotes, ampersands or angle brackets. A
// bookmark end without an id gives "?" and a missing one "none", so neither can pass for a
// converted id.
std::string bookmark_id(const std::string& id) {
  const std::string doc =
      "<?xml version=\"1.0\"?><w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
      "xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\"><w:body><w:p><aml:annotation aml:id=\"" +
      id + "\" w:type=\"Word.Bookmark.End\"/></w:p></w:body></w:wordDocument>";
  auto p = wordml2003_to_package(doc);
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
  EXPECT_TRUE(p) << id;
  if (!p) return {};
  auto tree = parse_xml_tree(*p->find_part("word/document.xml"));
  const XmlElement* mark = tree->find("w:bookmarkEnd");
  return mark ? std::string(mark->attr("w:id").value_or("?")) : std::string("none");
}

TEST(WordMl2003Ids, SignedNumbersAreKeptAsWritten) {
  // 9223372036854775807 is the largest signed 64-bit value; one more gives "0", while the same
  // digits with a minus still fit.
  expect_results<const char*, std::string>(bookmark_id, {
      {"12", "12"},
      {"+5", "+5"},
      {"-7", "-7"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "0"},
      {"+-5", "0"},  // one sign only
      {"-+5", "0"},
      {"+", "0"},
      {"-", "0"},
      {"", "0"},
      {"5x", "0"},
      {" 5", "0"},
  });
}

}  // namespace
}  // namespace tavix
