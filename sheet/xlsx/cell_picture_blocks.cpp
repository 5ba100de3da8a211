/*
 * Follows the blocks of the workbook metadata to cell pictures: one function reads a rich-value
 * index out of a future-metadata block, the other takes a value-metadata block through those
 * indexes to a shared picture. A broken link gives an empty result, not an error.
 */
#include "sheet/xlsx/detail/cell_picture_blocks.h"

#include <string_view>

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

namespace tavix {

namespace {

constexpr std::string_view kRichValueBlockUri = "{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}";

// An unsigned 32-bit decimal: one leading "+" at most, one to ten digits,
// within the 32-bit range.
std::optional<uint32_t> block_number(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  std::string_view s = trim_unicode(*raw);
  if (s.starts_with('+')) s.remove_prefix(1);
  // Ten digits stay far below the 64-bit range, so the sum cannot overflow before the 32-bit
  // check.
  if (s.empty() || s.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<uint32_t> rich_value_index(const SheetXmlElement& block) {
  const SheetXmlElement* ext = sheet_elements::extension_with_uri(block, kRichValueBlockUri);
  const SheetXmlElement* rvb = ext != nullptr ? ext->child("rvb") : nullptr;
  return rvb != nullptr ? rvb->attr_u32("i") : std::nullopt;
}

std::shared_ptr<const CellPicture> value_block_picture(const SheetXmlElement& block, uint32_t rich_value_type,
                                                       std::span<const std::optional<uint32_t>> future_blocks,
                                                       std::span<const std::shared_ptr<const CellPicture>> pictures) {
  for (const SheetXmlElement& rc : block.children) {
    // An unreadable type is an empty optional, which never equals a number, so such a record is
    // passed over.
    if (rc.name != "rc" || block_number(rc.attr_text("t")) != rich_value_type) continue;
    const std::optional<uint32_t> v = block_number(rc.attr_text("v"));
    // The first record of the wanted type decides: a bad index here ends the search.
    if (!v || *v >= future_blocks.size()) return nullptr;
    const std::optional<uint32_t> index = future_blocks[*v];
    if (!index || *index >= pictures.size()) return nullptr;
    return pictures[*index];
  }
  return nullptr;
}

}  // namespace tavix
