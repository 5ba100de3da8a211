// EQ fields read into the model: enclosed characters stored as an
// overstrike field take the model's own instruction, their style told from
// the sizes the instruction's runs were written in.
#include <gtest/gtest.h>

#include <string>

#include "word/docx/docx_reader.h"
#include "word/docx/tests/small_docx.h"

namespace tavix {
namespace {

// An empty half_points writes no w:rPr at all, so the run states no size of its own. Otherwise the
// number goes into w:sz as it is, in half points: "31" is 15.5 points.
std::string instr_run(std::string_view text, std::string_view half_points = "") {
  std::string props = half_points.empty() ? "" : "<w:rPr><w:sz w:val=\"" + std::string(half_points) + "\"/></w:rPr>";
  return "<w:r>" + props + "<w:instrText xml:space=\"preserve\">" + std::string(text) + "</w:instrText></w:r>";
}

// No separate mark stands between begin and end, so the source has no result run, and a result in
// the returned field can come only from the instruction. The field is returned as a copy because
// the document it was found in dies with this function.
word::InlineObject::Field field_of(std::string_view runs) {
  const std::string body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>" + std::string(runs) +
                           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  auto doc = open_docx(test::docx_with_body(body));
  EXPECT_TRUE(doc.has_value());
  if (!doc) return {};
  const word::Paragraph* p = doc->body.at(0)->para();
  for (const word::InlineObject& o : p->objects)
    if (const auto* f = o.as<word::InlineObject::Field>()) return *f;
  ADD_FAILURE() << "no field";
  return {};
}

TEST(DocxEqField, EnclosedCharactersTakeTheModelsInstruction) {
  struct Case {
    const char* what;
    std::string runs;
    std::string instr;
    std::string result;
  } cases[] = {
      {"a large circle around smaller text: enlarged",
       instr_run(" eq \\o\\ac(") + instr_run("\xE2\x97\x8B", "31") + instr_run(",A)", "21"),
       "eq \\o\\ac(\xE2\x97\x8B,A) \\* enlarge", "A"},
      {"the symbol and text of one size: shrunk", instr_run(" EQ \\o\\ac(\xE2\x96\xA1,12) "),
       "eq \\o\\ac(\xE2\x96\xA1,12)", "12"},
      {"another EQ form is kept as written", instr_run(" EQ \\f(1,2) "), "EQ \\f(1,2)", ""},
      {"no EQ at all", instr_run(" PAGE "), "PAGE", ""},
  };
  // In the first case the circle is written at 31 half points and the text at 21, which gives the
  // enlarge switch. With one size for both, the switch is absent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const word::InlineObject::Field f = field_of(c.runs);
    EXPECT_EQ(f.instr, c.instr);
    EXPECT_EQ(f.result, c.result);
  }
}

}  // namespace
}  // namespace tavix
