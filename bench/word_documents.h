// A large word-processing document built the way a user builds one: typed
// text through the editing primitives, mixed character formatting, a list,
// and a 100-row table every 1,000 paragraphs. Shared by bench_word_model and
// `tavix-bench doc-build`.
#pragma once

#include <cstdint>
#include <string>

#include "word/doc/document.h"

namespace tavix_bench {

// An 80-character line of words; `i` varies it a little.
inline std::string word_line(std::uint64_t i) {
  static constexpr const char* kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur",
                                           "adipiscing", "elit", "sed", "do", "eiusmod", "tempor"};
  std::string s;
  s.reserve(88);
  std::uint64_t k = i;
  while (s.size() < 80) {
    if (!s.empty()) s.push_back(' ');
    s += kWords[k % 12];
    k = k * 7 + 3;
  }
  s.resize(80);
  if (s.back() == ' ') s.back() = 'x';
  return s;
}

// A table of `rows` rows of three cells, one short paragraph per cell.
inline tavix::word::Table bench_table(std::uint32_t rows) {
  using namespace tavix::word;
  Table t;
  t.grid = {100, 100, 100};
  t.rows.reserve(rows);
  for (std::uint32_t r = 0; r < rows; ++r) {
    Row row;
    for (int c = 0; c < 3; ++c) {
      Cell cell;
      cell.blocks.push_back(Block::shared(Paragraph::from_text("cell " + std::to_string(r), CharProps{})));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Builds `paragraphs` paragraphs of 80 characters at the end of the body:
// every third paragraph has a bold word, every tenth an italic one; ten
// paragraphs in each hundred are list items; after every 1,000 paragraphs a
// 100-row table. Returns false when an edit fails (it never should).
inline bool build_word_document(tavix::word::Document& doc, std::uint64_t paragraphs) {
  using namespace tavix::word;
  const CharProps plain{};
  const CharChange bold = [](CharProps& c) { c.bold = true; };
  const CharChange italic = [](CharProps& c) { c.italic = true; };
  const ParaChange listed = [](ParaProps& p) { p.numbering = NumRef{1, 0}; };
  if (doc.numbering->nums.empty()) {
    AbstractNum a;
    a.id = 0;
    a.levels.push_back(Level{});
    Numbering& numbering = doc.numbering.mut();
    numbering.abstracts.push_back(a);
    numbering.nums.push_back(Num{1, 0, {}, {}});
  }
  Pos pos = doc.story_end(StoryRef::body());
  for (std::uint64_t i = 0; i < paragraphs; ++i) {
    const std::string line = word_line(i);
    auto end = doc.insert_text(pos, line, plain);
    if (!end) return false;
    if (i % 3 == 0 && !doc.format_range({pos.story, pos.path, pos.off + 6}, {pos.story, pos.path, pos.off + 11}, bold)) {
      return false;
    }
    if (i % 10 == 0 && !doc.format_range({pos.story, pos.path, pos.off + 20}, {pos.story, pos.path, pos.off + 30}, italic)) {
      return false;
    }
    if (i % 100 < 10 && !doc.format_paragraphs(*end, *end, listed)) return false;
    if ((i + 1) % 1000 == 0) {
      // The table goes before the paragraph being typed, which moves down.
      if (!doc.insert_block(pos.story, pos.path, Block(bench_table(100)))) return false;
      end->path.back() += 1;
    }
    if (i + 1 == paragraphs) break;
    auto next = doc.split_paragraph(*end);
    if (!next) return false;
    pos = *next;
  }
  return true;
}

// The one edit made between two undo snapshots: a character typed into
// paragraph `i` of the body (modulo its length).
inline bool snapshot_edit(tavix::word::Document& doc, std::uint64_t i) {
  using namespace tavix::word;
  const std::uint32_t block = static_cast<std::uint32_t>((i * 7919) % doc.body.size());
  if (!doc.body[block]->is_para()) return true;
  return doc.insert_text({StoryRef::body(), {block}, 0}, "x", CharProps{}).has_value();
}

}  // namespace tavix_bench
