/*
 * Turns a whole document into JSON text and back, and supplies the codecs for values whose JSON
 * shape is not a plain record, such as tagged objects, fixed arrays of numbers and maps keyed by
 * names. A read returns false once the reader holds an error, and callers pass that up until
 * document_from_json makes it an error string. For a tagged value, the tag's place in a name list
 * is also the index of the variant alternative, so both directions depend on that order. After a
 * successful read the model is repaired, runs first and then markers, before the caller gets it.
 */
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "common/text/utf8.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {

// Looks the string up by a linear scan and gives its position: with the path segment names,
// "cubic" gives 2. On failure index keeps its old value and the reader holds the error, so a
// caller must test the result before using index.
bool read_tag_name(JsonReader& r, std::span<const std::string_view> names, std::size_t& index) {
  if (r.peek() != JsonToken::String) return r.fail_invalid_type("variant identifier");
  std::string_view s;
  if (!r.read_string(s)) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == s) {
      index = i;
      return true;
    }
  }
  return r.fail_value(json_detail::unknown_variant(s, names));
}

namespace {

using doc_json_detail::HeldKey;

template <class V, std::size_t... I>
bool read_alternative(JsonReader& r, V& out, std::size_t index, std::string_view tag, bool in_array,
                      const std::vector<HeldKey>& held, std::index_sequence<I...>) {
  bool ok = false;
  (
      [&] {
        if (index != I) return;
        std::variant_alternative_t<I, V> alt{};
        ok = read_tagged_member(r, alt, tag, in_array, held);
        // The result is moved out only after a complete read, so a failed one leaves out as it
        // was.
        if (ok) out = std::move(alt);
      }(),
      ...);
  return ok;
}

// The names must stand in the order of the variant's alternatives, because the position found for
// the tag is passed on as the variant index. The in_array and held arguments go through untouched
// to the reading of the chosen alternative.
template <class V>
bool read_tagged_variant(JsonReader& r, V& out, std::string_view tag, std::span<const std::string_view> names,
                         std::string_view what) {
  return read_internally_tagged(r, tag, names, what, [&](std::size_t i, bool in_array, const std::vector<HeldKey>& held) {
    return read_alternative(r, out, i, tag, in_array, held, std::make_index_sequence<std::variant_size_v<V>>{});
  });
}

// The reverse of read_tagged_variant: the active index picks the tag from the same list, so the
// list needs a name for each alternative.
template <class V>
void write_tagged_variant(JsonWriter& w, const V& v, std::string_view tag, std::span<const std::string_view> names) {
  std::visit([&](const auto& alt) { write_tagged_member(w, tag, names[v.index()], alt); }, v);
}

// The three separator stories, each optional in the text (an empty story
// stands for an unset one).
struct SeparatorTexts {
  std::optional<BlockList> separator;
  std::optional<BlockList> continuation_separator;
  std::optional<BlockList> continuation_notice;
};

// Gives a copy of the list, or nullopt for an empty one. Reading undoes this, since an unset story
// leaves the freshly made list in place.
std::optional<BlockList> unless_empty(const BlockList& blocks) {
  if (blocks.empty()) return std::nullopt;
  return blocks;
}

// The one scalar value of a UTF-8 text, if it holds exactly one.
std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const utf8::Decoded d = utf8::decode(s, 0);
  // The first character must fill the whole text. A two-byte "é" decodes with length 2 and passes,
  // while "ab" decodes with length 1 against a size of 2 and is refused, as is a letter followed
  // by a combining accent.
  if (!d.valid || d.length != s.size()) return std::nullopt;
  return d.code;
}

// Reads exactly N numbers in place. Too few always fail with the count found: [1] for N = 2 says
// "invalid length 1". Surplus numbers are either refused by end_array_exact or, with
// surplus_counted, counted for the message. On failure the leading entries of out may already be
// overwritten.
template <class T, std::size_t N>
bool read_numbers(JsonReader& r, std::array<T, N>& out, std::string_view what, bool surplus_counted = false) {
  if (r.peek() != JsonToken::Array) return r.fail_invalid_type(what);
  if (!r.begin_array()) return false;
  for (std::size_t i = 0; i < N; ++i) {
    // A false result means either the end of the array or an error, so failed() is asked first;
    // otherwise a syntax error would be reported as a wrong length.
    if (!r.next_element()) {
      if (r.failed()) return false;
      return r.fail_value("invalid length " + std::to_string(i) + ", expected " + std::string(what));
    }
    if (!JsonCodec<T>::read(r, out[i])) return false;
  }
  if (!surplus_counted) return r.end_array_exact();
  // Too many numbers: the message gives how many there are.
  std::size_t n = N;
  // The surplus values are skipped, not parsed as T, so [1, 2, 3, 4] for N = 2 goes on to report a
  // length of 4 whatever the last two hold.
  while (r.next_element()) {
    ++n;
    if (!r.skip_value()) return false;
  }
  if (r.failed()) return false;
  return n == N || r.fail_value("invalid length " + std::to_string(n) + ", expected " + std::string(what));
}

// A JSON array of the elements in order, each by its own codec.
template <class Seq>
void write_elements(JsonWriter& w, const Seq& v) {
  using T = typename Seq::value_type;
  w.begin_array();
  for (const T& e : v) {
    w.element();
    JsonCodec<T>::write(w, e);
  }
  w.end_array();
}

template <class T, std::size_t N>
void write_numbers(JsonWriter& w, const std::array<T, N>& v) {
  write_elements(w, v);
}

}  // namespace

// Describes the helper struct under the name and keys of the separators themselves. NoteSeparators
// is converted to and from this form by its codec below, so the helper never shows in the JSON.
template <> struct DocRecord<SeparatorTexts> : JsonFields<"NoteSeparators"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("separator", r.separator);
    v("continuationSeparator", r.continuation_separator);
    v("continuationNotice", r.continuation_notice);
  }
};

// Nothing is repaired when the read fails; the error text is returned at once. The steps after a
// good read change the model, so writing the document again need not give the input text back.
std::expected<Document, std::string> document_from_json(std::string_view text) {
  auto doc = read_doc_json<Document>(text);
  if (!doc) return std::unexpected(doc.error().text());
  // A file written by hand or by another program may hold runs past the
  // text, inside a character or empty; the model keeps them sound.
  doc->normalize_all_runs();
  // A marker with no object behind it stands for nothing a writer can put
  // there.
  doc->drop_markers_past_objects();
  // The local holds a different error type from the result, so the document is moved out by hand;
  // returning *doc alone would copy the whole model.
  return std::move(*doc);
}

std::expected<std::string, std::string> document_to_json(const Document& doc) { return write_doc_json(doc); }

}  // namespace tavix::word

namespace tavix {

using namespace word;

// A character is a JSON string holding exactly one scalar value. An empty or longer string is an
// error, and v is then left unchanged.
bool JsonCodec<char32_t>::read(JsonReader& r, char32_t& v) {
  if (r.peek() != JsonToken::String) return r.fail_invalid_type("a character");
  std::string_view s;
  if (!r.read_string(s)) return false;
  if (const auto c = single_char(s)) {
    v = *c;
    return true;
  }
  return fail_string_value(r, s, "a character");
}

// Surrogates and values past 0x10FFFF become U+FFFD, so 0xD800 is written as the replacement
// character and reads back as 0xFFFD.
void JsonCodec<char32_t>::write(JsonWriter& w, char32_t v) {
  // A value that is no Unicode scalar value cannot stand in a text.
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
  std::string s;
  utf8::append(s, v);
  w.string(s);
}

// Handles the two block kinds by hand where other tagged values use read_tagged_variant, because
// the result is a shared block and a paragraph needs an extra step. Index 0 is "para" and the
// other entry of kBlockKinds is "table".
bool JsonCodec<SharedBlock>::read(JsonReader& r, SharedBlock& v) {
  return read_internally_tagged(r, "kind", kBlockKinds, "internally tagged enum Block",
                                [&](std::size_t i, bool in_array, const std::vector<HeldKey>& held) {
                                  if (i == 0) {
                                    Paragraph p;
                                    if (!read_tagged_member(r, p, "kind", in_array, held)) return false;
                                    // Must come before the next line, which moves the paragraph
                                    // into the shared block.
                                    p.intern_props();
                                    v = Block::shared(std::move(p));
                                    return true;
                                  }
                                  Table t;
                                  if (!read_tagged_member(r, t, "kind", in_array, held)) return false;
                                  v = Block::shared(std::move(t));
                                  return true;
                                });
}

void JsonCodec<SharedBlock>::write(JsonWriter& w, const SharedBlock& v) {
  // A null block is written as an empty paragraph, which keeps the list made of valid blocks. It
  // therefore reads back as a real paragraph and not as null.
  if (!v) return write_tagged_member(w, "kind", "para", Paragraph());
  if (const Paragraph* p = v->para()) return write_tagged_member(w, "kind", "para", *p);
  write_tagged_member(w, "kind", "table", *v->table());
}

// Reads into a plain list first and assigns at the end, so a failure leaves the story as it was.
bool JsonCodec<StoryBlocks>::read(JsonReader& r, StoryBlocks& v) {
  BlockList blocks;
  if (!JsonCodec<BlockList>::read(r, blocks)) return false;
  v = std::move(blocks);
  return true;
}

void JsonCodec<StoryBlocks>::write(JsonWriter& w, const StoryBlocks& v) {
  JsonCodec<BlockList>::write(w, static_cast<const BlockList&>(v));
}

// Each run is appended first and then read in place, so after a failure the list holds the runs
// read so far and a partly read last one. The old content is dropped even when the value turns out
// not to be an array.
bool JsonCodec<RunList>::read(JsonReader& r, RunList& v) {
  v.clear();
  if (r.peek() != JsonToken::Array) return r.fail_invalid_type("a sequence");
  if (!r.begin_array()) return false;
  while (r.next_element()) {
    v.push_back(Run{});
    if (!JsonCodec<Run>::read(r, v.back())) return false;
  }
  // The loop also ends on a broken array, and this check tells that apart from the proper end.
  return !r.failed();
}

void JsonCodec<RunList>::write(JsonWriter& w, const RunList& v) {
  w.begin_array();
  for (const Run& run : v) {
    w.element();
    JsonCodec<Run>::write(w, run);
  }
  w.end_array();
}

// The tags come from the names of InlineObject::Kind, so that enumeration and the alternatives of
// the variant must keep the same order.
bool JsonCodec<InlineObject>::read(JsonReader& r, InlineObject& v) {
  return read_tagged_variant(r, v.v, "type", word::EnumNames<InlineObject::Kind>::names,
                             "internally tagged enum InlineObject");
}

void JsonCodec<InlineObject>::write(JsonWriter& w, const InlineObject& v) {
  write_tagged_variant(w, v.v, "type", word::EnumNames<InlineObject::Kind>::names);
}

bool JsonCodec<ControlKind>::read(JsonReader& r, ControlKind& v) {
  return read_tagged_variant(r, v.v, "type", kControlKindNames, "internally tagged enum ControlKind");
}

void JsonCodec<ControlKind>::write(JsonWriter& w, const ControlKind& v) {
  write_tagged_variant(w, v.v, "type", kControlKindNames);
}

bool JsonCodec<GraphicItem>::read(JsonReader& r, GraphicItem& v) {
  return read_tagged_variant(r, v.v, "type", kGraphicItemTypes, "internally tagged enum GraphicItem");
}

void JsonCodec<GraphicItem>::write(JsonWriter& w, const GraphicItem& v) {
  write_tagged_variant(w, v.v, "type", kGraphicItemTypes);
}

bool JsonCodec<TextFill>::read(JsonReader& r, TextFill& v) {
  return read_tagged_variant(r, v.v, "type", kTextFillTypes, "internally tagged enum TextFill");
}

void JsonCodec<TextFill>::write(JsonWriter& w, const TextFill& v) { write_tagged_variant(w, v.v, "type", kTextFillTypes); }

// The tag key of an equation node is "t", not "type" as for the other variants read this way.
bool JsonCodec<MNode>::read(JsonReader& r, MNode& v) {
  return read_tagged_variant(r, v.v, "t", kMNodeTags, "internally tagged enum MNode");
}

void JsonCodec<MNode>::write(JsonWriter& w, const MNode& v) { write_tagged_variant(w, v.v, "t", kMNodeTags); }

// {"move": [x, y]}, {"line": [x, y]}, {"cubic": [x1, y1, x2, y2, x, y]} or
// "close".
bool JsonCodec<PathSeg>::read(JsonReader& r, PathSeg& v) {
  // A string can stand for "close" alone; the other segments need an object with one key, since
  // they carry numbers.
  const JsonToken tok = r.peek();
  std::size_t index = 0;
  if (tok == JsonToken::String) {
    if (!read_tag_name(r, kPathSegNames, index)) return false;
    // Index 3 is "close". A bare "move" is a known name but lacks its coordinates, so it fails
    // here and not as an unknown name.
    if (index != 3) return r.fail_value("invalid type: unit variant, expected tuple variant");
    v.v = PathSeg::Close{};
    return true;
  }
  if (tok != JsonToken::Object) return r.fail_invalid_type("string or map");
  if (!r.begin_object()) return false;
  std::string_view key;
  if (!r.next_key(key)) {
    if (r.failed()) return false;
    return r.fail_value("invalid value: map, expected map with a single key");
  }
  // The size of the list, 4, marks a key that was not found; the loop replaces it on a match.
  index = std::size(kPathSegNames);
  for (std::size_t i = 0; i < std::size(kPathSegNames); ++i) {
    if (kPathSegNames[i] == key) index = i;
  }
  // The error is placed at the end of the key, before the reader moves on to the value.
  if (index == std::size(kPathSegNames)) return r.fail_at(r.key_end(), json_detail::unknown_variant(key, kPathSegNames));
  bool ok = true;
  switch (index) {
    case 0: {
      std::array<float, 2> a{};
      ok = read_numbers(r, a, "tuple variant PathSeg::Move with 2 elements", true);
      // The segment is set even when the numbers were bad; the check of ok after the switch then
      // fails the read, so v must not be used after a false result.
      v.v = PathSeg::Move{a[0], a[1]};
      break;
    }
    case 1: {
      std::array<float, 2> a{};
      ok = read_numbers(r, a, "tuple variant PathSeg::Line with 2 elements", true);
      v.v = PathSeg::Line{a[0], a[1]};
      break;
    }
    case 2: {
      std::array<float, 6> a{};
      ok = read_numbers(r, a, "tuple variant PathSeg::Cubic with 6 elements", true);
      v.v = PathSeg::Cubic{a[0], a[1], a[2], a[3], a[4], a[5]};
      break;
    }
    default: {
      // The object form of "close" is accepted with null or an empty object as its value, though
      // the writer gives the bare string.
      if (r.peek() == JsonToken::Null) {
        ok = r.read_null();
      } else if (r.peek() == JsonToken::Object) {
        std::string_view k;
        ok = r.begin_object() && !r.next_key(k) && !r.failed();
        // Reports a filled object, but only if the reader has no error yet, so that a syntax fault
        // keeps its own message.
        if (!ok && !r.failed()) return r.fail_value("invalid type: map, expected unit");
      } else {
        return r.fail_invalid_type("unit");
      }
      v.v = PathSeg::Close{};
    }
  }
  if (!ok) return false;
  // One key is allowed, so {"move": [0, 0], "line": [1, 1]} fails at the second key.
  if (r.next_key(key)) return r.fail_value("invalid value: map, expected map with a single key");
  return !r.failed();
}

void JsonCodec<PathSeg>::write(JsonWriter& w, const PathSeg& v) {
  if (std::holds_alternative<PathSeg::Close>(v.v)) return w.string("close");
  w.begin_object();
  // "close" has already returned, so one of the three tests below matches and gives the key its
  // value. The key needs that value for the object to be well formed.
  w.key(kPathSegNames[v.v.index()]);
  if (const auto* m = std::get_if<PathSeg::Move>(&v.v)) write_numbers(w, std::array<float, 2>{m->x, m->y});
  if (const auto* l = std::get_if<PathSeg::Line>(&v.v)) write_numbers(w, std::array<float, 2>{l->x, l->y});
  if (const auto* c = std::get_if<PathSeg::Cubic>(&v.v)) {
    write_numbers(w, std::array<float, 6>{c->x1, c->y1, c->x2, c->y2, c->x, c->y});
  }
  w.end_object();
}

namespace {

// A list whose elements start from `first` (they have no empty value).
template <class T>
bool read_list_from(JsonReader& r, std::vector<T>& v, const T& first) {
  // Works like the run list: old items go first, then a copy of first is appended and read over.
  v.clear();
  if (r.peek() != JsonToken::Array) return r.fail_invalid_type("a sequence");
  if (!r.begin_array()) return false;
  while (r.next_element()) {
    v.push_back(first);
    if (!JsonCodec<T>::read(r, v.back())) return false;
  }
  return !r.failed();
}

template <class T>
void write_list(JsonWriter& w, const std::vector<T>& v) {
  write_elements(w, v);
}

}  // namespace

// The starting segment is a mere placeholder, overwritten by a successful read of the element.
bool JsonCodec<DocPathSegs>::read(JsonReader& r, DocPathSegs& v) { return read_list_from(r, v, PathSeg{PathSeg::Close{}}); }
void JsonCodec<DocPathSegs>::write(JsonWriter& w, const DocPathSegs& v) { write_list(w, v); }

bool JsonCodec<DocGraphicItems>::read(JsonReader& r, DocGraphicItems& v) {
  return read_list_from(r, v, GraphicItem{GraphicItem::Image{}});
}
void JsonCodec<DocGraphicItems>::write(JsonWriter& w, const DocGraphicItems& v) { write_list(w, v); }

// A dash name, or {"custom": [[dash, space], ...]}.
bool JsonCodec<LineDash>::read(JsonReader& r, LineDash& v) {
  static constexpr std::string_view kCustom[] = {"custom"};
  if (r.peek() == JsonToken::Object) {
    std::size_t index = 0;
    bool object = false;
    if (!read_variant_name(r, kCustom, index, object)) return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stops;
    // The closing of the variant comes after the stops and inside the same test, so v is not
    // touched until the whole object has been accepted.
    if (!JsonCodec<decltype(stops)>::read(r, stops) || !r.end_variant()) return false;
    // Resetting the whole value drops stops left from an earlier use; without it the new ones
    // would be added behind them.
    v = LineDash{};
    v.kind = LineDashKind::Custom;
    for (const auto& [dash, space] : stops) v.stops.push_back(DashStop{dash, space});
    return true;
  }
  LineDashKind kind = LineDashKind::Solid;
  if (!JsonCodec<LineDashKind>::read(r, kind)) return false;
  v = LineDash{};
  v.kind = kind;
  return true;
}

void JsonCodec<LineDash>::write(JsonWriter& w, const LineDash& v) {
  // Stops are written for a custom dash and for no other kind. A stop with dash 3 and space 1
  // gives {"custom": [[3, 1]]}.
  if (v.kind != LineDashKind::Custom) return w.string(word::enum_name(v.kind));
  w.begin_object();
  w.key("custom");
  w.begin_array();
  for (const DashStop& s : v.stops) {
    w.element();
    write_numbers(w, std::array<std::uint32_t, 2>{s.dash, s.space});
  }
  w.end_array();
  w.end_object();
}

// Uses the strict form of read_numbers, where a third number is refused by the reader itself and
// not counted. The point changes only when both numbers were read.
bool JsonCodec<WrapPoint>::read(JsonReader& r, WrapPoint& v) {
  std::array<std::int32_t, 2> a{};
  if (!read_numbers(r, a, "an array of length 2")) return false;
  v = WrapPoint{a[0], a[1]};
  return true;
}

void JsonCodec<WrapPoint>::write(JsonWriter& w, const WrapPoint& v) { write_numbers(w, std::array<std::int32_t, 2>{v.x, v.y}); }

bool JsonCodec<Point>::read(JsonReader& r, Point& v) {
  std::array<float, 2> a{};
  if (!read_numbers(r, a, "an array of length 2")) return false;
  v = Point{a[0], a[1]};
  return true;
}

void JsonCodec<Point>::write(JsonWriter& w, const Point& v) { write_numbers(w, std::array<float, 2>{v.x, v.y}); }

// The margins have no object of their own in the JSON: the value is that of sides itself.
bool JsonCodec<PartialMargins>::read(JsonReader& r, PartialMargins& v) {
  return JsonCodec<decltype(v.sides)>::read(r, v.sides);
}

void JsonCodec<PartialMargins>::write(JsonWriter& w, const PartialMargins& v) {
  JsonCodec<decltype(v.sides)>::write(w, v.sides);
}

bool JsonCodec<NoteSeparators>::read(JsonReader& r, NoteSeparators& v) {
  SeparatorTexts t;
  if (!JsonCodec<SeparatorTexts>::read(r, t)) return false;
  // Starting afresh means that a key missing from the text leaves its story at the default,
  // whatever v held before.
  v = NoteSeparators{};
  if (t.separator) v.separator = std::move(*t.separator);
  if (t.continuation_separator) v.continuation_separator = std::move(*t.continuation_separator);
  if (t.continuation_notice) v.continuation_notice = std::move(*t.continuation_notice);
  return true;
}

// Empty stories are passed on as unset, which matches the reader, where unset and missing both
// leave the default. The helper holds copies of the lists.
void JsonCodec<NoteSeparators>::write(JsonWriter& w, const NoteSeparators& v) {
  JsonCodec<SeparatorTexts>::write(
      w, SeparatorTexts{unless_empty(v.separator), unless_empty(v.continuation_separator), unless_empty(v.continuation_notice)});
}

bool JsonCodec<DocSeparators>::read(JsonReader& r, DocSeparators& v) {
  // A null is refused here although the value is optional; a document without separators has to
  // leave the key out.
  if (r.peek() == JsonToken::Null) return r.fail_invalid_type("struct NoteSeparators");
  NoteSeparators s;
  if (!JsonCodec<NoteSeparators>::read(r, s)) return false;
  v = std::move(s);
  return true;
}

void JsonCodec<DocSeparators>::write(JsonWriter& w, const DocSeparators& v) {
  // Null does not read back through this codec, so the document's own fields leave the key out
  // when the value is unset.
  if (!v) return w.null();
  JsonCodec<NoteSeparators>::write(w, *v);
}

// The regions of a table style: an object keyed by region names.
bool JsonCodec<DocTableRegions>::read(JsonReader& r, DocTableRegions& v) {
  v.clear();
  if (r.peek() != JsonToken::Object) return r.fail_invalid_type("a map");
  if (!r.begin_object()) return false;
  std::string_view key;
  while (r.next_key(key)) {
    // The key is resolved to a region before its value is read, so an unknown name fails without
    // looking at the value.
    const auto region = word::enum_from_name<TableRegion>(key);
    if (!region) return r.fail_at(r.key_end(), json_detail::unknown_variant(key, word::EnumNames<TableRegion>::names));
    PartFormat f;
    if (!JsonCodec<PartFormat>::read(r, f)) return false;
    // A region given twice keeps the later value.
    v.insert_or_assign(*region, std::move(f));
  }
  return !r.failed();
}

// The map is sorted by region, so the keys come out in the order of the enumeration and not in
// that of the text once read.
void JsonCodec<DocTableRegions>::write(JsonWriter& w, const DocTableRegions& v) {
  w.begin_object();
  for (const auto& [region, f] : v) {
    w.key(word::enum_name(region));
    JsonCodec<PartFormat>::write(w, f);
  }
  w.end_object();
}

}  // namespace tavix
