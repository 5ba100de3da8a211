// STYLEREF: the index of body paragraphs by style, the search from a page
// or a paragraph, and the page anchor that pagination hands the search.
#include "word/layout/fields.h"

#include "common/text/decimal.h"
#include "word/doc/field_words.h"
#include "word/doc/styles.h"
#include "word/fonts/fontdb.h"
#include "word/layout/detail/text.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tavix::word::layout {
namespace {

// Resolves a STYLEREF instruction in two stages. First the document body is walked once to build
// an index: a style lookup, and one record per paragraph with its text, list label and styled
// runs. Evaluation then parses the instruction, finds the style, walks the records outward from an
// anchor and formats the match as text, number or position. Anchors hold ordinals, which are
// positions in the index's paragraph list, so an anchor must come from the same index that the
// evaluation searches.
std::string_view trim(std::string_view s) { return detail::trim_white_space(s); }
std::string lower(std::string_view s) { return fonts::unicode_lower(s); }

std::vector<std::string_view> words(std::string_view s) { return detail::white_space_words(s); }

bool letter_or_digit(char32_t c) {
  return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Cuts only the outer punctuation, so "(2.a)" becomes "2.a" with its inner dot kept.
std::string_view strip_non_alnum(std::string_view w) {
  w = w.substr(detail::bytes_before(w, letter_or_digit));
  return w.substr(0, detail::bytes_through_last(w, letter_or_digit));
}

std::string strip_trailing_dots(std::string s) {
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// Collects the outer levels' numbers that the paragraph's own label does not already show. Levels
// 1, 2 and 3 under a label pattern of "%3" give "1" and "2"; under "%1.%2.%3" they give nothing.
// Writing the bound as i + 1 keeps an empty list from wrapping below zero.
std::vector<std::string> number_texts_but_last(const std::vector<StyleRefLevelNumber>& numbers) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (!numbers[i].in_own_text) out.push_back(numbers[i].text);
  return out;
}

// The views point into text, which must outlive the result. Matching is by substring, so "1" also
// picks the word "10", and a word matching several entries is added once.
std::vector<std::string_view> words_containing_any(std::string_view text, const std::vector<std::string>& search) {
  std::vector<std::string_view> out;
  for (auto w : words(text))
    for (const auto& s : search)
      if (!s.empty() && w.find(s) != std::string_view::npos) {
        out.push_back(w);
        break;
      }
  return out;
}

// Turns each control character into one space, so words divided by a tab or line break stay apart,
// then trims the ends.
std::string clean_field_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto d = detail::decode(text, i);
    if (d.c < 0x20 || (d.c >= 0x7f && d.c <= 0x9f))
      out += ' ';
    else
      out.append(text.substr(i, d.len));
    i += d.len;
  }
  return std::string(trim(out));
}

std::optional<std::uint32_t> StyleRefIndex::paragraph_ordinal(const IndexPath& path) const {
  auto it = ordinal_by_path.find(path);
  if (it == ordinal_by_path.end()) return std::nullopt;
  return it->second;
}

// Needs non-null styles and numbering in the document. One set of list counters is passed through
// the paragraphs in body order, so skipping or reordering the label calls could change later
// labels.
StyleRefIndex build_styleref_index(const Document& doc) {
  StyleRefIndex index;
  const StyleSheet& sheet = *doc.styles;
  const Numbering& numbering = *doc.numbering;
  for (const auto& style : sheet.styles) {
    const StyleRefStyle value{style.id, style.kind == StyleKind::Character};
    // An id takes precedence over another style's name when both spell the same key, whichever
    // comes first. Between two equal names the first style stays.
    index.styles.try_emplace(lower(style.name), value);
    index.styles.insert_or_assign(lower(style.id), value);
  }
  ListCounters counters;
  std::unordered_map<std::string, std::uint32_t> per_style;
  for (const auto& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    StyleRefParagraph rec;
    rec.path = path;
    rec.style_id = p->props->style.value_or("Normal");
    auto& count = per_style[rec.style_id];
    if (count != UINT32_MAX) ++count;
    rec.style_ordinal = count;
    std::optional<NumRef> num = p->props->numbering;
    // Only an unset number falls back to the style. A direct number of 0 therefore stops the
    // fallback and leaves the paragraph without a label.
    if (!num) num = sheet.resolved_para_props_wrapper(*p->props).numbering;
    if (num && num->num != 0) {
      if (auto lt = numbering.label_text(counters, num->num, num->level); lt && lt->second.format != NumFormat::Bullet) {
        rec.label = lt->first;
        const Level& own = lt->second;
        const auto values = counters.counters_for(numbering, num->num).value_or(std::array<std::uint32_t, 9>{});
        for (std::uint32_t i = 0; i <= std::min<std::uint32_t>(num->level, 8); ++i) {
          const Level* lvl = numbering.level(num->num, i);
          if (!lvl || lvl->format == NumFormat::Bullet || lvl->format == NumFormat::None) continue;
          // A counter of 0 is replaced by the level's start value.
          const std::uint32_t v = values[i] != 0 ? values[i] : lvl->start;
          // With legal set on the paragraph's own level, outer numbers are written as decimals, so
          // a Roman II joins as 2; the zero-padded decimal format is kept.
          const NumFormat f = own.legal && lvl->format != NumFormat::DecimalZero ? NumFormat::Decimal : lvl->format;
          // Placeholders count from 1 while levels count from 0, so level 1 looks for "%2" in the
          // paragraph's own pattern.
          const std::string placeholder = "%" + std::to_string(i + 1);
          rec.level_numbers.push_back({format_number(f, v), own.text.find(placeholder) != std::string::npos});
        }
      }
    }
    std::uint64_t at = 0;
    for (const auto& run : p->runs) {
      const std::uint64_t start = at, end = at + run.len;
      // Moved on before any skip, so an unstyled or rejected run still shifts the offsets of the
      // runs after it.
      at = end;
      if (!run.props->style) continue;
      if (end > p->text.size() || !detail::is_char_boundary(p->text, start) ||
          !detail::is_char_boundary(p->text, end))
        continue;
      std::string text(std::string_view(p->text).substr(start, end - start));
      for (std::size_t k; (k = text.find("\xEF\xBF\xBC")) != std::string::npos;) text.erase(k, 3);
      // Neighbouring records of one character style are joined, so a phrase split into several
      // runs is found as a whole.
      if (!rec.runs.empty() && rec.runs.back().style_id == *run.props->style)
        rec.runs.back().text += text;
      else
        rec.runs.push_back({*run.props->style, std::move(text)});
    }
    rec.text = clean_field_text(p->visible_text());
    const auto ordinal = std::uint32_t(index.paragraphs.size());
    index.ordinal_by_path.emplace(path, ordinal);
    index.paragraphs.push_back(std::move(rec));
  }
  return index;
}

// Skips the first word and reads the rest as switches or style name. Unquoted words after the
// first are joined by spaces, so Heading 1 works without quotes. A quoted word is not taken as a
// switch, and when number switches repeat, the last one wins.
StyleRefArgs parse_styleref_instruction(std::string_view instruction) {
  StyleRefArgs args;
  const auto tokens = split_field_words(instruction);
  bool have_style = false;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const FieldWord& t = tokens[i];
    if (!t.quoted && !t.text.empty() && t.text[0] == '\\') {
      if (t.text.size() < 2) continue;
      char letter = t.text[1];
      if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
      switch (letter) {
        case 'l': args.from_bottom = true; break;
        case 'p': args.position = true; break;
        case 't': args.suppress_text = true; break;
        case 'n': args.number_mode = StyleRefNumberMode::Number; break;
        case 'r': case 'w': args.number_mode = StyleRefNumberMode::FullContext; break;
        case 's': args.number_mode = StyleRefNumberMode::Suppress; break;
        // These switches take an argument; stepping over the next word keeps it from being joined
        // to the style name.
        case '#': case '*': case '@': ++i; break;
        default: break;
      }
      continue;
    }
    if (!have_style) {
      args.style = t.text;
      have_style = true;
    } else if (!t.quoted) {
      args.style += ' ';
      args.style += t.text;
    }
  }
  return args;
}

namespace {

// Without a label the paragraph's count within its style stands in. With suppress_text, "Chapter
// 2." keeps only the word holding a level number and gives "2"; if no word matches, the whole
// label is used.
std::string number_text(const StyleRefParagraph& p, const StyleRefArgs& args) {
  if (!p.label) return std::to_string(p.style_ordinal);
  std::string out;
  if (args.suppress_text) {
    std::vector<std::string> search;
    for (const auto& n : p.level_numbers) search.push_back(n.text);
    for (auto w : words_containing_any(*p.label, search)) {
      if (!out.empty()) out += ' ';
      out += w;
    }
    if (out.empty()) out = std::string(trim(*p.label));
  } else {
    out = std::string(trim(*p.label));
  }
  return strip_trailing_dots(std::move(out));
}

}  // namespace

std::string evaluate_styleref(const StyleRefIndex& index, std::string_view instruction,
                              const StyleRefAnchor& anchor) {
  const std::string error(STYLEREF_ERROR);
  const StyleRefArgs args = parse_styleref_instruction(instruction);
  const std::string style(trim(args.style));
  std::string target;
  bool character = false;
  // A bare number from 1 to 9 means a heading level: "2" tries "heading 2", then "heading2", then
  // the id "Heading2". A parsed 0 or 10 gives the error text.
  if (auto n = ascii::parse_unsigned<std::uint8_t>(style)) {
    if (*n < 1 || *n > 9) return error;
    const std::string digit(1, char('0' + *n));
    if (auto it = index.styles.find("heading " + digit); it != index.styles.end())
      target = it->second.id;
    else if (auto it2 = index.styles.find("heading" + digit); it2 != index.styles.end())
      target = it2->second.id;
    else
      target = "Heading" + digit;
  } else {
    auto it = index.styles.find(lower(style));
    if (it == index.styles.end()) return error;
    target = it->second.id;
    character = it->second.character;
  }
  const auto n = std::uint64_t(index.paragraphs.size());
  const StyleRefParagraph* found = nullptr;
  std::string matched;
  bool above = false;
  // Records the match as a side effect, so callers must stop at the first true or a later hit
  // would overwrite it. A character style yields the text of its first matching run, a paragraph
  // style the whole paragraph.
  const auto test = [&](std::uint64_t ord, bool is_above) {
    if (ord >= n) return false;
    const auto& p = index.paragraphs[ord];
    if (character) {
      for (const auto& r : p.runs)
        if (r.style_id == target) {
          found = &p;
          matched = clean_field_text(r.text);
          above = is_above;
          return true;
        }
      return false;
    }
    if (p.style_id != target) return false;
    found = &p;
    matched = p.text;
    above = is_above;
    return true;
  };
  // The signed counter lets the walk end below 0, and a start of -1 means there is nothing above
  // to test.
  const auto down_from = [&](std::int64_t from, bool is_above) {
    for (std::int64_t i = from; i >= 0; --i)
      if (test(std::uint64_t(i), is_above)) return true;
    return false;
  };
  const auto up_from = [&](std::uint64_t from, bool is_above) {
    for (std::uint64_t i = from; i < n; ++i)
      if (test(i, is_above)) return true;
    return false;
  };
  if (n > 0) {
    const std::uint64_t first = anchor.first, last = anchor.last;
    switch (anchor.kind) {
      case StyleRefAnchor::Kind::AtParagraph:
        // The anchor's own paragraph is tested first and, if it matches, is reported as above.
        if (!down_from(std::int64_t(std::min(first, n - 1)), true)) up_from(first + 1, false);
        break;
      case StyleRefAnchor::Kind::OnPage: {
        bool hit = false;
        if (last >= first) {
          const std::uint64_t hi = std::min(last, n - 1);
          if (first <= hi) {
            if (args.from_bottom) {
              // The decrement happens inside the test, so first = 0 and hi = 2 visits 2, 1, 0 and
              // ends without wrapping.
              for (std::uint64_t i = hi + 1; i-- > first && !hit;) hit = test(i, false);
            } else {
              for (std::uint64_t i = first; i <= hi && !hit; ++i) hit = test(i, false);
            }
          }
        }
        // With no match on the page, the nearest earlier paragraph is preferred to anything after
        // the page.
        if (!hit) hit = down_from(std::int64_t(std::min(first, n)) - 1, true);
        if (!hit) up_from(last + 1, false);
        break;
      }
      case StyleRefAnchor::Kind::BeforeParagraph:
        if (!down_from(std::int64_t(std::min(first, n)) - 1, true)) up_from(first, false);
        break;
    }
  }
  if (!found) return error;
  std::string text;
  switch (args.number_mode) {
    case StyleRefNumberMode::None:
      text = args.position ? std::string() : matched;
      break;
    case StyleRefNumberMode::Suppress: {
      if (found->label) {
        // Takes the last word of the label without its outer punctuation: "Chapter 2.1." gives
        // "2.1".
        const auto w = words(*found->label);
        if (!w.empty()) text = std::string(strip_non_alnum(w.back()));
      }
      if (text.empty()) text = std::to_string(found->style_ordinal);
      break;
    }
    case StyleRefNumberMode::Number:
      text = number_text(*found, args);
      break;
    case StyleRefNumberMode::FullContext: {
      text = number_text(*found, args);
      if (found->label && !found->level_numbers.empty()) {
        std::string joined;
        // Outer numbers missing from the label go in front: "1" and "2" before "(a)" give
        // "1.2.(a)".
        for (const auto& t : number_texts_but_last(found->level_numbers)) {
          if (!joined.empty()) joined += '.';
          joined += t;
        }
        if (!joined.empty()) text = joined + "." + text;
      }
      break;
    }
  }
  // The position follows any number, as in "2 above", or stands alone when no number was asked
  // for.
  if (args.position) {
    if (!text.empty()) text += ' ';
    text += above ? "above" : "below";
  }
  return text;
}

// Takes the lowest and highest ordinals among the page's indexed pieces, so ordinals 7, 5, 6 give
// the range 5 to 7. Pieces with a nonzero flag or an unindexed path don't count. If none remain,
// the anchor is the first paragraph at or after first_body_block.
StyleRefAnchor styleref_page_anchor(const StyleRefIndex& index, const std::vector<PagePiece>& pieces,
                                    std::uint32_t first_body_block) {
  if (!pieces.empty() && !index.ordinal_by_path.empty()) {
    std::optional<std::uint32_t> lo, hi;
    for (const auto& piece : pieces) {
      if (piece.flag != 0) continue;
      auto it = index.ordinal_by_path.find(piece.path);
      if (it == index.ordinal_by_path.end()) continue;
      lo = lo ? std::min(*lo, it->second) : it->second;
      hi = hi ? std::max(*hi, it->second) : it->second;
    }
    if (lo) return {StyleRefAnchor::Kind::OnPage, *lo, *hi};
  }
  // The paragraph count is the default, so when no block qualifies the search starts from the last
  // paragraph and goes up.
  auto ordinal = std::uint32_t(index.paragraphs.size());
  for (std::uint32_t i = 0; i < index.paragraphs.size(); ++i) {
    const auto& path = index.paragraphs[i].path;
    if (!path.empty() && path[0] >= first_body_block) {
      ordinal = i;
      break;
    }
  }
  return {StyleRefAnchor::Kind::BeforeParagraph, ordinal, ordinal};
}

}  // namespace tavix::word::layout
