// Building the compact dictionary model and the lookups on it.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <utility>

#include "word/proof/detail/text.h"
#include "word/proof/hunspell.h"

namespace tavix::word::proof {
namespace {

// Turns parsed affix rules and word entries into a compact dictionary and answers lookups on it.
// build gives each flag a bit, joins the sorted stems into one text with offsets, and fills a hash
// table of stem numbers. Checks run backwards from a word: check tries case variants, check_word
// the stem itself, then suffixes, prefixes and both, undoing a rule and asking lookup_stem whether
// the rest is a stem whose flags permit it. expand_stem applies the same rules forwards.
// words_from relies on the byte order that build sets up.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFF;

// The bit number is the flag's index in the alphabet, so the alphabet must be sorted and free of
// repeats before the first call. With {A, D, S}, flag S gives bit 2.
std::optional<unsigned> bit_of(const std::vector<char32_t>& alphabet, char32_t c) {
  auto it = std::lower_bound(alphabet.begin(), alphabet.end(), c);
  if (it == alphabet.end() || *it != c) return std::nullopt;
  return unsigned(it - alphabet.begin());
}

// A flag outside the alphabet is dropped without an error. This can happen to a continuation flag
// that no rule or entry carries, and no class or stem mask could hold it either.
FlagMask mask_of(const std::vector<char32_t>& alphabet, std::string_view flags) {
  FlagMask m;
  for (std::size_t i = 0; i < flags.size();)
    if (auto b = bit_of(alphabet, text::next(flags, i))) m.set(*b);
  return m;
}

// Condition matching at the start or end of a text (characters).
bool matches_start(const std::vector<ConditionItem>& items, std::string_view t) {
  std::size_t i = 0;
  for (const auto& item : items) {
    // The text ran out before the conditions did, so a text shorter than its condition fails. An
    // empty condition list matches any text.
    if (i >= t.size()) return false;
    if (!condition_item_matches(item, text::next(t, i))) return false;
  }
  return true;
}

bool matches_end(const std::vector<ConditionItem>& items, std::string_view t) {
  std::size_t e = t.size();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (e == 0) return false;
    // Steps back over the trailing bytes of a multi-byte character, so that a whole character is
    // compared with the item.
    std::size_t b = e - 1;
    while (b > 0 && !text::boundary(t, b)) --b;
    // text::next moves the index it is given; a copy is passed because b is still needed as the
    // next end.
    std::size_t j = b;
    if (!condition_item_matches(*it, text::next(t, j))) return false;
    e = b;
  }
  return true;
}

// Byte offsets of the splits (front, tail) of a word: tails of 0, 1, ...
// max characters, the front keeping at least one character when the tail
// is not empty.
template <typename F>
bool for_each_split(std::string_view w, std::uint64_t max_chars, F&& f) {
  std::size_t cut = w.size();
  // For "cats" and max_chars 2 the calls are ("cats", ""), ("cat", "s") and ("ca", "ts"), shortest
  // tail first.
  for (std::uint64_t n = 0; n <= max_chars; ++n) {
    if (n > 0) {
      if (cut == 0) break;
      std::size_t b = cut - 1;
      while (b > 0 && !text::boundary(w, b)) --b;
      if (b == 0) break;  // the front would be empty
      cut = b;
    }
    if (f(w.substr(0, cut), w.substr(cut))) return true;
  }
  return false;
}

// Calls f(group, stem) for each suffix group whose text ends w, the stem
// being the rest of w with the group's strip put back; true as soon as f
// says so.
template <class Index, class F>
bool for_each_suffix_stem(std::string_view w, std::uint64_t max_chars, const Index& index, F&& f) {
  if (index.empty()) return false;
  // One buffer serves every group, so the stem passed to f is overwritten by the next group and
  // must not be kept after the call.
  std::string c;
  c.reserve(w.size() + 8);
  return for_each_split(w, max_chars, [&](std::string_view front, std::string_view tail) {
    auto it = index.find(std::string(tail));
    if (it == index.end()) return false;
    for (const auto& g : it->second) {
      // With append "ies" and strip "y", "cities" splits into "cit" and "ies", and the stem tried
      // is "city".
      c.assign(front);
      c += g.strip;
      if (f(g, std::as_const(c))) return true;
    }
    return false;
  });
}

}  // namespace

bool condition_item_matches(const ConditionItem& item, char32_t c) {
  switch (item.kind) {
    case ConditionItem::Any:
      return true;
    case ConditionItem::One:
      return item.character == c;
    case ConditionItem::Set: {
      const bool member = std::find(item.members.begin(), item.members.end(), c) != item.members.end();
      // Negation flips the result: for 'a', the set [ab] gives true != false and matches, while
      // [^ab] gives true != true and does not.
      return member != item.negated;
    }
  }
  return false;
}

// Hashes eight bytes at a time, then the remaining bytes singly. build places stems by this value
// and lookup_stem searches by it, so both must use the same function.
std::uint64_t stem_hash(std::string_view b) {
  constexpr std::uint64_t kMul = 0x517cc1b727220a95ULL;
  std::uint64_t h = 0;
  std::size_t i = 0;
  for (; i + 8 <= b.size(); i += 8) {
    std::uint64_t w = 0;
    // Going from the highest byte down leaves b[i] in the low byte, so the value does not depend
    // on the machine's byte order.
    for (int k = 7; k >= 0; --k) w = (w << 8) | static_cast<unsigned char>(b[i + k]);
    h = (std::rotl(h, 5) ^ w) * kMul;
  }
  for (; i < b.size(); ++i) h = (std::rotl(h, 5) ^ std::uint64_t(static_cast<unsigned char>(b[i]))) * kMul;
  return h;
}

HunspellDictionary::HunspellDictionary() : slots_(2, kEmptySlot) {}

std::expected<AffixEntry, std::string> compile_affix_rule(const RawAffixRule& rule,
                                                          const std::vector<char32_t>& alphabet) {
  AffixEntry e;
  e.strip = rule.strip;
  e.append = rule.append;
  e.cont_flags = rule.cont_flags;
  e.flag = rule.flag;
  e.cross_product = rule.cross_product;
  auto c = parse_condition(rule.condition);
  if (!c) return std::unexpected(c.error());
  e.conditions = std::move(*c);
  // class_mask tells which stems may take the rule; cont_mask tells which further suffix classes
  // may follow the text it appends.
  if (auto b = bit_of(alphabet, rule.flag)) e.class_mask.set(*b);
  e.cont_mask = mask_of(alphabet, rule.cont_flags);
  return e;
}

// The steps depend on their order: masks need the finished alphabet, and the slot table needs the
// final stem numbers. A failure at any step returns the message and no dictionary.
std::expected<HunspellDictionary, std::string> HunspellDictionary::build(AffixData affix, std::vector<DicEntry> entries,
                                                                         std::vector<std::string> source_labels) {
  HunspellDictionary d;
  // 1. The flag alphabet.
  std::vector<char32_t>& alphabet = d.flag_alphabet_;
  for (const auto& r : affix.prefixes) alphabet.push_back(r.flag);
  for (const auto& r : affix.suffixes) alphabet.push_back(r.flag);
  for (const auto& e : entries)
    for (std::size_t i = 0; i < e.flags.size();) alphabet.push_back(text::next(e.flags, i));
  std::sort(alphabet.begin(), alphabet.end());
  alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
  // A FlagMask has two 64-bit halves, so a flag's index has to stay below 128.
  if (alphabet.size() > 128)
    return std::unexpected(text::fmt("{} distinct flags; at most 128 are supported", alphabet.size()));
  // 2. The marker masks.
  if (affix.forbidden_flag != kNoFlag)
    if (auto b = bit_of(alphabet, affix.forbidden_flag)) d.forbidden_mask_.set(*b);
  // A marker flag that no entry or rule carries has no bit, so its mask stays empty and excludes
  // nothing.
  if (affix.nosuggest_flag != kNoFlag)
    if (auto b = bit_of(alphabet, affix.nosuggest_flag)) d.nosuggest_mask_.set(*b);
  // 3-4. Stems in byte order, one per distinct word, flags joined.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DicEntry& a, const DicEntry& b) { return a.word < b.word; });
  // Stems with equal masks share one stored set, and each stem keeps just a 16-bit number for it.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint16_t> set_ids;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    FlagMask m;
    // Equal words are neighbours after the sort. An entry "walk" with flag A and another with flag
    // B become one stem that carries both.
    while (j < entries.size() && entries[j].word == entries[i].word) {
      m = m | mask_of(alphabet, entries[j].flags);
      ++j;
    }
    auto [it, fresh] = set_ids.try_emplace({m.lo, m.hi}, std::uint16_t(0));
    if (fresh) {
      // The next number would be 65536, which does not fit the 16-bit id.
      if (d.flag_sets_.size() >= 65536) return std::unexpected(std::string("too many distinct flag sets"));
      it->second = std::uint16_t(d.flag_sets_.size());
      d.flag_sets_.push_back(m);
    }
    // Offsets are stored in 32 bits, so the joined text must not grow past that range.
    if (d.text_.size() + entries[i].word.size() > 0xFFFFFFFFull) return std::unexpected(std::string("stems too large"));
    d.text_ += entries[i].word;
    d.offsets_.push_back(std::uint32_t(d.text_.size()));
    d.flag_set_ids_.push_back(it->second);
    i = j;
  }
  entries.clear();
  entries.shrink_to_fit();
  // 5. Compiled rules.
  for (const auto& r : affix.prefixes) {
    auto e = compile_affix_rule(r, alphabet);
    if (!e) return std::unexpected(e.error());
    d.prefixes_.push_back(std::move(*e));
  }
  for (const auto& r : affix.suffixes) {
    auto e = compile_affix_rule(r, alphabet);
    if (!e) return std::unexpected(e.error());
    d.suffixes_.push_back(std::move(*e));
  }
  // 6-7. The suffix index and the longest append.
  for (std::uint32_t k = 0; k < d.suffixes_.size(); ++k) {
    const auto& s = d.suffixes_[k];
    auto& groups = d.suffix_index_[s.append];
    // Rules with the same append and strip lead to the same candidate stem, so grouping them lets
    // one lookup serve them all.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const SuffixGroup& x) { return x.strip == s.strip; });
    if (g == groups.end()) groups.push_back(SuffixGroup{s.strip, {k}});
    else g->rules.push_back(k);
    // Counted in characters, not bytes, because for_each_split limits its tails by characters.
    d.max_suffix_chars_ = std::max<std::uint64_t>(d.max_suffix_chars_, text::count(s.append));
  }
  // 8. The slot table.
  std::size_t len = 2;
  while (len < 2 * d.stem_count()) len *= 2;
  // At most half the slots are filled, so a probe for a missing word meets an empty one. Three
  // stems give 8 slots. The power of two lets "& (len - 1)" wrap the index.
  d.slots_.assign(len, kEmptySlot);
  for (std::uint32_t i = 0; i < d.stem_count(); ++i) {
    std::size_t s = stem_hash(d.stem(i)) & (len - 1);
    while (d.slots_[s] != kEmptySlot) s = (s + 1) & (len - 1);
    d.slots_[s] = i;
  }
  d.try_chars_ = std::move(affix.try_chars);
  d.key_ = std::move(affix.key);
  d.map_ = std::move(affix.map);
  d.rep_ = std::move(affix.rep);
  d.source_labels_ = std::move(source_labels);
  return d;
}

// The result is empty both for an unknown word and for a stem with an excluded flag; callers
// cannot tell the two apart.
std::optional<FlagMask> HunspellDictionary::lookup_stem(std::string_view word, const FlagMask& exclude) const {
  if (stem_count() == 0) return std::nullopt;
  const std::size_t n = slots_.size();
  std::size_t s = stem_hash(word) & (n - 1);
  for (std::size_t step = 0; step < n; ++step, s = (s + 1) & (n - 1)) {
    const std::uint32_t i = slots_[s];
    // build puts a stem in the first free slot from its hash position, so an empty slot proves
    // that the word is not further on.
    if (i == kEmptySlot) return std::nullopt;
    if (stem(i) == word) {
      const FlagMask& m = stem_flags(i);
      if (m.meets(exclude)) return std::nullopt;
      return m;
    }
  }
  return std::nullopt;
}

// An empty "required" asks for a plain suffixed word. Otherwise it holds the class of a prefix
// already removed: the stem must carry that class too, and the suffix must allow combining.
bool HunspellDictionary::check_suffixed(std::string_view w, const FlagMask& required, const FlagMask& exclude) const {
  return for_each_suffix_stem(w, max_suffix_chars_, suffix_index_, [&](const auto& g, const std::string& c) {
    if (auto m = lookup_stem(c, exclude); m && required.within(*m)) {
      for (auto r : g.rules) {
        const auto& s = suffixes_[r];
        if (m->meets(s.class_mask) && (required.empty() || s.cross_product) && matches_end(s.conditions, c))
          return true;
      }
    }
    // Two stacked suffixes are tried just for words without a prefix. For "walkers" the outer "s"
    // is removed here, and check_continued then looks at "walker".
    if (required.empty()) {
      for (auto r : g.rules) {
        const auto& s = suffixes_[r];
        if (matches_end(s.conditions, c) && check_continued(c, s.class_mask, exclude)) return true;
      }
    }
    return false;
  });
}

// "allowed" is the class of the affix already removed. Either w is a stem that carries it, or w is
// a stem plus one suffix whose continuation flags include it.
bool HunspellDictionary::check_continued(std::string_view w, const FlagMask& allowed, const FlagMask& exclude) const {
  if (auto m = lookup_stem(w, exclude); m && m->meets(allowed)) return true;
  return for_each_suffix_stem(w, max_suffix_chars_, suffix_index_, [&](const auto& g, const std::string& c) {
    for (auto r : g.rules) {
      const auto& s = suffixes_[r];
      // For "walker" with S allowed, the rule adding "er" must list S among its continuation
      // flags; "walk" must then carry that rule's own class.
      if (!s.cont_mask.meets(allowed) || !matches_end(s.conditions, c)) continue;
      if (auto m = lookup_stem(c, exclude); m && m->meets(s.class_mask)) return true;
    }
    return false;
  });
}

bool HunspellDictionary::check_word(std::string_view w, const FlagMask& exclude) const {
  // The limit is in bytes and equals the longest word that the reader accepts as an entry.
  if (w.empty() || w.size() > 120) return false;
  if (lookup_stem(w, exclude)) return true;
  if (check_suffixed(w, FlagMask{}, exclude)) return true;
  std::string c;
  c.reserve(w.size() + 8);
  for (const auto& p : prefixes_) {
    // Something must remain after the prefix; a word that is just the prefix text is not tried.
    if (!w.starts_with(p.append) || w.size() <= p.append.size()) continue;
    c.assign(p.strip);
    c += w.substr(p.append.size());
    if (!matches_start(p.conditions, c)) continue;
    if (auto m = lookup_stem(c, exclude); m && m->meets(p.class_mask)) return true;
    if (check_continued(c, p.class_mask, exclude)) return true;
    // Prefix and suffix together: "undoing" loses "un", and check_suffixed must trace "doing" to a
    // stem that carries the classes of both.
    if (p.cross_product && check_suffixed(c, p.class_mask, exclude)) return true;
  }
  return false;
}

// The spelling as written comes first, so a stem with its own capitals matches. "Walk" then falls
// back to "walk", and "PARIS" to "Paris" and "paris"; mixed spellings get no second try.
bool HunspellDictionary::check(std::string_view w, const FlagMask& exclude) const {
  if (check_word(w, exclude)) return true;
  switch (case_pattern(w)) {
    case CasePattern::Initial:
      return check_word(text::lower(w), exclude);
    case CasePattern::AllCapitals: {
      const std::string l = text::lower(w);
      return check_word(capitalize_first(l), exclude) || check_word(l, exclude);
    }
    default:
      return false;
  }
}

// Lists the stem first, then its forms, possibly with repeats. An unknown or forbidden stem gives
// an empty list.
std::vector<std::string> HunspellDictionary::expand_stem(std::string_view t) const {
  std::vector<std::string> out;
  auto m = lookup_stem(t, forbidden_mask_);
  if (!m) return out;
  out.emplace_back(t);
  std::vector<std::string> cross;
  std::vector<std::pair<std::string, FlagMask>> continued;
  for (const auto& s : suffixes_) {
    // The ends_with test also guards the subtraction in the next step, which would wrap around if
    // the strip were longer than the stem.
    if (!m->meets(s.class_mask) || !matches_end(s.conditions, t) || !t.ends_with(s.strip)) continue;
    std::string form(t.substr(0, t.size() - s.strip.size()));
    form += s.append;
    // The copies have to be taken before form is moved into out.
    if (s.cross_product) cross.push_back(form);
    if (!s.cont_mask.empty()) continued.emplace_back(form, s.cont_mask);
    out.push_back(std::move(form));
  }
  // Forms with a second suffix are not added to cross, so no prefix is put on them, just as
  // check_suffixed refuses stacked suffixes under a prefix.
  for (const auto& [f, n] : continued) {
    for (const auto& s : suffixes_) {
      if (!n.meets(s.class_mask) || !matches_end(s.conditions, f) || !f.ends_with(s.strip)) continue;
      out.push_back(f.substr(0, f.size() - s.strip.size()) + s.append);
    }
  }
  for (const auto& p : prefixes_) {
    if (!m->meets(p.class_mask) || !matches_start(p.conditions, t) || !t.starts_with(p.strip)) continue;
    out.push_back(p.append + std::string(t.substr(p.strip.size())));
    if (p.cross_product)
      for (const auto& f : cross)
        if (std::string_view(f).starts_with(p.strip)) out.push_back(p.append + f.substr(p.strip.size()));
  }
  return out;
}

// Binary search for the first stem not below p. The scan runs on to the last stem, past those that
// begin with p, and it points to this dictionary, which must outlive it.
WordScan HunspellDictionary::words_from(std::string_view p) const {
  std::size_t lo = 0, hi = stem_count();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (stem(mid) < p) lo = mid + 1;
    else hi = mid;
  }
  return WordScan{std::string(p), this, lo, stem_count()};
}

std::optional<std::string_view> WordScan::read() {
  if (!dictionary || next >= count) return std::nullopt;
  return dictionary->stem(next++);
}

CasePattern case_pattern(std::string_view w) {
  std::size_t capitals = 0, smalls = 0, idx = 0;
  bool first_capital = false;
  // idx counts characters, since i has already moved past the character when the first-position
  // test is made.
  for (std::size_t i = 0; i < w.size(); ++idx) {
    const char32_t c = text::next(w, i);
    if (text::is_capital(c)) {
      ++capitals;
      if (idx == 0) first_capital = true;
    } else if (text::is_small(c)) {
      ++smalls;
    }
  }
  if (capitals == 0) return CasePattern::NoCapital;
  if (capitals == 1 && first_capital) return CasePattern::Initial;
  // "iPhone" has one capital, but not in first place, and small letters, so it is Mixed. "3D" has
  // no small letter and counts as AllCapitals.
  if (smalls > 0) return CasePattern::Mixed;
  return CasePattern::AllCapitals;
}

std::string capitalize_first(std::string_view t) {
  if (t.empty()) return {};
  std::size_t i = 0;
  const char32_t c = text::next(t, i);
  std::string out;
  // One character may become several in upper case, so each is appended; the rest of the text is
  // left as it is.
  for (char32_t u : text::upper_char(c)) text::append(out, u);
  out += t.substr(i);
  return out;
}

}  // namespace tavix::word::proof
