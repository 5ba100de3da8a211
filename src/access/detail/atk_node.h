// The ATK objects of the bridge: one GObject type for nodes without text
// (the application, the window, the document, lists, tables, rows, cells,
// images) and one that also answers the text interface (paragraphs,
// headings, list items and markers, text runs, links). Each object keeps
// its own copy of what it shows, so a screen reader that still holds an
// object the document no longer has reads a defunct object, never freed
// memory.
#pragma once

#include <atk/atk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::access::detail {

struct NodeContent {
  std::string text;  // UTF-8, for the text type
  long characters = 0;
  int caret = -1;  // character offset, -1 without the caret
  std::vector<AtkObject*> children;  // not referenced: the bridge holds them
  std::vector<std::pair<std::string, std::string>> attributes;
  bool focusable = false, focused = false, editable = false, multi_line = false, defunct = false;
};

// A new object (one reference, the caller's) of the plain or the text type.
AtkObject* new_node(bool text);
bool node_has_text(AtkObject* object);
NodeContent& node_content(AtkObject* object);
// Sets the text and tells listeners what was removed and inserted; the
// caret offset is set without a signal (see `move_caret`).
void set_node_text(AtkObject* object, std::string_view text);
void move_caret(AtkObject* object, int caret);

}  // namespace tavix::access::detail
