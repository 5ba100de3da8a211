// BIFF8 parsed formulas (the token streams of Excel 97-2003 cells, shared
// and array formulas and defined names) into formula trees.
//
// A postfix evaluator over one explicit operand stack: operands push nodes,
// operators and functions pop theirs and push the combined node, and one
// node must remain. Stack size and node depth are bounded, so a hostile
// token stream can neither exhaust memory nor build a tree that a later
// pass would walk too deep. Whatever cannot be represented ends the
// decoding with a short English reason, which the XLS reader collects.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/formula/tree.h"

namespace tavix {

inline constexpr std::size_t kMaxBiffFormulaBytes = 16'384;
inline constexpr std::size_t kMaxBiffOperands = 16'384;
inline constexpr std::size_t kMaxBiffArrayCells = 65'536;

// One SUPBOOK record: a workbook the formulas link to.
struct SupBook {
  std::vector<std::string> external_names;  // EXTERNNAME records after it
  bool is_self = false;                     // this workbook
  bool is_add_in = false;                   // add-in functions
};

// One EXTERNSHEET entry; negative sheet indexes mark deleted sheets.
struct Xti {
  uint16_t supbook = 0;
  int16_t first_sheet = 0;
  int16_t last_sheet = 0;
};

// What the decoder needs of the workbook globals.
struct BiffFormulaContext {
  std::vector<std::string> sheet_names;  // BOUNDSHEET order, every kind of sheet
  std::vector<std::string> name_texts;   // NAME order, 1-based in tokens
  std::vector<bool> unusable_names;      // per NAME: its own formula failed
  std::vector<SupBook> supbooks;
  std::vector<Xti> xti;
};

// A 3-D reference's sheet: one sheet or a range, a deleted sheet, or the
// reason it cannot be read.
struct ExternSheetDeleted {};
using ExternSheet = std::variant<SheetSpec, ExternSheetDeleted, std::string_view>;
ExternSheet resolve_extern_sheet(const BiffFormulaContext& context, uint16_t ixti);

enum class BiffFormulaKind : uint8_t { Cell, DefinedName };

// The tree of the tokens, or one of the fixed reason texts.
std::expected<FormulaExpr, std::string_view> decode_biff_formula(std::span<const uint8_t> tokens,
                                                                 std::span<const uint8_t> extra, uint16_t base_row,
                                                                 uint8_t base_col, BiffFormulaKind kind,
                                                                 const BiffFormulaContext& context);

struct BiffFunction {
  uint16_t index;
  std::string_view name;
  int8_t arguments;  // kBiffVariableArguments: given by the token
};
inline constexpr int8_t kBiffVariableArguments = -1;
std::optional<BiffFunction> biff_function_by_index(uint16_t index);

// The eight BIFF8 error codes; any other code gives #N/A.
CellError biff_error_code_to_error(uint8_t code);
// The error a BIFF error code names, or nothing for a code no error has
// (BIFF8 and XLSB share the codes).
std::optional<CellError> biff_error_code(uint8_t code);

// One leading "_xlfn." or "_xlws." removed (names longer than 5 bytes),
// ASCII letters upper-cased.
std::string strip_function_prefix(std::string_view name);

}  // namespace tavix
