// Simple fields evaluated at layout time, note reference labels and the
// character classes of East Asian spacing.
#include "word/layout/fields.h"

#include "common/text/ascii.h"
#include "word/layout/detail/text.h"
#include "word/layout/pages.h"

#include <unicode/uchar.h>

namespace tavix::word::layout {
namespace {

bool is_white(char32_t c) { return detail::is_white_space(c); }

// Words separated by Unicode white space.
std::vector<std::string_view> words(std::string_view s) { return detail::white_space_words(s); }

std::string_view trim_start(std::string_view s) { return detail::trim_white_space_start(s); }

// The bytes before the first white space of s (all of s when it has none).
std::size_t first_word_length(std::string_view s) { return detail::bytes_before(s, is_white); }
std::string_view trim(std::string_view s) { return detail::trim_white_space(s); }

// Setting bit 0x20 folds upper case to lower ('A' 0x41 becomes 'a' 0x61), so one range test covers
// both cases. Bytes of multi-byte UTF-8 characters match neither range.
bool alnum(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

bool ascii_iequals(std::string_view a, std::string_view b) { return ascii::iequal(a, b); }

// A null pointer reads as empty text, so contexts whose properties were not set need no check by
// the caller.
std::string shared_text(const std::shared_ptr<const std::string>& s) { return s ? *s : std::string(); }

bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

bool in_east_asian_set(char32_t c) {
  // The gaps are deliberate parts of the test: U+3000 (the ideographic space) and the combining
  // marks U+3099 and U+309A are outside. The range up to U+FFEF overlaps the halfwidth Hangul of
  // `in_hangul_set`, so callers that must keep Hangul out test both sets.
  return in(c, 0x2E80, 0x2FFF) || in(c, 0x3001, 0x303F) || in(c, 0x3040, 0x3098) || in(c, 0x309B, 0x30FF) ||
         in(c, 0x3100, 0x312F) || in(c, 0x3190, 0x31FF) || in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) ||
         in(c, 0xF900, 0xFAFF) || in(c, 0xFE30, 0xFE4F) || in(c, 0xFF01, 0xFFEF) || in(c, 0x20000, 0x3FFFF);
}

bool in_hangul_set(char32_t c) {
  return in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xA960, 0xA97F) || in(c, 0xAC00, 0xD7FF) ||
         in(c, 0xFFA0, 0xFFDC);
}

bool ascii_letter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

bool letter_or_digit(char32_t c) {
  if (ascii_letter(c) || (c >= '0' && c <= '9')) return true;
  // U+00AA is the first alphabetic character above ASCII and U+00B2 the first numeric one, so the
  // two bounds only save property lookups and do not change the answer.
  if (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
  return c >= 0xB2 && u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

// ---- number formats and note labels ----

void serialize_num_format_json(NumFormat format, std::string& out) {
  // The name is appended without escaping. The layout fingerprint writes its number formats
  // through this function too, so another spelling here changes every fingerprint.
  out += '"';
  out += num_format_name(format);
  out += '"';
}

std::string note_reference_label(const NoteNumberTable& notes, std::uint32_t note_id, NumFormat default_format) {
  if (!notes.empty()) {
    auto it = notes.find(note_id);
    if (it != notes.end()) return format_number(it->second.format, it->second.number);
  }
  // A note that the table does not hold is labelled as number 1 in the default format, never left
  // blank.
  return format_number(default_format, 1);
}

// ---- fields ----

std::string field_keyword(std::string_view instruction) {
  const auto w = words(instruction);
  if (w.empty()) return {};
  // Leading equals signs are dropped, so "=page" gives "PAGE" and a lone "=" gives an empty
  // keyword. Only ASCII letters are raised, which keeps other UTF-8 bytes intact.
  std::string_view first = w[0];
  while (!first.empty() && first[0] == '=') first.remove_prefix(1);
  std::string out(first);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// Looks for a `\*` switch at the start of a word and returns the first format it recognises. An
// unknown argument does not end the search: `PAGE \* MERGEFORMAT \* roman` still gives LowerRoman.
std::optional<NumFormat> field_number_format(std::string_view instruction) {
  const auto w = words(instruction);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!w[i].starts_with("\\*")) continue;
    std::string_view arg = w[i].substr(2);
    // The argument may be attached (`\*roman`) or be the next word (`\* roman`). A bare `\*` at
    // the very end names no format.
    if (arg.empty()) {
      if (i + 1 >= w.size()) return std::nullopt;
      arg = w[i + 1];
    }
    // Cuts off a switch written directly behind the argument, so `\*roman\h` reads as "roman".
    arg = arg.substr(0, arg.find('\\'));
    // Case selects the format here: "ROMAN" and "roman" give different numerals, and a mix such as
    // "rOMAN" matches nothing. The Chinese names below are compared without regard to case.
    if (arg == "Arabic" || arg == "arabic") return NumFormat::Decimal;
    if (arg == "ROMAN" || arg == "Roman") return NumFormat::UpperRoman;
    if (arg == "roman") return NumFormat::LowerRoman;
    if (arg == "ALPHABETIC" || arg == "Alphabetic") return NumFormat::UpperLetter;
    if (arg == "alphabetic") return NumFormat::LowerLetter;
    if (arg == "Ordinal" || arg == "ordinal") return NumFormat::Ordinal;
    if (arg == "CardText" || arg == "cardtext") return NumFormat::CardinalText;
    if (arg == "OrdText" || arg == "ordtext") return NumFormat::OrdinalText;
    if (ascii_iequals(arg, "chinesenum1")) return NumFormat::ChineseCountingThousand;
    if (ascii_iequals(arg, "chinesenum2")) return NumFormat::ChineseLegalSimplified;
    if (ascii_iequals(arg, "chinesenum3")) return NumFormat::IdeographDigital;
  }
  return std::nullopt;
}

namespace {

// A backslash and the letter, followed by nothing, a backslash or a
// character that is no ASCII letter or digit.
bool has_switch(std::string_view s, char letter) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    // Only the text's character is folded, so `letter` has to be passed in lower case.
    if (s[i] != '\\' || (s[i + 1] | 0x20) != letter) continue;
    // `\p` at the end, `\p\h` and `\p ` count, while `\page` does not because a letter follows.
    if (i + 2 >= s.size() || s[i + 2] == '\\' || !alnum(s[i + 2])) return true;
  }
  return false;
}

FieldEvaluation pageref(std::string_view instruction, std::string_view result, const FieldPageContext& ctx,
                        std::optional<NumFormat> format) {
  // The fallback for everything that cannot be computed: the stored text, marked as not depending
  // on the page.
  FieldEvaluation stored{std::string(result), false};
  std::string_view rest = trim_start(instruction);
  // Steps over the field keyword, so that `rest` begins at the bookmark name.
  rest = trim_start(rest.substr(first_word_length(rest)));
  std::string name;
  if (!rest.empty() && rest[0] == '"') {
    const auto close = rest.find('"', 1);
    // The name starts at index 1, so its length is `close - 1`: in `"abc"` the closing quote is at
    // 4 and 3 bytes are taken. Without a closing quote the name runs to the end of the
    // instruction.
    name = std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  // Reached for an unquoted name and for empty quotes. The second word is cut at a backslash and
  // freed of quotes: `PAGEREF _Toc1\h` gives "_Toc1", and `PAGEREF \h` gives nothing, which keeps
  // the stored result.
  if (name.empty()) {
    const auto w = words(instruction);
    if (w.size() >= 2) {
      std::string_view n = w[1].substr(0, w[1].find('\\'));
      while (!n.empty() && n.front() == '"') n.remove_prefix(1);
      while (!n.empty() && n.back() == '"') n.remove_suffix(1);
      name = std::string(n);
    }
  }
  if (name.empty()) return stored;
  // The position switch `\p` is not computed here, so such a field keeps its stored text even when
  // the bookmark is known.
  if (has_switch(instruction, 'p')) return stored;
  if (!ctx.bookmark_pages) return stored;
  auto it = ctx.bookmark_pages->find(name);
  if (it == ctx.bookmark_pages->end()) return stored;
  // The table holds the page number and the format for it; a format given by the instruction wins
  // over the latter.
  return {format_number(format.value_or(it->second.second), it->second.first), true};
}

}  // namespace

// Chooses the evaluation by the upper-cased keyword. Computed results are marked page dependent;
// stored results, property texts and unknown fields are not.
FieldEvaluation evaluate_field(std::string_view instruction, std::string_view result, const FieldPageContext& ctx,
                               std::uint32_t page) {
  const std::string key = field_keyword(instruction);
  const auto format = field_number_format(instruction);
  // These fields show nothing, so even a stored result is dropped.
  if (key == "ASK" || key == "SET") return {};
  // Uses the `page` argument rather than `ctx.page_number`, so a caller can evaluate for another
  // page with the same context. Only this field defaults to the context's page number format; the
  // counts below default to decimal.
  if (key == "PAGE") return {format_number(format.value_or(ctx.page_number_format), page), true};
  if (key == "NUMPAGES") return {format_number(format.value_or(NumFormat::Decimal), ctx.page_count), true};
  if (key == "SECTION") return {format_number(format.value_or(NumFormat::Decimal), ctx.section_number), true};
  if (key == "SECTIONPAGES")
    return {format_number(format.value_or(NumFormat::Decimal), ctx.section_page_count), true};
  if (key == "PAGEREF") return pageref(instruction, result, ctx, format);
  if (key == "STYLEREF") {
    // Without an anchor there is no place to search from, so the stored text stays. With an anchor
    // but no index, the search runs on an empty index instead of dereferencing null.
    if (!ctx.anchor) return {std::string(result), false};
    static const StyleRefIndex empty;
    return {evaluate_styleref(ctx.styleref_index ? *ctx.styleref_index : empty, instruction, *ctx.anchor), true};
  }
  const auto property = [&](const std::shared_ptr<const std::string>& value) {
    // A stored result takes precedence; the document property only fills in when that result is
    // empty.
    return FieldEvaluation{result.empty() ? shared_text(value) : std::string(result), false};
  };
  if (key == "TITLE") return property(ctx.title);
  if (key == "AUTHOR") return property(ctx.author);
  if (key == "FILENAME") return property(ctx.file_name);
  return {std::string(result), false};
}

FieldEvaluation evaluate_field_on_page(std::string_view instruction, std::string_view result,
                                       const FieldPageContext& ctx) {
  return evaluate_field(instruction, result, ctx, ctx.page_number);
}

// Returns "#" and the bookmark name for a REF field with the `\h` switch, and nothing for other
// fields. `REF _Ref1 \h` gives "#_Ref1"; without the switch there is no target.
std::optional<std::string> ref_hyperlink_target(std::string_view instruction) {
  std::string_view s = trim_start(instruction);
  const std::size_t i = first_word_length(s);
  if (!ascii_iequals(s.substr(0, i), "ref")) return std::nullopt;
  s = trim_start(s.substr(i));
  std::string_view name, rest;
  if (!s.empty() && s[0] == '"') {
    const auto close = s.find('"', 1);
    // Unlike in `pageref`, an unclosed quote makes the instruction unusable here.
    if (close == std::string_view::npos) return std::nullopt;
    name = s.substr(1, close - 1);
    rest = s.substr(close + 1);
  } else {
    std::size_t j = 0;
    while (j < s.size()) {
      // Decodes whole characters, so that white space beyond ASCII also ends the name and no
      // character is split.
      const auto d = detail::decode(s, j);
      if (is_white(d.c) || d.c == '\\') break;
      j += d.len;
    }
    name = s.substr(0, j);
    rest = s.substr(j);
  }
  if (name.empty()) return std::nullopt;
  bool quoted = false;
  // Searches for the switch outside quoted arguments only; an `\h` inside quotes is text.
  for (std::size_t k = 0; k < rest.size(); ++k) {
    const char c = rest[k];
    if (quoted) {
      // Inside quotes a backslash takes the next byte with it, so `\"` does not end the quoted
      // part.
      if (c == '\\') ++k;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' && k + 1 < rest.size() && (rest[k + 1] | 0x20) == 'h') {
      // A letter or digit behind it makes this another word, such as `\here`, and the search goes
      // on.
      if (k + 2 >= rest.size() || !alnum(rest[k + 2])) return "#" + std::string(name);
    }
  }
  return std::nullopt;
}

std::string field_code_text(std::string_view instruction) { return "{ " + std::string(trim(instruction)) + " }"; }

bool paragraph_has_property_field(const Paragraph& paragraph) {
  for (const auto& o : paragraph.objects)
    if (const auto* f = o.as<InlineObject::Field>()) {
      const std::string key = field_keyword(f->instr);
      if (key == "TITLE" || key == "AUTHOR" || key == "FILENAME") return true;
    }
  return false;
}

void set_document_properties(FieldPageContext& context, const Document& doc, std::string_view file_name) {
  // The strings are shared and immutable, so copies of the context for further pages point to the
  // same texts.
  context.title = std::make_shared<const std::string>(doc.core.title);
  context.author = std::make_shared<const std::string>(doc.core.creator);
  context.file_name = std::make_shared<const std::string>(file_name);
}

bool paragraph_has_styleref(const Paragraph& paragraph) {
  for (const auto& obj : paragraph.objects)
    if (const auto* f = obj.as<InlineObject::Field>())
      if (field_keyword(f->instr) == "STYLEREF") return true;
  return false;
}

bool parts_have_styleref(const Document& doc) {
  bool found = false;
  for (const auto& [id, part] : doc.parts) {
    for (const auto& block : part.blocks) {
      // Once a field is found, the short circuit spares the block's remaining paragraphs the
      // keyword test; the check after the visit then ends the search.
      Block::for_each_paragraph(*block, [&](const Paragraph& p) { found = found || paragraph_has_styleref(p); });
      if (found) return true;
    }
  }
  return false;
}

std::uint64_t styleref_dependency_hash(const FieldPageContext& ctx, const Paragraph& paragraph) {
  // 0 is reserved for "no anchor", which is why a real hash of 0 is turned into 1 at the end.
  if (!ctx.anchor) return 0;
  static const StyleRefIndex empty;
  const StyleRefIndex& index = ctx.styleref_index ? *ctx.styleref_index : empty;
  // Each result is closed by 0xFF; `text_fingerprint` adds the last one.
  std::string message;
  bool any = false;
  for (const auto& obj : paragraph.objects) {
    const auto* f = obj.as<InlineObject::Field>();
    if (!f || field_keyword(f->instr) != "STYLEREF") continue;
    // The separator keeps the results "ab", "c" apart from "a", "bc"; the byte 0xFF does not occur
    // in UTF-8 text.
    if (any) message += '\xff';
    message += evaluate_styleref(index, f->instr, *ctx.anchor);
    // Needed beside `message`, since one field with an empty result also leaves the message empty
    // but must not hash like a paragraph without such fields.
    any = true;
  }
  // SipHash-1-3 with zero keys of no bytes at all.
  const std::uint64_t h = any ? text_fingerprint(message) : 0xD1FBA762150C532CULL;
  return h == 0 ? 1 : h;
}

// ---- character classes ----

bool is_east_asian_letter(char32_t c) {
  if (!in_east_asian_set(c)) return false;
  // The set also holds punctuation, which this test removes: U+3001 is in it but is neither
  // alphabetic nor numeric. The fullwidth digit U+FF11 passes, the halfwidth Hangul U+FFA1 does
  // not.
  return letter_or_digit(c) && !in_hangul_set(c);
}

bool is_latin_letter(char32_t c) {
  if (c < 0xAA) return ascii_letter(c);
  if (!u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return false;
  // Everything alphabetic outside the two sets counts, so Greek and Cyrillic letters do as well;
  // digits do not.
  return !in_east_asian_set(c) && !in_hangul_set(c);
}

bool is_latin_word_start(std::string_view segment) {
  if (segment.empty()) return false;
  const auto d = detail::decode(segment, 0);
  const char32_t c = d.c;
  // Digits and other numeric characters count here, unlike in `is_latin_letter`, so a segment
  // starting with "7" qualifies. Only the first character is looked at.
  const bool ld = ascii_letter(c) || (c >= '0' && c <= '9') || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
                  u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
  return ld && !in_east_asian_set(c);
}

}  // namespace tavix::word::layout
