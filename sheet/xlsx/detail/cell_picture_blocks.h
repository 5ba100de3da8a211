// The two per-block rules of the metadata part that lead a cell's `vm`
// number to its picture: a block of the XLRICHVALUE future metadata names a
// rich value by its index, and a block of the value metadata names a
// future-metadata block through its first `rc` of the rich-value type.
// Neither reports anything: a block that leads nowhere gives none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "sheet/model/objects.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// The `i` of the `rvb` in the block's first `ext` whose uri is the rich-value
// block's (ASCII case ignored); none without one.
std::optional<uint32_t> rich_value_index(const SheetXmlElement& block);

// The picture of a value-metadata block: its first `rc` whose `t` is
// `rich_value_type` (the 1-based position of XLRICHVALUE among the metadata
// types) indexes `future_blocks` by its `v`, and the rich-value index found
// there indexes `pictures`. None when any link is missing.
std::shared_ptr<const CellPicture> value_block_picture(const SheetXmlElement& block, uint32_t rich_value_type,
                                                       std::span<const std::optional<uint32_t>> future_blocks,
                                                       std::span<const std::shared_ptr<const CellPicture>> pictures);

}  // namespace tavix
