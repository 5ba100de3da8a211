// The session's own clipboard, the Clipboard pane's items, the format
// painter's held format and the pending half of a tracked move, with the
// paste routines the edit commands share.
//
// A copy keeps the copied content as a `Fragment` (all its formatting) and
// hands the editor its plain text and HTML for the system clipboard. When
// the editor later passes back exactly that text, the session knows the
// system clipboard still holds its own copy and pastes the fragment.
//
// Content from outside (clipboard HTML or RTF) is read through the format
// door into a document of its own, whose pictures, lists, styles and
// tracked changes are then moved into the session's document
// (`merge_pasted_document`) before its blocks are inserted.
//
// Limits: "text", "html" and "rtf" arguments up to 16 MiB, "picture" up to
// 96 MiB; the pane holds at most 24 items, each at most 4,194,304 size units
// and 25,165,824 units together while two or more remain.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/markup.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;

inline constexpr std::size_t kClipboardItemsMax = 24;
inline constexpr std::uint64_t kClipboardItemUnitsMax = 4'194'304;
inline constexpr std::uint64_t kClipboardTotalUnitsMax = 25'165'824;
inline constexpr std::size_t kPasteMarkupBytesMax = 16'777'216;
inline constexpr std::size_t kPastePictureBytesMax = 100'663'296;

// One entry of the Clipboard pane.
struct ClipboardItem {
  Fragment fragment;
  std::string text;
  std::uint64_t size = 0;
};

struct ClipboardState {
  std::string text;  // the plain text of the newest copy
  std::string html;  // its HTML form
  std::vector<ClipboardItem> items;  // newest first
  bool pane_visible = false;
};

struct FormatPainter {
  std::optional<CharProps> char_props;  // absent: nothing held
  ParaProps para_props;
  bool sticky = false;
};

// The moved text and author of the tracked cut whose deletion revision is
// `Session::pending_move`.
struct PendingMoveNote {
  std::string text;
  std::string author;
  std::uint32_t revision = 0;
};

// The size estimate of a copy: 2 per byte of text, 256 per line feed, block
// and picture, plus 256; saturating.
std::uint64_t clipboard_size_estimate(std::string_view text, std::size_t blocks, std::size_t media);
// The copy form of a fragment's text: objects as their texts, symbol-font
// characters as Unicode, no last line break.
std::string fragment_copy_text(const Fragment& fragment);
// Adds a copy to the pane's list (newest first) under its limits.
void add_clipboard_item(ClipboardState& clipboard, const Fragment& fragment, std::string text);

// ---------------------------------------------------------------------------
// Paste

// What Paste pastes: a fragment, a plain text, or "the clipboard is empty".
using PasteContent = std::variant<Fragment, std::string>;

// The clipboard HTML's fragment: the bytes between StartFragment and
// EndFragment of a "Version:" header, else from the first "<", else all.
std::string_view html_clipboard_fragment(std::string_view text);
// Clipboard HTML read through the format door, "Quote" paragraphs turned
// into indents from the page's blockquote rule.
Document read_html_clipboard(std::string_view text);
// The left and right indents of the page's blockquote rule (36 pt each by
// default, clamped to 0..1584 pt).
std::pair<float, float> blockquote_margins(std::string_view text);
// True when the converted document has anything to paste.
bool pasted_document_has_content(const Document& doc);

std::expected<PasteContent, SessionError> choose_paste_content(Session& s, const JsonValue& args);
std::expected<Fragment, SessionError> paste_content_fragment(Session& s, const JsonValue& args);
std::optional<Fragment> markup_args_fragment(Session& s, const JsonValue& args);
std::expected<void, SessionError> paste_plain_text(Session& s, std::string_view text);
std::expected<void, SessionError> insert_fragment_at_selection(Session& s, Fragment fragment);
void apply_merge_formatting(const Session& s, Fragment& fragment);

// Paste Special: the data a format would paste (available_paste_formats
// lists the formats that have some).
std::optional<std::string> clipboard_data_for_format(const Session& s, const JsonValue& args,
                                                     std::string_view format);

// Moves the pictures, lists, styles and revisions the pasted document needs
// into the session's document and gives its blocks, their references valid
// there. Never fails.
Fragment merge_pasted_document(Session& s, Document source);

// ---------------------------------------------------------------------------
// Adjusters of pasted and reformatted content (one paragraph or run each)

struct RevisionShift {
  std::uint32_t limit = 0;  // the source's revision count
  std::uint32_t base = 0;   // where its revisions were appended
  // r + base below the limit; none (remove the reference) otherwise.
  std::optional<std::uint32_t> apply(std::uint32_t r) const;
};

void merge_formatting(Paragraph& p, const ParaProps& para, const CharProps& chars);
void remap_pasted_references(Paragraph& p, const std::map<std::uint32_t, std::uint32_t>& numbering,
                             const RevisionShift& shift, const std::map<std::string, std::string>& pictures);
void mark_as_inserted(Paragraph& p, std::uint32_t revision);
void quote_to_indents(Paragraph& p, float left, float right);
void drop_section_links(Paragraph& p);
void clear_revision_marks(CharProps& props, bool clear_ins, bool clear_del);

// Calls `visit` on the block's paragraph, or on every paragraph of its
// tables down to 64 levels of nesting; shared cell blocks are copied first.
void for_each_paragraph_mut(Block& block, std::uint32_t depth, const std::function<void(Paragraph&)>& visit);
// The property-change records of the block's tables, rows and cells.
void shift_table_revision_refs(Block& block, std::uint32_t depth, const RevisionShift& shift);

// ---------------------------------------------------------------------------
// Tracked moves

bool is_whole_sentence(std::string_view text);
// Records a tracked cut as the source of a move; true when it did the
// deletion itself.
std::expected<bool, SessionError> cut_as_tracked_move(Session& s);
// Pairs a paste with the pending tracked cut: the insertion revision to give
// the pasted runs, when the paste completes the move.
std::optional<std::uint32_t> take_tracked_move(Session& s, const Fragment& fragment);
bool revision_in_use(const Document& doc, std::uint32_t index);
std::set<std::string> move_names_in_range(const Document& doc, const Pos& start, const Pos& end,
                                          const std::optional<IndexPath>& mark_path);
std::expected<void, SessionError> resolve_move_partners(Session& s, const std::set<std::string>& names, bool accept);

}  // namespace tavix::word
