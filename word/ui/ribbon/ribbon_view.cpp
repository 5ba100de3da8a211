/*
 * Draws the ribbon and the File pages anew each frame and turns clicks and typed key tips into
 * engine commands. draw_editor_ribbon draws the strip first, which may correct the chosen tab,
 * then the groups that ribbon_groups puts together for it. Controls register their key tips while
 * they are drawn, and take_keytips reads those afterwards. A drop-down button notes where it
 * stands, and its menu is drawn once the body's clip is gone. What must last between frames, such
 * as scroll, open menu and key-tip phase, lives in `ui.memory`; the chosen tab and page live in
 * the editor.
 */
#include "word/ui/ribbon/ribbon_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "word/engine/ribbon.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/colors/colour_grid.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/autosave.h"
#include "word/ui/detail/status_texts.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/icons/icons.h"
#include "word/ui/ribbon/detail/info_view.h"
#include "word/ui/ribbon/options_view.h"
#include "word/ui/ribbon/recovery_view.h"
#include "word/ui/ribbon/ribbon_catalogue.h"
#include "word/ui/ribbon/styles_gallery.h"

namespace tavix::word::ui {

namespace {

// Names the icon by what follows the last dot: "format.bold" gives "bold" and "ui.zotero.refresh"
// gives "refresh". An id without a dot is its own icon name.
std::string icon_of(std::string_view command) {
  const auto dot = command.rfind('.');
  return std::string(dot == std::string_view::npos ? command : command.substr(dot + 1));
}

// Whether command `id` can run on the session now.
bool available_now(const Editor& editor, std::string_view id) {
  const auto* spec = editor.session->commands()->find(id);
  // The order matters: an id the table doesn't know gives a null `spec`, and a command with no
  // test of its own must count as available, since calling an empty test would fail.
  return spec && (!spec->available || !spec->available(*editor.session));
}

// Borrows the availability of one table command as the sign that the caret is in a table, which
// decides whether the two table tabs show.
bool caret_in_table(const Editor& editor) { return available_now(editor, "table.properties"); }

}  // namespace

// Works out how far the groups can scroll and which arrows are needed, from the width measured
// when the body was last drawn. With content 1200 wide in a body of 1000 `most` is 200; a stored
// scroll of 250 is cut to 200, and just the left arrow shows. In between, both show.
RibbonScroll ribbon_scroll(UiMemory& memory, std::string_view tab, const Rect& body) {
  // The scroll belongs to one tab. On a change the measured width is dropped too, so `most` is 0
  // and there are no arrows until the new tab has been drawn once.
  if (memory.ribbon_scroll_tab != tab) {
    memory.ribbon_scroll_tab = std::string(tab);
    memory.ribbon_scroll = 0;
    memory.ribbon_content_width = 0;
  }
  RibbonScroll out;
  const float width = body.max.x - body.min.x;
  out.most = std::max(0.0f, memory.ribbon_content_width - width);
  // The stored scroll may be too large after the window has grown. It is limited in the answer
  // here; draw_editor_ribbon writes the limited value back.
  out.offset = std::clamp(memory.ribbon_scroll, 0.0f, out.most);
  if (out.offset > 0) out.left_arrow = Rect{body.min, {body.min.x + kRibbonArrowWidth, body.max.y}};
  if (out.offset < out.most) out.right_arrow = Rect{{body.max.x - kRibbonArrowWidth, body.min.y}, body.max};
  return out;
}

namespace {

// The formatting at the selection, read once a frame for the checked looks.
bool checked_in(const tavix::word::FormattingState& state, std::string_view command) {
  using tavix::word::FormattingState;
  // Pairs each toggle with the member of the state that answers it, so a new one needs just a row
  // here. Commands not listed are never shown as checked by formatting.
  static constexpr std::pair<std::string_view, bool FormattingState::*> kChecks[] = {
      {"format.bold", &FormattingState::bold},           {"format.italic", &FormattingState::italic},
      {"format.underline", &FormattingState::underline}, {"format.strikethrough", &FormattingState::strike},
      {"format.subscript", &FormattingState::subscript}, {"format.superscript", &FormattingState::superscript}};
  for (auto& [id, on] : kChecks)
    if (id == command) return state.*on;
  return false;
}

}  // namespace

// Three rows of controls, then the caption's line.
float ribbon_body_height(Painter& painter) {
  // The 76 is the gap of 4 above the controls and three rows of 24; below come the caption's text
  // and 2 more. With text 18 high that makes 96, and the fixed height applies when it is larger.
  return std::max(kRibbonBodyHeight, 76.f + painter.text_size("Ag").y + 2.f);
}

// Gives the height without drawing. Its two conditions for leaving out the body must stay the same
// as those in draw_editor_ribbon, or the space set aside and the ribbon drawn would differ.
float editor_ribbon_height(const Editor& editor, Painter& painter) {
  return kRibbonStripHeight + (editor.ribbon_collapsed || editor.backstage_open ? 0.f : ribbon_body_height(painter));
}

// Centres the caption between the group's edges, 2 above the body's bottom. For edges at 10 and
// 110 and text 40 wide it starts at (10 + 110 - 40) / 2 = 40. Text wider than the group would
// stick out on both sides, which the caller prevents by widening the group.
Rect ribbon_caption_rect(Painter& painter, const Rect& body, float left, float right, std::string_view caption) {
  const ImVec2 size = painter.text_size(caption);
  const ImVec2 at{(left + right - size.x) / 2, body.max.y - size.y - 2};
  return {at, {at.x + size.x, at.y + size.y}};
}

// Lists the ordinary tabs in the session's order, then those that depend on the selection. The
// latter come last so that the others keep their places when they appear and go. Names are
// untranslated, since they serve as keys.
std::vector<std::string> visible_ribbon_tabs(const Editor& editor) {
  std::vector<std::string> out;
  for (const auto& tab : editor.session->ribbon().effective_tabs())
    if (!tab.hidden) out.push_back(tab.name);
  if (caret_in_table(editor)) {
    out.emplace_back("Table Design");
    out.emplace_back("Table Layout");
  }
  // A selected picture shows its own tab; a shape, a text box (or the caret
  // in one) or a drawing canvas its own.
  if (available_now(editor, "picture.reset")) out.emplace_back("Picture Format");
  else if (available_now(editor, "shape.fill") || available_now(editor, "shape.textDirection"))
    out.emplace_back("Shape Format");
  return out;
}

std::string tab_keytip(std::string_view tab) {
  // No tip here may be the beginning of another, because take_keytips runs an exact match at once.
  // The two-letter tips start with J, and so no tab has J alone.
  static constexpr std::pair<std::string_view, std::string_view> kTips[] = {
      {"File", "F"},       {"Home", "H"},    {"Insert", "N"},     {"Draw", "JI"},    {"Design", "G"},
      {"Layout", "P"},     {"References", "S"}, {"Mailings", "M"}, {"Review", "R"},  {"View", "W"},
      {"Developer", "L"},  {"Zotero", "Z"},  {"Help", "Y"},       {"Table Design", "JT"}, {"Table Layout", "JL"},
      {"Picture Format", "JP"}, {"Shape Format", "JD"}};
  for (auto& [name, tip] : kTips)
    if (name == tab) return std::string(tip);
  // A tab with no tip, such as one the user made, gets an empty string, and keytip_badge then
  // draws and registers nothing.
  return {};
}

std::string slot_keytip(std::size_t slot) {
  // One letter for the first 26 slots, then a letter pair.
  if (slot < 26) return std::string(1, char('A' + slot));
  slot -= 26;
  return std::string{char('A' + (slot / 26) % 26), char('A' + slot % 26)} + "2";
}

namespace {

// The tabs the key-tip catalogue leaves out: Developer and Zotero, group by
// group (the Zotero operations are the editor's own commands).
struct FixedControl {
  // Carries its icon's name outright, since that often differs from the end of the command id:
  // "ui.zotero.addNote" uses "footnote".
  std::string_view command, label, icon;
};
// The initializer list refers to its array without owning it. That works for the constant table
// below, whose arrays last as long as the table; a group filled from a temporary list at run time
// would be left pointing at nothing.
struct FixedGroup {
  std::string_view tab, name;
  std::initializer_list<FixedControl> controls;
};
// The order here is the order on screen and also that of the key tips, which run on through a
// tab's groups. On Developer, Macros is A, Record Macro B, the eleven content controls and their
// settings C to M, and Restrict Editing N; a new entry shifts the letters after it.
const FixedGroup kFixedGroups[] = {
    {"Developer", "Code", {{"tools.macros", "Macros", "macros"}, {"tools.recordMacro", "Record Macro", "recordMacro"}}},
    {"Developer",
     "Controls",
     {{"developer.richText", "Rich Text Content Control", "ccRichText"},
      {"developer.plainText", "Plain Text Content Control", "ccPlainText"},
      {"developer.picture", "Picture Content Control", "ccPicture"},
      {"developer.buildingBlock", "Building Block Gallery Content Control", "ccGallery"},
      {"developer.checkBox", "Check Box Content Control", "ccCheckBox"},
      {"developer.comboBox", "Combo Box Content Control", "ccComboBox"},
      {"developer.dropDown", "Drop-Down List Content Control", "ccDropDown"},
      {"developer.datePicker", "Date Picker Content Control", "ccDate"},
      {"developer.repeatingSection", "Repeating Section Content Control", "ccRepeat"},
      {"developer.designMode", "Design Mode", "designMode"},
      {"developer.properties", "Properties", "properties"}}},
    {"Developer", "Protect", {{"review.restrict", "Restrict Editing", "restrict"}}},
    {"Zotero",
     "Citations",
     {{"ui.zotero.addEditCitation", "Add/Edit Citation", "citation"},
      {"ui.zotero.addNote", "Add Note", "footnote"},
      {"caret.pastCitation", "Move Past Citation", "pastCitation"}}},
    {"Zotero",
     "Bibliography",
     {{"ui.zotero.addEditBibliography", "Add/Edit Bibliography", "bibliography"},
      {"ui.zotero.setDocPrefs", "Document Preferences", "options"},
      {"ui.zotero.refresh", "Refresh", "refresh"},
      {"ui.zotero.removeCodes", "Unlink Citations", "unlink"}}},
};

}  // namespace

// Builds the groups of a tab from the fixed table, the catalogue, the extra controls of View and
// Home, and last the user's own groups. The drawing and take_keytips both call it, so a typed tip
// finds the same controls that were drawn. A name that none of these sources knows gives an empty
// list.
std::vector<RibbonGroupView> ribbon_groups(const Editor& editor, std::string_view tab) {
  std::vector<RibbonGroupView> out;
  // Counts on across the tab's fixed groups, so that no letter repeats. The catalogue's slots
  // start at 0 as well, which causes no clash as long as no tab is in both tables.
  std::size_t fixed_slot = 0;
  for (const FixedGroup& g : kFixedGroups) {
    if (g.tab != tab) continue;
    RibbonGroupView view{std::string(g.name), {}};
    for (const FixedControl& f : g.controls) {
      RibbonControl c;
      c.command = std::string(f.command);
      c.label = std::string(f.label);
      c.icon = std::string(f.icon);
      c.keytip = slot_keytip(fixed_slot++);
      view.controls.push_back(std::move(c));
    }
    out.push_back(std::move(view));
  }
  const auto entries = ribbon_catalogue(tab);
  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    const RibbonEntry& e = entries[slot];
    auto [command, args] = ribbon_entry_command(e);
    std::string group;
    // The group is taken from the command's ribbon location, so it is not written twice. Dialog
    // entries are left out, because they all run the same "ui.dialog" and its location would say
    // nothing about them.
    if (e.action == RibbonAction::command)
      if (const auto* spec = editor.session->commands()->find(command)) group = std::string(location_group(spec->location));
    // An entry with no group of its own joins the one before it: Replace on Home follows Find into
    // its group. The first entry of a tab has none before it and takes the tab's name, as on Help,
    // which begins with a dialog.
    if (group.empty()) group = out.empty() ? std::string(tab) : out.back().name;
    // Compares with the last group alone, so entries of one group must stand together in the
    // catalogue; if another came between them, the group would appear twice.
    if (out.empty() || out.back().name != group) out.push_back({group, {}});
    RibbonControl c;
    c.command = command;
    c.args = std::move(args);
    c.label = std::string(e.label);
    c.icon = e.action == RibbonAction::command ? icon_of(e.target) : std::string(e.target);
    // Uses the place in the whole tab, not in the group, so the letter agrees with the slot that
    // ribbon_slot finds.
    c.keytip = slot_keytip(slot);
    out.back().controls.push_back(std::move(c));
  }
  // The View tab's switches the key-tip catalogue leaves out: the reading
  // column's width joins the immersive views, and the Show group (ruler,
  // gridlines, navigation pane) stands before the zoom, each in the group
  // its command's ribbon place names.
  if (tab == "View") {
    // Makes a control that has no key tip, since it has no catalogue slot. If the command isn't in
    // the table its id serves as the label, so the control can still be seen.
    auto control_of = [&](std::string_view id, std::string_view icon) {
      RibbonControl c;
      c.command = std::string(id);
      const auto* spec = editor.session->commands()->find(id);
      c.label = spec ? std::string(spec->label) : std::string(id);
      c.icon = std::string(icon);
      return c;
    };
    // Finds the group by a command it holds and not by its name, so a renamed group is still
    // found. The iterator is good until `out` itself grows, which is why it is looked up afresh
    // for each use.
    auto group_with = [&](std::string_view id) {
      return std::find_if(out.begin(), out.end(), [&](const RibbonGroupView& g) {
        return std::any_of(g.controls.begin(), g.controls.end(), [&](const RibbonControl& c) { return c.command == id; });
      });
    };
    // Adds to the controls inside the group and leaves `out` as it is. If View has no such group
    // the switch is left out.
    if (auto immersive = group_with("view.focus"); immersive != out.end())
      immersive->controls.push_back(control_of("view.readColumnWidth", "colWidth"));
    const auto* ruler = editor.session->commands()->find("view.ruler");
    // The three switches share one group, so the ruler's location names it for all of them, with
    // "Show" when the ruler's command is unknown.
    RibbonGroupView show{ruler ? std::string(location_group(ruler->location)) : std::string("Show"), {}};
    for (auto [id, icon] : {std::pair{"view.ruler", "ruler"}, {"view.gridlines", "gridlines"},
                            {"view.navigationPane", "navPane"}})
      show.controls.push_back(control_of(id, icon));
    // If the zoom group isn't found the search gives the end, and the new group goes last.
    out.insert(group_with("view.zoom100"), std::move(show));
  }
  // Home's styles gallery stands before the editing group.
  if (tab == "Home") {
    // Stands for the whole gallery: draw_editor_ribbon recognises `para.style` on Home and draws
    // the tiles in place of a button. It has neither icon nor key tip.
    RibbonControl gallery;
    gallery.command = "para.style";
    gallery.label = "Styles";
    // The editing group is known by its Find command; without it the gallery goes to the end,
    // before the user's groups are added.
    auto at = std::find_if(out.begin(), out.end(), [](const RibbonGroupView& g) {
      return std::any_of(g.controls.begin(), g.controls.end(), [](const RibbonControl& c) { return c.command == "edit.find"; });
    });
    out.insert(at, RibbonGroupView{"Styles", {std::move(gallery)}});
  }
  // The user's groups of this tab.
  for (const auto& t : editor.session->ribbon().effective_tabs()) {
    if (t.name != tab) continue;
    for (const auto& g : t.groups) {
      RibbonGroupView view{g.name, {}};
      for (const auto& id : g.commands) {
        RibbonControl c;
        c.command = id;
        // A user's group may hold an id that the table doesn't know, so the label falls back to
        // the id.
        const auto* spec = editor.session->commands()->find(id);
        c.label = spec ? std::string(spec->label) : id;
        c.icon = icon_of(id);
        view.controls.push_back(std::move(c));
      }
      out.push_back(std::move(view));
    }
  }
  return out;
}

namespace {

// Draws the letters over a control's lower left corner and registers them for take_keytips. Both
// happen just in the control's own phase, 1 for the strip and 2 for the tab's controls, so letters
// that aren't on screen can't be matched.
void keytip_badge(Ui& ui, const Rect& over, const std::string& letters, const std::string& command, int phase) {
  if (ui.memory.keytip_phase != phase || letters.empty()) return;
  const ImVec2 size = ui.painter.text_size(letters);
  // Six wider than the letters, which leaves 3 on each side, and 2 below the control's edge.
  const Rect badge{{over.min.x + 2, over.max.y - size.y - 2}, {over.min.x + size.x + 8, over.max.y + 2}};
  ui.painter.fill_rect(badge, ui.palette.text, 2);
  ui.painter.text({badge.min.x + 3, badge.min.y + 1}, letters, ui.palette.popup_fill);
  ui.keytips.push_back({over, letters, command});
}

// A key tip typed whole runs what it names; a letter that begins no tip
// clears what was typed.
void take_keytips(Ui& ui, Editor& editor) {
  // With no phase on, typed text belongs to the document and must be left alone.
  if (ui.memory.keytip_phase == 0 || ui.input.typed.empty()) return;
  for (char ch : ui.input.typed) {
    // Tips are in capitals, so small letters are raised; digits, which the toolbar uses, pass
    // unchanged.
    char c = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    // Kept between frames, since the letters of a longer tip seldom arrive together. "J" waits
    // while JT and JL show, and a "T" then completes Table Design.
    ui.memory.keytip_typed += c;
    const KeyTip* exact = nullptr;
    bool prefix = false;
    for (const KeyTip& t : ui.keytips) {
      if (t.letters == ui.memory.keytip_typed) exact = &t;
      else if (t.letters.starts_with(ui.memory.keytip_typed)) prefix = true;
    }
    if (exact) {
      // Copied out of the registered tip, so that nothing below depends on the entry once a
      // command has run.
      const std::string command = exact->command;
      ui.memory.keytip_typed.clear();
      // The prefix marks a tab, and the 4 skips it: "tab:Home" gives "Home". Letters typed after
      // it in the same frame are dropped by the return, as the new tab's tips are not registered
      // yet.
      if (command.starts_with("tab:")) {
        (void)editor.run_command("ui.tab", JsonValue{{"tab", command.substr(4)}});
        // The tab's own tips show from the next frame; File has none.
        ui.memory.keytip_phase = command == "tab:File" ? 0 : 2;
        return;
      }
      ui.memory.keytip_phase = 0;
      // A tip on the Quick Access Toolbar can name a command that the chosen tab has no control
      // for; it falls through the loop and runs with empty arguments.
      for (const auto& g : ribbon_groups(editor, editor.ribbon_tab))
        for (const auto& control : g.controls)
          if (control.command == command) {
            (void)editor.run_command(control.command, control.args);
            // Gives the keyboard back to the document after an ordinary command. Those beginning
            // with "ui." are left out, since they may open something that wants the keyboard
            // itself.
            if (!command.starts_with("ui.")) editor.canvas.focus_request = true;
            return;
          }
      (void)editor.run_command(command, JsonValue::object());
      return;
    }
    // Checked after every letter, so a wrong one doesn't spoil the next: with no tip in Q, "Q" is
    // forgotten and an "H" after it still opens Home.
    if (!prefix) ui.memory.keytip_typed.clear();
  }
}

// The switches of the view and of tracking show whether they are on.
bool switched_on(const Editor& editor, std::string_view command) {
  // Reads the state itself and not a record of clicks, so a button is right however the switch was
  // changed. A command not listed here is never shown as on.
  const Session& s = *editor.session;
  const auto& v = s.view();
  if (command == "review.trackChanges") return s.document().settings.track_changes;
  if (command == "view.marks") return v.marks;
  if (command == "view.ruler") return v.ruler;
  if (command == "view.gridlines") return v.gridlines;
  if (command == "table.viewGridlines") return v.table_gridlines;
  // The width is optional, and having one means the switch is on; automatic width is the absence
  // of a value.
  if (command == "view.readColumnWidth") return v.reading_column_width.has_value();
  // Find shares the navigation pane's flag, so both buttons light up together.
  if (command == "view.navigationPane" || command == "edit.find") return v.nav_pane;
  if (command == "view.stylesPane" || command == "styles.pane") return v.styles_pane;
  if (command == "styles.inspector") return v.style_inspector;
  if (command == "edit.clipboardPane") return s.clipboard_pane_visible();
  if (command == "view.commentsPane") return v.comments_pane;
  if (command == "view.accessibilityPane") return v.accessibility_pane;
  if (command == "view.focus") return v.focus_mode;
  if (command == "view.readMode") return v.read_mode;
  if (command == "view.fullScreen") return v.full_screen;
  return false;
}

// A ribbon button whose click opens its menu (the table grid, the line
// spacing); the menu is drawn after the ribbon's body from `pending`.
// In a group of labelled buttons its icon stands before the label, as on the
// command buttons beside it; in a group of icons it keeps its label alone
// (the group's width leaves the styles gallery in sight).
void menu_button(Ui& ui, Editor& editor, const RibbonControl& c, const std::string& id, bool labelled_group,
                 std::optional<Rect>* pending) {
  // In a group of icons (Home's Paragraph) a button with an icon shows the
  // icon alone, its name in the hint, as the buttons beside it do.
  const bool icon = has_command_icon(c.icon);
  // A control without a known icon keeps its label even among icons, or the button would show
  // nothing but the arrow.
  const bool label = labelled_group || !icon;
  const float label_x = icon ? 24 : 6;
  // Space for the icon or margin, the text, then 24 for the arrow: a text 50 wide takes 98 with an
  // icon and 80 without. A button with an icon alone is 38 wide.
  Response r = ui.item(ui.scoped(id), {label ? ui.painter.text_size(tr(c.label)).x + label_x + 24 : 38, 22});
  const bool open = ui.memory.open_menu == ui.scoped(id);
  button_background(ui, r.rect, r, open || switched_on(editor, c.command));
  if (icon) {
    // The icon is a square of 17, centred on the button's height.
    const float cy = (r.rect.min.y + r.rect.max.y) / 2;
    paint_command_icon(ui.painter, {{r.rect.min.x + 3.5f, cy - 8.5f}, {r.rect.min.x + 20.5f, cy + 8.5f}}, c.icon,
                       ui.palette.icon, ui.palette.accent);
  }
  if (label) ui.painter.text({r.rect.min.x + label_x, r.rect.min.y + 4}, tr(c.label), ui.palette.text);
  ui.painter.text({r.rect.max.x - 14, r.rect.min.y + 4}, "▾", ui.palette.text);
  ui.offer_hint(r, command_hint_lines(editor, c.label, c.command));
  keytip_badge(ui, r.rect, c.keytip, c.command, 2);
  if (r.clicked) {
    // One string holds the open menu for the whole window, so opening this one closes another, and
    // a click on the open one clears it.
    ui.memory.open_menu = open ? std::string() : ui.scoped(id);
    ui.memory.open_menu_anchor = r.rect;
  }
  // Read after the click has been handled, so the menu appears in the same frame and goes away in
  // the same frame.
  if (ui.memory.open_menu == ui.scoped(id)) *pending = r.rect;
}

// A button's drop-down panel: below the button, or above it and to its left
// where the window ends; drawn empty and made the open menu's rectangle.
Rect open_menu_panel(Ui& ui, const Rect& anchor, const Rect& window, float width, float height) {
  const Rect panel = place_menu_panel(anchor, window, width, height);
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  return panel;
}

}  // namespace

// Shows the spacings, the dialog and the two paragraph spaces. A choice is noted while the rows
// are drawn and run after them, so the list is drawn whole and the cursor is put back before a
// command can change things.
void line_spacing_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  static constexpr std::pair<double, std::string_view> kSpacings[] = {
      {1.0, "1.0"}, {1.15, "1.15"}, {1.5, "1.5"}, {2.0, "2.0"}, {2.5, "2.5"}, {3.0, "3.0"}};
  // Six spacings and three further rows of 22, and 20 for margins, make 218. The counts are
  // written out, so a new row needs a change here as well.
  const float width = 240, height = 6 * 22 + 3 * 22 + 20;
  const Rect panel = open_menu_panel(ui, anchor, window, width, height);
  const float x = panel.min.x, y = panel.min.y;
  const ImVec2 saved = ui.cursor;
  ui.cursor = {x + 4, y + 4};
  const bool italian = current_language().code == "it";
  std::optional<JsonValue> run;
  std::string command;
  for (const auto& [value, text] : kSpacings) {
    std::string shown(text);
    // Just the shown text gets the decimal comma. The item's id keeps the point, and the command
    // gets the number.
    if (italian) std::replace(shown.begin(), shown.end(), '.', ',');
    if (menu_item(ui, "spacing:" + std::string(text), shown, {}, true, width - 8)) {
      command = "para.lineSpacing";
      run = JsonValue{{"value", value}};
    }
  }
  if (menu_item(ui, "spacing:options", tr("Line Spacing Options…"), {}, true, width - 8)) {
    command = "ui.dialog";
    run = JsonValue{{"name", "paragraph"}};
  }
  if (menu_item(ui, "spacing:before", tr("Add Space Before Paragraph"), {}, true, width - 8)) {
    command = "para.addSpaceBefore";
    run = JsonValue::object();
  }
  if (menu_item(ui, "spacing:after", tr("Remove Space After Paragraph"), {}, true, width - 8)) {
    command = "para.removeSpaceAfter";
    run = JsonValue::object();
  }
  // The menu lies outside the ribbon's flow, so the cursor goes back to where it was before the
  // panel.
  ui.cursor = saved;
  if (!run) return;
  // Cleared before the command runs, so a command that opens a menu of its own is not undone.
  ui.memory.open_menu.clear();
  (void)editor.run_command(command, std::move(*run));
}

// Home's Paste menu: the plain paste, its two kinds and Paste Special.
void paste_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  static constexpr std::pair<std::string_view, std::string_view> kItems[] = {
      {"edit.paste", "Paste"},
      {"edit.pasteMerge", "Paste: Merge Formatting"},
      {"edit.pasteText", "Paste: Keep Text Only"},
      {"edit.pasteSpecial", "Paste Special…"}};
  // Four rows of 22 and 4 above and below them make 96.
  const float width = 240, height = 4 * 22 + 8;
  const Rect panel = open_menu_panel(ui, anchor, window, width, height);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  std::string_view command;
  // Each way of pasting is asked about on its own, as they can differ in whether they are enabled.
  for (const auto& [id, label] : kItems)
    if (menu_item(ui, "paste:" + std::string(id), tr(label), {}, editor.command_enabled(id), width - 8)) command = id;
  ui.cursor = saved;
  if (command.empty()) return;
  ui.memory.open_menu.clear();
  (void)editor.run_command(command);
}

namespace {

// The views don't own their text, so the entries are filled from literals. `args` goes with
// `command`, which lets one list mix commands with dialogs.
struct MenuEntry {
  std::string_view id, label, command;
  JsonValue args;
};

// A drop-down of entries, each running its command; the last ones open the
// dialog that sets what the others preset.
void entries_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window, std::string_view prefix,
                  const std::vector<MenuEntry>& entries) {
  // Follows the number of entries: the seven of the margins menu give 7 * 22 + 10 = 164.
  const float width = 260, height = float(entries.size()) * 22 + 10;
  const Rect panel = open_menu_panel(ui, anchor, window, width, height);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  // Points into `entries`, which the caller keeps alive through the call even where the list is a
  // temporary.
  const MenuEntry* chosen = nullptr;
  for (const MenuEntry& e : entries)
    if (menu_item(ui, std::string(prefix) + ":" + std::string(e.id), tr(e.label), {}, true, width - 8)) chosen = &e;
  ui.cursor = saved;
  if (!chosen) return;
  ui.memory.open_menu.clear();
  (void)editor.run_command(chosen->command, chosen->args);
}

}  // namespace

void margins_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  std::vector<MenuEntry> entries;
  // The presets share one command and differ by argument. The first pair is written with its type
  // so that the compiler can work out the type of the list.
  for (auto [preset, label] : {std::pair{"normal", "Normal"}, {"narrow", "Narrow"}, {"moderate", "Moderate"},
                               {"wide", "Wide"}, {"mirrored", "Mirrored"}, {"office2003", "Office 2003 Default"}})
    entries.push_back({preset, label, "layout.margins", JsonValue{{"preset", preset}}});
  entries.push_back({"custom", "Custom Margins\u2026", "ui.dialog", JsonValue{{"name", "pageSetup"}}});
  entries_menu(ui, editor, anchor, window, "margins", entries);
}

// A drop-down button runs nothing but its menu, so the control's own command has to be an entry
// here or it could not be reached from the ribbon.
void quick_parts_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  entries_menu(ui, editor, anchor, window, "quickparts",
               {{"parts", "Quick Parts", "insert.quickParts", JsonValue::object()},
                {"field", "Field\u2026", "ui.dialog", JsonValue{{"name", "field"}}}});
}

// As with Quick Parts, the first entry is the button's own command and the second opens the dialog
// that defines a new list.
void multilevel_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  entries_menu(ui, editor, anchor, window, "multilevel",
               {{"apply", "Multilevel List", "para.multilevel", JsonValue::object()},
                {"define", "Define New Multilevel List\u2026", "ui.dialog", JsonValue{{"name", "defineList"}}}});
}

void reading_column_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  struct Width {
    // `value` is what the command receives; `points` serves to tell which row is in use, so the
    // two must agree with what the command sets.
    std::string_view value, label;
    std::optional<float> points;
  };
  static const Width kWidths[] = {{"auto", "Automatic Width", std::nullopt},
                                  {"narrow", "Narrow Column", 180.f},
                                  {"medium", "Medium Column", 240.f},
                                  {"wide", "Wide Column", 350.f},
                                  {"page", "Page Width", 612.f}};
  const float width = 240, height = float(std::size(kWidths)) * 22 + 10;
  const Rect panel = open_menu_panel(ui, anchor, window, width, height);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  const std::optional<float>& now = editor.session->view().reading_column_width;
  const Width* chosen = nullptr;
  for (const Width& w : kWidths) {
    // Widths are floating-point, so they match within half a point: 240.3 marks Medium Column,
    // while 300 marks no row. The automatic row has no points and is marked when the view has no
    // width.
    const bool in_use = w.points ? now && std::fabs(*now - *w.points) < 0.5f : !now;
    if (menu_item(ui, "readcolumn:" + std::string(w.value), tr(w.label), {}, true, width - 8, in_use)) chosen = &w;
  }
  ui.cursor = saved;
  if (!chosen) return;
  ui.memory.open_menu.clear();
  (void)editor.run_command("view.readColumnWidth", JsonValue{{"value", chosen->value}});
}

// Turns a pointer position into a table size, counted from 1. An answer of zero rows means the
// pointer is off the grid, and the callers test for that.
TableGridPick table_grid_pick(const Rect& grid, ImVec2 pointer) {
  const float cell = kTableGridCell;
  // Tested before the division, because int() cuts towards zero: half a cell left of the grid
  // would become column 0 and count as a hit.
  if (pointer.x < grid.min.x || pointer.y < grid.min.y) return {};
  // A pointer 2.5 cells across and 0.5 down gives column 2 and row 0, which is a table of one row
  // and three columns.
  const int col = int((pointer.x - grid.min.x) / cell), row = int((pointer.y - grid.min.y) / cell);
  if (col >= kTableGridColumns || row >= kTableGridRows) return {};
  return {std::uint32_t(row + 1), std::uint32_t(col + 1)};
}

void table_grid_menu(Ui& ui, Editor& editor, const Rect& anchor, const Rect& window) {
  const float cell = kTableGridCell;
  // The grid with 8 on each side. The height adds the caption, three rows for the items below and
  // their margins.
  const float width = kTableGridColumns * cell + 16, height = kTableGridRows * cell + 32 + 3 * 24 + 12;
  const Rect panel = open_menu_panel(ui, anchor, window, width, height);
  const float x = panel.min.x, y = panel.min.y;
  const Rect grid{{x + 8, y + 28}, {x + 8 + kTableGridColumns * cell, y + 28 + kTableGridRows * cell}};
  // Worked out once before drawing, so the caption, the lit cells and the table that a click
  // inserts have the same size.
  const TableGridPick pick = table_grid_pick(grid, ui.input.pointer);
  const std::string caption = pick.rows ? tr_fill(tr("Table {columns}x{rows}"), {{"columns", std::to_string(pick.columns)},
                                                                                  {"rows", std::to_string(pick.rows)}})
                                        : std::string(tr("Insert Table"));
  ui.painter.text({x + 8, y + 6}, caption, ui.palette.text);
  for (int r = 0; r < kTableGridRows; ++r)
    for (int c = 0; c < kTableGridColumns; ++c) {
      const Rect box{{grid.min.x + float(c) * cell + 1, grid.min.y + float(r) * cell + 1},
                     {grid.min.x + float(c + 1) * cell - 1, grid.min.y + float(r + 1) * cell - 1}};
      // Lights the whole block from the top left corner to the pointer. The test on `rows` keeps
      // the grid dark when the pointer is elsewhere.
      const bool lit = pick.rows && std::uint32_t(r) < pick.rows && std::uint32_t(c) < pick.columns;
      if (lit) ui.painter.fill_rect(box, ui.palette.checked_fill, 0);
      ui.painter.stroke_rect(box, lit ? ui.palette.accent : ui.palette.popup_border, 1, 0);
    }
  // The grid is one area for the mouse, since the pick already tells which cell is meant.
  Response g = ui.sense("tablegrid:cells", grid);
  if (g.clicked && pick.rows) {
    ui.memory.open_menu.clear();
    (void)editor.run_command("insert.table", JsonValue{{"rows", pick.rows}, {"cols", pick.columns}});
    editor.canvas.focus_request = true;
    // Leaves before the cursor has been moved, so there is nothing to put back.
    return;
  }
  const ImVec2 saved = ui.cursor;
  ui.cursor = {x + 4, grid.max.y + 6};
  // The three items form one chain, so those after a clicked one are not drawn in that frame; the
  // menu is closing anyway.
  if (menu_item(ui, "tablegrid:dialog", tr("Insert Table…"), {}, true, width - 8)) {
    ui.memory.open_menu.clear();
    (void)editor.run_command("ui.dialog", JsonValue{{"name", "insertTable"}});
  } else if (menu_item(ui, "tablegrid:draw", tr("Draw Table"), {}, editor.command_enabled("table.draw"), width - 8)) {
    ui.memory.open_menu.clear();
    (void)editor.run_command("table.draw");
  } else if (menu_item(ui, "tablegrid:convert", tr("Convert Text to Table…"), {},
                       editor.command_enabled("table.fromText"), width - 8)) {
    ui.memory.open_menu.clear();
    (void)editor.run_command("table.fromText");
  }
  ui.cursor = saved;
}

namespace {

// A control of the ribbon, with its split menu for the two colours.
// The colour menu a split button opened: drawn after the ribbon's body, whose
// clip would cut it at the ribbon's lower edge.
struct PendingColourMenu {
  ColourMenuKind kind;
  Rect anchor;
};

// Draws a plain button or, for the two colours, a split one. With `menu` given, an open colour
// menu is handed back for the caller to draw later; without it the menu is drawn at once.
void ribbon_control(Ui& ui, Editor& editor, const RibbonControl& c, const tavix::word::FormattingState& state, bool labelled,
                    std::optional<PendingColourMenu>* menu = nullptr) {
  if (c.command == "format.color" || c.command == "format.highlight") {
    const bool font = c.command == "format.color";
    // The argument and the swatch must name the same colour: C00000 is red 192, and yellow is 255,
    // 255, 0.
    auto answer = split_color_button(ui, editor, font ? "fontcolor" : "highlight", c.label, c.command,
                                     JsonValue{{"color", font ? "C00000" : "yellow"}}, false,
                                     font ? IM_COL32(192, 0, 0, 255) : IM_COL32(255, 255, 0, 255));
    keytip_badge(ui, answer.main.rect, c.keytip, c.command, 2);
    const ColourMenuKind kind = font ? ColourMenuKind::font : ColourMenuKind::highlight;
    if (answer.menu_open && menu) *menu = PendingColourMenu{kind, answer.menu_anchor};
    else if (answer.menu_open) colour_menu(ui, editor, kind, answer.menu_anchor, theme_colours(editor));
    return;
  }
  const bool has_icon = has_command_icon(c.icon);
  // An empty label asks for a button with its icon alone. It is lit when either the formatting at
  // the selection or a switch of the view says so.
  Response r = command_button(ui, editor, c.icon, labelled || !has_icon ? std::string_view(c.label) : std::string_view(),
                              c.label, c.command, c.args, checked_in(state, c.command) || switched_on(editor, c.command));
  keytip_badge(ui, r.rect, c.keytip, c.command, 2);
}

// The menu a secondary click opened on a command: add to or remove from
// the toolbar, then the customisation items.
void command_menu(Ui& ui, Editor& editor) {
  // The open menu's name carries the command it was opened on, as in "cmdmenu:format.bold"; the 8
  // below is the length of that prefix. Other menus have other names, and this function leaves
  // them alone.
  if (!ui.memory.open_menu.starts_with("cmdmenu:")) return;
  const std::string command = ui.memory.open_menu.substr(8);
  const Rect& a = ui.memory.open_menu_anchor;
  const auto qat = editor.session->ribbon().effective_qat();
  const bool on_qat = std::find(qat.begin(), qat.end(), command) != qat.end();
  // One row for the toolbar entry and one for each customisation label, so the panel fits the list
  // that is drawn below.
  const std::size_t rows = 1 + ribbon_customize_menu_labels(editor).size();
  const Rect panel{{a.min.x, a.max.y + 2}, {a.min.x + 240, a.max.y + 2 + 22 * float(rows) + 8}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  const std::string_view label = on_qat ? "Remove from Quick Access Toolbar" : "Add to Quick Access Toolbar";
  // The same place in the menu adds or removes, depending on whether the command is on the toolbar
  // now. The customisation rows are drawn in the other branch, so one click can't do both.
  if (menu_item(ui, label, tr(label), {}, true, 232)) {
    (void)editor.run_command("tools.customizeRibbon", JsonValue{{on_qat ? "qatRemove" : "qatAdd", command}});
    ui.memory.open_menu.clear();
  } else {
    ribbon_customize_menu_items(ui, editor);
  }
  ui.cursor = saved;
}

}  // namespace

namespace {

// The ribbon's strip: the AutoSave switch, the Quick Access Toolbar, then
// the tabs.
void draw_ribbon_strip(Ui& ui, Editor& editor, float right) {
  {
    const bool on = editor.session->autosave();
    const std::string_view label = tr("AutoSave");
    const float lw = ui.painter.text_size(label).x;
    // The 40 after the label holds the switch: 10 from the text, 26 for the pill and 4 to the
    // edge.
    Response r = ui.item("autosave", {lw + 40, 22});
    if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
    ui.painter.text({r.rect.min.x + 4, r.rect.min.y + 4}, label, ui.palette.text);
    const Rect pill{{r.rect.min.x + lw + 10, r.rect.min.y + 5}, {r.rect.min.x + lw + 36, r.rect.min.y + 17}};
    ui.painter.fill_rect(pill, on ? ui.palette.accent : ui.palette.separator, 6);
    // The knob is 10 wide and keeps 1 from the pill's end: on the right when on, on the left when
    // off.
    const float knob = on ? pill.max.x - 11 : pill.min.x + 1;
    ui.painter.fill_rect({{knob, pill.min.y + 1}, {knob + 10, pill.max.y - 1}}, ui.palette.popup_fill, 5);
    // The switch writes no file: say what it keeps, so that no one waits
    // for a save it will not make.
    ui.offer_hint(r, {std::string(on ? tr("AutoSave is on") : tr("AutoSave is off")), {std::string(tr(kAutoSaveKeeps))}});
    // Sends the value wanted and not a mere toggle, so the outcome is the opposite of what was
    // shown.
    if (r.clicked) (void)editor.run_command("file.autosave", JsonValue{{"value", !on}});
  }
  if (editor.quick_access_toolbar) {
    std::size_t n = 0;
    for (const std::string& id : editor.session->ribbon().effective_qat()) {
      const auto* spec = editor.session->commands()->find(id);
      Response r = command_button(ui, editor, icon_of(id), {}, spec ? spec->label : std::string_view(id), id,
                                  JsonValue::object(), false);
      // The first nine buttons get the digits 1 to 9, and later ones have no tip. The count rises
      // inside the test, so it has to stay there or be moved with care. Phase 1 shows them
      // together with the tabs.
      if (++n <= 9) keytip_badge(ui, r.rect, std::string(1, char('0' + n)), id, 1);
    }
    ui.space(12);
  }
  std::vector<std::string> tabs = visible_ribbon_tabs(editor);
  // The chosen tab can vanish, as a table tab does when the caret leaves the table; the first
  // visible one then takes over. This comes before File is added, so File can't be picked.
  if (std::find(tabs.begin(), tabs.end(), editor.ribbon_tab) == tabs.end() && !tabs.empty())
    editor.ribbon_tab = tabs.front();
  tabs.insert(tabs.begin(), "File");
  // Tabs wider than the strip show from `ribbon_first_tab` on, as many as
  // fit whole, with arrows at the end that step through the others; the
  // chosen tab is always among those shown. (Cut at the window's edge,
  // "Formato immagine" could not be reached at 1000 pixels.)
  std::vector<float> widths;
  float total = 0;
  for (const std::string& tab : tabs) {
    // The 16 is the margin of 8 on each side, and it must match the width given to the tab's item
    // below, or the count of tabs that fit would be wrong.
    widths.push_back(ui.painter.text_size(tr(tab)).x + 16);
    total += widths.back() + ui.gap;
  }
  constexpr float kArrow = 18;
  const bool overflow = ui.cursor.x + total > right;
  std::size_t first = 0, end = tabs.size();
  // Once the tabs fit again the memory of the chosen one is dropped, so the next time they
  // overflow it is brought into view anew.
  if (!overflow) ui.memory.ribbon_first_tab_chosen.clear();
  if (overflow) {
    // Leaves space for both arrows: with the right edge at 1000 and the tabs starting at 200, 1000
    // - 36 - 4 - 200 = 760 remain. The lower limit keeps a very narrow window from giving a
    // negative width.
    const float room = std::max(right - 2 * kArrow - 4 - ui.cursor.x, 0.0f);
    const auto chosen = std::size_t(std::find(tabs.begin(), tabs.end(), editor.ribbon_tab) - tabs.begin());
    // Returns the index after the last tab that fits when starting at `from`. One tab is taken
    // even when it is too wide, so the strip is never empty.
    const auto last_shown = [&](std::size_t from) {
      float used = 0;
      std::size_t to = from;
      while (to < tabs.size() && (to == from || used + widths[to] <= room)) used += widths[to++] + ui.gap;
      return to;
    };
    // The number of tabs can fall between frames, so the stored index is limited. File is in the
    // list, so the subtraction can't go below 0.
    first = std::min(ui.memory.ribbon_first_tab, tabs.size() - 1);
    // A tab chosen anew is brought into view; the arrows may then step away from it.
    if (chosen < tabs.size() && !editor.backstage_open &&
        std::exchange(ui.memory.ribbon_first_tab_chosen, editor.ribbon_tab) != editor.ribbon_tab) {
      // A tab left of those shown becomes the first. One to the right moves the start along a step
      // at a time: the end is exclusive, so an end of 5 does not yet show tab 5, and the steps go
      // on until it is 6 or more.
      if (chosen < first) first = chosen;
      while (first < chosen && last_shown(first) <= chosen) ++first;
    }
    end = last_shown(first);
  }
  for (std::size_t i = first; i < end; ++i) {
    const std::string& tab = tabs[i];
    const std::string_view shown = tr(tab);
    const ImVec2 size = ui.painter.text_size(shown);
    Response r = ui.item("tab:" + tab, {size.x + 16, 22});
    // While the File pages are open File alone is marked, though the chosen tab is remembered for
    // the way back.
    const bool selected = tab == "File" ? editor.backstage_open : (!editor.backstage_open && tab == editor.ribbon_tab);
    if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
    ui.painter.text({r.rect.min.x + 8, r.rect.min.y + (22 - size.y) / 2}, shown,
                    selected ? ui.palette.accent : ui.palette.text);
    if (selected) ui.painter.fill_rect({{r.rect.min.x + 6, r.rect.max.y - 3}, {r.rect.max.x - 6, r.rect.max.y - 1}},
                                       ui.palette.accent, 1);
    if (r.clicked) (void)editor.run_command("ui.tab", JsonValue{{"tab", tab}});
    keytip_badge(ui, r.rect, tab_keytip(tab), "tab:" + tab, 1);
  }
  if (overflow) {
    // Puts the arrows at the right end, so they stay still while the tabs between change. The
    // maximum keeps them from covering a single tab that is too wide.
    ui.cursor.x = std::max(ui.cursor.x, right - 2 * kArrow - 2);
    for (const auto& [id, glyph, can] : {std::tuple{"tabs:left", "\u2039", first > 0},
                                         std::tuple{"tabs:right", "\u203A", end < tabs.size()}}) {
      Response r = ui.item(id, {kArrow, 22});
      if (r.hovered && can) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
      const ImVec2 size = ui.painter.text_size(glyph);
      ui.painter.text({(r.rect.min.x + r.rect.max.x - size.x) / 2, r.rect.min.y + (22 - size.y) / 2}, glyph,
                      can ? ui.palette.text : ui.palette.text_disabled);
      // Adding size_t(-1) wraps round and so takes 1 away; `can` ensures that `first` is above 0
      // then. The tabs are drawn already, so the step shows in the next frame.
      if (r.clicked && can) first += std::string_view(id) == "tabs:left" ? std::size_t(-1) : 1;
    }
  }
  ui.memory.ribbon_first_tab = first;
}

}  // namespace

// Draws the whole ribbon, handles its input and returns the height it took. The order counts:
// strip, groups, arrows, drop-downs, then key tips, and last the command menu, so that later parts
// lie over earlier ones.
float draw_editor_ribbon(Ui& ui, Editor& editor, const Rect& area) {
  if (!editor.keytips) ui.memory.keytip_phase = 0;  // switched off while they showed
  ui.painter.fill_rect(area, ui.palette.window_fill, 0);
  ui.origin = ui.cursor = {area.min.x + 4, area.min.y + 2};
  ui.row_height = 0;
  // Drawn before the body's condition is tested, so a click on a tab or on File takes effect in
  // this same frame.
  draw_ribbon_strip(ui, editor, area.max.x - 4);
  ui.cursor = {area.min.x, area.min.y + kRibbonStripHeight};
  ui.painter.line({area.min.x, ui.cursor.y - 1}, {area.max.x, ui.cursor.y - 1}, ui.palette.separator);
  float height = kRibbonStripHeight;
  std::string gallery_hover;  // the gallery's tile under the pointer
  if (!editor.ribbon_collapsed && !editor.backstage_open) {
    const float body_height = ribbon_body_height(ui.painter);
    height += body_height;
    // Read once and passed down, so the buttons and the font boxes agree and the selection isn't
    // examined again for each.
    const tavix::word::FormattingState state = tavix::word::formatting_at_selection(*editor.session);
    const float top = area.min.y + kRibbonStripHeight + 4;
    const Rect body{{area.min.x, area.min.y + kRibbonStripHeight}, {area.max.x, area.min.y + height}};
    // Groups wider than the window scroll sideways: by the wheel over the
    // body, or by the arrows at its ends, which take their own clicks.
    RibbonScroll scroll = ribbon_scroll(ui.memory, editor.ribbon_tab, body);
    // Turning the wheel forward moves towards the left end. The sum may pass either end here and
    // is limited after the arrows have had their say.
    if (contains(body, ui.input.pointer) && ui.input.wheel != 0) scroll.offset -= ui.input.wheel * kRibbonWheelStep;
    // While the pointer is on an arrow the controls under it do not feel it.
    const std::optional<Rect> occluder = ui.occluder;
    for (const auto& [arrow, step] : {std::pair{scroll.left_arrow, -kRibbonArrowStep},
                                      std::pair{scroll.right_arrow, kRibbonArrowStep}}) {
      if (!arrow || !contains(*arrow, ui.input.pointer)) continue;
      // An occluder that is already set stays, since something else then lies over the ribbon.
      if (!ui.occluder) ui.occluder = arrow;
      if (ui.input.primary_pressed) scroll.offset += step;
    }
    scroll.offset = std::clamp(scroll.offset, 0.0f, scroll.most);
    // Stored in its limited form, so steps past the end don't pile up and have to be undone before
    // the content moves back.
    ui.memory.ribbon_scroll = scroll.offset;
    // Scrolling just shifts the starting point; the rest of the layout counts from here and knows
    // nothing of it.
    const float start_x = area.min.x + 6 - scroll.offset;
    float x = start_x;
    ui.painter.push_clip(body);
    std::optional<PendingColourMenu> menu;
    std::optional<Rect> table_menu, spacing_menu, pasting_menu;
    std::optional<Rect> margins_at, multilevel_at, quick_parts_at, reading_column_at;
    for (const RibbonGroupView& g : ribbon_groups(editor, editor.ribbon_tab)) {
      // Three rows of controls a column; a column as wide as its widest.
      float col_x = x, col_w = 0;
      int row = 0;
      // Under the font boxes the font buttons run in rows as wide as the
      // boxes, as in every word processor, instead of in columns beside them.
      std::optional<float> flow_x, flow_end;
      for (const RibbonControl& c : g.controls) {
        // The font name and size boxes, with grow and shrink, head the font group.
        if (c.command == "format.bold" && editor.ribbon_tab == "Home") {
          // A column already begun is closed first, because the boxes need the top row to
          // themselves.
          if (row != 0) {
            col_x += col_w + 2;
            col_w = 0;
          }
          ui.origin = ui.cursor = {col_x, top};
          ui.row_height = 0;
          (void)font_boxes(ui, editor, state, "home", 150, 52);
          ui.space(3);
          (void)command_button(ui, editor, "grow", {}, "Increase Font Size", "format.growFont", JsonValue::object(), false);
          (void)command_button(ui, editor, "shrink", {}, "Decrease Font Size", "format.shrinkFont", JsonValue::object(), false);
          col_w = ui.cursor.x - col_x;
          // The boxes took row 0, so the font buttons begin in row 1. `flow_x` is where the next
          // button goes and `flow_end` the boxes' right edge; while `flow_x` is set the buttons
          // run across and not down.
          row = 1;
          flow_x = col_x;
          flow_end = ui.cursor.x;
        }
        ui.origin = ui.cursor = {flow_x ? *flow_x : col_x, top + float(row) * 24};
        ui.row_height = 0;
        // Kept to measure the control: how far the cursor has moved once it is drawn is its width.
        const float before = ui.cursor.x;
        if (c.command == "para.style" && editor.ribbon_tab == "Home") {
          // A narrow window shows fewer tiles, so the groups after the
          // gallery stay in sight.
          const std::size_t tiles =
              gallery_tiles_for(body.max.x - body.min.x, ui.memory.ribbon_content_width, ui.memory.gallery_tiles);
          // Kept because the next frame's count is worked out from this one together with the
          // measured width.
          ui.memory.gallery_tiles = tiles;
          const float w = styles_gallery(ui, editor, &gallery_hover, tiles);
          // The gallery takes the body's full height, so the column after it starts at the top
          // again.
          col_x += w + 2;
          col_w = 0;
          row = 0;
          continue;
        }
        // The controls that open a drop-down of their own: its id and where
        // the frame keeps the button's place until the menu is drawn.
        const std::pair<std::string_view, std::optional<Rect>*> drop_downs[] = {
            {"insert.table", &table_menu},       {"para.lineSpacing", &spacing_menu},
            {"edit.paste", &pasting_menu},       {"layout.margins", &margins_at},
            {"para.multilevel", &multilevel_at}, {"insert.quickParts", &quick_parts_at},
            {"view.readColumnWidth", &reading_column_at}};
        static constexpr std::string_view kDropDownIds[] = {"tablegrid",  "linespacing", "paste",      "margins",
                                                             "multilevel", "quickparts",  "readcolumn"};
        // The place found here also picks the menu's id, so `drop_downs` and kDropDownIds must
        // have the same order: `para.lineSpacing` is second in one and "linespacing" second in the
        // other.
        const auto drop = std::find_if(std::begin(drop_downs), std::end(drop_downs),
                                       [&](const auto& d) { return d.first == c.command; });
        // Home's font and paragraph buttons are icons (their names in the
        // hints), so the styles gallery after them is in sight in a common
        // window.
        const bool icons_only = editor.ribbon_tab == "Home" && (g.name == "Font" || g.name == "Paragraph");
        if (drop != std::end(drop_downs)) {
          menu_button(ui, editor, c, std::string(kDropDownIds[drop - std::begin(drop_downs)]), !icons_only,
                      drop->second);
          col_w = std::max(col_w, ui.cursor.x - before);
          // After the third row the next control starts a new column, 2 to the right of the widest
          // one in this column.
          if (++row == 3) {
            row = 0;
            col_x += col_w + 2;
            col_w = 0;
          }
          continue;
        }
        ribbon_control(ui, editor, c, state, !icons_only, &menu);
        if (flow_x) {
          col_w = std::max(col_w, ui.cursor.x - col_x);
          flow_x = ui.cursor.x;
          // The next button would pass the boxes' right edge: the next row;
          // past the last row the columns take over again.
          if (*flow_x + (ui.cursor.x - before) > *flow_end + 1) {
            flow_x = col_x;
            if (++row == 3) {
              row = 0;
              col_x += col_w + 2;
              col_w = 0;
              // Both rows under the boxes are full, so whatever is left of the group goes into
              // ordinary columns beside them.
              flow_x.reset();
            }
          }
          continue;
        }
        col_w = std::max(col_w, ui.cursor.x - before);
        if (++row == 3) {
          row = 0;
          col_x += col_w + 2;
          col_w = 0;
        }
      }
      // A group is at least as wide as its translated caption, or the names of narrow neighbours
      // would run into each other.
      const float group_end = std::max(col_x + col_w, x + ui.painter.text_size(tr(g.name)).x);
      const std::string_view name = tr(g.name);
      const Rect caption = ribbon_caption_rect(ui.painter, body, x, group_end, name);
      ui.painter.text(caption.min, name, ui.palette.text_disabled);
      x = group_end + 6;
      ui.painter.line({x, top}, {x, caption.max.y}, ui.palette.separator);
      x += 6;
    }
    ui.painter.pop_clip();
    // Put back as soon as the controls are drawn, so the arrows' cover doesn't reach the
    // drop-downs or anything after the ribbon.
    ui.occluder = occluder;
    // The scroll is in both `x` and `start_x` and cancels out, so the width is the same however
    // far the body is scrolled: from -94 to 1106 is 1200, and the last 6 is the right margin.
    ui.memory.ribbon_content_width = x - start_x + 6;
    // Asked again with the width just measured, so the arrows drawn fit this frame's groups; those
    // that took the click above came from the frame before.
    const RibbonScroll after = ribbon_scroll(ui.memory, editor.ribbon_tab, body);
    for (const auto& [arrow, glyph] : {std::pair{after.left_arrow, "\u2039"}, std::pair{after.right_arrow, "\u203A"}}) {
      if (!arrow) continue;
      // Filled in first, since the ends of the scrolled controls lie beneath.
      ui.painter.fill_rect(*arrow, ui.palette.window_fill);
      ui.painter.line({arrow->min.x, arrow->min.y}, {arrow->min.x, arrow->max.y}, ui.palette.separator);
      const ImVec2 size = ui.painter.text_size(glyph);
      ui.painter.text({(arrow->min.x + arrow->max.x - size.x) / 2, (arrow->min.y + arrow->max.y - size.y) / 2}, glyph,
                      ui.palette.text);
    }
    // The body's bottom line goes under the drop-downs that hang over it.
    ui.painter.line({area.min.x, area.min.y + height - 1}, {area.max.x, area.min.y + height - 1}, ui.palette.separator);
    if (menu) colour_menu(ui, editor, menu->kind, menu->anchor, theme_colours(editor));
    // The window passed on has almost no lower end, because a drop-down may hang far below the
    // ribbon and must not be turned upwards; just the sides are real limits. The same goes for the
    // menus below.
    if (table_menu) table_grid_menu(ui, editor, *table_menu, {area.min, {area.max.x, 1e9f}});
    if (spacing_menu) line_spacing_menu(ui, editor, *spacing_menu, {area.min, {area.max.x, 1e9f}});
    if (pasting_menu) paste_menu(ui, editor, *pasting_menu, {area.min, {area.max.x, 1e9f}});
    if (margins_at) margins_menu(ui, editor, *margins_at, {area.min, {area.max.x, 1e9f}});
    if (multilevel_at) multilevel_menu(ui, editor, *multilevel_at, {area.min, {area.max.x, 1e9f}});
    if (quick_parts_at) quick_parts_menu(ui, editor, *quick_parts_at, {area.min, {area.max.x, 1e9f}});
    if (reading_column_at) reading_column_menu(ui, editor, *reading_column_at, {area.min, {area.max.x, 1e9f}});
  }
  // The gallery's preview lasts while the pointer rests on its tile.
  if (gallery_hover.empty()) end_style_preview(editor);
  else begin_style_preview(editor, gallery_hover);
  if (editor.ribbon_collapsed || editor.backstage_open)
    ui.painter.line({area.min.x, area.min.y + height - 1}, {area.max.x, area.min.y + height - 1}, ui.palette.separator);
  // Alt shows the key tips (unless they are switched off) and hides them;
  // Escape steps back one level (a tab's controls to the tabs, the tabs to
  // none), and that Escape is theirs alone.
  if (ui.input.alt_tapped && std::exchange(ui.memory.alt_chord, false)) {
    // Alt went up after a shortcut of its own: no key tips.
  } else if (ui.input.alt_tapped) {
    // Alt turns the tips off from either phase, and on just from 0 and when the editor allows
    // them.
    ui.memory.keytip_phase = ui.memory.keytip_phase == 0 && editor.keytips ? 1 : 0;
    ui.memory.keytip_typed.clear();
  }
  if (ui.input.escape && ui.memory.keytip_phase != 0) {
    ui.memory.keytip_phase = ui.memory.keytip_phase == 2 ? 1 : 0;
    ui.memory.keytip_typed.clear();
    // Records the frame in which Escape was used up here, so that other code can tell that it is
    // spent.
    ui.memory.keytips_escaped = ui.input.frame;
  }
  // Runs after the drawing, because the controls have registered their tips for this frame by now.
  // After Alt goes down and up the new phase has no tips yet, so letters count from the next
  // frame.
  take_keytips(ui, editor);
  command_menu(ui, editor);
  return height;
}

// Labels are English and are translated when drawn. A second part that begins with "page:"
// switches the page inside the File view; the others are command ids.
std::vector<std::pair<std::string, std::string>> backstage_items() {
  return {{"Info", "page:info"},        {"New", "file.new"},         {"Open", "file.open"},         {"Save", "file.save"},
          {"Save As", "file.saveAs"},  {"Print", "file.print"},
          {"Export as PDF", "file.exportPdf"}, {"Close", "file.close"}, {"Options", "file.options"}};
}

// A message of the File pages as a sentence: the commands' texts start
// lower-case, as they read inside the status line's longer ones.
std::string print_page_message(std::string text) {
  // Changes an ASCII letter alone: "file not found" becomes "File not found", while text that
  // begins with an accented letter or a digit stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

// Asks for a file, then prints into it. Success closes the File pages; a failure leaves them open
// with the reason under the buttons, so the settings can be changed and tried again.
void print_to_pdf(Ui& ui, Editor& editor, const JsonValue& settings) {
  std::optional<std::string> path;
  if (editor.host.dialogs) {
    const std::vector<FileFilter> filters = {{std::string(tr("PDF")), {"pdf"}}};
    path = editor.host.dialogs->save_file(tr("Print to PDF"), filters, editor.document_base_name() + ".pdf");
  }
  // A cancelled dialog and a host without dialogs end alike, with no message and nothing changed.
  if (!path) return;
  // Works on a copy, so the chosen path doesn't end up in the settings that the page keeps.
  JsonValue args = settings;
  args["path"] = *path;
  auto answer = editor.run_command("file.printPdf", std::move(args));
  if (answer) {
    editor.backstage_open = false;
    ui.memory.print_message.clear();
  } else {
    ui.memory.print_message = print_page_message(status_text(answer.error()));
  }
}

// The Print page: which pages, how many copies, collated or not; printing
// goes to a PDF file.
void print_page(Ui& ui, Editor& editor, const Rect& pane) {
  ui.origin = ui.cursor = {pane.min.x + 24, pane.min.y + 24};
  ui.painter.text(ui.cursor, tr("Print"), ui.palette.text);
  ui.cursor.y += 36;
  // The fields edit the remembered settings in place, and both buttons below send them, so they
  // last while the page is closed and opened again. The names are the keys that the print commands
  // receive.
  for (const std::string key : {"pages", "copies", "collate"}) state_field(ui, ui.memory.print_settings, key, 90, 220);
  ui.painter.text(ui.cursor, tr("Pages like 1-3, 5; empty for all"), ui.palette.text_disabled);
  ui.cursor.y += 30;
  ui.row_height = 0;
  const std::string_view label = tr("Print to PDF…");
  Response r = ui.item("print:pdf", {ui.painter.text_size(label).x + 28, 28});
  ui.painter.fill_rect(r.rect, r.hovered ? ui.palette.accent : scale_colour(ui.palette.accent, 0.85f), 4);
  ui.painter.text({r.rect.min.x + 14, r.rect.min.y + 7}, label, ui.palette.popup_fill);
  if (r.clicked) print_to_pdf(ui, editor, ui.memory.print_settings);
  // Printing on a printer goes through the system's print services.
  ui.space(8);
  const std::string_view print_label = tr("Print");
  Response p = ui.item("print:printer", {ui.painter.text_size(print_label).x + 28, 28});
  button_background(ui, p.rect, p, false);
  ui.painter.stroke_rect(p.rect, ui.palette.popup_border, 1, 4);
  ui.painter.text({p.rect.min.x + 14, p.rect.min.y + 7}, print_label, ui.palette.text);
  if (p.clicked) {
    // The page stays open after this one. An error goes to the status line and also under the
    // buttons, because the File pages cover the document; success clears the earlier message.
    auto answer = editor.run_command("ui.print", ui.memory.print_settings);
    if (!answer) editor.set_status(answer.error());
    ui.memory.print_message = answer ? std::string() : print_page_message(answer.error());
  }
  // What the last print answered, under its buttons.
  if (!ui.memory.print_message.empty()) {
    ui.next_row(12);
    ui.painter.text(ui.cursor, ui.memory.print_message, ui.palette.text);
  }
}

// Draws the list on the left, acts on a click there, then draws the page on the right. A click is
// handled first, so a new page shows in the same frame.
void draw_backstage(Ui& ui, Editor& editor, const Rect& area) {
  ui.painter.fill_rect(area, ui.palette.popup_fill, 0);
  const Rect list{area.min, {area.min.x + 200, area.max.y}};
  ui.painter.fill_rect(list, ui.palette.accent, 0);
  ui.cursor = {area.min.x, area.min.y + 40};
  // The list is white on the accent colour, the page shown marked.
  const UiPalette page_palette = ui.palette;
  // menu_item takes its colours from the palette, so that is changed for the list and restored
  // from the copy before a page is drawn; otherwise the page would have white text on a light
  // ground.
  ui.palette.text = IM_COL32(255, 255, 255, 255);
  ui.palette.hover_fill = scale_colour(page_palette.accent, 0.8f);
  // The list is still drawn in this frame, but the pages below test `backstage_open` again and
  // stay away.
  if (menu_item(ui, "back", "←", {}, true, 200)) editor.backstage_open = false;
  for (const auto& [label, command] : backstage_items()) {
    if (command == "page:" + editor.backstage_page)
      ui.painter.fill_rect({ui.cursor, {ui.cursor.x + 200, ui.cursor.y + 22}}, scale_colour(page_palette.accent, 0.7f), 0);
    // Past this line the item has been clicked; the others go on to the next.
    if (!menu_item(ui, "bs:" + label, tr(label), {}, true, 200)) continue;
    if (command.starts_with("page:")) {
      editor.backstage_page = command.substr(5);
      continue;
    }
    // Print keeps the File view open, unlike the commands below, because its page is part of it.
    if (command == "file.print") {
      (void)editor.run_command(command, JsonValue::object());
      continue;
    }
    // Closed before the command runs and not after, so a command that opens the File view again
    // has the last word.
    editor.backstage_open = false;
    if (command.starts_with("ui.dialog:"))
      (void)editor.run_command("ui.dialog", JsonValue{{"name", command.substr(10)}});
    else
      (void)editor.run_command(command, JsonValue::object());
  }
  ui.palette = page_palette;
  // A print message belongs to the Print page, and leaving that page forgets it, so an old failure
  // doesn't greet the next visit.
  if (editor.backstage_page != "print") ui.memory.print_message.clear();
  // What the status line behind the pages said last, at the foot of the page
  // (the Print page says its own under its buttons).
  if (!ui.memory.backstage_message.empty() && ui.memory.print_message.empty()) {
    const std::string shown = print_page_message(ui.memory.backstage_message);
    ui.painter.text({list.max.x + 24, area.max.y - 24 - ui.painter.text_size(shown).y}, shown, ui.palette.text);
  }
  // Each page tests the flag afresh, since the list above or a page drawn before it may have
  // closed the view in this frame.
  if (editor.backstage_open && editor.backstage_page == "print")
    print_page(ui, editor, {{list.max.x, area.min.y}, area.max});
  if (editor.backstage_open && editor.backstage_page == "info")
    draw_info_page(ui, editor, {{list.max.x, area.min.y}, area.max});
  if (editor.backstage_open && editor.backstage_page == "options")
    draw_options_page(ui, editor, {{list.max.x, area.min.y}, area.max});
  if (editor.backstage_open && editor.backstage_page == "recover")
    draw_recovery_page(ui, editor, {{list.max.x, area.min.y}, area.max});
}

}  // namespace tavix::word::ui
