// One cache of rendered page pictures for the views of Word pages in a
// window (every editor's canvas, the read-only pages view and the pages of
// Word blocks), under one byte budget, rendered off the main thread by one
// worker.
//
// A picture is asked for by (owner, page, key): the owner tells the views
// apart, the key says what the picture must show (the page's fingerprint,
// the view's look and the render scale). A missing or stale picture is
// queued for the worker with a snapshot of the document and its layout
// (shared, immutable handles: the session may go on changing meanwhile)
// and the stale one, if any, keeps being drawn until the new one arrives.
// Asking again for a page before its render started replaces the queued
// job, so a quickly typed paragraph renders once, at its latest state.
// `collect` (main thread, every frame) uploads what the worker finished;
// `trim` frees the pictures farthest from the view while the cache holds
// more than its budget, never those in view. `forget` drops an owner's
// pictures and its renders not yet taken in: a render that was running
// for it is thrown away when it finishes.
//
// A page whose picture is held and that is asked for again with the same
// `look` (the view's look and scale: everything but what the page holds)
// is painted again only in the rows where its display list changed, when
// the textures can change a picture in place: those rows alone are
// rendered and replaced in the texture. Typing into a line renders and
// uploads that line's band, not the page.
//
// A page taller than the largest texture side is held as horizontal strips
// instead, (owner, page, strip), each a region render of `strip_rows` pixel
// rows; `keep_strips` (once a frame) frees the strips the view no longer
// wants and the renders queued for them. Strips count in the same budget.
//
// Threads: the worker only renders; textures are created, replaced and
// freed on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "word/layout/display.h"
#include "word/layout/pages.h"
#include "word/render/render.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

struct RenderSource {
  std::shared_ptr<const Document> document;
  std::shared_ptr<const layout::DocumentLayout> layout;
  layout::RenderOptions options;
};

struct CachedPicture {
  ImTextureID texture = nullptr;
  std::uint32_t width = 0, height = 0;
  std::uint64_t key = 0;
  std::uint64_t bytes = 0;
};

class PageTextureCache {
 public:
  // Without `background` every render happens inside `request` (tests, the
  // benchmark's reference).
  explicit PageTextureCache(Textures* textures, std::function<void()> wake = {},
                            std::uint64_t budget = render::VIEW_PICTURE_BYTES, bool background = true);
  ~PageTextureCache();
  PageTextureCache(const PageTextureCache&) = delete;
  PageTextureCache& operator=(const PageTextureCache&) = delete;

  // The picture held for the page (maybe stale: compare its key), after
  // queuing a render when there is none with `key`. `source` is called
  // only when a render is queued.
  // `look`, when given, allows the picture held to be painted again only
  // where the page changed.
  const CachedPicture* request(std::uint64_t owner, std::uint64_t page, std::uint64_t key, float scale,
                               const std::function<RenderSource()>& source,
                               std::optional<std::uint64_t> look = std::nullopt);
  // One strip of a tall page: the pixel rows `first_row` ..
  // `first_row + rows` of the page at `scale`. Queues its render only when
  // `may_render` holds (the frame's render budget); `queued` says whether
  // it did.
  const CachedPicture* request_strip(std::uint64_t owner, std::uint64_t page, std::uint64_t strip,
                                     std::uint64_t key, float scale, std::uint64_t first_row, std::uint32_t rows,
                                     bool may_render, const std::function<RenderSource()>& source,
                                     bool* queued = nullptr);
  // Frees the owner's strips (and drops their queued renders) that are not
  // in `seen`: all of them when `seen` is empty.
  void keep_strips(std::uint64_t owner, const std::set<std::pair<std::uint64_t, std::uint64_t>>& seen);
  // Frees the owner's whole-page picture of `page` (a page turned tall).
  void drop(std::uint64_t owner, std::uint64_t page);
  // Uploads the finished renders; how many.
  std::size_t collect();
  // Once the frame has drawn: waits at most `max_ms` for the renders under
  // way that paint only a picture's changed rows, and writes in the rows
  // finished, so that the frame that took a key shows it (the textures
  // drawn keep their ids). Whole pictures wait for the next `collect`.
  std::size_t take_in_rows(double max_ms);
  // Frees pictures of `owner` outside first..last, farthest first, while
  // the cache holds more than its budget.
  void trim(std::uint64_t owner, std::size_t first, std::size_t last);
  void forget(std::uint64_t owner);

  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t budget() const { return budget_; }
  void set_budget(std::uint64_t budget) { budget_ = budget; }
  std::size_t size() const;
  std::size_t renders() const { return renders_; }
  // Of those, the renders of only the rows that changed, and the pixel
  // rows they painted.
  std::size_t row_renders() const { return row_renders_; }
  std::uint64_t rows_rendered() const { return rows_rendered_; }
  // The owner's: pictures taken in since it was last forgotten, pictures
  // held, and the one held for a page (maybe stale), if any.
  std::size_t renders(std::uint64_t owner) const;
  std::size_t size(std::uint64_t owner) const;
  const CachedPicture* held(std::uint64_t owner, std::uint64_t page) const;
  // The owner's strips held, and one of them (maybe stale).
  std::size_t strips(std::uint64_t owner) const;
  const CachedPicture* held_strip(std::uint64_t owner, std::uint64_t page, std::uint64_t strip) const;
  // Jobs queued or running.
  std::size_t pending() const;
  // Waits until the worker is idle (tests and the benchmark).
  void wait_idle();

 private:
  struct Job;
  struct Worker;
  struct Rendered;
  // A whole page's last render: its key and look, the list and document it
  // was painted from, and its size.
  struct Base {
    std::uint64_t key = 0, look = 0, epoch = 0;
    std::shared_ptr<const layout::DisplayList> items;
    std::shared_ptr<const Document> document;
    std::uint32_t width = 0, height = 0;
    float page_width = 0, page_height = 0, markup_width = 0;
  };
  // A picture's place: a whole page has `strip` = kWholePage.
  static constexpr std::uint64_t kWholePage = ~std::uint64_t(0);
  using Slot = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;  // owner, page, strip
  struct Region {
    std::uint64_t first_row = 0;
    std::uint32_t rows = 0;
  };
  const CachedPicture* ask(const Slot& slot, std::uint64_t key, std::optional<std::uint64_t> look, float scale,
                           Region region, bool may_render, const std::function<RenderSource()>& source,
                           bool* queued);
  Rendered render(const Job& job);
  // Takes in a finished render; false when it could not be (its rows
  // belong to another picture than the one held).
  bool take_in(Rendered& done);
  void upload(const Slot& slot, std::uint64_t key, const render::PagePixmap& pixmap);
  void free_slot(std::map<Slot, CachedPicture>::iterator it);
  void forget_base(const Slot& slot);

  Textures* textures_;
  std::function<void()> wake_;
  std::uint64_t budget_;
  std::map<Slot, CachedPicture> pictures_;
  std::uint64_t bytes_ = 0;
  std::size_t renders_ = 0;
  // Per owner: renders taken in, and how many times it was forgotten (a
  // render asked before that lands nowhere).
  std::map<std::uint64_t, std::size_t> owner_renders_;
  std::map<std::uint64_t, std::uint64_t> epochs_;
  std::size_t row_renders_ = 0;
  std::uint64_t rows_rendered_ = 0;
  // What was last rendered for each slot, which the next render of it is
  // compared with (on the worker): its own lock, taken alone.
  std::mutex bases_mutex_;
  std::map<Slot, Base> bases_;
  std::unique_ptr<Worker> worker_;
};

// The hash of each shared paragraph layout (`paragraph_layout_hash`), kept
// while the layout lives: a new layout shares the paragraphs that did not
// change, so only those laid out anew are hashed again.
class ParaDumpHashes {
 public:
  std::uint64_t of(const layout::SharedParaLayout& para);
  // Drops the hashes of paragraph layouts no longer held anywhere.
  void forget_gone();
  std::size_t size() const { return memo_.size(); }

 private:
  std::unordered_map<const layout::ParaLayout*, std::pair<std::weak_ptr<const layout::ParaLayout>, std::uint64_t>>
      memo_;
  std::string text_;
};

// What a paragraph layout draws, for `ParaDumpHashes`: equal for equal
// layouts, different for layouts that differ in any field. `text` is room
// for the dump.
std::uint64_t paragraph_layout_hash(const layout::ParaLayout& para, std::string& text);

// What a page shows, for the picture's key (SipHash-1-3, zero keys): its
// size and the text dump of each item, paragraph layouts by the hash of
// theirs, shapes, graphics and text-box warps by the dumps of the document
// records they are drawn from and pictures by the bytes their media name
// holds; a group, drawn from its children in the document, by
// `document_change`, the document's change counter. Two layouts of the
// same page give the same fingerprint.
std::uint64_t page_fingerprint(const layout::LayoutPage& page, const Document& document, std::uint64_t document_change,
                               ParaDumpHashes& paras);
// SipHash-1-3 (zero keys) of the view's fingerprint, the render scale's bits
// and the page's fingerprint.
std::uint64_t picture_key(std::uint64_t view_fingerprint, float scale, std::uint64_t page_fingerprint);

}  // namespace tavix::word::ui
