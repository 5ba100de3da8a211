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
#include "word/doc/document.h"

using namespace tavix;
using namespace tavix::word;

namespace {

class Reader {
public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string text() {
    const std::size_t n = byte() % 12;
    std::string s;
    for (std::size_t i = 0; i < n && !done(); ++i) {
      const uint8_t b = byte();
      // Mostly letters and spaces, sometimes a two- or three-byte character
      // or an object marker.
      switch (b % 16) {
        case 0: s += "\xC3\xA9"; break;
        case 1: s += "\xE2\x82\xAC"; break;
        case 2: s += "\xEF\xBF\xBC"; break;
        case 3: s += ' '; break;
        default: s += static_cast<char>('a' + b % 26);
      }
    }
    return s;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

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

Pos pick_pos(Reader& in, const Document& d) {
  const uint8_t how = in.byte();
  StoryRef story = StoryRef::body();
  if (how % 8 == 7 && !d.parts.empty()) story = StoryRef::of_part(d.parts.begin()->first);
  if (how % 8 == 6) story = StoryRef::of_part(in.byte());  // often a missing part
  const std::vector<IndexPath> paths = d.paragraph_paths(story);
  IndexPath path;
  if (how % 16 == 5 || paths.empty()) {
    const std::size_t n = in.byte() % 5;
    for (std::size_t i = 0; i < n; ++i) path.push_back(in.byte() % 4);
  } else {
    path = paths[in.byte() % paths.size()];
  }
  const Paragraph* p = d.paragraph_at_path(story, path);
  const std::uint64_t len = p ? p->text.size() : 4;
  return {story, std::move(path), in.byte() % (len + 2)};
}

Table small_table(Reader& in) {
  Table t;
  const int rows = 1 + in.byte() % 3, cols = 1 + in.byte() % 3;
  for (int r = 0; r < rows; ++r) {
    Row row;
    for (int c = 0; c < cols; ++c) {
      Cell cell;
      cell.blocks.push_back(Block::shared(Paragraph::from_text(in.text(), CharProps{})));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

InlineObject some_object(Reader& in) {
  switch (in.byte() % 7) {
    case 0: return InlineObject::BookmarkStart{"b"};
    case 1: return InlineObject::FieldStart{"PAGE", false, false};
    case 2: return InlineObject::FieldEnd{};
    case 3: {
      ContentControl cc;
      cc.block = in.byte() % 2 == 0;
      return InlineObject::ControlStart{Boxed<ContentControl>::make(cc)};
    }
    case 4: return InlineObject::ControlEnd{};
    case 5: return InlineObject::NoteRef{NoteKind::Footnote, static_cast<std::uint32_t>(in.byte() % 4), ""};
    default: return InlineObject::PermStart{static_cast<std::uint32_t>(in.byte() % 3), std::nullopt, std::nullopt};
  }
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
