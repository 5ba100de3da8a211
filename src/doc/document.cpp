#include "src/doc/document.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "sheet/calc/graph_build.h"
#include "sheet/calc/recalc.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/typed_door.h"

namespace tavix::doc {
namespace {

// A broken invariant of the document, not a user-visible failure: nothing
// sensible can go on without the one workbook.
[[noreturn]] void no_workbook() {
  std::fputs("il documento ha sempre una cartella\n", stderr);
  std::abort();
}

void append_views(const std::vector<DocBlock>& list, std::vector<std::string>& out) {
  for (const DocBlock& b : list) {
    if (const WorkbookBlock* wb = b.sheet()) {
      for (const SheetView& v : wb->sheets) out.push_back(v.name);
    }
  }
}

bool has_view(const std::vector<DocBlock>& list, std::string_view name) {
  for (const DocBlock& b : list) {
    if (const WorkbookBlock* wb = b.sheet()) {
      for (const SheetView& v : wb->sheets) {
        if (v.name == name) return true;
      }
    }
  }
  return false;
}

}  // namespace

CompositeDocument CompositeDocument::new_empty() {
  Workbook workbook;
  // The shared sheets are released: a new document starts with no sheet.
  workbook.sheets.clear();
  workbook.active_sheet = 0;
  std::vector<DocBlock> blocks;
  blocks.push_back(DocBlock::paragraph(""));
  return from_workbook(std::move(blocks), std::move(workbook));
}

CompositeDocument CompositeDocument::from_workbook(std::vector<DocBlock> blocks, Workbook workbook) {
  CompositeDocument doc;
  doc.engine.options.user_name = std::string(kProductName);
  // The document's undo records hold the workbook: the engine keeps no
  // second history of it.
  doc.engine.keeps_undo_history = false;
  // The window is made the engine's own way, so it carries a document id, a
  // selection and a clean history like any other window; the workbook is
  // calculated once, there.
  install_read_workbook(doc.engine, std::move(workbook), std::nullopt, std::string(kProductName));
  WorkbookWindow& w = doc.window();
  w.sheet_selections.clear();
  w.set_selection({RangeRef::single({})}, CellRef{}, CellRef{});
  doc.blocks = std::move(blocks);
  doc.pages.push_back(Page{std::string(kFirstPageName), {}});
  doc.active_page = 0;
  return doc;
}

WorkbookWindow& CompositeDocument::window() {
  WorkbookWindow* w = engine.active_window();
  if (w == nullptr) no_workbook();
  return *w;
}

const WorkbookWindow& CompositeDocument::window() const {
  const WorkbookWindow* w = engine.active_window();
  if (w == nullptr) no_workbook();
  return *w;
}

std::optional<uint64_t> DocBlock::id() const noexcept {
  switch (kind()) {
    case Kind::Text: return std::get<TextBlock>(data).id;
    case Kind::Figure: return std::get<Figure>(data).id;
    case Kind::Word: return std::get<WordBlock>(data).id;
    case Kind::Sheet:
    case Kind::PageBreak: break;
  }
  return std::nullopt;
}

SharedBlocks::SharedBlocks(const std::vector<DocBlock>& blocks, const SharedBlocks* like) {
  items_.reserve(blocks.size());
  const std::size_t n = blocks.size(), m = like != nullptr ? like->size() : 0;
  // Built at the first block not found at its own place: an insertion or a
  // deletion moves the blocks after it.
  std::unordered_map<uint64_t, std::size_t> by_id;
  bool indexed = false;
  auto equal_at = [&](std::size_t j, const DocBlock& b) { return j < m && *like->items_[j] == b; };
  for (std::size_t i = 0; i < n; ++i) {
    const DocBlock& b = blocks[i];
    std::optional<std::size_t> found;
    if (equal_at(i, b)) {
      found = i;
    } else if (m > 0) {
      if (const std::optional<uint64_t> id = b.id()) {
        if (!indexed) {
          for (std::size_t j = 0; j < m; ++j)
            if (const std::optional<uint64_t> other = like->items_[j]->id()) by_id.emplace(*other, j);
          indexed = true;
        }
        if (auto it = by_id.find(*id); it != by_id.end() && equal_at(it->second, b)) found = it->second;
      } else if (i + m >= n && equal_at(i + m - n, b)) {
        found = i + m - n;
      }
    }
    items_.push_back(found ? like->items_[*found] : std::make_shared<const DocBlock>(b));
  }
}

std::vector<DocBlock> SharedBlocks::copy() const {
  std::vector<DocBlock> out;
  out.reserve(items_.size());
  for (const auto& b : items_) out.push_back(*b);
  return out;
}

DocSnapshot CompositeDocument::snapshot(const DocSnapshot* like) const {
  DocSnapshot snap{SharedBlocks(blocks, like != nullptr ? &like->blocks : nullptr), {}, window().workbook, active_page};
  snap.pages.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const SharedBlocks* same = like != nullptr && i < like->pages.size() ? &like->pages[i].blocks : nullptr;
    snap.pages.push_back(SnapshotPage{pages[i].name, SharedBlocks(pages[i].blocks, same)});
  }
  return snap;
}

void CompositeDocument::restore(DocSnapshot snap) {
  blocks = snap.blocks.copy();
  pages.clear();
  pages.reserve(snap.pages.size());
  for (SnapshotPage& p : snap.pages) pages.push_back(Page{std::move(p.name), p.blocks.copy()});
  active_page = snap.active_page;
  WorkbookWindow& w = window();
  w.workbook = std::move(snap.workbook);
  build_dependencies(w.calc, *w.workbook);
  ++w.version;
}

std::vector<Page> CompositeDocument::pages_with_current() const {
  std::vector<Page> out = pages;
  if (active_page < out.size()) out[active_page].blocks = blocks;
  return out;
}

std::vector<std::string> CompositeDocument::shown_sheet_names() const {
  std::vector<std::string> out;
  append_views(blocks, out);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i != active_page) append_views(pages[i].blocks, out);
  }
  return out;
}

std::optional<std::size_t> CompositeDocument::page_of_sheet(std::string_view name) const {
  if (has_view(blocks, name)) return active_page;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i != active_page && has_view(pages[i].blocks, name)) return i;
  }
  return std::nullopt;
}

void CompositeDocument::recalc_all() {
  WorkbookWindow& w = window();
  Workbook& wb = w.workbook_mut();
  recalculate_keeping_circular_results(w, wb, [&] { recalculate_workbook(w.calc, wb); });
  ++w.version;
}

}  // namespace tavix::doc
