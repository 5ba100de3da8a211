#include "src/export/detail/word_blocks_pdf.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "src/export/docx.h"
#include "word/engine/merge_document.h"

namespace tavix::exports {

namespace {

struct Mark {
  std::uint32_t index = 0;  // the marker paragraph's place in the body
  const doc::WordBlock* block = nullptr;
  std::string name;  // its bookmark's
};

// A paragraph that shows nothing but page breaks, if anything.
bool blank(const word::SharedBlock& h) {
  const word::Paragraph* p = h->para();
  return p && !p->section && p->objects.empty() && p->text.find_first_not_of('\f') == std::string::npos;
}

// A block shown as pages: its sections begin on a page of their own, the
// text before it closes its section with the page setup it had, the text
// after it shows no header or footer of the block's (a section without
// one would take the previous section's), and the block's last section
// closes the body when nothing follows it. The blank paragraphs and page
// breaks around it, which would give empty pages, go. Gives the marker's
// place once they are gone.
std::uint32_t place_pages(word::Document& package, std::uint32_t index, std::vector<word::SharedBlock>& blocks) {
  word::SectionProps& resumed = package.section_props_at(index);
  const word::SectionProps before = resumed;
  std::optional<std::uint32_t> empty_header, empty_footer;
  const auto none = [&](word::PartKind kind, std::optional<std::uint32_t>& part) {
    if (!part) part = package.add_part_id(kind, {word::Block::shared(word::Paragraph::make())});
    return *part;
  };
  for (auto [set, kind, part] : {std::tuple{&resumed.headers, word::PartKind::header, &empty_header},
                                 std::tuple{&resumed.footers, word::PartKind::footer, &empty_footer}})
    for (std::optional<std::uint32_t>* ref : {&set->default_, &set->first, &set->even})
      if (!*ref) *ref = none(kind, *part);
  for (word::SharedBlock& h : blocks) {
    if (!h->is_para() || !h->para()->section) continue;
    word::Block::make_mut(h).para()->section.mut().start = word::SectionStart::NextPage;
    break;
  }
  word::StoryBlocks& body = package.body;
  // The blank paragraphs after it go when they end the body or hold the
  // break to the next page, those before it when they begin the body or
  // hold the break to this page.
  const auto has_break = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (!body[i]->para()->text.empty()) return true;
    return false;
  };
  std::size_t end = index + 1;
  while (end < body.size() && blank(body[end])) ++end;
  if (end == body.size() || has_break(index + 1, end)) body.erase(body.begin() + index + 1, body.begin() + end);
  std::size_t start = index;
  while (start > 0 && blank(body[start - 1])) --start;
  if (start == 0 || has_break(start, index)) {
    body.erase(body.begin() + start, body.begin() + index);
    index = static_cast<std::uint32_t>(start);
  }
  if (index > 0) {
    word::SharedBlock& previous = body[index - 1];
    if (!previous->is_para()) {
      word::Paragraph closing = word::Paragraph::make();
      closing.section = before;
      blocks.insert(blocks.begin(), word::Block::shared(std::move(closing)));
    } else if (!previous->para()->section) {
      word::Block::make_mut(previous).para()->section = before;
    }
  }
  if (index + 1 == body.size() && !blocks.empty() && blocks.back()->is_para()) {
    word::Paragraph& last = *word::Block::make_mut(blocks.back()).para();
    if (last.section) {
      package.last_section = *last.section;
      last.section.reset();
    }
  }
  return index;
}

}  // namespace

doc::DocError unreadable_word_block_error(const doc::WordBlock& block) {
  const DocxError why = block.unreadable.value_or(DocxError::not_word_document("no document"));
  if (why.kind == DocxErrorKind::PasswordRequired || why.kind == DocxErrorKind::Encrypted)
    return doc::DocError{"il documento Word è protetto da una password.",
                         "the Word document is protected by a password."};
  return doc::DocError{"il documento Word è danneggiato: " + why.text(), "the Word document is damaged: " + why.text()};
}

std::expected<void, doc::DocError> merge_word_blocks(word::Document& package, const doc::CompositeDocument& document) {
  // A Word document alone is its own package: nothing is marked in it.
  if (lone_word_block(document)) return {};
  // The blocks in the package's order: every page, the active one with the
  // document's current blocks.
  std::map<std::string, const doc::WordBlock*, std::less<>> blocks;
  for (std::size_t i = 0; i < document.pages.size(); ++i)
    for (const doc::DocBlock& block : i == document.active_page ? document.blocks : document.pages[i].blocks)
      if (const auto* word = std::get_if<doc::WordBlock>(&block.data))
        blocks.emplace(word_block_mark(static_cast<std::uint32_t>(blocks.size() + 1)), word);
  std::vector<Mark> marks;
  for (const word::Bookmark& bookmark : package.bookmarks()) {
    const auto it = blocks.find(bookmark.name);
    if (it == blocks.end() || bookmark.pos.path.size() != 1) continue;
    marks.push_back({bookmark.pos.path[0], it->second, bookmark.name});
  }
  if (marks.size() != blocks.size())
    return std::unexpected(doc::DocError{"un documento Word incorporato non si può impaginare.",
                                         "an embedded Word document cannot be laid out."});
  for (const Mark& mark : marks)
    if (!mark.block->document()) return std::unexpected(unreadable_word_block_error(*mark.block));
  // From the last mark back, so the earlier marks keep their places.
  std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.index > b.index; });
  for (const Mark& mark : marks) {
    const std::shared_ptr<const word::Document> shown = mark.block->document();
    word::MergeOptions options;
    // Styles named after the block's place: two blocks never share them.
    options.own_styles = mark.name + "-";
    options.adopt_parts = true;
    options.sections = mark.block->page;
    for (const word::EmbeddedFont& font : shown->embedded_fonts) package.embedded_fonts.push_back(font);
    word::Fragment fragment = word::merge_document(package, *shown, options);
    std::vector<word::SharedBlock> merged;
    merged.reserve(fragment.blocks.size());
    for (word::Block& b : fragment.blocks) {
      // Flowing text has no section of its own.
      if (word::Paragraph* p = b.para(); p && !mark.block->page) p->section.reset();
      merged.push_back(word::Block::into_shared(std::move(b)));
    }
    if (merged.empty()) merged.push_back(word::Block::shared(word::Paragraph::make()));
    const std::uint32_t at = mark.block->page ? place_pages(package, mark.index, merged) : mark.index;
    package.body.erase(package.body.begin() + at);
    package.body.insert(package.body.begin() + at, merged.begin(), merged.end());
  }
  // A block that ends with a table may end the body.
  package.ensure_trailing_paragraph();
  return {};
}

}  // namespace tavix::exports
