// Lists of SmartArt reading and writing: the identifiers of the data
// model's node points, the transforms of the drawing's shapes, the accent
// names of the colourful scheme, and the items the basic-list and radial
// layouts pick.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/smart_art.h"
#include "word/docx/detail/drawingml/smartart_reader.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// The "modelId" of the empty shape as large as the diagram that our drawing
// parts start with; the drawing reader leaves that shape out.
inline constexpr std::string_view kDiagramFrameModelId = "{5743A57A-0000-4000-8000-00000000FFFF}";

// The "modelId" of each point that has one.
std::vector<std::string> diagram_model_ids(std::span<const XmlElement* const> points);
// The shapes whose first "dsp:spPr" has a first "a:xfrm" that reads, with
// their rectangle filled in.
std::vector<CollectedShape> drawing_shape_transforms(std::span<const CollectedShape> shapes);
// "accent" + n for n = first..last.
std::vector<std::string> accent_colour_names(int first, int last);
// The items at level 0.
std::vector<std::size_t> top_level_item_indices(std::span<const word::SmartArtItem> items);
// The items 1..count-1 without a parent or with item 0 as parent (item 0
// is the centre).
std::vector<std::size_t> radial_spoke_indices(std::span<const std::optional<std::size_t>> parents, std::size_t count);

}  // namespace tavix
