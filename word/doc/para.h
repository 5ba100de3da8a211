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
#include "word/doc/compact_vec.h"
#include "word/doc/cow.h"
#include "word/doc/edit_error.h"
#include "word/doc/inline_object.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"

#include <cstdint>
#include <cstring>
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

// The runs of a paragraph: a std::vector-like list (word/doc/compact_vec.h)
// of 16 bytes that holds a single run in place, as most paragraphs have one.
//
// Representation, two words:
//   one run    the Run itself; its second word is the handle of its
//              properties, a pointer to an allocation, so its lowest bit is 0;
//   otherwise  the address of the heap elements (null when there are none)
//              and (size << 32) | (capacity << 1) | 1.
// A Run moves by copying its bytes (a length and an intrusive handle), which
// the moves and swaps below rely on.
class RunList : public detail::VecOps<RunList, Run> {
  using Base = detail::VecOps<RunList, Run>;
  friend Base;

public:
  RunList() noexcept { set_words(nullptr, 1); }
  RunList(const RunList& o) : RunList() { copy_from(o); }
  RunList(RunList&& o) noexcept {
    std::memcpy(w_, o.w_, sizeof w_);
    o.set_words(nullptr, 1);
  }
  RunList(std::initializer_list<Run> list) : RunList() { append_range(list.begin(), list.end()); }
  RunList(const std::vector<Run>& v) : RunList() { append_range(v.begin(), v.end()); }  // NOLINT
  RunList(std::vector<Run>&& v) : RunList() {  // NOLINT
    grow_(v.size());
    for (Run& r : v) emplace_back(std::move(r));
  }
  ~RunList() { release(); }
  RunList& operator=(const RunList& o) {
    if (this != &o) { RunList t(o); swap(t); }
    return *this;
  }
  RunList& operator=(RunList&& o) noexcept {
    if (this != &o) { RunList t(std::move(o)); swap(t); }
    return *this;
  }
  RunList& operator=(std::initializer_list<Run> list) { assign(list); return *this; }
  RunList& operator=(const std::vector<Run>& v) { RunList t(v); swap(t); return *this; }
  RunList& operator=(std::vector<Run>&& v) { RunList t(std::move(v)); swap(t); return *this; }

  Run* data() noexcept { return is_inline() || !heap() ? slot() : heap(); }
  const Run* data() const noexcept { return is_inline() || !heap() ? slot() : heap(); }
  std::size_t size() const noexcept { return is_inline() ? 1 : static_cast<std::size_t>(meta() >> 32); }
  std::size_t capacity() const noexcept {
    return is_inline() || !heap() ? 1 : static_cast<std::size_t>((meta() >> 1) & 0x7fffffffu);
  }
  void swap(RunList& o) noexcept {
    unsigned char t[sizeof w_];
    std::memcpy(t, w_, sizeof w_);
    std::memcpy(w_, o.w_, sizeof w_);
    std::memcpy(o.w_, t, sizeof w_);
  }

private:
  static_assert(sizeof(Run) == 16 && sizeof(Cow<CharProps>) == sizeof(void*));

  std::uint64_t meta() const noexcept {
    std::uint64_t m;
    std::memcpy(&m, w_ + 8, 8);
    return m;
  }
  Run* heap() const noexcept {
    Run* p;
    std::memcpy(&p, w_, sizeof p);
    return p;
  }
  bool is_inline() const noexcept { return (meta() & 1) == 0; }
  Run* slot() noexcept { return std::launder(reinterpret_cast<Run*>(w_)); }
  const Run* slot() const noexcept { return std::launder(reinterpret_cast<const Run*>(w_)); }
  void set_words(Run* p, std::uint64_t m) noexcept {
    std::memcpy(w_, &p, sizeof p);
    std::memcpy(w_ + 8, &m, 8);
  }
  static std::uint64_t heap_meta(std::size_t size, std::size_t cap) noexcept {
    return (static_cast<std::uint64_t>(size) << 32) | (static_cast<std::uint64_t>(cap) << 1) | 1;
  }

  void grow_(std::size_t n) {
    if (n <= capacity()) return;
    if (n > 0x3fffffffu) throw std::length_error("list too long");
    Run* to = static_cast<Run*>(::operator new(n * sizeof(Run)));
    const std::size_t count = size();
    Run* from = data();
    for (std::size_t i = 0; i < count; ++i) {
      ::new (static_cast<void*>(to + i)) Run(std::move(from[i]));
      std::destroy_at(from + i);
    }
    if (!is_inline() && heap()) ::operator delete(heap());
    set_words(to, heap_meta(count, n));
  }
  void set_size_(std::size_t n) noexcept {
    if (is_inline()) {
      if (n == 0) set_words(nullptr, 1);
      return;
    }
    if (Run* p = heap()) set_words(p, heap_meta(n, capacity()));
  }
  void release() noexcept {
    std::destroy(data(), data() + size());
    if (!is_inline() && heap()) ::operator delete(heap());
    set_words(nullptr, 1);
  }

  alignas(Run) unsigned char w_[sizeof(Run)];
};

using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

struct Paragraph {
  std::string text;
  RunList runs;
  Cow<ParaProps> props;
  Cow<CharProps> mark;
  ThinVec<InlineObject> objects;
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
  // Removes the markers that have no object behind them (those past the
  // last object), as a reader of an outside model does.
  void drop_markers_past_objects();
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
