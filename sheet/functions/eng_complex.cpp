// COMPLEX, the parts of a complex number, and the four arithmetic functions.
#include "sheet/functions/detail/eng_complex.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/functions/detail/eng_impl.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix::eng {

namespace {

FnResult<double> plain_or_num(std::string_view text) {
  if (auto x = parse_plain_number(text)) return *x;
  return std::unexpected(CellError::Num);
}

// The coefficient of i: "+" alone is 1, "-" alone -1.
FnResult<double> imaginary_coefficient(std::string_view text) {
  if (text == "+") return 1.0;
  if (text == "-") return -1.0;
  return plain_or_num(text);
}

FnResult<ComplexValue> parse_complex_text(std::string_view t) {
  if (t.empty()) return ComplexValue{};
  const char last = t.back();
  if (last != 'i' && last != 'j') {
    TAVIX_TRY(x, plain_or_num(t));
    return ComplexValue{{x, 0}, '\0'};
  }
  const std::string_view body = t.substr(0, t.size() - 1);
  if (body.empty()) return ComplexValue{{0, 1}, last};
  if (body.size() == 1) {
    TAVIX_TRY(im, imaginary_coefficient(body));
    return ComplexValue{{0, im}, last};
  }
  // The sign that starts the imaginary part: the last "+" or "-" that is no
  // exponent's sign ("1e+5i" is purely imaginary). The first character is
  // never a split point, so "-4i" keeps its sign.
  size_t split = 0;
  for (size_t k = body.size() - 1; k >= 1; --k) {
    if ((body[k] == '+' || body[k] == '-') && body[k - 1] != 'e' && body[k - 1] != 'E') {
      split = k;
      break;
    }
  }
  double re = 0;
  if (split != 0) {
    TAVIX_TRY(r, plain_or_num(body.substr(0, split)));
    re = r;
  }
  TAVIX_TRY(im, imaginary_coefficient(body.substr(split)));
  return ComplexValue{{re, im}, last};
}

struct ComplexPair {
  Complex a;
  Complex b;
  char suffix;  // 'i' or 'j'
};

// IMSUB's and IMDIV's two arguments, the first read (and failed) before the
// second. Two different suffixes: #VALUE!; a missing suffix mixes with any.
FnResult<ComplexPair> complex_pair(Args args) {
  TAVIX_TRY(a, complex_argument(args, 0));
  TAVIX_TRY(b, complex_argument(args, 1));
  if (a.suffix != '\0' && b.suffix != '\0' && a.suffix != b.suffix) {
    return std::unexpected(CellError::Value);
  }
  return ComplexPair{a.z, b.z, suffix_or_i(a.suffix != '\0' ? a.suffix : b.suffix)};
}

// IMSUM and IMPRODUCT: ranges and arrays give their elements in row order,
// empty elements skipped; a whole argument is always used (empty is 0).
template <class Op>
Value fold_complex(Args args, Complex start, Op op) {
  Complex acc = start;
  char suffix = '\0';
  auto take = [&](const Value& v) -> std::optional<CellError> {
    auto c = parse_complex(v);
    if (!c) return c.error();
    if (c->suffix != '\0') {
      if (suffix == '\0') {
        suffix = c->suffix;
      } else if (c->suffix != suffix) {
        return CellError::Value;
      }
    }
    acc = op(acc, c->z);
    return std::nullopt;
  };
  for (const FunctionArg& arg : args) {
    if (arg.value.is_array()) {
      for (const Value& element : arg.value.as_array().data) {
        if (element.is_empty()) continue;
        if (auto e = take(element)) return Value::error(*e);
      }
    } else if (auto e = take(arg.value)) {
      return Value::error(*e);
    }
  }
  return finish_result(format_complex(suffix_or_i(suffix), acc.re, acc.im));
}

}  // namespace

FnResult<ComplexValue> parse_complex(const Value& v) {
  const Value& s = detail::first_scalar(v);
  switch (s.kind()) {
    case ValueKind::Number: return ComplexValue{{s.as_number(), 0}, '\0'};
    case ValueKind::Bool: return std::unexpected(CellError::Value);
    case ValueKind::Error: return std::unexpected(s.as_error());
    case ValueKind::Text: return parse_complex_text(s.as_text());
    case ValueKind::Empty:
    case ValueKind::Array: break;
  }
  return ComplexValue{};
}

FnResult<ComplexValue> complex_argument(Args args, size_t i) {
  return parse_complex(i < args.size() ? args[i].value : detail::empty_value());
}

Value fn_complex(Args args, EvalContext&) {
  TAVIX_TRY(re, arg_number(args, 0));
  TAVIX_TRY(im, arg_number(args, 1));
  char suffix = 'i';
  if (args.size() >= 3 && (!args[2].value.is_empty() || args[2].from_reference)) {
    TAVIX_TRY(s, arg_text(args, 2));
    if (s == "j") {
      suffix = 'j';
    } else if (!s.empty() && s != "i") {
      return Value::error(CellError::Value);  // "I" and "J" too
    }
  }
  return finish_result(format_complex(suffix, re, im));
}

Value fn_imabs(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  return finish_result(std::hypot(c.z.re, c.z.im));  // no overflow of the squares
}

Value fn_imaginary(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  return finish_result(c.z.im);
}

Value fn_imreal(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  return finish_result(c.z.re);
}

Value fn_imargument(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  if (c.z.re == 0 && c.z.im == 0) return Value::error(CellError::Div0);
  return finish_result(std::atan2(c.z.im, c.z.re));
}

Value fn_imconjugate(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  return finish_result(format_complex(suffix_or_i(c.suffix), c.z.re, -c.z.im));
}

Value fn_imsub(Args args, EvalContext&) {
  TAVIX_TRY(p, complex_pair(args));
  return finish_result(format_complex(p.suffix, p.a.re - p.b.re, p.a.im - p.b.im));
}

Value fn_imdiv(Args args, EvalContext&) {
  TAVIX_TRY(p, complex_pair(args));
  const double a = p.a.re, b = p.a.im, c = p.b.re, d = p.b.im;
  const double den = d * d + c * c;
  if (den == 0) return Value::error(CellError::Num);
  return finish_result(format_complex(p.suffix, (c * a + d * b) / den, (c * b - d * a) / den));
}

Value fn_imsum(Args args, EvalContext&) { return fold_complex(args, Complex{0, 0}, complex_add); }

Value fn_improduct(Args args, EvalContext&) {
  return fold_complex(args, Complex{1, 0}, complex_mul);
}

}  // namespace tavix::eng
