/*
 * Turns a document into RTF text in two passes whose output is joined in reverse order.
 * `write_rtf` first converts the document to flow blocks and lets `write_blocks` build the body;
 * on the way the writer collects the fonts, colours, list definitions and revision authors the
 * body refers to by number. Only then does `header` print those tables, because RTF wants them in
 * front of the text. A number handed out during the body must therefore stay valid until the
 * header is written: the tables are only appended to. `paragraph_prefix` and `base_format` are
 * short-lived state passed from the block level down to paragraphs and runs.
 */
#include "word/formats/rtf/rtf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "common/text/utf8.h"
#include "word/formats/flow_convert.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_ops.h"
#include "word/doc/links.h"
#include "word/formats/rtf/rtf_picture.h"
#include "common/text/decimal.h"

namespace tavix::formats {

namespace {

using ascii::decimal_text;

// Points to twips: rounded half away from zero, saturated; NaN gives 0.
std::int64_t twips(float points) {
  const double v = static_cast<double>(points) * 20.0;
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // The limit lies just under 2^63 (about 9.22e18). Converting a double outside the target's range
  // is undefined behaviour in C++, so large values and infinities must be caught before the cast
  // below.
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// The section text's lengths: not finite gives 0, negatives become 0.
std::int64_t section_twips(float points) {
  if (!std::isfinite(points)) return 0;
  return std::max<std::int64_t>(twips(points), 0);
}

// Rounds half away from zero with the same NaN and range guards as `twips`, but without the factor
// 20: for values already in their output unit, such as half-points or the cell edges of
// `write_table`.
std::int64_t rounded(float v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(static_cast<double>(v));
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

using word::trim_whitespace;

// Maps ASCII letters only and does not depend on the locale, so the bytes of multi-byte UTF-8
// characters pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// An unsigned decimal piece of a date, "+" allowed first.
std::optional<std::uint32_t> date_number(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  // `from_chars` for an unsigned type takes no minus sign and reports overflow as an error.
  // Comparing `end` with the end of the text refuses trailing characters, so "1x" gives nothing
  // rather than 1.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A UTF-8 continuation byte has the form 10xxxxxx, which the mask 0xC0 isolates as 0x80. The end
// of the text counts as a boundary too, so a piece may reach right up to it.
bool char_boundary(std::string_view s, std::size_t at) {
  return at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80;
}

// The piece of bytes [from, from + len) when it lies inside the text on
// character boundaries.
std::optional<std::string_view> piece(std::string_view s, std::size_t from, std::size_t len) {
  if (from + len > s.size()) return std::nullopt;
  if (!char_boundary(s, from) || !char_boundary(s, from + len)) return std::nullopt;
  return s.substr(from, len);
}

// Gives nothing when the text is too short, when the cut would split a character or when the piece
// is not a number. `creation_group` relies on this to read fixed positions without checking the
// length first.
std::optional<std::uint32_t> piece_number(std::string_view s, std::size_t from, std::size_t len) {
  const auto p = piece(s, from, len);
  return p ? date_number(*p) : std::nullopt;
}

// Reads year, month, day, hour and minute at byte positions 0, 5, 8, 11 and 14; the separators
// between them are not looked at. Without a full date the result is empty and the information
// group simply lacks a creation time, while a missing hour or minute becomes 0.
std::string creation_group(std::string_view created) {
  const auto year = piece_number(created, 0, 4);
  const auto month = piece_number(created, 5, 2);
  const auto day = piece_number(created, 8, 2);
  if (!year || !month || !day) return {};
  const std::uint32_t hour = piece_number(created, 11, 2).value_or(0);
  const std::uint32_t minute = piece_number(created, 14, 2).value_or(0);
  return "{\\creatim\\yr" + decimal_text(*year) + "\\mo" + decimal_text(*month) + "\\dy" + decimal_text(*day) + "\\hr" +
         decimal_text(hour) + "\\min" + decimal_text(minute) + "}";
}

bool is_leap(std::uint32_t y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

// The month must be 1 to 12, as it indexes the table directly. `rtf_dttm` checks the month in a
// statement before the one that calls this.
std::uint32_t month_days(std::uint32_t y, std::uint32_t m) {
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// 0 Sunday .. 6 Saturday.
std::uint32_t weekday(std::uint32_t y, std::uint32_t m, std::uint32_t d) {
  static constexpr std::uint32_t kT[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day comes at the end of the
  // counted year and the leap terms below need no special case. Month 3 of a year keeps that year;
  // month 2 uses the previous one.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + kT[m - 1] + d) % 7;
}

// An empty text passes as well, so a caller must make sure of the length itself. `rtf_dttm` does
// so with its test for ten characters.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The same heading sizes twice: as text in half-points for "\fs", and below in points for
// `base_format`. The two must change together (40 half-points are 20 points), or `write_text`
// compares tracked formats against a size the paragraph does not have.
const char* kHeadingSizes[] = {"40", "32", "28", "24", "24", "22"};
constexpr float kHeadingPoints[] = {20, 16, 14, 12, 12, 11};

// Clamping makes the result a valid index once 1 is subtracted: level 0 becomes 1 and level 9
// becomes 6.
std::uint8_t heading_number(std::uint8_t level) { return static_cast<std::uint8_t>(std::clamp<int>(level, 1, 6)); }

// Styles without a word of their own are written as a single line. `None` would land there too,
// which is why the callers ask `drawn` before writing a border.
std::string border_style_word(word::BorderStyle style) {
  switch (style) {
    case word::BorderStyle::Double: return "\\brdrdb";
    case word::BorderStyle::Dotted: return "\\brdrdot";
    case word::BorderStyle::Dashed: return "\\brdrdash";
    case word::BorderStyle::Thick: return "\\brdrth";
    case word::BorderStyle::Triple: return "\\brdrtriple";
    case word::BorderStyle::DotDash: return "\\brdrdashd";
    case word::BorderStyle::Wave: return "\\brdrwavy";
    default: return "\\brdrs";
  }
}

// A NaN width fails the comparison with 0, so such a border counts as not drawn, just like a
// missing one or one of style `None`.
bool drawn(const std::optional<word::Border>& b) { return b && b->style != word::BorderStyle::None && b->width > 0; }

// RTF font sizes are whole half-points: 10.3 points give 20.6 and are written as 21. The clamp
// keeps the result between 1 and 1638 points, and a NaN size, rounded to 0, ends at the lower
// limit.
std::int64_t half_points(float size) { return std::clamp<std::int64_t>(rounded(size * 2.0f), 2, 3276); }

// The colour of a link that names none itself. `write_text` uses it both for the run's own words
// and when comparing with the earlier format, so the two agree.
constexpr Rgb kLinkColor{5, 99, 193};

}  // namespace

std::string escape_rtf_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    const char32_t c = d.valid ? d.code : U'\uFFFD';
    // A decoded length of 0 still moves on by one byte, otherwise the loop would not end. Invalid
    // input has already been replaced by U+FFFD above.
    i += d.length == 0 ? 1 : d.length;
    switch (c) {
      case U'\t': out += "\\tab "; continue;
      case U'\n': out += "\\line "; continue;
      case U'\f': out += "\\page "; continue;
      case U'\\': out += "\\\\"; continue;
      case U'{': out += "\\{"; continue;
      case U'}': out += "\\}"; continue;
      case U'\u00A0': out += "\\~"; continue;
      case U'\u00AD': out += "\\-"; continue;
      case U'\u2011': out += "\\_"; continue;
      default: break;
    }
    // The remaining control characters, carriage return among them, are dropped; tab, line feed
    // and form feed were handled in the switch.
    if (c < 0x20 || c == 0x7F) continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const auto unit = [&](std::uint32_t u) {
      out += "\\u";
      out += decimal_text(static_cast<std::int16_t>(static_cast<std::uint16_t>(u)));
      out += '?';
    };
    if (c > 0xFFFF) {
      const std::uint32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// Packs a date text into the single number RTF uses for revision and annotation dates. Accepts
// "YYYY-MM-DD", alone or followed by a space or "T" and "HH:MM"; whatever comes after the minutes
// is ignored. With any other shape or a value out of range there is no result, and the callers
// then leave the date word out.
std::optional<std::int32_t> rtf_dttm(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!all_digits(s.substr(0, 4)) || !all_digits(s.substr(5, 2)) || !all_digits(s.substr(8, 2))) return std::nullopt;
  // The digits and lengths were checked above, so `date_number` has a value here and the
  // dereferences cannot hit an empty optional.
  const std::uint32_t year = *date_number(s.substr(0, 4));
  const std::uint32_t month = *date_number(s.substr(5, 2));
  const std::uint32_t day = *date_number(s.substr(8, 2));
  std::uint32_t hour = 0, minute = 0;
  if (s.size() != 10) {
    if (s.size() < 16 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':') return std::nullopt;
    const auto h = date_number(s.substr(11, 2));
    const auto m = date_number(s.substr(14, 2));
    if (!h || !m) return std::nullopt;
    hour = *h;
    minute = *m;
  }
  // The year is stored as its distance from 1900 in nine bits, so 2411 (511) is the last that
  // fits. The month test must precede the day test, because `month_days` and `weekday` index their
  // tables with the month.
  if (year < 1900 || year > 2411 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > month_days(year, month) || hour > 23 || minute > 59) return std::nullopt;
  // The fields lie side by side in 32 bits: minute in bits 0 to 5, hour from 6, day from 11, month
  // from 16, year from 20, weekday from 29. Half past ten contributes 30 + 64 * 10 = 670. From
  // Thursday on (4 * 536870912 = 2^31) the top bit is set, so the signed result is negative; that
  // is the form RTF expects.
  const std::uint32_t v = minute + 64 * hour + 2048 * day + 65536 * month + 1048576 * (year - 1900) +
                          536870912u * weekday(year, month, day);
  return static_cast<std::int32_t>(v);
}

// "\sectd" first resets the section to its defaults, so values of the section before do not carry
// over and whatever is left out below means the default. The closing line feed also ends the last
// control word, so the text that follows cannot run into it.
std::string write_section_properties(const SectionProps& s) {
  std::string out = "\\sectd";
  switch (s.start) {
    case word::SectionStart::NextPage: out += "\\sbkpage"; break;
    case word::SectionStart::Continuous: out += "\\sbknone"; break;
    case word::SectionStart::EvenPage: out += "\\sbkeven"; break;
    case word::SectionStart::OddPage: out += "\\sbkodd"; break;
    case word::SectionStart::NextColumn: out += "\\sbkcol"; break;
  }
  out += "\\pgwsxn" + decimal_text(section_twips(s.page_w)) + "\\pghsxn" + decimal_text(section_twips(s.page_h));
  if (s.landscape) out += "\\lndscpsxn";
  out += "\\marglsxn" + decimal_text(section_twips(s.margin_left)) + "\\margrsxn" +
         decimal_text(section_twips(s.margin_right)) + "\\margtsxn" + decimal_text(section_twips(s.margin_top)) +
         "\\margbsxn" + decimal_text(section_twips(s.margin_bottom)) + "\\headery" +
         decimal_text(section_twips(s.header)) + "\\footery" + decimal_text(section_twips(s.footer));
  // One column is the default after "\sectd", so the column words, the separator line included,
  // appear only from two columns on.
  if (s.columns.count >= 2) {
    out += "\\cols" + decimal_text(s.columns.count) + "\\colsx" + decimal_text(section_twips(s.columns.space));
    if (s.columns.separator) out += "\\linebetcol";
  }
  if (s.page_num_start) out += "\\pgnrestart\\pgnstarts" + decimal_text(*s.page_num_start);
  // Decimal numbers are the default after "\sectd" and get no word; formats not listed here are
  // written as decimal in the same way.
  switch (s.page_num_format) {
    case word::NumFormat::UpperRoman: out += "\\pgnucrm"; break;
    case word::NumFormat::LowerRoman: out += "\\pgnlcrm"; break;
    case word::NumFormat::UpperLetter: out += "\\pgnucltr"; break;
    case word::NumFormat::LowerLetter: out += "\\pgnlcltr"; break;
    default: break;
  }
  if (s.title_page) out += "\\titlepg";
  out += '\n';
  return out;
}

// Returns the number N of "\fN", adding the family when it is new. The number is the position in
// `fonts`, which `header` prints in the same order. Names differing only in ASCII case share an
// entry, and the spelling met first is kept.
std::size_t RtfWriter::font_index(std::string_view family) {
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (same_ignoring_case(fonts[i], family)) return i;
  fonts.emplace_back(family);
  return fonts.size() - 1;
}

// Numbers start at 1, because entry 0 of the colour table is the automatic colour, which `header`
// writes as an empty entry. The first colour collected is thus "\cf1".
std::size_t RtfWriter::color_index(Rgb color) {
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (colors[i] == color) return i + 1;
  colors.push_back(color);
  return colors.size();
}

std::string RtfWriter::revision_mark(std::string_view author_keyword, std::string_view date_keyword,
                                     const FlowRevision& revision) {
  // Creating the list even for a revision without an author matters: its number 0 refers to the
  // "Unknown" entry, and `header` writes the author table only when this list exists.
  if (!revision_authors) revision_authors.emplace();
  const std::string_view author = trim_whitespace(revision.author);
  std::size_t number = 0;
  // Named authors count from 1 in order of first appearance. Names are trimmed before the search,
  // so surrounding blanks do not create a second author.
  if (!author.empty()) {
    const auto it = std::find(revision_authors->begin(), revision_authors->end(), author);
    if (it == revision_authors->end()) {
      revision_authors->emplace_back(author);
      number = revision_authors->size();
    } else {
      number = static_cast<std::size_t>(it - revision_authors->begin()) + 1;
    }
  }
  std::string out = std::string(author_keyword) + decimal_text(static_cast<std::int64_t>(number));
  if (const auto value = rtf_dttm(revision.date)) out += std::string(date_keyword) + decimal_text(*value);
  return out;
}

// A run or paragraph mark can be both inserted and deleted; the two use separate words for author
// and date, so neither overwrites the other. The result is empty when there is no revision, which
// `write_paragraph` tests for.
std::string RtfWriter::revision_marks(const std::optional<FlowRevision>& inserted,
                                      const std::optional<FlowRevision>& deleted) {
  std::string out;
  if (inserted) out += revision_mark("\\revised\\revauth", "\\revdttm", *inserted);
  if (deleted) out += revision_mark("\\deleted\\revauthdel", "\\revdttmdel", *deleted);
  return out;
}

// Serves paragraphs with the prefix "brdr" and table cells with "clbrdr"; the side is the letter
// t, l, b or r. Style, width, space and colour words apply to the border named just before them,
// so the side word has to come first.
void RtfWriter::write_border(std::string_view prefix, char side, const word::Border& border, std::string& out) {
  out += '\\';
  out += prefix;
  out += side;
  out += border_style_word(border.style);
  // The width stays within 1 and 150 twips: a hairline of 0.02 points would round to 0 and is
  // raised to 1, and 7.5 points is the widest written.
  const std::int64_t w = std::isnan(border.width) ? 1 : std::clamp<std::int64_t>(twips(border.width), 1, 150);
  out += "\\brdrw" + decimal_text(w);
  if (prefix == "brdr") {
    const std::int64_t v = std::isnan(border.space) ? 0 : twips(border.space);
    if (v > 0) out += "\\brsp" + decimal_text(v);
  }
  if (border.color) out += "\\brdrcf" + decimal_text(static_cast<std::int64_t>(color_index(*border.color)));
}

// Builds the opening words of a paragraph, used for the paragraph as it is and, inside
// "\oldpprops", for its earlier state. "\pard\plain" clears what the previous paragraph left in
// force. The style numbers 1 to 9 must match the style sheet in `header`. No delimiter follows the
// last word: the caller has to add a space, a brace or another control word.
std::string RtfWriter::paragraph_properties(const FlowParagraph& p, bool in_cell) {
  std::string out = "\\pard\\plain";
  if (in_cell) out += "\\intbl";
  const std::uint8_t h = heading_number(p.heading_level);
  switch (p.kind) {
    case FlowParagraphKind::Heading: out += "\\s" + decimal_text(h) + "\\outlinelevel" + decimal_text(h - 1); break;
    case FlowParagraphKind::Title: out += "\\s7"; break;
    case FlowParagraphKind::Quote: out += "\\s8"; break;
    case FlowParagraphKind::Code: out += "\\s9"; break;
    default: break;
  }
  // The paragraph's own alignment wins, then the one its kind's style has in the document, then
  // left. `kind_align` holds headings 1 to 6 at 0 to 5, then title, quote and code, in the order
  // `write_rtf` fills it.
  std::optional<Align> align = p.align;
  if (!align) {
    switch (p.kind) {
      case FlowParagraphKind::Heading: align = kind_align[h - 1u]; break;
      case FlowParagraphKind::Title: align = kind_align[6]; break;
      case FlowParagraphKind::Quote: align = kind_align[7]; break;
      case FlowParagraphKind::Code: align = kind_align[8]; break;
      default: break;
    }
  }
  if (!align) {
    out += "\\ql";
  } else {
    // RTF's "\qj" stands for both justified and distributed text here, so the difference between
    // the two is not kept in the output.
    switch (*align) {
      case Align::Center: out += "\\qc"; break;
      case Align::Right: out += "\\qr"; break;
      case Align::Justify:
      case Align::Distribute: out += "\\qj"; break;
      default: out += "\\ql"; break;
    }
  }
  if (p.page_break_before) out += "\\pagebb";
  // "\s" only names a style; its formatting has to be repeated in the paragraph. These words
  // therefore mirror the style sheet in `header`, and their sizes, italics and font must also
  // agree with the `base_format` that `write_paragraph` sets.
  switch (p.kind) {
    // Not bold: the document's heading styles are not; a bold heading's
    // runs say so themselves.
    case FlowParagraphKind::Heading: out += std::string("\\sb240\\sa80\\keepn\\fs") + kHeadingSizes[h - 1]; break;
    case FlowParagraphKind::Title: out += "\\sa80\\fs56"; break;
    case FlowParagraphKind::Quote: out += "\\li720\\ri720\\i"; break;
    case FlowParagraphKind::Code:
      out += "\\sa0\\f" + decimal_text(static_cast<std::int64_t>(font_index("Courier New"))) + "\\fs20";
      break;
    case FlowParagraphKind::Rule: out += "\\brdrb\\brdrs\\brdrw15\\brsp20"; break;
    default: break;
  }
  return out;
}

namespace {

// A run's format as it shows in its paragraph: the paragraph kind's base
// format merged in.
FlowFormat effective(const FlowFormat& f, const FlowFormat& base) {
  // The run's own size wins over the base. The base's code font is taken over only when the run
  // names no font, as an explicit font replaces it; bold and italic add up.
  FlowFormat e = f;
  e.bold = e.bold || base.bold;
  e.italic = e.italic || base.italic;
  if (!e.size) e.size = base.size;
  if (!e.code && !e.font) e.code = base.code;
  return e;
}

}  // namespace

// Writes one run: the earlier format if a change is tracked, revision marks, format words and
// escaped text, then a field around it all for a link or page number. Only what the run itself
// sets is written, since the paragraph's words already supply the base.
void RtfWriter::write_text(const FlowText& run, std::string& body) {
  const FlowFormat& f = run.format;
  std::string r;
  if (f.format_change) {
    const FlowFormat now = effective(f, base_format);
    FlowFormat earlier = f.format_change->earlier;
    // The link is given to the earlier format as well, so that the underline and colour a link
    // brings along do not show up as part of the tracked change.
    earlier.link = f.link;
    const FlowFormat before = effective(earlier, base_format);
    // Collects only the properties that differ, each with its earlier value. Comparing effective
    // formats keeps the base out of it: in a title, an earlier size of 28 points and none now are
    // the same and give no word. A run that has become bold gets "\b0".
    std::string d;
    if (now.bold != before.bold) d += before.bold ? "\\b" : "\\b0";
    if (now.italic != before.italic) d += before.italic ? "\\i" : "\\i0";
    const bool ul_now = now.underline || now.link, ul_before = before.underline || before.link;
    if (ul_now != ul_before) d += ul_before ? "\\ul" : "\\ulnone";
    if (now.strike != before.strike) d += before.strike ? "\\strike" : "\\strike0";
    if (now.superscript != before.superscript || now.subscript != before.subscript)
      d += before.superscript ? "\\super" : (before.subscript ? "\\sub" : "\\nosupersub");
    const auto font_of = [](const FlowFormat& x) -> std::optional<std::string> {
      if (x.code) return std::string("Courier New");
      return x.font;
    };
    const auto font_now = font_of(now), font_before = font_of(before);
    // A font missing from the earlier format is written as "\f0", the document's default font; a
    // plain fallback is needed because the difference must be stated even when there is no earlier
    // value.
    if (font_now != font_before)
      d += "\\f" + (font_before ? decimal_text(static_cast<std::int64_t>(font_index(*font_before))) : std::string("0"));
    const auto size_of = [](const FlowFormat& x) -> std::optional<std::int64_t> {
      if (!x.size) return std::nullopt;
      return half_points(*x.size);
    };
    const auto size_now = size_of(now), size_before = size_of(before);
    // Without an earlier size the number is 24, the 12 points that "\plain" sets.
    if (size_now != size_before) d += "\\fs" + (size_before ? decimal_text(*size_before) : std::string("24"));
    const auto color_of = [](const FlowFormat& x) -> std::optional<Rgb> {
      if (x.color) return x.color;
      if (x.link) return kLinkColor;
      return std::nullopt;
    };
    const auto color_now = color_of(now), color_before = color_of(before);
    if (color_now != color_before)
      d += "\\cf" +
           (color_before ? decimal_text(static_cast<std::int64_t>(color_index(*color_before))) : std::string("0"));
    if (now.background != before.background)
      d += "\\chcbpat" + (before.background ? decimal_text(static_cast<std::int64_t>(color_index(*before.background)))
                                            : std::string("0"));
    // The earlier words sit in a group of their own, so they do not affect the run. "\*" lets
    // readers that do not know the group skip it whole.
    r += "{\\*\\oldcprops " + d + revision_mark("\\crauth", "\\crdate", f.format_change->revision) + "}";
  }
  r += revision_marks(f.insertion, f.deletion);
  if (f.bold) r += "\\b";
  if (f.italic) r += "\\i";
  if (f.underline || f.link) r += "\\ul";
  if (f.strike) r += "\\strike";
  if (f.superscript) r += "\\super";
  else if (f.subscript) r += "\\sub";
  // Code formatting takes precedence over a named font, the same choice `font_of` makes above.
  if (f.code) r += "\\f" + decimal_text(static_cast<std::int64_t>(font_index("Courier New")));
  else if (f.font) r += "\\f" + decimal_text(static_cast<std::int64_t>(font_index(*f.font)));
  if (f.size) r += "\\fs" + decimal_text(half_points(*f.size));
  if (f.color) r += "\\cf" + decimal_text(static_cast<std::int64_t>(color_index(*f.color)));
  else if (f.link) r += "\\cf" + decimal_text(static_cast<std::int64_t>(color_index(kLinkColor)));
  if (f.background) r += "\\chcbpat" + decimal_text(static_cast<std::int64_t>(color_index(*f.background)));
  const std::string escaped = escape_rtf_text(run.text);
  // The braces end the formatting with the run, and the space ends the last control word; that
  // space is not part of the text. A run without format words needs neither and is written bare.
  const std::string t = r.empty() ? escaped : "{" + r + " " + escaped + "}";
  // A target that `is_allowed_link_target` refuses gets no link field, but the run is still
  // written with its link underline and colour. When a run has both an accepted link and a page
  // field, the link wins.
  if (f.link && word::is_allowed_link_target(*f.link)) {
    std::string target;
    // The target stands between quotation marks in the field instruction, so a quote inside it
    // would end it early; it is percent-encoded instead.
    for (char c : *f.link) {
      if (c == '"') target += "%22";
      else target += c;
    }
    body += "{\\field{\\*\\fldinst{HYPERLINK \"" + escape_rtf_text(target) + "\"}}{\\fldrslt{" + t + "}}}";
  } else if (f.field && !page_field_keyword(*f.field).empty()) {
    // A page field around its stored result.
    body += "{\\field{\\*\\fldinst{" + escape_rtf_text(*f.field) + "}}{\\fldrslt{" + t + "}}}";
  } else {
    body += t;
  }
}

namespace {

// The shape words of a floating picture: its box against what it is placed
// by, how the text goes by it, and the alignments that replace offsets.
std::string shape_placement(const word::Float& f, float width, float height) {
  using word::FloatAlign;
  // 0 means no alignment, so the offset decides the position; an alignment is its enum value plus
  // 1.
  const auto align = [](const std::optional<FloatAlign>& a) { return a ? static_cast<int>(*a) + 1 : 0; };
  const int h_rel = shape_relative_number(f.h_rel, kShapeAcross, 2);
  const int v_rel = shape_relative_number(f.v_rel, kShapeDown, 2);
  // Wrap 2 lets text flow around the box. Text behind and in front share number 3, and only the
  // "behind" value written further down tells them apart.
  int wrap = 2;
  switch (f.wrap) {
    case word::WrapKind::TopAndBottom: wrap = 1; break;
    case word::WrapKind::BehindText:
    case word::WrapKind::InFrontOfText: wrap = 3; break;
    case word::WrapKind::Tight: wrap = 4; break;
    case word::WrapKind::Through: wrap = 5; break;
    default: break;
  }
  const bool behind = f.wrap == word::WrapKind::BehindText;
  const std::string_view bx = h_rel == 1 ? "page" : (h_rel == 0 ? "margin" : "column");
  const std::string_view by = v_rel == 1 ? "page" : (v_rel == 0 ? "margin" : "para");
  const auto prop = [](std::string_view name, int value) {
    return "{\\sp{\\sn " + std::string(name) + "}{\\sv " + decimal_text(value) + "}}";
  };
  // The box edges are absolute twips: a picture at x 72 and 144 points wide gives left 1440 and
  // right 4320. The placement is stated twice: "\shpbx" and "\shpby" serve older readers, while
  // the "ignore" words send others to "posrelh" and "posrelv". The value of `wrap_text` goes out
  // as its enum number, so reordering that enum would change the file.
  return "\\shpleft" + decimal_text(twips(f.x)) + "\\shptop" + decimal_text(twips(f.y)) + "\\shpright" +
         decimal_text(twips(f.x + width)) + "\\shpbottom" + decimal_text(twips(f.y + height)) + "\\shpbx" +
         std::string(bx) + "\\shpbxignore\\shpby" + std::string(by) + "\\shpbyignore\\shpwr" + decimal_text(wrap) +
         "\\shpwrk" + decimal_text(static_cast<int>(f.wrap_text)) + "\\shpfblwtxt" + decimal_text(behind ? 1 : 0) +
         "\\shpz0" + prop("shapeType", 75) + prop("posh", align(f.h_align)) + prop("posrelh", h_rel) +
         prop("posv", align(f.v_align)) + prop("posrelv", v_rel) + prop("fBehindDocument", behind ? 1 : 0);
}

}  // namespace

void RtfWriter::write_picture(const FlowPicture& picture, std::string& body) {
  if (picture.anchor) {
    // A floating picture: a shape holding the picture.
    std::string pict;
    // The picture goes into a separate string first. When it cannot be written, the return below
    // leaves no empty shape behind in the body.
    write_picture_data(picture, pict);
    if (pict.empty()) return;
    body += "{\\shp{\\*\\shpinst" + shape_placement(*picture.anchor, picture.width, picture.height) +
            "{\\sp{\\sn pib}{\\sv " + pict + "}}}}";
    return;
  }
  write_picture_data(picture, body);
}

// Picks the bytes and the keyword that describes them. PNG and JPEG go by the stated format;
// anything else is JPEG if its bytes say so, or is converted to PNG. When the conversion fails,
// nothing is appended, which `write_picture` relies on. A missing data pointer counts as no bytes.
void RtfWriter::write_picture_data(const FlowPicture& picture, std::string& body) {
  static const std::vector<std::uint8_t> kEmpty;
  const std::vector<std::uint8_t>& given = picture.data ? *picture.data : kEmpty;
  std::vector<std::uint8_t> converted;
  const std::vector<std::uint8_t>* bytes = &given;
  std::string_view keyword;
  if (picture.format == "png") {
    keyword = "\\pngblip";
  } else if (picture.format == "jpg" || picture.format == "jpeg") {
    keyword = "\\jpegblip";
  } else if (picture_kind_word(given) == "jpeg") {
    keyword = "\\jpegblip";
  } else {
    auto png = picture_as_png(given);
    if (!png) return;
    converted = std::move(*png);
    // `bytes` points at `given` or at `converted`, both of which live to the end of the method;
    // the size lookup and the hex loop below must read through it, not through `given`.
    bytes = &converted;
    keyword = "\\pngblip";
  }
  const auto px = picture_pixel_size(*bytes);
  const std::uint32_t pw = px ? px->first : 1, ph = px ? px->second : 1;
  // "\picw" and "\pich" give the size in pixels, 1 by 1 when it cannot be read; the "goal" words
  // give the size shown, in twips. The line feed at the end is essential: without it the first hex
  // digits would be read as part of the last number, 1440 followed by 89 becoming 144089.
  body += "{\\pict" + std::string(keyword) + "\\picw" + decimal_text(pw) + "\\pich" + decimal_text(ph) + "\\picwgoal" +
          decimal_text(twips(picture.width)) + "\\pichgoal" + decimal_text(twips(picture.height)) + "\n";
  static constexpr char kHex[] = "0123456789abcdef";
  body.reserve(body.size() + bytes->size() * 2 + bytes->size() / 64 + 4);
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    const std::uint8_t b = (*bytes)[i];
    body += kHex[b >> 4];
    body += kHex[b & 15];
    // Breaks after 64 bytes, which is 128 digits, and after the last one. Line feeds between hex
    // digits carry no meaning in RTF.
    if (i % 64 == 63 || i + 1 == bytes->size()) body += '\n';
  }
  body += '}';
}

// Writes a paragraph from its opening words to its terminator. The order matters: paragraph
// properties, earlier properties, borders, list words, then the pending prefix and the content.
// `label` decides whether the paragraph is a numbered item; one that has `p.list` but no label,
// such as the rest of an item, gets no list words.
void RtfWriter::write_paragraph(const FlowParagraph& p, bool in_cell, std::uint32_t list_number,
                                const std::optional<std::string>& label, std::string_view terminator,
                                std::string& body) {
  body += paragraph_properties(p, in_cell);
  if (p.props_change) {
    const FlowParagraph& earlier = p.props_change->earlier;
    std::string old = paragraph_properties(earlier, in_cell);
    // The earlier state is given the list number of the paragraph's present list, as only one
    // number is passed in; the level is the earlier one.
    if (earlier.list && label)
      old +=
          "\\ls" + decimal_text(list_number) + "\\ilvl" + decimal_text(std::min<std::uint8_t>(earlier.list->level, 8));
    body += "{\\*\\oldpprops " + old + "}" + revision_mark("\\prauth", "\\prdate", p.props_change->revision);
  }
  if (p.kind != FlowParagraphKind::Rule && p.borders) {
    const word::Borders& b = *p.borders;
    if (drawn(b.top)) write_border("brdr", 't', *b.top, body);
    if (drawn(b.left)) write_border("brdr", 'l', *b.left, body);
    if (drawn(b.bottom)) write_border("brdr", 'b', *b.bottom, body);
    if (drawn(b.right)) write_border("brdr", 'r', *b.right, body);
  }
  if (!p.list || !label) {
    body += ' ';
  } else {
    // Levels go from 0 to 8, and each indents by another 720 twips with the first line hung back
    // by 360: level 1 gives "\li1440\fi-360". The same figures appear in the list table of
    // `header`. The "\listtext" group holds the finished label for readers without list support;
    // others skip it and number the item themselves.
    const std::uint32_t l = std::min<std::uint8_t>(p.list->level, 8);
    body += "\\ls" + decimal_text(list_number) + "\\ilvl" + decimal_text(l) + "\\fi-360\\li" +
            decimal_text(720 * (l + 1)) + " {\\listtext\\pard\\plain " + escape_rtf_text(*label) + "\\tab}";
  }
  // The prefix is taken and emptied in one step, so it lands in exactly one paragraph.
  // `write_note` uses it for the note's own mark and `write_blocks` for the indent of a continued
  // item.
  body += std::exchange(paragraph_prefix, {});
  // Mirrors the character format that `paragraph_properties` has just written for this kind, so
  // `write_text` can tell what a run inherits. The values must follow any change there.
  base_format = FlowFormat{};
  switch (p.kind) {
    case FlowParagraphKind::Heading:
      base_format.size = kHeadingPoints[heading_number(p.heading_level) - 1];
      break;
    case FlowParagraphKind::Title: base_format.size = 28; break;
    case FlowParagraphKind::Quote: base_format.italic = true; break;
    case FlowParagraphKind::Code:
      base_format.size = 10;
      base_format.code = true;
      break;
    default: break;
  }
  for (const FlowInline& inl : p.inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) write_text(*t, body);
    else if (const auto* pic = std::get_if<FlowPicture>(&inl)) write_picture(*pic, body);
    else if (const auto* m = std::get_if<FlowMath>(&inl)) write_equation(*m, body);
    else if (const auto* bm = std::get_if<FlowBookmark>(&inl)) {
      const std::string e = escape_rtf_text(bm->name);
      body += "{\\*\\bkmkstart " + e + "}{\\*\\bkmkend " + e + "}";
    } else if (const auto* note = std::get_if<FlowNote>(&inl)) {
      write_note(*note, body);
    } else if (const auto* mark = std::get_if<FlowCommentMark>(&inl)) {
      write_comment_mark(*mark, body);
    }
  }
  base_format = FlowFormat{};
  const std::string marks = revision_marks(p.mark_insert, p.mark_delete);
  // A tracked paragraph mark needs its "\par" inside a group with the revision words, so that they
  // apply to the mark alone. Paragraphs ended by "\cell", "\sect" or nothing take the plain branch
  // and carry no revision on their mark.
  if (terminator == "\\par" && !marks.empty()) {
    body += "{" + marks + " \\par}";
  } else {
    body += terminator;
  }
  body += '\n';
}

// An equation in the format's math form: a math zone ("\moMath", inside
// "\moMathPara" for a display equation) holding its linear text as one
// run, which a reader of the math form lays out itself.
void RtfWriter::write_equation(const FlowMath& m, std::string& body) {
  // A display equation opens four groups and an inline one three; the closing braces below must
  // match this choice.
  body += m.display ? "{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mr " : "{\\mmath{\\*\\moMath{\\mr ";
  body += escape_rtf_text(m.linear);
  body += m.display ? "}}}}" : "}}}";
}

// "{\super\chftn}{\footnote ...}": the automatic mark, then the note's
// paragraphs (tables flattened), each opened as a paragraph of its own and
// the first with the note's mark; "\ftnalt" makes it an endnote.
void RtfWriter::write_note(const FlowNote& note, std::string& body) {
  // The note is written in the middle of a paragraph, and writing its own paragraphs resets
  // `base_format`. Without restoring it, the runs after the note would be compared against an
  // empty base.
  const FlowFormat saved = base_format;
  body += "{\\super\\chftn}{\\footnote";
  if (note.endnote) body += "\\ftnalt";
  body += "\n";
  paragraph_prefix = "{\\super\\chftn}";
  FlowBlocks text = note.body();
  // An empty note still needs one paragraph to carry its mark, since `write_blocks` writes nothing
  // for no blocks and an empty terminator.
  if (text.empty()) text.emplace_back(FlowParagraph{});
  // The empty terminator leaves the last paragraph without "\par", so the note gains no blank
  // paragraph at its end. Depth 1 marks the content as nested, which flattens tables and ignores
  // section breaks.
  write_blocks(text, false, "", body, 1);
  // Normally the first paragraph has taken the prefix. A note holding only a table without cells
  // has no paragraph to do so, and the mark would otherwise slip into the next paragraph of the
  // text.
  paragraph_prefix.clear();
  body += "}";
  base_format = saved;
}

// A range start as "{\*\atrfstart N}"; at the end, the author, initials,
// "\chatn" and the annotation group with its reference, date and text.
void RtfWriter::write_comment_mark(const FlowCommentMark& mark, std::string& body) {
  // A mark whose comment is not known is left out. The map holds pointers into the flow document's
  // comments, so that document must outlive the writer, as it does in `write_rtf`.
  const auto it = comments.find(mark.id);
  if (it == comments.end()) return;
  // The comment's id ties the start, the end and the annotation's reference together, so the three
  // must use the same number.
  const std::string tag = decimal_text(static_cast<std::int64_t>(mark.id));
  if (!mark.end) {
    body += "{\\*\\atrfstart " + tag + "}";
    return;
  }
  const FlowComment& c = *it->second;
  const FlowFormat saved = base_format;
  body += "{\\*\\atrfend " + tag + "}{\\*\\atnid " + escape_rtf_text(c.initials) + "}{\\*\\atnauthor " +
          escape_rtf_text(c.author) + "}\\chatn{\\*\\annotation{\\*\\atnref " + tag + "}";
  if (const auto date = rtf_dttm(c.date)) body += "{\\*\\atndate " + decimal_text(*date) + "}";
  body += "\n";
  // The comment is held as const, so the text is copied before an empty one receives the paragraph
  // it needs.
  FlowBlocks text = clone_flow_blocks(c.blocks);
  if (text.empty()) text.emplace_back(FlowParagraph{});
  write_blocks(text, false, "", body, 1);
  body += "}";
  base_format = saved;
}

// In RTF a row first defines its cells and then gives their contents. The number of "\cellx" words
// must equal the number of "\cell" words, so both loops over a row visit the same cells, merged
// ones included.
void RtfWriter::write_table(const FlowTable& table, std::string& body) {
  std::size_t n = 1;
  for (const FlowRow& row : table.rows) {
    std::size_t sum = 0;
    for (const FlowCell& c : row) sum += effective_colspan(c.colspan);
    n = std::max(n, sum);
  }
  std::vector<float> widths;
  // The stated widths count only when there is one for each grid column and they are finite and
  // positive. Otherwise 9360 twips (6.5 inches) are shared evenly: three columns end at 3120, 6240
  // and 9360.
  const bool usable = table.widths.size() == n &&
                      std::all_of(table.widths.begin(), table.widths.end(), [](float w) { return std::isfinite(w) && w > 0; });
  for (std::size_t k = 0; k < n; ++k)
    widths.push_back(usable ? table.widths[k] * 20.0f : 9360.0f / static_cast<float>(n));
  for (const FlowRow& row : table.rows) {
    body += "\\trowd\\trgaph108\\trleft0";
    // "\trhdr" repeats the row on later pages and needs header cells throughout. The test for an
    // empty row is there because `all_of` is true for no elements.
    if (!row.empty() && std::all_of(row.begin(), row.end(), [](const FlowCell& c) { return c.header; })) body += "\\trhdr";
    std::size_t c = 0;
    float e = 0;
    for (const FlowCell& cell : row) {
      const std::size_t s = effective_colspan(cell.colspan);
      // "\cellx" wants the right edge of a cell measured from the row's start, so `e` keeps
      // growing over the row and a spanning cell adds the widths of its columns. Rounding only the
      // sum keeps errors from piling up: with seven even columns of 1337.14 the fourth edge is
      // 5349, not 4 * 1337 = 5348.
      for (std::size_t k = c; k < std::min(c + s, n); ++k) e += widths[k];
      c += s;
      // A cell spanning rows starts with "\clvmgf", and the continuation cells below it carry
      // "\clvmrg"; they remain cells of their rows and need a definition like any other.
      if (cell.continuation) body += "\\clvmrg";
      else if (cell.rowspan > 1) body += "\\clvmgf";
      // Borders given by the cell replace the default altogether: a side it does not draw stays
      // without a line. Only a cell with none of its own gets the half-point frame, unless the
      // table asks for no borders.
      if (cell.borders) {
        const word::Borders& b = *cell.borders;
        if (drawn(b.top)) write_border("clbrdr", 't', *b.top, body);
        if (drawn(b.left)) write_border("clbrdr", 'l', *b.left, body);
        if (drawn(b.bottom)) write_border("clbrdr", 'b', *b.bottom, body);
        if (drawn(b.right)) write_border("clbrdr", 'r', *b.right, body);
      } else if (!table.no_borders) {
        body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      }
      if (cell.shading) body += "\\clcbpat" + decimal_text(static_cast<std::int64_t>(color_index(*cell.shading)));
      body += "\\cellx" + decimal_text(rounded(e));
    }
    body += '\n';
    for (const FlowCell& cell : row) {
      if (cell.continuation) {
        body += "\\pard\\plain\\intbl \\cell\n";
      } else {
        // "\cell" ends the cell's last block in place of "\par", so a cell with one paragraph
        // holds just that one.
        write_blocks(clone_cell_blocks(cell), true, "\\cell", body, 0);
      }
    }
    body += "\\row\n";
  }
}

// Writes a sequence of blocks for the body, a cell, a note or a comment. Blocks are separated by
// "\par", and `terminator` closes the last one. `depth` is 0 for the document's text and for cells
// and grows with each flattened table. It also tracks which paragraphs belong to one list and
// registers each list in `lists`.
void RtfWriter::write_blocks(const FlowBlocks& blocks, bool in_cell, std::string_view terminator, std::string& body,
                             unsigned depth) {
  // An empty cell must still produce its "\cell", or the row would have fewer contents than
  // definitions.
  if (blocks.empty() && !terminator.empty()) {
    body += "\\pard\\plain";
    if (in_cell) body += "\\intbl";
    body += " ";
    body += terminator;
    body += '\n';
    return;
  }
  const bool nested = in_cell || depth != 0;
  bool list_active = false;
  bool level0_ordered = false;
  std::uint32_t list_number = 0;
  FlowListCounters counters;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const bool last = i + 1 == blocks.size();
    std::string own_terminator(last ? terminator : std::string_view("\\par"));
    if (const FlowTable* table = blocks[i].table()) {
      if (nested) {
        // A table inside a cell, note or comment is flattened: its cells' blocks are written one
        // after another and the last takes over this block's terminator. The depth limit bounds
        // the recursion.
        if (depth < 8) write_blocks(table_cell_blocks(table->rows), in_cell, own_terminator, body, depth + 1);
      } else {
        write_table(*table, body);
      }
      list_active = false;
      continue;
    }
    const FlowParagraph& p = *blocks[i].paragraph();
    // "\sect" ends both paragraph and section, so it replaces the paragraph's terminator, and the
    // next section's properties follow at once. The first section's were written by `write_rtf`,
    // hence the index plus 1. With a single section `sections` is empty and no break is written. A
    // break on the last block adds a paragraph, so the new section has content.
    if (p.section && !nested) {
      const std::size_t next = section_index + 1;
      if (next < sections.size()) {
        section_index = next;
        own_terminator = "\\sect\n" + write_section_properties(sections[next]);
        if (last) own_terminator += "\\pard\\plain \\par";
      }
    }
    std::optional<std::string> label;
    if (!p.list) {
      list_active = false;
    } else if (p.list->continued && list_active) {
      // The rest of an item after a page break: its indent, no number of
      // its own.
      paragraph_prefix =
          "\\li" + decimal_text(720 * (std::min<std::uint8_t>(p.list->level, 8) + 1)) + " " + paragraph_prefix;
    } else {
      const FlowList& item = *p.list;
      // A level-0 item that counts again starts a list of its own.
      const bool continues =
          list_active && (item.level != 0 || (item.ordered == level0_ordered && !item.restart));
      if (item.level == 0) level0_ordered = item.ordered;
      if (!continues) {
        std::array<std::uint8_t, 9> kinds;
        kinds.fill(item.ordered ? 1 : 0);
        std::array<std::pair<std::optional<word::NumFormat>, std::uint32_t>, 9> forms;
        forms.fill({std::nullopt, 1});
        std::array<bool, 9> seen{};
        std::optional<bool> first_top;
        // All nine levels must be known when the list is registered, so this looks ahead over the
        // items that will belong to it. The first item met at a level fixes its kind, number form
        // and start; levels not met keep the kind of the first item. It stops at a block that is
        // no list item or at a level-0 item that starts another list. The first level-0 item is
        // exempt from the restart test, as its restart may be what opened this list.
        for (std::size_t j = i; j < blocks.size(); ++j) {
          const FlowParagraph* q = blocks[j].paragraph();
          if (!q || !q->list) break;
          if (q->list->level == 0) {
            if (!first_top) first_top = q->list->ordered;
            else if (*first_top != q->list->ordered || q->list->restart) break;
          }
          const std::size_t l = std::min<std::size_t>(q->list->level, 8);
          if (!seen[l]) {
            seen[l] = true;
            kinds[l] = q->list->ordered ? 1 : 0;
            forms[l] = {q->list->format, q->list->start == 0 ? 1 : q->list->start};
          }
        }
        // `lists` and `list_forms` grow together because `header` reads them with the same index.
        // The list number is the size after adding, so it starts at 1 and matches the "\ls" and
        // "\listid" numbers written there.
        lists.push_back(kinds);
        list_forms.push_back(forms);
        list_number = static_cast<std::uint32_t>(lists.size());
        counters = FlowListCounters{};
        list_active = true;
      }
      label = list_marker_text(counters, item);
    }
    write_paragraph(p, in_cell, list_number, label, own_terminator, body);
  }
}

// Must run after the body, when the collected tables are complete. It opens the outermost group,
// which `write_rtf` closes.
std::string RtfWriter::header(const FlowDocument& flow, const SectionProps& final_section) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + decimal_text(static_cast<std::int64_t>(i)) +
           (is_monospace_font(fonts[i]) ? "\\fmodern" : "\\fswiss") + "\\fcharset0 " + escape_rtf_text(fonts[i]) + ";}";
  }
  // The lone semicolon is entry 0, the automatic colour; it is why `color_index` starts at 1.
  out += "}\n{\\colortbl;";
  for (const Rgb& c : colors)
    out += "\\red" + decimal_text(c.r) + "\\green" + decimal_text(c.g) + "\\blue" + decimal_text(c.b) + ";";
  out += "}\n{\\*\\generator Pennavelo;}\n{\\stylesheet{\\s0\\snext0 Normal;}";
  for (int n = 1; n <= 6; ++n) {
    out += "{\\s" + decimal_text(n) + "\\sbasedon0\\snext0\\outlinelevel" + decimal_text(n - 1) + "\\keepn\\fs" +
           kHeadingSizes[n - 1] + " heading " + decimal_text(n) + ";}";
  }
  out += "{\\s7\\sbasedon0\\snext0\\fs56 Title;}{\\s8\\sbasedon0\\snext0\\li720\\ri720\\i Quote;}"
         "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n";
  if (!lists.empty()) {
    out += "{\\*\\listtable";
    for (std::size_t k = 0; k < lists.size(); ++k) {
      const std::string n = decimal_text(static_cast<std::int64_t>(k + 1));
      out += "\n{\\list\\listtemplateid" + n + "\\listhybrid";
      for (int l = 0; l < 9; ++l) {
        const std::string indent = decimal_text(720 * (l + 1));
        const auto& form = k < list_forms.size() ? list_forms[k][static_cast<std::size_t>(l)]
                                                   : std::pair<std::optional<word::NumFormat>, std::uint32_t>{};
        if (lists[k][static_cast<std::size_t>(l)] == 1) {
          // A level without a form of its own cycles through decimal, lower-case letters and
          // lower-case roman numerals, so levels 0, 3 and 6 are decimal.
          static constexpr const char* kFormats[] = {"0", "4", "2"};
          std::string f = kFormats[l % 3];
          if (form.first) {
            switch (*form.first) {
              case word::NumFormat::Decimal: f = "0"; break;
              case word::NumFormat::UpperRoman: f = "1"; break;
              case word::NumFormat::LowerRoman: f = "2"; break;
              case word::NumFormat::UpperLetter: f = "3"; break;
              case word::NumFormat::LowerLetter: f = "4"; break;
              default: break;
            }
          }
          const std::string start = decimal_text(static_cast<std::int64_t>(form.second == 0 ? 1 : form.second));
          static constexpr char kHex[] = "0123456789abcdef";
          // The level text starts with its length, 2, followed by a byte that stands for the
          // number of that level, then the period. For level 3 it is "\'02\'03."; "\levelnumbers"
          // then says that the placeholder is the first character.
          const std::string hex = {kHex[l >> 4], kHex[l & 15]};
          out += "{\\listlevel\\levelnfc" + f + "\\levelnfcn" + f +
                 "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + start +
                 "\\levelspace0\\levelindent0{\\leveltext\\'02\\'" +
                 hex + ".;}{\\levelnumbers\\'01;}\\fi-360\\li" + indent + "\\lin" + indent + "}";
        } else {
          // Bullets as decimal code points, cycling over the levels in threes: a filled dot, a
          // hollow dot and a small square. The level text has length 1 and no number placeholder.
          static constexpr const char* kBullets[] = {"8226", "9702", "9642"};
          out += std::string("{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
                             "\\levelspace0\\levelindent0{\\leveltext\\'01\\u") +
                 kBullets[l % 3] + "?;}{\\levelnumbers;}\\fi-360\\li" + indent + "\\lin" + indent + "}";
        }
      }
      out += "{\\listname ;}\\listid" + n + "}";
    }
    out += "}\n{\\*\\listoverridetable";
    // Paragraphs refer to a list through an override, not directly, so each list gets one that
    // changes nothing and has the same number.
    for (std::size_t k = 0; k < lists.size(); ++k) {
      const std::string n = decimal_text(static_cast<std::int64_t>(k + 1));
      out += "{\\listoverride\\listid" + n + "\\listoverridecount0\\ls" + n + "}";
    }
    out += "}\n";
  }
  if (revision_authors) {
    // "Unknown" takes place 0, the number `revision_mark` gives to revisions without an author;
    // the collected names follow from 1.
    out += "{\\*\\revtbl {Unknown;}";
    for (std::string author : *revision_authors) {
      // A semicolon ends an entry of this table, so one inside a name is replaced. The loop works
      // on copies, leaving the stored names as they are.
      std::replace(author.begin(), author.end(), ';', ',');
      out += "{" + escape_rtf_text(author) + ";}";
    }
    out += "}\n";
  }
  out += "{\\info";
  const std::pair<std::string_view, const std::string*> items[] = {{"title", &flow.title},
                                                                   {"author", &flow.author},
                                                                   {"subject", &flow.subject},
                                                                   {"keywords", &flow.keywords},
                                                                   {"doccomm", &flow.description}};
  for (const auto& [keyword, value] : items) {
    if (!value->empty()) out += "{\\" + std::string(keyword) + " " + escape_rtf_text(*value) + "}";
  }
  out += creation_group(flow.created);
  out += "}\n";
  const SectionProps& s = final_section;
  // The document-wide page size comes from the last section; the sections state their own values
  // in the body.
  out += "\\paperw" + decimal_text(twips(s.page_w)) + "\\paperh" + decimal_text(twips(s.page_h)) + "\\margl" +
         decimal_text(twips(s.margin_left)) + "\\margr" + decimal_text(twips(s.margin_right)) + "\\margt" +
         decimal_text(twips(s.margin_top)) + "\\margb" + decimal_text(twips(s.margin_bottom));
  if (s.landscape) out += "\\landscape";
  out += "\\viewkind4\n";
  return out;
}

std::string write_rtf(const word::Document& document) {
  const FlowDocument flow = flow_from_document(document, FlowKeep{true, true, false});
  RtfWriter writer;
  // Stores pointers to the comments inside `flow`, which therefore has to stay alive and unchanged
  // until the body has been written.
  for (const FlowComment& c : flow.comments) writer.comments.emplace(c.id, &c);
  for (std::uint8_t level = 1; level <= 6; ++level)
    writer.kind_align[level - 1u] = kind_style_align(document, FlowParagraphKind::Heading, level);
  writer.kind_align[6] = kind_style_align(document, FlowParagraphKind::Title, 0);
  writer.kind_align[7] = kind_style_align(document, FlowParagraphKind::Quote, 0);
  writer.kind_align[8] = kind_style_align(document, FlowParagraphKind::Code, 0);
  const auto& default_font = document.styles->default_chr.font;
  // Must be the first font added: "\deff0" and the "\f0" fallback in `write_text` refer to entry 0
  // as the default font.
  writer.fonts.push_back(default_font ? *default_font : std::string("Aptos"));
  std::string body;
  const std::vector<word::SectionBreak> breaks = document.section_breaks();
  body += write_section_properties(breaks.empty() ? document.last_section : breaks.front().props);
  // All breaks are stored, the first included, although its properties have just been written;
  // `write_blocks` counts on that and begins with the second.
  if (breaks.size() > 1)
    for (const word::SectionBreak& b : breaks) writer.sections.push_back(b.props);
  writer.write_blocks(flow.blocks, false, "\\par", body, 0);
  std::string out = writer.header(flow, document.last_section);
  out += body;
  out += "}\n";
  return out;
}

}  // namespace tavix::formats
