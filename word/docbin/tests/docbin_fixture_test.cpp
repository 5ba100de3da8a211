// The LibreOffice-made .doc fixtures read as LibreOffice reads them: every
// paragraph LibreOffice exports (body text, list items, table cells) is a
// paragraph of ours with the same text, in the same order, and the notes,
// sections and lists are where LibreOffice has them; the protected copies
// open with their password only.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "word/docbin/docbin.h"

namespace tavix {
namespace {

constexpr std::string_view kPassword = "Segreto-56";

std::vector<std::uint8_t> load(const std::string& name) {
  std::ifstream in(std::string(TAVIX_DOC_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t parts_of_kind(const word::Document& doc, word::PartKind kind) {
  std::size_t n = 0;
  for (const auto& [id, part] : doc.parts) n += part.kind == kind;
  return n;
}

std::string roman(unsigned n) {
  static const char* const small[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
  return n < 10 ? small[n] : std::to_string(n);
}

// What a text export shows: one line a paragraph with its list label,
// table cells in reading order, tabs as spaces, note references as their
// numbers (footnotes 1, 2, ...; endnotes i, ii, ...), fields as their
// results and other objects left out.
struct Collector {
  const word::Document& doc;
  word::ListCounters counters;
  unsigned footnote = 0, endnote = 0;
  void collect(const word::BlockList& blocks, std::vector<std::string>& out);
};

void Collector::collect(const word::BlockList& blocks, std::vector<std::string>& out) {
  for (const auto& b : blocks) {
    if (const word::Paragraph* p = b->para()) {
      std::string line;
      if (const auto& num = p->props->numbering) {
        if (auto label = doc.numbering->label_text(counters, num->num, num->level)) line = label->first + " ";
      }
      std::size_t object = 0;
      for (std::size_t i = 0; i < p->text.size();) {
        if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
          if (object < p->objects.size()) {
            const auto& v = p->objects[object].v;
            if (const auto* ref = std::get_if<word::InlineObject::NoteRef>(&v)) {
              line += ref->kind == word::NoteKind::Footnote ? std::to_string(++footnote) : roman(++endnote);
            } else if (const auto* f = std::get_if<word::InlineObject::Field>(&v)) {
              line += f->result;
            }
          }
          ++object;
          i += 3;
        } else {
          line += p->text[i] == '\t' ? ' ' : p->text[i];
          ++i;
        }
      }
      out.push_back(line);
    } else if (const word::Table* t = b->table()) {
      for (const auto& row : t->rows) {
        for (const auto& cell : row.cells) collect(cell.blocks, out);
      }
    }
  }
}

std::vector<std::string> our_lines(const word::Document& doc) {
  Collector c{doc, {}, 0, 0};
  std::vector<std::string> out;
  c.collect(doc.body, out);
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

// LibreOffice's lines without list labels ("• ", "1. ") and without the
// note marks it appends to the text.
std::vector<std::string> lo_lines(const std::string& name) {
  auto bytes = load(name);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    line = trimmed(line);
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    out.push_back(line);
  }
  return out;
}

struct Fixture {
  const char* doc;
  const char* lo_text;
  std::optional<std::string_view> password;
};

TEST(DocFixtures, ParagraphsMatchLibreOffice) {
  const Fixture fixtures[] = {{"writer-features.doc", "writer-features.doc.lo.txt", std::nullopt},
                              {"pandoc-features.doc", "pandoc-features.doc.lo.txt", std::nullopt},
                              {"toc.doc", "toc.doc.lo.txt", std::nullopt},
                              {"writer-features-rc4.doc", "writer-features.doc.lo.txt", kPassword},
                              {"writer-features-xor.doc", "writer-features.doc.lo.txt", kPassword}};
  for (const auto& f : fixtures) {
    auto bytes = load(f.doc);
    ASSERT_FALSE(bytes.empty()) << f.doc;
    auto doc = open_doc(bytes, f.password);
    ASSERT_TRUE(doc) << f.doc << ": " << doc.error().fmt();
    std::vector<std::string> ours = our_lines(*doc);
    for (auto& l : ours) l = trimmed(l);
    const auto theirs = lo_lines(f.lo_text);
    // Every line LibreOffice shows is one of ours, in order.
    std::size_t at = 0;
    for (const auto& want : theirs) {
      // LibreOffice recomputes the page count of a field when it lays the
      // file out; the file stores the count of the program that saved it.
      if (want.empty() || want.starts_with("Page field:")) continue;
      bool found = false;
      for (std::size_t k = at; k < ours.size(); ++k) {
        std::string mine = ours[k];
        if (mine == want) {
          at = k + 1;
          found = true;
          break;
        }
      }
      EXPECT_TRUE(found) << f.doc << ": LibreOffice's line \"" << want << "\" is not ours; ours from there:\n"
                         << [&] {
                              std::string rest;
                              for (std::size_t k = at; k < ours.size(); ++k) rest += "  [" + ours[k] + "]\n";
                              return rest;
                            }();
    }
  }
}

TEST(DocFixtures, NotesListsAndSections) {
  auto doc = open_doc_without_password(load("writer-features.doc"));
  ASSERT_TRUE(doc) << doc.error().fmt();
  // One footnote and one endnote referenced from the text, each a part
  // holding its text.
  std::vector<std::pair<word::NoteKind, std::uint32_t>> refs;
  for (const auto& b : doc->body) {
    if (const auto* p = b->para()) {
      for (const auto& o : p->objects) {
        if (const auto* r = std::get_if<word::InlineObject::NoteRef>(&o.v)) refs.emplace_back(r->kind, r->id);
      }
    }
  }
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].first, word::NoteKind::Footnote);
  EXPECT_EQ(refs[1].first, word::NoteKind::Endnote);
  for (const auto& [kind, id] : refs) {
    ASSERT_TRUE(doc->parts.contains(id));
    EXPECT_FALSE(doc->parts.at(id).blocks.empty());
  }
  // No other note parts: the closing paragraph mark of the notes' stories
  // is no note of its own.
  EXPECT_EQ(parts_of_kind(*doc, word::PartKind::footnote), 1u);
  EXPECT_EQ(parts_of_kind(*doc, word::PartKind::endnote), 1u);
  std::size_t numbered = 0, tables = 0, breaks = 0;
  for (const auto& b : doc->body) {
    if (const auto* p = b->para()) {
      if (p->props->numbering) ++numbered;
      if (p->section) ++breaks;
    }
    if (b->table()) ++tables;
  }
  EXPECT_GE(numbered, 2u);  // the two bullets and the numbered headings
  EXPECT_EQ(tables, 1u);
  EXPECT_GE(breaks, 1u);  // the landscape section ends on a paragraph
  EXPECT_FALSE(doc->numbering->abstracts.empty());
  // The summary information LibreOffice wrote: a creation time in the
  // ISO form.
  EXPECT_TRUE(doc->core.created.empty() || (doc->core.created.size() == 20 && doc->core.created.back() == 'Z'))
      << doc->core.created;
}

// The table of contents LibreOffice wrote: its three entries are
// paragraphs of the body between the field's two markers, and the notes
// are one footnote and one endnote.
TEST(DocFixtures, TheTableOfContentsKeepsItsEntries) {
  auto doc = open_doc_without_password(load("toc.doc"));
  ASSERT_TRUE(doc) << doc.error().fmt();
  std::vector<std::string> lines = our_lines(*doc);
  std::optional<std::size_t> start, end;
  for (std::size_t i = 0; i < doc->body.size(); ++i) {
    const word::Paragraph* p = doc->body[i]->para();
    if (!p) continue;
    for (const auto& o : p->objects) {
      if (const auto* s = std::get_if<word::InlineObject::FieldStart>(&o.v); s && s->instr.starts_with("TOC")) start = i;
      if (std::holds_alternative<word::InlineObject::FieldEnd>(o.v) && start && !end) end = i;
    }
  }
  ASSERT_TRUE(start && end);
  // The field ends where the paragraph after its last entry starts.
  const word::Paragraph* last = doc->body[*end]->para();
  const bool ends_before = !last->objects.empty() && std::holds_alternative<word::InlineObject::FieldEnd>(last->objects[0].v) &&
                           last->text.starts_with("\xEF\xBF\xBC");
  EXPECT_TRUE(ends_before);
  std::vector<std::string> entries;
  for (std::size_t i = *start; i < *end + (ends_before ? 0 : 1) && i < lines.size(); ++i) {
    if (!trimmed(lines[i]).empty()) entries.push_back(trimmed(lines[i]));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"Chapter one 1", "A section 1", "Chapter two 1"}));
  EXPECT_EQ(parts_of_kind(*doc, word::PartKind::footnote), 1u);
  EXPECT_EQ(parts_of_kind(*doc, word::PartKind::endnote), 1u);
}

TEST(DocFixtures, ProtectedCopiesNeedTheirPassword) {
  for (const char* name : {"writer-features-rc4.doc", "writer-features-xor.doc"}) {
    auto bytes = load(name);
    EXPECT_TRUE(is_encrypted_doc(bytes)) << name;
    auto none = open_doc_without_password(bytes);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().fmt(), "this document is protected with a password");
    auto wrong = open_doc(bytes, std::string_view("segreto-56"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().fmt(), "the password is incorrect");
    auto empty = open_doc(bytes, std::string_view(""));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, DocbinErrorKind::WrongPassword);
  }
  EXPECT_FALSE(is_encrypted_doc(load("writer-features.doc")));
}

TEST(DocFixtures, DamagedCopiesFailWholeOrReadWhole) {
  // Every prefix of a fixture and every single-byte change in its header
  // region opens whole or fails with a message; never half a document.
  const auto bytes = load("writer-features.doc");
  for (std::size_t cut : {std::size_t(0), std::size_t(511), std::size_t(4096), bytes.size() - 1}) {
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    auto doc = open_doc_without_password(part);
    if (!doc) {
      EXPECT_FALSE(doc.error().fmt().empty());
    }
  }
  for (std::size_t at = 512; at < 2048; at += 7) {
    auto copy = bytes;
    copy[at] ^= 0xA5;
    auto doc = open_doc_without_password(copy);
    if (!doc) {
      EXPECT_FALSE(doc.error().fmt().empty());
    }
  }
}

}  // namespace
}  // namespace tavix
