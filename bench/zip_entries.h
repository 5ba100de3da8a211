// An XLSX-like package in memory from (name, bytes) entries, deflated at
// level 6 as spreadsheet programs write them; for the benchmarks that read
// packages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/package/tests/zip_fixture.h"

namespace tavix::bench {

inline std::string zip_entries(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<test::ZipEntry> list;
  list.reserve(entries.size());
  for (const auto& [name, data] : entries) list.push_back({name, data});
  return test::make_zip(list, 6);
}

}  // namespace tavix::bench
