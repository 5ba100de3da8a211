// The export entry, the page selection, the font loop and the document
// writer: metadata, pages, decorations, links, outline and structure tree.
#include "common/memory/cores.h"
#include "common/package/xml_text.h"
#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/text_runs.h"
#include "word/layout/display.h"
#include "word/pdf/detail/writer.h"
#include "word/pdf/pdf_export.h"
#include "word/render/render.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <functional>
#include <set>
#include <variant>

namespace tavix::word::pdf {

void set_metafile_player(MetafilePlayer player);

namespace detail {
void set_metafile_player_impl(MetafilePlayer p);
}

// Hands the player straight to the implementation in detail, moved rather than copied.
void set_metafile_player(MetafilePlayer player) { detail::set_metafile_player_impl(std::move(player)); }

namespace {

using namespace detail;
using layout::DisplayItem;
using layout::DisplayList;
using layout::LayoutBlock;
using layout::LayoutPage;
using layout::LinesItem;

// Bounds the retries in export_document_pages. A failed run adds one face to the excluded set, so
// a document is written at most 33 times: once with nothing excluded, then with 1 to 32 faces
// excluded.
constexpr std::size_t MAX_EXCLUDED_FACES = 32;

// The outcome of DocumentWriter::run that the caller can recover from, which is why it is separate
// from PdfExportError: export_document_pages excludes face_id and writes the document again. The
// message becomes the warning, or the error text once retrying stops.
struct FontFailure {
  std::string message;
  std::uint32_t face_id = 0;
};

// Blank text counts as absent throughout the metadata and the figure names: an empty string or one
// made of ASCII spaces gives false.
bool has_content(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return !ascii::is_space(c); });
}

using ascii::trim;

// The first `n` characters of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n) {
  // Steps over a lead byte and then its continuation bytes, so the cut cannot fall inside a
  // character. With n = 1, the three bytes of "éa" are cut after two. Text shorter than n comes
  // back whole.
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && utf8::is_continuation(s[i])) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

// The finite test has to come first, because std::clamp hands a NaN back unchanged. A NaN or
// infinite side becomes 612; a finite one is held between 3 and 14,400.
float sanitise_side(float v) { return std::isfinite(v) ? std::clamp(v, 3.0f, 14'400.0f) : 612.0f; }

// ---- metadata ----

// A decimal field of the created text: a leading "+" allowed (and "-" when
// `sign` is set); none when it is not all digits after that.
std::optional<int> field(std::string_view s, bool sign) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s[0] == '+' || (sign && s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Refuses a lone sign, which leaves nothing here, and keeps the sum below inside an int: nine
  // digits reach at most 999,999,999.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// True when cutting `s` at `i` splits no UTF-8 character. An index at or past the end counts as a
// boundary, so callers check the length themselves.
bool boundary(std::string_view s, std::size_t i) {
  return i >= s.size() || !utf8::is_continuation(s[i]);
}

// Reads the parts at fixed offsets: year at 0, month at 5, day at 8, then hour, minute and second
// at 11, 14 and 17. "2024-03-05T14:07" gives (D:20240305140700+00'00'), the absent seconds being
// 0. Without a usable year, month and day the current time is taken instead.
std::string creation_date(std::string_view created) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool dated = false;
  if (created.size() >= 10 && boundary(created, 4) && boundary(created, 5) && boundary(created, 7) &&
      boundary(created, 8) && boundary(created, 10)) {
    const auto y = field(created.substr(0, 4), true), m = field(created.substr(5, 2), false),
               d = field(created.substr(8, 2), false);
    if (y && m && d && *m >= 1 && *m <= 12 && *d >= 1 && *d <= 31) {
      dated = true;
      year = *y, month = *m, day = *d;
      // A time part that is absent, cuts through a character or is not a number counts as 0, and
      // one that is too large is held at `cap`. So a bad time does not cost the date: an hour of
      // "24" becomes 23.
      const auto part = [&](std::size_t at, int cap) {
        if (created.size() < at + 2 || !boundary(created, at) || !boundary(created, at + 2)) return 0;
        const std::string_view t = created.substr(at, 2);
        if (t[0] == '-') return 0;
        const auto v = field(t, false);
        return v ? std::min(*v, cap) : 0;
      };
      hour = part(11, 23), minute = part(14, 59), second = part(17, 59);
    }
  }
  if (!dated) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // UTC, to agree with the +00'00' offset that is written whatever the source of the date.
    gmtime_r(&now, &tm);
    year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    hour = tm.tm_hour, minute = tm.tm_min, second = tm.tm_sec;
  }
  // Keeps the printed widths fixed, which xmp_packet depends on when it cuts the date at set
  // positions. The year may have been read with a minus sign: "-123" ends as 0000.
  year = std::clamp(year, 0, 9999), month = std::clamp(month, 1, 12), day = std::clamp(day, 1, 31);
  char buf[40];
  // The parentheses belong to the result, making it a finished PDF literal string. It is 25
  // characters long, well within the buffer.
  std::snprintf(buf, sizeof buf, "(D:%04d%02d%02d%02d%02d%02d+00'00')", year, month, day, hour, minute, second);
  return buf;
}

// An absent and an empty language are both reported as none. The result is not checked for its
// characters here: document_metadata filters it, while run puts it unfiltered in the catalog of a
// tagged file.
std::optional<std::string> document_language(const Document& doc) {
  const auto& lang = doc.styles->default_chr.lang;
  if (!lang || lang->empty()) return std::nullopt;
  return *lang;
}

// The document's metadata as the file states it twice: in the information
// dictionary and in the XMP packet.
struct Metadata {
  std::optional<std::string> title, author, subject;
  std::vector<std::string> keywords;
  std::string created;  // D:YYYYMMDDHHmmSS+00'00' inside a literal string
  std::optional<std::string> language;
};

// Gathers the values once so that info_dictionary and xmp_packet state the same things. A title or
// author given in the options replaces the document's even when blank: a blank title leaves the
// file without one and does not fall back to the document's own.
Metadata document_metadata(const Document& doc, const PdfExportOptions& options) {
  Metadata m;
  const std::string& title = options.title ? *options.title : doc.core.title;
  if (has_content(title)) m.title = title;
  // The document's creator is personal information the document may ask to
  // keep out of the files it is saved to; an author the caller names is not.
  static const std::string kNoAuthor;
  // The three choices are existing strings, so the reference binds to one of them without a copy;
  // that is what the static empty string is for. An author from the options is tested first and
  // therefore wins over the personal information setting.
  const std::string& author = options.author                    ? *options.author
                              : doc.settings.remove_personal_info ? kNoAuthor
                                                                  : doc.core.creator;
  if (has_content(author)) m.author = author;
  if (has_content(doc.core.subject)) m.subject = doc.core.subject;
  else if (has_content(doc.core.description)) m.subject = doc.core.description;
  std::string_view rest = doc.core.keywords;
  // Splits at commas and semicolons, trims the pieces and drops the empty ones: "a, b;;c" gives a,
  // b and c. The last piece has no separator after it, so it is stored before the loop ends; an
  // empty list passes through once and adds nothing.
  while (true) {
    const std::size_t cut = rest.find_first_of(",;");
    const std::string_view piece = trim(rest.substr(0, cut));
    if (!piece.empty()) m.keywords.emplace_back(piece);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  m.created = creation_date(doc.core.created);
  // Keeps a language made of printable ASCII without spaces, bytes 33 to 126; "en US" would be
  // left out. document_language does not return an empty string, so the test cannot pass for want
  // of characters.
  if (auto lang = document_language(doc);
      lang && std::all_of(lang->begin(), lang->end(), [](char c) { return c > 32 && c < 127; }))
    m.language = std::move(lang);
  return m;
}

// Both metadata forms use this one joined text, so their keyword lists agree whatever separators
// the document used.
std::string joined_keywords(const Metadata& m) {
  std::string k;
  for (const auto& w : m.keywords) k += (k.empty() ? "" : ", ") + w;
  return k;
}

// Absent values leave out their key. The date goes in as it stands because creation_date already
// made it a literal string; the free text has to go through pdf_text_string first.
std::string info_dictionary(const Metadata& m) {
  std::string o = "<< /Creator (Pennavelo) /Producer (Pennavelo)";
  if (m.title) o += " /Title " + pdf_text_string(*m.title);
  if (m.author) o += " /Author " + pdf_text_string(*m.author);
  if (m.subject) o += " /Subject " + pdf_text_string(*m.subject);
  if (!m.keywords.empty()) o += " /Keywords " + pdf_text_string(joined_keywords(m));
  o += " /CreationDate " + m.created;
  o += " >>";
  return o;
}

// Text for an XML element of the metadata packet: the package writers' one
// escaper (well-formed UTF-8, all five markup characters as entities).
std::string xml_text(std::string_view s) { return escape_xml_markup(s); }

std::string xmp_packet(const Metadata& m) {
  std::string x =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "<dc:format>application/pdf</dc:format>\n";
  if (m.title) x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_text(*m.title) + "</rdf:li></rdf:Alt></dc:title>\n";
  if (m.author) x += "<dc:creator><rdf:Seq><rdf:li>" + xml_text(*m.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (m.subject)
    x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_text(*m.subject) +
         "</rdf:li></rdf:Alt></dc:description>\n";
  if (!m.keywords.empty()) x += "<pdf:Keywords>" + xml_text(joined_keywords(m)) + "</pdf:Keywords>\n";
  if (m.language) x += "<dc:language><rdf:Bag><rdf:li>" + xml_text(*m.language) + "</rdf:li></rdf:Bag></dc:language>\n";
  // (D:YYYYMMDDHHmmSS+00'00') as YYYY-MM-DDTHH:mm:SS+00:00.
  const std::string& d = m.created;
  // The offsets count from the opening parenthesis: the year starts at 3, the month at 7, the day
  // at 9, and the time at 11, 13 and 15. (D:20240305140700+00'00') becomes
  // 2024-03-05T14:07:00+00:00. Changing the format in creation_date means changing these numbers
  // as well.
  x += "<xmp:CreateDate>" + d.substr(3, 4) + "-" + d.substr(7, 2) + "-" + d.substr(9, 2) + "T" + d.substr(11, 2) +
       ":" + d.substr(13, 2) + ":" + d.substr(15, 2) + "+00:00</xmp:CreateDate>\n";
  x += "<xmp:CreatorTool>Pennavelo</xmp:CreatorTool>\n<pdf:Producer>Pennavelo</pdf:Producer>\n"
       "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return x;
}

// ---- outline ----

struct OutlineEntry {
  std::string title;
  // The position in the exported selection, not the layout's page number: destination uses it as
  // an index into pages_.
  std::uint64_t page = 0;
  // Measured in the output page after scaling and offsets, with y still downward from the top;
  // destination turns it over.
  float x = 0, y = 0;
  std::uint8_t level = 0;
};

// Takes the level from the paragraph's resolved properties rather than from its own props alone.
// The outline and the heading tags of a tagged file both ask here, so they agree on what is a
// heading.
std::optional<std::uint8_t> outline_level(const Document& doc, const Paragraph& para) {
  const auto resolved = doc.styles->resolved_para_props_wrapper(*para.props);
  return resolved.outline_level;
}

// A space is only remembered when seen and is written with the next visible character. That drops
// trailing spaces, and the test for an empty result drops leading ones: "  a \t b " becomes "a b".
std::string collapse_spaces(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (ascii::is_space(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Walks the pages in output order, so entries come in the order a reader meets them, and a page
// selected twice lists its headings twice. Only body text that has an outline level and something
// to show takes part.
std::vector<OutlineEntry> collect_outline_entries(const Document& doc, const layout::DocumentLayout& layout,
                                                  const PdfExportOptions& options,
                                                  const std::vector<std::uint64_t>& selection) {
  std::vector<OutlineEntry> out;
  for (std::uint64_t p = 0; p < selection.size(); ++p) {
    const std::uint64_t i = selection[p];
    if (i >= layout.pages.size()) continue;
    const LayoutPage& page = layout.pages[i];
    const PageGeometry g = page_geometry(page, options.paper);
    for (const LayoutBlock& block : page.items) {
      const auto* item = block.as<LinesItem>();
      if (!item || !item->story.is_body() || !item->para) continue;
      const Paragraph* para = doc.paragraph_at_path(item->story, item->path);
      if (!para) continue;
      const auto level = outline_level(doc, *para);
      if (!level) continue;
      // The first line that shows something (not only anchors and marks).
      const auto& lines = item->para->lines;
      std::size_t first = 0;
      while (first < lines.size() && lines[first].c0 == lines[first].c1) ++first;
      // A paragraph that runs over several pages has an item on each, showing lines l0 up to but
      // not including l1. Only the item that holds the first visible line passes, so a split
      // heading is listed once, at the place where it begins.
      if (first >= lines.size() || first < item->l0 || first >= item->l1) continue;
      const std::string title = first_chars(collapse_spaces(para->display_text()), 200);
      if (title.empty()) continue;
      // The item's y belongs to its first line, l0, so the entry moves down by the distance
      // between the two lines. With l0 at top 0, the visible line at top 14 and the item at y 100,
      // the entry points to 114 before scaling.
      const float dy = lines[first].top - (item->l0 < lines.size() ? lines[item->l0].top : 0.0f);
      out.push_back({title, p, g.x_offset + g.scale * item->x, g.y_offset + g.scale * (item->y + dy),
                     std::uint8_t(std::min<std::uint8_t>(*level, 8))});
    }
  }
  return out;
}

struct OutlineNode {
  // An index into the entry list, so the tree is only valid together with the list it was built
  // from.
  std::size_t entry = 0;
  std::vector<OutlineNode> children;
};

// Turns the flat list into a tree. The cursor is shared with the recursive calls, so entries taken
// as children are already passed when control returns. Whatever is deeper than a node becomes its
// descendant, even when levels are skipped: levels 0, 2, 1, 0 give a first node with the 2 and the
// 1 as sibling children, then a second top node.
std::vector<OutlineNode> build_outline_level(const std::vector<OutlineEntry>& entries, std::size_t& cursor,
                                             std::uint8_t min_level) {
  std::vector<OutlineNode> nodes;
  while (cursor < entries.size() && entries[cursor].level >= min_level) {
    OutlineNode node{cursor++, {}};
    const std::uint8_t level = entries[node.entry].level;
    if (cursor < entries.size() && entries[cursor].level > level)
      node.children = build_outline_level(entries, cursor, std::uint8_t(level + 1));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// ---- the page picture ----

bool is_tile(std::string_view s) {
  if (s.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != "tile"[i]) return false;
  return true;
}

// The page's background picture: tiled at 0.75 points a pixel when asked
// (at most 4,096 tiles), else stretched over the page.
void draw_page_picture(PagePainter& painter, const PagePicture& pic, float width, float height) {
  // Written as negated comparisons so that a NaN side is refused too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  layout::display::Image image;
  image.media = pic.media;
  image.rect = {0, 0, width, height};
  const Document& doc = painter.document();
  if (const auto it = doc.media.find(pic.media); it != doc.media.end() && it->second && is_tile(pic.fill_type)) {
    if (const auto px = render::picture_size(*it->second)) {
      const float tw = px->first * 0.75f, th = px->second * 0.75f;
      // On a page of 612 by 792, a picture 96 pixels square makes tiles of 72 points, 9 across and
      // 11 down, 99 in all. One of 10 pixels would need 82 by 106, which is 8,692, so it is
      // stretched instead. The lower bound of one point keeps a tiny or empty picture from driving
      // the loops.
      if (tw >= 1 && th >= 1 && std::ceil(width / tw) * std::ceil(height / th) <= 4096) {
        for (float y = 0; y < height; y += th)
          for (float x = 0; x < width; x += tw) {
            image.rect = {x, y, tw, th};
            painter.paint_item(DisplayItem(image));
          }
        return;
      }
    }
  }
  painter.paint_item(DisplayItem(image));
}

// ---- the writer ----

struct PageRecord {
  // Both numbers are reserved before a page is painted, so links and outline entries can name
  // pages that are not written yet.
  std::uint64_t object = 0, content = 0;
  float width = 0, height = 0;
  // Filled by finish_page and read when run writes the page dictionaries, which is why those come
  // after the painting.
  std::vector<std::uint64_t> annotations;
};

// One attempt at writing the whole file, used for a single call of run. ctx_ gathers what the
// pages share: the file, fonts, pictures, opacities and structure elements. Pages reach it either
// through write_page, which paints straight into it, or through paint_page with a PageShare
// followed by take_page, which merges the result. If a font cannot be embedded the writer is
// dropped with everything it wrote, and the caller starts a new one.
class DocumentWriter {
 public:
  DocumentWriter(const Document& doc, const layout::DocumentLayout& layout, const PdfExportOptions& options,
                 const std::vector<std::uint64_t>& selection, const std::set<std::uint32_t>& excluded)
      : ctx_(doc, layout, options, excluded), selection_(selection) {}

  std::variant<std::string, PdfExportError, FontFailure> run();

 private:
  // `body`: the page's display list when it was built already.
  void write_page(std::size_t p, const LayoutPage& page, const DisplayList* body);
  // The page's content into `out`; with `share`, painted on its own beside
  // other pages.
  void paint_page(std::size_t p, const LayoutPage& page, const DisplayList* body, std::string& out,
                  std::vector<LinkArea>& links, PageShare* share);
  // The page's content stream and its link annotations.
  void finish_page(std::size_t p, const LayoutPage& page, std::string&& content, const std::vector<LinkArea>& links);
  // A page painted on its own taken into the file, in page order, as if it
  // had been painted here; false, taking nothing, when a glyph of it stood
  // for a text other than the one pages before it gave the glyph (that
  // decides where the page writes its actual text).
  bool take_page(std::size_t p, const LayoutPage& page, PageShare& share);
  // With `share`, the elements are the page's marks.
  void paint_body_tagged(PagePainter& painter, std::string& out, const Document& doc, const LayoutPage& page,
                         const layout::RenderOptions& opt, PageShare* share);
  void begin_mc(std::string& out, std::size_t element, PageShare* share);
  // The link annotation of an area on a PDF page that high.
  std::optional<std::string> link_annotation(const LinkArea& link, const PageGeometry& g, float height);
  void write_outline(std::uint64_t root);
  std::string destination(std::uint64_t output_page, float x, float y) const;
  void write_structure(std::uint64_t root);

  ExportContext ctx_;
  // A reference, so the caller's list has to outlive the writer.
  const std::vector<std::uint64_t>& selection_;
  std::vector<PageRecord> pages_;
  std::map<std::uint64_t, std::uint64_t> output_page_;  // layout page -> last output position
  std::optional<std::map<std::string, Pos>> bookmarks_;
  // Set once write_outline has written entries. While it is false, run fills the reserved outline
  // object with null and leaves the outline out of the catalog.
  bool has_outline_ = false;
};

// PDF measures y upward from the bottom edge, so the point is turned over here: y 100 on a page
// 792 high becomes 692. The null leaves the reader's zoom as it is. pages_ must already hold the
// record of `output_page`.
std::string DocumentWriter::destination(std::uint64_t output_page, float x, float y) const {
  const PageRecord& page = pages_[output_page];
  std::string d = "[";
  append_pdf_uint(d, page.object);
  d += " 0 R /XYZ ";
  pdf_number(d, x);
  d += ' ';
  pdf_number(d, page.height - y);
  d += " null]";
  return d;
}

// Returns nothing when the area or its target cannot be used, and the page then simply gets no
// annotation. A target starting with '#' names a bookmark in this document; other targets are
// written as a URI.
std::optional<std::string> DocumentWriter::link_annotation(const LinkArea& link, const PageGeometry& g,
                                                           float height) {
  const auto map = [&](float x, float y) { return std::pair{g.x_offset + g.scale * x, g.y_offset + g.scale * y}; };
  auto [l, t] = map(link.left, link.top);
  auto [r, b] = map(link.right, link.bottom);
  // Checked after mapping, since scaling can also spoil a rectangle. An area without width or
  // height makes no link.
  if (!usable(l) || !usable(t) || !usable(r) || !usable(b) || !(r > l) || !(b > t)) return std::nullopt;
  std::string action;
  const std::string_view target = link.target;
  if (!target.empty() && target[0] == '#') {
    const std::string name(target.substr(1));
    if (name.empty()) return std::nullopt;
    // Built at the first internal link and kept for the remaining pages. Names are compared in
    // lower case on both sides; where two bookmarks differ only in case, the first one stays
    // because emplace does not overwrite.
    if (!bookmarks_) {
      bookmarks_.emplace();
      for (const Bookmark& bm : ctx_.doc.bookmarks()) {
        std::string key = bm.name;
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        bookmarks_->emplace(std::move(key), bm.pos);
      }
    }
    std::string key = name;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto it = bookmarks_->find(key);
    if (it == bookmarks_->end()) return std::nullopt;
    std::optional<std::string> dest;
    // The exact position is preferred, but it serves only when its page is among those exported;
    // output_page_ knows no others.
    if (const auto box = ctx_.layout.locate_position(it->second); box && output_page_.count(box->page)) {
      const PageGeometry dg = page_geometry(ctx_.layout.pages[box->page], ctx_.options.paper);
      dest = destination(output_page_.at(box->page), dg.x_offset + dg.scale * box->x,
                         dg.y_offset + dg.scale * box->y);
    } else if (const auto fr = it->second.story.is_body() ? ctx_.layout.body_fragments(it->second.path)
                                                            : std::vector<std::pair<std::uint64_t, std::uint64_t>>{};
               !fr.empty()) {
      // The exact spot was not found or is not exported, so the link goes to the top left of the
      // first piece of the same paragraph that lies on an exported page.
      for (const auto& [page, entry] : fr) {
        if (!output_page_.count(page)) continue;
        float x = 0, y = 0;
        const auto& items = ctx_.layout.pages[page].items;
        if (entry < items.size())
          if (const auto* li = items[entry].as<LinesItem>()) x = li->x, y = li->y;
        const PageGeometry dg = page_geometry(ctx_.layout.pages[page], ctx_.options.paper);
        dest = destination(output_page_.at(page), dg.x_offset + dg.scale * x, dg.y_offset + dg.scale * y);
        break;
      }
    }
    // The link's destination is on none of the exported pages, so no link is made.
    if (!dest) return std::nullopt;
    action = "/Dest " + *dest;
  } else {
    const std::string_view uri = trim(target);
    if (uri.empty()) return std::nullopt;
    std::string literal = "(";
    for (char c : uri) append_pdf_literal_byte(literal, static_cast<std::uint8_t>(c));
    literal += ')';
    action = "/A << /S /URI /URI " + literal + " >>";
  }
  const float h = height;
  std::string o = "<< /Type /Annot /Subtype /Link /Rect [";
  // The rectangle runs from the lower left to the upper right corner with y upward, so the bottom
  // edge comes first. On a page 792 high, an area from 100 down to 112 gives 680 and 692.
  pdf_number(o, l), o += ' ', pdf_number(o, h - b), o += ' ';
  pdf_number(o, r), o += ' ', pdf_number(o, h - t);
  o += "] /Border [0 0 0] " + action + " >>";
  return o;
}

// Opens a marked content section; the caller has to close it with EMC. Ids start at 0 on each page
// and follow the order of painting. `element` is an index into share->marks when there is a share,
// else into ctx_.elements, so it must come from code working with the same `share`.
void DocumentWriter::begin_mc(std::string& out, std::size_t element, PageShare* share) {
  std::uint32_t mcid = 0;
  const StructElement* el = nullptr;
  if (share) {
    mcid = share->next_mcid++;
    share->marks.push_back({PageShare::Mark::Kind::Content, {}, {}, element, mcid});
    // Taken after the push_back, which may move the marks and would leave an earlier pointer
    // dangling.
    el = &share->marks[element].element;
  } else {
    auto& tree = ctx_.parent_tree.back();
    // The id is the position its element takes in the page's parent tree entry, because readers
    // look the element up by that position.
    mcid = std::uint32_t(tree.size());
    tree.push_back(element);
    ctx_.elements[element].kids.push_back({ctx_.page_object, mcid});
    el = &ctx_.elements[element];
  }
  out += "/";
  out += el->tag == "Div" ? "Figure" : "Span";
  out += " << /MCID ";
  append_pdf_uint(out, mcid);
  out += " >> BDC\n";
}

// The name of the figure a chart, diagram or group item makes: the
// object's description, else what the object is.
std::string graphic_figure_name(const Document& doc, const layout::GraphicItem& item) {
  // Each step may find nothing: no paragraph at the path, no object at the offset, or another kind
  // of object. The name is then empty, and paint_body_tagged falls back to "picture".
  const Paragraph* para = doc.paragraph_at_path(item.story, item.path);
  const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(item.off)) : nullptr;
  if (const auto* graphic = obj ? obj->as<InlineObject::Graphic>() : nullptr) {
    if (has_content(graphic->alt)) return graphic->alt;
    if (has_content(graphic->float_.alt.text)) return graphic->float_.alt.text;
    return graphic->graphic ? std::string(enum_name(graphic->graphic->kind)) : std::string("chart");
  }
  if (const auto* group = obj ? obj->as<InlineObject::Group>() : nullptr)
    return has_content(group->float_.alt.text) ? group->float_.alt.text : std::string("group");
  return {};
}

// The first picture directly inside a rotated group, which then is a
// figure as a whole.
const layout::display::Image* first_picture(const DisplayItem& item) {
  if (const auto* rotated = item.as<layout::RotatedGroup>())
    for (const DisplayItem& child : rotated->items)
      if (const auto* im = child.as<layout::display::Image>()) return im;
  return nullptr;
}

// Each entry of the page is laid out as a display list of its own, so that its drawing can be
// enclosed in marked content tied to a structure element. Text goes to its paragraph, pictures and
// graphics become figures, and what remains is marked as an artifact.
void DocumentWriter::paint_body_tagged(PagePainter& painter, std::string& out, const Document& doc,
                                       const LayoutPage& page, const layout::RenderOptions& opt, PageShare* share) {
  // One entry at a time: a view of the page holding only that entry.
  LayoutPage view;
  view.width = page.width, view.height = page.height, view.body = page.body, view.number = page.number;
  view.markup_width = page.markup_width, view.section_index = page.section_index;
  // Adds a figure and returns its index, in the share's marks or in ctx_.elements depending on
  // `share`, ready for begin_mc. A figure without a description is called "picture", so its
  // alternative text is not empty.
  const auto figure = [&](std::string alt) {
    StructElement el{"Div", {}, alt.empty() ? std::string("picture") : std::move(alt), {}};
    if (share) {
      share->marks.push_back({PageShare::Mark::Kind::Figure, {}, std::move(el), 0, 0});
      return share->marks.size() - 1;
    }
    ctx_.elements.push_back(std::move(el));
    return ctx_.elements.size() - 1;
  };
  // What `paint` draws, inside the marked content of `element` (an
  // artifact without one).
  const auto marked = [&](std::optional<std::size_t> element, const auto& paint) {
    if (element) begin_mc(out, *element, share);
    else out += "/Artifact BMC\n";
    paint();
    out += "EMC\n";
  };
  // As the page's display list paints them: the entries in order, then the
  // objects that stand in front of the text, over the text, cells and
  // borders that come after them.
  for (const bool front_pass : {false, true}) {
    for (const LayoutBlock& block : page.items) {
      if (block.front_layer != front_pass) continue;
      view.items.assign(1, block);
      const DisplayList items = layout::build_page_display_list(doc, view, opt);
      if (const auto* li = block.as<LinesItem>()) {
        // Story and path identify the paragraph, so its pieces on different pages, or several on
        // one page, end up under one structure element.
        const auto key = std::pair{std::pair{li->story.kind, li->story.part}, li->path};
        const auto paragraph_element = [&] {
          StructElement el{"P", {}, {}, {}};
          // Outline levels 0 to 5 become H1 to H6 and carry the heading's text as title. A deeper
          // level stays an ordinary P, although the outline still lists it.
          if (const Paragraph* para = doc.paragraph_at_path(li->story, li->path))
            if (const auto level = outline_level(doc, *para); level && *level < 6) {
              el.tag = "H" + std::to_string(*level + 1);
              el.title = first_chars(trim(para->display_text()), 200);
            }
          return el;
        };
        std::size_t element = 0;
        if (!share) {
          auto found = ctx_.paragraph_elements.find(key);
          if (found == ctx_.paragraph_elements.end()) {
            ctx_.elements.push_back(paragraph_element());
            found = ctx_.paragraph_elements.emplace(key, ctx_.elements.size() - 1).first;
          }
          element = found->second;
        } else if (const auto mark = share->paragraph_marks.find(key); mark != share->paragraph_marks.end()) {
          element = mark->second;
        } else {
          // A paragraph the file has an element for already needs only its tag.
          StructElement el;
          // Pages painted side by side read ctx_ here but leave it unchanged; take_page adds the
          // new elements later. The bare tag is enough because, once known, a paragraph's element
          // stays in the file, and take_page then uses that one rather than the mark's.
          if (const auto known = ctx_.paragraph_elements.find(key); known != ctx_.paragraph_elements.end())
            el.tag = ctx_.elements[known->second].tag;
          else
            el = paragraph_element();
          share->marks.push_back({PageShare::Mark::Kind::Paragraph, key, std::move(el), 0, 0});
          element = share->marks.size() - 1;
          share->paragraph_marks.emplace(key, element);
        }
        for (const DisplayItem& item : items) {
          const auto paint_one = [&] { painter.paint_item(item); };
          if (item.as<layout::GlyphRun>() || item.as<layout::TurnedGroup>()) {
            marked(element, paint_one);
          } else if (const auto* im = item.as<layout::display::Image>()) {
            marked(figure(im->alt), paint_one);
          } else if (const auto* group = item.as<layout::TaggedGroup>()) {
            // A chart, diagram or ink group: one figure named by its
            // description, else by its kind.
            static constexpr const char* kKinds[] = {"chart", "diagram", "ink"};
            // Flags above 1 are named "ink", which also keeps the index inside the table: a flag
            // of 1 gives "diagram", 2 or 5 gives "ink".
            std::string alt = has_content(group->text) ? group->text : std::string(kKinds[std::min<int>(group->flag, 2)]);
            marked(figure(std::move(alt)), [&] { painter.paint(group->items); });
          } else if (const auto* picture = first_picture(item)) {
            marked(figure(picture->alt), paint_one);
          } else {
            // What is neither text nor a picture is drawn as an artifact and gets no place in the
            // structure tree.
            marked(std::nullopt, paint_one);
          }
        }
      } else if (block.as<layout::ImageItem>() || block.as<layout::GraphicItem>()) {
        std::string alt;
        // The first image with a description names the whole entry. A graphic whose images have
        // none is named from its object in the document.
        for (const DisplayItem& item : items)
          if (const auto* im = item.as<layout::display::Image>(); im && alt.empty()) alt = im->alt;
        if (const auto* graphic = block.as<layout::GraphicItem>(); graphic && alt.empty())
          alt = graphic_figure_name(doc, *graphic);
        marked(figure(alt), [&] { painter.paint(items); });
      } else {
        marked(std::nullopt, [&] { painter.paint(items); });
      }
    }
  }
}

// Paints a page directly into the file's state, without a share. It serves when there is one core,
// and for pages that take_page refused.
void DocumentWriter::write_page(std::size_t p, const LayoutPage& page, const DisplayList* body) {
  ctx_.page_object = pages_[p].object;
  // Has to precede the painting, since begin_mc adds to the last entry. One entry per page in
  // output order keeps the index equal to the StructParents number run writes for the page.
  if (ctx_.options.tagged) ctx_.parent_tree.emplace_back();
  std::string out;
  std::vector<LinkArea> links;
  paint_page(p, page, body, out, links, nullptr);
  finish_page(p, page, std::move(out), links);
}

// Produces the drawing operators without writing objects for the page itself. With a share, what
// the page needs from the file is recorded there for take_page; without one it goes into ctx_ at
// once. The order is back to front: colour, picture, watermark, then the page's items.
void DocumentWriter::paint_page(std::size_t p, const LayoutPage& page, const DisplayList* body, std::string& out,
                                std::vector<LinkArea>& links, PageShare* share) {
  const Document& doc = ctx_.doc;
  const bool tagged = ctx_.options.tagged;
  const PageGeometry g = page_geometry(page, ctx_.options.paper);
  const PageRecord& rec = pages_[p];
  out.reserve(64 * 1024);
  // The page frame: y downward from the top-left corner.
  out += "1 0 0 -1 0 ";
  pdf_number(out, rec.height);
  out += " cm\n";
  PagePainter painter(ctx_, out, links, share);
  const bool scaled = g.scale != 1 || g.x_offset != 0 || g.y_offset != 0;
  // Maps layout units to the output page and stays in force for the backgrounds as well. The
  // matching pop at the end depends on the same flag.
  if (scaled) painter.push(Affine{g.scale, 0, 0, g.scale, g.x_offset, g.y_offset});
  // Layout units, because the frame pushed above does the scaling. The content width leaves out
  // the markup margin, so the background stops where that margin begins.
  const float dw = sanitise_side(g.content_width), dh = sanitise_side(page.height);
  if (const auto& color = doc.settings.page_color) {
    if (tagged) out += "/Artifact BMC\n";
    painter.fill_geo(layout::GeoPath{{fonts::PathElement::MoveTo, {0, 0}},
                                     {fonts::PathElement::LineTo, {dw, 0}},
                                     {fonts::PathElement::LineTo, {dw, dh}},
                                     {fonts::PathElement::LineTo, {0, dh}},
                                     {fonts::PathElement::ClosePath, {}}},
                     *color, 1);
    if (tagged) out += "EMC\n";
  }
  if (const auto& pic = doc.settings.page_picture) {
    if (tagged) out += "/Artifact BMC\n";
    draw_page_picture(painter, *pic, dw, dh);
    if (tagged) out += "EMC\n";
  }
  if (const auto& wm = doc.settings.watermark; wm && has_content(wm->text)) {
    if (tagged) out += "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC\n";
    paint_watermark(ctx_, painter, *wm, dw, dh);
    if (tagged) out += "EMC\n";
  }
  layout::RenderOptions opt;
  opt.show_markup = ctx_.options.markup;
  if (!tagged) {
    if (body) painter.paint(*body);
    else painter.paint(layout::build_page_display_list(doc, page, opt));
  } else {
    LayoutPage view;
    view.width = page.width, view.height = page.height, view.body = page.body, view.number = page.number;
    view.markup_width = page.markup_width;
    // Headers and footers are artifacts, so they stay out of the structure tree and are not
    // repeated in it for each page.
    for (const auto* list : {&page.header_items, &page.footer_items})
      for (const LayoutBlock& block : *list) {
        view.items.assign(1, block);
        out += "/Artifact BMC\n";
        painter.paint(layout::build_page_display_list(doc, view, opt));
        out += "EMC\n";
      }
    paint_body_tagged(painter, out, doc, page, opt, share);
  }
  if (scaled) painter.pop();
}

// Writes the finished content and then the link annotations as objects of their own. It takes
// object numbers and may fill the bookmark map, so run calls it for one page at a time, in page
// order, and not from the parallel part.
void DocumentWriter::finish_page(std::size_t p, const LayoutPage& page, std::string&& content,
                                 const std::vector<LinkArea>& links) {
  const PageGeometry g = page_geometry(page, ctx_.options.paper);
  PageRecord& rec = pages_[p];
  ctx_.file.stream_taking(rec.content, "", std::move(content), ctx_.options.compress);
  for (const LinkArea& link : links)
    if (auto annot = link_annotation(link, g, rec.height)) {
      const std::uint64_t n = ctx_.file.reserve();
      ctx_.file.begin(n);
      ctx_.file.out() += *annot;
      ctx_.file.end();
      rec.annotations.push_back(n);
    }
}

bool DocumentWriter::take_page(std::size_t p, const LayoutPage& page, PageShare& share) {
  // A glyph the file knows with a text decides the page's actual text spans
  // when the page gave it another text, or more than one.
  for (const auto& [id, font] : share.fonts) {
    const auto known = ctx_.fonts.find(id);
    // A face the file has not used yet cannot disagree with the page.
    if (!font || known == ctx_.fonts.end() || !known->second) continue;
    const auto mixed = share.mixed.find(id);
    for (const auto& [gid, text] : font->text) {
      const auto was = known->second->text.find(gid);
      // A glyph without a text so far has decided nothing on earlier pages. Where one is known,
      // the page is refused if it ended with another text for that glyph, or saw more than one.
      // Nothing in ctx_ has changed up to here, so the page can be painted again from scratch.
      if (was == known->second->text.end() || was->second.empty()) continue;
      if (was->second != text || (mixed != share.mixed.end() && mixed->second.contains(gid))) return false;
    }
  }
  // What the page used first, in its order, as painting it here would have
  // taken it.
  std::vector<std::uint32_t> number(share.uses.size(), 0);
  // Replays the page's first uses in order, so that fonts, pictures and opacities get the object
  // numbers that painting the page here would have given them. `number` keeps the resource number
  // found for each use; it is filled into the content below.
  for (std::size_t i = 0; i < share.uses.size(); ++i) {
    const PageShare::Use& use = share.uses[i];
    switch (use.kind) {
      case PageShare::Use::Kind::Font:
        if (const PdfFont* font = ctx_.font_for_face(*use.face)) number[i] = font->resource;
        break;
      case PageShare::Use::Kind::Picture: number[i] = ctx_.picture_object(use.media).resource; break;
      case PageShare::Use::Kind::Opacity:
        // Reserves an object only for an opacity new to the file. No resource number is kept,
        // because these resources are named by their alpha value.
        if (auto [it, fresh] = ctx_.opacities.emplace(use.alpha, 0); fresh) it->second = ctx_.file.reserve();
        break;
    }
  }
  // The page's structure, as painting it here would have made it.
  if (ctx_.options.tagged) {
    ctx_.parent_tree.emplace_back();
    // Translates an index among the page's marks into an index in ctx_.elements. A content mark
    // refers to a mark recorded before it, so its entry is already filled when it is read.
    std::vector<std::size_t> element(share.marks.size(), 0);
    for (std::size_t i = 0; i < share.marks.size(); ++i) {
      PageShare::Mark& mark = share.marks[i];
      switch (mark.kind) {
        case PageShare::Mark::Kind::Paragraph: {
          auto found = ctx_.paragraph_elements.find(mark.key);
          if (found == ctx_.paragraph_elements.end()) {
            // Moved only when the file has no element for this paragraph. An earlier page of the
            // same batch may have added it in the meantime, and then this mark's own copy is
            // ignored.
            ctx_.elements.push_back(std::move(mark.element));
            found = ctx_.paragraph_elements.emplace(mark.key, ctx_.elements.size() - 1).first;
          }
          element[i] = found->second;
          break;
        }
        case PageShare::Mark::Kind::Figure:
          ctx_.elements.push_back(std::move(mark.element));
          element[i] = ctx_.elements.size() - 1;
          break;
        case PageShare::Mark::Kind::Content: {
          const std::size_t e = element[mark.element_mark];
          // Content marks come in the order of their ids, so the position taken here equals
          // mark.mcid, just as begin_mc arranges when painting directly.
          ctx_.parent_tree.back().push_back(e);
          ctx_.elements[e].kids.push_back({pages_[p].object, mark.mcid});
          break;
        }
      }
    }
  }
  for (const auto& [id, font] : share.fonts) {
    if (!font) continue;
    // at() throws for a face the file does not have, so this has to follow the replay of the uses
    // above.
    PdfFont& into = *ctx_.fonts.at(id);
    // The first non-empty text of a glyph stays; a later page can only fill in one that was empty.
    for (const auto& [gid, text] : font->text)
      if (auto [it, fresh] = into.text.emplace(gid, text); !fresh && it->second.empty()) it->second = text;
    for (const auto& [gid, width] : font->widths) into.widths.emplace(gid, width);
  }
  std::string content;
  if (share.numbers.empty()) {
    content = std::move(share.content);
  } else {
    content.reserve(share.content.size() + 8 * share.numbers.size());
    std::size_t from = 0;
    // The page was painted without knowing its resource numbers, so they are inserted now. With
    // content "/F 12 Tf", a number noted at offset 2 and resource 3, the result is "/F3 12 Tf".
    // The offsets refer to the content before insertion and have to be in ascending order.
    for (const PageShare::Number& n : share.numbers) {
      content.append(share.content, from, n.at - from);
      append_pdf_uint(content, number[n.use]);
      from = n.at;
    }
    content.append(share.content, from);
  }
  finish_page(p, page, std::move(content), share.links);
  return true;
}

// Runs after run has recorded the pages, because destination needs their object numbers and
// heights. Without headings it returns early and leaves `root` unwritten; run then fills that
// object.
void DocumentWriter::write_outline(std::uint64_t root) {
  const auto entries = collect_outline_entries(ctx_.doc, ctx_.layout, ctx_.options, selection_);
  std::size_t cursor = 0;
  std::vector<OutlineNode> top;
  while (cursor < entries.size()) {
    const std::size_t before = cursor;
    for (auto& n : build_outline_level(entries, cursor, 0)) top.push_back(std::move(n));
    if (cursor == before) ++cursor;
  }
  if (top.empty()) return;
  // Counts the nodes below `n` at every depth, without `n` itself.
  const std::function<std::uint64_t(const OutlineNode&)> descendants = [&](const OutlineNode& n) {
    std::uint64_t c = 0;
    for (const auto& k : n.children) c += 1 + descendants(k);
    return c;
  };
  // Each level numbers its nodes first, so siblings and parents can name
  // one another.
  const std::function<std::vector<std::uint64_t>(const std::vector<OutlineNode>&, std::uint64_t)> emit =
      [&](const std::vector<OutlineNode>& nodes, std::uint64_t parent) {
        std::vector<std::uint64_t> numbers;
        for (std::size_t i = 0; i < nodes.size(); ++i) numbers.push_back(ctx_.file.reserve());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
          // The children are written before this node's object is begun, so no object is opened
          // inside another, and their numbers come back for First and Last.
          const std::vector<std::uint64_t> kids = emit(nodes[i].children, numbers[i]);
          const OutlineEntry& e = entries[nodes[i].entry];
          std::string o = "<< /Title " + pdf_text_string_whole(e.title) + " /Parent " + std::to_string(parent) + " 0 R";
          if (i > 0) o += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
          if (i + 1 < nodes.size()) o += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
          // The minus sign makes readers show the entry closed at first.
          if (!kids.empty())
            o += " /First " + std::to_string(kids.front()) + " 0 R /Last " + std::to_string(kids.back()) +
                 " 0 R /Count -" + std::to_string(descendants(nodes[i]));
          o += " /Dest " + destination(e.page, e.x, e.y) + " >>";
          ctx_.file.begin(numbers[i]);
          ctx_.file.out() += o;
          ctx_.file.end();
        }
        return numbers;
      };
  // `top` is not empty here, so the front and back of the returned numbers exist.
  const std::vector<std::uint64_t> first = emit(top, root);
  std::uint64_t total = 0;
  for (const auto& n : top) total += 1 + descendants(n);
  ctx_.file.begin(root);
  ctx_.file.out() += "<< /Type /Outlines /First " + std::to_string(first.front()) + " 0 R /Last " +
                     std::to_string(first.back()) + " 0 R /Count " + std::to_string(total) + " >>";
  ctx_.file.end();
  has_outline_ = true;
}

void DocumentWriter::write_structure(std::uint64_t root) {
  // One Document element under the root holds the elements, as readers of
  // tagged files expect.
  const std::uint64_t document = ctx_.file.reserve();
  std::string kids;
  std::vector<std::uint64_t> numbers(ctx_.elements.size(), 0);
  for (std::size_t i = 0; i < ctx_.elements.size(); ++i)
    if (!ctx_.elements[i].kids.empty()) numbers[i] = ctx_.file.reserve();
  const auto refs = [](const std::vector<MarkedRef>& list) {
    std::string k = "[";
    // Each reference names its page, because ids restart on every page and a paragraph can have
    // content on several.
    for (const MarkedRef& r : list)
      k += "<< /Type /MCR /Pg " + std::to_string(r.page_object) + " 0 R /MCID " + std::to_string(r.mcid) + " >> ";
    return k + "]";
  };
  // A figure's marked content belongs to the Figure inside its Div.
  std::vector<std::uint64_t> figure(ctx_.elements.size(), 0);
  for (std::size_t i = 0; i < ctx_.elements.size(); ++i) {
    const StructElement& el = ctx_.elements[i];
    if (!numbers[i]) continue;
    kids += std::to_string(numbers[i]) + " 0 R ";
    std::string o = "<< /Type /StructElem /S /" + el.tag + " /P " + std::to_string(document) + " 0 R";
    // The Div only wraps the figure. The alternative text and the marked content go to the inner
    // Figure, whose number is kept for the parent tree.
    if (el.tag == "Div") {
      figure[i] = ctx_.file.reserve();
      o += " /K [" + std::to_string(figure[i]) + " 0 R] >>";
      ctx_.file.begin(figure[i]);
      ctx_.file.out() += "<< /Type /StructElem /S /Figure /P " + std::to_string(numbers[i]) + " 0 R /Alt " +
                         pdf_text_string_whole(el.alt) + " /K " + refs(el.kids) + " >>";
      ctx_.file.end();
    } else {
      if (!el.title.empty()) o += " /T " + pdf_text_string_whole(el.title);
      o += " /K " + refs(el.kids) + " >>";
    }
    ctx_.file.begin(numbers[i]);
    ctx_.file.out() += o;
    ctx_.file.end();
  }
  // The parent tree: per page, the element of each marked content.
  const std::uint64_t parents = ctx_.file.reserve();
  std::string nums = "<< /Nums [";
  // The key of an entry is the page's output position, the same number run writes as StructParents
  // in the page dictionary. Within it, the n-th reference answers for the content with id n.
  // Content in a Div points to the Figure, its direct parent.
  for (std::size_t p = 0; p < ctx_.parent_tree.size(); ++p) {
    nums += std::to_string(p) + " [";
    for (const std::size_t el : ctx_.parent_tree[p]) {
      const std::uint64_t n = ctx_.elements[el].tag == "Div" ? figure[el] : numbers[el];
      nums += n ? std::to_string(n) + " 0 R " : std::string("null ");
    }
    nums += "] ";
  }
  nums += "] >>";
  ctx_.file.begin(parents);
  ctx_.file.out() += nums;
  ctx_.file.end();
  ctx_.file.begin(document);
  ctx_.file.out() += "<< /Type /StructElem /S /Document /P " + std::to_string(root) + " 0 R /K [" + kids + "] >>";
  ctx_.file.end();
  ctx_.file.begin(root);
  ctx_.file.out() += "<< /Type /StructTreeRoot /K [" + std::to_string(document) + " 0 R] /ParentTree " +
                     std::to_string(parents) +
                     " 0 R /ParentTreeNextKey " + std::to_string(ctx_.parent_tree.size()) + " >>";
  ctx_.file.end();
}

// Writes the file in an order that later steps depend on: object numbers for all pages, the
// outline, the painted pages, the structure tree, the fonts and resources the pages turned out to
// use, and finally the page dictionaries, metadata and catalog. It returns the bytes, an error
// that ends the export, or a font failure that the caller can answer with another attempt.
std::variant<std::string, PdfExportError, FontFailure> DocumentWriter::run() {
  PdfFile& file = ctx_.file;
  const std::uint64_t catalog = file.reserve(), page_tree = file.reserve(), info = file.reserve();
  ctx_.resources = file.reserve();
  const std::uint64_t outline = file.reserve();
  for (std::size_t p = 0; p < selection_.size(); ++p) {
    const std::uint64_t i = selection_[p];
    // The error carries the page number counted from 1. The largest index is reported as it is,
    // since adding 1 would wrap to 0.
    if (i >= ctx_.layout.pages.size())
      return PdfExportError{PdfExportError::Kind::PageOutOfRange,
                            i == std::numeric_limits<std::uint64_t>::max() ? i : i + 1, {}};
    const PageGeometry g = page_geometry(ctx_.layout.pages[i], ctx_.options.paper);
    PageRecord rec;
    rec.object = file.reserve();
    rec.content = file.reserve();
    rec.width = sanitise_side(g.width);
    rec.height = sanitise_side(g.height);
    pages_.push_back(rec);
    // When a page is selected more than once, the last copy replaces the earlier ones, and
    // internal links lead there.
    output_page_[i] = p;
  }
  write_outline(outline);
  // The pages of a batch are painted side by side, each on its own; then
  // the file takes them one after the other, in their order, which numbers
  // the objects as painting them in turn would.
  constexpr std::size_t kBatch = 64;
  layout::RenderOptions opt;
  opt.show_markup = ctx_.options.markup;
  std::vector<DisplayList> lists;
  std::vector<PageShare> shares;
  for (std::size_t first = 0; first < selection_.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, selection_.size() - first);
    // On one core the pages are painted in turn.
    if (usable_cores() == 1) {
      for (std::size_t k = 0; k < n; ++k) write_page(first + k, ctx_.layout.pages[selection_[first + k]], nullptr);
      continue;
    }
    // A tagged page builds the display list of each entry as it marks it.
    const bool tagged = ctx_.options.tagged;
    lists.assign(tagged ? 0 : n, {});
    shares.clear();
    shares.resize(n);
    // The tasks run at the same time, so each writes only to its own slots in `lists` and
    // `shares`. Numbering objects is left to the loop after it.
    for_each_on_cores(n, [&](std::size_t k) {
      const LayoutPage& page = ctx_.layout.pages[selection_[first + k]];
      if (!tagged) lists[k] = layout::build_page_display_list(ctx_.doc, page, opt);
      paint_page(first + k, page, tagged ? nullptr : &lists[k], shares[k].content, shares[k].links, &shares[k]);
    });
    for (std::size_t k = 0; k < n; ++k) {
      const LayoutPage& page = ctx_.layout.pages[selection_[first + k]];
      // A refused page is painted once more, now against the file's own state. The display list
      // already built is passed along to save building it again.
      if (!take_page(first + k, page, shares[k])) write_page(first + k, page, tagged ? nullptr : &lists[k]);
      // Frees the page's content and records as soon as they are taken, rather than at the end of
      // the batch.
      shares[k] = {};
    }
  }
  std::uint64_t structure = 0;
  if (ctx_.options.tagged) {
    structure = file.reserve();
    write_structure(structure);
  }
  // Checked after all pages are painted and before any font is embedded. It ends the export
  // without another attempt, unlike the failures below.
  if (!ctx_.font_error.empty()) return PdfExportError{PdfExportError::Kind::Writer, 0, ctx_.font_error};

  // The subsets are made side by side; the first font that fails in the
  // fonts' order is the one reported.
  // In the order the pages first used them: the fonts' numbers in the
  // process differ from run to run.
  std::vector<const PdfFont*> used;
  for (const auto& [id, font] : ctx_.fonts)
    if (font) used.push_back(font.get());
  // The fonts' object numbers serve as the order of use, so the same document gives the same order
  // of font objects from run to run.
  std::sort(used.begin(), used.end(), [](const PdfFont* a, const PdfFont* b) { return a->object < b->object; });
  std::vector<std::expected<FontProgram, FontEmbedFailure>> programs(used.size());
  for_each_on_cores(used.size(), [&](std::size_t i) { programs[i] = subset_font(*used[i]); });
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (!programs[i]) {
      const fonts::FontFace& face = *used[i]->face;
      // Returning here abandons a partly written file. That is harmless because the bytes belong
      // to this writer, and the next attempt starts with an empty one.
      return FontFailure{"font " + face.family + " " + face.style + " could not be embedded (" +
                             programs[i].error().reason + ")",
                         face.id};
    }
    write_font(file, *used[i], std::move(*programs[i]), ctx_.options.compress);
  }
  // Fill and stroke get the same opacity, as a fraction of 255: an alpha of 128 is written as
  // about 0.502.
  for (const auto& [alpha, object] : ctx_.opacities) {
    file.begin(object);
    std::string& o = file.out();
    o += "<< /Type /ExtGState /ca ";
    pdf_number(o, alpha / 255.0f);
    o += " /CA ";
    pdf_number(o, alpha / 255.0f);
    o += " >>";
    file.end();
  }
  // All pages share this one resource dictionary, so it can only be written once the painting has
  // settled which fonts, pictures and opacities exist. The names F, Im and GA with a number are
  // what the pages' content refers to.
  file.begin(ctx_.resources);
  {
    std::string& o = file.out();
    o += "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ";
    for (const PdfFont* font : used) o += "/F" + std::to_string(font->resource) + " " + std::to_string(font->object) + " 0 R ";
    o += ">> /XObject << ";
    for (const auto& [name, pic] : ctx_.pictures)
      if (pic.object) o += "/Im" + std::to_string(pic.resource) + " " + std::to_string(pic.object) + " 0 R ";
    o += ">> /ExtGState << ";
    for (const auto& [alpha, object] : ctx_.opacities)
      o += "/GA" + std::to_string(alpha) + " " + std::to_string(object) + " 0 R ";
    o += ">> >>";
  }
  file.end();
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    const PageRecord& rec = pages_[p];
    file.begin(rec.object);
    std::string& o = file.out();
    o += "<< /Type /Page /Parent " + std::to_string(page_tree) + " 0 R /MediaBox [0 0 ";
    pdf_number(o, rec.width);
    o += ' ';
    pdf_number(o, rec.height);
    o += "] /Resources " + std::to_string(ctx_.resources) + " 0 R /Contents " + std::to_string(rec.content) + " 0 R";
    if (!rec.annotations.empty()) {
      o += " /Annots [";
      for (const auto n : rec.annotations) o += std::to_string(n) + " 0 R ";
      o += "]";
    }
    // StructParents is the key of the page's entry in the parent tree that write_structure built,
    // and Tabs S makes the tab order follow the structure.
    if (ctx_.options.tagged) o += " /StructParents " + std::to_string(p) + " /Tabs /S";
    o += " >>";
    file.end();
  }
  file.begin(page_tree);
  {
    std::string& o = file.out();
    o += "<< /Type /Pages /Kids [";
    for (const PageRecord& rec : pages_) o += std::to_string(rec.object) + " 0 R ";
    o += "] /Count " + std::to_string(pages_.size()) + " >>";
  }
  file.end();
  const Metadata metadata = document_metadata(ctx_.doc, ctx_.options);
  file.begin(info);
  file.out() += info_dictionary(metadata);
  file.end();
  // The XMP packet stays uncompressed, so tools that scan for it find it.
  const std::uint64_t xmp = file.reserve();
  file.stream(xmp, "/Type /Metadata /Subtype /XML", xmp_packet(metadata), false);
  file.begin(catalog);
  {
    std::string& o = file.out();
    o += "<< /Type /Catalog /Pages " + std::to_string(page_tree) + " 0 R";
    if (has_outline_) o += " /Outlines " + std::to_string(outline) + " 0 R /PageMode /UseOutlines";
    o += " /Metadata " + std::to_string(xmp) + " 0 R";
    if (ctx_.options.tagged) {
      o += " /MarkInfo << /Marked true >> /StructTreeRoot " + std::to_string(structure) + " 0 R";
      o += " /ViewerPreferences << /DisplayDocTitle true >>";
    }
    // The structure tree names the document's language as the document
    // gives it; only the metadata keeps to plain ASCII tags.
    const std::optional<std::string> language = ctx_.options.tagged ? document_language(ctx_.doc) : metadata.language;
    if (language) o += " /Lang " + pdf_text_string(*language);
    o += " >>";
  }
  file.end();
  if (!has_outline_) {
    // The reserved outline number stays unused: an empty dictionary keeps
    // the table without holes.
    file.begin(outline);
    file.out() += "null";
    file.end();
  }
  return file.finish("/Root " + std::to_string(catalog) + " 0 R /Info " + std::to_string(info) + " 0 R");
}

}  // namespace

PageGeometry page_geometry(const LayoutPage& page, const std::optional<std::pair<float, float>>& paper) {
  PageGeometry g;
  const float W = page.width, H = page.height, M = page.markup_width;
  // Accepts a markup margin only when it is positive, within bounds and leaves more than one unit
  // of page. A NaN fails these comparisons too, and the page then keeps its full width.
  if (M > 0 && M < 1'000'000 && std::abs(W) < 1'000'000 && W - M > 1) {
    // The page keeps the width it has without the margin, and everything on it shrinks to fit.
    // With W 812, M 200 and H 792, the width is 612, the scale about 0.754, and an offset of about
    // 97.5 centres the page vertically.
    g.content_width = g.width = W - M;
    g.scale = (W - M) / W;
    g.y_offset = (1 - g.scale) * H / 2;
  } else {
    g.width = g.content_width = W;
  }
  g.height = H;
  if (paper) {
    float pw = paper->first, ph = paper->second;
    const auto ok = [](float v) { return std::isfinite(v) && v >= 1; };
    if (ok(g.width) && ok(g.height) && ok(pw) && ok(ph)) {
      // The paper is turned to match the page, so the order in which its two sides were given does
      // not matter. A square page takes the upright form.
      const float longer = std::max(pw, ph), shorter = std::min(pw, ph);
      if (g.width > g.height) pw = longer, ph = shorter;
      else pw = shorter, ph = longer;
      // The smaller ratio makes the whole page fit, and the rest of the paper is split evenly. A
      // page of 612 by 792 on 595 by 842 gets a scale of about 0.972 and is 770 high, leaving 36
      // above and below.
      const float s = std::min(pw / g.width, ph / g.height);
      const float dx = (pw - g.width * s) / 2, dy = (ph - g.height * s) / 2;
      if (s > 0 && std::isfinite(s) && std::isfinite(dx) && std::isfinite(dy)) {
        g.width = pw, g.height = ph;
        // Combined with the scale from the markup margin, whose vertical offset has to shrink
        // along with the page. content_width stays in layout units, since paint_page uses it
        // inside the scaled frame.
        g.scale *= s;
        g.x_offset = dx;
        g.y_offset = g.y_offset * s + dy;
      }
    }
  }
  return g;
}

std::string PdfExportError::display() const {
  switch (kind) {
    case Kind::NoPages: return "the document has no pages to export";
    case Kind::PageOutOfRange: return "page " + std::to_string(page) + " does not exist";
    case Kind::Writer: break;
  }
  // Reached for writer errors, the one kind that carries a text. The page number above already
  // counts from 1.
  return "PDF writing failed: " + text;
}

// Checks the selection, then writes the document until it succeeds or fails for good. After a font
// failure the writing starts over with that face excluded, because its text was already drawn with
// the font on the pages painted before.
PdfResult export_document_pages(const Document& doc, const layout::DocumentLayout& layout,
                                const PdfExportOptions& options) {
  std::vector<std::uint64_t> selection;
  const std::uint64_t n = layout.pages.size();
  if (!options.pages) {
    if (n == 0) return std::unexpected(PdfExportError{PdfExportError::Kind::NoPages, 0, {}});
    for (std::uint64_t i = 0; i < n; ++i) selection.push_back(i);
  } else {
    // The range check comes before any writing, so one bad index fails the export even if the
    // other pages are fine. The order and repeats of the given list are kept.
    for (const std::uint64_t i : *options.pages)
      if (i >= n)
        return std::unexpected(PdfExportError{
            PdfExportError::Kind::PageOutOfRange, i == std::numeric_limits<std::uint64_t>::max() ? i : i + 1, {}});
    if (options.pages->empty()) return std::unexpected(PdfExportError{PdfExportError::Kind::NoPages, 0, {}});
    selection = *options.pages;
  }
  std::set<std::uint32_t> excluded;
  while (true) {
    DocumentWriter writer(doc, layout, options, selection, excluded);
    auto result = writer.run();
    if (auto* bytes = std::get_if<std::string>(&result)) return std::move(*bytes);
    if (auto* error = std::get_if<PdfExportError>(&result)) return std::unexpected(std::move(*error));
    auto& failure = std::get<FontFailure>(result);
    // A face that fails although it is already excluded would do so forever, so it ends the loop,
    // as does reaching the limit on excluded faces.
    if (excluded.count(failure.face_id) || excluded.size() >= MAX_EXCLUDED_FACES)
      return std::unexpected(PdfExportError{PdfExportError::Kind::Writer, 0, failure.message});
    log_warning("PDF: " + failure.message + "; its text is drawn as outlines");
    excluded.insert(failure.face_id);
  }
}

PdfResult export_laid_out_pdf(const Document& doc, const layout::DocumentLayout& layout,
                              const PdfExportOptions& options) {
  return export_document_pages(doc, layout, options);
}

// Lays the document out with options that follow the markup setting, then exports the result.
// Without markup the changes are hidden and the balloon mode is 0, whatever markup_mode says.
PdfResult export_document_pdf(const Document& doc, const PdfExportOptions& options) {
  layout::LayoutOptions lo;
  lo.hide_markup = !options.markup;
  lo.revision_balloons = options.markup ? options.markup_mode : 0;
  // With markup shown, the comment balloons are laid out in the margin.
  lo.export_balloons = options.markup;
  lo.leaves_program = true;
  lo.balloon_labels = options.balloon_labels;
  lo.file_name = options.file_name;
  lo.paragraphs_ahead = true;
  layout::DocumentLayout laid_out;
  {
    // The cache lives only in this block, so its memory is released before the pages are painted.
    layout::LayoutCache cache;
    laid_out = layout::layout_document(doc, cache, lo);
  }
  return export_document_pages(doc, laid_out, options);
}

}  // namespace tavix::word::pdf
