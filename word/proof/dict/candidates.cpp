/*
 * Gathers spelling suggestions in a SuggestionCandidates, keeping for each accepted text its best
 * priority, where a lower number is better. Candidates are split at spaces and every piece must
 * pass the dictionary before enter_candidate records the text. The strict route also masks
 * no-suggest words and checks the finished text again through accept_candidate, which doesn't
 * consult the seen set when called directly.
 */
#include "word/proof/dict/candidates.h"
#include "common/text/split.h"

#include <vector>

namespace tavix::word::proof {
namespace {

std::vector<std::string_view> pieces(std::string_view t) { return tavix::split_at(t, ' '); }

// Steps 1-4: the accepted text and its priority, or nothing.
std::optional<std::pair<std::string, std::uint32_t>> accept_pieces(SuggestionCandidates& l, std::string_view c,
                                                                   std::uint32_t p, const FlagMask& mask) {
  if (c.empty() || c == l.word) return std::nullopt;
  // Marked as seen before the dictionary check, so a repeat is dropped whether the first try
  // passed or not, even if it brings a better priority.
  if (!l.seen.insert(std::string(c)).second) return std::nullopt;
  std::string out;
  bool first = true;
  for (auto piece : pieces(c)) {
    std::string kept;
    if (l.dictionary->check_word(piece, mask)) {
      kept = std::string(piece);
    } else {
      // A piece that fails as written gets a second try capitalized, at a cost of one: if only
      // "york" fails in "new york" with p 5, the result is "new York" with 6.
      std::string cap = capitalize_first(piece);
      if (!l.dictionary->check_word(cap, mask)) return std::nullopt;
      kept = std::move(cap);
      ++p;
    }
    if (!first) out += ' ';
    out += kept;
    first = false;
  }
  return std::make_pair(std::move(out), p);
}

}  // namespace

void add_candidate(SuggestionCandidates& l, std::string_view c, std::uint32_t p) {
  if (!l.dictionary) return;
  if (auto t = accept_pieces(l, c, p, l.dictionary->forbidden_mask())) enter_candidate(l, t->first, t->second);
}

void add_candidate_strict(SuggestionCandidates& l, std::string_view c, std::uint32_t p) {
  if (!l.dictionary) return;
  const FlagMask mask = l.dictionary->forbidden_mask() | l.dictionary->nosuggest_mask();
  if (auto t = accept_pieces(l, c, p, mask)) accept_candidate(l, t->first, t->second);
}

void accept_candidate(SuggestionCandidates& l, std::string_view t, std::uint32_t p) {
  if (!l.dictionary) return;
  const FlagMask mask = l.dictionary->forbidden_mask() | l.dictionary->nosuggest_mask();
  for (auto piece : pieces(t))
    if (!l.dictionary->check(piece, mask)) return;
  enter_candidate(l, t, p);
}

void enter_candidate(SuggestionCandidates& l, std::string_view t, std::uint32_t p) {
  const std::uint64_t n = ++l.counter;
  auto [it, fresh] = l.accepted.try_emplace(std::string(t), p, n);
  // On a tie the earlier entry keeps its place; a lower p replaces both numbers. An entry {4, 1}
  // offered p 2 on the third call becomes {2, 3}.
  if (!fresh && p < it->second.first) it->second = {p, n};
}

}  // namespace tavix::word::proof
