/*
 * Cuts UTF-8 text into runs of one direction or one script, as byte ranges that join up and cover
 * the whole text. Both splitters work alike: a character with no direction or script of its own
 * never starts a run, so it stays with the run before it or, at the start, joins the first real
 * one.
 */
#include "word/fonts/text_runs.h"
#include "word/fonts/detail/text.h"

#include <cstring>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace tavix::word::fonts {

namespace {

bool all_ascii(std::string_view s) {
  std::size_t i = 0;
  std::uint64_t acc = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    acc |= w;
  }
  // Tail bytes land in the lowest byte of acc, which the mask covers too.
  for (; i < s.size(); ++i) acc |= std::uint8_t(s[i]);
  return (acc & 0x8080808080808080ull) == 0;
}

}  // namespace

bool is_strong_rtl(std::uint32_t cp) {
  auto d = u_charDirection(UChar32(cp));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

std::vector<DirectionRun> split_direction_runs(std::string_view text) {
  std::vector<DirectionRun> out;
  int dir = -1;  // unknown, 0 ltr, 1 rtl
  std::size_t start = 0;
  detail::each_code_point(text, [&](UChar32 c, std::size_t at, std::size_t) {
    auto d = u_charDirection(c);
    int here = d == U_LEFT_TO_RIGHT ? 0 : (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) ? 1 : -1;
    if (here < 0) return;
    if (dir < 0) {
      dir = here;
    } else if (here != dir) {
      // The run ends where the differing character begins, so "abc " keeps its space before Hebrew
      // text.
      out.push_back({start, at, dir == 1});
      start = at;
      dir = here;
    }
  });
  // Empty or wholly neutral text still yields one run, left to right because dir is still -1.
  out.push_back({start, text.size(), dir == 1});
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> split_script_runs(std::string_view text) {
  if (all_ascii(text)) return {{0, text.size()}};
  std::vector<std::pair<std::size_t, std::size_t>> out;
  int script = -1;
  std::size_t start = 0;
  detail::each_code_point(text, [&](UChar32 c, std::size_t at, std::size_t) {
    UErrorCode err = U_ZERO_ERROR;
    int s = uscript_getScript(c, &err);
    if (U_FAILURE(err) || s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN) return;
    // Japanese mixes these scripts with Han within words, so they share its run.
    if (s == USCRIPT_BOPOMOFO || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA) s = USCRIPT_HAN;
    if (script < 0) {
      script = s;
    } else if (s != script) {
      out.emplace_back(start, at);
      start = at;
      script = s;
    }
  });
  out.emplace_back(start, text.size());
  return out;
}

ShapingFeature shaping_feature(std::uint32_t tag, std::uint32_t value) { return {tag, value, 0, 4294967295u}; }

}  // namespace tavix::word::fonts
