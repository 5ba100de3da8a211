// Searching and replacing: SUBSTITUTE, REPLACE, REPT, FIND and SEARCH.
//
// Occurrences are searched byte by byte: in well-formed UTF-8 a well-formed
// needle can match only at a character boundary (lead and continuation
// bytes never coincide), so a byte search finds exactly the character
// matches; positions are turned into character counts only at the end.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/text/utf8.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/text_impl.h"

namespace tavix::text {

namespace {

size_t count_occurrences(std::string_view s, std::string_view old) noexcept {
  size_t n = 0;
  for (size_t pos = s.find(old); pos != std::string_view::npos; pos = s.find(old, pos + old.size())) {
    ++n;
  }
  return n;
}

}  // namespace

Value fn_substitute(Args args, EvalContext&) {
  std::string text_storage, old_storage, new_storage;
  TAVIX_TRY(s, text_arg(args, 0, text_storage));
  TAVIX_TRY(old_text, text_arg(args, 1, old_storage));
  TAVIX_TRY(new_text, text_arg(args, 2, new_storage));
  if (old_text.empty()) return text_result_copy(s);

  if (arg_given(args, 3)) {
    TAVIX_TRY(x, arg_number(args, 3));
    if (std::isnan(x) || x < 1) return Value::error(CellError::Value);
    const double instance = std::trunc(x);
    double seen = 0;
    for (size_t pos = s.find(old_text); pos != std::string_view::npos;
         pos = s.find(old_text, pos + old_text.size())) {
      if (++seen == instance) {
        std::string& out = scratch_text();
        out.append(s.substr(0, pos));
        out.append(new_text);
        out.append(s.substr(pos + old_text.size()));
        return text_result_copy(out);
      }
    }
    return text_result_copy(s);
  }

  const size_t occurrences = count_occurrences(s, old_text);
  if (occurrences == 0) return text_result_copy(s);
  if (new_text.size() > old_text.size()) {
    // The final length is known before building: refuse a text that cannot
    // fit rather than build it. Computed in floating point so that no
    // product can wrap.
    const double bytes = double(s.size()) +
                         double(occurrences) * double(new_text.size() - old_text.size());
    if (bytes > double(kJoinByteBudget)) return Value::error(CellError::Value);
  }
  std::string& out = scratch_text();
  size_t from = 0;
  for (size_t pos = s.find(old_text); pos != std::string_view::npos;
       pos = s.find(old_text, pos + old_text.size())) {
    out.append(s.substr(from, pos - from));
    out.append(new_text);
    from = pos + old_text.size();
  }
  out.append(s.substr(from));
  return text_result_copy(out);
}

Value fn_replace(Args args, EvalContext&) {
  std::string old_storage, new_storage;
  TAVIX_TRY(s, text_arg(args, 0, old_storage));
  TAVIX_TRY(start, arg_number(args, 1));
  TAVIX_TRY(start_index, capped_count(start, 1.0, 1'000'000'000));
  TAVIX_TRY(x, arg_number(args, 2));
  TAVIX_TRY(n, capped_count(x, 0.0, 1'000'000'000));
  TAVIX_TRY(new_text, text_arg(args, 3, new_storage));
  const size_t cut = byte_offset_of_char(s, start_index - 1);
  const size_t resume = cut + byte_offset_of_char(s.substr(cut), n);
  std::string& out = scratch_text();
  out.append(s.substr(0, cut));
  out.append(new_text);
  out.append(s.substr(resume));
  return text_result_copy(out);
}

Value fn_rept(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  TAVIX_TRY(x, arg_number(args, 1));
  if (std::isnan(x) || x < 0) return Value::error(CellError::Value);
  const double times = std::trunc(x);
  if (s.empty()) return Value::text(std::string());
  // Checked before building, in floating point so no product wraps.
  if (double(utf8::count(s)) * times > double(kMaxTextChars)) return Value::error(CellError::Value);
  const size_t t = static_cast<size_t>(times);
  std::string out;
  out.reserve(s.size() * t);
  for (size_t i = 0; i < t; ++i) out.append(s);
  return text_result(std::move(out));
}

namespace {

// FIND and SEARCH: one body, `wildcards` on for SEARCH (caseless, with
// "*", "?" and "~").
Value find_text(Args args, bool wildcards) {
  std::string find_storage, within_storage;
  TAVIX_TRY(needle, text_arg(args, 0, find_storage));
  TAVIX_TRY(within, text_arg(args, 1, within_storage));
  TAVIX_TRY(start, arg_number_or(args, 2, 1.0));
  const size_t length = utf8::count(within);
  // Compared before truncation: 3.5 in a text of 3 characters fails.
  if (std::isnan(start) || start < 1 || start > double(std::max<size_t>(length, 1))) {
    return Value::error(CellError::Value);
  }
  const size_t from = static_cast<size_t>(std::trunc(start)) - 1;
  if (needle.empty()) return finish_result(double(from + 1));
  if (wildcards) {
    const std::optional<size_t> at = wildcard_search(needle, within, from);
    if (!at) return Value::error(CellError::Value);
    return finish_result(double(*at + 1));
  }
  const size_t from_byte = byte_offset_of_char(within, from);
  const size_t at = within.find(needle, from_byte);
  if (at == std::string_view::npos) return Value::error(CellError::Value);
  return finish_result(double(from + utf8::count(within.substr(from_byte, at - from_byte)) + 1));
}

}  // namespace

Value fn_find(Args args, EvalContext&) { return find_text(args, false); }
Value fn_search(Args args, EvalContext&) { return find_text(args, true); }

}  // namespace tavix::text
