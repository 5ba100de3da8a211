// The comment and revision balloons beside the pages: their text layout
// (right-to-left lines reordered and pushed to the right edge), their
// stacking page by page in the markup column, their painting with leader
// lines to their anchors, the open comment balloon with its text boxes and
// actions, and the pending texts typed into those boxes.
//
// A frame asks for the balloons twice: `paint_review_balloons` after the
// pages (it also feeds the frame's keys to the box that holds the focus),
// and `review_balloon_pointer` in the pointer chain, which answers whether
// the press or release was the balloons'. Everything a box sends goes
// through `Editor::run_command`, so each reply or edit is one undo step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/ui/canvas/keyboard.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/detail/command_answer.h"
#include "word/ui/canvas/review_balloons.h"

namespace tavix::word::ui {

struct BalloonPalette {
  ImU32 text, text_muted, accent_soft, shadow, card, markup_area, markup_area_border, success;
  std::array<ImU32, 5> author_colors, author_colors_fixed;
  static BalloonPalette light();
  static BalloonPalette dark();
};

// Laid-out text: lines in display order, each with its left offset inside
// the wrap width (a right-to-left line is pushed to the right edge).
struct BalloonTextLine {
  std::string text;
  float x = 0, width = 0;
  std::size_t start = 0;  // byte offset of the line in the source (left-to-right text only)
};
struct BalloonText {
  std::vector<BalloonTextLine> lines;
  float line_height = 0;
  float height() const { return line_height * float(lines.size()); }
};

// Greedy word wrapping at `wrap_width`, each "\n" a line break; a word wider
// than the width stays alone on its line.
BalloonText layout_plain_text(Painter& painter, std::string_view text, float wrap_width);
// As above for text without right-to-left characters; otherwise each line
// is wrapped by the words of its bidi paragraph, put in visual order, and a
// right-to-left line ends at the wrap width's right edge.
BalloonText layout_balloon_text(Painter& painter, std::string_view text, float wrap_width);
// One logical line in visual order: left-to-right runs as they are,
// right-to-left runs word by word from the last, brackets mirrored.
std::string visual_order(std::string_view line);

// One balloon as laid out for a frame.
struct PlacedBalloon {
  enum class Kind : std::uint8_t { revision, comment, open };
  Kind kind = Kind::revision;
  std::uint32_t comment = 0;
  tavix::word::Pos at;
  Box rect;
  float anchor_x = 0, anchor_y = 0;  // screen
  float page_right = 0;
  bool highlighted = false;
  bool connectors = true;  // none over the page (the floating comment)
  ImU32 colour_a = 0, colour_b = 0;
  struct Row {
    BalloonText text;
    float x = 0, y = 0;
    ImU32 colour = 0;
  };
  std::vector<Row> rows;
  // The open balloon's text boxes and buttons.
  struct Field {
    CommentBalloons::Focus box;
    Box rect;
    BalloonText text;
    bool placeholder = false;
    bool focused = false;
  };
  std::vector<Field> fields;
  struct Button {
    CommentBalloons::Target::Kind kind;
    Box rect;
    std::string label;
  };
  std::vector<Button> buttons;
};

struct BalloonPlan {
  std::vector<Box> columns;  // the markup column beside each page in view
  std::vector<PlacedBalloon> balloons;
  bool floating = false;
};

// Lays out the balloons of the pages near the clip; writes the open
// balloon's height and the frame's click targets into `editor.balloons`.
BalloonPlan plan_balloons(Editor& editor, Painter& painter, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float zoom, const Box& clip);
void paint_balloon_plan(Painter& painter, const BalloonPlan& plan, const BalloonPalette& palette);

// The canvas's two calls.
void paint_review_balloons(Editor& editor, Painter& painter, std::span<const Box> pages,
                           const tavix::word::DocumentLayout& layout, float zoom, const Box& clip,
                           std::span<const KeyEvent> keys);
// Takes a press on a balloon; sets `shape` while the pointer is over one.
bool review_balloon_pointer(Editor& editor, const PointerFrame& pointer, PointerShape& shape);
// Whether one of the open balloon's boxes takes the keys (the canvas does not).
bool comment_box_has_focus(const Editor& editor);
// Whether the reviewing pane lists the comments (and holds the box typed in
// while no balloon shows).
bool comments_in_pane(const Editor& editor);
// The name of a person the account's GECOS entry gives (its first field,
// trimmed); none when it gives none or only repeats the login name: a bare
// login ("root") names an account, not a person.
std::optional<std::string> account_person_name(std::string_view gecos, std::string_view login);
// While the user name is still the program's own, the account's person
// name takes its place (the Options then show it); comments and changes
// carry it.
void adopt_system_user_name(Session& s);
// After a new comment: its balloon, or the reviewing pane when the balloons
// are off, opens with the caret in its box.
void open_new_comment(Editor& editor, const CommandAnswer& result, bool pane_before);
// The text a comment box shows: what was typed there, else the comment's own.
std::string comment_box_text(Editor& editor, const CommentBalloons::Focus& box);

// Leaves the thread being edited: closes the balloon and the reply box and
// sends the thread's pending edits, then its pending reply.
void end_comment_editing(Editor& editor);

// Pending texts become commands; each answers the failure's text, if any.
std::optional<std::string> submit_pending_reply(Editor& editor, std::uint32_t comment);
std::optional<std::string> submit_pending_edit(Editor& editor, std::uint32_t comment);
std::optional<std::string> submit_pending_comments(Editor& editor);

}  // namespace tavix::word::ui
