#include "word/formats/formats.h"
#include "word/formats/document_reading.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "word/docx/encrypted_package.h"
#include "word/docx/package.h"
#include "word/formats/document_writing.h"
#include "word/formats/entry_points.h"
#include "word/formats/tests/notes_support.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

std::string slurp(const std::string& path) { return formats::read_fixture_file(path); }

std::string docx_fixture(std::string_view name) { return slurp(std::string(TAVIX_DOCX_FIXTURES) + "/" + std::string(name)); }
std::string doc_fixture(std::string_view name) { return slurp(std::string(TAVIX_DOC_FIXTURES) + "/" + std::string(name)); }

std::string first_text(const word::Document& doc) { return doc.body.at(0)->para()->text; }

// Every row of the table: what its content is told by, that it reads, and
// that it writes where it writes (the written bytes read back by the same
// row, or, for the converters' rows, the converters' answer).
TEST(DocumentFormats, EveryRowDetectsReadsAndWrites) {
  word::Document sample = word::Document::from_plain_text("Prima riga\nSeconda riga");
  sample.ensure_trailing_paragraph();
  struct Case {
    FormatId id;
    std::string bytes;       // a file of the format; empty: told by its extension only
    std::string first;       // the first paragraph read, "" when the row answers "not read yet"
    bool writes_itself;      // the written bytes read back through the row
  } cases[] = {
      {FormatId::Docx, docx_fixture("pandoc-features.docx"), "Pandoc fixture", true},
      {FormatId::Word97, doc_fixture("pandoc-features.doc"), "", false},
      {FormatId::WordXml, docx_fixture("writer-features-flat.xml"), "Chapter one", true},
      {FormatId::Json, "", "", true},
      {FormatId::Rtf, "{\\rtf1\\ansi Ciao}", "Ciao", true},
      {FormatId::Html, "<!DOCTYPE html><html><body><p>Ciao</p></body></html>", "Ciao", true},
      {FormatId::Markdown, "", "", true},
      {FormatId::Latex, "", "", true},
      {FormatId::MathMl, "", "", false},
      {FormatId::OpenDocument, "", "", false},
      {FormatId::Text, "riga uno\nriga due", "riga uno", false},
      {FormatId::SheetTables, "", "", false},
  };
  ASSERT_EQ(std::size(cases), document_formats().size());
  for (const Case& c : cases) {
    const DocumentFormat& format = document_format(c.id);
    SCOPED_TRACE(std::string(format.name));
    EXPECT_EQ(format_for_extension(format.extensions.front()), &format);
    EXPECT_EQ(format_for_extension("." + std::string(format.extensions.front())), &format);
    if (!c.bytes.empty()) {
      const DocumentFormat* detected = detect_document_format(c.bytes);
      ASSERT_NE(detected, nullptr);
      EXPECT_EQ(detected->id, c.id);
    }
    if (!c.bytes.empty() && format.read != nullptr) {
      auto read = format.read("file." + std::string(format.extensions.front()), c.bytes, {});
      if (!read && read.error().kind == ReadErrorKind::Unsupported) {
        // Until its converter answers, the row says so by its kind, naming the format.
        EXPECT_EQ(read.error().format, c.id);
      } else {
        ASSERT_TRUE(read) << read.error().text;
        EXPECT_EQ(read->format, c.id);
        if (!c.first.empty()) EXPECT_EQ(first_text(read->document), c.first);
      }
    }
    if (format.write != nullptr && c.writes_itself) {
      auto written = format.write(format.extensions.front(), sample, {});
      ASSERT_TRUE(written.has_value());
      ASSERT_TRUE(*written) << written->error();
      auto again = format.read("again." + std::string(format.extensions.front()), **written, {});
      ASSERT_TRUE(again) << again.error().text;
      EXPECT_EQ(first_text(again->document), "Prima riga");
    }
  }
  EXPECT_EQ(document_format(FormatId::Word97).write, nullptr);
  // A workbook opened as a document is read, never written.
  ASSERT_NE(format_for_extension("xlsx"), nullptr);
  EXPECT_EQ(format_for_extension("xlsx")->id, FormatId::SheetTables);
  EXPECT_EQ(format_for_extension("xlsx")->write, nullptr);
}

// The door is the table: every extension of every row is written and read
// back through the door by that row; the converters' entries by extension
// answer exactly for the rows that carry a converter; and the lists the
// rest of the program reads (what opens, what saving keeps) come from it.
TEST(DocumentFormats, TheDoorReadsAndWritesEveryRowThroughTheTable) {
  word::Document sample = word::Document::from_plain_text("Prima riga\nSeconda riga");
  sample.ensure_trailing_paragraph();
  std::vector<std::string> natives;
  for (const DocumentFormat& format : document_formats()) {
    for (std::string_view ext : format.extensions) {
      SCOPED_TRACE(std::string(format.name) + " ." + std::string(ext));
      EXPECT_EQ(format_for_extension(ext), &format);
      const std::string upper = [&] {
        std::string u(ext);
        for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return u;
      }();
      EXPECT_EQ(format_for_extension(upper), &format);
      EXPECT_EQ(write_by_extension(ext, sample).has_value(), format.converter != nullptr);
      EXPECT_EQ(import_by_extension(ext, "x").has_value(), format.converter != nullptr);
      if (is_native_extension(ext)) natives.emplace_back(ext);
      EXPECT_EQ(is_native_extension("." + upper), is_native_extension(ext));
      auto written = encode_document_by_extension("out." + std::string(ext), sample, {});
      if (format.write == nullptr) {
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), "out." + std::string(ext) + ": can't save as `." + std::string(ext) + "`");
        continue;
      }
      if (format.id == FormatId::MathMl) {
        // The door reached the row's writer, which writes equations only.
        EXPECT_EQ(written, std::unexpected(std::string("MathML: the document holds no equation")));
        continue;
      }
      ASSERT_TRUE(written) << written.error();
      auto again = read_document("again." + std::string(ext), *written);
      ASSERT_TRUE(again) << again.error().text;
      EXPECT_EQ(again->format, format.id);
      EXPECT_EQ(first_text(again->document), "Prima riga");
    }
  }
  EXPECT_EQ(natives, (std::vector<std::string>{"odt", "docx", "docm", "dotx", "dotm", "rtf", "xml", "json"}));
  const std::vector<std::string_view> opened = document_extensions();
  for (const DocumentFormat& format : document_formats())
    for (std::string_view ext : format.extensions)
      EXPECT_EQ(std::find(opened.begin(), opened.end(), ext) != opened.end(), format.id != FormatId::SheetTables) << ext;
  // Names outside the table: neither written nor kept.
  for (std::string_view ext : {"pdf", "zzz", ""}) {
    EXPECT_EQ(format_for_extension(ext), nullptr);
    EXPECT_FALSE(is_native_extension(ext));
    EXPECT_FALSE(write_by_extension(ext, sample));
  }
}

TEST(DocumentFormats, TheReadersWarningsAreCarried) {
  // Styles that cannot be read are skipped with a warning; the door hands
  // it on with the document, by every road that reads a package.
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string package = *write_package(
      {{"word/document.xml", "<w:document " + w + "><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>"},
       {"word/_rels/document.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>"},
       {"word/styles.xml", "<w:styles " + w + "><<<"}});
  for (const char* name : {"warned.docx", "warned.doc", "warned"}) {
    SCOPED_TRACE(name);
    auto read = read_document(name, package);
    ASSERT_TRUE(read) << read.error().text;
    ASSERT_EQ(read->warnings.size(), 1u);
    EXPECT_TRUE(read->warnings[0].starts_with("docx: ignoring unreadable styles")) << read->warnings[0];
  }
}

TEST(DocumentFormats, ErrorKindsTravelAsValues) {
  const std::string plain = *write_package(
      {{"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body><w:p><w:r><w:t>locked</w:t></w:r></w:p></w:body></w:document>"}});
  const std::string locked = *encrypt_package_with_spin_count(plain, "pw", 1000);
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<std::string_view> password;
    ReadErrorKind kind;
    std::optional<FormatId> format;
  } cases[] = {
      {"s.docx", locked, std::nullopt, ReadErrorKind::PasswordRequired, FormatId::Docx},
      {"s.docx", locked, "no", ReadErrorKind::WrongPassword, FormatId::Docx},
      {"a.docx", std::string("PK\x03\x04", 4) + "broken", std::nullopt, ReadErrorKind::Damaged, FormatId::Docx},
      {"b.bin", std::string("\x01\x02\x00", 3), std::nullopt, ReadErrorKind::NotDocument, std::nullopt},
      {"d.rtf", std::string("\x01\x02\x00", 3), std::nullopt, ReadErrorKind::Damaged, FormatId::Rtf},
      {"f.json", "{not json", std::nullopt, ReadErrorKind::Damaged, FormatId::Json},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_document(c.name, c.bytes, ReadOptions{c.password});
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, c.kind) << read.error().text;
    EXPECT_EQ(read.error().format, c.format);
  }
}

// Content decides for every kind: a Word 97-2003 file named .docx reads
// as one (it was refused as "not a valid zip package").
TEST(DocumentFormats, ContentDecidesBothWays) {
  const std::string doc = doc_fixture("pandoc-features.doc");
  const std::string docx = docx_fixture("pandoc-features.docx");
  for (const auto& [name, bytes, format] : {std::tuple{"renamed.docx", doc, FormatId::Word97},
                                            std::tuple{"renamed.doc", docx, FormatId::Docx},
                                            std::tuple{"renamed.rtf", docx, FormatId::Docx},
                                            std::tuple{"renamed.md", docx, FormatId::Docx}}) {
    SCOPED_TRACE(name);
    auto read = read_document(name, bytes);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->format, format);
  }
}

TEST(DocumentFormats, FileKindsAreToldByContent) {
  const std::string doc = doc_fixture("pandoc-features.doc");
  const std::string docx = docx_fixture("pandoc-features.docx");
  const std::string xlsx = slurp(std::string(TAVIX_XLSX_FIXTURES) + "/" + "libreoffice.xlsx");
  expect_calls<std::string, std::string, FileKind>(
      detect_file_kind, {
      {"lettera.xlsx", doc, FileKind::Word},
      {"lettera.xls", docx, FileKind::Word},
      {"conti.docx", xlsx, FileKind::Spreadsheet},
      {"conti.doc", xlsx, FileKind::Spreadsheet},
      {"nota.rtf", "{\\rtf1 x}", FileKind::Word},
      {"nota.md", "# Titolo", FileKind::Word},
      {"nota.txt", "testo", FileKind::Word},
      {"pagina.html", "<html></html>", FileKind::Word},
      {"tabella.csv", "a;b\n1;2", FileKind::Spreadsheet},
      {"fattura", "{\"pages\": []}", FileKind::Composite},
      {"fattura.tvdoc.json", "{\"pages\": []}", FileKind::Composite},
      {"strano.bin", std::string("\x01\x02", 2), FileKind::Unknown},
      {"foglio.xml", "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>",
       FileKind::Unknown},
      {"lettera.xml", doc_fixture("pandoc-features-2003.xml"), FileKind::Word},
      {"modello.json", "{\"body\": []}", FileKind::Word},
      {"cartella.JSON", "{\"sheets\": []}", FileKind::Spreadsheet},
      {"altro.json", "{\"rows\": [[1]]}", FileKind::ForeignJson},
      {"rotto.json", "{\"rows\": [[1]", FileKind::Composite},
  });
}

// The first key that only one form has decides, wherever it stands; a text
// that breaks off, or is no JSON, before one does is damaged, never a form.
TEST(DocumentFormats, JsonFormsAreToldByTheirRootKeys) {
  const std::string long_value = "{\"styles\": \"" + std::string(2000, 'x') + "\", \"theme\": {}}";
  expect_calls<std::string, JsonForm>(
      detect_json_form, {
      {"{\n  \"pages\": [],\n  \"active_page\": 0,\n  \"workbook\": {}\n}", JsonForm::Composite},
      {"{\"blocks\": [], \"workbook\": {}}", JsonForm::Composite},
      {"{\"workbook\": 1}", JsonForm::Composite},
      {"{\"body\": [], \"lastSection\": {}}", JsonForm::Word},
      {"{\"styles\": {\"pages\": 1}, \"numbering\": {}}", JsonForm::Word},
      {"{\"media\": {}}", JsonForm::Word},
      {" {\"sheets\": [], \"names\": []}", JsonForm::Workbook},
      {long_value, JsonForm::Workbook},
      {"{\"futuro\": [1, {\"body\": 2}], \"sheets\": []}", JsonForm::Workbook},
      // Escapes in a key are read as the key they spell.
      {"{\"p\\u0061ges\": []}", JsonForm::Composite},
      {"{}", JsonForm::Other},
      {"[1, 2]", JsonForm::Other},
      {"\"testo\"", JsonForm::Other},
      {"{\"rows\": [[1]]}", JsonForm::Other},
      {"", JsonForm::Damaged},
      {"   ", JsonForm::Damaged},
      {"non json", JsonForm::Damaged},
      {"{\"rows\": [1,], \"body\": []}", JsonForm::Damaged},
      {"{\"styles\": {", JsonForm::Damaged},
      {"{\"rows\": 1} x", JsonForm::Damaged},
      {"\xEF\xBB\xBF{\"body\": []}", JsonForm::Damaged},
  });
}

// A file's first mebibyte is read to tell its kind; a JSON file whose
// deciding key lies past it is read whole, and its form still decides.
TEST(DocumentFormats, AJsonFileDecidedPastItsHeadIsReadWhole) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tavix-json-form-" + std::to_string(::getpid()) + ".json");
  for (const auto& [key, kind] : {std::pair{"sheets", FileKind::Spreadsheet}, std::pair{"body", FileKind::Word},
                                  std::pair{"rows", FileKind::ForeignJson}}) {
    SCOPED_TRACE(key);
    std::ofstream(file, std::ios::binary) << "{\"styles\": \"" << std::string(3u << 19, 'x') << "\", \"" << key
                                          << "\": []}";
    EXPECT_EQ(detect_file_kind_of_path(file.string()), kind);
  }
  std::filesystem::remove(file);
}

TEST(DocumentFormats, WebPagesAreToldByTheirStart) {
  EXPECT_TRUE(looks_like_html("  <!-- a -->\n<?xml version=\"1.0\"?><HTML lang=it>"));
  EXPECT_TRUE(looks_like_html("<!doctype html>"));
  EXPECT_FALSE(looks_like_html("# Titolo\n\nUn paragrafo su <html> in Markdown."));
  EXPECT_FALSE(looks_like_html("<htmlx>"));
  std::string many;
  for (int i = 0; i < 65; ++i) many += "<!-- c -->";
  EXPECT_FALSE(looks_like_html(many + "<html>"));
}

}  // namespace
}  // namespace tavix
