// The document zoom the drawing code reads: one process-wide value, set by
// the per-frame update from the application's zoom; and the interface size,
// set from the settings. Main thread only.
#pragma once

struct ImGuiIO;

namespace tavix {

float document_zoom() noexcept;
// Kept within 0.5..3.0.
void set_document_zoom(float zoom) noexcept;

// The interface size: the whole window is drawn this many times larger
// (menus, buttons and the pages with them), the pointer read back to the
// toolkit's points. Kept within 1.0..1.5.
float interface_zoom() noexcept;
void set_interface_zoom(float zoom) noexcept;

// Makes the toolkit's frame `zoom` times larger on the screen: the display
// counts `zoom` times fewer points of `zoom` times more pixels each, and the
// pointer is read in those points. Called after the platform set the
// display and the pointer, before the frame starts.
void apply_interface_zoom(ImGuiIO& io, float zoom) noexcept;

}  // namespace tavix
