// Saving a workbook read from XLSX under another path: relative links to
// other workbooks are rewritten to name the same files from the new place,
// in the file written only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/package.h"

namespace tavix {
namespace {

constexpr std::string_view kLinkPath =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath";
constexpr std::string_view kLinkPart = "xl/externalLinks/externalLink1.xml";

class KeptLinksSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("tavix_kept_links_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "d" / "sub");
    // Has to come before the active window is looked up below.
    ASSERT_TRUE(execute_command(state, "file.new", JsonValue::object()));
    KeptParts kept;
    // The last field is true for the two targets outside the package and false for the workbook's
    // own relationship to the part inside it.
    kept.parts.push_back(KeptPart{std::string(kLinkPart), "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
                                  {PackageRelationship{"rId1", std::string(kLinkPath), "../b.xlsx", true},
                                   PackageRelationship{"rId2", std::string(kLinkPath), "file:///C:/x.xlsx", true}},
                                  std::make_shared<const std::string>("<externalLink/>")});
    kept.relationships.push_back(PackageRelationship{
        "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink",
        std::string(kLinkPart), false});
    Workbook& wb = state.windows[state.active].workbook_mut();
    // The parts are shared as const, so they are filled in completely before this point.
    wb.kept_parts = std::make_shared<const KeptParts>(std::move(kept));
    // Relative targets start from this file's folder: "../b.xlsx" seen from d means b.xlsx
    // directly under dir.
    wb.kept_source = (dir / "d" / "a.xlsx").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The targets of the link part's relationships in the file at `path`.
  std::string link_relationships(const std::filesystem::path& path) {
    // A failed step returns a marker in angle brackets that contains no target, so the search in
    // the test fails too.
    auto bytes = read_file_limited(path.string());
    if (!bytes) return "<unreadable>";
    auto package = ZipPackage::open(std::string(bytes->begin(), bytes->end()));
    if (!package) return "<no package>";
    auto part = package->read_part("xl/externalLinks/_rels/externalLink1.xml.rels");
    // The result has two layers, and both are tested before the text is taken out.
    return part && *part ? **part : "<no relationships>";
  }

  EngineState state;
  std::filesystem::path dir;
};

TEST_F(KeptLinksSave, RelativeTargetsFollowTheNewPlace) {
  JsonValue params = JsonValue::object();
  params["path"] = (dir / "d" / "sub" / "c.xlsx").string();
  ASSERT_TRUE(execute_command(state, "file.save", std::move(params)));
  const std::string rels = link_relationships(dir / "d" / "sub" / "c.xlsx");
  // From d/sub it takes two steps up to reach the same b.xlsx, so "../" becomes "../../". The
  // absolute file URI stays as it was.
  EXPECT_NE(rels.find("Target=\"../../b.xlsx\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"file:///C:/x.xlsx\""), std::string::npos) << rels;
  // The workbook in memory keeps the targets it was read with.
  EXPECT_EQ(state.windows[state.active].workbook->kept_parts->parts[0].relationships[0].target, "../b.xlsx");

  // The earlier object was moved into the command, so the parameters are built anew.
  params = JsonValue::object();
  params["path"] = (dir / "d" / "a.xlsx").string();
  ASSERT_TRUE(execute_command(state, "file.save", std::move(params)));
  // Back in the source folder the target is the original one again, even after the save elsewhere.
  // The opening quote in the pattern keeps "../../b.xlsx" from matching.
  EXPECT_NE(link_relationships(dir / "d" / "a.xlsx").find("Target=\"../b.xlsx\""), std::string::npos);
}

}  // namespace
}  // namespace tavix
