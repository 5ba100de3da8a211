// The rulers along the canvas's top and left edges in print layout: the
// page strip and its text area, ticks and numbers in the session's unit,
// the margin handles, the indent markers of the caret's paragraph, its tab
// stops with the tab-kind box in the corner, and the column markers of the
// caret's table.
//
// Bands, with F the frame's rectangle: the horizontal band (F.x0 + 22, F.y0)
// to (F.x1, F.y0 + 22), the vertical band (F.x0, F.y0 + 22) to
// (F.x0 + 22, F.y1), the corner square between them. The canvas itself
// gets the rest of F.
//
// Pointer. A press in a band belongs to the rulers: the canvas does not
// see it, nor the pointer while a ruler drag lasts. A margin or indent drag
// sends its command in every frame whose value differs from the last one
// sent; every command after the first joins the first one's undo step, so
// a drag undoes at once. Tab stops change only on the release
// (`para.tabs`); a column marker hands its drag to the table border drag,
// which then runs as a drag of that border in the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "word/doc/para_props.h"
#include "word/doc/section_props.h"
#include "word/engine/editor_options.h"
#include "word/json/doc_json_value.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

constexpr float kRulerSize = 22;
// The tick numbers' text size, smaller than the interface text.
constexpr float kRulerNumberSize = 9.5f;

// Points per unit, subdivisions between numbers, factor of the numbers.
struct RulerUnit {
  float points = 72;
  int subdivisions = 8;
  float label_factor = 1;
};
RulerUnit ruler_unit(tavix::word::MeasureUnits units);

struct RulerTick {
  float pos = 0;  // points from the page edge
  bool numbered = false;
  float number = 0;
  float length = 0;  // pixels, for a plain tick
  friend bool operator==(const RulerTick&, const RulerTick&) = default;
};
// The ticks from the page's start edge to `end`, numbered from `origin`
// up to origin + span; at most 2000 visited.
std::vector<RulerTick> ruler_ticks(const RulerUnit& unit, float origin, float span, float end, float scale);

// Margin handles: 0 left, 1 right, 2 top, 3 bottom. The command's key and
// value for the pointer at `v` points from the page's left or top edge.
struct RulerCommand {
  std::string_view key;
  float value = 0;
};
RulerCommand margin_drag_value(int kind, float v, const tavix::word::SectionProps& section, bool mirrored);

enum class IndentHandle : std::uint8_t { left, first, right };
// `d` is the pointer's distance from the text column's start, `width` the
// column's width, `left` the paragraph's current left indent.
RulerCommand indent_drag_value(IndentHandle handle, float d, float column_start, float width, float left);

// The ruler's mapping for the caret paragraph's tab stops: positions are
// points from the text column's start edge.
struct RulerScale {
  float origin = 0;  // screen x of position 0
  float scale = 1;   // pixels a point
  Rect band;         // the horizontal band
  Rect text_span;    // over the text column, where clicks add stops
  float max_pos = 0;
  float snap = 0;
  bool mirrored = false;
  float to_screen(float pos) const { return mirrored ? origin - pos * scale : origin + pos * scale; }
  float from_screen(float x) const { return mirrored ? (origin - x) / scale : (x - origin) / scale; }
};

// A tab stop being dragged (or a new one being placed).
struct TabDrag {
  tavix::word::Pos caret;
  bool existing = false;
  float orig_pos = 0;
  float pos = 0;
  bool off_ruler = false;
  tavix::word::TabLeader leader = tavix::word::TabLeader::None;
  tavix::word::TabAlign align = tavix::word::TabAlign::Left;
};

float tab_pos_from_x(const RulerScale& scale, bool no_snap, float x);
// The `para.tabs` arguments a finished drag asks for, none when nothing changes.
std::optional<JsonValue> tab_stop_command_args(const TabDrag& drag);
// One marker with its foot on the line `y` at `x`.
void paint_tab_marker(Painter& painter, tavix::word::TabAlign align, bool mirrored, ImU32 colour, float x, float y);
// The tab kind after a forward (primary) or backward (secondary) click:
// Left, Center, Right, Decimal, Bar, round again.
tavix::word::TabAlign cycle_tab_kind(tavix::word::TabAlign kind, bool forward);
// "Left", "Center", "Right", "Decimal", "Bar", "Clear" (English sources).
std::string_view tab_align_label(tavix::word::TabAlign align);

// A margin or indent handle held by the pointer.
struct RulerHandleDrag {
  enum class Target : std::uint8_t { margin, indent } target = Target::margin;
  int margin = 0;  // 0 left, 1 right, 2 top, 3 bottom
  IndentHandle indent = IndentHandle::left;
  std::optional<float> last_sent;
};

// What the rulers keep between frames (in the editor).
struct RulerState {
  std::optional<RulerHandleDrag> handle;
  std::optional<TabDrag> tab;
  tavix::word::TabAlign tab_kind = tavix::word::TabAlign::Left;
  bool pointer_taken = false;  // a press in a band is held, or a handle dragged
};

// Whether the rulers show for the session's view: print layout, read mode off, the ruler on.
bool rulers_shown(const Editor& editor);

}  // namespace tavix::word::ui
