// tavix-bench: one command-line tool that measures what a user waits for
// (opening a workbook, recalculating it, one edit) on a file, so the engine
// and the peer programs are timed on the same files the same way.
//
//   tavix-bench recalc FILE [--csv OUT]
//       open FILE and recalculate it fully once; with --csv, write the first
//       sheet's values to OUT (numbers in shortest round-trip form).
//       {"ms", "load_ms", "recalc_ms", "peak_rss_kb"}
//   tavix-bench load FILE
//       read FILE into the model only.  {"ms", "peak_rss_kb"}
//   tavix-bench open FILE
//       open FILE of any kind the application opens (XLSX, CSV, ...) as the
//       `file.open` command does, window included.  {"ms", "peak_rss_kb"}
//   tavix-bench save IN OUT
//       open IN as `recalc` does (its formulas get their results), then save
//       it as XLSX to OUT (XLSM, XLTX, XLTM by OUT's extension). An OUT
//       ending in .pdf: IN (any kind `open` takes) printed to it, every
//       sheet, as the PDF export prints it.
//       {"ms", "load_ms" (reading and recalculating), "save_ms" (the package
//        built in memory and written), "bytes", "peak_rss_kb"}
//   tavix-bench edit FILE NAME=CELL ...
//       open and recalculate FILE, then for each case EDIT_REPS times (9 by
//       default) set CELL to its value + k + 1 (k = 0, 1, ...) through the
//       `cell.set` command, timed to the end of its recalculation.
//       {"ms", "<name>_ms" (median), "<name>_min_ms", "<name>_max_ms",
//        "<name>_changes" (formula cells the edit recalculated),
//        "<name>_cell", "peak_rss_kb"}
//   tavix-bench generate SHAPE N OUT
//       write a generated workbook of N rows as JSON rows: constants in
//       column A (row i holds i) and, except for `constants`, one formula
//       per row in column B. SHAPE: constants, independent (=A{i}*2+1),
//       running (=B{i-1}+A{i}), windows (=SUM(A{i}:A{i+99})), chain
//       (=B{i+1}+A{i}, the last row =A{N}: a chain read downwards, so an
//       edit of the last A reaches every formula).
//       SHAPE lookups instead: a table of N rows in columns A:E (keys 1..N
//       in A, shuffled; numbers in B:E) and, on the first N/10 rows (at
//       least one), a key in F and =VLOOKUP(F{i},$A$1:$E${N},3,FALSE) in G:
//       exact lookups of keys spread over the table.
//   tavix-bench doc-build N
//       build a word-processing document of N paragraphs of 80 characters
//       through the model's editing primitives (mixed runs, a list, a
//       100-row table every 1,000 paragraphs), then take 500 undo snapshots
//       with one typed character between each.
//       {"ms", "build_ms", "snapshots_ms", "doc_kb" (resident memory grown
//        while building), "snapshots_kb" (grown over the snapshots),
//        "peak_rss_kb", "paragraphs", "top_blocks", "words"}
//   tavix-bench doc-lines FILE WIDTH_PT [--font FAMILY] [--size PT]
//       lay out every paragraph of FILE at WIDTH_PT points of text width:
//       a Word file of any format doc-text reads (the body's paragraphs,
//       table cells' in reading order), or a .txt file of plain UTF-8
//       text, one paragraph a line; --font and --size set the text's font
//       in place of the document's.
//       {"paragraphs": [{"lines": ["text of line 1", ...], "heights": [...]}]}
//   tavix-bench doc-open FILE
//       read a document file of any format the document door reads (DOCX,
//       DOCM, DOTX, DOTM, Flat OPC, Word 97-2003 .doc, WordprocessingML 2003
//       .xml, the JSON form, text and the converters' formats) into the
//       word-processing model.  {"ms", "peak_rss_kb", "paragraphs", "warnings"}
//   tavix-bench doc-save IN OUT
//       open the spreadsheet IN as a new document showing its workbook, as
//       the window does; save it to OUT in its own JSON form as the window
//       does (written as it is made), write the same text made whole in
//       memory to OUT.held, and read OUT back.  {"open_ms", "save_ms",
//       "text_ms", "held_save_ms", "read_ms", "bytes", "save_peak_rss_kb",
//       "peak_rss_kb"}
//   tavix-bench doc-convert IN OUT
//       open IN with the reader its bytes and name choose (the document
//       door) and write it to OUT by OUT's extension through the same door
//       (.json: the document JSON form; .docx, .docm, .dotx, .dotm: a Word
//       package; .xml: WordprocessingML 2003; the converters' formats once
//       they write).
//       {"ms", "read_ms", "write_ms", "bytes" (written), "read_peak_rss_kb"
//        (the peak once IN is read), "peak_rss_kb", "warnings"}
//   tavix-bench doc-pages FILE
//       read a Word file and lay it out in pages.
//       {"ms" (layout alone), "pages", "sizes": [[w_pt, h_pt], ...],
//        "lines": [["line text", ...] per page]}: every line of every page
//        in reading order, header and footer first, footnotes last, as
//        the page shows it (list labels, field results, note marks,
//        equations' glyph texts); "line_boxes": [[[x, baseline_y], ...]
//        per page]: where each of those lines stands on its page.
//   tavix-bench doc-png FILE PAGE DPI OUT
//   tavix-bench doc-pdf FILE OUT
//       read a Word file, lay it out as it prints (without markup), render
//       page PAGE (from 1) at DPI dots per inch and write it to OUT as PNG.
//       {"ms" (layout and rendering), "peak_rss_kb", "pages", "width",
//        "height", "bytes" (of the PNG file)}
//   tavix-bench doc-scroll FILE [--keep-all]
//       (builds with the window) the Word editor's canvas scrolled through
//       a file one page a frame at 100 %, its page pictures kept under the
//       view's budget (--keep-all: all); see tavix_bench_doc_frame.h.
//   tavix-bench invoices-import PATH...
//       read received invoices (XML, P7M, ZIP, the portal's CSV list) as
//       "Importa ricevute" does into the register of a new document.
//       {"ms", "rows": [[cells of a register row as the sheet shows them], ...],
//        "errors": [...]}
//   tavix-bench invoice-xml FILE OUT
//       a workbook with the sheets DatiFattura and Righe written to OUT as
//       FatturaPA XML, as "Crea XML" writes it.
//       {"ms", "bytes", "file_name", "messages": [...]}
//   tavix-bench doc-text FILE
//       read a Word file and write its text as one JSON object: paragraphs
//       with style, heading level and list label, tables, notes, comments,
//       headers, footers, picture sizes and sections.
//   tavix-bench doc-ui IN SCRIPT [OUT]
//       doc-edit's script through the editor's command entry in the
//       headless window, with keys and typing; see bench/doc_ui.cpp.
//   tavix-bench doc-find FILE ARGS
//       the matches of edit.advancedFind with the JSON arguments ARGS over
//       the body of a Word file. {"ms", "count"}
//   tavix-bench doc-commands | doc-edit IN SCRIPT [OUT] | doc-type FILE N
//       [--page P] | doc-undo FILE N
//       the editing engine's command table, scripts, typing and undo
//       (bench/tavix_bench_doc_edit.cpp).
//   tavix-bench doc-proof FILE
//       read a Word file and check the spelling and grammar of every body
//       paragraph (table cells included) as the Word pages view marks them;
//       one JSON line per paragraph, in reading order:
//       {"paragraph": index, "marks": [{"kind": "spelling" or "grammar",
//        "start", "end" (byte offsets in the paragraph's text), "word"}]}
//   tavix-bench example [NAME]
//       build the example NAME of File ▸ Esempi as the menu opens it (NAME as
//       the menu shows it, with or without its symbol) and recalculate it
//       fully.  {"ms" (build and recalculation), "sheets", "cells" (stored
//       values and formulas), "error_cells": [["Sheet!A1", "#N/A"], ...]}.
//       Without NAME, the examples' names one a line, in menu order.
//   tavix-bench sql-sheets FILE QUERY
//       open a workbook file of any kind the program reads and run QUERY
//       over its sheets as the SQL query blocks do (each sheet a table).
//       {"ms" (tables built and filled, query run), "open_ms", "tables_ms"
//        (the sheets read into tables), "build_ms" (tables_ms and the
//        database filled), "query_ms" (the statement run and its rows
//        read), "truncated", "columns": [...], "rows": [[...], ...]}
//   tavix-bench source-import KIND HOST PORT DATABASE USER QUERY
//       import QUERY from a data source as the import job does (at most
//       20,000 rows); KIND sqlite (HOST is the file), mysql, sqlserver or
//       oracle; the password from TAVIX_SOURCE_PASSWORD, never an argument;
//       a PORT that is not a number from 0 to 65535 is an error.
//       {"ms", "truncated", "columns", "rows"}: values as the import writes
//       them into cells (numbers, texts, dates as serials, NULL as null).
//   tavix-bench commands SCRIPT
//       run the engine commands of SCRIPT, a JSON array of {"id", "params"},
//       in order on one engine (file.open, pivot.refresh, sheet.read,
//       file.saveAs, ...).  {"ms", "results": [{"result"} or {"error"}, ...]}
//       (exit status 1 when a step failed).
//
// FILE is the JSON rows form of one sheet (sheet/engine/rows_json.h), read
// the way a file reader reads a file. "ms" is the wall time of the whole
// subcommand; "peak_rss_kb" is the process's peak resident size, so the
// memory of a workbook is the difference against its constants-only twin.
// One JSON line goes to standard output; any failure is a message on
// standard error and a non-zero exit.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <thread>
#include <utility>
#include <vector>

#include "bench/process_usage.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/memory_reuse.h"
#include "sheet/engine/detail/rows_json.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/xlsx_writer.h"

#include "word/docbin/docbin.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/wordml2003_writer.h"
#include "word/docx/detail/read/docx_text_summary.h"
#include "word/fonts/fontdb.h"
#include "word/formats/document_reading.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"
#include "word/formats/entry_points.h"
#include "word/json/doc_json_records.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/flat_opc.h"
#include "word/docx/wml2003_reader.h"
#include "word/layout/layout.h"
#include "word/layout/pages.h"
#include "word/render/render.h"
#include "word/pdf/pdf_export.h"

#include <nlohmann/json.hpp>

#include "src/esempi/esempi.h"

#include "bench/app_type.h"
#include "bench/doc_file_save.h"
#include "bench/generated_workbooks.h"
#include "bench/invoice_commands.h"
#include "bench/tavix_bench_sources.h"
#include "bench/tavix_bench_doc_edit.h"
#include "bench/tavix_bench_doc_frame.h"
#include "bench/doc_dialog.h"
#include "bench/doc_icons.h"
#include "bench/tavix_bench_doc_find.h"
#include "bench/tavix_bench_failure.h"
#include "bench/tavix_bench_script.h"
#include "bench/word_documents.h"

namespace {

using namespace tavix;

using Clock = std::chrono::steady_clock;
using tavix_bench::peak_rss_kb;

constexpr std::string_view kUsage =
    "usage: tavix-bench recalc FILE [--csv OUT]\n"
    "       tavix-bench load FILE\n"
    "       tavix-bench open FILE\n"
    "       tavix-bench save IN OUT\n"
    "       tavix-bench edit FILE NAME=CELL ...   (EDIT_REPS edits per case, 9 by default)\n"
    "       tavix-bench generate constants|independent|running|windows|chain|lookups N OUT\n"
    "       tavix-bench doc-build N\n"
    "       tavix-bench doc-lines FILE WIDTH_PT [--font FAMILY] [--size PT]\n"
    "       tavix-bench doc-open FILE\n"
    "       tavix-bench doc-save IN OUT\n"
    "       tavix-bench doc-convert IN OUT\n"
    "       tavix-bench doc-pages FILE\n"
    "       tavix-bench doc-png FILE PAGE DPI OUT\n"
    "       tavix-bench doc-pdf FILE OUT\n"
    "       tavix-bench doc-scroll FILE [--keep-all]\n"
    "       tavix-bench doc-text FILE\n"
    "       tavix-bench doc-commands\n"
    "       tavix-bench doc-edit IN SCRIPT [OUT] [--read-root DIR] [--write-root DIR]\n"
    "       tavix-bench doc-type FILE N [--page P]\n"
    "       tavix-bench doc-undo FILE N\n"
    "       tavix-bench doc-frame FILE N [--pane NAME [--search WORD]]\n"
    "       tavix-bench doc-icons\n"
    "       tavix-bench doc-ui IN SCRIPT [OUT]\n"
    "       tavix-bench app-type FILE N [--page P] [--access]\n"
    "       tavix-bench doc-proof FILE\n"
    "       tavix-bench doc-find FILE ARGS\n"
    "       tavix-bench example [NAME]\n"
    "       tavix-bench invoices-import PATH...\n"
    "       tavix-bench invoice-xml FILE OUT\n"
    "       tavix-bench sql-sheets FILE QUERY\n"
    "       tavix-bench source-import sqlite|mysql|sqlserver|oracle HOST PORT DATABASE USER QUERY\n"
    "           (the password from TAVIX_SOURCE_PASSWORD; for sqlite HOST is the file)\n"
    "       tavix-bench commands SCRIPT\n";

using tavix::bench::fail_command;
using tavix::bench::kFailed;

using Status = std::expected<void, std::string>;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Shortest text that reads back as the same double.
void append_number(std::string& out, double d) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void append_millis(std::string& out, double ms) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 3);
  out.append(buf, r.ptr);
}

void append_integer(std::string& out, uint64_t n) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// One JSON line with keys in the order they were added. Keys and text
// values are the tool's own or checked to need no escaping.
class ResultLine {
public:
  void millis(std::string_view key, double ms) { append_millis(begin(key), ms); }
  void integer(std::string_view key, uint64_t n) { append_integer(begin(key), n); }
  void text(std::string_view key, std::string_view value) {
    std::string& out = begin(key);
    out.push_back('"');
    out.append(value);
    out.push_back('"');
  }
  // The other line's entries after this one's.
  void append(const ResultLine& other) {
    if (other.body_.empty()) return;
    if (!body_.empty()) body_.append(", ");
    body_.append(other.body_);
  }
  void print() const {
    const std::string line = "{" + body_ + "}\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }

private:
  std::string& begin(std::string_view key) {
    if (!body_.empty()) body_.append(", ");
    body_.append("\"").append(key).append("\": ");
    return body_;
  }
  std::string body_;
};

// The whole file as read-only memory mapped from the page cache: the bytes
// the parser reads are the cached file's own pages, not a copy into fresh
// memory, whose first touches cost more than the parse on a large file.
class MappedFile {
public:
  MappedFile() noexcept = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
        released_(std::exchange(o.released_, 0)) {}
  ~MappedFile() {
    if (data_) ::munmap(data_, size_);
  }

  static std::expected<MappedFile, std::string> open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected("cannot open " + path + ": " + std::strerror(errno));
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return std::unexpected(path + " is not a regular file");
    }
    MappedFile file;
    if (info.st_size > 0) {
      void* p = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) {
        const int err = errno;
        ::close(fd);
        return std::unexpected("cannot read " + path + ": " + std::strerror(err));
      }
      (void)::madvise(p, std::size_t(info.st_size), MADV_SEQUENTIAL);
      file.data_ = p;
      file.size_ = std::size_t(info.st_size);
    }
    ::close(fd);
    return file;
  }

  std::string_view bytes() const noexcept { return {static_cast<const char*>(data_), size_}; }

  // The whole pages before `end` leave the process (the page cache keeps
  // them; a later read of them faults them in again, unchanged): a reader
  // that is done with them keeps no more of the file resident than the
  // part it is reading.
  void release_before(std::size_t end) noexcept {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t upto = std::min(end, size_) / page * page;
    if (upto <= released_) return;
    (void)::madvise(static_cast<char*>(data_) + released_, upto - released_, MADV_DONTNEED);
    released_ = upto;
  }

private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;  // whole pages from the start already let go
};

// A file written beside its final name and renamed over it only when every
// byte was written, so a failed run never leaves a half-written file under
// the name asked for.
class OutFile {
public:
  explicit OutFile(std::string path) : path_(std::move(path)), temp_(path_ + ".part") {
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
  }
  ~OutFile() {
    if (file_) {
      std::fclose(file_);
      std::remove(temp_.c_str());
    }
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Appends to a buffer that goes out in large writes.
  std::string& buffer() { return buffer_; }
  void flush_if_full() {
    if (buffer_.size() >= (1u << 20)) flush();
  }

  Status close() {
    flush();
    if (!file_) return std::unexpected(error_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || !error_.empty()) {
      std::remove(temp_.c_str());
      return std::unexpected(error_.empty() ? "cannot write " + temp_ : error_);
    }
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
      const std::string message = "cannot rename " + temp_ + " to " + path_ + ": " + std::strerror(errno);
      std::remove(temp_.c_str());
      return std::unexpected(message);
    }
    return {};
  }

private:
  void flush() {
    if (file_ && error_.empty() && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      error_ = "cannot write " + temp_ + ": " + std::strerror(errno);
    }
    buffer_.clear();
  }

  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::string error_;
};

// Bytes written to a file as a whole (through OutFile: nothing half written
// stays under the name).
Status write_whole_file(const std::string& path, std::string_view bytes) {
  OutFile out(path);
  out.buffer().assign(bytes);
  return out.close();
}

// Writes `bytes` to `path`; a failure is told on stderr.
bool write_file_or_report(const std::string& path, std::string_view bytes) {
  if (Status written = write_whole_file(path, bytes); !written) {
    std::fprintf(stderr, "tavix-bench: %s\n", written.error().c_str());
    return false;
  }
  return true;
}

std::string_view as_chars(const std::vector<std::uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Laid out as the PDF export lays out a document: without markup.
word::layout::LayoutOptions printed_layout_options(const std::string& path) {
  word::layout::LayoutOptions options;
  options.hide_markup = true;
  options.file_name = std::filesystem::path(path).filename().string();
  return options;
}

// Reads FILE into a workbook; the file's pages are let go behind the reader
// and the rest before the workbook is returned, so they are not counted in
// what the model keeps.
std::expected<Workbook, std::string> load_workbook(const std::string& path) {
  auto file = MappedFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  auto workbook = read_rows_json(file->bytes(), true, [&](std::size_t end) { file->release_before(end); });
  if (!workbook) return std::unexpected(path + ": " + workbook.error());
  return workbook;
}

// Loads FILE and opens it as the engine opens a file: a new window, whose
// creation recalculates the whole workbook.
struct Opened {
  double load_ms = 0;
  double recalc_ms = 0;
};
std::expected<Opened, std::string> open_workbook(EngineState& engine, const std::string& path) {
  Opened times;
  const Clock::time_point start = Clock::now();
  auto workbook = load_workbook(path);
  if (!workbook) return std::unexpected(std::move(workbook.error()));
  times.load_ms = ms_since(start);
  const Clock::time_point opened = Clock::now();
  engine.install_window(new_workbook_window(std::move(*workbook), path, path));
  times.recalc_ms = ms_since(opened);
  return times;
}

void append_csv_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty: return;
    case ValueKind::Number: append_number(out, value.as_number()); return;
    case ValueKind::Bool: out.append(value.as_bool() ? "TRUE" : "FALSE"); return;
    case ValueKind::Error: out.append(error_literal(value.as_error())); return;
    case ValueKind::Text: break;
    case ValueKind::Array: append_csv_value(out, value.scalar_copy()); return;
  }
  const std::string_view text = value.as_text();
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// The first sheet's shown values from A1 to the end of its used range, one
// line per row.
Status write_csv(const Workbook& workbook, const std::string& path) {
  OutFile out(path);
  const Sheet* sheet = workbook.sheet(0);
  if (const std::optional<RangeRef> used = sheet ? sheet->used_range() : std::nullopt) {
    for (uint32_t row = 0; row <= used->end.row; ++row) {
      std::string& line = out.buffer();
      for (uint32_t col = 0; col <= used->end.col; ++col) {
        if (col > 0) line.push_back(',');
        append_csv_value(line, sheet->value_at(row, col));
      }
      line.push_back('\n');
      out.flush_if_full();
    }
  }
  return out.close();
}

int recalc_command(const std::vector<std::string>& args) {
  std::optional<std::string> csv;
  if (args.size() == 3 && args[1] == "--csv") {
    csv = args[2];
  } else if (args.size() != 1) {
    return -1;
  }
  keep_freed_memory_for_reuse();
  const Clock::time_point start = Clock::now();
  EngineState engine;
  auto times = open_workbook(engine, args[0]);
  if (!times) return fail_command(times.error());
  if (csv) {
    if (Status written = write_csv(*engine.active_window()->workbook, *csv); !written) return fail_command(written.error());
  }
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.millis("load_ms", times->load_ms);
  result.millis("recalc_ms", times->recalc_ms);
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.print();
  return 0;
}

// The line of `load` and `open`: the wall time since `start` and the peak.
int print_time_and_peak(Clock::time_point start) {
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.print();
  return 0;
}

int load_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  const Clock::time_point start = Clock::now();
  auto workbook = load_workbook(args[0]);
  if (!workbook) return fail_command(workbook.error());
  return print_time_and_peak(start);
}

// Builds with a leak check free everything before the end; the others may
// leave what the process holds to its end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

int open_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  const Clock::time_point start = Clock::now();
  auto engine = std::make_unique<EngineState>();
  auto opened = execute_command(*engine, "file.open", {{"path", args[0]}});
  if (!opened) return fail_command(args[0] + ": " + opened.error());
  const int status = print_time_and_peak(start);
  // Nothing is saved and the engine holds nothing to write back, so the
  // process ends as soon as its line is out: the workbook (freeing a sheet
  // of two million cells block by block cost some 48 million instructions
  // on one thread) and the engine's idle recalculation threads (woken and
  // joined one by one by the destructors at exit) go with it.
  if (!kLeakChecked) {
    (void)engine.release();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

// IN opened as `open` opens it, every sheet printed to OUT as the PDF
// export prints it, charts and pictures with them.
int save_pdf_command(const std::vector<std::string>& args) {
  const Clock::time_point start = Clock::now();
  EngineState engine;
  if (auto opened = execute_command(engine, "file.open", {{"path", args[0]}}); !opened) {
    return fail_command(args[0] + ": " + opened.error());
  }
  const Clock::time_point saving = Clock::now();
  if (auto printed = execute_command(engine, "file.exportPdf", {{"path", args[1]}, {"sheets", "all"}}); !printed) {
    return fail_command(args[1] + ": " + printed.error());
  }
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(args[1], ec);
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.millis("load_ms", ms_since(start) - ms_since(saving));
  result.millis("save_ms", ms_since(saving));
  result.integer("bytes", ec ? 0 : uint64_t(size));
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.print();
  return 0;
}

int save_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  if (path_extension_lower(args[1]) == "pdf") return save_pdf_command(args);
  const Clock::time_point start = Clock::now();
  EngineState engine;
  auto times = open_workbook(engine, args[0]);
  if (!times) return fail_command(times.error());
  const Clock::time_point saving = Clock::now();
  auto bytes = write_xlsx(*engine.active_window()->workbook, workbook_flavour_from_extension(args[1]));
  if (!bytes) return fail_command(spreadsheet_file_error_message(bytes.error()));
  const uint64_t size = bytes->size();
  OutFile out(args[1]);
  out.buffer() = std::move(*bytes);
  if (Status written = out.close(); !written) return fail_command(written.error());
  const double save_ms = ms_since(saving);
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.millis("load_ms", times->load_ms + times->recalc_ms);
  result.millis("save_ms", save_ms);
  result.integer("bytes", size);
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.print();
  return 0;
}

struct EditCase {
  std::string name;
  CellRef cell;
};

// NAME=CELL; a name is letters, digits and "_" so it can stand in a JSON key
// unescaped.
std::expected<EditCase, std::string> parse_edit_case(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos || eq == 0) return std::unexpected("expected NAME=CELL, got `" + std::string(arg) + "`");
  const std::string_view name = arg.substr(0, eq);
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return std::unexpected("a case name is letters, digits and `_`: `" + std::string(name) + "`");
  }
  const std::optional<CellRef> cell = parse_cell_ref(arg.substr(eq + 1));
  if (!cell) return std::unexpected("not a cell of the first sheet: `" + std::string(arg.substr(eq + 1)) + "`");
  return EditCase{std::string(name), *cell};
}

std::expected<int, std::string> edit_reps() {
  const char* env = std::getenv("EDIT_REPS");
  if (!env || !*env) return 9;
  int reps = 0;
  const std::string_view text = env;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), reps);
  if (ec != std::errc() || end != text.data() + text.size() || reps < 1 || reps > 1'000'000) {
    return std::unexpected("EDIT_REPS must be a whole number from 1 to 1000000, not `" + std::string(text) + "`");
  }
  return reps;
}

double median(std::vector<double> sorted) {
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

int edit_command(const std::vector<std::string>& args) {
  if (args.size() < 2) return -1;
  std::vector<EditCase> cases;
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto c = parse_edit_case(args[i]);
    if (c && std::any_of(cases.begin(), cases.end(), [&](const EditCase& e) { return e.name == c->name; })) {
      c = std::unexpected("the case name `" + c->name + "` is given twice");
    }
    if (!c) return fail_command(c.error());
    cases.push_back(std::move(*c));
  }
  const auto reps = edit_reps();
  if (!reps) return fail_command(reps.error());

  const Clock::time_point start = Clock::now();
  EngineState engine;
  if (auto opened = open_workbook(engine, args[0]); !opened) return fail_command(opened.error());
  ResultLine result;
  for (const EditCase& c : cases) {
    const WorkbookWindow& window = *engine.active_window();
    const Value current = window.workbook->sheet(0)->value_at(c.cell.row, c.cell.col);
    if (!current.is_empty() && !current.is_number()) {
      std::fprintf(stderr, "tavix-bench: %s holds no number to add to\n", c.cell.to_a1().c_str());
      return kFailed;
    }
    const double base = current.is_number() ? current.as_number() : 0.0;
    std::vector<double> times;
    uint64_t changes = 0;
    for (int k = 0; k < *reps; ++k) {
      std::string input;
      append_number(input, base + k + 1);
      JsonValue params = {{"cell", c.cell.to_a1()}, {"input", input}};
      const Clock::time_point t = Clock::now();
      const CommandResult r = execute_command(engine, "cell.set", std::move(params));
      times.push_back(ms_since(t));
      if (!r) {
        std::fprintf(stderr, "tavix-bench: cell.set %s: %s\n", c.cell.to_a1().c_str(), r.error().c_str());
        return kFailed;
      }
      changes = engine.active_window()->calc.last_eval_count;
    }
    std::sort(times.begin(), times.end());
    result.millis(c.name + "_ms", median(times));
    result.millis(c.name + "_min_ms", times.front());
    result.millis(c.name + "_max_ms", times.back());
    result.integer(c.name + "_changes", changes);
    result.text(c.name + "_cell", c.cell.to_a1());
  }
  ResultLine line;
  line.millis("ms", ms_since(start));
  line.append(result);
  line.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  line.print();
  return 0;
}

// The `lookups` shape's row i of n (1-based): a key table in A:E, and on
// the first n/10 rows a key to find in F and its exact VLOOKUP in G. The
// keys are 1..n shuffled (row times 7919, a prime, modulo n, which is a
// permutation unless 7919 divides n; then they stay in order).
void append_lookup_row(std::string& line, uint32_t i, uint32_t n, uint32_t lookups) {
  const auto key_of = [&](uint64_t row) { return n % 7919 == 0 ? row : (row * 7919) % n + 1; };
  append_integer(line, key_of(i));
  line.append(", ");
  append_integer(line, uint64_t(i) * 2);
  line.append(", ");
  append_integer(line, uint64_t(i) * 3);
  line.append(", ");
  append_integer(line, i % 97);
  line.append(", ");
  append_integer(line, uint64_t(i) * 5);
  if (i > lookups) return;
  line.append(", ");
  append_integer(line, key_of((uint64_t(i) * 10) % n + 1));
  line.append(", \"=VLOOKUP(F");
  append_integer(line, i);
  line.append(",$A$1:$E$");
  append_integer(line, n);
  line.append(",3,FALSE)\"");
}

// Rows 1..n: i in column A and, unless the shape is constants-only, the
// shape's formula of row i in column B (the lookups shape: its own rows).
int generate_command(const std::vector<std::string>& args) {
  if (args.size() != 3) return -1;
  enum class Kind { Constants, Independent, Running, Windows, Chain, Lookups };
  Kind kind;
  const std::string& shape = args[0];
  if (shape == "constants") kind = Kind::Constants;
  else if (shape == "independent") kind = Kind::Independent;
  else if (shape == "running") kind = Kind::Running;
  else if (shape == "windows") kind = Kind::Windows;
  else if (shape == "chain") kind = Kind::Chain;
  else if (shape == "lookups") kind = Kind::Lookups;
  else {
    std::fprintf(stderr, "tavix-bench: unknown shape `%s`\n", shape.c_str());
    return kFailed;
  }
  uint32_t n = 0;
  const std::string& count = args[1];
  const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
  if (ec != std::errc() || end != count.data() + count.size() || n < 1 || n > kRowCount) {
    std::fprintf(stderr, "tavix-bench: N must be a whole number from 1 to %u, not `%s`\n", kRowCount,
                 count.c_str());
    return kFailed;
  }

  OutFile out(args[2]);
  out.buffer().append("{\"rows\": [\n");
  for (uint32_t i = 1; i <= n; ++i) {
    std::string& line = out.buffer();
    line.push_back('[');
    if (kind == Kind::Lookups) {
      append_lookup_row(line, i, n, std::max<uint32_t>(n / 10, 1));
      line.append(i < n ? "],\n" : "]\n");
      out.flush_if_full();
      continue;
    }
    append_integer(line, i);
    if (kind != Kind::Constants) {
      line.append(", \"");
      switch (kind) {
        case Kind::Independent: line.append(tavix_bench::formula_text(tavix_bench::Shape::Independent, i)); break;
        case Kind::Running: line.append(tavix_bench::formula_text(tavix_bench::Shape::Running, i)); break;
        case Kind::Windows: line.append(tavix_bench::formula_text(tavix_bench::Shape::Windows, i)); break;
        case Kind::Chain:
          line.append("=");
          if (i < n) {
            line.append("B");
            append_integer(line, i + 1);
            line.append("+");
          }
          line.append("A");
          append_integer(line, i);
          break;
        case Kind::Constants:
        case Kind::Lookups: break;
      }
      line.push_back('"');
    }
    line.append(i < n ? "],\n" : "]\n");
    out.flush_if_full();
  }
  out.buffer().append("]}\n");
  if (Status written = out.close(); !written) return fail_command(written.error());
  return 0;
}

// The resident size now, in kilobytes (0 when /proc cannot tell).
uint64_t rss_kb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  char buf[128] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const std::string_view text(buf, n);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::size_t end = text.find(' ', space + 1);
  uint64_t pages = 0;
  const std::string_view field = text.substr(space + 1, end == std::string_view::npos ? end : end - space - 1);
  if (std::from_chars(field.data(), field.data() + field.size(), pages).ec != std::errc()) return 0;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

int doc_build_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  uint64_t n = 0;
  const std::string& text = args[0];
  if (std::from_chars(text.data(), text.data() + text.size(), n).ec != std::errc() || n == 0 || n > 10'000'000) {
    std::fprintf(stderr, "tavix-bench: doc-build wants a paragraph count from 1 to 10000000, not `%s`\n", text.c_str());
    return kFailed;
  }
  const Clock::time_point start = Clock::now();
  const uint64_t rss_before = rss_kb();
  word::Document doc;
  if (!tavix_bench::build_word_document(doc, n)) {
    std::fprintf(stderr, "tavix-bench: an edit of the document failed\n");
    return kFailed;
  }
  const double build_ms = ms_since(start);
  const uint64_t rss_built = rss_kb();
  const Clock::time_point snap_start = Clock::now();
  std::vector<word::Document> undo;
  undo.reserve(500);
  for (uint64_t i = 0; i < 500; ++i) {
    undo.push_back(doc);
    if (!tavix_bench::snapshot_edit(doc, i)) {
      std::fprintf(stderr, "tavix-bench: an edit of the document failed\n");
      return kFailed;
    }
  }
  const double snapshots_ms = ms_since(snap_start);
  const uint64_t rss_snapshots = rss_kb();
  const uint64_t words = doc.body_word_count();
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.millis("build_ms", build_ms);
  result.millis("snapshots_ms", snapshots_ms);
  result.integer("doc_kb", rss_built > rss_before ? rss_built - rss_before : 0);
  result.integer("snapshots_kb", rss_snapshots > rss_built ? rss_snapshots - rss_built : 0);
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.integer("paragraphs", doc.body_paragraph_count());
  result.integer("top_blocks", doc.body.size());
  result.integer("words", words);
  result.print();
  return 0;
}

std::expected<word::Document, std::string> read_word_file(const std::string& path, DocxReadLog& log);
std::optional<word::Document> read_word_file_or_report(const std::string& path, DocxReadLog& log);
std::string lower_extension(std::string_view name);

// The paragraphs of a block list in reading order, table cells' too.
void collect_paragraphs(const word::BlockList& blocks, std::vector<const word::Paragraph*>& out) {
  for (const auto& block : blocks) {
    if (const word::Paragraph* p = block->para()) {
      out.push_back(p);
    } else if (const word::Table* t = block->table()) {
      for (const auto& row : t->rows) {
        for (const auto& cell : row.cells) collect_paragraphs(cell.blocks, out);
      }
    }
  }
}

int doc_lines_command(const std::vector<std::string>& args) {
  if (args.size() < 2) return -1;
  double width = 0;
  const std::string& w = args[1];
  if (std::from_chars(w.data(), w.data() + w.size(), width).ec != std::errc() || !(width > 0) || width > 100000) {
    std::fprintf(stderr, "tavix-bench: doc-lines wants a text width in points above 0, not `%s`\n", w.c_str());
    return kFailed;
  }
  std::optional<std::string> font;
  std::optional<float> size;
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return -1;
    if (args[i] == "--font") {
      font = args[i + 1];
    } else if (args[i] == "--size") {
      double v = 0;
      const std::string& t = args[i + 1];
      if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc() || !(v >= 1 && v <= 1638)) {
        std::fprintf(stderr, "tavix-bench: doc-lines wants a font size from 1 to 1638, not `%s`\n", t.c_str());
        return kFailed;
      }
      size = float(v);
    } else {
      return -1;
    }
  }
  word::Document doc;
  if (lower_extension(args[0]) == "txt") {
    auto file = MappedFile::open(args[0]);
    if (!file) return fail_command(file.error());
    doc = word::Document::from_plain_text(file->bytes());
  } else {
    DocxReadLog log;
    auto read = read_word_file_or_report(args[0], log);
    if (!read) return kFailed;
    doc = std::move(*read);
  }
  word::layout::ParaLayoutContext context;
  context.document = &doc;
  context.width = float(width);
  std::vector<const word::Paragraph*> body;
  collect_paragraphs(doc.body, body);
  nlohmann::ordered_json paragraphs = nlohmann::ordered_json::array();
  for (const word::Paragraph* p : body) {
    word::Paragraph para = *p;
    if (font || size) {
      for (auto& r : para.runs) {
        if (font) r.props.mut().font = *font;
        if (size) r.props.mut().size = *size;
      }
      if (font) para.mark.mut().font = *font;
      if (size) para.mark.mut().size = *size;
    }
    const auto layout = word::layout::layout_paragraph(para, context);
    nlohmann::ordered_json lines = nlohmann::ordered_json::array(), heights = nlohmann::ordered_json::array();
    for (const auto& line : layout.lines) {
      if (line.start > para.text.size() || line.stop > para.text.size() || line.stop < line.start) continue;
      lines.push_back(para.text.substr(line.start, line.stop - line.start));
      heights.push_back(double(line.height));
    }
    paragraphs.push_back({{"lines", std::move(lines)}, {"heights", std::move(heights)}});
  }
  nlohmann::ordered_json out;
  out["paragraphs"] = std::move(paragraphs);
  const std::string text = out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// A document file of any format, read by the document door; the reader's
// warnings land in `log`.
std::expected<word::Document, std::string> read_word_file(const std::string& path, DocxReadLog& log) {
  auto read = read_document_file(path);
  if (!read) return std::unexpected(std::move(read.error().text));
  log.warnings = std::move(read->warnings);
  word::render::register_document_fonts(read->document);  // the fonts the file carries
  return std::move(read->document);
}

// The same, the failure reported on the standard error.
std::optional<word::Document> read_word_file_or_report(const std::string& path, DocxReadLog& log) {
  auto doc = read_word_file(path, log);
  if (!doc) {
    std::fprintf(stderr, "tavix-bench: %s\n", doc.error().c_str());
    return std::nullopt;
  }
  return std::move(*doc);
}

// The text a line of a laid-out page shows, as it is painted: the list
// label on the paragraph's first line, field results and note marks where
// the paragraph text holds their codes or markers, an equation as the
// texts of its glyphs, an automatic hyphen at the end.
std::string page_line_text(const word::Document& doc, const word::layout::LinesItem& item, std::uint64_t line) {
  using word::layout::ClusterKind;
  const word::Paragraph* p = doc.paragraph_at_path(item.story, item.path);
  if (!p || !item.para || line >= item.para->lines.size()) return {};
  const word::layout::ParaLayout& L = *item.para;
  const auto& l = L.lines[line];
  std::string out;
  if (L.label) {
    // A label stands on the line after a first line of page breaks only.
    std::uint64_t label_line = 0;
    if (L.lines.size() > 1 && L.lines[0].end == word::layout::LineEnd::PageBreak) {
      bool only_breaks = true;
      for (auto k = L.lines[0].c0; k < L.lines[0].c1 && k < L.clusters.size(); ++k)
        if (L.clusters[k].kind != ClusterKind::PageBreak && L.clusters[k].kind != ClusterKind::Marker)
          only_breaks = false;
      if (only_breaks) label_line = 1;
    }
    if (line == label_line && !L.label->text.empty()) out += L.label->text + "\t";
  }
  const auto append = [&out](std::string_view text) {
    for (unsigned char c : text)
      if (c >= 0x20 || c == '\t') out += char(c);
  };
  for (auto k = l.c0; k < l.c1 && k < L.clusters.size(); ++k) {
    const auto& c = L.clusters[k];
    const auto shown = std::lower_bound(L.shown.begin(), L.shown.end(), k,
                                        [](const word::layout::AtomicText& a, std::uint64_t v) { return a.cluster < v; });
    if ((c.kind == ClusterKind::Text || c.kind == ClusterKind::Space) && shown != L.shown.end() &&
        shown->cluster == k) {
      append(shown->text);
    } else if (c.kind == ClusterKind::Object) {
      for (const auto& [object, equation] : L.maths)
        if (object == c.object && equation)
          for (const auto& mi : equation->items)
            if (mi.kind == word::layout::MathItem::Kind::Glyphs && !mi.placeholder) append(mi.text);
    } else if (c.kind == ClusterKind::Text || c.kind == ClusterKind::Space || c.kind == ClusterKind::Tab) {
      if (c.start <= c.end && c.end <= p->text.size()) append(std::string_view(p->text).substr(c.start, c.end - c.start));
    }
  }
  if (l.hyphen) out += "-";
  // Markers that stand as U+FFFC in the text.
  for (std::size_t k; (k = out.find("\xEF\xBF\xBC")) != std::string::npos;) out.erase(k, 3);
  return out;
}

int doc_pages_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  DocxReadLog log;
  auto doc = read_word_file_or_report(args[0], log);
  if (!doc) return kFailed;
  word::layout::LayoutCache cache;
  const Clock::time_point start = Clock::now();
  const auto layout = word::layout::layout_document(*doc, cache, {});
  const double ms = ms_since(start);
  nlohmann::ordered_json sizes = nlohmann::ordered_json::array(), pages = nlohmann::ordered_json::array();
  nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
  for (const auto& page : layout.pages) {
    sizes.push_back({double(page.width), double(page.height)});
    nlohmann::ordered_json lines = nlohmann::ordered_json::array(), page_boxes = nlohmann::ordered_json::array();
    for (const auto* list : {&page.header_items, &page.footer_items, &page.items})
      for (const auto& block : *list)
        if (const auto* item = block.as<word::layout::LinesItem>())
          for (std::uint64_t l = item->l0; l < item->l1 && item->para && l < item->para->lines.size(); ++l) {
            lines.push_back(page_line_text(*doc, *item, l));
            // Where the line stands: the x of its first cluster and its baseline.
            const auto& line = item->para->lines[l];
            const float x = item->x + (line.xs.empty() ? line.left : line.xs.front());
            const float y = item->y + (line.baseline - item->para->lines[item->l0].top);
            page_boxes.push_back({double(x), double(y)});
          }
    pages.push_back(std::move(lines));
    boxes.push_back(std::move(page_boxes));
  }
  nlohmann::ordered_json out;
  out["ms"] = ms;
  out["pages"] = layout.pages.size();
  out["sizes"] = std::move(sizes);
  out["lines"] = std::move(pages);
  out["line_boxes"] = std::move(boxes);
  const std::string text = out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

int doc_png_command(const std::vector<std::string>& args) {
  if (args.size() != 4) return -1;
  std::uint64_t page_number = 0;
  double dpi = 0;
  const std::string& page_text = args[1];
  const std::string& dpi_text = args[2];
  const auto pr = std::from_chars(page_text.data(), page_text.data() + page_text.size(), page_number);
  const auto dr = std::from_chars(dpi_text.data(), dpi_text.data() + dpi_text.size(), dpi);
  if (pr.ec != std::errc() || pr.ptr != page_text.data() + page_text.size() || page_number == 0) {
    std::fprintf(stderr, "tavix-bench: PAGE must be a page number from 1, not '%s'\n", page_text.c_str());
    return kFailed;
  }
  if (dr.ec != std::errc() || dr.ptr != dpi_text.data() + dpi_text.size() || !(dpi > 0) || dpi > 2400) {
    std::fprintf(stderr, "tavix-bench: DPI must be a number above 0 and at most 2400, not '%s'\n", dpi_text.c_str());
    return kFailed;
  }
  DocxReadLog log;
  auto doc = read_word_file_or_report(args[0], log);
  if (!doc) return kFailed;
  const Clock::time_point start = Clock::now();
  // Laid out as the PDF export lays it out, so the picture is the printed
  // page.
  const word::layout::LayoutOptions options = printed_layout_options(args[0]);
  word::layout::LayoutCache cache;
  const auto layout = word::layout::layout_document(*doc, cache, options);
  if (page_number > layout.pages.size()) {
    std::fprintf(stderr, "tavix-bench: %s has %zu pages, no page %llu\n", args[0].c_str(), layout.pages.size(),
                 static_cast<unsigned long long>(page_number));
    return kFailed;
  }
  word::layout::RenderOptions printed;
  printed.show_markup = false;  // as the PDF export draws it
  const auto pixmap = word::render::render_page_scaled(*doc, layout.pages[page_number - 1], printed, float(dpi / 72.0));
  const std::vector<std::uint8_t> png = word::render::pixmap_to_png(pixmap);
  const double ms = ms_since(start);
  if (png.empty()) {
    std::fprintf(stderr, "tavix-bench: the page could not be encoded as PNG\n");
    return kFailed;
  }
  if (!write_file_or_report(args[3], as_chars(png))) return kFailed;
  ResultLine result;
  result.millis("ms", ms);
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.integer("pages", layout.pages.size());
  result.integer("width", pixmap.width);
  result.integer("height", pixmap.height);
  result.integer("bytes", png.size());
  result.print();
  return 0;
}

// The whole road of a print to PDF: read, lay out, write the PDF with
// embedded font subsets, and the file written; the heap set up as the
// program sets it at start.
int doc_pdf_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  keep_freed_memory_for_reuse();
  const Clock::time_point start = Clock::now();
  // The font database is made and the system fonts found while the file is
  // read: layout needs both, the reading neither.
  std::jthread fonts_found([] { word::fonts::font_database()->ensure_catalog(); });
  DocxReadLog log;
  auto doc = read_word_file_or_report(args[0], log);
  if (!doc) return kFailed;
  fonts_found.join();
  const double read_ms = ms_since(start);
  word::layout::LayoutOptions options = printed_layout_options(args[0]);
  options.paragraphs_ahead = true;
  word::layout::LayoutCache cache;
  const auto layout = word::layout::layout_document(*doc, cache, options);
  const double layout_ms = ms_since(start) - read_ms;
  const auto pdf = word::pdf::export_laid_out_pdf(*doc, layout, {});
  const double pdf_ms = ms_since(start) - read_ms - layout_ms;
  if (!pdf) return fail_command(pdf.error().display());
  if (!write_file_or_report(args[1], *pdf)) return kFailed;
  const double ms = ms_since(start);
  ResultLine result;
  result.millis("ms", ms);
  // Where the time went: reading, laying out, writing the PDF.
  result.millis("read_ms", read_ms);
  result.millis("layout_ms", layout_ms);
  result.millis("pdf_ms", pdf_ms);
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.integer("pages", layout.pages.size());
  result.integer("bytes", pdf->size());
  result.print();
  return 0;
}

// ---- doc-scroll: the Word pages view scrolled through a file ----

int doc_open_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  const Clock::time_point start = Clock::now();
  DocxReadLog log;
  auto doc = read_word_file_or_report(args[0], log);
  if (!doc) return kFailed;
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.integer("paragraphs", doc->body_paragraph_count());
  result.integer("warnings", log.warnings.size());
  result.print();
  return 0;
}

// A Word file read for a command that prints what it holds: the reader's
// warnings go to the error stream, and so does the reason it does not open.
std::optional<word::Document> read_word_file_telling(const std::string& path) {
  DocxReadLog log;
  auto doc = read_word_file_or_report(path, log);
  if (doc)
    for (const auto& w : log.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  return doc;
}

int doc_text_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  const std::optional<word::Document> doc = read_word_file_telling(args[0]);
  if (!doc) return kFailed;
  const std::string json = document_text_json(summarize_document_text(*doc)) + "\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}

// The spelling and grammar marks of every body paragraph (table cells
// included, in reading order), checked as the Word pages view checks them:
// one JSON line per paragraph.
int doc_proof_command(const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  const std::optional<word::Document> doc = read_word_file_telling(args[0]);
  if (!doc) return kFailed;
  // The view's request: spelling and grammar, nothing ignored.
  const auto request = word::layout::proofing_request(word::layout::ProofingOptions{1, 0, 0, 0});
  std::size_t index = 0;
  for (const word::IndexPath& path : doc->paragraph_paths(word::StoryRef::body())) {
    const word::Paragraph* p = doc->paragraph_at_path(word::StoryRef::body(), path);
    if (p == nullptr) continue;
    nlohmann::ordered_json marks = nlohmann::ordered_json::array();
    for (const auto& issue : word::layout::proof_paragraph(*p, word::layout::paragraph_language_spans(*doc, *p),
                                                           request->first, request->second,
                                                           word::layout::paragraph_is_numbered(*doc, *p))) {
      const std::uint64_t end = std::min<std::uint64_t>(issue.end, p->text.size());
      const std::uint64_t start = std::min(issue.start, end);
      marks.push_back({{"kind", issue.kind == word::proof::IssueKind::Grammar ? "grammar" : "spelling"},
                       {"start", start},
                       {"end", end},
                       {"word", p->text.substr(start, end - start)}});
    }
    nlohmann::ordered_json line{{"paragraph", index++}, {"marks", std::move(marks)}};
    std::puts(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return 0;
}

// The extension of a file name in lower case ASCII, without its dot.
std::string lower_extension(std::string_view name) {
  std::string ext = file_extension(name).value_or("");
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext;
}

int doc_convert_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  const std::string& in = args[0];
  const std::string& out = args[1];
  const std::string out_ext = lower_extension(out);
  const DocumentFormat* target = format_for_extension(out_ext);
  if (target == nullptr || target->write == nullptr) {
    std::fprintf(stderr, "tavix-bench: doc-convert writes no `%s` files\n", out.c_str());
    return kFailed;
  }
  const Clock::time_point start = Clock::now();
  auto read = read_document_file(in);
  if (!read) return fail_command(read.error().text);
  const double read_ms = ms_since(start);
  const long read_peak_kb = peak_rss_kb();
  const Clock::time_point write_start = Clock::now();
  SaveOptions options;
  options.wordml2003 = true;
  std::expected<std::string, std::string> text = encode_document_by_extension(out, read->document, options);
  if (!text) return fail_command(out + ": " + text.error());
  if (!write_file_or_report(out, *text)) return kFailed;
  ResultLine result;
  result.millis("ms", ms_since(start));
  result.millis("read_ms", read_ms);
  result.millis("write_ms", ms_since(write_start));
  result.integer("bytes", text->size());
  result.integer("read_peak_rss_kb", uint64_t(read_peak_kb));
  result.integer("peak_rss_kb", uint64_t(peak_rss_kb()));
  result.integer("warnings", read->warnings.size());
  result.print();
  return 0;
}

int example_command(const std::vector<std::string>& args) {
  if (args.empty()) {
    for (const examples::ExampleEntry& e : examples::example_entries()) std::printf("%.*s\n", int(e.title.size()), e.title.data());
    return 0;
  }
  if (args.size() != 1) return -1;
  const std::optional<uint8_t> kind = examples::example_by_name(args[0]);
  if (!kind) {
    std::fprintf(stderr, "tavix-bench: no example is called `%s` (tavix-bench example lists them)\n", args[0].c_str());
    return kFailed;
  }
  const Clock::time_point start = Clock::now();
  std::optional<doc::CompositeDocument> built = examples::build_example(*kind);
  if (!built) {
    std::fprintf(stderr, "tavix-bench: the example `%s` is not available in this version yet\n", args[0].c_str());
    return kFailed;
  }
  built->recalc_all();
  const double ms = ms_since(start);
  const examples::ExampleContents contents = examples::example_contents(*built);
  nlohmann::ordered_json out;
  out["ms"] = ms;
  out["sheets"] = contents.sheets;
  out["cells"] = contents.cells;
  out["error_cells"] = nlohmann::ordered_json::array();
  for (const auto& [where, error] : contents.error_cells) out["error_cells"].push_back({where, error});
  std::puts(out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  return 0;
}

int run(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  const std::string& command = argv[0];
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  if (command == "recalc") return recalc_command(args);
  if (command == "load") return load_command(args);
  if (command == "open") return open_command(args);
  if (command == "save") return save_command(args);
  if (command == "edit") return edit_command(args);
  if (command == "generate") return generate_command(args);
  if (command == "doc-build") return doc_build_command(args);
  if (command == "doc-lines") return doc_lines_command(args);
  if (command == "doc-open") return doc_open_command(args);
  if (command == "doc-pages") return doc_pages_command(args);
  if (command == "doc-png") return doc_png_command(args);
  if (command == "doc-pdf") return doc_pdf_command(args);
  if (command == "doc-text") return doc_text_command(args);
  if (command == "doc-commands") return bench::doc_commands_command(args);
  if (command == "doc-edit") return bench::doc_edit_command(args);
  if (command == "doc-type") return bench::doc_type_command(args);
  if (command == "doc-undo") return bench::doc_undo_command(args);
#ifdef TAVIX_BENCH_DOC_FRAME
  if (command == "doc-frame") return bench::doc_frame_command(args);
  if (command == "doc-dialog") return bench::doc_dialog_command(args);
  if (command == "doc-icons") return bench::doc_icons_command(args);
  if (command == "doc-scroll") return bench::doc_scroll_command(args);
  if (command == "doc-ui") return bench::doc_ui_command(args);
#endif
#ifdef TAVIX_BENCH_APP_TYPE
  if (command == "app-type") return bench::app_type_command(args);
#endif
  if (command == "doc-save") return bench::doc_save_command(args);
  if (command == "doc-proof") return doc_proof_command(args);
  if (command == "doc-find") return bench::doc_find_command(args);
  if (command == "doc-convert") return doc_convert_command(args);
  if (command == "example") return example_command(args);
  if (command == "invoices-import") return tavix::bench::invoices_import_command(args);
  if (command == "invoice-xml") return tavix::bench::invoice_xml_command(args);
  if (command == "sql-sheets") return bench::sql_sheets_command(args);
  if (command == "source-import") return bench::source_import_command(args);
  if (command == "commands") return bench::commands_command(args);
  std::fprintf(stderr, "tavix-bench: unknown subcommand `%s`\n", command.c_str());
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    install_default_formula_language();
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    if (status >= 0) return status;
    std::fputs(kUsage.data(), stderr);
    return kFailed;
  } catch (const std::exception& e) {
    // Out of memory on a workbook too large for the machine, or a fault in
    // the engine: a message, never a crash.
    std::fprintf(stderr, "tavix-bench: %s\n", e.what());
    return kFailed;
  }
}
