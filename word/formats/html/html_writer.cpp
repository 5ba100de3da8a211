/*
 * Writes the flow model as HTML, either a whole page or a clipboard fragment. Both entry points
 * pass their blocks to write_html_blocks, which sends tables to write_table, runs of list
 * paragraphs to write_list_run and the remaining paragraphs to write_html_paragraph or a quote or
 * code wrapper. Table cells lead back into write_html_blocks one level deeper, so the recursion
 * carries a depth. Inline content passes through write_html_inlines, which builds a fresh string
 * for each paragraph. Block output is appended to one shared string in document order.
 */
#include "word/formats/html/html_writer.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/package/xml_text.h"
#include "common/text/utf8.h"
#include "word/formats/data_uri.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/doc/links.h"
#include "word/formats/mathml/mathml_writer.h"

namespace tavix::formats {

namespace {

// Tables at depths 0 to 7 are written; write_html_blocks skips one at depth 8, which bounds the
// recursion between it and write_table.
constexpr unsigned kHtmlTableDepth = 8;

// Also closes the head and opens the body, so it must follow the last head element.
constexpr std::string_view kStyleSheet =
    "<style>\n"
    "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
    "margin:2em auto;padding:0 1em}\n"
    "table{border-collapse:collapse;margin:0.5em 0}\n"
    "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
    "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

// An unset or left alignment gives an empty view, which callers take to mean that no style is
// needed. The results are string literals, so the views stay valid after the call.
std::string_view align_part(std::optional<Align> align) {
  if (!align) return {};
  switch (*align) {
    case Align::Center: return "text-align:center";
    case Align::Right: return "text-align:right";
    case Align::Justify:
    case Align::Distribute: return "text-align:justify";
    default: return {};
  }
}

// Points to whole pixels, halves away from zero.
std::string pixels(float points) {
  // One CSS pixel is 0.75 points, so 12 points become 16 pixels. The clamp below keeps the value
  // within what long long can hold, and infinities and NaN become "0".
  const double px = std::round(static_cast<double>(points) / 0.75);
  if (!std::isfinite(px)) return "0";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::clamp(px, -1e15, 1e15)));
  return std::string(buf, r.ptr);
}

// Two decimals, trailing zeros and point removed: 11 -> "11", 10.5 -> "10.5".
std::string font_size_text(float size) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(size), std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  // The trimming stops at the point, so zeros of the whole part survive: 100 is first "100.00",
  // then "100." and finally "100".
  if (s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    if (s.ends_with('.')) s.pop_back();
  }
  return s;
}

// Equations as MathML whose annotation keeps the linear text, so a reader
// that knows the annotation gets the equation back whole.
void append_math(std::string& out, const FlowMath& math) { out += write_mathml(math.linear, math.display); }

// Opens tags from the outside in (link, emphasis marks, code, style span), writes the text, then
// closes them in reverse. A link target that is_allowed_link_target refuses loses its anchor, but
// its text is still written.
void append_text_run(std::string& out, const FlowText& run) {
  const FlowFormat& f = run.format;
  // Browsers collapse runs of spaces and drop those at the start of a block. An empty out means
  // this is the first output of the paragraph, so a leading space must be a no-break space. This
  // has to be read before any tag is appended.
  bool nbsp_next = out.empty();
  std::vector<std::string_view> closers;
  if (f.link && word::is_allowed_link_target(*f.link)) {
    out += "<a href=\"";
    append_escaped_markup(out, *f.link);
    out += "\">";
    closers.push_back("</a>");
  }
  const auto open = [&](std::string_view tag, std::string_view close) {
    out += tag;
    closers.push_back(close);
  };
  if (f.bold) open("<strong>", "</strong>");
  if (f.italic) open("<em>", "</em>");
  if (f.underline) open("<u>", "</u>");
  if (f.strike) open("<s>", "</s>");
  // Superscript wins when both flags are set, so the two tags are not nested.
  if (f.superscript) open("<sup>", "</sup>");
  else if (f.subscript) open("<sub>", "</sub>");
  if (f.code) open("<code>", "</code>");
  std::vector<std::string> parts;
  if (f.color) parts.push_back("color:#" + f.color->to_hex());
  if (f.background) parts.push_back("background-color:#" + f.background->to_hex());
  if (f.size) parts.push_back("font-size:" + font_size_text(*f.size) + "pt");
  if (f.font) {
    std::string family;
    // The name goes between single quotes in the CSS, so an apostrophe in it would end the string
    // early; it is dropped, and escaping then covers the surrounding attribute.
    for (char c : *f.font) {
      if (c != '\'') family += c;
    }
    parts.push_back("font-family:'" + escape_markup(family) + "'");
  }
  if (!parts.empty()) {
    out += "<span style=\"" + join_with(parts, ";") + "\">";
    closers.push_back("</span>");
  }
  const std::string_view text = run.text;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    // A plain tab would collapse to a space, so it gets a span that preserves white space.
    if (text[i] == '\t') {
      out += "<span style=\"white-space:pre\">\t</span>";
      nbsp_next = false;
    } else if (text[i] == '\n') {
      out += "<br>";
      nbsp_next = true;
    } else if (text[i] == ' ') {
      // The first space after a visible character stays ordinary, so lines can still wrap there,
      // and those that follow become no-break: "a", three spaces, "b" gives one space and two
      // &nbsp;.
      out += nbsp_next ? "&nbsp;" : " ";
      nbsp_next = true;
    } else {
      append_escaped_markup(out, text.substr(i, d.length));
      nbsp_next = false;
    }
    i += d.length;
  }
  // Reverse order keeps the nesting valid: bold italic text ends with </em></strong>.
  for (auto it = closers.rbegin(); it != closers.rend(); ++it) out += *it;
}

// Such a cell can hold its inline content directly, without a <p> and its margins. An empty cell,
// a list item or a paragraph with a page break does not qualify, because it needs the block
// writer.
bool is_plain_cell(const FlowCell& cell) {
  if (cell.blocks.size() != 1) return false;
  const FlowParagraph* p = cell.blocks[0].paragraph();
  return p && p->kind == FlowParagraphKind::Normal && !p->list && !p->page_break_before;
}

// Borders and padding are written on each cell, so the table keeps its look in a fragment, which
// has no style sheet.
void write_table(const FlowTable& table, std::string& out, unsigned depth) {
  out += "<table style=\"border-collapse:collapse\">\n";
  for (const FlowRow& row : table.rows) {
    out += "<tr>";
    for (const FlowCell& cell : row) {
      // A span on an earlier cell already covers this position; writing a cell here would push the
      // rest of the row to the right.
      if (cell.continuation) continue;
      const std::string_view tag = cell.header ? "th" : "td";
      out += '<';
      out += tag;
      if (cell.colspan >= 2) out += " colspan=\"" + std::to_string(cell.colspan) + "\"";
      if (cell.rowspan >= 2) out += " rowspan=\"" + std::to_string(cell.rowspan) + "\"";
      std::string style = table.no_borders ? "" : "border:1px solid #999;";
      style += "padding:4px 6px;vertical-align:top";
      if (cell.shading) style += ";background-color:#" + cell.shading->to_hex();
      const bool plain = is_plain_cell(cell);
      if (plain) {
        // With no <p> to carry it, the paragraph's alignment moves to the cell's own style.
        const std::string_view a = align_part(cell.blocks[0].paragraph()->align);
        if (!a.empty()) {
          style += ';';
          style += a;
        }
      }
      out += " style=\"" + style + "\">";
      if (plain) {
        out += write_html_inlines(cell.blocks[0].paragraph()->inlines);
      } else {
        out += '\n';
        write_html_blocks(cell.blocks, out, depth + 1);
      }
      out += "</";
      out += tag;
      out += '>';
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
}

// One level of nesting in the HTML being written. item_open means an <li> still waits for its
// </li>, which is left open because a deeper list must sit inside it.
struct OpenList {
  bool ordered;
  bool item_open;
  std::uint32_t last = 0;  // the number the list's last item showed
};

void close_list(std::string& out, const OpenList& list) {
  if (list.item_open) out += "</li>";
  out += list.ordered ? "</ol>" : "</ul>";
}

// The attributes that make a browser count as the document does: the
// number form when it is not decimal, the first number when it is not 1.
std::string ordered_list_attributes(const FlowList& list, std::uint32_t first) {
  std::string out;
  switch (list_number_format(list)) {
    case word::NumFormat::LowerLetter: out += " type=\"a\""; break;
    case word::NumFormat::UpperLetter: out += " type=\"A\""; break;
    case word::NumFormat::LowerRoman: out += " type=\"i\""; break;
    case word::NumFormat::UpperRoman: out += " type=\"I\""; break;
    default: break;
  }
  if (first != 1) out += " start=\"" + std::to_string(first) + "\"";
  return out;
}

// Expects blocks[i] to be a list paragraph and returns the index of the first block after the run.
// The stack index is the list level. For bullets A, B, C at levels 0, 1, 0: A opens <ul><li>, B
// opens another <ul><li> inside it, and C first closes B's list, then A's item, before its own
// <li>.
std::size_t write_list_run(const FlowBlocks& blocks, std::size_t i, std::string& out) {
  std::vector<OpenList> stack;
  // The numbers the document shows, counted over the run as the flow's
  // other writers count them.
  FlowListCounters counters;
  for (; i < blocks.size(); ++i) {
    const FlowParagraph* p = blocks[i].paragraph();
    // Levels are capped at 8, so the stack holds at most nine lists.
    if (!p || !p->list) break;
    const std::size_t level = std::min<std::size_t>(p->list->level, 8);
    const bool ordered = p->list->ordered;
    // The rest of an item after a page break: inside the item still open.
    if (p->list->continued && stack.size() == level + 1 && stack[level].ordered == ordered && stack[level].item_open) {
      // Handled before next_list_number, so the continuation does not use up a number.
      out += "<div" + paragraph_style_attr(p->page_break_before, p->align) + ">";
      out += write_html_inlines(p->inlines);
      out += "</div>";
      continue;
    }
    const std::uint32_t number = next_list_number(counters, *p->list);
    // Deeper lists end before anything is written at this level, since they lie inside the item
    // still open here.
    while (stack.size() > level + 1) {
      close_list(out, stack.back());
      stack.pop_back();
    }
    // Another kind, or a count that does not follow on (a list that starts
    // again): a list of its own.
    if (stack.size() == level + 1 &&
        (stack[level].ordered != ordered || (ordered && stack[level].last + 1 != number))) {
      // After items 1 and 2, an item numbered 1 fails the test 2 + 1 == 1, so the list closes and
      // the loop below opens a new one. Bulleted lists are compared by kind alone.
      close_list(out, stack.back());
      stack.pop_back();
    }
    while (stack.size() < level + 1) {
      // A list may not sit directly inside another list, so when a level is skipped an empty item
      // is opened to hold the deeper one.
      if (!stack.empty() && !stack.back().item_open) {
        out += "<li>";
        stack.back().item_open = true;
      }
      // The number form and start value go on the list at the item's own level; outer levels
      // opened just to reach it get a bare tag.
      if (!ordered) out += "<ul>";
      else if (stack.size() == level) out += "<ol" + ordered_list_attributes(*p->list, number) + ">";
      else out += "<ol>";
      stack.push_back(OpenList{ordered, false});
    }
    if (stack[level].item_open) out += "</li>\n";
    stack[level].item_open = true;
    // Remembered for the next item at this level, which must show this number plus one to stay in
    // the same ordered list.
    stack[level].last = number;
    out += "<li" + paragraph_style_attr(p->page_break_before, p->align) + ">";
    out += write_html_inlines(p->inlines);
  }
  while (!stack.empty()) {
    close_list(out, stack.back());
    stack.pop_back();
  }
  out += '\n';
  return i;
}

// Mirrors the order of tests in write_html_blocks, where list membership comes before the kind, so
// a quote or code group ends where a list item begins.
bool is_kind_outside_list(const FlowBlock& b, FlowParagraphKind kind) {
  const FlowParagraph* p = b.paragraph();
  return p && !p->list && p->kind == kind;
}

}  // namespace

// The result starts with a space or is empty, so it can be appended straight after a tag name. A
// centred paragraph with a page break gives both parts joined by a semicolon. The break is written
// under its current and its older CSS name for readers that know just one.
std::string paragraph_style_attr(bool page_break_before, std::optional<Align> align) {
  std::string parts(align_part(align));
  if (page_break_before) {
    if (!parts.empty()) parts += ';';
    parts += "break-before:page;page-break-before:always";
  }
  if (parts.empty()) return {};
  return " style=\"" + parts + "\"";
}

// Starts from an empty string, which append_text_run takes as the start of a paragraph when it
// treats leading spaces.
std::string write_html_inlines(const FlowInlines& inlines) {
  std::string out;
  for (const FlowInline& inl : inlines) {
    if (const auto* t = std::get_if<FlowText>(&inl)) {
      append_text_run(out, *t);
    } else if (const auto* pic = std::get_if<FlowPicture>(&inl)) {
      // The bytes are embedded in the address itself, so the page needs no files beside it.
      out += "<img src=\"data:";
      out += mime_type_for_extension(pic->format);
      out += ";base64,";
      if (pic->data) out += encode_base64(*pic->data);
      out += "\" alt=\"";
      append_escaped_markup(out, pic->alt);
      out += "\" width=\"" + pixels(pic->width) + "\" height=\"" + pixels(pic->height) + "\">";
    } else if (const auto* bm = std::get_if<FlowBookmark>(&inl)) {
      // An empty anchor whose id is the bookmark's name gives fragment links a place to land.
      out += "<a id=\"";
      append_escaped_markup(out, bm->name);
      out += "\"></a>";
    } else if (const auto* g = std::get_if<FlowGraphicText>(&inl)) {
      out += "<img alt=\"";
      append_escaped_markup(out, g->alt);
      out += "\">";
    } else if (const auto* m = std::get_if<FlowMath>(&inl)) {
      append_math(out, *m);
    }
  }
  return out;
}

std::string write_html_paragraph(const FlowParagraph& p) {
  const std::string attr = paragraph_style_attr(p.page_break_before, p.align);
  const std::string inner = write_html_inlines(p.inlines);
  switch (p.kind) {
    case FlowParagraphKind::Heading: {
      // HTML has headings h1 to h6, so level 0 becomes h1 and level 9 becomes h6.
      const std::string level = std::to_string(std::clamp<unsigned>(p.heading_level, 1, 6));
      return "<h" + level + attr + ">" + inner + "</h" + level + ">";
    }
    case FlowParagraphKind::Title: return "<h1" + attr + ">" + inner + "</h1>";
    case FlowParagraphKind::Rule: return "<hr>";
    // Browsers give an empty <p> no height, so a no-break space keeps the blank line visible.
    default: return "<p" + attr + ">" + (inner.empty() ? std::string("&nbsp;") : inner) + "</p>";
  }
}

// Each branch must move i forward. The list, quote and code branches consume a whole run of
// neighbours, so that they share one wrapper element.
void write_html_blocks(const FlowBlocks& blocks, std::string& out, unsigned depth) {
  std::size_t i = 0;
  while (i < blocks.size()) {
    const FlowBlock& b = blocks[i];
    if (const FlowTable* t = b.table()) {
      if (depth < kHtmlTableDepth) write_table(*t, out, depth);
      ++i;
      continue;
    }
    const FlowParagraph& p = *b.paragraph();
    // Tested before the kind, so a list paragraph of any kind goes to the list writer.
    if (p.list) {
      i = write_list_run(blocks, i, out);
    } else if (p.kind == FlowParagraphKind::Quote) {
      out += "<blockquote>\n";
      while (i < blocks.size() && is_kind_outside_list(blocks[i], FlowParagraphKind::Quote)) {
        // Works on a copy, as the blocks are const; alignment and page break are kept.
        FlowParagraph normal = *blocks[i].paragraph();
        normal.kind = FlowParagraphKind::Normal;
        out += write_html_paragraph(normal);
        out += '\n';
        ++i;
      }
      out += "</blockquote>\n";
    } else if (p.kind == FlowParagraphKind::Code) {
      out += "<pre><code>";
      bool first = true;
      // Neighbouring code paragraphs become lines of one <pre>, with a line break between them and
      // none after the last: "a" and "b" give "a", a newline, "b". Plain text is written, so
      // character formatting is left out.
      while (i < blocks.size() && is_kind_outside_list(blocks[i], FlowParagraphKind::Code)) {
        if (!first) out += '\n';
        first = false;
        append_escaped_markup(out, FlowParagraph::plain_text(blocks[i].paragraph()->inlines));
        ++i;
      }
      out += "</code></pre>\n";
    } else {
      out += write_html_paragraph(p);
      out += '\n';
      ++i;
    }
  }
}

std::string write_html(const FlowDocument& flow, std::string_view language) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"";
  append_escaped_markup(out, language);
  out += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"generator\" content=\"Pennavelo\">\n<title>";
  append_escaped_markup(out, flow.title);
  out += "</title>\n";
  // Pointers into flow avoid copying the strings; fields that are empty get no meta element.
  const std::pair<std::string_view, const std::string*> metas[] = {
      {"author", &flow.author}, {"description", &flow.description}, {"keywords", &flow.keywords},
      {"subject", &flow.subject}};
  for (const auto& [name, value] : metas) {
    if (value->empty()) continue;
    out += "<meta name=\"";
    out += name;
    out += "\" content=\"";
    append_escaped_markup(out, *value);
    out += "\">\n";
  }
  out += kStyleSheet;
  write_html_blocks(flow.blocks, out, 0);
  out += "</body>\n</html>\n";
  return out;
}

// Leaves out the page frame and style sheet. The temporary flow lives until the end of the full
// expression, so its blocks remain valid while they are written.
std::string write_html_fragment(const word::Document& document) {
  std::string out = "<meta charset=\"utf-8\">";
  write_html_blocks(flow_from_document(document, false).blocks, out, 0);
  return out;
}

}  // namespace tavix::formats
