/*
 * Cuts runs into segments of one text direction and gives right-to-left segments the properties
 * they need. split_runs_by_direction drives it: text without right-to-left characters keeps one
 * segment per run, while other text gets its embedding levels from ICU and is cut wherever the
 * direction changes. direction_segment_props then either points at the run's own properties or
 * builds a changed copy. Segments that only point need the run's properties to outlive them.
 */
#include "word/docx/detail/wml/run_direction.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "common/text/utf8.h"
#include "word/doc/text_boundaries.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

namespace dd = docx_detail;

namespace {

// The tag follows from the Unicode block, not the language, so Persian text in the Arabic block
// also gives "ar-SA".
std::optional<std::string_view> script_tag(char32_t c) {
  if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "he-IL";
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
      (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
    return "ar-SA";
  if (c >= 0x0700 && c <= 0x074F) return "syr-SY";
  if (c >= 0x0780 && c <= 0x07BF) return "dv-MV";
  return std::nullopt;
}

// Only the part before the first separator counts: "ar-EG" and "ar_EG" both compare as "ar".
// Without a separator the whole tag is compared.
bool rtl_primary_subtag(std::string_view lang) {
  const std::size_t cut = lang.find_first_of("-_");
  const std::string primary = dd::ascii_lowered(lang.substr(0, cut));
  static constexpr std::string_view two[] = {"he", "iw", "yi", "ar", "fa", "ur", "ps", "sd", "ug", "dv", "ku"};
  if (primary.size() == 2) return std::find(std::begin(two), std::end(two), primary) != std::end(two);
  return primary == "ckb" || primary == "syr";
}

bool is_char_boundary(std::string_view text, std::uint64_t at) {
  if (at == text.size()) return true;
  return at < text.size() && !utf8::is_continuation(text[at]);
}

// One embedding level per byte of the text (that of the character the byte
// belongs to), the paragraph level given; empty when the analysis fails.
std::vector<UBiDiLevel> byte_levels(std::string_view text, bool base_rtl) {
  std::u16string units;
  std::vector<std::size_t> unit_of_byte(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const dd::Utf8Char c = dd::decode_utf8(text, i);
    // Each byte of a character points at the first UTF-16 unit about to be added for it, so a
    // surrogate pair is looked up by its high half.
    for (std::size_t k = 0; k < c.len; ++k) unit_of_byte[i + k] = units.size();
    if (c.ch == 0x09 || c.ch == 0x0B || c.ch == 0x1F) {
      // Segment separators are neutrals like U+FFFC for the rules wanted
      // here, but the line rule L1 would put them at the paragraph level.
      units.push_back(u'\uFFFC');
    } else if (c.ch > 0xFFFF) {
      // For U+10800 the offset is 0x800, which gives the pair D802 DC00.
      units.push_back(char16_t(0xD800 + ((c.ch - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((c.ch - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(c.ch));
    }
    i += c.len;
  }
  // The line rule L1 of the algorithm (trailing white space to the
  // paragraph level) is not wanted here: a neutral object character after
  // the text keeps trailing white space from being the line's end.
  units.push_back(u'\uFFFC');
  // ICU takes lengths as int32_t, so longer text is refused before the casts below.
  if (units.size() > std::size_t(INT32_MAX)) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(int32_t(units.size()), 0, &status), ubidi_close);
  if (U_FAILURE(status)) return {};
  ubidi_setPara(bidi.get(), units.data(), int32_t(units.size()), base_rtl ? 1 : 0, nullptr, &status);
  if (U_FAILURE(status)) return {};
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
  if (U_FAILURE(status) || !levels) return {};
  std::vector<UBiDiLevel> out(text.size());
  // The levels belong to the ICU object, which is closed on return, so they are copied out. The
  // extra unit at the end has no byte and drops away.
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = levels[unit_of_byte[i]];
  return out;
}

}  // namespace

// The first character of a known script decides: Hebrew followed by Arabic gives "he-IL".
std::optional<std::string_view> rtl_language_tag(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const dd::Utf8Char c = dd::decode_utf8(text, i);
    if (c.valid)
      if (auto tag = script_tag(c.ch)) return tag;
    i += c.len;
  }
  return std::nullopt;
}

RunSegment direction_segment_props(std::uint64_t start, std::uint64_t end, bool rtl, const SegmentContext& context) {
  RunSegment seg;
  seg.start = start;
  seg.end = end;
  const word::CharProps& own = *context.run.props;
  if (!rtl) {
    seg.shared = &own;
    return seg;
  }
  std::optional<std::string> lang;
  if (!context.cs_lang_given) {
    // The language is sought in order: the run's own if it is written right to left, then the
    // segment's letters, then the fallback taken from the whole text. The last serves segments of
    // only spaces or punctuation.
    if (own.lang && rtl_primary_subtag(*own.lang)) {
      lang = *own.lang;
    } else if (start <= end && end <= context.text.size()) {
      if (auto tag = rtl_language_tag(context.text.substr(start, end - start))) lang = std::string(*tag);
    }
    if (!lang && context.fallback) lang = std::string(*context.fallback);
  }
  word::CharProps copy = own;
  if (!copy.rtl) copy.rtl = true;
  if (lang && !copy.lang_bidi) copy.lang_bidi = lang;
  // The old state gets the same additions, so that the added direction and language do not
  // themselves look like part of the tracked change.
  if (copy.fmt_change) {
    word::CharProps& old = copy.fmt_change->old;
    if (!old.rtl) old.rtl = true;
    if (lang && !old.lang_bidi) old.lang_bidi = lang;
  }
  seg.owned = std::move(copy);
  return seg;
}

std::vector<RunSegment> split_runs_by_direction(std::string_view text, std::span<const word::Run> runs, bool base_rtl,
                                                bool style_has_cs_lang, const word::StyleSheet& styles) {
  std::vector<RunSegment> out;
  out.reserve(runs.size());
  std::uint64_t at = 0;
  if (!word::contains_rtl(text)) {
    for (const word::Run& run : runs) {
      RunSegment seg;
      seg.start = at;
      seg.end = at + run.len;
      seg.shared = &*run.props;
      out.push_back(std::move(seg));
      at += run.len;
    }
    return out;
  }
  const std::vector<UBiDiLevel> levels = byte_levels(text, base_rtl);
  // Odd levels run right to left. When the analysis failed the levels are empty, and each byte
  // counts as left to right.
  const auto rtl_at = [&](std::uint64_t byte) { return byte < levels.size() && (levels[byte] & 1) != 0; };
  const std::optional<std::string_view> fallback = rtl_language_tag(text);
  for (const word::Run& run : runs) {
    const std::uint64_t start = at, end = at + run.len;
    at = end;
    const word::CharProps& props = *run.props;
    // Such runs pass through whole: those whose end wraps around or lies past the text, those that
    // start or end inside a character, and those that already set a direction.
    if (end < start || end > text.size() || !is_char_boundary(text, start) || !is_char_boundary(text, end) || props.rtl) {
      RunSegment seg;
      seg.start = start;
      seg.end = end;
      seg.shared = &props;
      out.push_back(std::move(seg));
      continue;
    }
    bool given = props.lang_bidi.has_value() || style_has_cs_lang;
    // A complex-script language anywhere in the style chain also counts as given, and keeps a
    // guessed one from overriding it.
    if (!given && props.style)
      for (const word::Style* s : styles.based_on_chain(*props.style))
        if (s->chr.lang_bidi) given = true;
    const SegmentContext context{run, given, text, fallback};
    if (start == end) {
      out.push_back(direction_segment_props(start, start, false, context));
      continue;
    }
    // Two Latin letters followed by two Hebrew ones in a left-to-right paragraph take bytes 0 to 6
    // and give the segments 0..2 and 2..6.
    std::uint64_t seg_start = start;
    std::optional<bool> previous;
    for (std::uint64_t i = start; i < end;) {
      const bool rtl = rtl_at(i);
      if (previous && *previous != rtl) {
        out.push_back(direction_segment_props(seg_start, i, *previous, context));
        seg_start = i;
      }
      previous = rtl;
      i += dd::decode_utf8(text, std::size_t(i)).len;
    }
    // The loop closes a segment only at a change of direction, so the last one is added here.
    out.push_back(direction_segment_props(seg_start, end, previous.value_or(false), context));
  }
  return out;
}

}  // namespace tavix
