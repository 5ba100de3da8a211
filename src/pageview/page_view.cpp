#include "src/pageview/page_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "src/grid/layout.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/grid_block.h"
#include "src/pageview/insert_blocks.h"
#include "src/ribbon/kit.h"
#include "src/shell/look.h"
#include "src/frame_windows/paper_sizes.h"
#include "src/frame_windows/page_setup_window.h"
#include "src/textpage/paragraph_editor.h"
#include "src/textpage/text_actions.h"
#include "src/textpage/word_block_view.h"
#include "src/app/translate.h"
#include "src/paint/imgui_painter.h"

namespace tavix {

namespace {

void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

void space(float height) { ImGui::Dummy(ImVec2(0, height)); }

// The one place a paragraph is drawn: by its editor, which also advances
// the page's list counters.
void paragraph_view(Application& app, std::size_t index, NumberingState& numbering, float width) {
  paragraph_block_editor(app, index, numbering, width, nullptr, draw_paragraph_insert_menu);
}

// A workbook block and, on the side its wrap names, the paragraphs after it
// that start within the block's height. Returns the index after the last
// paragraph drawn beside it.
std::size_t wrapped_workbook_view(Application& app, std::size_t index, std::size_t to, float content_w,
                                  NumberingState& numbering) {
  const doc::WorkbookBlock block = *app.document.blocks[index].sheet();
  const WrappedBlockLayout layout = wrapped_block_layout(app.document, block, content_w);
  std::size_t next = index + 1;
  auto grid = [&] {
    ImGui::BeginGroup();
    block_handle_menu(app, index);
    ImGui::SameLine();
    draw_workbook_block(app, index);
    ImGui::EndGroup();
  };
  auto beside = [&] {
    ImGui::BeginGroup();
    const float top = ImGui::GetCursorScreenPos().y;
    ImGui::Dummy(ImVec2(layout.text_width, 0));  // the column keeps its width when empty
    while (next < std::min(to, app.document.blocks.size()) && app.document.blocks[next].text() != nullptr &&
           ImGui::GetCursorScreenPos().y - top < layout.block_height) {
      paragraph_view(app, next, numbering, layout.text_width);
      ++next;
    }
    ImGui::EndGroup();
  };
  if (block.wrap == doc::BlockWrap::TextLeft) {
    beside();
    ImGui::SameLine(0, WrappedBlockLayout::kGap);
    if (index < app.document.blocks.size() && app.document.blocks[index].sheet() != nullptr) grid();
  } else {
    grid();
    ImGui::SameLine(0, WrappedBlockLayout::kGap);
    beside();
  }
  return next;
}

// The white sheet of paper: a one-point border, a soft shadow, the margins
// inside and the content drawn within them. The grid of a block is laid out
// at full size and the page scrolls, never the paper: content wider or
// taller than the paper (a wide pivot, the last rows of a long block)
// widens or lengthens this sheet to hold it whole, from the size it took
// in the frame before, and the wheel over the paper scrolls the page.
template <typename Content>
void paper_frame(const char* id, WindowSize size, const PageGeometry& page, float zoom, Content&& content) {
  ImGuiStorage* kept = ImGui::GetStateStorage();
  const ImGuiID width_key = ImGui::GetID((std::string(id) + "#content_w").c_str());
  const ImGuiID height_key = ImGui::GetID((std::string(id) + "#content_h").c_str());
  const float inner_x = (page.margin_left + page.margin_right) * zoom;
  const float inner_y = (page.margin_top + page.margin_bottom) * zoom;
  size.width = std::max(size.width, kept->GetFloat(width_key, 0) + inner_x);
  size.height = std::max(size.height, kept->GetFloat(height_key, 0) + inner_y);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size.width, min.y + size.height);
  for (int i = 1; i <= 4; ++i)  // the shadow: a few widening, fading outlines
    list->AddRect(ImVec2(min.x - i, min.y - i + 2), ImVec2(max.x + i, max.y + i + 2), ui_color(0x000000, 16 - 3 * i), 0, 0,
                  1.0f);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ui_color(0xFFFFFF));
  ImGui::PushStyleColor(ImGuiCol_Border, ui_color(0xD5D9DE));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
  ImGui::BeginChild(id, ImVec2(size.width, size.height), true,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The sheet holds its content whole, so it never scrolls itself.
  ImGui::SetScrollX(0);
  ImGui::SetScrollY(0);
  ImGui::SetCursorPos(ImVec2(page.margin_left * zoom, page.margin_top * zoom));
  ImGui::PushTextWrapPos(size.width - page.margin_right * zoom);
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  const ImVec2 drawn = ImGui::GetItemRectSize();
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  kept->SetFloat(width_key, drawn.x);
  kept->SetFloat(height_key, drawn.y);
}

// The most height a Word block takes on a sheet of paper: the paper's
// height inside its margins, less the gaps around the block.
float word_block_room(const PageGeometry& page, float zoom) {
  const float paper = (page.landscape ? page.width : page.height) - page.margin_top - page.margin_bottom;
  return paper * zoom - 16;
}

}  // namespace

float content_width(const PageGeometry& page, float zoom) {
  return ((page.landscape ? page.height : page.width) - page.margin_left - page.margin_right) * zoom;
}

WrappedBlockLayout wrapped_block_layout(const doc::CompositeDocument& document, const doc::WorkbookBlock& block,
                                        float content_w) {
  WrappedBlockLayout out;
  float cols_width = 0;
  if (!block.sheets.empty()) {
    const doc::SheetView& view = block.sheets[std::min(block.active, block.sheets.size() - 1)];
    out.header_height = view.query ? 136 : 24;
    if (const Sheet* sheet = document.find_sheet(view.name)) {
      const grid::GridLayout grid = grid::grid_layout(sheet, view.rows, view.cols);
      out.rows_height = grid.last_y();
      cols_width = grid.last_x();
    }
  }
  out.block_height = out.header_height + out.rows_height + 28 + 6;
  out.text_width = std::max(content_w - (std::max(cols_width, 260.0f) + 2 + 26) - WrappedBlockLayout::kGap, 140.0f);
  return out;
}

void paint_page_break(paint::Painter& p, const paint::Rect& strip, std::string_view label) {
  const float mid = (strip.top + strip.bottom) / 2;
  paint::dashed_line(p, {strip.left, mid}, {strip.right, mid}, paint::scaled(paint::opaque(0x6C7480), 128 / 255.0f),
                     1, 5, 4);
  paint::FontSpec font;
  font.size = 11;
  const paint::TextJob job = paint::single_section_job(std::string(label), font, paint::opaque(0x6B7380));
  const paint::TextSize size = p.measure(job);
  p.text({strip.left + (strip.width() - size.width) / 2, mid - size.height / 2}, job);
}

void page_break_row(Application& app, std::size_t index) {
  if (block_handle_menu(app, index)) return;
  ImGui::SameLine();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImGui::InvisibleButton("page_break", ImVec2(width, 18), ImGuiButtonFlags_None);
  paint::ImGuiPainter painter(ImGui::GetWindowDrawList(), interface_fonts());
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  paint_page_break(painter, {min.x, min.y, max.x, max.y}, translate_ui_text(" Interruzione di pagina "));
}

std::size_t draw_page_blocks(Application& app, PageViewState& state, std::size_t from, std::size_t to) {
  const float zoom = document_zoom();
  const float content_w = content_width(app.page_setup, zoom);
  NumberingState numbering;
  std::size_t i = from;
  while (i < std::min(to, app.document.blocks.size())) {
    ImGui::PushID(static_cast<int>(i));
    std::size_t next = i + 1;
    switch (app.document.blocks[i].kind()) {
      case doc::DocBlock::Kind::Text: paragraph_view(app, i, numbering, content_w); break;
      case doc::DocBlock::Kind::PageBreak:
        numbering.clear();
        space(6);
        page_break_row(app, i);
        break;
      case doc::DocBlock::Kind::Figure:
        numbering.clear();
        space(4);
        figure_block_ui(app, state.figures, i);
        space(6);
        break;
      case doc::DocBlock::Kind::Word:
        numbering.clear();
        space(4);
        if (!block_handle_menu(app, i)) {
          ImGui::SameLine();
          const float width = std::min(ImGui::GetContentRegionAvail().x, content_w);
          // The block's editor canvas; a block whose bytes do not open shows
          // why in its place.
          const auto& word = std::get<doc::WordBlock>(app.document.blocks[i].data);
          if (!word_block_canvas(app, state.word_canvas, word, width, word_block_room(app.page_setup, zoom)))
            word_block_view(app, i, width);
        }
        space(8);
        break;
      case doc::DocBlock::Kind::Sheet: {
        numbering.clear();
        space(4);
        if (app.document.blocks[i].sheet()->wrap == doc::BlockWrap::Inline) {
          if (!block_handle_menu(app, i)) {
            ImGui::SameLine();
            draw_workbook_block(app, i);
          }
        } else {
          next = wrapped_workbook_view(app, i, to, content_w, numbering);
        }
        space(10);
        break;
      }
    }
    ImGui::PopID();
    i = next;
  }
  return std::min(to, app.document.blocks.size());
}

void page_context_menu(Application& app) {
  auto submenu = [](std::string_view label, auto&& body) {
    const std::string l(translate_ui_text(label));
    if (ImGui::BeginMenu(l.c_str())) {
      body();
      ImGui::EndMenu();
    }
  };
  if (ribbon::menu_entry("\U0001F4CB", translate_ui_text("Incolla"))) clipboard_action(app, ClipboardKind::Paste);
  submenu("+  Inserisci qui", [&] { draw_page_insert_menu(app); });
  submenu("▭  Margini", [&] { draw_margins_menu(app.page_setup); });
  submenu("⟲  Orientamento", [&] { draw_orientation_menu(app.page_setup); });
  submenu("⬚  Dimensioni", [&] { draw_paper_size_menu(app.page_setup, app.english()); });
  if (ribbon::menu_entry("\u2699", translate_ui_text("Imposta pagina\u2026"))) open_page_setup(app);
  if (ribbon::menu_entry("\U0001F5A8", translate_ui_text("Stampa\u2026"))) app.print_document();
}

void paged_view(Application& app, PageViewState& state) {
  forget_other_word_blocks(state.word_blocks, app.document.blocks);
  const float zoom = document_zoom();
  const WindowSize paper = paper_size(app.page_setup, zoom);
  const float avail = ImGui::GetContentRegionAvail().x;
  app.available_width = avail;
  const bool to_top = std::exchange(app.scroll_page_to_top, false);
  if (to_top) {
    ImGui::SetScrollX(0);
    ImGui::SetScrollY(0);
  }
  ImGui::Dummy(ImVec2(0, 24));
  const std::vector<BlockRange> pages = printed_pages(app.document.blocks);
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const float left = std::round(std::max(16.0f, (avail - paper.width) / 2) * 32.0f) / 32.0f;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + left);
    const std::string id = "paper" + std::to_string(k);
    paper_frame(id.c_str(), paper, app.page_setup, zoom, [&] {
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
      draw_page_blocks(app, state, pages[k].start, pages[k].end);
      ImGui::PopStyleColor();
      // A click on the paper outside the blocks' own items gives the
      // keyboard to the text: typing goes where the user last pointed.
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() &&
          !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        caret_to_page_text(app, pages[k].start, pages[k].end);
      // A secondary click on the paper outside the blocks' own items: the
      // press must land there, with no menu open, and the release opens it.
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        const bool bare = ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() &&
                          !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
        if (bare) state.page_menu_press = k;
        else if (state.page_menu_press == k) state.page_menu_press.reset();
      }
      if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && state.page_menu_press == k) {
        state.page_menu_press.reset();
        ImGui::OpenPopup("page_menu");
      }
      if (ImGui::BeginPopup("page_menu")) {
        page_context_menu(app);
        ImGui::EndPopup();
      }
    });
    // The same margin on the right: a sheet wider than the area scrolls
    // sideways to its edge and a little beyond.
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(left, 0));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + left);
    const std::string label = std::string(app.english() ? "Page " : "Pagina ") + std::to_string(k + 1);
    const UiFonts& fonts = ui_fonts();
    if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x6B7380));
    text(label);
    ImGui::PopStyleColor();
    if (fonts.small != nullptr) ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 16));
  }
  ImGui::Dummy(ImVec2(0, 24));
  // A menu asked for by the keyboard that no drawn grid took is not kept
  // for a later frame.
  app.cell_menu_request.reset();
}

}  // namespace tavix
