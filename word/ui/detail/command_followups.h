// The follow-ups around commands: recent fonts and symbols, an inserted
// object selected, a picture dialog's answer, an opened document's zoom.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/ui/editor.h"

namespace tavix::word::ui {

// The zoom a document was last viewed with, taken over by the view when the
// document is opened: the percentage clamped to 10..500, the fit, one
// column for the one-page and page-width fits.
void apply_document_zoom(Session& session, std::uint32_t percent, std::optional<tavix::word::ZoomFit> fit);

void remember_recent_font(std::vector<std::string>& fonts, std::string_view name);
void remember_recent_symbol(std::vector<std::pair<std::string, std::string>>& symbols, std::string symbol,
                            std::string font);
void select_inserted_object(Editor& editor, const CommandAnswer& result);
std::optional<std::string> selected_picture_media(const Editor& editor);
CommandAnswer apply_picture_dialog_result(Editor& editor, JsonValue args);
bool first_present_argument(std::span<const std::string_view> keys, const JsonValue& args);
inline bool first_present_argument(std::initializer_list<std::string_view> keys, const JsonValue& args) {
  return first_present_argument(std::span(keys.begin(), keys.size()), args);
}

}  // namespace tavix::word::ui
