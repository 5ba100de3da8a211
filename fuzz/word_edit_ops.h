// The operation builder of the word-processing model's fuzz targets: an
// input read as a program of editing steps, each picking its operation and
// positions from a few bytes (paths among the document's own paragraphs, or
// broken ones; offsets anywhere, off character boundaries too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tavix::fuzz_word {

using namespace tavix::word;

// Reads a fuzz input front to back as a program of editing steps and applies them to a document.
// The cursor in the reader is the shared state: each helper draws its choices from it, so the
// bytes one step takes decide where the next begins. A step draws its operation first, then the
// positions, texts, tables or objects that operation needs, and reports whether the edit failed.
// Once the input is used up each draw gives 0, so a step cut short still completes, and a caller's
// loop has to test for the end itself.
class Reader {
public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string text() {
    // The length is 0 to 11 characters, not bytes, since one drawn byte can add up to three; the
    // text ends early when the input does.
    const std::size_t n = byte() % 12;
    std::string s;
    for (std::size_t i = 0; i < n && !done(); ++i) {
      const uint8_t b = byte();
      // Mostly letters and spaces, sometimes a two- or three-byte character
      // or an object marker.
      switch (b % 16) {
        case 0: s += "\xC3\xA9"; break;
        case 1: s += "\xE2\x82\xAC"; break;
        case 2: s += "\xEF\xBF\xBC"; break;
        case 3: s += ' '; break;
        // Stays within a to z: byte 36 has remainder 4 by 16, so it lands here, and remainder 10
        // by 26, which gives 'k'.
        default: s += static_cast<char>('a' + b % 26);
      }
    }
    return s;
  }

private:
  // Borrowed, not copied: the input must outlive the reader.
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

Pos pick_pos(Reader& in, const Document& d) {
  const uint8_t how = in.byte();
  StoryRef story = StoryRef::body();
  // With no parts in the document, this choice stays in the body.
  if (how % 8 == 7 && !d.parts.empty()) story = StoryRef::of_part(d.parts.begin()->first);
  if (how % 8 == 6) story = StoryRef::of_part(in.byte());  // often a missing part
  const std::vector<IndexPath> paths = d.paragraph_paths(story);
  IndexPath path;
  // A story without paragraphs must take this branch too, as the other one would divide by zero.
  if (how % 16 == 5 || paths.empty()) {
    const std::size_t n = in.byte() % 5;
    for (std::size_t i = 0; i < n; ++i) path.push_back(in.byte() % 4);
  } else {
    path = paths[in.byte() % paths.size()];
  }
  const Paragraph* p = d.paragraph_at_path(story, path);
  const std::uint64_t len = p ? p->text.size() : 4;
  // The offset may reach one past the end: a text of 5 bytes gives 0 to 6, and a path that finds
  // no paragraph 0 to 5.
  return {story, std::move(path), in.byte() % (len + 2)};
}

Table small_table(Reader& in) {
  Table t;
  const int rows = 1 + in.byte() % 3, cols = 1 + in.byte() % 3;
  for (int r = 0; r < rows; ++r) {
    Row row;
    for (int c = 0; c < cols; ++c) {
      Cell cell;
      cell.blocks.push_back(Block::shared(Paragraph::from_text(in.text(), CharProps{})));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

InlineObject some_object(Reader& in) {
  switch (in.byte() % 7) {
    case 0: return InlineObject::BookmarkStart{"b"};
    case 1: return InlineObject::FieldStart{"PAGE", false, false};
    case 2: return InlineObject::FieldEnd{};
    case 3: {
      ContentControl cc;
      cc.block = in.byte() % 2 == 0;
      return InlineObject::ControlStart{Boxed<ContentControl>::make(cc)};
    }
    case 4: return InlineObject::ControlEnd{};
    case 5: return InlineObject::NoteRef{NoteKind::Footnote, static_cast<std::uint32_t>(in.byte() % 4), ""};
    default: return InlineObject::PermStart{static_cast<std::uint32_t>(in.byte() % 3), std::nullopt, std::nullopt};
  }
}

// One editing step (insertions, deletions, splits, tables, objects,
// formatting, copies, note conversion); true when the operation failed.
inline bool random_edit(Reader& in, Document& doc) {
  // An unset bold counts as off, so the first change turns it on.
  const CharChange bold = [](CharProps& c) { c.bold = !c.bold.value_or(false); };
  const ParaChange styled = [](ParaProps& p) { p.style = "Quote"; };
  switch (in.byte() % 11) {
    case 0: return !doc.insert_text(pick_pos(in, doc), in.text(), CharProps{});
    case 1: {
      // Drawn in a statement of its own, so its bytes come before those of the other end; the two
      // may be in reverse order or in different stories.
      const Pos a = pick_pos(in, doc);
      return !doc.delete_range(a, pick_pos(in, doc));
    }
    case 2: return !doc.split_paragraph(pick_pos(in, doc));
    case 3: {
      Pos p = pick_pos(in, doc);
      const BlockList* list = doc.container_blocks(p.story, p.path);
      // An index at or past the list's end, such as 3 among 3 blocks, skips the step and does not
      // count as a failure.
      if (list && !p.path.empty() && p.path.back() >= list->size()) return false;
      return !doc.insert_block(p.story, p.path, Block(small_table(in)));
    }
    case 4: {
      const Pos p = pick_pos(in, doc);
      return !doc.remove_block(p.story, p.path);
    }
    case 5: return !doc.insert_object(pick_pos(in, doc), some_object(in), CharProps{});
    case 6: {
      const Pos a = pick_pos(in, doc);
      return !doc.format_range(a, pick_pos(in, doc), bold);
    }
    case 7: {
      const Pos a = pick_pos(in, doc);
      return !doc.format_paragraphs(a, pick_pos(in, doc), styled);
    }
    case 8: {
      const Pos a = pick_pos(in, doc);
      const Pos b = pick_pos(in, doc);
      const Fragment f = doc.copy_range(a, b);
      return !doc.insert_fragment(pick_pos(in, doc), f);
    }
    case 9: (void)doc.convert_notes(in.byte() % 2 == 0, true); return false;
    default: (void)doc.remove_orphan_field_markers(); return false;
  }
}

}  // namespace tavix::fuzz_word
