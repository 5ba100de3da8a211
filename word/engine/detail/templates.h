// The documents that File › New builds from its templates: a letter, a
// report, a résumé and a sample handbook, each made in code from a new
// document (Letter paper, 72 pt margins) with placeholder text to overwrite.
#pragma once

#include <string>

#include "word/doc/document.h"

namespace tavix::word {

// `today` is the date line of the letter ("MMMM d, yyyy").
Document build_letter_template(const std::string& today);
Document build_report_template();
Document build_resume_template();
Document build_sample_document();
// Today's date as "December 28, 2026".
std::string letter_date_today();

}  // namespace tavix::word
