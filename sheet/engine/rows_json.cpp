#include "sheet/engine/rows_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "sheet/engine/json.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// Streams the rows straight into the sheet: a million-row file never exists
// as a JSON tree beside the model, so reading it costs the model and the
// bytes, nothing more. Every event either stores a cell, moves the position
// or stops the parse with a message.
class RowsReader : public nlohmann::json_sax<JsonValue> {
public:
  RowsReader(Sheet& sheet, FormulaShapes* shapes) : sheet_(sheet), shapes_(shapes) {}

  bool null() override { return cell([] { return true; }); }
  bool boolean(bool b) override { return put_value(Value::boolean(b)); }
  bool number_integer(number_integer_t n) override { return put_value(Value::number(double(n))); }
  bool number_unsigned(number_unsigned_t n) override { return put_value(Value::number(double(n))); }
  bool number_float(number_float_t, const string_t& text) override {
    if (state_ != State::Row) return shape_error();
    // The lexer's own conversion follows the C locale; the number is read
    // again from its text so no locale can change it.
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) {
      return fail(where() + ": the number " + text + " is out of range");
    }
    return put_value(Value::number(d));
  }
  bool string(string_t& s) override {
    if (state_ != State::Row) return shape_error();
    if (!s.empty() && s.front() == '=') {
      s.erase(0, 1);
      return cell([&] {
        appender_.append(sheet_.cells, row_, col_,
                         Cell::from_formula(formula_from_file(std::move(s), CellRef{row_, col_}, shapes_)));
        return true;
      });
    }
    return put_value(Value::text(std::move(s)));
  }
  bool binary(binary_t&) override { return shape_error(); }

  bool start_object(std::size_t) override {
    if (state_ != State::Start) return shape_error();
    state_ = State::Top;
    return true;
  }
  bool key(string_t& k) override {
    if (k != "rows") return fail("unknown key `" + k + "`: the only key is `rows`");
    if (seen_rows_) return fail("`rows` is given twice");
    seen_rows_ = true;
    state_ = State::RowsValue;
    return true;
  }
  bool end_object() override {
    state_ = State::Done;
    return true;
  }
  bool start_array(std::size_t) override {
    switch (state_) {
      case State::RowsValue: state_ = State::Rows; return true;
      case State::Rows:
        if (row_ > kMaxRow) return fail("more than " + std::to_string(kRowCount) + " rows");
        state_ = State::Row;
        col_ = 0;
        return true;
      default: return shape_error();
    }
  }
  bool end_array() override {
    if (state_ == State::Row) {
      state_ = State::Rows;
      ++row_;
    } else {
      state_ = State::Top;  // the end of `rows`
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The library's message starts with its own tag ("[json.exception...] ").
    std::string_view what = e.what();
    if (const std::size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
    return fail(std::string(what));
  }

  bool finished() const noexcept { return state_ == State::Done && seen_rows_; }
  const std::string& error() const noexcept { return error_; }

private:
  // Where the reader is in the document: before it, inside the top object,
  // before the value of `rows`, between rows, inside a row, after it.
  enum class State : uint8_t { Start, Top, RowsValue, Rows, Row, Done };

  std::string where() const {
    return "row " + std::to_string(uint64_t(row_) + 1) + ", cell " + std::to_string(uint64_t(col_) + 1);
  }

  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  bool shape_error() {
    switch (state_) {
      case State::Start: return fail("the top level must be an object with the key `rows`");
      case State::RowsValue: return fail("`rows` must be an array of rows");
      case State::Rows: return fail("row " + std::to_string(uint64_t(row_) + 1) + " must be an array of cells");
      case State::Row: return fail(where() + ": a cell must be null, a boolean, a number or a string");
      default: return fail("the top level must be an object with the key `rows`");
    }
  }

  // One cell position inside a row: `store` runs when the position is on
  // the sheet.
  template <typename Store>
  bool cell(Store&& store) {
    if (state_ != State::Row) return shape_error();
    if (col_ > kMaxCol) return fail(where() + ": more than " + std::to_string(kColCount) + " columns");
    if (!store()) return false;
    ++col_;
    return true;
  }

  bool put(Cell c) {
    return cell([&] {
      appender_.append(sheet_.cells, row_, col_, std::move(c));
      return true;
    });
  }
  bool put_value(Value v) { return put(Cell::from_value(std::move(v))); }

  Sheet& sheet_;
  CellAppender appender_;
  FormulaShapes* shapes_;
  State state_ = State::Start;
  bool seen_rows_ = false;
  uint32_t row_ = 0;
  uint32_t col_ = 0;
  std::string error_;
};

}  // namespace

std::expected<Workbook, std::string> read_rows_json(std::string_view bytes, bool share_shapes) {
  Workbook workbook;
  Sheet* sheet = workbook.sheet_mut(0);
  if (!sheet) return std::unexpected("the new workbook has no sheet");
  FormulaShapes shapes;
  RowsReader reader(*sheet, share_shapes ? &shapes : nullptr);
  const bool ok = JsonValue::sax_parse(bytes, &reader);
  if (!ok || !reader.finished()) {
    if (!reader.error().empty()) return std::unexpected(reader.error());
    return std::unexpected("the top level must be an object with the key `rows`");
  }
  return workbook;
}

}  // namespace tavix
