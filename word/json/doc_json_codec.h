// Records of the document JSON form: one description per record drives the
// reader of its object form, the reader of its array form and the writer.
//
// The pull reader, the streaming writer and the value forms of scalars,
// lists, fixed groups, pairs and integer-keyed maps are the workbook form's
// (common/json/json_codec.h): both forms follow the same rules of syntax,
// numbers and messages. What differs is described here:
//  - a record says whether it has a default (`has_default`): then every key
//    may be missing and the array form may stop early; without one, a
//    missing key fails unless the member is optional or marked `Need::Own`
//    (it keeps the default of its own), and a short array fails with
//    "invalid length N, expected struct X with M elements", N the count
//    given;
//  - each member has one of seven writing rules (`Keep`);
//  - containers may nest 128 deep, the root counting as the first.
//
// A record describes itself once:
//
//   template <> struct DocRecord<Zoom> : JsonFields<"Zoom"> {
//     static constexpr bool has_default = false;
//     static void fields(auto& v, auto& r) {
//       v("percent", r.percent, Keep::Always, Need::Required);
//       v("fit", r.fit);
//     }
//   };
//
// listing its members in declaration order (the key order of the text and
// the element order of the array form). A record whose default in the form
// differs from its C++ default constructor gives `static T make()`.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <span>
#include <type_traits>
#include <vector>

#include "common/json/json_codec.h"
#include "word/doc/boxed.h"
#include "word/doc/shared_containers.h"
#include "word/doc/compact_vec.h"
#include "word/doc/cow.h"
#include "word/doc/enum_names.h"

namespace tavix::word {

// When the writer writes a member.
enum class Keep : std::uint8_t {
  Always,        // an unset optional is written `null`
  OmitUnset,     // an optional left out when unset
  OmitFalse,     // a flag left out when false
  OmitEmpty,     // a list or map left out when empty
  OmitAllUnset,  // a nested record left out when all its members are unset
  OmitEmptyText, // a text left out when empty
  OmitDefault,   // a nested record left out when it equals its default
  OmitBlank,     // an optional or boxed value left out when unset, or when
                 // it holds an empty text or a record equal to its default
};

// What a missing key means in a record without a default.
enum class Need : std::uint8_t {
  Auto,      // optional members are unset; other members are required
  Required,  // "missing field `key`"
  Own,       // the member keeps its own default
};

template <class T>
struct DocRecord;

// A member held as a 64-bit unsigned number and read as the platform's
// size type (messages name "usize"): a record's `fields` passes
// `auto m = usize_ref(r.member);`.
template <class U>
struct UsizeRef {
  U* p;
};
template <class U>
UsizeRef<U> usize_ref(U& v) {
  return {&v};
}

template <class T>
concept DocRecordType = requires { DocRecord<T>::name; };

// The nesting a document text may have: 128 levels, the root the first.
inline constexpr int kDocJsonDepth = 129;

namespace doc_json_detail {

template <class M>
constexpr bool is_optional_member = false;
template <class M>
constexpr bool is_optional_member<std::optional<M>> = true;

template <class M>
bool left_out(const M& m, Keep k) {
  switch (k) {
    case Keep::Always: return false;
    case Keep::OmitUnset:
      if constexpr (requires { m.has_value(); }) return !m.has_value();
      return false;
    case Keep::OmitFalse:
      if constexpr (std::is_same_v<M, bool>) return !m;
      return false;
    case Keep::OmitEmpty:
    case Keep::OmitEmptyText:
      if constexpr (requires { m.empty(); }) return m.empty();
      return false;
    case Keep::OmitBlank:
      if constexpr (requires { m.has_value(); *m; }) {
        if (!m.has_value()) return true;
        using T = std::remove_cvref_t<decltype(*m)>;
        if constexpr (requires { (*m).empty(); }) return (*m).empty();
        if constexpr (std::is_default_constructible_v<T> && std::equality_comparable<T>) return *m == T{};
      }
      return false;
    case Keep::OmitAllUnset:
    case Keep::OmitDefault:
      // Lists and maps are left out by emptiness, never compared whole.
      if constexpr (!requires { m.begin(); } && std::is_default_constructible_v<M> && std::equality_comparable<M>) {
        return m == M{};
      }
      return false;
  }
  return false;
}

struct Count {
  std::size_t count = 0;
  template <class M>
  void operator()(std::string_view, M&, Keep = Keep::Always, Need = Need::Auto) {
    ++count;
  }
};

struct Match {
  JsonReader& r;
  std::string_view key;
  std::uint64_t& seen;
  int index = 0;
  bool matched = false;

  template <class M>
  void operator()(std::string_view name, M& m, Keep = Keep::Always, Need = Need::Auto) {
    const int i = index++;
    if (matched || name != key) return;
    matched = true;
    if (seen & (std::uint64_t(1) << i)) {
      r.fail_at(r.key_end(), "duplicate field `" + std::string(name) + "`");
      return;
    }
    seen |= std::uint64_t(1) << i;
    JsonCodec<M>::read(r, m);
  }
};

struct Settle {
  JsonReader& r;
  std::uint64_t seen;
  bool has_default;
  int index = 0;
  bool missing = false;

  template <class M>
  void operator()(std::string_view name, M&, Keep = Keep::Always, Need need = Need::Auto) {
    const int i = index++;
    if (missing || has_default || (seen & (std::uint64_t(1) << i))) return;
    const bool required = need == Need::Required || (need == Need::Auto && !is_optional_member<M>);
    if (!required) return;
    missing = true;
    r.fail_value("missing field `" + std::string(name) + "`");
  }
};

struct Elements {
  JsonReader& r;
  bool has_default;
  int given = 0;
  bool ended = false;
  bool short_ = false;  // a member without a default of its own got no element

  template <class M>
  void operator()(std::string_view, M& m, Keep = Keep::Always, Need need = Need::Auto) {
    if (r.failed() || short_) return;
    if (!ended) {
      if (r.next_element()) {
        ++given;
        JsonCodec<M>::read(r, m);
        return;
      }
      if (r.failed()) return;
      ended = true;
    }
    if (!has_default && need != Need::Own) short_ = true;
  }
};

struct Write {
  JsonWriter& w;
  std::string_view record;

  template <class M>
  void operator()(std::string_view name, const M& m, Keep k = Keep::Always, Need = Need::Auto) {
    if (left_out(m, k)) return;
    w.key(name);
    w.set_context(record, name);
    JsonCodec<M>::write(w, m);
  }
};

// The members of one record, read from the keys of an object that is
// already open (the tag of a tagged record excluded) and settled after its
// closing brace; `held` lists keys met before the tag, with the offsets of
// their values, read first.
struct HeldKey {
  std::string key;
  std::size_t value = 0;
};

template <class T>
bool read_record_keys(JsonReader& r, T& out, std::string_view tag, const std::vector<HeldKey>& held) {
  using R = DocRecord<T>;
  std::uint64_t seen = 0;
  if (!held.empty()) {
    const std::size_t resume = r.offset();
    for (const HeldKey& h : held) {
      r.seek(h.value);
      Match v{r, h.key, seen};
      R::fields(v, out);
      if (!v.matched) r.skip_value();
      if (r.failed()) return false;
    }
    r.seek(resume);
  }
  std::string_view key;
  while (r.next_key(key)) {
    if (!tag.empty() && key == tag) return r.fail_at(r.key_end(), "duplicate field `" + std::string(tag) + "`");
    Match v{r, key, seen};
    R::fields(v, out);
    if (!v.matched) r.skip_value();
    if (r.failed()) return false;
  }
  if (r.failed()) return false;
  Settle s{r, seen, R::has_default};
  R::fields(s, out);
  return !s.missing;
}

// The members of one record from the elements of an array that is already
// open (past a tag element, for a tagged record).
template <class T>
bool read_record_elements(JsonReader& r, T& out, std::size_t before);

template <class T>
void write_record_keys(JsonWriter& w, const T& v) {
  Write wv{w, DocRecord<T>::name};
  DocRecord<T>::fields(wv, v);
}

template <class T>
T make_record() {
  return described_default<DocRecord<T>, T>();
}

}  // namespace doc_json_detail

template <class T>
std::size_t doc_member_count() {
  static const std::size_t count = [] {
    doc_json_detail::Count v;
    T t{};
    DocRecord<T>::fields(v, t);
    return v.count;
  }();
  return count;
}

namespace doc_json_detail {

template <class T>
bool read_record_elements(JsonReader& r, T& out, std::size_t before) {
  using R = DocRecord<T>;
  Elements v{r, R::has_default};
  R::fields(v, out);
  if (r.failed()) return false;
  if (v.short_) {
    return r.fail_value(json_detail::invalid_record_length(std::size_t(v.given) + before, R::name,
                                                           doc_member_count<T>()));
  }
  return v.ended || r.end_array_exact();
}

}  // namespace doc_json_detail

// The tag's value: a member name (a string), matched exactly.
bool read_tag_name(JsonReader& r, std::span<const std::string_view> names, std::size_t& index);

// An internally tagged value: an object whose key `tag` names the member,
// beside the member's own keys, or an array whose first element is the name.
// The tag may stand anywhere in the object: the keys before it are passed
// over once and read after it. `read(index, in_array, held)` reads the
// member's keys (or elements) from the open object (or array).
template <class F>
bool read_internally_tagged(JsonReader& r, std::string_view tag, std::span<const std::string_view> names,
                            std::string_view what, F&& read) {
  const JsonToken tok = r.peek();
  std::size_t index = 0;
  if (tok == JsonToken::Array) {
    if (!r.begin_array()) return false;
    if (!r.next_element()) {
      if (r.failed()) return false;
      return r.fail_value("missing field `" + std::string(tag) + "`");
    }
    if (!read_tag_name(r, names, index)) return false;
    return read(index, true, std::vector<doc_json_detail::HeldKey>{});
  }
  if (tok != JsonToken::Object) return r.fail_invalid_type(what);
  if (!r.begin_object()) return false;
  std::vector<doc_json_detail::HeldKey> held;
  std::string_view key;
  while (r.next_key(key)) {
    if (key == tag) {
      if (!read_tag_name(r, names, index)) return false;
      return read(index, false, held);
    }
    doc_json_detail::HeldKey h{std::string(key), 0};
    r.peek();
    h.value = r.offset();
    held.push_back(std::move(h));
    if (!r.skip_value()) return false;
  }
  if (r.failed()) return false;
  return r.fail_value("missing field `" + std::string(tag) + "`");
}

// A record read as the member of a tagged value (see above).
template <class T>
bool read_tagged_member(JsonReader& r, T& out, std::string_view tag, bool in_array,
                        const std::vector<doc_json_detail::HeldKey>& held) {
  out = doc_json_detail::make_record<T>();
  if (in_array) return doc_json_detail::read_record_elements(r, out, 1);
  return doc_json_detail::read_record_keys(r, out, tag, held);
}

// Writes {tag: name, ...the member's keys}.
template <class T>
void write_tagged_member(JsonWriter& w, std::string_view tag, std::string_view name, const T& v) {
  w.begin_object();
  w.key(tag);
  w.string(name);
  doc_json_detail::write_record_keys(w, v);
  w.end_object();
}

// Names of enumerations that the model names only through functions.
template <class E>
struct DocEnumNames;

}  // namespace tavix::word

namespace tavix {

// Records of the document form.
template <word::DocRecordType T>
struct JsonCodec<T> {
  // Missing keys take the record's own default, whatever the holder's
  // default for the member was.
  static bool read(JsonReader& r, T& out) {
    using R = word::DocRecord<T>;
    out = word::doc_json_detail::make_record<T>();
    const JsonToken tok = r.peek();
    if (tok == JsonToken::Object) {
      if (!r.begin_object()) return false;
      return word::doc_json_detail::read_record_keys(r, out, {}, {});
    }
    if (tok == JsonToken::Array) {
      if (!r.begin_array()) return false;
      return word::doc_json_detail::read_record_elements(r, out, 0);
    }
    return r.fail_invalid_type("struct " + std::string(R::name));
  }
  static void write(JsonWriter& w, const T& v) {
    w.begin_object();
    word::doc_json_detail::Write wv{w, word::DocRecord<T>::name};
    word::DocRecord<T>::fields(wv, v);
    w.end_object();
  }
};

// Fails on the string `s`: "invalid value: string \"..\", expected <what>".
inline bool fail_string_value(JsonReader& r, std::string_view s, std::string_view expected) {
  std::string found = "string ";
  append_described_string(found, s);
  return r.fail_value("invalid value: " + found + ", expected " + std::string(expected));
}

// A name among `names` (a string, or an object whose one key is the name
// and whose value is `null`): its index.
inline bool read_unit_variant(JsonReader& r, std::span<const std::string_view> names, std::size_t& index) {
  bool object = false;
  if (!read_variant_name(r, names, index, object)) return false;
  return !object || read_unit_variant_data(r);
}

// The enumerator whose index is that of its name among `names`.
template <class E>
bool read_plain_enum(JsonReader& r, std::span<const std::string_view> names, E& v) {
  std::size_t index = 0;
  if (!read_unit_variant(r, names, index)) return false;
  v = static_cast<E>(index);
  return true;
}

// Enumerations of the word model with plain names (a string, or an object
// whose one key is the name and whose value is `null`).
template <class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E> && requires { word::EnumNames<E>::names; }>> {
  static bool read(JsonReader& r, E& v) { return read_plain_enum(r, word::EnumNames<E>::names, v); }
  static void write(JsonWriter& w, E v) { w.string(word::enum_name(v)); }
};

// Enumerations named through DocEnumNames (plain names, as above).
template <class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E> && requires { word::DocEnumNames<E>::names; }>> {
  static bool read(JsonReader& r, E& v) { return read_plain_enum(r, word::DocEnumNames<E>::names, v); }
  static void write(JsonWriter& w, E v) { w.string(word::DocEnumNames<E>::names[static_cast<std::size_t>(v)]); }
};

template <class U>
struct JsonCodec<word::UsizeRef<U>> {
  static bool read(JsonReader& r, word::UsizeRef<U>& v)
    requires(!std::is_const_v<U>)
  {
    return json_detail::read_unsigned(r, std::numeric_limits<std::uint64_t>::max(), "usize", *v.p);
  }
  static void write(JsonWriter& w, const word::UsizeRef<U>& v) { w.unsigned_int(*v.p); }
};

// One character: a string holding exactly one Unicode scalar value.
template <>
struct JsonCodec<char32_t> {
  static bool read(JsonReader& r, char32_t& v);
  static void write(JsonWriter& w, char32_t v);
};

// Holders of the model: a copy-on-write record reads and writes as the
// record; the optional holders (copy-on-write, owned, shared) as optional
// values; the compact lists as lists.
template <class T>
struct JsonCodec<word::Cow<T>> {
  static bool read(JsonReader& r, word::Cow<T>& v) {
    T t = json_default<T>();
    if (!JsonCodec<T>::read(r, t)) return false;
    v = std::move(t);
    return true;
  }
  static void write(JsonWriter& w, const word::Cow<T>& v) { JsonCodec<T>::write(w, v.get()); }
};

// An optional holder: `null` when empty, else its value.
template <class H, class T>
struct JsonHolderCodec {
  static bool read(JsonReader& r, H& v) {
    if (r.peek() == JsonToken::Null) {
      v.reset();
      return r.read_null();
    }
    T t = json_default<T>();
    if (!JsonCodec<T>::read(r, t)) return false;
    if constexpr (requires(T&& x) { H::make(std::move(x)); }) v = H::make(std::move(t));
    else v = std::move(t);
    return true;
  }
  static void write(JsonWriter& w, const H& v) {
    if (!v) return w.null();
    JsonCodec<T>::write(w, *v);
  }
};

template <class T>
struct JsonCodec<word::CowOptional<T>> : JsonHolderCodec<word::CowOptional<T>, T> {};
template <class T>
struct JsonCodec<word::Boxed<T>> : JsonHolderCodec<word::Boxed<T>, T> {};
template <class T>
struct JsonCodec<word::SharedBox<T>> : JsonHolderCodec<word::SharedBox<T>, T> {};
template <class T>
struct JsonCodec<word::ThinVec<T>> : JsonSequenceCodec<word::ThinVec<T>> {};
template <class T>
struct JsonCodec<word::SharedRows<T>> : JsonSequenceCodec<word::SharedRows<T>> {};

}  // namespace tavix

namespace tavix::word {

// Reads one value of type T from a whole document text; only white space
// may follow it.
template <class T>
std::expected<T, JsonReadError> read_doc_json(std::string_view input) {
  JsonReader r(input, kDocJsonDepth);
  T out{};
  if (JsonCodec<T>::read(r, out) && r.peek() != JsonToken::End) r.fail_syntax("trailing characters");
  if (r.failed()) return std::unexpected(r.error());
  return out;
}

// The indented text of one value, or the message of the first failure (a
// number that is not finite where the reader requires one).
template <class T>
std::expected<std::string, std::string> write_doc_json(const T& value) {
  return write_json_document(value);
}

}  // namespace tavix::word

namespace tavix {

// The shared containers of the document read and write as the containers
// they hold.
template <class K, class V>
struct JsonCodec<word::SharedMap<K, V>> {
  static bool read(JsonReader& r, word::SharedMap<K, V>& v) {
    std::map<K, V> m;
    if (!JsonCodec<std::map<K, V>>::read(r, m)) return false;
    v = std::move(m);
    return true;
  }
  static void write(JsonWriter& w, const word::SharedMap<K, V>& v) { JsonCodec<std::map<K, V>>::write(w, v.get()); }
};

template <class T>
struct JsonCodec<word::SharedVec<T>> {
  static bool read(JsonReader& r, word::SharedVec<T>& v) {
    std::vector<T> items;
    if (!JsonCodec<std::vector<T>>::read(r, items)) return false;
    v = std::move(items);
    return true;
  }
  static void write(JsonWriter& w, const word::SharedVec<T>& v) { JsonCodec<std::vector<T>>::write(w, v.get()); }
};

}  // namespace tavix
