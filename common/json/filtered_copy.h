// A copy of a JSON value (nlohmann::json) that leaves out the object
// members and array items a caller names, at every depth: what a log or a
// recorded command keeps of parameters that may hold a secret. And the
// texts of the members a caller names wiped where they lie, at every depth,
// before a value that held a secret is freed.
//
// Built with an explicit stack: the parameters come from scripts, and a
// deeply nested value must not exhaust the machine stack here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavix {

// `drop_member(key, value)` and `drop_item(value)` say what goes.
template <class Json, class DropMember, class DropItem>
Json filtered_copy(const Json& value, DropMember drop_member, DropItem drop_item) {
  Json out;
  struct Job {
    const Json* from;
    Json* to;
  };
  std::vector<Job> stack{{&value, &out}};
  while (!stack.empty()) {
    const Job job = stack.back();
    stack.pop_back();
    const Json& from = *job.from;
    Json& to = *job.to;
    if (from.is_object()) {
      to = Json::object();
      for (auto it = from.begin(); it != from.end(); ++it) {
        if (drop_member(static_cast<const std::string&>(it.key()), it.value())) continue;
        // Object members never move once made, so the slot stays valid
        // while the stack holds it.
        stack.push_back({&it.value(), &to[it.key()]});
      }
    } else if (from.is_array()) {
      to = Json::array();
      std::size_t kept = 0;
      for (const Json& item : from) kept += drop_item(item) ? 0 : 1;
      auto& items = to.template get_ref<typename Json::array_t&>();
      items.resize(kept);  // sized once: the element slots stay valid
      std::size_t at = 0;
      for (const Json& item : from)
        if (!drop_item(item)) stack.push_back({&item, &items[at++]});
    } else {
      to = from;
    }
  }
  return out;
}

// `names(key)` says which members' texts `wipe(text)` empties in place.
template <class Json, class Names, class Wipe>
void wipe_member_texts(Json& value, Names names, Wipe wipe) {
  std::vector<Json*> stack{&value};
  while (!stack.empty()) {
    Json& v = *stack.back();
    stack.pop_back();
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.value().is_string() && names(static_cast<const std::string&>(it.key())))
          wipe(it.value().template get_ref<std::string&>());
        else if (it.value().is_structured())
          stack.push_back(&it.value());
      }
    } else if (v.is_array()) {
      for (Json& item : v)
        if (item.is_structured()) stack.push_back(&item);
    }
  }
}

}  // namespace tavix
