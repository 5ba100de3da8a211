#include "sheet/engine/detail/rows_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "sheet/model/cell_memory_ahead.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"
#include "common/json/json_read.h"
#include "common/memory/cores.h"

namespace tavix {

namespace {

// Inputs from this size on are read with their model's memory made ahead
// (CellMemoryAhead) and faulted in on other cores: the first plan once
// kAheadFirst bytes have shown what a byte of the input takes, then one
// every kAheadStep bytes, each for the cells of the next kAheadWindow
// bytes, taking as much as the bytes read so far did.
constexpr std::size_t kAheadFrom = std::size_t(1) << 20;
constexpr std::size_t kAheadFirst = std::size_t(1) << 12;
constexpr std::size_t kAheadStep = std::size_t(1) << 18;
constexpr std::size_t kAheadWindow = std::size_t(4) << 20;
// A fresh huge page takes a core about as long to fault in as the reader
// takes to fill it: two cores fault them in.
constexpr std::size_t kAheadThreads = 2;

// Streams the rows straight into the sheet with the pull reader: a
// million-row file never exists as a JSON tree beside the model, and no
// value is copied out of the bytes before it becomes a cell (a string
// without escapes is read in place), so reading it costs the model and the
// bytes, nothing more. Each step either stores a cell, moves the position
// or stops with a message.
class RowsReader {
public:
  RowsReader(std::string_view bytes, Sheet& sheet, FormulaShapes* shapes, const RowsReadBehind& read_behind)
      : in_(bytes), sheet_(sheet), shapes_(shapes), read_behind_(read_behind) {}

  // Reads the whole input; false with `error()` set on the first fault.
  bool read() {
    switch (in_.peek()) {
      case JsonToken::Object: break;
      case JsonToken::End: return syntax(in_.fail_syntax("EOF while parsing a value"));
      case JsonToken::Invalid: return syntax(in_.skip_value());
      default: return top_level();
    }
    if (!in_.begin_object()) return syntax(false);
    bool seen_rows = false;
    std::string_view key;
    while (in_.next_key(key)) {
      if (key != "rows") return fail("unknown key `" + std::string(key) + "`: the only key is `rows`");
      if (seen_rows) return fail("`rows` is given twice");
      seen_rows = true;
      if (!read_rows()) return false;
    }
    if (in_.failed()) return syntax(false);
    if (!in_.at_end()) return syntax(in_.fail_syntax("trailing characters"));
    if (!seen_rows) return top_level();
    return true;
  }

  const std::string& error() const noexcept { return error_; }

  // Plans the memory of the cells ahead into `ahead` as the rows go.
  void plan_into(CellMemoryAhead* ahead) noexcept {
    ahead_ = ahead;
    ahead_next_ = kAheadFirst;
    slabs_before_ = CellMemoryAhead::slab_bytes_taken();
    next_stop_ = std::min(behind_next_, ahead_next_);
  }

private:
  bool read_rows() {
    if (in_.peek() != JsonToken::Array) {
      if (in_.peek() == JsonToken::Invalid || in_.peek() == JsonToken::End) return syntax(in_.skip_value());
      return fail("`rows` must be an array of rows");
    }
    if (!in_.begin_array()) return syntax(false);
    while (in_.next_element()) {
      const JsonToken t = in_.peek();
      if (t == JsonToken::Invalid || t == JsonToken::End) return syntax(in_.skip_value());
      if (t != JsonToken::Array) return fail("row " + std::to_string(uint64_t(row_) + 1) + " must be an array of cells");
      if (row_ > kMaxRow) return fail("more than " + std::to_string(kRowCount) + " rows");
      if (!in_.begin_array()) return syntax(false);
      col_ = 0;
      while (in_.next_element()) {
        if (!read_cell()) return false;
      }
      if (in_.failed()) return syntax(false);
      ++row_;
      if (in_.offset() >= next_stop_) [[unlikely]] between_rows();
    }
    if (in_.failed()) return syntax(false);
    return true;
  }

  // What the reader does every so many bytes, between two rows: tells the
  // caller how far it read, plans the memory ahead.
  void between_rows() {
    const std::size_t at = in_.offset();
    if (at >= behind_next_) {
      if (read_behind_) read_behind_(at);
      behind_next_ = at + kRowsReadBehindStep;
    }
    if (ahead_ && at >= ahead_next_) {
      const std::size_t next = std::min(in_.input().size(), at + kAheadWindow) - at;
      const auto share = [&](std::size_t so_far) { return std::size_t(double(so_far) * double(next) / double(at)); };
      // The input of the step after the next, mapped in before the
      // reader gets there.
      const std::size_t read_until = std::min(in_.input().size(), at + 2 * kAheadStep);
      if (read_until > read_ahead_) {
        ahead_->read_ahead(in_.input().data() + std::max(at, read_ahead_), read_until - std::max(at, read_ahead_));
        read_ahead_ = read_until;
      }
      ahead_->plan(share(formulas_), share(CellMemoryAhead::slab_bytes_taken() - slabs_before_));
      ahead_next_ = at + kAheadStep;
    }
    next_stop_ = ahead_ ? std::min(behind_next_, ahead_next_) : behind_next_;
  }

  // One cell position of a row: stores the cell when the position is on the
  // sheet.
  bool read_cell() {
    const JsonToken t = in_.peek();
    switch (t) {
      case JsonToken::Array:
      case JsonToken::Object: return fail(where() + ": a cell must be null, a boolean, a number or a string");
      case JsonToken::Invalid:
      case JsonToken::End: return syntax(in_.skip_value());
      default: break;
    }
    if (col_ > kMaxCol) return fail(where() + ": more than " + std::to_string(kColCount) + " columns");
    switch (t) {
      case JsonToken::Null:
        if (!in_.read_null()) return syntax(false);
        break;
      case JsonToken::Bool: {
        bool b = false;
        if (!in_.read_bool(b)) return syntax(false);
        put(Cell::from_value(Value::boolean(b)));
        break;
      }
      case JsonToken::Number: {
        double d = 0;
        if (!read_number(d)) return false;
        appender_.append_number(sheet_.cells, row_, col_, d);
        break;
      }
      default: {
        if (read_filled_formula()) break;
        std::string_view s;
        if (!in_.read_string(s)) return syntax(false);
        if (!s.empty() && s.front() == '=') {
          s.remove_prefix(1);
          put_formula(shared_formula_from_file(s, CellRef{row_, col_}, shapes_));
        } else {
          put(Cell::from_value(Value::text_from_str(s)));
        }
        break;
      }
    }
    ++col_;
    return true;
  }

  // A formula of the shape of one just read (a filled-down column), taken
  // from the string's bytes as they stand, which such a formula needs no
  // escape in: stores the cell and steps past the string. False (nothing
  // read) for any other string.
  bool read_filled_formula() {
    if (!shapes_) return false;
    const std::size_t quote = in_.offset();
    const std::string_view all = in_.input();
    if (all.size() - quote < 3 || all[quote + 1] != '=') return false;
    std::size_t length = 0;
    const std::string_view rest(all.data() + quote + 2, all.size() - quote - 2);
    Shared<Formula> f = quoted_formula_from_file(rest, CellRef{row_, col_}, shapes_, length);
    if (!f) return false;
    in_.seek(quote + 2 + length + 1);
    put_formula(std::move(f));
    return true;
  }

  // An integer that fits 64 bits as that integer ("-0" as zero); any other
  // number read again from its text, so no locale can change it.
  bool read_number(double& d) {
    const std::size_t start = in_.offset();
    JsonNumber n;
    if (!in_.read_number(n)) {
      if (in_.error().message != "number out of range") return syntax(false);
      std::size_t end = start;
      const std::string_view all = in_.input();
      while (end < all.size() && std::string_view("+-.0123456789eE").find(all[end]) != std::string_view::npos) ++end;
      return out_of_range(all.substr(start, end - start));
    }
    if (n.form != JsonNumber::Form::Float) {
      d = n.as_double();
      return true;
    }
    const std::string_view text = in_.input().substr(start, in_.offset() - start);
    if (text == "-0") {
      d = 0;
      return true;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return out_of_range(text);
    return true;
  }

  bool out_of_range(std::string_view text) {
    return fail(where() + ": the number " + std::string(text) + " is out of range");
  }

  void put(Cell&& c) { appender_.append(sheet_.cells, row_, col_, std::move(c)); }
  // A formula read from the file: its cell (the value empty, style 0) gets
  // its block made around the formula in place, with no cell made on the
  // way.
  void put_formula(Shared<Formula>&& f) {
    if (f) [[likely]] {
      ++formulas_;
      appender_.append_formula(sheet_.cells, row_, col_, std::move(f));
    } else {
      put(Cell());
    }
  }

  std::string where() const {
    return "row " + std::to_string(uint64_t(row_) + 1) + ", cell " + std::to_string(uint64_t(col_) + 1);
  }

  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // The reader's own fault, as a syntax error naming its place; ill-formed
  // UTF-8 is said as such.
  bool syntax(bool) {
    std::string message = "syntax error: " + in_.error().text();
    if (in_.error().message == "invalid unicode code point") message += " (the text must be well-formed UTF-8)";
    return fail(std::move(message));
  }

  bool top_level() { return fail("the top level must be an object with the key `rows`"); }

  JsonReader in_;
  Sheet& sheet_;
  // Nothing else sees the sheet while it is read: the appender need not ask
  // cell by cell whether the band it fills is still the store's last.
  CellAppender appender_ = CellAppender::sole();
  FormulaShapes* shapes_;
  const RowsReadBehind& read_behind_;
  std::size_t behind_next_ = kRowsReadBehindStep;  // the offset past which the caller is told next
  CellMemoryAhead* ahead_ = nullptr;
  std::size_t ahead_next_ = 0;  // the offset past which the next plan is made
  std::size_t next_stop_ = kRowsReadBehindStep;  // the nearer of the two
  std::size_t slabs_before_ = 0;  // the thread's slab bytes when the reading began
  std::size_t formulas_ = 0;  // formula cells stored
  std::size_t read_ahead_ = 0;  // the input is mapped in ahead up to here
  uint32_t row_ = 0;
  uint32_t col_ = 0;
  std::string error_;
};

}  // namespace

std::expected<Workbook, std::string> read_rows_json(std::string_view bytes, bool share_shapes,
                                                    const RowsReadBehind& read_behind) {
  Workbook workbook;
  Sheet* sheet = workbook.sheet_mut(0);
  if (!sheet) return std::unexpected("the new workbook has no sheet");
  // A byte order mark some editors write says nothing here.
  const std::size_t skipped = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bytes.remove_prefix(skipped);
  // The caller's offsets are its own bytes', the mark included.
  const RowsReadBehind behind =
      read_behind ? RowsReadBehind([&](std::size_t end) { read_behind(skipped + end); }) : RowsReadBehind();
  FormulaShapes shapes;
  RowsReader reader(bytes, *sheet, share_shapes ? &shapes : nullptr, behind);
  bool read = false;
  if (bytes.size() < kAheadFrom) {
    read = reader.read();
  } else {
    // The reader on one core, the faulting in of its memory on others; on
    // a machine with one core the rows are read alone.
    CellMemoryAhead ahead;
    std::exception_ptr thrown;
    for_each_on_cores(
        1 + kAheadThreads,
        [&](std::size_t k) {
          if (k != 0) return ahead.populate();
          try {
            reader.plan_into(&ahead);
            read = reader.read();
          } catch (...) {
            thrown = std::current_exception();
          }
          ahead.finish();
        },
        1 + kAheadThreads);
    if (thrown) std::rethrow_exception(thrown);
  }
  if (!read) return std::unexpected(reader.error());
  return workbook;
}

}  // namespace tavix
