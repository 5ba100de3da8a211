// The names ODF gives a floating frame's place (style:horizontal-pos,
// -rel, style:vertical-pos, -rel) against the model's alignments and what
// a frame is placed against; the reader and the writer look them up both
// ways in the same tables.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "word/doc/inline_object.h"

namespace tavix::formats::odt {

template <class T>
using OdtNames = std::pair<std::string_view, T>;

inline constexpr OdtNames<word::FloatAlign> kOdtHorizontalPos[] = {{"left", word::FloatAlign::Start},
                                                                   {"center", word::FloatAlign::Center},
                                                                   {"right", word::FloatAlign::End},
                                                                   {"inside", word::FloatAlign::Inside},
                                                                   {"outside", word::FloatAlign::Outside}};
inline constexpr OdtNames<word::FloatAlign> kOdtVerticalPos[] = {
    {"top", word::FloatAlign::Start}, {"middle", word::FloatAlign::Center}, {"bottom", word::FloatAlign::End}};
// "paragraph" (the column) when none of these.
inline constexpr OdtNames<word::RelativeFrom> kOdtHorizontalRel[] = {
    {"page", word::RelativeFrom::Page},
    {"page-content", word::RelativeFrom::Margin},
    {"page-start-margin", word::RelativeFrom::LeftMargin},
    {"page-end-margin", word::RelativeFrom::RightMargin},
    {"char", word::RelativeFrom::Character}};
// "paragraph" when none of these; the first name of the line is written.
inline constexpr OdtNames<word::RelativeFrom> kOdtVerticalRel[] = {
    {"page", word::RelativeFrom::Page},       {"page-content", word::RelativeFrom::Margin},
    {"line", word::RelativeFrom::Line},       {"char", word::RelativeFrom::Line},
    {"baseline", word::RelativeFrom::Line},   {"text", word::RelativeFrom::Line}};

template <class T, std::size_t N>
std::optional<T> odt_value_named(std::string_view name, const OdtNames<T> (&table)[N]) {
  for (const auto& [n, v] : table)
    if (n == name) return v;
  return std::nullopt;
}

template <class T, std::size_t N>
std::optional<std::string_view> odt_name_of(const T& value, const OdtNames<T> (&table)[N]) {
  for (const auto& [n, v] : table)
    if (v == value) return n;
  return std::nullopt;
}

}  // namespace tavix::formats::odt
