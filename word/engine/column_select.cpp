// The column (block) selection: a rectangle of text, one row per laid-out
// line between two positions, the same horizontal band on each; the column
// mode in which caret moves extend it; and the run step through which the
// dispatcher runs every command, so that copying, cutting, deleting, typing
// and some character commands act on the block's rows.
#include <cmath>

#include "word/engine/detail/column_select.h"
#include "word/engine/detail/paste.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/entry_points.h"

namespace tavix::word {

namespace {

// Turns a rectangle on the laid-out pages into one text range per line and makes commands work on
// those ranges. set_block stores the ranges with the selection they were made for, and
// run_command_step drops a block once the current selection differs from that one. Depending on
// the command id, that step handles the block itself, runs the handler row by row, hands the block
// over as it is, or reduces it to a caret. Ranges are offsets into paragraph text, so the loops
// that edit rows run from the last to the first.
bool id_starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool in_one_paragraph(const Pos& a, const Pos& b) { return a.story == b.story && a.path == b.path; }

}  // namespace

// Collects rows in page order, each a range within one paragraph with the smaller offset first.
// Positions in different stories or a non-finite x give no rows, and the walk ends once `limit` is
// reached. A row whose two ends are equal is kept, because copy_block counts it as an empty line.
std::vector<std::pair<Pos, Pos>> block_rows(const DocumentLayout& laid, const Pos& a, const Pos& b, float x0, float x1,
                                            std::size_t limit) {
  std::vector<std::pair<Pos, Pos>> rows;
  if (!(a.story == b.story) || !std::isfinite(x0) || !std::isfinite(x1)) return rows;
  const auto [first, last] = Pos::ordered(a, b);
  auto walk = [&](const std::vector<layout::LayoutBlock>& items) {
    for (const layout::LayoutBlock& block : items) {
      const auto* item = block.as<layout::LinesItem>();
      if (!item || !item->para || !(item->story == first.story) || item->turn != 0) continue;
      const layout::ParaLayout& pl = *item->para;
      const IndexPath path = item->path;
      for (std::uint64_t i = item->l0; i < item->l1 && i < pl.lines.size(); ++i) {
        const layout::Line& line = pl.lines[i];
        const Pos line_start{first.story, path, line.start};
        // A line takes part when it starts no later than `last` and ends after `first`. With line
        // starts 0, 10 and 20 and a selection from 12 to 25, the first line is skipped because the
        // next one starts at 10, and the other two give rows.
        if (compare_pos(line_start, last) > 0) continue;
        if (i + 1 < pl.lines.size()) {
          const Pos line_end{first.story, path, pl.lines[i + 1].start};
          if (compare_pos(line_end, first) <= 0) continue;
        } else if (compare_pos(Pos{first.story, path, ~std::uint64_t(0)}, first) < 0) {
          // The last line has no following start to compare with, so the largest possible offset
          // stands for its end. It is skipped here only when the whole paragraph lies before
          // `first`.
          continue;
        }
        // The band is in page coordinates, so the item's left edge is subtracted to get an x
        // within the line.
        const std::uint64_t o0 = layout::offset_at_x_in_line(pl, i, x0 - item->x);
        const std::uint64_t o1 = layout::offset_at_x_in_line(pl, i, x1 - item->x);
        // In right-to-left text the smaller x can give the larger offset, hence the ordering.
        rows.emplace_back(Pos{first.story, path, std::min(o0, o1)}, Pos{first.story, path, std::max(o0, o1)});
        if (rows.size() >= limit) return false;
      }
    }
    return true;
  };
  for (const layout::LayoutPage& page : laid.pages) {
    // Body text is sought only among the page's items, while another story may also sit in a
    // header or footer. A false result means the limit was reached and ends the walk over the
    // pages.
    if (first.story.is_body()) {
      if (!walk(page.items)) break;
    } else if (!walk(page.header_items) || !walk(page.footer_items) || !walk(page.items)) {
      break;
    }
  }
  return rows;
}

namespace {

// Gives nothing when the layout has no box for the caret; run_command_step then keeps the block's
// earlier focus edge.
std::optional<float> caret_page_x(Session& s, const Pos& p) {
  const auto laid = s.layout();
  if (auto box = laid->caret_box(p, s.state().pointer_page)) return box->x;
  return std::nullopt;
}

}  // namespace

// The edges are stored unsorted, so a later extension can move the focus edge while the anchor
// edge stays put; only the rows use the sorted band. An anchor at 200 and a focus at 120 give rows
// from 120 to 200.
void Session::set_block(const Pos& anchor, const Pos& focus, float anchor_x, float focus_x) {
  if (!std::isfinite(anchor_x)) anchor_x = 0;
  if (!std::isfinite(focus_x)) focus_x = 0;
  const auto laid = layout();
  BlockSelection block;
  block.made_for = Selection{anchor, focus};
  block.ranges = block_rows(*laid, anchor, focus, std::min(anchor_x, focus_x), std::max(anchor_x, focus_x));
  block.anchor_x = anchor_x;
  block.focus_x = focus_x;
  // The selection must equal made_for on leaving, or the next command step would discard the block
  // as out of date.
  state().selection = block.made_for;
  state().block_selection = std::move(block);
  state().typing_format.reset();
}

// Takes its two positions in either order but only within one paragraph. An empty string also
// stands for a missing paragraph or an offset that would split a UTF-8 character.
std::string Session::text_between(const Pos& a, const Pos& b) const {
  const Pos x = state().document.clamp_position(a), y = state().document.clamp_position(b);
  if (!in_one_paragraph(x, y)) return {};
  const Paragraph* p = state().document.paragraph_at(x);
  if (!p) return {};
  const std::size_t lo = static_cast<std::size_t>(std::min(x.off, y.off));
  const std::size_t hi = static_cast<std::size_t>(std::max(x.off, y.off));
  if (hi > p->text.size() || !utf8_boundary(p->text, lo) || !utf8_boundary(p->text, hi)) return {};
  return p->text.substr(lo, hi - lo);
}

// The line break is added before an empty row is skipped, so the plain text keeps one line per row
// while the fragment leaves empty rows out. Rows holding "ab", nothing and "cd" give "ab", an
// empty line and "cd".
CommandResult Session::copy_block(const std::vector<std::pair<Pos, Pos>>& rows) {
  Fragment fragment;
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Pos a = state().document.clamp_position(rows[i].first), b = state().document.clamp_position(rows[i].second);
    if (i > 0) text += '\n';
    if (!in_one_paragraph(a, b) || a.off == b.off) continue;
    const auto [lo, hi] = Pos::ordered(a, b);
    fragment.append(state().document.copy_range(lo, hi));
    text += text_between(lo, hi);
  }
  state_->clipboard.text = text;
  // The clipboard item and the HTML are made from the fragment here, before it is moved into the
  // internal clipboard.
  add_clipboard_item(state_->clipboard, fragment, text);
  state_->clipboard.html = fragment.blocks.empty() ? std::string() : write_html_clipboard(Document::from_fragment(fragment));
  state_->internal_clipboard = std::move(fragment);
  JsonValue v = JsonValue::object();
  v["text"] = state_->clipboard.text;
  if (!state_->clipboard.html.empty()) v["html"] = state_->clipboard.html;
  return v;
}

// Works from the last row up so that a removal does not shift the rows still to come. For rows 2–5
// and 12–15 of one paragraph, deleting the first would move the second to 9–12. With change
// tracking on, rows are marked as deleted instead.
std::expected<void, SessionError> Session::delete_block(const std::vector<std::pair<Pos, Pos>>& rows) {
  for (std::size_t i = rows.size(); i-- > 0;) {
    const Pos a = state().document.clamp_position(rows[i].first), b = state().document.clamp_position(rows[i].second);
    if (!in_one_paragraph(a, b) || a.off == b.off) continue;
    const auto [lo, hi] = Pos::ordered(a, b);
    if (state().document.settings.track_changes) {
      if (auto r = mark_range_deleted(lo, hi, revision_id(RevisionKind::remove)); !r) {
        return std::unexpected(r.error());
      }
    } else if (auto r = state().document.delete_range(lo, hi); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  // The first row starts before the removed text, so its start still holds after the deletions.
  // With no rows the caret goes to the focus.
  const Pos caret = rows.empty() ? state().selection.focus : state().document.clamp_position(Pos::ordered(rows[0].first, rows[0].second).first);
  state().selection = Selection::collapsed_at(caret);
  state().block_selection.reset();
  state().column_mode = false;
  state().goal_x.reset();
  state().typing_format.reset();
  return {};
}

// A block of whole cells is reported with an empty `rows` array; for other blocks the text is read
// from the document at the time of the call.
JsonValue Session::block_report() const {
  JsonValue rows = JsonValue::array();
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells) {
    for (const auto& [a, z] : b->ranges) rows.push_back(text_between(a, z));
  }
  return JsonValue{{"anchor", pos_to_json(state().selection.anchor)},
                   {"focus", pos_to_json(state().selection.focus)},
                   {"rows", std::move(rows)},
                   {"columnMode", state().column_mode}};
}

CommandResult Session::run_command_step(std::string_view id, const CommandSpec& spec, const CommandArgs& args) {
  // 1, 2
  if (state().block_selection && !(state().block_selection->made_for == state().selection)) {
    state().block_selection.reset();
    state().column_mode = false;
  }
  if (id == "select.collapse" || id == "caret.set") state().block_selection.reset();
  // 3: caret moves extend the block in column mode.
  if (state().column_mode && id_starts_with(id, "caret.") && id != "caret.set") {
    // `extend` is forced on in a copy of the arguments, so a plain caret move keeps the anchor and
    // carries only the focus along.
    JsonValue extended = args.json().is_object() ? args.json() : JsonValue::object();
    extended["extend"] = true;
    auto moved = spec.run(*this, extended);
    if (!moved) return moved;
    if (state().block_selection) {
      // The move has changed the selection, so the block is rebuilt from its old anchor to match.
      // goal_x, when set, takes precedence over the caret's own x: with a goal of 300 and a caret
      // stopped at 120 by a short line, the band still reaches 300.
      const BlockSelection old = *state().block_selection;
      const Pos focus = state().selection.focus;
      float x = old.focus_x;
      if (state().goal_x) {
        x = *state().goal_x;
      } else if (auto cx = caret_page_x(*this, focus)) {
        x = *cx;
      }
      set_block(old.made_for.anchor, focus, old.anchor_x, x);
    }
    return block_report();
  }
  // 4
  if (id == "caret.set" || id == "select.collapse") {
    state().column_mode = false;
  } else if (spec.modifies && !id_starts_with(id, "format.") && !id_starts_with(id, "para.")) {
    state().column_mode = false;
  }
  // 5, 6: table cells
  if (auto table_step = run_table_selection_step(id, spec, args)) return std::move(*table_step);
  // 7
  const BlockSelection* block = rect_selection();
  if (!block) return run_handler(*this, spec, args);
  // 8
  if (block->whole_cells) return run_handler(*this, spec, args);
  // Copied because delete_block resets the block selection, after which `block` must not be used.
  const std::vector<std::pair<Pos, Pos>> rows = block->ranges;
  if (id == "edit.copy") return copy_block(rows);
  // Copying has to come first, while the rows still hold their text; the cut then answers with the
  // copied content.
  if (id == "edit.cut") {
    auto copied = copy_block(rows);
    if (!copied) return copied;
    if (auto d = delete_block(rows); !d) return std::unexpected(d.error());
    return copied;
  }
  // Direction and word size make no difference with a block: all four ids remove just its rows.
  if (id == "text.delete" || id == "text.backspace" || id == "text.deleteWordBack" || id == "text.deleteWordForward") {
    if (auto d = delete_block(rows); !d) return std::unexpected(d.error());
    return selection_value();
  }
  // These handlers get an ordinary selection for one row at a time, with the block set aside
  // meanwhile. Going upward keeps the offsets of earlier rows in the same paragraph valid if a
  // change of case alters the length of the text.
  if (id == "format.clear" || id == "format.resetChar" || id == "format.changeCase") {
    BlockSelection kept = *state().block_selection;
    state().block_selection.reset();
    for (std::size_t i = kept.ranges.size(); i-- > 0;) {
      const Pos a = state().document.clamp_position(kept.ranges[i].first), b = state().document.clamp_position(kept.ranges[i].second);
      if (!in_one_paragraph(a, b) || a.off == b.off) continue;
      state().selection = Selection{a, b};
      if (auto r = run_handler(*this, spec, args); !r) {
        // On failure the selection and block are put back as they were; rows already handled are
        // not undone here.
        state().selection = kept.made_for;
        state().block_selection = std::move(kept);
        return r;
      }
    }
    state().selection = kept.made_for;
    state().block_selection = std::move(kept);
    return block_report();
  }
  // The block stays set while these handlers run, so its ranges remain available to them.
  if (id_starts_with(id, "format.") || id_starts_with(id, "para.") || !spec.modifies) return run_handler(*this, spec, args);
  // Typed or pasted text replaces the block: the rows go first, which leaves a caret at the start
  // of the first one, and the handler then runs there. edit.pasteFormat is excepted from this
  // removal.
  if ((id_starts_with(id, "text.") || id_starts_with(id, "edit.paste")) && id != "edit.pasteFormat") {
    if (auto d = delete_block(rows); !d) return std::unexpected(d.error());
    return run_handler(*this, spec, args);
  }
  // The remaining modifying commands get a bare caret at the start of the first row, and the
  // block's text is kept.
  const Pos caret = rows.empty() ? state().selection.focus : state().document.clamp_position(Pos::ordered(rows[0].first, rows[0].second).first);
  state().selection = Selection::collapsed_at(caret);
  state().block_selection.reset();
  return run_handler(*this, spec, args);
}

}  // namespace tavix::word
