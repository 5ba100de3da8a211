// The paragraph: one UTF-8 text, the runs of character formatting that cover
// it, and the inline objects that stand in it as U+FFFC markers.
//
// Positions are byte offsets into `text`. Every operation here that changes
// the runs ends with `normalize_runs`, after which:
//   1. the run lengths add up to the text length;
//   2. every run boundary is a character boundary;
//   3. no run is empty, and an empty text has no runs;
//   4. neighbouring runs never have equal properties.
// Markers: a new U+FFFC enters the text only through `insert_object`; the
// object of the k-th marker is `objects[k]`; deleting, splitting and
// appending carry the objects with their markers. A reader tolerates fewer
// objects than markers (a marker past the list has no object).
//
// `rev` changes with every change of text, runs or objects: ids come from one
// process-wide counter (`next_paragraph_rev`), are never reused, and a copy
// keeps its id.
//
// Formatting records are held through copy-on-write handles
// (word/doc/cow.h), so a run or paragraph costs 8 bytes per record and
// equal formatting is stored once:
//   read     run.props->bold, para.props->align, para.mark->size,
//            para.section->columns; or pass `run.props` where a
//            `const CharProps&` is wanted;
//   write    run.props.mut().bold = true; para.props.mut().align = Align::Center;
//            para.mark = some_char_props; para.section = SectionProps{...};
//            para.section.mut().columns = ...; para.section.reset();
//   absent   `section` is empty when the paragraph ends no section; an empty
//            `props`/`mark` handle is the default (all-inherit) record.
// The operations below intern the records they make (`normalize_runs`), so
// code that writes through `mut()` outside them may call `normalize_runs`
// (or leave the records private: only memory differs, never meaning).
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/cow.h"
#include "word/doc/edit_error.h"
#include "word/doc/inline_object.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word {

inline constexpr std::string_view OBJECT_MARKER = "\xEF\xBF\xBC";  // U+FFFC
inline constexpr std::size_t CHARS_LIMIT = 10000;

// Takes a new revision id: 1, 2, 3, ... for the life of the process.
std::uint64_t next_paragraph_rev();

struct Run {
  std::uint64_t len = 0;
  Cow<CharProps> props;
  friend bool operator==(const Run&, const Run&) = default;
};

using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

struct Paragraph {
  std::string text;
  std::vector<Run> runs;
  Cow<ParaProps> props;
  Cow<CharProps> mark;
  std::vector<InlineObject> objects;
  CowOptional<SectionProps> section;  // empty: the paragraph ends no section
  std::uint64_t rev = next_paragraph_rev();

  Paragraph() = default;
  static Paragraph make() { return Paragraph(); }
  static Paragraph from_text(std::string_view text, const CharProps& props);
  static Paragraph with_style(Paragraph p, std::string_view style_id);

  // Editing.
  std::expected<std::size_t, EditError> insert_text(std::size_t off, std::string_view text,
                                                    const CharProps& props);
  std::expected<void, EditError> insert_object(std::size_t off, InlineObject obj,
                                               const CharProps& props);
  std::expected<void, EditError> delete_range(std::size_t a, std::size_t b);
  std::expected<void, EditError> delete_range_keeping(std::size_t a, std::size_t b,
                                                      const std::vector<std::size_t>& keep);
  std::expected<void, EditError> format_range(std::size_t a, std::size_t b,
                                              const std::function<void(CharProps&)>& change);
  std::expected<Paragraph, EditError> split_off(std::size_t off);
  void append(Paragraph other);
  void insert_run(std::size_t off, std::uint64_t len, CharProps props);
  // Also interns the paragraph's formatting records.
  void normalize_runs();
  void intern_props();
  void renew_rev() { rev = next_paragraph_rev(); }

  // Queries.
  bool is_boundary(std::size_t off) const;
  const CharProps& char_props_at(std::size_t off) const;
  const InlineObject* object_at(std::size_t off) const;
  InlineObject* object_at_mut(std::size_t off);
  // The number of markers in the bytes before `off`.
  std::size_t marker_index(std::size_t off) const;
  std::vector<std::size_t> object_offsets() const;
  std::string visible_text() const;
  std::string display_text() const;
  std::string visible_text_excluding(std::vector<ByteRange> ranges) const;
  std::vector<ByteRange> deleted_ranges() const;
  std::pair<std::size_t, std::size_t> sentence_range_at(std::size_t off) const;
  bool same_content(const Paragraph& other) const;
  static std::string chars_limited(std::string_view s);
};

}  // namespace tavix::word
