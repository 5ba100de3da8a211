// The field dialog's state and the field code it builds.
#include "word/ui/dialogs/fields_dialog.h"

#include <algorithm>

#include "word/engine/text_helpers.h"
#include "word/ui/dialog_lists/orders.h"
#include "common/text/ascii.h"

namespace tavix::word::ui {

namespace {

// Drops each byte of `text` that occurs in `drop`. The callers here pass only ASCII characters to
// drop, so multi-byte UTF-8 sequences come through whole. They then wrap the result in quotes,
// where a quote left inside would end the quoted part early.
std::string field_dialog_without(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out += c;
  return out;
}

// Steps by code point rather than by byte, so that spaces outside ASCII can be recognised as well.
bool field_dialog_has_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = utf8_at(text, i);
    if (is_unicode_space(c)) return true;
    i += len;
  }
  return false;
}

}  // namespace

// build_field_code walks this table, so its order is also the order of the switches in the code,
// and a letter without a row here is not written.
const std::vector<StyleRefSwitch> kStyleRefSwitches = {
    {'l', "Take the last match on the page"},       {'n', "Show its list number"},
    {'r', "Show its number relative to this field"}, {'w', "Show its number with all higher levels"},
    {'t', "Number only, without the label's words"}, {'p', "Add whether it is above or below"},
};

// The match is exact and case-sensitive: "PAGE" is a Number, while "page" falls to Other, for
// which build_field_code adds no argument.
FieldKind field_kind(std::string_view name) {
  for (std::string_view n : {"DATE", "TIME", "SAVEDATE", "PRINTDATE", "CREATEDATE"})
    if (name == n) return FieldKind::DateTime;
  for (std::string_view n : {"PAGE", "SECTION", "NUMPAGES", "NUMWORDS", "SECTIONPAGES"})
    if (name == n) return FieldKind::Number;
  if (name == "REF" || name == "PAGEREF") return FieldKind::Reference;
  if (name == "SEQ") return FieldKind::Sequence;
  if (name == "MERGEFIELD") return FieldKind::MergeField;
  if (name == "TOC") return FieldKind::TableOfContents;
  if (name == "STYLEREF") return FieldKind::StyleReference;
  return FieldKind::Other;
}

namespace {

struct DatePatterns {
  std::string_view language, date, time;
};

// By primary language; a region named after "-" picks its own row first.
constexpr DatePatterns kDatePatterns[] = {
    {"en-US", "M/d/yyyy", "h:mm am/pm"}, {"en", "dd/MM/yyyy", "HH:mm"},     {"it", "dd/MM/yyyy", "HH:mm"},
    {"fr", "dd/MM/yyyy", "HH:mm"},       {"es", "dd/MM/yyyy", "H:mm"},      {"pt", "dd/MM/yyyy", "HH:mm"},
    {"de", "dd.MM.yyyy", "HH:mm"},       {"pl", "dd.MM.yyyy", "HH:mm"},     {"ru", "dd.MM.yyyy", "H:mm"},
    {"nl", "d-M-yyyy", "HH:mm"},         {"ja", "yyyy/MM/dd", "H:mm"},      {"zh", "yyyy/M/d", "H:mm"},
    {"ko", "yyyy-MM-dd", "HH:mm"},       {"sv", "yyyy-MM-dd", "HH:mm"},     {"tr", "dd.MM.yyyy", "HH:mm"},
};

// Tries the whole tag first, then the part before the first "-" or "_", and ends at the en-US row,
// so there is a row for whatever tag comes in. "en_us" meets the en-US row in the first pass
// ("M/d/yyyy"); "en-GB" has no row of its own and reaches "en" through its primary part
// ("dd/MM/yyyy").
const DatePatterns& date_patterns(std::string_view lang) {
  // Setting bit 0x20 folds the case of ASCII letters. An underscore in `a` matches a hyphen in `b`
  // but not the reverse, so the tag looked up goes first and the table's entry second.
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((a[i] | 0x20) != (b[i] | 0x20) && !(a[i] == '_' && b[i] == '-')) return false;
    return true;
  };
  for (const DatePatterns& p : kDatePatterns)
    if (same(lang, p.language)) return p;
  const std::string_view primary = lang.substr(0, lang.find_first_of("-_"));
  if (same(primary, "en") && lang.size() == primary.size()) return kDatePatterns[0];
  for (const DatePatterns& p : kDatePatterns)
    if (same(primary, p.language)) return p;
  return kDatePatterns[0];
}

}  // namespace

std::string_view short_date_pattern(std::string_view lang) { return date_patterns(lang).date; }
std::string_view short_time_pattern(std::string_view lang) { return date_patterns(lang).time; }

FieldDialogState field_dialog_state(const Document& doc, const std::vector<std::string>& merge_fields,
                                    std::string_view lang) {
  FieldDialogState state;
  state.lang = std::string(lang);
  state.date_format = std::string(short_date_pattern(lang));
  for (const Bookmark& b : doc.bookmarks())
    if (!b.name.starts_with("_")) state.bookmarks.push_back(b.name);
  std::sort(state.bookmarks.begin(), state.bookmarks.end());
  // std::unique removes only neighbouring duplicates, so the sort has to come first.
  state.bookmarks.erase(std::unique(state.bookmarks.begin(), state.bookmarks.end()), state.bookmarks.end());
  state.merge_fields = merge_fields;
  for (const Style& st : doc.styles->styles)
    if ((st.kind == StyleKind::Paragraph || st.kind == StyleKind::Character) && !st.hidden) state.styles.push_back(st.name);
  sort_names_ignoring_case(state.styles);
  state.styles.erase(std::unique(state.styles.begin(), state.styles.end()), state.styles.end());
  // Comes after the lists and the language are filled, because set_field_name reads them to choose
  // defaults and build the code.
  set_field_name(state, "DATE");
  return state;
}

// Choosing a name discards the old argument, switches and number format, while the lists and
// `preserve_formatting` stay. `name` is read again after `state.name` is replaced, so it must not
// be a view of that string.
void set_field_name(FieldDialogState& state, std::string_view name) {
  state.name = std::string(name);
  state.number_format.clear();
  const FieldKind kind = field_kind(name);
  switch (kind) {
    case FieldKind::Reference: state.argument = state.bookmarks.empty() ? "" : state.bookmarks.front(); break;
    case FieldKind::Sequence: state.argument = "Figure"; break;
    case FieldKind::MergeField: state.argument = state.merge_fields.empty() ? "" : state.merge_fields.front(); break;
    case FieldKind::StyleReference: {
      // The first style is only the fallback; the loop prefers "heading 1" in whatever case the
      // document spells it, and keeps that spelling.
      state.argument = state.styles.empty() ? "Heading 1" : state.styles.front();
      for (const std::string& s : state.styles) {
        const std::string low = ascii::lowered(s);
        if (low == "heading 1") {
          state.argument = s;
          break;
        }
      }
      break;
    }
    default: state.argument.clear();
  }
  state.switches.clear();
  if (kind == FieldKind::DateTime)
    state.date_format = std::string(name == "TIME" ? short_time_pattern(state.lang) : short_date_pattern(state.lang));
  state.code = build_field_code(state);
}

// Writes the name, then the part its kind needs, then the general format switches. DATE with the
// Italian pattern and formatting preserved gives: DATE \@ "dd/MM/yyyy" \* MERGEFORMAT.
std::string build_field_code(const FieldDialogState& state) {
  std::string code = state.name;
  const FieldKind kind = field_kind(state.name);
  const std::string argument(trim_unicode_space(state.argument));
  switch (kind) {
    case FieldKind::DateTime: {
      const std::string picture(trim_unicode_space(state.date_format));
      if (!picture.empty()) code += " \\@ \"" + field_dialog_without(picture, "\"") + "\"";
      break;
    }
    case FieldKind::Reference:
      if (!argument.empty()) code += " " + words_joined_by_underscores(argument) + " \\h";
      break;
    case FieldKind::Sequence:
      code += " " + (argument.empty() ? std::string("Figure") : words_joined_by_underscores(argument));
      break;
    case FieldKind::MergeField:
      // A name with a space needs quotes to stay one argument: "First Name" is written quoted,
      // City bare.
      if (!argument.empty())
        code += field_dialog_has_space(argument) ? " \"" + field_dialog_without(argument, "\"") + "\"" : " " + argument;
      break;
    case FieldKind::TableOfContents: code += " \\o \"1-3\" \\h \\z \\u"; break;
    case FieldKind::StyleReference:
      if (!argument.empty()) {
        // Backslashes go as well as quotes, since a backslash has its own meaning in a field code.
        code += " \"" + field_dialog_without(argument, "\"\\") + "\"";
        // The table's order decides, not the order of choosing: switches "wn" come out as \n \w.
        for (const StyleRefSwitch& sw : kStyleRefSwitches)
          if (state.switches.find(sw.letter) != std::string::npos) code += std::string(" \\") + sw.letter;
      }
      break;
    case FieldKind::Number:
    case FieldKind::Other: break;
  }
  if ((kind == FieldKind::Number || kind == FieldKind::Sequence) && !state.number_format.empty())
    code += " \\* " + state.number_format;
  if (state.preserve_formatting && kind != FieldKind::TableOfContents) code += " \\* MERGEFORMAT";
  return code;
}

}  // namespace tavix::word::ui
