// file.save and file.saveAs to a PDF or a PNG name write the PDF of every
// page or the picture of the first page; like every export they leave the
// document's own file and its modified flag alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "word/engine/session.h"

namespace tavix::word {
namespace {

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t be32(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
}

TEST(FileSaveFormats, APdfOrPngNameWritesThePagesAsAnExport) {
  const auto dir = std::filesystem::temp_directory_path() / ("tavix-engine-save-formats-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Session s;
  ASSERT_TRUE(s.execute("document.setText", JsonValue{{"text", "Prima pagina"}}));
  const std::string own = (dir / "own.docx").string();
  ASSERT_TRUE(s.execute("file.save", JsonValue{{"path", own}}));
  ASSERT_TRUE(s.execute("document.setText", JsonValue{{"text", "Prima pagina, cambiata"}}));
  ASSERT_TRUE(s.modified());
  const float page_w = s.document().last_section.page_w, page_h = s.document().last_section.page_h;
  struct Case {
    const char* command;
    const char* name;
  } cases[] = {{"file.saveAs", "copia.pdf"}, {"file.save", "COPIA2.PDF"}, {"file.saveAs", "pagina.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = (dir / c.name).string();
    auto saved = s.execute(c.command, JsonValue{{"path", target}});
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ((*saved)["saved"], true);
    EXPECT_EQ((*saved)["encrypted"], false);
    const std::string bytes = bytes_of(target);
    if (std::string_view(c.name).ends_with("png")) {
      ASSERT_TRUE(bytes.starts_with("\x89PNG\r\n\x1a\n"));
      // The first page at two pixels a point.
      EXPECT_EQ(be32(bytes, 16), std::lround(2 * page_w));
      EXPECT_EQ(be32(bytes, 20), std::lround(2 * page_h));
    } else {
      EXPECT_TRUE(bytes.starts_with("%PDF-"));
      EXPECT_NE(bytes.find("/StructTreeRoot"), std::string::npos) << "a tagged PDF";
    }
    EXPECT_EQ(s.file_path(), own);
    EXPECT_TRUE(s.modified());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix::word
