// The one door for document files: a table of the formats this program
// knows, each with its name, its extensions, how its content is told apart,
// how it is read (the document and the reader's warnings) and how it is
// written. The application, the engine's file commands, the driver and the
// converters all read and write through it.
//
// Reading decides by content first: a file whose bytes are another kind
// than its extension says is read by what it holds. Failures are values: a
// kind the caller can act on (a password to ask for, a format that is known
// but not read yet, a damaged file) and one English text naming the file,
// which callers show or translate as they need; nobody compares texts.
//
// The formats read through the converters' entries (RTF, HTML, Markdown,
// OpenDocument text, LaTeX, MathML, plain text) answer "not read yet" until the
// converters do; plain text falls back to one paragraph a line.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/document_writing.h"

namespace tavix {

enum class FormatId : uint8_t {
  Docx, Word97, WordXml, Json, OpenDocument, Rtf, Html, Markdown, Latex, Text, MathMl,
  SheetTables,  // a spreadsheet file opened as a document: its sheets as tables
};

enum class ReadErrorKind : uint8_t {
  PasswordRequired,  // an encrypted file read without its password
  WrongPassword,
  Unsupported,       // a format known by name that no reader takes yet
  NotDocument,       // neither a document nor text
  Damaged,           // the reader refused the content
  TooLarge,
  Unreadable,        // the file could not be read, or access was refused
};

struct ReadError {
  ReadErrorKind kind = ReadErrorKind::Damaged;
  std::string text;                // English, naming the file
  std::optional<FormatId> format;  // the format the content or the name says, when known
};

struct ReadOptions {
  std::optional<std::string_view> password;
};

struct FormatRead {
  word::Document document;
  bool encrypted = false;
  FormatId format = FormatId::Docx;
  std::vector<std::string> warnings;  // what the reader skipped, in its words
};

using FormatReader = std::expected<FormatRead, ReadError> (*)(std::string_view name, std::string_view bytes,
                                                              const ReadOptions& options);
// The file's bytes or the writer's error text; absent while the writer
// behind the format does not answer yet.
using FormatWriter = std::optional<std::expected<std::string, std::string>> (*)(std::string_view extension,
                                                                                const word::Document& document,
                                                                                const SaveOptions& options);

struct DocumentFormat {
  FormatId id;
  std::string_view name;  // shown to the user ("RTF", "Markdown")
  std::span<const std::string_view> extensions;
  bool (*detect)(std::string_view bytes);  // null: told by its extension only
  FormatReader read;                       // null: never read
  FormatWriter write;                      // null: never written
};

// Every format, in the order their content is tested.
std::span<const DocumentFormat> document_formats();
const DocumentFormat& document_format(FormatId id);
// The format whose extensions hold `extension` (normalised first); none for
// an extension no format claims.
const DocumentFormat* format_for_extension(std::string_view extension);
// The format the bytes are, by content alone; none when no test holds.
const DocumentFormat* detect_document_format(std::string_view bytes);

// A buffer with the name it came from, read by the door: content first,
// the name's extension where the content does not decide. Every success
// ends with a trailing paragraph.
std::expected<FormatRead, ReadError> read_document(std::string_view name, std::string_view bytes,
                                                   const ReadOptions& options = {});
// A file read whole (up to 2 GiB) and then as `read_document`.
std::expected<FormatRead, ReadError> read_document_file(const std::string& path, const ReadOptions& options = {});

// What a file holds, told by its bytes, for the application that opens
// documents and workbooks by one door. The name's extension only decides
// where the content cannot: an encrypted Office file (a Word or an Excel
// extension), and JSON text (the composite document or a Word document).
enum class FileKind : uint8_t { Composite, Word, Spreadsheet, OpenDocumentText, Unknown };
FileKind detect_file_kind(std::string_view name, std::string_view bytes);
// The same for a file on disk: its first mebibyte, or the whole file for an
// Office package or compound file, whose directory tells the kind. A file
// that cannot be read is told by its name alone.
FileKind detect_file_kind_of_path(const std::string& path);

}  // namespace tavix
