// One sheet as a WordprocessingML table that reproduces what the grid
// shows: column widths and row heights, merged cells, borders, fills, fonts,
// alignments and the displayed texts. Formats are those the grid draws
// (the cell's style through row and column styles, conditional formats laid
// over it), evaluated with one statistics cache per table.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/cf_eval.h"
#include "sheet/engine/queries.h"
#include "src/export/docx.h"
#include "src/export/detail/block_objects.h"
#include "src/export/detail/docx_charts.h"
#include "src/export/detail/docx_shapes.h"
#include "common/package/xml_text.h"
#include "src/export/number_text.h"
#include "src/export/picture_png.h"
#include "src/grid/appearance.h"
#include "src/grid/cond_formats.h"
#include "src/grid/draw.h"
#include "src/grid/layout.h"
#include "src/grid/objects.h"
#include "sheet/core/text.h"
#include "sheet/numfmt/interface.h"
#include "word/layout/display.h"

namespace tavix::exports {

namespace {

struct BorderLook {
  std::string_view value;
  int size;
};

BorderLook border_look(BorderLineStyle style) noexcept {
  switch (style) {
    case BorderLineStyle::Thin: return {"single", 4};
    case BorderLineStyle::Medium: return {"single", 12};
    case BorderLineStyle::Thick: return {"single", 18};
    case BorderLineStyle::Dashed: return {"dashed", 4};
    case BorderLineStyle::Dotted: return {"dotted", 4};
    case BorderLineStyle::Double: return {"double", 4};
    case BorderLineStyle::Hair: return {"dotted", 4};
    case BorderLineStyle::MediumDashed: return {"single", 12};
    case BorderLineStyle::DashDot: return {"dashed", 4};
    case BorderLineStyle::MediumDashDot: return {"single", 12};
    case BorderLineStyle::DashDotDot: return {"dashed", 4};
    case BorderLineStyle::MediumDashDotDot: return {"single", 12};
    case BorderLineStyle::SlantDashDot: return {"dashed", 4};
    case BorderLineStyle::None: break;
  }
  return {};
}

std::string_view justification(HAlign align, ValueKind kind) noexcept {
  if (align == HAlign::Justify) return "both";
  switch (grid::text_side(align, kind)) {
    case grid::TextSide::Centre: return "center";
    case grid::TextSide::Right: return "right";
    case grid::TextSide::Left: break;
  }
  return "left";
}

// The cells' left and right margins in twentieths of a point: together
// the 5 pixels the grid keeps free beside a cell's text (a text fits its
// cell when it is no wider than the column less 5 pixels), so a text the
// grid shows on one line is on one line on the page too.
constexpr int kCellMarginTwips = 37;

// Whether the row shows only formulas that display nothing: the last row of
// a block is left out then, as the grid's rows of prepared formulas are.
enum class RowShows : uint8_t { Something, OnlyEmptyFormulas, NothingAndNoFormula };

RowShows row_shows(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t cols) {
  bool formula = false;
  for (uint32_t c = 0; c < cols; ++c) {
    const CellPtr cell = sheet.cell_at(row, c);
    if (cell != nullptr && cell->formula) {
      formula = true;
      if (!grid_cell_text(workbook, sheet, row, c).empty()) return RowShows::Something;
    } else if (!cell_input_text(workbook, sheet, row, c).empty()) {
      return RowShows::Something;
    }
  }
  return formula ? RowShows::OnlyEmptyFormulas : RowShows::NothingAndNoFormula;
}

class TableWriter {
 public:
  // Writes into `out`, after what it holds: a large table is never built
  // apart and then copied into the body.
  TableWriter(std::string& out, const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, bool italian,
              DocxBody* objects)
      : workbook_(workbook), sheet_index_(sheet_index), sheet_(sheet), cf_(grid::cf_evaluator(cf_cache_, workbook)),
        out_(out), italian_(italian), objects_(objects) {}

  // `column` is the page's text column in twentieths of a point, 0 for no
  // limit (the Word package keeps the sheet's sizes as they are).
  void run(uint32_t rows, uint32_t cols, doc::BlockWrap wrap, int64_t column) {
    widths_.resize(cols);
    int64_t table_width = 0;
    for (uint32_t c = 0; c < cols; ++c) {
      widths_[c] = round_saturated(double{sheet_.column_width(c)} * 15);
      table_width += widths_[c];
    }
    if (cols > 0) {
      while (rows >= 2) {
        const RowShows shows = row_shows(workbook_, sheet_, rows - 1, cols);
        if (shows != RowShows::OnlyEmptyFormulas) break;
        --rows;
      }
    }
    rows_ = rows;
    cols_ = cols;
    first_row_ = first_written_row(0, rows == 0 ? 0 : rows - 1);
    // Room for the table up front (a plain cell takes about 600 bytes), so
    // the body is not copied each time it outgrows itself; pages of room the
    // table does not reach are never touched.
    constexpr std::size_t kCellBytes = 640, kMostReserved = std::size_t{256} << 20;
    out_.reserve(out_.size() + std::min<std::size_t>(std::size_t{rows} * cols * kCellBytes, kMostReserved));
    const std::vector<Band> bands = column_bands(table_width, column);
    for (std::size_t b = 0; b < bands.size(); ++b) {
      // Bands after the first follow below it, apart, as a sheet's printed
      // pages of further columns follow its first; a block split so is
      // wider than the column, so none of them floats beside the text.
      if (b > 0) out_.append("<w:p/>");
      band_ = bands[b];
      table_xml(bands.size() == 1 ? wrap : doc::BlockWrap::Inline);
    }
  }

 private:
  // Columns [first, last) written as one table at `scale` of their size.
  struct Band {
    uint32_t first = 0, last = 0;
    double scale = 1;
  };

  // The smallest share of its size a block is printed at to fit the page's
  // text column: 11-point cell text stays at 7.7 points, the least a printed
  // table is comfortably read at.
  static constexpr double kLeastScale = 0.7;

  // A block no wider than the column is written as the grid shows it. A
  // wider one is scaled down to the column while that keeps it readable
  // (kLeastScale); past that it is written at the least scale in bands of
  // as many whole columns as the column holds, one after the other, as a
  // sheet's print places its further columns on the pages after the first
  // ("down, then over"). A single column wider than the text column alone
  // is scaled to fit it. No cell the block shows is ever left out.
  std::vector<Band> column_bands(int64_t table_width, int64_t column) const {
    if (column <= 0 || table_width <= column || cols_ == 0) return {Band{0, cols_, 1}};
    const double fit = double(column) / double(table_width);
    if (fit >= kLeastScale) return {Band{0, cols_, fit}};
    std::vector<Band> bands;
    const double room = double(column) / kLeastScale;
    uint32_t first = 0;
    double width = 0;
    for (uint32_t c = 0; c < cols_; ++c) {
      const double w = double(widths_[c]);
      if (c > first && width + w > room) {
        bands.push_back(Band{first, c, kLeastScale});
        first = c;
        width = 0;
      }
      width += w;
    }
    bands.push_back(Band{first, cols_, kLeastScale});
    for (Band& band : bands) {
      double w = 0;
      for (uint32_t c = band.first; c < band.last; ++c) w += double(widths_[c]);
      if (w * band.scale > double(column)) band.scale = double(column) / w;
    }
    return bands;
  }

  int64_t scaled(double twips) const { return round_saturated(twips * band_.scale); }

  void table_xml(doc::BlockWrap wrap) {
    int64_t table_width = 0;
    for (uint32_t c = band_.first; c < band_.last; ++c) table_width += scaled(double(widths_[c]));
    out_.append("<w:tbl><w:tblPr>");
    if (wrap == doc::BlockWrap::TextRight) {
      out_.append(
          R"(<w:tblpPr w:leftFromText="0" w:rightFromText="284" w:topFromText="57" w:bottomFromText="113" w:vertAnchor="text" w:tblpXSpec="left" w:tblpY="1"/>)");
    } else if (wrap == doc::BlockWrap::TextLeft) {
      out_.append(
          R"(<w:tblpPr w:leftFromText="284" w:rightFromText="0" w:topFromText="57" w:bottomFromText="113" w:vertAnchor="text" w:tblpXSpec="right" w:tblpY="1"/>)");
    }
    out_.append(R"(<w:tblW w:w=")");
    append_int(out_, table_width);
    out_.append(R"(" w:type="dxa"/>)");
    if (sheet_.show_gridlines) {
      out_.append("<w:tblBorders>");
      for (std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        out_.append("<w:").append(side).append(R"( w:val="single" w:sz="4" w:space="0" w:color="D0D7DE"/>)");
      out_.append("</w:tblBorders>");
    }
    const int64_t margin = scaled(kCellMarginTwips);
    out_.append(R"(<w:tblLayout w:type="fixed"/><w:tblCellMar><w:left w:w=")");
    append_int(out_, margin);
    out_.append(R"(" w:type="dxa"/><w:right w:w=")");
    append_int(out_, margin);
    out_.append(R"(" w:type="dxa"/></w:tblCellMar><w:tblLook w:val="0000"/></w:tblPr><w:tblGrid>)");
    for (uint32_t c = band_.first; c < band_.last; ++c) {
      out_.append(R"(<w:gridCol w:w=")");
      append_int(out_, scaled(double(widths_[c])));
      out_.append(R"("/>)");
    }
    out_.append("</w:tblGrid>");
    for (uint32_t r = 0; r < rows_; ++r) {
      if (sheet_.row_hidden(r)) continue;
      row_xml(r);
    }
    out_.append("</w:tbl>");
  }

  // The first row of rows [first, last] that is written, if any: a merge
  // whose top rows are hidden starts there, so its content and its start
  // mark are not lost with the hidden row.
  std::optional<uint32_t> first_written_row(uint32_t first, uint32_t last) const {
    for (uint32_t r = first; r <= last && r < rows_; ++r)
      if (!sheet_.row_hidden(r)) return r;
    return std::nullopt;
  }

  void row_xml(uint32_t r) {
    // The row is as high as the grid draws it: a cell's text never makes it
    // taller (a number is never wrapped, a text runs on or is cut, as on
    // screen).
    out_.append(R"(<w:tr><w:trPr><w:trHeight w:val=")");
    append_int(out_, scaled(double{sheet_.row_height(r)} * 15));
    out_.append(R"(" w:hRule="exact"/></w:trPr>)");
    uint32_t c = band_.first;
    while (c < band_.last) {
      uint32_t span = 1;
      enum class VMerge : uint8_t { None, Restart, Continue } vmerge = VMerge::None;
      uint32_t content_row = r;
      bool content = true;
      if (const std::optional<RangeRef> merge = sheet_.merge_at(r, c)) {
        const uint32_t fr = merge->start.row, fc = merge->start.col;
        const uint32_t lr = merge->end.row, lc = merge->end.col;
        // A merge begun in an earlier band goes on in this one as an empty
        // cell of its remaining columns: its text was written there.
        if (c != fc && c != band_.first) {
          ++c;
          continue;
        }
        content = c == fc;
        span = std::min(lc, band_.last - 1) - c + 1;
        const uint32_t start = first_written_row(fr, lr).value_or(fr);
        if (r == start) {
          content_row = fr;
          if (lr > r) vmerge = VMerge::Restart;
        } else {
          vmerge = VMerge::Continue;
        }
      } else {
        span = spill_span(r, c);
      }
      cell_xml(content_row, c, span, vmerge == VMerge::Restart, vmerge == VMerge::Continue, r, content);
      c += span;
    }
    out_.append("</w:tr>");
  }

  // A text the grid lets run over its empty neighbours on the right takes
  // them into its cell here, as far as the grid draws it: until the text
  // fits, or up to a neighbour with a value or a formula, a merged one, or
  // one drawn differently (its fill or its top and bottom lines), which the
  // joined cell could not show. 1 for every other cell.
  uint32_t spill_span(uint32_t row, uint32_t col) {
    const CellPtr cell = sheet_.cell_at(row, col);
    if (cell == nullptr || cell->value.is_empty() || cell->value.is_number()) return 1;
    const uint32_t last = band_.last;
    if (col + 1 >= last || !next_is_empty(row, col + 1)) return 1;
    const grid::DrawnStyle drawn = grid::drawn_cell_style(workbook_, sheet_index_, sheet_, row, col, cf_);
    const Style& style = drawn.style();
    if (style.align.wrap || style.align.rotation != 0 || sheet_.show_formulas) return 1;
    if (grid::text_side(style.align.h, cell->value.kind()) != grid::TextSide::Left) return 1;
    if (drawn.cf.present && drawn.cf.hide_value) return 1;
    const double width = text_pixels(grid::interface_cell_text(workbook_, sheet_, row, col, style, italian_), style);
    const double needed = width + 8;
    double area = double(sheet_.column_width(col));
    if (width <= area - 6) return 1;
    const auto look = [&](const grid::DrawnStyle& d) {
      const Style& s = d.style();
      std::optional<uint32_t> fill;
      if (d.cf.present && d.cf.background) fill = d.cf.background;
      if (!fill && s.fill.pattern != FillPattern::None) fill = grid::resolve_colour(s.fill.fg, workbook_);
      return std::tuple(fill, s.borders.top, s.borders.bottom);
    };
    const auto own = look(drawn);
    uint32_t span = 1;
    for (uint32_t k = col + 1; k < last && next_is_empty(row, k); ++k) {
      if (look(grid::drawn_cell_style(workbook_, sheet_index_, sheet_, row, k, cf_)) != own) break;
      area += double(sheet_.column_width(k));
      ++span;
      if (area > needed) break;
    }
    return span;
  }

  bool next_is_empty(uint32_t row, uint32_t col) const {
    const CellPtr next = sheet_.cell_at(row, col);
    if (next != nullptr && (!next->value.is_empty() || next->formula)) return false;
    return !sheet_.merge_at(row, col).has_value();
  }

  // How wide the grid draws a text in the style's font, in pixels at zoom
  // 1, measured with the face the page draws it in: the size of points at
  // 96 per inch, clamped as the grid clamps it.
  double text_pixels(std::string_view text, const Style& style) const {
    word::GraphicItem::Text t;
    t.text = std::string(text);
    t.size = std::clamp(style.font.size, 4.0f, 72.0f);
    t.bold = style.font.bold;
    t.font = style.font.name;
    const std::optional<word::layout::GraphicTextExtent> extent = word::layout::graphic_text_extent("", t);
    return extent ? double(extent->width) * 4 / 3 : 0.0;
  }

  // A number's text as the grid draws it in a cell of `width` pixels: whole
  // when it fits, else shortened or "#" across the cell (number_in_room).
  std::string number_text(std::string text, const Value& value, const Style& style, double width) const {
    if (!value.is_number() || sheet_.show_formulas || style.align.wrap || style.align.rotation != 0) return text;
    const double room = width - 5 - double(style.align.indent) * 9;
    // Digits are at most about two thirds of an em wide: a short number is
    // known to fit without shaping it.
    const double em = double(std::clamp(style.font.size, 4.0f, 72.0f)) * 4 / 3;
    if (double(text.size()) * em * 0.7 <= room) return text;
    if (text_pixels(text, style) <= room) return text;
    const bool general = equals_ascii_caseless(style.num_fmt.view(), "General");
    std::string fitted = grid::number_in_room(value.as_number(), general, static_cast<float>(room),
                                              static_cast<float>(text_pixels("0", style)),
                                              static_cast<float>(text_pixels("#", style)));
    if (italian_ && !fitted.starts_with('#')) fitted = swap_decimal_separators(fitted);
    return fitted;
  }

  // `row` and `col` name the cell whose format and text are written; `at_row`
  // is the row written (they differ for a merge whose top row is hidden).
  // `content` is false for the part of a merge that an earlier band began.
  void cell_xml(uint32_t row, uint32_t col, uint32_t span, bool restart, bool continuation, uint32_t at_row,
                bool content) {
    const uint32_t format_row = continuation ? at_row : row;
    const grid::DrawnStyle drawn = grid::drawn_cell_style(workbook_, sheet_index_, sheet_, format_row, col, cf_);
    const Style& style = drawn.style();
    const Value value = sheet_.value_at(format_row, col);

    out_.append(R"(<w:tc><w:tcPr><w:tcW w:w=")");
    int64_t width = 0;
    double pixels = 0;
    for (uint32_t k = 0; k < span; ++k) {
      width += scaled(double(widths_[col + k]));
      pixels += double(sheet_.column_width(col + k));
    }
    append_int(out_, width);
    out_.append(R"(" w:type="dxa"/>)");
    if (span > 1) {
      out_.append(R"(<w:gridSpan w:val=")");
      append_int(out_, span);
      out_.append(R"("/>)");
    }
    if (restart) out_.append(R"(<w:vMerge w:val="restart"/>)");
    if (continuation) out_.append("<w:vMerge/>");
    const std::size_t borders_at = out_.size();
    out_.append("<w:tcBorders>");
    const std::size_t sides_at = out_.size();
    cell_border_xml(out_, "top", style.borders.top, workbook_);
    cell_border_xml(out_, "left", style.borders.left, workbook_);
    cell_border_xml(out_, "bottom", style.borders.bottom, workbook_);
    // A text run over its neighbours ends at the last one's right line.
    const BorderLine& right =
        span > 1 && !sheet_.merge_at(row, col)
            ? grid::drawn_cell_style(workbook_, sheet_index_, sheet_, format_row, col + span - 1, cf_).style().borders.right
            : style.borders.right;
    cell_border_xml(out_, "right", right, workbook_);
    if (out_.size() == sides_at) {
      out_.resize(borders_at);
    } else {
      out_.append("</w:tcBorders>");
    }
    std::optional<uint32_t> fill;
    if (drawn.cf.present && drawn.cf.background) fill = drawn.cf.background;
    if (!fill && style.fill.pattern != FillPattern::None) fill = grid::resolve_colour(style.fill.fg, workbook_);
    if (fill) {
      out_.append(R"(<w:shd w:val="clear" w:color="auto" w:fill=")");
      append_rgb_hex(out_, *fill);
      out_.append(R"("/>)");
    }
    switch (style.align.v) {
      case VAlign::Top: out_.append(R"(<w:vAlign w:val="top"/>)"); break;
      case VAlign::Center: out_.append(R"(<w:vAlign w:val="center"/>)"); break;
      default: out_.append(R"(<w:vAlign w:val="bottom"/>)"); break;
    }
    out_.append(
        R"(</w:tcPr><w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/><w:jc w:val=")");
    out_.append(justification(style.align.h, value.kind()));
    out_.append(R"("/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=")");
    const std::size_t font_at = out_.size();
    append_escaped_xml_quoted(out_, style.font.name);
    const std::string font(out_, font_at);
    out_.append(R"(" w:hAnsi=")").append(font).append(R"(" w:cs=")").append(font).append(R"("/>)");
    if (style.font.bold) out_.append("<w:b/>");
    if (style.font.italic) out_.append("<w:i/>");
    if (style.font.strike) out_.append("<w:strike/>");
    std::optional<uint32_t> colour = grid::resolve_colour(style.font.color, workbook_);
    if (!colour && value.is_error()) colour = 0xC62828;
    if (colour) {
      out_.append(R"(<w:color w:val=")");
      append_rgb_hex(out_, *colour);
      out_.append(R"("/>)");
    }
    const double half_points = double{style.font.size} * 2 * band_.scale;
    int64_t size = round_saturated(half_points);
    size = std::clamp<int64_t>(size, 0, 0xFFFFFFFF);
    out_.append(R"(<w:sz w:val=")");
    append_int(out_, size);
    out_.append(R"("/><w:szCs w:val=")");
    append_int(out_, size);
    out_.append(R"("/>)");
    if (style.font.underline != Underline::None) out_.append(R"(<w:u w:val="single"/>)");
    out_.append("</w:rPr>");
    if (content && !continuation && !(drawn.cf.present && drawn.cf.hide_value))
      run_content_xml(out_, number_text(grid::interface_cell_text(workbook_, sheet_, row, col, style, italian_),
                                        sheet_.value_at(row, col), style, pixels));
    out_.append("</w:r>");
    if (col == band_.first && at_row == first_row_) objects_xml();
    out_.append("</w:p></w:tc>");
  }

  // The sheet's shapes, pictures and charts whose top-left corner the table
  // shows, each floating over the table, anchored in the first cell's
  // paragraph: its offset is the grid's distance from the table's top-left
  // corner (the widths and heights of the columns and written rows before
  // its cell, then the offset into the cell), and the part of it past the
  // table's right or bottom edge is left off its frame, as the block's edge
  // cuts it on the page. They are drawn in the grid's order: shapes, then
  // pictures, then charts, then the slicer panels over them all.
  void objects_xml() {
    if (objects_ == nullptr || !first_row_) return;
    if (sheet_.shapes.empty() && sheet_.images.empty() && sheet_.charts.empty() && sheet_.slicers.empty()) return;
    if (!room_) room_.emplace(sheet_, rows_, cols_);
    // The band's columns, from the block's left edge: an object belongs to
    // the band its corner lies in and is cut at the band's right edge.
    band_left_ = band_right_ = 0;
    for (uint32_t c = 0; c < band_.last; ++c) (c < band_.first ? band_left_ : band_right_) += sheet_.column_width(c);
    band_right_ += band_left_;
    const double s = band_.scale;
    const detail::TableRoom room{(band_right_ - band_left_) * s, room_->height() * s};
    for (const Shape& shape : sheet_.shapes) {
      const std::optional<std::pair<double, double>> corner = in_band(room_->corner(shape.anchor));
      if (!corner) continue;
      Shape shown = shape;
      shown.anchor.width *= static_cast<float>(s);
      shown.anchor.height *= static_cast<float>(s);
      for (const detail::WordShape& piece :
           detail::sheet_shape(shown, (corner->first - band_left_) * s, corner->second * s, room, workbook_))
        shape_xml(piece, "Forma ");
    }
    pictures_xml();
    charts_xml();
    // The slicer panels go with the first band, laid out at its scale.
    if (band_.first == 0) {
      std::optional<grid::GridLayout> scaled_layout;
      if (s != 1) scaled_layout = grid::grid_layout(&sheet_, rows_, cols_, static_cast<float>(s));
      for (const detail::WordShape& piece : detail::slicer_shapes(workbook_, sheet_index_,
                                                                   scaled_layout ? *scaled_layout : room_->layout(),
                                                                   room, static_cast<float>(s), italian_))
        shape_xml(piece, "Filtro dati ");
    }
  }

  // The corner when it lies in the band's columns.
  std::optional<std::pair<double, double>> in_band(std::optional<std::pair<double, double>> corner) const {
    if (!corner || corner->first < band_left_ || (corner->first >= band_right_ && band_.last < cols_)) return std::nullopt;
    return corner;
  }

  void charts_xml() {
    for (const Chart& chart : sheet_.charts) {
      const std::optional<Frame> frame = frame_of(chart.anchor);
      if (!frame) continue;
      const DocxChart& part = add_docx_chart(*objects_, workbook_, sheet_index_, chart, italian_,
                                             {frame->width_points, frame->height_points});
      const std::size_t n = objects_->charts.size();
      // Pictures number their frames from 1; charts from a million, so the
      // two never share an id.
      const int64_t id = 1'000'000 + static_cast<int64_t>(n);
      const std::string name = "Grafico " + std::to_string(n);
      const std::string mark = objects_->mark_charts ? std::string(kChartFrameMark) + std::to_string(n) : "";
      out_.append("<w:r>");
      if (part.extension) out_.append("<mc:AlternateContent>").append(kChartExChoice);
      drawing_head(*frame, id, name, mark);
      chart_graphic_xml(out_, part, n);
      out_.append("</wp:anchor></w:drawing>");
      if (part.extension) {
        out_.append("</mc:Choice><mc:Fallback>");
        drawing_head(*frame, id, name, mark);
        chart_fallback_graphic_xml(out_, part.fallback_media, frame->cx, frame->cy);
        out_.append("</wp:anchor></w:drawing></mc:Fallback></mc:AlternateContent>");
      }
      out_.append("</w:r>");
    }
  }

  void pictures_xml() {
    for (const Image& image : sheet_.images) {
      const std::optional<Frame> frame = frame_of(image.anchor);
      if (!frame) continue;
      // A picture the grid cannot draw is not drawn on the page either.
      auto stored = picture_for_export(image.data.view(), image.mime);
      if (!stored) continue;
      const std::string n = std::to_string(objects_->media.size() + 1);
      DocxMedia media;
      media.ext = std::string(picture_extension(stored->format));
      media.file_name = "image" + n + "." + media.ext;
      media.bytes = std::move(stored->bytes);
      anchor_head(*frame, static_cast<int64_t>(objects_->media.size()) + 1, "Immagine " + n);
      out_.append(R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)");
      out_.append(R"(<pic:pic><pic:nvPicPr><pic:cNvPr id=")").append(n).append(R"(" name=")");
      out_.append(media.file_name).append(R"("/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg)");
      out_.append(n).append(R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")");
      out_.append(frame->cx).append(R"(" cy=")").append(frame->cy);
      out_.append(R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)");
      out_.append("</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>");
      objects_->media.push_back(std::move(media));
    }
  }

  // An object's place over the table in English Metric Units, as texts.
  struct Frame {
    std::string x, y, cx, cy;
    float width_points = 0, height_points = 0;
  };

  // The frame of the part of an object the table shows; none when the
  // table shows nothing of it.
  std::optional<Frame> frame_of(const Anchor& a) const {
    const std::optional<detail::BlockRoom::Box> b = room_->box(a);
    if (!b || !in_band(std::pair{b->x, b->y})) return std::nullopt;
    const double width = std::min(b->width, band_right_ - b->x);
    if (!(width >= 1)) return std::nullopt;
    const double s = band_.scale;
    return frame_at((b->x - band_left_) * s, b->y * s, width * s, b->height * s, s);
  }

  // `scale`: the band's, which the cell's left margin is written at.
  static Frame frame_at(double x, double y, double w, double h, double scale = 1) {
    // The cell's left margin: a floating object in a cell is placed from
    // the cell's text, which begins after it.
    const double margin_pixels = double{kCellMarginTwips} / 15 * scale;
    Frame f;
    append_int(f.x, round_saturated((x - margin_pixels) * detail::kEmuPerPixel));
    append_int(f.y, round_saturated(y * detail::kEmuPerPixel));
    append_int(f.cx, round_saturated(w * detail::kEmuPerPixel));
    append_int(f.cy, round_saturated(h * detail::kEmuPerPixel));
    f.width_points = static_cast<float>(w * 0.75);
    f.height_points = static_cast<float>(h * 0.75);
    return f;
  }

  // A Word shape floating over the table, as Word writes one: the shape in
  // a choice its readers understand. Shapes number their frames from two
  // million, apart from pictures and charts.
  void shape_xml(const detail::WordShape& shape, std::string_view noun) {
    const uint32_t n = ++objects_->shapes;
    anchor_head(frame_at(shape.box.x, shape.box.y, shape.box.width, shape.box.height, band_.scale), 2'000'000 + int64_t{n},
                std::string(noun) + std::to_string(n), true);
    out_.append(
        R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)");
    out_.append(shape.wsp);
    out_.append("</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>");
  }

  // The run, drawing and anchor of a floating object up to its frame's
  // properties; drawn in the order written. A shape's drawing stands in a
  // choice that requires the Word shapes.
  void anchor_head(const Frame& f, int64_t id, const std::string& name, bool shape = false) {
    out_.append(shape ? R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps">)" : "<w:r>");
    drawing_head(f, id, name, {});
  }

  // The same without the run; a description (`descr`) when not empty.
  void drawing_head(const Frame& f, int64_t id, const std::string& name, std::string_view descr) {
    out_.append(
        R"(<w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight=")");
    append_int(out_, static_cast<int64_t>(++objects_written_));
    out_.append(R"(" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)");
    out_.append(R"(<wp:positionH relativeFrom="column"><wp:posOffset>)").append(f.x);
    out_.append(R"(</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>)").append(f.y);
    out_.append(R"(</wp:posOffset></wp:positionV><wp:extent cx=")").append(f.cx).append(R"(" cy=")").append(f.cy);
    out_.append(R"("/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr id=")");
    append_int(out_, id);
    out_.append(R"(" name=")").append(name);
    if (!descr.empty()) out_.append(R"(" descr=")").append(descr);
    out_.append(R"("/>)");
  }

  const Workbook& workbook_;
  std::size_t sheet_index_;
  const Sheet& sheet_;
  CondFormatStatsCache cf_cache_;
  grid::CfEvaluator cf_;
  std::vector<int64_t> widths_;
  uint32_t rows_ = 0;
  uint32_t cols_ = 0;
  std::optional<uint32_t> first_row_;
  std::string& out_;
  bool italian_ = false;
  DocxBody* objects_ = nullptr;
  std::optional<detail::BlockRoom> room_;  // made for a sheet with objects
  Band band_;  // the columns being written
  double band_left_ = 0, band_right_ = 0;  // their edges in pixels from the block's left
  uint32_t objects_written_ = 0;
};

}  // namespace

void cell_border_xml(std::string& out, std::string_view side, const BorderLine& line, const Workbook& workbook) {
  if (line.style == BorderLineStyle::None) return;
  const BorderLook look = border_look(line.style);
  out.append("<w:").append(side).append(R"( w:val=")").append(look.value).append(R"(" w:sz=")");
  append_int(out, look.size);
  out.append(R"(" w:space="0" w:color=")");
  append_rgb_hex(out, grid::resolve_colour(line.color, workbook).value_or(0));
  out.append(R"("/>)");
}

std::string cell_border_xml(std::string_view side, const BorderLine& line, const Workbook& workbook) {
  std::string out;
  cell_border_xml(out, side, line, workbook);
  return out;
}

void sheet_table_xml(std::string& out, const doc::CompositeDocument& document, std::string_view sheet, uint32_t rows,
                     uint32_t cols, doc::BlockWrap wrap, bool italian, DocxBody* objects, int64_t column) {
  const Workbook& workbook = document.workbook();
  const std::optional<std::size_t> index = workbook.sheet_index(sheet);
  if (!index) return;
  const Sheet* s = workbook.sheet(*index);
  if (s == nullptr) return;
  TableWriter(out, workbook, *index, *s, italian, objects).run(rows, cols, wrap, column);
}

std::string sheet_table_xml(const doc::CompositeDocument& document, std::string_view sheet, uint32_t rows,
                            uint32_t cols, doc::BlockWrap wrap, bool italian) {
  std::string out;
  sheet_table_xml(out, document, sheet, rows, cols, wrap, italian);
  return out;
}

}  // namespace tavix::exports
