// The program's look in the widget toolkit: the light theme and the
// interface fonts. Needs a current ImGui context; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "src/fonts/families.h"
#include "src/fonts/lookup.h"
#include "src/paint/hover_delay.h"
#include "src/paint/imgui_painter.h"
#include "src/paint/painter.h"
#include "src/paint/ui_color.h"

namespace tavix {

// The text sizes of the interface, in points.
struct UiFonts {
  ImFont* body = nullptr;     // 14, proportional; the default font
  ImFont* small = nullptr;    // 11.5, proportional
  ImFont* heading = nullptr;  // 20, proportional
  ImFont* mono = nullptr;     // 13, monospace
  ImFont* icons = nullptr;    // 17, proportional: the glyph buttons of the chrome
  // The bold fonts are Inter's semi-bold face: the program carries no bold
  // one.
  ImFont* bold = nullptr;        // 14, proportional bold
  ImFont* bold_title = nullptr;  // 15, proportional bold: section titles
  // 14 and 20, the "medium" and "semibold" families.
  ImFont* medium = nullptr;
  ImFont* semibold = nullptr;
  ImFont* semibold_large = nullptr;
};

// The last item is hovered and has been for kTooltipDelay: its tooltip may
// show. The window loop wakes for the moment it is due (shell.h).
bool tooltip_due();

// The modal prompt `id`, opened if it is not open yet, centred on the main
// viewport, without a title bar, sized to its content and fixed in place.
// True while it shows: the caller draws it and then calls ImGui::EndPopup().
bool begin_centred_prompt(const char* id);
// Whether this frame's Enter and Escape answer the prompt being drawn: not
// in the frame it appears in, whose keys were pressed before it showed (an
// Enter meant for a file dialog, queued while that dialog held the window).
bool prompt_takes_keys();
// A modal prompt of the toolkit is open (after the last frame): it alone
// takes the keyboard and the pointer, nothing behind it does.
bool modal_prompt_open();
// A prompt's title line, then `text` wrapped `width` points from where it
// starts.
void prompt_title_and_text(const char* title, const char* text, float width);

// The light theme: colours, borders, corner radii and spacing.
void apply_light_style();

// Resets the toolkit's fonts and installs the interface fonts: the faces
// compiled into the program (Inter, Source Sans 3, JetBrains Mono), so the
// interface draws on a machine without fonts, with the symbol faces, the
// CJK face and the fallback faces the system adds (ui_font_set). The
// document families found in the font folders are installed too; the table
// of loaded faces is set from what the atlas took.
// `cjk`, when it holds a face, fills in the Chinese, Japanese and Korean
// characters of the body, bold and monospace fonts; its bytes must outlive
// the atlas.
// The fonts stay valid until the context is destroyed.
struct CjkFace {
  std::span<const std::uint8_t> data;
  std::uint32_t face_index = 0;  // the face inside a collection file
  std::string name;              // the face's name
};
// A face added while the program runs for characters the interface fonts
// lack (word/ui's interface fallbacks): its bytes, which must outlive the
// atlas, the characters it brings into every proportional font, and what
// names it in the font set.
struct FallbackFace {
  std::span<const std::uint8_t> data;
  std::uint32_t face_index = 0;
  std::u32string chars;
  std::string family;
  std::string style;
  std::uint32_t id = 0;  // the face's number in the font database
};
UiFonts install_ui_fonts(const CjkFace& cjk = {}, std::span<const FallbackFace> fallbacks = {});

// One face of the interface's font set: its name in the set, its bytes
// (borrowed: compiled in, or kept by their owner until the atlas goes) and
// which characters a font takes from it.
struct UiFontFace {
  enum class Kind : std::uint8_t {
    Text,      // the letters and punctuation of the interface
    Symbols,   // arrows, shapes and pictographs of a symbol font
    Cjk,       // Chinese, Japanese and Korean characters
    Fallback,  // the characters of one fallback face (its index in `fallbacks`)
  };
  std::string name;
  std::span<const std::uint8_t> data;
  std::uint32_t face_index = 0;
  Kind kind = Kind::Text;
  std::size_t fallback = 0;
};
// The faces of each family, first face first: a font draws a character
// with the first of its family's faces that has it. The bold fonts draw
// the proportional family with "InterSemiBold" before it (no bold face is
// compiled in).
struct UiFontSet {
  std::vector<UiFontFace> proportional;
  std::vector<UiFontFace> monospace;
  std::vector<UiFontFace> medium;
  std::vector<UiFontFace> semibold;
};
// The interface's font set: the proportional family is "Inter", the
// symbol faces in the place of the toolkit's own, "SourceSans", then the
// system faces (the CJK face, named "system " and its name, then the
// fallback faces, "fallback " and family, style and id); monospace is
// "Mono", the symbol faces and the CJK face, never a fallback face (the
// formulas and queries it shows may hold CJK text); "medium" and
// "semibold" are "InterMedium" / "InterSemiBold", "Inter", "SourceSans"
// and the system faces.
UiFontSet ui_font_set(std::span<const UiFontFace> symbols, const CjkFace& cjk, std::span<const FallbackFace> fallbacks);

// The fonts installed last (all null before install_ui_fonts).
const UiFonts& ui_fonts();

// Forgets the installed fonts before their context is destroyed: ui_fonts()
// and document_faces() are all null again, as before install_ui_fonts.
void forget_ui_fonts();

// The document font faces in the atlas, [family][bold + 2 * italic]; null
// where the face was not found.
using DocumentFaces = std::array<std::array<ImFont*, fonts::kFaceCount>, fonts::kFamilyCount>;

// Adds every face of the scan to the atlas at `size` pixels; `large`: the
// regular and bold faces only, with the letters and punctuation of text.
DocumentFaces add_document_faces(ImFontAtlas& atlas, const fonts::FontScan& scan, float size, bool large = false);
// The loaded-faces table of what the atlas really took.
fonts::LoadedFaces loaded_of(const DocumentFaces& faces) noexcept;

// The faces installed by install_ui_fonts (all null before).
const DocumentFaces& document_faces();

// The font that draws a cell's font: its document face when it was
// installed, else the interface's regular or bold face; text larger than
// the ordinary bake is drawn from a large bake where there is one.
ImFont* face_for(const paint::FontSpec& spec);

// Runs `draw` with the current font scaled to `points`: a label at another
// size, one item at a time.
template <typename Draw>
void at_font_size(float points, Draw&& draw) {
  ImFont* font = ImGui::GetFont();
  const float old = font->Scale;
  font->Scale = points / font->FontSize;
  ImGui::PushFont(font);
  draw();
  ImGui::PopFont();
  font->Scale = old;
}

// face_for as the resolver the painters and the ribbon's widgets take.
const paint::FontResolver& interface_fonts();

}  // namespace tavix
