/*
 * Converts the values whose JSON needs more than a plain field-by-field record: colours, fills,
 * media bytes, line spacing, page alignment and East Asian layout, plus whole settings texts. A
 * reader peeks at the next token to choose among the accepted shapes, while a writer emits a
 * single shape, so older or looser input comes out normalised. Readers return false once the
 * failure is recorded in the JsonReader, and callers pass that false straight up. The JsonCodec
 * specialisations connect these functions to the record descriptions, which is how
 * settings_from_json reaches the colour and fill readers.
 */
#include "word/json/doc_json.h"

#include <cstdint>

#include "common/text/utf8.h"
#include "common/text/white_space.h"


namespace tavix::word {

namespace {

// The Unicode White_Space characters.
bool is_white_space(char32_t c) { return utf8::is_unicode_space(c); }

}  // namespace

// Returns a view into the caller's bytes, so it lives no longer than they do. Malformed UTF-8
// stops the trimming at that end and stays in the result; a text of white space alone becomes
// empty.
std::string_view trim_white_space(std::string_view s) {
  // Leading: decode forwards.
  while (!s.empty()) {
    const utf8::Decoded d = utf8::decode(s, 0);
    if (!d.valid || !is_white_space(d.code)) break;
    s.remove_prefix(d.length);
  }
  // Trailing: step back to the start of the last character.
  while (!s.empty()) {
    // Backs up over continuation bytes, at most to the fourth byte from the end, the longest UTF-8
    // sequence. For U+3000 (E3 80 80) start moves from size-1 to size-3.
    std::size_t start = s.size() - 1;
    while (start > 0 && utf8::is_continuation(s[start]) && s.size() - start < 4) --start;
    const utf8::Decoded d = utf8::decode(s, start);
    // The decoded character must end exactly at the end of the text. With the bytes 20 80, the
    // decode at the space has length 1, not 2, so the stray 80 is not cut off as part of a space.
    if (!d.valid || start + d.length != s.size() || !is_white_space(d.code)) break;
    s.remove_suffix(d.length);
  }
  return s;
}

std::optional<Rgb> rgb_from_text(std::string_view text) { return Rgb::parse_hex(text); }

bool read_rgb_json(JsonReader& r, Rgb& out) {
  const JsonToken tok = r.peek();
  if (tok == JsonToken::String) {
    std::string_view s;
    if (!r.read_string(s)) return false;
    if (const auto c = rgb_from_text(s)) {
      out = *c;
      return true;
    }
    return fail_string_value(r, s, kRgbExpected);
  }
  if (tok != JsonToken::Array) return r.fail_invalid_type(kRgbExpected);
  if (!r.begin_array()) return false;
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    if (!r.next_element()) {
      // next_element returns false both at the closing bracket and on a syntax error; only the
      // bracket means a short array, and an error already recorded must stand.
      if (r.failed()) return false;
      return r.fail_value("invalid length " + std::to_string(i) + ", expected " + std::string(kRgbExpected));
    }
    if (!JsonCodec<std::uint8_t>::read(r, c[i])) return false;
  }
  // A fourth element is refused whatever follows it.
  if (r.next_element()) return r.fail_value("invalid length 4, expected " + std::string(kRgbExpected));
  if (r.failed()) return false;
  // Assigned only after the closing bracket, so a failed array leaves out unchanged.
  out = Rgb{c[0], c[1], c[2]};
  return true;
}

void write_rgb_json(JsonWriter& w, const Rgb& c) {
  w.begin_array();
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    w.element();
    w.unsigned_int(v);
  }
  w.end_array();
}

bool read_color_json(JsonReader& r, Color& out) {
  const JsonToken tok = r.peek();
  if (tok == JsonToken::String) {
    std::string_view s;
    if (!r.read_string(s)) return false;
    if (ascii_names_equal(s, "auto") || ascii_names_equal(s, "automatic")) {
      out = Color::automatic();
      return true;
    }
    if (const auto c = rgb_from_text(s)) {
      out = Color::of(*c);
      return true;
    }
    return fail_string_value(r, s, kColorExpected);
  }
  // Only the texts carry the colour forms' expectation: any other value is
  // read as the enumeration of its written forms, a text or a one-key map.
  if (tok != JsonToken::Object) return r.fail_invalid_type("string or map");
  // The order matters: index 0 is handled as the automatic colour below, and the other index as
  // the one with data.
  static constexpr std::string_view kNames[] = {"Auto", "Rgb"};
  std::size_t index = 0;
  bool object = false;
  if (!read_variant_name(r, kNames, index, object)) return false;
  if (index == 0) {
    if (!read_unit_variant_data(r)) return false;
    out = Color::automatic();
    return true;
  }
  Rgb c;
  // The [r, g, b] or text inside the map is read first, then end_variant finishes the one-key map,
  // as for {"Rgb": [255, 0, 0]}.
  if (!read_rgb_json(r, c) || !r.end_variant()) return false;
  out = Color::of(c);
  return true;
}

void write_color_json(JsonWriter& w, const Color& c) {
  if (c.is_auto) return w.string("Auto");
  w.begin_object();
  w.key("Rgb");
  write_rgb_json(w, c.rgb);
  w.end_object();
}

bool read_fill_json(JsonReader& r, std::optional<Color>& out) {
  const JsonToken tok = r.peek();
  if (tok == JsonToken::Null) {
    out.reset();
    return r.read_null();
  }
  // Arrays are taken here because read_color_json accepts only a text or a map.
  if (tok == JsonToken::Array) {
    Rgb c;
    if (!read_rgb_json(r, c)) return false;
    out = Color::of(c);
    return true;
  }
  if (tok != JsonToken::String && tok != JsonToken::Object) return r.fail_invalid_type(kRgbExpected);
  Color c;
  if (!read_color_json(r, c)) return false;
  out = c;
  return true;
}

void write_fill_json(JsonWriter& w, const std::optional<Color>& fill) {
  // An automatic fill therefore reads back as unset, not as automatic.
  if (!fill || fill->is_auto) return w.null();
  write_rgb_json(w, fill->rgb);
}

bool read_media_json(JsonReader& r, MediaMap& out) {
  MediaMap media;
  if (r.peek() != JsonToken::Object) return r.fail_invalid_type("a map");
  if (!r.begin_object()) return false;
  std::string_view key;
  while (r.next_key(key)) {
    // The map needs its own string, and key is a view that the next call to next_key replaces.
    std::string name(key);
    std::vector<std::uint8_t> bytes;
    if (!JsonCodec<std::vector<std::uint8_t>>::read(r, bytes)) return false;
    media.insert_or_assign(std::move(name), std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
  }
  if (r.failed()) return false;
  out = std::move(media);
  return true;
}

void write_media_json(JsonWriter& w, const MediaMap& media) {
  w.begin_object();
  for (const auto& [name, bytes] : media) {
    w.key(name);
    w.begin_array();
    // A null pointer is written as an empty array, which reads back as a pointer to an empty
    // vector.
    if (bytes) {
      for (const std::uint8_t b : *bytes) {
        w.element();
        w.unsigned_int(b);
      }
    }
    w.end_array();
  }
  w.end_object();
}

bool read_line_spacing_json(JsonReader& r, LineSpacing& out) {
  static constexpr std::string_view kExpected = "adjacently tagged enum LineSpacing";
  LineSpacing s;
  const JsonToken tok = r.peek();
  if (tok == JsonToken::Array) {
    if (!r.begin_array()) return false;
    // Yields false either way; the length message is added only when no earlier error explains the
    // missing element.
    if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 0, expected " + std::string(kExpected));
    if (!JsonCodec<LineRule>::read(r, s.rule)) return false;
    if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 1, expected " + std::string(kExpected));
    if (!JsonCodec<float>::read(r, s.value)) return false;
    if (!r.end_array_exact()) return false;
    out = s;
    return true;
  }
  if (tok != JsonToken::Object) return r.fail_invalid_type(kExpected);
  if (!r.begin_object()) return false;
  bool have_rule = false;
  bool have_value = false;
  std::string_view key;
  while (r.next_key(key)) {
    // Points at the flag of the matching key and so also tells which member to read; null marks an
    // unknown key, whose value is skipped even when repeated.
    bool* seen = key == "rule" ? &have_rule : key == "value" ? &have_value : nullptr;
    if (!seen) {
      if (!r.skip_value()) return false;
      continue;
    }
    if (*seen) return r.fail_at(r.key_end(), "duplicate field `" + std::string(key) + "`");
    *seen = true;
    const bool ok = seen == &have_rule ? JsonCodec<LineRule>::read(r, s.rule) : JsonCodec<float>::read(r, s.value);
    if (!ok) return false;
  }
  if (r.failed()) return false;
  // Both keys are required, and rule is checked first, so {} reports rule.
  if (!have_rule) return r.fail_value("missing field `rule`");
  if (!have_value) return r.fail_value("missing field `value`");
  out = s;
  return true;
}

void write_line_spacing_json(JsonWriter& w, const LineSpacing& s) {
  w.begin_object();
  w.key("rule");
  w.string(enum_name(s.rule));
  w.key("value");
  // Must precede the number, so that a failure to write it can be tied to this record and key.
  w.set_context("LineSpacing", "value");
  JsonCodec<float>::write(w, s.value);
  w.end_object();
}

std::expected<Settings, std::string> settings_from_json(std::string_view text) {
  auto s = read_doc_json<Settings>(text);
  if (!s) return std::unexpected(s.error().text());
  // Moves the settings out of the local result rather than copying them.
  return std::move(*s);
}

std::expected<std::string, std::string> settings_to_json(const Settings& settings) {
  return write_doc_json(settings);
}

}  // namespace tavix::word

namespace tavix {

bool JsonCodec<word::PageVAlign>::read(JsonReader& r, word::PageVAlign& v) {
  static constexpr std::string_view kNames[] = {"top", "center", "both", "justified", "justify", "bottom"};
  // Parallel to kNames, entry by entry: "justified" is index 3 and gives Justify. A name added to
  // one list needs its value at the same place in the other.
  static constexpr word::PageVAlign kValues[] = {word::PageVAlign::Top,     word::PageVAlign::Center,
                                                 word::PageVAlign::Justify, word::PageVAlign::Justify,
                                                 word::PageVAlign::Justify, word::PageVAlign::Bottom};
  std::size_t index = 0;
  if (!read_unit_variant(r, kNames, index)) return false;
  v = kValues[index];
  return true;
}

// Reads through the signed form, then replaces all five members, so keys absent from the text
// become unset. An id of -1 is stored as 4294967295.
bool JsonCodec<word::EastAsianLayout>::read(JsonReader& r, word::EastAsianLayout& v) {
  word::EastAsianLayoutForm f;
  if (!JsonCodec<word::EastAsianLayoutForm>::read(r, f)) return false;
  v.id.reset();
  if (f.id) v.id = static_cast<std::uint32_t>(*f.id);
  v.combine = f.combine;
  v.combine_brackets = f.combine_brackets;
  v.vert = f.vert;
  v.vert_compress = f.vert_compress;
  return true;
}

void JsonCodec<word::EastAsianLayout>::write(JsonWriter& w, const word::EastAsianLayout& v) {
  // The initialisers follow the declaration order of EastAsianLayoutForm; id starts unset because
  // it needs the conversion below.
  word::EastAsianLayoutForm f{std::nullopt, v.combine, v.combine_brackets, v.vert, v.vert_compress};
  if (v.id) f.id = static_cast<std::int32_t>(*v.id);
  JsonCodec<word::EastAsianLayoutForm>::write(w, f);
}

}  // namespace tavix
