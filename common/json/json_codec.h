// Records of the workbook JSON form: one description per record drives the
// reader of its object form, the reader of its array form and the writer.
//
// A record type T describes itself once, in a specialisation
//
//   template <> struct JsonRecord<CalcSettings> : JsonFields<"CalcSettings"> {
//     static void fields(auto& v, auto& r) {
//       v("mode", r.mode);
//       v("max_change", r.max_change, P::Defaulted);
//       ...
//     }
//   };
//
// naming the record (as its messages name it) and listing its members in stored order (the key order of the file and the
// element order of the array form), each with its presence rule and, where
// the member's C++ type alone does not decide its JSON form, a codec. The
// visitors below walk that list: the key matcher, the settling of missing
// members, the array-form reader, the writer and a counter. Keys and their
// order therefore exist once per record.
//
// Presence rules:
//   Required    written always; a missing member fails ("missing field `x`")
//   Nullable    an optional written `null` when absent; missing reads as
//               absent; it must stand in the array form
//   NullableDefaulted  as Nullable, but may be left off the end of the
//               array form
//   Defaulted   written always; missing takes the record's default; `null`
//               is refused; may be left off the end of the array form
//   OmitEmpty   a list or map written only when not empty; missing reads as
//               empty; may be left off the end of the array form
//   OmitAbsent  an optional written only when present; missing or `null`
//               reads as absent; may be left off the end of the array form
//   OmitDefault a number, flag or text written only when it is not 0,
//               false or empty; otherwise as Defaulted
// A record's default is its value-initialised state, or JsonRecord<T>::make()
// where the record defines one; a reader is handed the record in that state
// and fills what it reads. A record may define
// `static bool check(JsonReader&, T&)` to refuse a value after reading it,
// and `named_members` when members kept beyond its stored form follow the
// stored ones (its messages then count only those), and `array_required`
// when its array form must hold leading members the object form may leave
// out.
//
// Value forms by C++ type (JsonCodec<T>): bool; u8, u16, u32, u64, i16, i32
// as integers checked against their width; double and float (a required one
// that is not finite fails the save); std::string; an enumeration with an
// EnumNames table by variant name; std::optional<T>; std::vector<T> as a
// sequence; std::array<T, N> as an array of exactly N; std::pair<A, B> as
// a tuple of size 2; std::map<uint32_t, T> as an object with numeric keys
// (a repeated key: the later member wins).
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json/enum_names.h"
#include "common/json/json_read.h"
#include "common/json/json_write.h"

namespace tavix {

enum class JsonPresence : uint8_t {
  Required,
  Nullable,
  NullableDefaulted,
  Defaulted,
  OmitEmpty,
  OmitAbsent,
  OmitDefault
};

template <class T, class Enable = void>
struct JsonCodec;

template <class T>
struct JsonRecord;

template <class T>
concept JsonRecordType = requires { JsonRecord<T>::name; };

// The name of a record as a template argument: JsonFields<"Chart">.
template <std::size_t N>
struct JsonRecordName {
  char text[N];
  constexpr JsonRecordName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// What a record's description starts from: its name, and the presence
// rules under a short name for its field list.
template <JsonRecordName Name>
struct JsonFields {
  static constexpr std::string_view name{Name.text, sizeof Name.text - 1};
  using P = JsonPresence;
};

// The reading and writing of a member by its type.
struct DefaultCodec {
  template <class T>
  static bool read(JsonReader& r, T& v) {
    return JsonCodec<T>::read(r, v);
  }
  template <class T>
  static void write(JsonWriter& w, const T& v) {
    JsonCodec<T>::write(w, v);
  }
};

// The state a record of type T starts from before its members are read:
// its description D's make() where it defines one, else value-initialised.
template <class D, class T>
T described_default() {
  if constexpr (requires { D::make(); }) {
    return D::make();
  } else {
    return T{};
  }
}

template <class T>
T json_default() {
  return described_default<JsonRecord<T>, T>();
}

// --- scalars

namespace json_detail {

bool read_unsigned(JsonReader& r, uint64_t max, std::string_view name, uint64_t& out);
bool read_signed(JsonReader& r, int64_t min, int64_t max, std::string_view name, int64_t& out);
bool read_f64(JsonReader& r, std::string_view name, double& out);
bool read_string(JsonReader& r, std::string& out);
bool read_bool(JsonReader& r, bool& out);
// "unknown variant `x`, expected one of `A`, `B`" (or "expected `A` or `B`",
// "expected `A`").
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "invalid length N, expected struct X with M elements".
std::string invalid_record_length(std::size_t given, std::string_view record, std::size_t members);

// Enters an object read as a map; any other value fails, as not "a map".
inline bool begin_map(JsonReader& r) {
  if (r.peek() != JsonToken::Object) return r.fail_invalid_type("a map");
  return r.begin_object();
}

// Reads an object as a map with numeric keys, handing each key to `member`,
// which reads that member's value and answers false on a failure; the first
// failure ends the reading.
template <class Member>
bool read_numeric_map(JsonReader& r, Member&& member) {
  if (!begin_map(r)) return false;
  uint32_t key = 0;
  while (r.next_numeric_key(key)) {
    if (!member(key)) return false;
  }
  return !r.failed();
}

template <class T>
constexpr std::string_view int_name() {
  if constexpr (std::is_same_v<T, uint8_t>) return "u8";
  if constexpr (std::is_same_v<T, uint16_t>) return "u16";
  if constexpr (std::is_same_v<T, uint32_t>) return "u32";
  if constexpr (std::is_same_v<T, uint64_t>) return "u64";
  if constexpr (std::is_same_v<T, int16_t>) return "i16";
  if constexpr (std::is_same_v<T, int32_t>) return "i32";
  if constexpr (std::is_same_v<T, int64_t>) return "i64";
}

}  // namespace json_detail

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(JsonReader& r, T& v) {
    if constexpr (std::is_unsigned_v<T>) {
      uint64_t u = 0;
      if (!json_detail::read_unsigned(r, std::numeric_limits<T>::max(), json_detail::int_name<T>(), u)) return false;
      v = static_cast<T>(u);
    } else {
      int64_t i = 0;
      if (!json_detail::read_signed(r, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                    json_detail::int_name<T>(), i)) {
        return false;
      }
      v = static_cast<T>(i);
    }
    return true;
  }
  static void write(JsonWriter& w, T v) {
    if constexpr (std::is_unsigned_v<T>) {
      w.unsigned_int(v);
    } else {
      w.signed_int(v);
    }
  }
};

template <>
struct JsonCodec<bool> {
  static bool read(JsonReader& r, bool& v) { return json_detail::read_bool(r, v); }
  static void write(JsonWriter& w, bool v) { w.boolean(v); }
};

template <>
struct JsonCodec<double> {
  static bool read(JsonReader& r, double& v) { return json_detail::read_f64(r, "f64", v); }
  static void write(JsonWriter& w, double v) {
    if (!std::isfinite(v)) return w.fail_not_finite();
    w.f64(v);
  }
};

template <>
struct JsonCodec<float> {
  static bool read(JsonReader& r, float& v);
  static void write(JsonWriter& w, float v) {
    if (!std::isfinite(v)) return w.fail_not_finite();
    w.f32(v);
  }
};

template <>
struct JsonCodec<std::string> {
  static bool read(JsonReader& r, std::string& v) { return json_detail::read_string(r, v); }
  static void write(JsonWriter& w, const std::string& v) { w.string(v); }
};

// --- enumerations

// The variant name of an enumeration: a string, or an object whose one key
// is the name. For the object form `object` is set and the object is left
// open after the key's ":" (read the data, then JsonReader::end_variant).
// Anything else fails with "expected value"; a name outside `names` with
// the unknown-variant text.
bool read_variant_name(JsonReader& r, std::span<const std::string_view> names, std::size_t& index, bool& object);

// The `null` data of a variant without data given in object form, and the
// closing brace.
bool read_unit_variant_data(JsonReader& r);

// The variant name as a value of an enumeration with names, as
// read_variant_name reads it; `kind` is set only when the name reads.
template <class E>
bool read_variant_kind(JsonReader& r, E& kind, bool& object) {
  std::size_t index = 0;
  if (!read_variant_name(r, EnumNames<E>::names, index, object)) return false;
  kind = static_cast<E>(index);
  return true;
}

template <class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E> && requires { EnumNames<E>::names; }>> {
  static bool read(JsonReader& r, E& v) {
    E kind{};
    bool object = false;
    if (!read_variant_kind(r, kind, object)) return false;
    if (object && !read_unit_variant_data(r)) return false;
    v = kind;
    return true;
  }
  static void write(JsonWriter& w, E v) { w.string(enum_name(v)); }
};

// --- containers

template <class T>
struct JsonCodec<std::optional<T>> {
  static bool read(JsonReader& r, std::optional<T>& v) {
    if (r.peek() == JsonToken::Null) {
      v.reset();
      return r.read_null();
    }
    T t = json_default<T>();
    if (!JsonCodec<T>::read(r, t)) return false;
    v = std::move(t);
    return true;
  }
  static void write(JsonWriter& w, const std::optional<T>& v) {
    if (!v) return w.null();
    // An optional number that is not finite is written absent.
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(*v)) return w.null();
    }
    JsonCodec<T>::write(w, *v);
  }
};

// The elements of a range of T as an array.
template <class T, class Range>
void write_json_elements(JsonWriter& w, const Range& v) {
  w.begin_array();
  for (const T& e : v) {
    w.element();
    JsonCodec<T>::write(w, e);
  }
  w.end_array();
}

// A sequence of any length as an array: std::vector, and every list type
// with clear, push_back, back and iteration (the document's compact lists).
template <class Seq>
struct JsonSequenceCodec {
  using T = typename Seq::value_type;
  static bool read(JsonReader& r, Seq& v) {
    v.clear();
    if (r.peek() != JsonToken::Array) return r.fail_invalid_type("a sequence");
    if (!r.begin_array()) return false;
    while (r.next_element()) {
      v.push_back(json_default<T>());
      if (!JsonCodec<T>::read(r, v.back())) return false;
    }
    return !r.failed();
  }
  static void write(JsonWriter& w, const Seq& v) { write_json_elements<T>(w, v); }
};

template <class T>
struct JsonCodec<std::vector<T>> : JsonSequenceCodec<std::vector<T>> {};

template <class T, std::size_t N>
struct JsonCodec<std::array<T, N>> {
  static bool read(JsonReader& r, std::array<T, N>& v) {
    if (r.peek() != JsonToken::Array) return r.fail_invalid_type("an array of length " + std::to_string(N));
    if (!r.begin_array()) return false;
    for (std::size_t i = 0; i < N; ++i) {
      if (!r.next_element()) {
        if (r.failed()) return false;
        return r.fail_value("invalid length " + std::to_string(i) + ", expected an array of length " +
                            std::to_string(N));
      }
      if (!JsonCodec<T>::read(r, v[i])) return false;
    }
    return r.end_array_exact();
  }
  static void write(JsonWriter& w, const std::array<T, N>& v) { write_json_elements<T>(w, v); }
};

template <class A, class B>
struct JsonCodec<std::pair<A, B>> {
  static bool read(JsonReader& r, std::pair<A, B>& v) {
    if (r.peek() != JsonToken::Array) return r.fail_invalid_type("a tuple of size 2");
    if (!r.begin_array()) return false;
    if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 0, expected a tuple of size 2");
    if (!JsonCodec<A>::read(r, v.first)) return false;
    if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 1, expected a tuple of size 2");
    if (!JsonCodec<B>::read(r, v.second)) return false;
    return r.end_array_exact();
  }
  static void write(JsonWriter& w, const std::pair<A, B>& v) {
    w.begin_array();
    w.element();
    JsonCodec<A>::write(w, v.first);
    w.element();
    JsonCodec<B>::write(w, v.second);
    w.end_array();
  }
};

template <class T>
struct JsonCodec<std::map<uint32_t, T>> {
  static bool read(JsonReader& r, std::map<uint32_t, T>& v) {
    v.clear();
    return json_detail::read_numeric_map(r, [&](uint32_t key) {
      T t = json_default<T>();
      if (!JsonCodec<T>::read(r, t)) return false;
      v.insert_or_assign(key, std::move(t));
      return true;
    });
  }
  static void write(JsonWriter& w, const std::map<uint32_t, T>& v) {
    w.begin_object();
    char buf[12];
    for (const auto& [k, e] : v) {
      w.key(std::string_view(buf, std::size_t(std::to_chars(buf, buf + sizeof buf, k).ptr - buf)));
      JsonCodec<T>::write(w, e);
    }
    w.end_object();
  }
};

// --- records

namespace json_detail {

template <class M>
bool member_is_empty(const M& m) {
  if constexpr (requires { m.has_value(); }) {
    return !m.has_value();
  } else if constexpr (requires { m.empty(); }) {
    return m.empty();
  } else {
    return false;
  }
}

// A number at 0, a flag at false, an empty text.
template <class M>
bool member_is_unset(const M& m) {
  if constexpr (std::is_arithmetic_v<M>) {
    return m == M{};
  } else if constexpr (std::is_same_v<M, std::string>) {
    return m.empty();
  } else {
    return false;
  }
}

// Whether a member with presence `p` is left out of the written record.
template <class M>
bool left_out(JsonPresence p, const M& m) {
  if (p == JsonPresence::OmitEmpty || p == JsonPresence::OmitAbsent) return member_is_empty(m);
  return p == JsonPresence::OmitDefault && member_is_unset(m);
}

constexpr bool may_end_array(JsonPresence p) {
  return p != JsonPresence::Required && p != JsonPresence::Nullable;
}

struct CountVisitor {
  std::size_t count = 0;
  template <class M, class C = DefaultCodec>
  void operator()(std::string_view, M&, JsonPresence = JsonPresence::Required, C = {}) {
    ++count;
  }
};

// Reads the member named `key`, if the record has one.
struct MatchVisitor {
  JsonReader& r;
  std::string_view key;
  uint64_t& seen;
  int index = 0;
  bool matched = false;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view name, M& m, JsonPresence = JsonPresence::Required, C = {}) {
    const int i = index++;
    if (matched || name != key) return;
    matched = true;
    if (seen & (uint64_t(1) << i)) {
      r.fail_at(r.key_end(), "duplicate field `" + std::string(name) + "`");
      return;
    }
    seen |= uint64_t(1) << i;
    C::read(r, m);
  }
};

// After the closing brace: the first required member not seen fails.
struct SettleVisitor {
  JsonReader& r;
  uint64_t seen;
  int index = 0;
  bool missing = false;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view name, M&, JsonPresence p = JsonPresence::Required, C = {}) {
    const int i = index++;
    if (missing || (seen & (uint64_t(1) << i)) || p != JsonPresence::Required) return;
    missing = true;
    r.fail_value("missing field `" + std::string(name) + "`");
  }
};

struct ArrayVisitor {
  JsonReader& r;
  // The elements every array form must hold, whatever their members'
  // presence in the object form.
  int required_prefix = 0;
  int index = 0;
  bool ended = false;
  int first_missing = -1;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view, M& m, JsonPresence p = JsonPresence::Required, C = {}) {
    const int i = index++;
    if (r.failed() || first_missing >= 0) return;
    if (!ended) {
      if (r.next_element()) {
        C::read(r, m);
        return;
      }
      if (r.failed()) return;
      ended = true;
    }
    if (!may_end_array(p) || i < required_prefix) first_missing = i;
  }
};

struct WriteVisitor {
  JsonWriter& w;
  std::string_view record;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view name, const M& m, JsonPresence p = JsonPresence::Required, C = {}) {
    if (left_out(p, m)) return;
    w.key(name);
    w.set_context(record, name);
    C::write(w, m);
  }
};

}  // namespace json_detail

template <class T>
std::size_t json_member_count() {
  static const std::size_t count = [] {
    json_detail::CountVisitor v;
    T t = json_default<T>();
    JsonRecord<T>::fields(v, t);
    return v.count;
  }();
  return count;
}

// The number of members a record's messages name ("struct X with N
// elements"): every member, unless the description names fewer in
// `named_members` (members kept beyond the stored record).
template <class T>
std::size_t json_named_member_count() {
  if constexpr (requires { JsonRecord<T>::named_members; }) {
    return JsonRecord<T>::named_members;
  } else {
    return json_member_count<T>();
  }
}

// How many leading elements the array form of a record must hold: its
// description's `array_required` where its array form asks for members the
// object form may leave out, else none beyond the presence rules.
template <class T>
constexpr int json_array_required() {
  if constexpr (requires { JsonRecord<T>::array_required; }) {
    return int(JsonRecord<T>::array_required);
  } else {
    return 0;
  }
}

template <JsonRecordType T>
struct JsonCodec<T> {
  // `out` holds the record's default state (its container made it so).
  static bool read(JsonReader& r, T& out) {
    const JsonToken tok = r.peek();
    if (tok == JsonToken::Object) {
      if (!r.begin_object()) return false;
      uint64_t seen = 0;
      std::string_view key;
      while (r.next_key(key)) {
        json_detail::MatchVisitor v{r, key, seen};
        JsonRecord<T>::fields(v, out);
        if (!v.matched) r.skip_value();
        if (r.failed()) return false;
      }
      if (r.failed()) return false;
      json_detail::SettleVisitor s{r, seen};
      JsonRecord<T>::fields(s, out);
      if (s.missing) return false;
    } else if (tok == JsonToken::Array) {
      if (!r.begin_array()) return false;
      json_detail::ArrayVisitor v{r, json_array_required<T>()};
      JsonRecord<T>::fields(v, out);
      if (r.failed()) return false;
      if (v.first_missing >= 0) {
        return r.fail_value(
            json_detail::invalid_record_length(std::size_t(v.first_missing), JsonRecord<T>::name,
                                              json_named_member_count<T>()));
      }
      if (!v.ended && !r.end_array_exact()) return false;
    } else {
      return r.fail_invalid_type("struct " + std::string(JsonRecord<T>::name));
    }
    if constexpr (requires { JsonRecord<T>::check(r, out); }) {
      return JsonRecord<T>::check(r, out);
    } else {
      return true;
    }
  }
  static void write(JsonWriter& w, const T& v) {
    w.begin_object();
    json_detail::WriteVisitor wv{w, JsonRecord<T>::name};
    JsonRecord<T>::fields(wv, v);
    w.end_object();
  }
};

// --- whole documents

// Reads one value of type T from the whole input; only white space may
// follow it ("trailing characters" otherwise).
template <class T>
std::expected<T, JsonReadError> read_json_document(std::string_view input) {
  JsonReader r(input);
  T out = json_default<T>();
  if (JsonCodec<T>::read(r, out) && r.peek() != JsonToken::End) r.fail_syntax("trailing characters");
  if (r.failed()) return std::unexpected(r.error());
  return out;
}

// The text of one value of type T, or the message of the first failure.
template <class T>
std::expected<std::string, std::string> write_json_document(const T& value) {
  JsonWriter w;
  JsonCodec<T>::write(w, value);
  if (w.failed()) return std::unexpected(w.error());
  return w.take();
}

}  // namespace tavix
