// Flash Fill: a column filled from typed examples.
//
// Next to a column of data the user types the wanted result in one or more
// rows; `edit.flashFill` learns from the top-most example how that result
// is built from the words of the cell on its left (whole words, initials,
// case changes, fixed text between them) and writes it into the other rows
// of the block. Two programs are learned from that one example, one
// counting words from the first word and one from the last; the first that
// reproduces every example exactly is replayed. Rows that already hold a
// value are examples and are never changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

enum class CaseMode : uint8_t { AsIs = 0, Upper = 1, Lower = 2, Capitalized = 3 };

// The text with its case changed by the full Unicode mappings (root locale);
// Capitalized: the first character in capitals, the rest in small letters.
std::string apply_case(std::string_view text, CaseMode mode);

// One step of a learned program. A word index counts from the first word
// (0, 1, ...) or, below 0, from the last (-1 is the last word).
struct FlashFillStep {
  struct Literal {
    std::string text;
  };
  struct Word {
    int32_t index = 0;
    CaseMode mode = CaseMode::AsIs;
  };
  struct Initial {
    int32_t index = 0;
    CaseMode mode = CaseMode::AsIs;
  };
  std::variant<Literal, Word, Initial> step;
};
using FlashFillProgram = std::vector<FlashFillStep>;

// The most steps (literal characters counted one by one) a learned program
// takes; a longer example leaves it unfinished.
inline constexpr std::size_t kMaxFlashFillSteps = 64;
// The most rows a block reaches below its top row.
inline constexpr uint32_t kMaxFlashFillRowsBelow = 1'000'000;
inline constexpr std::string_view kFlashFillNoPattern =
    "We looked at all the data next to your selection and didn't see a pattern for filling in values for you.";

// The program that builds `wanted` from the words of `source`.
FlashFillProgram learn_flash_fill_program(std::string_view source, std::string_view wanted, bool from_last);

// The program replayed on a text; none when a word index is not there.
std::optional<std::string> apply_flash_fill_program(const FlashFillProgram& program, std::string_view text);

// An example: (source text, wanted text).
using FlashFillExample = std::pair<std::string, std::string>;

// Fills the block around the target cell in the session's workbook; the
// number of cells written (0: no pattern).
std::expected<uint64_t, std::string> flash_fill(EditSession& session, std::size_t sheet, uint32_t row, uint32_t col);

// `edit.flashFill` {range?, sheet?} -> {filled}.
CommandResult flash_fill_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
