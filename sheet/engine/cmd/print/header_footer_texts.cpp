/*
 * Edits the header and footer texts in a sheet's print settings, either as whole texts or one
 * section at a time. For one section, field names in the new text are converted to codes, the
 * stored text is split into left, centre and right, the section is replaced and the three are
 * joined again. Parameters for a single section are checked before the edit starts, so a bad one
 * leaves the sheet unchanged. The command answers with all the texts and flags as they stand after
 * the edit.
 */
#include "sheet/engine/cmd/print/header_footer_texts.h"

#include <array>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kId = "pageLayout.headerFooter";
// Bounds how much text the two parsers read; the shorter limit below applies to what is saved.
// Both count characters, not bytes.
constexpr size_t kMaxReadChars = 10'000;
constexpr size_t kMaxStoredChars = 255;

std::string stored(std::string_view text) { return std::string(utf8::first_chars(text, kMaxStoredChars)); }

}  // namespace

// Turns "Page &[Page] of &[Pages]" into "Page &P of &N". Names must match exactly, including upper
// and lower case; any other text passes through.
std::string convert_header_field_names(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kFields[] = {
      {"&[Pages]", 'N'}, {"&[Page]", 'P'}, {"&[Date]", 'D'}, {"&[Time]", 'T'},
      {"&[Path]", 'Z'},  {"&[File]", 'F'}, {"&[Tab]", 'A'},  {"&[Picture]", 'G'},
  };
  text = utf8::first_chars(text, kMaxReadChars);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // An escaped ampersand is copied as a pair, so "&&[Page]" stays literal text instead of
    // becoming a page code.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      out += "&&";
      i += 2;
      continue;
    }
    bool converted = false;
    for (const auto& [name, code] : kFields) {
      // The names include their closing bracket, so "&[Page]" can't match the start of "&[Pages]"
      // and the table's order doesn't matter.
      if (text.substr(i).starts_with(name)) {
        out += '&';
        out += code;
        i += name.size();
        converted = true;
        break;
      }
    }
    if (converted) continue;
    // A lone "&" at the end is doubled. Otherwise it would join with the next section's code: "A&"
    // before "&C" would read as an escaped "&" and a plain "C". Elsewhere it is kept, as it may
    // begin a code such as "&P".
    out += i + 1 == text.size() ? "&&" : "&";
    ++i;
  }
  return out;
}

// Splits a text by its section codes but leaves all other codes in place, so the sections can be
// joined again. Text before the first section code goes to the centre, and a section named twice
// collects both pieces.
HeaderFooterSections split_header_sections(std::string_view text) {
  text = utf8::first_chars(text, kMaxReadChars);
  HeaderFooterSections s;
  std::string* current = &s.center;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      *current += text[i++];
      continue;
    }
    if (i + 1 >= text.size()) break;  // a final "&" is dropped
    const char code = ascii::lower(text[i + 1]);
    if (code == 'l' || code == 'c' || code == 'r') {
      current = code == 'l' ? &s.left : code == 'c' ? &s.center : &s.right;
      i += 2;
    } else if (code == '"') {
      // The font description is copied whole, so an "&" inside the quotes isn't taken for a code.
      // With no closing quote, the rest of the text stays in this section.
      const size_t close = text.find('"', i + 2);
      const size_t end = close == std::string_view::npos ? text.size() : close + 1;
      current->append(text.substr(i, end - i));
      i = end;
    } else {
      // The code and its whole character (which may be several bytes).
      const size_t len = 1 + utf8::decode(text, i + 1).length;
      // An "&&" is copied here as a pair too, so "&&L" doesn't switch to the left section.
      current->append(text.substr(i, len));
      i += len;
    }
  }
  return s;
}

// Writes the sections in a fixed order and leaves out empty ones, so clearing all three gives an
// empty text. The centre gets its code even if the text had none before: "Page &P" comes back as
// "&CPage &P".
std::string join_header_sections(const HeaderFooterSections& s) {
  std::string out;
  if (!s.left.empty()) out += "&L" + s.left;
  if (!s.center.empty()) out += "&C" + s.center;
  if (!s.right.empty()) out += "&R" + s.right;
  return out;
}

namespace {

// Records which text and which of its sections to change, as member pointers, so the choice can be
// made before the edit has the sheet's settings to apply it to.
struct OneSection {
  std::string PrintSettings::*field;
  std::string HeaderFooterSections::*section;
  std::string text;
};

// The keys are the same as the command's parameters for whole texts and flags, so a caller can
// send an answer back as input.
JsonValue texts_json(const PrintSettings& p) {
  JsonValue out = JsonValue::object();
  out["header"] = p.header;
  out["footer"] = p.footer;
  out["differentFirst"] = p.different_first;
  out["differentOddEven"] = p.different_odd_even;
  out["firstHeader"] = p.first_header;
  out["firstFooter"] = p.first_footer;
  out["evenHeader"] = p.even_header;
  out["evenFooter"] = p.even_footer;
  return out;
}

}  // namespace

CommandResult header_footer_command(EngineState& state, const JsonValue& params) {
  auto sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  const std::optional<std::string_view> part = param_str(params, "part");
  const std::optional<std::string_view> section = param_str(params, "section");
  std::optional<OneSection> one;
  // Either `part` or `section` asks for a single-section edit, and the missing one defaults to the
  // header or the centre. `page` or `text` alone doesn't start one.
  if (part || section) {
    const std::string_view p = part.value_or("header");
    if (p != "header" && p != "footer")
      return invalid_params(kId, "`part` must be header or footer, not `" + std::string(p) + "`");
    const std::string_view s = section.value_or("center");
    std::string HeaderFooterSections::*target = nullptr;
    if (s == "left") {
      target = &HeaderFooterSections::left;
    } else if (s == "right") {
      target = &HeaderFooterSections::right;
    } else if (s == "center" || s == "centre") {
      target = &HeaderFooterSections::center;
    } else {
      return invalid_params(kId, "`section` must be left, center or right, not `" + std::string(s) + "`");
    }
    const std::string_view page = param_str(params, "page").value_or("odd");
    const bool header = p == "header";
    std::string PrintSettings::*field = nullptr;
    // The ordinary texts serve odd pages, and also even and first pages while the matching
    // "different" flag is off, so "all" means the same field.
    if (page == "odd" || page == "all") {
      field = header ? &PrintSettings::header : &PrintSettings::footer;
    } else if (page == "even") {
      field = header ? &PrintSettings::even_header : &PrintSettings::even_footer;
    } else if (page == "first") {
      field = header ? &PrintSettings::first_header : &PrintSettings::first_footer;
    } else {
      return invalid_params(kId, "`page` must be odd, even or first, not `" + std::string(page) + "`");
    }
    // A missing `text` counts as empty and clears the section.
    one = OneSection{field, target, convert_header_field_names(param_str(params, "text").value_or(""))};
  }
  static constexpr std::pair<std::string_view, std::string PrintSettings::*> kWhole[] = {
      {"header", &PrintSettings::header},           {"footer", &PrintSettings::footer},
      {"firstHeader", &PrintSettings::first_header}, {"firstFooter", &PrintSettings::first_footer},
      {"evenHeader", &PrintSettings::even_header},   {"evenFooter", &PrintSettings::even_footer},
  };
  const std::optional<bool> different_first = param_bool(params, "differentFirst");
  const std::optional<bool> different_odd_even = param_bool(params, "differentOddEven");
  // Filled inside the edit and returned after it, since the edit itself hands back only an empty
  // value.
  JsonValue result;
  auto done = run_sheet_edit(state, *sheet, [&](EditSession&, Sheet& target) -> CommandResult {
    PrintSettings& ps = target.print;
    for (const auto& [key, field] : kWhole)
      if (auto text = param_str(params, key)) ps.*field = stored(*text);
    // A flag that wasn't sent keeps its value.
    if (different_first) ps.different_first = *different_first;
    if (different_odd_even) ps.different_odd_even = *different_odd_even;
    if (one) {
      // Reads the text after the whole texts have been set, so both kinds of change work in one
      // call: header "&LA" with section right and text "B" gives "&LA&RB".
      HeaderFooterSections sections = split_header_sections(ps.*(one->field));
      sections.*(one->section) = one->text;
      // The cut comes after joining, so an overlong text loses its end, which is the right section
      // if there is one.
      ps.*(one->field) = stored(join_header_sections(sections));
    }
    result = texts_json(ps);
    return JsonValue();
  });
  if (!done) return done;
  return result;
}

// The parameter text describes the keys that header_footer_command reads, so the two must change
// together. The command also takes "all" for `page` and "centre" for `section`, which the text
// doesn't list.
CommandRecord header_footer_record() {
  return command_record(
      std::nullopt, kId, "Header & Footer", {"Insert", "Text"},
      "{sheet?, header?: \"&C&P\", footer?: \"&CPage &P of &N\", differentFirst?: bool, differentOddEven?: bool, "
      "firstHeader?, firstFooter?, evenHeader?, evenFooter?} or one section: {sheet?, page?: odd|even|first, part: "
      "header|footer, section: left|center|right, text: \"Page &[Page] of &[Pages]\"} (field names or codes) \u2192 "
      "{header, footer, differentFirst, differentOddEven, firstHeader, firstFooter, evenHeader, evenFooter}",
      workbook_open_available, header_footer_command, true, true);
}

}  // namespace tavix
