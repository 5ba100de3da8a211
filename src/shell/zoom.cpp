#include "src/shell/zoom.h"

#include <algorithm>

namespace tavix {

namespace {
float g_document_zoom = 1.0f;
}  // namespace

float document_zoom() noexcept { return g_document_zoom; }
void set_document_zoom(float zoom) noexcept { g_document_zoom = std::clamp(zoom, 0.5f, 3.0f); }

}  // namespace tavix
