/*
 * Turns a cell range into an HTML table for the clipboard and, in the other direction, recovers
 * numbers from pasted HTML. Copying runs through one capped buffer: every append can fail, and the
 * first failure abandons the whole table instead of returning a cut one. Reading is a single
 * forward scan in which a TableReader holds at most one open cell, collects its raw text and
 * stores it once a later tag or the end of input closes it. The rows then feed apply_html_number,
 * which compares shown texts after white space is normalised and keeps a number only when they
 * agree.
 */
#include "sheet/engine/cmd/html_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "sheet/core/text.h"
#include "common/text/tag_end.h"
#include "common/text/utf8.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/file_html.h"
#include "sheet/engine/cmd/query_tsv.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/render.h"
#include "common/text/decimal.h"

namespace tavix {

namespace {

constexpr std::string_view kTableOpen =
    "<table style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt\">";
constexpr std::string_view kCellStyle = "border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;";

// A text form longer than kMaxHtmlCopyBytes is refused before any HTML is built, while the HTML
// itself is bounded by the buffer's own cap. Changing one limit without the other stops the build
// here.
static_assert(kMaxHtmlCopyBytes == CappedTextBuffer::kCap, "the text limit and the buffer cap are one size");

// An append that would pass the buffer's cap fails and the table is given up.
bool escape_cell_text(CappedTextBuffer& html, std::string_view text) {
  // Start of the stretch not yet written. Ordinary bytes only advance `i`, so they go out in one
  // append when a special character or the end is reached. For "a<b", "a" is flushed at i = 1,
  // "&lt;" follows, `plain` becomes 2 and the last flush writes "b".
  std::size_t plain = 0;
  auto flush = [&](std::size_t upto) { return html.append(text.substr(plain, upto - plain)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view with;
    std::size_t skip = 0;
    switch (text[i]) {
      case '\n': with = "<br>"; break;
      case '\r':
        with = "<br>";
        // A CR LF pair counts as one line break, so the LF is skipped and does not give a second
        // <br>.
        if (i + 1 < text.size() && text[i + 1] == '\n') skip = 1;
        break;
      case '&': with = "&amp;"; break;
      case '<': with = "&lt;"; break;
      case '>': with = "&gt;"; break;
      case '"': with = "&quot;"; break;
      default: continue;
    }
    if (!flush(i) || !html.append(with)) return false;
    i += skip;
    plain = i + 1;
  }
  return flush(text.size());
}

// White space of the Unicode property, optionally not counting the no-break
// space (the cell text's collapse keeps it).
std::size_t space_at(std::string_view s, std::size_t i, bool nbsp_is_space) {
  const std::size_t n = white_space_length_at(s, i);
  // The no-break space is the two bytes C2 A0 in UTF-8. Returning 0 makes collapse copy it as
  // ordinary text, one byte at a time.
  if (n == 2 && !nbsp_is_space && s.compare(i, 2, "\xC2\xA0") == 0) return 0;
  return n;
}

// The pieces between runs of white space, joined with single blanks.
std::string collapse(std::string_view s, bool nbsp_is_space) {
  std::string out;
  out.reserve(s.size());
  bool pending_blank = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (const std::size_t n = space_at(s, i, nbsp_is_space)) {
      // The blank is only noted here and written when more text follows, so trailing white space
      // leaves nothing. Leading white space is dropped because `out` is still empty.
      pending_blank = !out.empty();
      i += n;
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += s[i++];
  }
  return out;
}

std::string_view trim_spaces(std::string_view s) { return trim_unicode(s); }

// A decimal floating-point number, all of the text; a leading "+" allowed.
std::optional<double> read_number(std::string_view s) {
  s = trim_spaces(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be consumed, so "12abc" is refused, as are out-of-range values and the
  // "inf" and "nan" that from_chars accepts.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The result is always between 1 and kMaxHtmlColspan, which lets finish() subtract 1 without
// wrapping. Absent, signed negative, non-numeric, zero and overflowing values all give 1, while
// "20000" gives 16384.
uint32_t read_colspan(std::optional<std::string_view> attr) {
  if (!attr) return 1;
  std::string_view s = trim_spaces(*attr);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return 1;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return 1;
  if (v == 0) return 1;
  return uint32_t(std::min<uint64_t>(v, kMaxHtmlColspan));
}

// Character references decoded in one pass: a name or number of at most 10
// bytes between "&" and ";".
std::string decode_references(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(s.substr(i, amp - i));
    // The window of 12 bytes holds "&", up to 10 bytes of name and ";". `semi` counts from `amp`,
    // so for "&#65;" it is 4, the name is "#65" and reading resumes 5 bytes further on.
    const std::size_t semi = s.substr(amp, 12).find(';');
    std::optional<char32_t> code;
    if (semi != std::string_view::npos) {
      const std::string_view name = s.substr(amp + 1, semi - 1);
      if (name == "lt") code = U'<';
      else if (name == "gt") code = U'>';
      else if (name == "amp") code = U'&';
      else if (name == "quot") code = U'"';
      else if (name == "apos") code = U'\'';
      else if (name == "nbsp") code = U'\u00A0';
      else if (name.size() >= 2 && name[0] == '#') {
        std::string_view digits = name.substr(1);
        int base = 10;
        if (digits.front() == 'x' || digits.front() == 'X') {
          base = 16;
          digits.remove_prefix(1);
        }
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        uint32_t v = 0;
        const bool all_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char c) {
          return base == 10 ? (c >= '0' && c <= '9') : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        });
        if (all_digits) {
          auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
          // Surrogates and values above 10FFFF are not Unicode scalar values and have no valid
          // UTF-8 form, so such a reference stays in the text as written.
          if (ec == std::errc() && end == digits.data() + digits.size() && v <= 0x10FFFF &&
              !(v >= 0xD800 && v <= 0xDFFF))
            code = char32_t(v);
        }
      }
    }
    if (code) {
      utf8::append(out, *code);
      i = amp + semi + 1;
    } else {
      // An unknown reference gives up only its "&"; the bytes after it are scanned again as plain
      // text. Decoded output is never rescanned, so "&amp;lt;" becomes "&lt;" and not "<".
      out += '&';
      i = amp + 1;
    }
  }
  if (i < s.size()) out.append(s.substr(i));
  return out;
}

// A cell whose end has not been seen yet. Its text is still raw source, with references undecoded,
// until finish() converts it.
struct OpenCell {
  HtmlCell cell;
  uint32_t colspan = 1;
};

// Collects the rows during the scan. `cells` counts stored cells over all rows, including the
// empty ones added for colspans, and `full` tells the scan to stop.
struct TableReader {
  HtmlRows rows;
  std::optional<OpenCell> open;
  std::size_t cells = 0;
  bool full = false;

  // Closes the open cell, if there is one. Calling it again does nothing, so it can run on
  // "</td>", on "</tr>" and before each new cell or row, which also covers sources that omit
  // closing tags.
  void finish() {
    if (!open) return;
    OpenCell c = std::move(*open);
    open.reset();
    // References are decoded first so that white space written as a reference collapses too.
    // No-break spaces survive here and become blanks only in normalise_spaces.
    c.cell.text = collapse(decode_references(c.cell.text), false);
    if (rows.empty()) rows.emplace_back();
    std::vector<HtmlCell>& row = rows.back();
    // A row that has reached its width drops further cells but the scan goes on, whereas reaching
    // the table's cell limit ends it. This check also keeps the subtractions below from wrapping.
    if (row.size() >= kMaxHtmlColspan || cells >= kMaxHtmlCells) {
      full = cells >= kMaxHtmlCells;
      return;
    }
    row.push_back(std::move(c.cell));
    ++cells;
    // With colspan 3 in an empty row, one cell is stored and `extra` is 2, so the next cell lands
    // at index 3. Near a limit, the padding shrinks to what still fits.
    const std::size_t extra = std::min<std::size_t>({std::size_t(c.colspan) - 1, kMaxHtmlColspan - row.size(),
                                                     kMaxHtmlCells - cells});
    row.resize(row.size() + extra);
    cells += extra;
    full = cells >= kMaxHtmlCells;
  }
};

// The end of a tag: the first ">" outside quotes, or npos.
std::size_t tag_end(std::string_view html, std::size_t from) { return quoted_tag_end(html, from); }

// The first "</" followed by `name` (ASCII case ignored) at or after `from`.
std::size_t find_closing(std::string_view html, std::size_t from, std::string_view name) {
  while (true) {
    const std::size_t at = html.find("</", from);
    if (at == std::string_view::npos) return at;
    if (equals_ascii_caseless(html.substr(at + 2, name.size()), name)) return at;
    from = at + 2;
  }
}

}  // namespace

std::optional<std::string> range_to_html(const Workbook& workbook, std::size_t sheet_index, RangeRef range,
                                         std::size_t text_length) {
  // An oversized range is cut to its top left part before the HTML cell limit is tested, so that
  // limit applies to the cut block. The "- 1" is there because range ends are inclusive.
  if (range.rows() * range.cols() > kMaxTsvCells) {
    range.end.row = std::min<uint32_t>(range.end.row, range.start.row + (kTsvCutRows - 1));
    range.end.col = std::min<uint32_t>(range.end.col, range.start.col + (kTsvCutCols - 1));
  }
  if (text_length > kMaxHtmlCopyBytes) return std::nullopt;
  if (range.rows() * range.cols() > kMaxHtmlCopyCells) return std::nullopt;
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;

  CappedTextBuffer html;
  if (!html.append(kTableOpen)) return std::nullopt;
  for (uint32_t row = range.start.row; row <= range.end.row; ++row) {
    if (sheet->row_hidden(row)) continue;
    if (!html.append("<tr>")) return std::nullopt;
    for (uint32_t col = range.start.col; col <= range.end.col; ++col) {
      std::string spans;
      if (const std::optional<RangeRef> merge = sheet->merge_at(row, col)) {
        // The merge is clipped to the copied block so its spans never reach outside it. The
        // intersection cannot be empty, since this cell lies in both.
        const RangeRef area = *RangeRef::intersect(*merge, range);
        uint32_t first_visible = area.start.row;
        while (first_visible < area.end.row && sheet->row_hidden(first_visible)) ++first_visible;
        // Only one cell of a merged area writes a <td>; the others are covered by its spans, and
        // writing them would push later cells to the right.
        if (col != area.start.col || row != first_visible) continue;
        // Hidden rows write no <tr>, so they must not count in the rowspan. A merge over A1:B3
        // with row 2 hidden gets rowspan 2 and colspan 2.
        uint64_t visible_rows = 0;
        for (uint32_t r = row; r <= area.end.row; ++r) visible_rows += sheet->row_hidden(r) ? 0 : 1;
        spans = " rowspan=\"" + ascii::decimal_text(visible_rows) + "\" colspan=\"" + ascii::decimal_text(area.cols()) +
                "\"";
      }
      const bool ok = html.append("<td style=\"") && html.append(kCellStyle) &&
                      html.append(cell_html_style(workbook, *sheet, row, col)) && html.append("\"") && html.append(spans) &&
                      html.append(">") && escape_cell_text(html, grid_cell_text(workbook, *sheet, row, col)) &&
                      html.append("</td>");
      if (!ok) return std::nullopt;
    }
    if (!html.append("</tr>")) return std::nullopt;
  }
  if (!html.append("</table>")) return std::nullopt;
  return std::move(html).take();
}

// Steps through the attributes in order, reading each value even when its name does not match, so
// that text inside a quoted value is never taken for a name. The first match wins. The result is a
// view into `attributes` and must not outlive it.
std::optional<std::string_view> find_tag_attribute(std::string_view attributes, std::string_view name) {
  std::size_t i = 0;
  const std::string_view s = attributes;
  auto skip_space = [&] {
    while (i < s.size()) {
      const std::size_t n = white_space_length_at(s, i);
      if (n == 0) break;
      i += n;
    }
  };
  while (true) {
    while (i < s.size()) {
      if (s[i] == '/') {
        ++i;
      } else if (const std::size_t n = white_space_length_at(s, i)) {
        i += n;
      } else {
        break;
      }
    }
    if (i >= s.size()) return std::nullopt;
    const std::size_t name_start = i;
    while (i < s.size() && s[i] != '/' && s[i] != '=' && white_space_length_at(s, i) == 0) ++i;
    const std::string_view attr = s.substr(name_start, i - name_start);
    skip_space();
    std::optional<std::string_view> value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      skip_space();
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        const std::size_t close = s.find(quote, i);
        // A quote that is never closed takes the rest of the tag as the value.
        const std::size_t end = close == std::string_view::npos ? s.size() : close;
        value = s.substr(i, end - i);
        i = close == std::string_view::npos ? s.size() : close + 1;
      } else {
        const std::size_t start = i;
        while (i < s.size() && white_space_length_at(s, i) == 0) ++i;
        value = s.substr(start, i - start);
      }
    }
    if (attr.size() == name.size() && equals_ascii_caseless(attr, name)) return value;
  }
}

HtmlRows read_html_table(std::string_view html) {
  TableReader t;
  bool in_table = false;
  std::size_t pos = 0;
  while (!t.full) {
    const std::size_t lt = html.find('<', pos);
    // Text between tags belongs to the open cell, so text split by inline tags such as <b> is
    // joined again. Outside a cell it is dropped.
    if (t.open) t.open->cell.text.append(html.substr(pos, lt == std::string_view::npos ? html.size() - pos : lt - pos));
    if (lt == std::string_view::npos) break;
    if (html.compare(lt, 4, "<!--") == 0) {
      const std::size_t close = html.find("-->", lt + 4);
      if (close == std::string_view::npos) break;
      pos = close + 3;
      continue;
    }
    const std::size_t gt = tag_end(html, lt + 1);
    if (gt == std::string_view::npos) break;
    std::string_view tag = html.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
    const bool closing = !tag.empty() && tag.front() == '/';
    while (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    std::size_t name_end = 0;
    while (name_end < tag.size() && tag[name_end] != '/' && white_space_length_at(tag, name_end) == 0) ++name_end;
    const std::string name = ascii_lower(tag.substr(0, name_end));
    const std::string_view attributes = tag.substr(name_end);

    if (closing) {
      if (name == "td" || name == "th" || name == "tr") {
        t.finish();
      } else if (name == "table") {
        t.finish();
        // A table that closed without any row does not count as the first table, and the scan goes
        // on to the next one.
        if (!t.rows.empty()) break;
        in_table = false;
      } else if (name == "br" && t.open) {
        t.open->cell.text += ' ';
      }
      continue;
    }
    if (name == "table") {
      if (in_table) break;  // a nested table ends the reading
      in_table = true;
    } else if (name == "tr") {
      if (!in_table) continue;
      // The previous cell must be stored before the new row is added, because finish() appends to
      // the last row.
      t.finish();
      // Rows count against the same cap as cells: empty rows cost memory too.
      if (t.full || t.rows.size() >= kMaxHtmlCells) break;
      t.rows.emplace_back();
    } else if (name == "td" || name == "th") {
      if (!in_table) continue;
      t.finish();
      if (t.full) break;
      if (t.rows.empty()) t.rows.emplace_back();
      OpenCell cell;
      std::optional<std::string_view> number = find_tag_attribute(attributes, "x:num");
      // `sdval` is consulted only when `x:num` is absent or has no value. An `x:num` that is
      // present but unreadable leaves the cell without a number.
      if (!number) number = find_tag_attribute(attributes, "sdval");
      if (number) {
        if (auto v = read_number(*number)) {
          cell.cell.has_number = true;
          cell.cell.number = *v;
        }
      }
      cell.colspan = read_colspan(find_tag_attribute(attributes, "colspan"));
      t.open = std::move(cell);
    } else if (name == "br") {
      // A line break becomes a blank so that "a<br>b" reads as "a b", which matches a pasted text
      // with a newline in that place after normalisation.
      if (t.open) t.open->cell.text += ' ';
    } else if (name == "style" || name == "script") {
      // Style and script content is skipped unparsed, since a "<" in it is not a tag. `pos` is
      // left on the closing tag, which the loop then reads as an ordinary one.
      const std::size_t close = find_closing(html, pos, name);
      if (close == std::string_view::npos) break;
      pos = close;
    }
  }
  t.finish();
  return std::move(t.rows);
}

std::string normalise_spaces(std::string_view text) { return collapse(text, true); }

std::string quote_format_literal(std::string_view text) {
  if (text.empty()) return {};
  std::string out = "\"";
  for (char c : text) {
    if (c != '"') out += c;
  }
  out += '"';
  return out;
}

// Splits the text at its first and last digit. "$1,234.50 USD" gives the prefix "$", the middle
// "1,234.50" and the suffix " USD", hence the code "$"#,##0.00" USD". A middle with other
// characters, as in "2024-01-05", gives none.
std::optional<std::string> infer_number_format(std::string_view text, double number) {
  const std::string t = normalise_spaces(text);
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto first = std::find_if(t.begin(), t.end(), is_digit);
  if (first == t.end()) return std::nullopt;
  const auto last = std::find_if(t.rbegin(), t.rend(), is_digit).base();
  std::string_view prefix(t.data(), std::size_t(first - t.begin()));
  const std::string_view middle(&*first, std::size_t(last - first));
  const std::string_view suffix(t.data() + (last - t.begin()), std::size_t(t.end() - last));
  if (!std::all_of(middle.begin(), middle.end(), [&](char c) { return is_digit(c) || c == ',' || c == '.'; }))
    return std::nullopt;
  if (number < 0) {
    // The minus sign has to lead the text. It is removed from the prefix because the format shows
    // the sign itself, and a quoted one would double it.
    if (prefix.empty() || prefix.front() != '-') return std::nullopt;
    prefix.remove_prefix(1);
  }
  std::string code = quote_format_literal(prefix);
  code += middle.find(',') != std::string_view::npos ? "#,##0" : "0";
  if (const std::size_t dot = middle.find('.'); dot != std::string_view::npos) {
    const std::size_t decimals = std::min<std::size_t>(middle.size() - dot - 1, 30);
    if (decimals > 0) code += '.' + std::string(decimals, '0');
  }
  code += quote_format_literal(suffix);
  auto shown = format_with_code(Value::number(number), code, false);
  // The code is only a guess until it renders the number back to the same text. "50%" recorded as
  // 0.5 gives 0"%", which does not show 50%, so no code is returned.
  if (!shown || normalise_spaces(*shown) != t) return std::nullopt;
  return code;
}

// Formula cells, values that are not text and cells formatted as text ("@") are left alone.
// `pasted_text` is read again after the cell's value has been replaced, so it must stay valid
// across that assignment.
void apply_html_number(Cell& cell, std::string_view pasted_text, const HtmlCell* html, Workbook& workbook) {
  if (html == nullptr || !html->has_number || cell.formula || !cell.value.is_text()) return;
  const Style& style = workbook.styles->get(cell.style);
  if (style.num_fmt.view() == "@") return;
  if (normalise_spaces(html->text) != normalise_spaces(pasted_text)) return;
  // Negative zero is stored as plain zero.
  cell.value = Value::number(html->number == 0 ? 0.0 : html->number);
  // A number format the cell already has is kept; only General is replaced. When no code can be
  // inferred, the number is still stored and the cell stays General.
  if (style.num_fmt.view() == "General") {
    if (auto code = infer_number_format(pasted_text, html->number)) {
      cell.style = style_with_number_format(workbook.styles.mut(), cell.style, *code);
    }
  }
}

}  // namespace tavix
