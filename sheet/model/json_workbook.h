// The workbook JSON form: the whole workbook as one JSON document, read and
// written in one piece.
//
//   read_workbook_json   bytes -> Workbook, or the first error with its line
//                        and column; nothing of a failed reading is kept
//   write_workbook_json  Workbook -> the document's bytes, or a message when
//                        the workbook holds something its reader would
//                        refuse (a required number that is not finite,
//                        named by record and key); a save never writes a
//                        file it cannot open again
//
// The root holds, in order: sheets, names, styles, theme, date_system,
// calc, active_sheet, props, protected_structure, structure_password (only
// when set), custom_lists, cell_styles, vba_project (null when absent) and
// csv_delimiter (only when set). The reader keeps `active_sheet` and name
// scopes as read; their users check them against the sheets.
//
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "common/json/json_read.h"
#include "common/json/json_write.h"
#include "sheet/model/workbook.h"

namespace tavix {

std::expected<Workbook, JsonReadError> read_workbook_json(std::string_view bytes);
std::expected<std::string, std::string> write_workbook_json(const Workbook& workbook);

// The same form as one member of an enclosing document (the composite
// document's file): the key and the workbook object at the writer's
// indentation, or the workbook read from the value the reader stands on.
// A failure is the writer's or the reader's own, as for a whole file.
void write_workbook_field(JsonWriter& w, std::string_view key, const Workbook& workbook);
bool read_workbook_value(JsonReader& r, Workbook& workbook);

}  // namespace tavix
