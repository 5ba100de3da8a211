// What the editor asks of the window it runs in: drawing, page textures,
// the interface language, the system clipboard and the file dialogs. The
// editor and its canvas are written against these interfaces only; the
// program implements them on its toolkit, its renderer, its translations
// and its desktop dialogs, and tests implement them with recorders and
// fakes. Nothing here reaches up into the program.
//
// Coordinates are the window's screen units (the toolkit's), origin top
// left, y growing downwards. Colours are straight-alpha RGBA packed as the
// toolkit packs them (IM_COL32). Main thread only, unless a call says
// otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace tavix::word::ui {

struct Rect {
  ImVec2 min;
  ImVec2 max;
};

// The drawing calls of the pages and the canvas: rectangles, lines, convex
// shapes, page pictures and short texts in the interface's face. Every call
// draws inside the current clip, the intersection of every pushed clip.
class Painter {
 public:
  virtual ~Painter() = default;
  // Clips are a stack; each new one is intersected with the current one.
  virtual void push_clip(const Rect& r) = 0;
  virtual void pop_clip() = 0;
  virtual void fill_rect(const Rect& r, ImU32 colour, float radius = 0) = 0;
  // A one-unit outline by default, centred on the rectangle's edges.
  virtual void stroke_rect(const Rect& r, ImU32 colour, float width = 1, float radius = 0) = 0;
  virtual void line(ImVec2 from, ImVec2 to, ImU32 colour, float width = 1) = 0;
  // A convex polygon, filled.
  virtual void fill_polygon(std::span<const ImVec2> points, ImU32 colour) = 0;
  // A texture (from `Textures`) stretched over `r`, its pixels as they are.
  virtual void image(const Rect& r, ImTextureID texture) = 0;
  // The same with its pixels multiplied by `tint` (straight alpha); a
  // painter that cannot tint draws them as they are.
  virtual void tinted_image(const Rect& r, ImTextureID texture, ImU32 tint) {
    (void)tint;
    image(r, texture);
  }
  // One line of text in the interface's face and size, its top-left at
  // `at`; `text_size` measures it exactly as `text` draws it.
  virtual void text(ImVec2 at, std::string_view text, ImU32 colour) = 0;
  virtual ImVec2 text_size(std::string_view text) = 0;
  // The same in the interface's face at `size`, in the units of the
  // interface font's own size (the rulers' numbers are smaller than the
  // interface text). A painter that cannot size text draws at the interface
  // size, so both calls still agree.
  virtual void sized_text(ImVec2 at, std::string_view text, ImU32 colour, float size) {
    (void)size;
    this->text(at, text, colour);
  }
  virtual ImVec2 sized_text_size(std::string_view text, float size) {
    (void)size;
    return text_size(text);
  }
  // Whether `semibold_text` draws in a real semi-bold face (the window's,
  // when the machine has one).
  virtual bool has_semibold() { return false; }
  // `sized_text` in the interface's semi-bold face; a painter without one
  // draws the plain face.
  virtual void semibold_text(ImVec2 at, std::string_view text, ImU32 colour, float size) {
    sized_text(at, text, colour, size);
  }
};

// Page pictures on the renderer: uploaded once, drawn by id, freed when the
// page is rendered again or let go.
class Textures {
 public:
  virtual ~Textures() = default;
  // `rgba` holds width * height * 4 bytes, rows top to bottom, straight alpha.
  virtual std::expected<ImTextureID, std::string> upload_rgba(int width, int height,
                                                              std::span<const std::uint8_t> rgba) = 0;
  // Ids that this renderer did not make, or already freed, are ignored.
  virtual void free_texture(ImTextureID id) = 0;
  // Whether `update_rgba` can change a texture's pixels in place.
  virtual bool updates_in_place() const { return false; }
  // Replaces rows first_row .. first_row + rows of a texture made here,
  // every column (`rgba`: its width * rows * 4 bytes, as `upload_rgba` takes
  // them); false when it cannot (the picture is then uploaded whole).
  virtual bool update_rgba(ImTextureID id, int first_row, int rows, std::span<const std::uint8_t> rgba) {
    (void)id, (void)first_row, (void)rows, (void)rgba;
    return false;
  }
};

// The interface language of the window, and the window's own words.
class Texts {
 public:
  virtual ~Texts() = default;
  // The language the application shows: "it" (the default) or "en".
  virtual std::string_view language() const = 0;
  // The application's words for one of its own Italian texts, in the
  // interface language (the text itself when it has no translation).
  virtual std::string_view translate(std::string_view italian) const = 0;
};

// The system clipboard. Plain text always travels; HTML, RTF and pictures
// travel where the window's clipboard offers them.
struct ClipboardData {
  std::string text;
  std::optional<std::string> html;
  std::optional<std::string> rtf;
  // A picture file's bytes (PNG when this program copies it).
  std::optional<std::string> picture;
  // A picture the clipboard holds as raw pixels instead: four bytes per
  // pixel (red, green, blue, alpha), rows from the top.
  struct Pixels {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::vector<std::uint8_t> rgba;
  };
  std::optional<Pixels> pixels;
  // Why the clipboard's picture couldn't be read, in English; empty when
  // there was none or it could.
  std::string picture_failure;
  // Read only: the names of the forms the clipboard offers ("text/html",
  // "image/png", ...), empty when the window can't list them; the forms
  // left out because they were larger than the editor takes ("text",
  // "html", "rtf", "picture"); and why the clipboard couldn't be read at
  // all, in English (a program that never answered), empty when it could.
  std::vector<std::string> formats;
  std::vector<std::string> too_large;
  std::string failure;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // What the clipboard holds now; a flavour it does not offer is none.
  virtual ClipboardData read() = 0;
  // Puts `data` on the clipboard, each flavour the window can offer.
  virtual void write(const ClipboardData& data) = 0;
};

// The application's own file dialogs (the desktop's, else a fallback). Each
// call blocks until the user answers.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without their dot ("docx")
};

// The name a save dialog's answer is written as, once the dialog has said
// which filter was chosen: a name with no ending any filter has
// ("relazione", "relazione.finale") gets the chosen filter's first ending.
// None when the name keeps its own (it ends as the chosen kind or as
// another one) or the chosen filter names no kind ("*").
inline std::optional<std::string> name_with_chosen_ending(std::string_view name, std::span<const FileFilter> filters,
                                                          std::size_t chosen) {
  const auto concrete = [](const FileFilter& f) { return !f.extensions.empty() && f.extensions.front() != "*"; };
  if (chosen >= filters.size() || !concrete(filters[chosen])) return std::nullopt;
  const std::size_t slash = name.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  // Endings compare without letter case: "REPORT.DOCX" is a Word file.
  const auto lower = [](std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return out;
  };
  const std::string ending = dot != std::string_view::npos && dot > 0 ? lower(file.substr(dot + 1)) : std::string();
  if (!ending.empty())
    for (const FileFilter& f : filters)
      if (concrete(f) && std::any_of(f.extensions.begin(), f.extensions.end(),
                                     [&](const std::string& e) { return lower(e) == ending; }))
        return std::nullopt;
  return std::string(name) + "." + filters[chosen].extensions.front();
}

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // One path, or none when the user cancelled or no dialog could be shown;
  // the first filter is selected.
  virtual std::optional<std::string> open_file(std::string_view title, std::span<const FileFilter> filters) = 0;
  // One or more paths; empty when cancelled or not shown.
  virtual std::vector<std::string> open_files(std::string_view title, std::span<const FileFilter> filters) = 0;
  virtual std::optional<std::string> save_file(std::string_view title, std::span<const FileFilter> filters,
                                               std::string_view proposed_name) = 0;
  // Whether the last dialog could not be shown at all (a cancelled one is
  // not a failure): the editor tells the user, who would otherwise see
  // nothing happen.
  virtual bool last_failed() const = 0;
};

// The window's file actions, for an editor whose document is a part of the
// window's document (a Word block): the editor's Save, Save As, Open, New
// and Close are then the window's, with the window's save prompt, so the
// title, the recent files and the next save always name the same file. A
// request is taken at once and carried out by the window after the frame
// (it may replace the document, and with it this editor).
enum class WindowFileAction : std::uint8_t { Save, SaveAs, Open, New, Close };

class WindowFiles {
 public:
  virtual ~WindowFiles() = default;
  // `path`: a file already chosen (Save As, Open); none lets the window ask.
  virtual void request(WindowFileAction action, std::optional<std::string> path) = 0;
  // The window's Word file is written encrypted with `password` from its
  // next save on (none: as a plain package), as the editor's Encrypt with
  // Password or a save given a password asked. Comes before the request
  // of that save.
  virtual void protect(std::optional<std::string> password) { (void)password; }
  // The file the window's document is kept in, when it has one: the File
  // tab's Info page names it, since the session itself was given no path.
  virtual std::optional<std::string> location() const { return std::nullopt; }
};

struct AccessTree;
struct PrintServices;

// The desktop's accessibility layer (screen readers and other assistive
// technologies). The canvas builds the document's accessibility tree only
// while `active` answers true, and hands each frame's tree to `publish`:
// the same `generation` means the same tree as before. `focused` tells
// whether the canvas holds the keyboard.
class Accessibility {
 public:
  virtual ~Accessibility() = default;
  virtual bool active() const = 0;
  virtual void publish(const AccessTree& tree, std::uint64_t generation, std::string_view title, bool focused) = 0;
};

// The window's side, as the editor keeps it (the painter is not among
// them: each frame's drawing gets the painter of that frame). Any member may be missing (a
// test, a headless run): the editor then does without (nothing uploads,
// texts stay Italian, the clipboard is empty, no dialog opens, the file
// commands act on the session's own file).
struct Host {
  Textures* textures = nullptr;
  Texts* texts = nullptr;
  Clipboard* clipboard = nullptr;
  FileDialogs* dialogs = nullptr;
  Accessibility* accessibility = nullptr;
  PrintServices* print = nullptr;  // printers, the print queue, the system print dialog
  // The window's file actions; without them the editor saves, opens and
  // closes its session's own file.
  WindowFiles* files = nullptr;
  // Wakes the window for another frame; callable from any thread.
  std::function<void()> wake;
  // Hands a followed web or mail link (http, https or mailto only) to the
  // desktop's browser or mail program.
  std::function<void(const std::string& url)> open_url;
};

}  // namespace tavix::word::ui
