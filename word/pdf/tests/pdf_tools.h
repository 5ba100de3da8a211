#pragma once
// The command-line PDF tools the export tests check their files with, and
// the temporary files they hand them.

#include "word/pdf/pdf_export.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

namespace tavix::word::pdf::tests {

// The standard output (with the standard error) of a command and its exit status.
inline std::pair<int, std::string> run(const std::string& command) {
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, {}};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  return {status, out};
}

inline bool have(const char* tool) { return run(std::string("command -v ") + tool).first == 0; }

// A folder of this run's own, so that two runs at once never read each
// other's files; removed when the test program ends.
inline const std::filesystem::path& temp_folder() {
  struct Folder {
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("tavix-pdf-tests-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(dir); }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  };
  static const Folder folder;
  return folder.dir;
}

inline std::string write_temp(const std::string& name, const std::string& bytes) {
  const std::string path = (temp_folder() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A test that needs the given tools; it is skipped when one is missing.
class PdfToolTest : public ::testing::Test {
 protected:
  static void require(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
      if (!have(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup installs it)";
  }
  // The PDF written to a file that `qpdf --check` passes (its output in
  // `check`); empty when the export failed.
  static std::string checked_by_qpdf(const std::string& name, const PdfResult& pdf, std::string& check) {
    EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error().display());
    if (!pdf) return {};
    const std::string path = write_temp(name, *pdf);
    const auto [status, out] = run("qpdf --check " + path);
    EXPECT_EQ(status, 0) << out;
    check = out;
    return path;
  }
};

}  // namespace tavix::word::pdf::tests
