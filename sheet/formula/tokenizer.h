// The formula tokenizer: formula text (without its leading
// "=") into tokens ending with Eof, or the first lexical error.
//
// The tokenizer decides everything lexical: numbers, text and error
// literals, sheet prefixes (quoted, unquoted, 3-D), structured-reference
// brackets, function names, booleans, words, operators, the trim-range
// operators and runs of blanks. Whether a word is a reference or a name is
// the parser's business.
//
// Positions are byte offsets into the text given; the text is UTF-8 (an
// invalid byte is read as one U+FFFD character, so it can only end up in an
// "unexpected character" error or inside a literal).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"
#include "sheet/core/value.h"
#include "sheet/formula/tree.h"

namespace tavix {

// A parse failure: an English message and a byte offset into the formula
// text after its leading "=". Its text form is the
// message alone.
struct ParseError {
  std::string message;
  size_t position = 0;

  friend bool operator==(const ParseError&, const ParseError&) = default;
};

// Kind numbers and names are fixed: tests and error texts use them.
enum class TokenKind : uint8_t {
  Number = 0, Text, Bool, Error, Word, Sheet, Func, Struct, Op,
  LParen, RParen, LBrace, RBrace, Comma, Semicolon, Colon, Trim, Space, Eof
};

// One token. Only the fields its kind uses are meaningful. Its texts are
// views into the formula text it was cut from, so
// a token costs no allocation and lives only as long as that text. A text
// literal or a quoted sheet name keeps its doubled quotes (`""`, `''`) in
// the view, marked by `doubled_quotes`; text_value() and last_value() give
// the texts with them undone, which is what the token stands for.
struct Token {
  TokenKind kind = TokenKind::Eof;
  bool has_last = false;        // Sheet: a 3-D prefix
  bool boolean = false;         // Bool
  bool doubled_quotes = false;  // Text, quoted Sheet: `text`/`last` hold doubled quotes
  CellError error = CellError::Null;    // Error
  TrimKind trim = TrimKind::Leading;    // Trim
  uint32_t start = 0;           // first byte
  uint32_t end = 0;             // one past the last byte
  double number = 0;            // Number
  // Text, Word, Func, Struct, Op: the payload as written; Sheet: the first
  // sheet (inside the quotes for a quoted prefix).
  std::string_view text;
  std::string_view last;        // Sheet with has_last: the last sheet

  // `text` and `last` with doubled quotes undone.
  std::string text_value() const;
  std::string last_value() const;

  // The text form: `Number(2.0)`, `Word("A1")`, `Sheet("Jan",
  // Some("Mar"))`, `Semicolon`, ...
  std::string debug_text() const;
};

// True when `t` is the one-character operator `c` (`Op("+")`, ...).
inline bool is_op(const Token& t, char c) noexcept {
  return t.kind == TokenKind::Op && t.text.size() == 1 && t.text[0] == c;
}

// The kind's name ("Number", "LParen", ...).
std::string_view token_kind_name(TokenKind k) noexcept;

// A run of word characters [start, end) of a formula text.
struct WordRun {
  size_t start = size_t(-1);
  size_t end = 0;
};

// Cuts formula text into tokens one at a time, for a reader that takes
// them as it goes (the parser) and so keeps no list of them. The tokens view
// the text, which must outlive them. After Eof every read gives Eof again;
// after a lexical error every read fails with it. Texts of 4 GiB or more
// are refused ("formula is too long" at 0) on the first read.
class FormulaScanner {
public:
  explicit FormulaScanner(std::string_view text) noexcept { restart(text); }

  // Starts over on `text`, as a new scanner would.
  void restart(std::string_view text) noexcept {
    // Texts of 4 GiB or more are refused on the first read.
    const bool too_long = text.size() >= uint32_t(-1);
    s_ = too_long ? std::string_view{} : text;
    pos_ = {};
    state_ = too_long ? State::TooLong : State::Reading;
  }

  // The next token into `t` (the fields its kind uses set afresh); false
  // at a lexical error, which error() then holds.
  bool next(Token& t);
  // The first lexical error; only after next() returned false.
  const ParseError& error() const noexcept { return error_; }

private:
  friend class TokenCursor;
  // Where the scanning stands; loops that read many tokens keep a copy in
  // registers.
  struct Position {
    size_t i = 0;             // where the next token starts
    bool after_word = false;  // the token just read is a Word (a `#` here is the spill)
    WordRun next_run;         // a run of word characters already measured
  };
  friend std::optional<ParseError> tokenize_formula(std::string_view text, std::vector<Token>& out);
  enum class State : uint8_t { Reading, Ended, Failed, TooLong };
  // next() itself at `p`, inlined where tokens are read in a loop.
  bool scan(Token& t, Position& p);
  [[gnu::cold]] bool fail(const char* message, size_t at);
  [[gnu::cold]] bool fail_character(char32_t c, size_t at);
  // A read after a fault (or of a text too long): fails as the first did.
  bool fail_again();

  std::string_view s_;
  Position pos_;
  State state_ = State::Reading;
  ParseError error_;
};

// The parser's position in the tokens of a formula text, which it reads
// from the scanner as it goes: the cursor holds the next few tokens and no
// list of them, so a parse allocates nothing per token.
//
// The tokens come blank-filtered: a blank stays, as the intersection
// operator, only when the token kept before it can end a reference (Error,
// Word, Struct, RParen) and the token after it can start one (Error, Word,
// Sheet, Func, LParen). Reading past the Eof token gives an Eof token whose
// span starts at 0, so positions of errors "after" the end are 0.
//
// A lexical fault anywhere in the text comes before any fault of the parse,
// wherever they stand: the tokens end at a fault as at Eof, and once the
// parse is over lexical_error() reads what is left of the text and tells
// whether it had one.
//
// A token given by peek() or next() stays valid until the cursor reads
// further (the next peek or next call).
class TokenCursor {
public:
  explicit TokenCursor(std::string_view text) noexcept : scanner_(text) {}
  TokenCursor(const TokenCursor&) = delete;
  TokenCursor& operator=(const TokenCursor&) = delete;

  // Starts over on `text`, as a new cursor would (a parser that reads
  // many formulas keeps one cursor and its slots).
  void restart(std::string_view text) noexcept {
    scanner_.restart(text);
    head_ = 0;
    count_ = 0;
    before_ = TokenKind::Space;
    finished_ = false;
    failed_ = false;
  }

  // The next token, without consuming it.
  const Token& peek() {
    if (count_ == 0) fill();
    return ring_[head_];
  }
  // The token after the next one (`ahead` is 0 or 1), without consuming.
  const Token& peek(size_t ahead) {
    while (count_ <= ahead) fill();
    return ring_[(head_ + ahead) & kMask];
  }
  // Consumes the next token.
  const Token& next() {
    const Token& t = peek();
    head_ = (head_ + 1) & kMask;
    --count_;
    return t;
  }
  // The start of the next token (0 past the end): the position of most
  // messages.
  size_t next_start() { return peek().start; }

  // The text's first lexical fault, or null; reads the rest of the text.
  const ParseError* lexical_error();

private:
  // Room for a few tokens read at once; a blank and the token after it
  // are always read together.
  static constexpr size_t kSlots = 8;
  static constexpr size_t kMask = kSlots - 1;

  Token& slot(size_t ahead) noexcept { return ring_[(head_ + ahead) & kMask]; }
  // Reads on into the free slots: the kept tokens up to the text's end or
  // until the slots are full; past the end one Eof token that starts at 0.
  void fill();
  // Appends the next kept token or two (a kept blank and the token after
  // it).
  void fill_one(FormulaScanner::Position& p);
  // The next token of the text into `t`; after a fault the Eof token that
  // starts at 0.
  void read(Token& t, FormulaScanner::Position& p);
  // The same at the scanner's own position, out of line: the scanner is
  // inlined only into the loop of fill().
  [[gnu::noinline]] void read_apart(Token& t);

  FormulaScanner scanner_;
  std::array<Token, kSlots> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  // The kind of the last token kept, for the blank filter; none at first.
  TokenKind before_ = TokenKind::Space;
  bool finished_ = false;  // Eof or a fault was read
  bool failed_ = false;    // a fault was read
};

// Cuts `text` into tokens, the last one Eof with span (length, length).
// The tokens view `text`, which must outlive them. Texts of 4 GiB or more
// are refused ("formula is too long" at 0).
std::expected<std::vector<Token>, ParseError> tokenize_formula(std::string_view text);
// The same into `out` (cleared first; its capacity is reused), so a caller
// that tokenizes many formulas allocates the token list once. On an error
// `out` holds the tokens read so far.
std::optional<ParseError> tokenize_formula(std::string_view text, std::vector<Token>& out);

// The extent of a number that starts at s[i] (a digit, or `mark` before a
// digit): digits [mark digits] [e [+-] digits]. The digits that start a
// row range ("1:3", "1.:3", "1:.$3") are a reference, not a number: only
// they are taken. Both the tokenizer and the Italian formula translator
// (whose mark is the decimal comma) scan numbers through this.
struct NumberScan {
  size_t digits_end = 0;    // end of the leading digits
  size_t fraction_end = 0;  // end of the mark and its digits; digits_end without a mark
  size_t end = 0;           // end of the whole number, exponent included
  bool row_number = false;  // the digits start a row range
};
NumberScan scan_formula_number(std::string_view s, size_t i, char mark = '.') noexcept;

// Word characters of the formula language: Unicode Alphabetic or Numeric
// (general categories Nd, Nl, No), and `$`, `.`, `?`, `\`, `_`.
bool is_formula_word_char(char32_t c) noexcept;
// Unicode Alphabetic or Numeric (the sheet-name quoting rule uses it too).
bool is_unicode_alphanumeric(char32_t c) noexcept;

// Reads one UTF-8 character at `pos` (pos < s.size()); sets `len` to its
// byte length. An invalid sequence reads as U+FFFD of length 1.
inline char32_t decode_utf8_at(std::string_view s, size_t pos, size_t& len) noexcept {
  const char32_t b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    len = 1;
    return b;
  }
  const utf8::Decoded d = utf8::decode(s, pos);
  len = d.length;
  return d.valid ? d.code : utf8::kReplacement;
}

// The shortest round-trip decimal of `d` in the tokenizer's text form:
// at least one fractional digit, exponent form from 1e16 up and below 1e-4
// ("2.0", "0.5", "1e16", "1.5e-5").
std::string debug_number_text(double d);

}  // namespace tavix
