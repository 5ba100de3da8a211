// BIFF8 formula tokens: any token and extra bytes give a tree that prints
// or one fixed reason, never a crash or a read past either buffer. The
// printed formula parses back, and the tree it parses to prints the same
// text (what is kept from an .xls file is what is shown and saved).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/model/formula.h"
#include "sheet/xlsx/xls/biff_formula.h"

using namespace tavix;

namespace {

const BiffFormulaContext& context() {
  static const BiffFormulaContext c = [] {
    BiffFormulaContext x;
    x.sheet_names = {"Sheet1", "Two Words", "S3"};
    x.name_texts = {"Rate", "_xlfn.iferror", "Bad", ""};
    x.unusable_names = {false, false, true, false};
    x.supbooks = {SupBook{{"A"}, true, false}, SupBook{{"B"}, false, false}, SupBook{{"C"}, false, true}};
    x.xti = {Xti{0, 0, 0}, Xti{0, 0, 2}, Xti{0, -2, -2}, Xti{1, 0, 0}, Xti{2, 0, 0}, Xti{9, 0, 0}};
    return x;
  }();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_default_formula_language();
  if (size < 4) return 0;
  // Byte 0: the kind and base column; bytes 1-2: the token length; then the
  // tokens and the extra bytes.
  const BiffFormulaKind kind = data[0] & 1 ? BiffFormulaKind::DefinedName : BiffFormulaKind::Cell;
  const std::size_t cce = std::min<std::size_t>(size - 3, std::size_t{data[1]} | std::size_t{data[2]} << 8);
  const std::span<const uint8_t> tokens(data + 3, cce);
  const std::span<const uint8_t> extra(data + 3 + cce, size - 3 - cce);
  auto tree = decode_biff_formula(tokens, extra, uint16_t(size * 7), data[0], kind, context());
  if (!tree) {
    fuzz::check(!tree.error().empty(), "empty reason");
    return 0;
  }
  // One depth rule: what the decoder accepts, the parser reads.
  fuzz::check(formula_nesting(*tree) <= kMaxFormulaDepth, "a formula deeper than the parser reads");
  const std::string text = formula_to_text(*tree);
  auto back = parse_formula(text);
  if (!back) fuzz::fail("the printed formula does not parse", text, back.error().message);
  const std::string again = formula_to_text(*back);
  fuzz::check(again == text, "the printed formula parses to another formula", text, again);
  (void)Formula::parse_input(text);
  return 0;
}
