#include "src/pageview/detail/word_pages_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "word/layout/display.h"
#include "src/ribbon/tab_strip.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

std::vector<uint8_t> fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(TAVIX_WORD_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Uploads nothing real: hands out ids and counts what is alive.
class CountingTextures : public Textures {
 public:
  std::expected<ImTextureID, std::string> upload_rgba(int width, int height, std::span<const uint8_t> rgba) override {
    EXPECT_EQ(rgba.size(), std::size_t(width) * std::size_t(height) * 4);
    ++uploads;
    ++alive;
    return reinterpret_cast<ImTextureID>(uintptr_t(uploads));
  }
  void free_texture(ImTextureID) override { --alive; }
  int uploads = 0;
  int alive = 0;
};

// The view in a window of the headless interface, scrolled to `scroll`.
struct ViewRun {
  Application app = test::quiet_app();
  CountingTextures textures;  // outlives the state that frees into it
  WordPagesState state;
  test::HeadlessUi ui{1000, 700};

  explicit ViewRun(std::vector<uint8_t> bytes) {
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(std::move(bytes), true)});
    app.word_view_visible = true;
    state.uploader = &textures;
  }
  std::vector<std::size_t> frame(float zoom, std::optional<float> scroll = std::nullopt) {
    std::vector<std::size_t> drawn;
    ui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1000, 700));
      if (scroll) ImGui::SetNextWindowScroll(ImVec2(0, *scroll));
      ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration);
      draw_word_pages(app, state, zoom, drawn);
      ImGui::End();
    });
    return drawn;
  }
};

TEST(WordPagesView, RendersOnlyVisiblePagesOnceAndAgainOnZoom) {
  ViewRun run(fixture_bytes("writer-features.docx"));
  const float zoom = word_view_scale(1);
  const std::vector<std::size_t> first = run.frame(zoom);
  ASSERT_GE(run.state.page_sizes.size(), 2u) << "the fixture should lay out on several pages";
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 0u);
  EXPECT_LT(first.size(), run.state.page_sizes.size());
  EXPECT_EQ(run.state.layouts, 1u);
  EXPECT_EQ(run.state.renders(), first.size());
  EXPECT_EQ(run.textures.uploads, int(first.size()));

  // At rest: nothing is laid out or rendered again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.frame(zoom), first);
  EXPECT_EQ(run.state.renders(), first.size());
  EXPECT_EQ(run.state.layouts, 1u);

  // Scrolling to the last page renders it once.
  const std::size_t last = run.state.page_sizes.size() - 1;
  const std::vector<std::size_t> end = run.frame(zoom, 1e7f);
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.back(), last);
  const std::size_t after_scroll = run.state.renders();
  EXPECT_GT(after_scroll, first.size());
  run.frame(zoom);
  EXPECT_EQ(run.state.renders(), after_scroll);

  // Back at the top at 125 %: the visible pages once more, each replacing
  // its old texture; back at 100 % again.
  const std::vector<std::size_t> zoomed = run.frame(zoom * 1.25f, 0.0f);
  EXPECT_EQ(run.state.renders(), after_scroll + zoomed.size());
  run.frame(zoom * 1.25f + 0.001f);
  EXPECT_EQ(run.state.renders(), after_scroll + zoomed.size());
  const std::vector<std::size_t> back = run.frame(zoom, 0.0f);
  EXPECT_EQ(run.state.renders(), after_scroll + zoomed.size() + back.size());
  EXPECT_EQ(run.textures.alive, int(run.state.pictures_held()));
  EXPECT_EQ(run.state.layouts, 1u);
}

TEST(WordPagesView, TexturesFarFromTheViewGoPastTheBudget) {
  ViewRun run(fixture_bytes("writer-features.docx"));
  const float zoom = word_view_scale(1);
  const std::vector<std::size_t> first = run.frame(zoom);
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE((run.state.picture(0) != nullptr));
  // Room for one page's texture: what the view keeps stays about the pages
  // in view, however far it scrolls.
  run.state.texture_budget = run.state.picture(0)->bytes;
  ASSERT_GT(run.state.texture_budget, 0u);
  const std::size_t count = run.state.page_sizes.size();
  ASSERT_GE(count, 3u) << "the fixture should lay out on three pages or more";
  for (float scroll = 0; scroll < 1200.0f * float(count); scroll += 350) {
    SCOPED_TRACE("scrolled to " + std::to_string(scroll));
    const std::vector<std::size_t> drawn = run.frame(zoom, scroll);
    ASSERT_FALSE(drawn.empty());
    for (std::size_t i : drawn) EXPECT_TRUE(run.state.picture(i)) << "page " << i << " in view";
    EXPECT_LE(run.state.pictures_held(), drawn.size() + 1);
    EXPECT_EQ(run.textures.alive, int(run.state.pictures_held()));
  }
  // The first page's texture went; back at the top the pages without one
  // are rendered again.
  EXPECT_FALSE((run.state.picture(0) != nullptr));
  const std::size_t renders = run.state.renders();
  const auto missing = std::count_if(first.begin(), first.end(), [&](std::size_t i) { return !run.state.picture(i); });
  EXPECT_EQ(run.frame(zoom, 0.0f), first);
  EXPECT_EQ(run.state.renders(), renders + std::size_t(missing));
  // With the default budget nothing of a short document goes.
  run.state.texture_budget = word::render::VIEW_PICTURE_BYTES;
  for (float scroll = 0; scroll < 1200.0f * float(count); scroll += 350) run.frame(zoom, scroll);
  run.frame(zoom, 0.0f);
  EXPECT_EQ(run.state.pictures_held(), count);
  EXPECT_EQ(run.textures.alive, int(count));
}

// Waits (at most a minute) until `done` holds.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(WordPagesView, BackgroundRenderingTakesPagesInWhenReady) {
  ViewRun run(fixture_bytes("writer-features.docx"));
  std::atomic<std::size_t> wakes{0};
  run.state.render_in_background = true;
  run.state.wake = [&] { ++wakes; };
  const float zoom = word_view_scale(1);
  const std::vector<std::size_t> first = run.frame(zoom);
  ASSERT_FALSE(first.empty());
  // The frame itself renders nothing: the visible pages are asked of the
  // worker, each once.
  EXPECT_EQ(run.state.renders(), 0u);
  EXPECT_EQ(run.textures.uploads, 0);
  EXPECT_EQ(run.state.pictures().pending(), first.size());
  run.frame(zoom);
  EXPECT_EQ(run.state.pictures().pending(), first.size());
  // Every finished page wakes the window; a frame takes them in.
  ASSERT_TRUE(eventually([&] { return wakes.load() >= first.size(); }));
  run.frame(zoom);
  EXPECT_EQ(run.state.renders(), first.size());
  EXPECT_EQ(run.textures.uploads, int(first.size()));
  EXPECT_EQ(run.state.pictures().pending(), 0u);
  // At rest nothing more is asked or rendered.
  run.frame(zoom);
  run.frame(zoom);
  EXPECT_EQ(run.state.renders(), first.size());
  EXPECT_EQ(wakes.load(), first.size());

  // Another zoom: the old textures stay on screen until the new pictures
  // replace them.
  const std::vector<std::size_t> zoomed = run.frame(zoom * 1.25f);
  EXPECT_EQ(run.textures.alive, int(first.size()));
  ASSERT_TRUE(eventually([&] { return wakes.load() >= first.size() + zoomed.size(); }));
  run.frame(zoom * 1.25f);
  EXPECT_EQ(run.state.renders(), first.size() + zoomed.size());
  EXPECT_EQ(run.textures.alive, int(run.state.pictures_held()));
  for (std::size_t page : zoomed) {
    const auto* picture = run.state.picture(page);
    ASSERT_TRUE(picture);
    EXPECT_NEAR(double(picture->width), std::ceil(run.state.page_sizes[page].first * zoom * 1.25f), 1.0) << page;
  }

  // Another file while pages are still being rendered: the worker stops
  // before the old document goes, and no old picture lands.
  run.frame(zoom * 2);
  auto& block = std::get<doc::WordBlock>(run.app.document.blocks[0].data);
  block = doc::word_block_from_docx({'n', 'o', 't'}, true);
  const int uploads = run.textures.uploads;
  EXPECT_TRUE(run.frame(zoom * 2).empty());
  EXPECT_EQ(run.textures.alive, 0);
  run.state.pictures().wait_idle();
  EXPECT_TRUE(run.frame(zoom * 2).empty());
  EXPECT_EQ(run.textures.alive, 0);
  EXPECT_EQ(run.textures.uploads, uploads);
  EXPECT_EQ(run.state.renders(), 0u);
}

// The window's one cache: the view draws from it and keeps none of its
// own, the budget is the cache's, and a new document lets go of the view's
// pictures only.
TEST(WordPagesView, ThePicturesLiveInTheWindowsCache) {
  CountingTextures textures;  // the window's, outliving the cache and the view
  word::ui::PageTextureCache shared(&textures, {}, word::render::VIEW_PICTURE_BYTES, false);
  ViewRun run(fixture_bytes("writer-features.docx"));
  run.state.shared_pictures = &shared;
  const float zoom = word_view_scale(1);
  const std::vector<std::size_t> first = run.frame(zoom);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(run.state.own_pictures);
  EXPECT_EQ(shared.size(run.state.owner()), first.size());
  EXPECT_EQ(textures.uploads, int(first.size()));
  // Another view's picture in the same cache.
  const std::uint64_t other = run.state.owner() + 1;
  ASSERT_TRUE(shared.request(other, 0, 1, 1, [&] {
    return word::ui::RenderSource{run.state.document, run.state.layout, {}};
  }));
  // A budget of one page: the view keeps the pages in view only.
  shared.set_budget(shared.held(other, 0)->bytes);
  for (float scroll = 0; scroll < 3000; scroll += 350) {
    const std::vector<std::size_t> drawn = run.frame(zoom, scroll);
    EXPECT_LE(shared.size(run.state.owner()), drawn.size() + 1);
  }
  EXPECT_TRUE(shared.held(other, 0));
  // Another document: the view's pictures go, the other view's stay.
  auto& block = std::get<doc::WordBlock>(run.app.document.blocks[0].data);
  block = doc::word_block_from_docx({'n', 'o', 't'}, true);
  run.frame(zoom);
  EXPECT_EQ(shared.size(run.state.owner()), 0u);
  EXPECT_TRUE(shared.held(other, 0));
  EXPECT_EQ(textures.alive, 1);
}

TEST(WordPagesView, UnreadableBytesShowNoPagesAndAnotherFileStartsAfresh) {
  ViewRun run(std::vector<uint8_t>{'n', 'o', 't'});
  EXPECT_TRUE(run.frame(1).empty());
  EXPECT_FALSE(run.state.document);
  EXPECT_EQ(run.state.renders(), 0u);

  // Another document in its place: its pages, laid out afresh.
  auto& block = std::get<doc::WordBlock>(run.app.document.blocks[0].data);
  block = doc::word_block_from_docx(fixture_bytes("writer-features.docx"), true);
  EXPECT_FALSE(run.frame(1).empty());
  EXPECT_EQ(run.state.layouts, 1u);
}

// The text the glyph runs of a laid-out page show.
std::string page_text(const word::Document& doc, const word::layout::LayoutPage& page) {
  std::string text;
  for (const auto& item : word::layout::build_page_display_list(doc, page, {}))
    if (const auto* g = std::get_if<word::layout::display::GlyphRun>(&item.v)) text += g->text;
  return text;
}

std::string all_page_text(const word::Document& doc, const word::layout::LayoutPage& page) { return page_text(doc, page); }

TEST(WordPagesView, FileNameFieldsShowTheOpenFileAndBalloonsSpeakTheInterfaceLanguage) {
  const doc::WordBlock block = doc::word_block_from_docx(doc::testing::docx_with_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">File: </w:t></w:r><w:fldSimple w:instr=\" FILENAME \"/></w:p>"));
  struct Case {
    std::string file_name;
    std::string shown;
  } cases[] = {{"relazione.docx", "File: relazione.docx"}, {"bilancio.docx", "File: bilancio.docx"}};
  WordPagesState state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    bind_word_pages(state, block, c.file_name);
    ASSERT_TRUE(state.document && state.layout);
    ASSERT_FALSE(state.layout->pages.empty());
    // The same bytes under another name are laid out again.
    EXPECT_EQ(page_text(*state.document, state.layout->pages[0]), c.shown);
  }

  Application app = test::quiet_app();
  EXPECT_EQ(open_file_name(app), "");
  app.file_path = "/home/ada/Documenti/relazione.docx";
  EXPECT_EQ(open_file_name(app), "relazione.docx");

  struct Language {
    FormulaLang lang;
    word::layout::BalloonLabels words;
  } languages[] = {
      {FormulaLang::It, {"Autore", "Eliminato", "Formattato", "Spostato da", "Spostato a"}},
      {FormulaLang::En, {"Author", "Deleted", "Formatted", "Moved from", "Moved to"}},
  };
  for (const Language& l : languages) {
    set_ui_language(l.lang);
    const word::layout::LayoutOptions options = word_view_layout_options("a.docx");
    EXPECT_EQ(options.file_name, "a.docx");
    const word::layout::BalloonLabels& w = options.balloon_labels;
    EXPECT_EQ(std::vector<std::string>({w.author, w.deleted, w.formatted, w.moved_from, w.moved_to}),
              std::vector<std::string>({l.words.author, l.words.deleted, l.words.formatted, l.words.moved_from,
                                        l.words.moved_to}));
  }
  set_ui_language(FormulaLang::It);
}

TEST(WordPagesView, EditInTavixLeavesForTheNormalViewWithTheWayBackInSight) {
  // "✎  Modifica in Tavix" stands after the header's text: the normal view,
  // with the ribbon on Visualizza, whose "Diru vi Divo" comes back here, and
  // no Word block holding the keyboard (its ribbon would hide that button).
  ViewRun run(fixture_bytes("writer-features.docx"));
  run.app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Home);
  run.app.active_word_block = std::get<doc::WordBlock>(run.app.document.blocks.front().data).id;
  run.frame(1);
  const std::string text = "Le pagine come le impagina Word, in sola lettura.";
  std::vector<std::size_t> unused;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 on_button(style.WindowPadding.x + 16 + ImGui::CalcTextSize(text.c_str()).x + style.ItemSpacing.x + 20,
                         style.WindowPadding.y + 10 + style.ItemSpacing.y + ImGui::GetFrameHeight() / 2);
  run.ui.click(on_button, [&] {
    test::in_window("central", ImVec2(0, 0), ImVec2(1000, 700), [&] {
      if (run.app.word_view_visible) draw_word_pages(run.app, run.state, 1, unused);
    });
  });
  EXPECT_FALSE(run.app.word_view_visible);
  EXPECT_EQ(run.app.ribbon_tab, static_cast<uint8_t>(ribbon::Tab::View));
  EXPECT_FALSE(run.app.active_word_block.has_value());
}

// A document of `pages` pages, each holding one line "Pagina i".
std::vector<uint8_t> pages_docx(int pages) {
  std::string body;
  for (int i = 1; i <= pages; ++i) {
    body += "<w:p><w:r><w:t>Pagina " + std::to_string(i) + "</w:t></w:r>";
    if (i < pages) body += "<w:r><w:br w:type=\"page\"/></w:r>";
    body += "</w:p>";
  }
  return doc::testing::docx_with_body(body);
}

float view_scroll_y() { return ImGui::FindWindowByName("central")->Scroll.y; }

TEST(WordPagesView, ZoomPlacesByAPointOfThePagesNotByTheOffset) {
  // Equal pages at zoom 1 and 0.6 (and 2), each 842 tall, labels 20.
  const std::vector<std::pair<float, float>> sizes(300, {595, 842});
  const std::vector<WordPageSlot> at1 = word_page_slots(sizes, 1, 1000, 40, 20);
  const std::vector<WordPageSlot> at06 = word_page_slots(sizes, 0.6f, 1000, 40, 20);
  const std::vector<WordPageSlot> at2 = word_page_slots(sizes, 2, 1000, 40, 20);
  // The view's top 100 units above the middle of page 75 (index 74).
  const float mid74 = at1[74].y + 421;
  const ImVec2 centre(500, 350);
  const ImVec2 scroll(0, mid74 - centre.y);
  const auto point = word_view_point_at(at1, 1, ImVec2(scroll.x + centre.x, scroll.y + centre.y));
  ASSERT_TRUE(point);
  EXPECT_EQ(point->page, 74u);
  EXPECT_FLOAT_EQ(point->y, 421);
  struct Case {
    const std::vector<WordPageSlot>* after;
    float zoom;
  } cases[] = {{&at06, 0.6f}, {&at2, 2}, {&at1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    const ImVec2 s = word_view_zoom_scroll(at1, 1, *c.after, c.zoom, scroll, centre);
    // The same point of page 75 is at the view's centre.
    EXPECT_NEAR(s.y + centre.y, (*c.after)[74].y + 421 * c.zoom, 0.01);
    const auto back = word_view_point_at(*c.after, c.zoom, ImVec2(s.x + centre.x, s.y + centre.y));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->page, 74u);
    EXPECT_NEAR(back->y, 421, 0.01);
  }
  // At the pointer: the point under it stays under it, sideways too for a
  // page wider than the view.
  const ImVec2 pointer(500, 600);
  const ImVec2 s = word_view_zoom_scroll(at1, 1, at2, 2, scroll, pointer);
  const auto under = word_view_point_at(at1, 1, ImVec2(scroll.x + pointer.x, scroll.y + pointer.y));
  const ImVec2 place = word_view_place_of(at2, 2, *under);
  EXPECT_NEAR(s.x + pointer.x, place.x, 0.01);
  EXPECT_NEAR(s.y + pointer.y, place.y, 0.01);
  // Near the top the scroll stays at 0 or more; no pages, no point.
  EXPECT_GE(word_view_zoom_scroll(at1, 1, at06, 0.6f, ImVec2(0, 0), ImVec2(500, 10)).y, 0);
  EXPECT_FALSE(word_view_point_at({}, 1, ImVec2(0, 0)));
}

TEST(WordPagesView, KeysMoveTheView) {
  const std::vector<std::pair<float, float>> sizes(10, {595, 842});
  const std::vector<WordPageSlot> slots = word_page_slots(sizes, 1, 1000, 0, 20);
  // Each page takes 12 + 842 + 20 = 874; the view is 700 tall.
  const float max = 874 * 10 + 12 - 700;
  struct Case {
    WordViewKey key;
    float from, to;
  } cases[] = {
      {WordViewKey::PageDown, 0, 660},
      {WordViewKey::PageDown, max - 10, max},       // stops at the end
      {WordViewKey::PageUp, 1000, 340},
      {WordViewKey::PageUp, 100, 0},                // stops at the start
      {WordViewKey::PageTop, 874 * 3 + 400, 874 * 3},  // page 4 at the centre: its top (with its gap)
      {WordViewKey::PageTop, 874 * 3 + 600, 874 * 4},  // the centre on page 5
      {WordViewKey::PageBottom, 874 * 3, 874 * 4 + 12 - 700},  // page 4's label and the next gap shown
      {WordViewKey::PageBottom, 874 * 9 + 300, max},
      {WordViewKey::DocumentStart, 5000, 0},
      {WordViewKey::DocumentEnd, 0, max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.key)) + " from " + std::to_string(c.from));
    EXPECT_FLOAT_EQ(word_view_key_scroll(slots, 20, c.key, c.from, 700, max), c.to);
  }
  EXPECT_FLOAT_EQ(word_view_key_scroll({}, 20, WordViewKey::PageTop, 30, 700, 0), 0);
}

// The index of the page at the view's centre after the last frame.
std::size_t centre_page(const std::vector<std::size_t>& drawn, const WordPagesState& state, float zoom) {
  EXPECT_TRUE(state.top_point.has_value());
  if (!state.top_point) return 0;
  // The view is 700 tall: the centre lies 350 below the top-left point.
  const float page_height = state.page_sizes[state.top_point->page].second * zoom;
  const float centre = state.top_point->y * zoom + 350;
  std::size_t page = state.top_point->page;
  if (centre > page_height + 8) ++page;  // past the page and half its label
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), page), drawn.end());
  return page;
}

TEST(WordPagesView, ZoomKeepsThePageAtTheCentreAndANewDocumentStartsAtItsTop) {
  ViewRun run(pages_docx(40));
  const float zoom = word_view_scale(1);
  run.frame(zoom);
  ASSERT_EQ(run.state.page_sizes.size(), 40u);
  // Page 20 (index 19) at the view's centre.
  const float pitch = 12 + 842 * zoom + ImGui::GetTextLineHeightWithSpacing();
  run.frame(zoom, 40 + 19 * pitch + 421 * zoom - 350);
  std::vector<std::size_t> drawn = run.frame(zoom);
  const std::size_t centred = centre_page(drawn, run.state, zoom);
  EXPECT_GE(centred, 18u);
  for (float z : {0.6f, 1.5f, 0.5f, 1.0f}) {
    SCOPED_TRACE(z);
    drawn = run.frame(word_view_scale(z));
    EXPECT_EQ(centre_page(drawn, run.state, word_view_scale(z)), centred);
    // The next frames stay where the zoom put the view.
    const float at = view_scroll_y();
    run.frame(word_view_scale(z));
    EXPECT_NEAR(view_scroll_y(), at, 1);  // the toolkit keeps whole units
  }

  // Another page of the document shown in between, scrolled elsewhere:
  // back on the Word pages, the view is where it was.
  run.ui.frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1000, 700));
    ImGui::SetNextWindowScroll(ImVec2(0, 123));
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Dummy(ImVec2(10, 5000));
    ImGui::End();
  });
  drawn = run.frame(zoom);
  EXPECT_EQ(centre_page(drawn, run.state, zoom), centred);

  // Scrolled to its end, then another file opened: it starts at its top.
  run.frame(zoom, 1e7f);
  run.app.document.blocks[0] = doc::DocBlock{doc::word_block_from_docx(fixture_bytes("writer-features.docx"), true)};
  run.app.scroll_page_to_top = true;  // as opening a file asks
  drawn = run.frame(zoom);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 0u);
  EXPECT_FLOAT_EQ(view_scroll_y(), 0);
  EXPECT_FALSE(run.app.scroll_page_to_top);
}

TEST(WordPagesView, CtrlWheelZoomKeepsThePointUnderThePointer) {
  ViewRun run(pages_docx(40));
  const float zoom = word_view_scale(1);
  run.frame(zoom);
  run.frame(zoom, 5000);
  run.frame(zoom);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(300, 120);
  const auto under = [&](float z) {
    const WordViewPoint top = *run.state.top_point;
    // The top-left point plus the pointer's distance, in page points.
    return std::pair(top.page, top.y + (120 - ImGui::FindWindowByName("central")->InnerRect.Min.y) / z);
  };
  const auto before = under(zoom);
  run.state.zoom_at_pointer = true;  // as the frame says for Ctrl and the wheel
  run.frame(zoom * 2);
  const auto after = under(zoom * 2);
  EXPECT_EQ(after.first, before.first);
  EXPECT_NEAR(after.second, before.second, 0.5);
  EXPECT_FALSE(run.state.zoom_at_pointer);
}

// Issue 69: a key that moved the view far (Ctrl+End) measured the column
// from where the frame had started, so the next frame clamped the view back
// to a fraction of the way; Home on the last page then went to the start.
TEST(WordPagesView, PageKeysHomeAndEndMoveTheView) {
  ViewRun run(pages_docx(12));
  const float zoom = word_view_scale(1);
  run.frame(zoom);
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_PageUp] = 1;
  io.KeyMap[ImGuiKey_PageDown] = 2;
  io.KeyMap[ImGuiKey_Home] = 3;
  io.KeyMap[ImGuiKey_End] = 4;
  std::vector<std::size_t> drawn;
  auto press = [&](ImGuiKey key, bool ctrl = false) {
    io.KeyCtrl = ctrl;
    io.KeysDown[io.KeyMap[key]] = true;
    drawn = run.frame(zoom);
    io.KeysDown[io.KeyMap[key]] = false;
    io.KeyCtrl = false;
    run.frame(zoom);
  };
  press(ImGuiKey_PageDown);
  const float one = view_scroll_y();
  EXPECT_GT(one, 300);
  press(ImGuiKey_PageDown);
  EXPECT_NEAR(view_scroll_y(), 2 * one, 1);
  press(ImGuiKey_PageUp);
  EXPECT_NEAR(view_scroll_y(), one, 1);
  press(ImGuiKey_End, true);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), 11u);
  EXPECT_GT(view_scroll_y(), 10 * one);  // and still there a frame later
  EXPECT_FLOAT_EQ(view_scroll_y(), ImGui::FindWindowByName("central")->ScrollMax.y);
  press(ImGuiKey_Home);  // the top of the last page
  EXPECT_EQ(drawn.front(), 11u);
  press(ImGuiKey_Home, true);
  EXPECT_FLOAT_EQ(view_scroll_y(), 0);
  EXPECT_EQ(drawn.front(), 0u);
  press(ImGuiKey_End);  // the bottom of the first page
  EXPECT_GT(view_scroll_y(), 0);
  EXPECT_EQ(drawn.front(), 0u);
}

TEST(WordPagesView, TypingIntoThePagesSaysTheyAreReadOnly) {
  struct Case {
    FormulaLang lang;
    std::string text;
  } cases[] = {{FormulaLang::It, "Le pagine di Word si possono solo leggere: Tavix non le modifica ancora."},
               {FormulaLang::En, "Word pages can only be read: Tavix does not edit them yet."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ViewRun run(pages_docx(2));
    set_ui_language(c.lang);  // after the application, which sets its own
    run.frame(1);
    run.app.status_text = "Aperto relazione.docx";
    run.frame(1);
    EXPECT_EQ(run.app.status_text, "Aperto relazione.docx");  // nothing typed, nothing said
    ImGui::GetIO().AddInputCharactersUTF8("x");
    run.frame(1);
    EXPECT_EQ(run.app.status_text, c.text);
  }
  set_ui_language(FormulaLang::It);
}

// The text of every glyph run of a page.
std::string all_page_text(const word::Document& doc, const word::layout::LayoutPage& page);

TEST(WordPagesView, CommentsShowTheirTextInBalloonsBesideThePage) {
  WordPagesState state;
  // A package with one comment on a range of the body.
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId2\" Type=\"" + rel + "comments\" Target=\"comments.xml\"/></Relationships>"},
      {"word/document.xml", "<w:document " + w + "><w:body><w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>Testo</w:t></w:r>"
                            "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p></w:body></w:document>"},
      {"word/comments.xml", "<w:comments " + w + "><w:comment w:id=\"0\" w:author=\"Carla\"><w:p><w:r><w:t>A remark.</w:t></w:r>"
                            "</w:p></w:comment></w:comments>"}};
  const auto bytes = write_package(parts);
  ASSERT_TRUE(bytes.has_value());
  bind_word_pages(state, doc::word_block_from_docx(std::vector<uint8_t>(bytes->begin(), bytes->end()), true), "a.docx");
  ASSERT_TRUE(state.layout);
  bool shown = false;
  for (std::size_t i = 0; i < state.layout->pages.size(); ++i) {
    if (all_page_text(*state.document, state.layout->pages[i]).find("A remark.") == std::string::npos) continue;
    shown = true;
    // The page grew a margin for the balloons, and the view shows it so.
    EXPECT_GT(state.layout->pages[i].markup_width, 0) << "page " << i;
    EXPECT_FLOAT_EQ(state.page_sizes[i].first, state.layout->pages[i].width);
  }
  EXPECT_TRUE(shown) << "the comment's text is on no page";
}

TEST(WordPagesView, SpellingAndGrammarAreMarked) {
  const doc::WordBlock block = doc::word_block_from_docx(doc::testing::docx_with_body(
      "<w:p><w:r><w:rPr><w:lang w:val=\"en-US\"/></w:rPr>"
      "<w:t>This sentence has a mistakke and the the same word twice.</w:t></w:r></w:p>"));
  WordPagesState state;
  bind_word_pages(state, block, "a.docx");
  ASSERT_TRUE(state.layout && !state.layout->pages.empty());
  int spelling = 0, grammar = 0;
  for (const auto& item : word::layout::build_page_display_list(*state.document, state.layout->pages[0], {}))
    if (const auto* line = std::get_if<word::layout::display::Line>(&item.v)) {
      if (line->style == word::layout::LineStyle::Wave && line->color == word::Rgb{224, 36, 36}) ++spelling;
      if (line->style == word::layout::LineStyle::Double && line->color == word::Rgb{43, 87, 192}) ++grammar;
    }
  EXPECT_EQ(spelling, 1);
  EXPECT_EQ(grammar, 1);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(WordBlockPages, ABlockShowsOnlyThePagesInViewAndUnreadableBytesFallBack) {
  CountingTextures textures;
  WordBlockPages pages;
  pages.uploader = &textures;
  test::HeadlessUi ui{1000, 700};
  doc::WordBlock block = doc::word_block_from_docx(fixture_bytes("writer-features.docx"), true);
  doc::WordBlock broken = doc::word_block_from_docx({'x'}, true);
  bool drawn = false, fell_back = false;
  auto frame = [&] {
    ui.frame([&] {
      test::in_window("central", ImVec2(0, 0), ImVec2(1000, 700), [&] {
        fell_back = !word_block_pages(pages, broken, 700, 1);
        drawn = word_block_pages(pages, block, 700, 1);
      });
    });
  };
  frame();
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(fell_back);
  const WordPagesState& state = *pages.by_block.at(block.id);
  ASSERT_GE(state.page_sizes.size(), 2u);
  EXPECT_GE(state.renders(), 1u);
  EXPECT_LT(state.renders(), state.page_sizes.size());
  const std::size_t renders = state.renders();
  frame();
  EXPECT_EQ(state.renders(), renders);

  // The block gone from the page: its state and textures go too.
  const int alive = textures.alive;
  EXPECT_GT(alive, 0);
  std::vector<doc::DocBlock> others{doc::DocBlock{broken}};
  forget_other_word_blocks(pages, others);
  EXPECT_EQ(pages.by_block.count(block.id), 0u);
  EXPECT_EQ(pages.by_block.count(broken.id), 1u);
  EXPECT_EQ(textures.alive, 0);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(WordPasswordWindow, TypedPasswordOpensTheFileAndEscapeOpensNothing) {
  const std::string file = std::string(TAVIX_DOCBIN_FIXTURES) + "/writer-features-rc4.doc";
  Application app = test::quiet_app();
  app.open_path(file);
  ASSERT_TRUE(app.word_password.has_value());
  test::HeadlessUi ui;
  auto frame = [&] { ui.frame([&] { word_password_window(app); }); };
  frame();  // the window appears with the field focused
  frame();
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = 13;
  io.KeyMap[ImGuiKey_Escape] = 27;
  auto press = [&](ImGuiKey key) {
    io.KeysDown[io.KeyMap[key]] = true;
    frame();
    io.KeysDown[io.KeyMap[key]] = false;
    frame();
  };
  io.AddInputCharactersUTF8("sbagliata");
  frame();
  press(ImGuiKey_Enter);
  ASSERT_TRUE(app.word_password.has_value());
  EXPECT_TRUE(app.word_password->wrong);
  EXPECT_FALSE(app.word_view_visible);

  frame();
  io.AddInputCharactersUTF8("Segreto-56");
  frame();
  EXPECT_EQ(app.word_password->typed, "Segreto-56");
  press(ImGuiKey_Enter);
  EXPECT_FALSE(app.word_password.has_value());
  EXPECT_TRUE(app.word_view_visible);

  // Asked again, then Escape: nothing more is opened.
  app.open_path(file);
  ASSERT_TRUE(app.word_password.has_value());
  frame();
  press(ImGuiKey_Escape);
  EXPECT_FALSE(app.word_password.has_value());
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The view shares the block's document, read once when the file opened: it
// neither parses bytes nor fingerprints them each frame, and it lays out
// again only for another version of the document.
TEST(WordPagesView, TheViewSharesTheBlocksDocumentAndFollowsItsVersion) {
  ViewRun run(fixture_bytes("writer-features.docx"));
  run.frame(1);
  run.frame(1);
  const auto& block = std::get<doc::WordBlock>(run.app.document.blocks[0].data);
  EXPECT_EQ(run.state.document.get(), block.document().get());
  EXPECT_EQ(run.state.layouts, 1u);
  auto& changed = std::get<doc::WordBlock>(run.app.document.blocks[0].data);
  changed.replace_document(word::Document::from_plain_text("Nuovo testo"));
  run.frame(1);
  EXPECT_EQ(run.state.document.get(), changed.document().get());
  EXPECT_EQ(run.state.layouts, 2u);
}

// A block added beside an opened Word file was invisible until the file was
// saved and opened again: the pages view showed only the Word pages.
TEST(WordPagesView, ABlockAddedBesideTheWordBlockShowsThePageItself) {
  Application app = test::quiet_app();
  auto opened = doc::word_file_document(fixture_bytes("writer-features.docx"));
  ASSERT_TRUE(opened);
  app.document = std::move(*opened);
  app.word_view_visible = true;
  EXPECT_TRUE(word_pages_view_shown(app));
  app.document.blocks.push_back(doc::DocBlock::paragraph("Una nota"));
  EXPECT_FALSE(word_pages_view_shown(app));
  app.document.blocks.pop_back();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  EXPECT_FALSE(word_pages_view_shown(app));
  app.word_view_visible = false;
  app.document.blocks.resize(1);
  EXPECT_FALSE(word_pages_view_shown(app));
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Pages taller than a texture's side, in the read-only pages and in a
// block's pages: drawn in strips of the one cache both share, only those
// near the view, and no whole-page picture for them.
TEST(WordPagesStrips, TallPagesShowInStripsOfTheSharedCache) {
  CountingTextures textures;
  word::ui::PageTextureCache shared(&textures, {}, word::render::VIEW_PICTURE_BYTES, false);
  ViewRun run(fixture_bytes("writer-features.docx"));
  run.state.shared_pictures = &shared;
  // 600 pixels a side: a Letter or A4 page at 100 % is wider and taller.
  run.state.max_texture_side = 600;
  const float zoom = word_view_scale(1);
  const std::vector<std::size_t> first = run.frame(zoom);
  ASSERT_FALSE(first.empty());
  const uint64_t owner = run.state.owner();
  EXPECT_EQ(run.state.picture(0), nullptr) << "no whole-page picture of a tall page";
  const std::size_t near_top = shared.strips(owner);
  EXPECT_GT(near_top, 0u);
  const word::ui::CachedPicture* strip = shared.held_strip(owner, 0, 0);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->height, 600u) << "a full strip has the side's rows";
  EXPECT_LE(strip->width, 600u) << "the width fits one texture";
  EXPECT_EQ(run.state.own_pictures, nullptr) << "no second cache";
  // At rest nothing renders again.
  const int uploads = textures.uploads;
  run.frame(zoom);
  EXPECT_EQ(textures.uploads, uploads);
  // Scrolled to the end: the strips at the top are freed.
  run.frame(zoom, 1e7f);
  run.frame(zoom);
  EXPECT_EQ(shared.held_strip(owner, 0, 0), nullptr);
  EXPECT_GT(shared.strips(owner), 0u);
  EXPECT_EQ(textures.alive, int(shared.size() + shared.strips(owner)));

  // A block's pages, with the same cache: strips too, under the block's name.
  WordBlockPages pages;
  pages.uploader = &textures;
  pages.pictures = &shared;
  pages.max_texture_side = 600;
  doc::WordBlock block = doc::word_block_from_docx(fixture_bytes("writer-features.docx"), true);
  const auto block_frame = [&] {
    run.ui.frame([&] {
      test::in_window("blocks", ImVec2(0, 0), ImVec2(1000, 700), [&] {
        EXPECT_TRUE(word_block_pages(pages, block, 900, zoom));
      });
    });
  };
  block_frame();
  const WordPagesState& state = *pages.by_block.at(block.id);
  EXPECT_EQ(state.own_pictures, nullptr);
  EXPECT_EQ(state.picture(0), nullptr);
  EXPECT_GT(shared.strips(state.owner()), 0u);
  // With room for a whole page, the same block shows whole pictures and its strips go.
  pages.max_texture_side = 16000;
  block_frame();
  EXPECT_NE(state.picture(0), nullptr);
  EXPECT_EQ(shared.strips(state.owner()), 0u);
}

}  // namespace
}  // namespace tavix
