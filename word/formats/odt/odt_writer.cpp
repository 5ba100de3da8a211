// The OpenDocument writer: the flow of a document as content.xml (sections
// and master pages, paragraphs and headings with automatic styles, lists,
// tables, runs, links, pictures, bookmarks and tracked changes), styles.xml,
// meta.xml and the manifest, packed as an ODF 1.3 package; or all of it as
// one flat document with the pictures in base64.
//
// One `Writer` collects the automatic styles, tables, pictures and changed
// regions while the body is written; styles are numbered in the order they
// are first needed, and each is looked up by its properties text, so equal
// formatting shares one style.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/package/zip_writer.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/data_uri.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"
#include "word/doc/links.h"
#include "word/formats/mathml/mathml_writer.h"
#include "word/formats/odt/detail/odt_frames.h"
#include "word/formats/odt/odt.h"

namespace tavix::formats {

// Makes text fit for both element content and quoted attributes, one decoded character at a time.
// Bytes that are not valid UTF-8 become the replacement character, and controls that XML 1.0 bars
// are dropped.
std::string escape_odt_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    const std::string_view bytes = text.substr(i, d.length);
    i += d.length;
    if (!d.valid) {
      utf8::append(out, utf8::kReplacement);
      continue;
    }
    const char32_t c = d.code;
    switch (c) {
      case '"': out += "&quot;"; continue;
      case '&': out += "&amp;"; continue;
      case '\'': out += "&apos;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '\t':
      case '\n': out += static_cast<char>(c); continue;
      // A raw one would read back as a line feed.
      case '\r': out += "&#13;"; continue;
      default: break;
    }
    // XML cannot carry the other controls, nor U+FFFE and U+FFFF.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) continue;
    // The original bytes are copied, so a valid character is not encoded anew.
    out += bytes;
  }
  return out;
}

// parse_odt_length reads the unit pt with a scale of 1, so the reader gets the written number
// back.
std::string format_odt_points(float points) { return ascii::two_decimal_text(points) + "pt"; }

namespace {

// The root's namespaces and the version written.
std::string namespaces() { return std::string(odt::kOdfNamespaces) + " office:version=\"1.3\""; }
constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The XML declaration and the start tag of `root` with every namespace,
// still open for more attributes.
std::string document_start(std::string_view root) {
  std::string out(kXmlHead);
  out += '<';
  out += root;
  out += ' ';
  out += namespaces();
  return out;
}

// Shared by code runs and by the Preformatted_20_Text style; both also state a fixed pitch, which
// the reader takes as the sign of code.
constexpr std::string_view kCodeFont = "Courier New";

std::string num(std::uint64_t n) { return std::to_string(n); }

std::string lower_hex(const Rgb& c) {
  std::string s = c.to_hex();
  // The letters alone are shifted; digits pass through unchanged.
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// Neighbouring runs share a changed region just when author, date and id agree.
bool same_revision(const FlowRevision& a, const FlowRevision& b) {
  return a.author == b.author && a.date == b.date && a.id == b.id;
}

// A switch to another master page, carried by the first paragraph or table of a section. The
// number is set when the section starts its page count anew.
struct MasterRef {
  std::string name;
  std::optional<std::uint32_t> page_number;
};

// Parent, properties and master together are the key by which paragraph_style finds an existing
// entry; the name is what the body refers to.
struct ParagraphStyleEntry {
  std::string name, parent, properties, master;
};

// `data` may be null; both writers then put out an empty picture. The path names the entry in the
// package and is not used in the flat form.
struct Picture {
  std::string path;
  PictureBytes data;
  std::string mime;
};

// An insertion that has been started but not ended; the id is that of its changed region, which
// the end mark has to repeat.
struct Mark {
  FlowRevision revision;
  std::string id;
};

// The position in the list matters: page_layouts and master_pages both number by index, so master
// i uses layout pm(i + 1).
struct Master {
  std::string name;
  SectionProps section;
};

std::string section_columns_text(const SectionProps& s) {
  // A count of 0 is written as 1 and one above 45 as 45, the same limit parse_columns applies on
  // reading.
  std::uint32_t count = s.columns.count == 0 ? 1 : std::min<std::uint32_t>(s.columns.count, 45);
  std::string out = "<style:columns fo:column-count=\"" + num(count) + "\" fo:column-gap=\"" +
                    format_odt_points(s.columns.space) + "\">";
  if (s.columns.separator)
    out += "<style:column-sep style:width=\"0.5pt\" style:style=\"solid\" style:color=\"#000000\"/>";
  out += "</style:columns>";
  return out;
}

// Tells write_content whether a continuous section needs a text section of its own. Below two
// columns the other fields have no visible effect and are not compared.
bool same_columns(const Columns& a, const Columns& b) {
  if (a.count != b.count) return false;
  if (a.count < 2) return true;
  if (!(a.space == b.space) || a.separator != b.separator || a.widths.size() != b.widths.size()) return false;
  for (std::size_t i = 0; i < a.widths.size(); ++i)
    if (!(a.widths[i].first == b.widths[i].first) || !(a.widths[i].second == b.widths[i].second)) return false;
  return true;
}

// A table block has no paragraph and so is not a list item.
bool is_list_item(const FlowBlock& b) {
  const FlowParagraph* p = b.paragraph();
  return p != nullptr && p->list.has_value();
}

// The current UTC time as the changed regions date it.
std::string now_utc() {
  const auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // A clock set before 1970 counts as the start of that year.
  if (t < 0) t = 0;
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Six numbers of at most 11 characters, six separators and the closing zero come to 73, so the
  // buffer holds even absurd values.
  char buf[80];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 2024-01.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// One level of a written list style: bullets or numbers, the number form
// (none: by level) and the first number.
struct ListLevelStyle {
  bool ordered = false;
  std::optional<word::NumFormat> format;
  std::uint32_t start = 1;
};

// `level` counts from 0. Without a format, or with one that has no letter here, the levels cycle
// through 1, a and i, so level 4 gives 4 % 3 = 1 and the letter a.
std::string_view odt_num_format(const std::optional<word::NumFormat>& format, std::size_t level) {
  using word::NumFormat;
  if (format) {
    switch (*format) {
      case NumFormat::LowerLetter: return "a";
      case NumFormat::UpperLetter: return "A";
      case NumFormat::LowerRoman: return "i";
      case NumFormat::UpperRoman: return "I";
      case NumFormat::Decimal: return "1";
      default: break;
    }
  }
  static constexpr std::array<std::string_view, 3> kFormats{"1", "a", "i"};
  return kFormats[level % 3];
}

// The graphic properties that place a floating picture: how the text goes
// by it, where it stands and against what, as the reader takes them back.
std::string frame_placement(const word::Float& f) {
  // The finished text is also the key by which frame_style shares styles, so equal placements have
  // to produce the attributes in the same order.
  std::string p;
  switch (f.wrap) {
    case word::WrapKind::TopAndBottom: p += " style:wrap=\"none\""; break;
    case word::WrapKind::BehindText: p += " style:wrap=\"run-through\" style:run-through=\"background\""; break;
    case word::WrapKind::InFrontOfText: p += " style:wrap=\"run-through\" style:run-through=\"foreground\""; break;
    // What remains is wrapping at the sides, where ODF names the side that carries the text;
    // "parallel" stands for both.
    default:
      switch (f.wrap_text) {
        case word::WrapText::Left: p += " style:wrap=\"left\""; break;
        case word::WrapText::Right: p += " style:wrap=\"right\""; break;
        case word::WrapText::Largest: p += " style:wrap=\"biggest\""; break;
        default: p += " style:wrap=\"parallel\""; break;
      }
  }
  using namespace odt;
  // Gives the ODF word for a value, or the fallback when there is no value or the table does not
  // know it. Without an alignment this yields "from-top" or "from-left", the words that make the
  // svg:x and svg:y offsets count.
  const auto named = [](const auto& value, const auto& table, std::string_view otherwise) {
    const auto name = value ? odt_name_of(*value, table) : std::nullopt;
    return std::string(name.value_or(otherwise));
  };
  const std::string v_pos = named(f.v_align, kOdtVerticalPos, "from-top");
  const std::string v_rel = named(std::optional(f.v_rel), kOdtVerticalRel, "paragraph");
  const std::string h_pos = named(f.h_align, kOdtHorizontalPos, "from-left");
  const std::string h_rel = named(std::optional(f.h_rel), kOdtHorizontalRel, "paragraph");
  p += " style:vertical-pos=\"" + v_pos + "\" style:vertical-rel=\"" + v_rel + "\" style:horizontal-pos=\"" + h_pos +
       "\" style:horizontal-rel=\"" + h_rel + "\"";
  return p;
}

// Methods append XML to the `out` they are given and record in the members whatever that XML
// refers to by name. write_blocks is the entry; it hands paragraphs, lists and tables on, and
// cells and notes come back to it. The collected styles are complete only after the whole body is
// written, which is why write_content turns them into XML at the end.
struct Writer {
  bool flat = false;
  // A changed region must be dated; a document that asks for dates to be
  // removed gets one fixed time, which tells nothing of when it was saved.
  bool neutral_change_dates = false;
  // Name and properties text. A handful of entries is searched in order, so names follow first
  // use: T1, T2 and so on.
  std::vector<std::pair<std::string, std::string>> text_styles;
  std::vector<std::pair<std::string, std::string>> frame_styles;  // name, graphic properties
  std::vector<ParagraphStyleEntry> paragraph_styles;
  // Entry k is the list style L(k + 1), with one element for each of nine levels.
  std::vector<std::array<ListLevelStyle, 9>> list_styles;
  // This list and table_masters grow together in write_table; index i in both belongs to Table(i +
  // 1).
  std::vector<std::vector<float>> table_columns;
  std::vector<std::optional<MasterRef>> table_masters;
  // Entry k is the style Cell(k + 1); an empty optional is a cell without background.
  std::vector<std::optional<Rgb>> cell_styles;
  std::vector<std::string> section_styles;
  std::vector<Picture> pictures;
  std::vector<std::string> changed_regions;
  // An insertion may stay open across the end of a paragraph. It has to be closed before a table,
  // at the edges of a text section and at the end of the body.
  std::optional<Mark> open_insertion;
  // write_content sets this for a section, write_blocks moves it to block_master for the first
  // top-level block, and write_paragraph or write_table takes it from there, so one block alone
  // carries the page switch.
  std::optional<MasterRef> pending_master;
  std::optional<MasterRef> block_master;
  // The id of the latest top-level list, to which a list after a section boundary can link itself.
  std::optional<std::string> last_list_id;
  bool continue_list = false;
  // Style of the paragraph being written; write_deleted_run falls back on it when there is no
  // merged group.
  std::string current_style;
  // Style names of the paragraphs in the merged group, in order. group_index points at the one to
  // which the next deleted piece belongs.
  std::vector<std::string> group_styles;
  std::size_t group_index = 0;
  // notes and comments
  std::unordered_map<std::uint32_t, const FlowComment*> comments;
  std::unordered_set<std::uint32_t> started_comments;
  std::size_t footnotes = 0, endnotes = 0;
  std::size_t equations = 0;

  // --- tracked changes

  std::string add_changed_region(std::string_view kind, const FlowRevision& r, std::string_view content) {
    // Ids follow the number of regions stored so far, so the first is ct1.
    const std::string id = "ct" + num(changed_regions.size() + 1);
    // A date of white space alone counts as missing and is replaced, by the fixed time if neutral
    // dates are asked for and by the current time otherwise.
    bool blank = true;
    for (char c : r.date) blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    const std::string date = !blank ? r.date : neutral_change_dates ? std::string("1970-01-01T00:00:00") : now_utc();
    std::string region = "<text:changed-region text:id=\"" + id + "\"><text:" + std::string(kind) +
                         "><office:change-info><dc:creator>" + escape_odt_text(r.author) + "</dc:creator><dc:date>" +
                         escape_odt_text(date) + "</dc:date></office:change-info>";
    // The content is finished XML and goes in unescaped: empty for an insertion, the removed
    // paragraphs for a deletion.
    region += content;
    region += "</text:" + std::string(kind) + "></text:changed-region>";
    changed_regions.push_back(std::move(region));
    return id;
  }

  // The slot is a parameter so that write_deleted_run can use a mark of its own, apart from the
  // one open in the body. An empty slot writes nothing.
  static void close_insertion_mark(std::optional<Mark>& slot, std::string& out) {
    if (!slot) return;
    out += "<text:change-end text:change-id=\"" + slot->id + "\"/>";
    slot.reset();
  }
  void close_insertion(std::string& out) { close_insertion_mark(open_insertion, out); }

  // If the same revision is already open, nothing is written, and one region goes on covering
  // neighbouring runs and paragraphs. A different revision closes the old mark first, so a slot
  // holds at most one open insertion.
  void open_insertion_mark(std::optional<Mark>& slot, const FlowRevision& r, std::string& out) {
    if (slot && same_revision(slot->revision, r)) return;
    close_insertion_mark(slot, out);
    const std::string id = add_changed_region("insertion", r, "");
    out += "<text:change-start text:change-id=\"" + id + "\"/>";
    slot = Mark{r, id};
  }

  // --- inlines

  std::string run_properties(const FlowFormat& f) const {
    // The text begins with a space or is empty. Empty tells write_inlines to leave out the span,
    // and otherwise the text is the key by which text_style shares styles.
    std::string p;
    if (f.bold) p += " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"";
    if (f.italic) p += " fo:font-style=\"italic\" style:font-style-asian=\"italic\" style:font-style-complex=\"italic\"";
    if (f.underline)
      p += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
           "style:text-underline-color=\"font-color\"";
    if (f.strike) p += " style:text-line-through-style=\"solid\"";
    // Both states use the same attribute, so superscript wins when both flags are set.
    if (f.superscript) p += " style:text-position=\"super 58%\"";
    else if (f.subscript) p += " style:text-position=\"sub 58%\"";
    if (f.color) p += " fo:color=\"#" + lower_hex(*f.color) + "\"";
    if (f.background) p += " fo:background-color=\"#" + lower_hex(*f.background) + "\"";
    if (f.size) p += " fo:font-size=\"" + format_odt_points(*f.size) + "\"";
    // The code flag wins over a named font, since a run can state just one family.
    if (f.code) {
      p += " fo:font-family=\"'" + std::string(kCodeFont) +
           "'\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"";
    } else if (f.font) {
      std::string family;
      // The family stands between apostrophes in the attribute, so apostrophes inside the name are
      // dropped.
      for (char c : *f.font)
        if (c != '\'') family += c;
      p += " fo:font-family=\"'" + escape_odt_text(family) + "'\"";
    }
    return p;
  }

  // Returns the style with exactly these properties or adds one, named fr1, fr2 and so on.
  std::string frame_style(const std::string& properties) {
    for (const auto& [name, props] : frame_styles)
      if (props == properties) return name;
    frame_styles.emplace_back("fr" + num(frame_styles.size() + 1), properties);
    return frame_styles.back().first;
  }

  std::string text_style(const std::string& properties) {
    for (const auto& [name, props] : text_styles)
      if (props == properties) return name;
    text_styles.emplace_back("T" + num(text_styles.size() + 1), properties);
    return text_styles.back().first;
  }

  // Readers take at most 1,000 spaces from one text:s, so longer runs are
  // written as several.
  static void encoded_spaces(std::size_t count, std::string& out) {
    while (count > 0) {
      // A run of 2,500 spaces comes out as elements of 1,000, 1,000 and 500.
      const std::size_t n = std::min<std::size_t>(count, 1000);
      out += "<text:s text:c=\"" + num(n) + "\"/>";
      count -= n;
    }
  }

  // Readers collapse white space in XML, so runs of spaces need the text:s element. Within a line
  // the first space stays literal: three spaces become one space and a text:s counting 2, while a
  // single one needs no element. At the start of a line, or when `all` is set, every space is
  // encoded.
  static void flush_spaces(std::size_t& pending, bool& line_start, bool all, std::string& out) {
    if (pending == 0) return;
    if (line_start || all) {
      encoded_spaces(pending, out);
    } else {
      out += ' ';
      encoded_spaces(pending - 1, out);
    }
    pending = 0;
  }

  // Spaces are counted and held back until the next visible character shows where they stand.
  // `line_start` is shared by the runs of one write_inlines call, and `last` marks the run that
  // ends it.
  static std::string run_text(std::string_view text, bool& line_start, bool last) {
    std::string out;
    std::size_t pending = 0;
    for (std::size_t i = 0; i < text.size();) {
      const utf8::Decoded d = utf8::decode(text, i);
      const std::string_view ch = text.substr(i, d.length);
      i += d.length;
      if (d.code == ' ' && d.valid) {
        ++pending;
        continue;
      }
      // The column and page break characters write nothing, so the spaces
      // around them are written as if they were not there: flushed before
      // them as a literal space, a space ending the paragraph would be
      // taken for collapsed white space and lost on reading.
      if (d.valid && (d.code == 0x0B || d.code == 0x0C || d.code == 0x0E)) continue;
      flush_spaces(pending, line_start, false, out);
      if (d.valid && d.code == '\t') {
        out += "<text:tab/>";
        // A space after a tab is treated like one at the start of a line and gets encoded.
        line_start = true;
      } else if (d.valid && (d.code == '\n' || d.code == '\r')) {
        // A carriage return breaks the line, as the Word writers write it.
        out += "<text:line-break/>";
        line_start = true;
      } else {
        out += escape_odt_text(ch);
        line_start = false;
      }
    }
    // Spaces at the end of a run may meet spaces at the start of the next. Setting line_start
    // makes those encoded: "a " followed by " b" gives a literal space and then a text:s, not two
    // literal spaces that would collapse into one.
    if (pending > 0) {
      flush_spaces(pending, line_start, last, out);
      line_start = true;
    }
    return out;
  }

  void write_picture(const FlowPicture& p, std::string& out) {
    // The format name and the file ending differ for JPEG alone; the media type is looked up by
    // the format name.
    const std::string ext = p.format == "jpeg" ? "jpg" : p.format;
    const std::size_t n = pictures.size() + 1;
    const std::string path = "Pictures/image" + num(n) + "." + ext;
    // The picture is recorded in the flat form too, since the length of this list supplies the
    // number for the next name and path.
    pictures.push_back(Picture{path, p.data, std::string(mime_type_for_extension(p.format))});
    out += "<draw:frame draw:name=\"Image" + num(n) + "\"";
    if (p.anchor) {
      // A floating picture: anchored to its character when it is placed
      // against the line or the character, else to its paragraph; its
      // offsets where no alignment places it.
      const word::Float& f = *p.anchor;
      const bool at_char = f.v_rel == word::RelativeFrom::Line || f.h_rel == word::RelativeFrom::Character;
      out += " draw:style-name=\"" + frame_style(frame_placement(f)) + "\" text:anchor-type=\"" +
             (at_char ? "char" : "paragraph") + "\"";
      if (!f.h_align) out += " svg:x=\"" + format_odt_points(f.x) + "\"";
      if (!f.v_align) out += " svg:y=\"" + format_odt_points(f.y) + "\"";
    } else {
      out += " text:anchor-type=\"as-char\"";
    }
    out += " svg:width=\"" + format_odt_points(p.width) + "\" svg:height=\"" + format_odt_points(p.height) +
           "\" draw:z-index=\"0\">";
    // The flat form has no package to point into, so the bytes are placed inline. Otherwise the
    // link must equal the path under which write_odt stores the entry.
    if (flat) {
      out += "<draw:image><office:binary-data>";
      // Without data the element is still written, just empty.
      if (p.data) out += encode_base64(*p.data);
      out += "</office:binary-data></draw:image>";
    } else {
      out += "<draw:image xlink:href=\"" + escape_odt_text(path) +
             "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
    }
    if (!p.alt.empty()) out += "<svg:desc>" + escape_odt_text(p.alt) + "</svg:desc>";
    out += "</draw:frame>";
  }

  // An equation as the format's formula object: a frame holding the
  // object's MathML (with its linear text as an annotation) in place. The
  // frame's size is a first guess; a reader lays the formula out itself.
  void write_equation(const FlowMath& m, std::string& out) {
    const std::size_t n = ++equations;
    const float height = m.display ? 24.0f : 16.0f;
    // Seven points for each character of the linear text, but at least 12: a single letter gets 12
    // and ten characters get 70.
    const float width = std::max(12.0f, 7.0f * static_cast<float>(utf8::count(m.linear)));
    out += "<draw:frame draw:name=\"Formula" + num(n) + "\" text:anchor-type=\"as-char\" svg:width=\"" +
           format_odt_points(width) + "\" svg:height=\"" + format_odt_points(height) +
           "\" draw:z-index=\"0\"><draw:object>" + write_mathml(m.linear, m.display) + "</draw:object></draw:frame>";
  }

  // Writes a stretch of inlines, which may be a whole paragraph or a part of one cut out by the
  // change tracking. Each call begins as if at the start of a line, so leading spaces of any
  // stretch are encoded.
  void write_inlines(const FlowInlines& inlines, std::string& out) {
    bool line_start = true;
    for (std::size_t i = 0; i < inlines.size(); ++i) {
      const FlowInline& inl = inlines[i];
      if (const auto* t = std::get_if<FlowText>(&inl)) {
        // A target that is not allowed loses its link, while its text is still written.
        const bool link = t->format.link && word::is_allowed_link_target(*t->format.link);
        if (link) out += "<text:a xlink:type=\"simple\" xlink:href=\"" + escape_odt_text(*t->format.link) + "\">";
        const std::string props = run_properties(t->format);
        // For the final inline the trailing spaces are all encoded, because a literal space before
        // the end tag would be lost on reading.
        std::string body = run_text(t->text, line_start, i + 1 == inlines.size());
        // A page field around its stored result.
        const std::string_view field = t->format.field ? page_field_keyword(*t->format.field) : std::string_view();
        // The nesting is link, span, field, text from the outside in. The stored result stays
        // inside the field element as what to show until the field is computed.
        if (field == "PAGE") body = "<text:page-number text:select-page=\"current\">" + body + "</text:page-number>";
        else if (field == "NUMPAGES") body = "<text:page-count>" + body + "</text:page-count>";
        if (props.empty()) out += body;
        else out += "<text:span text:style-name=\"" + text_style(props) + "\">" + body + "</text:span>";
        if (link) out += "</text:a>";
      } else if (const auto* p = std::get_if<FlowPicture>(&inl)) {
        write_picture(*p, out);
        // A picture, an equation or a note counts as content on the line, so a space after it can
        // stay literal. Bookmarks and comment marks leave the state as it was.
        line_start = false;
      } else if (const auto* m = std::get_if<FlowMath>(&inl)) {
        write_equation(*m, out);
        line_start = false;
      } else if (const auto* b = std::get_if<FlowBookmark>(&inl)) {
        out += "<text:bookmark text:name=\"" + escape_odt_text(b->name) + "\"/>";
      } else if (const auto* n = std::get_if<FlowNote>(&inl)) {
        write_note(*n, out);
        line_start = false;
      } else if (const auto* m = std::get_if<FlowCommentMark>(&inl)) {
        write_comment_mark(*m, out);
      }
    }
  }

  // --- notes and comments

  // Blocks written inside a paragraph (a note's or a comment's text) leave
  // the state of the paragraph around them as it was.
  void write_inner_blocks(const FlowBlocks& blocks, std::string& out) {
    std::optional<Mark> insertion = std::move(open_insertion);
    // A moved-from optional stays engaged, so the reset is what makes the inner text start without
    // an open insertion. The same holds for the other members cleared here.
    open_insertion.reset();
    std::optional<MasterRef> pending = std::move(pending_master), block = std::move(block_master);
    pending_master.reset();
    block_master.reset();
    std::optional<std::string> list_id = std::move(last_list_id);
    last_list_id.reset();
    const bool continues = std::exchange(continue_list, false);
    std::string style = current_style;
    std::vector<std::string> styles = std::move(group_styles);
    group_styles.clear();
    const std::size_t index = std::exchange(group_index, 0);
    // Depth 1 keeps the inner blocks from taking a master page or linking to an earlier list. An
    // empty note or comment still gets one paragraph.
    if (blocks.empty()) out += "<text:p text:style-name=\"Standard\"/>";
    else write_blocks(blocks, 1, out);
    // An insertion opened in the inner text has to end there, before the outer one is put back.
    close_insertion(out);
    open_insertion = std::move(insertion);
    pending_master = std::move(pending);
    block_master = std::move(block);
    last_list_id = std::move(list_id);
    continue_list = continues;
    current_style = std::move(style);
    group_styles = std::move(styles);
    group_index = index;
  }

  void write_note(const FlowNote& note, std::string& out) {
    // Footnotes and endnotes count apart, giving ids such as ftn1 and edn1. The number is taken
    // before the body is written, so a note nested inside gets a later one.
    const std::size_t n = note.endnote ? ++endnotes : ++footnotes;
    const std::string id = (note.endnote ? "edn" : "ftn") + num(n);
    out += "<text:note text:id=\"" + id + "\" text:note-class=\"" + (note.endnote ? "endnote" : "footnote") +
           "\"><text:note-citation>" + num(n) + "</text:note-citation><text:note-body>";
    write_inner_blocks(note.body(), out);
    out += "</text:note-body></text:note>";
  }

  // A range opens with the annotation and closes with its end; a comment
  // whose end comes without a start is a point, written there whole.
  void write_comment_mark(const FlowCommentMark& mark, std::string& out) {
    const auto it = comments.find(mark.id);
    // A mark whose comment is unknown writes nothing.
    if (it == comments.end()) return;
    const std::string name = "__Annotation__" + num(mark.id);
    if (mark.end && started_comments.contains(mark.id)) {
      out += "<office:annotation-end office:name=\"" + name + "\"/>";
      return;
    }
    // The insert both records the start and detects a repeated one, which is skipped so that a
    // comment is not written twice. An end mark without a start goes on and is written without a
    // name, since no end element will refer to it.
    if (!mark.end && !started_comments.insert(mark.id).second) return;
    const FlowComment& c = *it->second;
    out += "<office:annotation";
    if (!mark.end) out += " office:name=\"" + name + "\"";
    out += "><dc:creator>" + escape_odt_text(c.author) + "</dc:creator>";
    if (!c.date.empty()) out += "<dc:date>" + escape_odt_text(c.date) + "</dc:date>";
    if (!c.initials.empty()) out += "<meta:creator-initials>" + escape_odt_text(c.initials) + "</meta:creator-initials>";
    write_inner_blocks(c.blocks, out);
    out += "</office:annotation>";
  }

  // --- paragraphs

  std::string paragraph_style(const FlowParagraph& p, const std::optional<MasterRef>& master) {
    // Finds or makes the style a paragraph refers to. The kind gives the parent, whose names have
    // to match those in common_styles, and alignment, breaks, keeping and the rule's line become
    // properties on top. A paragraph that adds nothing uses the parent directly.
    std::string parent = "Standard";
    switch (p.kind) {
      case FlowParagraphKind::Heading: {
        const unsigned level = p.heading_level == 0 ? 6 : std::min<unsigned>(p.heading_level, 6);
        parent = "Heading_20_" + num(level);
        break;
      }
      case FlowParagraphKind::Title: parent = "Title"; break;
      case FlowParagraphKind::Quote: parent = "Quotations"; break;
      case FlowParagraphKind::Code: parent = "Preformatted_20_Text"; break;
      default: break;
    }
    std::string props;
    if (p.align) {
      switch (*p.align) {
        case Align::Left: props += " fo:text-align=\"start\""; break;
        case Align::Center: props += " fo:text-align=\"center\""; break;
        case Align::Right: props += " fo:text-align=\"end\""; break;
        case Align::Justify:
        case Align::Distribute: props += " fo:text-align=\"justify\""; break;
      }
    }
    // A style with a master page starts a new page by itself, so the explicit break is written
    // just where no master is given. The page number belongs to the switch and is left out if the
    // section goes on counting.
    if (!master) {
      if (p.page_break_before) props += " fo:break-before=\"page\"";
    } else if (master->page_number) {
      props += " style:page-number=\"" + num(*master->page_number) + "\"";
    }
    if (p.keep_with_next) props += " fo:keep-with-next=\"always\"";
    if (p.kind == FlowParagraphKind::Rule) props += " fo:border-bottom=\"0.75pt solid #a0a0a0\" fo:padding-bottom=\"1pt\"";
    // A master page is an attribute of the style, so a paragraph that carries one needs an
    // automatic style even without other properties.
    if (props.empty() && !master) return parent;
    const std::string master_name = master ? master->name : std::string();
    // All three parts have to agree; two paragraphs alike in formatting but with different masters
    // keep separate styles.
    for (const ParagraphStyleEntry& e : paragraph_styles)
      if (e.parent == parent && e.properties == props && e.master == master_name) return e.name;
    paragraph_styles.push_back({"P" + num(paragraph_styles.size() + 1), parent, props, master_name});
    return paragraph_styles.back().name;
  }

  // Looks at the runs alone. Changes to the paragraph mark are handled by write_paragraph and by
  // the grouping in write_blocks.
  static bool has_tracked_runs(const FlowParagraph& p) {
    for (const FlowInline& inl : p.inlines)
      if (const auto* t = std::get_if<FlowText>(&inl); t && (t->format.insertion || t->format.deletion)) return true;
    return false;
  }

  // Writes one paragraph or heading element. `group` holds paragraphs whose marks in between are
  // deleted: they become a single element in the style of the first, and the removed marks survive
  // as paragraph breaks inside the deletion regions.
  void write_paragraph(const FlowParagraph& p, const std::vector<const FlowParagraph*>* group, std::string& out) {
    // Taken and cleared at once, so no later paragraph of the block, such as the next list item,
    // repeats the page switch.
    std::optional<MasterRef> master = std::move(block_master);
    block_master.reset();
    if (group) {
      group_styles.clear();
      // The later members get styles without a master, as they appear only inside deleted content.
      for (const FlowParagraph* g : *group) group_styles.push_back(paragraph_style(*g, std::nullopt));
      group_index = 0;
    }
    const std::string style = paragraph_style(p, master);
    current_style = style;
    const bool heading = p.kind == FlowParagraphKind::Heading;
    if (heading) {
      const unsigned level = p.heading_level == 0 ? 1 : std::min<unsigned>(p.heading_level, 6);
      out += "<text:h text:style-name=\"" + style + "\" text:outline-level=\"" + num(level) + "\">";
    } else {
      out += "<text:p text:style-name=\"" + style + "\">";
    }
    // Without tracked runs an insertion left open by the paragraph before ends here, ahead of the
    // text, since this text is not part of it.
    if (!group && !has_tracked_runs(p)) {
      close_insertion(out);
      write_inlines(p.inlines, out);
    } else {
      write_changed_content(p, group, out);
    }
    // The mark that counts is that of the last member. If it was inserted, the insertion is
    // opened, or kept open, before the end tag and runs on into the next paragraph, where it is
    // closed or continued.
    const FlowParagraph& last = group ? *group->back() : p;
    if (last.mark_insert) open_insertion_mark(open_insertion, *last.mark_insert, out);
    else close_insertion(out);
    out += heading ? "</text:h>" : "</text:p>";
    // Cleared so that deleted pieces of a later single paragraph fall back on current_style.
    group_styles.clear();
  }

  // How an entry of a paragraph with changes counts: plain, inserted or
  // deleted, and by which revision. The mark between two paragraphs of a
  // merged group is deleted.
  struct EntryChange {
    int kind = 0;  // 0 plain, 1 inserted, 2 deleted
    const FlowRevision* revision = nullptr;
  };

  // Lays the inlines of the paragraph or group out in `entries`, with one separator for each mark
  // between members, and keeps `changes` parallel to it. The list is then cut into the longest
  // runs that share kind and revision, each written in its own way.
  void write_changed_content(const FlowParagraph& p, const std::vector<const FlowParagraph*>* group, std::string& out) {
    std::vector<const FlowParagraph*> single{&p};
    const std::vector<const FlowParagraph*>& paragraphs = group ? *group : single;
    std::vector<WriterEntry> entries;
    std::vector<EntryChange> changes;
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
      for (const FlowInline& inl : paragraphs[k]->inlines) {
        EntryChange c;
        if (const auto* t = std::get_if<FlowText>(&inl)) {
          // Deletion is tested first, so a run that was inserted and later deleted counts as
          // deleted; write_deleted_run marks its insertion inside the region.
          if (t->format.deletion) c = {2, &*t->format.deletion};
          else if (t->format.insertion) c = {1, &*t->format.insertion};
        }
        entries.push_back(WriterEntry{.inline_ = &inl});
        changes.push_back(c);
      }
      // Separators stand between members only; the mark of the last one ends the element and is
      // handled by write_paragraph.
      if (k + 1 < paragraphs.size()) {
        // Static, because `changes` keeps a pointer to it beyond this loop.
        static const FlowRevision kNone;
        entries.push_back(WriterEntry{.separator_of = paragraphs[k]});
        changes.push_back({2, paragraphs[k]->mark_delete ? &*paragraphs[k]->mark_delete : &kNone});
      }
    }
    const std::span<const WriterEntry> all(entries);
    std::size_t i = 0;
    while (i < entries.size()) {
      const EntryChange& first = changes[i];
      std::size_t j = i + 1;
      // A plain run needs just the same kind. A changed run also needs the same revision, so two
      // authors' insertions side by side become two regions. With a plain, b and c inserted by one
      // revision, the runs are {a} and {b, c}.
      while (j < entries.size() && changes[j].kind == first.kind &&
             (first.kind == 0 || same_revision(*changes[j].revision, *first.revision)) &&
             (first.kind == 0 || entries[j].separator_of != nullptr ||
              std::holds_alternative<FlowText>(*entries[j].inline_)))
        ++j;
      if (first.kind == 0) {
        close_insertion(out);
        write_inlines(copy_referenced_inlines(all.subspan(i, j - i)), out);
      } else if (first.kind == 1) {
        // Nothing is closed after an inserted run; the next run or the end of the paragraph
        // decides whether the mark goes on.
        open_insertion_mark(open_insertion, *first.revision, out);
        write_inlines(copy_referenced_inlines(all.subspan(i, j - i)), out);
      } else {
        write_deleted_run(all.subspan(i, j - i), *first.revision, out);
      }
      i = j;
    }
  }

  // Writes removed content into a buffer that becomes a deletion region, and leaves a single
  // change point in the body. The buffer is a row of paragraphs: a separator ends one piece and
  // begins the next.
  void write_deleted_run(std::span<const WriterEntry> run, const FlowRevision& revision, std::string& out) {
    std::string buffer;
    std::optional<Mark> local;
    bool first_piece = true;
    auto open_piece = [&] {
      // The first piece belongs to the paragraph reached so far, and each later one moves on to
      // the next member of the group. The index lives in the writer because a group can hold
      // several deleted runs.
      if (!first_piece) ++group_index;
      first_piece = false;
      const std::string& style = group_index < group_styles.size() ? group_styles[group_index] : current_style;
      buffer += "<text:p text:style-name=\"" + style + "\">";
    };
    open_piece();
    std::size_t k = 0;
    while (k < run.size()) {
      if (const FlowParagraph* ended = run[k].separator_of) {
        // If the removed mark had itself been inserted, the insertion has to cover the end of this
        // piece, so it is opened or continued before the end tag.
        if (ended->mark_insert) open_insertion_mark(local, *ended->mark_insert, buffer);
        else close_insertion_mark(local, buffer);
        buffer += "</text:p>";
        open_piece();
        ++k;
        continue;
      }
      // A sub-run of inlines that are also inserted (by one revision), or plain.
      const FlowText* t = std::get_if<FlowText>(run[k].inline_);
      const FlowRevision* ins = t && t->format.insertion ? &*t->format.insertion : nullptr;
      std::size_t e = k + 1;
      // Extends while the inlines agree on being inserted by the same revision, or on not being
      // inserted at all, and stops at a separator.
      while (e < run.size() && !run[e].separator_of) {
        const FlowText* u = std::get_if<FlowText>(run[e].inline_);
        const FlowRevision* other = u && u->format.insertion ? &*u->format.insertion : nullptr;
        if ((ins == nullptr) != (other == nullptr) || (ins && !same_revision(*ins, *other))) break;
        ++e;
      }
      if (ins) open_insertion_mark(local, *ins, buffer);
      else close_insertion_mark(local, buffer);
      write_inlines(copy_referenced_inlines(run.subspan(k, e - k)), buffer);
      k = e;
    }
    // The local mark has to end inside the region, since its start is there too.
    close_insertion_mark(local, buffer);
    buffer += "</text:p>";
    // Added last, after the regions of the insertions nested in the buffer, so the deletion's id
    // is higher than theirs.
    const std::string id = add_changed_region("deletion", revision, buffer);
    out += "<text:change text:change-id=\"" + id + "\"/>";
  }

  // --- lists

  void write_list_run(const std::vector<const FlowBlock*>& heads,
                      const std::map<std::size_t, std::vector<const FlowParagraph*>>& groups, std::size_t start,
                      std::size_t& end, std::size_t depth, bool first_of_slice, std::string& out) {
    // Expects a list item at heads[start]. First finds how far the list goes and what each level
    // looks like, then writes the items; `end` returns the position after the last one.
    const FlowParagraph& first = *heads[start]->paragraph();
    std::array<ListLevelStyle, 9> kinds;
    // A level that no item uses takes the kind of the first item, so the style defines all nine.
    kinds.fill(ListLevelStyle{first.list->ordered, std::nullopt, 1});
    std::array<bool, 9> seen{};
    bool level0_taken = false;
    end = start;
    while (end < heads.size() && is_list_item(*heads[end])) {
      const FlowList& l = *heads[end]->paragraph()->list;
      const std::size_t level = std::min<std::size_t>(l.level, 8);
      // A level-0 item of the other kind, or one that counts again, starts
      // a list of its own.
      if (level == 0 && level0_taken && (l.ordered != kinds[0].ordered || l.restart)) break;
      // The first item at a level settles its format and start; a start of 0 is written as 1.
      if (!seen[level]) {
        seen[level] = true;
        kinds[level] = ListLevelStyle{l.ordered, l.format, l.start == 0 ? 1 : l.start};
      }
      if (level == 0) level0_taken = true;
      ++end;
    }
    list_styles.push_back(kinds);
    const std::size_t n = list_styles.size();
    const std::string id = "lst" + num(n);
    // One entry for each open list, outermost first. True means that an item in it is still open
    // and needs its end tag before the list can close.
    std::vector<bool> stack;  // item open at each level
    auto pop = [&] {
      if (stack.back()) out += "</text:list-item>";
      out += "</text:list>";
      stack.pop_back();
    };
    for (std::size_t k = start; k < end; ++k) {
      const FlowParagraph& p = *heads[k]->paragraph();
      // The nesting an item needs: level 0 wants one open list, level 2 wants three. Levels beyond
      // 8 are treated as 8.
      const std::size_t want = std::min<std::size_t>(p.list->level, 8) + 1;
      while (stack.size() > want) pop();
      // The rest of an item after a page break: one more paragraph of the
      // item still open.
      if (p.list->continued && stack.size() == want && stack.back()) {
        auto g = groups.find(k);
        write_paragraph(p, g == groups.end() ? nullptr : &g->second, out);
        continue;
      }
      while (true) {
        // At the right depth the previous item is closed and a new one opened, so a deeper list
        // written before it stays inside the previous item.
        if (stack.size() == want) {
          if (stack.back()) out += "</text:list-item>";
          stack.back() = true;
          // An explicit start value is written just for numbered items that restart; bullets have
          // no count.
          if (p.list->restart && p.list->ordered) {
            out += "<text:list-item text:start-value=\"" + num(p.list->start == 0 ? 1 : p.list->start) + "\">";
          } else {
            out += "<text:list-item>";
          }
          auto g = groups.find(k);
          write_paragraph(p, g == groups.end() ? nullptr : &g->second, out);
          break;
        }
        // The outermost list alone carries the id and the style name; nested lists follow the
        // style by their depth.
        if (stack.empty()) {
          std::string cont;
          // A link to the earlier list is made for the first list of a section at top level, and
          // clearing the flag keeps it to one use.
          if (depth == 0 && first_of_slice && continue_list && last_list_id) {
            cont = " text:continue-list=\"" + *last_list_id + "\"";
            continue_list = false;
          }
          out += "<text:list xml:id=\"" + id + "\" text:style-name=\"L" + num(n) + "\"" + cont + ">";
          if (depth == 0) last_list_id = id;
          stack.push_back(false);
        } else {
          // A list may stand only inside an item of the list around it, so skipped levels get
          // items without text. If the first item has level 2, the output is list, item, list,
          // item, list and then the item with its paragraph.
          if (!stack.back()) {
            out += "<text:list-item>";
            stack.back() = true;
          }
          out += "<text:list>";
          stack.push_back(false);
        }
      }
    }
    while (!stack.empty()) pop();
  }

  // --- tables

  std::size_t cell_style(const std::optional<Rgb>& background) {
    // Cells with the same background share a style, and cells without one share theirs. The result
    // counts from 1 to match the written names.
    for (std::size_t k = 0; k < cell_styles.size(); ++k)
      if (cell_styles[k] == background) return k + 1;
    cell_styles.push_back(background);
    return cell_styles.size();
  }

  void write_table(const FlowTable& t, std::size_t depth, std::string& out) {
    // An insertion left open by the paragraph before must not reach into the table.
    close_insertion(out);
    std::size_t u = 0;
    for (const FlowRow& row : t.rows) {
      // The number of columns is the widest row counted in spans: a row with spans 2 and 1 makes
      // 3.
      std::size_t sum = 0;
      for (const FlowCell& c : row) sum += effective_colspan(c.colspan);
      u = std::max(u, sum);
    }
    // A table without cells is still written with one column.
    const std::size_t v = std::max<std::size_t>(u, 1);
    std::vector<float> widths = t.widths;
    // The stored widths are used if there is one for each column and all are finite and positive.
    // Otherwise 468 points are shared out evenly, 156 for each of three columns.
    bool usable = widths.size() == v;
    for (float w : widths) usable = usable && std::isfinite(w) && w > 0;
    if (!usable) widths.assign(v, 468.0f / static_cast<float>(v));
    table_columns.push_back(widths);
    // Recorded before the cells are written, so that a nested table takes the next number and both
    // lists stay in step.
    table_masters.push_back(std::move(block_master));
    block_master.reset();
    const std::size_t n = table_columns.size();
    out += "<table:table table:name=\"Table" + num(n) + "\" table:style-name=\"Table" + num(n) + "\">";
    for (std::size_t j = 1; j <= v; ++j)
      out += "<table:table-column table:style-name=\"Table" + num(n) + ".C" + num(j) + "\"/>";
    // Counts the leading rows made up wholly of header cells; a header row further down does not
    // count, and an empty row ends the search.
    std::size_t h = 0;
    for (const FlowRow& row : t.rows) {
      bool all = !row.empty();
      for (const FlowCell& c : row) all = all && c.header;
      if (!all) break;
      ++h;
    }
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const FlowRow& row = t.rows[r];
      if (h > 0 && r == 0) out += "<table:table-header-rows>";
      out += "<table:table-row>";
      std::size_t written = 0;
      for (const FlowCell& c : row) {
        const std::size_t s = effective_colspan(c.colspan);
        written += s;
        // The place is covered by a cell that spans down from a row above, so it gets a covered
        // cell for each of its columns and no content.
        if (c.continuation) {
          for (std::size_t k = 0; k < s; ++k) out += "<table:covered-table-cell/>";
          continue;
        }
        std::string attrs = " table:style-name=\"Cell" + num(cell_style(c.shading)) + "\" office:value-type=\"string\"";
        if (s > 1) attrs += " table:number-columns-spanned=\"" + num(s) + "\"";
        if (c.rowspan > 1) attrs += " table:number-rows-spanned=\"" + num(std::min<std::uint32_t>(c.rowspan, kFlowMaxRowspan)) + "\"";
        out += "<table:table-cell" + attrs + ">";
        if (c.blocks.empty()) out += "<text:p text:style-name=\"Standard\"/>";
        write_blocks(c.blocks, depth + 1, out);
        // An insertion opened in the cell ends there, before the cell closes.
        close_insertion(out);
        out += "</table:table-cell>";
        // The further columns of a spanning cell need covered cells, so each row adds up to the
        // column count.
        for (std::size_t k = 1; k < s; ++k) out += "<table:covered-table-cell/>";
      }
      // If no row has cells, the padding below has nothing to fill up to, so the single column
      // gets its cell here.
      if (row.empty() && u == 0) {
        out += "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>";
      }
      // Short rows are padded: a row covering 2 of 4 columns gets two empty cells.
      while (written < u) {
        out += "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>";
        ++written;
      }
      out += "</table:table-row>";
      // With no header rows h is 0, which r + 1 does not equal, so neither tag is written.
      if (r + 1 == h) out += "</table:table-header-rows>";
    }
    out += "</table:table>\n";
  }

  // --- blocks

  void write_blocks(const FlowBlocks& blocks, std::size_t depth, std::string& out) {
    // `heads` lists the blocks to write, and `groups` holds, by position in it, the paragraphs
    // merged into one because the marks between them are deleted.
    std::vector<const FlowBlock*> heads;
    std::map<std::size_t, std::vector<const FlowParagraph*>> groups;
    bool any_deleted_mark = false;
    for (const FlowBlock& b : blocks)
      if (const FlowParagraph* p = b.paragraph(); p && p->mark_delete) any_deleted_mark = true;
    // Grouping is worked out if at least one mark is deleted; otherwise each block stands for
    // itself.
    if (any_deleted_mark) {
      std::size_t i = 0;
      while (i < blocks.size()) {
        if (blocks[i].table()) {
          heads.push_back(&blocks[i++]);
          continue;
        }
        // Grows while the last member's mark is deleted and another paragraph follows; a table or
        // the end of the blocks stops it. With A (mark deleted), B and C the heads are A and C,
        // and A's group is {A, B}.
        std::vector<const FlowParagraph*> group{blocks[i].paragraph()};
        std::size_t j = i + 1;
        while (group.back()->mark_delete && j < blocks.size() && blocks[j].paragraph()) group.push_back(blocks[j++].paragraph());
        heads.push_back(&blocks[i]);
        if (group.size() >= 2) groups.emplace(heads.size() - 1, std::move(group));
        i = j;
      }
    } else {
      for (const FlowBlock& b : blocks) heads.push_back(&b);
    }
    std::size_t i = 0;
    while (i < heads.size()) {
      // Nested blocks have no say in the master page. At top level the first block takes the
      // waiting one, and later blocks find it empty.
      if (depth == 0) {
        block_master = std::move(pending_master);
        pending_master.reset();
      }
      const FlowBlock& b = *heads[i];
      if (const FlowParagraph* p = b.paragraph()) {
        if (!p->list) {
          auto g = groups.find(i);
          write_paragraph(*p, g == groups.end() ? nullptr : &g->second, out);
          out += '\n';
          ++i;
        } else {
          std::size_t end = i;
          // A list takes several heads at once and reports where it ended.
          write_list_run(heads, groups, i, end, depth, i == 0, out);
          out += '\n';
          i = end;
        }
      } else {
        // Tables nested eight deep or more are left out, which also bounds the recursion through
        // cells.
        if (depth < 8) write_table(*b.table(), depth, out);
        ++i;
      }
    }
  }
};

// The masters go into other elements than the body, so they are handed back for page_layouts and
// master_pages.
struct Content {
  std::string automatic_styles;  // inside office:automatic-styles
  std::string text;              // inside office:text
  std::vector<Master> masters;
};

// Splits the flow into sections, writes each through the writer, and then turns what the writer
// has collected into styles. The order matters: the regions and automatic styles are known only
// once the last block is written.
Content write_content(const FlowDocument& flow, const word::Document& document, Writer& w) {
  struct Section {
    SectionProps props;
    std::size_t first, end;
  };
  std::vector<Section> sections;
  std::size_t start = 0;
  for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
    const FlowParagraph* p = flow.blocks[i].paragraph();
    // A section ends with the paragraph that holds its properties, so `end` lies one past it.
    if (p && p->section) {
      sections.push_back({*p->section, start, i + 1});
      start = i + 1;
    }
  }
  // Blocks after the last such paragraph belong to the document's closing section. An empty
  // document also gets this one section, which makes sure that the Standard master exists.
  if (sections.empty() || start != flow.blocks.size()) sections.push_back({document.last_section, start, flow.blocks.size()});

  Content c;
  std::string body;
  // The columns of the master page in force, against which a continuous section is compared.
  Columns running;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& sec = sections[s];
    std::optional<std::string> master;
    // The first section uses the master named Standard and each later one that starts a new page
    // gets its own: the second master is Page2. A continuous section stays on the current master.
    if (s == 0) master = "Standard";
    else if (sec.props.start != word::SectionStart::Continuous) master = "Page" + num(c.masters.size() + 1);
    if (master) {
      c.masters.push_back({*master, sec.props});
      running = sec.props.columns;
      // The first section has no page to switch from, so it needs a reference just when it sets a
      // page number; without one its first paragraph can keep a shared style.
      if (s == 0 && !sec.props.page_num_start) w.pending_master.reset();
      else w.pending_master = MasterRef{*master, sec.props.page_num_start};
    }
    if (s > 0) {
      // True when list items stand on both sides of the boundary, so that the numbering carries on
      // in the next list.
      w.continue_list = sec.first < flow.blocks.size() && is_list_item(flow.blocks[sec.first]) && sec.first > 0 &&
                        is_list_item(flow.blocks[sec.first - 1]);
    }
    bool opened = false;
    // A continuous section cannot change the page, so different columns are put on a text section
    // around its blocks.
    if (s > 0 && sec.props.start == word::SectionStart::Continuous && !same_columns(sec.props.columns, running)) {
      // The open insertion ends outside the new section, and the one opened inside is closed
      // before its end tag below.
      w.close_insertion(body);
      const std::string n = num(w.section_styles.size() + 1);
      w.section_styles.push_back("<style:style style:name=\"Sect" + n +
                                 "\" style:family=\"section\"><style:section-properties>" +
                                 section_columns_text(sec.props) + "</style:section-properties></style:style>");
      body += "<text:section text:style-name=\"Sect" + n + "\" text:name=\"Section" + n + "\">";
      opened = true;
    }
    FlowBlocks slice(flow.blocks.begin() + static_cast<std::ptrdiff_t>(sec.first),
                     flow.blocks.begin() + static_cast<std::ptrdiff_t>(sec.end));
    w.write_blocks(slice, 0, body);
    // If the section had no block to take the master, it must not pass to the next one.
    w.pending_master.reset();
    w.continue_list = false;
    if (opened) {
      w.close_insertion(body);
      body += "</text:section>\n";
    }
  }
  w.close_insertion(body);

  std::string tracked;
  // Also written without regions when tracking is switched on, so that the setting is kept.
  if (!w.changed_regions.empty() || document.settings.track_changes) {
    tracked = "<text:tracked-changes text:track-changes=\"";
    tracked += document.settings.track_changes ? "true" : "false";
    tracked += "\">";
    for (const std::string& r : w.changed_regions) tracked += r;
    tracked += "</text:tracked-changes>\n";
  }
  // The regions come before the text that refers to them, although they are gathered while that
  // text is written.
  c.text = tracked + body;

  std::string& a = c.automatic_styles;
  for (const auto& [name, props] : w.text_styles)
    a += "<style:style style:name=\"" + name + "\" style:family=\"text\"><style:text-properties" + props + "/></style:style>";
  for (const auto& [name, props] : w.frame_styles)
    a += "<style:style style:name=\"" + name + "\" style:family=\"graphic\"><style:graphic-properties" + props +
         "/></style:style>";
  for (const ParagraphStyleEntry& e : w.paragraph_styles) {
    a += "<style:style style:name=\"" + e.name + "\" style:family=\"paragraph\" style:parent-style-name=\"" + e.parent + "\"";
    if (!e.master.empty()) a += " style:master-page-name=\"" + escape_odt_text(e.master) + "\"";
    a += "><style:paragraph-properties" + e.properties + "/></style:style>";
  }
  static constexpr std::array<std::string_view, 3> kBullets{"\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA"};
  for (std::size_t k = 0; k < w.list_styles.size(); ++k) {
    a += "<text:list-style style:name=\"L" + num(k + 1) + "\">";
    for (std::size_t level = 1; level <= 9; ++level) {
      // Each level moves in by 36 points and the label hangs 18 points to the left: level 2 has
      // its text at 72 and its label at 54.
      const std::string indent = format_odt_points(static_cast<float>(level) * 36.0f);
      const std::string props =
          "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
          "<style:list-level-label-alignment text:label-followed-by=\"listtab\" text:list-tab-stop-position=\"" +
          indent + "\" fo:text-indent=\"-18pt\" fo:margin-left=\"" + indent + "\"/></style:list-level-properties>";
      const ListLevelStyle& style = w.list_styles[k][level - 1];
      if (style.ordered) {
        a += "<text:list-level-style-number text:level=\"" + num(level) + "\" style:num-suffix=\".\" style:num-format=\"" +
             std::string(odt_num_format(style.format, level - 1)) + "\"";
        // 1 is the default start, so it is not written out.
        if (style.start != 1) a += " text:start-value=\"" + num(style.start) + "\"";
        a += ">" + props + "</text:list-level-style-number>";
      } else {
        // The three bullet signs repeat, so level 4 uses the first one again.
        a += "<text:list-level-style-bullet text:level=\"" + num(level) + "\" text:bullet-char=\"" +
             std::string(kBullets[(level - 1) % 3]) + "\">" + props + "</text:list-level-style-bullet>";
      }
    }
    a += "</text:list-style>";
  }
  for (std::size_t i = 0; i < w.table_columns.size(); ++i) {
    const std::string n = num(i + 1);
    // The table's width is the sum of its columns, which keeps the two statements in agreement.
    float sum = 0;
    for (float x : w.table_columns[i]) sum += x;
    a += "<style:style style:name=\"Table" + n + "\" style:family=\"table\"";
    const auto& m = w.table_masters[i];
    // The table carries the page switch itself when it is the first block of its section.
    if (m && !m->name.empty()) a += " style:master-page-name=\"" + escape_odt_text(m->name) + "\"";
    a += "><style:table-properties style:width=\"" + format_odt_points(sum) + "\" table:align=\"margins\"";
    if (m && m->page_number) a += " style:page-number=\"" + num(*m->page_number) + "\"";
    a += "/></style:style>";
    for (std::size_t j = 0; j < w.table_columns[i].size(); ++j)
      a += "<style:style style:name=\"Table" + n + ".C" + num(j + 1) +
           "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
           format_odt_points(w.table_columns[i][j]) + "\"/></style:style>";
  }
  for (std::size_t k = 0; k < w.cell_styles.size(); ++k) {
    a += "<style:style style:name=\"Cell" + num(k + 1) +
         "\" style:family=\"table-cell\"><style:table-cell-properties fo:padding=\"4pt\" fo:border=\"0.5pt solid #000000\"";
    if (w.cell_styles[k]) a += " fo:background-color=\"#" + lower_hex(*w.cell_styles[k]) + "\"";
    a += "/></style:style>";
  }
  // These are complete style elements already, built when the sections were opened.
  for (const std::string& s : w.section_styles) a += s;
  return c;
}

// " fo:text-align=..." for the alignment the document's style of a kind
// gives, empty when it gives none.
std::string kind_align_attr(const word::Document& document, FlowParagraphKind kind, std::uint8_t level = 0) {
  const auto align = kind_style_align(document, kind, level);
  if (!align) return {};
  // Left alignment adds nothing either, as it falls to the default case.
  switch (*align) {
    case Align::Center: return " fo:text-align=\"center\"";
    case Align::Right: return " fo:text-align=\"end\"";
    case Align::Justify:
    case Align::Distribute: return " fo:text-align=\"justify\"";
    default: return {};
  }
}

// Writes the named styles that paragraph_style uses as parents, so names have to be changed in
// both places. Some take their alignment from the document; the sizes, colours and margins are
// fixed here.
std::string common_styles(const word::Document& document) {
  const auto& font = document.styles->default_chr.font;
  // A missing or empty default font is replaced by a fixed family, since the attribute needs a
  // name.
  const std::string family = font && !font->empty() ? *font : std::string("Aptos");
  std::string s =
      "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-bottom=\"8pt\"/>"
      "<style:text-properties fo:font-family=\"'" +
      escape_odt_text(family) + "'\" fo:font-size=\"12pt\"/></style:default-style>";
  s += "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>";
  s += "<style:style style:name=\"Heading\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
       "style:class=\"text\"><style:paragraph-properties fo:margin-top=\"12pt\" fo:margin-bottom=\"4pt\" "
       "fo:keep-with-next=\"always\"/><style:text-properties fo:color=\"#0f4761\"/></style:style>";
  // Indexed by level - 1: heading 1 has 20 points and heading 6 has 11.
  static constexpr std::array<float, 6> kSizes{20, 16, 14, 12, 12, 11};
  for (int level = 1; level <= 6; ++level) {
    const std::string l = num(static_cast<std::uint64_t>(level));
    // The internal name spells the space as _20_ and the display name holds the readable form. The
    // reader recognises headings by either one.
    s += "<style:style style:name=\"Heading_20_" + l + "\" style:display-name=\"Heading " + l +
         "\" style:family=\"paragraph\" style:parent-style-name=\"Heading\" style:next-style-name=\"Standard\" "
         "style:default-outline-level=\"" +
         l + "\" style:class=\"text\">";
    if (const std::string align = kind_align_attr(document, FlowParagraphKind::Heading, static_cast<std::uint8_t>(level));
        !align.empty())
      s += "<style:paragraph-properties" + align + "/>";
    s += "<style:text-properties fo:font-size=\"" + format_odt_points(kSizes[level - 1]) + "\"/></style:style>";
  }
  s += "<style:style style:name=\"Title\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
       "style:class=\"chapter\">";
  if (const std::string align = kind_align_attr(document, FlowParagraphKind::Title); !align.empty())
    s += "<style:paragraph-properties" + align + "/>";
  s += "<style:text-properties fo:font-size=\"28pt\"/></style:style>";
  s += "<style:style style:name=\"Quotations\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
       "style:class=\"html\"><style:paragraph-properties fo:margin-left=\"36pt\" fo:margin-right=\"36pt\"" +
       kind_align_attr(document, FlowParagraphKind::Quote) + "/>"
       "<style:text-properties fo:font-style=\"italic\" fo:color=\"#404040\"/></style:style>";
  s += "<style:style style:name=\"Preformatted_20_Text\" style:display-name=\"Preformatted Text\" "
       "style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:class=\"html\">"
       "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"0pt\"" +
       kind_align_attr(document, FlowParagraphKind::Code) + "/><style:text-properties "
       "fo:font-family=\"'" +
       std::string(kCodeFont) +
       "'\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\" fo:font-size=\"10pt\"/></style:style>";
  return s;
}

// Names the layouts pm1, pm2 and so on by position; it has to be given the same list as
// master_pages, which refers to them by the same count.
std::string page_layouts(const std::vector<Master>& masters) {
  std::string s;
  for (std::size_t i = 0; i < masters.size(); ++i) {
    const SectionProps& p = masters[i].section;
    s += "<style:page-layout style:name=\"pm" + num(i + 1) + "\"><style:page-layout-properties fo:page-width=\"" +
         format_odt_points(p.page_w) + "\" fo:page-height=\"" + format_odt_points(p.page_h) + "\" fo:margin-top=\"" +
         format_odt_points(p.margin_top) + "\" fo:margin-bottom=\"" + format_odt_points(p.margin_bottom) +
         "\" fo:margin-left=\"" + format_odt_points(p.margin_left) + "\" fo:margin-right=\"" +
         format_odt_points(p.margin_right) + "\" style:print-orientation=\"" +
         (p.page_w > p.page_h ? "landscape" : "portrait") + "\">";
    // A single column is the default and is left out.
    if (p.columns.count >= 2) s += section_columns_text(p);
    s += "</style:page-layout-properties></style:page-layout>";
  }
  return s;
}

std::string master_pages(const std::vector<Master>& masters) {
  std::string s;
  for (std::size_t i = 0; i < masters.size(); ++i)
    s += "<style:master-page style:name=\"" + escape_odt_text(masters[i].name) + "\" style:page-layout-name=\"pm" +
         num(i + 1) + "\"/>";
  return s;
}

std::string meta_inner(const FlowDocument& flow) {
  std::string s = "<meta:generator>Pennavelo</meta:generator>";
  if (!flow.title.empty()) s += "<dc:title>" + escape_odt_text(flow.title) + "</dc:title>";
  if (!flow.subject.empty()) s += "<dc:subject>" + escape_odt_text(flow.subject) + "</dc:subject>";
  if (!flow.description.empty()) s += "<dc:description>" + escape_odt_text(flow.description) + "</dc:description>";
  if (!flow.author.empty()) {
    const std::string a = escape_odt_text(flow.author);
    s += "<meta:initial-creator>" + a + "</meta:initial-creator><dc:creator>" + a + "</dc:creator>";
  }
  // Keywords are split at semicolons and commas, and blank pieces are dropped: "a; b,,c" gives a,
  // b and c. When no separator is left, j is the length, and the next i lies past the end and
  // stops the loop.
  std::size_t i = 0;
  const std::string_view k = flow.keywords;
  while (i <= k.size()) {
    std::size_t j = k.find_first_of(";,", i);
    if (j == std::string_view::npos) j = k.size();
    const std::string_view piece = word::trim_whitespace(k.substr(i, j - i));
    if (!piece.empty()) s += "<meta:keyword>" + escape_odt_text(piece) + "</meta:keyword>";
    i = j + 1;
  }
  if (!flow.created.empty()) {
    // Creation dates are written without the zone letter, so a trailing Z is removed.
    std::string_view c = flow.created;
    while (c.ends_with('Z')) c.remove_suffix(1);
    s += "<meta:creation-date>" + escape_odt_text(c) + "</meta:creation-date>";
  }
  return s;
}

// What the two output forms have in common; they differ in how they wrap it and in where the
// picture bytes go.
struct Written {
  Content content;
  std::string styles_inner;
  std::string meta;
  std::vector<Picture> pictures;
};

// Converts the document to its flow, runs the writer once and gathers the parts. `flow` has to
// stay alive until the body is written, since the writer holds pointers to its comments.
Written write_all(const word::Document& document, bool flat) {
  const FlowDocument flow = flow_from_document(document, FlowKeep{true, true, false});
  Writer w;
  w.flat = flat;
  w.neutral_change_dates = document.settings.remove_date_time;
  // If two comments share an id, the first one is kept.
  for (const FlowComment& c : flow.comments) w.comments.emplace(c.id, &c);
  Written out;
  out.content = write_content(flow, document, w);
  out.styles_inner = common_styles(document);
  out.meta = meta_inner(flow);
  // The pictures are taken after write_content, which fills the list.
  out.pictures = std::move(w.pictures);
  return out;
}

}  // namespace

// Builds the XML parts as strings, lists them in the manifest and packs them with the pictures. A
// failure to pack comes back as an error text with its detail.
std::expected<std::string, std::string> write_odt(const word::Document& document) {
  Written w = write_all(document, false);
  std::string content = document_start("office:document-content");
  content += "><office:automatic-styles>" + w.content.automatic_styles +
             "</office:automatic-styles><office:body><office:text>\n" + w.content.text +
             "</office:text></office:body></office:document-content>\n";
  // Page layouts are automatic styles too, but they belong beside the master pages that refer to
  // them, so they go into styles.xml and not into content.xml.
  std::string styles = document_start("office:document-styles");
  styles += "><office:styles>" + w.styles_inner + "</office:styles><office:automatic-styles>" +
            page_layouts(w.content.masters) + "</office:automatic-styles><office:master-styles>" +
            master_pages(w.content.masters) + "</office:master-styles></office:document-styles>\n";
  std::string meta = document_start("office:document-meta");
  meta += "><office:meta>" + w.meta + "</office:meta></office:document-meta>\n";
  std::string manifest;
  manifest += kXmlHead;
  manifest +=
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"";
  manifest += kOdtTextMediaType;
  manifest +=
      "\"/>\n"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
      "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n";
  // Each picture needs a manifest entry under the very path that the body links to and the archive
  // uses.
  for (const Picture& p : w.pictures)
    manifest += "<manifest:file-entry manifest:full-path=\"" + escape_odt_text(p.path) + "\" manifest:media-type=\"" +
                p.mime + "\"/>\n";
  manifest += "</manifest:manifest>\n";

  std::vector<ZipWriteEntry> entries;
  // ODF wants the mimetype entry first and uncompressed, so that the type can be recognised from
  // the first bytes of the package. Do not put an entry before it.
  entries.push_back(ZipWriteEntry{.name = "mimetype", .bytes = kOdtTextMediaType, .store = true});
  entries.push_back(ZipWriteEntry{.name = "META-INF/manifest.xml", .bytes = manifest});
  entries.push_back(ZipWriteEntry{.name = "content.xml", .bytes = content});
  entries.push_back(ZipWriteEntry{.name = "styles.xml", .bytes = styles});
  entries.push_back(ZipWriteEntry{.name = "meta.xml", .bytes = meta});
  // Stands in for a picture without data and has to outlive the loop, because the entries hold
  // views of the bytes rather than copies.
  static const std::vector<std::uint8_t> kEmpty;
  for (const Picture& p : w.pictures) {
    const std::vector<std::uint8_t>& data = p.data ? *p.data : kEmpty;
    // Pictures are stored as they are, without another round of compression.
    entries.push_back(ZipWriteEntry{.name = p.path,
                                    .bytes = std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                    .store = true});
  }
  // The strings and pictures the entries point at are still alive here. A default timestamp is
  // passed, so the time of saving does not enter the archive this way.
  auto archive = write_zip_archive(entries, ZipTimestamp{});
  if (!archive) return std::unexpected("ODT: " + archive.error().detail);
  return std::move(*archive);
}

// Puts the same pieces into one XML document. Page layouts and the body's styles share a single
// automatic-styles element here, and the pictures are already inside the text. Nothing is packed,
// so this function returns no error of its own.
std::expected<std::string, std::string> write_flat_odt(const word::Document& document) {
  Written w = write_all(document, true);
  std::string out = document_start("office:document");
  // The root carries the media type as an attribute, since there is no package with a mimetype
  // entry. The start tag left open by document_start is closed after it.
  out += " office:mimetype=\"";
  out += kOdtTextMediaType;
  out += "\"><office:meta>" + w.meta +
         "</office:meta>\n<office:styles>" + w.styles_inner + "</office:styles>\n<office:automatic-styles>" +
         page_layouts(w.content.masters) + w.content.automatic_styles +
         "</office:automatic-styles>\n<office:master-styles>" + master_pages(w.content.masters) +
         "</office:master-styles>\n<office:body><office:text>\n" + w.content.text +
         "</office:text></office:body></office:document>\n";
  return out;
}

}  // namespace tavix::formats
