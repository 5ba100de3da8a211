// Word 97-2003 documents and WordprocessingML 2003 files reach their
// readers by extension and by content, and read as LibreOffice reads them;
// a protected .doc asks for its password and a wrong one opens nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/text/tests/expect_results.h"
#include "word/formats/document_reading.h"

namespace tavix {
namespace {

std::string load(const std::string& name) {
  std::ifstream in(std::string(TAVIX_DOC_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

// Paragraph texts of the body, table cells in reading order, tabs as
// spaces, footnote references as their numbers (LibreOffice's text of a
// 2003 file shows no endnote marks) and other object markers left out.
void collect(const word::BlockList& blocks, std::vector<std::string>& out, unsigned* footnotes = nullptr) {
  unsigned own = 0;
  if (!footnotes) footnotes = &own;
  for (const auto& b : blocks) {
    if (const word::Paragraph* p = b->para()) {
      std::string line;
      std::size_t object = 0;
      for (std::size_t i = 0; i < p->text.size();) {
        if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
          if (object < p->objects.size()) {
            const auto* ref = std::get_if<word::InlineObject::NoteRef>(&p->objects[object].v);
            if (ref && ref->kind == word::NoteKind::Footnote) line += std::to_string(++*footnotes);
          }
          ++object;
          i += 3;
        } else {
          line += p->text[i] == '\t' ? ' ' : p->text[i];
          ++i;
        }
      }
      out.push_back(trimmed(line));
    } else if (const word::Table* t = b->table()) {
      for (const auto& row : t->rows) {
        for (const auto& cell : row.cells) collect(cell.blocks, out, footnotes);
      }
    }
  }
}

TEST(OlderWordFiles, OpenByExtensionAndByContent) {
  // The first line of a fixture's text read under a name: by its extension
  // or, where that does not fit, by its content.
  const auto first_line = [](const std::string& fixture, const std::string& name) -> std::string {
    auto read = read_document_data(name, load(fixture), std::nullopt);
    if (!read) {
      ADD_FAILURE() << fixture << " as " << name << ": " << read.error();
      return {};
    }
    EXPECT_FALSE(read->encrypted) << fixture << " as " << name;
    std::vector<std::string> lines;
    collect(read->document.body, lines);
    return lines.empty() ? "(no text)" : lines[0];
  };
  expect_calls<std::string, std::string, std::string>(first_line, {
      {"writer-features.doc", "letter.doc", "Chapter one"},
      {"writer-features.doc", "letter", "Chapter one"},
      {"writer-features.doc", "renamed.docx", "Chapter one"},
      {"writer-features-2003.xml", "letter.xml", "Chapter one"},
      {"writer-features-2003.xml", "letter", "Chapter one"},
      {"pandoc-features-2003.xml", "notes.xml", "Pandoc fixture"},
  });
}

TEST(OlderWordFiles, ProtectedDocAsksForItsPassword) {
  for (const char* fixture : {"writer-features-rc4.doc", "writer-features-xor.doc"}) {
    const std::string bytes = load(fixture);
    auto none = read_document_data("secret.doc", bytes, std::nullopt);
    ASSERT_FALSE(none);
    EXPECT_TRUE(is_password_required_error(none.error())) << none.error();
    auto wrong = read_document_data("secret.doc", bytes, std::string_view("sbagliata"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "the password is incorrect");
    auto right = read_document_data("secret.doc", bytes, std::string_view("Segreto-56"));
    ASSERT_TRUE(right) << right.error();
    EXPECT_TRUE(right->encrypted);
  }
}

TEST(OlderWordFiles, Word2003MatchesLibreOffice) {
  for (const char* base : {"writer-features", "pandoc-features", "drawings"}) {
    auto read = read_document_data("x.xml", load(std::string(base) + "-2003.xml"), std::nullopt);
    ASSERT_TRUE(read) << read.error();
    std::vector<std::string> ours;
    collect(read->document.body, ours);
    std::istringstream in(load(std::string(base) + "-2003.xml.lo.txt"));
    std::string line;
    std::size_t at = 0;
    while (std::getline(in, line)) {
      line = trimmed(line);
      // Labels of lists and note marks are LibreOffice's own rendering;
      // the paragraph texts are compared.
      if (line.starts_with("\xE2\x80\xA2 ")) line = line.substr(4);
      if (line.empty() || line.starts_with("Page field:")) continue;
      bool found = false;
      for (std::size_t k = at; k < ours.size(); ++k) {
        // A note mark LibreOffice prints at the end of a line may stand
        // for a note the 2003 file keeps elsewhere.
        std::string bare_line = line;
        while (!bare_line.empty() && bare_line.back() >= '0' && bare_line.back() <= '9') bare_line.pop_back();
        // LibreOffice's labels of a 2003 file's lists come before the text.
        if (ours[k] == line || ours[k] == bare_line ||
            (ours[k].size() > 3 && line.size() >= ours[k].size() && line.ends_with(ours[k]))) {
          at = k + 1;
          found = true;
          break;
        }
      }
      EXPECT_TRUE(found) << base << ": LibreOffice's line \"" << line << "\" is not ours; ours from there: " << [&] {
        std::string rest;
        for (std::size_t k = at; k < ours.size() && k < at + 4; ++k) rest += "[" + ours[k] + "] ";
        return rest;
      }();
    }
  }
}

TEST(OlderWordFiles, DamagedFilesSayWhy) {
  std::string doc = load("writer-features.doc");
  doc.resize(600);
  auto read = read_document_data("cut.doc", doc, std::nullopt);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with("cut.doc: ")) << read.error();
  auto xml = read_document_data("bad.xml", load("writer-features-2003.xml").substr(0, 5000), std::nullopt);
  ASSERT_FALSE(xml);
  EXPECT_TRUE(xml.error().starts_with("bad.xml: ")) << xml.error();
}

}  // namespace
}  // namespace tavix
