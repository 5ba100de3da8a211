// A folder of the running test's own for the files it writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tavix::doc::testing {

// "tavix-<what>-<process>-<test name>" under the temporary folder, emptied
// (made when missing); the test removes it when it ends.
inline std::filesystem::path fresh_test_folder(std::string_view what) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavix-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace tavix::doc::testing
