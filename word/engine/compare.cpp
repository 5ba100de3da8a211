// Document comparison: block against block, then token against token for
// paragraphs that replace each other; the differences become tracked
// insertions, deletions and formatting changes.
#include "word/engine/detail/compare.h"

#include <algorithm>

#include "common/text/matching_ends.h"
#include "common/text/white_space.h"
#include "word/engine/detail/hidden_text.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/document_reading.h"

namespace tavix::word {

// Makes the key two texts are compared by. An option that is on means such differences count, so
// the text is left alone. With `white_space` off, words are joined by single spaces and outer
// space goes: "a  b " becomes "a b".
std::string normalize_compare_text(const CompareOptions& options, std::string_view text) {
  std::string work;
  if (options.white_space) {
    work.assign(text);
  } else {
    work.reserve(text.size());
    utf8::for_each_token(text, [&work](std::string_view word) {
      if (!work.empty()) work.push_back(' ');
      work.append(word);
      return true;
    });
  }
  if (options.case_changes) return work;
  return unicode_lower(work);
}

// Gives one key for each block, in block order, so that positions in the edit script are also
// positions in the block list.
std::vector<std::string> comparison_texts(const BlockList& blocks, const CompareOptions& options) {
  std::vector<std::string> out;
  out.reserve(blocks.size());
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out.push_back(normalize_compare_text(options, p->visible_text()));
    } else {
      // The marker keeps a table from being matched with a paragraph of the same text. Its length
      // is passed because the text begins with a zero byte, where a plain C string would end.
      std::string key("\0table\0", 7);
      key += normalize_compare_text(options, block_text(*b, 0));
      out.push_back(std::move(key));
    }
  }
  return out;
}

// Finds a longest common subsequence between the matching ends. Equal and original-only steps
// together number `a.size()`, equal and revised-only steps `b.size()`, so callers can walk both
// lists by the script without bounds checks. A, B, C against A, X, C gives equal, original only,
// revised only, equal.
std::vector<EditOp> compare_edit_script(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto [prefix, suffix] = matching_ends(a, b);
  std::vector<EditOp> out(prefix, EditOp::equal);
  const std::size_t ma = a.size() - prefix - suffix, mb = b.size() - prefix - suffix;
  // The window bounds the table's memory and time. Items past it are not matched and come out
  // below as removed and added.
  const std::size_t rows = std::min(ma, kCompareWindow), cols = std::min(mb, kCompareWindow);
  const std::size_t width = cols + 1;
  std::vector<std::uint32_t> lcs((rows + 1) * width, 0);
  auto cell = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * width + j]; };
  // Filled from the end, so `cell(i, j)` is the longest match of what remains from i and j on. The
  // extra last row and column stay zero and serve as the border.
  for (std::size_t i = rows; i-- > 0;) {
    for (std::size_t j = cols; j-- > 0;) {
      cell(i, j) = a[prefix + i] == b[prefix + j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    }
  }
  std::size_t i = 0, j = 0;
  while (i < rows && j < cols) {
    if (a[prefix + i] == b[prefix + j]) {
      out.push_back(EditOp::equal);
      ++i;
      ++j;
    } else if (cell(i + 1, j) >= cell(i, j + 1)) {
      // A tie takes the original first, so a replacement reads as deletion, then insertion.
      out.push_back(EditOp::original_only);
      ++i;
    } else {
      out.push_back(EditOp::revised_only);
      ++j;
    }
  }
  // What is left of either side, including everything beyond the window.
  out.insert(out.end(), ma - i, EditOp::original_only);
  out.insert(out.end(), mb - j, EditOp::revised_only);
  out.insert(out.end(), suffix, EditOp::equal);
  return out;
}

// Cuts the text into characters, or into words that each keep the space after them. "to be  or"
// gives "to ", "be ", " " and "or". Joined together, the tokens give the text back exactly.
std::vector<std::string> compare_tokens(std::string_view text, bool characters) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    // A length of at least one keeps the loop moving even where no character can be read.
    const std::size_t len = std::max<std::size_t>(utf8_at(text, i).second, 1);
    i += len;
    if (characters || text[i - len] == ' ') {
      out.emplace_back(text.substr(start, i - start));
      start = i;
    }
  }
  if (start < text.size()) out.emplace_back(text.substr(start));
  return out;
}

namespace {

// Positions of the two shared revision records in the document's list. Every insertion and
// deletion mark of one comparison points to one of them.
struct CompareIds {
  std::uint32_t ins = 0;
  std::uint32_t del = 0;
};

// The token-level comparison of an original and a revised paragraph.
Paragraph compare_paragraphs(const Paragraph& o, const Paragraph& r, const CompareRequest& request,
                             const CompareIds& ids) {
  const std::string ot = o.visible_text(), rt = r.visible_text();
  // One paragraph over the limit is enough to fall back to words for both, as the two sides must
  // be cut the same way to be compared.
  const bool characters = request.characters && utf8_count(ot) <= kCompareCharLevelLimit &&
                          utf8_count(rt) <= kCompareCharLevelLimit;
  const auto a = compare_tokens(ot, characters), b = compare_tokens(rt, characters);
  // The keys only decide what matches; the text put out comes from the tokens, with its own case
  // and spacing.
  std::vector<std::string> ka, kb;
  ka.reserve(a.size());
  kb.reserve(b.size());
  for (const auto& t : a) ka.push_back(normalize_compare_text(request.options, t));
  for (const auto& t : b) kb.push_back(normalize_compare_text(request.options, t));
  Paragraph out;
  out.props = r.props;
  out.section = r.section;
  // All the text put out takes the look of the original's first run. Revision marks that run
  // already carried are cleared, or they would spread over the whole paragraph.
  CharProps base = o.runs.empty() ? CharProps{} : *o.runs[0].props;
  base.ins.reset();
  base.del.reset();
  base.fmt_change = {};
  std::size_t i = 0, j = 0;
  for (EditOp op : compare_edit_script(ka, kb)) {
    CharProps props = base;
    const std::string* text = nullptr;
    switch (op) {
      // Equal tokens may still differ in case or spacing when those options are off; the revised
      // wording is the one kept.
      case EditOp::equal: text = &b[j++]; ++i; break;
      case EditOp::original_only: text = &a[i++]; props.del = ids.del; break;
      case EditOp::revised_only: text = &b[j++]; props.ins = ids.ins; break;
    }
    (void)out.insert_text(out.text.size(), *text, props);
  }
  return out;
}

}  // namespace

// Replaces the session's body with the merged blocks and returns the number of changes. Blocks are
// matched first, and only paragraphs that replace each other are compared token by token.
std::uint64_t compare_into_session(Session& s, const CompareRequest& request) {
  Document& doc = s.state().document;
  // Read before the two records are added, so the ids are the positions they are about to take.
  // With 3 revisions present they are 3 and 4.
  const CompareIds ids{static_cast<std::uint32_t>(doc.revisions.size()),
                       static_cast<std::uint32_t>(doc.revisions.size() + 1)};
  doc.revisions.push_back(Revision{RevisionKind::insert, request.author, request.date, std::nullopt});
  doc.revisions.push_back(Revision{RevisionKind::remove, request.author, request.date, std::nullopt});
  const BlockList original = doc.body;
  const BlockList& revised = request.revised.body;
  const auto script =
      compare_edit_script(comparison_texts(original, request.options), comparison_texts(revised, request.options));
  const auto mark_deleted = [&](CharProps& p) { p.del = ids.del; };
  const auto mark_inserted = [&](CharProps& p) { p.ins = ids.ins; };
  BlockList out;
  out.reserve(std::max(original.size(), revised.size()));
  std::uint64_t changes = 0;
  std::size_t i = 0, j = 0, k = 0;
  while (k < script.size()) {
    if (script[k] == EditOp::equal) {
      const SharedBlock& o = original[i++];
      const SharedBlock& r = revised[j++];
      ++k;
      if (o->is_para() && r->is_para()) {
        Paragraph copy = *r->para();
        // The raw texts are checked again because blocks with equal keys can differ in case or
        // spacing. Such a pair takes the revised paragraph with no formatting change recorded and
        // no change counted.
        if (request.formatting && o->para()->text == r->para()->text) {
          const std::size_t before = doc.revisions.size();
          record_compared_format_changes(*o->para(), copy, doc.revisions, request.author, request.date);
          // Counts the paragraph once, however many formatting changes were recorded in it.
          if (doc.revisions.size() != before || !copy.same_content(*r->para())) ++changes;
        }
        out.push_back(Block::shared(std::move(copy)));
      } else {
        out.push_back(r);
      }
      continue;
    }
    // Gathers a whole stretch of differences, then pairs the first removed block with the first
    // added one, and so on. Three removed and one added count as 3 changes: one pair, and two
    // blocks marked deleted.
    std::vector<const SharedBlock*> dels, inss;
    for (; k < script.size() && script[k] != EditOp::equal; ++k) {
      if (script[k] == EditOp::original_only) dels.push_back(&original[i++]);
      else inss.push_back(&revised[j++]);
    }
    const std::size_t n = std::max(dels.size(), inss.size());
    changes += n;
    for (std::size_t m = 0; m < n; ++m) {
      const SharedBlock* o = m < dels.size() ? dels[m] : nullptr;
      const SharedBlock* r = m < inss.size() ? inss[m] : nullptr;
      if (o && r && (*o)->is_para() && (*r)->is_para()) {
        out.push_back(Block::shared(compare_paragraphs(*(*o)->para(), *(*r)->para(), request, ids)));
        continue;
      }
      // A block without a partner, or a pair that is not two paragraphs, is marked whole, with the
      // deleted block ahead of the inserted one.
      if (o) out.push_back(Block::into_shared(mark_block(**o, mark_deleted, 0)));
      if (r) out.push_back(Block::into_shared(mark_block(**r, mark_inserted, 0)));
    }
  }
  static_cast<BlockList&>(doc.body) = std::move(out);
  // Must follow the replacement, since the merged list may be empty or end in a table.
  doc.ensure_trailing_paragraph();
  return changes;
}

namespace {

// Opens the file without a password. A failure keeps the reader's message as a plain `failed`
// error.
std::expected<Document, SessionError> compare_read_file(const std::string& path) {
  auto read = tavix::open_document_file(path, std::nullopt);
  if (!read) return std::unexpected(SessionError::failed(read.error()));
  return std::move(read->document);
}

}  // namespace

// Compares the session's document, or the file named by "original", with the revised text or file.
// Every check and file read that can return an error comes before the session is changed, so a
// refused call leaves the document as it was. "text" wins when "path" is given too.
CommandResult review_compare(Session& s, const JsonValue& args) {
  CompareRequest request;
  if (auto text = optional_text(args, "text")) {
    request.revised = Document::from_plain_text(*text);
  } else if (auto path = optional_text(args, "path")) {
    auto read = compare_read_file(*path);
    if (!read) return std::unexpected(read.error());
    request.revised = std::move(*read);
  } else {
    return std::unexpected(SessionError::bad_params("`path` or `text` of the revised document is required"));
  }
  std::string show_in = "original";
  if (const JsonValue& v = arg(args, "showIn"); v.is_string()) {
    show_in = v.get<std::string>();
    if (show_in != "original" && show_in != "revised" && show_in != "new") {
      return std::unexpected(SessionError::bad_params(R"(`showIn` is "original", "revised" or "new")"));
    }
  }
  const auto original_path = optional_text(args, "original");
  if (original_path) {
    auto read = compare_read_file(*original_path);
    if (!read) return std::unexpected(read.error());
    s.state().document = std::move(*read);
    s.state().document.ensure_trailing_paragraph();
  }
  const auto level = optional_text(args, "level");
  // Any other level, or none, compares by words.
  request.characters = level && (*level == "char" || *level == "character");
  request.options.case_changes = arg_bool(args, "caseChanges").value_or(true);
  request.options.white_space = arg_bool(args, "whiteSpace").value_or(true);
  request.formatting = arg_bool(args, "formatting").value_or(true);
  JsonValue not_honoured = JsonValue::array();
  // These options have no effect on the comparison; those given are listed in the result so the
  // caller can tell.
  for (std::string_view key : {"moves", "comments", "headersFooters", "footnotes", "textBoxes", "fields"}) {
    if (args.is_object() && args.contains(key)) not_honoured.push_back(std::string(key));
  }
  const std::string author = std::string(trim_unicode_space(optional_text(args, "author").value_or("")));
  // A missing or blank author falls back to the session's user name.
  request.author = author.empty() ? s.user_name() : author;
  request.date = now_utc_iso8601();
  const std::uint64_t changes = compare_into_session(s, request);
  // The result no longer stands for the file the session had open, so its path and name are
  // dropped. They stay only when the changes are shown in the session's own document.
  if (show_in != "original" || original_path) {
    s.state().file_path.reset();
    s.state().document_name.reset();
  }
  // The old selection may point to blocks that are gone after the merge, so the caret goes to the
  // start of the body.
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::body()));
  return JsonValue{{"author", request.author}, {"changes", changes}, {"notHonoured", std::move(not_honoured)}};
}

}  // namespace tavix::word
