// The legacy VML drawing of a worksheet holds the shapes of the notes and
// every other legacy shape (form controls, pictures of embedded objects)
// at once. The model writes note shapes anew, so the kept drawing loses
// them on reading and takes the new ones in on writing.
//
// The drawing is handled as text, never parsed: fixed markers are searched
// and byte ranges copied, so everything between the shapes passes through
// unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// (start, end) byte offsets of one `v:shape` element, in text order. The
// start tag ends at its first ">", whatever the quotes; an unterminated
// shape ends the scan.
std::vector<std::pair<std::size_t, std::size_t>> find_vml_shapes(std::string_view text);

// The text without the shapes that contain `ObjectType="Note"`.
std::string strip_note_shapes(std::string_view text);

// The kept drawing `kept` with the note shapes of the generated drawing
// `generated` put before its last `</xml>`, renumbered into the first
// block of 1,024 shape numbers above every number `kept` uses, the block
// added to its `o:idmap` data and the note shape type copied when `kept`
// lacks it. Without `</xml>` in `kept`, `generated` alone.
std::string merge_note_shape_text(std::string_view kept, std::string_view generated);

}  // namespace tavix
