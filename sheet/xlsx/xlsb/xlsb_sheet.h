// The shared-strings part and the worksheet parts of an XLSB workbook into
// the model, values only: a formula cell keeps the result saved with it, and
// every cell gets the default style. Merged ranges come along.
//
// One budget spans the whole import: at most 1,000,000 stored cells and
// 64 MiB of decoded text over every sheet together.
#pragma once

#include "sheet/core/value.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/xlsb/xlsb_records.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr uint64_t kMaxXlsbCells = 1'000'000;
inline constexpr uint64_t kMaxXlsbTextBytes = 64ull << 20;  // 67,108,864
inline constexpr uint32_t kMaxXlsbSharedStrings = 1'000'000;
inline constexpr std::size_t kMaxXlsbMergesPerSheet = 100'000;

inline constexpr std::string_view kXlsbInvalidMergesWarning = "Invalid XLSB merged ranges were skipped.";

struct XlsbImportBudget {
  uint64_t cells = 0;       // non-empty cells stored so far
  uint64_t text_bytes = 0;  // UTF-8 bytes of decoded texts (saturating)
};

// An `RkNumber`: a 30-bit integer or the top of a double, divided by 100
// when its lowest bit says so; none when the result is not finite.
std::optional<double> decode_rk_number(uint32_t v);

// The texts of the shared-strings part, in file order (each a text Value, so
// that the cells referring to one share its text).
XlsbResult<std::vector<Value>> read_xlsb_shared_strings(std::string_view part, XlsbImportBudget& budget,
                                                        Notices& warnings);

// A new sheet named `name` holding the worksheet part's values and merged
// ranges. The caller sets its visibility.
XlsbResult<Shared<Sheet>> read_xlsb_worksheet(std::string_view part, std::string_view name,
                                      const std::vector<Value>& shared_strings, XlsbImportBudget& budget,
                                      Notices& warnings);

}  // namespace tavix
