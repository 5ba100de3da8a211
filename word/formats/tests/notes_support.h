// What the notes and comments of a document say, in body order, for the
// round trips of the converters that carry them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "word/doc/block.h"
#include "word/doc/document.h"
#include "word/formats/formats.h"
#include "common/files/tests/file_bytes.h"

namespace tavix::formats {

inline std::string read_fixture_file(const std::filesystem::path& path) { return tavix::test::file_bytes(path.string()); }

// The Word fixture with a footnote, an endnote and a comment, read through the door.
inline word::Document writer_features_document() {
  const std::string bytes = read_fixture_file(std::filesystem::path(TAVIX_DOCX_FIXTURES) / "writer-features.docx");
  auto read = read_document("writer-features.docx", bytes);
  EXPECT_TRUE(read.has_value()) << (read ? std::string() : read.error().text);
  return read ? std::move(read->document) : word::Document{};
}

inline std::string without_object_marks(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// "footnote: <text>", "endnote: <text>", "comment <author>: <text>" for
// each reference or comment range end in the body, then "start <author>"
// where a range opens.
inline std::vector<std::string> notes_and_comments(const word::Document& doc) {
  std::vector<std::string> out;
  const auto visit = [&](const auto& self, const word::BlockList& blocks) -> void {
    for (const auto& block : blocks) {
      if (const word::Paragraph* p = block->para()) {
        for (const word::InlineObject& o : p->objects) {
          if (const auto* n = o.as<word::InlineObject::NoteRef>()) {
            const auto part = doc.parts.find(n->id);
            const std::string text =
                part == doc.parts.end() ? "?" : without_object_marks(doc.story_text(word::StoryRef::of_part(n->id)));
            out.push_back(std::string(n->kind == word::NoteKind::Endnote ? "endnote: " : "footnote: ") + text);
          } else if (const auto* s = o.as<word::InlineObject::CommentStart>()) {
            const auto c = doc.comments.find(s->id);
            out.push_back("start " + (c == doc.comments.end() ? std::string("?") : c->second.author));
          } else if (const auto* e = o.as<word::InlineObject::CommentEnd>()) {
            const auto c = doc.comments.find(e->id);
            if (c == doc.comments.end()) {
              out.push_back("comment ?");
              continue;
            }
            out.push_back("comment " + c->second.author + " " + c->second.date + ": " +
                          without_object_marks(doc.story_text(word::StoryRef::of_part(c->second.part))));
          }
        }
      } else {
        for (const word::Row& row : block->table()->rows) {
          for (const word::Cell& cell : row.cells) self(self, cell.blocks);
        }
      }
    }
  };
  visit(visit, doc.body);
  return out;
}

}  // namespace tavix::formats
