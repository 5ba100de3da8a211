/*
 * Builds, cleans and queries the outline of text items behind a SmartArt graphic, and matches
 * typed names to layouts and colours. The tree itself is not stored: a parent or a range of
 * sub-items is worked out from the order of the items and their levels, so reordering items or
 * changing a level changes the tree.
 */
#include "word/doc/smart_art.h"

#include <algorithm>
#include <array>

#include "word/doc/links.h"
#include "word/doc/text_filters.h"

namespace tavix::word {
namespace {

// Indexed by the enum value and paired with the enum names by position in
// `parse_smart_art_layout`, so the order must stay that of `SmartArtLayout`.
constexpr std::array<std::string_view, 8> kLayoutDisplayNames = {
    "Basic List", "Basic Process", "Basic Cycle", "Hierarchy", "Basic Pyramid", "Basic Radial", "Basic Matrix",
    "Basic Venn"};

std::vector<SmartArtItem> item_list(std::initializer_list<std::pair<std::string_view, std::uint8_t>> list) {
  std::vector<SmartArtItem> out;
  out.reserve(list.size());
  for (const auto& [text, level] : list) out.push_back({std::string(text), level});
  return out;
}

}  // namespace

std::string_view smart_art_layout_display_name(SmartArtLayout layout) {
  return kLayoutDisplayNames[static_cast<std::size_t>(layout)];
}

SmartArtSpec SmartArtSpec::sample(SmartArtLayout layout) {
  SmartArtSpec spec;
  spec.layout = layout;
  // There is no default case: a layout added to the enum without a case here would start with an
  // empty item list.
  switch (layout) {
    case SmartArtLayout::BasicList:
      spec.items = item_list({{"Ideas", 0}, {"Notes", 0}, {"Drafts", 0}, {"Edits", 0}, {"Final", 0}});
      break;
    case SmartArtLayout::Process:
    case SmartArtLayout::Cycle:
      spec.items = item_list({{"Plan", 0}, {"Build", 0}, {"Test", 0}, {"Ship", 0}});
      break;
    case SmartArtLayout::Hierarchy:
      // Levels 0, 1, 2, 1, 2, 2 put Sketches under Design, and Code and Tests under Build, with
      // Lead as the root.
      spec.items = item_list({{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}});
      break;
    case SmartArtLayout::Pyramid:
    case SmartArtLayout::Venn:
      spec.items = item_list({{"People", 0}, {"Process", 0}, {"Tools", 0}});
      break;
    case SmartArtLayout::Radial:
      spec.items = item_list({{"Goal", 0}, {"Plan", 1}, {"Build", 1}, {"Test", 1}, {"Ship", 1}});
      break;
    case SmartArtLayout::Matrix:
      spec.items = item_list({{"Strengths", 0}, {"Weaknesses", 0}, {"Chances", 0}, {"Risks", 0}});
      break;
  }
  return spec;
}

SmartArtSpec SmartArtSpec::normalized() && {
  if (items.size() > SMART_ART_MAX_ITEMS) items.resize(SMART_ART_MAX_ITEMS);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].text = clean_smart_art_text(items[i].text);
    if (i == 0) {
      items[i].level = 0;
    } else {
      // The previous level is already corrected, so the pass must run front to back: levels 3, 5,
      // 2 become 0, 1, 2.
      const unsigned deeper = items[i - 1].level + 1u;
      items[i].level = static_cast<std::uint8_t>(std::min({unsigned{items[i].level}, deeper, unsigned{SMART_ART_MAX_LEVEL}}));
    }
  }
  return std::move(*this);
}

std::optional<SmartArtLayout> parse_smart_art_layout(std::string_view name) {
  const std::string key = strip_spaces_and_separators(name);
  // Needs its own test because neither "basicList" nor "BasicList" equals the bare word.
  if (eq_ignore_ascii_case_long(key, "list")) return SmartArtLayout::BasicList;
  const auto& names = EnumNames<SmartArtLayout>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (eq_ignore_ascii_case_long(key, names[i]) || eq_ignore_ascii_case_long(key, remove_spaces(kLayoutDisplayNames[i]))) {
      return static_cast<SmartArtLayout>(i);
    }
  }
  return std::nullopt;
}

std::optional<SmartArtColors> parse_smart_art_colors(std::string_view name) {
  const std::string key = strip_spaces_and_separators(name);
  const auto& names = EnumNames<SmartArtColors>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (eq_ignore_ascii_case_long(key, names[i])) return static_cast<SmartArtColors>(i);
  }
  return std::nullopt;
}

// Stops at the first item that is not deeper than `index`. With levels 0, 1, 2, 1, index 0 gives
// (1, 4) and index 1 gives (2, 3); an item without sub-items gives an empty range just after
// itself.
std::pair<std::size_t, std::size_t> smart_art_subtree(std::span<const SmartArtItem> items, std::size_t index) {
  if (index >= items.size()) return {0, 0};
  std::size_t end = index + 1;
  while (end < items.size() && items[end].level > items[index].level) ++end;
  return {index + 1, end};
}

// `stack[k]` holds the latest item placed at depth k. Levels 0, 1, 2, 1 give the parents none, 0,
// 1, 0.
std::vector<std::optional<std::size_t>> smart_art_parents(std::span<const SmartArtItem> items) {
  std::vector<std::optional<std::size_t>> parents;
  parents.reserve(items.size());
  std::vector<std::size_t> stack;
  std::size_t depth = 0;
  for (std::size_t j = 0; j < items.size(); ++j) {
    const std::size_t level = items[j].level;
    // Capping at `depth` keeps `stack[e - 1]` within the open branch and makes `e` at most one
    // past the end of the stack.
    const std::size_t e = std::min(level, depth);
    parents.push_back(level > 0 && depth > 0 ? std::optional<std::size_t>(stack[e - 1]) : std::nullopt);
    if (e == stack.size()) {
      stack.push_back(j);
    } else {
      stack[e] = j;
    }
    // Deeper entries stay in the stack but are closed by this: they are overwritten before they
    // could be read.
    depth = e + 1;
  }
  return parents;
}

std::vector<SmartArtItem> smart_art_items_from_texts(std::span<const std::string_view> texts, std::uint8_t level) {
  std::vector<SmartArtItem> out;
  out.reserve(texts.size());
  for (std::string_view t : texts) out.push_back({std::string(t), level});
  return out;
}

}  // namespace tavix::word
