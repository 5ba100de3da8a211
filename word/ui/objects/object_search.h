// Finding the object under the pointer page by page, and a ruler tab stop
// as the paragraph tab commands take it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "word/doc/para_props.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// Runs `hit_on` on the preferred page first, then on every other page in
// order; the first hit wins. A preferred page past the last is skipped.
template <class Hit>
std::optional<Hit> find_object_hit(std::size_t page_count, std::size_t preferred,
                                   const std::function<std::optional<Hit>(std::size_t)>& hit_on) {
  if (preferred < page_count) {
    if (auto hit = hit_on(preferred)) return hit;
  }
  for (std::size_t page = 0; page < page_count; ++page) {
    if (page == preferred) continue;
    if (auto hit = hit_on(page)) return hit;
  }
  return std::nullopt;
}

// {"pos": points, "align": "left|center|right|decimal|bar|clear",
//  "leader": "none|dot|hyphen|underscore|middleDot"}.
JsonValue tab_stop_json(const TabStop& stop);

}  // namespace tavix::word::ui
