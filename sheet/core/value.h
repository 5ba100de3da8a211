// Value: the one spreadsheet value type, passed between every spreadsheet
// subsystem: a cell's content, a formula's result, a function's argument, an
// element of an array.
//
// A Value is 16 bytes: an 8-byte payload and a one-byte kind. Texts and arrays
// live in shared, immutable blocks with an atomic reference count, so copying
// a Value only adds a reference and values may cross threads freely.
//
// C++ copying keeps arrays whole. The scalar copy that collapses an array to
// its first element is `Value::scalar_copy` (the stored form and the engine
// call it "clone").
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Kind numbers are fixed: comparison ranks and stored forms refer to them.
enum class ValueKind : uint8_t { Empty = 0, Number = 1, Text = 2, Bool = 3, Error = 4, Array = 5 };

// The eleven spreadsheet errors, in this order.
enum class CellError : uint8_t {
  Null = 0, Div0, Value, Ref, Name, Num, NA, GettingData, Spill, Calc, Circ
};
inline constexpr int kCellErrorCount = 11;

// "#DIV/0!" and the other display literals.
std::string_view error_literal(CellError e) noexcept;
// 1..9, 14, 15: the order of errors among themselves (ERROR.TYPE).
int error_type_number(CellError e) noexcept;
// The stored name of an error kind ("Div0", "NA", ...) and back.
std::string_view error_kind_name(CellError e) noexcept;
std::optional<CellError> error_from_kind_name(std::string_view name) noexcept;
// The stored name of a value kind ("Empty", "Number", ...).
std::string_view value_kind_name(ValueKind k) noexcept;

// The whole text, ASCII letters without regard to case, must be one of the
// eleven literals; nothing is trimmed.
std::optional<CellError> parse_error_literal(std::string_view text) noexcept;

class Array;

class Value {
public:
  Value() noexcept : bits_(0), kind_(ValueKind::Empty) {}
  static Value number(double d) noexcept { Value v; v.kind_ = ValueKind::Number; v.num_ = d; return v; }
  static Value boolean(bool b) noexcept { Value v; v.kind_ = ValueKind::Bool; v.bool_ = b; return v; }
  static Value error(CellError e) noexcept { Value v; v.kind_ = ValueKind::Error; v.err_ = e; return v; }
  static Value text(std::string&& s);
  static Value text_from_str(std::string_view s);
  static Value from_array(Array&& a);

  Value(const Value& o) noexcept;
  Value(Value&& o) noexcept;
  Value& operator=(const Value& o) noexcept;
  Value& operator=(Value&& o) noexcept;
  ~Value();

  ValueKind kind() const noexcept { return kind_; }
  bool is_empty() const noexcept { return kind_ == ValueKind::Empty; }
  bool is_number() const noexcept { return kind_ == ValueKind::Number; }
  bool is_text() const noexcept { return kind_ == ValueKind::Text; }
  bool is_bool() const noexcept { return kind_ == ValueKind::Bool; }
  bool is_error() const noexcept { return kind_ == ValueKind::Error; }
  bool is_array() const noexcept { return kind_ == ValueKind::Array; }

  // Payload access; each requires the matching kind.
  double as_number() const noexcept { return num_; }
  bool as_bool() const noexcept { return bool_; }
  CellError as_error() const noexcept { return err_; }
  std::string_view as_text() const noexcept;
  const Array& as_array() const noexcept;

  // Scalar copy: an array gives a copy of its first element (Empty when it
  // has none; a nested array stays an array); every other kind is copied (a
  // text shares its string).
  Value scalar_copy() const noexcept;

  // Coercions. The date system flag is false for 1900, true for 1904. An
  // array coerces its first element. A text that reads as a number too large
  // for a float gives #NUM!, so no infinity enters arithmetic.
  std::expected<double, CellError> to_number() const noexcept;
  std::expected<double, CellError> to_number_with_system(bool date1904) const noexcept;
  std::expected<bool, CellError> to_bool() const noexcept;
  std::expected<std::string, CellError> to_plain_text() const;
  std::string display_text() const;

  // Spreadsheet order (numbers < texts < booleans < errors, Empty as the
  // other kind's zero, texts caseless, numbers to 15 significant digits).
  // A NaN equals every NaN and is greater than every other number, so even
  // a stray NaN keeps the order consistent.
  static std::weak_ordering compare(const Value& a, const Value& b);
  // Order of sort keys: empty values last, errors equal among themselves.
  static std::weak_ordering sort_key_compare(const Value& a, const Value& b);

  // Number of references to the shared payload (1 for scalars); for tests.
  uint32_t payload_use_count() const noexcept;
  // Whether the value holds a counted payload (a text or an array), the
  // only thing its destructor gives back.
  bool holds_payload() const noexcept { return kind_ == ValueKind::Text || kind_ == ValueKind::Array; }

private:
  friend struct ValueAccess;
  void release() noexcept;
  void acquire() const noexcept;

  union {
    uint64_t bits_;  // the whole payload, for copying
    double num_;
    bool bool_;
    CellError err_;
    struct TextBlock* text_;
    struct ArrayBlock* array_;
  };
  ValueKind kind_;
};

static_assert(sizeof(Value) == 16, "Value must stay 16 bytes");

// A rectangular block of values, row by row: element (r, c) is at r * cols + c.
class Array {
public:
  size_t rows = 0;
  size_t cols = 0;
  std::vector<Value> data;

  // Nothing when rows or cols is 0, rows * cols overflows, or the number of
  // values differs from rows * cols.
  static std::optional<Array> from_rows(size_t rows, size_t cols, std::vector<Value>&& values);
  // 1 x n and n x 1; an empty list gives 1 x 1 holding #CALC!.
  static Array from_row(std::vector<Value>&& values);
  static Array from_column(std::vector<Value>&& values);
  static Array single(Value v);

  // A single row or column repeats along the other direction; out of range
  // gives #N/A.
  Value get_broadcast(size_t row, size_t col) const noexcept;
  // Rows and columns swapped; positions beyond the element list are Empty.
  Array transpose() const;
};

// Exact equality of stored cells: same kind, numbers equal as floats (0 ==
// -0, NaN equals nothing), texts byte for byte, arrays element by element.
bool values_equal(std::span<const Value> a, std::span<const Value> b) noexcept;
bool value_equal(const Value& a, const Value& b) noexcept;
// The same stored cell as value_equal says, except that a NaN is the same
// as a NaN: what a value read back or evaluated twice must be.
bool value_identical(const Value& a, const Value& b) noexcept;

// Texts compared after the full Unicode lowercase mapping of every character
// on its own (no context, no language rules), code point by code point. A
// byte that starts no well-formed UTF-8 character counts as one code above
// U+10FFFF (0x110000 + the byte), so it never equals a character.
std::weak_ordering compare_text_caseless(std::string_view a, std::string_view b);
// A sort key of a text: comparing two keys byte by byte (as unsigned bytes,
// as std::string does) orders them exactly as compare_text_caseless orders
// the texts. For sorts that lowercase every text once instead of at every
// comparison.
std::string caseless_key(std::string_view s);

// General number text: "0.333333333333333", "1E+15", "12345678.1234568".
std::string format_general_number(double d);
// Exponent form of the General text: "1.23456789012346E+17".
std::string format_exponent_general(double d);
// Removes trailing zeros after a decimal point, then a trailing point.
void trim_fraction_zeros(std::string& s);
// The number rounded to 15 significant digits (zero, infinities, NaN kept).
double round_to_15_digits(double d) noexcept;

}  // namespace tavix
