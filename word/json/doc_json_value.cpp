/*
 * Moves document records between their C++ form and JSON value trees, mostly by way of compact
 * JSON text. Reading dumps a value with value_text, runs the text reader over it, and has
 * value_message reword the errors that a value tree reports differently. Writing produces text and
 * parses it back with value_of_text. The codecs at the end serve both routes; those of the two
 * position records go through private form structs. char_props_minus_matching uses both
 * directions, so that it can compare property sets key by key.
 */
#include "word/json/doc_json_value.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "word/json/doc_json_records.h"

namespace tavix::word {

namespace {

// The forms of the two position records, read and written by the record
// machinery of the document form.
struct PosForm {
  StoryRef story;
  IndexPath path;
  DocUsize off;
};

// Indices are held in 64 bits here so that a number too large for 32 bits is still read, and is
// then clamped by the MathPos codec instead of failing the record.
struct MathPosForm {
  std::vector<std::pair<DocUsize, DocUsize>> path;
  DocUsize off;
};

// Clamps instead of wrapping: 5000000000 becomes 4294967295, where a plain cast would give
// 705032704, an index that looks valid.
std::uint32_t saturate_u32(std::uint64_t v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

// The number of elements or members of the innermost container of a
// compact text that is open at `at`.
std::size_t container_count_at(std::string_view text, std::size_t at) {
  struct Open {
    std::size_t commas = 0;
    bool items = false;
  };
  // One entry per container still open, so the stack's size is the current depth. Counts are kept
  // for every level because the one wanted is known only once the scan reaches `at`.
  std::vector<Open> stack;
  std::size_t target = 0;  // depth of the container open at `at`; 0: not met yet
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Taken before the character is handled: a closing bracket at `at` still belongs to the
    // container it closes, and an opening one to its parent. The scan then runs on to that
    // container's end, so elements after `at` are counted too. For [1,2,3] with `at` 5, depth 1 is
    // noted, two commas are seen, and the closing bracket returns 3.
    if (i == at && target == 0) target = stack.size();
    const char c = text[i];
    if (c == '"') {
      if (!stack.empty()) stack.back().items = true;
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Steps over the escaped character, so that an escaped quote does not end the string.
        if (text[i] == '\\') ++i;
      }
      // The inner loop has moved past these offsets, so the test at the top of the outer loop
      // never sees an `at` that falls inside a string or on its closing quote.
      if (target == 0 && at > start && at <= i) target = stack.size();
      continue;
    }
    if (c == '[' || c == '{') {
      if (!stack.empty()) stack.back().items = true;
      stack.push_back({});
    } else if (c == ']' || c == '}') {
      if (stack.empty()) return 0;
      const Open o = stack.back();
      // Commas alone cannot tell an empty container from one with a single element, since both
      // have none; `items` separates 0 from 1.
      if (target != 0 && stack.size() == target) return o.items ? o.commas + 1 : 0;
      stack.pop_back();
    } else if (c == ',') {
      if (!stack.empty()) ++stack.back().commas;
    } else if (c != ':' && !stack.empty()) {
      stack.back().items = true;
    }
  }
  return 0;
}

// Values are equal when of the same kind and number kind, floats compared
// by value, containers member by member.
bool same_value(const JsonValue& a, const JsonValue& b) {
  // Needed because the library's own == compares numbers across kinds: the integer 1 equals the
  // float 1.0 there, but not here.
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_value(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // Looking up the keys of `a` alone is enough: the sizes match and keys are unique, so `b`
    // cannot hold an extra one.
    for (auto it = a.begin(); it != a.end(); ++it) {
      const auto other = b.find(it.key());
      if (other == b.end() || !same_value(*it, *other)) return false;
    }
    return true;
  }
  return a == b;
}

template <class T>
JsonValue value_or_empty(const T& v) {
  auto value = serialize_value(v);
  // A failed write is not reported: the caller gets {} and cannot tell it from a record with
  // nothing set.
  return value ? std::move(*value) : JsonValue::object();
}

}  // namespace

template <> struct DocRecord<PosForm> : JsonFields<"Pos"> {
  static constexpr bool has_default = false;
  static void fields(auto& v, auto& r) {
    v("story", r.story);
    v("path", r.path);
    v("off", r.off);
  }
};

template <> struct DocRecord<MathPosForm> : JsonFields<"MathPos"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("path", r.path);
    v("off", r.off);
  }
};

namespace doc_json_detail {

// An empty result can stand for "too deep" because every value dumps to at least one character;
// record_from_json_value turns it into the recursion message.
std::string value_text(const JsonValue& value) {
  // Depth first with a stack of its own: containers count one level each,
  // the root the first.
  std::vector<std::pair<const JsonValue*, int>> open{{&value, 1}};
  while (!open.empty()) {
    const auto [v, depth] = open.back();
    open.pop_back();
    if (!v->is_structured()) continue;
    // Scalars have been skipped by now, so only containers count. With a limit of N, N-1 nested
    // arrays pass and the Nth is refused.
    if (depth >= kDocJsonDepth) return {};
    for (const JsonValue& child : *v) open.push_back({&child, depth + 1});
  }
  // Indent -1 keeps the text on one line, which the column arithmetic in value_message relies on.
  // The replace handler matters too, since the default one throws on invalid UTF-8.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string value_message(std::string_view text, const JsonReadError& error) {
  const std::string& m = error.message;
  // The compact text is one line: the column is the offset plus one.
  const std::size_t at = error.column == 0 ? 0 : static_cast<std::size_t>(error.column - 1);
  // The length given is that of the whole container, not the position of the first surplus
  // element. For [1,2,3,4] with the error at column 8, the offset is 7 and the message says length
  // 4.
  if (m == "trailing characters" || m == "trailing comma") {
    return "invalid length " + std::to_string(container_count_at(text, at)) + ", expected fewer elements in array";
  }
  if (m == "expected value" && at < text.size()) {
    // An enumeration given an empty object, an object of several members
    // or another kind of value.
    if (text[at] == '}' || text[at] == ',') return "invalid value: map, expected map with a single key";
    // The error carries only a message and a position, so a second reader is placed at the offset
    // to describe the value found there.
    JsonReader r(text);
    r.seek(at);
    return "invalid type: " + r.describe_next() + ", expected string or map";
  }
  // A colon right after `at` means the error sits on the closing quote of an object key. In
  // {"x":1,"y":2} with `at` 3 the count is 2, so the map message is returned; {"x":1} counts 1 and
  // keeps the unknown variant message.
  if (m.starts_with("unknown variant") && at + 1 < text.size() && text[at + 1] == ':' &&
      container_count_at(text, at) != 1) {
    // A value tree's enumeration object is counted before its key is read.
    return "invalid value: map, expected map with a single key";
  }
  return m;
}

JsonValue value_of_text(std::string_view text) {
  // The last argument turns exceptions off: a parse failure gives a discarded value, which is
  // returned as null.
  JsonValue v = JsonValue::parse(text, nullptr, false);
  return v.is_discarded() ? JsonValue() : v;
}

}  // namespace doc_json_detail

JsonValue serialize_char_props_value(const CharProps& props) { return value_or_empty(props); }
JsonValue serialize_para_props_value(const ParaProps& props) { return value_or_empty(props); }
JsonValue serialize_section_props_value(const SectionProps& props) { return value_or_empty(props); }
JsonValue serialize_resolved_para_value(const ResolvedPara& r) {
  JsonValue v = JsonValue::object();
  // Each member is written on its own, so one that fails becomes null under its key and the others
  // are kept.
  const auto put = [&v](const char* key, const auto& member) {
    auto value = serialize_value(member);
    v[key] = value ? std::move(*value) : JsonValue();
  };
  put("style", r.style);
  put("align", r.align);
  put("indentLeft", r.indent_left);
  put("indentRight", r.indent_right);
  put("indentFirst", r.indent_first);
  put("spaceBefore", r.space_before);
  put("spaceAfter", r.space_after);
  put("beforeAuto", r.before_auto);
  put("afterAuto", r.after_auto);
  put("lineSpacing", r.line_spacing);
  put("contextualSpacing", r.contextual_spacing);
  put("mirrorIndents", r.mirror_indents);
  put("keepNext", r.keep_next);
  put("keepLines", r.keep_lines);
  put("pageBreakBefore", r.page_break_before);
  put("widowControl", r.widow_control);
  put("outlineLevel", r.outline_level);
  put("numbering", r.numbering);
  put("tabs", r.tabs);
  put("shading", r.shading);
  put("borders", r.borders);
  put("bidi", r.bidi);
  put("dropCap", r.drop_cap);
  put("dropCapMargin", r.drop_cap_margin);
  put("dropCapDistance", r.drop_cap_distance);
  if (r.drop_cap_font) put("dropCapFont", *r.drop_cap_font);
  if (r.frame) put("frame", *r.frame);
  put("suppressHyphens", r.suppress_hyphens);
  put("suppressLineNumbers", r.suppress_line_numbers);
  put("kinsoku", r.kinsoku);
  put("wordWrap", r.word_wrap);
  put("overflowPunct", r.overflow_punct);
  put("topLinePunct", r.top_line_punct);
  put("autoSpaceDe", r.auto_space_de);
  put("autoSpaceDn", r.auto_space_dn);
  put("snapToGrid", r.snap_to_grid);
  JsonValue chars = JsonValue::array();
  // These floats go straight into the tree, not through the text writer, and are widened to
  // double: 0.1f is stored as about 0.100000001.
  for (float c : r.indent_chars) chars.push_back(c);
  v["indentChars"] = std::move(chars);
  return v;
}

JsonValue serialize_border_value(const Border& border) { return value_or_empty(border); }
JsonValue serialize_borders_value(const Borders& borders) { return value_or_empty(borders); }

std::expected<JsonValue, std::string> serialize_pos_value(const Pos& pos) { return serialize_value(pos); }

std::expected<Rgb, std::string> rgb_from_value(JsonValue value) { return record_from_json_value<Rgb>(std::move(value)); }

std::expected<std::optional<Color>, std::string> char_color_from_value(JsonValue value) {
  return record_from_json_value<std::optional<Color>>(std::move(value));
}

JsonValue recovery_entry_value(const RecoveryEntry& entry) {
  JsonValue v = JsonValue::object();
  v["id"] = entry.id;
  v["name"] = entry.name;
  v["savedAt"] = entry.saved_at;
  return v;
}

JsonValue recovery_entries_value(std::span<const RecoveryEntry> entries) {
  JsonValue list = JsonValue::array();
  for (const RecoveryEntry& e : entries) list.push_back(recovery_entry_value(e));
  return list;
}

CharProps char_props_minus_matching(const CharProps& a, const CharProps& b) {
  JsonValue av = serialize_char_props_value(a);
  const JsonValue bv = serialize_char_props_value(b);
  if (!av.is_object()) av = JsonValue::object();
  static constexpr std::string_view kKept[] = {"style", "link", "ins", "del", "fmtChange"};
  // Erasing returns the iterator to the next member, so the loop advances by itself only when the
  // member stays. With a = {x:1, y:2} and b = {x:1, y:3}, only y:2 is left to be read back.
  for (auto it = av.begin(); it != av.end();) {
    bool kept = false;
    for (const std::string_view k : kKept) kept = kept || it.key() == k;
    const auto other = bv.is_object() ? bv.find(it.key()) : bv.end();
    if (!kept && bv.is_object() && other != bv.end() && same_value(*it, *other)) {
      it = av.erase(it);
    } else {
      ++it;
    }
  }
  auto read = record_from_json_value<CharProps>(std::move(av));
  // If the reduced object cannot be read back, the result is `a` with nothing removed.
  return read ? std::move(*read) : a;
}

}  // namespace tavix::word

namespace tavix {

bool JsonCodec<word::DocUsize>::read(JsonReader& r, word::DocUsize& v) {
  return json_detail::read_unsigned(r, std::numeric_limits<std::uint64_t>::max(), "usize", v.v);
}

bool JsonCodec<word::StoryRef>::read(JsonReader& r, word::StoryRef& v) {
  static constexpr std::string_view kNames[] = {"body", "part"};
  std::size_t index = 0;
  bool object = false;
  const JsonToken tok = r.peek();
  // Checked before the name is read, so that a value of any other kind is reported as "expected
  // string or map".
  if (tok != JsonToken::String && tok != JsonToken::Object) return r.fail_invalid_type("string or map");
  if (!read_variant_name(r, kNames, index, object)) return false;
  if (index == 0) {
    // Both "body" and an object keyed "body" are accepted, although the writer only produces the
    // bare string.
    if (object && !read_unit_variant_data(r)) return false;
    v = word::StoryRef::body();
    return true;
  }
  // A bare "part" is refused because it has no id to go with it.
  if (!object) return r.fail_value("invalid type: unit variant, expected newtype variant");
  std::uint32_t id = 0;
  if (!JsonCodec<std::uint32_t>::read(r, id) || !r.end_variant()) return false;
  v = word::StoryRef::of_part(id);
  return true;
}

void JsonCodec<word::StoryRef>::write(JsonWriter& w, const word::StoryRef& v) {
  if (v.is_body()) return w.string("body");
  w.begin_object();
  w.key("part");
  w.unsigned_int(v.part);
  w.end_object();
}

bool JsonCodec<word::Pos>::read(JsonReader& r, word::Pos& v) {
  word::PosForm f;
  // Read into a local form first, so `v` is left untouched when the record fails.
  if (!JsonCodec<word::PosForm>::read(r, f)) return false;
  v.story = f.story;
  v.path = std::move(f.path);
  v.off = f.off.v;
  return true;
}

void JsonCodec<word::Pos>::write(JsonWriter& w, const word::Pos& v) {
  JsonCodec<word::PosForm>::write(w, word::PosForm{v.story, v.path, {v.off}});
}

bool JsonCodec<word::MathPos>::read(JsonReader& r, word::MathPos& v) {
  word::MathPosForm f;
  if (!JsonCodec<word::MathPosForm>::read(r, f)) return false;
  // The steps are appended below, so whatever path the caller's object already held must go first.
  v.path.clear();
  for (const auto& [node, child] : f.path) v.path.push_back({word::saturate_u32(node.v), word::saturate_u32(child.v)});
  v.off = word::saturate_u32(f.off.v);
  return true;
}

void JsonCodec<word::MathPos>::write(JsonWriter& w, const word::MathPos& v) {
  word::MathPosForm f;
  // Widening to 64 bits loses nothing, so a path that was written reads back without being
  // clamped.
  for (const auto& s : v.path) f.path.push_back({{s.node}, {s.child}});
  f.off.v = v.off;
  JsonCodec<word::MathPosForm>::write(w, f);
}

}  // namespace tavix
