// Chart parts of an XLSX package: the DrawingML chart part for the classic
// kinds, the chart-extension part with its chart-style and colour-style
// parts for histogram, waterfall, funnel, treemap, sunburst and
// box-and-whisker charts. Pure text in, text out: the drawing part's writer
// and reader decide where the parts go and how they are related.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sheet/core/ref.h"

#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/chart_part.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

struct SplicedText;

// True for the six kinds written as chart-extension parts.
bool is_chartex_kind(ChartType kind) noexcept;

// What the chart parts written from one workbook share: the used range of
// each sheet (finding one walks every stored cell of the sheet) and the
// value caches of the ranges already written. Charts over the same ranges
// then write each cache once and copy it after that. The workbook must not
// change while this lives.
class ChartCaches {
 public:
  explicit ChartCaches(const Workbook& workbook) : workbook_(workbook) {}
  const Workbook& workbook() const { return workbook_; }

  std::optional<RangeRef> used_range(std::size_t sheet);

  // Appends the `c:numCache` (numbers) or `c:strCache` element of the
  // cells of `range` on sheet `sheet`.
  void append_cache(std::string& out, std::size_t sheet, const RangeRef& range, bool numbers);

  // The bytes `append_cache` appends, exact when the cache is kept, else
  // an estimate.
  std::size_t cache_size(std::size_t sheet, const RangeRef& range, bool numbers);

  // While a part is given, a kept cache appended to its text is not copied
  // there: the part records where it goes instead. Null ends that.
  void splice_into(SplicedText* part) { splice_ = part; }

 private:
  // Sheet, first and last cell, numbers or texts.
  using Key = std::tuple<std::size_t, CellRef, CellRef, bool>;
  const std::shared_ptr<const std::string>* kept(std::size_t sheet, const RangeRef& range, bool numbers);

  const Workbook& workbook_;
  std::vector<std::pair<std::size_t, std::optional<RangeRef>>> used_;
  std::map<Key, std::shared_ptr<const std::string>> kept_;
  std::size_t kept_bytes_ = 0;
  SplicedText* splice_ = nullptr;
};

// The complete chart part of a classic chart (chart_part.h). The form
// with `caches` shares the value caches with the other charts of a save;
// the bytes are the same.
std::string write_chart_part(std::size_t sheet_index, const Chart& chart, ChartCaches& caches);
// The same text with the shared caches left as runs of the package: a
// package of many charts over the same cells deflates each cache once.
SplicedText write_spliced_chart_part(std::size_t sheet_index, const Chart& chart, ChartCaches& caches);

// The chart of a chart part, or nothing when the part holds no chart the
// model can show (no anchor, id 0).
std::optional<Chart> read_chart_part(const SheetXmlElement& root);

// The element tree of a chart part's bytes for `read_chart_part`: the same
// tree `parse_sheet_xml_tree` gives, less the number caches and the large
// category caches, which the reader never looks at. A sheet of many charts
// over long ranges reads several times faster this way.
std::expected<SheetXmlElement, SpreadsheetFileError> parse_chart_part_tree(std::string&& bytes);

// The chart-extension part of one chart; appends the formulas it refers to
// to `chart_names` (the workbook's "_xlchart.v1.N" names, N its position).
std::string write_chartex_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart,
                               std::vector<std::string>& chart_names);

// The chart of a chart-extension part, or nothing (no anchor, id 0).
std::optional<Chart> read_chartex_part(const SheetXmlElement& root);

// The fixed chart-style and colour-style parts written beside every
// chart-extension part.
std::string write_chart_style_part();
std::string write_color_style_part();

}  // namespace tavix
