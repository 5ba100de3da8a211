// The two block rules of the metadata part that lead a cell's `vm` number
// to its picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/detail/cell_picture_blocks.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

TEST(CellPictureBlocks, RichValueIndex) {
  struct Case {
    std::string block;
    std::optional<uint32_t> index;
  };
  const std::string uri = "{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}";
  // The element is matched by its local name, so rv:rvb and rvb are equal, and the uri is compared
  // without regard to case but as a whole. The index must fit 32 bits: 4294967295 is accepted and
  // 4294967296 is not. A plus sign is allowed, a minus sign is not. An ext that stands outside
  // extLst is ignored.
  const Case cases[] = {
      {"<bk><extLst><ext uri=\"" + uri + "\"><rv:rvb i=\"3\"/></ext></extLst></bk>", 3},
      {"<bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\"><rvb i=\"7\"/></ext></extLst></bk>", 7},
      {"<bk><extLst><ext uri=\"{other}\"><rvb i=\"1\"/></ext><ext uri=\"" + uri + "\"><rvb i=\"2\"/></ext></extLst></bk>",
       2},
      {"<bk><extLst><ext uri=\"{other}\"><rvb i=\"1\"/></ext></extLst></bk>", std::nullopt},
      {"<bk><extLst><ext uri=\"" + uri + "\"></ext><ext uri=\"" + uri + "\"><rvb i=\"2\"/></ext></extLst></bk>",
       std::nullopt},  // the first matching ext decides
      {"<bk><extLst><ext uri=\"" + uri + "x\"><rvb i=\"1\"/></ext></extLst></bk>", std::nullopt},
      {"<bk><extLst><ext uri=\"" + uri + "\"><rvb i=\"+3\"/></ext></extLst></bk>", 3},
      {"<bk><extLst><ext uri=\"" + uri + "\"><rvb i=\"-1\"/></ext></extLst></bk>", std::nullopt},
      {"<bk><extLst><ext uri=\"" + uri + "\"><rvb i=\"4294967296\"/></ext></extLst></bk>", std::nullopt},
      {"<bk><extLst><ext uri=\"" + uri + "\"><rvb i=\"4294967295\"/></ext></extLst></bk>", 4294967295u},
      {"<bk><extLst><ext uri=\"" + uri + "\"><rvb/></ext></extLst></bk>", std::nullopt},
      {"<bk><ext uri=\"" + uri + "\"><rvb i=\"1\"/></ext></bk>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(rich_value_index(test::parse_xml(c.block)), c.index);
  }
}

TEST(CellPictureBlocks, ValueBlockPicture) {
  // The two pictures differ in bytes and text, and the results are compared as shared pointers, so
  // a test passes when the very same object comes back.
  const auto a = std::make_shared<const CellPicture>(CellPicture{{1}, "image/png", "a"});
  const auto b = std::make_shared<const CellPicture>(CellPicture{{2}, "image/png", "b"});
  const std::vector<std::shared_ptr<const CellPicture>> pictures{a, b};
  // Five future blocks: rich values 1, 0, none, 9 (no such picture), 0.
  const std::vector<std::optional<uint32_t>> future{1, 0, std::nullopt, 9, 0};
  // The 2 is the metadata type that an rc must name in its t attribute to be considered.
  const auto f = [&](const auto& block) { return value_block_picture(test::parse_xml(block), 2, future, pictures); };
  // Null covers each broken link: v="2" meets the empty entry, v="3" meets 9 with just two
  // pictures present, and a block may have no rc of type 2. Numbers may carry a plus sign, but
  // "-0" is refused even though its value would be zero.
  expect_results<std::string, std::shared_ptr<const CellPicture>>(f, {
      {R"(<bk><rc t="2" v="0"/></bk>)", b},
      {R"(<bk><rc t="2" v="+1"/></bk>)", a},
      {R"(<bk><rc t="1" v="0"/><rc t="2" v="4"/></bk>)", a},  // the second rc has the type
      {R"(<bk><rc t="x" v="0"/><rc t="2" v="1"/></bk>)", a},
      {R"(<bk><rc t="2" v="5"/></bk>)", nullptr},  // past the five blocks
      {R"(<bk><rc t="2" v="2"/></bk>)", nullptr},
      {R"(<bk><rc t="2" v="3"/></bk>)", nullptr},
      {R"(<bk><rc t="2" v="-0"/></bk>)", nullptr},
      {R"(<bk><rc t="2" v="00000000001"/></bk>)", nullptr},  // eleven digits
      {R"(<bk><rc t="1" v="0"/></bk>)", nullptr},
      {R"(<bk><rc t="2" v="x"/><rc t="2" v="0"/></bk>)", nullptr},  // the first rc of the type decides
      {R"(<bk></bk>)", nullptr},
  });
}

}  // namespace
}  // namespace tavix
