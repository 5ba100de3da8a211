/*
 * Turns the content XML of an ODS file into sheets in one pass over the reader's events. An
 * opening element goes through start_step and then push, a closing one through end_step; its index
 * in the stack tells a real table, row or cell from a nested one to skip. A cell's attributes are
 * read at its start tag, text gathers until its end, finish_cell queues it, and flush_row writes
 * the row with its repeats. Progress lives in the OdsReaderState passed in.
 */
#include "sheet/xlsx/ods/ods_content.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "sheet/model/sheet_name.h"
#include "sheet/xlsx/ods/ods_xml.h"
#include "sheet/xlsx/detail/workbook_reader.h"

namespace tavix {
namespace {

using K = OdsElementKind;
using Result = std::expected<void, SpreadsheetFileError>;

// Repeat counts let a few bytes stand for millions of cells, so the cell, merge and text limits
// apply to the expanded content. The cell text limit counts bytes, not characters.
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxSheets = 1024;
constexpr std::size_t kMaxCellText = 1u << 20;
constexpr uint32_t kMaxSpaces = 1u << 20;
constexpr uint64_t kMaxCells = 1'000'000;
constexpr uint64_t kMaxMerges = 100'000;
constexpr uint64_t kMaxTextBytes = 64ull << 20;
// Stack index of a sheet's table: document-content is at 0, body at 1, spreadsheet at 2.
constexpr std::size_t kTableIndex = 3;

constexpr std::string_view kSheetNameWarning =
    "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.";
constexpr std::string_view kImportLimit =
    "ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)";

std::unexpected<SpreadsheetFileError> xml_error(std::string_view message) {
  return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidXml, "ODS: " + std::string(message)});
}
std::unexpected<SpreadsheetFileError> too_large(std::string_view message) {
  return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, std::string(message)});
}
std::unexpected<SpreadsheetFileError> invalid(std::string_view message) {
  return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet, std::string(message)});
}
std::unexpected<SpreadsheetFileError> text_too_long() { return too_large("ODS cell text exceeds 1 MiB"); }

// Sums and products stop at the largest value instead of wrapping round, since a wrapped total
// could come out small and pass a limit.
uint64_t sat_add(uint64_t a, uint64_t b) noexcept {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}
uint64_t sat_mul(uint64_t a, uint64_t b) noexcept {
  // Dividing tests for overflow without causing it; a zero factor is taken out first because it
  // cannot divide.
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

// Text inside these elements still belongs to the paragraph around them; other elements inside a
// paragraph silence it.
constexpr bool is_text_kind(K k) noexcept { return k == K::ParagraphElement || k == K::InlineTextElement; }

class ContentReader {
 public:
  ContentReader(OdsReaderState& state, std::string_view content) : s_(state), r_(content) {}

  Result run() {
    for (;;) {
      auto event = r_.next();
      if (!event) return xml_error(event.error());
      switch (*event) {
        case OdsXmlEvent::Start: {
          // Bounds the stack before it grows.
          if (s_.element_stack.size() >= kMaxDepth) return xml_error("XML nested too deeply");
          const K kind = classify_ods_element(r_.namespace_uri(), r_.local_name());
          // An empty stack means this element is a root. root_seen stays set after the first one
          // closes, so a second root is refused as well.
          if (s_.element_stack.empty()) {
            if (s_.root_seen || kind != K::DocumentContentElement) {
              return xml_error("expected one office:document-content root");
            }
            s_.root_seen = true;
          }
          // start_step comes before push: it takes the current stack size as the index of the new
          // element, and a space or tab element must test text_counts before push counts it as a
          // blocker.
          if (auto e = start_step(kind); !e) return e;
          push(kind);
          break;
        }
        // A self-closing element runs through the same opening and closing steps, so an empty cell
        // or row is finished like any other. As a root it could hold no spreadsheet and is
        // refused.
        case OdsXmlEvent::Empty: {
          if (s_.element_stack.empty()) return xml_error("expected office:document-content with a spreadsheet");
          const K kind = classify_ods_element(r_.namespace_uri(), r_.local_name());
          if (auto e = start_step(kind); !e) return e;
          push(kind);
          if (auto e = end_step(); !e) return e;
          break;
        }
        case OdsXmlEvent::End:
          if (auto e = end_step(); !e) return e;
          break;
        case OdsXmlEvent::Text:
          // Outside the root only white space may stand, decoded by character because Unicode
          // spaces take several bytes.
          if (s_.element_stack.empty()) {
            const std::string_view t = r_.text();
            for (std::size_t i = 0; i < t.size();) {
              const utf8::Decoded d = utf8::decode(t, i);
              if (!utf8::is_unicode_space(d.code)) return xml_error("text outside the document");
              i += d.length;
            }
            break;
          }
          if (auto e = text_step(r_.text()); !e) return e;
          break;
        case OdsXmlEvent::CData:
          if (auto e = text_step(r_.text()); !e) return e;
          break;
        case OdsXmlEvent::CharRef: {
          // A CR written as a reference is one the writer meant to keep;
          // a literal one is a line end, white space like any other.
          if (r_.character() == U'\r') {
            if (auto e = kept_character('\r'); !e) return e;
            break;
          }
          std::string one;
          utf8::append(one, r_.character());
          if (auto e = text_step(one); !e) return e;
          break;
        }
        case OdsXmlEvent::EntityRef: return xml_error("unsupported XML entity");
        case OdsXmlEvent::Doctype: return xml_error("DOCTYPE is not supported");
        case OdsXmlEvent::Ignored: break;
        case OdsXmlEvent::Eof:
          // The input may end once the root is closed and a spreadsheet was found in it; a
          // truncated document fails here.
          if (s_.root_seen && s_.element_stack.empty() && s_.spreadsheet_seen) return {};
          return xml_error("incomplete ODS document");
      }
    }
  }

 private:
  // Keeps two counters in step with the stack, so that the row and text tests need not search it.
  // end_step undoes exactly these changes and must use the same conditions.
  void push(K kind) {
    const std::size_t i = s_.element_stack.size();
    if (kind == K::RowGroupElement && i > kTableIndex) ++s_.open_row_groups;
    if (s_.cell_state == OdsCellState::InParagraph && i > s_.paragraph_index && !is_text_kind(kind)) {
      ++s_.paragraph_blockers;
    }
    s_.element_stack.push_back(kind);
  }

  // Text counts inside a cell's own paragraph while no blocking element is open.
  bool text_counts() const noexcept {
    return s_.cell_state == OdsCellState::InParagraph && s_.paragraph_blockers == 0;
  }

  // An absent attribute is a success without a value; the error case is for attributes that cannot
  // be read.
  std::expected<std::optional<std::string>, SpreadsheetFileError> attr(std::string_view uri, std::string_view local) {
    return ods_attribute(r_, uri, local);
  }

  // Acts on an element by its kind and place. One in an unexpected place is not an error: it does
  // nothing here and is merely kept on the stack until it closes.
  Result start_step(K kind) {
    const std::size_t i = s_.element_stack.size();
    const auto& stack = s_.element_stack;
    switch (kind) {
      case K::SpreadsheetElement:
        if (i == 2 && stack[0] == K::DocumentContentElement && stack[1] == K::BodyElement) {
          if (s_.spreadsheet_seen) return xml_error("multiple spreadsheets in one document");
          s_.spreadsheet_seen = true;
        }
        return {};
      case K::TableElement:
        if (i == kTableIndex && stack[0] == K::DocumentContentElement && stack[1] == K::BodyElement &&
            stack[2] == K::SpreadsheetElement) {
          return start_table();
        }
        return {};
      case K::RowElement:
        // Everything between the table and the row must be a row group. A row at index 5 inside
        // one group at 4 has 5 - 3 - 1 = 1 group open and counts; a row of a table nested in a
        // cell does not.
        if (s_.sheet && i > kTableIndex && s_.open_row_groups == i - kTableIndex - 1) return start_row(i);
        return {};
      case K::ColumnElement:
        // Directly in the table or in its column groups.
        if (s_.sheet && i > kTableIndex && !s_.row_open) return start_column();
        return {};
      case K::CellElement:
      case K::CoveredCellElement:
        if (s_.row_open && i == s_.row_index + 1) return start_cell(i, kind == K::CoveredCellElement);
        return {};
      case K::ParagraphElement:
        // Only direct children of the cell count, so the paragraphs of an annotation in the cell
        // stay out of its text.
        if (s_.cell_state != OdsCellState::NoCell && i == s_.cell_index + 1) {
          // The line break goes between paragraphs, not after them: "a", an empty paragraph and
          // "b" give "a\n\nb".
          if (s_.paragraph_count > 0) {
            if (s_.text.size() >= kMaxCellText) return text_too_long();
            s_.text.push_back('\n');
          }
          ++s_.paragraph_count;
          s_.cell_state = OdsCellState::InParagraph;
          s_.paragraph_index = i;
          s_.paragraph_blockers = 0;
          // White space does not carry over from one paragraph to the next, so a space still
          // waiting at the end of the last one is lost here.
          s_.pending_space = false;
          s_.content_seen = false;
        }
        return {};
      case K::SpaceElement:
      case K::TabElement:
      case K::LineBreakElement:
        if (text_counts()) return repeated_characters(kind);
        return {};
      default: return {};
    }
  }

  // Opens a sheet under a valid, unique name and resets what belongs to a single table. The sheet
  // joins the workbook when its element closes.
  Result start_table() {
    if (s_.workbook.sheets.size() >= kMaxSheets) return too_large("ODS contains more than 1024 sheets");
    auto name = attr(kOdsTableNs, "name");
    if (!name) return std::unexpected(std::move(name.error()));
    const std::string raw = name->value_or("");
    // Apostrophes at both ends are taken off, so 'Sales' in quotes becomes Sales.
    std::string_view trimmed = raw;
    while (trimmed.starts_with('\'')) trimmed.remove_prefix(1);
    while (trimmed.ends_with('\'')) trimmed.remove_suffix(1);
    std::string final_name = make_unique_sheet_name(s_.workbook, trimmed, s_.workbook.sheets.size());
    const std::vector<std::string_view> names = s_.workbook.sheet_names();
    // A result from validate_sheet_name means the name is still not acceptable, and an unused one
    // replaces it.
    if (validate_sheet_name(names, final_name, false, 0)) final_name = unused_sheet_name(names);
    // Compared with the name as read, so trimmed apostrophes count as a change too. The notice
    // list drops repeats, so many renamed sheets leave one notice.
    if (final_name != raw) push_notice(s_.warnings, kSheetNameWarning);
    s_.sheet = Shared<Sheet>::make(std::move(final_name));
    s_.next_row = 0;
    s_.column_styles.clear();
    s_.next_defined_column = 0;
    return {};
  }

  // A column definition: its repeat, and the default cell style it names.
  // A count that does not read leaves the columns without a style: the
  // style only lends a date format, never worth refusing the file for.
  Result start_column() {
    auto repeat = attr(kOdsTableNs, "number-columns-repeated");
    if (!repeat) return std::unexpected(std::move(repeat.error()));
    auto style = attr(kOdsTableNs, "default-cell-style-name");
    if (!style) return std::unexpected(std::move(style.error()));
    const auto count = parse_ods_count(*repeat, std::numeric_limits<uint32_t>::max());
    const uint32_t first = s_.next_defined_column;
    // An unreadable count still moves on by one column, so later definitions keep a position.
    const uint32_t n = count ? *count : 1;
    // Added in 64 bits and cut at the sheet width, so a huge repeat neither wraps nor runs past
    // the last column.
    s_.next_defined_column = uint32_t(std::min<uint64_t>(uint64_t(first) + n, kOdsMaxColumns));
    if (count && *style && !(*style)->empty() && first < s_.next_defined_column) {
      // Runs are added from left to right and do not overlap; the binary search in column_style
      // depends on this.
      s_.column_styles.push_back({first, s_.next_defined_column, std::move(**style)});
    }
    return {};
  }

  // The default cell style of the column, if its definition names one.
  const std::string* column_style(uint32_t column) const {
    const auto& runs = s_.column_styles;
    // Finds the first run that ends after the column, then checks that it has begun. With runs 0
    // to 3 and 5 to 7, ends excluded, column 3 finds the second run, which starts at 5, so it has
    // no style.
    auto it = std::upper_bound(runs.begin(), runs.end(), column,
                               [](uint32_t c, const OdsReaderState::ColumnStyle& r) { return c < r.end; });
    return it != runs.end() && it->first <= column ? &it->style : nullptr;
  }

  // Starts an empty list of pending cells. The row is written when it closes, so its repeat count
  // is kept until then. Unlike a column's, a row count that does not read ends the import, since
  // it would misplace the rows below.
  Result start_row(std::size_t i) {
    auto repeat = attr(kOdsTableNs, "number-rows-repeated");
    if (!repeat) return std::unexpected(std::move(repeat.error()));
    auto count = parse_ods_count(*repeat, std::numeric_limits<uint32_t>::max());
    if (!count) return std::unexpected(std::move(count.error()));
    s_.row_open = true;
    s_.pending.clear();
    s_.pending_text_bytes = 0;
    s_.row_index = i;
    s_.next_column = 0;
    s_.row_repeat = *count;
    return {};
  }

  // Everything needed from the attributes is read now, because the value can be worked out only at
  // the closing tag, when the reader has moved on. The state changes after the last attribute has
  // been read without error.
  Result start_cell(std::size_t i, bool covered) {
    auto start = read_ods_cell_start(r_);
    if (!start) return std::unexpected(std::move(start.error()));
    auto count = [&](std::string_view local, uint32_t max) -> std::expected<uint32_t, SpreadsheetFileError> {
      auto text = attr(kOdsTableNs, local);
      if (!text) return std::unexpected(std::move(text.error()));
      return parse_ods_count(*text, max);
    };
    auto repeat = count("number-columns-repeated", std::numeric_limits<uint32_t>::max());
    if (!repeat) return std::unexpected(std::move(repeat.error()));
    auto column_span = count("number-columns-spanned", kOdsMaxColumns);
    if (!column_span) return std::unexpected(std::move(column_span.error()));
    auto row_span = count("number-rows-spanned", kOdsMaxRows);
    if (!row_span) return std::unexpected(std::move(row_span.error()));
    auto raw = attr(kOdsOfficeNs, start->value_attribute);
    if (!raw) return std::unexpected(std::move(raw.error()));
    auto formula = attr(kOdsTableNs, "formula");
    if (!formula) return std::unexpected(std::move(formula.error()));
    auto cell_style = attr(kOdsTableNs, "style-name");
    if (!cell_style) return std::unexpected(std::move(cell_style.error()));
    s_.cell_style = std::move(*cell_style);

    s_.value_type = std::move(start->value_type);
    s_.raw_value = std::move(*raw);
    s_.column_repeat = *repeat;
    s_.column_span = *column_span;
    s_.row_span = *row_span;
    s_.has_formula = formula->has_value();
    s_.covered = covered;
    s_.cell_state = OdsCellState::InCell;
    s_.cell_index = i;
    s_.text.clear();
    s_.paragraph_count = 0;
    s_.pending_space = false;
    s_.content_seen = false;
    return {};
  }

  // Writes the one space that a run of white space collapses to. It is called just before content,
  // so white space at the end of a paragraph is not written.
  Result write_pending_space() {
    if (!s_.pending_space) return {};
    if (s_.text.size() >= kMaxCellText) return text_too_long();
    s_.text.push_back(' ');
    s_.pending_space = false;
    return {};
  }

  // A tab or line break stands for one character, a space element for as many as text:c says, one
  // if it is absent.
  Result repeated_characters(K kind) {
    uint32_t n = 1;
    char c = kind == K::TabElement ? '\t' : '\n';
    if (kind == K::SpaceElement) {
      c = ' ';
      auto given = attr(kOdsTextNs, "c");
      if (!given) return std::unexpected(std::move(given.error()));
      if (*given) {
        std::string_view digits = **given;
        // One plus sign is accepted, as in "+3". A second sign, trailing characters or a number
        // too large for 32 bits make the count invalid.
        if (digits.starts_with('+')) digits.remove_prefix(1);
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || digits[0] == '-' || digits[0] == '+' || ec != std::errc() ||
            p != digits.data() + digits.size()) {
          return xml_error("invalid text:c count \"" + **given + "\"");
        }
        if (n > kMaxSpaces) return too_large("ODS repeated spaces exceed 1 MiB");
      }
    }
    // White space before the element is real content here: "a", a blank, then a space element give
    // "a" and two spaces.
    if (auto e = write_pending_space(); !e) return e;
    s_.content_seen = true;
    // n is at most 1,048,576 by now, so the sum cannot wrap.
    if (s_.text.size() + n > kMaxCellText) return text_too_long();
    s_.text.append(n, c);
    return {};
  }

  // One character that is content, never white space to collapse.
  Result kept_character(char c) {
    if (!text_counts()) return {};
    if (auto e = write_pending_space(); !e) return e;
    if (s_.text.size() >= kMaxCellText) return text_too_long();
    s_.text.push_back(c);
    s_.content_seen = true;
    return {};
  }

  // Collapses white space as it goes: "  a \n b " becomes "a b". Leading blanks find content_seen
  // false and leave nothing pending, the inner run writes a single space before "b", and the last
  // one stays pending. Both flags live in the state, so a run split over several events collapses
  // as one.
  Result text_step(std::string_view t) {
    if (!text_counts()) return {};
    for (std::size_t i = 0; i < t.size();) {
      const char c = t[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        s_.pending_space = s_.content_seen;
        ++i;
        continue;
      }
      if (auto e = write_pending_space(); !e) return e;
      // The text is well-formed UTF-8 and white space is ASCII, so a run of
      // other bytes is whole characters: it goes in at once, and past the
      // cap it fails as its first character beyond the cap would.
      std::size_t end = i + 1;
      while (end < t.size() && t[end] != ' ' && t[end] != '\t' && t[end] != '\r' && t[end] != '\n') ++end;
      if (s_.text.size() + (end - i) > kMaxCellText) return text_too_long();
      s_.text.append(t, i, end - i);
      s_.content_seen = true;
      i = end;
    }
    return {};
  }

  // After the pop, the stack size is the index of the element that closes. Comparing it with the
  // remembered indexes is enough to recognise the paragraph, cell, row or table, because one
  // element at a time is open at each index.
  Result end_step() {
    if (s_.element_stack.empty()) return xml_error("unexpected closing element");
    const K kind = s_.element_stack.back();
    s_.element_stack.pop_back();
    const std::size_t i = s_.element_stack.size();
    if (kind == K::RowGroupElement && i > kTableIndex) --s_.open_row_groups;
    // Runs before the paragraph itself can close, so the blocker count is back at zero by then.
    if (s_.cell_state == OdsCellState::InParagraph && i > s_.paragraph_index && !is_text_kind(kind)) {
      --s_.paragraph_blockers;
    }
    if (s_.cell_state == OdsCellState::InParagraph && i == s_.paragraph_index) s_.cell_state = OdsCellState::InCell;
    if (s_.cell_state != OdsCellState::NoCell && i == s_.cell_index) {
      s_.cell_state = OdsCellState::NoCell;
      return finish_cell();
    }
    if (s_.row_open && i == s_.row_index) {
      s_.row_open = false;
      return flush_row();
    }
    // A sheet is set while its table is open, so the element closing at this index is that table.
    if (s_.sheet && i == kTableIndex) {
      s_.workbook.sheets.push_back(std::move(*s_.sheet));
      s_.sheet.reset();
    }
    return {};
  }

  // Turns the gathered text and attributes into a value and queues it at next_column, then moves
  // on by the column repeat. An empty cell is queued only if it has a style or a span; otherwise
  // it just advances the position.
  Result finish_cell() {
    OdsCellInput input{s_.value_type, s_.raw_value, s_.text, s_.paragraph_count, s_.has_formula};
    std::optional<std::string> date_format;
    if (s_.value_type == "date") {
      // A cell without a style of its own takes its column's default style.
      const std::string* style = s_.cell_style ? &*s_.cell_style : column_style(s_.next_column);
      if (style) date_format = s_.date_styles.format_of_cell_style(*style);
    }
    if (date_format) input.date_format = *date_format;
    OdsCellValue v = finish_ods_cell(input, s_.workbook.styles.mut(), s_.formats, s_.warnings);
    // A covered cell lies under the merge of another cell, so spans of its own are not used. A
    // value in it is still kept.
    const uint32_t column_span = s_.covered ? 1 : s_.column_span;
    const uint32_t row_span = s_.covered ? 1 : s_.row_span;
    // Computed in 64 bits because the repeat may be any 32-bit number. A cell at column 5 repeated
    // 3 times ends at 8.
    const uint64_t end = uint64_t(s_.next_column) + s_.column_repeat;
    const bool spans = column_span > 1 || row_span > 1;
    if (v.value.is_empty()) {
      if (end > kOdsMaxColumns) {
        if (spans || v.style != 0) return too_large("ODS row exceeds worksheet width");
        // Empty repeated columns at the end of a row are cut silently.
        s_.next_column = kOdsMaxColumns;
        return {};
      }
      if (spans || v.style != 0) {
        s_.pending.push_back({std::move(v.value), v.style, s_.next_column, s_.column_repeat, column_span, row_span});
      }
      s_.next_column = uint32_t(end);
      return {};
    }
    if (end > kOdsMaxColumns) return too_large("ODS row exceeds worksheet width");
    if (v.value.is_text()) {
      // Text is priced with its repeats before it is queued: 10 bytes over 4 columns and 100 rows
      // count as 4,000. This sum is an early check for the row alone; flush_row adds the final
      // figures to the totals.
      s_.pending_text_bytes = sat_add(s_.pending_text_bytes, sat_mul(s_.column_repeat, v.value.as_text().size()));
      if (sat_add(s_.text_byte_total, sat_mul(s_.pending_text_bytes, s_.row_repeat)) > kMaxTextBytes) {
        return too_large(kImportLimit);
      }
    }
    s_.pending.push_back({std::move(v.value), v.style, s_.next_column, s_.column_repeat, column_span, row_span});
    s_.next_column = uint32_t(end);
    return {};
  }

  // Writes the pending cells into each repeat of the row. For each pending cell the totals, bounds
  // and overlaps are checked before its loops start, so an oversized repeat fails without being
  // expanded.
  Result flush_row() {
    uint64_t end_row = uint64_t(s_.next_row) + s_.row_repeat;
    if (end_row > kOdsMaxRows) {
      // Repeated empty rows at the end of a sheet are cut silently.
      if (!s_.pending.empty()) return too_large("ODS exceeds worksheet height");
      end_row = kOdsMaxRows;
    }
    Sheet* sheet = s_.sheet ? &s_.sheet->make_mut() : nullptr;
    for (const OdsPendingCell& p : s_.pending) {
      const uint64_t n = sat_mul(p.column_repeat, s_.row_repeat);
      const bool spans = p.row_span > 1 || p.column_span > 1;
      if (!p.value.is_empty()) {
        // Values and styled empty cells count as cells. An empty, unstyled cell with a span counts
        // as a merge alone.
        s_.cell_total = sat_add(s_.cell_total, n);
        if (p.value.is_text()) s_.text_byte_total = sat_add(s_.text_byte_total, sat_mul(n, p.value.as_text().size()));
      } else if (p.style != 0) {
        s_.cell_total = sat_add(s_.cell_total, n);
      }
      if (spans) s_.merge_total = sat_add(s_.merge_total, n);
      if (s_.cell_total > kMaxCells || s_.merge_total > kMaxMerges || s_.text_byte_total > kMaxTextBytes) {
        return too_large(kImportLimit);
      }
      // The repeats and spans are at least 1, since parse_ods_count refuses 0, so the subtractions
      // cannot go below zero. A cell at column 2 with a span of 3 has its last column at 2 + 1 - 1
      // + 3 - 1 = 4.
      const uint64_t last_column = uint64_t(p.first_column) + p.column_repeat - 1 + p.column_span - 1;
      const uint64_t last_row = end_row - 1 + p.row_span - 1;
      if (last_column >= kOdsMaxColumns || last_row >= kOdsMaxRows) {
        return too_large("ODS merged cell exceeds worksheet bounds");
      }
      // A repeat and a span in the same direction would overlap: repeated twice with a span of 2,
      // columns 0 to 1 and 1 to 2 share column 1. In different directions they lie side by side
      // and are allowed.
      if ((p.column_repeat > 1 && p.column_span > 1) || (s_.row_repeat > 1 && p.row_span > 1)) {
        return invalid("repeated ODS cells have overlapping merges");
      }
      if (!sheet) continue;
      const bool store = !p.value.is_empty() || p.style != 0;
      for (uint64_t r = s_.next_row; r < end_row; ++r) {
        for (uint64_t c = p.first_column; c < uint64_t(p.first_column) + p.column_repeat; ++c) {
          // Each repeat gets its own cell with a copy of the value, so the pending one stays
          // usable for the next position.
          if (store) sheet->cells.put(uint32_t(r), uint32_t(c), Cell::from_value(p.value, p.style));
          if (spans) {
            sheet->merges.push_back(RangeRef::from_corners(uint32_t(r), uint32_t(c), uint32_t(r + p.row_span - 1),
                                                           uint32_t(c + p.column_span - 1)));
          }
        }
      }
    }
    s_.pending.clear();
    // Moves past all repeats, so a row without pending cells still takes up its place.
    s_.next_row = uint32_t(end_row);
    return {};
  }

  OdsReaderState& s_;
  OdsXmlReader r_;
};

}  // namespace

// Compares namespace addresses, not prefixes, so the prefixes a file chooses do not matter. The
// kind says nothing about the place of an element; start_step checks that.
OdsElementKind classify_ods_element(std::string_view uri, std::string_view local) noexcept {
  if (uri == kOdsTableNs) {
    if (local == "table-cell") return K::CellElement;
    if (local == "table-row") return K::RowElement;
    if (local == "table-column") return K::ColumnElement;
    if (local == "covered-table-cell") return K::CoveredCellElement;
    if (local == "table") return K::TableElement;
    // Plain, grouped and header rows are containers of one kind, so a row counts at any nesting of
    // them.
    if (local == "table-rows" || local == "table-row-group" || local == "table-header-rows") {
      return K::RowGroupElement;
    }
    return K::OtherElement;
  }
  if (uri == kOdsTextNs) {
    if (local == "p" || local == "h") return K::ParagraphElement;
    if (local == "span" || local == "a" || local == "meta" || local == "meta-field" || local == "ruby" ||
        local == "ruby-base") {
      return K::InlineTextElement;
    }
    if (local == "s") return K::SpaceElement;
    if (local == "tab") return K::TabElement;
    if (local == "line-break") return K::LineBreakElement;
    return K::OtherElement;
  }
  if (uri == kOdsOfficeNs) {
    if (local == "document-content") return K::DocumentContentElement;
    if (local == "body") return K::BodyElement;
    if (local == "spreadsheet") return K::SpreadsheetElement;
  }
  return K::OtherElement;
}

// An absent attribute means 1. Zero and anything above max are both reported as out of bounds, so
// callers can rely on a result from 1 to max; text that is not a number gives the other error.
std::expected<uint32_t, SpreadsheetFileError> parse_ods_count(const std::optional<std::string>& text, uint32_t max) {
  if (!text) return 1u;
  const std::optional<uint32_t> n = ascii::parse_unsigned<uint32_t>(*text);
  if (!n) return invalid("invalid ODS repeat or span count");
  if (*n == 0 || *n > max) return too_large("ODS repeat or span exceeds worksheet bounds");
  return *n;
}

// The state is filled in place, so after an error it may hold the sheets finished before the
// failure.
std::expected<void, SpreadsheetFileError> read_ods_content(OdsReaderState& state, std::string_view content) {
  return ContentReader(state, content).run();
}

}  // namespace tavix
