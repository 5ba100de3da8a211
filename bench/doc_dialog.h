// tavix-bench doc-dialog: one dialog of the Word editor opened, filled in
// and confirmed headless (see doc_dialog.cpp).
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

int doc_dialog_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
