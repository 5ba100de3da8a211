// The edit family's undo and redo, multi-step undo, go to, go back and the
// format painter. The clipboard and find commands register with their own
// code, at their places in the family's order.
#include <array>
#include <cmath>

#include "word/doc/text_boundaries.h"

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Compares the live document with the snapshot that an undo or redo step would bring back. A
// snapshot without protection counts as a change by itself; otherwise the kind, the formatting
// flag and the hash must all match. The callers ask only while the live document is protected, so
// stepping back over the moment protection was switched on is refused, while an unprotected
// document is not held back here.
bool changes_protection(const Document& now, const Document& step) {
  const Settings& a = now.settings;
  const Settings& b = step.settings;
  return !b.protection || a.protection != b.protection || a.protect_formatting != b.protect_formatting ||
         a.protect_hash != b.protect_hash;
}

// Looks at the newest entry of the undo stack before stepping, so a refusal leaves both the stack
// and the document as they were. An empty stack skips the check, because back() needs an entry.
Result edit_undo(Session& s, const JsonValue&) {
  if (s.state().document.settings.protection && !s.state().undo.empty() && changes_protection(s.state().document, s.state().undo.back()->document)) {
    return std::unexpected(SessionError::not_available("edit.undo: use Stop Protection to lift the document's protection"));
  }
  s.undo_step();
  return s.selection_value();
}

// The same gate as in edit_undo, but held against the newest redo entry: redoing a step that lifts
// or alters protection is refused while the document is protected.
Result edit_redo(Session& s, const JsonValue&) {
  if (s.state().document.settings.protection && !s.state().redo.empty() && changes_protection(s.state().document, s.state().redo.back()->document)) {
    return std::unexpected(SessionError::not_available("edit.redo: use Stop Protection to lift the document's protection"));
  }
  s.redo_step();
  return s.selection_value();
}

Result edit_undo_history(Session& s, const JsonValue&) {
  JsonValue labels = JsonValue::array();
  // Labels go newest first. The test compares i before lowering it, so three steps are visited as
  // 2, 1, 0 and the unsigned index is not used after it wraps. With 250 steps the list stops at
  // 100 labels, while `depth` still reports 250.
  for (std::size_t i = s.state().undo.size(); i-- > 0 && labels.size() < 100;) labels.push_back(s.state().undo[i]->label);
  JsonValue v = JsonValue::object();
  v["undo"] = std::move(labels);
  v["depth"] = s.state().undo.size();
  // Null when there is nothing to redo, otherwise the label of the step that edit.redo would take
  // next.
  v["redo"] = s.state().redo.empty() ? JsonValue() : JsonValue(s.state().redo.back()->label);
  return v;
}

std::optional<std::string_view> undo_available(const Session& s) {
  if (s.state().undo.empty()) return "there is nothing to undo";
  return std::nullopt;
}


// Undoes several steps in one call. A missing or malformed count and a count of 0 get separate
// messages, and both are turned down before the document is touched.
Result edit_undo_to(Session& s, const JsonValue& args) {
  const auto count = count_value(arg(args, "count"));
  if (!count) return std::unexpected(SessionError::bad_params("`count` (whole number, 1 or more) is required"));
  if (*count == 0) return std::unexpected(SessionError::bad_params("`count` must be 1 or more"));
  // This covers the newest step alone, so that a call which could not undo anything fails with a
  // reason. The older steps are left to undo_steps_within_protection.
  if (s.state().document.settings.protection && !s.state().undo.empty() && changes_protection(s.state().document, s.state().undo.back()->document)) {
    return std::unexpected(
        SessionError::not_available("edit.undoTo: use Stop Protection to lift the document's protection"));
  }
  // The count is capped at the stack's depth, so 50 asked of 8 steps becomes 8. The reply carries
  // the number the session returns, which callers should trust over the number they asked for.
  const std::uint64_t undone = s.undo_steps_within_protection(std::min<std::uint64_t>(*count, s.state().undo.size()));
  JsonValue v = s.selection_value();
  v["undone"] = undone;
  v["depth"] = static_cast<std::uint64_t>(s.state().undo.size());
  return v;
}

// ---------------------------------------------------------------------------
// Go to

JsonValue scroll_request() { return JsonValue{{"scrollTo", "caret"}}; }

// Takes a page number counted from 1. Both 0 and 1 mean the first page, and a number past the end
// means the last: 9 in a four-page document gives index 3. Without a layout, or on a page with no
// body line, the selection stays where it is and the scroll request is still sent.
Result goto_page(Session& s, std::uint64_t target) {
  const std::shared_ptr<const DocumentLayout> layout = s.layout();
  if (layout && !layout->pages.empty()) {
    const std::uint64_t index = std::min<std::uint64_t>(target == 0 ? 0 : target - 1, layout->pages.size() - 1);
    for (const layout::LayoutBlock& item : layout->pages[index].items) {
      const auto* lines = item.as<layout::LinesItem>();
      // Skips items that are not lines of body text, so the caret cannot land in another story.
      // The comparison with lines.size() keeps the index used below in bounds.
      if (!lines || !(lines->story == StoryRef::body()) || !lines->para || lines->l0 >= lines->para->lines.size()) {
        continue;
      }
      s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), lines->path, lines->para->lines[lines->l0].start});
      s.state().goal_x.reset();
      s.state().pointer_page = index;
      break;
    }
  }
  s.state().ui_requests.push_back(scroll_request());
  return s.selection_value();
}

// Tries pageBy, page, bookmark and paragraph in that order, and the first usable one wins. A value
// of the wrong type, or a pageBy too large for a signed 64-bit number, counts as absent and falls
// through to the next.
Result edit_goto(Session& s, const JsonValue& args) {
  if (const JsonValue& by = arg(args, "pageBy"); by.is_number_integer() && !(by.is_number_unsigned() && by.get<std::uint64_t>() > INT64_MAX)) {
    const std::int64_t delta = by.is_number_unsigned() ? static_cast<std::int64_t>(by.get<std::uint64_t>()) : by.get<std::int64_t>();
    // Page 1 stands in when there is no layout or the caret has no box. The box's page counts from
    // 0, hence the added 1, and the cap just below INT64_MAX keeps that addition from overflowing.
    std::int64_t current = 1;
    if (const auto layout = s.layout()) {
      if (const auto box = layout->caret_box(s.state().selection.focus, s.state().pointer_page)) {
        current = static_cast<std::int64_t>(std::min<std::uint64_t>(box->page, INT64_MAX - 1)) + 1;
      }
    }
    std::int64_t target = 0;
    // A sum out of range is pinned to the limit, and goto_page then brings it down to the last
    // page. A small sum is raised to 1: five pages back from page 3 gives -2 and so the first
    // page.
    if (__builtin_add_overflow(delta, current, &target)) target = delta > 0 ? INT64_MAX : INT64_MIN;
    return goto_page(s, static_cast<std::uint64_t>(std::max<std::int64_t>(target, 1)));
  }
  if (const JsonValue& page = arg(args, "page"); page.is_number()) {
    if (const auto n = count_value(page)) return goto_page(s, *n);
  }
  if (const JsonValue& mark = arg(args, "bookmark"); mark.is_string()) {
    const std::string& name = mark.get_ref<const std::string&>();
    // Answered before the bookmark list is searched, so this name works without a bookmark in the
    // document.
    if (name == "_top") {
      s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 0});
      s.state().goal_x.reset();
      return s.selection_value();
    }
    std::optional<Pos> start, end;
    for (const Bookmark& b : s.state().document.bookmarks()) {
      if (b.name == name) {
        start = b.pos;
        break;
      }
    }
    // The end is looked up only once a start is known. If none is found, the selection collapses
    // at the start instead of failing.
    if (start) end = body_bookmark_end(s.state().document, name);
    if (!start) return std::unexpected(SessionError::failed("no bookmark `" + name + "`"));
    s.state().selection = Selection{*start, end.value_or(*start)};
    s.state().goal_x.reset();
    return s.selection_value();
  }
  if (const JsonValue& para = arg(args, "paragraph"); para.is_number()) {
    if (const auto n = count_value(para)) {
      const std::vector<IndexPath> paths = s.state().document.paragraph_paths(StoryRef::body());
      // Paragraphs count from 1, with 0 read as 1. A number past the last paragraph leaves the
      // selection alone and is not an error.
      const std::uint64_t index = *n == 0 ? 0 : *n - 1;
      if (index < paths.size()) {
        s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), paths[index], 0});
        s.state().goal_x.reset();
      }
      return s.selection_value();
    }
  }
  s.state().ui_requests.push_back(JsonValue{{"open", "goto"}});
  return s.selection_value();
}

// ---------------------------------------------------------------------------
// The format painter

void copy_format(Session& s) {
  const Pos start = s.state().selection.ordered().first;
  const Paragraph* p = s.state().document.paragraph_at(start);
  // With no paragraph to read from, default properties are stored. The painter still counts as
  // loaded, since char_props then holds a value.
  if (!p) {
    s.state().format_painter.char_props = CharProps{};
    s.state().format_painter.para_props = ParaProps{};
    return;
  }
  const CharProps* found = nullptr;
  std::uint64_t pos = 0;
  // Picks the first run that ends after the offset, so a position between two runs takes the one
  // that follows. With runs of 5 and 4 bytes, offset 5 picks the second; offset 9 matches none and
  // falls back to the paragraph mark.
  for (const Run& run : p->runs) {
    pos += run.len;
    if (pos > start.off) {
      found = &*run.props;
      break;
    }
  }
  if (!found) found = &*p->mark;
  // Revision marks belong to the text they were made on, never to a format.
  s.state().format_painter.char_props = CharProps::without_sym_font(found->without_revisions());
  s.state().format_painter.para_props = *p->props;
}

Result edit_format_painter(Session& s, const JsonValue& args) {
  JsonValue v = JsonValue::object();
  // Whether char_props holds a value is the painter's on and off state, so a call while it is
  // loaded switches it off and copies nothing.
  if (s.state().format_painter.char_props) {
    s.state().format_painter.char_props.reset();
    v["active"] = false;
    return v;
  }
  copy_format(s);
  s.state().format_painter.sticky = arg_bool(args, "sticky").value_or(false);
  v["active"] = true;
  return v;
}

Result edit_copy_format(Session& s, const JsonValue&) {
  copy_format(s);
  return s.selection_value();
}

Result edit_paste_format(Session& s, const JsonValue&) {
  if (!s.state().format_painter.char_props) return std::unexpected(SessionError::failed("no formatting copied"));
  const CharProps chars = *s.state().format_painter.char_props;
  const ParaProps para = s.state().format_painter.para_props;
  const auto char_change = [&chars](CharProps& c) { c.apply(chars); };
  const auto para_change = [&para](ParaProps& p) { p.apply(para); };
  const auto [start, end] = s.state().selection.ordered();
  if (!(start == end)) {
    if (auto r = s.state().document.format_range(start, end, char_change); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
    // A selection inside one paragraph that starts past its beginning takes character formatting
    // only: 3 to 8 does, while 0 to 8 also takes the paragraph formatting, as does a selection
    // across paragraphs.
    const bool inside_one = start.story == end.story && start.path == end.path && start.off != 0;
    if (!inside_one) {
      if (auto r = s.state().document.format_paragraphs(start, end, para_change); !r) {
        return std::unexpected(SessionError::from_edit(r.error()));
      }
    }
  } else if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus)) {
    // With just a caret, the word around it takes the character formatting and its paragraph takes
    // the rest. An empty word range skips the first part.
    const auto [a, b] = word_range_at(p->text, s.state().selection.focus.off);
    Pos from = s.state().selection.focus, to = s.state().selection.focus;
    from.off = a;
    to.off = b;
    if (a < b) {
      if (auto r = s.state().document.format_range(from, to, char_change); !r) {
        return std::unexpected(SessionError::from_edit(r.error()));
      }
    }
    if (auto r = s.state().document.format_paragraphs(s.state().selection.focus, s.state().selection.focus, para_change); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  // Reached only when the formatting succeeded, so after an error the copied format is still
  // loaded for another try.
  if (!s.state().format_painter.sticky) s.state().format_painter.char_props.reset();
  return s.selection_value();
}

Result edit_go_back(Session& s, const JsonValue&) {
  auto pos = s.go_back();
  if (!pos) return std::unexpected(SessionError::failed("no edits to go back to yet"));
  s.state().selection = Selection::collapsed_at(*pos);
  s.state().goal_x.reset();
  return s.selection_value();
}

}  // namespace

void register_edit_commands(std::vector<CommandSpec>& out) {
  // The array's size is written out, so an added command needs the count raised too, or the list
  // will not compile.
  const std::array<CommandSpec, 4> history{{
      {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", "{}", nullptr, edit_undo, false},
      {"edit.undoTo", "Undo Actions", "Quick Access Toolbar", "",
       R"({"count": n (1 = the newest step, like edit.undo; n undoes the newest n steps at once; at most the undo depth)})",
       undo_available, edit_undo_to, false},
      {"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", "{}", nullptr, edit_undo_history, false},
      {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", "{}", nullptr, edit_redo, false},
  }};
  out.insert(out.end(), history.begin(), history.end());
  register_clipboard_commands(out);
  // The find and replace commands sit between the clipboard and go to.
  register_find_commands(out);
  constexpr std::string_view kClip = "Home \u203A Clipboard";
  const std::array<CommandSpec, 5> rest{{
      {"edit.goto", "Go To", "Home \u203A Editing \u203A Find", "Mod+Alt+G / F5",
       R"({"page"?: n, "pageBy"?: int (pages forward, negative back, from the caret's page), "bookmark"?: string (selects its text), "paragraph"?: n}; none opens Find and Replace on its Go To tab)",
       nullptr, edit_goto, false},
      {"edit.goBack", "Go Back", "Navigation", "Shift+F5 / Mod+Alt+Z", "{}", nullptr, edit_go_back, false},
      {"edit.formatPainter", "Format Painter", kClip, "", R"({"sticky"?: bool})", nullptr, edit_format_painter, false},
      {"edit.copyFormat", "Copy Formatting", kClip, "Mod+Shift+C", "{}", nullptr, edit_copy_format, false},
      {"edit.pasteFormat", "Paste Formatting", kClip, "Mod+Shift+V", "{}", nullptr, edit_paste_format, true},
  }};
  out.insert(out.end(), rest.begin(), rest.end());
}

}  // namespace tavix::word
