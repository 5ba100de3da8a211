// The one cell edit of the window: the text that the formula bar and the
// grid's in-cell editor share, whether an edit runs, how it began, and
// whether the in-cell editor takes the keyboard on its next frame.
//
// Its life: `show` (the active cell's own text, no edit) → `begin` (typing,
// F2, a double click) → `edit` … (keys, a paste, a picked reference) →
// `commit` (the text goes to the cell; a refusal keeps it to be mended) or
// `cancel` (the text is dropped). What a commit does to the document is the
// application's: it takes the text `commit` gives and enters it.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavix::grid {

class CellEdit {
 public:
  // The active cell's own text, shown with no edit running.
  void show(std::string cell_text) {
    text_ = std::move(cell_text);
    active_ = false;
    typed_ = false;
  }
  // An edit begins with `text` and the in-cell editor takes the keyboard:
  // `typed` when typing began it (the typed text replaces the cell's and the
  // arrow keys commit and move), else the cell's own text is edited in place.
  void begin(std::string text, bool typed) {
    text_ = std::move(text);
    active_ = true;
    typed_ = typed;
    focus_ = true;
  }
  // The text changed (a key, a paste, a picked reference): the edit runs.
  void edit(std::string text) {
    text_ = std::move(text);
    active_ = true;
  }
  // The text field changed the text in place (`field`): the edit runs.
  void edit() { active_ = true; }
  // Text typed at the end of the edit: a running edit gets it, else an
  // edit begins by typing with it.
  void type(std::string_view text) {
    if (active_) {
      text_ += text;
    } else {
      begin(std::string(text), true);
    }
    focus_ = true;
  }
  // The edit goes on in place (the formula bar took it, or a click in the
  // in-cell editor): the arrow keys move in the text.
  void edit_in_place() { typed_ = false; }
  // The edit ends and gives its text to enter into the cell; none when no
  // edit ran. A cell that refuses it calls `refuse`.
  std::optional<std::string> commit() {
    if (!active_) return std::nullopt;
    active_ = false;
    return text_;
  }
  // The cell refused the committed text: it stays in the editor to be
  // mended, and the editor takes the keyboard again.
  void refuse() {
    active_ = true;
    focus_ = true;
  }
  // The edit ends and its text is dropped; `show` brings the cell's back.
  void cancel() {
    active_ = false;
    typed_ = false;
  }

  const std::string& text() const noexcept { return text_; }
  // The text for a text field that edits it in place; a change made there
  // is followed by `edit()`.
  std::string& field() noexcept { return text_; }
  // Whether an edit runs (the text is not the cell's own).
  bool active() const noexcept { return active_; }
  // Whether typing began the edit.
  bool typed() const noexcept { return typed_; }

  // The in-cell editor takes the keyboard on its next frame.
  void request_focus() noexcept { focus_ = true; }
  bool focus_requested() const noexcept { return focus_; }
  bool take_focus_request() noexcept { return std::exchange(focus_, false); }

 private:
  std::string text_;
  bool active_ = false;
  bool typed_ = false;
  bool focus_ = false;
};

}  // namespace tavix::grid
