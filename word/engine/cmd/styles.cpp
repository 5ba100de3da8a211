// The style commands of the paragraph family: applying a style (the routine
// `para.style` runs), the style lists, gallery and visibility flags,
// creating, modifying and deleting styles, and updating a style to match
// the selection.
//
// A style text names a style by exact id first, then by name compared ASCII
// case-insensitively (`StyleSheet::find`); once found, a command works with
// the style's id.
#include <algorithm>
#include <array>
#include <span>

#include "common/text/ascii.h"
#include "word/engine/char_format.h"
#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/styles.h"
#include "word/engine/text_helpers.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The given text goes into the message as typed, so the caller sees which key failed to match, be
// it an id or a name.
SessionError style_cmd_no_style(std::string_view given) {
  return SessionError::bad_params("no style `" + std::string(given) + "`");
}

// The style a required `style` text names, by id or name.
std::expected<const Style*, SessionError> style_cmd_required_style(const Session& s, const JsonValue& args) {
  // A missing or unusable `style` gives the error from `required_text`; a text that matches
  // nothing gives the no-style error. The pointer returned on success points into the document's
  // sheet, so callers read the id from it before they edit the sheet and then look the style up
  // again with `get_mut`.
  auto key = required_text(args, "style");
  if (!key) return std::unexpected(key.error());
  const Style* st = s.state().document.styles->find(*key);
  if (!st) return std::unexpected(style_cmd_no_style(*key));
  return st;
}

SessionError style_cmd_name_length_error() {
  return SessionError::bad_params("a style name has 1 to " + std::to_string(kMaxStyleNameChars) + " characters");
}

// A paragraph-level change over the selected paragraphs (the paragraph
// family's rule of which paragraphs a selection covers).
std::expected<void, SessionError> style_cmd_change_selected(Session& s, const ParaChange& change) {
  // The callback's own result isn't needed by the style commands, so success is reduced to an
  // empty value and only the error is passed on.
  auto changed = s.for_each_selected_paragraph(change);
  if (!changed) return std::unexpected(changed.error());
  return {};
}

// The `builtin` flag alone settles it when set. Otherwise the id and name are compared with the
// two stock tables, ignoring ASCII case, so a style with the id `TableGrid` counts as built in
// even without the flag. `styles_manage` asks this for table styles only.
bool style_cmd_is_builtin_table_style(const Style& st) {
  if (st.builtin) return true;
  using ascii::iequal;
  return iequal(st.id, "tablenormal") || iequal(st.id, "tablegrid") || iequal(st.name, "table normal") ||
         iequal(st.name, "normal table") || iequal(st.name, "table grid");
}

// Lists what the style's own record sets, not what it inherits: a key missing here means the style
// leaves that property to its base or to the defaults.
JsonValue style_format_summary(const Style& st) {
  JsonValue out = JsonValue::object();
  const CharProps& c = st.chr;
  const ParaProps& p = st.para;
  if (c.font) out["font"] = *c.font;
  if (c.size) out["size"] = *c.size;
  if (c.bold) out["bold"] = *c.bold;
  if (c.italic) out["italic"] = *c.italic;
  if (c.caps) out["caps"] = *c.caps;
  if (c.small_caps) out["smallCaps"] = *c.small_caps;
  // An automatic colour has no fixed RGB value to show, so it's left out as if unset.
  if (c.color && !c.color->is_auto) out["color"] = c.color->rgb.to_hex();
  if (p.align) out["align"] = std::string(enum_name(*p.align));
  if (p.space_before) out["spaceBefore"] = *p.space_before;
  if (p.space_after) out["spaceAfter"] = *p.space_after;
  if (p.indent_left) out["indentLeft"] = *p.indent_left;
  // Only the Multiple rule is reported, because the bare number would be ambiguous for the other
  // rules, whose value isn't a multiplier.
  if (p.line_spacing && p.line_spacing->rule == LineRule::Multiple) out["lineSpacing"] = p.line_spacing->value;
  return out;
}

// A paragraph style counts as linked when its partner is a character style that links back to it,
// or when the partner's id isn't in the sheet. If the partner exists but has another kind or links
// elsewhere, the answer is plain `paragraph`. Any kind other than paragraph and character is
// reported as `table`; `styles_manage` has filtered numbering styles out before it asks.
std::string_view style_cmd_manage_type(const StyleSheet& sheet, const Style& st) {
  if (st.kind == StyleKind::Character) return "character";
  if (st.kind != StyleKind::Paragraph) return "table";
  if (!st.linked) return "paragraph";
  const Style* other = sheet.get(*st.linked);
  if (!other) return "linked";
  if (other->kind == StyleKind::Character && other->linked && *other->linked == st.id) return "linked";
  return "paragraph";
}

Result styles_apply(Session& s, const JsonValue& args) {
  // Without a `style` key the command opens the pane and changes no text. A key that is present
  // but null isn't treated as missing: it fails the string check below.
  if (!args.is_object() || !args.contains("style")) {
    s.state().view.styles_pane = true;
    return JsonValue{{"pane", true}};
  }
  const JsonValue& v = args["style"];
  if (!v.is_string()) return std::unexpected(SessionError::bad_params("`style` must be a string (name or id)"));
  const std::string text = v.get<std::string>();
  // Trimming is used for the blank test alone; the text goes on to `para.style` exactly as given.
  if (trim_unicode_space(text).empty()) return std::unexpected(SessionError::bad_params("`style` must not be empty"));
  // The change runs as its own `para.style` command, so this one needs no apply logic and returns
  // whatever that command returns, errors included.
  return s.execute("para.style", JsonValue{{"style", text}});
}

Result styles_list(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  // Every style is listed in sheet order, numbering styles and hidden ones too. `styles_manage`
  // gives the filtered and sorted list.
  for (const Style& st : s.state().document.styles->styles) {
    out.push_back(JsonValue{{"id", st.id},
                            {"name", st.name},
                            {"kind", std::string(enum_name(st.kind))},
                            {"quick", st.quick},
                            {"basedOn", st.based_on ? JsonValue(*st.based_on) : JsonValue(nullptr)}});
  }
  return out;
}

Result styles_pane(Session& s, const JsonValue&) {
  // This flips the flag, while `styles_apply` without a style always sets it to true, so calling
  // that twice leaves the pane open.
  s.state().view.styles_pane = !s.state().view.styles_pane;
  return s.selection_value();
}

Result styles_manage(Session& s, const JsonValue& args) {
  bool alphabetical = false;
  // A `sort` that is missing or isn't a string falls back to the recommended order; only an
  // unknown string is an error.
  if (const JsonValue& v = arg(args, "sort"); v.is_string()) {
    const std::string sort = v.get<std::string>();
    if (sort == "alphabetical") {
      alphabetical = true;
    } else if (sort != "recommended") {
      return std::unexpected(SessionError::bad_params("unknown sort `" + sort + "` (recommended|alphabetical)"));
    }
  }
  const StyleSheet& sheet = *s.state().document.styles;
  // Keeps the lowered name beside the style, so it's worked out once per style and not at each
  // comparison. The pointers refer into the sheet, which must stay unchanged until the output is
  // built.
  struct Entry {
    const Style* style;
    std::string lower;
  };
  std::vector<Entry> entries;
  for (const Style& st : sheet.styles) {
    // Leaves out numbering styles and the character half of a linked pair, so a pair shows up as
    // one row of type `linked`.
    if (!style_list_filter(sheet, st)) continue;
    entries.push_back({&st, lower_case_by_character(st.name)});
  }
  // Recommended order compares priority first and the lowered name second; alphabetical order
  // skips the priority. The sort is stable, so styles whose lowered names are equal keep their
  // sheet order.
  std::stable_sort(entries.begin(), entries.end(), [alphabetical](const Entry& a, const Entry& b) {
    if (!alphabetical) {
      // A style without a priority sorts as 99: one with priority 9 comes before it, and one with
      // an explicit 99 ties with it and is ordered by name. The output still reports the missing
      // priority as null.
      const std::uint32_t pa = a.style->priority.value_or(99), pb = b.style->priority.value_or(99);
      if (pa != pb) return pa < pb;
    }
    return a.lower < b.lower;
  });
  JsonValue out = JsonValue::array();
  for (const Entry& e : entries) {
    const Style& st = *e.style;
    const bool table = st.kind != StyleKind::Paragraph && st.kind != StyleKind::Character;
    // A base id that isn't in the sheet gives null for `basedOn`. Here the base is reported by
    // name, whereas `styles_list` reports its id.
    const Style* base = st.based_on ? sheet.get(*st.based_on) : nullptr;
    out.push_back(JsonValue{
        {"id", st.id},
        {"name", st.name},
        {"type", std::string(style_cmd_manage_type(sheet, st))},
        {"builtIn", st.builtin || (table && style_cmd_is_builtin_table_style(st))},
        {"inGallery", st.quick && !st.hidden && !table},
        {"hidden", st.hidden},
        {"basedOn", base ? JsonValue(base->name) : JsonValue(nullptr)},
        {"priority", st.priority ? JsonValue(*st.priority) : JsonValue(nullptr)},
        {"format", style_format_summary(st)},
    });
  }
  // Besides returning the list, the command queues a request for the interface to open the dialog,
  // so calling it just for the data has that side effect.
  s.state().ui_requests.push_back(JsonValue{{"open", "manageStyles"}});
  return out;
}

Result styles_set_visibility(Session& s, const JsonValue& args) {
  auto found = style_cmd_required_style(s, args);
  if (!found) return std::unexpected(found.error());
  const std::optional<bool> gallery = arg_bool(args, "gallery");
  const std::optional<bool> hidden = arg_bool(args, "hidden");
  // At least one flag must be given. Both are optional booleans, so an omitted flag means no
  // change and not false.
  if (!gallery && !hidden) return std::unexpected(SessionError::bad_params("give `gallery` and/or `hidden`"));
  Style* st = s.state().document.styles.mut().get_mut((*found)->id);
  // `hidden` is written before `gallery`, and the order matters: with both set to true, the
  // gallery step clears `hidden` again and the style ends up visible.
  if (hidden) st->hidden = *hidden;
  if (gallery) {
    st->quick = *gallery;
    // A hidden style isn't counted as in the gallery, so putting one there has to unhide it as
    // well. Taking a style out of the gallery leaves `hidden` alone.
    if (*gallery) st->hidden = false;
  }
  s.state().modified = true;
  const bool table = st->kind != StyleKind::Paragraph && st->kind != StyleKind::Character;
  // `inGallery` is worked out by the same rule as in `styles_manage`, so a table style answers
  // false even after `gallery` was set to true on it.
  return JsonValue{{"style", st->id}, {"inGallery", st->quick && !st->hidden && !table}, {"hidden", st->hidden}};
}

Result styles_add_to_gallery(Session& s, const JsonValue& args) {
  auto found = style_cmd_required_style(s, args);
  if (!found) return std::unexpected(found.error());
  // Leaving out `value` means add; an explicit false takes the style out of the gallery.
  const bool value = arg_bool(args, "value").value_or(true);
  s.state().document.styles.mut().get_mut((*found)->id)->quick = value;
  return s.selection_value();
}

// --- creating, modifying and deleting

Result styles_create(Session& s, const JsonValue& args) {
  auto given = required_trimmed_text(args, "name");
  if (!given) return std::unexpected(given.error());
  const std::string& name = *given;
  if (name.empty()) return std::unexpected(SessionError::bad_params("name is empty"));
  // The limit is compared with the count from `utf8_count` and not with the byte length, so
  // accented letters don't use up the allowance faster.
  if (utf8_count(name) > kMaxStyleNameChars) return std::unexpected(style_cmd_name_length_error());
  const StyleSheet& sheet = *s.state().document.styles;
  // `find` matches ids as well as names and ignores ASCII case in names, so `normal` is refused
  // when a style named `Normal` exists. Without this check, later lookups by that text could reach
  // the wrong style.
  if (sheet.find(name)) return std::unexpected(SessionError::failed("a style named `" + name + "` already exists"));
  Style st;
  // The id is derived from the name but made unique within the sheet, so it can differ from the
  // name. The caller gets it back in the result.
  st.id = sheet.unique_style_id(name);
  st.name = name;
  st.kind = StyleKind::Paragraph;
  st.based_on = "Normal";
  // A `basedOn` that matches no style isn't an error; the new style then stays based on `Normal`.
  if (auto base = optional_text(args, "basedOn")) {
    if (const Style* b = sheet.find(*base)) st.based_on = b->id;
  }
  // The style follows itself, so its `next` names the id it has just been given.
  st.next = st.id;
  st.priority = 50;
  st.quick = true;
  const JsonValue& from = arg(args, "fromSelection");
  // The selection's formatting is taken unless `fromSelection` is the boolean false. A missing
  // value, or one of another type, counts as yes.
  if (!(from.is_boolean() && !from.get<bool>())) {
    // The formatting comes from the paragraph at the selection's focus, the end that moves, not
    // from the start of the selection. If no paragraph is there, the style is created with no
    // formatting of its own.
    if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus)) {
      st.para = *p->props;
      // A style record holds formatting only. The paragraph's own style reference, its list
      // membership and its tracked changes belong to that one paragraph and would otherwise spread
      // to every paragraph using the new style.
      st.para.style.reset();
      st.para.numbering.reset();
      st.para.num_change = {};
      st.para.fmt_change = {};
      st.chr = p->char_props_at(static_cast<std::size_t>(s.state().selection.focus.off));
      // The same holds for the run: its character style, symbol font, link and tracked insertion,
      // deletion or format change describe this piece of text and not a look to reuse.
      st.chr.style.reset();
      st.chr.sym_font.reset();
      st.chr.link.reset();
      st.chr.ins.reset();
      st.chr.del.reset();
      st.chr.fmt_change = {};
    }
  }
  // Copied out first, because the style is moved into the sheet on the next line and its id is
  // needed twice after that.
  const std::string id = st.id;
  s.state().document.styles.mut().insert_or_replace(std::move(st));
  if (auto r = apply_paragraph_style(s, id); !r) return std::unexpected(r.error());
  return JsonValue{{"id", id}};
}

Result styles_modify(Session& s, const JsonValue& args) {
  auto found = style_cmd_required_style(s, args);
  if (!found) return std::unexpected(found.error());
  // The id is copied, since the pointer from the lookup isn't relied on once the sheet is opened
  // for editing.
  const std::string id = (*found)->id;
  // Both records are read, and the name is checked, before the sheet is touched. A bad `chr`,
  // `para` or name therefore returns an error with the style unchanged.
  std::optional<CharProps> chr;
  std::optional<ParaProps> para;
  if (args.contains("chr")) {
    auto r = record_from_json_value<CharProps>(args["chr"]);
    if (!r) return std::unexpected(SessionError::bad_params(r.error()));
    chr = std::move(*r);
  }
  if (args.contains("para")) {
    auto r = record_from_json_value<ParaProps>(args["para"]);
    if (!r) return std::unexpected(SessionError::bad_params(r.error()));
    para = std::move(*r);
  }
  const std::optional<std::string> next = optional_text(args, "next");
  std::optional<std::string> name = optional_text(args, "name");
  // A blank name is treated as not given, so the style keeps its name and the other changes still
  // go through.
  if (name && trim_unicode_space(*name).empty()) name.reset();
  if (name && utf8_count(trim_unicode_space(*name)) > kMaxStyleNameChars) {
    return std::unexpected(style_cmd_name_length_error());
  }
  Style* st = s.state().document.styles.mut().get_mut(id);
  if (!st) return std::unexpected(SessionError::bad_params("no such style"));
  // The given records are laid over the style's own ones, so properties they don't mention keep
  // their values: passing just a size leaves the style's font as it was.
  if (chr) st->chr.apply(*chr);
  if (para) st->para.apply(*para);
  if (next) st->next = *next;
  if (name) st->name = *name;
  s.state().modified = true;
  return s.selection_value();
}

Result styles_delete(Session& s, const JsonValue& args) {
  auto found = style_cmd_required_style(s, args);
  if (!found) return std::unexpected(found.error());
  const Style* again = s.state().document.styles->get((*found)->id);
  if (!again) return std::unexpected(style_cmd_no_style((*found)->id));
  // Works on a copy, because the style itself is removed from the sheet below while its id, kind,
  // link and base are still needed.
  const Style copy = *again;
  // Table styles take their own path, ahead of the built-in check below; `delete_table_style`
  // decides whether the style can go.
  if (copy.kind == StyleKind::Table) {
    auto r = delete_table_style(s, copy.id);
    if (!r) return std::unexpected(r.error());
    // The number of restyled tables is read from that function's result; if it isn't there as an
    // unsigned number, 0 is reported.
    const std::uint64_t tables = r->is_object() && (*r)["tables"].is_number_unsigned() ? (*r)["tables"].get<std::uint64_t>() : 0;
    return JsonValue{{"deleted", JsonValue::array({copy.id})}, {"restyled", tables}};
  }
  if (copy.builtin) {
    return std::unexpected(SessionError::failed("`" + copy.name + "` is a built-in style and can't be deleted"));
  }
  std::vector<Style> gone{copy};
  // The two halves of a linked pair are deleted together, but only when the partner links back and
  // isn't built in. A one-way link leaves the partner in the sheet. The partner is copied too,
  // since the first deletion may alter it.
  if (copy.linked) {
    if (const Style* l = s.state().document.styles->get(*copy.linked); l && !l->builtin && l->linked && *l->linked == copy.id) {
      gone.push_back(*l);
    }
  }
  JsonValue deleted = JsonValue::array();
  std::uint64_t count = 0;
  for (const Style& x : gone) {
    // The styles based on it, following it or linked to it are mended by the
    // sheet, so none is left naming a style that is no longer there.
    (void)s.state().document.styles.mut().delete_style(x.id);
    std::optional<std::string> replacement;
    // Text that used the deleted style moves to the style it was based on, provided that one still
    // exists and has the same kind; a paragraph can't take a character style as its paragraph
    // style. Otherwise no replacement is passed. `x` is a copy, so its `based_on` is still the
    // original one after the deletion.
    if (x.based_on) {
      if (const Style* b = s.state().document.styles->get(*x.based_on); b && b->kind == x.kind) replacement = b->id;
    }
    // The counts of both halves of a pair are added together, so `restyled` covers paragraph uses
    // and character uses.
    count += s.state().document.replace_style_uses(x.id, replacement);
    deleted.push_back(x.id);
  }
  s.state().modified = true;
  return JsonValue{{"deleted", deleted}, {"restyled", count}};
}

// --- updating a style to match the selection

// The document defaults with the `para` and `chr` of every paragraph style
// of the id's chain laid over them, root first.
std::pair<ParaProps, CharProps> style_cmd_chain_props(const StyleSheet& sheet, std::string_view id) {
  // Starting from the defaults makes the result a full look rather than just the overrides. Each
  // later style in the chain wins over the earlier ones, so the named style has the last word.
  ParaProps p = sheet.default_para;
  CharProps c = sheet.default_chr;
  for (const Style* st : sheet.based_on_chain(id)) {
    if (st->kind != StyleKind::Paragraph) continue;
    p.apply(st->para);
    c.apply(st->chr);
  }
  return {p, c};
}

// Lays a character style's chain over a look the caller has already built, so `c` must hold the
// paragraph style's result first. Unlike `style_cmd_chain_props`, it takes the `chr` of character
// styles as well, and it leaves the defaults out.
void style_cmd_lay_char_chain(const StyleSheet& sheet, std::string_view id, CharProps& c) {
  for (const Style* st : sheet.based_on_chain(id)) {
    if (st->kind == StyleKind::Paragraph || st->kind == StyleKind::Character) c.apply(st->chr);
  }
}

// The rule that moves the selection's look into a style's own record: a key
// the selection has with another value than the style gives is set, a key
// only the style gives is removed.
JsonValue style_cmd_merge_look(JsonValue own, const JsonValue& gives, const JsonValue& sees,
                               std::span<const std::string_view> skip) {
  // `own` is the style's record, `gives` the full look with inheritance and `sees` the look of the
  // selection. If the style gives size 11 and bold while the selection has size 14 and no bold
  // key, `own` gets size 14 and loses its bold.
  std::vector<std::string> keys;
  for (auto it = gives.begin(); it != gives.end(); ++it) keys.push_back(it.key());
  for (auto it = sees.begin(); it != sees.end(); ++it) keys.push_back(it.key());
  // Sorting puts equal keys side by side so that `unique` can drop the repeats; a key found in
  // both objects is then handled once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::string& k : keys) {
    if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
    const bool in_gives = gives.contains(k), in_sees = sees.contains(k);
    // An equal value is left alone and not copied into `own`. A font that comes from the base
    // style thus stays inherited, and the style keeps following later changes to its base.
    if (in_gives && in_sees && gives[k] == sees[k]) continue;
    if (in_sees) own[k] = sees[k];
    else own.erase(k);
  }
  return own;
}

// Drops the direct paragraph properties that repeat the look in `reference`, so the paragraph
// takes them from its style from then on. With spaceAfter 8 in both, the key goes; with 8 against
// 12, the paragraph keeps its own 8.
ParaProps style_cmd_para_without_matching(const ParaProps& props, const JsonValue& reference) {
  // These keys survive even when they match the reference. The update never moves them into the
  // style, so dropping them here could lose them from the paragraph.
  static constexpr std::array<std::string_view, 5> kKeep{"style", "outlineLevel", "numbering", "numChange",
                                                         "fmtChange"};
  JsonValue own = serialize_para_props_value(props);
  JsonValue rest = JsonValue::object();
  for (auto it = own.begin(); it != own.end(); ++it) {
    const bool keep = std::find(kKeep.begin(), kKeep.end(), it.key()) != kKeep.end();
    if (keep || !reference.contains(it.key()) || reference[it.key()] != it.value()) rest[it.key()] = it.value();
  }
  auto r = record_from_json_value<ParaProps>(std::move(rest));
  // If the reduced record can't be read back, the paragraph keeps all its properties, which leaves
  // its look as it was.
  return r ? std::move(*r) : props;
}

Result styles_update_to_match(Session& s, const JsonValue& args) {
  auto [start, end] = s.state().selection.ordered();
  const Paragraph* first = s.state().document.paragraph_at(start);
  // With no paragraph at the start of the selection there is nothing to take a look from, so the
  // command ends without a change and without an error.
  if (!first) return s.selection_value();
  const StyleSheet& sheet = *s.state().document.styles;
  const std::string para_style = first->props->style.value_or("Normal");
  std::string target_id;
  // The target is the named style, or else the first paragraph's own style, which is `Normal` when
  // the paragraph names none.
  if (const JsonValue& v = arg(args, "style"); v.is_string()) {
    const Style* st = sheet.find(v.get<std::string>());
    if (!st) return std::unexpected(style_cmd_no_style(v.get<std::string>()));
    target_id = st->id;
  } else {
    target_id = para_style;
  }
  const Style* target = sheet.get(target_id);
  if (!target) return std::unexpected(style_cmd_no_style(target_id));
  // A table or numbering style holds more than a paragraph's and a run's look, so these two kinds
  // are refused.
  if (target->kind == StyleKind::Table || target->kind == StyleKind::Numbering) {
    return std::unexpected(SessionError::failed("`" + target->name + "` can't be updated to match the selection"));
  }
  const bool paragraph_style = target->kind == StyleKind::Paragraph;
  // The first character's own properties.
  CharProps run;
  // A caret takes the properties at its offset. For a selection the offset goes one further: with
  // the selection starting at 5, position 6 is asked for, so that the answer comes from the first
  // selected character and not from the one before it.
  if (s.state().selection.collapsed()) {
    run = first->char_props_at(static_cast<std::size_t>(start.off));
  } else {
    // The run that holds the first selected character.
    run = first->char_props_at(static_cast<std::size_t>(start.off) + 1);
  }
  run.sym_font.reset();
  // From here on the look is built in the order in which formatting takes effect: defaults and
  // paragraph style chain, then the run's character style, then direct formatting. A later layer
  // overrides an earlier one, so the order can't be changed.
  const auto [chain_para, chain_chr] = style_cmd_chain_props(sheet, para_style);
  CharProps sees_chr = chain_chr;
  if (run.style) style_cmd_lay_char_chain(sheet, *run.style, sees_chr);
  // What is left after these resets is the run's pure formatting. The style reference has already
  // been applied as a chain, and links and tracked changes must not end up in a style.
  CharProps own_run = run;
  own_run.style.reset();
  own_run.link.reset();
  own_run.ins.reset();
  own_run.del.reset();
  own_run.fmt_change = {};
  sees_chr.apply(own_run);
  ParaProps sees_para = chain_para;
  // Only the first paragraph's direct formatting counts, even when the selection covers several
  // paragraphs with different looks.
  ParaProps direct = *first->props;
  direct.style.reset();
  direct.numbering.reset();
  direct.num_change = {};
  direct.fmt_change = {};
  sees_para.apply(direct);

  ParaProps gives_para;
  CharProps gives_chr;
  // What the target gives now, before the update. A character style gives nothing by itself, so
  // it's measured on top of the first paragraph's style; what that paragraph style already
  // provides then counts as given and isn't copied into the character style.
  if (paragraph_style) {
    std::tie(gives_para, gives_chr) = style_cmd_chain_props(sheet, target_id);
  } else {
    std::tie(gives_para, gives_chr) = style_cmd_chain_props(sheet, para_style);
    style_cmd_lay_char_chain(sheet, target_id, gives_chr);
  }
  // Keys that the merge leaves as they are in the target's own record, whatever the selection
  // shows: style reference, link, tracked changes, numbering and outline level.
  static constexpr std::array<std::string_view, 5> kSkipChr{"style", "link", "ins", "del", "fmtChange"};
  static constexpr std::array<std::string_view, 5> kSkipPara{"style", "numbering", "numChange", "fmtChange",
                                                             "outlineLevel"};
  const JsonValue sees_chr_json = serialize_char_props_value(sees_chr);
  auto new_chr = record_from_json_value<CharProps>(style_cmd_merge_look(
      serialize_char_props_value(target->chr), serialize_char_props_value(gives_chr), sees_chr_json, kSkipChr));
  if (!new_chr) return std::unexpected(SessionError::failed(new_chr.error()));
  // A character style keeps its paragraph record as it is; only a paragraph style has it merged
  // below.
  ParaProps new_para = target->para;
  const JsonValue sees_para_json = serialize_para_props_value(sees_para);
  if (paragraph_style) {
    auto r = record_from_json_value<ParaProps>(style_cmd_merge_look(
        serialize_para_props_value(target->para), serialize_para_props_value(gives_para), sees_para_json, kSkipPara));
    if (!r) return std::unexpected(SessionError::failed(r.error()));
    new_para = std::move(*r);
  }
  {
    // Both records are complete by now, so an error in reading either one has left the sheet
    // unchanged. The references into the sheet taken above aren't used after this edit, only ids
    // and looks held by value.
    Style* st = s.state().document.styles.mut().get_mut(target_id);
    st->chr = std::move(*new_chr);
    st->para = std::move(new_para);
  }
  // For a paragraph style, every paragraph in the selection gets the target style and loses direct
  // formatting that equals the new look, so that it follows the style from now on. With a
  // character style as target, the paragraphs aren't touched.
  if (paragraph_style) {
    for (const IndexPath& path : s.state().document.paragraphs_in_range(start, end)) {
      auto p = s.state().document.paragraph_at_or_err(start.story, path);
      if (!p) return std::unexpected(SessionError::from_edit(p.error()));
      Paragraph& para = **p;
      ParaProps kept = style_cmd_para_without_matching(*para.props, sees_para_json);
      // Set after the filtering, because the style key is among the kept ones and would otherwise
      // still name the paragraph's previous style.
      kept.style = target_id;
      para.props.mut() = std::move(kept);
      // Each run is compared by itself: a word in another colour keeps that colour, while a size
      // equal to the new look is dropped from it.
      if (auto r = para.format_range(0, para.text.size(),
                                     [&sees_chr](CharProps& c) { c = char_props_minus_matching(c, sees_chr); });
          !r) {
        return std::unexpected(SessionError::from_edit(r.error()));
      }
      // The paragraph mark holds character properties of its own that `format_range` over the text
      // doesn't reach, so it needs the same reduction separately.
      para.mark.mut() = char_props_minus_matching(*para.mark, sees_chr);
      para.renew_rev();
    }
  }
  // Formatting waiting for the next typed text was chosen against the old look, so it's dropped.
  s.state().typing_format.reset();
  s.state().modified = true;
  return s.selection_value();
}

}  // namespace

// Tells whether a style gets a row of its own in the style lists. In a linked pair the paragraph
// style stands for both, so the character half is left out. It's kept when the partner is missing,
// isn't a paragraph style or doesn't link back, since no other row would then represent it.
bool style_list_filter(const StyleSheet& sheet, const Style& style) {
  if (style.kind == StyleKind::Numbering) return false;
  if (style.kind != StyleKind::Character || !style.linked) return true;
  const Style* p = sheet.get(*style.linked);
  if (!p || p->kind != StyleKind::Paragraph) return true;
  return !(p->linked && *p->linked == style.id);
}

// An empty value in these four setters removes the paragraph's own setting, which differs from
// false: false is a setting of its own that overrides a true from the style.
void set_para_keep_next(ParaProps& props, std::optional<bool> value) { props.keep_next = value; }
void set_para_keep_lines(ParaProps& props, std::optional<bool> value) { props.keep_lines = value; }
void set_para_page_break_before(ParaProps& props, std::optional<bool> value) { props.page_break_before = value; }
void set_para_widow_control(ParaProps& props, std::optional<bool> value) { props.widow_control = value; }

// Hands the text on untouched and leaves the lookup to `apply_paragraph_style`, which
// `styles_create` also calls directly with an id.
CommandResult para_style_run(Session& s, const JsonValue& args) {
  auto key = required_text(args, "style");
  if (!key) return std::unexpected(key.error());
  return apply_paragraph_style(s, *key);
}

CommandResult apply_paragraph_style(Session& s, std::string_view key) {
  const Style* st = s.state().document.styles->find(key);
  if (!st) return std::unexpected(style_cmd_no_style(key));
  const std::string id = st->id;
  // A character style goes onto the selected text instead of its paragraphs, and only the style
  // reference is set, so direct formatting on the text stays.
  if (st->kind == StyleKind::Character) return apply_char_format(s, [id](CharProps& c) { c.style = id; });
  // An otherwise empty record that names just this style shows what the style and its bases
  // resolve to, including numbering that is inherited and not set on the style itself.
  ParaProps probe;
  probe.style = id;
  const auto numbering = s.state().document.styles->resolved_para_props_wrapper(probe).numbering;
  const bool numbers = numbering && numbering->num != 0;
  // Headings, Normal and Title take a paragraph out of its list even though they bring no
  // numbering. The heading test goes by the start of the id, so `Heading1` and any other id
  // beginning with `Heading` match.
  const bool clears_lists = id.starts_with("Heading") || id == "Normal" || id == "Title";
  auto changed = style_cmd_change_selected(s, [&](ParaProps& p) {
    p.style = id;
    // When the style numbers its paragraphs, the paragraph's own numbering is removed whatever it
    // is, since it would override the style's. In the other branch only a real list is removed: a
    // `num` of 0 counts as no list and stays on the paragraph.
    if (numbers) {
      p.numbering.reset();
    } else if (clears_lists && p.numbering && p.numbering->num != 0) {
      p.numbering.reset();
    }
  });
  if (!changed) return std::unexpected(changed.error());
  auto [start, end] = s.state().selection.ordered();
  // Within a single paragraph, direct fonts, sizes and colours are cleared so the style's show
  // through; bold, italic and the rest stay. A selection across paragraphs keeps its direct
  // formatting. The whole paragraph is cleared, even when just a part of it is selected.
  if (start.path == end.path) {
    const auto paths = s.state().document.paragraphs_in_range(start, end);
    if (!paths.empty()) {
      auto p = s.state().document.paragraph_at_or_err(start.story, paths.front());
      if (!p) return std::unexpected(SessionError::from_edit(p.error()));
      const auto strip = [](CharProps& c) {
        c.font.reset();
        c.font_cs.reset();
        c.font_ea.reset();
        c.size.reset();
        c.size_cs.reset();
        c.color.reset();
      };
      Paragraph& para = **p;
      if (auto r = para.format_range(0, para.text.size(), strip); !r) {
        return std::unexpected(SessionError::from_edit(r.error()));
      }
      // The mark isn't part of the text range, so it's cleared with the same function; otherwise
      // it would keep the old font and size.
      strip(para.mark.mut());
      para.renew_rev();
    }
  }
  // Without this, text typed next could still take formatting that was picked before the style was
  // applied.
  s.state().typing_format.reset();
  return s.selection_value();
}

void register_style_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kStyles = "Home › Styles";
  // The array length must match the number of records. The last field is true for the commands
  // that edit styles or text themselves and false for the lists, the pane and `styles.apply`,
  // which passes its change on to `para.style`.
  const std::array<CommandSpec, 10> records{{
      {"styles.create", "Create a Style", kStyles, "",
       R"({"name": string, "basedOn"?: string, "fromSelection"?: bool})", nullptr, styles_create, true},
      {"styles.modify", "Modify Style", kStyles, "",
       R"({"style": string, "chr"?: CharProps, "para"?: ParaProps, "name"?: string, "next"?: string})", nullptr,
       styles_modify, true},
      {"styles.updateToMatch", "Update Style to Match Selection", kStyles, "", R"({"style"?: string})", nullptr,
       styles_update_to_match, true},
      {"styles.delete", "Delete Style", kStyles, "", R"({"style": string (name or id; custom styles only)})",
       nullptr, styles_delete, true},
      {"styles.manage", "Manage Styles", kStyles, "",
       R"({"sort"?: "recommended|alphabetical"} → [{id, name, type: "paragraph|character|linked|table", builtIn, inGallery, hidden, basedOn, priority, format}])",
       nullptr, styles_manage, false},
      {"styles.setVisibility", "Show or Hide Style", kStyles, "",
       R"({"style": string, "gallery"?: bool (Styles gallery, w:qFormat), "hidden"?: bool (hidden from style lists, w:semiHidden)})",
       nullptr, styles_set_visibility, true},
      {"styles.list", "Styles", kStyles, "", "{}", nullptr, styles_list, false},
      {"styles.pane", "Styles Pane", kStyles, "Mod+Alt+Shift+S", "{}", nullptr, styles_pane, false},
      {"styles.apply", "Apply Styles", kStyles, "Mod+Shift+S", R"({"style"?: string (name or id)})", nullptr,
       styles_apply, false},
      {"styles.addToGallery", "Add to Style Gallery", kStyles, "", "{}", nullptr, styles_add_to_gallery, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
