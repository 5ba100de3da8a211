// OpenDocument spreadsheets through `file.open`: a data-only import into a
// new window without a path, or one error that leaves the windows as they
// were.
#include <gtest/gtest.h>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/formula/language.h"
#include "common/json/base64.h"
#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/ods/tests/ods_fixture.h"

namespace tavix {
namespace {

// Each test drives the command layer against its own EngineState, which starts fresh because the
// test framework builds a new fixture object per test. Commands run in sequence on that state, so
// a later file.open meets the windows that earlier commands left. The checks read both the
// command's JSON reply and the state itself.
class FileOpenOdsTest : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }
  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  EngineState state;
};

TEST_F(FileOpenOdsTest, ImportsAsANewUnsavedWorkbookWithItsNotice) {
  ASSERT_TRUE(run("file.new"));
  ASSERT_TRUE(run("cell.set", {{"ref", "A1"}, {"value", "keep"}}));
  const std::string path = std::string(TAVIX_XLSX_FIXTURES) + "/ods/libreoffice.ods";
  auto r = run("file.open", {{"path", path}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["title"], "libreoffice (imported).xlsx");
  EXPECT_EQ((*r)["sheets"], JsonValue::array({"Data", "Q1 2024"}));
  EXPECT_EQ((*r)["warnings"][0], std::string(kOdsImportNotice));
  // The window from file.new is still there beside the import, although its edited cell was never
  // saved.
  EXPECT_EQ(state.windows.size(), 2u);
  EXPECT_FALSE(state.windows[state.active].path.has_value());
  // Row and column count from zero, so (1, 1) is B2 of the first sheet, Data.
  const CellPtr c = state.windows[state.active].workbook->sheets[0]->cells.get(1, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value.as_number(), 1.5);
}

TEST_F(FileOpenOdsTest, ByContentWhateverTheNameAndOneErrorWhenDamaged) {
  ASSERT_TRUE(run("file.new"));
  const std::string good = test::ods_package(test::ods_content(test::ods_table(
      "S", R"(<table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row>)")));
  // The bytes are an ODS package under an .xlsx name, so choosing the reader by extension would
  // fail here.
  auto r = run("file.open", {{"name", "renamed.xlsx"}, {"base64", encode_text_base64(good)}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["title"], "renamed (imported).xlsx");

  // Counted after the successful import, so the last check measures the failed open alone.
  const std::size_t windows = state.windows.size();
  // The repeat attributes keep the package tiny while it stands for 1001 * 1000 = 1,001,000 filled
  // cells, just past the limit of one million.
  const std::string huge = test::ods_package(test::ods_content(test::ods_table(
      "S", R"(<table:table-row table:number-rows-repeated="1001"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row>)")));
  auto bad = run("file.open", {{"name", "huge.ods"}, {"base64", encode_text_base64(huge)}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            "We can't import 'huge.ods': the file is too large: ODS expands beyond the import limit (1 million cells, "
            "100000 merges or 64 MiB of text)");
  EXPECT_EQ(state.windows.size(), windows);
}

}  // namespace
}  // namespace tavix
