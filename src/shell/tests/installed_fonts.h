// The interface fonts installed in the current toolkit context, with the
// atlas built so that their glyphs exist: the set-up of the tests that ask
// whether a text of the window has its glyphs.
#pragma once

#include <imgui.h>

#include "src/shell/look.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tavix::test {

inline UiFonts installed_fonts(const CjkFace& cjk = {}, std::span<const FallbackFace> fallbacks = {}) {
#if defined(__SANITIZE_ADDRESS__)
  // Fontconfig keeps its configuration and caches for the life of the
  // process; they are the library's, not a leak of ours.
  __lsan_disable();
#endif
  const UiFonts fonts = install_ui_fonts(cjk, fallbacks);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  return fonts;
}

}  // namespace tavix::test
