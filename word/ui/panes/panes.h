// The task panes beside the canvas: navigation on the left; styles, the
// style inspector, the clipboard, the SmartArt text, the accessibility
// checker, alt text, the reviewing pane and Restrict Editing on the right,
// sharing the column. Each is drawn while its flag of the view state is on
// and closes with its ×; the canvas lays its pages out in what is left.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_value.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;
class Ui;

inline constexpr float kLeftPaneWidth = 280;
inline constexpr float kRightPaneWidth = 300;

// What the panes keep between frames.
struct PanesState {
  std::optional<Box> left, right;   // where they were placed this frame
  std::optional<Box> whole;         // the canvas rectangle they share with the pages
  std::vector<std::string> drawn;   // the panes drawn in the last frame, by name
  std::string search;               // the navigation pane's search text
  bool search_focus = false;        // the search box takes the typing
  FieldCaret search_caret;          // its caret, and whether Ctrl+A took its text
  std::optional<std::size_t> current;  // the result selected last
  // The document's change counter and generation the results were found
  // at: after an edit (a replace) the search runs again.
  std::uint64_t searched_change = ~std::uint64_t(0), searched_generation = ~std::uint64_t(0);
  // The engine answers a pane shows, each remembered with the change
  // counter and the generation it was read at.
  struct Cached {
    std::uint64_t change = ~std::uint64_t(0), generation = ~std::uint64_t(0);
    std::string key;
    JsonValue value;
    double read_at = -1e9;  // seconds, steady clock
  };
  std::map<std::string, Cached, std::less<>> cache;  // a map: what a frame read stays where it is
  float scroll_left = 0, scroll_right = 0;
  // The navigation pane's page: "headings", "pages" or "results" (the
  // results while a search text is typed).
  std::string nav_tab = "headings";
  // A heading held in the navigation pane: its index in the list and the
  // pointer's height when it went down; `dragging` once it moved.
  struct HeadingDrag {
    std::size_t index = 0;
    float start_y = 0;
    bool dragging = false;
  };
  std::optional<HeadingDrag> heading_drag;
};

// The panes whose flags are on, by name, left pane first.
std::vector<std::string> open_panes(const Editor& editor);
// The part of the canvas rectangle the pages keep once the open panes
// took their columns; the columns are kept in `Editor::panes`.
Box make_room_for_panes(Editor& editor, const Box& canvas);
// Whether a point lies on a pane (the canvas then takes no press there).
bool on_pane(const Editor& editor, float x, float y);
// Draws the open panes in the columns the last canvas frame left them.
void draw_editor_panes(Ui& ui, Editor& editor);
// The navigation pane's results for its search text: matches in document
// order, each with the text around it ("context") and where it is.
JsonValue navigation_results(Editor& editor);
// Moves the section of a heading, body blocks from..end-1 (the heading and
// everything up to the next heading of its level or higher), before body
// block `to` (the body's block count: to the end), as one undo step of the
// engine's paragraph moves. A drop inside the section itself does nothing;
// a move the engine refuses (a section break or a table in the way) is
// undone whole and its reason shown.
void move_heading_section(Editor& editor, std::uint64_t from, std::uint64_t end, std::uint64_t to);
// The end (exclusive body block) of the section of heading `index` of the
// list `link.targets` answers: the next heading of its level or higher.
std::uint64_t heading_section_end(const JsonValue& headings, std::size_t index, std::uint64_t body_blocks);
// Turns a pane off by name.
void close_pane(Editor& editor, std::string_view name);

}  // namespace tavix::word::ui
