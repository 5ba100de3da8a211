// The style routines other command families call: applying a style to the
// selection (the run of `para.style`, also used by `para.normal`,
// `para.heading1` to `para.heading3` and `styles.create`).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

// Finds the style by exact id, else by name compared ASCII case-insensitively
// (BadParams "no style `{}`" when there is none) and applies it: a character
// style to the selected text (with a caret, to the typing format), every other
// kind as the paragraph style of the selected paragraphs. Answers what
// `para.style` answers: the selection report, or the character-format answer.
CommandResult apply_paragraph_style(Session& s, std::string_view style_id_or_name);
// The run function of `para.style`: reads the required text `style` and
// applies it as above.
CommandResult para_style_run(Session& s, const JsonValue& args);

// Whether the Manage Styles list shows the style: never a numbering style,
// and the character half of a linked pair only through its paragraph style.
bool style_list_filter(const StyleSheet& sheet, const Style& style);

// The paragraph flags of `para.keepNext`, `para.keepLines`,
// `para.pageBreakBefore` and `para.widowControl`: each stores the value
// (none leaves the field unset) and changes nothing else.
void set_para_keep_next(ParaProps& props, std::optional<bool> value);
void set_para_keep_lines(ParaProps& props, std::optional<bool> value);
void set_para_page_break_before(ParaProps& props, std::optional<bool> value);
void set_para_widow_control(ParaProps& props, std::optional<bool> value);

// What a copy of styles did, by the source styles' names in source order.
struct StyleCopyResult {
  std::vector<std::string> added;
  std::vector<std::string> replaced;
  std::vector<std::string> skipped;
  // {"added", "replaced", "skipped"}.
  JsonValue to_json() const;
};

// Copies the source styles with these ids into the document, with their
// linked partners and the bases the document lacks by name: a style whose
// name the document has (ASCII case ignored) replaces that style under its
// id, or is skipped when the kinds differ; the copies' bases, following
// styles, links and list definitions are pointed at the document's.
StyleCopyResult copy_styles_from(Document& doc, const Document& source, const std::vector<std::string>& ids);
// The template's default formatting and every one of its styles.
StyleCopyResult apply_template_styles(Document& doc, const Document& tmpl);

// The local file a template path names: a "file:" address with an empty
// host or localhost (percent escapes decoded), or a plain path; a relative
// path is taken from the folder of `base` (the document's own file) when
// there is one. None for other addresses and network shares.
std::optional<std::string> resolve_template_path(std::string_view text, const std::optional<std::string>& base);

// The longest style name, in characters, that the style commands store.
inline constexpr std::size_t kMaxStyleNameChars = 253;

}  // namespace tavix::word
