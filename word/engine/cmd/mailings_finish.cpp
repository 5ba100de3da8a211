// Finish & Merge: one copy of the main document's body per record that
// merges, each filled with the record's values, separated by page breaks,
// or by sections with their own copies of the headers and footers that hold
// merge fields.
#include <algorithm>
#include <utility>

#include "word/engine/detail/mailings_commands.h"
#include "word/engine/detail/merge_fields.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_writing.h"

namespace tavix::word {

namespace {

// Tested after a record's copy has been added, so the result can pass this by up to one copy. The
// loop then ends without an error, and the answer counts the records written so far.
constexpr std::size_t kMaxMergedBlocks = 200000;
// The largest 32-bit value. New part ids have to stay below it; counting in 64 bits lets the test
// see the limit before the id is narrowed.
constexpr std::uint64_t kNoPartId = 4294967295u;

using PartIdMap = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Points header slots at the copies made for one record. With pairs (3, 8) and (5, 9), a slot
// holding 5 becomes 9, while a slot holding 4 is left alone and goes on sharing its part, which
// has no merge fields.
void finish_remap(HeaderSet& set, const PartIdMap& ids) {
  for (std::optional<std::uint32_t>* slot : {&set.default_, &set.first, &set.even}) {
    if (!*slot) continue;
    for (const auto& [old_id, new_id] : ids)
      if (**slot == old_id) {
        *slot = new_id;
        break;
      }
  }
}

void finish_remap(SectionProps& props, const PartIdMap& ids) {
  finish_remap(props.headers, ids);
  finish_remap(props.footers, ids);
}

}  // namespace

CommandResult mailings_finish(Session& s, const JsonValue& args) {
  const MergeState& m = s.state().merge;
  const std::size_t n = m.records.size();
  // `from` and `to` count from 1 and include both ends; `first` and `end` are a half-open range
  // from 0. From 2 to 3 of 5 records gives 1 and 3, so indexes 1 and 2 are merged. A `from` of 0
  // acts as 1, and a `to` past the list is cut to its length.
  const std::uint64_t from = count_value(arg(args, "from")).value_or(1);
  const std::uint64_t to = count_value(arg(args, "to")).value_or(n);
  const std::size_t first = static_cast<std::size_t>(from == 0 ? 0 : from - 1);
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(to, n));
  const bool directory = m.kind == "directory";

  std::vector<std::uint32_t> merge_headers;
  std::uint64_t next_id = 1;
  for (const auto& [id, part] : s.state().document.parts.get()) {
    // Ends as the last id plus one, which is a free id only because the parts are visited in
    // ascending order.
    next_id = std::uint64_t{id} + 1;
    if ((part.kind == PartKind::header || part.kind == PartKind::footer) &&
        blocks_contain_merge_field(part.blocks, 0))
      merge_headers.push_back(id);
  }
  // A header can show a different record only if each record has a section of its own. A directory
  // runs on without breaks, so it does not use sections.
  const bool section_mode = !merge_headers.empty() && !directory;

  Document merged = s.state().document;
  merged.body.clear();
  // The section properties of the previous record. They belong on its last paragraph if another
  // record follows, but in `last_section` if none does, so they wait here until that is known.
  std::optional<SectionProps> pending;
  std::optional<std::size_t> first_output;
  std::size_t outputs = 0;
  for (std::size_t i = first; i < end; ++i) {
    const std::size_t start = i;
    BlockList copy = s.state().document.body;
    // The call may move `i` on when a field asks for the next record, which is why `start` was
    // saved. A false result means this record is skipped and gives no output.
    if (!fill_blocks_for_record(m, copy, i, end, 0)) continue;
    if (!first_output) first_output = start;
    if (!section_mode) {
      // The break goes at the end of the previous copy, so there is none before the first record
      // or after the last.
      if (outputs > 0 && !directory && !merged.body.empty() && merged.body.back()->is_para()) {
        Paragraph& last = *Block::make_mut(merged.body.back()).para();
        const CharProps props = last.char_props_at(last.text.size());
        (void)last.insert_text(last.text.size(), "\f", props);
      }
    } else {
      PartIdMap ids;
      for (const std::uint32_t id : merge_headers) {
        if (next_id >= kNoPartId)
          return std::unexpected(SessionError::failed("too many headers and footers to merge"));
        Part part = std::as_const(s.state().document.parts).at(id);
        // Each header starts from the record its body copy started with, on a counter of its own,
        // so filling it can't move the main loop.
        std::size_t record = start;
        (void)fill_blocks_for_record(m, part.blocks, record, end, 0);
        const auto new_id = static_cast<std::uint32_t>(next_id++);
        merged.parts.insert_or_assign(new_id, std::move(part));
        ids.emplace_back(id, new_id);
      }
      bool sectioned = false;
      for (SharedBlock& handle : copy) {
        if (!handle->is_para() || !handle->para()->section) continue;
        Paragraph& p = *Block::make_mut(handle).para();
        SectionProps& props = p.section.mut();
        finish_remap(props, ids);
        // Only the first section of a copy is made to start on a new page; later ones keep the
        // start they had in the main document.
        if (!sectioned) props.start = SectionStart::NextPage;
        sectioned = true;
      }
      SectionProps final_props = s.state().document.last_section;
      finish_remap(final_props, ids);
      if (!sectioned) final_props.start = SectionStart::NextPage;
      if (pending) {
        // This has to happen before the new copy is appended, while the last block still belongs
        // to the previous record. Only a paragraph can carry section properties, so a body that
        // ends in a table gets an empty one.
        if (merged.body.empty() || !merged.body.back()->is_para()) merged.body.push_back(Block::shared(Paragraph()));
        Block::make_mut(merged.body.back()).para()->section = *pending;
      }
      pending = std::move(final_props);
    }
    merged.body.insert(merged.body.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
    ++outputs;
    if (merged.body.size() > kMaxMergedBlocks) break;
  }

  if (section_mode && pending) {
    // Each section now refers to its own copies, so the unfilled originals are dropped.
    for (const std::uint32_t id : merge_headers) merged.parts.mut().erase(id);
    merged.last_section = *pending;
  } else {
    for (const std::uint32_t id : merge_headers) {
      // Without sections the headers are shared by the whole result, so they are filled in place
      // from the first record that gave output.
      std::size_t record = first_output.value_or(first);
      (void)fill_blocks_for_record(m, merged.parts[id].blocks, record, end, 0);
    }
  }
  merged.ensure_trailing_paragraph();

  const JsonValue& path = arg(args, "path");
  // With a path the result is only written to the file, and the session keeps its main document,
  // ready for another merge.
  if (path.is_string()) {
    const std::string target = path.get<std::string>();
    if (auto saved = tavix::save_document_to_path(target, merged, std::nullopt, tavix::SaveOptions{}); !saved)
      return std::unexpected(SessionError::failed(saved.error()));
    return JsonValue{{"records", outputs}, {"path", target}};
  }
  mailings_replace_document(s, std::move(merged));
  s.state().merge.preview = false;
  return JsonValue{{"records", outputs}};
}

}  // namespace tavix::word
