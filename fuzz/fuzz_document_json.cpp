// The own document file's reader: any bytes are read without a crash, a
// leak or a hang, and fail with one positioned "File non valido" message or
// give a document; a document read is written, and that text reads again
// as the same document (pages, blocks and the workbook as model_equal.h
// compares it; formula values are what the reading's recalculation made)
// and writes the same bytes. The input is tried twice: as a whole file, and
// as the block list of a page in a file around it, so block-sized seeds
// reach the block readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/model_equal.h"
#include "sheet/model/json_workbook.h"
#include "src/doc/document.h"

using namespace tavix;

namespace {

// The blocks with their identifiers cleared: an identifier tells blocks of
// one running document apart and is no part of the file (a read block gets
// a fresh one).
std::vector<doc::DocBlock> without_ids(std::vector<doc::DocBlock> blocks) {
  for (doc::DocBlock& b : blocks) {
    if (auto* text = std::get_if<doc::TextBlock>(&b.data)) text->id = 0;
    if (auto* figure = std::get_if<doc::Figure>(&b.data)) figure->id = 0;
    if (auto* word = std::get_if<doc::WordBlock>(&b.data)) word->id = 0;
  }
  return blocks;
}

void check_file(std::string_view bytes) {
  auto read = doc::CompositeDocument::from_json(bytes);
  if (!read) {
    fuzz::check(read.error().starts_with("File non valido: "), "an error without its prefix", bytes, read.error());
    fuzz::check(read.error().find(" at line ") != std::string::npos, "an error without a position", bytes,
                read.error());
    return;
  }
  auto first = read->to_json();
  fuzz::check(first.has_value(), "a document that was read cannot be written", bytes, first ? "" : first.error());
  auto again = doc::CompositeDocument::from_json(*first);
  fuzz::check(again.has_value(), "the written text does not read", *first, again ? "" : again.error());
  const std::vector<doc::Page> pages = read->pages_with_current();
  const std::vector<doc::Page> pages_again = again->pages_with_current();
  fuzz::check(pages.size() == pages_again.size(), "the re-read document has other pages", *first);
  for (size_t i = 0; i < pages.size(); ++i) {
    fuzz::check(pages[i].name == pages_again[i].name &&
                    without_ids(pages[i].blocks) == without_ids(pages_again[i].blocks),
                "a re-read page differs", *first, pages[i].name);
  }
  fuzz::check(read->active_page == again->active_page, "the re-read active page differs", *first);
  const std::string lost = fuzz::workbook_difference(read->workbook(), again->workbook(), {.values = false});
  fuzz::check(lost.empty(), "the re-read workbook is not the one first read", *first, lost);
  auto second = again->to_json();
  fuzz::check(second.has_value() && *second == *first, "write -> read -> write changed the text", *first,
              second ? *second : second.error());
}

const std::string& empty_workbook() {
  static const std::string text = [] {
    Workbook wb;
    wb.sheets.clear();
    return *write_workbook_json(wb);
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_file(bytes);
  check_file("{\"pages\": [{\"name\": \"P\", \"blocks\": [" + std::string(bytes) + "]}], \"workbook\": " +
             empty_workbook() + "}");
  return 0;
}
