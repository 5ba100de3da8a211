// The working state of one paragraph's shaping, and the steps that fill it:
// style runs, font choice per character, run shaping and unbreakable texts.
#pragma once

#include "word/fonts/text_runs.h"
#include "word/layout/layout.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix::word::layout::detail {

using SharedChar = std::shared_ptr<const ResolvedChar>;

struct ShapingState {
  std::vector<StyleRun> styles;
  std::vector<Glyph> glyphs;
  std::vector<Cluster> clusters;
  std::vector<std::uint8_t> levels;  // empty: none
  std::vector<AtomicText> shown;
  const Settings* settings = nullptr;
  std::uint8_t numeral_mode = 0;
  struct Candidate {
    std::uint32_t index = 0;
    bool small_caps = false;
  };
  std::unordered_map<std::uint64_t, std::vector<Candidate>> style_index;
};

// Where the levels of a run come from.
enum class LevelSource : std::uint8_t { State, Given, None };

std::uint32_t intern_run_font(ShapingState& state, const SharedChar& props, const FontFace* face, bool small_caps);
void shape_run_fonts(ShapingState& state, std::string_view text, std::uint64_t base, const SharedChar& props,
                     LevelSource source, const std::vector<std::uint8_t>* given = nullptr);
void shape_atomic_text(ShapingState& state, std::string_view text, std::uint64_t start, std::uint64_t end,
                       const SharedChar& props);
// Several texts in one unbreakable cluster at least `min_width` wide, each
// aligned in it (0 left, 1 centre, else right) and moved by `dy`; returns
// the cluster's index.
std::size_t shape_aligned_pieces(ShapingState& state, const std::vector<std::string>& pieces, std::uint64_t start,
                                 std::uint64_t end, const SharedChar& props, float min_width, float dy,
                                 std::uint8_t alignment);
std::string map_run_font_name(const std::vector<std::string>& roman_fonts, std::string_view name);
char32_t substitute_digit(char32_t c, bool context_rtl, std::uint8_t numeral_mode);

// One glyph as the shaper gives it, in font units.
struct GlyphRecord {
  std::uint64_t cluster = 0;  // byte offset in the shaped text
  std::uint32_t gid = 0;
  std::int32_t x_advance = 0, x_offset = 0, y_offset = 0;
};
// An OpenType feature over the whole text (`fonts::shaping_feature`).
using Feature = fonts::ShapingFeature;
// Shapes `text` with `face` in one direction, cut into script runs; the
// records come back in logical order.
std::vector<GlyphRecord> shape_text_directed(const FontFace& face, std::string_view text,
                                             const std::vector<Feature>& features, bool rtl);

// Grid snapping or automatic spacing of East Asian text; appends to
// `auto_space` the space added after clusters.
void east_asian_spacing(ShapingState& state, std::string_view text, const ResolvedPara& rp, const DocGridMetrics& grid,
                        std::vector<std::pair<std::uint64_t, float>>& auto_space);

HyphenGlyph hyphen_glyph(const std::vector<StyleRun>& styles, std::uint32_t style,
                         std::vector<HyphenGlyph>& cache);

}  // namespace tavix::word::layout::detail
