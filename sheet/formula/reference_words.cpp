// Reference words, sheet prefixes and table references.
#include "common/text/ascii_upper.h"
#include "sheet/formula/reference_words.h"

#include <charconv>
#include <cmath>
#include <span>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/formula/parser.h"

namespace tavix {

namespace {

constexpr bool is_alpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::unexpected<ParseError> fail(std::string message, size_t at) {
  return std::unexpected(ParseError{std::move(message), at});
}

// The name `_xleta.` stands before, in upper case.
// Puts into `out` the reference laid out as `shape` (built by one of the
// Reference factories, without a prefix) with the prefix `sheet`. The
// fields are set in place: most references have no prefix, and moving its
// two empty texts around would be much of the cost of a reference.
void set_reference(FormulaExpr& out, const Reference& shape, SheetSpec&& sheet) {
  Reference& r = out.payload.emplace<5>();
  r.kind = shape.kind;
  r.start = shape.start;
  r.end = shape.end;
  if (!sheet.is_none()) r.sheet = std::move(sheet);
}

// The separator after a reference word: `:`, a trim operator, or none.
struct Separator {
  bool present = false;
  bool trim = false;
  TrimKind kind = TrimKind::Leading;
};

// Puts `out` under the trim operator when the separator `sep` is one.
void wrap_trim(FormulaExpr& out, Separator sep) {
  if (sep.trim) wrap_unary(out, trim_op(sep.kind));
}

// The decimal text of a Number token that holds a whole number of at least
// 1, which may then bound a row range (`1:3` reads `3` as a number), written
// into `buf`; empty otherwise.
std::string_view whole_number_text(double d, std::span<char, 24> buf) {
  if (!(d >= 1) || std::floor(d) != d) return {};
  // Only numbers up to 1048576 can be row bounds; a larger one still gets
  // a text, which the row reader then refuses.
  if (d > 1e15) return "0";
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<uint64_t>(d));
  return {buf.data(), size_t(r.ptr - buf.data())};
}

SheetSpec sheet_spec_of(const Token& sheet) {
  if (!sheet.doubled_quotes) {
    return sheet.has_last ? SheetSpec::range(std::string(sheet.text), std::string(sheet.last))
                          : SheetSpec::single(std::string(sheet.text));
  }
  return sheet.has_last ? SheetSpec::range(sheet.text_value(), sheet.last_value()) : SheetSpec::single(sheet.text_value());
}

}  // namespace

std::unexpected<ParseError> fail_found(TokenCursor& cur, std::string_view message, const Token& found) {
  std::string text(message);
  text += describe_token(found);  // before the cursor reads on
  return std::unexpected(ParseError{std::move(text), cur.next_start()});
}

void wrap_unary(FormulaExpr& node, UnaryOp op) {
  auto child = std::make_unique<FormulaExpr>(std::move(node));
  UnaryNode& u = node.payload.emplace<8>();
  u.child = std::move(child);
  u.op = op;
}

void wrap_binary(FormulaExpr& node, BinaryOp op, std::unique_ptr<FormulaExpr> right) {
  auto left = std::make_unique<FormulaExpr>(std::move(node));
  BinaryNode& b = node.payload.emplace<9>();
  b.left = std::move(left);
  b.right = std::move(right);
  b.op = op;
}

std::optional<CellAddr> parse_cell_word(std::string_view word) noexcept {
  auto p = parse_cell_ref_prefix(word);
  if (!p || !p->rest.empty()) return std::nullopt;
  return CellAddr{p->row, p->col, p->row_absolute, p->col_absolute};
}

std::optional<LineBound> parse_column_bound(std::string_view text) noexcept {
  LineBound b;
  size_t i = 0;
  while (i < text.size() && text[i] == '$') ++i;
  b.absolute = i > 0;
  size_t letters = text.size() - i;
  if (letters < 1 || letters > 3) return std::nullopt;
  uint32_t col = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!is_alpha(c)) return std::nullopt;
    col = col * 26 + uint32_t((c | 0x20) - 'a' + 1);
  }
  if (col > kColCount) return std::nullopt;
  b.index = col - 1;
  return b;
}

std::optional<LineBound> parse_row_bound(std::string_view text) noexcept {
  LineBound b;
  size_t i = 0;
  while (i < text.size() && text[i] == '$') ++i;
  b.absolute = i > 0;
  if (i == text.size()) return std::nullopt;
  uint64_t row = 0;
  for (; i < text.size(); ++i) {
    if (!is_ascii_digit(text[i])) return std::nullopt;
    row = row * 10 + uint64_t(text[i] - '0');
    if (row > kRowCount) row = kRowCount + 1;  // stays too large, never wraps
  }
  if (row < 1 || row > kRowCount) return std::nullopt;
  b.index = uint32_t(row - 1);
  return b;
}

ParseStatus parse_reference_word(TokenCursor& cur, SheetSpec&& sheet, std::string_view word, FormulaExpr& out) {
  // 1. A separator: `:` or a trim operator.
  Separator sep;
  if (const Token& t = cur.peek(); t.kind == TokenKind::Colon || t.kind == TokenKind::Trim) {
    sep = {true, t.kind == TokenKind::Trim, t.trim};
  }
  const bool has_sep = sep.present;

  // 2. A complete cell reference: a cell, an area, or a spill.
  if (auto c = parse_cell_word(word)) {
    if (has_sep) {
      const Token& second = cur.peek(1);
      if (second.kind == TokenKind::Word) {
        if (auto d = parse_cell_word(second.text)) {
          cur.next();
          cur.next();
          set_reference(out, Reference::area(*c, *d), std::move(sheet));
          wrap_trim(out, sep);
          return {};
        }
      }
    }
    set_reference(out, Reference::cell(*c), std::move(sheet));
    const Token& after = cur.peek();
    if (is_op(after, '#')) {
      cur.next();
      wrap_unary(out, UnaryOp::Spill);
    }
    return {};
  }

  // 3. Whole columns or whole rows.
  if (has_sep) {
    const Token& second = cur.peek(1);
    char buf[24];
    std::string_view other;
    if (second.kind == TokenKind::Word) {
      other = second.text;
    } else if (second.kind == TokenKind::Number) {
      other = whole_number_text(second.number, buf);
    }
    // A Word is never empty, and neither is the text of a whole number.
    if (!other.empty()) {
      std::optional<Reference> r;
      auto a = parse_column_bound(word);
      auto b = a ? parse_column_bound(other) : std::nullopt;
      if (a && b) {
        r = Reference::cols(a->index, b->index, a->absolute, b->absolute);
      } else {
        a = parse_row_bound(word);
        b = a ? parse_row_bound(other) : std::nullopt;
        if (a && b) r = Reference::rows(a->index, b->index, a->absolute, b->absolute);
      }
      if (r) {
        cur.next();
        cur.next();
        set_reference(out, *r, std::move(sheet));
        wrap_trim(out, sep);
        return {};
      }
    }
  }

  // 4. A name. A word starting with a digit names nothing, after a sheet
  //    name or not: only a failed row range (`0:3`, `Sheet1!0:3`) leaves
  //    such a word.
  if (!word.empty() && is_ascii_digit(word[0])) return fail("unexpected `" + std::string(word) + "`", cur.next_start());
  switch (sheet.kind()) {
    case SheetSpec::Kind::Single: {
      std::string name = sheet.first();
      name += '!';
      name += word;
      out.payload.emplace<6>(NameNode{SharedText(std::move(name))});
      return {};
    }
    case SheetSpec::Kind::Range: return fail("invalid 3-D reference", cur.next_start());
    case SheetSpec::Kind::None: break;
  }
  if (word.size() >= 7 && equals_ascii_caseless(word.substr(0, 7), "_xleta.")) {
    out.payload.emplace<6>(NameNode{SharedText(ascii::uppered(word.substr(7)))});
    return {};
  }
  out.payload.emplace<6>(NameNode{SharedText(word)});
  return {};
}

ParseStatus parse_word_operand(TokenCursor& cur, std::string_view word, FormulaExpr& out) {
  if (cur.peek().kind == TokenKind::Struct && !parse_cell_word(word)) {
    const Token& bracket = cur.next();
    auto s = parse_structured_ref(word, bracket.text);
    if (!s) return fail(std::move(s.error()), bracket.start);
    out.payload.emplace<7>(std::make_unique<StructuredRef>(std::move(*s)));
    return {};
  }
  return parse_reference_word(cur, SheetSpec::none(), word, out);
}

ParseStatus parse_sheet_operand(TokenCursor& cur, const Token& sheet, FormulaExpr& out) {
  const Token& t = cur.next();
  if (t.kind == TokenKind::Error && t.error == CellError::Ref) {
    out.payload.emplace<3>(CellError::Ref);
    return {};
  }
  if (t.kind == TokenKind::Word) return parse_reference_word(cur, sheet_spec_of(sheet), t.text, out);
  return fail_found(cur, "expected a reference after the sheet name, found ", t);
}

ParseStatus parse_bare_structured_operand(TokenCursor& cur, std::string_view bracket, FormulaExpr& out) {
  auto s = parse_structured_ref({}, bracket);
  if (!s) return fail(std::move(s.error()), cur.next_start());
  out.payload.emplace<7>(std::make_unique<StructuredRef>(std::move(*s)));
  return {};
}

std::optional<TableItem> table_item_code(std::string_view text) noexcept {
  std::string_view t = trim_unicode(text);
  static constexpr std::string_view kItems[] = {"#all", "#data", "#headers", "#totals", "#this row"};
  for (size_t i = 0; i < std::size(kItems); ++i) {
    if (equals_ascii_caseless(t, kItems[i])) return TableItem(i);
  }
  return std::nullopt;
}

namespace {

std::string unexpected_in_structured(std::string_view what) {
  return "unexpected `" + std::string(what) + "` in structured reference";
}

}  // namespace

std::expected<std::string, std::string> parse_table_column(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      // The next character is taken as it is; a final lone apostrophe goes.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    if (c == '[' || c == ']') return std::unexpected(unexpected_in_structured(text));
    out += c;
  }
  return out;
}

std::expected<StructuredRef, std::string> parse_structured_ref(std::string_view table, std::string_view text) {
  StructuredRef ref;
  ref.table = std::string(table);
  std::vector<std::string> columns;
  auto add_part = [&](std::string_view part) -> std::optional<std::string> {
    if (auto item = table_item_code(part)) {
      ref.items.push_back(*item);
      return std::nullopt;
    }
    auto col = parse_table_column(part);
    if (!col) return std::move(col.error());
    columns.push_back(std::move(*col));
    return std::nullopt;
  };

  std::string_view t = trim_unicode(text);
  if (t.empty()) return ref;

  if (t[0] == '@') {
    ref.items.push_back(TableItem::ThisRow);
    std::string_view rest = trim_unicode(t.substr(1));
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
    if (!rest.empty()) {
      auto col = parse_table_column(rest);
      if (!col) return std::unexpected(std::move(col.error()));
      columns.push_back(std::move(*col));
    }
  } else if (t[0] != '[') {
    if (auto err = add_part(t)) return std::unexpected(std::move(*err));
  } else {
    std::vector<std::string> parts;
    std::string part;
    std::string sep;
    size_t depth = 0;
    bool escaped = false;
    for (char c : t) {
      if (depth > 0) {
        if (escaped) {
          part += c;
          escaped = false;
        } else if (c == '\'') {
          part += c;
          escaped = true;
        } else if (c == '[') {
          ++depth;
          part += c;
        } else if (c == ']') {
          if (--depth == 0) {
            parts.push_back(std::move(part));
            part.clear();
          } else {
            part += c;
          }
        } else {
          part += c;
        }
        continue;
      }
      if (c == '[') {
        std::string_view s = trim_unicode(sep);
        if (!s.empty() && s != "," && s != ":") return std::unexpected(unexpected_in_structured(s));
        sep.clear();
        depth = 1;
      } else if (c == ']') {
        return std::unexpected(unexpected_in_structured("]"));
      } else {
        sep += c;
      }
    }
    if (depth > 0) return std::unexpected(std::string("unclosed `[` in structured reference"));
    for (const std::string& p : parts) {
      if (auto err = add_part(p)) return std::unexpected(std::move(*err));
    }
    std::string_view trailing = trim_unicode(sep);
    if (!trailing.empty()) {
      // `Sales[[#This Row],Amount]`: one bare column after the this-row item.
      bool accepted = false;
      if (trailing[0] == ',') {
        std::string_view rest = trim_unicode(trailing.substr(1));
        accepted = !rest.empty() && rest.find_first_of("#',:[]") == std::string_view::npos &&
                   ref.items.size() == 1 && ref.items[0] == TableItem::ThisRow && columns.empty();
        if (accepted) columns.emplace_back(rest);
      }
      if (!accepted) return std::unexpected(unexpected_in_structured(trailing));
    }
  }

  if (columns.size() > 2) return std::unexpected(std::string("a structured reference names at most two columns"));
  if (!columns.empty()) ref.first_column = std::move(columns[0]);
  if (columns.size() == 2) ref.last_column = std::move(columns[1]);
  return ref;
}

}  // namespace tavix
