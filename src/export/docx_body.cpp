// The body of the exported main document: every block of the given pages in
// its WordprocessingML form. Two flags are the only memory between blocks:
// `after_table` keeps two tables from touching (and closes the body with a
// paragraph), `in_numbered_list` joins consecutive numbered paragraphs into
// one list.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "common/text/utf8.h"
#include "src/doc/word_blocks.h"
#include "src/export/docx.h"
#include "src/export/picture_png.h"
#include "common/package/xml_text.h"
#include "src/export/number_text.h"
#include "common/icons/icon_catalogue.h"

namespace tavix::exports {

namespace {

// The break stands in a paragraph of its own, since the main document's body holds block elements
// and cannot take a bare run.
constexpr std::string_view kPageBreak = R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)";
// An empty paragraph. Word joins two tables that follow each other with nothing between them, so
// this keeps them two.
constexpr std::string_view kSeparator = "<w:p/>";

// A run's font is stored as an index into this list, so the order is part of the document's
// meaning: moving an entry changes the font of text already formatted. An index of 7 or more names
// no font.
constexpr std::array<std::string_view, 7> kFontNames{"Calibri", "Arial",    "Times New Roman", "Georgia",
                                                     "Verdana", "Segoe UI", "Courier New"};

// Turns a picture failure into its Italian and English messages. `number` is the 1-based place the
// picture would have taken in the body's media, which sheet pictures share, so it can be higher
// than the count of picture figures before it.
doc::DocError picture_error(std::size_t number, oggetti::PictureError why) {
  std::string n;
  append_int(n, static_cast<int64_t>(number));
  switch (why) {
    case oggetti::PictureError::TooLarge:
      return {"l'immagine " + n + " è troppo grande", "picture " + n + " is too large"};
    case oggetti::PictureError::Damaged:
      return {"l'immagine " + n + " è danneggiata", "picture " + n + " is damaged"};
    case oggetti::PictureError::NotAPicture:
      break;
  }
  return {"l'immagine " + n + " non è in un formato leggibile (PNG, JPEG, GIF o BMP)",
          "picture " + n + " is in no readable format (PNG, JPEG, GIF or BMP)"};
}

// Writes a body in one pass, appending each block to `body_.xml`. The block writers share that
// string and the two flags. `block_xml` updates the flags only after a block is written, because
// the writers read them as the state the previous block left. An instance serves one run, which
// moves the body out, and it keeps a reference to the document, which must outlive it.
class BodyWriter {
 public:
  BodyWriter(const doc::CompositeDocument& document, bool italian, bool mark_charts, bool mark_word_blocks,
             int64_t column)
      : document_(document), italian_(italian), mark_word_blocks_(mark_word_blocks), column_(column) {
    body_.mark_charts = mark_charts;
  }

  // Pages are joined by a break, so one page writes none and three write two. The first block that
  // fails ends the run with its error, and the part of the body already written is dropped with
  // the writer.
  std::expected<DocxBody, doc::DocError> run(std::span<const doc::Page> pages) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (p > 0) {
        body_.xml.append(kPageBreak);
        // A numbered list does not go on over a page boundary: the next numbered paragraph begins
        // a new list.
        in_numbered_list_ = false;
      }
      for (const doc::DocBlock& block : pages[p].blocks) {
        if (auto written = block_xml(block); !written) return std::unexpected(written.error());
      }
    }
    if (after_table_) body_.xml.append(kSeparator);
    // The body is a member, so the move has to be spelled out for the result to take it over
    // without copying the text and the pictures.
    return std::move(body_);
  }

 private:
  // Writes one block and records what it leaves for the next. Only a figure can fail here, through
  // a picture that cannot be exported.
  std::expected<void, doc::DocError> block_xml(const doc::DocBlock& block) {
    switch (block.kind()) {
      case doc::DocBlock::Kind::PageBreak:
        body_.xml.append(kPageBreak);
        after_table_ = in_numbered_list_ = false;
        break;
      case doc::DocBlock::Kind::Text: {
        const doc::TextBlock& text = *block.text();
        paragraph_xml(text);
        after_table_ = false;
        // Set after `paragraph_xml`, which needs the old value to tell whether this paragraph
        // begins a list or continues one.
        in_numbered_list_ = text.kind == doc::ParaStyle::Numbered;
        break;
      }
      case doc::DocBlock::Kind::Sheet:
        workbook_block_xml(*block.sheet());
        after_table_ = true;
        in_numbered_list_ = false;
        break;
      case doc::DocBlock::Kind::Figure: {
        if (auto written = figure_xml(std::get<doc::Figure>(block.data)); !written) return written;
        after_table_ = in_numbered_list_ = false;
        break;
      }
      case doc::DocBlock::Kind::Word:
        word_xml(std::get<doc::WordBlock>(block.data));
        after_table_ = in_numbered_list_ = false;
        break;
    }
    return {};
  }

  // A Word block's text, one plain paragraph per line; or, when the blocks
  // are marked, one empty paragraph holding the block's bookmark.
  void word_xml(const doc::WordBlock& block) {
    // The counter runs over all pages and is raised before use, so the second Word block gets the
    // id 2 and the name `_WordBlock2`. Start and end carry the same id, which is what pairs them.
    if (mark_word_blocks_) {
      std::string id;
      append_int(id, static_cast<int64_t>(++word_marks_));
      body_.xml.append(R"(<w:p><w:bookmarkStart w:id=")").append(id).append(R"(" w:name=")");
      body_.xml.append(word_block_mark(word_marks_)).append(R"("/><w:bookmarkEnd w:id=")").append(id);
      body_.xml.append(R"("/></w:p>)");
      return;
    }
    const std::string text = doc::word_block_text(block);
    std::string_view rest = text;
    // Each line is cut off the front of `rest`, a view into `text`. "a\r\nb\n" gives the two
    // paragraphs "a" and "b": the last newline leaves nothing over, so no empty paragraph follows,
    // while "a\n\nb" keeps its empty middle one. An empty text writes nothing.
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      // A carriage return is dropped only in front of a newline; one at the very end of the text
      // stays in its line.
      if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      body_.xml.append("<w:p>");
      plain_run_xml(line);
      body_.xml.append("</w:p>");
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
  }

  // A run without properties; one with nothing to show (an empty line) is
  // an empty element.
  void plain_run_xml(std::string_view text) {
    std::string& out = body_.xml;
    out.append("<w:r>");
    const std::size_t content = out.size();
    run_content_xml(out, text);
    if (out.size() == content) {
      // Nothing was added, so the last character is still the ">" of the opening tag: it becomes
      // "/", and with a new ">" the element reads <w:r/>.
      out.back() = '/';
      out.append(">");
    } else {
      out.append("</w:r>");
    }
  }

  // Writes the paragraph's properties and then its runs. A property at its default (left
  // alignment, no border, no shade, line spacing 1) is not written, so the paragraph's style
  // decides it.
  void paragraph_xml(const doc::TextBlock& text) {
    std::string& out = body_.xml;
    out.append("<w:p><w:pPr>");
    switch (text.kind) {
      case doc::ParaStyle::Bullet:
      case doc::ParaStyle::Numbered: {
        // Bullets share the numbering instance 1, so numbered lists start at 2. The first list
        // raises the count to 1 and uses 2, its following paragraphs keep 2, and a list begun
        // after another block uses 3. The numbering part has to define an instance for each number
        // used here.
        uint32_t number = 1;
        if (text.kind == doc::ParaStyle::Numbered) {
          if (!in_numbered_list_) ++body_.numbered_lists;
          number = body_.numbered_lists + 1;
        }
        out.append(R"(<w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val=")");
        // WordprocessingML has nine list levels, 0 to 8, so deeper indents stay on the last one.
        append_int(out, std::min<int64_t>(text.indent, 8));
        out.append(R"("/><w:numId w:val=")");
        append_int(out, number);
        out.append(R"("/></w:numPr>)");
        break;
      }
      default: {
        std::string_view id;
        switch (text.kind) {
          case doc::ParaStyle::Title: id = "Title"; break;
          case doc::ParaStyle::Heading1: id = "Heading1"; break;
          case doc::ParaStyle::Heading2: id = "Heading2"; break;
          case doc::ParaStyle::Heading3: id = "Heading3"; break;
          case doc::ParaStyle::Quote: id = "Quote"; break;
          case doc::ParaStyle::NoSpacing: id = "NoSpacing"; break;
          // A kind without a case here leaves `id` empty, and the paragraph then names no style.
          default: break;
        }
        if (!id.empty()) out.append(R"(<w:pStyle w:val=")").append(id).append(R"("/>)");
        if (text.indent > 0) {
          out.append(R"(<w:ind w:left=")");
          // One step is 709 twentieths of a point, about 1.25 cm, so an indent of 2 gives 1418.
          // List paragraphs take their level above instead.
          append_int(out, int64_t{text.indent} * 709);
          out.append(R"("/>)");
        }
        break;
      }
    }
    if (text.border != doc::ParaBorder::None) {
      out.append("<w:pBdr>");
      // One line of 6 eighths of a point (0.75 pt), 4 points away from the text. The calls below
      // keep the schema's order of sides: top, left, bottom, right.
      auto side = [&](std::string_view name) {
        out.append("<w:").append(name).append(R"( w:val="single" w:sz="6" w:space="4" w:color="595959"/>)");
      };
      switch (text.border) {
        case doc::ParaBorder::Bottom: side("bottom"); break;
        case doc::ParaBorder::Top: side("top"); break;
        case doc::ParaBorder::TopBottom: side("top"); side("bottom"); break;
        case doc::ParaBorder::Box: side("top"); side("left"); side("bottom"); side("right"); break;
        case doc::ParaBorder::None: break;
      }
      out.append("</w:pBdr>");
    }
    if (text.shade) {
      out.append(R"(<w:shd w:val="clear" w:color="auto" w:fill=")");
      append_rgb_hex(out, *text.shade);
      out.append(R"("/>)");
    }
    // With the "auto" rule the value counts 240ths of a line, and a spacing of 1 stands for 276 of
    // them: 1.5 gives 414. Values within 0.01 of 1 write nothing, which also absorbs float
    // rounding.
    if (std::abs(double{text.line} - 1.0) > 0.01) {
      out.append(R"(<w:spacing w:line=")");
      append_int(out, round_saturated(double{text.line} * 276));
      out.append(R"(" w:lineRule="auto"/>)");
    }
    switch (text.align) {
      case doc::ParaAlign::Center: out.append(R"(<w:jc w:val="center"/>)"); break;
      case doc::ParaAlign::Right: out.append(R"(<w:jc w:val="right"/>)"); break;
      case doc::ParaAlign::Justify: out.append(R"(<w:jc w:val="both"/>)"); break;
      case doc::ParaAlign::Left: break;
    }
    out.append("</w:pPr>");
    runs_xml(text);
    out.append("</w:p>");
  }

  // Runs of equal formats; characters past the format list have none.
  void runs_xml(const doc::TextBlock& text) {
    doc::for_each_format_run(text, [&](const doc::CharFmt& format, std::string_view run) { run_xml(format, run); });
  }

  // Writes one run with its properties in the order the schema gives them; a new property has to
  // go in at its own place in that sequence. Unset ones are left to the style.
  void run_xml(const doc::CharFmt& f, std::string_view text) {
    std::string& out = body_.xml;
    out.append("<w:r><w:rPr>");
    if (f.font && *f.font < kFontNames.size()) {
      const std::string_view name = kFontNames[*f.font];
      out.append(R"(<w:rFonts w:ascii=")").append(name).append(R"(" w:hAnsi=")").append(name);
      out.append(R"(" w:cs=")").append(name).append(R"("/>)");
    }
    if (f.bold) out.append("<w:b/>");
    if (f.italic) out.append("<w:i/>");
    if (f.strike) out.append("<w:strike/>");
    if (f.color) {
      out.append(R"(<w:color w:val=")");
      append_rgb_hex(out, *f.color);
      out.append(R"("/>)");
    }
    if (f.size) {
      out.append(R"(<w:sz w:val=")");
      // Word counts font sizes in half-points, so 11 is written as 22. The second element gives
      // complex scripts the same size.
      append_int(out, 2 * int64_t{*f.size});
      out.append(R"("/><w:szCs w:val=")");
      append_int(out, 2 * int64_t{*f.size});
      out.append(R"("/>)");
    }
    if (f.underline) out.append(R"(<w:u w:val="single"/>)");
    // Written as shading because Word's own highlight element takes only a fixed set of named
    // colours, while this can be any RGB value.
    if (f.highlight) {
      out.append(R"(<w:shd w:val="clear" w:color="auto" w:fill=")");
      append_rgb_hex(out, *f.highlight);
      out.append(R"("/>)");
    }
    // A run has one vertical alignment, so superscript wins when both flags are set.
    if (f.sup) {
      out.append(R"(<w:vertAlign w:val="superscript"/>)");
    } else if (f.sub) {
      out.append(R"(<w:vertAlign w:val="subscript"/>)");
    }
    out.append("</w:rPr>");
    run_content_xml(out, text);
    out.append("</w:r>");
  }

  // A floating block shows only its active sheet, an inline block with one sheet is just that
  // table, and one with several writes them all in turn, each under a caption. `out` is the string
  // inside `body_`, which is also passed along to collect the sheets' pictures and charts.
  void workbook_block_xml(const doc::WorkbookBlock& block) {
    std::string& out = body_.xml;
    if (after_table_) out.append(kSeparator);
    const std::size_t n = block.sheets.size();
    if (n == 0) return;
    if (block.wrap != doc::BlockWrap::Inline) {
      // A stale active index falls back to the last sheet. The subtraction relies on the check for
      // an empty block above, as `n - 1` would wrap round at 0.
      const doc::SheetView& view = block.sheets[std::min(block.active, n - 1)];
      sheet_table_xml(out, document_, view.name, view.rows, view.cols, block.wrap, italian_, &body_, column_);
      return;
    }
    if (n == 1) {
      const doc::SheetView& view = block.sheets.front();
      sheet_table_xml(out, document_, view.name, view.rows, view.cols, doc::BlockWrap::Inline, italian_, &body_, column_);
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const doc::SheetView& view = block.sheets[i];
      if (i > 0) out.append(kSeparator);
      // The caption is a small grey line of "title ▸ sheet name", 9 points high (18 half-points),
      // with 6 points of space above it and 2 below.
      out.append(
          R"(<w:p><w:pPr><w:spacing w:before="120" w:after="40"/></w:pPr><w:r><w:rPr><w:color w:val="666666"/><w:sz w:val="18"/></w:rPr>)");
      run_content_xml(out, block.title + " \u25B8 " + view.name);
      out.append("</w:r></w:p>");
      sheet_table_xml(out, document_, view.name, view.rows, view.cols, doc::BlockWrap::Inline, italian_, &body_, column_);
    }
  }

  // A picture becomes an inline drawing, an icon a coloured character, and a shape figure only its
  // text. The alignment goes on the paragraph around it, with nothing written for left.
  std::expected<void, doc::DocError> figure_xml(const doc::Figure& figure) {
    std::string& out = body_.xml;
    std::string_view ppr;
    if (figure.align == doc::ParaAlign::Center) ppr = R"(<w:pPr><w:jc w:val="center"/></w:pPr>)";
    if (figure.align == doc::ParaAlign::Right) ppr = R"(<w:pPr><w:jc w:val="right"/></w:pPr>)";
    if (const auto* image = std::get_if<doc::FigImage>(&figure.kind)) {
      // The picture's number is its place in the media list once it is appended below. File name,
      // drawing id and the "rIdImg" relationship all use it, so nothing may be added to the list
      // between here and that append.
      const std::size_t n = body_.media.size() + 1;
      auto stored = picture_for_export(image->data, image->mime);
      // The picture is converted before any XML is written, so a failure leaves no half-written
      // paragraph behind.
      if (!stored) return std::unexpected(picture_error(n, stored.error()));
      DocxMedia media;
      media.ext = std::string(picture_extension(stored->format));
      media.file_name = "image" + std::to_string(n) + "." + media.ext;
      media.bytes = std::move(stored->bytes);
      std::string cx;
      // Points become English Metric Units, 12700 to the point: a width of 100.5 gives 1276350.
      // The same texts fill the inline extent and the picture's own size, so the two agree.
      append_int(cx, truncate_saturated(double{figure.width} * 12700));
      std::string cy;
      append_int(cy, truncate_saturated(double{figure.height} * 12700));
      const std::string id = std::to_string(n);
      out.append("<w:p>").append(ppr);
      out.append(R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")");
      out.append(cx).append(R"(" cy=")").append(cy).append(R"("/><wp:docPr id=")").append(id);
      out.append(R"(" name="Immagine )").append(id).append(R"("/>)");
      out.append(R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)");
      out.append(R"(<pic:pic><pic:nvPicPr><pic:cNvPr id=")").append(id).append(R"(" name=")");
      out.append(media.file_name).append(R"("/><pic:cNvPicPr/></pic:nvPicPr>)");
      out.append(R"(<pic:blipFill><a:blip r:embed="rIdImg)").append(id);
      out.append(R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)");
      out.append(R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")").append(cx).append(R"(" cy=")").append(cy);
      out.append(R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)");
      out.append("</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
      body_.media.push_back(std::move(media));
    } else if (const auto* icon = std::get_if<doc::FigIcon>(&figure.kind)) {
      out.append("<w:p>").append(ppr).append(R"(<w:r><w:rPr><w:color w:val=")");
      append_rgb_hex(out, icon->color);
      out.append(R"("/><w:sz w:val=")");
      // The size is in half-points, so the symbol's font is three quarters of the figure's height:
      // 40 points give 60, a 30-point font.
      append_int(out, round_saturated(double{figure.height} * 1.5));
      out.append(R"("/></w:rPr>)");
      run_content_xml(out, icon_symbol(icon->name));
      out.append("</w:r></w:p>");
    } else if (const auto* shape = std::get_if<doc::FigShape>(&figure.kind)) {
      // A shape figure without text writes no paragraph at all.
      if (shape->text.empty()) return {};
      out.append("<w:p>").append(ppr);
      plain_run_xml(shape->text);
      out.append("</w:p>");
    }
    return {};
  }

  const doc::CompositeDocument& document_;
  bool italian_ = false;
  bool mark_word_blocks_ = false;
  int64_t column_ = 0;  // the text column the blocks fit, 0 for none
  // Word blocks marked so far, over all pages; stays 0 when blocks are not marked.
  uint32_t word_marks_ = 0;
  DocxBody body_;
  bool after_table_ = false;
  // Whether the block just written was a numbered paragraph; any other block, or a new page, ends
  // the list.
  bool in_numbered_list_ = false;
};

}  // namespace

std::string_view icon_symbol(std::string_view key) noexcept { return icons::icon_glyph(key); }

// Splits the text at newlines and each line at tabs, writing the break or tab before every part
// but the first. "a\tb\n" gives a, a tab, b and a final break, since the empty last line still
// counts. An empty text writes nothing, which `plain_run_xml` relies on to spot an empty run.
void run_content_xml(std::string& out, std::string_view text) {
  std::size_t line_start = 0;
  bool first_line = true;
  while (true) {
    const std::size_t line_end = text.find('\n', line_start);
    const std::string_view line =
        text.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos : line_end - line_start);
    if (!first_line) out.append("<w:br/>");
    first_line = false;
    std::size_t piece_start = 0;
    bool first_piece = true;
    while (true) {
      const std::size_t piece_end = line.find('\t', piece_start);
      const std::string_view piece = line.substr(
          piece_start, piece_end == std::string_view::npos ? std::string_view::npos : piece_end - piece_start);
      if (!first_piece) out.append("<w:tab/>");
      first_piece = false;
      // An empty piece needs no text element, so two tabs in a row give just two tab elements.
      if (!piece.empty()) {
        // `mark` is where the element begins and `content` where its text begins. If escaping adds
        // nothing, cutting back to `mark` takes the opening tag away again.
        const std::size_t mark = out.size();
        out.append(R"(<w:t xml:space="preserve">)");
        const std::size_t content = out.size();
        append_escaped_xml_quoted(out, piece);
        // A piece made only of dropped characters writes no element.
        if (out.size() == content) {
          out.resize(mark);
        } else {
          out.append("</w:t>");
        }
      }
      if (piece_end == std::string_view::npos) break;
      piece_start = piece_end + 1;
    }
    if (line_end == std::string_view::npos) break;
    line_start = line_end + 1;
  }
}

std::string run_content_xml(std::string_view text) {
  std::string out;
  run_content_xml(out, text);
  return out;
}

// The writer of the marks and the code that looks for them must both take the name from here. Word
// treats a bookmark whose name starts with an underscore as hidden.
std::string word_block_mark(uint32_t n) { return "_WordBlock" + std::to_string(n); }

// Each call uses a fresh writer, so list numbers, marks and picture numbers start again from 1 for
// every body.
std::expected<DocxBody, doc::DocError> write_docx_body(const doc::CompositeDocument& document,
                                                       std::span<const doc::Page> pages, bool italian,
                                                       bool mark_charts, bool mark_word_blocks, int64_t column) {
  return BodyWriter(document, italian, mark_charts, mark_word_blocks, column).run(pages);
}

}  // namespace tavix::exports
