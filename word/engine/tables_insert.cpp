// Inserting a new table at the selection.
#include <algorithm>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tables.h"

namespace tavix::word {

namespace {

// A missing or unreadable count gives the fallback, while an explicit zero becomes 1. The minimum
// is taken in 64 bits before narrowing, so 4294967297 becomes the maximum instead of wrapping
// round to 1.
std::uint32_t tables_count_argument(const JsonValue& value, std::uint32_t fallback, std::uint32_t maximum) {
  const std::optional<std::uint64_t> n = count_value(value);
  if (!n) return fallback;
  if (*n == 0) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, maximum));
}

// Only the first section is measured, wherever the cursor is. A page 612 wide with margins of 72
// and no gutter gives 468. The lower bound of 18 keeps the width positive when the margins use up
// the page.
float tables_first_section_text_width(const Document& doc) {
  const std::vector<SectionBreak> breaks = doc.section_breaks();
  if (breaks.empty()) return 468;
  const SectionProps& p = breaks.front().props;
  return std::max(18.0f, p.page_w - p.margin_left - p.margin_right - p.gutter);
}

}  // namespace

TableInsertParams read_table_insert_params(const JsonValue& args) {
  TableInsertParams p;
  p.rows = tables_count_argument(arg(args, "rows"), 2, 1000);
  p.columns = tables_count_argument(arg(args, "cols"), 2, TABLE_MAX_COLUMNS);
  p.style = optional_text(args, "style");
  return p;
}

std::expected<JsonValue, SessionError> insert_table(Session& s, const TableInsertParams& params) {
  Table table = Table::new_grid(params.rows, params.columns, tables_first_section_text_width(s.state().document));
  if (params.style) {
    // The style is looked up before the selection is deleted, so an unknown name returns with the
    // document unchanged.
    const Style* style = s.state().document.styles->find(*params.style);
    if (!style) return std::unexpected(SessionError::bad_params("no table style `" + *params.style + "`"));
    table.props.style = style->id;
  } else if (table.props.style && !s.state().document.styles->get(*table.props.style)) {
    // A document that never used the grid style gets its built-in
    // definition, so the new table's borders show and are saved.
    const StyleSheet builtin = builtin_style_sheet();
    if (const Style* grid = builtin.get(*table.props.style)) s.state().document.styles.mut().insert_or_replace(*grid);
  }
  // The direction is read from the focus paragraph now, because deleting the selection may remove
  // that paragraph.
  if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus)) {
    if (s.state().document.styles->resolved_para_props(*p->props, nullptr).bidi) table.props.bidi_visual = true;
  }
  auto deleted = s.delete_selection();
  if (!deleted) return std::unexpected(deleted.error());
  const Pos at = *deleted;
  if (at.path.empty()) return std::unexpected(SessionError::failed("the cursor isn't in a paragraph"));
  // At offset 0 the table takes the paragraph's own index and pushes it down. Otherwise the
  // paragraph is split: with the cursor inside {3}, the table goes in at {4} and the second half
  // moves to {5}.
  IndexPath table_path = at.path;
  if (at.off != 0) {
    auto split = s.state().document.split_paragraph(at);
    if (!split) return std::unexpected(SessionError::from_edit(split.error()));
    table_path.back() += 1;
  }
  if (auto r = s.state().document.insert_block(at.story, table_path, Block(std::move(table))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  // When the table is the last block of its container, a default block is added after it. With the
  // table at index 2 of 3 blocks, 3 <= 3 holds.
  const BlockList* container = s.state().document.container_blocks(at.story, table_path);
  if (container && container->size() <= table_path.back() + 1ull) {
    if (auto r = s.state().document.insert_block(at.story, path_with_last(table_path, table_path.back() + 1), Block());
        !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  // A table path is extended by row, cell and block, so {4} becomes {4, 0, 0, 0} and the cursor
  // lands in the first cell.
  IndexPath cell = table_path;
  cell.insert(cell.end(), {0u, 0u, 0u});
  s.state().selection = Selection::collapsed_at(Pos{at.story, cell, 0});
  JsonValue path = JsonValue::array();
  for (const std::uint32_t i : table_path) path.push_back(JsonValue(static_cast<std::uint64_t>(i)));
  JsonValue out = JsonValue::object();
  out["table"] = std::move(path);
  return out;
}

}  // namespace tavix::word
