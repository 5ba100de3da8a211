// The Word pages view as the window shows it: the read-only pages of an
// opened Word file (word/ui/canvas/pages_view.h draws them), the pages of the Word
// blocks on the composite page, and the window asking for a protected Word
// file's password. This side knows the application: which block holds the
// document, the open file's name, the status line and the interface
// language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/app/app.h"
#include "src/shell/shell.h"
#include "word/ui/canvas/pages_view.h"

namespace tavix {

using word::ui::WordPagesState;
using word::ui::WordPageSlot;
using word::ui::WordViewKey;
using word::ui::WordViewPoint;
using word::ui::word_block_page_scale;
using word::ui::word_page_slots;
using word::ui::word_pages_in_view;
using word::ui::word_texture_fits;
using word::ui::word_view_key_scroll;
using word::ui::word_view_place_of;
using word::ui::word_view_point_at;
using word::ui::word_view_scale;
using word::ui::word_view_zoom_scroll;

// The first Word block of the active page, or null.
const doc::WordBlock* first_word_block(const Application& app);

// The status line's words for a key typed into the read-only pages.
std::string_view word_view_read_only_text();

// The name, without its folder, of the file the window has open; empty
// for a new document.
std::string open_file_name(const Application& app);

// The layout options of the view (word/ui/canvas/pages_view.h) with the balloons'
// words in the interface language.
word::layout::LayoutOptions word_view_layout_options(std::string_view file_name);

// Makes `state` hold the document of `block` (laid out at once); a state
// already made from the same block, document version and file name is kept
// as it is.
void bind_word_pages(WordPagesState& state, const doc::WordBlock& block, std::string_view file_name = {});

// The page pictures of the Word blocks shown as pages on the text page, one
// state per block id.
struct WordBlockPages {
  std::unordered_map<uint64_t, std::unique_ptr<WordPagesState>> by_block;
  Textures* uploader = nullptr;
  // The window's picture cache (the Word pages view's and the canvases'
  // too); none: each state keeps its own.
  word::ui::PageTextureCache* pictures = nullptr;
  // The largest texture side: taller pages are drawn in strips.
  std::uint32_t max_texture_side = 16000;
  std::string file_name;  // of the open file, for the blocks' FILENAME fields
};

// Drops the states (and frees the textures) of blocks not among `blocks`,
// the active page's: a replaced document or another page leaves none behind.
void forget_other_word_blocks(WordBlockPages& pages, const std::vector<doc::DocBlock>& blocks);

// Draws the pages of a Word block shown as pages at the cursor, one under
// the other, fitted to `width`, rendering only those in view. Returns false
// (drawing nothing) when the block holds no document.
bool word_block_pages(WordBlockPages& pages, const doc::WordBlock& block, float width, float zoom);

// Whether the window shows the Word pages view: a Word file was opened and
// the active page still holds its Word block and nothing else but empty
// paragraphs. A page added beside it, or a block inserted on it, shows the
// page's blocks instead (the Word block among them as its pages).
bool word_pages_view_shown(const Application& app);

// "✎  Modifica in Tavix": the normal, editable view of the document; the
// ribbon turns to Visualizza, whose "Diru vi Divo" comes back to the pages.
void leave_word_pages_view(Application& app);

// The whole view for the first Word block of the active page: the header
// saying the pages are read-only with "✎  Modifica in Tavix", then the pages (word::ui::draw_pages). A
// document opened anew starts at its top; a key typed into the pages says
// in the status line that they cannot be edited. Appends to `drawn` the
// indexes of the pages painted on this frame.
void draw_word_pages(Application& app, WordPagesState& state, float zoom, std::vector<std::size_t>& drawn);

// The window that asks for the password of a protected Word file while
// `app.word_password` is set: "Apri" opens the file with the typed
// password (a wrong one keeps the window, saying so), "Annulla" opens
// nothing.
void word_password_window(Application& app);

}  // namespace tavix
