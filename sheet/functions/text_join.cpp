// Joining and splitting: CONCATENATE, CONCAT, TEXTJOIN, TEXTBEFORE,
// TEXTAFTER and TEXTSPLIT, with the delimiter routines.
//
// The joins append element texts straight into one string and check the
// byte budget after every append, so a huge range stops the join long
// before a huge text exists.
#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/core/char_codes.h"
#include "sheet/core/conventions.h"
#include "common/text/utf8.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/text_impl.h"
#include "sheet/functions/detail/text_pieces.h"
#include "sheet/functions/detail/text_routines.h"

namespace tavix::text {

namespace {

// Up to this size a double holds every whole number exactly; whole_number_arg refuses larger ones.
constexpr double kTwoPow53 = 9007199254740992.0;

// Appends the plain text of an element; its error is returned.
std::optional<CellError> append_plain_text(std::string& out, const Value& v) {
  // Text, empty cells and errors are answered here, and formula_plain_text is asked only for the
  // other kinds. An empty cell appends nothing and counts as success.
  switch (v.kind()) {
    case ValueKind::Text: out.append(v.as_text()); return std::nullopt;
    case ValueKind::Empty: return std::nullopt;
    case ValueKind::Error: return v.as_error();
    default: {
      auto t = formula_plain_text(v);
      if (!t) return t.error();
      out.append(*t);
      return std::nullopt;
    }
  }
}

// The element values of an argument in row-major order (one for a value
// that is not an array).
std::span<const Value> elements_of(const Value& v) noexcept {
  // The span only views `v`, even for a single value, so `v` must outlive it.
  if (v.is_array()) return v.as_array().data;
  return std::span<const Value>(&v, 1);
}

// A cell holding "" counts as empty just like a blank one; 0 and FALSE do not.
bool is_empty_item(const Value& v) noexcept {
  return v.is_empty() || (v.is_text() && v.as_text().empty());
}

// An optional whole number of TEXTBEFORE, TEXTAFTER and TEXTSPLIT: the
// default without the argument; otherwise not finite or beyond 2^53 gives
// #NUM!, and it is truncated.
FnResult<double> whole_number_arg(Args args, size_t i, double def) {
  // A fraction is cut toward zero, so an instance of 0.5 becomes 0, which text_before_after then
  // refuses, and -1.9 becomes -1.
  if (i >= args.size()) return def;
  TAVIX_TRY(x, arg_number(args, i));
  if (!std::isfinite(x) || std::fabs(x) > kTwoPow53) return std::unexpected(CellError::Num);
  return std::trunc(x);
}

bool holds_non_empty(const std::vector<std::u32string>& delimiters) noexcept {
  return std::any_of(delimiters.begin(), delimiters.end(),
                     [](const std::u32string& d) { return !d.empty(); });
}

// TEXTBEFORE and TEXTAFTER: one body with a switch.
Value text_before_after(Args args, bool after) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  // Decoded to one element per character, so that the length, the spans and the cuts all count
  // characters and not bytes.
  const std::u32string chars = decode_chars(s);
  const size_t length = chars.size();
  if (args.size() < 2) return Value::error(CellError::Value);
  TAVIX_TRY(delimiters, delimiter_list(args[1].value));
  TAVIX_TRY(instance, whole_number_arg(args, 2, 1.0));
  TAVIX_TRY(match_mode, whole_number_arg(args, 3, 0.0));
  TAVIX_TRY(match_end, arg_bool_or(args, 4, false));
  // An instance beyond the text's length is #VALUE!, while one that merely exceeds the delimiters
  // found is #N/A below. In "abc", 4 fails here but 2 goes on to the search. An empty text still
  // admits 1 and -1. The bound also keeps the cast to size_t below in range.
  if (instance == 0 || (match_mode != 0 && match_mode != 1) ||
      std::fabs(instance) > double(std::max<size_t>(length, 1))) {
    return Value::error(CellError::Value);
  }

  std::vector<Span> spans = find_delimiters(chars, delimiters, match_mode == 1);
  if (match_end) {
    // The end of the text (or its start, counting backwards) acts as one
    // more delimiter.
    if (instance > 0 && (spans.empty() || spans.back().start != length)) {
      spans.push_back(Span{length, length});
    } else if (instance < 0 && (spans.empty() || spans.front().start != 0)) {
      spans.insert(spans.begin(), Span{0, 0});
    }
  }
  const size_t n = static_cast<size_t>(std::fabs(instance));
  if (n > spans.size()) {
    if (args.size() >= 6) return finish_result(args[5].value);
    return Value::error(CellError::NA);
  }
  // Negative instances count from the last span. "a-b-c" has the spans {1,2} and {3,4}; instance
  // -1 takes {3,4}, so the text before is "a-b" and the text after is "c".
  const Span span = instance > 0 ? spans[n - 1] : spans[spans.size() - n];
  std::string out;
  if (after) {
    append_chars(out, std::u32string_view(chars).substr(span.end));
  } else {
    append_chars(out, std::u32string_view(chars).substr(0, span.start));
  }
  return text_result(std::move(out));
}

}  // namespace

// ---- Delimiters --------------------------------------------------------------------------

std::expected<std::vector<std::u32string>, CellError> delimiter_list(const Value& v) {
  // An empty cell yields an empty delimiter, which stays in the list; find_delimiters and
  // holds_non_empty deal with it. The first error among the elements ends the list.
  std::vector<std::u32string> out;
  std::string t;
  for (const Value& e : elements_of(v)) {
    t.clear();
    if (auto err = append_plain_text(t, e)) return std::unexpected(*err);
    out.push_back(decode_chars(t));
  }
  return out;
}

// Scans left to right for spans that ascend and never overlap, taking the longest delimiter that
// matches at each position: "a--b" with "-" and "--" gives the single span {1,3}. Empty delimiters
// are ignored beside others.
std::vector<Span> find_delimiters(std::u32string_view text,
                                  const std::vector<std::u32string>& delimiters, bool caseless) {
  std::vector<std::u32string> ds;
  for (const std::u32string& d : delimiters) {
    if (!d.empty()) ds.push_back(d);
  }
  const size_t length = text.size();
  std::vector<Span> spans;
  // With no delimiter but empty ones, a zero-width match lies before each character and at the
  // end: "ab" gives {0,0}, {1,1} and {2,2}.
  if (ds.empty()) {
    spans.reserve(length + 1);
    for (size_t i = 0; i <= length; ++i) spans.push_back(Span{i, i});
    return spans;
  }
  // Declared outside the block because `text` views it for the rest of the function. Folding maps
  // one character to one, so offsets found in the folded text hold in the caller's text too.
  std::u32string folded;
  if (caseless) {
    for (std::u32string& d : ds) {
      for (char32_t& c : d) c = lower_char(c);
    }
    folded.reserve(length);
    for (char32_t c : text) folded.push_back(lower_char(c));
    text = folded;
  }
  size_t p = 0;
  while (p < length) {
    const std::u32string* best = nullptr;
    for (const std::u32string& d : ds) {
      // Since p < length, the subtraction cannot wrap, and a delimiter longer than the remaining
      // text is passed over.
      if (d.size() > length - p) continue;
      if (best != nullptr && d.size() <= best->size()) continue;
      if (text.compare(p, d.size(), d) == 0) best = &d;
    }
    if (best == nullptr) {
      ++p;
      continue;
    }
    spans.push_back(Span{p, p + best->size()});
    // Resuming after the match keeps spans apart: "aaa" with "aa" gives only {0,2}.
    p += best->size();
  }
  return spans;
}

std::vector<std::u32string> split_at_delimiters(std::u32string_view text,
                                                const std::vector<std::u32string>& delimiters,
                                                bool caseless) {
  // Without this test, the zero-width matches of find_delimiters would cut "ab" into "", "a", "b"
  // and "". Here the text stays one piece.
  if (!holds_non_empty(delimiters)) return {std::u32string(text)};
  std::vector<std::u32string> pieces;
  size_t from = 0;
  // Each span closes one piece and the rest of the text is the last, so n spans give n + 1 pieces,
  // empty ones included: "a,,b" gives "a", "" and "b".
  for (const Span& span : find_delimiters(text, delimiters, caseless)) {
    pieces.emplace_back(text.substr(from, span.start - from));
    from = span.end;
  }
  pieces.emplace_back(text.substr(from));
  return pieces;
}

// ---- Joining --------------------------------------------------------------------------------

Value fn_concatenate(Args args, EvalContext&) {
  std::string out;
  for (const FunctionArg& a : args) {
    if (auto err = append_plain_text(out, a.value)) return Value::error(*err);
    if (out.size() > kJoinByteBudget) return Value::error(CellError::Value);
  }
  return text_result(std::move(out));
}

// Unlike fn_concatenate, which hands each argument over whole, this walks the elements of arrays
// in row-major order.
Value fn_concat(Args args, EvalContext&) {
  std::string out;
  for (const FunctionArg& a : args) {
    for (const Value& e : elements_of(a.value)) {
      if (auto err = append_plain_text(out, e)) return Value::error(*err);
      if (out.size() > kJoinByteBudget) return Value::error(CellError::Value);
    }
  }
  return text_result(std::move(out));
}

Value fn_textjoin(Args args, EvalContext&) {
  if (args.size() < 3) return Value::error(CellError::Value);
  std::vector<std::string> delimiters;
  for (const Value& e : elements_of(args[0].value)) {
    std::string d;
    if (auto err = append_plain_text(d, e)) return Value::error(*err);
    delimiters.push_back(std::move(d));
  }
  TAVIX_TRY(ignore_empty, arg_bool(args, 1));

  std::string out;
  // Counts the items joined, not those visited, so a skipped empty item uses up no delimiter. With
  // "," and ";" the items a, b, c give "a,b;c".
  size_t items = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    for (const Value& e : elements_of(args[i].value)) {
      if (e.is_error()) return Value::error(e.as_error());
      if (ignore_empty && is_empty_item(e)) continue;
      // The delimiters are used in turn, starting again from the first.
      if (items > 0) out.append(delimiters[(items - 1) % delimiters.size()]);
      if (auto err = append_plain_text(out, e)) return Value::error(*err);
      ++items;
      if (out.size() > kJoinByteBudget) return Value::error(CellError::Value);
    }
  }
  return text_result(std::move(out));
}

// ---- Cutting ----------------------------------------------------------------------------------

Value fn_textbefore(Args args, EvalContext&) { return text_before_after(args, false); }
Value fn_textafter(Args args, EvalContext&) { return text_before_after(args, true); }

// Splits the text into rows first and each row into columns, then pads short rows to the widest.
// "a,b;c" with "," and ";" gives a 2 by 2 grid whose last cell is the pad, #N/A unless one is
// given.
Value fn_textsplit(Args args, EvalContext&) {
  std::string storage;
  TAVIX_TRY(s, text_arg(args, 0, storage));
  std::vector<std::u32string> columns, rows;
  if (arg_given(args, 1)) {
    TAVIX_TRY(d, delimiter_list(args[1].value));
    columns = std::move(d);
  }
  if (arg_given(args, 2)) {
    TAVIX_TRY(d, delimiter_list(args[2].value));
    rows = std::move(d);
  }
  // One of the two lists must hold a usable delimiter. The other may be missing:
  // split_at_delimiters then leaves its text whole, giving one row or one column.
  if (!holds_non_empty(columns) && !holds_non_empty(rows)) return Value::error(CellError::Value);
  TAVIX_TRY(ignore_empty, arg_bool_or(args, 3, false));
  double match_mode = 0;
  if (args.size() >= 5) {
    TAVIX_TRY(m, whole_number_arg(args, 4, 0.0));
    if (m != 0 && m != 1) return Value::error(CellError::Value);
    match_mode = m;
  }
  const bool caseless = match_mode == 1;
  const Value pad = arg_given(args, 5) ? args[5].value : Value::error(CellError::NA);

  std::vector<std::vector<std::string>> grid;
  size_t width = 1;
  for (std::u32string& row : split_at_delimiters(decode_chars(s), rows, caseless)) {
    if (ignore_empty && row.empty()) continue;
    std::vector<std::string> cells =
        pieces_to_texts(split_at_delimiters(row, columns, caseless), ignore_empty);
    // With ignore_empty, a row of delimiters alone has no cells left; kept, it would come out as a
    // row of padding.
    if (cells.empty()) continue;
    width = std::max(width, cells.size());
    grid.push_back(std::move(cells));
  }
  // Reached only when ignore_empty dropped everything, since otherwise even an empty text gives
  // one row with one cell.
  if (grid.empty()) return Value::error(CellError::Calc);
  size_t cells = 0;
  // Checked before reserving, because padding can make the grid far larger than the text: one row
  // of 1,000 cells above 999 rows of one cell needs 1,000,000.
  if (__builtin_mul_overflow(grid.size(), width, &cells) || cells > kMaxResultCells) {
    return Value::error(CellError::Num);
  }
  std::vector<Value> values;
  values.reserve(cells);
  for (std::vector<std::string>& row : grid) {
    for (std::string& cell : row) values.push_back(Value::text(std::move(cell)));
    for (size_t k = row.size(); k < width; ++k) values.push_back(pad);
  }
  return finish_result(array_result(grid.size(), width, std::move(values)));
}

}  // namespace tavix::text
