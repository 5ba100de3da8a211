// Undo and redo by whole snapshots. A step's document shares every block
// it did not change with its neighbours; the lists hold shared handles so
// that the dispatcher's rollback copy copies handles, never documents.
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

UndoHandle take_step(std::vector<UndoHandle>& list) {
  UndoHandle h = std::move(list.back());
  list.pop_back();
  if (h.use_count() == 1) return h;  // nobody else holds it: take it as it is
  return std::make_shared<UndoSnapshot>(*h);
}

}  // namespace

void Session::push_undo(std::string_view label) {
  // Typing, and Backspace or Delete pressed again and again in one place,
  // join the newest step while it is one of their own kind.
  const bool run = label == "Typing" || label == "Backspace" || label == "Delete";
  if (run && state().typing_run && !state().undo.empty() && state().undo.back()->label == label) return;
  state().typing_run = run;
  auto step = std::make_shared<UndoSnapshot>(
      UndoSnapshot{std::string(label), state().document, state().selection, state().typing_format, state().block_selection});
  state().undo.push_back(std::move(step));
  if (state().undo.size() > kMaxUndo) {
    state().undo.erase(state().undo.begin());
    ++state().trimmed_steps;
  }
  state().redo.clear();
}

void Session::push_undo_state(std::string_view label, Document doc, Selection sel) {
  auto step = std::make_shared<UndoSnapshot>(
      UndoSnapshot{std::string(label), std::move(doc), std::move(sel), state().typing_format, std::nullopt});
  state().undo.push_back(std::move(step));
  if (state().undo.size() > kMaxUndo) {
    state().undo.erase(state().undo.begin());
    ++state().trimmed_steps;
  }
  state().typing_run = false;
}

namespace {

// Swaps the session's state with the step's and returns the step holding
// the state that was current.
void swap_state(Session& s, UndoSnapshot& step) {
  std::swap(s.state().document, step.document);
  std::swap(s.state().selection, step.selection);
  std::swap(s.state().typing_format, step.typing_format);
  std::swap(s.state().block_selection, step.block_selection);
}

// Takes the last step of `from` into the session, leaving the state it
// replaces as the last step of `to`.
bool step_across(Session& s, std::vector<UndoHandle>& from, std::vector<UndoHandle>& to) {
  if (from.empty()) return false;
  UndoHandle step = take_step(from);
  swap_state(s, *step);
  to.push_back(std::move(step));
  ++s.state().change_counter;
  s.state().modified = true;
  return true;
}

}  // namespace

bool Session::undo_step() {
  state().typing_run = false;
  if (auto note = std::move(state().autocorrect_undo); note) {
    state().autocorrect_undo.reset();
    // Undoing the very step that made the correction teaches AutoCorrect.
    if (note->undo_depth && *note->undo_depth == undo_depth()) state().autocorrect.learn_from_undo(*note);
  }
  return step_across(*this, state().undo, state().redo);
}

bool Session::redo_step() {
  state().typing_run = false;
  return step_across(*this, state().redo, state().undo);
}

namespace {

bool same_protection(const Settings& a, const Settings& b) {
  return a.protection == b.protection && a.protect_formatting == b.protect_formatting &&
         a.protect_hash == b.protect_hash;
}

}  // namespace

std::uint64_t Session::undo_steps_within_protection(std::uint64_t n) {
  std::uint64_t done = 0;
  while (done < n) {
    if (state().document.settings.protection && !state().undo.empty()) {
      const Settings& before = state().undo.back()->document.settings;
      if (!before.protection || !same_protection(before, state().document.settings)) break;
    }
    if (!undo_step()) break;
    ++done;
  }
  return done;
}

void Session::clear_history() {
  state().autocorrect_undo.reset();
  state().undo.clear();
  state().redo.clear();
  state().typing_run = false;
}

}  // namespace tavix::word
