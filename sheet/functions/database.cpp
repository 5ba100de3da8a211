// Record selection of the database functions.
//
// The criteria range is read once per call into rows of parsed conditions
// (each criterion parsed and its wildcard pattern compiled once), then every
// record is tested against them; a record costs at most one test per
// condition. Rows after the first row without conditions are not kept: that
// row holds for every record, so no later row is ever tried, and a criteria
// range that reaches far below its data (a whole column) costs nothing more.
#include "sheet/functions/detail/database.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix {

using detail::empty_value;
using detail::first_scalar;

namespace {

// Element (r, c), or an empty value outside the array (also where a
// hand-built array holds fewer values than its shape claims).
const Value& element_at(const Array& a, size_t r, size_t c) noexcept {
  if (r >= a.rows || c >= a.cols || c >= a.data.size()) return empty_value();
  if (r > (a.data.size() - 1 - c) / a.cols) return empty_value();
  return a.data[r * a.cols + c];
}

// The criteria text of a text cell. A plain text selects the texts that
// begin with it, so it gets a trailing "*"; a text that already says what
// it means (an operator, a number, a boolean, an error, its own trailing
// "*") is taken as written.
std::string criteria_text_of_cell(std::string_view text) {
  const bool as_written =
      (!text.empty() && (text.front() == '>' || text.front() == '<' || text.front() == '=' ||
                         text.back() == '*')) ||
      parse_formula_number_text(text, false).has_value() || equals_ascii_caseless(text, "true") ||
      equals_ascii_caseless(text, "false") || parse_error_literal(text).has_value();
  std::string out(text);
  if (as_written) return out;
  // A lone "~" at the end stands for itself, but followed by the added "*"
  // it would escape it and select only the text ending in a literal "*".
  // Doubling it keeps the "~" literal and the "*" a wildcard.
  const size_t tildes = text.size() - (text.find_last_not_of('~') + 1);
  if (tildes % 2 == 1) out += '~';
  out += '*';
  return out;
}

// The criterion of a non-empty criteria cell.
Criterion criterion_of_cell(const Value& cell) {
  const Value& s = first_scalar(cell);
  if (s.is_text()) return parse_criteria_text(criteria_text_of_cell(s.as_text()));
  // A number, boolean or error is that value with "="; an empty value (only
  // from a nested array) is the number 0 with "=". None of these fails.
  auto parsed = parse_criterion(s);
  return parsed ? std::move(*parsed) : Criterion{};
}

// The table column that a criteria header names: a text by its trimmed
// text, a number by its General text; any other header names none.
std::optional<size_t> header_column(const Value& header, const Array& table) {
  if (header.is_text()) return find_field_column(table, header.as_text());
  if (header.is_number()) return find_field_column(table, format_general_number(header.as_number()));
  return std::nullopt;
}

struct DatabaseCriteria {
  bool match_all = false;
  std::vector<CriteriaRow> rows;
};

DatabaseCriteria read_criteria(const Array& criteria, const Array& table) {
  DatabaseCriteria out;
  if (criteria.rows < 2) {
    out.match_all = true;
    return out;
  }
  // Each header is looked up once, when a cell below it is first met.
  std::vector<std::optional<std::optional<size_t>>> headers(criteria.cols);
  for (size_t r = 1; r < criteria.rows; ++r) {
    CriteriaRow row;
    row.criteria_row = r;
    for (size_t c = 0; c < criteria.cols; ++c) {
      const Value& cell = element_at(criteria, r, c);
      if (cell.is_empty()) continue;
      if (!headers[c]) headers[c] = header_column(element_at(criteria, 0, c), table);
      CriteriaCondition cond;
      cond.column_found = headers[c]->has_value();
      cond.column = headers[c]->value_or(0);
      cond.criteria_column = c;
      cond.criterion = criterion_of_cell(cell);
      row.conditions.push_back(std::move(cond));
    }
    const bool holds_always = row.conditions.empty();
    out.rows.push_back(std::move(row));
    if (holds_always) break;
  }
  return out;
}

bool row_holds(const CriteriaRow& row, const Value& table, EvalContext& ctx, size_t j) {
  const Array& t = table.as_array();
  for (const CriteriaCondition& cond : row.conditions) {
    const bool holds =
        cond.column_found
            ? criterion_matches(cond.criterion, element_at(t, j, cond.column))
            : ctx.evaluate_criteria_formula(row.criteria_row, cond.criteria_column, table, j)
                  .value_or(false);
    if (!holds) return false;
  }
  return true;
}

DatabaseSelection failed_selection(CellError e) {
  DatabaseSelection sel;
  sel.field.kind = DatabaseFieldKind::Error;
  sel.field.error = e;
  return sel;
}

}  // namespace

DatabaseSelection select_database_records(std::span<const FunctionArg> args, EvalContext& ctx) {
  if (args.size() < 3) return failed_selection(CellError::Value);
  const Value& database = args[0].value;
  const Value& field = args[1].value;
  const Value& criteria = args[2].value;
  if (database.is_error()) return failed_selection(database.as_error());
  if (criteria.is_error()) return failed_selection(criteria.as_error());

  DatabaseSelection sel;
  sel.table = value_as_array(database);
  const Array& table = sel.table.as_array();

  switch (field.kind()) {
    case ValueKind::Number: {
      const double t = std::trunc(field.as_number());
      // Written so that NaN fails too.
      if (!(t >= 1.0 && t <= static_cast<double>(table.cols))) {
        return failed_selection(CellError::Value);
      }
      sel.field = {DatabaseFieldKind::Column, static_cast<size_t>(t) - 1, CellError::Value};
      break;
    }
    case ValueKind::Text: {
      const std::optional<size_t> column = find_field_column(table, field.as_text());
      if (!column) return failed_selection(CellError::Value);
      sel.field = {DatabaseFieldKind::Column, *column, CellError::Value};
      break;
    }
    case ValueKind::Bool: return failed_selection(CellError::Value);
    case ValueKind::Error: return failed_selection(field.as_error());
    case ValueKind::Empty:
    case ValueKind::Array: sel.field.kind = DatabaseFieldKind::None; break;
  }

  const Value criteria_table = value_as_array(criteria);
  const DatabaseCriteria read = read_criteria(criteria_table.as_array(), table);
  sel.records = filter_records(read.match_all, read.rows, sel.table, ctx, 1, table.rows);
  return sel;
}

std::vector<size_t> filter_records(bool match_all, std::span<const CriteriaRow> criteria,
                                   const Value& table, EvalContext& ctx, size_t first,
                                   size_t end) {
  std::vector<size_t> out;
  if (!table.is_array()) return out;
  end = std::min(end, table.as_array().rows);
  if (first >= end) return out;
  if (match_all) out.reserve(end - first);
  for (size_t j = first; j < end; ++j) {
    const bool selected =
        match_all || std::any_of(criteria.begin(), criteria.end(), [&](const CriteriaRow& row) {
          return row_holds(row, table, ctx, j);
        });
    if (selected) out.push_back(j);
  }
  return out;
}

FnResult<std::vector<double>> database_field_numbers(std::span<const FunctionArg> args,
                                                     EvalContext& ctx) {
  const DatabaseSelection sel = select_database_records(args, ctx);
  switch (sel.field.kind) {
    case DatabaseFieldKind::Error: return std::unexpected(sel.field.error);
    case DatabaseFieldKind::None: return std::unexpected(CellError::Value);
    case DatabaseFieldKind::Column: break;
  }
  return field_numbers_of_records(sel.records, sel.rows(), sel.field.column);
}

}  // namespace tavix
