#include "sheet/model/json_workbook.h"

#include "sheet/model/json_records_workbook.h"

namespace tavix {

std::expected<Workbook, JsonReadError> read_workbook_json(std::string_view bytes) {
  return read_json_document<Workbook>(bytes);
}

std::expected<std::string, std::string> write_workbook_json(const Workbook& workbook) {
  // A stored cell takes some 200 bytes of text; reserving that much up front
  // spares a large workbook the repeated copies of a doubling buffer (pages
  // reserved and never written cost nothing).
  std::size_t cells = 0;
  for (const Shared<Sheet>& sheet : workbook.sheets) cells += sheet->cells.len();
  JsonWriter w;
  w.reserve(4096 + cells * 256);
  JsonCodec<Workbook>::write(w, workbook);
  if (w.failed()) return std::unexpected(w.error());
  return w.take();
}

}  // namespace tavix
