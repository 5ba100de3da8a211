// The painting state of one PDF attempt and the page painter.
#pragma once

#include "word/layout/display.h"
#include "word/pdf/detail/fonts.h"
#include "word/pdf/pdf_export.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix::word::pdf::detail {

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Affine operator*(const Affine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
            b * o.e + d * o.f + f};
  }
  std::pair<double, double> apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};

struct LinkArea {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::string target;
};

struct PictureObject {
  std::uint64_t object = 0;  // 0: the picture cannot be used
  std::uint32_t resource = 0;
};

// One piece of marked content of the structure tree.
struct MarkedRef {
  std::uint64_t page_object = 0;
  std::uint32_t mcid = 0;
};
struct StructElement {
  std::string tag;  // P, H1..H6, Div
  std::string title;
  std::string alt;  // for the figure inside a Div
  std::vector<MarkedRef> kids;
};

struct ExportContext {
  const Document& doc;
  const layout::DocumentLayout& layout;
  const PdfExportOptions& options;
  const std::set<std::uint32_t>& excluded_fonts;
  PdfFile file;
  std::string font_error;
  // Face id -> its font, or none when the face cannot be used.
  std::unordered_map<std::uint32_t, std::unique_ptr<PdfFont>> fonts;
  std::map<std::string, PictureObject> pictures;
  std::map<std::uint32_t, std::uint64_t> opacities;  // alpha in 1/255 -> ExtGState object
  std::uint32_t next_resource = 1;
  std::vector<LinkArea> links;
  // The structure tree under construction.
  std::vector<StructElement> elements;
  std::map<std::pair<std::pair<std::uint32_t, std::uint32_t>, IndexPath>, std::size_t> paragraph_elements;
  std::vector<std::vector<std::size_t>> parent_tree;  // per page: element of each MCID
  std::uint64_t page_object = 0;
  std::uint32_t next_mcid = 0;
  std::uint64_t resources = 0;  // the shared resource dictionary

  ExportContext(const Document& d, const layout::DocumentLayout& l, const PdfExportOptions& o,
                const std::set<std::uint32_t>& excluded)
      : doc(d), layout(l), options(o), excluded_fonts(excluded) {}
  PdfFont* font_for_face(const fonts::FontFace& face);
  // Glyph id -> the lowest code point the face's character map gives it.
  std::unordered_map<std::uint32_t, std::shared_ptr<const std::unordered_map<std::uint32_t, char32_t>>> char_maps;
  const std::unordered_map<std::uint32_t, char32_t>& char_map_for_face(const fonts::FontFace& face);
};

// Page content: operators in the page frame (the page's own transform
// flips y once at the start).
class PagePainter {
 public:
  PagePainter(ExportContext& ctx, std::string& out) : ctx_(ctx), out_(out) {}
  void paint(const layout::DisplayList& items);
  void paint_item(const layout::DisplayItem& item);
  // Fills the path in the colour at that opacity.
  void fill_geo(const layout::GeoPath& path, Rgb color, float opacity);
  void push(const Affine& t);
  void pop();
  const Document& document() const { return ctx_.doc; }

 private:
  void glyph_run(const layout::GlyphRun& run);
  void fill_rect(const layout::FillRect& r);
  void line(const layout::display::Line& l);
  void image(const layout::display::Image& im);
  void shape(const layout::display::Shape& s);
  void polyline(const layout::Polyline& p);
  void path_item(const layout::PathItem& p);
  void effects_text(const layout::EffectsText& e);
  void set_opacity(float opacity);
  void color(Rgb c, bool stroke);
  void geo(const layout::GeoPath& path);

  ExportContext& ctx_;
  std::string& out_;
  std::vector<Affine> stack_{Affine{}};
  std::uint32_t alpha_ = 255;  // current fill and stroke alpha
  std::vector<std::uint32_t> alpha_stack_;
};

void log_warning(const std::string& message);
float opacity_of(float v);
bool usable(float v);

}  // namespace tavix::word::pdf::detail

namespace tavix::word::pdf::detail {
// The document's text watermark across a page of that size.
void paint_watermark(ExportContext& ctx, PagePainter& painter, const Watermark& watermark, float width, float height);
}  // namespace tavix::word::pdf::detail
