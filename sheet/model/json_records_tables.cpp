/*
 * Converts filter criteria, alone and keyed by column, between their variant type and JSON. The
 * variant's name is the object's single key and selects which body is read or written.
 * CriteriaCodec applies that codec to each pair's second value and moves between the list form and
 * a map.
 */
#include "sheet/model/json_records_tables.h"

#include <utility>
#include <vector>

namespace tavix {

namespace {

// Reads one struct-like body into a local and moves it into the variant on success, so c keeps its
// old value when the body fails. Closing the surrounding object is left to the caller.
template <class Body>
bool read_body(JsonReader& r, FilterCriterion& c) {
  Body body = json_default<Body>();
  if (!JsonCodec<Body>::read(r, body)) return false;
  c = std::move(body);
  return true;
}

}  // namespace

bool JsonCodec<FilterCriterion>::read(JsonReader& r, FilterCriterion& c) {
  FilterCriterionKind kind{};
  bool object = false;
  if (!read_variant_kind(r, kind, object)) return false;
  // These three kinds hold one bare value and the others a struct. The flag only picks the error
  // text, because no criterion may be a bare string.
  const bool newtype = kind == FilterCriterionKind::AboveAverage || kind == FilterCriterionKind::FillColor ||
                       kind == FilterCriterionKind::FontColor;
  if (!object) {
    return r.fail_value(newtype ? "invalid type: unit variant, expected newtype variant"
                                : "invalid type: unit variant, expected struct variant");
  }
  bool ok = false;
  switch (kind) {
    case FilterCriterionKind::Values: ok = read_body<filter::Values>(r, c); break;
    case FilterCriterionKind::Custom: ok = read_body<filter::Custom>(r, c); break;
    case FilterCriterionKind::Top10: ok = read_body<filter::Top10>(r, c); break;
    case FilterCriterionKind::AboveAverage: {
      bool above = true;
      ok = JsonCodec<bool>::read(r, above);
      // Here and in the colour cases c is assigned even when the value failed to read; ok carries
      // the result, so callers must not use c after a false return.
      c = filter::AboveAverage{above};
      break;
    }
    case FilterCriterionKind::FillColor:
    case FilterCriterionKind::FontColor: {
      Color color;
      ok = JsonCodec<Color>::read(r, color);
      if (kind == FilterCriterionKind::FillColor) {
        c = filter::FillColor{color};
      } else {
        c = filter::FontColor{color};
      }
      break;
    }
    case FilterCriterionKind::Icon: ok = read_body<filter::Icon>(r, c); break;
  }
  // The object is closed only after a good body, which leaves an earlier error as the one
  // reported.
  return ok && r.end_variant();
}

void JsonCodec<FilterCriterion>::write(JsonWriter& w, const FilterCriterion& c) {
  w.begin_object();
  w.key(enum_name(criterion_kind(c)));
  std::visit(
      [&](const auto& body) {
        using B = std::decay_t<decltype(body)>;
        // The one-value kinds are written without a record around them, as in {"AboveAverage":
        // true}; the remaining bodies go through their own record.
        if constexpr (std::is_same_v<B, filter::AboveAverage>) {
          w.boolean(body.above);
        } else if constexpr (std::is_same_v<B, filter::FillColor> || std::is_same_v<B, filter::FontColor>) {
          JsonCodec<Color>::write(w, body.color);
        } else {
          JsonCodec<B>::write(w, body);
        }
      },
      c);
  w.end_object();
}

bool CriteriaCodec::read(JsonReader& r, std::map<uint32_t, FilterCriterion>& m) {
  m.clear();
  std::vector<std::pair<uint32_t, FilterCriterion>> pairs;
  if (!JsonCodec<std::vector<std::pair<uint32_t, FilterCriterion>>>::read(r, pairs)) return false;
  // Input order need not be sorted: pairs for columns 2, 0, 2 leave two entries, with column 2
  // holding the third pair's criterion. The map was cleared at the start, so a failed read leaves
  // it empty.
  for (auto& [col, criterion] : pairs) m.insert_or_assign(col, std::move(criterion));
  return true;
}

void CriteriaCodec::write(JsonWriter& w, const std::map<uint32_t, FilterCriterion>& m) {
  w.begin_array();
  // std::map iterates in ascending key order, so equal maps are written in the same order whatever
  // order they were filled in.
  for (const auto& [col, criterion] : m) {
    w.element();
    w.begin_array();
    w.element();
    w.unsigned_int(col);
    w.element();
    JsonCodec<FilterCriterion>::write(w, criterion);
    w.end_array();
  }
  w.end_array();
}

}  // namespace tavix
