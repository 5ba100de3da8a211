/*
 * Renders the glossary entries into one text and hashes it to a fixed 16-digit string.
 * record_glossary_fingerprint has to run on the entries as read, before any edit, because
 * glossary_changed renders the current entries anew and compares the two strings. Both use the
 * same rendering, so a change to it reaches both sides. The last function stands apart and writes
 * a filtered value list as XML.
 */
#include "word/docx/detail/write/glossary_check.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "word/doc/block.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

// Length-prefixed pieces, so that no two different lists render alike.
void field(std::string& out, std::string_view text) {
  // The lists "ab", "c" and "a", "bc" give "2:ab1:c" and "1:a2:bc", where plain joining would give
  // "abc" for both.
  out += docx_detail::decimal(std::uint64_t(text.size()));
  out += ':';
  out += text;
}

void number(std::string& out, std::uint64_t v) {
  // The semicolon ends the digits, so 1 and 23 ("1;23;") differ from 12 and 3 ("12;3;").
  out += docx_detail::decimal(v);
  out += ';';
}

void render_paragraph(std::string& out, const word::Paragraph& p) {
  out += 'P';
  field(out, p.text);
  number(out, word::cow_hash(*p.props));
  number(out, word::cow_hash(*p.mark));
  number(out, p.section ? 1 : 0);
  number(out, p.runs.size());
  for (const word::Run& r : p.runs) {
    // The lengths show where the text is split: "abcd" as 1 + 3 differs from 2 + 2 even when the
    // run properties are equal.
    number(out, r.len);
    number(out, word::cow_hash(*r.props));
  }
  number(out, p.objects.size());
  for (const word::InlineObject& o : p.objects) {
    number(out, std::uint64_t(o.kind()));
    if (const auto* f = o.as<word::InlineObject::Field>()) {
      field(out, f->instr);
      field(out, f->result);
    }
  }
}

void render_blocks(std::string& out, const word::BlockList& blocks) {
  number(out, blocks.size());
  for (const word::SharedBlock& b : blocks) {
    if (const word::Table* t = b->table()) {
      out += 'T';
      // The counts tell apart tables with the same paragraphs: two rows of one cell give
      // "T2;1;1;", one row of two cells "T1;2;".
      number(out, t->rows.size());
      for (const word::Row& row : t->rows) number(out, row.cells.size());
    }
    word::Block::for_each_paragraph(*b, [&](const word::Paragraph& p) { render_paragraph(out, p); });
  }
}

std::string hex16(std::uint64_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[std::size_t(i)] = digits[v & 15];
  return s;
}

}  // namespace

std::string glossary_fingerprint(std::span<const word::BuildingBlock> entries) {
  std::string text;
  number(text, entries.size());
  for (const word::BuildingBlock& e : entries) {
    for (std::string_view f : {std::string_view(e.name), std::string_view(e.style), std::string_view(e.category),
                               std::string_view(e.gallery), std::string_view(e.description), std::string_view(e.guid)})
      field(text, f);
    number(text, e.types.size());
    for (const std::string& t : e.types) field(text, t);
    number(text, e.behaviors.size());
    for (const std::string& b : e.behaviors) field(text, b);
    render_blocks(text, e.blocks);
  }
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Read as unsigned char, since a signed byte above 127 would be sign-extended into the upper
  // bits of h.
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return hex16(h);
}

void record_glossary_fingerprint(word::Document& document) {
  const std::string f = glossary_fingerprint(document.glossary);
  document.passthrough[std::string(kGlossaryReadKey)] = std::make_shared<const std::vector<std::uint8_t>>(f.begin(), f.end());
}

bool glossary_changed(const word::Document& document) {
  const std::string now = glossary_fingerprint(document.glossary);
  const auto it = document.passthrough.find(std::string(kGlossaryReadKey));
  if (it != document.passthrough.end()) {
    const std::vector<std::uint8_t> empty;
    // A null record reads as an empty string, which cannot equal 16 digits, so the glossary counts
    // as changed.
    const std::vector<std::uint8_t>& kept = it->second ? *it->second : empty;
    return std::string(kept.begin(), kept.end()) != now;
  }
  // Without a record the baseline is an empty list, so the glossary counts as changed once it has
  // entries.
  return glossary_fingerprint({}) != now;
}

void write_filtered_vals(std::string& out, std::string_view container, std::string_view child,
                         std::span<const std::string> values, std::span<const std::string_view> allowed) {
  const auto ok = [&](const std::string& v) { return std::find(allowed.begin(), allowed.end(), v) != allowed.end(); };
  const auto first = std::find_if(values.begin(), values.end(), ok);
  // Tested before the container is opened, so that no empty element is written.
  if (first == values.end()) return;
  write_start_tag(out, container);
  for (auto it = first; it != values.end(); ++it)
    if (ok(*it)) write_val_element(out, child, *it);
  write_end_tag(out, container);
}

}  // namespace tavix
