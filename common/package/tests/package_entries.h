// Test helpers for written packages: the archive's entries in stored order
// (read with libzip, independent of our reader) and a strict XML check
// (expat: our own tree builder is lenient by design and would accept a
// part another program refuses).
#pragma once

#include <expat.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::test {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline Entries zip_entries_in_order(const std::string& bytes) {
  Entries out;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return out;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (f) {
      zip_fread(f, data.data(), data.size());
      zip_fclose(f);
    }
    out.emplace_back(zip_get_name(archive, zip_uint64_t(i), 0), std::move(data));
  }
  zip_close(archive);
  zip_error_fini(&error);
  return out;
}

inline std::vector<std::string> entry_names(const Entries& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.first);
  return names;
}

inline const std::string* entry(const Entries& entries, std::string_view name) {
  for (const auto& e : entries)
    if (e.first == name) return &e.second;
  return nullptr;
}

// The fields of each central directory entry, in stored order, that say
// how it was written: its method, its date and time, the extra-field length
// (64-bit sizes live there) and its external attributes (permissions).
struct EntryFields {
  uint16_t method, time, date, extra;
  uint32_t external;
  bool operator==(const EntryFields&) const = default;
};

inline std::vector<EntryFields> central_fields(std::string_view z) {
  const auto u16 = [&](std::size_t at) { return uint16_t(uint8_t(z[at]) | uint8_t(z[at + 1]) << 8); };
  const auto u32 = [&](std::size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
  std::vector<EntryFields> out;
  for (std::size_t i = 0; i + 46 <= z.size(); ++i) {
    if (z.compare(i, 4, "PK\x01\x02") == 0)
      out.push_back({u16(i + 10), u16(i + 12), u16(i + 14), u16(i + 30), u32(i + 38)});
  }
  return out;
}

// "" when well-formed (namespaces checked too), else expat's message and line.
inline std::string xml_fault(std::string_view text) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  std::string fault;
  if (XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_ERROR) {
    fault = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
            std::to_string(XML_GetCurrentLineNumber(parser)) + " column " +
            std::to_string(XML_GetCurrentColumnNumber(parser));
  }
  XML_ParserFree(parser);
  return fault;
}

}  // namespace tavix::test
