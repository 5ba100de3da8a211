/*
 * Reads the list numbering in force at the selection's focus and shapes it for a dialog, leaving
 * the session unchanged. define_list_state gets the numbering's levels, or a default list's, and
 * passes them through list_level_state, which turns enums into names, bounds the numbers and
 * converts points to the interface's unit. define_list_dialog_json then writes the finished state
 * as JSON with no checks of its own, so the values must already be in range.
 */
#include "word/ui/dialogs/detail/define_list_dialogs.h"

#include <algorithm>
#include <cmath>

#include "word/doc/number_format.h"
#include "word/geom/length.h"

namespace tavix::word::ui {

ListLevelState list_level_state(const Level& level, std::uint32_t index, MeasureUnits units) {
  ListLevelState out;
  out.text = level.text;
  out.format = std::string(num_format_name(level.format));
  out.style = level.style.value_or("");
  out.align = level.align == Align::Right ? "right" : level.align == Align::Center ? "center" : "left";
  out.follow = std::string(enum_name(level.suffix));
  out.font = level.chr.font.value_or("");
  out.start = std::int32_t(std::min<std::uint32_t>(level.start, 0x7fff));
  // A level that never restarts, or one without a level to restart after,
  // shows its own index as the level it would restart after.
  out.restart = level.restart && level.restart_after != std::optional<std::uint8_t>(0);
  // A restart level of 12 gives 8 here, and none at index 3 gives 3. Index 0 has no level above
  // it, so the clamp below raises its 0 to 1.
  const std::uint32_t after =
      out.restart && level.restart_after ? std::min<std::uint32_t>(*level.restart_after, 8)
                                                                        : index;
  out.restart_after = std::uint8_t(std::clamp<std::uint32_t>(after, 1, 8));
  const float per_unit = points_per_unit(LengthUnit(units));
  // A NaN would make the state unequal to itself under the defaulted comparison, so a quotient
  // that is not finite becomes 0.
  auto in_unit = [&](float points) {
    const float v = points / per_unit;
    return std::isfinite(v) ? v : 0.f;
  };
  // An indent of 36 points with 18 hanging gives 18, shown as 0.25 when a unit is 72 points.
  out.aligned_at = in_unit(level.indent - level.hanging);
  out.indent_at = in_unit(level.indent);
  // A tab that is absent or not finite counts as none, and the tab field then shows the indent.
  out.has_tab = level.tab && std::isfinite(*level.tab / per_unit);
  out.tab_at = out.has_tab ? *level.tab / per_unit : out.indent_at;
  out.bold = level.chr.bold.value_or(false);
  out.italic = level.chr.italic.value_or(false);
  out.legal = level.legal;
  return out;
}

DefineListState define_list_state(const Session& session) {
  DefineListState out;
  std::uint32_t num = 0;
  if (const Paragraph* p = session.document().paragraph_at(session.selection().focus)) {
    // The paragraph's own numbering, else its style's.
    if (const auto numbering = session.document().styles->resolved_para_props_wrapper(*p->props).numbering)
      num = numbering->num;
  }
  std::optional<std::vector<Level>> levels;
  if (num != 0) levels = session.list_levels(num);
  const std::vector<Level> defaults = nine_levels(ListTemplate{ListTemplate::Kind::Numbered, 0});
  if (!levels) levels = defaults;
  // A list with three levels takes indexes 3 to 8 from the defaults, so the state has nine entries
  // however short the session's list is.
  for (std::uint32_t i = 0; i < 9; ++i)
    out.levels.push_back(list_level_state(i < levels->size() ? (*levels)[i] : defaults[i], i, session.units()));
  for (const Style& style : session.document().styles->styles)
    if (style.kind == StyleKind::Paragraph && !style.hidden) out.styles.emplace_back(style.id, style.name);
  // Names compare by character code, so "Zeta" comes before "alpha"; styles with equal names keep
  // the document's order.
  std::stable_sort(out.styles.begin(), out.styles.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

JsonValue define_list_dialog_json(const DefineListState& state) {
  JsonValue levels = JsonValue::array();
  for (const ListLevelState& l : state.levels)
    levels.push_back({{"text", l.text},          {"format", l.format},     {"style", l.style},
                      {"align", l.align},        {"follow", l.follow},     {"font", l.font},
                      {"start", l.start},        {"alignedAt", l.aligned_at}, {"indentAt", l.indent_at},
                      {"tabAt", l.tab_at},       {"restart", l.restart},   {"hasTab", l.has_tab},
                      {"bold", l.bold},          {"italic", l.italic},     {"legal", l.legal},
                      {"restartAfter", l.restart_after}});
  JsonValue styles = JsonValue::array();
  for (const auto& [id, name] : state.styles) styles.push_back(JsonValue::array({id, name}));
  return JsonValue{{"defineListDialog",
                    {{"levels", std::move(levels)}, {"styles", std::move(styles)}, {"selectedLevel", state.selected_level}}}};
}

}  // namespace tavix::word::ui
