/*
 * Gives each placed glyph the byte range of the text it stands for, and an order in which to take
 * the glyphs when they do not run left to right. Ranges come from the caller's clusters if all are
 * sound, from text made up out of the glyphs if there is none, and otherwise from a greedy
 * alignment of glyphs with characters. If x never steps back, that is the result. Otherwise shared
 * ranges are split where characters can be matched, and groups of glyphs are sorted by position.
 * Ranges stay indexed by glyph; only the order list is rearranged.
 */
#include "word/pdf/detail/glyph_text.h"

#include "common/text/utf8.h"
#include "word/fonts/text_runs.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace tavix::word::pdf::detail {

namespace {

struct Char {
  char32_t cp = 0;
  // Counted in bytes from the start of the string given to characters(), which may be a slice of
  // the whole text.
  std::uint64_t offset = 0, length = 1;
};

// The characters of UTF-8 text; a byte that starts no well-formed character
// is one character of its own.
std::vector<Char> characters(std::string_view s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode_or_replacement(s, i);
    out.push_back({d.code, i, d.length});
    i += d.length;
  }
  return out;
}

bool boundary(std::string_view s, std::uint64_t i) {
  // The size test must precede the index; the end of the text counts as a boundary.
  return i == 0 || i >= s.size() || !utf8::is_continuation(s[i]);
}
bool readable(std::string_view s, ByteRange r) {
  return r.first <= r.second && r.second <= s.size() && boundary(s, r.first) && boundary(s, r.second);
}
// Unlike readable, this rejects empty ranges.
bool sound(std::string_view s, ByteRange r) { return r.first < r.second && readable(s, r); }

// The total order of floats: -0 before +0, NaNs at the ends.
std::int32_t float_key(float f) {
  const auto bits = std::bit_cast<std::int32_t>(f);
  // Negative floats grow in bits as they fall in value, so they are mirrored: -0 gives -1 and +0
  // gives 0. Integer keys keep the sort's ordering consistent even with NaNs.
  return bits < 0 ? std::int32_t(0x80000000u - std::uint32_t(bits)) - 1 : bits;
}

}  // namespace

GlyphText glyph_text_ranges(const std::vector<layout::PlacedGlyph>& glyphs, std::string_view text,
                            const std::vector<ByteRange>& clusters, const GlyphCharLookup& lookup) {
  GlyphText out;
  const std::size_t g = glyphs.size();
  out.text = std::string(text);
  // One bad cluster discards them all, since the alignment below works on the whole run.
  const bool clusters_usable =
      clusters.size() == g && std::all_of(clusters.begin(), clusters.end(), [&](ByteRange r) { return sound(text, r); });
  if (clusters_usable) {
    out.ranges = clusters;
  } else if (text.empty()) {
    for (const auto& glyph : glyphs) {
      const std::uint64_t start = out.text.size();
      const auto c = lookup(glyph.id);
      // A glyph with no known character becomes a space, so each still gets a range of its own.
      // For "A" and "é" the ranges are 0-1 and 1-3.
      utf8::append(out.text, c ? *c : U' ');
      out.ranges.push_back({start, out.text.size()});
    }
  } else {
    const std::vector<Char> chars = characters(text);
    const auto offset = [&](std::size_t k) { return k < chars.size() ? chars[k].offset : text.size(); };
    std::size_t k = 0;
    for (std::size_t i = 0; i < g; ++i) {
      const std::size_t left_glyphs = g - i, left_chars = chars.size() - k;
      // Gives the current glyph the next n characters and moves k past them.
      const auto take = [&](std::size_t n) {
        out.ranges.push_back({offset(k), offset(k + n)});
        k = std::min(k + n, chars.size());
      };
      const auto previous = [&] { out.ranges.push_back(i > 0 ? out.ranges.back() : ByteRange{offset(k), offset(k)}); };
      if (left_chars == 0) {
        previous();
      } else if (i == g - 1) {
        // The last glyph takes whatever remains, so no character is left without a glyph.
        take(left_chars);
      } else if (left_glyphs == left_chars) {
        take(1);
      } else if (left_glyphs > left_chars) {
        // With glyphs to spare, one that does not match the next character shares the previous
        // range. For "éx" drawn as e, accent, x, the first two both get the bytes of "é".
        const auto c = lookup(glyphs[i].id);
        if (i > 0 && (!c || *c != chars[k].cp)) previous();
        else take(1);
      } else {
        const auto c = lookup(glyphs[i].id);
        if (c && *c == chars[k].cp) {
          take(1);
        } else {
          // The most characters this glyph can take while leaving one for each later glyph. For
          // "ffice" drawn as a ligature, c, e, that is 5 - 3 + 1 = 3; the next glyph's "c" is
          // found at that distance, so the ligature takes "ffi".
          const std::size_t m = left_chars - left_glyphs + 1;
          const auto next = lookup(glyphs[i + 1].id);
          if (!next) {
            take(m);
          } else {
            std::size_t j = 0;
            // The nearest match wins, so the glyph takes no more than it must.
            for (std::size_t t = 1; t + 1 <= m; ++t)
              if (k + t < chars.size() && chars[k + t].cp == *next) {
                j = t;
                break;
              }
            if (j) take(j);
            else if (k + m < chars.size() && chars[k + m].cp == *next) take(m);
            else take(1);
          }
        }
      }
    }
  }

  out.order.resize(g);
  std::iota(out.order.begin(), out.order.end(), 0);
  bool increasing = true;
  // Equal positions count as increasing, so stacked marks do not force a reorder.
  for (std::size_t i = 1; i < g && increasing; ++i) increasing = !(glyphs[i].x < glyphs[i - 1].x);
  if (increasing) return out;

  // Refine stretches of glyphs sharing one range into one character each.
  std::vector<std::optional<ByteRange>> refined(out.ranges.begin(), out.ranges.end());
  const std::string_view attached = out.text;
  for (std::size_t a = 0; a < g;) {
    std::size_t b = a + 1;
    while (b < g && out.ranges[b] == out.ranges[a]) ++b;
    const ByteRange r = out.ranges[a];
    if (b - a >= 2 && readable(attached, r)) {
      const std::vector<Char> cs = characters(attached.substr(r.first, r.second - r.first));
      if (cs.size() == b - a) {
        std::vector<std::optional<std::size_t>> partner(b - a);
        std::vector<bool> taken(cs.size(), false);
        for (std::size_t i = a; i < b; ++i) {
          const auto c = lookup(glyphs[i].id);
          if (!c) continue;
          for (std::size_t t = 0; t < cs.size(); ++t)
            if (!taken[t] && cs[t].cp == *c) {
              partner[i - a] = t;
              taken[t] = true;
              break;
            }
        }
        const auto lonely_glyphs = std::count(partner.begin(), partner.end(), std::nullopt);
        const auto lonely_chars = std::count(taken.begin(), taken.end(), false);
        // A single glyph and a single character left over must belong together. With more left
        // over, the stretch keeps its shared range.
        if (lonely_glyphs == 1 && lonely_chars == 1) {
          const auto gi = std::find(partner.begin(), partner.end(), std::nullopt) - partner.begin();
          const auto ci = std::find(taken.begin(), taken.end(), false) - taken.begin();
          partner[std::size_t(gi)] = std::size_t(ci);
        }
        if (std::none_of(partner.begin(), partner.end(), [](const auto& p) { return !p; }))
          for (std::size_t i = a; i < b; ++i) {
            const Char& c = cs[*partner[i - a]];
            // Offsets in cs count from the start of the slice, hence r.first.
            refined[i] = ByteRange{r.first + c.offset, r.first + c.offset + c.length};
          }
      }
    }
    a = b;
  }
  // Group by the unrefined ranges, groups sorted by their leftmost glyph.
  struct Group {
    std::size_t first = 0, last = 0;
    std::int32_t key = 0;
  };
  std::vector<Group> groups;
  for (std::size_t a = 0; a < g;) {
    std::size_t b = a + 1;
    float key = glyphs[a].x;
    while (b < g && out.ranges[b] == out.ranges[a]) key = std::min(key, glyphs[b++].x);
    groups.push_back({a, b, float_key(key)});
    a = b;
  }
  // A stable sort keeps groups with equal keys in their original order.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.key < y.key; });
  out.order.clear();
  for (const Group& grp : groups) {
    std::vector<std::size_t> members(grp.last - grp.first);
    std::iota(members.begin(), members.end(), grp.first);
    const ByteRange r = out.ranges[grp.first];
    if (members.size() >= 2 && readable(attached, r)) {
      const auto cs = characters(attached.substr(r.first, r.second - r.first));
      // Right-to-left text has its later characters further left, so members go by descending
      // start: 0, 2, 4 become 4, 2, 0. Glyphs that were not refined share a start and keep their
      // order.
      if (std::any_of(cs.begin(), cs.end(), [](const Char& c) { return fonts::is_strong_rtl(c.cp); }))
        std::stable_sort(members.begin(), members.end(), [&](std::size_t x, std::size_t y) {
          const std::uint64_t sx = refined[x] ? refined[x]->first : 0, sy = refined[y] ? refined[y]->first : 0;
          return sx > sy;
        });
    }
    out.order.insert(out.order.end(), members.begin(), members.end());
  }
  // Written back last, since the grouping and the right-to-left test read the shared ranges.
  for (std::size_t i = 0; i < g; ++i)
    if (refined[i]) out.ranges[i] = *refined[i];
  return out;
}

}  // namespace tavix::word::pdf::detail
