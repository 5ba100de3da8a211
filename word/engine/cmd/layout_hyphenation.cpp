// Manual hyphenation: the next word that starts a line of the main text and
// could be split so that its first part, with a hyphen, fits at the end of
// the line before. It reads the laid-out pages and changes nothing.
#include <cmath>

#include <unicode/uchar.h>

#include "word/engine/detail/layout_commands.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/proof/hyphenation.h"

namespace tavix::word::layout_cmd {

namespace {

// Scans the laid-out body lines for a line that follows a wrapped one, decodes the word at its
// start and drops words that are too short, already hold a soft hyphen or are barred by the
// capitals setting. The English patterns give the break points, and each point is measured against
// the free space of the line before. Of the words that pass, the one with the lowest position at
// or after `from` is kept. The answer is that word with its break points and the suggested one, or
// a done flag when no word passes.
bool hyphenation_word_char(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == U'\'' || c == U'\u2019') return true;
  return c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c));
}

// An empty word would give true, but the caller has already skipped it. A single character that is
// not a capital makes the answer false.
bool all_capitals(const std::vector<char32_t>& word) {
  for (const char32_t c : word) {
    const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c)));
    if (!upper) return false;
  }
  return true;
}

struct HyphenCandidate {
  Pos pos;
  std::string word;
  // Counts of characters before a break, not bytes; the byte offset for point k is `ends[k - 1]`.
  std::vector<std::uint64_t> points;
  std::uint64_t suggest = 0;
};

}  // namespace

CommandResult manual_hyphenation_from(Session& s, const Pos& from) {
  const auto laid = s.layout();
  const bool caps = s.state().document.settings.hyphenate_caps;
  std::optional<HyphenCandidate> best;
  for (const layout::LayoutPage& page : laid->pages) {
    for (const layout::LayoutBlock& item : page.items) {
      const auto* lines = std::get_if<layout::LinesItem>(&item.v);
      if (!lines || !lines->story.is_body() || !lines->para) continue;
      const layout::ParaLayout& pl = *lines->para;
      const IndexPath path = lines->path;
      const Paragraph* para = s.state().document.paragraph_at_path(StoryRef::body(), path);
      if (!para) continue;
      const std::string& text = para->text;
      // Starts at 1 at the lowest because a paragraph's first line has no line before it within
      // the paragraph. The line before may belong to another item, which is why it is read from
      // the whole paragraph's layout.
      for (std::uint64_t i = std::max<std::uint64_t>(lines->l0, 1); i < lines->l1; ++i) {
        if (i >= pl.lines.size()) break;
        const layout::Line& prev = pl.lines[i - 1];
        const layout::Line& line = pl.lines[i];
        if (prev.end != layout::LineEnd::Wrapped || prev.hyphen) continue;
        const Pos candidate{StoryRef::body(), path, line.start};
        if (compare_pos(candidate, from) < 0) continue;
        // Keeps the lowest position, so the result does not depend on the order in which pages
        // list their items.
        if (best && compare_pos(candidate, best->pos) >= 0) continue;
        const std::size_t start = static_cast<std::size_t>(line.start);
        if (start >= text.size() || !utf8_boundary(text, start)) continue;
        std::vector<char32_t> chars;
        std::vector<std::size_t> ends;  // byte offset after each character
        std::size_t at = start;
        while (at < text.size() && chars.size() < 256) {
          const auto [c, len] = utf8_at(text, at);
          if (len == 0 || !hyphenation_word_char(c)) break;
          chars.push_back(c);
          at += len;
          ends.push_back(at);
        }
        if (chars.empty()) continue;
        if (at < text.size() && utf8_at(text, at).first == U'\u00AD') continue;
        if (chars.size() < 5) continue;
        if (!caps && all_capitals(chars)) continue;
        const std::string word = text.substr(start, at - start);
        // The patterns are written in small letters; capitals were decided on above.
        std::string lower;
        // Characters are lowered one for one, so the break points found in `lower` also count
        // characters of the original word.
        for (const char32_t c : chars) append_utf8(lower, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
        const std::vector<std::uint64_t> points =
            proof::hyphenate_english(lower, proof::HyphenationSettings{5, 2, 2, true});
        if (points.empty()) continue;
        // A line without a finite right edge counts as having no free space.
        const float free = std::isfinite(prev.right) ? std::max(prev.right - layout::line_end_x(prev), 0.0f) : 0.0f;
        const auto x0 = layout::caret_x_in_line(pl, i, line.start);
        const auto x1 = layout::caret_x_in_line(pl, i, ends.front());
        // The hyphen's width is estimated from the word's first character: 8 wide gives 4.8, so a
        // first part 20 wide needs 24.8 free.
        const float hyphen = x0 && x1 ? 0.6f * (*x1 - *x0) : 6.0f;
        std::optional<std::uint64_t> suggest;
        for (const std::uint64_t k : points) {
          if (k == 0 || k > ends.size()) continue;
          const auto xk = layout::caret_x_in_line(pl, i, ends[k - 1]);
          // The largest fitting point wins, which moves as much of the word as possible to the
          // line before.
          if (x0 && xk && (*xk - *x0) + hyphen <= free) suggest = std::max(suggest.value_or(0), k);
        }
        if (!suggest) continue;
        best = HyphenCandidate{candidate, word, points, *suggest};
      }
    }
  }
  if (!best) return JsonValue{{"done", true}};
  JsonValue points = JsonValue::array();
  for (const std::uint64_t k : best->points) points.push_back(k);
  return JsonValue{{"word", best->word}, {"pos", pos_to_json(best->pos)}, {"points", points}, {"suggest", best->suggest}};
}

}  // namespace tavix::word::layout_cmd
