// The chart readers on any bytes: a chart part and a chart-extension part
// parse and read without a crash, a chart either reader gives is written
// again and reads back as a chart, and the lean tree of a chart part reads
// as the whole tree does when there is no cache to leave out. Written over
// a sheet of values, a chart gives the same part with the caches shared
// with the chart before it as with caches of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/detail/xml_tree.h"

using namespace tavix;

namespace {

// Texts, numbers, a boolean and an error in A1:C8 of "S", and the caches of
// the previous input's chart.
struct Values {
  Workbook workbook;
  ChartCaches caches{workbook};
  Values() {
    Sheet& s = *workbook.sheet_mut(0);
    s.name = "S";
    for (uint32_t r = 0; r < 8; ++r) {
      s.put_value(r, 0, Value::text_from_str("t<" + std::to_string(r)));
      s.put_value(r, 1, Value::number(r * 1.25 - 3));
    }
    s.put_value(2, 2, Value::boolean(true));
    s.put_value(5, 2, Value::error(CellError::NA));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const auto tree = parse_sheet_xml_tree(xml);
  const auto lean = parse_chart_part_tree(std::string(xml));
  if (lean) (void)read_chart_part(*lean);
  if (!tree) return 0;
  if (xml.find("Cache") == std::string_view::npos) {
    fuzz::check(lean.has_value(), "the lean tree fails where the whole tree parses", xml);
    fuzz::check(read_chart_part(*lean) == read_chart_part(*tree), "the lean tree reads otherwise", xml);
  }
  const Workbook workbook;
  if (const std::optional<Chart> chart = read_chart_part(*tree)) {
    const std::string part = write_chart_part(workbook, 0, *chart);
    const auto again = parse_sheet_xml_tree(part);
    fuzz::check(again.has_value(), "a written chart part does not parse", xml, part);
    fuzz::check(read_chart_part(*again).has_value(), "a written chart part reads as no chart", xml, part);
    static Values values;
    const std::string alone = write_chart_part(values.workbook, 0, *chart);
    fuzz::check(write_chart_part(0, *chart, values.caches) == alone, "shared caches write other bytes", xml, alone);
    fuzz::check(write_spliced_chart_part(0, *chart, values.caches).joined() == alone,
                "a part with its caches left as runs joins to other bytes", xml, alone);
  }
  if (const std::optional<Chart> chart = read_chartex_part(*tree)) {
    std::vector<std::string> names;
    const std::string part = write_chartex_part(workbook, 0, *chart, names);
    const auto again = parse_sheet_xml_tree(part);
    fuzz::check(again.has_value(), "a written chart-extension part does not parse", xml, part);
    const std::optional<Chart> back = read_chartex_part(*again);
    fuzz::check(back.has_value() && back->series.size() == chart->series.size(),
                "a written chart-extension part reads back otherwise", xml, part);
  }
  return 0;
}
