// Documents for the export tests and a reader of the packages they write.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/model/style.h"
#include "src/doc/document.h"

namespace tavix::exports::testing {

// The entries of a ZIP archive in archive order: name and content.
inline std::vector<std::pair<std::string, std::string>> unzip(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<std::string, std::string>> out;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return out;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    std::string content(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (f != nullptr) {
      zip_fread(f, content.data(), content.size());
      zip_fclose(f);
    }
    out.emplace_back(st.name, std::move(content));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return out;
}

inline std::string part(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view name) {
  for (const auto& [n, content] : entries)
    if (n == name) return content;
  return {};
}

inline std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A document whose one page holds a workbook block showing `sheet` with the
// given rows and columns shown.
inline doc::CompositeDocument sheet_document(std::string_view sheet, uint32_t rows, uint32_t cols) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(1, "Dati", {std::string(sheet)}, rows, cols);
  return d;
}

// Interns a style and puts it on the cell.
inline void style_cell(doc::CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col,
                       const Style& style) {
  const StyleId id = d.workbook_mut().styles.mut().intern(style);
  d.sheet_mut(sheet)->set_style_at(row, col, id);
}

}  // namespace tavix::exports::testing
