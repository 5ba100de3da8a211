// The laid-out object boxes of a page under a page point, for the pointer:
// a plain search for the box of a text box, and a stricter one for the
// objects a pointer may pick in one story, with a tolerance and the box's
// rotation undone.
//
// Search order within a page: the page's three item lists in the order the
// page record keeps them (body items, header items, footer items), each
// from its last item to its first, so the box painted on top is found
// first. Both searches take the index of the page searched and of the page
// the point belongs to and find nothing unless they are the same, so a
// caller may run them through `find_object_hit` over every page.
//
// Containment is inclusive on all four edges; a coordinate that is not a
// number is never inside.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "word/layout/pages.h"
#include "word/ui/canvas/canvas.h"

namespace tavix::word::ui {

class Editor;

// An object box found on a page: a copy of the page's item and the page.
using ObjectBoxHit = layout::ObjectPlacement;

// The first object box, in search order, of an object carrying a text box
// whose rectangle (unturned) holds the point: the text box a click in link
// mode goes to.
std::optional<ObjectBoxHit> text_box_at(const layout::LayoutPage& page, std::uint64_t searched, std::uint64_t target,
                                        float x, float y);

// The first object box, in search order, of an object the pointer may pick
// in `story` (the body, or a header or footer being edited), anchored in a
// paragraph outside table cells (a path of at most 3 indices), whose
// rectangle grown by `tolerance` on every side holds the point once the
// box's rotation is undone about the centre of its rectangle.
std::optional<ObjectBoxHit> story_object_at(const layout::LayoutPage& page, std::uint64_t searched,
                                            std::uint64_t target, StoryRef story, const Editor& editor,
                                            float tolerance, float x, float y);

// Whether the object behind a box may be picked with the pointer: a
// picture, a chart or diagram, a group, or a shape that holds no text box.
bool accepts_object_box(const Editor& editor, const ObjectBoxHit& box);

// The screen point on the drawn pages as a page point of the page nearest
// to it (that page's scale: its drawn width over its width in points, else
// `zoom`); none without a laid-out page. Every pointer handler of the
// canvas maps the pointer with it.
std::optional<PagePoint> pointer_page_point(std::span<const Box> pages, const tavix::word::DocumentLayout& layout,
                                            float zoom, float px, float py);

// The object the pointer may pick under a screen point, within `reach`
// screen points of its box: the page under the pointer first, then every
// other page in order.
std::optional<ObjectBoxHit> pickable_object_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                               std::span<const Box> pages, float zoom, float px, float py,
                                               float reach);

}  // namespace tavix::word::ui
