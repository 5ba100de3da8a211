// Property modifiers: the size of each modifier's operand, and the two
// appliers that turn character and paragraph modifiers into the model's
// character and paragraph properties.
#include <algorithm>
#include <cmath>

#include "word/docbin/detail/docbin_internal.h"
#include "word/doc/resolved_props.h"

namespace tavix::docbin {

using word::CharProps;
using word::ParaProps;
using word::Rgb;

// Sizes modifier operands from the bytes after the opcode, and folds modifiers into character and
// paragraph properties. For text, char_props_from_chpx starts from a base and applies a run's
// list, and apply_piece_prm changes existing properties in place from a piece's list or its single
// packed modifier. Both go through apply_char_sprm, which settles toggles against an unchanged
// base. Paragraph modifiers go through apply_para_sprm. Unknown opcodes change nothing, and an
// operand that can't be sized gives no value.
std::optional<std::size_t> sprm_operand_size(std::uint16_t opcode, Bytes rest) {
  const std::size_t r = rest.size();
  if (opcode == 0xC615) {
    if (r == 0) return std::nullopt;
    // The count byte leaves itself out, hence the extra 1. A count of 255 means the size must be
    // worked out from the contents instead.
    if (rest[0] != 255) return std::size_t(rest[0]) + 1;
    if (r == 1) return std::nullopt;
    const std::size_t d = rest[1];
    if (4 * d + 2 >= r) return std::nullopt;
    const std::size_t a = rest[4 * d + 2];
    // Three count bytes, 4 bytes for each deleted tab and 3 for each added one: 60 deleted and 10
    // added give 273.
    return 4 * d + 3 * a + 3;
  }
  if (opcode == 0xD608) {
    if (r < 2) return std::nullopt;
    // The two length bytes hold one less than the whole operand, themselves included, so a stored
    // 5 means 6 bytes.
    return std::size_t(u16(rest, 0)) + 1;
  }
  // The top three bits of the opcode give the size class: 0x4A43 is class 2, with two bytes. Only
  // class 6 reaches the default, where a leading byte counts the rest.
  switch (opcode >> 13) {
    case 0:
    case 1: return 1;
    case 2:
    case 4:
    case 5: return 2;
    case 3: return 4;
    case 7: return 3;
    default:
      if (r == 0) return std::nullopt;
      return std::size_t(rest[0]) + 1;
  }
}

Rgb ico_color(unsigned ico) {
  static constexpr Rgb table[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 255},   {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},     {255, 255, 0},   {255, 255, 255},
                                    {0, 0, 128},     {0, 128, 128},   {0, 128, 0},     {128, 0, 128},
                                    {128, 0, 0},     {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};
  // Colour numbers start at 1, so 6 reads entry 5, red. Number 0 and those above 16 give a default
  // Rgb.
  return ico >= 1 && ico <= 16 ? table[ico - 1] : Rgb{};
}

namespace {

void toggle(std::optional<bool>& field, const std::optional<bool>& base, const Sprm& s) {
  if (s.operand.empty()) return;
  switch (s.operand[0]) {
    case 0: field = false; break;
    case 0x80: break;
    // Inverts the base, not the current field, so applying it twice doesn't flip the value back.
    // An unset base counts as false.
    case 0x81: field = !base.value_or(false); break;
    default: field = true; break;
  }
}

word::Underline underline_of(unsigned kul) {
  using U = word::Underline;
  switch (kul) {
    case 0: return U::None;
    case 2: return U::Words;
    case 3: return U::Double;
    case 4: return U::Dotted;
    case 6: return U::Thick;
    case 7: return U::Dash;
    case 9: return U::DotDash;
    case 10: return U::DotDotDash;
    case 11: return U::Wave;
    case 20: return U::Dotted;
    case 23: return U::Thick;
    case 24: return U::Dash;
    case 25: return U::DotDash;
    case 26: return U::DotDotDash;
    case 27: return U::DoubleWave;
    default: return U::Single;
  }
}

word::Highlight highlight_of(unsigned ico) {
  using H = word::Highlight;
  static constexpr H table[17] = {H::None,   H::Black, H::Blue,     H::Turquoise, H::BrightGreen, H::Pink,
                                  H::Red,    H::Yellow, H::White,   H::DarkBlue,  H::Teal,        H::Green,
                                  H::Violet, H::DarkRed, H::DarkYellow, H::Gray50, H::Gray25};
  // Has no range check: the caller must pass at most 16, as apply_char_sprm does.
  return table[ico];
}

float clampf(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

bool keep_flag(const Sprm& s) {
  if (s.operand.empty()) return false;
  const unsigned v = s.operand[0];
  return v != 0 && v != 0x80 && v != 0x81;
}

// Edits the tab list from an operand of deletions followed by additions. The target is replaced
// only at the end, so an operand too short to reach the additions count leaves it untouched.
void change_tabs(ParaProps& target, const Sprm& s) {
  Bytes o = s.operand;
  if (o.size() < 2) return;
  const bool papx = s.opcode == 0xC60D;
  const std::size_t d = std::min<std::size_t>(o[1], 64);
  std::vector<float> deleted;
  for (std::size_t i = 0; i < d; ++i) {
    if (o.size() >= 2 * i + 4) deleted.push_back(static_cast<float>(s16(o, 2 + 2 * i)) / 20.0f);
  }
  // Both forms list the deleted positions first, but 0xC615 follows them with another 2 bytes per
  // deletion. With two deletions the additions count is at 6 for 0xC60D and at 10 for 0xC615.
  const std::size_t add = papx ? 2 + 2 * d : 2 + 4 * d;
  if (add >= o.size()) return;
  const std::size_t a = std::min<std::size_t>(o[add], 64);
  std::vector<word::TabStop> tabs = target.tabs.value_or(std::vector<word::TabStop>{});
  std::erase_if(tabs, [&](const word::TabStop& t) {
    return std::any_of(deleted.begin(), deleted.end(), [&](float p) { return std::fabs(t.pos - p) <= 1.25f; });
  });
  // A deletion stays in the list as a Clear entry, even when the target had no stop there.
  for (float p : deleted) tabs.push_back({p, word::TabAlign::Clear, word::TabLeader::None});
  for (std::size_t i = 0; i < a; ++i) {
    // All the added positions come before their one-byte descriptors. With add 6 and a 3, the
    // second stop has its position at 9 and its descriptor at 14, so checking the descriptor's
    // bound covers the position too.
    const std::size_t tbd = add + 1 + 2 * a + i;
    if (tbd >= o.size()) break;
    const float pos = static_cast<float>(s16(o, add + 1 + 2 * i)) / 20.0f;
    // The low three bits are the alignment and the next three the leader: 0x0A is a right tab with
    // dots.
    const unsigned jc = o[tbd] & 7, tlc = (o[tbd] >> 3) & 7;
    word::TabStop stop;
    stop.pos = pos;
    stop.align = jc == 1   ? word::TabAlign::Center
                 : jc == 2 ? word::TabAlign::Right
                 : jc == 3 ? word::TabAlign::Decimal
                 : jc == 4 ? word::TabAlign::Bar
                           : word::TabAlign::Left;
    stop.leader = tlc == 1               ? word::TabLeader::Dot
                  : tlc == 2             ? word::TabLeader::Hyphen
                  : tlc == 3 || tlc == 4 ? word::TabLeader::Underscore
                  : tlc == 5             ? word::TabLeader::MiddleDot
                                         : word::TabLeader::None;
    // An added stop replaces whatever sits at its position, including a Clear entry just made by
    // the same modifier.
    std::erase_if(tabs, [&](const word::TabStop& t) { return std::fabs(t.pos - pos) <= 0.05f; });
    tabs.push_back(stop);
  }
  word::sort_tab_stops(tabs);
  target.tabs = std::move(tabs);
}

}  // namespace

void apply_char_sprm(CharProps& t, const Sprm& s, const CharProps& base, const std::vector<std::string>& fonts) {
  const Bytes o = s.operand;
  switch (s.opcode) {
    case 0x0835: toggle(t.bold, base.bold, s); break;
    case 0x0836: toggle(t.italic, base.italic, s); break;
    case 0x0837: toggle(t.strike, base.strike, s); break;
    case 0x083A: toggle(t.small_caps, base.small_caps, s); break;
    case 0x083B: toggle(t.caps, base.caps, s); break;
    case 0x083C: toggle(t.hidden, base.hidden, s); break;
    case 0x2A0C:
      if (!o.empty() && o[0] <= 16) t.highlight = highlight_of(o[0]);
      break;
    case 0x2A3E:
      if (!o.empty()) t.underline = underline_of(o[0]);
      break;
    case 0x2A42:
      if (!o.empty() && o[0] == 0) t.color = word::Color::automatic();
      else if (!o.empty() && o[0] <= 16) t.color = word::Color::of(ico_color(o[0]));
      break;
    case 0x4845:
      if (o.size() >= 2) {
        const int v = s16(o, 0);
        // Only the sign of the offset counts; its distance is dropped.
        t.vert_align = v < 0 ? word::VertAlign::Subscript : v == 0 ? word::VertAlign::Baseline : word::VertAlign::Superscript;
      }
      break;
    case 0x4A43:
      // The size is in half points, so 24 gives 12 points.
      if (o.size() >= 2) t.size = clampf(static_cast<float>(u16(o, 0)) / 2.0f, 1.0f, 1638.0f);
      break;
    case 0x4A4F:
      if (o.size() >= 2 && u16(o, 0) < fonts.size()) t.font = fonts[u16(o, 0)];
      break;
    case 0x6870:
      if (o.size() >= 3) t.color = word::Color::of(Rgb{o[0], o[1], o[2]});
      break;
    default: break;
  }
}

void apply_para_sprm(ParaProps& t, const Sprm& s) {
  const Bytes o = s.operand;
  // Reads two bytes unchecked, so each case tests the operand's size before calling it.
  auto twips = [&](float lo, float hi) { return clampf(static_cast<float>(s16(o, 0)) / 20.0f, lo, hi); };
  switch (s.opcode) {
    case 0x2403:
    case 0x2461:
      if (!o.empty()) {
        static constexpr word::Align aligns[] = {word::Align::Left, word::Align::Center, word::Align::Right,
                                                 word::Align::Justify, word::Align::Distribute};
        t.align = o[0] < 5 ? aligns[o[0]] : word::Align::Left;
      }
      break;
    case 0x2405:
      // These three flags are only ever switched on here; otherwise the field keeps what it had.
      if (keep_flag(s)) t.keep_lines = true;
      break;
    case 0x2406:
      if (keep_flag(s)) t.keep_next = true;
      break;
    case 0x2407:
      if (keep_flag(s)) t.page_break_before = true;
      break;
    case 0x2640:
      if (!o.empty()) t.outline_level = std::min<std::uint8_t>(o[0], 8);
      break;
    case 0x4455:
      // Character indents are in hundredths: 200 is two characters.
      if (o.size() >= 2) t.indent_right_chars = static_cast<float>(s16(o, 0)) / 100.0f;
      break;
    case 0x4456:
      if (o.size() >= 2) t.indent_left_chars = static_cast<float>(s16(o, 0)) / 100.0f;
      break;
    case 0x4457:
      if (o.size() >= 2) t.indent_first_chars = static_cast<float>(s16(o, 0)) / 100.0f;
      break;
    case 0x6412:
      if (o.size() >= 2) {
        const int line = s16(o, 0);
        word::LineSpacing ls;
        // A second word of 1 makes the first a multiple in 240ths, so 360 is 1.5 lines. Otherwise
        // the sign picks the rule: -240 is exactly 12 points and 240 at least 12.
        if (o.size() >= 4 && s16(o, 2) == 1) {
          ls.rule = word::LineRule::Multiple;
          ls.value = clampf(static_cast<float>(std::abs(line)) / 240.0f, 0.06f, 132.0f);
        } else if (line < 0) {
          ls.rule = word::LineRule::Exactly;
          ls.value = clampf(static_cast<float>(-line) / 20.0f, 0.7f, 1584.0f);
        } else {
          ls.rule = word::LineRule::AtLeast;
          ls.value = std::min(static_cast<float>(line) / 20.0f, 1584.0f);
        }
        t.line_spacing = ls;
      }
      break;
    case 0x840E:
    case 0x845D:
      if (o.size() >= 2) t.indent_right = twips(-1000, 1000);
      break;
    case 0x840F:
    case 0x845E:
      if (o.size() >= 2) t.indent_left = twips(-1000, 1000);
      break;
    case 0x8411:
    case 0x8460:
      if (o.size() >= 2) t.indent_first = twips(-1000, 1000);
      break;
    case 0xA413:
      if (o.size() >= 2) t.space_before = twips(0, 3168);
      break;
    case 0xA414:
      if (o.size() >= 2) t.space_after = twips(0, 3168);
      break;
    case 0xC60D:
    case 0xC615: change_tabs(t, s); break;
    default: break;
  }
}

// Maps a packed modifier's short index to its full opcode. Every opcode listed takes a one-byte
// operand, which is all the packed form can carry.
std::optional<std::uint16_t> prm0_opcode(unsigned isprm) {
  switch (isprm) {
    case 77: return 0x2A0C;
    case 85: return 0x0835;
    case 86: return 0x0836;
    case 87: return 0x0837;
    case 90: return 0x083A;
    case 91: return 0x083B;
    case 92: return 0x083C;
    case 94: return 0x2A3E;
    case 98: return 0x2A42;
    default: return std::nullopt;
  }
}

}  // namespace tavix::docbin

namespace tavix::docbin {

CharProps char_props_from_chpx(Bytes grpprl, const CharProps& base, const std::vector<std::string>& fonts) {
  CharProps out = base;
  walk_sprms(grpprl, [&](const Sprm& s) {
    // Toggles compare with base, not with out, so earlier modifiers in the list don't affect them.
    if (s.sgc() == 2) apply_char_sprm(out, s, base, fonts);
  });
  return out;
}

void apply_piece_prm(CharProps& target, Prm prm, const std::vector<std::string>& prcs,
                     const std::vector<std::string>& fonts) {
  const CharProps empty;
  if (prm.names_list()) {
    // A piece naming a list that doesn't exist adds no formatting.
    if (prm.igrpprl() >= prcs.size()) return;
    walk_sprms(as_bytes(prcs[prm.igrpprl()]), [&](const Sprm& s) {
      if (s.sgc() == 2) apply_char_sprm(target, s, empty, fonts);
    });
    return;
  }
  if (prm.empty()) return;
  if (auto op = prm0_opcode(prm.isprm())) {
    const std::uint8_t value = prm.operand();
    // The operand is a view of the local value, so it must not outlive this call.
    apply_char_sprm(target, Sprm{*op, Bytes(&value, 1)}, empty, fonts);
  }
}

}  // namespace tavix::docbin
