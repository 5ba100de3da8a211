// The sheets fed by an external data source: listing them, finding and
// replacing a sheet's source, and the new sheet of an import.
#include <string>
#include <utility>

#include "src/sql/detail/sheet_views.h"
#include "src/sql/sql.h"

namespace tavix::sql {

std::vector<std::pair<std::string, fonti::Source>> source_sheets(const doc::CompositeDocument& doc) {
  std::vector<std::pair<std::string, fonti::Source>> out;
  for_each_sheet_view(doc, [&](const doc::SheetView& view) {
    if (view.source) out.emplace_back(view.name, *view.source);
  });
  return out;
}

std::optional<fonti::Source> source_of_sheet(const doc::CompositeDocument& doc, std::string_view sheet) {
  // The loop walks a temporary list of copies, so moving a source out of it leaves the document's
  // own untouched.
  for (auto& [name, source] : source_sheets(doc))
    if (name == sheet) return std::move(source);
  return std::nullopt;
}

void set_sheet_source(doc::CompositeDocument& doc, std::string_view sheet, fonti::Source source) {
  if (doc::SheetView* view = find_sheet_view(doc, sheet)) view->source = std::move(source);
}

std::expected<std::string, std::string> import_source_sheet(doc::CompositeDocument& doc, std::size_t at,
                                                            fonti::Source source, const fonti::ExtTable& table,
                                                            bool english) {
  const std::string word = english ? "Data" : "Dati";
  std::string name;
  // Counts up from 1 until a name is accepted: with Data1 and Data2 refused, the sheet becomes
  // Data3.
  for (std::size_t n = 1;; ++n) {
    name = word + std::to_string(n);
    if (doc.check_sheet_name(name, std::nullopt)) break;
  }
  const std::string title =
      (english ? "Data from " : "Dati da ") + fonti::source_kind_display_name(source.kind, english);
  // The first change to the document, so an error here returns before the source or any value is
  // recorded. The title above had to read source.kind before the source is moved away below.
  if (auto added = doc.add_sheets(at, title, {name}, 4, 3); !added) return std::unexpected(added.error().text(english));
  // Needs the view that add_sheets has just made; without one the source would be dropped
  // silently.
  set_sheet_source(doc, name, std::move(source));
  // Also replaces the initial view size with one fitted to the table, unless the table has no
  // columns.
  write_query_result(doc, name, table.columns, table.rows);
  return name;
}

}  // namespace tavix::sql
