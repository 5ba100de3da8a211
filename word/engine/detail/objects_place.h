// Searches of the laid-out pages for an anchor near a page point: the
// paragraph under a point, and the start of the line nearest a height.
#pragma once

#include <cstdint>
#include <optional>

#include "word/doc/document.h"
#include "word/layout/pages.h"

namespace tavix::word {

// A paragraph of `story` on the page near (x, y): in the body, the last
// piece at or above y in the column under x (else the first piece there);
// in a header or footer, among all of its pieces on the page.
std::optional<IndexPath> paragraph_at_page_point(const layout::DocumentLayout& laid, const Document& doc,
                                                 std::uint64_t page, StoryRef story, float x, float y);
// The start of the laid-out line of `story` nearest the height y, lines of
// table cells left out; the earlier line wins a tie.
std::optional<Pos> line_start_near_height(const layout::DocumentLayout& laid, std::uint64_t page, StoryRef story,
                                          float y);

}  // namespace tavix::word
