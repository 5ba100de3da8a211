// Change case and the formatting report of the selection.
//
// Change case rewrites the characters in place in their runs, so their
// formatting stays; text already marked deleted is never touched. With
// change tracking on the old characters become a tracked deletion and the
// new ones a tracked insertion right after them, except inside the user's
// own tracked insertion, which is rewritten directly.
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "word/engine/char_format.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/format_commands.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/detail/support.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/engine/typed_door.h"

namespace tavix::word::format_cmd {

namespace {

using Result = CommandResult;

// Returns a string because a full case mapping can yield more than one character, as "ß" becomes
// "SS", or a different number of bytes. change_case therefore compares and replaces text, not
// single code points.
std::string map_full(char32_t c, bool upper) { return full_case_map(c, upper); }

bool is_lower_letter(char32_t c) { return (c >= 'a' && c <= 'z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool is_upper_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_alpha(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
// Narrower than is_alpha: this accepts the letter categories only, while the Alphabetic property
// also takes in signs such as Roman numeral characters. The sigma rule uses this one; the
// capitalising rules use is_alpha.
bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

// The characters between the offsets, leaving out runs marked deleted.
std::vector<CharPosition> visible_char_positions(const Paragraph& p, std::size_t from, std::size_t to) {
  std::vector<CharPosition> out;
  std::size_t run_start = 0;
  for (const Run& run : p.runs) {
    const std::size_t run_end = run_start + static_cast<std::size_t>(run.len);
    // Skipping deleted runs makes the visible characters on both sides neighbours in the list, so
    // the sigma, title and sentence rules read across a tracked deletion as if it were gone.
    if (!run.props->del && run_end > from && run_start < to) {
      std::size_t i = std::max(run_start, from);
      const std::size_t e = std::min(run_end, to);
      while (i < e) {
        auto [c, len] = utf8_at(p.text, i);
        // A decode of zero length would never advance i, so the scan of this run stops.
        if (len == 0) break;
        out.push_back({i, c});
        i += len;
      }
    }
    run_start = run_end;
  }
  return out;
}

// The lower-case mapping, with a capital sigma written final after a letter
// and before no letter.
std::string lowercase_char(const std::vector<CharPosition>& chars, std::size_t i) {
  const char32_t c = chars[i].c;
  if (c == U'\u03A3') {
    // Neighbours come from the visible list, and the list's ends count as no letter: in "ΟΔΟΣ" the
    // last sigma has a letter before and none after, and becomes "ς".
    const bool before = i > 0 && is_letter(chars[i - 1].c);
    const bool after = i + 1 < chars.size() && is_letter(chars[i + 1].c);
    if (before && !after) return "\u03C2";
  }
  return map_full(c, false);
}

// Finds the run that covers a byte offset. On a boundary the later run wins: with runs of 3 and 4
// bytes, offset 3 gives index 1, and offset 7 gives none. Runs of zero length are never chosen.
std::optional<std::size_t> run_index_at(const Paragraph& p, std::size_t off) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    if (off < pos + p.runs[i].len) return i;
    pos += static_cast<std::size_t>(p.runs[i].len);
  }
  return std::nullopt;
}

// One replacement: the byte range in the paragraph as it was before any edit, the new text, and
// the index of the run whose properties the new text takes.
struct Edit {
  std::size_t start, end;
  std::string text;
  std::optional<std::size_t> run;
};

// Where an edit was, in old offsets, and how many bytes stand there afterwards. For a tracked edit
// that is the old and the new text together.
struct MapEntry {
  std::size_t start, end, len;
};

// Carries an old offset over to the edited paragraph; the entries must be in ascending order. With
// one entry 4 to 8 of length 8, offset 4 stays, 6 lies inside and goes to 4 + 8 = 12, and 8 is
// shifted by 4, also to 12.
std::uint64_t map_offset(std::uint64_t off, const std::vector<MapEntry>& map) {
  std::int64_t shift = 0;
  std::optional<std::uint64_t> inside;
  for (const MapEntry& m : map) {
    if (m.end <= off) {
      shift += static_cast<std::int64_t>(m.len) - static_cast<std::int64_t>(m.end - m.start);
    } else if (m.start < off) {
      inside = static_cast<std::uint64_t>(static_cast<std::int64_t>(m.start) + shift) + m.len;
      break;
    }
  }
  if (inside) return *inside;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(off) + shift);
}

}  // namespace

// Works paragraph by paragraph: it gathers the visible characters, builds edits for those that
// change, applies them, then moves the selection ends. Offsets are local to a paragraph, so
// editing one does not disturb the next. An error part way leaves earlier edits in place.
Result change_case(Session& s, const JsonValue& args) {
  auto [start, end] = s.state().selection.ordered();
  if (start == end) {
    // A bare caret acts on the word around it. Without one there is nothing to do, as case has no
    // pending form to keep for later typing.
    auto target = format_target_range(s);
    if (!target) return s.selection_value();
    start = target->first;
    end = target->second;
  }
  if (start == end) return s.selection_value();
  // Checked before the first edit, so a refusal leaves the text untouched.
  if (auto locked = check_controls_editable(s, start, end); !locked) return std::unexpected(locked.error());
  const std::vector<IndexPath> paths = s.state().document.paragraphs_in_range(start, end);
  auto piece_of = [&](const IndexPath& path, const Paragraph& p) {
    // Only the first and last paragraphs are cut by the selection; the others are taken whole. The
    // clamps keep the piece within the text and never reversed.
    const std::size_t from = path == start.path ? static_cast<std::size_t>(std::min<std::uint64_t>(start.off, p.text.size())) : 0;
    const std::size_t to = path == end.path ? static_cast<std::size_t>(std::min<std::uint64_t>(end.off, p.text.size())) : p.text.size();
    return std::pair{from, std::max(from, to)};
  };
  std::string mode;
  // A given string is used unchecked; one that matches no named branch below is handled as
  // sentence case.
  if (const JsonValue& m = arg(args, "mode"); m.is_string()) {
    mode = m.get<std::string>();
  } else {
    std::string selected;
    bool first = true;
    for (const IndexPath& path : paths) {
      const std::optional<std::string> piece = selected_paragraph_text(s.state().document, path, start.story, start, end);
      if (!piece) continue;
      if (!first) selected += '\n';
      selected += *piece;
      first = false;
    }
    bool lower = false, upper = false;
    for (std::size_t i = 0; i < selected.size();) {
      const auto [c, len] = utf8_at(selected, i);
      if (len == 0) break;
      lower = lower || is_lower_letter(c);
      upper = upper || is_upper_letter(c);
      i += len;
    }
    // Without a mode, repeated calls step through the cases: "Hello" is mixed and becomes "hello",
    // which becomes "HELLO", which becomes "Hello" again. Text without cased letters takes
    // "upper".
    mode = lower && upper ? "lower" : (upper ? "title" : "upper");
  }
  const bool tracking = s.state().document.settings.track_changes;
  for (const IndexPath& path : paths) {
    const Pos at{start.story, path, 0};
    if (!s.state().document.paragraph_at(at)) continue;
    auto para = s.state().document.paragraph_at_or_err(at);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    Paragraph& p = **para;
    auto [from, to] = piece_of(path, p);
    const std::vector<CharPosition> chars = visible_char_positions(p, from, to);
    // The flag means that the next letter gets a capital. Title case starts with it set; sentence
    // case sets it only when the piece begins at the paragraph's start, so a piece from the middle
    // stays lower case up to the first end mark.
    bool flag = mode == "title" ? true : from == 0;
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char32_t c = chars[i].c;
      std::string rep;
      if (mode == "upper") {
        rep = map_full(c, true);
      } else if (mode == "lower") {
        rep = lowercase_char(chars, i);
      } else if (mode == "title") {
        // Only a letter uses up the flag, so an opening quote or bracket before the word does not
        // cost it its capital.
        if (flag && is_alpha(c)) {
          rep = map_full(c, true);
          flag = false;
        } else {
          rep = lowercase_char(chars, i);
        }
        // Only white space starts a new word, so "well-known" becomes "Well-known" and "don't"
        // becomes "Don't".
        if (is_unicode_space(c)) flag = true;
      } else if (mode == "toggle") {
        rep = is_upper_letter(c) ? lowercase_char(chars, i) : map_full(c, true);
      } else {
        if (flag && is_alpha(c)) {
          rep = map_full(c, true);
          flag = false;
        } else {
          rep = lowercase_char(chars, i);
        }
        if (c == '.' || c == '!' || c == '?') flag = true;
      }
      const std::size_t len = utf8_at(p.text, chars[i].off).second;
      // Characters already in the wanted case make no edit, so change tracking records only what
      // differs.
      if (rep == std::string_view(p.text).substr(chars[i].off, len)) continue;
      const auto run = run_index_at(p, chars[i].off);
      // Joins neighbouring changes: "abc" to "ABC" is one edit from 0 to 3. A run boundary splits
      // them, because each edit copies the properties of a single run.
      if (!edits.empty() && edits.back().end == chars[i].off && edits.back().run == run) {
        edits.back().end += len;
        edits.back().text += rep;
      } else {
        edits.push_back(Edit{chars[i].off, chars[i].off + len, std::move(rep), run});
      }
    }
    auto own_insertion = [&](const Edit& e) {
      if (!e.run) return false;
      const CharProps& props = *p.runs[*e.run].props;
      // The revision index is checked against the list before the author is read.
      if (!props.ins || *props.ins >= s.state().document.revisions.size()) return false;
      return s.state().document.revisions[*props.ins].author == s.user_name();
    };
    std::vector<bool> tracked(edits.size(), false);
    bool any_tracked = false;
    // Settled for all edits before the first is applied, while the run indexes still describe the
    // unedited paragraph.
    for (std::size_t i = 0; i < edits.size(); ++i) {
      tracked[i] = tracking && !own_insertion(edits[i]);
      any_tracked = any_tracked || tracked[i];
    }
    std::uint32_t del_rev = 0, ins_rev = 0;
    // All tracked edits of a paragraph share one deletion and one insertion id, requested only if
    // at least one edit needs them.
    if (any_tracked) {
      del_rev = s.revision_id(RevisionKind::remove);
      ins_rev = s.revision_id(RevisionKind::insert);
    }
    std::vector<MapEntry> map;
    // Runs from the last edit to the first, so the offsets and run indexes of the edits still to
    // come stay valid while the text behind them grows or its runs split.
    for (std::size_t k = edits.size(); k-- > 0;) {
      const Edit& e = edits[k];
      // Copied before the old text is marked, so the new text does not pick up the deletion mark.
      CharProps props = e.run ? *p.runs[*e.run].props : *p.mark;
      if (tracked[k]) {
        props.ins = ins_rev;
        props.del.reset();
        props.fmt_change.reset();
        if (auto r = p.format_range(e.start, e.end, [del_rev](CharProps& c) { c.del = del_rev; }); !r) {
          return std::unexpected(SessionError::from_edit(r.error()));
        }
        // Marking does not move any text, so e.end still points just after the old characters, and
        // the insertion lands behind them.
        if (auto r = p.insert_text(e.end, e.text, props); !r) return std::unexpected(SessionError::from_edit(r.error()));
        map.push_back({e.start, e.end, (e.end - e.start) + e.text.size()});
      } else if (e.text.size() == e.end - e.start) {
        // Equal byte length leaves all run lengths correct, so the bytes can be overwritten
        // directly.
        p.text.replace(e.start, e.text.size(), e.text);
        map.push_back({e.start, e.end, e.text.size()});
      } else {
        // When the byte length differs, as for "ı" (two bytes) to "I" (one), the runs must be
        // resized, so the text is removed and put back with the saved properties.
        if (auto r = p.delete_range(e.start, e.end); !r) return std::unexpected(SessionError::from_edit(r.error()));
        if (auto r = p.insert_text(e.start, e.text, props); !r) return std::unexpected(SessionError::from_edit(r.error()));
        map.push_back({e.start, e.end, e.text.size()});
      }
    }
    // The entries were pushed last to first; map_offset needs them ascending.
    std::reverse(map.begin(), map.end());
    p.renew_rev();
    // Both ends may lie in this paragraph. With tracking on, a selection of "hello" from 0 to 5
    // turned to upper case becomes 0 to 10, over the old and the new text.
    for (Pos* end_pos : {&s.state().selection.anchor, &s.state().selection.focus}) {
      if (end_pos->story == start.story && end_pos->path == path) end_pos->off = map_offset(end_pos->off, map);
    }
  }
  return s.selection_value();
}

namespace {

// The value every character shares, none where they differ.
template <class T, class F>
std::optional<T> shared(const std::vector<ResolvedChar>& list, F field) {
  // Needs a list with at least one entry, which selection_char_props provides. None is also the
  // result when the field is empty in all entries.
  std::optional<T> first = field(list.front());
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (std::optional<T>(field(list[i])) != first) return std::nullopt;
  }
  return first;
}

template <class F>
bool every(const std::vector<ResolvedChar>& list, F test) {
  for (const ResolvedChar& c : list) {
    if (!test(c)) return false;
  }
  return true;
}

}  // namespace

JsonValue formatting_state(const Session& s) { return formatting_state_json(formatting_at_selection(s)); }

Result state(Session& s, const JsonValue&) { return formatting_state(s); }

}  // namespace tavix::word::format_cmd

namespace tavix::word {

// Reduces the per-run entries to one report: flags are true only if all entries have them, values
// are given only if all agree. The toggles read the same list, so a reported bold is what makes
// format_bold without a value turn it off.
FormattingState formatting_at_selection(const Session& s) {
  const std::vector<ResolvedChar> list = selection_char_props(s);
  using format_cmd::shared;
  using format_cmd::every;
  FormattingState v;
  v.font = shared<std::string>(list, [](const ResolvedChar& c) { return c.font; });
  v.font_east_asia = shared<std::string>(list, [](const ResolvedChar& c) { return c.font_ea; });
  v.size = shared<double>(list, [](const ResolvedChar& c) { return static_cast<double>(c.size); });
  v.bold = every(list, [](const ResolvedChar& c) { return c.bold; });
  v.italic = every(list, [](const ResolvedChar& c) { return c.italic; });
  v.underline = every(list, [](const ResolvedChar& c) { return c.underline != Underline::None; });
  v.strike = every(list, [](const ResolvedChar& c) { return c.strike; });
  v.border = every(list, [](const ResolvedChar& c) { return c.border.has_value(); });
  v.subscript = every(list, [](const ResolvedChar& c) { return c.vert_align == VertAlign::Subscript; });
  v.superscript = every(list, [](const ResolvedChar& c) { return c.vert_align == VertAlign::Superscript; });
  v.small_caps = every(list, [](const ResolvedChar& c) { return c.small_caps; });
  v.caps = every(list, [](const ResolvedChar& c) { return c.caps; });
  v.hidden = every(list, [](const ResolvedChar& c) { return c.hidden; });
  v.spacing = shared<double>(list, [](const ResolvedChar& c) { return static_cast<double>(c.spacing); });
  v.kern = shared<double>(list, [](const ResolvedChar& c) { return static_cast<double>(c.kern); });
  // An automatic color is reported by the word "auto", so it never equals a run with a fixed
  // color.
  v.color = shared<std::string>(
      list, [](const ResolvedChar& c) { return c.color.is_auto ? std::string("auto") : c.color.rgb.to_hex(); });
  v.highlight = shared<std::string>(list, [](const ResolvedChar& c) {
    return c.highlight ? std::optional<std::string>(c.highlight->to_hex()) : std::nullopt;
  });
  // The style is that of the paragraph holding the selection's focus, not a merge over the
  // selection, and stays "Normal" if that paragraph names none.
  v.style = "Normal";
  if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus); p && p->props->style)
    v.style = *p->props->style;
  const Style* st = s.state().document.styles->get(v.style);
  // A style missing from the sheet is shown by its id.
  v.style_name = st ? st->name : v.style;
  v.lang = shared<std::string>(list, [](const ResolvedChar& c) { return c.lang; });
  v.no_proof = every(list, [](const ResolvedChar& c) { return c.no_proof; });
  return v;
}

JsonValue formatting_state_json(const FormattingState& f) {
  // An empty value becomes JSON null, so the key is present in each report and a mixed selection
  // can be told from a missing field.
  const auto maybe = [](const auto& value) { return value ? JsonValue(*value) : JsonValue(); };
  JsonValue v = JsonValue::object();
  v["font"] = maybe(f.font);
  v["fontEastAsia"] = maybe(f.font_east_asia);
  v["size"] = maybe(f.size);
  v["bold"] = f.bold;
  v["italic"] = f.italic;
  v["underline"] = f.underline;
  v["strike"] = f.strike;
  v["border"] = f.border;
  v["subscript"] = f.subscript;
  v["superscript"] = f.superscript;
  v["smallCaps"] = f.small_caps;
  v["caps"] = f.caps;
  v["hidden"] = f.hidden;
  v["spacing"] = maybe(f.spacing);
  v["kern"] = maybe(f.kern);
  v["color"] = maybe(f.color);
  v["highlight"] = maybe(f.highlight);
  v["style"] = f.style;
  v["styleName"] = f.style_name;
  v["lang"] = maybe(f.lang);
  v["noProof"] = f.no_proof;
  return v;
}

}  // namespace tavix::word
