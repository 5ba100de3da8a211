// A password stays with the document it opened: saves of a protected Word
// document are written encrypted with it, no other document gets it, and
// only file.encrypt without a password gives a plain copy. Real files in a
// scratch folder, checked by the bytes on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/json/base64.h"
#include "word/engine/session.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

class FilePassword : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavix-engine-password-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    locked_ = path("locked.docx");
    plain_ = path("plain.docx");
    Session writer;
    ASSERT_TRUE(writer.execute("document.setText", JsonValue{{"text", "segreto"}}));
    ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", locked_}, {"password", "chiave"}}));
    Session other;
    ASSERT_TRUE(other.execute("document.setText", JsonValue{{"text", "aperto"}}));
    ASSERT_TRUE(other.execute("file.save", JsonValue{{"path", plain_}}));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  static std::string bytes_of(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool is_compound_file(const std::string& p) { return bytes_of(p).starts_with("\xD0\xCF\x11\xE0"); }
  static bool is_zip(const std::string& p) { return bytes_of(p).starts_with("PK\x03\x04"); }

  // The body text the file at `p` opens to with `password` (none: without
  // one), or the reader's error.
  static std::string opened_text(const std::string& p, std::optional<std::string> password) {
    Session s;
    JsonValue args{{"path", p}};
    if (password) args["password"] = *password;
    auto r = s.execute("file.open", args);
    if (!r) return "error: " + r.error().display();
    return s.document().story_text(StoryRef::body());
  }

  std::filesystem::path dir_;
  std::string locked_, plain_;
};

// Opened with its password, edited and saved (to its own file, under a new
// name, as another Word kind): still encrypted, and it opens again only
// with the password.
TEST_F(FilePassword, AProtectedDocumentIsSavedProtected) {
  const std::string base64 = [&] {
    const std::string b = bytes_of(locked_);
    return bytes_to_base64(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
  }();
  struct Case {
    const char* name;
    JsonValue open;
    std::string target;  // empty: file.save to the opened file
  } cases[] = {
      {"by its path", JsonValue{{"path", locked_}, {"password", "chiave"}}, ""},
      {"under a new name", JsonValue{{"path", locked_}, {"password", "chiave"}}, path("copy.docx")},
      {"as a macro-enabled document", JsonValue{{"path", locked_}, {"password", "chiave"}}, path("copy.docm")},
      {"given as data", JsonValue{{"path", path("data.docx")}, {"data", base64}, {"password", "chiave"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    auto opened = s.execute("file.open", c.open);
    ASSERT_TRUE(opened) << opened.error().display();
    EXPECT_EQ((*opened)["encrypted"], true);
    ASSERT_TRUE(s.execute("document.setText", JsonValue{{"text", "segreto cambiato"}}));
    JsonValue args = JsonValue::object();
    if (!c.target.empty()) args["path"] = c.target;
    auto saved = s.execute(c.target.empty() ? "file.save" : "file.saveAs", args);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ((*saved)["encrypted"], true);
    const std::string written = (*saved)["path"].get<std::string>();
    EXPECT_TRUE(is_compound_file(written));
    EXPECT_EQ(opened_text(written, std::nullopt), "error: this document is protected with a password");
    EXPECT_EQ(opened_text(written, "sbagliata"), "error: the password is incorrect");
    EXPECT_EQ(opened_text(written, "chiave"), "segreto cambiato");
  }
}

// The data form reads a protected document only with its password.
TEST_F(FilePassword, DataNeedsThePasswordOfAProtectedDocument) {
  const std::string b = bytes_of(locked_);
  const std::string base64 = bytes_to_base64(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
  Session s;
  auto without = s.execute("file.open", JsonValue{{"path", "given.docx"}, {"data", base64}});
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error().display(), "this document is protected with a password");
  auto with = s.execute("file.open", JsonValue{{"path", "given.docx"}, {"data", base64}, {"password", "chiave"}});
  ASSERT_TRUE(with) << with.error().display();
  EXPECT_EQ((*with)["encrypted"], true);
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "segreto");
}

// What follows a protected document in the same session has no password:
// another file opened, a new document, a document made from a template, a
// plain document given as data. The next save writes a plain package.
TEST_F(FilePassword, APasswordDoesNotReachTheNextDocument) {
  const std::string plain = bytes_of(plain_);
  const std::string plain_base64 =
      bytes_to_base64(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
  struct Case {
    const char* name;
    std::function<void(Session&)> protect;  // how the first document got its password
    const char* command;
    JsonValue args;
  } cases[] = {
      {"opened protected, then another file",
       [&](Session& s) { ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}})); },
       "file.open", JsonValue{{"path", plain_}}},
      {"saved with a password, then another file",
       [&](Session& s) {
         ASSERT_TRUE(s.execute("file.save", JsonValue{{"path", path("first.docx")}, {"password", "chiave"}}));
       },
       "file.open", JsonValue{{"path", plain_}}},
      {"a password given to the other file is not asked for", [&](Session& s) {
         ASSERT_TRUE(s.execute("file.encrypt", JsonValue{{"password", "chiave"}}));
       },
       "file.open", JsonValue{{"path", plain_}, {"password", "chiave"}}},
      {"then a plain document as data",
       [&](Session& s) { ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}})); },
       "file.open", JsonValue{{"path", plain_}, {"data", plain_base64}}},
      {"then a new document",
       [&](Session& s) { ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}})); },
       "file.new", JsonValue::object()},
      {"then a document from a template",
       [&](Session& s) { ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}})); },
       "file.newFromTemplate", JsonValue{{"path", plain_}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    c.protect(s);
    auto r = s.execute(c.command, c.args);
    ASSERT_TRUE(r) << r.error().display();
    if (r->contains("encrypted")) {
      EXPECT_EQ((*r)["encrypted"], false);
    }
    const std::string target = path("next.docx");
    auto saved = s.execute("file.save", JsonValue{{"path", target}});
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ((*saved)["encrypted"], false);
    EXPECT_TRUE(is_zip(target));
    std::filesystem::remove(target);
  }
}

// A wrong password opens nothing: the protected document that was open
// stays, with its file and its password.
TEST_F(FilePassword, AWrongPasswordKeepsTheOpenDocument) {
  Session s;
  ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}}));
  ASSERT_TRUE(s.execute("document.setText", JsonValue{{"text", "ancora segreto"}}));
  for (const std::optional<std::string> password : {std::optional<std::string>("sbagliata"), std::optional<std::string>()}) {
    SCOPED_TRACE(password.value_or("none"));
    JsonValue args{{"path", locked_}};
    if (password) args["password"] = *password;
    ASSERT_FALSE(s.execute("file.open", args));
    EXPECT_EQ(s.document().story_text(StoryRef::body()), "ancora segreto");
    EXPECT_EQ(s.file_path(), locked_);
  }
  auto saved = s.execute("file.save", JsonValue::object());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ((*saved)["encrypted"], true);
  EXPECT_TRUE(is_compound_file(locked_));
  EXPECT_EQ(opened_text(locked_, "chiave"), "ancora segreto");
}

// file.encrypt without a password is the one road to a plain copy.
TEST_F(FilePassword, RemovingThePasswordSavesAPlainPackage) {
  Session s;
  ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", locked_}, {"password", "chiave"}}));
  auto removed = s.execute("file.encrypt", J(R"({"password": null})"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, J(R"({"encrypted": false})"));
  auto saved = s.execute("file.save", JsonValue::object());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ((*saved)["encrypted"], false);
  EXPECT_TRUE(is_zip(locked_));
  EXPECT_EQ(opened_text(locked_, std::nullopt), "segreto");
}

}  // namespace
}  // namespace tavix::word
