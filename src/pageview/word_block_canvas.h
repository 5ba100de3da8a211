// A Word block as the user works in it: the block's editor canvas
// (word/ui/canvas/canvas_view.h) in a region of the page, its pages painted from
// the window's one page-picture cache, only those in view and under the
// cache's byte budget. The block's editor is made when the block is first
// shown; until the block is clicked into its canvas shows the pages without
// a caret, and the click gives it the focus with the caret where the click
// was.
//
// The focus: a click into the canvas gives it the keyboard (the block
// becomes the active Word block); Escape, or a click elsewhere in the page
// area, gives it back. While the canvas holds the keyboard the keys are
// its own: the application's shortcuts leave every chord to it but the
// file ones (Ctrl+S, Ctrl+O, Ctrl+N, Ctrl+P), which the canvas never sees.
//
// Height: a paged block is as tall as its pages (each page's height at the
// block's scale plus 16 points, plus 16), a flowing one as its text plus 16,
// at least 40 points and at most the room it is given; a taller document
// scrolls inside the block, so every page can be reached.
//
// Zoom: the block's scale follows the application's zoom and the block's
// width; Ctrl with the wheel (or a pinch) over a canvas that takes the
// wheel (the active block, or a Word file shown alone) zooms that editor
// instead, and the application's zoom stays: never both. The editor's own
// zoom lasts until the application's zoom or the block's width changes.
//
// Main thread, inside an ImGui frame and window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "src/app/app.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/imgui_input.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix {

// What the Word blocks' canvases keep between frames.
struct WordCanvasState {
  // The window's side of the editors; none in a test without a window.
  const word::ui::Host* host = nullptr;
  // The window's one cache of page pictures when it has one; else the
  // canvases' own, made on first use.
  word::ui::PageTextureCache* shared = nullptr;
  std::unique_ptr<word::ui::PageTextureCache> pictures;
  std::unordered_map<uint64_t, word::ui::ImGuiInputState> inputs;
  // The picture owner (the editor) each block's canvas drew with.
  std::unordered_map<uint64_t, std::uint64_t> owners;
  // The scale each block's view was last fitted to (the application's zoom
  // and the block's width): the view is fitted again only when that moves,
  // so a zoom of the editor's own (Ctrl with the wheel over the canvas, its
  // zoom commands) stays.
  std::unordered_map<uint64_t, float> fitted;
  // Where the canvases that took the wheel were drawn in the last frame
  // (screen): a zoom by the wheel over one of them is its editor's.
  std::vector<word::ui::Box> wheel_areas;
  bool takes_wheel_zoom(ImVec2 pointer) const;
  // When the canvases want the next frame (seconds from now), set while
  // drawing and taken by the frame; none while they are at rest.
  std::optional<double> repaint_after;
  word::ui::PageTextureCache& cache();
  // Uploads the pictures the worker finished and forgets the last frame's
  // wheel areas; once a frame, before the canvases draw.
  void collect();
  // Once the canvases have drawn: the rows of pictures painted again for
  // the keys this frame took, written into the textures it draws.
  void take_in_rows();
  // Lets go of the pictures of editors gone (a document replaced, a block
  // deleted for good): once a frame, before the canvases draw.
  void forget_gone(const Application& app);
};

// The block's scale on screen (screen units per point): with `page` the
// smaller of `base` (4/3 times the view zoom) and (`avail` - 24) over the
// page width, `base` when that ratio is no number; without it `base`;
// never below 0.2.
float word_block_scale(float page_width, float avail, float base, bool page);

// The height the block's content needs at `scale`, from its page heights
// in points.
float word_block_content_height(std::span<const float> page_heights, float scale, bool page);

// Whether a key press belongs to the application even while a Word canvas
// holds the keyboard: the file chords.
bool application_chord(const word::ui::KeyPress& press);

// Draws the Word block `block` at the cursor, `width` wide and at most
// `max_height` tall (the region the page gives it); `fill` makes it take
// the whole `max_height` (a Word file shown alone). False, drawing
// nothing, when the block's bytes did not open.
bool word_block_canvas(Application& app, WordCanvasState& state, const doc::WordBlock& block, float width,
                       float max_height, bool fill = false);

// The editor whose ribbon, status and undo the window shows: the active
// Word block's; else, for a Word file shown alone, its editor (made now if
// need be, so that the file's first frame shows its ribbon without the
// caret a click gives it); else null, the window's own.
word::ui::Editor* shown_word_editor(Application& app, const WordCanvasState& state);

// Once a run, at its start: when an earlier run left copies of unsaved Word
// documents, the recovery page is offered without waiting for a click. The
// first Word block of the page takes the focus and shows the page; with no
// Word block, a small window asks whether to recover (a new Word page then
// holds the page) or leave it for later (File ▸ Info keeps the way there).
void offer_word_recovery_at_start(Application& app);
// The window that asks, drawn once a frame after the page's own windows
// (a modal window must come after the windows it stands over).
void word_recovery_offer_window(Application& app);

}  // namespace tavix
