// The painting state of one PDF attempt and the page painter.
#pragma once

#include "word/layout/display.h"
#include "word/pdf/detail/fonts.h"
#include "word/pdf/pdf_export.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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

// A picture decoded for the file, made once per media name whichever page
// (and thread) asks first; written when its first page is.
struct PreparedPicture {
  bool decoded = false;
  std::optional<int> jpeg;  // the components of a JPEG that goes in as stored
  std::string size;         // /Width, /Height and /BitsPerComponent
  std::string rgb, alpha;   // alpha empty when opaque
  std::once_flag once;
};

// What painting one page took of the file's shared state, when pages are
// painted side by side: the fonts, pictures and opacities in the order the
// page first used them, the texts the page's glyphs stood for, its link
// areas, and its content with the places where the number of a font or
// picture goes once the file has given them in page order.
struct PageShare {
  struct Use {
    enum class Kind : std::uint8_t { Font, Picture, Opacity } kind = Kind::Font;
    const fonts::FontFace* face = nullptr;
    std::string media;
    std::uint32_t alpha = 0;
  };
  std::vector<Use> uses;
  // The page's own fonts (their `resource`: their use), by face id.
  std::unordered_map<std::uint32_t, std::unique_ptr<PdfFont>> fonts;
  // Per face id, the glyphs the page drew with more than one text.
  std::unordered_map<std::uint32_t, std::set<std::uint32_t>> mixed;
  std::map<std::string, PictureObject> pictures;  // `resource`: the use
  std::set<std::uint32_t> opacities;
  struct Number {
    std::size_t at = 0;   // in the content
    std::uint32_t use = 0;
  };
  std::vector<Number> numbers;
  std::vector<LinkArea> links;
  // The structure of a tagged page in the order painting made it: the
  // element of a paragraph (unless the file has it already), a figure, and
  // each piece of marked content with the mark that made its element.
  using ParagraphKey = std::pair<std::pair<std::uint32_t, std::uint32_t>, IndexPath>;
  struct Mark {
    enum class Kind : std::uint8_t { Paragraph, Figure, Content } kind = Kind::Content;
    ParagraphKey key;
    StructElement element;
    std::size_t element_mark = 0;
    std::uint32_t mcid = 0;
  };
  std::vector<Mark> marks;
  std::map<ParagraphKey, std::size_t> paragraph_marks;
  std::uint32_t next_mcid = 0;
  std::string content;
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
  // The picture of that media name decoded, once, by whichever thread asks
  // first; kept until the file takes its pixels.
  std::shared_ptr<PreparedPicture> prepared_picture(const std::string& media);
  // The image objects of a picture, written when it is first used.
  PictureObject picture_object(const std::string& media);

  // Guards the character maps and the prepared pictures, which pages
  // painted side by side share.
  std::mutex shared_mutex;
  std::map<std::string, std::shared_ptr<PreparedPicture>> prepared;
};

// Whether the face's font can be embedded: the error the export reports
// when it cannot (empty when it only has no font program to embed).
bool embeddable(const fonts::FontFace& face, std::string& error);

// Page content: operators in the page frame (the page's own transform
// flips y once at the start).
class PagePainter {
 public:
  // With `share`, the page is painted on its own (beside other pages): what
  // it takes of the shared state goes into `share`, and the file's state is
  // only read.
  PagePainter(ExportContext& ctx, std::string& out, std::vector<LinkArea>& links, PageShare* share = nullptr)
      : ctx_(ctx), out_(out), links_(links), share_(share) {}
  void paint(const layout::DisplayList& items);
  void paint_item(const layout::DisplayItem& item);
  // Fills the path in the colour at that opacity.
  void fill_geo(const layout::GeoPath& path, Rgb color, float opacity);
  void push(const Affine& t);
  void pop();
  const Document& document() const { return ctx_.doc; }
  // The font the face's glyphs are written in; none when it cannot be embedded.
  PdfFont* font_for(const fonts::FontFace& face);

 private:
  PictureObject picture(const std::string& media);
  // /F or /Im followed by the number of the font or picture.
  void resource_number(std::uint32_t resource);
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
  std::vector<LinkArea>& links_;
  PageShare* share_;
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
