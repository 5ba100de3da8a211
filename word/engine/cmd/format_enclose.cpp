// Enclosed characters: one full-width character, or up to two half-width
// ones, drawn inside a circle, square, triangle or diamond. They are kept as
// one field object whose instruction is the overstrike form of the EQ field
// ("eq \o\ac(○,A)"), so documents carry them as Word does.
#include "word/doc/math_eq_field.h"
#include "word/engine/detail/format_commands.h"
#include "word/engine/detail/support.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word::format_cmd {

namespace {

using Result = CommandResult;

// The bounds test comes first because `substr` throws for an offset past the end. After that the
// three marker bytes, the object, its being a field and an instruction that parses are all needed,
// and a miss at any step gives none.
std::optional<EnclosedChars> enclosed_chars_at(const Paragraph& p, std::size_t off) {
  if (off + 3 > p.text.size() || std::string_view(p.text).substr(off, 3) != OBJECT_MARKER) return std::nullopt;
  const InlineObject* obj = p.object_at(off);
  if (!obj) return std::nullopt;
  const auto* field = obj->as<InlineObject::Field>();
  if (!field) return std::nullopt;
  return parse_eq_field_code(field->instr);
}

// The characters are stored twice, inside the instruction and as the plain field result, so both
// have to come from the same `e`.
InlineObject enclosed_chars_object(const EnclosedChars& e) {
  InlineObject::Field f;
  f.instr = eq_enclose_field_code(e);
  f.result = e.text;
  return InlineObject(std::move(f));
}

// The range to replace and what goes back in its place. When `existing` is set the range covers
// one object marker, and `text` holds the characters inside the enclosure, not the marker.
struct EncloseTarget {
  Pos start, end;
  std::string text;
  std::optional<EnclosedChars> existing;
  CharProps props;
};

// A caret counts as a selection of the enclosure it touches, first the one before it, then the one
// after. With a marker at bytes 4 to 7, a caret at 7 or at 4 gives the same range 4 to 7.
std::expected<EncloseTarget, SessionError> enclose_target(const Session& s) {
  auto selected = selection_in_one_paragraph(s, "select characters within one paragraph", "no paragraph at the selection");
  if (!selected) return std::unexpected(std::move(selected.error()));
  const auto& [start, end, p] = *selected;
  const std::string& t = p->text;
  if (start.off == end.off) {
    // An offset past the text is clamped only so it can be tested. It then differs from
    // `start.off`, so neither lookup runs.
    const std::size_t off = static_cast<std::size_t>(std::min<std::uint64_t>(start.off, t.size()));
    if (off >= 3 && off == start.off && utf8_boundary(t, off)) {
      if (auto e = enclosed_chars_at(*p, off - 3)) {
        return EncloseTarget{Pos{start.story, start.path, off - 3}, start, e->text, e, p->char_props_at(off - 3)};
      }
    }
    if (off == start.off) {
      if (auto e = enclosed_chars_at(*p, off)) {
        return EncloseTarget{start, Pos{start.story, start.path, off + 3}, e->text, e, p->char_props_at(off)};
      }
    }
    return std::unexpected(SessionError::failed("select the characters to enclose"));
  }
  // The length and order tests must precede the casts and `substr`, and the boundary tests keep
  // the cut from splitting a multi-byte character.
  if (end.off > t.size() || end.off < start.off || !utf8_boundary(t, static_cast<std::size_t>(start.off)) ||
      !utf8_boundary(t, static_cast<std::size_t>(end.off))) {
    return std::unexpected(SessionError::failed("bad selection"));
  }
  const std::size_t a = static_cast<std::size_t>(start.off), b = static_cast<std::size_t>(end.off);
  const std::string text = t.substr(a, b - a);
  if (text == OBJECT_MARKER) {
    if (auto e = enclosed_chars_at(*p, a)) return EncloseTarget{start, end, e->text, e, p->char_props_at(a)};
  }
  if (!can_enclose_text(text)) {
    return std::unexpected(SessionError::failed("select one full-width character or up to two half-width characters"));
  }
  // The formatting is read just past the first selected character: for "AB" starting at byte 10,
  // that is offset 11.
  return EncloseTarget{start, end, text, std::nullopt, p->char_props_at(a + utf8_at(t, a).second)};
}

}  // namespace

// All arguments are checked before the document is touched. The old range is then deleted and
// either a new field or, for a null shape, the plain characters are inserted there.
Result enclose(Session& s, const JsonValue& args) {
  if (!args.is_object() || !args.contains("shape")) {
    return std::unexpected(SessionError::bad_params("`shape` is required: circle, square, triangle, diamond, or null to remove"));
  }
  const JsonValue& shape_v = args["shape"];
  std::optional<EncloseShape> shape;
  // An empty `shape` means removal from here on, so a wrong type or unknown name has to fail here
  // or it would pass as null.
  if (!shape_v.is_null()) {
    if (shape_v.is_string()) shape = enclose_shape_from_name(shape_v.get_ref<const std::string&>());
    if (!shape) return std::unexpected(SessionError::bad_params("shape: circle|square|triangle|diamond|null"));
  }
  std::optional<EncloseStyle> style;
  if (auto st = optional_text(args, "style")) {
    style = enclose_style_from_name(*st);
    if (!style) return std::unexpected(SessionError::bad_params("style: shrink|enlarge"));
  }
  std::optional<std::string> text;
  if (shape) {
    text = optional_text(args, "text");
    if (text && !can_enclose_text(*text)) {
      return std::unexpected(SessionError::bad_params("text: one full-width character or up to two half-width characters"));
    }
  }
  auto found = enclose_target(s);
  EncloseTarget target;
  if (!found) {
    // Without a usable target, `text` can still be enclosed at a bare caret. Start and end are
    // then the same position and the formatting is the caret's.
    if (!text || !s.state().selection.collapsed()) return std::unexpected(found.error());
    target = EncloseTarget{s.state().selection.focus, s.state().selection.focus, *text, std::nullopt, s.caret_char_props()};
  } else {
    target = std::move(*found);
    if (text) target.text = *text;
  }
  if (!shape && !target.existing) return std::unexpected(SessionError::failed("no enclosed characters at the selection"));
  // `delete_selection` works on the selection, so it is first widened to the target, which matters
  // for a caret beside an enclosure.
  s.state().selection = Selection{target.start, target.end};
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  if (!shape) {
    auto after = s.state().document.insert_text(*at, target.text, target.props);
    if (!after) return std::unexpected(SessionError::from_edit(after.error()));
    s.state().selection = Selection{*at, *after};
    return s.selection_value();
  }
  EnclosedChars e;
  e.text = target.text;
  e.shape = *shape;
  // An explicit style wins, then the style of the enclosure being replaced, then shrink.
  e.style = style ? *style : (target.existing ? target.existing->style : EncloseStyle::shrink);
  auto after = s.state().document.insert_object(*at, enclosed_chars_object(e), target.props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection{*at, *after};
  return s.selection_value();
}

}  // namespace tavix::word::format_cmd

namespace tavix::word {

std::optional<EnclosedChars> enclosed_chars_at_selection(const Session& s) {
  auto found = format_cmd::enclose_target(s);
  return found ? found->existing : std::nullopt;
}

}  // namespace tavix::word
