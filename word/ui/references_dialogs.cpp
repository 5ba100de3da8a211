// The starting states of the reference and templates dialogs.
#include "word/ui/detail/references_dialogs.h"

#include <charconv>

#include "word/engine/text_helpers.h"
#include "word/ui/detail/texts.h"

namespace tavix::word::ui {

namespace {

// A decimal unsigned number with an optional leading "+", the whole text.
template <class T>
std::optional<T> references_unsigned(std::string_view text) {
  // from_chars takes no plus sign itself, so one is removed here: "+3" gives 3, "++3" gives
  // nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  T n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Trailing characters, a minus sign and a value too large for T give nothing: 256 read as
  // std::uint8_t is refused, not wrapped to 0.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool references_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z only, so "É" and "é" count as different.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view references_leader_name(TabLeader leader) {
  switch (leader) {
    case TabLeader::None: return "none";
    case TabLeader::Hyphen: return "hyphen";
    case TabLeader::Underscore: return "underscore";
    default: return "dot";
  }
}

// The upper bound of an "a-b" level range, 0 read as 1 and above 9 as 9.
std::optional<std::uint8_t> references_upper_level(std::string_view range) {
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  // The lower bound isn't returned but must be a number too: "1-3" gives 3, "x-3" gives nothing.
  const auto low = references_unsigned<std::uint8_t>(trim_unicode_space(range.substr(0, dash)));
  const auto high = references_unsigned<std::uint8_t>(trim_unicode_space(range.substr(dash + 1)));
  if (!low || !high) return std::nullopt;
  return std::clamp<std::uint8_t>(*high, 1, 9);
}

}  // namespace

std::optional<FieldInstruction> find_field(std::string_view type, const InlineObject& item) {
  const auto* f = item.as<InlineObject::Field>();
  if (!f) return std::nullopt;
  FieldInstruction parsed = parse_field_instruction(f->instr);
  if (parsed.field_type != type) return std::nullopt;
  // A TOC with a \c switch lists captions, such as a table of figures, so the search goes on past
  // it.
  if (type == "TOC" && parsed.has_switch("c")) return std::nullopt;
  return parsed;
}

// Gives the first match in document order, looking only at paragraphs that stand directly in the
// body.
std::optional<FieldInstruction> find_body_field(const Document& doc, std::string_view type) {
  for (const SharedBlock& block : doc.body) {
    const Paragraph* p = block->para();
    if (!p) continue;
    for (const InlineObject& item : p->objects)
      if (auto found = find_field(type, item)) return found;
  }
  return std::nullopt;
}

// Reads the dialog's options from the document's contents field. Without one, a default
// instruction supplies them: levels 1-3, with hyperlinks, heading styles and outline levels on.
TocDialog toc_dialog_state(const Session& s) {
  const Document& doc = s.document;
  const FieldInstruction instr =
      find_body_field(doc, "TOC").value_or(parse_field_instruction("TOC \\o \"1-3\" \\h \\z \\u"));
  TocDialog out;
  if (const auto o = instr.switch_arg("o")) out.levels = references_upper_level(*o).value_or(3);
  std::vector<std::pair<std::string, std::uint8_t>> pairs;
  if (const auto t = instr.switch_arg("t")) {
    std::vector<std::string> pieces;
    std::string_view rest = *t;
    while (true) {
      const std::size_t comma = rest.find(',');
      pieces.emplace_back(trim_unicode_space(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    // The \t argument lists styles and levels in turn: "Quote,2,Title,12" gives Quote 2 and, after
    // the clamp, Title 9. A last name without a level is dropped, as is a pair whose level isn't a
    // number.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
      if (const auto level = references_unsigned<std::uint8_t>(pieces[i + 1]))
        pairs.emplace_back(pieces[i], std::clamp<std::uint8_t>(*level, 1, 9));
  }
  for (const Style& style : doc.styles->styles) {
    if (style.hidden || style.locked || style.id.starts_with("TOC") || style.id.starts_with("Heading")) continue;
    // Level 0 marks a style the field doesn't name, since the clamp keeps listed levels at 1 or
    // more. If a name is listed twice, the first pair wins.
    std::uint8_t level = 0;
    for (const auto& [name, l] : pairs)
      if (references_iequal(name, style.name)) {
        level = l;
        break;
      }
    out.style_levels.emplace_back(style.name, level);
  }
  for (const SharedBlock& block : doc.body) {
    const Paragraph* p = block->para();
    // The leader comes from the last tab stop of the first paragraph in a TOC style other than
    // TOCHeading. The search ends there even if that paragraph sets no tabs.
    if (!p || !p->props->style || !p->props->style->starts_with("TOC") || *p->props->style == "TOCHeading") continue;
    if (p->props->tabs && !p->props->tabs->empty()) out.tab_leader = references_leader_name(p->props->tabs->back().leader);
    break;
  }
  out.page_numbers = !instr.has_switch("n");
  const auto p = instr.switch_arg("p");
  // Without \p the page numbers count as right-aligned; with it, only if the given separator
  // contains a tab.
  out.right_align = !instr.has_switch("p") || (p && p->find('\t') != std::string::npos);
  out.hyperlinks = instr.has_switch("h");
  out.heading_styles = instr.has_switch("o");
  out.outline_levels = instr.has_switch("u");
  out.tc_fields = instr.has_switch("f");
  return out;
}

IndexDialog index_dialog_state(const Session& s) {
  IndexDialog out;
  const auto instr = find_body_field(s.document, "INDEX");
  if (!instr) return out;
  out.entry_layout = instr->has_switch("r") ? "runIn" : "indented";
  // An existing index without \c has one column, so this replaces the dialog's default. "6"
  // becomes 4, "0" becomes 1, and unreadable text leaves 1.
  out.columns = 1;
  if (const auto c = instr->switch_arg("c"))
    if (const auto n = references_unsigned<std::uint32_t>(trim_unicode_space(*c))) out.columns = std::clamp<std::uint32_t>(*n, 1, 4);
  const auto e = instr->switch_arg("e");
  out.right_align = e && e->find('\t') != std::string::npos;
  out.headings = instr->has_switch("h");
  return out;
}

MarkEntryDialog mark_entry_dialog_state(const Session& s) {
  MarkEntryDialog out;
  // A leading underscore marks a hidden bookmark, so those names aren't offered.
  for (const Bookmark& b : s.document.bookmarks())
    if (!b.name.starts_with('_')) out.bookmarks.push_back(b.name);
  out.main_entry = std::string(trim_unicode_space(s.selection_text()));
  out.cross_reference = std::string(tr("See")) + " ";
  if (!out.bookmarks.empty()) out.bookmark = out.bookmarks.front();
  return out;
}

CrossReferenceDialog cross_reference_dialog_state(const Session& s, std::string_view kind) {
  CrossReferenceDialog out;
  out.kind = std::string(kind);
  out.targets = s.cross_reference_target_texts(kind);
  // With no targets, selected keeps its default, because index 0 would point past the end of the
  // list.
  if (!out.targets.empty()) out.selected = 0;
  return out;
}

TemplatesDialog templates_dialog_state(const Session& s, std::optional<std::string>& picked_template) {
  // Clears a choice left from earlier, which would otherwise outlive the state built here.
  picked_template.reset();
  TemplatesDialog out;
  out.template_path = s.document.settings.attached_template.value_or("");
  out.template_before = out.template_path;
  // Each value and its copy start equal, so a later difference shows what was changed.
  out.link_styles = out.link_styles_before = s.document.settings.link_styles;
  return out;
}

}  // namespace tavix::word::ui
