// The accessibility checker's findings in the interface language. The
// engine writes each finding and its hint in English, counts and the
// contrast ratio inside the words; the pane knows the finding's rule, so
// the fixed words of that rule's texts are matched and the numbers carried
// into the translation (a decimal with the decimal comma in Italian).
#pragma once

#include <string>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// The finding's `issue` text as the pane shows it; a text the rule's words
// do not match is looked up whole, as any other engine text.
std::string accessibility_issue_text(const JsonValue& issue);
// Its `fix` hint; empty when the finding has none.
std::string accessibility_fix_text(const JsonValue& issue);

}  // namespace tavix::word::ui
