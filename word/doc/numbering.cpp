/*
 * Stores list definitions and instances by id and turns a numbered paragraph into its label. A
 * lookup goes from instance id to instance to abstract definition, and a level override on the
 * instance shadows the definition's level. New lists take their levels from nine_levels and their
 * ids from next_free_id. Label text reads and advances counters that the caller owns, while the
 * definitions stay unchanged. Lookups return pointers into the two vectors, which adding or
 * restarting a list can invalidate.
 */
#include "word/doc/numbering.h"

#include "word/doc/detail/text_util.h"

#include <algorithm>
#include <limits>

namespace tavix::word {

namespace {

constexpr std::uint32_t kMaxId = std::numeric_limits<std::uint32_t>::max();
constexpr char32_t kDefaultBullets[3] = {0x2022, 0x25CB, 0x25AA};

// Level indexes count from 0 but placeholders from 1, so index 0 gives "%1.".
std::string dot_text(std::uint32_t i) { return "%" + std::to_string(i + 1) + "."; }
std::string paren_text(std::uint32_t i) { return "%" + std::to_string(i + 1) + ")"; }

}  // namespace

std::optional<std::uint32_t> next_free_id(const std::vector<std::uint32_t>& ids,
                                          std::uint32_t start) {
  if (ids.empty()) return start;
  const std::uint32_t top = *std::max_element(ids.begin(), ids.end());
  // top + 1 cannot wrap here; the max covers ids that lie below start, such as {2} with start 5
  // giving 5.
  if (top < kMaxId) return std::max(top + 1, start);
  std::vector<std::uint32_t> used;
  for (auto id : ids)
    if (id >= start) used.push_back(id);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  // Wider than an id so that it can step past kMaxId, which signals that nothing is free. With ids
  // {1, 2, 4294967295} and start 1 it moves to 3, stops at the big id and returns 3.
  std::uint64_t want = start;
  for (auto id : used) {
    if (id > want) break;
    if (id == want) ++want;
  }
  if (want > kMaxId) return std::nullopt;
  return static_cast<std::uint32_t>(want);
}

Level Level::bullet(std::uint32_t i, char32_t c) {
  Level l;
  l.text = detail::to_utf8(c);
  l.format = NumFormat::Bullet;
  l.start = 1;
  l.indent = static_cast<float>(i + 1) * 36.0f;
  l.hanging = 18;
  l.restart = true;
  if (c == 0x2022 || c == 0x25AA || c == 0x25CB) l.chr.font = "Arial";
  else if (c >= 0x80 && c != 0x2013) l.chr.font = "Segoe UI Symbol";
  return l;
}

std::optional<ListTemplate> ListTemplate::from_name(std::string_view name) {
  using K = Kind;
  static constexpr std::pair<std::string_view, K> names[] = {
      {"bullet", K::Bullet},           {"number", K::Numbered},
      {"numbered", K::Numbered},       {"numberedParen", K::NumberedParen},
      {"outline", K::Outline},         {"upperLetter", K::UpperLetter},
      {"lowerLetter", K::LowerLetter}, {"lowerLetterDot", K::LowerLetterDot},
      {"lowerRoman", K::LowerRoman},   {"legal", K::Legal},
      {"multilevel", K::Legal}};
  // Names are tried before single characters: "o" becomes a BulletChar, while an unknown longer
  // word fails the length test below.
  for (const auto& [n, k] : names)
    if (n == name) return ListTemplate{k, 0};
  if (!name.empty()) {
    const auto d = utf8::decode(name, 0);
    if (d.valid && d.length == name.size()) return ListTemplate{K::BulletChar, d.code};
  }
  return std::nullopt;
}

std::vector<Level> nine_levels(const ListTemplate& t) {
  using K = ListTemplate::Kind;
  using F = NumFormat;
  std::vector<Level> out;
  out.reserve(9);
  for (std::uint32_t i = 0; i < 9; ++i) {
    if (t.kind == K::Bullet || t.kind == K::BulletChar) {
      const char32_t c = (t.kind == K::BulletChar && i == 0) ? t.bullet : kDefaultBullets[i % 3];
      out.push_back(Level::bullet(i, c));
      continue;
    }
    Level l;
    l.start = 1;
    l.restart = true;
    l.suffix = LevelSuffix::Tab;
    l.align = Align::Left;
    l.legal = false;
    l.indent = static_cast<float>(i + 1) * 36.0f;
    l.hanging = 18;
    const auto by3 = [&](F a, F b, F c) { return i % 3 == 0 ? a : i % 3 == 1 ? b : c; };
    switch (t.kind) {
      case K::Numbered:
        l.text = dot_text(i);
        l.format = by3(F::Decimal, F::LowerLetter, F::LowerRoman);
        break;
      case K::NumberedParen:
        l.text = paren_text(i);
        l.format = by3(F::Decimal, F::LowerLetter, F::LowerRoman);
        break;
      case K::Outline: {
        static constexpr F f[5] = {F::UpperRoman, F::UpperLetter, F::Decimal, F::LowerLetter,
                                   F::LowerRoman};
        l.text = dot_text(i);
        l.format = i < 5 ? f[i] : F::Decimal;
        break;
      }
      case K::UpperLetter:
        l.text = dot_text(i);
        l.format = by3(F::UpperLetter, F::LowerLetter, F::LowerRoman);
        break;
      case K::LowerLetter:
        l.text = paren_text(i);
        l.format = by3(F::LowerLetter, F::LowerRoman, F::Decimal);
        break;
      case K::LowerLetterDot:
        l.text = dot_text(i);
        l.format = by3(F::LowerLetter, F::LowerRoman, F::Decimal);
        break;
      case K::LowerRoman:
        l.text = dot_text(i);
        l.format = by3(F::LowerRoman, F::LowerLetter, F::Decimal);
        break;
      case K::Legal: {
        // The text names each level down to this one: index 2 gives "%1.%2.%3.", with indent 18 +
        // 50 = 68 and hanging 18 + 14 = 32.
        l.text.clear();
        for (std::uint32_t k = 0; k <= i; ++k) l.text += dot_text(k);
        l.format = F::Decimal;
        l.indent = 18.0f + 25.0f * static_cast<float>(i);
        l.hanging = 18.0f + 7.0f * static_cast<float>(i);
        break;
      }
      default: break;
    }
    out.push_back(std::move(l));
  }
  return out;
}

const Num* Numbering::num(std::uint32_t id) const {
  for (const auto& n : nums)
    if (n.id == id) return &n;
  return nullptr;
}

const AbstractNum* Numbering::abstract_for(std::uint32_t num_id) const {
  const Num* n = num(num_id);
  if (!n) return nullptr;
  for (const auto& a : abstracts)
    if (a.id == n->abstract_id) return &a;
  return nullptr;
}

// An override answers even when the abstract definition is absent, so a non-null result does not
// prove that abstract_for succeeds.
const Level* Numbering::level(std::uint32_t num_id, std::uint32_t lvl) const {
  const Num* n = num(num_id);
  if (!n) return nullptr;
  for (const auto& [k, l] : n->level_overrides)
    if (k == lvl) return &l;
  const AbstractNum* a = abstract_for(num_id);
  if (a && lvl < a->levels.size()) return &a->levels[lvl];
  return nullptr;
}

bool Numbering::has_label(std::uint32_t num_id, std::uint32_t lvl) const {
  const Level* l = level(num_id, std::min<std::uint32_t>(lvl, 8));
  return l && l->format != NumFormat::None && abstract_for(num_id) != nullptr;
}

std::optional<std::pair<std::string, Level>> Numbering::label_text(ListCounters& lc,
                                                                   std::uint32_t num_id,
                                                                   std::uint32_t lvl_index) const {
  // This check lets the code below use n, a and lvl without null tests: it has found the instance,
  // the definition and the clamped level.
  if (!has_label(num_id, lvl_index)) return std::nullopt;
  const Num* n = num(num_id);
  const AbstractNum* a = abstract_for(num_id);
  const std::uint32_t L = std::min<std::uint32_t>(lvl_index, 8);
  const auto effective = [&](std::uint32_t k) -> const Level* {
    for (const auto& [idx, l] : n->level_overrides)
      if (idx == k) return &l;
    return k < a->levels.size() ? &a->levels[k] : nullptr;
  };
  const Level* lvl = effective(L);
  auto [it, fresh] = lc.counters.try_emplace(a->id);
  if (fresh) it->second.fill(0);
  auto& c = it->second;
  if (lc.seen.insert(num_id).second) {
    // Storing one less lets the increment below land on the override: 5 is stored as 4, and a
    // paragraph at that level then gets 5. Indexes above 8 have no counter and are skipped.
    for (const auto& [k, s] : n->start_overrides)
      if (k <= 8) c[k] = s == 0 ? 0 : s - 1;
  }
  // Zero reads as not yet counted and takes the level's start. Otherwise the counter goes up by
  // one and sticks at kMaxId, since wrapping to 0 would look like a fresh level.
  if (c[L] == 0) c[L] = lvl->start;
  else if (c[L] < kMaxId) ++c[L];
  // Counting at one level resets the deeper ones that allow it. With restart_after 1, index 3 is
  // reset by a paragraph at index 0 but keeps its count past one at index 1 or 2. A level that
  // does not exist is cleared regardless.
  for (std::uint32_t y = L + 1; y <= 8; ++y) {
    const Level* ly = effective(y);
    if (!ly) c[y] = 0;
    else if (ly->restart && (!ly->restart_after || L < *ly->restart_after)) c[y] = 0;
  }
  // Returned after the counter work, so a bulleted paragraph still resets the levels below it; its
  // text is literal and not scanned for placeholders.
  if (lvl->format == NumFormat::Bullet) return std::pair{lvl->text, *lvl};
  std::string out;
  const std::string& t = lvl->text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') {
      // One digit is read, so "%10" is level index 0 followed by a literal 0. "%0" also means
      // index 0, and "%9" is index 8, which keeps k inside the counter array.
      const std::uint32_t k = t[i + 1] == '0' ? 0 : static_cast<std::uint32_t>(t[i + 1] - '1');
      const Level* lk = effective(k);
      // A shallower level with no paragraph yet prints its start without being counted: a first
      // paragraph at index 1 with text "%1.%2." and starts of 1 gives "1.1." in decimal.
      const std::uint32_t value = c[k] != 0 ? c[k] : (lk ? lk->start : 1);
      NumFormat f = lk ? lk->format : NumFormat::Decimal;
      // The legal flag also forces decimal on placeholders for other levels, so a Roman II prints
      // as 2; DecimalZero is kept.
      if (lvl->legal && f != NumFormat::DecimalZero) f = NumFormat::Decimal;
      out += format_number(f, value);
      ++i;
    } else {
      out += t[i];
    }
  }
  return std::pair{std::move(out), *lvl};
}

std::optional<std::array<std::uint32_t, 9>> ListCounters::counters_for(
    const Numbering& numbering, std::uint32_t num_id) const {
  const AbstractNum* a = numbering.abstract_for(num_id);
  if (!a) return std::nullopt;
  auto it = counters.find(a->id);
  if (it == counters.end()) return std::nullopt;
  return it->second;
}

std::vector<std::uint32_t> Numbering::abstract_ids_from(std::uint32_t min) const {
  std::vector<std::uint32_t> out;
  for (const auto& a : abstracts)
    if (a.id >= min) out.push_back(a.id);
  return out;
}

std::vector<std::uint32_t> Numbering::num_ids_from(std::uint32_t min) const {
  std::vector<std::uint32_t> out;
  for (const auto& n : nums)
    if (n.id >= min) out.push_back(n.id);
  return out;
}

std::expected<std::uint32_t, std::string> Numbering::add(std::vector<Level> levels,
                                                         std::optional<std::string> name) {
  // Both ids are found before anything is stored, so a failure leaves the lists unchanged.
  // Instance ids start at 1, which leaves 0 free for add_list_id to report failure.
  const auto aid = next_free_id(abstract_ids_from(0), 0);
  const auto nid = next_free_id(num_ids_from(1), 1);
  if (!aid || !nid) return std::unexpected(std::string("no free list id"));
  AbstractNum a;
  a.id = *aid;
  a.name = std::move(name);
  a.levels = std::move(levels);
  abstracts.push_back(std::move(a));
  nums.push_back(Num{*nid, *aid, {}, {}});
  return *nid;
}

std::expected<std::uint32_t, std::string> Numbering::add_list(const ListTemplate& t) {
  return add(nine_levels(t), std::nullopt);
}

std::uint32_t Numbering::add_list_id(const ListTemplate& t) { return add_list(t).value_or(0); }

std::optional<std::uint32_t> Numbering::find_list(const ListTemplate& t) const {
  // The match rests on the first level's format and text alone, read from the definition without
  // the instance's overrides.
  const Level want = nine_levels(t).front();
  for (const auto& n : nums) {
    const AbstractNum* a = nullptr;
    for (const auto& ab : abstracts)
      if (ab.id == n.abstract_id) {
        a = &ab;
        break;
      }
    if (a && !a->levels.empty() && a->levels[0].format == want.format &&
        a->levels[0].text == want.text)
      return n.id;
  }
  return std::nullopt;
}

std::vector<std::pair<std::uint8_t, std::uint32_t>> Numbering::level_starts(
    std::uint32_t num_id, std::uint8_t first, std::uint8_t end) const {
  std::vector<std::pair<std::uint8_t, std::uint32_t>> out;
  const Num* n = num(num_id);
  if (!n) return out;
  const AbstractNum* a = nullptr;
  for (const auto& ab : abstracts)
    if (ab.id == n->abstract_id) {
      a = &ab;
      break;
    }
  for (unsigned l = first; l < end; ++l) {
    const Level* found = nullptr;
    for (const auto& [k, lv] : n->level_overrides)
      if (k == l) {
        found = &lv;
        break;
      }
    if (!found && a && l < a->levels.size()) found = &a->levels[l];
    if (found) out.emplace_back(static_cast<std::uint8_t>(l), found->start);
  }
  return out;
}

// Restarting adds a new instance on the same definition. Its id is not yet in a walk's seen set,
// so label_text applies the start overrides on meeting it. A list with start 4 that had reached 7
// has its counter set to 3 and then prints 4.
std::optional<std::uint32_t> Numbering::restart(std::uint32_t num_id) {
  const Num* n = num(num_id);
  if (!n) return std::nullopt;
  const auto nid = next_free_id(num_ids_from(1), 1);
  if (!nid) return std::nullopt;
  std::size_t count = 0;
  for (const auto& ab : abstracts)
    if (ab.id == n->abstract_id) {
      count = ab.levels.size();
      break;
    }
  Num fresh;
  fresh.id = *nid;
  fresh.abstract_id = n->abstract_id;
  fresh.level_overrides = n->level_overrides;
  fresh.start_overrides = level_starts(num_id, 0, static_cast<std::uint8_t>(std::min<std::size_t>(count, 255)));
  // This can move the vector's storage, so n must not be used afterwards.
  nums.push_back(std::move(fresh));
  return *nid;
}

}  // namespace tavix::word
