// Linking a text box to the next one on the canvas: `ui.linkTextBox` arms
// the selected text box as the link's source, and the next press on the
// pages links it to the empty text box clicked (or tells why not); Escape
// disarms it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "word/json/doc_json_value.h"
#include "word/layout/pages.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/pointer.h"

namespace tavix::word::ui {

class Editor;

// The text box whose text is to continue in the next box clicked.
struct TextBoxLinkSource {
  Pos pos;                // its object character
  std::uint32_t part = 0;  // its text-box story
};

// `ui.linkTextBox`: arms the selected (or edited) text box while "shape.link"
// can run, with the prompt in the status line.
std::expected<JsonValue, std::string> ui_link_text_box(Editor& editor);

// One frame of pointer input with the link source armed: a press links or
// tells why not, Escape disarms. True when the input was taken.
bool text_box_link_pointer(Editor& editor, const PointerFrame& pointer, bool escape,
                           const tavix::word::DocumentLayout& layout, std::span<const Box> pages);

}  // namespace tavix::word::ui
