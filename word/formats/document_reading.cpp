/*
 * Reads a document from a path or a named buffer by handing it to the format readers, and reduces
 * their result to a ReadDocument or a plain error text. Since only the text of an error is passed
 * on, a password failure is recognised later by a phrase in it. The content checks look at a
 * limited stretch of leading bytes and do not parse the document.
 */
#include "word/formats/document_reading.h"

#include "word/docx/flat_opc.h"
#include "word/formats/formats.h"
#include "common/text/ascii.h"

namespace tavix {

namespace {

// Matched as a substring, so the file name or other words may surround it, but a message worded
// differently is not recognised.
constexpr std::string_view kPasswordRequired = "this document is protected with a password";

std::expected<ReadDocument, std::string> as_read_document(std::expected<FormatRead, ReadError> read) {
  if (!read) return std::unexpected(std::move(read.error().text));
  return ReadDocument{std::move(read->document), read->encrypted};
}

}  // namespace

std::optional<std::string> file_extension(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  // The directory part is cut off first, so that a dot in it does not count: "a.b/c" has no
  // extension. The case of the extension is kept, and ".txt" gives "txt".
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == file.size()) return std::nullopt;
  return std::string(file.substr(dot + 1));
}

bool is_password_required_error(std::string_view text) { return text.find(kPasswordRequired) != std::string_view::npos; }

bool looks_like_word_xml(std::string_view bytes) { return sniff_word_xml(bytes.substr(0, 1 << 20)) != WordXmlKind::Other; }

// A page begins, after blanks, comments and processing instructions, with
// its document type or its root element.
bool looks_like_html(std::string_view bytes) {
  // The lowered copy lets tags match in any case. It must outlive rest, which points into it.
  std::string text = ascii::lowered(bytes.substr(0, 4096));
  std::string_view rest = text;
  const auto skip_blanks = [&rest] {
    while (true) {
      if (!rest.empty() && (rest[0] == '\t' || rest[0] == '\n' || rest[0] == '\r' || rest[0] == ' ' || rest[0] == '\f')) {
        rest.remove_prefix(1);
      } else if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
      } else {
        return;
      }
    }
  };
  skip_blanks();
  for (int i = 0; i < 64; ++i) {
    std::string_view close;
    if (rest.starts_with("<!--")) {
      close = "-->";
    } else if (rest.starts_with("<?")) {
      close = "?>";
    } else {
      break;
    }
    // The search starts after the two opening characters, so the "?" of "<?" cannot also serve as
    // the start of its own "?>".
    const std::size_t end = rest.find(close, 2);
    // A comment or instruction that does not close within the first 4096 bytes makes the answer
    // no, even if a root element follows.
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + close.size());
    skip_blanks();
  }
  if (rest.size() < 2) return false;
  const auto opens = [&rest](std::string_view tag) {
    if (!rest.starts_with(tag)) return false;
    if (rest.size() == tag.size()) return true;
    const char next = rest[tag.size()];
    // The character after the name must end it, or "<htmlx" would pass as "<html".
    return next == '\t' || next == '\n' || next == '\f' || next == '\r' || next == ' ' || next == '/' || next == '>';
  };
  return opens("<!doctype html") || opens("<html");
}

std::expected<ReadDocument, std::string> read_document_data(std::string_view name, std::string_view bytes,
                                                            std::optional<std::string_view> password) {
  return as_read_document(read_document(name, bytes, ReadOptions{password}));
}

std::expected<word::Document, std::string> read_document_data_default(std::string_view name,
                                                                      std::string_view bytes) {
  auto read = read_document_data(name, bytes, std::nullopt);
  if (!read) return std::unexpected(read.error());
  // A member of a local is not moved by itself on return, so without the explicit move the whole
  // document would be copied.
  return std::move(read->document);
}

std::expected<ReadDocument, std::string> open_document_file(const std::string& path,
                                                            std::optional<std::string_view> password) {
  return as_read_document(read_document_file(path, ReadOptions{password}));
}

}  // namespace tavix
