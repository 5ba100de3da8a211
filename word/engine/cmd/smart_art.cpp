// The SmartArt family: inserting a diagram and changing the items, layout
// and colours of the selected one. A diagram's record is never changed in
// place: each change draws a new graphic from a changed copy and swaps it
// into the object, whose size, text and placement stay.
#include <algorithm>
#include <functional>

#include "word/doc/links.h"
#include "word/engine/detail/chart_graphics.h"
#include "word/engine/detail/smart_art.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The default size in points: at 72 points to the inch, 432 by 252 is 6 by 3.5 inches. Both values
// serve twice, as the starting values of SmartArtInsertParams and as the fallbacks handed to
// `graphic_side_arg`.
constexpr float kSmartArtDefaultWidth = 432;
constexpr float kSmartArtDefaultHeight = 252;

// Dereferences `g.smart_art` without a test, so the caller must pass a graphic that carries a
// record. Both callers pass one just drawn from a spec.
JsonValue smart_art_result(const Graphic& g) { return graphic_record_result("smartArt", serialize_value(*g.smart_art)); }

struct SmartArtInsertParams {
  SmartArtLayout layout = SmartArtLayout::BasicList;
  // Unset is not the same as an empty list: only a set value replaces the sample items of the
  // layout. The same goes for `colors`.
  std::optional<std::vector<SmartArtItem>> items;
  std::optional<SmartArtColors> colors;
  float width = kSmartArtDefaultWidth;
  float height = kSmartArtDefaultHeight;
};

// Reads the arguments without the session, so nothing in the document can change before all of
// them have been accepted. The first bad one ends the reading, in the order layout, items,
// colours.
std::expected<SmartArtInsertParams, SessionError> read_smart_art_insert_params(const JsonValue& args) {
  SmartArtInsertParams p;
  auto layout = parse_smart_art_layout_arg(args);
  if (!layout) return std::unexpected(layout.error());
  // The parser's answer has two layers: an error for a bad layout, and an empty optional when none
  // was given, which becomes BasicList here.
  p.layout = layout->value_or(SmartArtLayout::BasicList);
  // A null `items` counts as not given and leaves the optional unset, while anything else must
  // pass the parser.
  if (const JsonValue& items = arg(args, "items"); !items.is_null()) {
    auto read = parse_smart_art_items_arg(items);
    if (!read) return std::unexpected(read.error());
    p.items = std::move(*read);
  }
  auto colors = parse_smart_art_colors_arg(args);
  if (!colors) return std::unexpected(colors.error());
  p.colors = *colors;
  p.width = graphic_side_arg(args, "width", kSmartArtDefaultWidth);
  p.height = graphic_side_arg(args, "height", kSmartArtDefaultHeight);
  return p;
}

// Starts from the layout's sample record and lets the given items and colours replace those parts,
// so the spec is complete whatever was left out. The graphic is drawn before the document is
// touched and goes in as the last step.
Result smart_art_insert(Session& s, const JsonValue& args) {
  auto read = read_smart_art_insert_params(args);
  if (!read) return std::unexpected(read.error());
  SmartArtSpec spec = SmartArtSpec::sample(read->layout);
  if (read->items) spec.items = std::move(*read->items);
  if (read->colors) spec.colors = *read->colors;
  // Only the width is limited to the column, and the height stays as asked, so a wide request
  // changes its proportions: 600 by 200 in a column of 450 becomes 450 by 200. The limit comes
  // before the drawing because the graphic is built for the same size the object gets.
  const float width = std::min(read->width, graphic_column_width(s.state().document));
  const float height = read->height;
  auto graphic = SharedBox<Graphic>::make(
      build_smart_art_graphic(std::move(spec), s.state().document.settings.theme_colors, width, height));
  // The result has to be taken from the graphic here, since the insertion below moves the box
  // away. The size it reports is the limited one, not the requested one.
  JsonValue out = smart_art_result(*graphic);
  out["width"] = width;
  out["height"] = height;
  if (auto done = insert_graphic_at_selection(s, std::move(graphic), width, height); !done) {
    return std::unexpected(done.error());
  }
  return out;
}

// The common course of the editing commands: the change (which may refuse)
// applied to a copy of the selected diagram's record, drawn anew at the
// object's size.
Result smart_art_edit(Session& s, const std::function<std::expected<void, SessionError>(SmartArtSpec&)>& change) {
  // The checks below cover three cases: no selected object, an object that is not a graphic, and a
  // graphic without a SmartArt record. All give the same error, even though most commands that
  // come here also register `smart_art_selection_available`.
  auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Graphic>() : nullptr;
  if (!g || !g->graphic || !g->graphic->smart_art) {
    return std::unexpected(SessionError::not_available("select a SmartArt graphic first"));
  }
  // This copy is what lets a change refuse at any point: when `change` returns an error, the copy
  // is dropped and the selected diagram is as it was.
  SmartArtSpec spec = *g->graphic->smart_art;
  if (auto done = change(spec); !done) return std::unexpected(done.error());
  // The size comes from the object and not from the record, so a diagram that was resized is
  // redrawn at its present size.
  auto graphic = SharedBox<Graphic>::make(
      build_smart_art_graphic(std::move(spec), s.state().document.settings.theme_colors, g->w, g->h));
  // As in the insertion, the record is serialized before the box is moved into the object.
  JsonValue out = smart_art_result(*graphic);
  if (auto done = swap_object_graphic(s, primary->pos, std::move(graphic)); !done) return std::unexpected(done.error());
  return out;
}

// Replaces the whole outline and never merges it with the old one. The items are parsed before the
// selection is looked at, so a bad list is reported even when no diagram is selected.
Result smart_art_items(Session& s, const JsonValue& args) {
  if (!graphic_has_key(args, "items")) {
    return std::unexpected(SessionError::bad_params("`items` is required: " + std::string(kSmartArtItemsShape)));
  }
  auto items = parse_smart_art_items_arg(args.at("items"));
  if (!items) return std::unexpected(items.error());
  return smart_art_edit(s, [&](SmartArtSpec& spec) -> std::expected<void, SessionError> {
    // Moves the parsed list out of the closure's surroundings, which works because
    // `smart_art_edit` calls the change at most once. A second call would find the list emptied.
    spec.items = std::move(*items);
    return {};
  });
}

// Changes only the view state, not a diagram, so it needs no selection. Without a `value` the flag
// flips: a shown pane is hidden and the result says false.
Result smart_art_text_pane(Session& s, const JsonValue& args) {
  s.state().view.smart_art_pane = arg_bool(args, "value").value_or(!s.state().view.smart_art_pane);
  JsonValue out = JsonValue::object();
  out["value"] = s.state().view.smart_art_pane;
  return out;
}

// Adds one item to the selected diagram, either as the next item at the level of the reference
// item or, with `below`, as its first sub-item.
Result smart_art_add_shape(Session& s, const JsonValue& args) {
  auto after = parse_smart_art_index_arg(args, "after");
  if (!after) return std::unexpected(after.error());
  const JsonValue& t = arg(args, "text");
  // A missing text, or one that is not a string, gives an item with empty text and no error.
  const std::string text = t.is_string() ? clean_smart_art_text(t.get_ref<const std::string&>()) : std::string();
  const bool below = arg_true(args, "below");
  return smart_art_edit(s, [&](SmartArtSpec& spec) -> std::expected<void, SessionError> {
    auto& items = spec.items;
    // The limit is tested before the item is added, so a full list is refused and not cut. The
    // message spells the limit out as 100, so changing SMART_ART_MAX_ITEMS means changing the text
    // too.
    if (items.size() >= SMART_ART_MAX_ITEMS) {
      return std::unexpected(SessionError::failed("a SmartArt graphic holds at most 100 items"));
    }
    // With no items there is nothing to stand next to or under, so `after` and `below` are ignored
    // and the item starts at level 0. This also keeps `items.size() - 1` below from wrapping
    // around.
    if (items.empty()) {
      items.push_back(SmartArtItem{text, 0});
      return {};
    }
    // An index past the end falls back to the last item without an error: with 5 items, `after` 9
    // means item 4. Promotion and demotion refuse such an index.
    const std::size_t ref = after->has_value() && **after < items.size() ? **after : items.size() - 1;
    if (below) {
      // The new item goes directly after the reference item, ahead of the sub-items it already
      // has. Its level is capped, so under an item at the deepest level it becomes a neighbour at
      // that same level.
      const auto level = static_cast<std::uint8_t>(std::min<int>(items[ref].level + 1, SMART_ART_MAX_LEVEL));
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(ref + 1), SmartArtItem{text, level});
    } else {
      // Inserting at the end of the subtree keeps the reference item's sub-items with it. For
      // levels 0, 1, 1, 0 and reference 0 the end is 3, and the result is 0, 1, 1, 0, 0 with the
      // new item at index 3.
      const std::size_t end = smart_art_subtree(items, ref).second;
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(end), SmartArtItem{text, items[ref].level});
    }
    return {};
  });
}

// The item a promotion or demotion moves: "index", else the last item.
std::expected<std::size_t, SessionError> smart_art_moved_item(const SmartArtSpec& spec,
                                                              const std::optional<std::size_t>& index) {
  // Has to come first, because the default below subtracts one from the size and would wrap around
  // on an empty list.
  if (spec.items.empty()) return std::unexpected(SessionError::failed("the graphic has no items"));
  const std::size_t i = index.value_or(spec.items.size() - 1);
  // Only a given index can fail here. Indexes count from 0, so in a graphic of 5 items the last
  // valid one is 4.
  if (i >= spec.items.size()) {
    return std::unexpected(SessionError::bad_params("no item " + std::to_string(i) + ": the graphic has " +
                                                    std::to_string(spec.items.size()) + " items"));
  }
  return i;
}

// Moves the item "index" (else the last) with the items under it one level
// up (a promotion) or down (a demotion).
Result smart_art_change_level(Session& s, const JsonValue& args, bool down) {
  auto index = parse_smart_art_index_arg(args, "index");
  if (!index) return std::unexpected(index.error());
  return smart_art_edit(s, [&](SmartArtSpec& spec) -> std::expected<void, SessionError> {
    auto i = smart_art_moved_item(spec, *index);
    if (!i) return std::unexpected(i.error());
    auto& items = spec.items;
    // `end` is one past the last item of the subtree, and both loops below run from the item up to
    // it.
    const std::size_t end = smart_art_subtree(items, *i).second;
    if (down) {
      // A demoted item must find a parent in the item before it or above that one, so the first
      // item can't move, nor can one whose predecessor is shallower. In levels 0, 0 the second
      // item can become 1; in 0, 1 it can't become 2, as that would skip a level.
      bool blocked = *i == 0 || items[*i - 1].level < items[*i].level;
      // One item at the deepest level anywhere in the subtree blocks the whole move. Moving only
      // the others would change their depth relative to each other.
      for (std::size_t k = *i; k < end && !blocked; ++k) blocked = items[k].level >= SMART_ART_MAX_LEVEL;
      if (blocked) {
        return std::unexpected(
            SessionError::failed("this item can't go down a level (it needs an item before it at its level)"));
      }
    } else if (items[*i].level == 0) {
      // Testing the moved item alone is enough, because the items under it are deeper and can't be
      // at 0. Without the test, 0 minus 1 would become 255 in the cast.
      return std::unexpected(SessionError::failed("this item is already at the top level"));
    }
    // The whole subtree shifts by the same step, so its shape is kept: levels 1, 2, 2 become 0, 1,
    // 1 on promotion.
    for (std::size_t k = *i; k < end; ++k) items[k].level = static_cast<std::uint8_t>(items[k].level + (down ? 1 : -1));
    return {};
  });
}

Result smart_art_promote(Session& s, const JsonValue& args) { return smart_art_change_level(s, args, false); }

Result smart_art_demote(Session& s, const JsonValue& args) { return smart_art_change_level(s, args, true); }

// Sets one choice of the selected diagram read from the arguments, which
// must give it (`required` otherwise).
template <class Choice>
Result smart_art_set(Session& s, std::expected<std::optional<Choice>, SessionError> read, Choice SmartArtSpec::*field,
                     const std::string& required) {
  // `read` arrives already parsed and has three outcomes: an error is passed on, an empty optional
  // means the argument was missing, and a value is applied.
  if (!read) return std::unexpected(read.error());
  if (!*read) return std::unexpected(SessionError::bad_params(required));
  const Choice chosen = **read;
  // The member pointer picks the field to write, so layout and colours share this one path and
  // every other part of the record is carried over from the copy.
  return smart_art_edit(s, [chosen, field](SmartArtSpec& spec) -> std::expected<void, SessionError> {
    spec.*field = chosen;
    return {};
  });
}

// Only the layout field changes. The items stay, unlike in an insertion, where the layout also
// decides the sample items.
Result smart_art_layout(Session& s, const JsonValue& args) {
  return smart_art_set(s, parse_smart_art_layout_arg(args), &SmartArtSpec::layout,
                       "`layout` is required: " + std::string(kSmartArtLayoutList));
}

// The registered argument here is `variant`, while the insertion documents `colors`. Both commands
// read it through `parse_smart_art_colors_arg`.
Result smart_art_colors(Session& s, const JsonValue& args) {
  return smart_art_set(s, parse_smart_art_colors_arg(args), &SmartArtSpec::colors,
                       "`variant` is required: " + std::string(kSmartArtColorList));
}

// Writes Accent1 directly and does not ask the layout's sample for its colours, so the result is
// the same for every layout.
Result smart_art_reset(Session& s, const JsonValue&) {
  return smart_art_edit(s, [](SmartArtSpec& spec) -> std::expected<void, SessionError> {
    spec.colors = SmartArtColors::Accent1;
    return {};
  });
}

}  // namespace

// The two commands without an availability function, insertion and the text pane, work with no
// diagram selected. The others go through `smart_art_edit`. The last field is false only for the
// text pane, the one command here that leaves the document alone.
void register_smart_art_commands(std::vector<CommandSpec>& out) {
  out.push_back({"insert.smartArt", "SmartArt", "Insert › Illustrations", "",
                 R"({"layout"?: "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn", "items"?: [string | {"text": string, "level"?: 0-7}], "colors"?: "accent1…accent6|colorful", "width"?: pt, "height"?: pt} (no items: sample items for the layout))",
                 nullptr, smart_art_insert, true});
  out.push_back({"smartArt.items", "Edit Items", "SmartArt Design › Create Graphic", "",
                 R"({"items": [string | {"text": string, "level"?: 0-7}]} (replaces the outline))",
                 smart_art_selection_available, smart_art_items, true});
  out.push_back({"smartArt.textPane", "Text Pane", "SmartArt Design › Create Graphic", "",
                 R"({"value"?: bool} (no value: show or hide the Text Pane))", nullptr, smart_art_text_pane, false});
  out.push_back({"smartArt.addShape", "Add Shape", "SmartArt Design › Create Graphic", "",
                 R"({"after"?: item index (default: the last), "text"?: string, "below"?: bool (a sub-item instead of the next item)})",
                 smart_art_selection_available, smart_art_add_shape, true});
  out.push_back({"smartArt.promote", "Promote", "SmartArt Design › Create Graphic", "",
                 R"({"index"?: item index (default: the last)} (the item and the items under it move up a level))",
                 smart_art_selection_available, smart_art_promote, true});
  out.push_back({"smartArt.demote", "Demote", "SmartArt Design › Create Graphic", "",
                 R"({"index"?: item index (default: the last)} (the item and the items under it move down a level))",
                 smart_art_selection_available, smart_art_demote, true});
  out.push_back({"smartArt.layout", "Change Layout", "SmartArt Design › Layouts", "",
                 R"({"layout": "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn"})",
                 smart_art_selection_available, smart_art_layout, true});
  out.push_back({"smartArt.colors", "Change Colors", "SmartArt Design › SmartArt Styles", "",
                 R"({"variant": "accent1|accent2|accent3|accent4|accent5|accent6|colorful"})",
                 smart_art_selection_available, smart_art_colors, true});
  out.push_back({"smartArt.reset", "Reset Graphic", "SmartArt Design › Reset", "",
                 R"({} (back to the default colours; the items and layout stay))", smart_art_selection_available,
                 smart_art_reset, true});
}

}  // namespace tavix::word
