/*
 * Turns the engine's conditional-format results into the fills, colours, bars and icons the grid
 * draws, and keeps the statistics behind them per block. A block asks CfCaches for an evaluator,
 * which renews the block's entry when it is out of date; the evaluator is then called cell by cell
 * and converts each result through cf_result and icon_look. Evaluators refer to the cache and
 * workbook without owning them, so they must not outlive either.
 */
#include "src/grid/cond_formats.h"

#include <algorithm>

namespace tavix::grid {

namespace {

constexpr uint32_t rgb_of(Rgb8 c) noexcept { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b}; }

constexpr uint32_t kIconRed = 0xD9383A;
constexpr uint32_t kIconYellow = 0xE8B21A;
constexpr uint32_t kIconGreen = 0x2E8B3E;
constexpr uint32_t kIconGray = 0x7F7F7F;

// A block's cache is dropped once it is this old, so rules about today
// follow the clock.
constexpr auto kCacheLifetime = std::chrono::seconds(60);
// More cached blocks than this and the ones not drawn lately go: a page
// never shows so many workbook blocks at once.
constexpr std::size_t kMaxCachedBlocks = 64;

}  // namespace

// Sets `present` even when the result carries no visible change. An automatic font colour counts
// as none and leaves `font_colour` as it was.
CfResult cf_result(const CondFormatResult& r) {
  CfResult out;
  out.present = true;
  if (r.style) {
    out.fill = r.style->fill;
    if (!r.style->font.color.is_auto()) out.font_colour = r.style->font.color;
    out.bold = r.style->font.bold;
    out.italic = r.style->font.italic;
  }
  if (r.color_scale) out.background = rgb_of(*r.color_scale);
  if (r.data_bar) out.data_bar = CfResult::DataBar{r.data_bar->length, rgb_of(r.data_bar->color)};
  if (r.icon) out.icon = icon_look(r.icon->set, r.icon->index);
  out.hide_value = r.hide_value;
  return out;
}

// The position in the set, from 0 to 1, picks colour and direction, so sets of different sizes
// share one rule. An index past the end is taken as the last icon; the set size must be at least
// 2, as n - 1 is a divisor.
CfResult::Icon icon_look(std::string_view set, uint32_t index) {
  using Shape = CfResult::Icon::Shape;
  const uint32_t n = icon_set_size(set);
  const uint32_t i = std::min(index, n - 1);
  const float t = static_cast<float>(i) / static_cast<float>(n - 1);  // 0 lowest .. 1 highest
  auto contains = [&](std::string_view part) { return set.find(part) != std::string_view::npos; };
  // The limits lie just above 1/3 and 2/3, so a set of four gives red, red, yellow, green, and a
  // set of three red, yellow, green.
  const uint32_t traffic = t < 0.34f ? kIconRed : t < 0.67f ? kIconYellow : kIconGreen;
  CfResult::Icon icon;
  icon.rgb = traffic;
  if (contains("Arrows")) {
    icon.shape = Shape::Arrow;
    // Five arrows get -90, -45, 0, 45 and 90 degrees.
    icon.degrees = -90.0f + 180.0f * t;  // down, then round through right, to up
    if (contains("Gray")) icon.rgb = kIconGray;
  } else if (contains("Triangles")) {
    icon.shape = i == 0 ? Shape::Arrow : i + 1 == n ? Shape::Arrow : Shape::Dash;
    icon.degrees = i == 0 ? -90.0f : 90.0f;
  } else if (contains("Flags")) {
    icon.shape = Shape::Flag;
  } else if (contains("RedToBlack")) {
    // The lowest icon is black and the highest has red 204; in a set of four, index 1 gives 68.
    const auto red = static_cast<uint32_t>(std::clamp(t * 204.0f + 0.5f, 0.0f, 255.0f));
    icon.rgb = red << 16;
  } else if (contains("Rating") || contains("Quarters") || contains("Boxes") || contains("Stars")) {
    // Levels of one colour: a fuller icon is a darker blue.
    const auto level = static_cast<uint32_t>(std::clamp(220.0f - t * 170.0f + 0.5f, 0.0f, 255.0f));
    // The level falls from 220 at the lowest icon to 50 at the highest, so the colour goes from
    // 0x6EDCE0 to 0x1932E0.
    icon.rgb = (level / 2 << 16) | (level << 8) | 0xE0;
  }
  return icon;
}

// A height of 20 gives 14; below 14 the side stays at 8, above 22 at 16.
float icon_side(float height) noexcept { return std::clamp(height - 6, 8.0f, 16.0f); }

CfEvaluator cf_evaluator(CondFormatStatsCache& cache, const Workbook& workbook) {
  return [&cache, &workbook](std::size_t sheet_index, const Sheet& sheet, uint32_t row, uint32_t col) {
    if (sheet.cond_formats.empty()) return CfResult{};
    const std::optional<CondFormatResult> got =
        evaluate_cell_conditional_formats(cache, workbook, sheet_index, row, col);
    return got ? cf_result(*got) : CfResult{};
  };
}

CfEvaluator CfCaches::evaluator(Slot slot, const doc::CompositeDocument& document, std::size_t sheet_index,
                                Clock::time_point now) {
  const Workbook& workbook = document.workbook();
  // A change in any part of the key, such as a new document version or another sheet at the same
  // index, makes the stored statistics stale.
  const Key key{&workbook, document.window().version, sheet_index, workbook.sheet(sheet_index)};
  auto found = entries_.find(slot);
  // A `now` earlier than the entry's time also renews it; its negative age would otherwise pass as
  // fresh.
  if (found == entries_.end() || !(found->second.key == key) || now - found->second.made >= kCacheLifetime ||
      now < found->second.made) {
    // Only a new slot can grow the map. Expired entries go first, and if that frees nothing all
    // are dropped, which also ends the use of evaluators handed out for them.
    if (found == entries_.end() && entries_.size() >= kMaxCachedBlocks) {
      std::erase_if(entries_, [&](const auto& e) { return now - e.second.made >= kCacheLifetime; });
      if (entries_.size() >= kMaxCachedBlocks) entries_.clear();
    }
    Entry& e = entries_[slot];
    e.key = key;
    e.made = now;
    e.cache = CondFormatStatsCache();
    ++renewals_;
    // Looked up again because `found` is still the end iterator when the slot is new.
    found = entries_.find(slot);
  }
  return cf_evaluator(found->second.cache, workbook);
}

}  // namespace tavix::grid
