// Formulas as file readers build them, and the shapes formulas share.
//
// A file holds formula texts; a reader turns each into a Formula record
// (formula.h) once, parsing it there, so that no recalculation ever parses it
// again. The text stays as the file wrote it: that is what the cell shows and
// what a writer writes back. A record whose text the text test of a shape
// (below) passed keeps no text at all: the test proves the text is the
// shape's text at the record's anchor, which the record writes when it is
// first read (Formula::shaped).
//
// Shapes. A record built for a cell may keep its tree as a shape: the tree
// with every row and column written without `$` taken relative to an anchor
// cell (moved by minus the anchor, wrapping modulo the sheet's size, as R1C1
// sees a formula). Absolute references, names, sheet names, constants and
// functions are part of the shape. Records whose formulas have the same
// relative form share one shape, found through FormulaShapes, so a column of
// a million `=A1*2+1`, `=A2*2+1`, ... parses and allocates once per record
// only its anchor, not a tree.
//
// The absolute tree of an anchored record is its shape moved by its anchor.
// Readers that walk many formulas (the dependency graph, the evaluation
// passes) walk the shape in place and add the anchor to each relative part
// (`formula_shape`); every other reader goes on using the record's own
// operations: `Formula::shared_tree` and `Formula::parsed` give the absolute
// tree, built on demand and never kept, so the record stays immutable and
// shareable between cells, sheet copies and undo snapshots. An anchored
// record's `cached_tree()` is null; callers that need its tree call
// `shared_tree`. The anchor lives in the record itself, so a cell of a
// shared group costs its record and nothing more.
//
// Moving trees belongs to the formula layer, which installs its move here
// when it installs its language; with none installed, records are never
// anchored and every formula keeps a tree of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/core/ref.h"
#include "common/memory/shared.h"
#include "sheet/model/formula.h"

namespace tavix {

// Gives `tree` with every row and column written without `$` moved by
// `drow` and `dcol`, wrapping modulo the sheet's row and column counts (so
// moving by (-r, -c) and then (r, c) gives the tree back exactly); nothing
// else changes. Null for a tree of another implementation.
using ShapeShift = std::unique_ptr<FormulaTree> (*)(std::unique_ptr<FormulaTree> tree, int64_t drow, int64_t dcol);

// Installs the move (nullptr: none). Same threading rule as the language:
// installed once before any worker starts.
void install_shape_shift(ShapeShift shift) noexcept;

// The bytes of `a` and `b`, `n` of each, alike: the pieces between the
// references of a shape, and most whole texts, are short, so they are
// compared in at most four words instead of a call.
inline bool same_short_bytes(const char* a, const char* b, std::size_t n) noexcept {
  const auto ends = [](const char* x, const char* y, std::size_t m, auto word) noexcept {
    using Word = decltype(word);
    Word x0, y0, x1, y1;
    std::memcpy(&x0, x, sizeof(Word));
    std::memcpy(&y0, y, sizeof(Word));
    std::memcpy(&x1, x + m - sizeof(Word), sizeof(Word));
    std::memcpy(&y1, y + m - sizeof(Word), sizeof(Word));
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  };
  if (n > 32) return std::memcmp(a, b, n) == 0;
  if (n > 16) return ends(a, b, 16, uint64_t()) && ends(a + n - 16, b + n - 16, 16, uint64_t());
  if (n >= 8) return ends(a, b, n, uint64_t());
  if (n >= 4) return ends(a, b, n, uint32_t());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A test of formula texts against one shape, built by the formula layer:
// reading a text that has the form of a shape the file met before costs a
// scan of its characters instead of a parse and a tree. A test may keep the
// text it passed last to pass the next row's faster, so one reader uses it
// at a time (the FormulaShapes that made it).
class ShapeText : public FormulaTree::Attachment {
public:
  // True only when `text`, as the formula of cell `at`, parses into exactly
  // the shape moved by `at` (false says nothing: the caller parses).
  virtual bool matches(std::string_view text, CellRef at) const noexcept = 0;
  // The same test on the bytes of a JSON string as a file holds them:
  // `rest` is what follows the string's opening quote and "=". When it
  // begins with a text `matches` passes, followed by the closing quote,
  // and the shape's text holds nothing a JSON string escapes (so neither
  // does that text), gives the text's length; else 0 (the caller reads the
  // string as usual).
  virtual std::size_t matches_quoted(std::string_view rest, CellRef at) const noexcept = 0;
  // Writes to `out` the text of the shape anchored at `from` with every
  // part of a reference without `$` moved as a copy from `from` to `to`
  // moves it; false (`out` then says nothing) when such a part would leave
  // the sheet, where a copy writes #REF! instead. It changes nothing in
  // the test: many threads may ask one test at once (the test a shape
  // keeps for its records' texts, Formula::shaped).
  virtual bool copied_text(CellRef from, CellRef to, std::string& out) const = 0;

  // matches_quoted for the row below the cell the test passed last, which
  // is the whole test down a filled column, without a call: true when `at`
  // is that row, with `length` what matches_quoted gives there; false (the
  // kept text untouched) for any other cell, where matches_quoted answers.
  // A shape whose text a JSON string escapes answers 0 for every cell.
  bool quoted_below(std::string_view rest, CellRef at, std::size_t& length) const noexcept {
    length = 0;
    if (!json_plain_) return true;
    if (!next_row(at)) return false;
    const std::size_t n = last_.size();
    if (rest.size() > n && rest[n] == '"' && same_short_bytes(rest.data(), last_.data(), n)) length = n;
    return true;
  }

protected:
  // Where the digits of a relative row stand in a text passed.
  struct Run {
    uint32_t begin = 0;
    uint32_t length = 0;
  };

  explicit ShapeText(bool json_plain) noexcept : json_plain_(json_plain) {}

  // A cell's text of the shape is one text (letters in upper case, rows
  // without leading zeros), so the text passed for a cell tells the next
  // row's: the same bytes with each relative row one up. The test keeps
  // the last text it passed (`length` bytes at `t`, for `at`, its relative
  // rows' digits at `found`, which this takes) and compares the next row's
  // with it.
  void keep(const char* t, std::size_t length, CellRef at, std::vector<Run>& found) const noexcept;

  // Moves the text kept to the row below it when `at` is that row; false
  // (nothing kept) for any other cell, or where a row would wrap.
  bool next_row(CellRef at) const noexcept {
    if (!have_last_ || at.col != last_at_.col || at.row != last_at_.row + 1) return false;
    have_last_ = false;
    // The bytes written below are the text's, not the runs': both are
    // read once.
    char* const text = last_.data();
    const Run* const runs = runs_.data();
    const std::size_t count = runs_.size();
    for (std::size_t k = 0; k < count; ++k) {
      const Run r = runs[k];
      char* digits = text + r.begin;
      if (r.length == 7 && std::memcmp(digits, "1048576", 7) == 0) return false;
      uint32_t i = r.length;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) return longer_rows(k, at);
      ++digits[i - 1];
    }
    last_at_ = at;
    have_last_ = true;
    return true;
  }

  // The text passed last, for the cell last_at_, and where its relative
  // rows' digits stand, in the order of the slots.
  mutable std::string last_;
  mutable CellRef last_at_;
  mutable bool have_last_ = false;
  mutable std::vector<Run> runs_;
  // The shape's text holds nothing a JSON string escapes.
  const bool json_plain_ = false;

private:
  // The rest of next_row from run `k`, nines that became zeros: a digit
  // more in front of them, then the runs after it as next_row moves them.
  bool longer_rows(std::size_t k, CellRef at) const noexcept;
};

// Builds the test of `shape`, or null for a shape that has none.
using ShapeTextMaker = std::unique_ptr<ShapeText> (*)(const FormulaTree& shape);

// Installs the builder (nullptr: none, every text is parsed). Same
// threading rule as the language.
void install_shape_text(ShapeTextMaker make) noexcept;

// The shapes met while many records are built (a file being read), keyed by
// their printed form. Lives as long as its builder needs it; records keep
// their shapes alive on their own.
class FormulaShapes {
public:
  // The shape met before that equals `shape`, else `shape` itself, now met.
  Shared<FormulaTree> intern(std::unique_ptr<FormulaTree> shape);
  // The same; `met_before` tells whether the shape was met before.
  Shared<FormulaTree> intern(std::unique_ptr<FormulaTree> shape, bool& met_before);
  // The recent shape whose text test accepts `text` at `at`, or null.
  Shared<FormulaTree> match(std::string_view text, CellRef at);
  // The same without a handle: the shape, kept alive by these shapes, for
  // a caller that takes its own handle (a record built in place).
  const FormulaTree* find(std::string_view text, CellRef at);
  // The recent shape whose text test accepts the formula at the start of
  // `rest`, the bytes of a JSON string after its opening quote and "="
  // (ShapeText::matches_quoted), with `length` the text's length; else
  // null. The shape comes with one count raised on it for the caller's
  // handle (Shared::adopt), from counts raised in batches, so a column of
  // a million records costs no atomic step each.
  const FormulaTree* take_quoted(std::string_view rest, CellRef at, std::size_t& length);
  // Builds the text test of `shape`, a shape met again and now the most
  // recent one, unless it was built (or found impossible) before.
  void learn_text(const Shared<FormulaTree>& shape);
  // The shape of `source`, the formula of cell `from`, relative to `from`:
  // the record's own shape when it is anchored there, else its tree moved
  // and interned with the others. Null when the record has no tree or no
  // move is installed.
  Shared<FormulaTree> shape_of(const Formula& source, CellRef from);
  // The record of a formula copied from `from` to `to` whose shape relative
  // to `from` is `shape` (shape_of): the same shape anchored at `to`, its
  // text printed from the shape without building a tree. None when the
  // shape has no text test or a moved reference would leave the sheet: the
  // caller then moves the tree itself.
  std::optional<Formula> copied(const Shared<FormulaTree>& shape, CellRef from, CellRef to);
  // The number of distinct shapes met.
  std::size_t size() const noexcept { return by_text_.size(); }

private:
  struct Recent {
    Shared<FormulaTree> shape;
    const ShapeText* text = nullptr;  // owned by texts_
    // Counts raised on `shape` ahead for handles not handed out yet; they
    // go back when the entry is dropped, and stay with the entry a move
    // takes (a copy has none).
    uint32_t spare = 0;

    Recent() = default;
    Recent(Shared<FormulaTree> s, const ShapeText* t) noexcept : shape(std::move(s)), text(t) {}
    Recent(const Recent& o) noexcept : shape(o.shape), text(o.text) {}
    Recent(Recent&& o) noexcept : shape(std::move(o.shape)), text(o.text), spare(o.spare) { o.spare = 0; }
    Recent& operator=(const Recent& o) noexcept { return *this = Recent(o); }
    Recent& operator=(Recent&& o) noexcept {
      if (this != &o) {
        give_back();
        shape = std::move(o.shape);
        text = o.text;
        spare = o.spare;
        o.spare = 0;
      }
      return *this;
    }
    ~Recent() { give_back(); }
    void give_back() noexcept {
      if (spare != 0) shape.drop_counts(spare);
      spare = 0;
    }
    // One more handle on `shape`, from the spare counts.
    Shared<FormulaTree> hand_out() noexcept {
      return Shared<FormulaTree>::adopt(const_cast<FormulaTree*>(hand_out_count()));
    }
    // The shape with one spare count given to the caller.
    const FormulaTree* hand_out_count() noexcept {
      if (spare == 0) {
        constexpr uint32_t kBatch = 4096;
        shape.add_counts(kBatch);
        spare = kBatch;
      }
      --spare;
      return shape.get();
    }
  };
  // The shapes found last, newest first. The rows of a file repeat the
  // shapes of the row above, so most shapes are found here by comparing
  // trees, without printing them for the key, or by their text test
  // without parsing at all.
  static constexpr std::size_t kRecent = 8;
  std::array<Recent, kRecent> recent_;
  std::unordered_map<std::string, Shared<FormulaTree>> by_text_;
  // The text test of each shape tried; null where it has none. Keyed by
  // the shape, which by_text_ keeps alive.
  std::unordered_map<const FormulaTree*, std::unique_ptr<ShapeText>> texts_;
  // Shapes whose tests text_test built, kept alive for their keys.
  std::vector<Shared<FormulaTree>> kept_;
  // The shape text_test answered last and its test: a sort or a fill asks
  // for one shape a million times over.
  const FormulaTree* last_tested_ = nullptr;
  const ShapeText* last_test_ = nullptr;
  // The text `copied` checks a copy with, kept for its room.
  std::string copy_text_;

  // The text test of `shape`, built on the first ask; null when it has none.
  const ShapeText* text_test(const Shared<FormulaTree>& shape);
  // take_quoted from the recent shape `i` on, each test asked in full.
  [[gnu::noinline]] const FormulaTree* take_quoted_from(std::size_t i, std::string_view rest, CellRef at,
                                                        std::size_t& length);
  // Puts `shape` first among the recent ones and gives it back.
  Shared<FormulaTree> remember(Shared<FormulaTree> shape);
};

// A record as a file reader builds it: `text` (without the leading "=") as
// the file gave it, the array range, and, when the text parses, its tree.
// Text that does not parse gives the same record as Formula::from_text.
Formula formula_from_file(std::string text, std::optional<RangeRef> array = std::nullopt);

// The same for the formula of cell `at`, its tree kept as a shape anchored
// at `at` and shared through `shapes` with every record built through it
// whose formula has the same relative form. With no `shapes`, or no move
// installed, the record is the one above.
Formula formula_from_file(std::string text, CellRef at, FormulaShapes* shapes,
                          std::optional<RangeRef> array = std::nullopt);

// The tree to walk for `f` and the anchor to add to its relative parts: the
// shape and its anchor for an anchored record, else the cached tree (null
// when there is none) with anchor A1. Never builds a tree.
inline const FormulaTree* formula_shape(const Formula& f, CellRef& anchor) noexcept {
  if (const FormulaTree* shape = f.shape(anchor)) return shape;
  anchor = CellRef{};
  return f.cached_tree();
}

// The shape an anchored record holds, for tests that check sharing; null for
// any other record.
const FormulaTree* shared_shape_of(const Formula& f) noexcept;

}  // namespace tavix
