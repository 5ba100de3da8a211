/*
 * Opens and saves documents through one constant table, whose rows hold a format's extensions,
 * content test, reader, writer and the rule for how far a file name is believed. read_document
 * finds the row the extension names, weighs it against the kind the bytes show, and calls that
 * row's reader or falls to sniff_and_read, which tries the rows in table order. Successful reads
 * end in `finished`, which completes the document and notes its format. detect_file_kind is a
 * separate path that sorts a file into word, spreadsheet, composite or foreign JSON without
 * reading the document. Row order is part of the logic.
 */
#include "word/formats/formats.h"

#include <array>
#include <span>
#include <utility>

#include "common/crypto/compound_file.h"
#include "common/files/files.h"
#include "common/package/zip_reader.h"
#include "word/docbin/docbin.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/flat_opc.h"
#include "word/docx/personal_information.h"
#include "word/docx/wml2003_reader.h"
#include "word/docx/wordml2003_writer.h"
#include "word/formats/detail/converters.h"
#include "word/formats/document_reading.h"
#include "word/formats/entry_points.h"
#include "word/formats/file_access.h"
#include "word/formats/odt/odt.h"
#include "word/formats/sheet_table/sheet_document.h"
#include "word/formats/sheet_table/sheet_table.h"
#include "word/formats/text_decoding.h"
#include "word/json/doc_json_records.h"
#include "common/json/json_read.h"
#include "common/text/ascii.h"

namespace tavix {

namespace {


bool starts(std::string_view b, std::string_view magic) { return b.size() >= magic.size() && b.starts_with(magic); }
// The signature of a ZIP's local file header; an archive without entries begins with its end
// record and does not count here.
bool is_zip(std::string_view b) { return starts(b, std::string_view("PK\x03\x04", 4)); }
// The signature of compound files, the container of both Word 97 documents and encrypted packages.
// is_ooxml_word and is_word97 tell the two apart through is_encrypted_package.
bool is_ole(std::string_view b) { return starts(b, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); }
bool is_rtf(std::string_view b) { return b.size() >= 5 && b.starts_with("{\\rtf"); }


std::string with_name(std::string_view name, std::string_view text) {
  return std::string(name) + ": " + std::string(text);
}

// A reader chosen by the content refused it.
std::string not_openable(std::string_view name, std::string_view text) {
  return std::string(name) + ": not a document Pennavelo can open (" + std::string(text) + ")";
}

ReadError error(ReadErrorKind kind, std::string text, std::optional<FormatId> format = std::nullopt) {
  return {kind, std::move(text), format};
}

// Reduces the package reader's errors to the kinds callers act on, such as asking for a password.
// The default takes every kind not listed, so a new DocxErrorKind becomes Damaged unless it gets a
// case here.
ReadErrorKind docx_kind(DocxErrorKind kind) {
  switch (kind) {
    case DocxErrorKind::PasswordRequired: return ReadErrorKind::PasswordRequired;
    case DocxErrorKind::WrongPassword: return ReadErrorKind::WrongPassword;
    case DocxErrorKind::LimitExceeded: return ReadErrorKind::TooLarge;
    case DocxErrorKind::MissingPart:
    case DocxErrorKind::NotWordDocument: return ReadErrorKind::NotDocument;
    default: return ReadErrorKind::Damaged;
  }
}

FormatRead finished(word::Document document, FormatId format, bool encrypted = false,
                    std::vector<std::string> warnings = {}) {
  // Must run before the document is moved into the result. As the readers share this step, none
  // has to add the closing paragraph itself.
  document.ensure_trailing_paragraph();
  return FormatRead{std::move(document), encrypted, format, std::move(warnings)};
}

// --- content tests

// The OpenDocument package's first entry names its kind.
bool is_opendocument_text(std::string_view b) {
  // A ZIP local header is 30 bytes long, followed by the 8-byte entry name and then the data, so
  // the media type is compared at 30 + 8 = 38. This holds when the entry comes first, is stored
  // uncompressed and has no extra field. The size test keeps both substr calls within the bytes.
  return is_zip(b) && b.size() > 38 + formats::kOdtTextMediaType.size() && b.substr(30, 8) == "mimetype" &&
         b.substr(38, formats::kOdtTextMediaType.size()) == formats::kOdtTextMediaType;
}
bool is_opendocument(std::string_view b) { return is_opendocument_text(b) || formats::looks_like_flat_odt(b); }
// A ZIP that is not OpenDocument text counts as Word without a look inside; whether it really
// holds a document is left to the reader, which reports a failure. An encrypted package is a
// compound file, hence the second half.
bool is_ooxml_word(std::string_view b) { return (is_zip(b) && !is_opendocument_text(b)) || (is_ole(b) && is_encrypted_package(b)); }
bool is_word97(std::string_view b) { return is_ole(b) && !is_encrypted_package(b); }

// --- readers

std::expected<FormatRead, ReadError> read_ooxml(std::string_view name, std::string_view bytes,
                                                const ReadOptions& options) {
  DocxReadLog log;
  // Tested before open_docx because an encrypted package is a compound file around the real one.
  // Errors of this branch carry the reader's text without the file name, and success is marked as
  // encrypted. Warnings travel only with a document; on failure the log is dropped.
  if (is_encrypted_package(bytes)) {
    auto doc = open_docx_with_password(bytes, options.password, &log);
    if (!doc) return std::unexpected(error(docx_kind(doc.error().kind), doc.error().text(), FormatId::Docx));
    return finished(std::move(*doc), FormatId::Docx, true, std::move(log.warnings));
  }
  auto doc = open_docx(bytes, &log);
  // The wording depends on who chose this reader: sniff_and_read sets by_content, and the message
  // then says the file cannot be opened as a document; under its own name only the file name goes
  // in front.
  if (!doc)
    return std::unexpected(error(docx_kind(doc.error().kind),
                                 options.by_content ? not_openable(name, doc.error().text())
                                                    : with_name(name, doc.error().text()),
                                 FormatId::Docx));
  return finished(std::move(*doc), FormatId::Docx, false, std::move(log.warnings));
}

// The password texts stand alone, as the callers ask for the password;
// other failures name the file.
std::expected<FormatRead, ReadError> read_word97(std::string_view name, std::string_view bytes,
                                                 const ReadOptions& options) {
  // A view of the same bytes under another type; nothing is copied, so `bytes` must stay alive
  // through open_doc.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const bool encrypted = is_encrypted_doc(data);
  std::vector<std::string> warnings;
  auto doc = open_doc(data, options.password, &warnings);
  if (!doc) {
    // The two password cases return at once with their bare text. Other kinds leave the switch and
    // get the file name added below.
    switch (doc.error().kind) {
      case DocbinErrorKind::PasswordRequired:
        return std::unexpected(error(ReadErrorKind::PasswordRequired, doc.error().fmt(), FormatId::Word97));
      case DocbinErrorKind::WrongPassword:
        return std::unexpected(error(ReadErrorKind::WrongPassword, doc.error().fmt(), FormatId::Word97));
      default: break;
    }
    const ReadErrorKind kind =
        doc.error().kind == DocbinErrorKind::LimitExceeded ? ReadErrorKind::TooLarge : ReadErrorKind::Damaged;
    const std::string text = options.by_content ? not_openable(name, doc.error().fmt()) : with_name(name, doc.error().fmt());
    return std::unexpected(error(kind, text, FormatId::Word97));
  }
  return finished(std::move(*doc), FormatId::Word97, encrypted, std::move(warnings));
}

// Flat OPC, or WordprocessingML 2003 through the package it stands for.
std::expected<FormatRead, ReadError> read_word_xml(std::string_view name, std::string_view bytes, const ReadOptions&) {
  // The size is checked before any parsing, so an oversized file costs no more than the bytes
  // already held.
  if (bytes.size() > kMaxWordXmlBytes)
    return std::unexpected(error(ReadErrorKind::TooLarge,
                                 with_name(name, "limit exceeded: XML file of " + std::to_string(bytes.size()) + " bytes"),
                                 FormatId::WordXml));
  DocxReadLog log;
  // Starts as an error only so that both branches can assign to one variable; each of them
  // overwrites it or returns.
  std::expected<word::Document, DocxError> doc = std::unexpected(DocxError{});
  // The sniff sees at most the first 1 MiB (1 << 20 bytes); substr shortens the length for smaller
  // files.
  if (sniff_word_xml(bytes.substr(0, 1 << 20)) == WordXmlKind::WordprocessingMl2003) {
    // The 2003 form is turned into a package and then takes the same reader as a .docx. Its
    // conversion warnings go into the same log, ahead of what read_docx_package adds.
    auto package = wordml2003_to_package(bytes, &log.warnings);
    if (!package)
      return std::unexpected(error(docx_kind(package.error().kind), with_name(name, package.error().text()), FormatId::WordXml));
    doc = read_docx_package(*package, &log);
  } else {
    doc = open_word_xml(bytes, &log);
  }
  if (!doc) return std::unexpected(error(docx_kind(doc.error().kind), with_name(name, doc.error().text()), FormatId::WordXml));
  return finished(std::move(*doc), FormatId::WordXml, false, std::move(log.warnings));
}

std::expected<FormatRead, ReadError> read_json(std::string_view name, std::string_view bytes, const ReadOptions&) {
  auto doc = word::document_from_json(bytes);
  if (!doc) return std::unexpected(error(ReadErrorKind::Damaged, with_name(name, doc.error()), FormatId::Json));
  // Comes after the parse and before `finished`, so the runs a JSON text states are normalised
  // before a caller sees the document.
  doc->normalize_all_runs();
  return finished(std::move(*doc), FormatId::Json);
}

// The formats the converters read: their answer, or "not read yet".
template <FormatId Id>
std::expected<FormatRead, ReadError> read_converted(std::string_view name, std::string_view bytes, const ReadOptions&) {
  // The answer has three states: empty when no converter took the format, an error when one tried
  // and failed, and otherwise the document. They become Unsupported, Damaged and success.
  const DocumentFormat& format = document_format(Id);
  // The page setup the converters give the documents they build: the
  // default locale's, Letter with 72 pt margins (the model's default
  // section).
  ImportAnswer doc;
  if (format.converter != nullptr)
    doc = import_by_extension_with_section(format.extensions.front(), bytes, word::SectionProps{});
  if (!doc) {
    // The Unsupported kind is more than a message: read_text turns to its own line reader on it,
    // and read_document and sniff_and_read test for it too. Using it for a real parse failure
    // would change which reader runs next.
    return std::unexpected(error(ReadErrorKind::Unsupported,
                                 std::string(name) + ": unsupported format `." + std::string(format.extensions.front()) +
                                     "` (" + std::string(format.name) + " files are not read yet)",
                                 Id));
  }
  if (!*doc) return std::unexpected(error(ReadErrorKind::Damaged, with_name(name, doc->error()), Id));
  return finished(std::move(**doc), Id);
}

// Plain text: the converter's import when it answers, else one paragraph
// a line.
std::expected<FormatRead, ReadError> read_text(std::string_view name, std::string_view bytes, const ReadOptions& options) {
  auto converted = read_converted<FormatId::Text>(name, bytes, options);
  // Only "not read yet" goes on to the simple reader; a real failure of the converter is returned
  // as it is.
  if (converted || converted.error().kind != ReadErrorKind::Unsupported) return converted;
  std::string_view text = bytes;
  // Drops the three-byte UTF-8 byte order mark, which would otherwise become a character of the
  // first paragraph.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return finished(word::Document::from_plain_text(text), FormatId::Text);
}

// A spreadsheet file chosen to open as a document: its sheets as tables.
// Another kind of document under a spreadsheet's name is read by what it
// holds.
std::expected<FormatRead, ReadError> sniff_and_read(std::string_view name, const std::string& ext, std::string_view bytes,
                                                    const ReadOptions& options);
std::expected<FormatRead, ReadError> read_sheet_tables(std::string_view name, std::string_view bytes,
                                                       const ReadOptions& options) {
  // Leaves for the content road only if the bytes are no spreadsheet and some row recognises them.
  // The two functions cannot call each other in a circle, because the SheetTables row has no
  // content test and sniff_and_read therefore skips it.
  if (!formats::spreadsheet_kind(bytes) && detect_document_format(bytes) != nullptr) {
    const auto raw_ext = file_extension(name);
    return sniff_and_read(name, raw_ext ? ascii::lowered(*raw_ext) : std::string(), bytes, options);
  }
  auto doc = formats::read_spreadsheet_document(bytes);
  if (!doc) return std::unexpected(error(ReadErrorKind::Damaged, with_name(name, doc.error()), FormatId::SheetTables));
  return finished(std::move(*doc), FormatId::SheetTables);
}

// --- writers

using WriteAnswer = std::optional<std::expected<std::string, std::string>>;

// The answer made here is never empty: it holds either the bytes or the error text. An empty
// answer is kept for "no writer took this extension".
WriteAnswer docx_text(std::expected<std::string, DocxError> written) {
  if (!written) return std::unexpected(written.error().text());
  return std::move(*written);
}

WriteAnswer write_ooxml(std::string_view extension, const word::Document& document,
                                                    const SaveOptions&) {
  // The extension picks the package kind, for example a template or a macro document; one that
  // names no kind is written as a plain .docx.
  return docx_text(write_docx(document, docx_kind_from_extension(extension).value_or(DocxKind::Docx)));
}

WriteAnswer write_word_xml(std::string_view, const word::Document& document,
                                                       const SaveOptions& options) {
  // One extension covers two XML forms, so the option decides: WordprocessingML 2003 when asked
  // for, else the parts of a .docx put into one flat file.
  if (options.wordml2003) return docx_text(write_wordml2003(document));
  auto parts = write_docx_parts(document, DocxKind::Docx);
  if (!parts) return WriteAnswer(std::unexpected(parts.error().text()));
  std::vector<std::pair<std::string, std::string>> named;
  named.reserve(parts->size());
  // Moves names and data out of `parts`, which is not used afterwards, so large parts are not held
  // twice.
  for (auto& part : *parts) named.emplace_back(std::move(part.name), std::move(part.data));
  return WriteAnswer(write_flat_opc_parts(named));
}

// The model whole, but for what its settings ask a save to leave out: the
// form is a saved file like any other.
WriteAnswer write_json(std::string_view, const word::Document& document, const SaveOptions&) {
  // The reduced document is made only when the settings ask for it; otherwise the given one is
  // written directly.
  if (removes_personal_information(document)) return WriteAnswer(word::document_to_json(document_as_saved(document)));
  return WriteAnswer(word::document_to_json(document));
}

// The converters' writers; "unsupported" while they do not answer.
WriteAnswer write_converted(std::string_view extension, const word::Document& document, const SaveOptions& options) {
  // Plain text gets markup only when comments are wanted as well: with `markup` set and
  // `markup_comments` unset, "txt" is exported without it and "html" with it. The comparison is
  // exact, so the extension must come in lower case and without a dot.
  const bool text = extension == "txt" || extension == "text";
  return export_by_extension(extension, document, text ? options.markup && options.markup_comments : options.markup);
}

// The table rows keep views of these lists, so they need static storage. Order matters within a
// list: read_converted passes the first extension to the converter and names it in its message, as
// with "odt" for both OpenDocument forms.
constexpr std::array<std::string_view, 4> kOoxml{"docx", "docm", "dotx", "dotm"};
constexpr std::array<std::string_view, 2> kWord97{"doc", "dot"};
constexpr std::array<std::string_view, 1> kXml{"xml"};
constexpr std::array<std::string_view, 1> kJson{"json"};
constexpr std::array<std::string_view, 2> kOdt{"odt", "fodt"};
constexpr std::array<std::string_view, 1> kRtf{"rtf"};
constexpr std::array<std::string_view, 3> kHtml{"html", "htm", "xhtml"};
constexpr std::array<std::string_view, 2> kMarkdown{"md", "markdown"};
constexpr std::array<std::string_view, 3> kLatex{"tex", "ltx", "latex"};
constexpr std::array<std::string_view, 1> kMathMl{"mml"};
constexpr std::array<std::string_view, 2> kText{"txt", "text"};
constexpr std::array<std::string_view, 4> kSheetTables{"xlsx", "xlsm", "ods", "xls"};

// In the order the content is tested: the OpenDocument package before any
// other ZIP, plain text last.
using formats::kHtmlConverter, formats::kLatexConverter, formats::kMarkdownConverter, formats::kMathMlConverter,
    formats::kOdtConverter, formats::kRtfConverter, formats::kTextConverter;
// A null test means the row is reached by extension only, and a null writer that the format is
// read but not saved. The span after the Sniff value is what is_native_extension searches: "odt"
// is in it, "fodt" is not. The OpenDocument row stands before Word since is_ooxml_word takes other
// ZIPs, and document_format falls back to index 1, so moving rows has effects beyond sniffing.
const std::array<DocumentFormat, 12> kFormats{{
    {FormatId::OpenDocument, "OpenDocument", kOdt, is_opendocument, read_converted<FormatId::OpenDocument>,
     write_converted, NameRule::Own, Sniff::Kind, std::span(kOdt).first(1), &kOdtConverter},
    {FormatId::Docx, "Word", kOoxml, is_ooxml_word, read_ooxml, write_ooxml, NameRule::Checked, Sniff::Kind, kOoxml},
    {FormatId::Word97, "Word 97-2003", kWord97, is_word97, read_word97, nullptr, NameRule::Checked},
    {FormatId::Rtf, "RTF", kRtf, is_rtf, read_converted<FormatId::Rtf>, write_converted, NameRule::CheckedText,
     Sniff::Kind, kRtf, &kRtfConverter},
    {FormatId::WordXml, "Word XML", kXml, looks_like_word_xml, read_word_xml, write_word_xml, NameRule::Content,
     Sniff::Kind, kXml},
    {FormatId::Html, "HTML", kHtml, looks_like_html, read_converted<FormatId::Html>, write_converted, NameRule::Yields,
     Sniff::WebPage, {}, &kHtmlConverter},
    {FormatId::Json, "JSON", kJson, nullptr, read_json, write_json, NameRule::Decides, Sniff::Kind, kJson},
    {FormatId::Markdown, "Markdown", kMarkdown, nullptr, read_converted<FormatId::Markdown>, write_converted,
     NameRule::Yields, Sniff::Kind, {}, &kMarkdownConverter},
    {FormatId::Latex, "LaTeX", kLatex, nullptr, read_converted<FormatId::Latex>, write_converted, NameRule::Yields,
     Sniff::Kind, {}, &kLatexConverter},
    {FormatId::MathMl, "MathML", kMathMl, nullptr, read_converted<FormatId::MathMl>, write_converted,
     NameRule::Yields, Sniff::Kind, {}, &kMathMlConverter},
    {FormatId::Text, "Text", kText, formats::looks_like_text, read_text, write_converted, NameRule::Decides,
     Sniff::Fallback, {}, &kTextConverter},
    // Told by its extension alone: a workbook opened by content is the
    // spreadsheet engine's.
    {FormatId::SheetTables, "Spreadsheet tables", kSheetTables, nullptr, read_sheet_tables, nullptr},
}};

// --- the read road

bool one_of(std::string_view ext, std::span<const std::string_view> list);

// The format the name's extension gives; none without an extension or for
// one no format claims.
const DocumentFormat* named_format(std::string_view ext) { return ext.empty() ? nullptr : format_for_extension(ext); }

// True for the rows of the Word and RTF names. sniff_and_read uses it to decide whether a web page
// may be read as such under the name.
bool checked(const DocumentFormat* format) {
  return format != nullptr && (format->by_name == NameRule::Checked || format->by_name == NameRule::CheckedText);
}

// The kind the content is, by the first row whose test holds; plain text is
// no kind.
const DocumentFormat* content_kind(std::string_view bytes) {
  // A Text match cannot hide a better one, because its row stands behind every other row that has
  // a test.
  const DocumentFormat* found = detect_document_format(bytes);
  return found != nullptr && found->sniff != Sniff::Fallback ? found : nullptr;
}

// The content decides, row by row in the table's order; a page only under
// a Word or RTF name, plain text last.
std::expected<FormatRead, ReadError> sniff_and_read(std::string_view name, const std::string& ext, std::string_view bytes,
                                                    const ReadOptions& options) {
  const bool under_checked_name = checked(named_format(ext));
  // A copy with the flag set, so that the readers word a refusal for a file whose name did not
  // choose them.
  ReadOptions by_content = options;
  by_content.by_content = true;
  for (const DocumentFormat& format : kFormats) {
    if (format.detect == nullptr || format.read == nullptr) continue;
    // Under other names a page is passed over here and goes on to the later rows, where the plain
    // text test may take it.
    if (format.sniff == Sniff::WebPage && !under_checked_name) continue;
    if (!format.detect(bytes)) continue;
    // The first test that holds settles the matter: the reader's failure is returned too, and
    // later rows are not tried.
    auto read = format.read(name, bytes, by_content);
    if (!read && format.sniff == Sniff::WebPage && read.error().kind == ReadErrorKind::Unsupported)
      read.error().text = std::string(name) + ": can't open web pages";
    return read;
  }
  if (!ext.empty())
    return std::unexpected(error(ReadErrorKind::NotDocument,
                                 std::string(name) + ": unsupported format `." + ext + "` (not a document or text file)"));
  return std::unexpected(error(ReadErrorKind::NotDocument, std::string(name) + ": not a document or text file Pennavelo can open"));
}

// Compares exactly, so callers lower-case the extension first; JSON keys are compared as they
// stand.
bool one_of(std::string_view ext, std::span<const std::string_view> list) {
  for (std::string_view e : list)
    if (e == ext) return true;
  return false;
}

// Which of the probed compound-file entries is there.
bool has_entry(const std::vector<ProbedEntry>& entries, std::string_view name) {
  for (const ProbedEntry& e : entries)
    if (u16_name_equals_ascii(e.name, name)) return true;
  return false;
}

}  // namespace

// The span and the row pointers handed out below refer to the static table and stay valid for the
// whole run.
std::span<const DocumentFormat> document_formats() { return kFormats; }

const DocumentFormat& document_format(FormatId id) {
  for (const DocumentFormat& f : kFormats)
    if (f.id == id) return f;
  // An id without a row gets index 1, the Docx row, so that a reference can always be returned.
  return kFormats[1];
}

std::vector<std::string_view> document_extensions() {
  std::vector<std::string_view> out;
  // SheetTables has a reader but is left out, so workbook extensions are not listed among the
  // document ones even though format_for_extension still finds them.
  for (const DocumentFormat& f : kFormats)
    if (f.read != nullptr && f.id != FormatId::SheetTables) out.insert(out.end(), f.extensions.begin(), f.extensions.end());
  return out;
}

bool is_native_extension(std::string_view extension) {
  const std::string ext = normalize_extension(extension);
  for (const DocumentFormat& f : kFormats)
    if (one_of(ext, f.native)) return true;
  return false;
}

// No extension stands in two rows, so the order of the table does not matter here, unlike in
// detect_document_format.
const DocumentFormat* format_for_extension(std::string_view extension) {
  const std::string ext = normalize_extension(extension);
  for (const DocumentFormat& f : kFormats)
    if (one_of(ext, f.extensions)) return &f;
  return nullptr;
}

// Judges by bytes alone, and the Text row counts as a match. Callers that want a definite kind go
// through content_kind, which turns that match into null.
const DocumentFormat* detect_document_format(std::string_view bytes) {
  for (const DocumentFormat& f : kFormats)
    if (f.detect != nullptr && f.detect(bytes)) return &f;
  return nullptr;
}

// The name proposes a format and its NameRule says how much the content may object. The extension
// is lowered first, because sniff_and_read repeats it in messages and looks it up.
std::expected<FormatRead, ReadError> read_document(std::string_view name, std::string_view bytes,
                                                   const ReadOptions& options) {
  const auto raw_ext = file_extension(name);
  const std::string ext = raw_ext ? ascii::lowered(*raw_ext) : std::string();
  const DocumentFormat* named = named_format(ext);
  if (named == nullptr || named->read == nullptr) return sniff_and_read(name, ext, bytes, options);
  const DocumentFormat* content = content_kind(bytes);
  // Comparing pointers is enough, since both point into kFormats. Content that is merely plain
  // text gives null and so raises no objection.
  const bool other_kind = content != nullptr && content != named;
  switch (named->by_name) {
    // "xml" says too little, as several formats are XML, so the bytes choose the row.
    case NameRule::Content: return sniff_and_read(name, ext, bytes, options);
    // JSON and plain text names are final: a .txt file holding HTML source is read as text, not as
    // a page.
    case NameRule::Decides: return named->read(name, bytes, options);
    case NameRule::Checked:
    case NameRule::CheckedText: {
      // An RTF text saved as .doc is the usual case: the name gives Word97, the bytes give Rtf,
      // and the content wins before the Word reader is tried.
      if (other_kind) return sniff_and_read(name, ext, bytes, options);
      auto read = named->read(name, bytes, options);
      // Only for .rtf: a file without the RTF signature that reads as plain text is opened as such
      // after its reader refused it. Word names keep their reader's error.
      if (!read && named->by_name == NameRule::CheckedText && content == nullptr && formats::looks_like_text(bytes))
        return sniff_and_read(name, ext, bytes, options);
      return read;
    }
    case NameRule::Yields:
    // The two rules differ in timing. With Yields, a .md file holding a .docx package goes by
    // content before its own reader runs; with Own, the named reader always gets the first try.
    case NameRule::Own: {
      // Another document kind under a text format's name is read by what it
      // holds (a web page stays with the name: Markdown may hold HTML).
      if (named->by_name == NameRule::Yields && other_kind && content->sniff != Sniff::WebPage)
        return sniff_and_read(name, ext, bytes, options);
      auto read = named->read(name, bytes, options);
      // A format no reader takes yet, and the content is another document:
      // it is read by what it holds.
      if (!read && read.error().kind == ReadErrorKind::Unsupported && other_kind)
        return sniff_and_read(name, ext, bytes, options);
      return read;
    }
  }
  // Reached only by a rule value without a case above; the content then decides.
  return sniff_and_read(name, ext, bytes, options);
}

std::expected<FormatRead, ReadError> read_document_file(const std::string& path, const ReadOptions& options) {
  // The access check comes before any byte is read, and its text is passed on without the path
  // added.
  if (auto refused = check_read_access(path)) return std::unexpected(error(ReadErrorKind::Unreadable, *refused));
  auto bytes = files::read_whole_file(path, kMaxDocumentFileBytes);
  if (!bytes) {
    // An oversized file and an unreadable one get different kinds, so a caller can tell a limit
    // from a failed read.
    const ReadErrorKind kind = bytes.error().too_large ? ReadErrorKind::TooLarge : ReadErrorKind::Unreadable;
    return std::unexpected(error(kind, bytes.error().too_large ? path + ": file is larger than 2 GB"
                                                               : path + ": " + bytes.error().text));
  }
  return read_document(path, *bytes, options);
}

// Goes from strong evidence to weak: container signatures and their entries, then text signatures,
// then JSON keys, and the extension where the bytes leave it open. `name` may be a whole path;
// only its extension is used.
FileKind detect_file_kind(std::string_view name, std::string_view bytes) {
  const auto raw_ext = file_extension(name);
  const std::string ext = raw_ext ? ascii::lowered(*raw_ext) : std::string();
  // Wider than kSheetTables: templates, "csv" and "tsv" count as spreadsheets here although no row
  // of the table claims them.
  static constexpr std::string_view sheet_exts[] = {"xlsx", "xlsm", "xltx", "xltm", "xls", "xlt", "ods", "csv", "tsv"};
  const bool sheet_ext = one_of(ext, sheet_exts);
  if (is_ole(bytes)) {
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Encryption hides what the package holds, so only the name can choose between the two.
    if (is_encrypted_package(bytes)) return sheet_ext ? FileKind::Spreadsheet : FileKind::Word;
    // The stream names tell the programs apart; older workbooks use "Book". If the directory
    // cannot be read or has none of these, the extension decides below.
    if (auto entries = probe_compound_directory(data)) {
      if (has_entry(*entries, "WordDocument")) return FileKind::Word;
      if (has_entry(*entries, "Workbook") || has_entry(*entries, "Book")) return FileKind::Spreadsheet;
    }
    return sheet_ext ? FileKind::Spreadsheet : FileKind::Word;
  }
  if (is_zip(bytes)) {
    if (is_opendocument_text(bytes)) return FileKind::Word;
    // The literal is 46 characters long and starts at byte 38. More than 77 bytes are required, so
    // substr stays in range; a template's longer media type begins with the same 46 characters and
    // passes as well.
    if (bytes.size() > 77 && bytes.substr(30, 8) == "mimetype" &&
        bytes.substr(38, 46).starts_with("application/vnd.oasis.opendocument.spreadsheet"))
      return FileKind::Spreadsheet;
    if (auto zip = ZipReader::open_view(bytes)) {
      if (zip->contains("word/document.xml")) return FileKind::Word;
      if (zip->contains("xl/workbook.xml") || zip->contains("xl/workbook.bin")) return FileKind::Spreadsheet;
      // For packages whose main part is not at the usual path: the content types name the markup
      // family wherever the part lies. The read is limited to 1 MiB.
      if (auto types = zip->read_part("[Content_Types].xml", 1 << 20); types && *types) {
        if ((*types)->find("wordprocessingml") != std::string::npos) return FileKind::Word;
        if ((*types)->find("spreadsheetml") != std::string::npos) return FileKind::Spreadsheet;
      }
    }
    // A ZIP nothing above recognised keeps the kind of its name, and without a fitting name it
    // stays Unknown.
    return sheet_ext ? FileKind::Spreadsheet : one_of(ext, kOoxml) ? FileKind::Word : FileKind::Unknown;
  }
  if (is_rtf(bytes) || looks_like_word_xml(bytes) || formats::looks_like_flat_odt(bytes)) return FileKind::Word;
  // The composite document's JSON begins with its pages.
  std::string_view text = bytes.substr(0, 64);
  // Skips the four blanks JSON allows, before and after the brace, so `{ "pages"` is found as well
  // as `{"pages"`. Only the first 64 bytes are looked at; longer lead-ins are left to
  // detect_json_form.
  auto skip_blanks = [&text] {
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) text.remove_prefix(1);
  };
  skip_blanks();
  if (text.starts_with('{')) {
    text.remove_prefix(1);
    skip_blanks();
    if (text.starts_with("\"pages\"")) return FileKind::Composite;
  }
  // Under this extension each form returns, so the checks below do not see .json names.
  if (ext == "json") {
    switch (detect_json_form(bytes)) {
      case JsonForm::Word: return FileKind::Word;
      case JsonForm::Workbook: return FileKind::Spreadsheet;
      case JsonForm::Other: return FileKind::ForeignJson;
      // The own document's reader says where a damaged text breaks.
      case JsonForm::Composite:
      case JsonForm::Damaged: return FileKind::Composite;
    }
  }
  // XML that is no Word XML may be a workbook's (SpreadsheetML 2003).
  if (sheet_ext || ext == "xml") return ext == "xml" ? FileKind::Unknown : FileKind::Spreadsheet;
  // Spreadsheet, XML and JSON names have returned by now, so this takes the remaining document
  // names, such as "md" or "tex", without testing the bytes.
  if (format_for_extension(ext) != nullptr) return FileKind::Word;
  if (looks_like_html(bytes)) return FileKind::Word;
  return FileKind::Unknown;
}

// The first known key of the top-level object decides, and what follows it is not parsed, so
// damage further on goes unnoticed here. The key lists have no name in common; a new key must keep
// it that way or the order of the tests decides.
JsonForm detect_json_form(std::string_view bytes) {
  static constexpr std::string_view own_keys[] = {"pages", "active_page", "workbook", "blocks"};
  static constexpr std::string_view word_keys[] = {
      "body",     "lastSection", "parts",       "numbering",          "comments",          "revisions", "settings",
      "core",     "sources",     "customProps", "footnoteSeparators", "endnoteSeparators", "media",     "passthrough",
      "glossary"};
  static constexpr std::string_view workbook_keys[] = {
      "sheets", "names",      "theme",     "date_system",  "calc",        "active_sheet",  "props",
      "protected_structure", "structure_password", "custom_lists", "cell_styles", "vba_project", "csv_delimiter"};
  JsonReader r(bytes);
  const JsonToken first = r.peek();
  if (first != JsonToken::Object) {
    if (first == JsonToken::End || first == JsonToken::Invalid) return JsonForm::Damaged;
    // Valid JSON that is no object, such as [1, 2], is Other; broken or trailing text makes it
    // Damaged.
    return r.skip_value() && r.at_end() ? JsonForm::Other : JsonForm::Damaged;
  }
  if (!r.begin_object()) return JsonForm::Damaged;
  std::string_view key;
  while (r.next_key(key)) {
    if (one_of(key, own_keys)) return JsonForm::Composite;
    if (one_of(key, word_keys)) return JsonForm::Word;
    if (one_of(key, workbook_keys)) return JsonForm::Workbook;
    // Unknown keys are stepped over with their values: {"a": 1, "body": []} skips "a" and answers
    // Word at "body".
    if (!r.skip_value()) return JsonForm::Damaged;
  }
  // next_key also ends the loop on an error, hence the failed() test; at_end() refuses text after
  // the closing brace.
  return !r.failed() && r.at_end() ? JsonForm::Other : JsonForm::Damaged;
}

// Tries to settle the kind from the first 1 MiB and reads the whole file only when the head cannot
// be enough.
FileKind detect_file_kind_of_path(const std::string& path) {
  std::expected<std::string, std::string> head = read_file_head(path, 1 << 20);
  // An unreadable file is judged by its name with no bytes: a .csv still comes out as Spreadsheet.
  // The error itself is not reported here.
  if (!head) return detect_file_kind(path, {});
  // Fewer bytes than asked for means the head is the whole file, so there is nothing more to read.
  if (head->size() < (1u << 20)) return detect_file_kind(path, *head);
  // An Office package's directory, and the deciding key of a JSON text
  // whose first values are long, may lie past the head.
  const bool past_head = is_zip(*head) || is_ole(*head) ||
                         (ascii::lowered(file_extension(path).value_or("")) == "json" &&
                          detect_json_form(*head) == JsonForm::Damaged);
  if (!past_head) return detect_file_kind(path, *head);
  std::expected<std::string, files::ReadFailure> whole = files::read_whole_file(path, kMaxDocumentFileBytes);
  // If the full read fails, for example because the file is over the limit, the head still gives
  // the best answer at hand.
  return detect_file_kind(path, whole ? *whole : *head);
}

}  // namespace tavix
