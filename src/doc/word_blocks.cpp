#include "src/doc/word_blocks.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/package/zip_reader.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/layout/pages.h"
#include "word/render/render.h"

namespace tavix::doc {

namespace {

std::string_view bytes_of(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `shown`: as a reader of the page sees it, without the text of tracked
// deletions.
std::expected<std::string, DocxError> body_text(const WordBlock& block, bool shown = false) {
  const std::shared_ptr<const word::Document> document = block.document();
  if (!document) return std::unexpected(block.unreadable.value_or(DocxError::not_word_document("no document")));
  return shown ? document->story_text_without_deletions(word::StoryRef::body())
               : document->story_text(word::StoryRef::body());
}

// Whether kept bytes may stand for a Word package of `kind`: not when their
// content types name the main part of another kind, a copy of which under
// this kind's name the programs that open it refuse. Bytes that are no
// readable package (a protected one), or that name no kind, are not told
// apart.
bool original_may_be_kind(const std::vector<uint8_t>& bytes, DocxKind kind) {
  std::expected<ZipReader, PackageError> zip = ZipReader::open_view(bytes_of(bytes));
  if (!zip) return true;
  std::expected<std::optional<std::string>, PackageError> types = zip->read_part("[Content_Types].xml", 1 << 20);
  if (!types || !*types) return true;
  for (const DocxKind other : {DocxKind::Docx, DocxKind::Docm, DocxKind::Dotx, DocxKind::Dotm}) {
    if (other == kind) continue;
    std::string quoted = "\"";
    quoted.append(docx_main_content_type(other)).append("\"");
    if ((*types)->find(quoted) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const word::Document> WordBlock::document() const {
  // Shares the session's ownership, pointing at the document it edits
  // (which stays at one address for the session's life).
  if (link && link->session) return {link->session, &link->session->document()};
  return read;
}

uint64_t WordBlock::version() const {
  if (link && link->session) return read_version + 1 + link->session->change_counter();
  return read_version;
}

bool WordBlock::edited() const {
  return link && link->session && link->session->change_counter() != link->read_change;
}

WordBlock::~WordBlock() {
  if (password) wipe_text(*password);
}

const std::optional<std::string>& WordBlock::save_password() const {
  if (link && link->session) return link->session->save_password();
  return password;
}

bool WordBlock::original_holds() const {
  if (!original || edited()) return false;
  // The original bytes carry the password that opened them (none for a
  // plain package): any other, or a password removed, needs a new package.
  if (save_password() != password) return false;
  // Privacy settings change no text and no change counter, yet what the
  // package holds (authors, dates, properties).
  if (link && link->session && read) {
    const word::Settings& now = link->session->document().settings;
    if (now.remove_personal_info != read->settings.remove_personal_info ||
        now.remove_date_time != read->settings.remove_date_time)
      return false;
  }
  // Bytes that came in naming reviewers or dating their changes leave only
  // through the writer, which removes what the document asks to remove.
  if (const std::shared_ptr<const word::Document> shown = document();
      shown && (shown->settings.remove_personal_info || shown->settings.remove_date_time))
    return false;
  return true;
}

void WordBlock::attach(std::shared_ptr<const WordSessionDocument> session) const {
  if (!link) return;
  link->read_change = session ? session->change_counter() : 0;
  link->session = std::move(session);
}

void WordBlock::replace_document(word::Document changed) {
  read = std::make_shared<const word::Document>(std::move(changed));
  original.reset();
  unreadable.reset();
  ++read_version;
}

bool WordBlock::operator==(const WordBlock& other) const {
  if (page != other.page || id != other.id || password != other.password) return false;
  if (link == other.link && read == other.read && original == other.original) return true;
  // A block read again from the same bytes holds an equal document.
  return original && other.original && *original == *other.original && !edited() && !other.edited();
}

WordBlock word_block_from_docx(std::vector<uint8_t> bytes, bool page) {
  WordBlock block;
  block.page = page;
  std::expected<word::Document, DocxError> read = open_docx(bytes_of(bytes));
  if (read) {
    block.read = std::make_shared<const word::Document>(std::move(*read));
  } else {
    block.unreadable = std::move(read.error());
  }
  block.original = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return block;
}

namespace {

bool locked(const WordBlock& block) {
  return !block.read && block.original && block.unreadable && block.unreadable->kind == DocxErrorKind::PasswordRequired;
}

template <class Visit>
void each_word_block(CompositeDocument& document, const Visit& visit) {
  for (DocBlock& block : document.blocks)
    if (auto* word = std::get_if<WordBlock>(&block.data)) visit(*word);
  for (Page& page : document.pages)
    for (DocBlock& block : page.blocks)
      if (auto* word = std::get_if<WordBlock>(&block.data)) visit(*word);
}

}  // namespace

bool has_locked_word_block(const CompositeDocument& document) {
  bool found = false;
  each_word_block(const_cast<CompositeDocument&>(document), [&](const WordBlock& word) { found = found || locked(word); });
  return found;
}

bool has_protected_word_block(const CompositeDocument& document) {
  bool found = false;
  each_word_block(const_cast<CompositeDocument&>(document),
                  [&](const WordBlock& word) { found = found || word.save_password().has_value(); });
  return found;
}

bool unlock_word_blocks(CompositeDocument& document, std::string_view password) {
  // Every block is read first, so that a password that opens some only
  // changes none.
  std::vector<std::pair<WordBlock*, word::Document>> opened;
  bool all = true;
  each_word_block(document, [&](WordBlock& word) {
    if (!all || !locked(word)) return;
    std::expected<word::Document, DocxError> read = open_docx_with_password(bytes_of(*word.original), password);
    if (read)
      opened.emplace_back(&word, std::move(*read));
    else
      all = false;
  });
  if (!all) return false;
  for (auto& [word, read] : opened) {
    word->read = std::make_shared<const word::Document>(std::move(read));
    word->password = std::string(password);
    word->unreadable.reset();
    ++word->read_version;
  }
  return true;
}

WordBlock word_block_of(word::Document document, bool page) {
  WordBlock block;
  block.page = page;
  block.read = std::make_shared<const word::Document>(std::move(document));
  return block;
}

std::expected<std::vector<uint8_t>, DocxError> word_block_docx(const WordBlock& block, bool may_copy_original,
                                                               DocxKind kind) {
  // The bytes read while nothing a save writes differs from them; a
  // protected file's bytes are kept only encrypted, so this never hands out
  // its package in the clear.
  if (may_copy_original && block.original_holds() && original_may_be_kind(*block.original, kind)) return *block.original;
  const std::shared_ptr<const word::Document> document = block.document();
  if (!document) {
    // Bytes that did not open (a locked package) are saved as they are:
    // there is nothing else to write.
    if (block.original && !block.read) return *block.original;
    return std::unexpected(block.unreadable.value_or(DocxError::not_word_document("no document")));
  }
  // The application's document kind unless the name asks for another.
  std::expected<std::string, DocxError> written =
      kind == DocxKind::Docx ? write_docx_for_app(*document) : write_docx(*document, kind);
  if (!written) return std::unexpected(std::move(written.error()));
  if (const std::optional<std::string>& password = block.save_password()) {
    written = encrypt_package(*written, *password);
    if (!written) return std::unexpected(std::move(written.error()));
  }
  return std::vector<uint8_t>(written->begin(), written->end());
}

std::expected<std::vector<std::string>, DocxError> word_block_paragraphs(const WordBlock& block) {
  std::expected<std::string, DocxError> text = body_text(block, true);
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
  std::expected<std::string, DocxError> text = body_text(block);
  if (text) return std::move(*text);
  // The one failure that says something the reader of an export needs:
  // the content is there, behind a password.
  if (text.error().kind == DocxErrorKind::PasswordRequired) return text.error().text();
  return {};
}

std::vector<WordPagePicture> word_block_page_images(const WordBlock& block, float width, std::string_view file_name) {
  const std::shared_ptr<const word::Document> shown = block.document();
  if (!shown) return {};
  const word::Document& document = *shown;
  word::render::register_document_fonts(document);
  word::layout::LayoutOptions options;
  options.view_mode = block.page ? 0 : 1;  // print layout, or web layout's continuous text
  options.view_width = width;
  options.file_name = std::string(file_name);
  word::layout::LayoutCache cache;
  const word::layout::DocumentLayout layout = word::layout::layout_document(document, cache, options);
  std::vector<WordPagePicture> pictures;
  pictures.reserve(layout.pages.size());
  for (const word::layout::LayoutPage& page : layout.pages) {
    const word::render::PagePixmap pixmap = word::render::render_page_scaled(document, page, {}, 2.0f);
    pictures.push_back({word::render::pixmap_to_png(pixmap), page.width, page.height});
  }
  return pictures;
}

namespace {

CompositeDocument document_of_block(WordBlock block) {
  Workbook workbook;
  workbook.sheets.clear();
  workbook.active_sheet = 0;
  std::vector<DocBlock> blocks;
  blocks.push_back(DocBlock{std::move(block)});
  blocks.push_back(DocBlock::paragraph(""));
  return CompositeDocument::from_workbook(std::move(blocks), std::move(workbook));
}

}  // namespace

std::expected<CompositeDocument, DocxError> word_file_document(std::vector<uint8_t> bytes) {
  WordBlock block = word_block_from_docx(std::move(bytes), true);
  if (!block.read) return std::unexpected(std::move(*block.unreadable));
  return document_of_block(std::move(block));
}

CompositeDocument word_file_document(word::Document document, std::shared_ptr<const std::vector<uint8_t>> original) {
  WordBlock block = word_block_of(std::move(document), true);
  block.original = std::move(original);
  return document_of_block(std::move(block));
}

}  // namespace tavix::doc
