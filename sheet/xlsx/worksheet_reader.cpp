#include "sheet/xlsx/detail/worksheet_reader.h"

#include "sheet/xlsx/drawing/drawing_reader.h"
#include "sheet/xlsx/kept/sheet_items.h"
#include "sheet/xlsx/detail/row_reader.h"
#include "sheet/xlsx/detail/worksheet_elements.h"
#include "sheet/xlsx/detail/sheet_views_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <string>
#include <system_error>

namespace tavix {
namespace {

std::string quoted(std::string_view name) {
  std::string out = "sheet \"";
  out += name;
  out += '"';
  return out;
}

// The drawing a `drawing` element names; the sheet's rows and columns are
// read by then, as its anchors need them.
std::expected<void, SpreadsheetFileError> read_sheet_drawing(XlsxReadContext& context, Sheet& sheet,
                                                            const std::vector<RelationshipRecord>& relationships,
                                                            const SheetXmlElement& element) {
  const auto id = element.attr_text("id");
  const RelationshipRecord* rel = id ? find_relationship_by_id(relationships, *id) : nullptr;
  if (!rel || rel->external) return {};
  return read_drawing_part(context, rel->target, sheet);
}

}  // namespace

std::expected<WorksheetPart, SpreadsheetFileError> read_worksheet_part(XlsxReadContext& context,
                                                                       std::string_view part_name,
                                                                       SheetObjectScan* objects) {
  auto bytes = context.package.read_part(part_name, kMaxPartBytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes)
    return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                                "missing part " + std::string(part_name)});
  auto relationships = read_relationships_part(context.package, part_name);
  if (!relationships) return std::unexpected(relationships.error());

  // Kept objects are looked for in the bytes read here, before the parse
  // takes them: the part is read (and counted) once.
  if (objects && sheet_needs_object_scan(*relationships)) *objects = scan_sheet_objects(**bytes);
  return WorksheetPart{std::move(**bytes), std::move(*relationships)};
}

namespace {

// The rows of a worksheet's text read ahead in pieces by `workers - 1`
// threads while the calling one parses the text. The parse settles each
// piece when it reaches it: a piece no thread has begun is left to the
// parse (it reads those rows itself, so that a busy machine costs no more
// than the read on one thread), a piece being read is waited for. The
// threads are stopped and joined when the pool goes, before the text.
class RowsAheadPool {
 public:
  RowsAheadPool(const XlsxReadContext& context, std::string_view doc, const RowsAheadOptions& options)
      : context_(context), doc_(doc) {
    constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
    const std::size_t piece = std::max<std::size_t>(options.piece_bytes == 0 ? kPieceBytes : options.piece_bytes, 1);
    if (options.workers <= 1 || doc.size() / piece < 2) return;
    // A few pieces per thread, so that a thread held up elsewhere delays
    // only its last.
    cuts_ = row_cuts(doc, std::min<std::size_t>(doc.size() / piece, std::size_t(options.workers) * 4));
    if (cuts_.size() < 2) {
      cuts_.clear();
      return;
    }
    pieces_ = std::vector<RowsAhead>(cuts_.size());
    states_ = std::vector<std::atomic<int>>(cuts_.size());
    const unsigned threads = unsigned(std::min<std::size_t>(options.workers - 1, cuts_.size()));
    threads_.reserve(threads);
    try {
      for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the parse reads what those would have.
    }
  }
  RowsAheadPool(const RowsAheadPool&) = delete;
  RowsAheadPool& operator=(const RowsAheadPool&) = delete;
  ~RowsAheadPool() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& t : threads_) t.join();
  }

  std::size_t size() const noexcept { return cuts_.size(); }
  std::size_t cut(std::size_t k) const noexcept { return cuts_[k]; }

  // Piece `k` once it is final: read ahead, or left empty for the parse.
  RowsAhead& settle(std::size_t k) {
    int state = kFree;
    if (states_[k].compare_exchange_strong(state, kParsed, std::memory_order_acquire)) return pieces_[k];
    while ((state = states_[k].load(std::memory_order_acquire)) != kDone) states_[k].wait(state);
    return pieces_[k];
  }

 private:
  static constexpr int kFree = 0, kReading = 1, kDone = 2, kParsed = 3;

  void work() {
    for (std::size_t k = next_.fetch_add(1); k < cuts_.size() && !stop_.load(std::memory_order_relaxed);
         k = next_.fetch_add(1)) {
      int state = kFree;
      if (!states_[k].compare_exchange_strong(state, kReading, std::memory_order_relaxed)) continue;
      try {
        pieces_[k] = read_rows_ahead(context_, doc_, cuts_[k], k + 1 < cuts_.size() ? cuts_[k + 1] : doc_.size());
      } catch (...) {
        // The parse reads these rows itself, and meets the trouble there.
        pieces_[k] = RowsAhead{};
      }
      states_[k].store(kDone, std::memory_order_release);
      states_[k].notify_all();
    }
  }

  const XlsxReadContext& context_;
  std::string_view doc_;
  std::vector<std::size_t> cuts_;
  std::vector<RowsAhead> pieces_;
  std::vector<std::atomic<int>> states_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

WorksheetRows read_worksheet_rows(const XlsxReadContext& context, std::string bytes, std::string_view sheet_name,
                                  const RowsAheadOptions& ahead) {
  WorksheetRows out;
  out.sheet = Shared<Sheet>::make(std::string(sheet_name));
  Sheet& s = out.sheet.make_mut();
  SheetReadState state;
  // `sheetFormatPr` comes before the rows and is taken as soon as it is
  // complete: a row's height is judged against the sheet's default, and a
  // default other than 15 points must be known by then.
  static constexpr std::array<std::string_view, 2> kStreamed{"row", "sheetFormatPr"};
  // The inflated part is parsed where it lies, and freed once the rows are
  // read. Plain rows are read straight from the text; the tree builds only
  // the rare ones that hold more. The pieces are read from these bytes
  // too, and the parse takes them only when it parses the same bytes (a
  // document that has to be decoded first is parsed from a copy).
  RowsAheadPool pool(context, bytes, ahead);
  // The piece reached last, settled, and its next run that may be met:
  // runs ascend through the pieces.
  std::size_t piece = 0, run = 0;
  RowsAhead* settled = nullptr;
  const SheetXmlRawReader fast_rows = [&](std::string_view doc, std::size_t start) -> std::optional<std::size_t> {
    if (doc.data() != bytes.data() || doc.size() != bytes.size()) return read_sheet_row_text(context, s, state, doc, start);
    while (piece < pool.size()) {
      if (!settled) {
        if (pool.cut(piece) > start) break;
        settled = &pool.settle(piece);
      }
      while (run < settled->runs.size() && settled->runs[run].start < start) ++run;
      if (run < settled->runs.size() || piece + 1 == pool.size()) break;
      ++piece;
      run = 0;
      settled = nullptr;
    }
    if (settled && run < settled->runs.size() && settled->runs[run].start == start) {
      const std::size_t end = settled->runs[run].end;
      if (take_rows_ahead(context, s, state, *settled, run++)) return end;
    }
    return read_sheet_row_text(context, s, state, doc, start);
  };
  auto root = parse_kept_sheet_xml_tree(
      bytes, kStreamed,
      [&](SheetXmlElement element) -> std::expected<void, SpreadsheetFileError> {
        if (element.name == "sheetFormatPr") {
          read_sheet_format(s, element, context.column_width_scale);
        } else {
          read_sheet_row(context, s, state, element);
        }
        return {};
      },
      &fast_rows);
  out.notices = std::move(state.notices);
  out.dynamic_formulas = std::move(state.dynamic_formulas);
  std::sort(out.dynamic_formulas.begin(), out.dynamic_formulas.end());
  if (!root) {
    push_notice(out.notices, quoted(sheet_name) + " is damaged (" + spreadsheet_file_error_message(root.error()) +
                                 "); kept " + std::to_string(state.rows_read) + " rows");
  } else {
    out.root = std::move(*root);
  }
  if (state.dropped != 0)
    push_notice(out.notices, quoted(sheet_name) + ": " + std::to_string(state.dropped) +
                                 " cells or rows outside the 1,048,576 × 16,384 grid were dropped");
  return out;
}

std::expected<Shared<Sheet>, SpreadsheetFileError> finish_worksheet(XlsxReadContext& context, WorksheetRows rows,
                                                                    const std::vector<RelationshipRecord>& relationships) {
  for (std::string& notice : rows.notices) push_notice(context.notices, std::move(notice));
  Sheet& s = rows.sheet.make_mut();
  context.cf_extension_ids.clear();
  WorksheetWalk walk;
  for (const SheetXmlElement& element : rows.root.children) {
    if (element.name == "sheetData") continue;
    if (element.name == "drawing") {
      if (auto done = read_sheet_drawing(context, s, relationships, element); !done)
        return std::unexpected(done.error());
      continue;
    }
    if (auto done = read_worksheet_element(context, s, relationships, element, walk); !done)
      return std::unexpected(done.error());
  }
  if (auto done = read_worksheet_comments(context, s, relationships); !done) return std::unexpected(done.error());
  return std::move(rows.sheet);
}

std::expected<Shared<Sheet>, SpreadsheetFileError> read_worksheet_xml(XlsxReadContext& context,
                                                                      std::string_view part_name,
                                                                      std::string_view sheet_name,
                                                                      SheetObjectScan* objects) {
  auto part = read_worksheet_part(context, part_name, objects);
  if (!part) return std::unexpected(part.error());
  return finish_worksheet(context, read_worksheet_rows(context, std::move(part->bytes), sheet_name),
                          part->relationships);
}

}  // namespace tavix
