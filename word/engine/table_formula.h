// Formulas in table cells: "=SUM(ABOVE)", "=B2*C2 \# 0.00". The language of
// cell references (A1 to BK32767, ranges, ABOVE/LEFT/RIGHT/BELOW), the
// operators and 18 functions, evaluated against one table, and the numeric
// picture switch that shapes the result.
//
// Limits: 512 characters of formula, a nesting depth of 32 and 100,000 cell
// readings per evaluation. Every failure is a `failed` error whose text is
// shown as it stands ("syntax error: …", "Formula too complex", ...).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

inline constexpr std::size_t kFormulaMaxChars = 512;
inline constexpr std::uint32_t kFormulaMaxDepth = 32;
inline constexpr std::uint64_t kFormulaMaxCellReads = 100000;

// "B12" → (row 11, grid column 1); columns A to BK, rows 1 to 32767.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell_reference(std::string_view word);

// The formula's value for the cell (row, cell index) of the table; the
// document, when given, supplies the languages of the cells' paragraphs.
std::expected<double, SessionError> evaluate_table_formula(const Table& table, const Document* doc,
                                                           std::optional<std::string_view> language,
                                                           std::size_t row, std::size_t cell,
                                                           std::string_view formula);

// A field code's display: the formula's value shaped by its "\#" picture,
// else in the cell's (or the table's, or the caller's) language.
std::expected<std::string, SessionError> formula_field_result(const Table& table, const Document* doc,
                                                              std::optional<std::string_view> language,
                                                              std::size_t row, std::size_t cell,
                                                              std::string_view code);

// A number shaped by a picture such as "#,##0.00", "0.0%" or "0;(0);n/a".
std::string format_number_picture(double value, std::string_view picture);

}  // namespace tavix::word
