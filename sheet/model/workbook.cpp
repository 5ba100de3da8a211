/*
 * Finds sheets, defined names and tables by linear search, hands out object ids and gives sheets
 * for writing. Lookups read the shared data as it is, and one that finds nothing returns null or
 * nullopt. sheet_mut() and FormatCodeStyles::add() write, so they first make the part they change
 * private to the workbook.
 */
#include "sheet/model/workbook.h"

#include <algorithm>
#include <limits>

#include "sheet/core/text.h"

namespace tavix {

void CalcSettings::set_max_iterations(uint32_t n) noexcept { max_iterations = std::clamp<uint32_t>(n, 1, 32767); }

Workbook::Workbook() { sheets.push_back(Shared<Sheet>::make("Sheet1")); }

std::optional<std::size_t> Workbook::sheet_index(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (equals_ascii_caseless(sheets[i]->name, name)) return i;
  }
  return std::nullopt;
}

const Sheet* Workbook::sheet(std::size_t index) const noexcept {
  return index < sheets.size() ? sheets[index].get() : nullptr;
}

Sheet* Workbook::sheet_mut(std::size_t index) {
  if (index >= sheets.size()) return nullptr;
  // The pointer is good for writing until the workbook is next copied; after that the sheet is
  // shared again and needs another call.
  return &sheets[index].make_mut();
}

std::vector<std::string_view> Workbook::sheet_names() const {
  std::vector<std::string_view> out;
  out.reserve(sheets.size());
  for (const auto& s : sheets) out.emplace_back(s->name);
  return out;
}

const DefinedName* Workbook::defined_name(std::string_view name, uint64_t sheet) const noexcept {
  // Two passes, so a name scoped to the sheet wins even when a workbook-wide one comes earlier in
  // the list.
  for (const DefinedName& n : *names) {
    if (n.scope && *n.scope == sheet && equals_ascii_caseless(n.name, name)) return &n;
  }
  for (const DefinedName& n : *names) {
    if (!n.scope && equals_ascii_caseless(n.name, name)) return &n;
  }
  return nullptr;
}

std::optional<TableLocation> Workbook::find_table(std::string_view name) const noexcept {
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const auto& tables = sheets[s]->tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (equals_ascii_caseless(tables[t].name, name)) return TableLocation{s, t};
    }
  }
  return std::nullopt;
}

uint32_t Workbook::next_object_id() const {
  uint32_t highest = 0;
  const auto each_id = [&](auto&& visit) {
    for (const auto& sheet : sheets) {
      for (const auto& o : sheet->charts) visit(o.id);
      for (const auto& o : sheet->images) visit(o.id);
      for (const auto& o : sheet->shapes) visit(o.id);
      for (const auto& o : sheet->tables) visit(o.id);
      for (const auto& o : sheet->slicers) visit(o.id);
    }
  };
  each_id([&](uint32_t id) { highest = std::max(highest, id); });
  if (highest < std::numeric_limits<uint32_t>::max()) return highest + 1;

  // The highest id is taken: one more would wrap to 0, which callers read as
  // "no object". Hand out the lowest free id instead.
  std::vector<uint32_t> used;
  each_id([&](uint32_t id) { used.push_back(id); });
  std::sort(used.begin(), used.end());
  uint32_t candidate = 1;
  for (uint32_t id : used) {
    // Passes over id 0 and repeats: with 1, 1, 2, 5 and the maximum in use, the second 1 is
    // skipped, candidate reaches 3 and 5 ends the loop.
    if (id < candidate) continue;
    if (id > candidate || candidate == std::numeric_limits<uint32_t>::max()) break;
    ++candidate;  // id == candidate: taken
  }
  return candidate;
}

// codes_ does not record the workbook, so one FormatCodeStyles must serve a single workbook: an id
// found again for another would refer to the wrong style table.
StyleId FormatCodeStyles::add(Workbook& book, std::string_view code) {
  Style s = book.styles->get(kDefaultStyleId);
  s.num_fmt = SharedStr(code);
  const StyleId id = book.styles.mut().intern(std::move(s));
  codes_.emplace_back(std::string(code), id);
  return id;
}

}  // namespace tavix
