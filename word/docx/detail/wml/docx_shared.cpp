/*
 * Small helpers that settle recurring format questions: which markup branch to read, whether a
 * flag is on, what a field instruction names, where a table of contents ends. They share no state
 * and can be called in any order. Only last_paragraph_mut works on blocks it may alter; the others
 * inspect their arguments and return a result. Prefix lists and field instructions go through the
 * same token walk, where a callback returning false ends the walk.
 */
#include "word/docx/detail/wml/docx_shared.h"

#include <algorithm>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"

namespace tavix {

namespace dd = docx_detail;

namespace {

// Compared as plain text: a prefix counts by its spelling here, not by the namespace it is bound
// to.
constexpr std::string_view kKnownPrefixes[] = {"v",   "m",    "wps",  "wpg",   "wpc",    "wpi",    "w14",     "w15",
                                               "w16", "a14",  "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};

// An empty list is understood, so a choice without Requires is taken at once. The walk ends at the
// first unknown prefix, which keeps a later known one from turning the answer back to true.
bool understood(std::string_view requires_list) {
  bool ok = true;
  dd::for_each_token(requires_list, [&](std::string_view prefix) {
    ok = std::find(std::begin(kKnownPrefixes), std::end(kKnownPrefixes), prefix) != std::end(kKnownPrefixes);
    return ok;
  });
  return ok;
}

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && dd::equals_ignore_ascii_case(s.substr(0, prefix.size()), prefix);
}

}  // namespace

const XmlElement* choose_alternate_content(const XmlElement& alternate) {
  const XmlElement* first_choice = nullptr;
  for (const XmlNode& node : alternate.children) {
    const XmlElement* c = node.element();
    if (!c || c->name != "mc:Choice") continue;
    if (!first_choice) first_choice = c;
    if (understood(c->attr("Requires").value_or(""))) return c;
  }
  if (const XmlElement* fallback = alternate.child("mc:Fallback")) return fallback;
  return first_choice;
}

bool attr_flag(const XmlElement& element, std::string_view name) {
  const auto v = element.attr(name);
  return v && *v != "0" && *v != "off" && *v != "false";
}

std::string trimmed_text_limited(std::string_view text) {
  // The trimmed result is a view into this string, so it needs a named owner that lives until the
  // copy is made.
  const std::string spaced = controls_to_spaces_limited(text);
  return std::string(dd::trim_unicode(spaced));
}

word::Paragraph* last_paragraph_mut(word::BlockList& blocks, std::uint32_t depth) {
  // Each table entered costs one level, and reaching 0 ends the search. With depth 23 the budget
  // is 2: one table can be entered, a table nested in it gives null. From depth 24 on only a
  // paragraph directly in the list is found.
  std::uint32_t levels = depth < 25 ? 25 - depth : 1;
  word::BlockList* list = &blocks;
  while (true) {
    if (list->empty()) return nullptr;
    // Made private before any pointer into it is taken, since the caller edits through the
    // returned pointer. The next list is taken from this private block, not from the shared one.
    word::Block& block = word::Block::make_private(list->back());
    if (word::Paragraph* p = block.para()) return p;
    word::Table* table = block.table();
    if (!table || levels == 0) return nullptr;
    --levels;
    if (levels == 0 || table->rows.empty() || table->rows.back().cells.empty()) return nullptr;
    list = &table->rows.back().cells.back().blocks;
  }
}

bool is_toc_instruction(std::string_view instruction) {
  bool toc = false;
  dd::for_each_token(instruction, [&](std::string_view word) {
    // Only the first word decides: "TOC \o" passes, "PAGEREF _Toc1" does not.
    toc = dd::equals_ignore_ascii_case(word, "toc");
    return false;
  });
  return toc;
}

bool is_toc_or_addin_instruction(std::string_view instruction) {
  if (is_toc_instruction(instruction)) return true;
  const std::string_view t = dd::trim_unicode(instruction);
  // Leading white space only: what follows "addin" does not matter.
  const std::string_view rest = instruction.substr(t.empty() ? instruction.size() : std::size_t(t.data() - instruction.data()));
  // A prefix test, not a word test, so "addin" directly followed by other letters passes too.
  return starts_with_ignore_case(rest, "addin");
}

std::optional<std::pair<std::size_t, std::size_t>> find_toc_paragraph_range(const word::BlockList& blocks) {
  // A paragraph that carries a section is treated like a table: it cannot hold the field and it
  // ends the run of entries.
  const auto plain_para = [&](std::size_t i) -> const word::Paragraph* {
    const word::Paragraph* p = blocks[i]->para();
    return p && !p->section ? p : nullptr;
  };
  std::optional<std::size_t> field_at;
  for (std::size_t i = 0; i < blocks.size() && !field_at; ++i) {
    const word::Paragraph* p = plain_para(i);
    if (!p) continue;
    for (const word::InlineObject& o : p->objects) {
      const auto* f = o.as<word::InlineObject::Field>();
      if (f && f->result.empty() && is_toc_instruction(f->instr)) {
        field_at = i;
        break;
      }
    }
  }
  if (!field_at || *field_at + 1 >= blocks.size()) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t i = *field_at + 1; i < blocks.size(); ++i) {
    const word::Paragraph* p = plain_para(i);
    if (!p) break;
    const std::string& style = p->props->style ? *p->props->style : std::string();
    if (style.size() < 3 || !style.starts_with("TOC") || style == "TOCHeading") break;
    ++count;
  }
  if (count == 0) return std::nullopt;
  // Both indexes are inclusive: a field at 4 followed by styled paragraphs 5, 6 and 7 gives (4,
  // 7).
  return std::pair{*field_at, *field_at + count};
}

std::string comment_reference_style_id(const word::StyleSheet& styles) {
  // Matched by name because the id may differ between documents; 20 is the length of "annotation
  // reference".
  for (const word::Style& s : styles.styles)
    if (s.kind == word::StyleKind::Character && s.name.size() == 20 && dd::equals_ignore_ascii_case(s.name, "annotation reference"))
      return s.id;
  return "CommentReference";
}

std::optional<std::uint32_t> parse_durable_id(std::string_view text) {
  // The length is taken before the sign is removed, so "+1234567" fits and "+12345678" does not.
  // Eight hexadecimal digits cannot overflow the 64-bit sum below.
  if (text.empty() || text.size() > 8) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  if (value < 1 || value > 0x7FFFFFFE) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace tavix
