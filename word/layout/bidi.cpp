// Embedding levels by the Unicode bidirectional algorithm (ICU's ubidi,
// which works on UTF-16: levels are carried back to every UTF-8 byte), and
// the visual order of a line from its levels.

#include "word/layout/layout.h"
#include "word/layout/detail/text.h"
#include "word/fonts/text_runs.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>

namespace tavix::word::layout {

// Gives one level per byte of text, or an empty vector when the text is empty or is left-to-right
// without a strong right-to-left character. Callers must take empty as nothing to reorder.
std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl) {
  if (text.empty()) return {};
  if (!rtl) {
    bool any = false;
    for (std::size_t i = 0; i < text.size() && !any;) {
      auto d = detail::decode(text, i);
      any = fonts::is_strong_rtl(std::uint32_t(d.c));
      i += d.len;
    }
    if (!any) return {};
  }
  // UTF-16 copy with, per unit, the byte where its character starts.
  std::vector<UChar> units;
  std::vector<std::uint32_t> unit_byte;
  units.reserve(text.size());
  unit_byte.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto d = detail::decode(text, i);
    if (d.c >= 0x10000) {
      // For example U+1F600: 0xF600 remains after the subtraction, giving 0xD83D and 0xDE00. Both
      // units record the same starting byte.
      units.push_back(UChar(0xD800 + ((d.c - 0x10000) >> 10)));
      units.push_back(UChar(0xDC00 + ((d.c - 0x10000) & 0x3FF)));
      unit_byte.push_back(std::uint32_t(i));
      unit_byte.push_back(std::uint32_t(i));
    } else {
      units.push_back(UChar(d.c));
      unit_byte.push_back(std::uint32_t(i));
    }
    i += d.len;
  }
  const std::uint8_t base = rtl ? 1 : 0;
  // Filled with the paragraph's level first, so an ICU failure below still returns a full set of
  // levels.
  std::vector<std::uint8_t> out(text.size(), base);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(std::int32_t(units.size()), 0, &status),
                                               ubidi_close);
  if (U_FAILURE(status) || !bidi) return out;
  // ICU keeps a pointer to the units instead of copying them, so they must outlive bidi.
  ubidi_setPara(bidi.get(), units.data(), std::int32_t(units.size()), base, nullptr, &status);
  if (U_FAILURE(status)) return out;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
  if (U_FAILURE(status) || !levels) return out;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (u > 0 && unit_byte[u - 1] == unit_byte[u]) continue;  // low surrogate: same character
    std::size_t next = u + 1;
    while (next < units.size() && unit_byte[next] == unit_byte[u]) ++next;
    const std::size_t e = next < units.size() ? unit_byte[next] : text.size();
    // Gives all bytes of a character its level; the mask drops ICU's override flag from the top
    // bit.
    std::fill(out.begin() + std::ptrdiff_t(unit_byte[u]), out.begin() + std::ptrdiff_t(e),
              std::uint8_t(levels[u] & 0x7F));
  }
  return out;
}

// Returns the logical index for each visual position, left to right.
std::vector<std::uint64_t> reorder_line_levels(const std::vector<std::uint8_t>& levels) {
  const std::size_t n = levels.size();
  std::vector<std::uint64_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // 256 lies above any 8-bit level, so it marks that no odd level was found.
  int lowest_odd = 256, highest = 0;
  for (auto l : levels) {
    if (l & 1) lowest_odd = std::min<int>(lowest_odd, l);
    highest = std::max<int>(highest, l);
  }
  if (lowest_odd == 256) return order;
  // Reverses runs from the highest level down to the lowest odd one. Levels 0 1 2 2 1 0 give 0 1 3
  // 2 4 5 after level 2 and 0 4 2 3 1 5 after level 1, so the inner pair reads forwards again.
  for (int level = highest; level >= lowest_odd; --level) {
    std::size_t i = 0;
    while (i < n) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < n && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
      i = j;
    }
  }
  return order;
}

}  // namespace tavix::word::layout
