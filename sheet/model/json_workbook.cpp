#include "sheet/model/json_workbook.h"

#include "sheet/model/json_records_workbook.h"

namespace tavix {

std::expected<Workbook, JsonReadError> read_workbook_json(std::string_view bytes) {
  return read_json_document<Workbook>(bytes);
}

namespace {

// A stored cell takes some 200 bytes of text; reserving that much up front
// spares a large workbook the repeated copies of a doubling buffer (pages
// reserved and never written cost nothing).
std::size_t text_size_hint(const Workbook& workbook) {
  std::size_t cells = 0;
  for (const Shared<Sheet>& sheet : workbook.sheets) cells += sheet->cells.len();
  return 4096 + cells * 256;
}

}  // namespace

void write_workbook_field(JsonWriter& w, std::string_view key, const Workbook& workbook) {
  w.reserve(w.text().size() + text_size_hint(workbook));
  w.key(key);
  JsonCodec<Workbook>::write(w, workbook);
}

bool read_workbook_value(JsonReader& r, Workbook& workbook) {
  Workbook read = json_default<Workbook>();
  if (!JsonCodec<Workbook>::read(r, read)) return false;
  workbook = std::move(read);
  return true;
}

std::expected<std::string, std::string> write_workbook_json(const Workbook& workbook) {
  JsonWriter w;
  w.reserve(text_size_hint(workbook));
  JsonCodec<Workbook>::write(w, workbook);
  if (w.failed()) return std::unexpected(w.error());
  return w.take();
}

}  // namespace tavix
