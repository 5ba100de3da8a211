// REGEXTEST, REGEXEXTRACT and REGEXREPLACE.
//
// Arguments are read in each function's own order (the first failure is the
// result) and the pattern is compiled only after all of them.
#include <cmath>
#include <string>

#include "sheet/functions/detail/regex_pattern.h"
#include "sheet/functions/detail/text_impl.h"

namespace tavix::text {

namespace {

// REGEXEXTRACT's mode 1 keeps at most this many matches.
constexpr size_t kMaxExtractedMatches = 1'000'000;

// An optional whole number: 0 when the call does not reach it (a blank
// left out between commas reads 0); not finite or beyond 2^53 #NUM!;
// truncated.
FnResult<int64_t> optional_integer(Args args, size_t i) { return arg_integer_or(args, i, 0); }

// case_sensitivity: 0 (letters in the same case only) or 1 (caseless).
FnResult<bool> caseless_arg(Args args, size_t i) {
  TAVIX_TRY(k, optional_integer(args, i));
  if (k != 0 && k != 1) return std::unexpected(CellError::Value);
  return k == 1;
}

re2::StringPiece piece(std::string_view s) noexcept { return re2::StringPiece(s.data(), s.size()); }

Value piece_text(const re2::StringPiece& p) {
  if (p.data() == nullptr) return Value::text(std::string());
  return Value::text(std::string(p.data(), p.size()));
}

}  // namespace

Value fn_regextest(Args args, EvalContext&) {
  std::string text_storage, pattern_storage;
  TAVIX_TRY(text, text_arg(args, 0, text_storage));
  TAVIX_TRY(pattern, text_arg(args, 1, pattern_storage));
  TAVIX_TRY(caseless, caseless_arg(args, 2));
  TAVIX_TRY(re, compile_pattern(pattern, caseless));
  return Value::boolean(re2::RE2::PartialMatch(piece(text), *re));
}

Value fn_regexextract(Args args, EvalContext&) {
  std::string text_storage, pattern_storage;
  TAVIX_TRY(text, text_arg(args, 0, text_storage));
  TAVIX_TRY(mode, optional_integer(args, 2));
  TAVIX_TRY(pattern, text_arg(args, 1, pattern_storage));
  TAVIX_TRY(caseless, caseless_arg(args, 3));
  TAVIX_TRY(re, compile_pattern(pattern, caseless));
  const re2::StringPiece whole = piece(text);
  switch (mode) {
    case 0: {
      re2::StringPiece m;
      if (!re->Match(whole, 0, whole.size(), re2::RE2::UNANCHORED, &m, 1)) {
        return Value::error(CellError::NA);
      }
      return text_result(std::string(m.data(), m.size()));
    }
    case 1: {
      const std::vector<Groups> matches = all_matches(*re, text, 0, kMaxExtractedMatches);
      if (matches.empty()) return Value::error(CellError::NA);
      std::vector<Value> column;
      column.reserve(matches.size());
      for (const Groups& g : matches) column.push_back(piece_text(g[0]));
      return finish_result(array_result(column.size(), 1, std::move(column)));
    }
    case 2: {
      const size_t n = size_t(re->NumberOfCapturingGroups());
      Groups m(n + 1);
      if (!re->Match(whole, 0, whole.size(), re2::RE2::UNANCHORED, m.data(), int(m.size()))) {
        return Value::error(CellError::NA);
      }
      if (n == 0) return text_result(std::string(m[0].data(), m[0].size()));
      std::vector<Value> row;
      row.reserve(n);
      for (size_t k = 1; k <= n; ++k) row.push_back(piece_text(m[k]));
      return finish_result(array_result(1, n, std::move(row)));
    }
    default:
      return Value::error(CellError::Value);
  }
}

Value fn_regexreplace(Args args, EvalContext&) {
  std::string text_storage, pattern_storage;
  TAVIX_TRY(text, text_arg(args, 0, text_storage));
  TAVIX_TRY(replacement, arg_text(args, 2));
  const std::string tmpl = rewrite_dollar_digits(replacement);
  TAVIX_TRY(occurrence, optional_integer(args, 3));
  TAVIX_TRY(pattern, text_arg(args, 1, pattern_storage));
  TAVIX_TRY(caseless, caseless_arg(args, 4));
  TAVIX_TRY(re, compile_pattern(pattern, caseless));

  const size_t groups = size_t(re->NumberOfCapturingGroups());
  // Every match is needed either way: all of them are replaced, or one is
  // picked counting from either end.
  const std::vector<Groups> matches = all_matches(*re, text, groups, SIZE_MAX);
  std::string out;
  if (occurrence == 0) {
    size_t from = 0;
    for (const Groups& m : matches) {
      const size_t start = size_t(m[0].data() - text.data());
      out.append(text.substr(from, start - from));
      expand_template(out, tmpl, *re, m);
      from = start + m[0].size();
      // Stop at the byte budget: a template can multiply the text.
      if (out.size() > kJoinByteBudget) return Value::error(CellError::Value);
    }
    out.append(text.substr(from));
    return text_result(std::move(out));
  }
  const double c = double(matches.size());
  const double n = double(occurrence);
  if (n > c || -n > c) return text_result(std::string(text));
  const Groups& m = occurrence > 0 ? matches[size_t(occurrence - 1)]
                                   : matches[matches.size() - size_t(-occurrence)];
  const size_t start = size_t(m[0].data() - text.data());
  out.append(text.substr(0, start));
  expand_template(out, tmpl, *re, m);
  out.append(text.substr(start + m[0].size()));
  return text_result(std::move(out));
}

}  // namespace tavix::text
