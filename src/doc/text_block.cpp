/*
 * Keeps the text of a paragraph and its per-character formats in step. A text edit first repairs
 * the texts involved, then finds byte offsets by walking characters, and last changes the format
 * list at the same character positions. Positions past the list borrow its last entry through
 * extend_char_formats. When only the old and new text are known, reconcile_formats rebuilds the
 * list by comparing the two.
 */
#include "src/doc/text_block.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>

#include "common/text/matching_ends.h"
#include "common/text/utf8.h"

namespace tavix::doc {

namespace {

std::atomic<uint64_t> g_next_id{1};

// Byte offset of character `index` in `s`; the end of `s` when past it.
std::size_t byte_offset(std::string_view s, std::size_t index) noexcept {
  // Walks from the start, so the cost grows with the index. In "a€b" character 2 is at byte 4: one
  // byte for a, three for the euro sign.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < index && pos < s.size(); ++n) pos += utf8::decode(s, pos).length;
  return pos;
}

// The byte slices of each character, so that two texts compare character by
// character even where one holds broken bytes.
std::vector<std::string_view> split_chars(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t len = utf8::decode(s, pos).length;
    out.push_back(s.substr(pos, len));
    pos += len;
  }
  return out;
}

void repair(std::string& s) {
  if (!utf8::is_well_formed(s)) s = make_well_formed(s);
}

}  // namespace

uint64_t next_block_id() noexcept {
  // Only uniqueness matters, not ordering with other memory: relaxed suffices.
  return g_next_id.fetch_add(1, std::memory_order_relaxed);
}

std::string_view para_style_name(ParaStyle s) noexcept { return enum_name(s); }
std::string_view para_align_name(ParaAlign a) noexcept { return enum_name(a); }
std::string_view para_border_name(ParaBorder b) noexcept { return enum_name(b); }

std::string make_well_formed(std::string_view s) { return utf8::replace_invalid(s); }

float next_font_size(bool grow, float size) noexcept {
  static constexpr std::array<float, 16> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 60, 72};
  // Without the tolerance a size of 10.995 would grow to 11, which looks like no change; with it
  // the next step is 12.
  constexpr float tolerance = 0.01f;
  if (grow) {
    for (float s : sizes) {
      if (s > size + tolerance) return s;
    }
    return sizes.back();
  }
  // Runs from the largest down, so the first size that is smaller is also the nearest: 13 gives
  // 12.
  for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
    if (*it < size - tolerance) return *it;
  }
  return sizes.front();
}

TextBlock TextBlock::paragraph(std::string_view text) {
  TextBlock b;
  b.text = make_well_formed(text);
  b.formats.assign(utf8::count(b.text), CharFmt{});
  return b;
}

void TextBlock::set_para_fmt(const ParaFmt& f) {
  shade = f.shade;
  line = f.line;
  border = f.border;
}

std::size_t TextBlock::char_count() const noexcept { return utf8::count(text); }

std::vector<CharFmt> extend_char_formats(std::span<const CharFmt> formats, std::size_t start, std::size_t end) {
  std::vector<CharFmt> out;
  // Both are unsigned, so a reversed span would make end - start wrap to a huge count.
  if (end <= start) return out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    if (i < formats.size()) {
      out.push_back(formats[i]);
    } else {
      // Past the list every position takes the same format.
      out.insert(out.end(), end - i, formats.empty() ? CharFmt{} : formats.back());
      break;
    }
  }
  return out;
}

void TextBlock::replace_range(std::size_t start, std::size_t end, std::string_view inserted) {
  repair(text);
  const std::string added = make_well_formed(inserted);
  // Read before the erase below, which may remove the entry at start. Replacing [0, 2) in formats
  // A, B, C with three characters therefore gives A, A, A, C.
  const CharFmt tmpl = extend_char_formats(formats, start, start + 1).front();
  // Keeps end - start from wrapping; a reversed span becomes a plain insertion at start.
  end = std::max(start, end);

  const std::size_t from = byte_offset(text, start);
  const std::size_t to = from + byte_offset(std::string_view(text).substr(from), end - start);
  text.replace(from, to - from, added);

  // A start past the list (a caller's slip) inserts at the list's end rather
  // than reading past it.
  const std::size_t fstart = std::min(start, formats.size());
  const std::size_t fend = std::min(end, formats.size());
  const auto first = formats.begin() + static_cast<std::ptrdiff_t>(fstart);
  formats.erase(first, formats.begin() + static_cast<std::ptrdiff_t>(fend));
  // The erase invalidates iterators, so the place is computed again from begin().
  formats.insert(formats.begin() + static_cast<std::ptrdiff_t>(fstart), utf8::count(added), tmpl);
}

void TextBlock::push_text(std::string_view appended, const CharFmt& format) {
  repair(text);
  const std::string added = make_well_formed(appended);
  text += added;
  // Assumes an aligned list: on one that is too short, the new formats would land on earlier
  // characters. Calling fill_formats beforehand prevents that.
  formats.insert(formats.end(), utf8::count(added), format);
}

void TextBlock::append(TextBlock&& other) {
  repair(text);
  repair(other.text);
  text += other.text;
  formats.insert(formats.end(), std::make_move_iterator(other.formats.begin()),
                 std::make_move_iterator(other.formats.end()));
  // The other block is left empty but keeps its identifier and look; this block's own look is
  // unchanged.
  other.text.clear();
  other.formats.clear();
}

std::size_t TextBlock::fill_formats() {
  const std::size_t n = char_count();
  if (formats.size() < n) {
    const std::vector<CharFmt> pad = extend_char_formats(formats, formats.size(), n);
    formats.insert(formats.end(), pad.begin(), pad.end());
  } else {
    formats.resize(n);
  }
  return n;
}

TextBlock TextBlock::split_off(std::size_t at) {
  repair(text);
  TextBlock tail;  // takes a new identifier
  const std::size_t offset = byte_offset(text, at);
  tail.text = text.substr(offset);
  text.resize(offset);

  const std::size_t fat = std::min(at, formats.size());
  // Copied before the resize drops them. A cut at the end gives an empty list, so text later put
  // in with replace_range starts from the default format.
  tail.formats.assign(formats.begin() + static_cast<std::ptrdiff_t>(fat), formats.end());
  formats.resize(fat);

  tail.shade = shade;
  tail.line = line;
  tail.border = border;
  tail.align = align;
  tail.indent = indent;
  // Enter at the end of a heading starts body text; in a list or a quote it
  // starts the next item.
  const bool keeps = kind == ParaStyle::Quote || kind == ParaStyle::Bullet || kind == ParaStyle::Numbered;
  tail.kind = keeps ? kind : ParaStyle::Normal;
  return tail;
}

void TextBlock::apply_char_format(std::size_t start, std::size_t end, const CharFmtChange& change,
                                  const CharFmtState& state) {
  end = std::min(end, formats.size());
  if (start >= end) return;
  // One value for the whole span: if only some characters are bold, all become bold; only when all
  // already are does the change turn it off.
  const bool toggled = !state.already_set;
  using K = CharFmtChange::Kind;
  for (std::size_t i = start; i < end; ++i) {
    CharFmt& f = formats[i];
    switch (change.kind) {
      case K::Bold: f.bold = toggled; break;
      case K::Italic: f.italic = toggled; break;
      case K::Underline: f.underline = toggled; break;
      case K::Strike: f.strike = toggled; break;
      case K::Color: f.color = change.colour; break;
      case K::Highlight: f.highlight = change.colour; break;
      case K::Size: f.size = change.value; break;
      case K::StepSize: {
        // Each character steps from its own size, so 10 and 20 in one span grow to 11 and 22.
        const float current = f.size ? static_cast<float>(*f.size) : state.default_size;
        // Every standard size fits in 8 bits; rounding guards the conversion.
        f.size = static_cast<uint8_t>(std::lround(next_font_size(change.grow, current)));
        break;
      }
      case K::Font: f.font = change.value; break;
      case K::Clear: f = CharFmt{}; break;
      case K::Superscript:
        f.sup = toggled;
        f.sub = false;
        break;
      case K::Subscript:
        f.sub = toggled;
        f.sup = false;
        break;
    }
  }
}

std::vector<CharFmt> reconcile_formats(std::string_view old_text, std::string_view new_text,
                                       const std::vector<CharFmt>& old_formats,
                                       const std::optional<CharFmt>& pending) {
  const std::vector<std::string_view> olds = split_chars(old_text);
  const std::vector<std::string_view> news = split_chars(new_text);
  // Equal texts still go on when the list is misaligned, so that the result has one format per
  // character.
  if (old_text == new_text && old_formats.size() == news.size()) return old_formats;

  const auto [prefix, suffix] = matching_ends(olds, news);

  // The old format list may be shorter than the old text (a block not yet
  // aligned): a missing entry reads as the nearest one before it.
  const auto old_at = [&](std::size_t i) -> CharFmt {
    if (old_formats.empty()) return CharFmt{};
    return i < old_formats.size() ? old_formats[i] : old_formats.back();
  };
  CharFmt tmpl;
  if (pending) {
    tmpl = *pending;
  } else if (prefix > 0) {
    tmpl = old_at(prefix - 1);
  } else if (!old_formats.empty()) {
    tmpl = old_formats.front();
  }

  std::vector<CharFmt> out;
  out.reserve(news.size());
  for (std::size_t i = 0; i < prefix; ++i) out.push_back(old_at(i));
  // From "abc" to "abXc" the prefix is 2 and the suffix 1, so one format is inserted, that of b
  // unless pending is given. The two must not overlap in either text, or the subtraction would
  // wrap.
  out.insert(out.end(), news.size() - prefix - suffix, tmpl);
  for (std::size_t i = olds.size() - suffix; i < olds.size(); ++i) out.push_back(old_at(i));
  return out;
}

}  // namespace tavix::doc
