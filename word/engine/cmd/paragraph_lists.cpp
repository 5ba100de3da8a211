// The list shortcuts of the paragraph family: bullets, numbering and
// multilevel lists (continuing the list above or reusing a matching
// bullet list where they can, else a new list), the list level, and
// restarting the numbering at the caret's paragraph.
#include <algorithm>
#include <cmath>

#include "word/engine/detail/paragraph_commands.h"
#include "word/engine/detail/lists.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/params.h"

namespace tavix::word {

// Bullets, numbering and multilevel differ only in the default template they pass in here, where
// the choice between removing a list and applying one is made before a per-paragraph edit goes to
// for_each_selected_paragraph. Paragraphs hold just a list id and a level, while the document's
// Numbering holds what the id refers to, so a new id is made there before a paragraph can use it.
// Restarting follows the same order, but walks the story onward from the caret's paragraph instead
// of editing the selection.
CommandResult Session::apply_list_kind(const JsonValue& args, ListTemplate default_kind) {
  const JsonValue& given = arg(args, "kind");
  ListTemplate kind = default_kind;
  if (given.is_string()) kind = ListTemplate::from_name(given.get<std::string>()).value_or(default_kind);
  const bool kind_given = given.is_string();
  if (arg_true(args, "off")) return for_each_selected_paragraph(remove_list_numbering);

  const Numbering& lists = *state().document.numbering;
  const StoryRef story = state().selection.focus.story;
  const std::vector<IndexPath> paths = selected_paragraph_paths();
  // Makes the command a toggle: the list comes off only when every selected paragraph already has
  // this kind, so one that differs gets the list applied to all of them. The empty check is needed
  // because all_of is true for an empty range.
  const bool all_in_kind = !paths.empty() && std::all_of(paths.begin(), paths.end(), [&](const IndexPath& path) {
    const Paragraph* p = state().document.paragraph_at_path(story, path);
    return p && p->props->numbering && list_kind_matches(lists, p->props->numbering->num, kind, kind_given);
  });
  if (all_in_kind) return for_each_selected_paragraph(remove_list_numbering);

  std::optional<std::uint32_t> list;
  const Pos start = state().selection.ordered().first;
  // Only the paragraph directly before the selection is considered, and its list wins over both
  // the bullet search and a new list. Id 0 is not continued.
  if (auto before = state().document.previous_paragraph_path(start.story, start.path)) {
    const Paragraph* p = state().document.paragraph_at_path(start.story, *before);
    if (p && p->props->numbering && p->props->numbering->num != 0 &&
        list_kind_matches(lists, p->props->numbering->num, kind, kind_given)) {
      list = p->props->numbering->num;
    }
  }
  const bool bullet = kind.kind == ListTemplate::Kind::Bullet || kind.kind == ListTemplate::Kind::BulletChar;
  // Only bullets may join a matching list from elsewhere in the document; numbered kinds get a new
  // list instead, since sharing an id would also share the count.
  if (!list && bullet) list = lists.find_list(kind);
  if (!list) {
    auto made = state().document.numbering.mut().add_list(kind);
    if (!made) return std::unexpected(SessionError::failed(made.error()));
    list = *made;
  }
  const std::uint32_t id = *list;
  return for_each_selected_paragraph([id](ParaProps& p) { apply_list_numbering(id, p); });
}

std::optional<std::vector<Level>> Session::list_levels(std::uint32_t num) const {
  return effective_list_levels(*state().document.numbering, num);
}

namespace para_cmd {

CommandResult bullets(Session& s, const JsonValue& args) {
  return s.apply_list_kind(args, ListTemplate{ListTemplate::Kind::Bullet, 0});
}

CommandResult numbering(Session& s, const JsonValue& args) {
  return s.apply_list_kind(args, ListTemplate{ListTemplate::Kind::Numbered, 0});
}

CommandResult multilevel(Session& s, const JsonValue& args) {
  return s.apply_list_kind(args, ListTemplate{ListTemplate::Kind::Legal, 0});
}

CommandResult list_level(Session& s, const JsonValue& args) {
  // A missing level becomes 0 and 12 becomes 8. The limit is applied in 64 bits before narrowing,
  // or 256 would wrap to 0.
  const auto level = static_cast<std::uint8_t>(std::min<std::uint64_t>(count_value(arg(args, "level")).value_or(0), 8));
  return s.for_each_selected_paragraph([level](ParaProps& p) {
    if (p.numbering) p.numbering->level = level;
  });
}

CommandResult restart_numbering(Session& s, const JsonValue&) {
  const Pos focus = s.state().selection.focus;
  const Paragraph* here = s.state().document.paragraph_at(focus);
  if (!here || !here->props->numbering || here->props->numbering->num == 0) {
    return std::unexpected(SessionError::failed("not in a numbered list"));
  }
  const std::uint32_t old = here->props->numbering->num;
  const std::optional<std::uint32_t> fresh = s.state().document.numbering.mut().restart(old);
  if (!fresh) return std::unexpected(SessionError::failed("bad list"));
  const std::vector<IndexPath> paths = s.state().document.paragraph_paths(focus.story);
  auto it = std::find(paths.begin(), paths.end(), focus.path);
  for (; it != paths.end(); ++it) {
    const Paragraph* p = s.state().document.paragraph_at_path(focus.story, *it);
    if (!p) {
      auto missing = s.state().document.paragraph_at_or_err(focus.story, *it);
      if (!missing) return std::unexpected(SessionError::from_edit(missing.error()));
      continue;
    }
    const std::optional<NumRef> n = p->props->numbering;
    // Decides how far the restart reaches: text without a list ends it, while empty paragraphs and
    // items of other lists are passed over. With items A, a blank, B from another list, C, plain
    // text and D, only A and C move to the fresh id.
    if (!n) {
      if (!p->text.empty()) break;
      continue;
    }
    if (n->num != old) continue;
    auto m = s.state().document.paragraph_at_or_err(focus.story, *it);
    if (!m) return std::unexpected(SessionError::from_edit(m.error()));
    (*m)->props.mut().numbering = NumRef{*fresh, n->level};
    (*m)->renew_rev();
  }
  return s.selection_value();
}

}  // namespace para_cmd
}  // namespace tavix::word
