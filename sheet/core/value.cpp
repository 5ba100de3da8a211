// Construction, ownership and the error tables of Value.
//
// Text and array payloads are blocks with an atomic count; a Value holding one
// owns one reference. Copies increment with relaxed ordering (the copier
// already holds a reference), releases decrement with acquire-release so the
// thread that frees a block sees every write made before the other handles
// were dropped.
#include "sheet/core/value.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "common/text/ascii_upper.h"
#include "sheet/core/conventions.h"
#include "sheet/core/input.h"

namespace tavix {

// A text payload: count, byte length and the bytes, in one allocation.
struct TextBlock {
  std::atomic<uint32_t> count;
  uint32_t size;
  char bytes[1];  // really `size` bytes

  static TextBlock* make(std::string_view s) {
    // Texts longer than 4 GiB cannot be cells or formula results; keeping the
    // length in 32 bits keeps the block header at 8 bytes.
    if (s.size() > UINT32_MAX) throw std::bad_alloc();
    void* mem = std::malloc(offsetof(TextBlock, bytes) + s.size() + 1);
    if (!mem) throw std::bad_alloc();
    auto* b = static_cast<TextBlock*>(mem);
    new (&b->count) std::atomic<uint32_t>(1);
    b->size = static_cast<uint32_t>(s.size());
    if (!s.empty()) std::memcpy(b->bytes, s.data(), s.size());
    b->bytes[s.size()] = '\0';
    return b;
  }
};

struct ArrayBlock {
  std::atomic<uint32_t> count{1};
  Array array;
};

namespace {

struct ErrorInfo {
  std::string_view literal;
  std::string_view kind_name;
  int type_number;
};

constexpr ErrorInfo kErrors[kCellErrorCount] = {
    {"#NULL!", "Null", 1},         {"#DIV/0!", "Div0", 2},    {"#VALUE!", "Value", 3},
    {"#REF!", "Ref", 4},           {"#NAME?", "Name", 5},     {"#NUM!", "Num", 6},
    {"#N/A", "NA", 7},             {"#GETTING_DATA", "GettingData", 8},
    {"#SPILL!", "Spill", 9},       {"#CALC!", "Calc", 14},    {"#CIRC!", "Circ", 15},
};

constexpr std::string_view kKindNames[] = {"Empty", "Number", "Text", "Bool", "Error", "Array"};

}  // namespace

std::string_view error_literal(CellError e) noexcept { return kErrors[size_t(e)].literal; }
int error_type_number(CellError e) noexcept { return kErrors[size_t(e)].type_number; }
std::string_view error_kind_name(CellError e) noexcept { return kErrors[size_t(e)].kind_name; }
std::string_view value_kind_name(ValueKind k) noexcept { return kKindNames[size_t(k)]; }

std::optional<CellError> error_from_kind_name(std::string_view name) noexcept {
  for (int i = 0; i < kCellErrorCount; ++i)
    if (kErrors[i].kind_name == name) return CellError(i);
  return std::nullopt;
}

std::optional<CellError> parse_error_literal(std::string_view text) noexcept {
  if (text.size() < 4 || text[0] != '#') return std::nullopt;
  for (int i = 0; i < kCellErrorCount; ++i) {
    std::string_view lit = kErrors[i].literal;
    if (lit.size() != text.size()) continue;
    size_t k = 0;
    while (k < lit.size() && ascii::upper(text[k]) == lit[k]) ++k;
    if (k == lit.size()) return CellError(i);
  }
  return std::nullopt;
}

Value Value::text(std::string&& s) {
  Value v;
  v.text_ = TextBlock::make(s);
  v.kind_ = ValueKind::Text;
  std::string().swap(s);
  return v;
}

Value Value::text_from_str(std::string_view s) {
  Value v;
  v.text_ = TextBlock::make(s);
  v.kind_ = ValueKind::Text;
  return v;
}

Value Value::from_array(Array&& a) {
  Value v;
  v.array_ = new ArrayBlock{{1}, std::move(a)};
  v.kind_ = ValueKind::Array;
  return v;
}

void Value::acquire() const noexcept {
  if (kind_ == ValueKind::Text) text_->count.fetch_add(1, std::memory_order_relaxed);
  else if (kind_ == ValueKind::Array) array_->count.fetch_add(1, std::memory_order_relaxed);
}

void Value::release() noexcept {
  if (kind_ == ValueKind::Text) {
    if (text_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(text_);
  } else if (kind_ == ValueKind::Array) {
    // Nested arrays are released by the element destructors; arrays nest only
    // as deep as formulas build them.
    if (array_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete array_;
  }
}

Value::Value(const Value& o) noexcept : bits_(o.bits_), kind_(o.kind_) { acquire(); }

Value::Value(Value&& o) noexcept : bits_(o.bits_), kind_(o.kind_) {
  o.kind_ = ValueKind::Empty;
  o.bits_ = 0;
}

Value& Value::operator=(const Value& o) noexcept {
  if (this != &o) {
    o.acquire();
    release();
    bits_ = o.bits_;
    kind_ = o.kind_;
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    release();
    bits_ = o.bits_;
    kind_ = o.kind_;
    o.kind_ = ValueKind::Empty;
    o.bits_ = 0;
  }
  return *this;
}

Value::~Value() { release(); }

std::string_view Value::as_text() const noexcept { return {text_->bytes, text_->size}; }

const Array& Value::as_array() const noexcept { return array_->array; }

uint32_t Value::payload_use_count() const noexcept {
  if (kind_ == ValueKind::Text) return text_->count.load(std::memory_order_acquire);
  if (kind_ == ValueKind::Array) return array_->count.load(std::memory_order_acquire);
  return 1;
}

// ---------------------------------------------------------------------------
// Scalar copy and coercions

namespace {

// The first element of an array, descending through nested arrays; the value
// itself when it is no array; nullptr when an array on the way is empty.
const Value* first_scalar(const Value& v) noexcept {
  const Value* p = &v;
  while (p->is_array()) {
    const Array& a = p->as_array();
    if (a.data.empty()) return nullptr;
    p = &a.data.front();
  }
  return p;
}

bool ascii_caseless_equal(std::string_view text, std::string_view upper) noexcept {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (ascii::upper(text[i]) != upper[i]) return false;
  return true;
}

}  // namespace

Value Value::scalar_copy() const noexcept {
  // One level only: a nested array comes back whole, and callers that need
  // a scalar (TEXT, for one) report it as #VALUE!.
  if (!is_array()) return *this;
  const Array& a = as_array();
  return a.data.empty() ? Value() : a.data.front();
}

std::expected<double, CellError> Value::to_number() const noexcept {
  return to_number_with_system(false);
}

std::expected<double, CellError> Value::to_number_with_system(bool date1904) const noexcept {
  const Value* p = first_scalar(*this);
  if (!p) return 0.0;
  switch (p->kind_) {
    case ValueKind::Number: return p->num_;
    case ValueKind::Bool: return p->bool_ ? 1.0 : 0.0;
    case ValueKind::Empty: return 0.0;
    case ValueKind::Error: return std::unexpected(p->err_);
    case ValueKind::Text: {
      std::optional<double> d = parse_formula_number_text(p->as_text(), date1904);
      if (!d) return std::unexpected(CellError::Value);
      // Typed input turns a number too large for a float into #NUM!; a text
      // read for arithmetic gets the same, so no infinity enters a formula.
      if (!std::isfinite(*d)) return std::unexpected(CellError::Num);
      return *d;
    }
    case ValueKind::Array: break;  // first_scalar never stops at an array
  }
  return 0.0;
}

std::expected<bool, CellError> Value::to_bool() const noexcept {
  const Value* p = first_scalar(*this);
  if (!p) return false;
  switch (p->kind_) {
    case ValueKind::Empty: return false;
    case ValueKind::Number: return p->num_ != 0;  // NaN counts as not zero
    case ValueKind::Bool: return p->bool_;
    case ValueKind::Error: return std::unexpected(p->err_);
    case ValueKind::Text: {
      std::string_view t = p->as_text();
      if (ascii_caseless_equal(t, "TRUE")) return true;
      if (ascii_caseless_equal(t, "FALSE")) return false;
      return std::unexpected(CellError::Value);
    }
    case ValueKind::Array: break;
  }
  return false;
}

std::expected<std::string, CellError> Value::to_plain_text() const {
  const Value* p = first_scalar(*this);
  if (!p) return std::string();
  switch (p->kind_) {
    case ValueKind::Empty: return std::string();
    case ValueKind::Number: return format_general_number(p->num_);
    case ValueKind::Text: return std::string(p->as_text());
    case ValueKind::Bool: return std::string(p->bool_ ? "TRUE" : "FALSE");
    case ValueKind::Error: return std::unexpected(p->err_);
    case ValueKind::Array: break;
  }
  return std::string();
}

std::string Value::display_text() const {
  if (kind_ == ValueKind::Error) return std::string(error_literal(err_));
  auto t = to_plain_text();
  return t ? std::move(*t) : std::string();
}

// ---------------------------------------------------------------------------
// Arrays

std::optional<Array> Array::from_rows(size_t rows, size_t cols, std::vector<Value>&& values) {
  size_t count = 0;
  if (rows == 0 || cols == 0 || __builtin_mul_overflow(rows, cols, &count) ||
      values.size() != count) {
    std::vector<Value>().swap(values);
    return std::nullopt;
  }
  Array a;
  a.rows = rows;
  a.cols = cols;
  a.data = std::move(values);
  return a;
}

Array Array::from_row(std::vector<Value>&& values) {
  if (values.empty()) return single(Value::error(CellError::Calc));
  Array a;
  a.rows = 1;
  a.cols = values.size();
  a.data = std::move(values);
  return a;
}

Array Array::from_column(std::vector<Value>&& values) {
  if (values.empty()) return single(Value::error(CellError::Calc));
  Array a;
  a.rows = values.size();
  a.cols = 1;
  a.data = std::move(values);
  return a;
}

Array Array::single(Value v) {
  Array a;
  a.rows = 1;
  a.cols = 1;
  a.data.push_back(std::move(v));
  return a;
}

Value Array::get_broadcast(size_t row, size_t col) const noexcept {
  if (rows == 1) row = 0;
  if (cols == 1) col = 0;
  if (row >= rows || col >= cols) return Value::error(CellError::NA);
  // row < rows and col < cols, so row * cols + col < rows * cols; the product
  // can still overflow for an array whose fields were set by hand.
  size_t index = 0;
  if (__builtin_mul_overflow(row, cols, &index) || __builtin_add_overflow(index, col, &index) ||
      index >= data.size())
    return Value::error(CellError::NA);
  return data[index];
}

Array Array::transpose() const {
  Array t;
  t.rows = cols;
  t.cols = rows;
  size_t count = 0;
  // Arrays from the constructors always fit; one whose fields were set by
  // hand may claim more elements than memory can hold, and then keeps only
  // its shape.
  if (__builtin_mul_overflow(rows, cols, &count) || count > t.data.max_size()) return t;
  t.data.resize(count);
  for (size_t i = 0; i < rows; ++i)
    for (size_t j = 0; j < cols; ++j) {
      size_t src = i * cols + j;
      if (src < data.size()) t.data[j * rows + i] = data[src];
    }
  return t;
}

// ---------------------------------------------------------------------------
// Exact equality

bool value_equal(const Value& a, const Value& b) noexcept {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Empty: return true;
    case ValueKind::Number: return a.as_number() == b.as_number();
    case ValueKind::Text: return a.as_text() == b.as_text();
    case ValueKind::Bool: return a.as_bool() == b.as_bool();
    case ValueKind::Error: return a.as_error() == b.as_error();
    case ValueKind::Array: {
      // No shortcut for a shared block: an array holding NaN is not equal to
      // itself.
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      return x.rows == y.rows && x.cols == y.cols && values_equal(x.data, y.data);
    }
  }
  return false;
}

bool value_identical(const Value& a, const Value& b) noexcept {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  if (!a.is_array() || !b.is_array()) return value_equal(a, b);
  const Array& p = a.as_array();
  const Array& q = b.as_array();
  if (p.rows != q.rows || p.cols != q.cols || p.data.size() != q.data.size()) return false;
  for (size_t i = 0; i < p.data.size(); ++i) {
    if (!value_identical(p.data[i], q.data[i])) return false;
  }
  return true;
}

bool values_equal(std::span<const Value> a, std::span<const Value> b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!value_equal(a[i], b[i])) return false;
  return true;
}

}  // namespace tavix
