/*
 * Draws the Find and Replace window anew on each frame and turns its buttons and keys into editor
 * commands. The dialog's JSON state carries the texts and options between frames: it is seeded
 * from the session, the text and check boxes write edits back into it, and the command arguments
 * are built from it once a button is pressed. `mode` picks the page: 0 Find, 1 Replace, 2 Go To.
 * Keyboard focus is a string made of "find:" and a state key, so the state keys, the box ids and
 * the focus strings set while drawing have to agree.
 */
#include "word/ui/dialogs/find_dialog.h"

#include <algorithm>
#include <cmath>

#include "word/engine/session.h"
#include "word/engine/find_state.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

using detail::member;
using detail::member_text_or_number;

// The options of the find family, as the commands name them, their labels
// and where the session keeps them.
struct FindOption {
  std::string_view key, label;
  // A pointer to member lets the one table serve to read the session's flags, draw the check boxes
  // and fill the command arguments.
  bool FindOptions::*flag;
};
// The boxes are drawn in this order, four to a column; the second column starts at "matchPrefix".
constexpr FindOption kOptions[] = {
    {"matchCase", "Match case", &FindOptions::match_case},
    {"wholeWord", "Find whole words only", &FindOptions::whole_word},
    {"regex", "Use regular expressions", &FindOptions::regex},
    {"wildcards", "Use wildcards", &FindOptions::wildcards},
    {"matchPrefix", "Match prefix", &FindOptions::match_prefix},
    {"matchSuffix", "Match suffix", &FindOptions::match_suffix},
    {"ignorePunct", "Ignore punctuation characters", &FindOptions::ignore_punct},
    {"ignoreSpace", "Ignore white-space characters", &FindOptions::ignore_space},
};

// The index of a page here is the dialog's `mode`.
constexpr std::string_view kPages[] = {"Find", "Replace", "Go To"};

// A labelled text box of the dialog bound to `key`.
void text_box(Ui& ui, JsonValue& state, const std::string& key, std::string_view label, float width) {
  const float y = ui.cursor.y;
  ui.painter.text({ui.cursor.x, y + 4}, label, ui.palette.text);
  // A label longer than its column moves the box's left edge, never its right.
  const float label_w = std::max(130.f, ui.painter.text_size(label).x + 12);
  const Rect box{{ui.cursor.x + label_w, y}, {ui.cursor.x + 130 + width, y + 24}};
  const std::string id = "find:" + key;
  Response r = ui.sense(id, box);
  // Focus is taken before `focused` is read, so the clicked box already handles this frame's
  // typing.
  if (r.clicked) ui.memory.focused_field = id;
  const bool focused = ui.memory.focused_field == id;
  std::string text = member_text_or_number(state, key);
  UiMemory& m = ui.memory;
  // Releases the caret only if this box still holds it; another box's caret is left alone.
  if (!focused && m.caret_field == id) m.caret_field.clear();
  // The state is written only when edit_field_keys returns true, and then as text, even if the
  // member held a number before.
  if (focused && edit_field_keys(field_caret(m, id), ui.input, text, ui.clipboard)) state[key] = text;
  ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, focused ? ui.palette.accent : ui.palette.popup_border, focused ? 1.5f : 1, 3);
  draw_field_text(ui, box, {box.min.x + 5, box.min.y + 5}, text, m.field_caret, focused && m.caret_field == id);
  ui.cursor.y += 32;
}

// The click area covers the label as well as the square. A member that is missing or not a boolean
// counts as off, so the first click stores true. The mark is drawn from the value before the
// click, and the new one shows on the next frame.
bool check_box(Ui& ui, JsonValue& state, std::string_view key, std::string_view label) {
  const ImVec2 at = ui.cursor;
  const Rect box{{at.x, at.y + 2}, {at.x + 16, at.y + 18}};
  Response r = ui.sense("find:opt:" + std::string(key), {box.min, {at.x + 24 + ui.painter.text_size(label).x, at.y + 20}});
  const bool on = member(state, key).is_boolean() && member(state, key).get<bool>();
  ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
  if (on) ui.painter.fill_rect({{box.min.x + 4, box.min.y + 4}, {box.max.x - 4, box.max.y - 4}}, ui.palette.accent, 2);
  ui.painter.text({box.max.x + 8, at.y + 3}, label, ui.palette.text);
  if (r.clicked) state[std::string(key)] = !on;
  ui.cursor.y += 24;
  return r.clicked;
}

// A command of the dialog; its answer, with a failure's text on the status line.
void report(Editor& editor, const CommandAnswer& answer) {
  // Compares the error with the exact text "no matches", so this line depends on the commands'
  // wording. Other failures and successes leave the status line as it is.
  if (!answer && answer.error() == "no matches") editor.set_status(tr("No matches were found."));
}

}  // namespace

// Only a count of 1 takes the singular text; 0 goes through the plural one.
std::string replaced_text(std::uint64_t count) {
  return count == 1 ? std::string(tr("All done. We made 1 replacement."))
                    : tr_fill(tr("All done. We made {count} replacements."), {{"count", std::to_string(count)}});
}

// The selection becomes the search text only if it is not empty and lies on one line; otherwise
// the session's last search text is used. "what" is set here because draw_find_dialog takes its
// presence as the sign that the state has been seeded.
JsonValue find_dialog_state(const Session& session) {
  std::string text = session.selection_text();
  if (text.empty() || text.find('\n') != std::string::npos) text = session.find_state().text;
  JsonValue s{{"find", text}, {"replace", session.find_state().replace_with}, {"target", ""}, {"what", "page"}};
  const FindOptions& o = session.find_state().options;
  for (const FindOption& option : kOptions) s[std::string(option.key)] = o.*option.flag;
  return s;
}

// Renames "find" to "text" and "replace" to "with" for the commands. Every option is sent
// explicitly, with false for one that is missing or not a boolean.
JsonValue find_arguments(const JsonValue& state, bool with_replacement) {
  JsonValue args{{"text", member_text_or_number(state, "find")}};
  if (with_replacement) args["with"] = member_text_or_number(state, "replace");
  for (const FindOption& option : kOptions) {
    const JsonValue& v = member(state, option.key);
    args[std::string(option.key)] = v.is_boolean() && v.get<bool>();
  }
  return args;
}

// Expects `editor.dialog` to hold a dialog, and `editor.session` to be set when the state still
// needs seeding.
void draw_find_dialog(Ui& ui, Editor& editor, const Rect& screen) {
  EditorDialog& d = *editor.dialog;
  // Runs on the first frame of a dialog opened without "what" and replaces its whole state; later
  // frames find the key and keep the user's edits.
  if (!d.state.is_object() || !d.state.contains("what")) d.state = find_dialog_state(*editor.session);
  // Find is 250 + 96 = 346 high, the 96 being four option rows of 24. Replace adds 32 for its
  // second text box and comes to 378.
  const float width = 520, height = d.mode == 2 ? 230 : 250 + (d.mode == 1 ? 32 : 0) + 24 * 4;
  const Rect panel = dialog_panel(ui, screen, width, height, tr("Find and Replace"));
  // The pages.
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 40};
  ui.row_height = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string_view label = tr(kPages[i]);
    Response r = ui.item("find:page:" + std::to_string(i), {ui.painter.text_size(label).x + 20, 26});
    if (d.mode == i) ui.painter.line({r.rect.min.x, r.rect.max.y}, r.rect.max, ui.palette.accent, 2);
    else if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
    ui.painter.text({r.rect.min.x + 10, r.rect.min.y + 5}, label, ui.palette.text);
    // The focus moves along with the page, since the field that had it may not exist on the new
    // one.
    if (r.clicked && d.mode != i) {
      d.mode = i;
      ui.memory.focused_field = i == 2 ? "find:target" : "find:find";
    }
  }
  // Focus that is empty or belongs to something outside this dialog is pulled to the page's first
  // field, so typing lands in the dialog.
  if (ui.memory.focused_field.empty() || !ui.memory.focused_field.starts_with("find:"))
    ui.memory.focused_field = d.mode == 2 ? "find:target" : "find:find";
  ui.cursor = {panel.min.x + 16, panel.min.y + 80};
  // 520 - 32 - 130 = 358: the panel less its two side margins and the label column.
  const float field_w = width - 32 - 130;
  const bool replace = d.mode == 1;
  bool enter = ui.input.enter;
  if (d.mode == 2) {
    // Go To: a page, a bookmark or a paragraph.
    const std::string what = member_text_or_number(d.state, "what");
    ui.painter.text({ui.cursor.x, ui.cursor.y + 4}, tr("Go to what:"), ui.palette.text);
    ui.cursor.x += 130;
    for (auto [key, label] : {std::pair{"page", "Page"}, std::pair{"bookmark", "Bookmark"}, std::pair{"paragraph", "Paragraph"}}) {
      const std::string_view shown = tr(label);
      Response r = ui.item(std::string("find:what:") + key, {ui.painter.text_size(shown).x + 20, 24});
      if (what == key || r.hovered) ui.painter.fill_rect(r.rect, what == key ? ui.palette.checked_fill : ui.palette.hover_fill, 3);
      ui.painter.text({r.rect.min.x + 10, r.rect.min.y + 5}, shown, ui.palette.text);
      if (r.clicked) d.state["what"] = key;
    }
    ui.cursor = {panel.min.x + 16, ui.cursor.y + 34};
    text_box(ui, d.state, "target", tr(what == "page" ? "Enter page number:" : what == "bookmark" ? "Enter bookmark name:"
                                                                                                    : "Enter paragraph number:"),
             field_w);
    ui.cursor = {panel.max.x - 16 - 2 * 100, panel.max.y - 40};
    // The button call stands before `||` because a true left side skips the right: with `enter`
    // first, the button would not be drawn on the frame Enter is pressed. The other buttons paired
    // with a key follow the same order.
    const bool go = dialog_button(ui, "find:go", tr("Go To"), true) || enter;
    ui.space(8);
    const bool close = dialog_button(ui, "find:close", tr("Cancel"), false) || ui.input.escape;
    if (go) {
      const std::string target = member_text_or_number(d.state, "target");
      JsonValue args = JsonValue::object();
      if (what == "bookmark") args["bookmark"] = target;
      else {
        // Read as the number fields read it, whatever the C locale says.
        const std::optional<double> n = parse_dialog_number(target);
        // Nothing runs and the dialog stays open with the typed text, ready to be corrected.
        if (!n) {
          editor.set_status(tr("Type a number."));
          return;
        }
        // The choice's key doubles as the argument's name: page "12" is sent as "page" with the
        // number 12.
        args[what] = *n;
      }
      if (editor.run_command("edit.goto", std::move(args))) editor.canvas.focus_request = true;
    } else if (close) {
      // `d` refers into the dialog destroyed here, so nothing may use it afterwards.
      editor.dialog.reset();
      ui.memory.focused_field.clear();
    }
    return;
  }
  text_box(ui, d.state, "find", tr("Find what:"), field_w);
  if (replace) text_box(ui, d.state, "replace", tr("Replace with:"), field_w);
  // Tab (or Shift+Tab) moves between the two fields.
  if (replace && ui.input.tab)
    ui.memory.focused_field = ui.memory.focused_field == "find:find" ? "find:replace" : "find:find";
  for (const FindOption& option : kOptions) {
    if (option.key == "matchPrefix") {
      // The height matches where the first column began: 80 plus 32 for each text box drawn, so
      // 112 on Find and 144 on Replace.
      ui.cursor = {panel.min.x + 16 + width / 2, panel.min.y + 80 + (replace ? 64 : 32)};
    }
    (void)check_box(ui, d.state, option.key, tr(option.label));
  }
  ui.cursor = {panel.min.x + 16, panel.max.y - 40};
  bool replace_one = false, replace_all = false, find_next = false;
  if (replace) {
    replace_one = dialog_button(ui, "find:replace", tr("Replace"), false);
    ui.space(6);
    replace_all = dialog_button(ui, "find:replaceAll", tr("Replace All"), false);
    ui.space(6);
  }
  // Enter means Find Next on the Replace page too, so it never replaces anything.
  find_next = dialog_button(ui, "find:next", tr("Find Next"), true) || enter;
  ui.space(6);
  const bool close = dialog_button(ui, "find:close", tr("Cancel"), false) || ui.input.escape;
  // At most one action runs in a frame, and closing comes last: Escape in the same frame as a
  // click on Replace does not close the dialog.
  if (replace_one) {
    const CommandAnswer r = editor.run_command("edit.replace", find_arguments(d.state, true));
    // The answer may be dereferenced only after `r` is known to hold a value, and the number read
    // only after its type is checked.
    if (r && member(*r, "remaining").is_number() && member(*r, "remaining").get<std::uint64_t>() == 0)
      editor.set_status(tr("All done. No more matches."));
    report(editor, r);
  } else if (replace_all) {
    const CommandAnswer r = editor.run_command("edit.replaceAll", find_arguments(d.state, true));
    report(editor, r);
  } else if (find_next) {
    // Shift reverses the direction for both the button and Enter.
    report(editor, editor.run_command(ui.input.shift ? "edit.findPrevious" : "edit.findNext", find_arguments(d.state, false)));
  } else if (close) {
    editor.dialog.reset();
    ui.memory.focused_field.clear();
  }
}

}  // namespace tavix::word::ui
