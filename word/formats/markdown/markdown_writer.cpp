/*
 * Turns the flow model into Markdown text. A document is first converted to flow blocks; the
 * Writer then walks these in order, sends each to its table, list, code or paragraph method, and
 * collects output lines that are joined at the end. Inline content passes through
 * write_markdown_inlines, which writes a hard break as a backslash and a line feed. The block
 * methods look for that pair to indent, prefix or flatten the following lines, and they escape
 * block starts before adding any prefix of their own. Numbering and indent state carries over from
 * one list item to the next.
 */
#include "word/formats/markdown/markdown_writer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/data_uri.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"
#include "word/doc/links.h"
#include "word/formats/markdown/markdown_syntax.h"

namespace tavix::formats {

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }


// One piece of inline output: either text with its format, still to be escaped, or a literal that
// is finished Markdown and is copied as it is.
struct Segment {
  std::string text;
  FlowFormat format;
  std::optional<std::string> literal;
};

bool is_md_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// White space at the edges of emphasised text is moved into segments of its own, because a marker
// next to a space does not open or close emphasis: bold " hi " becomes a plain space, bold "hi"
// and a plain space. The link stays on all three. Code is left whole, as its spaces are content.
std::vector<Segment> segments_of(const FlowInlines& inlines) {
  std::vector<Segment> out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) {
      const FlowFormat& f = t->format;
      if ((f.bold || f.italic || f.strike) && !f.code) {
        FlowFormat cleared = f;
        cleared.bold = cleared.italic = cleared.strike = false;
        const std::string_view s = t->text;
        std::size_t a = 0, b = s.size();
        while (a < b && is_md_space(s[a])) ++a;
        while (b > a && is_md_space(s[b - 1])) --b;
        // Nothing but white space: there is nothing to emphasise, so it is kept as plain text.
        if (a == b) {
          if (!s.empty()) out.push_back({std::string(s), cleared, std::nullopt});
          continue;
        }
        if (a > 0) out.push_back({std::string(s.substr(0, a)), cleared, std::nullopt});
        out.push_back({std::string(s.substr(a, b - a)), f, std::nullopt});
        if (b < s.size()) out.push_back({std::string(s.substr(b)), cleared, std::nullopt});
      } else {
        out.push_back({t->text, f, std::nullopt});
      }
    } else if (const auto* p = std::get_if<FlowPicture>(&inl)) {
      // The bytes go into the file as a "data:" address, which the reader
      // takes back; a picture without bytes can only name a file.
      std::string target;
      if (p->data) {
        target = "data:" + std::string(mime_type_for_extension(p->format)) + ";base64," + encode_base64(*p->data);
      } else {
        target = "image." + p->format;
      }
      out.push_back({{}, {}, "![" + escape_markdown_text(p->alt) + "](" + target + ")"});
    } else if (const auto* g = std::get_if<FlowGraphicText>(&inl)) {
      out.push_back({{}, {}, "![" + escape_markdown_text(g->alt) + "]()"});
    } else if (const auto* bm = std::get_if<FlowBookmark>(&inl)) {
      // anchor_id leaves no quotes or angle brackets in the name, so it cannot end the attribute
      // early.
      out.push_back({{}, {}, "<a id=\"" + anchor_id(bm->name) + "\"></a>"});
    }
  }
  return out;
}

// Each character of the text's longest backtick run, plus one.
std::size_t longest_backtick_run(std::string_view s) {
  std::size_t best = 0, run = 0;
  for (char c : s) {
    run = c == '`' ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// Code is written as its plain text, which has no place for a picture: a
// code paragraph holding one is written as an ordinary paragraph instead,
// so that the picture is not lost.
bool written_as_code(const FlowParagraph& p) {
  if (p.kind != FlowParagraphKind::Code) return false;
  return std::none_of(p.inlines.begin(), p.inlines.end(),
                      [](const FlowInline& inl) { return std::holds_alternative<FlowPicture>(inl); });
}

// Collects the output line by line. A block ends by adding an empty line, which separates it from
// the next one; list items add it only after the last item of their list.
struct Writer {
  std::vector<std::string> lines;
  // The last number given at each level from 0 to 8. Zero means that the level has no item yet, so
  // its next item takes the list's start number.
  std::array<std::uint32_t, 9> counters{};
  // Whether the current top-level list is ordered; a change of kind there starts the numbering
  // again.
  bool remembered_ordered = false;
  bool last_item_empty = false;

  void paragraph(const FlowParagraph& p) {
    const std::string inner = write_markdown_inlines(p.inlines, false);
    switch (p.kind) {
      case FlowParagraphKind::Heading:
        // A heading is a single line, so hard breaks become spaces. A level outside 1 to 6 is
        // brought to the nearer end.
        lines.push_back(std::string(std::clamp<unsigned>(p.heading_level, 1, 6), '#') + " " +
                        replace_all_text(inner, "\\\n", " "));
        break;
      case FlowParagraphKind::Title: lines.push_back("# " + replace_all_text(inner, "\\\n", " ")); break;
      case FlowParagraphKind::Quote:
        // Each line after a hard break gets its own "> ". The escaping has to come first, or it
        // would put a backslash before the added ">".
        lines.push_back("> " + replace_all_text(escape_block_starts(inner), "\\\n", "\\\n> "));
        break;
      case FlowParagraphKind::Rule: lines.push_back("---"); break;
      default: {
        // White space that ends a paragraph is dropped on reading: it is not
        // written, so that what is read back writes the same again.
        std::string line = escape_block_starts(inner);
        line.resize(word::trim_end_whitespace(line).size());
        // Returning here also skips the separating empty line, so an empty paragraph leaves no
        // trace.
        if (line.empty()) return;
        lines.push_back(std::move(line));
      }
    }
    lines.emplace_back();
  }

  std::size_t last_level = 0;
  std::size_t last_text_column = 0;  // where the last item's text starts

  void list_item(const FlowParagraph& p, bool previous_was_list, bool next_is_list) {
    // The rest of an item after a page break: a paragraph of that item,
    // under its text.
    if (p.list->continued && previous_was_list && !written_as_code(p)) {
      const std::string under(last_text_column, ' ');
      std::string text =
          replace_all_text(escape_block_starts(write_markdown_inlines(p.inlines, false)), "\\\n", "\\\n" + under);
      std::string line = under + text;
      line.resize(word::trim_end_whitespace(line).size());
      // Trimming a blank text removes the indent as well, so a line no longer than the indent
      // holds nothing to write.
      if (line.size() > under.size()) {
        // Without the empty line the text would run on as part of the item's previous paragraph.
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back(std::move(line));
      }
      if (!next_is_list) lines.emplace_back();
      return;
    }
    // An item sits at most one level below the item before it (none before
    // it: at the top): deeper, its indent would read as code, not an item.
    const std::size_t level =
        std::min<std::size_t>(p.list->level, previous_was_list ? std::min<std::size_t>(last_level + 1, 8) : 0);
    last_level = level;
    const bool ordered = p.list->ordered;
    // Any other block in between ends the list, so the numbering starts afresh.
    if (!previous_was_list) {
      counters.fill(0);
      if (level == 0) remembered_ordered = ordered;
    } else if (level == 0 && ordered != remembered_ordered) {
      counters.fill(0);
      remembered_ordered = ordered;
    }
    // The first item of a level, or one marked as a restart, takes the start number, with 0 read
    // as 1; later ones count up, so a start of 3 gives 3, 4, 5. The count stops at its maximum,
    // since wrapping to 0 would mark the level as unused.
    if (counters[level] == 0 || p.list->restart) counters[level] = p.list->start == 0 ? 1 : p.list->start;
    else if (counters[level] != 0xFFFFFFFFu) ++counters[level];
    // A sublist under the next parent item must not continue the numbers of the one before.
    for (std::size_t k = level + 1; k < 9; ++k) counters[k] = 0;
    const std::string marker = ordered ? std::to_string(counters[level]) + "." : "-";
    const std::string indent(4 * level, ' ');
    // Lines after a hard break line up with the item's text to stay in the item: at level 1 with
    // the marker "10." that is 4 + 3 + 1 = 8 columns.
    const std::string continuation(indent.size() + marker.size() + 1, ' ');
    last_text_column = continuation.size();
    std::string text;
    // Code in a list stays on the item's own line as a code span instead of opening a fenced
    // block.
    if (written_as_code(p)) {
      text = code_span(FlowParagraph::plain_text(p.inlines));
    } else {
      text = replace_all_text(escape_block_starts(write_markdown_inlines(p.inlines, false)), "\\\n", "\\\n" + continuation);
      // A bullet's own dash counts towards a rule, so marker and text are tested together.
      if (is_thematic_break(marker + " " + text)) text = "\\" + text;
    }
    std::string line = indent + marker + " " + text;
    line.resize(word::trim_end_whitespace(line).size());
    // A marker alone right under an item's text would read as that text's
    // heading underline: a blank line before it keeps it an empty item.
    const bool empty = line.size() == indent.size() + marker.size();
    if (empty && previous_was_list && !last_item_empty) lines.emplace_back();
    last_item_empty = empty;
    lines.push_back(std::move(line));
    if (!next_is_list) lines.emplace_back();
  }

  // Puts a run of neighbouring code paragraphs into one fenced block, one line each, and leaves i
  // at the first block not taken. The block at i must be written as code on entry: otherwise i
  // does not move and the caller's loop would not end.
  void code_block(const FlowBlocks& blocks, std::size_t& i) {
    std::vector<std::string> code;
    std::size_t most = 0;
    while (i < blocks.size()) {
      const FlowParagraph* p = blocks[i].paragraph();
      if (!p || p->list || !written_as_code(*p)) break;
      code.push_back(FlowParagraph::plain_text(p->inlines));
      // Counts all backticks of the line, which is at least the length of its longest run.
      most = std::max<std::size_t>(most, static_cast<std::size_t>(std::count(code.back().begin(), code.back().end(), '`')));
      ++i;
    }
    // A line holding four backticks gives a fence of five; the length is kept between 3 and 64.
    const std::string fence(std::clamp<std::size_t>(most + 1, 3, 64), '`');
    lines.push_back(fence);
    for (std::string& l : code) lines.push_back(std::move(l));
    lines.push_back(fence);
    lines.emplace_back();
  }

  void table(const FlowTable& t) {
    if (t.rows.empty()) {
      lines.emplace_back();
      return;
    }
    // The widest row sets the width, a merged cell counting once for each column it spans;
    // narrower rows are filled up with empty cells.
    std::size_t columns = 1;
    for (const FlowRow& row : t.rows) {
      std::size_t sum = 0;
      for (const FlowCell& c : row) sum += effective_colspan(c.colspan);
      columns = std::max(columns, sum);
    }
    // The first row always becomes the header, since a pipe table needs one above its delimiter
    // row.
    lines.push_back("| " + join_with(table_row_cell_texts(t.rows[0], columns), " | ") + " |");
    std::vector<std::string> aligns;
    for (const FlowCell& c : t.rows[0]) {
      std::optional<Align> align;
      // The column takes the alignment of the first paragraph in its header cell; the rows below
      // have no say.
      for (const FlowBlock& b : c.blocks) {
        if (const FlowParagraph* p = b.paragraph()) {
          align = p->align;
          break;
        }
      }
      aligns.push_back(align == Align::Right ? "---:" : (align == Align::Center ? ":---:" : "---"));
      // A header cell spanning 3 columns adds two plain entries, which keeps later alignments
      // under their own columns.
      for (std::uint32_t k = 1; k < effective_colspan(c.colspan); ++k) aligns.push_back("---");
    }
    aligns.resize(columns, "---");
    lines.push_back("| " + join_with(aligns, " | ") + " |");
    for (std::size_t r = 1; r < t.rows.size(); ++r) {
      lines.push_back("| " + join_with(table_row_cell_texts(t.rows[r], columns), " | ") + " |");
    }
    lines.emplace_back();
  }

  void blocks(const FlowBlocks& list) {
    std::size_t i = 0;
    while (i < list.size()) {
      const FlowBlock& b = list[i];
      if (const FlowTable* t = b.table()) {
        table(*t);
        ++i;
        continue;
      }
      const FlowParagraph& p = *b.paragraph();
      if (p.list) {
        // Only directly neighbouring list paragraphs form one list; these two flags decide the
        // numbering reset, the deepest level allowed and the closing empty line.
        const bool prev = i > 0 && list[i - 1].paragraph() && list[i - 1].paragraph()->list;
        const bool next = i + 1 < list.size() && list[i + 1].paragraph() && list[i + 1].paragraph()->list;
        list_item(p, prev, next);
        ++i;
      } else if (written_as_code(p)) {
        // This call moves i past the whole run itself, so there is no increment here.
        code_block(list, i);
      } else {
        paragraph(p);
        ++i;
      }
    }
  }
};

}  // namespace

std::string escape_markdown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  // Going byte by byte leaves UTF-8 intact, since the bytes tested are ASCII and do not occur
  // inside a multi-byte character.
  for (char c : text) {
    if (c == '\x0C' || c == '\x0E') continue;
    // "^" and "~" too: the reader takes pandoc's superscripts and subscripts.
    if (std::string_view("&*<>[\\]^_`|~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// True for three or more of one mark with only spaces and tabs between: "* * *" is a rule, while
// "--" and "**-" are not.
bool is_thematic_break(std::string_view text) {
  char mark = 0;
  std::size_t count = 0;
  for (char c : text) {
    if (is_space_or_tab(c)) continue;
    if (c != '*' && c != '-' && c != '_') return false;
    if (mark && c != mark) return false;
    mark = c;
    ++count;
  }
  return count >= 3;
}

namespace {

// Escapes one line whose start would read as block syntax. Leading white space is cut to three
// columns, as four would make indented code; a tab counts as four, so a tab before "x" gives three
// spaces and "x".
std::string escape_piece(std::string_view piece) {
  std::size_t i = 0, width = 0;
  bool tab = false;
  while (i < piece.size() && is_space_or_tab(piece[i])) {
    width += piece[i] == '\t' ? 4 : 1;
    tab |= piece[i] == '\t';
    ++i;
  }
  const std::string indent(std::min<std::size_t>(width, 3), ' ');
  const std::string_view rest = piece.substr(i);
  bool needs = false;
  if (!rest.empty()) {
    std::string_view trimmed = rest;
    while (!trimmed.empty() && is_space_or_tab(trimmed.back())) trimmed.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    // Lines of dashes or starting with "=" are included because, under a paragraph line, they
    // would turn it into a heading.
    needs = rest[0] == '#' || rest[0] == '>' || rest == "+" || rest == "-" || rest == "=" ||
            (rest.size() > 1 && (rest.starts_with("- ") || rest.starts_with("+ ") || rest.starts_with("="))) ||
            (rest[0] == '-' && !has_non_dash(trimmed)) || is_thematic_break(rest) ||
            (digits > 0 && is_ordered_marker_end(rest.substr(digits)));
  }
  if (needs) {
    if (is_digit(rest[0])) {
      // The backslash goes before the mark and not the number, as it escapes only punctuation:
      // "12. x" becomes "12\. x".
      const std::size_t at = rest.find_first_of(".)");
      return indent + std::string(rest.substr(0, at)) + "\\" + std::string(rest.substr(at));
    }
    return indent + "\\" + std::string(rest);
  }
  if (width > 3 || tab) return indent + std::string(rest);
  return std::string(piece);
}

}  // namespace

// Each line of the text, between its hard line breaks, escaped on its own.
std::string escape_block_starts(std::string_view text) {
  return join_with(map_separated_pieces(text, "\\\n", [](std::string line) { return escape_piece(line); }), "\\\n");
}

std::string code_span(std::string_view text) {
  if (text.empty()) return "``";
  // One backtick more than the longest run inside, so that nothing in the text can close the span.
  const std::string fence(longest_backtick_run(text) + 1, '`');
  const bool all_space = word::trim_whitespace(text).empty();
  // Readers strip one space from each end when both ends have one, so such text gets an extra pair
  // to lose. Text of spaces only is not stripped and needs none. A backtick at an edge would
  // otherwise merge with the fence.
  const bool pad = text.front() == '`' || text.back() == '`' ||
                   (text.front() == ' ' && text.back() == ' ' && !all_space);
  return fence + (pad ? " " : "") + std::string(text) + (pad ? " " : "") + fence;
}

std::string link_destination(std::string_view target) {
  // Spaces and parentheses would end or confuse a bare destination, so these targets go in angle
  // brackets, without the characters that cannot stand there: "a b" becomes "<a b>".
  if (target.find_first_of(" ()<>") == std::string_view::npos) return std::string(target);
  std::string out = "<";
  for (char c : target) {
    if (c != '\n' && c != '<' && c != '>') out += c;
  }
  return out + ">";
}

// Keeps letters and digits of any script and "-", ".", ":", "_"; everything else, malformed bytes
// included, is dropped: "My mark 1" becomes "Mymark1".
std::string anchor_id(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto d = utf8::decode(name, i);
    if (d.valid && (u_isalnum(static_cast<UChar32>(d.code)) || d.code == '-' || d.code == '.' || d.code == ':' ||
                    d.code == '_')) {
      out.append(name, i, d.length);
    }
    i += d.length;
  }
  return out;
}

// Walks the segments with a stack of open emphasis markers, innermost last, inside at most one
// open link. Bold "a" followed by bold italic "b" gives "**a*b***": the bold stays open, the
// italic is opened within it, and both are closed at the end in reverse order.
std::string write_markdown_inlines(const FlowInlines& raw, bool in_table) {
  // Has to live as long as the reference below, which may point into it.
  FlowInlines storage;
  const FlowInlines& inlines = normalize_inlines(raw, storage);
  std::string out;
  std::vector<std::string_view> open;
  std::optional<std::string> link;
  const auto close_markers_from = [&](std::size_t k) {
    while (open.size() > k) {
      out += open.back();
      open.pop_back();
    }
  };
  const auto close_link = [&] {
    if (link) {
      out += "](" + link_destination(*link) + ")";
      link.reset();
    }
  };
  for (const Segment& s : segments_of(inlines)) {
    std::optional<std::string> wanted;
    // Text whose link target is not allowed is still written, only without the link.
    if (!s.literal && s.format.link && word::is_allowed_link_target(*s.format.link)) wanted = s.format.link;
    // Emphasis is nested inside the link, so the markers are closed before the link changes. A
    // picture or anchor ends the link too; linked text after it opens a new one.
    if (wanted != link || s.literal) {
      close_markers_from(0);
      close_link();
      if (s.literal) {
        out += *s.literal;
        continue;
      }
      if (wanted) {
        out += '[';
        link = wanted;
      }
    }
    std::vector<std::string_view> want;
    if (s.format.bold) want.push_back("**");
    if (s.format.italic) want.push_back("*");
    if (s.format.strike) want.push_back("~~");
    // Counts the outermost markers that can stay open. From the first unwanted one on all are
    // closed, even those still wanted, because markers must nest: going from bold italic to italic
    // closes both, and the loop below opens "*" again.
    std::size_t k = 0;
    while (k < open.size() && std::find(want.begin(), want.end(), open[k]) != want.end()) ++k;
    close_markers_from(k);
    for (std::string_view m : want) {
      if (std::find(open.begin(), open.end(), m) == open.end()) {
        out += m;
        open.push_back(m);
      }
    }
    if (s.format.code) {
      // A row is cut into cells before its code spans are read, so a "|" needs its backslash even
      // inside code.
      out += code_span(in_table ? replace_all_text(s.text, "|", "\\|") : s.text);
    } else {
      // The escaping comes first, or it would double the backslash that marks the hard break.
      out += replace_all_text(replace_all_text(escape_markdown_text(s.text), "\n", "\\\n"), "\t", "    ");
    }
  }
  close_markers_from(0);
  close_link();
  return out;
}

namespace {

// The non-empty texts joined with single spaces.
std::string join_non_empty(const std::vector<std::string>& texts) {
  // Dropping empty texts avoids doubled spaces where a cell has no content.
  std::vector<std::string> kept;
  for (const std::string& t : texts)
    if (!t.empty()) kept.push_back(t);
  return join_with(kept, " ");
}

// The cell text of a table inside a cell: its cells' paragraphs, pictures
// and all, one after the other. Paragraphs are written as cell inlines,
// escaped as any cell text.
std::string nested_table_text(const FlowTable& table) {
  return join_non_empty(table_cell_texts(table.rows, [](const FlowCell& cell) {
    if (cell.continuation) return std::string();
    std::vector<std::string> parts;
    for (const FlowBlock& b : cell.blocks) {
      const FlowParagraph* p = b.paragraph();
      // Tables inside this cell are flattened the same way by recursion; hard breaks become
      // spaces, so the whole nested table reads as one run of text.
      parts.push_back(replace_hard_breaks(p ? write_markdown_inlines(p->inlines, true) : nested_table_text(*b.table()), " "));
    }
    return join_non_empty(parts);
  }));
}

}  // namespace

// Gives one text per column. A continuation cell is empty, and a cell spanning 3 columns gives its
// text and two empty entries, so later cells stay in their columns; the final resize brings the
// row to the table's width.
std::vector<std::string> table_row_cell_texts(const FlowRow& cells, std::size_t columns) {
  std::vector<std::string> out;
  for (const FlowCell& cell : cells) {
    if (cell.continuation) {
      out.emplace_back();
    } else {
      std::vector<std::string> parts;
      for (const FlowBlock& b : cell.blocks) {
        if (const FlowParagraph* p = b.paragraph()) {
          parts.push_back(replace_hard_breaks(write_markdown_inlines(p->inlines, true), "<br>"));
        } else {
          parts.push_back(nested_table_text(*b.table()));
        }
      }
      std::string text = join_with(parts, "<br>");
      // A table row must stay on one line, and code spans can still hold line feeds at this point.
      std::replace(text.begin(), text.end(), '\n', ' ');
      out.push_back(std::move(text));
    }
    for (std::uint32_t k = 1; k < effective_colspan(cell.colspan); ++k) out.emplace_back();
  }
  out.resize(columns);
  return out;
}

// The text ends in exactly one line feed, whatever empty lines the last block left; no blocks at
// all give a single line feed.
std::string write_markdown_blocks(const FlowBlocks& blocks) {
  Writer w;
  w.blocks(blocks);
  std::string text = join_with(w.lines, "\n");
  while (text.ends_with("\n\n")) text.pop_back();
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

std::string write_markdown(const word::Document& document) {
  return write_markdown_blocks(flow_from_document(document, false).blocks);
}

}  // namespace tavix::formats
