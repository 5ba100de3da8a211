// The editor's command controls and the small immediate-mode layer they
// are drawn with: one `Ui` a frame over the window's painter and the
// frame's pointer input, with the little memory the controls keep between
// frames (the control held down, the open menu, hover and focus times).
//
// A control reports what the user did and runs its command through the
// editor's one door (`Editor::run_command`); drawing never edits the
// document. Every control draws through `Painter`, so the headless frame
// tests record exactly what a frame shows.
//
// A control is clicked when the primary button goes up over it after it
// went down over it (the toolkit's click-release rule): a press that slides
// off the control and is released elsewhere runs nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_value.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

// The chrome's colours, one set for the light and one for the dark look.
struct UiPalette {
  ImU32 window_fill, hover_fill, pressed_fill, checked_fill, accent, icon, text, text_disabled, popup_fill,
      popup_border, separator;
  static UiPalette light();
  static UiPalette dark();
};

// The pointer and keys as the window saw them for this frame.
struct UiInput {
  ImVec2 pointer{-1e9f, -1e9f};
  bool pointer_known = false;
  bool primary_down = false;      // held now
  bool primary_pressed = false;   // went down this frame
  bool primary_released = false;  // went up this frame
  bool secondary_released = false;
  bool escape = false;
  bool enter = false;
  bool backspace = false;
  bool tab = false;
  bool shift = false;  // Shift held
  bool alt_tapped = false;  // Alt pressed and released alone: key tips on or off
  int arrow_up = 0, arrow_down = 0;  // presses this frame, without modifiers
  bool home = false, end = false, del = false;  // Home, End and Delete pressed, without modifiers
  float wheel = 0;                    // wheel steps this frame, positive away from the user
  std::string typed;        // text typed this frame (key-tip letters)
  // A key pressed this frame with Ctrl or Alt held, written as the keyboard
  // dialog writes a shortcut ("Ctrl+Shift+K", "Alt+F4"); empty otherwise.
  std::string chord;
  double time = 0;          // seconds
  std::uint64_t frame = 0;
};

// Where a text field's caret stands, and whether Ctrl+A took its whole
// text (what is typed, pasted or deleted next replaces it).
struct FieldCaret {
  bool all_selected = false;
  // A byte offset at a character's start; none at the end.
  std::optional<std::size_t> caret;
};

// One frame's editing keys applied to the text of the field that has them:
// Ctrl+A selects the whole text; Ctrl+C copies and Ctrl+X cuts it (only
// when `may_copy`: a hidden password never leaves its field); Ctrl+V pastes
// the first line of the clipboard's text at the caret; Home and End move the
// caret; Backspace and Delete remove a character or the selected text; typed
// text goes in at the caret. Answers whether the text changed.
bool edit_field_keys(FieldCaret& at, const UiInput& input, std::string& text, Clipboard* clipboard,
                     bool may_copy = true);

struct UiMemory;
class Ui;
// The caret of the field `id`, the one that has the keys: a field that takes
// them afresh starts with its caret at its text's end.
FieldCaret& field_caret(UiMemory& memory, std::string_view id);
// A field's text at `at` inside `box`, clipped to it: the Ctrl+A highlight
// under it and, while the field has the keys, the blinking caret.
void draw_field_text(Ui& ui, const Rect& box, ImVec2 at, std::string_view shown, const FieldCaret& caret,
                     bool focused);

// What the controls remember between frames (one per window, never saved).
struct UiMemory {
  std::string active;            // the control the primary button went down on
  std::string open_menu;         // the control whose menu is open
  Rect open_menu_anchor{};
  std::string hover_id;          // the control under the pointer, and since when
  double hover_since = 0;
  ImVec2 last_pointer{-1e9f, -1e9f};
  double pointer_still_since = 0;
  // Key tips: 0 off, 1 the tabs' and the toolbar's, 2 the selected tab's controls.
  std::uint8_t keytip_phase = 0;
  std::string keytip_typed;      // letters typed so far while they show
  std::uint64_t keytips_escaped = 0;  // the frame whose Escape stepped the key tips back
  // A shortcut with Alt (Alt+= among them) ran since Alt went down: letting
  // Alt go is then no tap, and the key tips stay off.
  bool alt_chord = false;
  // The ribbon body's sideways scroll, when its groups are wider than the
  // window, and how wide they were in the last frame.
  float ribbon_scroll = 0;
  float ribbon_content_width = 0;
  std::size_t gallery_tiles = 5;  // the styles gallery's tiles in the last frame (fewer in a narrow window)
  std::string ribbon_scroll_tab;
  // The first tab the strip shows when its tabs are wider than the window
  // (the arrows at its end step through them).
  // What the last print from the File tab's Print page answered, shown on
  // that page: the status line lies behind it.
  std::string print_message;
  // A message the window's status line took while the File pages were
  // open (a save refused, say): they cover that line, so they show it too.
  std::string backstage_message;
  std::size_t ribbon_first_tab = 0;
  std::string ribbon_first_tab_chosen;  // the tab chosen when it was set
  // The frame whose Escape the chrome used (key tips, a dialog or prompt, a
  // menu): one Escape closes one level, so nothing under them sees it.
  std::uint64_t escape_taken = 0;
  // The last frame that began with the keys the chrome's (a dialog or one of
  // its fields): a canvas drawn after the chrome sees none of that frame's
  // keys, even when the Enter that closed the dialog was one of them.
  std::uint64_t keys_taken = 0;
  bool alt_alone = false;        // Alt is down and no other key went with it
  std::optional<Rect> last_menu; // the menu drawn in the last frame
  std::string focused_field;     // the text field that takes typing
  // The caret of a dialog's text field, and the field it belongs to.
  std::string caret_field;
  FieldCaret field_caret;
  std::string focused_list;      // the dialog list Up and Down step (the last one clicked)
  // The first row each dialog list shows (by the dialog's kind and the
  // list), the row it last kept in view and how many rows it had: the wheel
  // moves the first row; a new pick, or rows come or gone, bring the picked
  // row back into view.
  struct ListScroll {
    std::size_t first = 0;
    std::optional<std::size_t> kept;
    std::size_t count = 0;
  };
  std::map<std::string, ListScroll, std::less<>> list_scrolls;
  // Whether a dialog, a pane or the File pages were drawn in the last
  // frame: their fields give the keyboard back when they close.
  bool fields_surface_open = false;
  std::string numeric_edit;      // a number field whose text does not read as one yet
  // The text of the number field being typed in (`edit_id`), and the value
  // it read as: shown as typed ("1," while "1,5" is on its way) until the
  // value changes another way or another field takes the typing.
  std::string edit_id, edit_text;
  JsonValue edit_read;
  // The print settings of the File tab's Print page.
  JsonValue print_settings = JsonValue{{"pages", ""}, {"copies", 1}, {"collate", true}};
};

struct Response {
  Rect rect{};
  bool hovered = false;
  bool held = false;
  bool clicked = false;
  bool secondary_clicked = false;
};

// A hint: the title line and at most two body lines (ribbon place, reason).
struct HintLines {
  std::string title;
  std::vector<std::string> body;
  friend bool operator==(const HintLines&, const HintLines&) = default;
};

// A key-tip badge the frame drew: the letters and what they run.
struct KeyTip {
  Rect rect{};
  std::string letters;
  std::string command;  // the control's command id
};

// The tooltip delay of the toolkit's style, in seconds.
inline constexpr double kTooltipDelay = 0.5;
// The widest hint panel.
inline constexpr float kHintWidth = 260.f;

// The frame's painter as the controls see it: every call goes straight to
// the window's painter, except while an overlay is open; those wait and are
// drawn when the frame ends, over everything else and outside the clips
// around them (a drop-down list opened inside the ribbon's clipped body).
class OverlayPainter : public Painter {
 public:
  explicit OverlayPainter(Painter& target) : target_(target) {}
  void begin_overlay() { ++depth_; }
  void end_overlay() { depth_ = std::max(depth_ - 1, 0); }
  // Draws the waiting calls, in their order.
  void flush();

  void push_clip(const Rect& r) override;
  void pop_clip() override;
  void fill_rect(const Rect& r, ImU32 colour, float radius) override;
  void stroke_rect(const Rect& r, ImU32 colour, float width, float radius) override;
  void line(ImVec2 from, ImVec2 to, ImU32 colour, float width) override;
  void fill_polygon(std::span<const ImVec2> points, ImU32 colour) override;
  void image(const Rect& r, ImTextureID texture) override;
  void tinted_image(const Rect& r, ImTextureID texture, ImU32 tint) override;
  void text(ImVec2 at, std::string_view text, ImU32 colour) override;
  ImVec2 text_size(std::string_view text) override { return target_.text_size(text); }
  void sized_text(ImVec2 at, std::string_view text, ImU32 colour, float size) override;
  ImVec2 sized_text_size(std::string_view text, float size) override { return target_.sized_text_size(text, size); }
  bool has_semibold() override { return target_.has_semibold(); }
  void semibold_text(ImVec2 at, std::string_view text, ImU32 colour, float size) override;

 private:
  Painter& target_;
  int depth_ = 0;
  std::vector<std::function<void(Painter&)>> waiting_;
};

// One frame of controls. Controls are placed left to right from `cursor`;
// `next_row` moves down.
class Ui {
 private:
  OverlayPainter overlay_painter_;  // before `painter`, which refers to it

 public:
  Ui(Painter& painter, const UiInput& input, UiMemory& memory, UiPalette palette = UiPalette::light());
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;
  ~Ui();

  Painter& painter;
  // What is drawn between the two lies over the whole frame (see
  // `OverlayPainter`); the controls in it still feel the pointer at once.
  void begin_overlay() { overlay_painter_.begin_overlay(); }
  void end_overlay() { overlay_painter_.end_overlay(); }
  const UiInput& input;
  UiMemory& memory;
  UiPalette palette;
  // The window's clipboard, for the text fields' Ctrl+C, Ctrl+X and Ctrl+V.
  Clipboard* clipboard = nullptr;
  ImVec2 origin{0, 0};
  ImVec2 cursor{0, 0};
  float row_height = 0;
  float gap = 2;
  // Put before every control id of the frame's part that sets it, so a
  // control drawn twice (the ribbon's and the mini toolbar's Bold) keeps
  // its own press, hover and menu.
  std::string scope;
  // The menu or list the last frame drew over the controls: a control not
  // wholly inside it does not feel the pointer while the pointer is on it.
  std::optional<Rect> occluder;
  std::string scoped(std::string_view id) const { return scope + std::string(id); }

  // Reserves `size` at the cursor and senses the pointer on it.
  Response item(std::string_view id, ImVec2 size);
  // Senses the pointer on a rectangle placed by the caller.
  Response sense(std::string_view id, const Rect& r);
  void next_row(float extra = 0);
  void space(float width) { cursor.x += width; }

  // The hint to show at the end of the frame (the last one offered wins).
  void offer_hint(const Response& r, HintLines hint);
  const std::optional<std::pair<Rect, HintLines>>& hint() const { return hint_; }
  // Paints the offered hint panel, when its delay has passed.
  void paint_hint();

  // Key tips drawn this frame.
  std::vector<KeyTip> keytips;
  // Whether a menu is open (hints of the ribbon stay hidden under it).
  bool menu_open() const { return !memory.open_menu.empty(); }
  // Ends the frame: a press outside every open menu closes it.
  void end_frame();
  // The menu's rectangle when the frame drew one.
  std::optional<Rect> menu_rect;

 private:
  std::optional<std::pair<Rect, HintLines>> hint_;
  bool pointer_on_item_ = false;
};

bool contains(const Rect& r, ImVec2 p);

// "Mod+" written "Ctrl+" throughout.
std::string platform_shortcut(std::string_view text);
// The command's first key binding as this platform writes it; empty when
// it has none.
std::string shortcut_text(const Editor& editor, std::string_view id);
// The title line and body lines of a hint.
HintLines hint_content(std::string_view title, std::string_view shortcut, std::string_view description,
                       const std::optional<std::string>& reason);
// The hint of a command control: its title (translated), shortcut, ribbon
// place and, when it cannot run now, why.
HintLines command_hint_lines(const Editor& editor, std::string_view title, std::string_view id);

// Hover, pressed and checked looks of a button.
void button_background(Ui& ui, const Rect& r, const Response& response, bool checked);

// An icon button with an optional short label that runs one command.
Response command_button(Ui& ui, Editor& editor, std::string_view icon, std::string_view label,
                        std::string_view hint_title, std::string_view command, const JsonValue& args, bool checked);

// A split button: the main part runs the command, the narrow part opens the
// menu `menu_id` below it. Answers whether that menu is open this frame,
// and its anchor rectangle.
struct SplitAnswer {
  Response main;
  bool menu_open = false;
  Rect menu_anchor{};
};
SplitAnswer split_color_button(Ui& ui, Editor& editor, std::string_view icon, std::string_view hint_title,
                               std::string_view command, const JsonValue& args, bool checked,
                               std::optional<ImU32> bar);

// A plain icon button of the editor's panels; the caller acts on its click.
Response icon_button(Ui& ui, std::string_view icon, std::string_view tooltip);

// One plain item of a menu: a full-width row with its text and, beside it,
// a shortcut. With `tick` set the row has a tick column before the text,
// the tick shown only when it is true, so ticked and unticked rows line
// up. Answers whether it was chosen.
bool menu_item(Ui& ui, std::string_view id, std::string_view text, std::string_view shortcut = {},
               bool enabled = true, float width = 220, std::optional<bool> tick = std::nullopt);

// The items that end every ribbon command menu: "Show Quick Access
// Toolbar" while it is hidden, then the two ways into the customisation
// dialog. Answers whether one was chosen (the menu then closes).
std::vector<std::string> ribbon_customize_menu_labels(const Editor& editor);
bool ribbon_customize_menu_items(Ui& ui, Editor& editor);
// The action of those items by position in the list above.
void run_ribbon_customize_item(Editor& editor, std::string_view label);

// Opens the customisation dialog on its ribbon page (0) or its Quick
// Access Toolbar page (1), replacing any pending dialog.
void open_customize_dialog(Editor& editor, int tab);

}  // namespace tavix::word::ui
