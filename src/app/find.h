// Find and replace over the active page: its text paragraphs and the cells
// of the sheets its workbook blocks show (Ctrl+F, Ctrl+H).
//
// The window edits a FindPanel and leaves at most one request; the update
// runs it with `run_find_request` in the same frame. Positions:
//  - in a paragraph, the character index where the occurrence starts;
//  - in a workbook block, entry * 1,000,000 + row * columns + column, where
//    entry is the view's index in the block and row, column and columns
//    count within what the view shows.
//
// Without match case, texts are compared folded one character for one
// character (each character's simple lower-case mapping), so a position
// found in the folded text is the same position in the original text. Full
// lower-casing can lengthen a text ("İ" becomes two characters) and would
// put the selection and the replacement beside the occurrence.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

class Application;

enum class FindRequest : uint8_t { None, Next, One, All };

// What the find window shows and edits; it lives for the whole run.
struct FindPanel {
  bool open = false;
  bool replace_mode = false;  // the replace field and buttons are shown
  std::string find_text;
  std::string replace_text;
  bool match_case = false;
  FindRequest request = FindRequest::None;  // left by the window, taken by the update
  // Set by Ctrl+F / Ctrl+H: the find field takes the keyboard in the next
  // frame, so the user types the text at once.
  bool focus_find_field = false;
};

// The current occurrence: a block of the active page and a position in it.
struct FindMatch {
  std::size_t block = 0;
  uint64_t position = 0;
  bool operator==(const FindMatch&) const = default;
};

// The position of a cell in a workbook block.
inline constexpr uint64_t kFindEntryStride = 1'000'000;

// The text in the form find compares: as it is with `match_case`, else
// each character by its simple lower-case mapping (the count of characters
// never changes).
std::u32string find_fold(std::string_view text, bool match_case);

// Whether `haystack` contains `needle` under the comparison rule.
bool find_contains(std::string_view haystack, std::string_view needle, bool match_case);

// Opens the window in find mode (Ctrl+F) or in replace mode (Ctrl+H).
void open_find(Application& app, bool replace);

// "next": the next occurrence after the current one, wrapping around the
// page. True when it found one in a cell (the keyboard then belongs to the
// found cell, not to a text field).
bool find_next(Application& app);
// "one": replaces the current occurrence when it is in a paragraph and
// still there, then finds the next. True as `find_next`.
bool replace_one(Application& app);
// "all": every occurrence in the page's paragraphs and, through the
// engine's `edit.replace`, in every cell of the workbook; one undo step.
void replace_all(Application& app);

// Takes the panel's request and runs it; an empty find text makes every
// request do nothing. True when the keyboard should leave the text fields.
bool run_find_request(Application& app);

// The window's title: "Trova", or "Trova e sostituisci" in replace mode.
std::string_view find_window_title(bool replace_mode);

// The find window, while it is open: title, fields, buttons, the note.
// Needs a current ImGui frame.
void draw_find_window(Application& app);
// The window's content (without the window): the fields, the match-case
// box, the buttons and the note.
void draw_find_body(FindPanel& panel);
// The two field rows inside a two-column grid opened by the caller.
void draw_find_fields(FindPanel& panel);

}  // namespace tavix
