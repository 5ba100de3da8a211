// The content controls family: inserting controls, their properties,
// design mode and the description of the control at the selection.
#include <variant>

#include "word/engine/command.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/controls.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// The commands that use a control (cmd/content_controls_use.cpp).
CommandResult developer_toggle_check_box(Session& s, const JsonValue& args);
// Declared outside the unnamed namespace so that they link to their definitions; the registration
// at the end needs their addresses.
CommandResult developer_choose_item(Session& s, const JsonValue& args);
CommandResult developer_set_date(Session& s, const JsonValue& args);
CommandResult developer_remove_control(Session& s, const JsonValue& args);

namespace {

constexpr std::string_view kControlsLocation = "Developer › Controls";
// Shared by the inserting commands that advertise only a title and a tag.
constexpr std::string_view kControlsPlainArgs = "{\"title\"?: string, \"tag\"?: string}";

// Inserts a control of a kind that starts with no settings of its own.
template <class Kind>
CommandResult developer_insert(Session& s, const JsonValue& args) {
  // The default-made kind only selects the type of control; `args` is handed on whole for the
  // helper to read.
  return insert_content_control(s, args, ControlKind{Kind{}});
}

// The command's argument text offers no gallery or category, so both are fixed here.
CommandResult developer_building_block(Session& s, const JsonValue& args) {
  ControlKind::Gallery g;
  g.gallery = "Quick Parts";
  g.category = "General";
  g.unique = true;
  return insert_content_control(s, args, ControlKind{std::move(g)});
}

// Starts with the crossed box U+2612 and the empty box U+2610. They are stored in the control, so
// developer_properties can change them for one check box alone.
CommandResult developer_check_box(Session& s, const JsonValue& args) {
  ControlKind::CheckBox box;
  box.checked_char = U'\u2612';
  box.unchecked_char = U'\u2610';
  return insert_content_control(s, args, ControlKind{std::move(box)});
}

// Presets US English, the Gregorian calendar and a month-first format, in which 5 March 2024 reads
// 3/5/2024. The advertised `format` and `date` arguments are left to insert_content_control.
CommandResult developer_date_picker(Session& s, const JsonValue& args) {
  ControlKind::Date d;
  d.format = "M/d/yyyy";
  d.lid = "en-US";
  d.calendar = "gregorian";
  d.store_as = "dateTime";
  return insert_content_control(s, args, ControlKind{std::move(d)});
}

// Flips the mode when no `value` is given. Only the session's view changes, which is why the
// command is registered as not modifying.
CommandResult developer_design_mode(Session& s, const JsonValue& args) {
  s.state().view.design_mode = arg_bool(args, "value").value_or(!s.state().view.design_mode);
  return JsonValue{{"designMode", s.state().view.design_mode}};
}

CommandResult developer_control(Session& s, const JsonValue& args) {
  auto c = resolve_target_control(s, args);
  if (!c) return std::unexpected(c.error());
  return control_description(s, *c);
}

// A symbol argument: one character, not a control character nor U+FFFC.
std::optional<char32_t> controls_symbol_arg(const JsonValue& args, std::string_view key) {
  const std::optional<std::string> text = optional_text(args, key);
  if (!text || text->empty()) return std::nullopt;
  const auto [c, len] = utf8_at(*text, 0);
  // The first character must span the whole text: "ab" fails with 1 byte of 2, while U+2612 passes
  // with 3 of 3. A refused symbol looks the same as an absent one to the caller, which then keeps
  // the old symbol without an error.
  if (len != text->size() || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return std::nullopt;
  return c;
}

// Edits a copy of the control's record and stores it at the end. `content` is filled only when the
// visible text has to be written again; an absent argument keeps its setting.
CommandResult developer_properties(Session& s, const JsonValue& args) {
  auto found = resolve_target_control(s, args);
  if (!found) return std::unexpected(found.error());
  const ControlRange& span = *found;
  ContentControl rec = span.control;
  std::optional<std::string> content;

  if (auto t = optional_text(args, "title")) rec.title = clean_control_text(*t);
  if (auto t = optional_text(args, "tag")) rec.tag = clean_control_text(*t);
  // The one lock value is split into two flags so that each argument can change its own half. A
  // ContentLocked control given only lockDelete true keeps its edit lock and becomes
  // SdtContentLocked.
  const bool was_delete = rec.lock == ControlLock::SdtLocked || rec.lock == ControlLock::SdtContentLocked;
  const bool was_edit = rec.lock == ControlLock::ContentLocked || rec.lock == ControlLock::SdtContentLocked;
  const bool lock_delete = arg_bool(args, "lockDelete").value_or(was_delete);
  const bool lock_edit = arg_bool(args, "lockEdit").value_or(was_edit);
  rec.lock = lock_delete ? (lock_edit ? ControlLock::SdtContentLocked : ControlLock::SdtLocked)
                         : (lock_edit ? ControlLock::ContentLocked : ControlLock::Unlocked);
  if (auto t = arg_bool(args, "temporary")) rec.temporary = *t;
  if (auto t = optional_text(args, "placeholder")) {
    std::string cleaned = clean_control_text(*t);
    // A blank placeholder is passed over, which keeps the control from getting a prompt nobody can
    // see.
    if (!trim_unicode_space(cleaned).empty()) {
      // Taken before the new text is stored, so that it is still the prompt now on show.
      const std::string shown = control_prompt(rec);
      rec.placeholder_text = cleaned;
      // A control with real content keeps it and only remembers the new prompt. An unchanged
      // prompt isn't written again.
      if (rec.showing_placeholder && cleaned != shown) content = std::move(cleaned);
    }
  }
  // `k` refers into the copy, so these changes too reach the document only at the end. Arguments
  // that don't belong to the control's kind are ignored: multiLine does nothing to a date picker.
  std::visit(
      [&](auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ControlKind::Text>) {
          if (auto v = arg_bool(args, "multiLine")) k.multi_line = *v;
        } else if constexpr (std::is_same_v<K, ControlKind::CheckBox>) {
          if (auto c = controls_symbol_arg(args, "checkedSymbol")) k.checked_char = *c;
          if (auto c = controls_symbol_arg(args, "uncheckedSymbol")) k.unchecked_char = *c;
          std::string symbol;
          // Written on each call, even without a new symbol, and takes the place of any prompt
          // text chosen above.
          append_utf8(symbol, k.checked ? k.checked_char : k.unchecked_char);
          content = std::move(symbol);
        } else if constexpr (std::is_same_v<K, ControlKind::ComboBox> || std::is_same_v<K, ControlKind::DropDown>) {
          // The array replaces the whole list and is not added to it; anything but an array leaves
          // the entries alone.
          if (arg(args, "items").is_array()) k.items = parse_list_items(arg(args, "items"));
        } else if constexpr (std::is_same_v<K, ControlKind::Date>) {
          if (auto f = optional_text(args, "format")) {
            std::string cleaned = clean_control_text(*f);
            if (!trim_unicode_space(cleaned).empty()) k.format = std::move(cleaned);
          }
          // The stored date carries a time, as in 2024-03-05T00:00:00Z, and its first ten
          // characters are the day. Anything shorter counts as no date.
          const std::optional<CivilDate> date =
              k.full_date.size() >= 10 ? parse_date_ymd(std::string_view(k.full_date).substr(0, 10)) : std::nullopt;
          // Shows the stored date in the format that now holds. A control still showing its prompt
          // has no date on view to update.
          if (date && !rec.showing_placeholder) content = format_control_date(k.format, *date);
        }
      },
      rec.kind.v);

  if (content) {
    // The formatting is read before the replacement, while the old content is still there to take
    // it from.
    CharProps props = control_content_props(s.state().document, span);
    if (rec.showing_placeholder) props = placeholder_props(s.state().document, props);
    if (auto r = replace_control_content(s, span, *content, props); !r) return std::unexpected(r.error());
  }
  // Stored only after the text was replaced, so a failed replacement leaves the old settings in
  // place. The start is still good for the lookup because the edit lies behind it.
  if (ContentControl* owned = s.state().document.control_start_at_mut(span.start)) *owned = std::move(rec);
  // Found again because new content can move the control's end; if no control is found there, the
  // selection is answered instead.
  if (auto now = s.state().document.control_at(span.inner_start())) return control_description(s, *now);
  return s.selection_value();
}

}  // namespace

// `add` fills in the shared location, an empty shortcut and no availability check, so these
// commands find out whether they have a control to work on only when they run.
void register_content_control_commands(std::vector<CommandSpec>& out) {
  const auto add = [&out](std::string_view id, std::string_view label, std::string_view args, CommandRun run,
                          bool modifies) {
    out.push_back({id, label, kControlsLocation, "", args, nullptr, run, modifies});
  };
  add("developer.richText", "Rich Text Content Control", kControlsPlainArgs,
      developer_insert<ControlKind::RichText>, true);
  add("developer.plainText", "Plain Text Content Control", kControlsPlainArgs,
      developer_insert<ControlKind::Text>, true);
  add("developer.picture", "Picture Content Control", kControlsPlainArgs,
      developer_insert<ControlKind::Picture>, true);
  add("developer.buildingBlock", "Building Block Gallery Content Control", kControlsPlainArgs,
      developer_building_block, true);
  add("developer.checkBox", "Check Box Content Control",
      "{\"title\"?: string, \"tag\"?: string, \"checked\"?: bool}", developer_check_box, true);
  add("developer.comboBox", "Combo Box Content Control",
      "{\"title\"?: string, \"tag\"?: string, \"items\"?: [string | {\"display\": string, \"value\"?: string}]}",
      developer_insert<ControlKind::ComboBox>, true);
  add("developer.dropDown", "Drop-Down List Content Control",
      "{\"title\"?: string, \"tag\"?: string, \"items\"?: [string | {\"display\": string, \"value\"?: string}]}",
      developer_insert<ControlKind::DropDown>, true);
  add("developer.datePicker", "Date Picker Content Control",
      "{\"title\"?: string, \"tag\"?: string, \"format\"?: \"M/d/yyyy\", \"date\"?: \"YYYY-MM-DD\"}",
      developer_date_picker, true);
  add("developer.repeatingSection", "Repeating Section Content Control", kControlsPlainArgs,
      developer_insert<ControlKind::RepeatingSection>, true);
  add("developer.designMode", "Design Mode", "{\"value\"?: bool}", developer_design_mode, false);
  add("developer.properties", "Properties",
      "{\"control\"?: tag or title, \"title\"?: string, \"tag\"?: string, \"lockDelete\"?: bool, "
      "\"lockEdit\"?: bool, \"temporary\"?: bool, \"multiLine\"?: bool, \"placeholder\"?: string, "
      "\"items\"?: [string | {\"display\", \"value\"}], \"format\"?: \"M/d/yyyy\", \"checkedSymbol\"?: char, "
      "\"uncheckedSymbol\"?: char}",
      developer_properties, true);
  // Only describes the control, hence `false` for modifying.
  add("developer.control", "Content Control at Selection", "{\"control\"?: tag or title, \"at\"?: pos}",
      developer_control, false);
  add("developer.toggleCheckBox", "Toggle Check Box",
      "{\"control\"?: tag or title, \"at\"?: pos, \"value\"?: bool}", developer_toggle_check_box, true);
  add("developer.chooseItem", "Choose List Item",
      "{\"control\"?: tag or title, \"at\"?: pos, \"index\"?: number, \"value\"?: string, \"text\"?: string}",
      developer_choose_item, true);
  add("developer.setDate", "Set Date", "{\"control\"?: tag or title, \"at\"?: pos, \"date\": \"YYYY-MM-DD\"}",
      developer_set_date, true);
  add("developer.removeControl", "Remove Content Control", "{\"control\"?: tag or title, \"at\"?: pos}",
      developer_remove_control, true);
}

}  // namespace tavix::word
