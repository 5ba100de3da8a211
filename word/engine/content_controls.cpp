// Content controls under general editing: the typing, deletion, placeholder
// and formatting guards.
#include "word/engine/detail/content_controls.h"

#include <variant>

#include "common/text/ascii.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Deleting the control and editing its contents are locked separately; SdtContentLocked counts for
// both this test and the next.
bool delete_locked(ControlLock l) { return l == ControlLock::SdtLocked || l == ControlLock::SdtContentLocked; }
bool content_locked(ControlLock l) { return l == ControlLock::ContentLocked || l == ControlLock::SdtContentLocked; }

template <class K>
bool is_kind(const ContentControl& c) {
  return std::holds_alternative<K>(c.kind.v);
}

// Controls whose content is set by a click, a list or a picture refuse typing even when they carry
// no lock.
bool takes_no_typing(const ContentControl& c) {
  return content_locked(c.lock) || is_kind<ControlKind::CheckBox>(c) || is_kind<ControlKind::DropDown>(c) ||
         is_kind<ControlKind::Picture>(c);
}

// Adds in signed arithmetic so that a negative step works. The result isn't checked, so the caller
// must keep it within the paragraph.
Pos shifted(const Pos& p, std::int64_t by) {
  return {p.story, p.path, static_cast<std::uint64_t>(static_cast<std::int64_t>(p.off) + by)};
}

// A marker takes up three bytes of paragraph text, and c.end is where the end marker begins. A
// start at 10 with an end at 13 therefore leaves nothing between the markers.
bool is_empty_control(const ControlRange& c) {
  return c.start.path == c.end.path && c.end.off == c.start.off + 3;
}

// The prompt a control shows when empty: its own, else its kind's (none for
// check boxes, pictures and repeating sections).
std::string placeholder_prompt(const ContentControl& c) {
  if (!c.placeholder_text.empty()) return c.placeholder_text;
  return ContentControl::make(c.kind).placeholder_text;
}

// Writes to the record in the document, found through the start marker, and not to the range
// passed in. Does nothing if no control starts there.
void set_showing_placeholder(Session& s, const ControlRange& c, bool showing) {
  if (ContentControl* record = s.state().document.control_start_at_mut(c.start)) record->showing_placeholder = showing;
}

}  // namespace

// Goes by the style's name, ignoring ASCII case, because a document may give this style another
// id. The fixed id is the fallback and need not exist in the sheet.
std::string placeholder_style_id(const StyleSheet& styles) {
  for (const Style& st : styles.styles) {
    if (st.kind == StyleKind::Character && ascii::iequal(st.name, "placeholder text")) return st.id;
  }
  return "PlaceholderText";
}

// Keeps text typed by the user from looking like a prompt. Both the fixed id and the document's
// own id are matched; direct formatting stays.
CharProps strip_placeholder_style(const StyleSheet& styles, CharProps props) {
  if (props.style && (*props.style == "PlaceholderText" || *props.style == placeholder_style_id(styles))) {
    props.style.reset();
  }
  return props;
}

// May add a style to the document. That happens only when no character style has the placeholder
// name, so the id looked up is then the fixed one given to the new style.
CharProps placeholder_props(Document& doc, CharProps props) {
  const std::string id = placeholder_style_id(*doc.styles);
  if (!doc.styles->get(id)) {
    Style st;
    st.id = "PlaceholderText";
    st.name = "Placeholder Text";
    st.kind = StyleKind::Character;
    st.based_on = "DefaultParagraphFont";
    st.chr.color = Color::of(Rgb{0x66, 0x66, 0x66});
    st.priority = 99;
    st.builtin = true;
    doc.styles.mut().styles.push_back(std::move(st));
  }
  props.style = id;
  props.link.reset();
  return props;
}

CharProps control_content_props(const Document& doc, const ControlRange& c) {
  const Pos content = c.inner_start();
  const Paragraph* p = doc.paragraph_at(content);
  if (!p) return CharProps{};
  // The run holding the start marker of an empty control, else the one
  // holding the first character of the content.
  const std::uint64_t at = is_empty_control(c) ? c.start.off : content.off;
  std::uint64_t end = 0;
  for (const Run& r : p->runs) {
    end += r.len;
    // The first run that ends beyond the offset holds it. With runs of 5 and 8 bytes, offset 5
    // belongs to the second: 5 > 5 fails and 13 > 5 holds.
    if (end > at) return strip_placeholder_style(*doc.styles, r.props.get());
  }
  return strip_placeholder_style(*doc.styles, p->mark.get());
}

// Must run before typed text is inserted, as it may move the caret or the selection. An error
// means typing is refused, properties mean a prompt is now selected for replacement and the new
// text should use them, and an empty result means nothing special applies.
std::expected<std::optional<CharProps>, SessionError> prepare_typing_in_controls(Session& s) {
  Document& doc = s.state().document;
  if (s.state().selection.collapsed()) {
    const Pos inside = doc.adjust_pos_for_block_controls(s.state().selection.focus);
    if (inside != s.state().selection.focus) s.state().selection = Selection::collapsed_at(inside);
  }
  // Out of controls that take no typing, when the caret stands at their edge.
  for (int step = 0; step < 16 && s.state().selection.collapsed(); ++step) {
    const std::optional<ControlRange> c = doc.control_at(s.state().selection.focus);
    if (!c || !takes_no_typing(c->control)) break;
    // With the end marker at 20 the caret goes to 23, just past it. In an empty control both edges
    // are the same position; this test comes first, so the caret leaves forwards.
    if (s.state().selection.focus == c->end) {
      s.state().selection = Selection::collapsed_at(shifted(c->end, 3));
    } else if (s.state().selection.focus == c->inner_start()) {
      s.state().selection = Selection::collapsed_at(c->start);
    } else {
      // Further inside the content the caret stays, and the checks below refuse the typing with a
      // notice.
      break;
    }
  }
  const auto [start, end] = s.state().selection.ordered();
  const std::optional<ControlRange> c = doc.control_at(start);
  if (!c) return std::nullopt;
  const ContentControl& control = c->control;
  if (content_locked(control.lock)) return std::unexpected(s.fail_with_notice(std::string(kControlContentsLocked)));
  if (is_kind<ControlKind::CheckBox>(control)) {
    return std::unexpected(s.fail_with_notice("Click the check box (or use Toggle Check Box) to change it."));
  }
  if (is_kind<ControlKind::DropDown>(control)) return std::unexpected(s.fail_with_notice("Choose an entry from the list."));
  if (is_kind<ControlKind::Picture>(control)) return std::unexpected(s.fail_with_notice("This content control holds a picture."));
  // A selection that reaches out of the control is left as it is; otherwise the whole prompt gets
  // selected, however little of it was.
  if (control.showing_placeholder && c->contains(end)) {
    CharProps props = control.run_props ? strip_placeholder_style(*doc.styles, *control.run_props)
                                        : control_content_props(doc, *c);
    s.state().selection = Selection{c->inner_start(), c->end};
    set_showing_placeholder(s, *c, false);
    return props;
  }
  return std::nullopt;
}

// For a control with markers at 10 and 20, the range 10 to 23 covers it whole and only the delete
// lock matters. The range 12 to 15 touches just its contents, so the content lock decides. A
// covered control with only its contents locked may go.
std::expected<void, SessionError> check_range_deletable(Session& s, const Pos& start, const Pos& end) {
  if (start.story != end.story) return {};
  for (const ControlRange& c : s.state().document.story_controls(start.story)) {
    if (compare_pos(start, c.end) >= 0) continue;  // ends at or before the range
    const bool covered = compare_pos(start, c.start) <= 0 && compare_pos(end, shifted(c.end, 3)) >= 0;
    if (covered && delete_locked(c.control.lock)) {
      return std::unexpected(s.fail_with_notice(std::string(kControlNotDeletable)));
    }
    if (!covered && content_locked(c.control.lock) && compare_pos(c.inner_start(), end) < 0) {
      return std::unexpected(s.fail_with_notice(std::string(kControlContentsLocked)));
    }
  }
  return {};
}

// Meant for the state after a deletion, with the caret still in the emptied control. Kinds without
// a prompt stay empty.
std::expected<void, SessionError> restore_empty_control_placeholder(Session& s) {
  const std::optional<ControlRange> c = s.state().document.control_at(s.state().selection.focus);
  if (!c || !is_empty_control(*c) || c->control.showing_placeholder) return {};
  const std::string prompt = placeholder_prompt(c->control);
  if (prompt.empty()) return {};
  const CharProps props = placeholder_props(s.state().document, control_content_props(s.state().document, *c));
  if (auto r = s.state().document.insert_text(c->inner_start(), prompt, props); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  // The prompt went in behind the start marker, so c.start still finds the record.
  set_showing_placeholder(s, *c, true);
  s.state().selection = Selection::collapsed_at(c->inner_start());
  return {};
}

// Stricter than check_range_deletable: a content-locked control blocks the change even when the
// range covers all of it, because its contents would still be altered. An empty range is tested as
// a caret position.
std::expected<void, SessionError> check_controls_editable(Session& s, const Pos& start, const Pos& end) {
  if (start.story != end.story) return {};
  for (const ControlRange& c : s.state().document.story_controls(start.story)) {
    if (!content_locked(c.control.lock)) continue;
    const bool overlaps = start == end ? c.contains(start)
                                       : compare_pos(start, c.end) < 0 && compare_pos(c.inner_start(), end) < 0;
    if (overlaps) return std::unexpected(s.fail_with_notice(std::string(kControlContentsLocked)));
  }
  return {};
}

}  // namespace tavix::word
