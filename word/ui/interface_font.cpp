/*
 * Finds installed fonts for characters the interface's embedded fonts lack, in two separate ways.
 * interface_cjk_font compares one script's catalogues and the language names with the embedded
 * faces and, on the first request, looks for a system face for what is missing.
 * add_interface_fallbacks_for works on text as it comes in: it skips what the predicate from
 * set_interface_draws reports as drawn and extends a shared list of faces with the characters each
 * must bring. That list and the predicate are plain statics without a lock, while the per-script
 * results are filled under call_once.
 */
#include "word/ui/interface_font.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "common/text/utf8.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/ui_fallback.h"
#include "word/proof/log.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

// One character from U+2E80 to U+9FFF (kana and the common ideographs among them) or one Hangul
// syllable is enough; an empty name gives false.
bool names_cjk(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = utf8::next_or_replacement(name, i);
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)) return true;
  }
  return false;
}

std::optional<InterfaceCjkFont> find_face(bool chinese, bool korean) {
  const std::vector<std::span<const std::uint8_t>> embedded = fonts::ui_cjk_faces(chinese, korean);
  const CjkInterfaceTexts texts = cjk_interface_texts(chinese, korean);
  std::vector<std::uint32_t> missing = fonts::uncovered_cjk_chars(texts.catalogue_texts, embedded);
  // The names are tested only when the catalogues are fully covered; with both covered, no system
  // face is looked for.
  if (missing.empty()) missing = fonts::uncovered_cjk_chars({texts.names}, embedded);
  if (missing.empty()) return std::nullopt;
  proof::log(proof::LogLevel::Debug, "pennavelo_ui::theme",
             "interface: " + std::to_string(missing.size()) + " CJK characters lack an embedded glyph");
  std::optional<fonts::UiFallbackFont> found = fonts::find_ui_fallback_font(chinese, korean, missing);
  if (!found) return std::nullopt;
  return InterfaceCjkFont{std::move(found->family), std::move(found->data), found->face_index};
}

}  // namespace

CjkInterfaceTexts cjk_interface_texts(bool chinese, bool korean) {
  CjkInterfaceTexts texts;
  for (const UiLanguage& language : ui_languages()) {
    if (!texts.names.empty()) texts.names += ' ';
    texts.names += language.native_name;
    if (!names_cjk(language.native_name) || language.chinese != chinese) continue;
    // A two-letter code passes when its being "ko" agrees with the flag: with korean false, "ja"
    // passes and "ko" does not. Longer codes pass only with korean false.
    const bool passes = language.code.size() == 2 ? (language.code == "ko") == korean : !korean;
    if (passes) texts.catalogue_texts.push_back(language.catalogue_text);
  }
  return texts;
}

const InterfaceCjkFont* interface_cjk_font(bool chinese, bool korean) {
  struct Cell {
    std::once_flag once;
    std::optional<InterfaceCjkFont> face;
  };
  static std::array<Cell, 3> cells;  // Korean, Chinese, Japanese
  Cell& cell = cells[korean ? 0 : chinese ? 1 : 2];
  // A search without result is kept too, so that script stays null and is not searched again. The
  // cells are static, which keeps the returned pointer valid.
  std::call_once(cell.once, [&] { cell.face = find_face(chinese, korean); });
  return cell.face ? &*cell.face : nullptr;
}

namespace {

InterfaceFallbacks& fallbacks() {
  static InterfaceFallbacks value;
  return value;
}

std::function<bool(char32_t)>& draws_fn() {
  static std::function<bool(char32_t)> value;
  return value;
}

}  // namespace

const InterfaceFallbacks& interface_fallbacks() { return fallbacks(); }

void set_interface_draws(std::function<bool(char32_t)> draws) { draws_fn() = std::move(draws); }

bool add_interface_fallbacks_for(std::string_view text) {
  InterfaceFallbacks& all = fallbacks();
  const std::function<bool(char32_t)>& drawn = draws_fn();
  const auto taken = [&](char32_t c) {
    return std::any_of(all.faces.begin(), all.faces.end(),
                       [&](const InterfaceFallbacks::Face& f) { return f.chars.find(c) != std::u32string::npos; });
  };
  // The characters not drawn yet, each once, in order.
  std::u32string wanted;
  std::string wanted_text;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::next_or_replacement(text, i);
    if (c < 0x250 || c == 0xFFFD || (drawn && drawn(c)) || taken(c) || wanted.find(c) != std::u32string::npos) continue;
    wanted.push_back(c);
    utf8::append(wanted_text, c);
  }
  if (wanted.empty()) return false;
  std::vector<fonts::FacePtr> current;
  for (const InterfaceFallbacks::Face& f : all.faces) current.push_back(f.face);
  const std::shared_ptr<fonts::FontDb> db = fonts::font_database();
  for (fonts::FacePtr& face : fonts::fallback_faces_for_text(*db, wanted_text, current, drawn))
    all.faces.push_back({std::move(face), {}});
  // A face taken for a character brings the other characters of its
  // stretch of 128 too, so that typing on in that script does not build
  // the fonts again for every new letter.
  bool added = false;
  for (char32_t c : wanted) {
    // The stretch of an earlier character may have brought this one: U+0905 covers U+0900 to
    // U+097F, so U+0915 is done if the same face has it.
    if (taken(c)) continue;
    for (InterfaceFallbacks::Face& f : all.faces) {
      if (!f.face->has_glyph(c)) continue;
      const char32_t first = c & ~char32_t(0x7F);
      // For U+0250 the stretch starts at U+0200; the lower bound keeps U+0200 to U+024F out of it.
      for (char32_t near = first; near < first + 0x80; ++near)
        if (near == c || (near >= 0x250 && f.face->has_glyph(near) && !(drawn && drawn(near)) && !taken(near)))
          f.chars.push_back(near);
      added = true;
      break;
    }
  }
  if (added) ++all.generation;
  return added;
}

void forget_interface_fallbacks() {
  fallbacks() = InterfaceFallbacks{};
  draws_fn() = nullptr;
}

}  // namespace tavix::word::ui
