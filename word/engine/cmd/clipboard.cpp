// The clipboard commands of the edit family: copy, cut, the Spike, the
// paste variants and the Clipboard pane, and Paste Special.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "common/text/ascii.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/paste.h"
#include "word/engine/paste_formats.h"
#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/entry_points.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Key of the autotext entry that edit_spike appends to and edit_insert_spike takes out, so the
// Spike lives in the same map as the other autotext entries.
constexpr std::string_view kSpike = "Spike";

// Declared ahead because the comparison is recursive: same_blocks calls same_block, which for
// table cells calls same_block_lists, which calls same_blocks again for nested content.
bool same_blocks(const std::vector<Block>& a, const std::vector<Block>& b);

// Compares the blocks of two table cells in order. Lists of different length differ at once, which
// also keeps the index valid for both.
bool same_block_lists(const BlockList& a, const BlockList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Two entries that point at the same block are equal by definition, so the deep comparison is
    // skipped, and with it the copy of each block into a one-element vector that the next line
    // makes.
    if (a[i].get() == b[i].get()) continue;
    if (!same_blocks({*a[i]}, {*b[i]})) return false;
  }
  return true;
}

// Deep equality of two blocks, used to spot a repeated copy. A paragraph never equals a table.
// Tables are compared from the cheapest test to the dearest: properties, column grid and row count
// first, then each row, and cell contents last.
bool same_block(const Block& a, const Block& b) {
  if (a.is_para() != b.is_para()) return false;
  if (a.is_para()) return a.para()->same_content(*b.para());
  const Table& x = *a.table();
  const Table& y = *b.table();
  // The row counts must match before the loop below, since it indexes both tables with the same r;
  // the cell count check in the loop does the same for c.
  if (!(x.props == y.props) || x.grid != y.grid || x.rows.size() != y.rows.size()) return false;
  for (std::size_t r = 0; r < x.rows.size(); ++r) {
    const Row& rx = x.rows[r];
    const Row& ry = y.rows[r];
    if (!(rx.props == ry.props) || rx.cells.size() != ry.cells.size()) return false;
    for (std::size_t c = 0; c < rx.cells.size(); ++c) {
      // Cell properties are held through a pointer, so both sides are dereferenced to compare the
      // values. Comparing the pointers would make equal cells from two separate copies look
      // different.
      if (!(*rx.cells[c].props == *ry.cells[c].props)) return false;
      if (!same_block_lists(rx.cells[c].blocks, ry.cells[c].blocks)) return false;
    }
  }
  return true;
}

// Order matters here: the same blocks in another sequence count as different content.
bool same_blocks(const std::vector<Block>& a, const std::vector<Block>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_block(a[i], b[i])) return false;
  }
  return true;
}

// The pictures a fragment's blocks refer to, by media name.
std::set<std::string> fragment_media(const Fragment& f) {
  // A set, so a picture used several times counts once in the size estimate, and two fragments can
  // be compared without regard to the order of their pictures.
  std::set<std::string> out;
  for (const Block& b : f.blocks) {
    Block::for_each_paragraph(b, [&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) {
        if (const auto* image = o.as<InlineObject::Image>()) out.insert(image->media);
      }
    });
  }
  return out;
}

// Total of inline objects over the paragraphs of the fragment. clipboard_items_value uses it both
// as the object count and to correct the character count.
std::uint64_t fragment_objects(const Fragment& f) {
  std::uint64_t n = 0;
  for (const Block& b : f.blocks) Block::for_each_paragraph(b, [&](const Paragraph& p) { n += p.objects.size(); });
  return n;
}

// Builds the answer of copy and cut from the clipboard state, so copy_step must have stored the
// new fragment and text before calling it. The HTML form is written afresh from the internal
// fragment and also kept in the state.
JsonValue copy_result(Session& s) {
  if (s.state().internal_clipboard) {
    s.state().clipboard.html = write_html_clipboard(Document::from_fragment(*s.state().internal_clipboard));
  } else {
    // Without a fragment the HTML of an earlier copy must go, or it would be returned next to a
    // text it doesn't belong to.
    s.state().clipboard.html.clear();
  }
  JsonValue v = JsonValue::object();
  v["text"] = s.state().clipboard.text;
  if (!s.state().clipboard.html.empty()) v["html"] = s.state().clipboard.html;
  // One equation alone: its MathML, as the HTML form writes it.
  if (s.state().internal_clipboard && s.state().internal_clipboard->single_equation()) {
    const std::size_t open = s.state().clipboard.html.find("<math");
    // When no opening tag was found the search starts at 0 instead of npos; the test below then
    // rejects the pair anyway.
    const std::size_t close = s.state().clipboard.html.find("</math>", open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) {
      // The 7 is the length of "</math>", so the closing tag is included. With open at 10 and
      // close at 50 the piece is 47 characters long and ends just before offset 57.
      v["mathml"] = s.state().clipboard.html.substr(open, close + 7 - open);
    }
  }
  return v;
}

// Shared by copy and cut. The fragment is stored in three forms: plain text, an item for the
// Clipboard pane, and the internal clipboard that later pastes read.
JsonValue copy_step(Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  // A collapsed selection answers with an empty text and leaves the clipboard and the pane as they
  // were, so copying nothing doesn't lose the previous copy.
  if (start == end) {
    JsonValue v = JsonValue::object();
    v["text"] = "";
    return v;
  }
  Fragment fragment = s.state().document.copy_range(start, end);
  s.state().clipboard.text = fragment_copy_text(fragment);
  add_clipboard_item(s.state().clipboard, fragment, s.state().clipboard.text);
  // The move comes last because the text and the pane item are both made from the fragment.
  s.state().internal_clipboard = std::move(fragment);
  return copy_result(s);
}

Result edit_copy(Session& s, const JsonValue&) { return copy_step(s); }

// The copy has to run first, since it reads the selected range that the later steps remove. Its
// answer is kept and returned at the end, so cut reports the same value as copy.
Result edit_cut(Session& s, const JsonValue&) {
  JsonValue result = copy_step(s);
  auto handled = cut_as_tracked_move(s);
  if (!handled) return std::unexpected(handled.error());
  // cut_as_tracked_move answers true when it has dealt with the selection itself; a plain deletion
  // on top of that would act on the document twice.
  if (!*handled) {
    if (auto r = s.delete_selection(); !r) return std::unexpected(r.error());
  }
  // Runs after either kind of removal, because the cut may have emptied a content control, which
  // then needs its placeholder back.
  if (auto r = restore_empty_control_placeholder(s); !r) return std::unexpected(r.error());
  return result;
}

// choose_paste_content settles what to paste, and its result is either a fragment or a plain
// string. Each kind has its own insertion path, and both end with the selection after the paste.
// paste_with_clipboard also comes through here.
Result paste_run(Session& s, const JsonValue& args) {
  auto content = choose_paste_content(s, args);
  if (!content) return std::unexpected(content.error());
  if (auto* fragment = std::get_if<Fragment>(&*content)) {
    if (auto r = insert_fragment_at_selection(s, std::move(*fragment)); !r) return std::unexpected(r.error());
  } else if (auto r = paste_plain_text(s, std::get<std::string>(*content)); !r) {
    return std::unexpected(r.error());
  }
  return s.selection_value();
}

// Turns CRLF and LF into a single CR and keeps a lone CR, for text handed to insert_text.
std::string line_ends_to_cr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CRLF pair is dropped and the LF after it becomes the CR, so "a\r\nb" gives
    // "a\rb" with one break. Without this step the pair would give two breaks. The bounds test
    // lets a CR at the very end through.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  return out;
}

// A string in `text` wins over the internal clipboard even when it is empty; in that case the
// command fails with "the clipboard is empty" and does not fall back to the fragment.
Result edit_paste_text(Session& s, const JsonValue& args) {
  std::string text;
  if (const JsonValue& t = arg(args, "text"); t.is_string()) {
    text = t.get_ref<const std::string&>();
  } else if (s.state().internal_clipboard) {
    text = fragment_text(*s.state().internal_clipboard);
  }
  if (text.empty()) return std::unexpected(SessionError::failed("the clipboard is empty"));
  if (auto r = s.insert_text(line_ends_to_cr(text), false); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// Differs from Paste in two ways: the content is obtained as a fragment in every case, and its
// formatting is adjusted to the session before insertion. The adjustment must come first, as the
// fragment is moved away by the insert.
Result edit_paste_merge(Session& s, const JsonValue& args) {
  auto fragment = paste_content_fragment(s, args);
  if (!fragment) return std::unexpected(fragment.error());
  apply_merge_formatting(s, *fragment);
  if (auto r = insert_fragment_at_selection(s, std::move(*fragment)); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// Pastes a fragment exactly as Paste pastes the internal clipboard.
Result paste_with_clipboard(Session& s, Fragment fragment) {
  // The fragment stands in for the internal clipboard only while paste_run works. The previous
  // content is put back before the result is returned, whether the paste succeeded or failed, so
  // pasting from the pane doesn't change what the next Paste inserts.
  std::optional<Fragment> kept = std::exchange(s.state().internal_clipboard, std::move(fragment));
  Result r = paste_run(s, JsonValue::object());
  s.state().internal_clipboard = std::move(kept);
  return r;
}

// ---------------------------------------------------------------------------
// The Clipboard pane

std::expected<std::size_t, SessionError> clipboard_index_param(const JsonValue& args, std::size_t count) {
  // Accepts unsigned, signed and floating JSON numbers and returns an index that is below count.
  // Negative and non-finite numbers get the same message as a missing index, while one past the
  // end names the index and the count.
  const JsonValue& v = arg(args, "index");
  const SessionError required = SessionError::bad_params("`index` (number, 0 = newest) is required");
  if (!v.is_number()) return std::unexpected(required);
  std::uint64_t index = 0;
  // The unsigned test comes before the integer test so that large values aren't read through a
  // signed type.
  if (v.is_number_unsigned()) {
    index = v.get<std::uint64_t>();
  } else if (v.is_number_integer()) {
    if (v.get<std::int64_t>() < 0) return std::unexpected(required);
    index = static_cast<std::uint64_t>(v.get<std::int64_t>());
  } else {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0) return std::unexpected(required);
    // A fraction is cut off, so 1.9 selects item 1. The limit, as a double, is 2^64; converting a
    // value that large to a 64-bit integer is undefined, so it becomes UINT64_MAX and the range
    // check rejects it.
    index = d >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(d);
  }
  if (index >= count) {
    return std::unexpected(SessionError::bad_params("no clipboard item " + std::to_string(index) + " (there are " +
                                                    std::to_string(count) + ")"));
  }
  return static_cast<std::size_t>(index);
}

// The position in the array is the index that the paste and delete commands expect, with 0 as the
// newest item. Indexes shift after a copy or a deletion, so a caller needs a fresh list each time.
JsonValue clipboard_items_value(const Session& s) {
  JsonValue out = JsonValue::array();
  for (std::size_t i = 0; i < s.state().clipboard.items.size(); ++i) {
    const ClipboardItem& item = s.state().clipboard.items[i];
    JsonValue v = JsonValue::object();
    v["index"] = static_cast<std::uint64_t>(i);
    v["preview"] = clipboard_item_preview(item.text);
    // Each inline object counts as one character, whether or not the plain
    // text carries an object character for it.
    const std::uint64_t objects = fragment_objects(item.fragment);
    std::uint64_t marks = 0;
    for (std::size_t at = item.text.find(OBJECT_MARKER); at != std::string::npos;
         at = item.text.find(OBJECT_MARKER, at + 1)) {
      ++marks;
    }
    // The object characters found in the text are taken out and the real object count is put in.
    // Two letters and one object give 3 both ways: 3 - 1 + 1 when the text has the character, 2 -
    // 0 + 1 when it doesn't.
    v["chars"] = static_cast<std::uint64_t>(utf8_count(item.text)) - marks + objects;
    v["objects"] = objects;
    out.push_back(std::move(v));
  }
  return out;
}

// Like the two checks after it, returns the reason a command can't run, or nullopt when it can.
// The views refer to string literals, so they stay valid after the return.
std::optional<std::string_view> pane_items_nonempty(const Session& s) {
  if (s.state().clipboard.items.empty()) return "the Clipboard pane is empty";
  return std::nullopt;
}

std::optional<std::string_view> selection_nonempty(const Session& s) {
  if (s.state().selection.collapsed()) return "nothing is selected";
  return std::nullopt;
}

// Equation editing is tested first, so its message is the one given even when the Spike is empty
// too.
std::optional<std::string_view> spike_available(const Session& s) {
  if (s.state().equation_edit) return "leave the equation first";
  if (!s.state().autotext.contains(std::string(kSpike))) return "the Spike is empty";
  return std::nullopt;
}

// Sets the pane's visibility to `value`, or flips it when no such argument is given, and answers
// with the new state and the number of items.
Result edit_clipboard_pane(Session& s, const JsonValue& args) {
  const auto value = arg_bool(args, "value");
  s.state().clipboard.pane_visible = value ? *value : !s.state().clipboard.pane_visible;
  JsonValue v = JsonValue::object();
  v["value"] = s.state().clipboard.pane_visible;
  v["count"] = static_cast<std::uint64_t>(s.state().clipboard.items.size());
  return v;
}

Result edit_clipboard_items(Session& s, const JsonValue&) { return clipboard_items_value(s); }

Result edit_paste_clipboard_item(Session& s, const JsonValue& args) {
  auto index = clipboard_index_param(args, s.state().clipboard.items.size());
  if (!index) return std::unexpected(index.error());
  // The fragment is passed by value, so the item is copied and stays in the pane for further
  // pastes.
  return paste_with_clipboard(s, s.state().clipboard.items[*index].fragment);
}

// Items are stored newest first and walked backwards, so they land in the order they were copied:
// after copying A, B and C the paste gives A, B, C.
Result edit_paste_all_clipboard(Session& s, const JsonValue&) {
  JsonValue result = s.selection_value();
  // All fragments are copied before the first paste. The loop can then move each one into
  // paste_with_clipboard without emptying the pane's items or depending on the list while the
  // document changes.
  std::vector<Fragment> copies;
  copies.reserve(s.state().clipboard.items.size());
  for (auto it = s.state().clipboard.items.rbegin(); it != s.state().clipboard.items.rend(); ++it) copies.push_back(it->fragment);
  for (Fragment& f : copies) {
    auto r = paste_with_clipboard(s, std::move(f));
    // The first failure ends the command and is returned as it is; the remaining items aren't
    // tried.
    if (!r) return r;
    result = std::move(*r);
  }
  return result;
}

// Answers with the remaining list, whose indexes are renumbered: after deleting item 1 of three,
// the former item 2 is item 1.
Result edit_delete_clipboard_item(Session& s, const JsonValue& args) {
  auto index = clipboard_index_param(args, s.state().clipboard.items.size());
  if (!index) return std::unexpected(index.error());
  s.state().clipboard.items.erase(s.state().clipboard.items.begin() + static_cast<std::ptrdiff_t>(*index));
  return clipboard_items_value(s);
}

// Empties only the pane's list. The internal clipboard and the clipboard's text and HTML stay, so
// the last copy can still be pasted.
Result edit_clear_clipboard(Session& s, const JsonValue&) {
  s.state().clipboard.items.clear();
  return JsonValue::array();
}

// ---------------------------------------------------------------------------
// The Spike

Result edit_spike(Session& s, const JsonValue&) {
  const auto [start, end] = s.state().selection.ordered();
  if (start == end) return std::unexpected(SessionError::not_available("edit.spike: nothing is selected"));
  Fragment piece = s.state().document.copy_range(start, end);
  // Tested before the deletion, so a selection that yields no blocks is refused while it is still
  // in the document.
  if (piece.blocks.empty()) {
    return std::unexpected(SessionError::not_available("edit.spike: this selection can't be collected"));
  }
  if (auto r = s.delete_selection(); !r) return std::unexpected(r.error());
  if (auto r = restore_empty_control_placeholder(s); !r) return std::unexpected(r.error());
  Fragment spike;
  // Starts from what the Spike already holds, or from an empty fragment the first time, so each
  // piece is added after the earlier ones. The entry is written only once the deletion has
  // succeeded; a failure leaves the Spike unchanged.
  if (auto it = s.state().autotext.find(std::string(kSpike)); it != s.state().autotext.end()) spike = it->second;
  spike.append(std::move(piece));
  s.state().autotext[std::string(kSpike)] = std::move(spike);
  return s.selection_value();
}

Result edit_insert_spike(Session& s, const JsonValue&) {
  const auto it = s.state().autotext.find(std::string(kSpike));
  if (it == s.state().autotext.end()) return std::unexpected(SessionError::not_available("edit.insertSpike: the Spike is empty"));
  // A copy is inserted and the entry erased only after success, so a failed insertion keeps the
  // collected pieces.
  Fragment copy = it->second;
  if (auto r = insert_fragment_at_selection(s, std::move(copy)); !r) return std::unexpected(r.error());
  s.state().autotext.erase(std::string(kSpike));
  return s.selection_value();
}

// ---------------------------------------------------------------------------
// Paste Special

std::optional<std::string_view> paste_format_named(std::string_view lower) {
  if (lower == "rtf") return "rtf";
  if (lower == "png" || lower == "image" || lower == "picture") return "picture";
  if (lower == "keep" || lower == "formatted" || lower == "pennavelo") return "formatted";
  if (lower == "html") return "html";
  if (lower == "text" || lower == "plain" || lower == "unformatted") return "text";
  return std::nullopt;
}

Result edit_paste_special(Session& s, const JsonValue& args) {
  struct Limit {
    std::string_view key;
    std::size_t max;
    std::string_view message;
  };
  static constexpr std::array<Limit, 4> limits{{
      {"text", kPasteMarkupBytesMax, "`text` is larger than 16 MB"},
      {"html", kPasteMarkupBytesMax, "`html` is larger than 16 MB"},
      {"rtf", kPasteMarkupBytesMax, "`rtf` is larger than 16 MB"},
      {"picture", kPastePictureBytesMax, "`picture` is larger than 96 MB"},
  }};
  // Sizes are checked before any content is looked at. The length is that of the string as passed,
  // so for a picture it is the base64 text and not the decoded image.
  for (const Limit& l : limits) {
    if (const JsonValue& v = arg(args, l.key); v.is_string() && v.get_ref<const std::string&>().size() > l.max) {
      return std::unexpected(SessionError::bad_params(std::string(l.message)));
    }
  }
  const std::vector<std::string> available = available_paste_formats(s, args);
  JsonValue names = JsonValue::array();
  for (const std::string& n : available) names.push_back(n);
  const JsonValue& as = arg(args, "as");
  // Without a format nothing is pasted. A request to open the dialog is queued with the available
  // formats and the strings the caller supplied, and the formats are also returned.
  if (!as.is_string()) {
    JsonValue request = JsonValue::object();
    request["open"] = "pasteSpecial";
    // Copied here because the same array is moved into the answer further down.
    request["formats"] = names;
    for (std::string_view key : {"text", "html", "rtf", "picture"}) {
      if (const JsonValue& v = arg(args, key); v.is_string()) request[std::string(key)] = v;
    }
    s.state().ui_requests.push_back(std::move(request));
    JsonValue v = JsonValue::object();
    v["formats"] = std::move(names);
    return v;
  }
  const std::string lower = ascii::lowered(as.get_ref<const std::string&>());
  const auto format = paste_format_named(lower);
  if (!format) {
    return std::unexpected(
        SessionError::bad_params("unknown format `" + lower + "` (formatted, rtf, html, picture or text)"));
  }
  auto data = clipboard_data_for_format(s, args, *format);
  if (!data) {
    // An empty clipboard gets its own message; otherwise the error lists what could be chosen
    // instead.
    if (available.empty()) return std::unexpected(SessionError::failed("the clipboard is empty"));
    std::string list;
    for (const std::string& n : available) list += (list.empty() ? "" : ", ") + n;
    return std::unexpected(
        SessionError::failed("the clipboard has no " + std::string(*format) + " content (available: " + list + ")"));
  }
  JsonValue answer;
  if (*format == "text") {
    if (auto r = s.insert_text(line_ends_to_cr(*data), false); !r) return std::unexpected(r.error());
  } else if (*format == "html") {
    Fragment f = merge_pasted_document(s, read_html_clipboard(*data));
    if (auto r = insert_fragment_at_selection(s, std::move(f)); !r) return std::unexpected(r.error());
  } else if (*format == "rtf") {
    auto doc = import_by_extension("rtf", *data);
    // The result has two layers: an empty outer value means no reader took the "rtf" extension,
    // while an inner error means the reader ran and failed.
    if (!doc) return std::unexpected(SessionError::failed("bad RTF: RTF is not read"));
    if (!*doc) return std::unexpected(SessionError::failed("bad RTF: " + doc->error()));
    Fragment f = merge_pasted_document(s, std::move(**doc));
    if (auto r = insert_fragment_at_selection(s, std::move(f)); !r) return std::unexpected(r.error());
  } else if (*format == "formatted") {
    // Inserts a copy, so the internal clipboard remains for the next paste. The dereference relies
    // on it being set whenever data was found for "formatted".
    if (auto r = insert_fragment_at_selection(s, *s.state().internal_clipboard); !r) return std::unexpected(r.error());
  } else {
    // This branch takes every name not handled above, which today is only "picture"; a new name in
    // paste_format_named needs its own branch before it. The work is delegated to insert.picture,
    // looked up at run time.
    const CommandSpec* picture = s.state().commands->find("insert.picture");
    if (!picture || !picture->run) return std::unexpected(SessionError::failed("pictures can't be pasted here yet"));
    auto r = picture->run(s, JsonValue{{"data", *data}});
    if (!r) return r;
    answer = std::move(*r);
  }
  // Only the picture branch fills the answer. The others leave it null, and a key can be added
  // only to an object, so the selection value takes its place.
  if (!answer.is_object()) answer = s.selection_value();
  answer["pastedAs"] = std::string(*format);
  return answer;
}

}  // namespace

// ---------------------------------------------------------------------------
// The copy form and the pane's list

std::string fragment_copy_text(const Fragment& fragment) { return fragment_plain_text(fragment); }

// Rough weight of an item: 2 per byte of text plus 256 per line break, block and picture, and 256
// more. For "ab\ncd" in one block without pictures that is 2*5 + 256*(1+1+0+1) = 778. Sums and
// products stop at UINT64_MAX, so a huge item can't wrap round to a small size and pass the
// limits.
std::uint64_t clipboard_size_estimate(std::string_view text, std::size_t blocks, std::size_t media) {
  const auto add = [](std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
  const auto mul = [](std::uint64_t a, std::uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; };
  const std::uint64_t breaks = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  const std::uint64_t units = add(add(add(breaks, blocks), media), 1);
  return add(mul(2, text.size()), mul(256, units));
}

void add_clipboard_item(ClipboardState& clipboard, const Fragment& fragment, std::string text) {
  if (fragment.blocks.empty()) return;
  const std::set<std::string> media = fragment_media(fragment);
  const std::uint64_t size = clipboard_size_estimate(text, fragment.blocks.size(), media.size());
  // An oversized fragment is left out of the pane without an error. copy_step still puts it on the
  // internal clipboard, so it can be pasted normally.
  if (size > kClipboardItemUnitsMax) return;
  auto& items = clipboard.items;
  // Only the newest item is compared, so copying the same thing twice in a row adds one item,
  // while A, B, A gives three. The text is compared first because it is cheaper than the blocks.
  if (!items.empty() && items.front().text == text && same_blocks(items.front().fragment.blocks, fragment.blocks) &&
      fragment_media(items.front().fragment) == media) {
    return;
  }
  items.insert(items.begin(), ClipboardItem{fragment, std::move(text), size});
  if (items.size() > kClipboardItemsMax) items.resize(kClipboardItemsMax);
  std::uint64_t total = 0;
  for (const ClipboardItem& item : items) total = total > UINT64_MAX - item.size ? UINT64_MAX : total + item.size;
  // Drops the oldest items until the total fits, but keeps the newest in any case. With sizes 5,
  // 4, 3 and a limit of 8 the total goes from 12 to 9 to 5, and only the first item is left.
  while (items.size() >= 2 && total > kClipboardTotalUnitsMax) {
    total -= items.back().size;
    items.pop_back();
  }
}

void register_clipboard_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kClip = "Home \u203A Clipboard";
  constexpr std::string_view kPaste = "Home \u203A Clipboard \u203A Paste";
  constexpr std::string_view kPane = "Home \u203A Clipboard \u203A Clipboard Pane";
  constexpr std::string_view kPasteArgs = R"({"text"?: string, "html"?: string, "rtf"?: string})";
  // The array size must match the number of records: one too many doesn't compile, and one too few
  // would register an empty command at the end.
  const std::array<CommandSpec, 13> records{{
      {"edit.cut", "Cut", kClip, "Mod+X", "{}", selection_nonempty, edit_cut, true},
      {"edit.copy", "Copy", kClip, "Mod+C / Mod+Insert", "{}", nullptr, edit_copy, false},
      {"edit.spike", "Spike", "Editing", "Mod+F3", "{}", selection_nonempty, edit_spike, true},
      {"edit.insertSpike", "Insert Spike", "Editing", "Mod+Shift+F3", "{}", spike_available, edit_insert_spike, true},
      {"edit.paste", "Paste", kClip, "Mod+V / Shift+Insert", kPasteArgs, nullptr, paste_run, true},
      {"edit.pasteText", "Paste: Keep Text Only", kPaste, "Mod+Shift+Alt+V", R"({"text"?: string})", nullptr,
       edit_paste_text, true},
      {"edit.pasteMerge", "Paste: Merge Formatting", kPaste, "", kPasteArgs, nullptr, edit_paste_merge, true},
      {"edit.clipboardPane", "Clipboard Pane", kClip, "", R"({"value"?: bool})", nullptr, edit_clipboard_pane, false},
      {"edit.clipboardItems", "Clipboard Items", kPane, "", "{}", nullptr, edit_clipboard_items, false},
      {"edit.pasteClipboardItem", "Paste Clipboard Item", kPane, "", R"({"index": n (0 = newest)})",
       pane_items_nonempty, edit_paste_clipboard_item, true},
      {"edit.pasteAllClipboard", "Paste All", kPane, "", "{}", pane_items_nonempty, edit_paste_all_clipboard, true},
      {"edit.deleteClipboardItem", "Delete Clipboard Item", kPane, "", R"({"index": n (0 = newest)})",
       pane_items_nonempty, edit_delete_clipboard_item, false},
      {"edit.clearClipboard", "Clear All", kPane, "", "{}", nullptr, edit_clear_clipboard, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

void register_paste_special_command(std::vector<CommandSpec>& out) {
  out.push_back({"edit.pasteSpecial", "Paste Special", "Home \u203A Clipboard \u203A Paste", "Mod+Alt+V",
                 R"({"as"?: "formatted"|"rtf"|"html"|"picture"|"text", "text"?: string, "html"?: string, "rtf"?: string, "picture"?: base64})",
                 nullptr, edit_paste_special, true});
}

}  // namespace tavix::word
