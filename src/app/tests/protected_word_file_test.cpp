// A password-protected Word file opened in the window stays protected:
// Ctrl+S and Salva con nome write it encrypted with the password that
// opened it, its editor keeps no recovery copy in the clear, and the next
// file opened has no password. Real files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "src/app/doc_files.h"
#include "src/app/word_editors.h"
#include "src/doc/tests/test_folder.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/engine/session.h"
#include "word/formats/formats.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, which the signature checks need. A file that
// cannot be opened gives an empty string, so those checks fail instead of throwing.
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// These four bytes begin a compound file, the container an encrypted Office package is stored in.
// A docx in the clear is a zip and begins with PK instead, so the first bytes are enough to tell
// the two apart.
bool is_compound_file(const std::string& p) { return read_file(p).starts_with("\xD0\xCF\x11\xE0"); }

// The body text the file opens to with `password`, or the kind of failure.
std::string opened_text(const std::string& p, std::optional<std::string_view> password) {
  const std::string bytes = read_file(p);
  std::expected<FormatRead, ReadError> read = read_document(p, bytes, ReadOptions{password});
  // The two password failures become fixed words a test can compare. Any other failure carries its
  // own text, so a mismatch shows what went wrong.
  if (!read) return read.error().kind == ReadErrorKind::PasswordRequired ? "password required"
                    : read.error().kind == ReadErrorKind::WrongPassword  ? "wrong password"
                                                                         : "error: " + read.error().text;
  return read->document.story_text(word::StoryRef::body());
}

// Starts from a Word file at locked_ encrypted with "Segreto-56". The services capture this
// fixture, so an Application made from them must not outlive it.
class ProtectedWordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = doc::testing::fresh_test_folder("protected-word");
    copies_ = dir_ / "recovery";
    const auto package = write_docx_for_app(word::Document::from_plain_text("Testo riservato"));
    ASSERT_TRUE(package);
    // The spin count is the number of hash rounds that derive the key from the password; a low one
    // makes encrypting and opening quick.
    const auto encrypted = encrypt_package_with_spin_count(*package, "Segreto-56", 1000);
    ASSERT_TRUE(encrypted);
    locked_ = path("segreto.docx");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test opens it.
    std::ofstream(locked_, std::ios::binary) << *encrypted;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  AppServices services() {
    AppServices s = AppServices::standard();
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [](const AppSettings&) {};
    // Both save dialogs note the proposed name and answer as a cancelled dialog does. An empty
    // proposed_names therefore proves that neither was asked.
    s.choose_save_path = [this](std::string_view proposed) {
      proposed_names.emplace_back(proposed);
      return std::optional<std::string>();
    };
    s.choose_word_save_path = [this](const filedialog::FileFilter&, std::string_view proposed) {
      proposed_names.emplace_back(proposed);
      return std::optional<std::string>();
    };
    return s;
  }

  // SetUp does not create the recovery folder. With the error code, a missing folder gives an end
  // iterator and a count of 0 instead of an exception.
  long copies_kept() const {
    std::error_code ec;
    return std::distance(fs::directory_iterator(copies_, ec), fs::directory_iterator());
  }

  fs::path dir_, copies_;
  std::string locked_;
  std::vector<std::string> proposed_names;
};

TEST_F(ProtectedWordFileTest, SavesStayEncryptedAndNoCopyIsKeptInTheClear) {
  Application app = Application::create(services(), std::nullopt);
  app.word_recovery_folder = copies_;
  // The first attempt does not open the file: it leaves word_password set, waiting for the typed
  // text. Opening the same path again then uses that text.
  app.open_path(locked_);
  ASSERT_TRUE(app.word_password.has_value());
  app.word_password->typed = "Segreto-56";
  app.open_path(locked_);
  ASSERT_EQ(app.status_text, "Aperto " + locked_);
  ASSERT_EQ(app.word_file_path, locked_) << "Ctrl+S writes the file back";
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Modificato "}}));

  // AutoRecover's time passes with the document edited: no copy.
  word::ui::Editor* editor = word_editor(app, id);
  ASSERT_NE(editor, nullptr);
  // The editor reads this variable through its clock, so 40 rounds of 70,000 move its time on by
  // 2,800,000. The real pause in each round, 200 ms in all, leaves time for a copy written in the
  // background to reach the folder.
  double now = 1'000;
  editor->clock = [&] { return now; };
  for (int i = 0; i < 40; ++i) {
    editor->tick_recovery();
    now += 70'000;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(copies_kept(), 0) << "a recovery copy of a protected document";
  EXPECT_FALSE(editor->recovery_wait_ms().has_value());

  // Ctrl+S: over its own file, encrypted, no dialog.
  ASSERT_TRUE(app.save());
  EXPECT_TRUE(proposed_names.empty());
  EXPECT_FALSE(app.modified);
  EXPECT_TRUE(is_compound_file(locked_));
  EXPECT_EQ(opened_text(locked_, std::nullopt), "password required");
  // Only the case of the first letter differs, so this also shows that the password is compared
  // exactly.
  EXPECT_EQ(opened_text(locked_, "segreto-56"), "wrong password");
  EXPECT_EQ(opened_text(locked_, "Segreto-56"), "Modificato Testo riservato");

  // Salva con nome to another Word file: protected too.
  const std::string copy = path("copia.docx");
  ASSERT_TRUE(app.save_to(copy));
  EXPECT_TRUE(is_compound_file(copy));
  EXPECT_EQ(opened_text(copy, "Segreto-56"), "Modificato Testo riservato");
  // The copy is now the open file, so a later Ctrl+S would write there and not to locked_.
  EXPECT_EQ(app.word_file_path, copy);

  // The next file opened has no password: its saves are plain packages.
  const std::string plain = path("aperto.docx");
  const std::vector<uint8_t> plain_bytes = doc::testing::docx_of({"Aperto"});
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(plain_bytes.data()), static_cast<std::streamsize>(plain_bytes.size()));
  app.open_path(plain);
  ASSERT_EQ(app.status_text, "Aperto " + plain);
  // The password has to go with the file it opened; kept, it would make the save below write an
  // encrypted file.
  EXPECT_FALSE(app.word_file_password.has_value());
  const uint64_t next = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  ASSERT_TRUE(run_word_command(app, next, "text.insert", JsonValue{{"text", "Nuovo "}}));
  ASSERT_TRUE(app.save());
  // A zip's first entry begins with these four bytes, so the file was written as a plain package.
  EXPECT_TRUE(read_file(plain).starts_with("PK\x03\x04"));
  EXPECT_EQ(opened_text(plain, std::nullopt), "Nuovo Aperto");
}

}  // namespace
}  // namespace tavix
