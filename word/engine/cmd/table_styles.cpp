// The table styles family, and the lookup of a table style by id or name.
#include "word/doc/text_filters.h"
#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/tables.h"

namespace tavix::word {

const Style* find_table_style(const StyleSheet& sheet, std::string_view text) {
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && st.id == text) return &st;
  }
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && eq_ignore_ascii_case_long(st.name, text)) return &st;
  }
  return nullptr;
}

void register_table_style_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
