/*
 * Draws the pane anew each frame from two sources: the choices held in `editor.restrict_pane`,
 * which clicks change in place, and the document's own `settings.protection`, which decides
 * between the starting half and the stopping half. Starting, stopping and the exceptions go
 * through `review.restrict`, so this code doesn't write the document's settings itself.
 * `ui.cursor` is the shared layout position: the helpers below draw at it and move it down, so the
 * order of the calls is the order on screen. Typed passwords are wiped after a start or stop
 * command and when the pane closes.
 */
#include "word/ui/panes/restrict_pane.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

// The first of each pair is the value kept in the pane's "mode" and sent to the command; the
// second is the English label, given to `tr` when drawn. The options appear in this order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kModes = {{
    {"readOnly", "No changes (Read only)"},
    {"comments", "Comments"},
    {"trackedChanges", "Tracked changes"},
    {"forms", "Filling in forms"},
}};

// Drawing reads these keys with typed `get` calls, so a key added there needs a value of the right
// type here.
JsonValue fresh_state() {
  return JsonValue{{"formatting", false}, {"limitEditing", false}, {"mode", "readOnly"}, {"password", ""},
                   {"confirm", ""}};
}

std::string_view mode_label(std::string_view mode) {
  for (const auto& [m, label] : kModes)
    if (m == mode) return label;
  // Protection that limits formatting alone has the mode "none", which isn't in the table and so
  // gets this label. The caller translates what is returned.
  return "Formatting restrictions";
}

// A check box or an option with its label, wrapped within `right` (the
// pane's inner right edge); true when clicked.
bool choice(Ui& ui, std::string_view id, std::string_view label, bool on, bool round, float right) {
  const ImVec2 at = ui.cursor;
  const Rect box{{at.x, at.y + 2}, {at.x + 16, at.y + 18}};
  const float text_x = box.max.x + 8;
  // The text keeps at least 40 units of width, however little is left before `right`.
  const BalloonText lines = layout_plain_text(ui.painter, label, std::max(right - text_x, 40.f));
  const float line_h = std::max(lines.line_height, 18.f);
  float text_w = 0;
  for (const auto& l : lines.lines) text_w = std::max(text_w, l.width);
  // An empty layout still counts as one row, so the box keeps its clickable height.
  const float rows = float(std::max<std::size_t>(lines.lines.size(), 1));
  // The clickable area spans the box and the widest line over all rows, so a wrapped label can be
  // clicked on its later lines too.
  Response r = ui.sense("restrict:" + std::string(id), {box.min, {text_x + text_w, at.y + 2 + rows * line_h}});
  // A radius of 8 on the 16-unit box makes a circle for options; 3 only rounds the corners of a
  // check box.
  const float radius = round ? 8.f : 3.f;
  ui.painter.stroke_rect(box, ui.palette.popup_border, 1, radius);
  if (on) ui.painter.fill_rect({{box.min.x + 4, box.min.y + 4}, {box.max.x - 4, box.max.y - 4}}, ui.palette.accent,
                               round ? 4.f : 2.f);
  float y = at.y + 3;
  for (const auto& l : lines.lines) {
    ui.painter.text({text_x + l.x, y}, l.text, ui.palette.text);
    y += line_h;
  }
  // One row takes 24 units and each further row adds a line: two rows of 18 move the cursor by 42,
  // while the clickable area ends at 38, so neighbouring choices don't overlap.
  ui.cursor = {at.x, at.y + 24 + (rows - 1) * line_h};
  return r.clicked;
}

void heading(Ui& ui, std::string_view text) {
  ui.cursor.y += 6;
  ui.painter.text(ui.cursor, text, ui.palette.text);
  ui.cursor.y += 24;
}

void row_done(Ui& ui, float left) {
  ui.cursor = {left, ui.cursor.y + 32};
}

}  // namespace

// A key that is missing or of the wrong type counts as not chosen. The mode is sent only when
// editing is limited: formatting alone with "comments" still stored gives just {"formatting":
// true}. The confirmation is never passed on.
std::optional<JsonValue> restrict_start_arguments(const JsonValue& pane) {
  const bool formatting = pane.contains("formatting") && pane["formatting"].is_boolean() && pane["formatting"].get<bool>();
  const bool editing = pane.contains("limitEditing") && pane["limitEditing"].is_boolean() && pane["limitEditing"].get<bool>();
  if (!formatting && !editing) return std::nullopt;
  JsonValue args = JsonValue::object();
  if (editing) args["mode"] = pane.contains("mode") && pane["mode"].is_string() ? pane["mode"] : JsonValue("readOnly");
  args["formatting"] = formatting;
  // An empty password is left out rather than sent as an empty string.
  if (pane.contains("password") && pane["password"].is_string() && !pane["password"].get<std::string>().empty())
    args["password"] = pane["password"];
  return args;
}

void close_restrict_editing_pane(Editor& editor) {
  editor.restrict_editing_pane = false;
  wipe_typed_passwords(editor.restrict_pane);
}

void draw_restrict_editing_pane(Ui& ui, Editor& editor, const Rect& area) {
  if (!editor.restrict_editing_pane) return;
  JsonValue& st = editor.restrict_pane;
  // The first frame finds no object yet and fills in the defaults. `st` refers to the editor's own
  // state, so what a click changes here is still there in the next frame.
  if (!st.is_object()) st = fresh_state();
  ui.painter.fill_rect(area, ui.palette.window_fill);
  ui.painter.line(area.min, {area.min.x, area.max.y}, ui.palette.popup_border);
  const float left = area.min.x + 14;
  ui.painter.push_clip(area);
  ui.cursor = {left, area.min.y + 10};
  ui.painter.text(ui.cursor, tr("Restrict Editing"), ui.palette.text);
  ui.cursor = {area.max.x - 14 - 76, area.min.y + 6};  // the close button inside the pane
  if (dialog_button(ui, "restrict:close", "x", false)) {
    close_restrict_editing_pane(editor);
    // This early return needs its own `pop_clip` to match the `push_clip` above.
    ui.painter.pop_clip();
    return;
  }
  ui.cursor = {left, area.min.y + 44};
  const auto& settings = editor.session->document().settings;
  const float field_w = area.max.x - left - 110;
  const float right = area.max.x - 14;
  if (!settings.protection) {
    heading(ui, tr("1. Formatting restrictions"));
    if (choice(ui, "formatting", tr("Limit formatting to a selection of styles"), st["formatting"].get<bool>(), false, right))
      st["formatting"] = !st["formatting"].get<bool>();
    heading(ui, tr("2. Editing restrictions"));
    const bool editing = st["limitEditing"].get<bool>();
    if (choice(ui, "limit", tr("Allow only this type of editing in the document:"), editing, false, right))
      st["limitEditing"] = !editing;
    // The flag is read again instead of using `editing`, so the options appear or vanish in the
    // same frame as the click.
    if (st["limitEditing"].get<bool>()) {
      ui.cursor.x = left + 20;
      for (const auto& [mode, label] : kModes) {
        if (choice(ui, mode, tr(label), st["mode"].get<std::string>() == mode, true, right)) st["mode"] = std::string(mode);
        ui.cursor.x = left + 20;
      }
      ui.cursor.x = left;
      heading(ui, tr("Exceptions (optional)"));
      // The exception buttons run at once, before any enforcement starts, and leave the pane's
      // choices alone.
      if (dialog_button(ui, "restrict:add", tr("Add exception for everyone"), false))
        editor.run_command("review.restrict", JsonValue{{"exception", "add"}});
      row_done(ui, left);
      if (dialog_button(ui, "restrict:remove", tr("Remove exceptions"), false))
        editor.run_command("review.restrict", JsonValue{{"exception", "remove"}});
      ui.space(6);
      if (dialog_button(ui, "restrict:removeAll", tr("Remove all"), false))
        editor.run_command("review.restrict", JsonValue{{"exception", "removeAll"}});
      row_done(ui, left);
    }
    heading(ui, tr("3. Start enforcement"));
    state_field(ui, st, "password", 100, field_w);
    ui.cursor.x = left;
    state_field(ui, st, "confirm", 100, field_w);
    ui.cursor.x = left;
    if (dialog_button(ui, "restrict:start", tr("Yes, Start Enforcing Protection"), true)) {
      // Two that differ stay to be corrected (neither left the pane); a
      // password the command was given, taken or refused, is typed again.
      if (st["password"] != st["confirm"]) {
        editor.set_status(tr("The passwords don't match."));
      } else if (auto args = restrict_start_arguments(st)) {
        // The focus is dropped only when the command succeeds; after a refusal the field keeps it,
        // ready for retyping. The other half of the pane shows from the next frame on, since the
        // branch was chosen before the command ran.
        if (editor.run_command("review.restrict", std::move(*args))) ui.memory.focused_field.clear();
        wipe_typed_passwords(st);
      } else {
        // Two empty password fields are equal and pass the first check, so this is reached when
        // neither restriction is ticked.
        editor.set_status(tr("Choose a formatting or an editing restriction first."));
      }
    }
  } else {
    heading(ui, tr("The document is protected."));
    ui.painter.text(ui.cursor, tr(mode_label(*settings.protection)), ui.palette.text);
    ui.cursor.y += 28;
    // Protection started without a password has no hash: no field is drawn, and the stop command
    // below carries no password.
    if (!settings.protect_hash.empty()) {
      state_field(ui, st, "password", 100, field_w);
      ui.cursor.x = left;
    }
    if (dialog_button(ui, "restrict:stop", tr("Stop Protection"), true)) {
      JsonValue args{{"stop", true}};
      if (!settings.protect_hash.empty()) args["password"] = st["password"];
      if (editor.run_command("review.restrict", std::move(args))) ui.memory.focused_field.clear();
      wipe_typed_passwords(st);
    }
  }
  ui.painter.pop_clip();
}

}  // namespace tavix::word::ui
