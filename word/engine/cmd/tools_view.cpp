// Review, selection, design and view commands of the tools family: the
// Show Markup switch, the Editor pane (the spelling command), F8 Extend
// Selection, the theme effects name, Immersive Reader and the two kinds of
// page movement.
#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"

namespace tavix::word::tools_cmd {

CommandResult review_show_markup(Session& s, const JsonValue& args) {
  s.state().view.show_markup = arg_bool(args, "value").value_or(!s.state().view.show_markup);
  s.invalidate_layout();
  return JsonValue{{"value", s.state().view.show_markup}};
}

CommandResult review_editor(Session& s, const JsonValue& args) { return s.execute("review.spelling", args); }

// Caret → word → sentence → paragraph → whole document.
CommandResult select_extend(Session& s, const JsonValue&) {
  auto [start, end] = s.state().selection.ordered();
  if (start == end) return s.execute("select.word", JsonValue::object());
  if (start.story == end.story && start.path == end.path) {
    const Paragraph* p = s.state().document.paragraph_at(start);
    const bool whole = start.off == 0 && p && end.off >= p->text.size();
    if (!whole) {
      const bool sentence = p && p->sentence_range_at(static_cast<std::size_t>(start.off)) ==
                                     std::pair<std::size_t, std::size_t>(start.off, end.off);
      return s.execute(sentence ? "select.paragraph" : "select.sentence", JsonValue::object());
    }
  }
  return s.execute("select.all", JsonValue{{"whole", true}});
}

CommandResult design_effects(Session& s, const JsonValue& args) {
  std::string& theme = s.state().document.settings.theme_name;
  const std::string base = theme.substr(0, theme.find(" ("));
  theme = base + " (" + optional_text(args, "name").value_or("Subtle") + ")";
  return s.selection_value();
}

CommandResult view_immersive(Session& s, const JsonValue&) {
  s.state().view.read_mode = !s.state().view.read_mode;
  return JsonValue{{"value", s.state().view.read_mode}};
}

CommandResult view_vertical(Session& s, const JsonValue&) {
  s.state().view.multi_page = false;
  s.state().view.fit.clear();
  return JsonValue{{"pageMovement", "vertical"}};
}

CommandResult view_side_to_side(Session& s, const JsonValue&) {
  s.state().view.multi_page = true;
  s.state().view.fit = "multiplePages";
  return JsonValue{{"pageMovement", "sideToSide"}};
}

}  // namespace tavix::word::tools_cmd
