// Translation of the interface texts. Every interface text is written in
// Italian where it is used; when the interface language is English it is
// looked up, at the moment it is shown, in a built-in table of
// Italian-English pairs (ui_texts.tsv, compiled into the program).
//
// The interface language is one process-wide byte, set at start from the
// settings' formula language and changed by the language switch; it is meant
// for the main thread. The lookup map is built once, on the first lookup in
// English, and never changes afterwards: any thread may look texts up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/settings.h"
#include "src/wizard/wizard.h"
#include "word/ui/host.h"

namespace tavix {

// The one switch: FormulaLang::En shows the interface in English.
void set_ui_language(FormulaLang language);
FormulaLang ui_language();

// The English text for `text` when the interface is in English and the table
// has an entry for exactly these bytes; otherwise `text` itself. The result
// is the caller's text or a text of the table (alive until the process
// ends); nothing is copied. Texts with values are translated as templates
// ("{n} di {}") before the values are put in. A text of the table is
// followed by a NUL, so its data() can go to an interface that wants one.
std::string_view translate_ui_text(std::string_view text);

// A translated template with its placeholders filled: each "{...}" in turn
// ("{}", "{n}", "{name}") takes the next value; a placeholder without a
// value stays as written.
std::string format_ui_text(std::string_view italian_template, std::initializer_list<std::string_view> values);

// The same for a NUL-terminated text, giving a NUL-terminated text.
const char* translate_ui_text(const char* text);

// The interface language and the translations as the editor asks for them.
class InterfaceTexts final : public word::ui::Texts {
 public:
  std::string_view language() const override;
  std::string_view translate(std::string_view italian) const override;
};

// The table as compiled in: one entry per line, the Italian text, one tab,
// the English text.
std::string_view ui_text_table();

// The argument list of a worksheet function's catalogue entry, translated
// with translate_ui_text (the rule: src/wizard/wizard.h, where the function
// wizard, below this library, calls it with its own translator).
ArgumentList parse_argument_list(std::string_view argument_text);

}  // namespace tavix
