// The names the styles part gives fill patterns, border line styles and
// alignments: the reader turns them into values, the writer values into
// them, so that both go by one list. A value with no name here (no fill, no
// line, general or bottom alignment) is written by leaving it out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/model/style.h"

namespace tavix::style_names {

struct NamedValue {
  std::string_view name;
  uint8_t value;
};

// The value of `name`; none for an absent or unlisted name.
template <class E, std::size_t N>
std::optional<E> value_of(const std::array<NamedValue, N>& table, std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  for (const NamedValue& nv : table)
    if (nv.name == *name) return E(nv.value);
  return std::nullopt;
}

// The name of `value`; empty for a value with none.
template <class E, std::size_t N>
std::string_view name_of(const std::array<NamedValue, N>& table, E value) {
  for (const NamedValue& nv : table)
    if (nv.value == uint8_t(value)) return nv.name;
  return {};
}

inline constexpr std::array<NamedValue, 18> kFillPatternNames{{
    {"solid", uint8_t(FillPattern::Solid)},
    {"mediumGray", uint8_t(FillPattern::Gray50)},
    {"darkGray", uint8_t(FillPattern::Gray75)},
    {"lightGray", uint8_t(FillPattern::Gray25)},
    {"gray125", uint8_t(FillPattern::Gray125)},
    {"gray0625", uint8_t(FillPattern::Gray0625)},
    {"darkHorizontal", uint8_t(FillPattern::DarkHorizontal)},
    {"darkVertical", uint8_t(FillPattern::DarkVertical)},
    {"darkDown", uint8_t(FillPattern::DarkDown)},
    {"darkUp", uint8_t(FillPattern::DarkUp)},
    {"darkGrid", uint8_t(FillPattern::DarkGrid)},
    {"darkTrellis", uint8_t(FillPattern::DarkTrellis)},
    {"lightHorizontal", uint8_t(FillPattern::LightHorizontal)},
    {"lightVertical", uint8_t(FillPattern::LightVertical)},
    {"lightDown", uint8_t(FillPattern::LightDown)},
    {"lightUp", uint8_t(FillPattern::LightUp)},
    {"lightGrid", uint8_t(FillPattern::LightGrid)},
    {"lightTrellis", uint8_t(FillPattern::LightTrellis)},
}};

inline constexpr std::array<NamedValue, 13> kLineStyleNames{{
    {"thin", uint8_t(BorderLineStyle::Thin)},
    {"medium", uint8_t(BorderLineStyle::Medium)},
    {"thick", uint8_t(BorderLineStyle::Thick)},
    {"dashed", uint8_t(BorderLineStyle::Dashed)},
    {"dotted", uint8_t(BorderLineStyle::Dotted)},
    {"double", uint8_t(BorderLineStyle::Double)},
    {"hair", uint8_t(BorderLineStyle::Hair)},
    {"mediumDashed", uint8_t(BorderLineStyle::MediumDashed)},
    {"dashDot", uint8_t(BorderLineStyle::DashDot)},
    {"mediumDashDot", uint8_t(BorderLineStyle::MediumDashDot)},
    {"dashDotDot", uint8_t(BorderLineStyle::DashDotDot)},
    {"mediumDashDotDot", uint8_t(BorderLineStyle::MediumDashDotDot)},
    {"slantDashDot", uint8_t(BorderLineStyle::SlantDashDot)},
}};

inline constexpr std::array<NamedValue, 7> kHorizontalNames{{
    {"left", uint8_t(HAlign::Left)},
    {"center", uint8_t(HAlign::Center)},
    {"right", uint8_t(HAlign::Right)},
    {"fill", uint8_t(HAlign::Fill)},
    {"justify", uint8_t(HAlign::Justify)},
    {"centerContinuous", uint8_t(HAlign::CenterAcross)},
    {"distributed", uint8_t(HAlign::Distributed)},
}};

inline constexpr std::array<NamedValue, 4> kVerticalNames{{
    {"top", uint8_t(VAlign::Top)},
    {"center", uint8_t(VAlign::Center)},
    {"justify", uint8_t(VAlign::Justify)},
    {"distributed", uint8_t(VAlign::Distributed)},
}};

}  // namespace tavix::style_names
