// The document zoom the drawing code reads: one process-wide value, set by
// the per-frame update from the application's zoom. Main thread only.
#pragma once

namespace tavix {

float document_zoom() noexcept;
// Kept within 0.5..3.0.
void set_document_zoom(float zoom) noexcept;

}  // namespace tavix
