#include "src/doc/document.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "sheet/calc/graph_build.h"
#include "sheet/calc/recalc.h"
#include "sheet/engine/execute.h"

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
  // The window is made the engine's own way, so it carries a document id,
  // a selection and a clean history like any other window.
  if (!execute_command(doc.engine, "file.new", JsonValue::object())) no_workbook();
  WorkbookWindow& w = doc.window();
  auto shared = std::make_shared<Workbook>(std::move(workbook));
  w.calc = CalcState{};
  recalculate_workbook(w.calc, *shared);
  w.workbook = shared;
  w.saved_workbook = w.workbook;
  w.sheet_selections.clear();
  w.set_selection({RangeRef::single({})}, CellRef{}, CellRef{});
  w.title = std::string(kProductName);
  w.path.reset();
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

DocSnapshot CompositeDocument::snapshot() const {
  return DocSnapshot{blocks, pages, window().workbook, active_page};
}

void CompositeDocument::restore(DocSnapshot snap) {
  blocks = std::move(snap.blocks);
  pages = std::move(snap.pages);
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
  recalculate_workbook(w.calc, wb);
  ++w.version;
}

}  // namespace tavix::doc
