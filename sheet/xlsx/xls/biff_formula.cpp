/*
 * Turns the token bytes of a BIFF8 formula into an expression tree. The tokens are in postfix
 * order: operands are pushed on a stack, operators and functions pop theirs and push the combined
 * node, and one node must remain at the end. Array constants keep their values in a second byte
 * run, read in step with the tokens that refer to them. Parentheses are added where the printed
 * text would otherwise read back differently. Whatever cannot be represented ends the decoding
 * with a short reason instead of a partial tree.
 */
#include "sheet/xlsx/xls/biff_formula.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "common/crypto/compound_file.h"
#include "sheet/formula/parser.h"

namespace tavix {
namespace {

// Marks functions whose argument count is not fixed. Token 0x22 carries a count of its own, but
// 0x21 does not, so a function with this mark is refused there.
constexpr int8_t kVariable = kBiffVariableArguments;

// The BIFF8 function list, sorted by index.
constexpr BiffFunction kFunctions[] = {
    {0, "COUNT", kVariable}, {1, "IF", kVariable}, {2, "ISNA", 1}, {3, "ISERROR", 1}, {4, "SUM", kVariable},
    {5, "AVERAGE", kVariable}, {6, "MIN", kVariable}, {7, "MAX", kVariable}, {8, "ROW", kVariable},
    {9, "COLUMN", kVariable}, {10, "NA", 0}, {11, "NPV", kVariable}, {12, "STDEV", kVariable},
    {13, "DOLLAR", kVariable}, {14, "FIXED", kVariable}, {15, "SIN", 1}, {16, "COS", 1}, {17, "TAN", 1},
    {18, "ATAN", 1}, {19, "PI", 0}, {20, "SQRT", 1}, {21, "EXP", 1}, {22, "LN", 1}, {23, "LOG10", 1},
    {24, "ABS", 1}, {25, "INT", 1}, {26, "SIGN", 1}, {27, "ROUND", 2}, {28, "LOOKUP", kVariable},
    {29, "INDEX", kVariable}, {30, "REPT", 2}, {31, "MID", 3}, {32, "LEN", 1}, {33, "VALUE", 1}, {34, "TRUE", 0},
    {35, "FALSE", 0}, {36, "AND", kVariable}, {37, "OR", kVariable}, {38, "NOT", 1}, {39, "MOD", 2},
    {40, "DCOUNT", 3}, {41, "DSUM", 3}, {42, "DAVERAGE", 3}, {43, "DMIN", 3}, {44, "DMAX", 3}, {45, "DSTDEV", 3},
    {46, "VAR", kVariable}, {47, "DVAR", 3}, {48, "TEXT", 2}, {49, "LINEST", kVariable}, {50, "TREND", kVariable},
    {51, "LOGEST", kVariable}, {52, "GROWTH", kVariable}, {53, "GOTO", 1}, {54, "HALT", kVariable},
    {55, "RETURN", kVariable}, {56, "PV", kVariable}, {57, "FV", kVariable}, {58, "NPER", kVariable},
    {59, "PMT", kVariable}, {60, "RATE", kVariable}, {61, "MIRR", 3}, {62, "IRR", kVariable}, {63, "RAND", 0},
    {64, "MATCH", kVariable}, {65, "DATE", 3}, {66, "TIME", 3}, {67, "DAY", 1}, {68, "MONTH", 1}, {69, "YEAR", 1},
    {70, "WEEKDAY", kVariable}, {71, "HOUR", 1}, {72, "MINUTE", 1}, {73, "SECOND", 1}, {74, "NOW", 0},
    {75, "AREAS", 1}, {76, "ROWS", 1}, {77, "COLUMNS", 1}, {78, "OFFSET", kVariable}, {79, "ABSREF", 2},
    {80, "RELREF", 2}, {81, "ARGUMENT", kVariable}, {82, "SEARCH", kVariable}, {83, "TRANSPOSE", 1},
    {84, "ERROR", kVariable}, {85, "STEP", 0}, {86, "TYPE", 1}, {87, "ECHO", kVariable},
    {88, "SET.NAME", kVariable}, {89, "CALLER", 0}, {90, "DEREF", 1}, {91, "WINDOWS", kVariable},
    {92, "SERIES", kVariable}, {93, "DOCUMENTS", kVariable}, {94, "ACTIVE.CELL", 0}, {95, "SELECTION", 0},
    {96, "RESULT", kVariable}, {97, "ATAN2", 2}, {98, "ASIN", 1}, {99, "ACOS", 1}, {100, "CHOOSE", kVariable},
    {101, "HLOOKUP", kVariable}, {102, "VLOOKUP", kVariable}, {103, "LINKS", kVariable}, {104, "INPUT", kVariable},
    {105, "ISREF", 1}, {106, "GET.FORMULA", 1}, {107, "GET.NAME", kVariable}, {108, "SET.VALUE", 2},
    {109, "LOG", kVariable}, {110, "EXEC", kVariable}, {111, "CHAR", 1}, {112, "LOWER", 1}, {113, "UPPER", 1},
    {114, "PROPER", 1}, {115, "LEFT", kVariable}, {116, "RIGHT", kVariable}, {117, "EXACT", 2}, {118, "TRIM", 1},
    {119, "REPLACE", 4}, {120, "SUBSTITUTE", kVariable}, {121, "CODE", 1}, {122, "NAMES", kVariable},
    {123, "DIRECTORY", kVariable}, {124, "FIND", kVariable}, {125, "CELL", kVariable}, {126, "ISERR", 1},
    {127, "ISTEXT", 1}, {128, "ISNUMBER", 1}, {129, "ISBLANK", 1}, {130, "T", 1}, {131, "N", 1},
    {132, "FOPEN", kVariable}, {133, "FCLOSE", 1}, {134, "FSIZE", 1}, {135, "FREADLN", 1}, {136, "FREAD", 2},
    {137, "FWRITELN", 2}, {138, "FWRITE", 2}, {139, "FPOS", kVariable}, {140, "DATEVALUE", 1},
    {141, "TIMEVALUE", 1}, {142, "SLN", 3}, {143, "SYD", 4}, {144, "DDB", kVariable}, {145, "GET.DEF", kVariable},
    {146, "REFTEXT", kVariable}, {147, "TEXTREF", kVariable}, {148, "INDIRECT", kVariable},
    {149, "REGISTER", kVariable}, {150, "CALL", kVariable}, {151, "ADD.BAR", kVariable},
    {152, "ADD.MENU", kVariable}, {153, "ADD.COMMAND", kVariable}, {154, "ENABLE.COMMAND", kVariable},
    {155, "CHECK.COMMAND", kVariable}, {156, "RENAME.COMMAND", kVariable}, {157, "SHOW.BAR", kVariable},
    {158, "DELETE.MENU", kVariable}, {159, "DELETE.COMMAND", kVariable}, {160, "GET.CHART.ITEM", kVariable},
    {161, "DIALOG.BOX", 1}, {162, "CLEAN", 1}, {163, "MDETERM", 1}, {164, "MINVERSE", 1}, {165, "MMULT", 2},
    {166, "FILES", kVariable}, {167, "IPMT", kVariable}, {168, "PPMT", kVariable}, {169, "COUNTA", kVariable},
    {170, "CANCEL.KEY", kVariable}, {171, "FOR", kVariable}, {172, "WHILE", 1}, {173, "BREAK", 0},
    {174, "NEXT", 0}, {175, "INITIATE", 2}, {176, "REQUEST", 2}, {177, "POKE", 3}, {178, "EXECUTE", 2},
    {179, "TERMINATE", 1}, {180, "RESTART", kVariable}, {181, "HELP", kVariable}, {182, "GET.BAR", kVariable},
    {183, "PRODUCT", kVariable}, {184, "FACT", 1}, {185, "GET.CELL", kVariable}, {186, "GET.WORKSPACE", 1},
    {187, "GET.WINDOW", kVariable}, {188, "GET.DOCUMENT", kVariable}, {189, "DPRODUCT", 3}, {190, "ISNONTEXT", 1},
    {191, "GET.NOTE", kVariable}, {192, "NOTE", kVariable}, {193, "STDEVP", kVariable}, {194, "VARP", kVariable},
    {195, "DSTDEVP", 3}, {196, "DVARP", 3}, {197, "TRUNC", kVariable}, {198, "ISLOGICAL", 1}, {199, "DCOUNTA", 3},
    {200, "DELETE.BAR", 1}, {201, "UNREGISTER", 1}, {204, "USDOLLAR", kVariable}, {205, "FINDB", kVariable},
    {206, "SEARCHB", kVariable}, {207, "REPLACEB", 4}, {208, "LEFTB", kVariable}, {209, "RIGHTB", kVariable},
    {210, "MIDB", 3}, {211, "LENB", 1}, {212, "ROUNDUP", 2}, {213, "ROUNDDOWN", 2}, {214, "ASC", 1},
    {215, "DBCS", 1}, {216, "RANK", kVariable}, {219, "ADDRESS", kVariable}, {220, "DAYS360", kVariable},
    {221, "TODAY", 0}, {222, "VDB", kVariable}, {223, "ELSE", 0}, {224, "ELSE.IF", 1}, {225, "END.IF", 0},
    {226, "FOR.CELL", kVariable}, {227, "MEDIAN", kVariable}, {228, "SUMPRODUCT", kVariable}, {229, "SINH", 1},
    {230, "COSH", 1}, {231, "TANH", 1}, {232, "ASINH", 1}, {233, "ACOSH", 1}, {234, "ATANH", 1}, {235, "DGET", 3},
    {236, "CREATE.OBJECT", kVariable}, {237, "VOLATILE", kVariable}, {238, "LAST.ERROR", 0},
    {239, "CUSTOM.UNDO", kVariable}, {240, "CUSTOM.REPEAT", kVariable}, {241, "FORMULA.CONVERT", kVariable},
    {242, "GET.LINK.INFO", kVariable}, {243, "TEXT.BOX", kVariable}, {244, "INFO", 1}, {245, "GROUP", 0},
    {246, "GET.OBJECT", kVariable}, {247, "DB", kVariable}, {248, "PAUSE", kVariable}, {251, "RESUME", kVariable},
    {252, "FREQUENCY", 2}, {253, "ADD.TOOLBAR", kVariable}, {254, "DELETE.TOOLBAR", 1}, {256, "RESET.TOOLBAR", 1},
    {257, "EVALUATE", 1}, {258, "GET.TOOLBAR", kVariable}, {259, "GET.TOOL", kVariable},
    {260, "SPELLING.CHECK", kVariable}, {261, "ERROR.TYPE", 1}, {262, "APP.TITLE", kVariable},
    {263, "WINDOW.TITLE", kVariable}, {264, "SAVE.TOOLBAR", kVariable}, {265, "ENABLE.TOOL", 3},
    {266, "PRESS.TOOL", 3}, {267, "REGISTER.ID", kVariable}, {268, "GET.WORKBOOK", kVariable},
    {269, "AVEDEV", kVariable}, {270, "BETADIST", kVariable}, {271, "GAMMALN", 1}, {272, "BETAINV", kVariable},
    {273, "BINOMDIST", 4}, {274, "CHIDIST", 2}, {275, "CHIINV", 2}, {276, "COMBIN", 2}, {277, "CONFIDENCE", 3},
    {278, "CRITBINOM", 3}, {279, "EVEN", 1}, {280, "EXPONDIST", 3}, {281, "FDIST", 3}, {282, "FINV", 3},
    {283, "FISHER", 1}, {284, "FISHERINV", 1}, {285, "FLOOR", 2}, {286, "GAMMADIST", 4}, {287, "GAMMAINV", 3},
    {288, "CEILING", 2}, {289, "HYPGEOMDIST", 4}, {290, "LOGNORMDIST", 3}, {291, "LOGINV", 3},
    {292, "NEGBINOMDIST", 3}, {293, "NORMDIST", 4}, {294, "NORMSDIST", 1}, {295, "NORMINV", 3},
    {296, "NORMSINV", 1}, {297, "STANDARDIZE", 3}, {298, "ODD", 1}, {299, "PERMUT", 2}, {300, "POISSON", 3},
    {301, "TDIST", 3}, {302, "WEIBULL", 4}, {303, "SUMXMY2", 2}, {304, "SUMX2MY2", 2}, {305, "SUMX2PY2", 2},
    {306, "CHITEST", 2}, {307, "CORREL", 2}, {308, "COVAR", 2}, {309, "FORECAST", 3}, {310, "FTEST", 2},
    {311, "INTERCEPT", 2}, {312, "PEARSON", 2}, {313, "RSQ", 2}, {314, "STEYX", 2}, {315, "SLOPE", 2},
    {316, "TTEST", 4}, {317, "PROB", kVariable}, {318, "DEVSQ", kVariable}, {319, "GEOMEAN", kVariable},
    {320, "HARMEAN", kVariable}, {321, "SUMSQ", kVariable}, {322, "KURT", kVariable}, {323, "SKEW", kVariable},
    {324, "ZTEST", kVariable}, {325, "LARGE", 2}, {326, "SMALL", 2}, {327, "QUARTILE", 2}, {328, "PERCENTILE", 2},
    {329, "PERCENTRANK", kVariable}, {330, "MODE", kVariable}, {331, "TRIMMEAN", 2}, {332, "TINV", 2},
    {334, "MOVIE.COMMAND", kVariable}, {335, "GET.MOVIE", kVariable}, {336, "CONCATENATE", kVariable},
    {337, "POWER", 2}, {338, "PIVOT.ADD.DATA", kVariable}, {339, "GET.PIVOT.TABLE", kVariable},
    {340, "GET.PIVOT.FIELD", kVariable}, {341, "GET.PIVOT.ITEM", kVariable}, {342, "RADIANS", 1},
    {343, "DEGREES", 1}, {344, "SUBTOTAL", kVariable}, {345, "SUMIF", kVariable}, {346, "COUNTIF", 2},
    {347, "COUNTBLANK", 1}, {348, "SCENARIO.GET", kVariable}, {349, "OPTIONS.LISTS.GET", 1}, {350, "ISPMT", 4},
    {351, "DATEDIF", 3}, {352, "DATESTRING", 1}, {353, "NUMBERSTRING", 2}, {354, "ROMAN", kVariable},
    {355, "OPEN.DIALOG", kVariable}, {356, "SAVE.DIALOG", kVariable}, {357, "VIEW.GET", kVariable},
    {358, "GETPIVOTDATA", kVariable}, {359, "HYPERLINK", kVariable}, {360, "PHONETIC", 1},
    {361, "AVERAGEA", kVariable}, {362, "MAXA", kVariable}, {363, "MINA", kVariable}, {364, "STDEVPA", kVariable},
    {365, "VARPA", kVariable}, {366, "STDEVA", kVariable}, {367, "VARA", kVariable}, {368, "BAHTTEXT", 1},
    {369, "THAIDAYOFWEEK", 1}, {370, "THAIDIGIT", 1}, {371, "THAIMONTHOFYEAR", 1}, {372, "THAINUMSOUND", 1},
    {373, "THAINUMSTRING", 1}, {374, "THAISTRINGLENGTH", 1}, {375, "ISTHAIDIGIT", 1}, {376, "ROUNDBAHTDOWN", 1},
    {377, "ROUNDBAHTUP", 1}, {378, "THAIYEAR", 1}, {379, "RTD", kVariable},
};

// Reasons travel as views, so they must point at text with static storage, as these constants and
// the literals used below do.
constexpr std::string_view kTooLong = "formula too long";
constexpr std::string_view kTooComplex = "formula too complex";
constexpr std::string_view kTooDeep = "formula nested too deeply";
constexpr std::string_view kTruncated = "truncated formula";
constexpr std::string_view kOperandMissing = "malformed formula (operand missing)";
constexpr std::string_view kValueInReferenceOperator = "malformed formula (a value in a reference operator)";
constexpr std::string_view kArgumentMissing = "malformed formula (argument missing)";
constexpr std::string_view kUnusedOperands = "malformed formula (unused operands)";
constexpr std::string_view kBadNumber = "invalid number constant";
constexpr std::string_view kMissingSheetLink = "reference to a missing sheet link";
constexpr std::string_view kMissingWorkbookLink = "reference to a missing workbook link";

// One entry of the decoder's stack: a finished subtree waiting for the operator or function that
// takes it.
struct Operand {
  FormulaExpr node;
};

// A forward-only reader of a byte run; reads past the end fail the formula.
class Bytes {
 public:
  // Holds a view, so the bytes must outlive the reader.
  explicit Bytes(std::span<const uint8_t> b) : b_(b) {}
  // Compares with what is left instead of adding n to the position, so a huge n cannot overflow.
  // The subtraction relies on pos_ never passing the end.
  bool has(std::size_t n) const { return b_.size() - pos_ >= n; }
  std::size_t left() const { return b_.size() - pos_; }
  // The reading methods and skip do not check the length themselves; the caller asks has() for the
  // full size first.
  uint8_t u8() { return b_[pos_++]; }
  // Low byte first: 34 12 reads as 0x1234.
  uint16_t u16() {
    const uint16_t v = uint16_t(b_[pos_] | b_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    // The low half gets a statement of its own, because the order of two reads within one
    // expression is not fixed.
    const uint32_t lo = u16();
    return lo | uint32_t(u16()) << 16;
  }
  // Reassembles the eight bytes of an IEEE double, low word first: 00 00 00 00 00 00 F0 3F gives
  // 1.0.
  double f64() {
    const uint64_t lo = u32();
    return std::bit_cast<double>(lo | uint64_t(u32()) << 32);
  }
  void skip(std::size_t n) { pos_ += n; }

 private:
  std::span<const uint8_t> b_;
  std::size_t pos_ = 0;
};

// Characters of a PtgStr or an array text: 16-bit units or Latin-1 bytes.
std::expected<std::string, std::string_view> read_chars(Bytes& in, std::size_t count, bool wide) {
  // The count is in characters, so 3 wide ones need 6 bytes. Checking before the vector is made
  // keeps a count larger than the data from allocating anything.
  if (!in.has(count * (wide ? 2 : 1))) return std::unexpected(kTruncated);
  std::vector<uint16_t> units(count);
  // Latin-1 codes equal the first 256 Unicode code points, so a narrow byte becomes a UTF-16 unit
  // by widening alone.
  for (std::size_t i = 0; i < count; ++i) units[i] = wide ? in.u16() : in.u8();
  std::string text;
  append_utf16(text, units);
  return text;
}

// One corner: the row, and the column field with its relative flags.
struct Corner {
  // Positions count from 0. The flags say absolute, the opposite sense of the bits in the file.
  uint32_t row;
  uint32_t col;
  bool row_abs;
  bool col_abs;
};

// The column field packs three things: bit 15 set for a relative row, bit 14 set for a relative
// column, and the column in the low 8 bits. 0xC002 is column C with both parts relative; 0x0002 is
// column C with both absolute.
Corner corner(uint16_t row, uint16_t col_field, bool offset, uint16_t base_row, uint8_t base_col) {
  const bool row_rel = (col_field & 0x8000) != 0;
  const bool col_rel = (col_field & 0x4000) != 0;
  uint32_t r = row;
  uint32_t c = col_field & 0xFF;
  // Shared formulas store relative positions as offsets from their cell.
  if (offset && row_rel) r = (r + base_row) & 0xFFFF;
  // Offsets wrap around the grid of 65536 rows and 256 columns, which is how negative ones are
  // stored: 0xFF from base column 5 gives 260 & 0xFF = 4, one to the left. An absolute part is
  // already a position and stays as it is.
  if (offset && col_rel) c = (c + base_col) & 0xFF;
  return {r, c, !row_rel, !col_rel};
}

Reference area_reference(const Corner& a, const Corner& b, SheetSpec sheet) {
  // An area over all rows is a whole-column reference: rows 0 to 0xFFFF with columns 1 to 2 become
  // B:C. This test comes first, so an area covering the entire sheet is expressed as columns, not
  // rows.
  if (a.row == 0 && b.row == 0xFFFF) return Reference::cols(a.col, b.col, a.col_abs, b.col_abs, std::move(sheet));
  if (a.col == 0 && b.col == 0xFF) return Reference::rows(a.row, b.row, a.row_abs, b.row_abs, std::move(sheet));
  return Reference::area({a.row, a.col, a.row_abs, a.col_abs}, {b.row, b.col, b.row_abs, b.col_abs},
                         std::move(sheet));
}

// A stack machine for a single formula. The stack and the position in the extra bytes are never
// reset, so each formula needs a Decoder of its own.
class Decoder {
 public:
  Decoder(std::span<const uint8_t> extra, uint16_t base_row, uint8_t base_col, BiffFormulaKind kind,
          const BiffFormulaContext& context)
      : extra_(extra), base_row_(base_row), base_col_(base_col), kind_(kind), context_(context) {}

  // Feeds the tokens one by one to token() and then checks that exactly one usable operand is
  // left. The first failure ends the work.
  std::expected<FormulaExpr, std::string_view> run(std::span<const uint8_t> tokens) {
    if (tokens.size() > kMaxBiffFormulaBytes) return std::unexpected(kTooLong);
    Bytes in(tokens);
    // Every token consumes at least its first byte, so the loop ends.
    while (in.left() > 0) {
      if (auto step = token(in); !step) return std::unexpected(step.error());
      // A token adds at most one operand, so checking after each one stops the stack at one past
      // the limit.
      if (stack_.size() > kMaxBiffOperands) return std::unexpected(kTooComplex);
    }
    // This must precede the look at the top operand below, which needs a stack that is not empty.
    if (stack_.empty()) return std::unexpected(kOperandMissing);
    // Two numbers with no operator after them leave two operands, for which there is no single
    // formula.
    if (stack_.size() > 1) return std::unexpected(kUnusedOperands);
    if (top_is_missing()) return std::unexpected(kOperandMissing);
    // Done before the depth is measured, so that a parenthesis added here counts towards the
    // limit.
    enclose_union(stack_.back());
    // As deep as the parser reads: the text it prints must read back.
    if (formula_nesting(stack_.back().node) > kMaxFormulaDepth) return std::unexpected(kTooDeep);
    return std::move(stack_.back().node);
  }

 private:
  using Step = std::expected<void, std::string_view>;

  Step push(FormulaExpr node) {
    stack_.push_back({std::move(node)});
    return {};
  }

  // Pops `n` operands, deepest first, into `args`.
  void pop_into(std::size_t n, std::vector<FormulaExpr>& args) {
    // The caller has checked that n operands are there; with fewer, the unsigned subtraction below
    // would wrap around.
    args.reserve(n);
    for (std::size_t i = stack_.size() - n; i < stack_.size(); ++i) {
      // Without this a union argument would split into separate ones: SUM((A1,B1)) has one
      // argument, SUM(A1,B1) has two. Missing arguments pass through unchanged, since this is the
      // one place they may stand.
      enclose_union(stack_[i]);
      args.push_back(std::move(stack_[i].node));
    }
    stack_.resize(stack_.size() - n);
  }

  // Tokens carry no parentheses of their own unless a tParen says so, and
  // the printer writes none: an operand that would read back bound to
  // something else (1-(2-3) without a tParen, -(2^2), (1+2)%) gets its
  // Paren node here. `min` is the power the parser reads the operand with.
  static void enclose_for_power(FormulaExpr& operand, int min) {
    bool loose = false;
    if (operand.is(ExprKind::Binary)) {
      // An operator that binds exactly as tightly as min stays bare; callers pass a value one
      // higher where equal binding must be enclosed.
      loose = binary_power(operand.as_binary().op) < min;
    } else if (operand.is(ExprKind::Unary)) {
      // A sign reads its operand at 60, and "%" binds at 70: (-5)%, A1:(B1%).
      const UnaryOp op = operand.as_unary().op;
      // Signs take their operand at 60, so a sign under a sign stays bare, as in --5. Percent
      // takes its operand at 70, so a sign under it is enclosed, as in (-5)%, while a percent
      // under a percent is not.
      loose = ((op == UnaryOp::Negate || op == UnaryOp::Plus) && min > 60) || (op == UnaryOp::Percent && min > 70);
    }
    if (loose) operand = FormulaExpr::paren(std::move(operand));
  }

  // The formula text reads a comma as a union only inside parentheses: a
  // union token outside a parenthesis token (a function's argument, an
  // operator's operand, the whole formula) would print as a list that reads
  // back as other arguments or not at all, so it gets its parentheses here.
  // A union's operands need none: "A1,B1,C1" in parentheses reads back as
  // the same union either way.
  static void enclose_union(Operand& o) {
    // A union that already came with a parenthesis token is a Paren node at the top and does not
    // match, so it is not enclosed twice.
    if (!o.node.is(ExprKind::Binary) || o.node.as_binary().op != BinaryOp::Union) return;
    o.node = FormulaExpr::paren(std::move(o.node));
  }

  // A missing argument stands only as an argument: as an operand, in
  // parentheses or as the whole formula it would print as nothing, which no
  // formula text reads back as.
  // A value that can never be a reference: a literal, or an arithmetic
  // operator's result.
  static bool is_plain_value(const FormulaExpr& e) {
    // Looks at the top node only. Function calls, names, errors and parentheses are not counted as
    // plain values and pass.
    if (e.is(ExprKind::Unary)) {
      const UnaryOp op = e.as_unary().op;
      return op == UnaryOp::Negate || op == UnaryOp::Plus || op == UnaryOp::Percent;
    }
    if (e.is(ExprKind::Binary)) {
      const BinaryOp op = e.as_binary().op;
      // These three operators produce references, so their results may be operands of a further
      // range or intersection.
      return op != BinaryOp::Intersect && op != BinaryOp::Union && op != BinaryOp::Range;
    }
    return e.is(ExprKind::Number) || e.is(ExprKind::Text) || e.is(ExprKind::Bool) || e.is(ExprKind::Array);
  }

  // With from_top 0 this is the last operand pushed, with 1 the one below it. The caller makes
  // sure the stack is deep enough, as the index is computed unsigned.
  bool top_is_missing(std::size_t from_top = 0) const {
    return stack_[stack_.size() - 1 - from_top].node.is(ExprKind::Missing);
  }

  // Replaces the top operand by the operator applied to it: 5 then 0x14 gives 5%, and a following
  // 0x13 gives -5%.
  Step unary(UnaryOp op) {
    if (stack_.empty() || top_is_missing()) return std::unexpected(kOperandMissing);
    Operand a = std::move(stack_.back());
    stack_.pop_back();
    // The union goes first: once it is a Paren node, the check by power below leaves it alone.
    enclose_union(a);
    enclose_for_power(a.node, op == UnaryOp::Percent ? 70 : 60);
    return push(FormulaExpr::unary(op, std::move(a.node)));
  }

  // Takes the top count operands as arguments in the order they were pushed: with 1, 2, 3 on the
  // stack and a count of 2, the call gets (2,3) and 1 stays for a later token. A count of 0 makes
  // a call without arguments.
  Step function(std::string name, std::size_t count) {
    if (stack_.size() < count) return std::unexpected(kArgumentMissing);
    std::vector<FormulaExpr> args;
    pop_into(count, args);
    return push(FormulaExpr::function(std::move(name), std::move(args)));
  }

  // Combines the top two operands. The caller passes only tokens 0x03 to 0x11, which are
  // consecutive and index kOps directly: 0x03 is Add at 0, 0x11 is Range at 14. The table's order
  // must therefore follow the token numbers.
  Step binary(uint8_t t) {
    static constexpr BinaryOp kOps[] = {BinaryOp::Add, BinaryOp::Sub,      BinaryOp::Mul,   BinaryOp::Div,
                                        BinaryOp::Pow, BinaryOp::Concat,   BinaryOp::Lt,    BinaryOp::Le,
                                        BinaryOp::Eq,  BinaryOp::Ge,       BinaryOp::Gt,    BinaryOp::Ne,
                                        BinaryOp::Intersect, BinaryOp::Union, BinaryOp::Range};
    // The size test stands first because both looks at the stack need two entries.
    if (stack_.size() < 2 || top_is_missing() || top_is_missing(1)) return std::unexpected(kOperandMissing);
    // An intersection or a range with a plain value (1 2, "a":TRUE, A1 5%)
    // has no text that reads back.
    if ((t == 0x0F || t == 0x11) && (is_plain_value(stack_.back().node) || is_plain_value(stack_[stack_.size() - 2].node)))
      return std::unexpected(kValueInReferenceOperator);
    // The right operand was pushed last and comes off first; swapping the two would turn 5-3 into
    // 3-5.
    Operand right = std::move(stack_.back());
    stack_.pop_back();
    Operand left = std::move(stack_.back());
    stack_.pop_back();
    // 0x10 is the union itself, whose operands may be unions without parentheses of their own.
    if (t != 0x10) {
      enclose_union(left);
      enclose_union(right);
    }
    const BinaryOp op = kOps[t - 0x03];
    // A union's unions need none: "A1,B1,C1" reads back as the same union.
    const auto is_union = [](const FormulaExpr& e) {
      return e.is(ExprKind::Binary) && e.as_binary().op == BinaryOp::Union;
    };
    // The left operand may bind as tightly as the operator, since the text is read from left to
    // right: 1-2-3 needs no parentheses for (1-2)-3.
    if (op != BinaryOp::Union || !is_union(left.node)) enclose_for_power(left.node, binary_power(op));
    // One more than the operator's own power, so an equally strong operator on the right is
    // enclosed: 1-(2-3) keeps its meaning.
    if (op != BinaryOp::Union || !is_union(right.node)) enclose_for_power(right.node, binary_power(op) + 1);
    return push(FormulaExpr::binary(op, std::move(left.node), std::move(right.node)));
  }

  // The sheet of a 3-D reference, or #REF! for a deleted one.
  std::expected<std::optional<SheetSpec>, std::string_view> sheet_of(uint16_t ixti) {
    // There are three outcomes: a reason that fails the formula, an empty optional for a deleted
    // sheet, or the sheet to put on the reference.
    ExternSheet sheet = resolve_extern_sheet(context_, ixti);
    if (auto* reason = std::get_if<std::string_view>(&sheet)) return std::unexpected(*reason);
    // A deleted sheet counts as success, so the caller can write #REF! for this one reference and
    // keep the rest of the formula.
    if (std::holds_alternative<ExternSheetDeleted>(sheet)) return std::optional<SheetSpec>{};
    return std::optional<SheetSpec>(std::move(std::get<SheetSpec>(sheet)));
  }

  // Reads one array from the extra bytes: a column count, a row count, then the values row by row,
  // each led by a type byte.
  Step array_constant() {
    // Starts where the previous token with extra bytes stopped, so arrays must be read in token
    // order.
    Bytes ex(extra_.subspan(extra_pos_));
    if (!ex.has(3)) return std::unexpected(kTruncated);
    // Both counts are stored less one: bytes 02 01 00 mean 3 columns and 2 rows.
    const std::size_t cols = std::size_t{ex.u8()} + 1;
    const std::size_t rows = std::size_t{ex.u16()} + 1;
    // The header alone can claim 256 columns by 65536 rows, so the limit is applied before the
    // rows are allocated.
    if (rows * cols > kMaxBiffArrayCells) return std::unexpected("array constant too large");
    std::vector<std::vector<FormulaExpr>> values(rows);
    for (auto& row : values) {
      row.reserve(cols);
      for (std::size_t c = 0; c < cols; ++c) {
        if (!ex.has(1)) return std::unexpected(kTruncated);
        const uint8_t type = ex.u8();
        switch (type) {
          case 0x00:
            // An empty value has no text in an array constant, so the
            // formula could be neither shown nor saved as it is.
            return std::unexpected("array constant with an empty value");
          case 0x01: {
            if (!ex.has(8)) return std::unexpected(kTruncated);
            const double d = ex.f64();
            // Infinity and NaN have no number text, so the formula is refused.
            if (!std::isfinite(d)) return std::unexpected(kBadNumber);
            row.push_back(FormulaExpr::number(d));
            break;
          }
          case 0x02: {
            if (!ex.has(3)) return std::unexpected(kTruncated);
            // The length is 16 bits wide here, unlike the single byte of a text token, and counts
            // characters. Bit 0 of the next byte selects 16-bit characters.
            const std::size_t n = ex.u16();
            const bool wide = (ex.u8() & 0x01) != 0;
            auto text = read_chars(ex, n, wide);
            if (!text) return std::unexpected(text.error());
            row.push_back(FormulaExpr::text(*text));
            break;
          }
          case 0x04:
            if (!ex.has(8)) return std::unexpected(kTruncated);
            // A boolean occupies eight bytes like a number, with the value in the first; the other
            // seven must be skipped for the next type byte to line up. Errors are stored the same
            // way.
            row.push_back(FormulaExpr::boolean(ex.u8() != 0));
            ex.skip(7);
            break;
          case 0x10: {
            if (!ex.has(8)) return std::unexpected(kTruncated);
            const std::optional<CellError> e = biff_error_code(ex.u8());
            if (!e) return std::unexpected("unknown error constant");
            ex.skip(7);
            row.push_back(FormulaExpr::error(*e));
            break;
          }
          default: return std::unexpected("unknown array constant value");
        }
      }
    }
    // ex runs to the end of extra_, so the size less what is left is the new absolute position: 40
    // bytes with 15 left gives 25. It is stored only once the whole array has been read.
    extra_pos_ = extra_.size() - ex.left();
    return push(FormulaExpr::array(std::move(values)));
  }

  Step name_token(uint32_t number) {
    // Names are numbered from 1, so 0 is invalid and number n is at index n - 1. An empty text
    // marks an entry that cannot be referred to.
    if (number == 0 || number > context_.name_texts.size() || context_.name_texts[number - 1].empty()) {
      return std::unexpected("reference to a missing defined name");
    }
    // Only cell formulas are refused for an unusable name; the formula of a defined name may still
    // mention one. The flag list may be shorter than the name list, and names past its end count
    // as usable.
    if (kind_ == BiffFormulaKind::Cell && number <= context_.unusable_names.size() &&
        context_.unusable_names[number - 1]) {
      return std::unexpected("defined names Tabellium skipped");
    }
    return push(FormulaExpr::name(context_.name_texts[number - 1]));
  }

  // Follows two links: the sheet link gives a workbook link, and that one's own list gives the
  // name. Only this workbook and add-ins are accepted. The sheets stored in the link play no part.
  Step extern_name_token(uint16_t ixti, uint32_t number) {
    if (ixti >= context_.xti.size()) return std::unexpected("reference to a missing name link");
    const uint16_t book = context_.xti[ixti].supbook;
    if (book >= context_.supbooks.size()) return std::unexpected(kMissingWorkbookLink);
    const SupBook& link = context_.supbooks[book];
    if (!link.is_self && !link.is_add_in) return std::unexpected("names in other workbooks (external links)");
    if (number == 0) return std::unexpected("invalid name index");
    if (number > link.external_names.size()) return std::unexpected("reference to a missing name");
    return push(FormulaExpr::name(link.external_names[number - 1]));
  }

  Step variable_function(uint8_t count, uint16_t index) {
    // The high bit moves the index out of the function table into a separate set of commands,
    // which have no place in a cell formula.
    if (index & 0x8000) return std::unexpected("macro sheet commands");
    if (stack_.size() < count) return std::unexpected(kArgumentMissing);
    if (index == 255) {
      // A function called by name: the first operand names it.
      if (count == 0) return std::unexpected("malformed function call");
      // The count includes the name, which was pushed first and so lies deepest: a name, 1 and 2
      // with a count of 3 become a call with the arguments 1 and 2.
      const Operand& callee = stack_[stack_.size() - count];
      if (!callee.node.is(ExprKind::Name)) return std::unexpected("function call through an expression");
      // The name must be taken before pop_into moves the node away.
      std::string name = strip_function_prefix(callee.node.as_name());
      std::vector<FormulaExpr> args;
      pop_into(count, args);
      // Drops the operand that named the function, leaving the real arguments.
      args.erase(args.begin());
      return push(FormulaExpr::function(std::move(name), std::move(args)));
    }
    // The table supplies just the name here; the number of arguments is the token's.
    const std::optional<BiffFunction> f = biff_function_by_index(index);
    if (!f) return std::unexpected("unknown function");
    return function(std::string(f->name), count);
  }

  // Reads one token with its data and applies it to the stack. The caller guarantees one byte;
  // each case checks the length of its own data before reading.
  Step token(Bytes& in) {
    uint8_t t = in.u8();
    // Operand tokens exist in three classes, which differ in the kind of result expected and not
    // in layout. Folding them to the 0x20 form lets one case serve all: 0x44 and 0x64 both become
    // 0x24.
    if (t & 0x60) {
      t = uint8_t((t & 0x1F) | 0x20);
    } else if (t & 0x80) {
      return std::unexpected("unknown formula token");
    }
    // Bytes the token needs after its first.
    auto need = [&](std::size_t n) { return in.has(n); };
    // A token of n more bytes that adds nothing to the formula, or (below)
    // stands for a reference to nothing: #REF!.
    auto skip = [&](std::size_t n) -> Step {
      if (!need(n)) return std::unexpected(kTruncated);
      in.skip(n);
      return {};
    };
    auto ref_error_after = [&](std::size_t n) -> Step {
      if (!need(n)) return std::unexpected(kTruncated);
      in.skip(n);
      return push(FormulaExpr::error(CellError::Ref));
    };
    switch (t) {
      case 0x01: return std::unexpected("nested shared or array formula reference");
      case 0x02: return std::unexpected("what-if data tables");
      case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
      case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11:
        return binary(t);
      case 0x12: return unary(UnaryOp::Plus);
      case 0x13: return unary(UnaryOp::Negate);
      case 0x14: return unary(UnaryOp::Percent);
      // The parenthesis is kept as a node, so the text shows it as entered, and later checks find
      // a Paren and add no second pair.
      case 0x15: {
        if (stack_.empty() || top_is_missing()) return std::unexpected(kOperandMissing);
        Operand a = std::move(stack_.back());
        stack_.pop_back();
        return push(FormulaExpr::paren(std::move(a.node)));
      }
      // Stands for an argument left out, as in IF(A1,,2); operators and parentheses refuse it.
      case 0x16: return push(FormulaExpr::missing());
      case 0x17: {
        if (!need(2)) return std::unexpected(kTruncated);
        // The length byte counts characters, not bytes; read_chars works out the bytes from the
        // flag that follows.
        const std::size_t n = in.u8();
        const bool wide = (in.u8() & 0x01) != 0;
        auto text = read_chars(in, n, wide);
        if (!text) return std::unexpected(text.error());
        return push(FormulaExpr::text(*text));
      }
      case 0x18: return std::unexpected("natural-language formulas");
      // An attribute token: a flag byte and a 16-bit field whose meaning depends on the flags.
      case 0x19: {
        if (!need(3)) return std::unexpected(kTruncated);
        const uint8_t flags = in.u8();
        const uint16_t field = in.u16();
        // A jump table for CHOOSE follows, with one more entry than the field says, each of two
        // bytes: a field of 3 means 8 bytes. Left in place, they would be read as tokens.
        if (flags & 0x04) {
          const std::size_t jumps = 2 * (std::size_t{field} + 1);
          if (!need(jumps)) return std::unexpected(kTruncated);
          in.skip(jumps);
        }
        // A short form of SUM with a single argument, which has no function token of its own.
        if (flags & 0x10) {
          if (stack_.empty()) return std::unexpected(kOperandMissing);
          return function("SUM", 1);
        }
        // The remaining attributes, such as spaces and jumps, do not change the expression, as
        // every branch is present in the token stream and is decoded anyway.
        return {};
      }
      case 0x1C: {
        if (!need(1)) return std::unexpected(kTruncated);
        const std::optional<CellError> e = biff_error_code(in.u8());
        if (!e) return std::unexpected("unknown error constant");
        return push(FormulaExpr::error(*e));
      }
      case 0x1D:
        if (!need(1)) return std::unexpected(kTruncated);
        return push(FormulaExpr::boolean(in.u8() != 0));
      // An unsigned integer from 0 to 65535; a negative number comes as its magnitude followed by
      // a sign token.
      case 0x1E:
        if (!need(2)) return std::unexpected(kTruncated);
        return push(FormulaExpr::number(in.u16()));
      case 0x1F: {
        if (!need(8)) return std::unexpected(kTruncated);
        const double d = in.f64();
        if (!std::isfinite(d)) return std::unexpected(kBadNumber);
        return push(FormulaExpr::number(d));
      }
      case 0x20:
        if (!need(7)) return std::unexpected(kTruncated);
        // These seven bytes hold nothing the tree needs; the values are in the extra bytes.
        in.skip(7);
        return array_constant();
      case 0x21: {
        if (!need(2)) return std::unexpected(kTruncated);
        const std::optional<BiffFunction> f = biff_function_by_index(in.u16());
        if (!f) return std::unexpected("unknown function");
        // This token has no argument count, so with a variable one there is no telling how many
        // operands belong to the call.
        if (f->arguments == kVariable) return std::unexpected("unknown function argument count");
        return function(std::string(f->name), std::size_t(f->arguments));
      }
      case 0x22: {
        if (!need(3)) return std::unexpected(kTruncated);
        // The count precedes the function index, so it is read in a statement of its own before
        // the call.
        const uint8_t count = in.u8();
        return variable_function(count, in.u16());
      }
      case 0x23:
        if (!need(4)) return std::unexpected(kTruncated);
        return name_token(in.u32());
      // 0x24 stores positions and 0x2C stores offsets from the base cell; the data is otherwise
      // alike, two bytes of row and two of column field.
      case 0x24:
      case 0x2C: {
        if (!need(4)) return std::unexpected(kTruncated);
        const Corner c = read_corner(in, t == 0x2C);
        return push(FormulaExpr::ref(Reference::cell({c.row, c.col, c.row_abs, c.col_abs})));
      }
      // The same pair for areas, with 0x2D holding offsets. The braces leave the sheet empty, for
      // a reference without a sheet name.
      case 0x25:
      case 0x2D: {
        if (!need(8)) return std::unexpected(kTruncated);
        const auto [first, last] = read_area(in, t == 0x2D);
        return push(FormulaExpr::ref(area_reference(first, last, {})));
      }
      // A cached result of a reference expression. The tokens that compute it follow and are
      // decoded as usual, so the cache is only stepped over.
      case 0x26: {
        if (!need(6)) return std::unexpected(kTruncated);
        in.skip(6);
        Bytes ex(extra_.subspan(extra_pos_));
        if (!ex.has(2)) return std::unexpected(kTruncated);
        const std::size_t rects = 8 * std::size_t{ex.u16()};
        if (!ex.has(rects)) return std::unexpected(kTruncated);
        // The cached rectangles sit in the extra bytes, a 16-bit count and 8 bytes each: 3 of them
        // take 26 bytes. Without this step the next array constant would be read from the middle
        // of them.
        extra_pos_ += 2 + rects;
        return {};
      }
      case 0x27:
      case 0x28: return skip(6);
      case 0x29: return skip(2);
      // The operand must still be pushed, because a later operator or function counts on it; 4 and
      // 8 bytes are the sizes of a cell and an area.
      case 0x2A: return ref_error_after(4);
      case 0x2B: return ref_error_after(8);
      // A 16-bit link index, then the number of the name within that link.
      case 0x39: {
        if (!need(6)) return std::unexpected(kTruncated);
        const uint16_t ixti = in.u16();
        return extern_name_token(ixti, in.u32());
      }
      case 0x3A: {
        if (!need(6)) return std::unexpected(kTruncated);
        const uint16_t ixti = in.u16();
        // The position is read before the sheet is resolved, so the token is fully consumed even
        // when the result is #REF!.
        const Corner c = read_corner(in, names());
        auto sheet = sheet_of(ixti);
        if (!sheet) return std::unexpected(sheet.error());
        // The outer value is success or failure, the inner one is empty for a deleted sheet.
        if (!*sheet) return push(FormulaExpr::error(CellError::Ref));
        return push(FormulaExpr::ref(Reference::cell({c.row, c.col, c.row_abs, c.col_abs}, std::move(**sheet))));
      }
      case 0x3B: {
        // Two bytes of link index and eight of area.
        if (!need(10)) return std::unexpected(kTruncated);
        const uint16_t ixti = in.u16();
        const auto [first, last] = read_area(in, names());
        auto sheet = sheet_of(ixti);
        if (!sheet) return std::unexpected(sheet.error());
        if (!*sheet) return push(FormulaExpr::error(CellError::Ref));
        return push(FormulaExpr::ref(area_reference(first, last, std::move(**sheet))));
      }
      // Deleted 3-D references: the same 4 and 8 bytes of position, plus the 2 of the link index.
      case 0x3C: return ref_error_after(6);
      case 0x3D: return ref_error_after(10);
      default: return std::unexpected("unknown formula token");
    }
  }

  // 3-D references of defined names are read against the base cell.
  bool names() const { return kind_ == BiffFormulaKind::DefinedName; }

  // A cell token's row, then its column field with the relative flags.
  Corner read_corner(Bytes& in, bool offset) const {
    // Read in its own statement, so that the row is taken before the column field.
    const uint16_t row = in.u16();
    return corner(row, in.u16(), offset, base_row_, base_col_);
  }

  // An area token's first and last rows, then its first and last column
  // fields: the area's two corners.
  std::pair<Corner, Corner> read_area(Bytes& in, bool offset) const {
    // Both rows come before both columns, so the corners cannot be read one after the other. B2:D5
    // is stored as rows 1 and 4, then columns 1 and 3.
    const uint16_t r1 = in.u16();
    const uint16_t r2 = in.u16();
    const uint16_t c1 = in.u16();
    const uint16_t c2 = in.u16();
    return {corner(r1, c1, offset, base_row_, base_col_), corner(r2, c2, offset, base_row_, base_col_)};
  }

  std::span<const uint8_t> extra_;
  // Shared by the array constants and the cached rectangles. It only moves forward, in the order
  // of their tokens.
  std::size_t extra_pos_ = 0;
  uint16_t base_row_;
  uint8_t base_col_;
  BiffFormulaKind kind_;
  // Held by reference, so the context must outlive the decoder.
  const BiffFormulaContext& context_;
  // The oldest operand is at the front and the top is at the back, which is why a slice from the
  // end gives arguments in written order.
  std::vector<Operand> stack_;
};

}  // namespace

// Follows a sheet link to its sheet or sheets. A text result is the reason the formula must fail,
// while a deleted sheet is an outcome of its own that callers can show as #REF!.
ExternSheet resolve_extern_sheet(const BiffFormulaContext& context, uint16_t ixti) {
  if (ixti >= context.xti.size()) return kMissingSheetLink;
  const Xti& x = context.xti[ixti];
  if (x.supbook >= context.supbooks.size()) return kMissingWorkbookLink;
  if (!context.supbooks[x.supbook].is_self) return std::string_view("references to other workbooks (external links)");
  // Signed, because the stored sheet numbers can be negative and an unsigned comparison would turn
  // those into huge positive ones.
  const auto count = static_cast<int64_t>(context.sheet_names.size());
  // One bad end is enough to make the whole span deleted; a number past the last sheet is treated
  // like a negative one.
  if (x.first_sheet < 0 || x.last_sheet < 0 || x.first_sheet >= count || x.last_sheet >= count) {
    return ExternSheetDeleted{};
  }
  const std::string& first = context.sheet_names[static_cast<std::size_t>(x.first_sheet)];
  // Equal ends give a plain sheet name; otherwise the two names form a span such as Sheet1:Sheet3,
  // in the order stored.
  if (x.first_sheet == x.last_sheet) return SheetSpec::single(first);
  return SheetSpec::range(first, context.sheet_names[static_cast<std::size_t>(x.last_sheet)]);
}

// Makes a fresh Decoder for each call, so no operand or position carries over. A returned reason
// refers to static text and does not depend on the input bytes.
std::expected<FormulaExpr, std::string_view> decode_biff_formula(std::span<const uint8_t> tokens,
                                                                 std::span<const uint8_t> extra, uint16_t base_row,
                                                                 uint8_t base_col, BiffFormulaKind kind,
                                                                 const BiffFormulaContext& context) {
  return Decoder(extra, base_row, base_col, kind, context).run(tokens);
}

// A binary search, so kFunctions must stay sorted by index; an entry out of order could hide
// itself or others.
std::optional<BiffFunction> biff_function_by_index(uint16_t index) {
  const auto* end = std::end(kFunctions);
  const auto* it =
      std::lower_bound(std::begin(kFunctions), end, index, [](const BiffFunction& f, uint16_t i) { return f.index < i; });
  // The search stops at the first index not below the wanted one. The table has gaps, so that may
  // be another function: 202 lands on 204 and gives nothing, and 380 runs off the end.
  if (it == end || it->index != index) return std::nullopt;
  return *it;
}

// The codes are those stored in the file, not the order of the CellError values. An unknown code
// gives nothing, so the decoder can refuse the formula instead of inventing an error.
std::optional<CellError> biff_error_code(uint8_t code) {
  switch (code) {
    case 0x00: return CellError::Null;
    case 0x07: return CellError::Div0;
    case 0x0F: return CellError::Value;
    case 0x17: return CellError::Ref;
    case 0x1D: return CellError::Name;
    case 0x24: return CellError::Num;
    case 0x2A: return CellError::NA;
    case 0x2B: return CellError::GettingData;
    default: return std::nullopt;
  }
}

// For callers that need some error value whatever the code: an unknown one becomes #N/A.
CellError biff_error_code_to_error(uint8_t code) { return biff_error_code(code).value_or(CellError::NA); }

// Gives a function name in the form the tree uses: _xlfn.stdev.s becomes STDEV.S.
std::string strip_function_prefix(std::string_view name) {
  // Both prefixes are six characters long, so one removal fits either. They are matched in lower
  // case, hence before the conversion below.
  if (name.size() > 5 && (name.starts_with("_xlfn.") || name.starts_with("_xlws."))) name.remove_prefix(6);
  std::string out(name);
  for (char& c : out) {
    // Only ASCII letters change, independent of the locale; the bytes of other UTF-8 characters
    // stay intact.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

}  // namespace tavix
