// The typed records a dialog keeps its fields in.
//
// A record is a plain struct whose static `fields()` lists its members
// with the state keys they are kept under; `read_record` and
// `write_record` convert between the record and the dialog's JSON state,
// and `key(&Record::member)` names a member's key at compile time, so a
// control or a call cannot name a field the record does not have.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "word/json/doc_json_value.h"
#include "word/ui/detail/text_util.h"

namespace tavix::word::ui::form {

// The texts of a list, its other values left out.
std::vector<std::string> texts_of(const JsonValue& list);

template <class R, class T>
struct Field {
  std::string_view key;
  T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member};
}

// The members a record keeps and their state keys: the record's own
// `fields()`, or, for a record declared where the dialogs' helpers are not
// known, a specialisation of this beside the dialog that keeps it.
template <class R>
struct RecordFields {
  static constexpr auto fields() { return R::fields(); }
};

// A member's value read from the state, left as it is when the state holds
// another kind of value there.
inline void read_value(const JsonValue& v, bool& out) {
  if (v.is_boolean()) out = v.get<bool>();
}
inline void read_value(const JsonValue& v, double& out) {
  if (v.is_number()) out = v.get<double>();
}
inline void read_value(const JsonValue& v, int& out) {
  if (v.is_number_integer()) out = v.get<int>();
  else if (v.is_number() && std::isfinite(v.get<double>())) out = int(v.get<double>());
}
inline void read_value(const JsonValue& v, std::string& out) {
  if (v.is_string()) out = v.get<std::string>();
}
inline void read_value(const JsonValue& v, JsonValue& out) { out = v; }
inline void read_value(const JsonValue& v, std::vector<std::string>& out) {
  if (v.is_array()) out = texts_of(v);
}

template <class T>
JsonValue write_value(const T& v) {
  return JsonValue(v);
}

// The record kept in a state (missing members keep the record's defaults).
template <class R>
R read_record(const JsonValue& state) {
  R r{};
  std::apply([&](const auto&... f) { (read_value(detail::member(state, f.key), r.*(f.member)), ...); }, RecordFields<R>::fields());
  return r;
}

// The record written into a state, member by member.
template <class R>
void write_record(const R& r, JsonValue& state) {
  if (!state.is_object()) state = JsonValue::object();
  std::apply([&](const auto&... f) { ((state[std::string(f.key)] = write_value(r.*(f.member))), ...); }, RecordFields<R>::fields());
}

// The records of a list's rows.
template <class R>
std::vector<R> read_rows(const JsonValue& list) {
  std::vector<R> out;
  if (list.is_array())
    for (const JsonValue& one : list) out.push_back(read_record<R>(one));
  return out;
}

template <class R>
JsonValue record_state(const R& r) {
  JsonValue st = JsonValue::object();
  write_record(r, st);
  return st;
}

// The state key of a record's member; a member the record does not list
// fails to compile.
template <class R, class T>
consteval std::string_view key(T R::*member) {
  std::string_view found;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              if constexpr (std::is_same_v<std::remove_cvref_t<decltype(f.member)>, T R::*>)
                if (f.member == member) found = f.key;
            }(),
            ...);
      },
      RecordFields<R>::fields());
  if (found.empty()) throw "the record keeps no such field";
  return found;
}

}  // namespace tavix::word::ui::form
