#include "sheet/functions/detail/information.h"

#include <cmath>
#include <string>
#include <string_view>

#include "sheet/core/text.h"
#include "sheet/functions/detail/args.h"

namespace tavix {

namespace {

constexpr double kTwoPow53 = 9007199254740992.0;

// The value of argument 0 as given; an absent argument (a direct caller
// that skipped the count check) reads as empty.
const Value& first_value(std::span<const FunctionArg> args) noexcept {
  static const Value empty;
  return args.empty() ? empty : args[0].value;
}

// TYPE's code of a value kind: empty and number 1, text 2, boolean 4,
// error 16, array 64.
double type_code(const Value& v) noexcept {
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Number: return 1;
    case ValueKind::Text: return 2;
    case ValueKind::Bool: return 4;
    case ValueKind::Error: return 16;
    case ValueKind::Array: return 64;
  }
  return 64;
}

// ISEVEN and ISODD: the remainder of the whole part's magnitude by 2.
FnResult<int> integer_parity(std::span<const FunctionArg> args) {
  const Value& v = first_value(args);
  if (v.is_bool()) return std::unexpected(CellError::Value);
  TAVIX_TRY(x, v.to_number());
  if (std::fabs(x) > kTwoPow53) return std::unexpected(CellError::Num);
  return static_cast<int>(std::fmod(std::fabs(std::trunc(x)), 2.0));
}

struct InfoKey {
  std::string_view key;
  Value (*answer)();
};

// Fixed answers: the real folder or system of the machine never enters a
// workbook through INFO.
const InfoKey kInfoKeys[] = {
    {"directory", [] { return Value::text_from_str("/"); }},
    {"numfile", [] { return Value::number(1); }},
    {"origin", [] { return Value::text_from_str("$A:$A$1"); }},
    {"osversion", [] { return Value::text_from_str("Tabellium"); }},
    {"recalc", [] { return Value::text_from_str("Automatic"); }},
    {"release", [] { return Value::text_from_str("16.0"); }},
    {"system", [] { return Value::text_from_str("pcdos"); }},
};

}  // namespace

// ---- Type tests: the value as given, errors included ------------------------------

Value fn_isblank(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(first_value(args).is_empty());
}
Value fn_iserr(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = first_value(args);
  return Value::boolean(v.is_error() && v.as_error() != CellError::NA);
}
Value fn_iserror(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(first_value(args).is_error());
}
Value fn_isna(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = first_value(args);
  return Value::boolean(v.is_error() && v.as_error() == CellError::NA);
}
Value fn_isnumber(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(first_value(args).is_number());
}
Value fn_istext(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(first_value(args).is_text());
}
Value fn_isnontext(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(!first_value(args).is_text());
}
Value fn_islogical(std::span<const FunctionArg> args, EvalContext&) {
  return Value::boolean(first_value(args).is_bool());
}

Value fn_iseven(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(r, integer_parity(args));
  return Value::boolean(r == 0);
}
Value fn_isodd(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(r, integer_parity(args));
  return Value::boolean(r == 1);
}

// ---- Codes and conversions -----------------------------------------------------------

Value fn_type(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = first_value(args);
  // A one-cell range read through a reference is that cell; an array
  // written or computed in the formula stays an array, even of one element.
  if (v.is_array() && !args.empty() && args[0].from_reference) {
    const Array& a = v.as_array();
    if (a.rows == 1 && a.cols == 1) return Value::number(type_code(a.data[0]));
  }
  return Value::number(type_code(v));
}

Value fn_error_type(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = first_value(args);
  if (!v.is_error()) return Value::error(CellError::NA);
  return Value::number(error_type_number(v.as_error()));
}

Value fn_na(std::span<const FunctionArg>, EvalContext&) { return Value::error(CellError::NA); }

Value fn_n(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = first_value(args);
  switch (v.kind()) {
    case ValueKind::Number: return finish_result(v.as_number());
    case ValueKind::Bool: return Value::number(v.as_bool() ? 1 : 0);
    case ValueKind::Error: return v;
    default: return Value::number(0);
  }
}

Value fn_info(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(key, arg_text(args, 0));
  // ASCII capitals only are lowered; nothing is trimmed.
  const std::string lowered = ascii_lower(key);
  for (const InfoKey& k : kInfoKeys) {
    if (lowered == k.key) return k.answer();
  }
  return Value::error(CellError::Value);
}

// ---- Links and the web -------------------------------------------------------------------

Value fn_hyperlink(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  if (args.size() >= 2 && (!args[1].value.is_empty() || args[1].from_reference)) {
    // A referenced empty cell shows as 0.
    if (args[1].value.is_empty()) return Value::number(0);
    return finish_result(args[1].value);
  }
  return finish_result(args[0].value);
}

Value fn_encodeurl(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(text, arg_text(args, 0));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
  }
  return finish_result(Value::text(std::move(out)));
}

Value fn_not_available(std::span<const FunctionArg>, EvalContext&) {
  return Value::error(CellError::Value);
}

Value fn_no_cube(std::span<const FunctionArg>, EvalContext&) { return Value::error(CellError::NA); }

}  // namespace tavix
