// Using a content control: ticking a check box, choosing a list entry,
// setting a date and removing the control.
#include <variant>

#include "word/engine/command.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/controls.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Carries out what a user does with an existing content control: ticking it, choosing an entry,
// setting a date or removing it. The first three pass through usable_control, which checks the
// kind and the content lock, then replace the visible text, and only after that update the
// control's record, found again by its start. Removal tests the delete lock instead and takes out
// the markers at both ends, each three offsets long.
bool controls_use_content_locked(const ContentControl& c) {
  return c.lock == ControlLock::ContentLocked || c.lock == ControlLock::SdtContentLocked;
}

// Steps over the end marker: an end at offset 20 gives 23, the first place outside the control.
Pos controls_use_after(const Pos& p) { return {p.story, p.path, p.off + 3}; }

// The control the arguments or the selection name, when it is of one of the
// kinds (`not_kind` otherwise) and its contents may change.
template <class... Kinds>
std::expected<ControlRange, SessionError> usable_control(Session& s, const JsonValue& args, std::string_view not_kind) {
  auto found = resolve_target_control(s, args);
  if (!found) return found;
  // True when the control is of at least one of the listed kinds, which lets developer_choose_item
  // accept two. Testing this before the lock means a locked control of another kind is answered
  // with `not_kind`.
  if (!(std::holds_alternative<Kinds>(found->control.kind.v) || ...)) {
    return std::unexpected(SessionError::not_available(std::string(not_kind)));
  }
  if (controls_use_content_locked(found->control)) {
    return std::unexpected(s.fail_with_notice(std::string(kControlContentsLocked)));
  }
  return found;
}

}  // namespace

// Without `value` it flips the stored state, not whatever symbol the text happens to show.
CommandResult developer_toggle_check_box(Session& s, const JsonValue& args) {
  auto found = usable_control<ControlKind::CheckBox>(s, args, "the selection isn't in a check box");
  if (!found) return std::unexpected(found.error());
  const ControlRange& c = *found;
  // Can't be null, since usable_control has already established the kind.
  const auto* box = std::get_if<ControlKind::CheckBox>(&c.control.kind.v);
  const bool checked = arg_bool(args, "value").value_or(!box->checked);
  std::string symbol;
  append_utf8(symbol, checked ? box->checked_char : box->unchecked_char);
  CharProps props = control_content_props(s.state().document, c);
  const std::string& font = checked ? box->checked_font : box->unchecked_font;
  // The two symbols can each have a font of their own; an empty name keeps the font of the present
  // content.
  if (!font.empty()) props.font = font;
  if (auto r = replace_control_content(s, c, symbol, props); !r) return std::unexpected(r.error());
  if (ContentControl* owned = s.state().document.control_start_at_mut(c.start)) {
    if (auto* now = std::get_if<ControlKind::CheckBox>(&owned->kind.v)) now->checked = checked;
    // The content is now real. Were this left true, developer_properties could write a new prompt
    // over it.
    owned->showing_placeholder = false;
  }
  return JsonValue{{"checked", checked}};
}

// The first of index, value and text that is given decides alone: if it matches nothing the
// command fails and doesn't try the next. Among duplicates the earliest entry wins.
CommandResult developer_choose_item(Session& s, const JsonValue& args) {
  auto found = usable_control<ControlKind::ComboBox, ControlKind::DropDown>(
      s, args, "the selection isn't in a combo box or drop-down list");
  if (!found) return std::unexpected(found.error());
  const ControlRange& c = *found;
  const std::vector<ListItem>* items = nullptr;
  if (const auto* combo = std::get_if<ControlKind::ComboBox>(&c.control.kind.v)) items = &combo->items;
  if (const auto* drop = std::get_if<ControlKind::DropDown>(&c.control.kind.v)) items = &drop->items;
  const ListItem* chosen = nullptr;
  const auto no_entry = [] { return SessionError::bad_params("no such entry"); };
  if (const std::optional<std::uint64_t> index = count_value(arg(args, "index"))) {
    // Indexes count from 0, so a list of three takes 0 to 2 and an empty list refuses every index.
    if (*index >= items->size()) return std::unexpected(no_entry());
    chosen = &(*items)[*index];
  } else if (const std::optional<std::string> value = optional_text(args, "value")) {
    for (const ListItem& i : *items) {
      // An entry without a value goes by its display text: one shown as "Red" with an empty value
      // is found by "Red".
      if ((i.value.empty() ? i.display : i.value) == *value) {
        chosen = &i;
        break;
      }
    }
    if (!chosen) return std::unexpected(no_entry());
  } else if (const std::optional<std::string> text = optional_text(args, "text")) {
    for (const ListItem& i : *items) {
      if (i.display == *text) {
        chosen = &i;
        break;
      }
    }
    if (!chosen) return std::unexpected(no_entry());
  } else {
    return std::unexpected(SessionError::bad_params("give index, value or text"));
  }
  const ListItem item = *chosen;  // the record changes below
  const std::string value = item.value.empty() ? item.display : item.value;
  // The document gets the display text, while the record below keeps the value.
  auto end = replace_control_content(s, c, item.display, control_content_props(s.state().document, c));
  if (!end) return std::unexpected(end.error());
  if (ContentControl* owned = s.state().document.control_start_at_mut(c.start)) {
    if (auto* combo = std::get_if<ControlKind::ComboBox>(&owned->kind.v)) combo->last_value = value;
    if (auto* drop = std::get_if<ControlKind::DropDown>(&owned->kind.v)) drop->last_value = value;
    owned->showing_placeholder = false;
  }
  // Puts the caret behind the control, so that typing goes on outside it.
  s.state().selection = Selection::collapsed_at(controls_use_after(*end));
  return JsonValue{{"display", item.display}, {"value", value}};
}

CommandResult developer_set_date(Session& s, const JsonValue& args) {
  auto found = usable_control<ControlKind::Date>(s, args, "the selection isn't in a date picker");
  if (!found) return std::unexpected(found.error());
  const ControlRange& c = *found;
  const auto* picker = std::get_if<ControlKind::Date>(&c.control.kind.v);
  const std::optional<std::string> text = optional_text(args, "date");
  const std::optional<CivilDate> date = text ? parse_date_ymd(*text) : std::nullopt;
  // A missing date and an unreadable one get the same answer.
  if (!date) return std::unexpected(SessionError::bad_params("date: YYYY-MM-DD"));
  // The reader and the record see different forms: with M/d/yyyy, 2024-03-05 is shown as 3/5/2024
  // and stored as 2024-03-05T00:00:00Z.
  const std::string shown = format_control_date(picker->format, *date);
  const std::string ymd = date_ymd_text(*date);
  auto end = replace_control_content(s, c, shown, control_content_props(s.state().document, c));
  if (!end) return std::unexpected(end.error());
  if (ContentControl* owned = s.state().document.control_start_at_mut(c.start)) {
    if (auto* now = std::get_if<ControlKind::Date>(&owned->kind.v)) now->full_date = ymd + "T00:00:00Z";
    owned->showing_placeholder = false;
  }
  s.state().selection = Selection::collapsed_at(controls_use_after(*end));
  return JsonValue{{"date", ymd}, {"text", shown}};
}

// Takes away the control but leaves its content in the text. A control locked only against editing
// can still be removed.
CommandResult developer_remove_control(Session& s, const JsonValue& args) {
  auto found = resolve_target_control(s, args);
  if (!found) return std::unexpected(found.error());
  const ControlRange& c = *found;
  if (c.control.lock == ControlLock::SdtLocked || c.control.lock == ControlLock::SdtContentLocked) {
    return std::unexpected(s.fail_with_notice(std::string(kControlNotDeletable)));
  }
  Document& doc = s.state().document;
  if (c.control.showing_placeholder) {
    // A prompt belongs to the control and isn't the user's text, so it goes too.
    if (auto r = doc.delete_range(c.inner_start(), c.end); !r) return std::unexpected(SessionError::from_edit(r.error()));
  }
  Pos end = c.end;
  // Deleting the prompt moves the end marker, so the end is read again. Comparing the starts makes
  // sure that it belongs to this control and not to another one at that place.
  if (auto again = doc.control_at(c.inner_start()); again && again->start == c.start) end = again->end;
  // The end marker goes first. With markers at 10 and 20 in one paragraph, deleting 10 to 13 first
  // would move the other to 17 and leave `end` pointing at the wrong text.
  for (const Pos& marker : {end, c.start}) {
    auto p = doc.paragraph_at_or_err(marker);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    if (auto r = (*p)->delete_range(marker.off, marker.off + 3); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  s.state().selection = Selection::collapsed_at(doc.clamp_position(c.start));
  return s.selection_value();
}

}  // namespace tavix::word
