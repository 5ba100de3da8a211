// The 1,000,000-cell workbook of the file benchmarks: one sheet of 50,000
// rows x 20 columns, numbers and short texts in turn (about 200 MB as
// workbook JSON). Built once. TAVIX_BENCH_SMOKE=1 shrinks it to 500 rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/smoke.h"
#include "sheet/model/workbook.h"

namespace tavix_bench {

inline const tavix::Workbook& big_value_workbook() {
  static const tavix::Workbook wb = [] {
    tavix::Workbook w;
    tavix::Sheet* sheet = w.sheet_mut(0);
    const uint32_t rows = smoke() ? 500 : 50000;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 20; ++c) {
        tavix::Value v = c % 2 == 0 ? tavix::Value::number(r * 0.25 + c)
                                    : tavix::Value::text("item " + std::to_string(r % 977));
        sheet->cells.put(r, c, tavix::Cell::from_value(std::move(v)));
      }
    }
    return w;
  }();
  return wb;
}

}  // namespace tavix_bench
