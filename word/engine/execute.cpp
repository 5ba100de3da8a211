// The dispatcher: the steps of `Session::execute` as word/engine/session.h
// lists them, numbered as there.
#include <utility>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Runs a command by id between its checks and its bookkeeping. An unknown, unavailable or
// protected command is turned away before anything is recorded; otherwise the macro and repeat
// records are updated, a modifying command gets a snapshot and an undo step, and then it runs. On
// failure the snapshot is put back. On success, change tracking, the caret history and the typing
// state are brought up to date by comparing with values saved before the run, so the order of the
// steps matters.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool never_recorded(std::string_view id) {
  return id == "edit.undo" || id == "edit.redo" || id == "edit.repeat" || id == "tools.macros" ||
         id == "tools.recordMacro";
}

// The prefix "edit.paste" has no closing dot, so it covers edit.pasteSpecial as well.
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

// Only wraps the arguments, so JSON callers go through the same steps as callers that pass
// CommandArgs to dispatch.
std::expected<JsonValue, SessionError> Session::execute(std::string_view id, const JsonValue& args) {
  return dispatch(id, CommandArgs(args));
}

std::expected<JsonValue, SessionError> Session::dispatch(std::string_view id, const CommandArgs& args) {
  // 1
  const bool merge = state().merge_next;
  // Cleared before the first possible return, so a refused command uses up the merge request too
  // and it cannot leak into a later one.
  state().merge_next = false;
  // Holding a share of the table keeps spec valid even if the command replaces state().commands
  // while it runs.
  const std::shared_ptr<const CommandTable> table = state().commands;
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
  std::optional<decltype(state().autotext)> autotext_copy;
  if (spec->modifies && state().hooks.protection_precheck) {
    auto verdict = state().hooks.protection_precheck(*this, id, args);
    if (!verdict) return std::unexpected(verdict.error());
    restricted = verdict->restricted;
    // Rollback does not cover autotext, so it is copied separately, and only when step 14 may
    // still reject the result.
    if (restricted) autotext_copy = state().autotext;
  }
  // 5
  if (spec->modifies && state().document.settings.protection && *state().document.settings.protection == "trackedChanges") {
    // Comes before the snapshot, so the command runs with tracking on and a rollback leaves it on.
    state().document.settings.track_changes = true;
  }
  // 6
  if (state().macro_recording && !never_recorded(id) &&
      (spec->modifies || starts_with(id, "caret.") || starts_with(id, "select."))) {
    state().macro_recording->steps.push_back(MacroStep{std::string(id), recorded_arguments(args.json())});
  }
  // 7
  if (spec->modifies && id != "edit.repeat" && id != "edit.undo" && id != "edit.redo") {
    if (const TextInsertArgs* typed = args.typed_text()) state().repeat_slot.keep_text(*typed);
    else state().repeat_slot = MacroStep{std::string(id), recorded_arguments(args.json())};
  }
  // 8
  std::optional<std::pair<Pos, Selection>> left_equation;  // put back when the command fails
  if (state().equation_edit && ends_equation_edit(id)) {
    left_equation.emplace(*state().equation_edit, state().selection);
    Pos after = *state().equation_edit;
    // Puts the caret past the equation, so that the command acts on the surrounding text: an
    // equation at offset 10 leaves the caret at 13.
    after.off += 3;
    state().equation_edit.reset();
    state().selection = Selection::collapsed_at(after);
  }
  // 9
  std::optional<Rollback> rollback;
  if (spec->modifies) {
    // Must be taken before push_undo, so that restoring it also removes the undo step added for
    // this command and brings back the redo list.
    rollback = Rollback{state().document, state().selection, state().undo, state().redo, state().typing_run, state().trimmed_steps, state().block_selection};
  }
  // 10
  state().after_typing = state().typing_run && !state().undo.empty() && state().undo.back()->label == "Typing";
  if (spec->modifies) {
    const bool typing = id == "text.insert" || id == "equation.type";
    // A Backspace or Delete at a caret continues the deletions made in
    // this place; one that takes a selection away stands alone.
    const bool deleting = (id == "text.backspace" || id == "text.delete") && state().selection.collapsed();
    if (!typing && !deleting) state().typing_run = false;
    // A merged command adds no step and so shares the previous one. With an empty undo list there
    // is nothing to share, and a step is pushed anyway.
    if (!(merge && !state().undo.empty())) push_undo(typing ? std::string_view("Typing") : spec->label);
    if (!typing && !deleting) state().typing_run = false;
  } else if (starts_with(id, "caret.")) {
    state().typing_run = false;
  }
  // 11
  const bool keeps_move = spec->modifies ? (id == "edit.cut" || id == "edit.paste" || id == "edit.pasteSpecial")
                                         : (id != "edit.undo" && id != "edit.redo" && id != "edit.undoTo");
  // A pending move survives cut, paste and plain caret movement, but ends with other edits and
  // with undo or redo.
  if (!keeps_move) state().pending_move.reset();
  // 12
  const Selection before = state().selection;
  // The caret inside an edited equation is where typing goes as much as
  // the selection is: a click that enters an equation leaves the selection
  // at the equation, so only this shows that the caret moved.
  const std::optional<Pos> equation_before = state().equation_edit;
  const MathPos equation_caret_before = state().equation_caret;
  // 13
  state().changed_nothing = false;
  CommandResult result = run_command_step(id, *spec, args);
  // 14
  if (result && restricted && rollback && state().hooks.editable_regions_postcheck &&
      !state().hooks.editable_regions_postcheck(rollback->document, state().document, user_name())) {
    result = std::unexpected(
        SessionError::not_available(std::string(id) + ": only the editable regions of this protected document can change"));
  }
  // 15
  if (!result) {
    state().autocorrect_undo.reset();
    if (rollback) {
      state().document = std::move(rollback->document);
      state().selection = std::move(rollback->selection);
      state().undo = std::move(rollback->undo);
      state().redo = std::move(rollback->redo);
      state().typing_run = rollback->typing_run;
      state().trimmed_steps = rollback->trimmed_steps;
      state().block_selection = std::move(rollback->block_selection);
    }
    if (autotext_copy) state().autotext = std::move(*autotext_copy);
    // Has to follow the rollback: the snapshot was taken after step 8 had moved the selection out
    // of the equation, so its selection is overwritten here.
    if (left_equation) {
      state().equation_edit = left_equation->first;
      state().selection = left_equation->second;
    }
    state().notice = result.error().display();
    return result;
  }
  // 16
  if (spec->modifies && std::exchange(state().changed_nothing, false)) {
    state().undo = std::move(rollback->undo);
    state().redo = std::move(rollback->redo);
    state().typing_run = rollback->typing_run;
    state().trimmed_steps = rollback->trimmed_steps;
  } else if (spec->modifies) {
    if (state().hooks.record_format_revisions) state().hooks.record_format_revisions(*this, id, rollback->document);
    ++state().change_counter;
    state().modified = true;
    state().document.ensure_trailing_paragraph();
    // Text typed at a caret (not over other text) cannot take away the
    // anchor of a text box: the walk over every story is spared on each key.
    const bool typed_at_caret = (id == "text.insert" || id == "equation.type") && before.collapsed() &&
                                !state().options.overtype;
    if (!typed_at_caret) state().document.remove_orphan_text_boxes();
    if (is_object_command(id) && state().hooks.reroute_connectors && state().hooks.reroute_connectors(*this)) {
      ++state().change_counter;
      state().modified = true;
    }
  }
  // 17
  revalidate();
  // 18
  const bool selection_moved = !(state().selection == before);
  const bool equation_caret_moved = state().equation_edit != equation_before ||
                                    (state().equation_edit && !(state().equation_caret == equation_caret_before));
  if (!spec->modifies) {
    if (selection_moved || equation_caret_moved) state().typing_run = false;
  } else {
    const Pos& focus = state().selection.focus;
    // Edits in the same paragraph update the newest entry instead of adding one. A fifth place
    // drops the oldest.
    if (!state().go_back_list.empty() && state().go_back_list.back().story == focus.story && state().go_back_list.back().path == focus.path) {
      state().go_back_list.back() = focus;
    } else {
      state().go_back_list.push_back(focus);
      if (state().go_back_list.size() > 4) state().go_back_list.erase(state().go_back_list.begin());
    }
    state().go_back_cursor = 0;
  }
  // 19
  if (state().hooks.outline_upkeep) state().hooks.outline_upkeep(*this, before);
  // 20
  if (id != "arrange.ungroup" && id != "select.addObject" && (spec->modifies || selection_moved)) {
    state_->added_objects.clear();
  }
  // 21
  bool rebuilt = false;
  if (starts_with(id, "text.") && spec->modifies) {
    const Paragraph* now = state().document.paragraph_at(state().selection.focus);
    // Looks up the new focus position in the old document; a paragraph present on one side only
    // counts as changed.
    const Paragraph* was = rollback->document.paragraph_at(state().selection.focus);
    const bool changed = (now == nullptr) != (was == nullptr) || (now && was && now->text != was->text);
    if (changed) {
      rebuilt = true;
      state().typing_word.reset();
      if (state().selection.collapsed() && now) {
        if (auto w = word_before_offset(now->text, static_cast<std::size_t>(state().selection.focus.off))) {
          state().typing_word = TypingWord{state().selection.focus, w->first, w->second};
        }
      }
    }
  }
  // Typing moves the caret as well, so without the rebuilt check the word just stored would be
  // cleared again.
  if (!rebuilt && selection_moved) state().typing_word.reset();
  // 22
  return result;
}

}  // namespace tavix::word
