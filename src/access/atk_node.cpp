/*
 * Two GObject types answer ATK queries from a NodeContent that each object owns: a plain node, and
 * a text node derived from it that adds the AtkText interface. The class and interface init
 * functions install the handlers, which read that content and do not change it. Changes come
 * through node_content, set_node_text and move_caret; the last two also emit the text signals,
 * after the new value is stored. Text offsets count characters while the string is UTF-8 bytes, so
 * reads convert between the two.
 */
#include "src/access/detail/atk_node.h"

#include <algorithm>

namespace tavix::access::detail {
namespace {

struct Node {
  // Must stay the first member: GObject casts the same pointer between AtkObject and Node.
  AtkObject parent;
  // Held by pointer because GObject allocates the instance as raw zeroed memory and runs no C++
  // constructors; node_init creates it and node_finalize deletes it.
  NodeContent* content;
};
struct NodeClass {
  AtkObjectClass parent_class;
};
struct TextNode {
  Node parent;
};
struct TextNodeClass {
  NodeClass parent_class;
};

GType node_get_type();
GType text_node_get_type();

G_DEFINE_TYPE(Node, node, ATK_TYPE_OBJECT)

void node_init(Node* self) { self->content = new NodeContent(); }

void node_finalize(GObject* object) {
  Node* self = reinterpret_cast<Node*>(object);
  delete self->content;
  self->content = nullptr;
  G_OBJECT_CLASS(node_parent_class)->finalize(object);
}

// The cast is unchecked, so the object must be a Node or a type derived from it.
NodeContent& content_of(AtkObject* object) { return *reinterpret_cast<Node*>(object)->content; }

gint node_n_children(AtkObject* object) { return gint(content_of(object).children.size()); }

AtkObject* node_ref_child(AtkObject* object, gint i) {
  const auto& children = content_of(object).children;
  if (i < 0 || std::size_t(i) >= children.size()) return nullptr;
  AtkObject* child = children[std::size_t(i)];
  // The children vector holds no references, so one is added here for the caller to release.
  return ATK_OBJECT(g_object_ref(child));
}

gint node_index_in_parent(AtkObject* object) {
  AtkObject* parent = object->accessible_parent;
  // A parent of another type has no NodeContent to search, so the check must come before
  // content_of.
  if (!parent || !G_TYPE_CHECK_INSTANCE_TYPE(parent, node_get_type())) return -1;
  const auto& siblings = content_of(parent).children;
  const auto at = std::find(siblings.begin(), siblings.end(), object);
  return at == siblings.end() ? -1 : gint(at - siblings.begin());
}

AtkStateSet* node_ref_state_set(AtkObject* object) {
  AtkStateSet* set = ATK_OBJECT_CLASS(node_parent_class)->ref_state_set(object);
  const NodeContent& c = content_of(object);
  // A defunct node reports no focus, visibility or editing state, whatever its other flags still
  // say.
  if (c.defunct) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
    atk_state_set_add_state(set, s);
  if (c.focusable) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (c.focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  if (c.editable) atk_state_set_add_state(set, ATK_STATE_EDITABLE);
  if (c.multi_line) atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
  return set;
}

AtkAttributeSet* node_attributes(AtkObject* object) {
  AtkAttributeSet* out = nullptr;
  for (const auto& [name, value] : content_of(object).attributes) {
    // The caller frees the list with g_free, so the entry and both strings come from GLib's
    // allocator.
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup(name.c_str());
    a->value = g_strdup(value.c_str());
    out = g_slist_append(out, a);
  }
  return out;
}

void node_class_init(NodeClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = node_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = node_n_children;
  atk->ref_child = node_ref_child;
  atk->get_index_in_parent = node_index_in_parent;
  atk->ref_state_set = node_ref_state_set;
  atk->get_attributes = node_attributes;
}

// The text interface, in character offsets.
const gchar* at_char(const NodeContent& c, gint offset) {
  // g_utf8_offset_to_pointer does not look for the end of the string, so the clamp keeps it
  // inside; an offset equal to the count lands on the terminator.
  offset = std::clamp<gint>(offset, 0, gint(c.characters));
  return g_utf8_offset_to_pointer(c.text.c_str(), offset);
}

gchar* text_get_text(AtkText* text, gint start, gint end) {
  const NodeContent& c = content_of(ATK_OBJECT(text));
  // A negative end means the end of the text. For "città" (5 characters, 6 bytes), start 4 and end
  // -1 give characters 4 to 5, which are bytes 4 to 6: "à".
  if (end < 0 || end > c.characters) end = gint(c.characters);
  start = std::clamp<gint>(start, 0, end);
  const gchar* from = at_char(c, start);
  return g_strndup(from, gsize(at_char(c, end) - from));
}

gint text_character_count(AtkText* text) { return gint(content_of(ATK_OBJECT(text)).characters); }

gint text_caret_offset(AtkText* text) { return content_of(ATK_OBJECT(text)).caret; }

gunichar text_character_at(AtkText* text, gint offset) {
  const NodeContent& c = content_of(ATK_OBJECT(text));
  if (offset < 0 || offset >= c.characters) return 0;
  return g_utf8_get_char(at_char(c, offset));
}

gboolean text_set_caret(AtkText*, gint) { return FALSE; }

// One character, else the whole text: a node's text is one paragraph's (or
// one run's), so a word, sentence or line request reads all of it.
gchar* text_string_at(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const NodeContent& c = content_of(ATK_OBJECT(text));
  // With 5 characters, offset 4 gives the range 4 to 5, and offset 5 gives 5 to 5 with an empty
  // string.
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    *start = std::clamp<gint>(offset, 0, gint(c.characters));
    *end = std::min<gint>(*start + 1, gint(c.characters));
  } else {
    *start = 0;
    *end = gint(c.characters);
  }
  return text_get_text(text, *start, *end);
}

gint text_n_selections(AtkText*) { return 0; }

void text_iface_init(AtkTextIface* iface) {
  iface->get_text = text_get_text;
  iface->get_character_count = text_character_count;
  iface->get_caret_offset = text_caret_offset;
  iface->get_character_at_offset = text_character_at;
  iface->set_caret_offset = text_set_caret;
  iface->get_string_at_offset = text_string_at;
  iface->get_n_selections = text_n_selections;
}

// Deriving from the node type keeps its child, state and attribute handlers and lets content_of
// work on both types.
G_DEFINE_TYPE_WITH_CODE(TextNode, text_node, node_get_type(), G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, text_iface_init))

void text_node_init(TextNode*) {}
void text_node_class_init(TextNodeClass*) {}

}  // namespace

AtkObject* new_node(bool text) {
  AtkObject* object = ATK_OBJECT(g_object_new(text ? text_node_get_type() : node_get_type(), nullptr));
  atk_object_initialize(object, nullptr);
  return object;
}

bool node_has_text(AtkObject* object) { return G_TYPE_CHECK_INSTANCE_TYPE(object, text_node_get_type()); }

NodeContent& node_content(AtkObject* object) { return content_of(object); }

void set_node_text(AtkObject* object, std::string_view text) {
  NodeContent& c = content_of(object);
  if (c.text == text) return;
  const std::string old = std::move(c.text);
  // Read before the count is overwritten below, since the removal signal needs the old length.
  const long old_count = c.characters;
  c.text = std::string(text);
  c.characters = g_utf8_strlen(c.text.c_str(), gssize(c.text.size()));
  if (!node_has_text(object)) return;
  // The whole text is replaced, with no search for a common part: "abc" to "abcd" removes 3
  // characters at 0, then inserts 4 at 0. A listener that queries during either signal already
  // reads the new text.
  if (old_count > 0) g_signal_emit_by_name(object, "text-remove", 0, gint(old_count), old.c_str());
  if (c.characters > 0) g_signal_emit_by_name(object, "text-insert", 0, gint(c.characters), c.text.c_str());
}

void move_caret(AtkObject* object, int caret) {
  NodeContent& c = content_of(object);
  if (c.caret == caret) return;
  c.caret = caret;
  // Losing the caret (-1) is stored silently.
  if (caret >= 0 && node_has_text(object)) g_signal_emit_by_name(object, "text-caret-moved", gint(caret));
}

}  // namespace tavix::access::detail
