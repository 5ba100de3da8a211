/*
 * Builds the missing texts of a column by imitating cells already filled in beside their source
 * column. The command picks the target cell and runs the fill inside one edit session. The fill
 * gathers the block's rows, learns two candidate programs from the top-most example, and replays
 * the one that agrees with all examples on the rows still empty. Learning and replaying share the
 * same word splitting and case mapping, so a step matched while learning gives the same text when
 * replayed on the same source. Results are collected before the first cell is written.
 */
#include "sheet/engine/cmd/flash_fill.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "common/text/utf8.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Order matters: when two modes give the same text, the earlier one is kept. "Smith" matches both
// AsIs and Capitalized; AsIs is recorded, so "McDonald" in another row keeps its inner capital.
constexpr CaseMode kWordModes[] = {CaseMode::AsIs, CaseMode::Upper, CaseMode::Lower, CaseMode::Capitalized};
// Capitalized is left out because on a single character it equals Upper.
constexpr CaseMode kInitialModes[] = {CaseMode::AsIs, CaseMode::Upper, CaseMode::Lower};

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Upper-casing can change the length ("ß" becomes "SS"), so callers measure the returned form, not
// the word they passed in.
std::string mapped(std::string_view text, bool upper) {
  if (!upper) return fold_lower(text);
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The first character of a text (its UTF-8 bytes); a broken byte alone.
std::string_view first_char(std::string_view s) {
  return s.empty() ? s : s.substr(0, utf8::decode(s, 0).length);
}

// With three words, -1 gives position 2, while -4 gives -1 and so no word. The view points into
// `words`, which must outlive it.
std::optional<std::string_view> word_at(const std::vector<std::string>& words, int32_t index) {
  const int64_t n = int64_t(words.size());
  const int64_t i = index >= 0 ? index : n + index;
  if (i < 0 || i >= n) return std::nullopt;
  return words[std::size_t(i)];
}

}  // namespace

std::string apply_case(std::string_view text, CaseMode mode) {
  switch (mode) {
    case CaseMode::AsIs: return std::string(text);
    case CaseMode::Upper: return mapped(text, true);
    case CaseMode::Lower: return mapped(text, false);
    case CaseMode::Capitalized: {
      const std::string_view head = first_char(text);
      return mapped(head, true) + mapped(text.substr(head.size()), false);
    }
  }
  return std::string(text);
}

// Works greedily from left to right without backtracking: the longest whole word, else an initial,
// else one literal character. "Ada Lovelace" to "A. Lovelace" gives Initial 0, Literal ". ", Word
// 1; with `from_last` the indexes are -2 and -1.
FlashFillProgram learn_flash_fill_program(std::string_view source, std::string_view wanted, bool from_last) {
  const std::vector<std::string> words = word_tokens(source);
  const int32_t n = int32_t(std::min<std::size_t>(words.size(), INT32_MAX));
  auto index_of = [&](int32_t k) { return from_last ? k - n : k; };
  FlashFillProgram program;
  std::size_t pos = 0;
  std::size_t steps = 0;
  while (pos < wanted.size() && steps < kMaxFlashFillSteps) {
    const std::string_view rest = wanted.substr(pos);
    std::optional<FlashFillStep::Word> best;
    std::size_t best_len = 0;
    for (int32_t k = 0; k < n; ++k) {
      for (CaseMode mode : kWordModes) {
        const std::string form = apply_case(words[std::size_t(k)], mode);
        if (form.empty() || !rest.starts_with(form)) continue;
        // The strict comparison leaves ties with the earliest word and mode, so a repeated word is
        // recorded at its first position.
        if (!best || form.size() > best_len) {
          best = FlashFillStep::Word{index_of(k), mode};
          best_len = form.size();
        }
      }
    }
    ++steps;
    if (best) {
      program.push_back({*best});
      pos += best_len;
      continue;
    }
    std::optional<std::size_t> initial_len;
    // Initials are tried only when no whole word fits, and the first match ends the search.
    for (int32_t k = 0; k < n && !initial_len; ++k) {
      for (CaseMode mode : kInitialModes) {
        const std::string form = apply_case(first_char(words[std::size_t(k)]), mode);
        if (form.empty() || !rest.starts_with(form)) continue;
        program.push_back({FlashFillStep::Initial{index_of(k), mode}});
        initial_len = form.size();
        break;
      }
    }
    if (initial_len) {
      pos += *initial_len;
      continue;
    }
    const std::string_view ch = first_char(rest);
    if (!program.empty()) {
      // Neighbouring literal characters share one step in the program, though each still counts
      // towards the step limit.
      if (auto* lit = std::get_if<FlashFillStep::Literal>(&program.back().step)) {
        lit->text += ch;
        pos += ch.size();
        continue;
      }
    }
    program.push_back({FlashFillStep::Literal{std::string(ch)}});
    pos += ch.size();
  }
  return program;
}

std::optional<std::string> apply_flash_fill_program(const FlashFillProgram& program, std::string_view text) {
  const std::vector<std::string> words = word_tokens(text);
  std::string out;
  for (const FlashFillStep& s : program) {
    if (const auto* lit = std::get_if<FlashFillStep::Literal>(&s.step)) {
      out += lit->text;
    } else if (const auto* w = std::get_if<FlashFillStep::Word>(&s.step)) {
      const auto word = word_at(words, w->index);
      // One missing word gives up the whole text, so a row never receives half a result.
      if (!word) return std::nullopt;
      out += apply_case(*word, w->mode);
    } else if (const auto* ini = std::get_if<FlashFillStep::Initial>(&s.step)) {
      const auto word = word_at(words, ini->index);
      if (!word) return std::nullopt;
      out += apply_case(first_char(*word), ini->mode);
    }
  }
  return out;
}

std::expected<uint64_t, std::string> flash_fill(EditSession& s, std::size_t sheet_index, uint32_t r, uint32_t c) {
  const Sheet* sheet = s.workbook.sheet(sheet_index);
  // The first column has no cell on its left to learn from.
  if (sheet == nullptr || c == 0) return 0;
  const uint32_t source_col = c - 1;
  // The block is the run of non-empty source cells around row r; r itself belongs to it even when
  // its source cell is empty.
  uint32_t top = r;
  while (top > 0 && !sheet->value_at(top - 1, source_col).is_empty()) --top;
  uint32_t bottom = r;
  while (bottom < kMaxRow && bottom - top < kMaxFlashFillRowsBelow &&
         !sheet->value_at(bottom + 1, source_col).is_empty())
    ++bottom;

  std::vector<FlashFillExample> examples;
  std::vector<std::pair<uint32_t, std::string>> to_fill;
  // The exit test sits after the work, so the bottom row is included and `row` never passes it.
  for (uint32_t row = top;; ++row) {
    std::string source = sheet->value_at(row, source_col).display_text();
    const Value target = sheet->value_at(row, c);
    if (!target.is_empty()) {
      examples.emplace_back(std::move(source), target.display_text());
    } else {
      to_fill.emplace_back(row, std::move(source));
    }
    if (row == bottom) break;
  }
  if (examples.empty()) return 0;
  // Rows were gathered from the top down, so the front example is the top-most. Counting from the
  // last word helps when word counts differ: "Ann Lee" and "Ann Mary Lee" both giving "Lee" agree
  // on index -1 but not on 1.
  const std::vector<FlashFillProgram> programs{
      learn_flash_fill_program(examples.front().first, examples.front().second, false),
      learn_flash_fill_program(examples.front().first, examples.front().second, true)};
  const std::optional<FlashFillProgram> chosen = find_consistent_program(programs, examples);
  if (!chosen) return 0;

  // Each written cell takes the style of the block's top cell in the target column.
  const StyleId style = sheet->style_id_at(top, c);
  std::vector<std::pair<uint32_t, std::string>> results;
  for (auto& [row, source] : to_fill) {
    // Rows too short for the program are skipped and stay empty.
    if (auto text = apply_flash_fill_program(*chosen, source)) results.emplace_back(row, std::move(*text));
  }
  if (results.empty()) return 0;
  Sheet* out = s.sheet_mut(sheet_index);
  if (out == nullptr) return std::unexpected(std::string("no such sheet"));
  for (auto& [row, text] : results) {
    // Results are stored as text values, even when they consist of digits.
    out->set_cell(row, c, Cell::from_value(Value::text(std::move(text)), style));
    s.mark_changed(sheet_index, row, c);
  }
  return results.size();
}

CommandResult flash_fill_command(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  // Only the start cell of the first range counts; without a range the default cell reference is
  // used.
  const CellRef target = ranges.empty() ? CellRef{} : ranges.front().start;
  uint64_t filled = 0;
  auto done = run_edit(state, [&](EditSession& s) -> CommandResult {
    auto n = flash_fill(s, sheet_index, target.row, target.col);
    if (!n) return std::unexpected(std::move(n.error()));
    // Nothing filled: the edit is dropped and the command fails.
    if (*n == 0) return command_message(std::string(kFlashFillNoPattern));
    // The count leaves through the captured variable, because the edit itself returns an empty
    // value.
    filled = *n;
    return JsonValue();
  });
  if (!done) return done;
  JsonValue out = JsonValue::object();
  out["filled"] = filled;
  return out;
}

}  // namespace tavix
