// The view family's catalogue: the View tab's commands, then the page
// setup commands of the Page Layout tab, in that fixed order.
#include <utility>
#include <vector>

#include "sheet/engine/cmd/print/header_footer_texts.h"
#include "sheet/engine/cmd/print/page_layout.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/theme_commands.h"

namespace tavix {

std::vector<CommandRecord> view_catalog() {
  std::vector<CommandRecord> records = view_tab_records();
  for (CommandRecord& r : page_layout_field_records()) records.push_back(std::move(r));
  records.push_back(header_footer_record());
  records.push_back(theme_record());
  return records;
}

}  // namespace tavix
