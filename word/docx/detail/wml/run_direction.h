// The direction split of a paragraph's runs before they are written: a run
// whose direction its own properties leave open is cut where the Unicode
// Bidirectional Algorithm changes between left-to-right and right-to-left,
// and each right-to-left piece gets "w:rtl" and, when nothing gives one, a
// complex-script language. Left-to-right pieces refer to the run's own
// properties, so a segment list lives no longer than the paragraph's runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/para.h"
#include "word/doc/styles.h"

namespace tavix {

struct RunSegment {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const word::CharProps* shared = nullptr;  // the run's own properties, unchanged
  std::optional<word::CharProps> owned;     // or a copy with rtl and lang_bidi filled in
  const word::CharProps& props() const { return owned ? *owned : *shared; }
};

// `base_rtl`: the paragraph's effective bidi; `style_has_cs_lang`: the
// paragraph style's effective run properties give lang_bidi.
std::vector<RunSegment> split_runs_by_direction(std::string_view text, std::span<const word::Run> runs,
                                                bool base_rtl, bool style_has_cs_lang,
                                                const word::StyleSheet& styles);

struct SegmentContext {
  const word::Run& run;
  bool cs_lang_given = false;
  std::string_view text;                       // the paragraph's
  std::optional<std::string_view> fallback;  // the paragraph's language by script
};
RunSegment direction_segment_props(std::uint64_t start, std::uint64_t end, bool rtl, const SegmentContext& context);

// "he-IL", "ar-SA", "syr-SY" or "dv-MV" for the first character of those
// scripts in the text.
std::optional<std::string_view> rtl_language_tag(std::string_view text);

}  // namespace tavix
