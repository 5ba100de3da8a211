// Which inline objects of a paragraph take part in layout, and the numbers
// of footnote and endnote references.
//
// The pagination driver numbers the notes of the body once per pass, in
// reading order, with each section's numbering rules (start, format,
// restart continuously, at each section or at each page). A footnote
// numbered each page needs the page its reference stood on in the pass
// before; the first pass numbers on, and the driver runs again when the
// pages it found change the numbers.
#pragma once

#include "word/doc/document.h"
#include "word/layout/fields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::layout {

struct DocumentLayout;

// One flag per inline object of the paragraph, in object order: hidden by
// hidden-text formatting (unless hidden text is shown) or by a deletion or
// move the view hides. Empty when nothing can be hidden or the paragraph
// has no objects.
std::vector<bool> hidden_objects(const Document& doc, const Paragraph& paragraph, const CharProps* cell_defaults,
                                 bool show_hidden, bool hide_deletions, bool hide_moves);

// The numbering state of one layout pass.
class NoteNumberer {
 public:
  // `footnote_pages`: the page index of each footnote reference in the
  // pass before (empty in the first pass).
  NoteNumberer(const Document& doc, bool hide_deletions, bool hide_moves,
               std::unordered_map<std::uint32_t, std::uint64_t> footnote_pages = {});

  // Asked for every inline object met in the body, in reading order; false
  // when the object is hidden and must be left out. A reference with a mark
  // of its own is entered with number 0 and moves no count on.
  bool number_note_reference(std::uint64_t block, const Paragraph& paragraph, std::uint64_t object);

  const NoteNumberTable& table() const { return table_; }
  NoteNumberTable take() { return std::move(table_); }

 private:
  struct Running {
    std::uint64_t section = 0;
    std::uint32_t number = 0;
    std::optional<std::optional<std::uint64_t>> page;  // outer none: nothing numbered yet
  };
  const Document& doc_;
  bool hide_deletions_, hide_moves_;
  std::unordered_map<std::uint32_t, std::uint64_t> pages_;
  std::vector<std::uint32_t> last_blocks_;
  std::vector<std::array<NoteNumbering, 2>> settings_;  // per section: footnotes, endnotes
  std::uint64_t cursor_ = 0;
  std::array<Running, 2> running_{};
  std::array<std::uint32_t, 2> counters_{};
  NoteNumberTable table_;
  const Paragraph* memo_for_ = nullptr;
  std::uint64_t memo_rev_ = 0;
  std::vector<bool> memo_;
};

// Every note reference of the body numbered in reading order.
NoteNumberTable number_body_notes(const Document& doc, bool hide_deletions, bool hide_moves,
                                  const std::unordered_map<std::uint32_t, std::uint64_t>& footnote_pages = {});
// Whether some section numbers its footnotes or endnotes again on each page.
bool notes_restart_each_page(const Document& doc);
struct ParaLayout;
using NoteRefs = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
// The note references of a laid-out paragraph (cluster, note id), then
// those inside the text boxes of its shown drawing objects, each at the
// object's cluster: a note referenced from a text box goes to the page of
// the box's anchor.
NoteRefs note_refs_with_text_boxes(const Document& doc, const ParaLayout& layout, const Paragraph& paragraph);
// The page index on which each footnote reference of the body stands,
// those in text boxes included.
std::unordered_map<std::uint32_t, std::uint64_t> footnote_reference_pages(const Document& doc,
                                                                          const DocumentLayout& layout);
// 0 for an empty table; else a hash of every entry, the same for equal tables.
std::uint64_t note_table_fingerprint(const NoteNumberTable& table);

}  // namespace tavix::word::layout
