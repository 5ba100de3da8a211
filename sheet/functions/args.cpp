// Argument accessors, collections, results and decimal rounding.
//
// Numbers go to and from text only through std::to_chars/std::from_chars:
// printf and strtod follow LC_NUMERIC, and under the Italian interface a
// decimal comma would silently change every ROUND (DESIGN §3).
#include "sheet/functions/detail/args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tavix {

namespace {

constexpr double kTwoPow53 = 9007199254740992.0;

// Reads a number written by to_chars (or built from its digits); a text
// beyond the range of a double gives infinity or zero by its direction.
double read_number(const char* first, const char* last, bool exponent_positive) noexcept {
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    return exponent_positive ? HUGE_VAL : 0.0;
  }
  return v;
}

size_t utf8_char_count(std::string_view s) noexcept {
  size_t n = 0;
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

// Texts at least this long have their reading as a number remembered.
constexpr size_t kMemoTextBytes = 256;

// The last long text read as a number, and its reading. A call lifted over
// an array reads the same unlifted argument once per element, and reading a
// text costs as much as its length (32,767 characters, 10,000 elements):
// the text is read once. The memo holds the text, so while it is kept no
// other text can take its address; texts never change.
struct TextNumberMemo {
  Value text;
  FnResult<double> number = 0.0;
};

FnResult<double> text_to_number(const Value& v) noexcept {
  if (!v.is_text() || v.as_text().size() < kMemoTextBytes) return v.to_number();
  thread_local TextNumberMemo memo;
  const std::string_view t = v.as_text();
  if (memo.text.is_text() && memo.text.as_text().data() == t.data() && memo.text.as_text().size() == t.size())
    return memo.number;
  memo.number = v.to_number();
  memo.text = v;
  return memo.number;
}

}  // namespace

// ---- Single arguments ---------------------------------------------------------

FnResult<double> arg_number(std::span<const FunctionArg> args, size_t i) noexcept {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  return text_to_number(args[i].value);
}

FnResult<int64_t> arg_integer(std::span<const FunctionArg> args, size_t i) noexcept {
  FnResult<double> x = arg_number(args, i);
  if (!x) return std::unexpected(x.error());
  if (!std::isfinite(*x) || std::fabs(*x) > kTwoPow53) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(std::trunc(*x));
}

FnResult<std::string> arg_text(std::span<const FunctionArg> args, size_t i) {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  return args[i].value.to_plain_text();
}

FnResult<bool> arg_bool(std::span<const FunctionArg> args, size_t i) noexcept {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  return args[i].value.to_bool();
}

FnResult<double> arg_number_or(std::span<const FunctionArg> args, size_t i, double def) noexcept {
  if (i >= args.size()) return def;
  return arg_number(args, i);
}

FnResult<int64_t> arg_integer_or(std::span<const FunctionArg> args, size_t i,
                                 int64_t def) noexcept {
  if (i >= args.size()) return def;
  return arg_integer(args, i);
}

FnResult<bool> arg_bool_or(std::span<const FunctionArg> args, size_t i, bool def) noexcept {
  if (i >= args.size()) return def;
  return arg_bool(args, i);
}

// ---- Argument lists -------------------------------------------------------------

namespace {

// The numbers of an array in row order, the SUM way: the first error element
// ends the collection, every element that is not a number is skipped.
std::optional<CellError> gather_array_numbers(const Array& a, std::vector<double>& out) {
  out.reserve(out.size() + a.data.size());
  for (const Value& e : a.data) {
    if (e.is_number()) {
      out.push_back(e.as_number());
    } else if (e.is_error()) {
      return e.as_error();
    }
  }
  return std::nullopt;
}

// The numbers of one value the same way, added to `out`: a number, an
// array's numbers, nothing for an empty value; a text or boolean converted,
// or skipped when it comes from a reference; the first error ends it.
std::optional<CellError> gather_value_numbers(const Value& v, bool from_reference, std::vector<double>& out) {
  switch (v.kind()) {
    case ValueKind::Number:
      out.push_back(v.as_number());
      return std::nullopt;
    case ValueKind::Array:
      return gather_array_numbers(v.as_array(), out);
    case ValueKind::Error:
      return v.as_error();
    case ValueKind::Empty:
      return std::nullopt;
    case ValueKind::Text:
    case ValueKind::Bool: {
      if (from_reference) return std::nullopt;
      FnResult<double> x = v.to_number();
      if (!x) return x.error();
      out.push_back(*x);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

FnResult<std::vector<double>> collect_numbers(std::span<const FunctionArg> args) {
  std::vector<double> out;
  for (const FunctionArg& arg : args) {
    if (auto e = gather_value_numbers(arg.value, arg.from_reference, out)) return std::unexpected(*e);
  }
  return out;
}

FnResult<std::vector<double>> collect_numbers_a(std::span<const FunctionArg> args) {
  std::vector<double> out;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    switch (v.kind()) {
      case ValueKind::Empty:
        break;
      case ValueKind::Text:
        if (arg.from_reference) {
          out.push_back(0.0);
          break;
        }
        [[fallthrough]];
      case ValueKind::Number:
      case ValueKind::Bool: {
        FnResult<double> x = v.to_number();
        if (!x) return std::unexpected(x.error());
        out.push_back(*x);
        break;
      }
      case ValueKind::Error:
        return std::unexpected(v.as_error());
      case ValueKind::Array: {
        const Array& a = v.as_array();
        out.reserve(out.size() + a.data.size());
        for (const Value& e : a.data) {
          switch (e.kind()) {
            case ValueKind::Number: out.push_back(e.as_number()); break;
            case ValueKind::Text: out.push_back(0.0); break;
            case ValueKind::Bool: out.push_back(e.as_bool() ? 1.0 : 0.0); break;
            case ValueKind::Error: return std::unexpected(e.as_error());
            case ValueKind::Empty:
            case ValueKind::Array: break;
          }
        }
        break;
      }
    }
  }
  return out;
}

FnResult<std::vector<double>> numbers_of_value(const Value& v) {
  std::vector<double> out;
  if (auto e = gather_value_numbers(v, false, out)) return std::unexpected(*e);
  return out;
}

std::vector<Value> flatten_args(std::span<const FunctionArg> args) {
  std::vector<Value> out;
  out.reserve(args.size());
  for (const FunctionArg& arg : args) {
    if (arg.value.is_array()) {
      const Array& a = arg.value.as_array();
      out.insert(out.end(), a.data.begin(), a.data.end());
    } else {
      out.push_back(arg.value);
    }
  }
  return out;
}

Value value_as_array(const Value& v) {
  if (v.is_array()) return v;
  return Value::from_array(Array::single(v));
}

// ---- Results ----------------------------------------------------------------------

Outcome array_result(size_t rows, size_t cols, std::vector<Value>&& values) {
  size_t cells = 0;
  if (__builtin_mul_overflow(rows, cols, &cells) || cells > kMaxResultCells) {
    std::vector<Value>().swap(values);
    return std::unexpected(CellError::Num);
  }
  std::optional<Array> a = Array::from_rows(rows, cols, std::move(values));
  if (!a) return std::unexpected(CellError::Calc);
  return Value::from_array(std::move(*a));
}

Value finish_result(Value v) {
  switch (v.kind()) {
    case ValueKind::Number: {
      double x = v.as_number();
      if (!std::isfinite(x)) return Value::error(CellError::Num);
      if (x == 0.0 && std::signbit(x)) return Value::number(0.0);
      return v;
    }
    case ValueKind::Text: {
      std::string_view t = v.as_text();
      // Characters are counted only when the bytes alone could pass the
      // limit: a character takes at least one byte.
      if (t.size() > kMaxTextChars && utf8_char_count(t) > kMaxTextChars)
        return Value::error(CellError::Value);
      return v;
    }
    default:
      return v;
  }
}

Value finish_result(Outcome outcome) {
  if (!outcome.has_value()) return Value::error(outcome.error());
  return finish_result(std::move(*outcome));
}

Value finish_result(double x) noexcept {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  return Value::number(x == 0.0 ? 0.0 : x);
}

Value finish_result(CellFailure f) noexcept { return Value::error(f.error); }

// ---- Decimal rounding --------------------------------------------------------------

double round_significant(int64_t n, double x) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  int precision = n <= 1 ? 0 : static_cast<int>(std::min<int64_t>(n - 1, 30));
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision);
  if (ec != std::errc()) return x;  // cannot happen: 64 bytes hold 31 digits
  // Rounding up the largest doubles can pass DBL_MAX: the exponent is positive.
  return read_number(buf, end, std::fabs(x) >= 1.0);
}

double round_decimal(int64_t d, double x) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  d = std::clamp<int64_t>(d, -400, 400);

  // |x| with 15 significant digits: "d.dddddddddddddde+XX".
  char buf[64];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
  if (ec != std::errc()) return x;
  char digits[16];
  digits[0] = buf[0];
  std::copy(buf + 2, buf + 16, digits + 1);
  // buf[16] is 'e', buf[17] the exponent's sign; from_chars reads a '-'
  // but not a '+'.
  int k = 0;
  std::from_chars(buf + (buf[17] == '+' ? 18 : 17), end, k);

  const int64_t keep = int64_t(k) + d + 1;
  if (keep >= 15) return round_significant(15, x);
  if (keep < 0) return 0.0;

  // digits[0..keep) stay; the point stands after k + 1 of them.
  char out[20];
  int len = static_cast<int>(keep);
  std::copy(digits, digits + len, out + 1);  // out[0] is room for a carried 1
  int point = k + 1;
  char* first = out + 1;
  if (digits[keep] >= '5') {
    int i = len - 1;
    while (i >= 0 && first[i] == '9') first[i--] = '0';
    if (i >= 0) {
      ++first[i];
    } else {
      // Every kept digit was 9, or none was kept.
      --first;
      *first = '1';
      ++len;
      ++point;
    }
  }
  if (len == 0) return 0.0;

  // "0.<digits>e<point>"
  char text[64];
  char* p = text;
  *p++ = '0';
  *p++ = '.';
  p = std::copy(first, first + len, p);
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, point).ptr;
  double r = read_number(text, p, point > 0);
  return std::signbit(x) ? -r : r;
}

}  // namespace tavix
