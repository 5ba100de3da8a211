// OpenDocument spreadsheets written by LibreOffice Calc and Gnumeric (made
// by tools/make-ods-fixtures) import with the values those programs hold:
// LibreOffice's CSV export of every sheet, values as stored, is the oracle.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "sheet/xlsx/csv_import.h"
#include "sheet/xlsx/tests/csv_oracle.h"
#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/ods/ods_values.h"
#include "sheet/xlsx/tests/xls_fixture.h"

namespace tavix {
namespace {

Sheet oracle(const std::string& path) { return test::csv_oracle(path); }

std::optional<double> number(std::string_view s) {
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string without_space(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
  }
  return out;
}

// The number a field shows: a plain number, a percentage, a date with or
// without its time, or a duration in hours, minutes and seconds.
std::optional<double> shown_number(std::string_view field) {
  if (auto v = number(field)) return v;
  if (field.ends_with('%')) {
    if (auto v = number(field.substr(0, field.size() - 1))) return *v / 100;
  }
  std::string iso(field);
  if (iso.size() == 19 && iso[10] == ' ') iso[10] = 'T';
  if (auto d = parse_ods_date(iso)) return d->serial;
  if (field.size() == 8 && field[2] == ':' && field[5] == ':') {
    const std::string d = "PT" + std::string(field.substr(0, 2)) + "H" + std::string(field.substr(3, 2)) + "M" +
                          std::string(field.substr(6, 2)) + "S";
    return parse_ods_duration(d);
  }
  return std::nullopt;
}

class OdsProgramFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(OdsProgramFixtures, OpenWithTheValuesTheProgramHolds) {
  const std::string base = std::string(TAVIX_XLSX_FIXTURES) + "/ods/" + GetParam();
  const std::string bytes = test::file_bytes(base + ".ods");
  ASSERT_FALSE(bytes.empty());
  auto read = read_ods(bytes);
  ASSERT_TRUE(read) << spreadsheet_file_error_message(read.error());
  const Workbook& wb = read->workbook;
  ASSERT_EQ(wb.sheet_names(), (std::vector<std::string_view>{"Data", "Q1 2024"}));
  EXPECT_EQ(read->notices.front(), kOdsImportNotice);

  std::size_t compared = 0;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const Sheet& s = *wb.sheets[i];
    const Sheet expected = oracle(base + "." + std::to_string(i) + ".values.csv");
    for (uint32_t r = 0; r < 40; ++r) {
      for (uint32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(testing::Message() << s.name << " row " << r << " column " << c);
        const CellPtr want = expected.cell_at(r, c);
        const std::string field = want ? std::string(want->value.as_text()) : "";
        const CellPtr got = s.cell_at(r, c);
        if (field.empty()) {
          EXPECT_TRUE(!got || got->value.is_empty());
          continue;
        }
        ASSERT_NE(got, nullptr);
        ++compared;
        const Value& v = got->value;
        if (v.kind() == ValueKind::Bool) {
          EXPECT_EQ(field, v.as_bool() ? "TRUE" : "FALSE");
        } else if (v.kind() == ValueKind::Number) {
          const std::optional<double> shown = shown_number(field);
          ASSERT_TRUE(shown) << field;
          EXPECT_NEAR(v.as_number(), *shown, 1e-9);
        } else {
          // Runs of white space collapse on import, as the format says;
          // the characters themselves come through.
          ASSERT_TRUE(v.is_text());
          EXPECT_EQ(without_space(v.as_text()), without_space(field));
        }
      }
    }
  }
  EXPECT_GE(compared, 50u);

  const Sheet& data = *wb.sheets[0];
  // The merge and the repeated cells; the error keeps the text it showed.
  EXPECT_EQ(data.merges, (std::vector<RangeRef>{RangeRef::from_corners(6, 1, 7, 2)}));
  EXPECT_EQ(data.cell_at(4, 2)->value.as_text(), "#DIV/0!");
  const StyleTable& styles = *wb.styles;
  EXPECT_EQ(styles.get(data.cell_at(1, 3)->style).num_fmt.view(), "yyyy-mm-dd");
  // The date-time takes the date style the program wrote for it.
  EXPECT_EQ(styles.get(data.cell_at(3, 3)->style).num_fmt.view(), "yyyy-mm-dd hh:mm:ss");
  EXPECT_EQ(styles.get(data.cell_at(4, 3)->style).num_fmt.view(), "[h]:mm:ss.000");
}

INSTANTIATE_TEST_SUITE_P(Programs, OdsProgramFixtures, ::testing::Values("libreoffice", "gnumeric"));

TEST(OdsProgramFixtures, LibreOfficeTextAndPercentages) {
  auto read = read_ods(test::file_bytes(std::string(TAVIX_XLSX_FIXTURES) + "/ods/libreoffice.ods"));
  ASSERT_TRUE(read);
  const Sheet& data = *read->workbook.sheets[0];
  // LibreOffice writes the spaces raw, and white space collapses in ODF
  // paragraphs.
  EXPECT_EQ(data.cell_at(5, 1)->value.as_text(), "a b c\nsecondline");
  EXPECT_EQ(read->workbook.styles->get(data.cell_at(2, 3)->style).num_fmt.view(), "0.00%");
  // The formula's error result keeps its shown text, with the one warning.
  ASSERT_EQ(read->notices.size(), 2u);
  EXPECT_EQ(read->notices[1], kOdsValueWarning);
}

}  // namespace
}  // namespace tavix
