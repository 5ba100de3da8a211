// file.open with the document's bytes as base64 "data", and the path check
// of the file access grant. The first input byte chooses the path's name
// and whether a grant confines the call; the rest is the data text. Any
// input opens a document or fails with a message, and a failure leaves the
// session's document and path as they were. The path check answers every
// text and never allows a path outside its root.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/file_access.h"

using namespace tavix;

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavix-fuzz-open-" + std::to_string(::getpid()));
    fs::create_directories(d / "root" / "docs");
    fs::create_directories(d / "outside");
    std::error_code ec;
    fs::create_directory_symlink(d / "outside", d / "root" / "docs" / "away", ec);
    fs::create_symlink(d / "root" / "docs" / "gone", d / "root" / "docs" / "dangling", ec);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kNames[] = {"a.docx", "a.txt", "a.md", "a.rtf", "a.odt", "a.html", "a", "a.zzz"};
  const std::uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // The path check on the input read as a path below the root.
  const fs::path root = scratch() / "root";
  const AutomationGrant grant = automation_grant({(root / "docs").string(), (root / "docs").string()});
  if (rest.find('\0') == std::string_view::npos) {
    const std::string path = (root / "docs").string() + "/" + std::string(rest.substr(0, 512));
    for (bool writes : {false, true}) {
      const auto refused = check_automation_path(grant, path, writes);
      if (refused) {
        fuzz::check(refused->starts_with("automation path rejected: "), "unexpected refusal", path, *refused);
        continue;
      }
      // An allowed path never lies outside the root once resolved.
      std::error_code ec;
      const fs::path resolved = fs::weakly_canonical(path, ec);
      if (!ec) {
        const std::string r = resolved.string(), base = fs::canonical(root / "docs").string();
        fuzz::check(r == base || r.starts_with(base + "/"), "allowed outside the root", path, r);
      }
    }
  }

  // file.open with the data, confined or not.
  word::Session s(word::Document::from_plain_text("kept"));
  s.state().file_path = "/kept/path.docx";
  const std::string name = (scratch() / "outside" / std::string(kNames[choice & 7])).string();
  std::optional<ThreadFileAccess> confined;
  if (choice & 8) confined.emplace(FileAccessGrant{(root / "docs").string(), std::nullopt});
  auto r = s.execute("file.open", JsonValue{{"path", name}, {"data", std::string(rest)}});
  if (!r) {
    fuzz::check(s.document().story_text(word::StoryRef::body()) == "kept", "a failed open changed the document", name);
    fuzz::check(s.file_path() == std::optional<std::string>("/kept/path.docx"), "a failed open changed the path", name);
    fuzz::check(!r.error().display().empty(), "a failure without a message", name);
  } else {
    fuzz::check(s.file_path() == std::optional<std::string>(name), "the opened document is not under its name", name);
  }
  return 0;
}
