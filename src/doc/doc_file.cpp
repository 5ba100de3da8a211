// The own document file: the composite document's pages and blocks around
// the workbook, in the workbook JSON form's reader and writer.
//
// Everything is read straight from the text in one pass, with the record
// descriptions of the workbook form (json_codec.h). Two block records are
// accepted in more than one form, tried in a fixed order: a paragraph (a
// bare string, or the full object) and a workbook block (the full object,
// or the single-sheet object of older files). Their value is first read
// over for its syntax, then matched form by form on its own bytes; when no
// form fits, the block fails with one "data did not match" message,
// whatever the inner fault was.
//
// Text is written in the full forms only, every key in stored order, an
// absent value as null; only a paragraph's look, when it is the default one,
// and the members of a source that carry nothing are left out. Pictures are stored as their bytes in base64 and never
// opened here; a Word block as its DOCX package, opened once when read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files/files.h"
#include "common/text/utf8.h"
#include "common/json/base64.h"
#include "common/json/json_codec.h"
#include "sheet/model/json_records_cells.h"
#include "sheet/model/json_workbook.h"
#include "src/doc/document.h"
#include "src/doc/word_blocks.h"

namespace tavix {

namespace doc_file {

// A run of equal character formats.
using Run = std::pair<uint64_t, doc::CharFmt>;

// The full form of a paragraph.
struct StoredPara {
  std::string text;
  std::vector<Run> runs;
  doc::ParaStyle kind = doc::ParaStyle::Normal;
  doc::ParaAlign align = doc::ParaAlign::Left;
  uint8_t indent = 0;
  std::optional<doc::ParaFmt> look;
};

// The single-sheet form of a workbook block.
struct SingleBook {
  std::string name;
  uint32_t rows = 0;
  uint32_t cols = 0;
  doc::BlockWrap wrap = doc::BlockWrap::Inline;
};

// The root of the file as read.
struct FileIn {
  std::vector<doc::Page> pages;
  uint64_t active_page = 0;
  Workbook workbook;
  std::vector<doc::DocBlock> blocks;
};

// Picture and Word bytes: standard base64, read leniently; a character out
// of the alphabet fails the record with the document's own message.
struct DocBytesCodec {
  static bool read(JsonReader& r, std::vector<uint8_t>& bytes) {
    if (r.peek() != JsonToken::String) return r.fail_invalid_type("a string");
    std::string_view text;
    if (!r.read_string(text)) return false;
    std::optional<std::vector<uint8_t>> decoded = bytes_from_base64(text);
    if (!decoded) return r.fail_value("base64 non valido");
    bytes = std::move(*decoded);
    return true;
  }
  static void write(JsonWriter& w, const std::vector<uint8_t>& bytes) { w.bytes(bytes); }
};

// A Word block is stored as its DOCX package: the bytes it was read from
// while it is unchanged, else its document written; read, the package is
// opened once into the block's document.
struct WordBlockCodec {
  static bool read(JsonReader& r, doc::WordBlock& block) {
    std::vector<uint8_t> bytes;
    if (!DocBytesCodec::read(r, bytes)) return false;
    doc::WordBlock read = doc::word_block_from_docx(std::move(bytes), block.page);
    block.read = std::move(read.read);
    block.original = std::move(read.original);
    block.unreadable = std::move(read.unreadable);
    ++block.read_version;
    return true;
  }
  static void write(JsonWriter& w, const doc::WordBlock& block) {
    std::expected<std::vector<uint8_t>, DocxError> bytes = doc::word_block_docx(block);
    DocBytesCodec::write(w, bytes ? *bytes : std::vector<uint8_t>{});
  }
};

// A figure colour: red, green and blue, three integers 0-255; the model
// packs them as 0xRRGGBB.
struct RgbCodec {
  static bool read(JsonReader& r, doc::Colour& c) {
    std::array<uint8_t, 3> rgb{};
    if (!JsonCodec<std::array<uint8_t, 3>>::read(r, rgb)) return false;
    c = (doc::Colour{rgb[0]} << 16) | (doc::Colour{rgb[1]} << 8) | rgb[2];
    return true;
  }
  static void write(JsonWriter& w, doc::Colour c) {
    const std::array<uint8_t, 3> rgb = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    JsonCodec<std::array<uint8_t, 3>>::write(w, rgb);
  }
};

// The workbook under the root's key, in its own form.
struct WorkbookCodec {
  static bool read(JsonReader& r, Workbook& wb) { return read_workbook_value(r, wb); }
  static void write(JsonWriter&, const Workbook&) {}  // the root writer writes it
};

}  // namespace doc_file

// --- records

template <>
struct JsonRecord<doc::CharFmt> : JsonFields<"CharFmt"> {
  static void fields(auto& v, auto& r) {
    v("bold", r.bold, P::Defaulted);
    v("italic", r.italic, P::Defaulted);
    v("underline", r.underline, P::Defaulted);
    v("strike", r.strike, P::Defaulted);
    v("color", r.color, P::NullableDefaulted);
    v("highlight", r.highlight, P::NullableDefaulted);
    v("size", r.size, P::NullableDefaulted);
    v("font", r.font, P::NullableDefaulted);
    v("sup", r.sup, P::Defaulted);
    v("sub", r.sub, P::Defaulted);
  }
};

template <>
struct JsonRecord<doc::ParaFmt> : JsonFields<"ParaFmt"> {
  static void fields(auto& v, auto& r) {
    v("line", r.line, P::Defaulted);
    v("shade", r.shade, P::NullableDefaulted);
    v("border", r.border, P::Defaulted);
  }
};

template <>
struct JsonRecord<doc_file::StoredPara> : JsonFields<"ParaRepr"> {
  static void fields(auto& v, auto& r) {
    v("text", r.text);
    v("runs", r.runs, P::Defaulted);
    v("kind", r.kind, P::Defaulted);
    v("align", r.align, P::Defaulted);
    v("indent", r.indent, P::Defaulted);
    v("look", r.look, P::OmitAbsent);
  }
};

// A source writes only the keys that carry something.
template <>
struct JsonRecord<doc::Source> : JsonFields<"Source"> {
  static void fields(auto& v, auto& r) {
    v("kind", r.kind);
    v("server", r.server, P::OmitDefault);
    v("port", r.port, P::OmitDefault);
    v("database", r.database, P::OmitDefault);
    v("file", r.file, P::OmitDefault);
    v("user", r.user, P::OmitDefault);
    v("windows_auth", r.windows_auth, P::OmitDefault);
    v("trust_server_certificate", r.trust_server_certificate, P::OmitDefault);
    v("table", r.table, P::OmitDefault);
    v("query", r.query, P::OmitDefault);
  }
};

template <>
struct JsonRecord<doc::SheetView> : JsonFields<"SheetView"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("rows", r.rows);
    v("cols", r.cols);
    v("controls", r.controls, P::Defaulted);
    v("query", r.query, P::NullableDefaulted);
    v("source", r.source, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<doc::WorkbookBlock> : JsonFields<"BookRepr"> {
  static void fields(auto& v, auto& r) {
    v("title", r.title);
    v("sheets", r.sheets);
    v("active", r.active, P::Defaulted);
    v("wrap", r.wrap, P::Defaulted);
  }
};

template <>
struct JsonRecord<doc_file::SingleBook> : JsonFields<"BookRepr"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("rows", r.rows);
    v("cols", r.cols);
    v("wrap", r.wrap, P::Defaulted);
  }
};

template <>
struct JsonRecord<doc::ControlList> : JsonFields<"variant ControlKind::List"> {
  static void fields(auto& v, auto& r) {
    v("items", r.items);
    v("ids", r.ids, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<doc::ControlDate> : JsonFields<"variant ControlKind::Date"> {
  static void fields(auto& v, auto& r) {
    v("time", r.time);
  }
};

template <>
struct JsonRecord<doc::ControlSpin> : JsonFields<"variant ControlKind::Spin"> {
  static void fields(auto& v, auto& r) {
    v("min", r.min);
    v("max", r.max);
    v("step", r.step);
  }
};

template <>
struct JsonRecord<doc::CellControl> : JsonFields<"CellControl"> {
  static void fields(auto& v, auto& r) {
    v("range", r.range);
    v("kind", r.kind);
  }
};

template <>
struct JsonRecord<doc::FigImage> : JsonFields<"variant FigKind::Image"> {
  static void fields(auto& v, auto& r) {
    v("data", r.data, P::Required, doc_file::DocBytesCodec{});
    v("mime", r.mime);
  }
};

template <>
struct JsonRecord<doc::FigShape> : JsonFields<"variant FigKind::Shape"> {
  static void fields(auto& v, auto& r) {
    v("kind", r.kind);
    v("fill", r.fill, P::Required, doc_file::RgbCodec{});
    v("line", r.line, P::Required, doc_file::RgbCodec{});
    v("text", r.text);
  }
};

template <>
struct JsonRecord<doc::FigIcon> : JsonFields<"variant FigKind::Icon"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("color", r.color, P::Required, doc_file::RgbCodec{});
  }
};

template <>
struct JsonRecord<doc::Figure> : JsonFields<"Figure"> {
  static void fields(auto& v, auto& r) {
    v("kind", r.kind);
    v("width", r.width);
    v("height", r.height);
    v("align", r.align, P::Defaulted);
    v("shade", r.shade, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<doc::WordBlock> : JsonFields<"WordBlock"> {
  static void fields(auto& v, auto& r) {
    v("docx", r, P::Required, doc_file::WordBlockCodec{});
    v("page", r.page, P::Defaulted);
  }
};

template <>
struct JsonRecord<doc::Page> : JsonFields<"Page"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("blocks", r.blocks);
  }
};

template <>
struct JsonRecord<doc_file::FileIn> : JsonFields<"FileIn"> {
  static void fields(auto& v, auto& r) {
    v("pages", r.pages, P::Defaulted);
    v("active_page", r.active_page, P::Defaulted);
    v("workbook", r.workbook, P::Required, doc_file::WorkbookCodec{});
    v("blocks", r.blocks, P::Defaulted);
  }
};

// --- enumerations with data

namespace doc_file {

// An enumeration whose variants hold data: its one-key object is open after
// the key; the variant's record T follows, then the closing brace. `out`
// (a variant holding T) is set only when all of it read.
template <class T, class Out>
bool read_variant_data(JsonReader& r, Out& out) {
  T value = json_default<T>();
  if (!JsonCodec<T>::read(r, value) || !r.end_variant()) return false;
  out = std::move(value);
  return true;
}

template <class T>
void write_variant(JsonWriter& w, std::string_view name, const T& value) {
  w.begin_object();
  w.key(name);
  JsonCodec<T>::write(w, value);
  w.end_object();
}

constexpr std::string_view kUnitNotStruct = "invalid type: unit variant, expected struct variant";
constexpr std::string_view kUnitNotNewtype = "invalid type: unit variant, expected newtype variant";

}  // namespace doc_file

template <>
struct JsonCodec<doc::ControlKind> {
  static constexpr std::array<std::string_view, 4> names = {"List", "Date", "Check", "Spin"};
  static bool read(JsonReader& r, doc::ControlKind& kind) {
    std::size_t index = 0;
    bool object = false;
    if (!read_variant_name(r, names, index, object)) return false;
    if (!object) {
      if (index != 2) return r.fail_value(doc_file::kUnitNotStruct);
      kind = doc::ControlCheck{};
      return true;
    }
    switch (index) {
      case 0: return doc_file::read_variant_data<doc::ControlList>(r, kind);
      case 1: return doc_file::read_variant_data<doc::ControlDate>(r, kind);
      case 2:
        if (!read_unit_variant_data(r)) return false;
        kind = doc::ControlCheck{};
        return true;
      default: return doc_file::read_variant_data<doc::ControlSpin>(r, kind);
    }
  }
  static void write(JsonWriter& w, const doc::ControlKind& kind) {
    if (const auto* list = std::get_if<doc::ControlList>(&kind)) return doc_file::write_variant(w, "List", *list);
    if (const auto* date = std::get_if<doc::ControlDate>(&kind)) return doc_file::write_variant(w, "Date", *date);
    if (const auto* spin = std::get_if<doc::ControlSpin>(&kind)) return doc_file::write_variant(w, "Spin", *spin);
    w.string("Check");
  }
};

template <>
struct JsonCodec<doc::FigKind> {
  static constexpr std::array<std::string_view, 3> names = {"Image", "Shape", "Icon"};
  static bool read(JsonReader& r, doc::FigKind& kind) {
    std::size_t index = 0;
    bool object = false;
    if (!read_variant_name(r, names, index, object)) return false;
    if (!object) return r.fail_value(doc_file::kUnitNotStruct);
    switch (index) {
      case 0: return doc_file::read_variant_data<doc::FigImage>(r, kind);
      case 1: return doc_file::read_variant_data<doc::FigShape>(r, kind);
      default: return doc_file::read_variant_data<doc::FigIcon>(r, kind);
    }
  }
  static void write(JsonWriter& w, const doc::FigKind& kind) {
    if (const auto* image = std::get_if<doc::FigImage>(&kind)) return doc_file::write_variant(w, "Image", *image);
    if (const auto* shape = std::get_if<doc::FigShape>(&kind)) return doc_file::write_variant(w, "Shape", *shape);
    doc_file::write_variant(w, "Icon", std::get<doc::FigIcon>(kind));
  }
};

// --- paragraphs and workbook blocks

namespace doc_file {

// The runs of a paragraph: one per stretch of equal formats, over exactly
// the characters of the text (a short format list counts as padded with its
// last format).
std::vector<Run> runs_of(const doc::TextBlock& t) {
  std::vector<Run> runs;
  const std::size_t n = t.char_count();
  const doc::CharFmt plain{};
  for (std::size_t i = 0; i < n; ++i) {
    const doc::CharFmt& f =
        i < t.formats.size() ? t.formats[i] : (t.formats.empty() ? plain : t.formats.back());
    if (!runs.empty() && runs.back().second == f) {
      ++runs.back().first;
    } else {
      runs.emplace_back(1, f);
    }
  }
  return runs;
}

// The full form of a paragraph; its look only when it is not the default.
void write_paragraph(JsonWriter& w, const doc::TextBlock& t) {
  const doc::ParaFmt look = t.para_fmt();
  JsonCodec<StoredPara>::write(w, StoredPara{t.text, runs_of(t), t.kind, t.align, t.indent,
                                             look == doc::ParaFmt{} ? std::nullopt : std::optional(look)});
}

// The paragraph of a full form: its runs spread over the characters, the
// format list then padded with its last format or cut to the text.
doc::TextBlock paragraph_from(StoredPara&& p) {
  doc::TextBlock t;
  t.text = std::move(p.text);
  const std::size_t n = t.char_count();
  t.formats.reserve(n);
  for (const Run& run : p.runs) {
    // A count beyond the text only fills the text: a huge number is no
    // reason to allocate.
    const std::size_t room = n - t.formats.size();
    const std::size_t take = run.first < room ? std::size_t(run.first) : room;
    t.formats.insert(t.formats.end(), take, run.second);
  }
  t.fill_formats();
  t.kind = p.kind;
  t.align = p.align;
  t.indent = p.indent;
  if (p.look) t.set_para_fmt(*p.look);
  return t;
}

// Matches a value buffered out of the file against a record form: the value
// must be an object, and all of it must read.
template <class T>
bool match_object_form(std::string_view value, T& out) {
  JsonReader sub(value);
  if (sub.peek() != JsonToken::Object) return false;
  out = json_default<T>();
  return JsonCodec<T>::read(sub, out) && sub.at_end();
}

// Reads over the next value and returns its bytes; false on a syntax fault.
bool buffer_value(JsonReader& r, std::string_view& value) {
  r.peek();
  const std::size_t start = r.offset();
  if (!r.skip_value()) return false;
  value = r.input().substr(start, r.offset() - start);
  return true;
}

bool read_paragraph(JsonReader& r, doc::TextBlock& out) {
  std::string_view value;
  if (!buffer_value(r, value)) return false;
  JsonReader sub(value);
  if (sub.peek() == JsonToken::String) {
    std::string_view text;
    if (sub.read_string(text)) {
      out = doc::TextBlock::paragraph(text);
      return true;
    }
  } else {
    StoredPara p;
    if (match_object_form(value, p)) {
      out = paragraph_from(std::move(p));
      return true;
    }
  }
  return r.fail_value("data did not match any variant of untagged enum ParaRepr");
}

bool read_workbook_block(JsonReader& r, doc::WorkbookBlock& out) {
  std::string_view value;
  if (!buffer_value(r, value)) return false;
  doc::WorkbookBlock full;
  if (match_object_form(value, full)) {
    if (full.sheets.empty()) full.sheets.push_back(doc::SheetView{"Foglio1", 5, 4, {}, std::nullopt});
    full.active = std::min<std::size_t>(full.active, full.sheets.size() - 1);
    out = std::move(full);
    return true;
  }
  SingleBook single;
  if (match_object_form(value, single)) {
    out = doc::WorkbookBlock{single.name, {doc::SheetView{single.name, single.rows, single.cols, {}, std::nullopt}}, 0,
                             single.wrap};
    return true;
  }
  return r.fail_value("data did not match any variant of untagged enum BookRepr");
}

}  // namespace doc_file

template <>
struct JsonCodec<doc::DocBlock> {
  static constexpr std::array<std::string_view, 5> names = {"Text", "Sheet", "PageBreak", "Figure", "Word"};
  static bool read(JsonReader& r, doc::DocBlock& block) {
    std::size_t index = 0;
    bool object = false;
    if (!read_variant_name(r, names, index, object)) return false;
    const auto kind = static_cast<doc::DocBlock::Kind>(index);
    if (!object) {
      if (kind != doc::DocBlock::Kind::PageBreak) return r.fail_value(doc_file::kUnitNotNewtype);
      block.data = doc::PageBreak{};
      return true;
    }
    switch (kind) {
      case doc::DocBlock::Kind::Text: {
        doc::TextBlock t;
        if (!doc_file::read_paragraph(r, t) || !r.end_variant()) return false;
        block.data = std::move(t);
        return true;
      }
      case doc::DocBlock::Kind::Sheet: {
        doc::WorkbookBlock b;
        if (!doc_file::read_workbook_block(r, b) || !r.end_variant()) return false;
        block.data = std::move(b);
        return true;
      }
      case doc::DocBlock::Kind::PageBreak:
        if (!read_unit_variant_data(r)) return false;
        block.data = doc::PageBreak{};
        return true;
      case doc::DocBlock::Kind::Figure: return doc_file::read_variant_data<doc::Figure>(r, block.data);
      case doc::DocBlock::Kind::Word: return doc_file::read_variant_data<doc::WordBlock>(r, block.data);
    }
    return false;
  }
  static void write(JsonWriter& w, const doc::DocBlock& block) {
    switch (block.kind()) {
      case doc::DocBlock::Kind::Text:
        w.begin_object();
        w.key("Text");
        doc_file::write_paragraph(w, *block.text());
        w.end_object();
        return;
      case doc::DocBlock::Kind::Sheet: return doc_file::write_variant(w, "Sheet", *block.sheet());
      case doc::DocBlock::Kind::PageBreak: return w.string("PageBreak");
      case doc::DocBlock::Kind::Figure: return doc_file::write_variant(w, "Figure", std::get<doc::Figure>(block.data));
      case doc::DocBlock::Kind::Word: return doc_file::write_variant(w, "Word", std::get<doc::WordBlock>(block.data));
    }
  }
};

// --- the document

namespace doc {

namespace {

void write_page(JsonWriter& w, std::string_view name, const std::vector<DocBlock>& blocks) {
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("blocks");
  JsonCodec<std::vector<DocBlock>>::write(w, blocks);
  w.end_object();
}

// The whole document into `w`.
void write_document(JsonWriter& w, const CompositeDocument& doc) {
  const auto& pages = doc.pages;
  const auto& blocks = doc.blocks;
  const std::size_t active_page = doc.active_page;
  w.begin_object();
  w.key("pages");
  w.begin_array();
  // The active page's blocks are written from where they live, not copied
  // into its page first: Word documents and pictures can be large.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    w.element();
    write_page(w, pages[i].name, i == active_page ? blocks : pages[i].blocks);
  }
  w.end_array();
  w.key("active_page");
  w.unsigned_int(active_page);
  write_workbook_field(w, "workbook", doc.workbook());
  w.end_object();
}

}  // namespace

std::expected<std::string, std::string> CompositeDocument::to_json() const {
  JsonWriter w;
  write_document(w, *this);
  if (w.failed()) return std::unexpected(w.error());
  return w.take();
}

std::expected<void, std::string> CompositeDocument::save_json(const std::string& path) const {
  return files::replace_file_written(path, [&](const files::FilePieceSink& put) -> std::expected<void, std::string> {
    JsonWriter w(put);
    write_document(w, *this);
    if (!w.finish()) return std::unexpected(w.error());
    return {};
  });
}

std::expected<CompositeDocument, std::string> CompositeDocument::from_json(std::string_view text) {
  std::expected<doc_file::FileIn, JsonReadError> read = read_json_document<doc_file::FileIn>(text);
  if (!read) return std::unexpected("File non valido: " + read.error().text());
  doc_file::FileIn& in = *read;
  CompositeDocument doc = from_workbook({}, std::move(in.workbook));
  if (!in.pages.empty()) {
    doc.pages = std::move(in.pages);
    doc.active_page = std::size_t(std::min<uint64_t>(in.active_page, doc.pages.size() - 1));
    doc.blocks = std::move(doc.pages[doc.active_page].blocks);
    doc.pages[doc.active_page].blocks.clear();
  } else {
    doc.blocks = std::move(in.blocks);
  }
  if (doc.blocks.empty()) doc.blocks.push_back(DocBlock::paragraph(""));
  return doc;
}

}  // namespace doc

}  // namespace tavix
