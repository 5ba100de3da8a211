// The task panes beside the canvas.
#include "word/ui/panes/panes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/engine/find_state.h"
#include "word/engine/params.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/canvas/review_balloons.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/status_texts.h"
#include "word/ui/panes/accessibility_texts.h"
#include "word/ui/panes/restrict_pane.h"

namespace tavix::word::ui {

namespace {

using detail::member;

// The name is the key that pane_flag, close_pane and draw_editor_panes compare with, so a new pane
// needs an entry in each of them. The title is the English text given to tr, and left chooses the
// column.
struct PaneKind {
  std::string_view name, title;
  bool left;
};
// The order here is the order on screen: open_panes walks the table from the top, and panes
// sharing a column are stacked in that order, navigation above reviewing.
constexpr PaneKind kPanes[] = {
    {"navigation", "Navigation", true},         {"reviewing", "Revisions", true},
    {"styles", "Styles", false},                {"styleInspector", "Style Inspector", false},
    {"clipboard", "Clipboard", false},          {"smartArtText", "Type your text here", false},
    {"accessibility", "Accessibility", false},  {"altText", "Alt Text", false},
    {"restrictEditing", "Restrict Editing", false},
};

// The alt-text pane's field, by a name no dialog field has.
constexpr std::string_view kAltTextField = "pane:altText";

// The flags live in different places: the session's view state holds several, the session itself
// answers for the clipboard, and the editor holds the one for restricted editing. An unknown name
// counts as closed.
bool pane_flag(const Editor& e, std::string_view name) {
  const auto& v = e.session->view();
  if (name == "navigation") return v.nav_pane;
  if (name == "reviewing") return v.comments_pane || v.track_changes_pane;
  if (name == "styles") return v.styles_pane;
  if (name == "styleInspector") return v.style_inspector;
  if (name == "clipboard") return e.session->clipboard_pane_visible();
  if (name == "smartArtText") return v.smart_art_pane;
  if (name == "accessibility") return v.accessibility_pane;
  if (name == "altText") return v.alt_text_pane;
  if (name == "restrictEditing") return e.restrict_editing_pane;
  return false;
}

// An engine answer a pane shows, read again only when the document changed.
const JsonValue& cached(Editor& editor, std::string_view pane, std::string_view command, const JsonValue& args = JsonValue::object()) {
  PanesState& st = editor.panes;
  const Session& s = *editor.session;
  // Each pane name has one slot, which remembers the command and arguments it was filled with.
  // Asking the same slot for something else reads again at once, so a pane that needs two answers
  // uses two names.
  const std::string key = std::string(command) + args.dump();
  PanesState::Cached& c = st.cache[std::string(pane)];
  // While the user types, the lists follow at most twice a second, so a
  // long document's headings are not gathered at every key.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // An edit alone waits for the half second: after a read at 10.0, edits at 10.1 and 10.3 still
  // show the old answer, and the first draw from 10.5 on reads anew. A new generation or another
  // key does not wait.
  const bool stale = c.change != s.change_counter() && now - c.read_at >= 0.5;
  if (stale || c.generation != s.generation() || c.key != key) {
    c.read_at = now;
    auto r = editor.session->execute(command, args);
    // A failed command is stored as an empty array and counts as read, so it is not run again on
    // every frame.
    c.value = r ? std::move(*r) : JsonValue::array();
    // Both counters are taken after the command has run, so a command that moves them itself does
    // not make its own answer look stale.
    c.change = editor.session->change_counter();
    c.generation = editor.session->generation();
    c.key = key;
  }
  // The reference points into the slot. It must not be used once the slot is read again or erased,
  // as move_heading_section does with the navigation one.
  return c.value;
}

// "Ag" has both an ascender and a descender, so the height suits any row. The 8 units are the 4
// above the text in row and the same below.
float line_h(Ui& ui) { return ui.painter.text_size("Ag").y + 8; }

// A row of text that can be clicked; true when it was.
bool row(Ui& ui, std::string_view id, std::string_view text, float x, float right, bool current = false,
         ImU32 colour = 0) {
  const float h = line_h(ui);
  const Rect r{{x, ui.cursor.y}, {right, ui.cursor.y + h}};
  Response resp = ui.sense(id, r);
  // The current row keeps its own fill under the pointer, so hovering does not hide which one is
  // chosen.
  if (current || resp.hovered) ui.painter.fill_rect(r, current ? ui.palette.checked_fill : ui.palette.hover_fill, 3);
  ui.painter.push_clip(r);
  // A colour of 0 stands for the palette's text colour; as a real colour it would be fully
  // transparent, so no caller loses anything.
  ui.painter.text({x + 6, ui.cursor.y + 4}, text, colour ? colour : ui.palette.text);
  ui.painter.pop_clip();
  ui.cursor.y += h;
  return resp.clicked;
}

void text_line(Ui& ui, std::string_view text, float x, bool dim = false) {
  // Nothing here cuts a long text at the right; it relies on the clip that draw_editor_panes has
  // pushed around the pane.
  ui.painter.text({x, ui.cursor.y + 2}, text, dim ? ui.palette.text_disabled : ui.palette.text);
  ui.cursor.y += line_h(ui) - 4;
}

// Counts decoded characters, not bytes, so a cut never splits a UTF-8 sequence. The ellipsis comes
// on top of the limit: "abcdef" with a limit of 4 becomes "abcd…", and a text of exactly 4 stays
// as it is.
std::string shortened(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t n = 0, i = 0;
  while (i < text.size() && n < max_chars) {
    const std::size_t len = utf8::decode_or_replacement(text, i).length;
    out.append(text.substr(i, len));
    i += len;
    ++n;
  }
  if (i < text.size()) out += "…";
  return out;
}

void go_to(Editor& editor, const Pos& at, std::optional<Pos> end = std::nullopt) {
  // Without an end, both ends of the selection are the same position, which makes it a bare caret.
  editor.session->set_selection(Selection{at, end.value_or(at)});
  editor.session->forget_goal_x();
  editor.canvas.scroll_to_caret = true;
}

// The text of a match with up to 24 characters on each side, the match
// marked with its position in the line.
struct Context {
  std::string before, match, after;
};
Context match_context(const Session& s, const FindMatch& m) {
  Context c;
  // A start that names no paragraph gives three empty pieces, and the result's row is then drawn
  // without words.
  const Paragraph* p = s.document().paragraph_at(m.start);
  if (!p) return c;
  const std::string& t = p->text;
  std::size_t a = std::min<std::size_t>(m.start.off, t.size());
  // Both offsets are held inside the text. A match that ends in another paragraph is shown up to
  // the end of the one it starts in.
  std::size_t b = m.end.path == m.start.path ? std::min<std::size_t>(m.end.off, t.size()) : t.size();
  // Never inside a character.
  while (a > 0 && a < t.size() && utf8::is_continuation(t[a])) --a;
  while (b < t.size() && utf8::is_continuation(t[b])) ++b;
  // Keeps the length b - a from wrapping around when the end lies before the start.
  b = std::max(a, b);
  std::size_t from = a;
  // One outer step is one character: the inner loop walks back over continuation bytes and stops
  // on the lead byte, so a two-byte "é" counts once.
  for (int n = 0; n < 24 && from > 0; ++n)
    while (from > 0 && utf8::is_continuation(t[--from])) {
    }
  std::size_t to = b;
  for (int n = 0; n < 24 && to < t.size(); ++n) to += utf8::decode_or_replacement(t, to).length;
  // An ellipsis appears only on a side where text was left out; a match at the start of its
  // paragraph gets none before it.
  c.before = (from > 0 ? "…" : "") + t.substr(from, a - from);
  c.match = t.substr(a, b - a);
  c.after = t.substr(b, to - b) + (to < t.size() ? "…" : "");
  // The markers of anchors and inline objects have no glyph: the line
  // shows the words alone.
  for (std::string* piece : {&c.before, &c.match, &c.after}) {
    *piece = strip_object_markers(*piece);
    // Keeps the result on one line. Going byte by byte is fine here, since these two codes never
    // occur inside a longer UTF-8 sequence.
    for (char& ch : *piece)
      if (ch == '\t' || ch == '\n') ch = ' ';
  }
  return c;
}

// Searches the body for the pane's text; the matches light up on the pages.
void run_search(Editor& editor) {
  Session& s = *editor.session;
  PanesState& st = editor.panes;
  // The index belongs to the previous match list, so it is dropped before a new one is made; the
  // next step then starts from an end of the list.
  st.current.reset();
  s.search_from_navigation_pane(st.search);
  // Remembered so that navigation_pane can tell later whether the matches still belong to the
  // document as it is.
  st.searched_change = s.change_counter();
  st.searched_generation = s.generation();
}

void step_result(Editor& editor, bool forward) {
  const Session& s = *editor.session;
  if (s.find_state().matches.empty()) {
    editor.set_status(tr("No results"));
    return;
  }
  const std::size_t n = s.find_state().matches.size();
  PanesState& st = editor.panes;
  std::size_t next = 0;
  // Steps wrap around: with 5 matches, forward from 4 gives 0, and back from 0 gives (0 + 5 - 1) %
  // 5 = 4. Adding n before subtracting keeps the unsigned index from going below zero. With no
  // current match, forward takes the first and backward the last.
  if (st.current) next = forward ? (*st.current + 1) % n : (*st.current + n - 1) % n;
  else if (!forward) next = n - 1;
  st.current = next;
  go_to(editor, s.find_state().matches[next].start, s.find_state().matches[next].end);
  // The index counts from 0, the status text from 1.
  editor.set_status_owned(tr_fill(tr("Result {n} of {total}"), {{"n", std::to_string(next + 1)}, {"total", std::to_string(n)}}));
}

// The headings: a click goes there; a heading dragged onto another moves
// its section before that one (below the last: to the end).
void headings_list(Ui& ui, Editor& editor, float x, float right, float bottom) {
  PanesState& st = editor.panes;
  const JsonValue& targets = cached(editor, "navigation", "link.targets");
  const JsonValue& headings = member(targets, "headings");
  if (!headings.is_array() || headings.empty()) {
    text_line(ui, tr("Create headings to see them here."), x, true);
    // With no rows left, the index held by a drag would point at nothing.
    st.heading_drag.reset();
    return;
  }
  const float h = line_h(ui);
  // Taken before the rows are drawn, because each row moves the cursor and row_at needs the list's
  // fixed upper edge.
  const float top = ui.cursor.y;
  const std::size_t n = headings.size();
  const std::size_t rows = std::size_t(std::max(0.f, (bottom - top) / h));
  // The row under the pointer (n: below the last), for a press and a drop.
  auto row_at = [&](float y) { return std::min<std::size_t>(std::size_t(std::max(0.f, (y - top) / h)), n); };
  // Kept in the pane state because the press, the movement and the release arrive in different
  // frames.
  auto& drag = st.heading_drag;
  const bool over = ui.input.pointer_known && ui.input.pointer.x >= x && ui.input.pointer.x <= right &&
                    ui.input.pointer.y >= top && ui.input.pointer.y <= bottom;
  // Only a press on a drawn row starts a drag; headings that did not fit and the space below the
  // last one are left out.
  if (ui.input.primary_pressed && over && row_at(ui.input.pointer.y) < std::min(n, rows))
    drag = PanesState::HeadingDrag{row_at(ui.input.pointer.y), ui.input.pointer.y, false};
  // Up to 4 units of movement still count as a click. Once passed, the drag holds even if the
  // pointer comes back to where it started.
  if (drag && ui.input.primary_down && std::fabs(ui.input.pointer.y - drag->start_y) > 4) drag->dragging = true;
  const bool dragging = drag && drag->dragging;
  std::size_t i = 0;
  for (const JsonValue& hd : headings) {
    if (i >= rows) break;
    const std::uint64_t level = member(hd, "level").is_number() ? member(hd, "level").get<std::uint64_t>() : 1;
    const std::string text = member(hd, "text").is_string() ? member(hd, "text").get<std::string>() : "";
    // Each level moves the text 14 units in, with the level held between 1 and 9: level 1 gives 0,
    // level 3 gives 28, and level 12 is treated as 9 and gives 112.
    const float indent = 14.f * float(std::min<std::uint64_t>(std::max<std::uint64_t>(level, 1), 9) - 1);
    const bool held = dragging && drag->index == i;
    const bool clicked = row(ui, "pane:heading:" + std::to_string(i), shortened(text, 60), x + indent, right, held);
    // The dragging flag was read before the release below clears the drag, so letting go at the
    // end of a drag is not taken for a click as well.
    if (clicked && !dragging && member(hd, "block").is_number())
      go_to(editor, Pos::body_start_of_block(member(hd, "block").get<std::uint32_t>(), 0));
    ++i;
  }
  // Half a row is added to find the nearest gap. With rows 20 high, a pointer 28 below the top
  // gives 38 / 20 = 1, above row 1; at 32 it gives 42 / 20 = 2, above row 2. The drop uses the
  // same sum, so it lands where the line was.
  if (dragging && over) {
    // Where the section would go: a line above the heading under the pointer.
    const float y = top + float(row_at(ui.input.pointer.y + h / 2)) * h;
    ui.painter.line({x, y}, {right, y}, ui.palette.accent, 2);
  }
  if (drag && !ui.input.primary_down) {
    // Copied and cleared first, so any release ends the drag, even one outside the list that moves
    // nothing.
    const PanesState::HeadingDrag done = *drag;
    drag.reset();
    // The list may have been read again while the button was held, so the index is checked against
    // its present length.
    if (done.dragging && over && done.index < n) {
      const std::size_t target = row_at(ui.input.pointer.y + h / 2);
      const std::uint64_t blocks = editor.session->document().body.size();
      const JsonValue& from = member(headings[done.index], "block");
      if (from.is_number()) {
        // A drop below the last heading, or on one without a block number, means the end of the
        // body.
        const std::uint64_t to = target < n && member(headings[target], "block").is_number()
                                     ? member(headings[target], "block").get<std::uint64_t>()
                                     : blocks;
        // The section's end is worked out as an argument, before the call. Inside it the cache
        // entry behind headings is erased, so headings must not be touched afterwards.
        move_heading_section(editor, from.get<std::uint64_t>(), heading_section_end(headings, done.index, blocks), to);
      }
    }
  }
}

// The pages: one row a page with its first words; a click shows the page.
// The list starts a little above the page in view.
void pages_list(Ui& ui, Editor& editor, float x, float right, float bottom) {
  const auto layout = editor.session->layout();
  const Canvas& canvas = editor.canvas;
  const std::size_t n = layout->pages.size();
  // The page in view is the first whose lower edge is more than one unit below the top of the
  // viewport, so a page with just a sliver left is passed over. Without a viewport it stays the
  // first page.
  std::size_t current = 0;
  if (canvas.viewport)
    for (std::size_t i = 0; i < canvas.page_rects.size() && i < n; ++i)
      if (canvas.page_rects[i].y1 > canvas.viewport->y0 + 1) {
        current = i;
        break;
      }
  const float h = line_h(ui);
  const std::size_t rows = std::size_t(std::max(0.f, (bottom - ui.cursor.y) / h));
  // Two pages of lead, but never so far down that rows stay unused. With 20 pages and 8 rows, page
  // index 5 starts the list at 3, and index 18 starts it at min(16, 12) = 12.
  const std::size_t first = current > 2 ? std::min(current - 2, n > rows ? n - rows : 0) : 0;
  const Document& doc = editor.session->document();
  for (std::size_t i = first; i < n && i < first + rows; ++i) {
    const layout::LayoutPage& page = layout->pages[i];
    // Stays empty when the page does not begin in the body, or when its first block is not a
    // paragraph; the label is then the page number alone.
    std::string words;
    if (page.first_story.is_body() && page.first_block < doc.body.size())
      if (const Paragraph* p = doc.body[page.first_block]->para()) words = shortened(p->text, 28);
    const std::string label = tr_fill(tr("Page {n}"), {{"n", std::to_string(i + 1)}}) + (words.empty() ? "" : "  " + words);
    if (row(ui, "pane:page:" + std::to_string(i), label, x, right, i == current) && i < canvas.page_rects.size() &&
        canvas.viewport) {
      // The canvas may hold fewer rectangles than the layout has pages, which is why the click was
      // tested against their number first.
      const Box& r = canvas.page_rects[i];
      // The distance from the viewport's top to the page is added to the present offset. With the
      // page at 500, the viewport at 100 and an offset of 300, the target is 700 less the gap, and
      // never below 0. The sideways offset stays.
      editor.canvas.pending_scroll =
          std::pair{canvas.scroll_offset.first, std::max(0.f, r.y0 - canvas.viewport->y0 + canvas.scroll_offset.second - kPageGap)};
      editor.canvas.page_hint = i;
    }
  }
}

void navigation_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  PanesState& st = editor.panes;
  // The search box.
  const Rect box{{x, ui.cursor.y}, {right, ui.cursor.y + 26}};
  Response r = ui.sense("pane:navSearch", box);
  // The pane keeps this focus itself. A press inside the box sets it once it counts as a click,
  // and a press anywhere else drops it.
  if (r.clicked) st.search_focus = true;
  else if (ui.input.primary_pressed && !contains(box, ui.input.pointer) && ui.input.pointer_known) st.search_focus = false;
  ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, st.search_focus ? ui.palette.accent : ui.palette.popup_border, st.search_focus ? 1.5f : 1, 3);
  if (st.search_focus) {
    const bool changed = edit_field_keys(st.search_caret, ui.input, st.search, ui.clipboard);
    // Typing a search shows its results; emptying it, the headings again.
    if (changed) {
      run_search(editor);
      st.nav_tab = st.search.empty() ? "headings" : "results";
    }
    // Comes after the edit above, so letters typed in the same frame are searched before Enter
    // steps through the results. Shift turns the direction round.
    if (ui.input.enter) step_result(editor, !ui.input.shift);
    if (ui.input.escape) {
      st.search_focus = false;
      // Hands the keyboard back to the page; otherwise neither the box nor the canvas would have
      // asked for it.
      editor.canvas.focus_request = true;
    }
    // Replace and Go To open from the box too, Replace with its text to find.
    if (ui.input.chord == "Ctrl+H" || ui.input.chord == "Ctrl+G") {
      st.search_focus = false;
      (void)editor.run_command("edit.findReplace", JsonValue{{"tab", ui.input.chord == "Ctrl+H" ? "replace" : "goto"}});
    }
  }
  // The caret starts afresh the next time the box is entered, instead of keeping a position from
  // an earlier visit.
  if (!st.search_focus) st.search_caret = {};
  if (st.search.empty()) {
    ui.painter.push_clip(box);
    ui.painter.text({box.min.x + 6, box.min.y + 5}, tr("Search document"), ui.palette.text_disabled);
    ui.painter.pop_clip();
  }
  draw_field_text(ui, box, {box.min.x + 6, box.min.y + 5}, st.search, st.search_caret, st.search_focus);
  ui.cursor.y = box.max.y + 8;
  const Session& s = *editor.session;
  // The pane's three pages.
  {
    float tx = x;
    for (auto [tab, label] : {std::pair{"headings", "Headings"}, std::pair{"pages", "Pages"}, std::pair{"results", "Results"}}) {
      const std::string_view text = tr(label);
      // Each tab is as wide as its translated label, and the next one starts from its right edge,
      // so longer words push the others along.
      const Rect r{{tx, ui.cursor.y}, {tx + ui.painter.text_size(text).x + 14, ui.cursor.y + line_h(ui)}};
      Response t = ui.sense(std::string("pane:navTab:") + tab, r);
      // Handled before the page is chosen below, so a click shows the new page in the same frame.
      if (t.clicked) st.nav_tab = tab;
      const bool on = st.nav_tab == tab;
      if (t.hovered && !on) ui.painter.fill_rect(r, ui.palette.hover_fill, 3);
      ui.painter.text({r.min.x + 7, r.min.y + 4}, text, on ? ui.palette.accent : ui.palette.text);
      if (on) ui.painter.line({r.min.x + 4, r.max.y - 1}, {r.max.x - 4, r.max.y - 1}, ui.palette.accent, 2);
      tx = r.max.x + 4;
    }
    ui.cursor.y += line_h(ui) + 6;
  }
  if (st.nav_tab == "pages") {
    pages_list(ui, editor, x, right, bottom);
    return;
  }
  if (st.nav_tab == "results") {
    if (st.search.empty()) {
      text_line(ui, tr("Search for text in the document."), x, true);
      return;
    }
    // Results found before an edit point into the old text.
    if (st.searched_change != s.change_counter() || st.searched_generation != s.generation()) run_search(editor);
    // Read after the search above, which may just have replaced the matches.
    const std::size_t n = s.find_state().matches.size();
    text_line(ui, n == 1 ? std::string(tr("1 result")) : tr_fill(tr("{count} results"), {{"count", std::to_string(n)}}), x, true);
    // Only the rows that fit are read and drawn.
    const float h = line_h(ui);
    const std::size_t rows = std::size_t(std::max(0.f, (bottom - ui.cursor.y) / h));
    // Scrolls just far enough to keep the current result as the last row: with 10 rows and result
    // index 12, the list shows 3 to 12. Below index 10 it starts at the top.
    const std::size_t first = st.current && *st.current >= rows ? *st.current - rows + 1 : 0;
    for (std::size_t i = first; i < n && i < first + rows; ++i) {
      const Context c = match_context(s, s.find_state().matches[i]);
      const float y = ui.cursor.y;
      // The row is given no text of its own: it supplies the click area and the background, and
      // the three pieces are painted over it.
      if (row(ui, "pane:result:" + std::to_string(i), "", x, right, st.current == i)) {
        st.current = i;
        go_to(editor, s.find_state().matches[i].start, s.find_state().matches[i].end);
      }
      // The match in the accent colour between its context.
      float tx = x + 6;
      // The clip that row used is already gone, so a long context needs one of its own.
      ui.painter.push_clip({{x, y}, {right, y + h}});
      ui.painter.text({tx, y + 4}, c.before, ui.palette.text);
      tx += ui.painter.text_size(c.before).x;
      const float mw = ui.painter.text_size(c.match).x;
      // Filled before the match is written, so the words stay on top of the translucent mark.
      ui.painter.fill_rect({{tx, y + 3}, {tx + mw, y + h - 3}}, IM_COL32(255, 235, 59, 160), 2);
      ui.painter.text({tx, y + 4}, c.match, ui.palette.text);
      ui.painter.text({tx + mw, y + 4}, c.after, ui.palette.text);
      ui.painter.pop_clip();
    }
    return;
  }
  // Any tab value other than the two tested above ends up here.
  headings_list(ui, editor, x, right, bottom);
}

void styles_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  const JsonValue& list = cached(editor, "styles", "styles.list");
  // A second slot name keeps this answer apart from the list; in one shared slot the two commands
  // would push each other out on every frame.
  const JsonValue& state = cached(editor, "stylesState", "format.state");
  const std::string current = member(state, "style").is_string() ? member(state, "style").get<std::string>() : "";
  if (row(ui, "pane:clearFormatting", tr("Clear All"), x, right)) (void)editor.run_command("format.clear");
  for (const JsonValue& st : list) {
    if (ui.cursor.y > bottom) break;
    // Only styles flagged as quick are listed; an entry without the flag, or with one that is not
    // a boolean, is passed over.
    if (!member(st, "quick").is_boolean() || !member(st, "quick").get<bool>()) continue;
    const std::string id = member(st, "id").get<std::string>();
    const std::string name = member(st, "name").get<std::string>();
    // The current style is compared with both the id and the name, so either form in the state
    // marks the row. The name is only shown; the command gets the id.
    if (row(ui, "pane:style:" + id, tr(name), x, right, id == current || name == current))
      (void)editor.run_command("styles.apply", JsonValue{{"style", id}});
  }
}

void inspector_pane(Ui& ui, Editor& editor, float x, float right) {
  const JsonValue& report = cached(editor, "styleInspector", "styles.inspect");
  for (auto [key, title] : {std::pair{"paragraph", "Paragraph formatting"}, std::pair{"character", "Text level formatting"}}) {
    const JsonValue& part = member(report, key);
    text_line(ui, tr(title), x, true);
    const JsonValue& name = member(part, "styleName");
    // A part that reports no style name is shown under this default label.
    text_line(ui, name.is_string() ? tr(name.get<std::string>()) : tr("Default Paragraph Font"), x + 8);
    const JsonValue& direct = member(part, "direct");
    // The heading for direct formatting appears only if there is some, so a part that follows its
    // style alone stays two lines long.
    if (direct.is_object() && !direct.empty()) {
      text_line(ui, tr("Plus:"), x + 8, true);
      for (auto it = direct.begin(); it != direct.end(); ++it)
        text_line(ui, shortened(describe_property_change(it.key(), *it), 40), x + 16);
    }
  }
  (void)right;
}

void clipboard_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  const JsonValue& items = cached(editor, "clipboard", "edit.clipboardItems");
  ui.cursor.x = x;
  ui.row_height = 0;
  if (dialog_button(ui, "pane:pasteAll", tr("Paste All"), false)) (void)editor.run_command("edit.pasteAllClipboard");
  ui.space(6);
  if (dialog_button(ui, "pane:clearAll", tr("Clear All"), false)) (void)editor.run_command("edit.clearClipboard");
  // Ends the row of buttons by hand: back to the left edge and 34 units down.
  ui.cursor = {x, ui.cursor.y + 34};
  if (!items.is_array() || items.empty()) {
    text_line(ui, tr("The Clipboard is empty."), x, true);
    return;
  }
  for (const JsonValue& item : items) {
    if (ui.cursor.y > bottom) break;
    // The item's own index, not its place in this loop, names it in the widget ids and in the
    // commands.
    const std::uint64_t index = member(item, "index").get<std::uint64_t>();
    const std::string preview = member(item, "preview").is_string() ? member(item, "preview").get<std::string>() : "";
    if (row(ui, "pane:clip:" + std::to_string(index), shortened(preview, 36), x, right - 70))
      (void)editor.run_command("edit.pasteClipboardItem", JsonValue{{"index", index}});
    const float y = ui.cursor.y - line_h(ui);
    if (row(ui, "pane:clipDelete:" + std::to_string(index), tr("Delete"), right - 66, right)) {
      (void)editor.run_command("edit.deleteClipboardItem", JsonValue{{"index", index}});
      break;  // the list changed
    }
    ui.cursor.y = std::max(ui.cursor.y - line_h(ui), y + line_h(ui));
  }
}

void accessibility_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  const JsonValue& report = cached(editor, "accessibility", "file.accessibility");
  const JsonValue& issues = member(report, "issues");
  if (!issues.is_array() || issues.empty()) {
    text_line(ui, tr("No accessibility issues found."), x, true);
    return;
  }
  std::size_t i = 0;
  for (const JsonValue& issue : issues) {
    if (ui.cursor.y > bottom) break;
    // Only "error" gets the red; any other kind, or none, passes 0 and takes the normal text
    // colour.
    const std::string kind = member(issue, "kind").is_string() ? member(issue, "kind").get<std::string>() : "";
    // Shortened after the translation, so the 40 characters are counted in the text the reader
    // sees.
    const bool clicked = row(ui, "pane:issue:" + std::to_string(i++), shortened(accessibility_issue_text(issue), 40), x, right, false,
                             kind == "error" ? IM_COL32(196, 43, 28, 255) : 0);
    if (clicked) {
      // A finding whose position cannot be read still has its row, but a click on it moves
      // nothing.
      if (auto at = pos_from_json(member(issue, "pos"))) go_to(editor, *at);
    }
    if (const std::string fix = accessibility_fix_text(issue); !fix.empty()) text_line(ui, shortened(fix, 44), x + 8, true);
  }
}

void alt_text_pane(Ui& ui, Editor& editor, float x, float right) {
  // Static, so the typed text lasts from one frame to the next and outlives the pane being closed.
  static JsonValue fields = JsonValue{{"text", ""}};
  text_line(ui, tr("How would you describe this object and its context to someone who is blind?"), x, true);
  // The field holds the keys until a press lands anywhere else: on the
  // page the letters typed go into the document again.
  const Rect box{{x, ui.cursor.y}, {right, ui.cursor.y + 24}};
  // Done ahead of edit_value, so the field is no longer the focused one by the time it is handled
  // in this frame.
  if (ui.input.primary_pressed && ui.input.pointer_known && !contains(box, ui.input.pointer) &&
      ui.memory.focused_field == kAltTextField)
    ui.memory.focused_field.clear();
  edit_value(ui, std::string(kAltTextField), fields["text"], box, false);
  ui.cursor = {x, ui.cursor.y + 30};
  if (dialog_button(ui, "pane:altApply", tr("Apply"), true)) {
    // Emptied only when the command succeeds; after a failure the text is still there to be
    // applied again.
    if (editor.run_command("object.altText", JsonValue{{"text", fields["text"]}})) fields["text"] = "";
  }
  ui.cursor.x = x + 90;
  if (dialog_button(ui, "pane:altDecorative", tr("Mark as decorative"), false))
    (void)editor.run_command("object.altText", JsonValue{{"decorative", true}});
  ui.cursor = {x, ui.cursor.y + 34};
}

void smart_art_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  // Asked of the session on each frame, not through cached, so the list follows the selection even
  // when the document has not changed.
  const auto spec = editor.session->selected_smart_art();
  if (!spec || spec->items.empty()) {
    text_line(ui, tr("Select a SmartArt graphic to type its text."), x, true);
    return;
  }
  for (const SmartArtItem& item : spec->items) {
    if (ui.cursor.y > bottom) break;
    text_line(ui, "• " + shortened(item.text, 40), x + 14.f * float(std::min<std::uint8_t>(item.level, 7)));
  }
  (void)right;
}

void reviewing_pane(Ui& ui, Editor& editor, float x, float right, float bottom) {
  const JsonValue& comments = cached(editor, "reviewingComments", "review.comments");
  const JsonValue& changes = cached(editor, "reviewingChanges", "review.changes");
  // An answer that is not an array counts as 0 instead of being measured.
  const std::size_t nc = comments.is_array() ? comments.size() : 0, nr = changes.is_array() ? changes.size() : 0;
  text_line(ui, tr_fill(tr("Comments: {count}"), {{"count", std::to_string(nc)}}) + "   " +
                    tr_fill(tr("Revisions: {count}"), {{"count", std::to_string(nr)}}),
            x, true);
  // A comment being typed takes its box in the pane while balloons are off.
  if (editor.balloons.focus) {
    const std::uint32_t id = editor.balloons.focus->comment;
    text_line(ui, tr("Add a comment"), x, true);
    std::string text = comment_box_text(editor, *editor.balloons.focus);
    // The box is only painted here and takes no keys itself; its text comes from the balloon
    // state. It is 60 high whatever the length, and the clip cuts off the rest.
    const Rect box{{x, ui.cursor.y}, {right, ui.cursor.y + 60}};
    ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
    ui.painter.stroke_rect(box, ui.palette.accent, 1.5f, 3);
    ui.painter.push_clip(box);
    ui.painter.text({box.min.x + 6, box.min.y + 6}, text, ui.palette.text);
    ui.painter.pop_clip();
    ui.cursor.y = box.max.y + 6;
    (void)id;
  }
  // Runs on from the comments into the changes; the different prefixes alone would already keep
  // the row ids apart.
  std::size_t i = 0;
  for (const JsonValue& c : comments) {
    // Returns instead of leaving the loop, because the changes come below the comments and would
    // not fit either.
    if (ui.cursor.y > bottom) return;
    const std::string author = member(c, "author").is_string() ? member(c, "author").get<std::string>() : "";
    const std::string text = member(c, "text").is_string() ? member(c, "text").get<std::string>() : "";
    if (row(ui, "pane:comment:" + std::to_string(i++), author + ": " + shortened(text, 40), x, right))
      if (auto at = pos_from_json(member(c, "at"))) go_to(editor, *at);
  }
  for (const JsonValue& ch : changes) {
    if (ui.cursor.y > bottom) return;
    const std::string kind = member(ch, "kind").is_string() ? member(ch, "kind").get<std::string>() : "";
    const std::string author = member(ch, "author").is_string() ? member(ch, "author").get<std::string>() : "";
    const std::string text = member(ch, "text").is_string() ? member(ch, "text").get<std::string>() : "";
    // The words are English keys that tr translates below; a kind not named here is shown as
    // "Changed".
    const std::string label = kind == "insert" ? "Inserted" : kind == "delete" ? "Deleted" : kind == "format" ? "Formatted"
                              : kind == "moveFrom" ? "Moved from" : kind == "moveTo" ? "Moved to" : "Changed";
    if (row(ui, "pane:change:" + std::to_string(i++), author + " " + std::string(tr(label)) + ": " + shortened(text, 30), x, right))
      if (auto at = pos_from_json(member(ch, "start"))) go_to(editor, *at);
  }
}

}  // namespace

// Worked out from the flags at every call and listed in table order. Layout and drawing both go by
// this list, so a flag changed between two calls shows at once.
std::vector<std::string> open_panes(const Editor& editor) {
  std::vector<std::string> out;
  // Focus mode shows the document alone.
  if (editor.backstage_open || editor.session->view().focus_mode) return out;
  for (const PaneKind& p : kPanes)
    if (pane_flag(editor, p.name)) out.emplace_back(p.name);
  return out;
}

void close_pane(Editor& editor, std::string_view name) {
  Session& s = *editor.session;
  if (name == "navigation") {
    s.set_view_switch(&ViewState::nav_pane, false);
    // Otherwise the search box would take the keys again as soon as the pane was reopened.
    editor.panes.search_focus = false;
  } else if (name == "reviewing") {
    // Either flag alone keeps this pane open in pane_flag, so both have to be cleared.
    s.set_view_switch(&ViewState::track_changes_pane, false);
    s.set_view_switch(&ViewState::comments_pane, false);
  } else if (name == "styles") s.set_view_switch(&ViewState::styles_pane, false);
  else if (name == "styleInspector") s.set_view_switch(&ViewState::style_inspector, false);
  else if (name == "clipboard") editor.session->close_clipboard_pane();
  else if (name == "smartArtText") s.set_view_switch(&ViewState::smart_art_pane, false);
  else if (name == "accessibility") s.set_view_switch(&ViewState::accessibility_pane, false);
  else if (name == "altText") s.set_view_switch(&ViewState::alt_text_pane, false);
  else if (name == "restrictEditing") close_restrict_editing_pane(editor);
  // Reached for any name, so the keyboard goes back to the page whichever pane was closed.
  editor.canvas.focus_request = true;
}

Box make_room_for_panes(Editor& editor, const Box& canvas) {
  PanesState& st = editor.panes;
  // Kept so that draw_editor_panes can divide the same area again when a pane opens later in the
  // frame.
  st.whole = canvas;
  st.left.reset();
  st.right.reset();
  // However many panes are open on a side, they share one column, so one flag a side is enough.
  bool left = false, right = false;
  for (const std::string& name : open_panes(editor))
    for (const PaneKind& p : kPanes)
      if (p.name == name) (p.left ? left : right) = true;
  Box pages = canvas;
  // The pages keep at least a third of the width.
  const float room = canvas.width() * 2 / 3;
  if (left && kLeftPaneWidth <= room) {
    st.left = Box{canvas.x0, canvas.y0, canvas.x0 + kLeftPaneWidth, canvas.y1};
    pages.x0 = st.left->x1;
  }
  // The left column is placed first, so when both do not fit it is the right one that goes. If the
  // panes were 250 and 300 wide, a canvas of 900 would allow 600 and hold both, while one of 750
  // would allow 500 and keep only the left.
  if (right && kRightPaneWidth + (st.left ? kLeftPaneWidth : 0) <= room) {
    st.right = Box{canvas.x1 - kRightPaneWidth, canvas.y0, canvas.x1, canvas.y1};
    pages.x1 = st.right->x0;
  }
  // A side that found no room keeps its panes' flags set but has no column, so they are not drawn
  // until the canvas is wider.
  return pages;
}

// Tests the columns as make_room_for_panes last set them; a side without a column never matches.
bool on_pane(const Editor& editor, float x, float y) {
  return (editor.panes.left && editor.panes.left->contains(x, y)) ||
         (editor.panes.right && editor.panes.right->contains(x, y));
}

// Gives the matches as the session holds them, without a new search, each with the same context
// that its row in the pane shows.
JsonValue navigation_results(Editor& editor) {
  JsonValue out = JsonValue::array();
  const Session& s = *editor.session;
  for (const FindMatch& m : s.find_state().matches) {
    const Context c = match_context(s, m);
    out.push_back(JsonValue{{"context", c.before + c.match + c.after}, {"start", pos_to_json(m.start)}});
  }
  return out;
}

std::uint64_t heading_section_end(const JsonValue& headings, std::size_t index, std::uint64_t body_blocks) {
  // An index beyond the list is treated as a section that runs to the end of the body.
  if (!headings.is_array() || index >= headings.size()) return body_blocks;
  auto level_of = [&](std::size_t i) {
    const JsonValue& l = member(headings[i], "level");
    return l.is_number() ? l.get<std::uint64_t>() : 1;
  };
  const std::uint64_t level = level_of(index);
  // A section ends at the next heading of the same or a higher rank. With levels 1, 2, 2, 1 at
  // blocks 0, 3, 6, 10, the section at 3 ends at 6, the one at 0 ends at 10, and the one at 10
  // runs to the end. A heading without a block number cannot end a section.
  for (std::size_t i = index + 1; i < headings.size(); ++i)
    if (level_of(i) <= level && member(headings[i], "block").is_number())
      return std::min(member(headings[i], "block").get<std::uint64_t>(), body_blocks);
  return body_blocks;
}

void move_heading_section(Editor& editor, std::uint64_t from, std::uint64_t end, std::uint64_t to) {
  Session& s = *editor.session;
  const std::uint64_t blocks = s.document().body.size();
  // The section is the blocks from "from" up to but not including "end", and "to" is counted
  // before anything moves. For blocks 3 to 5 (end 6), a target of 3, 4, 5 or 6 would leave the
  // order as it is, so nothing is done.
  if (from >= end || end > blocks || (to >= from && to <= end) || to > blocks) return;
  // The section selected whole: from its heading to the start of the block
  // after it (or the end of the last paragraph).
  const Pos anchor = Pos::body_start_of_block(std::uint32_t(from), 0);
  Pos focus = Pos::body_start_of_block(std::uint32_t(end), 0);
  // No block follows the last one, so the selection ends after the last paragraph's text, or at
  // offset 0 if the last block is not a paragraph.
  if (end == blocks) {
    const Paragraph* last = s.document().body[end - 1]->para();
    focus = Pos::body_start_of_block(std::uint32_t(end - 1), last ? last->text.size() : 0);
  }
  const Selection before = s.selection();
  s.set_selection(Selection{anchor, focus});
  const bool up = to < from;
  // Each command moves the section past one block. With blocks 3 to 5, a target of 1 takes 3 - 1 =
  // 2 steps up, and a target of 10 takes 10 - 6 = 4 steps down. The selection is not set again in
  // between, so each command has to leave the moved blocks selected.
  const std::uint64_t steps = up ? from - to : to - end;
  const char* command = up ? "para.moveUp" : "para.moveDown";
  for (std::uint64_t i = 0; i < steps; ++i) {
    if (i > 0) s.join_next_undo_step();  // one undo step for the whole move
    auto moved = s.execute(command, JsonValue::object());
    if (!moved) {
      // The earlier steps were joined into one, so a single undo takes them all back. If the first
      // step fails, nothing has moved, and an undo would reach into the user's own work.
      if (i > 0) (void)s.execute("edit.undo", JsonValue::object());
      s.set_selection(before);
      editor.set_status_owned(status_text(moved.error().display()));
      return;
    }
  }
  // The caret at the moved heading.
  const std::uint64_t at = up ? to : to - (end - from);
  // Going down, the section's own blocks leave the space above the target: blocks 3 to 5 moved
  // before block 10 begin at 10 - 3 = 7. Going up, they begin at the target itself.
  go_to(editor, Pos::body_start_of_block(std::uint32_t(at), 0));
  // Makes the next frame read the headings again; the half-second wait in cached could otherwise
  // still show the old order.
  editor.panes.cache.erase("navigation");
}

void draw_editor_panes(Ui& ui, Editor& editor) {
  PanesState& st = editor.panes;
  st.drawn.clear();
  // A pane's field that closed with its pane gives the keys back to the page.
  const auto release_closed_field = [&] {
    // Asked again at each call, because a pane may have been closed since the names were taken.
    const std::vector<std::string> open = open_panes(editor);
    if (ui.memory.focused_field == kAltTextField && std::find(open.begin(), open.end(), "altText") == open.end())
      ui.memory.focused_field.clear();
  };
  const std::vector<std::string> names = open_panes(editor);
  if (names.empty()) {
    // The pane holding the field may have been the last one open, so its focus is released on this
    // way out too.
    release_closed_field();
    return;
  }
  // A pane opened by this frame's keys takes its column now; the pages
  // follow in the next frame.
  if (st.whole) (void)make_room_for_panes(editor, *st.whole);
  std::vector<const PaneKind*> left, right;
  for (const std::string& n : names)
    for (const PaneKind& p : kPanes)
      if (p.name == n) (p.left ? left : right).push_back(&p);
  // The panes place their contents through the shared cursor and origin, so the caller's values
  // are put back at the end.
  const ImVec2 saved_cursor = ui.cursor, saved_origin = ui.origin;
  auto column = [&](const std::optional<Box>& area, const std::vector<const PaneKind*>& panes) {
    if (!area || panes.empty()) return;
    // Panes in one column share its height equally: three in a column 900 high get 300 each.
    const float h = area->height() / float(panes.size());
    for (std::size_t i = 0; i < panes.size(); ++i) {
      const PaneKind& p = *panes[i];
      const Rect r{{area->x0, area->y0 + h * float(i)}, {area->x1, area->y0 + h * float(i + 1)}};
      // This pane paints its whole area itself, so the common background, title and close button
      // are skipped.
      if (p.name == "restrictEditing") {
        draw_restrict_editing_pane(ui, editor, r);
        st.drawn.emplace_back(p.name);
        continue;
      }
      ui.painter.fill_rect(r, ui.palette.window_fill);
      // The border is on the side facing the pages: the right edge of a left pane, the left edge
      // of a right one.
      ui.painter.line(p.left ? ImVec2{r.max.x, r.min.y} : r.min, p.left ? r.max : ImVec2{r.min.x, r.max.y},
                      ui.palette.popup_border);
      if (i > 0) ui.painter.line(r.min, {r.max.x, r.min.y}, ui.palette.popup_border);
      ui.painter.push_clip(r);
      const float x = r.min.x + 12, right = r.max.x - 12;
      ui.painter.text({x, r.min.y + 10}, tr(p.title), ui.palette.text);
      const Rect close{{right - 20, r.min.y + 6}, {right, r.min.y + 26}};
      Response c = ui.sense("pane:close:" + std::string(p.name), close);
      if (c.hovered) ui.painter.fill_rect(close, ui.palette.hover_fill, 3);
      ui.painter.text({close.min.x + 6, close.min.y + 3}, "×", ui.palette.text);
      ui.offer_hint(c, {std::string(tr("Close")), {}});
      // Noted before the click is looked at, so a pane closed in this frame still counts as drawn
      // in it.
      st.drawn.emplace_back(p.name);
      if (c.clicked) {
        // Leaving early must still undo the clip pushed above, or it would cut off everything
        // painted afterwards.
        ui.painter.pop_clip();
        close_pane(editor, p.name);
        continue;
      }
      ui.origin = ui.cursor = {x, r.min.y + 38};
      // The limit at which the lists stop adding rows; a last row that reaches past it is still
      // cut by the clip around the pane.
      const float bottom = r.max.y - 8;
      if (p.name == "navigation") navigation_pane(ui, editor, x, right, bottom);
      else if (p.name == "reviewing") reviewing_pane(ui, editor, x, right, bottom);
      else if (p.name == "styles") styles_pane(ui, editor, x, right, bottom);
      else if (p.name == "styleInspector") inspector_pane(ui, editor, x, right);
      else if (p.name == "clipboard") clipboard_pane(ui, editor, x, right, bottom);
      else if (p.name == "smartArtText") smart_art_pane(ui, editor, x, right, bottom);
      else if (p.name == "accessibility") accessibility_pane(ui, editor, x, right, bottom);
      else if (p.name == "altText") alt_text_pane(ui, editor, x, right);
      ui.painter.pop_clip();
    }
  };
  column(st.left, left);
  column(st.right, right);
  ui.cursor = saved_cursor;
  ui.origin = saved_origin;
  // Comes after both columns, so a pane closed by its own button lets go of the keys in the same
  // frame.
  release_closed_field();
}

}  // namespace tavix::word::ui
