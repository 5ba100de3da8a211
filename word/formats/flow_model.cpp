/*
 * Gives the flow model's formats, paragraphs and notes deep copies and comparison by value, and
 * holds the shared work on text runs, table spans, list numbers and picture headers. List
 * numbering is one chain: marker text comes from a set of per-level counters that the caller owns
 * and passes along item by item, in document order, since each number depends on the items before
 * it. The pass that turns item numbers into run starts drives those same counters, so both agree
 * on when a run begins. Picture sizes are read straight from header bytes, after the signature has
 * chosen the layout. Bad input gives an empty result or a clamped value, not an error.
 */
#include "word/formats/flow_model.h"

#include <algorithm>
#include <cstring>

#include "common/image/jpeg_frame.h"
#include "common/text/utf8.h"
#include "word/doc/symbol_fonts.h"
#include "word/doc/text_filters.h"
#include "word/formats/flow_ops.h"

namespace tavix::formats {

namespace {

// Copy assignment as a copy moved in, for the types whose owned pieces
// copy deeply: the target is left as it was if the copy throws.
template <class T>
T& assign_copy(T& target, const T& source) {
  if (&target != &source) {
    T copy(source);
    // This must reach a move assignment of T. Were T without one, the call would fall back on its
    // copy assignment, which calls this function again, without end.
    target = std::move(copy);
  }
  return target;
}

// A deep copy of an owned piece (none stays none).
template <class T>
std::unique_ptr<T> copy_owned(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}

// Two owned pieces are equal when both are absent or both hold equal values.
template <class T>
bool same_owned(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
  return a ? b && *a == *b : !b;
}

}  // namespace

// The members are listed by hand because the owned format_change needs a deep copy. A field added
// to the type must be added here and in operator==; left out here, a copy silently gets its
// default value.
FlowFormat::FlowFormat(const FlowFormat& o)
    : link(o.link),
      field(o.field),
      font(o.font),
      insertion(o.insertion),
      deletion(o.deletion),
      size(o.size),
      format_change(copy_owned(o.format_change)),
      color(o.color),
      background(o.background),
      bold(o.bold),
      italic(o.italic),
      underline(o.underline),
      strike(o.strike),
      code(o.code),
      superscript(o.superscript),
      subscript(o.subscript),
      small_caps(o.small_caps) {}

FlowFormat& FlowFormat::operator=(const FlowFormat& o) { return assign_copy(*this, o); }

FlowFormat::~FlowFormat() = default;

bool operator==(const FlowFormat& a, const FlowFormat& b) {
  // Differing presence is settled first, so the next line can read both sizes. A format whose size
  // is NaN is unequal even to itself, so push_text opens a new run for it each time instead of
  // joining it to the last one.
  if (a.size.has_value() != b.size.has_value()) return false;
  if (a.size && !(*a.size == *b.size)) return false;  // NaN never equal
  if (!same_owned(a.format_change, b.format_change)) return false;
  return a.link == b.link && a.field == b.field && a.font == b.font && a.insertion == b.insertion &&
         a.deletion == b.deletion && a.color == b.color && a.background == b.background && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.strike == b.strike && a.code == b.code &&
         a.superscript == b.superscript && a.subscript == b.subscript && a.small_caps == b.small_caps;
}

// As with FlowFormat, a new field has to be added to this list and to operator== by hand, or
// copies lose it and comparisons overlook it.
FlowParagraph::FlowParagraph(const FlowParagraph& o)
    : inlines(o.inlines),
      space_before(o.space_before),
      space_after(o.space_after),
      indent_left(o.indent_left),
      indent_right(o.indent_right),
      indent_first(o.indent_first),
      line_spacing(o.line_spacing),
      list(o.list),
      borders(o.borders),
      section(o.section),
      mark_insert(o.mark_insert),
      mark_delete(o.mark_delete),
      props_change(copy_owned(o.props_change)),
      kind(o.kind),
      heading_level(o.heading_level),
      page_break_before(o.page_break_before),
      keep_with_next(o.keep_with_next),
      align(o.align) {}

FlowParagraph& FlowParagraph::operator=(const FlowParagraph& o) { return assign_copy(*this, o); }

FlowParagraph::~FlowParagraph() = default;

bool operator==(const FlowParagraph& a, const FlowParagraph& b) {
  // The owned change is compared by value, not by pointer, because a copied paragraph holds its
  // own separate piece.
  if (!same_owned(a.props_change, b.props_change)) return false;
  return a.inlines == b.inlines && a.space_before == b.space_before && a.space_after == b.space_after &&
         a.indent_left == b.indent_left && a.indent_right == b.indent_right && a.indent_first == b.indent_first &&
         a.line_spacing == b.line_spacing && a.list == b.list && a.borders == b.borders && a.section == b.section &&
         a.mark_insert == b.mark_insert && a.mark_delete == b.mark_delete && a.kind == b.kind &&
         a.heading_level == b.heading_level && a.page_break_before == b.page_break_before &&
         a.keep_with_next == b.keep_with_next && a.align == b.align;
}

// Appends to the last run when that is text with an equal format, else adds a run. Text added only
// through here has no empty runs and no two neighbours of equal format: "ab" then "cd" in one
// format gives the single run "abcd". A picture or other inline between them keeps them apart.
void FlowParagraph::push_text(FlowInlines& inlines, std::string_view text, const FlowFormat& format) {
  if (text.empty()) return;
  if (!inlines.empty()) {
    if (auto* last = std::get_if<FlowText>(&inlines.back()); last && last->format == format) {
      last->text.append(text);
      return;
    }
  }
  inlines.emplace_back(FlowText{std::string(text), format});
}

namespace {

bool in_set(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// The byte offset after the leading characters of `text` that are in `set`.
std::size_t skip_leading(std::string_view text, std::u32string_view set) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    // An invalid byte ends the skip, so damaged text is kept rather than trimmed. When all
    // characters are in the set the result is the text's full length.
    if (!d.valid || !in_set(set, d.code)) break;
    i += d.length;
  }
  return i;
}

// The byte offset where the trailing characters of `text` in `set` begin.
std::size_t trailing_start(std::string_view text, std::u32string_view set) {
  // Walks forward, decoding whole characters, and remembers the end of the last one to keep. With
  // a space in the set, "a b  " moves `end` to 1 and then 3, and the two last spaces leave it
  // there. Text wholly in the set gives 0. An invalid byte counts as one to keep, and the loop
  // needs decode to give it a nonzero length.
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    i += d.length;
    if (!d.valid || !in_set(set, d.code)) end = i;
  }
  return end;
}

}  // namespace

// Trims across run borders: a run left empty is dropped and the trim goes on into the next, until
// some text remains or an inline that is not text is met. With a space in `lead`, the runs " " and
// "  a" become the single run "a". A picture at the edge stops the trim, so spaces behind it stay.
void FlowParagraph::trim_edges(FlowInlines& inlines, std::u32string_view lead, std::u32string_view trail) {
  std::size_t first = 0;
  while (first < inlines.size()) {
    auto* text = std::get_if<FlowText>(&inlines[first]);
    if (!text) break;
    text->text.erase(0, skip_leading(text->text, lead));
    if (!text->text.empty()) break;
    ++first;
  }
  // The emptied runs are counted first and erased in one go, which moves the remaining inlines
  // only once.
  inlines.erase(inlines.begin(), inlines.begin() + static_cast<std::ptrdiff_t>(first));
  while (!inlines.empty()) {
    auto* text = std::get_if<FlowText>(&inlines.back());
    if (!text) break;
    text->text.resize(trailing_start(text->text, trail));
    if (!text->text.empty()) break;
    inlines.pop_back();
  }
}

// Text and the linear form of equations are joined with nothing between them; every other inline
// adds nothing.
std::string FlowParagraph::plain_text(const FlowInlines& inlines) {
  std::string out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) out += t->text;
    else if (const auto* m = std::get_if<FlowMath>(&inl)) out += m->linear;
  }
  return out;
}

std::string FlowParagraph::symbol_mapped_text(const FlowInlines& inlines) {
  std::string out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) {
      // A run in a symbol font holds that font's own codes, so its text is mapped to Unicode here;
      // plain_text gives the codes as they are.
      if (t->format.font && word::is_symbol_font(*t->format.font)) out += word::symbol_font_to_unicode(t->text, *t->format.font);
      else out += t->text;
    } else if (const auto* m = std::get_if<FlowMath>(&inl)) {
      out += m->linear;
    }
  }
  return out;
}

std::string flow_blocks_plain_text(const FlowBlocks& blocks, std::size_t nesting) {
  std::string out;
  bool first = true;
  for (const FlowBlock& b : blocks) {
    // The separator depends on the block's place, not on its text, so an empty paragraph, or a
    // table past the nesting bound, still takes its line. A paragraph "a" before a table with
    // cells "b" and "c" gives "a", a line break, then "b c".
    if (!first) out += '\n';
    first = false;
    if (const FlowParagraph* p = b.paragraph()) {
      out += FlowParagraph::plain_text(p->inlines);
      continue;
    }
    // The cells' texts and this walk call each other as deep as tables
    // nest; past the bound a table gives no text, so a file nesting tables
    // without end cannot run the stack out.
    if (nesting >= kFlowMaxPlainTextNesting) continue;
    bool first_cell = true;
    for (const std::string& cell : table_cell_texts(b.table()->rows, nesting)) {
      if (!first_cell) out += ' ';
      out += cell;
      first_cell = false;
    }
  }
  return out;
}

// Puts a placeholder into each later row that a spanning cell covers. If row 0 is A (two rows) and
// B, and row 1 is only C, row 1 becomes placeholder, C. Rows go top to bottom, so a row already
// holds the placeholders from above when its own columns are counted. Placeholders are marked as
// continuations and so are not expanded again.
void FlowTable::expand_row_spans(std::vector<FlowRow>& rows) {
  std::uint64_t considered = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::uint64_t c = 0;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const FlowCell& cell = rows[r][i];
      const std::uint32_t span = effective_colspan(cell.colspan);
      const std::uint32_t rowspan = cell.rowspan == 0 ? 1 : std::min(cell.rowspan, kFlowMaxRowspan);
      if (rowspan >= 2 && !cell.continuation) {
        for (std::uint32_t k = 1; k < rowspan; ++k) {
          // The count limits the total work and includes covered rows past the table's end. At the
          // limit the walk stops and leaves the remaining spans without placeholders.
          if (++considered > kFlowMaxPlaceholders) return;
          if (r + k >= rows.size()) continue;
          // `k` starts at 1, so the insertion is always in a later row and `cell`, a reference
          // into row `r`, stays valid.
          FlowRow& target = rows[r + k];
          // Finds the first cell starting at or after column `c`, counting columns rather than
          // cells. In a row too short to reach `c` the placeholder goes at the end.
          std::size_t at = 0;
          std::uint64_t sum = 0;
          while (at < target.size() && sum < c) sum += effective_colspan(target[at++].colspan);
          if (target.size() >= kFlowMaxRowCells) continue;
          FlowCell placeholder;
          // One placeholder takes the full width of the spanning cell, so a cell two columns wide
          // and three rows high adds one to each of two rows.
          placeholder.colspan = span;
          placeholder.rowspan = 1;
          placeholder.continuation = true;
          target.insert(target.begin() + static_cast<std::ptrdiff_t>(at), std::move(placeholder));
        }
      }
      c += span;
    }
  }
}

// Turns a row's separate one-column continuation cells into one as wide as the cell above that
// covers them. Under a cell of three columns and two rows, three continuation cells become one
// with a colspan of 3. Only a continuation that starts exactly at the covering cell's first column
// is widened.
void FlowTable::join_covered_cells(std::vector<FlowRow>& rows) {
  // The cells above that span rows: first column, columns, last row.
  struct Cover {
    std::uint64_t column;
    std::uint32_t span;
    std::size_t last_row;
  };
  std::vector<Cover> covers;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Covers that ended above this row must go first, or a later continuation in the same column
    // could take its width from a finished span.
    std::erase_if(covers, [&](const Cover& c) { return c.last_row < r; });
    FlowRow& row = rows[r];
    std::uint64_t column = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
      FlowCell& cell = row[i];
      if (cell.continuation) {
        const auto cover = std::find_if(covers.begin(), covers.end(), [&](const Cover& c) { return c.column == column; });
        if (cover != covers.end() && cover->span > 1) {
          cell.colspan = cover->span;
          std::size_t end = i + 1;
          std::uint32_t absorbed = 1;
          // At most the cover's span less one is absorbed, and only empty one-column
          // continuations, so a cell with blocks of its own is not lost. If fewer follow, the cell
          // still gets the full width.
          while (end < row.size() && absorbed < cover->span && row[end].continuation && row[end].blocks.empty() &&
                 effective_colspan(row[end].colspan) == 1) {
            ++end;
            ++absorbed;
          }
          row.erase(row.begin() + static_cast<std::ptrdiff_t>(i + 1), row.begin() + static_cast<std::ptrdiff_t>(end));
        }
        column += effective_colspan(cell.colspan);
        continue;
      }
      const std::uint32_t span = effective_colspan(cell.colspan);
      const std::uint32_t rowspan = cell.rowspan == 0 ? 1 : std::min(cell.rowspan, kFlowMaxRowspan);
      // The last covered row is inclusive: a cell in row 4 with a rowspan of 3 gives 4 + 3 - 1 =
      // 6.
      if (rowspan >= 2) covers.push_back(Cover{column, span, r + rowspan - 1});
      column += span;
    }
  }
}

// Compares without ASCII case, spaces, hyphens or underscores: "Source Code" becomes "sourcecode"
// and matches. The short names must match whole, so "Barcode" does not, while "preformatted" may
// stand anywhere in the name.
bool is_code_style_name(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char ch : name) {
    if (ch == ' ' || ch == '-' || ch == '_') continue;
    s += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  return s == "code" || s == "sourcecode" || s == "plaintext" || s == "codeblock" ||
         s.find("preformatted") != std::string::npos;
}

namespace {

std::string lower_letters(std::uint32_t n) {
  if (n == 0) return {};
  // Past 26 the letter is repeated, not combined: 27 is "aa" and 28 is "bb". The cap of 780 is 30
  // times z, which keeps a huge number from making a huge string.
  n = std::min<std::uint32_t>(n, 780);
  return std::string((n - 1) / 26 + 1, static_cast<char>('a' + (n - 1) % 26));
}

std::string lower_roman(std::uint32_t n) {
  // The cap holds the result to 50 "m" at most, since thousands are written by repetition.
  n = std::min<std::uint32_t>(n, 50000);
  // The order from large to small, with the subtractive pairs in place, is what makes the greedy
  // loop right: 49 takes 40 and then 9, giving "xlix".
  static constexpr std::pair<std::uint32_t, const char*> kPairs[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [value, text] : kPairs) {
    while (n >= value) {
      out += text;
      n -= value;
    }
  }
  return out;
}

}  // namespace

// Advances the counter of the item's level and returns its number. The start is used only when a
// run begins: on an explicit restart, on a change between ordered and bulleted, or when the
// counter is 0, which means not started. A start of 5 stores 4, and the increment gives 5; a start
// of 0 counts like 1.
std::uint32_t next_list_number(FlowListCounters& counters, const FlowList& list) {
  // Levels above 8 share the last of the nine slots.
  const std::size_t i = std::min<std::size_t>(list.level, 8);
  const std::uint32_t restart = list.start == 0 ? 0 : list.start - 1;
  if (list.restart) {
    counters.ordered[i] = list.ordered;
    counters.counters[i] = restart;
  } else if (counters.ordered[i] != list.ordered) {
    counters.ordered[i] = list.ordered;
    counters.counters[i] = restart;
  } else if (counters.counters[i] == 0) {
    counters.counters[i] = restart;
  }
  // The counter stays at its highest value; wrapping to 0 would make the run look not started.
  if (counters.counters[i] != 0xFFFFFFFFu) ++counters.counters[i];
  if (list.level < 8) {
    // Clearing the deeper levels makes a sublist under the next item begin at its start again.
    for (std::size_t k = i + 1; k < 9; ++k) counters.counters[k] = 0;
  }
  return counters.counters[i];
}

word::NumFormat list_number_format(const FlowList& list) {
  using word::NumFormat;
  const unsigned m = list.level % 3;
  const NumFormat by_level = m == 0 ? NumFormat::Decimal : (m == 1 ? NumFormat::LowerLetter : NumFormat::LowerRoman);
  return list.format.value_or(by_level);
}

std::string list_marker_text(FlowListCounters& counters, const FlowList& list) {
  // Counted before the bullet returns, because a bulleted item must also advance its level and
  // clear the deeper ones.
  const std::uint32_t n = next_list_number(counters, list);
  const unsigned m = list.level % 3;
  if (!list.ordered) return m == 0 ? "\u2022" : (m == 1 ? "\u25E6" : "\u25AA");
  using word::NumFormat;
  const NumFormat format = list_number_format(list);
  std::string number;
  switch (format) {
    case NumFormat::LowerLetter:
    case NumFormat::UpperLetter: number = lower_letters(n); break;
    case NumFormat::LowerRoman:
    case NumFormat::UpperRoman: number = lower_roman(n); break;
    // Any format other than letters and Roman numerals is written in decimal.
    default: number = std::to_string(n); break;
  }
  if (format == NumFormat::UpperLetter || format == NumFormat::UpperRoman) {
    for (char& c : number) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return number + ".";
}

namespace {

// These four readers check no bounds; the caller must have made sure that the bytes are there.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint32_t(b[at + 1]) << 8 | b[at]; }
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) { return le16(b, at + 2) << 16 | le16(b, at); }

bool starts_with(std::span<const std::uint8_t> b, std::string_view sig, std::size_t at = 0) {
  return b.size() >= at + sig.size() && std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}

using PixelSize = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

PixelSize jpeg_size(std::span<const std::uint8_t> b) {
  const PixelSize size = jpeg_frame_size(b);
  // A frame with a zero side is reported as having no known size, as for the other formats.
  if (!size || size->first == 0 || size->second == 0) return std::nullopt;
  return size;
}

PixelSize webp_size(std::span<const std::uint8_t> b) {
  // The furthest byte read below is 29, so this one check covers all three layouts.
  if (b.size() < 30) return std::nullopt;
  if (starts_with(b, "VP8 ", 12)) {
    if (b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A) return std::nullopt;
    // The size is the low 14 bits of each field; the two high bits are a scaling hint and are
    // masked off.
    const std::uint32_t w = le16(b, 26) & 0x3FFF, h = le16(b, 28) & 0x3FFF;
    if (w == 0 || h == 0) return std::nullopt;
    return std::pair{w, h};
  }
  if (starts_with(b, "VP8L", 12)) {
    if (b[20] != 0x2F) return std::nullopt;
    const std::uint32_t bits = le32(b, 21);
    // Both sides are stored less one, packed as 14 bits each: stored 99 means 100, so a zero size
    // cannot occur.
    return std::pair{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (starts_with(b, "VP8X", 12)) {
    const std::uint32_t w = (b[24] | b[25] << 8 | b[26] << 16) + 1u;
    const std::uint32_t h = (b[27] | b[28] << 8 | b[29] << 16) + 1u;
    return std::pair{w, h};
  }
  return std::nullopt;
}

}  // namespace

std::string_view picture_kind_word(std::span<const std::uint8_t> b) {
  if (starts_with(b, "\x89PNG\r\n\x1a\n")) return "png";
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "jpeg";
  if (starts_with(b, "GIF87a") || starts_with(b, "GIF89a")) return "gif";
  if (starts_with(b, "RIFF") && starts_with(b, "WEBP", 8)) return "webp";
  if (starts_with(b, "BM")) return "bmp";
  return {};
}

PixelSize picture_pixel_size(std::span<const std::uint8_t> b) {
  const std::string_view kind = picture_kind_word(b);
  if (kind == "png") {
    if (b.size() < 24 || !starts_with(b, "IHDR", 12)) return std::nullopt;
    const std::uint32_t w = be32(b, 16), h = be32(b, 20);
    // Sides above the signed 32-bit maximum are refused.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return std::pair{w, h};
  }
  if (kind == "jpeg") return jpeg_size(b);
  if (kind == "gif") {
    if (b.size() < 10) return std::nullopt;
    const std::uint32_t w = le16(b, 6), h = le16(b, 8);
    if (w == 0 || h == 0) return std::nullopt;
    return std::pair{w, h};
  }
  if (kind == "webp") return webp_size(b);
  if (kind == "bmp") {
    if (b.size() < 26) return std::nullopt;
    const std::uint32_t header = le32(b, 14);
    // This older header has 16-bit sides; headers of 40 bytes or more have signed 32-bit ones, and
    // other lengths give no size.
    if (header == 12) {
      const std::uint32_t w = le16(b, 18), h = le16(b, 20);
      if (w == 0 || h == 0) return std::nullopt;
      return std::pair{w, h};
    }
    if (header < 40) return std::nullopt;
    const auto w = static_cast<std::int32_t>(le32(b, 18));
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    // A negative height marks rows stored from the top down, and its magnitude is the height: -200
    // gives 200. INT32_MIN is refused because negating it would overflow.
    if (w <= 0 || h == 0 || h == INT32_MIN) return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h < 0 ? -h : h)};
  }
  return std::nullopt;
}

}  // namespace tavix::formats

namespace tavix::formats {

FlowNote FlowNote::make(bool endnote, FlowBlocks blocks) {
  FlowNote note;
  note.endnote = endnote;
  note.blocks = std::make_unique<FlowBlocks>(std::move(blocks));
  return note;
}

FlowNote::FlowNote(const FlowNote& o)
    : endnote(o.endnote), blocks(copy_owned(o.blocks)) {}

FlowNote& FlowNote::operator=(const FlowNote& o) { return assign_copy(*this, o); }

FlowNote::~FlowNote() = default;

// A note without blocks reads as an empty body, so callers need no null check. The returned empty
// list is shared by all such notes.
const FlowBlocks& FlowNote::body() const {
  static const FlowBlocks empty;
  return blocks ? *blocks : empty;
}

// Compared through body(), so a note with no blocks equals one with an empty list, unlike the
// owned pieces compared by same_owned.
bool operator==(const FlowNote& a, const FlowNote& b) { return a.endnote == b.endnote && a.body() == b.body(); }

}  // namespace tavix::formats

namespace tavix::formats {

namespace {

word::NumFormat format_by_level(std::uint8_t level) {
  const unsigned m = level % 3;
  return m == 0 ? word::NumFormat::Decimal : (m == 1 ? word::NumFormat::LowerLetter : word::NumFormat::LowerRoman);
}

// One walk: `first` holds, per level, the number its run started at.
struct NumberWalk {
  FlowListCounters counters;
  std::array<std::uint32_t, 9> first{};
  // The kind of the last top-level item; none until the walk meets one.
  std::optional<bool> top_ordered;

  void reset() { *this = NumberWalk{}; }

  // Takes an item whose `start` is its own number and rewrites it to the start of its run. Ordered
  // items numbered 3, 4, 7 come out with starts 3, 3, 7, and only the last has `restart` set,
  // because the counter expected 5.
  void item(FlowList& list) {
    const std::size_t i = std::min<std::size_t>(list.level, 8);
    if (i == 0) {
      // A top-level switch between ordered and bulleted begins a new list, so the counters of the
      // deeper levels are forgotten too.
      if (top_ordered && *top_ordered != list.ordered) reset();
      top_ordered = list.ordered;
    }
    const std::uint32_t number = list.start == 0 ? 1 : list.start;
    // The same conditions under which next_list_number takes up a start without being told to
    // restart. The two must be changed together, or the starts set here would be ignored or used
    // at the wrong item.
    const bool restarts = counters.ordered[i] != list.ordered || counters.counters[i] == 0;
    list.restart = false;
    if (restarts) {
      first[i] = number;
    } else if (list.ordered && counters.counters[i] != 0xFFFFFFFFu && counters.counters[i] + 1 != number) {
      list.restart = true;
      first[i] = number;
    }
    // `start` and `restart` must be final before the item is counted below, since the counters
    // read both.
    list.start = list.ordered ? first[i] : 1;
    if (!list.ordered) list.restart = false;
    (void)list_marker_text(counters, list);
  }
};

}  // namespace

// Run this once on a list: afterwards `start` no longer holds each item's own number. A second run
// over items 3 and 4, now both starting at 3, would take the second for a restart and number it 3.
void set_list_starts_from_numbers(FlowBlocks& blocks) {
  NumberWalk walk;
  for (FlowBlock& block : blocks) {
    if (FlowTable* t = block.table()) {
      // A table ends the run around it, and the recursive call gives each cell a fresh walk, so
      // numbering does not cross from cell to cell.
      walk.reset();
      for (FlowRow& row : t->rows) {
        for (FlowCell& cell : row) set_list_starts_from_numbers(cell.blocks);
      }
      continue;
    }
    FlowParagraph& p = *block.paragraph();
    if (!p.list) {
      walk.reset();
      continue;
    }
    // The rest of an item after a page break is not counted.
    if (p.list->continued) continue;
    walk.item(*p.list);
  }
}

// Gives a format only where it must be stated. None stands both for a format outside the five and
// for the level's usual one, which list_number_format fills in: Decimal at level 0 gives none, but
// at level 1, where letters are usual, it is kept.
std::optional<word::NumFormat> flow_level_format(word::NumFormat format, std::uint8_t level) {
  using word::NumFormat;
  if (format != NumFormat::Decimal && format != NumFormat::LowerLetter && format != NumFormat::UpperLetter &&
      format != NumFormat::LowerRoman && format != NumFormat::UpperRoman)
    return std::nullopt;
  if (format == format_by_level(std::min<std::uint8_t>(level, 8))) return std::nullopt;
  return format;
}

}  // namespace tavix::formats
