// Copies the named members of one record into another of its type, for the
// routines that keep only some of a record's properties:
// `copy_members(out, from, &CharProps::bold, &CharProps::italic)`.
#pragma once

namespace tavix::word {

template <class T, class... Types>
void copy_members(T& to, const T& from, Types T::*... members) {
  ((to.*members = from.*members), ...);
}

}  // namespace tavix::word
