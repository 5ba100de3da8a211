// The span index is a template over the three span kinds of the graph; all
// are instantiated here once, so every user links the same code.
#include "sheet/calc/span_index.h"

#include "sheet/calc/calc_state.h"

namespace tavix {

template class SpanIndex<ColumnSpan>;
template class SpanIndex<AreaSpan>;
template class SpanIndex<ShiftSpan>;

}  // namespace tavix
