// A compound file (OLE2 structured storage, version 3 with 512-byte
// sectors) written in memory: storages and streams are added by path
// ("a/b/c", each folder a storage made before), and `finish` lays out the
// allocation tables, the mini stream for streams under 4096 bytes, and the
// directory with each storage's children as a balanced red-black tree.
// Failures are short texts for the callers' own messages.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class CompoundFileWriter {
 public:
  CompoundFileWriter();

  // A storage under an existing one ("" is the root).
  std::expected<void, std::string> add_storage(std::string_view path);
  // A stream under an existing storage, holding `bytes`.
  std::expected<void, std::string> add_stream(std::string_view path, std::string bytes);
  // The file's bytes.
  std::expected<std::string, std::string> finish() const;

 private:
  struct Entry {
    std::u16string name;
    uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::string bytes;
    std::vector<uint32_t> children;
  };
  std::expected<uint32_t, std::string> add_entry(std::string_view path, uint8_t type, std::string bytes);
  std::vector<Entry> entries_;
};

}  // namespace tavix
