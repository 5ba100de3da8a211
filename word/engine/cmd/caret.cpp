// Caret movement and the selection commands (caret.*, select.*). None of
// them modifies the document; each returns the new selection.
#include <array>
#include <cmath>

#include "word/doc/text_boundaries.h"
#include "word/engine/command.h"
#include "word/engine/detail/typed_bodies.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Turns caret and selection commands into a new selection on the session, measuring offsets in
// bytes of a paragraph's text. Plain steps are functions from a document and a position to a new
// position, which a wrapper applies to the focus; moves that depend on lines, pages or visual
// order ask the layout instead. Two pieces of session state link successive moves: `goal_x`, the
// column that vertical moves aim for, and `pointer_page`, the page handed to layout queries.
// Selection commands mostly write the selection directly, and Select All can also build a block
// selection of table cells. A table at the end ties the command names to the functions.
std::uint64_t text_len(const Document& doc, const Pos& p) {
  const Paragraph* para = doc.paragraph_at(p);
  return para ? para->text.size() : 0;
}

// Moves by whole clusters, so the caret does not stop inside one. The paragraph break is a step of
// its own: in "ab" offset 1 goes to 2, and 2 goes to offset 0 of the next paragraph. At the end of
// the story the position comes back unchanged.
Pos next_position(const Document& doc, const Pos& p) {
  if (const Paragraph* para = doc.paragraph_at(p); para && p.off < para->text.size()) {
    return Pos{p.story, p.path, next_cluster_boundary(para->text, static_cast<std::size_t>(p.off))};
  }
  if (auto next = doc.next_paragraph_path(p.story, p.path)) return Pos{p.story, *next, 0};
  return p;
}

// Mirrors next_position: from offset 0 it goes to the end of the previous paragraph, and at the
// start of the story it returns the position unchanged.
Pos previous_position(const Document& doc, const Pos& p) {
  if (const Paragraph* para = doc.paragraph_at(p); para && p.off > 0) {
    return Pos{p.story, p.path, prev_cluster_boundary(para->text, static_cast<std::size_t>(p.off))};
  }
  if (auto prev = doc.previous_paragraph_path(p.story, p.path)) {
    Pos q{p.story, *prev, 0};
    // The offset can be set only after `q` names the previous paragraph, because text_len looks
    // the paragraph up through it.
    q.off = text_len(doc, q);
    return q;
  }
  return p;
}

// At the end of a paragraph this falls back to next_position, so a word move stops at the start of
// the next paragraph and does not skip its first word.
Pos next_word_position(const Document& doc, const Pos& p) {
  if (const Paragraph* para = doc.paragraph_at(p); para && p.off < para->text.size()) {
    return Pos{p.story, p.path, next_word_start(para->text, static_cast<std::size_t>(p.off))};
  }
  return next_position(doc, p);
}

Pos previous_word_position(const Document& doc, const Pos& p) {
  if (const Paragraph* para = doc.paragraph_at(p); para && p.off > 0) {
    return Pos{p.story, p.path, prev_word_start(para->text, static_cast<std::size_t>(p.off))};
  }
  return previous_position(doc, p);
}

// Looks at the effective paragraph property, not at the characters; an unset property or a missing
// paragraph counts as left to right.
bool paragraph_rtl(const Document& doc, const Pos& p) {
  const Paragraph* para = doc.paragraph_at(p);
  if (!para) return false;
  const auto bidi = doc.styles->effective_para_props(*para->props, nullptr).bidi;
  return bidi && *bidi;
}

// {"extend"?: bool}: only JSON true extends.
struct MoveArgs {
  bool extend = false;
};
MoveArgs read_move(const JsonValue& args) { return MoveArgs{arg_true(args, "extend")}; }

using Moved = std::expected<void, SessionError>;

// For steps that need only the document. Clearing `goal_x` makes the next vertical move start
// without a remembered column.
Moved move_with(Session& s, MoveArgs m, Pos (*step)(const Document&, const Pos&)) {
  s.state().goal_x.reset();
  s.set_focus(step(s.state().document, s.state().selection.focus), m.extend);
  return {};
}

// Moves the focus up or down a line or a page: the column the caret keeps
// to stays as it was.
Moved focus_keeping_goal(Session& s, const Pos& target, bool extend) {
  // Saved before set_focus and written back after it, so the column survives whatever set_focus
  // does to it.
  const auto goal = s.state().goal_x;
  s.set_focus(target, extend);
  s.state().goal_x = goal;
  return {};
}

// Handles three cases: a selection that is only collapsed, text without right-to-left content,
// which moves in logical order, and mixed or right-to-left text, which follows the layout's visual
// order.
Moved caret_horizontal(Session& s, MoveArgs m, bool left) {
  if (!m.extend && !s.state().selection.collapsed()) {
    auto [start, end] = s.state().selection.ordered();
    const bool rtl = paragraph_rtl(s.state().document, s.state().selection.focus);
    // The edge is chosen by its side on screen. Left to right, Left gives the start; in a
    // right-to-left paragraph `left` and `rtl` are both true, so Left gives the end.
    const Pos target = (left != rtl) ? start : end;
    s.state().selection = Selection::collapsed_at(target);
    s.state().goal_x.reset();
    return {};
  }
  const Paragraph* para = s.state().document.paragraph_at(s.state().selection.focus);
  // After this test `para` is not null, which the edge handling below relies on.
  if (!para || !(contains_rtl(para->text) || paragraph_rtl(s.state().document, s.state().selection.focus))) {
    return move_with(s, m, left ? previous_position : next_position);
  }
  // Visual order: the caret stop next on screen, or past the line's edge.
  s.state().goal_x.reset();
  const Pos focus = s.state().selection.focus;
  auto layout = s.layout();
  const auto step = layout->visual_step(focus, left, s.state().pointer_page);
  // The logical neighbour is the answer when the layout offers no visual step.
  Pos target = left ? previous_position(s.state().document, focus) : next_position(s.state().document, focus);
  if (step) {
    if (const Pos* p = std::get_if<Pos>(&*step)) {
      target = *p;
    } else {
      const auto& edge = std::get<layout::LineEdge>(*step);
      // True when the key leads onward in reading order: Right at the edge of a left-to-right
      // line, or Left at the edge of a right-to-left one.
      const bool reading_direction = left == (edge.right_to_left != 0);
      if (reading_direction) {
        // Take a left-to-right line over bytes 10 to 20 of a 30-byte paragraph. Right past its
        // edge goes to 20, where the line ends. On the last line, stepping on from the paragraph's
        // end reaches the next paragraph instead.
        target = edge.last_line ? next_position(s.state().document, Pos{focus.story, focus.path, para->text.size()})
                                : Pos{focus.story, focus.path, edge.line_end};
      } else if (edge.line_start > 0) {
        // Going back from the same line gives the cluster boundary before byte 10, which is 9 in
        // plain ASCII text. From the first line, stepping back from offset 0 reaches the end of
        // the previous paragraph.
        target = Pos{focus.story, focus.path,
                     prev_cluster_boundary(para->text, static_cast<std::size_t>(edge.line_start))};
      } else {
        target = previous_position(s.state().document, Pos{focus.story, focus.path, 0});
      }
    }
  }
  s.set_focus(target, m.extend);
  return {};
}


// `dir` is -1 for up and 1 for down. Where the layout has no further line, the caret goes to the
// very start or end of its story.
Moved caret_vertical(Session& s, MoveArgs m, std::int32_t dir) {
  auto layout = s.layout();
  const Pos focus = s.state().selection.focus;
  Pos target;
  // Whether a column is remembered is passed separately from its value, so the 0 used as a filler
  // is not mistaken for a real column at 0.
  if (auto step = layout->vertical_step(focus, s.state().goal_x.has_value(), dir, s.state().pointer_page, s.state().goal_x.value_or(0))) {
    target = step->pos;
    s.state().goal_x = step->goal_x;
  } else {
    target = dir < 0 ? s.state().document.story_start(focus.story) : s.state().document.story_end(focus.story);
  }
  // The page is taken from where the target is drawn, so the next layout query follows the caret
  // across a page break.
  if (auto box = layout->caret_box(target, s.state().pointer_page)) s.state().pointer_page = box->page;
  return focus_keeping_goal(s, target, m.extend);
}


// Left means forward in the text when the paragraph runs right to left, so the two step functions
// change places.
Moved caret_word_left(Session& s, MoveArgs m) {
  const bool rtl = paragraph_rtl(s.state().document, s.state().selection.focus);
  return move_with(s, m, rtl ? next_word_position : previous_word_position);
}
Moved caret_word_right(Session& s, MoveArgs m) {
  const bool rtl = paragraph_rtl(s.state().document, s.state().selection.focus);
  return move_with(s, m, rtl ? previous_word_position : next_word_position);
}

Moved caret_line_end(Session& s, MoveArgs m, bool home) {
  s.state().goal_x.reset();
  auto layout = s.layout();
  Pos target = s.state().selection.focus;
  // If the layout finds no line, the target remains the present focus.
  if (auto line = layout->line_bounds(target, s.state().pointer_page)) target = home ? line->start : line->end;
  s.set_focus(target, m.extend);
  return {};
}

// The first press goes to the start of the current paragraph, and only a press at offset 0 goes on
// to the paragraph before it.
Pos paragraph_up(const Document& doc, const Pos& p) {
  if (p.off > 0) return Pos{p.story, p.path, 0};
  if (auto prev = doc.previous_paragraph_path(p.story, p.path)) return Pos{p.story, *prev, 0};
  return Pos{p.story, p.path, 0};
}
// In the story's last paragraph, where there is no next start to go to, the caret moves to the end
// of the text.
Pos paragraph_down(const Document& doc, const Pos& p) {
  if (auto next = doc.next_paragraph_path(p.story, p.path)) return Pos{p.story, *next, 0};
  return Pos{p.story, p.path, text_len(doc, p)};
}
// Gives story_start the signature move_with expects. The story is that of the position, so the
// move does not leave a story other than the body.
Pos story_start_of(const Document& doc, const Pos& p) { return doc.story_start(p.story); }
Pos story_end_of(const Document& doc, const Pos& p) { return doc.story_end(p.story); }


// Without a caret box there is no place to keep on the next page, so the command succeeds and
// changes nothing.
Moved caret_page(Session& s, MoveArgs m, int dir) {
  auto layout = s.layout();
  auto box = layout->caret_box(s.state().selection.focus, s.state().pointer_page);
  if (!box) return {};
  std::uint64_t page = box->page;
  // Stays within the document: page 0 does not go below 0, and with 3 pages a press on page 2
  // fails 2 + 1 < 3 and stays on 2.
  if (dir < 0) page = page > 0 ? page - 1 : 0;
  else if (page + 1 < layout->pages.size()) ++page;
  Pos target = s.state().selection.focus;
  // The caret's story at the caret's place on the next page; where that
  // gives no position shown on that page, the body line nearest that
  // height, so that every press turns a page.
  const auto on_page = [&](const Pos& p) {
    // The page is only a request to caret_box, so the answer's own page has to be compared as
    // well.
    const auto b = layout->caret_box(p, page);
    return b && b->page == page;
  };
  if (auto hit = layout->hit_test(page, target.story, box->x, box->y + 1.0f); hit && on_page(hit->pos)) {
    target = hit->pos;
  } else if (target.story.is_body()) {
    if (auto start = layout->nearest_body_line_start(page, false, box->y + 1.0f); start && on_page(*start))
      target = *start;
  }
  // Takes the turned page even when no new target was found, so the next press counts from this
  // page if the caret can be shown there.
  s.state().pointer_page = page;
  return focus_keeping_goal(s, target, m.extend);
}

// {"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt, "story"?}
struct CaretTarget {
  // When this is set, place_caret does not look at page, x, y or story.
  std::optional<Pos> pos;
  std::uint64_t page = 0;
  float x = 0, y = 0;
  StoryRef story;
  bool extend = false;
};

// A `pos` key decides the form: if it cannot be parsed the call fails, even when valid page
// coordinates are given too. Nothing in the session is changed here.
std::expected<CaretTarget, SessionError> read_caret_target(const Session& s, const JsonValue& args) {
  CaretTarget t;
  t.extend = arg_true(args, "extend");
  if (args.is_object() && args.contains("pos")) {
    t.pos = parse_pos_param(args["pos"]);
    if (!t.pos) return std::unexpected(SessionError::bad_params("bad `pos`"));
    return t;
  }
  const JsonValue& page = arg(args, "page");
  const JsonValue& x = arg(args, "x");
  const JsonValue& y = arg(args, "y");
  const auto missing = [] { return std::unexpected(SessionError::bad_params("`pos` or `page`/`x`/`y` required")); };
  if (!page.is_number() || !x.is_number() || !y.is_number()) return missing();
  const double p = page.get<double>();
  if (!std::isfinite(p) || p < 0) return missing();
  const float fx = static_cast<float>(x.get<double>()), fy = static_cast<float>(y.get<double>());
  // Tested after the narrowing to float because a finite double can be too large for one: 1e300
  // becomes infinite and is refused.
  if (!std::isfinite(fx) || !std::isfinite(fy)) return missing();
  // Converting a double beyond the range of uint64_t is undefined, and 2^64 is about 1.845e19, so
  // values from 1.8e19 up become the largest page number. Smaller ones lose their fraction: 2.7
  // gives page 2.
  t.page = p >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(p);
  t.x = fx;
  t.y = fy;
  auto story = parse_story_param(s.state().selection.focus.story, args);
  if (!story) return std::unexpected(story.error());
  t.story = *story;
  return t;
}

// `t` must not be null. Both forms clamp the position to the document before it becomes the focus.
Moved place_caret(Session& s, const CaretTarget* t) {
  s.state().goal_x.reset();
  if (t->pos) {
    s.set_focus(s.state().document.clamp_position(*t->pos), t->extend);
    return {};
  }
  auto layout = s.layout();
  // The page is taken from the request, not worked out from the position, so later layout queries
  // are asked about the page that was named.
  s.state().pointer_page = t->page;
  auto hit = layout->hit_test(t->page, t->story, t->x, t->y);
  if (!hit) return std::unexpected(SessionError::bad_params("no text on that page"));
  s.set_focus(s.state().document.clamp_position(hit->pos), t->extend);
  return {};
}

}  // namespace

// The single place where a CaretMove becomes an action, used by the command templates below. The
// booleans stand for left and for line start, and the numbers give the direction.
Moved move_caret_body(Session& s, CaretMove move, bool extend) {
  const MoveArgs m{extend};
  switch (move) {
    case CaretMove::left: return caret_horizontal(s, m, true);
    case CaretMove::right: return caret_horizontal(s, m, false);
    case CaretMove::up: return caret_vertical(s, m, -1);
    case CaretMove::down: return caret_vertical(s, m, 1);
    case CaretMove::word_left: return caret_word_left(s, m);
    case CaretMove::word_right: return caret_word_right(s, m);
    case CaretMove::line_start: return caret_line_end(s, m, true);
    case CaretMove::line_end: return caret_line_end(s, m, false);
    case CaretMove::paragraph_up: return move_with(s, m, paragraph_up);
    case CaretMove::paragraph_down: return move_with(s, m, paragraph_down);
    case CaretMove::document_start: return move_with(s, m, story_start_of);
    case CaretMove::document_end: return move_with(s, m, story_end_of);
    case CaretMove::page_up: return caret_page(s, m, -1);
    case CaretMove::page_down: return caret_page(s, m, 1);
  }
  // Reached only for a value that is none of the enumerators; it succeeds without moving.
  return {};
}

// Builds the position form of a CaretTarget, so this entry point gets the same clamping and column
// reset as caret.set.
Moved set_caret_body(Session& s, const Pos& pos, bool extend) {
  CaretTarget t;
  t.pos = pos;
  t.extend = extend;
  return place_caret(s, &t);
}

// Each end is clamped by itself and the two are not sorted, so a focus before the anchor stays a
// backward selection.
Moved select_range_body(Session& s, const Pos& anchor, const Pos& focus) {
  s.state().selection = Selection{s.state().document.clamp_position(anchor), s.state().document.clamp_position(focus)};
  return {};
}

namespace {

// A caret or selection command's answer: the new selection.
Result answered(Session& s, const Moved& moved) {
  if (!moved) return std::unexpected(moved.error());
  return s.selection_value();
}

// The move is a template argument, so every instance is an ordinary function whose address fits in
// the command table.
template <CaretMove M>
Result caret_command(Session& s, const JsonValue& args) {
  return answered(s, move_caret_body(s, M, read_move(args).extend));
}

Result caret_set(Session& s, const JsonValue& args) {
  auto t = read_caret_target(s, args);
  // Bad arguments return here, before place_caret has touched the column, the page or the
  // selection.
  if (!t) return std::unexpected(t.error());
  return answered(s, place_caret(s, &*t));
}

// --- selection commands

enum class SelectUnit { word, sentence, line, paragraph, document };

// Gives the unit around `p` as start and end, or an empty range at `p` when there is no paragraph
// or no line to be found.
std::pair<Pos, Pos> unit_range(Session& s, const Pos& p, SelectUnit unit) {
  const Paragraph* para = s.state().document.paragraph_at(p);
  if (!para) return {p, p};
  // An offset beyond the text is cut to its length before it is used to search for word and
  // sentence limits.
  const std::size_t off = static_cast<std::size_t>(std::min<std::uint64_t>(p.off, para->text.size()));
  auto paragraph_end = [&]() -> Pos {
    // Ends at the next paragraph's start, taking in the paragraph break, only if that paragraph is
    // a sibling. From path {4} to {5} it is. From {3,0,0,1} to {3,0,1,0} the parts before the last
    // index differ, as that is another cell, so the range ends with the paragraph's own text.
    if (auto next = s.state().document.next_paragraph_path(p.story, p.path);
        next && next->size() == p.path.size() && std::equal(p.path.begin(), p.path.end() - 1, next->begin())) {
      return Pos{p.story, *next, 0};
    }
    return Pos{p.story, p.path, para->text.size()};
  };
  switch (unit) {
    case SelectUnit::word: {
      auto [a, b] = word_range_at(para->text, off);
      return {Pos{p.story, p.path, a}, Pos{p.story, p.path, b}};
    }
    case SelectUnit::sentence: {
      auto [a, b] = para->sentence_range_at(off);
      return {Pos{p.story, p.path, a}, Pos{p.story, p.path, b}};
    }
    case SelectUnit::line: {
      auto layout = s.layout();
      auto line = layout->line_range(p, s.state().pointer_page);
      if (!line) return {p, p};
      // Only the last line of a paragraph takes in the paragraph break; other lines end where the
      // layout ends them.
      return {line->start, line->last_line ? paragraph_end() : line->end};
    }
    case SelectUnit::paragraph: return {Pos{p.story, p.path, 0}, paragraph_end()};
    case SelectUnit::document: return {s.state().document.story_start(p.story), s.state().document.story_end(p.story)};
  }
  return {p, p};
}

// The unit is found around the focus alone, so an existing selection is replaced, not extended.
// With no paragraph at the focus, the selection stays as it is.
Result select_unit(Session& s, SelectUnit unit) {
  if (s.state().document.paragraph_at(s.state().selection.focus)) {
    auto [a, b] = unit_range(s, s.state().selection.focus, unit);
    s.state().selection = Selection{a, b};
  }
  return s.selection_value();
}

// The first (last) paragraph inside a list of blocks, descending into
// tables; none for a list without one.
std::optional<IndexPath> edge_paragraph(const BlockList& blocks, IndexPath prefix, bool last) {
  const std::size_t n = blocks.size();
  for (std::size_t k = 0; k < n; ++k) {
    // `k` always counts up and only the index is mirrored, which avoids an unsigned countdown
    // below 0: for 3 blocks and `last`, `i` runs 2, 1, 0.
    const std::size_t i = last ? n - 1 - k : k;
    IndexPath here = path_with_pushed(prefix, static_cast<std::uint32_t>(i));
    const Block& b = *blocks[i];
    if (b.is_para()) return here;
    if (const Table* t = b.table()) {
      const std::size_t rows = t->rows.size();
      for (std::size_t rk = 0; rk < rows; ++rk) {
        const std::size_t r = last ? rows - 1 - rk : rk;
        const std::size_t cells = t->rows[r].cells.size();
        for (std::size_t ck = 0; ck < cells; ++ck) {
          const std::size_t c = last ? cells - 1 - ck : ck;
          // A path into a table is block, row, cell, and then the block index inside the cell,
          // which the recursive call adds. If a cell holds no paragraph, the search goes on with
          // the next one.
          IndexPath cell = here;
          cell.push_back(static_cast<std::uint32_t>(r));
          cell.push_back(static_cast<std::uint32_t>(c));
          if (auto p = edge_paragraph(t->rows[r].cells[c].blocks, cell, last)) return p;
        }
      }
    }
  }
  return std::nullopt;
}

// A block of cells of one table: rows r0..r1, grid columns c0..c1.
struct CellBlock {
  // The path of the table block itself; the row and column bounds below are both inclusive.
  IndexPath table;
  std::size_t r0 = 0, r1 = 0;
  std::uint32_t c0 = 0, c1 = 0;
};

// Selects the cells of a block: the selection runs from the first cell's
// start to the last cell's end, and the block selection holds one range per
// row over the cells that lie in the columns.
bool select_table_region(Session& s, StoryRef story, const CellBlock& region) {
  const Table* t = s.state().document.table_at_path(story, region.table);
  if (!t) return false;
  BlockSelection block;
  block.whole_cells = true;
  // Rows beyond the end of the table are ignored, so `r1` may be too large.
  for (std::size_t r = region.r0; r <= region.r1 && r < t->rows.size(); ++r) {
    std::optional<Pos> first, last;
    for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
      const std::uint32_t start = t->cell_grid_start(r, c);
      // Works in grid columns, not cell numbers, because a cell can span several. A cell starting
      // at 1 with span 2 covers 1 to 2, so a region of 2 to 3 takes the whole cell.
      const std::uint32_t end = start + t->rows[r].cells[c].span() - 1;
      if (end < region.c0 || start > region.c1) continue;
      IndexPath cell = region.table;
      cell.push_back(static_cast<std::uint32_t>(r));
      cell.push_back(static_cast<std::uint32_t>(c));
      const BlockList& blocks = t->rows[r].cells[c].blocks;
      // `first` keeps the first paragraph found, while `last` is overwritten by each later cell
      // and so ends in the rightmost cell that has a paragraph.
      if (!first) {
        if (auto p = edge_paragraph(blocks, cell, false)) first = Pos{story, *p, 0};
      }
      if (auto p = edge_paragraph(blocks, cell, true)) {
        const Paragraph* para = s.state().document.paragraph_at_path(story, *p);
        last = Pos{story, *p, para ? para->text.size() : 0};
      }
    }
    if (first && last) block.ranges.emplace_back(*first, *last);
  }
  // Failing here leaves the session as it was; a row without matching cells simply adds no range.
  if (block.ranges.empty()) return false;
  s.state().selection = Selection{block.ranges.front().first, block.ranges.back().second};
  // Copied only after the selection is set, so the block records the very selection it belongs to.
  block.made_for = s.state().selection;
  s.state().block_selection = std::move(block);
  return true;
}

// The block of cells a block selection stands for.
std::optional<CellBlock> block_of(const Session& s, const BlockSelection& b) {
  // Does the reverse of select_table_region: finds the smallest rectangle around all the ranges.
  // Ranges over columns 0 to 1 in row 1 and 0 to 2 in row 2 give rows 1 to 2, columns 0 to 2. An
  // end outside a cell, or ranges in different tables, give no result.
  std::optional<CellBlock> out;
  for (const auto& [x, y] : b.ranges) {
    auto a = path_enclosing_cell(x.path);
    auto z = path_enclosing_cell(y.path);
    if (!a || !z || a->table != z->table) return std::nullopt;
    const Table* t = s.state().document.table_at_path(x.story, a->table);
    if (!t || z->row >= t->rows.size() || z->cell >= t->rows[z->row].cells.size()) return std::nullopt;
    const std::uint32_t c0 = t->cell_grid_start(a->row, a->cell);
    const std::uint32_t c1 = t->cell_grid_start(z->row, z->cell) + t->rows[z->row].cells[z->cell].span() - 1;
    if (!out) out = CellBlock{a->table, a->row, z->row, c0, c1};
    else if (out->table != a->table) return std::nullopt;
    out->r0 = std::min<std::size_t>(out->r0, a->row);
    out->r1 = std::max<std::size_t>(out->r1, z->row);
    out->c0 = std::min(out->c0, c0);
    out->c1 = std::max(out->c1, c1);
  }
  return out;
}

// One step of growing through tables: cell, row, table, the enclosing cell.
// False when the next step is the whole story.
bool grow_through_tables(Session& s) {
  const StoryRef story = s.state().selection.focus.story;
  const BlockSelection* b = s.rect_selection();
  // Without a block selection in this story, growing starts from the cell around the selection,
  // and both ends must lie in that one cell.
  if (!b || b->ranges.empty() || !(b->ranges.front().first.story == story)) {
    auto [start, end] = s.state().selection.ordered();
    auto a = path_enclosing_cell(start.path);
    auto z = path_enclosing_cell(end.path);
    if (!a || !z || !(start.story == end.story) || !(*a == *z)) return false;
    const Table* t = s.state().document.table_at_path(story, a->table);
    if (!t || a->row >= t->rows.size() || a->cell >= t->rows[a->row].cells.size()) return false;
    const std::uint32_t c0 = t->cell_grid_start(a->row, a->cell);
    // The last column is start plus span minus 1, as bounds are inclusive: start 2 with span 3
    // gives 2 to 4.
    return select_table_region(s, story, CellBlock{a->table, a->row, a->row, c0, c0 + t->rows[a->row].cells[a->cell].span() - 1});
  }
  auto region = block_of(s, *b);
  if (!region) return false;
  const Table* t = s.state().document.table_at_path(story, region->table);
  if (!t || t->rows.empty()) return false;
  const std::size_t last_row = t->rows.size() - 1;
  // The maximum with 1 keeps the unsigned subtraction from wrapping when the table reports no grid
  // columns.
  const std::uint32_t last_col = std::max<std::uint32_t>(t->grid_columns(), 1) - 1;
  const CellBlock whole{region->table, 0, last_row, 0, last_col};
  // This has to be tested first: in a table of one row, a full row is also the full table, and the
  // row rule below would select the same table again without end. From here growing goes to the
  // cell that contains this table, if there is one.
  if (region->r0 == 0 && region->r1 == last_row && region->c0 == 0 && region->c1 >= last_col) {
    auto outer = path_enclosing_cell(region->table);
    if (!outer) return false;
    const Table* o = s.state().document.table_at_path(story, outer->table);
    if (!o || outer->row >= o->rows.size() || outer->cell >= o->rows[outer->row].cells.size()) return false;
    const std::uint32_t c0 = o->cell_grid_start(outer->row, outer->cell);
    return select_table_region(
        s, story, CellBlock{outer->table, outer->row, outer->row, c0, c0 + o->rows[outer->row].cells[outer->cell].span() - 1});
  }
  // A row selected from edge to edge grows to the table. In a table one column wide, a single cell
  // already counts as such a row.
  if (region->r0 == region->r1 && region->c0 == 0 && region->c1 >= last_col) return select_table_region(s, story, whole);
  if (region->r0 == region->r1) {
    const auto& cells = t->rows[region->r0].cells;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::uint32_t start = t->cell_grid_start(region->r0, c);
      // Only a block that matches one cell exactly grows to its row; any other block, such as two
      // cells of a row of four, grows to the whole table at the end.
      if (start == region->c0 && start + cells[c].span() - 1 == region->c1) {
        return select_table_region(s, story, CellBlock{region->table, region->r0, region->r0, 0, last_col});
      }
    }
  }
  return select_table_region(s, story, whole);
}

Result select_all(Session& s, const JsonValue& args) {
  if (!s.selection_is_whole_story()) {
    // Repeated calls grow step by step, and `whole` skips the steps. Returning here keeps the
    // block selection just made, while the path to the whole story drops it below.
    if (!arg_true(args, "whole") && grow_through_tables(s)) return s.selection_value();
    const StoryRef story = s.state().selection.focus.story;
    s.state().selection = Selection{s.state().document.story_start(story), s.state().document.story_end(story)};
  }
  s.state().block_selection.reset();
  s.state().column_mode = false;
  return s.selection_value();
}

Result select_range(Session& s, const JsonValue& args) {
  // Both ends are parsed before the selection is touched, so a bad `focus` does not leave a
  // half-changed range.
  auto anchor = parse_pos_param(arg(args, "anchor"));
  if (!anchor) return std::unexpected(SessionError::bad_params("bad `anchor`"));
  auto focus = parse_pos_param(arg(args, "focus"));
  if (!focus) return std::unexpected(SessionError::bad_params("bad `focus`"));
  return answered(s, select_range_body(s, *anchor, *focus));
}

Result select_word(Session& s, const JsonValue&) { return select_unit(s, SelectUnit::word); }
Result select_sentence(Session& s, const JsonValue&) { return select_unit(s, SelectUnit::sentence); }
Result select_paragraph(Session& s, const JsonValue&) { return select_unit(s, SelectUnit::paragraph); }

Result select_drag_unit(Session& s, const JsonValue& args) {
  const JsonValue& u = arg(args, "unit");
  static constexpr std::array<std::pair<std::string_view, SelectUnit>, 5> kUnits{{{"word", SelectUnit::word},
                                                                                  {"sentence", SelectUnit::sentence},
                                                                                  {"line", SelectUnit::line},
                                                                                  {"paragraph", SelectUnit::paragraph},
                                                                                  {"document", SelectUnit::document}}};
  std::optional<SelectUnit> unit;
  if (u.is_string()) {
    for (auto [name, value] : kUnits) {
      if (u.get_ref<const std::string&>() == name) unit = value;
    }
  }
  if (!unit) return std::unexpected(SessionError::bad_params("`unit` must be word, sentence, line, paragraph or document"));
  // Holds the positions in the order of `keys`: the drag position, then the two ends of the range
  // the drag began with.
  std::array<Pos, 3> p;
  constexpr std::array<std::string_view, 3> keys{"pos", "start", "end"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto v = parse_pos_param(arg(args, keys[i]));
    if (!v) return std::unexpected(SessionError::bad_params("bad `" + std::string(keys[i]) + "`"));
    p[i] = s.state().document.clamp_position(*v);
  }
  auto [lo, hi] = Pos::ordered(p[1], p[2]);
  const Pos& pos = p[0];
  // A drag into another story, from the body to a different one for instance, leaves the selection
  // as it was and is not an error.
  if (!(pos.story == lo.story && pos.story == hi.story)) return s.selection_value();
  auto [us, ue] = unit_range(s, pos, *unit);
  if (*unit == SelectUnit::document) {
    s.state().selection = Selection{us, ue};
  } else if (compare_pos(pos, lo) < 0) {
    // Dragging back anchors at the far end, so the first unit stays selected. With a first word at
    // 6 to 11 and the pointer in a word at 0 to 5, the anchor is 11 and the focus 0.
    s.state().selection = Selection{hi, compare_pos(us, lo) < 0 ? us : lo};
  } else {
    // Dragging on anchors at the near end: with the pointer in a word at 12 to 17 the result is 6
    // to 17. Inside the first word, `ue` is not beyond `hi`, so the range stays 6 to 11.
    s.state().selection = Selection{lo, compare_pos(ue, hi) > 0 ? ue : hi};
  }
  s.state().goal_x.reset();
  s.state().typing_format.reset();
  return s.selection_value();
}

Result select_line(Session& s, const JsonValue& args) {
  // A missing or unreadable `pos` is not an error; the line around the present focus is selected
  // instead.
  if (auto pos = parse_pos_param(arg(args, "pos"))) s.state().selection = Selection::collapsed_at(s.state().document.clamp_position(*pos));
  return select_unit(s, SelectUnit::line);
}

Result select_text(Session& s, const JsonValue& args) {
  const JsonValue& t = arg(args, "text");
  if (!t.is_string()) return std::unexpected(SessionError::bad_params("`text` (string) is required"));
  const std::string& text = t.get_ref<const std::string&>();
  if (text.empty()) return std::unexpected(SessionError::bad_params("`text` is empty"));
  std::uint64_t n = 1;
  // Counting starts at 1. An occurrence of 0, a negative number or a float below 1 all mean the
  // first match, and 2.9 is cut to 2.
  if (const JsonValue& o = arg(args, "occurrence"); o.is_number()) {
    if (o.is_number_unsigned()) n = std::max<std::uint64_t>(1, o.get<std::uint64_t>());
    else if (o.is_number_float()) {
      const double d = o.get<double>();
      if (std::isfinite(d) && d >= 1) n = d >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(d);
    }
  }
  auto story = parse_story_param(s.state().selection.focus.story, args);
  if (!story) return std::unexpected(story.error());
  for (const IndexPath& path : s.state().document.paragraph_paths(*story)) {
    const Paragraph* p = s.state().document.paragraph_at_path(*story, path);
    if (!p) continue;
    // Matches bytes exactly, with case, within one paragraph. The search goes on behind each
    // match, so matches do not overlap: in "aaaa" the second "aa" is at 2, not at 1.
    for (std::size_t at = p->text.find(text); at != std::string::npos; at = p->text.find(text, at + text.size())) {
      // The count runs on across paragraphs, so occurrence 3 may be the first match in a later
      // one. If it never reaches 0, the selection is left alone and the call fails.
      if (--n == 0) {
        s.state().selection = Selection{Pos{*story, path, at}, Pos{*story, path, at + text.size()}};
        return s.selection_value();
      }
    }
  }
  return std::unexpected(SessionError::failed("`" + text + "` not found"));
}

Result select_collapse(Session& s, const JsonValue& args) {
  // Uses document order, so the result does not depend on the direction in which the selection was
  // made.
  auto [start, end] = s.state().selection.ordered();
  s.state().selection = Selection::collapsed_at(arg_true(args, "end") ? end : start);
  return s.selection_value();
}

}  // namespace

void register_caret_commands(std::vector<CommandSpec>& out) {
  // A view of a string literal, which outlives this function, so copies of the view in the records
  // stay valid.
  constexpr std::string_view kExtend = R"({"extend"?: bool})";
  // The count must match the rows: one too many does not compile, and one too few would leave an
  // empty record to be registered with the rest.
  const std::array<CommandSpec, 24> records{{
      {"caret.left", "Left", "Navigation", "Left", kExtend, nullptr, caret_command<CaretMove::left>, false},
      {"caret.right", "Right", "Navigation", "Right", kExtend, nullptr, caret_command<CaretMove::right>, false},
      {"caret.up", "Up", "Navigation", "Up", kExtend, nullptr, caret_command<CaretMove::up>, false},
      {"caret.down", "Down", "Navigation", "Down", kExtend, nullptr, caret_command<CaretMove::down>, false},
      {"caret.wordLeft", "Word Left", "Navigation", "Mod+Left / Alt+Left", kExtend, nullptr, caret_command<CaretMove::word_left>, false},
      {"caret.wordRight", "Word Right", "Navigation", "Mod+Right / Alt+Right", kExtend, nullptr, caret_command<CaretMove::word_right>, false},
      {"caret.home", "Line Start", "Navigation", "Home", kExtend, nullptr, caret_command<CaretMove::line_start>, false},
      {"caret.end", "Line End", "Navigation", "End", kExtend, nullptr, caret_command<CaretMove::line_end>, false},
      {"caret.paraUp", "Paragraph Up", "Navigation", "Mod+Up / Alt+Up", kExtend, nullptr, caret_command<CaretMove::paragraph_up>, false},
      {"caret.paraDown", "Paragraph Down", "Navigation", "Mod+Down / Alt+Down", kExtend, nullptr, caret_command<CaretMove::paragraph_down>, false},
      {"caret.docStart", "Document Start", "Navigation", "Mod+Home", kExtend, nullptr, caret_command<CaretMove::document_start>, false},
      {"caret.docEnd", "Document End", "Navigation", "Mod+End", kExtend, nullptr, caret_command<CaretMove::document_end>, false},
      {"caret.pageUp", "Page Up", "Navigation", "PageUp", kExtend, nullptr, caret_command<CaretMove::page_up>, false},
      {"caret.pageDown", "Page Down", "Navigation", "PageDown", kExtend, nullptr, caret_command<CaretMove::page_down>, false},
      {"caret.set", "Set Caret", "Navigation", "", R"({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})",
       nullptr, caret_set, false},
      {"select.all", "Select All", "Home › Editing › Select", "Mod+A", "{}", nullptr, select_all, false},
      {"select.range", "Select Range", "Navigation", "", R"({"anchor": Pos, "focus": Pos})", nullptr, select_range, false},
      {"select.word", "Select Word", "Navigation", "", "{}", nullptr, select_word, false},
      {"select.sentence", "Select Sentence", "Navigation", "", "{}", nullptr, select_sentence, false},
      {"select.paragraph", "Select Paragraph", "Navigation", "", "{}", nullptr, select_paragraph, false},
      {"select.dragUnit", "Extend Selection by Units", "Navigation", "",
       R"({"unit": "word|sentence|line|paragraph|document", "start": Pos, "end": Pos, "pos": Pos})", nullptr,
       select_drag_unit, false},
      {"select.line", "Select Line", "Navigation", "", R"({"pos"?: Pos})", nullptr, select_line, false},
      {"select.text", "Select Text", "Navigation", "", R"({"text": string, "occurrence"?: n})", nullptr, select_text, false},
      {"select.collapse", "Collapse Selection", "Navigation", "Escape", "{}", nullptr, select_collapse, false},
  }};
  // Appends copies, leaving commands that other code has already put in `out` in place.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
