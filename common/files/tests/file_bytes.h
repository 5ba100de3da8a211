// The whole of a file, for tests that read fixtures and written files.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace tavix::test {

// A whole file's bytes; empty when it cannot be read.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tavix::test
