// Header, footer, table and list commands of the tools family: linking a
// section's headers or footers to the previous section, moving between
// header and footer parts, the header and footer distances, a table's
// default cell margins, the border painter, restarting a list at a value,
// and defining a new bullet or number format.
//
// The focus's section is the one that governs the body block whose index
// is the first element of the focus's index path (in a header or footer
// story that element is the part's own block index, which picks the right
// section in a document of one section).
#include <algorithm>
#include <cmath>

#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"

namespace tavix::word::tools_cmd {

namespace {

// Returns a reference into the document, so callers change the section in place. An empty focus
// path falls back to block 0.
SectionProps& focus_section(Session& s) {
  const IndexPath& path = s.state().selection.focus.path;
  return s.state().document.section_props_at(path.empty() ? 0 : path.front());
}

// A part id that is not in the document gives false, as does a part of another kind, so callers
// can pass any story.
bool is_header_or_footer(const Document& doc, StoryRef story) {
  if (story.is_body()) return false;
  auto it = doc.parts.find(story.part);
  return it != doc.parts.end() && (it->second.kind == PartKind::header || it->second.kind == PartKind::footer);
}

constexpr std::uint32_t kMaxStartValue = 100000;

}  // namespace

// Collects part ids in section order, headers before footers, and default, first, even within each
// set. A part used by several sections is listed once, at its first use: header 3 and footer 4,
// then header 3 and footer 5, give 3, 4, 5.
std::vector<std::uint32_t> header_footer_cycle(const Document& doc) {
  std::vector<std::uint32_t> out;
  auto add = [&out](const std::optional<std::uint32_t>& id) {
    if (id && std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
  };
  for (const SectionBreak& b : doc.section_breaks()) {
    for (const HeaderSet* set : {&b.props.headers, &b.props.footers}) {
      add(set->default_);
      add(set->first);
      add(set->even);
    }
  }
  return out;
}

// Moves the caret to the start of the neighbouring part and wraps at both ends. It is refused
// outside a header or footer.
CommandResult hf_navigate(Session& s, int step) {
  const StoryRef story = s.state().selection.focus.story;
  if (!is_header_or_footer(s.state().document, story)) {
    return std::unexpected(SessionError::not_available("edit a header or footer first"));
  }
  const std::vector<std::uint32_t> cycle = header_footer_cycle(s.state().document);
  const auto found = std::find(cycle.begin(), cycle.end(), story.part);
  // A part that no section refers to is treated as standing at position 0.
  const auto index = static_cast<long long>(found == cycle.end() ? 0 : found - cycle.begin());
  // At least 1, so the remainder below never divides by zero when the cycle is empty. In that case
  // the target is the current part and the caret goes to its start.
  const auto n = static_cast<long long>(std::max<std::size_t>(cycle.size(), 1));
  // C++ remainders keep the sign of the dividend, hence the added n. With three parts, going back
  // from 0 gives -1, then 2; going forward from 2 gives 3, then 0.
  const auto next = static_cast<std::size_t>(((index + step) % n + n) % n);
  const std::uint32_t target = next < cycle.size() ? cycle[next] : story.part;
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::of_part(target)));
  return s.selection_value();
}

// Negative and non-finite numbers, and values that are not numbers, become 1, but 0 is kept.
// Fractions are cut and large values capped: 2.9 gives 2, and 250000 gives 100000. The limits are
// applied before the narrowing casts, so none of them can overflow.
std::uint32_t start_value(const JsonValue& v) {
  if (v.is_number_unsigned()) return static_cast<std::uint32_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), kMaxStartValue));
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n < 0 ? 1 : static_cast<std::uint32_t>(std::min<std::int64_t>(n, kMaxStartValue));
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0) return 1;
    return static_cast<std::uint32_t>(std::min(std::trunc(d), static_cast<double>(kMaxStartValue)));
  }
  return 1;
}

// Replaces the whole set, so the default, first-page and even-page references go together. An
// empty set is how a section is left without headers or footers of its own. The parts are not
// removed from the document here.
CommandResult layout_link_to_previous(Session& s, const JsonValue& args) {
  const bool footers = arg_bool(args, "footer").value_or(false);
  SectionProps& section = focus_section(s);
  (footers ? section.footers : section.headers) = HeaderSet{};
  return JsonValue{{"linked", true}};
}

CommandResult hf_next(Session& s, const JsonValue&) { return hf_navigate(s, +1); }
CommandResult hf_previous(Session& s, const JsonValue&) { return hf_navigate(s, -1); }

CommandResult hf_position(Session& s, const JsonValue& args) {
  const std::optional<float> header = arg_points(args, "header");
  const std::optional<float> footer = arg_points(args, "footer");
  SectionProps& section = focus_section(s);
  // A distance that is not given keeps its value. The answer reports both as stored, so a request
  // for 500 comes back as 300.
  if (header) section.header = std::clamp(*header, 0.0f, 300.0f);
  if (footer) section.footer = std::clamp(*footer, 0.0f, 300.0f);
  return JsonValue{{"header", section.header}, {"footer", section.footer}};
}

// Sets all four margins at once. A side that is not given goes back to its default, 0 for top and
// bottom and 5.4 for left and right, instead of keeping its present value.
CommandResult table_cell_margins(Session& s, const JsonValue& args) {
  const Pos focus = s.state().selection.focus;
  const auto cell = path_enclosing_cell(focus.path);
  if (!cell) return std::unexpected(SessionError::not_available("not in a table"));
  auto side = [&args](std::string_view key, float fallback) {
    return std::clamp(arg_points(args, key).value_or(fallback), 0.0f, 144.0f);
  };
  // The order is top, left, bottom, right. Each value is held between 0 and 144.
  const std::array<float, 4> margins{side("top", 0), side("left", 5.4f), side("bottom", 0), side("right", 5.4f)};
  auto table = s.state().document.table_at_or_err(focus.story, cell->table);
  if (!table) return std::unexpected(SessionError::from_edit(table.error()));
  (*table)->props.cell_margins = margins;
  // The margins belong to the table, so no paragraph has changed by itself. Each one inside gets a
  // new revision to show that it is affected.
  for (const IndexPath& path : s.state().document.paragraph_paths(focus.story)) {
    // A path lies inside the table when it starts with the table's path and goes on further. This
    // takes in paragraphs of nested tables too.
    if (path.size() <= cell->table.size() || !std::equal(cell->table.begin(), cell->table.end(), path.begin())) continue;
    auto p = s.state().document.paragraph_at_or_err(focus.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    (*p)->renew_rev();
  }
  return s.selection_value();
}

// A color that is not a string is sent on as null. The borders themselves are the work of
// table.borders.
CommandResult table_border_painter(Session& s, const JsonValue& args) {
  const JsonValue& color = arg(args, "color");
  JsonValue borders{{"kind", optional_text(args, "kind").value_or("all")},
                    {"width", arg_points(args, "width").value_or(0.5f)},
                    {"color", color.is_string() ? color : JsonValue()}};
  return s.execute("table.borders", borders);
}

// Splits the list at the caret: the paragraphs before it keep the old number id, and the run from
// it onward moves to a new one. With items 1, 2, 3, 4 and the caret on the third, the value 10
// gives 1, 2, 10, 11.
CommandResult para_set_numbering_value(Session& s, const JsonValue& args) {
  const std::uint32_t value = start_value(arg(args, "value"));
  const Pos focus = s.state().selection.focus;
  const Paragraph* here = s.state().document.paragraph_at(focus);
  // Number id 0 means no list, so it is refused just like missing numbering.
  if (!here || !here->props->numbering || here->props->numbering->num == 0) {
    return std::unexpected(SessionError::failed("not in a numbered list"));
  }
  // Copied by value, because the loop below rewrites this very paragraph's numbering and must
  // still compare the later ones with the old id.
  const NumRef old = *here->props->numbering;
  const std::optional<std::uint32_t> fresh = s.state().document.numbering.mut().restart(old.num);
  if (!fresh) return std::unexpected(SessionError::failed("bad list"));
  for (Num& n : s.state().document.numbering.mut().nums) {
    if (n.id != *fresh) continue;
    // The new start applies only to the caret's level and replaces any start overrides the new
    // entry had. A level override for that level carries its own start, so it is set as well to
    // keep the two in agreement.
    n.start_overrides = {{old.level, value}};
    for (auto& [level, override_level] : n.level_overrides) {
      if (level == old.level) override_level.start = value;
    }
  }
  for (const IndexPath& path : s.state().document.paragraph_paths(focus.story)) {
    // Paths are compared in document order, so paragraphs before the caret are left alone.
    if (compare_paths(path, focus.path) < 0) continue;
    auto p = s.state().document.paragraph_at_or_err(focus.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    const std::optional<NumRef> numbering = (*p)->props->numbering;
    // Ends at the first paragraph outside the old list, so a later run with the same id, past
    // plain text, is not renumbered. Within the run each paragraph keeps its own level.
    if (!numbering || numbering->num != old.num) break;
    (*p)->props.mut().numbering = NumRef{*fresh, numbering->level};
    (*p)->renew_rev();
  }
  return s.selection_value();
}

CommandResult para_define_bullet(Session& s, const JsonValue& args) {
  return s.execute("para.bullets", JsonValue{{"kind", optional_text(args, "char").value_or("★")}});
}

// Builds a new list and shapes only its first level; the other levels stay as the numbered
// template made them. In the default text "%1." the %1 stands for the level's number.
CommandResult para_define_number(Session& s, const JsonValue& args) {
  const NumFormat format = num_format_from_name(optional_text(args, "format").value_or("decimal"));
  const std::string text = optional_text(args, "text").value_or("%1.");
  const std::uint32_t start = start_value(arg(args, "start"));
  Numbering& numbering = s.state().document.numbering.mut();
  auto id = numbering.add_list(ListTemplate{ListTemplate::Kind::Numbered});
  if (!id) return std::unexpected(SessionError::failed(id.error()));
  // Format, text and start live in the abstract definition, not in the numbering entry, so the
  // entry is used to find the definition that belongs to it.
  if (const Num* num = numbering.num(*id)) {
    for (AbstractNum& a : numbering.abstracts) {
      if (a.id != num->abstract_id || a.levels.empty()) continue;
      a.levels[0].format = format;
      a.levels[0].text = text;
      a.levels[0].start = start;
    }
  }
  for (const IndexPath& path : s.selected_paragraphs()) {
    auto p = s.state().document.paragraph_at_or_err(s.state().selection.focus.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    ParaProps& props = (*p)->props.mut();
    // Each selected paragraph is put on level 0, the one defined above, whatever level it had
    // before. Its style is replaced too.
    props.numbering = NumRef{*id, 0};
    props.style = "ListParagraph";
    (*p)->renew_rev();
  }
  return s.selection_value();
}

}  // namespace tavix::word::tools_cmd
