/*
 * Turns Markdown text into flow blocks, and from those into a document. BlockParser walks a span
 * of lines by index: step picks the construct a line opens, and its handler returns the index of
 * the next unread line. Paragraph lines wait in pending_ until another construct, a blank line or
 * the end of input closes them. Quotes and list items strip their prefixes into a new line vector
 * and go back through read_markdown_blocks one depth deeper, so the nested text follows the same
 * rules. Inline markup is parsed once a block's text is complete.
 */
#include "word/formats/markdown/markdown_reader.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/formats/markdown/markdown_syntax.h"

namespace tavix::formats {

namespace {

// Tabs are not counted, so a line led by a tab has indent 0 here although content_of strips that
// tab. Cuts at an indent must use this count.
std::size_t leading_spaces(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

std::string_view content_of(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return line.substr(n);
}

bool is_blank(std::string_view line) { return word::trim_whitespace(line).empty(); }

std::string_view trim_end(std::string_view s) { return word::trim_end_whitespace(s); }

FlowParagraph paragraph_of(FlowParagraphKind kind, FlowInlines inlines) {
  FlowParagraph p;
  p.kind = kind;
  p.inlines = std::move(inlines);
  return p;
}

// The text goes in literally, with no inline parsing. Code lines need that, and so does text
// nested too deeply to parse further.
FlowParagraph plain_paragraph(FlowParagraphKind kind, std::string_view text) {
  FlowParagraph p;
  p.kind = kind;
  FlowParagraph::push_text(p.inlines, text, FlowFormat{});
  return p;
}

std::string join_spaces(std::span<const std::string> lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ' ';
    out += lines[i];
  }
  return out;
}

// A single '-' or '=' is enough, so the caller must first check that paragraph text is open.
// Trailing whitespace is allowed, but "= =" fails. The mark is written only on success.
bool is_setext_underline(std::string_view content, char* mark) {
  const std::string_view t = trim_end(content);
  if (t.empty() || (t[0] != '=' && t[0] != '-')) return false;
  if (t.find_first_not_of(t[0]) != std::string_view::npos) return false;
  *mark = t[0];
  return true;
}

std::optional<Align> alignment_of(ColumnAlignment a) {
  switch (a) {
    case ColumnAlignment::Center: return Align::Center;
    case ColumnAlignment::Right: return Align::Right;
    default: return std::nullopt;
  }
}

FlowCell markdown_table_cell(std::string_view text, ColumnAlignment align, bool header, std::uint32_t depth) {
  FlowParagraph p = paragraph_of(FlowParagraphKind::Normal, read_markdown_inlines(text, FlowFormat{}, depth));
  p.align = alignment_of(align);
  FlowCell cell;
  cell.header = header;
  cell.blocks.push_back(std::move(p));
  return cell;
}

// Stops at the shorter of the two vectors, so neither is indexed past its end.
FlowRow markdown_cells(const std::vector<std::string>& texts, const std::vector<ColumnAlignment>& aligns, bool header,
                       std::uint32_t depth) {
  FlowRow row;
  const std::size_t n = std::min(texts.size(), aligns.size());
  for (std::size_t i = 0; i < n; ++i) row.push_back(markdown_table_cell(texts[i], aligns[i], header, depth));
  return row;
}

FlowParagraph code_line_paragraph(std::string_view line) { return plain_paragraph(FlowParagraphKind::Code, line); }

class BlockParser {
 public:
  BlockParser(std::span<const std::string> lines, std::uint32_t depth, std::uint8_t list_level)
      : lines_(lines), depth_(depth), list_level_(list_level) {}

  // Relies on step returning an index greater than the one it was given; otherwise the loop would
  // not end. The final flush emits a paragraph that runs up to the last line. The blocks are moved
  // out, so call this once per parser.
  FlowBlocks run() {
    std::size_t i = 0;
    while (i < lines_.size()) i = step(i);
    flush();
    return std::move(out_);
  }

  // The list that starts at `first`; the index after it.
  std::size_t list(std::size_t first);

 private:
  // Must run before another block is appended to out_, or the open paragraph would land after the
  // block that closed it.
  void flush() {
    if (pending_.empty()) return;
    out_.push_back(paragraph_of(FlowParagraphKind::Normal,
                                read_markdown_inlines(join_paragraph_lines(pending_), FlowFormat{}, depth_)));
    pending_.clear();
  }

  // The order of the tests decides ambiguous lines. "---" under open text is a level 2 heading,
  // while with nothing pending it is a rule. The rule test also precedes the list test, since "- -
  // -" would parse as a list marker too.
  std::size_t step(std::size_t i) {
    const std::string& line = lines_[i];
    if (is_blank(line)) {
      flush();
      return i + 1;
    }
    // Deep indentation means code only when no paragraph is open; otherwise the line continues
    // that paragraph.
    if (leading_spaces(line) >= 4) {
      if (!pending_.empty()) {
        pending_.push_back(line);
        return i + 1;
      }
      return indented_code(i);
    }
    const std::string_view content = content_of(line);
    char mark = 0;
    if (!pending_.empty() && is_setext_underline(content, &mark)) {
      FlowParagraph h = paragraph_of(FlowParagraphKind::Heading,
                                     read_markdown_inlines(join_paragraph_lines(pending_), FlowFormat{}, depth_));
      h.heading_level = mark == '=' ? 1 : 2;
      // Cleared rather than flushed, because the pending text has just become the heading.
      pending_.clear();
      out_.push_back(std::move(h));
      return i + 1;
    }
    if (auto heading = parse_atx_heading(content)) {
      flush();
      FlowParagraph h = paragraph_of(FlowParagraphKind::Heading, read_markdown_inlines(heading->second, FlowFormat{}, depth_));
      h.heading_level = heading->first;
      out_.push_back(std::move(h));
      return i + 1;
    }
    if (is_thematic_break_line(content)) {
      flush();
      FlowParagraph rule;
      rule.kind = FlowParagraphKind::Rule;
      out_.push_back(std::move(rule));
      return i + 1;
    }
    if (auto fence = parse_code_fence(content)) {
      flush();
      return fenced_code(i, fence->first, fence->second);
    }
    if (content.starts_with('>')) {
      flush();
      return quote(i);
    }
    // A table cannot start while a paragraph is open, so a row directly under text stays text.
    if (pending_.empty()) {
      if (auto end = table(i)) return *end;
    }
    // With a paragraph open, a marker that may not interrupt it falls through and is kept as
    // ordinary text.
    if (auto marker = parse_list_marker(content)) {
      if (pending_.empty() || list_item_can_interrupt_paragraph(content, marker->width, marker->ordered, marker->start)) {
        flush();
        return list(i);
      }
    }
    pending_.push_back(line);
    return i + 1;
  }

  // Removes four spaces per line, so six leading spaces leave two. Blank lines between code lines
  // become empty code lines; trailing ones are consumed but not emitted.
  std::size_t indented_code(std::size_t i) {
    std::vector<std::string> code;
    for (; i < lines_.size(); ++i) {
      const std::string& line = lines_[i];
      if (is_blank(line)) code.emplace_back();
      else if (leading_spaces(line) >= 4) code.push_back(line.substr(4));
      else break;
    }
    while (!code.empty() && code.back().empty()) code.pop_back();
    for (const std::string& l : code) out_.push_back(code_line_paragraph(l));
    return i;
  }

  // The closing fence needs the opening character, at least as long a run, an indent of at most
  // three and nothing but whitespace after it. A fence opened with four characters therefore keeps
  // a line of three as code. Without a closing fence, the code runs to the end of lines_.
  std::size_t fenced_code(std::size_t i, char ch, std::size_t run) {
    const std::size_t indent = leading_spaces(lines_[i]);
    for (++i; i < lines_.size(); ++i) {
      const std::string& line = lines_[i];
      if (leading_spaces(line) <= 3) {
        const std::string_view content = content_of(line);
        std::size_t n = 0;
        while (n < content.size() && content[n] == ch) ++n;
        if (n >= run && is_blank(content.substr(n))) return i + 1;
      }
      // Strips no more than the opening fence's own indent: with a fence indented by 2, a line
      // indented by 1 loses 1 and a line indented by 5 keeps 3.
      const std::size_t remove = std::min(indent, leading_spaces(line));
      out_.push_back(code_line_paragraph(std::string_view(line).substr(remove)));
    }
    return i;
  }

  std::size_t quote(std::size_t i) {
    std::vector<std::string> collected;
    for (; i < lines_.size(); ++i) {
      const std::string& line = lines_[i];
      const std::string_view content = content_of(line);
      if (leading_spaces(line) <= 3 && content.starts_with('>')) {
        std::string_view rest = content.substr(1);
        if (rest.starts_with(' ')) rest.remove_prefix(1);
        collected.emplace_back(rest);
        continue;
      }
      // A line without '>' still joins the quote when it merely continues a paragraph: "> a"
      // followed by "b" collects both. After a blank quoted line there is no paragraph to
      // continue, so the quote ends.
      if (is_blank(line) || interrupts_paragraph(line) || (!collected.empty() && is_blank(collected.back()))) break;
      collected.push_back(line);
    }
    // Caps the recursion. At the limit the collected lines become one literal quote paragraph
    // instead of being parsed again.
    if (depth_ < kMarkdownMaxDepth) {
      for (FlowBlock& b : read_markdown_blocks(collected, depth_ + 1, list_level_)) {
        // Headings, code and rules inside the quote keep their own kind.
        if (FlowParagraph* p = b.paragraph(); p && p->kind == FlowParagraphKind::Normal) p->kind = FlowParagraphKind::Quote;
        out_.push_back(std::move(b));
      }
    } else {
      out_.push_back(plain_paragraph(FlowParagraphKind::Quote, join_spaces(collected)));
    }
    return i;
  }

  // Needs a '|' in the first line and a delimiter row below it with the same number of columns. On
  // nullopt nothing has been consumed or emitted, so step can go on testing the line.
  std::optional<std::size_t> table(std::size_t i) {
    const std::string_view content = content_of(lines_[i]);
    if (content.find('|') == std::string_view::npos || i + 1 >= lines_.size()) return std::nullopt;
    std::vector<std::string> header = split_table_row(word::trim_whitespace(content));
    auto aligns = parse_delimiter_row(word::trim_whitespace(lines_[i + 1]));
    if (!aligns || aligns->size() != header.size()) return std::nullopt;
    // A document row holds at most 63 cells: the columns past them are
    // left out here, before every body row is padded to the header's width.
    if (header.size() > kMarkdownMaxColumns) {
      header.resize(kMarkdownMaxColumns);
      aligns->resize(kMarkdownMaxColumns);
    }
    FlowTable t;
    t.rows.push_back(markdown_cells(header, *aligns, true, depth_));
    std::size_t k = i + 2;
    for (; k < lines_.size(); ++k) {
      const std::string& line = lines_[k];
      if (is_blank(line) || line.find('|') == std::string::npos || interrupts_paragraph(line)) break;
      // The header row counts towards the limit. Stopping here instead would hand the surplus rows
      // back to step, to be read as new blocks.
      if (t.rows.size() >= kMarkdownMaxTableRows) continue;  // read past, left out
      std::vector<std::string> cells = split_table_row(word::trim_whitespace(content_of(line)));
      // Pads short rows with empty cells and cuts long ones, so body rows match the header's
      // width.
      cells.resize(header.size());
      t.rows.push_back(markdown_cells(cells, *aligns, false, depth_));
    }
    out_.push_back(std::move(t));
    return k;
  }

  // Not owned: the caller's lines must outlive the parser.
  std::span<const std::string> lines_;
  // Counts nested quotes and list items together, whereas list_level_ rises for list items alone.
  std::uint32_t depth_;
  std::uint8_t list_level_;
  // Lines of the open paragraph, kept untrimmed because trailing spaces mark hard breaks in
  // join_paragraph_lines.
  std::vector<std::string> pending_;
  FlowBlocks out_;
};

// A change of marker character starts a new list: "-" then "*", or "1." then "1)".
bool same_list(const ListMarker& a, const ListMarker& b) { return a.ordered == b.ordered && a.marker == b.marker; }

// The item line's marker when the line starts an item of the list.
std::optional<ListMarker> item_marker(std::string_view line, const ListMarker& first) {
  if (leading_spaces(line) > 3) return std::nullopt;
  auto m = parse_list_marker(content_of(line));
  if (!m || !same_list(*m, first)) return std::nullopt;
  return m;
}

// The caller must have checked that line i holds a marker, as the result is dereferenced
// unchecked. Just the first item's number is kept as the start; the numbers of later items are not
// used.
std::size_t BlockParser::list(std::size_t i) {
  const ListMarker first = *parse_list_marker(content_of(lines_[i]));
  FlowList data;
  data.start = first.start;
  data.level = list_level_;
  data.ordered = first.ordered;
  // Markdown counts 1, 2, 3 at every depth.
  if (data.ordered) data.format = word::NumFormat::Decimal;
  while (i < lines_.size()) {
    const std::string& line = lines_[i];
    const auto marker = item_marker(line, first);
    if (!marker) break;
    const std::size_t column = leading_spaces(line);
    const std::string_view after = std::string_view(line).substr(column + marker->width);
    std::vector<std::string> item;
    // Column where the item's text begins; later lines indented at least this far belong to the
    // item and lose that many characters. For "  10. x" it is 2 + 3 + 1 = 6.
    std::size_t content_column = 0;
    if (is_blank(after)) {
      item.emplace_back();
      content_column = column + marker->width + 1;
    } else {
      const std::size_t n = leading_spaces(after);
      // Five or more spaces mean the item opens with indented code. Dropping one space leaves at
      // least four, which the nested parser recognises as code.
      if (n >= 5) {
        item.emplace_back(after.substr(1));
        content_column = column + marker->width + 1;
      } else {
        item.emplace_back(after.substr(n));
        content_column = column + marker->width + n;
      }
    }
    for (++i; i < lines_.size(); ++i) {
      const std::string& next = lines_[i];
      // Kept for now, since an indented line or another item may follow. Blank lines left at the
      // item's end are popped after the loop.
      if (is_blank(next)) {
        item.emplace_back();
        continue;
      }
      if (leading_spaces(next) >= content_column) {
        item.push_back(next.substr(content_column));
        continue;
      }
      // Unindented text continues the item unless a blank line came before it. A list marker ends
      // the item here, and the outer loop then decides whether it belongs to the same list.
      if (is_blank(item.back()) || interrupts_paragraph(next) || parse_list_marker(content_of(next))) break;
      item.emplace_back(content_of(next));
    }
    while (item.size() > 1 && is_blank(item.back())) item.pop_back();
    FlowBlocks blocks;
    if (depth_ < kMarkdownMaxDepth) {
      // The nested level stops at 8: level 0 gives 1, while 7 and 8 both give 8.
      blocks = read_markdown_blocks(item, depth_ + 1, static_cast<std::uint8_t>(std::min<unsigned>(list_level_, 7) + 1));
    } else {
      blocks.push_back(plain_paragraph(FlowParagraphKind::Normal, join_spaces(item)));
    }
    // An item with no content still needs a paragraph to carry its marker.
    if (blocks.empty()) {
      FlowParagraph empty;
      empty.list = data;
      out_.push_back(std::move(empty));
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      FlowParagraph* p = blocks[b].paragraph();
      if (!p) {
        out_.push_back(std::move(blocks[b]));
        continue;
      }
      // This paragraph already belongs to a nested list and keeps its own level. If it comes
      // first, as in "- - a", an empty paragraph is added before it to show the outer item's
      // marker.
      if (p->list) {
        if (b == 0) {
          FlowParagraph empty;
          empty.list = data;
          out_.push_back(std::move(empty));
        }
        out_.push_back(std::move(blocks[b]));
        continue;
      }
      // Further paragraphs of an item are merged into its list paragraph after a newline, because
      // a paragraph of their own with list data would count as another item. "- a", a blank line
      // and "  b" give one item holding "a", a newline and "b".
      if (b > 0 && !out_.empty()) {
        FlowParagraph* last = out_.back().paragraph();
        if (last && last->list && last->list->level == data.level) {
          FlowParagraph::push_text(last->inlines, "\n", FlowFormat{});
          for (FlowInline& inl : p->inlines) last->inlines.push_back(std::move(inl));
          continue;
        }
      }
      p->list = data;
      out_.push_back(std::move(blocks[b]));
    }
  }
  return i;
}

}  // namespace

// Takes content without its indent and returns the level and the text. The '#' run must be
// followed by a space, a tab or the end, so "#tag" is no heading.
std::optional<std::pair<std::uint8_t, std::string>> parse_atx_heading(std::string_view content) {
  std::size_t n = 0;
  while (n < content.size() && content[n] == '#') ++n;
  if (n == 0 || n > 6) return std::nullopt;
  if (n < content.size() && content[n] != ' ' && content[n] != '\t') return std::nullopt;
  std::string_view text = word::trim_whitespace(content.substr(n));
  // Covers an empty heading and one made up of a closing run alone, such as "### ###"; the loop
  // below would leave those '#' in the text.
  if (text.find_first_not_of('#') == std::string_view::npos) {
    text = {};
  } else {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '#') --end;
    // A closing run is dropped only after a space: "## Title ##" gives "Title", while "# C#" keeps
    // "C#".
    if (end < text.size() && end > 0 && text[end - 1] == ' ') text = trim_end(text.substr(0, end));
  }
  return std::pair{static_cast<std::uint8_t>(n), std::string(text)};
}

std::optional<std::pair<char, std::size_t>> parse_code_fence(std::string_view content) {
  if (content.empty() || (content[0] != '`' && content[0] != '~')) return std::nullopt;
  const char ch = content[0];
  std::size_t n = 0;
  while (n < content.size() && content[n] == ch) ++n;
  if (n < 3) return std::nullopt;
  // A backtick later in the line means inline code rather than a fence. Tilde fences have no such
  // limit.
  if (ch == '`' && content.find('`', n) != std::string_view::npos) return std::nullopt;
  return std::pair{ch, n};
}

// The width covers the marker without the space after it: "12. x" gives width 3 and start 12. A
// space or the end of the line must follow, which rules out "-x" and "1.5".
std::optional<ListMarker> parse_list_marker(std::string_view content) {
  ListMarker m;
  if (!content.empty() && (content[0] == '*' || content[0] == '+' || content[0] == '-')) {
    m.width = 1;
    m.marker = content[0];
  } else {
    std::size_t digits = 0;
    std::uint32_t value = 0;
    while (digits < content.size() && content[digits] >= '0' && content[digits] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(content[digits] - '0');
      // Nine digits at most, so the value cannot overflow 32 bits.
      if (++digits > 9) return std::nullopt;
    }
    if (digits == 0 || digits >= content.size() || (content[digits] != '.' && content[digits] != ')'))
      return std::nullopt;
    m.width = digits + 1;
    m.marker = content[digits];
    m.start = value;
    m.ordered = true;
  }
  if (m.width < content.size() && content[m.width] != ' ') return std::nullopt;
  return m;
}

// Blanks between the marks are ignored, so "* * *" counts three, but mixed marks such as "*-*"
// fail.
bool is_thematic_break_line(std::string_view content) {
  char mark = 0;
  std::size_t count = 0;
  for (char c : content) {
    if (c == ' ' || c == '\t') continue;
    if (c != '*' && c != '-' && c != '_') return false;
    if (mark && c != mark) return false;
    mark = c;
    ++count;
  }
  return count >= 3;
}

// Quotes, tables and list items use this to decide where a continuation ends, so it should stay in
// step with the tests in BlockParser::step. A line indented by four or more returns false because
// it cannot open code inside a paragraph.
bool interrupts_paragraph(std::string_view line) {
  if (leading_spaces(line) >= 4 || is_blank(line)) return false;
  const std::string_view content = content_of(line);
  if (parse_atx_heading(content) || is_thematic_break_line(content) || parse_code_fence(content) ||
      content.starts_with('>'))
    return true;
  if (auto m = parse_list_marker(content)) return list_item_can_interrupt_paragraph(content, m->width, m->ordered, m->start);
  return false;
}

// Two trailing spaces or one trailing backslash make a hard break, written as a newline; other
// line ends become a space. "\\\\" at the end is an escaped backslash, so it does not break. On
// the last line neither has an effect, and a backslash there stays in the text.
std::string join_paragraph_lines(std::span<const std::string> lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view content = content_of(lines[i]);
    if (i + 1 == lines.size()) {
      out += trim_end(content);
    } else if (content.ends_with("  ")) {
      out += trim_end(content);
      out += '\n';
    } else if (content.ends_with('\\') && !content.ends_with("\\\\")) {
      out += content.substr(0, content.size() - 1);
      out += '\n';
    } else {
      out += trim_end(content);
      out += ' ';
    }
  }
  return out;
}

FlowBlocks read_markdown_blocks(std::span<const std::string> lines, std::uint32_t depth, std::uint8_t list_level) {
  BlockParser parser(lines, depth, list_level);
  return parser.run();
}

FlowDocument read_markdown_flow(std::string_view text) {
  // Left in place, the UTF-8 byte order mark would precede the first line's marker and hide, say,
  // a heading.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string> lines = markdown_source_lines(text);
  FlowDocument flow;
  flow.blocks = read_markdown_blocks(lines, 0, 0);
  // Empty or blank input still yields one empty paragraph, so callers get at least one block.
  if (flow.blocks.empty()) flow.blocks.push_back(FlowParagraph{});
  return flow;
}

word::Document read_markdown(std::string_view text) { return document_from_flow_default(read_markdown_flow(text)); }

word::Document read_markdown_with_section(std::string_view text, const SectionProps& section) {
  return document_from_flow(read_markdown_flow(text), section);
}

}  // namespace tavix::formats
