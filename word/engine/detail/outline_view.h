// The outline view's helpers shared by the session routines and the outline
// commands: text hashes of blocks, subtrees, hidden flags, and reading and
// writing the collapsed headings.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::outline_view {

// SipHash-1-3 (both keys 0) of a body paragraph's text and the byte 0xFF;
// none for a table or a block past the end.
std::optional<std::uint64_t> block_text_hash(const Document& doc, std::uint64_t block);
// The end (exclusive) of the subtree of block i: the next block of the same
// or a higher level; i + 1 for body text.
std::uint64_t subtree_end(const std::vector<std::uint8_t>& levels, std::uint64_t i);
// One byte per block, 1 = hidden, under a collapsed set and a show level.
std::vector<std::uint8_t> hidden_flags(const std::vector<std::uint8_t>& levels, const std::set<std::uint64_t>& collapsed,
                                       std::uint8_t show_level);
std::set<std::uint64_t> stored_set(const OutlineState& outline);
// Writes a set back in ascending order with the blocks' current hashes;
// blocks that are not paragraphs are dropped.
void store_set(Session& s, const std::set<std::uint64_t>& set);

}  // namespace tavix::word::outline_view
