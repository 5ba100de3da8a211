// The index builder: collects the XE fields of the body, groups and orders
// their entries in the index's language, finds their pages and writes one
// "ListEntry" paragraph per line, in up to four columns.
#include "word/engine/detail/indexes.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "word/doc/sort_keys.h"
#include "word/engine/detail/bibliography.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

// One locator as printed, such as "4" or "4–7". Entries that print the same text share one of
// these.
struct IndexPageRef {
  std::string text;
  bool bold = false;
  bool italic = false;
};

// One line's worth of index content, holding the full path from the main entry down. A node made
// only as the parent of a subentry has neither pages nor cross-references.
struct IndexNode {
  std::vector<std::string> levels;  // display texts, as first written
  std::vector<IndexPageRef> pages;
  std::vector<std::string> cross_refs;
};

// One paragraph to be written. The level only sets the indent, and headings use level 0 like main
// entries.
struct IndexLine {
  std::uint8_t level = 0;
  std::vector<IndexRun> runs;
};

using IndexKey = std::vector<SortKey>;

// Builds the key from the first count levels. Vectors compare element by element and a prefix
// sorts first, so "animals" comes before "animals:cats", and both come before "birds". Texts with
// equal sort keys end up in the same node.
IndexKey index_key(const std::vector<std::string>& levels, std::size_t count, std::optional<std::string_view> lang) {
  IndexKey key;
  for (std::size_t i = 0; i < count && i < levels.size(); ++i) key.push_back(collation_sort_key(levels[i], lang));
  return key;
}

CharProps index_page_props(bool bold, bool italic) {
  CharProps props;
  if (bold) props.bold = true;
  if (italic) props.italic = true;
  return props;
}

// Appends pages and cross-references after an entry's text. With the separator ", ", pages 3 and 7
// and the reference "See cats" give ", 3, 7; See cats", and without pages the same reference gives
// ". See cats".
void index_append_locators(std::vector<IndexRun>& runs, const IndexNode& node, std::string_view separator) {
  if (!node.pages.empty()) {
    runs.push_back({std::string(separator), CharProps{}});
    for (std::size_t i = 0; i < node.pages.size(); ++i) {
      if (i > 0) runs.push_back({", ", CharProps{}});
      runs.push_back({node.pages[i].text, index_page_props(node.pages[i].bold, node.pages[i].italic)});
    }
  }
  for (std::size_t i = 0; i < node.cross_refs.size(); ++i) {
    runs.push_back({(!node.pages.empty() || i > 0) ? "; " : ". ", CharProps{}});
    CharProps italic;
    italic.italic = true;
    runs.push_back({node.cross_refs[i], italic});
  }
}

// Reads the column count and falls back to 1 for anything that is not a whole number. "+3" gives
// 3, "2x" gives 1 because text is left over, and 0 and 9 are clamped to 1 and 4.
std::uint32_t index_columns(const FieldInstruction& instr) {
  const auto arg = instr.switch_arg("c");
  if (!arg) return 1;
  std::string_view t = trim_unicode_space(*arg);
  if (t.starts_with('+')) t.remove_prefix(1);
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return 1;
  return std::clamp<std::uint32_t>(n, 1, 4);
}

// Returns a reference into breaks or doc, so both must outlive its use. A section index past the
// last break means the final section, whose properties the document keeps apart.
const SectionProps& index_section_of(const std::vector<SectionBreak>& breaks, const Document& doc,
                                     std::uint32_t block) {
  const std::uint32_t i = doc.section_index_at(block);
  return i < breaks.size() ? breaks[i].props : doc.last_section;
}

std::expected<Paragraph*, SessionError> index_paragraph_mut(Document& doc, std::uint32_t block) {
  auto m = doc.paragraph_at_or_err(StoryRef::body(), path_single(block));
  if (!m) return std::unexpected(SessionError::from_edit(m.error()));
  return *m;
}

}  // namespace

// Splits an entry's text at colons and drops blank pieces, so "a: :b" gives a and b. It stops at
// nine levels and ignores the rest.
std::vector<std::string> index_entry_levels(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string_view level : split_at(text, ':')) {
    const std::string_view piece = trim_unicode_space(level);
    if (piece.empty()) continue;
    out.emplace_back(piece);
    if (out.size() == 9) break;
  }
  return out;
}

// Writes the switches that build_index reads back. Headings are on unless the argument is
// explicitly false. A column count below 2 is left out because a missing switch reads as 1, and
// larger counts are capped at 4.
std::string index_instruction(const JsonValue& args) {
  std::string out = "INDEX";
  if (!(arg(args, "headings").is_boolean() && !arg(args, "headings").get<bool>())) out += " \\h \"A\"";
  if (const JsonValue& c = arg(args, "columns"); c.is_number()) {
    if (const auto n = count_value(c); n && *n >= 2) out += " \\c \"" + std::to_string(std::min<std::uint64_t>(*n, 4)) + "\"";
  }
  // Right alignment is expressed as a tab separator. build_index sees the tab in the line and adds
  // a right-aligned tab stop for it.
  if (arg_true(args, "rightAlign")) out += " \\e \"\t\"";
  if (const JsonValue& t = arg(args, "type"); t.is_string() && t.get<std::string>() == "runIn") out += " \\r";
  return out;
}

// Looks only at paragraphs directly in the body, since para() is null for a table, and returns the
// first match.
std::optional<std::uint32_t> find_index_field(const Document& doc) {
  for (std::size_t i = 0; i < doc.body.size(); ++i) {
    const Paragraph* p = doc.body[i]->para();
    if (!p) continue;
    for (const InlineObject& o : p->objects)
      if (const auto* f = o.as<InlineObject::Field>(); f && parse_field_instruction(f->instr).field_type == "INDEX")
        return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

// Rebuilds the entries below the index field: it removes the old ones, gathers and orders the XE
// fields, and then writes new paragraphs and their column section. It returns success without
// changing anything when the block is missing, is not a paragraph or has no INDEX field. An error
// part way leaves the steps already done in place.
std::expected<void, SessionError> build_index(Session& s, std::uint32_t block, std::uint8_t leader) {
  Document& doc = s.state().document;
  // 1. The index field.
  if (block >= doc.body.size()) return {};
  const Paragraph* index_para = doc.body[block]->para();
  if (!index_para) return {};
  std::optional<FieldInstruction> instr;
  for (const InlineObject& o : index_para->objects) {
    const auto* f = o.as<InlineObject::Field>();
    if (!f) continue;
    FieldInstruction parsed = parse_field_instruction(f->instr);
    if (parsed.field_type == "INDEX") {
      instr = std::move(parsed);
      break;
    }
  }
  if (!instr) return {};

  // 2. The old entries, their leader and their column section.
  std::optional<TabLeader> old_leader;
  std::optional<SectionProps> kept;
  // Always removes the block right after the field, because the next entry moves up into that
  // place. The leader and section must be read first, since they live in the paragraph being
  // removed.
  while (is_list_entry_block(doc, block + 1)) {
    const Paragraph* old = doc.body[block + 1]->para();
    if (!old_leader && old->props->tabs && !old->props->tabs->empty()) old_leader = old->props->tabs->back().leader;
    if (old->section) kept = *old->section;
    if (auto r = doc.remove_block(StoryRef::body(), path_single(block + 1)); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
  }
  // The old layout still contains the removed entries, so it has to go before page numbers are
  // looked up.
  s.invalidate_layout();

  // 3.-4. Leader and switches.
  const TabLeader tab_leader =
      leader != kKeepIndexLeader ? static_cast<TabLeader>(std::min<std::uint8_t>(leader, 4)) : old_leader.value_or(TabLeader::Dot);
  const std::uint32_t columns = index_columns(*instr);
  // The default separator holds unless the switch brings its own, and a tab here is what leads to
  // a tab stop later.
  std::string separator = ", ";
  if (instr->has_switch("e"))
    if (const auto e = instr->switch_arg("e")) separator = *e;
  const bool run_in = instr->has_switch("r");
  enum class Headings { None, Blank, Letters } headings = Headings::None;
  if (instr->has_switch("h")) {
    // A switch with text gives letter headings, though the text itself is not used. A switch
    // without text only sets the groups apart with blank lines.
    const auto h = instr->switch_arg("h");
    headings = (h && !h->empty()) ? Headings::Letters : Headings::Blank;
  }

  // 5. The collation language.
  std::optional<std::string> lang = paragraph_language(doc, *doc.body[block]->para());
  if (!lang) lang = s.citation_language();
  // This view points into lang, so lang must stay unchanged while the view is in use.
  const std::optional<std::string_view> lang_view = lang ? std::optional<std::string_view>(*lang) : std::nullopt;

  // 6. The XE fields of the body.
  struct Entry {
    FieldInstruction instr;
    Pos pos;
  };
  std::vector<Entry> entries;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    const auto* f = o.as<InlineObject::Field>();
    if (!f) return;
    FieldInstruction parsed = parse_field_instruction(f->instr);
    if (parsed.field_type == "XE") entries.push_back({std::move(parsed), at});
  });

  // 7.-8. The index map.
  const std::vector<Bookmark> bookmarks = doc.bookmarks();
  // The map keeps the nodes in collation order, so the lines below need no separate sort.
  std::map<IndexKey, IndexNode> nodes;
  for (const Entry& e : entries) {
    const std::vector<std::string> levels = index_entry_levels(e.instr.args.empty() ? "" : e.instr.args[0]);
    if (levels.empty()) continue;
    // Creates the parents an entry implies. "animals:cats" alone still makes a node for "animals",
    // so the subentry has a line to stand under.
    for (std::size_t n = 1; n < levels.size(); ++n) {
      auto [it, fresh] = nodes.try_emplace(index_key(levels, n, lang_view));
      if (fresh) it->second.levels.assign(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(n));
    }
    auto [it, fresh] = nodes.try_emplace(index_key(levels, levels.size(), lang_view));
    IndexNode& node = it->second;
    // The spelling written first is the one displayed, and later entries with an equal key only
    // add their locators.
    if (fresh) node.levels = levels;
    // A cross-reference entry adds its text once and skips the page lookup, so it never
    // contributes a page number.
    if (const auto see = e.instr.switch_arg("t")) {
      if (std::find(node.cross_refs.begin(), node.cross_refs.end(), *see) == node.cross_refs.end())
        node.cross_refs.push_back(*see);
      continue;
    }
    std::string page_text;
    const auto range = e.instr.switch_arg("r");
    // A range whose bookmark does not exist is treated like no range, and the entry then uses the
    // page of its own field.
    const auto mark = range ? std::find_if(bookmarks.begin(), bookmarks.end(),
                                           [&](const Bookmark& b) { return b.name == *range; })
                            : bookmarks.end();
    if (mark != bookmarks.end()) {
      const std::uint32_t start = page_number_at(s, mark->pos);
      page_text = std::to_string(start);
      if (const auto end = body_bookmark_end(doc, *range)) {
        const std::uint32_t last = page_number_at(s, *end);
        // A bookmark from page 4 to page 7 gives "4–7". When it ends on its starting page or
        // earlier, only the start is printed.
        if (last > start) page_text += "–" + std::to_string(last);
      }
    } else {
      page_text = std::to_string(page_number_at(s, e.pos));
    }
    const bool bold = e.instr.has_switch("b");
    const bool italic = e.instr.has_switch("i");
    const auto same = std::find_if(node.pages.begin(), node.pages.end(),
                                   [&](const IndexPageRef& r) { return r.text == page_text; });
    // A repeated locator is not printed twice, but bold or italic from either entry is kept. Only
    // equal texts merge, so "4" and "4–7" both stay.
    if (same != node.pages.end()) {
      same->bold = same->bold || bold;
      same->italic = same->italic || italic;
    } else {
      node.pages.push_back({std::move(page_text), bold, italic});
    }
  }

  // 9. The lines.
  std::vector<IndexLine> lines;
  std::optional<std::string> previous_heading;
  // A flat list lets the run-in branch look ahead by index. The pointers stay valid because the
  // map is not changed after this point.
  const std::vector<std::pair<const IndexKey*, const IndexNode*>> walk = [&] {
    std::vector<std::pair<const IndexKey*, const IndexNode*>> out;
    for (const auto& [key, node] : nodes) out.emplace_back(&key, &node);
    return out;
  }();
  for (std::size_t w = 0; w < walk.size(); ++w) {
    const IndexKey& key = *walk[w].first;
    const IndexNode& node = *walk[w].second;
    if (headings != Headings::None) {
      const std::optional<std::string> heading = index_heading_letter(node.levels.front(), lang_view);
      // A line is added whenever the heading changes. For entries under A, A and B, letter
      // headings give an "A" and a "B" line, while blank headings give one empty line before B.
      // Leading entries without a heading get no line, because no heading equals the starting
      // value.
      if (heading != previous_heading && !(!previous_heading && heading && headings == Headings::Blank))
        lines.push_back({0, {{headings == Headings::Letters && heading ? *heading : std::string(), CharProps{}}}});
      previous_heading = heading;
    }
    if (!run_in) {
      // On separate lines only the last level's text is printed, since the parents have lines of
      // their own above. The nine-level limit keeps the level at 8 or below.
      IndexLine line{static_cast<std::uint8_t>(node.levels.size() - 1), {{node.levels.back(), CharProps{}}}};
      index_append_locators(line.runs, node, separator);
      lines.push_back(std::move(line));
      continue;
    }
    if (node.levels.size() > 1) continue;
    IndexLine line{0, {{node.levels.front(), CharProps{}}}};
    index_append_locators(line.runs, node, separator);
    bool first_sub = true;
    // Key order puts the subentries directly after their main entry, so this stops at the first
    // node with another first level. Moving w here also moves the outer loop past them.
    while (w + 1 < walk.size() && walk[w + 1].second->levels.size() >= 2 && walk[w + 1].first->front() == key.front()) {
      ++w;
      const IndexNode& sub = *walk[w].second;
      line.runs.push_back({first_sub ? ": " : "; ", CharProps{}});
      first_sub = false;
      std::string texts;
      // Prints all levels below the main one, so a whole line may read "Animals, 3: cats, 4; cats,
      // wild, 5".
      for (std::size_t i = 1; i < sub.levels.size(); ++i) texts += (i > 1 ? ", " : "") + sub.levels[i];
      line.runs.push_back({std::move(texts), CharProps{}});
      // Subentries use a fixed comma, so the chosen separator appears only after the main entry.
      index_append_locators(line.runs, sub, ", ");
    }
    lines.push_back(std::move(line));
  }

  // 11. The tab position.
  float tab = 18;
  if (!lines.empty()) {
    const std::vector<SectionBreak> breaks = doc.section_breaks();
    // The section is looked up at the place where the entries will go, before they are inserted.
    const SectionProps& governing = index_section_of(breaks, doc, block + 1);
    const float usable =
        std::max(governing.page_w - governing.margin_left - governing.margin_right - governing.gutter, 18.0f);
    const float spacing = kept ? kept->columns.space : governing.columns.space;
    // Places the tab half a point inside the column's right edge. A usable width of 468 with two
    // columns and 36 between them gives (468 - 36) / 2 - 0.5 = 215.5. The floor of 18 keeps the
    // stop positive on very narrow pages.
    tab = std::max((usable - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns) - 0.5f, 18.0f);
  }

  // 12. The paragraphs.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Paragraph p = Paragraph::with_style(Paragraph::make(), kListEntryStyle);
    bool has_tab = false;
    for (const IndexRun& run : lines[i].runs) {
      // A blank heading line has a single empty run, so skipping it leaves an empty paragraph.
      if (run.text.empty()) continue;
      if (run.text.find('\t') != std::string::npos) has_tab = true;
      if (auto r = p.insert_text(p.text.size(), run.text, run.props); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    }
    // Makes a hanging indent that grows with the level. Level 0 starts at 0 and wraps at 18, level
    // 1 starts at 18 and wraps at 36.
    p.props.mut().indent_left = static_cast<float>(lines[i].level + 1) * 18.0f;
    p.props.mut().indent_first = -18.0f;
    if (has_tab) p.props.mut().tabs = std::vector<TabStop>{{tab, TabAlign::Right, tab_leader}};
    if (auto r = doc.insert_block(StoryRef::body(), path_single(static_cast<std::uint32_t>(block + 1 + i)), Block(std::move(p)));
        !r)
      return std::unexpected(SessionError::from_edit(r.error()));
  }

  // 13.-14.
  if (auto r = set_index_columns(s, block, lines.size(), columns, kept); !r) return r;
  s.invalidate_layout();
  // The counter also ends a lasso selection, which is valid only for the change it was made at.
  ++s.state().change_counter;
  s.state().modified = true;
  return {};
}

// Gives the entries a section of their own by ending one section at the index paragraph and
// another at the last entry. With a single column or no lines it takes back the section break an
// earlier multi-column build left on the index paragraph.
std::expected<void, SessionError> set_index_columns(Session& s, std::uint32_t block, std::size_t lines,
                                                    std::uint32_t columns, const std::optional<SectionProps>& kept) {
  Document& doc = s.state().document;
  if (columns > 1 && lines > 0) {
    // With the field in block 5 and three lines, the entries are blocks 6 to 8 and after is 9. If
    // the body ends there, an empty paragraph is added so that something follows the entries'
    // section.
    const auto after = static_cast<std::uint32_t>(block + lines + 1);
    if (after >= doc.body.size())
      if (auto r = doc.insert_block(StoryRef::body(), path_single(after), Block(Paragraph::make())); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    // Must be a copy: the list of breaks is a temporary that ends with this statement, and the
    // sections are changed below.
    const SectionProps governing = index_section_of(doc.section_breaks(), doc, after);
    auto index_para = index_paragraph_mut(doc, block);
    if (!index_para) return std::unexpected(index_para.error());
    // A section already on the index paragraph is left alone, so rebuilding does not overwrite
    // what it holds.
    const bool had = static_cast<bool>((*index_para)->section);
    if (!had) {
      (*index_para)->section = governing;
      (*index_para)->renew_rev();
    }
    // Rebuilding starts from the entries' earlier section, so its other settings survive. Only the
    // columns, the start and the page numbering are set anew, and the widths are cleared because
    // they may not match the new count.
    SectionProps entries = kept ? *kept : governing;
    entries.columns.count = columns;
    entries.columns.widths.clear();
    entries.start = SectionStart::Continuous;
    entries.page_num_start.reset();
    auto last = index_paragraph_mut(doc, static_cast<std::uint32_t>(block + lines));
    if (!last) return std::unexpected(last.error());
    (*last)->section = std::move(entries);
    (*last)->renew_rev();
    if (!had) {
      // The text after the entries should go on without a page break or a numbering restart. Its
      // former start and numbering stay in the copy on the index paragraph, from which the branch
      // below restores them.
      SectionProps& next = doc.section_props_at(after);
      next.start = SectionStart::Continuous;
      next.page_num_start.reset();
    }
    return {};
  }
  // No section was found on the old entries, so there is no column layout to take back.
  if (!kept) return {};
  auto index_para = index_paragraph_mut(doc, block);
  if (!index_para) return std::unexpected(index_para.error());
  if (!(*index_para)->section) return {};
  // Copied before the reset, which destroys the original.
  const SectionProps removed = *(*index_para)->section;
  (*index_para)->section.reset();
  (*index_para)->renew_rev();
  // Looked up after the reset, because only then does the index paragraph belong to the section
  // that follows it. That section gets back the start and numbering saved earlier.
  SectionProps& now = doc.section_props_at(block);
  now.start = removed.start;
  now.page_num_start = removed.page_num_start;
  return {};
}

}  // namespace tavix::word
