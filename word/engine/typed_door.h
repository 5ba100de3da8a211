// The editor's typed door to the engine: the calls the window makes on
// every key and click, with texts and positions as they are held, not
// written out as a JSON command and read back. Scripts, macros and the
// driver keep the JSON commands (`Session::execute`); each call here goes
// through the same dispatcher steps (availability, protection, undo, macro
// recording, the repeat slot, the block-selection step) and ends in the same
// handler body as its command, so the two roads cannot differ. A step that
// keeps a call's arguments (a macro being recorded, Repeat, the checks of a
// protected document) writes them out as the command's JSON.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/engine/command_args.h"
#include "word/engine/session.h"

namespace tavix::word {

// What typed text did.
struct TypingOutcome {
  // The text went into a "Typing" undo step that further typing joins.
  bool typed = false;
  // AutoFormat as you type changed what was typed (a step of its own).
  bool auto_formatted = false;
  // The typed label and space began a list.
  bool list_begun = false;
};

// `text.insert` {"text", "raw"}.
std::expected<TypingOutcome, SessionError> type_text(Session& s, const TextInsertArgs& text);

// The caret.* moves of the keyboard.
enum class CaretMove : std::uint8_t {
  left, right, up, down, word_left, word_right, line_start, line_end,
  paragraph_up, paragraph_down, document_start, document_end, page_up, page_down
};
// "caret.left", ...; and the move a command id names, none for the rest.
std::string_view caret_move_id(CaretMove move);
std::optional<CaretMove> caret_move_named(std::string_view id);

// The caret.* move {"extend"}.
std::expected<void, SessionError> move_caret(Session& s, CaretMove move, bool extend);
// The editing keys at the caret: "text.backspace", "text.delete" and
// "text.newParagraph", each {}.
enum class EditKey : std::uint8_t { backspace, delete_forward, new_paragraph };
std::string_view edit_key_id(EditKey key);
std::optional<EditKey> edit_key_named(std::string_view id);
std::expected<void, SessionError> press_edit_key(Session& s, EditKey key);

// `caret.set` {"pos", "extend"}.
std::expected<void, SessionError> set_caret(Session& s, const Pos& pos, bool extend = false);
// `select.range` {"anchor", "focus"}.
std::expected<void, SessionError> select_range(Session& s, const Pos& anchor, const Pos& focus);

// `format.state`: the formatting at the selection, as the ribbon and the
// mini toolbar read it each frame. A value the selected characters do not
// share is none; a switch is on only where every one of them has it.
struct FormattingState {
  std::optional<std::string> font, font_east_asia;
  std::optional<double> size, spacing, kern;
  bool bold = false, italic = false, underline = false, strike = false, border = false;
  bool subscript = false, superscript = false, small_caps = false, caps = false, hidden = false;
  // "auto" or six hex digits; the highlight none also where there is none.
  std::optional<std::string> color, highlight;
  // The paragraph style at the focus: its id and its name.
  std::string style, style_name;
  std::optional<std::string> lang;
  bool no_proof = false;
  friend bool operator==(const FormattingState&, const FormattingState&) = default;
};
FormattingState formatting_at_selection(const Session& s);
// The command's answer: the record's members under their JSON keys.
JsonValue formatting_state_json(const FormattingState& state);

}  // namespace tavix::word
