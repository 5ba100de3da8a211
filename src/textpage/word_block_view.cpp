/*
 * Lays out a Word block's paragraphs from top to bottom at the ImGui cursor, frames them and
 * reserves the room they took. The drawing function asks the lookup for its lines on every call,
 * and the lookup reads the block again only when the version stored beside the cached lines
 * differs. A null lookup draws nothing, while a document that could not be read still gets a frame
 * with a message.
 */
#include "src/textpage/word_block_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include <imgui.h>

#include "src/app/translate.h"
#include "src/doc/word_blocks.h"
#include "src/paint/imgui_painter.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

constexpr float kPadding = 10;
constexpr float kParagraphGap = 4;
constexpr paint::Rgba kFrame = paint::opaque(0xC8CDD4);
constexpr paint::Rgba kText = paint::opaque(0x202124);
constexpr paint::Rgba kUnreadable = paint::opaque(0x6B7380);

}  // namespace

const std::expected<std::vector<std::string>, DocxError>* word_block_lines(Application& app, std::size_t block_index) {
  if (block_index >= app.document.blocks.size()) return nullptr;
  const auto* block = std::get_if<doc::WordBlock>(&app.document.blocks[block_index].data);
  if (block == nullptr) return nullptr;
  // What the block's editor holds (the block reads its session), read
  // again only when it changed.
  const uint64_t version = block->version();
  auto found = app.word_block_texts.find(block->id);
  if (found == app.word_block_texts.end() || found->second.version != version)
    found = app.word_block_texts.insert_or_assign(block->id, Application::WordBlockText{version, doc::word_block_paragraphs(*block)})
                .first;
  // Points into the cache entry, so it must not be kept past a later call, which may replace that
  // entry.
  return &found->second.lines;
}

void word_block_view(Application& app, std::size_t block_index, float width, paint::Painter* painter) {
  const auto* lines = word_block_lines(app, block_index);
  if (lines == nullptr) return;
  paint::ImGuiPainter window_painter(ImGui::GetWindowDrawList(), [](const paint::FontSpec& s) { return face_for(s); });
  paint::Painter& p = painter != nullptr ? *painter : window_painter;
  // At least 40 wide, which leaves 20 for the text after both paddings.
  width = std::max(width, 4 * kPadding);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  paint::FontSpec font;
  font.size = 14.666667f;  // 11 points
  float y = origin.y + kPadding;
  const float text_width = width - 2 * kPadding;
  auto put = [&](std::string text, paint::Rgba colour) {
    paint::TextJob job = paint::single_section_job(std::move(text), font, colour);
    job.wrap_width = text_width;
    const paint::TextSize size = p.measure(job);
    if (size.rows > 0) p.text({origin.x + kPadding, y}, job);
    // An empty paragraph keeps the height of one line.
    y += std::max(size.height, font.size) + kParagraphGap;
  };
  if (*lines) {
    for (const std::string& line : **lines) put(line, kText);
  } else {
    put(std::string(translate_ui_text("Documento Word non leggibile.")), kUnreadable);
  }
  const float bottom = y - kParagraphGap + kPadding;
  p.stroke_rect({origin.x, origin.y, origin.x + width, bottom}, kFrame, 1);
  // Painting does not move the ImGui cursor; this item claims the space in the layout.
  ImGui::Dummy(ImVec2(width, bottom - origin.y));
}

}  // namespace tavix
