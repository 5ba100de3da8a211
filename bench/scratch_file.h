// A file of the benchmark's own in the temporary folder: written with the
// bytes a benchmark opens or reads, named after the process so that two
// runs side by side do not share it, and removed when it goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tavix_bench {

class ScratchFile {
 public:
  // `stem` and `extension` ("csv") make the name, with the process id between.
  ScratchFile(std::string_view stem, std::string_view extension, std::string_view bytes)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(stem) + "-" + std::to_string(::getpid()) + "." + std::string(extension))) {
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tavix_bench
