// Lists: the list definitions (with their nine or one levels) and the list
// instances with their start and level overrides, into the model's
// numbering. At most 2000 definitions and 2000 instances are read.
#include <algorithm>

#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

// A level is 28 fixed bytes, the paragraph properties, the character properties, a two-byte text
// length and the text. None means that its length is unknown or its text is cut off, and then the
// caller cannot tell where the next level starts.
std::optional<RawLvl> read_lvl(Bytes t, std::uint64_t o) {
  if (o + 28 > t.size()) return std::nullopt;
  RawLvl r;
  r.start = std::min<std::uint32_t>(u32(t, o), 32767);
  r.nfc = t[o + 4];
  r.flags = t[o + 5];
  r.jc = r.flags & 3;
  for (int i = 0; i < 9; ++i) r.placeholders[i] = t[o + 6 + i];
  r.follow = t[o + 15];
  const std::size_t cb_chpx = t[o + 24], cb_papx = t[o + 25];
  // An overrun here just leaves the properties empty, as the test of the text length further down
  // then rejects the level.
  if (o + 28 + cb_papx <= t.size()) r.papx.assign(reinterpret_cast<const char*>(t.data() + o + 28), cb_papx);
  if (cb_chpx != 0 && o + 28 + cb_papx + cb_chpx <= t.size()) {
    r.chpx.assign(reinterpret_cast<const char*>(t.data() + o + 28 + cb_papx), cb_chpx);
  }
  const std::uint64_t text = o + 28 + cb_papx + cb_chpx;
  if (text + 2 > t.size()) return std::nullopt;
  const std::size_t cch = u16(t, text);
  // Only the first 64 units are kept and need to lie inside the stream.
  const std::size_t kept = std::min<std::size_t>(cch, 64);
  if (text + 2 + 2 * kept > t.size()) return std::nullopt;
  for (std::size_t i = 0; i < kept; ++i) r.number_text.push_back(u16(t, text + 2 + 2 * i));
  // Counts the full text and not the kept part, because the caller adds this size to reach the
  // next level. With 10 and 6 bytes of properties and 3 units it is 28 + 10 + 6 + 2 + 6 = 52.
  r.size = 28 + cb_papx + cb_chpx + 2 + 2 * std::uint64_t(cch);
  return r;
}

namespace {

word::NumFormat format_of(unsigned nfc) {
  using F = word::NumFormat;
  // Indexed by the number format code of the file, so the order is the mapping: code 0 is Decimal
  // and code 23 is Bullet. Moving an entry changes how existing documents are numbered.
  static constexpr F table[40] = {F::Decimal,
                                  F::UpperRoman,
                                  F::LowerRoman,
                                  F::UpperLetter,
                                  F::LowerLetter,
                                  F::Ordinal,
                                  F::CardinalText,
                                  F::OrdinalText,
                                  F::Hex,
                                  F::Chicago,
                                  F::IdeographDigital,
                                  F::JapaneseCounting,
                                  F::Aiueo,
                                  F::Iroha,
                                  F::DecimalFullWidth,
                                  F::DecimalHalfWidth,
                                  F::JapaneseLegal,
                                  F::JapaneseDigitalTenThousand,
                                  F::DecimalEnclosedCircle,
                                  F::DecimalFullWidth2,
                                  F::AiueoFullWidth,
                                  F::IrohaFullWidth,
                                  F::DecimalZero,
                                  F::Bullet,
                                  F::Ganada,
                                  F::Chosung,
                                  F::DecimalEnclosedFullstop,
                                  F::DecimalEnclosedParen,
                                  F::DecimalEnclosedCircleChinese,
                                  F::IdeographEnclosedCircle,
                                  F::IdeographTraditional,
                                  F::IdeographZodiac,
                                  F::IdeographZodiacTraditional,
                                  F::TaiwaneseCounting,
                                  F::IdeographLegalTraditional,
                                  F::TaiwaneseCountingThousand,
                                  F::TaiwaneseDigital,
                                  F::ChineseCounting,
                                  F::ChineseLegalSimplified,
                                  F::ChineseCountingThousand};
  // 255 is the code for no number; other codes past the table fall back to Decimal.
  if (nfc == 255) return F::None;
  return nfc < 40 ? table[nfc] : F::Decimal;
}

// Goes through UTF-16 so that utf16_to_string does the encoding. A character above 0xFFFF is split
// into a surrogate pair first: 0x1F600 becomes 0xD83D and 0xDE00.
void append_utf8(std::string& out, char32_t c) {
  std::uint16_t u[2];
  std::size_t n = 1;
  if (c >= 0x10000) {
    u[0] = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
    u[1] = static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    n = 2;
  } else {
    u[0] = static_cast<std::uint16_t>(c);
  }
  out += utf16_to_string(std::span<const std::uint16_t>(u, n));
}

}  // namespace

// Turns a raw level into the model's form. `ilvl` counts from 0 and is needed only for the default
// indent; the number text names its levels by itself.
word::Level convert_level(const RawLvl& raw, unsigned ilvl, const std::vector<std::string>& fonts) {
  word::Level level;
  std::string text;
  for (std::size_t k = 0; k < raw.number_text.size(); ++k) {
    std::uint16_t u = raw.number_text[k];
    // A placeholder is a unit from 0 to 8, the level it stands for, at a position listed in
    // `placeholders`, where positions count from 1. The units 0, '.', 1 with positions 1 and 3
    // give "%1.%2". Unused slots hold 0 and match nothing, since k + 1 is at least 1.
    const bool placeholder = u <= 8 && std::find(raw.placeholders.begin(), raw.placeholders.end(), k + 1) != raw.placeholders.end();
    if (placeholder) {
      text += '%';
      text += static_cast<char>('1' + u);
      continue;
    }
    // Symbol fonts put their characters in the private area at 0xF000. Folding comes before the
    // comparisons, so that 0xF0B7 is seen as 0xB7 and becomes U+2022.
    if (u >= 0xF000 && u <= 0xF0FF) u &= 0x0FFF;
    char32_t c = u;
    if (u == 0x6F) c = 0x25CB;
    else if (u == 0x77 || u == 0x78) c = 0x25CF;
    else if (u == 0xA7) c = 0x25AA;
    else if (u == 0xB7) c = 0x2022;
    else if (u == 0x95) c = 0x2022;  // the Windows-1252 bullet, as some writers store it
    append_utf8(text, c);
  }
  level.text = raw.number_text.empty() ? std::string("\xE2\x80\xA2") : text;
  word::ParaProps para;
  // The paragraph properties are applied to a scratch object, of which only the two indents are
  // used below.
  walk_sprms(as_bytes(raw.papx), [&](const Sprm& s) {
    if (s.sgc() == 1) apply_para_sprm(para, s);
  });
  // Without an indent in the file a level gets 18 points per depth: ilvl 2 gives 54.
  level.indent = para.indent_left ? std::clamp(*para.indent_left, 0.0f, 1000.0f)
                                  : std::min(static_cast<float>(ilvl + 1) * 18.0f, 1000.0f);
  // A hanging indent is a negative first-line indent, so the sign is turned: -18 gives 18. A
  // positive first-line indent clamps to 0.
  level.hanging = para.indent_first ? std::clamp(-*para.indent_first, 0.0f, 1000.0f) : 18.0f;
  level.chr = char_props_from_chpx(as_bytes(raw.chpx), word::CharProps{}, fonts);
  level.start = raw.start == 0 ? 1 : raw.start;
  level.format = format_of(raw.nfc);
  level.align = raw.jc == 1 ? word::Align::Center : raw.jc == 2 ? word::Align::Right : word::Align::Left;
  level.suffix = raw.follow == 1 ? word::LevelSuffix::Space : raw.follow == 2 ? word::LevelSuffix::Nothing : word::LevelSuffix::Tab;
  // The flag says that the level does not restart, so the model's value is its inverse.
  level.restart = (raw.flags & 0x08) == 0;
  level.legal = (raw.flags & 0x04) != 0;
  level.style.reset();
  level.tab.reset();
  level.restart_after.reset();
  return level;
}

// The position in the vector is the level number, so a list that was read in part has its first
// levels and nothing for the later ones.
std::vector<word::Level> build_levels(const std::vector<RawLvl>& raw, const std::vector<std::string>& fonts) {
  std::vector<word::Level> out;
  out.reserve(raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) out.push_back(convert_level(raw[k], static_cast<unsigned>(k), fonts));
  return out;
}

// Works in two passes: the definitions become the first abstracts, in file order, and then the
// instances refer to them by index. A table that is absent or out of range ends the work early
// with what has been gathered; there is no error.
word::Numbering read_numbering(Bytes t, const Fib& fib, const std::vector<std::string>& fonts) {
  word::Numbering out;
  if (fib.fc_lcb.size() < 148) return out;
  const std::uint64_t fc_lst = fib.fc_lcb[146];
  if (fc_lst + 2 > t.size()) return out;
  const std::size_t count = u16(t, fc_lst);
  if (count == 0 || count > 2000) return out;
  struct RawList {
    std::int32_t lsid = -1;
    std::size_t levels = 9;
    std::vector<RawLvl> lvls;
  };
  std::vector<RawList> lists(count);
  // The list headers, 28 bytes apiece, stand together in front; the levels of the lists follow
  // after the last header, in the same order. Bit 0 of byte 26 marks a list with one level instead
  // of nine.
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint64_t at = fc_lst + 2 + 28 * j;
    lists[j].lsid = at + 4 <= t.size() ? s32(t, at) : -1;
    lists[j].levels = at + 26 < t.size() && (t[at + 26] & 1) ? 1 : 9;
  }
  std::uint64_t pos = fc_lst + 2 + 28 * std::uint64_t(count);
  // A level's position follows from the sizes of those before it, so after one unreadable level
  // nothing later can be found. Levels read up to then are kept.
  bool failed = false;
  for (auto& list : lists) {
    for (std::size_t k = 0; k < list.levels && !failed; ++k) {
      auto lvl = read_lvl(t, pos);
      if (!lvl) {
        failed = true;
        break;
      }
      pos += lvl->size;
      list.lvls.push_back(std::move(*lvl));
    }
    if (failed) break;
  }
  std::vector<std::vector<word::Level>> converted;
  // Lists without levels get an abstract too. This keeps id and index equal, which
  // `num.abstract_id` below depends on.
  for (std::size_t j = 0; j < count; ++j) {
    word::AbstractNum a;
    a.id = static_cast<std::uint32_t>(j);
    a.levels = build_levels(lists[j].lvls, fonts);
    converted.push_back(a.levels);
    out.abstracts.push_back(std::move(a));
  }
  if (fib.fc_lcb.size() <= 149 || fib.fc_lcb[149] == 0) return out;
  const std::uint64_t fc_lfo = fib.fc_lcb[148];
  if (fc_lfo + 4 > t.size()) return out;
  const std::uint32_t lfo_mac = u32(t, fc_lfo);
  if (lfo_mac == 0) return out;
  const std::size_t n = std::min<std::uint32_t>(lfo_mac, 2000);
  // The override data follows after the instance records as the file counts them. The uncapped
  // count is used here, because with 3000 instances and a cap of 2000 the data still starts after
  // 3000 records.
  std::uint64_t data = fc_lfo + 4 + 16 * std::uint64_t(lfo_mac);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t at = fc_lfo + 4 + 16 * i;
    const std::int32_t lsid = at + 4 <= t.size() ? s32(t, at) : -1;
    const std::size_t clfolvl = at + 12 < t.size() ? t[at + 12] : 0;
    auto list = std::find_if(lists.begin(), lists.end(), [&](const RawList& l) { return l.lsid == lsid; });
    // Skips the four bytes in front of an instance's overrides, whether or not its list is known;
    // without that the following instances would be read from the wrong place.
    data += 4;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> starts;
    std::vector<std::pair<unsigned, RawLvl>> overrides;
    for (std::size_t k = 0; k < clfolvl; ++k) {
      if (data + 8 > t.size()) break;
      const std::uint32_t start_at = u32(t, data);
      const std::uint8_t fl = t[data + 4];
      // The low four bits are the level, 0x10 announces a start value and 0x20 a full level right
      // behind the eight bytes. 0x31 is thus level 1 with both.
      const unsigned ilvl = fl & 0x0F;
      data += 8;
      std::optional<RawLvl> lvl;
      if (fl & 0x20) {
        lvl = read_lvl(t, data);
        if (!lvl) {
          if (list != lists.end() && k < 9) break;
          continue;
        }
        data += lvl->size;
      }
      // Comes after `data` has moved on, so that overrides which are not used are still stepped
      // over.
      if (list == lists.end() || k >= 9) continue;
      if (fl & 0x10) starts.emplace_back(static_cast<std::uint8_t>(ilvl), std::min<std::uint32_t>(start_at, 32767));
      if (lvl) overrides.emplace_back(ilvl, std::move(*lvl));
    }
    if (list == lists.end()) continue;
    const std::size_t l = static_cast<std::size_t>(list - lists.begin());
    word::Num num;
    // The id is the instance's place in the file counted from 1, so instances without a list leave
    // gaps and do not shift the others.
    num.id = static_cast<std::uint32_t>(i + 1);
    num.abstract_id = static_cast<std::uint32_t>(l);
    // Level overrides get an abstract of their own, a copy of the list's levels with some
    // replaced, because other instances may share the list. With 5 definitions the first such copy
    // has id 5.
    if (!overrides.empty()) {
      word::AbstractNum a;
      a.id = static_cast<std::uint32_t>(out.abstracts.size());
      a.levels = converted[l];
      for (const auto& [ilvl, lvl] : overrides) {
        // An override for a level the list does not have, such as level 3 of a one-level list, is
        // ignored.
        if (ilvl < a.levels.size()) a.levels[ilvl] = convert_level(lvl, ilvl, fonts);
      }
      num.abstract_id = a.id;
      out.abstracts.push_back(std::move(a));
    }
    num.start_overrides = std::move(starts);
    out.nums.push_back(std::move(num));
  }
  return out;
}

}  // namespace tavix::docbin
