/*
 * Turns a flow document into LaTeX source. write_latex_flow writes the title and then the body
 * through one LatexWriter, whose flags record the packages the markup needs; the preamble is put
 * together afterwards, so the body has to be complete before the packages are chosen.
 * write_latex_blocks walks the blocks, keeps the stack of open lists and hands on paragraphs, code
 * groups and tables, while running text goes through write_latex_inlines and the escapers. A table
 * cell runs write_latex_blocks again with a writer of its own, so blocks and tables call each
 * other down to a fixed depth.
 */
#include "word/formats/latex/latex_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/text/utf8.h"
#include "word/doc/math_latex.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/formats/markdown/markdown_syntax.h"
#include "word/doc/links.h"

namespace tavix::formats {

namespace {

constexpr std::string_view kLF = "\n";

// Tab and line feed fall in this range too, so a caller that wants them has to test for them
// first.
bool is_c0_or_c1(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string trim_copy(std::string_view s) { return std::string(word::trim_whitespace(s)); }

std::string trim_end_copy(std::string_view s) { return std::string(word::trim_end_whitespace(s)); }

// The paragraph separator of the writer: a blank line in the body,
// "\par" in a table cell.
std::string_view separator(const LatexWriter& w) { return w.in_table_cell ? "\\par\n" : "\n\n"; }

// Code lines lose their control characters but the tab.
std::string strip_controls_keep_tab(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode_or_replacement(text, i);
    if (!is_c0_or_c1(d.code) || d.code == U'\t') out.append(text, i, d.length);
    i += d.length;
  }
  return out;
}

bool is_list_item(const FlowParagraph& p) { return p.list.has_value(); }

// The indent comes from the depth before the push: an outer list starts in column 0, one inside it
// in column 2. `stack` holds the open environments, outermost first.
void open_list(LatexWriter& w, std::vector<bool>& stack, bool ordered) {
  w.output.append(stack.size() * 2, ' ');
  w.output += ordered ? "\\begin{enumerate}\n" : "\\begin{itemize}\n";
  stack.push_back(ordered);
}

// The stack must not be empty. The pop comes before the indent, which puts \end in the column of
// its \begin.
void close_list_level(LatexWriter& w, std::vector<bool>& stack) {
  const bool ordered = stack.back();
  stack.pop_back();
  w.output.append(stack.size() * 2, ' ');
  w.output += ordered ? "\\end{enumerate}\n" : "\\end{itemize}\n";
  if (stack.empty() && !w.in_table_cell) w.output += kLF;
}

void close_all_lists(LatexWriter& w, std::vector<bool>& stack) {
  while (!stack.empty()) close_list_level(w, stack);
}

std::string wrap(std::string_view command, std::string inner) {
  std::string out(command);
  out += '{';
  out += inner;
  out += '}';
  return out;
}

// The order of the tests is the nesting: code ends up innermost and the link outermost. An empty
// result returns early, before an empty command is written or a package flag set.
std::string text_run(LatexWriter& w, const FlowText& run) {
  const FlowFormat& f = run.format;
  // Blanks in code become U+00A0, which the escaper writes as "~"; LaTeX would collapse ordinary
  // blanks in a row into one.
  std::string escaped =
      escape_latex_text(f.code ? word::replace_all_with_char(run.text, " ", 0xA0) : std::string_view(run.text));
  if (escaped.empty()) return {};
  if (f.code) escaped = wrap("\\texttt", std::move(escaped));
  // With both flags set, only the superscript is written.
  if (f.superscript) escaped = wrap("\\textsuperscript", std::move(escaped));
  else if (f.subscript) escaped = wrap("\\textsubscript", std::move(escaped));
  if (f.bold) escaped = wrap("\\textbf", std::move(escaped));
  if (f.italic) escaped = wrap("\\textit", std::move(escaped));
  if (f.underline) {
    escaped = wrap("\\uline", std::move(escaped));
    w.uses_ulem = true;
  }
  if (f.strike) {
    escaped = wrap("\\sout", std::move(escaped));
    w.uses_ulem = true;
  }
  // Black is left out as the default text colour, so it does not pull in xcolor.
  if (f.color && (f.color->r || f.color->g || f.color->b)) {
    escaped = "\\textcolor[HTML]{" + f.color->to_hex() + "}{" + escaped + "}";
    w.uses_xcolor = true;
  }
  // NaN, infinities and sizes outside 1 to 1638 leave the surrounding size in force. The second
  // number is the line distance, 1.2 times the size: 10 gives \fontsize{10}{12}. The outer braces
  // end the change with the run.
  if (f.size && std::isfinite(*f.size) && *f.size >= 1.0f && *f.size <= 1638.0f) {
    escaped = "{\\fontsize{" + latex_number(*f.size) + "}{" + latex_number(*f.size * 1.2f) + "}\\selectfont " +
              escaped + "}";
  }
  // A "#" target must pass through the same escaper as the bookmark names in write_latex_inlines,
  // or the jump would not find its anchor. A target that is neither an anchor nor allowed is
  // dropped and its text stays.
  if (f.link && !f.link->empty()) {
    if (f.link->starts_with('#')) {
      escaped = "\\hyperlink{" + escape_latex_argument(std::string_view(*f.link).substr(1)) + "}{" + escaped + "}";
    } else if (word::is_allowed_link_target(*f.link)) {
      escaped = "\\href{" + escape_latex_argument(*f.link) + "}{" + escaped + "}";
    }
  }
  return escaped;
}

// The body writes the lines unescaped in one verbatim environment. Verbatim does not work inside
// the argument of another command, and cell text may end up in \multirow or \multicolumn, so a
// cell gets escaped \texttt lines joined by "\\".
void write_code_group(LatexWriter& w, const std::vector<const FlowParagraph*>& group) {
  if (!w.in_table_cell) {
    w.output += "\\begin{verbatim}\n";
    for (const FlowParagraph* p : group) {
      w.output += strip_controls_keep_tab(replace_all_text(FlowParagraph::plain_text(p->inlines), "\\end{verbatim}",
                                                           "\\end {verbatim}"));
      w.output += kLF;
    }
    w.output += "\\end{verbatim}\n\n";
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (i) w.output += "\\\\\n";
    const std::string line = word::replace_all_with_char(FlowParagraph::plain_text(group[i]->inlines), " ", 0xA0);
    w.output += wrap("\\texttt", escape_latex_text(line));
  }
  w.output += "\\par\n";
}

void write_paragraph(LatexWriter& w, const FlowParagraph& p, std::size_t index) {
  // Comes before the tests below, so the page break of an empty paragraph or a rule still takes
  // effect.
  if (p.page_break_before && !w.in_table_cell) w.output += "\\clearpage\n\n";
  if (p.kind == FlowParagraphKind::Rule) {
    w.output += "\\noindent\\rule{\\linewidth}{0.4pt}\n\n";
    return;
  }
  // Blocks in a cell are counted from zero as well, so the index can mean the title at depth 0
  // only. The text is not written here: \maketitle prints what write_latex_flow puts into \title.
  if (w.depth == 0 && w.title_paragraph && *w.title_paragraph == index) {
    w.output += "\\maketitle\n\n";
    return;
  }
  std::string text = trim_copy(write_latex_inlines(w, p.inlines));
  if (text.empty()) return;
  if (p.kind == FlowParagraphKind::Heading) {
    if (w.in_table_cell) {
      w.output += wrap("\\textbf", std::move(text));
      w.output += "\\par\n";
      return;
    }
    // Keeps the heading on one line: the "\\" that escape_latex_text wrote for a line break
    // becomes a blank.
    text = replace_all_text(text, "\\\\\n", " ");
    // Level 0 counts as 1, and levels from 5 up share the lowest command.
    const std::uint8_t level = p.heading_level;
    const std::string_view command = level <= 1   ? "section"
                                     : level == 2 ? "subsection"
                                     : level == 3 ? "subsubsection"
                                     : level == 4 ? "paragraph"
                                                  : "subparagraph";
    w.output += "\\";
    w.output += command;
    w.output += "*{" + text + "}\n\n";
    return;
  }
  // Reached by Title paragraphs other than the one find_title chose, such as a second one or one
  // in a cell.
  if (p.kind == FlowParagraphKind::Title) {
    w.output += "\\begin{center}\n{\\LARGE " + text + "\\par}\n\\end{center}\n\n";
    return;
  }
  if (p.align == word::Align::Center) {
    w.output += "\\begin{center}\n" + text + "\n\\end{center}\n\n";
  } else if (p.align == word::Align::Right) {
    w.output += "\\begin{flushright}\n" + text + "\n\\end{flushright}\n\n";
  } else {
    w.output += text;
    w.output += separator(w);
  }
}

// A table has no paragraph, so it ends a run of quotes or code just as a list item does.
bool plain_paragraph_of_kind(const FlowBlock& b, FlowParagraphKind kind) {
  const FlowParagraph* p = b.paragraph();
  return p != nullptr && p->kind == kind && !is_list_item(*p);
}

// The first top-level paragraph of kind Title with an inline that is not an
// empty text run.
std::optional<std::size_t> find_title(const FlowDocument& flow) {
  for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
    const FlowParagraph* p = flow.blocks[i].paragraph();
    if (p == nullptr || p->kind != FlowParagraphKind::Title) continue;
    const bool content = std::any_of(p->inlines.begin(), p->inlines.end(), [](const FlowInline& inl) {
      const auto* t = std::get_if<FlowText>(&inl);
      return t == nullptr || !t->text.empty();
    });
    if (content) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string latex_number(float value) {
  const float rounded = static_cast<float>(std::round(static_cast<double>(value) * 100.0) / 100.0);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, rounded);
  return std::string(buf, r.ptr);
}

// Two pieces of state drive the special cases: the previous character, for pairs that LaTeX would
// join, and whether the current line has visible text yet.
std::string escape_latex_text(std::string_view text) {
  std::string out;
  std::optional<char32_t> previous;
  bool visible = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode_or_replacement(text, i);
    const char32_t c = d.code;
    switch (c) {
      case U'#': case U'$': case U'%': case U'&': case U'_':
        out += '\\';
        out += static_cast<char>(c);
        break;
      case U'{': out += "\\{"; break;
      case U'}': out += "\\}"; break;
      case U'\\': out += "\\textbackslash{}"; break;
      case U'~': out += "\\textasciitilde{}"; break;
      case U'^': out += "\\textasciicircum{}"; break;
      case U'`': out += "\\textasciigrave{}"; break;
      case U'<': out += "\\textless{}"; break;
      case U'>': out += "\\textgreater{}"; break;
      case U'|': out += "\\textbar{}"; break;
      case U'\t': out += "\\quad{}"; break;
      // LaTeX reports an error for "\\" where there is no line to end, so a line without visible
      // text gets an empty box first. Two breaks after "a" give "a\\" and then "\mbox{}\\".
      case U'\n': case U'\v':
        if (!visible) out += "\\mbox{}";
        out += "\\\\\n";
        break;
      // Two hyphens in a row would be set as an en dash, so "--" becomes "-{}-". Two apostrophes,
      // which would become a closing double quote, are parted the same way below.
      case U'-':
        if (previous == U'-') out += "{}";
        out += '-';
        break;
      case U'\'':
        if (previous == U'\'') out += "{}";
        out += '\'';
        break;
      // After a line break "\\[" would be read as the start of an optional length, so the bracket
      // stands in braces until the line has visible text.
      case U'[':
        out += visible ? "[" : "{[}";
        break;
      case 0xA0: out += '~'; break;
      default:
        if (!is_c0_or_c1(c)) out.append(text, i, d.length);
        break;
    }
    if (c == U'\n' || c == U'\v') visible = false;
    else if (!word::is_white_space(c)) visible = true;
    previous = c;
    i += d.length;
  }
  return out;
}

// hyperref uses this text as a target and does not print it, so it needs fewer escapes than body
// text: "a%20b" becomes "a\%20b", while "_" and "~" stay as they are.
std::string escape_latex_argument(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode_or_replacement(text, i);
    const char32_t c = d.code;
    i += d.length;
    if (is_c0_or_c1(c)) continue;
    // TeX reads "^^" as the start of a character code, so a run of carets shrinks to one.
    if (c == U'^' && out.ends_with('^')) continue;
    if (c == U'#' || c == U'%' || c == U'\\' || c == U'{' || c == U'}') out += '\\';
    utf8::append(out, c);
  }
  return out;
}

// Returns the text so that callers can trim or wrap it, but sets the package flags in `w` on the
// way.
std::string write_latex_inlines(LatexWriter& w, const FlowInlines& inlines) {
  std::string out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) {
      out += text_run(w, *t);
    } else if (const auto* pic = std::get_if<FlowPicture>(&inl)) {
      const std::string alt = trim_copy(pic->alt);
      out += "\\textit{[" + escape_latex_text(alt.empty() ? std::string("Picture") : "Picture: " + alt) + "]}";
    } else if (const auto* b = std::get_if<FlowBookmark>(&inl)) {
      out += "\\hypertarget{" + escape_latex_argument(b->name) + "}{}";
    } else if (const auto* m = std::get_if<FlowMath>(&inl)) {
      w.uses_amsmath = true;
      const std::string math = word::latex_math_from_linear(m->linear);
      if (m->display && !w.in_table_cell) out += "\n\\[ " + math + " \\]\n";
      else out += "$" + math + "$";
    }
  }
  return out;
}

// `lists` mirrors the environments open in the output. It is brought to the depth and kind a block
// needs before the block is written, and emptied at the end.
void write_latex_blocks(LatexWriter& w, const FlowBlocks& blocks) {
  std::vector<bool> lists;  // true: enumerate
  std::size_t i = 0;
  while (i < blocks.size()) {
    const FlowBlock& block = blocks[i];
    const FlowParagraph* p = block.paragraph();
    if (p == nullptr || !is_list_item(*p)) {
      close_all_lists(w, lists);
    } else {
      // Levels count from 0 and LaTeX nests a list kind four deep at most: level 2 needs three
      // open lists, level 7 gets four.
      const std::size_t wanted = std::min<std::size_t>(p->list->level, 3) + 1;
      const bool ordered = p->list->ordered;
      while (lists.size() > wanted) close_list_level(w, lists);
      // A list of the right depth but the other kind is closed here and opened anew below. A
      // numbered item of level 2 after a bullet of level 0 opens two enumerates inside the
      // itemize.
      if (lists.size() == wanted && lists.back() != ordered) close_list_level(w, lists);
      while (lists.size() < wanted) open_list(w, lists, ordered);
    }
    if (p == nullptr) {
      write_latex_table(w, *block.table());
      ++i;
      continue;
    }
    if (is_list_item(*p)) {
      if (p->page_break_before && !w.in_table_cell) w.output += "\\clearpage\n\n";
      w.output.append(lists.size() * 2, ' ');
      // The rest of an item after a page break goes on in the same item.
      w.output += (p->list->continued ? "" : "\\item ") + trim_copy(write_latex_inlines(w, p->inlines)) + "\n";
      ++i;
      continue;
    }
    if (p->kind == FlowParagraphKind::Quote || p->kind == FlowParagraphKind::Code) {
      // The current block has already passed the test of the loop below, so the group gets at
      // least one paragraph and `i` moves on.
      const FlowParagraphKind kind = p->kind;
      if (p->page_break_before && !w.in_table_cell) w.output += "\\clearpage\n\n";
      std::vector<const FlowParagraph*> group;
      while (i < blocks.size() && plain_paragraph_of_kind(blocks[i], kind)) group.push_back(blocks[i++].paragraph());
      if (kind == FlowParagraphKind::Code) {
        write_code_group(w, group);
        continue;
      }
      std::vector<std::string> texts;
      for (const FlowParagraph* q : group) texts.push_back(write_latex_inlines(w, q->inlines));
      std::string joined;
      for (std::string_view text : trimmed_nonempty_texts(texts)) {
        if (!joined.empty()) joined += w.in_table_cell ? "\\par\n" : "\n\n";
        joined += text;
      }
      w.output += "\\begin{quote}\n" + joined + "\n\\end{quote}\n\n";
      continue;
    }
    write_paragraph(w, *p, i);
    ++i;
  }
  close_all_lists(w, lists);
}

// LaTeX pads a column by 6pt on either side by default, so 12 come off: 115 becomes "p{103pt}|".
// The floor of 12 keeps a narrow column from a zero or negative width.
std::string latex_column_width_spec(float width) {
  return "p{" + latex_number(std::max(width - 12.0f, 12.0f)) + "pt}|";
}

std::string latex_column_spec(const std::vector<float>& widths) {
  std::string out;
  for (float w : widths) out += latex_column_width_spec(w);
  return out;
}

// Counts the columns, settles their widths, then writes row by row. The count is that of the
// widest row in spans and at least 1, so a table without rows does not divide by zero.
void write_latex_table(LatexWriter& parent, const FlowTable& table) {
  std::size_t columns = 0;
  for (const FlowRow& row : table.rows) {
    std::size_t sum = 0;
    for (const FlowCell& cell : row) sum += effective_colspan(cell.colspan);
    columns = std::max(columns, sum);
  }
  columns = std::clamp<std::size_t>(columns, 1, kFlowMaxColspan);
  std::vector<float> widths;
  // The given widths are used if there is one for each column and all are finite and above 1.
  // Otherwise the table width is shared out evenly, 115 each for three columns.
  const bool usable = table.widths.size() == columns &&
                      std::all_of(table.widths.begin(), table.widths.end(),
                                  [](float w) { return std::isfinite(w) && w > 1.0f; });
  if (usable) {
    widths = table.widths;
    float sum = 0;
    for (float w : widths) sum += w;
    // Widths are scaled down but not up: 200 and 260 add up to 460 and shrink to 150 and 195.
    if (sum > kLatexTableWidth)
      for (float& w : widths) w *= kLatexTableWidth / sum;
  } else {
    widths.assign(columns, kLatexTableWidth / static_cast<float>(columns));
  }
  std::string& out = parent.output;
  out += "\\noindent\\begin{tabular}{|" + latex_column_spec(widths) + "}\n\\hline\n";
  for (const FlowRow& row : table.rows) {
    if (row.empty()) continue;
    std::vector<std::string> texts;
    std::size_t column = 0;
    for (const FlowCell& cell : row) {
      const std::size_t left = columns > column ? columns - column : 0;
      const std::size_t span = std::min<std::size_t>(effective_colspan(cell.colspan), std::max<std::size_t>(left, 1));
      std::string text;
      // A continuation cell has no text but still takes its place in the row; without it the cells
      // after it would slide to the left.
      if (!cell.continuation) {
        // Cell writers reach depth 8. The cells of a table inside such a cell become escaped plain
        // text, which ends the recursion.
        if (parent.depth < kLatexMaxCellDepth) {
          LatexWriter cw;
          cw.depth = parent.depth + 1;
          cw.in_table_cell = true;
          write_latex_blocks(cw, cell.blocks);
          // The preamble is chosen from the outermost writer's flags, so what a cell used has to
          // be handed up.
          parent.uses_ulem |= cw.uses_ulem;
          parent.uses_xcolor |= cw.uses_xcolor;
          parent.uses_multirow |= cw.uses_multirow;
          parent.uses_amsmath |= cw.uses_amsmath;
          text = std::move(cw.output);
        } else {
          text = escape_latex_text(flow_blocks_plain_text(cell.blocks));
        }
        // A "\par" left at the end would add an empty line at the foot of the cell.
        text = trim_copy(text);
        while (text.ends_with("\\par")) text = trim_end_copy(std::string_view(text).substr(0, text.size() - 4));
        // LaTeX takes a blank line as a paragraph break, so those that quotes or centred text
        // leave are removed.
        std::string kept;
        for (std::string_view line : non_blank_lines(text)) {
          if (!kept.empty()) kept += '\n';
          kept += line;
        }
        text = std::move(kept);
        const std::uint32_t rowspan = cell.rowspan == 0 ? 1 : cell.rowspan;
        if (rowspan >= 2) {
          parent.uses_multirow = true;
          // "=" gives the text the width of its column.
          text = "\\multirow{" + std::to_string(std::min<std::uint32_t>(rowspan, kFlowMaxRowspan)) + "}{=}{" + text + "}";
        }
      }
      if (cell.shading) {
        parent.uses_xcolor = true;
        text = "\\cellcolor[HTML]{" + cell.shading->to_hex() + "}" + text;
      }
      // Comes last because \multicolumn must be the first thing in its cell. It replaces the
      // column spec, so the width is worked out anew: two columns of 115 give 230 less 12, 218pt.
      // Past the first column the left rule is already drawn by the cell before.
      if (span > 1) {
        float w = 0;
        for (std::size_t k = column; k < column + span && k < widths.size(); ++k) w += widths[k];
        text = "\\multicolumn{" + std::to_string(span) + "}{" + (column == 0 ? "|" : "") + "p{" +
               latex_number(std::max(w - 12.0f, 12.0f)) + "pt}|}{" + text + "}";
      }
      texts.push_back(std::move(text));
      column += span;
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (k) out += " & ";
      out += texts[k];
    }
    out += " \\\\\n\\hline\n";
  }
  out += "\\end{tabular}\n";
  out += parent.in_table_cell ? "\\par\n" : "\n";
}

std::string write_latex_flow(const FlowDocument& flow) {
  LatexWriter w;
  std::string title_text;
  w.title_paragraph = find_title(flow);
  // Uses the body's writer, so packages that the title needs are recorded too.
  if (w.title_paragraph) title_text = write_latex_inlines(w, flow.blocks[*w.title_paragraph].paragraph()->inlines);
  write_latex_blocks(w, flow.blocks);
  std::string out = "% Written by Pennavelo (https://pennavelo.example).\n";
  out += "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n";
  // Without normalem, ulem would turn \emph into underlining.
  if (w.uses_ulem) out += "\\usepackage[normalem]{ulem}\n";
  if (w.uses_xcolor) out += "\\usepackage[table]{xcolor}\n";
  if (w.uses_multirow) out += "\\usepackage{multirow}\n";
  if (w.uses_amsmath) out += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n";
  // The equations write a degree sign as \degree, which the two packages
  // above do not define: the document defines it unless a package did.
  if (w.uses_amsmath && w.output.find("\\degree") != std::string::npos)
    out += "\\providecommand{\\degree}{\\ensuremath{^\\circ}}\n";
  out += "\\usepackage{hyperref}\n";
  const std::pair<std::string, std::string> info[] = {
      {"pdftitle", flow.title}, {"pdfauthor", flow.author}, {"pdfsubject", flow.subject}, {"pdfkeywords", flow.keywords}};
  const std::vector<std::string> entries =
      latex_pdf_info_entries(info, [](std::string_view t) { return escape_latex_text(t); });
  if (!entries.empty()) {
    out += "\\hypersetup{" + join_with(entries, ", ") + "}\n";
  }
  // Goes with the \maketitle of write_paragraph, which fails without a \title. The empty \date
  // keeps LaTeX from printing today's date.
  if (w.title_paragraph) out += "\\title{" + title_text + "}\n\\author{}\n\\date{}\n";
  out += "\n\\begin{document}\n\n";
  out += trim_end_copy(w.output);
  out += "\n\n\\end{document}\n";
  return out;
}

std::string write_latex(const word::Document& document) { return write_latex_flow(flow_from_document(document, false)); }

}  // namespace tavix::formats
