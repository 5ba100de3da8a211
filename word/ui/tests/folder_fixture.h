// An editor fixture with a folder of its own for the files a test writes.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui::test {

// An editor, a frame driver, and a new empty folder `dir` in the temporary
// directory (named as fresh_temp_folder names it), removed after the test
// once the editor is gone: a worker the editor started may still hold
// files in it until then.
struct FolderFrameFixture : EditorFixture {
  explicit FolderFrameFixture(std::string name) : folder_name_(std::move(name)) {}

  std::filesystem::path dir;
  FrameDriver d;

  void SetUp() override {
    EditorFixture::SetUp();
    dir = fresh_temp_folder(folder_name_);
  }
  void TearDown() override {
    editor.reset();
    std::filesystem::remove_all(dir);
    EditorFixture::TearDown();
  }

 private:
  std::string folder_name_;
};

}  // namespace tavix::word::ui::test
