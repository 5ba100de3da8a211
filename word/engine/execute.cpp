// The dispatcher: the steps of `Session::execute` as word/engine/session.h
// lists them, numbered as there.
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool never_recorded(std::string_view id) {
  return id == "edit.undo" || id == "edit.redo" || id == "edit.repeat" || id == "tools.macros" ||
         id == "tools.recordMacro";
}

bool ends_equation_edit(std::string_view id) {
  return starts_with(id, "text.") || starts_with(id, "caret.") || starts_with(id, "select.") ||
         starts_with(id, "edit.paste");
}

bool is_object_command(std::string_view id) {
  return starts_with(id, "arrange.") || starts_with(id, "shape.") || starts_with(id, "picture.") ||
         starts_with(id, "draw.") || id == "insert.shape";
}

// What a failed modifying command puts back.
struct Rollback {
  Document document;
  Selection selection;
  std::vector<UndoHandle> undo;
  std::vector<UndoHandle> redo;
  bool typing_run = false;
  std::uint64_t trimmed_steps = 0;
  std::optional<BlockSelection> block_selection;
};

}  // namespace

std::expected<JsonValue, SessionError> Session::execute(std::string_view id, const JsonValue& args) {
  // 1
  const bool merge = merge_next;
  merge_next = false;
  const std::shared_ptr<const CommandTable> table = commands;
  // 2
  const CommandSpec* spec = table->find(id);
  if (!spec || !spec->run) return std::unexpected(SessionError::unknown_command(id));
  // 3
  if (spec->available) {
    if (auto reason = spec->available(*this)) {
      return std::unexpected(SessionError::not_available(std::string(id) + ": " + std::string(*reason)));
    }
  }
  // 4
  bool restricted = false;
  std::optional<decltype(autotext)> autotext_copy;
  if (spec->modifies && hooks.protection_precheck) {
    auto verdict = hooks.protection_precheck(*this, id, args);
    if (!verdict) return std::unexpected(verdict.error());
    restricted = verdict->restricted;
    if (restricted) autotext_copy = autotext;
  }
  // 5
  if (spec->modifies && document.settings.protection && *document.settings.protection == "trackedChanges") {
    document.settings.track_changes = true;
  }
  // 6
  if (macro_recording && !never_recorded(id) &&
      (spec->modifies || starts_with(id, "caret.") || starts_with(id, "select."))) {
    macro_recording->steps.push_back(MacroStep{std::string(id), args});
  }
  // 7
  if (spec->modifies && id != "edit.repeat" && id != "edit.undo" && id != "edit.redo") {
    repeat_slot = MacroStep{std::string(id), args};
  }
  // 8
  std::optional<std::pair<Pos, Selection>> left_equation;  // put back when the command fails
  if (equation_edit && ends_equation_edit(id)) {
    left_equation.emplace(*equation_edit, selection);
    Pos after = *equation_edit;
    after.off += 3;
    equation_edit.reset();
    selection = Selection::collapsed_at(after);
  }
  // 9
  std::optional<Rollback> rollback;
  if (spec->modifies) {
    rollback = Rollback{document, selection, undo, redo, typing_run, trimmed_steps, block_selection};
  }
  // 10
  if (spec->modifies) {
    const bool typing = id == "text.insert" || id == "equation.type";
    if (!typing) typing_run = false;
    if (!(merge && !undo.empty())) push_undo(typing ? std::string_view("Typing") : spec->label);
  } else if (starts_with(id, "caret.")) {
    typing_run = false;
  }
  // 11
  const bool keeps_move = spec->modifies ? (id == "edit.cut" || id == "edit.paste" || id == "edit.pasteSpecial")
                                         : (id != "edit.undo" && id != "edit.redo" && id != "edit.undoTo");
  if (!keeps_move) pending_move.reset();
  // 12
  const Selection before = selection;
  // 13
  CommandResult result = run_command_step(id, *spec, args);
  // 14
  if (result && restricted && rollback && hooks.editable_regions_postcheck &&
      !hooks.editable_regions_postcheck(rollback->document, document, user_name())) {
    result = std::unexpected(
        SessionError::not_available(std::string(id) + ": only the editable regions of this protected document can change"));
  }
  // 15
  if (!result) {
    autocorrect_undo.reset();
    if (rollback) {
      document = std::move(rollback->document);
      selection = std::move(rollback->selection);
      undo = std::move(rollback->undo);
      redo = std::move(rollback->redo);
      typing_run = rollback->typing_run;
      trimmed_steps = rollback->trimmed_steps;
      block_selection = std::move(rollback->block_selection);
    }
    if (autotext_copy) autotext = std::move(*autotext_copy);
    if (left_equation) {
      equation_edit = left_equation->first;
      selection = left_equation->second;
    }
    notice = result.error().display();
    return result;
  }
  // 16
  if (spec->modifies) {
    if (hooks.record_format_revisions) hooks.record_format_revisions(*this, id, rollback->document);
    ++change_counter;
    modified = true;
    document.ensure_trailing_paragraph();
    if (is_object_command(id) && hooks.reroute_connectors && hooks.reroute_connectors(*this)) {
      ++change_counter;
      modified = true;
    }
  }
  // 17
  revalidate();
  // 18
  const bool selection_moved = !(selection == before);
  if (!spec->modifies) {
    if (selection_moved) typing_run = false;
  } else {
    const Pos& focus = selection.focus;
    if (!go_back_list.empty() && go_back_list.back().story == focus.story && go_back_list.back().path == focus.path) {
      go_back_list.back() = focus;
    } else {
      go_back_list.push_back(focus);
      if (go_back_list.size() > 4) go_back_list.erase(go_back_list.begin());
    }
    go_back_cursor = 0;
  }
  // 19
  if (hooks.outline_upkeep) hooks.outline_upkeep(*this, before);
  // 20
  if (id != "arrange.ungroup" && id != "select.addObject" && (spec->modifies || selection_moved)) {
    state_->added_objects.clear();
  }
  // 21
  bool rebuilt = false;
  if (starts_with(id, "text.") && spec->modifies) {
    const Paragraph* now = document.paragraph_at(selection.focus);
    const Paragraph* was = rollback->document.paragraph_at(selection.focus);
    const bool changed = (now == nullptr) != (was == nullptr) || (now && was && now->text != was->text);
    if (changed) {
      rebuilt = true;
      typing_word.reset();
      if (selection.collapsed() && now) {
        if (auto w = word_before_offset(now->text, static_cast<std::size_t>(selection.focus.off))) {
          typing_word = TypingWord{selection.focus, w->first, w->second};
        }
      }
    }
  }
  if (!rebuilt && selection_moved) typing_word.reset();
  // 22
  return result;
}

}  // namespace tavix::word
