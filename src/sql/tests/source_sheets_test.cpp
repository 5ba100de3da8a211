// The data-source sheets of a document: the import's new sheet and block,
// finding and replacing a sheet's source.
#include <gtest/gtest.h>

#include <string>

#include "src/sql/sql.h"
#include "src/sql/tests/sql_fixture.h"

namespace tavix::sql {
namespace {

using namespace testing;

fonti::Source sqlite_source(std::string file) {
  fonti::Source s;
  s.kind = fonti::SourceKind::Sqlite;
  s.file = std::move(file);
  s.table = "Clienti";
  return s;
}

const fonti::ExtTable kTable{{"Codice", "Nome"}, {{std::string("C01"), std::string("Albergo")}}, false};

TEST(SourceSheets, AnImportTakesTheFirstFreeNameAndTitleByTheLanguage) {
  // Dati1 and dati2 (another case) are taken: the next is Dati3.
  doc::CompositeDocument doc = document_with({"Dati1", "dati2"});
  auto name = import_source_sheet(doc, 1, sqlite_source("/tmp/a.sqlite"), kTable, false);
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "Dati3");
  ASSERT_NE(doc.blocks[1].sheet(), nullptr);
  EXPECT_EQ(doc.blocks[1].sheet()->title, "Dati da SQLite");
  EXPECT_EQ(text_at(doc, "Dati3", 1, 1), "Albergo");
  EXPECT_EQ(source_of_sheet(doc, "Dati3"), sqlite_source("/tmp/a.sqlite"));
  // Names compare exactly.
  EXPECT_FALSE(source_of_sheet(doc, "dati3").has_value());

  auto english = import_source_sheet(doc, 2, sqlite_source("/tmp/b.sqlite"), kTable, true);
  ASSERT_TRUE(english);
  EXPECT_EQ(*english, "Data1");
  EXPECT_EQ(doc.blocks[2].sheet()->title, "Data from SQLite");
}

TEST(SourceSheets, ListingFindingAndReplacing) {
  doc::CompositeDocument doc = document_with({"A", "B"});
  EXPECT_TRUE(source_sheets(doc).empty());
  set_sheet_source(doc, "Nessuno", sqlite_source("x"));
  EXPECT_TRUE(source_sheets(doc).empty());
  set_sheet_source(doc, "B", sqlite_source("b"));
  // B shown by a second block with a source of its own: listed twice, the
  // first one found.
  doc::WorkbookBlock second;
  second.title = "t2";
  second.sheets.push_back(doc::SheetView{"B", 4, 3, {}, std::nullopt});
  second.sheets.back().source = sqlite_source("b2");
  doc.blocks.push_back(doc::DocBlock{std::move(second)});
  const auto listed = source_sheets(doc);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, "B");
  EXPECT_EQ(listed[1].second.file, "b2");
  EXPECT_EQ(source_of_sheet(doc, "B")->file, "b");
  set_sheet_source(doc, "B", sqlite_source("nuovo"));
  EXPECT_EQ(source_of_sheet(doc, "B")->file, "nuovo");
}

}  // namespace
}  // namespace tavix::sql
