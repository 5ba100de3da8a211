// The mini toolbar: the small floating panel of character and paragraph
// formatting shown next to a text selection on the canvas (the font and
// size boxes, grow and shrink, bold, italic, underline, strikethrough, the
// highlight and font colour split buttons, the four alignments). Every
// change it makes is a named command through the editor's door.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/char_props.h"
#include "word/engine/session.h"
#include "word/engine/typed_door.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// What the toolbar keeps in the editor between frames (never saved).
struct MiniToolbar {
  std::optional<Rect> anchor_rect;                     // written by the canvas while it paints the pages
  std::optional<tavix::word::Selection> dismissed_selection;  // hidden for this selection
  std::string last_highlight_color = "yellow";  // the font colour's is the editor's first remembered colour
  bool refocus_canvas = false;  // a toolbar command ran: the canvas takes the keys back
  std::optional<Rect> last_rect;  // where the toolbar was in the last frame
};

inline constexpr float kMiniToolbarWidth = 301;
inline constexpr float kMiniToolbarHeight = 56;

// The top-most selection rectangle clipped to the visible rectangle; none
// when no rectangle of at least one unit's height touches it.
std::optional<Rect> mini_toolbar_anchor(std::span<const Rect> selection, const Rect& clip);

// A press this frame, as the window saw it.
struct ToolbarPress {
  bool pressed = false;
  std::optional<ImVec2> at;
  // The press fell on the window's background or a panel edge, not on a
  // floating area, pop-up, menu or tooltip.
  bool on_background = false;
};
// A press on the panels around the canvas hides the toolbar for the
// current selection; a press inside the canvas, or a new selection, shows
// it again.
void update_mini_toolbar_dismissal(Editor& editor, const ToolbarPress& press, const Rect& canvas);

// Whether nothing hides the toolbar and the selection is not collapsed.
bool mini_toolbar_allowed(const Editor& editor);

// Where the toolbar goes: above the anchor when it fits, else below, else
// clamped into the visible rectangle; none for non-finite or empty geometry.
std::optional<Rect> mini_toolbar_rect(const Rect& visible, ImVec2 anchor);

// The font name and size boxes at the cursor (the mini toolbar's and the
// Home tab's), ids beginning with `id`; true when one of them ran a command.
bool font_boxes(Ui& ui, Editor& editor, const tavix::word::FormattingState& state, std::string_view id, float font_width,
                float size_width);

// The 17 sizes of the size box.
std::span<const double> mini_toolbar_sizes();
// A size typed into the box, read as the dialogs' number fields read it
// (`comma`: the Italian interface's decimal comma); none for anything else
// and for a size the document cannot take (outside 1..1638).
std::optional<double> typed_size(std::string_view text, bool comma);
// A size as the box writes it: "12", "10.5" ("10,5" in Italian).
std::string size_text(double size);

// One frame of the toolbar (nothing when it is hidden).
void show_mini_toolbar(Ui& ui, Editor& editor, const Rect& visible);

// The highlight colours of the drop-down: hover name, "color" value, RGB.
struct MiniHighlight {
  std::string_view name;
  std::string_view value;
  tavix::word::Rgb rgb;
};
std::span<const MiniHighlight> mini_highlights();

}  // namespace tavix::word::ui
