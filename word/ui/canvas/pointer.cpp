/*
 * Turns each frame's mouse state into caret, selection, link and zone changes in the editor.
 * `canvas_pointer_input` maps the pointer to a page point, deals with completed double and triple
 * clicks, then passes the frame to `press`, to `drag` or to the release step. A press records in
 * the canvas what a later drag extends: a `unit_drag`, a `column_drag`, or neither for plain
 * characters, with `selecting` set while a drag may follow. `press_target_story` decides which
 * story (body, header, footer, note or text box) a press goes to. A followed web or mail link is
 * only stored in `pending_url`, and `hand_over_pending_link` later gives it to the host.
 */
#include "word/ui/canvas/pointer.h"

#include <algorithm>
#include <cmath>

#include "word/engine/params.h"
#include "word/ui/objects/object_boxes.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/editor.h"
#include "word/ui/detail/wall_clock.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

using tavix::word::Pos;
using tavix::word::StoryRef;

namespace {

// The selection in document order, as a unit command left it.
std::pair<Pos, Pos> ordered_selection(const Session& session) { return session.selection().ordered(); }

// Call this right after the command that selected the unit, because the current selection is taken
// as the unit the drag grows from. `last` is the pressed position, so a first drag frame that hits
// the same position runs no command.
void start_unit_drag(Editor& editor, const Pos& last, std::string unit, std::uint8_t clicks, std::uint64_t page) {
  auto [start, end] = ordered_selection(*editor.session);
  editor.canvas.unit_drag = UnitDrag{start, end, last, std::move(unit), clicks};
  editor.canvas.page_hint = page;
  editor.canvas.selecting = true;
}

// The position of a story under a page point.
std::optional<Pos> hit(const tavix::word::DocumentLayout& layout, const PagePoint& point, StoryRef story) {
  auto found = layout.hit_test(point.page, story, point.x, point.y);
  if (!found) return std::nullopt;
  return found->pos;
}

// The inline equation of a story under a page point.
std::optional<tavix::word::layout::EquationHit> equation_under(const tavix::word::DocumentLayout& layout,
                                                               const PagePoint& point, StoryRef story) {
  return layout.equation_hit(point.page, story.kind, story.part, point.x, point.y);
}

// The body and a part number the document does not hold both give nullopt, so comparing the result
// with a particular kind is false for either.
std::optional<tavix::word::PartKind> part_kind(const Session& session, StoryRef story) {
  if (story.is_body()) return std::nullopt;
  const auto& parts = session.document().parts;
  const auto it = parts.find(story.part);
  if (it == parts.end()) return std::nullopt;
  return it->second.kind;
}

bool focus_in_text_box(const Session& session) {
  return part_kind(session, session.selection().focus.story) == tavix::word::PartKind::textBox;
}

// The numbered steps are in order of priority, and a step that takes the press returns. Moving one
// changes behaviour: the link test, for instance, must come before the caret is set, and the
// margin test before the text hit.
void press(Editor& editor, const PointerFrame& frame, std::pair<float, float> screen, const PagePoint& point,
           const tavix::word::DocumentLayout& layout) {
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  // 1. Click counting.
  std::uint8_t clicks = 1;
  if (canvas.last_press) {
    double dt = frame.time - canvas.last_press->time;
    float dx = screen.first - canvas.last_press->x, dy = screen.second - canvas.last_press->y;
    // Both the time and the distance must match the press just before. With a double click time of
    // 0.5 s and a distance of 4, presses at 1.0 s and 1.3 s that lie 3 across and 2 down apart
    // (about 3.6) give 2. A third gives 3, and a fourth quick one stays at 3. A negative `dt`
    // starts again at 1.
    if (dt >= 0 && dt < frame.double_click_time && std::sqrt(dx * dx + dy * dy) <= frame.click_distance)
      clicks = std::uint8_t(std::min(canvas.last_press->clicks + 1, 3));
  }
  canvas.last_press = LastPress{frame.time, screen.first, screen.second, clicks};
  // A unit drag left from the press before must not steer this one, nor match the click count that
  // `canvas_pointer_input` compares when the click completes.
  canvas.unit_drag.reset();

  StoryRef focus = session.selection().focus.story;
  // Outside print view, and in read mode, the zone is none, so a press made from the body does not
  // count as crossing an edge there.
  Zone zone = zone_of(header_footer_zone(editor, layout, point.page, point.y));
  // 2. A press across the edge of the header and footer zones.
  bool switch_zone = focus.is_body() ? zone != Zone::none : zone == Zone::none && !focus_in_text_box(session);
  bool ctrl = frame.mods.primary || frame.mods.ctrl;
  // 3. The story the press goes to.
  const StoryRef target = press_target_story(editor, layout, point);
  // A press in the body while a header or footer is edited goes back to the
  // body, as the double click does: left where it was, the caret stayed in
  // the header and the next letter typed went there.
  if (switch_zone && !focus.is_body() && target == focus) {
    // `press_target_story` falls back to the focus when a press outside a header or footer finds
    // nothing it may enter, which is how `target == focus` comes about here. Notes do not need
    // this branch, since a press on body text from a note already targets the body.
    const auto kind = part_kind(session, focus);
    if (kind == tavix::word::PartKind::header || kind == tavix::word::PartKind::footer) {
      (void)editor.run_command("insert.closeHeader", JsonValue::object());
      // The point is hit again in the session's current layout, because `layout` was obtained
      // before the command ran.
      if (auto at = hit(*session.layout(), point, StoryRef::body()))
        session.set_selection(tavix::word::Selection::collapsed_at(*at));
      canvas.column_drag.reset();
      canvas.page_hint = point.page;
      canvas.selecting = true;
      return;
    }
  }

  // 4. A press on an equation puts the caret on its stop nearest the point.
  if (!frame.mods.shift)
    if (auto eq = equation_under(layout, point, target)) {
      // Each step of the path becomes a two-element array, so the pairs (2, 0) and (1, 1) are sent
      // as [[2,0],[1,1]].
      JsonValue path = JsonValue::array();
      for (const auto& [node, child] : eq->path) path.push_back(JsonValue::array({node, child}));
      // The caret goes to the equation first: the command is given only a path and an offset
      // inside the equation, not its place in the document.
      session.set_selection(tavix::word::Selection::collapsed_at(eq->pos));
      (void)editor.run_command("equation.edit", JsonValue{{"pos", {{"path", std::move(path)}, {"off", eq->index}}}});
      // `selecting` is not set here, so a press on an equation does not begin a drag selection.
      canvas.page_hint = point.page;
      return;
    }

  // 5. A press elsewhere ends equation editing.
  if (session.equation_edit()) (void)editor.run_command("equation.exit", JsonValue::object());

  // 6. The left margin selects lines, paragraphs or the whole document.
  if (target.is_body() && !frame.mods.alt)
    if (auto line = layout.margin_line_start_at(point.page, point.x, point.y)) {
      canvas.column_drag.reset();
      canvas.page_hint = point.page;
      if (frame.mods.shift) {
        // With Shift the anchor stands for both ends of the starting unit, so the selection grows
        // by lines from a single point and not from a whole line.
        Pos anchor = session.selection().anchor;
        (void)editor.run_command("select.dragUnit", JsonValue{{"unit", "line"},
                                                              {"start", tavix::word::pos_to_json(anchor)},
                                                              {"end", tavix::word::pos_to_json(anchor)},
                                                              {"pos", tavix::word::pos_to_json(*line)}});
        canvas.unit_drag = UnitDrag{anchor, anchor, *line, "line", clicks};
      } else {
        // One click takes the line, two the paragraph, three the document. Ctrl takes the document
        // at any count.
        std::string unit = clicks == 3 || ctrl ? "document" : clicks == 2 ? "paragraph" : "line";
        (void)editor.set_caret(*line);
        if (unit == "document") (void)editor.run_command("select.all", JsonValue{{"whole", true}});
        else if (unit == "paragraph") (void)editor.run_command("select.paragraph", JsonValue::object());
        else (void)editor.run_command("select.line", JsonValue::object());
        // Read after the select command, so the range is the whole unit and not the bare caret set
        // just before it.
        auto [start, end] = ordered_selection(session);
        canvas.unit_drag = UnitDrag{start, end, *line, unit, clicks};
      }
      canvas.selecting = true;
      return;
    }

  // 7. The text of that story under the point.
  auto at = hit(layout, point, target);
  if (!at) return;

  // 8. Ctrl (or, with the setting off, a plain click) follows a link.
  if (press_follows_link(editor.ctrl_click_follows_links, frame.mods, clicks))
    if (auto target = link_at(editor, layout, point.page, *at, point.x, point.y)) {
      // Returns before the caret is set, so following a link leaves the selection alone and starts
      // no drag.
      follow_link(editor, *target);
      return;
    }

  // 9. Alt starts a column selection.
  if (frame.mods.alt && !frame.mods.shift && !ctrl) {
    (void)editor.set_caret(*at);
    canvas.page_hint = point.page;
    // Both corners start at the pressed point, in page coordinates. The caret set above also
    // decides the story, since `drag` sends the focus story with the two corners.
    canvas.column_drag = ColumnDrag{point.page, point.page, point.x, point.y, point.x, point.y};
    canvas.selecting = true;
    return;
  }

  // 10. An ordinary press.
  canvas.column_drag.reset();
  (void)editor.set_caret(*at, frame.mods.shift);
  // Sets neither a unit nor a column drag, which is what makes `drag` extend by single positions.
  auto character_drag = [&] {
    canvas.page_hint = point.page;
    canvas.selecting = true;
  };
  // A Shift press has already extended the selection to the point, so its click count is not used
  // to select a word or paragraph.
  if (frame.mods.shift) return character_drag();
  if (clicks == 1) {
    // Ctrl reaches this point when the press followed no link, and it then selects the sentence.
    if (!ctrl) return character_drag();
    (void)editor.run_command("select.sentence", JsonValue::object());
    return start_unit_drag(editor, *at, "sentence", clicks, point.page);
  }
  // A double press across a zone edge only places the caret. As no unit drag is recorded, the
  // completed double click gets past the early return in `canvas_pointer_input` and enters or
  // leaves the header or footer there.
  if (switch_zone) return character_drag();
  if (clicks == 2) {
    (void)editor.run_command("select.word", JsonValue::object());
    return start_unit_drag(editor, *at, "word", clicks, point.page);
  }
  (void)editor.run_command("select.paragraph", JsonValue::object());
  start_unit_drag(editor, *at, "paragraph", clicks, point.page);
}

// Called on each frame while the button is held. Every branch first compares with what it last
// acted on, so a still pointer runs no command. The column drag is looked at before the unit drag,
// and a character drag is what remains.
void drag(Editor& editor, const PagePoint& point, const tavix::word::DocumentLayout& layout) {
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  if (canvas.column_drag) {
    auto& c = *canvas.column_drag;
    if (c.to_page == point.page && c.to_x == point.x && c.to_y == point.y) return;
    c.to_page = point.page;
    c.to_x = point.x;
    c.to_y = point.y;
    (void)editor.run_command(
        "select.column",
        JsonValue{{"from", {{"page", c.from_page}, {"x", c.from_x}, {"y", c.from_y}}},
                  {"to", {{"page", point.page}, {"x", point.x}, {"y", point.y}}},
                  {"story", tavix::word::story_to_json(session.selection().focus.story)}});
    return;
  }
  if (canvas.unit_drag) {
    auto& u = *canvas.unit_drag;
    // The whole document is already selected and cannot grow.
    if (u.unit == "document") return;
    // Lines are found by height alone, so the pointer may leave the margin sideways during the
    // drag. Other units need a text position in the story that has the focus.
    std::optional<Pos> p = u.unit == "line" ? layout.nearest_body_line_start(point.page, false, point.y)
                                            : hit(layout, point, session.selection().focus.story);
    if (!p || *p == u.last) return;
    // `start` and `end` stay those of the unit first pressed. Only `pos` changes from frame to
    // frame, so each command works from the original unit and not from the result of the last one.
    u.last = *p;
    (void)editor.run_command("select.dragUnit", JsonValue{{"unit", u.unit},
                                                          {"start", tavix::word::pos_to_json(u.start)},
                                                          {"end", tavix::word::pos_to_json(u.end)},
                                                          {"pos", tavix::word::pos_to_json(*p)}});
    canvas.page_hint = point.page;
    canvas.caret_time_ms = editor.clock ? editor.clock() : now_ms();
    return;
  }
  auto p = hit(layout, point, session.selection().focus.story);
  // The focus itself serves as the last position here, so a character drag needs no record of its
  // own.
  if (!p || *p == session.selection().focus) return;
  (void)tavix::word::set_caret(session, *p, true);
  canvas.page_hint = point.page;
  canvas.caret_time_ms = editor.clock ? editor.clock() : now_ms();
}

}  // namespace

bool is_followable_link(std::string_view target) {
  std::size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme = detail::ascii_lower(target.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// With the setting on, Ctrl is enough, whatever the click count or the other modifiers. With it
// off, only an unmodified first click follows, so the second click of a double click can still
// select a word.
bool press_follows_link(bool ctrl_click_setting, const Modifiers& mods, std::uint8_t clicks) {
  const bool ctrl = mods.primary || mods.ctrl;
  if (ctrl_click_setting) return ctrl;
  return !ctrl && !mods.shift && !mods.alt && clicks == 1;
}

void follow_link(Editor& editor, std::string_view target) {
  if (target.starts_with("#")) {
    // The leading "#" is dropped, so "#intro" looks up the bookmark "intro". The selection is
    // collapsed only if the jump succeeded, which leaves it untouched for an unknown bookmark.
    if (editor.run_command("edit.goto", JsonValue{{"bookmark", std::string(target.substr(1))}}))
      (void)editor.run_command("select.collapse", JsonValue::object());
  } else if (is_followable_link(target)) {
    editor.canvas.pending_url = std::string(target);
  } else {
    editor.set_status(tr("Only web (http, https) and email (mailto) links can be followed"));
  }
}

std::pair<std::string, std::string> link_tip_lines(const Editor& editor, std::string_view target) {
  // Targets starting with "#_" are shown as the current document instead of by name: "#_a1" is
  // replaced, "#intro" is shown as written.
  std::string first = target.starts_with("#_") ? std::string(tr("Current Document")) : std::string(target);
  std::string second = editor.ctrl_click_follows_links ? tr_fill(tr("{key}+Click to follow link"), {{"key", "Ctrl"}})
                                                       : std::string(tr("Click to follow link"));
  return {std::move(first), std::move(second)};
}

void hand_over_pending_link(Editor& editor) {
  std::optional<std::string>& url = editor.canvas.pending_url;
  // Without a host function to open it, the link stays pending.
  if (!url || !editor.host.open_url) return;
  const std::string target = std::move(*url);
  // Moving the string out leaves the optional engaged, so it has to be reset, or the next call
  // would find a pending link again. Doing so before the host is called means one click opens the
  // link once.
  url.reset();
  // Only the schemes the canvas lets through reach the desktop.
  if (!is_followable_link(target)) return;
  editor.host.open_url(target);
  editor.set_status_owned(tr_fill(tr("Opening {link}…"), {{"link", target}}));
}

std::optional<tavix::word::layout::HeaderFooterHit> header_footer_zone(const Editor& editor,
                                                                       const tavix::word::DocumentLayout& layout,
                                                                       std::uint64_t page, float y) {
  const auto& view = editor.session->view();
  // Header and footer zones exist only in print view outside read mode. Elsewhere callers get
  // nothing, which `zone_of` turns into `Zone::none`.
  if (view.mode != tavix::word::ViewMode::Print || view.read_mode) return std::nullopt;
  return layout.header_footer_at(page, y);
}

Zone zone_of(const std::optional<tavix::word::layout::HeaderFooterHit>& hit) {
  return !hit ? Zone::none : hit->header ? Zone::header : Zone::footer;
}

// A hit is a place between characters, so the character after it is tried first and then the one
// before. In "abc" with a link on "b", a point on "b" that hits offset 2 fails for "c" (2 to 3)
// and succeeds for "b" (1 to 2). The point must also lie in the character's drawn rectangle, so
// blank space beyond the end of a line does not count as the link.
std::optional<std::string> link_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                   std::uint64_t page, const Pos& at, float x, float y) {
  const auto& doc = editor.session->document();
  const auto* paragraph = doc.paragraph_at(at);
  if (!paragraph) return std::nullopt;
  auto test = [&](std::size_t from, std::size_t to) -> std::optional<std::string> {
    const auto& link = paragraph->char_props_at(from).link;
    if (!link || link->empty() || from >= to) return std::nullopt;
    // Copies of `at` keep the story and paragraph. Only the offsets are replaced, to span one
    // character.
    Pos a = at, b = at;
    a.off = from;
    b.off = to;
    for (const auto& r : layout.selection_rects(doc, a, b))
      if (r.page == page && x >= r.rect.x && x <= r.rect.x + r.rect.width && y >= r.rect.y &&
          y <= r.rect.y + r.rect.height)
        return *link;
    return std::nullopt;
  };
  const std::string& text = paragraph->text;
  std::size_t off = at.off;
  if (off < text.size()) {
    // Offsets count bytes, and a character may take several. For one that fills bytes 4 and 5,
    // `next` goes from 5 to the boundary at 6. The search backwards below does the same in
    // reverse.
    std::size_t next = off + 1;
    while (next < text.size() && !paragraph->is_boundary(next)) ++next;
    if (auto found = test(off, next)) return found;
  }
  if (off > 0 && off <= text.size()) {
    std::size_t prev = off - 1;
    while (prev > 0 && !paragraph->is_boundary(prev)) --prev;
    if (auto found = test(prev, off)) return found;
  }
  return std::nullopt;
}

std::optional<StoryRef> text_box_host(const Editor& editor, const tavix::word::DocumentLayout& layout) {
  const Session& session = *editor.session;
  const StoryRef focus = session.selection().focus.story;
  if (part_kind(session, focus) != tavix::word::PartKind::textBox) return std::nullopt;
  // The box is looked up with `page_hint`, the page of the last pointer action, so presses and
  // drags have to keep it current. A box that is not found gives nullopt, which callers treat as
  // having no known host.
  const auto placed = layout.find_text_box(focus.part, editor.canvas.page_hint);
  if (!placed) return std::nullopt;
  return placed->item.story.is_body() ? StoryRef::body() : placed->item.story;
}

// The focus matters as much as the point. A single press from the body does not enter a header or
// footer, because such a story matches no case below and the result is the body; entering takes a
// double click. Notes can be entered from any focus, unless a text box of the header or footer
// being edited lies under the point.
StoryRef press_target_story(const Editor& editor, const tavix::word::DocumentLayout& layout, const PagePoint& point) {
  using tavix::word::PartKind;
  const Session& session = *editor.session;
  const StoryRef focus = session.selection().focus.story;
  const auto focus_kind = part_kind(session, focus);
  const bool in_box = focus_kind == PartKind::textBox;
  const bool in_note = focus_kind == PartKind::footnote || focus_kind == PartKind::endnote;
  // The part the focus belongs to: a text box's is the story holding it.
  const std::optional<StoryRef> host = in_box ? text_box_host(editor, layout) : std::nullopt;
  // For a text box held by a header this is the header, so editing the box counts as editing the
  // header. For body text, or a box in the body, there is none.
  const std::optional<StoryRef> reference = in_box ? (host && !host->is_body() ? host : std::nullopt)
                                            : focus.is_body() ? std::nullopt
                                                              : std::optional<StoryRef>(focus);
  // While a header or footer is edited, only its own text boxes are entered.
  bool enter_boxes = true;
  if (reference) {
    const auto kind = part_kind(session, *reference);
    if (kind == PartKind::header || kind == PartKind::footer) {
      if (const auto box = layout.header_footer_text_box_at(point.page, point.x, point.y))
        return StoryRef::of_part(*box);
      enter_boxes = false;
    }
  }
  if (const auto story = layout.story_at_point(point.page, point.x, point.y)) {
    if (story->is_body()) {
      // From a header, footer or text box, body text is not accepted here. The fallbacks below
      // decide, so `press` can see that the target is still the focus and close the header.
      if (focus.is_body() || in_note) return StoryRef::body();
    } else {
      const auto kind = part_kind(session, *story);
      if (kind == PartKind::footnote || kind == PartKind::endnote) return *story;
      if (kind == PartKind::textBox && enter_boxes) return *story;
    }
  }
  if (focus.is_body()) return StoryRef::body();
  // Leaving a text box leads to the story that holds it, or to the body when the box could not be
  // placed.
  if (in_box) return host.value_or(StoryRef::body());
  return focus;
}

void canvas_pointer_input(Editor& editor, const PointerFrame& frame, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float scale) {
  Canvas& canvas = editor.canvas;
  if (!frame.pos) return;
  auto [px, py] = *frame.pos;
  // A NaN or infinite coordinate is dropped before it can reach the clamping or the page lookup.
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  // A drag past the canvas keeps hitting the text at its edge.
  if (canvas.selecting && frame.down && canvas.canvas_rect) {
    px = std::clamp(px, canvas.canvas_rect->x0, canvas.canvas_rect->x1);
    py = std::clamp(py, canvas.canvas_rect->y0, canvas.canvas_rect->y1);
  }
  const auto located = pointer_page_point(pages, layout, scale, px, py);
  if (!located) return;
  const PagePoint point = *located;

  // The release of a double or triple click the press already handled.
  std::uint8_t n = frame.click_count >= 2 ? frame.click_count : 0;
  // A double or triple click on an equation selects nothing more.
  if (n && equation_under(layout, point, editor.session->selection().focus.story)) return;
  // The outline view's markers: a double click expands or collapses the
  // heading, a press selects it with its content.
  if (editor.session->view().mode == tavix::word::ViewMode::Outline)
    if (auto block = layout.paragraph_gutter_at(point.page, point.x, point.y)) {
      if (n == 2) {
        (void)editor.run_command("outline.toggle", JsonValue{{"block", *block}});
      } else if (frame.pressed) {
        (void)editor.run_command("outline.selectSubtree", JsonValue{{"block", *block}});
        // The marker pressed stays under the pointer: the view does not run
        // to the far end of what the heading holds.
        canvas.scroll_to_caret = false;
        canvas.page_hint = point.page;
      }
      return;
    }
  // The press already selected the word or paragraph, and a drag may have extended it since.
  // Ending here keeps that range; the select commands below would replace it.
  if (n && canvas.unit_drag && canvas.unit_drag->clicks == n) {
    canvas.unit_drag.reset();
    canvas.selecting = false;
    return;
  }
  if (n == 2) {
    Session& session = *editor.session;
    StoryRef focus = session.selection().focus.story;
    const auto hit_zone = header_footer_zone(editor, layout, point.page, point.y);
    Zone zone = zone_of(hit_zone);
    // A double click in the other zone edits its header or footer; the
    // caret goes to the point in it.
    const auto kind = part_kind(session, focus);
    const bool in_header_footer = kind == tavix::word::PartKind::header || kind == tavix::word::PartKind::footer;
    const auto zone_part = hit_zone ? hit_zone->part : std::nullopt;
    // An empty `zone_part` differs from any part, so a zone without a header or footer of its own
    // also runs the edit command. When the zone shows the part already being edited, the double
    // click goes on to select a word.
    if (zone != Zone::none && (focus.is_body() || (in_header_footer && zone_part != focus.part))) {
      auto edited = editor.run_command(zone == Zone::header ? "insert.editHeader" : "insert.editFooter",
                                       JsonValue{{"page", point.page}});
      // The caret moves only if the command succeeded. Layout and focus story are both read again,
      // since the command may have changed them.
      if (edited)
        if (auto at = hit(*session.layout(), point, session.selection().focus.story))
          session.set_selection(tavix::word::Selection::collapsed_at(*at));
      return;
    }
    // Outside the zones a double click leaves a header, footer or note for
    // the body; one in a text box selects its word.
    if (zone == Zone::none && !focus.is_body() && !focus_in_text_box(session)) {
      (void)editor.run_command("insert.closeHeader", JsonValue::object());
      if (auto at = hit(*session.layout(), point, StoryRef::body()))
        session.set_selection(tavix::word::Selection::collapsed_at(*at));
      return;
    }
    (void)editor.run_command("select.word", JsonValue::object());
    return;
  }
  if (n == 3) {
    (void)editor.run_command("select.paragraph", JsonValue::object());
    return;
  }
  // Tested before the drag, so the frame in which the button goes down only places the selection,
  // even though `down` may be set too.
  if (frame.pressed) {
    press(editor, frame, {px, py}, point, layout);
    return;
  }
  if (canvas.selecting && frame.down) {
    drag(editor, point, layout);
    return;
  }
  if (canvas.selecting && frame.released) {
    canvas.selecting = false;
    canvas.column_drag.reset();
    canvas.unit_drag.reset();
    Session& session = *editor.session;
    // A held format is applied when the release leaves something selected; a plain click that only
    // sets the caret does not apply it.
    if (session.format_painter_held() && !session.selection().collapsed())
      (void)editor.run_command("edit.pasteFormat", JsonValue::object());
  }
}

}  // namespace tavix::word::ui
