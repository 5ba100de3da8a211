#include "sheet/xlsx/detail/worksheet_reader.h"

#include "sheet/xlsx/drawing/drawing_reader.h"
#include "sheet/xlsx/kept/sheet_items.h"
#include "sheet/xlsx/detail/row_reader.h"
#include "sheet/xlsx/detail/worksheet_elements.h"
#include "sheet/xlsx/detail/sheet_views_reader.h"

#include "common/memory/cores.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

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

namespace {

// The pieces of a part read as they are inflated (PieceWatch): the rows of
// each piece from its first row tag on, up to its end, on the thread that
// inflated it. A row that runs into the next piece is left to the parse.
//
// With `unwritten`, the runs read are not written to the part but for the
// start tag of each run's first row, where the parse meets the run: the
// parse must then take every such run (RowsAhead::Run::unwritten), or read
// the part again, whole. A fresh page of a large part costs more to fault
// in than the inflating that fills it, and the parse reads nearly nothing
// of a part whose rows it takes.
class RowsWhileInflating {
 public:
  RowsWhileInflating(const XlsxReadContext& context, const SharedStringsWait& strings, bool unwritten)
      : context_(context), strings_(strings), unwritten_(unwritten) {
    watch_.read = [this](std::string_view piece, std::size_t begin, PartRanges& unneeded) {
      read(piece, begin, unneeded);
    };
  }
  PieceWatch* watch() { return &watch_; }

  // The pieces read, ascending: none unless the read took the pieces.
  RowsReadAhead take() {
    RowsReadAhead out;
    if (!watch_.taken) return out;
    std::vector<Piece*> kept;
    for (Piece& p : pieces_)
      if (p.attempt == watch_.attempt) kept.push_back(&p);
    std::sort(kept.begin(), kept.end(), [](const Piece* a, const Piece* b) { return a->cut < b->cut; });
    for (Piece* p : kept) {
      out.cuts.push_back(p->cut);
      out.pieces.push_back(std::move(p->rows));
      out.unwritten.insert(out.unwritten.end(), p->unwritten.begin(), p->unwritten.end());
    }
    pieces_.clear();
    return out;
  }

 private:
  struct Piece {
    unsigned attempt = 0;
    std::size_t cut = 0;
    RowsAhead rows;
    PartRanges unwritten;
  };

  void read(std::string_view piece, std::size_t begin, PartRanges& unneeded) noexcept {
    try {
      const unsigned attempt = watch_.attempt;
      const std::vector<Value>* strings = strings_();
      if (!strings) return;
      const auto cut = next_row_tag(piece, 0);
      if (!cut) return;
      Piece read{attempt, begin + *cut, read_rows_ahead(context_, *strings, piece, *cut, piece.size())};
      if (read.rows.runs.empty()) return;
      // Past each run's first tag, up to its end: a run begins at a tag and
      // ends with one, so its bytes hold whole characters, checked here as
      // the parse checks the part's (well-formed UTF-8 is parsed where it
      // lies; other text is decoded first, from the whole part).
      PartRanges left;
      if (unwritten_) {
        for (const RowsAhead::Run& run : read.rows.runs) {
          XmlPullCursor cursor(piece, run.start);
          const auto token = cursor.next();
          if (token != XmlPullCursor::Token::Start && token != XmlPullCursor::Token::Empty) continue;
          if (cursor.pos() < run.end) left.emplace_back(cursor.pos(), run.end);
        }
        for (const auto& [first, second] : left) {
          if (!well_formed_utf8(piece.substr(first, second - first))) {
            left.clear();
            break;
          }
        }
      }
      std::size_t next = 0;
      for (RowsAhead::Run& run : read.rows.runs) {
        run.start += begin;
        run.end += begin;
        run.unwritten = next < left.size() && left[next].second + begin == run.end;
        if (run.unwritten) ++next;
      }
      for (auto& [first, second] : left) {
        first += begin;
        second += begin;
      }
      read.unwritten = left;
      {
        const std::lock_guard lock(mutex_);
        pieces_.push_back(std::move(read));
      }
      // Only once the runs are kept: bytes left unwritten belong to a run
      // that says so.
      unneeded.insert(unneeded.end(), left.begin(), left.end());
    } catch (...) {
      // The parse reads these rows itself, and meets the trouble there.
    }
  }

  const XlsxReadContext& context_;
  const SharedStringsWait& strings_;
  const bool unwritten_;
  PieceWatch watch_;
  std::mutex mutex_;
  std::vector<Piece> pieces_;
};

}  // namespace

std::expected<WorksheetPart, SpreadsheetFileError> read_worksheet_part(XlsxReadContext& context,
                                                                       std::string_view part_name,
                                                                       SheetObjectScan* objects,
                                                                       const SharedStringsWait* strings) {
  // The relationships come first, as they say whether the part is wanted
  // whole; their trouble is told after the part's, as before.
  auto relationships = read_relationships_part(context.package, part_name);
  // Kept objects are looked for in the bytes read here, before the parse
  // takes them: the part is read (and counted) once, and whole.
  const bool scan = objects && relationships && sheet_needs_object_scan(*relationships);
  std::optional<RowsWhileInflating> rows;
  if (strings) rows.emplace(context, *strings, !scan);
  auto bytes = context.package.read_part(part_name, kMaxPartBytes, rows ? rows->watch() : nullptr);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes)
    return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                                "missing part " + std::string(part_name)});
  if (!relationships) return std::unexpected(relationships.error());
  if (scan) *objects = scan_sheet_objects(**bytes);
  RowsReadAhead ahead;
  if (rows) ahead = rows->take();
  return WorksheetPart{std::move(**bytes), std::move(*relationships), std::move(ahead)};
}

namespace {

// The rows of a worksheet's text read in pieces on the cores before the
// parse (the pieces of a text too small to share out: none).
RowsReadAhead read_pieces_ahead(const XlsxReadContext& context, std::string_view doc, const RowsAheadOptions& options) {
  RowsReadAhead out;
  constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
  const std::size_t piece = std::max<std::size_t>(options.piece_bytes == 0 ? kPieceBytes : options.piece_bytes, 1);
  if (options.workers <= 1 || doc.size() / piece < 2) return out;
  // A few pieces per thread, so that a thread held up elsewhere delays
  // only its last.
  out.cuts = row_cuts(doc, std::min<std::size_t>(doc.size() / piece, std::size_t(options.workers) * 4));
  if (out.cuts.size() < 2) {
    out.cuts.clear();
    return out;
  }
  out.pieces.resize(out.cuts.size());
  for_each_on_cores(
      out.cuts.size(),
      [&](std::size_t k) {
        try {
          const std::size_t limit = k + 1 < out.cuts.size() ? out.cuts[k + 1] : doc.size();
          out.pieces[k] = read_rows_ahead(context, context.shared_string_values, doc, out.cuts[k], limit);
        } catch (...) {
          // The parse reads these rows itself, and meets the trouble there.
          out.pieces[k] = RowsAhead{};
        }
      },
      options.workers);
  return out;
}

}  // namespace

WorksheetRows read_worksheet_rows(const XlsxReadContext& context, std::string bytes, std::string_view sheet_name,
                                  const RowsAheadOptions& ahead, RowsReadAhead read) {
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
  RowsReadAhead pool = read.pieces.empty() ? read_pieces_ahead(context, bytes, ahead) : std::move(read);
  // The piece reached last and its next run that may be met: runs ascend
  // through the pieces.
  std::size_t piece = 0, run = 0;
  const SheetXmlRawReader fast_rows = [&](std::string_view doc, std::size_t start) -> std::optional<std::size_t> {
    if (doc.data() != bytes.data() || doc.size() != bytes.size()) return read_sheet_row_text(context, s, state, doc, start);
    while (piece < pool.pieces.size()) {
      if (pool.cuts[piece] > start) break;
      const RowsAhead& settled = pool.pieces[piece];
      while (run < settled.runs.size() && settled.runs[run].start < start) ++run;
      if (run < settled.runs.size() || piece + 1 == pool.pieces.size()) break;
      ++piece;
      run = 0;
    }
    if (piece < pool.pieces.size() && pool.cuts[piece] <= start) {
      RowsAhead& settled = pool.pieces[piece];
      if (run < settled.runs.size() && settled.runs[run].start == start) {
        const std::size_t end = settled.runs[run].end;
        if (take_rows_ahead(context, s, state, settled, run)) {
          settled.runs[run++].unwritten = false;
          return end;
        }
        ++run;
      }
    }
    return read_sheet_row_text(context, s, state, doc, start);
  };
  std::optional<std::size_t> ended_open_at;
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
      &fast_rows, &ended_open_at, pool.unwritten);
  // A part that breaks off parses (the open elements are closed at the end)
  // but has lost the rows after the break, and the cell it broke in: the
  // user is told, as for the shared strings.
  if (root && ended_open_at)
    root = std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidXml,
                                                "the part ends inside an element at byte " + std::to_string(*ended_open_at)});
  // A run whose bytes the text lacks and that the parse did not take: what
  // the parse read there was not the part.
  for (const RowsAhead& settled : pool.pieces) {
    if (std::any_of(settled.runs.begin(), settled.runs.end(), [](const RowsAhead::Run& r) { return r.unwritten; })) {
      out.unwritten = true;
      return out;
    }
  }
  place_array_results(s, state);
  out.notices = std::move(state.notices);
  out.dynamic_formulas = std::move(state.dynamic_formulas);
  out.formulas = state.formulas;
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
