// The shared operations of the content-control commands and the insertion
// of a new control.
#include <algorithm>
#include <charconv>
#include <set>
#include <variant>

#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/controls.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Counts the characters kept, not bytes.
constexpr std::size_t kControlTextMax = 1024;
constexpr std::size_t kControlListMax = 1000;

template <class K>
bool controls_kind_is(const ControlKind& k) {
  return std::holds_alternative<K>(k.v);
}

bool controls_content_locked(ControlLock l) {
  return l == ControlLock::ContentLocked || l == ControlLock::SdtContentLocked;
}

// Moves within one paragraph only; the path stays the same and the result is not checked against
// the text length.
Pos controls_shift(const Pos& p, std::int64_t by) {
  return {p.story, p.path, static_cast<std::uint64_t>(static_cast<std::int64_t>(p.off) + by)};
}

// Tells whether a start marker sits exactly at p, which control_at may not report as being inside
// that control.
bool controls_object_is_start(const Document& doc, const Pos& p) {
  const Paragraph* para = doc.paragraph_at(p);
  const InlineObject* o = para ? para->object_at(p.off) : nullptr;
  return o && o->is<InlineObject::ControlStart>();
}

bool controls_object_is_end(const Document& doc, const Pos& p) {
  const Paragraph* para = doc.paragraph_at(p);
  const InlineObject* o = para ? para->object_at(p.off) : nullptr;
  return o && o->is<InlineObject::ControlEnd>();
}

// The properties of the run holding the offset (the first run whose end lies
// beyond it), else the paragraph mark's.
CharProps controls_run_props_at(const Paragraph& p, std::uint64_t off) {
  std::uint64_t end = 0;
  for (const Run& r : p.runs) {
    end += r.len;
    if (end > off) return r.props.get();
  }
  return p.mark.get();
}

// Passes over zero-length runs, which format no text. An empty paragraph falls back to its mark.
CharProps controls_first_run_props(const Paragraph& p) {
  for (const Run& r : p.runs) {
    if (r.len != 0) return r.props.get();
  }
  return p.mark.get();
}

// Gathers the ids in use across all stories, then tries upwards from 1,000,000 plus their count.
// With three ids in use it tries 1,000,003 first and goes on to 1,000,004 if that one is taken.
std::int64_t controls_new_id(const Document& doc) {
  std::set<std::int64_t> ids;
  for (StoryRef story : doc.story_list()) {
    doc.visit_controls(story, [&ids](const ContentControl& c) {
      if (c.id) ids.insert(*c.id);
    });
  }
  std::int64_t id = 1'000'000 + static_cast<std::int64_t>(ids.size());
  while (ids.contains(id)) ++id;
  return id;
}

InlineObject controls_start_marker(ContentControl c) {
  return InlineObject::ControlStart{Boxed<ContentControl>::make(std::move(c))};
}

SessionError controls_edit_error(const EditError& e) { return SessionError::from_edit(e); }

}  // namespace

// Drops control characters, tabs and line breaks among them, and U+FFFC, the character that stands
// for an embedded object. Dropped characters don't count towards the limit.
std::string clean_control_text(std::string_view text) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < kControlTextMax;) {
    const auto [c, len] = utf8_at(text, i);
    if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC)) {
      out.append(text.substr(i, len));
      ++kept;
    }
    // Steps at least one byte, so the loop ends even if the decoder reports a length of zero.
    i += len == 0 ? 1 : len;
  }
  return out;
}

// Takes plain strings or objects with a string "display". Other entries, and those whose display
// text is empty after cleaning, are left out without an error; input that is not an array gives an
// empty list.
std::vector<ListItem> parse_list_items(const JsonValue& array) {
  std::vector<ListItem> out;
  if (!array.is_array()) return out;
  std::size_t seen = 0;
  for (const JsonValue& e : array) {
    // Counts entries read, not entries kept, so skipped ones use up the limit too.
    if (seen++ == kControlListMax) break;
    ListItem item;
    if (e.is_string()) {
      item.display = clean_control_text(e.get<std::string>());
      item.value = item.display;
    } else if (e.is_object() && e.contains("display") && e["display"].is_string()) {
      item.display = clean_control_text(e["display"].get<std::string>());
      const auto v = e.find("value");
      // A missing or non-string value falls back to the display text, while a value given as an
      // empty string stays empty.
      item.value = v != e.end() && v->is_string() ? clean_control_text(v->get<std::string>()) : item.display;
    } else {
      continue;
    }
    if (!item.display.empty()) out.push_back(std::move(item));
  }
  return out;
}

// Only two kinds have a result name that differs from their own type name.
std::string_view control_kind_result_name(const ControlKind& kind) {
  if (controls_kind_is<ControlKind::Text>(kind)) return "plainText";
  if (controls_kind_is<ControlKind::Gallery>(kind)) return "buildingBlock";
  return kind.type_name();
}

// May return an empty string, for kinds that have no prompt; callers that insert it have to allow
// for that.
std::string control_prompt(const ContentControl& c) {
  if (!c.placeholder_text.empty()) return c.placeholder_text;
  return ContentControl::make(c.kind).placeholder_text;
}

// A "control" name decides alone: if it matches nothing the call fails and does not go on to the
// position. Without a name, the "at" position is used, or the selection's focus if that is absent
// or can't be parsed.
std::expected<ControlRange, SessionError> resolve_target_control(Session& s, const JsonValue& args) {
  const Document& doc = s.state().document;
  if (const JsonValue& name_arg = arg(args, "control"); name_arg.is_string()) {
    const std::string name = name_arg.get<std::string>();
    // The story with the focus is searched before the body, so a name used in both finds the
    // nearer control. If neither has it, the error comes from the last story searched.
    std::vector<StoryRef> stories{s.state().selection.focus.story};
    if (!s.state().selection.focus.story.is_body()) stories.push_back(StoryRef::body());
    std::string missing;
    for (StoryRef story : stories) {
      auto found = control_by_name(doc.story_controls(story), name);
      if (found) return std::move(*found);
      missing = std::move(found.error());
    }
    return std::unexpected(SessionError::failed(missing));
  }
  const Pos at = parse_pos_param(arg(args, "at")).value_or(s.state().selection.focus);
  std::optional<ControlRange> found = doc.control_at(at);
  // A position on a marker still counts as its control. With the start marker at 10 and the end
  // marker at 20, position 10 is retried at 13 and position 23 at 20. The test for an offset above
  // 2 keeps the step back from going below zero.
  if (!found && controls_object_is_start(doc, at)) found = doc.control_at(controls_shift(at, 3));
  if (!found && at.off > 2 && controls_object_is_end(doc, controls_shift(at, -3))) {
    found = doc.control_at(controls_shift(at, -3));
  }
  if (!found) return std::unexpected(SessionError::not_available("the selection isn't in a content control"));
  return std::move(*found);
}

// Clears what lies between the markers and puts the text there, leaving both markers in place.
// Returns the position just after the new text: 13 plus 5 bytes gives 18. The caller's range is
// not updated, so its end is out of date once the length changes.
std::expected<Pos, SessionError> replace_control_content(Session& s, const ControlRange& c, std::string_view text,
                                                         const CharProps& props) {
  const Pos inner = c.inner_start();
  if (auto r = s.state().document.delete_range(inner, c.end); !r) return std::unexpected(controls_edit_error(r.error()));
  if (text.empty()) return inner;
  auto r = s.state().document.insert_text(inner, text, props);
  if (!r) return std::unexpected(controls_edit_error(r.error()));
  return controls_shift(inner, static_cast<std::int64_t>(text.size()));
}

// Accepts exactly ten characters once outer spaces are trimmed, so "2024-2-3" fails on length and
// "2024-02-30" on the day check. Year 0 is refused as well.
std::optional<CivilDate> parse_date_ymd(std::string_view text) {
  text = trim_unicode_space(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto digits = [&](std::size_t from, std::size_t len) -> std::optional<std::uint32_t> {
    std::uint32_t v = 0;
    for (std::size_t i = from; i < from + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      v = v * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    return v;
  };
  const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By this rule 2000 and 2024 are leap years and 1900 is not.
  const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
  // The month was checked to be 1 to 12 above, which keeps the table index in range.
  const std::uint32_t last = kDays[*m - 1] + (*m == 2 && leap ? 1 : 0);
  if (*d > last) return std::nullopt;
  return CivilDate{*y, *m, *d};
}

// Pads with zeros to the form that parse_date_ymd reads, so year 987 becomes "0987". A number
// wider than its field is written in full.
std::string date_ymd_text(const CivilDate& d) {
  std::string out;
  const auto put = [&out](std::uint64_t v, int width) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (int pad = width - static_cast<int>(r.ptr - buf); pad > 0; --pad) out += '0';
    out.append(buf, r.ptr);
  };
  put(static_cast<std::uint64_t>(d.year), 4);
  out += '-';
  put(d.month, 2);
  out += '-';
  put(d.day, 2);
  return out;
}

// A control's date has no time of day, so the time fields are passed as zero.
std::string format_control_date(std::string_view format, const CivilDate& d) {
  return format_date_time(format, d.year, d.month, d.day, 0, 0, 0, civil_day_number(d.year, d.month, d.day));
}

// Builds the common keys first; the visit at the end adds those that only some kinds have.
JsonValue control_description(const Session& s, const ControlRange& c) {
  const ContentControl& cc = c.control;
  JsonValue o = JsonValue::object();
  o["type"] = std::string(control_kind_result_name(cc.kind));
  o["title"] = cc.title;
  o["tag"] = cc.tag;
  o["id"] = cc.id ? JsonValue(*cc.id) : JsonValue(nullptr);
  o["lockDelete"] = cc.lock == ControlLock::SdtLocked || cc.lock == ControlLock::SdtContentLocked;
  o["lockEdit"] = controls_content_locked(cc.lock);
  o["temporary"] = cc.temporary;
  o["block"] = cc.block;
  o["showingPlaceholder"] = cc.showing_placeholder;
  o["placeholder"] = control_prompt(cc);
  // A prompt is not content: while it shows, the text is reported as empty and the prompt appears
  // only under "placeholder".
  o["text"] = cc.showing_placeholder ? std::string() : s.state().document.control_text(c);
  o["start"] = pos_to_json(c.start);
  o["end"] = pos_to_json(c.end);
  const auto one_char = [](char32_t ch) {
    std::string t;
    append_utf8(t, ch);
    return t;
  };
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ControlKind::Text>) {
          o["multiLine"] = k.multi_line;
        } else if constexpr (std::is_same_v<K, ControlKind::CheckBox>) {
          o["checked"] = k.checked;
          o["checkedSymbol"] = one_char(k.checked_char);
          o["uncheckedSymbol"] = one_char(k.unchecked_char);
        } else if constexpr (std::is_same_v<K, ControlKind::ComboBox> || std::is_same_v<K, ControlKind::DropDown>) {
          o["items"] = list_item_entries(k.items);
          o["value"] = k.last_value;
        } else if constexpr (std::is_same_v<K, ControlKind::Date>) {
          // The stored value may carry a time, as in "2024-05-01T00:00:00Z", of which the first
          // ten bytes are reported. A value that is shorter, or that would be cut inside a
          // character, gives an empty date.
          const bool whole = k.full_date.size() >= 10 && utf8_boundary(k.full_date, 10);
          o["date"] = whole ? k.full_date.substr(0, 10) : std::string();
          o["format"] = k.format;
        }
      },
      cc.kind.v);
  return o;
}

// Reads the arguments and checks the surroundings before the first edit, so bad parameters, a
// locked control or too deep nesting leave the document unchanged. It then takes one of two ways:
// inline, inside one paragraph, or block, around whole paragraphs.
CommandResult insert_content_control(Session& s, const JsonValue& args, ControlKind kind) {
  Document& doc = s.state().document;
  ContentControl c = ContentControl::make(std::move(kind));
  c.id = controls_new_id(doc);
  if (auto t = optional_text(args, "title")) c.title = clean_control_text(*t);
  if (auto t = optional_text(args, "tag")) c.tag = clean_control_text(*t);
  std::optional<CivilDate> date;
  if (auto* list = std::get_if<ControlKind::ComboBox>(&c.kind.v)) {
    // Without an array the kind keeps the items it was made with; an empty array clears them.
    if (arg(args, "items").is_array()) list->items = parse_list_items(arg(args, "items"));
  } else if (auto* drop = std::get_if<ControlKind::DropDown>(&c.kind.v)) {
    if (arg(args, "items").is_array()) drop->items = parse_list_items(arg(args, "items"));
  } else if (auto* box = std::get_if<ControlKind::CheckBox>(&c.kind.v)) {
    box->checked = arg_true(args, "checked");
  } else if (auto* d = std::get_if<ControlKind::Date>(&c.kind.v)) {
    if (auto f = optional_text(args, "format")) {
      std::string cleaned = clean_control_text(*f);
      // A format of nothing but spaces is ignored, and the kind's own format stays.
      if (!trim_unicode_space(cleaned).empty()) d->format = std::move(cleaned);
    }
    if (auto text = optional_text(args, "date")) {
      date = parse_date_ymd(*text);
      if (!date) return std::unexpected(SessionError::bad_params("date: YYYY-MM-DD"));
    }
  }

  const auto [start, end] = s.state().selection.ordered();
  const Paragraph* first_para = doc.paragraph_at(start);
  if (start.story != end.story || !first_para || !doc.paragraph_at(end)) {
    return std::unexpected(SessionError::failed("no paragraph at the selection"));
  }
  if (const std::optional<ControlRange> around = doc.control_at(start)) {
    if (controls_content_locked(around->control.lock)) {
      return std::unexpected(s.fail_with_notice(std::string(kControlContentsLocked)));
    }
    // The new control sits one level below the one around it, so that level has to be under the
    // limit as well.
    if (around->level + 1 >= kMaxControlNesting) {
      return std::unexpected(s.fail_with_notice(std::string(kControlNestedTooDeep)));
    }
  }

  const bool rich = controls_kind_is<ControlKind::RichText>(c.kind);
  const bool repeating = controls_kind_is<ControlKind::RepeatingSection>(c.kind);
  const bool same_para = start.path == end.path;
  // True only if the selection runs from the first to the last byte of a paragraph that has text.
  const bool whole_para = same_para && start.off == 0 && !first_para->text.empty() && end.off == first_para->text.size();
  // Rich text turns into a block when it spans paragraphs or takes in one completely. Plain text
  // stays inline even then.
  const bool block = controls_kind_is<ControlKind::Gallery>(c.kind) || repeating || (rich && (!same_para || whole_para));

  if (!block) {
    // Taken before any edit, while first_para and the offset still match the text.
    const CharProps marker = strip_placeholder_style(*doc.styles, controls_run_props_at(*first_para, start.off));
    // Only these kinds can keep the selected text as their content. For the others, and for a
    // plain text or picture control across several paragraphs, the selection is deleted below and
    // new content takes its place.
    const bool wraps = same_para && start.off != end.off &&
                       (rich || controls_kind_is<ControlKind::Text>(c.kind) ||
                        controls_kind_is<ControlKind::Picture>(c.kind));
    if (wraps) {
      // The end marker goes in first, because inserting at the start would shift the end offset.
      if (auto r = doc.insert_object(end, InlineObject::ControlEnd{}, marker); !r) {
        return std::unexpected(controls_edit_error(r.error()));
      }
      if (auto r = doc.insert_object(start, controls_start_marker(std::move(c)), marker); !r) {
        return std::unexpected(controls_edit_error(r.error()));
      }
      // The start marker pushed the text along by three bytes: a selection from 4 to 9 becomes 7
      // to 12, again just the content without its markers.
      s.state().selection = Selection{controls_shift(start, 3), controls_shift(end, 3)};
      s.state().goal_x.reset();
      return s.selection_value();
    }
    auto deleted = s.delete_selection();
    if (!deleted) return std::unexpected(deleted.error());
    // Deleting may leave the caret where block controls don't allow content, so the position is
    // adjusted before the marker goes in.
    const Pos at = doc.adjust_pos_for_block_controls(*deleted);
    std::string content;
    CharProps content_props = marker;
    if (const auto* box = std::get_if<ControlKind::CheckBox>(&c.kind.v)) {
      append_utf8(content, box->checked ? box->checked_char : box->unchecked_char);
    } else if (auto* d = std::get_if<ControlKind::Date>(&c.kind.v); d && date) {
      // Stored as midnight with a "Z" suffix; control_description reads the date back from the
      // first ten characters.
      d->full_date = date_ymd_text(*date) + "T00:00:00Z";
      content = format_control_date(d->format, *date);
    } else {
      // The flag and the prompt must be settled here, since c is moved into the start marker just
      // below.
      c.showing_placeholder = true;
      content = control_prompt(c);
      content_props = placeholder_props(doc, marker);
    }
    if (auto r = doc.insert_object(at, controls_start_marker(std::move(c)), marker); !r) {
      return std::unexpected(controls_edit_error(r.error()));
    }
    const Pos inner = controls_shift(at, 3);
    if (!content.empty()) {
      if (auto r = doc.insert_text(inner, content, content_props); !r) {
        return std::unexpected(controls_edit_error(r.error()));
      }
    }
    // Offsets count bytes: with the start marker at 4 and five bytes of content, the content
    // begins at 7 and the end marker goes in at 12.
    const Pos end_at = controls_shift(inner, static_cast<std::int64_t>(content.size()));
    if (auto r = doc.insert_object(end_at, InlineObject::ControlEnd{}, marker); !r) {
      return std::unexpected(controls_edit_error(r.error()));
    }
    s.state().selection = Selection::collapsed_at(inner);
    s.state().goal_x.reset();
    return s.selection_value();
  }

  // Block mode: the control spans whole paragraphs of one container.
  c.block = true;
  // Paragraphs share a container when their paths differ at most in the last index, such as {2, 0,
  // 1} and {2, 0, 4}. The check for an empty path must come first, because end() - 1 needs an
  // element.
  const bool same_container = !start.path.empty() && start.path.size() == end.path.size() &&
                              std::equal(start.path.begin(), start.path.end() - 1, end.path.begin());
  const Pos first{start.story, start.path, 0};
  // If the selection ends in another container, only the paragraph it starts in is wrapped.
  const IndexPath last_path = same_container ? end.path : start.path;
  std::optional<ContentControl> item;
  if (repeating) {
    // A repeating section never goes in bare: its content is wrapped in one item control, so two
    // pairs of markers are needed.
    item = ContentControl::make(ControlKind{ControlKind::RepeatingSectionItem{}});
    item->block = true;
    item->id = *c.id + 1;
  }
  const CharProps start_props = strip_placeholder_style(*doc.styles, controls_first_run_props(*first_para));
  const std::string prompt = control_prompt(c);
  // Only a single empty paragraph gets the prompt; text that is already there becomes the content.
  if (last_path == start.path && first_para->text.empty() && !prompt.empty()) {
    c.showing_placeholder = true;
    if (auto r = doc.insert_text(first, prompt, placeholder_props(doc, start_props)); !r) {
      return std::unexpected(controls_edit_error(r.error()));
    }
  }
  // Looked up after the prompt went in, so that its size includes the prompt and the end marker
  // lands behind it.
  const Paragraph* last_para = doc.paragraph_at(Pos{start.story, last_path, 0});
  if (!last_para) return std::unexpected(SessionError::failed("no paragraph at the selection"));
  const CharProps end_props = last_para->char_props_at(last_para->text.size());
  Pos last_end{start.story, last_path, last_para->text.size()};
  if (item) {
    // The item's end marker goes before the section's, so that the inner control closes first.
    if (auto r = doc.insert_object(last_end, InlineObject::ControlEnd{}, end_props); !r) {
      return std::unexpected(controls_edit_error(r.error()));
    }
    last_end = controls_shift(last_end, 3);
  }
  if (auto r = doc.insert_object(last_end, InlineObject::ControlEnd{}, end_props); !r) {
    return std::unexpected(controls_edit_error(r.error()));
  }
  // Start markers come after the end markers: in a single paragraph they would otherwise shift the
  // offset worked out for the end.
  if (auto r = doc.insert_object(first, controls_start_marker(std::move(c)), start_props); !r) {
    return std::unexpected(controls_edit_error(r.error()));
  }
  std::uint64_t caret = 3;
  if (item) {
    // Offset 3 is just behind the section's own start marker, which makes the item the inner
    // control.
    if (auto r = doc.insert_object(controls_shift(first, 3), controls_start_marker(std::move(*item)), start_props); !r) {
      return std::unexpected(controls_edit_error(r.error()));
    }
    caret = 6;
  }
  // The caret lands on the first byte of content, past one marker (3) or two (6).
  s.state().selection = Selection::collapsed_at(Pos{start.story, start.path, caret});
  s.state().goal_x.reset();
  return s.selection_value();
}

}  // namespace tavix::word
