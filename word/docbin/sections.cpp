// Sections: the section table and each section's page setup from its
// property modifiers.
#include <algorithm>

#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

// Turns the section table into one record per section, holding the position where it ends and its
// page setup. The table gives each section's end and an offset into the main stream, where a
// length-prefixed modifier list is walked to fill the properties. A table of the wrong shape gives
// an empty result, while an unreadable modifier list leaves that section with its default setup.
std::vector<SectionRecord> read_sections(Bytes word, Bytes table, const Fib& fib) {
  std::vector<SectionRecord> out;
  auto pair = fib.pair(6);
  if (!pair) return out;
  const auto [fc, lcb] = *pair;
  if (!fits(fc, lcb, table.size()) || lcb < 4 || (lcb - 4) % 16 != 0) return out;
  // With n sections there are n + 1 positions of 4 bytes, then n descriptors of 12, so 36 bytes
  // mean 2 sections.
  const std::size_t n = (lcb - 4) / 16;
  Bytes plc = table.subspan(fc, lcb);
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 1024); ++i) {
    SectionRecord rec;
    rec.end_cp = u32(plc, 4 * (i + 1));
    word::SectionProps& p = rec.props;
    // Uses the full n, not the capped loop count, because the descriptors start after all the
    // positions.
    const std::size_t sed = 4 * (n + 1) + 12 * i;
    bool orientation = false;
    if (sed + 12 <= plc.size()) {
      const std::uint64_t sepx = u32(plc, sed + 2);
      if (sepx + 2 <= word.size()) {
        const std::size_t cb = u16(word, sepx);
        if (cb >= 2 && sepx + 2 + cb <= word.size()) {
          walk_sprms(word.subspan(sepx + 2, cb), [&](const Sprm& s) {
            const Bytes o = s.operand;
            // Twentieths of a point become points, so 1440 gives 72, and negative values become 0.
            auto length = [&] { return std::clamp(static_cast<float>(s16(o, 0)) / 20.0f, 0.0f, 1584.0f); };
            switch (s.opcode) {
              case 0x3009: {
                using S = word::SectionStart;
                static constexpr S starts[] = {S::Continuous, S::NextColumn, S::NextPage, S::EvenPage, S::OddPage};
                p.start = o[0] < 5 ? starts[o[0]] : S::NextPage;
                break;
              }
              case 0x300A: p.title_page = o[0] != 0; break;
              case 0x500B: {
                const unsigned v = u16(o, 0);
                // The stored number is one less than the column count: 1 means two columns.
                p.columns.count = v == 0xFFFF ? 44 : std::min(v + 1, 44u);
                break;
              }
              case 0x301D:
                if (o[0] == 1 || o[0] == 2) {
                  p.landscape = o[0] == 2;
                  orientation = true;
                }
                break;
              case 0x9023: p.margin_top = length(); break;
              case 0x9024: p.margin_bottom = length(); break;
              case 0xB017: p.header = length(); break;
              case 0xB018: p.footer = length(); break;
              case 0xB01F: p.page_w = std::max(length(), 7.2f); break;
              case 0xB020: p.page_h = std::max(length(), 7.2f); break;
              case 0xB021: p.margin_left = length(); break;
              case 0xB022: p.margin_right = length(); break;
              case 0xB025: p.gutter = length(); break;
              default: break;
            }
          });
        }
      }
    }
    // Without a valid orientation modifier the page's shape decides, which has to wait until both
    // sizes are read.
    if (!orientation) p.landscape = p.page_w > p.page_h;
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace tavix::docbin
