// AutoCorrect as you type: the word just before the caret, corrected in a
// fixed order (case fixes, the replacement list, ordinals, web addresses,
// capitals), edited in place with the caret kept where the user types.
#include <algorithm>
#include <array>
#include <span>

#include "common/text/ascii.h"
#include "word/engine/autocorrect.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/proof/language.h"
#include "word/proof/letters.h"

namespace tavix::word {

namespace {

struct Ch {
  std::size_t off = 0;  // in the paragraph
  std::size_t len = 0;
  char32_t c = 0;
};

// Offsets are shifted by `base`, the text's own start in the paragraph, so they can go straight to
// the edit calls: a two-byte letter at index 3 with base 10 gets `off` 13 and `len` 2.
std::vector<Ch> chars_of(std::string_view text, std::size_t base) {
  std::vector<Ch> out;
  for (std::size_t i = 0; i < text.size();) {
    auto [c, len] = utf8_at(text, i);
    out.push_back({base + i, len, c});
    i += len;
  }
  return out;
}

// The properties of the character at `off` (the mark's past the text),
// without a symbol font.
CharProps props_of_char(const Paragraph& p, std::size_t off) {
  return CharProps::without_sym_font(off < p.text.size() ? p.char_props_at(off + 1) : *p.mark);
}

// Each has the shape the caps-lock rule looks for, one small letter and then capitals; without
// this list iOS would become Ios. The comparison is case-sensitive.
constexpr std::array<std::string_view, 9> kCapsLockWords{"iOS", "mRNA", "tRNA", "rRNA", "cDNA",
                                                         "eSIM", "vCPU", "eSATA", "iSCSI"};
constexpr std::array<std::string_view, 7> kDays{"monday", "tuesday",  "wednesday", "thursday",
                                                "friday", "saturday", "sunday"};

struct Language {
  bool english = true;
  bool turkic = false;
};

// The run's language as the paragraph's style and the run resolve it, else the session default.
// Text with no tag at all counts as English. The Turkic flag also covers Azerbaijani and Crimean
// Tatar, compared by the lower-cased primary subtag, so `AZ-Latn` is tested as `az`.
Language language_at(const Session& s, const Paragraph& p, std::size_t off) {
  const CharProps& run = off < p.text.size() ? p.char_props_at(off + 1) : *p.mark;
  std::optional<std::string> tag = s.state().document.styles->effective_char_props(p.props->style, nullptr, run).lang;
  if (!tag) tag = s.state().default_language;
  Language out;
  out.english = !tag || tag->empty() || proof::language_from_tag(*tag) == proof::ProofLanguage::English;
  if (tag) {
    std::string primary = tag->substr(0, tag->find_first_of("-_"));
    for (char& c : primary) c = ascii::lower(c);
    out.turkic = proof::language_from_tag(*tag) == proof::ProofLanguage::Turkish || primary == "az" ||
                 primary == "aze" || primary == "crh";
  }
  return out;
}

// Replaces [from, to) of the paragraph by `text` with the given properties;
// the change in length (the paragraph keeps no object markers of `text`).
std::expected<std::int64_t, SessionError> replace_in(Paragraph& p, std::size_t from, std::size_t to,
                                                     std::string_view text, const CharProps& props) {
  if (auto r = p.delete_range(from, to); !r) return std::unexpected(SessionError::from_edit(r.error()));
  auto inserted = p.insert_text(from, text, props);
  if (!inserted) return std::unexpected(SessionError::from_edit(inserted.error()));
  // Signed, since a replacement may be shorter: `:)` giving way to a three-byte glyph returns 1, a
  // two-byte letter giving way to a one-byte one returns -1.
  return static_cast<std::int64_t>(*inserted) - static_cast<std::int64_t>(to - from);
}

}  // namespace

// Acts on the word that ends at the selection's focus. A caret or word it cannot use gives success
// with nothing changed; only a failed edit gives an error. Later steps work on the text the
// earlier ones left, so their order matters, and an ordinal or a web address ends the run before
// the capitals.
std::expected<void, SessionError> Session::autocorrect_word(bool at_paragraph_end) {
  // 1 entry
  if (!state().autocorrect.enabled) return {};
  const Pos focus = state().selection.focus;
  if (!state().document.paragraph_at(focus)) return {};
  auto slot = state().document.paragraph_at_or_err(focus);
  if (!slot) return {};
  Paragraph& p = **slot;
  const std::size_t c = static_cast<std::size_t>(focus.off);
  if (c == 0 || c > p.text.size() || !utf8_boundary(p.text, c)) return {};
  // 2 trigger
  char32_t trigger = U'\n';
  std::size_t word_end = c;
  if (!at_paragraph_end) {
    const char t = p.text[c - 1];
    if (std::string_view(" ,.;:!?").find(t) == std::string_view::npos) return {};
    trigger = static_cast<char32_t>(t);
    word_end = c - 1;
  }
  const std::size_t trigger_len = c - word_end;
  // 3 word
  std::size_t word_start = word_end;
  // Steps back by whole characters to white space or the paragraph start, so marks stay in the
  // word: a comma typed after `(hello` gives `(hello`. A second space in a row leaves the word
  // empty and ends the run.
  while (word_start > 0) {
    const std::size_t q = utf8_prev(p.text, word_start);
    if (is_unicode_space(utf8_at(p.text, q).first)) break;
    word_start = q;
  }
  if (word_start == word_end) return {};
  std::string word = p.text.substr(word_start, word_end - word_start);
  // 4 language
  const Language lang = language_at(*this, p, word_start);
  const AutoCorrectState& ac = state().autocorrect;
  // Adds to the selection's current offset, not to the copied focus, so the shifts of the case fix
  // and the replacement add up.
  auto shift_caret = [&](std::int64_t delta) {
    Pos at = focus;
    at.off = static_cast<std::uint64_t>(static_cast<std::int64_t>(state().selection.focus.off) + delta);
    state().selection = Selection::collapsed_at(at);
  };
  // 5 case corrections
  if (ac.two_initial_caps || ac.caps_lock) {
    const std::vector<Ch> all = chars_of(word, word_start);
    std::size_t a = 0;
    while (a < all.size() && is_opening_mark(all[a].c)) ++a;
    std::size_t b = a;
    while (b < all.size() && proof::text::is_letter(all[b].c)) ++b;
    std::size_t z = b;
    while (z < all.size() && is_closing_mark(all[z].c)) ++z;
    // The word must be opening marks, letters and closing marks with nothing after them: `(THe)`
    // qualifies with the core `THe`, `THe2` does not. Three letters are the least, which leaves
    // `TV` alone and makes the first two indexes valid.
    if (z == all.size() && b - a >= 3) {
      const std::span<const Ch> core(all.data() + a, b - a);
      const std::string core_text = word.substr(core.front().off - word_start, core.back().off + core.back().len - core.front().off);
      auto all_from = [&](std::size_t from, bool (*test)(char32_t)) {
        for (std::size_t i = from; i < core.size(); ++i) {
          if (!test(core[i].c)) return false;
        }
        return true;
      };
      std::vector<std::string> replaced;  // per core character, when a rule applies
      bool two_caps = false;
      using proof::text::is_capital, proof::text::is_small;
      if (ac.two_initial_caps && is_capital(core[0].c) && is_capital(core[1].c) && all_from(2, is_small) &&
          !ac.is_initial_caps_exception(core_text)) {
        for (const Ch& ch : core) replaced.push_back(p.text.substr(ch.off, ch.len));
        replaced[1] = lower_char(core[1].c, lang.turkic);
        two_caps = true;
      } else if (ac.caps_lock && is_small(core[0].c) && is_capital(core[1].c) && all_from(2, is_capital) &&
                 std::find(kCapsLockWords.begin(), kCapsLockWords.end(), core_text) == kCapsLockWords.end()) {
        replaced.resize(core.size());
        replaced[0] = upper_char(core[0].c, lang.turkic);
        for (std::size_t i = 1; i < core.size(); ++i) replaced[i] = lower_char(core[i].c, lang.turkic);
      }
      if (!replaced.empty()) {
        std::int64_t delta = 0;
        // Back to front, so a change in byte length cannot move the characters still to be
        // handled; under the Turkic rules a one-byte `I` becomes a two-byte dotless i.
        for (std::size_t i = core.size(); i-- > 0;) {
          std::string old_char = p.text.substr(core[i].off, core[i].len);
          if (replaced[i] == old_char) continue;
          // Read before the deletion, so each letter keeps its own formatting inside a word of
          // mixed runs.
          const CharProps props = props_of_char(p, core[i].off);
          auto changed = replace_in(p, core[i].off, core[i].off + core[i].len, replaced[i], props);
          if (!changed) return std::unexpected(changed.error());
          delta += *changed;
        }
        // `undo_depth` stays empty here, and step 10 relies on that to recognise a note from this
        // run. A caps-lock fix carries no word to learn.
        state().autocorrect_undo = AutoCorrectUndo{Pos{focus.story, focus.path, 0}, word_start, {},
                                           two_caps ? std::optional<std::string>(core_text) : std::nullopt,
                                           std::nullopt};
        shift_caret(delta);
        word = p.text.substr(word_start, static_cast<std::size_t>(static_cast<std::int64_t>(word.size()) + delta));
      }
    }
  }
  // 6 replacement
  bool replaced_word = false;
  if (ac.replace_text) {
    std::optional<std::pair<std::size_t, std::string>> change;  // offset in the word, new text
    // A list hit wins even when it maps the word to itself; the suffix rules below are tried only
    // when the list has nothing.
    if (auto to = ac.lookup(word, lang.english)) {
      if (*to != word) change = std::pair{std::size_t{0}, std::move(*to)};
    } else if (word.size() > 3 && word.ends_with("...")) {
      change = std::pair{word.size() - 3, std::string("\u2026")};
    } else {
      static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFaces{{
          {":-)", "\u263A"}, {":-(", "\u2639"}, {":)", "\u263A"}, {":(", "\u2639"}, {":|", "\U0001F610"}}};
      for (const auto& [face, glyph] : kFaces) {
        if (word.size() > face.size() && word.ends_with(face)) {
          change = std::pair{word.size() - face.size(), std::string(glyph)};
          break;
        }
      }
    }
    if (change) {
      const std::size_t from = word_start + change->first;
      // The new text takes the formatting of the word's first character, also when only its tail
      // is replaced.
      const CharProps props = props_of_char(p, word_start);
      auto changed = replace_in(p, from, word_start + word.size(), change->second, props);
      if (!changed) return std::unexpected(changed.error());
      shift_caret(*changed);
      replaced_word = true;
    }
  }
  // 7 the word as it stands now
  const std::size_t end = static_cast<std::size_t>(state().selection.focus.off) - trigger_len;
  // The end follows from the shifted caret: `ok:)` and a space put the caret at 5, the glyph moves
  // it to 6, and less the one-byte trigger the word ends at 5.
  if (end < word_start || end > p.text.size()) return {};
  word = p.text.substr(word_start, end - word_start);
  if (word.empty()) return {};
  // 8 ordinals
  if (ac.ordinals && is_ordinal(word)) {
    // The suffix is two ASCII letters, so `end - 2` is where it starts: in `22nd` only `nd` is
    // raised. The text keeps its length and the caret its place.
    auto r = state().document.format_range(Pos{focus.story, focus.path, end - 2}, Pos{focus.story, focus.path, end},
                                   [](CharProps& props) { props.vert_align = VertAlign::Superscript; });
    if (!r) return std::unexpected(SessionError::from_edit(r.error()));
    return {};
  }
  // 9 web addresses
  if (ac.links) {
    std::string lower = word;
    for (char& ch : lower) ch = ascii::lower(ch);
    const bool www = lower.starts_with("www.");
    if ((www || lower.starts_with("http://") || lower.starts_with("https://")) && word.size() >= 9) {
      // The sentence's punctuation after an address is not part of it.
      const std::string_view address = trim_sentence_end(word);
      if (!address.empty()) {
        const std::string target = www ? "http://" + std::string(address) : std::string(address);
        auto r = state().document.format_range(Pos{focus.story, focus.path, word_start},
                                       Pos{focus.story, focus.path, word_start + address.size()},
                                       [&](CharProps& props) {
                                         props.link = target;
                                         props.style = "Hyperlink";
                                       });
        if (!r) return std::unexpected(SessionError::from_edit(r.error()));
        // Formatting for what is typed next: the address's own properties without the link and its
        // style, so the link does not grow as the user types on.
        CharProps next;
        if (const Paragraph* now = state().document.paragraph_at(focus)) next = now->char_props_at(word_start + 1);
        next.style.reset();
        next.link.reset();
        state().typing_format = next;
        return {};
      }
    }
  }
  // 10 capitals
  const std::string_view before = std::string_view(p.text).substr(0, word_start);
  const bool in_cell = focus.path.size() > 3;
  const bool blank = trim_unicode_space(before).empty();
  // The cell switch governs only the first word of a paragraph in a cell; a later sentence there
  // follows `cap_sentences`.
  const bool sentence_switch = blank && in_cell ? ac.cap_cells : ac.cap_sentences;
  const bool sentence = sentence_switch && capitalisable_word(word, trigger) &&
                        ends_sentence(before, ac.effective_exceptions());
  const bool day = ac.cap_days && std::find(kDays.begin(), kDays.end(), word) != kDays.end();
  if (!sentence && !day) return {};
  auto [first, first_len] = utf8_at(word, 0);
  const std::string upper = upper_char(first, lang.turkic);
  if (upper != word.substr(0, first_len)) {
    const CharProps props = props_of_char(p, word_start);
    auto changed = replace_in(p, word_start, word_start + first_len, upper, props);
    if (!changed) return std::unexpected(changed.error());
    shift_caret(*changed);
  }
  if (sentence && !replaced_word) {
    // The edits so far lie at or after `word_start`, so that offset still marks the end of the
    // preceding text.
    std::string period_word = word_before_period(std::string_view(p.text).substr(0, word_start));
    if (!period_word.empty()) {
      // A stamped note belongs to an earlier command and is replaced. One without a stamp is taken
      // as the case fix of this run and extended, so its initial-caps word is kept.
      if (!state().autocorrect_undo || state().autocorrect_undo->undo_depth) {
        state().autocorrect_undo = AutoCorrectUndo{Pos{focus.story, focus.path, 0}, word_start, std::move(period_word),
                                           std::nullopt, std::nullopt};
      } else {
        state().autocorrect_undo->first_letter_word = std::move(period_word);
      }
    }
  }
  return {};
}

}  // namespace tavix::word
