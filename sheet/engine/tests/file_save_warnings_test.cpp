// What an XLSX save cannot keep is said in the command's result: a pivot
// table whose source is gone is saved as plain cells, named in `warnings`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"

namespace tavix {
namespace {

TEST(FileSaveWarnings, AnOrphanPivotTableIsNamed) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix_save_warnings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EngineState state;
  ASSERT_TRUE(execute_command(state, "file.new", JsonValue::object()));
  const std::string path = (dir / "book.xlsx").string();

  auto plain = execute_command(state, "file.save", {{"path", path}});
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(plain->contains("warnings"));

  Workbook& wb = state.windows[state.active].workbook_mut();
  PivotTable gone;
  gone.name = "Orphan";
  gone.source = "Deleted!A1:B9";
  wb.sheet_mut(0)->pivots.push_back(gone);
  auto saved = execute_command(state, "file.save", {{"path", path}});
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(saved->contains("warnings"));
  ASSERT_EQ((*saved)["warnings"].size(), 1u);
  const std::string warning = (*saved)["warnings"][0].get<std::string>();
  EXPECT_NE(warning.find("\"Orphan\""), std::string::npos) << warning;
  EXPECT_NE(warning.find("Deleted!A1:B9"), std::string::npos) << warning;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix
