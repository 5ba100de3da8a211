// The editor's own ribbon: the Quick Access Toolbar and the tab strip on
// the first row, the selected tab's groups of command buttons below, key
// tips over both while they are switched on (Alt), and the File tab's
// backstage list.
//
// What it shows comes from the session's ribbon arrangement (the order and
// visibility of the tabs, the user's groups and toolbar) and the ribbon
// catalogue (the built-in controls of each tab); the group a control sits
// in is its command's ribbon location. Each control runs its command through
// the editor's one door, so a command that lacks its arguments opens its
// dialog there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "word/ui/widgets.h"

namespace tavix::word::ui {

// One control as the ribbon lays it out.
struct RibbonControl {
  std::string command;   // what the click runs
  JsonValue args = JsonValue::object();
  std::string label;     // English
  std::string icon;
  std::string keytip;
};
struct RibbonGroupView {
  std::string name;  // English
  std::vector<RibbonControl> controls;
};

// The tabs the strip shows after "File": the visible tabs of the
// arrangement, then the contextual table tabs while the caret is in a table.
std::vector<std::string> visible_ribbon_tabs(const Editor& editor);
// The groups of one tab: the catalogue's controls grouped by their
// command's ribbon group (a dialog entry joins the group before it), then
// the user's own groups of that tab.
std::vector<RibbonGroupView> ribbon_groups(const Editor& editor, std::string_view tab);

// The key tip of a tab ("File" F, "Home" H, ...) and of a control slot.
std::string tab_keytip(std::string_view tab);
std::string slot_keytip(std::size_t slot);

// Heights of the two parts: the body's at the least, taller when the
// interface text is larger, so the group captions are drawn whole.
inline constexpr float kRibbonStripHeight = 26.f;
inline constexpr float kRibbonBodyHeight = 92.f;
float ribbon_body_height(Painter& painter);
// The whole ribbon's height as the editor shows it now (collapsed, or the
// File pages open, leave the tab strip alone).
float editor_ribbon_height(const Editor& editor, Painter& painter);
// Where a group's caption goes: centred under the group from `left` to
// `right`, its bottom inside the body's.
Rect ribbon_caption_rect(Painter& painter, const Rect& body, float left, float right, std::string_view caption);
inline constexpr float kRibbonArrowWidth = 18.f;
inline constexpr float kRibbonArrowStep = 240.f;
inline constexpr float kRibbonWheelStep = 60.f;

// The ribbon body's sideways scroll: the offset kept for the tab (reset when
// the tab changes), the most it may be given the width the groups took in
// the last frame, and the arrows shown at an end with more beyond it.
struct RibbonScroll {
  float offset = 0;
  float most = 0;
  std::optional<Rect> left_arrow, right_arrow;
};
RibbonScroll ribbon_scroll(UiMemory& memory, std::string_view tab, const Rect& body);

// Draws the ribbon into `area` (the window's ribbon strip) and acts on
// clicks and key tips. Answers the height used.
float draw_editor_ribbon(Ui& ui, Editor& editor, const Rect& area);

// Inserisci > Tabella's grid: 10 columns by 8 rows of cells of this side.
inline constexpr int kTableGridColumns = 10, kTableGridRows = 8;
inline constexpr float kTableGridCell = 18.f;
struct TableGridPick {
  std::uint32_t rows = 0, columns = 0;  // 0: the pointer is on no cell
};
// The table the pointer over the grid picks.
TableGridPick table_grid_pick(const Rect& grid, ImVec2 pointer);
// The grid below `anchor` (above it or leftward where `window` ends), then
// "Insert Table…", "Draw Table" and "Convert Text to Table…".
void table_grid_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
// The line spacing menu: 1,0 1,15 1,5 2,0 2,5 3,0, the paragraph dialog,
// space before and after.
void line_spacing_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
// Home's Paste menu: Paste, Merge Formatting, Keep Text Only, Paste Special….
void paste_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
// The Margins drop-down (the presets, then Custom Margins… for Page Setup)
// and the Multilevel List drop-down (the list, then Define New Multilevel
// List…).
void margins_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
void multilevel_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
// The Quick Parts drop-down: the parts, then Field….
void quick_parts_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);
// View's Reading Column Width drop-down: automatic, narrow, medium, wide
// and page, the width in use ticked.
void reading_column_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window);

// The File tab's backstage: its pages as (label, command) rows; drawn over
// the canvas while `Editor::backstage_open`.
std::vector<std::pair<std::string, std::string>> backstage_items();
void draw_backstage(Ui& ui, Editor& editor, const Rect& area);

}  // namespace tavix::word::ui
