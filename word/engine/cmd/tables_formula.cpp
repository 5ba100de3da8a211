// table.formula: a formula field in a table cell, computed at once.
#include <algorithm>
#include <array>

#include "common/text/ascii_upper.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/table_formula.h"
#include "word/engine/text_helpers.h"

namespace tavix::word::tables_cmd {

namespace {


}  // namespace

// Brings typed text to one form: outer space and one leading '=' go, the expression is put in
// capitals and "=" comes back in front. " =sum(above)" gives "=SUM(ABOVE)", and empty text gives
// "=", so formula_with_direction can drop the first character without a length check.
std::string normalize_table_formula(std::string_view text) {
  std::string_view t = trim_unicode_space(text);
  if (!t.empty() && t.front() == '=') t.remove_prefix(1);
  // What follows "\#" is copied as typed, since capitals could alter a number format: "=sum(a1) \#
  // 0.00" gives "=SUM(A1) \# 0.00".
  if (const std::size_t at = t.find("\\#"); at != std::string_view::npos) {
    return "=" + ascii::uppered(trim_unicode_space(t.substr(0, at))) + " " + std::string(t.substr(at));
  }
  return "=" + ascii::uppered(trim_unicode_space(t));
}

// Completes a bare function name with LEFT or ABOVE; a formula that has a parenthesis or another
// name comes back unchanged.
std::string formula_with_direction(const Table& t, std::size_t row, std::size_t cell, std::string formula,
                                   std::optional<std::string_view> language) {
  static constexpr std::array<std::string_view, 6> kBare{"SUM", "AVERAGE", "COUNT", "PRODUCT", "MAX", "MIN"};
  const std::string_view name = std::string_view(formula).substr(1);
  if (name.find('(') != std::string_view::npos || std::find(kBare.begin(), kBare.end(), name) == kBare.end()) {
    return formula;
  }
  // Rows are compared by grid column, not cell index, because a cell that spans columns shifts the
  // indices of those after it.
  const std::uint32_t column = t.cell_grid_start(row, cell);
  std::string_view direction = "LEFT";
  // Walks up from the row just above. In row 0 the body doesn't run, so "=SUM" becomes
  // "=SUM(LEFT)".
  for (std::size_t r = std::min(row, t.rows.size()); r-- > 0;) {
    const auto hit = t.cell_covering(r, column);
    if (hit && parse_cell_number(cell_text(t.rows[r].cells[hit->first]), language)) {
      direction = "ABOVE";
      break;
    }
  }
  return "=" + std::string(name) + "(" + std::string(direction) + ")";
}

CommandResult formula(Session& s, const JsonValue& args) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  const JsonValue& given = arg(args, "formula");
  const std::string text = given.is_string() ? given.get<std::string>() : std::string("=SUM(ABOVE)");
  const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
  if (!t) return std::unexpected(SessionError::failed("no table"));
  std::optional<std::string> language = document_default_language(s.state().document);
  if (!language) language = s.state().default_language;
  // The view points into `language`, which has to outlive the calls that take `tag`.
  const std::optional<std::string_view> tag = language ? std::optional<std::string_view>(*language) : std::nullopt;
  const std::string normalized =
      formula_with_direction(*t, at->row, at->cell, normalize_table_formula(text), tag);
  // Computed before the insertion, so a formula that fails leaves the document as it was.
  auto result = formula_field_result(*t, &s.state().document, tag, at->row, at->cell, normalized);
  if (!result) return std::unexpected(result.error());
  InlineObject::Field field;
  field.instr = normalized;
  field.result = *result;
  auto after = s.state().document.insert_object(s.state().selection.focus, InlineObject(std::move(field)), s.caret_char_props());
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection::collapsed_at(*after);
  JsonValue out = JsonValue::object();
  out["formula"] = normalized;
  out["result"] = *result;
  return out;
}

}  // namespace tavix::word::tables_cmd
