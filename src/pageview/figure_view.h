// Figure blocks on the page, on the application's side: putting pictures,
// shapes and icons into the text, the per-frame view of a figure block
// (selection, resize handle, context menu), the shape and icon pickers of
// text mode, and the window that edits a shape figure's text.
//
// A picture's texture is made once per block and kept; a picture that
// fails to decode is remembered as failed and drawn as the placeholder from
// then on, never decoded again each frame.
//
// Main thread, inside an ImGui frame (the insert operations need none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <imgui.h>

#include "src/app/app.h"
#include "src/shell/shell.h"

namespace tavix {

// The figure textures by block id, and the uploader that makes them (none:
// pictures show the placeholder, as in tests without a renderer).
struct FigureTextures {
  Textures* uploader = nullptr;
  uint32_t toolkit_max_side = 8192;
  struct Entry {
    ImTextureID id = nullptr;  // null with `failed`: show the placeholder
    bool failed = false;
  };
  std::unordered_map<uint64_t, Entry> by_block;
  // Sheet pictures by id and the identity of their shared bytes, which the
  // entry keeps alive so no later picture can take the same identity. Only
  // pictures that decoded and uploaded are kept: a damaged one is tried
  // again each frame.
  struct SheetPicture {
    PictureBytes bytes;
    ImTextureID id = nullptr;
  };
  std::map<std::pair<uint32_t, const void*>, SheetPicture> sheet_pictures;
  // Decodes attempted, for tests of the remembered failure.
  std::size_t decodes = 0;

  FigureTextures() = default;
  FigureTextures(const FigureTextures&) = delete;
  FigureTextures& operator=(const FigureTextures&) = delete;
  ~FigureTextures();
};

// What the view keeps between frames: the resize drag in progress.
struct FigureViewState {
  FigureTextures textures;
  std::optional<uint64_t> resizing;  // the block whose handle is dragged
};

// A sheet picture's texture, made on first sight (null when the picture
// does not decode or nothing uploads textures).
ImTextureID sheet_picture_texture(FigureTextures& cache, const Image& picture);

// The text width of the page: the paper's width in its orientation less the
// side margins.
float text_width(const PageGeometry& page);

// A new figure after the current block (Application's insert_block, one undo
// step), selected.
void insert_figure(Application& app, doc::Figure figure);
// A shape of `kind` / an icon named `name`, into the text.
void insert_shape_in_text(Application& app, std::string_view kind);
void insert_icon_in_text(Application& app, std::string_view name);

// A picture file into the text: read whole, decoded to check it, sized to
// the text width. A read error shows the system's reason; bytes that are no
// picture this program reads show "Il file non è un'immagine che Tavix sa
// leggere (PNG, JPEG, GIF, BMP)."; either way nothing is inserted.
void insert_picture_from_path(Application& app, const std::string& path);
// The same after the picture dialog; a cancelled dialog does nothing.
using PathChooser = std::function<std::optional<std::string>()>;
void insert_picture_in_text(Application& app, const PathChooser& choose = {});

// One figure block's row: the handle, the figure at its alignment and size,
// its selection, resize handle and context menu.
void figure_block_ui(Application& app, FigureViewState& state, std::size_t index);

// The figure menu's actions on block `index`, done only while that block is
// still the figure `id` (false, and no undo step, otherwise). Deleting makes
// the block before it current (the first block for the first).
bool align_figure(Application& app, std::size_t index, uint64_t id, doc::ParaAlign align);
bool delete_figure(Application& app, std::size_t index, uint64_t id);

// The figure's context menu body: alignments, the text of a shape, delete.
// The alignments and delete act only while the block at `index` is still
// the figure `id`, so a menu left open over a changed page never touches
// another block.
void draw_figure_menu(Application& app, std::size_t index, uint64_t id, doc::ParaAlign align, bool shape);

// The shape and icon pickers: in text mode a pick becomes a figure block,
// while a sheet has the focus an object at the selected cell. A pick closes
// the popup.
void draw_shape_picker(Application& app);
void draw_icon_picker(Application& app);

// The body of the "Testo della forma" and "Testo della casella" windows:
// the working text, 360 points wide and 5 rows high, then "OK" (answer 1)
// and "Annulla" (answer 0).
void shape_text_window_body(std::string& text, std::optional<uint8_t>& answer);
// That body in its window, sized to it, titled `title` (with its "###"
// id): true once OK is pressed, false once Annulla is or the window is
// closed, none while it stays open.
std::optional<bool> shape_text_window(const std::string& title, std::string& text);

// The window of a shape figure's text while one is being edited; OK gives
// the figure the text as one undo step.
void figure_text_window(Application& app);

// Delete or Backspace removes the selected figure (one undo step), Escape
// deselects it; only while no text field has the keyboard.
void figure_keys(Application& app);

// The same as figure_keys' Delete, given the id: the block goes, the
// selection is cleared, the block before becomes current.
void delete_selected_figure(Application& app);

}  // namespace tavix
