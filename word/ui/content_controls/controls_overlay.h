// The content-control overlay of the document canvas, as decisions: which
// controls are marked this frame, their screen boxes, title tabs and
// drop-down button, the check-box click targets, whether an open drop-down
// stays open, and what a click on the overlay does. The painting half takes
// the plan and draws it; nothing here draws.
//
// Everything is in screen pixels: a page's origin on screen plus layout
// points times the scale.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/json/doc_json_value.h"
#include "word/layout/pages.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

// At most this many controls are marked in design mode, and this many
// check boxes become click targets.
inline constexpr std::size_t kOverlayMaxControls = 400;

// Whether `p` lies in `r`, its edges included.
bool overlay_contains(const Rect& r, ImVec2 p);

struct ControlHit {
  Rect rect;
  Pos at;  // the control's inner start
};

struct DropdownButton {
  Rect rect;
  Pos at;
};

struct OpenDropdown {
  Pos at;
  Rect anchor;
  std::int64_t year = 0;
  std::uint32_t month = 0;
};

// One marked control, in paint order (outer controls first).
struct ControlMark {
  bool current = false;
  std::vector<Rect> boxes;          // the outline boxes, one per page
  std::optional<Rect> tab;          // the title tab resting on the first box
  std::string label;                // the tab's text
  ImVec2 label_at{};                // left end, vertical centre
  std::optional<Rect> button;       // the drop-down button beside the last box
  std::array<ImVec2, 3> arrow{};    // the button's triangle
};

struct ControlOverlay {
  std::vector<ControlMark> marks;
  std::vector<ControlHit> hits;
  std::optional<DropdownButton> dropdown_button;
};

struct OverlayView {
  const Document* document = nullptr;
  const layout::DocumentLayout* layout = nullptr;
  Pos caret;
  bool design_mode = false;
  std::uint64_t page_hint = 0;
  std::span<const ImVec2> page_origins;  // by page index
  float scale = 1;
  // The width of a label in the interface's proportional face at 9.5.
  std::function<float(std::string_view)> label_width;
};

// The boxes of a control, at most one per page, in the order their pages
// first occur; an empty control gets a 4-pixel box at its inner start. Each
// box is inflated by 2 pixels left and right and 1 above and below.
std::vector<Rect> control_boxes(const OverlayView& view, const ControlRange& control);

// This frame's overlay; `open` (the open drop-down) is cleared when the
// caret has left its control.
ControlOverlay plan_content_controls(const OverlayView& view, std::optional<OpenDropdown>& open);

// The outline colour of a control that is not current: every channel of the
// packed colour times 0.55, rounded.
ImU32 faded_outline(ImU32 accent);

// What a primary click at a point does to the overlay.
struct OverlayClick {
  enum class Kind : std::uint8_t { none, toggle_check_box, open_dropdown, close_dropdown };
  Kind kind = Kind::none;
  JsonValue args;  // toggle: the arguments of developer.toggleCheckBox
};

// The drop-down button first (opening or closing `open`), else the first
// check-box target under the point. `today_days` counts days from
// 1970-01-01 (UTC); an opened drop-down shows the control's date's month
// when it holds one, else today's.
OverlayClick click_content_controls(const Document& doc, const ControlOverlay& overlay,
                                    std::optional<OpenDropdown>& open, ImVec2 point, std::int64_t today_days);

}  // namespace tavix::word::ui
