// Which tracked-change references of a paragraph mark or a run become
// which WordprocessingML revision elements: the writer writes them, these
// only choose. References beyond the revision table are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"

namespace tavix {

// (revision index, element name) and (revision index, "from" / "to").
using RevisionMark = std::pair<std::uint32_t, std::string_view>;
using MoveMark = std::pair<std::uint32_t, std::string_view>;

// (revision, "w:ins" / "w:del" / "w:moveTo" / "w:moveFrom"), insertion
// first; format revisions give nothing.
std::vector<RevisionMark> paragraph_mark_revision_marks(
    const word::Document& doc, std::optional<std::uint32_t> ins, std::optional<std::uint32_t> del);
// (revision, "from" / "to") of the references that belong to a move,
// deletion first.
std::vector<MoveMark> run_move_marks(const word::Document& doc, std::optional<std::uint32_t> del,
                                     std::optional<std::uint32_t> ins);

}  // namespace tavix
