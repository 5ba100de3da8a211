/*
 * Keeps two process-wide zoom factors, each clamped as it is set, and rescales a toolkit frame's
 * display and pointer by whatever factor the caller passes in.
 */
#include "src/shell/zoom.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

namespace tavix {

namespace {
float g_document_zoom = 1.0f;
float g_interface_zoom = 1.0f;
}  // namespace

float document_zoom() noexcept { return g_document_zoom; }
void set_document_zoom(float zoom) noexcept { g_document_zoom = std::clamp(zoom, 0.5f, 3.0f); }

float interface_zoom() noexcept { return g_interface_zoom; }
void set_interface_zoom(float zoom) noexcept { g_interface_zoom = std::clamp(zoom, 1.0f, 1.5f); }

void apply_interface_zoom(ImGuiIO& io, float zoom) noexcept {
  // Negated so that NaN, like 1 and below, leaves the frame untouched.
  if (!(zoom > 1.0f)) return;
  io.DisplaySize = ImVec2(io.DisplaySize.x / zoom, io.DisplaySize.y / zoom);
  io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * zoom, io.DisplayFramebufferScale.y * zoom);
  // ImGui marks an absent pointer with -FLT_MAX, a marker that scaling would alter.
  if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX)
    io.MousePos = ImVec2(io.MousePos.x / zoom, io.MousePos.y / zoom);
}

}  // namespace tavix
