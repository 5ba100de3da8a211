// Documents with several sections, headers and notes for the layout,
// section and outline tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word::sections_test {

using test::J;
inline Pos at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

// One paragraph per text; a paragraph listed in `ends` ends a section with
// default properties.
inline Document doc_with_sections(const std::vector<std::string>& texts, const std::vector<std::uint32_t>& ends) {
  Document doc;
  doc.body.clear();
  for (const std::string& t : texts) doc.body.push_back(Block::shared(Paragraph::from_text(t, CharProps{})));
  for (const std::uint32_t e : ends) Block::make_private(doc.body[e]).para()->section = SectionProps{};
  return doc;
}

// The document's JSON text, to compare documents.
inline std::string doc_text(const Document& doc) {
  auto text = document_to_json(doc);
  return text ? *text : std::string("<unwritable>");
}

inline std::vector<SectionProps> sections(const Session& s) {
  std::vector<SectionProps> out;
  for (const SectionBreak& b : s.document().section_breaks()) out.push_back(b.props);
  return out;
}

inline std::vector<std::uint32_t> section_keys(const Session& s) {
  std::vector<std::uint32_t> out;
  for (const SectionBreak& b : s.document().section_breaks()) out.push_back(b.last_block);
  return out;
}

inline std::vector<std::string> body_texts(const Session& s) {
  std::vector<std::string> out;
  for (const auto& b : s.document().body) out.push_back(b->para() ? b->para()->text : std::string("<table>"));
  return out;
}

}  // namespace tavix::word::sections_test
