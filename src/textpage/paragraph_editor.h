// The paragraph editor: the document's own paragraphs edited in place on
// the page, with per-character formats, lists, borders and shading.
//
// Two layers. The editing rules work on the document without a window:
// the keys that cross paragraph boundaries (Enter, Backspace at the start,
// Delete at the end, Tab in lists) and the typing edits with their undo
// grouping. The widget draws one paragraph each frame on the toolkit's
// text-edit core (caret, selection, word moves and rows come from it, laid
// out by the paragraph layout of src/text) and hands its keys and edits to
// those rules.
//
// Every key that changes the block list sets a pending caret placement,
// served by the paragraph it names on the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/app/app.h"
#include "src/paint/painter.h"
#include "src/textpage/text_actions.h"

namespace tavix {

// The caret rectangle before character i of a laid-out paragraph, relative
// to the paragraph's top-left corner (i may be the character count: after
// the last one).
using CaretRectBefore = std::function<paint::Rect(std::size_t)>;

// The highlight of a selection kept while the keyboard is elsewhere:
// characters [start, end) painted as one rectangle per visual line in
// translucent blue (premultiplied 5, 23, 45, 50), offset by `origin`; the
// last character before a line wrap is left out.
void paint_kept_selection(paint::Painter& p, const CaretRectBefore& caret_before, std::size_t start, std::size_t end,
                          paint::Vec2 origin);


// Edits of one paragraph at most this far apart share one undo step.
inline constexpr double kTypingMergeSeconds = 1.5;

enum class BoundaryKey : uint8_t { Enter, Backspace, Delete, Tab, ShiftTab };

// Applies a boundary key to the text paragraph at `block_index` with its
// editor's selection [a, b) (a <= b). True when the key belongs to these
// rules (the editor must not also see it), whether or not it could change
// anything: a key that cannot apply changes nothing and leaves no undo step.
// False for keys the editor handles itself (Backspace not at the start,
// Delete not at the end, Tab outside lists).
bool paragraph_boundary_key(Application& app, std::size_t block_index, BoundaryKey key, std::size_t a,
                            std::size_t b);

// The paragraph's text was edited to `new_text` at time `now` (seconds):
// the formats are reconciled with the typing format of this paragraph, and
// an undo step holding the paragraph as it was is pushed unless the typing
// group of this paragraph is still open.
void paragraph_text_edited(Application& app, std::size_t block_index, const std::string& new_text, double now);

// The nearest text paragraph before or after `block_index`, if any.
std::optional<std::size_t> previous_text_block(const Application& app, std::size_t block_index);
std::optional<std::size_t> next_text_block(const Application& app, std::size_t block_index);

// The list marker of the paragraph at `block_index`, numbered as the page
// numbers it: the counters are replayed from the start of its list.
std::string paragraph_list_marker(const Application& app, std::size_t block_index);

// --- drawing (a current ImGui frame)

// One text paragraph of the active page at the cursor, `width` wide, with
// the page's list counters (advanced for this paragraph). Does nothing for a
// block that is not a text paragraph.
// Drawing goes to `painter` when one is given (tests record it), else to
// the current window's draw list. `insert_here` fills the context menu's
// "Inserisci qui" submenu (paragraph_menu).
void paragraph_block_editor(Application& app, std::size_t block_index, std::vector<uint64_t>& list_counters,
                            float width, paint::Painter* painter = nullptr, MenuContents insert_here = nullptr);

}  // namespace tavix
