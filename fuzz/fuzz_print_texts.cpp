// Header and footer codes and print options: any text expands without a
// crash into three sections of bounded size, draws into a PDF page that
// writes a well-formed file, and any JSON object reads as print options or
// a clean error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/engine/cmd/print/header_footer.h"
#include "sheet/engine/cmd/print/print_commands.h"
#include "sheet/engine/cmd/print/print_plan.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HeaderFooterContext ctx;
  ctx.sheet_name = "Foglio1";
  ctx.file_name = "a.xlsx";
  ctx.date = "1/2/2026";
  ctx.time = "9:00 AM";
  ctx.page = 3;
  ctx.pages = 7;
  const PrintedSections sections = expand_header_footer(text, ctx);
  for (const PrintedSection& s : sections) {
    // Each code adds at most the longest context text (or 7 digits).
    fuzz::check(s.text.size() <= text.size() * 16 + 64, "section grew beyond its codes", text);
    fuzz::check(!s.size || (*s.size >= 1 && *s.size <= 409), "font size out of range", text);
  }
  SheetPrintPlan plan;
  plan.settings_copy.header = std::string(text);
  plan.settings_copy.footer = std::string(text);
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_header_footer(page, plan, ctx, true);
  const std::string pdf = write_sheet_pdf(std::move(doc));
  fuzz::check(pdf.ends_with("%%EOF\n"), "PDF not finished", text);

  JsonValue params = JsonValue::parse(text, nullptr, false);
  if (params.is_object()) {
    for (std::string_view id : {"file.exportPdf", "file.printPreview"}) {
      auto options = parse_print_options(params, id);
      if (!options) fuzz::check(options.error().starts_with("invalid parameters for `"), "unexpected error", text);
    }
  }
  return 0;
}
