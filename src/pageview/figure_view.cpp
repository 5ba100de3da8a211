/*
 * Puts figures into the text, draws each figure block every frame and carries out the edits made
 * on it. Insertions build a figure and go through insert_figure, which leaves it selected.
 * figure_block_ui then draws it, sets the selection and hosts the menu and the resize drag, while
 * figure_keys and figure_text_window act on what it left in the application's state. Blocks are
 * found by index or by figure id. Edits take their undo snapshot before touching the document, and
 * the block is looked up again afterwards. Textures are cached across frames in FigureTextures.
 */
#include "src/pageview/figure_view.h"

#include "src/frame_actions/block_actions.h"
#include "src/ribbon/thumbnails.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <imgui_stdlib.h>

#include "src/filedialog/file_dialog.h"
#include "src/pageview/insert_blocks.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/frame_actions/block_actions.h"
#include "src/app/translate.h"
#include "src/oggetti/figures.h"
#include "src/oggetti/picture.h"
#include "src/paint/imgui_painter.h"

namespace tavix {

namespace {

// The position of figure `id` on the active page.
std::optional<std::size_t> figure_index(const Application& app, uint64_t id) {
  // A linear scan, so the answer holds only until blocks are added, removed or moved. Callers that
  // keep a figure across frames keep its id and ask again for the index.
  const std::vector<doc::DocBlock>& blocks = app.document.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (const auto* f = std::get_if<doc::Figure>(&blocks[i].data); f != nullptr && f->id == id) return i;
  return std::nullopt;
}

// Null both for an index past the end and for a block of another kind, so one test covers a page
// that changed under the caller. The pointer goes into the document's block list: fetch it anew
// after anything that may change that list.
doc::Figure* figure_at(Application& app, std::size_t index) {
  if (index >= app.document.blocks.size()) return nullptr;
  return std::get_if<doc::Figure>(&app.document.blocks[index].data);
}

// The whole file, or the system's errno.
std::expected<std::vector<uint8_t>, int> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  // Reads until read() returns 0, so short reads are simply appended and the file's size need not
  // be known beforehand. An empty file gives an empty vector, not an error.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before it read anything; the same read is tried again.
      if (errno == EINTR) continue;
      // Kept before close(), which may set errno itself and hide the reason of the failed read.
      const int e = errno;
      ::close(fd);
      return std::unexpected(e);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return bytes;
}

// The block's texture: made on first sight, a failure remembered.
ImTextureID texture_for(FigureTextures& cache, uint64_t id, const doc::FigImage& image) {
  // A hit returns at once, even with a null id: the remembered failure takes the same path as a
  // ready texture. The image bytes are looked at only on a miss.
  auto found = cache.by_block.find(id);
  if (found != cache.by_block.end()) return found->second.id;
  FigureTextures::Entry entry;
  ++cache.decodes;
  auto picture = oggetti::decode_picture(image.data, oggetti::texture_side_limit(cache.toolkit_max_side));
  if (picture && cache.uploader != nullptr) {
    auto uploaded = cache.uploader->upload_rgba(static_cast<int>(picture->width), static_cast<int>(picture->height),
                                                picture->rgba);
    if (uploaded) entry.id = *uploaded;
  }
  // A picture that did not decode, a failed upload and a missing uploader all end here with a null
  // id. The entry is stored in each case, which is what stops the next frame from decoding again.
  entry.failed = entry.id == nullptr;
  cache.by_block.emplace(id, entry);
  return entry.id;
}

paint::Rect rect_of(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x, max.y}; }

void tooltip(std::string_view italian) {
  if (ImGui::IsItemHovered()) {
    const std::string t(translate_ui_text(italian));
    ImGui::SetTooltip("%s", t.c_str());
  }
}

}  // namespace

// The textures belong to this cache, so the uploader must outlive it. Without an uploader no
// texture was ever made and there is nothing to free.
FigureTextures::~FigureTextures() {
  if (uploader == nullptr) return;
  for (auto& [id, entry] : by_block)
    if (entry.id != nullptr) uploader->free_texture(entry.id);
  for (auto& [key, entry] : sheet_pictures)
    if (entry.id != nullptr) uploader->free_texture(entry.id);
}

ImTextureID sheet_picture_texture(FigureTextures& cache, const Image& picture) {
  // The id alone does not tell two pictures apart when their bytes differ, so the address of the
  // bytes is part of the key.
  const std::pair<uint32_t, const void*> key{picture.id, picture.data.view().data()};
  if (auto found = cache.sheet_pictures.find(key); found != cache.sheet_pictures.end()) return found->second.id;
  ++cache.decodes;
  auto decoded = oggetti::decode_picture(picture.data.view(), oggetti::texture_side_limit(cache.toolkit_max_side));
  if (!decoded || cache.uploader == nullptr) return nullptr;
  auto uploaded = cache.uploader->upload_rgba(static_cast<int>(decoded->width), static_cast<int>(decoded->height),
                                              decoded->rgba);
  if (!uploaded) return nullptr;
  // Storing picture.data beside the texture holds the bytes, so the address in the key cannot be
  // reused while the entry exists. The early returns above store nothing.
  cache.sheet_pictures.emplace(key, FigureTextures::SheetPicture{picture.data, *uploaded});
  return *uploaded;
}

// Landscape takes the paper's height as its width; the side margins stay left and right. Paper 210
// wide and 297 high with side margins of 20 gives 170 upright and 257 in landscape.
float text_width(const PageGeometry& page) {
  return (page.landscape ? page.height : page.width) - page.margin_left - page.margin_right;
}

void insert_figure(Application& app, doc::Figure figure) {
  // Read before the figure is moved into the block, since the selection below needs it.
  const uint64_t id = figure.id;
  insert_block(app, doc::DocBlock{std::move(figure)});
  app.selected_figure = id;
  // Figure, sheet object and sheet focus exclude each other here: the new figure takes the
  // selection and the sheet gives up the focus, so the pickers' next pick goes into the text.
  app.selected_object.reset();
  app.sheet_active = false;
}

void insert_shape_in_text(Application& app, std::string_view kind) {
  insert_figure(app, oggetti::new_shape_figure(kind, translate_ui_text(oggetti::kTextBoxPlaceholder)));
}

void insert_icon_in_text(Application& app, std::string_view name) { insert_figure(app, oggetti::new_icon_figure(name)); }

void insert_picture_from_path(Application& app, const std::string& path) {
  std::expected<std::vector<uint8_t>, int> bytes = read_file(path);
  if (!bytes) {
    app.status_text = file_error_text(bytes.error());
    return;
  }
  const std::optional<oggetti::PictureFormat> format = oggetti::detect_picture_format(*bytes);
  const std::optional<oggetti::PixelSize> size = oggetti::picture_pixel_size(*bytes);
  // Decoded once to be sure it is a picture; the texture is made when drawn.
  if (!format || !size || !oggetti::decode_picture(*bytes, 256)) {
    app.status_text =
        std::string(translate_ui_text("Il file non è un'immagine che Tavix sa leggere (PNG, JPEG, GIF, BMP)."));
    return;
  }
  // Taken from the detected format, not from the file's extension, so a misnamed picture still
  // gets the type its bytes have.
  const std::string mime(oggetti::picture_mime(*format));
  insert_figure(app, oggetti::new_picture_figure(std::move(*bytes), mime, size->width, size->height,
                                                 text_width(app.page_setup)));
}

void insert_picture_in_text(Application& app, const PathChooser& choose) {
  std::optional<std::string> path;
  // A caller's chooser replaces the system dialog entirely, which lets the insertion run without
  // one.
  if (choose) {
    path = choose();
  } else {
    path = filedialog::open_file(translate_ui_text("Inserisci immagine"),
                                 {{std::string(translate_ui_text("Immagini")), {"png", "jpg", "jpeg", "gif", "bmp"}}});
  }
  if (path) {
    insert_picture_from_path(app, *path);
  } else {
    // No path can mean a cancelled dialog or one that could not run; the application tells the two
    // apart.
    app.tell_if_dialog_failed();
  }
}

void delete_selected_figure(Application& app) {
  if (!app.selected_figure) return;
  // The selection is an id, so it may name a figure that is no longer on the active page. Then
  // nothing is deleted and no undo step is made.
  const std::optional<std::size_t> i = figure_index(app, *app.selected_figure);
  if (!i) return;
  app.snapshot_for_edit();
  app.document.remove_block(*i);
  app.selected_figure.reset();
  // Deleting block 3 makes block 2 current; deleting block 0 keeps 0, as the unsigned index must
  // not go below it.
  app.current_block = *i > 0 ? *i - 1 : 0;
}

bool align_figure(Application& app, std::size_t index, uint64_t id, doc::ParaAlign align) {
  doc::Figure* f = figure_at(app, index);
  if (f == nullptr || f->id != id) return false;
  app.snapshot_for_edit();
  // Looked up again, not written through `f`: the pointer was taken before the snapshot and is
  // used only for the check.
  figure_at(app, index)->align = align;
  return true;
}

bool delete_figure(Application& app, std::size_t index, uint64_t id) {
  const doc::Figure* f = figure_at(app, index);
  // The index says where to look and the id proves it is still the same figure; both must agree
  // before the snapshot is taken.
  if (f == nullptr || f->id != id) return false;
  app.snapshot_for_edit();
  app.document.remove_block(index);
  app.selected_figure.reset();
  app.current_block = index > 0 ? index - 1 : 0;
  return true;
}

void draw_figure_menu(Application& app, std::size_t index, uint64_t id, doc::ParaAlign align, bool shape) {
  struct Choice {
    std::string_view label;
    doc::ParaAlign align;
  };
  for (const Choice& c : {Choice{"⇤  A sinistra", doc::ParaAlign::Left}, Choice{"↔  Al centro", doc::ParaAlign::Center},
                          Choice{"⇥  A destra", doc::ParaAlign::Right}}) {
    const std::string label(translate_ui_text(c.label));
    if (ImGui::Selectable(label.c_str(), align == c.align)) {
      // The result is not needed: if the block has changed meanwhile nothing is aligned, and the
      // menu closes all the same.
      align_figure(app, index, id, c.align);
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  if (shape) {
    const std::string edit(translate_ui_text("✎  Modifica testo"));
    if (ImGui::Selectable(edit.c_str())) {
      // Unlike the other choices this one searches by id, so it finds the shape even after its
      // index has shifted. It only opens the text for editing; the document changes when
      // figure_text_window gets its OK.
      if (std::optional<std::size_t> i = figure_index(app, id)) {
        const auto* s = std::get_if<doc::FigShape>(&figure_at(app, *i)->kind);
        app.figure_text_edit = std::pair{id, s != nullptr ? s->text : std::string()};
      }
      ImGui::CloseCurrentPopup();
    }
  }
  const std::string del(translate_ui_text("🗑  Elimina"));
  if (ImGui::Selectable(del.c_str())) {
    delete_figure(app, index, id);
    ImGui::CloseCurrentPopup();
  }
}

void figure_block_ui(Application& app, FigureViewState& state, std::size_t index) {
  const doc::Figure* found = figure_at(app, index);
  if (found == nullptr) return;
  const doc::Figure figure = *found;  // the menu below may change the block
  const float zoom = document_zoom();
  ImGui::PushID(static_cast<int>(figure.id));
  // A true result ends the row here, before anything else uses `index`. The ID pushed above must
  // be popped on this path too.
  if (block_handle_menu(app, index)) {
    ImGui::PopID();
    return;
  }
  ImGui::SameLine();
  // At least 1, so that a very narrow window never hands a zero or negative width to the size
  // calculation.
  const float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const oggetti::ScreenSize size = oggetti::figure_screen_size(figure, zoom, avail);
  const ImVec2 row = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  paint::ImGuiPainter painter(list, interface_fonts());
  // The shade fills the whole available width at the figure's height, behind the figure and the
  // empty space beside it. The mask keeps the low 24 bits, the colour, and paint::opaque supplies
  // the rest.
  if (figure.shade)
    painter.fill_rect({row.x, row.y, row.x + avail, row.y + size.height}, paint::opaque(*figure.shade & 0xFFFFFF));
  ImGui::SetCursorScreenPos(ImVec2(row.x + oggetti::figure_lead(figure.align, avail, size.width), row.y));
  // ImGui does not accept an invisible button with a zero side, hence the minimum of 1. Both mouse
  // buttons count, as the right one opens the menu.
  ImGui::InvisibleButton("figure", ImVec2(std::max(size.width, 1.0f), std::max(size.height, 1.0f)),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  const paint::Rect r = rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  uintptr_t texture = 0;
  if (const auto* image = std::get_if<doc::FigImage>(&figure.kind))
    texture = reinterpret_cast<uintptr_t>(texture_for(state.textures, figure.id, *image));
  oggetti::paint_figure(painter, r, figure.kind, texture, zoom);

  const bool shape = std::holds_alternative<doc::FigShape>(figure.kind);
  if (hovered && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))) {
    // An open cell edit is committed first, before the focus leaves the sheet.
    app.commit_cell_edit();
    app.selected_figure = figure.id;
    app.selected_object.reset();
    app.current_block = index;
    app.sheet_active = false;
  }
  if (hovered && shape && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    app.figure_text_edit = std::pair{figure.id, std::get<doc::FigShape>(figure.kind).text};
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("figure_menu");
  // Read before the menu's body runs, because a choice there closes the popup. The deselection at
  // the end must still see it as open in that frame.
  const bool menu_open = ImGui::IsPopupOpen("figure_menu");
  if (ImGui::BeginPopup("figure_menu")) {
    draw_figure_menu(app, index, figure.id, figure.align, shape);
    ImGui::EndPopup();
  }

  bool on_handle = false;
  if (app.selected_figure == figure.id) {
    oggetti::paint_figure_selection(painter, r);
    // The handle is a 12 by 12 square centred on the bottom right corner: with the corner at (300,
    // 200) it runs from (294, 194) to (306, 206), so part of it lies outside the figure.
    const ImVec2 corner(r.right, r.bottom);
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(corner.x - 6, corner.y - 6));
    ImGui::InvisibleButton("resize", ImVec2(12, 12));
    on_handle = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (on_handle) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
    // True only in the frame of the press, so a whole drag makes one undo step however many frames
    // it lasts.
    if (ImGui::IsItemActivated()) {
      app.snapshot_for_edit();
      state.resizing = figure.id;
    }
    if (ImGui::IsItemActive() && state.resizing == figure.id) {
      const ImVec2 d = ImGui::GetIO().MouseDelta;
      // The menu drawn above may have deleted the block in this very frame, so it is looked up
      // again. MouseDelta is the movement since the last frame, and the resize adds up step by
      // step.
      if ((d.x != 0 || d.y != 0) && figure_at(app, index) != nullptr) {
        oggetti::resize_figure(*figure_at(app, index), d.x, d.y, zoom);
        app.modified = true;
      }
    } else if (state.resizing == figure.id) {
      state.resizing.reset();
    }
    // Puts the cursor back where the figure left it; otherwise the next block would be laid out
    // from the small handle. The empty item makes ImGui take the restored position into account.
    ImGui::SetCursorScreenPos(after);
    ImGui::Dummy(ImVec2(0, 0));
  }
  // A press elsewhere deselects, unless this figure's menu is open.
  const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  // The handle is tested apart from the figure because it reaches 6 beyond the corner, where
  // `hovered` is false. Without that test, grabbing its outer part would deselect the figure.
  if (pressed && !hovered && !on_handle && !menu_open && app.selected_figure == figure.id) app.selected_figure.reset();
  ImGui::PopID();
}

namespace {

// A picker's heading, in the interface's bold face.
void picker_heading(const char* italian) {
  const UiFonts& fonts = ui_fonts();
  // The push and the pop test the same pointer, so the font stack stays balanced when no bold face
  // is loaded.
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  ImGui::TextUnformatted(translate_ui_text(italian));
  if (fonts.bold != nullptr) ImGui::PopFont();
}

}  // namespace

void draw_shape_picker(Application& app) {
  picker_heading("Forme");
  // The tiles: a 38 x 34 area each, the kind's outline in blue.
  for (std::size_t k = 0; k < oggetti::shape_kinds().size(); ++k) {
    const oggetti::ShapeKind& kind = oggetti::shape_kinds()[k];
    if (k > 0) ImGui::SameLine();
    // Every tile's button is called "tile"; the pushed number is what keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(k));
    const bool clicked = ImGui::InvisibleButton("tile", ImVec2(38, 34));
    const paint::Rect r = rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    paint::ImGuiPainter p(ImGui::GetWindowDrawList(), interface_fonts());
    if (ImGui::IsItemHovered()) p.fill_rect(r, paint::opaque(0xE3ECF7), 4);
    ribbon::paint_shape_icon(p, r, kind.kind, paint::opaque(0x2B579A));
    tooltip(kind.label);
    if (clicked) {
      ImGui::CloseCurrentPopup();
      // With the focus in a sheet the shape is inserted by a command with JSON arguments;
      // otherwise it becomes a figure block. Only a text box is given a starting text here.
      if (app.sheet_active) {
        JsonValue args = JsonValue::object();
        args["kind"] = kind.kind;
        if (kind.kind == "textBox") args["text"] = translate_ui_text("Testo (doppio clic per modificare)");
        insert_object_at_selection(app, "insert.shape", std::move(args));
      } else {
        insert_shape_in_text(app, kind.kind);
      }
    }
    ImGui::PopID();
  }
}

void draw_icon_picker(Application& app) {
  const UiFonts& fonts = ui_fonts();
  picker_heading("Icone");
  if (fonts.icons != nullptr) ImGui::PushFont(fonts.icons);
  const auto icons = oggetti::icon_catalogue();
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // Ten to a row: icons 0, 10, 20 and so on start a new line and the others follow on the same
    // one.
    if (i % 10 != 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    const std::string glyph(icons[i].glyph);
    const bool clicked = ImGui::Button(glyph.c_str(), ImVec2(30, 30));
    tooltip(icons[i].label);
    if (clicked) {
      ImGui::CloseCurrentPopup();
      if (app.sheet_active) {
        JsonValue args = JsonValue::object();
        args["name"] = icons[i].name;
        args["size"] = 48;
        insert_object_at_selection(app, "insert.icons", std::move(args));
      } else {
        insert_icon_in_text(app, icons[i].name);
      }
    }
    ImGui::PopID();
  }
  if (fonts.icons != nullptr) ImGui::PopFont();
}

// `answer` is written only in the frame a button is pressed and otherwise left as it came, so the
// caller passes it in empty. `text` changes as the user types, even if "Annulla" follows, so it
// should be a working copy.
void shape_text_window_body(std::string& text, std::optional<uint8_t>& answer) {
  ImGui::InputTextMultiline("##text", &text, ImVec2(360, ImGui::GetTextLineHeight() * 5 + 8));
  if (ImGui::Button("OK")) answer = 1;
  ImGui::SameLine();
  if (ImGui::Button(translate_ui_text("Annulla"))) answer = 0;
}

std::optional<bool> shape_text_window(const std::string& title, std::string& text) {
  bool open = true;
  std::optional<uint8_t> answer;
  ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Always);
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
    shape_text_window_body(text, answer);
  // ImGui wants End() after every Begin(), even when Begin() returned false and the body was
  // skipped.
  ImGui::End();
  if (answer == 1) return true;
  // Reached with answer 0 or with the window closed by its own button; both discard the text.
  if (answer || !open) return false;
  return std::nullopt;
}

void figure_text_window(Application& app) {
  if (!app.figure_text_edit) return;
  // The edit is taken out of the application for the length of the call and put back on the last
  // line only while the window stays open. OK, "Annulla" and closing thus all end it just by
  // returning.
  auto edit = std::move(*app.figure_text_edit);
  app.figure_text_edit.reset();
  const std::optional<bool> done =
      shape_text_window(std::string(translate_ui_text("Testo della forma")) + "###shape_text", edit.second);
  // Compares the value held, so neither "no answer yet" nor false passes. The figure is found by
  // id, since the page may have changed while the window was open; if it is gone, the text is
  // dropped without an undo step.
  if (done == true) {
    if (std::optional<std::size_t> i = figure_index(app, edit.first)) {
      app.snapshot_for_edit();
      if (auto* s = std::get_if<doc::FigShape>(&figure_at(app, *i)->kind)) s->text = edit.second;
    }
    return;
  }
  // Only false can be left in `done` here: cancelled or closed.
  if (done) return;
  app.figure_text_edit = std::move(edit);
}

void figure_keys(Application& app) {
  if (!app.selected_figure || ImGui::GetIO().WantTextInput) return;
  const ImGuiIO& io = ImGui::GetIO();
  // Any modifier leaves the key alone, so combinations such as Ctrl+Backspace do not delete the
  // figure.
  if (io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper) return;
  // The false turns off key repeat: holding the key down counts as one press.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false)) {
    delete_selected_figure(app);
  } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    app.selected_figure.reset();
  }
}

}  // namespace tavix
