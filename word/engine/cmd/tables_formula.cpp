// table.formula: a formula field in a table cell.
#include "word/engine/detail/tables.h"
#include "word/engine/session.h"

namespace tavix::word::tables_cmd {

CommandResult formula(Session& s, const JsonValue&) {
  if (!caret_cell(s)) return std::unexpected(not_in_table());
  return std::unexpected(SessionError::failed("not built"));
}

}  // namespace tavix::word::tables_cmd
