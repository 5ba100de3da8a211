/*
 * Keeps a fixed table of label sheet layouts and hands out views into it, by name or as a whole,
 * so callers own nothing and the entries last as long as the program.
 */
#include "word/engine/detail/label_presets.h"

#include <array>

namespace tavix::word {

namespace {

// Millimetres to points, 72 to every 25.4 mm: mm(63.5) gives 180.
constexpr float mm(double v) { return static_cast<float>(v * 72.0 / 25.4); }

// Rows are positional. The sizes add up across the sheet: in letter-3x10, left 13.5 plus two steps
// of 198 plus width 189 is 598.5, leaving 13.5 of a 612 point page.
constexpr std::array<LabelPreset, 9> kPresets{{
    {"letter-3x10", "address", "Letter", 3, 10, 189, 72, 36, 13.5f, 198, 72},
    {"letter-2x10", "address", "Letter", 2, 10, 288, 72, 36, 11.25f, 301.5f, 72},
    {"letter-2x7", "address", "Letter", 2, 7, 288, 96, 60, 11.25f, 301.5f, 96},
    {"letter-2x5", "shipping", "Letter", 2, 5, 288, 144, 36, 11.25f, 301.5f, 144},
    {"letter-4x20", "return", "Letter", 4, 20, 126, 36, 36, 21.6f, 147.6f, 36},
    {"a4-3x7", "address", "A4", 3, 7, mm(63.5), mm(38.1), mm(15.15), mm(7.21), mm(66.04), mm(38.1)},
    {"a4-2x7", "address", "A4", 2, 7, mm(99.1), mm(38.1), mm(15.15), mm(4.65), mm(101.6), mm(38.1)},
    {"a4-3x8", "address", "A4", 3, 8, mm(63.5), mm(33.9), mm(12.9), mm(7.21), mm(66.04), mm(33.9)},
    {"a4-2x4", "shipping", "A4", 2, 4, mm(99.1), mm(67.7), mm(13.1), mm(4.65), mm(101.6), mm(67.7)},
}};

}  // namespace

// The name must match exactly, case included; null when no row has it.
const LabelPreset* label_preset(std::string_view name) {
  for (const LabelPreset& p : kPresets) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::span<const LabelPreset> label_presets() { return kPresets; }

}  // namespace tavix::word
