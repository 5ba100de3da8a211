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
// The formats of the converters (RTF, HTML, Markdown, OpenDocument text,
// LaTeX, MathML, plain text) carry their converter in their row; the
// converters' entries by extension (entry_points.h) find it there too, so
// the table is the one list of extensions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/section_props.h"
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
  // The content chose the reader, not the name: a reader that refuses the
  // bytes says the file is no document it can open.
  bool by_content = false;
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

// What a name's extension decides when the content may say otherwise.
enum class NameRule : uint8_t {
  Content,      // the content decides (".xml": Flat OPC, WordprocessingML 2003, or text)
  Decides,      // the name's reader, whatever the bytes hold (plain text, JSON)
  Checked,      // the name's reader when the content is of no other kind; else the content decides (Word)
  CheckedText,  // as Checked, and text that holds none of the format is read as the text it is (RTF)
  Yields,       // the name's reader unless the content is another document; text and a page stay (Markdown, HTML)
  Own,          // the name's reader; another document in the content only while no reader takes the name
};

// What a format's content test tells when the content decides.
enum class Sniff : uint8_t {
  Kind,      // the file's kind
  WebPage,   // a page: read as one only under a Checked name, else it is text
  Fallback,  // whatever no other test claims (plain text); no kind of its own
};

// The converter behind a format that the converters' entries
// (entry_points.h) reach by extension too.
struct FormatConverter {
  // The document or the reader's error text; `section` is the page setup a
  // format without its own gives the body (null: the default one).
  std::expected<word::Document, std::string> (*import_bytes)(std::string_view bytes,
                                                             const word::SectionProps* section);
  // The file's bytes; the normalised extension picks a variant (".fodt").
  std::expected<std::string, std::string> (*export_document)(std::string_view extension,
                                                             const word::Document& document);
};

struct DocumentFormat {
  FormatId id;
  std::string_view name;  // shown to the user ("RTF", "Markdown")
  std::span<const std::string_view> extensions;
  bool (*detect)(std::string_view bytes);  // null: told by its extension only
  FormatReader read;                       // null: never read
  FormatWriter write;                      // null: never written
  NameRule by_name = NameRule::Own;
  Sniff sniff = Sniff::Kind;
  // The extensions whose file, once saved, is the document's own; saving
  // to any other is an export.
  std::span<const std::string_view> native = {};
  const FormatConverter* converter = nullptr;  // null: read and written by this library alone
};

// Every format, in the order their content is tested.
std::span<const DocumentFormat> document_formats();
// Every extension a document is read from, in the table's order; the
// spreadsheet files opened as tables are not among them.
std::vector<std::string_view> document_extensions();
// Saving to the extension (normalised first) keeps the document's own file.
bool is_native_extension(std::string_view extension);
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

// The three JSON forms the program writes: the composite document's file,
// the Word document model's form and the workbook's. The first root key
// that belongs to one form alone names it (each writer puts such a key
// first; "styles" is both the Word form's and the workbook's, and keys no
// form knows are passed over). Every value passed over is checked, so text
// that breaks off or is no JSON before a key decides is `Damaged`; a whole
// JSON value no key names (an array, `{}`, another program's object) is
// `Other`. Nothing is read as a form on a guess: an empty Word document and
// an empty object look alike to the Word reader.
enum class JsonForm : uint8_t { Composite, Word, Workbook, Other, Damaged };
JsonForm detect_json_form(std::string_view bytes);

// What a file holds, told by its bytes, for the application that opens
// documents and workbooks by one door. The name's extension only decides
// where the content cannot: an encrypted Office file (a Word or an Excel
// extension), and JSON text (the composite document or a Word document).
// A ".json" file is told by the keys of its root object (`detect_json_form`):
// JSON text of none of the program's forms is `ForeignJson`.
enum class FileKind : uint8_t { Composite, Word, Spreadsheet, OpenDocumentText, ForeignJson, Unknown };
FileKind detect_file_kind(std::string_view name, std::string_view bytes);
// The same for a file on disk: its first mebibyte, or the whole file for an
// Office package or compound file, whose directory tells the kind. A file
// that cannot be read is told by its name alone.
FileKind detect_file_kind_of_path(const std::string& path);

}  // namespace tavix
