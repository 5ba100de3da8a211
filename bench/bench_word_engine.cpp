// The editing engine: one dispatched command; one typed character on page
// 150 of the 300-page fixture with the relayout that follows; an edit that
// adds a line; 500 undo steps and the memory they hold on that fixture and
// on a heavy one (the same text with 600 footnotes, 300 comments and 3,000
// tracked changes); one undo and redo step; file.printPdf of pages
// "2-4,7" of the 300-page fixture, its layout already made (as in the open
// editor) and with the layout made first; the whole fixture to PDF, laid
// out and its pages painted on every core, untagged (as tavix-bench
// doc-pdf makes it) and tagged (as saving as PDF makes it).
//
// TAVIX_BENCH_SMOKE=1 runs a few steps so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/alloc_counter.h"
#include "bench/smoke.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_reading.h"
#include "word/pdf/pdf_export.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

const Document& fixture() {
  static const Document doc = [] {
    auto read = tavix::open_document_file(std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx", std::nullopt);
    if (!read) {
      std::fprintf(stderr, "%s\n", read.error().c_str());
      std::abort();
    }
    return std::move(read->document);
  }();
  return doc;
}

// The fixture with 600 footnotes, 300 comments and 3,000 tracked changes.
const Document& heavy_fixture() {
  static const Document doc = [] {
    Document d = fixture();
    CharProps props;
    for (std::uint32_t i = 0; i < 3000; ++i) d.revisions.push_back(Revision{i % 2 ? RevisionKind::insert : RevisionKind::remove, "Reviewer " + std::to_string(i % 7), "2026-01-05T09:03:07Z", std::nullopt});
    std::uint32_t notes = 0, comments = 0, marked = 0;
    for (std::size_t b = 0; b < d.body.size(); ++b) {
      Block& block = Block::make_mut(d.body[b]);
      Paragraph* p = block.para();
      if (!p || p->text.empty()) continue;
      if (notes < 600) {
        const std::uint32_t id = d.add_part_id(PartKind::footnote, BlockList{Block::shared(Paragraph::from_text("Nota a piè di pagina con un testo di qualche parola.", props))});
        InlineObject ref;
        ref.v = InlineObject::NoteRef{NoteKind::Footnote, id, {}};
        (void)p->insert_object(p->text.size(), std::move(ref), props);
        ++notes;
      }
      if (comments < 300 && b % 3 == 0) {
        const std::uint32_t id = d.add_part_id(PartKind::comment, BlockList{Block::shared(Paragraph::from_text("Un commento di revisione.", props))});
        d.comments[id] = Comment{"Reviewer", "R", "2026-01-05T09:03:07Z", std::nullopt, false, id, std::nullopt, std::nullopt};
        ++comments;
      }
      for (int k = 0; k < 2 && marked < 3000; ++k, ++marked) {
        const std::size_t len = p->text.size();
        if (len < 4) break;
        const std::uint32_t rev = marked;
        (void)p->format_range(k * len / 2, k * len / 2 + 1, [rev](CharProps& c) {
          if (rev % 2) c.ins = rev;
          else c.del = rev;
        });
      }
    }
    return d;
  }();
  return doc;
}

void put_caret_on_page(Session& s, std::uint64_t page) {
  auto layout = s.layout();
  for (std::uint32_t b = 0; b < s.document().body.size(); ++b) {
    const Pos pos = Pos::body_start_of_block(b, 0);
    if (!s.document().paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, page);
    if (box && box->page >= page) {
      s.set_selection(Selection::collapsed_at(pos));
      s.set_pointer_page(box->page);
      return;
    }
  }
}

void BM_DispatchCaretRight(benchmark::State& state) {
  Session s(Document::from_plain_text("una riga di testo\nun'altra riga"));
  for (auto _ : state) {
    auto r = s.execute("caret.right", JsonValue::object());
    benchmark::DoNotOptimize(r);
    if (s.selection().focus.off > 10) s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  }
}
BENCHMARK(BM_DispatchCaretRight);

void BM_DispatchTypeOnLongDocument(benchmark::State& state) {
  Session s(fixture());
  s.set_selection(
      Selection::collapsed_at(Pos::body_start_of_block(static_cast<std::uint32_t>(s.document().body.size() / 2), 0)));
  for (auto _ : state) {
    auto r = s.execute("text.insert", JsonValue{{"text", "a"}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DispatchTypeOnLongDocument)->Unit(benchmark::kMicrosecond);

// One command on page 150 of the long document and the layout after it,
// per pass (its arguments made afresh each time, as a caller makes them).
void edit_on_page_150(benchmark::State& state, const char* command, const JsonValue& args) {
  Session s(fixture());
  put_caret_on_page(s, smoke() ? 1 : 149);
  for (auto _ : state) {
    auto r = s.execute(command, JsonValue(args));
    auto layout = s.layout();
    benchmark::DoNotOptimize(layout);
    benchmark::DoNotOptimize(r);
  }
}

void BM_TypeOnPage150WithRelayout(benchmark::State& state) {
  edit_on_page_150(state, "text.insert", JsonValue{{"text", "a"}});
}
BENCHMARK(BM_TypeOnPage150WithRelayout)->Unit(benchmark::kMillisecond);

void BM_EditAddingALine(benchmark::State& state) { edit_on_page_150(state, "text.newParagraph", JsonValue::object()); }
BENCHMARK(BM_EditAddingALine)->Unit(benchmark::kMillisecond);

// 500 modifying commands in different paragraphs, each its own step.
void undo_memory(benchmark::State& state, const Document& doc) {
  const int steps = smoke() ? 5 : 500;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(doc);
    const long long before = tavix_bench::live_bytes.load();
    state.ResumeTiming();
    for (int i = 0; i < steps; ++i) {
      const auto block = static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) * 7919) % s->document().body.size());
      s->set_selection(Selection::collapsed_at(s->document().clamp_position(Pos::body_start_of_block(block, 0))));
      auto r = s->execute(i % 2 ? "text.newParagraph" : "text.delete", JsonValue::object());
      benchmark::DoNotOptimize(r);
    }
    state.PauseTiming();
    state.counters["undo_MB"] = static_cast<double>(tavix_bench::live_bytes.load() - before) / (1024.0 * 1024.0);
    state.counters["steps"] = static_cast<double>(s->undo().size());
    s.reset();
    state.ResumeTiming();
  }
}
void BM_UndoMemory300Pages(benchmark::State& state) { undo_memory(state, fixture()); }
void BM_UndoMemoryHeavy(benchmark::State& state) { undo_memory(state, heavy_fixture()); }
BENCHMARK(BM_UndoMemory300Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoMemoryHeavy)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoRedoStep(benchmark::State& state) {
  Session s(heavy_fixture());
  for (int i = 0; i < 20; ++i) {
    s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(static_cast<std::uint32_t>(i * 50), 0)));
    (void)s.execute("text.newParagraph", JsonValue::object());
  }
  bool undo = true;
  for (auto _ : state) {
    auto r = s.execute(undo ? "edit.undo" : "edit.redo", JsonValue::object());
    benchmark::DoNotOptimize(r);
    undo = !undo;
  }
}
BENCHMARK(BM_UndoRedoStep)->Unit(benchmark::kMicrosecond);

// Pages "2-4,7" printed to a PDF in a folder of the program's own; the
// counters give the pages and bytes of the file written.
struct PrintFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tavix-bench-print-" + std::to_string(::getpid()));
  PrintFolder() { std::filesystem::create_directories(path); }
  ~PrintFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

bool print_chosen_pages(benchmark::State& state, Session& s, const std::filesystem::path& out) {
  auto r = s.execute("file.printPdf", JsonValue{{"path", out.string()}, {"pages", "2-4,7"}});
  if (!r) {
    state.SkipWithError(r.error().display().c_str());
    return false;
  }
  state.counters["pages"] = static_cast<double>((*r)["pages"].get<std::uint64_t>());
  state.counters["bytes"] = static_cast<double>((*r)["bytes"].get<std::uint64_t>());
  return true;
}

void BM_PrintPdfChosenPages(benchmark::State& state) {
  PrintFolder folder;
  Session s(fixture());
  auto layout = s.layout();  // made before the first print, as the open editor has it
  benchmark::DoNotOptimize(layout);
  for (auto _ : state)
    if (!print_chosen_pages(state, s, folder.path / "pagine.pdf")) break;
}
BENCHMARK(BM_PrintPdfChosenPages)->Unit(benchmark::kMillisecond);

void BM_PrintPdfChosenPagesWithLayout(benchmark::State& state) {
  PrintFolder folder;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(fixture());
    state.ResumeTiming();
    if (!print_chosen_pages(state, *s, folder.path / "pagine.pdf")) break;
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrintPdfChosenPagesWithLayout)->Unit(benchmark::kMillisecond);

void BM_PdfWholeDocument(benchmark::State& state) {
  pdf::PdfExportOptions options;
  options.tagged = state.range(0) != 0;
  for (auto _ : state) {
    const auto bytes = pdf::export_document_pdf(fixture(), options);
    if (!bytes) {
      state.SkipWithError(bytes.error().display().c_str());
      break;
    }
    benchmark::DoNotOptimize(bytes->data());
    state.counters["bytes"] = static_cast<double>(bytes->size());
  }
}
BENCHMARK(BM_PdfWholeDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
