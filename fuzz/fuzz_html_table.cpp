// The clipboard's HTML flavour on paste: any bytes are read without a crash,
// the table stays within its bounds, every cell text is collapsed (no
// leading, trailing or doubled blank) and every recorded number is finite.
// The number hint is then applied to a text cell as a paste would.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/cmd/html_table.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const HtmlRows rows = read_html_table(html);
  std::size_t cells = 0;
  for (const auto& row : rows) {
    fuzz::check(row.size() <= kMaxHtmlColspan, "row wider than the colspan cap", html);
    cells += row.size();
    for (const HtmlCell& c : row) {
      fuzz::check(!c.has_number || std::isfinite(c.number), "recorded number not finite", html);
      fuzz::check(c.text.empty() || (c.text.front() != ' ' && c.text.back() != ' '), "cell text not trimmed", c.text);
      fuzz::check(c.text.find("  ") == std::string::npos, "cell text holds a double blank", c.text);
      Workbook book;
      Cell cell = Cell::from_value(Value::text_from_str(c.text));
      apply_html_number(cell, c.text, &c, book);
      fuzz::check(!c.has_number || cell.value.is_number(), "a matching text did not take its number", c.text);
    }
  }
  fuzz::check(cells <= kMaxHtmlCells, "table beyond the cell cap", html);
  (void)infer_number_format(html, 1.5);
  return 0;
}
