// Finding and rewriting style references in blocks (paragraph style, mark
// style and run styles), descending into tables down to the nesting limit.
// Used when a style is renamed or deleted. Ids compare byte for byte.
#pragma once

#include "word/doc/block_fwd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::word {

bool block_uses_style(const Block& block, std::string_view id, std::uint32_t depth);

// Renames (or, with no replacement, removes) the references; gives the number
// of paragraphs changed. Blocks inside tables are made private only when
// they use the style, so unchanged cells stay shared with other copies.
std::size_t block_replace_style(Block& block, std::string_view id,
                                const std::optional<std::string>& replacement,
                                std::uint32_t depth);

}  // namespace tavix::word
