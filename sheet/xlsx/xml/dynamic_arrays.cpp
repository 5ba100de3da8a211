/*
 * Answers false for every formula: the constant stops the && before shared_tree() is called.
 */
#include "sheet/xlsx/xml/dynamic_arrays.h"

#include "sheet/model/formula.h"
#include "sheet/model/workbook.h"

namespace tavix {

bool formula_returns_array(const Workbook&, std::size_t, uint32_t, uint32_t, const Formula& formula) {
  return false && formula.shared_tree();
}

}  // namespace tavix
