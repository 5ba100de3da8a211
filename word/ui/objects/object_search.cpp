// A ruler tab stop in the JSON form of the paragraph tab commands.
#include "word/ui/objects/object_search.h"

#include <string>

namespace tavix::word::ui {

JsonValue tab_stop_json(const TabStop& stop) {
  JsonValue out = JsonValue::object();
  out["pos"] = stop.pos;
  out["align"] = std::string(enum_name(stop.align));
  out["leader"] = std::string(enum_name(stop.leader));
  return out;
}

}  // namespace tavix::word::ui
