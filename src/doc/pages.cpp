// Pages: switching, adding, renaming and removing them, and removing blocks.
//
// A sheet leaves the workbook with its page or block only when no block
// left in the document still shows it: two blocks may show one sheet, and
// removing one of them must not pull the sheet from under the other (whose
// view would then name a sheet that no longer exists).
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "src/doc/document.h"

namespace tavix::doc {
namespace {

// The length of the white-space character that ends (at_end) or starts `s`,
// or 0. Names typed or pasted may carry no-break or ideographic spaces, not
// only ASCII ones.
std::size_t space_at(std::string_view s, bool at_end) {
  static constexpr std::string_view kSpaces[] = {
      " ", "\t", "\n", "\v", "\f", "\r",
      "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  for (std::string_view sp : kSpaces) {
    if (at_end ? s.ends_with(sp) : s.starts_with(sp)) return sp.size();
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  while (std::size_t n = space_at(s, false)) s.remove_prefix(n);
  while (std::size_t n = space_at(s, true)) s.remove_suffix(n);
  return s;
}

std::vector<std::string> views_of(const std::vector<DocBlock>& list) {
  std::vector<std::string> out;
  for (const DocBlock& b : list) {
    if (const WorkbookBlock* wb = b.sheet()) {
      for (const SheetView& v : wb->sheets) out.push_back(v.name);
    }
  }
  return out;
}

bool shows_sheet(const std::vector<DocBlock>& list, std::string_view name) {
  for (const DocBlock& b : list) {
    if (const WorkbookBlock* wb = b.sheet()) {
      for (const SheetView& v : wb->sheets) {
        if (equals_ascii_caseless(v.name, name)) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::expected<std::string, DocError> validate_page_name(const std::vector<Page>& pages, std::string_view name,
                                                        std::optional<std::size_t> except) {
  const std::string_view trimmed = trim(name);
  if (trimmed.empty()) {
    return std::unexpected(
        DocError{"Il nome della pagina non può essere vuoto.", "The page name cannot be empty."});
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (except && *except == i) continue;
    if (equals_ascii_caseless(pages[i].name, trimmed)) {
      const std::string n(trimmed);
      return std::unexpected(
          DocError{"Esiste già una pagina chiamata " + n + ".", "A page called " + n + " already exists."});
    }
  }
  return std::string(trimmed);
}

std::string next_free_page_name(const std::vector<Page>& pages) {
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Documento" + std::to_string(n);
    bool used = false;
    for (const Page& p : pages) used = used || equals_ascii_caseless(p.name, candidate);
    if (!used) return candidate;
  }
}

void CompositeDocument::switch_page(std::size_t index) {
  if (index >= pages.size() || index == active_page) return;
  pages[active_page].blocks = std::move(blocks);
  active_page = index;
  blocks = std::move(pages[index].blocks);
  pages[index].blocks.clear();
  if (blocks.empty()) blocks.push_back(DocBlock::paragraph(""));
}

std::expected<void, DocError> CompositeDocument::add_page(std::string_view name) {
  std::expected<std::string, DocError> checked = validate_page_name(pages, name, std::nullopt);
  if (!checked) return std::unexpected(std::move(checked.error()));
  Page page{std::move(*checked), {}};
  page.blocks.push_back(DocBlock::paragraph(""));
  const std::size_t at = active_page + 1;
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), std::move(page));
  switch_page(at);
  return {};
}

void CompositeDocument::swap_pages(std::size_t a, std::size_t b) {
  if (a >= pages.size() || b >= pages.size() || a == b) return;
  // The active page's blocks live in `blocks`, not in its Page, so moving the
  // Page records and the active index together keeps that true.
  std::swap(pages[a], pages[b]);
  if (active_page == a)
    active_page = b;
  else if (active_page == b)
    active_page = a;
}

std::expected<void, DocError> CompositeDocument::rename_page(std::size_t index, std::string_view name) {
  std::expected<std::string, DocError> checked = validate_page_name(pages, name, index);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (index < pages.size()) pages[index].name = std::move(*checked);
  return {};
}

std::expected<void, DocError> CompositeDocument::remove_page(std::size_t index) {
  if (pages.size() <= 1) {
    return std::unexpected(DocError{"Il documento deve avere almeno una pagina.",
                                    "The document must have at least one page."});
  }
  if (index >= pages.size()) return {};  // a caller error the interface cannot produce
  if (index == active_page) switch_page(index == 0 ? 1 : index - 1);
  Page removed = std::move(pages[index]);
  pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < active_page) --active_page;
  drop_unshown_sheets(views_of(removed.blocks));
  recalc_all();
  return {};
}

void CompositeDocument::remove_block(std::size_t index) {
  if (index >= blocks.size()) return;
  DocBlock removed = std::move(blocks[index]);
  blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
  if (const WorkbookBlock* wb = removed.sheet()) {
    std::vector<std::string> names;
    for (const SheetView& v : wb->sheets) names.push_back(v.name);
    drop_unshown_sheets(names);
    recalc_all();
  }
  bool has_text = false;
  for (const DocBlock& b : blocks) has_text = has_text || b.kind() == DocBlock::Kind::Text;
  if (!has_text) blocks.push_back(DocBlock::paragraph(""));
}

void CompositeDocument::drop_unshown_sheets(const std::vector<std::string>& names) {
  bool removed_any = false;
  for (const std::string& name : names) {
    bool shown = shows_sheet(blocks, name);
    for (std::size_t i = 0; i < pages.size() && !shown; ++i) {
      if (i != active_page) shown = shows_sheet(pages[i].blocks, name);
    }
    if (shown) continue;
    const std::optional<std::size_t> at = workbook().sheet_index(name);
    if (!at) continue;
    WorkbookWindow& w = window();
    Workbook& wb = w.workbook_mut();
    wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(*at));
    wb.active_sheet = 0;
    if (*at < w.sheet_selections.size()) {
      w.sheet_selections.erase(w.sheet_selections.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    removed_any = true;
  }
  // The active sheet changed: the window's cursor starts again at its corner.
  if (removed_any) window().set_selection({RangeRef::single({})}, CellRef{}, CellRef{});
}

}  // namespace tavix::doc
