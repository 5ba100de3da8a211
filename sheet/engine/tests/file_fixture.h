// A fresh engine with a temporary folder of its own, made before each test
// and removed after it, shared by the tests that open and save files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/json/base64.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix {

// The bytes of a text in base64, as `file.open` takes them.
inline std::string encode_text_base64(std::string_view text) {
  return bytes_to_base64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

class FileFixture : public ::testing::Test {
protected:
  // The folder is named by `prefix` and the process id.
  explicit FileFixture(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    install_default_formula_language();
    dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  // Writes the bytes into the folder under that name; the file's path.
  std::string write(const std::string& name, std::string_view bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  EngineState state;
  std::filesystem::path dir;

private:
  std::string prefix_;
};

}  // namespace tavix
