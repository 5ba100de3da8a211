// A fresh folder under /tmp that stands as TMPDIR while the object lives:
// the notices viewer writes its files below TMPDIR. The former TMPDIR comes
// back and the folder goes at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace tavix::test {

class ScopedTmpdir {
 public:
  // `prefix` names the folder: /tmp/<prefix>XXXXXX. `path()` is empty
  // when it could not be made.
  explicit ScopedTmpdir(const std::string& prefix) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (path_.empty()) return;
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

}  // namespace tavix::test
