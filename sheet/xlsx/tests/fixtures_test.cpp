// Workbooks written by LibreOffice Calc and Gnumeric (made by
// tools/make-xlsx-fixtures) open with the values, formula texts, names,
// merges and formats those programs show; each program's CSV export of the
// first sheet is the oracle of the values.
#include "common/files/tests/file_bytes.h"
#include "sheet/formula/language.h"
#include "sheet/core/input.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"

#include <gtest/gtest.h>

#include <charconv>

namespace tavix {
namespace {

// RFC 4180 fields, rows ended by a line feed.
std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
    any = true;
  }
  if (!any || rows.back().empty()) rows.pop_back();
  return rows;
}

std::optional<double> number(std::string_view s) {
  double d = 0;
  const bool percent = s.ends_with('%');
  if (percent) s.remove_suffix(1);
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return percent ? d / 100 : d;
}

// The cell against the program's CSV text: numbers by value (dates through
// the cell's own date format, whichever separator the program printed),
// booleans and errors by their words, texts exactly.
void expect_shown(const Workbook& wb, const Cell* cell, const std::string& shown, const std::string& where) {
  if (!cell || cell->value.is_empty()) {
    EXPECT_EQ(shown, "") << where;
    return;
  }
  const Value& v = cell->value;
  if (v.is_text()) {
    EXPECT_EQ(v.as_text(), shown) << where;
  } else if (v.is_bool()) {
    EXPECT_EQ(v.as_bool() ? "TRUE" : "FALSE", shown) << where;
  } else if (v.is_error()) {
    EXPECT_EQ(error_literal(v.as_error()), shown) << where;
  } else if (const auto n = number(shown)) {
    EXPECT_NEAR(v.as_number(), *n, 1e-9) << where;
  } else {
    std::string iso = shown;
    for (char& c : iso)
      if (c == '/') c = '-';
    const auto date = serial_to_datetime(wb.date_system == DateSystem::D1904, v.as_number());
    ASSERT_TRUE(date.has_value()) << where;
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    EXPECT_EQ(std::to_string(date->year) + "-" + two(date->month) + "-" + two(date->day), iso) << where;
    EXPECT_EQ(wb.styles->get(cell->style).num_fmt.view().find("yy") != std::string_view::npos ||
                  wb.styles->get(cell->style).num_fmt.view().find("YY") != std::string_view::npos,
              true)
        << where << " is shown as a date";
  }
}

class ProgramFixtures : public test::DefaultFormulaLanguage_<::testing::TestWithParam<std::string>> {};

TEST_P(ProgramFixtures, OpenWithWhatTheProgramShows) {
  const std::string base = std::string(TAVIX_XLSX_FIXTURES) + "/" + GetParam();
  auto read = read_xlsx_workbook(test::file_bytes(base + ".xlsx"));
  ASSERT_TRUE(read.has_value()) << spreadsheet_file_error_message(read.error());
  const Workbook& wb = read->workbook;
  ASSERT_EQ(wb.sheet_names(), (std::vector<std::string_view>{"Data", "Other Sheet"}));
  const Sheet& s = *wb.sheets[0];

  const auto rows = parse_csv(test::file_bytes(base + ".csv"));
  ASSERT_EQ(rows.size(), 8u);
  for (uint32_t r = 0; r < rows.size(); ++r) {
    for (uint32_t c = 0; c < rows[r].size(); ++c) {
      // B8 lies inside the array formula of B7:B8: its cached value is
      // dropped on reading and comes back with the first recalculation.
      if (r == 7 && c == 1) continue;
      expect_shown(wb, s.cell_at(r, c).get(), rows[r][c], GetParam() + " " + column_letters(c) + std::to_string(r + 1));
    }
  }

  struct FormulaCase {
    std::string_view cell;
    std::string_view text;
  };
  for (const FormulaCase& f : std::vector<FormulaCase>{{"C2", "B2*2"},
                                                       {"C4", "B4*2"},
                                                       {"B5", "1<2"},
                                                       {"B6", "SUM(B2:B4)"},
                                                       {"C6", "Total*2"},
                                                       {"D6", "CONCATENATE(A2,\"-\",A3)"},
                                                       {"B7", "B2:B3*10"}}) {
    const auto at = parse_cell_ref(f.cell);
    const CellPtr cell = s.cell_at(at->row, at->col);
    ASSERT_TRUE(cell && cell->formula) << f.cell;
    EXPECT_EQ(cell->formula->text, f.text) << f.cell;
  }
  EXPECT_EQ(s.cell_at(6, 1)->formula->array, parse_range_ref("B7:B8"));
  // The array's other cell keeps no cached value of its own: recalculation fills it.
  EXPECT_TRUE(!s.cell_at(7, 1) || s.cell_at(7, 1)->value.is_empty() || s.cell_at(7, 1)->formula);

  EXPECT_TRUE(wb.styles->get(s.cell_at(4, 3)->style).font.bold);
  EXPECT_EQ(wb.styles->get(s.cell_at(4, 3)->style).fill.pattern, FillPattern::Solid);
  const CellPtr other = wb.sheets[1]->cell_at(0, 0);
  ASSERT_TRUE(other && other->formula);
  EXPECT_EQ(other->formula->text, "Data!B2+1");
  ASSERT_FALSE(wb.names->empty());
  EXPECT_EQ(wb.names->at(0).name, "Total");
  EXPECT_EQ(wb.names->at(0).formula, "Data!$B$6");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFixtures, ::testing::Values("libreoffice", "gnumeric"));

}  // namespace
}  // namespace tavix
