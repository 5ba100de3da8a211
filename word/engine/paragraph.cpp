// Which paragraphs a selection covers, the change applied to each, the
// caret paragraph's effective properties, heading styles on demand and the
// tests and changes of the list commands.
#include <algorithm>

#include "word/engine/detail/paragraphs.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// Level 2 gives Heading2, copied from the built-in sheet with Heading2Char if the document lacks
// it. A heading style that is already there is left as it is.
std::string ensure_heading_style(Session& s, std::uint32_t level) {
  std::string id = "Heading" + std::to_string(level);
  if (s.state().document.styles->get(id)) return id;
  const StyleSheet builtin = StyleSheet::make_default();
  for (const std::string& want : {id, id + "Char"}) {
    if (s.state().document.styles->get(want)) continue;
    if (const Style* style = builtin.get(want)) s.state().document.styles.mut().insert_or_replace(*style);
  }
  s.state().modified = true;
  return id;
}

// In right-to-left paragraphs left and right are stored swapped, so alignment to the page's left
// is stored as Right. The swap undoes itself, and other alignments pass through.
Align stored_alignment(Align on_page, bool rtl) {
  if (!rtl) return on_page;
  if (on_page == Align::Left) return Align::Right;
  if (on_page == Align::Right) return Align::Left;
  return on_page;
}

std::vector<IndexPath> Session::selected_paragraph_paths() const {
  // A column block over table cells lists each row's paragraph once; a
  // block of plain text counts as the ordinary selection between its ends.
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells && !b->ranges.empty()) {
    // A single row that starts in a top-level paragraph is enough to make the whole block count as
    // an ordinary selection.
    const bool in_cells = std::all_of(b->ranges.begin(), b->ranges.end(),
                                      [](const auto& row) { return row.first.path.size() > 1; });
    if (in_cells) {
      std::vector<IndexPath> out;
      out.reserve(b->ranges.size());
      for (const auto& row : b->ranges) out.push_back(row.first.path);
      return out;
    }
  }
  auto [start, end] = state().selection.ordered();
  return state().document.selected_paragraphs(start, end);
}

// The paths are collected before the first change, and all are looked up in the story of the
// selection's focus.
CommandResult Session::for_each_selected_paragraph(const std::function<void(ParaProps&)>& change) {
  const std::vector<IndexPath> paths = selected_paragraph_paths();
  const StoryRef story = state().selection.focus.story;
  for (const IndexPath& path : paths) {
    auto p = state().document.paragraph_at_or_err(story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    change((*p)->props.mut());
    (*p)->renew_rev();
  }
  return selection_value();
}

ResolvedPara Session::caret_para_props() const {
  auto [start, end] = state().selection.ordered();
  IndexPath path = state().selection.focus.path;
  const std::vector<IndexPath> listed = state().document.selected_paragraphs(start, end);
  // When the selection ends at the focus but its paragraph isn't among the listed ones, the last
  // listed paragraph is used, so the properties shown belong to a paragraph that the commands
  // would change.
  if (!listed.empty() && end == state().selection.focus && listed.back() != state().selection.focus.path) path = listed.back();
  const Paragraph* p = state().document.paragraph_at_path(state().selection.focus.story, path);
  return state().document.styles->resolved_para_props_wrapper(p ? *p->props : ParaProps{});
}

// The first run with text decides; a paragraph without one answers with the language of its mark.
std::optional<std::string> paragraph_language(const Document& doc, const Paragraph& p) {
  const StyleSheet& styles = *doc.styles;
  for (const Run& run : p.runs) {
    if (run.len == 0) continue;
    return styles.resolved_char_props_wrapper(p.props->style, *run.props).lang;
  }
  return styles.resolved_char_props_wrapper(p.props->style, *p.mark).lang;
}

std::optional<std::string> document_default_language(const Document& doc) {
  // With no style and no direct properties, only the style sheet's defaults are left to answer.
  return doc.styles->resolved_char_props_wrapper(std::nullopt, CharProps{}).lang;
}

bool paragraph_in_lists(const Paragraph& p, std::span<const std::uint32_t> ids) {
  const auto& n = p.props->numbering;
  return n && std::find(ids.begin(), ids.end(), n->num) != ids.end();
}

bool paragraph_style_in(const Paragraph& p, std::span<const std::string> ids) {
  const auto& style = p.props->style;
  return style && std::find(ids.begin(), ids.end(), *style) != ids.end();
}

namespace {

// Indents set directly on a paragraph take precedence over those of its list level, so they are
// cleared whenever the list changes.
void clear_start_indents(ParaProps& props) {
  props.indent_left.reset();
  props.indent_first.reset();
  props.indent_left_chars.reset();
  props.indent_first_chars.reset();
}

}  // namespace

// Changing from one list to another keeps the depth: level 2 of list 5 becomes level 2 of the new
// list. Number 0 means no list and starts at level 0. Only unstyled or Normal paragraphs get the
// list style, so headings keep theirs.
void apply_list_numbering(std::uint32_t id, ParaProps& props) {
  const std::uint8_t level = props.numbering && props.numbering->num != 0 ? props.numbering->level : 0;
  props.numbering = NumRef{id, level};
  clear_start_indents(props);
  if (!props.style || *props.style == "Normal") props.style = "ListParagraph";
}

// A paragraph already in one of the list's styles keeps its level; others get the first style. The
// direct numbering is removed, not set to 0, so that the style's numbering can apply.
void restyle_for_heading_list(std::span<const std::string> ids, ParaProps& props) {
  if (!props.style || std::find(ids.begin(), ids.end(), *props.style) == ids.end()) {
    if (ids.empty()) props.style.reset();
    else props.style = ids.front();
  }
  props.numbering.reset();
  clear_start_indents(props);
}

void remove_list_numbering(ParaProps& props) {
  // Number 0 is stored explicitly, because merely clearing the field would let numbering from the
  // style come back.
  props.numbering = NumRef{0, 0};
  clear_start_indents(props);
  if (props.style && *props.style == "ListParagraph") props.style.reset();
}

// Gives matching paragraphs in every story a new revision without touching their content. The test
// runs again on the private copy, so it must give the same answer both times.
void renew_paragraphs_where(Document& doc, const std::function<bool(const Paragraph&)>& test) {
  for (const StoryRef story : doc.story_list()) {
    BlockList* blocks = doc.story_mut(story);
    if (!blocks) continue;
    for (SharedBlock& handle : *blocks) {
      // Only blocks that hold a matching paragraph are made private, so the
      // rest stay shared with the undo steps.
      bool any = false;
      Block::for_each_paragraph(*handle, [&](const Paragraph& p) { any = any || test(p); });
      if (!any) continue;
      Block::for_each_paragraph_mut(Block::make_private(handle), [&](Paragraph& p) {
        if (test(p)) p.renew_rev();
      });
    }
  }
}

}  // namespace tavix::word
