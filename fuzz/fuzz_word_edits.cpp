// Random sequences of the word-processing model's editing primitives and
// undo snapshots. The input is read as a program: each step picks an
// operation and its positions from a few bytes (paths among the document's
// own paragraphs, or broken ones; offsets anywhere, off character
// boundaries too). After every step:
//  - the document's invariants hold (check_document: block lists non-empty
//    and ending with a paragraph, one object per marker, runs covering the
//    text on character boundaries);
//  - a paragraph either kept its revision id or took one newer than the
//    step's start;
//  - an operation that failed its up-front checks changed nothing;
//  - every snapshot taken earlier still reads exactly as when it was taken
//    (copy-on-write), and restoring one gives back that document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/word_edit_ops.h"
#include "word/doc/document.h"

using namespace tavix;
using namespace tavix::word;
using tavix::fuzz_word::Reader;
using tavix::fuzz_word::pick_pos;
using tavix::fuzz_word::small_table;
using tavix::fuzz_word::some_object;

namespace {

// Everything a reader can observe of a block list, revision ids included.
void dump_blocks(const BlockList& blocks, std::string& out, int depth) {
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out += "P" + std::to_string(p->rev) + "[" + p->text + "]";
      for (const Run& r : p->runs) out += std::to_string(r.len) + (r.props->bold ? "b" : "") + (r.props->italic ? "i" : "") + ",";
      out += std::to_string(p->objects.size());
      if (p->props->style) out += "s" + *p->props->style;
      if (p->section) out += "S";
      out += ";";
      continue;
    }
    out += "T{";
    for (const Row& r : b->table()->rows) {
      for (const Cell& c : r.cells) {
        out += "C(";
        if (depth < 20) dump_blocks(c.blocks, out, depth + 1);
        out += ")";
      }
      out += "|";
    }
    out += "}";
  }
}

std::string dump(const Document& d) {
  std::string out;
  dump_blocks(d.body, out, 0);
  for (const auto& [id, part] : d.parts) {
    out += "#" + std::to_string(id) + ":" + std::to_string(static_cast<int>(part.kind)) + ":";
    dump_blocks(part.blocks, out, 0);
  }
  return out;
}

void collect_revs(const BlockList& blocks, std::unordered_set<std::uint64_t>& revs) {
  for (const SharedBlock& b : blocks) {
    Block::for_each_paragraph(*b, [&](const Paragraph& p) { revs.insert(p.rev); });
  }
}

std::unordered_set<std::uint64_t> all_revs(const Document& d) {
  std::unordered_set<std::uint64_t> revs;
  collect_revs(d.body, revs);
  for (const auto& [id, part] : d.parts) collect_revs(part.blocks, revs);
  return revs;
}

struct Snapshot {
  Document doc;
  std::string seen;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Document doc = Document::from_plain_text("first line\nsecond");
  (void)doc.add_part(PartKind::footnote, {Block::shared(Paragraph::from_text("note", CharProps{}))});
  std::vector<Snapshot> undo;
  const CharChange bold = [](CharProps& c) { c.bold = !c.bold.value_or(false); };
  const ParaChange styled = [](ParaProps& p) { p.style = "Quote"; };

  for (int step = 0; step < 64 && !in.done(); ++step) {
    const std::unordered_set<std::uint64_t> revs_before = all_revs(doc);
    const std::uint64_t mark = next_paragraph_rev();
    const std::string before = dump(doc);
    bool must_be_unchanged_on_error = true;
    bool failed = false;
    bool restored = false;
    switch (in.byte() % 15) {
      case 0: failed = !doc.insert_text(pick_pos(in, doc), in.text(), CharProps{}); break;
      case 1: {
        const Pos a = pick_pos(in, doc);
        failed = !doc.delete_range(a, pick_pos(in, doc));
        break;
      }
      case 2: failed = !doc.split_paragraph(pick_pos(in, doc)); break;
      case 3: {
        // A table goes before an existing block, so every list still ends
        // with a paragraph.
        Pos p = pick_pos(in, doc);
        const BlockList* list = doc.container_blocks(p.story, p.path);
        if (list && !p.path.empty() && p.path.back() >= list->size()) break;
        failed = !doc.insert_block(p.story, p.path, Block(small_table(in)));
        break;
      }
      case 4: {
        const Pos p = pick_pos(in, doc);
        failed = !doc.remove_block(p.story, p.path);
        break;
      }
      case 5: failed = !doc.insert_object(pick_pos(in, doc), some_object(in), CharProps{}); break;
      case 6: {
        const Pos a = pick_pos(in, doc);
        failed = !doc.format_range(a, pick_pos(in, doc), bold);
        must_be_unchanged_on_error = false;
        break;
      }
      case 7: {
        const Pos a = pick_pos(in, doc);
        failed = !doc.format_paragraphs(a, pick_pos(in, doc), styled);
        must_be_unchanged_on_error = false;
        break;
      }
      case 8: {
        const Pos a = pick_pos(in, doc);
        const Pos b = pick_pos(in, doc);
        const Fragment f = doc.copy_range(a, b);
        failed = !doc.insert_fragment(pick_pos(in, doc), f);
        must_be_unchanged_on_error = false;
        break;
      }
      case 9:
        undo.push_back({doc, before});
        break;
      case 10:
        restored = true;
        if (!undo.empty()) {
          const std::size_t k = in.byte() % undo.size();
          doc = undo[k].doc;
          fuzz::check(dump(doc) == undo[k].seen, "restoring a snapshot gives back its document", dump(doc),
                      undo[k].seen);
          undo.resize(k);
        }
        break;
      case 11: (void)doc.convert_notes(in.byte() % 2 == 0, true); break;
      case 12: (void)doc.remove_orphan_field_markers(); break;
      case 13: {
        const Pos p = pick_pos(in, doc);
        (void)doc.control_at(p);
        (void)doc.clamp_position(p);
        (void)doc.field_ranges(p.story);
        (void)doc.permission_ranges();
        (void)doc.story_text(p.story);
        (void)doc.word_count(p.story);
        break;
      }
      default: {
        const Pos a = pick_pos(in, doc);
        const Fragment f = doc.copy_range(a, pick_pos(in, doc));
        if (!f.blocks.empty() && f.blocks.back().is_para()) {
          if (const auto broken = check_document(Document::from_fragment(f))) fuzz::fail("copied fragment", *broken);
        }
        break;
      }
    }
    if (failed && must_be_unchanged_on_error) {
      fuzz::check(dump(doc) == before, "a failed edit changes nothing", dump(doc), before);
    }
    if (const auto broken = check_document(doc)) fuzz::fail("document invariant", *broken);
    if (!restored) {
      for (const std::uint64_t rev : all_revs(doc)) {
        fuzz::check(revs_before.contains(rev) || rev > mark, "a changed paragraph takes a newer revision id");
      }
    }
    for (const Snapshot& s : undo) {
      fuzz::check(dump(s.doc) == s.seen, "a snapshot never changes", dump(s.doc), s.seen);
    }
  }
  return 0;
}
