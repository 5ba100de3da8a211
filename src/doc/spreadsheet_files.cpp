// Spreadsheet files as documents: opening one builds a new document over the
// workbook the spreadsheet engine's readers read (its typed door), and
// exporting has the engine save a copy of the document's workbook through an
// engine state of its own and its "file.save" command. The file kinds stay
// the engine's business and the document's own engine is never touched.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sheet/engine/execute.h"
#include "sheet/engine/typed_door.h"
#include "src/doc/document.h"
#include "src/doc/workbook_blocks.h"

namespace tavix::doc {

std::expected<CompositeDocument, std::string> CompositeDocument::open_spreadsheet(const std::string& path,
                                                                                std::vector<std::string>* warnings) {
  // Read as the engine's "file.open" reads it; the document's engine makes
  // the one window and calculates it once (from_workbook).
  auto read = read_workbook_file(path);
  if (!read) return std::unexpected(std::move(read.error()));
  if (warnings != nullptr) *warnings = std::move(read->warnings);
  return spreadsheet_document(path, std::move(read->workbook));
}

std::expected<CompositeDocument, std::string> CompositeDocument::spreadsheet_document(const std::string& path,
                                                                                     Workbook workbook) {
  // The file's name; bytes that are no UTF-8 become replacement characters.
  const std::string name = make_well_formed(std::filesystem::path(path).filename().string());

  WorkbookBlock block;
  block.title = name;
  block.sheets = sheet_entries_for_workbook(workbook);
  if (block.sheets.empty()) {
    // A workbook block never shows no sheet: a file read without any is
    // refused rather than shown as a block without views.
    return std::unexpected(std::string("Nessuna cartella aperta."));
  }
  block.active = std::size_t(std::min<uint64_t>(workbook.active_sheet, block.sheets.size() - 1));
  block.wrap = BlockWrap::Inline;

  std::vector<DocBlock> blocks;
  DocBlock title = DocBlock::paragraph(name);
  title.text()->kind = ParaStyle::Title;
  blocks.push_back(std::move(title));
  blocks.push_back(DocBlock{std::move(block)});
  blocks.push_back(DocBlock::paragraph(""));
  return from_workbook(std::move(blocks), std::move(workbook));
}

std::expected<void, DocError> CompositeDocument::export_workbook(const std::string& path) const {
  if (workbook().sheets.empty()) {
    return std::unexpected(DocError{"Il documento non contiene fogli.", "The document contains no sheets."});
  }
  EngineState engine;
  engine.options.user_name = std::string(kProductName);
  engine.install_window(new_workbook_window(workbook(), std::nullopt, std::string(kProductName)));
  JsonValue args = JsonValue::object();
  args["path"] = path;
  if (CommandResult saved = execute_command_text(engine, "file.save", std::move(args)); !saved) {
    return std::unexpected(DocError{saved.error(), saved.error()});
  }
  return {};
}

}  // namespace tavix::doc
