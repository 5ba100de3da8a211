#include "sheet/model/json_workbook.h"

#include "sheet/model/json_records_workbook.h"

namespace tavix {

std::expected<Workbook, JsonReadError> read_workbook_json(std::string_view bytes) {
  return read_json_document<Workbook>(bytes);
}

std::expected<std::string, std::string> write_workbook_json(const Workbook& workbook) {
  return write_json_document(workbook);
}

}  // namespace tavix
