// format.phonetic: the phonetic guide (ruby) over the selection. The guided
// text leaves the paragraph and lives in one Ruby object, with the guide
// text, shown as one object marker; removing the guide puts the text back.
//
// The user sees an "offset", the raise above a standard position:
//   raise = clamp(0.2 × size + 0.8 × base size + offset, 0, 1584)
#include <algorithm>
#include <cmath>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/detail/phonetic.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Everything turns on finding a guide at the selection: the state query reports it, and the setter
// creates, changes or removes one depending on whether it exists and whether guide text was given.
// Each of those edits leaves the selection over its result, and the setter then answers with the
// same state query, so the selection is what links the edit to the reply. Raise is what the object
// stores, while offset is derived from it on the way out and turned back on the way in.
constexpr std::size_t kMaxChars = 255;
constexpr float kMaxPoints = 1584;
// U+FFFC, the object marker, takes three bytes in UTF-8. Offsets are byte offsets, so stepping
// over a guide means moving by three.
constexpr std::uint64_t kMarkerBytes = 3;

bool is_control_or_marker(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC; }

bool text_has_control_or_object(std::string_view text) {
  return any_code_point(text, [](char32_t c) { return is_control_or_marker(c); });
}

// Control characters and object markers dropped, the first 255 kept.
std::string cleaned(std::string_view text) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < kMaxChars;) {
    auto [c, len] = utf8_at(text, i);
    if (!is_control_or_marker(c)) {
      out.append(text.substr(i, len));
      ++n;
    }
    i += len;
  }
  return out;
}

// The properties of the run holding `off` (the mark's past the last run).
const CharProps& run_props_at(const Paragraph& p, std::size_t off) {
  // The added 1 asks for a position inside the character that starts at `off`, so that at a
  // boundary between two runs the later one is meant.
  return off < p.text.size() ? p.char_props_at(off + 1) : *p.mark;
}

// Whether a character of [from, to) lies in a run whose symbol font is not
// `font`.
bool symbol_font_differs(const Paragraph& p, std::size_t from, std::size_t to, const std::optional<std::string>& font) {
  for (std::size_t i = from; i < to;) {
    if (run_props_at(p, i).sym_font != font) return true;
    // Steps by whole characters; the minimum of 1 keeps the loop moving even if a length of 0
    // comes back.
    i += std::max<std::size_t>(1, utf8_at(p.text, i).second);
  }
  return false;
}

// Null both when there is no object at the offset and when the object is of another kind.
const InlineObject::Ruby* ruby_at(const Paragraph& p, std::uint64_t off) {
  const InlineObject* obj = p.object_at(static_cast<std::size_t>(off));
  return obj ? obj->as<InlineObject::Ruby>() : nullptr;
}

bool same_paragraph(const Pos& a, const Pos& b) { return a.story == b.story && a.path == b.path; }

SessionError no_paragraph_error() { return SessionError::failed("no paragraph at the selection"); }

// For size 5 over base size 10.5 with offset 0, the raise is 1 + 8.4 = 9.4 points.
float raise_for(float size, float base_size, float offset) {
  return std::clamp(0.2f * size + 0.8f * base_size + offset, 0.0f, kMaxPoints);
}

// Inverts raise_for, rounding to a tenth to hide float noise: 9.4 − 8.4 − 1 gives 0. A raise that
// was clamped does not return the offset that was asked for; at those sizes an offset of −20 is
// stored as raise 0 and reads back as −9.4.
double offset_for(const InlineObject::Ruby& r, float base_size) {
  const double raw = static_cast<double>(r.raise) - 0.8 * base_size - 0.2 * r.size;
  return std::round(10.0 * raw) / 10.0;
}

}  // namespace

// Returns the marker's start, whether the caret touches it on either side or the selection covers
// exactly that marker. Between two adjacent guides the one after the caret wins. A larger
// selection that merely contains a guide does not count.
std::optional<Pos> phonetic_guide_at_selection(const Session& s) {
  auto [start, end] = s.state().selection.ordered();
  if (!same_paragraph(start, end)) return std::nullopt;
  const Paragraph* p = s.state().document.paragraph_at(start);
  if (!p) return std::nullopt;
  if (start.off == end.off) {
    if (ruby_at(*p, start.off)) return start;
    // The length check comes first because offsets are unsigned and the subtraction would wrap
    // near the start of a paragraph.
    if (start.off >= kMarkerBytes && ruby_at(*p, start.off - kMarkerBytes)) {
      return Pos{start.story, start.path, start.off - kMarkerBytes};
    }
    return std::nullopt;
  }
  if (end.off - start.off == kMarkerBytes && ruby_at(*p, start.off)) return start;
  return std::nullopt;
}

float font_size_at(const Session& s, const Pos& pos) {
  const Paragraph* p = s.state().document.paragraph_at(pos);
  if (!p) return 10.5f;
  const CharProps& run = run_props_at(*p, static_cast<std::size_t>(pos.off));
  return s.state().document.styles->resolved_char_props(p->props->style, nullptr, run).size;
}

JsonValue phonetic_guide_state(const Session& s) {
  if (auto at = phonetic_guide_at_selection(s)) {
    const InlineObject::Ruby& r = *ruby_at(*s.state().document.paragraph_at(*at), at->off);
    // Prefers the base size stored with the guide, since the raise was computed from it; the
    // marker's own run is measured only when none is stored.
    const float base = r.base_size > 0 ? r.base_size : font_size_at(s, *at);
    return JsonValue{{"base", r.base},
                     {"ruby", r.ruby},
                     {"align", std::string(enum_name(r.align))},
                     {"size", r.size},
                     {"offset", offset_for(r, base)},
                     {"existing", true}};
  }
  auto [start, end] = s.state().selection.ordered();
  const std::string base = same_paragraph(start, end) ? cleaned(s.selection_text()) : std::string();
  // Proposes values for a guide that does not exist yet. The size is half the whole-point base
  // size, so 10.5 gives 5, and never less than 1; new_guide uses the same formula when no size is
  // given.
  return JsonValue{{"base", base},
                   {"ruby", ""},
                   {"align", "center"},
                   {"size", std::max(1.0f, std::floor(font_size_at(s, start)) * 0.5f)},
                   {"offset", 0.0},
                   {"existing", false}};
}

namespace {

struct PhoneticArgs {
  std::string ruby;
  std::optional<RubyAlign> align;
  std::optional<float> size;
  std::optional<float> offset;
};

std::expected<PhoneticArgs, SessionError> read_phonetic_args(const JsonValue& args) {
  PhoneticArgs out;
  const JsonValue& ruby = arg(args, "ruby");
  if (ruby.is_string()) {
    // Control characters go before trimming, so text made only of tabs or spaces ends up empty,
    // which the setter treats like null: a request to remove the guide.
    out.ruby = std::string(trim_unicode_space(cleaned(ruby.get<std::string>())));
  } else if (!ruby.is_null()) {
    return std::unexpected(SessionError::bad_params("`ruby` must be a string or null"));
  }
  if (const JsonValue& align = arg(args, "align"); align.is_string()) {
    const std::string name = align.get<std::string>();
    out.align = ruby_align_from_name(name);
    if (!out.align) return std::unexpected(SessionError::bad_params("unknown alignment `" + name + "`"));
  }
  if (auto size = arg_points(args, "size")) out.size = std::clamp(*size, 1.0f, kMaxPoints);
  if (auto offset = arg_points(args, "offset")) out.offset = std::clamp(*offset, -kMaxPoints, kMaxPoints);
  return out;
}

// All checks come before the first edit, so a refused selection leaves the document as it was.
std::expected<void, SessionError> new_guide(Session& s, const PhoneticArgs& a) {
  auto [start, end] = s.state().selection.ordered();
  if (start == end || !same_paragraph(start, end)) {
    return std::unexpected(SessionError::failed("select the text, within one paragraph, to set a phonetic guide over"));
  }
  const Paragraph* p = s.state().document.paragraph_at(start);
  if (!p) return std::unexpected(no_paragraph_error());
  const std::size_t from = static_cast<std::size_t>(start.off), to = static_cast<std::size_t>(end.off);
  std::string base;
  // Offsets past the end or in the middle of a character leave `base` empty, and the check below
  // then refuses them together with text that holds objects or controls.
  if (to <= p->text.size() && utf8_boundary(p->text, from) && utf8_boundary(p->text, to)) {
    base = p->text.substr(from, to - from);
  }
  if (base.empty() || text_has_control_or_object(base)) {
    return std::unexpected(SessionError::failed("a phonetic guide goes over plain text (no objects, tabs or breaks)"));
  }
  if (utf8_count(base) > kMaxChars) {
    return std::unexpected(SessionError::failed("a phonetic guide covers at most 255 characters"));
  }
  // The marker takes the formatting of the first selected character. A symbol font is kept only if
  // the whole selection shares it, since it would otherwise apply to text that never had it. This
  // copy and the base size have to be taken before the deletion, while the paragraph still holds
  // the text.
  CharProps marker = run_props_at(*p, from);
  if (symbol_font_differs(*p, from, to, marker.sym_font)) marker.sym_font.reset();
  const float base_size = font_size_at(s, start);
  InlineObject::Ruby r;
  r.base = base;
  r.ruby = a.ruby;
  r.align = a.align.value_or(RubyAlign::Center);
  r.size = a.size.value_or(std::max(1.0f, std::floor(base_size) * 0.5f));
  r.raise = raise_for(r.size, base_size, a.offset.value_or(0.0f));
  r.base_size = base_size;
  auto at = s.state().document.delete_range(start, end);
  if (!at) return std::unexpected(SessionError::from_edit(at.error()));
  auto after = s.state().document.insert_object(*at, InlineObject(std::move(r)), marker);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection{*at, *after};
  return {};
}

std::expected<void, SessionError> change_guide(Session& s, const Pos& at, const PhoneticArgs& a) {
  auto para = s.state().document.paragraph_at_or_err(at);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  const float measured = font_size_at(s, at);
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
  auto* r = obj ? obj->as<InlineObject::Ruby>() : nullptr;
  if (!r) return std::unexpected(SessionError::failed("no phonetic guide at the selection"));
  const float base_size = r->base_size > 0 ? r->base_size : measured;
  // With no new offset, the current one is recovered from the old size, so this has to run before
  // the size is overwritten. For base 10.5, size 5 and raise 9.4 the offset is 0, and changing the
  // size to 6 then gives a raise of 1.2 + 8.4 = 9.6.
  const float offset = a.offset.value_or(r->raise - 0.8f * base_size - 0.2f * r->size);
  r->ruby = a.ruby;
  if (a.align) r->align = *a.align;
  if (a.size) r->size = *a.size;
  r->raise = raise_for(r->size, base_size, offset);
  r->base_size = base_size;
  (*para)->renew_rev();
  // Covers exactly the marker, which lets the state query that follows find this guide again.
  s.state().selection = Selection{at, Pos{at.story, at.path, at.off + kMarkerBytes}};
  return {};
}

std::expected<void, SessionError> remove_guide(Session& s, const Pos& at) {
  const Paragraph* p = s.state().document.paragraph_at(at);
  const InlineObject::Ruby* r = p ? ruby_at(*p, at.off) : nullptr;
  if (!r) return std::unexpected(SessionError::failed("no phonetic guide at the selection"));
  // Text and formatting are copied out first because deleting the marker destroys the object they
  // come from. The whole base text returns with the marker's formatting.
  const std::string base = r->base;
  const CharProps props = run_props_at(*p, static_cast<std::size_t>(at.off));
  auto from = s.state().document.delete_range(at, Pos{at.story, at.path, at.off + kMarkerBytes});
  if (!from) return std::unexpected(SessionError::from_edit(from.error()));
  auto after = s.state().document.insert_text(*from, base, props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection{*from, *after};
  return {};
}

Result set_phonetic_guide(Session& s, const JsonValue& args) {
  // Leaving `ruby` out changes nothing in the document: it asks the UI to open the dialog and
  // returns the values to fill it with. A null `ruby` is present, so it passes on to removal.
  if (!args.is_object() || !args.contains("ruby")) {
    s.state().ui_requests.push_back(JsonValue{{"open", "phonetic"}});
    return phonetic_guide_state(s);
  }
  auto a = read_phonetic_args(args);
  if (!a) return std::unexpected(a.error());
  const std::optional<Pos> at = phonetic_guide_at_selection(s);
  std::expected<void, SessionError> done;
  // Without a guide, empty text has nothing to remove and is an error. With one, text changes it
  // and empty text removes it, so guides are never nested by this command.
  if (!at) {
    if (a->ruby.empty()) return std::unexpected(SessionError::failed("no phonetic guide at the selection"));
    done = new_guide(s, *a);
  } else if (!a->ruby.empty()) {
    done = change_guide(s, *at, *a);
  } else {
    done = remove_guide(s, *at);
  }
  if (!done) return std::unexpected(done.error());
  return phonetic_guide_state(s);
}

}  // namespace

// The argument description marks `ruby` as optional because its absence has a meaning of its own
// in the handler, distinct from null.
void register_phonetic_command(std::vector<CommandSpec>& out) {
  out.push_back({"format.phonetic", "Phonetic Guide", "Home › Font", "",
                 R"({"ruby"?: string | null, "align"?: "center|distributeLetter|distributeSpace|left|right|rightVertical", "size"?: number, "offset"?: number})",
                 nullptr, set_phonetic_guide, true});
}

}  // namespace tavix::word
