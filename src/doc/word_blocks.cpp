#include "src/doc/word_blocks.h"

#include <string_view>
#include <utility>

#include "word/docx/docx_reader.h"
#include "word/layout/pages.h"
#include "word/render/render.h"

namespace tavix::doc {

namespace {

std::string_view bytes_of(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `shown`: as a reader of the page sees it, without the text of tracked
// deletions.
std::expected<std::string, DocxError> body_text(const std::vector<uint8_t>& bytes, bool shown = false) {
  std::expected<word::Document, DocxError> document = open_docx(bytes_of(bytes));
  if (!document) return std::unexpected(std::move(document.error()));
  return shown ? document->story_text_without_deletions(word::StoryRef::body())
               : document->story_text(word::StoryRef::body());
}

}  // namespace

std::expected<std::vector<std::string>, DocxError> word_block_paragraphs(const WordBlock& block) {
  std::expected<std::string, DocxError> text = body_text(block.docx, true);
  if (!text) return std::unexpected(std::move(text.error()));
  std::vector<std::string> lines;
  std::string_view rest = *text;
  while (true) {
    const std::size_t cut = rest.find('\n');
    lines.emplace_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return lines;
}

std::string word_block_text(const WordBlock& block) {
  std::expected<std::string, DocxError> text = body_text(block.docx);
  if (text) return std::move(*text);
  // The one failure that says something the reader of an export needs:
  // the content is there, behind a password.
  if (text.error().kind == DocxErrorKind::PasswordRequired) return text.error().text();
  return {};
}

std::vector<WordPagePicture> word_block_render_pages(const WordBlock& block, float width, std::string_view file_name) {
  std::expected<word::Document, DocxError> document = open_docx(bytes_of(block.docx));
  if (!document) return {};
  word::render::register_document_fonts(*document);
  word::layout::LayoutOptions options;
  options.view_mode = block.page ? 0 : 1;  // print layout, or web layout's continuous text
  options.view_width = width;
  options.file_name = std::string(file_name);
  word::layout::LayoutCache cache;
  const word::layout::DocumentLayout layout = word::layout::layout_document(*document, cache, options);
  std::vector<WordPagePicture> pictures;
  pictures.reserve(layout.pages.size());
  for (const word::layout::LayoutPage& page : layout.pages) {
    const word::render::PagePixmap pixmap = word::render::render_page_scaled(*document, page, {}, 2.0f);
    pictures.push_back({word::render::pixmap_to_png(pixmap), page.width, page.height});
  }
  return pictures;
}

std::expected<CompositeDocument, DocxError> word_file_document(std::vector<uint8_t> bytes) {
  if (std::expected<word::Document, DocxError> read = open_docx(bytes_of(bytes)); !read)
    return std::unexpected(std::move(read.error()));
  Workbook workbook;
  workbook.sheets.clear();
  workbook.active_sheet = 0;
  std::vector<DocBlock> blocks;
  blocks.push_back(DocBlock{WordBlock{std::move(bytes), true}});
  blocks.push_back(DocBlock::paragraph(""));
  return CompositeDocument::from_workbook(std::move(blocks), std::move(workbook));
}

}  // namespace tavix::doc
