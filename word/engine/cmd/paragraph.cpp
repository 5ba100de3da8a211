// The paragraph family: its records in their fixed order, and the commands
// that set direct paragraph formatting (alignment, direction, indents,
// spacing, the line and page break flags, the outline level, `para.set`,
// the reset, the style shortcuts and the dialog request). Tabs, borders,
// shading and Asian typography live in paragraph_tabs.cpp, the list
// shortcuts in paragraph_lists.cpp, moving, promoting and sorting in
// word/engine/paragraph_moves.cpp.
//
// Toggles decide once, from the caret paragraph, and apply that one
// decision to every selected paragraph.
#include <algorithm>
#include <array>
#include <cmath>

#include "word/engine/detail/paragraph_commands.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/params.h"
#include "word/json/doc_json_records.h"
#include "word/engine/styles.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// In points, 22 inches at 72 to the inch, applied in both directions because indents may be
// negative.
constexpr float kMaxIndent = 1584;

// --- alignment

std::optional<Align> page_alignment_named(std::string_view name) {
  // Names are matched exactly, lower case only. "start" and "end" are missing on purpose: they
  // follow the reading direction rather than the page, and align handles them itself.
  if (name == "left") return Align::Left;
  if (name == "right") return Align::Right;
  if (name == "center") return Align::Center;
  if (name == "justify" || name == "both") return Align::Justify;
  if (name == "distribute") return Align::Distribute;
  return std::nullopt;
}

// Sets an alignment as seen on the page, or goes back to the start edge if the caret paragraph
// already has it. Stored values follow the reading direction: Left means the start edge and Right
// the end edge, so in right-to-left text a stored Right appears at the left.
Result align_toggle(Session& s, Align target) {
  const ResolvedPara caret = s.caret_para_props();
  bool start_edge = false;
  switch (target) {
    // Only the right-to-left case can toggle. There a stored Right already shows at the left, so a
    // second Align Left returns the text to its start, on the right. In left-to-right text the
    // left edge is the start, and there is nothing to go back to.
    case Align::Left: start_edge = caret.align == Align::Right && caret.bidi; break;
    // The mirror case: in left-to-right text a stored Right is at the right of the page, so asking
    // again returns it to the left.
    case Align::Right: start_edge = caret.align == Align::Right && !caret.bidi; break;
    // Centered, justified and distributed text is the same in both directions, so the stored value
    // can be compared directly.
    default: start_edge = caret.align == target; break;
  }
  const bool caret_rtl = caret.bidi;
  return s.for_each_selected_paragraph([=](ParaProps& p) {
    // Converts the page side for each paragraph's own direction. The props here are direct
    // formatting only; where they set no direction, the caret paragraph's is used.
    p.align = start_edge ? Align::Left : stored_alignment(target, p.bidi.value_or(caret_rtl));
  });
}

Result align_left(Session& s, const JsonValue&) { return align_toggle(s, Align::Left); }
Result align_center(Session& s, const JsonValue&) { return align_toggle(s, Align::Center); }
Result align_right(Session& s, const JsonValue&) { return align_toggle(s, Align::Right); }
Result justify(Session& s, const JsonValue&) { return align_toggle(s, Align::Justify); }
Result distribute(Session& s, const JsonValue&) { return align_toggle(s, Align::Distribute); }

// Sets the alignment without toggling, so repeating the call changes nothing. "start" and "end"
// are stored as they are, and the page names are converted for each paragraph.
Result align(Session& s, const JsonValue& args) {
  auto value = required_text(args, "value");
  if (!value) return std::unexpected(value.error());
  if (*value == "start" || *value == "end") {
    const Align stored = *value == "start" ? Align::Left : Align::Right;
    return s.for_each_selected_paragraph([=](ParaProps& p) { p.align = stored; });
  }
  const std::optional<Align> on_page = page_alignment_named(*value);
  // Comes before the loop over paragraphs, so an unknown name changes none of them.
  if (!on_page) return std::unexpected(SessionError::bad_params("unknown alignment `" + *value + "`"));
  const bool caret_rtl = s.caret_para_props().bidi;
  return s.for_each_selected_paragraph(
      [=](ParaProps& p) { p.align = stored_alignment(*on_page, p.bidi.value_or(caret_rtl)); });
}

Result rtl(Session& s, const JsonValue& args) {
  // A false value writes left-to-right explicitly instead of clearing the setting. ltr below is
  // the exact opposite, so either command can set both directions.
  const bool value = arg_bool(args, "value").value_or(true);
  return s.for_each_selected_paragraph([=](ParaProps& p) { p.bidi = value; });
}

Result ltr(Session& s, const JsonValue& args) {
  const bool value = !arg_bool(args, "value").value_or(true);
  return s.for_each_selected_paragraph([=](ParaProps& p) { p.bidi = value; });
}

// --- indents

Result indent_step(Session& s, bool increase) {
  // At least one point, because the step is a divisor below and a document may carry a default tab
  // of zero.
  const float step = std::max(s.state().document.settings.default_tab, 1.0f);
  const StoryRef story = s.state().selection.ordered().first.story;
  for (const IndexPath& path : s.selected_paragraph_paths()) {
    auto p = s.state().document.paragraph_at_or_err(story, path);
    // A path that no longer leads to a paragraph is skipped, and the others still get their step.
    if (!p) continue;
    // This loop edits the paragraphs itself instead of going through for_each_selected_paragraph,
    // so the renew_rev call at its end belongs to this write and must not be passed over.
    ParaProps& props = (*p)->props.mut();
    // In a list, indenting changes the list level instead of the distance. A numbering entry with
    // num 0 counts as no list and takes the branch in points.
    if (props.numbering && props.numbering->num != 0) {
      // Computed as int so that one below level 0 is -1 and clamps to 0; in eight unsigned bits it
      // would wrap to 255. Level 8 is the deepest.
      const int level = std::clamp(int(props.numbering->level) + (increase ? 1 : -1), 0, 8);
      props.numbering->level = static_cast<std::uint8_t>(level);
    } else {
      // Starts from the indent in effect, styles included, so the first step on a styled paragraph
      // moves on from where the text stands.
      const float v = s.state().document.styles->resolved_para_props_wrapper(props).indent_left;
      // Snaps to the next multiple of the step instead of adding it. With a step of 36, an indent
      // of 50 goes up to 72 or down to 36; 36 itself goes down to 0, and 0 stays at 0.
      props.indent_left = increase ? (std::floor(v / step) + 1) * step : std::max((std::ceil(v / step) - 1) * step, 0.0f);
      // The flags stand for left, right and first line, as the call in indents shows, and only the
      // side just written is named.
      props.zero_char_indents(true, false, false);
    }
    (*p)->renew_rev();
  }
  return s.selection_value();
}

Result indent(Session& s, const JsonValue&) { return indent_step(s, true); }
Result outdent(Session& s, const JsonValue&) { return indent_step(s, false); }

Result hanging_indent(Session& s, const JsonValue&) {
  return s.for_each_selected_paragraph([](ParaProps& p) {
    // Moves the body right by half an inch and the first line back by as much. From 0 this gives
    // left 36 and first -36, so the first line still starts at 0. Pressed again, left becomes 72
    // while the first line keeps its -36.
    p.indent_left = p.indent_left.value_or(0) + 36;
    p.indent_first = -36;
    p.zero_char_indents(true, false, true);
  });
}

Result remove_hanging(Session& s, const JsonValue&) {
  return s.for_each_selected_paragraph([](ParaProps& p) {
    // Takes back one step without going below zero: 72 becomes 36, 20 becomes 0, and an unset
    // indent becomes an explicit 0. The first-line offset is cleared in full each time.
    p.indent_left = p.indent_left ? std::max(*p.indent_left - 36, 0.0f) : 0.0f;
    p.indent_first = 0;
    p.zero_char_indents(true, false, true);
  });
}

Result indents(Session& s, const JsonValue& args) {
  // An absent key gives an empty result and leaves that side alone, so a single side can be
  // changed. Values beyond the limit are clamped, not refused.
  auto side = [&](std::string_view key) -> std::optional<float> {
    if (auto v = arg_points(args, key)) return std::clamp(*v, -kMaxIndent, kMaxIndent);
    return std::nullopt;
  };
  const auto left = side("left"), right = side("right"), first = side("firstLine");
  return s.for_each_selected_paragraph([=](ParaProps& p) {
    if (left) p.indent_left = *left;
    if (right) p.indent_right = *right;
    if (first) p.indent_first = *first;
    // Names just the sides that were given, so character-based indents on the other sides are
    // kept.
    p.zero_char_indents(left.has_value(), right.has_value(), first.has_value());
  });
}

// --- spacing

Result set_line_spacing(Session& s, LineSpacing rule) {
  return s.for_each_selected_paragraph([=](ParaProps& p) { p.line_spacing = rule; });
}

// The keys are tried in this order and the first one present wins: with both "atLeast" and "value"
// given, the multiple is ignored.
Result line_spacing(Session& s, const JsonValue& args) {
  if (auto v = arg_points(args, "atLeast")) return set_line_spacing(s, {LineRule::AtLeast, std::clamp(*v, 0.0f, 1584.0f)});
  // The lower limit is above zero, so an exact height can't squeeze the lines to nothing.
  if (auto v = arg_points(args, "exactly")) return set_line_spacing(s, {LineRule::Exactly, std::clamp(*v, 0.7f, 1584.0f)});
  // A plain number is a multiple of the line, not points: 1.5 means one and a half lines.
  if (auto v = arg_points(args, "value")) return set_line_spacing(s, {LineRule::Multiple, std::clamp(*v, 0.06f, 132.0f)});
  return std::unexpected(SessionError::bad_params("`value` (number) is required"));
}

Result single(Session& s, const JsonValue&) { return set_line_spacing(s, {LineRule::Multiple, 1.0f}); }
Result one_and_half(Session& s, const JsonValue&) { return set_line_spacing(s, {LineRule::Multiple, 1.5f}); }
Result double_spacing(Session& s, const JsonValue&) { return set_line_spacing(s, {LineRule::Multiple, 2.0f}); }

Result spacing(Session& s, const JsonValue& args) {
  // Negative values become 0, and an absent key stays absent, so it isn't written.
  auto clamp_space = [](std::optional<float> v) -> std::optional<float> {
    if (v) return std::clamp(*v, 0.0f, 1584.0f);
    return std::nullopt;
  };
  const auto before = clamp_space(arg_points(args, "before"));
  const auto after = clamp_space(arg_points(args, "after"));
  auto before_auto = arg_bool(args, "beforeAuto");
  auto after_auto = arg_bool(args, "afterAuto");
  const ResolvedPara caret = s.caret_para_props();
  // A number given where the caret paragraph has automatic spacing switches the automatic part
  // off, as it would otherwise hide the number. {"before": 6} there stores 6 and false, while an
  // explicit "beforeAuto" in the same call is left as the caller set it.
  if (before && !before_auto && caret.before_auto) before_auto = false;
  if (after && !after_auto && caret.after_auto) after_auto = false;
  return s.for_each_selected_paragraph([=](ParaProps& p) {
    if (before) p.space_before = *before;
    if (after) p.space_after = *after;
    // Written only when it was given or decided above, so a paragraph's automatic setting survives
    // a call that concerns just the other side.
    if (before_auto) p.space_before_auto = *before_auto;
    if (after_auto) p.space_after_auto = *after_auto;
  });
}

// Zero when the caret paragraph has space there, else `amount`; automatic
// spacing at the caret is switched off so the value takes effect.
Result toggle_space(Session& s, float ResolvedPara::*shown, bool ResolvedPara::*shown_auto,
                    std::optional<float> ParaProps::*field, std::optional<bool> ParaProps::*field_auto, float amount) {
  // The member pointers pair what is shown with what is stored: the decision reads the resolved
  // caret paragraph, styles included, and the write goes to the direct field.
  const ResolvedPara caret = s.caret_para_props();
  // With an amount of 12, a caret paragraph showing 0 gives 12 and one showing 6 gives 0. The
  // value is worked out once, so all selected paragraphs end up alike.
  const float value = caret.*shown > 0 ? 0.0f : amount;
  const bool clear_auto = caret.*shown_auto;
  return s.for_each_selected_paragraph([=](ParaProps& p) {
    p.*field = value;
    if (clear_auto) p.*field_auto = false;
  });
}

Result add_space_before(Session& s, const JsonValue&) {
  return toggle_space(s, &ResolvedPara::space_before, &ResolvedPara::before_auto, &ParaProps::space_before,
                      &ParaProps::space_before_auto, 12);
}

// Despite its name it toggles as well: with space after the caret paragraph it sets 0, and with
// none it puts 8 points back.
Result remove_space_after(Session& s, const JsonValue&) {
  return toggle_space(s, &ResolvedPara::space_after, &ResolvedPara::after_auto, &ParaProps::space_after,
                      &ParaProps::space_after_auto, 8);
}

Result reset(Session& s, const JsonValue&) {
  return s.for_each_selected_paragraph([](ParaProps& p) {
    // Starts from an empty record and carries over just the style, the list membership and the
    // drop cap. All other direct settings, such as alignment, direction, indents, spacing and
    // outline level, are dropped and come from the style again. A new property that should survive
    // a reset has to be copied here.
    ParaProps kept;
    // Moving out of p is fine, because p is replaced as a whole at the end.
    kept.style = std::move(p.style);
    kept.numbering = p.numbering;
    kept.drop_cap = p.drop_cap;
    kept.drop_cap_margin = p.drop_cap_margin;
    kept.drop_cap_distance = p.drop_cap_distance;
    kept.drop_cap_font = std::move(p.drop_cap_font);
    p = std::move(kept);
  });
}

// --- styles

Result style(Session& s, const JsonValue& args) {
  // Accepts a name or an id and leaves the lookup to apply_paragraph_style.
  auto name = required_text(args, "style");
  if (!name) return std::unexpected(name.error());
  return apply_paragraph_style(s, *name);
}

// The shortcuts go through style with a fixed argument, so they can't behave differently from
// para.style with the same value.
Result normal(Session& s, const JsonValue&) { return style(s, JsonValue{{"style", "Normal"}}); }
Result heading1(Session& s, const JsonValue&) { return style(s, JsonValue{{"style", "Heading1"}}); }
Result heading2(Session& s, const JsonValue&) { return style(s, JsonValue{{"style", "Heading2"}}); }
Result heading3(Session& s, const JsonValue&) { return style(s, JsonValue{{"style", "Heading3"}}); }

// --- moving, promoting, sorting

Result move_up(Session& s, const JsonValue&) { return s.move_paragraphs(true); }
// The flag means up, so false moves down; for promote and demote below, true means promote.
Result move_down(Session& s, const JsonValue&) { return s.move_paragraphs(false); }
Result promote(Session& s, const JsonValue&) { return s.promote_paragraphs(true); }
Result demote(Session& s, const JsonValue&) { return s.promote_paragraphs(false); }
// Sorts ascending unless told otherwise.
Result sort(Session& s, const JsonValue& args) { return s.sort_paragraphs(arg_bool(args, "descending").value_or(false)); }

// --- line and page breaks, outline level

// Toggles the flag as the focus paragraph has it, or sets "value"; the
// setter writes it into each selected paragraph.
Result break_flag(Session& s, const JsonValue& args, std::optional<bool> ParaProps::*field,
                  void (*set)(ParaProps&, std::optional<bool>)) {
  // This default is used only when no "value" is given and the focus is not in a paragraph.
  bool value = true;
  if (auto v = arg_bool(args, "value")) {
    value = *v;
  } else if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus)) {
    // Looks at direct formatting only, and an unset flag counts as off. A paragraph that gets the
    // flag from its style alone therefore has it written as true by the first toggle.
    value = !((*p->props).*field).value_or(false);
  }
  return s.for_each_selected_paragraph([=](ParaProps& p) { set(p, value); });
}

// The field is what the toggle reads and the setter is what it writes, so both have to name the
// same flag in each of these wrappers.
Result keep_next(Session& s, const JsonValue& a) { return break_flag(s, a, &ParaProps::keep_next, set_para_keep_next); }
Result keep_lines(Session& s, const JsonValue& a) { return break_flag(s, a, &ParaProps::keep_lines, set_para_keep_lines); }
Result page_break_before(Session& s, const JsonValue& a) {
  return break_flag(s, a, &ParaProps::page_break_before, set_para_page_break_before);
}
Result widow_control(Session& s, const JsonValue& a) {
  return break_flag(s, a, &ParaProps::widow_control, set_para_widow_control);
}

Result outline_level(Session& s, const JsonValue& args) {
  std::optional<std::uint8_t> level;
  // Capped before the cast, so 300 gives 9 rather than wrapping to 44. A missing or unusable level
  // leaves the optional empty, which clears the direct setting and lets the style decide.
  if (auto n = count_value(arg(args, "level"))) level = static_cast<std::uint8_t>(std::min<std::uint64_t>(*n, 9));
  return s.for_each_selected_paragraph([=](ParaProps& p) { p.outline_level = level; });
}

// --- para.set and the dialog

Result set(Session& s, const JsonValue& args) {
  const JsonValue& given = arg(args, "props");
  if (!given.is_object()) return std::unexpected(SessionError::bad_params("`props`: expected an object"));
  // The props and the alignment name are both checked before the loop, so a failing call leaves
  // all paragraphs as they were.
  auto props = record_from_json_value<ParaProps>(given);
  if (!props) return std::unexpected(SessionError::bad_params(props.error()));
  std::optional<Align> on_align;
  std::optional<float> on_left, on_right;
  // An `onPage` that is absent or not an object is ignored, and just the props are applied.
  if (const JsonValue& page = arg(args, "onPage"); page.is_object()) {
    if (auto name = optional_text(page, "align")) {
      on_align = page_alignment_named(*name);
      if (!on_align) return std::unexpected(SessionError::bad_params("unknown alignment `" + *name + "`"));
    }
    if (auto v = arg_points(page, "left")) on_left = std::clamp(*v, -kMaxIndent, kMaxIndent);
    if (auto v = arg_points(page, "right")) on_right = std::clamp(*v, -kMaxIndent, kMaxIndent);
  }
  const StoryRef story = s.state().selection.focus.story;
  for (const IndexPath& path : s.selected_paragraph_paths()) {
    auto p = s.state().document.paragraph_at_or_err(story, path);
    if (!p) continue;
    ParaProps& direct = (*p)->props.mut();
    // Merged first so that the values seen on the page, written below, win over an alignment or
    // indent inside the props.
    direct.apply(*props);
    // Resolved after the merge, because the props may have just changed the direction, and
    // separately for each paragraph, because a selection can mix directions.
    const bool rtl = s.state().document.styles->resolved_para_props_wrapper(direct).bidi;
    if (on_align) direct.align = stored_alignment(*on_align, rtl);
    // The stored left indent belongs to the start edge, which is on the right in right-to-left
    // text. A page left of 36 there goes into indent_right, while left-to-right text takes it in
    // indent_left.
    if (on_left) (rtl ? direct.indent_right : direct.indent_left) = *on_left;
    if (on_right) (rtl ? direct.indent_left : direct.indent_right) = *on_right;
    (*p)->renew_rev();
  }
  return s.selection_value();
}

Result dialog(Session& s, const JsonValue&) {
  // Only queues the request for the user interface; the paragraphs and the selection stay as they
  // are.
  s.state().ui_requests.push_back(JsonValue{{"open", "paragraph"}});
  return s.selection_value();
}

}  // namespace

// Puts the records for the whole family in one list, including those whose functions come from
// para_cmd. The outline commands call para.promote, para.demote, para.moveUp and para.moveDown by
// these ids, so renaming one means changing it there too.
void register_paragraph_commands(std::vector<CommandSpec>& out) {
  namespace p = para_cmd;
  constexpr std::string_view kPara = "Home › Paragraph";
  constexpr std::string_view kParaDialog = "Home › Paragraph › Paragraph";
  constexpr std::string_view kLineSpacing = "Home › Paragraph › Line Spacing";
  constexpr std::string_view kBreaks = "Home › Paragraph › Line and Page Breaks";
  constexpr std::string_view kStyles = "Home › Styles";
  // Shared by the four break flags: with `value` they set the flag, without it they toggle.
  constexpr std::string_view kValue = R"({"value"?: bool})";
  // The size has to follow the list. One record too many doesn't compile, while one too few would
  // leave a blank record at the end and register it with the rest.
  const std::array<CommandSpec, 47> records{{
      {"para.alignLeft", "Align Left", kPara, "Mod+L", "{}", nullptr, align_left, true},
      {"para.alignCenter", "Center", kPara, "Mod+E", "{}", nullptr, align_center, true},
      {"para.alignRight", "Align Right", kPara, "Mod+R", "{}", nullptr, align_right, true},
      {"para.justify", "Justify", kPara, "Mod+J", "{}", nullptr, justify, true},
      {"para.distribute", "Distributed", kPara, "Mod+Shift+J", "{}", nullptr, distribute, true},
      {"para.align", "Alignment", kPara, "",
       R"~({"value": "left|center|right|justify|distribute (as seen on the page) | start|end (reading direction)"})~",
       nullptr, align, true},
      {"para.rtl", "Right-to-Left Text Direction", kPara, "", R"~({"value"?: bool (false = left to right)})~", nullptr,
       rtl, true},
      {"para.ltr", "Left-to-Right Text Direction", kPara, "", R"~({"value"?: bool (false = right to left)})~", nullptr,
       ltr, true},
      {"para.indent", "Increase Indent", kPara, "Mod+M", "{}", nullptr, indent, true},
      {"para.outdent", "Decrease Indent", kPara, "Mod+Shift+M", "{}", nullptr, outdent, true},
      {"para.hangingIndent", "Hanging Indent", kParaDialog, "Mod+T", "{}", nullptr, hanging_indent, true},
      {"para.removeHanging", "Reduce Hanging Indent", kParaDialog, "Mod+Shift+T", "{}", nullptr, remove_hanging, true},
      {"para.indents", "Indents", "Layout › Paragraph", "",
       R"~({"left"?: pt, "right"?: pt, "firstLine"?: pt (negative = hanging)})~", nullptr, indents, true},
      {"para.lineSpacing", "Line and Paragraph Spacing", kPara, "",
       R"~({"value": number (multiple) } | {"atLeast": pt} | {"exactly": pt})~", nullptr, line_spacing, true},
      {"para.single", "Single Spacing", kLineSpacing, "Mod+1", "{}", nullptr, single, true},
      {"para.double", "Double Spacing", kLineSpacing, "Mod+2", "{}", nullptr, double_spacing, true},
      {"para.oneAndHalf", "1.5 Line Spacing", kLineSpacing, "Mod+5", "{}", nullptr, one_and_half, true},
      {"para.spacing", "Paragraph Spacing", "Layout › Paragraph", "",
       R"~({"before"?: pt, "after"?: pt, "beforeAuto"?: bool, "afterAuto"?: bool (automatic, HTML-style spacing: 14 pt)})~",
       nullptr, spacing, true},
      {"para.addSpaceBefore", "Add Space Before Paragraph", kLineSpacing, "Mod+0", "{}", nullptr, add_space_before,
       true},
      {"para.removeSpaceAfter", "Remove Space After Paragraph", kLineSpacing, "", "{}", nullptr, remove_space_after,
       true},
      {"para.reset", "Reset Paragraph Formatting", kPara, "Mod+Q", "{}", nullptr, reset, true},
      {"para.style", "Apply Style", kStyles, "", R"~({"style": string (name or id)})~", nullptr, style, true},
      {"para.normal", "Normal Style", kStyles, "Mod+Shift+N", "{}", nullptr, normal, true},
      {"para.heading1", "Heading 1", kStyles, "Mod+Alt+1", "{}", nullptr, heading1, true},
      {"para.heading2", "Heading 2", kStyles, "Mod+Alt+2", "{}", nullptr, heading2, true},
      {"para.heading3", "Heading 3", kStyles, "Mod+Alt+3", "{}", nullptr, heading3, true},
      {"para.bullets", "Bullets", kPara, "Mod+Shift+L", R"~({"kind"?: "bullet" | single char, "off"?: bool})~", nullptr,
       p::bullets, true},
      {"para.numbering", "Numbering", kPara, "",
       R"~({"kind"?: "numbered|numberedParen|upperLetter|lowerLetter|lowerRoman|outline", "off"?: bool})~", nullptr,
       p::numbering, true},
      {"para.multilevel", "Multilevel List", kPara, "", R"~({"kind"?: "legal|outline"})~", nullptr, p::multilevel, true},
      {"para.listLevel", "Change List Level", "Home › Paragraph › Bullets", "", R"~({"level": 0-8})~", nullptr,
       p::list_level, true},
      {"para.restartNumbering", "Restart at 1", "Home › Paragraph › Numbering", "", "{}", nullptr,
       p::restart_numbering, true},
      {"para.moveUp", "Move Paragraph Up", kPara, "Alt+Shift+Up", "{}", nullptr, move_up, true},
      {"para.moveDown", "Move Paragraph Down", kPara, "Alt+Shift+Down", "{}", nullptr, move_down, true},
      {"para.promote", "Promote", kPara, "Alt+Shift+Left", "{}", nullptr, promote, true},
      {"para.demote", "Demote", kPara, "Alt+Shift+Right", "{}", nullptr, demote, true},
      {"para.shading", "Shading", kPara, "", R"~({"color": "RRGGBB" | null})~", nullptr, p::shading, true},
      {"para.borders", "Borders", kPara, "",
       R"~({"kind": "bottom|top|left|right|none|all|outside|inside|horizontalLine", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: Sides} where Sides = {"top"|"left"|"bottom"|"right"|"between": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null}: exactly these sides (others off), instead of `kind`)~",
       nullptr, p::borders, true},
      {"para.sort", "Sort", kPara, "", R"~({"descending"?: bool})~", nullptr, sort, true},
      {"para.keepNext", "Keep with Next", kBreaks, "", kValue, nullptr, keep_next, true},
      {"para.keepLines", "Keep Lines Together", kBreaks, "", kValue, nullptr, keep_lines, true},
      {"para.pageBreakBefore", "Page Break Before", kBreaks, "", kValue, nullptr, page_break_before, true},
      {"para.widowControl", "Widow/Orphan Control", kBreaks, "", kValue, nullptr, widow_control, true},
      {"para.asianTypography", "Asian Typography", "Home › Paragraph › Asian Typography", "",
       R"~({"kinsoku"?: bool (East Asian line-breaking rules), "wordWrap"?: bool (false: Latin words may break at any character), "overflowPunct"?: bool (hanging punctuation), "topLinePunct"?: bool (compress punctuation at the start of a line), "autoSpaceDE"?: bool (space between Asian and Latin text), "autoSpaceDN"?: bool (space between Asian text and numbers)} — flags left out stay as they are; returns the flags at the caret)~",
       nullptr, p::asian_typography, true},
      {"para.tabs", "Tabs", kParaDialog, "",
       R"~({"tabs"?: [TabStop] (replace the direct stops), "set"?: [TabStop], "clear"?: [pt], "clearAll"?: bool, "default"?: pt} where TabStop = {"pos": pt, "align"?: "left|center|right|decimal|bar", "leader"?: "none|dot|hyphen|underscore|middleDot"})~",
       nullptr, p::tabs, true},
      {"para.outlineLevel", "Outline Level", kParaDialog, "", "{}", nullptr, outline_level, true},
      {"para.set", "Set Paragraph Formatting", kParaDialog, "",
       R"~({"props": ParaProps, "onPage"?: {"align"?: "left|center|right|justify|distribute", "left"?: pt, "right"?: pt} (alignment and indents as seen on the page: each paragraph's own direction, after `props`, says which edge is its start)})~",
       nullptr, set, true},
      {"para.dialog", "Paragraph Settings", kPara, "", "{}", nullptr, dialog, false},
  }};
  // Added behind whatever the caller has already collected, in the order written above.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
