// Which sections a page-setup command changes and which one it reports.
//
// A section of the body is named by the index of its last top-level block
// (its key): a paragraph that carries section properties ends one, and the
// final section ends with the body's last block. The caret's section is the
// one that holds the focus; in a header, footer or note it is the section
// that names the part, or the one whose text refers to the note.
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

std::uint32_t top_block_of(const IndexPath& path) { return path.empty() ? 0 : path.front(); }

bool header_set_holds(const HeaderSet& set, std::uint32_t id) {
  return set.default_ == id || set.first == id || set.even == id;
}

}  // namespace

std::uint32_t Session::caret_section_index() const {
  const Pos& focus = state().selection.focus;
  if (focus.story.is_body()) return state().document.section_index_at(top_block_of(focus.path));
  const std::uint32_t part = focus.story.part;
  const std::vector<SectionBreak> breaks = state().document.section_breaks();
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    if (header_set_holds(breaks[i].props.headers, part) || header_set_holds(breaks[i].props.footers, part)) {
      return static_cast<std::uint32_t>(i);
    }
  }
  for (std::size_t b = 0; b < state().document.body.size(); ++b) {
    const Paragraph* p = state().document.body[b]->para();
    if (!p) continue;
    for (const InlineObject& o : p->objects) {
      if (const auto* ref = o.as<InlineObject::NoteRef>(); ref && ref->id == part) {
        return state().document.section_index_at(static_cast<std::uint32_t>(b));
      }
    }
  }
  return 0;
}

SectionProps Session::caret_section_props() const {
  const std::uint32_t i = caret_section_index();
  std::vector<SectionBreak> breaks = state().document.section_breaks();
  if (i >= breaks.size()) return SectionProps{};
  return std::move(breaks[i].props);
}

std::vector<std::uint32_t> Session::selected_section_keys() const {
  const auto [start, end] = state().selection.ordered();
  std::vector<std::uint32_t> keys;
  for (const SectionBreak& b : state().document.section_breaks()) keys.push_back(b.last_block);
  if (!start.story.is_body() || !end.story.is_body()) {
    const std::uint32_t i = caret_section_index();
    return {i < keys.size() ? keys[i] : 0};
  }
  if (keys.empty()) return {0};
  const std::uint32_t s = top_block_of(start.path), e = top_block_of(end.path);
  auto first_at_least = [&keys](std::uint32_t v) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] >= v) return i;
    }
    return std::nullopt;
  };
  const std::size_t a = first_at_least(s).value_or(0);
  const std::size_t b = std::max(a, first_at_least(e).value_or(a));
  return {keys.begin() + static_cast<std::ptrdiff_t>(a), keys.begin() + static_cast<std::ptrdiff_t>(b) + 1};
}

bool Session::has_main_text_selection() const {
  if (state().selection.collapsed()) return false;
  const auto [start, end] = state().selection.ordered();
  return start.story.is_body() && end.story.is_body() && start.path.size() < 4 && end.path.size() < 4;
}

JsonValue Session::section_report() const { return serialize_section_props_value(caret_section_props()); }

}  // namespace tavix::word
