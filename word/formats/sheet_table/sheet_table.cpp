/*
 * Finds out from the bytes which reader a spreadsheet needs and returns one sheet's rows or the
 * list of sheet names. Bytes with the compound signature go straight to the XLS functions; all
 * others are opened as a package, whose kind picks one of the two callbacks given to
 * read_known_package. Reading a table and listing the names thus share the opening, the kind check
 * and the error texts. choose_sheet settles which sheet is meant, for XLSX before any rows are
 * read.
 */
#include "word/formats/sheet_table/sheet_table.h"

#include "common/crypto/compound_file.h"
#include "common/text/ascii.h"
#include "word/formats/sheet_table/detail/sheet_readers.h"

namespace tavix::formats {

using namespace sheets;

namespace {

bool has_compound_signature(std::string_view bytes) { return bytes.size() > 7 && bytes.starts_with(kCompoundSignature); }

std::expected<std::string, std::string> content_part(SpreadsheetPackage& package) {
  return read_package_part(package, "content.xml");
}

}  // namespace

namespace sheets {

std::optional<SpreadsheetKind> package_spreadsheet_kind(SpreadsheetPackage& package) {
  // The workbook part is looked for first, so a package that has one is XLSX even if it also holds
  // a content.xml.
  if (find_workbook_part(package)) return SpreadsheetKind::Xlsx;
  if (!package.contains("content.xml")) return std::nullopt;
  auto mimetype = read_package_part(package, "mimetype");
  if (!mimetype) {
    // Without a readable mimetype, content.xml alone is enough for ODS unless the package also
    // holds a Word document.
    if (package.contains("word/document.xml")) return std::nullopt;
    return SpreadsheetKind::Ods;
  }
  const std::string text = odt::utf8_replaced(*mimetype);
  // A prefix test, so the longer type of spreadsheet templates passes too; another OpenDocument
  // type, such as a text document, does not.
  if (trim_space(text).starts_with("application/vnd.oasis.opendocument.spreadsheet")) return SpreadsheetKind::Ods;
  return std::nullopt;
}

namespace {

// A spreadsheet file's package and its kind (XLSX or ODS), or why it is
// none.
struct KnownPackage {
  SpreadsheetPackage package;
  SpreadsheetKind kind;
};
std::expected<KnownPackage, std::string> known_package(std::string_view bytes) {
  auto package = open_spreadsheet_package(bytes);
  if (!package) return std::unexpected(std::move(package.error()));
  const std::optional<SpreadsheetKind> kind = package_spreadsheet_kind(*package);
  if (!kind) return std::unexpected(std::string("not an Excel or OpenDocument spreadsheet"));
  return KnownPackage{std::move(*package), *kind};
}

// Opens a package file and hands it on by its kind: an XLSX package with
// its workbook, an ODS one with its content part.
template <class T, class OnXlsx, class OnOds>
std::expected<T, std::string> read_known_package(std::string_view bytes, OnXlsx on_xlsx, OnOds on_ods) {
  auto known = known_package(bytes);
  if (!known) return std::unexpected(std::move(known.error()));
  SpreadsheetPackage& package = known->package;
  switch (known->kind) {
    case SpreadsheetKind::Xlsx: {
      auto book = read_xlsx_table_workbook(package);
      if (!book) return std::unexpected(std::move(book.error()));
      return on_xlsx(package, *book);
    }
    case SpreadsheetKind::Ods: {
      auto content = content_part(package);
      if (!content) return std::unexpected(std::move(content.error()));
      return on_ods(*content);
    }
    case SpreadsheetKind::Xls: break;  // never a package's kind
  }
  return std::unexpected(std::string("not an Excel or OpenDocument spreadsheet"));
}

}  // namespace
}  // namespace sheets

std::expected<SheetTable, std::string> read_spreadsheet_as_table(std::string_view bytes, const SheetSelector& selector) {
  if (has_compound_signature(bytes)) return read_xls_as_table(bytes, selector);
  return read_known_package<SheetTable>(
      bytes,
      [&](SpreadsheetPackage& package, XlsxWorkbook& book) -> std::expected<SheetTable, std::string> {
        SheetTable table;
        // Filled in the order of book.sheets, so the index that choose_sheet finds in the names
        // also picks the part.
        for (const auto& [name, part] : book.sheets) table.sheet_names.push_back(name);
        auto index = choose_sheet(table.sheet_names, selector);
        if (!index) return std::unexpected(std::move(index.error()));
        if (*index >= book.sheets.size()) return std::unexpected(std::string("no such sheet"));
        auto rows = read_xlsx_sheet_rows(package, book.sheets[*index].second);
        if (!rows) return std::unexpected(std::move(rows.error()));
        table.rows = std::move(*rows);
        return table;
      },
      [&](const std::string& content) -> std::expected<SheetTable, std::string> {
        // A sheet chosen by its place is read in the walk that lists the
        // names; one chosen by name needs the names first.
        if (!selector.name) {
          auto table = read_ods_content(content, selector.index);
          if (!table) return std::unexpected(std::move(table.error()));
          // The walk accepts any index, so a wrong one shows up only here: index 5 in a file of 3
          // sheets arrives as a table without rows and becomes an error.
          if (auto index = choose_sheet(table->sheet_names, selector); !index)
            return std::unexpected(std::move(index.error()));
          return table;
        }
        // This first walk reads no cells; its names turn the wanted name into the index for the
        // second.
        auto names = read_ods_content(content, std::nullopt);
        if (!names) return std::unexpected(std::move(names.error()));
        auto index = choose_sheet(names->sheet_names, selector);
        if (!index) return std::unexpected(std::move(index.error()));
        auto table = read_ods_content(content, *index);
        if (!table) return std::unexpected(std::move(table.error()));
        table->sheet_names = std::move(names->sheet_names);
        return table;
      });
}

std::expected<std::vector<std::string>, std::string> spreadsheet_sheet_names(std::string_view bytes) {
  using Names = std::vector<std::string>;
  if (has_compound_signature(bytes)) return xls_sheet_names(bytes);
  return read_known_package<Names>(
      bytes,
      [](SpreadsheetPackage&, XlsxWorkbook& book) -> std::expected<Names, std::string> {
        Names names;
        // The workbook is dropped after this call, so its names can be moved out instead of
        // copied.
        for (auto& [name, part] : book.sheets) names.push_back(std::move(name));
        return names;
      },
      [](const std::string& content) -> std::expected<Names, std::string> {
        auto names = read_ods_content(content, std::nullopt);
        if (!names) return std::unexpected(std::move(names.error()));
        return std::move(names->sheet_names);
      });
}

// Gives nullopt both for other files and for packages that do not open, without a reason; the read
// functions are the ones that return an error text.
std::optional<SpreadsheetKind> spreadsheet_kind(std::string_view bytes) {
  if (is_xls_workbook(bytes)) return SpreadsheetKind::Xls;
  // Packages are ZIP files and begin with "PK", so other bytes are turned away before the costlier
  // opening.
  if (bytes.size() < 2 || !bytes.starts_with("PK")) return std::nullopt;
  auto package = open_spreadsheet_package(bytes);
  if (!package) return std::nullopt;
  return package_spreadsheet_kind(*package);
}

bool is_spreadsheet_extension(std::string_view extension) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  const std::string ext = ascii::lowered(extension);
  return ext == "xls" || ext == "ods" || ext == "xlsx" || ext == "xlsm";
}

std::vector<std::string> make_column_headers(const std::vector<std::string>& row, std::size_t count) {
  std::vector<std::string> out;
  // A row shorter than count gives fewer headers; callers must go by the size of the result.
  count = std::min(count, row.size());
  out.reserve(count);
  const auto taken = [&out](std::string_view h) {
    for (const std::string& made : out)
      if (ascii::iequal(made, h)) return true;
    return false;
  };
  for (std::size_t n = 1; n <= count; ++n) {
    std::string base(trim_space(row[n - 1]));
    // n counts from one, so an empty third cell becomes "Column 3".
    if (base.empty()) base = "Column " + std::to_string(n);
    std::string header = base;
    // The number is added to the base, not to the last attempt, and each attempt is checked
    // against all headers made so far. "Name", "name", "Name 2" give "Name", "name 2", "Name 2 2",
    // since the third already matches the second when case is ignored.
    for (std::uint64_t k = 2; taken(header); ++k) header = base + " " + std::to_string(k);
    out.push_back(std::move(header));
  }
  return out;
}

}  // namespace tavix::formats
