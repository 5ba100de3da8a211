// Walks over block lists: paragraph paths, plain text, word counts, and the
// story-level lists built on them. Every walk stops at the same depth: a
// block list nested more than 16 table levels deep is not visited.
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <map>

#include "common/text/utf8.h"
#include "word/doc/detail/cell_paths.h"
#include "word/doc/detail/objects.h"
#include "word/doc/document.h"

namespace tavix::word {

namespace {
// The story's own list is depth 0 and a cell's list is one deeper than the list holding its table,
// so the tests against this limit still visit a list at depth 16 and turn back at 17.
constexpr std::uint32_t kMaxDepth = 16;
}  // namespace

namespace detail {

// Byte offsets in ascending order. The reserve waits for the first hit, so text without markers
// allocates nothing here.
std::vector<std::uint64_t> marker_offsets(std::string_view text) {
  std::vector<std::uint64_t> out;
  std::size_t at = 0;
  while ((at = text.find(OBJECT_MARKER, at)) != std::string_view::npos) {
    if (out.empty()) out.reserve(4);
    out.push_back(at);
    at += OBJECT_MARKER.size();
  }
  return out;
}

// The n-th marker in the text belongs to the n-th entry of objects, so the index is found by
// counting the markers before off. With 3-byte markers at offsets 1 and 5, off 5 counts one
// earlier marker and gives objects[1]. Null when off is not the start of a marker.
const InlineObject* object_at(const Paragraph& p, std::uint64_t off) {
  if (off + 3 > p.text.size() || std::string_view(p.text).substr(off, 3) != OBJECT_MARKER) return nullptr;
  std::size_t n = 0;
  std::size_t at = 0;
  while ((at = p.text.find(OBJECT_MARKER, at)) != std::string::npos && at < off) {
    ++n;
    at += 3;
  }
  if (at != off) return nullptr;
  // The text may hold more markers than there are objects; a surplus marker has no object.
  return n < p.objects.size() ? &p.objects[n] : nullptr;
}

// Casting const away is sound because p itself is not const here.
InlineObject* object_at(Paragraph& p, std::uint64_t off) {
  return const_cast<InlineObject*>(object_at(static_cast<const Paragraph&>(p), off));
}

// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) offsets 0 and 2 are boundaries,
// and 1 is not, since A9 & C0 is 80. The end of the text counts as a boundary.
bool is_boundary(std::string_view text, std::uint64_t off) {
  if (off > text.size()) return false;
  if (off == text.size()) return true;
  return (static_cast<unsigned char>(text[off]) & 0xC0) != 0x80;
}

bool has_control_markers(const Paragraph& p) {
  return std::any_of(p.objects.begin(), p.objects.end(),
                     [](const InlineObject& o) { return is<ControlStart>(o) || is<ControlEnd>(o); });
}

bool has_control_start(const Paragraph& p) {
  return std::any_of(p.objects.begin(), p.objects.end(), [](const InlineObject& o) { return is<ControlStart>(o); });
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Blocks

SharedBlock Block::into_shared(Block block) { return SharedBlock(new Block(std::move(block))); }

// Here depth is that of the list holding the block. It has to agree with the walks below: a table
// in a list at depth 16 would put its cells' lists at 17, where no walk goes, so one cell is
// enough to be too deep, while rows without cells pass.
bool Block::nests_too_deep(const Block& block, std::uint32_t depth) {
  const Table* t = block.table();
  if (!t) return false;
  if (depth >= kMaxDepth) {
    return std::any_of(t->rows.begin(), t->rows.end(), [](const Row& r) { return !r.cells.empty(); });
  }
  for (const Row& r : t->rows) {
    for (const Cell& c : r.cells) {
      for (const SharedBlock& b : c.blocks) {
        if (nests_too_deep(*b, depth + 1)) return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Paragraph paths

void collect_paragraph_paths(const BlockList& blocks, IndexPath& prefix, std::vector<IndexPath>& out,
                             std::uint32_t depth) {
  // prefix is one buffer for the whole walk: it holds the path of the list being visited, and each
  // level must leave it as it found it, hence the push and pop around every block.
  if (depth > kMaxDepth) return;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    prefix.push_back(detail::path_index(i));
    if (const Table* t = blocks[i]->table()) {
      detail::visit_cells(*t, prefix, [&](const BlockList& cell) { collect_paragraph_paths(cell, prefix, out, depth + 1); });
    } else {
      out.push_back(prefix);
    }
    prefix.pop_back();
  }
}

namespace {

// -1 when p is before x, 1 when after, 0 when prefix-equal.
int prefix_compare(const IndexPath& p, const IndexPath& x) {
  // Comparing just the common length makes a table equal to everything inside it: {2} against {2,
  // 1, 0} gives 0, while {2, 1, 0} against {2, 3} gives -1. A 0 therefore means "may hold the
  // bound", and callers compare the lengths to learn more.
  const std::size_t n = std::min(p.size(), x.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != x[i]) return p[i] < x[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

// Appends the paths from start to end, both included, in document order. A table that straddles a
// bound compares as 0, so it is entered and its cells are tested one by one.
void collect_paragraph_paths_between(const BlockList& blocks, IndexPath& prefix, std::vector<IndexPath>& out,
                                     std::uint32_t depth, const IndexPath& start, const IndexPath& end) {
  if (depth > kMaxDepth) return;
  // Every block before the start path's own index lies before the start:
  // begin there, so a range costs its own length, not the story's.
  std::size_t first = 0;
  // Only a list lying on the start path may skip ahead. For start {4, 0, 1, 2} the story's list
  // begins at block 4; a list past the start has to begin at 0. A start index beyond the list just
  // leaves the loop empty.
  if (prefix.size() < start.size() && prefix_compare(prefix, start) == 0) first = start[prefix.size()];
  for (std::size_t i = first; i < blocks.size(); ++i) {
    prefix.push_back(detail::path_index(i));
    // Later blocks have greater paths still, so the walk of this list can end here. The pop comes
    // first because the caller goes on using prefix.
    if (prefix_compare(prefix, end) > 0) {
      prefix.pop_back();
      return;
    }
    if (prefix_compare(prefix, start) < 0) {
      prefix.pop_back();
      continue;
    }
    if (const Table* t = blocks[i]->table()) {
      detail::visit_cells(*t, prefix, [&](const BlockList& cell) {
        if (prefix_compare(prefix, start) >= 0 && prefix_compare(prefix, end) <= 0) {
          collect_paragraph_paths_between(cell, prefix, out, depth + 1, start, end);
        }
      });
    } else {
      // Equal so far does not mean inside: a path sorts before its own extensions. With start {3,
      // 0, 0, 1} a paragraph at {3} lies before the range, and with end {3} a paragraph at {3, 0,
      // 0, 0} lies after it.
      const bool short_of_start = prefix_compare(prefix, start) == 0 && prefix.size() < start.size();
      const bool past_end = prefix_compare(prefix, end) == 0 && prefix.size() > end.size();
      if (!short_of_start && !past_end) out.push_back(prefix);
    }
    prefix.pop_back();
  }
}

std::vector<IndexPath> Document::paragraph_paths(StoryRef s) const {
  std::vector<IndexPath> out;
  const BlockList* list = story(s);
  if (!list) return out;
  IndexPath prefix;
  collect_paragraph_paths(*list, prefix, out, 0);
  return out;
}

// The positions may come in either order. Only their paths count, not their offsets, so a
// paragraph touched at its very edge is included. Positions in different stories give nothing.
std::vector<IndexPath> Document::paragraphs_in_range(const Pos& a, const Pos& b) const {
  const auto [start, end] = Pos::ordered(a, b);
  if (start.story != end.story) return {};
  const BlockList* list = story(start.story);
  if (!list) return {};
  std::vector<IndexPath> out;
  IndexPath prefix;
  collect_paragraph_paths_between(*list, prefix, out, 0, start.path, end.path);
  return out;
}

std::vector<IndexPath> Document::selected_paragraphs(const Pos& a, const Pos& b) const {
  const auto [start, end] = Pos::ordered(a, b);
  std::vector<IndexPath> out = paragraphs_in_range(start, end);
  // A selection that ends at offset 0 takes nothing from its last paragraph: from {0} offset 2 to
  // {2} offset 0 leaves {0} and {1}. A caret at offset 0 keeps its paragraph, because both paths
  // are then the same.
  if (end.off == 0 && end.path != start.path && out.size() > 1 && out.back() == end.path) out.pop_back();
  return out;
}

// Paragraphs inside table cells count too. Every path is built just to be counted, so the cost
// grows with the body.
std::uint64_t Document::body_paragraph_count() const { return paragraph_paths(StoryRef::body()).size(); }

// ---------------------------------------------------------------------------
// Plain text

namespace {

std::string paragraph_text_in_mode(const Paragraph& p, int mode) {
  if (mode == 0) return p.visible_text();
  if (mode == 1) return p.display_text();
  return p.visible_text_excluding(p.deleted_ranges());
}

}  // namespace

// Each paragraph and each table row ends in one newline, and the cells of a row are parted by
// tabs. A cell holding paragraphs "a" and "b" beside a cell "c" gives "a b", a tab, "c" and the
// newline.
void write_blocks_text(const BlockList& blocks, std::string& out, std::uint32_t depth, int mode) {
  if (depth > kMaxDepth) return;
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out += paragraph_text_in_mode(*p, mode);
      out += '\n';
      continue;
    }
    for (const Row& row : b->table()->rows) {
      bool first = true;
      for (const Cell& cell : row.cells) {
        // The cell is written to its own string first, so that its line breaks, those of nested
        // table rows included, can be folded without touching what out already holds.
        std::string text;
        write_blocks_text(cell.blocks, text, depth + 1, mode);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // The trailing newlines had to go first, or the end of the cell's last paragraph would
        // turn into a stray space.
        std::replace(text.begin(), text.end(), '\n', ' ');
        // A flag instead of a test for empty text keeps the columns in place: an empty first cell
        // still gets its tab after it.
        if (!first) out += '\t';
        first = false;
        out += text;
      }
      out += '\n';
    }
  }
}

std::string Document::story_text_in_mode(StoryRef s, int mode) const {
  const BlockList* list = story(s);
  if (!list) return {};
  std::string out;
  write_blocks_text(*list, out, 0, mode);
  // Just one newline is taken off, so an empty last paragraph still shows: "a" followed by an
  // empty paragraph gives "a" and one newline.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// ---------------------------------------------------------------------------
// Word counts

namespace {

constexpr bool is_ascii_space(char32_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
constexpr bool is_ascii_word_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// White_Space also holds for U+00A0, so a no-break space separates words here.
bool is_space(char32_t c) {
  if (c < 0x80) return is_ascii_space(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// The number categories add digits of other scripts and signs such as "½", which are not
// alphabetic.
bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_word_char(c);
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const std::int8_t t = u_charType(cp);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

constexpr std::uint8_t kOther = 0, kSpace = 1, kWordChar = 2;
// Filled at compile time from the two ASCII predicates, so the fast path of count_words cannot
// disagree with them.
constexpr std::array<std::uint8_t, 128> kAsciiClass = [] {
  std::array<std::uint8_t, 128> t{};
  for (char32_t c = 0; c < 128; ++c) t[c] = is_ascii_space(c) ? kSpace : is_ascii_word_char(c) ? kWordChar : kOther;
  return t;
}();

}  // namespace

// A piece is a run between spaces or object markers, and it counts once, at its first letter or
// digit. So "don't" is one word, "a - b" two, and "--" none.
std::uint64_t count_words(std::string_view text) {
  std::uint64_t words = 0;
  bool counted = false;  // the current piece already holds a word character
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // Most text is ASCII: one table look-up per byte.
      const std::uint8_t k = kAsciiClass[b];
      ++i;
      if (k == kSpace) {
        counted = false;
      } else if (k == kWordChar && !counted) {
        counted = true;
        ++words;
      }
      continue;
    }
    const utf8::Decoded d = utf8::decode(text, i);
    // Invalid bytes are read as U+FFFD, which is neither a space nor a word character, so a broken
    // byte inside a word does not split it.
    const char32_t c = d.valid ? d.code : 0xFFFD;
    // The loop moves on by this length alone, so it must be at least 1 for invalid bytes as well.
    const std::size_t len = d.length;
    i += len;
    // U+FFFC stands for an inline object and ends the piece: letters on both sides of it make two
    // words.
    if (c == 0xFFFC || is_space(c)) {
      counted = false;
      continue;
    }
    if (!counted && is_word_char(c)) {
      counted = true;
      ++words;
    }
  }
  return words;
}

namespace {

// UINT64_MAX - b cannot wrap, so the test comes out right before the sum could overflow.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The state of one walk over one story. It borrows the document's numbering and styles, so it must
// not outlive them.
struct WordContext {
  const Numbering& numbering;
  const StyleSheet& styles;
  // Shared by the whole walk and handed to label_text in document order, so a label can depend on
  // the list paragraphs before it.
  ListCounters counters;
  // The list membership each paragraph style gives, looked up once per walk.
  std::map<std::string, std::optional<NumRef>, std::less<>> style_numbering;

  // Most paragraphs carry no style of their own: "Normal" is looked up once.
  std::optional<std::optional<NumRef>> normal;

  // The paragraph's own numbering wins over its style's, even with num 0. The caller reads that as
  // "no list", which lets a paragraph step out of a list its style would put it in.
  std::optional<NumRef> numbering_of(const Paragraph& p) {
    if (p.props->numbering) return p.props->numbering;
    if (!p.props->style) {
      // The outer optional says whether the look-up was made, the inner one what it found, so "no
      // numbering" is remembered as well.
      if (!normal) normal = styles.style_props("Normal").first.numbering;
      return *normal;
    }
    const std::string_view id = *p.props->style;
    // The map's transparent comparison finds a string_view directly; a string is built only when a
    // style is first met.
    auto it = style_numbering.find(id);
    if (it == style_numbering.end()) {
      it = style_numbering.emplace(std::string(id), styles.style_props(id).first.numbering).first;
    }
    return it->second;
  }
};

// The words of the visible text: without objects the stored text is it.
std::uint64_t paragraph_words(const Paragraph& p) {
  // Building the visible text is left to paragraphs with objects, which saves a copy for the rest.
  return p.objects.empty() ? count_words(p.text) : count_words(p.visible_text());
}

std::uint64_t count_block_words(const BlockList& blocks, WordContext& ctx, std::uint32_t depth) {
  if (depth > kMaxDepth) return 0;
  std::uint64_t total = 0;
  for (const SharedBlock& b : blocks) {
    if (const Table* t = b->table()) {
      for (const Row& r : t->rows) {
        for (const Cell& c : r.cells) total = sat_add(total, count_block_words(c.blocks, ctx, depth + 1));
      }
      continue;
    }
    const Paragraph& p = *b->para();
    if (const std::optional<NumRef> num = ctx.numbering_of(p); num && num->num != 0) {
      if (auto label = ctx.numbering.label_text(ctx.counters, num->num, num->level)) {
        const NumFormat f = label->second.format;
        // A numbered label counts like typed text: "1." adds one word. Bullets and empty formats
        // add none, but label_text has been called for them too.
        if (f != NumFormat::Bullet && f != NumFormat::None) total = sat_add(total, count_words(label->first));
      }
    }
    total = sat_add(total, paragraph_words(p));
  }
  return total;
}

}  // namespace

std::uint64_t Document::word_count(StoryRef s) const {
  const BlockList* list = story(s);
  if (!list) return 0;
  // Each count starts with fresh counters, so its result does not depend on earlier calls.
  WordContext ctx{numbering, styles, {}};
  return count_block_words(*list, ctx, 0);
}

}  // namespace tavix::word
