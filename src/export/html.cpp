/*
 * Writes a composite document as one HTML page, with its stylesheet inside and its pictures
 * embedded as base64 data. A short-lived writer appends to a single output string in document
 * order: the head, then a section for each page, then that page's blocks, each sent by its kind to
 * a paragraph, workbook, figure or Word method. Sheets become tables whose pixel sizes come from
 * the grid, with floating objects placed over them. Besides the output, the only state carried
 * from block to block is the list element now open, which has to be closed before its section
 * ends.
 */
#include "src/export/html.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/text/utf8.h"
#include "sheet/engine/cf_eval.h"
#include "sheet/engine/queries.h"
#include "common/json/base64.h"
#include "src/doc/word_blocks.h"
#include "src/export/detail/block_objects.h"
#include "src/export/docx.h"
#include "common/package/xml_text.h"
#include "src/export/number_text.h"
#include "src/grid/appearance.h"
#include "src/grid/cond_formats.h"
#include "src/grid/draw.h"

namespace tavix::exports {

namespace {

// CharFmt::font is an index into this table, so the order matters: 2 gives Times New Roman. A
// number past the end is ignored in run_html and the run keeps the inherited font.
constexpr std::array<std::string_view, 7> kFontNames{"Calibri", "Arial",    "Times New Roman", "Georgia",
                                                     "Verdana", "Segoe UI", "Courier New"};

// Works on whole hundredths and writes the point by hand, so no locale can put a comma into the
// CSS. Trailing zeros are dropped: 12.5 becomes 1250 and gives 12.5px, 3.07 becomes 307 and gives
// 3.07px, and 64 gives 64px.
void append_px(std::string& out, double pixels) {
  // Hundredths of a pixel are finer than any printer dot.
  const int64_t hundredths = round_saturated(pixels * 100);
  append_int(out, hundredths / 100);
  const int64_t rest = hundredths % 100 < 0 ? -(hundredths % 100) : hundredths % 100;
  if (rest != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + rest / 10));
    if (rest % 10 != 0) out.push_back(static_cast<char>('0' + rest % 10));
  }
  out.append("px");
}

void append_css_colour(std::string& out, uint32_t rgb) {
  out.push_back('#');
  append_rgb_hex(out, rgb);
}

// The CSS property `name` (colour, background) set to `rgb`.
void append_css_colour_property(std::string& out, std::string_view name, uint32_t rgb) {
  // The closing semicolon lets callers string declarations together without a separator of their
  // own.
  out.append(name);
  out.push_back(':');
  append_css_colour(out, rgb);
  out.push_back(';');
}

// Title takes h1, so each heading level sits one tag lower than its number. Both list kinds share
// li, because the ul or ol that block_html opens around them tells them apart. Styles not named
// here, NoSpacing among them, become p.
std::string_view tag_of(doc::ParaStyle kind) noexcept {
  switch (kind) {
    case doc::ParaStyle::Title: return "h1";
    case doc::ParaStyle::Heading1: return "h2";
    case doc::ParaStyle::Heading2: return "h3";
    case doc::ParaStyle::Heading3: return "h4";
    case doc::ParaStyle::Quote: return "blockquote";
    case doc::ParaStyle::Bullet:
    case doc::ParaStyle::Numbered: return "li";
    default: break;
  }
  return "p";
}

// Left alignment gives an empty string, so a paragraph with no other styling gets no style
// attribute.
std::string_view align_css(doc::ParaAlign align) noexcept {
  switch (align) {
    case doc::ParaAlign::Center: return "text-align:center;";
    case doc::ParaAlign::Right: return "text-align:right;";
    case doc::ParaAlign::Justify: return "text-align:justify;";
    case doc::ParaAlign::Left: break;
  }
  return "";
}

// Escapes each line on its own and puts the break tags between them, since escaping the joined
// text would turn the tags into visible characters. A trailing newline leaves a final break.
void append_text_with_breaks(std::string& out, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    append_escaped_markup(out, text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    out.append("<br>");
    start = nl + 1;
  }
}

// Width and pattern are chosen by two separate switches because a style can count in both:
// MediumDashed gets 2px from the first and dashed from the second. A style named in neither is 1px
// solid. Double needs 3px, the least that leaves room for two lines and a gap. None writes
// nothing, which lets the table's gridline rule show.
void append_border_css(std::string& out, std::string_view side, const BorderLine& line, const Workbook& workbook) {
  if (line.style == BorderLineStyle::None) return;
  std::string_view width = "1px";
  std::string_view kind = "solid";
  switch (line.style) {
    case BorderLineStyle::Medium:
    case BorderLineStyle::MediumDashed:
    case BorderLineStyle::MediumDashDot:
    case BorderLineStyle::MediumDashDotDot: width = "2px"; break;
    case BorderLineStyle::Thick: width = "3px"; break;
    case BorderLineStyle::Double: width = "3px"; kind = "double"; break;
    default: break;
  }
  switch (line.style) {
    case BorderLineStyle::Dashed:
    case BorderLineStyle::MediumDashed:
    case BorderLineStyle::DashDot:
    case BorderLineStyle::MediumDashDot:
    case BorderLineStyle::DashDotDot:
    case BorderLineStyle::MediumDashDotDot:
    case BorderLineStyle::SlantDashDot: kind = "dashed"; break;
    case BorderLineStyle::Dotted:
    case BorderLineStyle::Hair: kind = "dotted"; break;
    default: break;
  }
  out.append("border-").append(side).append(":").append(width).append(" ").append(kind).append(" ");
  // A border whose colour doesn't resolve is drawn black.
  append_css_colour(out, grid::resolve_colour(line.color, workbook).value_or(0));
  out.append(";");
}

// Holds the document and page setup by reference and the file name as a view, so the caller's
// objects must outlive it. One writer serves one export, because run moves the output away.
class HtmlWriter {
 public:
  HtmlWriter(const doc::CompositeDocument& document, const PageSetup& setup, std::string_view file_name,
             bool italian)
      : document_(document), setup_(setup), file_name_(file_name), italian_(italian) {}

  std::string run() {
    head();
    const std::vector<doc::Page> pages = document_.pages_with_current();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // The first section goes without the class that forces a page break, so that printing
      // doesn't start with an empty sheet.
      out_.append(p == 0 ? "<section class=\"pagina\">\n" : "<section class=\"pagina nuova\">\n");
      for (const doc::DocBlock& block : pages[p].blocks) block_html(block);
      // A list still open would otherwise straddle the section's end tag. Closing it also resets
      // list_, so a list continuing on the next page opens a new element there and its numbering
      // starts again at 1.
      close_list();
      out_.append("</section>\n");
    }
    out_.append("</body>\n</html>\n");
    // A member isn't moved implicitly on return; without the move the whole text, pictures
    // included, would be copied.
    return std::move(out_);
  }

 private:
  // Landscape swaps the two paper sides: a setup of 800 by 1000 gives a page size of 1000px 800px.
  // The margins aren't swapped and follow the CSS order of top, right, bottom, left.
  void head() {
    const double w = setup_.landscape ? setup_.height : setup_.width;
    const double h = setup_.landscape ? setup_.width : setup_.height;
    out_.append("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    // Calling front on an empty page list would be undefined, hence the fixed title for a document
    // with no pages.
    append_escaped_markup(out_, document_.pages.empty() ? std::string_view("Tavix") : document_.pages.front().name);
    out_.append("</title>\n<style>\n@page { size: ");
    append_px(out_, w);
    out_.append(" ");
    append_px(out_, h);
    out_.append("; margin: ");
    append_px(out_, setup_.margin_top);
    out_.append(" ");
    append_px(out_, setup_.margin_right);
    out_.append(" ");
    append_px(out_, setup_.margin_bottom);
    out_.append(" ");
    append_px(out_, setup_.margin_left);
    // The class names here are repeated as literals in the methods below and must change together
    // with them. Fixed table layout makes the column widths win over the cell contents. The
    // relative position on div.oggetti makes it the origin for the absolutely placed objects
    // inside it. pre-wrap keeps line breaks and repeated spaces in cell text.
    out_.append(
        "; }\n"
        "body { font-family: Calibri, Carlito, Arial, sans-serif; font-size: 11pt; color: #1F242B; }\n"
        "section.nuova, div.interruzione { break-before: page; page-break-before: always; }\n"
        "h1 { font-size: 26pt; font-weight: normal; color: #171E2E; }\n"
        "h2 { font-size: 16pt; color: #2F5496; } h3 { font-size: 13pt; color: #2F5496; } "
        "h4 { font-size: 12pt; color: #1F3763; }\n"
        "blockquote { margin-left: 0; padding-left: 8px; border-left: 3px solid #BFC5CC; font-style: italic; "
        "color: #595959; }\n"
        "p.nospacing { margin: 0; }\n"
        "table.foglio { border-collapse: collapse; table-layout: fixed; margin: 4px 0; }\n"
        "table.foglio td { padding: 0 4px; overflow: hidden; white-space: pre-wrap; vertical-align: bottom; }\n"
        "table.griglia td { border: 1px solid #D0D7DE; }\n"
        "div.oggetti { position: relative; margin: 4px 0; }\n"
        "div.oggetti > table.foglio { margin: 0; }\n"
        "div.oggetti > img, div.oggetti > div { position: absolute; display: block; overflow: hidden; }\n"
        "div.oggetti > div > img { display: block; }\n"
        "p.didascalia { color: #666666; font-size: 9pt; margin: 6px 0 2px 0; }\n"
        ".word { border: 1px dashed #C62828; color: #C62828; padding: 8px; }\n"
        "</style>\n</head>\n<body>\n");
  }

  // Does nothing when no list is open, so callers needn't check first.
  void close_list() {
    if (!list_.empty()) out_.append("</").append(list_).append(">\n");
    list_ = {};
  }

  // Works out which list the block belongs to before writing it. The sequence bullet, bullet,
  // numbered, plain text opens ul, writes two items, closes it, opens ol for one item, closes that
  // and then writes the paragraph. A block that isn't text belongs to no list, so it ends an open
  // one too.
  void block_html(const doc::DocBlock& block) {
    const doc::TextBlock* text = block.text();
    const std::string_view list = text == nullptr                             ? std::string_view()
                                  : text->kind == doc::ParaStyle::Bullet   ? std::string_view("ul")
                                  : text->kind == doc::ParaStyle::Numbered ? std::string_view("ol")
                                                                           : std::string_view();
    if (list != list_) {
      close_list();
      if (!list.empty()) out_.append("<").append(list).append(">\n");
      list_ = list;
    }
    switch (block.kind()) {
      // Relies on text() being non-null for a block of kind Text; the sheet case below relies on
      // sheet() in the same way.
      case doc::DocBlock::Kind::Text: paragraph_html(*text); break;
      case doc::DocBlock::Kind::Sheet: workbook_block_html(*block.sheet()); break;
      case doc::DocBlock::Kind::PageBreak: out_.append("<div class=\"interruzione\"></div>\n"); break;
      case doc::DocBlock::Kind::Figure: figure_html(std::get<doc::Figure>(block.data)); break;
      case doc::DocBlock::Kind::Word: word_html(std::get<doc::WordBlock>(block.data)); break;
    }
  }

  void paragraph_html(const doc::TextBlock& text) {
    const std::string_view tag = tag_of(text.kind);
    out_.append("<").append(tag);
    if (text.kind == doc::ParaStyle::NoSpacing) out_.append(" class=\"nospacing\"");
    std::string style(align_css(text.align));
    // Each indent level adds 47 pixels, so level 2 gives 94px. List items are left out and keep
    // the margin their list gives them.
    if (text.indent > 0 && tag != "li") {
      style.append("margin-left:");
      append_int(style, int64_t{text.indent} * 47);
      style.append("px;");
    }
    if (text.shade) append_css_colour_property(style, "background", *text.shade);
    // The tolerance absorbs float rounding, so single spacing writes nothing and keeps the
    // browser's normal line height. Other values become a percentage: 2 gives 230%.
    if (std::abs(double{text.line} - 1.0) > 0.01) {
      style.append("line-height:");
      append_int(style, round_saturated(double{text.line} * 115));
      style.append("%;");
    }
    // Indexed by the numeric value of ParaBorder, so Bottom must stay 1 and Top 2. Reordering the
    // enum would pick the wrong side or an empty name.
    const std::string_view border_sides[] = {"", "border-bottom", "border-top", "", ""};
    switch (text.border) {
      case doc::ParaBorder::None: break;
      case doc::ParaBorder::Bottom:
      case doc::ParaBorder::Top:
        style.append(border_sides[static_cast<int>(text.border)]).append(":1px solid #595959;");
        break;
      case doc::ParaBorder::TopBottom:
        style.append("border-top:1px solid #595959;border-bottom:1px solid #595959;");
        break;
      case doc::ParaBorder::Box: style.append("border:1px solid #595959;padding:4px;"); break;
    }
    if (!style.empty()) {
      out_.append(" style=\"");
      // The style sits in a double-quoted attribute, so it's escaped like text.
      append_escaped_markup(out_, style);
      out_.append("\"");
    }
    out_.append(">");
    runs_html(text);
    // An empty paragraph keeps its line, as in the editor.
    if (text.text.empty()) out_.append("<br>");
    out_.append("</").append(tag).append(">\n");
  }

  void runs_html(const doc::TextBlock& text) {
    doc::for_each_format_run(text, [&](const doc::CharFmt& f, std::string_view run) { run_html(f, run); });
  }

  // One run: plain text as it is, any other format in a styled span.
  void run_html(const doc::CharFmt& f, std::string_view run) {
    if (f == doc::CharFmt{}) {
      append_escaped_markup(out_, run);
      return;
    }
    std::string css;
    if (f.font && *f.font < kFontNames.size()) css.append("font-family:'").append(kFontNames[*f.font]).append("';");
    if (f.bold) css.append("font-weight:bold;");
    if (f.italic) css.append("font-style:italic;");
    // Both lines have to go into one declaration, because a second text-decoration would replace
    // the first.
    if (f.underline || f.strike) {
      css.append("text-decoration:");
      if (f.underline) css.append(" underline");
      if (f.strike) css.append(" line-through");
      css.append(";");
    }
    if (f.color) append_css_colour_property(css, "color", *f.color);
    if (f.highlight) append_css_colour_property(css, "background", *f.highlight);
    if (f.size) {
      css.append("font-size:");
      append_int(css, *f.size);
      css.append("pt;");
    }
    // Superscript wins when both flags are set. The relative size comes after any font-size
    // written above, and in CSS the later declaration takes effect.
    if (f.sup) {
      css.append("vertical-align:super;font-size:smaller;");
    } else if (f.sub) {
      css.append("vertical-align:sub;font-size:smaller;");
    }
    out_.append("<span style=\"");
    append_escaped_markup(out_, css);
    out_.append("\">");
    append_escaped_markup(out_, run);
    out_.append("</span>");
  }

  // Captions appear only when the block holds several sheets, to tell them apart; a single sheet
  // stands without one.
  void workbook_block_html(const doc::WorkbookBlock& block) {
    const bool caption = block.sheets.size() > 1;
    for (const doc::SheetView& view : block.sheets) {
      if (caption) {
        out_.append("<p class=\"didascalia\">");
        append_escaped_markup(out_, block.title + " \u25B8 " + view.name);
        out_.append("</p>\n");
      }
      sheet_html(view);
    }
  }

  // Draws the top-left rows by cols part of the sheet, counted from row 0 and column 0. The view
  // refers to its sheet by name, and a name the workbook doesn't have writes no table.
  void sheet_html(const doc::SheetView& view) {
    const Workbook& workbook = document_.workbook();
    const std::optional<std::size_t> index = workbook.sheet_index(view.name);
    if (!index) return;
    const Sheet* sheet = workbook.sheet(*index);
    if (sheet == nullptr) return;
    // One cache and evaluator serve all cells of this table. The cache is declared first, so it's
    // also destroyed after the evaluator made with it.
    CondFormatStatsCache cache;
    const grid::CfEvaluator cf = grid::cf_evaluator(cache, workbook);
    const uint32_t rows = view.rows;
    const uint32_t cols = view.cols;
    // The objects over the block stand in a frame with the table, placed
    // from its top-left corner; the table then has the width of its
    // columns, so that they are as wide as the grid's and the objects land
    // over the cells the grid draws them over.
    const std::vector<detail::BlockObject> objects =
        detail::block_objects(workbook, *index, *sheet, rows, cols, italian_);
    if (!objects.empty()) {
      double width = 0;
      for (uint32_t c = 0; c < cols; ++c) width += sheet->column_width(c);
      out_.append("<div class=\"oggetti\" style=\"width:");
      append_px(out_, width);
      out_.append("\">");
      out_.append(sheet->show_gridlines ? "<table class=\"foglio griglia\"" : "<table class=\"foglio\"");
      out_.append(" style=\"width:");
      append_px(out_, width);
      out_.append("\">");
    } else {
      out_.append(sheet->show_gridlines ? "<table class=\"foglio griglia\">" : "<table class=\"foglio\">");
    }
    // Under fixed layout these columns set the widths, so no cell has to carry one and a merged
    // first row can't distort them.
    out_.append("<colgroup>");
    for (uint32_t c = 0; c < cols; ++c) {
      out_.append("<col style=\"width:");
      append_px(out_, sheet->column_width(c));
      out_.append("\">");
    }
    out_.append("</colgroup>\n");
    for (uint32_t r = 0; r < rows; ++r) {
      // A hidden row gets no tr at all, which is why the rowspan below counts shown rows only.
      if (sheet->row_hidden(r)) continue;
      out_.append("<tr style=\"height:");
      append_px(out_, sheet->row_height(r));
      out_.append("\">");
      for (uint32_t c = 0; c < cols; ++c) {
        // Differs from r only for a merge whose first rows are hidden.
        uint32_t content_row = r;
        std::string spans;
        // The merge is clipped to the view so its span can't reach past the table. Take a merge of
        // rows 2 to 5 and columns 1 to 3, in a view of 5 rows and 3 columns with row 2 hidden:
        // last_row is 4, last_col is 2 and first_shown is 3. One cell is written at row 3, column
        // 1, with rowspan 2, colspan 2 and the content of row 2.
        if (const std::optional<RangeRef> merge = sheet->merge_at(r, c)) {
          const uint32_t last_row = std::min(merge->end.row, rows - 1);
          const uint32_t last_col = std::min(merge->end.col, cols - 1);
          uint32_t first_shown = merge->start.row;
          while (first_shown < last_row && sheet->row_hidden(first_shown)) ++first_shown;
          // Positions covered by a span must not get a td of their own, or the cells after them
          // would shift right.
          if (c != merge->start.col || r != first_shown) continue;
          // The merge's value and style are read from its first row, even when that row is hidden.
          content_row = merge->start.row;
          uint64_t shown_rows = 0;
          // Counting hidden rows would stretch the span into the rows below the merge.
          for (uint32_t k = r; k <= last_row; ++k) shown_rows += sheet->row_hidden(k) ? 0 : 1;
          if (shown_rows > 1) {
            spans.append(" rowspan=\"");
            append_int(spans, static_cast<int64_t>(shown_rows));
            spans.append("\"");
          }
          if (last_col > c) {
            spans.append(" colspan=\"");
            append_int(spans, int64_t{last_col} - c + 1);
            spans.append("\"");
          }
        }
        cell_html(workbook, *index, *sheet, cf, content_row, c, spans);
      }
      out_.append("</tr>\n");
    }
    out_.append("</table>\n");
    // The frame was opened only when there were objects, so only then is there one to close.
    if (objects.empty()) return;
    // Written after the table and in list order, so where two objects overlap the later one is
    // painted on top.
    for (const detail::BlockObject& object : objects) object_html(object);
    out_.append("</div>\n");
  }

  // An object over the block's table: its picture at its place, of the
  // size the block shows; a picture larger than that is drawn at its own
  // size in a frame of that size, which cuts it as the block's edge does.
  void object_html(const detail::BlockObject& object) {
    // A picture 300 wide and 200 high of which the block shows 120 by 200 gets a 120 by 200 div,
    // whose stylesheet rule hides the overflow, around an image of the full 300 by 200.
    const bool cut = object.full_width != object.width || object.full_height != object.height;
    out_.append(cut ? "<div style=\"left:" : "<img alt=\"\" style=\"left:");
    append_px(out_, object.x);
    out_.append(";top:");
    append_px(out_, object.y);
    out_.append(";width:");
    append_px(out_, object.width);
    out_.append(";height:");
    append_px(out_, object.height);
    if (cut) {
      out_.append("\"><img alt=\"\" style=\"width:");
      append_px(out_, object.full_width);
      out_.append(";height:");
      append_px(out_, object.full_height);
    }
    // Either way an img tag is open at this point, so the source is written once for both forms;
    // only the endings differ.
    out_.append("\" src=\"data:");
    out_.append(object.mime);
    out_.append(";base64,");
    out_.append(bytes_to_base64(object.bytes));
    out_.append(cut ? "\"></div>" : "\">");
  }

  // The row is the one to read from, which for a merge may not be the table row being written. The
  // spans are ready attribute text with a leading space, or empty.
  void cell_html(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, const grid::CfEvaluator& cf,
                 uint32_t row, uint32_t col, const std::string& spans) {
    const grid::DrawnStyle drawn = grid::drawn_cell_style(workbook, sheet_index, sheet, row, col, cf);
    const Style& style = drawn.style();
    const Value value = sheet.value_at(row, col);
    std::string css;
    // Calibri and 11 points are what the body rule in head sets, so they're left to inheritance.
    // Changing the defaults there means changing these two tests as well.
    if (style.font.name != "Calibri") css.append("font-family:'").append(style.font.name).append("';");
    if (style.font.size != 11.0f) {
      css.append("font-size:");
      append_int(css, round_saturated(double{style.font.size}));
      css.append("pt;");
    }
    if (style.font.bold) css.append("font-weight:bold;");
    if (style.font.italic) css.append("font-style:italic;");
    if (style.font.underline != Underline::None || style.font.strike) {
      css.append("text-decoration:");
      if (style.font.underline != Underline::None) css.append(" underline");
      if (style.font.strike) css.append(" line-through");
      css.append(";");
    }
    std::optional<uint32_t> colour = grid::resolve_colour(style.font.color, workbook);
    // Error values turn red only when the font colour doesn't resolve; a resolved colour wins.
    if (!colour && value.is_error()) colour = 0xC62828;
    if (colour) append_css_colour_property(css, "color", *colour);
    std::optional<uint32_t> fill;
    // A conditional format's background takes precedence over the cell's own fill. With neither,
    // no background is written.
    if (drawn.cf.present && drawn.cf.background) fill = drawn.cf.background;
    if (!fill) fill = grid::style_fill_colour(style, workbook);
    if (fill) append_css_colour_property(css, "background", *fill);
    // Inline borders override the gridline rule side by side: a side without a border writes
    // nothing, so on a sheet with gridlines it keeps the grey line.
    append_border_css(css, "top", style.borders.top, workbook);
    append_border_css(css, "left", style.borders.left, workbook);
    append_border_css(css, "bottom", style.borders.bottom, workbook);
    append_border_css(css, "right", style.borders.right, workbook);
    // The side depends on the alignment and on the kind of value together. Left needs no
    // declaration.
    switch (grid::text_side(style.align.h, value.kind())) {
      case grid::TextSide::Centre: css.append("text-align:center;"); break;
      case grid::TextSide::Right: css.append("text-align:right;"); break;
      case grid::TextSide::Left: break;
    }
    // Other vertical settings fall back to the bottom alignment in the stylesheet.
    if (style.align.v == VAlign::Top) css.append("vertical-align:top;");
    if (style.align.v == VAlign::Center) css.append("vertical-align:middle;");
    out_.append("<td");
    out_.append(spans);
    if (!css.empty()) {
      out_.append(" style=\"");
      append_escaped_markup(out_, css);
      out_.append("\"");
    }
    out_.append(">");
    // When the conditional format hides the value, the cell is still written with its fill and
    // borders, just without text.
    if (!(drawn.cf.present && drawn.cf.hide_value)) append_text_with_breaks(out_, grid::interface_cell_text(workbook, sheet, row, col, style, italian_));
    out_.append("</td>");
  }

  // The block's pages as pictures, each at its size in points; a block
  // whose document does not open keeps the placeholder.
  void word_html(const doc::WordBlock& word) {
    const float paper = setup_.landscape ? setup_.height : setup_.width;
    // Page setup is in CSS pixels, 96 to the inch, and the pictures are measured in points, 72 to
    // the inch, hence 0.75. Paper 800 wide with margins of 50 leaves 700 pixels, or 525 points.
    // The lower bound keeps the width positive when the margins use up the paper.
    const float width = std::max(1.0f, (paper - setup_.margin_left - setup_.margin_right) * 0.75f);
    const std::vector<doc::WordPagePicture> pages = doc::word_block_page_images(word, width, file_name_);
    out_.append("<div class=\"word\">");
    if (pages.empty()) append_escaped_markup(out_, kWordPlaceholderItalian);
    for (const doc::WordPagePicture& page : pages) {
      // An image tag with no data would show as a broken picture.
      if (page.png.empty()) continue;
      out_.append("<img alt=\"\" style=\"display:block;width:");
      append_int(out_, round_saturated(double{page.width}));
      out_.append("pt;height:");
      append_int(out_, round_saturated(double{page.height}));
      out_.append("pt\" src=\"data:image/png;base64,");
      out_.append(bytes_to_base64(page.png));
      out_.append("\">");
    }
    out_.append("</div>\n");
  }

  // Alignment is set on the surrounding div, since text-align moves the inline image, icon or text
  // inside it. A figure of none of the three kinds tested leaves an empty div.
  void figure_html(const doc::Figure& figure) {
    out_.append("<div style=\"");
    out_.append(align_css(figure.align));
    out_.append("\">");
    if (const auto* image = std::get_if<doc::FigImage>(&figure.kind)) {
      out_.append("<img alt=\"\" style=\"width:");
      // Figure sizes are points.
      append_int(out_, round_saturated(double{figure.width}));
      out_.append("pt;height:");
      append_int(out_, round_saturated(double{figure.height}));
      out_.append("pt\" src=\"data:");
      // Only a picture type: the media type comes from the file as it was read.
      const std::string_view mime = image->mime;
      append_escaped_markup(out_, mime.starts_with("image/") ? mime : std::string_view("application/octet-stream"));
      out_.append(";base64,");
      out_.append(bytes_to_base64(image->data));
      out_.append("\">");
    } else if (const auto* icon = std::get_if<doc::FigIcon>(&figure.kind)) {
      out_.append("<span style=\"color:");
      append_css_colour(out_, icon->color);
      out_.append(";font-size:");
      // The icon is written as a text symbol, so its height becomes a font size: 40 gives 30pt.
      append_int(out_, round_saturated(double{figure.height} * 0.75));
      out_.append("pt\">");
      out_.append(icon_symbol(icon->name));
      out_.append("</span>");
    } else if (const auto* shape = std::get_if<doc::FigShape>(&figure.kind)) {
      // Of a shape only the text is written, with its line breaks.
      append_text_with_breaks(out_, shape->text);
    }
    out_.append("</div>\n");
  }

  const doc::CompositeDocument& document_;
  const PageSetup& setup_;
  // Used only for Word blocks, where it's handed on to the page picture call.
  std::string_view file_name_;
  bool italian_ = false;
  std::string out_;
  // Empty when no list is open, otherwise ul or ol. It views string literals, so it can't outlive
  // its characters.
  std::string_view list_;
};

}  // namespace

// The writer is a temporary that ends with this call, and the returned string owns its text, so
// nothing refers to the arguments afterwards.
std::string export_html(const doc::CompositeDocument& document, const PageSetup& page_setup,
                        std::string_view file_name, bool italian) {
  return HtmlWriter(document, page_setup, file_name, italian).run();
}

}  // namespace tavix::exports
