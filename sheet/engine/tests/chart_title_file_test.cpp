// A new chart's placeholder title through the files: the XLSX holds no
// title (issue 137: a title without text read back as "Chart Title" in
// English), and the JSON form records the placeholder only where there is
// one.
#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/file_access.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/model/json_workbook.h"
#include "sheet/xlsx/package.h"

namespace tavix {
namespace {

class ChartTitleFile : public FileFixture {
protected:
  ChartTitleFile() : FileFixture("tavix_chart_title_") {}

  const Chart& only_chart() const { return state.windows[state.active].workbook->sheets[0]->charts.at(0); }
  // The first chart part of the XLSX saved under that name.
  std::string saved_chart_xml(const std::string& name) {
    const std::string path = (dir / name).string();
    auto saved = run("file.save", {{"path", path}});
    EXPECT_TRUE(saved) << (saved ? "" : saved.error());
    const auto bytes = read_file_limited(path);
    if (!bytes) return {};
    auto package = ZipPackage::open(std::string(bytes->begin(), bytes->end()));
    if (!package) return {};
    const auto part = package->read_part("xl/charts/chart1.xml");
    return part && *part ? **part : std::string();
  }
};

TEST_F(ChartTitleFile, ThePlaceholderIsSavedAsNoTitle) {
  ASSERT_TRUE(run("file.new"));
  ASSERT_TRUE(run("range.setValues", {{"range", "A1"}, {"values", JsonValue::array({JsonValue::array({nullptr, "Nord", "Sud"}),
                                                                             JsonValue::array({"Gen", 1, 2}),
                                                                             JsonValue::array({"Feb", 3, 4})})}}));
  ASSERT_TRUE(run("insert.chart", {{"range", "A1:C3"}}));
  EXPECT_TRUE(only_chart().title_placeholder.value_or(false));
  // The window shows the placeholder in its language, still a placeholder.
  ASSERT_TRUE(run("chart.set", {{"title", "Titolo del grafico"}, {"titlePlaceholder", true}}));
  const auto json = write_workbook_json(*state.windows[state.active].workbook);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"title_placeholder\": true"), std::string::npos);

  const std::string none = "<c:chart><c:autoTitleDeleted val=\"1\"/>";
  std::string xml = saved_chart_xml("placeholder.xlsx");
  EXPECT_NE(xml.find(none), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<c:title>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("Titolo"), std::string::npos);
  // Read back in a window of its own (the saved window is that file).
  ASSERT_TRUE(run("file.close"));
  ASSERT_TRUE(run("file.open", {{"path", (dir / "placeholder.xlsx").string()}}));
  EXPECT_FALSE(only_chart().title_placeholder.value_or(false));
  EXPECT_NE(only_chart().title.value_or(""), "Chart Title") << "no English text comes back";
  EXPECT_EQ(saved_chart_xml("placeholder-again.xlsx"), xml);

  // A title the user gives is the chart's own, also when it reads the same.
  ASSERT_TRUE(run("chart.set", {{"title", "Chart Title"}}));
  EXPECT_FALSE(only_chart().title_placeholder.has_value());
  xml = saved_chart_xml("typed.xlsx");
  EXPECT_NE(xml.find("<a:t>Chart Title</a:t>"), std::string::npos) << xml;
  const auto typed_json = write_workbook_json(*state.windows[state.active].workbook);
  ASSERT_TRUE(typed_json);
  EXPECT_EQ(typed_json->find("title_placeholder"), std::string::npos);

  // Taken off and put back through Add Chart Element: the fixed text is a
  // placeholder again.
  ASSERT_TRUE(run("chart.addElement", {{"element", "title"}, {"on", false}}));
  EXPECT_FALSE(only_chart().title_placeholder.has_value());
  ASSERT_TRUE(run("chart.addElement", {{"element", "title"}, {"on", true}}));
  EXPECT_EQ(only_chart().title, "Chart Title");
  EXPECT_TRUE(only_chart().title_placeholder.value_or(false));
  EXPECT_NE(saved_chart_xml("element.xlsx").find(none), std::string::npos);
}

}  // namespace
}  // namespace tavix
