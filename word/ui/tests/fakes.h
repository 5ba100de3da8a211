// Test doubles of the window's side and a small editor fixture.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/ui/editor.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui::test {

class FakeClipboard : public Clipboard {
 public:
  ClipboardData data;
  std::vector<ClipboardData> written;
  int reads = 0;
  ClipboardData read() override {
    ++reads;
    return data;
  }
  void write(const ClipboardData& d) override {
    written.push_back(d);
    data = d;
  }
};

class FakeTexts : public Texts {
 public:
  std::string lang = "it";
  std::string_view language() const override { return lang; }
  std::string_view translate(std::string_view italian) const override { return italian; }
};

class FakeDialogs : public FileDialogs {
 public:
  std::optional<std::string> answer;
  std::vector<std::string> many;  // what a choice of several files gives, when set
  std::vector<std::string> titles;
  bool failed = false;
  std::optional<std::string> open_file(std::string_view title, std::span<const FileFilter>) override {
    titles.emplace_back(title);
    return answer;
  }
  std::vector<std::string> open_files(std::string_view title, std::span<const FileFilter>) override {
    titles.emplace_back(title);
    if (!many.empty()) return many;
    return answer ? std::vector<std::string>{*answer} : std::vector<std::string>{};
  }
  std::optional<std::string> save_file(std::string_view title, std::span<const FileFilter>,
                                       std::string_view) override {
    titles.emplace_back(title);
    return answer;
  }
  bool last_failed() const override { return failed; }
};

// A new empty folder in the temporary directory, named `name`, a dash and
// the process id.
inline std::filesystem::path fresh_temp_folder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A document whose body is `text`, saved at `path`.
inline void save_text_document(const std::string& text, const std::filesystem::path& path) {
  Session writer;
  ASSERT_TRUE(writer.execute("text.insert", JsonValue{{"text", text}}));
  ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", path.string()}}));
}

// An editor on a new document whose body holds `text`, the caret at its end,
// with its own clock and English texts unless a test asks for Italian.
struct EditorFixture : ::testing::Test {
  FakeClipboard clipboard;
  FakeTexts texts;
  FakeDialogs dialogs;
  std::unique_ptr<Editor> editor;
  double now = 1000;

  void make(std::string_view text = "", std::string_view language = "en") {
    texts.lang = std::string(language);
    Host host;
    host.clipboard = &clipboard;
    host.texts = &texts;
    host.dialogs = &dialogs;
    editor = std::make_unique<Editor>(std::make_unique<Session>(), host);
    editor->clock = [this] { return now; };
    if (!text.empty()) {
      auto typed = editor->session->execute("text.insert", JsonValue{{"text", std::string(text)}});
      ASSERT_TRUE(typed) << typed.error().display();
    }
  }
  void SetUp() override { make(); }
  void TearDown() override { set_current_language(english()); }
  Session& session() { return *editor->session; }
  std::string body() const { return editor->session->document().story_text(tavix::word::StoryRef::body()); }
};

}  // namespace tavix::word::ui::test
