// Revision and move marks of paragraph marks and runs.
#include "word/docx/detail/wml/revision_marks.h"

namespace tavix {

namespace {

// Null stands for both an absent reference and one past the table, so callers need a single test.
// The pointer goes into doc.revisions and holds only while that vector is unchanged.
const word::Revision* revision_of(const word::Document& doc, std::optional<std::uint32_t> ref) {
  return ref && *ref < doc.revisions.size() ? &doc.revisions[*ref] : nullptr;
}

}  // namespace

std::vector<RevisionMark> paragraph_mark_revision_marks(const word::Document& doc, std::optional<std::uint32_t> ins,
                                                        std::optional<std::uint32_t> del) {
  std::vector<RevisionMark> out;
  for (auto [ref, insert] : {std::pair{ins, true}, std::pair{del, false}}) {
    const word::Revision* r = revision_of(doc, ref);
    if (!r || r->kind == word::RevisionKind::format) continue;
    // The move name alone picks the element: an insertion with one becomes "w:moveTo", without one
    // "w:ins".
    const bool move = r->move_name.has_value();
    out.emplace_back(*ref, insert ? (move ? "w:moveTo" : "w:ins") : (move ? "w:moveFrom" : "w:del"));
  }
  return out;
}

std::vector<MoveMark> run_move_marks(const word::Document& doc, std::optional<std::uint32_t> del,
                                     std::optional<std::uint32_t> ins) {
  std::vector<MoveMark> out;
  for (auto [ref, direction] : {std::pair{del, std::string_view("from")}, std::pair{ins, std::string_view("to")}}) {
    const word::Revision* r = revision_of(doc, ref);
    // The revision's kind is not looked at here; only references with a move name give an entry.
    if (r && r->move_name) out.emplace_back(*ref, direction);
  }
  return out;
}

}  // namespace tavix
