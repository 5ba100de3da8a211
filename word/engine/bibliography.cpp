// Generated lists (bibliographies, tables of figures and authorities,
// indexes) and the refresh of citation fields.
#include "word/engine/detail/bibliography.h"

#include <algorithm>
#include <map>

#include "word/engine/detail/citations.h"
#include "word/engine/detail/indexes.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

std::string_view bibliography_trim_leading(std::string_view text) {
  while (!text.empty()) {
    const auto [c, len] = utf8_at(text, 0);
    if (!is_unicode_space(c)) break;
    text.remove_prefix(len);
  }
  return text;
}

// One entry paragraph of a bibliography, table of figures or authorities.
Paragraph bibliography_entry_paragraph(std::string_view text, bool hanging, float usable_width) {
  Paragraph p = Paragraph::with_style(Paragraph::from_text(text, CharProps{}), kListEntryStyle);
  // A tab in the text sets off a page number, so the line gets a right-aligned dotted stop 0.5
  // inside the text width: 467.5 for a width of 468. The floor of 18 keeps the stop positive.
  if (text.find('\t') != std::string_view::npos)
    p.props.mut().tabs = std::vector<TabStop>{{std::max(usable_width, 18.0f) - 0.5f, TabAlign::Right, TabLeader::Dot}};
  if (hanging) {
    // The two indents cancel on the first line, which starts at the margin while the following
    // lines start 36 in.
    p.props.mut().indent_left = 36.0f;
    p.props.mut().indent_first = -36.0f;
  }
  return p;
}

float bibliography_usable_width(const Session& s) {
  const SectionProps section = s.caret_section_props();
  return std::max(section.page_w - section.margin_left - section.margin_right - section.gutter, 18.0f);
}

// Takes object indexes rather than pointers, since the results are computed on a read-only
// paragraph and the mutable one is fetched here. An empty list returns first, so a paragraph with
// no citations keeps its revision. An index that is no field is skipped.
std::expected<void, SessionError> bibliography_write_results(Document& doc, const IndexPath& path,
                                                             const std::vector<std::pair<std::size_t, std::string>>& results) {
  if (results.empty()) return {};
  auto m = doc.paragraph_at_or_err(StoryRef::body(), path);
  if (!m) return std::unexpected(SessionError::from_edit(m.error()));
  for (const auto& [index, text] : results)
    if (auto* f = index < (*m)->objects.size() ? (*m)->objects[index].as<InlineObject::Field>() : nullptr)
      f->result = text;
  (*m)->renew_rev();
  return {};
}

struct BibliographyItem {
  std::string text;
  bool hanging = false;
};

// Numbers entries from 1 in `citation_order`, with the same style and language `refresh_citations`
// uses, so a numeric citation and its entry agree. Numeric entries are the ones without a hanging
// indent.
std::vector<BibliographyItem> bibliography_items(Session& s) {
  const CitationStyle& style = citation_style_or_default(s.state().citation_style);
  const std::optional<std::string> lang = s.citation_language();
  const std::vector<std::size_t> order = citation_order(s.state().document, style.sort, lang);
  std::vector<BibliographyItem> out;
  const bool hanging = style.form != CitationForm::Numeric;
  for (std::size_t k = 0; k < order.size(); ++k)
    out.push_back({bibliography_entry(s.state().document.sources.get()[order[k]], style, k + 1), hanging});
  return out;
}

// Collects the matching captions first and then asks for their pages. The label is the quoted word
// of the instruction, `Figure` when there is none, and is matched as a prefix of the paragraph's
// text: `Table` takes `Table 2 Costs`.
std::vector<BibliographyItem> figure_items(Session& s, std::string_view instruction) {
  const std::string label = first_quoted_text(instruction).value_or("Figure");
  std::vector<std::pair<IndexPath, std::string>> captions;
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p || p->props->style != "Caption") continue;
    std::string text = p->visible_text();
    if (text.starts_with(label)) captions.emplace_back(path, std::move(text));
  }
  std::vector<BibliographyItem> out;
  for (const auto& [path, text] : captions)
    out.push_back({text + "\t" + std::to_string(page_number_at(s, Pos{StoryRef::body(), path, 0})), false});
  return out;
}

// Marks are gathered first and then grouped by collation key; the map hands the groups back
// sorted. Marks on pages 3, 3 and 7 with one text give a single line ending in `3, 7`. Where
// spellings share a key, the first one met is shown.
std::vector<BibliographyItem> authority_items(Session& s) {
  const std::optional<std::string> lang = s.citation_language();
  struct Group {
    std::string text;
    std::vector<std::uint32_t> pages;
  };
  std::map<SortKey, Group> groups;
  std::vector<std::pair<std::string, Pos>> marks;
  visit_story_objects(s.state().document, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    const auto* f = o.as<InlineObject::Field>();
    if (f && bibliography_trim_leading(f->instr).starts_with("TA"))
      marks.emplace_back(first_quoted_text(f->instr).value_or(""), at);
  });
  for (const auto& [text, pos] : marks) {
    const std::uint32_t page = page_number_at(s, pos);
    Group& g = groups[collation_sort_key(text, lang)];
    if (g.pages.empty()) g.text = text;
    if (std::find(g.pages.begin(), g.pages.end(), page) == g.pages.end()) g.pages.push_back(page);
  }
  std::vector<BibliographyItem> out;
  for (const auto& [key, g] : groups) {
    std::string pages;
    for (std::size_t i = 0; i < g.pages.size(); ++i) pages += (i ? ", " : "") + std::to_string(g.pages[i]);
    out.push_back({g.text + "\t" + pages, false});
  }
  return out;
}

}  // namespace

// The tests are case-sensitive prefixes after leading space. A `TOC` counts only when `\c` follows
// after one space; any other table of contents yields none.
std::optional<GeneratedList> generated_list_kind(std::string_view instruction) {
  const std::string_view t = bibliography_trim_leading(instruction);
  if (t.starts_with("BIBLIOGRAPHY")) return GeneratedList::Bibliography;
  if (t.starts_with("INDEX")) return GeneratedList::Index;
  if (t.starts_with("TOA")) return GeneratedList::Authorities;
  if (t.starts_with("TOC \\c")) return GeneratedList::Figures;
  return std::nullopt;
}

// The first list field decides, so one paragraph heads at most one list. The instruction is
// returned as a copy, which lets `regenerate_lists` use it after blocks have moved.
std::optional<std::pair<GeneratedList, std::string>> paragraph_list_field(const Paragraph& p) {
  for (const InlineObject& o : p.objects) {
    const auto* f = o.as<InlineObject::Field>();
    if (!f) continue;
    if (const auto kind = generated_list_kind(f->instr))
      return std::pair{*kind, std::string(bibliography_trim_leading(f->instr))};
  }
  return std::nullopt;
}

// `TA "Smith"` gives Smith. Without an opening quote there is no result, an empty pair gives an
// empty string, and an unclosed quote takes the rest of the text.
std::optional<std::string> first_quoted_text(std::string_view instruction) {
  const std::size_t open = instruction.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = instruction.find('"', open + 1);
  return std::string(instruction.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                   : close - open - 1));
}

// The paragraph style is the sole mark of a generated entry: a paragraph in that style directly
// below a bibliography, figures or authorities field is removed when the list is rebuilt. An index
// past the body is false, which ends the loops that walk forward.
bool is_list_entry_block(const Document& doc, std::size_t block) {
  if (block >= doc.body.size()) return false;
  const Paragraph* p = doc.body[block]->para();
  return p && p->props->style == kListEntryStyle;
}

void ensure_list_entry_style(Document& doc) {
  // A style already in the document is kept, with whatever changes the user made to it.
  if (doc.styles->get(kListEntryStyle)) return;
  Style style;
  style.id = std::string(kListEntryStyle);
  style.name = "List Entry";
  style.kind = StyleKind::Paragraph;
  style.based_on = "Normal";
  doc.styles.mut().insert_or_replace(std::move(style));
}

// Gives the number the page carries, which may differ from its place in the list of pages; a
// position the layout cannot locate counts as page 1.
std::uint32_t page_number_at(Session& s, const Pos& pos) {
  const std::shared_ptr<const DocumentLayout> pages = s.layout();
  if (const auto box = pages->locate_position(pos); box && box->page < pages->pages.size())
    return pages->pages[box->page].number;
  return 1;
}

// Replaces the selection with a paragraph that holds the heading, if there is one, and the list
// field behind it, then lets `regenerate_lists` write the entries. Lists go only in top-level body
// paragraphs, so a caret in a table cell or another story is refused.
CommandResult insert_generated_list(Session& s, std::string_view instruction, std::string_view heading) {
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  if (!at->story.is_body() || at->path.size() != 1) return std::unexpected(SessionError::failed("lists go in the main text"));
  Paragraph list = heading.empty() ? Paragraph::make()
                                   : Paragraph::with_style(Paragraph::from_text(heading, CharProps{}), "Heading1");
  InlineObject::Field field;
  field.instr = std::string(instruction);
  if (auto r = list.insert_object(list.text.size(), field, CharProps{}); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  std::uint32_t index = at->path[0];
  const Paragraph* caret = s.state().document.paragraph_at(*at);
  // An empty caret paragraph stays whole and ends up below the list. Otherwise it is split at the
  // caret and the list goes between the halves: from block 4 the second half is block 5, and the
  // list takes 5 and pushes it to 6.
  if (!caret || !caret->text.empty()) {
    auto split = s.state().document.split_paragraph(*at);
    if (!split) return std::unexpected(SessionError::from_edit(split.error()));
    index = split->path.empty() ? index + 1 : split->path[0];
  }
  if (auto r = s.state().document.insert_block(StoryRef::body(), IndexPath{index}, Block(std::move(list))); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = s.regenerate_lists(); !r) return std::unexpected(r.error());
  std::uint32_t after = index + 1;
  while (is_list_entry_block(s.state().document, after)) ++after;
  if (after >= s.state().document.body.size()) after = index;
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{after}, 0});
  return s.selection_value();
}

std::optional<std::string> Session::citation_language() const {
  if (auto lang = document_default_language(state().document)) return lang;
  return state().default_language;
}

// Rewrites the shown text of citation fields in the body, one paragraph at a time. A field whose
// tag matches no source keeps its old result. Unlike `regenerate_lists` it does not raise the
// change counter itself.
std::expected<void, SessionError> Session::refresh_citations() {
  const CitationStyle& style = citation_style_or_default(state().citation_style);
  const std::vector<std::size_t> order = citation_order(state().document, style.sort, citation_language());
  const std::vector<Source>& sources = state().document.sources.get();
  for (const IndexPath& path : state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p || p->objects.empty()) continue;
    std::vector<std::pair<std::size_t, std::string>> results;
    for (std::size_t k = 0; k < p->objects.size(); ++k) {
      const auto* f = p->objects[k].as<InlineObject::Field>();
      if (!f) continue;
      const auto ref = parse_citation_field(f->instr);
      if (!ref) continue;
      const auto source = std::find_if(sources.begin(), sources.end(), [&](const Source& x) { return x.tag == ref->tag; });
      if (source == sources.end()) continue;
      const std::size_t index = static_cast<std::size_t>(source - sources.begin());
      const auto place = std::find(order.begin(), order.end(), index);
      // `order` holds source indexes, so the place in it is the citation's number: with order 2,
      // 0, 1 the source at index 0 is number 2.
      const std::uint64_t number = static_cast<std::uint64_t>(place - order.begin()) + 1;
      results.emplace_back(k, citation_text(*source, style, number, ref->pages));
    }
    if (auto w = bibliography_write_results(state().document, path, results); !w) return w;
  }
  return {};
}

// Visits only top-level body paragraphs and reads the size anew on each pass, because rebuilding a
// list removes and inserts blocks behind its field.
std::expected<void, SessionError> Session::regenerate_lists() {
  for (std::size_t i = 0; i < state().document.body.size(); ++i) {
    const Paragraph* p = state().document.body[i]->para();
    if (!p || p->objects.empty()) continue;
    const auto list = paragraph_list_field(*p);
    if (!list) continue;
    ensure_list_entry_style(state().document);
    if (list->first == GeneratedList::Index) {
      if (auto r = build_index(*this, static_cast<std::uint32_t>(i), kKeepIndexLeader); !r) return r;
      continue;
    }
    while (is_list_entry_block(state().document, i + 1))
      if (auto r = state().document.remove_block(StoryRef::body(), IndexPath{static_cast<std::uint32_t>(i + 1)}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    // Figures and authorities take page numbers from the layout, so the one that still holds the
    // removed entries must go first.
    invalidate_layout();
    std::vector<BibliographyItem> items;
    switch (list->first) {
      case GeneratedList::Bibliography: items = bibliography_items(*this); break;
      case GeneratedList::Figures: items = figure_items(*this, list->second); break;
      case GeneratedList::Authorities: items = authority_items(*this); break;
      case GeneratedList::Index: break;
    }
    const float width = bibliography_usable_width(*this);
    for (std::size_t k = 0; k < items.size(); ++k) {
      const IndexPath at{static_cast<std::uint32_t>(i + 1 + k)};
      if (auto r = state().document.insert_block(StoryRef::body(), at,
                                         Block(bibliography_entry_paragraph(items[k].text, items[k].hanging, width)));
          !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    }
    // Dropped again, so that a later list is paged with these entries in place.
    invalidate_layout();
  }
  // Counted once per call, also when no list was found; an error returns before this.
  ++state().change_counter;
  state().modified = true;
  return {};
}

}  // namespace tavix::word
