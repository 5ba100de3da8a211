// Number-base conversions and the bitwise functions.
//
// The nine conversions from a based text are one routine, `parse_base_text`,
// and the three from a decimal number are `decimal_to_base`; both write their
// result with `format_base_text` (eng_shared.cpp). Bitwise operands are whole
// numbers 0 .. 2^48 - 1, exact in a double and in a uint64_t alike.
#include <cmath>
#include <cstdint>

#include "sheet/functions/detail/eng_impl.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix::eng {

namespace {

constexpr double kBitLimit = 281474976710656.0;  // 2^48, the first operand refused

Value decimal_to_base(Args args, int target) {
  const Value& v = args.empty() ? detail::empty_value() : args[0].value;
  if (v.is_bool()) return Value::error(CellError::Value);
  auto number = v.to_number();
  if (!number) return Value::error(number.error());
  const double x = std::trunc(*number);
  if (!(std::fabs(x) <= 1e15)) return Value::error(CellError::Num);
  // The places are read before the range is checked: DEC2BIN(1000, "x")
  // reports the places' #VALUE!, not the range's #NUM!.
  TAVIX_TRY(places, places_argument(args));
  return finish_result(format_base_text(int64_t(x), target, places));
}

// Argument i as a bitwise operand: its error, or #NUM! unless a whole number
// in 0 .. 2^48 - 1.
FnResult<uint64_t> bit_operand(Args args, size_t i) {
  TAVIX_TRY(x, arg_number(args, i));
  if (!(x == std::trunc(x) && x >= 0 && x < kBitLimit)) return std::unexpected(CellError::Num);
  return uint64_t(x);
}

template <class Op>
Value bitwise(Args args, Op op) {
  // The first operand is refused before the second is read:
  // BITAND(-1, 1/0) is #NUM!, not #DIV/0!.
  TAVIX_TRY(a, bit_operand(args, 0));
  TAVIX_TRY(b, bit_operand(args, 1));
  return finish_result(double(op(a, b)));
}

// n shifted left by `left` bits (right for a negative count).
Value shift(uint64_t n, int64_t left) {
  if (left <= 0) return finish_result(double(n >> -left));
  // n < 2^48 and left <= 53: compare before shifting, so nothing overflows.
  if (n != 0 && (left >= 48 || n >= (uint64_t(1) << (48 - left)))) {
    return Value::error(CellError::Num);
  }
  return finish_result(double(n << left));
}

FnResult<int64_t> shift_amount(Args args) {
  TAVIX_TRY(s, arg_number(args, 1));
  const double t = std::trunc(s);
  if (!(std::fabs(t) <= 53)) return std::unexpected(CellError::Num);
  return int64_t(t);
}

}  // namespace

Value fn_bin2dec(Args args, EvalContext&) { return parse_base_text(args, 2, 10); }
Value fn_bin2hex(Args args, EvalContext&) { return parse_base_text(args, 2, 16); }
Value fn_bin2oct(Args args, EvalContext&) { return parse_base_text(args, 2, 8); }
Value fn_hex2bin(Args args, EvalContext&) { return parse_base_text(args, 16, 2); }
Value fn_hex2dec(Args args, EvalContext&) { return parse_base_text(args, 16, 10); }
Value fn_hex2oct(Args args, EvalContext&) { return parse_base_text(args, 16, 8); }
Value fn_oct2bin(Args args, EvalContext&) { return parse_base_text(args, 8, 2); }
Value fn_oct2dec(Args args, EvalContext&) { return parse_base_text(args, 8, 10); }
Value fn_oct2hex(Args args, EvalContext&) { return parse_base_text(args, 8, 16); }

Value fn_dec2bin(Args args, EvalContext&) { return decimal_to_base(args, 2); }
Value fn_dec2hex(Args args, EvalContext&) { return decimal_to_base(args, 16); }
Value fn_dec2oct(Args args, EvalContext&) { return decimal_to_base(args, 8); }

Value fn_bitand(Args args, EvalContext&) {
  return bitwise(args, [](uint64_t a, uint64_t b) { return a & b; });
}
Value fn_bitor(Args args, EvalContext&) {
  return bitwise(args, [](uint64_t a, uint64_t b) { return a | b; });
}
Value fn_bitxor(Args args, EvalContext&) {
  return bitwise(args, [](uint64_t a, uint64_t b) { return a ^ b; });
}

Value fn_bitlshift(Args args, EvalContext&) {
  TAVIX_TRY(n, bit_operand(args, 0));
  TAVIX_TRY(s, shift_amount(args));
  return shift(n, s);
}

Value fn_bitrshift(Args args, EvalContext&) {
  TAVIX_TRY(n, bit_operand(args, 0));
  TAVIX_TRY(s, shift_amount(args));
  return shift(n, -s);
}

}  // namespace tavix::eng
