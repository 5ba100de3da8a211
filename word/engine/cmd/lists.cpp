// The list family: defining a multilevel list from level objects (a new
// list, or an existing one redefined in place), reporting a list's nine
// levels, and the four heading-numbering presets.
#include <array>

#include "word/engine/detail/lists.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Defines, reports and presets multilevel lists, and registers the commands for them. A definition
// begins as nine levels, is stored in the document's numbering and is then tied to paragraph
// styles, which point back to the list and level. Paragraphs that depend on a changed list or
// style are renewed afterwards so that they are laid out again. The defining commands finish by
// treating the selected paragraphs and adding the list's id to the report; a failed report passes
// through unchanged.
Result with_num(Result report, std::uint32_t id) {
  if (report && report->is_object()) (*report)["num"] = id;
  return report;
}

// Every paragraph in any story whose own numbering refers to a list on
// definition `abstract_id` is laid out again.
void renew_definition_users(Document& doc, std::uint32_t abstract_id) {
  // Several lists can share one definition, so their ids are gathered first and the paragraphs are
  // tested against the whole set.
  std::vector<std::uint32_t> ids;
  for (const Num& n : doc.numbering->nums) {
    if (n.abstract_id == abstract_id) ids.push_back(n.id);
  }
  renew_paragraphs_where(doc, [&](const Paragraph& p) { return paragraph_in_lists(p, ids); });
}

void renew_style_users(Document& doc, const std::vector<std::string>& styles) {
  if (styles.empty()) return;
  renew_paragraphs_where(doc, [&](const Paragraph& p) { return paragraph_style_in(p, styles); });
}

// Input is checked and the nine levels are complete before the numbering is touched, so a bad
// `levels` value or an unknown list changes nothing.
Result list_define(Session& s, const JsonValue& args) {
  const JsonValue& levels_arg = arg(args, "levels");
  if (!levels_arg.is_array()) return std::unexpected(SessionError::bad_params("`levels` (array) is required"));
  const std::optional<std::uint32_t> id = read_list_id(arg(args, "num"));
  std::vector<Level> levels;
  // The starting levels decide what a left-out field means: it keeps the existing list's value, or
  // the default for a new list.
  if (id) {
    auto base = s.list_levels(*id);
    if (!base) return std::unexpected(SessionError::bad_params("no such list"));
    levels = std::move(*base);
  } else {
    for (std::uint32_t i = 0; i < 9; ++i) levels.push_back(default_list_level(i));
  }
  // Entries past the ninth are ignored, and a shorter array leaves the remaining levels at their
  // base.
  for (std::uint32_t i = 0; i < 9 && i < levels_arg.size(); ++i) merge_level_json(levels[i], i, levels_arg[i]);
  std::optional<std::string> name;
  if (auto text = optional_text(args, "name")) {
    std::string cut(utf8_prefix(*text, 64));
    // A name of nothing but spaces counts as not given, so a redefined list keeps its old name.
    if (!trim_unicode_space(cut).empty()) name = std::move(cut);
  }

  Numbering& numbering = s.state().document.numbering.mut();
  std::uint32_t list = 0;
  if (!id) {
    auto made = numbering.add(levels, name);
    if (!made) return std::unexpected(SessionError::failed(made.error()));
    list = *made;
  } else {
    list = *id;
    std::uint32_t abstract_id = 0;
    for (Num& n : numbering.nums) {
      if (n.id != list) continue;
      abstract_id = n.abstract_id;
      // This list's own level overrides are dropped, since they would otherwise still take
      // precedence over the levels being set.
      n.level_overrides.clear();
    }
    for (AbstractNum& a : numbering.abstracts) {
      if (a.id != abstract_id) continue;
      // The shared definition is replaced, so other lists built on it change as well; the renewal
      // below covers their paragraphs too.
      a.levels = levels;
      if (name) a.name = name;
    }
    renew_definition_users(s.state().document, abstract_id);
  }

  std::vector<std::string> linked;
  for (std::uint32_t i = 0; i < 9; ++i) {
    if (!levels[i].style) continue;
    const Style* found = s.state().document.styles->find(*levels[i].style);
    // The id of the style that was found is used from here on, for both the change and the
    // renewal. A style the document does not have is passed over without an error.
    const std::string style_id = found ? found->id : *levels[i].style;
    if (Style* style = s.state().document.styles.mut().get_mut(style_id)) {
      // The link runs both ways: the level names the style, and the style now refers to this list
      // and level.
      style->para.numbering = NumRef{list, static_cast<std::uint8_t>(i)};
      linked.push_back(style_id);
    }
  }
  renew_style_users(s.state().document, linked);

  const JsonValue& apply = arg(args, "apply");
  // Only a literal false skips the selection; a missing value or one of another type still numbers
  // the paragraphs.
  if (apply.is_boolean() && !apply.get<bool>()) return with_num(s.selection_value(), list);
  return with_num(s.for_each_selected_paragraph([list](ParaProps& p) { apply_list_numbering(list, p); }), list);
}

// Without an id the caret's paragraph decides which list is reported.
Result list_get(Session& s, const JsonValue& args) {
  std::optional<std::uint32_t> id = read_list_id(arg(args, "num"));
  if (!id) {
    const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
    std::optional<NumRef> numbering;
    if (p) {
      numbering = p->props->numbering;
      // The style is consulted only if the paragraph has no numbering of its own. An own reference
      // to list 0 therefore ends the search and counts as not being in a list.
      if (!numbering) numbering = s.state().document.styles->resolved_para_props_wrapper(*p->props).numbering;
    }
    if (!numbering || numbering->num == 0) return std::unexpected(SessionError::failed("not in a list"));
    id = numbering->num;
  }
  auto levels = s.list_levels(*id);
  if (!levels) return std::unexpected(SessionError::bad_params("no such list"));
  JsonValue out_levels = JsonValue::array();
  for (std::uint32_t i = 0; i < levels->size(); ++i) out_levels.push_back(level_to_json((*levels)[i], i));
  return JsonValue{{"num", *id}, {"levels", std::move(out_levels)}};
}

// Each successful call adds a new list, and the heading styles are moved over to it. An unknown
// preset is refused before the document changes.
Result list_multilevel_preset(Session& s, const JsonValue& args) {
  auto preset = required_text(args, "preset");
  if (!preset) return std::unexpected(preset.error());
  auto levels = preset_list_levels(*preset);
  if (!levels) {
    return std::unexpected(SessionError::bad_params("`preset` must be headings, article, outlineHeadings or chapter"));
  }
  auto made = s.state().document.numbering.mut().add(std::move(*levels), std::nullopt);
  if (!made) return std::unexpected(SessionError::failed(made.error()));
  const std::uint32_t list = *made;
  std::vector<std::string> linked;
  for (std::uint32_t n = 1; n <= 9; ++n) {
    // Heading styles count from 1 and levels from 0, so Heading 3 is tied to level 2. The style is
    // ensured first so that there is one to link.
    const std::string id = ensure_heading_style(s, n);
    if (Style* style = s.state().document.styles.mut().get_mut(id)) {
      style->para.numbering = NumRef{list, static_cast<std::uint8_t>(n - 1)};
      linked.push_back(id);
    }
  }
  renew_style_users(s.state().document, linked);
  // The linked ids let the callback tell paragraphs already in a heading style from the others.
  return with_num(s.for_each_selected_paragraph([&linked](ParaProps& p) { restyle_for_heading_list(linked, p); }),
                  list);
}

}  // namespace

void register_list_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kMultilevel = "Home › Paragraph › Multilevel List";
  // The final flag is true for the two commands that change the document and false for the one
  // that only reads it.
  const std::array<CommandSpec, 3> records{{
      {"list.define", "Define New Multilevel List", kMultilevel, "",
       R"~({"levels": [{"format"?: "decimal|lowerLetter|upperLetter|lowerRoman|upperRoman|decimalZero|ordinal|bullet|none", "text"?: "%1.%2." (%n = level n's number; the bullet character for bullet), "start"?: n, "restartAfter"?: 0-8 (0 = never; omit = the level above), "style"?: paragraph style linked to the level | null, "align"?: "left|center|right", "alignedAt"?: pt, "indentAt"?: pt, "follow"?: "tab|space|nothing", "tabAt"?: pt | null, "font"?: string | null, "bold"?: bool, "italic"?: bool, "color"?: "RRGGBB" | null, "legal"?: bool}, …] (index = level, up to 9; fields left out keep the base list's), "num"?: list id to change in place (default: a new list), "apply"?: bool (default true: number the selected paragraphs), "name"?: string})~",
       nullptr, list_define, true},
      {"list.get", "List Definition", kMultilevel, "",
       R"~({"num"?: list id (default: the caret's list)} → {"num", "levels": [as list.define]})~", nullptr, list_get,
       false},
      {"list.multilevelPreset", "Multilevel List Library", kMultilevel, "",
       R"~({"preset": "headings" (1 / 1.1 / 1.1.1) | "article" (Article I. / Section 1.01 / (a)) | "outlineHeadings" (I. / A. / 1.) | "chapter" (Chapter 1, lower levels unnumbered)} — a new list whose nine levels are linked to Heading 1–9: every paragraph in those styles is numbered, selected paragraphs already in a Heading style keep it, and any other selected paragraph becomes Heading 1 (the first level))~",
       nullptr, list_multilevel_preset, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
