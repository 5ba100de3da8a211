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
  if (label == "Typing") {
    if (typing_run) return;
    typing_run = true;
  } else {
    typing_run = false;
  }
  auto step = std::make_shared<UndoSnapshot>(
      UndoSnapshot{std::string(label), document, selection, typing_format, block_selection});
  undo.push_back(std::move(step));
  if (undo.size() > kMaxUndo) {
    undo.erase(undo.begin());
    ++trimmed_steps;
  }
  redo.clear();
}

void Session::push_undo_state(std::string_view label, Document doc, Selection sel) {
  auto step = std::make_shared<UndoSnapshot>(
      UndoSnapshot{std::string(label), std::move(doc), std::move(sel), typing_format, std::nullopt});
  undo.push_back(std::move(step));
  if (undo.size() > kMaxUndo) {
    undo.erase(undo.begin());
    ++trimmed_steps;
  }
  typing_run = false;
}

namespace {

// Swaps the session's state with the step's and returns the step holding
// the state that was current.
void swap_state(Session& s, UndoSnapshot& step) {
  std::swap(s.document, step.document);
  std::swap(s.selection, step.selection);
  std::swap(s.typing_format, step.typing_format);
  std::swap(s.block_selection, step.block_selection);
}

// Takes the last step of `from` into the session, leaving the state it
// replaces as the last step of `to`.
bool step_across(Session& s, std::vector<UndoHandle>& from, std::vector<UndoHandle>& to) {
  if (from.empty()) return false;
  UndoHandle step = take_step(from);
  swap_state(s, *step);
  to.push_back(std::move(step));
  ++s.change_counter;
  s.modified = true;
  return true;
}

}  // namespace

bool Session::undo_step() {
  typing_run = false;
  if (auto note = std::move(autocorrect_undo); note) {
    autocorrect_undo.reset();
    // Undoing the very step that made the correction teaches AutoCorrect.
    if (note->undo_depth && *note->undo_depth == undo_depth()) autocorrect.learn_from_undo(*note);
  }
  return step_across(*this, undo, redo);
}

bool Session::redo_step() {
  typing_run = false;
  return step_across(*this, redo, undo);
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
    if (document.settings.protection && !undo.empty()) {
      const Settings& before = undo.back()->document.settings;
      if (!before.protection || !same_protection(before, document.settings)) break;
    }
    if (!undo_step()) break;
    ++done;
  }
  return done;
}

void Session::clear_history() {
  autocorrect_undo.reset();
  undo.clear();
  redo.clear();
  typing_run = false;
}

}  // namespace tavix::word
